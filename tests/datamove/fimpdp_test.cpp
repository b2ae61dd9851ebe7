// The Data Pump import window on the test server with the stand-in programs: the probe that lists
// what a dump holds, its reuse, its failure, the picker, the enabling of the option boxes, and
// runs; and a schema exported and imported under another name.

#include "datamove/fimpdp.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "datamove/fexpdp.h"
#include "datamove/fimpdplist.h"
#include "datamove/zqimpprm.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"
#include "support/zqtest.h"

#include "answering.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using zqtest::Call;
using zqtest::Reply;

const QString kAsk = "输出全DB的时候、根据Dump文件的大小\r\n列表显示可能需要数分～数十分的时间。可以吗？";

class DataPumpImportWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home();
        zqtest::AnswerEmptyObjectLists(server);
        // These three users and PUBLIC make up the count of 4 that the first test expects in
        // cmbToUser.
        server.On("SELECT USERNAME FROM ALL_USERS ORDER BY 1").Returns("USERNAME VARCHAR2(30)", {{"BLAKE"}, {"HR"}, {"SCOTT"}});
        server.On("SELECT USERNAME FROM ALL_USERS").Returns("USERNAME VARCHAR2(30)", {{"SCOTT"}, {"HR"}});
        server.On("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME")
            .Returns("DIRECTORY_NAME VARCHAR2(128)", {{"DUMP_DIR"}, {"LOG_DIR"}, {"OTHER_DIR"}});
        const QString root = dir.path();
        // The path is worked out from the bind at each call: DUMP_DIR gives the root plus
        // "/dump_dir". The root is captured by value because the lambda is called after SetUp has
        // returned.
        server.On("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = :1").Answers([root](const Call& c) {
            Reply r;
            r.result = zqtest::ResultSet("DIRECTORY_PATH VARCHAR2(4000)", {{root + "/" + c.binds.value("1").toString().toLower()}});
            return r;
        });
        for (const char* folder : {"dump_dir", "log_dir", "other_dir"})
            QDir(root).mkpath(folder);
        qputenv("ZQ_ORATOOL_DIRECTORIES",
                QString("DUMP_DIR=%1/dump_dir;LOG_DIR=%1/log_dir;OTHER_DIR=%1/other_dir").arg(root).toLocal8Bit());
        savedExp = ExpdpOption;
        saved = ImpdpOption;
        ImpdpOption = TImpdpOption();
        ImpdpOption.ImpdpDirObj = "DUMP_DIR";
        ImpdpOption.ImpFile = "SCOTT.DMP";
        ImpdpOption.ImpdpLogDirObj = "LOG_DIR";
        ImpdpOption.LogFile = "IMPDP.LOG";
        ImpdpOption.Grants = ImpdpOption.Rows = ImpdpOption.Indexes = ImpdpOption.Constraints = true;
        // The trailing slash matters: a test appends IMPDP.PRM to this text directly.
        zqOption.TempDir = root + "/temp/";
        zqOption.NLS_LANG.clear();
        // The last entry repeats the first in other letter case, so four lines hold three
        // different names and a list that compares case would show one too many.
        Dump("SCOTT.DMP", {"SCOTT.EMP", "SCOTT.DEPT", "HR.JOBS", "scott.Emp"});
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }
    void TearDown() override
    {
        // The environment outlives the fixture, while the folders named in this variable are
        // deleted with dir.
        qunsetenv("ZQ_ORATOOL_DIRECTORIES");
        ImpdpOption = saved;
        ExpdpOption = savedExp;
        ShownMainWindow::TearDown();
    }

    // A dump of the stand-in export program: its tables, one a line.
    void Dump(const QString& name, const QStringList& tables)
    {
        QFile f(dir.path() + "/dump_dir/" + name);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // With no tables this still writes a single line break, so the dump exists but names
        // nothing.
        f.write((tables.join("\n") + "\n").toUtf8());
    }

    // Goes through the menu action and then searches the main window's children, so a second call
    // also shows whether the open window was used again. The result is null when no import window
    // came up.
    TfrmImpdp* Open()
    {
        A("actAdminImportdp")->trigger();
        TfrmImpdp* found = nullptr;
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmImpdp*>(child))
                found = w;
        return found;
    }

    // Counts the runs whose first parameter file has an SQLFILE= line, which the probe writes and
    // an import run does not. The bool from contains() adds 0 or 1, and value(0) covers a run
    // without a parameter file.
    int Probes() const
    {
        int n = 0;
        for (const zqtest::OraRun& run : tools.Runs())
            n += run.parfiles.value(0).text.contains("SQLFILE=");
        return n;
    }

    // "一览" with the answers given before the picker, which picks the names picked (cancel: 退出);
    // what the picker listed and what was asked.
    QStringList List(TfrmImpdp* w, const QStringList& picked, QList<int> answers = {}, QStringList* asked = nullptr,
                     bool cancel = false)
    {
        QStringList listed;
        DialogResponder r;
        for (int a : answers)
            r.Answer(a);
        // The cast holds only if this dialog really is the picker, so answers must have exactly
        // one entry for each message shown before it: one IDYES for a new probe, none when the
        // names are reused. If the picker never opens, this handler stays unused.
        r.AnswerWith([&](QDialog& d) {
            auto& picker = static_cast<TfrmImpdpList&>(d);
            EXPECT_EQ(picker.windowTitle(), "可以导出对象一览");
            listed = TzqUtilForm::ListLines(picker.lstObject);
            // Sets the selection both ways, so a name that is not in picked ends up unselected
            // whatever the picker had chosen itself.
            for (int i = 0; i < picker.lstObject->count(); ++i)
                picker.lstObject->item(i)->setSelected(picked.contains(picker.lstObject->item(i)->text()));
            cancel ? picker.btnExit->trigger() : picker.btnSelect->trigger();
        });
        w->btnList->trigger();
        // The texts are appended, so a test that passes the same list twice has to clear it in
        // between.
        if (asked)
            for (int i = 0; i < r.Count(); ++i)
                if (!r.Asked(i).text.isEmpty()) // the picker itself
                    *asked << r.Asked(i).text;
        return listed;
    }

    // The default answers fit a run that succeeds: yes to the confirmation, then OK to the
    // completion message.
    QStringList Run(TfrmImpdp* w, QList<int> answers = {IDYES, IDOK}) { return Answering(w->btnExec, answers); }

    QTemporaryDir dir;
    zqtest::OraTools tools{"expdp", "impdp"};
    TImpdpOption saved;
    TExpdpOption savedExp;
    TfrmObject* conn = nullptr;
};

