/*
 * Drives the execution-plan frame against a scripted database server and checks both what the user
 * sees and which statements were sent. A test gives the frame a statement with SetSQL and calls
 * ShowData, which by the two toggle buttons explains the statement, measures its statistics, does
 * both or does neither. The work goes through two sessions: the main one carries savepoint,
 * statement and rollback, the second one carries the statistics readings and the creation of a
 * plan table. The scripted rules match by statement text, so the query constants have to equal the
 * frame's SQL to the character. Options live in the global zqOption and the editor registry is
 * global too, so tests depend on what is set up or restored around them.
 */
#include "frames/rexplan.h"

#include "framefixture.h"

#include "app/zqdialogs.h"
#include "core/zqsub.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "frames/rcross.h"
#include "frames/zqexplansql.h"
#include "app/zqdispatch.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/waitkeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using ExplainHost = FrameHost<TfraExplan>;

// Describes the eight columns of the scripted plan rows, in the order of the select list of
// kPlanQuery. The same description serves the variant for old servers, where blanks stand in for
// two of the columns, so the positions must agree in both.
const QString kPlanColumns = "LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_OWNER VARCHAR2(30), "
                             "OBJECT_NAME VARCHAR2(30), COST NUMBER, BYTES NUMBER, OPTIMIZER VARCHAR2(30)";
// LEVEL - 1 makes the root depth 0, which is the number the scripted rows carry in their first
// column.
const QString kPlanQuery =
    "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, COST, BYTES, OPTIMIZER FROM PLAN_TABLE "
    "START WITH ID = 0 AND STATEMENT_ID = 'OZQ' CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = 'OZQ' "
    "ORDER BY ID, PARENT_ID, POSITION";
// The measured session is picked by its SID, 101, because the query is sent from the other
// session. Read on the measured session itself, the readings would add their own calls and traffic
// to the figures.
const QString kStatQuery =
    "SELECT B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = 101 AND A.STATISTIC# = B.STATISTIC# AND "
    "B.NAME IN('recursive calls','db block gets', 'consistent gets', 'physical reads', 'redo size', "
    "'bytes sent via SQL*Net to client', 'bytes received via SQL*Net from client', "
    "'SQL*Net roundtrips to/from client', 'sorts (memory)', 'sorts (disk)')";

// Asked before each savepoint: with no transaction open, what the work began is rolled back whole.
const QString kAskTransaction = "SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL";

// Shared ground for the tests: a scripted plan of six rows, fixed options, and helpers that turn
// the tree, the statement journal and the statistics list into plain strings for comparison.
class ExplainFrame : public FrameTest {
protected:
    void SetUp() override
    {
        // The base comes first, so the options below are laid over whatever it prepares. They are
        // set for every test because several tests change them.
        FrameTest::SetUp();
        zqOption.PlanTable = "PLAN_TABLE";
        zqOption.PlanTableID = "OZQ";
        zqOption.PasteDialog = false;
        // The rows hold the awkward cases: a depth that falls from 3 straight back to 1, an object
        // without an owner, a NULL cost and a NULL byte count, and an optimizer value on the root
        // alone.
        zqOption.PasteColumn = 0;
        // A join: the root, a hash join over a full scan and an index access, then a sort again
        // one level below the root.
        server.On(kPlanQuery).Returns(kPlanColumns, {
                                                        {0, "SELECT STATEMENT", "", "", "", 7, 420, "ALL_ROWS"},
                                                        {1, "HASH JOIN", "", "", "", 7, 420, ""},
                                                        {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 3, 300, ""},
                                                        {2, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "DEPT", 1, 80, ""},
                                                        {3, "INDEX", "UNIQUE SCAN", "", "PK_DEPT", 0, QVariant(), ""},
                                                        {1, "SORT", "AGGREGATE", "", "", QVariant(), 13, ""},
                                                    });
    }
    ExplainHost* Host()
    {
        auto* host = new ExplainHost(Logon(), 0);
        // Forgets what building the frame sent, so that Sent() starts with the statements of the
        // test itself.
        server.ClearJournal();
        return host;
    }
    // The frame with the plan of a query shown, the statistics off.
    TfraExplan& PlanShown()
    {
        // The statements of this first ShowData stay in the journal. A test that goes on to
        // compare Sent() in full has to clear it again first.
        TfraExplan& f = *Host()->frame;
        f.btnStat->setChecked(false);
        f.SetSQL("SELECT * FROM EMP");
        f.ShowData();
        return f;
    }
    // Renders a node as caption, object, cost and bytes, joined by bars and indented with one tab
    // per level. An empty value still leaves its bar, so a value in the wrong column shows up as a
    // difference.
    static QStringList Tree(const TzqTreeView* tree)
    {
        QStringList lines = TreeLines(tree);
        const QList<TzqTreeNode*> nodes = TreeNodes(tree);
        // Pairs lines and nodes by index, which holds as long as TreeLines and TreeNodes walk the
        // tree in the same order.
        for (int i = 0; i < lines.size(); ++i)
            lines[i] += " | " + nodes[i]->SubItems().join(" | ");
        return lines;
    }
    // What the frame sent on the main session; the connection window's own list fill left out.
    QStringList Sent() const
    {
        QStringList sent;
        for (const QString& s : server.Statements(1))
            if (!s.startsWith("SELECT OBJECT_TYPE, OBJECT_NAME ||"))
                sent << s;
        return sent;
    }
    // Finds a row by its caption and returns its first sub-item. "(missing)" means that there is
    // no such row, while an empty string means the row is there without a value; the tests rely on
    // that difference.
    static QString Value(const TfraExplan& f, const QString& stat)
    {
        for (int i = 0; i < f.lstStat->Count(); ++i)
            if (f.lstStat->Item(i).Caption == stat)
                return f.lstStat->Item(i).SubItems.value(0);
        return "(missing)";
    }
    // The statistics before and after a run: after registered first, the newest rule answering first.
    void Statistics(std::vector<QVariantList> before, std::vector<QVariantList> after)
    {
        // Times(1) uses up the "before" rule with the first reading, so the second reading falls
        // through to "after". Registered the other way round, "after" would answer both readings
        // and the differences would be 0. A later call lays a new pair over the old one.
        server.On(kStatQuery).Returns("NAME VARCHAR2(64), VALUE NUMBER", std::move(after));
        server.On(kStatQuery).Returns("NAME VARCHAR2(64), VALUE NUMBER", std::move(before)).Times(1);
    }
};

