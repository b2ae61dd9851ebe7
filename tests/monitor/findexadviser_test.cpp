// The index adviser on the test server: the savepoint sequence around the plan, the trees filled
// from the dictionary, the test of a proposal on the second session only (its index dropped also
// after a failing second plan), the bind grid's two steps, the column count check and the
// history walk; creating a proposal through the preview and run windows, and opening an existing
// index in the index editor.

#include "monitor/findexadviser.h"

#include "controls/zqtreeview.h"
#include "controls/zqmemo.h"
#include "core/zqsqllog.h"
#include "monitor/zqindexadv.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "frames/fddlpreview.h"
#include "sqltext/zqstripper.h"
#include "support/hostilesql.h"
#include "support/ddlrun.h"
#include "support/objectwindow.h"
#include "support/typeover.h"
#include "tables/findex.h"

#include "controls/zqgrid.h"
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <atomic>

using zqtest::ObjectWindowTest;
using zqtest::WhenStopped;

namespace {

// Drives the adviser window against a scripted server and judges it by the journal of statements
// sent, the dialogs answered and the trees left behind. SetUp gives the server a small dictionary
// and plan; a test adds rules of its own, and the newest matching rule answers first, so they
// override the fixture's. A test then opens the window, clears the journal so that only the action
// under test is counted, triggers the action and reads the results. Session 1 is the window's main
// session; a proposal is tested on a second one, recognised by the session number of its calls.
const QString kUsedSQL = QStringLiteral(
    "SELECT OBJECT_OWNER, OBJECT_NAME FROM PLAN_TABLE WHERE OPERATION = 'INDEX' START WITH ID = 0 AND STATEMENT_ID = "
    "'ZQX' CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = 'ZQX'ORDER BY ID, PARENT_ID, POSITION");
// Serves as the cost read after each plan in the test of a proposal. Its text and that of the
// query above spell out the table PLAN_TABLE and the id ZQX, so they hold only with the options
// that SetUp writes.
const QString kCostSQL = QStringLiteral(
    "SELECT MAX(COST) FROM PLAN_TABLE START WITH ID = 0 AND STATEMENT_ID = 'ZQX' CONNECT BY PRIOR ID = PARENT_ID AND "
    "STATEMENT_ID = 'ZQX'");

// Fixture with one table, EMP, whose only index PK_EMP covers EMPNO. The columns the statements
// filter on, ENAME and JOB, are known but not indexed, which is what leaves the adviser something
// to propose.
class IndexAdviser : public ObjectWindowTest {
protected:
    void SetUp() override
    {
        // The base runs first, so nothing it puts into the options can replace the values set
        // below.
        ObjectWindowTest::SetUp();
        // The expected EXPLAIN PLAN texts and both query constants repeat these two values
        // literally; changing one here means changing them all.
        zqOption.PlanTable = "PLAN_TABLE";
        zqOption.PlanTableID = "ZQX";
        zqOption.SQLBuf = 0;
        server.On(kUsedSQL).Returns("OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30)", {{"SCOTT", "PK_EMP"}});
        // A name other than EMP gets a result that still has its column but no rows: the query
        // succeeds and finds no such table, which is a different case from a server error.
        server.On(kAdvTableSQL).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("OBJECT_TYPE VARCHAR2(30)");
            if (call.binds.value("NAME").toString() == "EMP")
                reply.result = zqtest::ResultSet("OBJECT_TYPE VARCHAR2(30)", {{"TABLE"}});
            return reply;
        });
        // The statement depends on the server version, so the rule is registered for 110201, the
        // same number Open gives the session. If the two differed, the window could send a text
        // this rule was not written for.
        server.On(AdvIndexesSQL(110201))
            .Returns("OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9), INDEX_TYPE VARCHAR2(27), "
                     "VISIBILITY VARCHAR2(9)",
                     {{"SCOTT", "PK_EMP", "UNIQUE", "NORMAL", "VISIBLE"}});
        server.On(kAdvIndexColumnsSQL).Returns("COLUMN_NAME VARCHAR2(30)", {{"EMPNO"}});
        // Echoes the column name back when it is ENAME or JOB and otherwise returns no rows, so
        // the reply tells an existing column from an unknown one by its row count.
        server.On(kAdvColumnSQL).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            const QString c = call.binds.value("COLUMN_NAME").toString();
            reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
            if (c == "ENAME" || c == "JOB")
                reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)", {{c}});
            return reply;
        });
    }
    TzqSession* Session() const { return w->Session(); }
    // Returns null if no window came up, so each test asserts the pointer before using it. The
    // version is set once the window exists and before any action is triggered, which makes the
    // analysis use the index query scripted in SetUp.
    TfrmIndexAdviser* Open(const QString& sql)
    {
        TfrmIndexAdviser* a = nullptr;
        Guarded([&] { a = TfrmIndexAdviser::ShowWindow(Session(), sql, false); });
        if (a)
            Session()->DBVer = 110201;
        return a;
    }
    // The statements of a session that belong to the plan steps, by their first two words.
    QStringList Steps(int session) const
    {
        QStringList steps;
        // Matches by prefix, so dictionary queries and the read of the used indexes stay out of
        // the list. What remains is cut to two words: "DELETE FROM PLAN_TABLE ..." becomes "DELETE
        // FROM", and "SELECT MAX(COST) FROM ..." becomes "SELECT MAX(COST)".
        for (const QString& s : server.Statements(session))
            if (s.startsWith("SAVEPOINT") || s.startsWith("DELETE FROM PLAN_TABLE") || s.startsWith("EXPLAIN") ||
                s.startsWith("ROLLBACK") || s.startsWith("CREATE INDEX") || s.startsWith("DROP INDEX") ||
                s.startsWith("SELECT MAX(COST)"))
                steps << s.section(' ', 0, 1);
        return steps;
    }
};

