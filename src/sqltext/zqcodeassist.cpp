/*
 * Turns the dotted name at the caret into a completion list by asking the data dictionary what
 * each part of it is. CodeAssistList splits the token at its dots and has Resolve classify the
 * parts from left to right; one unknown part ends the work with an empty result. The sequence of
 * kinds then picks the query: Objects for a schema, Columns for a table or alias, Subprograms for
 * a package. Resolve may overwrite the first part with a table name, so the parts must be read
 * after it has run.
 */
#include "sqltext/zqcodeassist.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "sqltext/zqsqlparse.h"
#include "sqltext/zqstripper.h"

#include <optional>

namespace {

// Alias can arise only for the first part of a name. Other is an object that exists but has
// nothing to list, such as a sequence. Open marks the empty part after a trailing dot; Resolve
// never returns it.
enum class Kind { Schema, Table, Alias, Package, Subprogram, Other, Open };

using Candidates = TzqCodeAssistList;

bool HasRows(const TzqQueryFunc& query, const QString& sql, const QVariantList& params)
{
    return !query(sql, params).isEmpty();
}

// A name taken from the statement: as the dictionary keeps it.
QString Normalised(QString name)
{
    // A table name at the end of a statement can still carry the semicolon, so "emp;" becomes EMP.
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    return name.startsWith(QLatin1Char('"')) ? UnquoteName(name) : name.toUpper();
}

// The table the editor's statement writes with this alias (an empty alias: the first table
// written without one); empty when none does. A text the parser cannot take apart gives no alias.
QString TableOfAlias(const std::function<QStringList()>& statementLines, const QString& alias)
{
    QStringList lines = statementLines();
    StripSQLComments(lines, false);
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    // Text being typed is often incomplete, so every exception counts as "no alias" instead of
    // reaching the caller. Tables parsed before the failure are dropped too, unlike in
    // ParsedStatementTables.
    try {
        ParseSQL(lines.join(QStringLiteral("\r\n")), columns, tables, orderBy, where, groupBy, having, QString(),
                 viewName);
    } catch (...) {
        return QString();
    }
    // The first match in statement order wins: for "from emp e, dept", the alias E gives emp and
    // an empty alias gives dept.
    for (int i = 0; i < tables.Count(); ++i)
        if (tables.Alias(i).compare(alias, Qt::CaseInsensitive) == 0)
            return tables.ObjectName(i);
    return QString();
}

// The kind of parts[index], looked up in the dictionary; none when the dictionary does not know
// it. An alias replaces the part by its table's name.
std::optional<Kind> Resolve(const std::function<QStringList()>& statementLines, const TzqQueryFunc& query, const QString& userName, QStringList& parts,
                            int index)
{
    const QString part = parts[index].toUpper();
    // A first part is looked up in the user's own schema, a later one in the schema named by the
    // first part: EMP under the user, SCOTT.EMP under SCOTT.
    const QString owner = (index == 0 ? userName : parts[0]).toUpper();
    if (HasRows(query,
                QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE UPPER(OWNER) = :OWNER AND "
                               "UPPER(TABLE_NAME) = :TABLE_NAME "),
                {owner, part})
        || HasRows(query,
                   QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE UPPER(OWNER) = :OWNER AND "
                                  "UPPER(VIEW_NAME) = :TABLE_NAME "),
                   {owner, part}))
        return Kind::Table;
    // Tables and views were tried first, so the user's own table hides an alias of the same name,
    // and the alias in turn hides a schema. The editor's text is fetched only when this step is
    // reached.
    if (index == 0) {
        if (const QString table = TableOfAlias(statementLines, parts[0]); !table.isEmpty()) {
            parts[0] = table;
            return Kind::Alias;
        }
        if (HasRows(query, QStringLiteral("SELECT * FROM ALL_USERS WHERE UPPER(USERNAME) = :USERNAME"), {part}))
            return Kind::Schema;
    }
    if (HasRows(query,
                QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'PACKAGE' AND "
                               "UPPER(OWNER) = :OWNER AND UPPER(OBJECT_NAME) = :OBJECT_NAME "),
                {owner, part}))
        return Kind::Package;
    // The package is the part just before this one: PKG.PROC is looked up under the user's schema,
    // SCOTT.PKG.PROC under SCOTT with parts[1] as the package.
    if (index > 0
        && HasRows(query,
                   QStringLiteral("SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE UPPER(OWNER) = :OWNER AND "
                                  "UPPER(PACKAGE_NAME) = :PACKAGE_NAME AND UPPER(OBJECT_NAME) = :PROCEDURE_NAME "),
                   {(index == 1 ? userName : parts[0]).toUpper(), parts[index - 1].toUpper(), part}))
        return Kind::Subprogram;
    // This test matches any object type, packages included, so it must stay after the more
    // specific ones.
    if (HasRows(query,
                QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OWNER) = :OWNER AND "
                               "UPPER(OBJECT_NAME) = :OBJECT_NAME "),
                {owner, part}))
        return Kind::Other;
    return std::nullopt;
}

