// The options dialog as a user meets it from the Tools menu: every record round trip, the checks
// of OK, the live format sample, what OK pushes into the open connection windows, and the
// shortcut-key page.

#include "tools/foption.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqtreeview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqdatetime.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "sqltext/zqformat.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <set>

namespace {

// Compares the seven fields listed here one by one, so a field added to TFormatOption stays
// unnoticed by these tests until it is added to this list.
bool SameFormat(const TFormatOption& a, const TFormatOption& b)
{
    return a.Indent == b.Indent && a.ItemReturn == b.ItemReturn && a.ReservePos == b.ReservePos
        && a.CommaPos == b.CommaPos && a.AndPos == b.AndPos && a.ReserveTrans == b.ReserveTrans
        && a.ItemTrans == b.ItemTrans;
}

// Fixture for tests that drive the dialog from inside its own modal run. zqOption and FormatOption
// are globals that OK overwrites, so SetUp gives every test the same starting record, whatever an
// earlier test stored.
class OptionDialog : public ShownMainWindow {
protected:
    // The base SetUp runs first because the fake server it provides is used on the next line. The
    // values set below also let a bare press of OK succeed, so a test has to spoil only the field
    // it is about.
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        zqtest::AnswerEmptyObjectLists(server);
        // Values that pass every check, none of them a control's starting value.
        TzqOption& o = zqOption;
        o.DataFontSize = 11;
        o.DiagramFontSize = 12;
        o.GridFontSize = 13;
        o.DefTopRecord = 500;
        // Row and column are stored counting from zero while the dialog counts from one: 4 is
        // shown as "5", and 27 as column "AB".
        o.ExcelTop = 4;
        o.ExcelLeft = 27;
        o.ExcelMatrixRow = 60;
        o.ExcelMatrixCol = 20;
        o.OutputBuf = 20000;
        o.IdxRebuild = 30;
        o.OracleHome.clear();
        o.SQLPlus.clear();
        o.OpenMode = omData;
        o.ExcelTitle = tmNone;
        o.PasteTitle = tmComment;
        o.PerformMode = pmNone;
        o.PerformDay = 7;
        o.TreeSort = 0;
        o.ShowView = true;
        o.ShowConst = true;
        o.ShowTable = false;
        o.Find = true;
        // The two zeros are stored alike but shown differently, one as an empty edit and one as
        // "0". Both must come back as 0 when OK reads the edits.
        o.DataColWidthH = 0;
        o.SQLBuf = 0;
        o.DateFormat = "yyyy/MM/dd";
        o.TimeDelphi = "HH:mm:ss";
        // Folders are kept with a trailing slash. OK adds one to a path typed without it, so
        // values stored without a slash would not survive the round trip unchanged.
        o.SaveBeforeSrcDir = "/tmp/before/";
        o.SaveAfterSrcDir = "/tmp/after/";
        o.FileDir = "/tmp/files/";
        o.ExcelDir = "/tmp/excel/";
        o.TempDir = "/tmp/work/";
        o.SQLPlusOP = "SET ECHO ON\nSET TIMING ON\n";
        o.Terminal = "/usr/bin/konsole";
        o.Encoding = 2;
        FormatOption = TFormatOption();
    }

