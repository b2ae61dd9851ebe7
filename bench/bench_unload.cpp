// The table unload into loader files: a table of 10 mixed columns (numbers, texts with quotes and
// commas, a fixed-length text, dates and time stamps as the server's TO_CHAR gives them, a binary
// double, NULLs)
// from the scripted test server, unloaded into its control and data files; first a tenth of the
// rows, then all of them in rounds, each beside the data layer's own fetch of the same rows (read
// and dropped) just before it: the rate the unload is measured against, compared round by round
// since the load of a shared machine drifts. For each: rows per second, MB/s written, processor
// time, the machine's load and the peak memory, which stays flat when the rows are streamed.
// Aim: the unload at 80 % of the fetch rate or more (the median of the rounds), memory independent
// of the row count.
// Usage: bench_unload [rows] [rounds]

#include "app/zqdbwait.h"
#include "app/zqsession.h"
#include "datamove/zqunload.h"
#include "platform/recordstore.h"
#include "platform/zqdb.h"
#include "support/testserver.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include "benchenv.h"
#include "benchtime.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kColumns = "ID NUMBER(10), NAME VARCHAR2(40), CODE CHAR(4), AMOUNT NUMBER(12,2), CREATED DATE, "
                             "UPDATED TIMESTAMP(6), NOTE VARCHAR2(100), QTY NUMBER(9), RATE BINARY_DOUBLE, FLAG NVARCHAR2(1)";

// The data query's columns: the dates and time stamps come as texts.
const char* const kResult = "ID NUMBER(10), NAME VARCHAR2(40), CODE CHAR(4), AMOUNT NUMBER(12,2), CREATED VARCHAR2(20), "
                            "UPDATED VARCHAR2(30), NOTE VARCHAR2(100), QTY NUMBER(9), RATE BINARY_DOUBLE, FLAG NVARCHAR2(1)";

void Generate(qint64 row, zq::RowBuilder& out)
{
    static const QDateTime day(QDate(2020, 1, 1), QTime(0, 0));
    out.setInt(0, row + 1);
    out.setText(1, QStringLiteral("客户 \"O'Brien\", %1").arg(row));
    out.setText(2, QStringLiteral("C%1").arg(row % 1000, 3, 10, QLatin1Char('0')));
    out.setText(3, QString::number(row % 100000) + QStringLiteral(".25"));
    const QDateTime created = day.addDays(row % 3650).addSecs((row % 2) * 3723);
    out.setText(4, created.toString(QStringLiteral(" yyyy-MM-dd HH:mm:ss")));
    const QDateTime updated = day.addMSecs(row * 1000);
    out.setText(5, updated.toString(QStringLiteral(" yyyy-MM-dd HH:mm:ss.")) + QString::number(row % 1000 * 123000).rightJustified(9, u'0'));
    if (row % 4)
        out.setText(6, QStringLiteral("a note of some length for row %1, with a comma").arg(row));
    out.setInt(7, row % 97);
    out.setFloat(8, row / 7.0);
    out.setText(9, row % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 rows = argc > 1 ? atoll(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT").Table("BIG", kColumns).Table("SMALL", kColumns);
    const QString select = QStringLiteral("SELECT \"ID\",\"NAME\",\"CODE\",\"AMOUNT\",TO_CHAR(\"CREATED\", 'SYYYY-MM-DD "
                                          "HH24:MI:SS'),TO_CHAR(\"UPDATED\", 'SYYYY-MM-DD HH24:MI:SS.FF9'),\"NOTE\","
                                          "\"QTY\",\"RATE\",\"FLAG\" FROM \"SCOTT\".");
    server.On(select + QStringLiteral("\"BIG\"")).Returns(zqtest::ResultSet::Generated(kResult, rows, Generate));
    server.On(select + QStringLiteral("\"SMALL\"")).Returns(zqtest::ResultSet::Generated(kResult, rows / 10, Generate));

    TzqSession session;
    session.Logon(QStringLiteral("ORCL"), QStringLiteral("SCOTT"), QStringLiteral("tiger"), 0);
    QTemporaryDir out;
    TUnloadOptions options;
    options.Folder = out.path() + QLatin1Char('/');

    // The data layer's own rate: every row fetched as the unload fetches it, and dropped.
    TADQuery q(&session.dbsMain);
    q.UpdateOptions.ReadOnly = true;
    q.FetchOptions.Unidirectional = true;
    q.FetchOptions.ReadAhead = true;
    q.FetchOptions.RowsetSize = 1000;
    q.SetSQL(select + QStringLiteral("\"BIG\""));
    bool ok = true;
    const auto fetch = [&] {
        qint64 fetched = 0;
        const double cpu = bench::processCpuMs();
        const double ms = bench::timed([&] {
            DbWait(session.dbsMain, [&] {
                for (q.Open(); !q.Eof(); q.Next())
                    ++fetched;
            });
            q.Close();
        });
        const double rate = fetched / (ms / 1000.0);
        printf("  data layer fetch of %lld rows (machine load %.1f): %.0f ms, %.0f rows/s, processor %.0f ms\n", fetched,
               bench::loadAverage(), ms, rate, bench::processCpuMs() - cpu);
        ok = ok && fetched == rows;
        return rate;
    };
    const auto unload = [&](const char* table, qint64 expected, double fetchRate) {
        const QString entry = QStringLiteral("SCOTT.") + QLatin1String(table);
        qint64 written = 0;
        double cpu = bench::processCpuMs();
        const double ms = bench::timed([&] { written = UnloadTable(session, entry, options); });
        cpu = bench::processCpuMs() - cpu;
        const QFileInfo data(options.Folder + entry + QStringLiteral(".DAT"));
        const double mb = data.size() / 1048576.0;
        const double share = 100.0 * written / (ms / 1000.0) / fetchRate;
        printf("  unload of %lld rows: %.0f ms, %.0f rows/s (%.0f %% of the fetch), processor %.0f ms, %.1f MB at %.1f "
               "MB/s, peak memory %.1f MB\n",
               written, ms, written / (ms / 1000.0), share, cpu, mb, mb / (ms / 1000.0), bench::peakMemoryMB());
        ok = ok && data.exists() && written == expected;
        return share;
    };

    printf("unload of a table of 10 columns into its control and data files, beside the fetch of %lld rows:\n", rows);
    unload("SMALL", rows / 10, fetch());
    std::vector<double> shares;
    for (int round = 0; round < rounds; ++round)
        shares.push_back(unload("BIG", rows, fetch()));
    printf("unload of %lld rows at %.0f %% of the fetch rate (median of %d rounds)\n", rows, bench::median(shares), rounds);
    if (!server.Unanswered().isEmpty())
        printf("  unanswered: %s\n", qPrintable(server.Unanswered().join(QStringLiteral("; "))));
    return ok ? 0 : 1;
}
