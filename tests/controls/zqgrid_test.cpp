/*
 * Drives a TzqStringGrid inside a shown window with simulated keys and mouse clicks and checks
 * cell texts, current cell, editor state and signals. Each test builds its own GridFixture, sets
 * styles, mode or options, then acts through the fixture's helpers, which send keys to whichever
 * widget has the focus, so grid and in-place editor are exercised together. Cells are addressed
 * column first, and rows count the title row as 0, while the Qt model behind the grid starts at
 * the first data row. Most expectations build on the state left by the steps before them, so the
 * order of statements inside a test matters.
 */
#include "controls/zqgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown, focused grid: one title row, no fixed column, three columns, data rows 1 and 2, beside
// an edit that takes the focus when it leaves the grid.
struct GridFixture {
    // Must stay declared before form: members are destroyed in reverse order, so form and its
    // child grid go first, and a commit during that teardown still finds a live list to append to.
    QStringList edits; // "col,row=text" of every OnSetEditText; outlives the grid's last commit
    QWidget form;
    // The form owns both children through Qt's parent link, so the fixture deletes neither of
    // them.
    TzqStringGrid* grid = new TzqStringGrid(&form);
    QLineEdit* after = new QLineEdit(&form);

    GridFixture()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        layout->addWidget(after);
        // With no fixed column, grid columns and model columns have the same numbers; only rows
        // differ, by the one title row.
        grid->SetFixedCols(0);
        grid->SetColCount(3);
        grid->SetRowCount(3);
        grid->SetHeader({"名称", "类型", "必须"});
        // goTabs is left out, so Tab leaves the grid unless a test sets that option.
        grid->SetOptions(goEditing);
        QObject::connect(grid, &TzqStringGrid::OnSetEditText, [this](int col, int row, const QString& value) {
            edits << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(value);
        });
        form.resize(500, 300);
        form.show();
        form.activateWindow();
        // The key helpers rely on QApplication::focusWidget(), which is null while no window of
        // the application is active, so activation has to be awaited before the focus is set.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    // The focus is looked up on every call because opening or closing the editor moves it.
    // Processing events afterwards lets queued work finish before the caller checks the result.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Each character goes to whatever has the focus then, as typed keys do.
    void type(const QString& text)
    {
        for (QChar c : text) {
            QTest::keyClicks(focus(), QString(c));
            QApplication::processEvents();
        }
    }
    // Turns grid coordinates into model ones: cell (1,2) becomes model row 1, column 1. Only data
    // cells can be clicked, since title row 0 would give row -1 and an invalid index. visualRect
    // answers in viewport coordinates, so the click goes to the viewport.
    void clickCell(int col, int row)
    {
        const QRect r = grid->visualRect(grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    std::pair<int, int> cell() const { return {grid->Col(), grid->Row()}; }
};

TEST(StringGrid, SnapshotTracksRowsAndCells)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetCells(0, 1, "ID");
    EXPECT_TRUE(g.IsChanged()) << "never saved: the row count differs from 0";
    EXPECT_TRUE(g.IsChangedCell(0, 1));
    EXPECT_FALSE(g.IsChangedCell(1, 1)) << "an empty cell equals the missing snapshot";

    g.Save();
    EXPECT_EQ(g.SaveRowCount(), 3);
    EXPECT_FALSE(g.IsChanged());
    // Change is found by comparing with the snapshot, not by a flag that sticks: growing to 4 rows
    // counts as a change, and going back to 3 undoes it.
    g.SetRowCount(4);
    EXPECT_TRUE(g.IsChanged());
    EXPECT_TRUE(g.IsChangedCol(0)) << "the row count changed";
    g.SetRowCount(3);
    EXPECT_FALSE(g.IsChanged());
    EXPECT_FALSE(g.IsChangedCol(0));
    EXPECT_TRUE(g.IsChangedCol(3)) << "no such column";

    // One differing cell marks the grid, row 2 and column 1 as changed, and leaves the other rows
    // and columns unchanged.
    g.SetCells(1, 2, "NUMBER");
    EXPECT_TRUE(g.IsChanged());
    EXPECT_TRUE(g.IsChangedRow(2));
    EXPECT_FALSE(g.IsChangedRow(1));
    EXPECT_TRUE(g.IsChangedCol(1));
    EXPECT_FALSE(g.IsChangedCol(0));
    EXPECT_TRUE(g.IsChangedCell(1, 2));
    EXPECT_FALSE(g.IsChangedCell(7, 9)) << "beyond grid and snapshot both count as empty";
    EXPECT_FALSE(g.IsChangedRow(9));
    EXPECT_EQ(g.SaveCells(0, 1), "ID");
    EXPECT_EQ(g.SaveRows(0), QStringList({"名称", "类型", "必须"}));
    EXPECT_EQ(g.SaveCols(0), QStringList({"名称", "ID", ""}));
    // The snapshot holds rows 0 to 2. Reading row 3 from it throws, whereas IsChangedCell accepts
    // indexes out of range.
    EXPECT_THROW(g.SaveCells(0, 3), std::out_of_range);

    // Blanks and tabs alone count as null, so the test is on visible content and not on length.
    g.SetCells(1, 2, " \t");
    EXPECT_TRUE(g.IsNull(1, 2));
    EXPECT_FALSE(g.IsNull(0, 1));
}

TEST(StringGrid, CellsWrittenBeyondTheRowsShowWhenTheGridGrows)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    // Clear leaves the title and one data row, so of the three writes below only row 1 lies inside
    // the grid. Rows 2 and 3 are kept out of sight until the row count reaches them.
    g.Clear();
    g.SetCells(0, 1, "EMPNO");
    g.SetCells(0, 2, "ENAME");
    g.SetCells(0, 3, "SAL");
    g.SetObjects(0, 3, 42);
    EXPECT_EQ(g.Cols(0), QStringList({"名称", "EMPNO"}));
    g.SetRowCount(4);
    EXPECT_EQ(g.Cols(0), QStringList({"名称", "EMPNO", "ENAME", "SAL"}));
    EXPECT_EQ(g.Objects(0, 3), 42);
    // The search ignores case and returns a grid row, title row included, or -1 when nothing
    // matches.
    EXPECT_EQ(g.ColIndexOf(0, "ename"), 2);
    EXPECT_EQ(g.ColIndexOf(0, "COMM"), -1);
    // Model row 2 is grid row 3, because the title row is served as header data instead.
    EXPECT_EQ(g.model()->index(2, 0).data().toString(), "SAL");
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), "类型");
}

