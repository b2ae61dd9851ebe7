#pragma once
// The lock monitor "锁定信息": the locks held and requested by the sessions of a database with
// their sessions and objects, blocking and waiting rows marked, and on demand the deadlock history
// of the database's alert logs, each deadlock's trace file opening in the trace viewer.

#include "frames/zqlistform.h"

class QAction;
class QSplitter;
class QToolBar;
class TzqListView;

class TfrmLock : public TzqListForm {
    Q_OBJECT
public:
    static TfrmLock* ShowWindow(TzqSession* AOwner);

    // The lock list, then the deadlocks when they are shown.
    void Reload() override;
    // The deadlocks of every "*.log" of the alert folder.
    void ShowDeadLockData();
    void actTraceViewExecute();
    void actSelectFolderExecute();

    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* btnRollback = nullptr;
    QAction* btnExit = nullptr;
    QAction* btnUser = nullptr;
    QAction* btnBG = nullptr;
    QAction* btnDeadLock = nullptr;
    QAction* actTraceView = nullptr;
    QAction* actSelectFolder = nullptr;
    TzqListView* lstLock = nullptr;
    QSplitter* splLock = nullptr;
    QWidget* pnlDeadLock = nullptr;
    TzqListView* lstDeadLock = nullptr;

private:
    explicit TfrmLock(TzqSession* AOwner);
    // The alert folder of the connection's database, asked for when it is missing; ends with the
    // silent abort when the user cancels.
    QString AlertFolder();
    QString AskFolder(const QString& start);

    TADQuery* qryLock = nullptr;
};
