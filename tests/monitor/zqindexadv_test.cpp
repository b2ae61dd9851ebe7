// The index adviser's analysis over a small dictionary held by the test: existing indexes with used
// marks, function-based and DESC columns, placeholders, DUAL, and proposals by branch, alias and
// table, their rotations, names unique across both trees and matches with existing indexes.

#include "monitor/zqindexadv.h"

#include "sqltext/zqparselist.h"
#include "sqltext/zqsqlparse.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// One index as the fake dictionary reports it. A function-based or DESC column stands in columns
// under its SYS_NC name, and its real text is found in expressions under that same name.
struct Index {
    QString owner, name, uniqueness, type, visibility;
    QStringList columns;                  // dictionary column names
    QMap<QString, QStringList> expressions; // SYS_NC column: expression, descend
};

// owner.table -> columns; indexes per owner.table.
struct Dictionary {
    // Keys are compared as they stand, case included, so HR.Mixed is found only if the code under
    // test keeps the case of a quoted name and upper-cases an unquoted one.
    QMap<QString, QStringList> tables;
    QMap<QString, QList<Index>> indexes;
    // The text of each statement received, in order and without its binds. The limit test counts
    // column lookups from it.
    QStringList sent;

    // Tells the statements apart by their text, so one the dictionary doesn't know fails the test
    // instead of passing as an empty result. The returned function holds this, so the Dictionary
    // must outlive it.
    TzqQueryFunc Query()
    {
        return [this](const QString& sql, const QVariantList& p) {
            sent << sql;
            TzqQueryRows rows;
            // The table, column and index list statements bind owner and table first. The two
            // index detail statements bind owner and index name instead, so they leave this key
            // unused.
            const QString key = p.value(0).toString() + "." + p.value(1).toString();
            if (sql == kAdvTableSQL) {
                if (tables.contains(key))
                    rows << QVariantList{"TABLE"};
            } else if (sql == kAdvColumnSQL) {
                // A known column is answered with its own name and an unknown one with no rows.
                // That is how a token such as a literal or an operator turns out not to be a
                // column.
                if (tables.value(key).contains(p.value(2).toString()))
                    rows << QVariantList{p.value(2)};
            } else if (sql.startsWith("SELECT I.OWNER")) {
                for (const Index& i : indexes.value(key))
                    rows << QVariantList{i.owner, i.name, i.uniqueness, i.type, i.visibility};
            } else if (sql == kAdvIndexColumnsSQL || sql == kAdvIndexExpressionSQL) {
                // These statements name the index and not its table, so the indexes of every table
                // are searched for the owner and name.
                for (const QList<Index>& list : indexes)
                    for (const Index& i : list) {
                        if (i.owner != p.value(0).toString() || i.name != p.value(1).toString())
                            continue;
                        if (sql == kAdvIndexColumnsSQL) {
                            for (const QString& c : i.columns)
                                rows << QVariantList{c};
                        } else if (i.expressions.contains(p.value(2).toString())) {
                            // Expression first, then ASC or DESC. value() gives an empty string
                            // where a list is short, so an incomplete entry doesn't stop the test.
                            const QStringList e = i.expressions.value(p.value(2).toString());
                            rows << QVariantList{e.value(0), e.value(1)};
                        }
                    }
            } else {
                ADD_FAILURE() << sql.toStdString();
            }
            return rows;
        };
    }
};

