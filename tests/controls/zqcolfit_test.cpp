#include "controls/zqgrid.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "support/zqtest.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

// A list, a tree and a grid with a narrow column holding a long text, shown at a width: the
// column widens into the free width and no further.
TEST(ColumnFit, CutColumnsWidenIntoTheFreeWidthOnly)
{
    const QString program = QStringLiteral("C:\\Program Files\\Oracle Client\\bin\\sqlplus.exe (TNS V1-V3)");
    TzqListView list;
    list.AddColumn(QStringLiteral("SID"), 40);
    list.AddColumn(QStringLiteral("执行程序"), 60);
    list.AddColumn(QStringLiteral("状态"), 60);
    list.AddItem(QStringLiteral("12"), {program, QStringLiteral("ACTIVE")});
    TzqTreeView tree;
    tree.AddSection(QStringLiteral("名称"), 40);
    tree.AddSection(QStringLiteral("类型"), 60);
    tree.AddSection(QStringLiteral("状态"), 60);
    TzqTreeNode* node = tree.AddChild(nullptr, QStringLiteral("EMP"));
    node->SetSubItems({program, QStringLiteral("ACTIVE")});
    TzqStringGrid grid;
    grid.SetColCount(3);
    grid.SetFixedCols(0);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetHeader({QStringLiteral("名称"), QStringLiteral("已经使用(M)"), QStringLiteral("状态")});
    for (int c = 0; c < 3; ++c)
        grid.SetColWidths(c, c == 0 ? 40 : 60);
    grid.SetCells(1, 1, program);
    const struct {
        QAbstractItemView* view;
        QHeaderView* header;
    } views[] = {{&list, list.header()}, {&tree, tree.header()}, {&grid, grid.horizontalHeader()}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.view->metaObject()->className());
        const int wide = v.view->fontMetrics().horizontalAdvance(program);
        // Too narrow for the text: the column takes the free width, the columns fill the view.
        v.view->resize(300, 200);
        v.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v.view));
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.header->sectionSize(1) > 60; }, zqtest::kWaitMs));
        EXPECT_LT(v.header->sectionSize(1), wide);
        EXPECT_EQ(v.header->length(), v.view->viewport()->width());
        // Wide enough: the whole text shows, and room stays free.
        v.view->resize(wide + 400, 200);
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.header->sectionSize(1) >= wide; }, zqtest::kWaitMs));
        EXPECT_LT(v.header->length(), v.view->viewport()->width());
        v.view->hide();
    }

    // A column the user narrowed keeps its width when rows come.
    list.resize(list.fontMetrics().horizontalAdvance(program) + 400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::mousePress(list.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    list.header()->resizeSection(1, 80);
    QTest::mouseRelease(list.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    list.AddItem(QStringLiteral("13"), {program + program, QStringLiteral("INACTIVE")});
    QTest::qWait(20);
    EXPECT_EQ(list.header()->sectionSize(1), 80);
}
