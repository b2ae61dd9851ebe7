// The record-per-row data grid over a large result: 10 columns from the scripted test server in a
// real grid (offscreen), at three row counts so that each figure can be seen to grow linearly.
//
// Prints, per row count, in milliseconds: the first screen painted after the query opens; the
// scroll to the last row (Ctrl+End, which fetches everything), the median of five with the
// fastest and the slowest, against a plain fetch of the same rows into a data set, with the most
// paints of the grid while one of them fetched (the rows shown stay the same until the end: the
// count must not grow with the rows) and its longest interval between two turns of the event
// loop; select-all, with the memory it took per selected record; and the copy of every selected
// record as clipboard text.
// Usage: bench_dbgrid [largest row count, 1000000 by default]

#include "benchenv.h"
#include "factrows.h"
#include "gridtimes.h"

#include "controls/zqdbgrid.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();

    std::printf("%9s %12s %12s %15s %12s %9s %7s %9s %14s %12s %12s\n", "rows", "first paint", "to last",
                "(min-max)", "plain fetch", "to/plain", "paints", "loop gap", "select all", "bytes/rec", "copy all");
    const qint64 most = argc > 1 ? std::max(4LL, QString(argv[1]).toLongLong()) : 1000000;
    constexpr int kRuns = 5;
    for (qint64 rows : {most / 4, most / 2, most}) {
        const QString sql = bench::factsQuery(server, rows);

        double plain = 0;
        {
            TADQuery q(&db);
            q.SetSQL(sql);
            plain = bench::timed([&] {
                q.Open();
                q.FetchAll();
            });
        }

        TADQuery q(&db);
        q.SetSQL(sql);
        TzqDBGridV grid;
        grid.SetOptions(grid.Options() | dgMultiSelect);
        grid.resize(1000, 600);
        grid.show();
        std::vector<double> firstPaint, toLast;
        int paints = 0;
        double longestLoop = 0;
        for (int run = 0; run < kRuns; ++run) {
            if (run > 0) {
                grid.SetDataSet(nullptr);
                q.Close();
            }
            const bench::GridTimes times = bench::openAndGoToEnd(grid, q);
            if (q.RecordCount() != rows || q.RecNo() != rows) {
                std::fprintf(stderr, "at record %d of %d instead of the last of %lld\n", q.RecNo(), q.RecordCount(),
                             rows);
                return 1;
            }
            firstPaint.push_back(times.firstPaint);
            toLast.push_back(times.toLast);
            paints = std::max(paints, times.fetchPaints);
            longestLoop = std::max(longestLoop, times.longestLoop);
        }
        const double last = bench::median(toLast);

        const double before = bench::allocatedBytes();
        const double selectAll = bench::timed([&] {
            grid.selectAll();
            grid.viewport()->repaint();
        });
        const double perRecord = (bench::allocatedBytes() - before) / double(rows);

        QString text;
        const double copy = bench::timed([&] {
            text = grid.CopyText();
            QGuiApplication::clipboard()->setText(text);
        });
        if (text.count(QLatin1Char('\n')) != rows) {
            std::fprintf(stderr, "copied %lld lines instead of %lld\n", qint64(text.count(QLatin1Char('\n'))), rows);
            return 1;
        }
        grid.SetDataSet(nullptr);
        std::printf("%9lld %12.1f %12.1f %7.1f-%7.1f %12.1f %9.2f %7d %9.1f %14.1f %12.1f %12.1f\n", rows,
                    bench::median(firstPaint), last, bench::best(toLast), *std::max_element(toLast.begin(), toLast.end()),
                    plain, last / plain, paints, longestLoop, selectAll, perRecord, copy);
    }
    return 0;
}
