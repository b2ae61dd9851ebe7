// The Statspack window on the scripted test server with the stand-in SQL*Plus: the connection
// rule at creation and later, snapshots by server version, the report between two snapshots in
// either list order, purges with one failing, truncation and the questions about other scripts.

#include "monitor/fstatspack.h"

#include "app/zqdialogs.h"
#include "controls/zqdbname.h"
#include "controls/zqtextview.h"
#include "controls/zqmemoext.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "monitor/monitorfixture.h"
#include "monitor/zqstatspack.h"
#include "support/dialogresponder.h"
#include "support/oratools.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The names don't matter here. The tests decide by rows: one row means that the user owns
// Statspack, none that it doesn't.
const QString kStatspackColumns = "A VARCHAR2(30), B VARCHAR2(30)";
const QString kSnapshotColumns = "SNAP_ID NUMBER, SNAP_TIME VARCHAR2(20), SNAP_LEVEL NUMBER";

class Statspack : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        OracleHomePath = tools.Home(); // the main window took the option's
        QDir(tools.Home()).mkpath("rdbms/admin");
        for (const char* name : {"spreport.sql", "sppurge.sql", "sptrunc.sql", "other.sql"})
            Touch(Admin(name));
        zqOption.SQLPlus = tools.Program("sqlplus");
        // Paths remembered from an earlier test would otherwise replace the defaults found in the
        // Oracle home. The report's folder "out" is deliberately not created here.
        StatsOption = TStatsOption();
        StatsOption.Report = work.path() + "/out/REPORT.LST";
        server.On(kHasStatspackSQL).Returns(kStatspackColumns, {{"STATSPACK", "STATS$SNAPSHOT"}});
        Snapshots({1, 3, 7});
    }
    // Environment variables and options outlive the fixture object, so they are reset here.
    // TearDown also runs when a test stopped at a failed ASSERT, which a reset at the end of the
    // test body would miss.
    void TearDown() override
    {
        for (const char* name : {"ZQ_SQLPLUS_PURGE_FAIL", "ZQ_SQLPLUS_TRUNC_FAIL", "ZQ_SQLPLUS_NO_REPORT"})
            qunsetenv(name);
        zqOption.SQLPlus.clear();
        StatsOption = TStatsOption();
        MonitorWindow::TearDown();
    }
    // Sets what the next read of the list returns; a window already open keeps its rows until it
    // reads again. Tests use this to stage the state after a snapshot or a purge.
    void Snapshots(const QList<int>& ids)
    {
        std::vector<QVariantList> rows;
        // The last digit of the id becomes the second digit of the day, so 3 falls on the 13th.
        // Snapshot 7 has level 10 and the others level 5, which lets a test tell the levels apart.
        for (int id : ids)
            rows.push_back({id, QString("2026/12/1%1 10:00").arg(id % 10), id == 7 ? 10 : 5});
        server.On(kSnapshotListSQL).Returns(kSnapshotColumns, rows);
    }
    QString Admin(const QString& name) const { return tools.Home() + "/rdbms/admin/" + name; }
    // Creates the file empty, and empties one that exists. The assertion ends only this helper,
    // not the calling test.
    static void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Needs a connection made before. It returns whatever Statspack window is active afterwards,
    // so a second call can show that the same window is reused.
    TfrmStatsPack* Open()
    {
        A("actAdminStatsPack")->trigger();
        return Active<TfrmStatsPack>();
    }
    // Clears first because SetSelected adds to the selection. Rows are found by id, so of two rows
    // with the same id only one can be reached this way.
    static void Select(TfrmStatsPack* f, const QList<QString>& ids)
    {
        f->lstSnapshot->clearSelection();
        for (const QString& id : ids)
            f->lstSnapshot->SetSelected(RowOf(f->lstSnapshot, id), true);
    }

    // Created anew for every test, so the recorded runs start empty. The temporary folder is
    // removed together with the fixture object.
    zqtest::OraTools tools{"sqlplus"};
    QTemporaryDir work;
};