class IndexAnalysis : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so tables a test adds and statements it sends
    // don't reach the next one.
    void SetUp() override
    {
        dict.tables["SCOTT.EMP"] = {"EMPNO", "ENAME", "DEPTNO", "SAL", "JOB"};
        dict.tables["SCOTT.DEPT"] = {"DEPTNO", "DNAME", "LOC"};
        dict.tables["HR.Mixed"] = {"Id", "NAME"};
        // Three shapes are needed: a plain unique index, a function-based one with the ordinary
        // column SAL between two SYS_NC columns, and IDX_EMP, whose name is the first one a
        // proposal for EMP would take. DEPT and HR.Mixed have no indexes on purpose.
        dict.indexes["SCOTT.EMP"] = {
            {"SCOTT", "PK_EMP", "UNIQUE", "NORMAL", "VISIBLE", {"EMPNO"}, {}},
            {"SCOTT", "EMP_FN", "NONUNIQUE", "FUNCTION-BASED NORMAL", "INVISIBLE", {"SYS_NC00009$", "SAL", "SYS_NC00010$"},
             {{"SYS_NC00009$", {"UPPER(\"ENAME\")", "ASC"}}, {"SYS_NC00010$", {"\"JOB\"", "DESC"}}}},
            {"SCOTT", "IDX_EMP", "NONUNIQUE", "NORMAL", "VISIBLE", {"DEPTNO", "SAL"}, {}}};
    }
    // Parses sql as the adviser does and analyses it.
    TIndexAnalysis Analyse(const QString& sql, int colCount = 2, QList<TzqIndexList> used = {})
    {
        // ParseSQL fills all of these, but only tables and where go on to the analysis. The others
        // are there because the call needs them.
        TzqParseList columns, tables, orderBy;
        QStringList where, groupBy, having;
        QString view;
        ParseSQL(sql, columns, tables, orderBy, where, groupBy, having, QStringLiteral("该SQL不能解析。"), view);
        TIndexAnalysis a;
        // The schema is given in lower case while the dictionary holds SCOTT, so an unqualified
        // EMP is found only if the analysis brings the schema to upper case.
        AnalyseIndexes(tables, where, used, colCount, "scott", 110200, dict.Query(), a);
        return a;
    }
    // Flattens each index to one string, so that a single list comparison checks name, type,
    // columns, status and order together. Owner, Invisible and Placeholder aren't part of it and
    // need checks of their own.
    static QStringList Rows(const TAdvTable& t)
    {
        QStringList out;
        for (const TAdvIndex& i : t.Indexes)
            out << i.Name + " | " + i.Type + " | " + i.Columns + " | " + i.Status;
        return out;
    }

    Dictionary dict;
};

