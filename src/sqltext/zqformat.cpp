#include "sqltext/zqformat.h"

#include "core/zqoption.h"
#include "sqltext/zqreserved.h"

#include <QLocale>
#include <algorithm>

namespace {

enum class StatementKind { None, Query, Insert, Update, Delete };

// Clauses: 1 select list, 2 SET list, 3 INSERT column list, 4 VALUES list, 5 table list,
// 6 condition, 7 GROUP BY list, 8 HAVING condition, 9 ORDER BY list.
bool isListClause(int clause)
{
    return clause == 1 || clause == 3 || clause == 4 || clause == 5 || clause == 7 || clause == 9;
}

// Nested blocks beyond any real program would otherwise make the output grow with the square of
// the input.
constexpr qint64 kMaxIndent = 256;

constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';

bool isFormatDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'\t': case u'\n': case u'\r': case u' ': case u'"': case u'\'': case u'(': case u')':
    case u'*': case u',': case u'-': case u'/': case u';': case u'<': case u'=': case u'>':
        return true;
    default:
        return false;
    }
}

bool isWhitespace(QChar c)
{
    return c == u'\t' || c == LF || c == CR || c == u' ';
}

bool sameText(QStringView word, const char* keyword)
{
    qsizetype i = 0;
    for (; keyword[i]; ++i) {
        if (i >= word.size())
            return false;
        char16_t c = word[i].unicode();
        if (c >= 'a' && c <= 'z')
            c -= 32;
        if (c != char16_t(keyword[i]))
            return false;
    }
    return i == word.size();
}

bool endsWithOneOf(const QString& s, const char* chars)
{
    if (s.isEmpty())
        return false;
    const char16_t last = s.back().unicode();
    for (; *chars; ++chars)
        if (last == char16_t(*chars))
            return true;
    return false;
}

class Formatter {
public:
    Formatter(const QString& text, const TFormatOption& option);
    QString run();

private:
    // Working copy, 1-based; outside it every character reads as 0.
    QChar c(qsizetype q) const { return q >= 1 && q <= m_n ? m_txt[q - 1] : QChar(); }
    bool quoted() const { return m_blockComment || m_lineComment || m_single || m_double; }
    // Inside a string literal or a quoted identifier: its text is copied as it stands.
    bool inLiteral() const { return (m_single || m_double) && !m_blockComment && !m_lineComment; }
    // Line breaks are LF, CR LF or CR. The CR of a CR LF is passed over (as is the CR added after
    // a word at the very end, which only ends the word); the last character of a line break ends
    // the line.
    bool crOfPair(qsizetype q) const { return c(q) == CR && (c(q + 1) == LF || (m_endAdded && q == m_n)); }
    bool endsLine(qsizetype q) const { return c(q) == LF || (c(q) == CR && !crOfPair(q)); }
    // A "/" alone on its line ends the statement.
    bool slashAlone(qsizetype q) const
    {
        return c(q) == u'/' && (c(q - 1) == LF || c(q - 1) == CR) && (c(q + 1) == CR || c(q + 1) == LF || q + 1 > m_n);
    }

    // Writing; a line break is the kind the text uses.
    void lineBreak() { m_out += m_eol; }
    void writeBlanks(QString& dst, qint64 count) const;
    void indentation() { writeBlanks(m_out, m_width); }
    void appendCased(QString& dst, QStringView word, int mode) const;
    void appendKeyword(QString& dst, QStringView word) const { appendCased(dst, word, m_opt.ReserveTrans); }
    void appendWord(QString& dst, QStringView word) const;
    QString pad(const QString& keyword) const;
    QString padKeyword(QStringView word) const;
    qint64 prefix(int clause) const;
    void flush();
    void consume() { m_word = QStringView(); }
    void lineBreakUnlessLineStart();
    void lineBreakIfMore(qsizetype p);
    void openBlockLine(qsizetype p, QStringView word);
    void newClauseLine();
    void statementStart(StatementKind kind, int clause);
    void continuationBreak();
    QString commentLineBreak() const;
    bool outputEndsWith(const char* letters) const;
    void endLineComment();

    // Lookahead; these read the working copy and change nothing (clause ahead clears the
    // join-modifier mark when it answers yes).
    struct SkipCache {
        qsizetype from = 0, to = -1;
    };
    qsizetype skip(SkipCache& cache, qsizetype q, bool (*skipped)(QChar)) const;
    qsizetype skipWhitespace(qsizetype q) const;
    bool clauseAhead(qsizetype q);
    bool wordAhead(qsizetype q, const char* word, bool overSemicolons) const;
    bool commentAhead(qsizetype q) const;
    bool commaAhead(qsizetype q) const;
    bool lineEnds(qsizetype q) const;
    bool continues(qsizetype p) { return !clauseAhead(p + 1) && !commaAhead(p + 1); }
    // The word that whitespace alone leads to from p on, when it is `word`: its position, else 0.
    qsizetype followingWord(qsizetype p, const char* word) const;

