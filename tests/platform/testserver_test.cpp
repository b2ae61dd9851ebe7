// The scripted test server itself: its rules, facts, dictionary and journal, as window tests
// rely on them.

#include "platform/zqdb.h"
#include "support/testserver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

using zqtest::TestServer;

namespace {

// Each test gets a scripted server of its own and one connection to it, opened before the test
// body runs. A test scripts the server through its rules, facts or dictionary, runs SQL over the
// connection, mostly by way of rows(), and then checks the values, the journal or the transaction
// state. The fixture's logon is the server's first session, and the tests count on that where they
// expect SID 101, InTransaction(1) or a call's session to be 1.
class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Params().Add("DriverID=Ora");
        db.Params().Add("User_Name=scott");
        db.Params().Add("Password=tiger");
        db.Params().Add("Database=ORCL");
        db.Open();
    }

    // The rows of a query as lines of values joined by "|".
    QStringList rows(const QString& sql, const QVariantMap& binds = {})
    {
        TADQuery q(&db);
        // The text is set before the binds because the parameters are looked up by the names it
        // holds.
        q.SetSQL(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.ParamByName(it.key())->Value = it.value();
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            // A null shows as empty text, so VARCHAR2's missing precision reads
            // "ENAME|VARCHAR2||Y". Null and empty cannot be told apart here.
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i)->AsString();
            out << values.join(u'|');
        }
        // No rows gives an empty list, while one row with a single null gives a list holding one
        // empty string.
        return out;
    }

    // The server stands before the connection so that it is destroyed after it: the connection
    // closes while its server still lives. Swapping the two would put every test in the situation
    // that ServerLife tests on purpose.
    TestServer server;
    TADConnection db;
};

TEST_F(Server, AnswersTheFactsAConnectionWindowReads)
{
    // The facts are set after SetUp has logged on and still show in the answers, so they are
    // looked up when asked, not fixed at logon.
    server.SetVersion("10.2.0.4.0");
    server.SetInstance("prod");
    server.SetDba(true);
    EXPECT_EQ(rows("SELECT INSTANCE_NAME FROM V$INSTANCE"), QStringList({"prod"}));
    EXPECT_EQ(rows("SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"),
              QStringList({"10.2.0.4.0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT MAX(SID) FROM V$MYSTAT"), QStringList({"101"}));
    // The logon gave the name in lower case; the server answers it in upper case, as Oracle stores
    // unquoted names.
    EXPECT_EQ(rows("SELECT USERNAME FROM USER_USERS"), QStringList({"SCOTT"}));
    EXPECT_TRUE(db.ServerVersion().startsWith("Oracle Database 10g"));

    // A second session has its own id; a user set by the test wins over the logon.
    server.SetUser("OPS$ME");
    TADConnection second;
    second.Params() = db.Params();
    second.Open();
    TADQuery q(&second);
    q.SetSQL("SELECT MAX(SID) FROM V$MYSTAT");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 102);
    EXPECT_EQ(rows("SELECT USERNAME FROM USER_USERS"), QStringList({"OPS$ME"}));
}

