// Fetch speed and memory of the data-access layer: a query of 10 columns (numbers, short strings,
// dates) from the scripted test server, fetched whole into a data set, at three row counts, so
// that time and memory per row can be seen to stay flat as the count grows.
// Usage: bench_fetch [largest row count, 1000000 by default]
//
// Prints, per row count: seconds, rows per second, bytes the data set holds per row, and that
// against the raw size of the values (8 bytes per number and date, the UTF-8 bytes of a text).

#include "factrows.h"
#include "platform/zqdb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();

    std::printf("%10s %10s %14s %14s %10s %12s\n", "rows", "seconds", "rows/second", "bytes/row", "raw/row",
                "held/raw");
    const qint64 most = argc > 1 ? std::max(4LL, QString(argv[1]).toLongLong()) : 1000000;
    for (qint64 rows : {most / 4, most / 2, most}) {
        const QString sql = bench::factsQuery(server, rows);
        TADQuery q(&db);
        q.SetSQL(sql);
        const auto start = std::chrono::steady_clock::now();
        q.Open();
        q.FetchAll();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (q.RecordCount() != rows) {
            std::fprintf(stderr, "fetched %d rows instead of %lld\n", q.RecordCount(), rows);
            return 1;
        }
        const double held = double(q.Records().bytesHeld()) / double(rows);
        const double raw = bench::rawBytes(rows);
        std::printf("%10lld %10.3f %14.0f %14.1f %10.1f %12.2f\n", rows, seconds, double(rows) / seconds, held, raw,
                    held / raw);
    }
    return 0;
}
