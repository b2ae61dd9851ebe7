// The test-data generator's normal run into a 10-column table of the scripted test server: rows
// bound and inserted one statement each on the connection's wait, a COMMIT every 10,000 rows.
// Prints rows per second, the longest gap between two turns of the event loop (the event
// dispatcher's wake-ups: the wait turns the loop for painting and Esc, not for timers) and the
// memory held before and after (the server's journal is emptied at each
// commit: what stays is the run's). Aim: at least 50,000 rows per second, no gap over 100 ms,
// memory flat.
// Usage: bench_datagen [rows, 1000000 by default]

#include "datamove/zqdatarun.h"
#include "support/testserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QElapsedTimer>
#include <QAbstractEventDispatcher>
#include <cstdio>

namespace {

TColParams Column(const QString& name, const char* type, int length, TSetType kind)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.Length = length;
    c.SetType = kind;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 1000000;

    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();
    db.SetAutoCommit(false);

    std::vector<TColParams> columns;
    TColParams id = Column("ID", "NUMBER", 10, stSeqNum);
    id.NumFrom = 1;
    id.Marume = 1;
    columns.push_back(id);
    TColParams amount = Column("AMOUNT", "NUMBER", 10, stRandNum);
    amount.Scale = 2;
    amount.NumTo = 10000;
    columns.push_back(amount);
    for (int kind : {0, 2, 5, 6}) {
        TColParams s = Column(QStringLiteral("S%1").arg(kind), "VARCHAR2", 30, stRandStr);
        s.StrType = kind;
        s.NullPar = 5;
        columns.push_back(s);
    }
    TColParams when = Column("ORDERED", "DATE", 7, stRandDate);
    when.DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    when.DateTo = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    columns.push_back(when);
    TColParams status = Column("STATUS", "CHAR", 1, stIn);
    status.Variable = {"N", "S", "C"};
    columns.push_back(status);
    TColParams created = Column("CREATED", "DATE", 7, stVar);
    created.Variable = {"SYSDATE"};
    columns.push_back(created);
    TColParams day = Column("DAY", "DATE", 7, stSeqDate);
    day.DateFrom = when.DateFrom;
    columns.push_back(day);

    TDataGenRandom random;
    random.SetSeed(7);
    TDataGenRunHooks hooks;
    hooks.Log = [&server](const QString& line) {
        if (line.endsWith(QStringLiteral("件的数据确定")))
            server.ClearJournal();
    };
    hooks.AskGoOn = [](const QString&, const QString&, bool&) { return false; };
    TDataGenRun run(db, columns, random, hooks);
    run.Schema = "BENCH";
    run.Table = "ORDERS";
    run.CommitEvery = 10000;

    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    const QMetaObject::Connection turns = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
        [&] { longestGap = std::max(longestGap, sinceTurn.restart()); });
    const double before = bench::allocatedBytes();
    sinceTurn.start();
    QElapsedTimer timer;
    timer.start();
    const int written = run.ExecuteNormal(rows);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    longestGap = std::max(longestGap, sinceTurn.elapsed());
    QObject::disconnect(turns);
    server.ClearJournal();
    const double after = bench::allocatedBytes();
    std::printf("%d rows of %zu columns: %.2f s, %.0f rows/s; longest event-loop gap %lld ms; memory held %.1f MB "
                "before, %.1f MB after\n",
                written, columns.size(), seconds, double(written) / seconds, longestGap, before / 1e6, after / 1e6);
    return written == rows ? 0 : 1;
}
