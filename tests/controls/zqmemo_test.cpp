// The code editor driven as a user drives it: keys typed into the editor and its code-assist
// pop-up, keyboard macros recorded and replayed, double clicks, jumps and case changes.

#include "controls/zqmemo.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/zqtest.h"

namespace {

// A window holding a code editor, shown and active, the editor focused.
class Window : public ::testing::Test {
protected:
    // The editor is a child of the window, which deletes it. A failed wait for activation returns
    // from here with a fatal failure, and the test body is then not run, since focus and shortcuts
    // need an active window.
    void SetUp() override
    {
        window.resize(700, 800);
        memo = new TzqMemo(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(memo);
        memo->SetMacroList(&macros);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        memo->setFocus();
    }

    // Text typed at the caret.
    void type(const QString& text, QWidget* to = nullptr) { QTest::keyClicks(to ? to : memo, text); }
    // Keys go straight to the given widget, not to whichever holds the focus, so pop-up tests must
    // pass the pop-up as the target.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, QWidget* to = nullptr)
    {
        QTest::keyClick(to ? to : memo, k, m);
    }

    QWidget window;
    TzqMemo* memo = nullptr;
    TzqMacroList macros;
};

// ---------------------------------------------------------------------------------------------
// Code-assist token

struct TokenCase {
    // UTF-8 bytes, as is the token below; both are decoded with fromUtf8 before use.
    const char* text;
    int col; // -1: the end of the last row
    const char* token;
};

// A token exists only when a token character stands left of the caret, and it then takes in the
// character right of the caret too. In "x + emp" column 4 has a blank on its left and gives
// nothing, while column 5 gives "em": the e before the caret and the m after it. Dots belong to
// the token, quotes and brackets end it.
TEST(CodeAssistToken, AtTheCaret)
{
    const TokenCase cases[] = {
        {"select x from emp e where e.", -1, "e."},
        {"( .", -1, "."},
        {".", -1, "."},
        {"x\"y\".", -1, "."},
        {"x(", -1, ""},
        {"a.b", -1, "a.b"},
        {"scott.emp.", -1, "scott.emp."},
        {"emp", 2, "emp"},
        {"(emp", 3, "emp"},
        {"x + emp", 4, ""},
        {"x + emp", 5, "em"},
        {"emp", 0, ""},
        {"", -1, ""},
        {"select 中文", -1, "中文"},
    };
    TzqMemo memo;
    for (const TokenCase& c : cases) {
        memo.setText(QString::fromUtf8(c.text));
        const int row = memo.lines() - 1;
        memo.SetRowCol(row, c.col < 0 ? memo.RowLength(row) : c.col);
        EXPECT_EQ(memo.GetCodeAssistToken(), QString::fromUtf8(c.token)) << c.text << " at " << c.col;
    }
}

// ---------------------------------------------------------------------------------------------
// Code-assist pop-up

class CodeAssist : public Window {
protected:
    // A failed ASSERT in the base SetUp leaves only that function, so this code still runs. The
    // editor is created before that check, so the pointer is already valid here.
    void SetUp() override
    {
        Window::SetUp();
        memo->OnCodeAssist = [this](int x, int y) { feed(x, y); };
    }

