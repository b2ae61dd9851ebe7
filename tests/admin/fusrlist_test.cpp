// The user list on the test server: the three tabs, the logged-on user's icon, the account
// actions by server version, drops, scripts with grants and the hand-over to the export window.

#include "admin/fusrlist.h"
#include "listfixture.h"

#include <QAction>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Column list of the canned DBA_USERS reply, shared by SetUp and by the test that swaps in its own
// user. The order has to match the fields the window selects: USERNAME becomes the caption and
// ACCOUNT_STATUS ends up as column 4.
const char* const kUserColumns = "USERNAME VARCHAR2(30), DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE "
                                 "VARCHAR2(30), PROFILE VARCHAR2(30), CREATED VARCHAR2(20), ACCOUNT_STATUS VARCHAR2(32)";

// Puts a small dictionary behind the user list: three users, one profile and two roles, plus
// grants that depend on the owner asked for. The replies are registered after the base SetUp has
// made the server ready. Open then connects and brings up the window, so a test that needs another
// version or other rows must set them before it calls Open.
class UserList : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // A callback instead of a fixed result, because a test may change the server version after
        // SetUp. The statement itself tells which server the window believes it has: with "' '
        // ACCOUNT_STATUS" in it every user gets a blank status.
        server.OnMatch("^SELECT USERNAME, DEFAULT_TABLESPACE").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            const bool old = call.sql.contains("' ' ACCOUNT_STATUS");
            reply.result = zqtest::ResultSet(kUserColumns, {
                {"APP_1", "USERS", "TEMP", "DEFAULT", "2026-01-02", old ? " " : "OPEN"},
                {"Scott", "USERS", "TEMP", "DEFAULT", "2026-01-01", old ? " " : "OPEN"},
                {"APPX1", "USERS", "TEMP", "DEFAULT", "2026-01-03", old ? " " : "EXPIRED & LOCKED"},
            });
            return reply;
        });
        server.OnMatch("^SELECT PROFILE, MAX").Returns(
            "PROFILE VARCHAR2(30), A VARCHAR2(40), B VARCHAR2(40), C VARCHAR2(40), D VARCHAR2(40), E VARCHAR2(40), "
            "F VARCHAR2(40), G VARCHAR2(40), H VARCHAR2(40), I VARCHAR2(40)",
            {{"DEFAULT", "UNLIMITED", "UNLIMITED", "60", "", "", "", "", "", ""}});
        server.On("SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES")
            .Returns("ROLE VARCHAR2(30), PASSWORD_REQUIRED VARCHAR2(8)", {{"CONNECT", "NO"}, {"SECURE", "YES"}});
        // The grants on a schema's objects, by the owner bound.
        server.OnMatch("FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER ORDER BY").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            // The table name is made from the bound owner (APP_1 gives APP_1_T), so a script shows
            // whose grants were really read.
            const QString owner = call.binds.value("OWNER").toString();
            reply.result = zqtest::ResultSet("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                                             "TABLE_NAME VARCHAR2(30)",
                                             {{"PUBLIC", "SELECT", "NO", owner + "_T"}});
            return reply;
        });
        server.OnMatch("^(ALTER|DROP) ").Affects(0);
    }
    TfrmUserList* Open()
    {
        Connect();
        // Drops what the connection itself sent, so that the journal starts with the window's own
        // statements.
        server.ClearJournal();
        A("actAdminUser")->trigger();
        return Active<TfrmUserList>();
    }
};

TEST_F(UserList, TabsAndIcons)
{
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "用户信息 - SCOTT @ ORCL");
    TzqListView* list = f->lstObject;
    // Column -1 is the caption, the later fields count from 0. The reply has Scott in second place
    // and the list shows it last, so the order here is the window's sorting and not the server's.
    ASSERT_EQ(Column(list, -1), QStringList({"APP_1", "APPX1", "Scott"}));
    // The dictionary holds "Scott": not the exact name, not the upper case, the same ignoring case.
    EXPECT_EQ(list->Item(2).ImageIndex, 3);
    EXPECT_EQ(list->Item(0).ImageIndex, 2);
    EXPECT_EQ(list->Item(1).ImageIndex, 123) << "not OPEN";
    EXPECT_EQ(Column(list, 4), QStringList({"OPEN", "EXPIRED & LOCKED", "OPEN"}));

    // The three tabs share one list view: changing the tab replaces its columns and rows, which is
    // why the same pointer is read throughout.
    f->pagUsrList->setCurrentIndex(upProfile);
    EXPECT_EQ(list->ColumnCount(), 10);
    // The reply's fourth field. PROFILE is the caption at -1, A and B are 0 and 1, so the 60 in C
    // is column 2.
    EXPECT_EQ(Column(list, 2), QStringList({"60"}));
    EXPECT_EQ(list->Item(0).ImageIndex, 67);
    f->pagUsrList->setCurrentIndex(upRole);
    EXPECT_EQ(Column(list, 0), QStringList({"NO", "YES"}));
    // With a row selected, an empty selection can't be the reason the actions are off; it is the
    // role tab that rules them out.
    list->SetSelected(0, true);
    EXPECT_FALSE(f->actLock->isEnabled());
    EXPECT_FALSE(f->actExport->isEnabled());
}

