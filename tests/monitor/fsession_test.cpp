// The session monitor on the scripted test server: the list, the pages of a session, kill and
// trace with the SYSDBA fallback, reached from the menu and the keyboard.

#include "monitor/fsession.h"

#include "app/zqdialogs.h"
#include "controls/zqdbname.h"
#include "controls/zqstdctl.h"
#include "monitor/ftrace.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"
#include "monitor/monitorfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Names and types of the nine columns in the scripted V$SESSION reply. Values are matched by
// position, so a row has to keep this order: in {17, "ACTIVE", "HR", ... 4711, 3} the SID is 17,
// the serial number 4711 and the command 3.
const QString kSessionColumns = "SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), SCHEMANAME VARCHAR2(30), "
                                "OSUSER VARCHAR2(30), MACHINE VARCHAR2(64), PROGRAM VARCHAR2(64), SERIAL NUMBER, "
                                "COMMAND NUMBER";

// Scripts three sessions and empty statistics, so that a window can be opened and a session chosen
// without more setup. Tests script further replies themselves, and derived fixtures change only
// Version().
class Sessions : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        // The rows stand out of SID order (17, 101, 5) so that sorting shows. They also cover a
        // full program path, a command with a name (3), one without (77) and the 0 of a session
        // running nothing.
        server.OnMatch("^SELECT SID, STATUS, USERNAME").Returns(kSessionColumns, {
            {17, "ACTIVE", "HR", "HR", "hr", "pc1", "C:\\app\\bin\\sqlplus.exe", 4711, 3},
            {101, "ACTIVE", "SCOTT", "SCOTT", "scott", "pc2", "zq12", 7, 77},
            {5, "ACTIVE", "", "SYS", "oracle", "db1", "oracle@db1 (PMON)", 1, 0},
        });
        // A chosen session reads its statistics.
        server.OnMatch("^SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V\\$SESSTAT")
            .Returns("STATISTIC NUMBER, CLASS NUMBER, NAME VARCHAR2(64), VALUE NUMBER");
        // The same data without the join to the names, the form Sessions10 expects. Both forms
        // return no rows here, so choosing a session gets an answer even in tests that don't look
        // at statistics.
        server.On("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID").Returns("STATISTIC NUMBER, VALUE NUMBER");
    }
    // Connects and opens the window from the menu action. The journal is cleared between the two,
    // so what Sent() finds afterwards comes from the window and not from the logon. The result can
    // be null, which is why the callers assert on it first.
    TfrmSession* Open()
    {
        Connect();
        server.ClearJournal();
        A("actAdminSession")->trigger();
        return Active<TfrmSession>();
    }
    // Finds the row by its SID and makes it both the current and the selected one. ASSERT_GE needs
    // a void function and leaves only this helper: after a missing SID the calling test still runs
    // on.
    void Select(TfrmSession* f, const QString& sid)
    {
        const int row = RowOf(f->lstSession, sid);
        ASSERT_GE(row, 0);
        f->lstSession->SetItemIndex(row);
        f->lstSession->SetSelected(row, true);
    }
};

