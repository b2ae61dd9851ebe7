// The user-command editor as a user meets it from the Tools menu: creating a command with its
// shortcut and running it at once, renaming and deleting, the questions on switching and closing,
// refused names and keys, and files that cannot be read.

#include "tools/fusrcmd.h"

#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqeditopt.h"
#include "core/zqsub.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/zqtest.h"
#include "tools/menudialog.h"
#include "tools/zqcmddoc.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

// Runs the editor over a main window with an object window. Inside the lambdas given to Open, w is
// the editor and hides the fixture's member of that name.
class UserCommandEditor : public zqtest::ObjectWindowTest {
protected:
    // Opens the editor from the Tools menu and lets act work on it; closing it afterwards may ask
    // questions, answered by closeAnswers.
    void Open(const std::function<void(TfrmUserCommand&)>& act, const QList<int>& closeAnswers = {})
    {
        zqtest::OpenFromMenu<TfrmUserCommand>(r, *main, "actToolCommandSetup", act, closeAnswers);
    }
    static void Type(QWidget* w, const QString& text)
    {
        // Real key events, so the field's own handling of typed letters takes part, which setText
        // would not show in the same way.
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void SetName(TfrmUserCommand& w, const QString& name)
    {
        // The field is emptied by keys as well. For an empty name nothing is typed afterwards and
        // the field stays empty, which is how the missing name is tested.
        w.txtName->selectAll();
        QTest::keyClick(w.txtName, Qt::Key_Delete);
        Type(w.txtName, name);
    }
    static QStringList Listed(const TfrmUserCommand& w)
    {
        QStringList names;
        for (int i = 0; i < w.lstCommand->count(); ++i)
            names << w.lstCommand->item(i)->text();
        return names;
    }
    QStringList Menu() const
    {
        QStringList names;
        // Only entries that carry a command name count; separators and the menu's fixed entries
        // are left out.
        for (QAction* a : main->mnuCommandMenu->actions())
            if (!a->isSeparator() && a->property("zqCommand").isValid())
                names << a->property("zqCommand").toString();
        return names;
    }
    static void WriteCmd(const QString& name, const QByteArray& bytes)
    {
        // The folder need not exist before the first command is saved. Files written here bypass
        // the editor, so a menu already built does not know them.
        QDir().mkpath(UserCommandFolder());
        QFile f(UserCommandFolder() + name + ".cmd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static TUserCommandDoc Read(const QString& name)
    {
        TUserCommandDoc c;
        // A non-fatal check, as a fatal one cannot be used in a function that returns a value.
        // After a failure the caller gets the document as far as it was filled.
        EXPECT_TRUE(ReadUserCommandDoc(UserCommandFolder() + name + ".cmd", c)) << name.toStdString();
        return c;
    }

    DialogResponder r;
};

TEST_F(UserCommandEditor, ANewCommandWithItsShortcutRunsAtOnce)
{
    AddRow("EMP", "SCOTT", "表", 45);
    // The selected row supplies the placeholders when the command runs later: &0 becomes EMP and
    // &1 becomes SCOTT.
    w->lstObject->SetSelected(0, true);
    Open([&](TfrmUserCommand& w) {
        EXPECT_EQ(w.windowTitle(), "用户定义命令");
        EXPECT_EQ(w.lstCommand->count(), 0);
        EXPECT_FALSE(w.actAdd->isEnabled());
        Type(w.txtName, "count it");
        EXPECT_EQ(w.txtName->text(), "COUNT IT") << "typed letters become upper case";
        w.hotCommand->setFocus();
        QTest::keyClick(w.hotCommand, Qt::Key_F9, Qt::ControlModifier);
        // The Ctrl bit 0x4000 plus the key code 0x78 of F9: 16384 + 120 = 16504, the number
        // checked in the saved file below.
        EXPECT_EQ(w.hotCommand->Code(), 0x4000 + 0x78);
        w.txtSQL->setText("SELECT MAX(ROWNUM) FROM &1.&0");
        w.chkError->click();
        EXPECT_TRUE(w.actAdd->isEnabled());
        EXPECT_FALSE(w.actSave->isEnabled()) << "nothing selected";
        w.actAdd->trigger();
        EXPECT_EQ(Listed(w), QStringList({"COUNT IT"}));
        EXPECT_EQ(w.lstCommand->currentRow(), 0);
        EXPECT_FALSE(w.Modified());
        EXPECT_FALSE(w.actAdd->isEnabled());
        EXPECT_EQ(Menu(), QStringList({"COUNT IT"})) << "the menu follows the save at once";
    });
    // The one dialog counted is the editor itself. Closing asked nothing, because adding had
    // cleared the modified state.
    EXPECT_EQ(r.Count(), 1);
    const TUserCommandDoc saved = Read("COUNT IT");
    EXPECT_EQ(saved.ShortCut, 16504);
    EXPECT_TRUE(saved.Error);
    EXPECT_FALSE(saved.Dialog || saved.SQLWindow);
    EXPECT_EQ(saved.Seq, 0) << "an empty number field";

    // The key runs it on the selected object.
    server.OnMatch("^SELECT MAX").Returns("N NUMBER", {{14}});
    r.Answer(IDOK);
    main->activateWindow();
    // A shortcut is delivered only in the active window, and the editor had the activation until
    // it closed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F9, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() == 2; }, zqtest::kWaitMs));
    QStringList sent;
    for (const QString& s : server.Statements())
        if (s.startsWith("SELECT MAX(ROWNUM)"))
            sent << s;
    // One statement and no more: a key bound twice after the save would send it twice or not at
    // all.
    EXPECT_EQ(sent, QStringList({"SELECT MAX(ROWNUM) FROM SCOTT.EMP"}));
}

TEST_F(UserCommandEditor, RenameEditAndDelete)
{
    // DIALOG is 5 to show that a value other than 1 also counts as set. The line break is written
    // as character references, since an XML parser turns a raw one inside an attribute into a
    // space.
    WriteCmd("B", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="2" SHORTCUT="0" DIALOG="5" SQLWINDOW="0" ERROR="0" SQL="COMMIT&#13;&#10;"/></ZQDOC>)");
    WriteCmd("A", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="2" SQL="ROLLBACK"/></ZQDOC>)");
    WriteCmd("C", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="1" SQL="SELECT 1 FROM DUAL"/></ZQDOC>)");
    // The files were written behind the program's back, so its command list is read anew.
    main->SetCommandList();
    Open([&](TfrmUserCommand& w) {
        // Sorted by SEQ with an exchange sort, which does not keep the order of equals. From A(2),
        // B(2), C(1) the first pass swaps A with C and gives C, B, A.
        EXPECT_EQ(Listed(w), QStringList({"C", "B", "A"}));
        EXPECT_EQ(w.txtSeq->text(), "1");
        // B: the flag of 5 shows ticked and the SQL with its line break.
        w.lstCommand->setCurrentRow(1);
        EXPECT_TRUE(w.chkDialog->isChecked());
        EXPECT_EQ(w.txtSQL->text(), "COMMIT\r\n");
        EXPECT_FALSE(w.actSave->isEnabled());
        w.chkError->click();
        EXPECT_TRUE(w.actSave->isEnabled());
        w.actSave->trigger();
        // Read from disk, so this proves that the tick was saved and that the number and line
        // break survived the round trip.
        const TUserCommandDoc b = Read("B");
        EXPECT_TRUE(b.Error && b.Dialog);
        EXPECT_EQ(b.Seq, 2);
        EXPECT_EQ(b.SQL, "COMMIT\r\n");

        // A new name: save is off, add stores it under the new name; deleting the old one ends the rename.
        SetName(w, "b2");
        EXPECT_FALSE(w.actSave->isEnabled());
        w.actAdd->trigger();
        // B2 took over B's number 2. From A(2), B(2), B2(2), C(1) the swap of A and C leaves C, B,
        // B2, A.
        EXPECT_EQ(Listed(w), QStringList({"C", "B", "B2", "A"})) << "by name, then the exchange sort";
        EXPECT_TRUE(QFile::exists(UserCommandFolder() + "B2.cmd"));
        EXPECT_EQ(w.lstCommand->currentItem()->text(), "B2");
        // Looked up by name, as adding has reordered the list. Nothing is pending after the add,
        // so the switch asks no question.
        w.lstCommand->setCurrentRow(Listed(w).indexOf("B"));
        r.Answer(IDYES);
        w.actDelete->trigger();
        // The editor window is itself dialog 0, so the first question asked inside it is number 1.
        EXPECT_EQ(r.Asked(1).text, "删除被选中的指令吗？");
        EXPECT_EQ(r.Asked(1).defaultButton, IDNO);
        EXPECT_FALSE(QFile::exists(UserCommandFolder() + "B.cmd"));
        EXPECT_FALSE(Listed(w).contains("B"));
        EXPECT_FALSE(Menu().contains("B"));
        EXPECT_TRUE(Menu().contains("B2"));
        // Refresh drops an edit.
        w.txtSQL->setText("changed");
        r.Answer(IDYES);
        w.actRefresh->trigger();
        EXPECT_EQ(r.Asked(2).text, "取消所有的变更吗？");
        EXPECT_EQ(r.Asked(2).defaultButton, IDNO) << "Return keeps the edit";
        EXPECT_FALSE(w.Modified());
    });
}

TEST_F(UserCommandEditor, EverySavePathRefusesDuplicatesBadNamesAndTakenKeys)
{
    WriteCmd("A", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="1" SHORTCUT="16500" SQL="ROLLBACK"/></ZQDOC>)");
    WriteCmd("B", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="2" SQL="COMMIT"/></ZQDOC>)");
    // The bytes of A before anything is tried, compared at the end to prove that no refused save
    // touched the file.
    const QByteArray a = [] {
        QFile f(UserCommandFolder() + "A.cmd");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A key of the main window's menus.
    QKeySequence taken;
    // Keys without a code are passed over, since the key field could not hold them and the check
    // would test nothing.
    for (QAction* action : main->Actions())
        if (!action->shortcut().isEmpty() && ShortCutToCode(action->shortcut()) != 0)
            taken = action->shortcut();
    ASSERT_FALSE(taken.isEmpty());

    Open(
        [&](TfrmUserCommand& w) {
            w.lstCommand->setCurrentRow(1); // B
            // Each row has one fault. "a" becomes A while typed and so meets the existing command;
            // "X/Y" and ".." would otherwise lead to paths outside a plain file name; 16500 is the
            // key stored in A. The last two rows expect the message about the key although B is an
            // existing name.
            const struct {
                QString name;
                int key;
                QString message;
            } refused[] = {
                {"a", 0, "同名指令已存在。"},
                {"X/Y", 0, "请输入不含 / \\ : * ? \" < > | 且不以 . 开头的名称。"},
                {"..", 0, "请输入不含 / \\ : * ? \" < > | 且不以 . 开头的名称。"},
                {"", 0, "请输入名称。"},
                {"B", ShortCutToCode(taken), "相同的快捷键已经存在。"},
                {"B", 16500, "相同的快捷键已经存在。"},
            };
            for (const auto& c : refused) {
                SetName(w, c.name);
                w.hotCommand->SetCode(c.key);
                r.Answer(IDOK);
                w.actAdd->trigger();
                EXPECT_EQ(r.Asked(r.Count() - 1).text, c.message) << c.name.toStdString();
                // The refused input has to stay as an unsaved edit, and the next row starts from
                // it.
                EXPECT_TRUE(w.Modified());
            }
            // The switching question saves under the same checks: A is not overwritten.
            SetName(w, "A");
            // Clears the taken key left by the last row, so that only the name can be refused.
            w.hotCommand->SetCode(0);
            // Two boxes follow one after the other: Yes to saving, then OK on the refusal.
            r.Answer(IDYES).Answer(IDOK);
            w.lstCommand->setCurrentRow(0);
            EXPECT_EQ(r.Asked(r.Count() - 2).text, "当前信息已被更改，需要重新登录吗？");
            EXPECT_EQ(r.Asked(r.Count() - 1).text, "同名指令已存在。");
            EXPECT_EQ(w.lstCommand->currentRow(), 1) << "the shown entry stays selected";
            EXPECT_EQ(w.txtName->text(), "A") << "the edit stays";
            // Cancel keeps it too; the closing question refuses the same and keeps the window open.
            r.Answer(IDCANCEL);
            w.lstCommand->setCurrentRow(0);
            EXPECT_EQ(w.lstCommand->currentRow(), 1);
            r.Answer(IDYES).Answer(IDOK);
            w.reject();
            // The edit is still pending when this function ends. The IDNO given to Open answers
            // the question on the final close, which drops it.
            EXPECT_TRUE(w.isVisible());
        },
        {IDNO});
    QFile f(UserCommandFolder() + "A.cmd");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), a);
    EXPECT_EQ(Read("B").SQL, "COMMIT");
}

TEST_F(UserCommandEditor, UnreadableFilesAreListedAndReportedWhenOpened)
{
    // Three kinds of file: a good one, one that is no XML at all, and one that is well formed but
    // carries another format version. Each bad file has its own message.
    WriteCmd("A", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="5" SQL="COMMIT"/></ZQDOC>)");
    WriteCmd("B", "not xml");
    WriteCmd("C", R"(<ZQDOC ZQDOC-VERSION="3"><USERCMD SEQ="1" SQL="COMMIT"/></ZQDOC>)");
    r.Answer(IDOK); // the first file's error, shown when the list opens; the window opens all the same
    Open([&](TfrmUserCommand& w) {
        // The unreadable files are still listed, ahead of A with its number 5, so the first entry
        // opened is a bad one.
        EXPECT_EQ(Listed(w), QStringList({"B", "C", "A"}));
        EXPECT_EQ(r.Asked(0).text, "不能识别指定文件的格式。"); // before the window itself
        EXPECT_EQ(r.Asked(0).flags & MB_ICONERROR, MB_ICONERROR);
        EXPECT_FALSE(w.Modified());
        r.Answer(IDOK);
        w.lstCommand->setCurrentRow(1);
        // The error of B was dialog 0 and the editor is dialog 1, so this one is number 2.
        EXPECT_EQ(r.Asked(2).text, "与该版本的文件不对应。");
        EXPECT_TRUE(w.txtSQL->text().isEmpty());
        // A good file still loads after two failures, and no question about changes comes up, as a
        // failed load leaves nothing modified.
        w.lstCommand->setCurrentRow(2);
        EXPECT_EQ(w.txtSQL->text(), "COMMIT");
        EXPECT_EQ(w.txtSeq->text(), "5");
    });
}

} // namespace
