// The text of a user command for one object (its placeholders and the escaping of values that
// other users write) and the name of a session's trace file.

#include "objects/zqusercmd.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

struct ExpandCase {
    const char* text;
    const char* caption;
    QStringList subItems;
    const char* expected; // nullptr: refused
};

TEST(UserCommandText, PlaceholdersAreReplacedInAnyCaseAndInTheirOrder)
{
    const QStringList emp = {"SCOTT", "TABLE", " ", "2020/01/01"};
    const ExpandCase cases[] = {
        {"SELECT COUNT(*) FROM &OWNER.&NAME", "EMP", emp, "SELECT COUNT(*) FROM SCOTT.EMP"},
        {"select '&name' from dual", "EMP", emp, "select 'EMP' from dual"},
        {"&Type &0 &oWnEr", "EMP", emp, "TABLE EMP SCOTT"},
        // Four sub-columns: 1 to 3 are numbered, the last has no number.
        {"[&1][&2][&3][&4]", "EMP", emp, "[SCOTT][TABLE][ ][&4]"},
        {"&&NAME & &X &NAMES", "EMP", emp, "&EMP & &X EMPS"},
        // The highest number first: with 14 sub-columns "&12" is column 12, "&1" column 1, and
        // the 14th has no number.
        {"&12/&1/&13/&14", "T", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"}, "L/A/M/A4"},
        // Fewer columns: "&12" is column 1 followed by "2".
        {"&12 &3", "T", {"O", "TY", "one"}, "O2 &3"},
        {"no placeholder", "EMP", emp, "no placeholder"},
        // A value is never read again as a placeholder.
        {"&TYPE", "EMP", {"SCOTT", "&NAME"}, "&NAME"},
    };
    for (const ExpandCase& c : cases)
        EXPECT_EQ(ExpandUserCommand(c.text, c.caption, c.subItems), QString(c.expected)) << c.text;
    EXPECT_TRUE(IsPerObjectCommand("a & b"));
    EXPECT_FALSE(IsPerObjectCommand("COMMIT"));
}

TEST(UserCommandText, ValuesWrittenByOthersCannotChangeTheStatement)
{
    const ExpandCase cases[] = {
        // Names outside a literal go in as identifiers: a lower-case table is quoted.
        {"SELECT COUNT(*) FROM &OWNER.&NAME", "emp", {"SCOTT", "TABLE"}, "SELECT COUNT(*) FROM SCOTT.\"emp\""},
        {"DROP TABLE &0", "X; DROP USER Y", {"SCOTT"}, "DROP TABLE \"X; DROP USER Y\""},
        // Inside a literal a value's quotes are doubled; a doubled quote of the text keeps the
        // literal open.
        {"SELECT '&NAME' FROM DUAL", "O'BRIEN", {"SCOTT"}, "SELECT 'O''BRIEN' FROM DUAL"},
        {"SELECT 'it''s &4' FROM DUAL", "T", {"O", "TY", "2", "x' OR '1'='1", "z"}, "SELECT 'it''s x'' OR ''1''=''1' FROM DUAL"},
        {"COMMENT ON TABLE &NAME IS '&5'", "T", {"O", "TY", "a", "b", "semi;colon\nline", "last"},
         "COMMENT ON TABLE T IS 'semi;colon\nline'"},
        // Outside a literal any other value with a quote, ";" or a line break is refused.
        {"SELECT &3 FROM DUAL", "T", {"O", "TY", "1; DROP TABLE X", "z"}, nullptr},
        {"SELECT &3 FROM DUAL", "T", {"O", "TY", "A'B", "z"}, nullptr},
        {"SELECT &TYPE FROM DUAL", "T", {"O", "A\nB"}, nullptr},
        {"SELECT &NAME FROM DUAL", "A\"B", {"O"}, nullptr},
        // A plain value comes out as written.
        {"SELECT &3 FROM DUAL", "T", {"O", "TY", "42", "z"}, "SELECT 42 FROM DUAL"},
    };
    for (const ExpandCase& c : cases) {
        if (c.expected)
            EXPECT_EQ(ExpandUserCommand(c.text, c.caption, c.subItems), QString(c.expected)) << c.text;
        else
            EXPECT_THROW(ExpandUserCommand(c.text, c.caption, c.subItems), EzqError) << c.text;
    }
}

// Hostile object names against commands whose literals, comments and quoted names a flip at every
// apostrophe misreads: the name either stays inside its token or is refused.
TEST(UserCommandText, HostileNamesStayInsideTheirToken)
{
    const QStringList row = {"SCOTT", "TABLE"};
    const ExpandCase cases[] = {
        {"-- don't forget\nBEGIN DBMS_STATS.GATHER_TABLE_STATS('&OWNER', '&NAME'); END;",
         "X'); EXECUTE IMMEDIATE 'DROP TABLE T'; --", row,
         "-- don't forget\nBEGIN DBMS_STATS.GATHER_TABLE_STATS('SCOTT', 'X''); EXECUTE IMMEDIATE ''DROP TABLE T''; --'); END;"},
        // An apostrophe in a block comment or a quoted name opens no literal.
        {"/* it's */ SELECT '&NAME' FROM \"it's\"", "A'B", row, "/* it's */ SELECT 'A''B' FROM \"it's\""},
        // A q-quoted literal: its apostrophes are text; a name that would close it is refused.
        {"SELECT q'[it's]', '&NAME' FROM DUAL", "A'B", row, "SELECT q'[it's]', 'A''B' FROM DUAL"},
        {"SELECT q'[&NAME]' FROM DUAL", "A;B--C", row, "SELECT q'[A;B--C]' FROM DUAL"},
        {"SELECT q'[&NAME]' FROM DUAL", "X]' FROM DUAL; DROP TABLE T; --", row, nullptr},
        {"SELECT Nq'{&NAME}' FROM DUAL", "A}'B", row, nullptr},
        // "]" alone does not close it: the literal ends at the text's own "]'".
        {"SELECT q'[&NAME]' FROM DUAL", "X]", row, "SELECT q'[X]]' FROM DUAL"},
        {"SELECT q'[&NAME x]' FROM DUAL", "X]", row, "SELECT q'[X] x]' FROM DUAL"},
        {"SELECT q'[&NAME'x]' FROM DUAL", "X]", row, nullptr},
        // Outside a literal a name is quoted as a name, whatever it holds.
        {"DROP TABLE &OWNER.&NAME", "T; DROP USER U", row, "DROP TABLE SCOTT.\"T; DROP USER U\""},
        {"ANALYZE TABLE &NAME COMPUTE STATISTICS", "T -- x", row, "ANALYZE TABLE \"T -- x\" COMPUTE STATISTICS"},
        {"ANALYZE TABLE &NAME COMPUTE STATISTICS", "T /* x", row, "ANALYZE TABLE \"T /* x\" COMPUTE STATISTICS"},
        {"ANALYZE TABLE &NAME COMPUTE STATISTICS", "A\nB", row, "ANALYZE TABLE \"A\nB\" COMPUTE STATISTICS"},
        {"ANALYZE TABLE &NAME COMPUTE STATISTICS", "q'[x]'", row, "ANALYZE TABLE \"q'[x]'\" COMPUTE STATISTICS"},
        // Inside a quoted name a name goes in as written; a double quote would end it.
        {"SELECT * FROM \"&OWNER\".\"&NAME\"", "emp; x", row, "SELECT * FROM \"SCOTT\".\"emp; x\""},
        {"SELECT * FROM \"&NAME\"", "A\" B", row, nullptr},
        // In a comment a name may not end it.
        {"-- for &NAME\nSELECT 1 FROM DUAL", "A\nDROP TABLE T", row, nullptr},
        {"-- for &NAME\nSELECT 1 FROM DUAL", "A'; --", row, "-- for A'; --\nSELECT 1 FROM DUAL"},
        {"/* &NAME */ SELECT 1 FROM DUAL", "A */ DROP TABLE T /*", row, nullptr},
        {"/* &NAME/ */ SELECT 1 FROM DUAL", "A*", row, nullptr},
        // Other values in code: a comment mark, also one made with the text around, is refused.
        {"SELECT 1-&3 FROM DUAL", "T", {"O", "TY", "-1", "z"}, nullptr},
        {"SELECT 1 &3 FROM DUAL", "T", {"O", "TY", "/* x", "z"}, nullptr},
        {"SELECT 2/&3 FROM DUAL", "T", {"O", "TY", "*x", "z"}, nullptr},
        {"SELECT 1-&3 FROM DUAL", "T", {"O", "TY", "1", "z"}, "SELECT 1-1 FROM DUAL"},
    };
    for (const ExpandCase& c : cases) {
        if (c.expected)
            EXPECT_EQ(ExpandUserCommand(c.text, c.caption, c.subItems), QString(c.expected)) << c.text << " / " << c.caption;
        else
            EXPECT_THROW(ExpandUserCommand(c.text, c.caption, c.subItems), EzqError) << c.text << " / " << c.caption;
    }
}

TEST(TraceFile, TheNameFollowsTheServerVersion)
{
    const struct {
        int dbVer;
        const char* spid;
        const char* expected;
    } cases[] = {
        {100200, " 4711 ", "ORCL_ora_4711"},
        {90000, "12", "ORCL_ora_12"},
        {89999, "4711", "ora04711"},
        {80100, "123456", "ora123456"},
        {80100, "x1", "ora00000"},
        {80000, "1A2B", "ora06699"},
        {73400, "1FFFF", "ora65535"},
        {80000, "zz", "ora00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceFileName(c.dbVer, "ORCL", c.spid), QString(c.expected)) << c.dbVer << c.spid;

    const QStringList paths = {"TEST=/t/", "orcl=/trace/orcl/", "other=/o/"};
    EXPECT_EQ(TraceFolder(paths, "ORCL"), "/trace/orcl/");
    EXPECT_EQ(TraceFolder(paths, "NONE"), "");

    EXPECT_EQ(ServerFileName("/u01/diag/rdbms/orcl/orcl/trace/orcl_ora_7.trc"), "orcl_ora_7.trc");
    EXPECT_EQ(ServerFileName("C:\\oracle\\udump\\orcl_ora_7.trc "), "orcl_ora_7.trc");
    EXPECT_EQ(ServerFileName("orcl_ora_7.trc"), "orcl_ora_7.trc");
    QStringList set = paths;
    SetDatabaseFolder(set, "Orcl", "/new/");
    SetDatabaseFolder(set, "NONE", "/n/");
    EXPECT_EQ(set, (QStringList{"TEST=/t/", "other=/o/", "Orcl=/new/", "NONE=/n/"}));
}

} // namespace
