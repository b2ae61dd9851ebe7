#pragma once
// Timing helpers shared by the benchmark programs.

#include <QElapsedTimer>
#include <QEvent>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <sys/resource.h>
#include <time.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace bench {

// Notes the first paint of the widget it is installed on.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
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

// The process's peak resident memory so far, in MB.
inline double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The machine's load average over the last minute, printed beside the figures: on a shared
// machine it says how far they can be trusted. -1 when it cannot be read.
inline double machineLoad()
{
    double load = -1;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &load) != 1)
            load = -1;
        fclose(f);
    }
    return load;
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

} // namespace bench
