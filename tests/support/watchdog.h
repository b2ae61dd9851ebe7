#pragma once
// Ends the test program with a message when a scope of a test does not end within its limit: a
// window's thread blocked in a read would otherwise hang the whole suite for ever. The limit is
// far above what the scope needs; what the scope must answer in is checked by the test itself.

#include "support/zqtest.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zqtest {

class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : thread_([this, what = std::move(what), limit] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "FAILED: %s did not end within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the members it uses stand
};

// Runs the event loop until until() holds (at most timeoutMs) and gives the longest time the
// user-interface thread did not come back to it meanwhile; -1 when until() never held.
qint64 LongestSilence(const std::function<bool()>& until, int timeoutMs = kWaitMs);

} // namespace zqtest
