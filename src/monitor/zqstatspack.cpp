/*
 * Composes the SQL, PL/SQL and prompt answers that drive Oracle's Statspack, and the texts that
 * explain the sections of its report. The functions work on their arguments alone and run nothing;
 * sending the statements and feeding the answers is left to the caller. A list position ties three
 * of them together: the index of a name from SnapshotLevelNames goes into SnapshotBlock, which
 * turns it into the numeric level through StatspackLevel. The answer lists hold one element for
 * each prompt, in the order of the prompts.
 */
#include "monitor/zqstatspack.h"

#include "core/zqsub.h"

#include <algorithm>

// The two subqueries are joined without a condition, so the result is their cross product: one row
// when both objects exist, none as soon as either is missing. The type test on PACKAGE keeps the
// package body, which has the same name, from adding a second row. USER_OBJECTS covers only the
// logged-on user's own schema.
const QString kHasStatspackSQL = QStringLiteral(
    "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' AND OBJECT_TYPE = "
    "'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATS$SNAPSHOT' AND OBJECT_TYPE = "
    "'TABLE'))");
const QString kSnapshotListSQL = QStringLiteral("SELECT SNAP_ID, SNAP_TIME, SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID");

// Newer servers only add names at the end, so an index stands for the same level whatever the
// version: dbVer 80100 gives two entries, 90001 three and 90200 five. A name put in between would
// shift the table in StatspackLevel.
QStringList SnapshotLevelNames(int dbVer)
{
    QStringList levels{QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (确定值)")};
    if (dbVer >= 90001)
        levels << QStringLiteral("LEVEL6");
    if (dbVer >= 90200)
        levels << QStringLiteral("LEVEL7") << QStringLiteral("LEVEL10");
    return levels;
}

int StatspackLevel(int entry)
{
    // Same order as the names in SnapshotLevelNames. The index is clamped, so a list without a
    // selection (-1) yields level 0 and anything above 4 yields level 10; entry 3 yields 7.
    static const int levels[] = {0, 5, 6, 7, 10};
    return levels[std::clamp(entry, 0, 4)];
}

QString SnapshotBlock(int dbVer, int entry)
{
    const QString level = QString::number(StatspackLevel(entry));
    // In PL/SQL a function call cannot stand alone as a statement, so the function form needs RET
    // to take its result. Entry 2 on 90001 becomes the line RET := statspack.snap(6); while older
    // servers get the plain procedure call. The level can go into the text directly because it
    // comes from a fixed table.
    if (dbVer >= 90000)
        return QStringList{QStringLiteral("DECLARE"), QStringLiteral("    RET INTEGER;"), QStringLiteral("BEGIN"),
                           QStringLiteral("    RET := statspack.snap(%1);").arg(level), QStringLiteral("END;")}
            .join(QStringLiteral("\r\n"));
    return QStringList{QStringLiteral("BEGIN"), QStringLiteral("    statspack.snap(%1);").arg(level), QStringLiteral("END;")}
        .join(QStringLiteral("\r\n"));
}

QString ScriptCall(const QString& script)
{
    // SQL*Plus runs a script by "@" and its path. The path goes through QuoteName, as the report
    // file does in ReportAnswers, so both follow one quoting rule.
    return QLatin1Char('@') + QuoteName(script);
}

QStringList ReportAnswers(int id1, int id2, const QString& reportFile)
{
    // The empty list is the only sign of a refusal, so callers have to test for it before they
    // start the script. Id 0 is accepted, and equal ids are refused because a report compares two
    // snapshots.
    if (id1 < 0 || id2 < 0 || id1 == id2)
        return {};
    // Each answer is one input line: a line break would split the path into two answers, and an
    // apostrophe would end the literal the script builds from it.
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(u'\'')})
        if (reportFile.contains(c))
            return {};
    // Sorting lets the caller pass the two ids in either order: 12 and 7 are answered as 7, then
    // 12.
    return {QString::number(std::min(id1, id2)), QString::number(std::max(id1, id2)), QuoteName(reportFile)};
}

