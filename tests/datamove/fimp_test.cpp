// The import window on the test server: the user mapping, the dump scan and its picker, the
// checks, and a run with the stand-in import program.

#include "datamove/fimp.h"
#include "datamove/fimplist.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "controls/zqmemo.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"
#include "support/zqtest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Works on one TfrmImp that SetUp opens from the menu, with a small hand-made dump as its input
// file. The dump's path goes into ImpOption before the window opens, so the window starts on it.
// List presses btnList and answers the picker, which fills lstUser and lstTable; btnExec then
// checks those lists and the paths before the program starts. Tests read the lists, the messages,
// tools.Runs() and ImpOption, which TearDown restores.
const QByteArray kDump = QByteArray("\x03\x03iEXPORT:V19.00.00\nDSCOTT\nRUSERS\n8192\n0\n") +
                         "TABLE \"EMP\"\nCREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4, 0))\nTABLE \"DEPT\"\n"
                         "CONNECT BLAKE\nTABLE \"BONUS\"\nTABLE \"EMP\"\n";

class ImportWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home(); // the main window sets the home it finds
        zqtest::AnswerEmptyObjectLists(server);
        server.On("SELECT USERNAME FROM ALL_USERS ORDER BY 1").Returns("USERNAME VARCHAR2(30)", {{"BLAKE"}, {"HR"}, {"SCOTT"}});
        saved = ImpOption;
        // The reset comes before the file names are set, and both before the menu action, because
        // the window takes its values from ImpOption as it opens.
        ImpOption = TImpOption();
        ImpOption.ImpFile = Write("exp.dmp", kDump);
        ImpOption.LogFile = dir.path() + "/IMP.LOG";
        zqOption.TempDir = dir.path() + "/temp/";
        zqOption.NLS_LANG.clear();
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
        A("actAdminImport")->trigger();
        for (QWidget* child : main->ChildWindows())
            if (auto* found = qobject_cast<TfrmImp*>(child))
                w = found;
        // A fatal failure in SetUp keeps the test body from running, so the tests use w without
        // checking it.
        ASSERT_TRUE(w);
    }
    void TearDown() override
    {
        ImpOption = saved;
        ShownMainWindow::TearDown();
    }

    // Writes the bytes unchanged and closes the file on return. An existing file of that name is
    // truncated, which lets a test swap the dump under an unchanged path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // "一览" with the picker choosing the rows picked (none: Cancel); what the picker listed.
    QStringList List(const QStringList& picked, bool cancel = false)
    {
        QStringList listed;
        DialogResponder r;
        // Runs while the picker is open, inside the trigger below, so listed is filled before List
        // returns. The cast is unchecked: use List only where the picker will appear, not a
        // message box.
        r.AnswerWith([&](QDialog& d) {
            auto& picker = static_cast<TfrmImpList&>(d);
            listed = TzqUtilForm::ListLines(picker.lstObject);
            // Sets every row, which also clears a selection the picker may have opened with; names
            // that are not listed have no effect.
            for (int i = 0; i < picker.lstObject->count(); ++i)
                picker.lstObject->item(i)->setSelected(picked.contains(picker.lstObject->item(i)->text()));
            cancel ? picker.btnExit->trigger() : picker.btnSelect->trigger();
        });
        w->btnList->trigger();
        return listed;
    }

    QTemporaryDir dir;
    zqtest::OraTools tools{"imp"};
    TImpOption saved;
    TfrmObject* conn = nullptr;
    TfrmImp* w = nullptr;
};

TEST_F(ImportWindow, OpensOnTablesWithTheTargetUsersOfTheConnection)
{
    EXPECT_EQ(w->windowTitle(), "导入 - SCOTT @ ORCL");
    EXPECT_EQ(w->Mode(), 2);
    EXPECT_TRUE(w->grpUser->isVisibleTo(w));
    EXPECT_TRUE(w->grpTable->isVisibleTo(w));
    QStringList users;
    for (int i = 0; i < w->cmbToUser->count(); ++i)
        users << w->cmbToUser->itemText(i);
    // The server returns three users; PUBLIC is added by the window at the end.
    EXPECT_EQ(users, QStringList({"BLAKE", "HR", "SCOTT", "PUBLIC"}));
    // Mode 1 hides the table group; mode 0 hides the user group and turns the list button off.
    w->SetMode(1);
    EXPECT_FALSE(w->grpTable->isVisibleTo(w));
    w->SetMode(0);
    EXPECT_FALSE(w->grpUser->isVisibleTo(w));
    EXPECT_FALSE(w->btnList->isEnabled());
}

