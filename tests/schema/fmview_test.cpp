// The materialized view, materialized view log and refresh group editors on the test server,
// opened through the dispatch table: loading, creating with each method and mode, altering,
// re-creating with the privileges given again, refreshing, the data and log pages, re-pointing a
// log to another master, making, re-making, refreshing and destroying a refresh group, and the
// script output.

#include "frames/editorfixture.h"
#include "schema/fmview.h"
#include "schema/fmviewlog.h"
#include "schema/frefresh.h"
#include "schema/zqmviewsql.h"
#include "support/zqtest.h"

#include "controls/zqdbgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "frames/rdata.h"
#include "frames/rdatapage.h"
#include "frames/rstorage.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Heads the canned reply to the materialized view query. Rows are matched to these 19 columns by
// position, so the values listed in MView() must keep the same order, and a column added here
// needs a value there too.
const char* const kMViewColumns =
    "REFRESH_METHOD VARCHAR2(8), REFRESH_MODE VARCHAR2(6), UPDATABLE VARCHAR2(1), M2 VARCHAR2(8), QUERY LONG, "
    "CLUSTER_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, "
    "TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
    "PCT_INCREASE NUMBER, LOGGING VARCHAR2(3), CACHE VARCHAR2(5), COMPRESSION VARCHAR2(8)";

// Heads the reply to the log query in the same way: 16 columns, matched by position with the rows
// that SetUp puts into the logs map.
const char* const kLogColumns =
    "LOG_TABLE VARCHAR2(30), ROWIDS VARCHAR2(3), PRIMARY_KEY VARCHAR2(3), FILTER_COLUMNS VARCHAR2(3), PCT_FREE NUMBER, "
    "PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, "
    "NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, LOGGING VARCHAR2(3), CACHE VARCHAR2(5)";

// Builds one row for kMViewColumns. The method goes in twice, as REFRESH_METHOD and as M2,
// CLUSTER_NAME is null and the storage values are fixed, so a test varies just the method, mode,
// query and compression.
QVariantList MView(const QString& method, const QString& mode, const QString& query, const QString& compression = "DISABLED")
{
    return {method, mode, "N", method, query, QVariant(), 10, 40, 1, 255, "USERS", 65536, 1048576, 1, 2147483645, 0,
            "YES", "N", compression};
}

