/*
 * Checks a list view and a tree view through their model, their signals and real input. The list
 * tests cover sorting by header click or by call, the selection, the clipboard, caption editing
 * and the view styles; the tree tests cover searching, sub-item drawing, clicking and scrolling.
 * Two fixtures build a filled, shown view, because the clicks are aimed at the positions of
 * laid-out rows and header sections. Clipboard tests first put a known text there, so that a copy
 * that should do nothing can be told from one that copied.
 */
#include "controls/zqcomctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown list with the columns "名称", "所有者" and, right-aligned, "大小".
struct ListFixture {
    TzqListView list;

    explicit ListFixture(const QList<QStringList>& rows)
    {
        list.AddColumn("名称", 120);
        list.AddColumn("所有者", 100);
        list.AddColumn("大小", 80, Qt::AlignRight);
        // The first string of a row is its caption and the rest are its sub-items, so a row may
        // carry fewer strings than there are columns.
        for (const QStringList& row : rows)
            list.AddItem(row.first(), row.mid(1));
        list.resize(400, 300);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    void clickHeader(int column)
    {
        QHeaderView* header = list.header();
        const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pos);
    }

    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Item(i).Caption;
        return out;
    }
};

} // namespace

TEST(ListView, HeaderClicksSortAndReverse)
{
    ListFixture f({{"EMP", "SCOTT"}, {"DEPT", "HR"}, {"BONUS", "SCOTT"}, {"SALGRADE"}});
    EXPECT_EQ(f.captions(), QStringList({"EMP", "DEPT", "BONUS", "SALGRADE"})) << "rows keep their order until sorted";

    QStringList orderAtClick;
    QObject::connect(&f.list, &TzqListView::OnColumnClick, [&](int column) {
        EXPECT_EQ(column, 1);
        orderAtClick = f.captions();
    });
    f.clickHeader(1);
    // SortID is the column counted from 1, negative for descending: a first click on column 1
    // gives 2, a second one -2. Counting from 1 leaves 0 free for no sort key.
    EXPECT_EQ(f.list.SortID(), 2);
    EXPECT_EQ(f.captions(), QStringList({"SALGRADE", "DEPT", "EMP", "BONUS"}))
        << "a row without the sub-item sorts as empty text; equal owners keep their order";
    EXPECT_EQ(orderAtClick, f.captions()) << "OnColumnClick runs after the sort";

    f.clickHeader(1);
    EXPECT_EQ(f.list.SortID(), -2);
    // The order turns round by owner, yet EMP still stands before BONUS: equal rows keep the order
    // they had, which a plain reversal of the list would swap.
    EXPECT_EQ(f.captions(), QStringList({"EMP", "BONUS", "DEPT", "SALGRADE"}));

    // The handler expects column 1, and the next click is on column 0.
    QObject::disconnect(&f.list, &TzqListView::OnColumnClick, nullptr, nullptr);
    f.clickHeader(0);
    EXPECT_EQ(f.list.SortID(), 1);
    EXPECT_EQ(f.captions(), QStringList({"BONUS", "DEPT", "EMP", "SALGRADE"}));
}

TEST(ListView, RightAlignedColumnsSortAsNumbers)
{
    ListFixture f({{"a", "", "1,000"}, {"b", "", "999.5"}, {"c", "", "30000000"}, {"d", "", "1"}, {"e", "", "abc"},
                   {"f", "", "-2"}});
    f.clickHeader(2);
    // The comma in "1,000" is passed over, so it sorts above 999.5, and "abc" lands between -2 and
    // 1, where 0 would. Compared as texts, "30000000" would come before "999.5".
    EXPECT_EQ(f.captions(), QStringList({"f", "e", "d", "b", "a", "c"}));
    f.clickHeader(2);
    EXPECT_EQ(f.captions(), QStringList({"c", "a", "b", "d", "e", "f"}));

    ListFixture close({{"x", "", "1.004"}, {"y", "", "1"}, {"z", "", "0.5"}});
    close.clickHeader(2);
    EXPECT_EQ(close.captions(), QStringList({"z", "x", "y"})) << "differences up to 0.005 compare equal";
}

TEST(ListView, SortKeepsTheSelectionOnItsRows)
{
    ListFixture f({{"C"}, {"A"}, {"B"}});
    f.list.SetMultiSelect(true);
    f.list.SetSelected(0, true);
    f.list.SetSelected(2, true);
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"A", "B", "C"}));
    // The selection was on C and B; after the sort those are rows 2 and 1.
    EXPECT_EQ(f.list.SelectedRows(), QList<int>({1, 2}));
}

