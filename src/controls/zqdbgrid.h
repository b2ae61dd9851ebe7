#pragma once
// The data grids of query results. TzqDBGridV shows one record per row under a title row and
// beside an indicator column; TzqDBGridH the same turned by a quarter, one field per row and one
// record per column. Each is a QTableView over the data set's model: the fetched records are the
// rows (columns), and the model fetches more as the view scrolls to the end, so the record scroll
// bar is the view's own; no widget per cell and no per-row sizes. Cells are edited through the
// data set, never around it.
//
// A grid describes its fields through a collection of columns (TDBGridColumns of TColumn; rows of
// the transposed grid): values the user or a window assigned, over defaults taken from the field
// and the grid. A grid left to itself builds non-stored columns from the data set's fields; a
// window that adds columns (Add, RebuildColumns, a stream) customises the layout, which then
// survives data-set changes.
//
// Selection: SelectedRows holds the selected records in the data set's order; ColStart..ColEnd
// (RowStart..RowEnd) is the block of fields (either order). CopyWholeRows (CopyWholeCols), one
// flag for every grid of the kind in the process, makes the highlight and the copy take whole
// records instead of the block.
//
// Every key press, mouse press, wheel step and paste switches the data set's connection to
// auto-commit when the option UpdateToCommit is on, and back to what it was afterwards.
//
// The parts have units of their own: the columns (zqdbgridcols), the selected records
// (zqdbgridsel), the link to the data set (zqdbgridlink), the cell editor with the grid's side
// of it (zqdbgridedit) and the keyboard state of an action with the keys and mouse (zqdbgridkeys);
// the view's painting and its edit commands are defined in zqdbgridpaint and zqdbgridcmd. This
// header declares them all.

#include "controls/zqdbgridcols.h"
#include "controls/zqdbgridedit.h"
#include "controls/zqdbgridkeys.h"
#include "controls/zqdbgridlink.h"
#include "controls/zqdbgridsel.h"
#include "core/zqeditopt.h"
#include "core/zqsub.h"
#include "platform/zqdataset.h"

#include <QFont>
#include <QScopeGuard>
#include <QTableView>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TADConnection;
class TzqDBGridModel;
class TzqDataSetModel;

// A wrong use of a grid, such as reading the selection of a closed data set.
class EInvalidGridOperation : public EzqError {
public:
    using EzqError::EzqError;
};

enum TDBGridOption : quint32 {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = quint32;
// The options a grid declares as its default; a new grid also shows its editor all the time.
inline constexpr TDBGridOptions DBGridDefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize |
                                                       dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                                                       dgCancelOnExit;

// The state of a painted cell.
enum TGridDrawStateFlag : quint32 { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = quint32;

// Clipboard text as records: one list of values per line, split at TAB and at LF (a CR before
// it dropped). A value that starts with a double quote runs to the closing quote, with a doubled
// quote standing for one and TAB, CR and LF as data; what follows the closing quote up to the
// next TAB or line end is ignored. A quote left open takes the rest of the text, and then the
// last line has no end (lastEnded false).
QList<QStringList> ParseGridPaste(const QString& text, bool* lastEnded = nullptr);

// What both data grids share: the record-per-row grid TzqDBGridV and the transposed grid
// TzqDBGridH, which shows the same with records as columns and fields as rows. Names speak of the
// record-per-row grid: a "column" (TColumn, Col, ColStart) is a field's item, a grid row in the
// transposed grid.
class TzqCustomDBGrid : public QTableView {
    Q_OBJECT
public:
    TzqCustomDBGrid(bool transposed, QWidget* parent);
    ~TzqCustomDBGrid() override;
    bool Transposed() const { return FTransposed; }

