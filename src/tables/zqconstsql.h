#pragma once
// The statements and dictionary texts of the constraint editor (tables/fconst), without a window.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The kinds in the order of the kind box; each has its own sheet.
enum TConstKind { ckPrimary = 0, ckUnique = 1, ckForeign = 2, ckCheck = 3 };

// The kind of a dictionary CONSTRAINT_TYPE ("P", "U", "R", "C"); -1 for any other.
int ConstKindOfType(const QString& constraintType);
// The ON DELETE item of a dictionary DELETE_RULE: 0 CASCADE, 1 SET NULL, 2 anything else.
int DeleteRuleItem(const QString& deleteRule);

// The constraint (:OWNER, :CONST).
QString ConstQuerySQL();
// The physical attributes of the index (:OWNER, :NAME) behind a key, under the server's columns;
// DBA_INDEXES for a DBA, else ALL_INDEXES.
QString ConstIndexSQL(int dbVer, bool dba);
// The indexes of a referenced table (:OWNER, :NAME).
QString ReferencedIndexesSQL();

// Whether a primary or unique key is written with USING INDEX and the storage clauses: in a window
// when the option ShowStorageSource is on (new and existing keys alike), in script output when one
// of the script options Pct, Trn, TBS, Storage and CacheLog is on.
bool ConstUsingIndex(bool scriptOutput, bool showStorageSource, bool anyStorageScriptOption);

// A constraint as the editor's controls describe it.
struct TConstSpec {
    QString Schema, Name, Table;
    TConstKind Kind = ckPrimary;
    bool Enabled = true;
    QString Check;           // the condition as typed
    QStringList Columns;     // key columns in key order
    // Foreign key: one pair per row of the pairing grid.
    QString RefSchema, RefTable;
    QStringList RefColumns;  // the referenced key's columns
    QStringList OwnColumns;  // the paired columns of the constraint's table
    int DeleteAction = 0;    // 0 CASCADE, 1 SET NULL, 2 no action
    bool UsingIndex = false; // keys only
    QStringList StorageCreate;
    TPrefixRule Prefix;
};

// The condition on one line: every line break becomes one blank.
QString CheckCondition(const QString& text);
// ALTER TABLE ... ADD CONSTRAINT with the kind's line, USING INDEX and the storage clauses of a key
// when asked, ENABLE or DISABLE, "/".
void ConstCreateSQL(const TConstSpec& spec, QStringList& lines);
// The DROP statement always names the schema.
QString ConstDropStatement(const QString& schema, const QString& table, const QString& name);
void ConstDropSQL(const QString& schema, const QString& table, const QString& name, QStringList& lines);
// The lines after "USING INDEX" up to the first "/", each with eight blanks in front: what a
// key's ADD statement adds to the table's CREATE script. Nothing without a "USING INDEX" line.
QStringList UsingIndexLines(const QStringList& addStatement);
