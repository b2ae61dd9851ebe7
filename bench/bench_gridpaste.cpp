// Paste of clipboard text as new records: lines of 10 TAB-separated values (numbers, texts, a
// quoted text with a TAB, dates, empty values) pasted into a grid over an empty result of the
// scripted test server, at three line counts so that the time can be seen to grow linearly.
//
// Prints, per line count, in milliseconds: the whole paste (parsing, the records filled and
// posted one by one, each INSERT through the data layer to the test server) and the parsing alone.
// Then the transposed grid over a query of 1,000,000 records: the first screen painted after the
// query opens, and the scroll to the last record.
// Usage: bench_gridpaste [largest line count, 100000 by default] [records of the transposed grid]

#include "benchenv.h"
#include "factrows.h"
#include "gridtimes.h"

#include "controls/zqdbgrid.h"
#include "platform/zqdb.h"
#include "support/testserver.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    zqtest::TestServer server;
    const QString columns = "ID NUMBER(10), QTY NUMBER(9), PRICE NUMBER(12,2), CODE VARCHAR2(10), NAME VARCHAR2(20), "
                            "NOTE VARCHAR2(40), CITY VARCHAR2(12), CREATED DATE, UPDATED DATE, DUE DATE";
    server.On("SELECT * FROM T").Returns(columns);
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();
    db.SetAutoCommit(false);

    std::printf("%9s %12s %12s\n", "lines", "paste", "parse");
    const int most = argc > 1 ? std::max(4, atoi(argv[1])) : 100000;
    const int records = argc > 2 ? std::max(1, atoi(argv[2])) : 1000000;
    for (int lines : {most / 4, most / 2, most}) {
        QString text;
        for (int r = 0; r < lines; ++r)
            text += QStringLiteral("%1\t%2\t%3.%4\tC%5\tName %6\t\"tab\there %7\"\tBeijing\t2024/01/%8 10:20:30\t\t"
                                   "2025/12/31\r\n")
                        .arg(r + 1)
                        .arg(r % 1000)
                        .arg(1000 + r % 77)
                        .arg(r % 100, 2, 10, QLatin1Char('0'))
                        .arg(r % 500)
                        .arg(r)
                        .arg(r)
                        .arg(1 + r % 28, 2, 10, QLatin1Char('0'));
        const double parse = bench::timed([&] { (void)ParseGridPaste(text); });

        TADQuery q(&db);
        q.SetSQL("SELECT * FROM T");
        q.Open();
        TzqDBGridV grid;
        grid.resize(1000, 600);
        grid.SetDataSet(&q);
        grid.show();
        const double paste = bench::timed([&] { grid.PasteRecords(text); });
        if (q.RecordCount() != lines + 1) {
            std::fprintf(stderr, "%d records instead of %d\n", q.RecordCount(), lines + 1);
            return 1;
        }
        q.Cancel();
        grid.SetDataSet(nullptr);
        db.Rollback();
        server.ClearJournal();
        std::printf("%9d %12.1f %12.1f\n", lines, paste, parse);
    }

    TADQuery q(&db);
    q.SetSQL(bench::factsQuery(server, records));
    TzqDBGridH grid;
    grid.resize(1000, 600);
    grid.show();
    const bench::GridTimes times = bench::openAndGoToEnd(grid, q);
    if (q.RecNo() != records) {
        std::fprintf(stderr, "at record %d instead of the last\n", q.RecNo());
        return 1;
    }
    std::printf("transposed grid, %d records: first paint %.1f ms, to the last record %.1f ms\n", records,
                times.firstPaint, times.toLast);
    grid.SetDataSet(nullptr);
    return 0;
}
