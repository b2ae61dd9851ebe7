/*
 * Runs an action over a list of row ids in passes and counts what came of it. WalkRows holds the
 * loop and knows no list; WalkSelectedRows supplies it with callbacks that gather finished rows,
 * deselect them in batches and delete them at the end. WalkSummary turns the counts into the
 * closing text.
 */
#include "frames/zqwalkrows.h"

#include "app/zqapplication.h"
#include "app/zqmainframe.h"
#include "controls/zqlistview.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>

QStringList TWalkRows::DefaultGoneErrors()
{
    return {QStringLiteral("ORA-00942"), QStringLiteral("ORA-01418"), QStringLiteral("ORA-04043"),
            QStringLiteral("ORA-04080"), QStringLiteral("ORA-02289"), QStringLiteral("ORA-00943"),
            QStringLiteral("ORA-01432"), QStringLiteral("ORA-01434"), QStringLiteral("ORA-12003"),
            QStringLiteral("ORA-12002"), QStringLiteral("ORA-02024"), QStringLiteral("ORA-01918"),
            QStringLiteral("ORA-01919"), QStringLiteral("ORA-02380"), QStringLiteral("ORA-00959"),
            QStringLiteral("ORA-01534"), QStringLiteral("ORA-01516")};
}

namespace {

// Restores the status bar from its destructor, so that a return and an exception out of WalkRows
// both pass through it.
struct TDefMessage {
    ~TDefMessage()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

// True when the error text contains one of the codes anywhere, so a code inside a longer message
// counts too.
bool IsGone(const std::exception& e, const QStringList& gone)
{
    const QString text = QString::fromUtf8(e.what());
    for (const QString& code : gone)
        if (text.contains(code))
            return true;
    return false;
}

} // namespace

TWalkResult WalkRows(const QList<int>& rows, const TWalkRows& walk)
{
    TDefMessage restore;
    TWalkResult result;
    int skipped = 0; // rows with nothing to do: left, never tried again
    QList<int> pending = rows;
    constexpr qint64 kTurnEvery = 50;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    while (!pending.isEmpty()) {
        QList<int> failed;
        int progress = 0;
        const int total = int(pending.size());
        for (int i = 0; i < total; ++i) {
            const int row = pending[i];
            // The first row of a pass refreshes at once, later rows when 50 ms have gone by.
            if (i == 0 || sinceTurn.elapsed() >= kTurnEvery) {
                if (frmMain)
                    frmMain->SetLoopMessage(i, total);
                if (walk.Turn)
                    walk.Turn(row);
                sinceTurn.restart();
            }
            if (EscPressed()) {
                result.Stopped = true;
                break;
            }
            try {
                if (!walk.Act(row)) {
                    ++skipped;
                    continue;
                }
            } catch (const std::exception& e) {
                // An error that means "gone" falls through to the counting below, as if Act had
                // returned true.
                if (!IsGone(e, walk.GoneErrors)) {
                    // Passed over only while other rows remain to be done.
                    const int remaining = int(rows.size()) - result.Done - skipped;
                    // With three rows, one done and the second failing, remaining is 2 and the
                    // walk goes on. Once the third is done, a second failure of that row finds
                    // remaining at 1 and is raised.
                    if (!walk.IgnoreErrors || remaining == 1)
                        throw;
                    failed << row;
                    continue;
                }
            }
            ++result.Done;
            ++progress;
            walk.Done(row);
        }
        // Without this stop, rows that fail each time would be tried forever. Skipped rows are no
        // progress.
        if (result.Stopped || progress == 0)
            break;
        pending = failed;
    }
    result.NotDone = int(rows.size()) - result.Done;
    return result;
}

TWalkResult WalkSelectedRows(TzqListView* list, const TListWalk& listWalk)
{
    QList<int> removed;
    QList<int> batch; // done and still selected
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    qint64 batchEvery = 50;
    const auto deselect = [&] {
        QElapsedTimer took;
        took.start();
        list->DeselectRows(batch);
        batch.clear();
        // A deselection that took 20 ms puts the next one at least 200 ms away; one of 3 ms stays
        // at the floor of 50.
        batchEvery = std::max<qint64>(50, 10 * took.elapsed());
        sinceBatch.restart();
    };
    TWalkRows walk;
    walk.IgnoreErrors = listWalk.IgnoreErrors;
    walk.GoneErrors = listWalk.GoneErrors;
    walk.Act = listWalk.Act;
    walk.Done = [&](int row) {
        batch << row;
        if (listWalk.Remove)
            removed << row;
    };
    walk.Turn = [&](int row) {
        if (listWalk.Scroll)
            list->scrollTo(list->model()->index(row, 0));
        if (sinceBatch.elapsed() >= batchEvery)
            deselect();
    };
    // Rows are ids during the walk: they leave the list once it is over.
    const auto atEnd = qScopeGuard([&] {
        deselect();
        // Rows done in a later pass come after higher ids, so the order is restored before
        // deletion.
        std::sort(removed.begin(), removed.end());
        list->DeleteItems(removed);
    });
    return WalkRows(list->SelectedRows(), walk);
}

QString WalkSummary(const QString& doneText, const TWalkResult& result)
{
    if (result.NotDone == 0 && !result.Stopped)
        return doneText;
    // The counts go into the added line before it is joined on, so a percent sign in doneText is
    // left alone.
    return doneText + QStringLiteral("\r\n完成 %1 个，未完成 %2 个。").arg(result.Done).arg(result.NotDone);
}
