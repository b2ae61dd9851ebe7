// The debug run and the debugger window against the test server, driven as a user drives them:
// the call waits on the main session (a worker thread) while the debugger steps it from the second
// session; what each session was sent, the stack, source and log after each step, breakpoints,
// variables, the abort and the end with its listing.

#include "sql/fdebug.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqsession.h"
#include "app/zqstsbar.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "sql/fexecprc.h"
#include "sql/zqdebug.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

using zqtest::Call;
using zqtest::Reply;

namespace {

// Runs a procedure call under the debugger, with both sessions played by a test server, and checks
// what the user sees and what each session was sent. The fixture holds the server's default
// answers; a test then calls Open for the run window, Script for the stops, Start to press the
// debug button and WaitForTheEnd for the return of the call. Script has to come before Start,
// because the debugger asks for its first stop while it starts. The call is held until the final
// CONTINUE releases it, so a test has to run or abort it to the end.
const QString kArgColumns = "POSITION NUMBER, SEQUENCE NUMBER, ARGUMENT_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), "
                            "DEFAULT_VALUE VARCHAR2(100), IN_OUT VARCHAR2(9), DATA_LEVEL NUMBER, DATA_LENGTH NUMBER, "
                            "DATA_PRECISION NUMBER, DATA_SCALE NUMBER, TYPE_OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), "
                            "TYPE_SUBNAME VARCHAR2(30), CHAR_USED VARCHAR2(1)";

// Builds one row for kArgColumns, so the order and number of its fourteen values must match that
// list; SEQUENCE is position + 1, and the values left as QVariant() read as NULL.
QVariantList Arg(int position, const QString& name, const QString& type, const QString& inOut)
{
    return {position, position + 1, name, type, QVariant(), inOut, 0, QVariant(), QVariant(), QVariant(),
            QVariant(), QVariant(), QVariant(), QVariant()};
}

// Where the target stops after a CONTINUE.
struct Stop {
    int line = 0;
    // Counts the generated block as frame 1, so CALC stands at 2 and HELPER, called from CALC, at
    // 3. A stop at depth 1 without a name is the block itself.
    int depth = 0;
    QString owner;
    QString name;
    int ns = 1;
    int terminated = 0;
};

Reply StopReply(const Stop& s)
{
    Reply r;
    r.out["RET"] = 0;
    r.out["LINE"] = s.line;
    r.out["TERMINATED"] = s.terminated;
    r.out["BREAKPOINT"] = 0;
    r.out["STACKDEPTH"] = s.depth;
    r.out["INTDEPTH"] = s.depth;
    r.out["REASON"] = s.terminated ? 15 : 3;
    r.out["NAMESPACE"] = s.ns;
    r.out["NAME"] = s.name.isEmpty() ? QVariant() : QVariant(s.name);
    r.out["OWNER"] = s.owner.isEmpty() ? QVariant() : QVariant(s.owner);
    r.out["DBLINK"] = QVariant();
    return r;
}

const QStringList kCalcSource = {"PROCEDURE CALC(A IN NUMBER, B OUT NUMBER) IS\n", "  N NUMBER := A;\n",
                                 "BEGIN\n",                                         "  N := N + 1;\n",
                                 "  HELPER(N);\n",                                  "  B := N * 2;\n",
                                 "END;\n"};
const QStringList kHelperSource = {"PROCEDURE HELPER(X IN OUT NUMBER) IS\n", "BEGIN\n", "  X := X + 10;\n", "END;"};

// The answers registered in SetUp are defaults. A test registers its own for the same statement,
// and the newer one is used first, so the order of registration matters; an answer limited by
// Times gives way to the older one once it is used up.
class Debugger : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QApplication::setActiveWindow(main.get());
        zqOption.OutputBuf = 65535;
        zqOption.DebugDialog = true;
        zqtest::AnswerEmptyObjectLists(server);
        server.On("BEGIN DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR); END;").SetsOut("MAJOR", 2).SetsOut("MINOR", 4);
        server.OnMatch("^SELECT POSITION").Returns(kArgColumns, {Arg(1, "A", "NUMBER", "IN"), Arg(2, "B", "NUMBER", "OUT")});
        server.OnMatch("^SELECT DEBUGINFO").Returns("DEBUGINFO VARCHAR2(1)", {{"F"}});
        // CALC references the view V_EMP and the procedure HELPER.
        server.OnMatch("^SELECT  A.OWNER, A.REFERENCED_NAME").Answers([](const Call& c) {
            Reply r;
            std::vector<QVariantList> rows;
            if (c.binds.value("NAME") == "CALC")
                rows = {{"SCOTT", "HELPER", "PROCEDURE", "PROCEDURE", "CALC"}, {"SCOTT", "V_EMP", "VIEW", "PROCEDURE", "CALC"}};
            r.result = zqtest::ResultSet("OWNER VARCHAR2(30), REFERENCED_NAME VARCHAR2(128), REFERENCED_TYPE VARCHAR2(30), "
                                         "TYPE VARCHAR2(30), NAME VARCHAR2(128)",
                                         rows);
            return r;
        });
        server.On(InitializeSQL()).SetsOut("RET", "0A1B0001");
        server.On(SynchronizeSQL()).SetsOut("RET", 0);
        server.OnMatch("^SELECT TEXT FROM ALL_SOURCE").Answers([](const Call& c) {
            Reply r;
            const QString name = c.binds.value("NAME").toString();
            std::vector<QVariantList> rows;
            for (const QString& line : name == "CALC" ? kCalcSource : name == "HELPER" ? kHelperSource : QStringList())
                rows.push_back({line});
            r.result = zqtest::ResultSet("TEXT VARCHAR2(4000)", rows);
            return r;
        });
        // The identifiers arrive in pieces that break inside a name: N"B"NOT and HERE" joined give
        // N, B and NOTHERE, so the pieces have to be joined before the text is split at the
        // quotes.
        server.OnMatch("^SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR").Answers([](const Call& c) {
            Reply r;
            std::vector<QVariantList> rows;
            if (c.binds.value("NAME") == "CALC")
                rows = {{"N\"B\"NOT"}, {"HERE\""}};
            r.result = zqtest::ResultSet("PIECE VARCHAR2(4000)", rows);
            return r;
        });
        // Frame 2 (CALC) holds N and B; the package PKG holds G. Read one at a time, or many in
        // one block.
        server.On(GetValueByFrameSQL()).Answers([this](const Call& c) {
            Reply r;
            ValueOf(c.binds.value("VALNAME").toString(), c.binds.value("FRAME").toInt(), r, "RET", "PVAR");
            return r;
        });
        // The block numbers its binds from 0: N0 and F0 bring a name and its frame, R0 and V0 take
        // back the status and the value. The loop stops at the first index without a name, so the
        // batch may have any size.
        server.OnMatch("^BEGIN\\s+:R0 := DBMS_DEBUG.GET_VALUE").Answers([this](const Call& c) {
            Reply r;
            for (int i = 0; c.binds.contains(QString("N%1").arg(i)); ++i)
                ValueOf(c.binds.value(QString("N%1").arg(i)).toString(), c.binds.value(QString("F%1").arg(i)).toInt(), r,
                        QString("R%1").arg(i), QString("V%1").arg(i));
            return r;
        });
        // G is known only in namespace 2, the package body, so a reader that gives up after 0 or 1
        // does not find it; status 2 is the answer for a miss.
        server.On(GetValueByUnitSQL()).Answers([](const Call& c) {
            Reply r;
            const bool found = c.binds.value("NAMESPACE").toInt() == 2 && c.binds.value("SCHEMA") == "SCOTT" &&
                               c.binds.value("OBJNAME") == "PKG" && c.binds.value("VALNAME") == "G";
            r.out["RET"] = found ? 0 : 2;
            if (found)
                r.out["PVAR"] = "global";
            return r;
        });
        // The counter sits behind a shared pointer, so copies of the handler count together. The
        // first call returns "done" with status 0 and the next one status 1, which ends the
        // reading.
        server.On("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;").Answers([left = std::make_shared<int>(1)](const Call&) {
            Reply r;
            r.out["STATUS"] = (*left)-- > 0 ? 0 : 1;
            r.out["LINE"] = "done";
            return r;
        });
        values = {{"N", "5"}, {"B", QVariant()}};
    }
    // Answers one value under the bind names it is given, which lets the single read and the batch
    // share it. Only frame 2 holds values: another frame or an unknown name gets status 2 and no
    // value, and a NULL such as B gets kDebugNullValue.
    void ValueOf(const QString& name, int frame, Reply& r, const QString& ret, const QString& value)
    {
        std::lock_guard lock(valuesLock);
        const auto it = values.find(name);
        if (it == values.end() || frame != 2) {
            r.out[ret] = 2;
        } else if (it->second.isNull()) {
            r.out[ret] = kDebugNullValue;
        } else {
            r.out[ret] = 0;
            r.out[value] = it->second;
        }
    }
    void TearDown() override
    {
        // A run left waiting ends with the server's timeout; its end closes the debugger.
        if (f) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return f->ExecStatus != esRunning && !f->Debugger(); }, zqtest::kWaitMs));
        }
        // The debugger has no parent, so the main window does not own it, and a leftover one is
        // deleted here before main goes. The loop runs over a copy of the widget list, so deleting
        // inside it is allowed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmDebug*>(w))
                delete w;
        OciClientVersion = 0;
        main.reset();
    }

    // Opens the object window for a session, then the run window for SCOTT.CALC as code 51, a
    // procedure. A failed ASSERT in here leaves only this helper, not the test that called it.
    void Open()
    {
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        zqtest::WaitForTree(w);
        f = TfrmExecProc::ShowWindow(w->Session(), "SCOTT", "CALC", 51);
        ASSERT_TRUE(f->btnDebug->isEnabled());
    }
    // The CONTINUE answers in turn; the last releases the target's call, which then ends as target
    // says.
    void Script(const std::vector<Stop>& stops, const Stop& last, std::function<Reply(const Call&)> target = {})
    {
        if (!target)
            target = [](const Call&) {
                Reply r;
                // Bind 1 is the second argument, B, since the call numbers its binds from 0; the
                // value turns up in the listing as "B : 12".
                r.out["1"] = 12;
                return r;
            };
        server.OnMatch("^BEGIN\\s+CALC\\s").WaitsFor("end").Answers(target);
        // The final answer is registered first and the counted one after it, so the counted one
        // serves the first stops.size() calls and this one the call after them. Five stops
        // therefore take six CONTINUE calls, and the sixth lets the target end.
        server.On(ContinueSQL()).Releases("end").Answers([last](const Call&) { return StopReply(last); });
        auto queue = std::make_shared<std::deque<Stop>>(stops.begin(), stops.end());
        server.On(ContinueSQL()).Times(int(stops.size())).Answers([queue](const Call&) {
            const Stop s = queue->front();
            queue->pop_front();
            return StopReply(s);
        });
    }
    // Presses DEBUG, answering the question with the two boxes ticked.
    TfrmDebug* Start(DialogResponder& r)
    {
        // The answer is queued before the trigger because the question is asked inside it. With
        // DebugDialog off no question comes, and a queued answer would go to a later box.
        if (zqOption.DebugDialog)
            r.Answer(IDYES, {true, true});
        // When this returns, the debugger has attached and shows its first stop; if the start
        // failed, Debugger() is null.
        f->btnDebug->trigger();
        return f->Debugger();
    }
    // Waits until the status has left esRunning and the debugger is gone, then carries out the
    // deferred deletes by hand, as the test body does not go back to an event loop for them. The
    // pointer from Start must not be used after this.
    void WaitForTheEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return f->ExecStatus != esRunning && !f->Debugger(); }, zqtest::kWaitMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int DebugSession() const
    {
        for (const Call& c : server.Calls())
            if (c.sql.contains("ATTACH_SESSION"))
                return c.session;
        return -1;
    }
    // Leaves out the queries and folds the whitespace, so a test can compare the order of the
    // commands with one-line literals, whatever was read from the dictionary in between.
    QStringList Sent(int session) const
    {
        QStringList out;
        for (const QString& s : server.Statements(session))
            if (!s.startsWith("SELECT"))
                out << s.simplified();
        return out;
    }
    QList<int> Flags() const
    {
        QList<int> out;
        for (const Call& c : server.Calls())
            if (c.sql == ContinueSQL())
                out << c.binds.value("FLAG").toInt();
        return out;
    }
    QStringList Listing() const { return f->txtOutput->toPlainText().split('\n'); }
    static int CurrentRow(TfrmDebug* d)
    {
        for (int r = 0; r < d->txtSource->RowCount(); ++r)
            if (d->txtSource->RowMarks(r) & rm1)
                return r;
        return -1;
    }
    // Starts at row 1 because row 0 is the header. Column 0 holds a frame number or a package,
    // column 1 the name and column 2 the value; -1 means no such row.
    static int GridRow(TfrmDebug* d, const QString& frame, const QString& name)
    {
        for (int r = 1; r < d->grdVariable->RowCount(); ++r)
            if (d->grdVariable->Cells(0, r) == frame && d->grdVariable->Cells(1, r) == name)
                return r;
        return -1;
    }
    // Types text into a cell of the variable grid and leaves the cell with Enter.
    static void TypeCell(TfrmDebug* d, int col, int row, const QString& text)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d->grdVariable->setFocus();
        d->grdVariable->FocusCell(col, row);
        d->grdVariable->SetEditorMode(true);
        QLineEdit* editor = d->grdVariable->InplaceEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        // Typing an empty string would send no key and leave the old text, so the selected text is
        // deleted instead.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
    TfrmExecProc* f = nullptr;
    // Guards values, which the server's handlers and the test bodies both use; take it before
    // touching the map while a session is open.
    std::mutex valuesLock;
    std::map<QString, QVariant> values;
};

