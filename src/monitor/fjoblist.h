#pragma once
// The job list "Job信息": every job of the server's job queue from DBA_JOBS; runs, breaks,
// unbreaks and removes the selected job, and opens it (or a new one) in the job editor.

#include "frames/zqlistform.h"

class QAction;
class QMenu;
class QToolBar;
class TzqListView;

class TfrmJobList : public TzqListForm {
    Q_OBJECT
public:
    static TfrmJobList* ShowWindow(TzqSession* AOwner);

    void Reload() override;
    void mnuNewClick();
    void mnuOpenClick();
    void mnuDelClick();
    void mnuRunClick();
    void mnuBrokenClick();
    void mnuUnBrokenClick();
    void popObjectPopup();

    QToolBar* tolCmd = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnOpen = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnRollback = nullptr;
    QAction* btnExit = nullptr;
    TzqListView* lstJob = nullptr;
    QMenu* popObject = nullptr;
    QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuDel = nullptr, *mnuRun = nullptr, *mnuBroken = nullptr,
            *mnuUnBroken = nullptr;

private:
    explicit TfrmJobList(TzqSession* AOwner);
    // Runs a block on the selected job after a question, then reloads.
    void RunOnSelected(const QString& question, const std::function<QString(const QString& job)>& block);

    TADQuery* qryJob = nullptr;
};
