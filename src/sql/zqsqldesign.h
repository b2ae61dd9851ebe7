#pragma once
// The query builder's design without a window: its table boxes with their columns, the joins
// between them, and the rows of its design grid; the statement written from them in Oracle syntax
// (tables listed in FROM, joins as WHERE conditions with "(+)" on the side that may be missing)
// and a statement read back into them. The canvas (sql/zqsqlbld) shows this model and the grid;
// everything that decides SQL text is here and is tested without a window.

#include "sqltext/zqsqlparse.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TzqSQLBuildConnectType { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
enum TzqSQLBuildJoinType { jtInner, jtLeftOuter, jtRightOuter };

// The design grid's columns.
enum TzqBuildColumn { bcExpr, bcAlias, bcShow, bcSort, bcSortPos, bcGroup, bcWhere, bcColumnCount };

// The grid's data rows (the title row left out), bcColumnCount texts each; the last is the spare
// row into which the next item is typed.
using TzqDesignRows = QList<QStringList>;

// The message of a statement the builder cannot show.
extern const QString kSQLBuilderError;
// The sort and group drop lists.
const QStringList& SortTypeList();
const QStringList& GroupTypeList();

// The comparison of a join in SQL text (" = ", ...) and as drawn between two boxes ("=", ...).
QString ConnectTypeText(TzqSQLBuildConnectType type);
QString ConnectTypeSign(TzqSQLBuildConnectType type);

bool IsQueryDesign(TzqSQLType type);

// One table, view, synonym or parenthesised subquery of the design.
class TzqSQLBuildBox {
public:
    QString TableSchema;
    QString TableName;
    QString AliasText;      // what the alias edit holds
    QStringList Items;      // the column list: "*" first in a query design
    QList<bool> Keys;       // per item: a primary-key column
    void* View = nullptr;   // the canvas's box for it

    // The alias text, or the table name while it is empty.
    QString Alias() const { return AliasText.isEmpty() ? TableName : AliasText; }
    // The prefix of its columns: "alias." in a query design; in the other kinds only a typed alias.
    QString GetRefName(TzqSQLType type) const;
    // "SCHEMA." unless the schema is the user's own (or none).
    QString GetSchema(const QString& userName) const;
    // How FROM, INTO, UPDATE and DELETE name it.
    QString TableItem(const QString& userName) const;
    // A column as the grid and the statement refer to it; "*" is never quoted.
    QString ColumnRef(TzqSQLType type, const QString& column) const;
    // The item equal to column ignoring case, or -1.
    int IndexOfItem(const QString& column) const;
    bool IsSubquery() const { return TableName.startsWith(u'('); }
};

// One join: a column of one box compared with a column of another (or the same) box.
class TzqSQLBuildConnect {
public:
    TzqSQLBuildBox* FromTable = nullptr;
    TzqSQLBuildBox* ToTable = nullptr;
    QString FromColumn;
    QString ToColumn;
    TzqSQLBuildConnectType ConnectType = ctEQ;
    TzqSQLBuildJoinType JoinType = jtInner;
    QPoint FLines[4];       // the drawn polyline, in design-area coordinates

    // The WHERE line's condition: "a.X(+) = b.Y" and so on.
    QString Condition(TzqSQLType type) const;
    // The label between two boxes, read from the box on the left.
    QString Label(bool fromIsLeft) const;
};

class TzqSQLBuildModel {
public:
    TzqSQLBuildModel() = default;
    TzqSQLBuildModel(const TzqSQLBuildModel&) = delete;
    TzqSQLBuildModel& operator=(const TzqSQLBuildModel&) = delete;
    ~TzqSQLBuildModel();

    TzqSQLType SQLType = sqltSelect;
    QString ViewName;
    QString UserName;  // whose schema needs no prefix
    std::vector<std::unique_ptr<TzqSQLBuildBox>> Tables;
    std::vector<std::unique_ptr<TzqSQLBuildConnect>> Connects;

