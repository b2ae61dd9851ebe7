// The table access matrix's text work: normalising and deduplicating statements of 1 KB (a fifth
// of them distinct), and deriving the marks of canned plans. Printed: MB/s of the normaliser with
// the dedupe, and plan rows per second of the derivation, with the processor time and the
// machine's load. Aim: the normaliser with the dedupe at 100 MB/s or more, the derivation of
// 10,000 plans under 1 s.
// Usage: bench_sqlcrud [statements] [plans]   (default 1000000 10000)

#include "sql/zqsqlcrud.h"
#include "benchtime.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int statements = argc > 1 ? atoi(argv[1]) : 1000000;
    const int plans = argc > 2 ? atoi(argv[2]) : 10000;
    const int distinct = std::max(1, statements / 5);

    // Statements of about 1 KB: a distinct shape per number below distinct, literals varying per copy.
    QElapsedTimer clock;
    const double cpuBefore = bench::processCpuMs();
    qint64 bytes = 0;
    qint64 normaliseNs = 0;
    TStatementSet set;
    QString normalized;
    for (int i = 0; i < statements; ++i) {
        QString sql = QStringLiteral("SELECT O.ORDER_ID, O.STATUS, C.NAME, C.CITY_%1 FROM ORDERS O, CUSTOMERS C WHERE ")
                          .arg(i % distinct);
        for (int k = 0; k < 12; ++k)
            sql += QStringLiteral("O.AMOUNT_2023 > %1 AND C.NAME = 'N''%2' AND /* 42 */ O.REGION = :B1 AND ").arg(i).arg(i * 7);
        sql += QStringLiteral("1 = 1");
        bytes += sql.size() * 2;
        clock.start();
        NormalizeLiterals(sql, normalized);
        set.Add(normalized);
        normaliseNs += clock.nsecsElapsed();
    }

    QList<TPlanRow> plan;
    plan << TPlanRow{0, "UPDATE STATEMENT", "", "", ""} << TPlanRow{1, "UPDATE", "", "SCOTT", "ORDERS"};
    for (int i = 0; i < 8; ++i)
        plan << TPlanRow{2, "TABLE ACCESS", i % 2 ? "FULL" : "BY INDEX ROWID", "SCOTT", QStringLiteral("T%1").arg(i)}
             << TPlanRow{3, "INDEX", "RANGE SCAN", "SCOTT", QStringLiteral("I%1").arg(i)};
    const TCrudTables tables{false, {"T1", "T3", "ORDERS", "T7"}};
    qint64 rows = 0;
    clock.start();
    for (int i = 0; i < plans; ++i)
        rows += DeriveCrudRows(QStringLiteral("UPDATE ORDERS SET STATUS = 0"), plan, QStringLiteral("SCOTT"), tables).size();
    const double deriveMs = clock.nsecsElapsed() / 1e6;

    const double cpuMs = bench::processCpuMs() - cpuBefore;
    std::printf("sql crud: %d statements of 1 KB, %lld distinct after normalising (load %.1f)\n", statements,
                qlonglong(set.Texts().size()), bench::loadAverage());
    std::printf("  normalise and dedupe: %.0f ms, %.0f MB/s\n", normaliseNs / 1e6,
                bytes / 1048576.0 / (normaliseNs / 1e9));
    std::printf("  processor time of the whole run (building the statements included): %.0f ms\n", cpuMs);
    std::printf("  derivation: %d plans of %lld rows in %.1f ms, %.0f plan rows/s (%lld matrix rows)\n", plans,
                qlonglong(plan.size()), deriveMs, plans * double(plan.size()) / (deriveMs / 1000.0), rows);
    return set.Texts().size() == qsizetype(distinct) ? 0 : 1;
}
