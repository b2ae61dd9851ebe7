#pragma once
// "矩阵表": for the objects selected in a connection window's list, one cross table at a time by
// tab: the objects that depend on them, the objects they depend on, or their columns. The table
// goes to a workbook (on a template laid out in page blocks) or to the clipboard as text.

#include "app/zqforms.h"
#include "objects/zqmatrix.h"


class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class TzqStringGrid;

class TfrmObject;

class TfrmMatrix : public TzqForm {
    Q_OBJECT
public:
    // Builds the table of the first tab for AOwner's selection and shows the window; a query
    // error reaches the caller and no window is left.
    static TfrmMatrix* ShowWindow(TfrmObject* AOwner);

    explicit TfrmMatrix(TfrmObject* AOwner);

    QTabWidget* pagMatrix;
    QWidget* tabObject2;
    QWidget* tabObject1;
    QWidget* tabField;
    TzqStringGrid* grdMatrix;
    QToolBar* tolCmd;
    QMenu* mnuObject;
    QMenu* popOutput;
    QAction* actRefresh;
    QAction* actOutput;
    QAction* actExcel;
    QAction* actCopy;
    QAction* actExit;

    // The table of the active tab, rebuilt for the objects selected now.
    void Reload() override;
    const TMatrixTable& Table() const { return FTable; }
    void actExcelExecute();
    void actCopyExecute();

    void LoadFormSettings() override;
    void SaveFormSettings() override;

private:
    void pagMatrixChange();
    void BuildObjects(bool referenced, const QString& owner, const QString& name, const QString& type, int code);
    void BuildColumns(const QString& owner, const QString& name, int code);
    void ShowTable(bool sized);
    void DrawHeader(int col, int row, QPainter* painter, const QRect& rect);
    void MergeMenu(bool active);

    TMatrixTable FTable;
    QSize FSavedSize;
};
