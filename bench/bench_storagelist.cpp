// The storage overview and the user list over large dictionaries from the scripted test server:
// the tablespace tab with t tablespaces, the data file tab with f files, a switch of the unit, a
// sort by usage, and the user list with u users. Prints each time and the longest gap of the
// event loop meanwhile.
// Usage: bench_storagelist [files] [tablespaces] [users]

#include "admin/fstorage.h"
#include "admin/fusrlist.h"
#include "controls/zqcomctrls.h"
#include "main/fmain.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 files = argc > 1 ? QString(argv[1]).toLongLong() : 100000;
    const qint64 tablespaces = argc > 2 ? QString(argv[2]).toLongLong() : 10000;
    const qint64 users = argc > 3 ? QString(argv[3]).toLongLong() : 100000;

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.OnMatch("^SELECT D.TABLESPACE_NAME").Returns(zqtest::ResultSet::Generated(
        "TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, FREE NUMBER, STATUS VARCHAR2(9), "
        "CONTENTS VARCHAR2(9), BLOCK_SIZE NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, "
        "MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, MIN_EXTLEN NUMBER, LOGGING VARCHAR2(9), EXTENT_MANAGEMENT "
        "VARCHAR2(10), ALLOCATION_TYPE VARCHAR2(9), PLUGGED_IN VARCHAR2(3), SEGMENT_SPACE_MANAGEMENT VARCHAR2(6)",
        tablespaces, [](qint64 r, zq::RowBuilder& o) {
            o.setText(0, QStringLiteral("TBS_%1").arg(r, 6, 10, QLatin1Char('0')));
            o.setInt(1, (r % 97 + 1) * 1048576);
            o.setInt(2, (r % 97 + 1) * 2097152);
            o.setInt(3, (r % 13) * 65536);
            o.setText(4, u"ONLINE");
            o.setText(5, u"PERMANENT");
            o.setInt(6, 8192);
        }));
    server.OnMatch("^SELECT\\sD.FILE_NAME").Returns(zqtest::ResultSet::Generated(
        "FILE_NAME VARCHAR2(513), TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, FREE NUMBER, "
        "STATUS VARCHAR2(9), KIND VARCHAR2(8)",
        files, [tablespaces](qint64 r, zq::RowBuilder& o) {
            o.setText(0, QStringLiteral("/u01/oradata/orcl/data_%1.dbf").arg(r, 7, 10, QLatin1Char('0')));
            o.setText(1, QStringLiteral("TBS_%1").arg(r % std::max<qint64>(1, tablespaces), 6, 10, QLatin1Char('0')));
            o.setInt(2, (r % 89 + 1) * 1048576);
            o.setInt(3, (r % 89 + 1) * 4194304);
            o.setInt(4, (r * 7919 % 89) * 65536);
            o.setText(5, u"ONLINE");
            o.setText(6, r % 10 ? u"DATAFILE" : u"TEMPFILE");
        }));
    server.OnMatch("^SELECT USERNAME, DEFAULT_TABLESPACE").Returns(zqtest::ResultSet::Generated(
        "USERNAME VARCHAR2(30), DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE VARCHAR2(30), PROFILE "
        "VARCHAR2(30), CREATED VARCHAR2(20), ACCOUNT_STATUS VARCHAR2(32)",
        users, [](qint64 r, zq::RowBuilder& o) {
            o.setText(0, QStringLiteral("USER_%1").arg(r * 7919 % 1000003, 7, 10, QLatin1Char('0')));
            o.setText(1, u"USERS");
            o.setText(2, u"TEMP");
            o.setText(3, u"DEFAULT");
            o.setText(4, u"2026-12-15 01:02:03");
            o.setText(5, r % 5 ? u"OPEN" : u"LOCKED");
        }));

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);

    // The longest time between two turns of the event loop.
    QElapsedTimer clock;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    tick.start(1);
    const auto measured = [&](const std::function<void()>& f, qint64& gap) {
        QCoreApplication::processEvents();
        longest = 0;
        clock.restart();
        const double ms = bench::timed(f);
        QCoreApplication::processEvents();
        gap = std::max(longest, clock.elapsed());
        return ms;
    };

    TfrmStorage* f = nullptr;
    qint64 gapOpen = 0, gapFiles = 0, gapUnit = 0, gapSort = 0, gapUsers = 0;
    const double open = measured([&] { f = TfrmStorage::ShowWindow(owner->Session()); }, gapOpen);
    const double fileTab = measured([&] { f->pagStorage->setCurrentIndex(stFile); }, gapFiles);
    const double unit = measured([&] { f->cmbSize->setCurrentText(QStringLiteral("MB")); }, gapUnit);
    const double sort = measured(
        [&] {
            f->lstObject->SetSortID(-(StorageUsageTag(stFile) + 1));
            f->lstObject->CustomSort();
        },
        gapSort);
    const int fileRows = f->lstObject->Count();
    f->close();
    TfrmUserList* u = nullptr;
    const double userList = measured([&] { u = TfrmUserList::ShowWindow(owner->Session()); }, gapUsers);

    std::printf("storage overview: %lld tablespaces, %d files; user list: %d users\n", tablespaces, fileRows,
                u->lstObject->Count());
    std::printf("  tablespaces   %10.1f ms (gap %lld ms)\n", open, gapOpen);
    std::printf("  data files    %10.1f ms (gap %lld ms)\n", fileTab, gapFiles);
    std::printf("  unit to MB    %10.1f ms (gap %lld ms)\n", unit, gapUnit);
    std::printf("  sort by usage %10.1f ms (gap %lld ms)\n", sort, gapSort);
    std::printf("  user list     %10.1f ms (gap %lld ms)\n", userList, gapUsers);
    std::printf("  peak memory %.1f MB\n", bench::peakMemoryMB());
    return fileRows == files && u->lstObject->Count() == users ? 0 : 1;
}
