// The trace reader over fixtures written as the servers of 9i, 10g and 19c write them: the list's
// order and index errors, the statistics keys, the capture walk (path first line, time lines old and
// ISO, sessions, long cursor numbers, blocks without END OF STMT, lone separators, merge) and the
// statement walk.

#include "sql/zqtrace.h"

#include "platform/textcodec.h"
#include "sqltext/zqparselist.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Marks the start of a statement block in the fixtures: a PARSING IN CURSOR line follows, then the
// statement text up to END OF STMT, then the lines with that cursor's figures. Some tests also
// place it alone, followed by some other line, to see how the two walks recover.
const QString kTraceSep = QStringLiteral("=====================");

// GoogleTest builds a new fixture object for each test, so each test writes into its own temporary
// directory, which QTemporaryDir removes afterwards. Files of one test must still differ in name,
// because Write truncates a file that exists.
class TraceFiles : public ::testing::Test {
protected:
    // Joins the lines with LF and ends the last one too, so a test that wants CR LF puts the CR at
    // the end of its own strings. The mark and the encoding are independent arguments: the caller
    // has to pass a pair that fits. An encoding name other than the two compared below gives
    // UTF-8.
    QString Write(const QString& name, const QStringList& lines, const QByteArray& bom = {},
                  const char* encoding = "utf8")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = lines.join(QStringLiteral("\n")) + QStringLiteral("\n");
        QByteArray bytes;
        // The utf16le branch copies QString's code units as they lie in memory, two bytes each, so
        // its byte order is that of the host.
        if (qstrcmp(encoding, "gbk") == 0)
            bytes = zq::AnsiEncode(text);
        else if (qstrcmp(encoding, "utf16le") == 0)
            bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        else
            bytes = text.toUtf8();
        // The file object goes out of scope on return, which flushes and closes the file, so the
        // caller can hand the path straight to the reader.
        f.write(bom + bytes);
        return path;
    }
    // The text carries no zone, so Qt makes it a local date-time.
    QDateTime From(const char* text) const { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

    QTemporaryDir dir;
};

// A 9i file: the path line first, old time lines, one-digit cursors.
QStringList Trace9i()
{
    return {QStringLiteral("/u01/app/oracle/admin/ORCL/udump/orcl_ora_1234.trc"),
            QStringLiteral("Oracle9i Enterprise Edition Release 9.2.0.8.0 - Production"),
            QStringLiteral("*** SESSION ID:(12.345) 2009-05-01 10:00:00.000"),
            kTraceSep,
            QStringLiteral("PARSING IN CURSOR #1 len=22 dep=0 uid=59 oct=3 lid=59 tim=100 hv=1 ad='6a'"),
            QStringLiteral("SELECT * FROM EMP"),
            QStringLiteral("WHERE EMPNO = 1"),
            QStringLiteral("END OF STMT"),
            QStringLiteral("PARSE #1:c=1000,e=2000,p=3,cr=4,cu=5,mis=1,r=0,dep=0,og=4,tim=100"),
            QStringLiteral("EXEC #1:c=10,e=20,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=4,tim=101"),
            QStringLiteral("FETCH #1:c=100,e=200,p=1,cr=2,cu=3,mis=0,r=14,dep=0,og=4,tim=102"),
            QStringLiteral("FETCH #12:c=1,e=1,p=1,cr=1,cu=1,mis=0,r=1,dep=0,og=4,tim=103"),
            QStringLiteral("STAT #1 id=1 cnt=14 pid=0 pos=1 obj=0 op='TABLE ACCESS FULL EMP '")};
}

