/*
 * Fills a dialog with two grids read from Oracle's dynamic performance views. The constructor
 * builds the captions, notes and empty grids, then Load queries the library cache and the shared
 * pool advice through the owner's session and hands each result to its grid as ready text. The
 * base dialog supplies the frame and the formatting helpers, and this class tells it through
 * IsCurrentRow which estimate belongs to the present size.
 */
#include "monitor/fsharedadvice.h"

#include "app/zqsession.h"
#include "controls/zqgrid.h"
#include "monitor/zqdbinfo.h"
#include "platform/zqdb.h"

// The dialog lives on the stack, so it is gone when Run returns. Load comes first because the
// constructor leaves both grids without rows.
void TfrmSharedAdvice::ShowWindow(QWidget* parent, TzqSession* AOwner, qint64 CurrentSize)
{
    TfrmSharedAdvice dialog(parent, AOwner, CurrentSize);
    dialog.Load();
    dialog.Run();
}

TfrmSharedAdvice::TfrmSharedAdvice(QWidget* parent, TzqSession* owner, qint64 currentSize)
    : TAdviceDialog(parent, owner, currentSize, QStringLiteral("详细信息 - 共享池大小"))
{
    setObjectName(QStringLiteral("frmSharedAdvice"));
    AddSection(QStringLiteral("◆当前的CACHE命中率"));
    AddNote(QStringLiteral("命中率低的时候，有可能是共享池大小不足"));
    grdHits = AddGrid("grdHits", {QStringLiteral("名称空间"), QStringLiteral("要求数"), QStringLiteral("命中数"),
                                  QStringLiteral("命中率"), QStringLiteral("重加载")},
                      {119, 110, 110, 110, 110});
    AddSection(QStringLiteral("◆节约时间的推测"));
    grdData = AddGrid("grdData", {QStringLiteral("大小"), QStringLiteral("大小系数"), QStringLiteral("节约时间"),
                                  QStringLiteral("时间系数")},
                      {110, 110, 110, 110});
    AddNote(QStringLiteral("更改了池的大小的时候，节约时间推测信息会被显示。"));
    AddNote(QStringLiteral("更改大小时有怎样的效果，由时间系数来判断。"));
}

void TfrmSharedAdvice::Load()
{
    // Each row becomes text in the order of the captions of grdHits. The ratio is worked out here
    // from the summed hits and pins of a namespace, so the query need not return it.
    std::vector<QStringList> hits;
    TADQuery* q = FOwner->OpenSQL(QStringLiteral(
        "SELECT NAMESPACE, SUM(PINS), SUM(PINHITS), SUM(RELOADS) FROM V$LIBRARYCACHE GROUP BY NAMESPACE"));
    for (; !q->Eof(); q->Next()) {
        const qint64 pins = q->Fields(1)->AsLargeInt();
        const qint64 pinHits = q->Fields(2)->AsLargeInt();
        hits.push_back({q->Fields(0)->AsString(), AdviceCount(pins), AdviceCount(pinHits),
                        AdviceHitRatio(pinHits, pins), AdviceCount(q->Fields(3)->AsLargeInt())});
    }
    q->Close();
    FillGrid(grdHits, hits);

    // The list is declared outside the lambda and filled by reference, so the grid gets the rows
    // read, or an empty list when the view returns none.
    std::vector<QStringList> advice;
    ReadAdvice([&] {
        TADQuery* a = FOwner->OpenSQL(QStringLiteral(
            "SELECT SHARED_POOL_SIZE_FOR_ESTIMATE, SHARED_POOL_SIZE_FACTOR, ESTD_LC_TIME_SAVED, "
            "ESTD_LC_TIME_SAVED_FACTOR FROM V$SHARED_POOL_ADVICE ORDER BY SHARED_POOL_SIZE_FOR_ESTIMATE"));
        for (; !a->Eof(); a->Next())
            advice.push_back({AdviceCount(a->Fields(0)->AsLargeInt()), AdviceFactor(a->Fields(1)->AsFloat()),
                              AdviceCount(a->Fields(2)->AsLargeInt()), AdviceFactor(a->Fields(3)->AsFloat())});
        a->Close();
    });
    FillGrid(grdData, advice);
}

// Column 1 holds the size factor as text already formatted by Load. Moving that column in grdData
// or in the query means changing the index here too.
bool TfrmSharedAdvice::IsCurrentRow(int row) const
{
    return IsCurrentFactor(grdData->Cells(1, row));
}

#include "moc_fsharedadvice.cpp"