    // The steps at a delimiter.
    void step(qsizetype p);
    void blockRules(qsizetype p);
    void statementRules(qsizetype p);
    void clauseOutput(qsizetype p);
    void listClause(qsizetype p);
    void setClause(qsizetype p);
    void conditionClause(qsizetype p);
    void conditionDelimiter(qsizetype p);
    bool commentScanner(qsizetype q, QStringView keyword = QStringView());
    bool plainOutput(qsizetype p);
    void tracking(qsizetype p);

    const TFormatOption m_opt;
    const QLocale m_locale;
    const bool m_asciiCaseIsPlain;

    QString m_txt;
    qsizetype m_n = 0;
    QString m_eol; // the text's own line break
    bool m_endAdded = false;
    bool m_breakOwed = false; // a line comment ended, and the clause after it is to write the break
    qsizetype m_keepUpTo = 0; // the output up to the end of the last line comment
    qsizetype m_pos = 0; // the main position; the comment scanner moves it past what it copied
    QStringView m_word;
    qsizetype m_wordStart = 0;
    QString m_out;
    QString m_pending;

    StatementKind m_kind = StatementKind::None;
    int m_clause = 0;
    qint64 m_width = 0;
    bool m_lineStart = true, m_indentWritten = false, m_joinModifier = false;
    bool m_blockComment = false, m_lineComment = false, m_single = false, m_double = false;
    // The "*" that opened the block comment and the "/" that closed the last one: "/*/" is no
    // comment's end and "*/*" opens no new comment.
    qsizetype m_openedAt = -1, m_closedAt = -1;
    bool m_paren = false, m_listParen = false, m_between = false, m_afterDeclare = false;
    bool m_exception = false, m_firstBlock = true, m_firstWhen = true;
    bool m_for = false, m_while = false, m_cursor = false;
    bool m_keywordWritten = false;
    qsizetype m_dropAt = 0; // the BY of GROUP BY / ORDER BY or the INTO of INSERT INTO

    mutable SkipCache m_wsCache, m_blankCache;
};

Formatter::Formatter(const QString& text, const TFormatOption& option)
    : m_opt(option), m_locale(),
      m_asciiCaseIsPlain(m_locale.language() != QLocale::Turkish && m_locale.language() != QLocale::Azerbaijani),
      m_txt(text.constData(), text.size()), m_n(text.size())
{
    // The first line break of the text tells its kind; a text without one gets CR LF.
    m_eol = QStringLiteral("\r\n");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == CR || text[i] == LF) {
            m_eol = text[i] == LF ? QStringLiteral("\n") : text.mid(i, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
            break;
        }
    }
    m_out.reserve(text.size() + text.size() / 4 + 16);
}

void Formatter::writeBlanks(QString& dst, qint64 count) const
{
    count = std::min(count, kMaxIndent);
    // In place: a string of blanks for every line would be made, copied and freed again.
    if (count > 0)
        dst.resize(dst.size() + count, u' ');
}

// Upper and lower case are the locale's; plain ASCII words take a short way where the locale
// maps them as ASCII does.
void Formatter::appendCased(QString& dst, QStringView word, int mode) const
{
    if (mode != 0 && mode != 1) {
        dst += word;
        return;
    }
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (!ascii || !m_asciiCaseIsPlain) {
        dst += mode == 0 ? m_locale.toUpper(word.toString()) : m_locale.toLower(word.toString());
        return;
    }
    for (QChar ch : word) {
        char16_t u = ch.unicode();
        if (mode == 0 && u >= 'a' && u <= 'z')
            u -= 32;
        else if (mode == 1 && u >= 'A' && u <= 'Z')
            u += 32;
        dst += QChar(u);
    }
}

void Formatter::appendWord(QString& dst, QStringView word) const
{
    if (word.isEmpty())
        return;
    if (quoted())
        dst += word;
    else
        appendCased(dst, word, IsReservedWord(word) ? m_opt.ReserveTrans : m_opt.ItemTrans);
}

QString Formatter::pad(const QString& keyword) const
{
    QString result = keyword;
    const bool blank = keyword.trimmed().isEmpty();
    if (keyword.size() < 6) {
        const QString fill(6 - keyword.size(), u' ');
        result = m_opt.ReservePos == 0 ? fill + keyword : keyword + fill;
    }
    if (m_clause == 7 || m_clause == 9) {
        if (m_opt.ReservePos == 0)
            result = u' ' + keyword;
        else if (blank)
            result = u' ' + result;
    }
    if (!blank)
        result += u' ';
    return result;
}

QString Formatter::padKeyword(QStringView word) const
{
    QString keyword;
    appendKeyword(keyword, word);
    return pad(keyword);
}

qint64 Formatter::prefix(int clause) const
{
    const int comma = m_opt.CommaPos == 1 ? 1 : 0;
    switch (clause) {
    case 1: case 2: case 5:
        return 6 + comma;
    case 6: case 8:
        return 6 + (m_opt.CommaPos == 1 || m_opt.AndPos == 1 ? 1 : 0);
    case 3: case 4:
        return 7 + comma;
    case 7: case 9:
        return 8 + comma + (m_opt.ReservePos == 0 ? 1 : 0);
    default:
        return comma;
    }
}