TEST(ListView, OnCompareCanChangeTheResult)
{
    ListFixture f({{"A"}, {"C"}, {"B"}});
    // The handler gets the list's own result by reference and may overwrite it; negating it turns
    // the ascending caption order round.
    QObject::connect(&f.list, &TzqListView::OnCompare,
                     [](const TzqListItem&, const TzqListItem&, int& compare) { compare = -compare; });
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"C", "B", "A"}));

    f.list.SetSortID(0);
    QObject::disconnect(&f.list, &TzqListView::OnCompare, nullptr, nullptr);
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"C", "B", "A"})) << "without a sort key nothing moves";
}

TEST(ListView, CopyPutsTheSelectedCaptionsOnTheClipboard)
{
    ListFixture f({{"EMP"}, {"DEPT"}, {"BONUS"}, {"SALGRADE"}});
    f.list.SetMultiSelect(true);
    QGuiApplication::clipboard()->setText("untouched");
    f.list.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched") << "nothing selected, nothing copied";

    // The rows are selected out of order, while the copied text follows the row order, with CR LF
    // between the captions and none at the end.
    for (int row : {3, 0, 1})
        f.list.SetSelected(row, true);
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "EMP\r\nDEPT\r\nSALGRADE");
}

TEST(ListView, ReportsEachSelectionChange)
{
    ListFixture f({{"A"}, {"B"}, {"C"}});
    f.list.SetMultiSelect(true);
    f.list.SetReadOnly(true);
    QList<std::pair<int, bool>> events;
    QObject::connect(&f.list, &TzqListView::OnSelectItem, [&](int row, bool selected) { events.append({row, selected}); });
    f.list.selectAll();
    EXPECT_EQ(f.list.SelCount(), 3);
    // Row 1 was selected already and stays so, hence no event for it: three events come from
    // selectAll and two from the rows the click deselects.
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.list.visualRect(f.list.model()->index(1, 0)).center());
    EXPECT_EQ(events, (QList<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}, {0, false}, {2, false}}));
    EXPECT_EQ(f.list.SelectedRows(), QList<int>({1}));
}

TEST(ListView, CaptionEditPassesThroughOnEdited)
{
    ListFixture f({{"old"}});
    QObject::connect(&f.list, &TzqListView::OnEdited, [](int row, QString& text) { text = text.toUpper(); });
    f.list.SetItemIndex(0);
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "new name");
    QGuiApplication::clipboard()->setText("untouched");
    f.list.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched") << "copy belongs to the caption editor";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view ends the edit after the key
    EXPECT_EQ(f.list.Item(0).Caption, "NEW NAME");

    f.list.SetReadOnly(true);
    // A read-only list opens no editor, so the focus stays on the list itself.
    QTest::keyClick(&f.list, Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), &f.list);
}

namespace {

struct TreeFixture {
    TzqTreeView tree;
    TzqTreeNode* a;
    TzqTreeNode* b;
    TzqTreeNode* grandchild;
    TzqTreeNode* laterSibling;

