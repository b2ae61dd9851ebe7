// The job editor and the job list on the scripted test server: a job submitted with its number
// from the out bind, changed item by item, run and removed; the list's run, broken, not broken and
// removal walks, and one window per job whichever way it is opened.

#include "monitor/fjob.h"
#include "monitor/fjoblist.h"

#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "monitor/monitorfixture.h"
#include "monitor/zqjobsql.h"
#include "support/dialogresponder.h"
#include "support/waitkeys.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

namespace {

const QString kJobQuery = "SELECT NEXT_DATE, INTERVAL, BROKEN, WHAT FROM DBA_JOBS WHERE JOB = :JOB";
const QString kJobColumns = "NEXT_DATE VARCHAR2(20), INTERVAL VARCHAR2(200), BROKEN VARCHAR2(1), WHAT VARCHAR2(4000)";
const QString kJobListColumns =
    "JOB NUMBER, WHAT VARCHAR2(4000), SCHEMA_USER VARCHAR2(30), LAST_DATE VARCHAR2(20), NEXT_DATE VARCHAR2(20), "
    "TOTAL_TIME NUMBER, INTERVAL VARCHAR2(200), FAILURES NUMBER, BROKEN VARCHAR2(1)";

class Jobs : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        zqOption.DelErr = false;
        server.On(kJobQuery).Returns(kJobColumns, {{"2026/12/16 02:00:00", "SYSDATE + 1", "N", "STATS_PROC;"}});
        server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
            .Returns("JOB NUMBER, WHAT VARCHAR2(4000), SCHEMA_USER VARCHAR2(30), LAST_DATE VARCHAR2(20), "
                     "NEXT_DATE VARCHAR2(20), TOTAL_TIME NUMBER, INTERVAL VARCHAR2(200), FAILURES NUMBER, "
                     "BROKEN VARCHAR2(1)",
                     {{12, "CLEANUP;", "SCOTT", "", "2026/12/16", 0, "SYSDATE + 7", 0, "N"},
                      {5, "STATS_PROC;", "SCOTT", "2026/12/14", "2026/12/16", 3, "SYSDATE + 1", 0, "N"},
                      {100, "X;", "HR", "", "", 0, "", 16, "Y"}});
    }
    void TearDown() override
    {
        zqOption.DelErr = false;
        MonitorWindow::TearDown();
    }
    TfrmJob* OpenJob(const QString& job)
    {
        return qobject_cast<TfrmJob*>(OpenObject(connection->Session(), 97, QString(), job, omDefine, false, 0));
    }
    TfrmJobList* OpenList()
    {
        server.ClearJournal();
        A("actAdminJob")->trigger();
        return Active<TfrmJobList>();
    }
    int JobWindows() const
    {
        int count = 0;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            count += qobject_cast<TfrmJob*>(sub->widget()) != nullptr;
        return count;
    }
};

TEST_F(Jobs, NewJobTakesItsNumberFromTheOutBind)
{
    Connect();
    // An older line waits in the session's output buffer: it must not become the number.
    server.OnMatch("DBMS_OUTPUT.GET_LINE").SetsOut("LINE", "7").SetsOut("STATUS", 0);
    server.OnMatch("^BEGIN\\s+DBMS_JOB.SUBMIT\\(:JOB,").SetsOut("JOB", 42);
    TfrmJob* f = OpenJob(QString());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "JOB - 新建");
    EXPECT_FALSE(f->chkBroken->isEnabled());
    EXPECT_TRUE(f->chkNoparse->isEnabled());
    EXPECT_FALSE(f->actRun->isEnabled());

    // Typed as a user would: the date, an interval preset, the code; Alt+C creates.
    QTest::keyClicks(f->txtNextDate, "2026/12/16 02:00:00");
    f->cmbInterval->setFocus();
    f->cmbInterval->setCurrentIndex(1);
    f->txtWhat->setText("LOG_PROC('it''s');\n\n");
    EXPECT_TRUE(f->actCompile->isEnabled());
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    QTest::keyClick(f, Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "编译已经完成。");
    const QStringList submit = Sent("BEGIN");
    ASSERT_EQ(submit.size(), 1);
    EXPECT_EQ(submit[0], "BEGIN\n  DBMS_JOB.SUBMIT(:JOB,\n    'LOG_PROC(''it''''s'');',\n"
                         "    TO_DATE('2026-12-16 02:00:00', 'SYYYY-MM-DD HH24:MI:SS'),\n    'SYSDATE + 1 /* 翌日 */',\n    TRUE);\nEND;");
    EXPECT_TRUE(Sent("BEGIN DBMS_OUTPUT").isEmpty());
    EXPECT_EQ(f->windowTitle(), "JOB - 42 @ ORCL");
    EXPECT_EQ(f->txtJob->text(), "42");
    EXPECT_EQ(server.LastCall().binds.value("JOB").toString(), "42"); // the reload reads job 42
    EXPECT_FALSE(f->Modified());
}