TEST_F(Statspack, OpensOnTheOwnerWithTheClientsScripts)
{
    Connect();
    ASSERT_TRUE(A("actAdminStatsPack")->isEnabled());
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "STATSPACK - SCOTT @ ORCL");
    EXPECT_EQ(Column(f->lstSnapshot, -1), QStringList({"1", "3", "7"}));
    EXPECT_EQ(Column(f->lstSnapshot, 1), QStringList({"LEVEL5", "LEVEL5", "LEVEL10"}));
    EXPECT_EQ(f->txtStatsPack->text(), Admin("spreport.sql"));
    EXPECT_EQ(f->txtPurge->text(), Admin("sppurge.sql"));
    EXPECT_EQ(f->txtTruncate->text(), Admin("sptrunc.sql"));
    EXPECT_EQ(f->txtReportFile->text(), work.path() + "/out/REPORT.LST") << "its folder is made when it runs";
    // A report needs two selected snapshots and none is selected yet. Truncating concerns all of
    // them, so it needs no selection, only a list that isn't empty.
    EXPECT_FALSE(f->actView->isEnabled());
    EXPECT_TRUE(f->actTruncate->isEnabled());
    // One window per connection.
    EXPECT_EQ(Open(), f);
    // The connection window and one Statspack window; the second Open() added none.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);
}

TEST_F(Statspack, AUserWithoutStatspackIsRefusedAtTheStart)
{
    // Replaces the reply from SetUp with one that has columns but no rows.
    server.On(kHasStatspackSQL).Returns(kStatspackColumns, {});
    Connect();
    DialogResponder r;
    r.Answer(IDOK);
    A("actAdminStatsPack")->trigger();
    EXPECT_EQ(r.Asked(0).text, "请连接STATSPACK专用的用户。");
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1) << "only the connection window";
}

TEST_F(Statspack, AnotherConnectionWithoutStatspackIsRefusedAndTheFirstStays)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    // A second connection opened directly, without the menu. The test made this window itself and
    // closes it at the end.
    auto* hr = new TfrmObject("TEST", "hr", "hr", 0);
    // HR's session (the second) owns nothing.
    server.On(kHasStatspackSQL).Answers([](const zqtest::Call& call) {
        // Both connections send the same SQL, so the reply is chosen by session number: 1 is
        // SCOTT's, which still owns Statspack, and any other gets no rows.
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet(kStatspackColumns, call.session == 1 ? std::vector<QVariantList>{{"STATSPACK", "STATS$SNAPSHOT"}}
                                                                              : std::vector<QVariantList>{});
        return reply;
    });
    DialogResponder r;
    r.Answer(IDOK);
    f->cmbDBName->setCurrentIndex(f->cmbDBName->findText("HR @ TEST"));
    EXPECT_EQ(r.Asked(0).text, "需要连接STATSPACK专用的用户。");
    // The refused choice must leave no trace: the owner, the selected name and the title all
    // belong to the first connection again.
    EXPECT_EQ(f->OwnerForm(), connection->Session());
    EXPECT_EQ(f->cmbDBName->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(f->windowTitle(), "STATSPACK - SCOTT @ ORCL");
    hr->close();
}

TEST_F(Statspack, SnapshotLevelsAndBlockFollowTheVersion)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    // Versions on both sides of the limits: 9.2.0 offers five levels, 9.0.1 three, 9.0.0 and 8.1.7
    // two. The highest entry comes first and the order of the cases carries no meaning.
    const struct {
        int version;
        int levels;
    } cases[] = {{90200, 5}, {90001, 3}, {90000, 2}, {80107, 2}};
    for (const auto& c : cases) {
        // Changing the number on the open session spares a logon per version, as the dialog is
        // built from it at each call.
        connection->Session()->DBVer = c.version;
        // Cancel returns without an exception and takes no snapshot; only the offered items are of
        // interest here. The second one is preselected whatever the version.
        r.Answer(IDCANCEL);
        f->actExecExecute();
        EXPECT_EQ(r.Asked(r.Count() - 1).items.size(), c.levels) << c.version;
        EXPECT_EQ(r.Asked(r.Count() - 1).itemIndex, 1);
    }
    EXPECT_EQ(r.Asked(0).text, "获取快照。\r\n请选择获取级别。");

    server.ClearJournal();
    connection->Session()->DBVer = 90200;
    // Snapshot 8 is put in the list before the action runs, so the four rows at the end prove that
    // the list was read again after the snapshot.
    Snapshots({1, 3, 7, 8});
    // Choice 4 is the fifth item, which exists only for the version set just above.
    r.AnswerChoice(4).Answer(IDOK);
    f->actExecExecute();
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "快照已经取得。");
    EXPECT_EQ(Sent("DECLARE"), QStringList({SnapshotBlock(90200, 4)}));
    EXPECT_EQ(f->lstSnapshot->Count(), 4);

    connection->Session()->DBVer = 80107;
    server.ClearJournal();
    server.On(SnapshotBlock(80107, 0)).Fails(6550, "PLS-00201: identifier 'STATSPACK' must be declared");
    r.AnswerChoice(0).Answer(IDOK);
    // The method is called directly so that the exception reaches the test. The failure is told to
    // the user first, then EAbort ends the action.
    EXPECT_THROW(f->actExecExecute(), EAbort);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "获取快照失败了。");
    // The block for 8.1.7 starts with BEGIN, the one for 9.2.0 with DECLARE. A single entry shows
    // that the failed block isn't tried again.
    EXPECT_EQ(Sent("BEGIN"), QStringList({SnapshotBlock(80107, 0)}));
}