void Formatter::flush()
{
    m_out += m_pending;
    m_pending.clear();
    endLineComment();
}

void Formatter::lineBreakUnlessLineStart()
{
    if (!m_lineStart)
        lineBreak();
}

void Formatter::lineBreakIfMore(qsizetype p)
{
    if (!(endsLine(p) || lineEnds(p + 1))) {
        lineBreak();
        m_lineStart = true;
    }
}

// A word that opens a block ends its line unless the text goes to a new line by itself.
void Formatter::openBlockLine(qsizetype p, QStringView word)
{
    if (endsLine(p) || lineEnds(p + 1))
        return;
    appendWord(m_out, word);
    lineBreak();
    indentation();
    m_lineStart = m_indentWritten = true;
    consume();
}

void Formatter::newClauseLine()
{
    lineBreak();
    m_lineStart = m_indentWritten = false;
    indentation();
}

void Formatter::statementStart(StatementKind kind, int clause)
{
    flush();
    m_kind = kind;
    m_clause = clause;
    if (!m_lineStart)
        lineBreak();
    m_lineStart = m_indentWritten = false;
}

void Formatter::continuationBreak()
{
    lineBreak();
    indentation();
    writeBlanks(m_out, prefix(m_clause));
}

QString Formatter::commentLineBreak() const
{
    QString text = m_eol;
    writeBlanks(text, m_width);
    if (m_opt.CommaPos == 0)
        text += u' ';
    writeBlanks(text, prefix(m_clause));
    return text;
}

// The output without its trailing blanks and line breaks ends with these letters, in any case.
bool Formatter::outputEndsWith(const char* letters) const
{
    qsizetype end = m_out.size();
    while (end > 0 && m_out[end - 1].unicode() <= 32)
        --end;
    const qsizetype len = qsizetype(strlen(letters));
    return end >= len && sameText(QStringView(m_out).mid(end - len, len), letters);
}

// Characters once skipped stay skippable (the working copy only ever turns characters into
// blanks), so a run is walked once however often it is asked about.
qsizetype Formatter::skip(SkipCache& cache, qsizetype q, bool (*skipped)(QChar)) const
{
    const bool known = q >= cache.from && q <= cache.to;
    qsizetype i = known ? cache.to : q;
    while (i <= m_n && skipped(c(i)))
        ++i;
    if (!known)
        cache.from = q;
    cache.to = i;
    return i;
}

qsizetype Formatter::skipWhitespace(qsizetype q) const
{
    return skip(m_wsCache, q, isWhitespace);
}

bool Formatter::clauseAhead(qsizetype q)
{
    static const char* const keywords[] = {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING",
                                           "RIGHT", "LEFT", "INNER", "OUTER", "JOIN", "INSERT",
                                           "VALUES", "UPDATE", "SET", "DELETE", "UNION", "FOR"};
    const qsizetype start = skipWhitespace(q);
    qsizetype end = start;
    // No keyword is longer than six characters.
    while (end <= m_n && end - start <= 6 && !isWhitespace(c(end)))
        ++end;
    const QStringView run = QStringView(m_txt).mid(start - 1, std::max<qsizetype>(end - start, 0));
    bool yes = std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return sameText(run, k); });
    if (!yes && m_opt.AndPos == 0 && m_opt.ItemReturn == 0)
        yes = sameText(run, "AND") || sameText(run, "OR");
    if (!yes && m_clause == 3)
        yes = c(start) == u'(';
    if (yes)
        m_joinModifier = false;
    return yes;
}

bool Formatter::wordAhead(qsizetype q, const char* word, bool overSemicolons) const
{
    qsizetype start = skipWhitespace(q);
    while (overSemicolons && (c(start) == u';' || isWhitespace(c(start))))
        ++start;
    const qsizetype len = qsizetype(strlen(word));
    qsizetype end = start;
    while (end <= m_n && end - start <= len && !isWhitespace(c(end)) && c(end) != u';')
        ++end;
    return sameText(QStringView(m_txt).mid(start - 1, std::max<qsizetype>(end - start, 0)), word);
}

bool Formatter::commentAhead(qsizetype q) const
{
    const qsizetype i = skipWhitespace(q);
    return (c(i) == u'-' && c(i + 1) == u'-') || (c(i) == u'/' && c(i + 1) == u'*');
}

bool Formatter::commaAhead(qsizetype q) const
{
    return c(skipWhitespace(q)) == u',';
}

bool Formatter::lineEnds(qsizetype q) const
{
    const qsizetype i = skip(m_blankCache, q, [](QChar ch) { return ch == u' '; });
    return c(i) == CR || c(i) == LF;
}

qsizetype Formatter::followingWord(qsizetype p, const char* word) const
{
    if (!isWhitespace(c(p)))
        return 0;
    const qsizetype start = skipWhitespace(p);
    qsizetype end = start;
    while (end <= m_n && !isFormatDelimiter(c(end)))
        ++end;
    if (!sameText(QStringView(m_txt).mid(start - 1, std::max<qsizetype>(end - start, 0)), word))
        return 0;
    // The pair must also be what the keyword test reads: the word ends at whitespace or ";".
    return wordAhead(p + 1, word, false) ? start : 0;
}