TEST_F(Debugger, StepsIntoAndOutOfAUnitAndListsTheResult)
{
    Open();
    const Stop inCalc{2, 2, "SCOTT", "CALC"};
    Script({inCalc, {4, 2, "SCOTT", "CALC"}, {2, 3, "SCOTT", "HELPER"}, {5, 2, "SCOTT", "CALC"}, {0, 1, "", ""}},
           {0, 0, "", "", 1, 1});
    server.ClearJournal();
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "运行Debug吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"进行再编译，生成调试信息", "子程序一起编译吗"}));
    EXPECT_EQ(r.Asked(0).checked, QList<bool>({true, true})) << "both ticked at first";

    // The debugger stands on its own, above the disabled main window.
    EXPECT_FALSE(main->isEnabled());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(d->parentWidget(), nullptr);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->windowTitle(), "Dubug运行");
    EXPECT_EQ(main->stsMain->PanelText(2), "存储程序运行中...");
    EXPECT_FALSE(f->CloseQuery()) << "the run window stays while its call runs";

    // Attached and stepped into CALC.
    EXPECT_EQ(d->txtSource->RowCount(), 7);
    EXPECT_EQ(d->txtSource->RowText(0), "PROCEDURE CALC(A IN NUMBER, B OUT NUMBER) IS");
    EXPECT_EQ(CurrentRow(d), 1);
    EXPECT_EQ(d->txtLog->text().split('\n').last(), "  SCOTT.CALC");

    // The step buttons and the abort button as captioned: "返回" keeps R, so "退出" takes X.
    QStringList captions;
    for (QAction* a : d->tolCmd->actions().mid(0, 5))
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"执行(&E)", "分步(&S)", "跟踪(&T)", "返回(&R)", "退出(&X)"}));
    EXPECT_EQ(d->tolCmd->actions().value(4), d->actAbort);

    // With the keyboard alone: Alt+S steps a line, Alt+T into HELPER, Alt+R back out.
    QTest::keyClick(d->txtSource, Qt::Key_S, Qt::AltModifier);
    // The step is finished when the key press returns, so the checks can follow without waiting.
    EXPECT_EQ(CurrentRow(d), 3);
    QTest::keyClick(d->txtSource, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(d->txtSource->RowText(0), "PROCEDURE HELPER(X IN OUT NUMBER) IS");
    EXPECT_EQ(CurrentRow(d), 1);
    QStringList log = d->txtLog->text().split('\n');
    EXPECT_EQ(log.mid(log.size() - 3), QStringList({"<CALL STACK信息>", "  SCOTT.CALC", "    SCOTT.HELPER"}));
    EXPECT_TRUE(log.contains("Program    : HELPER"));
    QTest::keyClick(d->txtSource, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(d->txtSource->RowText(0), "PROCEDURE CALC(A IN NUMBER, B OUT NUMBER) IS");
    EXPECT_EQ(CurrentRow(d), 4);
    log = d->txtLog->text().split('\n');
    EXPECT_EQ(log.last(), "  SCOTT.CALC");
    EXPECT_FALSE(main->isEnabled()) << "still debugging";

    // Run to the end: back in the generated block, one more line, and the target ends.
    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
    EXPECT_TRUE(main->isEnabled());
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "程序已经运行。");
    EXPECT_TRUE(Listing().contains("B : 12"));
    EXPECT_EQ(Listing().mid(Listing().size() - 3), QStringList({"", "【 DBMS_OUTPUT 值 】", "done"}));
    // 12 comes from the start, 32 from Alt+S, 12 from Alt+T, 512 from Alt+R and 2 from running on.
    // The last 32 is sent without a key, because the run stopped in the generated block at depth
    // 1.
    EXPECT_EQ(Flags(), QList<int>({12, 32, 12, 512, 2, 32}));

    // The order matters: the recompiles come before debugging is set up, and DEBUG_ON comes
    // directly before the call, since from then on the session waits for a debugger. The call
    // switches debugging off in its own block, so the GET_LINE calls after it run freely.
    EXPECT_EQ(Sent(1), QStringList({"ALTER PROCEDURE SCOTT.CALC COMPILE DEBUG", "ALTER VIEW SCOTT.V_EMP COMPILE",
                                    "ALTER PROCEDURE SCOTT.HELPER COMPILE", "BEGIN DBMS_OUTPUT.ENABLE(65535); END;",
                                    "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;",
                                    "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;", "BEGIN DBMS_DEBUG.DEBUG_ON; END;",
                                    "BEGIN CALC ( :0, :1 ); DBMS_DEBUG.DEBUG_OFF; END;",
                                    "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                    "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                    "BEGIN DBMS_OUTPUT.DISABLE; END;"}));
    const int bg = DebugSession();
    ASSERT_GT(bg, 1);
    const QStringList attach = Sent(bg).mid(0, 5);
    // The second session attaches with the id that INITIALIZE returned in the main session. Its
    // timeout is 10 against 600 in the target, so a debugger that waits in vain gives up long
    // before the target does.
    EXPECT_EQ(attach, QStringList({"BEGIN DBMS_OUTPUT.ENABLE(65535); END;", "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;",
                                   "BEGIN DBMS_DEBUG.ATTACH_SESSION('0A1B0001'); END;",
                                   QString(SynchronizeSQL()).simplified(), QString(ContinueSQL()).simplified()}));
    EXPECT_EQ(Sent(bg).last(), "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
    EXPECT_TRUE(w->Session()->dbsMain.Connected());
}

// With the question off the two boxes come from the registry, where both are stored as false, so
// no ALTER is sent. The target answers with error 6543 once it is released, and the test first
// refuses and then confirms the end.
TEST_F(Debugger, QuestionOffTakesTheStoredBoxesAndAbortEndsWithTheWarning)
{
    Open();
    zqOption.DebugDialog = false;
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECPROC", true));
        reg.WriteBool("DebugCompile", false);
        reg.WriteBool("DebugCompileReferenced", false);
    }
    Script({{2, 2, "SCOTT", "CALC"}}, {0, 0, "", "", 1, 1}, [](const Call&) {
        Reply r;
        r.errorCode = 6543;
        r.errorText = "ORA-06543: PL/SQL: execution abandoned";
        return r;
    });
    server.ClearJournal();
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(r.Count(), 0) << "no question";
    EXPECT_FALSE(Sent(1).join("\n").contains("ALTER ")) << "no recompile";

    // The close box asks; No leaves everything as it was.
    r.Answer(IDNO);
    d->close();
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "结束调试吗？");
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    // Only the CONTINUE of the start has been sent, so answering No asked nothing of the target.
    EXPECT_EQ(Flags(), QList<int>({12}));

    // Yes aborts the call (Alt+X, the abort button's key): the warning, then the listing from
    // the same session.
    r.Answer(IDYES).Answer(IDOK);
    QTest::keyClick(d->txtSource, Qt::Key_X, Qt::AltModifier);
    WaitForTheEnd();
    // 8192 is the flag the abort sends. It takes the final scripted answer, which releases the
    // call, and the call then ends with error 6543.
    EXPECT_EQ(Flags(), QList<int>({12, 8192}));
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(2).text, "调试已经结束。");
    EXPECT_EQ(Listing().mid(0, 1), QStringList({"【 执行后参数值 】"}));
    EXPECT_TRUE(Listing().contains("【 DBMS_OUTPUT 值 】"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(w->Session()->dbsMain.Connected()) << "the abort ends the call, not the session";
    EXPECT_FALSE(server.Journal(1).contains("DISCONNECT"));
    EXPECT_FALSE(Sent(1).contains("BEGIN DBMS_OUTPUT.DISABLE; END;"));
}

// Covers two ways a start can fail, both before DEBUG_ON is sent. The window is opened once, so
// the second half also shows that DEBUG can be pressed again after a failure.
TEST_F(Debugger, MissingPackageOrSecondSessionStartsNothing)
{
    Open();
    server.On(InitializeSQL()).Fails(6550, "PLS-00201: identifier 'DBMS_DEBUG' must be declared");
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES, {true, true}).Answer(IDOK);
        f->btnDebug->trigger();
        EXPECT_EQ(f->Debugger(), nullptr);
        ASSERT_EQ(r.Count(), 2);
        EXPECT_EQ(r.Asked(1).text, "找不到Debug运行所需要的包。");
        EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONERROR);
    }
    EXPECT_FALSE(Sent(1).contains("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(f->ExecStatus, esEndComplite);

    // Now the package is there, but the second session cannot log on.
    server.On(InitializeSQL()).SetsOut("RET", "0A1B0001");
    server.FailLogon(1017, "invalid username/password; logon denied");
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDYES, {true, true}).Answer(IDOK);
        f->btnDebug->trigger();
        EXPECT_EQ(f->Debugger(), nullptr);
        ASSERT_EQ(r.Count(), 2);
        EXPECT_EQ(r.Asked(1).text, "调试进程的连接失败。");
    }
    EXPECT_FALSE(Sent(1).contains("BEGIN DBMS_DEBUG.DEBUG_ON; END;")) << "the target would wait for no debugger";
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(server.WaitingCalls(), 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmDebug*>(w) && w->isVisible());
}

