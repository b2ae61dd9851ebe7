// Editor dispatch: opening and scripting objects through the registered editors, and the GRANT
// statements of an object.

#include "app/zqdispatch.h"
#include "objects/zqscriptout.h"

#include "app/zqdialogs.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QBuffer>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using zqtest::TestServer;

namespace {

// What an editor was asked.
struct Opened {
    int code;
    QString schema, name;
    TOpenMode mode;
    bool showRef;
    int defTop;
};

// Lets a test replace registered editors without affecting the tests after it. The registry is
// global, so each replacement goes through keep(), which stores the editor that RegisterEditor()
// returns as the previous one, and the destructor registers the stored editors again.
class Dispatch : public ::testing::Test {
protected:
    ~Dispatch() override
    {
        // The order must be newest first, because a code may be replaced more than once. If 47 is
        // replaced three times, saved_ holds the original, the first and the second replacement;
        // walking backwards makes the original the last one registered.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            RegisterEditor(it->first, it->second);
    }

    // An editor for the codes that records what it is asked to open and writes "-- code schema.name"
    // as its script.
    void registerRecorder(std::initializer_list<int> codes)
    {
        for (int code : codes)
            keep(code, RegisterEditor(code, {[this](TzqSession*, int c, const QString& s, const QString& n,
                                                    TOpenMode m, bool ref, int top) -> QWidget* {
                                                 // The opener captures this, so it may be called only
                                                 // while the fixture lives; the destructor takes it
                                                 // out of the registry again. The address of window
                                                 // is returned so that a test can tell a passed-on
                                                 // result from null.
                                                 opened.push_back({c, s, n, m, ref, top});
                                                 return &window;
                                             },
                                             [](TzqSession*, int c, const QString& s, const QString& n,
                                                QIODevice* stream, const QString& ns, const QString& nn) {
                                                 // The text is encoded for the stream it goes to, as
                                                 // a real writer has to do. The four names are filled
                                                 // in by one arg() call, so a "%" inside a name is
                                                 // not taken for a placeholder.
                                                 stream->write(ScriptEncoding(stream).encode(
                                                     QString("-- %1 %2.%3 %4.%5\r\n").arg(c).arg(s, n, ns, nn)));
                                                 // Aborting after the write lets the tests check both
                                                 // that OutputScript() swallows the abort and that
                                                 // the text already written stays.
                                                 throw EAbort();
                                             }}));
    }
    void keep(int code, TzqEditorClass previous) { saved_.emplace_back(code, std::move(previous)); }

