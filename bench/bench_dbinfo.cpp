// What the database information window and the job list cost: the parameter page filled with many
// parameters (hidden ones included), the alert page loading a large alert log and a search through
// it, and the job list filled with many jobs. Prints the times, the peak memory, the longest gap
// of the event loop meanwhile and the machine's load.
// Aims: parameter page under 300 ms; 500 MB log loaded under 3 s and searched under 1 s with memory
// bounded by the view; job list of 100,000 jobs under 500 ms; no event-loop gap over 100 ms.
// Usage: bench_dbinfo [parameters] [alert log MB] [jobs]

#include "controls/zqtextview.h"
#include "core/zqoption.h"
#include "main/fmain.h"
#include "monitor/fdb.h"
#include "monitor/fjoblist.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 parameters = argc > 1 ? QString(argv[1]).toLongLong() : 5000;
    const qint64 megabytes = argc > 2 ? QString(argv[2]).toLongLong() : 500;
    const qint64 jobs = argc > 3 ? QString(argv[3]).toLongLong() : 100000;

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    // The SGA page the window opens on: one row from each view.
    server.OnMatch("^SELECT .* FROM V\\$(SGA|SGASTAT|LIBRARYCACHE|ROWCACHE|SYSSTAT)\\b")
        .Returns("A NUMBER, B NUMBER", {{1, 1}});
    server.OnMatch("^SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V\\$PARAMETER")
        .Returns(zqtest::ResultSet::Generated(
            "NUM NUMBER, NAME VARCHAR2(80), VALUE VARCHAR2(512), ISSYS_MODIFIABLE VARCHAR2(9), TYPE NUMBER", parameters,
            [](qint64 r, zq::RowBuilder& o) {
                o.setInt(0, r);
                o.setText(1, QString(r % 2 ? "_hidden_parameter_%1" : "parameter_%1").arg(r));
                o.setText(2, u"/u01/app/oracle/admin/orcl/some/value");
                o.setText(3, r % 3 ? u"IMMEDIATE" : u"FALSE");
                o.setInt(4, 2);
            }));
    server.OnMatch("^SELECT JOB,WHAT").Returns(zqtest::ResultSet::Generated(
        "JOB NUMBER, WHAT VARCHAR2(4000), SCHEMA_USER VARCHAR2(30), LAST_DATE VARCHAR2(20), NEXT_DATE VARCHAR2(20), "
        "TOTAL_TIME NUMBER, INTERVAL VARCHAR2(200), FAILURES NUMBER, BROKEN VARCHAR2(1)",
        jobs, [](qint64 r, zq::RowBuilder& o) {
            o.setInt(0, r + 1);
            o.setText(1, u"STATS_PKG.GATHER_NIGHTLY;");
            o.setText(2, u"SCOTT");
            o.setText(3, u"2026/12/14 02:00:00");
            o.setText(4, u"2026/12/15 02:00:00");
            o.setInt(5, r % 100);
            o.setText(6, u"SYSDATE + 1");
            o.setInt(7, 0);
            o.setText(8, u"N");
        }));

    // The alert log of the instance.
    QTemporaryDir dir;
    {
        QFile out(dir.filePath("alert_orcl.log"));
        out.open(QIODevice::WriteOnly);
        const QByteArray filler = "Thread 1 advanced to log sequence 4711 (LGWR switch)\n  Current log# 2 seq# 4711 "
                                  "mem# 0: /u01/oradata/orcl/redo02.log\n";
        for (qint64 written = 0; written < (megabytes << 20); written += filler.size())
            out.write(filler);
        out.write("ORA-00600: internal error code\n");
    }

    TfrmMain main; // loads the options: the folder is set after it
    main.resize(1000, 700);
    main.show();
    zqOption.AlertLogPas = {"ORCL=" + dir.path() + "/"};
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    bench::GapWatch gaps;
    TfrmDB* f = TfrmDB::ShowWindow(owner->Session());
    gaps.Reset();
    const double params = bench::timed([&] { f->pagDB->setCurrentWidget(f->tabParam); });
    const qint64 paramsGap = gaps.Longest();
    std::printf("parameter page: %lld parameters in %.1f ms (%d shown), longest event-loop gap %lld ms\n", parameters,
                params, f->lstParameter->Count(), paramsGap);

    const double before = bench::peakMemoryMB();
    gaps.Reset();
    const double shown = bench::timed([&] { f->pagDB->setCurrentWidget(f->tabAlertLog); });
    // The first page is in sight at once; the worker's index of the whole log follows.
    const double load = shown + bench::timed([&] {
        QEventLoop wait;
        QObject::connect(f->txtLog, &TzqTextView::Loaded, &wait, &QEventLoop::quit);
        if (f->txtLog->Loading())
            wait.exec();
    });
    const qint64 loadGap = gaps.Longest();
    bool found = false;
    const double search = bench::timed([&] {
        found = f->txtLog->Find("ORA-00600", true, false) && f->txtLog->SelText() == "ORA-00600";
    });
    std::printf("alert page: %lld MB (%lld lines), first page in %.1f ms, indexed in %.1f ms (gap %lld ms), searched in "
                "%.1f ms (%s), memory grown %.1f MB\n",
                megabytes, f->txtLog->LineCount(), shown, load, loadGap, search, found ? "found" : "NOT FOUND",
                bench::peakMemoryMB() - before);

    gaps.Reset();
    TfrmJobList* list = nullptr;
    const double cpuBefore = bench::processCpuMs();
    const double jobList = bench::timed([&] { list = TfrmJobList::ShowWindow(owner->Session()); });
    const double jobListCpu = bench::processCpuMs() - cpuBefore;
    std::printf("job list: %lld jobs in %.1f ms (processor %.1f ms, %d shown), longest event-loop gap %lld ms\n",
                jobs, jobList, jobListCpu, list->lstJob->Count(), gaps.Longest());
    std::printf("machine load %.1f\n", bench::loadAverage());
    zqOption.AlertLogPas.clear();
    return found && f->lstParameter->Count() == parameters && list->lstJob->Count() == jobs ? 0 : 1;
}
