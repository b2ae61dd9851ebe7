// What the wait for database calls costs: a query of 6 columns from the scripted test server,
// fetched whole into a data set once on the calling thread and once inside DbWait (every round
// trip on a worker thread while this thread waits in an event loop, the rows copied into the data
// set afterwards), at two rowset sizes.
// Usage: bench_dbwait [rows] [runs]

#include "app/zqdbwait.h"
#include "support/testserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 rows = argc > 1 ? QString(argv[1]).toLongLong() : 1000000;
    const int runs = argc > 2 ? QString(argv[2]).toInt() : 5;

    zqtest::TestServer server;
    server.On("SELECT * FROM FACTS").Returns(zqtest::ResultSet::Generated(
        "ID NUMBER(10), QTY NUMBER(9), NAME VARCHAR2(20), CITY VARCHAR2(12), CREATED DATE, RATE BINARY_DOUBLE", rows,
        [](qint64 r, zq::RowBuilder& o) {
            o.setInt(0, r + 1);
            o.setInt(1, r % 1000);
            o.setText(2, u"Zhang San");
            o.setText(3, u"Hangzhou");
            o.setMicros(4, zq::ToMicros(QDate(2020, 1, 1), QTime(0, 0)) + r * 1000000);
            o.setFloat(5, double(r % 37) / 8.0);
        }));
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();

    std::printf("%lld rows, median of %d runs\n%10s %12s %12s %10s\n", rows, runs, "rowset", "direct ms", "DbWait ms",
                "ratio");
    for (int rowset : {100, 1000}) {
        auto fetch = [&](bool wait) {
            TADQuery q(&db);
            q.SetSQL("SELECT * FROM FACTS");
            q.FetchOptions.RowsetSize = rowset;
            return bench::timed([&] {
                auto all = [&] {
                    q.Open();
                    q.FetchAll();
                };
                if (wait)
                    DbWait(db, all);
                else
                    all();
                if (q.RecordCount() != rows)
                    std::fprintf(stderr, "fetched %d rows instead of %lld\n", q.RecordCount(), rows);
            });
        };
        std::vector<double> direct, waited;
        for (int i = 0; i < runs; ++i) {
            direct.push_back(fetch(false));
            waited.push_back(fetch(true));
        }
        const double d = bench::median(direct), w = bench::median(waited);
        std::printf("%10d %12.1f %12.1f %10.2f\n", rowset, d, w, w / d);
    }
    return 0;
}
