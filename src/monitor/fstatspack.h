#pragma once
// The Statspack window "STATSPACK": the snapshots of Oracle's Statspack package of one connection,
// whose user must own the package. Takes a snapshot at a chosen level, shows the report between
// two snapshots (made by Oracle's report script through SQL*Plus) with its section titles marked
// and explained on a click, and deletes chosen snapshots or all of them through Oracle's purge
// and truncate scripts.

#include "frames/zqlistform.h"

#include <QPointer>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class TzqListView;
class TzqTextView;
class TzqStrEdit;
struct TSQLPlusResult;

class TfrmStatsPack : public TzqListForm {
    Q_OBJECT
public:
    // The window of AOwner's connection (an open one is brought to the front); none when the
    // connection's user owns no Statspack or its snapshots cannot be read.
    static TfrmStatsPack* ShowWindow(TzqSession* AOwner);

    // The user of the connection owns the package STATSPACK and the table STATS$SNAPSHOT.
    bool HasStatspack();
    // Reads the snapshot list again.
    void LoadSnapshots();
    // Fills the script and report paths that name no file with Oracle's own under the client's home.
    void SetDefaultScripts();

    void actExecExecute();
    void actViewExecute();
    void actPurgeExecute();
    void actTruncateExecute();
    // The explanation of the section title at the report view's caret as its tool tip.
    void txtLogClick();

    void LoadFormSettings() override;
    void SaveFormSettings() override;

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actView = nullptr;
    QAction* actDelete = nullptr;
    QAction* actExit = nullptr;
    QAction* actPurge = nullptr;
    QAction* actTruncate = nullptr;
    QMenu* popStatspack = nullptr;
    QWidget* pnlOption = nullptr;
    TzqListView* lstSnapshot = nullptr;
    TzqStrEdit* txtStatsPack = nullptr;
    TzqStrEdit* txtReportFile = nullptr;
    TzqStrEdit* txtPurge = nullptr;
    TzqStrEdit* txtTruncate = nullptr;
    QPushButton* btnStatsPack = nullptr;
    QPushButton* btnReportFile = nullptr;
    QPushButton* btnPurge = nullptr;
    QPushButton* btnTruncate = nullptr;
    QSplitter* spl1 = nullptr;
    TzqTextView* txtLog = nullptr;

    QStringList ValueList;
    QStringList DescList;

protected:
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmStatsPack(TzqSession* AOwner);
    void UpdateActions();
    // The ids of the selected rows in list order (-1 for a caption that is no number).
    QList<int> SelectedIds() const;
    // The checks of a script edit before a run: an empty path (emptyText), a missing file, and a
    // file of another name (question) that the user confirms.
    void CheckScript(TzqStrEdit* edit, const QString& emptyText, const QStringList& names, const QString& question);
    // Runs a script with its answers on the window's connection.
    TSQLPlusResult RunScript(const QString& script, const QStringList& answers, bool stopOnError);

    bool FIsCreate = false;
    QPointer<TzqSession> FIndex; // the last accepted connection
    QString FSQLPlus;
};
