// The console runner with a real child program, and the small shared services: logon text, text
// encoding, WHERE history, size display, type size text and the dependency walk.

#include "app/zqrunner.h"

#include "app/zqoption.h"
#include "app/zqreg.h"
#include "app/zqsub.h"
#include "controls/zqmemo.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kChild = QStringLiteral(ZQ_RUNCHILD);

// Reads through RowText, so the tests compare the memo's own split into lines and not a split of
// text() made here.
QStringList rows(const TzqMemo& memo)
{
    QStringList out;
    for (int i = 0; i < memo.lines(); ++i)
        out << memo.RowText(i);
    return out;
}

// The lines of one pipe, in the order they were shown.
QStringList linesStartingWith(const QStringList& all, const QString& prefix)
{
    QStringList out;
    for (const QString& l : all)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

// ---------------------------------------------------------------------------------------------
// RunToMemo

TEST(RunToMemo, ShowsTheOutputLineByLineWithTheCaretOnTheLastLine)
{
    TzqMemo memo;
    ASSERT_TRUE(RunToMemo(kChild, {"lines", "3"}, &memo, QString()));
    EXPECT_EQ(rows(memo), QStringList({"line 1", "line 2", "line 3"}));
    // Row and Col count from 0, so after three lines the caret stands on row 2. Row 3 would mean
    // that the final line break had opened an empty line.
    EXPECT_EQ(memo.Row(), 2);
    EXPECT_EQ(memo.Col(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RunToMemo, AppendsBelowWhatTheMemoHolds)
{
    TzqMemo memo;
    // The text has no line break at its end, so the output has to start on a new row; otherwise
    // the first row would read "headerline 1".
    memo.setText("header");
    ASSERT_TRUE(RunToMemo(kChild, {"lines", "2"}, &memo, QString()));
    EXPECT_EQ(rows(memo), QStringList({"header", "line 1", "line 2"}));
}

TEST(RunToMemo, ShowsBothPipes)
{
    TzqMemo memo;
    ASSERT_TRUE(RunToMemo(kChild, {"mixed"}, &memo, QString()));
    const QStringList shown = rows(memo);
    EXPECT_EQ(shown.size(), 6);
    // How the lines of the two pipes interleave is not fixed. The order is tested within each
    // pipe, and across the pipes just for the first line.
    EXPECT_EQ(linesStartingWith(shown, "out"), QStringList({"out 1", "out 2", "out 3"}));
    EXPECT_EQ(linesStartingWith(shown, "err"), QStringList({"err 1", "err 2", "err 3"}));
    EXPECT_EQ(shown.first(), "out 1");
}

TEST(RunToMemo, TextAfterTheLastLineBreakIsShownToo)
{
    TzqMemo memo;
    ASSERT_TRUE(RunToMemo(kChild, {"nobreak"}, &memo, QString()));
    const QStringList shown = rows(memo);
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(linesStartingWith(shown, "error"), QStringList({"error first", "error without break"}));
    EXPECT_TRUE(shown.contains("first"));
    EXPECT_TRUE(shown.contains("no break at the end"));
}

TEST(RunToMemo, ACharacterSplitBetweenTwoReadsArrivesWhole)
{
    TzqMemo memo;
    ASSERT_TRUE(RunToMemo(kChild, {"split"}, &memo, QString()));
    // The bytes of an unfinished character must be kept until the next read. Decoding each read by
    // itself would give replacement characters in place of the text.
    EXPECT_EQ(rows(memo), QStringList({"中文"}));
}

TEST(RunToMemo, LosesNothingOfALargeOutput)
{
    TzqMemo memo;
    const int count = 60000; // about 6 MB
    ASSERT_TRUE(RunToMemo(kChild, {"big", QString::number(count)}, &memo, QString()));
    ASSERT_EQ(memo.lines(), count);
    EXPECT_TRUE(memo.RowText(0).startsWith("000000x"));
    // The row number is padded with zeros to six digits: for 59999 the row must start with
    // "059999x".
    EXPECT_TRUE(memo.RowText(count - 1).startsWith(QStringLiteral("%1x").arg(count - 1, 6, 10, QLatin1Char('0'))));
    EXPECT_EQ(memo.RowText(count - 1).size(), 99);
}

TEST(RunToMemo, AMissingProgramReturnsFalse)
{
    // Differs from the value passed to the run, so the check below can tell whether a failed start
    // left the program's own variable alone.
    qputenv("NLS_LANG", "AMERICAN_AMERICA.US7ASCII");
    TzqMemo memo;
    EXPECT_FALSE(RunToMemo(zqtest::TestDir() + "/no-such-program", {}, &memo, "SIMPLIFIED CHINESE_CHINA.ZHS16GBK"));
    EXPECT_EQ(memo.text(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    qunsetenv("NLS_LANG");
}

TEST(RunToMemo, TheChildGetsNLSLangAndTheProgramKeepsItsOwn)
{
    qputenv("NLS_LANG", "AMERICAN_AMERICA.US7ASCII");
    TzqMemo memo;
    // The child prints the variable it was started with, so row 0 shows the value passed here,
    // while qgetenv below reads this process.
    ASSERT_TRUE(RunToMemo(kChild, {"env", "NLS_LANG"}, &memo, "SIMPLIFIED CHINESE_CHINA.AL32UTF8"));
    EXPECT_EQ(memo.RowText(0), "SIMPLIFIED CHINESE_CHINA.AL32UTF8");
    EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    ASSERT_TRUE(RunToMemo(kChild, {"env", "NLS_LANG"}, &memo, "  "));
    // The second run appends, so its line is row 1. The value passed was two spaces, which counts
    // as blank and must not replace the inherited variable.
    EXPECT_EQ(memo.RowText(1), "AMERICAN_AMERICA.US7ASCII") << "a blank value leaves the inherited one";
    // The environment belongs to the whole test process; without this the value would reach later
    // tests and their children.
    qunsetenv("NLS_LANG");
}

TEST(RunToMemo, TheExitCodeDoesNotMatter)
{
    TzqMemo memo;
    // True says that the program ran, not that it succeeded; what it printed is shown all the
    // same.
    EXPECT_TRUE(RunToMemo(kChild, {"fail"}, &memo, QString()));
    EXPECT_EQ(rows(memo), QStringList({"cannot do it"}));
}

TEST(RunToMemo, WindowsStayLiveButTakeNoInput)
{
    QWidget window;
    auto* memo = new TzqMemo(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Declared before the timer, whose handler holds references to both, so they outlive it. At 20
    // ms per tick, tick 10 comes after about 200 ms, and the program has to run at least that long
    // for the snapshot to be taken.
    int ticks = 0;
    QString shownMeanwhile;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 10)
            shownMeanwhile = memo->text();
        // A key goes to the memo at every tick. If the run let input through, a "z" would show up
        // in the text compared at the end.
        QTest::keyClick(memo, Qt::Key_Z);
    });
    timer.start(20);
    ASSERT_TRUE(RunToMemo(kChild, {"sleep", "1000"}, memo, QString()));
    timer.stop();
    EXPECT_GE(ticks, 10) << "the event loop ran while the program did";
    EXPECT_EQ(shownMeanwhile, "started") << "the log shows lines while the program runs";
    EXPECT_EQ(memo->text(), "started\ndone") << "keys typed meanwhile were held back";
}

// ---------------------------------------------------------------------------------------------
// Small services

TEST(MakeConnectString, AddsTheModeWhenNotNormal)
{
    EXPECT_EQ(MakeConnectString("scott", "tiger", "orcl", "Normal"), "scott/tiger@orcl");
    EXPECT_EQ(MakeConnectString("scott", "tiger", "orcl", ""), "scott/tiger@orcl");
    EXPECT_EQ(MakeConnectString("sys", "pw", "orcl", "SysDBA"), "sys/pw@orcl AS SysDBA");
    // The mode is compared without regard to case, and an empty database name still leaves the
    // "@".
    EXPECT_EQ(MakeConnectString("scott", "tiger", "", "NORMAL"), "scott/tiger@");
}

TEST(GetTextEncoding, FollowsTheOption)
{
    // Values 1 to 4 select a Unicode encoding; 0 and a number outside the range, such as 9, give
    // Ansi.
    const std::pair<int, zq::TextEncoding::Kind> cases[] = {
        {1, zq::TextEncoding::Utf7},    {2, zq::TextEncoding::Utf8}, {3, zq::TextEncoding::Utf16LE},
        {4, zq::TextEncoding::Utf16BE}, {0, zq::TextEncoding::Ansi}, {9, zq::TextEncoding::Ansi}};
    LoadOption();
    EXPECT_EQ(GetTextEncoding().kind(), zq::TextEncoding::Utf16LE) << "the default";
    for (const auto& [value, kind] : cases) {
        zqOption.Encoding = value;
        EXPECT_EQ(GetTextEncoding().kind(), kind) << value;
    }
}

class WhereHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadOption();
        // Ends with a slash because file names are appended directly. The folder is not created
        // here, so saving has to make it.
        zqOption.TempDir = zqtest::TestDir() + "/work/";
    }
    QByteArray fileBytes(const QString& name) const
    {
        QFile f(zqOption.TempDir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(WhereHistory, KeepsTwentyConditionsPerTable)
{
    QStringList items;
    for (int i = 0; i < 25; ++i)
        items << QStringLiteral("ID = %1").arg(i);
    SaveWhereHistory("SCOTT", "EMP", items);
    EXPECT_TRUE(QFile::exists(zqOption.TempDir + "SCOTT.EMP.ini"));
    QStringList loaded{"old"};
    LoadWhereHistory("SCOTT", "EMP", loaded);
    EXPECT_EQ(loaded, items.mid(0, 20));

    // Fewer items leave the later keys as they were.
    SaveWhereHistory("SCOTT", "EMP", {"NAME = '中文'", "ID > 0"});
    LoadWhereHistory("SCOTT", "EMP", loaded);
    // The second save wrote keys 00 and 01 alone. Keys 02 to 19 still hold the first save, so "ID
    // = 2" comes third and the list keeps its twenty entries.
    EXPECT_EQ(loaded.mid(0, 3), QStringList({"NAME = '中文'", "ID > 0", "ID = 2"}));
    EXPECT_EQ(loaded.size(), 20);
}

TEST_F(WhereHistory, WritesInTheOptionsEncodingAndKeepsOtherSections)
{
    QDir().mkpath(zqOption.TempDir);
    QFile f(zqOption.TempDir + "S.T.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const zq::TextEncoding& utf16 = zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    // Key 05 lies beyond the single item saved below, and the column width is in another section,
    // so both show whether saving leaves other keys alone.
    f.write(utf16.preamble() + utf16.encode("[COLWIDTH_V]\r\nENAME=120\r\n[WHERE]\r\n05=X = 1\r\n"));
    f.close();
    SaveWhereHistory("S", "T", {"A = 1"});
    const QByteArray bytes = fileBytes("S.T.ini");
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 little-endian with its byte-order mark";
    // Although ANSI is passed, the file is UTF-16: its names and values can be read only if the
    // byte-order mark takes precedence over this argument.
    const TzqIniFile ini(zqOption.TempDir + "S.T.ini", zq::TextEncoding::of(zq::TextEncoding::Ansi));
    EXPECT_EQ(ini.ReadString("COLWIDTH_V", "ENAME", ""), "120");
    // The section is found whatever its case, and the key is the item's index in two digits.
    EXPECT_EQ(ini.ReadString("where", "00", ""), "A = 1");
    EXPECT_EQ(ini.ReadString("WHERE", "05", ""), "X = 1");
}

TEST_F(WhereHistory, ReadsAnANSIFileWhenTheOptionSaysSo)
{
    zqOption.Encoding = 0;
    QDir().mkpath(zqOption.TempDir);
    QFile f(zqOption.TempDir + "S.T.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[WHERE]\r\n00=\xD6\xD0\xCE\xC4 = 1\r\n"); // GBK
    f.close();
    QStringList loaded;
    LoadWhereHistory("S", "T", loaded);
    EXPECT_EQ(loaded, QStringList({"中文 = 1"}));
}

TEST_F(WhereHistory, NothingForAnEmptyTableOrAMissingFile)
{
    QStringList loaded{"x"};
    LoadWhereHistory("S", "", loaded);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_FALSE(QDir(zqOption.TempDir).exists()) << "no file or folder touched";
    LoadWhereHistory("S", "NONE", loaded);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(WhereHistory, AFileNameWithoutUnsafeCharacters)
{
    EXPECT_EQ(WhereHistoryFile("A/B", "T:1?"), zqOption.TempDir + "AB.T1.ini");
}

TEST(ShowSizeWithUnit, TheLargestExactUnit)
{
    QLineEdit edit;
    QComboBox units;
    units.addItems({"B", "KB", "MB"});
    // 2048 is 2 times 1024 and becomes KB, while 1000 is no multiple of 1024 and stays in bytes. 0
    // divides by each unit and so gets the largest. Text that is no number counts as 0. The last
    // value, 5120 times 1048576, needs more than 32 bits.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"3145728", "3", "MB"}, {"2048", "2", "KB"}, {"1000", "1000", "B"}, {"0", "0", "MB"},
        {"abc", "0", "MB"},     {" 1024 ", "1", "KB"}, {"5368709120", "5120", "MB"}};
    for (const auto& [bytes, shown, unit] : cases) {
        ShowSizeWithUnit(bytes, &edit, &units);
        EXPECT_EQ(edit.text(), shown) << bytes;
        EXPECT_EQ(units.currentText(), unit) << bytes;
    }
    // Blank text is not taken as 0, as "abc" is, but clears both the edit and the unit.
    ShowSizeWithUnit("  ", &edit, &units);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(units.currentIndex(), -1);
    QComboBox onlyBytes;
    onlyBytes.addItems({"B"});
    ShowSizeWithUnit("2048", &edit, &onlyBytes);
    EXPECT_EQ(onlyBytes.currentIndex(), -1) << "a unit missing from the box selects nothing";
}

TEST(DataTypeSizeText, SizesAsDDLWritesThem)
{
    // Stands for a database NULL and is kept apart from 0: NUMBER with precision 10 and a null
    // scale gives "10".
    const QVariant null;
    struct Case {
        const char* type;
        QVariant length, precision, scale, charLength;
        const char* charUsed;
        const char* expected;
    };
    // "C" adds CHAR to VARCHAR2 but not to NVARCHAR2. CHAR with a character length of 0 or null
    // takes its length, 10. The length 22 of NUMBER is not shown, even without a precision.
    const Case cases[] = {
        {"VARCHAR2", 80, null, null, 20, "C", "20 CHAR"},
        {"VARCHAR2", 80, null, null, 80, "B", "80"},
        {"NVARCHAR2", 40, null, null, 20, "C", "20"},
        {"CHAR", 10, null, null, 0, "B", "10"},
        {"CHAR", 10, null, null, null, "B", "10"},
        {"NUMBER", 22, 10, 2, null, "", "10,2"},
        {"NUMBER", 22, 10, null, null, "", "10"},
        {"NUMBER", 22, null, null, null, "", ""},
        {"FLOAT", 22, 126, null, null, "", "126"},
        {"RAW", 16, null, null, null, "", "16"},
        {"DATE", 7, null, null, null, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataTypeSizeText(c.type, c.length, c.precision, c.scale, c.charLength, c.charUsed), c.expected)
            << c.type << " " << c.expected;
}

// ---------------------------------------------------------------------------------------------
// Dependency walk

// A schema: each object's direct dependencies as the dictionary view lists them.
struct Schema {
    QMap<QString, QList<QStringList>> refs; // "NAME/TYPE" -> rows (owner, name, type)
    QSet<QString> bodies;                  // packages with a body
    QStringList statements;

    TzqQueryFunc query()
    {
        // Captures this, so the Schema must outlive the function returned. Two kinds of query
        // arrive, the search for a package body and the list of dependencies, told apart by the
        // literal in their text.
        return [this](const QString& sql, const QVariantList& params) {
            statements << sql;
            TzqQueryRows rows;
            if (sql.contains("'PACKAGE BODY'")) {
                if (bodies.contains(params.value(1).toString()))
                    rows.append({QVariant("PACKAGE BODY")});
                return rows;
            }
            EXPECT_EQ(params.value(0).toString(), "SCOTT");
            // Parameters 1 and 2 are the name and type of the object asked about; they come back
            // as the last two columns, type before name. An unknown key gives no rows and ends
            // that branch.
            for (const QStringList& r : refs.value(params.value(1).toString() + "/" + params.value(2).toString()))
                rows.append({r[0], r[1], r[2], params.value(2), params.value(1)});
            return rows;
        };
    }
};

TEST(ListDependencyTree, WalksEachObjectOnceAndEndsOnPackagesWithBodies)
{
    Schema s;
    s.refs["RUN/PROCEDURE"] = {{"SCOTT", "PKG", "PACKAGE"}, {"SCOTT", "EMP", "TABLE"}};
    s.refs["PKG/PACKAGE BODY"] = {{"SCOTT", "DEPT", "TABLE"}, {"SCOTT", "PKG", "PACKAGE"}};
    s.refs["EMP/TABLE"] = {{"SCOTT", "EMP_PK", "INDEX"}};
    s.bodies = {"PKG"};
    QStringList owners, names, types;
    ListDependencyTree(s.query(), false, "SCOTT", "RUN", 51, owners, names, types);

    // Breadth first: RUN lists PKG with its body, then EMP; the body lists DEPT and PKG with its
    // body again; EMP lists EMP_PK. The second PKG is listed but not walked again, so the circle
    // from the body back to its package ends.
    EXPECT_EQ(names, QStringList({"PKG", "PKG", "EMP", "DEPT", "PKG", "PKG", "EMP_PK"}));
    EXPECT_EQ(types, QStringList({"53", "54", "45", "45", "53", "54", "46"}));
    EXPECT_EQ(owners, QStringList(7, "SCOTT"));
    EXPECT_TRUE(s.statements.first().contains("FROM  ALL_DEPENDENCIES"));
}

TEST(ListDependencyTree, TheDBAFormReadsTheDictionaryTables)
{
    Schema s;
    QStringList owners, names, types;
    ListDependencyTree(s.query(), true, "SCOTT", "V", 47, owners, names, types);
    ASSERT_EQ(s.statements.size(), 1);
    EXPECT_TRUE(s.statements.first().contains("SYS.DEPENDENCY$ D"));
    EXPECT_TRUE(names.isEmpty());
}

TEST(ListDependencyTree, DatabaseErrorsReachTheCaller)
{
    QStringList owners, names, types;
    // The return type is spelled out because a lambda that just throws would be deduced to return
    // void and would not fit TzqQueryFunc.
    const TzqQueryFunc failing = [](const QString&, const QVariantList&) -> TzqQueryRows {
        throw EzqError("ORA-00942: table or view does not exist");
    };
    EXPECT_THROW(ListDependencyTree(failing, false, "SCOTT", "RUN", 51, owners, names, types), EzqError);
}

} // namespace
