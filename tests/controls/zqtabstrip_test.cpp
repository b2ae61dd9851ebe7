// The tab strip: the current tab through adds, removals and renames (each change told once), the
// current tab kept in view of a row longer than the strip, and clicks, keys and the scroll buttons.

#include "controls/zqtabstrip.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A strip that is shown with its tabs and a record of the current tab's changes. The first tab
// added becomes current and signals it, so the record is emptied before the test begins.
struct StripFixture {
    TzqTabStrip strip;
    // Declared after the strip because it connects to it, and destroyed before it.
    QSignalSpy changes{&strip, &TzqTabStrip::currentChanged};

    explicit StripFixture(int tabs, int width = 300)
    {
        for (int i = 0; i < tabs; ++i)
            strip.addTab(QStringLiteral("定义_%1").arg(i));
        // The width stays fixed while the tabs add up, so 50 or 200 of them make a row longer than
        // the strip.
        strip.resize(width, strip.sizeHint().height());
        strip.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
        changes.clear();
    }
    // Gives the indexes signalled since the last call and empties the record; called for its
    // effect alone, it discards what came before.
    QList<int> told()
    {
        QList<int> out;
        for (const QList<QVariant>& args : changes)
            out << args.at(0).toInt();
        changes.clear();
        return out;
    }
    // A tab scrolled out of the row has an empty rectangle. One cut off at the right edge has a
    // rectangle but does not count as in view.
    bool inView(int index) const
    {
        const QRect r = strip.tabRect(index);
        return !r.isEmpty() && r.right() < strip.width();
    }
};

TEST(TabStrip, CurrentTabThroughChanges)
{
    TzqTabStrip strip;
    QSignalSpy changes(&strip, &TzqTabStrip::currentChanged);
    EXPECT_EQ(strip.currentIndex(), -1);
    strip.addTab("A");
    strip.addTab("B");
    strip.addTab("C");
    strip.addTab("D");
    EXPECT_EQ(strip.currentIndex(), 0) << "the first tab added is current";
    // The three tabs added after the first leave the current one alone and signal nothing.
    ASSERT_EQ(changes.size(), 1);

    struct Step {
        const char* what;
        std::function<void()> act;
        int current;
        QStringList texts;
        QList<int> told;
    };
    // The steps build on each other, so their order matters. Removing tab 0 moves the current tab
    // from 2 to 1, which is signalled though "X" stays current; removing a tab after it changes no
    // index and is silent. Removing the current tab at the end of the row falls back to the one
    // before it, and removing the last one left gives -1.
    const QList<Step> steps = {
        {"select", [&] { strip.setCurrentIndex(2); }, 2, {"A", "B", "C", "D"}, {2}},
        {"select again", [&] { strip.setCurrentIndex(2); }, 2, {"A", "B", "C", "D"}, {}},
        {"out of range", [&] { strip.setCurrentIndex(7); }, 2, {"A", "B", "C", "D"}, {}},
        {"rename", [&] { strip.setTabText(2, "X"); }, 2, {"A", "B", "X", "D"}, {}},
        {"remove before", [&] { strip.removeTab(0); }, 1, {"B", "X", "D"}, {1}},
        {"remove after", [&] { strip.removeTab(2); }, 1, {"B", "X"}, {}},
        {"remove current", [&] { strip.removeTab(1); }, 0, {"B"}, {0}},
        {"remove the last", [&] { strip.removeTab(0); }, -1, {}, {-1}},
        {"add to none", [&] { strip.addTab("E"); }, 0, {"E"}, {0}},
    };
    for (const Step& step : steps) {
        changes.clear();
        step.act();
        EXPECT_EQ(strip.currentIndex(), step.current) << step.what;
        QStringList texts;
        for (int i = 0; i < strip.count(); ++i)
            texts << strip.tabText(i);
        EXPECT_EQ(texts, step.texts) << step.what;
        QList<int> told;
        for (const QList<QVariant>& args : changes)
            told << args.at(0).toInt();
        EXPECT_EQ(told, step.told) << step.what;
    }
}

TEST(TabStrip, KeepsTheCurrentTabInView)
{
    StripFixture f(200);
    EXPECT_TRUE(f.inView(0));
    EXPECT_TRUE(f.strip.tabRect(199).isEmpty());
    // value(0) gives null for an empty list, so a strip without buttons fails the check below
    // instead of reading past the end.
    auto* left = f.strip.findChildren<QToolButton*>().value(0);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible()) << "a row longer than the strip shows its scroll buttons";

    // The jumps go far right, to the very end, back near the start and into the middle, so the row
    // has to scroll both ways.
    for (int index : {150, 199, 3, 120}) {
        f.strip.setCurrentIndex(index);
        EXPECT_TRUE(f.inView(index)) << index;
        EXPECT_EQ(f.strip.tabAt(f.strip.tabRect(index).center()), index);
    }
    // Removing the tabs before the first in view keeps the current one there.
    for (int i = 0; i < 100; ++i)
        f.strip.removeTab(0);
    // The current tab was 120, and 100 tabs before it are gone.
    EXPECT_EQ(f.strip.currentIndex(), 20);
    EXPECT_TRUE(f.inView(20));

    StripFixture few(2, 600);
    EXPECT_TRUE(few.inView(1));
    EXPECT_FALSE(few.strip.findChildren<QToolButton*>().value(0)->isVisible()) << "no buttons while all tabs fit";
}

TEST(TabStrip, ClicksKeysAndButtons)
{
    StripFixture f(50);
    QTest::mouseClick(&f.strip, Qt::LeftButton, {}, f.strip.tabRect(2).center());
    EXPECT_EQ(f.told(), QList<int>({2}));
    f.strip.setFocus();
    // From tab 2 the keys go to 3, 4 and back to 3, with one signal for each step.
    QTest::keyClick(&f.strip, Qt::Key_Right);
    QTest::keyClick(&f.strip, Qt::Key_Right);
    QTest::keyClick(&f.strip, Qt::Key_Left);
    EXPECT_EQ(f.told(), QList<int>({3, 4, 3}));
    f.strip.setCurrentIndex(0);
    // Left on the first tab does not wrap round to the last.
    QTest::keyClick(&f.strip, Qt::Key_Left);
    EXPECT_EQ(f.strip.currentIndex(), 0);

    // The right button scrolls the row without changing the current tab.
    const QList<QToolButton*> buttons = f.strip.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The arrow tells the buttons apart, so the test does not depend on the order in which the
    // strip created them.
    QToolButton* right = buttons[0]->arrowType() == Qt::RightArrow ? buttons[0] : buttons[1];
    // Discards the signal of setCurrentIndex(0), so that the check after the clicks sees just what
    // scrolling tells.
    f.told();
    // One click scrolls by one tab: after five, tabs 0 to 4 are out and tab 5 is the first in
    // view.
    for (int i = 0; i < 5; ++i)
        right->click();
    EXPECT_TRUE(f.strip.tabRect(4).isEmpty());
    EXPECT_FALSE(f.strip.tabRect(5).isEmpty());
    EXPECT_EQ(f.strip.currentIndex(), 0);
    EXPECT_TRUE(f.told().isEmpty());
    // tabAt must count the scrolled tabs too, or the place of tab 5 would be taken for tab 0.
    EXPECT_EQ(f.strip.tabAt(f.strip.tabRect(5).center()), 5);
}

} // namespace
