#pragma once
// The Data Pump export front end: EXPDP.PRM for the Data Pump export program of one connection,
// by whole database, users, tables or tablespaces, its files named by directory objects of the
// database.

#include "datamove/zqdpprm.h"
#include "datamove/zqutilform.h"

class TfrmExpdp : public TzqUtilForm {
    Q_OBJECT
public:
    // Opens the Data Pump export of AOwner on mode Mode (0 to 3) with the entries of Item (lines
    // ended by CR LF) chosen; an open one of the same connection comes to the front instead.
    static TfrmExpdp* ShowWindow(TzqSession* AOwner, int Mode, const QString& Item);

    TzqComboBox* cmbExpdpDirObj = nullptr;
    TzqComboBox* cmbExpdpLogDirObj = nullptr;
    // The server folder of the dump's directory object, as the last existence check found it.
    QString ImpdpFilePath;

    // The parameter file's values as the controls hold them.
    TExpdpParams Params() const;

protected:
    void Validate() override;
    void StoreOptions() override;
    QStringList ParamLines() const override;
    QString CandidateQuery(int mode) const override;
    void chkLogClick() override;

private:
    explicit TfrmExpdp(TzqSession* AOwner);
    // Refuses a dump file that exists in the directory's folder as the workstation sees it.
    void CheckExistingFile();
};
