// The Edit menu and the editor pop-up on the focused control: what is enabled, keys that reach a
// control once, find and replace, jump, SQL format, case and the opening of a named object.

#include "main/fmain.h"

#include "app/zqdialogs.h"
#include "app/zqfinddlg.h"
#include "controls/zqlistview.h"
#include "controls/zqdbgrid.h"
#include "controls/zqeditcmd.h"
#include "controls/zqmemo.h"
#include "controls/zqtextview.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "app/shownmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts a code editor, a read-only one, a line edit and a text view on one page inside an MDI
// window, so that a test can move the focus between them and watch the same Edit actions change.
// Tests call Focus before they read an enabled state, because Focus also refreshes the actions.
// Handlers that a test swaps with RegisterEditor go into savedEditors, and TearDown puts them
// back.
class EditCommands : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        memo = new TzqMemo(page);
        ApplyControlFont(memo);
        readOnly = new TzqMemo(page);
        ApplyControlFont(readOnly);
        readOnly->setText("SELECT 1 FROM DUAL");
        readOnly->setReadOnly(true);
        edit = new QLineEdit(page);
        view = new TzqTextView(page);
        view->setText("Abc abc\nABC abc");
        layout->addWidget(memo);
        layout->addWidget(readOnly);
        layout->addWidget(edit);
        layout->addWidget(view);
        main->mdiArea->addSubWindow(page)->show();
        // The clipboard is shared by the whole process, so each test starts from a known text.
        // Whether a line edit can paste depends on it.
        QApplication::clipboard()->setText("clip");
    }
    void TearDown() override
    {
        // Goes backwards so that, if a code were registered twice in one test, the handler saved
        // first is restored last.
        for (auto it = savedEditors.rbegin(); it != savedEditors.rend(); ++it)
            RegisterEditor(it->first, it->second);
    }
    void Focus(QWidget* w)
    {
        Activate(); // back from a dialog
        w->setFocus();
        // A failed ASSERT leaves only Focus, not the calling test, which then goes on without
        // refreshed actions.
        ASSERT_EQ(QApplication::focusWidget(), w);
        // Refreshed by hand so that the caller can read the enabled states straight away.
        main->UpdateActions();
    }
    // Returns the enabled names in the sequence in which they were passed. An expected list
    // therefore has to follow the sequence of kEditActions, or the comparison fails although the
    // same actions are enabled.
    QStringList Enabled(std::initializer_list<const char*> names) const
    {
        QStringList on;
        for (const char* n : names)
            if (A(n)->isEnabled())
                on << n;
        return on;
    }

    QWidget* page = nullptr;
    TzqMemo* memo = nullptr;
    TzqMemo* readOnly = nullptr;
    QLineEdit* edit = nullptr;
    TzqTextView* view = nullptr;
    // Object code and the handler that RegisterEditor returned for it, which is the one in force
    // before the test.
    std::vector<std::pair<int, TzqEditorClass>> savedEditors;
};

// Its sequence is also that of the lists Enabled returns. The array behind a namespace-scope
// initializer_list lives as long as the list itself, so it is fit for use in the tests.
const std::initializer_list<const char*> kEditActions = {
    "actEditUndo",      "actEditRedo",      "actEditCut",     "actEditCopy",    "actEditPaste",     "actEditDelete",
    "actEditSelectAll", "actEditSelectMode", "actEditFind",   "actEditFindNext", "actEditFindPrev", "actEditReplace",
    "actEditJump",      "actEditFormat",    "actEditComment", "actEditUpperCase", "actEditLowerCase", "actEditIndentF",
    "actEditIndentR",   "actEditMacroSave", "actEditMacroExec", "actEditOpen"};

