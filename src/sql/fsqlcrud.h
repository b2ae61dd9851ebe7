#pragma once
// "表的访问表": which traced statements create, read, update or delete which tables of one owner.
// The distinct statements of the trace files written since the from date-time are explained one by
// one inside a savepoint that is rolled back, and each plan gives a row per table and kind of
// access (C, R with "F" for a full scan, U, D). A row opens in a SQL window in explain mode; the
// matrix goes to a workbook or the clipboard. Trace is started and stopped from here too.

#include "sql/ftracelist.h"

class QCheckBox;
class QComboBox;
class QListWidget;
struct TCrudTables;

class TfrmSQLCRUD : public TzqTraceListForm {
    Q_OBJECT
public:
    // Opens the window of the connection, or brings its open one forward (silent abort).
    explicit TfrmSQLCRUD(TzqSession* AOwner);

    // "显示(&V)": the matrix of the checked tables.
    void Reload() override;
    void MakeAccessMatrix();
    // Fills the table list with the chosen owner's tables, "*" first and checked.
    void cmbOwnerSelect();

    QCheckBox* chkPerseSQL = nullptr;
    QComboBox* cmbOwner = nullptr;
    QListWidget* lstTable = nullptr;
    TzqListView* lstCRUD = nullptr;

protected:
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TCrudTables CheckedTables() const;
};
