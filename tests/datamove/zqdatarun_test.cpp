// The generator's statements and runs against the test server: the texts, the commit cadence and
// its log, errors answered go-on and ignore, Esc, errors outside a row, lost connections, and the
// master and update runs.

#include "app/zqsession.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "datamove/zqdatarun.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Makes a column by hand, without the dictionary. Length and Marume get usable values here because
// these columns do not pass through SetDefaultRules.
TColParams Rule(const char* name, const char* type, TSetType setType)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.Length = 10;
    c.SetType = setType;
    c.Marume = 1;
    return c;
}

TEST(DataGenStatements, Texts)
{
    // Four kinds of column: two are bound, WHEN is written into the statement as an expression,
    // and SKIP has no rule and appears nowhere.
    std::vector<TColParams> columns{Rule("ID", "NUMBER", stSeqNum), Rule("note", "VARCHAR2", stRandStr),
                                    Rule("WHEN", "DATE", stVar), Rule("SKIP", "NUMBER", stNone)};
    columns[2].Variable = {"SYSDATE", "+ 1"};
    // A quote inside a name is doubled, so T"X becomes "T""X". The expression's lines are joined
    // with a blank and take no bind variable.
    EXPECT_EQ(MakeInsertSQL("SCOTT", "T\"X", "", columns),
              "INSERT INTO \"SCOTT\".\"T\"\"X\"(\"ID\", \"note\", \"WHEN\") VALUES (:COL0, :COL1, SYSDATE + 1)");
    // The third argument, when given, replaces schema and table. It is used as it stands, so it
    // must come already quoted.
    EXPECT_EQ(MakeInsertSQL("SCOTT", "T", "\"T0101120000\"", columns),
              "INSERT INTO \"T0101120000\"(\"ID\", \"note\", \"WHEN\") VALUES (:COL0, :COL1, SYSDATE + 1)");
    // The key column is not set. The bind of note is still COL1, because the number is the
    // column's position in the list and not a count of the binds used. The WHERE clause for the
    // row is added by the run.
    EXPECT_EQ(MakeUpdateSQL("SCOTT", "T", "", columns, {"ID"}),
              "UPDATE \"SCOTT\".\"T\" SET \"note\" = :COL1, \"WHEN\" = SYSDATE + 1");
    // A condition of blanks counts as none, so no WHERE is written.
    EXPECT_EQ(MakeKeySQL("SCOTT", "T", "", {"ID", "sub"}, "  "), "SELECT \"ID\",\"sub\" FROM \"SCOTT\".\"T\"");
    EXPECT_EQ(MakeKeySQL("SCOTT", "T", "", {"ID"}, "ID > 5"), "SELECT \"ID\" FROM \"SCOTT\".\"T\"\r\nWHERE ID > 5");
    // Key values are written as literals, not binds, so a quote in the value has to be doubled.
    EXPECT_EQ(MakeKeyWhere({"ID", "sub"}, {"7", "O'Brien"}), "WHERE \"ID\" = '7' AND \"sub\" = 'O''Brien'");
}

// Fixture for whole runs. Tests change columns, hooks or the two answers first, then start a run
// and compare what the server received with what was logged and asked. The hooks capture the
// fixture, so they are valid just as long as it lives.
class DataGenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Dictionary().User("SCOTT");
        session.Logon("ORCL", "scott", "tiger", 0);
        // Drops what the logon may have sent, so the journal starts with the run's own statements.
        server.ClearJournal();
        columns = {Rule("ID", "NUMBER", stSeqNum), Rule("NOTE", "VARCHAR2", stRandStr)};
        columns[0].NumFrom = 1;
        hooks.Log = [this](const QString& line) { log << line; };
        // Records the question together with the caption of its check box, then gives the prepared
        // answers. The return value says whether to go on; ignore is an output.
        hooks.AskGoOn = [this](const QString& question, const QString& check, bool& ignore) {
            questions << question + "|" + check;
            ignore = ignoreAnswer;
            return goOnAnswer;
        };
    }
    // Sets the seed to 1 before each run, so runs over the same columns make the same values. A
    // commitEvery of 0 means one commit at the end, and -1 means none.
    std::unique_ptr<TDataGenRun> Run(int commitEvery)
    {
        random.SetSeed(1);
        auto run = std::make_unique<TDataGenRun>(session.dbsMain, columns, random, hooks);
        run->Schema = "SCOTT";
        run->Table = "T";
        run->CommitEvery = commitEvery;
        return run;
    }
    // The journal without the inserts' repetitions: "INSERT xN" for a run of inserts.
    QStringList Journal() const
    {
        QStringList out;
        int inserts = 0;
        // Writes out the count gathered so far. It must run before each other statement and once
        // after the loop, or the last group of inserts would be lost.
        const auto flush = [&] {
            if (inserts)
                out << QString("INSERT x%1").arg(inserts);
            inserts = 0;
        };
        for (const QString& line : server.Journal(1)) {
            // Updates are counted under the same INSERT label.
            if (line.startsWith("INSERT INTO") || line.startsWith("UPDATE ")) {
                ++inserts;
                continue;
            }
            flush();
            out << line;
        }
        flush();
        return out;
    }

    zqtest::TestServer server;
    TzqSession session;
    std::vector<TColParams> columns;
    TDataGenRandom random;
    TDataGenRunHooks hooks;
    QStringList log, questions;
    bool goOnAnswer = true, ignoreAnswer = false;
};

