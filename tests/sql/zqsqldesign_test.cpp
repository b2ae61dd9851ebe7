// The query builder's design without a window: boxes and aliases, the statement written from a
// design (golden texts), statements read back into designs, and the grid's editing rules.

#include "sql/zqsqldesign.h"

#include "core/zqoption.h"
#include "sqltext/zqformat.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// A design whose boxes take their columns from a small dictionary of SCOTT's.
class Design : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.UserName = "SCOTT";
        model.LoadColumns = [this](TzqSQLBuildBox& box) {
            ++loads;
            if (box.IsSubquery())
                throw std::runtime_error("no subqueries here");
            const auto it = dictionary.find(box.TableName);
            if (it == dictionary.end())
                return;
            for (const QString& c : it->second) {
                box.Items << c;
                box.Keys << (c == "EMPNO" || (c == "DEPTNO" && box.TableName == "DEPT"));
            }
        };
    }
    static QStringList Row(const QString& expr, const QString& alias, bool show, const QString& sort = {},
                           const QString& pos = {}, const QString& group = {}, const QString& where = {})
    {
        return {expr, alias, show ? "1" : "", sort, pos, group, where};
    }
    // The worked example: EMP a and DEPT b joined a.DEPTNO = b.DEPTNO(+).
    TzqDesignRows Example()
    {
        model.AddTable("EMP");
        model.AddTable("SCOTT.DEPT");
        model.AddConnect(model.Tables[0].get(), model.Tables[1].get(), "DEPTNO", "DEPTNO")->JoinType = jtLeftOuter;
        return {Row("a.DEPTNO", "", true, "", "", "GROUP BY"),
                Row("a.SAL", "TOTAL", true, "降序", "1", "SUM", "> 1000"),
                Row("a.JOB", "", false, "", "", "", "= 'CLERK'"),
                Row("", "", false)};
    }
    static QStringList Exprs(const TzqDesignRows& rows, int col = bcExpr)
    {
        QStringList out;
        for (const QStringList& r : rows)
            out << r[col];
        return out;
    }

    TzqSQLBuildModel model;
    std::map<QString, QStringList> dictionary{{"EMP", {"EMPNO", "ENAME", "JOB", "SAL", "DEPTNO"}},
                                              {"DEPT", {"DEPTNO", "DNAME", "LOC"}},
                                              {"T", {"X", "Y"}},
                                              {"U", {"Y", "Z"}}};
    int loads = 0;
};

TEST_F(Design, BoxesTakeNamesAliasesAndColumns)
{
    TzqSQLBuildBox* a = model.AddTable("EMP");
    TzqSQLBuildBox* b = model.AddTable(" SCOTT.DEPT\r\n");
    TzqSQLBuildBox* c = model.AddTable("HR.T");
    EXPECT_EQ(a->Alias(), "a");
    EXPECT_EQ(b->Alias(), "b");
    EXPECT_EQ(c->Alias(), "c");
    EXPECT_EQ(a->TableSchema, "SCOTT") << "a name without a schema is the user's";
    EXPECT_EQ(b->TableName, "DEPT");
    EXPECT_EQ(a->Items, QStringList({"*", "EMPNO", "ENAME", "JOB", "SAL", "DEPTNO"}));
    EXPECT_EQ(a->Keys, QList<bool>({false, true, false, false, false, false}));
    EXPECT_EQ(a->TableItem("SCOTT"), "EMP a");
    EXPECT_EQ(a->TableItem("HR"), "SCOTT.EMP a");
    EXPECT_EQ(c->TableItem("scott"), "HR.T c");
    EXPECT_EQ(a->ColumnRef(sqltSelect, "*"), "a.*");
    EXPECT_EQ(a->ColumnRef(sqltSelect, "Mixed"), "a.\"Mixed\"");

    // A deleted alias is given again; a cleared alias edit counts as the table name.
    model.RemoveTable(b);
    EXPECT_EQ(model.NextAlias(), "b");
    a->AliasText.clear();
    EXPECT_EQ(a->Alias(), "EMP");
    EXPECT_EQ(model.NextAlias(), "a");
    // "z" is followed by "aa", "az" by "aaa".
    TzqSQLBuildModel many;
    for (char ch = 'a'; ch <= 'z'; ++ch)
        many.AddTable("T", QString(QChar(ch)));
    EXPECT_EQ(many.NextAlias(), "aa");
    for (char ch = 'a'; ch <= 'y'; ++ch)
        many.AddTable("T", "a" + QString(QChar(ch)));
    EXPECT_EQ(many.NextAlias(), "az");
    many.AddTable("T", "az");
    EXPECT_EQ(many.NextAlias(), "aaa");

    // Other kinds: no alias, no "*", no prefix.
    TzqSQLBuildModel update;
    update.SQLType = sqltUpdate;
    update.LoadColumns = model.LoadColumns;
    TzqSQLBuildBox* u = update.AddTable("EMP");
    EXPECT_EQ(u->AliasText, "");
    EXPECT_EQ(u->Items.value(0), "EMPNO");
    EXPECT_EQ(u->ColumnRef(sqltUpdate, "SAL"), "SAL");

    // A subquery keeps "*" when it cannot be read; without a connection a box has no name.
    TzqSQLBuildBox* s = model.AddTable("(SELECT EMPNO FROM EMP)");
    EXPECT_EQ(s->TableName, "(SELECT EMPNO FROM EMP)");
    EXPECT_EQ(s->TableSchema, "");
    EXPECT_EQ(s->Items, QStringList({"*"}));
    EXPECT_EQ(s->TableItem("SCOTT"), "(SELECT EMPNO FROM EMP) " + s->AliasText);
    TzqSQLBuildModel offline;
    EXPECT_EQ(offline.AddTable("EMP")->TableName, "");
    EXPECT_EQ(offline.Tables.size(), 1u);
}

