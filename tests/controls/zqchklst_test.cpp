/*
 * Sends real mouse and key events to a shown list whose lines carry two check boxes, L and R, and
 * compares the states, the click events in their order, and whether the list differs from its last
 * save. Each test builds its own fixture of three lines, which turns a line and column into a
 * click position and gathers the events of both sides into one list. That list keeps growing, so a
 * test that looks at a later step alone clears it first.
 */
#include "controls/zqchklst.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct CheckListFixture {
    QStringList events; // "L0", "R1": the click events in the order they came
    TzqCheckListBox list;

    CheckListFixture()
    {
        list.addItems({"CREATE SESSION", "CREATE TABLE", "DBA"});
        QObject::connect(&list, &TzqCheckListBox::OnClickCheckL, [this](int i) { events << QStringLiteral("L%1").arg(i); });
        QObject::connect(&list, &TzqCheckListBox::OnClickCheckR, [this](int i) { events << QStringLiteral("R%1").arg(i); });
        list.resize(300, 200);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // column 0 the L box, 1 the R box, 2 the text
    void click(int row, int column)
    {
        // Aims at the middle of a box: with a CheckWidth of 16, column 1 gives left + 16 + 8 =
        // left + 24. Column 2 lands half a box beyond the second one, on the text.
        const QRect r = list.visualItemRect(list.item(row));
        const int w = list.CheckWidth();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.left() + column * w + w / 2, r.center().y()));
    }

    std::pair<Qt::CheckState, Qt::CheckState> states(int row) const { return {list.StateL(row), list.StateR(row)}; }
};

const auto off = Qt::Unchecked;
const auto on = Qt::Checked;
const auto grayed = Qt::PartiallyChecked;

TEST(CheckList, CheckingRChecksLAndUncheckingLUnchecksR)
{
    CheckListFixture f;
    f.click(1, 1);
    EXPECT_EQ(f.states(1), std::pair(on, on));
    EXPECT_EQ(f.events, QStringList({"R1", "L1"}));

    f.events.clear();
    f.click(1, 0);
    EXPECT_EQ(f.states(1), std::pair(off, off));
    EXPECT_EQ(f.events, QStringList({"L1", "R1"}));

    f.events.clear();
    f.click(2, 0);
    EXPECT_EQ(f.states(2), std::pair(on, off)) << "checking L leaves R alone";
    f.click(2, 2);
    EXPECT_EQ(f.states(2), std::pair(on, off)) << "a click on the text toggles nothing";
    EXPECT_EQ(f.events, QStringList({"L2"}));
}

TEST(CheckList, GrayedStatesWhenAllowed)
{
    CheckListFixture f;
    f.list.SetAllowGrayed(true);
    f.click(0, 0);
    EXPECT_EQ(f.states(0), std::pair(grayed, off));
    f.click(0, 1);
    EXPECT_EQ(f.states(0), std::pair(grayed, grayed)) << "a grayed R does not check L";
    // The second click takes R from grayed to checked, and now L follows, so the fourth event is
    // L0 after R0.
    f.click(0, 1);
    EXPECT_EQ(f.states(0), std::pair(on, on));
    EXPECT_EQ(f.events, QStringList({"L0", "R0", "R0", "L0"}));

    f.list.SetStateL(1, grayed);
    f.list.SetStateR(1, grayed);
    f.events.clear();
    f.click(1, 0);
    EXPECT_EQ(f.states(1), std::pair(on, grayed)) << "grayed becomes checked";
    EXPECT_EQ(f.events, QStringList({"L1"}));
}

TEST(CheckList, DisabledSidesAndProgramWritesFireNothing)
{
    CheckListFixture f;
    f.list.SetItemEnabledR(0, false);
    f.click(0, 1);
    EXPECT_EQ(f.states(0), std::pair(off, off));
    EXPECT_FALSE(f.list.ItemEnabledR(0));
    EXPECT_TRUE(f.list.ItemEnabledL(0));

    f.list.SetCheckedR(1, true);
    EXPECT_EQ(f.states(1), std::pair(off, on)) << "the program's write has no linkage";
    // A user's click that unchecks L would clear R too; the same step made by the program leaves R
    // checked.
    f.list.SetCheckedL(1, true);
    f.list.SetCheckedL(1, false);
    EXPECT_EQ(f.states(1), std::pair(off, on));

    f.list.setEnabled(false);
    f.click(2, 0);
    EXPECT_EQ(f.states(2), std::pair(off, off));
    EXPECT_TRUE(f.events.isEmpty());
}

TEST(CheckList, SpaceTogglesTheLeftBoxOfTheCurrentLine)
{
    CheckListFixture f;
    f.list.setCurrentRow(2);
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key_Space);
    EXPECT_EQ(f.states(2), std::pair(on, off));
    f.list.SetCheckedR(2, true);
    // L goes from checked to unchecked and takes R with it, so this one key adds two events, L2
    // and R2.
    QTest::keyClick(&f.list, Qt::Key_Space);
    EXPECT_EQ(f.states(2), std::pair(off, off));
    EXPECT_EQ(f.events, QStringList({"L2", "L2", "R2"}));
}

TEST(CheckList, SaveTracksChangesPerLine)
{
    CheckListFixture f;
    EXPECT_TRUE(f.list.IsChanged()) << "never saved";
    f.list.SetCheckedL(0, true);
    f.list.Save();
    EXPECT_FALSE(f.list.IsChanged());

    f.click(1, 1);
    EXPECT_TRUE(f.list.IsChanged());
    EXPECT_TRUE(f.list.IsChangedLines(1));
    EXPECT_FALSE(f.list.IsChangedLines(0));
    f.click(1, 0);
    EXPECT_FALSE(f.list.IsChanged());

    f.list.addItem("RESOURCE");
    EXPECT_TRUE(f.list.IsChanged());
    EXPECT_TRUE(f.list.IsChangedLines(3));
    EXPECT_TRUE(f.list.IsChangedLines(-1));

    f.list.SetAutoSave(true);
    f.list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.list));
    // A focus-in event comes when the focus really changes in an active window, hence the wait
    // above and the removal of the focus first.
    f.list.clearFocus();
    f.list.setFocus();
    EXPECT_FALSE(f.list.IsChanged()) << "the focus entering saved";
}

TEST(CheckList, LineDataAndDefaults)
{
    CheckListFixture f;
    EXPECT_EQ(f.states(2), std::pair(off, off));
    EXPECT_TRUE(f.list.ItemEnabledL(2));
    EXPECT_EQ(f.list.ItemData(2), 0);
    f.list.SetItemData(2, 42);
    EXPECT_EQ(f.list.ItemData(2), 42);
    EXPECT_THROW(f.list.ItemData(3), std::out_of_range);
}

TEST(CheckList, OwnerDrawnLinesGetTheTextRectangle)
{
    CheckListFixture f;
    f.list.SetOwnerDraw(true);
    QList<std::pair<int, int>> drawn; // line, left edge of the text rectangle
    QObject::connect(&f.list, &TzqCheckListBox::OnDrawItem,
                     [&](int index, QPainter*, const QRect& r, QStyle::State) { drawn.append({index, r.left()}); });
    f.list.grab();
    // The text rectangle starts after both boxes: 32 pixels in from the line's left edge if a box
    // takes 16.
    const int left = f.list.visualItemRect(f.list.item(0)).left() + 2 * f.list.CheckWidth();
    EXPECT_TRUE(drawn.contains(std::pair(0, left)));
    EXPECT_TRUE(drawn.contains(std::pair(2, left)));
}

} // namespace