TEST_F(DataPumpImportWindow, OpensInTableModeWithTheActionBoxesDisabled)
{
    // The options have to be set before Open, since the window fills its boxes and lists from
    // them.
    ImpdpOption.Ignore = ImpdpOption.Destroy = true;
    ImpdpOption.IgnoreItem = 2;
    ImpdpOption.UserList = MappingLine("SCOTT", "HR") + "\r\n";
    ImpdpOption.TableList = "EMP\r\n";
    TfrmImpdp* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "导入 DataPump - SCOTT @ ORCL");
    // Mode 2 works on tables, and mode 1 in the later tests on users. Mode 0, used further down,
    // takes no names and so has its list button disabled.
    EXPECT_EQ(w->Mode(), 2);
    EXPECT_EQ(w->cmbImpdpDirObj->currentText(), "DUMP_DIR");
    EXPECT_EQ(w->txtExpPgm->text(), tools.Program("impdp"));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({MappingLine("SCOTT", "HR")}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstTable), QStringList({"EMP"}));
    // The two boxes differ here although both options were true and both boxes are disabled: this
    // one keeps its tick, while chkDestroy comes up cleared.
    EXPECT_TRUE(w->chkIgnore->isChecked());
    EXPECT_FALSE(w->chkIgnore->isEnabled());
    EXPECT_FALSE(w->grpIgnore->isEnabled());
    EXPECT_FALSE(w->chkDestroy->isEnabled());
    EXPECT_FALSE(w->chkDestroy->isChecked());
    EXPECT_FALSE(w->chkInfo->isChecked());
    EXPECT_FALSE(w->txtIndexFile->isEnabled());
    EXPECT_EQ(w->cmbToUser->count(), 4) << "the users and PUBLIC";

    // Another mode empties the lists and enables what it allows.
    w->SetMode(0);
    EXPECT_TRUE(TzqUtilForm::ListLines(w->lstUser).isEmpty());
    EXPECT_TRUE(w->chkIgnore->isEnabled());
    EXPECT_TRUE(w->grpIgnore->isEnabled());
    EXPECT_TRUE(w->chkDestroy->isEnabled());
    EXPECT_FALSE(w->btnList->isEnabled());
    // The group depends on two things, the mode and this tick: table mode disabled it above with
    // the box ticked, and now the cleared box does so in a mode that allows it.
    w->chkIgnore->setChecked(false);
    EXPECT_FALSE(w->grpIgnore->isEnabled());
    w->chkInfo->setChecked(true);
    EXPECT_TRUE(w->txtIndexFile->isEnabled());
    w->txtIndexFile->setText("DDL.SQL");
    // Clearing the box empties the file name and does not just disable the edit, so a name typed
    // earlier cannot slip into a later run.
    w->chkInfo->setChecked(false);
    EXPECT_TRUE(w->txtIndexFile->text().isEmpty());
    w->txtExpFile->setText("OTHER.DMP");
    EXPECT_EQ(A("actAdminImportdp")->isEnabled(), true);
    EXPECT_EQ(Open(), w) << "one window per connection";
}