TEST_F(Debugger, BreakpointsByRowAndUnit)
{
    Open();
    Script({{2, 2, "SCOTT", "CALC"}, {2, 3, "SCOTT", "HELPER"}, {5, 2, "SCOTT", "CALC"}}, {0, 0, "", "", 1, 1});
    server.On(SetBreakPointSQL()).Answers([](const Call& c) {
        Reply r;
        const int line = c.binds.value("LINENUM").toInt();
        r.out["RET"] = line == 1 ? kDebugIllegalLine : 0;
        r.out["BREAK"] = line * 10;
        return r;
    });
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);

    d->txtSource->SetRowCol(5, 0);
    d->actSetBreakPoint->trigger();
    EXPECT_TRUE(d->txtSource->RowMarks(5) & rm2);
    const auto setCalls = [this] {
        int n = 0;
        for (const Call& c : server.Calls())
            n += c.sql == SetBreakPointSQL();
        return n;
    };
    EXPECT_EQ(setCalls(), 1);

    // Twice on one row: the warning and no call.
    r.Answer(IDOK);
    d->actSetBreakPoint->trigger();
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "在指定的行已经设置了断点(Break Point)。");
    EXPECT_EQ(setCalls(), 1);

    // A row the server refuses.
    r.Answer(IDOK);
    d->txtSource->SetRowCol(0, 0);
    d->actSetBreakPoint->trigger();
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "这一行不能够设置断点。");
    EXPECT_FALSE(d->txtSource->RowMarks(0) & rm2);

    // Into HELPER and back: the mark comes back with CALC's source.
    d->actAnyCall->trigger();
    EXPECT_FALSE(d->txtSource->RowMarks(5) & rm2) << "HELPER has no breakpoint";
    d->actAnyReturn->trigger();
    EXPECT_TRUE(d->txtSource->RowMarks(5) & rm2);

    // Deleted with the number the server gave; a second delete warns.
    d->txtSource->SetRowCol(5, 0);
    d->actDeleteBreakPoint->trigger();
    EXPECT_FALSE(d->txtSource->RowMarks(5) & rm2);
    EXPECT_EQ(server.LastCall().sql, DelBreakPointSQL());
    EXPECT_EQ(server.LastCall().binds.value("BREAK").toInt(), 60);
    r.Answer(IDOK);
    d->actDeleteBreakPoint->trigger();
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "在指定的行没有被设置断点。");

    // A click in the margin sets, a second one deletes.
    emit d->txtSource->marginClicked(1, 3, Qt::NoModifier);
    EXPECT_TRUE(d->txtSource->RowMarks(3) & rm2);
    emit d->txtSource->marginClicked(1, 3, Qt::NoModifier);
    EXPECT_FALSE(d->txtSource->RowMarks(3) & rm2);

    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
}

