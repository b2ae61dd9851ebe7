// The unload of tables into loader files: the control file, the data query, the data bytes of
// every column kind, the failures that must leave no file, and a load of the files back through
// the stand-in loader.

#include "datamove/zqunload.h"

#include "app/zqsession.h"
#include "core/zqsub.h"
#include "datamove/zqutilrun.h"
#include "platform/recordstore.h"
#include "platform/textcodec.h"
#include "platform/zqdataset.h"
#include "support/oratools.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The leading S asks for a signed year: a blank before a year of the common era and a minus before
// an earlier one. The same mask goes into the query and the control file, so the loader reads what
// the server wrote.
const QString kDateMask = "SYYYY-MM-DD HH24:MI:SS";
// Nine decimals are written whatever the precision of the column, so .12 appears as .120000000.
const QString kStampMask = "SYYYY-MM-DD HH24:MI:SS.FF9";

// An unreadable file gives a marker text, which keeps it apart from a file that exists but is
// empty.
QByteArray ReadUnloaded(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A row of the test table: the values given, then NULLs.
QVariantList Padded(QVariantList values)
{
    // Eleven is the number of columns in kColumns below, and a change there has to be made here
    // too.
    while (values.size() < 11)
        values << QVariant();
    return values;
}

QStringList Files(const QString& folder)
{
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(LoaderControlLines, OneFieldLinePerColumnByKind)
{
    // The third member marks a virtual column. It is written as a filler, which the loader reads
    // past without loading, since a virtual column takes no values.
    const QList<TUnloadColumn> columns = {
        {"ID", "NUMBER"},      {"HIRED", "DATE"}, {"TOTAL", "NUMBER", true},
        {"DAY", "DATE", true}, {"BIN", "RAW"},    {"say \"hi\"", "VARCHAR2"},
    };
    // Quotes are doubled according to what encloses them: double quotes in the names of tables and
    // columns, single quotes in the INFILE name.
    EXPECT_EQ(LoaderControlLines("SCOTT", "Emp \"x\"", "SCOTT.Emp 'x'.DAT", columns),
              QStringList({"LOAD DATA", "CHARACTERSET UTF8", "INFILE 'SCOTT.Emp ''x''.DAT'", "APPEND",
                           "INTO TABLE \"SCOTT\".\"Emp \"\"x\"\"\"", "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'",
                           "TRAILING NULLCOLS", "(", "  \"ID\",", "  \"HIRED\" DATE \"" + kDateMask + "\",",
                           "  \"TOTAL\" filler ,", "  \"DAY\" filler DATE \"" + kDateMask + "\",", "  \"BIN\",",
                           "  \"say \"\"hi\"\"\"", ")"}));
    // The last line loses its final character only.
    EXPECT_EQ(LoaderControlLines("S", "T", "S.T.DAT", {{"V", "NUMBER", true}}).mid(8), QStringList({"  \"V\" filler ", ")"}));
    // Every date and time type with the mask its text is written by.
    EXPECT_EQ(LoaderControlLines("S", "T", "S.T.DAT",
                                 {{"D", "DATE"}, {"T", "TIMESTAMP(9)"}, {"Z", "TIMESTAMP(6) WITH TIME ZONE"},
                                  {"L", "TIMESTAMP(3) WITH LOCAL TIME ZONE"}})
                  .mid(8),
              QStringList({"  \"D\" DATE \"" + kDateMask + "\",", "  \"T\" TIMESTAMP \"" + kStampMask + "\",",
                           "  \"Z\" TIMESTAMP WITH TIME ZONE \"" + kStampMask + " TZR\",",
                           "  \"L\" TIMESTAMP WITH LOCAL TIME ZONE \"" + kStampMask + " TZR\"", ")"}));
    // Texts carry their length: without one the loader reads at most 255 bytes.
    EXPECT_EQ(LoaderControlLines("S", "T", "S.T.DAT", {{"A", "VARCHAR2", false, 12000}, {"V", "VARCHAR2", true, 90}}).mid(8),
              QStringList({"  \"A\" CHAR(12000),", "  \"V\" filler CHAR(90) ", ")"}));
}

TEST(UnloadFieldLength, RoomForTheLongestValueInUtf8)
{
    // A character may take three bytes in UTF-8, so VARCHAR2(4000) needs 12000. A RAW is written
    // as two hex digits per byte, so 16 becomes 32. The long types have no useful length in the
    // dictionary and start at 1048576. Zero means that the field line gets no length.
    const struct {
        const char* type;
        qint64 dataLength, length;
    } cases[] = {
        {"VARCHAR2", 4000, 12000}, {"CHAR", 1, 3},        {"NVARCHAR2", 200, 600}, {"NCHAR", 20, 60},
        {"RAW", 16, 32},           {"CLOB", 4000, 1 << 20}, {"NCLOB", 4000, 1 << 20}, {"LONG", 0, 1 << 20},
        {"NUMBER", 22, 0},         {"DATE", 7, 0},          {"TIMESTAMP(6)", 11, 0}, {"BINARY_DOUBLE", 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnloadFieldLength(c.type, c.dataLength), c.length) << c.type;
}

TEST(UnloadNames, QueriesQuoteEveryNameAndFilesAreSafe)
{
    // A RAW, a date and a FLOAT are turned into text by the server. The FLOAT gets fixed numeric
    // characters, because a decimal comma from the session's settings would split the field in the
    // data file.
    EXPECT_EQ(UnloadSelectSQL("SCOTT", "my\"t",
                              {{"A", "NUMBER"}, {"R", "RAW"}, {"b c", "VARCHAR2"}, {"D", "DATE"},
                               {"Z", "TIMESTAMP(6) WITH TIME ZONE"}, {"F", "FLOAT"}, {"B", "BINARY_DOUBLE"}}),
              "SELECT \"A\",RAWTOHEX(\"R\"),\"b c\",TO_CHAR(\"D\", '" + kDateMask + "'),TO_CHAR(\"Z\", '" + kStampMask
                  + " TZR'),TO_CHAR(\"F\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,'''),\"B\" FROM \"SCOTT\".\"my\"\"t\"");
    // The split is at the first dot, so further dots belong to the table name.
    EXPECT_EQ(SplitTableEntry("SCOTT.EMP.OLD"), std::make_pair(QString("SCOTT"), QString("EMP.OLD")));
    // A slash is legal in a quoted table name but would point into another folder, so it is
    // percent-encoded.
    EXPECT_EQ(UnloadFileBase("SCOTT.A/B"), "SCOTT.A%2FB");
    EXPECT_EQ(UnloadFileBase("SCOTT.EMP"), "SCOTT.EMP");
    // An entry with nothing before its dot has no owner and gives no file name.
    EXPECT_THROW(UnloadFileBase(".EMP"), EzqError);
    // The column list has to match the server version: VIRTUAL_COLUMN is asked for from 11.0 on,
    // and an older server gets a query without it.
    EXPECT_EQ(UnloadColumnSQL(102000).contains("DATA_LENGTH FROM ALL_TAB_COLUMNS"), true);
    EXPECT_EQ(UnloadColumnSQL(110000).contains("DATA_LENGTH, VIRTUAL_COLUMN FROM ALL_TAB_COLS"), true);
}

// The fixture logs a session on to a test server that knows one table with a column of each kind,
// and gives each test its own empty folder. A test sets the answer to the data query, runs
// UnloadTable and looks at the files.
class Unload : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Dictionary().User("SCOTT").Table("T", kColumns);
        // Marking V as virtual is what makes it a filler in the control file. It is still part of
        // the data query.
        server.Dictionary().ColumnAttr("T", "V", "VIRTUAL_COLUMN", "YES");
        session.Logon("ORCL", "scott", "tiger", 0);
        options.Folder = dir.path() + "/";
    }

    // Tests refer to these columns by position when they build rows: N is 2 and CL is 6. A column
    // added in front of them shifts the values.
    static constexpr const char* kColumns =
        "S VARCHAR2(20), C CHAR(4), N NUMBER(9), D NUMBER(10,2), DT DATE, TS TIMESTAMP(6), CL CLOB, "
        "W NVARCHAR2(10), R RAW(4), F BINARY_DOUBLE, V VARCHAR2(30)";
    // Answers are registered under the exact text of the statement, so a change in the quoting or
    // in a mask of the query must be repeated here.
    const QString kSelect = "SELECT \"S\",\"C\",\"N\",\"D\",TO_CHAR(\"DT\", '" + kDateMask + "'),TO_CHAR(\"TS\", '"
                            + kStampMask + "'),\"CL\",\"W\",RAWTOHEX(\"R\"),\"F\",\"V\" FROM \"SCOTT\".\"T\"";
    // The data query's columns as the server describes them (RAWTOHEX and TO_CHAR give texts).
    const QString kResult = "S VARCHAR2(20), C CHAR(4), N NUMBER(9), D NUMBER(10,2), DT VARCHAR2(20), TS VARCHAR2(30), "
                            "CL CLOB, W NVARCHAR2(10), R VARCHAR2(8), F BINARY_DOUBLE, V VARCHAR2(30)";

    // Runs the stand-in loader on a control file of the folder; what it loaded.
    QJsonObject LoadBack(const QString& controlFile, int exitCode)
    {
        const QString loaded = dir.path() + "/loaded.jsonl";
        // The result of an earlier run must go, or a loader that writes nothing would seem to have
        // loaded those rows. Without the file the marker text is no valid JSON and gives an empty
        // object.
        QFile::remove(loaded);
        // The parameter file has to exist until the loader has finished, so the object is kept for
        // the whole method.
        const TPrivateParFile par(QString("'x'"), {"CONTROL=" + UtilFileName("CONTROL", dir.path() + "/" + controlFile)});
        QProcess loader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZQ_ORATOOL_LOADED", loaded);
        loader.setProcessEnvironment(env);
        loader.start(tools.Program("sqlldr"), {"PARFILE=" + par.FileName()});
        EXPECT_TRUE(loader.waitForFinished(20000));
        EXPECT_EQ(loader.exitCode(), exitCode) << loader.readAllStandardOutput().toStdString();
        return QJsonDocument::fromJson(ReadUnloaded(loaded)).object();
    }

    // Declared before the session so that it is destroyed after it, as members are destroyed in
    // reverse order. The session therefore has its server to the end.
    zqtest::TestServer server;
    TzqSession session;
    QTemporaryDir dir;
    TUnloadOptions options;
    zqtest::OraTools tools{"sqlldr"};
};

TEST_F(Unload, EveryKindIsWrittenSoThatItReadsBack)
{
    // Dates and times come as the server's TO_CHAR writes them.
    const QString afternoon = " 2020-01-02 13:04:05", stamp = " 2020-01-02 13:04:05.120000000";
    // The second row has empty texts and the third NULLs, which must remain distinct in the file.
    // A text made of one quote and the value 1/3 test the doubling of quotes and the digits of a
    // double.
    server.On(kSelect).Returns(
        kResult, {{"plain", "AB  ", 7, "12.50", afternoon, stamp, "long, text", "中文", "0AFF", 2.5, "x"},
                  {"say \"hi\", ok", "\"", -3, "0.1", afternoon, stamp, "", "", "", 1.0 / 3, QVariant()},
                  {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                   QVariant(), QVariant(), QVariant()}});
    // The result is the number of rows written, not of files.
    EXPECT_EQ(UnloadTable(session, "SCOTT.T", options), 3);
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL", "SCOTT.T.DAT"})) << "no temporary file is left";
    EXPECT_EQ(ReadUnloaded(dir.path() + "/SCOTT.T.DAT"),
              QByteArray("\"plain\",\"AB  \",7,12.50, 2020-01-02 13:04:05, 2020-01-02 13:04:05.120000000,\"long, text\","
                         "\"\xe4\xb8\xad\xe6\x96\x87\",\"0AFF\",2.5,\"x\",\r\n"
                         "\"say \"\"hi\"\", ok\",\"\"\"\",-3,0.1, 2020-01-02 13:04:05, 2020-01-02 13:04:05.120000000,"
                         "\"\",\"\",\"\",0.3333333333333333,,\r\n"
                         ",,,,,,,,,,,\r\n"))
        << "UTF-8 without a byte-order mark; CHAR enclosed; empty non-NULL values as \"\"; NULL as nothing; dates "
           "and times as the server wrote them; a double in the fewest digits that read back to it";
    const QByteArray control = ReadUnloaded(dir.path() + "/SCOTT.T.CTL");
    EXPECT_TRUE(control.startsWith("LOAD DATA\r\nCHARACTERSET UTF8\r\nINFILE 'SCOTT.T.DAT'\r\n"));
    EXPECT_TRUE(control.contains("  \"DT\" DATE \"" + kDateMask.toLatin1() + "\",\r\n  \"TS\" TIMESTAMP \""
                                 + kStampMask.toLatin1() + "\",\r\n"))
        << "a time stamp is no DATE";
    // The lengths are three times those declared, 20 giving 60 and 4 giving 12, while a number has
    // none.
    EXPECT_TRUE(control.contains("(\r\n  \"S\" CHAR(60),\r\n  \"C\" CHAR(12),\r\n  \"N\",\r\n"));
    EXPECT_TRUE(control.contains("  \"CL\" CHAR(1048576),\r\n  \"W\" CHAR(30),\r\n"));
    // The RAW(4) takes eight hex digits. The last line loses its comma but keeps the blank before
    // it.
    EXPECT_TRUE(control.endsWith("  \"R\" CHAR(8),\r\n  \"F\",\r\n  \"V\" filler CHAR(90) \r\n)\r\n"));
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.contains("ALL_TAB_COLS")) {
            // Owner and table travel as bind values, so their names need no quoting in the
            // dictionary query.
            EXPECT_EQ(call.binds, QVariantMap({{"OWNER", "SCOTT"}, {"NAME", "T"}}));
        }
}