// The rollback must close the sequence, so that the plan rows written for the analysis do not stay
// in the user's transaction. No cost is read here; that step belongs to the test of a proposal.
TEST_F(IndexAdviser, AnalysesInsideASavepointAndFillsBothTrees)
{
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y'");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->windowTitle().startsWith("索引顾问 - "));
    // Opening the window may send statements too; they are dropped here so the exact list below
    // holds the analysis alone.
    server.ClearJournal();
    a->actExec->trigger();
    EXPECT_EQ(Steps(1), (QStringList{"SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "ROLLBACK WORK"}));
    ASSERT_EQ(a->lstIndex->TopCount(), 1);
    TzqTreeNode* emp = a->lstIndex->TopItem(0);
    EXPECT_EQ(emp->Text(), "EMP");
    ASSERT_EQ(emp->Count(), 1);
    EXPECT_EQ(emp->Item(0)->Text(), "PK_EMP");
    // The sub-items are type, columns, state and owner. The state says "used" because the scripted
    // plan names SCOTT.PK_EMP, although the statement itself does not filter on EMPNO.
    EXPECT_EQ(emp->Item(0)->SubItems(), (QStringList{"UNIQUE INDEX", "EMPNO", "使用", "SCOTT"}));
    ASSERT_EQ(a->lstNewIndex->TopCount(), 1);
    TzqTreeNode* proposals = a->lstNewIndex->TopItem(0);
    // Two proposals for one table need two names: the first takes IDX_EMP and the second gets the
    // number, IDX_EMP2.
    ASSERT_EQ(proposals->Count(), 2);
    EXPECT_EQ(proposals->Item(0)->Text(), "IDX_EMP");
    EXPECT_EQ(proposals->Item(0)->SubItems(), (QStringList{"NONUNIQUE INDEX", "ENAME, JOB", "未创建"}));
    EXPECT_EQ(proposals->Item(1)->Text(), "IDX_EMP2");
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, ThePlannedStatementIsTheWholeFirstStatementOfAHostileScript)
{
    // The plan fails, so that each run ends at its message with the statement it explained.
    server.OnMatch("^EXPLAIN PLAN").Fails(900, "invalid SQL statement");
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        TfrmIndexAdviser* a = Open(zqtest::HostileScriptText(c));
        ASSERT_NE(a, nullptr);
        server.ClearJournal();
        {
            // The responder must be in place before the trigger, because the failing plan opens
            // its message while the action is still running.
            DialogResponder r;
            r.Answer(IDOK);
            a->actExec->trigger();
        }
        // The expected text is built the way the plan should receive it: the script's first
        // statement split into lines, stripped of comments, and joined again with CR LF instead of
        // the bare LF of the source.
        QStringList first = c.statements[0].split(u'\n');
        StripSQLComments(first, true);
        const QStringList explained = server.Statements(1).filter(QRegularExpression("^EXPLAIN PLAN"));
        ASSERT_EQ(explained.size(), 1) << c.name;
        EXPECT_EQ(explained[0], "EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR " + first.join("\r\n")) << c.name;
        a->parentWidget()->close();
    }

    // The cut at the first ";": a remark's quote after a banner carries it past no statement.
    TfrmIndexAdviser* a = Open("-- header\nREM it's\nSELECT 1 FROM DUAL;\nDROP TABLE T");
    ASSERT_NE(a, nullptr);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDOK);
        a->actExec->trigger();
    }
    // Of the four lines only the third is explained: the banner and the remark are gone, the text
    // ends before the ";", and the DROP behind it is left out. The single quote in "it's" must not
    // open a string that would swallow that ";".
    EXPECT_EQ(server.Statements(1).filter(QRegularExpression("^EXPLAIN PLAN")),
              QStringList{"EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR SELECT 1 FROM DUAL"});
    a->parentWidget()->close();
}

