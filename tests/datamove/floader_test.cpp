// The loader window on the test server with the stand-in loader: opening from the menus, the
// unload page's checks and files, the load page's checks, LOAD.PRM and the run with its log, and a
// table unloaded and loaded back.

#include "app/zqprocess.h"
#include "datamove/floader.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqopeners.h"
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

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A file that cannot be opened gives the same empty bytes as an empty one, so callers compare the
// content they expect.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LoaderWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home();
        qputenv("ZQ_ORATOOL_LOADED", (dir.path() + "/loaded.jsonl").toLocal8Bit());
        zqtest::AnswerEmptyObjectLists(server);
        // The names are deliberately unsorted, with HR.JOBS last, so the sorted list expected in
        // the window cannot come from this order.
        server.On("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'")
            .Returns("N VARCHAR2(100)", {{"SCOTT.EMP"}, {"SCOTT.DEPT"}, {"HR.JOBS"}});
        server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER(4), ENAME VARCHAR2(10), HIREDATE DATE");
        // The window builds its SELECT from the dictionary columns above, and the text has to
        // match kSelect. HIREDATE comes back as text here because that statement converts it with
        // TO_CHAR.
        server.On(kSelect).Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10), HIREDATE VARCHAR2(20)", kRows);
        saved = LoaderOption;
        LoaderOption = TLoadOption();
        // Set with its trailing slash, the form in which a confirmed run stores the folder.
        LoaderOption.SaveDir = dir.path() + "/out/";
        LoaderOption.WriteCtlFile = LoaderOption.WriteDataFile = true;
        LoaderOption.Errors = 50;
        LoaderOption.Rows = 64;
        LoaderOption.BindSize = 65536;
        // The folder has to exist beforehand, because an unload into a missing one is reported as
        // an error.
        QDir().mkpath(LoaderOption.SaveDir);
        zqOption.TempDir = dir.path() + "/temp/";
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }
    void TearDown() override
    {
        LoaderOption = saved;
        qunsetenv("ZQ_ORATOOL_LOADED");
        ShownMainWindow::TearDown();
    }

    // Returns null when no loader window is open, so tests assert the result before they use it.
    TfrmLoader* Find() const
    {
        TfrmLoader* found = nullptr;
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmLoader*>(child))
                found = w;
        return found;
    }

    // Presses 执行 with the answers given; the texts of what was asked.
    QStringList Run(TfrmLoader* w, QList<int> answers)
    {
        DialogResponder r;
        for (int a : answers)
            r.Answer(a);
        // The dialogs are answered while this call runs, so all the texts are there when it
        // returns. There is one text for each dialog, which lets the tests read the size of the
        // list as the number of messages.
        w->btnExec->trigger();
        QStringList texts;
        for (int i = 0; i < r.Count(); ++i)
            texts << r.Asked(i).text;
        return texts;
    }

    // A control file that exists, for the load page.
    QString ControlFile()
    {
        const QString path = dir.path() + "/in/emp.ctl";
        QDir().mkpath(dir.path() + "/in");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // The date as the server's TO_CHAR writes it by the mask the control file gives the loader.
    const QString kSelect =
        "SELECT \"EMPNO\",\"ENAME\",TO_CHAR(\"HIREDATE\", 'SYYYY-MM-DD HH24:MI:SS') FROM \"SCOTT\".\"EMP\"";
    // The rows cover the awkward values: a name with a quote and a comma, which would break a
    // plainly separated line, and a row with two NULLs. The blank before each year is the sign
    // position of SYYYY.
    const std::vector<QVariantList> kRows = {{7369, "SMITH", " 1980-12-17 00:00:00"},
                                             {7499, "O\"Neil, A", " 1981-02-20 09:30:00"},
                                             {7521, QVariant(), QVariant()}};
    QTemporaryDir dir;
    zqtest::OraTools tools{"sqlldr"};
    TLoadOption saved;
    TfrmObject* conn = nullptr;
};