TEST_F(ExplainFrame, ThePlanIsExplainedInsideASavepointAndShownAsATree)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    f.btnStat->setChecked(false);
    f.SetSQL("SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.ENAME = :N");
    f.ShowData();
    // The order matters. The DELETE removes rows left under the same statement id, which would
    // otherwise mix with the new plan, and the plan is read before the rollback because the
    // rollback takes its rows away. The bind :N stays in the explained text and needs no value,
    // and the SELECT itself is not sent.
    EXPECT_EQ(Sent(),
              QStringList({kAskTransaction, "SAVEPOINT SV1", "DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'OZQ'",
                           "EXPLAIN PLAN SET STATEMENT_ID = 'OZQ' INTO PLAN_TABLE FOR SELECT * FROM EMP E, DEPT D "
                           "WHERE E.DEPTNO = D.DEPTNO AND E.ENAME = :N",
                           kPlanQuery, "ROLLBACK WORK"}));
    // A caption is operation, blank, options, so an operation without options ends in a blank. The
    // object column shows the optimizer mode on the root, OWNER.NAME where both are known and the
    // bare name where the owner is empty. The sort comes after a row of depth 3 and still has to
    // hang below the root.
    EXPECT_EQ(Tree(f.lstPlan), QStringList({
                                   "SELECT STATEMENT  | OPTIMIZER_MODE = ALL_ROWS | 7 | 420",
                                   "\tHASH JOIN  |  | 7 | 420",
                                   "\t\tTABLE ACCESS FULL | SCOTT.EMP | 3 | 300",
                                   "\t\tTABLE ACCESS BY INDEX ROWID | SCOTT.DEPT | 1 | 80",
                                   "\t\t\tINDEX UNIQUE SCAN | PK_DEPT | 0 | ",
                                   "\tSORT AGGREGATE |  |  | 13",
                               }));
    // This node sits at depth 2 and has the index access below it; its being expanded shows that
    // the tree opens beyond the first level.
    EXPECT_TRUE(f.lstPlan->TopItem(0)->Item(0)->Item(1)->Expanded());
    // A full access is red; a selected node is white whatever it shows.
    const TzqTreeNode* full = f.lstPlan->TopItem(0)->Item(0)->Item(0);
    EXPECT_EQ(TfraExplan::CaptionColor(full, false), QColor(Qt::red));
    EXPECT_EQ(TfraExplan::CaptionColor(full, true), QColor(Qt::white));
    // An invalid QColor stands for no colour of its own, which is what an unselected row without a
    // full access gets.
    EXPECT_FALSE(TfraExplan::CaptionColor(f.lstPlan->TopItem(0), false).isValid());
}

