#pragma once
// The load test "DB负荷测试": a list of commands that a chosen number of extra sessions, started
// one after another at a fixed spacing, each run once; the finished sessions and lock waits
// charted over time, and for a DBA on release 10 or later the system statistics gathered during
// the run. The commands are typed, or read from a script or trace file, and written to a script;
// the results go to a workbook. The run itself is monitor/zqdbtestrun.

#include "frames/zqlistform.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TLoadTestRun;
class TzqListView;
class TzqMemo;
class TzqNumEdit;
class TzqStringGrid;
class TLoadChart;
struct TLoadTestPoint;

class TfrmDBTest : public TzqListForm {
    Q_OBJECT
public:
    static TfrmDBTest* ShowWindow(TzqSession* AOwner);
    ~TfrmDBTest() override;

    void Reload() override;
    bool CloseQuery() override;

    // Inserts the commands of a file above the current row; an unreadable file is reported by
    // name and leaves the grid as it was.
    void ImportFile(const QString& FileName);
    // The commands of the grid, with their row numbers.
    QList<std::pair<int, QString>> Commands() const;
    // Fills the statistics list from SYS.AUX_STATS$ after stopping the gathering.
    void ShowSystemStats();
    // Start, cancel and the two outputs.
    void actExecExecute();
    void btnCancelClick();
    void mnuOutputScriptClick();
    void mnuOutputExcelClick();
    void btnClearClick();
    // Whether the statistics and lock waits apply: a DBA on release 10 or later.
    bool StatsApply() const;
    TLoadTestRun* Run() const { return FRun; }

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    QToolButton* btnOutput = nullptr;
    QAction* mnuOutputScript = nullptr;
    QAction* mnuOutputExcel = nullptr;
    QTabWidget* pagDBTest = nullptr;
    QWidget* tabSetting = nullptr;
    QWidget* tabResult = nullptr;
    QAction* btnInsert = nullptr;
    QAction* btnDelete = nullptr;
    QAction* btnTrace = nullptr;
    QAction* btnClear = nullptr;
    QCheckBox* chkError = nullptr;
    TzqStringGrid* grdCommand = nullptr;
    TzqNumEdit* txtSesCount = nullptr;
    QSpinBox* spnTime = nullptr;
    QRadioButton* rdoCurrentUser = nullptr;
    QRadioButton* rdoOtherUser = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblUserID = nullptr;
    QLabel* lblPassword = nullptr;
    QWidget* pnlSettings = nullptr;
    QSplitter* splExec = nullptr;
    QWidget* pnlExec = nullptr;
    TzqMemo* txtLog = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* pgsProc = nullptr;
    QSplitter* splStat = nullptr;
    QWidget* pnlStat = nullptr;
    TzqListView* lstStat = nullptr;
    // The chart (from its module; null when the module is missing, and a message stands in its place).
    TLoadChart* chtPerform = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit TfrmDBTest(TzqSession* AOwner);
    void CreateSettingPage();
    void CreateResultPage();
    void NumberRows();
    void grdCommandSetEditText(int row, const QString& value);
    void grdCommandEditButtonClick();
    void btnInsertClick();
    void btnDeleteClick();
    void btnTraceClick();
    void rdoUserIDClick();
    void UpdateActions();
    void ShowProgress();
    void AddPoint(const TLoadTestPoint& point);
    void SetRunning(bool running);
    void FitCommandColumn();
    qint64 GetTotalWait();
    void WorkersEnded();

    TLoadTestRun* FRun = nullptr;
    TADQuery* qryStat = nullptr;
    bool FShown = false;
    bool FCloseWhenEnded = false;
};