TEST_F(LoaderWindow, TheMenusOpenItOnTheUnloadPage)
{
    ASSERT_TRUE(A("actAdminLoad")->isEnabled());
    A("actAdminLoad")->trigger();
    TfrmLoader* w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "加载 - SCOTT @ ORCL");
    EXPECT_EQ(w->pagLoader->currentWidget(), w->tabUnload);
    EXPECT_EQ(w->pagLoader->tabText(0), "DB→文件");
    EXPECT_EQ(w->pagLoader->tabText(1), "文件→DB");
    EXPECT_EQ(w->pagLoader->tabText(2), "结果日志");
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstAll), QStringList({"HR.JOBS", "SCOTT.DEPT", "SCOTT.EMP"}));
    EXPECT_TRUE(w->lstSelect->count() == 0);
    EXPECT_EQ(w->txtLoader->text(), tools.Program("sqlldr"));
    EXPECT_EQ(w->txtErrors->text(), "50");
    EXPECT_EQ(w->txtSkip->text(), "") << "0 leaves a number edit empty";
    EXPECT_TRUE(w->txtLogFile->isEnabled());
    w->close();
    // Turning the event loop lets a pending deletion of the closed window happen, so that Find
    // does not come across the old one.
    QTest::qWait(0);

    // The object list's load command hands its selection, matched to the tables in any case.
    ASSERT_TRUE(Openers().Load);
    // The lower-case name finds SCOTT.EMP, while SCOTT.V_EMP is not among the tables and is
    // dropped. A chosen table moves between the lists, so it is gone from lstAll.
    Openers().Load(conn->Session(), "scott.emp\r\nSCOTT.V_EMP\r\n");
    w = Find();
    ASSERT_TRUE(w);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstSelect), QStringList({"SCOTT.EMP"}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstAll), QStringList({"HR.JOBS", "SCOTT.DEPT"}));
    Openers().Load(conn->Session(), "HR.JOBS\r\n");
    EXPECT_EQ(Find(), w) << "the open one came to the front";
}

TEST_F(LoaderWindow, UnloadChecksThenWritesTheChosenTables)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), "SCOTT.EMP");
    // A path of blanks counts as no path.
    w->txtSaveDir->setText("  ");
    EXPECT_EQ(Run(w, {IDOK}), QStringList({"请输入想要保存到的路径名。"}));
    EXPECT_EQ(w->focusWidget(), w->txtSaveDir);
    w->txtSaveDir->setText(dir.path() + "/out");
    // With both boxes cleared the run would have nothing to write, so it is refused before the
    // question.
    w->chkCtlFile->setChecked(false);
    w->chkDataFile->setChecked(false);
    EXPECT_EQ(Run(w, {IDOK}), QStringList({"请选择输出控制文件或数据文件。"}));
    w->chkCtlFile->setChecked(true);
    // This run passes the checks and is declined at the question. The option still says true
    // although the box is cleared, since a declined run stores nothing.
    EXPECT_EQ(Run(w, {IDNO}), QStringList({"向文件写入数据库的内容，可以吗？"}));
    EXPECT_TRUE(QDir(dir.path() + "/out").isEmpty());
    EXPECT_TRUE(LoaderOption.WriteDataFile) << "stored only when confirmed";

    EXPECT_EQ(Run(w, {IDYES, IDOK}), QStringList({"向文件写入数据库的内容，可以吗？", "处理已经结束。"}));
    // A confirmed run adds the missing slash, both in the edit and in the stored option.
    EXPECT_EQ(w->txtSaveDir->text(), dir.path() + "/out/");
    EXPECT_EQ(LoaderOption.SaveDir, dir.path() + "/out/");
    EXPECT_FALSE(LoaderOption.WriteDataFile);
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files), QStringList({"SCOTT.EMP.CTL"}));

    // A folder that cannot be written is reported before anything is read.
    w->txtSaveDir->setText(dir.path() + "/missing/");
    // Clearing the journal leaves only what the next run sends, so an empty list of statements
    // shows that the folder is tested before the first SELECT.
    server.ClearJournal();
    const QStringList asked = Run(w, {IDYES, IDOK});
    EXPECT_EQ(asked.value(1), "无法写入目录 [ " + dir.path() + "/missing/ ]。");
    EXPECT_EQ(asked.size(), 2) << "no completion message";
    EXPECT_TRUE(server.Statements().isEmpty());
}