    // The data set shown (the data source); null for none.
    TDataSet* DataSet() const { return FDataLink.DataSet(); }
    void SetDataSet(TDataSet* dataSet);
    TzqDataSetModel* DataSetModel() const { return FSourceModel.get(); }
    TGridDataLink& DataLink() { return FDataLink; }

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont& font);
    void SetFont(const QFont& font);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    // The width of a column without a field; in the transposed grid the one width of every record
    // column, which the last sizing sets.
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width);
    // The room a title in font needs to show caption whole in the title row as the style draws
    // it: the caption's width and the font's full height (descenders, underscores), with the
    // style's margins.
    QSize TitleExtent(const QFont& font, const QString& caption) const;
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }

    TDBGridColumns& Columns() { return FColumns; }
    void SetColumns(const TDBGridColumns& columns) { FColumns.Assign(columns); }
    // The showing columns, in grid order.
    const std::vector<TColumn*>& VisibleColumns() const { return FVisibleColumns; }

    // The column block: each end a data column (grid column minus one when set).
    int ColStart() const { return FColStart; }
    void SetColStart(int value);
    int ColEnd() const { return FColEnd; }
    void SetColEnd(int value);
    // The flag of this kind of grid, shared by every grid of the kind in the process: whole
    // records are highlighted and copied instead of the block.
    virtual bool& CopyWhole() const = 0;

    TBookmarkList& SelectedRows() { return FBookmarks; }
    int IndicatorOffset() const { return FIndicatorOffset; }
    int TitleOffset() const { return FTitleOffset; }
    int FieldCount() const { return FDataLink.FieldCount(); }
    TField* Fields(int index) const { return FDataLink.Fields(index); }
    bool ValidFieldIndex(int index) const { return FDataLink.FieldIndex(index) != -1; }
    int RawToDataColumn(int col) const { return col - FIndicatorOffset; }

    // The current cell in grid numbers: column 0 is the indicator (with dgIndicator), row 0 the
    // title row (with dgTitles).
    int Col() const { return FCol; }
    int Row() const;
    int ColCount() const { return int(FVisibleColumns.size()) + FIndicatorOffset; }
    int RowCount() const;
    int VisibleRowCount() const;
    QRect GetCellRect(int col, int row) const;

    int SelectedIndex() const { return FCol - FIndicatorOffset; }
    void SetSelectedIndex(int value) { MoveCol(value + FIndicatorOffset, 0); }
    TField* SelectedField() const;
    void SetSelectedField(TField* field);
    // The grid cell under the mouse at the last press.
    QPoint SelectedCell() const { return FSelectedCell; }
    void SetSelectedCell(QPoint cell) { FSelectedCell = cell; }

    bool EditorMode() const;
    void SetEditorMode(bool value);
    TDBGridInplaceEdit* InplaceEditor() const { return FEditor.Edit(); }
    // Whether the current cell may be changed; puts the data set into edit mode when it may.
    bool CanEditModify();
    // A change of the current record not posted yet: text typed into the cell, or a record being
    // edited or inserted with values set.
    bool PendingEdit() const;
    // Posts it under the auto-commit of a key press; raises what the post raises, the change
    // staying as it was typed.
    void PostPendingEdit();
    // Drops it: the typed text and the record's edit.
    void CancelPendingEdit();

    // The column-move step: makes grid column rawCol current (skipping zero-width columns in
    // direction) and sets the block and CopyWholeRows from the keyboard state.
    void MoveCol(int rawCol, int direction);
    // What a key press does (Part of the key table); the auto-commit is switched around it.
    void KeyDown(int key, Qt::KeyboardModifiers shift);

    // Edit commands. Copy: the selected records' block, or the current cell's value when no
    // record is selected. SelectAll: every record selected, the block over every column.
    // DeleteRecords: as Ctrl+Delete, after the deletion prompt. Paste and clear: the cell
    // editor's (see TDBGridInplaceEdit), the editor shown first.
    void CopyToClipboard();
    void selectAll() override;
    void DeleteRecords();
    void PasteFromClipboard();
    void ClearSelected();
    // The text CopyToClipboard puts on the clipboard.
    QString CopyText();
    // Inserts the records of text (see ParseGridPaste) into the data set, in its field order;
    // an empty record stays inserted after the last line.
    void PasteRecords(const QString& text);

    // Paint helpers for the draw hooks. WriteText writes a cell's text as the grid does: a
    // right-aligned or centred text too wide for the cell is cut at its end with a mark.
    void WriteText(QPainter* painter, const QRect& rect, const QString& text, TAlignment alignment) const;
    void DefaultDrawColumnCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void DefaultDrawDataCell(QPainter* painter, const QRect& rect, TField* field, TGridDrawState state);

    // Hooks. The draw hooks run after the default drawing of a data cell (OnDrawDataCell only for a
    // grid with default columns); the painter is in the view's coordinates.
    std::function<void(QPainter*, const QRect&, int dataCol, TColumn*, TGridDrawState)> OnDrawColumnCell;
    std::function<void(QPainter*, const QRect&, TField*, TGridDrawState)> OnDrawDataCell;
    std::function<void(TColumn*)> OnTitleClick;
    // Marks the title of item (a column of the record-per-row grid) with a sort direction; -1
    // takes the mark off.
    void ShowSortMark(int item, bool descending);
    int SortMarkItem() const;
    bool SortMarkDescending() const;
    std::function<void(TColumn*)> OnCellClick;
    std::function<void(int from, int to)> OnColumnMoved;
    std::function<void()> OnColEnter, OnColExit, OnEditButtonClick, OnDblClick;
    // Told of every key press before the grid acts on it.
    std::function<void(QKeyEvent*)> OnKeyDown;

    // Asks the user whether to go on (OK and Cancel); set once by the application. Without it
    // the grid asks nothing and refuses.
    static void SetConfirmHook(std::function<bool(const QString& text)> hook);
    // Runs a fetch of many rows (to the last record, all records); set once by the application,
    // which lets the windows paint and Esc break it meanwhile. Without it the fetch runs directly.
    using TFetchRunner = std::function<void(TDataSet* dataSet, const std::function<void()>& fetch)>;
    static void SetFetchRunner(TFetchRunner runner);
    // How long a fetch may hold the grid before the grid follows its records (300 ms), and the
    // span it replaces: a test that means a brief fetch sets it longer than any machine takes.
    static qint64 SetHeldBriefMs(qint64 ms);
    // Runs fetch through the fetch runner with the views told once at the end (the grid itself
    // follows a fetch that goes on, see doItemsLayout).
    void FetchQuietly(const std::function<void()>& fetch);

