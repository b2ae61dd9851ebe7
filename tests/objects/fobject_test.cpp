/*
 * Drives the connection window TfrmObject and its TzqSession against a scripted test server. Each
 * ConnectionWindow test starts with its own server and main window, scripts the answers it needs,
 * logs on, and then compares what the server recorded with what the session and the main window
 * show. Answers must be scripted before the call that asks for them, and the journal is cleared
 * where only later statements matter. A closed window is deleted by the event loop, so tests call
 * FreeClosed before they look for what is gone. Some tests write session fields such as DBVer and
 * DBAMODE directly, to cover many server versions with one logon.
 */
#include "objects/fobject.h"
#include "core/zqsub.h"
#include "core/zqclient.h"

#include "main/flogon.h"
#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "app/zqstsbar.h"
#include "support/dialogresponder.h"
#include "support/hostilesql.h"
#include "support/objectlists.h"
#include "support/sessionend.h"
#include "support/testserver.h"
#include "support/waitkeys.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The main window on the test server; connection windows log on with Logon.
class ConnectionWindow : public ::testing::Test {
protected:
    // The object list answers are in place before the main window exists, so no later logon meets
    // an unscripted list query.
    void SetUp() override
    {
        OciClientVersion = 1902000000; // as the discovery finds a current client
        zqtest::AnswerEmptyObjectLists(server);
        main = std::make_unique<TfrmMain>();
        // A fatal assertion inside a helper only leaves the helper. The wrapper makes it end SetUp
        // too, and the test body is then skipped.
        ASSERT_NO_FATAL_FAILURE(zqtest::ShowMainWindow(*main));
    }
    // Both values are globals that outlive the fixture. Without the reset, a version forced by one
    // test would decide the branches taken in the next.
    void TearDown() override
    {
        ForcedServerVersion = 0;
        OciClientVersion = 0;
    }

    // The window is not held by the fixture: it goes away by being closed and then freed by the
    // event loop. A failed logon throws out of the constructor, so the caller gets no pointer.
    // Note the order of arguments: the constructor takes the database before the user.
    TfrmObject* Logon(const QString& user = "scott", const QString& database = "ORCL", int mode = 0)
    {
        return new TfrmObject(database, user, "tiger", mode);
    }
    // Runs the deletions the closes left for the event loop.
    static void FreeClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QList<QAction*> TaskButtons() const { return main->tolTask->actions(); }
    // Gives -1 when the key does not exist, and also passes -1 as the default for a value that is
    // missing. A test that expects "not -1" therefore proves that the value was written.
    int IntValue(const QString& key, const QString& name)
    {
        TzqRegistry reg;
        return reg.OpenKey(key, false) ? reg.GetInteger(name, -1) : -1;
    }