QString ColumnsSQL(int dbVer)
{
    // Every version yields the same eight columns in the same order, because Columns reads them by
    // position. With dbVer 100200 the real CHAR_LENGTH and CHAR_USED are selected, but
    // VIRTUAL_COLUMN is the constant 'NO'. ALL_TAB_COLS also lists hidden columns, hence the extra
    // condition from 110000 on.
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE ")
        + (dbVer < 90000 ? QStringLiteral(",DATA_LENGTH ,'B' CHAR_USED ") : QStringLiteral(",CHAR_LENGTH ,CHAR_USED "))
        + (dbVer < 110000 ? QStringLiteral(",'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS ")
                          : QStringLiteral(",VIRTUAL_COLUMN FROM ALL_TAB_COLS "))
        + QStringLiteral("WHERE UPPER(OWNER) = :OWNER AND UPPER(TABLE_NAME) = :TABLENAME ")
        + (dbVer >= 110000 ? QStringLiteral("AND HIDDEN_COLUMN = 'NO' ") : QString())
        + QStringLiteral("ORDER BY COLUMN_ID");
}

QString ObjectsSQL(int dbVer, bool dbaMode)
{
    QString sql = QStringLiteral(
        "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE UPPER(OWNER) = :OWNER "
        " AND OBJECT_TYPE IN ('TABLE' , 'VIEW', 'INDEX', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE', 'TRIGGER', "
        "'CLUSTER', 'SYNONYM', 'MATERIALIZED VIEW', 'MATERIALIZED VIEW LOG', 'SEQUENCE', 'DIRECTORY', "
        "'REFRESH GROUP', 'DATABASE LINK', 'LIBRARY', 'CONSTRAINT', 'JAVA SOURCE', 'JAVA RESOURCE', 'JAVA CLASS') ");
    // Objects in the recycle bin are gone for the user.
    if (dbVer >= 100000)
        sql += dbaMode ? QStringLiteral("AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) ")
                       : QStringLiteral("AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ");
    // The ranks follow the IN list above, which has 21 types, so the default 22 is not reached. A
    // type added there without a rank here would sort last.
    return sql
        + QStringLiteral(
            "ORDER BY DECODE( OBJECT_TYPE ,'TABLE' , 1,'VIEW' , 2,'INDEX' , 3,'PROCEDURE' , 4,'FUNCTION' , "
            "5,'PACKAGE' , 6,'TYPE' , 7,'TRIGGER' , 8,'CLUSTER' , 9,'SYNONYM' , 10,'MATERIALIZED VIEW' , "
            "11,'MATERIALIZED VIEW LOG' , 12,'SEQUENCE' , 13,'DIRECTORY' , 14,'REFRESH GROUP' , 15,'DATABASE LINK' , "
            "16,'LIBRARY' , 17,'CONSTRAINT' , 18,'JAVA SOURCE' , 19,'JAVA RESOURCE' , 20,'JAVA CLASS' , 21,22), "
            "OBJECT_NAME");
}

// A function is a subprogram with an argument row without a name (its return value, or no
// arguments at all).
const QString kSubprogramsSQL = QStringLiteral(
    "SELECT SUBPGM.SUBPGM_NAME, SUBPGM.SUBPGM_TYPE FROM (SELECT OBJECT_NAME  AS SUBPGM_NAME, 'FUNCTION' AS "
    "SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND ARGUMENT_NAME IS NULL "
    "GROUP BY OBJECT_NAME UNION SELECT OBJECT_NAME  AS SUBPGM_NAME, 'PROCEDURE' AS SUBPGM_TYPE FROM ALL_ARGUMENTS "
    "WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND ARGUMENT_NAME IS NOT NULL AND OBJECT_NAME NOT IN "
    "(SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME AND "
    "ARGUMENT_NAME IS NULL) GROUP BY OBJECT_NAME) SUBPGM");

// Finds the primary key columns through the index that bears the constraint's name, as Oracle
// names it when it creates the index itself.
const QString kKeyColumnsSQL = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE UPPER(A.OWNER) = :OWNER AND "
    "UPPER(A.TABLE_NAME) = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND "
    "A.CONSTRAINT_NAME = B.INDEX_NAME");

