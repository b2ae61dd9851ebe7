// Fetch speed and memory of the data-access layer: a query of 10 columns (numbers, short strings,
// dates) from the scripted test server, fetched whole into a data set, at three row counts, so
// that time and memory per row can be seen to stay flat as the count grows.
//
// Prints, per row count: seconds, rows per second, bytes the data set holds per row, and that
// against the raw size of the values (8 bytes per number and date, the UTF-8 bytes of a text).

#include "platform/zqdb.h"
#include "support/testserver.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char* const kCodes[] = {"A1", "B22", "C333", "D4444", "E55555", "F6", "G77", "H888"};
const char* const kNames[] = {"Zhang San", "Li Si", "Wang Wu", "Zhao Liu", "Sun Qi", "Zhou Ba", "Wu Jiu"};
const char* const kCities[] = {"Beijing", "Shanghai", "Shenzhen", "Hangzhou", "Chengdu", "Wuhan"};
char g_prices[100][16];

template <size_t N>
const char* pick(const char* const (&pool)[N], qint64 row)
{
    return pool[row % qint64(N)];
}

const qint64 kBase = zq::ToMicros(QDate(2020, 1, 1), QTime(0, 0));

// The rows: what they hold and their raw size.
double rawBytes(qint64 rows)
{
    double total = 0;
    for (qint64 r = 0; r < rows; ++r)
        total += 7 * 8 + std::strlen(pick(kCodes, r)) + std::strlen(pick(kNames, r)) + std::strlen(pick(kCities, r));
    return total / double(rows);
}

void generate(qint64 r, zq::RowBuilder& out)
{
    out.setInt(0, r + 1);
    out.setInt(1, r % 1000);
    const char* price = g_prices[r % 100];
    out.setUtf8(2, price, qsizetype(std::strlen(price)));
    out.setFloat(3, double(r % 37) / 8.0);
    for (int c = 0; c < 3; ++c) {
        const char* text = c == 0 ? pick(kCodes, r) : c == 1 ? pick(kNames, r) : pick(kCities, r);
        out.setUtf8(4 + c, text, qsizetype(std::strlen(text)));
    }
    out.setMicros(7, kBase + r * 1000000);
    out.setMicros(8, kBase + r * 60000000);
    if (r % 10) // some NULLs
        out.setMicros(9, kBase + (r % 3650) * 86400000000LL);
}

} // namespace

int main()
{
    for (int i = 0; i < 100; ++i)
        std::snprintf(g_prices[i], sizeof g_prices[i], "%d.%02d", 1000 + i * 7, i);

    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();

    std::printf("%10s %10s %14s %14s %10s %12s\n", "rows", "seconds", "rows/second", "bytes/row", "raw/row",
                "held/raw");
    for (qint64 rows : {250000LL, 500000LL, 1000000LL}) {
        const QString sql = QStringLiteral("SELECT * FROM FACTS WHERE ROWNUM <= %1").arg(rows);
        server.On(sql).Returns(zqtest::ResultSet::Generated(
            "ID NUMBER(10) NOT NULL, QTY NUMBER(9), PRICE NUMBER(12,2), RATE BINARY_DOUBLE, CODE VARCHAR2(10), "
            "NAME VARCHAR2(20), CITY VARCHAR2(12), CREATED DATE, UPDATED DATE, DUE DATE",
            rows, generate));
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
        const double raw = rawBytes(rows);
        std::printf("%10lld %10.3f %14.0f %14.1f %10.1f %12.2f\n", rows, seconds, double(rows) / seconds, held, raw,
                    held / raw);
    }
    return 0;
}