    // Declared before main because members are destroyed in reverse order: the main window goes
    // first, while the server its connections talk to still exists.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};

// A child window of a connection that counts what its owner asks of it; saved counts beyond its
// life.
class Editor : public TzqForm {
public:
    // The owner is the session, not the connection window, and closing the connection closes this
    // window with it. When saved is given, the int must live longer than the editor.
    explicit Editor(TzqSession* owner, int* saved = nullptr) : TzqForm(owner), saved(saved)
    {
        CreateTaskButton();
        setWindowTitle("编辑");
        Loaded();
    }
    void DBChange() override { ++dbChanges; }
    // Counts through the pointer because the test reads the number after the editor has been
    // deleted.
    void SaveFormSettings() override
    {
        if (saved)
            ++*saved;
    }
    // Lives in the editor, so it can be read only while the editor exists.
    int dbChanges = 0;
    int* saved;
};

// Versions are packed with two decimal digits for each part after the first. 10.2.0.4.0 gives ver
// 10*10000 + 2*100 + 0 = 100200 from three parts, and verEx 10*1000000 + 2*10000 + 0*100 + 4 =
// 10020004 from four. Later parts must be there but do not enter the numbers, as the six-part
// 12.1.0.2.0.1 shows.
TEST(ServerVersion, ParsesFivePartTextsAndRefusesTheRest)
{
    struct Case {
        QString text;
        bool ok;
        int ver, verEx;
    } cases[] = {
        {"10.2.0.4.0", true, 100200, 10020004},
        {"9.2.0.1.0", true, 90200, 9020001},
        {"8.1.7.4.1", true, 80107, 8010704},
        {"12.1.0.2.0.1", true, 120100, 12010002},
        {"11.2.0.4", false, 0, 0}, // the patch level needs a fifth part
        {"10.2.0", false, 0, 0},
        {"10..0.4.0", false, 0, 0},
        {"10.x.0.4.0", false, 0, 0},
        {"", false, 0, 0},
        {"99999.1.1.1.1", false, 0, 0}, // beyond the range of the numbers
    };
    for (const Case& c : cases) {
        int ver = 0, verEx = 0;
        EXPECT_EQ(ParseServerVersion(c.text, ver, verEx), c.ok) << c.text.toStdString();
        // For refused texts only the return value is checked; what the two outputs then hold is
        // left open.
        if (c.ok) {
            EXPECT_EQ(ver, c.ver) << c.text.toStdString();
            EXPECT_EQ(verEx, c.verEx) << c.text.toStdString();
        }
    }
}

TEST_F(ConnectionWindow, LogonReadsTheServerFactsAndJoinsTheMainWindow)
{
    server.SetVersion("10.2.0.4.0");
    server.SetInstance("prod1");
    server.SetFirstSessionId(77);
    server.SetDba(true);
    TfrmObject* w = Logon();

    // User_Name holds the schema name the server reported, not the typed "scott", and Instance is
    // filled from V$INSTANCE after connecting. The parameters of the second session keep the typed
    // name.
    EXPECT_EQ(w->Session()->dbsMain.Params().Lines(),
              QStringList({"DriverID=Ora", "User_Name=SCOTT", "Password=tiger", "Database=ORCL", "AuthMode=Normal",
                           "OSAuthent=No", "CharacterSet=UTF8", "Instance=prod1"}));
    EXPECT_EQ(w->Session()->DBVer, 100200);
    EXPECT_EQ(w->Session()->DBVerEx, 10020004);
    EXPECT_TRUE(w->Session()->DBAMODE);
    EXPECT_EQ(w->Session()->MYSID, 77);
    // Nothing is committed behind the user's back: changes wait for the main window's commit.
    EXPECT_FALSE(w->Session()->dbsMain.AutoCommit());
    // The whole journal is compared, so the order counts: autocommit goes off directly after the
    // connect, before the first query. A query added to the logon has to be added here as well.
    EXPECT_EQ(server.Journal(),
              QStringList({"CONNECT SCOTT@ORCL", "AUTOCOMMIT OFF", "SELECT INSTANCE_NAME FROM V$INSTANCE",
                           "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'",
                           "SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'",
                           "SELECT MAX(SID) FROM V$MYSTAT", "SELECT USERNAME FROM USER_USERS",
                           "SELECT USERNAME FROM ALL_USERS ORDER BY 1"}))
        << "the tree is built; the list waits for a node to be selected";
    EXPECT_EQ(server.SessionCount(), 1) << "the second and third sessions wait for their first use";

    // The typed name stays in the caption; the schema name serves the list and the task bar.
    EXPECT_EQ(w->windowTitle(), "对象列表 - scott @ ORCL");
    EXPECT_EQ(main->cmbDBName->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(main->CurrentForm(), w);
    ASSERT_EQ(TaskButtons().size(), 1);
    EXPECT_EQ(TaskButtons()[0]->text(), "SCOTT@ORCL");
    EXPECT_EQ(TaskButtons()[0]->toolTip(), "对象列表 - scott @ ORCL");
    EXPECT_TRUE(TaskButtons()[0]->isChecked());
    EXPECT_TRUE(w->parentWidget()->isVisible());
    EXPECT_EQ(main->stsMain->PanelText(2), "0个对象存在。");
    EXPECT_TRUE(main->actDBLogoff->isEnabled());
}

TEST_F(ConnectionWindow, VersionTextsThatDoNotParseCountAsNewestAndAFailedQueryAsOldest)
{
    // This text has four parts, which ParseServerVersion refuses. The session then takes all
    // nines, so that every version comparison picks the newest branch.
    server.SetVersion("11.2.0.4");
    TfrmObject* unreadable = Logon();
    EXPECT_EQ(unreadable->Session()->DBVer, 999999);
    EXPECT_EQ(unreadable->Session()->DBVerEx, 99999999);

    // Scripted only after the first logon, so the failure hits the second window alone. Both
    // windows stay open and keep their own version numbers.
    server.On("SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'")
        .Fails(942, "table or view does not exist");
    TfrmObject* refused = Logon();
    EXPECT_EQ(refused->Session()->DBVer, 0);
    EXPECT_EQ(refused->Session()->DBVerEx, 0);
    // A version of 0 lies below the threshold, so the old text is chosen; the unreadable version,
    // 99999999, lies above 9020003 and gets the new one.
    EXPECT_EQ(refused->Session()->VerStr(80000, "new", "old"), "old");
    EXPECT_EQ(unreadable->Session()->VerStr(9020003, "new", "old"), "new");
}

TEST_F(ConnectionWindow, AForcedVersionReplacesTheVersionQuery)
{
    // Has to be set before the logon, which is when the version is determined. Zero means that
    // nothing is forced.
    ForcedServerVersion = 100200;
    TfrmObject* w = Logon();
    EXPECT_EQ(w->Session()->DBVer, 100200);
    // The forced number goes into both fields unchanged; the four-part field is not expanded to
    // eight digits.
    EXPECT_EQ(w->Session()->DBVerEx, 100200);
    for (const QString& sql : server.Statements())
        EXPECT_FALSE(sql.contains("PRODUCT_COMPONENT_VERSION")) << sql.toStdString();
    // Seven-digit versions then compare with 100200: older than all of them.
    EXPECT_EQ(w->Session()->VerStr(9020003, "new", "old"), "old");
    EXPECT_EQ(w->Session()->VerStr(100200, "new", "old"), "new");
}

TEST_F(ConnectionWindow, FactsThatCannotBeReadKeepTheirDefaults)
{
    // None of these three failures ends the logon. A failure of the USER_USERS query does, as
    // AFailedLogonLeavesNoWindowBehind shows.
    server.On("SELECT INSTANCE_NAME FROM V$INSTANCE").Fails(942, "table or view does not exist");
    server.On("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'").Fails(942, "no");
    server.On("SELECT MAX(SID) FROM V$MYSTAT").Fails(942, "no");
    // The server would report the role if asked successfully, so the false below comes from the
    // failed query and not from a user without the role.
    server.SetDba(true);
    TfrmObject* w = Logon();
    EXPECT_EQ(w->Session()->dbsMain.Params().Values("Instance"), "");
    EXPECT_FALSE(w->Session()->DBAMODE);
    EXPECT_EQ(w->Session()->MYSID, 0);
}

TEST_F(ConnectionWindow, TheSessionTakesTheDateFormatOfTheOptions)
{
    // Two-digit years are read as RR, a lone H and a 12-hour clock as Oracle names them.
    const struct {
        // 0 sends no statement, 1 sets date and time, and 2 sets the date alone, whatever the time
        // format is.
        int option;
        QString date, time, statement;
    } cases[] = {{0, "yyyy/MM/dd", "HH:mm:ss", ""},
                 {1, "yyyy/MM/dd", "HH:mm:ss", "ALTER SESSION SET NLS_DATE_FORMAT = 'yyyy/MM/dd hh24:mi:ss'"},
                 {1, "yy/MM/dd", "H:mm:ss", "ALTER SESSION SET NLS_DATE_FORMAT = 'RR/MM/dd hh24:mi:ss'"},
                 {1, "dd/MM/yyyy", "h:mm:ss AM/PM", "ALTER SESSION SET NLS_DATE_FORMAT = 'dd/MM/yyyy hh:mi:ss AM'"},
                 {2, "MM/dd/yy", "HH:mm:ss", "ALTER SESSION SET NLS_DATE_FORMAT = 'MM/dd/RR'"}};
    // Minutes change from mm to mi on the way, because MM means the month in an Oracle format.
    // "h:mm:ss AM/PM" thus becomes "hh:mi:ss AM".
    for (const auto& c : cases) {
        // The windows of earlier cases stay open on the same server, so their statements must be
        // dropped before the next logon is judged.
        server.ClearJournal();
        zqOption.NLSDateFormat = c.option;
        zqOption.DateFormat = c.date;
        zqOption.TimeDelphi = c.time;
        Logon();
        const QStringList alters = server.Statements().filter("ALTER SESSION");
        EXPECT_EQ(alters, c.statement.isEmpty() ? QStringList() : QStringList({c.statement})) << c.option;
    }
}

TEST_F(ConnectionWindow, ModesAndOperatingSystemAuthenticationReachEverySession)
{
    // The last argument is the logon mode: 0 is normal, 1 is SYSDBA and 2 is SYSOPER.
    TfrmObject* dba = Logon("sys", "ORCL", 1);
    EXPECT_EQ(dba->Session()->dbsMain.Params().Values("AuthMode"), "SysDBA");
    EXPECT_EQ(server.Journal().first(), "CONNECT SYS@ORCL AS SYSDBA");
    // The second session has not connected yet; its parameters are prepared at the logon so that
    // it later opens with the same mode.
    EXPECT_EQ(dba->Session()->dbsBG.Params().Values("AuthMode"), "SysDBA");

    TfrmObject* oper = Logon("sys", "ORCL", 2);
    EXPECT_EQ(oper->Session()->dbsMain.Params().Values("AuthMode"), "SysOper");
    EXPECT_EQ(oper->Session()->dbsBG.Params().Values("AuthMode"), "SysOper");
    // The trace session is set up as SYSDBA even when the user logged on as SYSOPER.
    EXPECT_EQ(oper->Session()->dbsTrace.Params().Values("AuthMode"), "SysDBA");

    server.SetUser("OPS$JOE");
    // With empty user and password the operating system identifies the user. The name is known
    // only once the server has been asked, and is then written back to User_Name.
    TfrmObject* os = new TfrmObject("ORCL", "", "", 0);
    EXPECT_EQ(os->Session()->dbsMain.Params().Values("OSAuthent"), "Yes");
    EXPECT_EQ(os->Session()->dbsMain.Params().Values("User_Name"), "OPS$JOE");
    EXPECT_EQ(main->cmbDBName->currentText(), "OPS$JOE @ ORCL");
    // The caption uses the typed name, which is empty here, so two blanks remain before the @.
    EXPECT_EQ(os->windowTitle(), "对象列表 -  @ ORCL");
}

TEST_F(ConnectionWindow, TheSecondAndThirdSessionsConnectOnFirstUse)
{
    TfrmObject* w = Logon();
    // The typed user name is kept here, and there is no Instance line, since that fact is read
    // over the main session only.
    EXPECT_EQ(w->Session()->dbsBG.Params().Lines(),
              QStringList({"DriverID=Ora", "User_Name=scott", "Password=tiger", "Database=ORCL", "AuthMode=Normal",
                           "OSAuthent=No", "CharacterSet=UTF8"}));
    EXPECT_FALSE(w->Session()->dbsBG.Connected());
    EXPECT_FALSE(w->Session()->dbsTrace.Connected());

    w->Session()->qrySQL1.SetSQL("SELECT USERNAME FROM USER_USERS");
    // The query does not open its session by itself. Callers must open dbsBG first, or they get an
    // EDatabaseError.
    EXPECT_THROW(w->Session()->qrySQL1.Open(), EDatabaseError);
    w->Session()->dbsBG.Open();
    w->Session()->qrySQL1.Open();
    EXPECT_EQ(w->Session()->qrySQL1.Fields(0)->AsString(), "SCOTT");
    // The number selects one session's journal in the order of connecting: 1 is the main session,
    // 2 is dbsBG and 3 the trace session here.
    EXPECT_EQ(server.Journal(2), QStringList({"CONNECT SCOTT@ORCL", "SELECT USERNAME FROM USER_USERS"}));

    // The trace session is the same user as SYSDBA, opened through the logon's second entry.
    EXPECT_TRUE(TfrmLogon::ShowWindow(w->Session()->dbsTrace, true));
    EXPECT_TRUE(w->Session()->dbsTrace.Connected());
    EXPECT_EQ(server.Journal(3), QStringList({"CONNECT SCOTT@ORCL AS SYSDBA"}));
    EXPECT_EQ(server.SessionCount(), 3);
}

TEST_F(ConnectionWindow, AFailedLogonLeavesNoWindowBehind)
{
    // Two stages are tried: first the server refuses the connection, then the connection succeeds
    // but the query for the user name fails. The second one leaves an open session that has to be
    // closed.
    server.FailLogon(1017, "invalid username/password; logon denied");
    try {
        Logon();
        FAIL() << "the logon should fail";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
    }
    // Code 0 lifts the refusal, so the next attempt gets as far as its queries.
    server.FailLogon(0);
    server.On("SELECT USERNAME FROM USER_USERS").Fails(1013, "user requested cancel of current operation");
    EXPECT_THROW(Logon(), EOCINativeException);

    EXPECT_EQ(server.SessionCount(), 0) << "the session of the second attempt is closed again";
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_EQ(main->cmbDBName->count(), 0);
    EXPECT_TRUE(TaskButtons().isEmpty());
    EXPECT_EQ(main->stsMain->PanelText(2), "");
}

TEST_F(ConnectionWindow, ScriptsSplitAtSlashLinesAndSkipBlankStatements)
{
    TfrmObject* w = Logon();
    // A line holding only a slash, with or without blanks around it, ends a statement; "/ x" is
    // ordinary text. The last statement needs no slash, blank statements are not sent, and line
    // breaks and indentation inside a statement are kept.
    const struct {
        QStringList script;
        QStringList statements;
    } cases[] = {
        {{"A", "/", "", "/", "B"}, {"A", "B"}},
        {{"A", "  /  ", "B", "/"}, {"A", "B"}},
        {{"A", "/ x", "B"}, {"A\n/ x\nB"}},
        {{"BEGIN", "  x := :NEW.ID;", "END;", "/", "  ", "/"}, {"BEGIN\n  x := :NEW.ID;\nEND;"}},
        {{"/", "/"}, {}},
    };
    for (const auto& c : cases) {
        server.ClearJournal();
        w->Session()->ExecuteSQL(c.script, false);
        EXPECT_EQ(server.Statements(), c.statements) << c.script.join('|').toStdString();
    }
    EXPECT_TRUE(server.LastCall().binds.isEmpty()) << "a colon in a plain text binds nothing";
    // A "/" line inside a literal, a quoted name or a comment, or after a line of code that starts
    // with REM, ends nothing.
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        server.ClearJournal();
        w->Session()->ExecuteSQL(zqtest::HostileScriptText(c).split(u'\n'), true); // queries of T fail
        EXPECT_EQ(server.Statements(), c.statements) << c.name;
    }
}

TEST_F(ConnectionWindow, AFailingStatementEndsAScriptUnlessErrorsAreIgnored)
{
    TfrmObject* w = Logon();
    server.On("B").Fails(942, "table or view does not exist");
    server.ClearJournal();
    try {
        // False lets the first error out and drops the rest, so C is not sent. True, used below,
        // swallows the error of B and goes on with C.
        w->Session()->ExecuteSQL(QStringList{"A", "/", "B", "/", "C"}, false);
        FAIL() << "the error of B should propagate";
    } catch (const EOCINativeException& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-00942")) << e.message().toStdString();
    }
    EXPECT_EQ(server.Statements(), QStringList({"A", "B"}));
    // The query must be closed on the error path too, because the next call uses it again.
    EXPECT_FALSE(w->Session()->qryExec.Active());

    server.ClearJournal();
    w->Session()->ExecuteSQL(QStringList{"A", "/", "B", "/", "C"}, true);
    EXPECT_EQ(server.Statements(), QStringList({"A", "B", "C"}));
}

TEST_F(ConnectionWindow, TheSharedQueryServesOneCallAtATime)
{
    TfrmObject* w = Logon();
    w->Session()->ExecuteSQL("SELECT USERNAME FROM USER_USERS");
    EXPECT_FALSE(w->Session()->qryExec.Active()) << "a query run as a statement is closed at once";
    EXPECT_EQ(server.LastCall().sql, "SELECT USERNAME FROM USER_USERS");

    // The result is not the caller's own: it belongs to the session and stays open only until the
    // session's next statement. Read what is needed before running anything else.
    TADQuery* q = w->Session()->OpenSQL("SELECT USERNAME FROM ALL_USERS ORDER BY 1");
    EXPECT_TRUE(q->Active());
    w->Session()->ExecuteSQL("UPDATE T SET X = 1");
    EXPECT_FALSE(q->Active()) << "the next call closes the query of the last";

    server.On("SELECT * FROM NOWHERE").Fails(942, "table or view does not exist");
    EXPECT_THROW(w->Session()->OpenSQL("SELECT * FROM NOWHERE"), EOCINativeException);
    EXPECT_FALSE(w->Session()->qryExec.Active());
}

TEST_F(ConnectionWindow, VersionChoiceComparesShortVersionsWithDBVerAndLongOnesWithDBVerEx)
{
    TfrmObject* w = Logon();
    // The length of the asked version picks the field. 9020003 is compared with DBVerEx, so
    // 9020002 yields S2, while 90200 is compared with DBVer and yields S1 for the same server. An
    // equal version counts as reached.
    const struct {
        int ver, verEx, version;
        QString expected;
    } cases[] = {
        {80107, 8010704, 80100, "S1"},    {80006, 8000600, 80100, "S2"},
        {90200, 9020003, 9020003, "S1"}, {90200, 9020002, 9020003, "S2"},
        {90200, 9020002, 90200, "S1"},   {100200, 10020004, 110000, "S2"},
    };
    for (const auto& c : cases) {
        w->Session()->DBVer = c.ver;
        w->Session()->DBVerEx = c.verEx;
        EXPECT_EQ(w->Session()->VerStr(c.version, "S1", "S2"), c.expected) << c.ver << " " << c.version;
    }
}

TEST_F(ConnectionWindow, DictionaryListsReadTheDBAViewsWhenTheUserHoldsTheRole)
{
    TfrmObject* w = Logon();
    using Getter = void (TzqSession::*)(QStringList&);
    // Holding the getters as member pointers lets one loop run each of them with and without the
    // DBA role.
    const struct {
        Getter get;
        const char* name;
        QString dba, other; // empty: no query, the list stays empty
    } cases[] = {
        {&TzqSession::GetDBLink, "GetDBLink", "SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1",
         "SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"},
        {&TzqSession::GetTBS, "GetTBS", "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1",
         "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"},
        {&TzqSession::GetRBS, "GetRBS", "SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1", ""},
        {&TzqSession::GetProfile, "GetProfile", "SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1", ""},
        {&TzqSession::GetRole, "GetRole", "SELECT ROLE FROM DBA_ROLES ORDER BY 1", ""},
        {&TzqSession::GetDirectory, "GetDirectory", "SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1",
         "SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"},
    };
    // Scripted after the logon, so the pattern does not also catch the user query that fills the
    // tree. One answer then serves the queries of all cases.
    server.OnMatch("^SELECT .* ORDER BY 1$").Returns("NAME VARCHAR2(30)", {{"A1"}, {"B2"}});
    for (const auto& c : cases) {
        for (const bool dba : {true, false}) {
            w->Session()->DBAMODE = dba;
            server.ClearJournal();
            // The stale entry shows that the getter empties the list first, even when it runs no
            // query at all.
            QStringList list{"left over"};
            (w->Session()->*c.get)(list);
            const QString expected = dba ? c.dba : c.other;
            EXPECT_EQ(server.Statements(), expected.isEmpty() ? QStringList() : QStringList({expected}))
                << c.name << " dba=" << dba;
            EXPECT_EQ(list, expected.isEmpty() ? QStringList() : QStringList({"A1", "B2"})) << c.name << " dba=" << dba;
        }
    }
}

TEST_F(ConnectionWindow, UsersAndObjectsComeFromTheDictionary)
{
    server.Dictionary().User("HR").Table("JOBS", "JOB_ID VARCHAR2(10)").User("SCOTT").Table("EMP", "EMPNO NUMBER");
    TfrmObject* w = Logon();
    QStringList users;
    // With true, PUBLIC is appended behind the users instead of being sorted among them.
    w->Session()->GetUser(users, true);
    EXPECT_EQ(users.last(), "PUBLIC");
    EXPECT_TRUE(users.contains("HR"));
    EXPECT_TRUE(users.indexOf("HR") < users.indexOf("SCOTT"));

    // Both conditions use LIKE, which is what allows a blank owner or type to be bound as "%".
    const QString base = "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME";
    const struct {
        int ver;
        bool dba;
        QString tail;
    } cases[] = {
        {90200, true, " ORDER BY 1"},
        {100200, true, " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) ORDER BY 1"},
        {100200, false, " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ORDER BY 1"},
    };
    // The recycle bin condition appears at 100200 and is absent at 90200. DBAMODE decides whether
    // the DBA or the USER view is read.
    for (const auto& c : cases) {
        w->Session()->DBVer = c.ver;
        w->Session()->DBAMODE = c.dba;
        QStringList objects;
        server.On(base + c.tail).Returns("OBJECT_NAME VARCHAR2(30)", {{"EMP"}});
        w->Session()->GetObject(objects, "SCOTT", "  ");
        EXPECT_EQ(server.LastCall().sql, base + c.tail);
        EXPECT_EQ(server.LastCall().binds.value("OWNER"), "SCOTT");
        EXPECT_EQ(server.LastCall().binds.value("TYPENAME"), "%") << "a blank type matches every type";
        EXPECT_EQ(objects, QStringList({"EMP"}));
    }
    w->Session()->DBVer = 90200;
    QStringList objects;
    // Here the owner is the blank one, and a pattern given by the caller is bound as it is.
    w->Session()->GetObject(objects, "", "TAB%");
    EXPECT_EQ(server.LastCall().binds.value("OWNER"), "%");
    EXPECT_EQ(server.LastCall().binds.value("TYPENAME"), "TAB%");
}

TEST_F(ConnectionWindow, DataTypesFollowTheObjectKindAndTheServerVersion)
{
    // The rows cover three outcomes: a type with an owner is listed as OWNER.NAME, one with a null
    // owner by its name alone, and a predefined one is left out.
    server.Dictionary().Define("ALL_TYPES", "OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), PREDEFINED VARCHAR2(3)",
                               {{"SCOTT", "ADDR_T", "NO"}, {QVariant(), "ANY_T", "NO"}, {"SYS", "XMLTYPE", "YES"}});
    TfrmObject* w = Logon();
    const QStringList base{"CHAR", "VARCHAR2", "NUMBER", "DATE", "FLOAT", "MLSLABEL", "RAW"};
    const QStringList national{"NCHAR", "NVARCHAR2"};
    const QStringList lobs{"CLOB", "NCLOB", "BLOB", "BFILE", "ROWID"};
    const QStringList times{"TIMESTAMP(6)", "TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6) WITH LOCAL TIME ZONE",
                            "INTERVAL YEAR(2) TO MONTH", "INTERVAL DAY(2) TO SECOND(6)"};
    const QStringList types{"SCOTT.ADDR_T", "ANY_T"};
    // Lists are compared with their order. For objType 45, version 70300 gives no national, time
    // or user-defined types, while 110200 adds these, VIRTUAL and the binary floats. objType 55
    // gets no LONG types, and objType 47 stays with the base and national ones even at 100200.
    const struct {
        int ver, objType;
        QStringList expected;
    } cases[] = {
        {100200, 47, base + national},
        {70300, 45, base + QStringList{"LONG", "LONG RAW"} + lobs},
        {110200, 45, base + national + QStringList{"LONG", "LONG RAW", "VIRTUAL"} + lobs + times +
                         QStringList{"BINARY_FLOAT", "BINARY_DOUBLE"} + types},
        {80000, 55, base + national + lobs + types},
    };
    for (const auto& c : cases) {
        w->Session()->DBVer = c.ver;
        QStringList list;
        w->Session()->GetDataType(list, c.objType);
        EXPECT_EQ(list, c.expected) << c.ver << " " << c.objType;
    }
}

TEST_F(ConnectionWindow, AConnectDescriptorAsDatabaseNameKeepsItsTreeSettingsAndTheFileReadable)
{
    // Pasted into the logon dialog with its line breaks; "\\", "]" and quotes included.
    const QString descriptor = "(DESCRIPTION=\r\n  (ADDRESS=(HOST=db\\1)(PORT=1521))\n  (CONNECT_DATA=(SID=\"o]rcl\")))";
    TfrmObject* w = Logon("scott", descriptor);
    // Changed from its default so that the value found later can only come from what the close
    // stored.
    w->Disp = 2;
    ASSERT_TRUE(w->parentWidget()->close());
    FreeClosed();
    // Reads the settings from the file again, so the checks below see what was really written and
    // not values still in memory.
    zqtest::ReloadRegistry();
    EXPECT_TRUE(zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).takeLoadWarning().isEmpty());
    // A backslash separates registry keys, so the descriptor, which contains one, must pass
    // through RegKeyName to stay a single key.
    EXPECT_EQ(IntValue(kRegRoot + "\\OBJECTTREE\\" + RegKeyName(descriptor), "Disp"), 2);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\OBJECTTREE", false));
    // The names come back decoded: callers get the original descriptor, line breaks included, and
    // not its stored form.
    EXPECT_EQ(reg.GetKeyNames(), QStringList({descriptor}));
}