TEST_F(EditCommands, EnablingFollowsTheFocusedControl)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QStringList enabled;
    };
    const QStringList always = {"actEditCopy", "actEditSelectAll"};
    // The cases share the controls and run from top to bottom. The first needs the memo still
    // empty from SetUp, the second fills it, and the one that clears the clipboard stands last
    // because nothing sets it again.
    const Case cases[] = {
        {"an empty code editor", [&] { Focus(memo); },
         {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll",
          "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditJump",
          "actEditComment", "actEditMacroSave"}},
        {"a code editor with a selection",
         [&] {
             memo->setText("select 1 from dual");
             memo->setSelection(0, 0, 0, 6);
             Focus(memo);
         },
         {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll",
          "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditJump",
          "actEditFormat", "actEditComment", "actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR",
          "actEditMacroSave", "actEditOpen"}},
        {"a read-only code editor",
         [&] {
             // Even with everything selected, the actions that would change the text must stay
             // off, so the selection is there to tempt them.
             readOnly->selectAll();
             Focus(readOnly);
         },
         {"actEditCopy", "actEditSelectAll", "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
          "actEditJump"}},
        {"a read-only text view", [&] { Focus(view); },
         {"actEditCopy", "actEditSelectAll", "actEditFind", "actEditFindNext", "actEditFindPrev"}},
        {"a line edit",
         [&] { Focus(edit); },
         {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll",
          "actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditOpen"}},
        {"a line edit with an empty clipboard",
         [&] {
             // Compared with the case before, the empty clipboard takes away actEditPaste and
             // nothing else.
             QApplication::clipboard()->clear();
             Focus(edit);
         },
         {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditDelete", "actEditSelectAll",
          "actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditOpen"}},
    };
    for (const Case& c : cases) {
        c.prepare();
        EXPECT_EQ(Enabled(kEditActions), c.enabled) << c.what;
    }

    // Blanks only: nothing to format.
    memo->setText(" \n\t  \n");
    // The blanks are selected so that a missing selection cannot be the reason why the format
    // action is off.
    memo->selectAll();
    Focus(memo);
    EXPECT_FALSE(A("actEditFormat")->isEnabled());

    // Box mode: the check mark, no SQL format, and comments only with a selection.
    memo->setText("select 1 from dual");
    Focus(memo);
    A("actEditSelectMode")->trigger();
    // The check mark and the enabled states are read after a refresh, because triggering the
    // action changes the editor's mode first.
    main->UpdateActions();
    EXPECT_EQ(memo->SelectionMode(), smBox);
    EXPECT_TRUE(A("actEditSelectMode")->isChecked());
    EXPECT_FALSE(A("actEditFormat")->isEnabled());
    EXPECT_FALSE(A("actEditComment")->isEnabled());
    memo->selectAll();
    main->UpdateActions();
    EXPECT_TRUE(A("actEditComment")->isEnabled());

    // The macro item follows the recording.
    A("actEditMacroSave")->trigger();
    main->UpdateActions();
    EXPECT_EQ(A("actEditMacroSave")->text(), "宏记录结束");
    EXPECT_EQ(A("actEditMacroSave")->statusTip(), "结束键盘宏记录。");
    // While keys are being recorded the macro cannot be run.
    EXPECT_FALSE(A("actEditMacroExec")->isEnabled());
    // These two keystrokes are the whole macro. Each replay therefore makes the text two
    // characters longer: by 2 after the action, by 4 after Ctrl+M and by 6 after Ctrl+Shift+M.
    QTest::keyClicks(memo, "ab");
    A("actEditMacroSave")->trigger();
    main->UpdateActions();
    EXPECT_EQ(A("actEditMacroSave")->text(), "开始宏记录");
    EXPECT_TRUE(A("actEditMacroExec")->isEnabled());
    // The menu holds an action of its own beside actEditMacroExec, with its own key, so its state
    // has to be checked separately.
    EXPECT_TRUE(main->findChild<QAction*>("mnuEditMacroExec")->isEnabled());
    const QString before = memo->text();
    A("actEditMacroExec")->trigger();
    // Compares lengths and not texts, so the place where the caret stood does not matter.
    EXPECT_EQ(memo->text().size(), before.size() + 2);
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier); // the Edit menu item's own key
    EXPECT_EQ(memo->text().size(), before.size() + 4);
    A("actEditMacroExec")->setShortcut(QKeySequence("Ctrl+Shift+M")); // a key from the options
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->text().size(), before.size() + 6);
}

