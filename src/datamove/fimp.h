#pragma once
// The import front end: Imp.PRM for the import program of one connection, by whole database,
// users or tables, with the users and tables of the dump listed by a scan of it.

#include "datamove/zqdumpscan.h"
#include "datamove/zqimpform.h"
#include "datamove/zqimpprm.h"

class QButtonGroup;

class TfrmImp : public TzqImportForm {
    Q_OBJECT
public:
    static TfrmImp* ShowWindow(TzqSession* AOwner);

    QButtonGroup* rdoIncType = nullptr;
    TzqStrEdit* txtIndexFile = nullptr;
    TzqCheckBox* chkIgnore = nullptr;
    TzqCheckBox* chkCommit = nullptr;
    TzqCheckBox* chkDestroy = nullptr;

    // The last scan: the dump it read (empty until a scan reached the end) and what it found.
    QString FImpBack;
    TDumpContent FScan;

    // Scans the dump named in the file edit; an interrupted scan keeps what it found, says so in
    // the status bar and leaves FImpBack as it was, so that the next "一览" scans again.
    void ReadData();
    void btnListClick() override;

    TImpParams Params() const;

protected:
    void StoreOptions() override;
    QStringList ParamLines() const override;

private:
    explicit TfrmImp(TzqSession* AOwner);
};
