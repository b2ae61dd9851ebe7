// The export window on the test server with the stand-in export program: opening from the menus,
// candidates per scope, the picker, the checks, runs in the foreground and in the background, and
// what of the credentials reaches the program.

#include "datamove/fexp.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "app/zqopeners.h"
#include "controls/zqdbname.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "datamove/zqutilrun.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"
#include "support/zqtest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

QStringList Items(const QListWidget* list)
{
    return TzqUtilForm::ListLines(list);
}

// Replaces the selection. Each text must be in the list exactly as written, because the first
// match is used without a test for none.
void Select(QListWidget* list, const QStringList& texts)
{
    list->clearSelection();
    for (const QString& t : texts)
        list->findItems(t, Qt::MatchExactly).value(0)->setSelected(true);
}

class ExportWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home(); // the main window sets the home it finds
        zqtest::AnswerEmptyObjectLists(server);
        // The names come back unsorted, so the sorted lists in the tests show the window's own
        // ordering.
        server.On("SELECT USERNAME FROM ALL_USERS").Returns("USERNAME VARCHAR2(30)", {{"SCOTT"}, {"HR"}, {"SYSTEM"}});
        server.On("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE' AND "
                  "OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)")
            .Returns("N VARCHAR2(100)", {{"SCOTT.EMP"}, {"SCOTT.DEPT"}, {"HR.JOBS"}});
        server.On("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1").Returns("T VARCHAR2(30)", {{"USERS"}, {"TOOLS"}});
        // ExpOption is global and a run writes to it. It is saved before the reset, so TearDown
        // can restore what was there.
        saved = ExpOption;
        ExpOption = TExpOption();
        ExpOption.ExpFile = dir.path() + "/EXPDAT.DMP";
        ExpOption.LogFile = dir.path() + "/EXP.LOG";
        ExpOption.BufSize = 4096;
        // Two switches are on and the others keep their defaults, which gives the parameter file a
        // mix of Y and N to compare.
        ExpOption.Grants = ExpOption.Rows = true;
        zqOption.TempDir = dir.path() + "/temp/";
        zqOption.NLS_LANG = "SIMPLIFIED CHINESE_CHINA.ZHS16GBK";
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        // The connection's tree must be loaded before a test starts to use the session.
        zqtest::WaitForTree(conn);
    }
    void TearDown() override
    {
        ExpOption = saved;
        ShownMainWindow::TearDown();
    }

    // Gives the export window among the main window's children, or null when there is none. With
    // several open, the last one in the list is returned.
    TfrmExp* Find() const
    {
        TfrmExp* found = nullptr;
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmExp*>(child))
                found = w;
        return found;
    }

    // Presses 执行 with the confirmation answered Yes and the end message OK; what was asked.
    QStringList Run(TfrmExp* w, QList<int> answers = {IDYES, IDOK})
    {
        DialogResponder r;
        for (int a : answers)
            r.Answer(a);
        // A foreground run ends before trigger returns, so r then holds each box that was shown.
        // The returned list can be shorter than the answers when a check stops the run early.
        w->btnExec->trigger();
        QStringList texts;
        for (int i = 0; i < r.Count(); ++i)
            texts << r.Asked(i).text;
        return texts;
    }

    QTemporaryDir dir;
    zqtest::OraTools tools{"exp"};
    TExpOption saved;
    TfrmObject* conn = nullptr;
};

// Started from the menu, the window has the connection's own user already chosen. A second start
// for the same connection must reuse the open window.
TEST_F(ExportWindow, TheMenuOpensOneWindowPerConnectionOnItsUser)
{
    ASSERT_TRUE(A("actAdminExport")->isEnabled());
    A("actAdminExport")->trigger();
    TfrmExp* w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "导出 - SCOTT @ ORCL");
    EXPECT_EQ(w->TaskCaption(), "SCOTT @ ORCL");
    EXPECT_EQ(w->Mode(), 1);
    EXPECT_EQ(Items(w->lstSelect), QStringList({"SCOTT"}));
    EXPECT_EQ(Items(w->lstAll), QStringList({"HR", "SYSTEM"})) << "sorted, the chosen one taken out";
    EXPECT_EQ(w->txtExpPgm->text(), tools.Program("exp")) << "found under the Oracle home";
    EXPECT_EQ(w->txtNLSLANG->text(), "SIMPLIFIED CHINESE_CHINA.ZHS16GBK");
    EXPECT_EQ(w->parentWidget()->width(), w->parentWidget()->frameGeometry().width());
    EXPECT_EQ(w->width(), 846);

    A("actAdminExport")->trigger();
    int count = 0;
    for (QWidget* child : main->ChildWindows())
        count += qobject_cast<TfrmExp*>(child) != nullptr;
    EXPECT_EQ(count, 1) << "the open one came to the front";
}

