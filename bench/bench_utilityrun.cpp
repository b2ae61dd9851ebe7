// The console runner with a utility that writes fast: a child (this program started again) prints
// 1,000,000 lines of 80 characters (about 80 MB) into the log view of a run.
//
//   bench_utilityrun [lines]   (default 1000000)
//
// Prints the lines shown, the seconds, the longest gap between two ticks of a 10 ms timer of the
// user-interface thread (the windows' liveliness meanwhile), and the log view's text size against
// the growth of the process's peak memory. Then stops during floods: for lines of 1, 4 and 80
// characters, a child and a program it started write without end, the run is stopped after half a
// second, and the time to the run's return, the longest gap of the ticks from the stop on, the
// lines shown after the stop and the log's last line are printed.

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
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--flood") == 0) {
        std::string line(std::size_t(std::atoi(argv[2])), 'y');
        line += '\n';
        std::string block;
        while (block.size() < 65536)
            block += line;
        ::fork(); // the child and the program it started alike
        for (;;)
            std::fwrite(block.data(), 1, block.size(), stdout);
    }
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        const long lines = std::atol(argv[2]);
        char row[96];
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

    bool allStopped = true;
    std::printf("\n%12s %10s %14s %22s %18s  %s\n", "line chars", "stopped", "ms to return", "longest gap ms after",
                "lines after stop", "last line");
    for (const int width : {1, 4, 80}) {
        TzqTextView flooded;
        flooded.resize(800, 600);
        flooded.show();
        TzqRunStop stop;
        TRunOptions options;
        options.Stop = &stop;
        qint64 stoppedAt = 0;
        qsizetype shownAtStop = 0;
        QTimer::singleShot(500, [&] {
            stop.Stop();
            stoppedAt = clock.elapsed();
            shownAtStop = flooded.LineCount();
            longest = 0;
            last = stoppedAt;
        });
        clock.restart();
        last = 0;
        tick.start(10);
        const TRunResult stopped =
            RunToMemo(QCoreApplication::applicationFilePath(), {"--flood", QString::number(width)}, &flooded, options);
        const qint64 returned = clock.elapsed();
        tick.stop();
        longest = std::max(longest, returned - last);
        allStopped = allStopped && stopped.End == TRunResult::Stopped;
        std::printf("%12d %10s %14lld %22lld %18lld  %s\n", width, stopped.End == TRunResult::Stopped ? "yes" : "no",
                    returned - stoppedAt, longest, flooded.LineCount() - shownAtStop,
                    flooded.Line(flooded.LineCount() - 1).left(40).toUtf8().constData());
    }
    return result.Succeeded() && allStopped ? 0 : 1;
}
