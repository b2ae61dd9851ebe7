// The trace switch dialog on the test server: the SYSDBA session opened and closed around it, the
// statements sent per mode and choice with numbers bound, the filter buttons, the own session, the
// refused views and the instance choice by sql_trace and release.

#include "sql/ftraceexec.h"

#include "app/zqdialogs.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "support/objectwindow.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

using zqtest::ObjectWindowTest;

namespace {

// This and the background query differ only in the TYPE value; with both filter buttons down the
// window sends the same text without a WHERE clause.
const QString kTraceUserSessions = QStringLiteral(
    "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION WHERE TYPE = 'USER'");
const QString kBgSessions = QStringLiteral(
    "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION WHERE TYPE = 'BACKGROUND'");
const QString kTraceSessionColumns = QStringLiteral(
    "SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), SCHEMANAME VARCHAR2(30), OSUSER VARCHAR2(30), "
    "MACHINE VARCHAR2(64), PROGRAM VARCHAR2(64), SERIAL# NUMBER, COMMAND NUMBER");
const QString kSqlTrace = QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'");
// The flag stands in the text while SID and serial number are bound. Starting and stopping are
// therefore two distinct statements that the tests can count separately.
const QString kBlockOn = QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;");
const QString kBlockOff = QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, FALSE); END;");

// Prepares the session lists and the sql_trace value, and drives a modal dialog: what a test does
// inside it is handed to Run as a function.
class TraceSwitch : public ObjectWindowTest {
protected:
    void SetUp() override
    {
        ObjectWindowTest::SetUp();
        // The programs vary on purpose: a full Windows path, a name with host and parentheses, and
        // one with spaces.
        server.On(kTraceUserSessions)
            .Returns(kTraceSessionColumns, {{101, "ACTIVE", "SCOTT", "SCOTT", "ann", "pc1", "C:\\bin\\app.exe", 7, 3},
                                       {12, "INACTIVE", "HR", "HR", "bob", "pc2", "sqlplus@pc2 (TNS V1-V3)", 4321, 0},
                                       {130, "ACTIVE", "APP", "APP", "cid", "pc3", "JDBC Thin Client", 99, 0}});
        server.On(kBgSessions).Returns(kTraceSessionColumns, {{1, "ACTIVE", "", "SYS", "oracle", "db", "oracle@db (PMON)", 1, 0}});
        // With tracing off, starting it for the whole instance is on offer unless a test sets
        // another value.
        SqlTrace("FALSE");
    }
    TzqSession* Session() const { return w->Session(); }
    // A later call replaces the reply, which lets one test go through several values.
    void SqlTrace(const char* value) { server.On(kSqlTrace).Returns("VALUE VARCHAR2(10)", {{value}}); }

    // Opens the dialog in mode and runs act on it while it is shown.
    void Run(int mode, std::function<void(TfrmTraceExec&)> act)
    {
        // Queued before ShowWindow because that call returns only when the dialog has ended. The
        // dialog itself takes a place among the questions, so in a test that starts with Run its
        // first message is number 1.
        r.AnswerWith([act](QDialog& d) { act(static_cast<TfrmTraceExec&>(d)); });
        TfrmTraceExec::ShowWindow(Session(), mode);
    }
    // The rows of the list in their shown order, by caption.
    static int RowOf(TfrmTraceExec& d, int sid)
    {
        // Captions are right-aligned to eight characters, so 12 is looked up with six leading
        // spaces. A SID that is not listed gives -1.
        for (int i = 0; i < d.lstSession->Count(); ++i)
            if (d.lstSession->Item(i).Caption == QStringLiteral("%1").arg(sid, 8))
                return i;
        return -1;
    }

    // One responder serves the whole test, so the question numbers keep counting from one opening
    // of the dialog to the next.
    DialogResponder r;
};