// A 19c file: "Trace file" header, ISO time lines, long cursor numbers that share their first digit.
QStringList Trace19c(const char* day)
{
    // Only the date varies; the times stay at 09:15:01 and a fraction, which the boundary cases of
    // the test depend on.
    const QString d = QString::fromLatin1(day);
    return {QStringLiteral("Trace file /u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4242.trc"),
            QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"),
            QStringLiteral("*** ") + d + QStringLiteral("T09:15:01.123456+08:00"),
            QStringLiteral("*** SESSION ID:(271.40211) ") + d + QStringLiteral("T09:15:01.123500+08:00"),
            QStringLiteral("*** CLIENT ID:() ") + d + QStringLiteral("T09:15:01.123511+08:00"),
            kTraceSep,
            QStringLiteral("PARSING IN CURSOR #140234567 len=30 dep=0 uid=107 oct=3 lid=107 tim=1 hv=2 ad='7f' sqlid='abc'"),
            QStringLiteral("SELECT ENAME FROM EMP WHERE ROWNUM < 2"),
            QStringLiteral("END OF STMT"),
            QStringLiteral("PARSE #140234567:c=70,e=71,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,plh=1,tim=2"),
            QStringLiteral("EXEC #140234567:c=30,e=31,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=1,tim=3"),
            QStringLiteral("WAIT #140234567: nam='SQL*Net message to client' ela= 2 driver id=1 #bytes=1 p3=0 obj#=-1 tim=4"),
            QStringLiteral("FETCH #140234567:c=5,e=6,p=7,cr=8,cu=9,mis=0,r=1,dep=0,og=1,plh=1,tim=5"),
            QStringLiteral("FETCH #140999999:c=500,e=600,p=700,cr=800,cu=900,mis=0,r=100,dep=0,og=1,plh=1,tim=6"),
            QStringLiteral("STAT #140234567 id=1 cnt=1 pid=0 pos=1 obj=0 op='COUNT STOPKEY (cr=8 pr=7 pw=0 time=5 us)'"),
            kTraceSep,
            QStringLiteral("PARSING IN CURSOR #140888 len=17 dep=0 uid=107 oct=47 lid=107 tim=7 hv=3 ad='7e' sqlid='def'"),
            QStringLiteral("BEGIN NULL; END;"),
            QStringLiteral("END OF STMT"),
            QStringLiteral("EXEC #140888:c=1,e=2,p=0,cr=0,cu=0,mis=0,r=1,dep=0,og=1,plh=0,tim=8")};
}

TEST(TraceList, KeepsOrderFindsFirstAndRefusesBadIndexes)
{
    TTraceList list;
    EXPECT_EQ(list.Add(QStringLiteral("A")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("B")), 1);
    EXPECT_EQ(list.Add(QStringLiteral("A")), 2);
    // "A" stands at 0 and 2 here, and the lookup has to give the lowest index.
    EXPECT_EQ(list.IndexOf(QStringLiteral("A")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("a")), -1); // exact, case-sensitive
    // The list is now B A B A: an insert at the front moves the later items, and the lookup has to
    // follow, so "B" is found at 0 and "A" at 1.
    list.Insert(0, QStringLiteral("B"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("A")), 1);
    // Deleting the front twice turns B A B A into A B A and then into B A. Each time the first hit
    // of a text disappears, the lookup must move on to its next copy.
    list.Delete(0);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("A")), 1);
    EXPECT_EQ(list.SQL(0), QStringLiteral("B"));
    // Changing a text in place must drop the old key from the lookup as well as add the new one.
    list.SetSQL(0, QStringLiteral("C"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("C")), 0);

    // 2^40 does not fit in 32 bits, so a narrower field or parameter anywhere on the way would
    // show here.
    list.SetCPU(1, qint64(1) << 40);
    EXPECT_EQ(list.CPU(1), qint64(1) << 40);
    EXPECT_EQ(list.SID(1), QString());
    EXPECT_EQ(list.ExecCount(1), 0);

    // With two items the valid indexes are 0 and 1, so -1 and 2 are the nearest bad ones on either
    // side. The try block is there because the message is checked too, which EXPECT_THROW cannot
    // do.
    for (int bad : {-1, 2}) {
        try {
            list.SetRows(bad, 1);
            FAIL() << "no error for " << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
        EXPECT_THROW(list.SQL(bad), EListError);
        EXPECT_THROW(list.Delete(bad), EListError);
    }
    // 3 lies beyond even the position just after the last item. The count checked next shows that
    // none of the refused calls changed the list.
    EXPECT_THROW(list.Insert(3, QStringLiteral("X")), EListError);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("C")), -1);
}

