// The index adviser's analysis without a window: a generated dictionary of tables with many
// columns and three indexes each, and a statement joining some of them with many WHERE conditions.
// Printed: the analysis time, the dictionary calls, and the proposals per table, for the given
// condition count and its double (the time should grow about linearly).
// Usage: bench_indexadviser [tables] [columns] [joined] [conditions]   (default 500 200 30 120)

#include "monitor/zqindexadv.h"
#include "sqltext/zqparselist.h"
#include "sqltext/zqsqlparse.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <cstdlib>

// The generated dictionary is built once and shared by both rounds, so the number of conditions is
// all that differs between the two printed lines.
int main(int argc, char** argv)
{
    const int tableCount = argc > 1 ? atoi(argv[1]) : 500;
    const int columnCount = argc > 2 ? atoi(argv[2]) : 200;
    const int joined = argc > 3 ? atoi(argv[3]) : 30;
    const int conditions = argc > 4 ? atoi(argv[4]) : 120;

    QSet<QString> tables;
    // The zero character cannot occur in a name, so it keeps table and column apart in one key.
    // The defaults give 500 x 200 = 100,000 keys, all made before any clock starts.
    QSet<QString> columns; // table \0 column
    for (int t = 0; t < tableCount; ++t) {
        tables.insert(QStringLiteral("T%1").arg(t));
        for (int c = 0; c < columnCount; ++c)
            columns.insert(QStringLiteral("T%1").arg(t) + QChar(0) + QStringLiteral("C%1").arg(c));
    }
    int calls = 0;
    // Plays the database for the analysis: it tells the statements apart by their text and reads
    // the table from parameter 1 and the column from parameter 2. A name not in the sets gets no
    // rows, which stands for "does not exist"; so does a statement it does not know, though that
    // still counts as a call.
    const TzqQueryFunc query = [&](const QString& sql, const QVariantList& p) {
        ++calls;
        TzqQueryRows rows;
        const QString table = p.value(1).toString();
        if (sql == kAdvTableSQL) {
            if (tables.contains(table))
                rows << QVariantList{QStringLiteral("TABLE")};
        } else if (sql == kAdvColumnSQL) {
            if (columns.contains(table + QChar(0) + p.value(2).toString()))
                rows << QVariantList{p.value(2)};
        } else if (sql == kAdvIndexColumnsSQL) {
            // Every index is said to cover C1 and C2, whatever its name, so the three indexes of a
            // table look alike in their columns.
            rows << QVariantList{QStringLiteral("C1")} << QVariantList{QStringLiteral("C2")};
        } else if (sql.startsWith(QLatin1String("SELECT I.OWNER"))) {
            // T7, for example, gets T7_I0, T7_I1 and T7_I2.
            for (int i = 0; i < 3; ++i)
                rows << QVariantList{QStringLiteral("SCOTT"), table + QStringLiteral("_I%1").arg(i), QStringLiteral("NONUNIQUE"),
                                     QStringLiteral("NORMAL"), QStringLiteral("VISIBLE")};
        }
        return rows;
    };

    for (const int n : {conditions, conditions * 2}) {
        QStringList from, where;
        // One argument fills both markers, giving "T3 A3". Tables numbered from the table count
        // upwards are not in the dictionary, so the joined count should not exceed it.
        for (int t = 0; t < joined; ++t)
            from << QStringLiteral("T%1 A%1").arg(t);
        // The conditions go round the joined tables in turn: number 35 becomes A5.C35 = 35. With
        // the defaults each table gets 4 conditions, and 8 in the doubled round. All compare a
        // column with a constant; none links two tables.
        for (int i = 0; i < n; ++i)
            where << QStringLiteral("A%1.C%2 = %3").arg(i % joined).arg(i % columnCount).arg(i);
        const QString sql = QStringLiteral("SELECT * FROM ") + from.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                            where.join(QStringLiteral(" AND "));
        TzqParseList cols, parsedTables, orderBy;
        QStringList whereTokens, groupBy, having;
        QString view;
        // Parsing is done before the clock starts, so only the analysis is measured. The lists it
        // fills are new in each round, and nothing carries over.
        ParseSQL(sql, cols, parsedTables, orderBy, whereTokens, groupBy, having, QStringLiteral("该SQL不能解析。"), view);
        calls = 0;
        QElapsedTimer clock;
        clock.start();
        TIndexAnalysis a;
        AnalyseIndexes(parsedTables, whereTokens, {}, 3, QStringLiteral("SCOTT"), 110200, query, a);
        const double ms = clock.nsecsElapsed() / 1e6;
        int proposals = 0;
        for (const TAdvTable& t : a.Proposals)
            proposals += int(t.Indexes.size());
        // With no proposals at all the average is printed as 0 instead of dividing by zero. The
        // "(limited)" mark shows that the analysis set its Limited flag, which matters when the
        // two times are compared.
        std::printf("index adviser: %d tables of %d columns, %d joined, %d conditions: %.1f ms, %d dictionary calls, "
                    "%.1f proposals per table%s\n",
                    tableCount, columnCount, joined, n, ms, calls,
                    a.Proposals.isEmpty() ? 0.0 : double(proposals) / a.Proposals.size(), a.Limited ? " (limited)" : "");
    }
    return 0;
}