TEST_F(EditCommands, KeysReachTheFocusedControlOnce)
{
    // A code editor: the clipboard keys, undo and the comment key act once.
    Focus(memo);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // The exact text shows that the key acted once: a second paste would give "clipclip".
    EXPECT_EQ(memo->text(), "clip");
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "clip");
    // One undo has to take back the whole paste. Had the key reached the editor's paste twice, a
    // "clip" would be left.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->text(), "");
    memo->setText("x");
    QTest::keyClick(memo, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(memo->text(), "--x") << "a comment, not a zoom";

    // A line edit.
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "clip");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The cut follows a select-all, so it empties the field and puts "clip" back on the clipboard.
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "clip");

    // The object list: the copy of objects, once.
    auto* w = new TfrmObject("ORCL", "scott", "pw", 0);
    // The row carries the object's name, then its owner and type, and the code 45, under which the
    // editor for a table is registered further down.
    w->lstObject->AddItem("EMP", {"SCOTT", "TABLE"}, 45);
    w->lstObject->SetSelected(0, true);
    int copies = 0, pastes = 0;
    for (auto [name, counter] : {std::pair{"actCopy", &copies}, std::pair{"actPaste", &pastes}}) {
        QAction* a = w->Action(name);
        // The property and the enabled state are set by hand so that the key can trigger the
        // action without waiting for the window to refresh it. The counters are connected beside
        // the window's own handling, so the paste still asks its question.
        a->setProperty("zqRuns", true);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, [count = counter] { ++*count; }); // clang 14 captures no bindings
    }
    w->lstObject->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->lstObject);
    // The list's window and the main window show the same key for two different actions. Qt runs
    // neither when two active shortcuts clash, so the counts of 1 below show that the key is
    // neither lost nor doubled.
    EXPECT_EQ(w->Action("actCopy")->shortcut(), A("actEditCopy")->shortcut()) << "shown in the window's menu";
    DialogResponder r;
    // Answers are queued before the key is pressed, because the question comes up while the key is
    // still being handled.
    r.Answer(IDCANCEL); // the paste asks for the copy's name
    QTest::keyClick(w->lstObject, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->lstObject, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pastes, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "EMP");
    EXPECT_EQ(r.Asked(0).text, "新建对象名");
}

TEST_F(EditCommands, WhileTheFindDialogIsActiveTheMainWindowsKeysRest)
{
    memo->setText("abc abc");
    // Selects the first "abc". The find action takes the selection as its search text, which the
    // check on FindText confirms.
    memo->setSelection(0, 0, 0, 3);
    Focus(memo);
    A("actEditFind")->trigger();
    ASSERT_TRUE(main->dlgFind->isVisible());
    EXPECT_EQ(main->dlgFind->FindText(), "abc");
    main->dlgFind->activateWindow();
    // Activating a window is up to the window system and may take a moment, so the test waits for
    // it, up to kWaitMs, before it sends keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main->dlgFind; }, zqtest::kWaitMs));
    // If F3 still reached the main window, the selection would move from column 0 to the second
    // "abc" at column 4.
    QTest::keyClick(main->dlgFind->edtFind, Qt::Key_F3);
    QTest::keyClick(main->dlgFind->edtFind, Qt::Key_F5);
    int line, from, lineTo, to;
    memo->getSelection(&line, &from, &lineTo, &to);
    EXPECT_EQ(from, 0) << "F3 of the main window did not search";

    // The dialog's own button searches the editor it was opened for.
    main->dlgFind->btnFindNext->click();
    // The second "abc" covers columns 4 to 7. The memo is searched although the dialog has the
    // focus, because the dialog keeps the editor it was opened for.
    memo->getSelection(&line, &from, &lineTo, &to);
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 7);
    DialogResponder r;
    // Nothing follows the hit at column 4 and the search does not start again from the top, so the
    // next click ends in a warning that needs an answer.
    r.Answer(IDOK);
    main->dlgFind->btnFindNext->click();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "未发现查找字符串 abc 。");
    EXPECT_EQ(r.Asked(0).flags, MB_ICONWARNING);
    main->dlgFind->close();
}