TEST_F(ImportWindow, TheMappingKeepsOneLinePerSourceUser)
{
    w->txtFromUser->setFocus();
    QTest::keyClicks(w->txtFromUser, "scott");
    EXPECT_EQ(w->txtFromUser->text(), "SCOTT");
    w->findChild<QPushButton*>("btnAddUser")->click();
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({"SCOTT                          → SCOTT"}));
    w->cmbToUser->setCurrentIndex(w->cmbToUser->findText("BLAKE"));
    // The handler is called directly and rewrites the line of the source user still standing in
    // txtFromUser, here SCOTT.
    w->cmbToUserChange();
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({"SCOTT                          → BLAKE"})) << "replaced in place";
    w->txtFromUser->setText("HR");
    w->findChild<QPushButton*>("btnAddUser")->click();
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser).size(), 2);

    // SCOTT was added first but sits in row 1, because the list is sorted and HR goes ahead of it.
    w->lstUser->setCurrentRow(1);
    w->lstUserClick();
    EXPECT_EQ(w->txtFromUser->text(), "SCOTT");
    EXPECT_EQ(w->cmbToUser->currentText(), "BLAKE");

    w->txtFromUser->clear();
    DialogResponder r;
    r.Answer(IDOK);
    w->findChild<QPushButton*>("btnAddUser")->click();
    EXPECT_EQ(r.Asked(0).text, "请指定用户名。");
}

TEST_F(ImportWindow, TheScanFeedsThePickerAndThePickReplacesTheLists)
{
    w->lstUser->addItem("HAND-MADE                      → HR");
    // DSCOTT in the header makes SCOTT the owner of EMP and DEPT, and CONNECT BLAKE changes the
    // owner for BONUS and the second EMP. The CREATE TABLE line adds no entry.
    EXPECT_EQ(List({"SCOTT.EMP", "BLAKE.BONUS", "BLAKE.EMP"}),
              QStringList({"SCOTT.EMP", "SCOTT.DEPT", "BLAKE.BONUS", "BLAKE.EMP"}));
    // The pick brings one line per owner, mapped to itself and sorted; the line added by hand is
    // gone.
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({"BLAKE                          → BLAKE", "SCOTT                          → SCOTT"}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstTable), QStringList({"BONUS", "EMP"})) << "one EMP";
    EXPECT_EQ(w->FImpBack, w->txtExpFile->text());

    // Cancel changes nothing; the same file is not scanned again.
    Write("exp.dmp", kDump + "CONNECT HR\nTABLE JOBS\n");
    // A new scan would find HR.JOBS as a fifth entry, so four means that the earlier result was
    // used.
    EXPECT_EQ(List({"SCOTT.DEPT"}, true).size(), 4);
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstTable), QStringList({"BONUS", "EMP"}));

    // In mode 1 the picker offers the owners instead of the tables, in the order of the dump.
    w->SetMode(1);
    EXPECT_EQ(List({"SCOTT"}), QStringList({"SCOTT", "BLAKE"}));
    EXPECT_EQ(TzqUtilForm::ListLines(w->lstUser), QStringList({"SCOTT                          → SCOTT"}));
}

