// The SQL capture's read of a trace folder: generated files of level-12 traces (WAIT, BINDS and
// STAT lines, long cursor numbers) holding a set of distinct statements, read with merge on as the
// capture window reads them (the event loop turned after every block), then the list filled.
// Printed: MB/s of the read, the peak memory, the longest gap between two turns of the event loop
// and the time to the filled list.
// Usage: bench_tracecapture [total MB] [files] [distinct statements]   (default 1024 200 50000)

#include "controls/zqlistview.h"
#include "sql/zqtrace.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// One statement's block as a 12c server writes it with binds and waits: about 1.5 KB.
QByteArray Block(int statement, quint64 cursor, QRandomGenerator& rnd)
{
    // One cursor number serves the whole block, so its PARSE, BINDS, EXEC, WAIT, FETCH, STAT and
    // CLOSE lines all point back to the same PARSING IN CURSOR line.
    QByteArray b;
    const QByteArray c = QByteArray::number(cursor);
    b += "=====================\n";
    b += "PARSING IN CURSOR #" + c + " len=80 dep=0 uid=107 oct=3 lid=107 tim=" +
         QByteArray::number(rnd.generate64() % 100000000) + " hv=12345 ad='7ff1' sqlid='abcd'\n";
    b += "SELECT O.ORDER_ID, O.STATUS, C.NAME FROM ORDERS O, CUSTOMERS C\n";
    // The statement number goes into the column name (7 gives REGION_7), which makes the SQL text
    // differ. The hv, ad and sqlid values are the same in every block, so they cannot tell two
    // statements apart.
    b += "WHERE O.CUSTOMER_ID = C.CUSTOMER_ID AND O.REGION_" + QByteArray::number(statement) + " = :B1\n";
    b += "END OF STMT\n";
    b += "PARSE #" + c + ":c=12,e=15,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=2219297447,tim=1\n";
    b += "BINDS #" + c + ":\n Bind#0\n  oacdty=02 mxl=22(22) mxlc=00 mal=00 scl=00 pre=00\n"
         "  oacflg=03 fl2=1000000 frm=00 csi=00 siz=24 off=0\n  kxsbbbfp=7f0e value=" +
         QByteArray::number(rnd.bounded(100000)) + "\n";
    b += "EXEC #" + c + ":c=104,e=105,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=2219297447,tim=2\n";
    for (int w = 0; w < 6; ++w)
        b += "WAIT #" + c + ": nam='db file sequential read' ela= 312 file#=4 block#=" +
             QByteArray::number(rnd.bounded(1000000)) + " blocks=1 obj#=73181 tim=3\n";
    b += "FETCH #" + c + ":c=310,e=890,p=3,cr=42,cu=0,mis=0,r=15,dep=0,og=1,plh=2219297447,tim=4\n";
    b += "WAIT #" + c + ": nam='SQL*Net message from client' ela= 1402 driver id=1650815232 #bytes=1 p3=0 obj#=-1 tim=5\n";
    b += "STAT #" + c + " id=1 cnt=15 pid=0 pos=1 obj=0 op='HASH JOIN  (cr=42 pr=3 pw=0 time=880 us cost=9 size=1200 card=15)'\n";
    b += "STAT #" + c + " id=2 cnt=15 pid=1 pos=1 obj=73181 op='TABLE ACCESS FULL ORDERS (cr=30 pr=3 pw=0 time=500 us)'\n";
    b += "CLOSE #" + c + ":c=0,e=2,dep=0,type=0,tim=6\n";
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 totalMB = argc > 1 ? atoll(argv[1]) : 1024;
    const int files = argc > 2 ? atoi(argv[2]) : 200;
    const int distinct = argc > 3 ? atoi(argv[3]) : 50000;

    QTemporaryDir dir;
    // The fixed seed makes the generated files the same on each run with the same arguments, so
    // two measurements read the same input.
    QRandomGenerator rnd(42);
    const qint64 perFile = totalMB * 1024 * 1024 / files;
    qint64 written = 0;
    // The counter runs on across the files, and the modulo below wraps it: with 50000 distinct
    // statements, block 50000 is statement 0 again. Repeats can therefore fall in a later file
    // than the first occurrence. At the end it is the number of blocks written.
    int statement = 0;
    for (int f = 0; f < files; ++f) {
        QFile out(dir.filePath(QStringLiteral("orcl_ora_%1.trc").arg(f)));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QByteArray head = "Trace file /u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_" + QByteArray::number(f) +
                          ".trc\n*** 2024-05-01T10:00:00.000000+08:00\n*** SESSION ID:(" + QByteArray::number(100 + f) +
                          ".4711) 2024-05-01T10:00:00.000010+08:00\n";
        QByteArray chunk = head;
        qint64 size = 0;
        // Only flushed chunks count towards the size, so a file ends just after a flush of a
        // little over 1 MiB. With the defaults perFile is 5368709 bytes: five chunks fall short of
        // it, a sixth passes it, and the file comes to about 6 MiB. The total is thus larger than
        // the MB asked for, and the rates use the bytes in written instead.
        while (size < perFile) {
            chunk += Block(statement++ % distinct, 140000000000ULL + rnd.bounded(1000000), rnd);
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                size += chunk.size();
                chunk.clear();
            }
        }
        // The chunk is empty here after a flush; it holds the header alone when perFile is 0 and
        // the loop never ran.
        out.write(chunk);
        written += size + chunk.size();
    }

    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0;
    qint64 longestGap = 0;
    // A gap runs from the end of one turn to the start of the next, so the time spent inside
    // processEvents is not part of it.
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTurn);
        QCoreApplication::processEvents();
        lastTurn = clock.nsecsElapsed();
        return true;
    };
    // All files are parsed into this one list, so a statement met in several files has to merge
    // into one item for the final count to be right.
    TTraceList list;
    // This lies before the 2024-05-01 time stamps in the generated headers.
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
    const double memoryBefore = bench::peakMemoryMB();
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList({QStringLiteral("*.trc")}, QDir::Files)) {
        turn();
        ParseTraceFile(f.filePath(), list, true, from, turn);
    }
    const double readMs = clock.nsecsElapsed() / 1e6;
    TzqListView view;
    for (const char* c : {"SID", "COUNT", "CPU", "ELAPSED", "DISK", "QUERY", "CURRENT", "ROWS", "SQL"})
        view.AddColumn(QString::fromLatin1(c));
    std::vector<TzqListItem> rows;
    rows.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        // The mask lets the event loop turn at rows 0, 1024, 2048 and so on, which keeps a long
        // fill from counting as one gap.
        if ((i & 1023) == 0)
            turn();
        rows.push_back({list.Item(i).FSID, TraceRowTexts(list.Item(i))});
    }
    view.SetItems(std::move(rows));
    // This last turn brings the time of SetItems into the longest gap.
    turn();
    const double filledMs = clock.nsecsElapsed() / 1e6;

    std::printf("trace capture: %.0f MB in %d files, %d statements (%d distinct asked)\n", written / 1048576.0, files,
                statement, distinct);
    std::printf("  read with merge: %.0f ms, %.0f MB/s\n", readMs, written / 1048576.0 / (readMs / 1000.0));
    std::printf("  items: %d, peak memory %.0f MB (%.0f MB before the read)\n", list.Count(), bench::peakMemoryMB(),
                memoryBefore);
    std::printf("  longest event-loop gap: %.1f ms; list filled after %.0f ms\n", longestGap / 1e6, filledMs);
    // A small run may write fewer blocks than the distinct statements asked for; then each block
    // is its own statement and the expected count is the number of blocks.
    return list.Count() == std::min(distinct, statement) ? 0 : 1;
}
