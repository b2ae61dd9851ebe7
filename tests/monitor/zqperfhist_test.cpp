// The performance history files without a window: names, captions, bytes, reading back,
// increments and the automatic save's rule.

#include "monitor/zqperfhist.h"

#include "platform/textcodec.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates an empty file, enough for tests that look only at names. A failed ASSERT_TRUE leaves
// just this function, so the calling test goes on.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The file's values by key, the last line of a key winning.
bool ReadValues(const QString& path, QHash<QString, QString>& values)
{
    // The views are copied into strings inside the callback, so values doesn't depend on the
    // reader's buffer. Both parts are decoded as UTF-8 whatever the file's encoding.
    return ReadPerformHistory(path, [&](QByteArrayView key, QByteArrayView value) {
        values.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    });
}

TEST(PerformHistory, NamesOfADatabaseAndTheirDates)
{
    QTemporaryDir dir;
    // The trailing slash matters, since the expected paths are the folder and the file name simply
    // joined.
    const QString folder = dir.path() + "/stat/";
    QDir().mkpath(folder);
    const QDateTime at(QDate(2024, 5, 1), QTime(13, 45, 30));
    const QString first = PerformHistoryFile(folder, "SYSSTAT", "ORCL", at);
    EXPECT_EQ(first, folder + "SYSSTATORCL202405011345.log");
    // The file has to exist before the next call: the same minute gives the same name, and only a
    // name already taken gets 01 appended.
    Touch(first);
    EXPECT_EQ(PerformHistoryFile(folder, "SYSSTAT", "ORCL", at), folder + "SYSSTATORCL20240501134501.log")
        << "a second save in the same minute";
    // The slash and colon are escaped as %2F and %3A, so the name stays inside the folder and
    // still differs between databases.
    EXPECT_EQ(PerformHistoryFile(folder, "SYSSTAT", "db/1:x", at), folder + "SYSSTATdb%2F1%3Ax202405011345.log")
        << "each database its own file name";
    EXPECT_EQ(PerformHistoryFolder("/data/ZQ12/"), "/data/ZQ12/stat/");

    // What follows SYSSTATORCL must be 12 or 14 digits. The file of ORCL2 leaves 13, because its 2
    // reads as a digit, and 20240501 leaves 8. The other two differ in prefix or extension.
    for (const char* name : {"SYSSTATORCL20240501134501.log", "SYSSTATORCL2202405011345.log", "SYSSTATORCL20240501.log",
                             "SGASTATORCL202405011345.log", "SYSSTATORCL202405011345.txt"})
        Touch(folder + name);
    EXPECT_EQ(PerformHistoryFiles(folder, "SYSSTAT", "ORCL"),
              QStringList({"SYSSTATORCL202405011345.log", "SYSSTATORCL20240501134501.log"}))
        << "ORCL2's files and other names are left out";
    EXPECT_EQ(PerformHistoryFiles(folder, "SYSSTAT", "ORCL2"), QStringList({"SYSSTATORCL2202405011345.log"}));

    EXPECT_EQ(FileNameToDate("SYSSTATORCL202405011345.log", "SYSSTAT", "ORCL"), "24/05/01 13:45");
    // The two digits that tell saves of one minute apart don't show in the caption.
    EXPECT_EQ(FileNameToDate("SYSSTATORCL20240501134501.log", "SYSSTAT", "ORCL"), "24/05/01 13:45");
    EXPECT_EQ(FileNameToDate("SGASTATORCL202405011345.log", "SYSSTAT", "ORCL"), "");
}