TEST_F(Server, AnswersSimpleDictionaryQueriesFromTheSchemas)
{
    // User() chooses the schema that the calls after it fill: EMP, DEPT, PK_EMP and RAISE_SAL
    // belong to SCOTT, V_JOBS to HR.
    server.Dictionary()
        .User("SCOTT")
        .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2)")
        .Table("DEPT", "DEPTNO NUMBER(2)")
        .Index("PK_EMP", "EMP", {"EMPNO"}, true)
        .Object("PROCEDURE", "RAISE_SAL", "INVALID")
        .User("HR")
        .View("V_JOBS", "JOB_ID VARCHAR2(10)", "SELECT JOB_ID FROM JOBS");
    // Define gives a view its columns and rows directly. The second row's empty QVariant is a
    // null, which is why IS NOT NULL below finds only SID 7.
    server.Dictionary().Define("V$SESSION", "SID NUMBER, USERNAME VARCHAR2(30)", {{7, "SCOTT"}, {9, QVariant()}});

    EXPECT_EQ(rows("SELECT USERNAME FROM ALL_USERS ORDER BY 1"), QStringList({"HR", "SCOTT"}));
    // The type pattern "%" lets the index and the procedure through beside the tables. V_JOBS is
    // missing because its owner is HR.
    EXPECT_EQ(rows("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME "
                   "AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ORDER BY 1",
                   {{"OWNER", "SCOTT"}, {"TYPENAME", "%"}}),
              QStringList({"DEPT", "EMP", "PK_EMP", "RAISE_SAL"}));
    // Keywords and names in lower case, an alias and a sort column that is not selected all have
    // to work. EMPNO was declared NOT NULL, so its last value is N; SAL's NUMBER(7,2) gives
    // precision 7.
    EXPECT_EQ(rows("select c.column_name, c.data_type, c.data_precision, c.nullable from dba_tab_columns c "
                   "where c.owner = 'SCOTT' and c.table_name = :T order by c.column_id desc",
                   {{"T", "EMP"}}),
              QStringList({"SAL|NUMBER|7|Y", "ENAME|VARCHAR2||Y", "EMPNO|NUMBER|4|N"}));
    EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME"), QStringList({"DEPT", "EMP"}));
    EXPECT_EQ(rows("SELECT STATUS S FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PROCEDURE', 'VIEW') ORDER BY 1"),
              QStringList({"INVALID", "VALID"}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_NAME = 'PK_EMP'"), QStringList({"EMPNO"}));
    EXPECT_EQ(rows("SELECT TEXT FROM ALL_VIEWS WHERE VIEW_NAME = 'V_JOBS'"), QStringList({"SELECT JOB_ID FROM JOBS"}));
    EXPECT_EQ(rows("SELECT SID FROM V$SESSION WHERE USERNAME IS NOT NULL"), QStringList({"7"}));
    EXPECT_EQ(rows("SELECT DISTINCT OWNER FROM ALL_OBJECTS ORDER BY OWNER DESC"), QStringList({"SCOTT", "HR"}));

    // Out of the dictionary's reach: left to rules, and listed.
    TADQuery q(&db);
    q.SetSQL("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
    try {
        q.Open();
        // Without this, a query that was answered after all would pass the error check unseen.
        FAIL();
    } catch (const EOCINativeException& e) {
        // ORA-00942 is Oracle's "table or view does not exist". The dictionary knows EMP and DEPT
        // as objects, but that gives them no rows to select.
        EXPECT_EQ(e.ErrorCode(), 942);
    }
    // The list holds this statement alone, which also proves that the dictionary answered every
    // query before it.
    EXPECT_EQ(server.Unanswered(), QStringList({q.SQL()}));
}

TEST_F(Server, AnswersPartitionsJoinedWithTheirSubpartitionsAndSizesInKilobytes)
{
    // Positions follow the order of the calls, not names or bounds: P2 is added first and so
    // precedes P1, and P1_B precedes P1_A. The tests below would not notice a wrong sort if the
    // parts were added in name order.
    server.Dictionary()
        .User("SCOTT")
        .PartitionedTable("SALES", "D NUMBER, R VARCHAR2(2)", "RANGE", {"D"}, "LIST", {"R"})
        .Partition("P2", "20")
        .SubPartition("P2", "P2_A", "'A'")
        .Partition("P1", "10", "TS1")
        .SubPartition("P1", "P1_B", "'B'")
        .SubPartition("P1", "P1_A", "'A'")
        .IndexOrganizedTable("IOT", "ID NUMBER", "OVF", 20);
    const QVariantMap sales{{"OWNER", "SCOTT"}, {"NAME", "SALES"}};
    // The quotient 64 means an initial extent of 65536 bytes. P2 names no tablespace and gets
    // USERS; P1 was given TS1.
    EXPECT_EQ(rows("SELECT PARTITION_NAME, INITIAL_EXTENT / 1024, TABLESPACE_NAME FROM ALL_TAB_PARTITIONS WHERE "
                   "TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY PARTITION_POSITION",
                   sales),
              QStringList({"P2|64|USERS", "P1|64|TS1"}));
    EXPECT_EQ(rows("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE FROM ALL_TAB_PARTITIONS A, "
                   "ALL_TAB_SUBPARTITIONS B WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = "
                   ":OWNER AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY "
                   "A.PARTITION_POSITION, B.SUBPARTITION_POSITION",
                   sales),
              QStringList({"P2|P2_A|'A'", "P1|P1_B|'B'", "P1|P1_A|'A'"}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME", sales),
              QStringList({"R"}));
    // The two values come from different rows: the threshold 20 from the table's own index, the
    // tablespace OVF from the overflow table, whose IOT_NAME points back to IOT.
    EXPECT_EQ(rows("SELECT A.PCT_THRESHOLD, B.TABLESPACE_NAME FROM ALL_INDEXES A, ALL_TABLES B WHERE A.TABLE_NAME = "
                   "B.IOT_NAME AND B.OWNER = :OWNER AND B.IOT_NAME = :NAME AND A.INDEX_TYPE = 'IOT - TOP'",
                   {{"OWNER", "SCOTT"}, {"NAME", "IOT"}}),
              QStringList({"20|OVF"}));
    // The join's equality written from the second view, and a condition of the second view alone.
    EXPECT_EQ(rows("SELECT A.PCT_THRESHOLD, B.TABLE_NAME FROM ALL_INDEXES A, ALL_TABLES B WHERE B.IOT_NAME = "
                   "A.TABLE_NAME AND A.INDEX_TYPE = 'IOT - TOP' AND B.IOT_TYPE = 'IOT_OVERFLOW'"),
              QStringList({"20|" + rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE IOT_NAME = 'IOT'").value(0)}));
}

// The rows an equality finds come from an index of the column: it follows rows added after a
// query, and a value of another kind than text is still compared as the server compares it.
TEST_F(Server, ALookedUpViewFollowsTheDictionaryAsItChanges)
{
    // The first query below runs before the comment and DEPT exist, so anything kept from it would
    // be stale by the next one.
    server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER(4), ENAME VARCHAR2(10)");
    const QString comment = "SELECT COMMENTS FROM ALL_COL_COMMENTS WHERE TABLE_NAME = :T AND COLUMN_NAME = 'ENAME'";
    // A column without a comment still has its row, with a null in it: one empty string, not an
    // empty list.
    EXPECT_EQ(rows(comment, {{"T", "EMP"}}), QStringList({""}));
    // No User() is called here, so both additions go to SCOTT, the schema in use. DEPT has an
    // ENAME too, to show that EMP's comment is found by table as well as by column.
    server.Dictionary().Comment("EMP", "ENAME", "姓名").Table("DEPT", "DNAME VARCHAR2(14), ENAME VARCHAR2(10)");
    EXPECT_EQ(rows(comment, {{"T", "EMP"}}), QStringList({"姓名"}));
    EXPECT_EQ(rows(comment, {{"T", "DEPT"}}), QStringList({""}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' ORDER BY COLUMN_ID"),
              QStringList({"DNAME", "ENAME"}));
    server.Dictionary().Define("V$X", "ID NUMBER, NAME VARCHAR2(9)", {{1, "A"}, {2, 7}, {3, "7"}, {4, QVariant()}});
    // Row 2 holds the number 7 and row 3 the text "7"; both equal '7'. An index that compared only
    // stored text would lose row 2. The null in row 4 equals nothing.
    EXPECT_EQ(rows("SELECT ID FROM V$X WHERE NAME = '7' ORDER BY ID"), QStringList({"2", "3"}));
    // A join for one object, the second view's rows found per row of the first.
    EXPECT_EQ(rows("SELECT A.COLUMN_NAME, B.COMMENTS FROM ALL_TAB_COLUMNS A, ALL_COL_COMMENTS B WHERE A.OWNER = 'SCOTT' "
                   "AND A.TABLE_NAME = 'EMP' AND B.OWNER = A.OWNER AND B.TABLE_NAME = A.TABLE_NAME AND "
                   "B.COLUMN_NAME = A.COLUMN_NAME ORDER BY A.COLUMN_ID"),
              QStringList({"EMPNO|", "ENAME|姓名"}));
}

TEST_F(Server, LikeMatchesAsTheServerDoes)
{
    server.Dictionary().User("SCOTT");
    // An underscore stands for exactly one character: "A_B" finds neither AB, which is too short,
    // nor ABAB, which is too long, and "_" finds nothing as no name has one character. "%A%A%"
    // needs two As, which only ABAB has.
    const struct {
        const char* pattern;
        QStringList names;
    } cases[] = {
        {"%", {"AB", "ABAB", "A_B", "B%"}},
        {"A_B", {"A_B"}},
        {"%B", {"AB", "ABAB", "A_B"}},
        {"A%B%", {"AB", "ABAB", "A_B"}},
        {"%A%A%", {"ABAB"}},
        {"B_", {"B%"}},
        {"_", {}},
    };
    // The names are added out of order, so the sorted lists also check ORDER BY: A_B follows ABAB
    // because "_" sorts after "B". In a stored name such as B%, the percent sign is an ordinary
    // character.
    for (const char* name : {"A_B", "AB", "ABAB", "B%"})
        server.Dictionary().Object("SEQUENCE", name);
    for (const auto& c : cases)
        EXPECT_EQ(rows("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_NAME LIKE :P ORDER BY 1", {{"P", c.pattern}}),
                  c.names)
            << c.pattern;
}

TEST_F(Server, TheNewestMatchingRuleAnswersForAsLongAsItMay)
{
    // Both rules fit SELECT * FROM T. The newer one answers first with 2, is used up by Times(1),
    // and the older pattern then answers with 1. Letter case and the spacing of the newer rule's
    // text make no difference to the match.
    server.OnMatch("^select .* from t").Returns("A NUMBER", {{1}});
    server.On("SELECT  *\n FROM T").Returns("A NUMBER", {{2}}).Times(1);
    int calls = 0;
    server.On("SELECT * FROM U").Answers([&](const zqtest::Call& call) {
        ++calls;
        zqtest::Reply r;
        r.result = zqtest::ResultSet("S NUMBER", {{call.session}});
        return r;
    });
    EXPECT_EQ(rows("SELECT * FROM T"), QStringList({"2"}));
    EXPECT_EQ(rows("SELECT * FROM T"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT * FROM U"), QStringList({"1"}));
    EXPECT_EQ(calls, 1);
    // Statements no rule knows succeed; the journal keeps them in order.
    TADQuery q(&db);
    q.SetSQL("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'");
    q.ExecSQL();
    EXPECT_EQ(server.Statements().last(), "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'");
    // The test itself runs four statements, so the count takes in other journal entries too.
    // Journaling one more kind of event on this path changes the number.
    EXPECT_EQ(server.Journal().size(), 6);
    server.ClearJournal();
    EXPECT_TRUE(server.Journal().isEmpty());
}

// Each session's transaction as Oracle keeps it, told by DBMS_TRANSACTION.
TEST_F(Server, KeepsEachSessionsTransactionAsOracleDoes)
{
    server.On("SELECT * FROM EMP FOR UPDATE NOWAIT").Returns("EMPNO NUMBER(4)");
    // A block's text does not show what it does to the transaction, so its rule has to say it. A
    // block without such a rule, like the DBMS_OUTPUT one below, leaves the transaction as it was.
    server.On("BEGIN RAISE_SAL; END;").OpensTransaction();
    server.On("BEGIN RAISE_SAL_AND_COMMIT; END;").EndsTransaction();
    server.On("CREATE TABLE T (A NUMBER)").Fails(955, "name is already used by an existing object");
    const QString asked = "select dbms_transaction.local_transaction_id\n  from dual";
    // With auto-commit on, each change would be committed at once and no case could end with a
    // transaction open.
    db.SetAutoCommit(false);
    const struct {
        const char* sql;
        bool openBefore, openAfter;
    } cases[] = {
        {"SELECT * FROM DUAL", false, false},
        {"UPDATE EMP SET SAL = 1", false, true},
        {"insert into emp (empno) values (1)", false, true},
        {"DELETE FROM EMP", false, true},
        {"MERGE INTO EMP E USING DUAL ON (1 = 0) WHEN NOT MATCHED THEN INSERT (EMPNO) VALUES (1)", false, true},
        {"SELECT * FROM EMP FOR UPDATE NOWAIT", false, true},
        {"LOCK TABLE EMP IN EXCLUSIVE MODE", false, true},
        {"BEGIN RAISE_SAL; END;", false, true},
        {"BEGIN DBMS_OUTPUT.ENABLE; END;", false, false},
        {"BEGIN DBMS_OUTPUT.ENABLE; END;", true, true},
        {"COMMIT", true, false},
        {"ROLLBACK WORK", true, false},
        {"ROLLBACK TO SAVEPOINT A", true, true},
        {"ROLLBACK WORK TO A", true, true},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'", true, true},
        {"ALTER TABLE EMP ADD (B NUMBER)", true, false},
        {"CREATE TABLE T (A NUMBER)", true, false}, // DDL commits before it runs: also when it fails
        {"TRUNCATE TABLE EMP", true, false},
        {"GRANT SELECT ON EMP TO HR", true, false},
        {"BEGIN RAISE_SAL_AND_COMMIT; END;", true, false},
    };
    TADQuery q(&db);
    q.ResourceOptions.ParamCreate = false;
    for (const auto& c : cases) {
        // This brings the session to the case's starting state whatever the case before left
        // behind: the UPDATE opens a transaction or keeps one open, the ROLLBACK ends it. The
        // cases can therefore be reordered freely.
        q.SetSQL(c.openBefore ? "UPDATE EMP SET SAL = 2" : "ROLLBACK");
        q.ExecSQL();
        q.SetSQL(c.sql);
        // The scripted CREATE TABLE fails with 955. The error is dropped because only the
        // transaction state after it matters.
        try {
            q.ExecSQL();
        } catch (const EOCINativeException&) {
        }
        EXPECT_EQ(server.InTransaction(1), c.openAfter) << c.sql;
        // The question goes over the same connection, since the transaction belongs to the
        // session. It gives one row either way; only an open transaction fills it with three
        // numbers joined by dots.
        const QStringList id = rows(asked);
        ASSERT_EQ(id.size(), 1) << c.sql;
        EXPECT_EQ(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(id[0]).hasMatch(), c.openAfter)
            << c.sql << " " << id[0].toStdString();
    }
    // An auto-committed statement leaves nothing open.
    db.SetAutoCommit(true);
    q.SetSQL("UPDATE EMP SET SAL = 3");
    q.ExecSQL();
    EXPECT_FALSE(server.InTransaction(1));
}

// A session that ends with its transaction open: the client library's orderly end commits it;
// one abandoned or lost is rolled back by the server.
TEST_F(Server, TheEndOfASessionSaysWhatBecameOfItsOpenTransaction)
{
    zq::ConnectParams p;
    p.user = "scott";
    p.database = "ORCL";
    // Each pair is the journal entry expected first and the action taken before the session is
    // destroyed. After an explicit commit or rollback nothing is open any more, so no implicit
    // entry may follow.
    const std::pair<const char*, std::function<void(zq::DbSession&)>> ends[] = {
        {"IMPLICIT COMMIT", [](zq::DbSession&) {}},
        {"IMPLICIT ROLLBACK", [](zq::DbSession& s) { s.abandon(); }},
        {"IMPLICIT ROLLBACK", [this](zq::DbSession&) { server.DropConnections(); }},
        {"ROLLBACK", [](zq::DbSession& s) { s.rollback(); }},
        {"COMMIT", [](zq::DbSession& s) { s.commit(); }},
    };
    for (const auto& [expected, how] : ends) {
        std::unique_ptr<zq::DbSession> s = server.connect(p);
        std::vector<zq::BindValue> none;
        s->prepare("DELETE FROM EMP")->execute(none, false, false);
        // Clearing after the DELETE leaves only the entries of the session's end, so the whole
        // journal can be compared.
        server.ClearJournal();
        how(*s);
        // Destroying the session is what ends it; in the first case, whose action is empty, it
        // alone brings about the implicit commit.
        s.reset();
        EXPECT_EQ(server.Journal(), QStringList({expected, "DISCONNECT"})) << expected;
    }
}

TEST_F(Server, AFetchCanFailAtAChosenRow)
{
    server.On("SELECT A FROM T").Returns("A NUMBER", {{1}, {2}, {3}}).FailsAfterRows(2, 1555, "snapshot too old");
    TADQuery q(&db);
    q.SetSQL("SELECT A FROM T");
    // One row per fetch makes the failure fall on a known call: Open gets row 1, the first Next
    // row 2, and the second Next fails. A larger rowset would run into it earlier.
    q.FetchOptions.RowsetSize = 1;
    q.Open();
    q.Next();
    EXPECT_THROW(q.Next(), EOCINativeException);
    // The two rows fetched before the error stay counted.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_TRUE(db.Connected()); // only the query failed
}

TEST_F(Server, ABlockedCallWaitsUntilItIsBroken)
{
    server.On("BEGIN HANG; END;").BlocksUntilBroken();
    // ExecSQL blocks this thread, so the break must come from another one. It waits until the
    // server has seen a statement, as a break sent earlier would find no call to stop; this relies
    // on the logon leaving Statements() empty.
    std::thread breaker([&] {
        while (server.Statements().isEmpty())
            std::this_thread::yield();
        db.AbortJob();
    });
    TADQuery q(&db);
    q.SetSQL("BEGIN HANG; END;");
    try {
        q.ExecSQL();
        // FAIL() would return from the test with the thread still joinable, and destroying such a
        // thread ends the program. ADD_FAILURE lets the test go on to the join.
        ADD_FAILURE() << "not broken";
    } catch (const EOCINativeException& e) {
        // ORA-01013 is Oracle's error for a call cancelled at the user's request.
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    breaker.join();
    EXPECT_TRUE(server.Journal().contains("BREAK"));

    server.SetWaitTimeout(50);
    // The rule blocks again, and this time no thread breaks it. The wait must run out with both an
    // exception and a test failure naming the cause. The macro expects exactly one failure with
    // that text, raised on this thread, so a missing exception would show as well.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(q.ExecSQL(), EOCINativeException), "nothing broke the call");
}

TEST_F(Server, AWaitNobodyReleasesFailsTheTest)
{
    server.SetWaitTimeout(50);
    server.On("BEGIN P; END;").WaitsFor("go");
    TADQuery q(&db);
    q.SetSQL("BEGIN P; END;");
    // The message names the awaited signal, so that a test that forgot to release it can be told
    // from one that forgot a break.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(q.ExecSQL(), EOCINativeException), "nothing released \"go\"");
}

TEST(ServerLife, AForgottenConnectionFailsCleanlyAfterTheServerIsGone)
{
    // The fixture is not used here because its server outlives its connection. This connection is
    // declared outside the server's scope, so both the query and its own destruction come after
    // the server has gone.
    TADConnection db;
    db.Params().Add("User_Name=a");
    {
        TestServer server;
        db.Open();
        EXPECT_EQ(server.SessionCount(), 1);
    }
    TADQuery q(&db);
    q.SetSQL("SELECT 1 FROM DUAL");
    EXPECT_THROW(q.Open(), EOCINativeException);
}

} // namespace
