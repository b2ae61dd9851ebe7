// Opening and closing editors through the dispatch table as the object list opens them, from the
// scripted test server: the index editor on a table of 1,000 columns, the sequence editor, and the
// cluster editor on its tables page with 50 tables. For each, the median time from the request to a
// loaded window, and the memory the process holds after the first close and after the last one
// (half way and at the end: what grows per window shows as a difference between the two, caches
// that fill once do not).
// Usage: bench_editoropen [columns] [runs]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/editoranswers.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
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
    zqtest::AnswerIndexQuery(server, "SCOTT", "WIDE");

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    server.OnMatch("FROM ALL_SEQUENCES WHERE")
        .Returns("A VARCHAR2(40), B VARCHAR2(40), C VARCHAR2(40), D VARCHAR2(40), E VARCHAR2(1), F VARCHAR2(1), G VARCHAR2(40)",
                 {{"21", "1", "9999999999999999999999999999", "1", "N", "N", "20"}});
    server.OnMatch("\\.CURRVAL FROM DUAL$").Fails(8002, "sequence is not yet defined in this session");
    zqtest::AnswerClusterQuery(server);
    std::vector<QVariantList> clustered;
    for (int i = 1; i <= 50; ++i)
        clustered.push_back({"C1", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "DEPTNO", "DEPTNO"});
    server.Dictionary().Define("USER_CLU_COLUMNS", "CLUSTER_NAME VARCHAR2(30), TABLE_NAME VARCHAR2(30), "
                                                   "TAB_COLUMN_NAME VARCHAR2(30), CLU_COLUMN_NAME VARCHAR2(30)",
                               clustered);
    server.Dictionary().User("SCOTT").Cluster("C1", "DEPTNO NUMBER(2)");

    struct Editor {
        const char* label;
        int code;
        QString name;
        TOpenMode mode;
    } editors[] = {
        {"index editor on a table of %d columns", 46, "WIDE_IX", omDefine},
        {"sequence editor", 58, "S1", omDefine},
        {"cluster editor on its tables page of 50 tables", 59, "C1", omSource},
    };
    int failedAll = 0;
    for (const Editor& e : editors) {
        std::vector<double> open;
        long heapAfterFirst = 0, rssAfterFirst = 0, heapAtHalf = 0;
        int failed = 0;
        for (int run = 0; run < runs; ++run) {
            QWidget* editor = nullptr;
            open.push_back(bench::timed([&] {
                editor = OpenObject(conn->Session(), e.code, "SCOTT", e.name, e.mode, false, 0);
                if (editor && e.code == 59)
                    if (auto* pages = editor->findChild<QTabWidget*>(QStringLiteral("pagObject")))
                        pages->setCurrentIndex(pages->count() - 1);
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
        printf(e.label, columns);
        printf(", %d opens (%d failed):\n", runs, failed);
        printf("  median open to a loaded window: %.2f ms\n", open.empty() ? 0.0 : bench::median(open));
        printf("  heap in use after the first close: %ld KB, half way: %ld KB, after the last: %ld KB\n",
               heapAfterFirst, heapAtHalf, HeapKB());
        printf("  resident set after the first close: %ld KB, after the last: %ld KB\n", rssAfterFirst, ResidentKB());
        failedAll += failed;
    }
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failedAll == 0 ? 0 : 1;
}