TEST(StringGrid, CheckBoxColumns)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetCells(0, 1, "1");
    EXPECT_FALSE(g.Checked(0, 1)) << "a plain column has no check";
    g.SetEditStyles(2, geCheckBox);
    g.SetEditStyles(1, geViewCheckBox);
    // There is no column 9: the call is ignored, and the style reads back as geSimple.
    g.SetEditStyles(9, geCheckBox);
    EXPECT_EQ(g.EditStyles(9), geSimple);
    g.SetCells(2, 1, "2");
    EXPECT_FALSE(g.Checked(2, 1)) << "2 is drawn grayed but is not checked";

    QStringList order;
    QObject::connect(&g, &TzqStringGrid::OnBeforeSetEditText, [&](int, int, const QString& v) { order << "before " + v; });
    QObject::connect(&g, &TzqStringGrid::OnSetEditText, [&](int, int, const QString& v) { order << "set " + v; });
    // Both signals carry the new value "1", and the "before" signal comes first.
    g.SetChecked(2, 1, true);
    EXPECT_TRUE(g.Checked(2, 1));
    EXPECT_EQ(order, QStringList({"before 1", "set 1"}));
    g.SetChecked(0, 1, false);
    EXPECT_EQ(g.Cells(0, 1), "1") << "only check-box columns are written";

    // The click alone checks the empty cell, so Space then unchecks it and X checks it again.
    f.clickCell(2, 2);
    EXPECT_TRUE(g.Checked(2, 2));
    f.key(Qt::Key_Space);
    EXPECT_FALSE(g.Checked(2, 2));
    f.key(Qt::Key_X);
    EXPECT_TRUE(g.Checked(2, 2)) << "any printable character toggles";
    f.key(Qt::Key_F2);
    EXPECT_FALSE(g.EditorMode()) << "a check box opens no editor";

    f.clickCell(1, 2);
    f.key(Qt::Key_Space);
    EXPECT_FALSE(g.Checked(1, 2)) << "a shown-only check never toggles";
}