    std::vector<Opened> opened;
    QWidget window;

private:
    // Pairs of a code and the editor it had before, in the order of replacement.
    std::vector<std::pair<int, TzqEditorClass>> saved_;
};

TEST_F(Dispatch, OpensTheRegisteredEditorWithItsArguments)
{
    // Codes 73 and 74 are left out on purpose: opening them below has to end in the recorders of
    // 45 and 46.
    registerRecorder({45, 46, 51, 60});
    EXPECT_EQ(OpenObject(nullptr, 45, "SCOTT", "EMP", omData, true, 100), &window);
    EXPECT_EQ(OpenObject(nullptr, 51, "SCOTT", "P1", omSource, true, 0), &window);
    EXPECT_EQ(OpenObject(nullptr, 60, "SCOTT", "S1", omDefine, true, 0), &window);
    // A partition opens its table or index; a name without "." is a new one.
    EXPECT_EQ(OpenObject(nullptr, 73, "SCOTT", "SALES.P2024", omDefine, false, 100), &window);
    // The code changes from 74 to 46, and as "PK_SALES" has no dot, the editor receives an empty
    // name.
    EXPECT_EQ(OpenObject(nullptr, 74, "SCOTT", "PK_SALES", omGrant, false, 0), &window);

    // Asserted rather than expected, because the loop below indexes opened by the position in the
    // expected list.
    ASSERT_EQ(opened.size(), 5u);
    const std::vector<std::tuple<int, QString, TOpenMode, bool, int>> expected{
        {45, "EMP", omData, false, 100},   // the target is opened only for a synonym
        {51, "P1", omSource, false, 0},    // the code tells the source editor its kind
        {60, "S1", omDefine, true, 0},
        {45, "SALES", omDefine, false, 0}, // no record count for a partition
        {46, "", omGrant, false, 0},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [code, name, mode, ref, top] = expected[i];
        EXPECT_EQ(opened[i].code, code) << i;
        EXPECT_EQ(opened[i].schema, "SCOTT") << i;
        EXPECT_EQ(opened[i].name, name) << i;
        EXPECT_EQ(opened[i].mode, mode) << i;
        EXPECT_EQ(opened[i].showRef, ref) << i;
        EXPECT_EQ(opened[i].defTop, top) << i;
    }
}

TEST_F(Dispatch, KindWithoutEditorSaysSoAndOtherCodesOpenNothing)
{
    // An entry with neither opener nor script writer counts as not registered, but the code is
    // still a known kind, so opening it shows a message instead of doing nothing.
    keep(58, RegisterEditor(58, {})); // a kind whose editor is not there
    DialogResponder dialogs;
    // The answer is prepared before the call, since the message comes up while OpenObject() is
    // still running.
    dialogs.Answer(IDOK);
    EXPECT_EQ(OpenObject(nullptr, 58, "SCOTT", "SEQ1", omDefine, false, 0), nullptr);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Asked(0).text, "尚不能打开这种对象。");
    EXPECT_FALSE(EditorRegistered(58));

    // Codes that have no editor at all: nothing, silently.
    for (int code : {0, 1, 44, 71, 98, 115})
        EXPECT_EQ(OpenObject(nullptr, code, "SCOTT", "X", omDefine, false, 0), nullptr) << code;
    // The count is still 1 from the message for code 58, so none of the codes in the loop raised
    // another.
    EXPECT_EQ(dialogs.Count(), 1);
}

TEST_F(Dispatch, OpenSwallowsEveryError)
{
    registerRecorder({45});
    // Only 45 was registered here, yet 73 counts as registered, because a partition is opened by
    // the editor of its table.
    EXPECT_TRUE(EditorRegistered(73));
    // The three cases are an abort, an error with a message and a thrown int. The int is no
    // std::exception, so only a catch-all handler stops it.
    for (const std::function<void()>& fail : std::vector<std::function<void()>>{
             [] { throw EAbort(); }, [] { throw EzqError("ORA-03113"); }, [] { throw 42; }}) {
        // The editor refers to fail by reference, which is valid only during this turn of the
        // loop. The next turn replaces the editor before anything is opened, and the fixture
        // finally puts the original back.
        keep(47, RegisterEditor(47, {[&](auto...) -> QWidget* {
                                         fail();
                                         return nullptr;
                                     },
                                     {}}));
        EXPECT_EQ(OpenObject(nullptr, 47, "SCOTT", "V", omDefine, false, 0), nullptr);
    }
}

