// Scripts split into statements: "/" lines, the statement after the last line, blank and remark
// lines at either end of a statement, and buffers that run nothing.

#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"
#include "support/hostilesql.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// The statements of text given to the splitter in pieces of size characters (cut anywhere, also
// between CR and LF), each with the number of lines taken when it was completed.
QStringList SplitInPieces(const QString& text, qsizetype size)
{
    // The reader below captures this by reference and moves it on at each call, so it must be
    // declared before the splitter and outlive it.
    qsizetype at = 0;
    TScriptSplitter split([&](QString& piece) {
        // Returning false tells the splitter that the text has ended.
        if (at >= text.size())
            return false;
        // mid() shortens the last piece by itself: "A\n/\nB" in twos gives "A\n", "/\n" and "B".
        piece = text.mid(at, size);
        at += size;
        return true;
    });
    QStringList statements;
    // Step takes one line and returns true when a statement is complete. That statement may be
    // empty, for instance after a buffer of remarks, and is then left out. The line number is
    // added so that a piecewise split must also complete each statement at the same line as a
    // whole one.
    while (!split.AtEnd())
        if (split.Step() && !split.Statement().isEmpty())
            statements << JoinLines(split.Statement()) + "@" + QString::number(split.LineNo());
    return statements;
}

// The reference for SplitInPieces: the same loop with the complete text given at once.
QStringList SplitWhole(const QString& text)
{
    TScriptSplitter split(text);
    QStringList statements;
    while (!split.AtEnd())
        if (split.Step() && !split.Statement().isEmpty())
            statements << JoinLines(split.Statement()) + "@" + QString::number(split.LineNo());
    return statements;
}

TEST(Script, SplitsStatementsAsTheRunnerRunsThem)
{
    struct Case {
        const char* name;
        QString text;
        QStringList statements;
    };
    // Whether a quote on a remark line counts depends on the code before it. In "A\nREM
    // it's\n/\n'\n/\nB" the remark follows code, so its apostrophe opens a literal, the first
    // slash is text, the lone quote closes it and the second slash ends the statement. After
    // nothing but comment lines the remark opens nothing: the first slash ends an empty buffer,
    // and the lone quote after it opens a literal that swallows the second slash.
    const Case cases[] = {
        {"no slash: one statement", "CREATE TABLE A (X NUMBER)\nINSERT", {"CREATE TABLE A (X NUMBER)\nINSERT"}},
        {"the last statement needs no slash", "A\n/\nB\n", {"A", "B"}},
        {"slash with blanks and tabs around it", "A\n  /\t\nB\n\t/ \n", {"A", "B"}},
        {"slash with a control character", "A\n\x0C/\r\n", {"A"}},
        {"a slash with other text is text", "A\n/ x\n//\n/", {"A\n/ x\n//"}},
        {"CR LF, LF and CR all end lines", "A\r\n/\r\nB\rC\r/", {"A", "B\nC"}},
        {"a line break at the very end starts no line", "A\rB\r\n\r", {"A\nB"}},
        {"blank and remark lines at the ends go", "\n  \nREM first\n\tremark second\nA\n  \nREM\nREMARK\n/",
         {"A"}},
        {"remarks inside a statement stay", "BEGIN\nREM inside\n  NULL;\nEND;\n/", {"BEGIN\nREM inside\n  NULL;\nEND;"}},
        {"a remark before the code opens nothing", "REM it's\nA\n/\nREMARK \"x\nB", {"A", "B"}},
        {"after the code a remark line is code, read for its quotes", "A\nREM it's\n/\n'\n/\nB",
         {"A\nREM it's\n/\n'", "B"}},
        {"after comment lines a remark is still a remark", "-- head\n/* it's\n*/\nREM it's\n/\n'\n/\nB",
         {"'\n/\nB"}},
        {"comment lines before the code do not run", "-- head\n\n/* a */\nA\n-- tail\n/", {"A\n-- tail"}},
        {"a code line that closes a comment runs from its start", "REM x\n/* a\n*/ A", {"/* a\n*/ A"}},
        {"comments alone run nothing", "-- only a note\n/\n/* open\nREM x\n/\n", {}},
        {"a trailing remark that opens something stays", "A\nREM it's", {"A\nREM it's"}},
        {"a trailing remark inside a literal stays", "SELECT 'a\n\nREM\n", {"SELECT 'a\n\nREM"}},
        {"a trailing remark with its quotes closed goes", "A\nREM 'x'\n/\nB", {"A", "B"}},
        {"REMARKS, REMX and -- are no remark lines", "REMARKS x\nREMX\n-- comment\n/", {"REMARKS x\nREMX\n-- comment"}},
        {"case and leading blanks ignored", "  rem x\n\tReMaRk\nA\nRem\t\n/", {"A"}},
        {"buffers of remarks and blanks run nothing", "REM only\n/\n\n/\n/\n   \nremark\n", {}},
        {"a line of control characters runs nothing", "\x0C\n/\nA", {"A"}},
        {"empty text", "", {}},
        {"only slash lines", "/\n/\n /", {}},
        {"blank lines inside stay", "A\n\nB\n/", {"A\n\nB"}},
        {"a trigger body keeps :NEW", "CREATE TRIGGER T BEFORE INSERT ON E FOR EACH ROW\nBEGIN\n  :NEW.ID := 1;\nEND;\n/",
         {"CREATE TRIGGER T BEFORE INSERT ON E FOR EACH ROW\nBEGIN\n  :NEW.ID := 1;\nEND;"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitScript(c.text), c.statements) << c.name;
        // Size 1 separates each CR from its LF, and the other sizes shift the cuts, so line ends,
        // quotes and comment marks also meet a piece boundary.
        for (qsizetype size : {1, 2, 5})
            EXPECT_EQ(SplitInPieces(c.text, size), SplitWhole(c.text)) << c.name << ", in pieces of " << size;
    }
}

// Runs one set of scripts through three routes that must agree: SplitScript on the text, the
// splitter fed in pieces, and ScriptStatements on a list of lines.
TEST(Script, ASlashLineInsideAQuoteOrCommentEndsNoStatement)
{
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        const QString text = zqtest::HostileScriptText(c);
        EXPECT_EQ(SplitScript(text), c.statements) << c.name;
        for (qsizetype size : {1, 3, 7})
            EXPECT_EQ(SplitInPieces(text, size), SplitWhole(text)) << c.name << ", in pieces of " << size;
        // The same lines as a list, as the SQL window splits its editor's lines and trims each
        // statement.
        const QStringList lines = text.split(u'\n');
        QStringList statements;
        for (const TzqScriptStatement& s : ScriptStatements(lines)) {
            // To is exclusive, so the difference is the number of lines.
            QStringList statement = lines.mid(s.From, s.To - s.From);
            // ScriptStatements returns bare line ranges, so the remark and empty lines at the ends
            // are dropped here before comparing. Empty statements are not filtered on this route
            // and would show up as extra items.
            DropRemarkLinesAtEnds(statement);
            statements << statement.join(u'\n');
        }
        EXPECT_EQ(statements, c.statements) << c.name;
    }
}