    // Reads a box's columns and key flags from the dictionary by its schema and name, or its
    // result columns when it is a subquery. Unset while there is no connection: boxes then keep no
    // name and no columns. Errors of a named table pass on; a subquery's are dropped.
    std::function<void(TzqSQLBuildBox&)> LoadColumns;
    // A box was added (before its columns are read), its columns are in (also after an error), it
    // is about to go.
    std::function<void(TzqSQLBuildBox&)> OnAdded;
    std::function<void(TzqSQLBuildBox&)> OnLoaded;
    std::function<void(TzqSQLBuildBox&)> OnRemoving;

    bool IsQuery() const { return IsQueryDesign(SQLType); }
    // "a", "b", ... the first that no box's alias equals; "z" is followed by "aa".
    QString NextAlias() const;
    // A box for "schema.name", "name" (the user's) or "(subquery)"; the first with a generated
    // alias in a query design.
    TzqSQLBuildBox* AddTable(const QString& ATableName);
    TzqSQLBuildBox* AddTable(const QString& ATableName, const QString& AAlias);
    // The box with its joins.
    void RemoveTable(TzqSQLBuildBox* box);
    TzqSQLBuildConnect* AddConnect(TzqSQLBuildBox* from, TzqSQLBuildBox* to, const QString& fromColumn,
                                   const QString& toColumn);
    void RemoveConnect(TzqSQLBuildConnect* connect);
    // Every join, then every box.
    void Clear();
    // The last box whose alias equals alias ignoring case (any box for an empty alias) and that
    // lists column.
    TzqSQLBuildBox* FindTable(const QString& alias, const QString& column) const;
    int IndexOf(const TzqSQLBuildBox* box) const;
};

// ---- The grid's rules ----

// A blank cell: nothing left once blanks and control characters are off both ends.
bool IsBlankCell(const QString& text);
TzqDesignRows EmptyRows();
QStringList EmptyRow();
// The cells that take typed text for a kind (the output flag is a check box, never typed).
bool CellEditable(TzqSQLType type, int col);
// The check box of the output flag can be toggled.
bool CheckToggles(TzqSQLType type);
// The pick list of the expression column: every item of every box as the grid refers to it.
QStringList PickColumns(const TzqSQLBuildModel& model);
// After a cell's text was set: sort direction and position clear each other, typing into the
// spare row appends a new one and (unless the output flag itself was set) checks its output flag.
void ApplyEditRules(TzqSQLType type, TzqDesignRows& rows, int col, int row);
// Items of a box into the spare row, one row each, a new spare row after each: no alias, the
// output flag checked in a query design, no sort position and no condition; a drop also empties
// the sort direction and the grouping.
void AddItemsToRows(TzqSQLType type, const TzqSQLBuildBox& box, const QStringList& items, TzqDesignRows& rows,
                    bool fromDrop);
// A renamed alias in the expressions and conditions: "old." becomes "new." ignoring case.
void RenameAliasInRows(TzqDesignRows& rows, const QString& oldAlias, const QString& newAlias);
// Removes the rows whose expression starts with "alias." (as written).
void DeleteRowsOfAlias(TzqDesignRows& rows, const QString& alias);

// ---- Translations ----

// The statement's lines before formatting; renumbers the sort positions in rows.
QStringList DesignToSQLLines(const TzqSQLBuildModel& model, TzqDesignRows& rows);
// The statement laid out by the shared formatter, its lines ending in LF.
QString FormatDesignLines(const QStringList& lines);
QString DesignToSQLText(const TzqSQLBuildModel& model, TzqDesignRows& rows);
// Clears the design and reads the statement of lines into it (comments and everything after the
// first ";" dropped): the kind, the boxes (through AddTable), the joins and the grid rows. A text
// the parser cannot take apart raises ESQLParseError with kSQLBuilderError, the design and rows
// left empty; a dictionary error passes on with the boxes added so far.
void SQLToDesign(TzqSQLBuildModel& model, QStringList lines, TzqDesignRows& rows);