// Fixture for the view, log and refresh group tests. The replies set in SetUp look into the maps
// and groupExists when a statement arrives, not when they are registered, so a test can add,
// change or remove an object at any time before the editor reads it.
class MViewEditors : public EditorTest {
protected:
    void SetUp() override
    {
        // The default version for these tests. CompressionCase replaces it with an older one,
        // which works because it does so before its logon.
        server.SetVersion("10.2.0.4.0");
        // Emp2 is mixed case, so that a name needing quotes is met. ALL_REFRESH_CHILDREN gives
        // MV_EMP its schedule. The two privilege rows, one grantable and one not, lead to a GRANT
        // with and one without WITH GRANT OPTION.
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10)")
            .Table("DEPT", "DEPTNO NUMBER(2)")
            .Table("Emp2", "ID NUMBER")
            .Table("MV_EMP", "EMPNO NUMBER(4), ENAME VARCHAR2(10)")
            .Define("ALL_REFRESH_CHILDREN",
                    "OWNER VARCHAR2(30), NAME VARCHAR2(30), ROWNER VARCHAR2(30), RNAME VARCHAR2(30), NEXT_DATE DATE, "
                    "INTERVAL VARCHAR2(200)",
                    {{"SCOTT", "MV_EMP", "SCOTT", "G1", QDateTime(QDate(2024, 1, 31), QTime(10, 0)), "SYSDATE + 1"}})
            .Define("ALL_SNAPSHOTS", "OWNER VARCHAR2(30), NAME VARCHAR2(30)",
                    {{"SCOTT", "MV_EMP"}, {"SCOTT", "MV_A"}, {"HR", "MV_B"}})
            .Define("ALL_TAB_PRIVS", "GRANTEE VARCHAR2(30), TABLE_SCHEMA VARCHAR2(30), TABLE_NAME VARCHAR2(30), "
                                     "PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)",
                    {{"HR", "SCOTT", "MV_EMP", "SELECT", "YES"}, {"HR", "SCOTT", "MLOG$_EMP", "SELECT", "NO"}});
        // Four ways to load: MV_EMP is refreshed on demand, MV_C on commit, MV_N has a mode that
        // neither button stands for, and MV_Z is compressed.
        mviews["MV_EMP"] = MView("FAST", "DEMAND", "SELECT EMPNO, ENAME FROM EMP");
        mviews["MV_C"] = MView("COMPLETE", "COMMIT", "SELECT * FROM DEPT");
        mviews["MV_N"] = MView("FORCE", "NEVER", "SELECT * FROM DEPT");
        mviews["MV_Z"] = MView("COMPLETE", "DEMAND", "SELECT * FROM DEPT", "ENABLED");
        // Answers with the map's row, or with the columns and no row when the owner or name is
        // unknown. The empty result is what makes the editor report that it cannot read the
        // definition.
        server.OnMatch("FROM ALL_MVIEWS A, ALL_TABLES B").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            // The contains check has to come before the lookup: operator[] on a non-const QMap
            // inserts an empty row for a missing name, and from then on the name would count as
            // known.
            if (call.binds.value("OWNER") == "SCOTT" && mviews.contains(call.binds.value("NAME").toString()))
                rows.push_back(mviews[call.binds.value("NAME").toString()]);
            reply.result = zqtest::ResultSet(kMViewColumns, rows);
            return reply;
        });
        // Keyed by the master table, not by the log, whose name is the first value. EMP's log
        // records the primary key and Emp2's the rowid, so the key list shows which of the two was
        // read.
        logs["EMP"] = {"MLOG$_EMP", "NO", "YES", "NO", 10, 40, 1, 255, "USERS", 65536, 65536, 1, 2147483645, 0, "YES", "N"};
        logs["Emp2"] = {"MLOG$_Emp2", "YES", "NO", "NO", 10, 40, 1, 255, "USERS", 65536, 65536, 1, 2147483645, 0, "YES", "N"};
        server.OnMatch("FROM USER_MVIEW_LOGS A, ALL_TABLES B").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            if (call.binds.value("OWNER") == "SCOTT" && logs.contains(call.binds.value("NAME").toString()))
                rows.push_back(logs[call.binds.value("NAME").toString()]);
            reply.result = zqtest::ResultSet(kLogColumns, rows);
            return reply;
        });
        // The group has a row only while groupExists is true, so a test can begin without the
        // group and let it appear just before the editor creates it.
        server.On("SELECT NEXT_DATE, INTERVAL, ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS FROM ALL_REFRESH "
                  "WHERE ROWNER = :OWNER AND RNAME = :NAME")
            .Answers([this](const zqtest::Call& call) {
                zqtest::Reply reply;
                std::vector<QVariantList> rows;
                if (call.binds.value("NAME") == "G1" && groupExists)
                    rows.push_back({QDateTime(QDate(2024, 1, 31), QTime(0, 0)), "SYSDATE + 1", "RBS1", "Y", "N"});
                reply.result = zqtest::ResultSet("NEXT_DATE DATE, INTERVAL VARCHAR2(200), ROLLBACK_SEG VARCHAR2(30), "
                                                 "PUSH_DEFERRED_RPC VARCHAR2(1), REFRESH_AFTER_ERRORS VARCHAR2(1)",
                                                 rows);
                return reply;
            });
        // The pattern runs as far as the view's name because the member query below begins with
        // the same words; a shorter one would match both.
        server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| NAME FROM ALL_SNAPSHOTS")
            .Returns("N VARCHAR2(61)", {{"SCOTT.MV_EMP"}, {"SCOTT.MV_A"}, {"HR.MV_B"}});
        server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| NAME FROM ALL_REFRESH_CHILDREN")
            .Returns("N VARCHAR2(61)", {{"SCOTT.MV_EMP"}});
        EditorTest::SetUp();
    }
    // Tells whether a page is offered at all, not whether it is the current one. A widget that is
    // no page of the control has index -1, which counts as not visible.
    static bool Shown(TzqObjForm* e, QWidget* tab) { return e->pagObject->isTabVisible(e->pagObject->indexOf(tab)); }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
public:
    // Public, like RanText, because CompressionCase is a free function and cannot reach the
    // fixture's protected members.
    TfrmMView* OpenMView(const QString& name) { return Open<TfrmMView>(61, "SCOTT", name); }
    // Joins the statements with a bar, so that one search can check that two of them ran directly
    // after each other.
    QString RanText() const { return Ran().join("|"); }
    // Rows by view name, in the order of kMViewColumns. A test that creates a view must add its
    // row before compiling, since the editor reads the view back.
    QMap<QString, QVariantList> mviews;
    QMap<QString, QVariantList> logs;
    bool groupExists = true;
};

