/*
 * Prepares SQL text for parsing or running: it trims the text at both ends, splits a script into
 * statements, tells PL/SQL from SQL by the leading words and removes comments outside quoted text.
 * A small word scanner that passes over blanks and comments does the classifying, and
 * WithoutFinalSemicolon relies on it before it drops a semicolon. TrimStatement and
 * StripSQLComments both begin with DropRemarkLinesAtEnds and change the caller's list in place.
 * StripSQLComments is one scan over the characters whose quote and comment state lasts from line
 * to line.
 */
#include "sqltext/zqstripper.h"

#include "core/zqsqllex.h"
#include "core/zqsub.h"
#include "sqltext/zqscript.h"

namespace {

// Skips white space and comments from i on.
qsizetype skipSpace(QStringView s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(u"*/", i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// The word at i (letters, digits, "_", "$", "#"), i moved past it.
QStringView wordAt(QStringView s, qsizetype& i)
{
    const qsizetype from = i;
    while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$' || s[i] == u'#'))
        ++i;
    // With no word character at i the result is empty and i stays put, so the callers' comparisons
    // simply fail.
    return s.mid(from, i - from);
}

// The text ends with the "q" (or "nq") of a q'...' literal: the letters stand as a word of their own.
bool endsWithQPrefix(QStringView s)
{
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    if (!s.endsWith(u'q', Qt::CaseInsensitive))
        return false;
    // Looks at the character before the prefix: "=q" and "(nq" pass, while "seq" fails because the
    // "e" makes the q the end of a longer word.
    qsizetype at = s.size() - 1;
    if (at > 0 && (s[at - 1] == u'n' || s[at - 1] == u'N'))
        --at;
    return at == 0 || !wordChar(s[at - 1]);
}

} // namespace

void DropRemarkLinesAtEnds(QStringList& lines)
{
    const auto [first, end] = StatementRange(lines.size(), [&](qsizetype i) { return QStringView(lines.at(i)); });
    // The tail goes first: both indices refer to the untouched list, and removing the head would
    // shift the end.
    lines.resize(end);
    lines.remove(0, first);
}

QList<TzqScriptStatement> ScriptStatements(const QStringList& lines)
{
    QList<TzqScriptStatement> statements;
    const int n = int(lines.size());
    if (n == 0)
        return statements;
    int from = 0;
    TStatementEnds ends;
    for (int i = 0; i < n; ++i)
        if (ends.Ends(lines[i])) {
            // The closing line belongs to neither neighbour: five lines with the "/" at index 2
            // give {0, 2, 2} here and {3, 5, 4} below.
            statements.append({from, i, i});
            from = i + 1;
        }
    // What follows the last closing line is appended even when it is empty; From then equals To.
    statements.append({from, n, n - 1});
    return statements;
}

void TrimStatement(QStringList& lines)
{
    const auto isSelect = [](const QString& line) {
        return TrimBlanksView(line).startsWith(u"select", Qt::CaseInsensitive);
    };
    DropRemarkLinesAtEnds(lines);
    if (!lines.isEmpty() && (isSelect(lines.first()) || isSelect(lines.last())))
        for (QString& line : lines)
            line.replace(u'\t', u' ');
}

bool IsStoredUnitSource(const QString& statement)
{
    const QStringView s(statement);
    qsizetype i = skipSpace(s, 0);
    if (wordAt(s, i).compare(u"CREATE", Qt::CaseInsensitive) != 0)
        return false;
    i = skipSpace(s, i);
    QStringView word = wordAt(s, i);
    if (word.compare(u"OR", Qt::CaseInsensitive) == 0) {
        i = skipSpace(s, i);
        if (wordAt(s, i).compare(u"REPLACE", Qt::CaseInsensitive) != 0)
            return false;
        i = skipSpace(s, i);
        word = wordAt(s, i);
    }
    for (const char16_t* unit : {u"PROCEDURE", u"FUNCTION", u"PACKAGE", u"TRIGGER", u"TYPE"})
        if (word.compare(QStringView(unit), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsPlSqlBlock(const QString& statement)
{
    const QStringView s(statement);
    qsizetype i = skipSpace(s, 0);
    // Tested before the word is read, because "<" is not a word character and wordAt would return
    // nothing.
    if (s.mid(i).startsWith(u"<<"))
        return true;
    const QStringView word = wordAt(s, i);
    return word.compare(u"BEGIN", Qt::CaseInsensitive) == 0 || word.compare(u"DECLARE", Qt::CaseInsensitive) == 0;
}

QString WithoutFinalSemicolon(const QString& statement)
{
    QString text = TrimBlanks(statement);
    if (text.endsWith(u';') && !IsStoredUnitSource(text) && !IsPlSqlBlock(text))
        text.chop(1);
    return text;
}

void StripSQLComments(QStringList& Lines, bool CutAtSemicolon)
{
    DropRemarkLinesAtEnds(Lines);

    // Scan state carried from line to line; qClose is the closing delimiter of an open q'...'
    // literal, in which a lone quote closes nothing.
    bool inSingle = false, inDouble = false, inComment = false;
    // A null character means that no such literal is open, so this serves as the flag too.
    QChar qClose;
    for (qsizetype n = 0; n < Lines.size(); ++n) {
        // This view points into Lines[n], so the line is not written to before kept is complete.
        const QStringView line = TrimBlanksView(Lines[n]);
        // The kept text is built as we go, so that removing many comments from one long line
        // stays linear.
        QString kept;
        kept.reserve(line.size());
        const qsizetype len = line.size();
        for (qsizetype i = 0; i < len; ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < len ? line[i + 1] : QChar();
            if (inComment) {
                if (c == u'*' && next == u'/') {
                    inComment = false;
                    ++i;
                    // With the comment gone its neighbours meet: a "-" or "/" before it may now
                    // open a comment with the character after it.
                    const QChar after = i + 1 < len ? line[i + 1] : QChar();
                    if (!kept.isEmpty() && kept.back() == u'-' && after == u'-') {
                        kept.chop(1);
                        while (i + 1 < len && line[i + 1] != u'\r' && line[i + 1] != u'\n')
                            ++i;
                        continue;
                    }
                    if (!kept.isEmpty() && kept.back() == u'/' && after == u'*') {
                        kept.chop(1);
                        inComment = true;
                        ++i;
                    }
                }
                continue;
            }
            if (!qClose.isNull()) {
                // Comes before the other quote tests: in q'[it's]' the inner quote is kept as
                // plain text, and only "]" followed by a quote ends the literal.
                if (c == qClose && next == u'\'') {
                    kept.append(c);
                    kept.append(next);
                    ++i;
                    qClose = QChar();
                    continue;
                }
            } else if (c == u'\'' && !inSingle && !inDouble && endsWithQPrefix(kept) && i + 1 < len) {
                // The delimiter is taken together with the quote, so that a delimiter such as a
                // double quote does not open a name.
                kept.append(c);
                kept.append(next);
                ++i;
                qClose = QQuoteClosing(next);
                continue;
            } else if (c == u'\'' && !inDouble) {
                // A doubled quote inside a literal toggles twice and so leaves the literal open.
                inSingle = !inSingle;
            } else if (c == u'"' && !inSingle) {
                inDouble = !inDouble;
            } else if (!inSingle && !inDouble) {
                if (c == u'-' && next == u'-') {
                    // A line comment ends at the line end, also one inside the line (LF, CR LF, CR).
                    while (i + 1 < len && line[i + 1] != u'\r' && line[i + 1] != u'\n')
                        ++i;
                    continue;
                }
                if (c == u'/' && next == u'*') {
                    inComment = true;
                    ++i;
                    continue;
                }
                if (c == u';' && CutAtSemicolon) {
                    Lines[n] = kept;
                    Lines.resize(n + 1);
                    return;
                }
            }
            kept.append(c);
        }
        // A line that held only a comment stays as an empty line, so the indices of the lines
        // after it do not shift.
        Lines[n] = kept;
    }
}
