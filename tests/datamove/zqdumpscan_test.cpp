// The export dump scan over dump files in the layout the export program writes: the header with
// the exporting user, CONNECT and TABLE lines between DDL text and binary rows.

#include "datamove/zqdumpscan.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The hex escape ends at "i", which is no hex digit, so the bytes are 3, 3 and then the text.
const QByteArray kMagic = "\x03\x03iEXPORT:V19.00.00\n";

// The user line brings its own line end and may be empty, which makes a header without a user. In
// the cases below its first letter, D or U, comes before the user's name.
QByteArray Dump(const QByteArray& userLine, const QByteArray& body)
{
    return kMagic + userLine + "RUSERS\n8192\n0\n" + body;
}

class DumpScan : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes)
    {
        // A new number per call keeps the dumps of one test apart. The file is closed when this
        // method returns, so the scan finds the bytes written.
        const QString path = dir.path() + QStringLiteral("/%1.dmp").arg(++count);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(DumpScan, UsersAndTablesAsTheDumpNamesThem)
{
    const char raw[] = "\x00\x01\nTABLE\x02\xff binary\n";
    // The length is given because the bytes start with a zero, at which a plain string constructor
    // would stop. TABLE is followed here by a control byte and not a blank, so it must not count
    // as a table line.
    const QByteArray rows(raw, sizeof raw - 1);
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList users, tables;
    };
    // A CONNECT line sets the owner of the tables after it, until the next one. Without a user in
    // the header, tables found early wait for the first CONNECT. Names that are empty once the
    // quotes are gone are skipped, and the first spelling of a duplicate is kept.
    const Case cases[] = {
        {"a full export", Dump("DSYSTEM\n", "TABLE \"DEF$_AQCALL\"\nCREATE TABLE \"DEF$_AQCALL\" (\"Q\" NUMBER)\n" + rows +
                                                "CONNECT SCOTT\nTABLE \"EMP\"\n" + rows + "TABLE DEPT\nCONNECT BLAKE\nTABLE \"DEPT\"\n"),
         {"SYSTEM", "SCOTT", "BLAKE"}, {"SYSTEM.DEF$_AQCALL", "SCOTT.EMP", "SCOTT.DEPT", "BLAKE.DEPT"}},
        {"a user export", Dump("USCOTT\n", "TABLE \"BONUS\"\n"), {"SCOTT"}, {"SCOTT.BONUS"}},
        {"no user line: the first CONNECT user takes the tables before it",
         kMagic + "RTABLES\nTABLE \"T0\"\nCONNECT HR\nTABLE \"T1\"\n", {"HR"}, {"HR.T0", "HR.T1"}},
        {"one quote each side at most, other quotes and blanks as read",
         Dump("DSCOTT\n", "TABLE \"A\nTABLE B\"\nTABLE \"\"C D\"\"\nTABLE \"\nTABLE \n"), {"SCOTT"},
         {"SCOTT.A", "SCOTT.B", "SCOTT.\"C D\""}},
        {"duplicates in any letter case once", Dump("DSCOTT\n", "TABLE \"EMP\"\nTABLE emp\nCONNECT scott\nTABLE \"Emp\"\nCONNECT HR\nTABLE EMP\n"),
         {"SCOTT", "HR"}, {"SCOTT.EMP", "HR.EMP"}},
        {"a last line cut off is no line", Dump("DSCOTT\n", "TABLE \"EMP\"\nTABLE \"DEPT"), {"SCOTT"}, {"SCOTT.EMP"}},
        {"a short file: the header is all there is", kMagic + "DSCOTT\nTABLE X\n", {"SCOTT"}, {"SCOTT.X"}},
        {"legacy code page names", Dump("D" + zq::AnsiEncode("用户") + "\n", "TABLE \"" + zq::AnsiEncode("表一") + "\"\n"),
         {"用户"}, {"用户.表一"}},
    };
    for (const Case& c : cases) {
        // The empty second argument means that nobody can stop the scan, so Complete has to be
        // true.
        const TDumpContent found = ScanExportDump(Write(c.bytes), {});
        EXPECT_EQ(found.Users, c.users) << c.what;
        EXPECT_EQ(found.Tables, c.tables) << c.what;
        EXPECT_TRUE(found.Complete) << c.what;
    }
}

