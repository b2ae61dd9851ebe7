// Time from process start to the main window's first paint, median of several runs.
// Usage: bench_startup [path-to-zq12] [runs]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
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

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, {});
        if (!p.waitForStarted()) {
            fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return 1;
        }
        QByteArray out;
        while (!out.contains("first-paint") && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        times.push_back(t.nsecsElapsed() / 1e6);
        p.waitForFinished();
        if (!out.contains("first-paint")) {
            fprintf(stderr, "no first paint reported\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    printf("start to first paint: median %.1f ms (min %.1f, max %.1f, %d runs)\n", times[times.size() / 2],
           times.front(), times.back(), runs);
    return 0;
}