TEST_F(ExplainFrame, ServersBefore73GetBlanksInPlaceOfCostAndBytes)
{
    ExplainHost* host = Host();
    // Versions are compared as one number, major times 10000 plus minor times 100: 7.2 gives
    // 70200, below the 70300 of 7.3.
    connection->Session()->DBVer = 70200;
    host->frame->btnStat->setChecked(false);
    const QString old = "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ' ', ' ', OPTIMIZER "
                        "FROM PLAN_TABLE START WITH ID = 0 AND STATEMENT_ID = 'OZQ' CONNECT BY PRIOR ID = "
                        "PARENT_ID AND STATEMENT_ID = 'OZQ' ORDER BY ID, PARENT_ID, POSITION";
    // The two ' ' literals keep the select list at eight columns, so OPTIMIZER is still found in
    // the last position. Cost and bytes then show as single blanks, which is why the expected line
    // ends in bars with blanks around them.
    server.On(old).Returns(kPlanColumns, {{0, "SELECT STATEMENT", "", "", "", " ", " ", "RULE"}});
    host->frame->SetSQL("SELECT 1 FROM DUAL");
    host->frame->ShowData();
    EXPECT_TRUE(Sent().contains(old));
    EXPECT_EQ(Tree(host->frame->lstPlan), QStringList({"SELECT STATEMENT  | OPTIMIZER_MODE = RULE |   |  "}));
}

TEST_F(ExplainFrame, ARefusedStatementIsRolledBackAndItsErrorReachesTheHost)
{
    // A plan is shown first, so that the failed run has a tree it could damage.
    TfraExplan& f = PlanShown();
    const QStringList before = Tree(f.lstPlan);
    // A rule added later answers before older ones, so from here on each EXPLAIN fails although
    // the same frame has just succeeded.
    server.OnMatch("^EXPLAIN PLAN").Fails(942, "ORA-00942: table or view does not exist");
    server.ClearJournal();
    f.SetSQL("SELECT * FROM NOPE");
    try {
        f.ShowData();
        FAIL() << "the error must reach the host";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 942);
    }
    // The exception leaves ShowData after the rollback has been sent, so the host does not inherit
    // an open savepoint. The plan query is not reached, and the old tree stays because nothing was
    // read to replace it.
    EXPECT_EQ(Sent().last(), "ROLLBACK WORK");
    EXPECT_FALSE(Sent().contains(kPlanQuery));
    EXPECT_EQ(Tree(f.lstPlan), before);
}

// A server that does not say whether a transaction is open may hold one of the user's: only the
// savepoint is rolled back.
TEST_F(ExplainFrame, AnUnansweredTransactionQuestionRollsBackOnlyToTheSavepoint)
{
    TfraExplan& f = *Host()->frame;
    f.btnStat->setChecked(false);
    server.On(kAskTransaction).Fails(6550, "ORA-06550: PLS-00201: identifier 'DBMS_TRANSACTION' must be declared");
    f.SetSQL("SELECT * FROM EMP");
    f.ShowData();
    EXPECT_EQ(Sent().last(), "ROLLBACK WORK TO SV1");
    // The list compares whole statements, so "ROLLBACK WORK TO SV1" does not count as "ROLLBACK
    // WORK". A full rollback here could discard changes the user has not committed yet.
    EXPECT_FALSE(Sent().contains("ROLLBACK WORK"));
    // The failed question does not stop the run: all six plan rows are still shown.
    EXPECT_EQ(TreeNodes(f.lstPlan).size(), 6);
}

