#pragma once
// "详细信息 - Buffer Cache 大小": the buffer cache's present hit ratio (direct reads left out) and
// the server's estimates of physical reads at other cache sizes, the present size's row in blue.

#include "monitor/fadvicedlg.h"

class QLabel;
class TzqCheckBox;

class TfrmCacheAdvice : public TAdviceDialog {
    Q_OBJECT
public:
    // CurrentSize: the setting in bytes as the caller's edit shows it.
    static void ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize);

    QLabel* pnlLogicalReads2 = nullptr;
    QLabel* pnlPhysicalReads2 = nullptr;
    QLabel* pnlHitRate2 = nullptr;
    TzqCheckBox* chkCacheAdvice = nullptr;

protected:
    bool IsCurrentRow(int row) const override;

private:
    TfrmCacheAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize);
    void Load();
};