TEST_F(ImportWindow, ANewFileIsScannedAndAFileThatIsNoDumpIsNamed)
{
    List({});
    // Differs from kDump in two ways the scan must cope with: the owner's header line starts with
    // U, and the table name has no quotes.
    const QString other = Write("other.dmp", QByteArray("\x03\x03iEXPORT:V19.00.00\nUHR\nRUSERS\nTABLE JOBS\n"));
    w->txtExpFile->setText(other);
    EXPECT_EQ(List({}), QStringList({"HR.JOBS"}));

    // The lines look like those of a dump, but without the export header the file is refused.
    const QString text = Write("notes.txt", "CONNECT SCOTT\nTABLE EMP\n");
    w->txtExpFile->setText(text);
    DialogResponder r;
    r.Answer(IDOK);
    w->btnList->trigger();
    EXPECT_EQ(r.Asked(0).text, "[ " + text + " ] 不是导出文件。");
    EXPECT_EQ(w->FImpBack, other) << "a failed scan is not recorded";
}

TEST_F(ImportWindow, ARunWithTheChosenUsersAndTables)
{
    List({"SCOTT.EMP", "SCOTT.DEPT"});
    // The order counts: target and source are both set before the handler joins them, turning
    // SCOTT → SCOTT into SCOTT → HR.
    w->cmbToUser->setCurrentIndex(w->cmbToUser->findText("HR"));
    w->txtFromUser->setText("SCOTT");
    w->cmbToUserChange();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    w->btnExec->trigger();
    EXPECT_EQ(r.Asked(1).text, "已完成导入。");
    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_FALSE(runs[0].argv.join(" ").contains("tiger"));
    // value(0) yields an empty entry when no parameter file was recorded, so the checks fail
    // instead of indexing past the end.
    const QString text = runs[0].parfiles.value(0).text;
    EXPECT_TRUE(text.startsWith("USERID='SCOTT/tiger@ORCL'\r\nFILE=\"" + w->txtExpFile->text() + "\"\r\n")) << text.toStdString();
    // The mapping line is split into FROMUSER and TOUSER, and the tables follow in sorted order.
    EXPECT_TRUE(text.endsWith("FROMUSER=(\r\n\"SCOTT\"\r\n)\r\nTOUSER=(\r\n\"HR\"\r\n)\r\nTABLES=(\r\n\"DEPT\",\r\n\"EMP\"\r\n)\r\n"))
        << text.toStdString();
    EXPECT_EQ(ImpOption.UserList, "SCOTT                          → HR\r\n");
    EXPECT_EQ(ImpOption.TableList, "DEPT\r\nEMP\r\n");
}

TEST_F(ImportWindow, EachCheckRefuses)
{
    // One answer is enough, since each refusal expected here comes before the question that starts
    // a run.
    const auto refused = [&] {
        DialogResponder r;
        r.Answer(IDOK);
        w->btnExec->trigger();
        return r.Asked(0).text;
    };
    // From here each step mends what the last refusal named, so the next check in order comes to
    // light.
    EXPECT_EQ(refused(), "请选择目标用户。");
    w->lstUser->addItem(MappingLine("SCOTT", ""));
    EXPECT_EQ(refused(), "请选择目标表。");
    w->lstTable->addItem("EMP");
    w->txtLogFile->setText("  ");
    EXPECT_EQ(refused(), "请输入日志导出目录。");
    // The program would take the name alone in its own working folder.
    w->txtLogFile->setText(dir.path() + "/missing/IMP.LOG");
    EXPECT_EQ(refused(), "文件夹 [ " + dir.path() + "/missing ] 不存在。请指定已有的文件夹。");
    w->txtExpFile->setText(dir.path() + "/gone/EXPDAT.DMP");
    ASSERT_EQ(w->lstTable->count(), 0) << "another file empties the lists";
    // Both lists have to be filled again, or the check for users would answer first.
    w->lstUser->addItem(MappingLine("SCOTT", ""));
    w->lstTable->addItem("EMP");
    // The log folder is still missing too, so this message shows that the input file's folder is
    // checked before it.
    EXPECT_EQ(refused(), "文件夹 [ " + dir.path() + "/gone ] 不存在。请指定已有的文件夹。");
    EXPECT_EQ(w->focusWidget(), w->txtExpFile);
    // This change of file empties the lists again, yet the file name is what gets named: that
    // check comes before the one for users.
    w->txtExpFile->setText(" ");
    EXPECT_EQ(refused(), "请指定输入文件的文件名。");
    EXPECT_TRUE(tools.Runs().isEmpty());
}

} // namespace
