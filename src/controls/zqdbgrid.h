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

#include "controls/zqgrid.h"
#include "core/zqeditopt.h"
#include "platform/zqdataset.h"

#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

class TADConnection;
class TColumn;
class TDBGridColumns;
class TzqCustomDBGrid;
class TzqDBGridModel;
class TzqDataSetModel;

// A wrong use of a grid, such as reading the selection of a closed data set.
class EInvalidGridOperation : public std::runtime_error {
public:
    explicit EInvalidGridOperation(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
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

// Values a column or its title has of its own; the others show their defaults.
enum TColumnValue {
    cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
    cvImeMode, cvImeName
};
using TColumnValues = quint32;
inline constexpr TColumnValues ColumnValue(TColumnValue v) { return 1u << v; }

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState { csDefault, csCustomized };

// The state of a painted cell.
enum TGridDrawStateFlag : quint32 { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = quint32;

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : FColumn(column) {}

    TColumn* Column() const { return FColumn; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    QString Caption() const;
    void SetCaption(const QString& value);
    TColor Color() const;
    void SetColor(TColor value);
    QFont Font() const;
    void SetFont(const QFont& value);

    // Copies the values assigned in source.
    void Assign(const TColumnTitle& source);
    void RestoreDefaults();

    TAlignment DefaultAlignment() const { return taLeftJustify; }
    TColor DefaultColor() const;
    QFont DefaultFont() const;
    QString DefaultCaption() const;

private:
    friend class TColumn;
    friend class TDBGridColumns;
    bool IsAssigned(TColumnValue v) const;

    TColumn* FColumn;
    QString FCaption;
    QFont FFont;
    TColor FColor = clBtnFace;
    TAlignment FAlignment = taLeftJustify;
};

class TColumn {
public:
    // A column of collection (the collection owns it). stored False: built by the grid from the
    // data set's fields for its default layout.
    TColumn(TDBGridColumns* collection, bool stored);
    ~TColumn();
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    TDBGridColumns* Collection() const { return FCollection; }
    TzqCustomDBGrid* Grid() const;
    int Index() const;
    // Moves the column to index (see TDBGridColumns::Move).
    void SetIndex(int index);
    bool Stored() const { return FStored; }

    // The bound field; binds it by FieldName on first read when the grid's data set has it.
    TField* Field() const;
    void SetField(TField* field);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);

    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const;
    void SetColor(TColor value);
    QFont Font() const;
    void SetFont(const QFont& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // -1 when the column is not showing.
    int Width() const;
    void SetWidth(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Object, REF and nested-cursor columns come back as NULL from the data layer: no column has
    // child columns, so none is expandable and every one has depth 0.
    bool Expandable() const { return false; }
    bool Expanded() const { return FExpanded && Expandable(); }
    void SetExpanded(bool value);
    TColumn* ParentColumn() const { return nullptr; }
    int Depth() const { return 0; }
    bool Showing() const { return !Expanded() && Visible(); }

    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle value);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    const QStringList& PickList() const { return FPickList; }
    void SetPickList(const QStringList& value) { FPickList = value; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

    TColumnTitle* Title() { return &FTitle; }
    const TColumnTitle* Title() const { return &FTitle; }
    void SetTitle(const TColumnTitle& title) { FTitle.Assign(title); }

    TColumnValues AssignedValues() const { return FAssignedValues; }
    // Copies FieldName and the values assigned in source; the others return to their defaults.
    void Assign(const TColumn& source);
    void RestoreDefaults();

    TAlignment DefaultAlignment() const;
    TColor DefaultColor() const;
    QFont DefaultFont() const;
    bool DefaultReadOnly() const;
    int DefaultWidth() const;
    QString DisplayName() const;

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TzqCustomDBGrid;
    friend class TzqDBGridModel;
    bool IsAssigned(TColumnValue v) const { return FAssignedValues & ColumnValue(v); }
    void Changed();          // this column
    void CollectionChanged(); // the whole collection
    bool LinkActive() const;

    TDBGridColumns* FCollection;
    mutable TField* FField = nullptr;
    QString FFieldName;
    TColor FColor = clWindow;
    int FWidth = 64;
    TColumnTitle FTitle;
    QFont FFont;
    QStringList FPickList;
    QPointer<QMenu> FPopupMenu;
    int FDropDownRows = 7;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    TAlignment FAlignment = taLeftJustify;
    bool FReadonly = false;
    TColumnValues FAssignedValues = 0;
    bool FVisible = true;
    bool FExpanded = true;
    bool FStored;
};

class TDBGridColumns {
public:
    explicit TDBGridColumns(TzqCustomDBGrid* grid = nullptr) : FGrid(grid) {}
    ~TDBGridColumns();
    TDBGridColumns(const TDBGridColumns&) = delete;
    TDBGridColumns& operator=(const TDBGridColumns&) = delete;

    TzqCustomDBGrid* Grid() const { return FGrid; }
    int Count() const { return int(FItems.size()); }
    TColumn* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TColumn* operator[](int index) const { return Items(index); }
    int IndexOf(const TColumn* column) const;

    // A new persistent column at the end.
    TColumn* Add();
    void Clear();
    void Delete(int index);
    // Moves a column; the grid lays itself out afterwards.
    void Move(int from, int to);

    // csDefault: empty, or built by the grid from the data set's fields.
    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState state);
    // One persistent column per field of the grid's data set, in field order.
    void RebuildColumns();
    void RestoreDefaults();
    // Assigns value to the column at index.
    void SetColumn(int index, const TColumn& value);
    // Replaces the columns by copies of source's.
    void Assign(const TDBGridColumns& source);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // A small JSON document of the stored values: per column FieldName and every value assigned
    // and different from its default. Raises EInvalidGridOperation for a file that is no such
    // document.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);

private:
    friend class TColumn;
    friend class TzqCustomDBGrid;
    TColumn* AddColumn(bool stored);
    // item null: the whole collection.
    void Update(TColumn* item);

    TzqCustomDBGrid* FGrid;
    std::vector<std::unique_ptr<TColumn>> FItems;
    int FUpdateCount = 0;
    bool FPendingUpdate = false;
};

// The selected records of a grid, in the data set's bookmark order.
class TBookmarkList {
public:
    explicit TBookmarkList(TzqCustomDBGrid* grid) : FGrid(grid) {}

    int Count() const { return FCount; }
    // The index-th selected record in bookmark order.
    TBookmark Items(int index) const;
    // Whether bookmark is selected; index: its position, or where it would be inserted.
    bool Find(const TBookmark& bookmark, int& index) const;
    int IndexOf(const TBookmark& bookmark) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    // Empties the list; repaints the grid only when it had entries.
    void Clear();
    // Deletes every selected record from the data set, last first, with its controls disabled.
    void Delete();
    // Drops the records the data set no longer has; true when any was dropped.
    bool Refresh();
    // Every fetched record of the data set, selected at once.
    void SelectAll();
    // The records first..last (positions in the data set) selected as well.
    void SelectRange(int first, int last);
    void LinkActive(bool active);

private:
    TDataSet* DataSet() const;
    TBookmark CurrentBookmark() const;
    void Insert(int index, const TBookmark& bookmark);
    void Remove(int index);
    void Changed() const { FCacheIndex = -1; }

    TzqCustomDBGrid* FGrid;
    // The entries packed one after the other: the data layer's bookmarks share one length.
    QByteArray FList;
    int FWidth = 0;
    int FCount = 0;
    mutable TBookmark FCache;
    mutable int FCacheIndex = -1;
    mutable bool FCacheFind = false;
    bool FLinkActive = false;
};

// The grid's link to its data set: the map of data columns to fields, and the data set's
// notifications passed on to the grid.
class TGridDataLink : private TDataSetObserver {
public:
    explicit TGridDataLink(TzqCustomDBGrid* grid) : FGrid(grid) {}
    ~TGridDataLink() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Active() const { return FDataSet && FDataSet->Active(); }
    bool Editing() const;
    bool ReadOnly() const { return false; }

    // The most map entries a grid may have.
    static inline int MaxMapping = 268435455;

    bool DefaultFields() const;
    int FieldCount() const { return FFieldCount; }
    bool SparseMap() const { return FSparseMap; }
    void SetSparseMap(bool value) { FSparseMap = value; }
    // The field of data column i; null outside the map or for a name the data set lacks.
    TField* Fields(int i) const;
    // The field-list index of data column i; -1 outside the map or for a missing name.
    int FieldIndex(int i) const { return i >= 0 && i < FFieldCount ? FFieldMap[size_t(i)] : -1; }
    bool AddMapping(const QString& fieldName);
    void ClearMapping() { FFieldCount = 0; }
    int MapCapacity() const { return int(FFieldMap.size()); }

    // The cell text was changed in the grid and not yet written to the field.
    bool IsModified() const { return FModified; }
    void Modified() { FModified = true; }
    // Forgets the typed text (re-reading the record), or cancels the record's edit.
    void Reset();
    // Writes the cell text into the field when it was changed.
    void UpdateData();

private:
    void DataEvent(TDataSet& dataSet, TDataEvent event, int info) override;

    TzqCustomDBGrid* FGrid;
    TDataSet* FDataSet = nullptr;
    int FFieldCount = 0;
    std::vector<int> FFieldMap;
    bool FModified = false;
    bool FInUpdateData = false;
    bool FSparseMap = false;
};

class TzqCustomDBGrid;

// The cell editor: an edit over the current cell, shown all the time with dgAlwaysShowEditor.
// Keys that move between cells go to the grid.
class TDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBGridInplaceEdit(TzqCustomDBGrid* grid);
    // The grid the editor belongs to (Select All of the Edit menu selects the grid's records).
    TzqCustomDBGrid* Grid() const { return FGrid; }

    // The Edit commands in the editor. Copy: the grid's block when records are selected, else
    // the editor's own selection. Paste: text holding TABs or line ends becomes new records,
    // other text goes into the editor. Clear: deletes the selected records without a question,
    // else the editor's selection. Paste and clear do nothing on a cell that may not change.
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelected();

    // The button of the current column: none, "..." (the grid's editor-button handler) or the
    // drop-down arrow of its pick list (also Alt+Down and F4).
    enum TEditStyle { esSimple, esEllipsis, esPickList };
    TEditStyle EditStyle() const { return FStyle; }
    void SetEditStyle(TEditStyle style);
    void DropDown();
    TzqDropDownList* List() const { return FList; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    TzqCustomDBGrid* FGrid;
    TEditStyle FStyle = esSimple;
    QAction* FButton = nullptr;
    TzqDropDownList* FList = nullptr;
};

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
    TDBGridInplaceEdit* InplaceEditor() const { return FEditor; }
    // The text the cell editor shows for the current cell.
    QString GetEditText() const;
    const QString& EditText() const { return FEditText; }
    void SetEditText(const QString& text);
    // Whether the current cell may be changed; puts the data set into edit mode when it may.
    bool CanEditModify();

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

    // Paint helpers for the draw hooks.
    void DefaultDrawColumnCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void DefaultDrawDataCell(QPainter* painter, const QRect& rect, TField* field, TGridDrawState state);

    // Hooks. The draw hooks run after the default drawing of a data cell (OnDrawDataCell only for a
    // grid with default columns); the painter is in the view's coordinates.
    std::function<void(QPainter*, const QRect&, int dataCol, TColumn*, TGridDrawState)> OnDrawColumnCell;
    std::function<void(QPainter*, const QRect&, TField*, TGridDrawState)> OnDrawDataCell;
    std::function<void(TColumn*)> OnTitleClick;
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
    // Runs fetch through the fetch runner with the views told once at the end.
    void FetchQuietly(const std::function<void()>& fetch);

protected:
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
    void WriteText(QPainter* painter, const QRect& rect, const QString& text, TAlignment alignment) const;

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
    Qt::KeyboardModifiers KeyState() const;
    // Notes the keyboard state of a key or mouse action until the guard ends.
    QScopeGuard<std::function<void()>> KeyStateScope(Qt::KeyboardModifiers shift, bool tab);
    void FocusLeft();

    // The cell editor.
    void ShowEditor();
    void HideEditor();
    // force: also over text typed and not yet written to the field.
    void RefreshEditor(bool selectAll, bool force = false);
    void PlaceEditor();
    bool CanShowEditor() const;
    bool CanModifyQuery() const;
    int EditLimit() const;
    TDBGridInplaceEdit::TEditStyle EditStyle(const TColumn* column) const;
    void EditButtonClick();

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
    int FTitleOffset = 1;
    int FIndicatorOffset = 1;
    int FUpdateLock = 0;
    int FLayoutLock = 0;
    int FCol = 1;
    int FColStart = 0;
    int FColEnd = 0;
    int FSelRow = -1;
    QPoint FSelectedCell;
    QString FEditText;
    QPointer<TDBGridInplaceEdit> FEditor;
    bool FEditorShown = false;
    std::vector<int> FFieldOrder;
    // The keyboard state of the key or mouse action that runs.
    bool FInAction = false;
    Qt::KeyboardModifiers FShift;
    bool FTabKey = false;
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