TEST_F(Jobs, ParseAtSubmitAndServerErrorsKeepTheWindowModified)
{
    Connect();
    server.OnMatch("DBMS_JOB.SUBMIT").Fails(6550, "PLS-00103: Encountered the symbol \";\"");
    TfrmJob* f = OpenJob(QString());
    ASSERT_NE(f, nullptr);
    f->chkNoparse->click(); // parse now: no_parse FALSE
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    f->actCompile->trigger();
    ASSERT_EQ(Sent("BEGIN").size(), 1);
    EXPECT_TRUE(Sent("BEGIN")[0].contains("    NULL,\n    NULL,\n    FALSE);"));
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-06550"));
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(f->IsNew());
}

TEST_F(Jobs, ExistingJobChangesOnlyWhatChanged)
{
    Connect();
    TfrmJob* f = OpenJob("       5");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "JOB - 5 @ ORCL");
    EXPECT_EQ(f->txtWhat->text(), "STATS_PROC;");
    EXPECT_FALSE(f->chkNoparse->isEnabled());
    EXPECT_TRUE(f->actRun->isEnabled());

    DialogResponder r;
    server.ClearJournal();
    f->chkBroken->click();
    EXPECT_FALSE(f->actRun->isEnabled());
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN\n  DBMS_JOB.BROKEN(5, TRUE);\nEND;"}));

    server.ClearJournal();
    f->cmbInterval->setEditText("SYSDATE + 7 /* 翌週 */");
    f->txtWhat->setText("STATS_PROC('O''K');");
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN\n  DBMS_JOB.INTERVAL(5, 'SYSDATE + 7 /* 翌週 */');\nEND;",
                                          "BEGIN\n  DBMS_JOB.WHAT(5, 'STATS_PROC(''O''''K'');');\nEND;"}));

    // Brought back to its loaded value the edit still counts: an empty script, still "done".
    server.ClearJournal();
    f->txtNextDate->setText("x");
    f->txtNextDate->setText("2026/12/16 02:00:00");
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_TRUE(Sent("BEGIN").isEmpty());
    EXPECT_EQ(r.Asked(2).text, "编译已经完成。");

    // Moved to tomorrow 03:00, typed without the leading zero: the date goes out in the program's
    // fixed mask, whatever the display and the session's date formats.
    server.ClearJournal();
    f->txtNextDate->setText("2026/12/17 3:00:00");
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_EQ(Sent("BEGIN"),
              QStringList({"BEGIN\n  DBMS_JOB.NEXT_DATE(5, TO_DATE('2026-12-17 03:00:00', 'SYYYY-MM-DD HH24:MI:SS'));\nEND;"}));
    EXPECT_EQ(r.Asked(3).text, "编译已经完成。");

    // A text that is not a date in that format is refused before anything is sent.
    server.ClearJournal();
    f->txtNextDate->setText("17-DEC-26 03:00");
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_TRUE(Sent("BEGIN").isEmpty());
    EXPECT_EQ(r.Asked(4).text, "“17-DEC-26 03:00”不是日期。\r\n请按“yyyy/MM/dd HH:mm:ss”的格式输入下一次启动日。");
    EXPECT_TRUE(f->Modified());
    f->txtNextDate->setText("2026/12/16 02:00:00");
    r.Answer(IDOK);
    f->actCompile->trigger();
    EXPECT_TRUE(Sent("BEGIN").isEmpty());

    // Run after a question; remove after another, which closes the window.
    server.ClearJournal();
    r.Answer(IDNO).Answer(IDYES);
    f->actRunExecute();
    f->actRunExecute();
    EXPECT_EQ(r.Asked(6).text, "开始执行吗？");
    r.Answer(IDYES).Answer(IDOK);
    f->actDelete->trigger();
    EXPECT_EQ(r.Asked(8).text, "删除该JOB吗？");
    EXPECT_EQ(r.Asked(8).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(9).text, "Job已经被删除。");
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN DBMS_JOB.RUN(5); END;", "BEGIN DBMS_JOB.REMOVE(5); END;"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return JobWindows() == 0; }, zqtest::kWaitMs));
}

