#include "monitor/zqdbtestrun.h"

#include "platform/zqdb.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <mutex>

namespace {

TLoadTestRun* gActive = nullptr;

} // namespace

// One simulated session: its own connection, opened on its own thread, runs every command once.
// It reads only its copies and reports to the run by queued calls.
class TLoadTestWorker : public QThread {
public:
    TLoadTestWorker(TLoadTestRun* run, const TLoadTestSettings& settings, std::shared_ptr<std::atomic<bool>> cancel)
        : FRun(run), FParams(settings.Params), FCommands(settings.Commands),
          FCancel(std::move(cancel))
    {
    }
    ~TLoadTestWorker() override { wait(); }

    // Breaks the call the worker's connection runs now (any thread).
    void Break()
    {
        std::lock_guard lock(FLock);
        if (FConnection)
            FConnection->AbortJob();
    }
    bool IsDone = false;

    std::function<void(int row, const QString& message)> OnError;
    std::function<void()> OnEnded;

protected:
    void run() override
    {
        {
            TADConnection db;
            for (const QString& line : FParams)
                db.Params().Add(line);
            {
                std::lock_guard lock(FLock);
                FConnection = &db;
            }
            Execute(db);
            {
                std::lock_guard lock(FLock);
                FConnection = nullptr;
            }
            try {
                db.Close();
            } catch (...) {
                // Ending the session cannot fail the run.
            }
        }
        Report([this] { OnEnded(); });
    }

private:
    void Execute(TADConnection& db)
    {
        try {
            if (*FCancel)
                return;
            db.Open();
        } catch (const std::exception& e) {
            if (!*FCancel)
                ReportError(0, ErrorText(e));
            return;
        }
        TADQuery query(&db);
        query.ResourceOptions.ParamCreate = false;
        for (const auto& [row, text] : FCommands) {
            if (*FCancel)
                return;
            const QString sql = LoadTestCommandText(text);
            if (sql.isEmpty())
                continue; // comments and remarks only
            try {
                query.Close();
                query.SetSQL(sql);
                query.Prepare();
                if (query.CommandKind() == skSelect || query.CommandKind() == skSelectForLock)
                    query.Open();
                else
                    query.ExecSQL();
            } catch (const std::exception& e) {
                if (*FCancel)
                    return;
                ReportError(row, ErrorText(e));
            }
        }
        query.Close();
    }
    void ReportError(int row, const QString& message)
    {
        Report([this, row, message] { OnError(row, message); });
    }
    template <typename F>
    void Report(F&& f)
    {
        QMetaObject::invokeMethod(FRun, std::forward<F>(f), Qt::QueuedConnection);
    }

    TLoadTestRun* FRun;
    const QStringList FParams;
    const QList<std::pair<int, QString>> FCommands;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::mutex FLock;
    TADConnection* FConnection = nullptr;
};

TLoadTestRun::TLoadTestRun(QObject* parent, const QString& ownerName) : QObject(parent), FOwnerName(ownerName)
{
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    FClock = [] { return monotonic.elapsed(); };
    FTimerStat.setInterval(1000);
    FTimerSession.setTimerType(Qt::PreciseTimer);
    FTimerStat.setTimerType(Qt::PreciseTimer);
    FBreakTimer.setInterval(50);
    connect(&FTimerSession, &QTimer::timeout, this, &TLoadTestRun::SessionTick);
    connect(&FTimerStat, &QTimer::timeout, this, &TLoadTestRun::StatTick);
    connect(&FBreakTimer, &QTimer::timeout, this, [this] {
        for (auto& w : FWorkers)
            if (!w->isFinished())
                w->Break();
    });
}

TLoadTestRun::~TLoadTestRun()
{
    if (Running())
        Cancel();
    if (FCancelFlag)
        *FCancelFlag = true;
    for (auto& w : FWorkers)
        w->Break();
    // Joins each worker; one blocked in the server was broken above.
    FWorkers.clear();
    if (gActive == this)
        gActive = nullptr;
}

void TLoadTestRun::SetClock(TClock clock, bool manualTicks)
{
    FClock = std::move(clock);
    FManual = manualTicks;
}

TLoadTestRun* TLoadTestRun::Active()
{
    return gActive;
}

bool TLoadTestRun::WorkersAlive() const
{
    return FEnded < int(FWorkers.size());
}

void TLoadTestRun::Start(const TLoadTestSettings& settings)
{
    // A start waits until every worker of the last run has reported its end; they go now.
    if (Running() || WorkersAlive())
        return;
    FWorkers.clear();
    FSettings = settings;
    FCancelFlag = std::make_shared<std::atomic<bool>>(false);
    FDoneCount = 0;
    FEnded = 0;
    FClockStarted = false;
    FStartTick = 0;
    FNowTick = 0;
    FBaseWaits = TotalWaits();
    FLockWaits = 0;
    FFinished = false;
    FCancelled = false;
    FErrorText.clear();
    FPoints.clear();
    FStarted = true;
    gActive = this;
    FPoints << TLoadTestPoint{};
    emit PointAdded(FPoints.last());
    const int interval = FSettings.SpanSeconds > 0 ? FSettings.SpanSeconds * 1000 : 1;
    FTimerSession.setInterval(interval);
    FSessionStart = FClock();
    SetSessionTimer(true);
    emit Progress();
}

