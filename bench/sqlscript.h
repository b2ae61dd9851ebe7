/*
 * Builds a reproducible list of SQL and PL/SQL statements of roughly a wanted size, as input to be
 * timed, and turns a character count and a duration into a throughput figure.
 */
#pragma once
// The large mixed SQL and PL/SQL script that the text-service benchmarks work on.

#include <QRandomGenerator>
#include <QStringList>

namespace bench {

// Statements of every kind the editors hold, with comments, quotes and PL/SQL blocks.
inline QStringList generateStatements(qsizetype bytes)
{
    // The fixed seed gives the same statements on every run, so timings of different runs can be
    // compared.
    QRandomGenerator random(42);
    QStringList statements;
    qsizetype total = 0;
    // The size is tested before each statement, so the last one may pass the limit; a limit of 0
    // or less gives an empty list.
    for (int n = 0; total < bytes; ++n) {
        const QString t = QStringLiteral("TAB%1").arg(random.bounded(1000));
        const QString c = QStringLiteral("COL%1").arg(random.bounded(100));
        QString s;
        switch (n % 5) {
        case 0:
            // The first arg puts the number in %1; c and t then go in together as %2 and %3. The %
            // in 'X%' is left alone, as no digit follows it.
            s = QStringLiteral("-- report %1\r\nSELECT A.%2, B.NAME N, COUNT(*) CNT /* total */\r\n"
                               "  FROM %3 A, SCOTT.DEPT B\r\n WHERE A.ID = B.ID AND A.%2 LIKE 'X%'\r\n"
                               " GROUP BY A.%2, B.NAME HAVING COUNT(*) > 1\r\n ORDER BY 1 DESC;")
                    .arg(n).arg(c, t);
            break;
        case 1:
            s = QStringLiteral("INSERT INTO %1 (ID, %2, NOTE) VALUES (%3, 'it''s -- no comment', "
                               "TO_DATE('2024/01/01', 'YYYY/MM/DD'));")
                    .arg(t, c).arg(n);
            break;
        case 2:
            s = QStringLiteral("UPDATE %1 SET %2 = %2 + 1, NOTE = 'a;b' /* why */ WHERE ID = %3;")
                    .arg(t, c).arg(n);
            break;
        case 3:
            s = QStringLiteral("REM block %1\r\nDECLARE\r\n  V NUMBER := 0;\r\nBEGIN\r\n"
                               "  FOR R IN (SELECT %2 FROM %3) LOOP\r\n    IF R.%2 > 0 THEN\r\n"
                               "      V := V + R.%2; -- sum\r\n    ELSE\r\n      NULL;\r\n    END IF;\r\n"
                               "  END LOOP;\r\nEXCEPTION\r\n  WHEN OTHERS THEN NULL;\r\nEND;\r\n/")
                    .arg(n).arg(c, t);
            break;
        default:
            s = QStringLiteral("DELETE FROM %1 T1 WHERE NOT EXISTS (SELECT 1 FROM %2 T2 WHERE T2.ID = T1.ID)\r\n"
                               "/* multi-line\r\n   comment */;")
                    .arg(t, t);
        }
        total += s.size() + 2;
        statements << s;
    }
    return statements;
}

inline double rate(qsizetype chars, qint64 nanoseconds)
{
    // Millions of characters per second: 5,000,000 characters in 250,000,000 ns give 5 / 0.25 =
    // 20. The time must not be 0.
    return double(chars) / 1e6 / (double(nanoseconds) / 1e9);
}

} // namespace bench