TEST_F(MViewEditors, MaterializedViewLoadsMethodModeScheduleAndPages)
{
    auto* e = Open<TfrmMView>(61, "SCOTT", "MV_EMP");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "MATERIALIZED VIEW - SCOTT.MV_EMP @ ORCL");
    // The list runs COMPLETE, FAST, FORCE, as the creation cases below show, so FAST is index 1.
    EXPECT_EQ(e->cmbType->currentIndex(), 1);
    EXPECT_TRUE(e->rdoDemand->isChecked());
    EXPECT_TRUE(e->txtStartDate->isEnabled()) << "the schedule of a view refreshed on demand";
    // The method and mode come from the view's own row, but the schedule comes from its row in
    // ALL_REFRESH_CHILDREN.
    EXPECT_EQ(e->txtNextDate->text(), "SYSDATE + 1");
    EXPECT_FALSE(e->txtStartDate->text().isEmpty());
    EXPECT_EQ(e->txtQuery->text(), "SELECT EMPNO, ENAME FROM EMP");
    EXPECT_EQ(e->fraStorage->cmbTBS->currentText(), "USERS");
    // Filling the fields while loading must not count as a change by the user; otherwise leaving
    // the page would raise a question.
    EXPECT_FALSE(e->Modified());
    EXPECT_TRUE(e->actMVRefresh->isEnabled());
    EXPECT_EQ(e->mnuObject->title(), "MATERIALIZED VIEW(&M)");

    // On commit: no schedule and no refresh; another mode checks neither button.
    auto* c = Open<TfrmMView>(61, "SCOTT", "MV_C");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->rdoCommit->isChecked());
    EXPECT_FALSE(c->txtStartDate->isEnabled());
    EXPECT_FALSE(c->actMVRefresh->isEnabled());
    auto* n = Open<TfrmMView>(61, "SCOTT", "MV_N");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->rdoCommit->isChecked());
    EXPECT_FALSE(n->rdoDemand->isChecked());

    // A new one shows the define and storage pages only.
    auto* fresh = new TfrmMView(Logon()->Session(), "SCOTT", "", omData);
    // The empty name makes this a new view. The pages that need an object on the server stay
    // hidden, even the data page that omData asks for, and the caption says 新建 (new) instead of a
    // name.
    EXPECT_EQ(fresh->windowTitle(), "MATERIALIZED VIEW - 新建");
    EXPECT_TRUE(Shown(fresh, fresh->tabDefine));
    EXPECT_TRUE(Shown(fresh, fresh->tabStorage));
    EXPECT_FALSE(Shown(fresh, fresh->tabSource));
    EXPECT_FALSE(Shown(fresh, fresh->tabData));
    EXPECT_FALSE(Shown(fresh, fresh->tabGrant));

    // The answer is queued before the call because the message box comes up inside it and has to
    // be closed before Open can return.
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(Open<TfrmMView>(61, "SCOTT", "NONE"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
}

TEST_F(MViewEditors, MaterializedViewCreatedWithEachMethodAndMode)
{
    // Index 0 to 2 covers each method, and between them the cases use both modes. The demand flag
    // also decides whether a schedule is typed and expected.
    const struct {
        int method;
        bool demand;
        QString refresh;
    } cases[] = {{0, false, "REFRESH COMPLETE ON COMMIT"}, {1, true, "REFRESH FAST ON DEMAND"}, {2, true, "REFRESH FORCE ON DEMAND"}};
    for (const auto& c : cases) {
        auto* e = new TfrmMView(Logon()->Session(), "SCOTT", "", omDefine);
        e->txtName->setText("MV_NEW");
        e->cmbType->setCurrentIndex(c.method);
        (c.demand ? e->rdoDemand : e->rdoCommit)->setChecked(true);
        if (c.demand) {
            e->txtStartDate->setText("2024/02/01");
            e->txtNextDate->setText("SYSDATE + 7");
        }
        e->txtQuery->setText("SELECT * FROM DEPT");
        // Forgets the statements sent by the logon and by filling the window, so that Ran() holds
        // just what Compile sends.
        server.ClearJournal();
        // The view has to exist on the server before Compile, because the editor loads it again
        // after the CREATE. MViewMethods() is indexed like the list, so the row agrees with what
        // was chosen.
        mviews["MV_NEW"] = MView(MViewMethods().at(c.method), c.demand ? "DEMAND" : "COMMIT", "SELECT * FROM DEPT");
        e->Compile();
        const QStringList ran = Ran();
        ASSERT_EQ(ran.size(), 1) << ran.join("|").toStdString();
        EXPECT_TRUE(ran[0].startsWith("CREATE MATERIALIZED VIEW SCOTT.MV_NEW\n")) << ran[0].toStdString();
        EXPECT_TRUE(ran[0].contains("\n" + c.refresh + "\n")) << ran[0].toStdString();
        // The date typed without a time is sent as midnight: 2024/02/01 becomes 2024-02-01
        // 00:00:00. Comparing with c.demand also proves that a view refreshed on commit gets no
        // START WITH.
        EXPECT_EQ(ran[0].contains("START WITH TO_DATE('2024-02-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS') NEXT SYSDATE + 7"),
                  c.demand);
        EXPECT_TRUE(ran[0].endsWith("\nAS\nSELECT * FROM DEPT"));
        EXPECT_EQ(e->windowTitle(), "MATERIALIZED VIEW - SCOTT.MV_NEW @ ORCL");
        e->close();
        // Takes the view away again so that the next case starts with the name unused.
        mviews.remove("MV_NEW");
    }
}

TEST_F(MViewEditors, MaterializedViewChecksItsInput)
{
    auto* e = new TfrmMView(Logon()->Session(), "SCOTT", "", omDefine);
    e->txtName->setText("MV_X");
    e->rdoDemand->setChecked(true);
    e->txtNextDate->setText("SYSDATE + 1");
    DialogResponder r;
    // One answer for each of the two refusals below. The box is closed first, then EAbort ends the
    // compile.
    r.Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    // With both dates empty the schedule is accepted, so the next compile gets as far as the
    // missing query. This fixes the order of the checks: schedule first, then query.
    e->txtNextDate->clear();
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "开始时间没有指定。");
    EXPECT_EQ(r.Asked(1).text, "请输入询问。");
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(MViewEditors, MaterializedViewAlteredOrRecreated)
{
    auto* e = Open<TfrmMView>(61, "SCOTT", "MV_EMP");
    ASSERT_NE(e, nullptr);
    // The schedule alone: one ALTER with the mode's refresh line.
    e->txtNextDate->setText("SYSDATE + 2");
    server.ClearJournal();
    e->Compile();
    ASSERT_EQ(Ran().size(), 1);
    // The exact text counts. No method is named, and two spaces stand where the CREATE has
    // COMPLETE, FAST or FORCE.
    EXPECT_TRUE(Ran()[0].startsWith("ALTER MATERIALIZED VIEW SCOTT.MV_EMP\nREFRESH  ON DEMAND\nSTART WITH TO_DATE("));
    EXPECT_TRUE(Ran()[0].endsWith(" NEXT SYSDATE + 2"));

    // A changed query drops and creates the view and gives its privileges again.
    e->txtQuery->setText("SELECT EMPNO FROM EMP");
    server.ClearJournal();
    e->Compile();
    const QStringList ran = Ran();
    // The order matters: the DROP takes the privileges with it, so the GRANT can only follow the
    // CREATE.
    ASSERT_EQ(ran.size(), 3) << ran.join("|").toStdString();
    EXPECT_EQ(ran[0], "DROP MATERIALIZED VIEW SCOTT.MV_EMP");
    EXPECT_TRUE(ran[1].startsWith("CREATE MATERIALIZED VIEW SCOTT.MV_EMP"));
    // WITH GRANT OPTION comes from GRANTABLE being YES in the row that SetUp gave MV_EMP.
    EXPECT_EQ(ran[2], "GRANT SELECT ON SCOTT.MV_EMP TO HR WITH GRANT OPTION");

    // A start date the program cannot read is refused, naming the field, before anything is sent.
    e->txtStartDate->setText("2024/99/99");
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "“2024/99/99”不是日期。\r\n请按“yyyy/MM/dd HH:mm:ss”的格式输入开始时刻。");
    EXPECT_TRUE(Ran().isEmpty());

    // One the server refuses: the error in the run log, the window still modified.
    server.OnMatch("^ALTER MATERIALIZED VIEW").Fails(1841, "(full) year must be between -4713 and +9999");
    // This date can be read, so it passes the editor's own check and the ALTER goes out, to be
    // refused by the server instead.
    e->txtStartDate->setText("2024/12/31");
    QString log;
    // Registered before Compile, because the run window appears and stops while Compile is still
    // running. The log is copied before the window is closed.
    WhenStopped([&](TfrmDDLExec* w) {
        log = w->txtLog->text();
        w->close();
    });
    r.Answer(IDYES);
    e->Compile();
    EXPECT_TRUE(log.contains("ORA-01841")) << log.toStdString();
    // A failed statement must leave the user's change marked, so that it can be corrected and
    // compiled again.
    EXPECT_TRUE(e->Modified());
}