TEST(StringGrid, ExcelModeEnterMovesDownInPlainColumns)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetGridMode(geExcel);
    f.clickCell(0, 1);
    f.type("EMPNO");
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.Cells(0, 1), "EMPNO") << "typed text reaches the cell at once";
    f.key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(f.cell(), std::pair(0, 2));

    // The cell is already on row 2, the last one, so Enter only closes the editor.
    f.type("ENAME");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(f.cell(), std::pair(0, 2)) << "the last row stays";
    EXPECT_EQ(g.Cells(0, 2), "ENAME");

    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.cell(), std::pair(0, 1));
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.cell(), std::pair(0, 1)) << "Shift+Enter on the first data row stays";

    g.SetEditStyles(1, gePickList);
    f.clickCell(1, 1);
    f.key(Qt::Key_Return);
    EXPECT_TRUE(g.EditorMode()) << "other styles toggle the editor";
    f.key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(f.cell(), std::pair(1, 1));
}

// Typing right after the editor opens replaces the old text, so "VARCHAR2" becomes "NUMBER" and
// not a mixture of both.
TEST(StringGrid, NormalModeEnterTogglesTheEditorAndEscReverts)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetCells(1, 1, "VARCHAR2");
    f.clickCell(1, 1);
    f.key(Qt::Key_Return);
    ASSERT_TRUE(g.EditorMode());
    f.type("NUMBER");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(1, 1), "NUMBER");
    EXPECT_EQ(f.cell(), std::pair(1, 1));
    EXPECT_EQ(f.edits.last(), "1,1=NUMBER");

    f.key(Qt::Key_F2);
    // End drops the selection made on opening; without it the X would replace "NUMBER" instead of
    // following it.
    f.key(Qt::Key_End);
    f.type("X");
    EXPECT_EQ(g.Cells(1, 1), "NUMBERX");
    // The cell already holds "NUMBERX" by now, so Esc has to write back the text from when the
    // editor opened, not just close it.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(1, 1), "NUMBER") << "Esc brings the text back";

    // Emptied so that the last check sees just the edit made by typing D, which both opens the
    // editor and replaces the cell's text.
    f.edits.clear();
    f.type("D");
    EXPECT_TRUE(g.EditorMode()) << "typing opens the editor";
    EXPECT_EQ(g.Cells(1, 1), "D");
    EXPECT_EQ(f.edits, QStringList({"1,1=D"}));
}

TEST(StringGrid, AccessModeKeepsTheEditorOpenAndEnterMovesRight)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    QList<std::pair<int, int>> shown;
    QObject::connect(&g, &TzqStringGrid::OnShowEditor,
                     [&](TzqStringGrid*, int col, int row, TzqInplaceEditor*) { shown.append({col, row}); });
    // Choosing this mode also switches goAlwaysShowEditor on, and leaving it at the end of the
    // test switches it off again.
    g.SetGridMode(geAccess);
    EXPECT_TRUE(g.Options() & goAlwaysShowEditor);
    f.clickCell(0, 1);
    EXPECT_TRUE(g.EditorMode());
    f.type("ID");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.cell(), std::pair(1, 1));
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.Cells(0, 1), "ID");
    // Starting from column 1, the first Enter reaches column 2 and the second has nowhere further
    // to go.
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.cell(), std::pair(2, 1)) << "the last column stays";

    f.key(Qt::Key_Down);
    EXPECT_EQ(f.cell(), std::pair(2, 2));
    EXPECT_TRUE(g.EditorMode());
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.cell(), std::pair(1, 2)) << "Left with the whole text selected moves to the cell";
    f.type("AB");
    // After typing, the caret stands behind "AB" with nothing selected, so Left belongs to the
    // editor and the current cell stays.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.cell(), std::pair(1, 2)) << "Left inside the text moves the caret";
    f.key(Qt::Key_Escape);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.Cells(1, 2), "AB") << "Esc in this mode keeps what was typed";
    EXPECT_TRUE(shown.contains(std::pair(1, 2)));

    g.SetGridMode(geNormal);
    EXPECT_FALSE(g.Options() & goAlwaysShowEditor);
}

