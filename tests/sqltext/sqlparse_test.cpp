/*
 * Feeds SQL text to ParseSQL and checks the statement kind and the lists it fills: columns,
 * tables, conditions, grouping and ordering. The parse() helper turns the output arguments and a
 * possible ESQLParseError into one Parsed value, which the tables of cases are compared with. The
 * error text passed in also selects the strict or lenient mode, so each case names its mode.
 * Further tests fix what remains in the lists after an error and when no statement is recognised.
 */
#include "sqltext/zqsqlparse.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using Pairs = QStringList; // "name|alias" per item

// Gives the pairs as plain strings, so a whole list can be compared with a literal in a case row.
Pairs pairs(const TzqParseList& list)
{
    Pairs result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.ObjectName(i) + "|" + list.Alias(i);
    return result;
}

struct Parsed {
    // Keeps this value when ParseSQL throws, since the assignment in parse() is then never
    // reached.
    TzqSQLType kind = sqltNone;
    // Optional, because the lenient message equals a default QString: a plain string could not
    // tell that error from no error.
    std::optional<QString> error; // the message of ESQLParseError
    Pairs columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
};

// Runs one parse on fresh lists, so no case sees items of an earlier one.
Parsed parse(const QString& sql, const QString& errorText)
{
    TzqParseList columns, tables, orderBy;
    Parsed p;
    // A leftover value shows whether ParseSQL sets the name itself: rows without a view expect an
    // empty name, not "stale".
    p.viewName = "stale";
    try {
        p.kind = ParseSQL(sql, columns, tables, orderBy, p.where, p.groupBy, p.having, errorText, p.viewName);
    } catch (const ESQLParseError& e) {
        p.error = e.message();
    }
    // The lists are read after the try block, so items stored before an exception are reported as
    // well.
    p.columns = pairs(columns);
    p.tables = pairs(tables);
    p.orderBy = pairs(orderBy);
    return p;
}

const QString kStrict = QStringLiteral("该SQL不能解析。");
// The same SQL can give different results in the two modes: "WHERE X IN (1, 2)" parses in strict
// mode with "(1, 2)" as one token, but raises in lenient mode after X and IN are stored.
const QString kLenient;

struct Case {
    const char* sql;
    // A reference, so it must name an object that outlives the case table; the rows use the two
    // constants above.
    const QString& mode;
    TzqSQLType kind;
    bool raises;
    Pairs columns, tables;
    QStringList where;
    // The members from here on have defaults, so a row may stop early. A row that needs a later
    // member fills the ones between with {}.
    Pairs orderBy = {};
    QStringList groupBy = {}, having = {};
    QString viewName = {};
};

