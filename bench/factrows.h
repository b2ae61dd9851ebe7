#pragma once
// The rows the data benchmarks fetch from the scripted test server: 10 columns (numbers, short
// strings, dates, some NULLs) of a table FACTS, generated straight into the fetching data set.

#include "support/testserver.h"

#include <cstdio>
#include <cstring>

namespace bench {

inline const char* const kCodes[] = {"A1", "B22", "C333", "D4444", "E55555", "F6", "G77", "H888"};
inline const char* const kNames[] = {"Zhang San", "Li Si", "Wang Wu", "Zhao Liu", "Sun Qi", "Zhou Ba", "Wu Jiu"};
inline const char* const kCities[] = {"Beijing", "Shanghai", "Shenzhen", "Hangzhou", "Chengdu", "Wuhan"};

template <size_t N>
const char* pick(const char* const (&pool)[N], qint64 row)
{
    return pool[row % qint64(N)];
}

inline const char* price(qint64 row)
{
    static char prices[100][16];
    static const bool filled = [] {
        for (int i = 0; i < 100; ++i)
            std::snprintf(prices[i], sizeof prices[i], "%d.%02d", 1000 + i * 7, i);
        return true;
    }();
    (void)filled;
    return prices[row % 100];
}

// The raw size of a row on average: 8 bytes per number and date, the UTF-8 bytes of a text.
inline double rawBytes(qint64 rows)
{
    double total = 0;
    for (qint64 r = 0; r < rows; ++r)
        total += 7 * 8 + std::strlen(pick(kCodes, r)) + std::strlen(pick(kNames, r)) + std::strlen(pick(kCities, r));
    return total / double(rows);
}

inline void generateFact(qint64 r, zq::RowBuilder& out)
{
    static const qint64 base = zq::ToMicros(QDate(2020, 1, 1), QTime(0, 0));
    out.setInt(0, r + 1);
    out.setInt(1, r % 1000);
    const char* p = price(r);
    out.setUtf8(2, p, qsizetype(std::strlen(p)));
    out.setFloat(3, double(r % 37) / 8.0);
    for (int c = 0; c < 3; ++c) {
        const char* text = c == 0 ? pick(kCodes, r) : c == 1 ? pick(kNames, r) : pick(kCities, r);
        out.setUtf8(4 + c, text, qsizetype(std::strlen(text)));
    }
    out.setMicros(7, base + r * 1000000);
    out.setMicros(8, base + r * 60000000);
    if (r % 10) // some NULLs
        out.setMicros(9, base + (r % 3650) * 86400000000LL);
}

// SELECT * FROM FACTS WHERE ROWNUM <= rows, answered with rows generated rows.
inline QString factsQuery(zqtest::TestServer& server, qint64 rows)
{
    const QString sql = QStringLiteral("SELECT * FROM FACTS WHERE ROWNUM <= %1").arg(rows);
    server.On(sql).Returns(zqtest::ResultSet::Generated(
        "ID NUMBER(10) NOT NULL, QTY NUMBER(9), PRICE NUMBER(12,2), RATE BINARY_DOUBLE, CODE VARCHAR2(10), "
        "NAME VARCHAR2(20), CITY VARCHAR2(12), CREATED DATE, UPDATED DATE, DUE DATE",
        rows, generateFact));
    return sql;
}

} // namespace bench