TEST_F(Dispatch, OutputScriptByCodeSwallowingTheAbort)
{
    // Codes 49, 50 and 97 have a recorder but are absent from the expected text, so it is
    // OutputScript() that leaves them out. The same goes for 73: its table's editor is registered,
    // yet a partition is not scripted through it.
    registerRecorder({2, 45, 49, 50, 51, 72, 97});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Only code 45 passes a new schema and name, giving "HR.Y" at the end of its line. The others
    // pass empty strings, which leaves the lone "." there.
    for (int code : {45, 49, 50, 73, 74, 97, 51, 2, 72, 99})
        OutputScript(nullptr, code, "SCOTT", "X", &buffer, code == 45 ? "HR" : "", code == 45 ? "Y" : "");
    // Into memory: UTF-16LE without byte-order mark.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data().constData()),
                                 buffer.data().size() / 2),
              "-- 45 SCOTT.X HR.Y\r\n-- 51 SCOTT.X .\r\n-- 2 SCOTT.X .\r\n-- 72 SCOTT.X .\r\n");

    // A failing writer leaves what it wrote and nothing else.
    keep(46, RegisterEditor(46, {{}, [](TzqSession*, int, const QString&, const QString&, QIODevice* stream,
                                        const QString&, const QString&) {
                                     // Written as raw bytes, not through ScriptEncoding(), so the
                                     // buffer can be compared with "part" directly.
                                     stream->write("part");
                                     throw EzqError("ORA-00942: table or view does not exist");
                                 }}));
    QBuffer partial;
    partial.open(QIODevice::WriteOnly);
    // The call returns normally although the writer throws, so a caller cannot tell from it that
    // the script is incomplete.
    OutputScript(nullptr, 46, "SCOTT", "I", &partial, "", "");
    EXPECT_EQ(partial.data(), "part");
    // Scripting without an open editor: opening says it cannot.
    EXPECT_FALSE(EditorRegistered(46));
}

TEST_F(Dispatch, ScriptEncodingFollowsTheStream)
{
    // The fixture restores only editors, so this test saves and restores the global encoding
    // option itself.
    const int saved = zqOption.Encoding;
    zqOption.Encoding = 2;
    QBuffer buffer;
    // Neither device is opened: the encoding is chosen by the kind of device, before anything is
    // written. The option applies to the file, while the buffer gets UTF-16LE regardless.
    QFile file(zqtest::TestDir() + "/x.sql");
    EXPECT_EQ(ScriptEncoding(&buffer).kind(), zq::TextEncoding::Utf16LE);
    EXPECT_EQ(ScriptEncoding(&file).kind(), zq::TextEncoding::Utf8);
    zqOption.Encoding = saved;
}

// Runs OutputGrant() on an open connection to a scripted server that answers with three
// privileges. The script options are global, so SetUp() saves them and TearDown() restores them,
// which happens even when an assertion ends the test early.
class Grants : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Params().Add("DriverID=Ora");
        db.Params().Add("User_Name=SCOTT");
        db.Params().Add("Password=tiger");
        db.Params().Add("Database=ORCL");
        db.Open();
        savedOwner = ScriptOption.Owner;
        savedEncoding = zqOption.Encoding;
        // With encoding 2 files are written as UTF-8, which is what grants() reads them back as.
        zqOption.Encoding = 2;
        // The pattern fits both ALL_TAB_PRIVS and DBA_TAB_PRIVS, so the same rows answer with and
        // without the dba flag. The first privilege consists of several words, to show that the
        // column is copied whole.
        server.OnMatch("_TAB_PRIVS")
            .Returns("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), TABLE_NAME VARCHAR2(30)",
                     {{"HR", "ON COMMIT REFRESH", "NO", "MV_SALES"},
                      {"HR", "SELECT", "YES", "MV_SALES"},
                      {"Ops", "UPDATE", "NO", "MV_SALES"}});
    }
    void TearDown() override
    {
        ScriptOption.Owner = savedOwner;
        zqOption.Encoding = savedEncoding;
    }
    QString grants(const QString& schema, const QString& name, bool dba = false)
    {
        QFile file(zqtest::TestDir() + "/grant.sql");
        // Every call uses the same file, so it must be truncated, or a shorter result would keep
        // the tail of an earlier one.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The third argument is the connected user, always SCOTT here. The schema is compared with
        // it when the prefix depends on whose object it is.
        OutputGrant(&db, dba, "SCOTT", schema, name, &file);
        // Closing flushes the text to disk before the file is opened again for reading.
        file.close();
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Declared before db and therefore destroyed after it, so the server outlives the connection
    // that uses it.
    TestServer server;
    TADConnection db;
    int savedOwner = 0;
    int savedEncoding = 0;
};