TEST(StringGrid, PickListTypeAheadAndChoice)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetEditStyles(1, gePickList);
    g.SetEditStyles(2, geDropList);
    QObject::connect(&g, &TzqStringGrid::OnGetPickListitems, [](int col, int row, QStringList& items) {
        items = col == 1 ? QStringList{"DEPT", "EMP", "EMPLOYEE"} : QStringList{"Y", "N"};
    });
    QList<int> chosen;
    QObject::connect(&g, &TzqStringGrid::OnSelectListItems,
                     [&](TzqStringGrid*, int, int, int index) { chosen << index; });

    f.clickCell(1, 1);
    // Matching ignores case and takes the first entry that fits: "em" completes to "EMP", with the
    // untyped "P" selected so that further typing replaces it. The cell receives the completed
    // text in the entry's own spelling.
    f.type("em");
    TzqInplaceEditor* editor = g.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "EMP");
    EXPECT_EQ(editor->selectedText(), "P");
    EXPECT_EQ(g.Cells(1, 1), "EMP");

    f.key(Qt::Key_Down);
    ASSERT_TRUE(editor->ListVisible()) << "Down opens the list";
    EXPECT_EQ(editor->List()->currentRow(), 1) << "on the item the editor shows";
    // The list starts on row 1, "EMP"; Down goes to row 2, "EMPLOYEE", and Return picks it, so the
    // index reported is 2, counted from 0.
    QTest::keyClick(editor->List(), Qt::Key_Down);
    QTest::keyClick(editor->List(), Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(g.Cells(1, 1), "EMPLOYEE");
    EXPECT_EQ(chosen, QList<int>({2}));
    f.type("x");
    EXPECT_EQ(editor->text(), "x") << "no match: the character is typed";
    f.key(Qt::Key_Return);

    f.clickCell(2, 1);
    f.key(Qt::Key_Return);
    // No entry starts with q, so the key is dropped and the cell stays empty; n then matches "N".
    // A pick list, by contrast, accepted the unmatched x above.
    f.type("q");
    EXPECT_EQ(g.Cells(2, 1), "") << "a drop list takes only its entries";
    f.type("n");
    EXPECT_EQ(g.Cells(2, 1), "N");
}

TEST(StringGrid, EllipsisButtonRaisesOnEditButtonClick)
{
    GridFixture f;
    f.grid->SetEditStyles(0, geEllipsis);
    QSignalSpy clicked(f.grid, &TzqStringGrid::OnEditButtonClick);
    f.clickCell(0, 1);
    f.key(Qt::Key_F2);
    ASSERT_NE(f.grid->InplaceEditor(), nullptr);
    ASSERT_EQ(f.grid->InplaceEditor()->actions().size(), 1);
    // The ellipsis button is an action of the line edit, so triggering it stands in for a click
    // without needing its position.
    f.grid->InplaceEditor()->actions().first()->trigger();
    EXPECT_EQ(clicked.count(), 1);
}

TEST(StringGrid, ClearLeavesOneEmptyCurrentRow)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetRowCount(5);
    for (int row = 1; row < 5; ++row)
        g.SetCells(0, row, QString::number(row));
    f.clickCell(1, 3);
    g.Clear();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Rows(1), QStringList({"", "", ""}));
    EXPECT_EQ(g.Header(), QStringList({"名称", "类型", "必须"}));
    EXPECT_EQ(f.cell(), std::pair(0, 1));
    // Growing the grid again shows that the old texts were really dropped and not merely hidden
    // below the last row.
    g.SetRowCount(5);
    EXPECT_EQ(g.Cells(0, 4), "") << "cleared rows do not come back";
}