QString Formatter::run()
{
    qsizetype p = 1;
    while (p <= m_n) {
        QChar ch = c(p);
        if (ch == u'\t' && !quoted())
            m_txt[p - 1] = ch = u' ';
        if (!isFormatDelimiter(ch)) {
            if (m_word.isEmpty())
                m_wordStart = p;
            m_word = QStringView(m_txt).mid(m_wordStart - 1, p - m_wordStart + 1);
            ++p;
            continue;
        }
        step(p);
        p = m_pos + 1;
    }
    // A word at the very end is handled as if a CR followed it; the CR is not part of the text
    // and is not written.
    if (!m_word.isEmpty()) {
        const qsizetype start = m_wordStart, length = m_word.size();
        m_txt.append(CR);
        ++m_n;
        m_endAdded = true;
        m_wsCache = m_blankCache = SkipCache();
        m_word = QStringView(m_txt).mid(start - 1, length);
        const qsizetype before = m_out.size();
        step(m_n);
        if (m_out.size() > before && m_out.back() == CR)
            m_out.chop(1);
    }
    flush();
    endLineComment();
    return m_out;
}

void Formatter::step(qsizetype p)
{
    m_pos = p;
    if (quoted()) {
        if (m_kind != StatementKind::None) {
            flush();
            m_out += m_word;
            const QChar d = c(p);
            if (inLiteral()) {
                m_out += d;
            } else if (crOfPair(p)) {
                // the LF writes the break
            } else if (endsLine(p)) {
                if (m_lineComment) {
                    m_lineComment = false;
                    endLineComment();
                    m_keepUpTo = m_out.size();
                    if (!clauseAhead(p + 1)) {
                        m_out += commentLineBreak();
                        m_lineStart = m_indentWritten = false;
                    } else {
                        m_breakOwed = true;
                    }
                } else {
                    // A block comment keeps its lines as they stand.
                    lineBreak();
                    m_lineStart = m_indentWritten = false;
                }
            } else {
                m_out += d;
            }
        }
    } else {
        if (m_kind == StatementKind::None)
            blockRules(p);
        statementRules(p);
        if (m_kind != StatementKind::None)
            clauseOutput(p);
    }
    if (m_kind == StatementKind::None && !plainOutput(p)) {
        consume();
        return;
    }
    tracking(m_pos);
    consume();
    endLineComment();
}

// A line comment that left its line break to the clause keyword after it: what comes next must
// begin a new line, or it would become part of the comment.
void Formatter::endLineComment()
{
    if (!m_breakOwed)
        return;
    qsizetype i = m_keepUpTo;
    while (i < m_out.size() && (m_out[i] == u' ' || m_out[i] == u'\t'))
        ++i;
    if (i == m_out.size())
        return;
    m_breakOwed = false;
    const bool broken = m_out[i] == CR || m_out[i] == LF;
    m_out.replace(m_keepUpTo, i - m_keepUpTo, broken ? QString() : m_eol);
}

void Formatter::blockRules(qsizetype p)
{
    const QStringView w = m_word;
    if (w.isEmpty())
        return;
    auto is = [&w](const char* k) { return sameText(w, k); };
    auto writeKeyword = [&] {
        appendKeyword(m_out, w);
        m_lineStart = m_indentWritten = false;
        consume();
    };

    if (is("CREATE")) {
        lineBreakUnlessLineStart();
        m_width = 0;
        m_exception = m_for = m_while = m_cursor = m_afterDeclare = false;
        m_firstBlock = m_firstWhen = true;
    } else if (is("DECLARE")) {
        lineBreakUnlessLineStart();
        if (!m_firstBlock) {
            indentation();
            m_width += m_opt.Indent;
        }
        writeKeyword();
        lineBreakIfMore(p);
        m_afterDeclare = true;
    } else if (is("BEGIN") || (is("IS") && m_width == 0)) {
        if (is("IS") && m_cursor) {
            m_cursor = false;
            if (m_lineStart) {
                indentation();
                m_indentWritten = true;
            }
            return;
        }
        lineBreakUnlessLineStart();
        if (m_firstBlock) {
            m_width = 0;
            if (is("BEGIN"))
                m_firstBlock = false;
        } else if (m_afterDeclare) {
            m_width -= m_opt.Indent;
            indentation();
        } else {
            indentation();
        }
        writeKeyword();
        lineBreakIfMore(p);
        m_width += m_opt.Indent;
        m_afterDeclare = false;
    } else if (is("EXCEPTION")) {
        m_exception = m_firstWhen = true;
        lineBreakUnlessLineStart();
        m_width -= m_opt.Indent;
        if (!m_indentWritten)
            indentation();
        writeKeyword();
        lineBreakIfMore(p);
        m_width += m_opt.Indent;
    } else if (is("END")) {
        lineBreakUnlessLineStart();
        m_width -= m_opt.Indent;
        if (m_exception && !m_firstWhen && !wordAhead(p + 1, "IF", true) && !wordAhead(p + 1, "LOOP", true))
            m_width -= m_opt.Indent;
        indentation();
        writeKeyword();
    } else if ((is("IF") || is("LOOP")) && outputEndsWith("END")) {
        writeKeyword();
        // END IF; and END LOOP; keep their ";" with them.
        qsizetype q = p;
        while (c(q) == u' ')
            ++q;
        if (c(q) == u';') {
            m_out += u';';
            m_txt[q - 1] = u' ';
        }
        lineBreakIfMore(p);
    } else if (is("LOOP") && (m_for || m_while)) {
        m_for = m_while = false;
        if (m_lineStart) {
            indentation();
            m_indentWritten = true;
        }
        m_width += m_opt.Indent;
        openBlockLine(p, w);
    } else if (is("IF") || is("LOOP")) {
        lineBreakUnlessLineStart();
        indentation();
        m_indentWritten = true;
        if (is("LOOP")) {
            m_width += m_opt.Indent;
            openBlockLine(p, w);
        }
    } else if (is("ELSE") || is("ELSIF")) {
        lineBreakUnlessLineStart();
        m_width -= m_opt.Indent;
        if (!m_indentWritten)
            indentation();
        const bool isElse = is("ELSE");
        writeKeyword();
        if (isElse) {
            lineBreakIfMore(p);
            m_width += m_opt.Indent;
        }
    } else if (is("FOR")) {
        m_for = true;
    } else if (is("WHILE")) {
        m_while = true;
    } else if (is("THEN")) {
        if (m_lineStart)
            indentation();
        appendKeyword(m_out, w);
        m_indentWritten = false;
        consume();
        m_width += m_opt.Indent;
        lineBreakIfMore(p);
    } else if (is("CURSOR")) {
        m_cursor = true;
    } else if (is("WHEN") && m_exception) {
        if (m_firstWhen)
            m_firstWhen = false;
        else
            m_width -= m_opt.Indent;
    }
}