// Switching compression off on a server of version: MOVE NOCOMPRESS before the main ALTER when
// the server knows COMPRESS, no MOVE at all below 9.2.0.3.
static void CompressionCase(MViewEditors& t, zqtest::TestServer& server, const QString& version, bool known)
{
    // The window decides from the server's version whether to offer compression, so the version
    // must be set before OpenMView logs on.
    server.SetVersion(version); // before the logon
    auto* e = t.OpenMView("MV_Z");
    // In this helper ASSERT_NE leaves the helper alone, not the test that called it. Both callers
    // end with the call, so nothing runs on with a null window.
    ASSERT_NE(e, nullptr);
    // isHidden reads the box's own state. isVisible would also be false just because the storage
    // page is not the one in front.
    EXPECT_EQ(!e->fraStorage->chkCompress->isHidden(), known);
    if (known) {
        EXPECT_TRUE(e->fraStorage->chkCompress->isChecked());
        e->fraStorage->chkCompress->click();
    } else {
        // Without the compression box another storage value has to change, or there would be
        // nothing to alter.
        e->fraStorage->txtPctFree->setText("20");
    }
    server.ClearJournal();
    e->SetModified(true);
    e->Compile();
    const QString ran = t.RanText();
    // The bar comes from RanText and shows that the MOVE is followed at once by the main ALTER.
    // For the older server the same search must find nothing.
    EXPECT_EQ(ran.contains("ALTER MATERIALIZED VIEW SCOTT.MV_Z\nMOVE NOCOMPRESS|ALTER MATERIALIZED VIEW SCOTT.MV_Z\n"), known)
        << ran.toStdString();
    EXPECT_TRUE(ran.startsWith("ALTER MATERIALIZED VIEW SCOTT.MV_Z")) << ran.toStdString();
    // This cannot trip over the expected statement, as MOVE NOCOMPRESS does not contain the words
    // MOVE COMPRESS.
    EXPECT_FALSE(ran.contains("MOVE COMPRESS"));
}

