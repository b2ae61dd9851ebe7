#pragma once
// The script-name table window "编辑脚本名表": registers the table that maps each object of a
// database to the file name of its script, creates that table when it does not exist, fills it with
// one row per object and shows its rows for editing. It opens modal over the script-output options.

#include "app/zqforms.h"

#include <QDialog>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TfraData;
class TzqComboBox;

class TfrmNameTable : public TzqForm {
    Q_OBJECT
public:
    // Opens the window for the connection AOwner and returns once it is closed.
    static void ShowWindow(TzqSession* AOwner);

    explicit TfrmNameTable(TzqSession* AOwner);
    ~TfrmNameTable() override;

    // The dialog the window is shown in.
    QDialog* Host() const { return FHost; }

    TfraData* fraData;
    QToolBar* tolCmd;
    QToolButton* btnCommit;
    QMenu* popDataGenerate;
    QAction* mnuInstData;
    QAction* btnExit;
    QComboBox* cmbDBName;
    TzqComboBox* cmbSchema;
    TzqComboBox* cmbName;

    // The connection chosen in cmbDBName: its registered table in the name boxes, then Reload.
    void cmbDBNameSelect();
    // Registers the table named in the boxes for the database, offering to create it.
    void btnCommitClick();
    // Fills the table with one row per object, after asking.
    void mnuInstDataClick();

    void Reload() override;
    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

private:
    void NameChange();
    void Close();
    QString Database() const;

    QDialog* FHost = nullptr;
    // The names the rows shown were read by.
    QString FShownSchema, FShownName;
    bool FClosing = false;
};
