/*
 * Cuts SQL text into code, comments, literals and quoted names, and carries an unfinished one of
 * these from line to line. SqlTokens scans once from left to right, jumping over each comment,
 * literal or name as a whole, so marks inside one open nothing. TSqlLineState::Read puts the
 * remembered opening marks before the next line, has SqlTokens read the result, and takes the new
 * state from the last token. Lines must therefore be passed in order.
 */
#include "core/zqsqllex.h"

#include <algorithm>

namespace {

bool isLexWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The length of a literal's prefix at i ("N", "Q" or "NQ" in any case, standing alone as a word,
// followed by a quote); 0 when there is none.
qsizetype literalPrefix(QStringView s, qsizetype i)
{
    if (i > 0 && isLexWordChar(s[i - 1]))
        return 0;
    // The order is fixed, N before Q: "nq'" gives 2, while "qn'" gives 0 and its quote opens a
    // plain literal.
    qsizetype j = i;
    if (j < s.size() && (s[j] == u'n' || s[j] == u'N'))
        ++j;
    if (j < s.size() && (s[j] == u'q' || s[j] == u'Q'))
        ++j;
    return j > i && j < s.size() && s[j] == u'\'' ? j - i : 0;
}

} // namespace

QChar QQuoteClosing(QChar open)
{
    switch (open.unicode()) {
    case u'[': return u']';
    case u'{': return u'}';
    case u'(': return u')';
    case u'<': return u'>';
    default: return open;
    }
}

QList<TSqlToken> SqlTokens(QStringView s)
{
    QList<TSqlToken> tokens;
    const qsizetype n = s.size();
    qsizetype codeStart = 0;
    // Turns the code gathered since the last token into one token; an empty run adds none.
    auto flushCode = [&](qsizetype end) {
        if (end > codeStart)
            tokens.append({TSqlTokenKind::Code, codeStart, end - codeStart, codeStart, end - codeStart, QChar()});
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        TSqlToken t;
        if (c == u'-' && next == u'-') {
            qsizetype e = i + 2;
            while (e < n && s[e] != u'\n' && s[e] != u'\r')
                ++e;
            t = {TSqlTokenKind::LineComment, i, e - i, i + 2, e - i - 2, QChar()};
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            const qsizetype innerEnd = close < 0 ? n : close;
            const qsizetype e = close < 0 ? n : close + 2;
            t = {TSqlTokenKind::BlockComment, i, e - i, i + 2, innerEnd - i - 2, QChar()};
        } else if (c == u'"' || c == u'\'' || literalPrefix(s, i) > 0) {
            const qsizetype prefix = c == u'"' || c == u'\'' ? 0 : literalPrefix(s, i);
            // The prefix's last letter decides: "n'" is an ordinary literal, "nq'" a q-quoted one.
            const bool q = prefix > 0 && (s[i + prefix - 1] == u'q' || s[i + prefix - 1] == u'Q');
            const qsizetype open = i + prefix; // the opening quote
            // With "q'" at the very end there is no delimiter yet; the other branch then yields an
            // unclosed literal with nothing inside.
            if (q && open + 1 < n) {
                // q'<d>...<d'>': no quote inside is special, only the closing delimiter and a quote.
                const QChar close = QQuoteClosing(s[open + 1]);
                const qsizetype inner = open + 2;
                qsizetype e = inner;
                // In q'[a]b]' the first "]" is not followed by a quote, so the scan stops at index
                // 6 and the inner text is "a]b".
                while (e < n && !(s[e] == close && e + 1 < n && s[e + 1] == u'\''))
                    ++e;
                const qsizetype end = e < n ? e + 2 : n;
                t = {TSqlTokenKind::Literal, i, end - i, inner, e - inner, close};
            } else {
                const QChar quote = s[open];
                qsizetype e = open + 1;
                while (e < n) {
                    if (s[e] == quote) {
                        // A doubled quote stands for one character and does not close. 'it''s' is
                        // one token of length 7, whose inner length of 5 counts both quotes.
                        if (e + 1 < n && s[e + 1] == quote) {
                            e += 2;
                            continue;
                        }
                        break;
                    }
                    ++e;
                }
                const qsizetype end = e < n ? e + 1 : n;
                t = {quote == u'"' ? TSqlTokenKind::QuotedName : TSqlTokenKind::Literal, i, end - i, open + 1,
                     e - open - 1, QChar()};
            }
        } else {
            ++i;
            continue;
        }
        // The code before the token goes in first, which keeps the tokens in text order and
        // without gaps.
        flushCode(i);
        tokens.append(t);
        i = t.Start + t.Length;
        codeStart = i;
    }
    flushCode(n);
    return tokens;
}

bool TSqlLineState::Read(QStringView line)
{
    const auto isCode = [](QStringView code) {
        // Everything up to U+0020 counts as white space, control characters included; a no-break
        // space counts as code.
        return std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() > u' '; });
    };
    // Most lines of code hold nothing that opens anything.
    if (opener_.isEmpty() && !line.contains(u'\'') && !line.contains(u'"') && !line.contains(u"/*")) {
        // Code outside "--" comments, each to its line break.
        const qsizetype n = line.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (line[i] == u'-' && i + 1 < n && line[i + 1] == u'-') {
                // Stops on the comment's last character, so the loop goes on at the line break and
                // still finds code behind it.
                while (i + 1 < n && line[i + 1] != u'\n' && line[i + 1] != u'\r')
                    ++i;
            } else if (line[i].unicode() > u' ') {
                return true;
            }
        }
        return false;
    }
    // Inside, the line is read as the rest of the text after the marks that opened it.
    const QString joined = opener_.isEmpty() ? QString() : opener_ + line.toString();
    const QStringView text = opener_.isEmpty() ? line : QStringView(joined);
    const QList<TSqlToken> tokens = SqlTokens(text);
    bool code = false;
    // A line that continues a literal counts as code even when blank; one wholly inside a block
    // comment does not.
    for (const TSqlToken& t : tokens)
        code = code || t.Kind == TSqlTokenKind::Literal || t.Kind == TSqlTokenKind::QuotedName
               || (t.Kind == TSqlTokenKind::Code && isCode(text.sliced(t.Start, t.Length)));
    QString opener;
    if (!tokens.isEmpty()) {
        const TSqlToken& t = tokens.last();
        // A closing mark makes the token reach beyond its inner text. "'abc" ends at 4 in both
        // measures, so it is open and the opener becomes "'". Line comments have no closing mark
        // and are excluded, as they end with their line.
        const bool closed = t.InnerStart + t.InnerLength < t.Start + t.Length;
        if (t.Kind != TSqlTokenKind::Code && t.Kind != TSqlTokenKind::LineComment && !closed)
            opener = text.sliced(t.Start, t.InnerStart - t.Start).toString();
    }
    opener_ = opener;
    return code;
}