protected:
    void doItemsLayout() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return currentIndex(); }
    void keyboardSearch(const QString&) override {}
    bool event(QEvent* e) override;

private:
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TBookmarkList;
    friend class TGridDataLink;
    friend class TDBGridInplaceEdit;
    friend class TGridEditor;
    friend class TzqDBGridModel;
    friend class TzqDBGridDelegate;
    friend class TzqDBGridIndicator;
    class TAutoCommitScope;

    // Data link notifications.
    void LinkActive(bool active);
    void DataChanged();
    void RecordChanged(TField* field);
    void EditingChanged();
    void LayoutChanged();
    void UpdateData();
    void RowsFetched();

    void ApplyOptions();
    void InternalLayout();
    void UpdateActive();
    void InvalidateGrid();
    void InvalidateRow(int row);
    void InvalidateIndicator();
    void BeginLayout() { ++FLayoutLock; }
    void EndLayout();
    void BeginUpdate() { ++FUpdateLock; }
    void EndUpdate() { --FUpdateLock; }
    void ColumnChanged(TColumn* column);
    void ColumnSized(int logical, int size);
    void ColumnDragged(int from, int to);
    bool TabStop(int dataCol) const;
    // The data set's fields in the order the default layout shows them.
    std::vector<int> FieldOrder() const;
    bool MoveField(TField* field, TField* target);

    // Painting.
    void DrawDataCell(QPainter* painter, const QRect& rect, int dataCol, int row, bool focused);
    void DrawIndicator(QPainter* painter, const QRect& rect, int row);
    int IndicatorGlyph(int row) const;
    bool HighlightCell(int dataCol, int row) const;

    // Navigation.
    void RecordStep(int direction, bool select, Qt::KeyboardModifiers shift);
    void SelectionStep(bool select, int direction, Qt::KeyboardModifiers shift);
    void TabStep(bool forward);
    void ClearSelection();
    bool CanAppend() const;
    bool LinkEof() const;
    void MoveBy(int distance);
    void MoveTo(int row);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, bool onCell);
    bool ConfirmDelete();
    void FocusLeft();

    // Whether the current cell's field may change at all.
    bool CanModifyQuery() const;

    TADConnection* Connection() const;

    // The two orientations: a record and an item (a column of the record-per-row grid) as a cell
    // of the view, and back.
    QModelIndex IndexOf(int record, int item) const;
    int RecordOf(const QModelIndex& index) const { return FTransposed ? index.column() : index.row(); }
    int ItemOf(const QModelIndex& index) const { return FTransposed ? index.row() : index.column(); }
    QHeaderView* ItemHeader() const; // the titles
    QHeaderView* RecordHeader() const; // the indicator
    int FirstRecordOnScreen() const;
    int LastRecordOnScreen() const;
    bool KeyDownTransposed(int key, Qt::KeyboardModifiers shift);
    void RecordColumnSized(int logical, int size);
    void ItemDragged(int from, int to);
    void FetchAtEnd();
    // A grid hidden (the other direction's) takes no fetched records; shown, it takes them all.
    void FollowRecords();
    // Ends a DisableControls of the data set.
    void EnableControls();

    const bool FTransposed;
    TGridDataLink FDataLink;
    std::unique_ptr<TzqDataSetModel> FSourceModel;
    TzqDBGridModel* FModel;
    TDBGridColumns FColumns;
    std::vector<TColumn*> FVisibleColumns;
    TBookmarkList FBookmarks;
    TBookmark FSelectionAnchor;
    TDBGridOptions FOptions = DBGridDefaultOptions | dgAlwaysShowEditor;
    QFont FTitleFont;
    TColor FColor = clWindow;
    TColor FFixedColor = clBtnFace;
    bool FReadOnly = false;
    bool FDefaultDrawing = true;
    bool FLayoutFromDataset = false;
    bool FUpdateFields = true;
    bool FAcquireFocus = true;
    bool FInColExit = false;
    bool FSelecting = false;
    bool FLayoutPending = false;
    bool FSizing = false;
    // A typed key is on its way into the cell editor.
    bool FKeyToEditor = false;
    int FTitleOffset = 1;
    int FIndicatorOffset = 1;
    int FUpdateLock = 0;
    int FLayoutLock = 0;
    int FCol = 1;
    int FColStart = 0;
    int FColEnd = 0;
    int FSelRow = -1;
    QPoint FSelectedCell;
    TGridEditor FEditor;
    std::vector<int> FFieldOrder;
    TGridKeyState FKeyState;
    int FWheelDelta = 0;
    int FDefaultColWidth = 64;
};

