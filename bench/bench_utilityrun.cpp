// The console runner with a utility that writes fast: a child (this program started again) prints
// 1,000,000 lines of 80 characters (about 80 MB) into the log view of a run.
//
//   bench_utilityrun [lines]   (default 1000000)
//
// Prints the lines shown, the seconds, the longest gap between two ticks of a 10 ms timer of the
// user-interface thread (the windows' liveliness meanwhile), and the log view's text size against
// the growth of the process's peak memory. Then a stop: a child and a program it started write
// without end, the run is stopped after half a second, and the time to the run's return and the
// longest gap of the ticks from the stop on are printed.

#include "benchenv.h"
#include "benchtime.h"

#include "app/zqprocess.h"
#include "controls/zqtextview.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--flood") == 0) {
        ::fork(); // the child and the program it started alike
        for (long i = 0;; ++i)
            std::printf("%08ld %070d\r\n", i, 0);
    }
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        const long lines = std::atol(argv[2]);
        char row[82];
        for (long i = 0; i < lines; ++i) {
            std::snprintf(row, sizeof row, "%08ld %070d\r\n", i, 0);
            std::fputs(row, stdout);
        }
        return 0;
    }
    const QString lines = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1000000");
    bench::Environment env(argc, argv);
    TzqTextView memo;
    memo.resize(800, 600);
    memo.show();

    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    const double before = bench::peakMemoryMB();
    clock.start();
    tick.start(10);
    const TRunResult result = RunToMemo(QCoreApplication::applicationFilePath(), {"--child", lines}, &memo, TRunOptions());
    const double seconds = clock.elapsed() / 1000.0;
    tick.stop();
    const double growth = bench::peakMemoryMB() - before;
    const qint64 text = memo.text().size();
    std::printf("%10s %10s %14s %14s %16s\n", "lines", "seconds", "longest gap ms", "text MB", "peak growth MB");
    std::printf("%10lld %10.2f %14lld %14.1f %16.1f\n", memo.LineCount(), seconds, longest, text / 1048576.0, growth);
    std::printf("peak growth / text: %.2f\n", growth / (text / 1048576.0));

    TzqTextView flooded;
    TzqRunStop stop;
    TRunOptions options;
    options.Stop = &stop;
    qint64 stoppedAt = 0;
    QTimer::singleShot(500, [&] {
        stop.Stop();
        stoppedAt = clock.elapsed();
        longest = 0;
        last = stoppedAt;
    });
    clock.restart();
    last = 0;
    tick.start(10);
    const TRunResult stopped = RunToMemo(QCoreApplication::applicationFilePath(), {"--flood"}, &flooded, options);
    const qint64 returned = clock.elapsed();
    tick.stop();
    longest = std::max(longest, returned - last);
    std::printf("%14s %18s %22s\n", "stopped", "ms to return", "longest gap ms after");
    std::printf("%14s %18lld %22lld\n", stopped.End == TRunResult::Stopped ? "yes" : "no", returned - stoppedAt, longest);
    return result.Succeeded() && stopped.End == TRunResult::Stopped ? 0 : 1;
}
