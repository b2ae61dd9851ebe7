#pragma once
// The run of a load test: sessions started one after another at a fixed spacing, each a worker
// thread with a connection of its own that runs every command once; once a second a point of
// finished sessions and lock waits. No window: the load test window starts it with copies of its
// settings, shows what it signals and cancels it. Workers reach the run only through queued
// signals and read nothing but their copies; the run never waits on a worker except when it is
// destroyed, which cancels and joins them.
//
// One run at a time in the program: Running() is the run that is active anywhere.

#include "monitor/zqdbtest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TLoadTestWorker;

// What a run is started with, copied from the window.
struct TLoadTestSettings {
    // The connection's parameters, "Name=Value" lines, each worker's logon.
    QStringList Params;
    // The commands with their grid row numbers.
    QList<std::pair<int, QString>> Commands;
    int Sessions = 1;
    int SpanSeconds = 0;
    bool IgnoreErrors = false;
};

class TLoadTestRun : public QObject {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    using TClock = std::function<qint64()>;

    // owner: the window, named by the tooltip of another window's start.
    TLoadTestRun(QObject* parent, const QString& ownerName);
    // Cancels a run that is active and waits for every worker.
    ~TLoadTestRun() override;

    // Tests: the clock, and with manualTicks no timers run: the test calls the two ticks.
    void SetClock(TClock clock, bool manualTicks);
    // The enqueue wait total (0 without DBA standing); asked at the start and at every sample.
    std::function<qint64()> TotalWaits = [] { return qint64(0); };

    // Starts a run; the state of the last one is reset.
    void Start(const TLoadTestSettings& settings);
    // Stops both timers, tells every worker to stop and breaks the call each one runs.
    void Cancel();
    // A run started and not finished or cancelled.
    bool Running() const { return FStarted && !FFinished; }
    // Workers whose thread has not ended yet.
    bool WorkersAlive() const;

    // The run that is active in the program, null when none is; and its window's name.
    static TLoadTestRun* Active();
    const QString& OwnerName() const { return FOwnerName; }

    // The timers' work, public for tests with manual ticks.
    void SessionTick();
    void StatTick();

    // State of the run.
    int Started() const { return int(FWorkers.size()); }
    int DoneCount() const { return FDoneCount; }
    bool Finished() const { return FFinished; }
    bool Cancelled() const { return FCancelled; }
    const QString& ErrorText() const { return FErrorText; }
    qint64 LockWaits() const { return FLockWaits; }
    bool StatTimerOn() const { return FStatOn; }
    bool SessionTimerOn() const { return FSessionOn; }
    const QList<TLoadTestPoint>& Points() const { return FPoints; }
    // The progress bar's percentage and the log's lines.
    int Percent() const;
    QStringList ProgressLines(bool showWaits) const;

signals:
    // The log and progress bar have changed: at the start, when the clock starts, at every sample,
    // at a cancel and when the last worker has ended.
    void Progress();
    // A point was added to the chart.
    void PointAdded(const TLoadTestPoint& point);
    // The first error of a run that does not ignore errors: the run is cancelled already.
    void FirstError(const QString& text);
    // Every worker ended and the run was not cancelled.
    void RunFinished();
    // The last worker thread of a run has ended (finished or cancelled).
    void WorkersEnded();

private:
    void WorkerError(int row, const QString& message);
    void WorkerEnded(int index);
    void SetSessionTimer(bool on);
    void SetStatTimer(bool on);
    void StopAll();

    QString FOwnerName;
    TClock FClock;
    bool FManual = false;
    QTimer FTimerSession;
    QTimer FTimerStat;
    QTimer FBreakTimer; // breaks again the calls of workers that a cancel found between calls
    bool FSessionOn = false;
    bool FStatOn = false;

    TLoadTestSettings FSettings;
    std::shared_ptr<std::atomic<bool>> FCancelFlag;
    std::vector<std::unique_ptr<TLoadTestWorker>> FWorkers;
    int FDoneCount = 0;
    int FEnded = 0; // worker threads ended
    bool FStarted = false;
    bool FClockStarted = false;
    qint64 FSessionStart = 0; // when the session timer started
    qint64 FStartTick = 0;
    qint64 FNowTick = 0;
    qint64 FBaseWaits = 0;
    qint64 FLockWaits = 0;
    bool FFinished = false;
    bool FCancelled = false;
    QString FErrorText;
    QList<TLoadTestPoint> FPoints;
};

Q_DECLARE_METATYPE(TLoadTestPoint)