// Typed over a selection, the typed statement is explained; a selection that stands is explained
// alone, up to its "/" line.
TEST_F(IndexAdviser, ExplainsWhatWasTypedOverASelection)
{
    zqOption.UsePartial = true;
    server.OnMatch("^EXPLAIN PLAN").Fails(900, "invalid SQL statement");
    TfrmIndexAdviser* a = Open("SELECT 1 FROM DUAL");
    ASSERT_NE(a, nullptr);
    // Runs the action once and returns just the EXPLAIN statements of that run. It supplies one OK
    // for each call because the rule above makes each plan fail with a message.
    const auto explained = [&] {
        server.ClearJournal();
        DialogResponder r;
        r.Answer(IDOK);
        a->actExec->trigger();
        return server.Statements(1).filter(QRegularExpression("^EXPLAIN PLAN"));
    };
    const QString plan = "EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR ";
    for (const zqtest::SelectBy way : zqtest::kSelectWays) {
        a->txtSQL->setText("SELECT 1 FROM DUAL");
        zqtest::TypeOver(a->txtSQL, way, "SELECT 2 FROM DUAL");
        EXPECT_EQ(explained(), QStringList{plan + "SELECT 2 FROM DUAL"}) << zqtest::Name(way);

        // The refused plan selected the statement: the caret goes to the end first.
        QTest::keyClick(a->txtSQL, Qt::Key_End, Qt::ControlModifier);
        zqtest::TypeText(a->txtSQL, "\n/\nSELECT 3 FROM DUAL");
        zqtest::Select(a->txtSQL, way);
        // The editor now holds "SELECT 2 FROM DUAL", a "/" line and "SELECT 3 FROM DUAL". With
        // Ctrl+A the selection starts at the top and is cut at the "/", giving statement 2; the
        // other ways are expected to select the last line and give statement 3.
        EXPECT_EQ(explained(), QStringList{plan + (way == zqtest::SelectBy::CtrlA ? "SELECT 2 FROM DUAL" : "SELECT 3 FROM DUAL")})
            << zqtest::Name(way);
    }
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, AMissingPlanTableOffersItsScriptAfterTheRollback)
{
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X'");
    ASSERT_NE(a, nullptr);
    // The DELETE is the first step to touch the plan table, so a missing table shows up here,
    // before any EXPLAIN is sent. The savepoint is already set by then, hence the rollback in the
    // expected steps.
    server.OnMatch("^DELETE FROM PLAN_TABLE").Fails(942, "ORA-00942: table or view does not exist");
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES).Answer(IDOK);
        a->actExec->trigger();
        EXPECT_EQ(r.Asked(0).text, "PLAN_TABLE不能使用\r\n执行附加的脚本新建PLAN_TABLE吗\r\n请在选项画面设置现有的 PLAN_TABLE名称。");
        EXPECT_EQ(r.Asked(0).buttons, QList<int>({IDYES, IDNO}));
        EXPECT_EQ(r.Asked(1).text, "PLAN_TABLE 已创建。");
    }
    // The analysis stops; the table is created on the second session, none on the main one.
    EXPECT_EQ(Steps(1), (QStringList{"SAVEPOINT SV1", "DELETE FROM", "ROLLBACK WORK"}));
    // In Oracle a CREATE TABLE commits the open transaction of its session. Run on the main
    // session, it would commit the user's pending work.
    EXPECT_EQ(server.Statements(1).filter("CREATE TABLE").size(), 0);
    EXPECT_EQ(server.Statements().filter(QRegularExpression("^CREATE TABLE PLAN_TABLE \\(\n  STATEMENT_ID")).size(), 1);
    EXPECT_EQ(a->lstIndex->TopCount(), 0);
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, TheTestRunsOnTheSecondSessionAndAlwaysDropsItsIndex)
{
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y'");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    // The test action works on the selected proposal, so focus and selection are set first and the
    // enabled state is asserted before the trigger.
    a->lstNewIndex->setFocus();
    a->lstNewIndex->SetSelected(a->lstNewIndex->TopItem(0)->Item(0));
    ASSERT_TRUE(a->actTest->isEnabled());

    // the newest rule answers first: 10 before, then 4 with the index
    server.On(kCostSQL).Returns("COST NUMBER", {{4}});
    // This rule is used up after one answer, so the first plan costs 10 and the second falls
    // through to the rule giving 4. The message must then show 4 - 10 = -6, a negative number
    // being a gain.
    server.On(kCostSQL).Returns("COST NUMBER", {{10}}).Times(1);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES);
        r.Answer(IDOK);
        a->actTest->trigger();
        ASSERT_EQ(r.Count(), 2);
        EXPECT_TRUE(r.Asked(1).text.contains("[　 　 　结果    　] 　-6"));
    }
    // The main session must see none of the steps: CREATE INDEX and DROP INDEX each commit in
    // Oracle, and on session 1 that would end the user's transaction.
    EXPECT_EQ(Steps(1), QStringList());
    int bg = 0; // the second session, opened for the test
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.startsWith("CREATE INDEX"))
            bg = call.session;
    // Catches two failures at once: 0 means no CREATE INDEX was sent, and 1 means it went to the
    // main session.
    ASSERT_GT(bg, 1);
    // The same five plan steps run before and after the CREATE INDEX. Each round rolls back before
    // the index statement that follows it, and the drop comes last.
    EXPECT_EQ(Steps(bg), (QStringList{"SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "SELECT MAX(COST)", "ROLLBACK WORK",
                                      "CREATE INDEX", "SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "SELECT MAX(COST)",
                                      "ROLLBACK WORK", "DROP INDEX"}));

    // a second plan that fails still drops the index
    server.On(kCostSQL).Returns("COST NUMBER", {{10}}).Times(1);
    server.OnMatch("^EXPLAIN PLAN").Fails(942, "table or view does not exist");
    // Added last, this rule answers first and once: the EXPLAIN before the index succeeds, and the
    // next one meets the failure registered just above. Swapping the two lines would make the
    // first plan fail, and no index would be created at all.
    server.OnMatch("^EXPLAIN PLAN").Affects(0).Times(1);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES);
        r.Answer(IDOK); // the explain error
        a->actTest->trigger();
    }
    const QStringList steps = Steps(bg);
    // Also shows that the second test reuses the session found in the first; with a new session
    // this list would be empty.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), "DROP INDEX");
    EXPECT_EQ(steps.filter("CREATE INDEX").size(), 1);
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, TheTestAndTheCreateQuoteTheNamesOfTheProposal)
{
    // A table in lower case and a column in mixed case: written as names.
    server.On(kAdvTableSQL).Returns("OBJECT_TYPE VARCHAR2(30)", {{"TABLE"}});
    // No rows are given, so the table has no existing index at all and the proposal does not
    // depend on one.
    server.On(AdvIndexesSQL(110201)).Returns("OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9), "
                                             "INDEX_TYPE VARCHAR2(27), VISIBILITY VARCHAR2(9)");
    server.On(kAdvColumnSQL).Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
        if (call.binds.value("COLUMN_NAME").toString() == "Type")
            reply.result->rows = {{"Type"}};
        return reply;
    });
    server.On(kCostSQL).Returns("COST NUMBER", {{4}});
    TfrmIndexAdviser* a = Open("SELECT * FROM \"orders\" WHERE \"Type\" = 1");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    // The tree shows the bare name; quotes belong only in the SQL built from it.
    ASSERT_EQ(a->lstNewIndex->TopItem(0)->Text(), "orders");
    a->lstNewIndex->setFocus();
    a->lstNewIndex->SetSelected(a->lstNewIndex->TopItem(0)->Item(0));
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES).Answer(IDOK);
        a->actTest->trigger();
    }
    QStringList created;
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.startsWith("CREATE INDEX"))
            created << call.sql;
    // Oracle folds unquoted names to upper case, so orders without quotes would mean ORDERS. The
    // index name needs them as well, since it takes over the lower-case table name. The test sends
    // this on one line, while the preview below shows a script with a line break and a closing
    // "/".
    EXPECT_EQ(created, QStringList({"CREATE INDEX \"IDX_orders\" ON \"orders\"(\"Type\")"}));

    a->lstNewIndex->SetSelected(a->lstNewIndex->TopItem(0)->Item(0));
    DialogResponder r;
    QString shown;
    // The preview is modal, so its text is copied and Cancel clicked from inside this handler,
    // while the action is still waiting. The casts rely on the preview being the dialog that
    // opens, which is why ShowDDL is set before the trigger.
    r.AnswerWith([&](QDialog& d) {
        shown = static_cast<TfrmDDLPreview&>(d).txtLog->text();
        static_cast<TfrmDDLPreview&>(d).btnCancel->click();
    });
    zqOption.ShowDDL = true;
    a->actCreate->trigger();
    EXPECT_EQ(shown, "CREATE INDEX \"IDX_orders\"\nON \"orders\"(\"Type\")\n/");
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, BindsAreAskedFirstAndTheColumnCountIsChecked)
{
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = :N");
    ASSERT_NE(a, nullptr);
    server.ClearJournal();
    // The first run only shows the grid with the bind N and sends no EXPLAIN; the tree stays
    // empty. The second run, with the grid already open, goes on to the plan.
    a->actExec->trigger();
    EXPECT_FALSE(a->grdParam->isHidden());
    EXPECT_EQ(a->grdParam->Cells(0, 1), "N");
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN").size(), 0);
    EXPECT_EQ(a->lstIndex->TopCount(), 0);
    a->actExec->trigger();
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN").size(), 1);
    EXPECT_EQ(a->lstIndex->TopCount(), 1);

    {
        DialogResponder r;
        r.Answer(IDOK);
        a->txtColCount->setText("0");
        r.Answer(IDOK);
        a->actExec->trigger();
        EXPECT_EQ(r.Asked(1).text, "请输入1以上的整数作为要创建的索引列的上限数。");
    }
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, TheHistoryWalkLoadsOlderAndNewerTexts)
{
    zqOption.SQLBuf = 10;
    // Emptied first, because the walk below counts on exactly two entries: leftovers from another
    // test would keep the step back enabled at "SELECT 1".
    SQLLogList.clear();
    ASSERT_TRUE(SaveSQLLog({"SELECT 1 FROM DUAL"}));
    ASSERT_TRUE(SaveSQLLog({"SELECT 2 FROM DUAL"}));
    TfrmIndexAdviser* a = Open(QString());
    ASSERT_NE(a, nullptr);
    a->actPrev->trigger();
    EXPECT_EQ(a->txtSQL->text(), "SELECT 2 FROM DUAL");
    a->actPrev->trigger();
    EXPECT_EQ(a->txtSQL->text(), "SELECT 1 FROM DUAL");
    EXPECT_FALSE(a->actPrev->isEnabled());
    // The first step forward returns to "SELECT 2", the second leaves the history for the empty
    // text the window was opened with, where FLog is -1.
    a->actNext->trigger();
    a->actNext->trigger();
    EXPECT_EQ(a->txtSQL->text(), "");
    EXPECT_EQ(a->FLog, -1);
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, ExistingIndexesAreDroppedAndHiddenThenAnalysedAgain)
{
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X'");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    ASSERT_EQ(a->lstIndex->TopCount(), 1);
    EXPECT_EQ(a->lstIndex->TopItem(0)->Item(0)->SubItems().join("|"), "UNIQUE INDEX|EMPNO|使用|SCOTT");
    a->lstIndex->SetSelected(a->lstIndex->TopItem(0)->Item(0));
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES);
        r.Answer(IDOK);
        a->mnuIndexDelete->trigger();
        EXPECT_EQ(r.Asked(0).text, "删除索引吗？"); // used by the plan
        EXPECT_EQ(r.Asked(1).text, "已删除索引。");
    }
    const QStringList drop = server.Statements(1).filter("DROP INDEX");
    ASSERT_EQ(drop.size(), 1);
    // Only the two names are looked for, so the check does not depend on how the statement quotes
    // or spaces them.
    EXPECT_TRUE(drop[0].contains("SCOTT") && drop[0].contains("PK_EMP"));
    // analysed again after the drop
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN PLAN").size(), 1);

    // The node is fetched again, since the analysis after the drop has filled the tree anew.
    // PK_EMP is still there because the scripted dictionary does not react to the drop.
    a->lstIndex->SetSelected(a->lstIndex->TopItem(0)->Item(0));
    // Requests the context menu as a right click would, and the state of its entries is checked
    // after that. For an index reported as VISIBLE only the entry that hides it may be enabled.
    a->lstIndex->customContextMenuRequested(QPoint(-1, -1));
    EXPECT_TRUE(a->mnuIndexInvisible->isVisible());
    EXPECT_TRUE(a->mnuIndexInvisible->isEnabled());
    EXPECT_FALSE(a->mnuIndexVisible->isEnabled()); // a visible index
    // An open popup would stay active over the window, so it is closed before the entry is
    // triggered directly.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES);
        a->mnuIndexInvisible->trigger();
        EXPECT_EQ(r.Asked(0).text, "索引设置为无效吗？");
    }
    const QStringList alter = server.Statements(1).filter("ALTER INDEX");
    ASSERT_EQ(alter.size(), 1);
    EXPECT_TRUE(alter[0].endsWith(" INVISIBLE"));
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, AProposalIsCreatedThroughThePreviewAndTheRunThenAnalysedAgain)
{
    zqOption.ShowDDL = true;
    zqOption.CloseDDL = true;
    // Once the CREATE has run, the dictionary holds the new index with the proposal's columns.
    std::atomic<bool> created = false;
    server.OnMatch("^CREATE INDEX").Answers([&created](const zqtest::Call&) {
        created = true;
        return zqtest::Reply();
    });
    server.On(AdvIndexesSQL(110201)).Answers([&created](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9), "
                                         "INDEX_TYPE VARCHAR2(27), VISIBILITY VARCHAR2(9)");
        // The new index is served ahead of PK_EMP, and the test later expects it as the first node
        // under EMP.
        if (created)
            reply.result->rows.push_back({"SCOTT", "IDX_EMP", "NONUNIQUE", "NORMAL", "VISIBLE"});
        reply.result->rows.push_back({"SCOTT", "PK_EMP", "UNIQUE", "NORMAL", "VISIBLE"});
        return reply;
    });
    server.On(kAdvIndexColumnsSQL).Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
        // These columns equal those of the proposal, in the same order, so the new analysis can
        // recognise the proposal as an index that exists.
        if (call.binds.value("NAME").toString() == "IDX_EMP")
            reply.result->rows = {{"ENAME"}, {"JOB"}};
        else
            reply.result->rows = {{"EMPNO"}};
        return reply;
    });
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y'");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    // Needed before each create, because every analysis in between fills the tree again and the
    // earlier node no longer counts.
    auto select = [a] {
        a->lstNewIndex->setFocus();
        a->lstNewIndex->SetSelected(a->lstNewIndex->TopItem(0)->Item(0));
    };

    // Cancelled in the preview: nothing runs, the statement is analysed again.
    select();
    server.ClearJournal();
    {
        DialogResponder r;
        QString caption, shown;
        r.AnswerWith([&](QDialog& d) {
            caption = d.windowTitle();
            auto& preview = static_cast<TfrmDDLPreview&>(d);
            shown = preview.txtLog->text();
            preview.btnCancel->click();
        });
        a->actCreate->trigger();
        EXPECT_EQ(r.Count(), 1);
        EXPECT_EQ(caption, "SCOTT.IDX_EMP 的编译");
        EXPECT_EQ(shown, "CREATE INDEX IDX_EMP\nON EMP(ENAME, JOB)\n/");
    }
    // Asked without a session number, so that a CREATE INDEX sent outside the main session would
    // be found as well.
    EXPECT_EQ(server.Statements().filter("CREATE INDEX").size(), 0);
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN PLAN").size(), 1);

    // Confirmed: the run window creates it on the main session, closes, and the new analysis
    // shows the proposal as created and the index among the existing ones.
    select();
    server.ClearJournal();
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { static_cast<TfrmDDLPreview&>(d).btnOK->click(); });
        a->actCreate->trigger();
        EXPECT_EQ(r.Count(), 1);
    }
    EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
    const QStringList create = server.Statements(1).filter("CREATE INDEX");
    ASSERT_EQ(create.size(), 1);
    // The script breaks the line before ON; simplified() turns each run of white space into one
    // space, so the comparison ignores the layout.
    EXPECT_EQ(create[0].simplified(), "CREATE INDEX IDX_EMP ON EMP(ENAME, JOB)");
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN PLAN").size(), 1);
    TzqTreeNode* emp = a->lstIndex->TopItem(0);
    ASSERT_EQ(emp->Count(), 2);
    EXPECT_EQ(emp->Item(0)->Text(), "IDX_EMP");
    TzqTreeNode* proposal = a->lstNewIndex->TopItem(0)->Item(0);
    EXPECT_EQ(proposal->Text(), "IDX_EMP");
    // Sub-item 2 is the state of the proposal: it read "未创建" in the first analysis and changes
    // once the dictionary lists the index.
    EXPECT_EQ(proposal->SubItems().value(2), "创建完毕");
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, ACreateThatStopsAtAnErrorWaitsForTheRunWindowAndEndsThere)
{
    // Without the preview the create goes straight to the run window, so the only question left to
    // answer is the one that ends the stopped run.
    zqOption.ShowDDL = false;
    server.OnMatch("^CREATE INDEX").Fails(1408, "such column list already indexed");
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X' AND JOB = 'Y'");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    a->lstNewIndex->setFocus();
    a->lstNewIndex->SetSelected(a->lstNewIndex->TopItem(0)->Item(0));
    server.ClearJournal();
    QString log;
    // Registered before the trigger, because the action does not return until the run window is
    // closed, and nothing after the trigger could close it. The log is copied before close(),
    // while the window still exists.
    WhenStopped([&log](TfrmDDLExec* w) {
        log = w->txtLog->text();
        w->close();
    });
    {
        DialogResponder r;
        r.Answer(IDYES); // ends the stopped run
        a->actCreate->trigger();
    }
    // The action returned only once the user had closed the run window that works on its script.
    EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
    EXPECT_TRUE(log.contains("ORA-01408"));
    EXPECT_EQ(server.Statements(1).filter("CREATE INDEX").size(), 1);
    // Differs from a cancelled preview, after which the statement is analysed again. Here the tree
    // is left as it was, so the proposal below still reads as not created.
    EXPECT_EQ(server.Statements(1).filter("EXPLAIN PLAN").size(), 0) << "no new analysis after the stop";
    EXPECT_EQ(a->lstNewIndex->TopItem(0)->Item(0)->SubItems().value(2), "未创建");
    a->parentWidget()->close();
}

