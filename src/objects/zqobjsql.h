#pragma once
// The dictionary queries of the connection window's object list, and the column layout that goes
// with each: every query text of the object list, the index fragmentation and the object grants is
// built here from plain inputs, so that the texts can be checked without a connection.
//
// The name pattern of the find box is always a bound value (":NAME"), never part of the text.

#include "core/zqoption.h"
#include "controls/zqlistcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>

// The selected node of the object tree.
struct TObjectNode {
    int Level = -1; // -1: no node selected; 0 the database, 1 and 2 below it
    QString Text;
    QString ParentText; // the text of a level-2 node's parent
};

// What the object list shows, besides the selected node.
struct TObjectListInput {
    int DBVer = 0;
    bool DBA = false;
    QString LoginUser;          // the main session's User_Name
    int Disp = 0;               // 0 all users, 1 the login user, 2 the chosen owners
    QStringList ChosenOwners;   // the stored owner choice of the database
    TObjectNode Node;
    QString FindText;           // the find box's text
    bool IsGrep = false;        // the full-text search: every object whatever the find box and level switches say
    bool FragmentSwitch = false; // the fragmentation switch is down
    const TzqOption* Options = &zqOption;
};

// One column of the list: caption, default width, alignment.
using TObjectColumn = TzqListColumn;

struct TObjectListLayout {
    QString ViewType; // the key prefix of the column widths: TABLE, INDEX, ..., SOURCE
    QList<TObjectColumn> Columns;
    // Index lists: the result column that holds the fragmentation placeholder '0', -1 for other
    // lists. The placeholder becomes the ratio with the switch down, else it is left out.
    int PlaceholderField = -1;
    bool Fragment = false;
    // The list column that shows the ratio, -1 none.
    int FragmentColumn() const;
};

struct TObjectListQuery {
    bool Run = false;         // false: the list stays empty and nothing is queried
    QString SQL;
    QStringList Params;       // the values of the text's parameters, in order
    TObjectListLayout Layout;
    bool FindUsed = false;    // the find box's text was used: its history moves it to the top
};

// The LIKE pattern of a find-box text: "%" for a blank text; with autoWildcards a text without
// "%" is enclosed in "%".
QString ObjectNamePattern(const QString& findText, bool autoWildcards);

// The owner condition after "OWNER ": "IN ('A','B')" for all owners of a non-empty chosen set
// under Disp 2, else "LIKE 'owner'".
QString OwnerCondition(const QString& owner, int disp, const QStringList& chosenOwners);

// The query and layout of the object list for the selected node.
TObjectListQuery ObjectListQuery(const TObjectListInput& in);

// Index fragmentation of one index: the analysis statement, then the statistics query with
// :OWNER and :NAME.
QString IndexAnalyzeSQL(const QString& owner, const QString& indexName);
extern const QString kIndexStatsSQL;

// The in-place rename of a list row.
QString RenameObjectSQL(const QString& oldName, const QString& newName);

// The object privileges granted on objects of a schema, with :OWNER and, unless allObjects,
// :NAME; whole privilege names; rows ordered by grantee, privilege and grantable.
QString GrantQuerySQL(bool dba, bool allObjects);
