#pragma once
// The list of what an export dump holds ("可导入的对象一览"): the users or "USER.TABLE" entries of
// the import window's last scan, picked into its user mapping and table list.

#include <QDialog>

class QAction;
class QListWidget;
class QToolBar;
class TfrmImp;

class TfrmImpList : public QDialog {
    Q_OBJECT
public:
    // Shows the picker for the import window and, on "选择", applies the pick to its lists.
    static void ShowWindow(TfrmImp* AOwner);

    QListWidget* lstObject = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* btnSelect = nullptr;
    QAction* btnRefresh = nullptr;
    QAction* btnExit = nullptr;

    // "最新": the import window scans the dump again and the list shows the new result.
    void btnRefreshClick();

private:
    explicit TfrmImpList(TfrmImp* owner);
    void Fill();

    TfrmImp* FOwner;
};
