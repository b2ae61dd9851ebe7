/*
 * Checks the functions that build new statements around a query's text: finding its own ORDER BY,
 * adding a sort, limiting rows and computing aggregates. The sort depends on the search, because a
 * statement that is already ordered must become a subquery before it can take another clause.
 * Wrapped text is followed by a line end, so a trailing "--" comment cannot hide the closing
 * bracket. The last test covers quoting of output values.
 */
#include "frames/zqdatasql.h"

#include "core/zqoption.h"

#include <gtest/gtest.h>

TEST(DataQueryText, FindsOnlyTheStatementsOwnOrderBy)
{
    const struct {
        const char* sql;
        // Zero-based index of the word ORDER, or -1. "SELECT * FROM EMP " is 18 characters long,
        // so ORDER starts at 18.
        int pos;
    } cases[] = {
        {"SELECT * FROM EMP ORDER BY 1", 18},
        {"select * from emp order  by ename", 18},
        {"SELECT * FROM EMP ORDER\n BY 1", 18},
        {"SELECT * FROM EMP -- ORDER BY 1", -1},
        {"SELECT * FROM EMP /* ORDER BY 1 */", -1},
        {"SELECT 'ORDER BY' FROM EMP", -1},
        {"SELECT \"ORDER BY\" FROM EMP", -1},
        {"SELECT q'[ORDER BY]' FROM EMP", -1},
        {"SELECT * FROM (SELECT * FROM EMP ORDER BY 1)", -1},
        {"SELECT ROW_NUMBER() OVER (ORDER BY SAL) FROM EMP", -1},
        {"SELECT BORDER BY_X FROM EMP", -1},
        {"SELECT * FROM EMP CONNECT BY PRIOR A = B ORDER SIBLINGS BY 1", 41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TopLevelOrderByPos(c.sql), c.pos) << c.sql;
}

TEST(DataQueryText, SortClauseStandsOnItsOwnLineOrWrapsAnOrderedStatement)
{
    // An empty sort key returns the text unchanged, even with descending set.
    EXPECT_EQ(SortedQueryText("SELECT * FROM EMP", "", true), "SELECT * FROM EMP");
    EXPECT_EQ(SortedQueryText("SELECT * FROM EMP", "2", false), "SELECT * FROM EMP\n ORDER BY 2");
    // A trailing comment cannot swallow the clause.
    EXPECT_EQ(SortedQueryText("SELECT * FROM EMP -- all\n", "3", true), "SELECT * FROM EMP -- all\n ORDER BY 3 DESC");
    EXPECT_EQ(SortedQueryText("SELECT * FROM EMP order by 1", "2", true),
              "SELECT * FROM (\nSELECT * FROM EMP order by 1\n) ORDER BY 2 DESC");
    EXPECT_EQ(SortedQueryText("SELECT 'ORDER BY' X FROM EMP", "1", false), "SELECT 'ORDER BY' X FROM EMP\n ORDER BY 1");
}

TEST(DataQueryText, RowLimitAndAggregates)
{
    // The limit goes outside the ordered query because Oracle numbers ROWNUM before sorting at the
    // same level; inside, it would cut off arbitrary rows.
    EXPECT_EQ(RowLimitQueryText("SELECT * FROM EMP\n ORDER BY 2", 50),
              "SELECT * FROM (SELECT * FROM EMP\n ORDER BY 2\n) WHERE ROWNUM <= 50");
    EXPECT_EQ(RowLimitQueryText("SELECT * FROM EMP", -1), "SELECT * FROM EMP");
    EXPECT_EQ(AggregateQueryText("SUM", "SAL", "  SELECT * FROM EMP -- x\n"), "SELECT SUM(SAL) FROM (SELECT * FROM EMP -- x\n)");
    EXPECT_EQ(AggregateQueryText("MAX", "Sal", "SELECT * FROM T"), "SELECT MAX(\"Sal\") FROM (SELECT * FROM T\n)");
    EXPECT_EQ(CountQueryText("SELECT * FROM T"), "SELECT COUNT(*) FROM (SELECT * FROM T\n)");
}

TEST(DataQueryText, OutputTextQuotesOnlyTabsLineEndsAndQuotes)
{
    EXPECT_EQ(QuoteOutputText("a,b"), "a,b");
    EXPECT_EQ(QuoteOutputText("ab\"c"), "\"ab\"\"c\"");
    // CR LF and a lone CR both become LF, while the tab is kept inside the quotes.
    EXPECT_EQ(QuoteOutputText("a\r\nb\rc\td"), "\"a\nb\nc\td\"");
    EXPECT_EQ(QuoteOutputText(""), "");
}
