#include "frames/zqwalkrows.h"

#include "app/zqapplication.h"
#include "app/zqmainframe.h"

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

struct TDefMessage {
    ~TDefMessage()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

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
    while (!pending.isEmpty()) {
        QList<int> failed;
        int progress = 0;
        const int total = int(pending.size());
        for (int i = 0; i < total; ++i) {
            if (EscPressed()) {
                result.Stopped = true;
                break;
            }
            if (frmMain)
                frmMain->SetLoopMessage(i, total);
            const int row = pending[i];
            try {
                if (!walk.Act(row)) {
                    ++skipped;
                    continue;
                }
            } catch (const std::exception& e) {
                if (!IsGone(e, walk.GoneErrors)) {
                    // Passed over only while other rows remain to be done.
                    const int remaining = int(rows.size()) - result.Done - skipped;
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
        if (result.Stopped || progress == 0)
            break;
        pending = failed;
    }
    result.NotDone = int(rows.size()) - result.Done;
    return result;
}

QString WalkSummary(const QString& doneText, const TWalkResult& result)
{
    if (result.NotDone == 0 && !result.Stopped)
        return doneText;
    return doneText + QStringLiteral("\r\n完成 %1 个，未完成 %2 个。").arg(result.Done).arg(result.NotDone);
}