    // Opens the dialog from the Tools menu, lets act work on it, and returns what ShowWindow
    // gave. act ends by pressing OK or 取消 (or leaves the dialog open to be closed as by Esc).
    bool Run(const std::function<void(TfrmOption&)>& act)
    {
        // ShowWindow returns only once the dialog is closed, so the work on the dialog must be
        // queued with the responder beforehand. The result is true after OK and false after a
        // cancel.
        bool result = false;
        responder.AnswerWith([&](QDialog& d) {
            // The pointer form of the cast yields null when some other dialog comes up, which the
            // assertion reports. An ASSERT in this lambda, or inside act, leaves only that
            // function; the test itself carries on after Run.
            auto* dialog = dynamic_cast<TfrmOption*>(&d);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        result = TfrmOption::ShowWindow();
        return result;
    }
    // Loads the record into the controls and stores it back with no edit between, which shows
    // whether the round trip by itself changes something.
    bool PressOk()
    {
        return Run([](TfrmOption& d) { d.btnOk->click(); });
    }

    // Answers are used up in the order they were queued, one for each dialog that appears. Tests
    // that expect further message boxes or choosers queue those on a local responder instead.
    DialogResponder responder;
};

TEST_F(OptionDialog, OpensFromTheToolsMenuWithItsEightPages)
{
    QAction* item = A("actToolOption");
    ASSERT_TRUE(item->isEnabled());
    QMenu* tools = main->mnuTool;
    EXPECT_TRUE(tools->actions().contains(item));
    QStringList pages;
    // The lambda fills pages by reference, which works because trigger returns only after the
    // dialog has closed. If no dialog appeared, pages would stay empty and the comparison at the
    // end would fail.
    responder.AnswerWith([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "选项");
        auto& dialog = dynamic_cast<TfrmOption&>(d);
        for (int i = 0; i < dialog.pagOption->count(); ++i)
            pages << dialog.pagOption->tabText(i);
        EXPECT_EQ(dialog.pagOption->currentWidget(), dialog.tabObjectList);
        dialog.btnCancel->click();
    });
    item->trigger();
    EXPECT_EQ(pages, QStringList({"对象列表", "定义信息", "SQL执行", "数据", "整形输出", "Key操作", "外部输出", "详细设置"}));
}

// The dialog opens as large as its largest page needs, not as large as its lists would like, and
// within the screen; every page's controls fit in it, the font names readable.
TEST_F(OptionDialog, OpensSizedToItsPagesWithinTheScreen)
{
    Run([](TfrmOption& d) {
        const QSize screen = d.screen()->availableGeometry().size();
        EXPECT_LE(d.width(), screen.width());
        EXPECT_LE(d.height(), screen.height());
        // A default QSize is -1 by -1, so the first page's hint replaces it. Width and height grow
        // separately and may come from different pages.
        QSize widest;
        for (int i = 0; i < d.pagOption->count(); ++i) {
            // A page gets its real geometry only once it is current and the layout events have
            // run. Without both steps the widths and heights read below could be stale.
            d.pagOption->setCurrentIndex(i);
            QApplication::processEvents();
            QWidget* page = d.pagOption->widget(i);
            widest = widest.expandedTo(page->minimumSizeHint());
            EXPECT_GE(page->width(), page->minimumSizeHint().width()) << d.pagOption->tabText(i).toStdString();
            EXPECT_GE(page->height(), page->minimumSizeHint().height()) << d.pagOption->tabText(i).toStdString();
        }
        // The lower bounds above would also pass for a far too large dialog. These upper bounds
        // leave 80 pixels of width and 160 of height around the largest page for whatever
        // surrounds it.
        EXPECT_LE(d.width(), widest.width() + 80) << "no empty half beside the pages";
        EXPECT_LE(d.height(), widest.height() + 160);
        // A list can satisfy its page's size hint and still be too narrow to use, so the visible
        // area is measured in characters of the list's own font: at least 14 of average width.
        for (QListWidget* list : {d.Diagram.List, d.Grid.List, d.Data.List})
            EXPECT_GE(list->viewport()->width(), 14 * list->fontMetrics().averageCharWidth()) << "a family name readable";
        d.btnCancel->click();
    });
}

TEST_F(OptionDialog, ControlsShowTheRecordAndOkStoresItBackUnchanged)
{
    // The record is written out before the dialog opens, so the text saved after OK can be
    // compared as a whole. That catches a changed setting which has no check of its own below.
    SaveOption();
    const QString before = zqtest::RegistryFileText();
    ASSERT_TRUE(Run([](TfrmOption& d) {
        // Conversions on the way in.
        EXPECT_EQ(d.txtSQLTop->text(), "5");
        EXPECT_EQ(d.cmbSQLLeft->currentText(), "AB");
        EXPECT_EQ(d.cmbSQLLeft->count(), 256);
        EXPECT_EQ(d.cmbSQLLeft->itemText(255), "IV");
        // The positions come from the constants set in SetUp: omData is the third choice, tmNone
        // the third and tmComment the second.
        EXPECT_EQ(d.cmbOpenMode->currentIndex(), 2);
        EXPECT_EQ(d.rdoExcelTitle->ItemIndex(), 2);
        EXPECT_EQ(d.rdoPasteTitle->ItemIndex(), 1);
        // A stored 0 shows as "0" in the edits that start with a default text, empty in others.
        EXPECT_EQ(d.txtSQLBuf->text(), "0");
        EXPECT_EQ(d.txtDataColWidthH->text(), "");
        // One button up and two down, so a loader that treats all of them alike would fail.
        EXPECT_FALSE(d.KindButtons[0]->isChecked());
        EXPECT_TRUE(d.KindButtons[2]->isChecked());
        EXPECT_TRUE(d.KindButtons[21]->isChecked());
        EXPECT_EQ(d.KindButtons[21]->property("ImageIndex").toInt(), 66);
        // The enabling follows the loaded values.
        EXPECT_TRUE(d.chkFindAuto->isEnabled());
        // PerformMode is pmNone in SetUp, which leaves the day and the dialog choice without
        // effect; the stored day of 7 is kept all the same.
        EXPECT_FALSE(d.spnPerformDay->isEnabled());
        EXPECT_FALSE(d.chkPerformDialog->isEnabled());
        EXPECT_EQ(d.txtSQLPlusOP->text(), "SET ECHO ON\nSET TIMING ON\n");
        EXPECT_EQ(d.txtTerminal->text(), "/usr/bin/konsole");
        EXPECT_EQ(d.cmbEncoding->itemText(0), "GBK");
        d.btnOk->click();
    }));
    SaveOption();
    const QString first = zqtest::RegistryFileText();
    EXPECT_EQ(first, before);
    // The second pass starts from what OK itself wrote. A conversion that drifts, such as the row
    // shown as 5 being stored as 5 instead of 4, would move again here.
    const TzqOption copy = zqOption;
    ASSERT_TRUE(PressOk());
    SaveOption();
    EXPECT_EQ(zqtest::RegistryFileText(), first);
    EXPECT_EQ(zqOption.ExcelTop, 4);
    EXPECT_EQ(zqOption.ExcelLeft, 27);
    EXPECT_EQ(zqOption.PerformMode, pmNone);
    EXPECT_EQ(zqOption.TimeDelphi, copy.TimeDelphi);
    EXPECT_TRUE(SameFormat(FormatOption, TFormatOption()));
}

TEST_F(OptionDialog, FoldersTimeFormatAndFontsFollowTheirRules)
{
    // A font that is not installed has no row in the list, so nothing is selected. OK must then
    // keep the stored name; taking the empty selection would lose the setting on a machine that
    // lacks the font.
    zqOption.DataFontName = "No Such Font Xyz";
    ASSERT_TRUE(Run([](TfrmOption& d) {
        EXPECT_EQ(d.Data.List->selectedItems().size(), 0);
        // An emptied folder is not refused but replaced: the work folder by the default temporary
        // one, the file folder by the documents folder. The Excel path is trimmed and given its
        // slash, so " /tmp/out " becomes "/tmp/out/".
        d.txtTempDir->clear();
        d.txtFileDir->clear();
        d.txtExcelDir->setText(" /tmp/out ");
        // setEditText types into the combo box's edit, so the format need not be among the listed
        // entries.
        d.cmbTimeFormat->setEditText("H:mm:ss");
        d.cmbDateFormat->setEditText("dd/MM/yyyy");
        d.chkFind->setChecked(false);
        EXPECT_FALSE(d.chkFindAuto->isEnabled());
        d.btnOk->click();
    }));
    EXPECT_EQ(zqOption.DataFontName, "No Such Font Xyz");
    EXPECT_EQ(zqOption.TempDir, DefaultTempFolder());
    EXPECT_EQ(zqOption.FileDir, DocumentsFolder);
    EXPECT_EQ(zqOption.ExcelDir, "/tmp/out/");
    // The formats must reach the global FormatSettings at OK as well, not only the option record.
    EXPECT_EQ(FormatSettings.LongTimeFormat, "H:mm:ss");
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/MM/yyyy");
    EXPECT_FALSE(zqOption.Find);
}

// Each row spoils one field of an otherwise valid record, so the check that fires can only be the
// one for that field. The numbers sit just outside the allowed range, such as 65536, 256 and 101.
TEST_F(OptionDialog, EachCheckRefusesWithItsPageMessageAndFocus)
{
    // The folder exists but holds no client library, so it passes the check for a missing folder
    // and fails the one for the library.
    QTemporaryDir home;
    QDir(home.path()).mkpath("bin");
    // The table is built before any dialog exists. Page and control are therefore given as a
    // pointer to member and a function, and resolved against the dialog opened for each row.
    struct Row {
        std::function<void(TfrmOption&)> spoil;
        QWidget* TfrmOption::*page;
        std::function<QWidget*(TfrmOption&)> control;
        QString message;
    };
    const Row rows[] = {
        {[](TfrmOption& d) { d.Data.Size->setText("0"); }, &TfrmOption::tabQuery, [](TfrmOption& d) { return (QWidget*)d.Data.Size; }, "大小输入1以上的整数。"},
        {[](TfrmOption& d) { d.Diagram.Size->setText("0"); }, &TfrmOption::tabSQL, [](TfrmOption& d) { return (QWidget*)d.Diagram.Size; }, "请以1以上的整数输入流程图部分的大小(pt)。"},
        {[](TfrmOption& d) { d.Grid.Size->clear(); }, &TfrmOption::tabSQL, [](TfrmOption& d) { return (QWidget*)d.Grid.Size; }, "请以1以上的整数输入栅格部分size（pt）。"},
        {[](TfrmOption& d) { d.txtDefTopRecord->clear(); }, &TfrmOption::tabQuery, [](TfrmOption& d) { return (QWidget*)d.txtDefTopRecord; }, "指定打开件数的时候，请以1以上的整数输入确定记录件数。"},
        {[](TfrmOption& d) { d.txtSQLTop->setText("65536"); }, &TfrmOption::tabOutput, [](TfrmOption& d) { return (QWidget*)d.txtSQLTop; }, "请以从1到65535的整数输入开始行。"},
        {[](TfrmOption& d) { d.txtMatrixRow->setText("0"); }, &TfrmOption::tabOutput, [](TfrmOption& d) { return (QWidget*)d.txtMatrixRow; }, "请以从1到65535的整数输入页行数。"},
        {[](TfrmOption& d) { d.txtMatrixCol->setText("256"); }, &TfrmOption::tabOutput, [](TfrmOption& d) { return (QWidget*)d.txtMatrixCol; }, "位数请输入1-255的整数。"},
        {[](TfrmOption& d) { d.txtOutputBuf->setText("0"); }, &TfrmOption::tabOther, [](TfrmOption& d) { return (QWidget*)d.txtOutputBuf; }, "请以1以上的整数输入DBMS_OUTPUT buffer。"},
        {[](TfrmOption& d) { d.txtOracleHome->setText("/no/such/folder"); }, &TfrmOption::tabOther, [](TfrmOption& d) { return (QWidget*)d.txtOracleHome; }, "指定文件夹不存在。。"},
        {[&](TfrmOption& d) { d.txtOracleHome->setText(home.path()); }, &TfrmOption::tabOther, [](TfrmOption& d) { return (QWidget*)d.txtOracleHome; }, "没有找到OCI_DLL\n" + home.path() + "/lib/libclntsh.so"},
        {[](TfrmOption& d) { d.txtSQLPlus->setText("/no/such/sqlplus"); }, &TfrmOption::tabOther, [](TfrmOption& d) { return (QWidget*)d.txtSQLPlus; }, "指定的SQL*Plus不存在。"},
        {[](TfrmOption& d) { d.txtIdxReBuild->setText("101"); }, &TfrmOption::tabOther, [](TfrmOption& d) { return (QWidget*)d.txtIdxReBuild; }, "请以1以上，100以下的整数输入INDEX的解除碎片度量阀值。"},
    };
    for (const Row& row : rows) {
        const TzqOption before = zqOption;
        // A fresh responder for each row restarts the count, so the options dialog is always
        // number 0 and its message number 1.
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmOption&>(d);
            row.spoil(dialog);
            // Read before OK is pressed, to show afterwards that a refused entry is left in the
            // edit for the user to correct.
            const QString typed = row.control(dialog)->property("text").toString();
            // The click shows the message box and returns only after it is answered, so the
            // following lines see the dialog as the refusal left it: still open, on the right page
            // and with the focus set.
            dialog.btnOk->click();
            EXPECT_TRUE(dialog.isVisible()) << row.message.toStdString();
            EXPECT_EQ(dialog.pagOption->currentWidget(), dialog.*row.page) << row.message.toStdString();
            EXPECT_EQ(dialog.focusWidget(), row.control(dialog)) << row.message.toStdString();
            EXPECT_EQ(row.control(dialog)->property("text").toString(), typed);
            dialog.btnCancel->click();
        });
        // This answer is for the message box, which appears while the first answer is still
        // running. It must therefore be queued before ShowWindow is called.
        r.Answer(IDOK);
        EXPECT_FALSE(TfrmOption::ShowWindow());
        ASSERT_EQ(r.Count(), 2);
        EXPECT_EQ(r.Asked(1).text, row.message);
        // The mask 0xF0 leaves only the icon bits, so the buttons chosen for the box do not matter
        // here.
        EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONWARNING);
        EXPECT_EQ(zqOption.OutputBuf, before.OutputBuf);
        EXPECT_EQ(zqOption.IdxRebuild, before.IdxRebuild);
    }
    // An Instant Client folder holds the library itself.
    QFile lib(home.path() + "/libclntsh.so");
    // Opening the file for writing creates it, and an empty file is enough because the check asks
    // only whether the library is there. It now lies in the folder itself rather than under lib.
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.close();
    ASSERT_TRUE(Run([&](TfrmOption& d) {
        d.txtOracleHome->setText(home.path());
        d.btnOk->click();
    }));
    // Unlike the working folders, the Oracle home is stored as typed, without a trailing slash.
    EXPECT_EQ(zqOption.OracleHome, home.path());
}