TEST_F(DataPumpImportWindow, TheProbeFeedsThePickerAndIsReusedForTheSameDump)
{
    TfrmImpdp* w = Open();
    QStringList asked;
    EXPECT_EQ(List(w, {"SCOTT.EMP", "HR.JOBS"}, {IDYES}, &asked), QStringList({"HR.JOBS", "SCOTT.DEPT", "SCOTT.EMP"}))
        << "the two EMPs once, sorted";
    EXPECT_EQ(asked, QStringList({kAsk}));
    EXPECT_EQ(Probes(), 1);
    // A pick in table mode is split at the owner: HR.JOBS puts JOBS into the table list and a
    // mapping of HR to itself into the user list. The owner therefore reaches the run only through
    // the mapping.
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstTable), QStringList({"EMP", "JOBS"}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({MappingLine("HR", "HR"), MappingLine("SCOTT", "SCOTT")}));
    // FImpdpBack holds the full path of the dump last probed and is what the next request is
    // compared with. The file name alone would not tell apart two directories that both hold
    // SCOTT.DMP.
    EXPECT_EQ(w->FImpdpBack, dir.path() + "/dump_dir/SCOTT.DMP");
    EXPECT_TRUE(QFile::exists(dir.path() + "/dump_dir/SCOTT.SQL")) << "the probe's file stays";
    EXPECT_TRUE(w->txtLog->text().isEmpty()) << "a probe that worked leaves no output";

    // The probe: the absolute program, the credentials and both files in the private file.
    const zqtest::OraRun probe = tools.Runs().value(0);
    EXPECT_EQ(probe.argv.value(0), tools.Program("impdp"));
    // The two entries are the program and one argument. Other processes can list a command line,
    // so the password goes into a file that only its owner can read.
    EXPECT_EQ(probe.argv.size(), 2);
    EXPECT_FALSE(probe.argv.join(" ").contains("tiger"));
    EXPECT_EQ(probe.parfiles.value(0).mode, "0o600");
    // The SQL file takes the dump's directory object and name with the extension changed,
    // SCOTT.DMP to SCOTT.SQL; the window reads the table names out of it.
    EXPECT_EQ(probe.parfiles.value(0).text,
              "USERID='SCOTT/tiger@ORCL'\r\nDUMPFILE=\"DUMP_DIR:SCOTT.DMP\"\r\nSQLFILE=\"DUMP_DIR:SCOTT.SQL\"\r\n");

    // The same dump: no question, no probe, the old names (even after the lists were emptied).
    w->SetMode(1);
    asked.clear();
    // User mode reduces the kept table names to their owners: HR.JOBS, SCOTT.DEPT and SCOTT.EMP
    // give HR and SCOTT. No answer is queued, so the picker has to be the first dialog.
    EXPECT_EQ(List(w, {"HR"}, {}, &asked), QStringList({"HR", "SCOTT"}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Probes(), 1);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({MappingLine("HR", "HR")}));

    // Another directory object with a file of the same name is another dump.
    Dump("SCOTT.DMP", {"BLAKE.BONUS"});
    // Only this new content names BLAKE, so seeing BLAKE in the picker proves a fresh probe and
    // not the names kept from the first dump.
    QFile::copy(dir.path() + "/dump_dir/SCOTT.DMP", dir.path() + "/other_dir/SCOTT.DMP");
    w->cmbImpdpDirObj->setCurrentIndex(w->cmbImpdpDirObj->findText("OTHER_DIR"));
    EXPECT_EQ(List(w, {}, {IDYES}), QStringList({"BLAKE"}));
    EXPECT_EQ(Probes(), 2);

    // No to the question probes nothing and shows no picker.
    w->txtExpFile->setText("NEW.DMP");
    asked.clear();
    DialogResponder r;
    r.Answer(IDNO);
    w->btnList->trigger();
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(Probes(), 2);
}

