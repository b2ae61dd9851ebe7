#pragma once
// The script runner "执行脚本": a list of script files, picked from a folder's file view or
// dropped from the file manager, run statement by statement on the main session of the chosen
// connection, with a log of each statement's outcome. A run can stop at the first error and can
// take the cleanly run files off the list; Esc ends it before the next line.

#include "app/zqforms.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <array>

class QAction;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QModelIndex;
class QSplitter;
class QToolBar;
class QTreeView;
class TzqDBNameBox;
class TzqDbWait;
class TzqMemo;

class TfrmExecScript : public TzqForm {
    Q_OBJECT
public:
    // A new window for AOwner (every call opens another one).
    static TfrmExecScript* ShowWindow(TzqSession* AOwner);
    ~TfrmExecScript() override;

    QToolBar* tolCmd;
    QToolBar* tolOption;
    QAction* actExec;
    QAction* actExit;
    QAction* actUp;
    QAction* actDown;
    QAction* actDelete;
    QAction* actSelect;
    TzqDBNameBox* cmbDBName;
    QSplitter* spl1;
    QSplitter* spl2;
    QListWidget* lstScript;
    QWidget* pnlFile;
    QComboBox* cmbFolder;
    QTreeView* lstFile;
    QFileSystemModel* FFileModel;
    TzqMemo* txtLog;
    TADQuery* qryExec;
    // The window's menu "执行脚本(&O)", in the main menu bar while the window is active.
    QMenu* mnuTool;

    // The run mark of a list entry: none when added, 1 once its file started running in a run, 0
    // after that file's first failed statement.
    enum { rmNone = -1, rmFailed = 0, rmStarted = 1 };
    static int RunMark(const QListWidgetItem* item);

    // Appends the paths, sorted without regard to case; the same file may stand several times.
    void AddScripts(QStringList paths);
    // The folder of the file view and of the folder box; false when it is no folder.
    bool SetFolder(const QString& path);
    QString Folder() const;

    void actExecExecute();
    void actSelectExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();
    // Opens the selected list entries with the desktop's program for their type.
    void lstScriptDblClick();
    void lstFileDblClick(const QModelIndex& index);
    void lstFileColumnClick(int column);
    void cmbDBNameChange();

    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    bool CloseQuery() override;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmExecScript(TzqSession* AOwner);

    enum TStatementResult { srDone, srFailed, srCancelled, srLost };
    enum TRunEnd { reDone, reInterrupted, reStopped };
    // The statement of the buffer on qryExec, with its outcome in the log.
    TStatementResult ExecScriptStatement(const QList<QStringView>& statement);
    void RunScripts();
    void AddLog(const QStringList& lines);
    // "《错误》", marked, then the statement's lines and the message's.
    void LogError(const QStringList& statement, const QString& message);
    // Before each line: Esc, and at most every 50 ms the count in the status bar and the log shown.
    bool Interrupted(int done, int total);
    void UpdateActions();
    void MergeMenu(bool active);
    // The file view's folder read again.
    void RefreshFiles();
    // The widths that the rows first to last of the file view's folder need (parent: their
    // folder), taken into FFileNeed; the columns are fitted after.
    void MeasureFiles(const QModelIndex& parent, int first, int last);
    // Every text of the file view whole: the size, type and date columns as wide as their widest
    // text, the name column the width they leave but never less than its widest name. A view
    // too narrow for them all scrolls sideways, the names first.
    void FitFileColumns();

    QSize FSavedSize;
    int FErrorCount = 0;
    bool FRunning = false;
    TzqDbWait* FWait = nullptr;
    QElapsedTimer FShown;
    // The widest text of each column of the file view's folder, with its icon and margins.
    std::array<int, 4> FFileNeed{};
    // Runs FitFileColumns once the file view's rows or width stop changing.
    QTimer FFitFiles;
};