void Formatter::statementRules(qsizetype p)
{
    const QStringView w = m_word;
    if (w.isEmpty())
        return;
    // The second word of GROUP BY, ORDER BY and INSERT INTO was written with the first.
    if (m_wordStart == m_dropAt) {
        m_dropAt = 0;
        consume();
        return;
    }
    auto is = [&w](const char* k) { return sameText(w, k); };
    auto writePadded = [&] {
        m_out += padKeyword(w);
        consume();
    };
    const StatementKind kind = m_kind;
    const bool query = kind == StatementKind::Query;

    if (is("SELECT")) {
        flush();
        m_kind = StatementKind::Query;
        m_clause = 1;
        if (!(m_lineStart || m_out.isEmpty()))
            lineBreak();
        if (!(m_indentWritten || m_out.isEmpty()))
            indentation();
        m_lineStart = m_indentWritten = false;
        writePadded();
        m_paren = false;
    } else if (is("FROM") && (query || kind == StatementKind::Delete)) {
        flush();
        m_clause = 5;
        newClauseLine();
        writePadded();
    } else if (is("WHERE")) {
        flush();
        m_clause = 6;
        newClauseLine();
        writePadded();
        m_between = false;
        m_pending.clear();
    } else if (is("AND") || (is("OR") && (query || kind == StatementKind::Update || kind == StatementKind::Delete))) {
        m_clause = 6;
    } else if ((is("GROUP") || is("ORDER")) && query) {
        flush();
        m_clause = is("GROUP") ? 7 : 9;
        newClauseLine();
        QString pair;
        appendKeyword(pair, w);
        if (const qsizetype by = followingWord(p, "BY")) {
            pair += u' ';
            appendKeyword(pair, QStringView(m_txt).mid(by - 1, 2));
            m_dropAt = by;
        }
        m_out += pad(pair);
        consume();
    } else if (is("BY") && (query || kind == StatementKind::Update)) {
        // written with its GROUP or ORDER when it followed it
    } else if (is("HAVING") && query) {
        flush();
        m_clause = 8;
        newClauseLine();
        writePadded();
    } else if ((is("RIGHT") || is("LEFT") || is("INNER") || is("OUTER")) && query) {
        flush();
        if (m_joinModifier) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            appendKeyword(m_out, w);
            consume();
        } else {
            newClauseLine();
            writePadded();
        }
        m_joinModifier = true;
    } else if (is("JOIN") && query) {
        flush();
        if (m_joinModifier) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            appendKeyword(m_out, w);
            m_out += u' ';
            consume();
        } else {
            newClauseLine();
            writePadded();
        }
        m_joinModifier = false;
    } else if (is("ON") && m_joinModifier) {
        flush();
        m_clause = 6;
        newClauseLine();
        writePadded();
    } else if (const qsizetype into = is("INSERT") ? followingWord(p, "INTO") : 0) {
        flush();
        m_kind = StatementKind::Insert;
        m_clause = 3;
        lineBreakUnlessLineStart();
        if (!m_indentWritten)
            indentation();
        m_lineStart = m_indentWritten = false;
        QString pair;
        appendKeyword(pair, w);
        pair += u' ';
        appendKeyword(pair, QStringView(m_txt).mid(into - 1, 4));
        m_dropAt = into;
        consume();
        m_out += pad(pair);
        m_listParen = false;
    } else if (is("VALUES") && kind == StatementKind::Insert) {
        statementStart(StatementKind::Insert, 4);
        indentation();
        writePadded();
        m_listParen = false;
    } else if (is("UPDATE") && !outputEndsWith("FOR")) {
        statementStart(StatementKind::Update, 5);
        indentation();
        writePadded();
    } else if (is("SET") && kind == StatementKind::Update) {
        statementStart(StatementKind::Update, 2);
        indentation();
        writePadded();
        m_pending.clear();
    } else if (is("DELETE")) {
        statementStart(StatementKind::Delete, 5);
        indentation();
        writePadded();
    } else if (is("UNION")) {
        m_kind = StatementKind::Query;
        m_clause = 1;
        flush();
        newClauseLine();
        writePadded();
    } else if (is("FOR") && (query || kind == StatementKind::Update)) {
        flush();
        lineBreakUnlessLineStart();
        m_lineStart = m_indentWritten = false;
        indentation();
        writePadded();
    }
}

