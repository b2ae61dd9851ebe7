#pragma once
// The storage overview "表空间信息": a database's tablespaces, rollback segments, data and
// temporary files and directories on four tabs, sizes in a chosen unit with usage bars and the
// columns the user chose; from it the objects are opened, created, scripted, taken online or
// offline, shrunk and dropped.

#include "admin/zqadmlistsql.h"
#include "admin/zqadmlistform.h"

class QAction;
class QStyledItemDelegate;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class TzqListView;

class TfrmStorage : public TzqAdminListForm {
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
    void actOpenExecute() override;
    void actScriptExecute();
    void actOnlineExecute(bool online);
    void actShrinkExecute();
    void actDeleteExecute() override;
    void ColListClick(int tag);

    QToolBar* tolCmd = nullptr;
    QComboBox* cmbSize = nullptr;
    QTabWidget* pagStorage = nullptr;
    QMenu* mnuColumns = nullptr;
    QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actOnline = nullptr, *actOffline = nullptr,
            *actShrink = nullptr, *actRefresh = nullptr, *actDelete = nullptr, *actExit = nullptr;

private:
    explicit TfrmStorage(TzqSession* AOwner);
    void ConnectionChanged() override;
    void TabChanged(int index) override;
    void UpdateActions() override;
    // The list columns' widths into the table of the tab.
    void KeepWidths(TStorageTab page);
    // The name a row acts on: its caption, for a file its tablespace.
    QString TablespaceOf(int row) const;
    QString FileKindOf(int row) const;

    QVector<TStorageColumn> FCols[4];
    QVector<int> FTags; // the tag of each list column
    TStorageUnit FUnit;
    QLocale FLocale;
    TStorageTab FPage = stTBS;
    TADQuery* qryObject = nullptr;
    QStyledItemDelegate* FUsageBar = nullptr;
};
