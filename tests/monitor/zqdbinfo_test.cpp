// The database information window's figures and statements, without a window.

#include "monitor/zqdbinfo.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(DbInfoRatios, HitRatioOn64BitCountersAndWithoutRequests)
{
    // (1000 - 8) / 1000 is 99.2 percent. A result smaller by one rounding step would turn the mark
    // checked next from Normal to Yellow.
    EXPECT_EQ(HitRatio(1000, 8), 99.2); // exactly: it sits on a threshold
    EXPECT_EQ(RatioMark(TRatioPanel::LibraryCache, HitRatio(1000, 8)), TRatioMark::Normal);
    // Counters beyond 32 bits keep their precision.
    EXPECT_NEAR(HitRatio(10'000'000'000LL, 100'000'000LL), 99.0, 1e-9);
    // Without requests the floating-point division decides: 0 by 0 is not a number, and misses
    // without requests give an infinity. Neither raises an error, so callers have to cope with
    // both.
    EXPECT_TRUE(std::isnan(HitRatio(0, 0)));
    EXPECT_TRUE(std::isinf(HitRatio(0, 5)));
}

TEST(DbInfoRatios, MarksAtAndAroundEachThreshold)
{
    using P = TRatioPanel;
    using M = TRatioMark;
    // Every ordered comparison with NaN is false, so a threshold test alone cannot be relied on to
    // sort it; the loop below pins it to Red for each panel.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For the three caches a higher value is better and each bound belongs to the better mark:
    // 99.2 is Normal, 99.0 still Yellow. For the shared pool and the redo retries a lower value is
    // better, again with the bound on the better side: 15 is Normal, 30 is Yellow and 30.5 is Red.
    const struct {
        P panel;
        double value;
        M mark;
    } cases[] = {
        {P::LibraryCache, 99.2, M::Normal},   {P::LibraryCache, 99.19, M::Yellow},
        {P::LibraryCache, 99.0, M::Yellow},   {P::LibraryCache, 98.99, M::Red},
        {P::DictionaryCache, 90, M::Normal},  {P::DictionaryCache, 89.9, M::Yellow},
        {P::DictionaryCache, 85, M::Yellow},  {P::DictionaryCache, 84.9, M::Red},
        {P::BufferCache, 90, M::Normal},      {P::BufferCache, 80, M::Yellow},
        {P::BufferCache, 79.99, M::Red},      {P::SharedPoolFree, 15, M::Normal},
        {P::SharedPoolFree, 15.01, M::Yellow}, {P::SharedPoolFree, 30, M::Yellow},
        {P::SharedPoolFree, 30.5, M::Red},    {P::RedoRetries, 0, M::Normal},
        {P::RedoRetries, 1, M::Yellow},       {P::RedoRetries, 100, M::Yellow},
        {P::RedoRetries, 101, M::Red},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RatioMark(c.panel, c.value), c.mark) << int(c.panel) << " " << c.value;
    // A ratio that cannot be computed is red everywhere.
    for (P p : {P::LibraryCache, P::DictionaryCache, P::BufferCache, P::SharedPoolFree, P::RedoRetries})
        EXPECT_EQ(RatioMark(p, nan), M::Red);
    EXPECT_EQ(RatioMark(P::LibraryCache, HitRatio(0, 3)), M::Red);
}

TEST(DbInfoFormats, PanelsAndGrids)
{
    EXPECT_EQ(FormatRatio(99.456), "99.46%");
    EXPECT_EQ(FormatRatio(5), "5.00%");
    // Counts are padded on the left to 12 characters, separators included. A longer number is not
    // cut: 12,345,678,901 takes 14.
    EXPECT_EQ(FormatCount(1234567), "   1,234,567");
    EXPECT_EQ(FormatCount(999), "         999");
    EXPECT_EQ(FormatCount(2.5), "           2"); // half to even
    EXPECT_EQ(FormatCount(3.5), "           4");
    EXPECT_EQ(FormatCount(12'345'678'901.0), "12,345,678,901");
    EXPECT_EQ(FormatCount(51200 / 1024.0 * 100, 1), "     5,000.0"); // the log-file sizes
    // 0.25 is exact in binary, so this is a true half and goes to the even digit, 0.2 and not 0.3.
    EXPECT_EQ(FormatCount(0.25, 1), "         0.2");
    EXPECT_EQ(FormatMegabytes(3 * 1048576.0), "           3");
    EXPECT_EQ(FormatFreeMegabytes(1048576.0 * 1.5), "  1.500000 MB");
    // The advice columns have the same width of 12 for counts but no thousands separators; factors
    // and ratios take 10 with four decimals.
    EXPECT_EQ(AdviceCount(5'000'000'000LL), "  5000000000");
    EXPECT_EQ(AdviceCount(7), "           7");
    EXPECT_EQ(AdviceFactor(1), "    1.0000");
    EXPECT_EQ(AdviceHitRatio(50, 200), "   25.0000");
    // Nothing divided by nothing gives an empty cell, not a zero or an error.
    EXPECT_EQ(AdviceHitRatio(0, 0), "");
    EXPECT_EQ(WholeMegabytes(209715200), 200);
    // 209715200 is 200 times 1048576, and 1048575 more is one byte short of 201, so the result is
    // cut down and not rounded.
    EXPECT_EQ(WholeMegabytes(209715200 + 1048575), 200);
}

TEST(DbInfoFormats, CurrentFactorCell)
{
    // The cell is compared as a number, so padding and decimals do not matter; text that is no
    // number is not the current factor.
    EXPECT_TRUE(IsCurrentFactor("    1.0000"));
    EXPECT_TRUE(IsCurrentFactor("1"));
    EXPECT_FALSE(IsCurrentFactor("    0.9000"));
    EXPECT_FALSE(IsCurrentFactor(""));
    EXPECT_FALSE(IsCurrentFactor("x"));
}

TEST(DbInfoMemory, StatementsAndBytesByUnit)
{
    // The tests address the settings by position, so reordering kMemorySettings breaks them. MB
    // and KB become the suffixes M and K, while B leaves the bare number.
    EXPECT_EQ(MemorySetSQL(kMemorySettings[0], "64", "MB"), "ALTER SYSTEM SET SHARED_POOL_SIZE = 64M");
    EXPECT_EQ(MemorySetSQL(kMemorySettings[1], "512", "KB"), "ALTER SYSTEM SET DB_CACHE_SIZE = 512K");
    EXPECT_EQ(MemorySetSQL(kMemorySettings[4], "1000", "B"), "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 1000");
    EXPECT_EQ(SizeInBytes(3, "MB"), 3145728);
    EXPECT_EQ(SizeInBytes(3, "KB"), 3072);
    EXPECT_EQ(SizeInBytes(3, "B"), 3);
    // 8192 times 1048576 is 8589934592, about twice what 32 bits can hold, so the product has to
    // be formed in 64 bits.
    EXPECT_EQ(SizeInBytes(8192, "MB"), 8589934592LL); // beyond 32 bits
}

TEST(DbInfoParameters, ChangeTextsStatementsAndCopyLine)
{
    EXPECT_EQ(ParameterChangeText("IMMEDIATE"), "可");
    EXPECT_EQ(ParameterChangeText("DEFERRED"), "延迟");
    EXPECT_EQ(ParameterChangeText("FALSE"), "不可");
    // The third argument is the parameter's type and decides the quoting: "2" puts the value in
    // quotes and doubles those inside it, "1" and "3" leave it bare. The fourth is the displayed
    // text from ParameterChangeText, so changing the wording for DEFERRED there also affects which
    // statements get that keyword.
    EXPECT_EQ(ParameterSetSQL("open_cursors", "500", "3", "可"), "ALTER SYSTEM SET OPEN_CURSORS=500");
    EXPECT_EQ(ParameterSetSQL("sort_area_size", "65536", "3", "延迟"),
              "ALTER SYSTEM SET SORT_AREA_SIZE=65536 DEFERRED");
    EXPECT_EQ(ParameterSetSQL("user_dump_dest", "/u01/it's", "2", "可"),
              "ALTER SYSTEM SET USER_DUMP_DEST='/u01/it''s'");
    // A hidden parameter's name is quoted; a name that would carry more than a name stays one name.
    EXPECT_EQ(ParameterSetSQL("_trace_files_public", "TRUE", "1", "不可"),
              "ALTER SYSTEM SET \"_trace_files_public\"=TRUE");
    // The quote inside the name is doubled, so the whole text remains one identifier. Quoted names
    // keep their case, whereas the plain ones above are written in capitals.
    EXPECT_EQ(ParameterSetSQL("x=1 \"y", "2", "3", "可"), "ALTER SYSTEM SET \"x=1 \"\"y\"=2");
    EXPECT_EQ(ParameterCopyLine("   7", "db_name", "ORCL", "不可"), "   7\tdb_name\tORCL\t不可");
    EXPECT_TRUE(ParameterMatches("db_cache_size", ""));
    EXPECT_TRUE(ParameterMatches("db_cache_size", "cache"));
    EXPECT_FALSE(ParameterMatches("db_name", "CACHE"));
}

TEST(DbInfoRedo, GroupAndMemberStatements)
{
    // Only name and size are set, which shows the defaults: kilobytes, and no THREAD, GROUP or
    // REUSE clause.
    TRedoGroupSpec plain;
    plain.FileName = "/u01/redo04.log";
    plain.Size = "512";
    EXPECT_EQ(AddLogGroupSQL(plain), "ALTER DATABASE ADD LOGFILE '/u01/redo04.log' SIZE 512K");
    TRedoGroupSpec full = plain;
    full.Thread = "1";
    full.Group = "4";
    full.Unit = "MB";
    full.Reuse = true;
    full.FileName = "/u01/o'r.log";
    EXPECT_EQ(AddLogGroupSQL(full), "ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 4 '/u01/o''r.log' SIZE 512M REUSE");
    full.Unit = "B";
    full.Reuse = false;
    EXPECT_EQ(AddLogGroupSQL(full), "ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 4 '/u01/o''r.log' SIZE 512");
    EXPECT_EQ(AddLogMemberSQL("/u02/redo04b.log", 4),
              "ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo04b.log' TO GROUP 4");
    EXPECT_EQ(DropLogGroupSQL(3), "ALTER DATABASE DROP LOGFILE GROUP 3");
    EXPECT_EQ(DropLogMemberSQL("/u01/a'b.log"), "ALTER DATABASE DROP LOGFILE MEMBER '/u01/a''b.log'");
    EXPECT_EQ(LogGroupNumber("3"), 3);
    // A text that is no number, such as a member's file name, falls back to group 1.
    EXPECT_EQ(LogGroupNumber("/u01/redo.log"), 1);
}

TEST(DbInfoAlertLog, TheInstanceLogIsPreferred)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Declared after dir and so destroyed before it: the process leaves the temporary folder
    // before that folder is deleted, also when an ASSERT ends the test early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    EXPECT_EQ(FindAlertLog(dir.path(), "orcl"), "");
    EXPECT_EQ(FindAlertLog("", "orcl"), "");
    // The files stay empty, as only their names matter. The capitals in ALERT_ORCL.log check that
    // the instance name is matched regardless of case.
    for (const char* name : {"a_listener.log", "ALERT_ORCL.log", "sqlnet.log", "notes.txt"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(QFileInfo(FindAlertLog(dir.path(), "orcl")).fileName(), "ALERT_ORCL.log");
    // No folder: the current one.
    EXPECT_EQ(QFileInfo(FindAlertLog("", "orcl")).filePath(), QDir(dir.path()).filePath("ALERT_ORCL.log"));
    // Another instance, or none known: the first log by name.
    EXPECT_EQ(QFileInfo(FindAlertLog(dir.path(), "test")).fileName(), "ALERT_ORCL.log");
    // With the alert log gone, two .log files remain and the first by name is taken; notes.txt is
    // no candidate.
    QFile::remove(QDir(dir.path()).filePath("ALERT_ORCL.log"));
    EXPECT_EQ(QFileInfo(FindAlertLog(dir.path(), "")).fileName(), "a_listener.log");
}