void Formatter::clauseOutput(qsizetype p)
{
    if (isListClause(m_clause))
        listClause(p);
    else if (m_clause == 2)
        setClause(p);
    else if (m_clause == 6 || m_clause == 8)
        conditionClause(p);
}

void Formatter::listClause(qsizetype p)
{
    if (m_out.endsWith(u')'))
        m_out += u' ';
    appendWord(m_out, m_word);
    const QChar d = c(p);
    switch (d.unicode()) {
    case u',': {
        const bool separates = !m_paren || ((m_clause == 3 || m_clause == 4) && !m_listParen);
        if (!separates || m_opt.ItemReturn == 1) {
            m_out += QLatin1String(", ");
        } else if (m_opt.CommaPos == 1) {
            m_out += u',';
            if (!(lineEnds(p) || commentAhead(p + 1))) {
                continuationBreak();
                m_lineStart = m_indentWritten = false;
            }
        } else {
            // The comma begins the next line; a comment right after it stays with its item.
            continuationBreak();
            m_lineStart = m_indentWritten = false;
            m_out += u',';
            commentScanner(p + 1);
        }
        break;
    }
    case u'(':
        if (m_clause == 3) {
            lineBreak();
            indentation();
            writeBlanks(m_out, 7);
            m_lineStart = m_indentWritten = false;
        }
        m_out += u'(';
        break;
    case u')':
        m_out += u')';
        if (m_clause == 3 && !(endsLine(p + 1) || lineEnds(p + 2))) {
            lineBreak();
            m_lineStart = true;
        }
        break;
    case u' ':
        if (!(m_out.endsWith(u' ') || m_out.endsWith(u',')) && (continues(p) || m_paren))
            m_out += u' ';
        break;
    case u'\n':
    case u'\r':
        if (!endsLine(p))
            break;
        if (commentAhead(p + 1) && !m_lineStart) {
            m_out += commentLineBreak();
            m_lineStart = true;
            m_indentWritten = false;
        } else if (!(m_out.endsWith(u' ') || m_out.endsWith(u',')) && !commaAhead(p + 1) && !clauseAhead(p + 1)) {
            m_out += u' ';
        }
        break;
    case u';':
        break;
    case u'*':
        m_out += u'*';
        break;
    default:
        // A comment that begins here is copied whole; a "/" alone on its line is the
        // statement's end, written by the tracking.
        if (!commentScanner(p) && m_pos == p && !slashAlone(p))
            m_out += d;
    }
}

void Formatter::setClause(qsizetype p)
{
    if (!m_word.isEmpty()) {
        if (!(m_pending.isEmpty() || endsWithOneOf(m_pending, " (-/<>")))
            m_pending += u' ';
        appendWord(m_pending, m_word);
    }
    const QChar d = c(p);
    if (!isWhitespace(d) && d != u',' && d != u';' && !slashAlone(p)) {
        const bool completesComment = (d == u'*' && c(p - 1) == u'/') || (d == u'-' && c(p - 1) == u'-');
        if (!m_pending.isEmpty() && d != u'(' && d != u')' && !completesComment && !m_pending.endsWith(u' '))
            m_pending += u' ';
        m_pending += d;
    }
    if (d == u',') {
        flush();
        if (m_paren || m_opt.ItemReturn == 1) {
            m_out += QLatin1String(", ");
        } else if (m_opt.CommaPos == 1) {
            m_out += u',';
            if (!(lineEnds(p) || commentAhead(p + 1))) {
                continuationBreak();
                m_lineStart = true;
                m_indentWritten = false;
            }
        } else {
            continuationBreak();
            m_lineStart = m_indentWritten = false;
            m_out += u',';
            commentScanner(p + 1);
        }
    }
    if (endsLine(p) && commentAhead(p + 1))
        m_pending += commentLineBreak();
}