TEST(IndexNames, EraseStrAndExtractDQuote)
{
    // An unquoted name is upper-cased and loses its semicolon. A quoted one keeps its case, turns
    // a doubled quote into one and ends at the closing quote, so the x after "a""b" is dropped.
    // Without a closing quote the name runs to the end.
    struct Case {
        const char* in;
        const char* erased;
    } cases[] = {{"emp", "EMP"}, {"emp;", "EMP"}, {"\"Mixed\"", "Mixed"}, {"\"a\"\"b\"x", "a\"b"}, {"\"open", "open"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(EraseStr(QString::fromUtf8(c.in)), QString::fromUtf8(c.erased)) << c.in;
    // Unlike EraseStr, an unquoted name comes back without upper-casing.
    EXPECT_EQ(ExtractDQuote("plain"), QStringLiteral("plain"));
}

TEST_F(IndexAnalysis, ExistingIndexesWithUsedMarksFunctionColumnsAndPlaceholders)
{
    // A used mark must match owner and name together: PK_EMP of SCOTT counts, while IDX_EMP of
    // OTHER leaves SCOTT's IDX_EMP marked as unused.
    const TIndexAnalysis a = Analyse("SELECT * FROM EMP E, SCOTT.DEPT D WHERE E.DEPTNO = D.DEPTNO", 2,
                                     {{"SCOTT", "PK_EMP"}, {"OTHER", "IDX_EMP"}});
    ASSERT_EQ(a.Existing.size(), 2);
    EXPECT_EQ(a.Existing[0].Text, QStringLiteral("EMP"));
    // In the function-based index the SYS_NC names give way to their expressions, DESC is appended
    // while ASC is left out, and the ordinary column SAL is quoted. The columns of the two NORMAL
    // indexes stay unquoted.
    EXPECT_EQ(Rows(a.Existing[0]),
              (QStringList{"PK_EMP | UNIQUE INDEX | EMPNO | 使用",
                           "EMP_FN | NONUNIQUE INDEX | UPPER(\"ENAME\"), \"SAL\", \"JOB\" DESC | 未使用",
                           "IDX_EMP | NONUNIQUE INDEX | DEPTNO, SAL | 未使用"}));
    EXPECT_TRUE(a.Existing[0].Indexes[1].Invisible);
    EXPECT_EQ(a.Existing[0].Indexes[0].Owner, QStringLiteral("SCOTT"));
    EXPECT_EQ(a.Existing[1].Text, QStringLiteral("SCOTT.DEPT"));
    ASSERT_EQ(a.Existing[1].Indexes.size(), 1);
    // A table without indexes still gets one row, marked as a placeholder, so code that walks
    // Indexes has to test the flag before it takes the row for a real index.
    EXPECT_TRUE(a.Existing[1].Indexes[0].Placeholder);
    EXPECT_EQ(a.Existing[1].Indexes[0].Name, QStringLiteral("(没有索引）"));
    EXPECT_TRUE(a.Message.isEmpty());
}

TEST_F(IndexAnalysis, DualAloneAndUnknownTablesGiveTheirMessages)
{
    // The field tables is the expected size of both Existing and Proposals. DUAL is dropped
    // without a message when another table remains; alone it gives a different message from a
    // table the dictionary lacks.
    struct Case {
        const char* sql;
        const char* message;
        int tables;
    } cases[] = {{"SELECT 1 FROM DUAL WHERE 1 = 1", "没有发现对象的表。\r\n(DUALは表不是对象。)", 0},
                 {"SELECT * FROM NOSUCH WHERE A = 1", "指定表不存在。", 0},
                 {"SELECT * FROM EMP, DUAL WHERE SAL = 1", "", 1}};
    for (const Case& c : cases) {
        const TIndexAnalysis a = Analyse(c.sql);
        EXPECT_EQ(a.Message, QString::fromUtf8(c.message)) << c.sql;
        EXPECT_EQ(a.Existing.size(), c.tables) << c.sql;
        EXPECT_EQ(a.Proposals.size(), c.tables) << c.sql;
    }
}

TEST_F(IndexAnalysis, ProposalsRotateTheColumnsOfEachBranch)
{
    // A branch with n distinct columns gives n rotations, each starting one column later and cut
    // to colCount. ENAME, JOB, EMPNO with colCount 1 become three single columns; the last equals
    // PK_EMP, so that index is listed and no new number is used.
    struct Case {
        const char* sql;
        int colCount;
        QStringList rows;
    } cases[] = {
        // A and B with AND, two columns: both rotations; IDX_EMP exists, so the names go on at 2
        {"SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y'", 2,
         {"IDX_EMP2 | NONUNIQUE INDEX | ENAME, JOB | 未创建", "IDX_EMP3 | NONUNIQUE INDEX | JOB, ENAME | 未创建"}},
        // OR: one branch each
        {"SELECT * FROM EMP WHERE ENAME = 'X' OR JOB = 'Y'", 2,
         {"IDX_EMP2 | NONUNIQUE INDEX | ENAME | 未创建", "IDX_EMP3 | NONUNIQUE INDEX | JOB | 未创建"}},
        // a column named twice is taken once; three columns capped at one each
        {"SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y' AND ename <> 'Z' AND EMPNO > 1", 1,
         {"IDX_EMP2 | NONUNIQUE INDEX | ENAME | 未创建", "IDX_EMP3 | NONUNIQUE INDEX | JOB | 未创建",
          "PK_EMP | UNIQUE INDEX | EMPNO | 创建完毕"}},
        // the same columns as an existing index: that index; in another order: a proposal
        {"SELECT * FROM EMP WHERE DEPTNO = 10 AND SAL > 1", 2,
         {"IDX_EMP | NONUNIQUE INDEX | DEPTNO, SAL | 创建完毕", "IDX_EMP2 | NONUNIQUE INDEX | SAL, DEPTNO | 未创建"}},
    };
    for (const Case& c : cases) {
        const TIndexAnalysis a = Analyse(c.sql, c.colCount);
        // An assertion that ends the test, because the lines below read element 0.
        ASSERT_EQ(a.Proposals.size(), 1) << c.sql;
        EXPECT_EQ(a.Proposals[0].Text, QStringLiteral("EMP"));
        EXPECT_EQ(Rows(a.Proposals[0]), c.rows) << c.sql;
        EXPECT_FALSE(a.Limited);
    }
}

TEST_F(IndexAnalysis, ColumnsGoToTheFirstTableByAliasTableOrDictionary)
{
    // DEPTNO unqualified exists in both: only EMP (first) takes it; D.LOC goes by alias; X.SAL
    // names no alias and matches nothing.
    const TIndexAnalysis a =
        Analyse("SELECT * FROM EMP E, DEPT D WHERE DEPTNO = 10 AND D.LOC = 'X' AND X.SAL = 1", 3);
    // colCount is only an upper bound: it is 3 here, yet each table received a single column and
    // so has one proposal with that column.
    ASSERT_EQ(a.Proposals.size(), 2);
    // EMP's proposal starts at 2 because IDX_EMP is already an index in the dictionary. IDX_DEPT
    // is free, so it carries no number.
    EXPECT_EQ(Rows(a.Proposals[0]), QStringList{"IDX_EMP2 | NONUNIQUE INDEX | DEPTNO | 未创建"});
    EXPECT_EQ(Rows(a.Proposals[1]), QStringList{"IDX_DEPT | NONUNIQUE INDEX | LOC | 未创建"});

    // without aliases the qualifier is the table; quoted mixed-case names keep their case
    const TIndexAnalysis b = Analyse("SELECT * FROM HR.\"Mixed\" WHERE \"Mixed\".\"Id\" = 1 AND NAME = 'A'", 2);
    ASSERT_EQ(b.Proposals.size(), 1);
    // The owner is shown because the statement wrote it; an unqualified EMP is shown without one.
    EXPECT_EQ(b.Proposals[0].Text, QStringLiteral("HR.Mixed"));
    EXPECT_EQ(Rows(b.Proposals[0]),
              (QStringList{"IDX_Mixed | NONUNIQUE INDEX | Id, NAME | 未创建", "IDX_Mixed2 | NONUNIQUE INDEX | NAME, Id | 未创建"}));
}

TEST_F(IndexAnalysis, AProposalsTargetQuotesItsNames)
{
    // A lower-case name and a reserved word, each used for both a table and a column, so quoting
    // is checked on either side of the parenthesis.
    dict.tables["SCOTT.lower"] = {"id"};
    dict.tables["SCOTT.SELECT"] = {"FROM"};
    // Plain upper-case names stay bare, while lower-case, mixed-case and reserved ones are quoted.
    // The owner appears only where the statement gave it.
    const std::pair<const char*, const char*> analysed[] = {
        {"SELECT * FROM EMP WHERE ENAME = 'X'", "EMP(ENAME)"},
        {"SELECT * FROM \"lower\" WHERE \"id\" = 1", "\"lower\"(\"id\")"},
        {"SELECT * FROM HR.\"Mixed\" WHERE \"Id\" = 1", "HR.\"Mixed\"(\"Id\")"},
        {"SELECT * FROM \"SELECT\" WHERE \"FROM\" = 1", "\"SELECT\"(\"FROM\")"},
    };
    for (const auto& [sql, target] : analysed) {
        const TIndexAnalysis a = Analyse(sql, 1);
        ASSERT_EQ(a.Proposals.size(), 1) << sql;
        ASSERT_FALSE(a.Proposals[0].Indexes.isEmpty()) << sql;
        EXPECT_EQ(AdvIndexTarget(a.Proposals[0], a.Proposals[0].Indexes[0]), QString::fromUtf8(target)) << sql;
    }
    // Names with a blank or a quote, as the dictionary holds them.
    TAdvIndex proposal;
    proposal.ColumnNames = {"MY COL", "C\"D"};
    // The target is built from the owner and name fields, not from the display text x. Each part
    // is quoted by itself and an inner quote is doubled, so A"B becomes "A""B".
    EXPECT_EQ(AdvIndexTarget({"x", {}, "App User", "A\"B"}, proposal), "\"App User\".\"A\"\"B\"(\"MY COL\", \"C\"\"D\")");
}

TEST_F(IndexAnalysis, ManyConditionsStopAtTheLimitAndLookEachColumnUpOnce)
{
    QStringList columns, conditions;
    // Four columns more than the limit give four rotations too many. Each column is named in two
    // conditions, so repeated names are covered by the same statement.
    for (int i = 0; i < kMaxProposals + 4; ++i) {
        columns << QStringLiteral("C%1").arg(i);
        conditions << QStringLiteral("C%1 = 1 AND C%1 > 0").arg(i);
    }
    dict.tables["SCOTT.WIDE"] = columns;
    const TIndexAnalysis a = Analyse("SELECT * FROM WIDE WHERE " + conditions.join(" AND "), 3);
    ASSERT_EQ(a.Proposals.size(), 1);
    // The list stops at exactly kMaxProposals, and Limited tells the caller that rotations were
    // left out.
    EXPECT_EQ(a.Proposals[0].Indexes.size(), kMaxProposals);
    EXPECT_TRUE(a.Limited);
    // The second rotation starts at C1 and is cut to the three columns asked for.
    EXPECT_EQ(a.Proposals[0].Indexes[1].Columns, QStringLiteral("C1, C2, C3"));
    // the columns, "=", "1", "AND", ">" and "0": each looked up once
    EXPECT_EQ(dict.sent.filter(kAdvColumnSQL).size(), kMaxProposals + 4 + 5);
}

} // namespace