    // What a feed does: create the pop-up, fill it and show it (or take a single entry at once).
    void feed(int x, int y)
    {
        // Counted before the early return, so a request made while a pop-up is open still shows in
        // the count.
        ++requests;
        if (memo->CodeAssist)
            return;
        auto* popup = new TzqCodeAssist(memo, &window, x, y);
        // The editor's pointer is the shared sign that a pop-up is open: open() returns it, and
        // the tests read null as closed.
        memo->CodeAssist = popup;
        popup->setHeaderLabels({QStringLiteral("列名"), QStringLiteral("数据型")});
        popup->setColumnWidth(0, memo->CASize.ColumnWidth.value(0));
        popup->setColumnWidth(1, memo->CASize.ColumnWidth.value(1));
        popup->CaptionList = captions;
        // The captions, sub-items and images are parallel lists joined by index. An image number
        // of i % 7 differs between neighbours, so a row that picks up another row's image is
        // noticed.
        for (int i = 0; i < captions.size(); ++i) {
            popup->SubItemList << QStringLiteral("VARCHAR2(%1)").arg(i);
            popup->ImageList << i % 7;
        }
        // The rows must be filled in before the count below can tell whether a single entry is
        // left.
        popup->ShowItems();
        if (popup->topLevelItemCount() == 1) {
            // The pop-up has not been shown, so Return is sent to it directly. The entry is then
            // accepted the same way as by a user's Enter, and sendEvent has done its work by the
            // time it returns.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(popup, &enter);
        } else {
            popup->show();
            popup->setFocus();
        }
    }

    // The text is typed first because the caret position decides what is completed. The result is
    // null when the feed has already taken a single entry.
    TzqCodeAssist* open(const QString& text)
    {
        type(text);
        key(Qt::Key_Space, Qt::ControlModifier);
        return memo->CodeAssist;
    }

    // Lists the rows loaded so far, which for a long list are fewer than the matches.
    QStringList visible(TzqCodeAssist* popup) const
    {
        QStringList out;
        for (int i = 0; i < popup->topLevelItemCount(); ++i)
            out << popup->topLevelItem(i)->text(0);
        return out;
    }

    // Read at each request, so a test sets its own list before calling open(). ENAME contains
    // "NAME" without beginning with it, so a filter that matched anywhere in the caption would let
    // it through.
    QStringList captions{"EMPNO", "ENAME", "NAME", "NATION", "SAL"};
    int requests = 0;
};

TEST_F(CodeAssist, TypingFiltersAndEnterPutsTheCaptionInPlaceOfThePrefix)
{
    TzqCodeAssist* popup = open("select * from emp e where e.");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(visible(popup), captions);
    type("na", popup);
    EXPECT_EQ(popup->Buf->text(), "na");
    EXPECT_EQ(visible(popup), QStringList({"NAME", "NATION"})) << "a lower-case prefix matches";
    EXPECT_EQ(memo->text(), "select * from emp e where e.na") << "the editor follows the typing";
    // Return replaces the two typed letters: "e.na" becomes "e.NAME", not "e.naNAME".
    key(Qt::Key_Return, Qt::NoModifier, popup);
    EXPECT_EQ(memo->text(), "select * from emp e where e.NAME");
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->Col(), memo->RowLength(0));
    EXPECT_TRUE(memo->hasFocus());
}

TEST_F(CodeAssist, AcceptingCharactersAreTypedAfterTheCaption)
{
    const std::pair<Qt::Key, const char*> cases[] = {
        {Qt::Key_Period, "e.ENAME."}, {Qt::Key_Comma, "e.ENAME,"}, {Qt::Key_Space, "e.ENAME "}, {Qt::Key_Tab, "e.ENAME\t"}};
    for (const auto& [k, expected] : cases) {
        // Each round starts from an empty editor, so the expected text holds just "e.", the
        // caption and the accepting character.
        memo->clear();
        TzqCodeAssist* popup = open("e.");
        ASSERT_TRUE(popup);
        type("en", popup);
        key(k, Qt::NoModifier, popup);
        EXPECT_EQ(memo->text(), expected);
        EXPECT_FALSE(memo->CodeAssist);
    }
}

// The first row is current when the list opens, so two steps down lead from EMPNO over ENAME to
// NAME. With no prefix typed, the caption simply follows the dot.
TEST_F(CodeAssist, DownChoosesAnotherEntry)
{
    TzqCodeAssist* popup = open("e.");
    key(Qt::Key_Down, Qt::NoModifier, popup);
    key(Qt::Key_Down, Qt::NoModifier, popup);
    key(Qt::Key_Return, Qt::NoModifier, popup);
    EXPECT_EQ(memo->text(), "e.NAME");
}

// The first Backspace takes the "s" and leaves the pop-up open on "x e.". The second finds no
// prefix left, closes the pop-up and deletes the dot, giving "x e".
TEST_F(CodeAssist, BackspaceWithAnEmptyPrefixClosesAndDeletesInTheEditor)
{
    TzqCodeAssist* popup = open("x e.");
    type("s", popup);
    key(Qt::Key_Backspace, Qt::NoModifier, popup);
    EXPECT_TRUE(memo->CodeAssist) << "the typed prefix goes first";
    EXPECT_EQ(memo->text(), "x e.");
    key(Qt::Key_Backspace, Qt::NoModifier, popup);
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->text(), "x e");
}

