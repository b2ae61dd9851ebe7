#pragma once
// The statements of the view editor (schema/fview), without a window: its dictionary queries by
// server version, the CREATE OR REPLACE script with its optional column list and FORCE, the
// comment statements, the DROP, and the skeleton of a new view with its rename.

#include "core/zqsub.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TViewQueries {
    QString View;    // qryView (:OWNER, :NAME): the query text, a LONG
    QString Comment; // qryComment (:OWNER, :NAME)
    QString Column;  // qryColumn (:OWNER, :TABLENAME): 12 columns in the table editor's order
};
// dbVer: major*10000 + minor*100 + release.
TViewQueries ViewQueries(int dbVer);

struct TViewColumn {
    QString Name;
    QString Comment;
    bool CommentChanged = false; // differs from the loaded comment
};

struct TViewSpec {
    QString Schema;
    QString Name;
    TPrefixRule Prefix;
    // The whole script (text mode or the source page); otherwise the changed comments only.
    bool Full = false;
    bool Force = false;      // "FORCE "
    bool ColumnList = false; // the column list after the name
    QStringList Query;       // the view's query text, by line
    QString Comment;         // the view comment
    bool CommentChanged = false;
    QList<TViewColumn> Columns;
};

// The script: CREATE OR REPLACE [FORCE ]VIEW [(columns)] AS, the query, "/", the comments (all
// non-empty ones when Full, else the changed ones), each statement followed by "/".
void ViewCreateSQL(const TViewSpec& spec, QStringList& lines);
QString ViewDropStatement(const QString& schema, const QString& name);

// The two lines a new view starts from (schema and name as typed).
QStringList ViewSkeleton(const QString& schema, const QString& name);
// The first line holding from (case-sensitive) gets its first occurrence of from, compared
// without regard to case, replaced by to; false when no line holds it.
bool RenameInSkeleton(QStringList& lines, const QString& from, const QString& to);

// The schema-qualified scripts of the view's triggers are joined after the change: a trigger
// whose script came out empty cannot be carried over.
QStringList TriggerScriptLines(const QString& scripts);
