#include "core/zqmask.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Skips white space and comments: IDENTIFIED /* x */ BY is IDENTIFIED BY.
qsizetype skipSpaces(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
        } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// The keyword at i, as a whole word; the position after it, or -1.
qsizetype matchWord(const QString& s, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > s.size() || QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return -1;
    if (i > 0 && isWordChar(s[i - 1]))
        return -1;
    const qsizetype end = i + word.size();
    if (end < s.size() && isWordChar(s[end]))
        return -1;
    return end;
}

// The end of the value at i: a quoted name or literal up to its closing quote (doubled quotes
// stay inside), else a run of characters up to a blank, ";" or a quote.
qsizetype valueEnd(const QString& s, qsizetype i)
{
    if (i >= s.size())
        return i;
    const QChar quote = s[i];
    if (quote == u'"' || quote == u'\'') {
        qsizetype j = i + 1;
        while (j < s.size() && s[j] != u'\n') { // an unclosed quote ends with its line
            if (s[j] == quote) {
                if (j + 1 < s.size() && s[j + 1] == quote) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return j;
    }
    qsizetype j = i;
    while (j < s.size() && !s[j].isSpace() && s[j] != u';' && s[j] != u'\'' && s[j] != u'"')
        ++j;
    return j;
}

// Masks the value at i (a quoted value keeps its quotes); the position after the mask.
qsizetype maskValue(QString& s, qsizetype i)
{
    const qsizetype end = valueEnd(s, i);
    if (end == i)
        return i;
    const bool quoted = s[i] == u'"' || s[i] == u'\'';
    const QString mask = quoted ? s[i] + kPasswordMask + s[i] : kPasswordMask;
    s.replace(i, end - i, mask);
    return i + mask.size();
}

// CONNECT user/password@database (or CONN): the password is masked, a quoted one keeps its
// quotes. CONNECT TO, CONNECT BY and CONNECT / are left alone.
void maskConnectPasswords(QString& s)
{
    for (const QLatin1StringView word : {QLatin1String("CONNECT"), QLatin1String("CONN")}) {
        qsizetype i = 0;
        while ((i = s.indexOf(word, i, Qt::CaseInsensitive)) >= 0) {
            const qsizetype p = matchWord(s, i, word);
            if (p < 0) {
                ++i;
                continue;
            }
            qsizetype j = p;
            while (j < s.size() && (s[j] == u' ' || s[j] == u'\t'))
                ++j;
            // The user: a quoted name or a run up to "/", a blank or the line's end.
            if (j < s.size() && s[j] == u'"')
                j = valueEnd(s, j);
            else
                while (j < s.size() && !s[j].isSpace() && s[j] != u'/' && s[j] != u';')
                    ++j;
            if (j > p && j < s.size() && s[j] == u'/' && j + 1 < s.size() && !s[j + 1].isSpace() && s[j + 1] != u'@') {
                const qsizetype from = j + 1;
                qsizetype end = s[from] == u'"' ? valueEnd(s, from) : from;
                if (end == from)
                    while (end < s.size() && !s[end].isSpace() && s[end] != u'@' && s[end] != u';')
                        ++end;
                const bool quoted = s[from] == u'"';
                const QString mask = quoted ? u'"' + kPasswordMask + u'"' : kPasswordMask;
                s.replace(from, end - from, mask);
                i = from + mask.size();
            } else {
                i = p;
            }
        }
    }
}

} // namespace

QString MaskPasswords(const QString& text)
{
    QString s = text;
    maskConnectPasswords(s);
    qsizetype i = 0;
    while ((i = s.indexOf(QLatin1String("IDENTIFIED"), i, Qt::CaseInsensitive)) >= 0) {
        qsizetype p = matchWord(s, i, QLatin1String("IDENTIFIED"));
        if (p < 0) {
            ++i;
            continue;
        }
        p = skipSpaces(s, p);
        const qsizetype afterBy = matchWord(s, p, QLatin1String("BY"));
        if (afterBy < 0) {
            i = p;
            continue;
        }
        p = skipSpaces(s, afterBy);
        // IDENTIFIED BY VALUES 'hash': the literal is the secret.
        if (const qsizetype afterValues = matchWord(s, p, QLatin1String("VALUES")); afterValues >= 0) {
            const qsizetype v = skipSpaces(s, afterValues);
            if (v < s.size() && s[v] == u'\'')
                p = v;
        }
        p = maskValue(s, p);
        // ALTER USER ... IDENTIFIED BY new REPLACE old.
        const qsizetype r = skipSpaces(s, p);
        if (const qsizetype afterReplace = matchWord(s, r, QLatin1String("REPLACE")); afterReplace >= 0)
            p = maskValue(s, skipSpaces(s, afterReplace));
        i = p;
    }
    return s;
}

QStringList MaskPasswords(const QStringList& lines)
{
    // Cheap way out for the common case: nothing to mask.
    bool any = false;
    for (const QString& line : lines)
        if (line.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) ||
            line.contains(QLatin1String("CONN"), Qt::CaseInsensitive)) {
            any = true;
            break;
        }
    if (!any)
        return lines;
    // Lines joined by LF: a value never spans a line break, so the lines come back one for one.
    return MaskPasswords(lines.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}
