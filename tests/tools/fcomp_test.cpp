// The object comparison window on the test server, as a user drives it: opened from the tool
// menu, the start checks, one connection with two schemas and two connections, the result boxes,
// opening a row's object on each side, the script options after an error and after Esc, the
// workbook and the clipboard, and the window closing with a side's connection.

#include "tools/fcomp.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/fieldfit.h"
#include "support/objectlists.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Fixture for the comparison window. SetUp gives the test server two users, DEV and TST, whose
// views produce one pair of each kind, and connects as SCOTT. A test then opens the window with
// Open, picks schemas with Choose, compares with Run and reads the list with Rows. ScriptOption,
// CompOption and zqOption are globals shared with the window, so they are saved here and put back
// in TearDown.
class CompWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        // Copied before anything below writes to the globals, so TearDown restores what was there
        // before the test.
        savedScript = ScriptOption;
        savedComp = CompOption;
        savedOption = zqOption;
        ShownMainWindow::SetUp();
        zqtest::AnswerEmptyObjectLists(server);
        // V_SAME has one text under both users, V_DIFF selects 1 in DEV and 2 in TST, and V_DEV
        // and V_TST exist on one side. Comparing DEV with TST therefore gives four rows, one for
        // each result.
        server.Dictionary()
            .User("DEV")
            .View("V_DEV", "ID NUMBER", "SELECT 1 ID FROM DUAL")
            .View("V_DIFF", "ID NUMBER", "SELECT 1 ID FROM DUAL")
            .View("V_SAME", "ID NUMBER", "SELECT 1 ID FROM DUAL")
            .User("TST")
            .View("V_DIFF", "ID NUMBER", "SELECT 2 ID FROM DUAL")
            .View("V_SAME", "ID NUMBER", "SELECT 1 ID FROM DUAL")
            .View("V_TST", "ID NUMBER", "SELECT 1 ID FROM DUAL");
        // Scripts name their schema, the index scripts come with their tables, rows are scripted:
        // a comparison must change all three for its run only.
        ScriptOption.Owner = 0;
        ScriptOption.Index = true;
        ScriptOption.Insert = true;
        // All four result boxes start ticked, so no row is filtered out until a test clears a box.
        CompOption = TCompOption{true, true, true, true};
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }
    void TearDown() override
    {
        // The main window goes first: whatever its windows still write to the options while
        // closing is then overwritten by the saved values.
        main.reset();
        ScriptOption = savedScript;
        CompOption = savedComp;
        zqOption = savedOption;
    }

    // Triggers the menu action and returns the comparison window that stands last among the main
    // window's children, or null when there is none. The callers assert the result before using
    // it.
    TfrmComp* Open()
    {
        QAction* action = A("actViewComp");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        TfrmComp* found = nullptr;
        // There is no break: with two comparison windows open the later one in the list wins,
        // which is how a test gets hold of the second.
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmComp*>(child))
                found = w;
        return found;
    }

    // The views of DEV against those of TST.
    static void Choose(TfrmComp* w, const QString& schema1, const QString& schema2)
    {
        // Button 2 is the view kind; other kinds already pressed stay pressed. The schema boxes
        // take free text, so a test can also name a schema that does not exist, such as NOBODY.
        w->btnKinds[2]->setChecked(true); // 视图
        w->cmbSchema1->setEditText(schema1);
        w->cmbSchema2->setEditText(schema2);
    }

    // Runs a comparison, answering OK to every message it shows; the messages.
    static QStringList Run(TfrmComp* w, int messages = 1)
    {
        // The answers must be queued before the trigger, because the messages are modal and appear
        // while trigger() is still running. The returned texts come from what was really asked,
        // not from the number of answers queued.
        DialogResponder r;
        for (int i = 0; i < messages; ++i)
            r.Answer(IDOK);
        w->actExec->trigger();
        QStringList texts;
        for (int i = 0; i < r.Count(); ++i)
            texts << r.Asked(i).text;
        return texts;
    }

    static QStringList Rows(const TfrmComp* w)
    {
        // One string per row in list order: name, schema, type and result joined by "|", as in
        // "V_SAME|DEV|VIEW|内容一致".
        QStringList rows;
        for (int i = 0; i < w->lstComp->Count(); ++i) {
            const TzqListItem& item = w->lstComp->Item(i);
            rows << item.Caption + "|" + item.SubItems.join("|");
        }
        return rows;
    }

    // What the dictionary answers to a call a rule intercepts.
    zqtest::Reply FromDictionary(const zqtest::Call& call)
    {
        // A rule set with OnMatch takes over the matching statements, so a test that tampers with
        // one call passes the others through here. A statement the dictionary has no result for
        // gets Oracle's error 942.
        zqtest::Reply reply;
        reply.result = server.Dictionary().Answer(call.sql, call.binds, {"SCOTT", "11.2.0.1.0", {}, "orcl", 101, false});
        if (!reply.result) {
            reply.errorCode = 942;
            reply.errorText = "ORA-00942: table or view does not exist";
        }
        return reply;
    }

    void ExpectScriptOptionsRestored() const
    {
        // These are the values SetUp assigned. They must hold after a finished run, after a lost
        // connection and after Esc, since a run changes the options while it works.
        EXPECT_EQ(ScriptOption.Owner, 0);
        EXPECT_TRUE(ScriptOption.Index);
        EXPECT_TRUE(ScriptOption.Insert);
    }

    TScriptOption savedScript;
    TCompOption savedComp;
    TzqOption savedOption;
    // Not deleted by the fixture; the tests use its Session() to tell which connection a side is
    // on.
    TfrmObject* conn = nullptr;
};