TEST_F(CodeAssist, EscAndLeftAtTheStartClose)
{
    TzqCodeAssist* popup = open("ab.");
    key(Qt::Key_Escape, Qt::NoModifier, popup);
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->text(), "ab.");

    // Nothing is typed here; the pop-up opens again after "ab." with the caret at column 3. Left
    // with an empty prefix closes it and still moves the editor's caret, to column 2.
    popup = open("");
    ASSERT_TRUE(popup);
    key(Qt::Key_Left, Qt::NoModifier, popup);
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->Col(), 2) << "the caret moved on in the editor";
}

// The feed sends Return itself, so the editor holds the caption and the pointer is null again once
// open() returns.
TEST_F(CodeAssist, ASingleMatchIsTakenWithoutShowingThePopup)
{
    captions = {"DEPTNO"};
    open("d.");
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->text(), "d.DEPTNO");
}

// Space alone accepts an entry, so the modifier has to be told apart. A count of 2 would mean that
// the key had reached the editor and asked the feed again.
TEST_F(CodeAssist, CtrlSpaceInsideThePopupDoesNothing)
{
    TzqCodeAssist* popup = open("e.");
    key(Qt::Key_Space, Qt::ControlModifier, popup);
    EXPECT_EQ(memo->CodeAssist, popup);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(memo->text(), "e.");
}

TEST_F(CodeAssist, ClickingTheEditorCloses)
{
    open("e.");
    // The click is delivered to the viewport itself, whatever widget is drawn over that point.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_FALSE(memo->CodeAssist);
}

TEST_F(CodeAssist, FocusMovingElsewhereClosesAndStaysThere)
{
    auto* other = new QLineEdit(&window);
    window.layout()->addWidget(other);
    // A child added to a window already on screen is hidden until shown, and a hidden widget
    // cannot take the focus at once.
    other->show();
    open("e.");
    ASSERT_TRUE(memo->CodeAssist);
    // Unlike accepting with Return, this way of closing must not pull the focus back to the
    // editor.
    other->setFocus();
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(CodeAssist, InputMethodTextFiltersAndReachesTheEditor)
{
    captions = {"名前", "名称", "NAME"};
    TzqCodeAssist* popup = open("t.");
    // Committed input-method text arrives without key events, so the pop-up has to filter on this
    // event as well. Two captions begin with 名; Down moves to the second, and Return puts it in
    // place of the typed character.
    QInputMethodEvent e;
    e.setCommitString(QStringLiteral("名"));
    QCoreApplication::sendEvent(popup, &e);
    EXPECT_EQ(visible(popup), QStringList({"名前", "名称"}));
    EXPECT_EQ(memo->text(), "t.名");
    key(Qt::Key_Down, Qt::NoModifier, popup);
    key(Qt::Key_Return, Qt::NoModifier, popup);
    EXPECT_EQ(memo->text(), "t.名称");
}

TEST_F(CodeAssist, ShowsAHundredAndLoadsTheRestLazilyWithTheirOwnImages)
{
    captions.clear();
    // The numbers are padded to three digits, C000 to C249, so a prefix picks out one unbroken
    // range.
    for (int i = 0; i < 250; ++i)
        captions << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
    TzqCodeAssist* popup = open("t.");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->topLevelItemCount(), 100);
    // One step down loads one more row, from 100 to 101; End loads all that are left, since the
    // last row must exist to become current.
    key(Qt::Key_Down, Qt::NoModifier, popup);
    EXPECT_EQ(popup->topLevelItemCount(), 101);
    key(Qt::Key_End, Qt::NoModifier, popup);
    ASSERT_EQ(popup->topLevelItemCount(), 250);
    // These rows were added after the first hundred. Their images must be 2, 5 and 4, counted from
    // the start of the whole list and not from the start of a batch.
    for (int i : {100, 180, 249})
        EXPECT_EQ(popup->topLevelItem(i)->data(0, Qt::UserRole).toInt(), i % 7) << i;

    // Filtered: the matches keep their own images.
    type("c2", popup);
    // The prefix c2 leaves C200 to C249, fifty captions, which fit within the first hundred and
    // are all loaded at once.
    ASSERT_EQ(popup->CaptionListW.size(), 50);
    EXPECT_EQ(popup->topLevelItemCount(), 50);
    EXPECT_EQ(popup->topLevelItem(3)->text(0), "C203");
    // Row 3 of the filtered list is entry 203 of the full one. Its image is 203 % 7 = 0; taking
    // the filtered position instead would give 3.
    EXPECT_EQ(popup->topLevelItem(3)->data(0, Qt::UserRole).toInt(), 203 % 7);
}