TEST_F(ExplainFrame, AnUnusablePlanTableWarnsAndKeepsThePreviousTree)
{
    TfraExplan& f = PlanShown();
    const QStringList before = Tree(f.lstPlan);
    const QString warning = "%1不能使用。\r\n执行附加的脚本新建 PLAN_TABLE 吗\r\n请在选项画面设置现有的 PLAN_TABLE 名称。";

    // A table the server does not have.
    zqOption.PlanTable = "MY_PLAN";
    server.On("DELETE FROM MY_PLAN WHERE STATEMENT_ID = 'OZQ'").Fails(942, "ORA-00942: table or view does not exist");
    server.ClearJournal();
    {
        // The message asks whether to run the script: no leaves it at the warning.
        DialogResponder r;
        r.Answer(IDNO);
        f.ShowData();
        EXPECT_EQ(r.Asked(0).text, warning.arg("MY_PLAN"));
        // The mask 0xF0 cuts the icon out of the message box flags and leaves the button bits
        // aside, which are compared on their own through the button list.
        EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
        EXPECT_EQ(r.Asked(0).buttons, QList<int>({IDYES, IDNO}));
    }
    // The refused DELETE ends the run before EXPLAIN PLAN is sent, and the savepoint is still
    // undone.
    EXPECT_EQ(Sent(), QStringList({kAskTransaction, "SAVEPOINT SV1", "DELETE FROM MY_PLAN WHERE STATEMENT_ID = 'OZQ'",
                                                 "ROLLBACK WORK"}));
    EXPECT_EQ(Tree(f.lstPlan), before);

    // A name that is no [schema.]name never reaches the server; a quoted id is quoted as a string.
    for (const QString& name : {QString("PLAN_TABLE WHERE 1=1; DROP TABLE EMP"), QString("A.B.C"), QString("")}) {
        // The three names stand for extra SQL behind a name, one part too many, and no name at
        // all. The name is put into the statement as text and cannot be bound, so its form is
        // checked instead. The savepoint is already set by then, hence the rollback without a
        // DELETE in between.
        zqOption.PlanTable = name;
        server.ClearJournal();
        DialogResponder r;
        r.Answer(IDOK);
        f.ShowData();
        EXPECT_EQ(r.Asked(0).text, warning.arg(name));
        EXPECT_EQ(Sent(), QStringList({kAskTransaction, "SAVEPOINT SV1", "ROLLBACK WORK"})) << name.toStdString();
    }
    EXPECT_EQ(Tree(f.lstPlan), before);
    EXPECT_TRUE(IsPlanTableName("SYSTEM.PLAN_TABLE"));
    EXPECT_TRUE(IsPlanTableName("\"My Plan\""));
    // Quoted names may contain a blank, but a doubled quote inside the quotes is refused.
    EXPECT_FALSE(IsPlanTableName("\"A\"\"B\""));
    // QuoteSingle adds the outer quotes and doubles the inner one: O'Z becomes 'O''Z'.
    EXPECT_EQ(PlanDeleteSQL("P", QuoteSingle("O'Z")), "DELETE FROM P WHERE STATEMENT_ID = 'O''Z'");
}

TEST_F(ExplainFrame, YesToTheMessageCreatesThePlanTableOnTheSecondSession)
{
    TfraExplan& f = PlanShown();
    zqOption.PlanTable = "MY_PLAN";
    server.On("DELETE FROM MY_PLAN WHERE STATEMENT_ID = 'OZQ'").Fails(942, "ORA-00942: table or view does not exist");
    server.ClearJournal();
    {
        DialogResponder r;
        // Answers are used up in the order of the boxes: Yes to the question, then OK to the
        // report. Asked(1) is therefore the report.
        r.Answer(IDYES).Answer(IDOK);
        f.ShowData();
        EXPECT_EQ(r.Asked(1).text, "MY_PLAN 已创建。");
    }
    // The DDL would commit an open transaction of the main session: it runs on the second one,
    // after the savepoint is rolled back.
    EXPECT_EQ(Sent(), QStringList({kAskTransaction, "SAVEPOINT SV1", "DELETE FROM MY_PLAN WHERE STATEMENT_ID = 'OZQ'",
                                   "ROLLBACK WORK"}));
    const QStringList created = server.Statements(2);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0], PlanTableScript("MY_PLAN", Logon()->Session()->DBVer));

    // A refused creation shows the server's message.
    server.OnMatch("^CREATE TABLE MY_PLAN").Fails(1031, "ORA-01031: insufficient privileges");
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f.ShowData();
    EXPECT_EQ(r.Asked(1).text, "无法创建 MY_PLAN。\r\nORA-01031: insufficient privileges");
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONERROR);
}

// Checks the CREATE TABLE script as text, without a server. Versions are coded as in the session,
// so 100200 is 10.2 and 190000 is 19.0.
TEST(PlanTableScript, TheColumnsOfEachServerVersion)
{
    // Entries include the padding between name and type, so a match ties a type to its column. In
    // the 10.2 case the comma after NUMBER tells the plain type from NUMBER(38).
    const struct {
        int dbVer;
        QStringList has;
        QStringList lacks;
    } cases[] = {
        {70300, {"REMARKS            VARCHAR2(80)", "OTHER              LONG", "OBJECT_NAME        VARCHAR2(30)"},
         {"CLOB", "VARCHAR2(4000)", "PARTITION_START", "DISTRIBUTION"}},
        {80100, {"PARTITION_ID       NUMBER(38)", "DISTRIBUTION       VARCHAR2(30)"}, {"CLOB", "CPU_COST"}},
        {90200, {"ACCESS_PREDICATES  VARCHAR2(4000)", "IO_COST            NUMBER(38)"}, {"OTHER_XML", "PLAN_ID"}},
        {100200, {"PLAN_ID            NUMBER,", "OTHER_XML          CLOB", "REMARKS            VARCHAR2(4000)",
                  "QBLOCK_NAME        VARCHAR2(30)"},
         {"VARCHAR2(80)"}},
        {190000, {"OBJECT_NAME        VARCHAR2(128)", "QBLOCK_NAME        VARCHAR2(128)"}, {"OBJECT_NAME        VARCHAR2(30)"}},
    };
    for (const auto& c : cases) {
        const QString script = PlanTableScript("SCOTT.PLAN_TABLE", c.dbVer);
        EXPECT_TRUE(script.startsWith("CREATE TABLE SCOTT.PLAN_TABLE (\n  STATEMENT_ID       VARCHAR2(30),\n")) << c.dbVer;
        EXPECT_TRUE(script.endsWith("\n)")) << c.dbVer;
        // REMARKS changes its type between versions, from VARCHAR2(80) to VARCHAR2(4000). A count
        // of 1 shows that one definition replaces the other and they do not both end up in the
        // script.
        EXPECT_EQ(script.count("REMARKS"), 1) << c.dbVer;
        for (const QString& text : c.has)
            EXPECT_TRUE(script.contains(text)) << c.dbVer << " " << text.toStdString();
        for (const QString& text : c.lacks)
            EXPECT_FALSE(script.contains(text)) << c.dbVer << " " << text.toStdString();
    }
}

