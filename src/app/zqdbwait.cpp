#include "app/zqdbwait.h"

#include "app/zqapplication.h"
#include "controls/zqdbgrid.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>

namespace {

// A call that ends this soon is waited for without an event loop: most calls are that short, a
// pause of three frames goes unnoticed, and the fewer events are handled in the middle of a
// window's work, the better.
constexpr auto kQuickCall = std::chrono::milliseconds(50);

// The data grids fetch many rows (to the last record) through a wait on their query's connection.
const bool kGridFetchesWait = [] {
    TzqCustomDBGrid::SetFetchRunner([](TDataSet* dataSet, const std::function<void()>& fetch) {
        auto* query = dynamic_cast<TADQuery*>(dataSet);
        if (query && query->Connection())
            DbWait(*query->Connection(), fetch);
        else
            fetch();
    });
    return true;
}();

} // namespace

TzqDbWait::TzqDbWait(TADConnection& connection) : connection_(connection)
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
    if (worker_.joinable()) {
        bool ahead;
        {
            std::unique_lock lock(lock_);
            // A round trip ahead that the body did not wait for: a quick one ends, a slow one is
            // broken, as the reader that asked for it has gone.
            ahead = !changed_.wait_for(lock, kQuickCall, [this] { return !startedBusy_; });
        }
        if (ahead) {
            std::unique_lock lock(lock_);
            do {
                lock.unlock();
                connection_.AbortJob(); // again until it ends: a break before the call is lost
                lock.lock();
            } while (!changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !startedBusy_; }));
            connection_.ClearAborted();
        }
        {
            std::lock_guard lock(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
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

void TzqDbWait::Work()
{
    std::unique_lock lock(lock_);
    for (;;) {
        changed_.wait(lock, [this] { return started_ || job_ || stop_; });
        if (started_) {
            const std::function<void()> started = std::move(started_);
            started_ = nullptr;
            lock.unlock();
            started(); // raises nothing
            lock.lock();
            startedBusy_ = false;
        } else if (job_) {
            const std::function<void()>* job = job_;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*job)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            job_ = nullptr;
            error_ = error;
            finished_ = true;
        } else {
            return;
        }
        changed_.notify_all();
        if (onFinished_)
            QMetaObject::invokeMethod(
                qApp, [f = onFinished_] { if (*f) (*f)(); }, Qt::QueuedConnection);
    }
}

bool TzqDbWait::Start(std::function<void()> call)
{
    if (outer_)
        return outer_->Start(std::move(call));
    if (cancelled_ || running_)
        return false;
    if (!worker_.joinable())
        worker_ = std::thread([this] { Work(); });
    std::lock_guard lock(lock_);
    if (startedBusy_)
        return false;
    started_ = std::move(call);
    startedBusy_ = true;
    changed_.notify_all();
    return true;
}

void TzqDbWait::Finish()
{
    if (outer_) {
        outer_->Finish();
        return;
    }
    {
        std::lock_guard lock(lock_);
        if (!startedBusy_)
            return;
    }
    // A call of an event handled while another call runs: the started call ends before that one.
    constexpr auto flags = QEventLoop::X11ExcludeTimers | QEventLoop::WaitForMoreEvents;
    const auto ended = [this] {
        std::lock_guard lock(lock_);
        return !startedBusy_;
    };
    while (running_ && !ended())
        QCoreApplication::processEvents(flags);
    if (ended())
        return;
    running_ = true;
    Await([this] { return !startedBusy_; }, [this] { running_ = false; });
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
    {
        std::unique_lock lock(lock_);
        if (changed_.wait_for(lock, kQuickCall, done)) {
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
                    std::lock_guard lock(lock_);
                    if (over || !done())
                        return; // over already, or a call before this one ended
                    taken();
                    over = true;
                }
                hold->Release();
                loop.quit();
            });
            onFinished_ = finished;
        }
    }
    if (hold) {
        loop.exec(flags);
        std::lock_guard lock(lock_);
        onFinished_ = nullptr;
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
    if (cancelled_)
        RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));

    running_ = true;
    if (!worker_.joinable())
        worker_ = std::thread([this] { Work(); });
    {
        std::lock_guard lock(lock_);
        job_ = &call;
        finished_ = false;
        error_ = nullptr;
        onFinished_ = nullptr;
    }
    changed_.notify_all();
    const auto turned = lastTurn_;
    std::exception_ptr error;
    Await([this] { return finished_; },
          [&] {
              error = error_;
              running_ = false;
          });
    running_ = false;
    if (cancelled_)
        connection_.ClearAborted();
    if (error)
        std::rethrow_exception(error);
    if (lastTurn_ == turned && std::chrono::steady_clock::now() - lastTurn_ >= kQuickCall) {
        // Short calls one after another (a fetch of many rowsets, a script): the windows paint
        // and Esc is heard between two of them, as during a slow one.
        TzqInputHold turn([this] { Cancel(); }, true);
        QCoreApplication::processEvents(flags);
        lastTurn_ = std::chrono::steady_clock::now();
    }
}
