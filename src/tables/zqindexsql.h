#pragma once
// The statements and dictionary texts of the index editor (tables/findex), without a window.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// Index kinds, as the kind box lists them.
enum TIndexKind { ikTable = 0, ikCluster = 1, ikFunction = 2 };

// The index (:OWNER, :NAME) with its physical attributes; columns a server lacks read as a blank
// under their name, so every column keeps its position. DBA_INDEXES for a DBA, else ALL_INDEXES.
QString IndexQuerySQL(int dbVer, bool dba);
// The table's columns (:OWNER, :NAME) in column order.
QString IndexTableColumnsSQL();
// The index's columns (:OWNER, :NAME) in index order.
QString IndexColumnsSQL();
// The expression and the order of one system-generated column (:OWNER, :NAME, :COLUMN_NAME).
QString IndexExpressionSQL();

// What the dictionary's TABLE_TYPE, INDEX_TYPE and UNIQUENESS say of an index.
struct TIndexClass {
    TIndexKind Kind = ikTable;
    bool Unique = false;
    bool Bitmap = false;
    bool Reverse = false;
};
TIndexClass ClassifyIndex(const QString& tableType, const QString& indexType, const QString& uniqueness);

// An index as the editor's controls describe it.
struct TIndexSpec {
    QString Schema, Name;
    bool IsNew = false;
    TIndexKind Kind = ikTable;
    bool Unique = false, Bitmap = false, Reverse = false;
    bool Visible = true;
    bool VisibleChanged = false;
    int DBVer = 0;               // VISIBLE and INVISIBLE from 11g (DBVer above 109999)
    QString TableOwner, TableName; // the cluster's name for the cluster kind
    QStringList Columns;         // ordinary index
    QString Expressions;         // function-based index: one expression per line
    TPrefixRule Prefix;
    // The storage frame's clauses.
    QStringList StorageCreate, StorageAlterN, StorageAlterP;
};

// The expressions of the memo: its non-blank lines, trimmed, joined by ", " except after a text
// that ends with ",".
QString IndexExpressionList(const QString& text);
void IndexCreateSQL(const TIndexSpec& spec, QStringList& lines);
// ALTER INDEX with the storage frame's changed clauses and, when the box changed, VISIBLE or
// INVISIBLE; then the partition statements. Nothing when nothing changed.
void IndexAlterSQL(const TIndexSpec& spec, QStringList& lines);
QString IndexDropStatement(const QString& schema, const QString& name);
void IndexDropSQL(const QString& schema, const QString& name, QStringList& lines);
