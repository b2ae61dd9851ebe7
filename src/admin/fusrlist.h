#pragma once
// The user list "用户信息": a database's users, profiles (their limits side by side) and roles on
// three tabs; from it they are opened, created, scripted (users with the privileges on their
// objects), dropped, and users' passwords expired, their accounts locked and unlocked, and users
// handed to the export window.

#include "admin/zqadmlistsql.h"
#include "admin/zqadmlistform.h"

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class TzqListView;

class TfrmUserList : public TzqAdminListForm {
    Q_OBJECT
public:
    static TfrmUserList* ShowWindow(TzqSession* AOwner);

    void Reload() override;
    TUserListPage Page() const { return FPage; }

    void actNewExecute();
    void actOpenExecute() override;
    void actScriptExecute();
    void actDeleteExecute() override;
    void actAccountExecute(TUserAccountChange change);
    // The selected users to the export window, or to the Data Pump export window.
    void actExportExecute(bool dataPump);

    QToolBar* tolCmd = nullptr;
    QTabWidget* pagUsrList = nullptr;
    QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actDelete = nullptr, *actExpire = nullptr,
            *actLock = nullptr, *actUnlock = nullptr, *actExport = nullptr, *actExportdp = nullptr,
            *actRefresh = nullptr, *actExit = nullptr;

private:
    explicit TfrmUserList(TzqSession* AOwner);
    void TabChanged(int index) override;
    void UpdateActions() override;
    // The type code of a row's object: 3 for the logged-on user, 2 other users, 67, 68.
    int CodeOf(int row) const;

    TUserListPage FPage = upUser;
    TADQuery* qryObject = nullptr;
};
