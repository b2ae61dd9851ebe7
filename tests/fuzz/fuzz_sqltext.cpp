// libFuzzer target for the SQL text services: no input may crash or hang them.
// Input: two bytes of settings, then the text. Byte 0: bit 7 the text is UTF-16LE (else UTF-8),
// bits 0-2 Indent, bit 3 ItemReturn, bit 4 CommaPos, bit 5 AndPos, bit 6 ReservePos; byte 1: the
// two case settings.
// Besides surviving, the formatter must keep the sequence of non-blank characters: it changes
// blanks, line breaks and the case of words, nothing else; literals, quoted names and comments
// come out byte for byte, case included, and a line comment keeps the line break that ends it.

#include "core/zqoption.h"
#include "sqltext/zqformat.h"
#include "sqltext/zqparselist.h"
#include "sqltext/zqsqlparse.h"
#include "sqltext/zqstripper.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString decode(const uint8_t* data, size_t size, bool utf16)
{
    if (utf16)
        return QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void parse(const QString& sql, const QString& errorText)
{
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    try {
        ParseSQL(sql, columns, tables, orderBy, where, groupBy, having, errorText, viewName);
    } catch (const ESQLParseError& e) {
        check(e.message() == errorText);
    }
    for (const TzqParseList* list : {&columns, &tables, &orderBy})
        check(list->Count() <= list->Capacity());
    for (const QStringList* list : {&where, &groupBy, &having})
        for (const QString& entry : *list)
            check(!entry.isEmpty());
}

// What formatting must keep of a text: outside quotes and comments the non-blank characters
// (upper-cased when `upper`); literals, quoted names and comments whole, byte for byte; the line
// break that ends a line comment (written as "\n"; the end of the text counts as one). Line breaks
// inside comments are compared as "\n": the formatter writes them in the text's own kind.
QString kept(const QString& s, bool upper)
{
    QString result;
    const qsizetype n = s.size();
    auto lineEnd = [&](qsizetype i) { return s[i] == u'\n' || (s[i] == u'\r' && (i + 1 == n || s[i + 1] != u'\n')); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = s.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            result += s.mid(i, end - i);
            i = end;
        } else if ((c == u'-' || c == u'/') && i + 1 < n && s[i + 1] == (c == u'-' ? u'-' : u'*')) {
            const bool line = c == u'-';
            const qsizetype close = line ? -1 : s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = line || close < 0 ? n : close + 2;
            qsizetype j = i;
            for (; j < end; ++j) {
                if (line && (s[j] == u'\r' || s[j] == u'\n'))
                    break;
                if (s[j] == u'\r' && j + 1 < n && s[j + 1] == u'\n')
                    continue;
                result += lineEnd(j) ? QChar(u'\n') : s[j];
            }
            if (line) {
                // The line break itself (or the end of the text) stays with the comment.
                result += u'\n';
                if (j < n && s[j] == u'\r' && j + 1 < n && s[j + 1] == u'\n')
                    ++j;
                if (j < n)
                    ++j;
            }
            i = j;
        } else {
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                result += upper ? c.toUpper() : c;
            ++i;
        }
    }
    return result;
}