TEST_F(DataGenRun, CommitsEverySoManyRowsAndAtTheEnd)
{
    // COMMIT ends the savepoint, so a new one follows each commit. With 25 rows and a commit every
    // 10, the last 5 get their own commit. With 20 rows nothing is pending after the second
    // commit, so no third one is sent.
    const struct {
        int count, every;
        QStringList journal, commits;
    } cases[] = {
        {25, 10, {"SAVEPOINT ZQDATAGEN", "INSERT x10", "COMMIT", "SAVEPOINT ZQDATAGEN", "INSERT x10", "COMMIT",
                  "SAVEPOINT ZQDATAGEN", "INSERT x5", "COMMIT", "SAVEPOINT ZQDATAGEN"},
         {"10 件的数据确定", "20 件的数据确定", "25 件的数据确定"}},
        {20, 10, {"SAVEPOINT ZQDATAGEN", "INSERT x10", "COMMIT", "SAVEPOINT ZQDATAGEN", "INSERT x10", "COMMIT",
                  "SAVEPOINT ZQDATAGEN"},
         {"10 件的数据确定", "20 件的数据确定"}},
        {3, 0, {"SAVEPOINT ZQDATAGEN", "INSERT x3", "COMMIT", "SAVEPOINT ZQDATAGEN"}, {"3 件的数据确定"}},
    };
    for (const auto& c : cases) {
        server.ClearJournal();
        log.clear();
        EXPECT_EQ(Run(c.every)->ExecuteNormal(c.count), c.count);
        EXPECT_EQ(Journal(), c.journal) << c.count << "/" << c.every;
        EXPECT_EQ(log.filter("件的数据确定"), c.commits);
        EXPECT_EQ(log.first(), "SQL 语句生成中...");
        EXPECT_EQ(log.value(1), "数据生成开始");
        EXPECT_EQ(log.mid(log.size() - 2), QStringList({"", "数据创建处理已经完成。"}));
    }
    // The last case writes three rows, so the last insert seen carries 3 as its running number.
    zqtest::Call last;
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.startsWith("INSERT"))
            last = call;
    EXPECT_EQ(last.sql, "INSERT INTO \"SCOTT\".\"T\"(\"ID\", \"NOTE\") VALUES (:COL0, :COL1)");
    EXPECT_EQ(last.binds.value("COL0").toString(), "3") << "the running number of the third row";
}

