#pragma once
// "报表定义": the modal editor of the Excel report definitions (one file each in the data
// folder's "xlsdef"): a tab per definition; its template, body position, kind and output, and
// the grids that place the report items of the header and the two bodies. The report menus
// follow every save, rename and delete.

#include "tools/zqrepdefdoc.h"

#include <QDialog>

class QAction;
class QToolBar;
class QToolButton;
class TzqComboBox;
class TzqNumEdit;
class TzqRadioGroup;
class TzqStrEdit;
class TzqStringGrid;
class TzqTabStrip;

class TfrmXLSSetup : public QDialog {
    Q_OBJECT
public:
    // Opens the window over the main window; the report menus are rebuilt when it closes.
    static void ShowWindow();

    explicit TfrmXLSSetup(QWidget* parent = nullptr);

    void ListReportDefinitions();
    void LoadReportDefinition();
    void CheckReportDefinition();
    void SaveReportDefinition();
    void LoadSetupLayout();
    void SaveSetupLayout();

    bool Changed() const { return FChanged; }

    QToolBar* tolCmd;
    QAction* actOk;
    QAction* actAdd;
    QAction* actDelete;
    QAction* actRefresh;
    QAction* actExit;
    TzqTabStrip* tabReport;
    TzqStrEdit* txtName;
    TzqStrEdit* txtXlsFile;
    QToolButton* btnXLSFile;
    TzqNumEdit* txtBodyTop;
    TzqNumEdit* txtBodyCount;
    TzqComboBox* cmbDataType;
    TzqRadioGroup* rdoOutputType;
    // By TReportGrid: grdHeaderCol, grdBodyCol1, grdBodyCol2.
    TzqStringGrid* grids[3];
    // The row actions of each grid: add, delete, up, down.
    enum TRowAction { raAdd, raDelete, raUp, raDown };
    QAction* rowActions[3][4];

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnChange();
    void UpdateActions();
    void cmbDataTypeSelect();
    void tabReportChange(int index);
    void btnXLSFileClick();
    void RowAction(TReportGrid grid, TRowAction action);
    void ClearGrid(TzqStringGrid* grid);
    // The definition the controls show.
    TReportDefinition FormDefinition() const;
    QStringList TabCaptions() const;
    void SelectTab(int index);
    // The closing question; false keeps the window open, accepted the result OK.
    bool FormCloseQuery(bool& accepted);

    bool FChanged = false;
    bool FSwitching = false;
    int FShownTab = -1;
};