TEST_F(Sessions, TheListShowsTheSessionsWithTheirCommands)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "会话信息 - SCOTT @ ORCL");
    // Comparing the whole list, not just its first entry, also proves that opening sends this
    // query once, limited to user sessions.
    EXPECT_EQ(Sent("SELECT SID, STATUS"),
              QStringList({"SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM "
                           "V$SESSION WHERE TYPE = 'USER'"}));
    TzqListView* list = f->lstSession;
    // Column -1 holds the captions, padded to eight characters. With the padding, text order
    // equals number order; plain "5" would sort after "17" and "101".
    EXPECT_EQ(Column(list, -1), QStringList({"       5", "      17", "     101"})) << "sorted by SID";
    // In sorted order the commands 0, 3 and 77 become an empty text, a name, and the bare number
    // where no name is known.
    EXPECT_EQ(Column(list, 8), QStringList({"", "SELECT", "77"}));
    // A program given as a path is cut to its file name: C:\app\bin\sqlplus.exe becomes
    // sqlplus.exe. Text without a path stays whole.
    EXPECT_EQ(Column(list, 6), QStringList({"oracle@db1 (PMON)", "sqlplus.exe", "zq12"}));
    // No scripted row contains "orcl", so this column is filled by the window and not from the
    // reply.
    EXPECT_EQ(Column(list, 1), QStringList({"orcl", "orcl", "orcl"}));
    EXPECT_FALSE(f->actKill->isEnabled()) << "no session chosen";

    // Both filters up is not possible: the last one stays down.
    server.ClearJournal();
    f->btnUser->trigger();
    EXPECT_TRUE(f->btnUser->isChecked());
    // Each of the two triggers reads the list again, so value(1) is the statement of this second
    // one. With both buttons down there is no WHERE left. value() returns an empty string when the
    // entry is missing, so the check fails instead of crashing.
    f->btnBG->trigger();
    EXPECT_TRUE(Sent("SELECT SID").value(1).endsWith("FROM V$SESSION")) << Sent("SELECT SID").join("|").toStdString();

    // A second opening brings the window forward.
    A("actAdminSession")->trigger();
    // qobject_cast gives null for windows of another type, so the sum counts the session windows
    // alone.
    int windows = 0;
    for (QWidget* w : main->ChildWindows())
        windows += qobject_cast<TfrmSession*>(w) != nullptr;
    EXPECT_EQ(windows, 1);

    // The connection window's own entry opens the same window.
    connection->Action("actSession")->trigger();
    EXPECT_EQ(Active<TfrmSession>(), f);
}

TEST_F(Sessions, StatisticsShowTheirChangeIn64Bits)
{
    // Counts the reads over all sessions, not per session: only the very first gets the base
    // value, and later ones get the base plus 5000000000. That step is above 4294967296, so a
    // 32-bit value anywhere on the way would lose part of it.
    int reads = 0;
    server.OnMatch("^SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V\\$SESSTAT").Answers([&](const zqtest::Call& call) {
        zqtest::Reply reply;
        const qint64 base = call.binds.value("SID").toString() == "17" ? 1000 : 7;
        const qint64 logical = reads++ == 0 ? base : base + 5000000000LL;
        reply.result = zqtest::ResultSet("STATISTIC NUMBER, CLASS NUMBER, NAME VARCHAR2(64), VALUE NUMBER",
                                         {{9, 1, "session logical reads", logical}, {12, 1, "CPU used by this session", 3}});
        return reply;
    });
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");
    ASSERT_EQ(f->lstStat->Count(), 2);
    EXPECT_EQ(server.LastCall().binds.value("SID").toString(), "17");
    // Statistic numbers are padded to four characters, again so that 9 sorts before 12 as text.
    EXPECT_EQ(Column(f->lstStat, -1), QStringList({"   9", "  12"}));
    EXPECT_EQ(Column(f->lstStat, 2), QStringList({"1000", "3"}));
    EXPECT_EQ(Column(f->lstStat, 3), QStringList({"1000", "3"})) << "the first read counts from nothing";

    // The second read returns 1000 + 5000000000 = 5000001000, so the change is 5000000000. The CPU
    // value stays at 3 and its change is 0.
    f->actRefresh->trigger();
    EXPECT_EQ(f->lstSession->Item(f->lstSession->ItemIndex()).Caption.trimmed(), "17") << "the choice stays";
    EXPECT_EQ(Column(f->lstStat, 2), QStringList({"5000001000", "3"}));
    EXPECT_EQ(Column(f->lstStat, 3), QStringList({"5000000000", "0"}));

    // Another session starts afresh; so does another find text, which filters by name.
    Select(f, "101");
    // Session 101 reads 7 + 5000000000, and its change must equal that value. Had the values of
    // session 17 been kept as the base, the result would be 5000000007 - 5000001000 = -993.
    EXPECT_EQ(Column(f->lstStat, 3).value(0), Column(f->lstStat, 2).value(0));
    // The scripted reply still returns both statistics, so the single row left proves that the
    // window does the filtering. Setting the text alone isn't enough for the test; the button
    // applies it.
    f->txtFind->setText("CPU");
    f->btnFind->click();
    EXPECT_EQ(Column(f->lstStat, 1), QStringList({"CPU used by this session"}));
}