TEST_F(ExportWindow, TheObjectListHandsItsTablesMatchedToTheCandidates)
{
    ASSERT_TRUE(Openers().Export);
    // Names are matched without regard to case, and the candidate's spelling is kept: "scott.emp"
    // becomes SCOTT.EMP. SCOTT.V_EMP is not among the table candidates, so it is left out.
    Openers().Export(conn->Session(), 2, "scott.emp\r\nSCOTT.V_EMP\r\n");
    TfrmExp* w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Mode(), 2);
    EXPECT_EQ(Items(w->lstSelect), QStringList({"SCOTT.EMP"})) << "the candidate's text; the view dropped";
    EXPECT_EQ(Items(w->lstAll), QStringList({"HR.JOBS", "SCOTT.DEPT"}));

    // A change of scope loads new candidates and empties the choice, because names from one scope
    // mean nothing in another. Scope 0 needs no names and has no candidates.
    w->SetMode(3);
    EXPECT_EQ(Items(w->lstAll), QStringList({"TOOLS", "USERS"}));
    EXPECT_TRUE(Items(w->lstSelect).isEmpty());
    w->SetMode(0);
    EXPECT_TRUE(Items(w->lstAll).isEmpty());
}

// Opened without names, so the three users start as candidates. Names move between the lists and
// are never in both, and each list stays sorted.
TEST_F(ExportWindow, ThePickerMovesBothWaysByButtonsAndKeys)
{
    TfrmExp::ShowWindow(conn->Session(), 1, QString());
    TfrmExp* w = Find();
    // The chosen list on the left, the buttons, the candidates on the right: "←" adds, "→" takes back.
    EXPECT_EQ(zqtest::GridColumn(w->lstSelect), 0);
    EXPECT_EQ(zqtest::GridColumn(w->tolInsDel), 1);
    EXPECT_EQ(zqtest::GridColumn(w->lstAll), 2);
    Select(w->lstAll, {"HR", "SYSTEM"});
    w->btnInsClick();
    EXPECT_EQ(Items(w->lstSelect), QStringList({"HR", "SYSTEM"}));
    EXPECT_EQ(Items(w->lstAll), QStringList({"SCOTT"}));
    w->btnInsAllClick();
    EXPECT_EQ(Items(w->lstSelect), QStringList({"HR", "SCOTT", "SYSTEM"}));
    Select(w->lstSelect, {"SCOTT"});
    QTest::keyClick(w->lstSelect, Qt::Key_Delete);
    EXPECT_EQ(Items(w->lstAll), QStringList({"SCOTT"}));
    Select(w->lstAll, {"SCOTT"});
    QTest::keyClick(w->lstAll, Qt::Key_Return);
    EXPECT_TRUE(Items(w->lstAll).isEmpty());
    w->btnDelAllClick();
    EXPECT_EQ(Items(w->lstAll), QStringList({"HR", "SCOTT", "SYSTEM"}));
    EXPECT_TRUE(Items(w->lstSelect).isEmpty());
}