// Checks the state the window opens in: both sides on the current connection, no schema
// restriction, the result boxes taken from CompOption, no kind pressed and the output actions
// disabled.
TEST_F(CompWindow, OpensFromTheToolMenuOnTheCurrentConnection)
{
    // The fields are equal, different, only on side 1 and only on side 2. Alternating values make
    // a swap of two neighbouring boxes show up.
    CompOption = TCompOption{true, false, true, false};
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "对象比较");
    EXPECT_EQ(w->OwnerForm(), conn->Session());
    EXPECT_EQ(w->OwnerForm2(), conn->Session());
    EXPECT_EQ(w->cmbDBName1->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(w->cmbDBName2->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(w->cmbSchema1->currentText(), "(全部)");
    EXPECT_EQ(w->cmbSchema2->currentText(), "(全部)");
    // At the size the window opens with, its boxes show a long name whole.
    for (QWidget* box : std::initializer_list<QWidget*>{w->cmbDBName1, w->cmbDBName2, w->cmbSchema1, w->cmbSchema2})
        EXPECT_TRUE(zqtest::ShowsWhole(box, zqtest::kLongName)) << box->objectName().toStdString() << " " << box->width();
    EXPECT_EQ(QList<bool>({w->chkEqurl->isChecked(), w->chkNotEqurl->isChecked(), w->chkOnly1->isChecked(),
                           w->chkOnly2->isChecked()}),
              QList<bool>({true, false, true, false}));
    EXPECT_EQ(w->btnKinds.size(), 21);
    EXPECT_EQ(w->btnKinds[20]->toolTip(), "库");
    EXPECT_TRUE(w->CheckedKinds().isEmpty());
    // Nothing to put out yet.
    EXPECT_FALSE(w->actOutput->isEnabled());
    EXPECT_FALSE(w->actExcel->isEnabled());
    EXPECT_FALSE(w->actCopy->isEnabled());
    // Every call opens another window.
    TfrmComp* second = Open();
    // Open returns the last comparison window, so an action that merely reused the first one would
    // give w again and fail here.
    EXPECT_NE(second, w);
}

// Each refused start must show its own message, put the focus on the control to correct and send
// nothing to the server.
TEST_F(CompWindow, StartChecksRefuseWithTheFocusOnTheControl)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    // The order matters, as every case builds on the one before: it repairs the input just refused
    // and leaves the next check to fail. The last one has DEV on both sides of one connection, so
    // an object would be compared with itself.
    struct {
        std::function<void()> set;
        QString message;
        QWidget* focus;
    } const cases[] = {
        {[w] {
             for (QCheckBox* c : {w->chkEqurl, w->chkNotEqurl, w->chkOnly1, w->chkOnly2})
                 c->setChecked(false);
         },
         "请指定显示对象的条件。", w->chkEqurl},
        {[w] {
             w->chkOnly2->setChecked(true);
             // Two blanks count as no schema, just like the empty text used for side 2.
             w->cmbSchema1->setEditText("  ");
         },
         "请指定显示对象1的SCHEMA。", w->cmbSchema1},
        {[w] {
             w->cmbSchema1->setEditText("DEV");
             w->cmbSchema2->setEditText("");
         },
         "请指定显示对象2的SCHEMA。", w->cmbSchema2},
        {[w] { w->cmbSchema2->setEditText("DEV"); }, "在同一位置显示比较对象。", w->cmbSchema1},
    };
    for (const auto& c : cases) {
        c.set();
        // Emptied for each case, so a statement found below can only come from the run being
        // refused.
        server.ClearJournal();
        EXPECT_EQ(Run(w), QStringList({c.message}));
        // focusWidget() of the window names the child that holds its focus even when the window is
        // not the active one, so the check does not depend on the desktop.
        EXPECT_EQ(w->focusWidget(), c.focus) << c.message.toStdString();
        EXPECT_TRUE(server.Statements().isEmpty()) << "nothing was listed";
    }

    // A second logon of the same user to the same database reads apart in the box, but is the
    // same place.
    auto* again = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    zqtest::WaitForTree(again);
    // The row is looked up by session, because both entries stand for SCOTT on ORCL and differ
    // only in the "(2)" after the second. Side 1 still holds DEV from the cases above.
    w->cmbDBName2->setCurrentIndex(ConnectionIndex(w->cmbDBName2, again->Session()));
    ASSERT_EQ(w->cmbDBName2->currentText(), "SCOTT @ ORCL (2)");
    ASSERT_EQ(w->OwnerForm2(), again->Session());
    w->cmbSchema2->setEditText("DEV");
    EXPECT_EQ(Run(w), QStringList({"在同一位置显示比较对象。"}));
}