TEST_F(DataPumpImportWindow, AFailedProbeKeepsItsOutputAndItsLists)
{
    TfrmImpdp* w = Open();
    // A probe that works comes first, so that the failures below have a path and a list to
    // preserve. Nothing is picked, which shows that the probe itself fills FTableList.
    List(w, {}, {IDYES});
    const QString back = w->FImpdpBack;
    w->txtExpFile->setText("MISSING.DMP");
    DialogResponder r;
    // The answers are for the question and the failure message; a count of 2 also shows that no
    // picker followed.
    r.Answer(IDYES).Answer(IDOK);
    w->btnList->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, tools.Program("impdp") + " 的执行失败。\r\n程序结束，退出代码为 1。");
    EXPECT_TRUE(w->txtLog->text().contains("ORA-31640")) << w->txtLog->text().toStdString();
    EXPECT_EQ(w->pagExp->currentWidget(), w->tabLog);
    // The path and the table list have to stay a pair: if a failed probe changed only one of them,
    // a later request could offer the names of another dump.
    EXPECT_EQ(w->FImpdpBack, back);
    EXPECT_EQ(w->FTableList, QStringList({"HR.JOBS", "SCOTT.DEPT", "SCOTT.EMP"}));

    // The server writes the SQL file into a folder the workstation does not see under the
    // directory's path: the message names the file looked for, the output stays.
    const QString server = dir.path() + "/server_only";
    // mkpath(".") creates the folder itself. From here on the local name server hides the
    // fixture's member of that name.
    QDir(server).mkpath(".");
    QFile::copy(dir.path() + "/dump_dir/SCOTT.DMP", server + "/SCOTT.DMP");
    qputenv("ZQ_ORATOOL_DIRECTORIES", ("OTHER_DIR=" + server).toLocal8Bit());
    w->cmbImpdpDirObj->setCurrentIndex(w->cmbImpdpDirObj->findText("OTHER_DIR"));
    w->txtExpFile->setText("SCOTT.DMP");
    DialogResponder r2;
    r2.Answer(IDYES).Answer(IDOK);
    w->btnList->trigger();
    ASSERT_EQ(r2.Count(), 2);
    EXPECT_TRUE(r2.Asked(1).text.contains(dir.path() + "/other_dir/SCOTT.SQL")) << r2.Asked(1).text.toStdString();
    EXPECT_TRUE(QFile::exists(server + "/SCOTT.SQL"));
    EXPECT_TRUE(w->txtLog->text().contains("Impdp terminated successfully"));
    // The program reported success, but its SQL file was not found, so the probe counts as failed
    // and the earlier path stays.
    EXPECT_EQ(w->FImpdpBack, back);
}

