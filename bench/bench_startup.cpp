// Time from process start to the main window's first paint, median of several runs, against a
// bare Qt main window with an MDI area started the same way (this program run with --bare).
// Usage: bench_startup [path-to-zq12] [runs]

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reports once the window has painted, as the program does: a window paints the whole of itself
// while it handles its first exposure, so a call queued then runs after the paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && !seen_ && static_cast<QWindow*>(watched)->isExposed()) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                QTextStream(stdout) << "first-paint" << Qt::endl;
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

// The comparison: the least a Qt program with the same kind of window does before it paints.
int Bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QMdiArea);
    w.resize(900, 600);
    FirstPaint painted;
    w.show();
    w.windowHandle()->installEventFilter(&painted);
    return app.exec();
}

// Median milliseconds from start to "first-paint" on standard output; negative on failure.
double Median(const QString& program, const QStringList& args, const QProcessEnvironment& env, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForStarted()) {
            fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return -1;
        }
        QByteArray out;
        while (!out.contains("first-paint") && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        times.push_back(t.nsecsElapsed() / 1e6);
        p.waitForFinished();
        if (!out.contains("first-paint")) {
            fprintf(stderr, "no first paint reported by %s\n", qPrintable(program));
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return Bare(argc, argv);
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + "/../zq12";
    const int runs = argc > 2 ? atoi(argv[2]) : 11;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZQ_STARTUP_PROBE", "1");
    env.insert("ZQ_REGISTRY_FILE", dir.path() + "/user.reg");
    env.insert("ZQ_DATA_DIR", dir.path() + "/data");
    env.insert("ZQ_DOCUMENTS_DIR", dir.path() + "/documents");
    if (!env.contains("DISPLAY") && !env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    // Interleaved, so that a busy machine weighs on both alike.
    std::vector<double> ours, bare;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(Median(program, {}, env, 1));
        bare.push_back(Median(QCoreApplication::applicationFilePath(), {"--bare"}, env, 1));
        if (ours.back() < 0 || bare.back() < 0)
            return 1;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    const double o = ours[ours.size() / 2], b = bare[bare.size() / 2];
    printf("start to first paint: median %.1f ms (min %.1f, max %.1f); bare Qt window %.1f ms; ratio %.2f (%d runs)\n",
           o, ours.front(), ours.back(), b, o / b, runs);
    return 0;
}
