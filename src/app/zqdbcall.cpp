#include "app/zqdbcall.h"

#include "app/zqapplication.h"
#include "platform/zqdb.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

void RunDbCall(TADConnection& connection, const std::function<void()>& call)
{
    struct State {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::thread worker([state, &call] {
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->lock);
        state->error = error;
        state->done = true;
        state->ended.notify_all();
    });
    // Sleeps until the call ends, looking at the windows' events about sixty times a second.
    auto waitForEnd = [&] {
        std::unique_lock lock(state->lock);
        return state->ended.wait_for(lock, std::chrono::milliseconds(16), [&] { return state->done; });
    };
    try {
        while (!waitForEnd())
            if (EscPressed())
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