TEST(TraceList, RowTextsAreTotalsUpToOneExecutionThenAverages)
{
    // Times are held in microseconds and shown in seconds with four decimals: 1234567 becomes
    // 1.2346. The other figures get one decimal. The second field, the session, does not appear in
    // the row.
    TTraceItem once{"SELECT 1", "12", 1, 1234567, 2000000, 3, 4, 5, 6};
    EXPECT_EQ(TraceRowTexts(once), (QStringList{"1", "1.2346", "2.0000", "3.0", "4.0", "5.0", "6.0", "SELECT 1"}));
    // With no execution there is nothing to divide by, so the totals are shown as they are: 500
    // microseconds give 0.0005.
    TTraceItem parsed{"SELECT 2", "", 0, 500, 0, 7, 0, 0, 9};
    EXPECT_EQ(TraceRowTexts(parsed), (QStringList{"0", "0.0005", "0.0000", "7.0", "0.0", "0.0", "9.0", "SELECT 2"}));
    // Three executions divide each figure: 3000000 / 3 gives 1.0000 seconds, 10 / 3 gives 3.3 and
    // 4 / 3 gives 1.3. The count itself stays 3.
    TTraceItem thrice{"SELECT 3", "*", 3, 3000000, 4500000, 10, 3, 0, 4};
    EXPECT_EQ(TraceRowTexts(thrice), (QStringList{"3", "1.0000", "1.5000", "3.3", "1.0", "0.0", "1.3", "SELECT 3"}));
}

