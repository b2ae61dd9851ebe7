// What the trace viewer hands to tkprof and keeps of it, without a window.

#include "monitor/zqtkprof.h"

#include "platform/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds the argument list from the option fields. Each option is one list element, so blanks in a
// path or a logon need no quoting.
TEST(Tkprof, TheArgumentsAreOneElementEachAndTheOptionsAlwaysGo)
{
    TTkprofOptions o;
    o.Aggregate = false;
    o.Sys = true;
    o.Print = "25";
    o.SortKeys = {"EXECPU", "FCHCPU", "PRSCNT"};
    EXPECT_EQ(TkprofArguments("/trace dir/orcl ora 1.trc", "/tmp/work dir/orcl ora 1.prf", o),
              QStringList({"/trace dir/orcl ora 1.trc", "/tmp/work dir/orcl ora 1.prf", "print=25", "aggregate=no",
                           "sys=yes", "sort=EXECPU,FCHCPU,PRSCNT"}))
        << "no plans without a logon; the other options go all the same";

    o = TTkprofOptions();
    o.ExplainLogon = "scott/ti ger@ORCL";
    o.PlanTable = "SCOTT.PLAN_TABLE";
    // A print count of "0" gives no print= element at all.
    o.Print = "0";
    EXPECT_EQ(TkprofArguments("a.trc", "a.prf", o),
              QStringList({"a.trc", "a.prf", "explain=scott/ti ger@ORCL", "table=SCOTT.PLAN_TABLE", "aggregate=yes", "sys=no"}));
    o.Print = "x";
    o.PlanTable.clear();
    // "x" is no number and is dropped too. With the table cleared, the two files, explain,
    // aggregate and sys remain: 5.
    EXPECT_EQ(TkprofArguments("a.trc", "a.prf", o).size(), 5);

    EXPECT_EQ(ExplainLogon("SCOTT", "tiger", "ORCL", "Normal", false), "SCOTT/tiger@ORCL");
    EXPECT_EQ(ExplainLogon("SYS", "pw", "ORCL", "SysDBA", false), "SYS/pw@ORCL AS SYSDBA");
    // With the last flag set the logon is a bare "/", and the alias is left out.
    EXPECT_EQ(ExplainLogon("", "", "ORCL", "Normal", true), "/");
}

TEST(Tkprof, SortEntriesLineUpAndGiveTheirKeys)
{
    ASSERT_EQ(TkprofSortKeys().size(), 23u);
    EXPECT_EQ(TkprofSortKeys().front().second, "PRSCNT");
    EXPECT_EQ(TkprofSortKeys().back().second, "USERID");
    QList<qsizetype> widths;
    for (const auto& [label, key] : TkprofSortKeys()) {
        const QString entry = SortEntryText(label, key);
        EXPECT_TRUE(entry.startsWith(label));
        EXPECT_EQ(SortEntryKey(entry), key);
        // Width is counted in ANSI bytes, not characters, because a Chinese character takes more
        // than one column in such a font.
        widths << zq::AnsiEncode(entry.left(entry.size() - key.size())).size();
    }
    for (qsizetype w : widths)
        EXPECT_EQ(w, widths.front()) << "the keys start in one column of a fixed-pitch font";
}

TEST(Tkprof, FilesAndFolders)
{
    // Blanks around the folder are cut and a missing slash is added; the next case shows that an
    // existing slash is not doubled.
    EXPECT_EQ(TkprofReportFile(" /work/temp ", "/trace/orcl_ora_1.trc"), "/work/temp/orcl_ora_1.prf");
    // Just the last extension is replaced, so a.b.trc becomes a.b.prf.
    EXPECT_EQ(TkprofReportFile("/work/temp/", "/trace/a.b.trc "), "/work/temp/a.b.prf");
    EXPECT_EQ(FileFolder("/trace/x/a.trc"), "/trace/x/");
    EXPECT_EQ(FileFolder("C:\\udump\\a.trc"), "C:\\udump\\");
    // A drive without a backslash keeps its colon as the folder part.
    EXPECT_EQ(FileFolder("D:a.trc"), "D:");
    EXPECT_EQ(FileFolder("a.trc"), "");

    QTemporaryDir dir;
    const QString report = dir.filePath("a.prf");
    // The NULs sit at the first and last byte and on both sides of the 65536 mark, so a rewrite in
    // blocks that misses an edge would leave one behind.
    QByteArray bytes(200000, 'x');
    bytes[0] = '\0';
    bytes[65535] = '\0';
    bytes[65536] = '\0';
    bytes[199999] = '\0';
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(BlankNulBytes(report));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray cleaned = f.readAll();
    // The report is changed in place: four NULs become four blanks and the size stays.
    EXPECT_EQ(cleaned.size(), bytes.size());
    EXPECT_EQ(cleaned.count('\0'), 0);
    EXPECT_EQ(cleaned.count(' '), 4);
    EXPECT_FALSE(BlankNulBytes(dir.filePath("missing.prf")));

    // The length is given because a plain literal would end at its NUL.
    EXPECT_EQ(TraceText(QByteArray("a\0b", 3)), "a b");
    // FF FE marks little-endian UTF-16, so these zero bytes are halves of characters and must not
    // turn into blanks.
    EXPECT_EQ(TraceText("\xFF\xFE" + QByteArray("h\0i\0", 4)), "hi");
    EXPECT_EQ(TraceText(zq::AnsiEncode(QStringLiteral("跟踪"))), QStringLiteral("跟踪"));
}