// The rows of many round trips, each line once and in order, also across a round trip's end.
TEST_F(Unload, EveryRowOfEveryRoundTripInOrder)
{
    // Only column 2 is set and the rest stay NULL, so each line is short and shows its row number.
    // A row that is lost, repeated or out of order changes the bytes.
    server.On(kSelect).Returns(zqtest::ResultSet::Generated(kResult, 2345, [](qint64 row, zq::RowBuilder& out) {
        out.setInt(2, row);
    }));
    EXPECT_EQ(UnloadTable(session, "SCOTT.T", options), 2345);
    QByteArray expected;
    // Each of the eleven columns ends in a comma, the last one included: two before the number and
    // nine after it.
    for (int row = 0; row < 2345; ++row)
        expected += ",," + QByteArray::number(row) + ",,,,,,,,,\r\n";
    EXPECT_TRUE(ReadUnloaded(dir.path() + "/SCOTT.T.DAT") == expected);
}

// A data file of many buffers, past the points where the written part is made durable, replaces
// the table's files of an earlier unload: every line once, in order.
TEST_F(Unload, AFileOfManyBuffersReplacesTheEarlierOne)
{
    server.On(kSelect).Returns(kResult, {Padded({"earlier"})});
    // The first unload leaves both files in place, so the next one has to replace files that
    // exist.
    EXPECT_EQ(UnloadTable(session, "SCOTT.T", options), 1);
    const QString text(400, QLatin1Char('t'));
    server.On(kSelect).Returns(zqtest::ResultSet::Generated(kResult, 45000, [&](qint64 row, zq::RowBuilder& out) {
        out.setInt(2, row);
        out.setText(6, text);
    }));
    EXPECT_EQ(UnloadTable(session, "SCOTT.T", options), 45000);
    QByteArray expected;
    for (int row = 0; row < 45000; ++row)
        expected += ",," + QByteArray::number(row) + ",,,,\"" + text.toLatin1() + "\",,,,,\r\n";
    // The lines come to 18,888,890 bytes, just over the 16 MB needed here. Fewer rows or a shorter
    // text would make the test miss the case it is meant for.
    ASSERT_GT(expected.size(), 16 << 20);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of many megabytes.
    EXPECT_TRUE(ReadUnloaded(dir.path() + "/SCOTT.T.DAT") == expected);
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL", "SCOTT.T.DAT"}));
}

