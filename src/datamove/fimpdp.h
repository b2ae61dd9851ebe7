#pragma once
// The Data Pump import front end: IMPDP.PRM for the Data Pump import program of one connection,
// by whole dump, users or tables, with user mapping; the dump names its files by directory objects.
// "一览" lists what the dump holds through a probe: an SQL-file run of the import program whose
// file the window then reads through the directory's server folder.

#include "datamove/zqdpprm.h"
#include "datamove/zqimpform.h"

class QButtonGroup;

class TfrmImpdp : public TzqImportForm {
    Q_OBJECT
public:
    static TfrmImpdp* ShowWindow(TzqSession* AOwner);

    TzqComboBox* cmbImpdpDirObj = nullptr;
    TzqCheckBox* chkDestroy = nullptr;
    TzqComboBox* cmbImpdpLogDirObj = nullptr;
    TzqCheckBox* chkIgnore = nullptr;
    QButtonGroup* rdoIgnore = nullptr;
    QGroupBox* grpIgnore = nullptr; // holds rdoIgnore's buttons
    TzqCheckBox* chkInfo = nullptr;
    TzqComboBox* cmbImpdpInfoDirObj = nullptr;
    TzqStrEdit* txtIndexFile = nullptr;

    // What the last probe found: users, and tables as "USER.TABLE", sorted.
    QStringList FUserList;
    QStringList FTableList;
    // The server folder and file of the dump the last complete probe read, and its directory
    // object: while they are the same, "一览" shows the lists again without a probe.
    QString FImpdpBack;
    QString FImpdpBackDirObj;
    // The server folder of the dump's directory object.
    QString ImpdpFilePath;

    // Sets ImpdpFilePath from the dictionary; keeps it when the dictionary gives none.
    void GetImportFilePath();
    // The probe: the import program writes the dump's DDL into an SQL file beside the dump, which
    // is read for its users and tables. A probe that fails keeps its output in the log view.
    void ReadData();
    void btnListClick() override;
    void rdoModeClick() override;

    TImpdpParams Params() const;

protected:
    void StoreOptions() override;
    QStringList ParamLines() const override;
    void chkLogClick() override;

private:
    explicit TfrmImpdp(TzqSession* AOwner);
    void chkIgnoreClick();
    void chkInfoClick();
    void btnImpdpFileClick();
};
