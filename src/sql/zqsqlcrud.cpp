#include "sql/zqsqlcrud.h"

namespace {

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The closing delimiter of a q-quote opened with open.
QChar QQuoteClose(QChar open)
{
    switch (open.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// The opening quote of a q-quote (q'x...x' or nq'x...x') that begins at i; 0 when none does.
qsizetype QQuoteAt(const QString& sql, qsizetype i)
{
    if (i > 0 && IsIdentChar(sql[i - 1]))
        return 0;
    qsizetype p = i;
    if (sql[p] == QLatin1Char('n') || sql[p] == QLatin1Char('N'))
        ++p;
    if (p + 2 < sql.size() && (sql[p] == QLatin1Char('q') || sql[p] == QLatin1Char('Q')) && sql[p + 1] == QLatin1Char('\''))
        return p + 1;
    return 0;
}

} // namespace

QString NormalizeLiterals(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype end = i + 2;
            while (end < n && sql[end] != QLatin1Char('\r') && sql[end] != QLatin1Char('\n'))
                ++end;
            copyTo(end);
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            copyTo(end < 0 ? n : end + 1);
        } else if (const qsizetype q = QQuoteAt(sql, i); q > 0) {
            const QString close = QString(QQuoteClose(sql[q + 1])) + QLatin1Char('\'');
            const qsizetype end = sql.indexOf(close, q + 2);
            if (end < 0) {
                copyTo(n);
            } else {
                copyTo(q + 2);
                out += close;
                i = end + 2;
            }
        } else if (c == QLatin1Char('\'')) {
            // A doubled quote stands for one inside the literal.
            qsizetype end = i + 1;
            for (;;) {
                end = sql.indexOf(QLatin1Char('\''), end);
                if (end < 0 || end + 1 >= n || sql[end + 1] != QLatin1Char('\''))
                    break;
                end += 2;
            }
            if (end < 0) {
                copyTo(n);
            } else {
                out += QLatin1String("''");
                i = end + 1;
            }
        } else if (c == QLatin1Char(':') && (IsIdentChar(next)) && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype end = i + 1;
            while (end < n && IsIdentChar(sql[end]))
                ++end;
            out += QLatin1String(":0");
            i = end;
        } else if (c.isDigit() && c.unicode() < 128 && (i == 0 || !IsIdentChar(sql[i - 1]))) {
            qsizetype end = i;
            while (end < n && sql[end].isDigit() && sql[end].unicode() < 128)
                ++end;
            out += QLatin1Char('0');
            i = end;
            // An exponent keeps its letter and sign; its digits become 0 as well.
            if (i < n && (sql[i] == QLatin1Char('E') || sql[i] == QLatin1Char('e'))) {
                qsizetype e = i + 1;
                if (e < n && (sql[e] == QLatin1Char('+') || sql[e] == QLatin1Char('-')))
                    ++e;
                if (e < n && sql[e].isDigit() && sql[e].unicode() < 128) {
                    copyTo(e);
                    while (i < n && sql[i].isDigit() && sql[i].unicode() < 128)
                        ++i;
                    out += QLatin1Char('0');
                }
            }
        } else if (IsIdentChar(c)) {
            qsizetype end = i + 1;
            while (end < n && IsIdentChar(sql[end]))
                ++end;
            copyTo(end);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool TStatementSet::Add(const QString& sql)
{
    const QString key = sql.toCaseFolded();
    if (FKeys.contains(key))
        return false;
    FKeys.insert(key);
    FTexts << sql;
    return true;
}

bool TCrudTables::Contains(const QString& table) const
{
    return All || Names.contains(table, Qt::CaseInsensitive);
}

QString CrudTarget(const QString& sql, const QString& keyword)
{
    const QString upper = sql.toUpper();
    const qsizetype at = upper.indexOf(keyword);
    if (at < 0)
        return {};
    QString rest = upper.mid(at + keyword.size()).trimmed();
    qsizetype cut = 0;
    while (cut < rest.size() && !QStringLiteral("\r\n (").contains(rest[cut]))
        ++cut;
    rest = rest.left(cut);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        rest = rest.mid(dot + 1).trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        rest = rest.mid(1, close < 0 ? -1 : close - 1);
    }
    return rest;
}

QList<TCrudRow> DeriveCrudRows(const QString& sql, const QList<TPlanRow>& plan, const QString& owner,
                               const TCrudTables& tables)
{
    QList<TCrudRow> rows;
    QString target;
    for (const TPlanRow& p : plan) {
        if (p.Level == 0) {
            target.clear();
            QString created;
            if (p.Operation == QLatin1String("INSERT STATEMENT"))
                created = CrudTarget(sql, QStringLiteral("INTO"));
            else if (p.Operation == QLatin1String("CREATE TABLE STATEMENT"))
                created = CrudTarget(sql, QStringLiteral("TABLE"));
            if (!created.isEmpty() && tables.Contains(created))
                rows.append({created, ckCreate, QStringLiteral("*"), sql});
            continue;
        }
        const bool mine = p.ObjectOwner == owner && !p.ObjectName.isEmpty() && tables.Contains(p.ObjectName);
        if (p.Operation == QLatin1String("TABLE ACCESS") || p.Operation == QLatin1String("VIEW")) {
            if (mine && p.ObjectName != target)
                rows.append({p.ObjectName, ckRead,
                             p.Options == QLatin1String("FULL") ? QStringLiteral("F") : QStringLiteral("*"), sql});
        } else if (p.Operation == QLatin1String("UPDATE") || p.Operation == QLatin1String("DELETE")) {
            if (mine) {
                target = p.ObjectName;
                rows.append({p.ObjectName, p.Operation == QLatin1String("UPDATE") ? ckUpdate : ckDelete,
                             QStringLiteral("*"), sql});
            }
        }
    }
    return rows;
}