// Pairs found on both sides are listed before the one-side objects, here V_SAME, V_DIFF, V_DEV,
// V_TST. Other tests rely on this order when they address row 1 or 3 or interrupt the second pair.
// A pair's row shows the schema of side 1.
TEST_F(CompWindow, ComparesTwoSchemasOfOneConnection)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    server.ClearJournal();
    EXPECT_EQ(Run(w), QStringList({"对象比较结束。"}));
    EXPECT_TRUE(server.Statements().contains("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE "
                                             "= 'VIEW'\n AND OWNER = 'TST'\nORDER BY 1, 2, 3"));
    // The same view under two owners is the same: the scripts name no schema.
    EXPECT_EQ(Rows(w), QStringList({"V_SAME|DEV|VIEW|内容一致", "V_DIFF|DEV|VIEW|内容不一致",
                                    "V_DEV|DEV|VIEW|只存在于比较对象1中", "V_TST|TST|VIEW|只存在于比较对象2中"}));
    EXPECT_EQ(w->lstComp->Item(0).ImageIndex, 47);
    ExpectScriptOptionsRestored();
    EXPECT_TRUE(w->actExcel->isEnabled());
    EXPECT_TRUE(w->actCopy->isEnabled());

    // The result boxes filter the rows and are kept in the options.
    w->chkEqurl->setChecked(false);
    // With the one-side boxes off as well, just the differing pair is left of the four rows.
    w->chkOnly1->setChecked(false);
    w->chkOnly2->setChecked(false);
    Run(w);
    EXPECT_EQ(Rows(w), QStringList({"V_DIFF|DEV|VIEW|内容不一致"}));
    EXPECT_FALSE(CompOption.Equrl);
    EXPECT_TRUE(CompOption.NotEqurl);

    // A schema without such objects: an empty list and a message that says so.
    w->chkOnly2->setChecked(true);
    // The dictionary has no user NOBODY, so side 1 comes back empty and the end message gains a
    // second line naming that side.
    Choose(w, "NOBODY", "TST");
    const QStringList shown = Run(w);
    EXPECT_EQ(shown, QStringList({"对象比较结束。\n比较对象1中没有所选类型的对象。"}));
    // V_DIFF, V_SAME and V_TST now have no partner. They show because the box for side 2 was
    // ticked again before this run.
    EXPECT_EQ(Rows(w).size(), 3) << "the views of TST alone";
}

