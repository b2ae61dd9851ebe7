#include "sqltext/zqerrloc.h"

#include "core/zqsub.h"
#include "sqltext/zqsqlparse.h"
#include "sqltext/zqstripper.h"

#include <algorithm>

namespace {

bool isDelimiter(QChar c)
{
    return QStringLiteral(" ()%;.,+-<>{}[]\"'\r\n\t").contains(c);
}

// Upper case letter for letter: "ß" stays one letter, so that positions in the result are
// positions in the row.
QString upperInPlace(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (!c.isSurrogate()) {
            out[i] = c.toUpper();
        } else if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(upper)) {
                out[i] = QChar::highSurrogate(upper);
                out[i + 1] = QChar::lowSurrogate(upper);
            }
            ++i;
        }
    }
    return out;
}

// Where a row is inside a comment or a string literal when it begins.
enum class Within { Code, BlockComment, Literal };

// The row upper-cased, with its comments and string literals blanked out (positions kept); quoted
// names stay, since an identifier may be written quoted. `state` carries over to the next row.
QString codeOfRow(const QString& row, Within& state)
{
    QString line = upperInPlace(row);
    bool inName = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        if (state == Within::BlockComment) {
            line[i] = u' ';
            if (c == u'*' && next == u'/') {
                line[++i] = u' ';
                state = Within::Code;
            }
        } else if (state == Within::Literal) {
            line[i] = u' ';
            if (c == u'\'')
                state = Within::Code;
        } else if (inName) {
            inName = c != u'"';
        } else if (c == u'"') {
            inName = true;
        } else if (c == u'\'') {
            line[i] = u' ';
            state = Within::Literal;
        } else if (c == u'-' && next == u'-') {
            for (qsizetype j = i; j < line.size(); ++j)
                line[j] = u' ';
            break;
        } else if (c == u'/' && next == u'*') {
            line[i] = line[i + 1] = u' ';
            ++i;
            state = Within::BlockComment;
        }
    }
    return line;
}

// The first occurrence of word in the rows, upper-cased, that stands between delimiters outside
// comments and string literals.
bool wordSearch(const TzqRowText& rowText, int rowCount, const QString& word, int firstLine, int lastLine,
                TzqErrorTarget& target)
{
    if (word.isEmpty())
        return false;
    Within state = Within::Code;
    for (int row = std::max(firstLine, 0); row <= std::min(lastLine, rowCount - 1); ++row) {
        const QString line = codeOfRow(rowText(row), state);
        for (qsizetype p = line.indexOf(word); p >= 0; p = line.indexOf(word, p + 1)) {
            const qsizetype end = p + word.size();
            if ((p == 0 || isDelimiter(line[p - 1])) && (end == line.size() || isDelimiter(line[end]))) {
                target = {TzqErrorTarget::Word, row, int(p), int(end)};
                return true;
            }
        }
    }
    return false;
}

QString trimControls(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from].unicode() <= u' ')
        ++from;
    while (to > from && s[to - 1].unicode() <= u' ')
        --to;
    return s.mid(from, to - from);
}

// A name as the dictionary keeps it: quoted as written, otherwise in upper case.
QString normalised(QString name)
{
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    return name.startsWith(QLatin1Char('"')) ? UnquoteName(name) : name.toUpper();
}

} // namespace

TzqErrorTarget FindSQLErrorTarget(const TzqRowText& RowText, int RowCount, const TzqQueryFunc& Query,
                                  const QString& Owner, int FirstLine, int LastLine, const QString& ErrorText,
                                  const TzqTableLister& ListTables)
{
    TzqErrorTarget target;
    const TzqErrorTarget rows{TzqErrorTarget::Rows};

    if (ErrorText.contains(QLatin1String("ORA-00904"))) {
        // The message names the identifier between its first two colons, its parts quoted.
        const qsizetype first = ErrorText.indexOf(QLatin1Char(':'));
        const qsizetype second = first >= 0 ? ErrorText.indexOf(QLatin1Char(':'), first + 1) : -1;
        QString identifier = second > first ? ErrorText.mid(first + 1, second - first - 1) : QString();
        identifier.remove(QLatin1Char('"'));
        if (!wordSearch(RowText, RowCount, trimControls(identifier), FirstLine, LastLine, target))
            target = rows;
        return target;
    }

    if (ErrorText.contains(QLatin1String("ORA-00942"))) {
        QStringList lines;
        for (int row = std::max(FirstLine, 0); row <= std::min(LastLine, RowCount - 1); ++row)
            lines << RowText(row);
        // Comments are no part of the statement the parser takes apart.
        StripSQLComments(lines, false);
        if (lines.isEmpty())
            return target;
        const TzqStatementTables found = ListTables(lines.join(QStringLiteral("\r\n")));
        if (found.ParseFailed)
            target = rows;
        for (const QString& table : found.Tables) {
            // A subquery is no table; the tables inside it are listed by themselves.
            if (table.startsWith(QLatin1Char('(')))
                continue;
            QString owner = Owner, name = normalised(table);
            if (const qsizetype dot = table.indexOf(QLatin1Char('.')); dot >= 0) {
                owner = normalised(table.left(dot));
                name = normalised(table.mid(dot + 1));
            }
            const TzqQueryRows listed = Query(
                QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME"),
                {owner, name});
            if (listed.isEmpty() && wordSearch(RowText, RowCount, upperInPlace(table), FirstLine, LastLine, target))
                return target;
        }
        return target;
    }

    return {TzqErrorTarget::RowsUnlessSelected};
}

TzqStatementTables ParsedStatementTables(const QString& Statement)
{
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    TzqStatementTables result;
    try {
        ParseSQL(Statement, columns, tables, orderBy, where, groupBy, having, QString(), viewName);
    } catch (const ESQLParseError&) {
        result.ParseFailed = true;
    }
    for (int i = 0; i < tables.Count(); ++i)
        result.Tables << tables.ObjectName(i);
    return result;
}