TEST_F(ConnectionWindow, ClosingStoresTheLayoutAndFilterAndLeavesTheMainWindow)
{
    {
        // Written before the logon because the window reads Disp while it opens. TEST gets no such
        // key, so the second window starts with 0.
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\OBJECTTREE\\ORCL", true));
        reg.WriteInteger("Disp", 2);
    }
    TfrmObject* first = Logon("scott", "ORCL");
    TfrmObject* second = Logon("hr", "TEST");
    EXPECT_EQ(first->Disp, 2);
    EXPECT_EQ(second->Disp, 0);
    EXPECT_EQ(main->CurrentForm(), second);
    ASSERT_EQ(TaskButtons().size(), 2);
    EXPECT_FALSE(TaskButtons()[0]->isChecked()) << "one task button is down: the newest window's";

    int saved = 0;
    // Not kept in a variable: closing the first connection deletes the editor, and only the
    // counter is read afterwards.
    new Editor(first->Session(), &saved);
    // Differs from the 2 stored above, which shows that closing writes the current value back.
    first->Disp = 1;
    ASSERT_TRUE(first->parentWidget()->close());
    FreeClosed();
    EXPECT_EQ(IntValue(kRegRoot + "\\OBJECTTREE\\ORCL", "Disp"), 1);
    // The layout is stored once for all connections, while Disp is kept for each database name.
    EXPECT_NE(IntValue(kRegRoot + "\\GUI\\OBJECT", "TreeWidth"), -1);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({second})) << "the window and the window it owns are gone";
    EXPECT_EQ(main->cmbDBName->count(), 1);
    EXPECT_EQ(main->CurrentForm(), second);
    EXPECT_EQ(TaskButtons().size(), 1);
    EXPECT_EQ(server.Journal(1).last(), "DISCONNECT");

    // The second way to close a connection; it must clean up as completely as closing the MDI
    // frame does.
    second->FormClose();
    FreeClosed();
    EXPECT_EQ(main->cmbDBName->count(), 0);
    EXPECT_EQ(main->CurrentForm(), nullptr);
    EXPECT_FALSE(main->actDBLogoff->isEnabled());
    EXPECT_EQ(server.SessionCount(), 0);
}

