#include "sql/zqsqlcrud.h"

namespace {

bool IsIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
               u == '#';
    return c.isLetterOrNumber();
}

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The closing delimiter of a q-quote opened with open.
char16_t QQuoteClose(QChar open)
{
    switch (open.unicode()) {
    case '[': return u']';
    case '{': return u'}';
    case '(': return u')';
    case '<': return u'>';
    default: return open.unicode();
    }
}

// The opening quote of a q-quote (q'x...x' or nq'x...x') that begins at i; 0 when none does.
qsizetype QQuoteAt(QStringView sql, qsizetype i)
{
    if (i > 0 && IsIdentChar(sql[i - 1]))
        return 0;
    qsizetype p = i;
    if (sql[p] == u'n' || sql[p] == u'N')
        ++p;
    if (p + 2 < sql.size() && (sql[p] == u'q' || sql[p] == u'Q') && sql[p + 1] == u'\'')
        return p + 1;
    return 0;
}

// A hash of the text as QStringView::compare with Qt::CaseInsensitive sees it (each character
// case-folded), without building the folded text.
size_t CaseFoldedHash(QStringView text)
{
    quint64 h = 14695981039346656037ULL;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 128) {
            if (c >= u'A' && c <= u'Z')
                c += 32;
        } else {
            c = char16_t(QChar::toCaseFolded(char32_t(c)));
        }
        h = (h ^ c) * 1099511628211ULL;
    }
    return size_t(h ^ (h >> 32));
}

} // namespace

void NormalizeLiterals(QStringView sql, QString& out)
{
    // The text is copied in runs: only a replaced literal ends one.
    out.resize(0); // keeps its room
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype copied = 0; // start of the text not yet copied
    qsizetype i = 0;
    const auto replace = [&](qsizetype start, QLatin1String with, qsizetype end) {
        out.append(sql.mid(copied, start - copied));
        out.append(with);
        copied = i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'-' && next == u'-') {
            i += 2;
            while (i < n && sql[i] != u'\r' && sql[i] != u'\n')
                ++i;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            i = end < 0 ? n : end + 1;
        } else if (const qsizetype q = QQuoteAt(sql, i); q > 0) {
            const char16_t close[] = {QQuoteClose(sql[q + 1]), u'\''};
            const qsizetype end = sql.indexOf(QStringView(close, 2), q + 2);
            if (end < 0) {
                i = n;
            } else {
                // The delimiters stay: q'[ and ]'.
                out.append(sql.mid(copied, q + 2 - copied));
                copied = end;
                i = end + 2;
            }
        } else if (c == u'\'') {
            // A doubled quote stands for one inside the literal.
            qsizetype end = i + 1;
            for (;;) {
                end = sql.indexOf(u'\'', end);
                if (end < 0 || end + 1 >= n || sql[end + 1] != u'\'')
                    break;
                end += 2;
            }
            if (end < 0)
                i = n;
            else
                replace(i, QLatin1String("''"), end + 1);
        } else if (c == u':' && IsIdentChar(next) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype end = i + 1;
            while (end < n && IsIdentChar(sql[end]))
                ++end;
            replace(i, QLatin1String(":0"), end);
        } else if (IsDigit(c) && (i == 0 || !IsIdentChar(sql[i - 1]))) {
            qsizetype end = i;
            while (end < n && IsDigit(sql[end]))
                ++end;
            replace(i, QLatin1String("0"), end);
            // An exponent keeps its letter and sign; its digits become 0 as well.
            if (i < n && (sql[i] == u'E' || sql[i] == u'e')) {
                qsizetype e = i + 1;
                if (e < n && (sql[e] == u'+' || sql[e] == u'-'))
                    ++e;
                if (e < n && IsDigit(sql[e])) {
                    end = e;
                    while (end < n && IsDigit(sql[end]))
                        ++end;
                    replace(e, QLatin1String("0"), end);
                }
            }
        } else {
            ++i;
            // The rest of an identifier: its digits stay.
            if (IsIdentChar(c))
                while (i < n && IsIdentChar(sql[i]))
                    ++i;
        }
    }
    out.append(sql.mid(copied));
}

QString NormalizeLiterals(const QString& sql)
{
    QString out;
    NormalizeLiterals(sql, out);
    return out;
}

bool TStatementSet::Add(QStringView sql)
{
    const size_t hash = CaseFoldedHash(sql);
    for (auto [at, end] = FByHash.equal_range(hash); at != end; ++at)
        if (QStringView(FTexts[at->second]).compare(sql, Qt::CaseInsensitive) == 0)
            return false;
    FByHash.emplace(hash, FTexts.size());
    FTexts << sql.toString();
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
