// The SQL lexer: where comments, literals (q-quoted too) and quoted names begin and end.

#include "core/zqsqllex.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each token as a kind letter and its inner text: C code, L line comment, B block comment,
// S literal, Q quoted name.
QStringList Described(const QString& text)
{
    QStringList out;
    qsizetype end = 0;
    for (const TSqlToken& t : SqlTokens(text)) {
        EXPECT_EQ(t.Start, end) << "tokens leave a gap in " << text.toStdString();
        end = t.Start + t.Length;
        const char kind = "CLBSQ"[int(t.Kind)];
        out << QString(QLatin1Char(kind)) + u':' + text.mid(t.InnerStart, t.InnerLength);
    }
    EXPECT_EQ(end, text.size());
    return out;
}

TEST(SqlLexer, CommentsLiteralsAndQuotedNamesAreFoundWhereOracleFindsThem)
{
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"SELECT 1 FROM DUAL", {"C:SELECT 1 FROM DUAL"}},
        {"-- don't\nX", {"L: don't", "C:\nX"}},
        {"-- a\r\nX", {"L: a", "C:\r\nX"}},
        {"a /* it's */ 'b''c' \"d\"\"e\"", {"C:a ", "B: it's ", "C: ", "S:b''c", "C: ", "Q:d\"\"e"}},
        {"q'[it's]' Q'{a'b}' nq'<x>' N'y'", {"S:it's", "C: ", "S:a'b", "C: ", "S:x", "C: ", "S:y"}},
        {"q'{a}'b}'", {"S:a", "C:b}", "S:"}},
        {"q'!a'!'", {"S:a'"}},
        // q, n and nq are prefixes only as whole words.
        {"xq'a'", {"C:xq", "S:a"}},
        {"aN'b'", {"C:aN", "S:b"}},
        // Unclosed tokens run to the end of the text.
        {"'abc", {"S:abc"}},
        {"/* abc", {"B: abc"}},
        {"q'[abc]", {"S:abc]"}},
        {"\"ab", {"Q:ab"}},
        {"q'", {"S:"}},
        {"a-b/c", {"C:a-b/c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Described(QString::fromUtf8(c.text)), c.tokens) << c.text;
}

TEST(SqlLexer, ALineHoldsCodeOutsideItsComments)
{
    // Lines read in order; whether each holds code, and what is open after it.
    const struct {
        QStringList lines;
        QList<bool> code;
        QString open;
    } cases[] = {
        {{"", " \t\x0C", "-- x", "  -- don't", "SELECT 1"}, {false, false, false, false, true}, ""},
        {{"/* a */ -- b", "/* it's", "REM x", "*/"}, {false, false, false, false}, ""},
        {{"/* banner", "*/ UPDATE T"}, {false, true}, ""},
        {{"-- note\nSELECT 1", "-- a\r-- b"}, {true, false}, ""},
        {{"'", "x"}, {true, true}, "'"},
        {{"\"A", "-- in a name"}, {true, true}, "\""},
        {{"-- q'[", "/* open"}, {false, false}, "/*"},
    };
    for (const auto& c : cases) {
        TSqlLineState state;
        QList<bool> code;
        for (const QString& line : c.lines)
            code << state.Read(line);
        EXPECT_EQ(code, c.code) << c.lines.join('|').toStdString();
        EXPECT_EQ(state.Opener(), c.open) << c.lines.join('|').toStdString();
    }
}

} // namespace