TEST_F(ConnectionWindow, TheWindowLayoutComesBackAtTheNextLogon)
{
    TfrmObject* w = Logon();
    // The parent widget is the MDI frame around the form, and it is the frame's size that is
    // stored and restored.
    w->parentWidget()->resize(640, 420);
    w->spl1->setSizes({150, 400});
    w->FormClose();
    FreeClosed();
    EXPECT_EQ(IntValue(kRegRoot + "\\GUI\\OBJECT", "WindowState"), 0);
    EXPECT_EQ(IntValue(kRegRoot + "\\GUI\\OBJECT", "Width"), 640);

    TfrmObject* again = Logon();
    EXPECT_EQ(again->parentWidget()->size(), QSize(640, 420));
    EXPECT_EQ(again->spl1->sizes().first(), 150);
}

TEST_F(ConnectionWindow, AnUnsavedChildWindowCanKeepItsConnectionOpen)
{
    TfrmObject* w = Logon();
    Editor* editor = new Editor(w->Session());
    editor->SetModified(true);
    {
        DialogResponder r;
        // Cancel in the child's question stops the whole close: the frame refuses, and the
        // connection stays listed and connected.
        r.Answer(IDCANCEL);
        EXPECT_FALSE(w->parentWidget()->close());
        EXPECT_EQ(r.Asked(0).text, "当前信息已被改变，需要重新编译吗？");
    }
    EXPECT_EQ(main->cmbDBName->count(), 1);
    EXPECT_TRUE(w->Session()->dbsMain.Connected());

    {
        // The editor is still modified, so the second attempt asks again. No gives up the changes
        // and lets both windows close.
        DialogResponder r;
        r.Answer(IDNO);
        EXPECT_TRUE(w->parentWidget()->close());
    }
    FreeClosed();
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    EXPECT_EQ(server.SessionCount(), 0);
}