TEST_F(Design, RemovingABoxTakesItsJoinsAndRows)
{
    TzqDesignRows rows = Example();
    model.AddTable("T");
    model.AddConnect(model.Tables[2].get(), model.Tables[0].get(), "X", "EMPNO");
    model.AddConnect(model.Tables[1].get(), model.Tables[1].get(), "DEPTNO", "LOC");
    rows.insert(3, Row("b.DNAME", "", true));
    rows.insert(3, Row("DNAME", "", true));
    TzqSQLBuildBox* b = model.Tables[1].get();
    DeleteRowsOfAlias(rows, b->Alias());
    model.RemoveTable(b);
    ASSERT_EQ(model.Connects.size(), 1u);
    EXPECT_EQ(model.Connects[0]->FromColumn, "X");
    EXPECT_EQ(Exprs(rows), QStringList({"a.DEPTNO", "a.SAL", "a.JOB", "DNAME", ""})) << "rows without the prefix stay";
}

TEST_F(Design, TheWorkedExampleWritesItsStatement)
{
    TzqDesignRows rows = Example();
    EXPECT_EQ(DesignToSQLLines(model, rows), QStringList({"SELECT",
                                                          "  a.DEPTNO,",
                                                          "  SUM(a.SAL) TOTAL",
                                                          "FROM",
                                                          "  EMP a,",
                                                          "  DEPT b",
                                                          "WHERE",
                                                          "  a.DEPTNO = b.DEPTNO(+) AND ",
                                                          "  a.SAL > 1000 AND ",
                                                          "  a.JOB = 'CLERK'",
                                                          "GROUP BY a.DEPTNO",
                                                          "ORDER BY TOTAL DESC"}));
    EXPECT_EQ(rows[1][bcSort], "降序");
    EXPECT_EQ(rows[1][bcSortPos], "1");
    // What the editor gets is laid out by the formatter.
    TzqDesignRows again = Example();
    model.Clear();
    Example();
    EXPECT_EQ(DesignToSQLText(model, again), FormatSQL(DesignToSQLLines(model, rows).join("\n")));

    // Read back: the boxes, the outer join, the grid rows.
    TzqDesignRows back;
    SQLToDesign(model, DesignToSQLText(model, again).split("\n"), back);
    EXPECT_EQ(model.SQLType, sqltSelect);
    ASSERT_EQ(model.Tables.size(), 2u);
    EXPECT_EQ(model.Tables[0]->TableName, "EMP");
    EXPECT_EQ(model.Tables[1]->TableName, "DEPT");
    ASSERT_EQ(model.Connects.size(), 1u);
    const TzqSQLBuildConnect& join = *model.Connects[0];
    EXPECT_EQ(join.FromTable, model.Tables[0].get());
    EXPECT_EQ(join.ToTable, model.Tables[1].get());
    EXPECT_EQ(join.FromColumn, "DEPTNO");
    EXPECT_EQ(join.JoinType, jtLeftOuter);
    EXPECT_EQ(join.ConnectType, ctEQ);
    const QString a = model.Tables[0]->Alias();
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[0], Row(a + ".DEPTNO", "", true, "", "", "GROUP BY"));
    EXPECT_EQ(back[1], Row(a + ".SAL", "TOTAL", true, "降序", "1", "SUM", "> 1000"));
    EXPECT_EQ(back[2], Row(a + ".JOB", "", false, "", "", "", "= 'CLERK'"));
    EXPECT_EQ(back[3], Row("", "", false));
    // And written again, it is the same statement.
    EXPECT_EQ(DesignToSQLText(model, back), DesignToSQLText(model, again));
}

