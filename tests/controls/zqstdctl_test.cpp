/*
 * Drives the edits, combo box, check box and radio button that remember a saved value with key and
 * focus events, and checks the number conversions and the byte size display that go with them.
 * Tests that watch the focus build a Sheet, which puts the control between two plain edits so that
 * a move backward or forward shows in which of them has the focus. A control counts as changed
 * when its present value differs from the saved one, which is set by Save, by SetSaveValue or,
 * with AutoSave on, by the focus entering. The order of steps inside a test therefore matters:
 * what is saved, and where the focus was before, decide the next result.
 */
#include "controls/zqstdctl.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <climits>
#include <gtest/gtest.h>

namespace {

// With a std::string on one side, gtest compares the text with a plain literal and prints it
// readably on failure.
std::string s(const QString& q)
{
    return q.toStdString();
}

// A form with a plain edit before and after the control under test, shown and active so that
// focus moves can be watched.
template <class Control>
struct Sheet {
    // The form comes first because the other members take its address as their parent, and it
    // deletes them. Qt's tab order follows the order of creation, so Tab goes from before to
    // control to after.
    QWidget form;
    QLineEdit* before = new QLineEdit(&form);
    Control* control = new Control(&form);
    QLineEdit* after = new QLineEdit(&form);

    Sheet()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(after);
        form.show();
        form.activateWindow();
        // Until the window is active the application has no focus widget, and the focus checks
        // would read null. This is an EXPECT because gtest's ASSERT macros cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        control->setFocus();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
};

TEST(SavedValueControls, StrEditTracksChangesAndNull)
{
    Sheet<TzqStrEdit> sheet;
    TzqStrEdit& e = *sheet.control;
    EXPECT_FALSE(e.IsChanged());
    EXPECT_TRUE(e.IsNull());

    QTest::keyClick(&e, Qt::Key_A);
    EXPECT_TRUE(e.IsChanged());
    EXPECT_FALSE(e.IsNull());
    // The comparison is by value: typing a letter and deleting it gives the saved empty text
    // again, so the edit is unchanged.
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_FALSE(e.IsChanged());

    // Blanks alone count as null, yet they differ from the empty saved text, so null and changed
    // hold together.
    QTest::keyClicks(&e, " \t ");
    EXPECT_TRUE(e.IsNull());
    EXPECT_TRUE(e.IsChanged());

    e.setText("abc");
    e.Save();
    e.selectAll();
    QTest::keyClicks(&e, "ABC");
    EXPECT_TRUE(e.IsChanged()) << "the comparison is case-sensitive";
    EXPECT_EQ(e.SaveValue(), "abc");
}

TEST(SavedValueControls, AutoSaveSavesWhenTheFocusEnters)
{
    Sheet<TzqStrEdit> sheet;
    TzqStrEdit& e = *sheet.control;
    // The Sheet starts with the focus in the control, where another setFocus would cause no entry,
    // so the focus has to leave first.
    sheet.before->setFocus();
    e.setText("loaded");
    e.setFocus();
    EXPECT_TRUE(e.IsChanged()) << "without AutoSave entering saves nothing";

    // Switching AutoSave on does not save by itself; the edit has the focus here, so it is left
    // and entered again to cause the save.
    e.SetAutoSave(true);
    sheet.before->setFocus();
    e.setFocus();
    EXPECT_FALSE(e.IsChanged());
    EXPECT_EQ(e.SaveValue(), "loaded");
}

TEST(SavedValueControls, UpperCaseEditTurnsTypedLettersUpper)
{
    Sheet<TzqStrEdit> sheet;
    sheet.control->SetCharCase(ecUpperCase);
    sheet.control->setText("Emp");
    EXPECT_EQ(sheet.control->text(), "Emp") << "a loaded name keeps its case";
    sheet.control->clear();
    // The case applies to typed letters; the underscore and the digit pass as they are.
    QTest::keyClicks(sheet.control, "scott_1");
    EXPECT_EQ(sheet.control->text(), "SCOTT_1");
}

TEST(SavedValueControls, EditMovesFocusWithArrowsAndEnter)
{
    Sheet<TzqStrEdit> sheet;
    TzqStrEdit& e = *sheet.control;
    e.setText("abc");

    e.setCursorPosition(0);
    e.setSelection(0, 2);
    QTest::keyClick(&e, Qt::Key_Left);
    EXPECT_EQ(sheet.focus(), &e) << "Left at 0 with a selection stays";
    // Setting the caret drops any selection, so this Left meets a bare caret at the start of the
    // text and goes to the edit before.
    e.setCursorPosition(0);
    QTest::keyClick(&e, Qt::Key_Left);
    EXPECT_EQ(sheet.focus(), sheet.before);

    e.setFocus();
    // From 1 in "abc" the first Right brings the caret to 2 and the second to 3, the end; the
    // third has nowhere left to go and moves the focus.
    e.setCursorPosition(1);
    QTest::keyClick(&e, Qt::Key_Right);
    EXPECT_EQ(sheet.focus(), &e) << "Right before the end moves the caret";
    EXPECT_EQ(e.cursorPosition(), 2);
    QTest::keyClick(&e, Qt::Key_Right);
    QTest::keyClick(&e, Qt::Key_Right);
    EXPECT_EQ(sheet.focus(), sheet.after);

    for (auto [key, expected] : {std::pair{Qt::Key_Up, sheet.before}, std::pair{Qt::Key_Down, sheet.after}}) {
        e.setFocus();
        // The caret stands inside the text on purpose: Up and Down leave from there, while Left
        // and Right leave just at the ends.
        e.setCursorPosition(1);
        QTest::keyClick(&e, key);
        EXPECT_EQ(sheet.focus(), expected);
    }

    e.setFocus();
    QSignalSpy returned(&e, &QLineEdit::returnPressed);
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(sheet.focus(), sheet.after);
    EXPECT_EQ(returned.count(), 0) << "Enter is used up by the move";

    // Both switches are on in a new edit, as the moves above show. With them off, even Left at the
    // very start keeps the focus.
    e.SetWantArrow(false);
    e.SetWantReturns(false);
    e.setFocus();
    e.setCursorPosition(0);
    QTest::keyClick(&e, Qt::Key_Up);
    QTest::keyClick(&e, Qt::Key_Left);
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(sheet.focus(), &e);
}

TEST(SavedValueControls, WantTabsKeepsTabInTheEdit)
{
    Sheet<TzqStrEdit> sheet;
    QTest::keyClick(sheet.control, Qt::Key_Tab);
    EXPECT_EQ(sheet.focus(), sheet.after);

    sheet.control->setFocus();
    // WantTabs is off in a new edit, which is why the Tab above moved on.
    sheet.control->SetWantTabs(true);
    QTest::keyClick(sheet.control, Qt::Key_Tab);
    EXPECT_EQ(sheet.focus(), sheet.control);
}

TEST(SavedValueControls, EnterInADialogPressesItsDefaultButton)
{
    QDialog dialog;
    auto* edit = new TzqStrEdit(&dialog);
    // This is where the focus would go if Enter moved on as it does in a plain form. The dialog
    // would then stay open with its result at Rejected.
    auto* other = new QLineEdit(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(other);
    layout->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SavedValueControls, NumberFilterKeepsDigitsAndTheLastPoint)
{
    struct Case {
        const char* text;
        bool allowMinus;
        const char* expected;
    };
    // Of several points the last one stays, so "1.2.3" becomes "12.3". A minus goes to the front
    // when allowed and is dropped when not. Letters vanish without ending the number, so "1e5"
    // reads as 15, and a full-width digit is dropped because just the ASCII digits count.
    const Case cases[] = {
        {"1.2.3", false, "12.3"}, {"12-3", true, "-123"}, {"12-3", false, "123"}, {"-", true, "-"},
        {"-", false, ""},         {"a1b2", false, "12"},  {"1e5", false, "15"},   {" 7 ", false, "7"},
        {"１2", false, "2"},
    };
    for (const Case& c : cases) {
        TzqNumEdit e;
        e.SetAllowMinus(c.allowMinus);
        QSignalSpy changed(&e, &QLineEdit::textChanged);
        e.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(s(e.text()), c.expected) << c.text;
        // Exactly one signal shows that the unfiltered text is not told first and corrected
        // afterwards.
        ASSERT_EQ(changed.count(), 1) << c.text;
        EXPECT_EQ(s(changed[0][0].toString()), c.expected) << "textChanged sees only the filtered text";
    }

    Sheet<TzqNumEdit> sheet;
    // The second point removes the first: "1.2" and a point give "12.". The caret must follow the
    // removed character, or the 5 typed next would land in the wrong place.
    QTest::keyClicks(sheet.control, "1.2.");
    EXPECT_EQ(sheet.control->text(), "12.");
    QTest::keyClicks(sheet.control, "x5");
    EXPECT_EQ(sheet.control->text(), "12.5");
    EXPECT_EQ(sheet.control->cursorPosition(), 4);
}

TEST(SavedValueControls, NumberValuesRoundHalvesToEven)
{
    struct Case {
        const char* text;
        int valueInt;
        double valueFloat;
    };
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. A number too large for an int stops
    // at INT_MAX instead of wrapping, and text without a digit counts as 0.
    const Case cases[] = {
        {"2.5", 2, 2.5}, {"3.5", 4, 3.5}, {"", 0, 0},           {".", 0, 0},
        {"-2.5", -2, -2.5}, {"0.49", 0, 0.49}, {"99999999999", INT_MAX, 99999999999.0},
    };
    for (const Case& c : cases) {
        TzqNumEdit e;
        // The minus has to be allowed before the text is set, or the filter would make "2.5" out
        // of "-2.5".
        e.SetAllowMinus(true);
        e.setText(c.text);
        EXPECT_EQ(e.ValueInt(), c.valueInt) << c.text;
        EXPECT_DOUBLE_EQ(e.ValueFloat(), c.valueFloat) << c.text;
    }
}

TEST(SavedValueControls, WritingZeroIntoAnEmptyNumberEditKeepsItNull)
{
    TzqNumEdit e;
    // Zero written into an empty edit leaves it empty, so a value that was null does not turn into
    // 0 just by being loaded.
    e.SetValueInt(0);
    EXPECT_EQ(e.text(), "");
    EXPECT_TRUE(e.IsNull());
    e.SetValueFloat(0.0);
    EXPECT_TRUE(e.IsNull());

    e.SetValueInt(5);
    EXPECT_EQ(e.text(), "5");
    e.setText("7");
    // The edit holds "7" now, so the zero is a real change and is written out.
    e.SetValueInt(0);
    EXPECT_EQ(e.text(), "0");

    e.SetValueFloat(0.25);
    EXPECT_EQ(e.text(), "0.25");
    // Large and small values are written in full, without an exponent: the edit's filter drops the
    // E, and "1E20" would turn into 120.
    e.SetValueFloat(1e20);
    EXPECT_EQ(e.text(), "100000000000000000000");
    EXPECT_DOUBLE_EQ(e.ValueFloat(), 1e20);
    e.SetValueFloat(1.5e-5);
    EXPECT_EQ(e.text(), "0.000015");
}

TEST(SavedValueControls, NumberEditSelectsItsTextOnEntry)
{
    Sheet<TzqNumEdit> sheet;
    sheet.before->setFocus();
    sheet.control->setText("123");
    // setFocus() gives Qt::OtherFocusReason, for which a plain QLineEdit selects nothing, so the
    // selection is the control's own doing.
    sheet.control->setFocus();
    EXPECT_EQ(sheet.control->selectedText(), "123");
}

TEST(SavedValueControls, FloatToStrUsesTheGeneralForm)
{
    // Fifteen significant digits are kept, without trailing zeros. The plain form ends between
    // 1e14 and 1e15 at the top and between 0.0001 and 0.00001 at the bottom; beyond that the
    // exponent has no plus sign and no padding.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {0.1, "0.1"},
        {-2.5, "-2.5"},     {1e14, "100000000000000"},
        {1e15, "1E15"},     {0.0001, "0.0001"},
        {0.00001, "1E-5"},  {-1.5e-5, "-1.5E-5"},
        {1.0 / 3, "0.333333333333333"}, {123456789012345678.0, "1.23456789012346E17"},
        {100, "100"},       {12.5, "12.5"},
    };
    for (auto [value, expected] : cases)
        EXPECT_EQ(s(FloatToStr(value)), expected) << value;
}

TEST(SavedValueControls, StrToFloatOrDefaultReadsOnlyPlainNumbers)
{
    // The default -1 is not the value of any readable case, so it marks a refusal. "inf" and "nan"
    // are listed because C's strtod would accept them.
    const std::pair<const char*, double> cases[] = {
        {" 12 ", 12}, {"-1.5e3", -1500}, {"+.5", 0.5}, {"1.", 1},
        {"", -1},     {"1,000", -1},     {"inf", -1},  {"nan", -1}, {"12a", -1}, {".", -1},
    };
    for (auto [text, expected] : cases)
        EXPECT_DOUBLE_EQ(StrToFloatOrDefault(text, -1), expected) << text;
}

TEST(SavedValueControls, DropDownListComboMovesOnLeftAndRight)
{
    Sheet<TzqComboBox> sheet;
    TzqComboBox& c = *sheet.control;
    c.addItems({"MB", "KB", "B"});
    c.setCurrentIndex(1);
    c.setFocus();
    QTest::keyClick(&c, Qt::Key_Left);
    EXPECT_EQ(sheet.focus(), sheet.before);
    c.setFocus();
    QTest::keyClick(&c, Qt::Key_Right);
    EXPECT_EQ(sheet.focus(), sheet.after);

    c.setFocus();
    // Saved while "KB" is current; Down then goes to "B", which differs from it.
    c.Save();
    QTest::keyClick(&c, Qt::Key_Down);
    EXPECT_EQ(sheet.focus(), &c) << "Down changes the selection, not the focus";
    EXPECT_EQ(c.currentText(), "B");
    EXPECT_TRUE(c.IsChanged());
}

TEST(SavedValueControls, EditableComboKeepsWhatIsTyped)
{
    Sheet<TzqComboBox> sheet;
    TzqComboBox& c = *sheet.control;
    c.setEditable(true);
    c.addItems({"USERS", "USERS_IDX"});
    // Items added to an empty combo box make the first one current, so without this the text would
    // start as "USERS".
    c.setEditText("");
    c.SetCharCase(ecUpperCase);
    sheet.before->setFocus();
    c.setFocus();
    c.Save();

    // An editable QComboBox completes from its items by default, which would make "USERS" out of
    // the two letters typed.
    QTest::keyClicks(&c, "us");
    EXPECT_EQ(c.currentText(), "US") << "nothing is completed, letters turn upper case";
    EXPECT_TRUE(c.IsChanged());
    // The caret goes from 2 to 1 and back to 2, the end of "US", so both presses stay inside the
    // text and the next Right leaves.
    QTest::keyClick(&c, Qt::Key_Left);
    EXPECT_EQ(sheet.focus(), &c);
    QTest::keyClick(&c, Qt::Key_Right);
    EXPECT_EQ(sheet.focus(), &c);
    QTest::keyClick(&c, Qt::Key_Right);
    EXPECT_EQ(sheet.focus(), sheet.after) << "Right at the end of the text moves on";

    c.setFocus();
    // By default QComboBox inserts the typed text as a new item on Enter; here the key just moves
    // the focus.
    QTest::keyClick(&c, Qt::Key_Return);
    EXPECT_EQ(sheet.focus(), sheet.after);
    EXPECT_EQ(c.count(), 2) << "Enter adds no item";
    EXPECT_FALSE(c.IsNull());
}

// A disabled edit shows the face colour; controls under a plain parent share their palette, so
// the style's picture cache does not take new pictures for every window (a palette per control
// kept about 90 KB for each editor opened).
TEST(SavedValueControls, DisabledEditsShowTheFaceColourAndShareThePalette)
{
    QPalette app = QApplication::palette();
    // The sharing checked below rests on this: when the application's palette already gives
    // disabled edits the face colour, a control needs no palette of its own.
    ASSERT_EQ(app.color(QPalette::Disabled, QPalette::Base), app.color(QPalette::Active, QPalette::Window));
    QWidget first, second;
    auto* edit1 = new TzqStrEdit(&first);
    auto* edit2 = new TzqStrEdit(&second);
    auto* combo1 = new TzqComboBox(&first);
    auto* combo2 = new TzqComboBox(&second);
    // Equal cache keys mean shared palette data; setting a colour on one control would detach a
    // copy with a new key.
    EXPECT_EQ(edit1->palette().cacheKey(), edit2->palette().cacheKey());
    EXPECT_EQ(combo1->palette().cacheKey(), combo2->palette().cacheKey());

    // Under a parent of other colours the control still takes the parent's face colour.
    QWidget grey;
    QPalette p = grey.palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    // The palette is set before the controls are created, so they find the parent's colours while
    // they are being built.
    grey.setPalette(p);
    for (QWidget* control : std::initializer_list<QWidget*>{new TzqStrEdit(&grey), new TzqNumEdit(&grey), new TzqComboBox(&grey)})
        EXPECT_EQ(control->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
}

TEST(SavedValueControls, CheckBoxAndRadioButtonRememberTheirState)
{
    Sheet<TzqCheckBox> sheet;
    TzqCheckBox& box = *sheet.control;
    box.setTristate(true);
    // The saved value is the full three-way state; kept as a bool, it could lose the step from
    // grayed to checked.
    box.setCheckState(Qt::PartiallyChecked);
    box.Save();
    EXPECT_FALSE(box.IsChanged());
    box.setCheckState(Qt::Checked);
    EXPECT_TRUE(box.IsChanged()) << "grayed to checked is a change";
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(sheet.focus(), sheet.after);

    Sheet<TzqRadioButton> radio;
    radio.control->Save();
    QTest::keyClick(radio.control, Qt::Key_Space);
    EXPECT_TRUE(radio.control->isChecked());
    EXPECT_TRUE(radio.control->IsChanged());
    // The saved value is moved to the button's present state, so the change disappears without the
    // button being touched.
    radio.control->SetSaveValue(true);
    EXPECT_FALSE(radio.control->IsChanged());
}

TEST(ShowSizeWithUnit, TheLargestExactUnit)
{
    QLineEdit edit;
    QComboBox units;
    units.addItems({"B", "KB", "MB"});
    // The size is divided by 1024 as long as nothing is lost: 3145728 is 3 * 1024 * 1024, while
    // 1000 is no multiple of 1024 and stays in bytes. Zero divides by any unit and takes the
    // largest, text that is no number counts as zero, and 5368709120 stays at 5120 MB, the largest
    // unit in this box.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"3145728", "3", "MB"}, {"2048", "2", "KB"}, {"1000", "1000", "B"}, {"0", "0", "MB"},
        {"abc", "0", "MB"},     {" 1024 ", "1", "KB"}, {"5368709120", "5120", "MB"}};
    for (const auto& [bytes, shown, unit] : cases) {
        ShowSizeWithUnit(bytes, &edit, &units);
        EXPECT_EQ(edit.text(), shown) << bytes;
        EXPECT_EQ(units.currentText(), unit) << bytes;
    }
    // Blank input clears both controls, unlike "abc" above, which shows 0.
    ShowSizeWithUnit("  ", &edit, &units);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(units.currentIndex(), -1);
    QComboBox onlyBytes;
    onlyBytes.addItems({"B"});
    // 2048 bytes are 2 KB. The box had "B" selected since its item was added, so -1 shows that the
    // selection was taken away.
    ShowSizeWithUnit("2048", &edit, &onlyBytes);
    EXPECT_EQ(onlyBytes.currentIndex(), -1) << "a unit missing from the box selects nothing";
}

} // namespace