TEST_F(EditCommands, FindNextAndPreviousHonourTheMatchCaseOfTheAskingDialog)
{
    // The four words start at columns 0, 4, 8 and 12, and only those at 4 and 12 are written
    // exactly "abc".
    memo->setText("Abc abc ABC abc");
    Focus(memo);
    memo->setCursorPosition(0, 0);
    main->dlgReplace->SetFindText("abc");
    main->dlgReplace->chkMatchCase->setChecked(true);
    // The dialog is not opened through its action here, so it has to be told which editor to
    // search.
    main->dlgReplace->Editor = memo;
    main->dlgReplace->btnFindNext->click();
    int l1, from, l2, to;
    memo->getSelection(&l1, &from, &l2, &to);
    EXPECT_EQ(from, 4);
    main->dlgReplace->btnFindNext->click();
    memo->getSelection(&l1, &from, &l2, &to);
    // With match case on, the search goes from 4 to 12 and passes over "ABC" at 8.
    EXPECT_EQ(from, 12);

    // F3 and Shift+F3 use the find dialog's text and its own match case (off).
    main->dlgFind->SetFindText("ABC");
    Focus(memo);
    // Searching backwards from column 12, "ABC" at 8 comes first. The next step to 4 finds "abc",
    // which is possible only without match case, so the setting of the replace dialog has not
    // leaked into F3.
    QTest::keyClick(memo, Qt::Key_F3, Qt::ShiftModifier);
    memo->getSelection(&l1, &from, &l2, &to);
    EXPECT_EQ(from, 8);
    QTest::keyClick(memo, Qt::Key_F3, Qt::ShiftModifier);
    memo->getSelection(&l1, &from, &l2, &to);
    EXPECT_EQ(from, 4);
    // Forwards again from 4, the next hit is the one at 8.
    QTest::keyClick(memo, Qt::Key_F3);
    memo->getSelection(&l1, &from, &l2, &to);
    EXPECT_EQ(from, 8);
}

TEST_F(EditCommands, TheFindDialogAndF3SearchAReadOnlyTextView)
{
    // No answer is queued yet, so an unexpected question during the searches that should succeed
    // would show up as a failure.
    DialogResponder r;
    Focus(view);
    A("actEditFind")->trigger();
    ASSERT_TRUE(main->dlgFind->isVisible());
    // The dialog holds its target as a plain widget pointer, so the same dialog serves the code
    // editor and this view.
    EXPECT_EQ(main->dlgFind->Editor.data(), static_cast<QWidget*>(view));
    main->dlgFind->SetFindText("abc");
    main->dlgFind->chkMatchCase->setChecked(true);
    main->dlgFind->btnFindNext->click();
    EXPECT_EQ(view->Anchor(), (TzqTextPos{0, 4}));
    main->dlgFind->btnFindNext->click();
    EXPECT_EQ(view->Anchor(), (TzqTextPos{1, 4}));
    main->dlgFind->close();

    main->dlgFind->chkMatchCase->setChecked(false);
    Focus(view);
    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(view->Anchor(), (TzqTextPos{1, 0}));
    EXPECT_EQ(view->SelText(), "ABC");
    // Nothing stands before the very start of the text, and the search does not wrap round to the
    // end, so the message must appear.
    view->SetCaret({0, 0});
    r.Answer(IDOK);
    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(r.Count(), 1) << "no hit before the start is said";
    EXPECT_EQ(r.Asked(0).text, "未发现查找字符串 abc 。");
}

