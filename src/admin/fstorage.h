#pragma once
// The storage overview "表空间信息": a database's tablespaces, rollback segments, data and
// temporary files and directories on four tabs, sizes in a chosen unit with usage bars and the
// columns the user chose; from it the objects are opened, created, scripted, taken online or
// offline, shrunk and dropped.

#include "admin/zqadmlistsql.h"
#include "frames/zqlistform.h"

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class TzqListView;

class TfrmStorage : public TzqListForm {
    Q_OBJECT
public:
    static TfrmStorage* ShowWindow(TzqSession* AOwner);

    void Reload() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    TStorageTab Page() const;
    // The column table of a tab as the user has it.
    const QVector<TStorageColumn>& Columns(TStorageTab page) const { return FCols[page]; }

    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void actOnlineExecute(bool online);
    void actShrinkExecute();
    void actDeleteExecute();
    void ColListClick(int tag);

    QToolBar* tolCmd = nullptr;
    QComboBox* cmbSize = nullptr;
    QTabWidget* pagStorage = nullptr;
    TzqListView* lstObject = nullptr;
    QMenu* mnuColumns = nullptr;
    QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actOnline = nullptr, *actOffline = nullptr,
            *actShrink = nullptr, *actRefresh = nullptr, *actDelete = nullptr, *actExit = nullptr;

private:
    explicit TfrmStorage(TzqSession* AOwner);
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void pagStorageChanging(TStorageTab leaving);
    void pagStorageChange();
    void UpdateActions();
    // The list columns' widths into the table of the tab.
    void KeepWidths(TStorageTab page);
    // The name a row acts on: its caption, for a file its tablespace.
    QString TablespaceOf(int row) const;
    QString FileKindOf(int row) const;
    // Walks the selected rows: act on each, deselected when done; the status bar comes back.
    void WalkSelected(const std::function<void(int row)>& act, bool scroll);

    QVector<TStorageColumn> FCols[4];
    QVector<int> FTags; // the tag of each list column
    TStorageUnit FUnit;
    QLocale FLocale;
    TStorageTab FPage = stTBS;
    TADQuery* qryObject = nullptr;
};