// With two-digit years shown, a typed date keeps the century the server's RR gives it: neither
// Qt's 19xx nor YY's 20xx.
TEST_F(Jobs, ATwoDigitYearKeepsItsCentury)
{
    zqOption.DateFormat = "yy/MM/dd";
    ApplyDateTimeFormats();
    Connect();
    TfrmJob* f = OpenJob("5");
    ASSERT_NE(f, nullptr);
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {{"81/05/01 2:00:00", "1981-05-01 02:00:00"}, {"26/12/17 03:00:00", "2026-12-17 03:00:00"}};
    DialogResponder r;
    for (const auto& c : cases) {
        server.ClearJournal();
        f->txtNextDate->setText(c.typed);
        r.Answer(IDOK);
        f->actCompile->trigger();
        EXPECT_EQ(Sent("BEGIN"), QStringList({QString("BEGIN\n  DBMS_JOB.NEXT_DATE(5, TO_DATE('%1', 'SYYYY-MM-DD HH24:MI:SS'));\nEND;")
                                                  .arg(c.sent)}))
            << c.typed;
    }
    zqOption.DateFormat = "yyyy/MM/dd";
    ApplyDateTimeFormats();
}

TEST_F(Jobs, ANightlyJobIsCreatedWithTheKeyboardAlone)
{
    Connect();
    server.OnMatch("^BEGIN\\s+DBMS_JOB.SUBMIT\\(:JOB,").SetsOut("JOB", 42);
    TfrmJobList* list = OpenList();
    ASSERT_NE(list, nullptr);
    // Alt+N in the list opens a new job; the date has the focus.
    QTest::keyClick(list->lstJob, Qt::Key_N, Qt::AltModifier);
    TfrmJob* f = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (f = Active<TfrmJob>()); }, zqtest::kWaitMs));
    // The box's line edit takes the box's keys.
    const auto focused = [](const QWidget* w) {
        const QWidget* at = QApplication::focusWidget();
        return at && (at == w || w->isAncestorOf(at));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->txtNextDate->hasFocus(); }, zqtest::kWaitMs));
    QTest::keyClicks(f->txtNextDate, "2026/12/16 02:00:00");
    // Tab to the interval, Down to the nightly preset; Tab on to the code.
    QTest::keyClick(f->txtNextDate, Qt::Key_Tab);
    ASSERT_TRUE(focused(f->cmbInterval));
    for (int i = 0; i < 3 && !f->cmbInterval->currentText().contains("翌日"); ++i)
        QTest::keyClick(f->cmbInterval, Qt::Key_Down);
    ASSERT_EQ(f->cmbInterval->currentText(), "SYSDATE + 1 /* 翌日 */");
    for (int i = 0; i < 5 && !f->txtWhat->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(f->txtWhat->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "NIGHTLY_PROC;");
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 1);
    Activate(); // a desktop gives the activation back when the message box closes
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN\n  DBMS_JOB.SUBMIT(:JOB,\n    'NIGHTLY_PROC;',\n"
                                          "    TO_DATE('2026-12-16 02:00:00', 'SYYYY-MM-DD HH24:MI:SS'),\n    'SYSDATE + 1 /* 翌日 */',\n    TRUE);\nEND;"}));
    EXPECT_EQ(f->windowTitle(), "JOB - 42 @ ORCL");

    // Alt+X closes the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return JobWindows() == 0; }, zqtest::kWaitMs));

    // The list again from the main menu (Alt+A, J, Enter), F5 shows the new job; Home, Down to it, and
    // Enter opens it.
    server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
        .Returns("JOB NUMBER, WHAT VARCHAR2(4000), SCHEMA_USER VARCHAR2(30), LAST_DATE VARCHAR2(20), "
                 "NEXT_DATE VARCHAR2(20), TOTAL_TIME NUMBER, INTERVAL VARCHAR2(200), FAILURES NUMBER, "
                 "BROKEN VARCHAR2(1)",
                 {{12, "CLEANUP;", "SCOTT", "", "2026/12/16", 0, "SYSDATE + 7", 0, "N"},
                  {42, "NIGHTLY_PROC;", "SCOTT", "", "2026/12/16", 0, "SYSDATE + 1 /* 翌日 */", 0, "N"}});
    server.On(kJobQuery).Returns(kJobColumns,
                                 {{"2026/12/16 02:00:00", "SYSDATE + 1 /* 翌日 */", "N", "NIGHTLY_PROC;"}});
    QTest::keyClick(main.get(), Qt::Key_A, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, zqtest::kWaitMs));
    // J is also "导入 DataPump(&J)"'s letter: it marks the first, Enter takes it.
    QTest::keyClick(menu, Qt::Key_J);
    ASSERT_EQ(menu->activeAction()->text(), "工作信息(&J)");
    QTest::keyClick(menu, Qt::Key_Return);
    Activate(); // a desktop gives the activation back when the menu closes
    ASSERT_TRUE(QTest::qWaitFor([&] { return Active<TfrmJobList>() == list; }, zqtest::kWaitMs));
    list->lstJob->setFocus(); // where a desktop leaves the focus of the window brought forward
    QTest::keyClick(list->lstJob, Qt::Key_F5);
    ASSERT_EQ(list->lstJob->Count(), 2);
    QTest::keyClick(list->lstJob, Qt::Key_Home);
    QTest::keyClick(list->lstJob, Qt::Key_Down);
    ASSERT_EQ(list->lstJob->Item(list->lstJob->ItemIndex()).Caption, "      42");
    QTest::keyClick(list->lstJob, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (f = Active<TfrmJob>()); }, zqtest::kWaitMs));
    EXPECT_EQ(f->windowTitle(), "JOB - 42 @ ORCL");
    Activate(); // the offscreen platform hands the activation to the menu closed before

    // Tab through to the code, where Tab is the code's own; Ctrl+Shift+Tab leaves it, Shift+Tab
    // reaches the interval, Up takes the hourly preset, Alt+C changes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->txtNextDate->hasFocus(); }, zqtest::kWaitMs));
    for (int i = 0; i < 5 && !f->txtWhat->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(f->txtWhat->hasFocus());
    QTest::keyClick(f->txtWhat, Qt::Key_Tab);
    ASSERT_TRUE(f->txtWhat->hasFocus());
    EXPECT_EQ(f->txtWhat->text(), "\tNIGHTLY_PROC;");
    QTest::keyClick(f->txtWhat, Qt::Key_Backspace);
    QTest::keyClick(f->txtWhat, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(f->txtWhat->hasFocus());
    ASSERT_TRUE(f->isAncestorOf(QApplication::focusWidget())) << "the focus stays in the editor's window";
    for (int i = 0; i < 5 && !focused(f->cmbInterval); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(focused(f->cmbInterval));
    for (int i = 0; i < 3 && !f->cmbInterval->currentText().contains("一時間後"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(f->cmbInterval->currentText(), "SYSDATE + 1 / 24 /* 一時間後 */");
    server.ClearJournal();
    r.Answer(IDOK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "编译已经完成。");
    Activate();
    // The code was touched (a Tab typed and taken back): it goes again as it stands.
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN\n  DBMS_JOB.INTERVAL(42, 'SYSDATE + 1 / 24 /* 一時間後 */');\nEND;",
                                          "BEGIN\n  DBMS_JOB.WHAT(42, 'NIGHTLY_PROC;');\nEND;"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return JobWindows() == 0; }, zqtest::kWaitMs));
}

TEST_F(Jobs, UnknownJobIsRefused)
{
    Connect();
    server.On(kJobQuery).Returns(kJobColumns);
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(OpenJob("77"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    EXPECT_EQ(JobWindows(), 0);
}

TEST_F(Jobs, ListShowsTheJobsSortedByNumber)
{
    Connect();
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Job信息 - SCOTT @ ORCL");
    EXPECT_EQ(Column(f->lstJob, -1), QStringList({"       5", "      12", "     100"}));
    EXPECT_EQ(f->lstJob->Item(2).SubItems.value(7), "Y");
    f->popObjectPopup();
    EXPECT_FALSE(f->mnuOpen->isEnabled());
    EXPECT_TRUE(f->mnuNew->isEnabled());

    // Opened from the list and through the dispatch: one window for job 5.
    f->lstJob->SetItemIndex(0);
    f->lstJob->SetSelected(0, true);
    f->mnuOpenClick();
    EXPECT_EQ(JobWindows(), 1);
    EXPECT_EQ(Active<TfrmJob>()->windowTitle(), "JOB - 5 @ ORCL");
    EXPECT_EQ(OpenJob("5"), nullptr);
    EXPECT_EQ(JobWindows(), 1);
    EXPECT_FALSE(f->lstJob->IsSelected(0));
}

TEST_F(Jobs, ListKeepsItsSortWhicheverOrderTheJobsCome)
{
    Connect();
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    const auto serve = [&](std::vector<int> jobs) {
        std::vector<QVariantList> rows;
        for (int job : jobs)
            rows.push_back({job, QString("P%1;").arg(job), job == 7 ? "HR" : "SCOTT", "", "", 0, "", 0, "N"});
        server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
            .Returns(kJobListColumns, rows);
    };
    const QStringList up{"       7", "       9", "      10"}, down{"      10", "       9", "       7"};
    const struct {
        std::vector<int> jobs;
        int sortID;
        QStringList shown;
    } cases[] = {
        {{7, 9, 10}, 1, up},   {{7, 9, 10}, -1, down}, {{10, 9, 7}, -1, down},
        {{10, 9, 7}, 1, up},   {{7, 10, 9}, 1, up},    {{9, 9, 10}, 1, {"       9", "       9", "      10"}},
        {{10, 7, 9}, 3, {"       7", "      10", "       9"}}, // by schema: HR first, the rest as they came
    };
    for (const auto& c : cases) {
        serve(c.jobs);
        f->lstJob->SetSortID(c.sortID);
        f->Reload();
        EXPECT_EQ(Column(f->lstJob, -1), c.shown) << c.sortID;
        EXPECT_EQ(f->lstJob->header()->sortIndicatorSection(), std::abs(c.sortID) - 1) << c.sortID;
        EXPECT_EQ(f->lstJob->header()->sortIndicatorOrder(), c.sortID > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        // Each row keeps its own values.
        for (int row = 0; row < f->lstJob->Count(); ++row)
            EXPECT_EQ(f->lstJob->Item(row).SubItems.value(0), "P" + f->lstJob->Item(row).Caption.trimmed() + ";");
    }
}

TEST_F(Jobs, ListRunsBreaksAndUnbreaksTheSelectedJob)
{
    Connect();
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    const auto select = [&](int row) {
        f->lstJob->SetItemIndex(row);
        f->lstJob->SetSelected(row, true);
    };
    server.ClearJournal();
    select(1);
    r.Answer(IDYES);
    f->mnuRunClick();
    select(1);
    r.Answer(IDNO);
    f->mnuBrokenClick();
    select(1);
    r.Answer(IDYES);
    f->mnuBrokenClick();
    select(2);
    r.Answer(IDYES);
    f->mnuUnBrokenClick();
    EXPECT_EQ(r.Asked(0).text, "马上开始执行这个Job吗？");
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(1).text, "确定要将Job变为BROKEN状态吗？");
    EXPECT_EQ(r.Asked(3).text, "解除Job的BROKEN状态吗？");
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN DBMS_JOB.RUN(12); END;", "BEGIN DBMS_JOB.BROKEN(12, TRUE); END;",
                                          "BEGIN DBMS_JOB.BROKEN(100, FALSE); END;"}));
    // Each action read the list again.
    EXPECT_EQ(Sent("SELECT JOB,WHAT").size(), 3);

    // A failing block ends the action without the reload.
    server.On("BEGIN DBMS_JOB.RUN(12); END;").Fails(23421, "job number 12 is not a job in the job queue");
    server.ClearJournal();
    select(1);
    r.Answer(IDYES).Answer(IDOK);
    f->popObjectPopup();
    f->mnuRun->trigger();
    EXPECT_TRUE(r.Asked(5).text.contains("ORA-23421"));
    EXPECT_TRUE(Sent("SELECT JOB,WHAT").isEmpty());
}