// The formatter writes one kind of line break outside literals and quoted names: the text's.
bool oneKindOfLineBreak(const QString& text, const QString& formatted)
{
    QString kind = QStringLiteral("\r\n");
    const auto at = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (at != text.end())
        kind = text.mid(at - text.begin(), 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : QString(*at);
    QChar quote;
    const qsizetype n = formatted.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = formatted[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'-' && i + 1 < n && formatted[i + 1] == u'-') {
            // a line comment holds no line break; skip to its end
            while (i + 1 < n && formatted[i + 1] != u'\r' && formatted[i + 1] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && formatted[i + 1] == u'*') {
            // line breaks inside a block comment are the text's too
            for (i += 2; i + 1 < n && !(formatted[i] == u'*' && formatted[i + 1] == u'/'); ++i) {
                if (formatted[i] == u'\r' || formatted[i] == u'\n') {
                    if (formatted.mid(i, kind.size()) != kind
                        || (kind == QLatin1String("\n") && i > 0 && formatted[i - 1] == u'\r'))
                        return false;
                    i += kind.size() - 1;
                }
            }
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            if (formatted.mid(i, kind.size()) != kind)
                return false;
            if (kind == QLatin1String("\r") && i + 1 < n && formatted[i + 1] == u'\n')
                return false;
            i += kind.size() - 1;
        }
    }
    return true;
}

// With AndPos 0 a comment right after AND or OR is written before the word, so that the word
// begins the line after it. Tells whether `out` is `in` with such moves (both without blanks).
bool sameAfterMovedComments(const QString& in, const QString& out, qsizetype from, int movesLeft)
{
    qsizetype i = from;
    while (i < in.size() && i < out.size() && in[i] == out[i])
        ++i;
    if (i == in.size() && i == out.size())
        return true;
    if (movesLeft == 0)
        return false;
    for (QLatin1String word : {QLatin1String("AND"), QLatin1String("OR")}) {
        const qsizetype k = word.size();
        const QStringView after = QStringView(in).mid(i + k);
        if (QStringView(in).mid(i, k).compare(word, Qt::CaseInsensitive) != 0
            || !(after.startsWith(u"/*") || after.startsWith(u"--")))
            continue;
        // The comment text leads in `out`, followed by the word.
        qsizetype length = 0;
        while (i + length < out.size() && length < after.size() && out[i + length] == after[length])
            ++length;
        for (qsizetype l = length; l >= 2; --l) {
            if (QStringView(out).mid(i + l, k).compare(word, Qt::CaseInsensitive) != 0)
                continue;
            const QString moved = in.left(i) + after.left(l).toString() + in.mid(i, k) + after.mid(l).toString();
            if (sameAfterMovedComments(moved, out, i + l + k, movesLeft - 1))
                return true;
        }
    }
    return false;
}

void sameCharacters(const QString& text, const QString& formatted, bool same)
{
    if (same)
        return;
    auto shown = [](const QString& s) {
        QString escaped;
        for (QChar c : s)
            escaped += c.unicode() < 32 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
        return escaped.toUtf8();
    };
    fprintf(stderr, "Formatting changed the text.\ninput:  %s\noutput: %s\nkept of the input:  %s\nkept of the output: %s\n",
            shown(text).constData(), shown(formatted).constData(), shown(kept(text, false)).constData(),
            shown(kept(formatted, false)).constData());
    std::abort();
}

bool isAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

void format(const QString& text, uint8_t layout, uint8_t letterCase)
{
    FormatOption.Indent = layout & 7;
    FormatOption.ItemReturn = (layout >> 3) & 1;
    FormatOption.CommaPos = (layout >> 4) & 1;
    FormatOption.AndPos = (layout >> 5) & 1;
    FormatOption.ReservePos = (layout >> 6) & 1;
    FormatOption.ReserveTrans = letterCase % 3;
    FormatOption.ItemTrans = (letterCase / 3) % 3;
    const QString formatted = FormatSQL(text);
    if (isAscii(text))
        sameCharacters(text, formatted,
                       sameAfterMovedComments(kept(text, true), kept(formatted, true), 0, 64)
                           && oneKindOfLineBreak(text, formatted));

    // Without case changes the characters must come out exactly.
    FormatOption.ReserveTrans = FormatOption.ItemTrans = 2;
    const QString asTyped = FormatSQL(text);
    sameCharacters(text, asTyped,
                   sameAfterMovedComments(kept(text, false), kept(asTyped, false), 0, 64)
                       && oneKindOfLineBreak(text, asTyped));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QString text = decode(data + 2, size - 2, data[0] & 0x80);
    format(text, data[0], data[1]);

    for (bool cut : {false, true}) {
        QStringList lines = text.split(u'\n');
        const qsizetype before = lines.size();
        StripSQLComments(lines, cut);
        check(lines.size() <= before);
        parse(lines.join(QStringLiteral("\r\n")), QString());
    }
    parse(text, QStringLiteral("error"));
    parse(text, QString());
    return 0;
}
