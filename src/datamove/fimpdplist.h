#pragma once
// The list of what a Data Pump dump holds ("可以导出对象一览"): the users or "USER.TABLE" entries of
// the Data Pump import window's last probe, picked into its user mapping and table list.

#include "datamove/fimplist.h"

class TfrmImpdp;

class TfrmImpdpList : public TzqDumpPicker {
    Q_OBJECT
public:
    // Shows the picker for the window and, on "选择", applies the pick to its lists.
    static void ShowWindow(TfrmImpdp* AOwner);

protected:
    QStringList Names() const override;
    // "最新" asks first: a new probe may take long.
    bool Reload() override;

private:
    explicit TfrmImpdpList(TfrmImpdp* owner);
    TfrmImpdp* FImpdp;
};
