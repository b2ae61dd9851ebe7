#pragma once
// The object comparison "对象比较": two sides, each a connection and an owner (or every owner),
// whose objects of the chosen kinds are listed, paired and compared by their generated scripts.
// The result rows open the object's editor on either side and go to a workbook or the clipboard.

#include "app/zqforms.h"
#include "tools/zqcomp.h"

#include <QPointer>
#include <QSize>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QToolBar;
class QToolButton;
class TzqComboBox;
class TzqDbWait;
class TzqDBNameBox;
class TzqListView;

class TfrmComp : public TzqForm {
    Q_OBJECT
public:
    // A new window with AOwner on both sides (every call opens another one).
    static TfrmComp* ShowWindow(TzqSession* AOwner);
    ~TfrmComp() override;

    QToolBar* tolCmd;
    QAction* actExec;
    QAction* actOutput;
    QAction* actExcel;
    QAction* actCopy;
    QAction* actExit;
    QToolButton* btnOutput;
    QMenu* popOutput;
    QGroupBox* grpOption;
    QCheckBox* chkEqurl;
    QCheckBox* chkNotEqurl;
    QCheckBox* chkOnly1;
    QCheckBox* chkOnly2;
    QGroupBox* grpComp1;
    QGroupBox* grpComp2;
    TzqDBNameBox* cmbDBName1;
    TzqComboBox* cmbSchema1;
    TzqDBNameBox* cmbDBName2;
    TzqComboBox* cmbSchema2;
    QGroupBox* pnlNewObj;
    QList<QToolButton*> btnKinds; // in the order of CompKinds()
    TzqListView* lstComp;
    QMenu* popObject;
    QAction* mnuOpen;
    QAction* mnuOpen1;
    QAction* mnuOpen2;

    // The connection of side 2 (side 1's is OwnerForm).
    TzqSession* OwnerForm2() const { return FOwnerForm2; }
    // The type codes of the kind buttons down.
    QList<int> CheckedKinds() const;

    void btnExecClick();
    // Opens the selected row's object on side 1, side 2 or both.
    void mnuOpenClick();
    void mnuOpen1Click();
    void mnuOpen2Click();
    void actExcelExecute();
    void actCopyExecute();

    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    bool CloseQuery() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmComp(TzqSession* AOwner);

    void CompareObjects();
    // One side's object list; false when Esc stopped it.
    bool ReadObjects(TzqSession* session, const QString& schema, QList<TCompObject>& list);
    TCompScript Script(int side, const TCompObject& object);
    void AddRow(const TCompRow& row);
    void OpenRows(bool side1, bool side2);
    void cmbDBName1Change();
    void cmbDBName2Change();
    void UpdateActions();

    QPointer<TzqSession> FOwnerForm2;
    // What the rows of the last run were compared on.
    QPointer<TzqSession> FRunSession1;
    QPointer<TzqSession> FRunSession2;
    QString FRunSchema1;
    QString FRunSchema2;
    bool FRunCross = false;
    bool FRunning = false;
    // The waits of a run on the two connections (one when both sides share it).
    TzqDbWait* FWait1 = nullptr;
    TzqDbWait* FWait2 = nullptr;
    bool FCloseAfterRun = false;
    QSize FSavedSize;
};