TEST(PerformHistory, TheFileIsWrittenWholeAndReadBackByKey)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/new/stat/SYSSTATORCL202405011345.log";
    // The folders new and stat don't exist yet, so the write has to create them. The blanks at the
    // start of the first key belong to the key and must survive.
    ASSERT_TRUE(WritePerformHistory(file, {{"   9session logical reads", "5000000000"}, {"SGA 共享池", "12"}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line is key, TAB, value, CR LF. The Chinese key is written in the legacy code page, not
    // in UTF-8.
    EXPECT_EQ(f.readAll(), "   9session logical reads\t5000000000\r\n" + zq::AnsiEncode(QStringLiteral("SGA 共享池")) + "\t12\r\n");
    f.close();
    EXPECT_EQ(QDir(dir.path() + "/new/stat").entryList(QDir::Files).size(), 1) << "no temporary file left";

    QHash<QString, QString> values;
    ASSERT_TRUE(ReadValues(file, values));
    EXPECT_EQ(values.value("   9session logical reads"), "5000000000");
    EXPECT_EQ(values.value(QStringLiteral("SGA 共享池")), "12");

    // A file of another hand: a mark, lines without a TAB, a value that is no number.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The mark at the start makes the reader take the file as UTF-8. A line that ends in LF alone
    // is accepted and one without a TAB is skipped, but an empty key counts, which makes two
    // entries.
    f.write("\xEF\xBB\xBF" + QStringLiteral("共享池\tabc\nno tab here\n\tempty key\r\n").toUtf8());
    f.close();
    values.clear();
    ASSERT_TRUE(ReadValues(file, values));
    EXPECT_EQ(values.size(), 2);
    EXPECT_EQ(values.value(QStringLiteral("共享池")), "abc");
    EXPECT_FALSE(ReadValues(dir.path() + "/missing.log", values));
}

TEST(PerformHistory, ALargeFileIsReadWholeAcrossItsBlocks)
{
    // Lines of two-byte characters of the legacy code page and of UTF-8 cross the reader's
    // blocks at every place; every line comes whole, in order.
    QTemporaryDir dir;
    for (const bool marked : {false, true}) {
        std::vector<std::pair<QString, QString>> lines;
        for (int i = 0; i < 60000; ++i)
            lines.emplace_back(QStringLiteral("共享池%1键").arg(i), QString::number(i * 7));
        const QString file = dir.path() + (marked ? "/utf8.log" : "/ansi.log");
        if (marked) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("\xEF\xBB\xBF");
            for (const auto& [key, value] : lines)
                f.write((key + "\t" + value + "\r\n").toUtf8());
        } else {
            ASSERT_TRUE(WritePerformHistory(file, lines));
        }
        // Guards the test itself: a file that shrank below one mebibyte might no longer cross the
        // reader's blocks.
        ASSERT_GT(QFileInfo(file).size(), 1 << 20);
        size_t at = 0;
        bool same = true;
        ASSERT_TRUE(ReadPerformHistory(file, [&](QByteArrayView key, QByteArrayView value) {
            // at is checked first, so surplus lines turn same false instead of reading past the
            // end. One flag for the whole file avoids a failure message for each of 60000 lines.
            same = same && at < lines.size() && QString::fromUtf8(key) == lines[at].first &&
                   QString::fromUtf8(value) == lines[at].second;
            ++at;
        }));
        EXPECT_TRUE(same) << (marked ? "UTF-8" : "GBK");
        // Lines missing at the end would leave same true, so the count is compared as well.
        EXPECT_EQ(at, lines.size());
    }
}

TEST(PerformHistory, AFileJoinsItsRowsByKeyThroughOneTable)
{
    TPerformKeys keys;
    for (const char* key : {"   9session logical reads", "  50consistent gets", "共享池", "  50consistent gets", ""}) {
        // A row's key may arrive in pieces, cut at any byte, even within a character; EndRow
        // closes it. The last key is empty in both pieces and still makes a row.
        keys.Append(QByteArray(key).left(4));
        keys.Append(QByteArray(key).mid(4));
        keys.EndRow();
    }
    keys.Index();
    EXPECT_FALSE(keys.Unique());
    EXPECT_EQ(keys.Find("   9session logical reads"), 0);
    EXPECT_EQ(keys.Find("  50consistent gets"), 3) << "a key that repeats finds its last row";
    EXPECT_EQ(keys.Find(QStringLiteral("共享池").toUtf8()), 2);
    EXPECT_EQ(keys.Find(""), 4);
    // The start of a stored key is no match; only the whole key is.
    EXPECT_EQ(keys.Find("   9session"), -1);
    EXPECT_EQ(keys.Find("user commits"), -1);

    // Lines in another order, a key the rows lack, a text, an empty value, a key given twice (the
    // last wins, a number after a text too), a line of the legacy code page.
    QTemporaryDir dir;
    const QString file = dir.path() + "/SYSSTATORCL202405011345.log";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("  50consistent gets\tabc\r\nuser commits\t4\r\n\t\r\n   9session logical reads\t7000000000\r\n"
                "  50consistent gets\t1500\r\n" + zq::AnsiEncode(QStringLiteral("共享池\t 12\r\n")));
    }
    TPerformColumn column;
    ASSERT_TRUE(ReadPerformColumn(file, keys, column));
    // Row 1 is None because a repeated key fills only its last row, row 3, where 1500 replaces
    // abc. The blank before 12 makes row 2 a text, kept unchanged in texts. Row 4 has an empty
    // value, and user commits has no row.
    EXPECT_EQ(column.numbers, std::vector<qint64>({7000000000LL, TPerformColumn::None, TPerformColumn::Text, 1500,
                                                   TPerformColumn::None}));
    EXPECT_EQ(column.texts.value(2), " 12");
    EXPECT_FALSE(ReadPerformColumn(dir.path() + "/missing.log", keys, column));
    // A failed read still resets the column to one None per row, so numbers of the file read
    // before can't show up under this one.
    EXPECT_EQ(column.numbers, std::vector<qint64>(5, TPerformColumn::None));

    // Keys that do not repeat, the file mostly in their order, partly backwards.
    TPerformKeys unique;
    for (const char* key : {"a", "b", "c", "d", "e"}) {
        unique.Append(key);
        unique.EndRow();
    }
    unique.Index();
    EXPECT_TRUE(unique.Unique());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // b and c run in order, x has no row, a steps back, and d and c come again in reverse. A
        // lookup that only moves forward would miss a, and the later 40 and 30 must replace 4 and
        // 3.
        f.write("b\t2\r\nc\t3\r\nx\t9\r\nd\t4\r\na\t1\r\ne\t5\r\nd\t40\r\nc\t30\r\n");
    }
    ASSERT_TRUE(ReadPerformColumn(file, unique, column));
    EXPECT_EQ(column.numbers, std::vector<qint64>({1, 2, 30, 40, 5}));
}

