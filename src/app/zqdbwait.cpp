#include "app/zqdbwait.h"

#include "app/zqapplication.h"
#include "controls/zqdbgrid.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A call that ends this soon is waited for without an event loop: most calls are that short, a
// pause of three frames goes unnoticed, and the fewer events are handled in the middle of a
// window's work, the better.
constexpr auto kQuickCall = std::chrono::milliseconds(50);

// The data grids fetch many rows (to the last record) through a wait on their query's connection.
// Its turns come twice as often as other waits' do: a repaint asked for meanwhile waits for the
// turn, the round trip under way and the turn's own work (a grid that takes many new rows needs
// tens of milliseconds), together well under a tenth of a second. A script's run keeps the longer
// pace: each of its turns shows the log.
const bool kGridFetchesWait = [] {
    TzqCustomDBGrid::SetFetchRunner([](TDataSet* dataSet, const std::function<void()>& fetch) {
        auto* query = dynamic_cast<TADQuery*>(dataSet);
        if (query && query->Connection())
            DbWait(*query->Connection(), fetch, std::chrono::milliseconds(25));
        else
            fetch();
    });
    return true;
}();

} // namespace

// One call at a time, on a thread started once per connection: a run of many short statements
// would otherwise start and end a thread for every one of them.
struct TzqDbWait::Worker : TADRunnerState {
    Worker() : thread([this] { Work(); }) {}
    ~Worker() override
    {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
    void Work();

    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
    std::function<void()> started; // runs before job
    bool startedBusy = false;      // started and not yet ended
    std::exception_ptr error;
    bool finished = false;
    bool stop = false;
    // Called on the window thread when a call ends during a slow wait; emptied when the wait is
    // over, so that an end posted late does nothing.
    std::shared_ptr<std::function<void()>> onFinished;
    std::thread thread; // last: starts once the rest is there
};

void TzqDbWait::Worker::Work()
{
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return started || job || stop; });
        if (started) {
            const std::function<void()> call = std::move(started);
            started = nullptr;
            guard.unlock();
            call(); // raises nothing
            guard.lock();
            startedBusy = false;
        } else if (job) {
            const std::function<void()>* call = job;
            guard.unlock();
            std::exception_ptr raised;
            try {
                (*call)();
            } catch (...) {
                raised = std::current_exception();
            }
            guard.lock();
            job = nullptr;
            error = raised;
            finished = true;
        } else {
            return;
        }
        changed.notify_all();
        if (onFinished)
            QMetaObject::invokeMethod(
                qApp, [f = onFinished] { if (*f) (*f)(); }, Qt::QueuedConnection);
    }
}

TzqDbWait::Worker& TzqDbWait::TheWorker()
{
    if (!worker_) {
        worker_ = dynamic_cast<Worker*>(connection_.RunnerState());
        if (!worker_) {
            auto made = std::make_unique<Worker>();
            worker_ = made.get();
            connection_.SetRunnerState(std::move(made));
        }
    }
    return *worker_;
}

TzqDbWait::TzqDbWait(TADConnection& connection, std::chrono::milliseconds turnEvery)
    : connection_(connection), turnEvery_(turnEvery)
{
    // Only the user-interface thread waits in an event loop; other threads call directly.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (!connection.CallRunner()) {
        connection.SetCallRunner(this);
        installed_ = true;
    } else {
        outer_ = dynamic_cast<TzqDbWait*>(connection.CallRunner());
    }
}

TzqDbWait::~TzqDbWait()
{
    if (worker_) {
        Worker& w = *worker_;
        bool ahead;
        {
            std::unique_lock lock(w.lock);
            // A round trip ahead that the body did not wait for: a quick one ends, a slow one is
            // broken, as the reader that asked for it has gone.
            ahead = !w.changed.wait_for(lock, kQuickCall, [&w] { return !w.startedBusy; });
        }
        if (ahead) {
            std::unique_lock lock(w.lock);
            do {
                lock.unlock();
                connection_.AbortJob(); // again until it ends: a break before the call is lost
                lock.lock();
            } while (!w.changed.wait_for(lock, std::chrono::milliseconds(100), [&w] { return !w.startedBusy; }));
            connection_.ClearAborted();
        }
        std::lock_guard lock(w.lock);
        w.onFinished = nullptr;
    }
    if (!installed_)
        return;
    connection_.SetCallRunner(nullptr);
    if (cancelled_)
        connection_.ClearAborted(); // the cancel was this wait's; it stops nothing later
}

bool TzqDbWait::Cancelled() const
{
    return outer_ ? outer_->Cancelled() : cancelled_;
}