// Without an Oracle home the probe once started "bin/impdp" of the working folder.
TEST_F(DataPumpImportWindow, TheProbeAndTheRunStartNoProgramByARelativePath)
{
    TfrmImpdp* w = Open();
    OracleHomePath.clear();
    const QString folder = QDir::currentPath();
    // From this folder the name bin/impdp leads to a program that exists, so an empty run list at
    // the end comes from refusing the name and not from a missing file.
    ASSERT_TRUE(QDir::setCurrent(tools.Home())); // it holds bin/impdp
    for (const QString& program : {QString(), QString("bin/impdp"), QString("./bin/impdp")}) {
        w->txtExpPgm->setText(program);
        for (QAction* action : {w->btnList, w->btnExec}) {
            // Each pass starts on another page, so that ending on the option page is the work of
            // the refusal.
            w->pagExp->setCurrentWidget(w->tabSelect);
            const QStringList asked = Answering(action, {IDOK});
            // A single message means that the refusal comes before both the probe's question and
            // the confirmation of the run.
            ASSERT_EQ(asked.size(), 1) << program.toStdString() << ": nothing asked before";
            EXPECT_TRUE(asked[0].contains("“选项”页的“使用工具”")) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("impdp")) << asked[0].toStdString();
            EXPECT_EQ(w->pagExp->currentWidget(), w->tabOption);
        }
    }
    QDir::setCurrent(folder);
    EXPECT_TRUE(tools.Runs().isEmpty());
}

TEST_F(DataPumpImportWindow, AnSqlFileOfAnotherShapeListsNothingAndSaysSo)
{
    TfrmImpdp* w = Open();
    // The program succeeds on this dump, but its SQL file has no table in it. The second answer is
    // for the message saying so, and the picker does not open.
    Dump("EMPTY.DMP", {});
    w->txtExpFile->setText("EMPTY.DMP");
    QStringList asked;
    EXPECT_TRUE(List(w, {}, {IDYES, IDOK}, &asked).isEmpty());
    EXPECT_EQ(asked.value(1), "SQL 文件 [ " + dir.path() + "/dump_dir/EMPTY.SQL ] 中没有找到 CREATE TABLE 语句。");
    EXPECT_TRUE(TzqUtilForm::ListLines(w->lstUser).isEmpty());
}

