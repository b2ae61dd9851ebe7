#pragma once
// TzqStringGrid: the editable table of texts that editors use for lists such as columns,
// partitions, parameters and WHERE conditions. Over a plain string grid it adds a cell style per
// column (plain, ellipsis button, pick list, drop list, check box, shown-only check box), three
// behaviours of Enter (GridMode), a snapshot of all cells with change and NULL tests per cell, row
// and column, row and column insertion, copying the current cell and type-ahead in pick lists.
//
// Cells are addressed as [column, row] counting the fixed title row and column, as the windows
// write them: with one fixed row, row 0 holds the column titles (shown in the header) and the data
// starts at row 1.

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <vector>

class TzqStringGrid;
class TzqGridModel;

enum TzqGridEditorMode { geAccess, geExcel, geNormal };
enum TzqGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };

enum TGridOption {
    goEditing = 0x01,          // cells can be edited
    goAlwaysShowEditor = 0x02, // the cell editor stays open on the current cell
    goTabs = 0x04,             // Tab moves between cells instead of leaving the grid
    goColSizing = 0x08,        // the user can size columns
    goRowSelect = 0x10,        // whole rows are selected; nothing is edited
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// The drop-down list under a cell editor (pick lists): Enter or a click takes the current item,
// Esc closes it without.
class TzqDropDownList : public QListWidget {
public:
    explicit TzqDropDownList(QLineEdit* owner);

    // Shows items under the owner, the one that equals the owner's text (ignoring case) current, at
    // most rows items high, and takes the focus.
    void DropDown(const QStringList& items, int rows);
    // Hides the list and gives the focus back to the owner; then OnCloseUp(accept, current row).
    void CloseUp(bool accept);
    std::function<void(bool accept, int index)> OnCloseUp;
    // The picture of an editor's button: "..." or the drop-down arrow.
    static QIcon ButtonIcon(QWidget* w, bool ellipsis);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* FOwner;
};

// The cell editor: an edit, with a "..." button in an ellipsis column and a drop-down list in a
// pick-list or drop-list column. Typed text reaches the cell at once.
class TzqInplaceEditor : public QLineEdit {
    Q_OBJECT
public:
    TzqInplaceEditor(TzqStringGrid* grid, TzqGridEditStyle style, QWidget* parent);
    ~TzqInplaceEditor() override;

    TzqGridEditStyle EditStyle() const { return FStyle; }
    // Stores the editor's text into its cell when the two differ.
    void InputComplite();
    // The drop-down list of a pick-list or drop-list editor.
    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const;
    QListWidget* List() const { return FList; }

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class TzqGridDelegate;
    void Open(int col, int row, const QString& text);
    bool TypeAhead(const QKeyEvent* e);
    // The cell's pick list; false when the editor was closed while it was read (this is freed).
    bool PickList(QStringList& items);
    bool PickStyle() const { return FStyle == gePickList || FStyle == geDropList; }

    TzqStringGrid* FGrid;
    TzqGridEditStyle FStyle;
    TzqDropDownList* FList = nullptr;
    bool FOpened = false;
    int FCol = 0;
    int FRow = 0;
    QString FOriginal;
};

// Typed letters become upper case in a cell editor (names), or are taken as typed again.
void SetEditorUpperCase(TzqInplaceEditor* editor, bool upper);

class TzqStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TzqStringGrid(QWidget* parent = nullptr);
    ~TzqStringGrid() override;

    // Size. The row count is at least 1; a fixed row or column count is 0 or 1.
    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedCols() const;
    void SetFixedCols(int count);
    int FixedRows() const;
    void SetFixedRows(int count);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    // Cells. Writes beyond the row count are kept and show when the row count grows to them.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // An integer tag per cell.
    qintptr Objects(int col, int row) const;
    void SetObjects(int col, int row, qintptr object);
    QStringList Cols(int col) const;
    QStringList Rows(int row) const;
    // The first row whose cell in col equals text regardless of case; -1 when none does.
    int ColIndexOf(int col, const QString& text) const;
    // The texts of row 0, the column titles.
    QStringList Header() const;
    void SetHeader(const QStringList& titles);