// Each case spoils one input and expects one message, the focus on the given control and no run.
// The second half answers No to the two questions in turn.
TEST_F(ExportWindow, EachCheckRefusesWithItsMessageAndRunsNothing)
{
    struct Case {
        std::function<void(TfrmExp*)> setup;
        QString message;
        const char* focus;
    };
    // An exclusive button group does not let its checked button be unchecked, so the first case
    // lifts the rule for a moment to leave no scope chosen.
    const Case cases[] = {
        {[](TfrmExp* w) { w->rdoMode->setExclusive(false); w->rdoMode->checkedButton()->setChecked(false); w->rdoMode->setExclusive(true); },
         "请选择导出方法。", "rdoMode0"},
        {[](TfrmExp* w) { w->txtExpFile->setText("  "); }, "请指定输出文件的文件名。", "txtExpFile"},
        {[](TfrmExp* w) { w->btnDelAllClick(); }, "请选择对象目标。", "txtExpFile"},
        {[](TfrmExp* w) { w->txtLogFile->setText("   "); }, "请输入输出文件名。", "txtLogFile"},
    };
    for (const Case& c : cases) {
        TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 1, "SCOTT");
        c.setup(w);
        EXPECT_EQ(Run(w, {IDOK}), QStringList({c.message}));
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus) << c.message.toStdString();
        // The window is closed and pending events are handled, so the next case starts with a new
        // one and not with the spoiled inputs.
        w->close();
        QTest::qWait(0);
    }
    EXPECT_TRUE(tools.Runs().isEmpty());

    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 1, "SCOTT");
    EXPECT_EQ(Run(w, {IDNO}), QStringList({"现在开始导出。请确认。"})) << "No stops silently";
    // Opening for writing creates an empty file at once, which is enough to bring up the question
    // about overwriting.
    QFile(w->txtExpFile->text()).open(QIODevice::WriteOnly);
    EXPECT_EQ(Run(w, {IDYES, IDNO}), QStringList({"现在开始导出。请确认。", "指定的文件已存在，覆盖保存吗？"}));
    EXPECT_EQ(w->pagExp->currentWidget(), w->tabSelect);
    EXPECT_TRUE(tools.Runs().isEmpty());
    EXPECT_EQ(ExpOption.Grants, true);
    EXPECT_EQ(ExpOption.ExpFile, dir.path() + "/EXPDAT.DMP") << "options are stored only by a run";
}

TEST_F(ExportWindow, AMissingFolderOrAValueThatWouldAddAParameterRunsNothing)
{
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 1, "SCOTT");
    const QString missing = "文件夹 [ " + dir.path() + "/missing ] 不存在。请指定已有的文件夹。";
    // Both file edits are tried, and each gets its good value back so that the next check meets
    // one fault at a time. The folder is checked before the confirmation, hence the single answer.
    for (TzqStrEdit* edit : {w->txtExpFile, w->txtLogFile}) {
        const QString kept = edit->text();
        edit->setText(dir.path() + "/missing/X");
        EXPECT_EQ(Run(w, {IDOK}), QStringList({missing})) << "the program would write the name alone elsewhere";
        EXPECT_EQ(w->focusWidget(), edit);
        edit->setText(kept);
    }

    // A picked name that holds a line break would add a LOG= line of its own.
    w->lstSelect->addItem("SCOTT\nLOG=" + dir.path() + "/evil.log");
    // These values are checked after the confirmation, so the refusal is the second text. value(1)
    // gives an empty string instead of failing if no second box came.
    EXPECT_EQ(Run(w, {IDYES, IDOK}).value(1), "OWNER 的值含有参数文件中不能使用的字符（换行、控制字符、双引号或反斜杠）。");
    w->lstSelect->clear();
    w->lstSelect->addItem("SCOTT");
    // Written as FILE="...", this name would close the quotes after "ab" and turn FULL=Y into a
    // parameter of its own.
    w->txtExpFile->setText(dir.path() + "/ab\" FULL=Y \"c");
    EXPECT_EQ(Run(w, {IDYES, IDOK}).value(1), "FILE 的值含有参数文件中不能使用的字符（换行、控制字符或双引号）。");
    EXPECT_TRUE(tools.Runs().isEmpty());
    EXPECT_FALSE(QFile::exists(zqOption.TempDir + "EXP.PRM")) << "refused before any file is written";
    EXPECT_EQ(ExpOption.ExpFile, dir.path() + "/EXPDAT.DMP") << "nor stored";
}