TEST_F(LoaderWindow, AFailingTableStopsTheUnloadWithoutTheCompletionMessage)
{
    // Answers the fixture's table query anew, so that the window knows SALGRADE and can have it
    // chosen.
    server.On("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'")
        .Returns("N VARCHAR2(100)", {{"SCOTT.EMP"}, {"SCOTT.SALGRADE"}});
    server.Dictionary().User("SCOTT").Table("SALGRADE", "GRADE NUMBER");
    // The dictionary still describes the table, so its SELECT can be built and the failure comes
    // only when that statement runs.
    server.On("SELECT \"GRADE\" FROM \"SCOTT\".\"SALGRADE\"").Fails(942, "table or view does not exist");
    // SALGRADE is handed over first, yet the files show EMP unloaded before it: the order of the
    // names passed in does not decide the order of the unload.
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), "SCOTT.SALGRADE\r\nSCOTT.EMP");
    const QStringList asked = Run(w, {IDYES, IDOK});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], "表 [ SCOTT.SALGRADE ] 无法输出：ORA-00942: table or view does not exist");
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files), QStringList({"SCOTT.EMP.CTL", "SCOTT.EMP.DAT"}))
        << "the table before it is complete, nothing of the failed one";
}

TEST_F(LoaderWindow, LeavingTheControlFileNamesTheDataAndLogFiles)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), QString());
    w->pagLoader->setCurrentWidget(w->tabLoad);
    // These two names are there to be overwritten: leaving the control file replaces them without
    // asking.
    w->txtDataFile->setText("typed.dat");
    w->txtLogFile->setText("typed.log");
    // The names are derived when this edit loses the focus, so it has to hold the focus before
    // another edit takes it.
    w->txtControlFile->setFocus();
    w->txtControlFile->setText("/data/emp.ctl");
    w->txtDataFile->setFocus();
    // The data file stays beside the control file, so /data/emp.ctl gives /data/emp.DAT. The log
    // takes only the base name and goes to the temporary folder, because no earlier log file is
    // stored.
    EXPECT_EQ(w->txtDataFile->text(), "/data/emp.DAT");
    EXPECT_EQ(w->txtLogFile->text(), zqOption.TempDir + "emp.LOG");

    // A stored log file changes the folder for the next one: /logs/last.log and emp.ctl give
    // /logs/emp.LOG.
    LoaderOption.LogFile = "/logs/last.log";
    w->txtDataFile->setText("typed again");
    w->txtControlFile->setFocus();
    w->txtDataFile->setFocus();
    EXPECT_EQ(w->txtDataFile->text(), "/data/emp.DAT") << "overwritten even when unchanged";
    EXPECT_EQ(w->txtLogFile->text(), "/logs/emp.LOG");
}