Candidates Columns(const TzqQueryFunc& query, int dbVer, const QString& owner, const QString& table)
{
    Candidates list{QStringLiteral("列名"), QStringLiteral("数据型"), {}, {}, {}};
    const TzqQueryRows rows = query(ColumnsSQL(dbVer), {owner, table});
    if (rows.isEmpty())
        return list;
    QStringList keyColumns;
    for (const QVariantList& row : query(kKeyColumnsSQL, {owner, table}))
        keyColumns << row.value(0).toString();
    list.Add(QStringLiteral("*"), QString(), -1);
    for (const QVariantList& row : rows) {
        const QString name = row.value(0).toString();
        QString type;
        if (row.value(7).toString() == QLatin1String("YES")) {
            type = QStringLiteral("VIRTUAL");
        } else {
            type = row.value(1).toString();
            const QString size =
                DataTypeSizeText(type, row.value(2), row.value(3), row.value(4), row.value(5), row.value(6).toString());
            if (!size.isEmpty())
                type += QLatin1Char('(') + size + QLatin1Char(')');
        }
        list.Add(name, type, keyColumns.contains(name) ? 46 : -1);
    }
    return list;
}

// kSubprogramsSQL compares owner and package without UPPER, so both must arrive in the
// dictionary's spelling; CodeAssistList passes them in upper case.
Candidates Subprograms(const TzqQueryFunc& query, const QString& owner, const QString& package)
{
    Candidates list{QStringLiteral("程序名"), QStringLiteral("类型"), {}, {}, {}};
    for (const QVariantList& row : query(kSubprogramsSQL, {owner, package})) {
        const QString type = row.value(1).toString();
        list.Add(row.value(0).toString(), type, type == QLatin1String("PROCEDURE") ? 51 : 52);
    }
    return list;
}

Candidates Objects(const TzqQueryFunc& query, int dbVer, bool dbaMode, const QString& owner)
{
    Candidates list{QStringLiteral("对象名"), QStringLiteral("类型"), {}, {}, {}};
    for (const QVariantList& row : query(ObjectsSQL(dbVer, dbaMode), {owner})) {
        const QString type = row.value(1).toString();
        list.Add(row.value(0).toString(), type, type == QLatin1String("DIRECTORY") ? -1 : ObjTypeCode(type));
    }
    return list;
}

} // namespace

TzqCodeAssistList CodeAssistList(QString token, const std::function<QStringList()>& StatementLines,
                                 const TzqQueryFunc& Query, const QString& UserName, int DBVer, bool DBAMode)
{
    if (!zqOption.CodeAssist)
        return {};
    // The token reaches one character past the caret; after a dot the name is complete.
    const bool afterDot = token.endsWith(QLatin1Char('.'));
    if (!afterDot)
        token.chop(1);
    // Dots alone name nothing and are refused, but an empty token goes on: split gives one empty
    // part, which Resolve can match as the empty alias, so that the columns of the first table
    // without an alias are listed.
    if (!token.isEmpty() && token.count(QLatin1Char('.')) == token.size())
        return {};
    if (token.count(QLatin1Char('.')) > 3)
        return {};
    QStringList parts = token.split(QLatin1Char('.'));

    QList<Kind> kinds;
    for (int i = 0; i < parts.size(); ++i) {
        // "SCOTT.EMP." splits into SCOTT, EMP and an empty part; the last is marked Open without a
        // lookup, which leaves Schema and Table.
        if (afterDot && i == parts.size() - 1) {
            kinds << Kind::Open;
            break;
        }
        const std::optional<Kind> kind = Resolve(StatementLines, Query, UserName, parts, i);
        if (!kind)
            return {};
        kinds << *kind;
    }
    if (kinds.last() == Kind::Open)
        kinds.removeLast();

    const QString user = UserName.toUpper();
    Candidates list;
    // The whole sequence must match. Known names without a branch, such as a package's subprogram,
    // leave the list empty and without captions.
    if (kinds == QList{Kind::Schema}) {
        list = Objects(Query, DBVer, DBAMode, parts[0].toUpper());
    } else if (kinds == QList{Kind::Table}) {
        list = Columns(Query, DBVer, user, parts[0].toUpper());
    } else if (kinds == QList{Kind::Package}) {
        list = Subprograms(Query, user, parts[0].toUpper());
    } else if (kinds == QList{Kind::Alias}) {
        // Resolve has put the table here as the statement writes it, possibly with its schema:
        // "scott.emp" gives owner SCOTT and table EMP, a plain "emp" gives EMP under the logged-on
        // user.
        const QString table = parts[0];
        const qsizetype dot = table.indexOf(QLatin1Char('.'));
        list = dot < 0 ? Columns(Query, DBVer, Normalised(UserName), Normalised(table))
                       : Columns(Query, DBVer, Normalised(table.left(dot)), Normalised(table.mid(dot + 1)));
    } else if (kinds == QList{Kind::Schema, Kind::Table}) {
        list = Columns(Query, DBVer, parts[0].toUpper(), parts[1].toUpper());
    } else if (kinds == QList{Kind::Schema, Kind::Package}) {
        list = Subprograms(Query, parts[0].toUpper(), parts[1].toUpper());
    }
    return list;
}
