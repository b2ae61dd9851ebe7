#pragma once
// The session monitor "会话信息": the sessions of a database, and for the selected one its
// statistics with their change since the last refresh, its open cursors with their whole SQL and
// the objects it has in use. From the list a session is killed, SQL trace switched on or off in
// it, and its trace file opened in the trace viewer.

#include "frames/zqlistform.h"

#include <QHash>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TzqListView;
class TzqStrEdit;

class TfrmSession : public TzqListForm {
    Q_OBJECT
public:
    static TfrmSession* ShowWindow(TzqSession* AOwner);

    // The session list, then the page shown.
    void Reload() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    void actKillExecute();
    void actTraceExecute(bool on);
    void actTraceViewExecute();
    // The page of the selected session.
    void pagSessionChange();

    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* actKill = nullptr;
    QAction* actTraceOn = nullptr;
    QAction* actTraceOff = nullptr;
    QAction* actTraceView = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QAction* btnUser = nullptr;
    QAction* btnBG = nullptr;
    QAction* btnLock = nullptr;
    QAction* btnSys = nullptr;
    QAction* btnPublic = nullptr;
    TzqListView* lstSession = nullptr;
    QSplitter* spl1 = nullptr;
    QTabWidget* pagSession = nullptr;
    QWidget* tabStat = nullptr;
    QWidget* tabCursor = nullptr;
    QWidget* tabAccess = nullptr;
    TzqStrEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    TzqListView* lstStat = nullptr;
    TzqListView* lstCursor = nullptr;
    TzqListView* lstAccess = nullptr;
    QAction* mnuOpen = nullptr;

protected:
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmSession(TzqSession* AOwner);
    void ShowStatistics();
    void ShowCursors();
    void ShowAccessObjects();
    void OpenAccessObject();
    void UpdateActions();
    // The selected session's SID and serial number; false with none selected.
    bool SelectedSession(int& sid, int& serial) const;
    // Runs a statement of kill or trace; after "insufficient privileges", and a Yes to the
    // question, on the connection's SYSDBA session.
    void ExecuteAsDba(const QString& sql, const QStringList& binds);

    TADQuery* qrySession = nullptr;
    TADQuery* qryStat = nullptr;
    TADQuery* qryCursor = nullptr;
    TADQuery* qryAccess = nullptr;
    // The values the change column counts from, by statistic key, and the SID they belong to.
    QHash<QString, qint64> FStatValues;
    QString FStatSID;
    int FListHeight = -1;
    bool FLoading = false; // the list is being filled: no page loads for its selection
};