// A file that cannot take the bytes (here: over the process's file size limit) stops the table
// with the file's error; nothing of it is kept.
TEST_F(Unload, AWriteErrorLeavesNoFileOfTheTable)
{
    QFile old(dir.path() + "/SCOTT.T.CTL");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The rows make over 4 MB, so the limit of 1 MB is reached while the data is being written.
    server.On(kSelect).Returns(zqtest::ResultSet::Generated(kResult, 20000, [](qint64 row, zq::RowBuilder& out) {
        out.setText(6, QString(200, QLatin1Char('a' + row % 26)));
    }));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise it again afterwards.
    const rlimit small{1 << 20, limit.rlim_max};
    // By default this signal ends the process. Once it is ignored, the write fails with an error
    // that the code under test can report.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        UnloadTable(session, "SCOTT.T", options);
    } catch (const EzqError& e) {
        message = e.message();
    }
    // The limit holds for the whole process, so it is restored before the checks, whose own output
    // could otherwise fail.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signal);
    // Only the start of the message is compared, because the reason after it comes from the
    // system.
    EXPECT_TRUE(message.startsWith("无法写入文件 [ " + QDir::toNativeSeparators(dir.path() + "/SCOTT.T.DAT") + " ]："))
        << message.toStdString();
    // The unfinished data file is gone, and the older control file still has its content.
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL"}));
    EXPECT_EQ(ReadUnloaded(dir.path() + "/SCOTT.T.CTL"), "old");
}

