#pragma once
// "详细信息- PGA大小": the server's estimates of the PGA cache hit percentage and over-allocations
// at other targets, the present target's row in blue.

#include "monitor/fadvicedlg.h"

class TfrmPGAAdvice : public TAdviceDialog {
    Q_OBJECT
public:
    // CurrentSize: the target in bytes as the caller's edit shows it.
    static void ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize);

protected:
    bool IsCurrentRow(int row) const override;

private:
    TfrmPGAAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize);
    void Load();
};
