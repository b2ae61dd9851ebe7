// The small shared services: logon text, text encoding, WHERE history, type size text and the
// dependency walk.

#include "core/zqrunner.h"

#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "support/zqtest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Small services

TEST(MakeConnectString, AddsTheModeWhenNotNormal)
{
    // Normal, in any letter case, and an empty mode add nothing; another mode follows " AS " in
    // the caller's own spelling. An empty database still leaves the "@" at the end.
    EXPECT_EQ(MakeConnectString("scott", "tiger", "orcl", "Normal"), "scott/tiger@orcl");
    EXPECT_EQ(MakeConnectString("scott", "tiger", "orcl", ""), "scott/tiger@orcl");
    EXPECT_EQ(MakeConnectString("sys", "pw", "orcl", "SysDBA"), "sys/pw@orcl AS SysDBA");
    EXPECT_EQ(MakeConnectString("scott", "tiger", "", "NORMAL"), "scott/tiger@");
}

// Quotes go around the password only where it needs them, and SplitConnectString must undo them:
// each text built here is split again and compared part by part.
TEST(MakeConnectString, QuotesAPasswordThatWouldSplitAtTheWrongPlace)
{
    // Underscore, dollar, hash and digits do not call for quotes.
    EXPECT_EQ(MakeConnectString("scott", "Ti_g$r#9", "orcl", ""), "scott/Ti_g$r#9@orcl");
    for (const QString& password : {QString("p@ss"), QString("a/b"), QString("two words"), QString("密码")}) {
        // The database holds a slash and a colon of its own, so a split that simply took the last
        // slash would cut the text inside "host:1521/orcl".
        const QString text = MakeConnectString("scott", password, "host:1521/orcl", "");
        EXPECT_EQ(text, "scott/\"" + password + "\"@host:1521/orcl");
        const TzqConnectParts parts = SplitConnectString(text);
        EXPECT_EQ(parts.User, "scott");
        EXPECT_EQ(parts.Password, password);
        EXPECT_EQ(parts.Database, "host:1521/orcl");
    }
}

TEST(SQLPlusConnectText, ModesOSAuthenticationAndTheLocalDatabase)
{
    struct Case {
        const char *user, *password, *database, *mode;
        bool os;
        const char* expected;
    };
    // SYSDBA and SYSOPER are written in capitals whatever the case given, while SYSASM is dropped
    // without an error. <LOCAL>, in any case, removes the "@" part altogether, and OS
    // authentication leaves just the slash where user and password would stand.
    const Case cases[] = {
        {"scott", "tiger", "ORCL", "Normal", false, "scott/tiger@ORCL"},
        {"sys", "pw", "ORCL", "sysdba", false, "sys/pw@ORCL AS SYSDBA"},
        {"sys", "pw", "ORCL", "SYSOPER", false, "sys/pw@ORCL AS SYSOPER"},
        {"sys", "pw", "ORCL", "SYSASM", false, "sys/pw@ORCL"},
        {"scott", "tiger", "<LOCAL>", "", false, "scott/tiger"},
        {"scott", "tiger", "<local>", "SYSDBA", false, "scott/tiger AS SYSDBA"},
        // A quoted password holding the same characters keeps them.
        {"scott", "a@<LOCAL>", "<LOCAL>", "", false, "scott/\"a@<LOCAL>\""},
        {"", "", "ORCL", "", true, "/@ORCL"},
        {"", "", "<LOCAL>", "SYSDBA", true, "/ AS SYSDBA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLPlusConnectText(c.user, c.password, c.database, c.mode, c.os), c.expected) << c.expected;
}

TEST(GetTextEncoding, FollowsTheOption)
{
    const std::pair<int, zq::TextEncoding::Kind> cases[] = {
        {1, zq::TextEncoding::Utf7},    {2, zq::TextEncoding::Utf8}, {3, zq::TextEncoding::Utf16LE},
        {4, zq::TextEncoding::Utf16BE}, {0, zq::TextEncoding::Ansi}, {9, zq::TextEncoding::Ansi}};
    // The default has to be checked before the loop below, which overwrites the option. In the
    // table, 0 and the unlisted value 9 both end in ANSI.
    LoadOption();
    EXPECT_EQ(GetTextEncoding().kind(), zq::TextEncoding::Utf8) << "the default of a new installation";
    for (const auto& [value, kind] : cases) {
        zqOption.Encoding = value;
        EXPECT_EQ(GetTextEncoding().kind(), kind) << value;
    }
}

// Gives each history test loaded options and a work folder under the test directory. The folder is
// only named here, not created: one test checks that it stays absent, and those that write a file
// by hand call mkpath first.
class WhereHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadOption();
        // Set after the load so that this value is the one in force. File names are appended
        // directly to it, hence the closing slash.
        zqOption.TempDir = zqtest::TestDir() + "/work/";
    }
    // Returns the raw bytes, so that a test can see the byte-order mark. A file that cannot be
    // opened gives an empty array, which then fails the caller's check.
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
    // The entry put in beforehand shows that loading replaces the list instead of adding to it.
    QStringList loaded{"old"};
    LoadWhereHistory("SCOTT", "EMP", loaded);
    EXPECT_EQ(loaded, items.mid(0, 20));

    // Fewer items leave the later keys as they were.
    SaveWhereHistory("SCOTT", "EMP", {"NAME = '中文'", "ID > 0"});
    LoadWhereHistory("SCOTT", "EMP", loaded);
    // The second save wrote only keys 00 and 01, so key 02 still holds "ID = 2" from the first
    // save and the total stays at 20.
    EXPECT_EQ(loaded.mid(0, 3), QStringList({"NAME = '中文'", "ID > 0", "ID = 2"}));
    EXPECT_EQ(loaded.size(), 20);
}