TEST_F(DataGenRun, FailingRowsAskAndCanBeIgnored)
{
    // Rows with an even number fail: of six rows, 2, 4 and 6 are refused and 1, 3 and 5 are
    // written, which gives the result 3.
    server.OnMatch("^INSERT INTO").Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        if (call.binds.value("COL0").toInt() % 2 == 0) {
            reply.errorCode = 1;
            reply.errorText = "unique constraint (SCOTT.PK) violated\nsecond line";
        }
        return reply;
    });
    ignoreAnswer = true;
    EXPECT_EQ(Run(0)->ExecuteNormal(6), 3);
    EXPECT_EQ(questions, QStringList({"数据生成中发生了错误。\r\n处理继续吗？|忽略以下错误"})) << "asked once, then ignored";
    // Ignoring stops the questions but not the log: each of the three errors is still written. The
    // server's text is split at its line break, and the row is named by its number.
    EXPECT_EQ(log.filter("ORA-00001").size(), 3);
    EXPECT_TRUE(log.contains("second line"));
    EXPECT_TRUE(log.contains("第2行："));
    EXPECT_EQ(log.filter("件的数据确定"), QStringList({"3 件的数据确定"}));

    // No ends the run: what was written is committed, nothing is rolled back.
    server.ClearJournal();
    questions.clear();
    ignoreAnswer = false;
    goOnAnswer = false;
    // Row 1 is written, row 2 fails and the answer No ends the run. Two inserts were sent but one
    // row counts.
    EXPECT_EQ(Run(0)->ExecuteNormal(6), 1);
    EXPECT_EQ(Journal(), QStringList({"SAVEPOINT ZQDATAGEN", "INSERT x2", "COMMIT", "SAVEPOINT ZQDATAGEN"}));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(DataGenRun, ARunEndedEarlyLeavesTheRandomSequenceAfterItsLastRow)
{
    // Rows are made ahead of the statements that send them: the rows made after the one that
    // ended the run are forgotten, the sequence stands as if they had never been made.
    TDataGenRandom made;
    // A second generator makes the expected sequence without any server. It works on the same
    // columns as the run, since the number of random values drawn depends on the rules.
    TDataGenValues values(columns, made);
    std::vector<QVariant> row;
    // Starts from the seed that Run uses, makes the given number of rows and returns the seed
    // reached.
    const auto seedAfter = [&](int rows) {
        made.SetSeed(1);
        for (int i = 0; i < rows; ++i)
            values.SetParamValues(i, row);
        return made.Seed();
    };
    int asked = 0;
    // The hook is asked before each row. The eighth question is the first to answer true, so seven
    // rows are written.
    hooks.Stop = [&asked] { return ++asked > 7; };
    EXPECT_EQ(Run(0)->ExecuteNormal(50), 7);
    EXPECT_EQ(random.Seed(), seedAfter(7)) << "Esc before the eighth row";

    hooks.Stop = [] { return false; };
    server.OnMatch("^INSERT INTO").Fails(1, "unique constraint (SCOTT.PK) violated");
    // The reply limited to three calls is used up first; the failure then answers the fourth
    // insert.
    server.OnMatch("^INSERT INTO").Times(3).Affects(1);
    goOnAnswer = false;
    EXPECT_EQ(Run(0)->ExecuteNormal(50), 3);
    EXPECT_EQ(random.Seed(), seedAfter(4)) << "four rows made: three written, the fourth failed and ended the run";
}

TEST_F(DataGenRun, ALinkedTableIsReadAgainOnlyAfterTheRowsBeforeWereSent)
{
    // The linked table is the table written: every reading of it must see the rows before.
    std::atomic<int> inserted = 0;
    server.OnMatch("^INSERT INTO").Answers([&inserted](const zqtest::Call&) {
        ++inserted;
        zqtest::Reply reply;
        reply.rowsAffected = 1;
        return reply;
    });
    // The answer is one row holding the number of inserts received so far, so the value read shows
    // how many rows had reached the server at that moment.
    server.On("SELECT ID FROM T").Answers([&inserted](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("ID NUMBER", {{int(inserted)}});
        return reply;
    });
    columns.push_back(Rule("PARENT", "VARCHAR2", stLink));
    columns[2].LinkTable = "T";
    columns[2].LinkColumn = "ID";
    EXPECT_EQ(Run(0)->ExecuteNormal(300), 300);
    QString last;
    int row = 0, reread = 0;
    for (const zqtest::Call& c : server.Calls()) {
        if (!c.sql.startsWith("INSERT"))
            continue;
        const QString parent = c.binds.value("COL2").toString();
        // A row either takes a fresh reading, which must equal the number of rows before it, or
        // repeats the value of the previous row. Row 5 with the value 3 after a row with 4 would
        // mean the table was read while earlier rows were still waiting to be sent.
        EXPECT_TRUE(parent == QString::number(row) || parent == last) << row << ": " << parent.toStdString();
        reread += parent == QString::number(row) ? 1 : 0;
        last = parent;
        ++row;
    }
    // Without this check, one single reading repeated for the whole run would pass the loop above.
    EXPECT_GT(reread, 200) << "a table of one row is read again before most rows";
}

