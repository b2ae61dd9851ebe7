/*
 * Composes dictionary queries and statement texts from plain strings and lists, without touching a
 * session. The queries leave owner and name as bind variables, while the statement texts carry the
 * names inline, passed through QuoteName. FieldSelectText relies on FieldColumnList for its select
 * list and decides whether aliases apply; the insert and update texts take bare column names for a
 * single table. An empty owner drops the schema prefix in all three statements.
 */
#include "tables/zqfieldsql.h"

#include "core/zqsub.h"

// Tables and views share one SELECT because both have their comments in ALL_TAB_COMMENTS; synonyms
// have none there and would be lost in that join, so they come from a second SELECT. Each kind is
// added with a comma in front, and mid(1) cuts the first: ",'TABLE','VIEW'" becomes
// "'TABLE','VIEW'".
QString FieldTableListSQL(bool tables, bool views, bool synonyms)
{
    QString kinds;
    if (tables)
        kinds += QStringLiteral(",'TABLE'");
    if (views)
        kinds += QStringLiteral(",'VIEW'");
    QString sql;
    if (!kinds.isEmpty())
        sql = QStringLiteral("SELECT A.OBJECT_NAME, A.OBJECT_TYPE, B.COMMENTS FROM ALL_OBJECTS A, ALL_TAB_COMMENTS B\n"
                             "WHERE A.OBJECT_TYPE IN (%1) AND A.OWNER = :OWNER\n"
                             "AND A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME")
                  .arg(kinds.mid(1));
    if (synonyms) {
        if (!sql.isEmpty())
            sql += QStringLiteral("\nUNION\n");
        sql += QStringLiteral("SELECT A.OBJECT_NAME, A.OBJECT_TYPE, '' FROM ALL_OBJECTS A\n"
                              "WHERE A.OBJECT_TYPE IN ('SYNONYM') AND A.OWNER = :OWNER");
    }
    return sql;
}

// The extern declaration in the header gives this constant external linkage; a namespace-level
// const without it would be local to this unit.
const QString kFieldSynonymSQL =
    QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME");

// The nine columns keep their positions on every server. From 11g the source is ALL_TAB_COLS,
// which has VIRTUAL_COLUMN but also lists hidden columns, hence the extra HIDDEN_COLUMN condition.
// With dbVer 100200 the query takes CHAR_LENGTH and CHAR_USED from ALL_TAB_COLUMNS and reports
// 'NO' for virtual.
QString FieldColumnSQL(int dbVer)
{
    const bool v9 = dbVer >= 90000, v11 = dbVer >= 110000;
    return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
           (v9 ? QStringLiteral("A.CHAR_LENGTH, ") : QStringLiteral("A.DATA_LENGTH, ")) +
           (v9 ? QStringLiteral("A.CHAR_USED, ") : QStringLiteral("'B' CHAR_USED, ")) +
           (v11 ? QStringLiteral("A.VIRTUAL_COLUMN, ") : QStringLiteral("'NO' VIRTUAL_COLUMN, ")) +
           QStringLiteral("B.COMMENTS FROM ") +
           (v11 ? QStringLiteral("ALL_TAB_COLS A, ") : QStringLiteral("ALL_TAB_COLUMNS A, ")) +
           QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME ") +
           (v11 ? QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' ") : QString()) +
           QStringLiteral("AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
                          "ORDER BY A.COLUMN_ID");
}

// The key's own column list: a key may use an index of another name.
const QString kFieldKeySQL = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
    "AND A.CONSTRAINT_TYPE = 'P' AND B.OWNER = A.OWNER AND B.CONSTRAINT_NAME = A.CONSTRAINT_NAME ORDER BY B.POSITION");

QString FieldTypeText(const QString& dataType, const QString& sizeText, bool isVirtual)
{
    if (isVirtual)
        return QStringLiteral("VIRTUAL");
    return sizeText.isEmpty() ? dataType : dataType + QLatin1Char('(') + sizeText + QLatin1Char(')');
}

QString FieldColumnList(const QStringList& captions, const TFieldAliases& tables)
{
    QStringList names;
    for (const QString& caption : captions) {
        // Only the first dot splits a caption, and only when the part before it is a selected
        // table. With EMP selected under alias E, "EMP.SAL" becomes E. followed by the quoted SAL,
        // while "X.SAL" is quoted as one name.
        const int dot = int(caption.indexOf(QLatin1Char('.')));
        const int table = dot < 0 ? -1 : int(tables.Tables.indexOf(caption.left(dot)));
        if (table < 0) {
            names << QuoteName(caption);
        } else {
            // value() gives an empty string when Aliases is shorter than Tables, so a missing
            // alias counts as none.
            const QString alias = tables.Aliases.value(table);
            names << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QuoteName(caption.mid(dot + 1));
        }
    }
    return names.join(QLatin1Char(','));
}

namespace {

QString OwnerPrefix(const QString& owner)
{
    return owner.isEmpty() ? QString() : QuoteName(owner) + QLatin1Char('.');
}

} // namespace

QString FieldSelectText(const QString& owner, const QStringList& captions, const TFieldAliases& tables)
{
    QStringList from;
    for (int i = 0; i < tables.Tables.size(); ++i) {
        QString item = OwnerPrefix(owner) + QuoteName(tables.Tables[i]);
        if (tables.Tables.size() > 1)
            item += QLatin1Char(' ') + tables.Aliases.value(i);
        from << item;
    }
    // With one table the captions are the plain column names.
    const TFieldAliases prefixes = tables.Tables.size() > 1 ? tables : TFieldAliases();
    const QString list = captions.isEmpty() ? QStringLiteral("*") : FieldColumnList(captions, prefixes);
    return QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + from.join(QLatin1Char(','));
}

// Without columns the brackets are left out as well, since an empty column list is not valid SQL.
QString FieldInsertText(const QString& owner, const QString& table, const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << QuoteName(c);
    const QString list = names.isEmpty() ? QString() : QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO ") + OwnerPrefix(owner) + QuoteName(table) + list + QStringLiteral(" VALUES()");
}

// The separator stands only between assignments: columns A and B give one line ending in "= ," and
// a last one ending in "= ".
QString FieldUpdateText(const QString& owner, const QString& table, const QStringList& columns)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << QuoteName(c) + QStringLiteral("= ");
    return QStringLiteral("UPDATE ") + OwnerPrefix(owner) + QuoteName(table) + QStringLiteral(" SET\r\n") +
           sets.join(QStringLiteral(",\r\n"));
}