    TreeFixture()
    {
        tree.AddSection("名称", 150);
        tree.AddSection("类型", 80);
        tree.AddSection("COST", 60, Qt::AlignRight);
        // A holds B and Target, and B holds target. The two names differ in case alone but lie at
        // different depths, so a search that ignores case shows which node it meets first.
        a = tree.AddChild(nullptr, "A");
        b = tree.AddChild(a, "B");
        grandchild = tree.AddChild(b, "target");
        laterSibling = tree.AddChild(a, "Target");
        tree.AddChild(nullptr, "Z");
        tree.resize(400, 300);
        tree.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
};

} // namespace

TEST(TreeView, FindNameSearchesDepthFirst)
{
    TreeFixture f;
    EXPECT_EQ(f.a->FindName("TARGET", true), f.grandchild) << "a grandchild before a later sibling of its parent";
    EXPECT_EQ(f.a->FindName("TARGET", false), f.laterSibling);
    EXPECT_EQ(f.a->FindName("nothing", true), nullptr);
    EXPECT_EQ(f.grandchild->Level(), 2);
    EXPECT_EQ(f.laterSibling->Index(), 1);

    int payload = 0;
    // FindData compares the stored variants: the pointer matches by address, the string list by
    // its contents, since the list searched for is a separate object.
    f.grandchild->Data = QVariant::fromValue(static_cast<void*>(&payload));
    f.laterSibling->Data = QStringList{"EMP", "DEPT"};
    EXPECT_EQ(f.a->FindData(QVariant::fromValue(static_cast<void*>(&payload)), true), f.grandchild);
    EXPECT_EQ(f.a->FindData(QStringList{"EMP", "DEPT"}, false), f.laterSibling);
    EXPECT_EQ(f.a->FindData(QVariant::fromValue(static_cast<void*>(&payload)), false), nullptr);
}

TEST(TreeView, ShowsAsManySubItemsAsThereAreSections)
{
    TreeFixture f;
    f.tree.expandAll();
    f.b->SetSubItems({"TABLE", "12", "extra", "more"});
    f.grandchild->AddSubItem("INDEX");
    QList<std::pair<QString, int>> drawn;
    QObject::connect(&f.tree, &TzqTreeView::OnCustomDrawSubItem,
                     [&](TzqTreeView*, TzqTreeNode* node, int index, QStyleOptionViewItem& option, QPainter*,
                         bool& defaultDraw) {
                         drawn.append({node->Text(), index});
                         option.font.setBold(true);
                     });
    f.tree.grab();
    // A cell may be painted more than once and in an order the test does not fix, so the records
    // are sorted and reduced to one per cell. Three sections leave room for two sub-items, so
    // indexes 2 and 3 of B must not show up.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(drawn, (QList<std::pair<QString, int>>{{"B", 0}, {"B", 1}, {"target", 0}}));
    EXPECT_EQ(f.tree.model()->columnCount(), 3);
    EXPECT_EQ(f.tree.model()->index(0, 2, f.tree.model()->index(0, 0)).data().toString(), "12");
}

TEST(TreeView, ClickSelectsTheNodeUnderThePointerOrNone)
{
    TreeFixture f;
    const QRect zRow = f.tree.visualRect(f.tree.model()->index(1, 0));
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, zRow.center());
    ASSERT_NE(f.tree.Selected(), nullptr);
    EXPECT_EQ(f.tree.Selected()->Text(), "Z");
    EXPECT_EQ(f.tree.NodeAt(zRow.center()), f.tree.Selected());

    // The tree is still collapsed, so Z is the last row and a point 40 pixels below it hits no
    // node.
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, QPoint(zRow.center().x(), zRow.bottom() + 40));
    EXPECT_EQ(f.tree.Selected(), nullptr);
}

TEST(TreeView, ReportsScrolling)
{
    TreeFixture f;
    // These are far more rows than 300 pixels can hold, so End has to scroll.
    for (int i = 0; i < 200; ++i)
        f.tree.AddChild(nullptr, QString::number(i));
    QSignalSpy scrolled(&f.tree, &TzqTreeView::OnScroll);
    QTest::keyClick(&f.tree, Qt::Key_End);
    EXPECT_GE(scrolled.count(), 1);

    f.tree.DeleteNode(f.a);
    // Z was added after A at the top level and moves up to index 0 once A is gone.
    EXPECT_EQ(f.tree.TopItem(0)->Text(), "Z");
    f.tree.Clear();
    EXPECT_EQ(f.tree.TopCount(), 0);
}

TEST(ListView, ViewStylesShowOnlyCaptionsAndKeepTheColumnWidths)
{
    TzqListView list;
    list.AddColumn("标题", 200);
    list.AddColumn("对象名", 160);
    list.AddItem("EMP (SCOTT)", {"EMP"});
    list.header()->resizeSection(1, 90);
    list.SetViewStyle(vsList);
    EXPECT_TRUE(list.header()->isHidden());
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.Column(1).Width, 90) << "the width the user gave it";
    list.SetViewStyle(vsIcon);
    EXPECT_EQ(list.iconSize(), QSize(32, 32));
    list.AddColumn("SCHEMA", 70);
    EXPECT_TRUE(list.isColumnHidden(2)) << "a column added meanwhile waits too";
    list.SetViewStyle(vsReport);
    EXPECT_FALSE(list.header()->isHidden());
    EXPECT_FALSE(list.isColumnHidden(1));
    // Hiding the column must not lose its width: the 90 set before the style changed is back in
    // the header.
    EXPECT_EQ(list.header()->sectionSize(1), 90);
    EXPECT_EQ(list.Column(2).Width, 70);
}