TEST_F(DataGenRun, AllRowsFailingSendsNoCommit)
{
    server.OnMatch("^INSERT INTO").Fails(1400, "cannot insert NULL");
    ignoreAnswer = true;
    // No row was written, so there is nothing to commit and no second savepoint follows.
    EXPECT_EQ(Run(10)->ExecuteNormal(4), 0);
    EXPECT_EQ(Journal(), QStringList({"SAVEPOINT ZQDATAGEN", "INSERT x4"}));
}

TEST_F(DataGenRun, EscRollsBackWhatWasNotCommitted)
{
    int asked = 0;
    // The sixteenth question stops the run. Ten rows are committed by then and five are rolled
    // back, yet the result is 15: it counts the rows written, not those kept.
    hooks.Stop = [&asked] { return ++asked > 15; };
    auto run = Run(10);
    EXPECT_EQ(run->ExecuteNormal(100), 15);
    EXPECT_TRUE(run->Stopped());
    EXPECT_EQ(Journal(), QStringList({"SAVEPOINT ZQDATAGEN", "INSERT x10", "COMMIT", "SAVEPOINT ZQDATAGEN", "INSERT x5",
                                      "ROLLBACK TO SAVEPOINT ZQDATAGEN"}));
    EXPECT_EQ(log.mid(log.size() - 4), QStringList({"", "处理中断了。", "", "数据创建处理已经完成。"}));
}

TEST_F(DataGenRun, AnErrorOutsideARowRollsTheRunBack)
{
    // The link query fails while values are being made, after the savepoint. That is not the error
    // of a single row, so there is no question: the run rolls back, logs it and passes the
    // exception on.
    columns.push_back(Rule("CODE", "VARCHAR2", stLink));
    columns[2].LinkTable = "NO_SUCH";
    columns[2].LinkColumn = "C";
    EXPECT_THROW(Run(0)->ExecuteNormal(5), EOCINativeException);
    EXPECT_EQ(Journal(), QStringList({"SAVEPOINT ZQDATAGEN", "SELECT C FROM NO_SUCH", "ROLLBACK TO SAVEPOINT ZQDATAGEN"}));
    EXPECT_TRUE(log.contains("数据生成中发生错误，没有确定的数据已经撤销。"));

    // The link column is taken out first so that the range 5 to 2 is the cause of the error. The
    // rules are checked before the savepoint, hence the empty journal.
    columns.pop_back();
    columns[0].SetType = stRandNum;
    columns[0].NumFrom = 5;
    columns[0].NumTo = 2;
    server.ClearJournal();
    EXPECT_THROW(Run(0)->ExecuteNormal(5), EzqError);
    EXPECT_TRUE(server.Journal(1).isEmpty()) << "a rule that cannot give values sends nothing";
}

TEST_F(DataGenRun, ALostConnectionEndsTheRun)
{
    server.OnMatch("^INSERT INTO").Times(2).Affects(1);
    server.OnMatch("^INSERT INTO").DropsConnection();
    EXPECT_THROW(Run(0)->ExecuteNormal(10), EOCINativeException);
    // A rollback would need the connection that is gone, and going on would be pointless, so
    // neither a statement nor a question may follow. The exception reaches the caller.
    EXPECT_EQ(Journal().filter("ROLLBACK").size(), 0) << "no statement after the connection is gone";
    EXPECT_EQ(questions.size(), 0);
}

TEST_F(DataGenRun, TemplateListsAreReadForEachRun)
{
    QDir().mkpath(DataFolder + "DATAGEN");
    // One list is readable and has CRLF line ends; the other holds bytes that do not decode under
    // the encoding set below.
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"NAMES", "Li\r\nWang\r\n"},
                                      std::pair<const char*, QByteArray>{"BAD", "\x80\xff"}}) {
        QFile f(DataFolder + "DATAGEN/" + name + ".txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The option is global, so it is put back after the run for the tests that follow.
    const int saved = zqOption.Encoding;
    zqOption.Encoding = 2;
    columns[1].SetType = stTemplate;
    columns[1].TemplateName1 = "NAMES";
    columns.push_back(Rule("OTHER", "VARCHAR2", stTemplate));
    columns[2].TemplateName1 = "BAD";
    EXPECT_EQ(Run(0)->ExecuteNormal(4), 4);
    zqOption.Encoding = saved;
    // Four rows use the list but the log names it once, so the message does not repeat for each
    // row.
    EXPECT_EQ(log.filter("BAD").size(), 1) << "the list that does not decode is named in the log";
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.startsWith("INSERT")) {
            // The line ends must be stripped, as the values are compared without a carriage
            // return. The unreadable list does not stop the run; its column stays empty.
            EXPECT_TRUE(c.binds.value("COL1") == "Li" || c.binds.value("COL1") == "Wang");
            EXPECT_TRUE(c.binds.value("COL2").isNull() || c.binds.value("COL2").toString().isEmpty());
        }
}

