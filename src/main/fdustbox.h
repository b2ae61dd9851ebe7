#pragma once
// The recycle-bin window "回收站": the dropped objects of one connection (the whole database's
// with DBA standing, else the user's own), restoring dropped tables, purging single tables and
// indexes, and emptying the recycle bin. Its connection box switches it to another connection.

#include "app/zqforms.h"

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class TADQuery;
class TzqDBNameBox;
class TzqListView;

class TfrmDustBox : public TzqForm {
    Q_OBJECT
public:
    // The window of AOwner's connection; one already open comes to the front instead (and the
    // creation ends with the silent abort).
    explicit TfrmDustBox(TzqSession* AOwner);
    static TfrmDustBox* ShowWindow(TzqSession* AOwner);

    // Lists the recycle bin again; without the privilege to read it the rows read so far stay,
    // with a warning.
    void Reload() override;
    // Follows the connection list; closes when its connection is gone.
    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    // The statements, for the selected rows in list order.
    void actFlashBackExecute();
    void actPurgeExecute();
    void actAllPurgeExecute();

    TzqDBNameBox* cmbDBName = nullptr;
    TzqListView* lstDustBox = nullptr;
    QToolBar* tolCmd = nullptr;
    QMenu* popDustBox = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actFlashBack = nullptr;
    QAction* actPurge = nullptr;
    QAction* actAllPurge = nullptr;
    QAction* actExit = nullptr;

private:
    void cmbDBNameChange();
    void UpdateActions();
    // The image of the first selected row; -1 none.
    int SelectedImage() const;
    // Runs statement(row) for each selected row whose image is one of images, in list order,
    // stopping at Esc.
    void RunSelected(const QList<int>& images, const std::function<QString(int row)>& statement);

    TADQuery* qryDustBox = nullptr;
    QSize FSavedSize;
};