TEST_F(Sessions, CursorsAndObjectsOfASession)
{
    // Long statements arrive in pieces. Rows with the same address and hash value belong to one
    // cursor and are joined in reply order with nothing put between them: the blank after EMP is
    // part of the first piece. B2/22 starts a new cursor.
    server.OnMatch("^SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT").Returns(
        "ADDRESS VARCHAR2(16), HASH_VALUE NUMBER, SQL_TEXT VARCHAR2(64)",
        {{"A1", 11, "SELECT * FROM EMP "}, {"A1", 11, "WHERE DEPTNO = 10"}, {"B2", 22, "COMMIT"}});
    server.OnMatch("^SELECT A.OBJECT, A.OWNER, A.TYPE, B.OBJECT_ID FROM V\\$ACCESS")
        .Returns("OBJECT VARCHAR2(30), OWNER VARCHAR2(30), TYPE VARCHAR2(30), OBJECT_ID NUMBER",
                 {{"EMP", "HR", "TABLE", 501}, {"DEPT", "HR", "TABLE", 502}});
    // For a TM lock, ID1 is the object id of the locked table. 502 is DEPT in the reply above, so
    // EMP with 501 must stay unmarked.
    server.On("SELECT ID1 FROM V$LOCK WHERE SID = :SID AND TYPE = 'TM'").Returns("ID1 NUMBER", {{502}});
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");
    f->pagSession->setCurrentWidget(f->tabCursor);
    EXPECT_EQ(Column(f->lstCursor, -1), QStringList({"SELECT * FROM EMP WHERE DEPTNO = 10", "COMMIT"}));

    // Cleared before the page changes, so that value(0) below is the object query this page sends.
    server.ClearJournal();
    f->pagSession->setCurrentWidget(f->tabAccess);
    EXPECT_TRUE(Sent("SELECT A.OBJECT").value(0).endsWith("AND A.OWNER <> 'PUBLIC' AND A.OWNER <> 'SYS'"));
    EXPECT_EQ(Column(f->lstAccess, -1), QStringList({"EMP", "DEPT"}));
    EXPECT_EQ(f->lstAccess->Item(0).ImageIndex, 45);
    // Before this the rows carry the same kind of picture whether locked or not. The action
    // matches the lock's 502 against the object ids, and only the second row changes.
    f->btnLock->trigger();
    EXPECT_EQ(f->lstAccess->Item(1).ImageIndex, 6) << "the locked table";
    EXPECT_EQ(f->lstAccess->Item(0).ImageIndex, 45);
    server.ClearJournal();
    // Lifts the condition on SYS alone; objects of PUBLIC stay left out.
    f->btnSys->trigger();
    EXPECT_TRUE(Sent("SELECT A.OBJECT").value(0).endsWith("AND A.SID = :SID AND A.OWNER <> 'PUBLIC'"));
}

// Inherits all scripted replies and differs in the reported server version. For it the window is
// expected to send simple queries and look up the details of each row separately, instead of the
// joins checked in the tests above.
class Sessions10 : public Sessions {
protected:
    const char* Version() const override { return "10.2.0.4.0"; }
};

