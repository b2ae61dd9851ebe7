// The Data Pump export window on the test server with the stand-in export program: opening from
// the menus and the connection window, the directory objects, the checks, the dump file that
// exists already in the directory's folder, and a run with the credentials off the command line.

#include "datamove/fexpdp.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqopeners.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "datamove/zqutilrun.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"
#include "support/zqtest.h"

#include "answering.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using zqtest::Call;
using zqtest::Reply;

class DataPumpExportWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home();
        zqtest::AnswerEmptyObjectLists(server);
        server.On("SELECT USERNAME FROM ALL_USERS").Returns("USERNAME VARCHAR2(30)", {{"SCOTT"}, {"HR"}, {"SYSTEM"}});
        // The rows are out of order on purpose of the checks: lstAll is expected as HR.JOBS,
        // SCOTT.DEPT, so the sorting has to come from the window.
        server.On("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE' AND "
                  "OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)")
            .Returns("N VARCHAR2(100)", {{"SCOTT.EMP"}, {"SCOTT.DEPT"}, {"HR.JOBS"}});
        server.On("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1").Returns("T VARCHAR2(30)", {{"USERS"}});
        // BIG_DUMP_DIR stands first and contains DUMP_DIR, so a lookup by substring alone would
        // select the wrong entry.
        server.On("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME")
            .Returns("DIRECTORY_NAME VARCHAR2(128)", {{"BIG_DUMP_DIR"}, {"DATA_PUMP_DIR"}, {"DUMP_DIR"}, {"LOG_DIR"}});
        const QString root = dir.path();
        // The handler runs after SetUp has returned, so it holds its own copy of root.
        server.On("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = :1").Answers([root](const Call& c) {
            const QString name = c.binds.value("1").toString();
            std::vector<QVariantList> rows;
            // DUMP_DIR gives root/dump_dir, the lower-case folder created below. BIG_DUMP_DIR fits
            // neither branch and gets a result without rows.
            if (name == "DUMP_DIR" || name == "LOG_DIR")
                rows.push_back({root + "/" + name.toLower()});
            else if (name == "DATA_PUMP_DIR")
                rows.push_back({"/u01/app/oracle/admin/ORCL/dpdump/"});
            Reply r;
            r.result = zqtest::ResultSet("DIRECTORY_PATH VARCHAR2(4000)", rows);
            return r;
        });
        QDir(root).mkpath("dump_dir");
        QDir(root).mkpath("log_dir");
        // Must agree with the DIRECTORY_PATH answers above: the window looks for an existing dump
        // through the query, while the program finds its folder through this variable.
        // DATA_PUMP_DIR is left out, so a run on it ends in ORA-39087.
        qputenv("ZQ_ORATOOL_DIRECTORIES", QString("DUMP_DIR=%1/dump_dir;LOG_DIR=%1/log_dir").arg(root).toLocal8Bit());
        // The options are global to the process; the copy is taken before the reset so that
        // TearDown can put them back.
        saved = ExpdpOption;
        ExpdpOption = TExpdpOption();
        ExpdpOption.ExpdpDirObj = "DUMP_DIR";
        ExpdpOption.ExpdpFile = "SCOTT.DMP";
        // Only part of a name: no directory equals LOG, and LOG_DIR is the one that contains it.
        // As a run stores the full name, this value also shows whether the options were saved.
        ExpdpOption.ExpdpLogDirObj = "LOG";
        ExpdpOption.LogFile = "SCOTT.LOG";
        ExpdpOption.Grants = ExpdpOption.Rows = ExpdpOption.Indexes = ExpdpOption.Constraints = true;
        // Keeps its closing slash because file names are appended directly, as in TempDir +
        // "EXPDP.PRM".
        zqOption.TempDir = root + "/temp/";
        zqOption.NLS_LANG = "AMERICAN_AMERICA.AL32UTF8";
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }
    void TearDown() override
    {
        qunsetenv("ZQ_ORATOOL_DIRECTORIES");
        ExpdpOption = saved;
        ShownMainWindow::TearDown();
    }

    // Gives the last TfrmExpdp among the child windows, or null when none is open.
    TfrmExpdp* Find() const
    {
        TfrmExpdp* found = nullptr;
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmExpdp*>(child))
                found = w;
        return found;
    }

    // Returns the texts of the dialogs in the order they came. The default answers fit a full run,
    // Yes to the question and OK to the closing message; a refusal before the question needs a
    // single IDOK.
    QStringList Run(TfrmExpdp* w, QList<int> answers = {IDYES, IDOK}) { return Answering(w->btnExec, answers); }

    QTemporaryDir dir;
    zqtest::OraTools tools{"expdp"};
    TExpdpOption saved;
    TfrmObject* conn = nullptr;
};

