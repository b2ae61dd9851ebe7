// The storage overview and the user list over large dictionaries from the scripted test server:
// the tablespace tab with t tablespaces, the data file tab with f files, a switch of the unit, a
// sort by usage, and the user list with u users. Prints each time, the processor time and the
// longest gap of the event loop meanwhile, at a tenth of each size and at the full size. Aim:
// under 500 ms to fill each list, under 100 ms per re-sort or switch of the unit, no gap over
// 100 ms, and at most 13 times as long at the full size as at the tenth.
// Usage: bench_storagelist [files] [tablespaces] [users]

#include "admin/fstorage.h"
#include "admin/fusrlist.h"
#include "main/fmain.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// prefix, v in at least width digits (zeros before) and suffix, as UTF-8 into out: the rows'
// texts are written without a string each, so that the test server's part of the time stays
// small beside the window's. Returns the length.
qsizetype Numbered(char* out, const char* prefix, qint64 v, int width, const char* suffix = "")
{
    char digits[24];
    const int n = int(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    qsizetype len = 0;
    for (const char* p = prefix; *p; ++p)
        out[len++] = *p;
    for (int i = n; i < width; ++i)
        out[len++] = '0';
    for (int i = 0; i < n; ++i)
        out[len++] = digits[i];
    for (const char* p = suffix; *p; ++p)
        out[len++] = *p;
    return len;
}

void SetText(zq::RowBuilder& o, int column, const char* text)
{
    o.setUtf8(column, text, qsizetype(std::strlen(text)));
}

// The storage overview and the user list over dictionaries of the given sizes, from a server of
// their own; false when a list came short.
bool Run(qint64 files, qint64 tablespaces, qint64 users)
{
    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.OnMatch("^SELECT D.TABLESPACE_NAME").Returns(zqtest::ResultSet::Generated(
        "TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, FREE NUMBER, STATUS VARCHAR2(9), "
        "CONTENTS VARCHAR2(9), BLOCK_SIZE NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, "
        "MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, MIN_EXTLEN NUMBER, LOGGING VARCHAR2(9), EXTENT_MANAGEMENT "
        "VARCHAR2(10), ALLOCATION_TYPE VARCHAR2(9), PLUGGED_IN VARCHAR2(3), SEGMENT_SPACE_MANAGEMENT VARCHAR2(6)",
        tablespaces, [](qint64 r, zq::RowBuilder& o) {
            char text[64];
            o.setUtf8(0, text, Numbered(text, "TBS_", r, 6));
            o.setInt(1, (r % 97 + 1) * 1048576);
            o.setInt(2, (r % 97 + 1) * 2097152);
            o.setInt(3, (r % 13) * 65536);
            SetText(o, 4, "ONLINE");
            SetText(o, 5, "PERMANENT");
            o.setInt(6, 8192);
        }));
    server.OnMatch("^SELECT\\sD.FILE_NAME").Returns(zqtest::ResultSet::Generated(
        "FILE_NAME VARCHAR2(513), TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, FREE NUMBER, "
        "STATUS VARCHAR2(9), KIND VARCHAR2(8)",
        files, [tablespaces](qint64 r, zq::RowBuilder& o) {
            char text[64];
            o.setUtf8(0, text, Numbered(text, "/u01/oradata/orcl/data_", r, 7, ".dbf"));
            o.setUtf8(1, text, Numbered(text, "TBS_", r % std::max<qint64>(1, tablespaces), 6));
            o.setInt(2, (r % 89 + 1) * 1048576);
            o.setInt(3, (r % 89 + 1) * 4194304);
            o.setInt(4, (r * 7919 % 89) * 65536);
            SetText(o, 5, "ONLINE");
            SetText(o, 6, r % 10 ? "DATAFILE" : "TEMPFILE");
        }));
    server.OnMatch("^SELECT USERNAME, DEFAULT_TABLESPACE").Returns(zqtest::ResultSet::Generated(
        "USERNAME VARCHAR2(30), DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE VARCHAR2(30), PROFILE "
        "VARCHAR2(30), CREATED VARCHAR2(20), ACCOUNT_STATUS VARCHAR2(32)",
        users, [](qint64 r, zq::RowBuilder& o) {
            char text[64];
            o.setUtf8(0, text, Numbered(text, "USER_", r * 7919 % 1000003, 7));
            SetText(o, 1, "USERS");
            SetText(o, 2, "TEMP");
            SetText(o, 3, "DEFAULT");
            SetText(o, 4, "2026-12-15 01:02:03");
            SetText(o, 5, r % 5 ? "OPEN" : "LOCKED");
        }));

    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);

    // The longest time between two turns of the event loop.
    QElapsedTimer clock;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    tick.start(1);
    // A step's time on the clock, the processor time of the process (the fetch runs on another
    // thread) and the longest gap of the event loop.
    struct Step {
        double ms = 0, cpu = 0;
        qint64 gap = 0;
    };
    const auto measured = [&](const std::function<void()>& f) {
        QCoreApplication::processEvents();
        longest = 0;
        clock.restart();
        Step s;
        const double cpu = bench::processCpuMs();
        s.ms = bench::timed(f);
        s.cpu = bench::processCpuMs() - cpu;
        QCoreApplication::processEvents();
        s.gap = std::max(longest, clock.elapsed());
        return s;
    };

    TfrmStorage* f = nullptr;
    const Step open = measured([&] { f = TfrmStorage::ShowWindow(owner->Session()); });
    const Step fileTab = measured([&] { f->pagStorage->setCurrentIndex(stFile); });
    const Step unit = measured([&] { f->cmbSize->setCurrentText(QStringLiteral("MB")); });
    const Step sort = measured([&] {
        f->lstObject->SetSortID(-(StorageUsageTag(stFile) + 1));
        f->lstObject->CustomSort();
    });
    const int fileRows = f->lstObject->Count();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmUserList* u = nullptr;
    const Step userList = measured([&] { u = TfrmUserList::ShowWindow(owner->Session()); });

    std::printf("storage overview: %lld tablespaces, %d files; user list: %d users; load %.1f\n", tablespaces,
                fileRows, u->lstObject->Count(), bench::loadAverage());
    const auto print = [](const char* name, const Step& s) {
        std::printf("  %-13s %10.1f ms (cpu %6.1f ms, gap %lld ms)\n", name, s.ms, s.cpu, s.gap);
    };
    print("tablespaces", open);
    print("data files", fileTab);
    print("unit to MB", unit);
    print("sort by usage", sort);
    print("user list", userList);
    const bool complete = fileRows == files && u->lstObject->Count() == users;
    u->close();
    owner->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return complete;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 files = argc > 1 ? QString(argv[1]).toLongLong() : 100000;
    const qint64 tablespaces = argc > 2 ? QString(argv[2]).toLongLong() : 10000;
    const qint64 users = argc > 3 ? QString(argv[3]).toLongLong() : 100000;

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    // A tenth of each first: linear work takes ten times as long at the full size.
    const bool tenth = Run(files / 10, tablespaces / 10, users / 10);
    const bool full = Run(files, tablespaces, users);
    std::printf("peak memory %.1f MB\n", bench::peakMemoryMB());
    return tenth && full ? 0 : 1;
}