TEST_F(OptionDialog, TheSampleFollowsTheFormatControlsAndCancelKeepsTheRecord)
{
    FormatOption.Indent = 2;
    // A copy to compare with, since the controls must not reach the global record before OK.
    const TFormatOption loaded = FormatOption;
    EXPECT_FALSE(Run([&](TfrmOption& d) {
        EXPECT_EQ(d.txtFormat->text(), FormatSQL(d.SampleSQL, loaded));
        d.rdoReserveTran->SetItemIndex(1);
        d.rdoItemReturn->SetItemIndex(1);
        // Mirrors by hand what the controls show. The expected sample is then made by FormatSQL
        // itself, so the test checks that the right options are passed on and does not depend on
        // the layout rules.
        TFormatOption shown = loaded;
        shown.ReserveTrans = 1;
        shown.ItemReturn = 1;
        EXPECT_EQ(d.txtFormat->text(), FormatSQL(d.SampleSQL, shown));
        // Without this line a sample that ignores these two options would pass the comparison
        // above.
        EXPECT_NE(d.txtFormat->text(), FormatSQL(d.SampleSQL, loaded));
        EXPECT_FALSE(d.rdoCommaPos->isEnabled());
        EXPECT_FALSE(d.rdoAndPos->isEnabled());
        EXPECT_TRUE(SameFormat(FormatOption, loaded));
        // Periods typed into the indent vanish; the sample takes the new indent.
        d.txtIndent->clear();
        d.txtIndent->setFocus();
        // Real key events are sent because the filtering belongs to typing. Of the three keys in
        // "1.5" the period is dropped, which leaves "15" and so an indent of 15.
        QTest::keyClicks(d.txtIndent, "1.5");
        EXPECT_EQ(d.txtIndent->text(), "15");
        shown.Indent = 15;
        EXPECT_EQ(d.txtFormat->text(), FormatSQL(d.SampleSQL, shown));
        EXPECT_TRUE(SameFormat(FormatOption, loaded));
        d.btnCancel->click();
    }));
    EXPECT_TRUE(SameFormat(FormatOption, loaded));
    // The counterpart to the cancelled run: the same kind of change followed by OK does reach the
    // global record.
    ASSERT_TRUE(Run([](TfrmOption& d) {
        d.rdoReservePos->SetItemIndex(1);
        d.btnOk->click();
    }));
    EXPECT_EQ(FormatOption.ReservePos, 1);
}

