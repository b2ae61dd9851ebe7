// The data page's SELECT, row-limit check, history and condition rows, without a window.

#include "frames/zqdatapagesql.h"

#include "core/zqoption.h"

#include <gtest/gtest.h>

namespace {

// Cells are positional: 0 is Equal, 1 NotEqual, 2 Lower, 3 Upper, 4 Like and 5 Sort. A short list
// leaves the remaining cells as TWhereRow made them, and entries past the sixth are dropped, so a
// condition must be padded with empty strings up to its place.
TWhereRow Row(const QString& name, const QStringList& cells = {})
{
    TWhereRow row;
    row.Name = name;
    for (int i = 0; i < cells.size() && i < 6; ++i)
        row.Cells[i] = cells[i];
    return row;
}

// One flag switches both TO_CHAR forms and ROWID, which is how the table and view editors differ
// here. "Low" is in mixed case so that the condition cases can show when a name needs quotes.
TDataPageSpec Emp(bool table)
{
    TDataPageSpec spec;
    spec.Schema = "SCOTT";
    spec.Name = "EMP";
    spec.ShowFld = {"ID", "NAME", "TS", "NOTE", "Low"};
    spec.Columns = {{"ID", "NUMBER"}, {"NAME", "VARCHAR2"}, {"TS", "TIMESTAMP(6)"}, {"NOTE", "CLOB"}, {"Low", "NUMBER"}};
    spec.ToCharForms = table;
    spec.RowId = table;
    for (const QString& c : spec.ShowFld)
        spec.Rows << Row(c);
    return spec;
}

TEST(DataPageSQL, SelectListAndFromPerEditor)
{
    TDataPageSpec table = Emp(true);
    EXPECT_EQ(MakeDataSQL(table), "SELECT \"ID\", \"NAME\", TO_CHAR(\"TS\") \"TS\", \"NOTE\", \"Low\", ROWID FROM \"SCOTT\".\"EMP\"");
    table.ClobToChar = true;
    table.RowId = false; // copying
    EXPECT_EQ(MakeDataSQL(table),
              "SELECT \"ID\", \"NAME\", TO_CHAR(\"TS\") \"TS\", TO_CHAR(\"NOTE\") \"NOTE\", \"Low\" FROM \"SCOTT\".\"EMP\"");
    TDataPageSpec view = Emp(false);
    // ClobToChar changes nothing while ToCharForms is off: NOTE stays a bare column, as does TS.
    view.ClobToChar = true;
    EXPECT_EQ(MakeDataSQL(view), "SELECT \"ID\", \"NAME\", \"TS\", \"NOTE\", \"Low\" FROM \"SCOTT\".\"EMP\"");
    // Double quotes inside names are doubled; a name not in the column grid is quoted as it is.
    TDataPageSpec odd = Emp(true);
    odd.Schema = "A\"B";
    odd.ShowFld = {"X\"Y"};
    EXPECT_EQ(MakeDataSQL(odd), "SELECT \"X\"\"Y\", ROWID FROM \"A\"\"B\".\"EMP\"");
}

TEST(DataPageSQL, ConditionsBoundsAndFreeCondition)
{
    struct Case {
        QList<TWhereRow> rows;
        QString free;
        QString where;
    };
    // Texts are compared to the last blank. Grid conditions end in a space and the free one is
    // joined with " AND ", hence the two spaces in the first case; a free condition alone gets
    // neither. LIKE is written ahead of the bounds, and two bounds merge into one BETWEEN. Unlike
    // the select list, conditions quote a name only when it needs it: ID stays bare, "Low" does
    // not.
    const Case cases[] = {
        {{Row("ID", {"10"})}, "NAME IS NOT NULL", " WHERE ID = 10  AND NAME IS NOT NULL"},
        {{Row("ID", {"10", "20"})}, "", " WHERE ID = 10 AND ID <> 20 "},
        {{Row("ID", {"", "", "1"})}, "", " WHERE ID >= 1 "},
        {{Row("ID", {"", "", "", "9"})}, "", " WHERE ID <= 9 "},
        {{Row("ID", {"", "", "1", "9"})}, "", " WHERE ID BETWEEN 1 AND 9 "},
        {{Row("NAME", {"", "", "'A'", "'M'", "'B%'"})}, "", " WHERE NAME LIKE 'B%' AND NAME BETWEEN 'A' AND 'M' "},
        {{Row("ID", {"1"}), Row("NAME"), Row("Low", {"", "", "", "5"})}, "", " WHERE ID = 1 AND \"Low\" <= 5 "},
        {{Row("ID")}, "ID > 3", " WHERE ID > 3"},
        {{Row("ID")}, "", ""},
    };
    for (const Case& c : cases) {
        TDataPageSpec spec = Emp(false);
        spec.ShowFld = {"ID"};
        spec.Rows = c.rows;
        spec.FreeCondition = c.free;
        EXPECT_EQ(MakeDataSQL(spec), "SELECT \"ID\" FROM \"SCOTT\".\"EMP\"" + c.where) << c.where.toStdString();
    }
}

TEST(DataPageSQL, SortKeysAreRenumbered)
{
    TDataPageSpec spec = Emp(false);
    spec.ShowFld = {"A"};
    // Keys sort by number, not as text: D has only a direction and goes first, then B with 1, A
    // with 2 and E with 10. C's "x" holds neither number nor direction, so it adds no key.
    spec.Rows = {Row("A", {"", "", "", "", "", "2"}), Row("B", {"", "", "", "", "", " 1 desc"}),
                 Row("C", {"", "", "", "", "", "x"}), Row("D", {"", "", "", "", "", "desc"}),
                 Row("E", {"", "", "", "", "", "10"})};
    EXPECT_EQ(MakeDataSQL(spec), "SELECT \"A\" FROM \"SCOTT\".\"EMP\" ORDER BY D DESC,B DESC,A,E");
    QStringList cells;
    // MakeDataSQL writes the new ranks back into the rows it was given, so the cells are read
    // after the call. A's 2 becomes 3 because D and B precede it, and C's unusable cell is
    // emptied.
    for (TWhereRow& r : spec.Rows)
        cells << r.Sort();
    EXPECT_EQ(cells, QStringList({"3", "2 DESC", "", "1 DESC", "4"}));
    // Sorting and a grid condition together; the free condition stays before ORDER BY.
    TDataPageSpec both = Emp(true);
    both.ShowFld = {"ID"};
    both.Rows = {Row("ID", {"1", "", "", "", "", "1"})};
    both.FreeCondition = "ROWNUM < 5";
    EXPECT_EQ(MakeDataSQL(both), "SELECT \"ID\", ROWID FROM \"SCOTT\".\"EMP\" WHERE ID = 1  AND ROWNUM < 5 ORDER BY ID");
}

TEST(DataPageSQL, RowLimit)
{
    // The largest accepted value is 2^64 - 1; one more overflows and is refused below. Empty text
    // is valid, but a single space is not.
    for (const char* ok : {"", "1", "999999999", "18446744073709551615"})
        EXPECT_TRUE(RowLimitValid(ok)) << ok;
    for (const char* bad : {"0", "1.5", "abc", "-1", " ", "18446744073709551616"})
        EXPECT_FALSE(RowLimitValid(bad)) << bad;
}

TEST(DataPageSQL, HistoryKeepsTwentyNewestFirst)
{
    QStringList items{"a = 1", "B = 2", "c = 3"};
    // Duplicates are matched without regard to case: the new spelling replaces "B = 2" and moves
    // to the front.
    MoveToHistory(items, "b = 2");
    EXPECT_EQ(items, QStringList({"b = 2", "a = 1", "c = 3"}));
    // The three earlier entries and 30 new ones exceed the limit of 20, so X = 29 down to X = 10
    // remain.
    for (int i = 0; i < 30; ++i)
        MoveToHistory(items, QString("X = %1").arg(i));
    EXPECT_EQ(items.size(), 20);
    EXPECT_EQ(items.first(), "X = 29");
    EXPECT_EQ(items.last(), "X = 10");
}

TEST(DataPageSQL, RowsRebuiltByNameAndQuoted)
{
    const QList<TWhereRow> old{Row("A", {"1", "", "", "", "", "1"}), Row("GONE", {"9"}), Row("D", {"x"})};
    // The new name list decides order and membership; old cells follow their name. GONE is dropped
    // and NEW starts blank.
    QList<TWhereRow> rows = RebuildWhereRows(old, {"D", "A", "NEW"});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Name, "D");
    EXPECT_EQ(rows[0].Equal(), "x");
    EXPECT_EQ(rows[1].Sort(), "1");
    EXPECT_EQ(rows[2].Equal(), "");

