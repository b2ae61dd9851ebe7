#pragma once
// The data page of the table, view and materialized view editors: the condition area (tool bar,
// free condition with its history, row limit, condition grid with one row per column, bind
// values) over the result frame. The editor embeds one, names its column grid, refills the
// condition rows after each load (LoadColumns) and calls ShowData when the page is shown; the
// SELECT comes from MakeDataSQL (frames/zqdatapagesql). What differs between the editors is the
// page's TDataPageKind.

#include "frames/rdata.h"
#include "frames/zqdatapagesql.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QSplitter;
class QToolBar;
class TADParams;
class TzqComboBox;
class TzqNumEdit;
class TzqObjForm;
class TzqStringGrid;

struct TDataPageKind {
    TDataOwnerKind Owner = dokTable;
    QString RowLimitLabel;
    QString RowLimitMessage;
    QStringList ClipboardLines; // the two lines of the copy's message
    QStringList Headers;        // the condition grid's seven headers
    bool TableSelect = false;   // TO_CHAR forms, ROWID (not while copying), row 1 selected after a query
    bool ParamNamesReadOnly = true;
    const QStringList* QuotedTypes = nullptr; // WhereAutoQuote's string types
};
TDataPageKind TableDataPageKind();
TDataPageKind ViewDataPageKind();
TDataPageKind MViewDataPageKind();

class TfraDataPage : public QWidget, public TDataFrameOwner {
    Q_OBJECT
public:
    // host: the editor (its schema and name, Reload, LoadDefinition, Modified); columnGrid: its
    // grid of columns, names in column 0 and types in column 1 from row 1.
    TfraDataPage(const TDataPageKind& kind, TzqObjForm* host, TzqStringGrid* columnGrid, QWidget* parent);

    TDataOwnerKind DataOwnerKind() const override { return FKind.Owner; }
    TzqNumEdit* RecordLimitBox() const override { return txtRecord; }
    TzqStringGrid* ColumnGrid() const override { return FColumnGrid; }
    const TDataPageKind& Kind() const { return FKind; }

    // The rows of the condition grid rebuilt for the object's columns (cells kept by name, quoted
    // by WhereAutoQuote); the column choice loses names that are gone and is all columns when
    // empty.
    void LoadColumns(const QStringList& names, const QStringList& types);
    // Forgets the chosen columns: the next showing selects every column. A compile that changes
    // the object calls it.
    void ClearColumnChoice();
    // Reads the free-condition history of the object.
    void LoadHistory();
    // The cell being typed in the condition grid is committed.
    void LeaveEditing();
    // Runs the page's query: the frame's table name and SQL, prepare, bind values, open. The host
    // has read its definition just before. A change typed into the rows and not posted is asked
    // about first; kept, it stays with the rows shown and the load stops (EAbort).
    void ShowData();
    // The page's SELECT; the warning and the silent abort on a bad row limit.
    QString MakeDataSQL();
    // Shows the bind grid for params; binds the values, or stops with the silent abort when the
    // user must type values first.
    void BindDataParams(TADParams& params);
    // Puts the condition area at the top of target (the explain page); nullptr puts it back.
    void MoveConditionArea(QSplitter* target);

    // Handlers.
    void btnWhereClick();
    void btnGrdWhereClearClick();
    void btnExecSQLClick();
    void btnFieldClick();

    QStringList FShowFld;
    bool WhereCopy = false;

    QWidget* pnlWhere;
    QToolBar* tolField;
    QAction* btnExec;
    QAction* btnField;
    QAction* btnWhere;
    QAction* btnGrdWhereClear;
    QAction* btnExecSQL;
    QWidget* pnlWhere3;
    TzqComboBox* cmbWhere;
    QLabel* lblRecord;
    TzqNumEdit* txtRecord;
    QSplitter* spl2;
    TzqStringGrid* grdWhere;
    TzqStringGrid* grdParam;
    QSplitter* splWhere;
    TfraData* fraData;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QList<TWhereRow> WhereRows() const;
    void SetWhereRows(const QList<TWhereRow>& rows);
    void DrawNameCell(TzqStringGrid* grid, int col, int row, QPainter* painter, const QRect& rect);
    // Enter in the free condition or the row-limit box: the host reads again and shows the data.
    void ShowByKey();

    TDataPageKind FKind;
    TzqObjForm* FHost;
    TzqStringGrid* FColumnGrid;
};
