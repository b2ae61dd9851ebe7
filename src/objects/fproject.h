#pragma once
// The owner choice of one database: which users' objects the object tree shows when its filter is
// "设定". The choice is kept per database name, so every connection to that database shares it.

#include <QDialog>

class QPushButton;
class TzqSession;
class QListWidget;

class TfrmProject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProject(QWidget* parent = nullptr);

    // Offers every user of AOwner's database with the stored choice checked; on OK stores the
    // checked users and returns true, otherwise changes nothing.
    static bool ShowWindow(TzqSession* AOwner);

    // One line per user with one check box.
    QListWidget* chkUserList = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOkClick();
};
