#include "sqltext/zqstripper.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

TEST(StripSQLComments, CasesWithAndWithoutTheCut)
{
    struct Case {
        QStringList lines;
        bool cut;
        QStringList expected;
    } cases[] = {
        {{"REM report", "", "SELECT A", "FROM T; -- end", "REMARK done"}, false, {"SELECT A", "FROM T; "}},
        {{"REM report", "", "SELECT A", "FROM T; -- end", "REMARK done"}, true, {"SELECT A", "FROM T"}},
        {{"  SELECT A\t", "\tFROM T  "}, false, {"SELECT A", "FROM T"}},
        {{"rem\tlower case", "Remark", "SELECT 1 FROM DUAL", "  ", "rem"}, false, {"SELECT 1 FROM DUAL"}},
        // REMARKS and REMOVE are no remark lines; a remark between statement lines stays.
        {{"REMARKS", "SELECT 1", "REM", "FROM DUAL", "REMOVE"}, false, {"REMARKS", "SELECT 1", "REM", "FROM DUAL", "REMOVE"}},
        {{"SELECT '--' X FROM T"}, false, {"SELECT '--' X FROM T"}},
        {{"SELECT \"A/*B\" X FROM T -- c"}, false, {"SELECT \"A/*B\" X FROM T "}},
        {{"SELECT \"it's\" FROM T -- c"}, false, {"SELECT \"it's\" FROM T "}},
        {{"SELECT A /* one */ , B"}, false, {"SELECT A  , B"}},
        {{"SELECT A /* one */ , B /* two */ /**/, C"}, false, {"SELECT A  , B  , C"}},
        {{"SELECT A /* first", "second", "third */ FROM T"}, false, {"SELECT A ", "", " FROM T"}},
        {{"SELECT 1 FROM DUAL;", "SELECT 2 FROM DUAL"}, true, {"SELECT 1 FROM DUAL"}},
        {{"SELECT ';' /* ; */ FROM T", "WHERE A = 1; SELECT 2", "FROM U"}, true, {"SELECT ';'  FROM T", "WHERE A = 1"}},
        {{"SELECT 1 FROM DUAL;", "SELECT 2 FROM DUAL"}, false, {"SELECT 1 FROM DUAL;", "SELECT 2 FROM DUAL"}},
        // Where a comment is removed its neighbours meet and are examined again.
        {{"SELECT A -/* x */- B"}, false, {"SELECT A "}},
        {{"SELECT A //* x */* B */ C"}, false, {"SELECT A  C"}},
        // A quote opened on an earlier line is still open when a later line holds a comment.
        {{"INSERT INTO T VALUES ('a", "--b', 1) /* c */;"}, true, {"INSERT INTO T VALUES ('a", "--b', 1) "}},
        // Apostrophes inside comments and quoted names open no literal.
        {{"SELECT A -- don't", "FROM T WHERE B = 'x' -- c"}, false, {"SELECT A ", "FROM T WHERE B = 'x' "}},
        {{"SELECT A /* it's */, \"it's\" -- c", "FROM T; -- x"}, true, {"SELECT A , \"it's\" ", "FROM T"}},
        // Lines split at LF keep the CR of a CR LF; a line may still hold LF or CR line ends.
        {{"SELECT A -- c\r", "FROM T\r"}, false, {"SELECT A ", "FROM T"}},
        {{"SELECT A -- c\nFROM T -- d\nWHERE B = 1"}, false, {"SELECT A \nFROM T \nWHERE B = 1"}},
        {{"SELECT A -- c\rFROM T; SELECT 2"}, true, {"SELECT A \rFROM T"}},
        {{"SELECT A -/* x */- c\nFROM T"}, false, {"SELECT A \nFROM T"}},
        // A q-quoted literal: a lone quote inside closes nothing, only its delimiter and a quote.
        {{"SELECT q'[it's; -- x]' A, Q'<a>' B FROM T; SELECT 2"}, true, {"SELECT q'[it's; -- x]' A, Q'<a>' B FROM T"}},
        {{"SELECT nq'!a;", "b'!' FROM T; X"}, true, {"SELECT nq'!a;", "b'!' FROM T"}},
        {{"SELECT seq'x;' FROM T; X"}, true, {"SELECT seq'x;' FROM T"}},
        // Comment lines before the code are no code: a REM line after them is a remark, and its
        // quote opens nothing that would carry the cut past the first ";".
        {{"-- header", "REM it's", "SELECT 1 FROM DUAL;", "DROP TABLE T"}, true, {"SELECT 1 FROM DUAL"}},
        {{"/* banner", "  it's */", "", "REMARK don't", "SELECT 1 FROM DUAL; DROP TABLE T"}, true, {"SELECT 1 FROM DUAL"}},
        {{"-- header", "REM setup", "SELECT A", "FROM T"}, false, {"SELECT A", "FROM T"}},
        {{}, true, {}},
        {{"", "REM x", "  \t"}, false, {}},
    };
    for (Case& c : cases) {
        QStringList lines = c.lines;
        StripSQLComments(lines, c.cut);
        EXPECT_EQ(lines, c.expected) << c.lines.join("|").toStdString() << (c.cut ? " (cut)" : "");
    }
}