TEST_F(Sessions10, NamesTextsAndObjectsAreLookedUpRowByRow)
{
    server.On("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID")
        .Returns("STATISTIC NUMBER, VALUE NUMBER", {{9, 42}, {12, 3}});
    // Called once for each statistic row, and the answer depends on the bound number: 9 gives the
    // logical reads, anything else the CPU time. The bind's name includes the # sign.
    server.On("SELECT CLASS, NAME FROM V$STATNAME WHERE STATISTIC# = :STATISTIC#").Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        const bool reads = call.binds.value("STATISTIC#").toString() == "9";
        reply.result = zqtest::ResultSet("CLASS NUMBER, NAME VARCHAR2(64)",
                                         {{1, reads ? "session logical reads" : "CPU used by this session"}});
        return reply;
    });
    server.OnMatch("^SELECT ADDRESS, HASH_VALUE FROM V\\$OPEN_CURSOR")
        .Returns("ADDRESS VARCHAR2(16), HASH_VALUE NUMBER", {{"A1", 11}});
    server.OnMatch("^SELECT SQL_TEXT SQL_TEXT FROM V\\$SQLTEXT")
        .Returns("SQL_TEXT VARCHAR2(64)", {{"SELECT 1 "}, {"FROM DUAL"}});
    // The statement selects OBJECT twice, so the reply gives the second one a column name of its
    // own.
    server.OnMatch("^SELECT OBJECT, OWNER, OBJECT, TYPE FROM V\\$ACCESS")
        .Returns("OBJECT VARCHAR2(30), OWNER VARCHAR2(30), OBJECT2 VARCHAR2(30), TYPE VARCHAR2(30)",
                 {{"EMP", "HR", "EMP", "TABLE"}, {"SECRET", "X", "SECRET", "TABLE"}});
    server.On("SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE")
        .Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            // Only objects of HR get an id. For SECRET, owned by X, the reply has its column but
            // no row, which is how an object missing from ALL_OBJECTS looks to the window.
            if (call.binds.value("OWNER").toString() == "HR")
                rows.push_back({501});
            reply.result = zqtest::ResultSet("OBJECT_ID NUMBER", rows);
            return reply;
        });
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");
    EXPECT_EQ(Column(f->lstStat, 1), QStringList({"session logical reads", "CPU used by this session"}));
    f->pagSession->setCurrentWidget(f->tabCursor);
    EXPECT_EQ(Column(f->lstCursor, -1), QStringList({"SELECT 1 FROM DUAL"}));
    // The last statement sent is the text lookup, bound to the hash value that the cursor query
    // returned just before.
    EXPECT_EQ(server.LastCall().binds.value("HASH_VALUE").toString(), "11");
    f->pagSession->setCurrentWidget(f->tabAccess);
    EXPECT_EQ(Column(f->lstAccess, -1), QStringList({"EMP"})) << "an object the user cannot see is left out";
    EXPECT_EQ(Column(f->lstAccess, 1), QStringList({"501"}));
}

TEST_F(Sessions, TraceIsSwitchedWithBoundSessionIds)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");
    DialogResponder r;
    // Answers are used up in order, one for each message, and are queued before the actions
    // because the dialogs come up while trigger() runs.
    r.Answer(IDOK).Answer(IDOK);
    server.ClearJournal();
    f->actTraceOn->trigger();
    f->actTraceOff->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "已经开始跟踪。");
    EXPECT_EQ(r.Asked(1).text, "已经停止跟踪。");
    // The journal may hold other statements too, so only the trace blocks are picked out before
    // they are counted and compared.
    std::vector<zqtest::Call> calls;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.startsWith("BEGIN SYS.DBMS_SYSTEM"))
            calls.push_back(c);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].sql, "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;");
    EXPECT_EQ(calls[0].binds.value("SID").toString(), "17");
    // The serial number has to go along with the SID, since Oracle reuses the SID of an ended
    // session.
    EXPECT_EQ(calls[0].binds.value("SERIAL").toString(), "4711");
    EXPECT_TRUE(calls[1].sql.endsWith("FALSE); END;"));
}

TEST_F(Sessions, TheSysdbaSessionIsOfferedAfterInsufficientPrivilegesOnly)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");

    // Another error is the server's, shown as it is.
    server.OnMatch("^ALTER SYSTEM KILL SESSION").Fails(30, "ORA-00030: User session ID does not exist.").Times(1);
    // The failure above applies once, so it can't affect the later kills. Yes answers the question
    // and OK the error message; a count of two shows that no SYSDBA question came up.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actKill->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "断开指定的进程吗？");
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-00030"));

    // No privilege: the question names the SYSDBA connection; No ends silently.
    server.OnMatch("^ALTER SYSTEM KILL SESSION").Fails(1031, "ORA-01031: insufficient privileges").Times(2);
    // The failure is set for two statements: the kill of this round, and the first try of the next
    // round. The third kill, sent over the SYSDBA connection, then succeeds.
    r.Answer(IDYES).Answer(IDNO);
    f->actKill->trigger();
    // The responder keeps earlier dialogs, so counts and indexes run on through the test: two from
    // the first round and two from this one.
    ASSERT_EQ(r.Count(), 4);
    EXPECT_TRUE(r.Asked(3).text.contains("SCOTT @ ORCL AS SYSDBA")) << r.Asked(3).text.toStdString();
    EXPECT_EQ(server.Logons().size(), 1u) << "no SYSDBA logon after No";

    server.ClearJournal();
    r.Answer(IDYES).Answer(IDYES);
    f->actKill->trigger();
    ASSERT_EQ(r.Count(), 6);
    // The order matters here: the SYSDBA logon, the kill directly after it, and a disconnect
    // later. If no DISCONNECT follows, indexOf returns -1 and the last check fails.
    const QStringList journal = server.Journal();
    const int connect = journal.indexOf("CONNECT SCOTT@ORCL AS SYSDBA");
    ASSERT_GE(connect, 0) << journal.join("\n").toStdString();
    EXPECT_EQ(journal.value(connect + 1), "ALTER SYSTEM KILL SESSION '17,4711' IMMEDIATE");
    EXPECT_GT(journal.indexOf("DISCONNECT", connect), connect) << "the SYSDBA session is closed again";
}