void Formatter::conditionClause(qsizetype p)
{
    const QStringView w = m_word;
    const bool andOr = sameText(w, "AND") || sameText(w, "OR");
    if (andOr && m_between) {
        // the AND of BETWEEN ... AND
        m_between = false;
        if (!(m_pending.isEmpty() || endsWithOneOf(m_pending, "();")))
            m_pending += u' ';
        appendWord(m_pending, w);
        conditionDelimiter(p);
    } else if (andOr) {
        flush();
        if (m_paren) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            appendWord(m_out, w);
            m_out += u' ';
        } else if (m_opt.ItemReturn == 1) {
            m_out += u' ';
            appendWord(m_out, w);
            m_out += u' ';
        } else if (m_opt.AndPos == 1) {
            m_out += u' ';
            appendWord(m_out, w);
            if (!(commentScanner(p) || commentAhead(p + 1) || m_blockComment || m_lineComment)) {
                continuationBreak();
                m_lineStart = m_indentWritten = false;
            }
        } else {
            // A comment after the word is copied first; the word then begins the next line.
            m_keywordWritten = false;
            const qsizetype before = m_out.size();
            commentScanner(p, w);
            if (!m_keywordWritten) {
                QString line = m_eol;
                writeBlanks(line, m_width);
                QString word;
                appendCased(word, w, IsReservedWord(w) ? m_opt.ReserveTrans : m_opt.ItemTrans);
                line += pad(word);
                // A comment that runs to the end of the text takes no word after it.
                if (m_blockComment || m_lineComment)
                    m_out.insert(before, line);
                else
                    m_out += line;
                m_lineStart = m_indentWritten = false;
            }
        }
        // A delimiter right after the word, as in "AND(", belongs to the next condition.
        if (m_pos == p)
            conditionDelimiter(p);
    } else {
        if (!w.isEmpty()) {
            const char* noBlankAfter = sameText(w, "BETWEEN") ? "(" : "()";
            if (!(m_pending.isEmpty() || endsWithOneOf(m_pending, noBlankAfter)))
                m_pending += u' ';
            appendWord(m_pending, w);
            if (sameText(w, "BETWEEN"))
                m_between = true;
        }
        conditionDelimiter(p);
    }
    if (endsLine(p) && commentAhead(p + 1))
        m_pending += commentLineBreak();
}

void Formatter::conditionDelimiter(qsizetype p)
{
    const QChar d = c(p);
    if (isWhitespace(d) || d == u';' || slashAlone(p))
        return;
    // "/ *" and "- -" must not become a comment's opening.
    const bool opensComment = (d == u'*' && m_pending.endsWith(u'/') && c(p - 1) != u'/')
                              || (d == u'-' && m_pending.endsWith(u'-') && c(p - 1) != u'-');
    if (!m_pending.isEmpty() && d != u'(' && d != u')' && (!endsWithOneOf(m_pending, " (-/<>") || opensComment))
        m_pending += u' ';
    m_pending += d;
}

// Copies comments that begin at q (after blanks) and tells whether one of them ended a line.
// With a keyword it is the AND or OR that is to begin the line after the comment.
bool Formatter::commentScanner(qsizetype q, QStringView keyword)
{
    bool answer = false;
    // The keyword goes after the comment, never into it: only the end of a comment writes it.
    auto writeLineBreakPrefix = [&](bool commentEnded) {
        if (!keyword.isEmpty() && commentEnded && !m_keywordWritten) {
            // The keyword is no comment text, though a comment is open while it is written.
            QString word;
            appendCased(word, keyword, IsReservedWord(keyword) ? m_opt.ReserveTrans : m_opt.ItemTrans);
            m_out += pad(word);
            m_keywordWritten = true;
        } else if (m_opt.CommaPos != 0) {
            writeBlanks(m_out, prefix(m_clause));
        } else {
            m_out += u' ';
            writeBlanks(m_out, prefix(m_clause));
        }
    };
    qsizetype i = q;
    while (i <= m_n) {
        if (!m_blockComment && !m_lineComment && !m_single && !m_double && i - 1 != m_closedAt) {
            if ((c(i - 1) == u'/' && c(i) == u'*') || (c(i - 1) == u'-' && c(i) == u'-')) {
                m_out += c(i - 1);
                m_pos = i - 1;
                m_lineStart = m_indentWritten = false;
                (c(i) == u'*' ? m_blockComment : m_lineComment) = true;
                if (c(i) == u'*')
                    m_openedAt = i;
            }
        }
        if (m_blockComment || m_lineComment) {
            if (crOfPair(i))
                ++i;
            if (endsLine(i)) {
                answer = true;
                const bool owesKeyword = m_blockComment && !keyword.isEmpty() && !m_keywordWritten;
                if (!owesKeyword
                    && (clauseAhead(i + 1) || (commaAhead(i + 1) && m_opt.CommaPos == 0 && m_opt.ItemReturn == 0))) {
                    // The main step goes on after the comment's last character; it must not act
                    // on it a second time.
                    const QChar last = c(m_pos);
                    if (last == u'"' || last == u'\'' || last == u')' || last == u'*' || last == u'/' || last == u';')
                        m_txt[m_pos - 1] = u' ';
                    if (m_lineComment) {
                        endLineComment();
                        m_keepUpTo = m_out.size();
                        m_breakOwed = true;
                    }
                    m_lineComment = false;
                    return answer;
                }
                m_pos = i;
                m_lineStart = m_indentWritten = false;
                if (!m_lineComment) {
                    // A block comment keeps its lines as they stand.
                    lineBreak();
                } else {
                    endLineComment();
                    m_keepUpTo = m_out.size();
                    lineBreak();
                    indentation();
                    writeLineBreakPrefix(true);
                    m_lineComment = false;
                    return answer;
                }
            } else {
                m_out += c(i);
                m_pos = i;
            }
        } else if (c(i) != u' ' && !(c(i) == u'-' && c(i + 1) == u'-') && !(c(i) == u'/' && c(i + 1) == u'*')) {
            // Only blanks lead to a comment; a lone "-" or "/" is the main step's.
            return answer;
        }
        if (m_blockComment && !m_lineComment && c(i - 1) == u'*' && c(i) == u'/' && i - 1 != m_openedAt) {
            m_blockComment = false;
            m_closedAt = i;
            ++i;
            while (c(i) == u' ' || c(i) == u'\t')
                ++i;
            if (crOfPair(i) || endsLine(i)) {
                answer = true;
                const qsizetype lf = crOfPair(i) ? i + 1 : i;
                if (!(clauseAhead(lf) || commentAhead(lf) || (commaAhead(lf) && m_opt.CommaPos == 0))) {
                    lineBreak();
                    indentation();
                    writeLineBreakPrefix(true);
                    // The main step goes on at the line break's last character.
                    m_pos = lf - 1;
                    m_lineStart = m_indentWritten = false;
                }
                i = lf;
            } else {
                continue;
            }
        }
        ++i;
    }
    return answer;
}