TEST_F(Jobs, ListRemovesWithTheWalk)
{
    Connect();
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    server.ClearJournal();
    f->lstJob->SetItemIndex(0);
    f->lstJob->SetSelected(0, true);
    r.Answer(IDYES, {true}).Answer(IDOK);
    f->mnuDelClick();
    EXPECT_EQ(r.Asked(0).text, "删除这个Job吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略删除时发生的错误"}));
    EXPECT_TRUE(zqOption.DelErr);
    EXPECT_EQ(r.Asked(1).text, "这个Job已经被删除。");
    EXPECT_EQ(Sent("BEGIN"), QStringList({"BEGIN DBMS_JOB.REMOVE(5); END;"}));
    EXPECT_EQ(Column(f->lstJob, -1), QStringList({"      12", "     100"}));

    // Removed meanwhile: done all the same.
    server.On("BEGIN DBMS_JOB.REMOVE(12); END;").Fails(23421, "job number 12 is not a job in the job queue");
    f->lstJob->SetItemIndex(0);
    f->lstJob->SetSelected(0, true);
    r.Answer(IDYES).Answer(IDOK);
    f->mnuDelClick();
    EXPECT_EQ(r.Asked(3).text, "这个Job已经被删除。");
    EXPECT_EQ(Column(f->lstJob, -1), QStringList({"     100"}));

    // Any other error of the one selected job ends the action with it, the entry kept.
    server.On("BEGIN DBMS_JOB.REMOVE(100); END;").Fails(1031, "insufficient privileges");
    f->lstJob->SetItemIndex(0);
    f->lstJob->SetSelected(0, true);
    r.Answer(IDYES).Answer(IDOK);
    f->popObjectPopup();
    f->mnuDel->trigger();
    EXPECT_TRUE(r.Asked(5).text.contains("ORA-01031"));
    EXPECT_EQ(r.Count(), 6);
    EXPECT_EQ(f->lstJob->Count(), 1);
}

