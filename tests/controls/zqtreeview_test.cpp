/*
 * Checks a tree view whose nodes carry sub items in further sections, both through its own calls
 * and through the Qt model behind it. Each test builds a shown tree in TreeFixture, then searches,
 * paints, clicks, scrolls or changes it. Section 0 holds the node's text, so sub item 0 is model
 * column 1. Painting and clicking need an exposed window, which the fixture waits for.
 */
#include "controls/zqtreeview.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The node pointers are borrowed from the tree: a test that calls DeleteNode or Clear must not use
// those of removed nodes afterwards. The texts of grandchild and laterSibling differ only in case,
// so one search shows both its order and that it ignores case.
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
        a = tree.AddChild(nullptr, "A");
        b = tree.AddChild(a, "B");
        grandchild = tree.AddChild(b, "target");
        laterSibling = tree.AddChild(a, "Target");
        tree.AddChild(nullptr, "Z");
        tree.resize(400, 300);
        tree.show();
        // A constructor cannot use the ASSERT macros, which return, so a window that fails to
        // appear is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
};

TEST(TreeView, FindNameSearchesDepthFirst)
{
    TreeFixture f;
    EXPECT_EQ(f.a->FindName("TARGET", true), f.grandchild) << "a grandchild before a later sibling of its parent";
    EXPECT_EQ(f.a->FindName("TARGET", false), f.laterSibling);
    EXPECT_EQ(f.a->FindName("nothing", true), nullptr);
    EXPECT_EQ(f.grandchild->Level(), 2);
    EXPECT_EQ(f.laterSibling->Index(), 1);

    // The payload is matched by its address, whereas the string list below is matched by content:
    // a fresh equal list finds the node.
    int payload = 0;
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
    // Three sections leave room for two sub items: TABLE and 12 are drawn as 0 and 1, the other
    // two are not drawn.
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
    // A cell may be painted more than once, so the record is sorted and its repeats dropped before
    // comparing.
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

    // Z is the last row, so 40 pixels below it there is no node.
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, QPoint(zRow.center().x(), zRow.bottom() + 40));
    EXPECT_EQ(f.tree.Selected(), nullptr);
}

TEST(TreeView, ReportsScrolling)
{
    TreeFixture f;
    for (int i = 0; i < 200; ++i)
        f.tree.AddChild(nullptr, QString::number(i));
    QSignalSpy scrolled(&f.tree, &TzqTreeView::OnScroll);
    QTest::keyClick(&f.tree, Qt::Key_End);
    EXPECT_GE(scrolled.count(), 1);

    f.tree.DeleteNode(f.a);
    EXPECT_EQ(f.tree.TopItem(0)->Text(), "Z");
    f.tree.Clear();
    EXPECT_EQ(f.tree.TopCount(), 0);
}

TEST(TreeView, AnUpdateBracketShowsItsNodesOnceAtTheEnd)
{
    TreeFixture f;
    QAbstractItemModel* model = f.tree.model();
    int resets = 0, inserts = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    f.tree.BeginUpdate();
    f.tree.Clear();
    // The children come as CK_A, FK_B, then PK at place 0, giving PK, CK_A, FK_B; Item(2) is
    // therefore FK_B, and two children remain.
    TzqTreeNode* root = f.tree.AddChild(nullptr, "CONSTRAINT");
    f.tree.AddChild(root, "CK_A")->SetSubItems({"CHECK"});
    f.tree.AddChild(root, "FK_B");
    f.tree.InsertChild(root, 0, "PK")->SetImageIndex(66);
    f.tree.BeginUpdate(); // brackets nest
    f.tree.DeleteNode(root->Item(2));
    f.tree.EndUpdate();
    // The inner EndUpdate closes only its own level; the model stays silent until the outer one.
    EXPECT_EQ(resets, 0);
    f.tree.EndUpdate();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserts, 0);
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex parent = model->index(0, 0);
    ASSERT_EQ(model->rowCount(parent), 2);
    EXPECT_EQ(model->index(0, 0, parent).data().toString(), "PK");
    EXPECT_EQ(model->index(1, 0, parent).data().toString(), "CK_A");
    EXPECT_EQ(model->index(1, 1, parent).data().toString(), "CHECK");

    // Outside a bracket each insert is told, at its place.
    f.tree.InsertChild(root, 1, "UK");
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(model->index(1, 0, parent).data().toString(), "UK");
}

} // namespace
