// The table access matrix's text work: literal normalisation and case-blind dedupe, the INSERT and
// CREATE TABLE targets, and the marks derived from plans of each kind of statement.

#include "sql/zqsqlcrud.h"

#include <gtest/gtest.h>

// Checks the text functions and the plan reader behind the table access matrix against fixed
// inputs, with plans built by hand. Statements are first normalised, so that those differing only
// in literals become one text, and that text goes into a TStatementSet, which drops repeats.
// CrudTarget reads the written table from the statement itself, while DeriveCrudRows combines
// text, plan, owner and table choice into rows that Marks flattens to strings. The comparisons are
// exact, so the order of the rows counts as well as their content.
TEST(NormalizeLiterals, Table)
{
    // A run of digits collapses to one 0 while sign, point and exponent letter stay: -12.50 gives
    // -0.0 and 1.5E-10 gives 0.0E-0. Strings keep their quotes and q-quotes their inner delimiters
    // too. Binds become :0 whether numbered or named.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT * FROM EMP WHERE EMPNO = 7369 AND ENAME = 'SMITH'", "SELECT * FROM EMP WHERE EMPNO = 0 AND ENAME = ''"},
        {"WHERE A = -12.50 AND B = 1.5E-10 AND C = 2e3", "WHERE A = -0.0 AND B = 0.0E-0 AND C = 0e0"},
        {"WHERE N = 'it''s' AND M = ''''", "WHERE N = '' AND M = ''"},
        {"WHERE T = q'[it's]' AND U = Q'{x}' AND V = nq'<y>'", "WHERE T = q'[]' AND U = Q'{}' AND V = nq'<>'"},
        {"WHERE ID = :1 AND X = :B2 AND Y = :name", "WHERE ID = :0 AND X = :0 AND Y = :0"},
        // identifiers with digits, "_", "$" and "#" stay
        {"SELECT COL_1, T1$X, A#2 FROM SALES_2023 T2", "SELECT COL_1, T1$X, A#2 FROM SALES_2023 T2"},
        // comments and quoted names are left alone
        {"SELECT /* 42 'x' */ \"Col 7\" -- 99 'y'\nFROM T WHERE A=1", "SELECT /* 42 'x' */ \"Col 7\" -- 99 'y'\nFROM T WHERE A=0"},
        // open literals and comments stay as written
        {"WHERE A = 'open 12", "WHERE A = 'open 12"},
        {"WHERE A = 1 /* open 12", "WHERE A = 0 /* open 12"},
        {"SELECT 表1, 12 FROM T", "SELECT 表1, 0 FROM T"},
        {"", ""},
    };
    // Starts with old text and is never cleared between cases, so the two-argument form must
    // replace the whole content. The last case, an empty input, must leave it empty.
    QString reused = QStringLiteral("left over from a longer statement before this one");
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeLiterals(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
        NormalizeLiterals(QString::fromUtf8(c.in), reused);
        EXPECT_EQ(reused, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(StatementSet, DistinctIgnoringCaseInFirstOrder)
{
    TStatementSet set;
    EXPECT_TRUE(set.Add(NormalizeLiterals("SELECT * FROM T WHERE ID = 12")));
    // 345 and 12 both became 0, so only letter case differs from the first statement and Add
    // answers false.
    EXPECT_FALSE(set.Add(NormalizeLiterals("select * from t where id = 345")));
    EXPECT_TRUE(set.Add(NormalizeLiterals("SELECT * FROM T2 WHERE ID = 1")));
    // different tables never merge though they differ only in digits
    EXPECT_TRUE(set.Add(NormalizeLiterals("SELECT * FROM SALES_2023")));
    EXPECT_TRUE(set.Add(NormalizeLiterals("SELECT * FROM SALES_2024")));
    // letters beyond ASCII fold too
    EXPECT_TRUE(set.Add(QStringLiteral("SELECT Ä FROM ÖL")));
    EXPECT_FALSE(set.Add(QStringLiteral("select ä from öl")));
    // The spelling added first is the one kept; a refused repeat neither replaces it nor moves it.
    EXPECT_EQ(set.Texts(), (QStringList{"SELECT * FROM T WHERE ID = 0", "SELECT * FROM T2 WHERE ID = 0",
                                        "SELECT * FROM SALES_2023", "SELECT * FROM SALES_2024", "SELECT Ä FROM ÖL"}));
}

TEST(CrudTarget, InsertAndCreateTargets)
{
    // The owner is dropped and the name comes back in upper case, even for a quoted mixed-case
    // name such as "Emp" below.
    EXPECT_EQ(CrudTarget("insert into scott.emp (empno) values (0)", "INTO"), QStringLiteral("EMP"));
    EXPECT_EQ(CrudTarget("INSERT INTO\r\n  EMP\r\nSELECT * FROM X", "INTO"), QStringLiteral("EMP"));
    EXPECT_EQ(CrudTarget("INSERT INTO \"hr\".\"Emp\"(A) VALUES (0)", "INTO"), QStringLiteral("EMP"));
    EXPECT_EQ(CrudTarget("CREATE TABLE T_COPY AS SELECT * FROM EMP", "TABLE"), QStringLiteral("T_COPY"));
    // Without the keyword in the text there is no target, and the result is empty.
    EXPECT_EQ(CrudTarget("SELECT 1 FROM DUAL", "INTO"), QString());
}

namespace {

QStringList Marks(const QList<TCrudRow>& rows)
{
    // Indexed by Kind, so the letters must stay in the order of its values, 0 for C up to 3 for D.
    static const char* kinds[] = {"C", "R", "U", "D"};
    QStringList out;
    for (const TCrudRow& r : rows)
        out << r.Table + " " + kinds[r.Kind] + r.Mark;
    return out;
}

TEST(DeriveCrudRows, MarksByPlanRow)
{
    // Left at its defaults it lets every table through. The subset case passes false and a list
    // instead, whose names match ignoring case: "emp" admits EMP, while DEPT is left out.
    const TCrudTables all;
    struct Case {
        const char* name;
        const char* sql;
        QList<TPlanRow> plan;
        TCrudTables tables;
        QStringList want;
    } cases[] = {
        {"insert select", "INSERT INTO SCOTT.EMP_HIST SELECT * FROM EMP",
         {{0, "INSERT STATEMENT", "", "", ""}, {1, "LOAD TABLE CONVENTIONAL", "", "SCOTT", "EMP_HIST"},
          {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}},
         all, {"EMP_HIST C*", "EMP RF"}},
        {"insert values, any owner", "INSERT INTO HR.JOBS (ID) VALUES (0)", {{0, "INSERT STATEMENT", "", "", ""}}, all,
         {"JOBS C*"}},
        {"update with subquery", "UPDATE EMP SET SAL = 0 WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT)",
         {{0, "UPDATE STATEMENT", "", "", ""}, {1, "UPDATE", "", "SCOTT", "EMP"}, {2, "HASH JOIN", "SEMI", "", ""},
          {3, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}, {3, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "DEPT"}},
         all, {"EMP U*", "DEPT R*"}},
        {"delete", "DELETE FROM EMP WHERE EMPNO = 0",
         {{0, "DELETE STATEMENT", "", "", ""}, {1, "DELETE", "", "SCOTT", "EMP"}, {2, "INDEX", "UNIQUE SCAN", "SCOTT", "PK_EMP"}},
         all, {"EMP D*"}},
        {"merge reads both", "MERGE INTO EMP E USING DEPT D ON (E.DEPTNO = D.DEPTNO) WHEN MATCHED THEN UPDATE SET E.SAL = 0",
         {{0, "MERGE STATEMENT", "", "", ""}, {1, "MERGE", "", "SCOTT", "EMP"}, {2, "VIEW", "", "", ""},
          {3, "HASH JOIN", "", "", ""}, {4, "TABLE ACCESS", "FULL", "SCOTT", "DEPT"}, {4, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}},
         all, {"DEPT RF", "EMP RF"}},
        {"create table as", "CREATE TABLE X AS SELECT * FROM V_EMP",
         {{0, "CREATE TABLE STATEMENT", "", "", ""}, {1, "LOAD AS SELECT", "", "SCOTT", "X"}, {2, "VIEW", "", "SCOTT", "V_EMP"}},
         all, {"X C*", "V_EMP R*"}},
        {"other owners and a chosen subset", "SELECT * FROM EMP, HR.EMP, DEPT, BONUS",
         {{0, "SELECT STATEMENT", "", "", ""}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"},
          {1, "TABLE ACCESS", "FULL", "HR", "EMP"}, {1, "TABLE ACCESS", "FULL", "SCOTT", "DEPT"},
          {1, "TABLE ACCESS", "FULL", "SCOTT", "BONUS"}},
         TCrudTables{false, {"emp", "BONUS"}}, {"EMP RF", "BONUS RF"}},
        {"a table read twice", "SELECT * FROM EMP A, EMP B",
         {{0, "SELECT STATEMENT", "", "", ""}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}},
         all, {"EMP RF", "EMP RF"}},
    };
    for (const Case& c : cases) {
        // SCOTT filters the plan rows by owner, which is why HR.EMP yields nothing. A target taken
        // from the text is not filtered: HR.JOBS gives "JOBS C*" though its plan names no table.
        const QList<TCrudRow> rows = DeriveCrudRows(c.sql, c.plan, "SCOTT", c.tables);
        EXPECT_EQ(Marks(rows), c.want) << c.name;
        // Each row carries the complete statement it came from, not just its table.
        for (const TCrudRow& r : rows)
            EXPECT_EQ(r.SQL, QString::fromLatin1(c.sql));
    }
}

} // namespace
