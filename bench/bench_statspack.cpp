// The Statspack report of a large run: the stand-in SQL*Plus writes a report of the given size,
// and the window shows it in its report view with the section titles marked.
//
//   bench_statspack [report MB]   (default 50)
//
// Prints the report's size, the time from the end of the child (its report written) to the shown
// report and to the report's index complete, and the longest gap of the event loop while the child
// ran. Aim: shown under 1 s after the child's end, no gap over 100 ms.

#include "controls/zqtextview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "main/fmain.h"
#include "monitor/fstatspack.h"
#include "monitor/zqstatspack.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"
#include "support/oratools.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const QByteArray megabytes = argc > 1 ? QByteArray(argv[1]) : QByteArray("50");

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.On(kHasStatspackSQL).Returns("A VARCHAR2(30), B VARCHAR2(30)", {{"STATSPACK", "STATS$SNAPSHOT"}});
    server.On(kSnapshotListSQL)
        .Returns("SNAP_ID NUMBER, SNAP_TIME VARCHAR2(20), SNAP_LEVEL NUMBER",
                 {{1, "2026/12/14 10:00", 5}, {2, "2026/12/14 11:00", 5}});
    zqtest::OraTools tools{"sqlplus"};
    QDir(tools.Home()).mkpath("rdbms/admin");
    QFile(tools.Home() + "/rdbms/admin/spreport.sql").open(QIODevice::WriteOnly);
    qputenv("ZQ_SQLPLUS_REPORT_MB", megabytes);
    QTemporaryDir dir;

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    OracleHomePath = tools.Home(); // the main window took the option's
    zqOption.SQLPlus = tools.Program("sqlplus");
    StatsOption.Report = dir.path() + "/REPORT.LST";
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    TfrmStatsPack* f = TfrmStatsPack::ShowWindow(owner->Session());
    f->lstSnapshot->SetSelected(0, true);
    f->lstSnapshot->SetSelected(1, true);

    // The windows are shown and painted before the run, as they are when a user starts one: their
    // first paint is not the run's.
    {
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }

    // The event loop's turns, as (time, gap since the turn before) in wall-clock milliseconds.
    std::vector<std::pair<qint64, qint64>> turns;
    QTimer tick;
    qint64 last = QDateTime::currentMSecsSinceEpoch();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        turns.emplace_back(now, now - last);
        last = now;
    });
    qint64 shown = 0;
    SetDialogRunner([&](QDialog* dialog) {
        auto* m = qobject_cast<TzqMessageDialog*>(dialog);
        const QString text = m ? m->Text() : QString();
        if (text == QStringLiteral("STATSPACK的执行已经完成。")) {
            shown = QDateTime::currentMSecsSinceEpoch();
            return IDOK;
        }
        if (text == QStringLiteral("执行STATSPACK的报告输出吗？"))
            return IDYES;
        std::fprintf(stderr, "bench: unexpected dialog: %s\n", qPrintable(text));
        std::_Exit(3);
        return 0;
    });
    tick.start(1);
    f->actViewExecute();
    tick.stop();
    if (!shown)
        return 1;

    const QFileInfo report(StatsOption.Report);
    const qint64 childEnd = report.lastModified().toMSecsSinceEpoch();
    qint64 longest = 0;
    for (const auto& [at, gap] : turns)
        if (at <= childEnd)
            longest = std::max(longest, gap);
    // The view indexes the rest of the report after the first page is shown.
    {
        QEventLoop wait;
        QObject::connect(f->txtLog, &TzqTextView::Loaded, &wait, &QEventLoop::quit);
        if (f->txtLog->Loading())
            wait.exec();
    }
    const qint64 indexed = QDateTime::currentMSecsSinceEpoch();
    std::printf("%12s %22s %22s %24s\n", "report MB", "child end to shown ms", "longest gap (run) ms",
                "child end to indexed ms");
    std::printf("%12.1f %22lld %22lld %24lld\n", report.size() / 1048576.0, shown - childEnd, longest,
                indexed - childEnd);
    return f->txtLog->LineCount() > 1 ? 0 : 1;
}
