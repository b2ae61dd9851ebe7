/*
 * Builds the SELECT of a data page from one TDataPageSpec and keeps the lists behind it in order.
 * MakeDataSQL appends select list, table, grid conditions, free condition and ORDER BY, then
 * leaves the sort ranks in the caller's rows. RebuildWhereRows and PruneShowFields fit the rows
 * and the chosen columns to a new column list. AutoQuoteConditions turns typed values into
 * literals; it has to run before MakeDataSQL, which inserts the cells as they are.
 */
#include "frames/zqdatapagesql.h"

#include "core/zqsub.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// The name in double quotes, inner double quotes doubled: the select list and FROM take every
// name as stored.
QString DoubleQuoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The TO_CHAR form repeats the quoted name as an alias, so the result column keeps its name: TS of
// type TIMESTAMP(6) gives TO_CHAR("TS") "TS". A name missing from types is selected plainly.
QString SelectItem(const TDataPageSpec& spec, const QString& name, const QHash<QString, QString>& types)
{
    const QString quoted = DoubleQuoted(name);
    if (!spec.ToCharForms)
        return quoted;
    const auto type = types.constFind(name);
    if (type == types.constEnd())
        return quoted;
    // TIMESTAMP is matched as a prefix because a precision or time zone may follow it; CLOB and
    // NCLOB must match whole.
    const bool toChar = type->startsWith(QLatin1String("TIMESTAMP")) ||
                        (spec.ClobToChar && (*type == u"CLOB" || *type == u"NCLOB"));
    return toChar ? QStringLiteral("TO_CHAR(") + quoted + QStringLiteral(") ") + quoted : quoted;
}

// Lets MakeDataSQL cut the AND that each condition leaves behind: "= 5 AND " becomes "= 5 ".
// Without conditions the text ends in the quoted table name, so nothing is cut.
bool EndsWithAnd(const QString& sql)
{
    qsizetype end = sql.size();
    while (end > 0 && sql.at(end - 1) <= QLatin1Char(' '))
        --end;
    return end >= 3 && QStringView(sql).mid(end - 3, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
}

struct SortKey {
    QString key;
    int row;
    bool desc;
};

} // namespace

QString MakeDataSQL(TDataPageSpec& spec)
{
    QHash<QString, QString> types;
    for (const TDataColumn& c : spec.Columns)
        if (!types.contains(c.Name))
            types.insert(c.Name, c.Type);

    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < spec.ShowFld.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += SelectItem(spec, spec.ShowFld[i], types);
    }
    // ROWID brings its own comma, so ShowFld has to hold at least one name.
    sql += spec.RowId ? QStringLiteral(", ROWID FROM ") : QStringLiteral(" FROM ");
    sql += DoubleQuoted(spec.Schema) + QLatin1Char('.') + DoubleQuoted(spec.Name);

    bool where = false;
    for (TWhereRow& row : spec.Rows) {
        bool any = false;
        // Only the five condition cells count; a row with just a sort cell must not open a WHERE.
        for (int c = 0; c < 5; ++c)
            any = any || !row.Cells[c].isEmpty();
        if (!any)
            continue;
        if (!where) {
            sql += QStringLiteral(" WHERE ");
            where = true;
        }
        const QString name = QuoteName(row.Name);
        if (!row.Equal().isEmpty())
            sql += name + QStringLiteral(" = ") + row.Equal() + QStringLiteral(" AND ");
        if (!row.NotEqual().isEmpty())
            sql += name + QStringLiteral(" <> ") + row.NotEqual() + QStringLiteral(" AND ");
        if (!row.Like().isEmpty())
            sql += name + QStringLiteral(" LIKE ") + row.Like() + QStringLiteral(" AND ");
        // Both bounds make one BETWEEN, and the continue keeps them from being written again as >=
        // and <= below.
        if (!row.Lower().isEmpty() && !row.Upper().isEmpty()) {
            sql += name + QStringLiteral(" BETWEEN ") + row.Lower() + QStringLiteral(" AND ") + row.Upper() +
                   QStringLiteral(" AND ");
            continue;
        }
        if (!row.Lower().isEmpty())
            sql += name + QStringLiteral(" >= ") + row.Lower() + QStringLiteral(" AND ");
        if (!row.Upper().isEmpty())
            sql += name + QStringLiteral(" <= ") + row.Upper() + QStringLiteral(" AND ");
    }
    // The last " AND " goes; the blank before it stays.
    if (EndsWithAnd(sql))
        sql.chop(4);

    if (!spec.FreeCondition.isEmpty())
        sql += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + spec.FreeCondition;

    QList<SortKey> keys;
    for (int r = 0; r < spec.Rows.size(); ++r) {
        QString& cell = spec.Rows[r].Sort();
        if (cell.isEmpty())
            continue;
        const QString text = cell.trimmed();
        const bool desc = text.toUpper().contains(QLatin1String("DESC"));
        QString digits;
        for (const QChar ch : text)
            if (ch >= u'0' && ch <= u'9')
                digits += ch;
        // Cleared first, so that a text with neither digit nor DESC leaves an empty cell and no
        // sort; the other rows get their rank below.
        cell.clear();
        if (digits.isEmpty() && !desc)
            continue;
        // DESC alone has no digits, so the conversion fails and the row gets 0, ahead of the rows
        // numbered from 1.
        bool ok = false;
        qlonglong n = digits.toLongLong(&ok);
        if (!ok)
            n = 0;
        // Padding makes the text order numeric up to five digits: 00002 comes before 00010, while
        // "10" would sort before "2".
        keys << SortKey{QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')), r, desc};
    }
    if (!keys.isEmpty()) {
        // Keys compare as text; rows of the same number keep the grid's order.
        std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
        sql += QStringLiteral(" ORDER BY ");
        for (int i = 0; i < keys.size(); ++i) {
            const SortKey& k = keys[i];
            TWhereRow& row = spec.Rows[k.row];
            if (i > 0)
                sql += QLatin1Char(',');
            sql += QuoteName(row.Name);
            if (k.desc)
                sql += QStringLiteral(" DESC");
            // Ranks replace the typed numbers: cells "7" and "3 DESC" become "2" and "1 DESC",
            // which a later call reads as the same order.
            row.Sort() = QString::number(i + 1) + (k.desc ? QStringLiteral(" DESC") : QString());
        }
    }
    return sql;
}