TEST_F(MViewEditors, MaterializedViewCompressionOn9203)
{
    CompressionCase(*this, server, "9.2.0.3.0", true);
}

TEST_F(MViewEditors, MaterializedViewNoMoveBelow9203)
{
    CompressionCase(*this, server, "9.2.0.2.0", false);
}

TEST_F(MViewEditors, MaterializedViewRefreshNamesItsOwner)
{
    auto* e = Open<TfrmMView>(61, "SCOTT", "MV_EMP");
    ASSERT_NE(e, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    server.ClearJournal();
    e->actMVRefresh->trigger();
    // The owner stands inside the quoted name, so the refresh reaches SCOTT's view whichever user
    // is logged on.
    EXPECT_TRUE(server.Statements().contains("BEGIN DBMS_MVIEW.REFRESH('SCOTT.MV_EMP'); END;")) << server.Statements().join("|").toStdString();
    EXPECT_EQ(r.Asked(0).text, "已经更新。");
}

TEST_F(MViewEditors, MaterializedViewDataPageAndNoChange)
{
    // The quotes are optional in the pattern, so it matches the name quoted or plain. It is set
    // before Open because omData reads the rows at once.
    server.OnMatch("FROM \"?SCOTT\"?\\.\"?MV_EMP").Returns("EMPNO NUMBER, ENAME VARCHAR2(10)", {{7369, "SMITH"}, {7499, "ALLEN"}});
    auto* e = Open<TfrmMView>(61, "SCOTT", "MV_EMP", omData);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pagObject->currentWidget(), e->tabData);
    // Row 0 of the condition grid is its heading, so mid(1) leaves the column names.
    EXPECT_EQ(e->fraDataPage->grdWhere->Cols(0).mid(1), QStringList({"EMPNO", "ENAME"}));
    ASSERT_TRUE(e->fraDataPage->fraData->qryData->Active());
    EXPECT_EQ(e->fraDataPage->fraData->qryData->RecordCount(), 2);
    EXPECT_FALSE(e->actDelete->isEnabled()) << "no delete on the data page";

    // A changed view asks before it reads again, and before it leaves the page.
    e->pagObject->setCurrentWidget(e->tabDefine);
    e->txtNextDate->setText("SYSDATE + 3");
    {
        DialogResponder q;
        // No answers the question of the reload and keeps the typed text; Cancel answers that of
        // the page change and brings the define page back.
        q.Answer(IDNO).Answer(IDCANCEL);
        e->Reload();
        EXPECT_EQ(q.Asked(0).text, "取消所有的变更");
        EXPECT_EQ(e->txtNextDate->text(), "SYSDATE + 3");
        e->pagObject->setCurrentWidget(e->tabSource);
        EXPECT_EQ(q.Asked(1).text, "当前信息已被改变，需要重新编译吗？");
        EXPECT_EQ(e->pagObject->currentWidget(), e->tabDefine);
    }
    // Drops the change, so that no further question about it can come up.
    e->SetModified(false);

    // Nothing changed: the base's message and a reload.
    auto* n = Open<TfrmMView>(61, "SCOTT", "MV_N");
    ASSERT_NE(n, nullptr);
    // Two clicks put the value back but leave the window marked as changed. Compile then compares,
    // finds no difference and says so instead of sending a statement.
    n->chkUpdate->click();
    n->chkUpdate->click();
    DialogResponder r;
    r.Answer(IDOK);
    n->Compile();
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    EXPECT_FALSE(n->Modified());
}

