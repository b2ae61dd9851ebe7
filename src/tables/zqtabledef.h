#pragma once
// A table's definition read from the dictionary without a window: its attributes, columns,
// constraints, indexes and triggers as plain values. The table editor (tables/ftable) fills its
// controls from them; the definition report describes the table from them, so a sheet per table
// costs the queries only.

#include "frames/zqcolumngrid.h"
#include "objects/zqxlsdef.h"
#include "tables/zqtablequery.h"

#include <QList>
#include <QString>
#include <QStringList>

class TzqSession;
struct TPrefixRule;

// The row of the table's query (TTableQueries::Table, or ObjectTable for an object table).
struct TTableAttrs {
    QString Comment, Cluster, PctFree, PctUsed, IniTrans, MaxTrans, Tablespace;
    QString Initial, Next; // in bytes
    QString MinExtents, MaxExtents, PctIncrease, FreeLists, FreeListGroups, BufferPool;
    bool Logging = false, Cache = false, RowMovement = false, IOT = false, Compress = false;
    bool SessionDuration = false; // a temporary table ON COMMIT PRESERVE ROWS
    QString TypeSchema, TypeName; // an object table's type
};
// False when the dictionary has no such table (nor object table, from 8.0). objectTable: known to
// be one (a reload), read from the object tables only.
bool ReadTableAttrs(TzqSession* s, const TTableQueries& queries, const QString& schema, const QString& name,
                    TTableAttrs& attrs, bool objectTable = false);

// The column grid's rows; user types prefixed by prefix; nested becomes true when a column has one.
QList<TColumnRow> ReadTableColumns(TzqSession* s, const TTableQueries& queries, const QString& schema,
                                     const QString& name, const TPrefixRule& prefix, bool& nested);

// One node of the constraint tree: its name, image (TConstImage) and data (kind, parameter,
// status and, for foreign keys, indexes and triggers, the owner).
struct TConstTreeNode {
    QString Name;
    int Image = ciConstraint;
    QStringList Data;
};
// The tree's three groups in tree order (the primary key first); the index of a key of the same
// name and owner is left out.
struct TConstTree {
    QList<TConstTreeNode> Constraints, Indexes, Triggers;
    QStringList Primary; // the primary key's columns as the dictionary spells them
};
// prefix: how the referenced table of a foreign key is prefixed.
TConstTree ReadConstTree(TzqSession* s, const TTableQueries& queries, const QString& schema, const QString& name,
                         const TPrefixRule& prefix);

// The definition report's description of schema.name as the dictionary holds it: the header
// values, the columns, the constraints and indexes in tree order; the dependency trees and the
// index usage (the login user's own schema only) are read when def places them. prefix: how user
// types are prefixed. Raises the silent abort for a table that does not exist.
TObjectDefinition TableReportDefinition(TzqSession* s, const TPrefixRule& prefix, const QString& schema,
                                        const QString& name, const TListReportDef& def);