TEST_F(CompWindow, BlanksAtLineEndsAreADifferenceAndTheEndClearsTheEscHint)
{
    // Adds to the users made in SetUp, whose views stay. The two texts of V_BLANK differ by
    // nothing but two spaces before the line break.
    server.Dictionary()
        .User("DEV")
        .View("V_BLANK", "ID NUMBER", "SELECT 1 ID\nFROM DUAL")
        .User("TST")
        .View("V_BLANK", "ID NUMBER", "SELECT 1 ID  \nFROM DUAL");
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    // Keeps V_DEV and V_TST out of the list, leaving the three pairs.
    w->chkOnly1->setChecked(false);
    w->chkOnly2->setChecked(false);
    QString statusAtTheEnd;
    DialogResponder r;
    // The callback runs while the end message is open, the one moment at which the status bar
    // behind it can be read. It has to close the dialog itself, or trigger() would not return.
    r.AnswerWith([&](QDialog& d) {
        statusAtTheEnd = main->stsMain->PanelText(2);
        d.accept();
    });
    w->actExec->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "对象比较结束。");
    // Blanks at a line end make the scripts differ; the same text is the same.
    EXPECT_EQ(Rows(w), QStringList({"V_SAME|DEV|VIEW|内容一致", "V_DIFF|DEV|VIEW|内容不一致", "V_BLANK|DEV|VIEW|内容不一致"}));
    // The Esc hint goes with the run: neither the end message nor the window after it shows it.
    EXPECT_FALSE(statusAtTheEnd.contains("按[ESC]键就会中断处理")) << statusAtTheEnd.toStdString();
    EXPECT_FALSE(main->stsMain->PanelText(2).contains("按[ESC]键就会中断处理"));
}

// One side is moved to another connection, both sides are listed, and then the connection of side
// 2 is closed under the window.
TEST_F(CompWindow, ComparesTwoConnectionsAndClosesWithEither)
{
    auto* hr = new TfrmObject("ORCL", "HR", "hr", 0);
    zqtest::WaitForTree(hr);
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    // The window opens on the newest connection, HR, for both sides. Selecting SCOTT for side 1
    // must leave side 2 where it is.
    EXPECT_EQ(w->OwnerForm(), hr->Session());
    w->cmbDBName1->setCurrentIndex(w->cmbDBName1->findText("SCOTT @ ORCL"));
    EXPECT_EQ(w->OwnerForm(), conn->Session());
    EXPECT_EQ(w->OwnerForm2(), hr->Session());
    // The same schema on two connections: compared with its owner, object for object.
    Choose(w, "DEV", "DEV");
    server.ClearJournal();
    EXPECT_EQ(Run(w), QStringList({"对象比较结束。"}));
    EXPECT_EQ(Rows(w), QStringList({"V_SAME|DEV|VIEW|内容一致", "V_DIFF|DEV|VIEW|内容一致", "V_DEV|DEV|VIEW|内容一致"}));
    // Collects the sessions that sent the listing of views. Two different numbers mean each side
    // used its own connection; with one number both sides would have been read from the same
    // place.
    QSet<int> sessions;
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.contains("OBJECT_TYPE = 'VIEW'"))
            sessions << call.session;
    EXPECT_EQ(sessions.size(), 2) << "each side listed on its own connection";

    // The connection of side 2 closes: so does the comparison.
    QPointer<TfrmComp> guard(w);
    hr->parentWidget()->close();
    // The guard turns null when the window is destroyed, so the wait never touches a deleted
    // object. Hidden or destroyed both count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, zqtest::kWaitMs));
}

// Uses the row order of a DEV against TST run: row 1 is V_DIFF, found on both sides, and row 3 is
// V_TST, found on side 2.
TEST_F(CompWindow, OpensARowsObjectOnEachSide)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    Run(w);
    // Object windows are recognised by their caption, which starts with the type; the list follows
    // the order of the main window's children.
    const auto titles = [this] {
        QStringList t;
        for (QWidget* child : main->ChildWindows())
            if (child->windowTitle().startsWith("VIEW - "))
                t << child->windowTitle();
        return t;
    };
    // A row of side 2 alone opens nothing on side 1.
    w->lstComp->SetSelected(3, true);
    w->mnuOpen1->trigger();
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(w->lstComp->SelCount(), 0) << "deselected all the same";
    // The differing view, on both sides.
    w->lstComp->SetSelected(1, true);
    w->mnuOpen->trigger();
    // The row shows DEV, yet side 2 opens TST.V_DIFF: each side's window takes the schema of its
    // own side.
    EXPECT_EQ(titles(), QStringList({"VIEW - DEV.V_DIFF @ ORCL", "VIEW - TST.V_DIFF @ ORCL"}));
    w->lstComp->SetSelected(3, true);
    w->mnuOpen2->trigger();
    // The two V_DIFF windows are still open, hence contains and not a comparison of the whole
    // list.
    EXPECT_TRUE(titles().contains("VIEW - TST.V_TST @ ORCL"));
}