TEST_F(TraceSwitch, StartsTraceForTheChosenSessionsWithNumbersBoundOnTheSysdbaSession)
{
    Run(1, [&](TfrmTraceExec& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("执行跟踪"));
        EXPECT_EQ(d.btnOk->text(), QStringLiteral("开始(&S)"));
        // The SYSDBA connection is already open when the dialog appears; ShowWindow makes it
        // beforehand and closes it on return.
        EXPECT_TRUE(Session()->dbsTrace.Connected());
        ASSERT_EQ(d.lstSession->Count(), 3);
        const TzqListItem& hr = d.lstSession->Item(RowOf(d, 12));
        // The row leaves out STATUS and COMMAND and moves the serial number behind the program.
        EXPECT_EQ(hr.SubItems, (QStringList{"HR", "HR", "bob", "pc2", "sqlplus@pc2 (TNS V1-V3)", "4321"}));
        // Only the directory part of a path is cut: C:\\bin\\app.exe becomes app.exe, while the
        // sqlplus text above stays whole.
        EXPECT_EQ(d.lstSession->Item(RowOf(d, 101)).SubItems.value(4), QStringLiteral("app.exe"));
        // the connection's own session is the one drawn in blue
        EXPECT_TRUE(d.lstSession->Item(RowOf(d, Session()->MYSID)).Data.toBool());
        EXPECT_FALSE(hr.Data.toBool());
        // start while sql_trace is FALSE: the instance may be switched
        EXPECT_TRUE(d.rdoTraceAll->isEnabled());
        d.lstSession->SetSelected(RowOf(d, 12), true);
        d.lstSession->SetSelected(RowOf(d, 130), true);
        server.ClearJournal();
        // The message appears inside the click, so its answer has to be waiting before the button
        // is pressed.
        r.Answer(IDOK);
        d.btnOk->click();
    });
    EXPECT_EQ(r.Asked(1).text, QStringLiteral("已经开始跟踪。"));
    std::vector<zqtest::Call> blocks;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql == kBlockOn)
            blocks.push_back(c);
    // One call for each selected session, 12 before 130, and none for 101, which was not selected.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].binds.value("SID").toLongLong(), 12);
    EXPECT_EQ(blocks[0].binds.value("SERIAL").toLongLong(), 4321);
    // Converting with toLongLong would accept text as well; the type check is what proves that a
    // number was bound.
    EXPECT_EQ(blocks[0].binds.value("SID").typeId(), QMetaType::LongLong);
    EXPECT_EQ(blocks[1].binds.value("SID").toLongLong(), 130);
    // on the SYSDBA session only, which is closed when the dialog returns
    EXPECT_NE(blocks[0].session, 1);
    EXPECT_FALSE(Session()->dbsTrace.Connected());
    // The disconnect is the last entry, so nothing is sent after the SYSDBA session closes.
    EXPECT_EQ(server.Journal().last(), QStringLiteral("DISCONNECT"));
}

TEST_F(TraceSwitch, NoSessionChosenWarnsAndKeepsTheDialog)
{
    Run(2, [&](TfrmTraceExec& d) {
        EXPECT_EQ(d.btnOk->text(), QStringLiteral("停止(&E)"));
        r.Answer(IDOK);
        // The first click finds no selection: it warns, and the dialog remains usable for the
        // second attempt.
        d.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        d.lstSession->SetSelected(0, true);
        r.Answer(IDOK);
        d.btnOk->click();
    });
    EXPECT_EQ(r.Asked(1).text, QStringLiteral("请选择进行跟踪的会话。"));
    EXPECT_EQ(r.Asked(2).text, QStringLiteral("跟踪已经停止。"));
    // A single stop statement over both clicks shows that the warned one sent nothing.
    EXPECT_EQ(server.Statements().filter(kBlockOff).size(), 1);
}

TEST_F(TraceSwitch, TheInstanceChoiceFollowsSqlTraceTheModeAndTheRelease)
{
    // Starting needs sql_trace to be FALSE and stopping needs TRUE. The last case would pass that
    // rule and is disabled by release 9 alone.
    struct Case {
        const char* version;
        const char* sqlTrace;
        int mode;
        bool enabled;
        bool sent;
    } cases[] = {{"11.2.0.1.0", "FALSE", 1, true, true},  {"11.2.0.1.0", "TRUE", 1, false, false},
                 {"11.2.0.1.0", "TRUE", 2, true, true},   {"11.2.0.1.0", "FALSE", 2, false, false},
                 {"9.2.0.8.0", "FALSE", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.sqlTrace + " " + std::to_string(c.mode));
        server.SetVersion(c.version);
        Session()->DBVer = QString::fromLatin1(c.version).startsWith("9") ? 90208 : 110201;
        SqlTrace(c.sqlTrace);
        server.ClearJournal();
        Run(c.mode, [&](TfrmTraceExec& d) {
            EXPECT_EQ(d.rdoTraceAll->isEnabled(), c.enabled);
            // The tool tip appears only for the old release; a choice disabled by the value of
            // sql_trace has none.
            EXPECT_EQ(d.rdoTraceAll->toolTip().isEmpty(), c.version[0] != '9');
            // A disabled choice leaves nothing to press, so the dialog is closed here and the
            // statement must be absent afterwards.
            if (!c.enabled) {
                d.reject();
                return;
            }
            d.rdoTraceAll->setChecked(true);
            r.Answer(IDOK);
            d.btnOk->click();
        });
        const QString sql = c.mode == 1 ? "ALTER SYSTEM SET SQL_TRACE = TRUE" : "ALTER SYSTEM SET SQL_TRACE = FALSE";
        EXPECT_EQ(server.Statements().contains(sql), c.sent);
    }
}