bool RowLimitValid(const QString& text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok);
    return ok && n > 0;
}

void MoveToHistory(QStringList& items, const QString& condition)
{
    // Backwards, so that a removal shifts only entries already visited.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (items[i].compare(condition, Qt::CaseInsensitive) == 0)
            items.removeAt(i);
    items.prepend(condition);
    while (items.size() > 20)
        items.removeLast();
}

QList<TWhereRow> RebuildWhereRows(const QList<TWhereRow>& old, const QStringList& names)
{
    // The pointers go into old, which stays unchanged throughout; the first of several rows with
    // one name wins.
    QHash<QString, const TWhereRow*> byName;
    for (const TWhereRow& row : old)
        if (!byName.contains(row.Name))
            byName.insert(row.Name, &row);
    QList<TWhereRow> rows;
    rows.reserve(names.size());
    for (const QString& name : names) {
        const auto found = byName.constFind(name);
        TWhereRow row = found == byName.constEnd() ? TWhereRow{} : **found;
        row.Name = name;
        rows << row;
    }
    return rows;
}

const QStringList& TableQuotedTypes()
{
    static const QStringList types{QStringLiteral("CHAR"),      QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2"),
                                   QStringLiteral("NCHAR"),     QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"),
                                   QStringLiteral("VIRTUAL")};
    return types;
}

const QStringList& ViewQuotedTypes()
{
    // Leaves out VIRTUAL, which has to stay last in the table list.
    static const QStringList types = TableQuotedTypes().mid(0, 6);
    return types;
}

void AutoQuoteConditions(QList<TWhereRow>& rows, const QStringList& types, const QStringList& stringTypes)
{
    // Empty cells stay empty; quoted, they would count as conditions.
    auto quote = [](QString& cell) {
        if (!cell.isEmpty() && !cell.startsWith(QLatin1Char('\'')))
            cell = QuoteSingle(cell);
    };
    // Types and rows pair up by index; rows without a type stay as they are.
    for (int r = 0; r < rows.size() && r < types.size(); ++r) {
        const QString& type = types[r];
        TWhereRow& row = rows[r];
        if (stringTypes.contains(type)) {
            for (int c = 0; c < 5; ++c)
                quote(row.Cells[c]);
        } else if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIMESTAMP"))) {
            for (QString* cell : {&row.Equal(), &row.Lower(), &row.Upper()}) {
                const QString upper = cell->toUpper();
                if (!upper.contains(QLatin1String("TO_DATE")) && !upper.contains(QLatin1String("TO_TIMESTAMP")))
                    quote(*cell);
            }
        }
    }
}

void PruneShowFields(QStringList& showFld, const QStringList& columns)
{
    const QSet<QString> known(columns.begin(), columns.end());
    showFld.removeIf([&](const QString& name) { return !known.contains(name); });
    if (showFld.isEmpty())
        showFld = columns;
}