TEST_F(EditCommands, ReplaceAndReplaceAllSayWhatTheyDid)
{
    memo->setText("a1 A1 a1");
    Focus(memo);
    A("actEditReplace")->trigger();
    // The pointer is taken after the action has opened the dialog for the memo, so the dialog
    // needs no editor set by hand.
    TFindDialog* d = main->dlgReplace;
    d->SetFindText("a1");
    d->edtReplace->setText("b22");
    DialogResponder r;
    // One answer for each message the test meets: two reports of "replace all" and the final "not
    // found". The count of 3 at the end confirms it.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    int changes = 0;
    // Counts the change signals so that a "replace all" which edits three places can be seen to
    // report them as one.
    QObject::connect(memo, &QsciScintilla::textChanged, [&] { ++changes; });
    d->btnReplaceAll->click();
    EXPECT_EQ(memo->text(), "b22 b22 b22");
    EXPECT_EQ(changes, 1) << "the change is told once";
    EXPECT_EQ(r.Asked(0).text, "3个替换已经被执行。");
    EXPECT_EQ(r.Asked(0).flags, MB_ICONINFORMATION);
    EditCommandsOf(memo)->Undo();
    EXPECT_EQ(memo->text(), "a1 A1 a1") << "one undo step";
    // The undo is one more change, which takes the counter from 1 to 2.
    EXPECT_EQ(changes, 2);

    d->chkMatchCase->setChecked(true);
    // With no hit, "replace all" still reports its count, here 0, and does not use the "not found"
    // warning.
    d->SetFindText("zz");
    d->btnReplaceAll->click();
    EXPECT_EQ(r.Asked(1).text, "0个替换已经被执行。");

    // Replace: the selection when it is the text (case aside without match case), then the next.
    d->chkMatchCase->setChecked(false);
    d->SetFindText("A1");
    // The selected "a1" differs from the search text "A1" in case alone, which is enough for it to
    // be replaced while match case is off.
    memo->setSelection(0, 0, 0, 2);
    d->btnReplace->click();
    EXPECT_EQ(memo->text(), "b22 A1 a1");
    int l1, from, l2, to;
    memo->getSelection(&l1, &from, &l2, &to);
    // The longer "b22" moves the following text by one column, so the next hit is selected at
    // column 4 and no longer at 3.
    EXPECT_EQ(from, 4);
    d->btnReplace->click();
    // The second click replaced "A1" and selected the last "a1". The third replaces that one,
    // finds nothing after it and says so.
    d->btnReplace->click();
    EXPECT_EQ(memo->text(), "b22 b22 b22");
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(2).text, "未发现查找字符串A1。");
}

TEST_F(EditCommands, JumpTakesALineThatExists)
{
    memo->setText("1\n2\n3\n4\n5");
    DialogResponder r;
    r.AnswerText("3").AnswerText("99").Answer(IDOK).AnswerText("12345678").Answer(IDOK).Answer(IDCANCEL);
    auto jump = [&] {
        Focus(memo); // back from the last dialog
        A("actEditJump")->trigger();
    };
    jump();
    EXPECT_EQ(r.Asked(0).caption, "行跳转");
    EXPECT_EQ(r.Asked(0).text, "指定行");
    EXPECT_EQ(memo->Row(), 2);
    jump();
    EXPECT_EQ(r.Asked(2).text, "未发现指定行 99 。");
    EXPECT_EQ(r.Asked(2).flags, MB_ICONWARNING);
    jump();
    EXPECT_EQ(r.Asked(4).text, "未发现指定行 12345678 。");
    jump();
    EXPECT_EQ(r.Count(), 6);
    // Neither the two refused numbers nor the cancelled prompt has moved the caret away from the
    // row of the first jump.
    EXPECT_EQ(memo->Row(), 2);
}

TEST_F(EditCommands, SqlFormatRefusesLongLinesAndFormatsFromTheStartOfTheSelectionsLine)
{
    const QString head = "select a, b from t where x = 1; ";
    memo->setText("-- keep\n" + head + "select c from u");
    Focus(memo);
    const int start = int(head.size()); // the second statement
    memo->setSelection(1, start, 1, start + 15);
    A("actEditFormat")->trigger();
    EXPECT_TRUE(memo->text().startsWith("-- keep\n")) << "the first row stays";
    // The first statement of the row is not selected, yet it must be reformatted too, because the
    // work begins at column 0 of the row where the selection starts.
    EXPECT_FALSE(memo->text().contains(head)) << "formatted from the start of the row: " << memo->text().toStdString();
    memo->undo();
    EXPECT_EQ(memo->text(), "-- keep\n" + head + "select c from u") << "one undo step";

    memo->setText("select 1 from dual\n-- " + QString(1000, QChar(0x4E2D)));
    memo->setSelection(0, 0, 0, 6);
    DialogResponder r;
    r.Answer(IDOK);
    A("actEditFormat")->trigger();
    EXPECT_EQ(r.Asked(0).text, "由于1行的字符数超过了1000字符，无法整形。");
    // A refusal has to leave the text as it was.
    EXPECT_TRUE(memo->text().startsWith("select 1 from dual\n"));
}