TEST_F(OptionDialog, TheSqlPlusProgramIsLookedForAtOpeningEvenWhenCancelled)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("bin");
    QFile program(home.path() + "/bin/sqlplus");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    // SetUp does not reset this global, so the test puts it back itself. Only EXPECT may be used
    // from here on, because a failing ASSERT would return before the last line restores it.
    const QString savedHome = OracleHomePath;
    OracleHomePath = home.path();
    zqOption.SQLPlus = "/no/such/sqlplus";
    EXPECT_FALSE(Run([](TfrmOption& d) { d.btnCancel->click(); }));
    // The path was replaced although the dialog was cancelled, so the lookup writes to the record
    // while the dialog opens and not as part of OK.
    EXPECT_EQ(zqOption.SQLPlus, home.path() + "/bin/sqlplus");
    OracleHomePath = QString();
    zqOption.SQLPlus = "/no/such/sqlplus";
    EXPECT_FALSE(Run([](TfrmOption& d) { d.btnCancel->click(); }));
    // With no Oracle home to search, the path to a missing program is cleared rather than kept.
    // That matters because OK refuses a SQL*Plus path that does not exist.
    EXPECT_EQ(zqOption.SQLPlus, "");
    OracleHomePath = savedHome;
}

TEST_F(OptionDialog, ATreeOrderChangeRebuildsEveryConnectionTreeAndNoChangeNone)
{
    server.Dictionary().User("HR").Table("JOBS", "JOB_ID VARCHAR2(10)").User("SCOTT").Table("EMP", "EMPNO NUMBER");
    auto* one = new TfrmObject("ORCL", "scott", "pw", 0);
    auto* two = new TfrmObject("ORCL", "hr", "pw", 0);
    zqOption.TreeSort = 0;
    zqOption.RowSelect = false;
    // Drops the statements sent while the two windows were opening, so the journal holds only what
    // OK causes.
    server.ClearJournal();
    ASSERT_TRUE(Run([](TfrmOption& d) {
        d.rdoSort->SetItemIndex(1);
        d.chkFind->setChecked(false);
        d.btnOk->click();
    }));
    // A set of session numbers counts connections and not statements. Two entries mean both
    // windows asked the server again, however many queries each of them sent.
    std::set<int> sessions;
    for (const auto& call : server.Calls())
        sessions.insert(call.session);
    EXPECT_EQ(sessions.size(), 2u);
    EXPECT_EQ(zqOption.TreeSort, 1);
    for (TfrmObject* form : {one, two}) {
        EXPECT_TRUE(form->btnTree2->isChecked());
        // isHidden tells whether the panel itself was hidden, whereas isVisible would also be
        // false merely because a parent is not shown.
        EXPECT_TRUE(form->pnlFind->isHidden());
    }
    EXPECT_EQ(server.Unanswered(), QStringList());
    server.ClearJournal();
    // The second OK finds the order already at 1, so no tree may be rebuilt and not one statement
    // sent.
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(server.Statements(), QStringList());
    EXPECT_EQ(zqOption.TreeSort, 1);
}