// The record-per-row grid: one record per row under a title row and beside an indicator column.
class TzqDBGridV : public TzqCustomDBGrid {
    Q_OBJECT
public:
    explicit TzqDBGridV(QWidget* parent = nullptr) : TzqCustomDBGrid(false, parent) {}

    // One flag for every record-per-row grid of the process.
    static inline bool CopyWholeRows = false;
    bool& CopyWhole() const override { return CopyWholeRows; }
};

// The transposed grid: one field per row beside a title column, one record per column under an
// indicator row. Its items are rows (TRow in TDBGridRows), its block is RowStart..RowEnd; Left and
// Right step records, Up and Down move between fields, and every record column has one width.
using TRow = TColumn;
using TRowTitle = TColumnTitle;
using TDBGridRows = TDBGridColumns;

class TzqDBGridH : public TzqCustomDBGrid {
    Q_OBJECT
public:
    explicit TzqDBGridH(QWidget* parent = nullptr) : TzqCustomDBGrid(true, parent) {}

    // One flag for every transposed grid of the process.
    static inline bool CopyWholeCols = false;
    bool& CopyWhole() const override { return CopyWholeCols; }

    TDBGridRows& Rows() { return Columns(); }
    int RowStart() const { return ColStart(); }
    void SetRowStart(int value) { SetColStart(value); }
    int RowEnd() const { return ColEnd(); }
    void SetRowEnd(int value) { SetColEnd(value); }
    TBookmarkList& SelectedCols() { return SelectedRows(); }
    int RawToDataRow(int row) const { return RawToDataColumn(row); }
    // The width of grid column col: the title column, then the records.
    int GetColWidth(int col) const;
    void MoveRow(int rawRow, int direction) { MoveCol(rawRow, direction); }
    void DefaultDrawRowCell(QPainter* painter, const QRect& rect, int dataRow, TRow* row, TGridDrawState state)
    {
        DefaultDrawColumnCell(painter, rect, dataRow, row, state);
    }

    // The row events under their own names.
    std::function<void()>& OnRowEnter = OnColEnter;
    std::function<void()>& OnRowExit = OnColExit;
    std::function<void(int from, int to)>& OnRowMoved = OnColumnMoved;
    std::function<void(QPainter*, const QRect&, int dataRow, TColumn*, TGridDrawState)>& OnDrawRowCell =
        OnDrawColumnCell;
};