// Dates and time stamps are written as the data layer writes them in the program's formats: plain
// numeric ones, and those only Qt writes (names, a 12-hour clock, milliseconds, quoted text,
// runs that are no number, a year before the common era).
TEST_F(Unload, EitherFileAloneAndTheServerBeforeVirtualColumns)
{
    // A table without rows still gets its data file, as the list of files below shows.
    server.On(kSelect).Returns(kResult, {});
    options.ControlFile = false;
    UnloadTable(session, "SCOTT.T", options);
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.DAT"}));
    EXPECT_EQ(server.Statements().last(), kSelect) << "the same query as with both files";
    options.ControlFile = true;
    options.DataFile = false;
    // The data file of the first run is removed, so finding only the control file shows that the
    // second run wrote no data.
    QFile::remove(dir.path() + "/SCOTT.T.DAT");
    // The journal is emptied so that the check below sees only the statements of the second run.
    server.ClearJournal();
    UnloadTable(session, "SCOTT.T", options);
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL"}));
    EXPECT_FALSE(server.Statements().contains(kSelect));

    // The version is set before the new session logs on, so that this session meets a 10.2 server.
    server.SetVersion("10.2.0.4.0");
    TzqSession old;
    old.Logon("ORCL", "scott", "tiger", 0);
    UnloadTable(old, "SCOTT.T", options);
    // With no data file wanted, the dictionary query is the last statement sent.
    EXPECT_TRUE(server.Statements().last().contains("FROM ALL_TAB_COLUMNS"));
    EXPECT_FALSE(ReadUnloaded(dir.path() + "/SCOTT.T.CTL").contains("filler")) << "no virtual columns before 11.0";
}