TEST_F(ExplainFrame, AnUpdateIsMeasuredFromTheSecondSessionAndRolledBack)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    f.btnPlan->setChecked(false);
    // The shown value is "after" minus "before": redo size 3500 - 1000 = 2500, recursive calls 13
    // - 10 = 3. The two large values exceed the signed 64-bit range, so a signed conversion would
    // fail on them, while their difference is just 5. The rows also cover text in place of a
    // number, a statistic found in the second reading alone, and a name the list does not have.
    Statistics({{"recursive calls", 10}, {"redo size", 1000}, {"db block gets", 5}, {"sorts (disk)", "x"},
                {"bytes sent via SQL*Net to client", "18446744073709551610"}},
               {{"recursive calls", 13}, {"redo size", 3500}, {"db block gets", 25}, {"sorts (disk)", 2},
                {"bytes sent via SQL*Net to client", "18446744073709551615"}, {"consistent gets", 7},
                {"not measured", 99}});
    server.OnMatch("^UPDATE EMP").Affects(10);
    f.SetSQL("UPDATE EMP SET SAL = SAL * 1.1 WHERE DEPTNO = :D");
    // SetSQL has already created the parameter from the text, so the value can be set only after
    // it.
    f.qryData->ParamByName("D")->SetAsInteger(10);
    f.ShowData();
    // The measured run has a savepoint name of its own, SV2, where the plan uses SV1. The UPDATE
    // really runs on the main session and is undone by the rollback.
    EXPECT_EQ(Sent(), QStringList({kAskTransaction, "SAVEPOINT SV2", "UPDATE EMP SET SAL = SAL * 1.1 WHERE DEPTNO = :D",
                                                 "ROLLBACK WORK"}));
    EXPECT_EQ(server.Statements(2), QStringList({kStatQuery, kStatQuery}));
    EXPECT_EQ(Value(f, "recursive calls"), "3");
    EXPECT_EQ(Value(f, "redo size"), "2500");
    EXPECT_EQ(Value(f, "db block gets"), "20");
    EXPECT_EQ(Value(f, "sorts (disk)"), "2");      // a value that is no number counts 0
    EXPECT_EQ(Value(f, "consistent gets"), "7");   // not read before: 0
    EXPECT_EQ(Value(f, "bytes sent via SQL*Net to client"), "5"); // unsigned 64-bit values
    EXPECT_EQ(Value(f, "physical reads"), "");     // not returned: left as it was
    EXPECT_EQ(Value(f, "Rows processed"), "10");
    // Ten statistics named in kStatQuery plus "Rows processed" make 11 rows. The unknown "not
    // measured" has added none.
    EXPECT_EQ(f.lstStat->Count(), 11);
    // The rows keep the order of the names in kStatQuery, where redo size is the fifth; the second
    // sub-item holds its description.
    EXPECT_EQ(f.lstStat->Item(4).SubItems.value(1), "REDO字节数");
}

