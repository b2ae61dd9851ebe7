// The error locator against a code editor, a scripted dictionary and a table list standing in
// for the statement parser.

#include "app/zqdictquery.h"

#include "core/zqsub.h"
#include "controls/zqmemo.h"
#include "sqltext/zqerrloc.h"

#include <QSet>
#include <gtest/gtest.h>

#include "support/zqtest.h"

namespace {

// The tables ALL_TABLES lists, as "OWNER.TABLE", and the lookups made.
struct Dictionary {
    QSet<QString> tables;
    // Owner and table of each lookup, in the order made; the tests use it to see which names were
    // asked for and where the search stopped.
    QList<QVariantList> lookups;
    // Returns a query function that answers from tables and logs into lookups. It captures this,
    // so it must not outlive the Dictionary. One returned row means that the table exists, an
    // empty result that it is missing.
    TzqQueryFunc query()
    {
        return [this](const QString& sql, const QVariantList& params) {
            EXPECT_EQ(sql, "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME");
            lookups << params;
            TzqQueryRows rows;
            // The comparison is case-sensitive, as in the real dictionary, so a lookup succeeds
            // only if the locator has put the name into its stored case.
            if (tables.contains(params.value(0).toString() + "." + params.value(1).toString()))
                rows.append({params.value(1)});
            return rows;
        };
    }
};

// Makes a table lister that ignores the statement and returns a fixed result. The list is captured
// by value, so the lister stays valid after the temporary argument is gone.
TzqTableLister tablesOf(const QStringList& tables, bool parseFailed = false)
{
    return [=](const QString&) { return TzqStatementTables{tables, parseFailed}; };
}

class Locate : public ::testing::Test {
protected:
    // Puts the text into the memo and runs the locator with SCOTT as the default owner. The rows
    // count from 0 and last is included; a negative last means the last row of the memo, which is
    // known only after setText().
    void locate(const QString& text, const QString& error, const TzqTableLister& lister = tablesOf({}),
                int first = 0, int last = -1)
    {
        memo.setText(text);
        LocateSQLError(&memo, dict.query(), "SCOTT", first, last < 0 ? memo.lines() - 1 : last, error, lister);
    }
    TzqMemo memo;
    Dictionary dict;
};

TEST_F(Locate, InvalidIdentifierSelectsTheWholeWord)
{
    locate("SELECT EMPNO1X, EMPNO1 FROM EMP", "ORA-00904: \"EMPNO1\": invalid identifier");
    EXPECT_EQ(memo.SelText(), "EMPNO1");
    // "SELECT " takes columns 0 to 6 and "EMPNO1X, " columns 7 to 15, so the separate word starts
    // at 16. A plain text search would have stopped at 7.
    EXPECT_EQ(memo.SelStart(), 16) << "not inside EMPNO1X";
}

TEST_F(Locate, LettersWhoseUpperCaseIsLongerKeepThePositions)
{
    // "ß" upper-cases to "SS" in full case mapping; the rows must not grow under the search.
    locate("select straße, x from t", "ORA-00904: \"X\": invalid identifier");
    EXPECT_EQ(memo.SelText(), "x");
    // The ligature "ﬁ" would grow in the same way, to "FI". No table is listed in the dictionary,
    // so the name counts as missing and must be selected in full.
    locate("select * from straße_ﬁ", "ORA-00942: table or view does not exist", tablesOf({"straße_ﬁ"}));
    EXPECT_EQ(memo.SelText(), "straße_ﬁ");
}

TEST_F(Locate, AQualifiedIdentifierIsFoundWithItsDot)
{
    // The two quoted parts of the message are joined by a dot and compared with the rows in upper
    // case. "e.sal" on the first row is only the beginning of the wanted name and does not match.
    locate("select e.sal,\n       e.salx\n  from emp e", "ORA-00904: \"E\".\"SALX\": invalid identifier");
    EXPECT_EQ(memo.SelText(), "e.salx");
}

TEST_F(Locate, AnIdentifierNotFoundSelectsTheStatementsRows)
{
    const char* errors[] = {
        "ORA-00904: \"empno\": invalid identifier", // lower case never matches the upper-cased rows
        "ORA-00904 invalid identifier: EMPNO",     // a single colon: no identifier
        "ORA-00904: \"NOWHERE\": invalid identifier",
    };
    for (const char* error : errors) {
        // Rows 1 and 2 are the statement; "x" and "y" must stay outside the selection. As a row
        // follows, the selection includes the line break after "from emp".
        locate("x\nselect empno\nfrom emp\ny", error, tablesOf({}), 1, 2);
        EXPECT_EQ(memo.SelText(), "select empno\nfrom emp\n") << error;
    }
}

TEST_F(Locate, AMissingTableIsSelectedWhereItStandsAsAWord)
{
    locate("SELECT EMPNO FROM EMP", "ORA-00942: table or view does not exist", tablesOf({"EMP"}));
    EXPECT_EQ(memo.SelText(), "EMP");
    // EMPNO at column 7 also begins with EMP, but only the whole word at 18 matches.
    EXPECT_EQ(memo.SelStart(), 18);
    EXPECT_EQ(dict.lookups, QList<QVariantList>({{"SCOTT", "EMP"}}));
}

TEST_F(Locate, ASchemaPrefixNamesTheOwner)
{
    // The prefix is split off and upper-cased for the lookup, yet the selection covers the name as
    // written, prefix included.
    locate("SELECT * FROM scott.empx", "ORA-00942: table or view does not exist", tablesOf({"scott.empx"}));
    EXPECT_EQ(dict.lookups, QList<QVariantList>({{"SCOTT", "EMPX"}}));
    EXPECT_EQ(memo.SelText(), "scott.empx");
}

TEST_F(Locate, NamesAreLookedUpAsTheDictionaryKeepsThem)
{
    dict.tables = {"SCOTT.EMP", "SCOTT.MixedCase", "HR.JOBS"};
    // Unquoted names are upper-cased, a quoted one loses its quotes but keeps its case, and the
    // ";" left on "hr.jobs" is removed before the lookup.
    locate("select * from emp, \"MixedCase\", hr.jobs;", "ORA-00942: table or view does not exist",
           tablesOf({"emp", "\"MixedCase\"", "hr.jobs;"}));
    EXPECT_EQ(dict.lookups,
              QList<QVariantList>({{"SCOTT", "EMP"}, {"SCOTT", "MixedCase"}, {"HR", "JOBS"}}));
    EXPECT_FALSE(memo.hasSelectedText()) << "every table exists: nothing is selected";
}

TEST_F(Locate, AViewBeforeTheMissingTableCountsAsMissing)
{
    dict.tables = {"SCOTT.EMP"};
    // The names are checked in the order of the list and only against ALL_TABLES. EMP has a row
    // there and EMP_VIEW has none, so EMP_VIEW is selected ahead of DEPTX.
    locate("SELECT * FROM EMP, EMP_VIEW, DEPTX", "ORA-00942: table or view does not exist",
           tablesOf({"EMP", "EMP_VIEW", "DEPTX"}));
    EXPECT_EQ(memo.SelText(), "EMP_VIEW");
}

TEST_F(Locate, AMissingTableThatIsNoWordOfTheRowsIsPassedOver)
{
    // EMPX is missing from the dictionary, but the text holds it only as part of EMPXY. The search
    // therefore goes on to the next missing table instead of giving up.
    locate("SELECT * FROM EMPXY, DEPTX", "ORA-00942: table or view does not exist", tablesOf({"EMPX", "DEPTX"}));
    EXPECT_EQ(memo.SelText(), "DEPTX");
}

TEST_F(Locate, SubqueriesAreNoTables)
{
    locate("SELECT * FROM (SELECT 1 FROM DUAL) Q, DEPTX", "ORA-00942: table or view does not exist",
           tablesOf({"(SELECT 1 FROM DUAL)", "DUAL", "DEPTX"}));
    EXPECT_EQ(memo.SelText(), "DUAL");
    // The single lookup also shows that the search ends at the first missing table it can select:
    // DEPTX is never asked for.
    EXPECT_EQ(dict.lookups, QList<QVariantList>({{"SCOTT", "DUAL"}})) << "the subquery is not looked up";
}

TEST_F(Locate, AParseErrorSelectsTheRowsAndStillLooksUpTheTablesFoundBefore)
{
    // With no table to look up, the parse failure alone leads to selecting the rows. In the second
    // call a missing table is known, and it takes precedence over the failure.
    locate("SELECT * FROM EMP WHERE (", "ORA-00942: table or view does not exist", tablesOf({}, true));
    EXPECT_EQ(memo.SelText(), "SELECT * FROM EMP WHERE (");

    locate("SELECT * FROM EMPX WHERE (", "ORA-00942: table or view does not exist", tablesOf({"EMPX"}, true));
    EXPECT_EQ(memo.SelText(), "EMPX");
}

TEST_F(Locate, OnlyTheStatementsRowsAreSearched)
{
    locate("SELECT * FROM EMPX\nSELECT * FROM\nEMPX", "ORA-00942: table or view does not exist", tablesOf({"EMPX"}),
           1, 2);
    int row, col;
    // The selected text would be the same for the EMPX on row 0, so the row of the selection start
    // is what tells them apart.
    memo.RowColFromPos(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), &row, &col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(memo.SelText(), "EMPX");
}

TEST_F(Locate, TheStatementTextReachesTheParserJoinedWithCRLF)
{
    QString seen;
    // The lister stores the text it is given. Only rows 1 and 2 reach it, with CRLF between them
    // and none after the last, although the memo's text uses LF.
    locate("a\nSELECT *\nFROM T\nb", "ORA-00942: table or view does not exist", [&](const QString& text) {
        seen = text;
        return TzqStatementTables{};
    }, 1, 2);
    EXPECT_EQ(seen, "SELECT *\r\nFROM T");
}

// A word inside a comment or a string literal is not the one the server means, whatever quotes
// the comment holds and whatever line ends the text has.
TEST_F(Locate, CommentsQuotesAndLineEnds)
{
    // The row and column are where the selection must start, counted from 0. In the second case
    // the literal, the quoted name and their separators fill columns 7 to 24, so the bare EMPNO1
    // is at 25. In the third the doubled apostrophe does not end the literal, which runs over the
    // line end up to column 6 of row 1; the match is at column 9.
    const struct {
        const char* text;
        const char* error;
        int row, col;
    } cases[] = {
        {"-- don't use EMPNO1\nSELECT EMPNO1 FROM EMP", "ORA-00904: \"EMPNO1\": invalid identifier", 1, 7},
        {"SELECT 'EMPNO1', \"it's\", EMPNO1 FROM EMP", "ORA-00904: \"EMPNO1\": invalid identifier", 0, 25},
        {"SELECT 'it''s\rEMPNO1', EMPNO1\rFROM EMP", "ORA-00904: \"EMPNO1\": invalid identifier", 1, 9},
        {"/* it's\r\n EMPNO1 */ SELECT EMPNO1\r\nFROM EMP", "ORA-00904: \"EMPNO1\": invalid identifier", 1, 18},
        // The comment goes before the statement is taken apart: its apostrophe opens nothing.
        {"SELECT *\nFROM DEPTX D -- don't\nWHERE D.X = 1", "ORA-00942: table or view does not exist", 1, 5},
        {"SELECT *\rFROM EMP E, /* it's */ DEPTX D\rWHERE 1 = 1", "ORA-00942: table or view does not exist", 1, 23},
    };
    // EMP exists, so in the last case the search passes it over and reaches DEPTX behind the
    // comment.
    dict.tables = {"SCOTT.EMP"};
    for (const auto& c : cases) {
        // Uses the real parser instead of a fixed list, as the table cases depend on how comments
        // are treated before the statement is split.
        locate(c.text, c.error, ParsedStatementTables);
        int row = -1, col = -1;
        memo.RowColFromPos(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), &row, &col);
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(col, c.col) << c.text;
        EXPECT_TRUE(memo.SelText() == "EMPNO1" || memo.SelText() == "DEPTX") << c.text;
    }
}

