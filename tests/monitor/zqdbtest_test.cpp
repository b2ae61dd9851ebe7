// The load test's files without a window: commands read from scripts and trace files, the script
// written from the grid, the text a worker sends, the statistics rows and the results' workbook.

#include "monitor/zqdbtest.h"

#include "core/zqtextfile.h"

#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "platform/textencoding.h"
#include "platform/workbook.h"
#include "support/hostilesql.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LoadTestFiles : public ::testing::Test {
protected:
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value. The
    // file is closed when f goes out of scope, so the bytes are on disk before the caller gets the
    // path. Writing the same name again replaces the old content.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

const auto& Utf8 = zq::TextEncoding::of(zq::TextEncoding::Utf8);

TEST_F(LoadTestFiles, ScriptsSplitAtSlashLines)
{
    struct Case {
        const char* name;
        QByteArray file;
        QStringList commands;
    };
    // Commands come back with CRLF between their lines whatever the file used: "SELECT 1\nFROM
    // DUAL" is expected as "SELECT 1\r\nFROM DUAL". Only a line holding nothing but a slash and
    // blanks ends a command, so a semicolon stays part of the text.
    const QList<Case> cases = {
        {"two commands", "A\r\n/\r\nB", {"A", "B"}},
        {"a trailing slash gives no empty command", "A\r\n/\r\nB\r\n/\r\n", {"A", "B"}},
        {"LF-only endings", "SELECT 1\nFROM DUAL\n/\nB\n", {"SELECT 1\r\nFROM DUAL", "B"}},
        {"blank lines around a command are dropped", "\r\n  \r\nA\r\n\r\n/\r\n\r\nB\r\n", {"A", "B"}},
        {"a slash with blanks around it separates", "A\r\n  /  \r\nB", {"A", "B"}},
        {"a PL/SQL block keeps its lines and semicolons",
         "BEGIN\r\n  NULL;\r\nEND;\r\n/\r\nSELECT 1 FROM DUAL;\r\n",
         {"BEGIN\r\n  NULL;\r\nEND;", "SELECT 1 FROM DUAL;"}},
        {"semicolons do not separate", "SELECT 1 FROM DUAL;\nSELECT 2 FROM DUAL;\n",
         {"SELECT 1 FROM DUAL;\r\nSELECT 2 FROM DUAL;"}},
        {"only slash lines import nothing", "/\r\n/\r\n  /\r\n", {}},
        {"an empty file imports nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportScript(Write("s.sql", c.file), Utf8), c.commands) << c.name;
}

TEST_F(LoadTestFiles, ScriptEncodingAndUnreadableFiles)
{
    // The byte-order mark wins over the option's encoding.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(u"选择\r\n/\r\n"), 14);
    // The 14 bytes are seven UTF-16 units: two characters, a line break, the slash and another
    // line break. They are copied straight from memory, so they fit the FF FE mark on a
    // little-endian machine.
    EXPECT_EQ(ImportScript(Write("u.sql", utf16), zq::TextEncoding::of(zq::TextEncoding::Ansi)),
              QStringList{QStringLiteral("选择")});
    // GBK whose bytes are also UTF-8 (系统状态) reads as GBK under the UTF-8 option, unnamed; bytes
    // no encoding reads come with what the user is told.
    QString warning = "none";
    EXPECT_EQ(ImportScript(Write("g.sql", "SELECT '\xCF\xB5\xCD\xB3\xD7\xB4\xCC\xAC' FROM DUAL"), Utf8, &warning),
              QStringList{QStringLiteral("SELECT '系统状态' FROM DUAL")});
    // The variable started out as "none", so an empty text shows that the import itself cleared
    // it.
    EXPECT_EQ(warning, "");
    const QString odd = Write("odd.sql", "SELECT 1 FROM DUAL -- \x80\xFF");
    // Undecodable bytes do not stop the import: the command still arrives, and the warning tells
    // the user about them.
    EXPECT_EQ(ImportScript(odd, Utf8, &warning).size(), 1);
    EXPECT_EQ(warning, TextFileWarning(odd, zq::TextEncoding::Utf8));
    const QString missing = dir.filePath("missing.sql");
    // EXPECT_THROW would only check the type; catching the error here also checks that its message
    // names the file.
    try {
        ImportScript(missing, Utf8);
        FAIL() << "an unreadable script was read";
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_THROW(ImportTrace(dir.filePath("missing.trc")), EzqError);
}

TEST_F(LoadTestFiles, TraceStatementsAreImportedWhateverTheirTimeButNoLoneSlash)
{
    // Only the lines between PARSING IN CURSOR and END OF STMT are statements; the header, the
    // PARSE line and the XCTEND block are skipped. The len values do not match the texts (the
    // first has 17 characters under len=20), so the markers alone decide. The lone slash is
    // dropped because it would act as a separator in a script.
    const QByteArray trace = "Dump file /u01/orcl_ora_1.trc\n"
                             "*** 2020-01-01 10:00:00.000\n"
                             "=====================\n"
                             "PARSING IN CURSOR #1 len=20 dep=0\n"
                             "SELECT *\n"
                             "FROM EMP\n"
                             "END OF STMT\n"
                             "PARSE #1:c=0,e=1\n"
                             "=====================\n"
                             "XCTEND rlbk=0\n"
                             "=====================\n"
                             "PARSING IN CURSOR #2 len=9 dep=0\n"
                             "/\n"
                             "END OF STMT\n"
                             "=====================\n"
                             "PARSING IN CURSOR #3 len=6 dep=0\n"
                             "COMMIT\n"
                             "END OF STMT\n";
    // The extra parentheses are needed: the preprocessor would take the comma inside the braces as
    // one between macro arguments.
    EXPECT_EQ(ImportTrace(Write("a.trc", trace)),
              (QStringList{QStringLiteral("SELECT *\r\nFROM EMP"), QStringLiteral("COMMIT")}));
}

TEST(LoadTestScript, WrittenWithASlashAfterEveryCommand)
{
    // Outer blanks and line breaks are removed, while the indentation inside a block stays. Empty
    // entries and a lone slash vanish together with their separator, so no empty command can come
    // back on reading.
    EXPECT_EQ(LoadTestScriptText({"  SELECT 1 FROM DUAL;  ", "", " / ", "BEGIN\r\n  NULL;\r\nEND;\r\n"}),
              "SELECT 1 FROM DUAL;\r\n/\r\nBEGIN\r\n  NULL;\r\nEND;\r\n/\r\n");
    EXPECT_EQ(LoadTestScriptText({"", "/"}), "");
}

TEST_F(LoadTestFiles, ASavedScriptReadsBackAsTheCommandsSaved)
{
    // Literals and quoted names holding "/" and ";" lines stay inside their command, and so do the
    // comment and remark lines before its code; a worker sends only what runs of it.
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        // Written gives lines ending in LF, but commands are read back with CRLF, so the line ends
        // are converted here and turned back before the sent texts are compared.
        QStringList commands;
        for (const QString& statement : c.Written())
            commands << QString(statement).replace("\n", "\r\n");
        const QString file = dir.filePath("saved.sql");
        WriteFileBytes(file, Utf8.encode(LoadTestScriptText(commands)));
        // Two checks with different expectations: the import has to return each command whole,
        // with its leading remarks, while LoadTestCommandText then has to reduce it to the
        // statement that runs.
        EXPECT_EQ(ImportScript(file, Utf8), commands) << c.name;
        QStringList sent;
        for (const QString& command : commands)
            sent << LoadTestCommandText(command).replace("\r\n", "\n");
        EXPECT_EQ(sent, c.statements) << c.name;
    }
}

TEST(LoadTestScript, ACommandWithAFaultIsToldAndAnyOtherReadsBack)
{
    // An apostrophe in a remark counts only once code has begun: in the first case it is skipped,
    // but in the fourth it opens a literal that nothing closes, so the command's separator would
    // be swallowed. The q'{ literal is closed, which is why the slash line inside it is no fault.
    const struct {
        QString command;
        bool fault;
    } cases[] = {
        {"REM it's\r\nSELECT 1 FROM DUAL", false}, // a remark before the code opens nothing
        {"-- header\r\nREM don't run this twice\r\nSELECT 1 FROM DUAL", false}, // also after comments
        {"/* it's a\r\nbanner */\r\nREMARK it's\r\nSELECT 1 FROM DUAL", false},
        {"SELECT 1 FROM DUAL\r\nREM it's", true},  // after it, the quote is code
        {"-- don't\r\nSELECT '/*' FROM DUAL", false},
        {"UPDATE T SET A = 1\r\n\r\n\t/\r\n", false},
        {"BEGIN\r\n  x := q'{\r\n/\r\n}';\r\nEND;", false},
        {"SELECT nQ'\r\n[x]' FROM DUAL", true},
        {"SELECT 'a'/*\r\n*/ FROM DUAL\r\n/\r\n/", true},
        {"\x0C/", false}, // nothing to write
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!ScriptCommandFault(c.command).isEmpty(), c.fault) << c.command.toStdString();
        // A command with a fault is not expected to survive a save, so only the others go through
        // the round trip.
        if (c.fault)
            continue;
        // ScriptCommandLines gives the form in which a command is saved, so the expected text
        // comes from there and not from the raw input. When nothing is left, as for the form feed
        // and slash, only COMMIT is expected. COMMIT also reveals a command that runs on past its
        // own slash line.
        const QString saved = ScriptCommandLines(c.command).join("\r\n");
        QStringList expected{"COMMIT"};
        if (!saved.isEmpty())
            expected.prepend(saved);
        EXPECT_EQ(SplitLoadScript(LoadTestScriptText({c.command, "COMMIT"}).split("\r\n")), expected)
            << c.command.toStdString();
    }
}

TEST(LoadTestScript, ACommandIsSentWithoutItsSlashLineAndSqlSemicolon)
{
    // The final semicolon is dropped from plain SQL but kept after END, where it belongs to the
    // PL/SQL block. A slash is removed only when it stands alone on its line, so the one in the
    // literal stays. A command made up only of notes gives an empty text.
    const QList<std::pair<QString, QString>> cases = {
        {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL;", "SELECT 1 FROM DUAL"},
        {"UPDATE T SET A = 1\r\n/", "UPDATE T SET A = 1"},
        {"UPDATE T SET A = 1\n /\n", "UPDATE T SET A = 1"},
        {"BEGIN\r\n  NULL;\r\nEND;\r\n/", "BEGIN\r\n  NULL;\r\nEND;"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", "DECLARE X NUMBER; BEGIN NULL; END;"},
        {"SELECT '/' FROM DUAL", "SELECT '/' FROM DUAL"},
        // The lines before the code are not sent, nor a remark after it.
        {"-- header\r\nREM don't\r\n\r\nSELECT 1\nFROM DUAL;\r\nREM end\r\n/", "SELECT 1\nFROM DUAL"},
        {"-- only a note\r\nREM x", ""},
    };
    for (const auto& [command, sent] : cases)
        EXPECT_EQ(LoadTestCommandText(command), sent) << command.toStdString();
}

TEST(LoadTestStatistics, OnlyTheDescribedParametersAreListed)
{
    TSystemStatRow row;
    // The name is followed by a numeric and a text value. Without a number the text is shown, as
    // for SREADTIM; when both are given the number wins, so IOSEEKTIM shows 10.5 and not X.
    // CPUSPEEDNW is rounded to a whole number, while IOSEEKTIM keeps its fraction.
    ASSERT_TRUE(SystemStatRow("CPUSPEEDNW", 1234.5, QVariant(), row));
    EXPECT_EQ(row.Value, "1234"); // a half goes to the even neighbour
    EXPECT_EQ(row.Description, "没有作用负荷的时候，每秒CPU的平均循环数");
    ASSERT_TRUE(SystemStatRow("CPUSPEEDNW", 1235.6, QVariant(), row));
    EXPECT_EQ(row.Value, "1236");
    ASSERT_TRUE(SystemStatRow("SREADTIM", QVariant(), "COMPLETED", row));
    EXPECT_EQ(row.Value, "COMPLETED");
    EXPECT_EQ(row.Description, "单一BLOCK的平均读取时间");
    ASSERT_TRUE(SystemStatRow("IOSEEKTIM", 10.5, "X", row));
    EXPECT_EQ(row.Value, "10.5");
    for (const char* name : {"CPUSPEED", "IOTFRSPEED", "MAXTHR"})
        EXPECT_TRUE(SystemStatRow(name, 1, QVariant(), row)) << name;
    // The refusal is by name alone: the value passed is the same valid 1 as for the accepted names
    // above.
    for (const char* name : {"STATUS", "DSTART", "MREADTIM", "MBRC", "SLAVETHR"})
        EXPECT_FALSE(SystemStatRow(name, 1, QVariant(), row)) << name;
}

TEST_F(LoadTestFiles, TheWorkbookReadsBack)
{
    // Each point holds the time, the number processed and the lock waits. The headings take row 0,
    // so the points fill rows 1 to 3 and {2, 10, 5} is found in row 3.
    const QList<TLoadTestPoint> points = {{0, 0, 0}, {1, 3, 2}, {2, 10, 5}};
    const QString withLocks = dir.filePath("locks.xlsx");
    {
        // The block destroys the writer before the workbook is opened for reading.
        auto book = zq::CreateWorkbookWriter();
        book->Begin(withLocks, QString(), QString(), true);
        WriteLoadTestWorkbook(*book, points, true, {"统计信息", "值", "说明"},
                              {{"CPUSPEED", "1200", "有作用负荷的时候，\r\n每秒CPU的平均循环数"}, {"MAXTHR", "", "x"}});
        book->Save();
    }
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(withLocks);
    EXPECT_EQ(sheet.Cell(0, 0), "时间");
    EXPECT_EQ(sheet.Cell(0, 1), "处理时间");
    EXPECT_EQ(sheet.Cell(0, 2), "发生锁定");
    EXPECT_EQ(sheet.Cell(2, 0), "1");
    EXPECT_EQ(sheet.Cell(3, 1), "10");
    EXPECT_EQ(sheet.Cell(3, 2), "5");
    // The statistics start two rows below the last point.
    EXPECT_EQ(sheet.Cell(5, 0), "统计信息");
    EXPECT_EQ(sheet.Cell(5, 2), "说明");
    EXPECT_EQ(sheet.Cell(6, 0), "CPUSPEED");
    EXPECT_EQ(sheet.Cell(6, 1), "1200");
    // The line break inside the description is stored as a single blank, so the text stays on one
    // line in its cell.
    EXPECT_EQ(sheet.Cell(6, 2), "有作用负荷的时候， 每秒CPU的平均循环数");
    EXPECT_EQ(sheet.Cell(7, 0), "MAXTHR");
    // An empty value writes no cell at all, so the key is absent instead of holding an empty text.
    EXPECT_FALSE(sheet.cells.contains({7, 1}));

    // Without lock waits and statistics: two columns, nothing below the points.
    const QString plain = dir.filePath("plain.xlsx");
    {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(plain, QString(), QString(), true);
        WriteLoadTestWorkbook(*book, points, false, {"统计信息", "值", "说明"}, {});
        book->Save();
    }
    const zq::TWorkbookSheet two = zq::ReadWorkbookSheet(plain);
    // The key is a pair of row and column, so second below 2 means that neither the lock column
    // nor the third statistics column was written.
    for (const auto& [cell, text] : two.cells.asKeyValueRange())
        EXPECT_LT(cell.second, 2) << text.toStdString();
    // One heading row and three points with two columns each make 8 cells; the statistics headings
    // are left out when there are no rows for them.
    EXPECT_EQ(two.cells.size(), 8);
}

} // namespace