TEST_F(DataGenRun, ChildrenForEveryMasterRow)
{
    columns.push_back(Rule("REGION", "VARCHAR2", stMaster));
    // LinkColumn names the column of the master row whose value each child takes over.
    columns[2].LinkColumn = "REGION";
    server.On("SELECT * FROM SCOTT.M").Returns("MID NUMBER(4), REGION VARCHAR2(4)", {{1, "N"}, {2, "S"}, {3, "E"}});
    // With both counts at 2, each of the three master rows gets two children, six in all.
    EXPECT_EQ(Run(0)->ExecuteMaster("SCOTT", "M", 2, 2), 6);
    QStringList got;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.startsWith("INSERT"))
            got << c.binds.value("COL0").toString() + c.binds.value("COL2").toString();
    EXPECT_EQ(got, QStringList({"1N", "2N", "1S", "2S", "1E", "2E"})) << "running numbers restart per master row";
    EXPECT_EQ(Run(0)->ExecuteMaster("SCOTT", "M", 1, 0), 0) << "no children wanted";

    // The test's limit: 40 children of each of 3 master rows stop at 100 (40, 40, 20).
    server.ClearJournal();
    // A run with -1 never commits; together with MaxRows this is how a test run is limited.
    auto limited = Run(-1);
    limited->MaxRows = 100;
    EXPECT_EQ(limited->ExecuteMaster("SCOTT", "M", 40, 40), 100);
    QStringList regions;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.startsWith("INSERT"))
            regions << c.binds.value("COL2").toString();
    // The limit may fall in the middle of a master row: 40 and 40 leave 20 for the third. Exact
    // counts also rely on ClearJournal having removed the calls of the earlier run.
    EXPECT_EQ(regions.count("N"), 40);
    EXPECT_EQ(regions.count("S"), 40);
    EXPECT_EQ(regions.count("E"), 20);
    EXPECT_FALSE(server.Journal(1).contains("COMMIT")) << "a test commits nothing";
}

TEST_F(DataGenRun, UpdatesByKey)
{
    // The reply is tied to the exact text that MakeKeySQL builds, line break included. The second
    // key holds a quote to show that it is doubled in the update.
    server.On("SELECT \"ID\" FROM \"SCOTT\".\"T\"\r\nWHERE ID < 3").Returns("ID VARCHAR2(10)", {{"1"}, {"O'2"}});
    auto run = Run(0);
    // The key must be set before the update: it is what the first query selects, what the WHERE
    // clause compares and what stays out of SET.
    run->Primary = {"ID"};
    EXPECT_EQ(run->ExecuteUpdate("ID < 3"), 2);
    const QStringList updates = server.Statements(1).filter("UPDATE");
    EXPECT_EQ(updates, QStringList({"UPDATE \"SCOTT\".\"T\" SET \"NOTE\" = :COL1\r\nWHERE \"ID\" = '1'",
                                    "UPDATE \"SCOTT\".\"T\" SET \"NOTE\" = :COL1\r\nWHERE \"ID\" = 'O''2'"}));
    EXPECT_EQ(log.value(1), "数据更新开始");
    EXPECT_EQ(log.last(), "数据的更新处理已经完成。");

    server.OnMatch("WHERE BAD").Fails(904, "\"BAD\": invalid identifier");
    server.ClearJournal();
    log.clear();
    // A failing key query has its own exception type, so a caller can tell a bad condition from a
    // failed update. It comes before any row is touched, and the server's message is in the log.
    EXPECT_THROW(run->ExecuteUpdate("BAD = 1"), EDataGenKeyQuery);
    EXPECT_TRUE(server.Statements(1).filter("UPDATE").isEmpty());
    EXPECT_TRUE(log.contains("ORA-00904: \"BAD\": invalid identifier"));
}

} // namespace