TEST_F(Statspack, ReportAnswersTheLowerIdFirstInEitherOrderAndIsShownMarked)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    const QString report = work.path() + "/out/REPORT.LST";
    DialogResponder r;
    // Both click orders must produce identical input for SQL*Plus, because the report script asks
    // for the begin snapshot before the end snapshot.
    for (const QList<QString>& order : {QList<QString>{"7", "3"}, QList<QString>{"3", "7"}}) {
        // Selected in the list's order whichever is clicked first.
        Select(f, order);
        ASSERT_TRUE(f->actView->isEnabled());
        r.Answer(IDYES).Answer(IDOK);
        f->actViewExecute();
        EXPECT_EQ(r.Asked(r.Count() - 2).text, "执行STATSPACK的报告输出吗？");
        EXPECT_EQ(r.Asked(r.Count() - 1).text, "STATSPACK的执行已经完成。");
        const zqtest::OraRun run = tools.Runs().last();
        // Silent, a single logon attempt and no connection at the start. The user and password are
        // absent from the arguments, where a process list would show them, and come through
        // standard input instead.
        EXPECT_EQ(run.argv.mid(1), QStringList({"-S", "-L", "/nolog"}));
        // The lines answer the script's prompts in turn: begin id 3, end id 7, then the report
        // file. The paths are quoted so that a blank in a folder name doesn't split them.
        EXPECT_EQ(run.stdinText, "CONNECT SCOTT/tiger@ORCL\n@\"" + Admin("spreport.sql") + "\"\n3\n7\n\"" + report + "\"\nEXIT\n");
    }
    // The paths used are kept in the options after the run.
    EXPECT_EQ(StatsOption.StatsPack, Admin("spreport.sql"));
    EXPECT_EQ(StatsOption.Report, report);
    // The report without its form feeds, its titles marked and explained on a click.
    EXPECT_TRUE(f->txtLog->text().startsWith("Snaps: 3 -7\n"));
    EXPECT_FALSE(f->txtLog->text().contains(QChar(12)));
    // The row is found by counting the line breaks before the title, so the checks don't depend on
    // the length of the text above it.
    const int row = f->txtLog->text().left(f->txtLog->text().indexOf("Load Profile")).count('\n');
    // Each mark is a start column and a length: "Load" is {0, 4}, and "Profile" is {5, 7} after
    // the blank.
    EXPECT_EQ(f->txtLog->Marks(row), (QList<std::pair<int, int>>{{0, 4}, {5, 7}})) << "the title's words stand out";
    EXPECT_TRUE(f->txtLog->Marks(row + 2).isEmpty());
    // Column 3 lies inside "Load". The click handler works from the caret, so the test places it
    // and calls the handler directly.
    f->txtLog->SetCaret({row, 3});
    f->txtLogClick();
    // ValueList and DescList run in parallel: a title's index in the first finds its explanation
    // in the second.
    EXPECT_EQ(f->txtLog->toolTip(), f->DescList[f->ValueList.indexOf("Load Profile")]);
    f->txtLog->SetCaret({row + 2, 20});
    f->txtLogClick();
    EXPECT_TRUE(f->txtLog->toolTip().isEmpty()) << "ordinary text clears the hint";
}