// The handlers read and write the fixture's map, so what the grid shows after a set has come back
// from the server and is not just the typed text left standing.
TEST_F(Debugger, VariablesReadSetAndRefused)
{
    Open();
    Script({{2, 2, "SCOTT", "CALC"}, {4, 2, "SCOTT", "CALC"}, {2, 3, "SCOTT", "HELPER"}, {5, 2, "SCOTT", "CALC"}},
           {0, 0, "", "", 1, 1});
    server.On(SetValueByFrameSQL()).Answers([this](const Call& c) {
        Reply r;
        const QString statement = c.binds.value("STATEMENT").toString();
        std::lock_guard lock(valuesLock);
        if (statement == "N := NULL;") {
            r.out["RET"] = 6; // N is NOT NULL
        } else {
            // Takes "N := N + 2;" apart at " := " into the name N and the value N + 2, without the
            // semicolon. The text is stored unevaluated, which is why the grid is expected to show
            // N + 2 and not 7.
            const QString value = statement.section(" := ", 1).chopped(1);
            values[statement.section(" := ", 0, 0)] = value == "NULL" ? QVariant() : QVariant(value);
            r.out["RET"] = 0;
        }
        return r;
    });
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);

    // Filled from the unit's identifiers: what frame 2 can read, NOTHERE left out.
    const int n = GridRow(d, "2", "N");
    ASSERT_GT(n, 0);
    EXPECT_EQ(d->grdVariable->Cells(2, n), "5");
    const int b = GridRow(d, "2", "B");
    ASSERT_GT(b, 0);
    EXPECT_EQ(d->grdVariable->Cells(2, b), "(null)");
    EXPECT_EQ(GridRow(d, "2", "NOTHERE"), -1);
    EXPECT_TRUE(d->grdVariable->Rows(d->grdVariable->RowCount() - 1).join("").isEmpty()) << "a free row at the end";

    // Set, re-read after leaving the cell.
    TypeCell(d, 2, n, "N + 2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->grdVariable->Cells(2, n) == "N + 2"; }, zqtest::kWaitMs));
    EXPECT_EQ(server.LastCall().sql, GetValueByFrameSQL());

    // NULL refused with the server's reason, and the old value shown again.
    r.Answer(IDOK);
    TypeCell(d, 2, n, "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() == 2; }, zqtest::kWaitMs));
    EXPECT_EQ(r.Asked(1).text, "由于变量被指定为NOT NULL，无法设置NULL。");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->grdVariable->Cells(2, n) == "N + 2"; }, zqtest::kWaitMs));

    // "(null)" as typed sets NULL.
    TypeCell(d, 2, b, "7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->grdVariable->Cells(2, b) == "7"; }, zqtest::kWaitMs));
    TypeCell(d, 2, b, "(null)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->grdVariable->Cells(2, b) == "(null)"; }, zqtest::kWaitMs));
    QStringList sets;
    for (const Call& c : server.Calls())
        if (c.sql == SetValueByFrameSQL())
            sets << c.binds.value("STATEMENT").toString();
    // An emptied cell and a typed (null) both go out as NULL, and the refused statement is in the
    // list as well.
    EXPECT_EQ(sets, QStringList({"N := N + 2;", "N := NULL;", "B := 7;", "B := NULL;"}));

    // A package variable typed into the free row, found in the body's namespace.
    const int free = d->grdVariable->RowCount() - 1;
    TypeCell(d, 0, free, "SCOTT.PKG");
    EXPECT_EQ(d->grdVariable->RowCount(), free + 2) << "typing into the last row adds a free row";
    TypeCell(d, 1, free, "G");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->grdVariable->Cells(2, free) == "global"; }, zqtest::kWaitMs));
    QList<int> namespaces;
    for (const Call& c : server.Calls())
        if (c.sql == GetValueByUnitSQL() && c.binds.value("VALNAME") == "G")
            namespaces << c.binds.value("NAMESPACE").toInt();
    // The namespaces are tried in turn until 2 answers; only the first three reads are compared,
    // so later reads of the same variable do not matter.
    EXPECT_EQ(namespaces.mid(0, 3), QList<int>({0, 1, 2}));

    // Every step reads the values again; into HELPER and back out keeps the unit's row and drops
    // rows of frames above the stack.
    {
        std::lock_guard lock(valuesLock);
        values["N"] = "41";
    }
    d->actNextLine->trigger();
    EXPECT_EQ(d->grdVariable->Cells(2, n), "41");
    // Frame 3 exists only while HELPER is on the stack. The row is written straight into the grid,
    // with a free row kept after it, and has to be gone once the return brings the depth back to
    // 2.
    d->grdVariable->SetCells(0, free + 1, "3");
    d->grdVariable->SetCells(1, free + 1, "X");
    d->grdVariable->SetRowCount(free + 3);
    d->actAnyCall->trigger();
    d->actAnyReturn->trigger();
    EXPECT_EQ(GridRow(d, "3", "X"), -1);
    EXPECT_GT(GridRow(d, "SCOTT.PKG", "G"), 0);
    EXPECT_GT(GridRow(d, "2", "N"), 0);

    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
}

