// What the Statspack window sends and reads, without a window: levels and blocks by version, the
// answers of the scripts and the table of section titles.

#include "monitor/zqstatspack.h"


#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks that the choice of levels and the PL/SQL block follow the same version number. The second
// argument of SnapshotBlock is a position in the list that SnapshotLevelNames gives, so both must
// change together.
TEST(StatspackText, LevelsAndTheBlockFollowTheServerVersion)
{
    EXPECT_EQ(SnapshotLevelNames(80107), QStringList({"LEVEL0", "LEVEL5 (确定值)"}));
    EXPECT_EQ(SnapshotLevelNames(90000), QStringList({"LEVEL0", "LEVEL5 (确定值)"}));
    // One step in the version decides: 90000 still has two levels, 90001 adds LEVEL6.
    EXPECT_EQ(SnapshotLevelNames(90001), QStringList({"LEVEL0", "LEVEL5 (确定值)", "LEVEL6"}));
    EXPECT_EQ(SnapshotLevelNames(90200), QStringList({"LEVEL0", "LEVEL5 (确定值)", "LEVEL6", "LEVEL7", "LEVEL10"}));
    // Position 4 in the list for 90200 is LEVEL10, so the block passes 10, not 4.
    EXPECT_EQ(SnapshotBlock(90200, 4), "DECLARE\r\n    RET INTEGER;\r\nBEGIN\r\n    RET := statspack.snap(10);\r\nEND;");
    EXPECT_EQ(SnapshotBlock(90000, 1), "DECLARE\r\n    RET INTEGER;\r\nBEGIN\r\n    RET := statspack.snap(5);\r\nEND;");
    // At 80107 snap is called as a procedure, without the RET variable of the later blocks.
    EXPECT_EQ(SnapshotBlock(80107, 0), "BEGIN\r\n    statspack.snap(0);\r\nEND;");
}

TEST(StatspackText, AnswersTakeTheLowerIdFirst)
{
    EXPECT_EQ(ReportAnswers(7, 3, "/home/u/REPORT.LST"), QStringList({"3", "7", "\"/home/u/REPORT.LST\""}));
    EXPECT_EQ(ReportAnswers(3, 7, "/home/u/REPORT.LST"), ReportAnswers(7, 3, "/home/u/REPORT.LST"));
    // No pair, or a path that would end the answer or the script's literal.
    EXPECT_TRUE(ReportAnswers(5, 5, "/r.lst").isEmpty());
    // A negative id makes no pair either.
    EXPECT_TRUE(ReportAnswers(-1, 5, "/r.lst").isEmpty());
    EXPECT_TRUE(ReportAnswers(1, 5, "/r.lst\n@evil").isEmpty());
    EXPECT_TRUE(ReportAnswers(1, 5, "/it's.lst").isEmpty());
    // The one id answers both ends of the range, so the purge covers snapshot 12 alone.
    EXPECT_EQ(PurgeAnswers(12), QStringList({"12", "12"}));
    // One empty string is still one answer; an empty list would give none.
    EXPECT_EQ(TruncateAnswers(), QStringList({""}));
    EXPECT_EQ(ScriptCall("/u01/rdbms/admin/sppurge.sql"), "@\"/u01/rdbms/admin/sppurge.sql\"");
}

TEST(StatspackText, SeventyFiveTitlesAndIndentedTwinsShareTheirText)
{
    QStringList titles, texts;
    GetItemDescTable(titles, texts);
    // The two lists are read by the same index below, so a wrong size must end the test here.
    ASSERT_EQ(titles.size(), 75);
    ASSERT_EQ(texts.size(), 75);
    EXPECT_EQ(titles.first(), "DataBase");
    EXPECT_EQ(titles.last(), " init.ora Parameters");
    EXPECT_EQ(texts[titles.indexOf("Load Profile")],
              "从LoadProfile的会话可以知道系统的负荷特性。通过定期记录这个项目的信息、\r\n测算出系统负荷的标准、从而认识负荷的变动。");
    EXPECT_EQ(texts[titles.indexOf("Foreground Wait Events")], "显示后台和进程的等待活动。");
    for (qsizetype i = 0; i < titles.size(); ++i) {
        EXPECT_FALSE(texts[i].isEmpty()) << titles[i].toStdString();
        if (titles[i].startsWith(' ')) {
            // One leading blank is cut off: " init.ora Parameters" must have a twin "init.ora
            // Parameters".
            const qsizetype twin = titles.indexOf(titles[i].mid(1));
            ASSERT_GE(twin, 0) << titles[i].toStdString();
            EXPECT_EQ(texts[i], texts[twin]) << titles[i].toStdString();
        }
    }
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 75);
}

} // namespace