TEST_F(Statspack, AReportFailsWithoutAFileOrWithEqualIds)
{
    Snapshots({3, 3, 5});
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    Select(f, {"3"});
    // Select() reaches only one of the two rows with id 3, so the other is added by its index. Two
    // rows are then selected, which passes the check on the number, and the equal ids are noticed
    // only after the user's Yes.
    f->lstSnapshot->SetSelected(1, true);
    r.Answer(IDYES).Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_TRUE(r.Asked(1).text.startsWith("STATSPACK的执行失败了。"));
    EXPECT_TRUE(tools.Runs().isEmpty()) << "equal ids never reach SQL*Plus";
    // The waiting text is set before the ids are compared, and it stays after the failure.
    EXPECT_EQ(f->txtLog->text(), "报告文件生成中...");

    // The program ended well but wrote no report.
    qputenv("ZQ_SQLPLUS_NO_REPORT", "1");
    Select(f, {"3", "5"});
    r.Answer(IDYES).Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_TRUE(r.Asked(3).text.startsWith("STATSPACK的执行失败了。"));
    // One run in total, from this second attempt; the first stopped before starting the program.
    EXPECT_EQ(tools.Runs().size(), 1);
}

// Each round repairs the fault of the round before and brings in the next. A refusal shows one
// dialog and throws EAbort, so the index in Asked() equals the number of the round, from 0 to 9.
TEST_F(Statspack, TheChecksComeInTheirOrder)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    Select(f, {"1"});
    r.Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "必须选择2个快照。");

    Select(f, {"1", "3"});
    // Kept so that the script field can be restored once the empty one has been checked.
    const QString script = f->txtStatsPack->text();
    f->txtStatsPack->clear();
    r.Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(1).text, "请指定使用的SQL文件。");
    f->txtStatsPack->setText(script);
    f->txtReportFile->clear();
    r.Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(2).text, "请指定报告的输出目录。");
    f->txtReportFile->setText(work.path() + "/R.LST");
    f->txtStatsPack->setText(Admin("missing.sql"));
    r.Answer(IDOK);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(3).text, "指定的SQL文件不存在。");

    // Another script is asked about; "STATSREP.SQL" in any case is not.
    f->txtStatsPack->setText(Admin("other.sql"));
    r.Answer(IDNO);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(4).text, "有可能不是报告输出用的SQL文件。\r\n\r\n继续吗？");
    Touch(Admin("StatsRep.sql"));
    f->txtStatsPack->setText(Admin("StatsRep.sql"));
    // Here the name is accepted, so the next dialog is already the question whether to run. No at
    // this point also ends in EAbort, and nothing is started.
    r.Answer(IDNO);
    EXPECT_THROW(f->actViewExecute(), EAbort);
    EXPECT_EQ(r.Asked(5).text, "执行STATSPACK的报告输出吗？");

    // The purge and truncate texts of an empty path and another file.
    f->txtPurge->clear();
    r.Answer(IDOK);
    EXPECT_THROW(f->actPurgeExecute(), EAbort);
    EXPECT_EQ(r.Asked(6).text, "清指定使用的SQL文件。");
    f->txtPurge->setText(Admin("other.sql"));
    // The snapshots 1 and 3 are still selected from above, so the purge gets as far as its check
    // of the script.
    r.Answer(IDNO);
    EXPECT_THROW(f->actPurgeExecute(), EAbort);
    EXPECT_EQ(r.Asked(7).text, "有可能不是指定删除用的SQL文件。\r\n\r\n继续吗？");
    f->txtTruncate->clear();
    r.Answer(IDOK);
    EXPECT_THROW(f->actTruncateExecute(), EAbort);
    EXPECT_EQ(r.Asked(8).text, "指定使用的SQL文件。");
    f->txtTruncate->setText(Admin("other.sql"));
    r.Answer(IDNO);
    EXPECT_THROW(f->actTruncateExecute(), EAbort);
    EXPECT_EQ(r.Asked(9).text, "有可能不是全件删除用的SQL文件。\r\n\r\n继续吗？");
}

TEST_F(Statspack, ASQLPlusThatIsNotThereIsNamed)
{
    zqOption.SQLPlus = work.path() + "/nosqlplus";
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, {"1", "3"});
    DialogResponder r;
    r.Answer(IDOK).Answer(IDOK);
    // Started through the action, where the earlier tests called the method, so the message has to
    // reach the user on the way a click takes.
    f->actView->trigger();
    // A relative path would be found in the working folder: refused like a missing program.
    f->close();
    // Closing only schedules the deletion, and no event loop runs here. Delivering the event now
    // removes the old window, so Open() has to create one under the changed option.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zqOption.SQLPlus = "bin/sqlplus";
    const QString folder = QDir::currentPath();
    // Makes the home the working folder, so that the relative path could be resolved there; the
    // old folder is put back right after the action.
    ASSERT_TRUE(QDir::setCurrent(tools.Home()));
    f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, {"1"});
    f->actPurge->trigger();
    QDir::setCurrent(folder);
    // One message from each attempt. Had the run or delete question come first, there would be
    // more.
    ASSERT_EQ(r.Count(), 2) << "the program is checked before anything is asked";
    EXPECT_TRUE(r.Asked(0).text.contains(work.path() + "/nosqlplus"));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(r.Asked(i).text.contains("“详细设置”页的“SQL*Plus”")) << r.Asked(i).text.toStdString();
    EXPECT_TRUE(r.Asked(1).text.contains("[ bin/sqlplus ]"));
    EXPECT_TRUE(tools.Runs().isEmpty());
}

