// The pieces of running a script: the split at "/" lines, a statement's trim and the final ";".

#include "sqltext/zqstripper.h"

#include <gtest/gtest.h>

namespace {

// Writes each statement as from-to@end. To is exclusive, so "0-1" is one line and "2-2" is empty.
// End is the index of the slash line that closed the statement, or of the last line when no slash
// did.
QString Parts(const QStringList& lines)
{
    QStringList parts;
    for (const TzqScriptStatement& s : ScriptStatements(lines))
        parts << QStringLiteral("%1-%2@%3").arg(s.From).arg(s.To).arg(s.End);
    return parts.join(u' ');
}

TEST(Script, SplitsAtLinesThatTrimToASlash)
{
    // A slash always leaves one more statement after it, even an empty one: for "a", "/", "b", "/"
    // the slash at index 3 closes 2-3, and 4-4@3 follows. Only an empty list gives no statement at
    // all.
    const struct {
        QStringList lines;
        QString parts; // from-to@end of each statement
    } cases[] = {
        {{}, ""},
        {{"select 1 from dual"}, "0-1@0"},
        {{"a", "/", "b"}, "0-1@1 2-3@2"},
        {{"a", " \t/ \r", "b", "/"}, "0-1@1 2-3@3 4-4@3"},
        {{"/", "/"}, "0-0@0 1-1@1 2-2@1"},
        {{"a", "/", "", "  "}, "0-1@1 2-4@3"},
        {{"x := a / b;", "//", "/ x"}, "0-3@2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parts(c.lines), c.parts) << c.lines.join("|").toStdString();
}

// The first row loses "REM a remark", the empty line and "  rem" at the front, and "REMARK x" and
// the tab line at the end. Its inner tab in "SET\tA = 1" stays because the statement is an UPDATE.
// Statements starting with select or with get a space for each tab, on later lines too.
TEST(Script, TrimDropsRemarkAndEmptyLinesAtBothEndsAndUntabsQueries)
{
    const struct {
        QStringList lines;
        QStringList trimmed;
    } cases[] = {
        {{"REM a remark", "", "  rem", "UPDATE T", "SET\tA = 1", "REMARK x", "\t"}, {"UPDATE T", "SET\tA = 1"}},
        {{"REMARKS are text", "REMOVE"}, {"REMARKS are text", "REMOVE"}},
        {{"\tselect\ta", "from t"}, {" select a", "from t"}},
        {{"with x as (", "\tselect 1 from dual)", "select * from x"}, {"with x as (", " select 1 from dual)", "select * from x"}},
        {{"REM", "", "rem\tonly"}, {}},
        {{"begin", "\tnull;", "end;"}, {"begin", "\tnull;", "end;"}},
        // A remark line at the end stays where something is open at it or it opens something.
        {{"UPDATE T SET C = 'a", "REM x' || C"}, {"UPDATE T SET C = 'a", "REM x' || C"}},
        {{"UPDATE T SET C = 'a", "REM"}, {"UPDATE T SET C = 'a", "REM"}},
        {{"UPDATE T SET C = C /*", "REM */", "REM x"}, {"UPDATE T SET C = C /*", "REM */"}},
        {{"UPDATE T SET C = C", "REM it's"}, {"UPDATE T SET C = C", "REM it's"}},
    };
    for (const auto& c : cases) {
        // TrimStatement edits the list in place, so it works on a copy and the failure message can
        // still show the input.
        QStringList lines = c.lines;
        TrimStatement(lines);
        EXPECT_EQ(lines, c.trimmed) << c.lines.join("|").toStdString();
    }
}

// Blanks and line breaks around the statement go as well. The semicolon stays for blocks, which
// may start with begin, declare or a label, and for CREATE of a procedure, package, function,
// trigger or type, whatever the case, line breaks or comments between the words. What counts is
// the kind of object being created: a view whose text holds ' PROCEDURE ' in a literal still loses
// its semicolon.
TEST(Script, OnlyStoredUnitsAndBlocksKeepTheirFinalSemicolon)
{
    const struct {
        QString statement;
        QString sent;
    } cases[] = {
        {"select * from emp;", "select * from emp"},
        {"  UPDATE EMP SET SAL = 1;  \n", "UPDATE EMP SET SAL = 1"},
        {"CREATE TABLE T (A NUMBER);", "CREATE TABLE T (A NUMBER)"},
        {"merge into t using s on (t.a = s.a) when matched then update set t.b = s.b;",
         "merge into t using s on (t.a = s.a) when matched then update set t.b = s.b"},
        {"GRANT SELECT ON EMP TO PUBLIC;", "GRANT SELECT ON EMP TO PUBLIC"},
        {"CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;", "CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;"},
        {"create or replace procedure p is begin null; end;", "create or replace procedure p is begin null; end;"},
        {"Create\n  Or\tReplace\n package body pk is end;", "Create\n  Or\tReplace\n package body pk is end;"},
        {"create /* x */ function f return number is begin return 1; end;",
         "create /* x */ function f return number is begin return 1; end;"},
        {"CREATE TRIGGER T BEFORE INSERT ON X BEGIN NULL; END;", "CREATE TRIGGER T BEFORE INSERT ON X BEGIN NULL; END;"},
        {"create type t as object (a number);", "create type t as object (a number);"},
        {"CREATE VIEW V AS SELECT ' PROCEDURE ' P FROM DUAL;", "CREATE VIEW V AS SELECT ' PROCEDURE ' P FROM DUAL"},
        {"CREATE OR REPLACE VIEW V AS SELECT 1 X FROM DUAL;", "CREATE OR REPLACE VIEW V AS SELECT 1 X FROM DUAL"},
        {"begin\n  null;\nend;", "begin\n  null;\nend;"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", "DECLARE X NUMBER; BEGIN NULL; END;"},
        {"<<l>> begin null; end;", "<<l>> begin null; end;"},
        {"select 1 from dual", "select 1 from dual"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutFinalSemicolon(c.statement), c.sent) << c.statement.toStdString();
}

} // namespace