TEST_F(WhereHistory, ConditionsReadBackAsSavedWithLineBreaksAndBlanks)
{
    // Values that a plain INI line would damage: a line break, blanks and tabs at the ends, and
    // quotes around the whole value, which INI readers commonly strip. The backslash followed by n
    // is two characters and must not come back as a line break.
    const QStringList items = {"A = 1\r\nAND B = 2", "C = 'x'  ", "  D IS NULL", "\"E\" = \"F\"",
                               "G LIKE '%\\n%' ESCAPE '\\'", "\ttab\t", "\"H\" = 1 OR \"I\" = 2"};
    for (int encoding : {0, 1, 2, 3, 4}) {
        zqOption.Encoding = encoding;
        // Each encoding starts without a file; otherwise a mark or keys left by the round before
        // could influence the result.
        QFile::remove(WhereHistoryFile("S", "T"));
        SaveWhereHistory("S", "T", items);
        QStringList loaded;
        LoadWhereHistory("S", "T", loaded);
        EXPECT_EQ(loaded, items) << encoding;
    }
    // What earlier versions wrote reads as before.
    zqOption.Encoding = 0;
    QFile f(WhereHistoryFile("S", "T"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by hand without any escaping: the outer quotes and the two characters backslash and
    // n have to come back literally.
    f.write("[WHERE]\r\n00=\"A\" = \"B\"\r\n01=X LIKE 'a\\nb'\r\n");
    f.close();
    QStringList loaded;
    LoadWhereHistory("S", "T", loaded);
    EXPECT_EQ(loaded, QStringList({"\"A\" = \"B\"", "X LIKE 'a\\nb'"}));
}

TEST_F(WhereHistory, WritesInTheOptionsEncodingAndKeepsOtherSections)
{
    zqOption.Encoding = 3;
    QDir().mkpath(zqOption.TempDir);
    QFile f(zqOption.TempDir + "S.T.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const zq::TextEncoding& utf16 = zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    // Key 05 and the COLWIDTH_V section are there to survive the save below, which writes key 00
    // alone.
    f.write(utf16.preamble() + utf16.encode("[COLWIDTH_V]\r\nENAME=120\r\n[WHERE]\r\n05=X = 1\r\n"));
    f.close();
    SaveWhereHistory("S", "T", {"A = 1"});
    const QByteArray bytes = fileBytes("S.T.ini");
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 little-endian with its byte-order mark";
    // ANSI is passed on purpose: the values can only be read if the file's own mark outweighs the
    // encoding given. The section is also asked for as "where", so its case must not matter.
    const TzqIniFile ini(zqOption.TempDir + "S.T.ini", zq::TextEncoding::of(zq::TextEncoding::Ansi));
    EXPECT_EQ(ini.ReadString("COLWIDTH_V", "ENAME", ""), "120");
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
    // An empty table name must return before anything is created on disk.
    EXPECT_FALSE(QDir(zqOption.TempDir).exists()) << "no file or folder touched";
    LoadWhereHistory("S", "NONE", loaded);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(WhereHistory, AFileNameWithoutUnsafeCharacters)
{
    // Escaped, so that another table does not share the file.
    EXPECT_EQ(WhereHistoryFile("A/B", "T:1?"), zqOption.TempDir + "A%2FB.T%3A1%3F.ini");
    EXPECT_EQ(WhereHistoryFile("SCOTT", "EMP"), zqOption.TempDir + "SCOTT.EMP.ini");
}

TEST_F(WhereHistory, AnEmptyWorkFolderOptionMeansTheProgramsOwnNotTheCurrentFolder)
{
    // With an empty prefix the name would be the relative "S.T.ini" and land in whatever folder is
    // current, which the last check rules out.
    zqOption.TempDir.clear();
    EXPECT_EQ(WhereHistoryFile("S", "T"), DefaultTempFolder() + "S.T.ini");
    SaveWhereHistory("S", "T", {"A = 1"});
    EXPECT_TRUE(QFile::exists(DefaultTempFolder() + "S.T.ini"));
    EXPECT_FALSE(QFile::exists("S.T.ini"));
}

TEST(DataTypeSizeText, SizesAsDDLWritesThem)
{
    const QVariant null;
    struct Case {
        const char* type;
        QVariant length, precision, scale, charLength;
        const char* charUsed;
        const char* expected;
    };
    // Character types show the character count when charUsed is C, with CHAR added for VARCHAR2
    // but not for NVARCHAR2: 80 bytes holding 20 characters give "20 CHAR". NUMBER and FLOAT
    // ignore the length of 22 and use precision and scale, and DATE has no size.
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

    // Stands in for the database and records each statement. The returned function keeps a pointer
    // to this Schema, which must therefore outlive it.
    TzqQueryFunc query()
    {
        return [this](const QString& sql, const QVariantList& params) {
            statements << sql;
            TzqQueryRows rows;
            // The two kinds of query are told apart by their text. The body check answers with one
            // row or none; the other looks up "NAME/TYPE", and an unknown key yields no rows,
            // which ends that branch.
            if (sql.contains("'PACKAGE BODY'")) {
                if (bodies.contains(params.value(1).toString()))
                    rows.append({QVariant("PACKAGE BODY")});
                return rows;
            }
            EXPECT_EQ(params.value(0).toString(), "SCOTT");
            for (const QStringList& r : refs.value(params.value(1).toString() + "/" + params.value(2).toString()))
                rows.append({r[0], r[1], r[2], params.value(2), params.value(1)});
            // The row ends with the type and name of the object asked about, in the reverse order
            // of the parameters.
            return rows;
        };
    }
};

// A package with a body is listed twice, as 53 and 54, and followed through its body. RUN gives
// PKG, PKG, EMP before any of them is followed; PKG's body then adds DEPT and PKG twice more, and
// EMP adds EMP_PK, seven in all. The body refers to its own package, so following PKG a second
// time would never end.
TEST(ListDependencyTree, WalksEachObjectOnceAndEndsOnPackagesWithBodies)
{
    Schema s;
    s.refs["RUN/PROCEDURE"] = {{"SCOTT", "PKG", "PACKAGE"}, {"SCOTT", "EMP", "TABLE"}};
    s.refs["PKG/PACKAGE BODY"] = {{"SCOTT", "DEPT", "TABLE"}, {"SCOTT", "PKG", "PACKAGE"}};
    s.refs["EMP/TABLE"] = {{"SCOTT", "EMP_PK", "INDEX"}};
    s.bodies = {"PKG"};
    QStringList owners, names, types;
    ListDependencyTree(s.query(), false, "SCOTT", "RUN", 51, owners, names, types);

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
    // Must stop the test on failure, since first() needs a non-empty list. One statement is enough
    // because nothing is found to follow.
    ASSERT_EQ(s.statements.size(), 1);
    EXPECT_TRUE(s.statements.first().contains("SYS.DEPENDENCY$ D"));
    EXPECT_TRUE(names.isEmpty());
}

TEST(ListDependencyTree, DatabaseErrorsReachTheCaller)
{
    QStringList owners, names, types;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a function returning rows.
    const TzqQueryFunc failing = [](const QString&, const QVariantList&) -> TzqQueryRows {
        throw EzqError("ORA-00942: table or view does not exist");
    };
    EXPECT_THROW(ListDependencyTree(failing, false, "SCOTT", "RUN", 51, owners, names, types), EzqError);
}

} // namespace
