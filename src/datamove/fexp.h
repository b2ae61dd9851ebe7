#pragma once
// The export front end: EXP.PRM for the export program of one connection, by whole database,
// users, tables or tablespaces.

#include "datamove/zqexpprm.h"
#include "datamove/zqutilform.h"

class QButtonGroup;

class TfrmExp : public TzqUtilForm {
    Q_OBJECT
public:
    // Opens the export of AOwner on scope Mode (0 to 3) with the entries of Item (lines ended by
    // CR LF) chosen; an open one of the same connection comes to the front instead.
    static TfrmExp* ShowWindow(TzqSession* AOwner, int Mode, const QString& Item);

    QButtonGroup* rdoIncType = nullptr;
    TzqCheckBox* chkRecord = nullptr;
    QButtonGroup* rdoStatics = nullptr;
    TzqCheckBox* chkCompress = nullptr;
    TzqCheckBox* chkConsistent = nullptr;

    // The parameter file's values as the controls hold them.
    TExpParams Params() const;

protected:
    void Validate() override;
    void StoreOptions() override;
    QStringList ParamLines() const override;
    QString CandidateQuery(int mode) const override;

private:
    explicit TfrmExp(TzqSession* AOwner);
};
