/*
 * Runs the program's modal dialogs without a user. The tests queue an answer on a DialogResponder,
 * call a dialog function that blocks, and let the responder press, type or run a callback on the
 * dialog meanwhile. What the dialog showed is then read back through Asked(n), where n counts the
 * dialogs of that one responder from 0. The answer has to be queued before the call, and a
 * callback has to end its dialog or the call does not return. The last group turns this round and
 * checks that misuse of the responder is reported as a test failure.
 */
#include "app/zqdialogs.h"

#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "platform/dbdriver.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Only for callbacks whose dialog is a message box: the cast gives null for another kind of
// dialog, and the result is dereferenced at once.
TzqMessageDialog& message(QDialog& d)
{
    return *qobject_cast<TzqMessageDialog*>(&d);
}

TEST(MessageDialogs, FlagsChooseButtonsAndDefault)
{
    struct Case {
        int flags;
        QList<int> buttons;
        int defaultButton;
    };
    // A default-button flag beyond the last button falls back to the first: MB_YESNO has two
    // buttons, so MB_DEFBUTTON3 gives IDYES, and MB_DEFBUTTON4 on three buttons gives IDABORT.
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {IDRETRY, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
    };
    for (const Case& c : cases) {
        DialogResponder r;
        // The last button is pressed whatever the default is. For MB_OKCANCEL the default is IDOK
        // but IDCANCEL must come back, so the result has to come from the press.
        r.Answer(c.buttons.last());
        EXPECT_EQ(MsgBox("文本", c.flags), c.buttons.last()) << c.flags;
        EXPECT_EQ(r.Asked(0).caption, kAppTitle);
        EXPECT_EQ(r.Asked(0).buttons, c.buttons) << c.flags;
        EXPECT_EQ(r.Asked(0).defaultButton, c.defaultButton) << c.flags;
    }
}

// The title bar shows the whole caption besides its icon and buttons (about 100 pixels).
TEST(MessageDialogs, WideEnoughForTheCaption)
{
    // A single character gives the box hardly any width of its own, so there the caption has to
    // set the width; the longer sentence covers a wider text.
    for (const char* text : {"是", "尚不能打开这种对象。"}) {
        TzqMessageDialog d(QString::fromUtf8(text), MB_OK, {}, mtInformation, 0, nullptr);
        d.show();
        QFont bold = d.font();
        bold.setBold(true);
        EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 100) << text;
    }
}

// The two entry points differ when no icon bit is set: MsgDlgChecks falls back to mtInformation,
// while MsgBox gives mtCustom.
TEST(MessageDialogs, IconBitsGiveTheDialogType)
{
    const std::pair<int, TMsgDlgType> cases[] = {
        {MB_ICONWARNING | MB_YESNO, mtWarning}, {MB_ICONERROR, mtError},           {MB_ICONQUESTION, mtConfirmation},
        {MB_ICONINFORMATION, mtInformation},   {MB_OK, mtInformation},
    };
    for (const auto& c : cases) {
        const int flags = c.first; // named copies: a lambda cannot capture structured bindings in clang 14
        const TMsgDlgType type = c.second;
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            EXPECT_EQ(message(d).Type(), type) << flags;
            // The rows mix OK boxes and a Yes/No box. Button() is null for a button the box lacks,
            // so Yes is pressed where there is no OK.
            message(d).Button(IDOK) ? message(d).Button(IDOK)->click() : message(d).Button(IDYES)->click();
        });
        MsgDlgChecks("文本", flags, {});
    }
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        EXPECT_EQ(message(d).Type(), mtCustom) << "a plain message box has no icon";
        message(d).Button(IDOK)->click();
    });
    MsgBox("文本", MB_OK);
}