TEST_F(DataPumpImportWindow, EachCheckAndTheParameterFileOfARun)
{
    TfrmImpdp* w = Open();
    // The cases build on one another in the order of the window's checks: each setup satisfies the
    // check that failed before it and leaves the next one unmet. Reordering them would change
    // which message appears.
    struct Case {
        std::function<void()> setup;
        QString message;
        const char* focus;
    };
    const Case cases[] = {
        {[&] { w->txtExpFile->setText(" "); }, "请指定输入文件的文件名。", "txtImpdpFile"},
        {[&] { w->txtExpFile->setText("SCOTT.DMP"); }, "请选择目标用户。", "lstUser"},
        {[&] { w->lstUser->addItem(MappingLine("SCOTT", "BLAKE")); }, "请选择目标表。", "lstTable"},
        {[&] { w->lstTable->addItem("EMP"); w->txtLogFile->setText(" "); }, "请输入日志导出目录。", "txtLogFile"},
    };
    for (const Case& c : cases) {
        c.setup();
        EXPECT_EQ(Run(w, {IDOK}), QStringList({c.message}));
        EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus) << c.message.toStdString();
    }
    w->txtLogFile->setText("IMPDP.LOG");
    // Reaching the question shows that every check now passes; the answer no must then start
    // nothing.
    EXPECT_EQ(Run(w, {IDNO}), QStringList({"现在开始导入，请确认。"}));
    EXPECT_TRUE(tools.Runs().isEmpty());

    w->chkIgnore->setChecked(true); // disabled in table mode: not written
    EXPECT_EQ(Run(w), QStringList({"现在开始导入，请确认。", "已经完成导入。"}));
    const zqtest::OraRun run = tools.Runs().value(0);
    EXPECT_FALSE(run.argv.join(" ").contains("tiger"));
    const QStringList lines{"DUMPFILE=\"DUMP_DIR:SCOTT.DMP\"", "LOGFILE=\"LOG_DIR:IMPDP.LOG\"", "CONTENT=ALL", "REUSE_DATAFILES=N",
                            "REMAP_SCHEMA=\"SCOTT\":\"BLAKE\"", "TABLES=(", "\"EMP\"", ")"};
    // The private file is the kept IMPDP.PRM with a USERID line in front. The copy in the
    // temporary folder goes without that line, so the password is not left there.
    EXPECT_EQ(run.parfiles.value(0).text, "USERID='SCOTT/tiger@ORCL'\r\n" + lines.join("\r\n") + "\r\n");
    QFile prm(zqOption.TempDir + "IMPDP.PRM");
    ASSERT_TRUE(prm.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(prm.readAll()), lines.join("\r\n") + "\r\n");
    // The run stores the window's state as it stands, including the Ignore tick that table mode
    // kept out of the parameter file.
    EXPECT_EQ(ImpdpOption.UserList, MappingLine("SCOTT", "BLAKE") + "\r\n");
    EXPECT_TRUE(ImpdpOption.Ignore);

    // In user mode the action is written when its box is ticked.
    w->SetMode(1);
    // The mode change emptied the lists, so the mapping to BLAKE is gone. No target user is chosen
    // for the new line, and it maps SCOTT to SCOTT.
    w->txtFromUser->setText("SCOTT");
    w->btnAddUserClick();
    // Button 3 of the group is the one that writes REPLACE in the expected text below.
    w->rdoIgnore->button(3)->setChecked(true);
    Run(w);
    const QString text = tools.Runs().value(1).parfiles.value(0).text;
    EXPECT_TRUE(text.contains("TABLE_EXISTS_ACTION=REPLACE\r\nREUSE_DATAFILES=N\r\nSCHEMAS=(\r\n\"SCOTT\"\r\n)\r\nREMAP_SCHEMA=\"SCOTT\":\"SCOTT\"\r\n"))
        << text.toStdString();
}

TEST_F(DataPumpImportWindow, ASchemaExportedAndImportedUnderAnotherName)
{
    // Export SCOTT through the Data Pump export window.
    auto* e = TfrmExpdp::ShowWindow(conn->Session(), 1, "SCOTT");
    e->txtExpFile->setText("MOVE.DMP");
    {
        DialogResponder r;
        r.Answer(IDYES).Answer(IDOK);
        e->btnExec->trigger();
        ASSERT_EQ(r.Asked(1).text, "已经完成导出。");
    }
    // Import it under BLAKE: the users of the dump from the probe, then the mapping.
    TfrmImpdp* w = Open();
    w->txtExpFile->setText("MOVE.DMP");
    w->SetMode(1);
    EXPECT_EQ(List(w, {"SCOTT"}, {IDYES}), QStringList({"SCOTT"}));
    w->lstUser->setCurrentRow(0);
    // The row and the combo box are set from code, so their handlers are called directly. This one
    // copies the chosen mapping into the edits, and cmbToUserChange then rewrites that same line
    // with the new target, which is why the list still has one entry.
    w->lstUserClick();
    EXPECT_EQ(w->txtFromUser->text(), "SCOTT");
    w->cmbToUser->setCurrentIndex(w->cmbToUser->findText("BLAKE"));
    w->cmbToUserChange();
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({MappingLine("SCOTT", "BLAKE")}));
    EXPECT_EQ(Run(w), QStringList({"现在开始导入，请确认。", "已经完成导入。"}));
    const QString log = w->txtLog->text();
    EXPECT_TRUE(log.contains(". . imported \"BLAKE\".\"DEPT\"")) << log.toStdString();
    EXPECT_TRUE(log.contains(". . imported \"BLAKE\".\"EMP\""));
    // No line of the log may name a table under SCOTT, so the mapping has to cover all tables and
    // not just the two checked above.
    EXPECT_FALSE(log.contains("\"SCOTT\"."));
}

} // namespace
