#include "app/zqdbcall.h"

#include "app/zqapplication.h"
#include "platform/zqdb.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

void RunDbCall(TADConnection& connection, const std::function<void()>& call)
{
    struct State {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::thread worker([state, &call] {
        try {
            call();
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        // Wakes the waiting loop below.
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    });
    try {
        while (!state->done)
            if (EscPressedAfterWait() && !state->done)
                connection.AbortJob();
    } catch (...) {
        // The call uses what the caller owns: it must end before anything unwinds.
        connection.AbortJob();
        worker.join();
        throw;
    }
    worker.join();
    if (state->error)
        std::rethrow_exception(state->error);
}