TEST_F(ExplainFrame, AQueryCountsItsRowsAndEscEndsTheCountButNotTheMeasurement)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    f.btnPlan->setChecked(false);
    Statistics({{"consistent gets", 1}}, {{"consistent gets", 40}});
    server.On("SELECT ENAME FROM EMP")
        .Returns(zqtest::ResultSet::Generated("ENAME VARCHAR2(10)", 1000,
                                              [](qint64 r, zq::RowBuilder& o) { o.setText(0, QString::number(r)); }));
    f.SetSQL("SELECT ENAME FROM EMP");
    f.ShowData();
    EXPECT_EQ(Value(f, "Rows processed"), "1000");
    EXPECT_EQ(Value(f, "consistent gets"), "39");
    // The query is closed once its rows are counted, so no cursor stays open behind the displayed
    // figures.
    EXPECT_FALSE(f.qryData->Active());

    // The new pair answers before the rules of the first run: 150 - 100 = 50. That result needs a
    // second reading, so it proves that Esc did not skip it.
    Statistics({{"consistent gets", 100}}, {{"consistent gets", 150}});
    server.On("SELECT ENAME FROM EMP")
        .Returns(zqtest::ResultSet::Generated("ENAME VARCHAR2(10)", 1000,
                                              [](qint64 r, zq::RowBuilder& o) { o.setText(0, QString::number(r)); }))
        .BlocksAfterRows(150);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    server.ClearJournal();
    // ShowData blocks this thread while the server waits after row 150, so the key has to come
    // from another thread that is started beforehand. The wait falls inside the second rowset of
    // 100 rows; that one is given up and the count stays at 100.
    std::thread esc = zqtest::PressWhileCallWaits(server, main.get(), {Qt::Key_Escape});
    f.ShowData();
    esc.join();
    EXPECT_EQ(Value(f, "Rows processed"), "100"); // the first rowset
    EXPECT_EQ(Value(f, "consistent gets"), "50");
    EXPECT_EQ(Sent().last(), "ROLLBACK WORK");
}

TEST_F(ExplainFrame, OtherStatementsAreNotRunButTheirPlanIsShown)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    // The text has a colon name inside a literal and one outside. Neither may become a parameter,
    // since a CREATE statement can contain colons that are not binds.
    f.SetSQL("CREATE TABLE T AS SELECT * FROM EMP WHERE ENAME = ':X'||:Y");
    EXPECT_EQ(f.qryData->Params().Count(), 0) << "no parameters in a CREATE statement";
    // Running any of these could not be undone: DDL commits implicitly in Oracle, and the block
    // commits by itself. The kind is therefore checked before SV2 is set, while EXPLAIN PLAN goes
    // ahead because it does not execute the statement.
    for (const QString& sql : {QString("CREATE TABLE T AS SELECT * FROM EMP"), QString("DROP TABLE EMP"),
                               QString("BEGIN DELETE FROM EMP; COMMIT; END;")}) {
        f.SetSQL(sql);
        server.ClearJournal();
        DialogResponder r;
        r.Answer(IDOK);
        f.ShowData();
        EXPECT_EQ(r.Asked(0).text, "只能对 SELECT、INSERT、UPDATE、DELETE 和 MERGE 语句测量统计信息，此语句没有执行。");
        const QStringList sent = Sent();
        EXPECT_FALSE(sent.contains(sql)) << sql.toStdString();
        EXPECT_FALSE(sent.contains("SAVEPOINT SV2"));
        EXPECT_TRUE(sent.contains("EXPLAIN PLAN SET STATEMENT_ID = 'OZQ' INTO PLAN_TABLE FOR " + sql));
        EXPECT_EQ(sent.last(), "ROLLBACK WORK");
    }
    EXPECT_TRUE(StatisticsAllowed(CommandKindOf("MERGE INTO T USING S ON (1=1) WHEN MATCHED THEN UPDATE SET A=1")));
    // A query that starts with WITH has to be recognised as a query although its first word is not
    // SELECT.
    EXPECT_TRUE(StatisticsAllowed(CommandKindOf("WITH X AS (SELECT 1 FROM DUAL) SELECT * FROM X")));
}

TEST_F(ExplainFrame, ASecondSessionThatCannotConnectLeavesTheValuesAndNoSavepoint)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    f.btnPlan->setChecked(false);
    server.FailLogon(1017, "ORA-01017: invalid username/password; logon denied");
    f.SetSQL("DELETE FROM EMP");
    DialogResponder r;
    r.Answer(IDOK);
    f.ShowData();
    EXPECT_EQ(r.Asked(0).text, "无法连接统计会话。");
    // The savepoint is set before the second session is tried, so a failed logon still has to end
    // in a rollback. The DELETE is missing from the list: without a first reading the statement is
    // not run.
    EXPECT_EQ(Sent(), QStringList({kAskTransaction, "SAVEPOINT SV2", "ROLLBACK WORK"}));
    EXPECT_EQ(Value(f, "Rows processed"), "");
}

