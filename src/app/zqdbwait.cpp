#include "app/zqdbwait.h"

#include "app/zqapplication.h"

#include <QEventLoop>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

TzqDbWait::TzqDbWait(TADConnection& connection) : connection_(connection)
{
    if (!connection.CallRunner()) {
        connection.SetCallRunner(this);
        installed_ = true;
    } else {
        outer_ = dynamic_cast<TzqDbWait*>(connection.CallRunner());
    }
}

TzqDbWait::~TzqDbWait()
{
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

void TzqDbWait::Run(const std::function<void()>& call)
{
    // The timers of the windows wait with the call: what they start could use the same session.
    constexpr auto flags = QEventLoop::X11ExcludeTimers;
    // A call made from an event handled while another call runs waits for that one to end.
    while (running_)
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    if (cancelled_)
        RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));

    running_ = true;
    std::atomic<bool> done = false;
    std::exception_ptr error;
    QEventLoop loop;
    std::thread rebreak;
    TzqInputHold hold([&] {
        Cancel();
        // A break that reaches the client before the call does is lost there: it is sent again
        // until the call ends.
        if (!rebreak.joinable())
            rebreak = std::thread([&] {
                while (!done) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (!done)
                        connection_.AbortJob();
                }
            });
    });
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                hold.Release();
                running_ = false;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    loop.exec(flags);
    worker.join();
    if (rebreak.joinable())
        rebreak.join();
    if (cancelled_)
        connection_.ClearAborted();
    if (error)
        std::rethrow_exception(error);
}