// The logon goes through a parameter file in a private folder. The command line names that file,
// and the copy kept in the temporary folder leaves the logon out.
TEST_F(ExportWindow, ARunKeepsTheCredentialsOffTheCommandLine)
{
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 1, "SCOTT\r\nHR");
    w->chkCompress->setChecked(true);
    EXPECT_EQ(Run(w), QStringList({"现在开始导出。请确认。", "已完成导出。"}));

    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 1);
    const zqtest::OraRun& run = runs.first();
    // The program itself and one PARFILE argument.
    EXPECT_EQ(run.argv.size(), 2);
    EXPECT_TRUE(run.argv.value(1).startsWith("PARFILE=" + PrivateFilesFolder() + "/"));
    EXPECT_FALSE(run.argv.join(" ").contains("tiger"));
    EXPECT_EQ(run.env.value("NLS_LANG"), "SIMPLIFIED CHINESE_CHINA.ZHS16GBK");
    ASSERT_EQ(run.parfiles.size(), 1);
    // Readable and writable by its owner alone, since the file holds the password.
    EXPECT_EQ(run.parfiles[0].mode, "0o600");
    // The lines shared by both files. The users were handed over as SCOTT, HR and are written
    // sorted, one to a line.
    const QStringList lines{"FILE=\"" + dir.path() + "/EXPDAT.DMP\"", "LOG=\"" + dir.path() + "/EXP.LOG\"",
                            "BUFFER=4096", "COMPRESS=Y", "GRANTS=Y", "INDEXES=N", "ROWS=Y", "CONSTRAINTS=N",
                            "RECORD=N", "CONSISTENT=N", "STATISTICS=NONE", "OWNER=(", "\"HR\",", "\"SCOTT\"", ")"};
    // The USERID line stands before the shared lines; it is the one difference between this file
    // and the work copy below.
    EXPECT_EQ(run.parfiles[0].text, "USERID='SCOTT/tiger@ORCL'\r\n" + lines.join("\r\n") + "\r\n");
    EXPECT_FALSE(QFile::exists(run.parfiles[0].path)) << "removed after the run";
    QFile prm(zqOption.TempDir + "EXP.PRM");
    ASSERT_TRUE(prm.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(prm.readAll()), lines.join("\r\n") + "\r\n") << "the work copy has no password";

    EXPECT_EQ(w->pagExp->currentWidget(), w->tabLog);
    const QString log = w->txtLog->text();
    EXPECT_TRUE(log.contains("Export: Release")) << log.toStdString();
    EXPECT_TRUE(log.contains("EXP-00091: stand-in warning"));
    EXPECT_TRUE(log.contains("Exp terminated successfully without warnings.")) << "the last line without a break";
    EXPECT_TRUE(ExpOption.Compress) << "stored by the run";
    EXPECT_EQ(ExpOption.LogFile, dir.path() + "/EXP.LOG");
}

TEST_F(ExportWindow, AFailedRunSaysSoAndKeepsTheLog)
{
    qputenv("ZQ_ORATOOL_EXIT", "1");
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 0, QString());
    const QStringList asked = Run(w, {IDYES, IDOK});
    qunsetenv("ZQ_ORATOOL_EXIT");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], w->txtExpPgm->text() + " 的执行失败。\r\n程序结束，退出代码为 1。");
    EXPECT_TRUE(w->txtLog->text().contains("Exp terminated unsuccessfully."));

    // A program edit that names no program is refused before anything is asked or runs, with the
    // program and where its path is set; a relative path would run whatever the working folder holds.
    const QString folder = QDir::currentPath();
    // From this folder "bin/exp" does exist as a relative path, so its refusal below is about the
    // relative path and not about a missing file.
    ASSERT_TRUE(QDir::setCurrent(tools.Home()));
    struct Case {
        QString program;
        QString start;
        QStringList places;
    };
    const Case cases[] = {
        {dir.path() + "/no-exp", dir.path() + "/no-exp 的执行失败。", {"“选项”页的“使用工具”"}},
        {"bin/exp", "bin/exp 的执行失败。", {"“选项”页的“使用工具”", "完整路径"}},
        {"  ", "没有指定 exp 的路径", {"“选项”页的“使用工具”", "“详细设置”页的“ORACLE_HOME”"}},
    };
    for (const Case& c : cases) {
        // Starts from the selection page, so finding the options page in front afterwards shows
        // that the refusal switched to it.
        w->pagExp->setCurrentWidget(w->tabSelect);
        w->txtExpPgm->setText(c.program);
        const QStringList asked = Run(w, {IDOK});
        ASSERT_EQ(asked.size(), 1) << c.program.toStdString();
        EXPECT_TRUE(asked[0].startsWith(c.start)) << asked[0].toStdString();
        for (const QString& place : c.places)
            EXPECT_TRUE(asked[0].contains(place)) << asked[0].toStdString();
        EXPECT_EQ(w->pagExp->currentWidget(), w->tabOption) << "the program edit comes forward";
    }
    QDir::setCurrent(folder);
    // The one run is the failed one at the start; none of the three refused program names started
    // anything.
    EXPECT_EQ(tools.Runs().size(), 1);
}