TEST_F(Unload, AFailureLeavesNoFileOfTheTable)
{
    // Older files of the table stay as they were.
    QFile old(dir.path() + "/SCOTT.T.CTL");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Besides the message, each failure must leave the same state behind: no data file, no
    // temporary file and the older control file with its old content. The calls build on this,
    // since they all use one folder.
    const auto check = [&](const char* what, const QString& message) {
        try {
            UnloadTable(session, "SCOTT.T", options);
            ADD_FAILURE() << what << ": no error";
        } catch (const EzqError& e) {
            EXPECT_EQ(e.message(), message) << what;
        }
        EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL"})) << what;
        EXPECT_EQ(ReadUnloaded(dir.path() + "/SCOTT.T.CTL"), "old") << what;
    };

    // The fetch fails after 1,000 of the 5,000 rows, when part of the data has already been
    // received, so the table must be given up as a whole.
    server.On(kSelect).Returns(zqtest::ResultSet::Generated(kResult, 5000, [](qint64 row, zq::RowBuilder& out) {
                              out.setText(0, QString::number(row));
                          }))
        .FailsAfterRows(1000, 1555, "snapshot too old");
    check("a fetch failing after 1,000 rows", "表 [ SCOTT.T ] 无法输出：ORA-01555: snapshot too old");

    // The break is in the second row, so the first good row must not be kept either.
    server.On(kSelect).Returns(kResult, {Padded({"one"}), Padded({"two\r\nlines"})});
    check("a line break", "表 [ SCOTT.T ] 的列 [ S ] 中有含换行的值，数据文件无法容纳。该表没有输出。");
    // The value stands in column 6, and the message has to name that column. A single line feed is
    // enough for the refusal, and so is the carriage return in the next case.
    server.On(kSelect).Returns(kResult, {Padded({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "a\nb"})});
    check("a line feed in a CLOB", "表 [ SCOTT.T ] 的列 [ CL ] 中有含换行的值，数据文件无法容纳。该表没有输出。");
    server.On(kSelect).Returns(kResult, {Padded({"a value of some length, \"quoted\", and only then\ra break"})});
    check("a break far into a value", "表 [ SCOTT.T ] 的列 [ S ] 中有含换行的值，数据文件无法容纳。该表没有输出。");
    server.On(kSelect).Fails(1031, "insufficient privileges");
    check("a refused query", "表 [ SCOTT.T ] 无法输出：ORA-01031: insufficient privileges");

    try {
        // The dictionary has no such table, which gives a message of its own instead of an error
        // from the data query.
        UnloadTable(session, "SCOTT.GONE", options);
        ADD_FAILURE() << "a table that is gone";
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "表 [ SCOTT.GONE ] 不存在。");
    }
    EXPECT_EQ(Files(dir.path()), QStringList({"SCOTT.T.CTL"}));
}