TEST(TraceStats, ReadsTheTenKeys)
{
    struct Case {
        const char* line;
        // Filled by position in the order c, e, p, cr, cu, mis, r, dep, og, tim; members left out
        // are zero, so {} expects zero throughout.
        TTraceStats want;
    } cases[] = {
        {"EXEC #1:c=10,e=20,p=3,cr=4,cu=5,mis=6,r=7,dep=8,og=9,tim=12345", {10, 20, 3, 4, 5, 6, 7, 8, 9, 12345}},
        // 11g and later: plh between og and tim; cr and cu do not shadow r
        {"FETCH #140:c=1,e=2,p=0,cr=8,cu=9,mis=0,r=1,dep=0,og=1,plh=77,tim=6", {1, 2, 0, 8, 9, 0, 1, 0, 1, 6}},
        // a value that is no number, a missing key, a value without a comma behind it
        {"PARSE #1:c=x,e=5,p=-1,cr=4", {0, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 64-bit figures; one past the range gives 0
        {"EXEC #1:c=18446744073709551615,e=18446744073709551616,tim=", {~0ull, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The end of the line is treated differently by key: tim=12345 at the end of the first
        // case is read, while cr=4 at the end of the third gives 0 because no comma follows it.
        const TTraceStats s = ParseTraceStats(QString::fromLatin1(c.line));
        SCOPED_TRACE(c.line);
        EXPECT_EQ(s.c, c.want.c);
        EXPECT_EQ(s.e, c.want.e);
        EXPECT_EQ(s.p, c.want.p);
        EXPECT_EQ(s.cr, c.want.cr);
        EXPECT_EQ(s.cu, c.want.cu);
        EXPECT_EQ(s.mis, c.want.mis);
        EXPECT_EQ(s.r, c.want.r);
        EXPECT_EQ(s.dep, c.want.dep);
        EXPECT_EQ(s.og, c.want.og);
        EXPECT_EQ(s.tim, c.want.tim);
    }
}

TEST_F(TraceFiles, A9iFileWithAPathLineIsReadFromTheStart)
{
    TTraceList list;
    // The from date-time is later than every time line, but the path line takes the first block.
    ParseTraceFile(Write("ora_1234.trc", Trace9i()), list, true, From("2009-05-01T09:00:00"));
    ASSERT_EQ(list.Count(), 1);
    // The file separates its lines with LF, yet the lines of a statement are joined with CR LF.
    EXPECT_EQ(list.SQL(0), QStringLiteral("SELECT * FROM EMP\r\nWHERE EMPNO = 1"));
    EXPECT_EQ(list.SID(0), QStringLiteral("12"));
    // cursor 12 is another cursor: its FETCH does not count
    EXPECT_EQ(list.ExecCount(0), 1);
    // The fixture's figures make each source visible: PARSE 1000 + EXEC 10 + FETCH 100 = 1110. The
    // FETCH of cursor 12 would make it 1111, and a skipped line would leave a zero digit. Elapsed
    // works the same way: 2000 + 20 + 200.
    EXPECT_EQ(list.CPU(0), 1110);
    EXPECT_EQ(list.Elapsed(0), 2220);
    EXPECT_EQ(list.Disk(0), 4);
    EXPECT_EQ(list.Query(0), 6);
    EXPECT_EQ(list.Current(0), 8);
    EXPECT_EQ(list.Rows(0), 14);
}

TEST_F(TraceFiles, A19cFileIsTakenByItsIsoTimeLinesAndWholeCursorNumbers)
{
    const QString file = Write("orcl_ora_4242.trc", Trace19c("2021-03-04"));
    struct Case {
        const char* from;
        int items;
    } cases[] = {{"2021-03-04T09:15:01", 2}, {"2021-03-04T09:15:00", 2}, {"2021-03-04T09:15:02", 0}};
    // The file's first time line is 09:15:01.123456, so a start at 09:15:01 still takes both
    // blocks and one at 09:15:02 takes neither. The start is local time while the file's lines
    // carry +08:00, so these counts hold on hosts in other zones only if the offset is not
    // applied.
    for (const Case& c : cases) {
        TTraceList list;
        ParseTraceFile(file, list, true, From(c.from));
        ASSERT_EQ(list.Count(), c.items) << c.from;
    }
    TTraceList list;
    ParseTraceFile(file, list, false, From("2021-03-04T00:00:00"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SQL(0), QStringLiteral("SELECT ENAME FROM EMP WHERE ROWNUM < 2"));
    EXPECT_EQ(list.SID(0), QStringLiteral("271"));
    EXPECT_EQ(list.ExecCount(0), 1);
    EXPECT_EQ(list.CPU(0), 105); // 70 + 30 + 5: cursor #140999999 shares only its first digits
    // The 7 comes from the cursor's own FETCH; the foreign cursor's FETCH would add 700.
    EXPECT_EQ(list.Disk(0), 7);
    EXPECT_EQ(list.Rows(0), 1);
    EXPECT_EQ(list.SQL(1), QStringLiteral("BEGIN NULL; END;"));
    // The second block is closed by the end of the file, not by another separator, and its EXEC
    // still counts.
    EXPECT_EQ(list.ExecCount(1), 1);
}

TEST_F(TraceFiles, TimeLinesSwitchTakingOnAndOffAndBlocksHideTheirOwnTimeLines)
{
    // The tests below start at 10:00. The 08:00 line keeps EARLY out, the 12:00 line lets LATE in,
    // and the later time lines, all before 10:00, matter only where a walk reads them. Moving a
    // line across a separator therefore changes the expected results.
    const QStringList lines = {
        QStringLiteral("Trace file /x/a.trc"),
        QStringLiteral("*** 2020-01-01 08:00:00.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #1 len=1"), QStringLiteral("EARLY"), QStringLiteral("END OF STMT"),
        QStringLiteral("*** 2020-01-01 12:00:00.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #2 len=1"), QStringLiteral("LATE"), QStringLiteral("END OF STMT"),
        // inside the block the time line is not read (Taking stays on); a session line is
        QStringLiteral("*** 2020-01-01 07:00:00.000"),
        QStringLiteral("*** SESSION ID:(99.1) 2020-01-01 07:00:00.000"),
        QStringLiteral("EXEC #2:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #3 len=1"), QStringLiteral("AFTER"), QStringLiteral("END OF STMT"),
        // a lone separator swallows the line after it, here a time line that would stop Taking
        kTraceSep, QStringLiteral("*** 2020-01-01 06:00:00.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #4 len=1"), QStringLiteral("STILL"), QStringLiteral("END OF STMT"),
        // after a lone separator and the line it swallows, the walk reads lines again
        kTraceSep, QStringLiteral("XCTEND rlbk=0"),
        QStringLiteral("*** 2020-01-01 06:00:00.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #5 len=1"), QStringLiteral("OFF"), QStringLiteral("END OF STMT")};
    const QString file = Write("switch.trc", lines);
    TTraceList list;
    ParseTraceFile(file, list, true, From("2020-01-01T10:00:00"));
    // EARLY falls before the start, and OFF follows the one 06:00 line that the capture walk does
    // read.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.SQL(0), QStringLiteral("LATE"));
    // No session line comes before LATE's block. Its session is taken from the line inside the
    // block, which stands ahead of its EXEC.
    EXPECT_EQ(list.SID(0), QStringLiteral("99"));
    EXPECT_EQ(list.ExecCount(0), 1);
    EXPECT_EQ(list.SQL(1), QStringLiteral("AFTER"));
    EXPECT_EQ(list.SQL(2), QStringLiteral("STILL"));

    // The statement walk reads every line after END OF STMT: the 07:00 line inside the block stops
    // it, and a lone separator leaves the line after it to be read.
    EXPECT_EQ(ReadTraceStatements(file, From("2020-01-01T10:00:00")), QStringList{QStringLiteral("LATE")});
    // A start at 05:00 lies before every time line in the file, so no line turns the walk off and
    // all five statements come back in file order.
    EXPECT_EQ(ReadTraceStatements(file, From("2020-01-01T05:00:00")),
              (QStringList{QStringLiteral("EARLY"), QStringLiteral("LATE"), QStringLiteral("AFTER"),
                           QStringLiteral("STILL"), QStringLiteral("OFF")}));
}

TEST_F(TraceFiles, NothingWithoutAPathLineOrATimeLine)
{
    // The first line is neither a path nor a "Trace file" header, and there is no time line, so
    // nothing starts the capture even though the block itself is complete.
    const QStringList lines = {QStringLiteral("Dump file x"), kTraceSep, QStringLiteral("PARSING IN CURSOR #1 len=1"),
                               QStringLiteral("SELECT 1 FROM DUAL"), QStringLiteral("END OF STMT")};
    TTraceList list;
    ParseTraceFile(Write("none.trc", lines), list, true, QDateTime());
    EXPECT_EQ(list.Count(), 0);
    // The statement walk has no path rule either.
    QStringList withPath = lines;
    withPath[0] = QStringLiteral("/u01/x.trc");
    // A path line alone does not start the statement walk: without a time line it returns nothing,
    // while the capture walk below takes the same content.
    EXPECT_TRUE(ReadTraceStatements(Write("path.trc", withPath), QDateTime()).isEmpty());
    ParseTraceFile(Write("path2.trc", withPath), list, true, QDateTime());
    // The list was still empty after the first file, so this one item comes from the file with the
    // path line.
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TraceFiles, MergeSumsTwoSessionsAndFilesIntoOneItem)
{
    // A shared-server file: two sessions in one file run the same statement.
    const QStringList shared = {
        QStringLiteral("/u01/orcl_s000_77.trc"),
        QStringLiteral("*** SESSION ID:(20.5) 2022-06-01 10:00:00.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #3 len=1"), QStringLiteral("UPDATE T SET A = 1"), QStringLiteral("END OF STMT"),
        QStringLiteral("EXEC #3:c=100,e=100,p=1,cr=1,cu=1,mis=0,r=1,dep=0,og=1,tim=1"),
        QStringLiteral("*** SESSION ID:(21.6) 2022-06-01 10:00:01.000"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #3 len=1"), QStringLiteral("UPDATE T SET A = 1"), QStringLiteral("END OF STMT"),
        QStringLiteral("EXEC #3:c=300,e=300,p=3,cr=3,cu=3,mis=0,r=3,dep=0,og=1,tim=2"),
        QStringLiteral("PARSE #3:c=0,e=0,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=2")};
    const QString a = Write("s000.trc", shared);
    const QString b = Write("s001.trc", shared);
    TTraceList merged;
    ParseTraceFile(a, merged, true, QDateTime());
    // Parsing adds to the list it is given and does not clear it, which is what lets several files
    // merge into one result.
    ParseTraceFile(b, merged, true, QDateTime());
    ASSERT_EQ(merged.Count(), 1);
    // The statement ran in sessions 20 and 21, so no single number fits the merged item and "*"
    // takes its place.
    EXPECT_EQ(merged.SID(0), QStringLiteral("*"));
    // Each file has two EXEC lines, hence 4; the PARSE line is not counted. CPU is (100 + 300) * 2
    // = 800 and rows are (1 + 3) * 2 = 8.
    EXPECT_EQ(merged.ExecCount(0), 4);
    EXPECT_EQ(merged.CPU(0), 800);
    EXPECT_EQ(merged.Rows(0), 8);

    TTraceList apart;
    ParseTraceFile(a, apart, false, QDateTime());
    ASSERT_EQ(apart.Count(), 2);
    // The line of session 21 stands inside the first block, after its EXEC, yet that item keeps
    // session 20.
    EXPECT_EQ(apart.SID(0), QStringLiteral("20"));
    EXPECT_EQ(apart.SID(1), QStringLiteral("21"));
    EXPECT_EQ(apart.ExecCount(1), 1);
}

TEST_F(TraceFiles, BrokenBlocksAndUnreadableFiles)
{
    // The first block has empty lines before and inside its text, and no EXEC. A line of junk
    // characters follows, which must not keep the next block from being found. The second block
    // never reaches END OF STMT.
    const QStringList lines = {
        QStringLiteral("/u01/x.trc"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #1 len=1"), QString(), QString(), QStringLiteral("SELECT"),
        QString(), QStringLiteral("1"), QStringLiteral("END OF STMT"),
        QStringLiteral("PARSE #1:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1"),
        QStringLiteral("FETCH #1:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=5,dep=0,og=1,tim=1"),
        QStringLiteral("\x01\x02 binary \xff"),
        kTraceSep, QStringLiteral("PARSING IN CURSOR #2 len=1"), QStringLiteral("SELECT 2"),
        QStringLiteral("EXEC #2:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1")};
    TTraceList list;
    ParseTraceFile(Write("broken.trc", lines), list, true, QDateTime());
    ASSERT_EQ(list.Count(), 2);
    // leading empty lines vanish, inner ones stay
    EXPECT_EQ(list.SQL(0), QStringLiteral("SELECT\r\n\r\n1"));
    EXPECT_EQ(list.ExecCount(0), 0); // PARSE and FETCH only
    // Rows add up from the FETCH line even though the statement has no counted execution.
    EXPECT_EQ(list.Rows(0), 5);
    EXPECT_EQ(list.SID(0), QString());
    // no END OF STMT: the rest is the text and nothing counts
    EXPECT_EQ(list.SQL(1), QStringLiteral("SELECT 2\r\nEXEC #2:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1"));
    EXPECT_EQ(list.ExecCount(1), 0);
    EXPECT_EQ(list.CPU(1), 0);

    // A file that cannot be opened leaves the items already in the list alone and raises no error
    // here; WalkTraceFile reports the failure through its result.
    ParseTraceFile(dir.filePath("missing.trc"), list, true, QDateTime());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(WalkTraceFile(dir.filePath("missing.trc"), {}, {}));
}

TEST_F(TraceFiles, EncodingFollowsTheByteOrderMarkElseTheLegacyCodePage)
{
    // The two Chinese characters have different bytes in each of the three encodings, so a wrong
    // choice of decoder changes the text that is compared.
    const QString sql = QStringLiteral("SELECT '中文' FROM DUAL");
    const QStringList lines = {QStringLiteral("/u01/x.trc"), kTraceSep, QStringLiteral("PARSING IN CURSOR #1 len=1"), sql,
                               QStringLiteral("END OF STMT"),
                               QStringLiteral("EXEC #1:c=7,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1")};
    struct Case {
        const char* name;
        QByteArray bom;
        const char* encoding;
    } cases[] = {{"gbk.trc", {}, "gbk"},
                 {"utf8.trc", QByteArray("\xEF\xBB\xBF"), "utf8"},
                 {"utf16.trc", QByteArray("\xFF\xFE"), "utf16le"}};
    for (const Case& c : cases) {
        TTraceList list;
        ParseTraceFile(Write(c.name, lines, c.bom, c.encoding), list, true, QDateTime());
        ASSERT_EQ(list.Count(), 1) << c.name;
        EXPECT_EQ(list.SQL(0), sql) << c.name;
        // The figures come from a line after the statement, so this also shows that line splitting
        // and number reading work on the decoded text, UTF-16 included.
        EXPECT_EQ(list.CPU(0), 7) << c.name;
    }
}

TEST_F(TraceFiles, WindowsLineEndsAndLinesLongerThanABlock)
{
    // 3 << 20 is 3,145,728 characters in a single line, which has to come back whole.
    const QString longText = QString(3 << 20, QLatin1Char('x'));
    // Write adds the LF, so the CR at the end of each string makes CR LF. The path line, the
    // separator and END OF STMT must be recognised despite it, and the statement must come back
    // without it.
    const QStringList lines = {QStringLiteral("/u01/x.trc\r"), kTraceSep + QStringLiteral("\r"),
                               QStringLiteral("PARSING IN CURSOR #1 len=1\r"), longText + QStringLiteral("\r"),
                               QStringLiteral("END OF STMT\r"),
                               QStringLiteral("EXEC #1:c=7,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1\r")};
    TTraceList list;
    ParseTraceFile(Write("crlf.trc", lines), list, true, QDateTime());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.SQL(0), longText);
    EXPECT_EQ(list.ExecCount(0), 1);
}

} // namespace