TEST_F(ConnectionWindow, ConnectionsAddedAndClosedAreToldToEveryChildWindow)
{
    TfrmObject* first = Logon();
    Editor* editor = new Editor(first->Session());
    EXPECT_EQ(editor->OwnerForm(), first->Session());
    // Only the differences matter, so the count reached so far is taken as the starting point.
    const int before = editor->dbChanges;
    TfrmObject* second = Logon("hr", "TEST");
    EXPECT_EQ(editor->dbChanges, before + 1);
    second->FormClose();
    // Checked without running the deferred deletions: child windows are told during the close
    // itself, not when the window is freed.
    EXPECT_EQ(editor->dbChanges, before + 2);
}

TEST_F(ConnectionWindow, ShuttingDownAsksEveryWindowOnceAndClosesTheConnections)
{
    TfrmObject* w = Logon();
    Editor* editor = new Editor(w->Session());
    editor->SetModified(true);
    {
        DialogResponder r;
        r.Answer(IDNO);
        EXPECT_TRUE(main->close());
        EXPECT_EQ(r.Count(), 1) << "the owned window is asked by its connection window only";
    }
    // The sessions end inside close(), so no deferred deletion has to run before this check.
    EXPECT_EQ(server.SessionCount(), 0);
    EXPECT_EQ(main->cmbDBName->count(), 0);
}