    QList<TWhereRow> q{Row("S", {"10", "'a'", "x", "", "b%"}), Row("D", {"2001", "x", "TO_DATE('2001','YYYY')", "3", "y"}),
                       Row("V", {"5"}), Row("N", {"7"})};
    // Types are matched to rows by position, so both lists must keep the same order. Text already
    // in quotes is not quoted again, and a date bound that calls TO_DATE stays an expression.
    AutoQuoteConditions(q, {"VARCHAR2", "DATE", "VIRTUAL", "NUMBER"}, TableQuotedTypes());
    EXPECT_EQ(q[0].Equal(), "'10'");
    EXPECT_EQ(q[0].NotEqual(), "'a'");
    EXPECT_EQ(q[0].Lower(), "'x'");
    EXPECT_EQ(q[0].Like(), "'b%'");
    EXPECT_EQ(q[1].Equal(), "'2001'");
    EXPECT_EQ(q[1].NotEqual(), "x") << "<> of a date stays";
    EXPECT_EQ(q[1].Lower(), "TO_DATE('2001','YYYY')");
    EXPECT_EQ(q[1].Upper(), "'3'");
    EXPECT_EQ(q[1].Like(), "y");
    EXPECT_EQ(q[2].Equal(), "'5'") << "VIRTUAL is a string type for the table";
    EXPECT_EQ(q[3].Equal(), "7");
    QList<TWhereRow> v{Row("V", {"5"})};
    AutoQuoteConditions(v, {"VIRTUAL"}, ViewQuotedTypes());
    EXPECT_EQ(v[0].Equal(), "5") << "but not for the view";

    QStringList show{"A", "GONE"};
    PruneShowFields(show, {"A", "B"});
    EXPECT_EQ(show, QStringList({"A"}));
    // When no shown field survives, the whole column list is taken, so the SELECT list does not
    // end up empty.
    show = {"GONE"};
    PruneShowFields(show, {"A", "B"});
    EXPECT_EQ(show, QStringList({"A", "B"}));
}

} // namespace