TEST(ParseSQL, StatementsAndTheirLists)
{
    // The alias half of a pair depends on the clause. In a select list it is the last token, so
    // "B.Y Y2" gives "B.Y|Y2" and "DISTINCT A" gives "DISTINCT|A". In UPDATE and INSERT it is the
    // value: "(A, B) VALUES (1, 'x')" gives "A|1" and "B|'x'", and without a column list the names
    // are empty. In ORDER BY it is the direction. Commas inside parentheses or quotes do not
    // split, so "F(1, 2)" stays one value.
    const Case cases[] = {
        {"SELECT A.X, B.Y Y2 FROM T1 A, T2 B WHERE A.ID = B.ID ORDER BY 1 DESC", kStrict, sqltSelect, false,
         {"A.X|", "B.Y|Y2"}, {"T1|A", "T2|B"}, {"A.ID", "=", "B.ID"}, {"1|DESC"}},
        {"select a from t", kStrict, sqltSelect, false, {"a|"}, {"t|"}, {}},
        {"SELECT DISTINCT A, B FROM T", kStrict, sqltSelect, false, {"DISTINCT|A", "B|"}, {"T|"}, {}},
        // The alias is the last token of an item; AS stays with the name.
        {"SELECT A + B, C AS D, COUNT(*), X.Y FROM S.T", kStrict, sqltSelect, false,
         {"A +|B", "C AS|D", "COUNT(*)|", "X.Y|"}, {"S.T|"}, {}},
        {"SELECT COUNT(*) CNT FROM T GROUP BY X HAVING COUNT(*)>1", kStrict, sqltSelect, false,
         {"COUNT(*)|CNT"}, {"T|"}, {}, {}, {"X"}, {"COUNT", "(*)", ">1"}},
        {"SELECT A FROM T GROUP BY A, B ORDER BY A, B DESC", kStrict, sqltSelect, false,
         {"A|"}, {"T|"}, {}, {"A|", "B|DESC"}, {"A", "B"}},
        {"SELECT * FROM T1 A LEFT OUTER JOIN T2 B ON A.ID = B.ID", kStrict, sqltSelect, false,
         {"*|"}, {"T1|A", "T2|B"}, {"A.ID", "=", "B.ID"}},
        {"SELECT * FROM T1 INNER JOIN T2 ON T1.ID = T2.ID", kStrict, sqltSelect, false,
         {"*|"}, {"T1|", "T2|"}, {"T1.ID", "=", "T2.ID"}},
        // A second JOIN after an ON condition is not recognised.
        {"SELECT A FROM T1 A JOIN T2 B ON A.ID=B.ID JOIN T3 C ON B.ID=C.ID", kStrict, sqltSelect, false,
         {"A|"}, {"T1|A", "T2|B"}, {"A.ID", "=", "B.ID", "JOIN", "T3", "C", "ON", "B.ID", "=", "C.ID"}},
        {"SELECT A FROM (SELECT B FROM U) X", kStrict, sqltSelect, false, {"A|"}, {"(SELECT B FROM U)|X"}, {}},
        {"SELECT A FROM T WHERE A.ID = B.ID AND NAME LIKE 'X%' AND F(X)<>1", kStrict, sqltSelect, false,
         {"A|"}, {"T|"}, {"A.ID", "=", "B.ID", "AND", "NAME", "LIKE", "'X%'", "AND", "F", "(X)", "<>", "1"}},
        {"SELECT A FROM T WHERE X IN (1, 2)", kStrict, sqltSelect, false, {"A|"}, {"T|"}, {"X", "IN", "(1, 2)"}},
        {"UPDATE T SET A = 1, B = 'x' WHERE C = 2", kStrict, sqltUpdate, false,
         {"A|1", "B|'x'"}, {"T|"}, {"C", "=", "2"}},
        {"INSERT INTO T (A, B) VALUES (1, 'x')", kStrict, sqltInsert, false, {"A|1", "B|'x'"}, {"T|"}, {}},
        {"INSERT INTO S.T(A,B) VALUES (F(1, 2), 'a,b')", kStrict, sqltInsert, false, {"A|F(1, 2)", "B|'a,b'"}, {"S.T|"}, {}},
        {"INSERT INTO T VALUES (1, 2)", kStrict, sqltInsert, false, {"|1", "|2"}, {"T|"}, {}},
        {"DELETE FROM T WHERE X = 1", kStrict, sqltDelete, false, {}, {"T|"}, {"X", "=", "1"}},
        {"CREATE VIEW V AS SELECT A FROM T", kStrict, sqltCreateView, false, {"A|"}, {"T|"}, {}, {}, {}, {}, "V"},
        // The view name keeps its quotes.
        {"CREATE VIEW \"MyView\" AS SELECT A FROM T", kStrict, sqltCreateView, false,
         {"A|"}, {"T|"}, {}, {}, {}, {}, "\"MyView\""},
        // Keywords are found anywhere, without word boundaries.
        {"CREATE OR REPLACE VIEW V AS SELECT A FROM T", kStrict, sqltSelect, false, {"A|"}, {"T|"}, {}},
        // A "/" alone on its line ends a strict statement; lenient mode parses on.
        {"SELECT A FROM T\r\n/\r\nSELECT B FROM U", kStrict, sqltSelect, false, {"A|"}, {"T|"}, {}},
        {"SELECT A FROM T\r\n/\r\nSELECT B FROM U", kLenient, sqltSelect, false,
         {"A|", "B|"}, {"T\r\n/|", "U|"}, {}},
        {"SELECT A / B FROM T", kStrict, sqltSelect, false, {"A|"}, {}, {}},
        {"SELECT A FROM T X\nUPDATE U SET B = 1", kLenient, sqltSelect, false, {"A|", "B|1"}, {"T|X", "U|"}, {}},
        {"SELECT (A FROM T", kLenient, sqltSelect, false, {"(A|"}, {"T|"}, {}},
        // An apostrophe inside a quoted name is part of it.
        {"SELECT \"it's\" X, 'Keep' FROM T WHERE \"a'b\" = 'c'", kStrict, sqltSelect, false,
         {"\"it's\"|X", "'Keep'|"}, {"T|"}, {"\"a'b\"", "=", "'c'"}},
        // LF line ends.
        {"SELECT A,\nB\nFROM T\nWHERE X = 1", kStrict, sqltSelect, false, {"A|", "B|"}, {"T|"}, {"X", "=", "1"}},
        // The formatter's layout: commas lead the lines.
        {"SELECT A.X X1\n      ,SUM(A.Y) TOTAL \n      ,B\n  FROM T A\n ORDER BY X1 DESC\n      ,B", kStrict, sqltSelect,
         false, {"A.X|X1", "SUM(A.Y)|TOTAL", "B|"}, {"T|A"}, {}, {"X1|DESC", "B|"}},
        {"SELECT A FROM T\n/\nSELECT B FROM U", kStrict, sqltSelect, false, {"A|"}, {"T|"}, {}},
        {"SELECT A FROM T\r/\rSELECT B FROM U", kStrict, sqltSelect, false, {"A|"}, {"T|"}, {}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(QString::fromUtf8(c.sql), c.mode);
        // Adds the SQL text to the message of any check that fails in this pass of the loop.
        SCOPED_TRACE(c.sql);
        EXPECT_FALSE(p.error.has_value());
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.tables, c.tables);
        EXPECT_EQ(p.where, c.where);
        EXPECT_EQ(p.orderBy, c.orderBy);
        EXPECT_EQ(p.groupBy, c.groupBy);
        EXPECT_EQ(p.having, c.having);
        EXPECT_EQ(p.viewName, c.viewName);
    }
}