TEST_F(Statspack, PurgeReportsTheSnapshotThatFailed)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    qputenv("ZQ_SQLPLUS_PURGE_FAIL", "3");
    Select(f, {"1", "3"});
    // Prepared before the action: when the list is read again afterwards, 1 is gone and 3 is still
    // there.
    Snapshots({3, 7});
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除选择的快照吗？");
    // No is preset because the deletion can't be taken back; a quick Return then deletes nothing.
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_TRUE(r.Asked(1).text.startsWith("快照的删除失败了。\r\nID: 3")) << r.Asked(1).text.toStdString();
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-20200"));
    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 2) << "the second runs after the first failed";
    // Without this first line SQL*Plus would carry on after an SQL error and end with success. It
    // stands before CONNECT, so it is in force for all that follows.
    EXPECT_TRUE(runs[0].stdinText.startsWith("WHENEVER SQLERROR EXIT FAILURE\nCONNECT SCOTT/tiger@ORCL\n"));
    // Every snapshot gets a run of its own, with the same id as lower and upper limit. One run
    // from 1 to 3 would also remove a snapshot 2 that nobody selected.
    EXPECT_TRUE(runs[0].stdinText.endsWith("sppurge.sql\"\n1\n1\nEXIT\n"));
    EXPECT_TRUE(runs[1].stdinText.endsWith("sppurge.sql\"\n3\n3\nEXIT\n"));
    EXPECT_EQ(Column(f->lstSnapshot, -1), QStringList({"3", "7"}));

    // A snapshot the script said it removed but the list still holds is not taken as removed.
    qunsetenv("ZQ_SQLPLUS_PURGE_FAIL");
    Select(f, {"7"});
    r.Answer(IDYES).Answer(IDOK);
    f->actPurgeExecute();
    // The comparison is exact: with no error output from the program, the message ends after the
    // id.
    EXPECT_EQ(r.Asked(3).text, "快照的删除失败了。\r\nID: 7");

    Snapshots({3});
    // The window still shows the rows from its last read, so 7 can be selected although the
    // server's next reply no longer contains it.
    Select(f, {"7"});
    r.Answer(IDYES).Answer(IDOK);
    f->actPurgeExecute();
    EXPECT_EQ(r.Asked(5).text, "快照已经删除。");
}

TEST_F(Statspack, TruncateSucceedsOnlyWhenTheScriptDid)
{
    Connect();
    TfrmStatsPack* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    // The script's failure is reported together with the program's output, which is where
    // ORA-00942 comes from.
    qputenv("ZQ_SQLPLUS_TRUNC_FAIL", "1");
    r.Answer(IDYES).Answer(IDOK);
    f->actTruncate->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除所有快照吗？");
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_TRUE(r.Asked(1).text.startsWith("快照的删除失败了。"));
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-00942"));

    qunsetenv("ZQ_SQLPLUS_TRUNC_FAIL");
    // The list that is read after the second attempt is empty, which confirms the truncation and
    // leaves nothing to truncate, so the action is disabled.
    Snapshots({});
    r.Answer(IDYES).Answer(IDOK);
    f->actTruncateExecute();
    EXPECT_EQ(r.Asked(3).text, "快照已经删除。");
    EXPECT_EQ(f->lstSnapshot->Count(), 0);
    EXPECT_FALSE(f->actTruncate->isEnabled());
    // The same frame as for a purge, but with an empty line in place of the two ids before EXIT.
    EXPECT_EQ(tools.Runs().last().stdinText,
              "WHENEVER SQLERROR EXIT FAILURE\nCONNECT SCOTT/tiger@ORCL\n@\"" + Admin("sptrunc.sql") + "\"\n\nEXIT\n");
    EXPECT_EQ(StatsOption.Truncate, Admin("sptrunc.sql"));
}

} // namespace
