// The materialized view log and refresh group editors on the scripted test server, opened through
// the dispatch table as the object list opens them: the log editor on its log page over a log of
// 1,000,000 rows (time to the first screen, and the memory the process holds then), and the refresh
// group editor with 10,000 materialized views to choose from, opened and closed 100 times (median
// time to a loaded window).
// Usage: bench_mview [logrows] [mviews] [runs]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <malloc.h>

// Everything the editors will ask for is scripted first, then a main window and one connection are
// opened and shared by both measurements. The log editor is opened once, for time and heap; the
// refresh group editor is opened and closed in a loop, for the median. Each window is fully
// destroyed before the next step, so that neither its memory nor its pending events weigh on later
// figures. The exit status is 0 only if every open returned a window.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 logRows = argc > 1 ? atoll(argv[1]) : 1000000;
    const int mviews = argc > 2 ? atoi(argv[2]) : 10000;
    const int runs = argc > 3 ? atoi(argv[3]) : 100;
    OciClientVersion = 1102000000;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER(4), ENAME VARCHAR2(10)");
    // The table name in this row, MLOG$_EMP, is the one that the next pattern expects the log's
    // rows to be read from.
    server.OnMatch("FROM USER_MVIEW_LOGS A, ALL_TABLES B")
        .Returns("LOG_TABLE VARCHAR2(30), ROWIDS VARCHAR2(3), PRIMARY_KEY VARCHAR2(3), FILTER_COLUMNS VARCHAR2(3), "
                 "PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
                 "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
                 "PCT_INCREASE NUMBER, LOGGING VARCHAR2(3), CACHE VARCHAR2(5)",
                 {{"MLOG$_EMP", "NO", "YES", "NO", 10, 40, 1, 255, "USERS", 65536, 65536, 1, 2147483645, 0, "YES", "N"}});
    // The dot and the dollar sign are escaped because this is a pattern: a bare dollar sign would
    // mean the end of the text and never match the name.
    server.OnMatch("FROM SCOTT\\.MLOG\\$_EMP A")
        .Returns(zqtest::ResultSet::Generated(
            "EMPNO NUMBER, ENAME VARCHAR2(10), DMLTYPE$$ VARCHAR2(1), SNAPTIME$$ DATE, M_ROW$$ VARCHAR2(255)", logRows,
            [](qint64 row, zq::RowBuilder& out) {
                out.setInt(0, row);
                out.setText(1, QStringLiteral("E%1").arg(row));
                out.setText(2, u"I");
                out.setNull(3);
                out.setText(4, QStringLiteral("AAAR%1").arg(row));
            }));
    std::vector<QVariantList> snaps;
    // Names are padded to five digits and come in descending order: with 10000 views the first is
    // SCOTT.MV10000 and the last SCOTT.MV00001. The last one is also the group's only member in
    // the answer below, so it occurs in both lists.
    for (int i = 0; i < mviews; ++i)
        snaps.push_back({QStringLiteral("SCOTT.MV%1").arg(mviews - i, 5, 10, QLatin1Char('0'))});
    server.OnMatch("FROM ALL_SNAPSHOTS").Returns(zqtest::ResultSet("N VARCHAR2(61)", snaps));
    server.OnMatch("FROM ALL_REFRESH_CHILDREN WHERE ROWNER").Returns("N VARCHAR2(61)", {{"SCOTT.MV00001"}});
    // The space after ALL_REFRESH keeps this pattern from matching the query on
    // ALL_REFRESH_CHILDREN.
    server.OnMatch("FROM ALL_REFRESH WHERE")
        .Returns("NEXT_DATE DATE, INTERVAL VARCHAR2(200), ROLLBACK_SEG VARCHAR2(30), PUSH_DEFERRED_RPC VARCHAR2(1), "
                 "REFRESH_AFTER_ERRORS VARCHAR2(1)",
                 {{QVariant(), "SYSDATE + 1", QVariant(), "Y", "N"}});

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    // Free heap memory goes back to the system before each of the two readings, so that both are
    // taken in the same state.
    malloc_trim(0);
    const long heapBefore = long(bench::allocatedBytes() / 1024);
    QWidget* log = nullptr;
    // The events are processed inside the timed call, so work the editor has queued, such as its
    // first paint, counts too.
    const double firstScreen = bench::timed([&] {
        log = OpenObject(conn->Session(), 62, "SCOTT", "EMP", omData, false, 0);
        QApplication::processEvents();
    });
    malloc_trim(0);
    printf("log editor on a log of %lld rows: first screen %.2f ms, heap %ld KB more than before\n", logRows,
           firstScreen, long(bench::allocatedBytes() / 1024) - heapBefore);
    if (log)
        log->close();
    // processEvents called outside a running event loop leaves deferred deletions pending, so they
    // are sent by hand. Without this, closed editors would pile up over the runs, each with its
    // list of views.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server.ClearJournal();

    std::vector<double> open;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        QWidget* editor = nullptr;
        open.push_back(bench::timed([&] {
            editor = OpenObject(conn->Session(), 63, "SCOTT", "G1", omDefine, false, 0);
            QApplication::processEvents();
        }));
        // A failed open has no window to close. It is counted, and one is enough to make the exit
        // status 1.
        if (!editor) {
            ++failed;
            continue;
        }
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        server.ClearJournal();
    }
    // With zero runs there are no times to take a median of, so 0 is printed.
    printf("refresh group editor with %d materialized views, %d opens (%d failed): median %.2f ms\n", mviews, runs,
           failed, open.empty() ? 0.0 : bench::median(open));
    // The connection's enclosing window is closed and its deletion carried out here, while the
    // main window and the server still exist; as locals they are destroyed when main returns.
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return log && failed == 0 ? 0 : 1;
}
