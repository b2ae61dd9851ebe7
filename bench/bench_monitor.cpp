// What the session monitor and the deadlock history cost: the session list filled with many
// sessions, one session's statistics read twice (the second time with their changes), and the
// deadlocks of a large alert log streamed line by line. Prints the times, the peak memory and the
// longest gap of the event loop meanwhile.
// Usage: bench_monitor [sessions] [statistics] [alert log MB] [deadlocks]

#include "main/fmain.h"
#include "monitor/fsession.h"
#include "monitor/zqalertlog.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Canned answers go onto the test server before a window exists, then the real monitor window is
// driven against them: opening it fills the list, choosing the first session reads its statistics,
// and a reload reads them again. One gap watch serves all the steps, so its longest gap must be
// read and reset between them. The second half needs no server: it writes an alert log to a
// temporary directory, closes it, and scans it back while turning the event loop. Rows and log
// text are computed from the arguments, so equal arguments give equal work.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    // An argument that is not a number becomes 0, not the default, because toLongLong returns 0
    // when it fails.
    const qint64 sessions = argc > 1 ? QString(argv[1]).toLongLong() : 10000;
    const qint64 statistics = argc > 2 ? QString(argv[2]).toLongLong() : 2000;
    const qint64 megabytes = argc > 3 ? QString(argv[3]).toLongLong() : 1024;
    const qint64 deadlocks = argc > 4 ? QString(argv[4]).toLongLong() : 10000;

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.OnMatch("^SELECT SID, STATUS, USERNAME").Returns(zqtest::ResultSet::Generated(
        "SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), SCHEMANAME VARCHAR2(30), OSUSER VARCHAR2(30), "
        "MACHINE VARCHAR2(64), PROGRAM VARCHAR2(64), SERIAL NUMBER, COMMAND NUMBER",
        sessions, [](qint64 r, zq::RowBuilder& o) {
            o.setInt(0, r + 1);
            // Rows 0, 3, 6 and so on are ACTIVE, the other two in three INACTIVE.
            o.setText(1, r % 3 ? u"INACTIVE" : u"ACTIVE");
            o.setText(2, u"APP_USER");
            o.setText(3, u"APP_USER");
            o.setText(4, u"appserver");
            o.setText(5, u"host-17.example.com");
            o.setText(6, u"C:\\Program Files\\app\\bin\\worker.exe");
            o.setInt(7, 1000 + r);
            o.setInt(8, r % 100);
        }));
    int reads = 0;
    server.OnMatch("^SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE").Answers([&](const zqtest::Call&) {
        zqtest::Reply reply;
        // The first read starts from 0 and later ones from 3,000,000,000, so every value changes
        // by more than a signed 32-bit integer holds. Row 1 goes from 977 to 3000000977.
        const qint64 base = reads++ == 0 ? 0 : 3000000000LL;
        // The row function takes base by copy, since the reply that holds it outlives this call's
        // locals.
        reply.result = zqtest::ResultSet::Generated("STATISTIC NUMBER, CLASS NUMBER, NAME VARCHAR2(64), VALUE NUMBER",
                                                    statistics, [base](qint64 r, zq::RowBuilder& o) {
                                                        o.setInt(0, r);
                                                        // The class is a single bit, cycling through 1, 2, 4
                                                        // up to 128.
                                                        o.setInt(1, 1 << (r % 8));
                                                        o.setText(2, u"statistic name of some length");
                                                        o.setInt(3, base + r * 977);
                                                    });
        return reply;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    bench::GapWatch gaps;
    TfrmSession* f = nullptr;
    const double open = bench::timed([&] { f = TfrmSession::ShowWindow(owner->Session()); });
    const qint64 openGap = gaps.Longest();
    gaps.Reset();
    const double first = bench::timed([&] { f->lstSession->SetItemIndex(0); });
    // Drops the gap of the first statistics read, so that the figure taken after the reload is the
    // reload's own.
    gaps.Reset();
    const double refresh = bench::timed([&] { f->Reload(); });
    const qint64 refreshGap = gaps.Longest();
    std::printf("session monitor: %lld sessions, %lld statistics\n", sessions, statistics);
    std::printf("  open and list  %10.1f ms\n  statistics     %10.1f ms\n  refresh        %10.1f ms (changes: %s)\n",
                open, first, refresh, qPrintable(f->lstStat->Item(1).SubItems.value(3)));
    std::printf("  longest event-loop gap: opening %lld ms, refresh %lld ms; peak memory %.1f MB\n", openGap, refreshGap,
                bench::peakMemoryMB());

    // An alert log with deadlocks spread through it.
    QTemporaryDir dir;
    const QString log = dir.filePath("alert_orcl.log");
    {
        // This block ends the writer's life, which flushes and closes the log before it is opened
        // again for reading.
        QFile out(log);
        out.open(QIODevice::WriteOnly);
        const QByteArray filler = "Thread 1 advanced to log sequence 4711 (LGWR switch)\n  Current log# 2 seq# 4711 "
                                  "mem# 0: /u01/oradata/orcl/redo02.log\n";
        const qint64 total = megabytes << 20;
        // The distance in bytes between deadlocks: 1024 MB is 1073741824 bytes, and 10000
        // deadlocks give one every 107374. The inner maximum avoids a division by zero when no
        // deadlocks are asked for, the outer one keeps the step at least 1.
        const qint64 every = std::max<qint64>(1, total / std::max<qint64>(1, deadlocks));
        qint64 written = 0, next = 0, found = 0;
        while (written < total) {
            // The first entry falls at offset 0. The next offset grows by the step and not from
            // the bytes written, so overshoot by a filler does not add up. Each pass writes at
            // most one entry.
            if (written >= next && found < deadlocks) {
                // The running number gives each deadlock its own trace file name.
                const QByteArray entry = "Mon Dec 14 10:00:00 2026\nORA-00060: Deadlock detected. More info in file "
                                         "/u01/admin/orcl/udump/orcl_ora_" + QByteArray::number(found++) + ".trc.\n";
                out.write(entry);
                written += entry.size();
                next += every;
            }
            out.write(filler);
            written += filler.size();
        }
    }
    // Both readings are peaks, so the growth printed is only what the scan adds above the highest
    // use so far, which includes the session window.
    const double memoryBefore = bench::peakMemoryMB();
    QFile in(log);
    in.open(QIODevice::ReadOnly);
    std::vector<TDeadLockItem> items;
    gaps.Reset();
    const double scan = bench::timed([&] {
        // The callback turns the event loop during the scan; without it, events would wait until
        // the whole log was read.
        ScanAlertLog(in, items, [] {
            QCoreApplication::processEvents();
            return false;
        });
    });
    // Megabytes times 1000 over milliseconds: 1024 MB in 2000 ms prints as 512 MB/s. A time of
    // zero prints 0 instead of dividing.
    std::printf("alert log: %lld MB, %zu deadlocks in %.1f ms (%.0f MB/s), longest event-loop gap %lld ms, "
                "memory grown %.1f MB\n",
                megabytes, items.size(), scan, scan > 0 ? megabytes * 1000.0 / scan : 0.0, gaps.Longest(),
                bench::peakMemoryMB() - memoryBefore);
    return 0;
}