void TzqDbWait::Cancel()
{
    if (outer_) {
        outer_->Cancel();
        return;
    }
    cancelled_ = true;
    connection_.AbortJob();
}

bool TzqDbWait::Start(std::function<void()> call)
{
    if (outer_)
        return outer_->Start(std::move(call));
    if (cancelled_ || running_)
        return false;
    Worker& w = TheWorker();
    std::lock_guard lock(w.lock);
    if (w.startedBusy)
        return false;
    w.started = std::move(call);
    w.startedBusy = true;
    w.changed.notify_all();
    return true;
}

void TzqDbWait::Finish()
{
    if (outer_) {
        outer_->Finish();
        return;
    }
    if (!worker_)
        return;
    Worker& w = *worker_;
    {
        std::lock_guard lock(w.lock);
        if (!w.startedBusy)
            return;
    }
    // A call of an event handled while another call runs: the started call ends before that one.
    constexpr auto flags = QEventLoop::X11ExcludeTimers | QEventLoop::WaitForMoreEvents;
    const auto ended = [&w] {
        std::lock_guard lock(w.lock);
        return !w.startedBusy;
    };
    while (running_ && !ended())
        QCoreApplication::processEvents(flags);
    if (ended())
        return;
    running_ = true;
    Await([&w] { return !w.startedBusy; }, [this] { running_ = false; });
    running_ = false;
}

void TzqDbWait::Await(const std::function<bool()>& done, const std::function<void()>& taken)
{
    // The timers of the windows wait with the call: what they start could use the same session.
    constexpr auto flags = QEventLoop::X11ExcludeTimers;
    QEventLoop loop;
    std::atomic<bool> ended = false;
    std::thread rebreak;
    std::unique_ptr<TzqInputHold> hold;
    std::shared_ptr<std::function<void()>> finished;
    bool over = false;
    Worker& w = *worker_;
    {
        std::unique_lock lock(w.lock);
        if (w.changed.wait_for(lock, kQuickCall, done)) {
            taken();
        } else {
            // A slow call: the window paints and hears Esc until it ends. The worker posts the end.
            const auto onEscape = [&] {
                Cancel();
                // A break that reaches the client before the call does is lost there: it is sent
                // again until the call ends.
                if (!rebreak.joinable())
                    rebreak = std::thread([&] {
                        while (!ended) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                            if (!ended)
                                connection_.AbortJob();
                        }
                    });
            };
            // A window closed meanwhile closes after the call: it could free what the call uses.
            hold = std::make_unique<TzqInputHold>(onEscape, true);
            finished = std::make_shared<std::function<void()>>([&] {
                // Taken now: a call of an event handled before this wait returns reuses the worker.
                {
                    std::lock_guard lock(w.lock);
                    if (over || !done())
                        return; // over already, or a call before this one ended
                    taken();
                    over = true;
                }
                hold->Release();
                loop.quit();
            });
            w.onFinished = finished;
        }
    }
    if (hold) {
        loop.exec(flags);
        std::lock_guard lock(w.lock);
        w.onFinished = nullptr;
        *finished = nullptr;
        lastTurn_ = std::chrono::steady_clock::now();
    }
    ended = true;
    if (rebreak.joinable())
        rebreak.join();
}

void TzqDbWait::Run(const std::function<void()>& call)
{
    constexpr auto flags = QEventLoop::X11ExcludeTimers;
    // A call made from an event handled while another call runs waits for that one to end.
    while (running_)
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    // While the program's end waits for the event loops to return, no call starts: as after Esc.
    if (EndPending())
        cancelled_ = true;
    if (cancelled_)
        RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));

    running_ = true;
    Worker& w = TheWorker();
    {
        std::lock_guard lock(w.lock);
        w.job = &call;
        w.finished = false;
        w.error = nullptr;
        w.onFinished = nullptr;
    }
    w.changed.notify_all();
    const auto turned = lastTurn_;
    std::exception_ptr error;
    Await([&w] { return w.finished; },
          [&] {
              error = w.error;
              running_ = false;
          });
    running_ = false;
    if (cancelled_)
        connection_.ClearAborted();
    if (error)
        std::rethrow_exception(error);
    if (lastTurn_ == turned && std::chrono::steady_clock::now() - lastTurn_ >= turnEvery_) {
        // Short calls one after another (a fetch of many rowsets, a script): the windows paint
        // and Esc is heard between two of them, as during a slow one.
        TzqInputHold turn([this] { Cancel(); }, true);
        QCoreApplication::processEvents(flags);
        // What the turn's events asked to repaint (a scroll, the rows taken) is painted now, not
        // at the next turn: the requests are posted, and a turn delivers only what came before it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        lastTurn_ = std::chrono::steady_clock::now();
    }
}
