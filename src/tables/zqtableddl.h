#pragma once
// The table editor's (tables/ftable) scripts without a window: the CREATE TABLE statement with its
// comments from a plain description of what the window shows, the ALTER TABLE and COMMENT
// statements of an in-place change, the DROP TABLE statement, and whether the column grid's
// changes force a rebuild.

#include "core/zqsub.h"

#include <QList>
#include <QString>
#include <QStringList>

// The storage methods that change the CREATE statement (labels of the storage frame).
inline const QString kTemporaryLabel = QStringLiteral("临时表");
inline const QString kIndexOrganizedLabel = QStringLiteral("索引构成表");

// One row of the column grid.
struct TTableColumn {
    QString Name, Type, Size;
    bool NotNull = false;
    QString Default; // or the expression of a virtual column
    QString Comment;
};

// One constraint node of the tree, in tree order (the primary key first).
struct TTableConstraint {
    QString Name;
    QString Kind;      // "PRIMARY KEY", "UNIQUE", "CHECK", "FOREIGN KEY"
    QString Parameter; // the columns or the condition as the tree shows it
    QString Status;    // "ENABLED" or "DISABLED"
    // A key written with USING INDEX: the lines after it (storage, then ENABLE or DISABLE), each
    // indented by eight blanks.
    QStringList UsingIndex;
};

// One row of the LOB storage query.
struct TTableLob {
    QString Column, Segment, Tablespace, InRow, Chunk, PctVersion, Cache, Logging;
    QString InitialKB, NextKB, MinExtents, MaxExtents, PctIncrease, FreeLists, FreeListGroups, BufferPool;
    QString IndexName;
};

// One row of the nested-table query.
struct TTableNested {
    QString Column, StorageTable;
};

struct TTableSpec {
    QString Schema, Name;               // the copy's in copy mode
    QString TypeSchema, TypeName;       // an object table's type
    QString StorageLabel;               // the storage method box's text
    QList<TTableColumn> Columns;        // rows without a name are skipped
    QList<TTableConstraint> Constraints;
    QString Comment;
    bool Copy = false;                  // a copy: only the primary key, and only with CopyIndex
    bool CopyIndex = false;
    bool UsingIndex = false;            // keys carry USING INDEX and their index's lines
    bool LobClauses = false;            // LOB storage (script text or the source page)
    int DBVer = 0;
    TPrefixRule Prefix;
    QList<TTableLob> Lobs;
    QList<TTableNested> Nested;
    QStringList StorageCreate;          // the storage frame's clauses
};

// Four blanks, the quoted name and blanks up to display width 31; at least one blank follows.
QString TableColumnHead(const QString& name);
// Appends the CREATE TABLE statement, "/", and the table's and columns' COMMENT statements.
void TableCreateSQL(const TTableSpec& spec, QStringList& lines);

// DROP TABLE schema.name, with CASCADE CONSTRAINTS when cascade is set and PURGE when the option
// asks for it on a server from 10.
QString TableDropStatement(const QString& schema, const QString& name, bool cascade, bool purgeOption, int dbVer);

// One data row of the column grid for the rebuild decision: its position as loaded (0 for a column
// added in the editor) and whether its name differs from the loaded one.
struct TColumnMove {
    int Position = 0;
    bool Renamed = false;
};
// True when the columns can only change by dropping and creating the table: a column moved, one
// deleted, a new one anywhere but alone in the last row, or a rename before 9.0.2.
// loadedCount is the number of columns as loaded.
bool ColumnsNeedRecreate(const QList<TColumnMove>& rows, int loadedCount, int dbVer);

// One row of the column grid for the ALTER script: its position as loaded (0 for a column added in
// the editor), its cells now and the snapshot cells of the same row (empty beyond the snapshot).
struct TAlterColumn {
    int Position = 0;
    TTableColumn Now;
    TTableColumn Saved;
};

struct TTableAlterSpec {
    QString Schema, Name;
    QList<TAlterColumn> Columns; // every row below the header, the append row included
    QString Comment;
    bool CommentChanged = false;
    // The storage frame: the clauses of the ALTER TABLE statement and the partition statements
    // (each with its "/"), and the compression box.
    QStringList StorageClauses;
    QStringList PartitionStatements;
    bool CompressChanged = false;
    bool CompressOn = false;
    int DBVer = 0;
    int DBVerEx = 0;
    TPrefixRule Prefix; // of the COMMENT statements
};

// "ADD(" or "MODIFY(" and the quoted name left-justified in 31 characters, one blank at least.
QString AlterColumnHead(const QString& clause, const QString& name);
// Appends the ALTER TABLE statements (the MOVE that compression needs around them from 9.2.0.3),
// the column renames, the partition statements and the COMMENT statements of what changed;
// nothing when nothing changed.
void TableAlterSQL(const TTableAlterSpec& spec, QStringList& lines);