// Follows Ends line by line. In the fourth row "rem := 'x" comes after code and opens a literal,
// so the next slash gives false. The line "';" closes it and the slash after that gives true. "REM
// '" then stands before any code of the next statement and opens nothing, so the last slash ends a
// statement again.
TEST(Script, StatementEndsInsideAndOutsideQuotes)
{
    // exactSlash: only "/" itself; a remark line's quote opens nothing before the statement's code,
    // but after it the line is code, and inside a literal it is text.
    const struct {
        bool exact;
        // An item may hold line breaks itself: in the row with GRANT the slash lies inside a
        // quoted name within one item and ends nothing.
        QStringList lines;
        QList<bool> ends;
    } cases[] = {
        {false, {"A", " / ", "B", "/"}, {false, true, false, true}},
        {true, {"A", " / ", "B", "/"}, {false, false, false, true}},
        {false, {"REM it's", "/", "SELECT 'a", "REM b'", "/", "SELECT 'c", "/"}, {false, true, false, false, true, false, false}},
        {false, {"REM it's", "SELECT 1", "rem := 'x", "/", "';", "/", "REM '", "/"}, {false, false, false, false, false, true, false, true}},
        {false, {"-- a", "/* b", "/", "*/", "REM it's", "/", "X"}, {false, false, false, false, false, true, false}},
        {true, {"GRANT \"R\n/\nX\" TO U", "/"}, {false, true}},
        {true, {"SELECT 'x", "/", "'", "/"}, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        // The object remembers open quotes and comments from line to line, so each case needs its
        // own and the lines must be given in order.
        TStatementEnds ends(c.exact);
        QList<bool> seen;
        for (const QString& line : c.lines)
            seen << ends.Ends(line);
        EXPECT_EQ(seen, c.ends) << c.lines.join("|").toStdString() << (c.exact ? " (exact)" : "");
    }
}

TEST(Script, AStatementLongerThanManyPiecesKeepsAllItsLines)
{
    // The text read is cut back while a long statement gathers: its first lines must stay.
    QString body;
    for (int i = 0; i < 500; ++i)
        body += "  X" + QString::number(i) + " := " + QString::number(i) + ";\r\n";
    // Three statements: A, the long block and B, whose leading remark line is dropped. The text
    // has about 7800 characters, so pieces of 4096 cut it once and pieces of 3 some 2600 times.
    const QString text = "A\n/\nBEGIN\r\n" + body + "END;\r\n/\nREM tail\nB";
    const QStringList whole = SplitWhole(text);
    // ASSERT, because the next check indexes the second statement.
    ASSERT_EQ(whole.size(), 3);
    EXPECT_TRUE(whole[1].startsWith("BEGIN\n  X0 := 0;\n  X1 := 1;")) << whole[1].left(40).toStdString();
    for (qsizetype size : {3, 64, 4096})
        EXPECT_EQ(SplitInPieces(text, size), whole) << "pieces of " << size;
    EXPECT_EQ(SplitInPieces(body, 5), SplitWhole(body)) << "a script without a slash line";
}

TEST(Script, LineTests)
{
    // Control characters around the slash are trimmed like blanks, so "\x01/\x1F" counts.
    for (const char* line : {"/", " /", "/\t", "\t / \r", "\x01/\x1F"})
        EXPECT_TRUE(IsSlashLine(QString::fromLatin1(line))) << line;
    for (const char* line : {"", " ", "//", "/ x", "x /", "\\"})
        EXPECT_FALSE(IsSlashLine(QString::fromLatin1(line))) << line;
    // Empty lines and lines of blanks and tabs count as remark lines too.
    for (const char* line : {"", " \t", "REM", "rem", " REM x", "REM\tx", "REMARK", "remark text", "\tRemark"})
        EXPECT_TRUE(IsRemarkLine(QString::fromLatin1(line))) << line;
    // REM and REMARK must be whole words at the start of the line. A form feed alone is not a
    // remark line, although IsSlashLine trims such characters.
    for (const char* line : {"REMARKS", "REMX", "REMARKX y", "X REM", "-- REM", "\x0C"})
        EXPECT_FALSE(IsRemarkLine(QString::fromLatin1(line))) << line;
}

TEST(Script, SplitterCompletesEveryBufferOnceInLineOrder)
{
    // The runner looks for Esc before each line: Step takes one line at a time, and the end of
    // the script completes the last buffer once more.
    const QString text = QStringLiteral("A\n/\nREM\n/\nB");
    TScriptSplitter split(text);
    QStringList seen;
    int steps = 0;
    while (!split.AtEnd()) {
        // Read before Step, which may use up the last line. Without a line left, the step only
        // completes the final buffer, and the line number is not checked.
        const bool hadLine = split.HasLine();
        const qsizetype before = split.LineNo();
        const bool completed = split.Step();
        ++steps;
        if (hadLine) {
            EXPECT_EQ(split.LineNo(), before + 1);
        }
        if (completed)
            seen << (split.Statement().isEmpty() ? QStringLiteral("<none>") : JoinLines(split.Statement()));
    }
    // The steps take A, the slash, REM, the slash and B, then the end. Steps 2, 4 and 6 complete a
    // buffer, and the fourth yields an empty one because its only line was a remark.
    EXPECT_EQ(steps, 6) << "five lines and the end";
    EXPECT_EQ(seen, QStringList({"A", "<none>", "B"}));
    // Once the end is reached, a further Step completes nothing, so the last statement cannot be
    // handed out twice.
    EXPECT_FALSE(split.Step());

    // The line break after the slash starts no new line, but the end of the script still completes
    // a buffer, here an empty one.
    TScriptSplitter endsWithSlash(QStringLiteral("A\n/\n"));
    QStringList completed;
    while (!endsWithSlash.AtEnd())
        if (endsWithSlash.Step())
            completed << JoinLines(endsWithSlash.Statement());
    EXPECT_EQ(completed, QStringList({"A", ""})) << "the buffer after the last slash is empty and runs nothing";
}

TEST(Script, TextLines)
{
    // CR LF counts as one break and the empty line is kept, giving a, b, an empty line and c. A
    // break ends a line rather than starting one, so a text of one LF has one line and an empty
    // text has none.
    EXPECT_EQ(TextLines(u"a\r\nb\n\nc\r").size(), 4);
    EXPECT_EQ(TextLines(u"").size(), 0);
    EXPECT_EQ(TextLines(u"\n").size(), 1);
    // Joining puts LF between the lines and none after the last, so mixed line ends come out
    // uniform and the final break is lost.
    EXPECT_EQ(JoinLines(TextLines(u"a\r\nb\rc\n")), "a\nb\nc");
}

} // namespace