TEST_F(DataPumpExportWindow, TheMenuOpensItOnTheUserWithTheSavedDirectories)
{
    ASSERT_TRUE(A("actAdminExportdp")->isEnabled());
    A("actAdminExportdp")->trigger();
    TfrmExpdp* w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "导出 DataPump - SCOTT @ ORCL");
    EXPECT_EQ(w->Mode(), 1);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstSelect), QStringList({"SCOTT"}));
    EXPECT_EQ(w->cmbExpdpDirObj->currentText(), "DUMP_DIR") << "the equal one before the first that contains it";
    EXPECT_EQ(w->cmbExpdpLogDirObj->currentText(), "LOG_DIR") << "the first that contains the saved text";
    EXPECT_EQ(w->txtExpFile->text(), "SCOTT.DMP");
    EXPECT_EQ(w->txtExpPgm->text(), tools.Program("expdp"));
    EXPECT_EQ(w->width(), 846);
    // A second trigger has to lead back to the window already open.
    A("actAdminExportdp")->trigger();
    EXPECT_EQ(Find(), w);

    // Unticking the log empties both of its boxes and disables them.
    w->chkLog->setChecked(false);
    EXPECT_FALSE(w->cmbExpdpLogDirObj->isEnabled());
    EXPECT_EQ(w->cmbExpdpLogDirObj->currentText(), "");
    EXPECT_EQ(w->txtLogFile->text(), "");
}

TEST_F(DataPumpExportWindow, TheConnectionWindowOpensItOnItsSelection)
{
    ASSERT_TRUE(Openers().ExportDataPump);
    // The names are matched in upper case against the tables the server lists: scott.emp becomes
    // SCOTT.EMP and leaves lstAll, while SCOTT.V_EMP is no listed table and is dropped.
    Openers().ExportDataPump(conn->Session(), 2, "scott.emp\r\nSCOTT.V_EMP\r\n");
    TfrmExpdp* w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Mode(), 2);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstSelect), QStringList({"SCOTT.EMP"}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstAll), QStringList({"HR.JOBS", "SCOTT.DEPT"}));
}

TEST_F(DataPumpExportWindow, WithoutTheDirectoryViewItOpensAfterTheError)
{
    // Replaces the answer SetUp gave for the same statement, so it must come before the window
    // opens.
    server.On("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME").Fails(942, "table or view does not exist");
    DialogResponder r;
    r.Answer(IDOK);
    TfrmExpdp* w = TfrmExpdp::ShowWindow(conn->Session(), 1, "SCOTT");
    ASSERT_TRUE(w);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(w->cmbExpdpDirObj->count(), 0);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstSelect), QStringList({"SCOTT"}));
    EXPECT_EQ(Run(w, {IDOK}), QStringList({"请输入目录对象。"}));
}

TEST_F(DataPumpExportWindow, EachCheckRefusesWithItsMessageAndFocus)
{
    // Each setup spoils one input of a window that is otherwise ready to run; focus is the object
    // name of the widget that should hold the focus after the refusal.
    struct Case {
        std::function<void(TfrmExpdp*)> setup;
        QString message;
        const char* focus;
    };
    // An exclusive button group does not let its checked button be unticked, so the first case
    // lifts the exclusivity for that moment. The output file's member is txtExpFile, but its
    // object name is txtExpdpFile.
    const Case cases[] = {
        {[](TfrmExpdp* w) { w->rdoMode->setExclusive(false); w->rdoMode->checkedButton()->setChecked(false); w->rdoMode->setExclusive(true); },
         "请选择导出方法。", "rdoMode0"},
        {[](TfrmExpdp* w) { w->cmbExpdpDirObj->setCurrentIndex(-1); }, "请输入目录对象。", "cmbExpdpDirObj"},
        {[](TfrmExpdp* w) { w->txtExpFile->setText(" "); }, "请指定输出文件的文件名。", "txtExpdpFile"},
        {[](TfrmExpdp* w) { w->btnDelAllClick(); }, "请选择对象目标。", "txtExpdpFile"},
        {[](TfrmExpdp* w) { w->cmbExpdpLogDirObj->setCurrentIndex(-1); }, "请输入日志的目录对象。", "cmbExpdpLogDirObj"},
        {[](TfrmExpdp* w) { w->txtLogFile->setText("  "); }, "请输入日志输出文件。", "txtLogFile"},
    };
    for (const Case& c : cases) {
        TfrmExpdp* w = TfrmExpdp::ShowWindow(conn->Session(), 1, "SCOTT");
        c.setup(w);
        EXPECT_EQ(Run(w, {IDOK}), QStringList({c.message}));
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus) << c.message.toStdString();
        w->close();
        // Gives the event loop a turn after the close, before the next case asks for a window with
        // its fields intact.
        QTest::qWait(0);
    }
    // Mode 3 with an empty selection still reaches the question, unlike mode 1 after
    // btnDelAllClick.
    TfrmExpdp* w = TfrmExpdp::ShowWindow(conn->Session(), 3, QString());
    EXPECT_EQ(Run(w, {IDNO}), QStringList({"开始导出。可以吗？"})) << "tablespaces need no choice; No stops";
    EXPECT_TRUE(tools.Runs().isEmpty());
}