// When the program prints nothing, the window fills its log from the log file the program wrote.
TEST_F(ExportWindow, AQuietRunShowsTheLogFile)
{
    qputenv("ZQ_ORATOOL_QUIET", "1");
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 0, QString());
    Run(w);
    EXPECT_TRUE(w->txtLog->text().contains("Export: Release"));

    // Without a log file to read, the error says so (the dump of the first run is overwritten).
    w->chkLog->setChecked(false);
    // Four boxes this time: the confirmation, the overwrite question for the dump of the first
    // run, and two more, of which the last reports the log file. Its name is empty in the brackets
    // because logging was turned off.
    const QStringList asked = Run(w, {IDYES, IDYES, IDOK, IDOK});
    qunsetenv("ZQ_ORATOOL_QUIET");
    EXPECT_EQ(asked.value(1), "指定的文件已存在，覆盖保存吗？");
    EXPECT_EQ(asked.value(3), "无法读取记录文件 [  ]。");
}

// In the background the window cannot remove the parameter file when the run command returns,
// since the program may not have read it yet. It has to go once the program has ended.
TEST_F(ExportWindow, ABackgroundRunsFileGoesWhenTheProgramEnds)
{
    // The pause keeps the program running after the start message. The variable can be unset
    // straight after the start, because the program has its own copy of the environment.
    qputenv("ZQ_ORATOOL_SLEEP_MS", "300");
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 0, QString());
    w->chkBackground->setChecked(true);
    EXPECT_EQ(Run(w), QStringList({"现在开始导出。请确认。", "已经开始导出。\r\n请在Session信息画面中确认结束。"}));
    qunsetenv("ZQ_ORATOOL_SLEEP_MS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.Runs().size() == 1; }, zqtest::kWaitMs));
    const QString file = tools.Runs().first().parfiles.value(0).path;
    EXPECT_TRUE(tools.Runs().first().parfiles.value(0).text.startsWith("USERID='SCOTT/tiger@ORCL'\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file); }, zqtest::kWaitMs)) << "removed once the program ended";
    // Output of a background run is not shown in the window.
    EXPECT_TRUE(w->txtLog->text().isEmpty());
}

TEST_F(ExportWindow, AnotherConnectionRefillsAndItsEndClosesTheWindow)
{
    TfrmExp* w = TfrmExp::ShowWindow(conn->Session(), 1, "SCOTT");
    auto* second = new TfrmObject("ORCL", "SYSTEM", "manager", 0);
    zqtest::WaitForTree(second);
    EXPECT_EQ(w->cmbDBName->count(), 2);
    // Choosing another connection in the box moves the window to that session, reloads the
    // candidates and changes the caption.
    w->cmbDBName->setCurrentIndex(1);
    EXPECT_EQ(w->OwnerForm(), second->Session());
    EXPECT_TRUE(Items(w->lstSelect).isEmpty()) << "the choice is lost";
    EXPECT_EQ(Items(w->lstAll), QStringList({"HR", "SCOTT", "SYSTEM"}));
    EXPECT_EQ(w->windowTitle(), "导出 - SYSTEM @ ORCL") << "the caption names the connection it works on";

    // A run uses the chosen connection's logon.
    w->btnInsAllClick();
    Run(w);
    EXPECT_TRUE(tools.Runs().value(0).parfiles.value(0).text.startsWith("USERID='SYSTEM/manager@ORCL'\r\n"));

    // The window goes with the connection its box shows, not with the one it opened for.
    QPointer<TfrmExp> guard(w);
    conn->parentWidget()->close();
    QTest::qWait(10);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(guard->isVisible());
    EXPECT_EQ(guard->cmbDBName->count(), 1);
    second->parentWidget()->close();
    // A deleted window and a hidden one both count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, zqtest::kWaitMs));
}

// The USERID value stands in single quotes, so a quote inside the password is doubled, and this
// password also gets double quotes around it. A SYS logon adds AS SysDBA.
TEST_F(ExportWindow, TheTypedUserIDAndThePrivilegedLogon)
{
    auto* sys = new TfrmObject("ORCL", "SYS", "ch'ange", 1);
    zqtest::WaitForTree(sys);
    TfrmExp* w = TfrmExp::ShowWindow(sys->Session(), 0, QString());
    Run(w);
    EXPECT_TRUE(tools.Runs().value(0).parfiles.value(0).text.startsWith("USERID='SYS/\"ch''ange\"@ORCL AS SysDBA'\r\n"))
        << tools.Runs().value(0).parfiles.value(0).text.toStdString();

    // Button 1 turns on the typed logon, which is used without the SysDBA part although the
    // connection has it. The spaces around the typed password are removed.
    w->rdoUserID->button(1)->click();
    EXPECT_TRUE(w->txtUserID->isEnabled());
    w->txtUserID->setText("HR");
    w->txtPass->setText(" hr ");
    // The dump of the first run exists by now, so the overwrite question needs a second Yes.
    Run(w, {IDYES, IDYES, IDOK});
    EXPECT_TRUE(tools.Runs().value(1).parfiles.value(0).text.startsWith("USERID='HR/hr@ORCL'\r\n"));
    EXPECT_EQ(ExpOption.UserID, "HR");
    // Going back to the connection's logon empties the typed user and disables the password edit.
    w->rdoUserID->button(0)->click();
    EXPECT_TRUE(w->txtUserID->text().isEmpty());
    EXPECT_FALSE(w->txtPass->isEnabled());
}

TEST_F(ExportWindow, TwoUsersChosenWithTheKeyboardAlone)
{
    A("actAdminExport")->trigger();
    TfrmExp* w = Find();
    ASSERT_TRUE(w);
    w->btnDelAllClick();
    ASSERT_EQ(Items(w->lstAll), QStringList({"HR", "SCOTT", "SYSTEM"}));
    w->lstAll->setFocus();
    QTest::keyClick(w->lstAll, Qt::Key_Home);
    QTest::keyClick(w->lstAll, Qt::Key_Return); // HR
    ASSERT_EQ(Items(w->lstSelect), QStringList({"HR"})) << "the line with the focus";
    // HR has moved over, so the list now holds SCOTT and SYSTEM: Home goes to SCOTT and Down to
    // SYSTEM.
    QTest::keyClick(w->lstAll, Qt::Key_Home);
    QTest::keyClick(w->lstAll, Qt::Key_Down);
    QTest::keyClick(w->lstAll, Qt::Key_Return); // SYSTEM
    EXPECT_EQ(Items(w->lstSelect), QStringList({"HR", "SYSTEM"}));
    // The answers are queued here instead of through Run, because Run triggers the action directly
    // and this test must start it with the shortcut.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    // Alt+E is the window's 执行(&E), not the main menu's 编辑(&E).
    QTest::keyClick(w->lstAll, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "已完成导出。");
    EXPECT_FALSE(main->findChild<QMenu*>("mnuEdit")->isVisible());
    // With the users as scope, the OWNER list ends the file, so comparing the end checks both
    // names and their order.
    EXPECT_TRUE(tools.Runs().value(0).parfiles.value(0).text.endsWith("OWNER=(\r\n\"HR\",\r\n\"SYSTEM\"\r\n)\r\n"));
}

} // namespace