TEST(MessageDialogs, EnterPressesTheDefaultButtonAndEscTheCancelOne)
{
    DialogResponder r;
    // The key goes to the dialog, not to a button, so the dialog itself has to find the default
    // one, here No because of MB_DEFBUTTON2.
    r.AnswerWith([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); });
    EXPECT_EQ(MsgBox("删除吗？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);

    r.AnswerWith([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(MsgBox("继续吗？", MB_OKCANCEL), IDCANCEL);
    // With OK as the only button, Esc counts as pressing it.
    r.AnswerWith([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(MsgBox("完成。", MB_OK), IDOK);

    // Yes/No has no cancel button, so Esc must leave the box up. The callback then presses Yes,
    // without which MsgBox would go on waiting.
    r.AnswerWith([](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << "a Yes/No box must be answered";
        message(d).Button(IDYES)->click();
    });
    EXPECT_EQ(MsgBox("保存吗？", MB_YESNO), IDYES);

    // Through MsgDlgChecks the same button set does close on Esc, with IDCLOSE. Callers should
    // test for IDYES, since a refusal may be IDNO or IDCLOSE.
    r.AnswerWith([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(MsgDlgChecks("删除吗？", MB_YESNO, {}), IDCLOSE);
}

// A letter works bare, with Shift or with Alt, but not with Ctrl: in the row Ctrl+Y then N the
// result is IDNO, so Ctrl+Y pressed nothing. The focus starts on the default button, and rows with
// MB_DEFBUTTON2 or 3 show that a letter works from there too.
TEST(MessageDialogs, AButtonsLetterAlonePressesItAndOtherKeysDoNothing)
{
    // Typed as the user types: to the dialog's window, which hands the keys to the focused button.
    const struct {
        int flags;
        // Pressed in this order; the box must stay up until the last one.
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int result;
    } cases[] = {
        {MB_YESNO, {{Qt::Key_Y, Qt::NoModifier}}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {{Qt::Key_N, Qt::NoModifier}}, IDNO},
        {MB_YESNO, {{Qt::Key_N, Qt::ShiftModifier}}, IDNO},
        {MB_YESNO, {{Qt::Key_Y, Qt::AltModifier}}, IDYES},
        {MB_YESNOCANCEL, {{Qt::Key_X, Qt::NoModifier}, {Qt::Key_S, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}}, IDCANCEL},
        {MB_YESNOCANCEL, {{Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_N, Qt::NoModifier}}, IDNO},
        {MB_ABORTRETRYIGNORE, {{Qt::Key_I, Qt::NoModifier}}, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {{Qt::Key_A, Qt::NoModifier}}, IDABORT},
        {MB_RETRYCANCEL, {{Qt::Key_Y, Qt::NoModifier}, {Qt::Key_R, Qt::NoModifier}}, IDRETRY},
    };
    for (const auto& c : cases) {
        DialogResponder r;
        // Stays 0 while the box is still up just before the last key; if an earlier key closed it,
        // this takes the result that key gave.
        int pressedBeforeLast = 0;
        r.AnswerWith([&](QDialog& d) {
            for (qsizetype i = 0; i < c.keys.size(); ++i) {
                if (i == c.keys.size() - 1)
                    pressedBeforeLast = d.isVisible() ? 0 : d.result();
                QTest::keyClick(d.windowHandle(), c.keys[i].first, c.keys[i].second);
            }
            // A mnemonic presses its button a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, zqtest::kWaitMs));
        });
        EXPECT_EQ(MsgBox("继续吗？", c.flags | MB_ICONQUESTION), c.result) << c.flags << " " << c.keys.last().first;
        EXPECT_EQ(pressedBeforeLast, 0) << "a key no button takes leaves the question up: " << c.flags;
    }

    // The focus on an option check box: the letters still answer.
    bool purge = false;
    // Space toggles the focused check box and N then answers No from there. The tick is written
    // back although the answer was No.
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        message(d).CheckBoxes()[0]->setFocus();
        QTest::keyClick(d.windowHandle(), Qt::Key_Space);
        QTest::keyClick(d.windowHandle(), Qt::Key_N);
    });
    EXPECT_EQ(MsgDlgChecks("删除 EMP 吗？", MB_YESNO, {{"PURGE", &purge}}), IDNO);
    EXPECT_TRUE(purge);
}

TEST(MessageDialogs, MsgDlgChecksWritesTheStatesBackWhateverWasPressed)
{
    bool cascade = false;
    bool purge = true;
    DialogResponder r;
    // The answered states are the opposite of the starting ones, false to true and true to false,
    // so a state that was not written back would show.
    r.Answer(IDNO, {true, false});
    EXPECT_EQ(MsgDlgChecks("删除 EMP 吗？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                           {{"CASCADE CONSTRAINTS 选项", &cascade}, {"PURGE", &purge}}),
              IDNO);
    EXPECT_TRUE(cascade);
    EXPECT_FALSE(purge);
    const AskedDialog& a = r.Asked(0);
    EXPECT_EQ(a.caption, kAppTitle);
    EXPECT_EQ(a.text, "删除 EMP 吗？");
    EXPECT_EQ(a.checks, QStringList({"CASCADE CONSTRAINTS 选项", "PURGE"}));
    // The record holds the states as the box opened, before the answer changed them.
    EXPECT_EQ(a.checked, QList<bool>({false, true}));
    EXPECT_EQ(a.defaultButton, IDNO);

    // No states are given, so the box is left as it opened: ticked, because cascade was set to
    // true by the first question.
    r.Answer(IDYES);
    EXPECT_EQ(MsgDlgChecks("删除 EMP 吗？", MB_YESNO, {{"CASCADE CONSTRAINTS 选项", &cascade}}), IDYES);
    EXPECT_TRUE(cascade) << "an untouched box keeps its state";
}

// The window a box stands over may be freed while the box is up (a window of its own, deleted on
// close): the box goes with it, once, and counts as not answered.
TEST(MessageDialogs, ABoxWhoseWindowIsFreedWhileItIsUpEndsUnanswered)
{
    for (const bool checks : {false, true}) {
        // On the heap because the callback deletes it while the box is up.
        auto* owner = new QWidget;
        owner->show();
        owner->activateWindow();
        // The box functions are given no parent; the window active at the call becomes it, so the
        // owner has to be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(owner));
        bool purge = false;
        DialogResponder r;
        // Deleting the owner destroys the box as its child, so the callback must not touch the box
        // after that.
        r.Modal().AnswerWith([&](QDialog& box) {
            EXPECT_EQ(box.parentWidget(), owner);
            delete owner;
        });
        // MsgDlgChecks has a fixed result for an unanswered box, IDCLOSE. For MsgBox the test asks
        // only that it is not taken for a Yes.
        if (checks)
            EXPECT_EQ(MsgDlgChecks("删除吗？", MB_YESNO, {{"PURGE", &purge}}), IDCLOSE);
        else
            EXPECT_NE(MsgBox("保存吗？", MB_YESNO), IDYES);
        EXPECT_FALSE(purge);
    }
}

TEST(MessageDialogs, MsgBoxFmtFillsTheFormat)
{
    DialogResponder r;
    r.Answer(IDOK);
    MsgBoxFmt("请输入%s。", {"用户名"}, MB_ICONWARNING);
    EXPECT_EQ(r.Asked(0).text, "请输入用户名。");
    EXPECT_EQ(r.Asked(0).flags, MB_ICONWARNING);
    r.Answer(IDOK);
    MsgBoxFmt("%d%% 完成", {42}, MB_OK);
    EXPECT_EQ(r.Asked(1).text, "42% 完成");
    // Too few arguments and an unsupported conversion both throw before a box is shown. No answer
    // is queued here, so a box would fail the test.
    EXPECT_THROW(MsgBoxFmt("%s 与 %s", {"A"}, MB_OK), EzqError);
    EXPECT_THROW(MsgBoxFmt("%x", {1}, MB_OK), EzqError);
}

TEST(MessageDialogs, ExceptionsShowInAnErrorBox)
{
    DialogResponder r;
    r.Answer(IDOK);
    Guarded([] { throw EzqError("ORA-00942: 表或视图不存在"); });
    // No second answer is queued: Abort() has to end inside Guarded without a box.
    Guarded([] { Abort(); });
    ASSERT_EQ(r.Count(), 1) << "the silent abort shows nothing";
    EXPECT_EQ(r.Asked(0).caption, kAppTitle);
    EXPECT_EQ(r.Asked(0).text, "ORA-00942: 表或视图不存在");
    EXPECT_EQ(r.Asked(0).flags, MB_ICONERROR);
}

// Messages of the program's own exceptions and of the server are shown word for word, the Oracle
// number padded to five digits (942 becomes ORA-00942). Exceptions of the standard library have
// their text replaced by a fixed sentence, with one of its own for lack of memory.
TEST(MessageDialogs, TheErrorBoxSpeaksForTheProgramAndTheServerNeverForTheLibrary)
{
    const QString fault = "程序内部发生错误，操作没有完成。";
    const struct {
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {[] { throw EzqError("请输入名称。"); }, "请输入名称。"},
        {[] { RaiseOracleError(942, "table or view does not exist"); }, "ORA-00942: table or view does not exist"},
        {[] { throw EDatabaseError("找不到字段“X”。"); }, "找不到字段“X”。"},
        {[] { (void)std::vector<int>().at(3); }, fault},
        {[] { (void)std::stoi("x"); }, fault},
        {[] { throw std::bad_alloc(); }, "内存不足，操作没有完成。"},
    };
    for (const auto& c : cases) {
        DialogResponder r;
        r.Answer(IDOK);
        Guarded(c.raise);
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, c.shown);
    }
}

TEST(FileDialogs, QtsOwnPickersSpeakTheProgramsLanguage)
{
    const struct {
        std::function<void()> pick;
        QStringList buttons;
    } cases[] = {
        {[] { OpenFileDialog(nullptr, "打开", QString(), "所有文件(*)"); }, {"打开(&O)", "取消"}},
        {[] { SaveFileDialog(nullptr, "保存", QString(), "所有文件(*)"); }, {"保存(&S)", "取消"}},
        {[] { SelectFolderDialog(nullptr, "目录", QString()); }, {"选择(&C)", "取消"}},
    };
    for (const auto& c : cases) {
        QStringList buttons;
        DialogResponder r;
        // The labels are read while the picker is open, in the order of its children; reject()
        // then ends it with nothing chosen.
        r.AnswerWith([&](QDialog& d) {
            for (const QPushButton* b : d.findChildren<QPushButton*>())
                buttons << b->text();
            d.reject();
        });
        c.pick();
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST(InputDialogs, NumericInputTakesAtMostNineDigits)
{
    QString value = "10";
    bool option = false;
    DialogResponder r;
    // The letter is dropped and the digits are cut at nine: 1234a567890123 leaves 123456789.
    r.AnswerText("1234a567890123", {true});
    ASSERT_TRUE(InputBoxChecks("行数", "请输入行数：", value, {{"全部", &option}}, true));
    EXPECT_EQ(value, "123456789");
    EXPECT_TRUE(option);
    const AskedDialog& a = r.Asked(0);
    EXPECT_EQ(a.caption, "行数") << "the caller's caption, not the application title";
    EXPECT_EQ(a.text, "请输入行数：");
    EXPECT_EQ(a.value, "10");
    EXPECT_EQ(a.checks, QStringList({"全部"}));

    // Without the numeric flag the limit is 255 characters, so 300 are cut to that.
    r.AnswerText(QString(300, QLatin1Char('x')));
    ASSERT_TRUE(InputBoxChecks("名称", "名称：", value, {}, false));
    EXPECT_EQ(value.size(), 255);
}

TEST(InputDialogs, CancelLeavesValueAndChecksAlone)
{
    QString value = "SCOTT";
    bool option = true;
    DialogResponder r;
    // Both the text and the check box are changed before Esc, to show that the caller's variables
    // are written only on OK.
    r.AnswerWith([](QDialog& d) {
        auto& in = *qobject_cast<TzqInputDialog*>(&d);
        QTest::keyClicks(in.Edit(), "X");
        in.CheckBoxes()[0]->click();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(InputBoxChecks("用户", "用户名：", value, {{"选项", &option}}, false));
    EXPECT_EQ(value, "SCOTT");
    EXPECT_TRUE(option);
}

TEST(InputDialogs, EnterInTheEditPressesOk)
{
    QString value;
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        QLineEdit* edit = qobject_cast<TzqInputDialog*>(&d)->Edit();
        // focusWidget() is null unless a window of the program is active, so the dialog has to be
        // active before the focus is checked.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, "25");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(InputBoxChecks("件数", "件数：", value, {}, true));
    EXPECT_EQ(value, "25");
}

TEST(InputDialogs, LayoutFollowsTheDialogUnits)
{
    QString value;
    bool a = false, b = false;
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& in = *qobject_cast<TzqInputDialog*>(&d);
        const QSize unit = AvgCharWidth(d.fontMetrics());
        // Turns horizontal dialog units, quarters of the average character width, into pixels,
        // rounded to the nearest. With a width of 7, X(38) is (266 + 2) / 4 = 67. Vertical
        // distances below are plain pixels.
        auto X = [&](int n) { return (n * unit.width() + 2) / 4; };
        EXPECT_EQ(d.width(), X(180));
        EXPECT_EQ(in.Edit()->geometry(), QRect(X(8), in.Edit()->y(), X(164), 20));
        EXPECT_EQ(in.CheckBoxes()[0]->y(), in.Edit()->y() + 22);
        // QRect::bottom() is the last row inside the rectangle, so + 1 is the first row below it:
        // the check boxes stack without a gap.
        EXPECT_EQ(in.CheckBoxes()[1]->y(), in.CheckBoxes()[0]->geometry().bottom() + 1);
        // The 9 taken off here and the 14 added below put the buttons 5 pixels under the last
        // check box: if that ends at row 89, y is 81 and the buttons start at 95.
        const int y = in.CheckBoxes()[1]->geometry().bottom() + 1 - 9;
        EXPECT_EQ(in.OkButton()->pos(), QPoint(X(38), y + 14));
        EXPECT_EQ(in.CancelButton()->pos(), QPoint(X(92), y + 14));
        EXPECT_EQ(d.height(), in.OkButton()->geometry().bottom() + 1 + 13);
        in.OkButton()->click();
    });
    InputBoxChecks("标题", "提示", value, {{"一", &a}, {"二", &b}}, false);
}

// -1 stands both for Cancel and for OK with nothing selected; a caller cannot tell the two apart.
// Cancel gives it even when a row was selected from the start.
TEST(ChoiceDialogs, ReturnsTheChosenIndexOrMinusOne)
{
    const QStringList items{"SYSTEM", "USERS", "TEMP"};
    DialogResponder r;
    r.AnswerChoice(2);
    EXPECT_EQ(ChooseDialog("表空间", "选择表空间：", 0, items), 2);
    EXPECT_EQ(r.Asked(0).items, items);
    EXPECT_EQ(r.Asked(0).itemIndex, 0);
    EXPECT_EQ(r.Asked(0).caption, "表空间");

    r.Answer(IDOK);
    EXPECT_EQ(ChooseDialog("表空间", "选择表空间：", -1, items), -1) << "OK with nothing selected";
    EXPECT_EQ(r.Asked(1).itemIndex, -1);
    r.Answer(IDCANCEL);
    EXPECT_EQ(ChooseDialog("表空间", "选择表空间：", 1, items), -1);
    r.Answer(IDOK);
    EXPECT_EQ(ChooseDialog("表空间", "选择表空间：", 1, items), 1);
}

void askWithoutAnswer()
{
    DialogResponder r;
    MsgBox("没有人回答", MB_YESNO);
}

void askOutsideAResponder()
{
    MsgBox("没有回答器", MB_OK);
}

// The failure can only come when r goes out of scope, since until then a dialog might still use
// the answer. That is why the responder lives inside the function under check.
void leaveAnAnswer()
{
    DialogResponder r;
    r.Answer(IDOK);
}

// IDYES is 6, the number the failure message names, and an MB_OK box has no such button.
void answerWithAMissingButton()
{
    DialogResponder r;
    r.Answer(IDYES);
    MsgBox("只有确定", MB_OK);
}

// EXPECT_NONFATAL_FAILURE passes only if the call makes exactly one non-fatal failure containing
// the given text. The first text is the question itself, so the message has to tell which dialog
// went unanswered.
TEST(DialogResponder, FailsTheTestInsteadOfWaiting)
{
    EXPECT_NONFATAL_FAILURE(askWithoutAnswer(), "没有人回答");
    EXPECT_NONFATAL_FAILURE(askOutsideAResponder(), "outside a DialogResponder");
    EXPECT_NONFATAL_FAILURE(leaveAnAnswer(), "never asked");
    EXPECT_NONFATAL_FAILURE(answerWithAMissingButton(), "no button 6");
}

} // namespace