TEST_F(ExplainFrame, TheButtonsChooseWhatIsShownAndRun)
{
    ExplainHost* host = Host();
    TfraExplan& f = *host->frame;
    // isVisibleTo asks whether the widget would show if the frame did, so the result does not
    // depend on the host window being on screen.
    EXPECT_TRUE(f.lstStat->isVisibleTo(&f));
    EXPECT_TRUE(f.pnlPlan->isVisibleTo(&f));
    f.btnPlan->trigger();
    EXPECT_FALSE(f.pnlPlan->isVisibleTo(&f));
    EXPECT_FALSE(f.btnExcel->isEnabled());
    EXPECT_FALSE(f.btnCopy->isEnabled());
    f.btnStat->trigger();
    EXPECT_FALSE(f.lstStat->isVisibleTo(&f));
    f.SetSQL("DELETE FROM EMP");
    f.ShowData();
    // With both buttons off ShowData returns without any traffic, not even the transaction
    // question.
    EXPECT_TRUE(Sent().isEmpty());
    f.btnPlan->trigger();
    EXPECT_TRUE(f.pnlPlan->isVisibleTo(&f));
    EXPECT_TRUE(f.btnCopy->isEnabled());
}

TEST_F(ExplainFrame, TheClipboardGetsTheIndentedPlanWithoutHeader)
{
    TfraExplan& f = PlanShown();
    {
        DialogResponder r;
        r.Answer(IDOK);
        f.btnCopy->trigger();
        EXPECT_EQ(r.Asked(0).text, "已经输出到剪贴板。");
    }
    // Depth n is indented by 2 * n blanks before the corner sign, so the index at depth 3 gets
    // six. Empty values keep their tabs, which holds cost and bytes in their columns, and every
    // line including the last ends in CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "SELECT STATEMENT \tOPTIMIZER_MODE = ALL_ROWS\t7\t420\r\n"
              "  ┗HASH JOIN \t\t7\t420\r\n"
              "    ┗TABLE ACCESS FULL\tSCOTT.EMP\t3\t300\r\n"
              "    ┗TABLE ACCESS BY INDEX ROWID\tSCOTT.DEPT\t1\t80\r\n"
              "      ┗INDEX UNIQUE SCAN\tPK_DEPT\t0\t\r\n"
              "  ┗SORT AGGREGATE\t\t\t13\r\n");

    // Asked first: the comma box shows the option and its answer is stored.
    zqOption.PasteDialog = true;
    {
        DialogResponder r;
        // The second argument ticks the check box before Yes is answered. The box starts unticked
        // because PasteColumn is 0, and the tick is stored as 1.
        r.Answer(IDYES, {true});
        r.Answer(IDOK);
        f.btnCopy->trigger();
        EXPECT_EQ(r.Asked(0).text, "将结果复制到剪贴板上吗？");
        EXPECT_EQ(r.Asked(0).checks, QStringList({"用逗号区分开(未被核对时，用横线区分开)"}));
        EXPECT_EQ(r.Asked(0).checked, QList<bool>({false}));
    }
    EXPECT_EQ(zqOption.PasteColumn, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        "SELECT STATEMENT ,OPTIMIZER_MODE = ALL_ROWS,7,420\r\n  ┗HASH JOIN ,,7,420\r\n"));
    // A marker text shows that No leaves the clipboard untouched, which an earlier copy of the
    // same plan could not show.
    QApplication::clipboard()->setText("kept");
    {
        DialogResponder r;
        r.Answer(IDNO);
        f.btnCopy->trigger();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(ExplainFrame, TheWorkbookHoldsTheHeaderAndThePlan)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("out");
    QDir(dir.path()).mkpath("sub");
    // The folder is given without a closing slash and the extension in capitals. The proposal
    // still has to come out as out/EXECUTEPLAN.xlsx, and the folder chosen in the dialog is stored
    // with its slash.
    zqOption.ExcelDir = dir.path() + "/out";
    zqOption.ExcelExt = ".XLSX";
    TfraExplan& f = PlanShown();
    const QString target = dir.path() + "/sub/plan.xlsx";
    QString proposed;
    {
        DialogResponder r;
        AnswerFileDialog(r, target, &proposed);
        r.Answer(IDOK);
        f.btnExcel->trigger();
        EXPECT_EQ(r.Asked(1).text, "文件已经输出。");
    }
    EXPECT_EQ(proposed, dir.path() + "/out/EXECUTEPLAN.xlsx");
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/sub/");
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(s.Cell(0, 0), "操作");
    EXPECT_EQ(s.Cell(0, 1), "对象");
    EXPECT_EQ(s.Cell(0, 3), "BYTE");
    EXPECT_EQ(s.Cell(1, 1), "OPTIMIZER_MODE = ALL_ROWS");
    // Row 0 is the header, so plan row n is sheet row n; the first column has the same indentation
    // as the clipboard text.
    EXPECT_EQ(s.Cell(3, 0), "    ┗TABLE ACCESS FULL");
    EXPECT_EQ(s.Cell(3, 2), "3");
    EXPECT_EQ(s.Cell(6, 3), "13");
    // Empty values make no cell. Header and root have 4 each, the hash join 3 without an object,
    // the two table accesses 4 each, the index 3 without bytes, and the sort 2: 24 in all.
    EXPECT_EQ(s.cells.size(), 4 + 4 + 3 + 4 + 4 + 3 + 2);
    EXPECT_EQ(QDir(dir.path() + "/sub").entryList(QDir::Files), QStringList({"plan.xlsx"})) << "no temporary left";

    // Cancel writes nothing; a folder that is gone gives way to the documents folder.
    zqOption.ExcelDir = dir.path() + "/gone/";
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        // The proposed name is read while the dialog is still open, then the dialog is cancelled.
        // The stored folder must stay as it was and must not be created.
        proposed = static_cast<QFileDialog&>(d).selectedFiles().value(0);
        d.reject();
    });
    f.btnExcel->trigger();
    EXPECT_EQ(proposed, DocumentsFolder + "EXECUTEPLAN.xlsx");
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/gone/");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/gone"));
}