// The lists are not rolled back when ParseSQL raises. For "INSERT INTO T (A, B) VALUES (1)" the
// columns A and B and the table T are already stored when the missing second value is found, and
// they stay without values.
TEST(ParseSQL, ErrorsKeepWhatWasStoredBefore)
{
    const Case cases[] = {
        {"INSERT INTO T (A, B) VALUES (1)", kStrict, sqltNone, true, {"A|", "B|"}, {"T|"}, {}},
        {"SELECT A FROM T WHERE X IN (1, 2)", kLenient, sqltNone, true, {"A|"}, {"T|"}, {"X", "IN"}},
        {"SELECT A FROM T UNION SELECT B FROM U", kStrict, sqltNone, true, {"A|"}, {}, {}},
        {"SELECT A FROM T FOR UPDATE", kLenient, sqltNone, true, {"A|"}, {}, {}},
        // The open item is stored before the open quote or parenthesis is reported.
        {"SELECT 'A FROM T", kStrict, sqltNone, true, {"'A FROM T|"}, {}, {}},
        {"SELECT 'A FROM T", kLenient, sqltNone, true, {"'A FROM T|"}, {}, {}},
        {"SELECT (A FROM T", kStrict, sqltNone, true, {"(A FROM T|"}, {}, {}},
        {"SELECT A) FROM T", kStrict, sqltNone, true, {}, {}, {}},
        {"SELECT 1 WHERE X = 1", kStrict, sqltNone, true, {}, {}, {}},
        {"SELECT A FROM T ORDER BY A HAVING X", kStrict, sqltNone, true, {"A|"}, {"T|"}, {}},
        {"SELECT A FROM T GROUP BY A HAVING X = 1, 2", kStrict, sqltNone, true, {"A|"}, {"T|"}, {}, {}, {"A"}, {"X", "="}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(QString::fromUtf8(c.sql), c.mode);
        SCOPED_TRACE(c.sql);
        // ASSERT stops the test here, because the next check dereferences the optional.
        ASSERT_TRUE(p.error.has_value());
        // The exception carries the errorText argument unchanged.
        EXPECT_EQ(*p.error, c.mode);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.tables, c.tables);
        EXPECT_EQ(p.where, c.where);
        EXPECT_EQ(p.orderBy, c.orderBy);
        EXPECT_EQ(p.groupBy, c.groupBy);
        EXPECT_EQ(p.having, c.having);
    }
}

// Text without a known statement is no error, even in strict mode: the result is sqltNone and
// nothing is thrown.
TEST(ParseSQL, TextWithoutStatementKeywordLeavesTheListsAlone)
{
    TzqParseList columns, tables, orderBy;
    // Items put in beforehand show that the lists are not cleared on this path, whereas the view
    // name is.
    columns.Add("KEEP", "");
    QStringList where{"W"}, groupBy, having;
    QString viewName = "old";
    EXPECT_EQ(ParseSQL("BEGIN NULL; END;", columns, tables, orderBy, where, groupBy, having, kStrict, viewName),
              sqltNone);
    EXPECT_EQ(pairs(columns), Pairs({"KEEP|"}));
    EXPECT_EQ(where, QStringList({"W"}));
    EXPECT_TRUE(tables.Count() == 0 && orderBy.Count() == 0 && groupBy.isEmpty() && having.isEmpty());
    EXPECT_EQ(viewName, "");
}

} // namespace
