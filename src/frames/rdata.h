#pragma once
// The query result frame: the result of one query in a record-per-row or a field-per-row grid,
// sorted by a clicked title, limited to the row-limit box of an object editor, edited under the
// option UpdateToCommit, copied to the clipboard and summed up by column. The editors' data pages
// and the SQL window embed it.
//
// Owners call, in this order: TableName, SQL, Prepare, bind qryData's parameters, Open.

#include "controls/zqdbgrid.h"

#include <QString>
#include <QWidget>

class QAction;
class QDateTimeEdit;
class QMenu;
class QToolBar;
class TADQuery;
class TzqSession;
class TzqForm;
class TzqNumEdit;
class TzqStringGrid;

class TADParams;

// The bind grid of a statement's parameters (names in column 0, values in column 1, from row 1),
// shared by the SQL window and the data pages: the rows follow the parameters and a value stays
// while its row's name stays. True when a row was added or removed or a name changed, so the
// user types the values before the statement runs.
bool ShowBindNames(TzqStringGrid* grid, const TADParams& params);
// Binds the grid's values to the parameters in order: in-out wide strings (plain strings for
// clients before 9.0) of at least 255 characters.
void BindGridValues(const TzqStringGrid* grid, TADParams& params);
// A new bind grid ("grdParam"): its header row and one empty row to edit.
TzqStringGrid* NewBindGrid(QWidget* parent);

// The changes typed into the result grids of window and not posted yet, asked about before the
// window closes or reads its data again: Yes posts them, No drops them, Cancel keeps them. False
// when the window is to stay as it is: Cancel, or a post that failed (its error shown, the typed
// values kept).
bool KeepPendingEdits(QWidget* window);
// Posts the changes typed into the result grids of window and not posted yet; raises what a
// post raises, the typed values staying.
void PostPendingEdits(QWidget* window);

// The kinds of window the frame treats differently.
enum TDataOwnerKind { dokOther, dokTable, dokView, dokMView, dokSQL };

// What the frame reads of the window that embeds it; the table, view, materialized-view editors
// and the SQL window derive from it. An owner that does not is a plain result grid.
class TDataFrameOwner {
public:
    virtual ~TDataFrameOwner() = default;
    virtual TDataOwnerKind DataOwnerKind() const = 0;
    // The row-limit box of an object editor; its integer value limits the rows, empty is none.
    virtual TzqNumEdit* RecordLimitBox() const { return nullptr; }
    // The column grid of a table or view editor: names in column 0, comments in column 5, from
    // row 1 on.
    virtual TzqStringGrid* ColumnGrid() const { return nullptr; }
    // The SQL window's execute action.
    virtual void ExecuteQuery() {}
};

class TfraData : public QWidget {
    Q_OBJECT
public:
    // AOwner: the window whose connection the frame queries (none: a query of its own, given its
    // connection by the caller); parent: where it stands (AOwner when none); dataOwner: the
    // window or page whose data the frame shows, none for plain results.
    TfraData(TzqForm* AOwner, QWidget* parent = nullptr, TDataFrameOwner* dataOwner = nullptr);
    ~TfraData() override;

    // Writing the query text drops the sort.
    const QString& SQL() const { return FSQL; }
    void SetSQL(const QString& value);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& value) { FTableName = value; }
    bool GridType() const { return FGridType; }
    QString Sort() const { return FSort; }
    bool Desc() const { return FDesc; }

    // Builds qryData's text from the query, the sort and the edit state; does not open.
    void Prepare();
    // Prepares the statement, applies the row limit of an object editor and opens.
    void Open();
    // The enabled states, the owner's column layout and the edit buttons after an open or close.
    void qryDataAfterOpenClose();
    // Stores the column widths of a table editor's result.
    void qryDataBeforeClose();

    // Handlers.
    void btnGridTypeClick();
    void TitleClick(int index);
    void popColumnPopup();
    void mnuSortClick();
    void GridMouseMove(TzqCustomDBGrid* grid, QPoint pos);
    // The navigation buttons: the visible grid's selection cleared, then the move.
    void Navigate(void (TDataSet::*move)());
    void btnLastClick() { Navigate(&TDataSet::Last); }
    void btnUpdateClick();
    void btnInsClick();
    void btnDelClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void grdDataDblClick();
    void grdDataEditButtonClick();
    void btnCopyClick();
    // The whole result into a workbook, asked for by the Excel options dialog or a save dialog.
    void btnExcelClick();
    // Writes the result into target; false when Esc stopped it (written: the records done).
    bool WriteWorkbook(const QString& target, const QString& templateFile, const QString& sheet, int left, int top,
                       int& written, int& total);
    // COUNT, SUM, AVG, MAX or MIN of the column the column menu was opened on.
    void Aggregate(const QString& function);

    // A change typed into the result and not posted yet (TzqCustomDBGrid::PendingEdit).
    bool PendingEdit() const;
    void PostPendingEdit();
    void CancelPendingEdit();
    // Asks about that change before the result is read again or goes (KeepPendingEdits); true
    // when there is none or it was posted or dropped.
    bool KeepPendingEdit();

    // The clipboard text of the whole result (titles: a title line first).
    QString ResultText(bool titles, bool comma);

    TDataOwnerKind OwnerKind() const;
    TzqCustomDBGrid* VisibleGrid() const;
    // The column-width file of the table.
    QString ColumnWidthFile() const;

    QToolBar* tolLeft;
    QAction* btnUpdate;
    QAction* btnGridType;
    QAction* btnExcel;
    QAction* btnCopy;
    QAction* btnIns;
    QAction* btnDel;
    QAction* btnFirst;
    QAction* btnPrev;
    QAction* btnNext;
    QAction* btnLast;
    TzqDBGridV* grdData1;
    TzqDBGridH* grdData2;
    QDateTimeEdit* dtpInputDate;
    TADQuery* qryData;
    QMenu* popRecord;
    QAction* mnuIns;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QAction* mnuDel;
    QMenu* popColumn;
    QAction* mnuSort;
    QMenu* mnugroup;
    QAction* mnuCount;
    QAction* mnuSum;
    QAction* mnuAverage;
    QAction* mnuMax;
    QAction* mnuMin;

    TColumn* SelectedColumn = nullptr;
    TRow* SelectedRow = nullptr;

private:
    TzqForm* const FHolder;
    TDataFrameOwner* const FDataOwner;
    void DrawCell(TzqCustomDBGrid* grid, QPainter* painter, const QRect& rect, TColumn* column);
    void MarkEditButtons();
    void ApplyColumnWidths();
    QString TitleOf(int fieldIndex, bool comment) const;
    void ShowDatePicker(TField* field);
    void EditLob(TField* field);
    void WriteLob(TField* field, const QString& dataType, const QByteArray& value);
    void DatePicked();

    QString FSQL;
    QString FTableName;
    QString FSort;
    bool FDesc = false;
    bool FGridType = false;
    std::unique_ptr<TADQuery> FOwnQuery;
    TField* FDateField = nullptr;
};