void TLoadTestRun::SetSessionTimer(bool on)
{
    FSessionOn = on;
    if (on && !FManual)
        FTimerSession.start();
    else
        FTimerSession.stop();
}

void TLoadTestRun::SetStatTimer(bool on)
{
    FStatOn = on;
    if (on && !FManual)
        FTimerStat.start();
    else
        FTimerStat.stop();
}

void TLoadTestRun::SessionTick()
{
    if (!FSessionOn)
        return;
    // One worker a tick, and as many more as a late tick owes, so that a busy machine's slow timer
    // does not stretch the spacing; starting threads costs, so a tick stops after 10 ms and the
    // next one goes on, to keep the window painting.
    const qint64 due = (FClock() - FSessionStart) / FTimerSession.interval() + 1;
    const bool wasOn = FStatOn;
    QElapsedTimer tick;
    tick.start();
    do {
        if (Started() >= FSettings.Sessions)
            break;
        const int index = Started();
        auto worker = std::make_unique<TLoadTestWorker>(this, FSettings, FCancelFlag);
        TLoadTestWorker* w = worker.get();
        w->OnError = [this](int row, const QString& message) { WorkerError(row, message); };
        w->OnEnded = [this, index] { WorkerEnded(index); };
        FWorkers.push_back(std::move(worker));
        w->start();
        if (FTimerSession.interval() >= 2 && index == 0) {
            FStartTick = FClock();
            FClockStarted = true;
            SetStatTimer(true);
        }
    } while (Started() < due && tick.elapsed() < 10);
    if (Started() >= FSettings.Sessions) {
        if (!FClockStarted) {
            FStartTick = FClock();
            FClockStarted = true;
        }
        SetStatTimer(true);
        SetSessionTimer(false);
    }
    // The log says "会话创建中..." until the clock runs: nothing to show before.
    if (FStatOn != wasOn)
        emit Progress();
}

void TLoadTestRun::StatTick()
{
    if (!FStatOn)
        return;
    if (!FFinished && !FCancelled)
        FNowTick = FClock();
    const qint64 t = (FNowTick - FStartTick) / 1000;
    // The lock figure is the one read at the tick before.
    FPoints << TLoadTestPoint{t, FDoneCount, FLockWaits / 1000};
    emit PointAdded(FPoints.last());
    FLockWaits = TotalWaits() - FBaseWaits;
    if (FDoneCount >= FSettings.Sessions) {
        SetStatTimer(false);
        FFinished = true;
        if (gActive == this && !WorkersAlive())
            gActive = nullptr;
        emit Progress();
        emit RunFinished();
        return;
    }
    emit Progress();
}

void TLoadTestRun::Cancel()
{
    if (!Running())
        return;
    SetSessionTimer(false);
    SetStatTimer(false);
    *FCancelFlag = true;
    for (auto& w : FWorkers) {
        w->Break();
        w->IsDone = true;
    }
    FFinished = true;
    FCancelled = true;
    if (WorkersAlive())
        FBreakTimer.start();
    else if (gActive == this)
        gActive = nullptr;
    emit Progress();
}

void TLoadTestRun::WorkerError(int row, const QString& message)
{
    // Recorded here, on the run's thread, so the first error is taken once.
    if (!FErrorText.isEmpty() || FCancelled)
        return;
    FErrorText = row > 0 ? QStringLiteral("命令NO:%1\r\n%2").arg(row).arg(message) : message;
    if (FSettings.IgnoreErrors || !Running())
        return;
    Cancel();
    emit FirstError(FErrorText);
}

void TLoadTestRun::WorkerEnded(int index)
{
    ++FEnded;
    TLoadTestWorker* w = FWorkers[size_t(index)].get();
    if (!w->IsDone) {
        w->IsDone = true;
        ++FDoneCount;
    }
    if (!WorkersAlive()) {
        FBreakTimer.stop();
        if (gActive == this && FFinished)
            gActive = nullptr;
        emit WorkersEnded();
        emit Progress();
    }
}

int TLoadTestRun::Percent() const
{
    return FSettings.Sessions > 0 ? int(qint64(FDoneCount) * 100 / FSettings.Sessions) : 0;
}

QStringList TLoadTestRun::ProgressLines(bool showWaits) const
{
    QStringList lines;
    if (FFinished && FCancelled)
        lines << QStringLiteral("已经中断负荷测试。");
    else if (FFinished)
        lines << QStringLiteral("已经完成负荷测试。");
    else if (!FStatOn)
        return {QStringLiteral("会话创建中...")};
    else
        lines << QStringLiteral("负荷测试执行中...");
    const qint64 now = FFinished ? FNowTick : FClock();
    const qint64 elapsed = FClockStarted ? (now - FStartTick) / 1000 : 0;
    qint64 connected = FSettings.Sessions;
    if (FSettings.SpanSeconds > 0)
        connected = qMin<qint64>(elapsed / FSettings.SpanSeconds, FSettings.Sessions);
    lines << QStringLiteral("----------------------------") << QStringLiteral("经过时间         : %1秒").arg(elapsed)
          << QStringLiteral("连接会话数 : %1").arg(connected)
          << QStringLiteral("  其中处理完成数 : %1").arg(FDoneCount);
    if (showWaits)
        lines << QStringLiteral("锁定等待时间 : %1ms").arg(FLockWaits);
    lines << QStringLiteral("----------------------------");
    return lines;
}

#include "moc_zqdbtestrun.cpp"