TEST_F(CodeAssist, TheNextPopupOpensWithTheSizeTheLastOneHad)
{
    TzqCodeAssist* popup = open("e.");
    popup->resize(320, 180);
    popup->setColumnWidth(0, 140);
    memo->CloseCodeAssist();
    // The second call finds no pop-up and must leave the size saved by the first untouched.
    memo->CloseCodeAssist();
    EXPECT_EQ(memo->CASize.Width, 320);
    EXPECT_EQ(memo->CASize.Height, 180);
    EXPECT_EQ(memo->CASize.ColumnWidth.value(0), 140);
    memo->setText(QString());
    popup = open("e.");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->size(), QSize(320, 180));
}

// ---------------------------------------------------------------------------------------------
// Selection, jump and case

TEST_F(Window, DoubleClickSelectsAWordBetweenDots)
{
    // Here a is column 7, the dot column 8 and bcd columns 9 to 11.
    memo->setText("select a.bcd from t");
    // Scintilla gives the top left corner of the character in view coordinates; three pixels more
    // put the point inside the row instead of on its edge. At column 8 the point lies on the
    // border between a and the dot, and the word before the dot is taken.
    const auto pointOf = [this](int col) {
        const long pos = memo->PosFromRowCol(0, col);
        return QPoint(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)),
                      int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) + 3);
    };
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(11));
    EXPECT_EQ(memo->SelText(), "bcd");
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(8));
    EXPECT_EQ(memo->SelText(), "a");
}

// Both row numbers are inclusive, and the break after the last row is selected too. An end past
// the text stops at the last row, which has no break to add.
TEST(Memo, MultiLineSelectTakesWholeRows)
{
    TzqMemo memo;
    memo.setText("r0\nr1\nr2\nr3\nr4\nr5");
    memo.MultiLineSelect(2, 4);
    EXPECT_EQ(memo.SelText(), "r2\nr3\nr4\n");
    memo.MultiLineSelect(4, 99);
    EXPECT_EQ(memo.SelText(), "r4\nr5");
}

// The index counts on from the start of the given row. From row 0, "abc" covers 0 to 3 and its
// break takes two, so 5 is the start of row 1, while 4 falls inside the break and goes to the
// row's end. From row 1, 5 is the start of row 2 and 6 its column 1. An index past the text gives
// its end.
TEST(Memo, SetSelIndexCountsLineBreaksAsTwo)
{
    TzqMemo memo;
    memo.setText("abc\ndef\ngh");
    const std::tuple<int, int, int, int> cases[] = {
        {0, 5, 1, 0}, {0, 2, 0, 2}, {0, 4, 0, 3}, {1, 6, 2, 1}, {0, 99, 2, 2}};
    for (const auto& [row, index, wantRow, wantCol] : cases) {
        memo.SetSelIndex(row, index);
        EXPECT_EQ(memo.Row(), wantRow) << row << "," << index;
        EXPECT_EQ(memo.Col(), wantCol) << row << "," << index;
    }
}

