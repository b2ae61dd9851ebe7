#pragma once
// The grant window "授权": object privileges on the objects selected in a connection window's
// list, granted to and revoked from users, PUBLIC and roles, with the grant option; the grants
// already made on those objects listed below, to be revoked from there. Each time it becomes the
// active window it takes the object list's selection again.

#include "admin/zqgrantwin.h"
#include "app/zqforms.h"

class QAction;
class QMenu;
class QToolBar;
class TzqCheckListBox;
class TzqListView;

class TfrmGrant : public TzqForm {
    Q_OBJECT
public:
    // The window of AOwner's connection (a connection window); an open one comes to the front.
    static TfrmGrant* ShowWindow(TzqSession* AOwner);

    void Compile() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    void ReadSelection();
    void ShowGrants();
    void lstUserClick();
    void popRevokeClick();
    const QList<TGrantTarget>& Items() const { return FItems; }

    QToolBar* tolCmd = nullptr;
    TzqListView* lstUser = nullptr;
    TzqCheckListBox* chkGrant = nullptr;
    TzqListView* lstGrant = nullptr;
    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    QAction* popRevoke = nullptr;

private:
    explicit TfrmGrant(TzqSession* AOwner);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void LoadGrantees();
    void lstUserDblClick();
    QString Grantee() const;

    QList<TGrantTarget> FItems;
    TADQuery* qryGrant = nullptr;
    TADQuery* qryGAll = nullptr;
    QSize FSavedSize;
};

// Sets the grant window's opener.
void RegisterGrantWindow();