TEST_F(Sessions, ASessionIsFoundAndKilledFromTheKeyboard)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    f->lstSession->setFocus();
    // Home goes to the first row in sorted order, SID 5, and Down moves on to 17.
    QTest::keyClick(f->lstSession, Qt::Key_Home);
    QTest::keyClick(f->lstSession, Qt::Key_Down);
    ASSERT_EQ(f->lstSession->Item(f->lstSession->ItemIndex()).Caption.trimmed(), "17");
    DialogResponder r;
    server.ClearJournal();
    // Return in the question is No: a kill needs the Yes chosen.
    r.AnswerWith([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); });
    QTest::keyClick(f->lstSession, Qt::Key_Delete);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_TRUE(Sent("ALTER SYSTEM").isEmpty());
    r.Answer(IDYES);
    QTest::keyClick(f->lstSession, Qt::Key_Delete);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(Sent("ALTER SYSTEM"), QStringList({"ALTER SYSTEM KILL SESSION '17,4711' IMMEDIATE"}));
    // The journal was cleared before the first Delete, so one read over both attempts means that
    // the refused kill doesn't reload the list.
    EXPECT_EQ(Sent("SELECT SID").size(), 1) << "the list is read again";
}

class Sessions80 : public Sessions {
protected:
    const char* Version() const override { return "8.0.6.0.0"; }
};
class Sessions81 : public Sessions {
protected:
    const char* Version() const override { return "8.1.7.0.0"; }
};

TEST_F(Sessions80, KillHasNoImmediate)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    // The version becomes one number with two digits each for the second and third part: 8.0.6
    // gives 8 * 10000 + 0 * 100 + 6 = 80006, and 8.1.7 in the next test gives 80107.
    EXPECT_EQ(f->OwnerForm()->DBVer, 80006);
    Select(f, "17");
    DialogResponder r;
    // A single answer is enough, because a successful kill shows no message after the question.
    r.Answer(IDYES);
    server.ClearJournal();
    f->actKill->trigger();
    EXPECT_EQ(Sent("ALTER SYSTEM"), QStringList({"ALTER SYSTEM KILL SESSION '17,4711'"}));
}

TEST_F(Sessions81, KillIsImmediate)
{
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->OwnerForm()->DBVer, 80107);
    Select(f, "17");
    DialogResponder r;
    r.Answer(IDYES);
    server.ClearJournal();
    f->actKill->trigger();
    EXPECT_EQ(Sent("ALTER SYSTEM"), QStringList({"ALTER SYSTEM KILL SESSION '17,4711' IMMEDIATE"}));
}

TEST_F(Sessions, TheTraceViewOpensForTheSession)
{
    // Starts from default options; a stored trace folder would change the file field and the page
    // checked below.
    TrcOption = TTrcOption();
    server.OnMatch("^SELECT A.TRACEFILE FROM V\\$PROCESS").Returns("TRACEFILE VARCHAR2(200)", {{"/diag/orcl_ora_9.trc"}});
    TfrmSession* f = Open();
    ASSERT_NE(f, nullptr);
    Select(f, "17");
    f->actTraceView->trigger();
    TfrmTrace* t = Active<TfrmTrace>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "跟踪 - 17.4711 @ ORCL");
    // The title has 14 characters; the task caption keeps the first 12 and ends in an ellipsis.
    EXPECT_EQ(t->TaskCaption(), "17.4711 @ OR…");
    // The server reports a full path, of which only the file name is taken over.
    EXPECT_EQ(t->txtTraceFile->text(), "orcl_ora_9.trc") << "no trace folder stored";
    EXPECT_EQ(t->pagTrace->currentWidget(), t->tabOption) << "no trace file to show";
}

} // namespace