// The keys of a large page move to a block of their own on the way (past a megabyte), also in the
// middle of a key given in pieces: every key keeps its bytes.
TEST(PerformHistory, ManyKeysKeepTheirBytesAsTheyGrow)
{
    TPerformKeys keys;
    // The number up to the dot makes each key unique, and 0 to 22 letters after it vary the
    // length, so block ends fall at different places within a key.
    const auto key = [](int row) { return QByteArray::number(row) + "." + QByteArray(row % 23, 'k'); };
    constexpr int kRows = 200000;
    for (int row = 0; row < kRows; ++row) {
        const QByteArray k = key(row);
        keys.Append(k.left(3));
        keys.Append(k.mid(3));
        keys.EndRow();
    }
    // Makes sure the keys really passed the size at which they move to a block of their own.
    ASSERT_GT(keys.Bytes(), size_t(2) << 20);
    keys.Index();
    EXPECT_TRUE(keys.Unique());
    int wrong = 0;
    // Checks both directions, row to bytes and bytes to row, and counts the mismatches so that a
    // fault doesn't print 200000 messages.
    for (int row = 0; row < kRows; ++row)
        wrong += keys.Key(size_t(row)) != key(row) || keys.Find(key(row)) != row;
    EXPECT_EQ(wrong, 0);
}

TEST(PerformHistory, ClassTextIncrementsAndTheAutomaticSave)
{
    EXPECT_EQ(StatClassText(1), "USER ");
    // The class is a set of bits, named from the lowest up: 8 is CACHE and 64 is SQL. Each name
    // brings its own trailing blank.
    EXPECT_EQ(StatClassText(8 + 64), "CACHE SQL ");
    EXPECT_EQ(StatClassText(255), "USER REDO ENQ CACHE OS ORAC SQL DEBUG ");
    EXPECT_EQ(StatClassText(0), "");

    const auto text = [](const std::vector<std::optional<qint64>>& v) {
        QStringList out;
        for (const auto& x : v)
            out << (x ? QString::number(*x) : QString("-"));
        return out;
    };
    const auto increments = [&](const QStringList& values) {
        std::vector<std::optional<qint64>> numbers;
        for (const QString& v : values)
            numbers.push_back(PerformNumber(v));
        return text(PerformIncrements(numbers));
    };
    // Each value less the one to its right: 1500 - 1200 = 300 and 1200 - 1000 = 200. The last has
    // nothing to subtract and stays as it is.
    EXPECT_EQ(increments({"1500", "1200", "1000"}), QStringList({"300", "200", "1000"}));
    EXPECT_EQ(increments({"7000000000", " 2000000000 "}), QStringList({"5000000000", "2000000000"}));
    // 100 - 5000000000 would be negative, so there is no increment.
    EXPECT_EQ(increments({"100", "5000000000"}), QStringList({"-", "5000000000"})) << "a restart";
    // A gap costs two increments, its own and that of the value before it, which has nothing to be
    // compared with.
    EXPECT_EQ(increments({"100", "", "50"}), QStringList({"-", "-", "50"}));
    EXPECT_EQ(increments({"100", "abc", "50"}), QStringList({"-", "-", "50"}));
    EXPECT_EQ(increments({"100"}), QStringList({"100"}));

    const QDateTime now(QDate(2024, 5, 31), QTime(12, 0));
    // Stands for no earlier save. It lies so far back that the save is due after any usual number
    // of days, and AutoSaveQuestion words its text differently for it.
    const QDateTime never = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    EXPECT_TRUE(AutoSaveDue(true, true, now, never, 30));
    EXPECT_TRUE(AutoSaveDue(true, true, now, now.addDays(-31), 30));
    EXPECT_FALSE(AutoSaveDue(true, true, now, now.addDays(-29), 30));
    // Both leading flags must be set; with either one off even a save that never took place isn't
    // due.
    EXPECT_FALSE(AutoSaveDue(false, true, now, never, 30));
    EXPECT_FALSE(AutoSaveDue(true, false, now, never, 30));
    EXPECT_EQ(AutoSaveQuestion(now, 30), "从上一次的自动保存开始已经过了30天了。。\r\n保存当前的性能信息吗？");
    EXPECT_EQ(AutoSaveQuestion(never, 30), "性能信息的自动保存设置为有效。。\r\n保存当前的性能信息吗？？");
    // An interval of 0 gives the same text as a first save, since a count of days would say
    // nothing.
    EXPECT_EQ(AutoSaveQuestion(now, 0), "性能信息的自动保存设置为有效。。\r\n保存当前的性能信息吗？？");
}

} // namespace