TEST_F(Grants, WholePrivilegesWithTheSchemaPrefixOfTheOption)
{
    ScriptOption.Owner = 1;
    // Each row gives one statement, followed by a "/" on its own line. GRANTABLE "YES" adds WITH
    // GRANT OPTION, and "Ops" is quoted because unquoted it would be read as OPS.
    EXPECT_EQ(grants("SCOTT", "MV_SALES"), "GRANT ON COMMIT REFRESH ON MV_SALES TO HR\r\n/\r\n"
                                           "GRANT SELECT ON MV_SALES TO HR WITH GRANT OPTION\r\n/\r\n"
                                           "GRANT UPDATE ON MV_SALES TO \"Ops\"\r\n/\r\n");
    const zqtest::Call call = server.LastCall();
    // Without the dba flag the view is ALL_TAB_PRIVS, whose owner column is TABLE_SCHEMA; the DBA
    // view of the next test calls it OWNER. The bind is named OWNER in both.
    EXPECT_EQ(call.sql, "SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM ALL_TAB_PRIVS WHERE "
                        "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY 1, 2, 3");
    EXPECT_EQ(call.binds["OWNER"], "SCOTT");
    EXPECT_EQ(call.binds["NAME"], "MV_SALES");

    // Another schema gets the prefix with option 1; option 0 always, others never.
    EXPECT_TRUE(grants("SALES_1", "MV_SALES").startsWith("GRANT ON COMMIT REFRESH ON SALES_1.MV_SALES TO HR\r\n"));
    ScriptOption.Owner = 0;
    EXPECT_TRUE(grants("SCOTT", "MV_SALES").startsWith("GRANT ON COMMIT REFRESH ON SCOTT.MV_SALES TO HR\r\n"));
    ScriptOption.Owner = 3;
    EXPECT_TRUE(grants("HR", "MV_SALES").startsWith("GRANT ON COMMIT REFRESH ON MV_SALES TO HR\r\n"));
}

TEST_F(Grants, EveryObjectOfASchemaAsDba)
{
    ScriptOption.Owner = 0;
    // The name "%" stands for every object: the condition on TABLE_NAME is dropped, and with it
    // the NAME bind. The returned text does not matter here, only the statement sent.
    grants("SCOTT", "%", true);
    const zqtest::Call call = server.LastCall();
    EXPECT_EQ(call.sql, "SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER "
                        "ORDER BY 1, 2, 3");
    EXPECT_EQ(call.binds.keys(), QStringList{"OWNER"});
}

TEST_F(Grants, WrittenInTheScriptEncoding)
{
    // This answer takes the place of the one given in SetUp() for the same pattern, so only the
    // one row comes back.
    server.OnMatch("_TAB_PRIVS").Returns("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                                         "TABLE_NAME VARCHAR2(30)",
                                         {{"开发", "SELECT", "NO", "EMP"}});
    ScriptOption.Owner = 3;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputGrant(&db, false, "SCOTT", "SCOTT", "EMP", &buffer);
    const QString expected = "GRANT SELECT ON EMP TO \"开发\"\r\n/\r\n";
    // The same grant goes once into memory and once into a file, and only the bytes differ:
    // UTF-16LE in the buffer, UTF-8 in the file.
    EXPECT_EQ(buffer.data(), zq::TextEncoding::of(zq::TextEncoding::Utf16LE).encode(expected));
    EXPECT_EQ(grants("SCOTT", "EMP"), expected);
}

TEST_F(Grants, QueryErrorPropagatesAndWritesNothing)
{
    server.OnMatch("_TAB_PRIVS").Fails(942, "table or view does not exist");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Unlike OutputScript(), which swallows errors, OutputGrant() passes them to its caller, so
    // callers need a handler of their own.
    EXPECT_THROW(OutputGrant(&db, true, "SCOTT", "SCOTT", "EMP", &buffer), std::exception);
    EXPECT_TRUE(buffer.data().isEmpty());
}

} // namespace
