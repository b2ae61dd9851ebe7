#pragma once
// "详细信息 - 共享池大小": the library cache's hits by namespace and the server's estimates of
// the parse time saved at other shared pool sizes, the present size's row in blue.

#include "monitor/fadvicedlg.h"

class TfrmSharedAdvice : public TAdviceDialog {
    Q_OBJECT
public:
    // CurrentSize: the setting in bytes as the caller's edit shows it.
    static void ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize);

    TzqStringGrid* grdHits = nullptr;

protected:
    bool IsCurrentRow(int row) const override;

private:
    TfrmSharedAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize);
    void Load();
};