// Each session DML can run on is asked about, and Yes commits each that holds a transaction. A
// session the server cannot answer for (the connection lost) is named in a warning and ends
// without committing.
TEST_F(ConnectionWindow, EverySessionIsAskedAboutAndALostOneEndsWithoutCommitting)
{
    TfrmObject* w = Logon();
    TzqSession* s = w->Session();
    s->dbsBG.Open();
    // Starts a transaction on the main session. The SELECT FOR UPDATE below starts one on dbsBG,
    // since locking rows opens a transaction as well.
    s->ExecuteSQL("UPDATE EMP SET SAL = 1");
    server.On("SELECT * FROM DEPT FOR UPDATE").Returns("DEPTNO NUMBER(2)", {{10}});
    TADQuery locked(&s->dbsBG);
    locked.SetSQL("SELECT * FROM DEPT FOR UPDATE");
    locked.Open();
    // Both commits come before either session ends, so the rollback that precedes each disconnect
    // has nothing left to undo.
    EXPECT_EQ(zqtest::CloseConnection(server, w, true, IDYES),
              QStringList({"COMMIT", "COMMIT", "ROLLBACK", "DISCONNECT", "ROLLBACK", "DISCONNECT"}));

    w = Logon();
    w->Session()->ExecuteSQL("DELETE FROM EMP");
    // From here on the server cannot say whether the DELETE is still pending, which leads to the
    // warning in place of the usual question.
    server.DropConnections();
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDOK);
        EXPECT_TRUE(w->parentWidget()->close());
        EXPECT_EQ(r.Asked(0).text, "无法确认数据库 [ SCOTT @ ORCL ] 是否有尚未提交的数据变更：\r\n"
                                   "ORA-03113: end-of-file on communication channel\r\n"
                                   "断开连接时不提交任何变更。");
        // The icon flags share bits, so the masked value is compared with the whole constant; a
        // test for nonzero would accept other icons too.
        EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
    }
    // Only one session ends because this window never opened its second one, and no COMMIT appears
    // for the DELETE.
    EXPECT_EQ(zqtest::SessionEnds(server), QStringList({"IMPLICIT ROLLBACK", "DISCONNECT"}));
    EXPECT_EQ(main->cmbDBName->count(), 0);
}