TEST_F(Design, EachKindWritesItsStatement)
{
    struct Case {
        TzqSQLType type;
        QString view;
        bool box;
        TzqDesignRows rows;
        QStringList expected;
    };
    const Case cases[] = {
        // Without boxes: the item alone, no FROM.
        {sqltSelect, {}, false, {Row("SYSDATE", "", true), Row("", "", false)}, {"SELECT", "  SYSDATE"}},
        {sqltCreateView, "V_NOW", false, {Row("SYSDATE", "", true), Row("", "", false)},
         {"CREATE VIEW V_NOW AS", "SELECT", "  SYSDATE"}},
        {sqltInsert, {}, true, {Row("ENAME", "'X'", false), Row("JOB", "", false), Row("SAL", "100", false), Row("", "", false)},
         {"INSERT INTO EMP", "  (ENAME, SAL)", "  VALUES('X', 100)"}},
        {sqltUpdate, {}, true, {Row("SAL", "SAL * 2", false), Row("JOB", "", false, "", "", "", "= 'CLERK'"),
                                Row("", "", false)},
         {"UPDATE EMP SET", "  SAL = SAL * 2", "WHERE", "  JOB = 'CLERK'"}},
        {sqltDelete, {}, true, {Row("DEPTNO", "", false, "", "", "", "IS NULL"), Row("", "", false)},
         {"DELETE FROM EMP", "WHERE", "  DEPTNO IS NULL"}},
        // A kind-less design writes nothing at all.
        {sqltNone, {}, true, {Row("X", "", true, "", "", "", "= 1"), Row("", "", false)}, {}},
        // Without a box the statement has no head but keeps its other lines.
        {sqltUpdate, {}, false, {Row("SAL", "0", false), Row("", "", false)}, {"  SAL = 0"}},
        // HAVING on a grouped row; a condition on an aggregate row goes to WHERE on the expression.
        {sqltSelect, {}, true, {Row("a.JOB", "", true, "", "", "GROUP BY", "<> 'X'"),
                                Row("COUNT(*)", "N", true, "", "", "HAVING", "> 1"),
                                Row("a.SAL", "", true, "", "", "MAX", "> 0"), Row("", "", false)},
         {"SELECT", "  a.JOB,", "  COUNT(*) N,", "  MAX(a.SAL)", "FROM", "  EMP a", "WHERE", "  a.SAL > 0",
          "GROUP BY a.JOB", "HAVING", "  a.JOB <> 'X' AND ", "  COUNT(*) > 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(" | ").toStdString());
        TzqSQLBuildModel m;
        m.UserName = "SCOTT";
        m.SQLType = c.type;
        m.ViewName = c.view;
        m.LoadColumns = model.LoadColumns;
        if (c.box)
            m.AddTable("EMP");
        TzqDesignRows rows = c.rows;
        EXPECT_EQ(DesignToSQLLines(m, rows), c.expected);
    }
}

TEST_F(Design, SortPositionsAreRenumberedInKeyOrder)
{
    model.AddTable("EMP");
    TzqDesignRows rows{Row("a.ENAME", "", true, "升序", "3"), Row("a.JOB", "", true, "升序", ""),
                       Row("a.SAL", "", true, "降序", "1a"), Row("a.EMPNO", "", true, "", "x"),
                       Row("a.DEPTNO", "D", true, "", "100000"), Row("a.MGR", "", true, "", "20000"),
                       Row("a.HUGE", "", true, "", "99999999999"), Row("", "", false)};
    EXPECT_EQ(DesignToSQLLines(model, rows).last(), "ORDER BY a.SAL DESC,a.ENAME,D,a.MGR,a.JOB,a.HUGE")
        << "keys compare as text: 100000 before 20000";
    EXPECT_EQ(Exprs(rows, bcSortPos), QStringList({"2", "5", "1", "", "3", "4", "6", ""}));
    EXPECT_EQ(Exprs(rows, bcSort), QStringList({"升序", "升序", "降序", "", "升序", "升序", "升序", ""}));
}

TEST_F(Design, JoinsAreWrittenWithTheirComparisonAndOuterSide)
{
    model.AddTable("T");
    model.AddTable("U");
    TzqSQLBuildConnect* j = model.AddConnect(model.Tables[0].get(), model.Tables[1].get(), "X", "Y");
    const std::pair<TzqSQLBuildConnectType, TzqSQLBuildJoinType> kinds[] = {
        {ctEQ, jtInner}, {ctGT, jtLeftOuter}, {ctGE, jtRightOuter}, {ctLT, jtInner}, {ctLE, jtInner}, {ctNE, jtInner}};
    QStringList conditions, labelsLeft, labelsRight;
    for (const auto& [ct, jt] : kinds) {
        j->ConnectType = ct;
        j->JoinType = jt;
        conditions << j->Condition(sqltSelect);
        labelsLeft << j->Label(true);
        labelsRight << j->Label(false);
    }
    EXPECT_EQ(conditions, QStringList({"a.X = b.Y", "a.X > b.Y(+)", "a.X(+) >= b.Y", "a.X < b.Y", "a.X <= b.Y",
                                       "a.X != b.Y"}));
    EXPECT_EQ(labelsLeft, QStringList({" = ", " >(+)", "(+)>= ", " < ", " <= ", " != "}));
    EXPECT_EQ(labelsRight, QStringList({" = ", "(+)< ", " <=(+)", " > ", " >= ", " != "}));
}

TEST_F(Design, StatementsAreReadBackIntoTheGrid)
{
    struct Case {
        QString sql;
        TzqSQLType type;
        QStringList joins;  // "from.col op to.col type"
        TzqDesignRows rows; // the spare row left out
    };
    const Case cases[] = {
        {"SELECT a.X FROM T a, U b WHERE a.X(+) = b.Y AND a.X <> b.Y", sqltSelect,
         {"a.X = b.Y 2", "a.X != b.Y 0"}, {Row("a.X", "", true)}},
        {"SELECT a.X FROM T a WHERE a.X BETWEEN 1 AND 5 AND a.Y = 1 OR a.Y = 2", sqltSelect, {},
         {Row("a.X", "", true, "", "", "", "BETWEEN 1 AND 5"), Row("a.Y", "", false, "", "", "", "= 1 OR a.Y = 2")}},
        // An operator beyond the eleven makes the whole condition one text with no expression.
        {"SELECT a.X FROM T a WHERE NOT a.X = 1 AND a.Z LIKE 'Q%'", sqltSelect, {},
         {Row("a.X", "", true), Row("", "", false, "", "", "", "NOT a.X = 1"), Row("a.Z", "", false, "", "", "", "LIKE 'Q%'")}},
        // The same box on both sides is a join of it with itself; an unknown column is a condition.
        {"SELECT * FROM T WHERE T.X = T.Y AND T.X = U.Y", sqltSelect, {"T.X = T.Y 0"},
         {Row("*", "", true), Row("T.X", "", false, "", "", "", "= U.Y")}},
        // Aggregates lose their call; GROUP BY and HAVING land on their rows or new ones.
        {"SELECT COUNT(*), SUM(X) S, (Y) FROM T GROUP BY Y, Z HAVING COUNT(*) > 1 AND Y = 2", sqltSelect, {},
         {Row("*", "", true, "", "", "COUNT"), Row("X", "S", true, "", "", "SUM"), Row("Y", "", true, "", "", "GROUP BY", "= 2"),
          Row("Z", "", false, "", "", "GROUP BY"), Row("", "", false, "", "", "HAVING", "COUNT (*) > 1")}},
        {"SELECT X, Y FROM T ORDER BY Y DESC, Z", sqltSelect, {},
         {Row("X", "", true), Row("Y", "", true, "降序", "1"), Row("Z", "", false, "升序", "2")}},
        {"INSERT INTO EMP (ENAME, SAL) VALUES ('X', 100)", sqltInsert, {},
         {Row("ENAME", "'X'", false), Row("SAL", "100", false)}},
        {"UPDATE EMP SET SAL = 0 WHERE JOB = 'A'", sqltUpdate, {},
         {Row("SAL", "0", false), Row("JOB", "", false, "", "", "", "= 'A'")}},
        // Comments go, and everything after the first ";".
        {"-- the raise\nDELETE FROM EMP WHERE EMPNO = 1; DELETE FROM DEPT", sqltDelete, {},
         {Row("EMPNO", "", false, "", "", "", "= 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        TzqDesignRows rows;
        SQLToDesign(model, c.sql.split('\n'), rows);
        EXPECT_EQ(model.SQLType, c.type);
        QStringList joins;
        for (const auto& j : model.Connects)
            joins << j->FromTable->Alias() + "." + j->FromColumn + ConnectTypeText(j->ConnectType) + j->ToTable->Alias() + "."
                    + j->ToColumn + " " + QString::number(j->JoinType);
        EXPECT_EQ(joins, c.joins);
        TzqDesignRows expected = c.rows;
        expected << Row("", "", false);
        EXPECT_EQ(rows, expected);
    }

    // Quoted names are unquoted; tables without an alias get none.
    TzqDesignRows rows;
    SQLToDesign(model, {"SELECT X FROM \"SCOTT\".\"EMP\", T"}, rows);
    ASSERT_EQ(model.Tables.size(), 2u);
    EXPECT_EQ(model.Tables[0]->TableSchema + "|" + model.Tables[0]->TableName, "SCOTT|EMP");
    EXPECT_EQ(model.Tables[1]->AliasText, "");

    // A text the parser cannot take apart leaves nothing.
    EXPECT_THROW(SQLToDesign(model, {"SELECT A FROM T UNION SELECT B FROM U"}, rows), ESQLParseError);
    EXPECT_TRUE(model.Tables.empty());
    EXPECT_EQ(rows, EmptyRows());
    // Text without a statement takes that kind and writes nothing.
    SQLToDesign(model, {"BEGIN NULL; END;"}, rows);
    EXPECT_EQ(model.SQLType, sqltNone);
    EXPECT_TRUE(DesignToSQLLines(model, rows).isEmpty());
}

TEST_F(Design, GridRulesFollowTheKind)
{
    // Which cells take typed text, per kind.
    QStringList editable;
    for (TzqSQLType t : {sqltSelect, sqltInsert, sqltUpdate, sqltDelete, sqltCreateView}) {
        QString cells;
        for (int col = 0; col < bcColumnCount; ++col)
            cells += CellEditable(t, col) ? "E" : "-";
        editable << cells;
    }
    EXPECT_EQ(editable, QStringList({"EE-EEEE", "EE-----", "EE----E", "E-----E", "EE-EEEE"}));

    // Typing into the spare row adds a new one and checks the output flag (query designs only).
    TzqDesignRows rows{Row("SYSDATE", "", false)};
    ApplyEditRules(sqltSelect, rows, bcExpr, 0);
    EXPECT_EQ(rows, TzqDesignRows({Row("SYSDATE", "", true), Row("", "", false)}));
    rows = {Row("X", "", false)};
    ApplyEditRules(sqltUpdate, rows, bcExpr, 0);
    EXPECT_EQ(rows, TzqDesignRows({Row("X", "", false), Row("", "", false)}));
    // Sort direction and position clear each other.
    rows = {Row("X", "", true, "", "2"), Row("Y", "", true, "降序", " "), Row("", "", false)};
    ApplyEditRules(sqltSelect, rows, bcSort, 0);
    ApplyEditRules(sqltSelect, rows, bcSortPos, 1);
    EXPECT_EQ(Exprs(rows, bcSort), QStringList({"", "", ""}));
    EXPECT_EQ(Exprs(rows, bcSortPos), QStringList({"", " ", ""}));

    // Columns of a box: checked in SELECT, bare in an UPDATE of a box without alias.
    TzqSQLBuildBox* a = model.AddTable("EMP");
    model.AddTable("DEPT");
    rows = EmptyRows();
    rows[0][bcSort] = "升序";
    AddItemsToRows(sqltSelect, *a, {"*", "SAL"}, rows, false);
    EXPECT_EQ(rows, TzqDesignRows({Row("a.*", "", true, "升序"), Row("a.SAL", "", true), Row("", "", false)}));
    TzqSQLBuildBox bare;
    bare.TableName = "EMP";
    rows = EmptyRows();
    AddItemsToRows(sqltUpdate, bare, {"SAL"}, rows, true);
    EXPECT_EQ(rows, TzqDesignRows({Row("SAL", "", false), Row("", "", false)}));

    // The pick list: every box's items as the grid refers to them.
    EXPECT_EQ(PickColumns(model).mid(0, 7),
              QStringList({"a.*", "a.EMPNO", "a.ENAME", "a.JOB", "a.SAL", "a.DEPTNO", "b.*"}));

    // An alias renamed in expressions and conditions, ignoring case.
    rows = {Row("a.ENAME", "", true), Row("A.SAL", "", true, "", "", "", "> a.COMM"), Row("ab.X", "", true)};
    RenameAliasInRows(rows, "a", "e");
    EXPECT_EQ(Exprs(rows), QStringList({"e.ENAME", "e.SAL", "ab.X"}));
    EXPECT_EQ(rows[1][bcWhere], "> e.COMM");
}

} // namespace