TEST_F(UserList, AccountActionsFromVersion8)
{
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f->lstObject, {"APP_1", "APPX1"});
    EXPECT_TRUE(f->actLock->isEnabled());
    server.ClearJournal();
    {
        // The block ends this responder before the next one is made further down, so each sees
        // only its own questions.
        DialogResponder r;
        r.Answer(IDYES);
        f->actLock->trigger();
        EXPECT_EQ(r.Asked(0).text, "对用户帐号进行锁定吗？");
        // No is the default button, so a stray Enter does not lock accounts.
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    }
    EXPECT_EQ(Sent("ALTER USER"), QStringList({"ALTER USER APP_1 ACCOUNT LOCK", "ALTER USER APPX1 ACCOUNT LOCK"}));
    EXPECT_EQ(Sent("SELECT USERNAME").size(), 1) << "read again";

    // The list has been read again after the lock, so the selection is made anew before the next
    // action.
    Select(f->lstObject, {"APP_1"});
    server.ClearJournal();
    DialogResponder r;
    // Answers are used in the order given: Yes goes to the expire question, No to the unlock
    // question. The single ALTER USER expected below therefore also shows that a refused question
    // sends nothing.
    r.Answer(IDYES).Answer(IDNO);
    f->actExpire->trigger();
    Select(f->lstObject, {"APP_1"});
    f->actUnlock->trigger();
    EXPECT_EQ(Sent("ALTER USER"), QStringList({"ALTER USER APP_1 PASSWORD EXPIRE"}));
}

TEST_F(UserList, OldServerHasNoAccountActions)
{
    // Has to come before Open, since the window picks its statements and actions by the version of
    // the connected session.
    server.SetVersion("7.3.4.0.0");
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    // The blank status is not OPEN, so the other users get icon 123. Scott keeps 3, which shows
    // that the logged-on user's icon wins over the one for the status.
    for (int i = 0; i < f->lstObject->Count(); ++i)
        EXPECT_EQ(f->lstObject->Item(i).ImageIndex, f->lstObject->Item(i).Caption == "Scott" ? 3 : 123);
    // Everything is selected, so only the version can be what keeps the actions off.
    SelectAll(f->lstObject);
    for (QAction* a : {f->actExpire, f->actLock, f->actUnlock})
        EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(f->actExportdp->isEnabled());
}

TEST_F(UserList, DropsWithCascadeWhereOffered)
{
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f->lstObject, {"APP_1", "APPX1"});
    server.ClearJournal();
    {
        DialogResponder r;
        // The first answer is Yes with the two check boxes in the order they are shown: ignore
        // errors off, CASCADE on. The second one closes the message that the objects are gone.
        r.Answer(IDYES, {false, true}).Answer(IDOK);
        f->actDelete->trigger();
        EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略删除时发生的错误", "CASCADE 选项"}));
        EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    }
    EXPECT_EQ(Sent("DROP"), QStringList({"DROP USER APP_1 CASCADE", "DROP USER APPX1 CASCADE"}));
    // The canned reply still holds three users, so a list with Scott alone shows that the window
    // takes the dropped rows out itself and does not rely on reading them again.
    EXPECT_EQ(Column(f->lstObject, -1), QStringList({"Scott"}));
    EXPECT_EQ(Sent("SELECT USERNAME FROM ALL_USERS").size(), 1) << "the connection window's tree is read again";

    f->pagUsrList->setCurrentIndex(upRole);
    SelectAll(f->lstObject);
    server.ClearJournal();
    DialogResponder r;
    // One check value only, as the question for roles has a single box.
    r.Answer(IDYES, {false}).Answer(IDOK);
    f->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略删除时发生的错误"})) << "a role has no CASCADE";
    EXPECT_EQ(Sent("DROP"), QStringList({"DROP ROLE \"CONNECT\"", "DROP ROLE SECURE"})) << "a reserved word is quoted";
}