TEST_F(ConnectionWindow, EscBreaksAStatementThatHangsAndTheWindowGoesOn)
{
    TfrmObject* w = Logon();
    QApplication::setActiveWindow(main.get());
    // The key press is meant for the main window, so the test first waits until that window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    server.On("BEGIN DBMS_LOCK.SLEEP(600); END;").BlocksUntilBroken();
    // The statement blocks this thread, so the key has to come from another one, which is started
    // first and waits for the call to hang.
    std::thread esc = zqtest::PressWhileCallWaits(server, main.get(), {Qt::Key_Escape});
    EXPECT_THROW(w->Session()->ExecuteSQL("BEGIN DBMS_LOCK.SLEEP(600); END;"), EAbort);
    // Needed before esc is assigned again or destroyed: std::thread ends the program when it is
    // replaced or destroyed while still joinable.
    esc.join();
    EXPECT_TRUE(server.Journal(1).contains("BREAK"));
    EXPECT_TRUE(w->Session()->dbsMain.Connected());

    // A script stops at the statement Esc broke.
    esc = zqtest::PressWhileCallWaits(server, main.get(), {Qt::Key_Escape});
    // True ignores server errors, but a break by the user arrives as EAbort and still leaves the
    // script.
    EXPECT_THROW(w->Session()->ExecuteSQL({"BEGIN DBMS_LOCK.SLEEP(600); END;", "/", "BEGIN AFTER; END;"}, true), EAbort);
    esc.join();
    EXPECT_FALSE(server.Statements().contains("BEGIN AFTER; END;"));

    server.On("SELECT SYSDATE FROM DUAL").Returns("SYSDATE DATE", {{QDateTime(QDate(2024, 1, 2), QTime())}});
    EXPECT_EQ(w->Session()->OpenSQL("SELECT SYSDATE FROM DUAL")->RecordCount(), 1) << "the next statement runs";
}

} // namespace