TEST_F(EditCommands, CaseChangesAreOneUndoStepInTheEditorAndWorkInALineEdit)
{
    memo->setText("select x from t");
    // Clears the mark that filling the editor may leave, so that the modified state checked later
    // comes from the case change.
    memo->setModified(false);
    memo->setSelection(0, 0, 0, 6);
    Focus(memo);
    A("actEditUpperCase")->trigger();
    EXPECT_EQ(memo->text(), "SELECT x from t");
    EXPECT_TRUE(memo->isModified());
    // The selection survives the change, so a further command acts on the same word.
    EXPECT_EQ(memo->selectedText(), "SELECT");
    memo->undo();
    EXPECT_EQ(memo->text(), "select x from t");

    edit->setText("Hello World");
    // QLineEdit takes a start and a length, unlike the memo's pairs of line and column: 5
    // characters from position 6 are "World".
    edit->setSelection(6, 5);
    Focus(edit);
    A("actEditLowerCase")->trigger();
    EXPECT_EQ(edit->text(), "Hello world");
    // Nothing is selected anew between the two changes. The second one works only because the
    // first left "world" selected.
    A("actEditUpperCase")->trigger();
    EXPECT_EQ(edit->text(), "Hello WORLD") << "the changed text stays selected";

    memo->setText("a\nb\nc");
    memo->setSelection(0, 0, 1, 1);
    Focus(memo);
    A("actEditIndentF")->trigger();
    EXPECT_GT(memo->indentation(0), 0);
    EXPECT_GT(memo->indentation(1), 0);
    EXPECT_EQ(memo->indentation(2), 0) << "only the rows of the selection";
    A("actEditIndentR")->trigger();
    // Taking the indent back must restore the exact text, with no blanks left over.
    EXPECT_EQ(memo->text(), "a\nb\nc");
}

TEST_F(EditCommands, DefinitionInformationOpensEveryObjectOfTheNameButPartitions)
{
    // What a handler was asked to open, noted down in place of a real window.
    struct Opened {
        int code;
        QString schema, name;
    };
    std::vector<Opened> opened;
    // RegisterEditor returns the handler that was in force, which is kept for TearDown. The
    // restoring matters even when an ASSERT ends the test early, because the new handlers refer to
    // the local list opened, which is gone by then.
    for (int code : {45, 60})
        savedEditors.emplace_back(code, RegisterEditor(code, {[&](TzqSession*, int c, const QString& s, const QString& n,
                                                                    TOpenMode, bool, int) -> QWidget* {
                                                                  opened.push_back({c, s, n});
                                                                  // No window is made, so the test sees just the
                                                                  // request.
                                                                  return nullptr;
                                                              },
                                                              {}}));
    // Gives the main window a current connection. Its user scott becomes the owner SCOTT in the
    // first search.
    new TfrmObject("ORCL", "scott", "pw", 0);
    // The part that both searches share. The condition on the owner that follows depends on
    // whether the selected name carries one.
    const char* kQuery = "SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME";
    server.On(QString(kQuery) + " AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)")
        .Returns("OWNER VARCHAR2(30), OBJECT_TYPE VARCHAR2(30)",
                 {{"SCOTT", "TABLE"}, {"SCOTT", "TABLE PARTITION"}, {"PUBLIC", "SYNONYM"}});
    server.On(QString(kQuery) + " AND OWNER = :OWNER")
        .Returns("OWNER VARCHAR2(30), OBJECT_TYPE VARCHAR2(30)", {{"HR", "INDEX PARTITION"}});

    memo->setText("select * from emp");
    // Columns 14 to 17 are "emp". The statement binds it in capitals, as EMP.
    memo->setSelection(0, 14, 0, 17);
    Focus(memo);
    QTest::keyClick(memo, Qt::Key_O, Qt::ControlModifier); // the pop-up's own key
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "EMP");
    EXPECT_EQ(server.LastCall().binds.value("OWNER").toString(), "SCOTT");
    // Three rows came back and two were opened, because the row of type TABLE PARTITION is passed
    // over. The size must hold before the elements are read.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].code, 45);
    EXPECT_EQ(opened[0].schema, "SCOTT");
    EXPECT_EQ(opened[1].code, 60);
    // The schema comes from the row found, not from the connection's user.
    EXPECT_EQ(opened[1].schema, "PUBLIC");

    // An owner-qualified name searches only that owner; a partition only opens nothing.
    memo->setText("hr.emp_ix");
    memo->selectAll();
    Focus(memo);
    A("actEditOpen")->trigger();
    // "hr.emp_ix" is split at the dot into the owner HR and the name EMP_IX. The single row found
    // is an INDEX PARTITION, so the count stays at 2.
    EXPECT_EQ(server.LastCall().binds.value("OWNER").toString(), "HR");
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "EMP_IX");
    EXPECT_EQ(opened.size(), 2u);

    // Errors end it without a word (an unanswered dialog would fail the test).
    server.On(QString(kQuery) + " AND OWNER = :OWNER").Fails(942, "table or view does not exist");
    // The selection is still "hr.emp_ix", so the same statement runs again and now meets the
    // failure set up for it.
    A("actEditOpen")->trigger();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(EditCommands, TheEditKeysInADataGridActOnItsRecords)
{
    server.On("SELECT * FROM EMP").Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{1, "KING"}, {2, "FORD"}, {3, "WARD"}});
    TADConnection db;
    db.Params().Add("User_Name=SCOTT");
    db.Params().Add("Database=ORCL");
    // The connection has to be open, with its parameters set, before the query runs on it.
    db.Open();
    TADQuery q(&db);
    q.SetSQL("SELECT * FROM EMP");
    q.Open();
    auto* grid = new TzqDBGridV(page);
    page->layout()->addWidget(grid);
    // The option is added to the defaults so that more than one record can be selected.
    grid->SetOptions(DBGridDefaultOptions | dgMultiSelect);
    grid->SetDataSet(&q);
    // A hidden widget cannot take the focus, so the grid is shown before Focus asks for it.
    grid->show();
    Focus(grid);
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows().Count(), 3) << "every record";
    // Emptied first so that the text counted below can only come from this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 3) << QApplication::clipboard()->text().toStdString();
    // The query and the connection are locals and go before the page that owns the grid, so the
    // grid must let go of the dataset first.
    grid->SetDataSet(nullptr);
}