TEST_F(Window, JumpShowsTheLineWithContext)
{
    QStringList rows;
    for (int i = 1; i <= 300; ++i)
        rows << QStringLiteral("line %1").arg(i);
    memo->setText(rows.join('\n'));
    const int onScreen = memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    // Ten rows of context on each side and the line itself need 21 rows; in a lower view the
    // checks below could not all hold.
    ASSERT_GT(onScreen, 22) << "the view must be taller than the context";
    // The window's jump command (Ctrl+G) asks for the line; here it is given.
    int asked = 0;
    auto* jump = new QAction(&window);
    jump->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    window.addAction(jump);
    // The variable is captured by reference, so each press of the shortcut jumps to the value set
    // just before it.
    QObject::connect(jump, &QAction::triggered, memo, [&] { memo->Jump(asked); });
    for (int line : {150, 290, 5}) {
        asked = line;
        key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(memo->Row(), line - 1);
        EXPECT_EQ(memo->Col(), 0);
        const int first = memo->firstVisibleLine();
        EXPECT_LE(first, line - 1) << line;
        if (line - 11 >= 0) {
            EXPECT_LE(first, line - 11) << line;
        }
        EXPECT_GE(first + onScreen - 1, std::min(line + 9, 299)) << line;
    }
    memo->Jump(0);
    EXPECT_EQ(memo->Row(), 0);
}

TEST(Memo, CaseChangeIsOneUndoableStepThatMarksTheText)
{
    TzqMemo memo;
    memo.setText("select ename from emp");
    memo.setModified(false);
    memo.SelectRange(0, 7, 0, 12);
    memo.SelUpperCase();
    EXPECT_EQ(memo.text(), "select ENAME from emp");
    EXPECT_EQ(memo.SelText(), "ENAME") << "the selection stays";
    EXPECT_TRUE(memo.isModified());
    memo.undo();
    EXPECT_EQ(memo.text(), "select ename from emp");

    // The second change works on the selection that the first one leaves in place.
    memo.selectAll();
    memo.SelUpperCase();
    memo.SelLowerCase();
    EXPECT_EQ(memo.text(), "select ename from emp");

    memo.setReadOnly(true);
    memo.SelUpperCase();
    EXPECT_EQ(memo.text(), "select ename from emp");
}

TEST_F(Window, CommentToggleKeyReachesTheWindowsCommand)
{
    // Ctrl with the minus key is the program's comment toggle, not the editor's zoom.
    memo->setText("a\nb");
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, memo, &TEditor::SelCommentOut);
    // From the start of the text, Shift+Down and Shift+End select both rows up to the end of "b",
    // so the toggle marks both.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(memo->text(), "--a\n--b");
}

// ---------------------------------------------------------------------------------------------
// Keyboard macros

TEST_F(Window, AMacroRecordedInOneEditorReplaysInAnother)
{
    // Both editors share one macro list, which holds the keys and the status, so a recording made
    // in one can be run in the other.
    auto* other = new TzqMemo(&window);
    window.layout()->addWidget(other);
    other->SetMacroList(&macros);

    memo->BeginRec();
    ASSERT_EQ(macros.Status(), msRecording);
    type("ab");
    key(Qt::Key_Home, Qt::ShiftModifier); // select to the line start with Shift held
    type("X");
    key(Qt::Key_Return);
    memo->EndRec();
    EXPECT_EQ(macros.Status(), msWaiting);
    EXPECT_EQ(memo->text(), "X\n");

    other->setText("yy");
    other->setFocus();
    // With the caret after "yy", the replay first makes "yyab"; Shift+Home then selects all four
    // characters. A replay that lost the Shift would leave them in the text.
    other->SetRowCol(0, 2);
    other->Execute();
    EXPECT_EQ(other->text(), "X\n") << "Shift+Home selected the row, and X replaced it";
    EXPECT_EQ(macros.Status(), msWaiting);
    // The caret now stands on the empty second row, so the same keys add another "X" row below the
    // first.
    other->Execute();
    EXPECT_EQ(other->text(), "X\nX\n");
}