TEST_F(Locate, OtherErrorsKeepASelectionOrSelectTheRows)
{
    memo.setText("select 1/0\nfrom dual");
    memo.SelectRange(0, 7, 0, 10);
    // Called directly, because locate() would set the text again and lose the selection made
    // above.
    LocateSQLError(&memo, dict.query(), "SCOTT", 0, 1, "ORA-01476: divisor is equal to zero", tablesOf({}));
    EXPECT_EQ(memo.SelText(), "1/0");

    locate("select 1/0\nfrom dual", "ORA-01476: divisor is equal to zero");
    // The same error without a selection falls back to all rows of the statement. The last row
    // ends the text, so no line break is selected after it.
    EXPECT_EQ(memo.SelText(), "select 1/0\nfrom dual");
}

TEST_F(Locate, LookupErrorsReachTheCaller)
{
    memo.setText("SELECT * FROM EMP");
    // Stands in for a connection that is lost during the lookup. It is passed to LocateSQLError()
    // directly, since locate() always queries the fixture's dictionary.
    const TzqQueryFunc failing = [](const QString&, const QVariantList&) -> TzqQueryRows {
        throw EzqError("ORA-03113: end-of-file on communication channel");
    };
    EXPECT_THROW(LocateSQLError(&memo, failing, "SCOTT", 0, 0, "ORA-00942: table or view does not exist",
                                tablesOf({"EMP"})),
                 EzqError);
}

} // namespace
