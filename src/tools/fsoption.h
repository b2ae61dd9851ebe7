#pragma once
// The script-output options dialog: where the scripts of a run go, how they are split into files
// and what they hold. Before a run it belongs to a connection window and names the database's
// script-name table too; from the Tools menu it edits the options alone.

#include <QDialog>

class QLabel;
class QPushButton;
class TzqSession;
class TzqCheckBox;
class TzqComboBox;
class TzqRadioGroup;
class TzqStrEdit;

class TfrmScriptOption : public QDialog {
    Q_OBJECT
public:
    // Before a script output of AOwner's selection: True on "开始", with ScriptPath the script file
    // or the output folder (ending with "/") and NameTable the script-name table as typed.
    static bool ShowWindow(TzqSession* AOwner, QString& ScriptPath, QString& NameTable);
    // The options alone (the Tools menu): True on OK.
    static bool ShowWindow();

    TfrmScriptOption(TzqSession* AOwner, QWidget* parent);

    TzqSession* OwnerForm;

    TzqCheckBox* chkOneScript;
    TzqCheckBox* chkDir;
    QLabel* lblDir;
    TzqStrEdit* txtDir;
    QPushButton* btnDialog;
    TzqCheckBox* chkSameName;
    QLabel* lblNameTable;
    TzqComboBox* cmbNameTable;
    QPushButton* btnNameTable;
    TzqRadioGroup* rdoOwner;
    TzqCheckBox* chkIndex;
    TzqCheckBox* chkInsert;
    TzqRadioGroup* rdoInsert;
    TzqCheckBox* chkListPct;
    TzqCheckBox* chkListTrn;
    TzqCheckBox* chkListTBS;
    TzqCheckBox* chkListStorage;
    TzqCheckBox* chkListCacheLog;
    TzqCheckBox* chkListViewCol;
    TzqCheckBox* chkListViewForce;
    TzqCheckBox* chkGrant;
    TzqRadioGroup* rdoGrant;
    TzqCheckBox* chkNullLine;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // The controls from the record, and back (the folder gets its "/" unless one file is chosen).
    void LoadControls();
    void StoreControls();

    void chkOneScriptClick();
    void chkInsertClick();
    void chkGrantClick();
    void cmbNameTableChange();
    void btnDialogClick();
    void btnNameTableClick();
    void btnOkClick();

private:
    QString Database() const;
};
