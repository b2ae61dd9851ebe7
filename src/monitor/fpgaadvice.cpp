/*
 * Shows the rows of V$PGA_TARGET_ADVICE in a grid inside the shared advice dialog. The constructor
 * lays out the section, Load fills the grid from the query, and Run comes last, once the rows are
 * there; IsCurrentRow tells which row matches the present size.
 */
#include "monitor/fpgaadvice.h"

#include "app/zqsession.h"
#include "controls/zqgrid.h"
#include "monitor/zqdbinfo.h"
#include "platform/zqdb.h"

void TfrmPGAAdvice::ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize)
{
    TfrmPGAAdvice dialog(parent, AOwner, CurrentSize);
    dialog.Load();
    dialog.Run();
}

TfrmPGAAdvice::TfrmPGAAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize)
    : TAdviceDialog(parent, owner, currentSize, QStringLiteral("详细信息- PGA大小"))
{
    setObjectName(QStringLiteral("frmPGAAdvice"));
    AddSection(QStringLiteral("◆CACHE命中率的推定"));
    grdData = AddGrid("grdData", {QStringLiteral("大小"), QStringLiteral("命中率"), QStringLiteral("溢出")},
                      {110, 110, 110});
    AddNote(QStringLiteral("改变PGA大小时、显示命中率推定信息。"));
}

void TfrmPGAAdvice::Load()
{
    std::vector<QStringList> advice;
    ReadAdvice([&] {
        TADQuery* a = FOwner->OpenSQL(QStringLiteral(
            "SELECT PGA_TARGET_FOR_ESTIMATE, ESTD_PGA_CACHE_HIT_PERCENTAGE, ESTD_OVERALLOC_COUNT "
            "FROM V$PGA_TARGET_ADVICE ORDER BY PGA_TARGET_FOR_ESTIMATE"));
        for (; !a->Eof(); a->Next())
            advice.push_back({AdviceCount(WholeMegabytes(a->Fields(0)->AsLargeInt())),
                              AdviceFactor(a->Fields(1)->AsFloat()), AdviceCount(a->Fields(2)->AsLargeInt())});
        a->Close();
    });
    FillGrid(grdData, advice);
}

// Compares the number in the first column's text with FCurrentSize. Text that does not parse as a
// whole number leaves ok false and matches nothing, not even a size of 0.
bool TfrmPGAAdvice::IsCurrentRow(int row) const
{
    bool ok = false;
    const qint64 size = grdData->Cells(0, row).trimmed().toLongLong(&ok);
    return ok && size == FCurrentSize;
}

#include "moc_fpgaadvice.cpp"
