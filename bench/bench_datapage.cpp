// The table editor's data page on a table of 1,000 columns (Oracle's limit) over 1,000,000 rows
// from the scripted test server, opened on the data page as "打开数据" opens it: the median time
// from the request to the first paint of the result grid, the memory the open kept (bounded by the
// rowsets fetched so far, not by the table), and the median time to rebuild the condition grid
// and the SELECT for the 1,000 columns.
// Usage: bench_datapage [columns] [rows] [runs]

#include "main/fmain.h"
#include "controls/zqdbgrid.h"
#include "controls/zqgrid.h"
#include "core/zqclient.h"
#include "frames/rdatapage.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "tables/ftable.h"

#include <QApplication>
#include <QElapsedTimer>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

namespace {

// Pads the number to four digits: 9 gives C0009 and 1000 gives C1000. The sort check in main and
// the C0001 of the dictionary table rely on this form.
QString Column(int i)
{
    return QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
}

} // namespace

// Opens the table editor afresh in each run and takes three figures from it: time to the first
// paint, memory kept by then, and time to rebuild the conditions and SELECT. The exit code is 1 as
// soon as one run failed.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int columns = argc > 1 ? atoi(argv[1]) : 1000;
    const qint64 rows = argc > 2 ? QString(argv[2]).toLongLong() : 1000000;
    const int runs = argc > 3 ? atoi(argv[3]) : 10;
    OciClientVersion = 1102000000;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
    server.Dictionary().User("SCOTT").Table("WIDE", "C0001 NUMBER");
    zqtest::ResultSet columnRows("COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(106), DATA_TYPE_OWNER VARCHAR2(30), "
                                 "DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, DATA_SCALE NUMBER, NN VARCHAR2(1), "
                                 "DATA_DEFAULT LONG, COMMENTS VARCHAR2(4000), CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1), "
                                 "VIRTUAL_COLUMN VARCHAR2(3)");
    QString resultColumns;
    for (int i = 1; i <= columns; ++i) {
        // Every third column is text, so C0003, C0006 and C0009 are VARCHAR2(40) and the others
        // NUMBER(10). The row generator below has to follow the same pattern, or its values would
        // not fit the declared types.
        const bool text = i % 3 == 0;
        columnRows.rows.push_back({Column(i), text ? "VARCHAR2" : "NUMBER", QVariant(), text ? 40 : 22,
                                   text ? QVariant() : QVariant(10), QVariant(), " ", QVariant(), QVariant(),
                                   text ? 40 : 0, text ? "B" : QVariant(), "NO"});
        resultColumns += Column(i) + (text ? QStringLiteral(" VARCHAR2(40), ") : QStringLiteral(" NUMBER(10), "));
    }
    // ROWID closes the list after the trailing comma of the last column, which puts it at index
    // `columns`, counted from zero.
    resultColumns += QStringLiteral("ROWID VARCHAR2(18)");
    server.OnMatch("^SELECT A.COLUMN_NAME, A.DATA_TYPE").Returns(columnRows);
    for (const char* empty : {"^SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE", "^SELECT OWNER, INDEX_NAME, UNIQUENESS",
                              "^SELECT OWNER, TRIGGER_NAME, STATUS"})
        server.OnMatch(empty).Returns("A VARCHAR2(30)");
    // Rows are computed from their number when asked for: row 0 holds 0 in C0001, 1 in C0002, text
    // in C0003 and 3 in C0004.
    server.OnMatch("ROWID FROM \"SCOTT\"\\.\"WIDE\"")
        .Returns(zqtest::ResultSet::Generated(resultColumns, rows, [columns](qint64 r, zq::RowBuilder& o) {
            for (int c = 0; c < columns; ++c) {
                // Here c counts from zero while the names count from one, hence the c + 1.
                if ((c + 1) % 3 == 0)
                    o.setText(c, u"文字列");
                else
                    o.setInt(c, r + c);
            }
            o.setText(columns, u"AAAAAAAAAAAAAAAAAA");
        }));

    TfrmMain main;
    main.resize(1200, 800);
    main.show();
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    std::vector<double> paint, rebuild, kept;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        bench::PaintWatch watch;
        const double before = bench::allocatedBytes();
        QElapsedTimer clock;
        // Started before the open, so the figure covers building the editor, its queries and the
        // first paint together.
        clock.start();
        auto* editor = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "WIDE", omData, false, 0));
        // A failed open adds no figures, so the lists can end up shorter than the number of runs.
        if (!editor || !editor->fraDataPage->fraData->qryData->Active()) {
            ++failed;
            if (editor)
                editor->close();
            continue;
        }
        // Item views paint on their viewport, so the filter has to sit there to see the paint
        // event.
        QWidget* grid = editor->fraDataPage->fraData->VisibleGrid()->viewport();
        grid->installEventFilter(&watch);
        // Turns the event loop by hand, as no exec() runs here. The 20 second limit keeps a grid
        // that never paints from hanging the benchmark.
        while (!watch.painted && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        paint.push_back(clock.nsecsElapsed() / 1e6);
        // Read before the rebuild below, so that its allocations are not charged to the open.
        kept.push_back((bench::allocatedBytes() - before) / 1048576.0);
        grid->removeEventFilter(&watch);

        TfraDataPage* page = editor->fraDataPage;
        QStringList names, types;
        // Starts at 1 to pass over the heading row, and leaves out rows without a name so that the
        // count can be compared with `columns`.
        for (int r = 1; r < editor->grdColumn->RowCount(); ++r)
            if (!editor->grdColumn->Cells(0, r).isEmpty()) {
                names << editor->grdColumn->Cells(0, r);
                types << editor->grdColumn->Cells(1, r);
            }
        page->grdWhere->SetCells(1, 5, "1");
        // Row 9 stands for C0009, so this entry must come out as ORDER BY C0009 DESC. It is set
        // before LoadColumns, and the check below therefore also shows that it survives the
        // reload.
        page->grdWhere->SetCells(6, 9, "1 DESC");
        QString sql;
        rebuild.push_back(bench::timed([&] {
            page->LoadColumns(names, types);
            sql = page->MakeDataSQL();
        }));
        if (names.size() != columns || !sql.contains(" ORDER BY C0009 DESC"))
            ++failed;
        editor->close();
        // Without a running event loop, processEvents() may leave deferred deletes waiting.
        // Sending them here keeps a closed editor from weighing on the next run's memory baseline.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The server lives in this process, so a journal growing from run to run would count in
        // the memory figures.
        server.ClearJournal();
    }
    printf("table editor's data page on %d columns x %lld rows, %d opens (%d failed):\n", columns, rows, runs, failed);
    // Empty when no editor opened, and then there is nothing to take a median of.
    if (!paint.empty()) {
        printf("  median open to the first screen of rows: %.1f ms (best %.1f)\n", bench::median(paint),
               bench::best(paint));
        printf("  median memory kept by the open, before scrolling: %.1f MB\n", bench::median(kept));
        printf("  median condition grid and SELECT rebuild: %.2f ms (best %.2f)\n", bench::median(rebuild),
               bench::best(rebuild));
    }
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed == 0 ? 0 : 1;
}