TEST_F(OptionDialog, TheKeyPageCapturesKeysByItsRules)
{
    Run([](TfrmOption& d) {
        TzqTreeView* tree = d.lstShortCut;
        // The node positions used below are fixed numbers, so a changed tree should stop the test
        // here and not let it go on with the wrong nodes.
        ASSERT_EQ(tree->TopCount(), 6);
        int actions = 0;
        for (int i = 0; i < tree->TopCount(); ++i)
            actions += tree->TopItem(i)->Count();
        EXPECT_EQ(actions, 72);
        TzqTreeNode* edit = tree->TopItem(1);
        EXPECT_EQ(edit->Text(), "编辑菜单");
        // An action without a key makes a good target: after a refused or ignored key it must
        // still show none.
        TzqTreeNode* selectMode = edit->Item(7); // 矩形选择模式(&B), no key
        TzqTreeNode* findNext = edit->Item(9);
        EXPECT_EQ(selectMode->Text(), "矩形选择模式(&B)");
        EXPECT_EQ(findNext->SubItems().value(0), "F3");
        EXPECT_EQ(edit->Item(14)->SubItems().value(0), "Ctrl+-");

        struct Case {
            TzqTreeNode* node;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString expected; // the node's key afterwards
            bool refused;     // the duplicate message showed
        };
        DialogResponder r;
        // Exactly two rows below run into a key already taken, and each of them brings up one
        // message.
        r.Answer(IDOK).Answer(IDOK);
        // The rows build on each other and must keep their order. F3 is refused while 查找下一个 holds
        // it, then Space clears that node, and the same F3 is accepted. On the way Shift+Ctrl+K is
        // replaced by F1, so a node holds one key at a time.
        const Case cases[] = {
            {selectMode, Qt::Key_A, Qt::NoModifier, "", false},        // a letter needs a modifier
            {selectMode, Qt::Key_A, Qt::ControlModifier, "", true},    // 全选 holds Ctrl+A
            {selectMode, Qt::Key_F3, Qt::NoModifier, "", true},        // 查找下一个 holds F3
            {selectMode, Qt::Key_F11, Qt::NoModifier, "", false},      // not on this page
            {selectMode, Qt::Key_Delete, Qt::NoModifier, "", false},
            {selectMode, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, "", false},
            {selectMode, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+K", false},
            {selectMode, Qt::Key_F1, Qt::NoModifier, "F1", false},
            {findNext, Qt::Key_Space, Qt::NoModifier, "", false},
            {selectMode, Qt::Key_F3, Qt::NoModifier, "F3", false},     // free now
            {edit, Qt::Key_Space, Qt::NoModifier, "", false},          // a group node has no key
        };
        int refusals = 0;
        for (const Case& c : cases) {
            tree->SetSelected(c.node);
            // The page takes a key when it is released, so a release without a press is enough.
            QTest::keyRelease(tree, c.key, c.modifiers);
            // value(0) gives an empty string when the node has no sub-items, so the same
            // comparison serves action nodes and the group node.
            EXPECT_EQ(c.node->SubItems().value(0), c.expected) << int(c.key);
            if (c.refused)
                ++refusals;
            // The count runs on over the rows, so a message shown for a key that should be
            // silently ignored fails at that row.
            EXPECT_EQ(r.Count(), refusals) << int(c.key);
        }
        EXPECT_EQ(r.Asked(0).text, "相同的快捷键已经存在。");
        // The comparison in the loop cannot tell an empty entry from no entry. Checking the list
        // itself shows that Space added nothing to the group node.
        EXPECT_EQ(edit->SubItems(), QStringList());
        d.btnCancel->click();
    });
    // Cancel stored nothing.
    EXPECT_EQ(A("actEditFindNext")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(A("actEditSelectMode")->shortcut().isEmpty());
}

TEST_F(OptionDialog, AKeyClearedWithSpaceLeavesTheMainWindowAndEveryConnectionWindow)
{
    auto* one = new TfrmObject("ORCL", "scott", "pw", 0);
    auto* two = new TfrmObject("ORCL", "hr", "pw", 0);
    // Makes sure the connection windows start with Ctrl+C; otherwise the empty shortcuts at the
    // end would prove nothing.
    ASSERT_EQ(one->Action("actCopy")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    ASSERT_TRUE(Run([](TfrmOption& d) {
        TzqTreeNode* copy = d.lstShortCut->TopItem(1)->Item(3);
        ASSERT_EQ(copy->Text(), "拷贝(&C)");
        d.lstShortCut->SetSelected(copy);
        QTest::keyRelease(d.lstShortCut, Qt::Key_Space);
        d.btnOk->click();
    }));
    // The main window and the connection windows each have their own copy action under different
    // names, so one cleared key has to be carried over to both kinds of window.
    EXPECT_TRUE(A("actEditCopy")->shortcut().isEmpty());
    EXPECT_TRUE(one->Action("actCopy")->shortcut().isEmpty());
    EXPECT_TRUE(two->Action("actCopy")->shortcut().isEmpty());
}

TEST_F(OptionDialog, FolderAndProgramButtonsTakeTheChosenPath)
{
    QTemporaryDir work;
    // The file is left empty and is never made executable. OK still accepts it, so the check on
    // the SQL*Plus path looks only for its existence.
    QFile program(work.path() + "/sqlplus");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    responder.AnswerWith([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmOption&>(d);
        // The choosers open while the answer for the options dialog is still running, so they get
        // their own responder. Its three answers match the order of the clicks below: folder,
        // program, cancel.
        DialogResponder files;
        QString caption;
        files.AnswerWith([&](QDialog& f) {
            caption = f.windowTitle();
            auto& chooser = dynamic_cast<QFileDialog&>(f);
            chooser.setDirectory(work.path());
            chooser.selectFile(work.path());
            f.accept();
        });
        files.AnswerWith([&](QDialog& f) {
            auto& chooser = dynamic_cast<QFileDialog&>(f);
            EXPECT_EQ(chooser.nameFilters(), QStringList({"所有文件(*)"}));
            chooser.selectFile(work.path() + "/sqlplus");
            f.accept();
        });
        files.AnswerWith([](QDialog& f) { f.reject(); });
        // The click returns after the chooser has closed, so the caption and the edit can be
        // checked at once.
        dialog.btnTempDir->click();
        EXPECT_EQ(caption, "请选择工作文件的位置。");
        // The edit shows the folder as chosen; the trailing slash is added only when OK stores it.
        EXPECT_EQ(dialog.txtTempDir->text(), work.path());
        dialog.btnSQLPlus->click();
        EXPECT_EQ(dialog.txtSQLPlus->text(), work.path() + "/sqlplus");
        // Cancelling the chooser keeps what the edit held.
        dialog.btnExcelDir->click();
        EXPECT_EQ(dialog.txtExcelDir->text(), "/tmp/excel/");
        dialog.btnOk->click();
    });
    ASSERT_TRUE(TfrmOption::ShowWindow());
    EXPECT_EQ(zqOption.TempDir, work.path() + "/");
    EXPECT_EQ(zqOption.SQLPlus, work.path() + "/sqlplus");
}

} // namespace
