// Start-up: from process start to the main window's first paint, against a bare Qt main window
// with an MDI area started the same way (this program run with --bare). Interleaved runs, so that
// a busy machine weighs on both alike; for each side the median time on the clock, the processor
// time and the peak memory at the first paint (the process's own accounting, read when it paints).
// A third side shows what of the difference is the program's own work: the bare window at the
// program's size with a line of Chinese text in its menu bar and status bar (--bare-text), which
// pays for the font set-up and the Chinese font face that any first screen with text pays.
// Aim: the program within 1.25 times that window under an X server and 1.5 times offscreen, in
// time and processor time.
// Usage: bench_startup [path-to-zq12] [runs]
// Under an X server, run it in a session bus as a desktop has one (xvfb-run -a dbus-run-session --
// bench_startup ...): without a bus every start forks a bus launcher, whose cost grows with the
// size of the process that forks.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "benchtime.h"

namespace {

// Reports once the window has painted, as the program does: a window paints the whole of itself
// while it handles its first exposure, so a call queued then runs after the paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && !seen_ && static_cast<QWindow*>(watched)->isExposed()) {
            seen_ = true;
            // As the program reports it: processor milliseconds and peak kilobytes.
            QTimer::singleShot(0, [] {
                QTextStream(stdout) << "first-paint " << bench::processCpuMs() << ' '
                                    << qRound64(bench::peakMemoryMB() * 1024) << Qt::endl;
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

// The comparison: the least a Qt program with the same kind of window does before it paints.
// With text, the window also has the program's size and a line of Chinese text, as its first
// screen has.
int Bare(int argc, char** argv, bool text)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QMdiArea);
    if (text) {
        w.menuBar()->addMenu(QStringLiteral("文件(&F)"));
        w.menuBar()->addMenu(QStringLiteral("编辑(&E)"));
        w.statusBar()->addWidget(new QLabel(QStringLiteral("中")));
    }
    w.resize(text ? QSize(1000, 700) : QSize(900, 600));
    FirstPaint painted;
    w.show();
    w.windowHandle()->installEventFilter(&painted);
    return app.exec();
}

struct Run {
    double wallMs = -1;
    double cpuMs = 0;
    double peakMB = 0;
};

// One start of the program up to its "first-paint" line; a negative time on failure.
Run StartOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    Run run;
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted()) {
        fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return run;
    }
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    const double wall = t.nsecsElapsed() / 1e6;
    p.waitForFinished();
    const QList<QByteArray> fields = out.trimmed().split(' ');
    if (fields.size() < 3 || fields[0] != "first-paint") {
        fprintf(stderr, "no first paint reported by %s\n", qPrintable(program));
        return run;
    }
    run.wallMs = wall;
    run.cpuMs = fields[1].toDouble();
    run.peakMB = fields[2].toDouble() / 1024;
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--bare") == 0 || std::strcmp(argv[1], "--bare-text") == 0))
        return Bare(argc, argv, std::strcmp(argv[1], "--bare-text") == 0);
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + "/../zq12";
    const int runs = std::max(1, argc > 2 ? atoi(argv[2]) : 11);
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZQ_STARTUP_PROBE", "1");
    env.insert("ZQ_REGISTRY_FILE", dir.path() + "/user.reg");
    env.insert("ZQ_DATA_DIR", dir.path() + "/data");
    env.insert("ZQ_DOCUMENTS_DIR", dir.path() + "/documents");
    if (!env.contains("DISPLAY") && !env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    printf("%d runs of each, machine load %s (%d processors)\n", runs, LoadAverage().constData(),
           QThread::idealThreadCount());
    constexpr int kSides = 3;
    std::vector<double> wall[kSides], cpu[kSides], peak[kSides];
    for (int i = 0; i < runs; ++i) {
        const Run sides[kSides] = {StartOnce(program, {}, env),
                                   StartOnce(QCoreApplication::applicationFilePath(), {"--bare"}, env),
                                   StartOnce(QCoreApplication::applicationFilePath(), {"--bare-text"}, env)};
        for (int s = 0; s < kSides; ++s) {
            if (sides[s].wallMs < 0)
                return 1;
            wall[s].push_back(sides[s].wallMs);
            cpu[s].push_back(sides[s].cpuMs);
            peak[s].push_back(sides[s].peakMB);
        }
    }
    const char* names[kSides] = {"program", "bare Qt window", "bare with text"};
    for (int s = 0; s < kSides; ++s)
        printf("%-15s start to first paint: median %.1f ms (min %.1f, max %.1f); processor %.1f ms; peak %.1f MiB\n",
               names[s], Median(wall[s]), *std::min_element(wall[s].begin(), wall[s].end()),
               *std::max_element(wall[s].begin(), wall[s].end()), Median(cpu[s]), Median(peak[s]));
    printf("ratio: time %.2f, processor %.2f, peak memory %.2f\n", Median(wall[0]) / Median(wall[1]),
           Median(cpu[0]) / Median(cpu[1]), Median(peak[0]) / Median(peak[1]));
    printf("against the bare window with text: time %.2f, processor %.2f, peak memory %.2f\n",
           Median(wall[0]) / Median(wall[2]), Median(cpu[0]) / Median(cpu[2]), Median(peak[0]) / Median(peak[2]));
    return 0;
}