TEST(EditCommandsOf, LineEditsCombosAndEditorsAnswerAndOtherControlsDoNot)
{
    QLineEdit edit;
    // The control was never shown and has no focus. The commands depend on the widget itself and
    // not on the state of the screen.
    auto commands = EditCommandsOf(&edit);
    ASSERT_NE(commands, nullptr);
    edit.setText("abc");
    commands->SelectAll();
    EXPECT_EQ(commands->SelText(), "abc");
    // The whole text is still selected from SelectAll, so the replacement takes the place of all
    // of it.
    commands->ReplaceSel("x");
    EXPECT_EQ(edit.text(), "x");
    QPlainTextEdit log;
    log.setPlainText("line 1\nline 2");
    log.setReadOnly(true);
    auto logCommands = EditCommandsOf(&log);
    ASSERT_NE(logCommands, nullptr);
    // Read-only controls do get commands, for copying and selecting. A caller learns from ReadOnly
    // that changes will have no effect.
    EXPECT_TRUE(logCommands->ReadOnly());
    logCommands->SelectAll();
    EXPECT_EQ(logCommands->SelText(), "line 1\nline 2");
    logCommands->ReplaceSel("x");
    EXPECT_EQ(log.toPlainText(), "line 1\nline 2") << "a read-only view keeps its text";
    QWidget plain;
    // Null is the normal answer for a control without edit commands, and also for no control at
    // all, so callers must test the result before they use it.
    EXPECT_EQ(EditCommandsOf(&plain), nullptr);
    EXPECT_EQ(EditCommandsOf(nullptr), nullptr);

    // Attached commands come first and go with their control.
    struct Counting : TEditCommands {
        // Points to a counter outside the object, so the count can still be read once the commands
        // have gone with their list.
        int* copies;
        explicit Counting(int* c) : copies(c) {}
        void Copy() override { ++*copies; }
    };
    int copies = 0;
    auto* list = new TzqListView;
    // Commands set on one list take the place of those it would get by default, so the copy below
    // raises the counter.
    SetEditCommands(list, std::make_shared<Counting>(&copies));
    EditCommandsOf(list)->Copy();
    EXPECT_EQ(copies, 1);
    delete list;
    TzqListView other;
    EditCommandsOf(&other)->Copy(); // the list's own copy of captions
    // The second list has nothing attached and uses its own copy. The unchanged count shows that
    // the attachment belonged to one list and not to the class.
    EXPECT_EQ(copies, 1);
}

} // namespace
