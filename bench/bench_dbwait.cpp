// What the wait for database calls costs: a query of 6 columns from the scripted test server,
// walked record by record (each record's values read, as a list that shows them does) once on the
// calling thread, once inside DbWait (every round trip on a worker thread while this thread waits,
// the rows moved into the data set afterwards), and once inside DbWait reading ahead (the next
// round trip runs while this thread goes through the rows of the last), at two rowset sizes.
// Prints the medians of the time on the clock and of the process's processor time.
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

    std::printf("%lld rows, median of %d runs, ms on the clock (processor)\n%8s %18s %18s %18s\n", rows, runs,
                "rowset", "direct", "DbWait", "DbWait read ahead");
    enum Mode { Direct, Wait, Ahead };
    for (int rowset : {100, 1000}) {
        auto walk = [&](Mode mode, double& cpu) {
            TADQuery q(&db);
            q.SetSQL("SELECT * FROM FACTS");
            q.FetchOptions.RowsetSize = rowset;
            q.FetchOptions.ReadAhead = mode == Ahead;
            qint64 sum = 0;
            const double before = bench::processCpuMs();
            const double ms = bench::timed([&] {
                auto all = [&] {
                    for (q.Open(); !q.Eof(); q.Next())
                        sum += q.Records().intAt(q.RecNo() - 1, 0) + q.Records().bytesAt(q.RecNo() - 1, 2).size();
                };
                if (mode == Direct)
                    all();
                else
                    DbWait(db, all);
            });
            cpu = bench::processCpuMs() - before;
            if (q.RecordCount() != rows || sum < rows)
                std::fprintf(stderr, "fetched %d rows instead of %lld\n", q.RecordCount(), rows);
            return ms;
        };
        std::vector<double> wall[3], cpu[3];
        for (int i = 0; i < runs; ++i)
            for (Mode m : {Direct, Wait, Ahead}) {
                double c = 0;
                wall[m].push_back(walk(m, c));
                cpu[m].push_back(c);
            }
        std::printf("%8d", rowset);
        for (Mode m : {Direct, Wait, Ahead})
            std::printf(" %9.1f (%6.1f)", bench::median(wall[m]), bench::median(cpu[m]));
        std::printf("\n");
    }
    return 0;
}
