// The deadlocks of alert logs: the layouts of several releases, marks, lines cut between chunks.

#include "monitor/zqalertlog.h"

#include "platform/textcodec.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Feeds the bytes in pieces as a file reader would; the last piece is shortened by std::min. The
// default of 1 MiB passes the small samples in one call. Finish has to follow the last Add, as it
// completes a final line without a line break. The chunk must be above zero or the loop would not
// end.
std::vector<TDeadLockItem> Scan(const QByteArray& bytes, qsizetype chunk = 1 << 20)
{
    TAlertLogScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        scanner.Add(bytes.constData() + at, std::min(chunk, bytes.size() - at));
    scanner.Finish();
    return scanner.Items;
}

// Only the first of the three messages names a file; the others stop after "file" and after
// "info".
const QByteArray kOld = "Thu Jan 10 10:00:01 2008\r\n"
                        "Thread 1 advanced to log sequence 12\r\n"
                        "Thu Jan 10 10:05:44 2008\r\n"
                        "ORA-00060: Deadlock detected. More info in file /u01/udump/orcl_ora_4711.trc.\r\n"
                        "Thu Jan 10 11:00:00 2008\r\n"
                        "ORA-00060: Deadlock detected. More info in file \r\n"
                        "ORA-00060: Deadlock detected. More info\r\n";
const QByteArray kIso = "ORA-00060: Deadlock detected. More info in file /diag/trace/orcl_ora_1.trc.\n"
                        "2020-03-01T12:00:00.123456+08:00\n"
                        "ORA-00060: Deadlock detected. More info in file /diag/trace/orcl_ora_2.trc\n"
                        "ORA-00060: Deadlock detected. More info in file /diag/trace/orcl_ora_3.trc";

TEST(AlertLog, DeadlocksAreFoundInEveryLayout)
{
    std::vector<TDeadLockItem> items = Scan(kOld);
    ASSERT_EQ(items.size(), 1u) << "a message cut short adds nothing";
    EXPECT_EQ(items[0].Date, "Thu Jan 10 10:05:44 2008");
    EXPECT_EQ(items[0].Path, "/u01/udump/orcl_ora_4711.trc");

    items = Scan(kIso);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Date, "") << "the first line has no time before it";
    EXPECT_EQ(items[0].Path, "/diag/trace/orcl_ora_1.trc");
    EXPECT_EQ(items[1].Date, "2020-03-01T12:00:00.123456+08:00");
    // The date is just the line before the message, whatever it holds, so here it is the previous
    // deadlock message. The path of a message ending in a period loses that period, and one
    // without it stays whole.
    EXPECT_EQ(items[2].Date, "ORA-00060: Deadlock detected. More info in file /diag/trace/orcl_ora_2.trc");
    EXPECT_EQ(items[2].Path, "/diag/trace/orcl_ora_3.trc") << "the last line without a line break";

    // A listener log holds no deadlocks.
    EXPECT_TRUE(Scan("10-JAN-2008 10:00:00 * (CONNECT_DATA=(SID=orcl)) * establish * orcl * 0\n").empty());
}

TEST(AlertLog, EveryChunkSizeGivesTheSameDeadlocks)
{
    const QByteArray all = kOld + kIso;
    const std::vector<TDeadLockItem> whole = Scan(all);
    // One from kOld and three from kIso. The joined text gives kIso's first message a line before
    // it, so dates are compared with the unsplit scan and not with the literals above.
    ASSERT_EQ(whole.size(), 4u);
    // The text up to the path, "ORA-00060: Deadlock detected. More info in file ", is 48
    // characters long, so 48 to 50 cut at and just behind its end, while the small sizes cut
    // inside every word.
    for (qsizetype chunk : {1, 2, 3, 7, 48, 49, 50}) {
        const std::vector<TDeadLockItem> parts = Scan(all, chunk);
        ASSERT_EQ(parts.size(), whole.size()) << chunk;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(parts[i].Date, whole[i].Date) << chunk;
            EXPECT_EQ(parts[i].Path, whole[i].Path) << chunk;
        }
    }
}

TEST(AlertLog, TheTextIsReadByItsMarkElseInTheLegacyCodePage)
{
    const QString text = QStringLiteral("星期四 2008\nORA-00060: Deadlock detected. More info in file D:\\跟踪\\a.trc\n");
    const auto check = [](const std::vector<TDeadLockItem>& items, const char* what) {
        ASSERT_EQ(items.size(), 1u) << what;
        EXPECT_EQ(items[0].Date, QStringLiteral("星期四 2008")) << what;
        EXPECT_EQ(items[0].Path, QStringLiteral("D:\\跟踪\\a.trc")) << what;
    };
    check(Scan(zq::AnsiEncode(text)), "GBK");
    // Chunks of two bytes split the three-byte mark, so it has to be recognised across two calls.
    check(Scan("\xEF\xBB\xBF" + text.toUtf8(), 2), "UTF-8");
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    // Builds both byte orders by hand: "O" is 4F 00 in the little-endian text and 00 4F in the
    // big-endian one.
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // Sizes 1 and 3 also separate the two bytes of a character.
    for (qsizetype chunk : {1, 3, 1 << 20}) {
        check(Scan(le, chunk), "UTF-16LE");
        check(Scan(be, chunk), "UTF-16BE");
    }
}

TEST(AlertLog, AFileIsStreamedAndStopsWhenAsked)
{
    QByteArray big;
    // Each record is a little under 600 bytes, about 1.76 million in all, so the text is larger
    // than one chunk of 1 MiB.
    for (int i = 0; i < 3000; ++i)
        big += "Mon Dec 14 10:00:00 2026\nORA-00060: Deadlock detected. More info in file /t/x_" + QByteArray::number(i) +
               ".trc\n" + QByteArray(500, 'x') + "\n";
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    std::vector<TDeadLockItem> items;
    ASSERT_TRUE(ScanAlertLog(buffer, items));
    ASSERT_EQ(items.size(), 3000u);
    EXPECT_EQ(items.back().Path, "/t/x_2999.trc");

    // The first scan left the buffer at its end; without going back, the second would have nothing
    // to stop in.
    buffer.seek(0);
    std::vector<TDeadLockItem> stopped;
    EXPECT_FALSE(ScanAlertLog(buffer, stopped, [] { return true; }));
    EXPECT_TRUE(stopped.empty());
}

} // namespace
