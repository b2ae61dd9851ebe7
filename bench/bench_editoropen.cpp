// Opening and closing the index editor on a table of 1,000 columns, through the dispatch table as
// the object list opens it, from the scripted test server: the median time from the request to a
// loaded window, and the memory the process holds after the first close and after the last one
// (half way and at the end: what grows per window shows as a difference between the two, caches
// that fill once do not).
// Usage: bench_editoropen [columns] [runs]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <malloc.h>

namespace {

// The resident set of the process in kilobytes.
long ResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Heap bytes in use (what the program holds, whatever the allocator keeps for later).
long HeapKB()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int columns = argc > 1 ? atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? atoi(argv[2]) : 200;
    OciClientVersion = 1102000000;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    QStringList names;
    for (int i = 1; i <= columns; ++i)
        names << QStringLiteral("C%1 NUMBER").arg(i, 4, 10, QLatin1Char('0'));
    server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
    server.Dictionary().User("SCOTT").Table("WIDE", names.join(", ")).Index("WIDE_IX", "WIDE", {"C0001", "C0002"});
    server.OnMatch("^SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE")
        .Returns("UNIQUENESS VARCHAR2(9), TABLE_TYPE VARCHAR2(11), INDEX_TYPE VARCHAR2(27), TABLE_OWNER VARCHAR2(30), "
                 "TABLE_NAME VARCHAR2(30), PCT_FREE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, "
                 "TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, "
                 "MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, "
                 "BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), DURATION VARCHAR2(15), VISIBILITY VARCHAR2(9)",
                 {{"NONUNIQUE", "TABLE", "NORMAL", "SCOTT", "WIDE", 10, 2, 255, "USERS", 65536, 1048576, 1,
                   2147483645, QVariant(), 1, 1, "DEFAULT", "YES", QVariant(), "VISIBLE"}});

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    std::vector<double> open;
    long heapAfterFirst = 0, rssAfterFirst = 0, heapAtHalf = 0;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        QWidget* editor = nullptr;
        open.push_back(bench::timed([&] {
            editor = OpenObject(conn->Session(), 46, "SCOTT", "WIDE_IX", omDefine, false, 0);
            QApplication::processEvents();
        }));
        if (!editor) {
            ++failed;
            continue;
        }
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The test server keeps a journal of every call; it is not the program's memory.
        server.ClearJournal();
        if (run == runs / 2) {
            malloc_trim(0);
            heapAtHalf = HeapKB();
        }
        if (run == 0) {
            malloc_trim(0);
            heapAfterFirst = HeapKB();
            rssAfterFirst = ResidentKB();
        }
    }
    malloc_trim(0);
    printf("index editor on a table of %d columns, %d opens (%d failed):\n", columns, runs, failed);
    printf("  median open to a loaded window: %.2f ms\n", open.empty() ? 0.0 : bench::median(open));
    printf("  heap in use after the first close: %ld KB, half way: %ld KB, after the last: %ld KB\n", heapAfterFirst,
           heapAtHalf, HeapKB());
    printf("  resident set after the first close: %ld KB, after the last: %ld KB\n", rssAfterFirst, ResidentKB());
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed == 0 ? 0 : 1;
}