TEST_F(Jobs, RefusedJobViewWarns)
{
    Connect();
    server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
        .Fails(942, "table or view does not exist");
    DialogResponder r;
    r.Answer(IDOK);
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，无法显示信息。");
    EXPECT_EQ(f->lstJob->Count(), 0);
}

TEST_F(Jobs, ListOfManyRoundTripsKeepsTheJobsReadBeforeAnError)
{
    Connect();
    // Read in descending order over several round trips; the server fails part way.
    constexpr int kJobs = 2500, kRead = 2200;
    server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
        .Returns(zqtest::ResultSet::Generated(
            kJobListColumns, kJobs,
            [](qint64 r, zq::RowBuilder& o) {
                o.setInt(0, kJobs - r);
                o.setText(1, QString("P%1;").arg(kJobs - r));
                o.setText(2, r % 2 ? u"HR" : u"SCOTT");
                o.setInt(5, r);
                o.setText(8, u"N");
            }))
        .FailsAfterRows(kRead, 1031, "insufficient privileges");
    DialogResponder r;
    r.Answer(IDOK);
    TfrmJobList* f = OpenList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，无法显示信息。");
    ASSERT_EQ(f->lstJob->Count(), kRead);
    // Sorted by number; each row keeps its own values across the round trips.
    const int lowest = kJobs - kRead + 1;
    for (const int row : {0, 999, 1000, kRead - 1}) {
        const TzqListItem& item = f->lstJob->Item(row);
        EXPECT_EQ(PlainJobNumber(item.Caption), QString::number(lowest + row)) << row;
        EXPECT_EQ(item.SubItems.value(0), QString("P%1;").arg(lowest + row)) << row;
        EXPECT_EQ(item.SubItems.value(1), (kJobs - lowest - row) % 2 ? "HR" : "SCOTT") << row;
        EXPECT_EQ(item.SubItems.value(4), QString::number(kJobs - lowest - row)) << row;
    }
}

TEST_F(Jobs, EscDuringARoundTripKeepsTheJobsReadSoFar)
{
    Connect();
    server.On("SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS")
        .Returns(zqtest::ResultSet::Generated(kJobListColumns, 2500,
                                              [](qint64 r, zq::RowBuilder& o) {
                                                  o.setInt(0, r + 1);
                                                  o.setText(1, QString("P%1;").arg(r + 1));
                                              }))
        .BlocksAfterRows(1500);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    std::thread esc = zqtest::PressWhileCallWaits(server, main.get(), {Qt::Key_Escape});
    TfrmJobList* f = OpenList();
    esc.join();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(server.Journal(1).contains("BREAK"));
    // The jobs read before the key were listed, in order: the first round trip, or the part of it
    // the list had taken when the key came first (on a loaded machine the next round trip can hang
    // before the list has taken the first); the round trip that hung was broken.
    const int listed = f->lstJob->Count();
    ASSERT_GE(listed, 1);
    ASSERT_LE(listed, 1000);
    EXPECT_EQ(f->lstJob->Item(0).Caption, "       1");
    EXPECT_EQ(f->lstJob->Item(listed - 1).SubItems.value(0), QString("P%1;").arg(listed));
}

} // namespace
