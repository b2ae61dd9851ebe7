#pragma once
// The trace viewer "跟踪": one Oracle SQL trace file, raw on its first page and formatted by
// tkprof on its second, with tkprof's options on the third. Opened for a session (its trace file
// found by the connection) or for a file. The options are copied into the trace option record at
// every page change, and the viewed file's folder becomes the database's trace folder.

#include "app/zqforms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TzqMemo;

class TfrmTrace : public TzqForm {
    Q_OBJECT
public:
    // The window of a session's trace file, or of a file; an open one with the same caption comes
    // to the front instead (and the creation ends with the silent abort).
    static TfrmTrace* ShowWindow(TzqSession* AOwner, int SID, int Serial);
    static TfrmTrace* ShowWindow(TzqSession* AOwner, const QString& FileName);

    // "最新(&R)": the current page again.
    void Reload() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    // The page change: the options stored, then the page read.
    void pagTraceChange();

    QToolBar* tolCmd = nullptr;
    QAction* btnRollback = nullptr;
    QAction* btnExit = nullptr;
    QLineEdit* txtTraceFile = nullptr;
    QToolButton* btnTraceFile = nullptr;
    QTabWidget* pagTrace = nullptr;
    QWidget* tabLog = nullptr;
    QWidget* tabTKPROF = nullptr;
    QWidget* tabOption = nullptr;
    TzqMemo* txtLog = nullptr;
    TzqMemo* txtTKPROF = nullptr;
    QCheckBox* chkTKPROF = nullptr;
    QLineEdit* txtTracePgm = nullptr;
    QToolButton* btnTracePgm = nullptr;
    QCheckBox* chkPlan = nullptr;
    QRadioButton* rdoCurrentUser = nullptr;
    QRadioButton* rdoSelectUser = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPass = nullptr;
    QLineEdit* txtPlanTable = nullptr;
    QLabel* lblPassword = nullptr; // the warning that the logon is on tkprof's command line
    QCheckBox* chkAggregate = nullptr;
    QCheckBox* chkSys = nullptr;
    QListWidget* lstAll = nullptr;
    QListWidget* lstSelect = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QLineEdit* txtPrint = nullptr;

private:
    TfrmTrace(TzqSession* AOwner, const QString& caption, const QString& taskCaption);
    void LoadOptions();
    void OpenOnLog();
    void StoreOptions();
    void UpdateStates();
    void MoveEntries(QListWidget* from, QListWidget* to);
    void AddChosen(QListWidgetItem* item);
    bool ShowLog();
    void ShowTkprof();
    bool TraceFileMissing();
    void btnTraceFileClick();
    void btnTracePgmClick();

    QSize FSavedSize;
    QList<QWidget*> FOptionControls; // enabled with chkTKPROF
    QList<QWidget*> FPlanControls;   // enabled with chkTKPROF and chkPlan
};
