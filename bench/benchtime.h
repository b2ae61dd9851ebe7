#pragma once
// Timing helpers shared by the benchmark programs.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <sys/resource.h>
#include <time.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace bench {

// Notes the paints of the widgets it is installed on.
class PaintWatch : public QObject {
public:
    bool painted = false;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted = true;
            ++count;
        }
        return false;
    }
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Bytes the process has allocated and not freed.
inline double allocatedBytes()
{
    return double(mallinfo2().uordblks);
}

inline double best(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Milliseconds that f takes.
inline double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Milliseconds of processor time the process (all its threads) has used so far: on a shared
// machine it varies less than the time on the clock.
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The machine's load (runnable processes, the one-minute average): figures taken on a shared
// machine are read against it.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The process's peak resident memory so far, in MB.
inline double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The longest time between two turns of the event loop while it runs.
class GapWatch {
public:
    GapWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.start(1);
        clock_.start();
    }
    // After the event loop has turned once more, so that a gap that has just ended counts.
    qint64 Longest()
    {
        QCoreApplication::processEvents();
        return longest_;
    }
    void Reset()
    {
        longest_ = 0;
        clock_.restart();
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// The longest time between two turns of the event loop while it is watched, also of a loop
// that leaves timers out (a wait for the database does); the time the loop sleeps waiting for
// events is no wait for the user.
class LoopWatch {
public:
    LoopWatch()
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Turn(false); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Turn(true); });
    }
    void Start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        sleeping_ = false;
        on_ = true;
    }
    // Milliseconds.
    double Stop()
    {
        Turn(false);
        on_ = false;
        return longest_ / 1e6;
    }

private:
    void Turn(bool goesToSleep)
    {
        if (!on_)
            return;
        const qint64 now = clock_.nsecsElapsed();
        if (!sleeping_)
            longest_ = std::max(longest_, now - last_);
        last_ = now;
        sleeping_ = goesToSleep;
    }
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
    bool sleeping_ = false;
    bool on_ = false;
};

} // namespace bench