TEST_F(DumpScan, MarkersAndCharactersCutByAChunksEdgeAreReadWhole)
{
    const QByteArray gbk = zq::AnsiEncode("部门表");
    for (int offset = -16; offset <= 16; ++offset) {
        QByteArray bytes = Dump("DSCOTT\n", "");
        // The filler brings the size to exactly 32768 + offset, so the loop moves the CONNECT line
        // across that byte one step at a time. At -8 the boundary falls right after the word
        // CONNECT.
        bytes += QByteArray(32768 + offset - bytes.size(), 'x');
        bytes += "\nCONNECT BLAKE\nTABLE \"" + gbk + "\"\nTABLE \"EMP\"\n";
        const TDumpContent found = ScanExportDump(Write(bytes), {});
        EXPECT_EQ(found.Users, QStringList({"SCOTT", "BLAKE"})) << offset;
        EXPECT_EQ(found.Tables, QStringList({"BLAKE.部门表", "BLAKE.EMP"})) << offset;
    }
}

TEST_F(DumpScan, EscEndsTheScanWithWhatWasFound)
{
    QByteArray bytes = Dump("DSCOTT\n", "TABLE A\n");
    // The filler is longer than one chunk, so TABLE B lies behind the point where the scan asks
    // and is stopped.
    bytes += QByteArray(100000, 'x') + "\nTABLE B\n";
    int asked = 0;
    // The callback returns true to stop. Tables found before that are kept, and Complete tells the
    // caller that the list may be short.
    const TDumpContent found = ScanExportDump(Write(bytes), [&] { return ++asked == 1; });
    EXPECT_FALSE(found.Complete);
    EXPECT_EQ(found.Tables, QStringList({"SCOTT.A"}));
    EXPECT_TRUE(ScanExportDump(Write(bytes), [] { return false; }).Complete);
}

TEST_F(DumpScan, AFileThatIsNoDumpOrCannotBeReadIsNamed)
{
    // The markers are there but the header is not, so the lines alone must not make a file a dump.
    const QString text = Write("CONNECT SCOTT\nTABLE EMP\n");
    try {
        ScanExportDump(text, {});
        FAIL() << "no dump";
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "[ " + text + " ] 不是导出文件。");
    }
    EXPECT_THROW(ScanExportDump(dir.path() + "/missing.dmp", {}), EzqError);
}

TEST_F(DumpScan, ADataPumpDumpIsRefusedAfterItsFirstChunk)
{
    // A Data Pump dump's header block, then 4 MB of rows that hold the classic markers as well.
    QByteArray bytes("\x01\x01\x02\x03" "EXPDP dump file, version 19.0.0\n");
    bytes += QByteArray(4096 - bytes.size(), '\0');
    while (bytes.size() < 4 << 20)
        bytes += "CONNECT SCOTT\nTABLE \"EMP\"\n" + QByteArray(8000, 'r');
    const QString file = Write(bytes);
    int chunks = 0;
    // The comma expression counts the call and returns false, which means go on; the end of the
    // scan therefore comes from the header check.
    EXPECT_THROW(ScanExportDump(file, [&] { return ++chunks, false; }), EzqError);
    EXPECT_EQ(chunks, 1) << "decided by the header, not read on to its end";
}

TEST(LineCutter, LongLinesArePassedOverAndOnlyWantedLinesHandedOn)
{
    QList<QByteArray> lines;
    // The cutter gets the wanted line starts, a length limit of 16 and the receiver. The view does
    // not own its bytes, so the line is copied to be kept.
    TLineCutter cutter({"TABLE "}, 16, [&](QByteArrayView line) { lines << line.toByteArray(); });
    const QByteArray text = "TABLE A\nTAB\nTABLE " + QByteArray(40, 'x') + "\nTABLE B\nOTHER\nTABLE C";
    // Feeding single bytes shows that a line is put together across calls. The line of 46 bytes
    // exceeds the limit and is dropped without harming "TABLE B" after it; "TABLE C" has no line
    // end and is not handed on.
    for (char c : text)
        cutter.Feed(QByteArrayView(&c, 1));
    EXPECT_EQ(lines, QList<QByteArray>({"TABLE A", "TABLE B"}));
}

} // namespace