TEST_F(DataPumpExportWindow, ADumpThatExistsInTheDirectorysFolderIsRefused)
{
    // An empty file is enough, as only its existence matters; the name is the one SetUp stores in
    // ExpdpFile.
    QFile existing(dir.path() + "/dump_dir/SCOTT.DMP");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    TfrmExpdp* w = TfrmExpdp::ShowWindow(conn->Session(), 1, "SCOTT");
    // The file check comes after the question, hence Yes first and then OK for the refusal.
    EXPECT_EQ(Run(w, {IDYES, IDOK}), QStringList({"开始导出。可以吗？", "指定文件已经存在。请保存为其他名称。"}));
    EXPECT_EQ(w->focusWidget()->objectName(), "txtExpdpFile");
    // The query returns the folder without a closing slash; the window adds it.
    EXPECT_EQ(w->ImpdpFilePath, dir.path() + "/dump_dir/");
    EXPECT_TRUE(tools.Runs().isEmpty());
    // The combo already shows LOG_DIR, so an option still reading LOG proves that nothing was
    // stored.
    EXPECT_EQ(ExpdpOption.ExpdpLogDirObj, "LOG") << "options are stored only by a run";

    // A directory whose folder the workstation cannot read is not checked; the log says so.
    w->cmbExpdpDirObj->setCurrentIndex(w->cmbExpdpDirObj->findText("DATA_PUMP_DIR"));
    Run(w);
    ASSERT_EQ(tools.Runs().size(), 1);
    EXPECT_TRUE(w->txtLog->text().contains("/u01/app/oracle/admin/ORCL/dpdump/")) << w->txtLog->text().toStdString();
    EXPECT_TRUE(w->txtLog->text().contains("ORA-39087")) << "the program's own answer stays";
}

TEST_F(DataPumpExportWindow, ARunWritesTheParameterFileAndKeepsThePasswordPrivate)
{
    // The owners go in as SCOTT, HR and are expected in the parameter file as HR, SCOTT.
    TfrmExpdp* w = TfrmExpdp::ShowWindow(conn->Session(), 1, "SCOTT\r\nHR");
    w->chkIndexes->setChecked(false);
    EXPECT_EQ(Run(w), QStringList({"开始导出。可以吗？", "已经完成导出。"}));
    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].argv.size(), 2);
    EXPECT_FALSE(runs[0].argv.join(" ").contains("tiger"));
    EXPECT_EQ(runs[0].env.value("NLS_LANG"), "AMERICAN_AMERICA.AL32UTF8");
    ASSERT_EQ(runs[0].parfiles.size(), 1);
    // Readable and writable by the owner alone, which matters because this file carries the USERID
    // line with the password.
    EXPECT_EQ(runs[0].parfiles[0].mode, "0o600");
    // These lines are shared by both files checked below; only the USERID line in front tells them
    // apart.
    const QStringList lines{"DUMPFILE=\"DUMP_DIR:SCOTT.DMP\"", "LOGFILE=\"LOG_DIR:SCOTT.LOG\"", "EXCLUDE=INDEX", "CONTENT=ALL",
                            "SCHEMAS=(", "\"HR\",", "\"SCOTT\"", ")"};
    EXPECT_EQ(runs[0].parfiles[0].text, "USERID='SCOTT/tiger@ORCL'\r\n" + lines.join("\r\n") + "\r\n");
    // The copy left in the temporary folder has to match without USERID, so the password does not
    // stay on disk there.
    QFile prm(zqOption.TempDir + "EXPDP.PRM");
    ASSERT_TRUE(prm.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(prm.readAll()), lines.join("\r\n") + "\r\n");
    EXPECT_TRUE(QFile::exists(dir.path() + "/dump_dir/SCOTT.DMP")) << "written by the program into the directory";
    EXPECT_TRUE(w->txtLog->text().contains("Expdp terminated successfully"));
    EXPECT_EQ(ExpdpOption.ExpdpLogDirObj, "LOG_DIR");
    EXPECT_FALSE(ExpdpOption.Indexes);

    // The same file again is refused now that the program wrote it.
    EXPECT_EQ(Run(w, {IDYES, IDOK}).value(1), "指定文件已经存在。请保存为其他名称。");
}

} // namespace