    // The current cell.
    int Col() const;
    void SetCol(int col);
    int Row() const;
    void SetRow(int row);
    void FocusCell(int col, int row);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions options);
    // The cell editor is open.
    bool EditorMode() const;
    void SetEditorMode(bool open);
    TzqInplaceEditor* InplaceEditor() const { return FEditor; }

    TzqGridEditorMode GridMode() const { return FGridMode; }
    void SetGridMode(TzqGridEditorMode mode);
    // geSimple for a column beyond the grid; a write for such a column is ignored.
    TzqGridEditStyle EditStyles(int col) const;
    void SetEditStyles(int col, TzqGridEditStyle style);
    bool FlatCheckBox() const { return FFlatCheckBox; }
    void SetFlatCheckBox(bool value);

    // The snapshot the change tests compare with.
    void Save();
    int SaveRowCount() const { return FSaveRowCount; }
    // The row count or any row's texts differ from the snapshot (always true before any Save).
    bool IsChanged() const;
    // A row missing on either side counts as empty.
    bool IsChangedRow(int row) const;
    bool IsChangedCol(int col) const;
    // A cell outside the grid or the snapshot counts as empty.
    bool IsChangedCell(int col, int row) const;
    // Nothing is left of the text once blanks and control characters at both ends are removed.
    bool IsNull(int col, int row) const;
    // The saved text; a cell outside the snapshot throws std::out_of_range.
    QString SaveCells(int col, int row) const;
    const QStringList& SaveRows(int row) const;
    QStringList SaveCols(int col) const;

    // Only in check-box columns: checked is the text "1"; writing sets "1" or empty as an edit.
    bool Checked(int col, int row) const;
    void SetChecked(int col, int row, bool value);
    // Paints a check box centred in rect: text 1 checked, 2 grayed, anything else unchecked.
    void DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const;

    // Empties every non-fixed cell, leaves one data row and makes its first cell current.
    void Clear();
    // Inserts an empty row (no texts, no tags) at index; the rows from index move down.
    void InsertRow(int index);
    // Deletes the row; the row that moves up into its place becomes current.
    void DeleteRow(int index);
    // Inserts an empty column at index and makes it the current column.
    void InsertCol(int index);
    // Moves a row with its texts and tags; the current row follows it.
    void MoveRow(int fromIndex, int toIndex);

    // Stores an edited text: OnBeforeSetEditText, the store, OnSetEditText.
    void SetEditText(int col, int row, const QString& value);

public slots:
    // The current cell's text to the clipboard (the cell editor copies its own selection).
    void copy();

signals:
    void OnShowEditor(TzqStringGrid* sender, int col, int row, TzqInplaceEditor* editor);
    // The items of the pick list of a cell.
    void OnGetPickListitems(int col, int row, QStringList& items);
    // The user chose item index from the pick list.
    void OnSelectListItems(TzqStringGrid* sender, int col, int row, int index);
    void OnEditButtonClick();
    void OnBeforeSetEditText(int col, int row, const QString& value);
    // A cell's text changed through editing: each typed change, the end of the edit, Checked.
    void OnSetEditText(int col, int row, const QString& value);
    // Before the cell becomes current; clearing canSelect keeps the current cell.
    void OnSelectCell(int col, int row, bool& canSelect);
    // After a data cell is drawn.
    void OnDrawCell(int col, int row, QPainter* painter, const QRect& rect, QStyle::State state);
    void OnRowMoved(int fromIndex, int toIndex);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString&) override {}

private:
    friend class TzqInplaceEditor;
    friend class TzqGridDelegate;
    friend class TzqGridModel;

    QModelIndex IndexOf(int col, int row) const;
    bool CanSelect(const QModelIndex& index);
    bool Editable(int col) const;
    bool HasFocusWithin() const;
    void ShowEditor();
    void HideEditor();
    void EnterKey(bool shift);
    void ToggleCheck(const QModelIndex& index);
    QStringList PickListItems(int col, int row);

    TzqGridModel* FModel;
    TzqGridEditorMode FGridMode = geNormal;
    TGridOptions FOptions;
    std::vector<TzqGridEditStyle> FEditStyles;
    bool FFlatCheckBox = false;
    QPointer<TzqInplaceEditor> FEditor;

    struct SavedRow {
        QStringList texts;
        QList<qintptr> objects;
    };
    int FSaveRowCount = 0;
    std::vector<SavedRow> FSaveRows;
};