TEST_F(Debugger, EscBreaksAWaitingStepAndTheWindowStaysAsItWas)
{
    Open();
    Script({{2, 2, "SCOTT", "CALC"}, {7, 3, "SCOTT", "PKG", 2}}, {0, 0, "", "", 1, 1});
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    ASSERT_EQ(CurrentRow(d), 1);

    // The target does not come back: Esc breaks the debugger's wait, not the target's call.
    QApplication::setActiveWindow(d);
    // Registered last and good for one call, so it catches the next CONTINUE only; the scripted
    // stop in PKG stays in the queue for the step after it.
    server.On(ContinueSQL()).BlocksUntilBroken().Times(1);
    std::thread esc([this, d] {
        // Two waiting calls mean that the target and the debugger's CONTINUE are both blocked.
        // With only the target waiting, the key would arrive before there was a wait to break.
        while (server.WaitingCalls() < 2)
            std::this_thread::yield();
        // Widgets may be used only in the main thread, so this thread just posts the key press
        // there; it is delivered while the step below is still waiting.
        QMetaObject::invokeMethod(
            d,
            [d] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(d->txtSource, &press);
            },
            Qt::QueuedConnection);
    });
    d->actNextLine->trigger();
    // A std::thread that is still joinable when it is destroyed ends the program, so it is joined
    // before the checks go on.
    esc.join();
    EXPECT_EQ(CurrentRow(d), 1) << "the current line stays marked";
    const QStringList log = d->txtLog->text().split('\n');
    EXPECT_EQ(log.mid(log.size() - 3), QStringList({"  SCOTT.CALC", "等待被中断，这一步没有完成。", ""}));
    EXPECT_EQ(f->ExecStatus, esRunning);
    EXPECT_FALSE(main->isEnabled());

    // The next step goes on; the pick list of frames offers the package bodies on the stack.
    QStringList items;
    emit d->grdVariable->OnGetPickListitems(0, 1, items);
    EXPECT_TRUE(items.isEmpty());
    d->actAnyCall->trigger();
    emit d->grdVariable->OnGetPickListitems(0, 1, items);
    EXPECT_EQ(items, QStringList({"SCOTT.PKG"}));
    EXPECT_EQ(d->txtSource->RowCount(), 1) << "PKG has no source here: an empty editor";
    EXPECT_TRUE(d->txtLog->text().split('\n').contains("Program    : PKG"));

    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
}