// V_SAME is compared before V_DIFF, so when the connection drops on V_DIFF one finished row is
// already in the list and must survive.
TEST_F(CompWindow, ALostConnectionEndsTheRunKeepingItsRows)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    // The second pair's script loses the connection.
    server.OnMatch("ALL_VIEWS").Answers([this](const zqtest::Call& call) {
        zqtest::Reply reply = FromDictionary(call);
        // The reply is otherwise the normal one; just the calls with V_DIFF among their binds lose
        // the connection.
        reply.dropConnection = call.binds.values().contains("V_DIFF");
        return reply;
    });
    const QStringList shown = Run(w);
    // One message in total: the loss is reported and the usual end message does not follow. Stops
    // here otherwise, as shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("连接已断开")) << shown[0].toStdString();
    EXPECT_EQ(Rows(w), QStringList({"V_SAME|DEV|VIEW|内容一致"}));
    ExpectScriptOptionsRestored();
}

TEST_F(CompWindow, EscEndsTheRunKeepingItsRows)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    // Esc is pressed while the second pair is scripted.
    server.OnMatch("ALL_VIEWS").Answers([this, w](const zqtest::Call& call) {
        // The key press is left to a zero timer, so it arrives from the event loop and not from
        // inside the server's answer. The run has to process events between its steps to notice
        // it.
        if (call.binds.values().contains("V_DIFF"))
            QTimer::singleShot(0, qApp, [w] {
                // Sent straight to the list, so it needs neither the focus nor an active window.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(w->lstComp, &key);
            });
        return FromDictionary(call);
    });
    EXPECT_EQ(Run(w, 0), QStringList()) << "no end message";
    EXPECT_EQ(Rows(w).mid(0, 1), QStringList({"V_SAME|DEV|VIEW|内容一致"}));
    // V_DIFF may or may not be finished when the key arrives, so one or two rows are right. A
    // third could only be a one-side row, which an interrupted run must not add.
    EXPECT_LE(Rows(w).size(), 2) << "no one-side rows";
    ExpectScriptOptionsRestored();
}

TEST_F(CompWindow, ADefinitionThatCannotBeReadIsNotComparedAndSaysWhy)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    server.OnMatch("ALL_VIEWS").Answers([this](const zqtest::Call& call) {
        // Refuses the text of V_SAME for TST alone; DEV's copy and the other views are still
        // answered from the dictionary.
        if (call.binds.values().contains("TST") && call.binds.values().contains("V_SAME")) {
            zqtest::Reply refused;
            refused.errorCode = 1031;
            refused.errorText = "ORA-01031: insufficient privileges";
            return refused;
        }
        return FromDictionary(call);
    });
    Run(w);
    const QStringList rows = Rows(w);
    // Asserted because the position found next is used as a row index, and indexOf gives -1 for a
    // missing text.
    ASSERT_TRUE(rows.contains("V_SAME|DEV|VIEW|无法比较")) << rows.join(", ").toStdString();
    const int row = int(rows.indexOf("V_SAME|DEV|VIEW|无法比较"));
    // The row's Data carries the reason, led by the side it comes from.
    EXPECT_TRUE(w->lstComp->Item(row).Data.toString().startsWith("比较对象2：ORA-01031"))
        << w->lstComp->Item(row).Data.toString().toStdString();
}

TEST_F(CompWindow, KindsWithoutScriptsCannotBeCompared)
{
    // The class exists under both users, so the two form a pair and the row cannot be mistaken for
    // a one-side object.
    server.Dictionary().User("DEV").Object("JAVA CLASS", "Hello").User("TST").Object("JAVA CLASS", "Hello");
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    w->btnKinds[4]->setChecked(true); // JAVA类
    w->cmbSchema1->setEditText("DEV");
    w->cmbSchema2->setEditText("TST");
    Run(w);
    EXPECT_EQ(Rows(w), QStringList({"Hello|DEV|JAVA CLASS|无法比较"}));
    // Both sides failed, so both reasons are kept, side 1 first, separated by a line break.
    EXPECT_EQ(w->lstComp->Item(0).Data.toString(),
              "比较对象1：这种对象不能生成脚本。\n比较对象2：这种对象不能生成脚本。");
}