TEST_F(LoaderWindow, LoadChecksRefuseWithTheirMessageAndFocus)
{
    const QString control = ControlFile();
    struct Case {
        QString control, data, message;
        const char* focus;
    };
    // The cases follow the order of the checks, and each passes the ones before it: a blank name,
    // a name without a file, then a control file that exists with a data file that does not.
    const Case cases[] = {
        {" ", "", "请输入控制文件名。", "txtControlFile"},
        {dir.path() + "/none.ctl", "", "控制文件不存在。", "txtControlFile"},
        {control, dir.path() + "/none.dat", "没有找到数据文件。", "txtDataFile"},
    };
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), QString());
    for (const Case& c : cases) {
        w->pagLoader->setCurrentWidget(w->tabLoad);
        w->txtControlFile->setText(c.control);
        w->txtDataFile->setText(c.data);
        EXPECT_EQ(Run(w, {IDOK}), QStringList({c.message}));
        // The null check keeps a window without a focused edit a failed comparison and not a
        // crash.
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus) << c.message.toStdString();
        EXPECT_EQ(w->pagLoader->currentWidget(), w->tabLoad);
    }
    // An empty data file name is accepted, so the checks below are reached.
    w->txtDataFile->clear();
    // The loader would write a file of a folder that does not exist under its name alone, elsewhere.
    for (TzqStrEdit* edit : {w->txtLogFile, w->txtBadFile, w->txtDiscardFile}) {
        // Only the folder is missing here, and the message names the folder and not the file. Each
        // edit is cleared after its turn, so that the next one is the sole cause of its message.
        edit->setText(dir.path() + "/missing/EMP.X");
        EXPECT_EQ(Run(w, {IDOK}), QStringList({"文件夹 [ " + dir.path() + "/missing ] 不存在。请指定已有的文件夹。"}));
        EXPECT_EQ(w->focusWidget(), edit);
        edit->clear();
    }
    EXPECT_EQ(Run(w, {IDNO}), QStringList({"将文件内容读入到数据库,可以吗？"}));
    EXPECT_TRUE(tools.Runs().isEmpty());
    EXPECT_TRUE(LoaderOption.ControlFile.isEmpty()) << "options are stored only by a run";

    w->pagLoader->setCurrentWidget(w->tabLog);
    EXPECT_TRUE(Run(w, {}).isEmpty()) << "nothing on the log page";
}

TEST_F(LoaderWindow, ALoadWritesLoadPrmAndShowsTheLoadersLog)
{
    // The files of SCOTT.EMP, unloaded first.
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), "SCOTT.EMP");
    // The load below reads the files written here, so the control file, the data file and the date
    // mask have to agree with one another.
    Run(w, {IDYES, IDOK});
    const QString control = dir.path() + "/out/SCOTT.EMP.CTL";
    const QString log = dir.path() + "/out/SCOTT.EMP.LOG";

    w->pagLoader->setCurrentWidget(w->tabLoad);
    w->txtControlFile->setText(control);
    // Leaving the control file also sets the log file, so this call has to come before the log
    // name is set or that name would be lost. It supplies the DATA path expected below as well.
    w->txtControlFileExit();
    w->txtLogFile->setText(log);
    // A typed 0 is written as SKIP=0, while the emptied bind size gives no line at all.
    w->txtSkip->setText("0");
    // The parameter file gets this text as typed, but the stored option is an integer and becomes
    // 64.
    w->txtRows->setText("64.5");
    w->txtBindSize->clear();
    w->chkDirect->setChecked(true);
    EXPECT_EQ(Run(w, {IDYES, IDOK}), QStringList({"将文件内容读入到数据库,可以吗？", "装载已经结束。"}));

    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].argv.size(), 2);
    // The only argument points to a file in the private folder, which is where the user name and
    // password are.
    EXPECT_TRUE(runs[0].argv.value(1).startsWith("PARFILE=" + PrivateFilesFolder() + "/"));
    EXPECT_FALSE(runs[0].argv.join(" ").contains("tiger"));
    const QStringList lines{"CONTROL=\"" + control + "\"", "DATA=\"" + dir.path() + "/out/SCOTT.EMP.DAT\"",
                            "LOG=\"" + log + "\"", "SKIP=0", "ERRORS=50", "ROWS=64.5", "DIRECT=TRUE"};
    EXPECT_EQ(runs[0].parfiles.value(0).text, "USERID='SCOTT/tiger@ORCL'\r\n" + lines.join("\r\n") + "\r\n");
    // LOAD.PRM has the same lines without USERID, so the kept copy holds no password.
    EXPECT_EQ(QString::fromLatin1(Read(zqOption.TempDir + "LOAD.PRM")), lines.join("\r\n") + "\r\n");
    EXPECT_EQ(LoaderOption.Rows, 64) << "the option keeps the nearest integer";
    EXPECT_EQ(LoaderOption.Skip, 0);
    EXPECT_EQ(LoaderOption.LogFile, log);

    // The console output gave way to the loader's log file.
    EXPECT_EQ(w->pagLoader->currentWidget(), w->tabLog);
    EXPECT_TRUE(w->txtLog->text().contains("3 Rows successfully loaded.")) << w->txtLog->text().toStdString();
    EXPECT_FALSE(w->txtLog->text().contains("stand-in warning")) << "the console's own line is gone";

    // The stand-in read the files back as they were in the database.
    const QJsonObject loaded = QJsonDocument::fromJson(Read(dir.path() + "/loaded.jsonl")).object();
    EXPECT_EQ(loaded["table"].toString(), "\"SCOTT\".\"EMP\"");
    QStringList back;
    // A JSON null is spelled out as "<null>", so that a NULL which came back as an empty string
    // would show up as a difference.
    for (const QJsonValue& row : loaded["rows"].toArray()) {
        QStringList values;
        for (const QJsonValue& v : row.toArray())
            values << (v.isNull() ? QString("<null>") : v.toString());
        back << values.join("|");
    }
    // The quote and the comma came back inside one value, and the blank before the year is gone
    // because the value was read as a date.
    EXPECT_EQ(back, QStringList({"7369|SMITH|1980-12-17 00:00:00", "7499|O\"Neil, A|1981-02-20 09:30:00", "7521|<null>|<null>"}));
}