// A failing source query must not stop the run: the start question stays the only box, and the
// program name and the stack still reach the log.
TEST_F(Debugger, UnreadableSourceShowsAnEmptyEditorAndTheLog)
{
    Open();
    server.OnMatch("^SELECT TEXT FROM ALL_SOURCE").Fails(942, "table or view does not exist");
    Script({{2, 2, "SCOTT", "CALC"}}, {0, 0, "", "", 1, 1});
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(r.Count(), 1) << "no error box for the source";
    EXPECT_EQ(d->txtSource->text(), "");
    EXPECT_TRUE(d->txtLog->text().split('\n').contains("Program    : CALC"));
    EXPECT_EQ(d->txtLog->text().split('\n').last(), "  SCOTT.CALC");

    // The window's size and panes are kept for the next run.
    d->resize(800, 600);
    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\DEBUG", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 800);
    EXPECT_EQ(reg.GetInteger("Height", 0), 600);
    EXPECT_GT(reg.GetInteger("BottomHeight", 0), 0);
    EXPECT_GT(reg.GetInteger("LogWidth", 0), 0);
}

// The connection drops under the target's call as soon as the final CONTINUE releases it. Two
// boxes follow the start question, the ORA-03113 error and then the notice with the connection's
// name, which is why two answers are queued and three boxes counted.
TEST_F(Debugger, LostSessionIsToldByName)
{
    Open();
    Script({{2, 2, "SCOTT", "CALC"}}, {0, 0, "", "", 1, 1}, [](const Call&) {
        Reply r;
        r.dropConnection = true;
        return r;
    });
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    r.Answer(IDOK).Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
    ASSERT_EQ(r.Count(), 3);
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-03113")) << r.Asked(1).text.toStdString();
    EXPECT_EQ(r.Asked(2).text, w->Session()->ConnectionText() + " 的连接已经关闭。");
    EXPECT_EQ(Listing().first(), "【 执行后参数值 】");
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(Debugger, BelowProbe22OnlyFramesAreRead)
{
    // Replaces the fixture's 2.4 with 2.1 and is registered before Open, so that it holds from the
    // first connection on.
    server.On("BEGIN DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR); END;").SetsOut("MAJOR", 2).SetsOut("MINOR", 1);
    Open();
    Script({{2, 2, "SCOTT", "CALC"}}, {0, 0, "", "", 1, 1});
    DialogResponder r;
    TfrmDebug* d = Start(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->grdVariable->RowCount(), 2) << "not filled by itself";

    QString text;
    server.ClearJournal();
    // Access by unit is refused without asking the server: reading returns -1 with a text for the
    // user, and setting returns -1 too. Reading by frame number still works, as the call for frame
    // 2 shows.
    EXPECT_EQ(d->GetVariableValue("SCOTT.PKG", "G", text), -1);
    EXPECT_EQ(text, "(有可能变量名不正确、当前的frame无法参照)");
    EXPECT_EQ(d->SetVariableValue("SCOTT.PKG", "G", "1"), -1);
    EXPECT_TRUE(server.Calls().empty()) << "nothing asked by unit";
    EXPECT_EQ(d->GetVariableValue("2", "N", text), 0);
    EXPECT_EQ(text, "5");

    r.Answer(IDOK);
    d->actExec->trigger();
    WaitForTheEnd();
}

} // namespace