TEST(StringGrid, RowInsertDeleteAndMove)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetCells(0, 1, "A");
    g.SetCells(0, 2, "B");
    g.SetObjects(0, 2, 7);
    f.clickCell(0, 2);
    // Texts and objects shift together: "B" and its 7 go from row 2 to row 3, and the new row
    // starts with object 0.
    g.InsertRow(1);
    EXPECT_EQ(g.Cols(0), QStringList({"名称", "", "A", "B"}));
    EXPECT_EQ(g.Objects(0, 1), 0);
    EXPECT_EQ(g.Objects(0, 3), 7);
    EXPECT_EQ(f.cell(), std::pair(0, 3)) << "the current row moves down with its row";

    // The arguments are source, then destination: "B" goes from row 3 to row 1 and pushes the
    // empty row and "A" down by one.
    g.MoveRow(3, 1);
    EXPECT_EQ(g.Cols(0), QStringList({"名称", "B", "", "A"}));
    EXPECT_EQ(f.cell(), std::pair(0, 1)) << "the current row follows the moved row";

    // The current row is put away from the row to be deleted. It ends on 1, the deleted index, and
    // does not follow "A", which moves from row 3 to row 2.
    g.SetRow(3);
    g.DeleteRow(1);
    EXPECT_EQ(g.Cols(0), QStringList({"名称", "", "A"}));
    EXPECT_EQ(f.cell(), std::pair(0, 1)) << "the row now at the index is current";

    g.SetEditStyles(1, gePickList);
    // The current column was 0, so Col() being 1 afterwards shows that the inserted column becomes
    // current.
    g.InsertCol(1);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Header(), QStringList({"名称", "", "类型", "必须"}));
    EXPECT_EQ(g.EditStyles(2), gePickList) << "styles move with their columns";
    EXPECT_EQ(g.Col(), 1);
}

TEST(StringGrid, DeletingTheEditedRowReopensTheEditor)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    g.SetCells(0, 2, "B");
    f.clickCell(0, 1);
    f.key(Qt::Key_F2);
    ASSERT_TRUE(g.EditorMode());
    // Row 2 moves up into the edited place, so the reopened editor must show its "B" and not the
    // text of the deleted row.
    g.DeleteRow(1);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.InplaceEditor()->text(), "B");
}

TEST(StringGrid, OnSelectCellCanKeepTheCurrentCell)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    // The slot answers through the bool reference. A refusal holds for keys and clicks alike, and
    // Right does not skip the refused column to reach column 2.
    QObject::connect(&g, &TzqStringGrid::OnSelectCell, [](int col, int, bool& canSelect) { canSelect = col != 1; });
    f.clickCell(0, 1);
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.cell(), std::pair(0, 1));
    f.clickCell(1, 2);
    EXPECT_EQ(f.cell(), std::pair(0, 1));
    f.clickCell(2, 2);
    EXPECT_EQ(f.cell(), std::pair(2, 2));
}

TEST(StringGrid, TabMovesBetweenCellsOnlyWithTabs)
{
    GridFixture f;
    TzqStringGrid& g = *f.grid;
    f.clickCell(0, 1);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.focus(), f.after);

    // With goTabs set, Tab pressed inside the open editor keeps the typed text and goes to the
    // next cell instead of leaving the grid.
    g.SetOptions(goEditing | goTabs);
    f.clickCell(0, 1);
    f.key(Qt::Key_F2);
    f.type("ID");
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.cell(), std::pair(1, 1));
    EXPECT_EQ(g.Cells(0, 1), "ID");
    EXPECT_NE(f.focus(), f.after);
}

TEST(StringGrid, CopyPutsTheCurrentCellOnTheClipboard)
{
    GridFixture f;
    f.grid->SetCells(1, 2, "VARCHAR2(30)");
    f.clickCell(1, 2);
    f.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "VARCHAR2(30)");
}

TEST(StringGrid, DrawCellFollowsEveryDataCell)
{
    GridFixture f;
    f.grid->SetEditStyles(2, geCheckBox);
    QList<std::pair<int, int>> drawn;
    QObject::connect(f.grid, &TzqStringGrid::OnDrawCell,
                     [&](int col, int row, QPainter*, const QRect&, QStyle::State) { drawn.append({col, row}); });
    // grab() renders the widget at once, so the signals have arrived by the time it returns.
    // Column 2 is a check-box column, to show that cells drawn that way are reported too.
    f.grid->grab();
    for (int col = 0; col < 3; ++col)
        for (int row = 1; row < 3; ++row)
            EXPECT_TRUE(drawn.contains(std::pair(col, row))) << col << "," << row;
    EXPECT_FALSE(drawn.contains(std::pair(0, 0))) << "the title row is the header's";
}

} // namespace