TEST_F(TraceSwitch, OneFilterButtonStaysDownAndRefusedViewsWarn)
{
    server.On("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION")
        .Returns(kTraceSessionColumns, {{1, "ACTIVE", "", "SYS", "oracle", "db", "oracle@db (PMON)", 1, 0},
                                   {12, "INACTIVE", "HR", "HR", "bob", "pc2", "sqlplus", 4321, 0}});
    Run(1, [&](TfrmTraceExec& d) {
        // At the start only the user button is down, so this press adds the background sessions to
        // the list.
        d.btnBG->trigger(); // both down: every session
        EXPECT_EQ(d.lstSession->Count(), 2);
        EXPECT_TRUE(server.Statements().contains(
            "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION"));
        d.btnUser->trigger(); // background only
        EXPECT_EQ(d.lstSession->Count(), 1);
        d.btnBG->trigger(); // would leave none down: stays down
        EXPECT_TRUE(d.btnBG->isChecked());
        EXPECT_EQ(d.lstSession->Count(), 1);
        // Two background queries: one when the user button was released, and one from the press
        // that changed nothing but still reloaded the list.
        EXPECT_EQ(server.Statements().filter(kBgSessions).size(), 2);

        // The dialog is already open, so these failures take effect at the next reload. Only one
        // answer is queued, as a single warning covers both refused views.
        server.On(kBgSessions).Fails(942, "table or view does not exist");
        server.On(kSqlTrace).Fails(942, "table or view does not exist");
        r.Answer(IDOK);
        d.btnBG->trigger();
        EXPECT_EQ(d.lstSession->Count(), 0);
        EXPECT_FALSE(d.rdoTraceAll->isEnabled());
        d.reject();
    });
    EXPECT_EQ(r.Asked(1).text, QStringLiteral("由于权限不够，无法显示信息。"));
    EXPECT_FALSE(Session()->dbsTrace.Connected());
}

TEST_F(TraceSwitch, ARefusedLogonEndsSilentlyAndANormalSessionIsAskedFirst)
{
    // Each logon from here on is refused until the code is set back to 0.
    server.FailLogon(1017, "invalid username/password; logon denied");
    // the stored SYSDBA parameters fail: the error, then the logon dialog, cancelled
    r.Answer(IDOK);
    r.AnswerWith([](QDialog& d) { d.reject(); });
    // Called directly and not through Run, because the trace dialog never appears and an answer
    // queued for it would go to the error message.
    EXPECT_THROW(TfrmTraceExec::ShowWindow(Session(), 1), EAbort);
    EXPECT_FALSE(Session()->dbsTrace.Connected());

    server.FailLogon(0);
    // Parameters without SYSDBA lead to a warning and the logon dialog before any trace dialog, so
    // those two answers are queued ahead of the one Run adds.
    Session()->dbsTrace.Params().SetValues("AuthMode", "Normal");
    r.Answer(IDOK); // the warning
    r.AnswerWith([](QDialog& d) { static_cast<QDialog&>(d).accept(); }); // the logon dialog: OK
    Run(1, [](TfrmTraceExec& d) { d.reject(); });
    // The refused attempt used questions 0 and 1, the error and the cancelled logon, so the
    // warning is number 2.
    EXPECT_EQ(r.Asked(2).text, QStringLiteral("要执行跟踪操作，需要以SYSDBA连接。"));
    // The mode has been switched in the stored parameters although the test only accepted the
    // logon dialog without touching a field.
    EXPECT_EQ(Session()->dbsTrace.Params().Values("AuthMode"), QStringLiteral("SysDBA"));
    EXPECT_FALSE(Session()->dbsTrace.Connected());
}

} // namespace
