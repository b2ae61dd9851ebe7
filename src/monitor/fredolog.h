#pragma once
// "REDO日志文件追加": adds a redo log group (file, size, thread, group number, reuse) or a member
// to a group; OK runs the statement and closes only when it succeeded.

#include <QDialog>

class QPushButton;
class TzqCheckBox;
class TzqComboBox;
class TzqNumEdit;
class TzqSession;
class TzqStrEdit;

class TfrmRedoLog : public QDialog {
    Q_OBJECT
public:
    // A new group; true after the statement ran.
    static bool ShowWindow(QWidget* parent, TzqSession* AOwner);
    // A new member of Group; true after the statement ran.
    static bool ShowWindow(QWidget* parent, TzqSession* AOwner, int Group);

    TzqSession* OwnerForm = nullptr;
    int FMode = 1; // 1 new group, 2 new member
    TzqStrEdit* txtFileName = nullptr;
    TzqNumEdit* txtSize = nullptr;
    TzqComboBox* cmbSize = nullptr;
    TzqNumEdit* txtGroup = nullptr;
    TzqNumEdit* txtThread = nullptr;
    TzqCheckBox* chkReuse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TfrmRedoLog(QWidget* parent, TzqSession* owner, int mode);
    void btnOKClick();
};
