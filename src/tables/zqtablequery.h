#pragma once
// The dictionary texts of the table editor (tables/ftable) and the texts it builds from their rows
// for the column grid and the constraint tree, without a window. Every text binds the schema and
// the table name as parameters; none pastes a name into its text.

#include <QString>
#include <QStringList>
#include <QVariant>

// What the texts depend on: the server's version in both forms and the user's DBA standing.
struct TTableDbLevel {
    int DBVer = 0;   // major*10000 + minor*100 + release
    int DBVerEx = 0; // with the patch level, major*1000000 + ...
    bool DBAMODE = false;
    // now when the server is at least version, else before; a version of seven or more digits
    // is compared with DBVerEx, a shorter one with DBVer.
    QString VerStr(int version, const QString& now, const QString& before) const;
};

// The texts of the window's queries.
struct TTableQueries {
    QString Table;       // qryTable (:OWNER, :NAME): 22 columns, see TableQueries
    QString ObjectTable; // the same columns from ALL_OBJECT_TABLES; 17 and 18 the object type
    QString Column;      // qryColumn (:OWNER, :TABLENAME): 12 columns
    QString Const1;      // qryConst1 (:OWNER, :TABLENAME): the constraints
    QString Const2;      // qryConst2 (:OWNER, :TABLENAME): the indexes
    QString IdxExp;      // qryIdxExp (:OWNER, :NAME, :COLUMN_NAME)
    QString Const3;      // qryConst3 (:OWNER, :TABLENAME): the triggers
    QString Nested;      // qryNested (:OWNER, :NAME)
    QString ConstRef;    // qryConstRef (:OWNER, :NAME): foreign keys of other tables onto this one
    QString LobStrage;   // qryLobStrage (:OWNER, :NAME)
};
TTableQueries TableQueries(const TTableDbLevel& level);

// The column queries of the constraint tree, run through the connection window's shared query.
QString ConstColumnsSQL();    // (:OWNER, :NAME, :CONST) the key's columns in order
QString RefColumnsSQL();      // (:OWNER, :NAME) owner, table and columns of a referenced key
QString IndexTreeColumnsSQL(); // (:OWNER, :NAME) an index's columns in order

// The constraint tree's model: three roots and one node per object, its data the node's string
// list (kind, parameter, status and, for foreign keys, indexes and triggers, the owner).
enum TConstImage { ciConstraint = 66, ciIndex = 46, ciInvisibleIndex = 115, ciTrigger = 57 };

// Whether a check constraint is listed. The NOT NULL check the server makes for a column declared
// NOT NULL (condition exactly "column" IS NOT NULL, system-named) is part of the column and left
// out; every other check is listed, so a re-create keeps it. Before 8.0 the dictionary tells no
// generated names: a system name starts with "SYS_C".
bool CheckConstraintListed(const QString& name, const QString& condition, const QString& generated, int dbVer);
// "(" columns quoted ", " ")".
QString KeyColumnsText(const QStringList& columns);
// (local columns) REFERENCES prefix table [(columns)] [ON DELETE ...].
QString ReferenceText(const QStringList& localColumns, const QString& refPrefix, const QString& refTable,
                      const QStringList& refColumns, const QString& deleteRule);
// A function-based index's column list grows by one part: ", " only after a text that does not
// already end with ",".
void AppendIndexPart(QString& text, const QString& part);
// An index column of a function-based index: a plain column in double quotes; a hidden one
// (SYS_NC...) stands for the expression (followed by " DESC" when descending), resolved later.
bool IsExpressionColumn(const QString& columnName);
QString ExpressionPart(const QString& expression, const QString& descend);
// The index node's kind text and image, and its status by the server's version.
QString IndexKindText(const QString& uniqueness);
int IndexImage(const QString& visibility);
QString IndexStatus(const QString& visibility, int dbVer);