bool Formatter::plainOutput(qsizetype p)
{
    const QChar d = c(p);
    if (inLiteral()) {
        m_out += m_word;
        m_out += d;
        m_indentWritten = false;
        return true;
    }
    // Inside a comment the blanks that begin a line are the comment's own.
    if (!m_out.isEmpty() && m_lineStart && !quoted()) {
        if (d == u' ' && m_word.isEmpty())
            return false;
        if (!m_indentWritten && !(m_word.isEmpty() && (d == CR || d == LF))
            && !(m_word.isEmpty() && slashAlone(p))) {
            indentation();
            m_indentWritten = true;
        }
    }
    appendWord(m_out, m_word);
    if (!m_word.isEmpty())
        m_indentWritten = false;
    if (!(d == u' ' && m_indentWritten) && !(m_out.isEmpty() && d.unicode() <= 32)) {
        // Line breaks come out in the text's own kind.
        if (endsLine(p))
            lineBreak();
        else if (!crOfPair(p))
            m_out += d;
        m_indentWritten = false;
    }
    return true;
}

void Formatter::tracking(qsizetype p)
{
    const QChar ch = c(p);
    const bool quote = m_single || m_double;
    if (p > 1 && c(p - 1) == u'-' && ch == u'-' && !m_blockComment && !quote)
        m_lineComment = true;
    if (c(p - 1) == u'/' && ch == u'*' && p - 1 != m_closedAt && !m_blockComment && !m_lineComment && !quote) {
        m_blockComment = true;
        m_openedAt = p;
    } else if (c(p - 1) == u'*' && ch == u'/' && p - 1 != m_openedAt && m_blockComment && !m_lineComment && !quote) {
        m_blockComment = false;
        m_closedAt = p;
    }
    if (ch == u'(' && !quoted()) {
        if ((m_clause == 3 || m_clause == 4) && !m_listParen)
            m_listParen = true;
        else
            m_paren = true;
    } else if (ch == u')' && !quoted()) {
        m_paren = false;
    }
    // A literal, a quoted name and a comment each run to their own end, whatever they hold.
    const bool comment = m_blockComment || m_lineComment;
    if (ch == u'\'' && !comment && !m_double)
        m_single = !m_single;
    else if (ch == u'"' && !comment && !m_single)
        m_double = !m_double;
    if (m_kind != StatementKind::None && !quoted()) {
        if (ch == u';') {
            flush();
            m_out += u';';
            m_kind = StatementKind::None;
            m_lineStart = m_indentWritten = m_cursor = false;
        } else if (slashAlone(p)) {
            flush();
            // Trailing blanks go, but not those of a line comment.
            while (m_out.size() > m_keepUpTo && isWhitespace(m_out.back()))
                m_out.chop(1);
            lineBreak();
            m_out += u'/';
            m_lineStart = m_indentWritten = false;
            m_kind = StatementKind::None;
        }
    }
    if (m_kind == StatementKind::None) {
        m_lineStart = false;
        if (endsLine(p)) {
            m_lineStart = true;
            m_lineComment = false;
        }
    }
}

} // namespace

QString FormatSQL(const QString& Text)
{
    return FormatSQL(Text, FormatOption);
}

QString FormatSQL(const QString& Text, const TFormatOption& Option)
{
    return Formatter(Text, Option).run();
}