TEST_F(MViewEditors, MaterializedViewScriptAndDelete)
{
    Logon();
    // With 1 the script names the view without its owner; the sequence tests show that 0 puts the
    // owner in front.
    ScriptOption.Owner = 1;
    const QString script = Script(61, "SCOTT", "MV_EMP");
    EXPECT_TRUE(script.startsWith("CREATE MATERIALIZED VIEW MV_EMP\r\n")) << script.toStdString();
    // Scripts use CRLF line ends and close with a slash line, unlike the statements Compile sends,
    // which use plain line feeds.
    EXPECT_TRUE(script.endsWith("AS\r\nSELECT EMPNO, ENAME FROM EMP\r\n/\r\n"));
    EXPECT_EQ(Script(61, "SCOTT", "NONE"), "");

    auto* e = Open<TfrmMView>(61, "SCOTT", "MV_EMP");
    ASSERT_NE(e, nullptr);
    DialogResponder r;
    // Yes confirms the delete and OK closes the message that it is done.
    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    e->actDeleteExecute();
    EXPECT_EQ(Ran(), QStringList({"DROP MATERIALIZED VIEW SCOTT.MV_EMP"}));
}

TEST_F(MViewEditors, LogCreatedRepointedAndShown)
{
    auto* e = new TfrmMViewlog(Logon()->Session(), "SCOTT", "", omDefine);
    EXPECT_EQ(e->windowTitle(), "MATERIALIZED VIEW LOG - 新建");
    EXPECT_EQ(e->actCompile->text(), "新建(&C)");
    // Index 0 is the primary key, 1 the rowid and 2 both, as the WITH clauses and the read-back
    // below show.
    EXPECT_EQ(e->cmbKey->currentIndex(), 0);
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入表的名字。");
    e->cmbTableName->setEditText("EMP");
    server.ClearJournal();
    e->Compile();
    QStringList ran = Ran();
    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran[0].startsWith("CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP\n")) << ran[0].toStdString();
    // The WITH clause comes from index 0 of the key list, which was left as the new window set it.
    EXPECT_TRUE(ran[0].endsWith("\nWITH PRIMARY KEY"));
    EXPECT_EQ(e->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.EMP @ ORCL");
    EXPECT_FALSE(e->Modified());

    // Another master: the old master's log is dropped, the new one made; the caption follows.
    e->cmbTableName->setEditText("Emp2");
    server.ClearJournal();
    e->Compile();
    ran = Ran();
    ASSERT_EQ(ran.size(), 2) << ran.join("|").toStdString();
    EXPECT_EQ(ran[0], "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP");
    EXPECT_TRUE(ran[1].startsWith("CREATE MATERIALIZED VIEW LOG ON SCOTT.\"Emp2\"\n"));
    // The key list still stood at the primary key when the statement was built. The server's row
    // for Emp2 records the rowid, so the index turns to 1 after the compile.
    EXPECT_TRUE(ran[1].endsWith("\nWITH PRIMARY KEY")) << "no grants: another master's log";
    // The caption shows the name as stored; the quotes belong to the SQL alone.
    EXPECT_EQ(e->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.Emp2 @ ORCL");
    EXPECT_EQ(e->cmbKey->currentIndex(), 1) << "read back for the new master";

    // The key alone re-creates the log on the same master, its privileges given again.
    auto* same = Open<TfrmMViewlog>(62, "SCOTT", "EMP");
    ASSERT_NE(same, nullptr);
    same->cmbKey->setCurrentIndex(2);
    server.ClearJournal();
    same->Compile();
    ran = Ran();
    ASSERT_EQ(ran.size(), 3) << ran.join("|").toStdString();
    EXPECT_EQ(ran[0], "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP");
    EXPECT_TRUE(ran[1].endsWith("\nWITH PRIMARY KEY, ROWID"));
    // The privilege belongs to the log table MLOG$_EMP, not to the master, and the row is not
    // grantable, so no grant option follows.
    EXPECT_EQ(ran[2], "GRANT SELECT ON SCOTT.MLOG$_EMP TO HR");

    // A master without a log opens no window.
    r.Answer(IDOK);
    // DEPT is a table in the dictionary but has no entry in logs. The same responder is still in
    // use, so this message is its second, at index 1.
    EXPECT_EQ(Open<TfrmMViewlog>(62, "SCOTT", "DEPT"), nullptr);
    EXPECT_EQ(r.Asked(1).text, "无法读取定义信息。");
}

TEST_F(MViewEditors, LogPageOverACaseSensitiveMaster)
{
    QStringList queries;
    // Matches statements that contain the log's name in their text. The definition query passes
    // the master's name as a bind, so it is not caught and the count of one below holds.
    server.OnMatch("MLOG\\$_Emp2").Answers([&queries](const zqtest::Call& call) {
        queries << call.sql;
        zqtest::Reply reply;
        // The second row is a deleted one: its master row is gone, so ID is null while the log's
        // own columns are filled.
        reply.result = zqtest::ResultSet("ID NUMBER, DMLTYPE$$ VARCHAR2(1), SNAPTIME$$ DATE, M_ROW$$ VARCHAR2(255)",
                                         {{1, "I", QVariant(), "AAAx"}, {QVariant(), "D", QVariant(), "AAAy"}});
        return reply;
    });
    auto* e = Open<TfrmMViewlog>(62, "SCOTT", "Emp2", omData);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pagObject->currentWidget(), e->tabLog);
    ASSERT_EQ(queries.size(), 1);
    // The outer join by rowid keeps log entries whose master row no longer exists. Both names
    // carry quotes because each contains lower case letters.
    EXPECT_EQ(queries[0], "SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM SCOTT.\"MLOG$_Emp2\" A, SCOTT.\"Emp2\" B "
                          "WHERE A.M_ROW$$ = B.ROWID(+)");
    EXPECT_EQ(e->qryLog->RecordCount(), 2);
    EXPECT_FALSE(e->actDelete->isEnabled());

    // A joined query the user may not run falls back to the log table, whose error then shows.
    server.OnMatch("^SELECT B\\.\\*").Fails(1031, "insufficient privileges");
    // Both queries fail with different errors, so finding ORA-00942 in the message proves that it
    // came from the second attempt.
    server.OnMatch("^SELECT \\* FROM SCOTT\\.MLOG\\$_EMP").Fails(942, "table or view does not exist");
    auto* denied = Open<TfrmMViewlog>(62, "SCOTT", "EMP");
    ASSERT_NE(denied, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    // Opened on its default page, the window reads the log when this page is first shown, so the
    // answer had to be queued before the switch.
    denied->pagObject->setCurrentWidget(denied->tabLog);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    EXPECT_TRUE(server.Statements().contains("SELECT * FROM SCOTT.MLOG$_EMP"));
}

TEST_F(MViewEditors, RefreshGroupMadeRemadeRefreshedAndDestroyed)
{
    // The group must not exist yet, as this test creates it under the same name.
    groupExists = false;
    auto* e = new TfrmRefresh(Logon()->Session(), "SCOTT", "", omDefine);
    // The members on the left of the candidates, so that "←" adds and "→" takes back.
    EXPECT_EQ(zqtest::GridColumn(e->lstChild), 0);
    EXPECT_EQ(zqtest::GridColumn(e->lstSnap), 2);
    // The reply lists SCOTT.MV_EMP, SCOTT.MV_A, HR.MV_B, so the sorted order seen here is not
    // simply that of the rows received.
    EXPECT_EQ(Items(e->lstSnap), QStringList({"HR.MV_B", "SCOTT.MV_A", "SCOTT.MV_EMP"}));
    EXPECT_TRUE(Items(e->lstChild).isEmpty());
    e->txtName->setText("G1");
    // Item 1 is SCOTT.MV_A in the sorted list. Adding it takes it out of the candidates, so a view
    // cannot be chosen twice.
    e->lstSnap->item(1)->setSelected(true);
    e->btnInsClick();
    EXPECT_EQ(Items(e->lstChild), QStringList({"SCOTT.MV_A"}));
    EXPECT_EQ(Items(e->lstSnap), QStringList({"HR.MV_B", "SCOTT.MV_EMP"}));
    e->txtNextDate->setText("SYSDATE + 1");
    server.ClearJournal();
    // Lets the read-back after the MAKE find the group. No DESTROY is sent all the same, since
    // this window was opened for a new one.
    groupExists = true;
    e->Compile();
    // Keeps the refresh calls and the COMMIT, turns CRLF into LF and cuts trailing white space, so
    // the comparison does not depend on line ends.
    QStringList ran = server.Statements().filter(QRegularExpression("DBMS_REFRESH|^COMMIT")).replaceInStrings("\r\n", "\n").replaceInStrings(QRegularExpression("\\s+$"), "");
    ASSERT_EQ(ran.size(), 2) << server.Statements().join("|").toStdString();
    // The start date was left empty and goes out as the word NULL, while the interval is passed as
    // a quoted string.
    EXPECT_TRUE(ran[0].contains("SYS.DBMS_REFRESH.MAKE(\n    'SCOTT.G1',\n    'SCOTT.MV_A',\n    NULL,\n    'SYSDATE + 1',"))
        << ran[0].toStdString();
    EXPECT_EQ(ran[1], "COMMIT");
    EXPECT_EQ(e->windowTitle(), "REFRESH GROUP - SCOTT.G1 @ ORCL");

    // Loaded: the next date as TO_DATE, the members from the dictionary; every change re-makes.
    EXPECT_EQ(e->txtStartDate->text(), "TO_DATE('2024-01-31 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')");
    // The user chose MV_A but the server reports MV_EMP, so this can only be the list read back
    // after the compile.
    EXPECT_EQ(Items(e->lstChild), QStringList({"SCOTT.MV_EMP"}));
    EXPECT_EQ(e->cmbRBS->currentText(), "RBS1");
    EXPECT_TRUE(e->actUpdate->isEnabled());
    e->btnDelAllClick();
    EXPECT_TRUE(e->Modified());
    // The refresh works on the group as stored, so it is disabled while the window holds changes
    // that were not compiled.
    EXPECT_FALSE(e->actUpdate->isEnabled());
    server.ClearJournal();
    e->Compile();
    ran = server.Statements().filter(QRegularExpression("DBMS_REFRESH|^COMMIT")).replaceInStrings("\r\n", "\n").replaceInStrings(QRegularExpression("\\s+$"), "");
    // DESTROY, MAKE and COMMIT: a loaded group is removed and made anew.
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0], "BEGIN SYS.DBMS_REFRESH.DESTROY('SCOTT.G1');END;");
    EXPECT_TRUE(ran[1].contains("    'SCOTT.G1',\n    '',\n")) << "an empty list is sent as it stands";

    DialogResponder r;
    r.Answer(IDOK);
    server.ClearJournal();
    e->actUpdateExecute();
    // The block carries its own COMMIT, and comparing the whole journal proves that nothing else
    // was sent.
    EXPECT_EQ(server.Statements(), QStringList({"BEGIN SYS.DBMS_REFRESH.REFRESH('SCOTT.G1');COMMIT;END;"}));
    EXPECT_EQ(r.Asked(0).text, "已经更新最新的信息。");

    // The script has no COMMIT.
    const QString script = Script(63, "SCOTT", "G1");
    EXPECT_TRUE(script.startsWith("BEGIN\r\n  SYS.DBMS_REFRESH.MAKE(\r\n")) << script.toStdString();
    EXPECT_TRUE(script.endsWith("  );\r\nEND;\r\n/\r\n"));

    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    e->actDeleteExecute();
    EXPECT_EQ(server.Statements(), QStringList({"BEGIN SYS.DBMS_REFRESH.DESTROY('SCOTT.G1');COMMIT;END;"}));
}

} // namespace
