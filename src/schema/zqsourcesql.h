#pragma once
// The texts of the stored source editor (schema/fsource), without a window: the dictionary
// queries, the CREATE OR REPLACE text of a stored unit with its schema in the header, the
// skeleton of a new unit, the rename inside the text, the DROP statements and the sample file of
// a kind. The compile-error items and their jumps are the trigger editor's (tables/zqtrigsql).

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The kinds the editor serves: 48 Java source, 51 to 56 the PL/SQL units.
bool IsSourceKind(int code);

// The stored text (:OWNER, :NAME, :TYPE), line by line.
QString SourceQuerySQL();
// The unit's compilation errors (:OWNER, :NAME, :TYPE) in the order the server reported them.
QString SourceErrorSQL();

// Writes the schema into the header of a stored PL/SQL unit: the first line holding the upper-
// cased quoted name loses what stood between its first blank and the name (an old schema prefix,
// or "BODY " of a body) and gets prefix before the name, after "BODY " for codes 54 and 56. An
// empty prefix, or a text without such a line, changes nothing.
void InsertSchemaInHeader(QStringList& lines, const QString& name, int code, const QString& prefix);

// What MakeCreateSQL needs besides the stored rows.
struct TSourceSpec {
    QString Schema;
    QString Name;
    int Code = 51;
    TPrefixRule Prefix; // a window always writes the schema; script text by the option Owner
};

// The editor text of a stored unit from its ALL_SOURCE rows: one line per row (a row's final line
// feed cut off), the schema written into the header, "CREATE OR REPLACE " before the first line
// (a Java source gets a header line of its own, schema and name quoted) and a last line "/".
QStringList SourceCreateSQL(const TSourceSpec& spec, const QStringList& rows);

// The commented skeleton of a new unit of a kind (no "/" line); empty for another code.
QStringList SourceSkeleton(int code, const QString& schema, const QString& name);

// The rename of the schema box (true) or the name box inside the editor text: the tokens the
// first line holding the old one changes.
QString RenameToken(bool schemaBox, const QString& value);
// In the first line that contains oldToken (case-sensitive), the first occurrence of oldToken
// found without regard to case becomes newToken. The row changed, or -1 when none holds it.
int RenameInSource(QStringList& lines, const QString& oldToken, const QString& newToken);

// "DROP PROCEDURE SCOTT.FOO" and the like; FORCE only for a type.
QString SourceDropStatement(int code, const QString& schema, const QString& name, bool force);