TEST_F(ExplainFrame, ADoubleClickOpensEveryObjectOfTheNameButPartitions)
{
    QList<QStringList> opened;
    // Stands in for the real editors: it notes type code, schema and name and returns no widget,
    // so no window opens.
    const TzqEditorClass fake{[&](TzqSession*, int code, const QString& schema, const QString& name, TOpenMode,
                                  bool, int) -> QWidget* {
                                  opened << QStringList{QString::number(code), schema, name};
                                  return nullptr;
                              },
                              {}};
    // RegisterEditor hands back the entry it replaces, which is kept for the guard below.
    const TzqEditorClass table = RegisterEditor(45, fake);
    const TzqEditorClass index = RegisterEditor(46, fake);
    const TzqEditorClass synonym = RegisterEditor(60, fake);
    // The fake refers to the local list "opened", so it must leave the global registry before that
    // list is destroyed. The guard is declared later and thus runs first, also when the test ends
    // early.
    const auto restore = qScopeGuard([&] {
        RegisterEditor(45, table);
        RegisterEditor(46, index);
        RegisterEditor(60, synonym);
    });
    TfraExplan& f = PlanShown();
    // The second row is a partition of the same table under the same name; opening it too would
    // show the table twice.
    server.On("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND OWNER = :OWNER")
        .Returns("OWNER VARCHAR2(30), OBJECT_TYPE VARCHAR2(30)", {{"SCOTT", "TABLE"}, {"SCOTT", "TABLE PARTITION"}});
    server.On("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME "
              "AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)")
        .Returns("OWNER VARCHAR2(30), OBJECT_TYPE VARCHAR2(30)", {{"SCOTT", "INDEX"}, {"PUBLIC", "SYNONYM"}});

    // The root names no object.
    f.lstPlan->SetSelected(f.lstPlan->TopItem(0));
    // With the journal empty, Sent() shows that a row without an object does not even ask the
    // server.
    server.ClearJournal();
    f.lstPlanDblClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Sent().isEmpty());
    f.lstPlan->SetSelected(f.lstPlan->TopItem(0)->Item(0)); // HASH JOIN: no object
    f.lstPlanDblClick();
    EXPECT_TRUE(opened.isEmpty());

    f.lstPlan->SetSelected(f.lstPlan->TopItem(0)->Item(0)->Item(0));
    f.lstPlanDblClick();
    EXPECT_EQ(opened, QList<QStringList>({{"45", "SCOTT", "EMP"}}));
    EXPECT_EQ(server.LastCall().binds["OWNER"].toString(), "SCOTT");
    EXPECT_EQ(server.LastCall().binds["NAME"].toString(), "EMP");

    // Without an owner part: the public objects and the session user's.
    opened.clear();
    // Root, hash join, access to DEPT, then its index PK_DEPT, the row without an owner. The
    // lookup uses its second form, and both objects of that name are opened, in the order of the
    // returned rows.
    f.lstPlan->SetSelected(f.lstPlan->TopItem(0)->Item(0)->Item(1)->Item(0));
    f.lstPlanDblClick();
    EXPECT_EQ(opened, QList<QStringList>({{"46", "SCOTT", "PK_DEPT"}, {"60", "PUBLIC", "PK_DEPT"}}));
    EXPECT_EQ(server.LastCall().binds["OWNER"].toString(), "SCOTT");

    // A failing lookup says nothing.
    opened.clear();
    // The newer rule overrides the successful one for the same text, so the double click that
    // opened EMP before now meets an error.
    server.On("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND OWNER = :OWNER")
        .Fails(942, "ORA-00942: table or view does not exist");
    f.lstPlan->SetSelected(f.lstPlan->TopItem(0)->Item(0)->Item(0));
    f.lstPlanDblClick();
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