TEST_F(UserList, ScriptsWithGrantsInEachMode)
{
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    ScriptOption.Grant = true;
    ScriptOption.Owner = 0;
    // Scripts both users once with the given grant mode and folder setting. The options changed
    // here are global; the fixture's TearDown puts them back.
    const auto run = [&](int mode, bool dir) {
        ScriptOption.GrantMode = mode;
        ScriptOption.Dir = dir;
        Select(f->lstObject, {"APP_1", "Scott"});
        DialogResponder r;
        r.Answer(IDOK);
        f->actScript->trigger();
        EXPECT_EQ(r.Asked(0).text, "脚本已输出。");
    };
    // Mode 0 writes the grants into the user's own script, behind the CREATE line.
    run(0, false);
    // Only APP_1's own grants: APPX1 would match APP_1 as a LIKE pattern.
    EXPECT_EQ(Read("APP_1.SQL"), "CREATE 2 APP_1;\r\nGRANT SELECT ON APP_1.APP_1_T TO PUBLIC\r\n/\r\n");
    // A mixed-case name is quoted in the GRANT, for the owner as well as the table; APP_1 above
    // needs no quotes.
    EXPECT_EQ(Read("Scott.SQL"), "CREATE 3 Scott;\r\nGRANT SELECT ON \"Scott\".\"Scott_T\" TO PUBLIC\r\n/\r\n")
        << "the logged-on user scripts as kind 3";
    run(1, false);
    EXPECT_EQ(Read("APP_1.SQL"), "CREATE 2 APP_1;\r\n") << "replaced, grants apart";
    EXPECT_EQ(Read("GRANT/APP_1.SQL"), "GRANT SELECT ON APP_1.APP_1_T TO PUBLIC\r\n/\r\n");
    run(2, true);
    run(2, true);
    // The second run replaces the user's script, so it still holds one CREATE line, whereas the
    // shared grant file grows.
    EXPECT_EQ(Read("USER/APP_1.SQL"), "CREATE 2 APP_1;\r\n");
    // Two users with one grant each, scripted twice: 2 x 2 = 4.
    EXPECT_EQ(Read("USER/_GRANT.SQL").count("GRANT SELECT"), 4) << "appended across rows and runs";
}

TEST_F(UserList, NamesNeverLeaveTheScriptFolder)
{
    // Takes the place of the three users from SetUp. Used unchanged as a file name, this one would
    // climb two folders up.
    server.OnMatch("^SELECT USERNAME, DEFAULT_TABLESPACE")
        .Returns(kUserColumns, {{"../../x/y", "USERS", "TEMP", "DEFAULT", "2026-01-02", "OPEN"}});
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 1;
    SelectAll(f->lstObject);
    DialogResponder r;
    r.Answer(IDOK);
    f->actScript->trigger();
    QStringList written;
    // Lists plain files directly in the folder and leaves out subfolders, so the GRANT folder does
    // not show up and is checked by itself below.
    for (const QFileInfo& fi : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        written << fi.fileName();
    // Each "/" becomes %2F while the dots stay, so "../../x/y" is one odd file name and no longer
    // a path.
    EXPECT_EQ(written, QStringList({"..%2F..%2Fx%2Fy.SQL"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("GRANT/..%2F..%2Fx%2Fy.SQL")));
    EXPECT_FALSE(QFile::exists(dir.filePath("../x/y.SQL")));
}

TEST_F(UserList, UnwritableScriptFolderIsNamed)
{
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    QFile blocker(dir.filePath("USER"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the kind's folder should be
    blocker.close();
    ScriptOption.Dir = true;
    Select(f->lstObject, {"APP_1"});
    EXPECT_THROW(
        {
            try {
                // Called directly and not through trigger(), so that the exception reaches this
                // test without passing through Qt's signal delivery.
                f->actScriptExecute();
            } catch (const std::exception& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains("USER")) << e.what();
                // Thrown on after the message is checked, because EXPECT_THROW has to see it too.
                throw;
            }
        },
        std::exception);
}

TEST_F(UserList, ExportGetsTheSelectedUsers)
{
    int mode = -1;
    QString items, window;
    // The openers set below hold references to this test's local variables. The guard is declared
    // after those variables and so runs before they are destroyed, which leaves no opener pointing
    // at dead locals.
    const auto restore = qScopeGuard([saved = Openers()] { Openers() = saved; });
    Openers().Export = [&](TzqSession*, int m, const QString& i) {
        window = "export";
        mode = m;
        items = i;
    };
    Openers().ExportDataPump = [&](TzqSession*, int m, const QString& i) {
        window = "datapump";
        mode = m;
        items = i;
    };
    TfrmUserList* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f->lstObject, {"APP_1", "Scott"});
    ASSERT_TRUE(f->actExport->isEnabled());
    f->actExport->trigger();
    EXPECT_EQ(window, "export");
    EXPECT_EQ(mode, 1);
    // Each name is followed by a line break, the last one included.
    EXPECT_EQ(items, "APP_1\r\nScott\r\n");

    // The same users to the Data Pump export.
    items.clear();
    ASSERT_TRUE(f->actExportdp->isEnabled());
    f->actExportdp->trigger();
    EXPECT_EQ(window, "datapump");
    // The text was cleared after the first export, so this can't pass on what was left from it.
    EXPECT_EQ(items, "APP_1\r\nScott\r\n");
}

} // namespace