TEST_F(Window, AMacroReplaysTheWindowsShortcutsToo)
{
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, memo, &TEditor::SelCommentOut);
    memo->setText("a\nb\nc");
    memo->BeginRec();
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Down);
    memo->EndRec();
    EXPECT_EQ(memo->text(), "--a\nb\nc");
    // One entry for the shortcut and one for Down; the shortcut is stored as a key, not as the
    // edit it caused.
    ASSERT_EQ(macros.Count(), 2);
    // Recording left the caret on row 1, so the replay comments "b" and moves on to row 2.
    memo->Execute();
    EXPECT_EQ(memo->text(), "--a\n--b\nc");
    EXPECT_EQ(memo->Row(), 2);
}

TEST_F(Window, MacroStatusMachine)
{
    memo->Execute(); // nothing recorded
    EXPECT_EQ(macros.Status(), msNone);

    // Cancelling drops the keys typed so far and goes back to the state without a macro, unlike
    // EndRec, which keeps even an empty one.
    memo->BeginRec();
    type("q");
    memo->CancelRec();
    EXPECT_EQ(macros.Status(), msNone);
    EXPECT_EQ(macros.Count(), 0);

    memo->BeginRec();
    memo->EndRec();
    memo->Execute(); // an empty macro
    EXPECT_EQ(macros.Status(), msWaiting);

    memo->BeginRec();
    type("ab");
    memo->EndRec();
    ASSERT_EQ(macros.Count(), 2);

    // While replaying, BeginRec does nothing and CancelExec stops after the current key.
    auto* begin = new QAction(&window);
    begin->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    window.addAction(begin);
    QList<TzqMacroStatus> seen;
    // The handler runs twice, once while recording and once during the replay, and notes the
    // status right after BeginRec. CancelExec has no effect on the recording.
    QObject::connect(begin, &QAction::triggered, memo, [&] {
        memo->BeginRec();
        seen << macros.Status();
        memo->CancelExec();
    });
    // This recording takes the place of the "ab" one: its keys are x, Ctrl+B and y. The replay
    // types x, the shortcut cancels it and y is not typed. Keys kept from the earlier macro would
    // show up in the final text.
    memo->BeginRec();
    type("x");
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(macros.Status(), msRecording) << "the shortcut ran BeginRec while recording: nothing";
    type("y");
    memo->EndRec();
    memo->setText(QString());
    memo->Execute();
    EXPECT_EQ(memo->text(), "x") << "the replay stopped at the key that cancelled it";
    EXPECT_EQ(macros.Status(), msWaiting);
    EXPECT_EQ(seen, QList<TzqMacroStatus>({msRecording, msRunning}));
}

TEST_F(Window, DestroyingTheRecordingEditorEndsTheRecording)
{
    auto* other = new TzqMemo(&window);
    other->SetMacroList(&macros);
    other->BeginRec();
    // Deleting the editor also takes it off the window's list of children, so it is not deleted a
    // second time. The macro list belongs to the fixture and outlives it.
    delete other;
    EXPECT_EQ(macros.Status(), msWaiting);
}

// No list was set, so both commands must return without using one.
TEST(Memo, EditorsWithoutAMacroListIgnoreMacroCommands)
{
    TzqMemo memo;
    memo.BeginRec();
    memo.Execute();
    EXPECT_EQ(memo.MacroList(), nullptr);
}

} // namespace