// Takes the same five rows, four compared and one added by hand, through the workbook, the
// clipboard with commas and the clipboard with tabs.
TEST_F(CompWindow, ResultGoesToAWorkbookAndTheClipboard)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    Choose(w, "DEV", "TST");
    Run(w);
    // A name holding the separator is quoted.
    w->lstComp->AddItem("A,B", {"DEV", "VIEW", "内容一致"}, 47);

    QTemporaryDir dir;
    zqOption.ExcelDir = dir.path() + "/";
    // A folder below ExcelDir, so that the check further down can tell whether the option followed
    // the file really chosen.
    const QString target = dir.path() + "/sub/cmp.xlsx";
    QString proposed;
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            // The first dialog of the export is the file dialog. It is accepted through the
            // QDialog reference because accept() is protected in QFileDialog.
            auto& dialog = static_cast<QFileDialog&>(d);
            proposed = dialog.selectedFiles().value(0);
            dialog.selectFile(target);
            d.accept();
        });
        r.Answer(IDOK);
        w->actExcel->trigger();
        EXPECT_EQ(r.Asked(1).text, "已经输出到文件。");
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(), "OBJECTCOMP" + zqOption.ExcelExt.toLower());
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/sub/");
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    // Row 0 holds the headings, so list row n is sheet row n + 1: V_DIFF, row 1 of the list, is in
    // row 2, and the added "A,B" is in row 5.
    EXPECT_EQ(sheet.Cell(0, 0), "对象名");
    EXPECT_EQ(sheet.Cell(0, 1), "SCHEMA");
    EXPECT_EQ(sheet.Cell(0, 2), "类型");
    EXPECT_EQ(sheet.Cell(0, 3), "比较结果");
    EXPECT_EQ(sheet.Cell(2, 0), "V_DIFF");
    EXPECT_EQ(sheet.Cell(2, 3), "内容不一致");
    EXPECT_EQ(sheet.Cell(5, 0), "A,B");
    // Six rows, the headings and five objects, of four columns each, and nothing beyond them.
    EXPECT_EQ(sheet.cells.size(), 6 * 4);

    zqOption.PasteDialog = true;
    zqOption.PasteColumn = 0;
    {
        DialogResponder r;
        // Yes with the box ticked asks for commas; the second answer is for the message that the
        // copy is done.
        r.Answer(IDYES, {true});
        r.Answer(IDOK);
        w->actCopy->trigger();
        EXPECT_EQ(r.Asked(0).text, "将结果复制到剪贴板上吗？");
        EXPECT_EQ(r.Asked(0).checks, QStringList({"用逗号区分开(未被核对时，用横线区分开)"}));
        EXPECT_EQ(r.Asked(1).text, "已经输出到剪贴板。");
    }
    // The choice is remembered: 1 stands for commas, 0 for tabs.
    EXPECT_EQ(zqOption.PasteColumn, 1);
    const QString text = QApplication::clipboard()->text();
    // The clipboard gets no heading row, and each row ends in CR LF, the last one included.
    EXPECT_TRUE(text.startsWith("V_SAME,DEV,VIEW,内容一致\r\nV_DIFF,DEV,VIEW,内容不一致\r\n"));
    EXPECT_TRUE(text.endsWith("\"A,B\",DEV,VIEW,内容一致\r\n"));

    // Without the question, by the option: TAB.
    zqOption.PasteDialog = false;
    // Put back to 0, since the answer above left it at 1.
    zqOption.PasteColumn = 0;
    {
        DialogResponder r;
        r.Answer(IDOK);
        w->actCopy->trigger();
    }
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("V_SAME\tDEV\tVIEW\t内容一致\r\n"));
}

TEST_F(CompWindow, KeepsItsSize)
{
    TfrmComp* w = Open();
    ASSERT_TRUE(w);
    w->parentWidget()->resize(700, 500);
    // Read back instead of taking 700 by 500 for granted, and read before close(), after which the
    // window may be gone.
    const QSize size = w->parentWidget()->size();
    w->close();
    QTest::qWait(10);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\COMP", false));
    // The default of 0 makes a missing value fail the comparison.
    EXPECT_EQ(reg.GetInteger("Width", 0), size.width());
    EXPECT_EQ(reg.GetInteger("Height", 0), size.height());
}

} // namespace