TEST_F(LoaderWindow, AFailedLoadKeepsItsOutputAndSaysSo)
{
    const QString control = ControlFile(); // empty: the stand-in cannot parse it
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), QString());
    w->pagLoader->setCurrentWidget(w->tabLoad);
    w->txtControlFile->setText(control);
    w->txtLogFile->clear();
    const QStringList asked = Run(w, {IDYES, IDOK});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], w->txtLoader->text() + " 的执行失败。\r\n程序结束，退出代码为 1。");
    EXPECT_TRUE(w->txtLog->text().contains("SQL*Loader-500")) << "no log file: the console output stays";

    // The failed run left the log page in front, and 执行 acts on the current page.
    w->pagLoader->setCurrentWidget(w->tabLoad);
    w->txtLoader->setText(dir.path() + "/no-sqlldr");
    const QStringList refused = Run(w, {IDOK});
    // The program is checked before the question, so one message is all that appears and the count
    // of runs stays at 1.
    ASSERT_EQ(refused.size(), 1) << "nothing asked without a program";
    EXPECT_TRUE(refused[0].startsWith(dir.path() + "/no-sqlldr 的执行失败。\r\n")) << refused[0].toStdString();
    EXPECT_EQ(tools.Runs().size(), 1);
}

TEST_F(LoaderWindow, ABackgroundLoadTellsTheUserWhereToLook)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), QString());
    w->pagLoader->setCurrentWidget(w->tabLoad);
    w->txtControlFile->setText(ControlFile());
    w->chkBackground->setChecked(true);
    EXPECT_EQ(Run(w, {IDYES, IDOK}),
              QStringList({"将文件内容读入到数据库,可以吗？", "开始装载。\r\n请在会话信息画面执行退出确认。"}));
    // The window does not wait for a background load, so its run may be recorded only after the
    // messages are closed. The assertion also guards the call to first() below, which needs a list
    // that is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.Runs().size() == 1; }, zqtest::kWaitMs));
    EXPECT_FALSE(tools.Runs().first().argv.join(" ").contains("tiger"));
    EXPECT_TRUE(LoaderOption.Background);
}

TEST_F(LoaderWindow, TheFolderBrowseFillsTheFolder)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(conn->Session(), QString());
    DialogResponder r;
    // The cast relies on the browse button opening Qt's own file dialog.
    r.AnswerWith([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "请选择输出目标。");
        f.setDirectory(dir.path());
        f.selectFile(dir.path() + "/out");
        d.accept();
    });
    w->btnExpFile->click();
    // Comparing as QDir ignores a trailing slash in the edit.
    EXPECT_EQ(QDir(w->txtSaveDir->text()), QDir(dir.path() + "/out"));
}

} // namespace