TEST_F(Unload, AFolderThatCannotBeWrittenIsRefusedFirst)
{
    EXPECT_NO_THROW(CheckUnloadFolder(options.Folder));
    EXPECT_THROW(CheckUnloadFolder(dir.path() + "/missing/"), EzqError);
    QFile file(dir.path() + "/plain");
    file.open(QIODevice::WriteOnly);
    // The path exists but is a plain file, so checking for existence alone would not be enough.
    EXPECT_THROW(CheckUnloadFolder(dir.path() + "/plain/"), EzqError);
}

TEST_F(Unload, TheLoaderReadsTheFilesBackUnchanged)
{
    // The values contain what the format itself uses: commas, quotes, blanks at the ends and a
    // text of two quotes that could be taken for an empty one.
    const std::vector<QVariantList> rows = {
        {"a,b", "X   ", 1, "3.25", " 1999-12-31 23:59:59", QVariant(), "\"quoted\"", "é", "00", 0.5, "v"},
        {"\"\"", QVariant(), QVariant(), "-0.5", " 2000-02-29 00:00:00", QVariant(), ",,\",", QVariant(), "FF00", QVariant(),
         QVariant()},
        {"trailing ", "  ", 0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    server.On(kSelect).Returns(kResult, rows);
    UnloadTable(session, "SCOTT.T", options);

    const QJsonObject o = LoadBack("SCOTT.T.CTL", 0);
    EXPECT_EQ(o["table"].toString(), "\"SCOTT\".\"T\"");
    QStringList columns;
    for (const QJsonValue& c : o["columns"].toArray())
        columns << c.toString();
    // The filler is left out of the loaded columns, so the rows below have ten values and not
    // eleven.
    EXPECT_EQ(columns, QStringList({"S", "C", "N", "D", "DT", "TS", "CL", "W", "R", "F"})) << "the virtual column skipped";
    const QJsonArray back = o["rows"].toArray();
    ASSERT_EQ(back.size(), int(rows.size()));
    // The dates come back without the leading blank, which the mask reads as the sign of the year.
    // The two blanks of the CHAR column remain a value and do not become NULL.
    const QStringList expected[] = {
        {"a,b", "X   ", "1", "3.25", "1999-12-31 23:59:59", "<null>", "\"quoted\"", "é", "00", "0.5"},
        {"\"\"", "<null>", "<null>", "-0.5", "2000-02-29 00:00:00", "<null>", ",,\",", "<null>", "FF00", "<null>"},
        {"trailing ", "  ", "0", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"},
    };
    for (int r = 0; r < back.size(); ++r) {
        QStringList values;
        // NULL gets a text of its own, because toString would give an empty text for it and hide
        // the difference.
        for (const QJsonValue& v : back[r].toArray())
            values << (v.isNull() ? QString("<null>") : v.toString());
        EXPECT_EQ(values, expected[r]) << "row " << r;
    }
}

// The loader reads every date and time by the mask it was written by, and every number as the
// server gave it: the values loaded are the values unloaded.
TEST_F(Unload, DatesTimesAndNumbersLoadBackAsTheyWere)
{
    // This adds a second table to the dictionary, with each date and time type and number columns
    // whose values have more digits than a double can hold.
    server.Dictionary().Table("R", "DT DATE, TS TIMESTAMP(9), TZ TIMESTAMP(6) WITH TIME ZONE, "
                                   "LT TIMESTAMP(6) WITH LOCAL TIME ZONE, N NUMBER, P NUMBER(38,10), FL FLOAT, BD BINARY_DOUBLE");
    const QString stamp = kStampMask, zoned = kStampMask + " TZR";
    // NUMBER columns are selected as they are, while the FLOAT becomes text on the server. The
    // number values are given below as texts, because a C++ double would already have lost some of
    // the 38 digits.
    const QString select = "SELECT TO_CHAR(\"DT\", '" + kDateMask + "'),TO_CHAR(\"TS\", '" + stamp + "'),TO_CHAR(\"TZ\", '" + zoned
                           + "'),TO_CHAR(\"LT\", '" + zoned + "'),\"N\",\"P\",TO_CHAR(\"FL\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,'''),\"BD\" FROM \"SCOTT\".\"R\"";
    // As the server's TO_CHAR writes them: a blank for the sign of a year of the common era.
    server.On(select).Returns(
        "DT VARCHAR2(30), TS VARCHAR2(40), TZ VARCHAR2(80), LT VARCHAR2(80), N NUMBER, P NUMBER(38,10), FL VARCHAR2(64), "
        "BD BINARY_DOUBLE",
        {{" 2020-01-02 13:04:05", " 1999-12-31 23:59:59.123456789", " 2020-03-04 05:06:07.000123000 Asia/Shanghai",
          " 2020-03-04 05:06:07.500000000 +00:00", "123456789012345.678901234", "-1234567890123456789012345678.0123456789",
          "0.1", 0.1},
         {"-0044-03-15 01:02:03", " 2000-02-29 00:00:00.000000000", " 2020-03-04 05:06:07.000000000 +08:00",
          " 1970-01-01 00:00:00.000000001 -05:30", "0.1", "15.25", "3.14159265358979323846264338327950288", 1.0 / 3},
         {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    EXPECT_EQ(UnloadTable(session, "SCOTT.R", options), 3);
    EXPECT_TRUE(ReadUnloaded(dir.path() + "/SCOTT.R.CTL")
                    .contains("  \"TZ\" TIMESTAMP WITH TIME ZONE \"" + zoned.toLatin1() + "\",\r\n  \"LT\" TIMESTAMP WITH "
                              "LOCAL TIME ZONE \"" + zoned.toLatin1() + "\",\r\n  \"N\",\r\n"));

    const QJsonArray back = LoadBack("SCOTT.R.CTL", 0)["rows"].toArray();
    ASSERT_EQ(back.size(), 3);
    const QStringList expected[] = {
        {"2020-01-02 13:04:05", "1999-12-31 23:59:59.123456789", "2020-03-04 05:06:07.000123000 Asia/Shanghai",
         "2020-03-04 05:06:07.500000000 +00:00", "123456789012345.678901234", "-1234567890123456789012345678.0123456789",
         "0.1", "0.1"},
        {"-0044-03-15 01:02:03", "2000-02-29 00:00:00.000000000", "2020-03-04 05:06:07.000000000 +08:00",
         "1970-01-01 00:00:00.000000001 -05:30", "0.1", "15.25", "3.14159265358979323846264338327950288",
         "0.3333333333333333"},
        {"<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"},
    };
    for (int r = 0; r < back.size(); ++r) {
        QStringList values;
        for (const QJsonValue& v : back[r].toArray())
            values << (v.isNull() ? QString("<null>") : v.toString());
        EXPECT_EQ(values, expected[r]) << "row " << r;
    }
    // Comparing the numbers shows that the sixteen digits written are enough to get the same
    // double back.
    EXPECT_EQ(back[1].toArray()[7].toString().toDouble(), 1.0 / 3) << "the double reads back to itself";

    // A date written in another shape than its mask is rejected, as the loader rejects it.
    QFile data(dir.path() + "/SCOTT.R.DAT");
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // Only the data file is replaced. The control file from the unload still expects dashes in the
    // date, so the slashes do not fit its mask.
    data.write("2020/01/02 13:04:05,,,,,,,,\r\n");
    data.close();
    // The loader ends with exit code 2 when it rejects rows.
    const QJsonObject refused = LoadBack("SCOTT.R.CTL", 2);
    EXPECT_EQ(refused["rejected"].toInt(), 1);
}

TEST_F(Unload, TextsOverTheLoadersDefaultLengthReadBack)
{
    // 4,000 characters of three bytes each with quotes doubled, and a long text over the bound
    // taken for long texts: the field lengths cover both.
    server.Dictionary().Table("WIDE", "S VARCHAR2(4000), CL CLOB, N NUMBER");
    // The 4,000 characters take 11,996 bytes, and 11,998 once the two quotes are doubled, so the
    // value just fits into CHAR(12000).
    const QString wide = QString("中").repeated(3998) + "\"\"";
    // In the file each group of three characters becomes four because its quote is doubled:
    // 400,000 groups make 1,600,000 bytes, more than the usual 1048576.
    const QString longText = QString("x,\"").repeated(400000);
    server.On("SELECT \"S\",\"CL\",\"N\" FROM \"SCOTT\".\"WIDE\"")
        .Returns("S VARCHAR2(4000), CL CLOB, N NUMBER", {{wide, longText, 1}, {"short", "short", 2}});
    UnloadTable(session, "SCOTT.WIDE", options);
    const QByteArray control = ReadUnloaded(dir.path() + "/SCOTT.WIDE.CTL");
    // The length of the CLOB field is that of the longest value written, doubled quotes included.
    // It cannot be known before the data has been read, so the control file depends on the data.
    EXPECT_TRUE(control.contains("  \"S\" CHAR(12000),\r\n  \"CL\" CHAR(1600000),\r\n  \"N\"\r\n")) << control.toStdString();

    QJsonObject o = LoadBack("SCOTT.WIDE.CTL", 0);
    const QJsonArray back = o["rows"].toArray();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].toArray()[0].toString(), wide);
    EXPECT_EQ(back[0].toArray()[1].toString(), longText);
    EXPECT_EQ(back[1].toArray()[1].toString(), "short");

    // Without lengths the loader rejects the record (the stand-in holds to the loader's default).
    QList<TUnloadColumn> plain{{"S", "VARCHAR2"}, {"CL", "CLOB"}, {"N", "NUMBER"}};
    QFile file(dir.path() + "/PLAIN.CTL");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These columns have no length, so their field lines carry no CHAR and the loader's default
    // applies. The data file is the one unloaded above.
    file.write(LoaderControlLines("SCOTT", "WIDE", "SCOTT.WIDE.DAT", plain).join("\r\n").toUtf8() + "\r\n");
    file.close();
    o = LoadBack("PLAIN.CTL", 2);
    // The short row is loaded and only the wide one is rejected, which shows that the lengths made
    // the difference.
    EXPECT_EQ(o["rows"].toArray().size(), 1);
    EXPECT_EQ(o["rejected"].toInt(), 1);
}

} // namespace