TEST_F(IndexAdviser, AnExistingIndexOpensInTheIndexEditor)
{
    // The editor reads more than the adviser does: the columns of the table, the tablespaces and
    // the storage data of the index, so these are scripted on top of the fixture.
    server.Dictionary().Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), JOB VARCHAR2(9)").Index("PK_EMP", "EMP", {"EMPNO"});
    server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
    server.OnMatch("^SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE").Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet(
            "UNIQUENESS VARCHAR2(9), TABLE_TYPE VARCHAR2(11), INDEX_TYPE VARCHAR2(27), TABLE_OWNER VARCHAR2(30), "
            "TABLE_NAME VARCHAR2(30), PCT_FREE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
            "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
            "FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), DURATION "
            "VARCHAR2(15), VISIBILITY VARCHAR2(9)");
        // Only SCOTT.PK_EMP gets a row, so the editor opens properly only if the adviser passes on
        // both owner and name. The twenty values go by position; the two null ones stand for
        // PCT_INCREASE and DURATION.
        if (call.binds.value("OWNER") == "SCOTT" && call.binds.value("NAME") == "PK_EMP")
            reply.result->rows.push_back({"UNIQUE", "TABLE", "NORMAL", "SCOTT", "EMP", 10, 2, 255, "USERS", 65536,
                                          1048576, 1, 2147483645, QVariant(), 1, 1, "DEFAULT", "YES", QVariant(),
                                          "VISIBLE"});
        return reply;
    });
    // Set before the index is opened, since the last check expects the editor to start on its
    // source page.
    zqOption.OpenMode = omSource;
    TfrmIndexAdviser* a = Open("SELECT * FROM EMP WHERE ENAME = 'X'");
    ASSERT_NE(a, nullptr);
    a->actExec->trigger();
    a->lstIndex->SetSelected(a->lstIndex->TopItem(0)->Item(0));
    a->mnuIndexOpen->trigger();
    // The cast gives null if the active window is of another type, so the assertion below also
    // covers an editor that never opened or did not come to the front.
    auto* editor = qobject_cast<TfrmIndex*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "INDEX - SCOTT.PK_EMP @ ORCL");
    EXPECT_EQ(editor->lstIdxCol->item(0)->text(), "EMPNO");
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource) << "on the page of the option OpenMode";
    editor->parentWidget()->close();
    a->parentWidget()->close();
}

} // namespace