QStringList PurgeAnswers(int id)
{
    // The script asks for a range, and the same id at both ends narrows it to one snapshot. The id
    // is taken as given, so it has to come from the snapshot list.
    return {QString::number(id), QString::number(id)};
}

QStringList TruncateAnswers()
{
    // One empty element, not an empty list: the element is a line without text, which amounts to
    // pressing Enter, while an empty list would answer nothing.
    return {QString()};
}

void GetItemDescTable(QStringList& value, QStringList& desc)
{
    // A title with a leading blank is the same section printed indented: it shares the text of
    // the title before it.
    struct Row {
        const char16_t* title;
        const char16_t* desc; // none: the description of the previous row
    };
    // The order of the rows carries meaning, because a row without a description takes the text of
    // the row above it. Moving such a row, or inserting one before it, changes its explanation,
    // and the first row must have a text of its own. Either form of a title may come first: for
    // "IO Stat by Function - summary" the indented one holds the text.
    static const Row rows[] = {
        {u"DataBase", u"显示实例名，Oracle版本等等的基本信息。"},
        {u"Host Name", u"显示主机名、平台、CPU数和内存容量。"},
        {u"Snapshot", u"显示开始和结束快照的ID、获取时间、会话数和经过时间。"},
        {u"Cache Sizes", u"显示Buffer Cache、Shared Pool、Log Buffer等内存区域的大小。"},
        {u"Load Profile", u"从LoadProfile的会话可以知道系统的负荷特性。通过定期记录这个项目的信息、\r\n测算出系统负荷的标准、从而认识负荷的变动。"},
        {u"Instance Efficiency Indicators", u"显示Buffer命中率、库缓存命中率等实例效率的指标。\r\n值低的项目是调整的对象。"},
        {u"Instance Efficiency Percentages", u"显示Buffer命中率、库缓存命中率等实例效率的百分比。\r\n值低的项目是调整的对象。"},
        {u"Top 5 Timed Events", u"显示开始和结束快照之间待机时间长最长的Top5的等待活动、\r\n可以确认性能相关的阻碍。"},
        {u"Host CPU", u"显示主机的CPU使用率（用户、系统、空闲）。"},
        {u"Instance CPU", u"显示实例使用的CPU时间占主机CPU的比例。"},
        {u"Memory Statistics", u"显示主机内存、SGA和PGA的使用量。"},
        {u"Time Model System Stats", u"显示按处理种类分类的数据库时间（解析、SQL执行等）。"},
        {u"Wait Events", u"显示等待活动信息。用来分析性能恶化的原因。"},
        {u" Wait Events", nullptr},
        {u"Background Wait Events", u"显示后台和进程的等待活动。"},
        {u" Background Wait Events", nullptr},
        {u"Foreground Wait Events", nullptr},
        {u"Wait Event Histogram", u"按等待时间的区间显示等待活动的发生次数。"},
        {u" Wait Event Histogram", nullptr},
        {u"SQL ordered by CPU", u"显示CPU时间多的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by CPU", nullptr},
        {u"SQL ordered by Elapsed time for DB", u"显示经过时间长的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by Elapsed time for DB", nullptr},
        {u"SQL ordered by Gets", u"显示逻辑读取（Buffer Gets）多的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by Gets", nullptr},
        {u"SQL ordered by Reads", u"显示物理读取多的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by Reads", nullptr},
        {u"SQL ordered by Executions", u"显示执行次数多的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by Executions", nullptr},
        {u"SQL ordered by Parse Calls", u"显示解析次数多的SQL和执行此SQL时的性能数据。"},
        {u" SQL ordered by Parse Calls", nullptr},
        {u"Instance Activity Stats", u"显示实例的各种统计信息的合计值和每秒、每事务的值。"},
        {u" Instance Activity Stats", nullptr},
        {u"OS Statistics - detail", u"按快照显示操作系统的统计信息。"},
        {u"OS Statistics", u"显示CPU、内存等操作系统的统计信息。"},
        {u" IO Stat by Function - summary", u"按功能（DBWR、LGWR、缓冲区读取等）显示I/O的合计。"},
        {u"IO Stat by Function - summary", nullptr},
        {u"Tablespace IO Stats", u"按表空间显示读取和写入的次数和平均时间。\r\n用来确认I/O集中的表空间。"},
        {u" Tablespace IO Stats", nullptr},
        {u"File IO Stats", u"按数据文件显示读取和写入的次数和平均时间。\r\n用来确认I/O集中的文件。"},
        {u" File IO Stats", nullptr},
        {u"File Read Histogram Stats", u"按读取时间的区间显示数据文件的读取次数。"},
        {u" File Read Histogram Stats", nullptr},
        {u"Instance Recovery Stats", u"显示实例恢复所需的估计时间和重做量。"},
        {u"Memory Dynamic Components", u"显示SGA各组件的当前大小和大小调整的履历。"},
        {u"Buffer Pool Advisory", u"显示Database Buffer Cache的大小设置有关的建议。\r\n更改Size for Estimate的大小的时候、显示物理上读取日志数的变化。"},
        {u"Buffer Pool Statistics", u"按Buffer Pool显示缓冲区的获取、读取和写入的次数。"},
        {u" Buffer Pool Statistics", nullptr},
        {u"PGA Aggr Target Stats", u"显示PGA_AGGREGATE_TARGET的设置和PGA的使用状况。"},
        {u" PGA Aggr Target Stats", nullptr},
        {u"PGA Aggr Target Histogram", u"按工作区的大小显示最优、一次和多次执行的次数。"},
        {u"PGA Memory Advisory", u"显示PGA_AGGREGATE_TARGET的大小设置有关的建议。\r\n更改大小的时候、显示缓存命中率的变化。"},
        {u"Process Memory Summary Stats", u"按种类显示进程使用的内存量。"},
        {u" Process Memory Summary Stats", nullptr},
        {u"Top Process Memory (by component)", u"显示使用内存最多的进程和其组件。"},
        {u"Latch Activity", u"显示闩锁的获取请求、未命中和睡眠的次数。\r\n用来确认闩锁的竞争。"},
        {u" Latch Activity", nullptr},
        {u"Segments by Logical Reads", u"显示逻辑读取多的段。"},
        {u"Segments by Physical Reads", u"显示物理读取多的段。"},
        {u"Dictionary Cache Stats", u"显示数据字典缓存的获取请求和未命中的次数。"},
        {u" Dictionary Cache Stats", nullptr},
        {u"Library Cache Activity", u"按名称空间显示库缓存的获取、命中率和重新加载的次数。"},
        {u"Rule Sets", u"显示规则集的评价次数和所需时间。"},
        {u" Rule Sets", nullptr},
        {u"Shared Pool Advisory", u"显示Shared Pool的大小设置有关的建议。\r\n更改大小的时候、显示解析时间的变化。"},
        {u" Shared Pool Advisory", nullptr},
        {u"SGA Target Advisory", u"显示SGA_TARGET的大小设置有关的建议。\r\n更改大小的时候、显示DB时间和物理读取的变化。"},
        {u" SGA Target Advisory", nullptr},
        {u"SGA Memory Summary", u"按区域显示SGA的大小。"},
        {u" SGA Memory Summary", nullptr},
        {u"SGA breakdown difference", u"按池和名称显示开始和结束快照之间SGA的大小的变化。"},
        {u"SQL Memory Statistics", u"显示共享池中SQL使用的内存量。"},
        {u" SQL Memory Statistics", nullptr},
        {u"init.ora Parameters", u"显示默认值以外设置的初始化参数。"},
        {u" init.ora Parameters", nullptr},
    };
    // Both lists are emptied first, so a repeated call does not append a second table. Afterwards
    // they have equal length, and value[i] belongs to desc[i].
    value.clear();
    desc.clear();
    QString last;
    for (const Row& row : rows) {
        // last survives from row to row, which is how " Wait Events" gets the text of "Wait
        // Events".
        if (row.desc)
            last = QString::fromUtf16(row.desc);
        value << QString::fromUtf16(row.title);
        desc << last;
    }
}
