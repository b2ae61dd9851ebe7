// The run-procedure window against the test server, driven as a user drives it: the parameter
// tree, typed values, the run and its listing, errors, Esc, the DEBUG rule and the openers.

#include "sql/fexecprc.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oraclestub.h"
#include "support/sessionend.h"
#include "support/testserver.h"
#include "support/waitkeys.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using zqtest::Call;
using zqtest::Reply;

namespace {

// Scripts a test server rule by rule, opens the run-procedure window over a connection to it, and
// checks both the SQL and binds that reach the server and the listing the user reads. The fixture
// supplies the steps: dictionary rows go in through Arguments, DBMS_OUTPUT lines through Output,
// then Logon, Open, Type and Run. Rules have to stand before the step that queries them, so
// Arguments comes before Open and Output before Run. After a fresh journal the first call is
// DBMS_OUTPUT.ENABLE and the second the program itself, which is why tests read call number 1.
// Process-wide settings the fixture changes are put back after each test.
const QString kProcArgColumns = "POSITION NUMBER, SEQUENCE NUMBER, ARGUMENT_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), "
                            "DEFAULT_VALUE VARCHAR2(100), IN_OUT VARCHAR2(9), DATA_LEVEL NUMBER, DATA_LENGTH NUMBER, "
                            "DATA_PRECISION NUMBER, DATA_SCALE NUMBER, TYPE_OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), "
                            "TYPE_SUBNAME VARCHAR2(30), CHAR_USED VARCHAR2(1)";

// An argument row: position, name, type, direction, level, type owner and name.
QVariantList ProcArg(int position, const QString& name, const QString& type, const QString& inOut, int level = 0,
                 const QString& typeOwner = {}, const QString& typeName = {})
{
    // The values stand in the order of kProcArgColumns, fourteen of each, so a column added there
    // needs a value here. Empty names become NULL, as the dictionary reports them: a function's
    // return value is the row with position 0 and no name.
    return {position, position + 1, name.isEmpty() ? QVariant() : QVariant(name), type, QVariant(), inOut, level,
            QVariant(), QVariant(), QVariant(), typeOwner.isEmpty() ? QVariant() : QVariant(typeOwner),
            typeName.isEmpty() ? QVariant() : QVariant(typeName), QVariant(), QVariant()};
}

// Holds one main window and one server per test. The helpers that return pointers hand out windows
// they do not keep alive, so a pointer from Open or Logon must not be used after its window has
// closed.
class ExecProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A global that the tests set without loading a real client; TearDown sets it back to 0 so
        // that later tests do not inherit it.
        OciClientVersion = 1902000000;
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QApplication::setActiveWindow(main.get());
        zqOption.OutputBuf = 65535;
        zqtest::AnswerEmptyObjectLists(server);
        // Saved because DebugRun is static and one test replaces it, then clears it. Without the
        // restore in TearDown the change would leak into every later test in the process.
        registeredDebugRun = TfrmExecProc::DebugRun;
    }
    void TearDown() override
    {
        TfrmExecProc::DebugRun = registeredDebugRun;
        OciClientVersion = 0;
    }

    // Leaves the new window in w, which Open and other tests use for the session. A second call
    // makes w point to the newer connection window. Waiting for the tree keeps the window's own
    // loading from mixing with the calls a test looks at.
    TfrmObject* Logon()
    {
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        zqtest::WaitForTree(w);
        return w;
    }

    // The argument rows the dictionary holds, by "NAME" of a standalone program or
    // "SUBNAME/OVERLOAD" of a packaged one.
    void Arguments(std::map<QString, std::vector<QVariantList>> programs)
    {
        // The map is captured by value because the rule answers long after Arguments has returned.
        // A packaged program is recognised by its SUBNAME bind: CALC with overload 2 looks up
        // "CALC/2", and a NULL overload gives a key ending in the slash. An unknown key returns
        // the columns with no rows, which the window takes as a program without parameters.
        server.OnMatch("^SELECT POSITION").Answers([programs](const Call& c) {
            const QString key = c.binds.contains("SUBNAME")
                                    ? c.binds["SUBNAME"].toString() + "/" + c.binds.value("OVERLOAD").toString()
                                    : c.binds["NAME"].toString();
            Reply r;
            const auto it = programs.find(key);
            r.result = zqtest::ResultSet(kProcArgColumns, it == programs.end() ? std::vector<QVariantList>() : it->second);
            return r;
        });
    }
    // What DBMS_OUTPUT holds for the next run.
    void Output(const QStringList& lines)
    {
        // Shared, so that every copy of the rule's closure takes lines from the same queue. Each
        // line is handed out once; a second run finds the queue empty unless Output is called
        // again.
        auto left = std::make_shared<QStringList>(lines);
        server.On("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;").Answers([left](const Call&) {
            Reply r;
            if (left->isEmpty()) {
                // Status 1 means no more lines, as in Oracle's GET_LINE. The end is told by the
                // status and not by an empty text, so n lines cost n + 1 calls.
                r.out["STATUS"] = 1;
            } else {
                r.out["LINE"] = left->takeFirst();
                r.out["STATUS"] = 0;
            }
            return r;
        });
    }
    TfrmExecProc* Open(const QString& name, int type, const QString& schema = "SCOTT")
    {
        return TfrmExecProc::ShowWindow(w->Session(), schema, name, type);
    }
    // Runs with the run button after a fresh journal; the one dialog it shows is answered with OK
    // and its text returned.
    QString Run(TfrmExecProc* f)
    {
        // Clearing first puts the program's call at index 1 of the journal, behind
        // DBMS_OUTPUT.ENABLE.
        server.ClearJournal();
        DialogResponder r;
        r.Answer(IDOK);
        f->btnExec->trigger();
        // Any count of dialogs other than one gives an empty string, so comparing the returned
        // text also proves that exactly one box appeared.
        return r.Count() == 1 ? r.Asked(0).text : QString();
    }
    QStringList Listing(TfrmExecProc* f) const { return f->txtOutput->toPlainText().split('\n'); }
    // The statements in the order sent, without the dictionary queries and with runs of white
    // space folded to one blank. Tests that care about the line breaks of a generated block read
    // the server's statements directly.
    QStringList Statements() const
    {
        QStringList out;
        for (const QString& s : server.Statements(1))
            if (!s.startsWith("SELECT"))
                out << s.simplified();
        return out;
    }
    // Keeps the order of the main window's child list, which the tests comparing captions rely on.
    QList<TfrmExecProc*> Windows() const
    {
        QList<TfrmExecProc*> out;
        for (QWidget* c : main->ChildWindows())
            if (auto* f = qobject_cast<TfrmExecProc*>(c))
                out << f;
        return out;
    }
    // Walks one level per path part; a null node stands for the top level. "O/X" finds the top
    // item O, then its child X. The first match wins on each level, and a part that is not found
    // ends the walk with null.
    TzqTreeNode* NodeByText(TfrmExecProc* f, const QString& path)
    {
        TzqTreeNode* node = nullptr;
        for (const QString& part : path.split('/')) {
            TzqTreeNode* found = nullptr;
            const int n = node ? node->Count() : f->lstParam->TopCount();
            for (int i = 0; i < n && !found; ++i) {
                TzqTreeNode* c = node ? node->Item(i) : f->lstParam->TopItem(i);
                if (c->Text() == part)
                    found = c;
            }
            node = found;
            if (!node)
                return nullptr;
        }
        return node;
    }
    // Selects a node and types its value into the value editor.
    void Type(TfrmExecProc* f, const QString& path, const QString& value)
    {
        TzqTreeNode* node = NodeByText(f, path);
        // ASSERT leaves only this helper, not the calling test, so after a failure here the test
        // goes on without the value.
        ASSERT_TRUE(node) << path.toStdString();
        f->lstParam->SetSelected(node);
        ASSERT_TRUE(f->txtParam->isVisible()) << path.toStdString();
        // The text stays in the editor at this point. Selecting another node or starting the run
        // is what stores it in the node.
        QTest::keyClicks(f->txtParam, value);
    }

    // Declared before main and therefore destroyed after it, so the server is still there while
    // the windows are being torn down.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
    std::function<void(TfrmExecProc*)> registeredDebugRun;
};

// The two headings of the listing. Between them stand the parameter values and one blank line, so
// a run without values to show gives the first heading, an empty line and the second heading.
const QString kHead = "【 执行后参数值 】";
const QString kOutput = "【 DBMS_OUTPUT 值 】";

TEST_F(ExecProc, ProcedureWithoutParameters)
{
    Logon();
    Arguments({});
    TfrmExecProc* f = Open("HELLO", 51);
    EXPECT_EQ(f->windowTitle(), "运行存储程序 - SCOTT.HELLO @ ORCL");
    EXPECT_EQ(f->TaskCaption(), "HELLO");
    EXPECT_TRUE(f->pnlObj->isHidden());
    EXPECT_EQ(f->lstParam->TopCount(), 0);
    EXPECT_FALSE(f->btnDebug->isEnabled());

    // The empty middle line checks that reading goes on past a blank line and stops at the status
    // alone.
    Output({"hello", "", "world"});
    EXPECT_EQ(Run(f), "程序已经运行。");
    EXPECT_EQ(Listing(f), QStringList({kHead, "", kOutput, "hello", "", "world"}));
    // The order matters: output is enabled before the program runs, or its lines would be lost,
    // and disabled only after the reading. Three lines give four GET_LINE calls, the last one
    // reporting the end.
    EXPECT_EQ(Statements(), QStringList({"BEGIN DBMS_OUTPUT.ENABLE(65535); END;", "BEGIN HELLO; END;",
                                         "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                         "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                         "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                         "BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;",
                                         "BEGIN DBMS_OUTPUT.DISABLE; END;"}));
}

// A run's changes stay in the connection's transaction: closing the connection asks about what
// the program left open (No rolls it back) and not when it committed inside.
TEST_F(ExecProc, ClosingTheConnectionAsksAboutWhatARunLeftOpen)
{
    Arguments({});
    // Tells the server that this call leaves a transaction open; the next rule is for a program
    // that finishes its own.
    server.On("BEGIN PAY_RAISE; END;").OpensTransaction();
    server.On("BEGIN PAY_RAISE_AND_COMMIT; END;").EndsTransaction();
    // The first entry names std::pair because the list's element type is deduced from it; a bare
    // brace pair gives the compiler nothing to deduce from.
    for (const auto& [name, asked] : {std::pair{"PAY_RAISE", true}, {"PAY_RAISE_AND_COMMIT", false}}) {
        Logon();
        Output({});
        EXPECT_EQ(Run(Open(name, 51)), "程序已经运行。") << name;
        // ROLLBACK is expected in both cases; what differs is whether the question is asked before
        // it.
        EXPECT_EQ(zqtest::CloseConnection(server, w, asked, IDNO), QStringList({"ROLLBACK", "DISCONNECT"})) << name;
        EXPECT_TRUE(Windows().isEmpty()) << name;
    }
}

TEST_F(ExecProc, PackageWithTwoOverloadsOfOneName)
{
    Logon();
    // RUN has a NULL overload, as a name that occurs once in the package does.
    server.On("SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE GROUP BY "
              "OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME, TO_NUMBER(OVERLOAD)")
        .Returns("OBJECT_NAME VARCHAR2(30), OVERLOAD VARCHAR2(40)", {{"CALC", "1"}, {"CALC", "2"}, {"RUN", QVariant()}});
    // Overload 1 has only S, overload 2 only A and B, so the nodes in the tree show which of the
    // two was loaded.
    Arguments({{"CALC/1", {ProcArg(1, "S", "VARCHAR2", "IN")}},
               {"CALC/2", {ProcArg(1, "A", "NUMBER", "IN"), ProcArg(2, "B", "PL/SQL BOOLEAN", "OUT")}}});
    TfrmExecProc* f = Open("PKG's", 53); // a quote in the name travels as a bound value
    ASSERT_FALSE(f->pnlObj->isHidden());
    ASSERT_EQ(f->cmbObj->count(), 3);
    EXPECT_EQ(f->cmbObj->itemText(0), "CALC");
    EXPECT_EQ(f->cmbObj->itemText(1), "CALC");
    ASSERT_TRUE(NodeByText(f, "S")) << "the first entry is overload 1";

    // The second entry of the name loads overload 2.
    f->cmbObj->setFocus();
    // A real key press rather than setCurrentIndex, so the change takes the user's path through
    // the combo box.
    QTest::keyClick(f->cmbObj, Qt::Key_Down);
    ASSERT_EQ(f->cmbObj->currentIndex(), 1);
    // Taken at once, before another step can send a call and become the last one.
    const Call loaded = server.LastCall();
    EXPECT_EQ(loaded.binds["OWNER"], "SCOTT");
    EXPECT_EQ(loaded.binds["PACKAGE"], "PKG's");
    EXPECT_EQ(loaded.binds["SUBNAME"], "CALC");
    EXPECT_EQ(loaded.binds["OVERLOAD"], "2");
    ASSERT_TRUE(NodeByText(f, "B"));
    EXPECT_EQ(NodeByText(f, "B")->ImageIndex(), 81);
    EXPECT_EQ(NodeByText(f, "A")->ImageIndex(), 80);

    Type(f, "A", "5");
    // The pattern needs the name in the statement text. The dictionary queries carry it as a bind,
    // so this rule answers the call block.
    server.OnMatch("PKG's").SetsOut("1", qlonglong(1));
    EXPECT_EQ(Run(f), "程序已经运行。");
    const QString block = server.Statements(1).value(1);
    // A PL/SQL BOOLEAN goes through the local P1 and comes back as a number: NULL stays NULL, true
    // becomes 1 and false 0. Numbers follow the parameter's place from 0, so A is :0 and B is P1
    // and :1. With 1 returned for :1 the listing shows TRUE.
    EXPECT_EQ(block, "DECLARE\n  P1 BOOLEAN;\nBEGIN\n  \"PKG's\".CALC\n  (\n    :0,\n    P1\n  );\n"
                     "  IF P1 IS NULL THEN :1 := NULL;\n  ELSIF P1 THEN :1 := 1;\n  ELSIF NOT P1 THEN :1 := 0;\n"
                     "  END IF;\nEND;");
    EXPECT_EQ(server.Calls()[1].binds["0"], "5");
    EXPECT_EQ(Listing(f), QStringList({kHead, "A : 5", "B : TRUE", "", kOutput}));
}

TEST_F(ExecProc, FunctionReturningANestedTableRunsAsAQuery)
{
    Logon();
    // Position 0 is the return value. The row at level 1 describes the table's element and must
    // not turn into a parameter, so two top nodes remain: the result and N.
    Arguments({{"GET_ROWS", {ProcArg(0, "", "TABLE", "OUT", 0, "SCOTT", "ROWS_T"), ProcArg(1, "ID", "RECORD", "OUT", 1),
                             ProcArg(1, "N", "NUMBER", "IN")}}});
    TfrmExecProc* f = Open("GET_ROWS", 52);
    ASSERT_EQ(f->lstParam->TopCount(), 2);
    EXPECT_EQ(f->lstParam->TopItem(0)->Count(), 0) << "a nested table shows no element";
    Type(f, "N", "3");
    // The return value has number 0 although it is not bound, so N is :1 here.
    server.On("SELECT * FROM TABLE(GET_ROWS(:1))")
        .Returns("ID NUMBER, NAME VARCHAR2(10)", {{1, "A"}, {2, QVariant()}});
    DialogResponder r;
    // Two answers, one for each of the two runs below; the same responder serves both.
    r.Answer(IDOK).Answer(IDOK);
    f->btnExec->trigger();
    // A NULL column leaves its tab in place, so the second row ends in a tab and the columns stay
    // aligned. The blank line after the rows sets them off from the next parameter.
    EXPECT_EQ(Listing(f), QStringList({kHead, "RESULT :", "ID\tNAME", "1\tA", "2\t", "", "N : 3", "", kOutput}));

    // Columns without rows: the listing then shows the not-found text in place of the heading row
    // and the data.
    server.On("SELECT * FROM TABLE(GET_ROWS(:1))").Returns("ID NUMBER, NAME VARCHAR2(10)");
    f->btnExec->trigger();
    EXPECT_EQ(Listing(f), QStringList({kHead, "RESULT :", "(找不到记录)", "", "N : 3", "", kOutput}));
}

TEST_F(ExecProc, CharBooleanAndNullOutValues)
{
    Logon();
    Arguments({{"OUTS", {ProcArg(1, "C", "CHAR", "OUT"), ProcArg(2, "B", "PL/SQL BOOLEAN", "OUT"), ProcArg(3, "N", "NUMBER", "OUT"),
                         ProcArg(4, "D", "DATE", "IN/OUT")}}});
    TfrmExecProc* f = Open("OUTS", 51);
    Type(f, "D", "2024/03/05");
    // CHAR comes back padded to its length and is listed without the trailing blanks. B gets no
    // value from the rule and N an explicit NULL; both are listed as (null). D keeps what was
    // typed because the rule does not set it.
    server.OnMatch("OUTS").SetsOut("0", "AB   ").SetsOut("2", QVariant());
    EXPECT_EQ(Run(f), "程序已经运行。");
    EXPECT_EQ(Listing(f), QStringList({kHead, "C : AB", "B : (null)", "N : (null)", "D : 2024/03/05", "", kOutput}));
    // Bound as a date and not as text, so the value does not depend on the session's date format.
    // A date typed without a time means midnight.
    EXPECT_EQ(server.Calls()[1].binds["3"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // Directions and types as the call was bound.
    EXPECT_EQ(f->qryExec->ParamByName("0")->ParamType, ptOutput);
    EXPECT_EQ(f->qryExec->ParamByName("1")->ParamType, ptOutput);
    // The bind for a BOOLEAN is an integer because the block hands back 1, 0 or NULL.
    EXPECT_EQ(f->qryExec->ParamByName("1")->DataType, ftInteger);
    EXPECT_EQ(f->qryExec->ParamByName("3")->ParamType, ptInputOutput);
    EXPECT_EQ(f->qryExec->ParamByName("3")->DataType, ftDateTime);
}

TEST_F(ExecProc, VarrayValuesArriveAsBinds)
{
    Logon();
    Arguments({{"TAKE", {ProcArg(1, "L", "VARRAY", "IN", 0, "SCOTT", "NAMES_T"), ProcArg(1, "", "VARCHAR2", "IN", 1)}}});
    // The upper bound decides how many element nodes the row gets: 3 here, named 1 to 3.
    server.On("SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = :OWNER AND TYPE_NAME = :NAME")
        .Returns("UPPER_BOUND NUMBER, ELEM_TYPE_NAME VARCHAR2(30)", {{3, "VARCHAR2"}});
    TfrmExecProc* f = Open("TAKE", 51);
    ASSERT_EQ(f->lstParam->TopItem(0)->Count(), 3);

    // No value goes on the top-level VARRAY row itself.
    f->lstParam->SetSelected(f->lstParam->TopItem(0));
    EXPECT_FALSE(f->txtParam->isVisible());
    // The quote in this value would end a literal if the text were pasted into the block. As a
    // bind it arrives character for character.
    Type(f, "L/1", "x'); DELETE FROM EMP; --");
    Type(f, "L/3", "c");
    EXPECT_EQ(Run(f), "程序已经运行。");
    const Call call = server.Calls()[1];
    // The constructor's three nulls create the elements first, since PL/SQL cannot assign to a
    // subscript beyond the collection's count. Elements with a value get binds, :1 and :3; the one
    // left empty is set to NULL directly, so there is no :2.
    EXPECT_EQ(call.sql, "DECLARE\n  A0 NAMES_T := NAMES_T(\n    null,\n    null,\n    null\n  );\nBEGIN\n"
                        "  A0(1) := :1;\n  A0(2) := NULL;\n  A0(3) := :3;\n  TAKE\n  (\n    A0\n  );\nEND;");
    EXPECT_EQ(call.binds["1"], "x'); DELETE FROM EMP; --");
    EXPECT_EQ(call.binds["3"], "c");
    EXPECT_EQ(Listing(f), QStringList({kHead, "", kOutput})) << "elements are passed in, not read back";
}

TEST_F(ExecProc, ErrorsShowTheBoxThenTheListing)
{
    Logon();
    Arguments({{"FAILS", {ProcArg(1, "N", "NUMBER", "IN/OUT")}}});
    TfrmExecProc* f = Open("FAILS", 51);
    Type(f, "N", "abc");
    // The server refuses the value, not the window: "abc" is sent for a NUMBER parameter as it was
    // typed.
    server.OnMatch("FAILS").Fails(6502, "PL/SQL: numeric or value error");
    Output({"before the error"});
    EXPECT_EQ(Run(f), "ORA-06502: PL/SQL: numeric or value error");
    // Lines written before the error are still fetched, and the IN/OUT parameter shows the value
    // that was passed in.
    EXPECT_EQ(Listing(f), QStringList({kHead, "N : abc", "", kOutput, "before the error"}));
    EXPECT_FALSE(Statements().contains("BEGIN DBMS_OUTPUT.DISABLE; END;"));
    EXPECT_EQ(f->ExecStatus, esEndError);
}

TEST_F(ExecProc, DateThatIsNoDateStopsBeforeAnythingRuns)
{
    Logon();
    Arguments({{"AT", {ProcArg(1, "D", "DATE", "IN")}}});
    TfrmExecProc* f = Open("AT", 51);
    const QString before = f->txtOutput->toPlainText();
    Type(f, "D", "tomorrow");
    EXPECT_EQ(Run(f), "“tomorrow”不是有效的日期。");
    // The date is checked before the listing is rebuilt, so the text from before the run stays as
    // it was.
    EXPECT_EQ(f->txtOutput->toPlainText(), before);
    // Looks only for the program's own call; other statements of the run are not ruled out here.
    for (const QString& s : Statements())
        EXPECT_FALSE(s.contains(" AT")) << s.toStdString();
}

TEST_F(ExecProc, EscBreaksARunningCall)
{
    Logon();
    Arguments({});
    TfrmExecProc* f = Open("SLOW", 51);
    // Nothing in the test ever releases this call, so the break is the one way for the run to end.
    server.On("BEGIN SLOW; END;").WaitsFor("nothing releases this");
    // Esc, once the call runs: the window still handles events meanwhile.
    QString status;
    // The thread is needed because trigger() below does not return while the call runs. It waits
    // until the server holds the call, since an Esc sent earlier would find nothing to break.
    std::thread esc([&] {
        while (server.WaitingCalls() == 0)
            std::this_thread::yield();
        // Widgets may be touched only from the GUI thread, so the work is queued to the window's
        // thread and runs while the window handles events during the call.
        QMetaObject::invokeMethod(f, [&] {
            status = main->stsMain->PanelText(2);
            QTest::keyClick(f->lstParam, Qt::Key_Escape);
        }, Qt::QueuedConnection);
    });
    DialogResponder r;
    r.Answer(IDOK);
    f->btnExec->trigger();
    // Joined before the ASSERT below, which can leave the test: destroying a thread that is still
    // joinable ends the whole process.
    esc.join();
    EXPECT_EQ(server.Unanswered(), QStringList());
    EXPECT_EQ(status, "存储程序运行中...");
    EXPECT_NE(main->stsMain->PanelText(2), status) << "the status bar is restored";
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(Listing(f), QStringList({kHead, "", kOutput}));
    // The message alone could come from any error; the journal shows that a break really reached
    // the server.
    EXPECT_TRUE(server.Journal(1).contains("BREAK"));
}

TEST_F(ExecProc, KeyboardAloneTypesValuesAndRuns)
{
    Logon();
    Arguments({{"SETUP", {ProcArg(1, "A", "NUMBER", "IN"), ProcArg(2, "B", "VARCHAR2", "IN"), ProcArg(3, "C", "VARCHAR2", "OUT")}}});
    TfrmExecProc* f = Open("SETUP", 51);
    f->lstParam->setFocus();
    // With no node selected, Down picks the first one, and the focus moves to the value editor so
    // that typing can start at once.
    QTest::keyClick(f->lstParam, Qt::Key_Down);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "A"));
    ASSERT_TRUE(f->txtParam->hasFocus());
    QTest::keyClicks(f->txtParam, "12");
    // Tab and the arrow keys move through the tree from inside the editor instead of leaving it;
    // each move stores the value of the node being left.
    QTest::keyClick(f->txtParam, Qt::Key_Tab);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "B"));
    QTest::keyClicks(f->txtParam, "it's");
    QTest::keyClick(f->txtParam, Qt::Key_Down);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "C"));
    QTest::keyClick(f->txtParam, Qt::Key_Tab);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "C")) << "the last node stays";
    QTest::keyClick(f->txtParam, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "B"));
    // Up to A and down again to B, to see that the stored text is loaded back into the editor.
    QTest::keyClick(f->txtParam, Qt::Key_Up);
    QTest::keyClick(f->txtParam, Qt::Key_Down);
    ASSERT_EQ(f->lstParam->Selected(), NodeByText(f, "B"));
    EXPECT_EQ(f->txtParam->text(), "it's");
    // Sub-item 1 holds the value; sub-item 0 holds the type.
    EXPECT_EQ(NodeByText(f, "A")->SubItems().value(1), "12");

    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    // The window's own mnemonic wins over a menu of the main window with the same letter.
    main->menuBar()->addMenu("编辑(&E)");
    // B is still being edited when Alt+E starts the run, so its value has not been stored by a
    // move to another node.
    QTest::keyClick(f->txtParam, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 1);
    const Call call = server.Calls()[1];
    // Plain types need no local variables, so the block has no DECLARE part and every parameter is
    // a numbered bind, the OUT one included.
    EXPECT_EQ(call.sql, "BEGIN\n  SETUP\n  (\n    :0,\n    :1,\n    :2\n  );\nEND;");
    EXPECT_EQ(call.binds["0"], "12");
    EXPECT_EQ(call.binds["1"], "it's") << "the value in the editor is stored before the run";
}

TEST(ExecProcDebug, EnabledAbove20FromServer80)
{
    // Both limits are tested from both sides: version 2.0 is refused and 2.1 accepted, server
    // 80000 accepted and 70304 refused. Probe version 0 is refused even on a newer server.
    EXPECT_FALSE(TfrmExecProc::DebugAllowed(2.0, 100200));
    EXPECT_TRUE(TfrmExecProc::DebugAllowed(2.1, 100200));
    EXPECT_TRUE(TfrmExecProc::DebugAllowed(2.4, 80000));
    EXPECT_FALSE(TfrmExecProc::DebugAllowed(2.4, 70304));
    EXPECT_FALSE(TfrmExecProc::DebugAllowed(0, 100200));
}

TEST_F(ExecProc, DebugButtonFollowsTheProbeAndTheServer)
{
    struct Case {
        QString version;
        int major, minor;
        bool fails;
        bool enabled;
    } cases[] = {
        {"10.2.0.4.0", 2, 2, false, true},
        {"10.2.0.4.0", 2, 0, false, false},
        {"8.0.5.0.0", 2, 4, false, true},
        {"7.3.4.0.0", 2, 4, false, false},
        {"10.2.0.4.0", 2, 2, true, false},
    };
    Arguments({});
    // An empty function is enough: the button needs a registered debug run before the versions are
    // even of interest.
    TfrmExecProc::DebugRun = [](TfrmExecProc*) {};
    int n = 0;
    for (const Case& c : cases) {
        // Set before Logon, so that the connection opened for this case reports this version.
        server.SetVersion(c.version);
        auto& rule = server.On("BEGIN DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR); END;");
        // A failing probe must only leave the button off; the window still has to open.
        if (c.fails)
            rule.Fails(4067, "not executed, package body \"SYS.DBMS_DEBUG\" does not exist");
        else
            rule.SetsOut("MAJOR", c.major).SetsOut("MINOR", c.minor);
        Logon();
        // Each case opens a differently named program, so no case is sent to a window that an
        // earlier one left open.
        TfrmExecProc* f = Open(QString("P%1").arg(++n), 51);
        EXPECT_EQ(f->btnDebug->isEnabled(), c.enabled) << c.version.toStdString() << " " << c.major << "." << c.minor;
    }
    // Without a debug run the button stays off whatever the probe says.
    TfrmExecProc::DebugRun = nullptr;
    TfrmExecProc* f = Open("OTHER", 51);
    EXPECT_FALSE(f->btnDebug->isEnabled());
}

TEST_F(ExecProc, SecondOpeningBringsTheFirstForward)
{
    Logon();
    Arguments({});
    TfrmExecProc* first = Open("HELLO", 51);
    TfrmExecProc* other = Open("OTHER", 51);
    // Makes sure the second window is in front, or the later check that the first came forward
    // would prove nothing.
    EXPECT_NE(main->mdiArea->activeSubWindow()->widget(), first);
    // The second opening ends in EAbort after the open window has been activated, so callers get
    // no window back and have to expect the exception.
    EXPECT_THROW(Open("HELLO", 51), EAbort);
    EXPECT_EQ(Windows().size(), 2);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), first);
    Q_UNUSED(other);
}

TEST_F(ExecProc, OpenedFromTheConnectionWindowsRunAction)
{
    Logon();
    Arguments({});
    // The package is opened too and asks for its programs; an empty list is enough because only
    // its caption is checked.
    server.OnMatch("^SELECT OBJECT_NAME, OVERLOAD").Returns("OBJECT_NAME VARCHAR2(30), OVERLOAD VARCHAR2(40)");
    w->lstObject->AddItem("RAISE_SAL", {"SCOTT", "PROCEDURE"}, 51);
    w->lstObject->AddItem("EMP", {"SCOTT", "TABLE"}, 45);
    w->lstObject->AddItem("PKG", {"HR", "PACKAGE"}, 53);
    QAction* run = w->Action("actExec");
    // Refreshes the action's enabled state from the selection, so it is called again after the
    // rows have been selected.
    w->mnuObjectClick();
    EXPECT_FALSE(run->isEnabled()) << "nothing selected";
    for (int row = 0; row < 3; ++row)
        w->lstObject->SetSelected(row, true);
    w->mnuObjectClick();
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    QStringList captions;
    for (TfrmExecProc* f : Windows())
        captions << f->windowTitle();
    // One run opens a window for the procedure and one for the package, each with its own schema,
    // and passes over the selected table.
    EXPECT_EQ(captions, QStringList({"运行存储程序 - SCOTT.RAISE_SAL @ ORCL", "运行存储程序 - HR.PKG @ ORCL"}));
    EXPECT_EQ(w->lstObject->SelCount(), 0);

    // Run again on an open one: it comes forward, no second window.
    w->lstObject->SetSelected(0, true);
    w->lstObject->SetSelected(2, true);
    run->trigger();
    // Both rows are already open. The abort for the first must not become an error or a new
    // window.
    EXPECT_EQ(Windows().size(), 2);
}

TEST_F(ExecProc, SizeAndOutputHeightAreKept)
{
    // Room for the size in the area: a window is never larger than the area it stands in.
    frmMain->resize(1200, 900);
    QApplication::processEvents();
    Logon();
    Arguments({});
    TfrmExecProc* f = Open("HELLO", 51);
    // The size belongs to the MDI subwindow around the form, so parentWidget() is resized and
    // later compared.
    f->parentWidget()->resize(700, 500);
    QCoreApplication::processEvents();
    // Read before closing, because the window may be gone afterwards.
    const int output = f->txtOutput->height();
    f->parentWidget()->close();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECPROC", false));
    // The default of -1 can never be a real size, so a value that was not written fails the
    // comparison.
    EXPECT_EQ(reg.GetInteger("Width", -1), 700);
    EXPECT_EQ(reg.GetInteger("Height", -1), 500);
    EXPECT_EQ(reg.GetInteger("OutputHeight", -1), output);
    reg.CloseKey();

    TfrmExecProc* again = Open("HELLO", 51);
    EXPECT_EQ(again->parentWidget()->size(), QSize(700, 500));
    EXPECT_EQ(again->txtOutput->height(), output);
}

TEST_F(ExecProc, DictionaryErrorLeavesNoWindow)
{
    Logon();
    server.OnMatch("^SELECT POSITION").Fails(1031, "insufficient privileges");
    // Counted before the attempt, to show that the failed opening leaves no task button behind
    // either.
    const int buttons = main->tolTask->actions().size();
    EXPECT_THROW(Open("SECRET", 51), EOCINativeException);
    EXPECT_TRUE(Windows().isEmpty());
    EXPECT_EQ(main->tolTask->actions().size(), buttons);
}

TEST_F(ExecProc, ThroughTheOracleDriver)
{
    zqtest::OracleStub stub(server);
    // Kept for the guard below, which holds a reference to it; it is declared first and so
    // outlives the guard.
    const QString savedPath = OciDllPath;
    OciDllPath = zqtest::OracleStub::Path(); // what the connection window hands the driver
    struct Restore {
        const QString& path;
        // Runs on every way out of the test, including a failed ASSERT, so later tests do not load
        // the stub by accident.
        ~Restore() { OciDllPath = path; }
    } restore{savedPath};
    Logon();
    Arguments({{"CALC", {ProcArg(0, "", "VARCHAR2", "OUT"), ProcArg(1, "A", "NUMBER", "IN"), ProcArg(2, "B", "PL/SQL BOOLEAN", "OUT"),
                         ProcArg(3, "D", "DATE", "IN/OUT")}}});
    TfrmExecProc* f = Open("CALC", 52);
    Type(f, "A", "2.5");
    Type(f, "D", "2024/03/05 10:20:30");
    // The return value is number 0, so A is 1, B is 2 and D is 3. B set to 0 reads FALSE, and D
    // shows the returned date instead of the typed one.
    server.OnMatch("CALC").SetsOut("0", "done").SetsOut("2", 0).SetsOut("3", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    // One long line, to check that the driver's buffer brings back all 5000 characters uncut.
    Output({QString(5000, 'x')});
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    f->btnExec->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "程序已经运行。");
    EXPECT_EQ(server.Calls()[1].binds["1"], "2.5");
    EXPECT_EQ(Listing(f), QStringList({kHead, "RESULT : done", "A : 2.5", "B : FALSE", "D : 2025/01/02 03:04:05", "",
                                       kOutput, QString(5000, 'x')}));

    // Esc breaks the call through the client's break.
    server.OnMatch("CALC").WaitsFor("nothing releases this");
    // Started before trigger(), which blocks until the call has been broken.
    std::thread esc = zqtest::PressWhileCallWaits(server, f->txtParam, {Qt::Key_Escape});
    r.Answer(IDOK);
    f->btnExec->trigger();
    esc.join();
    // The responder counts over both runs, so this run's message is the second one.
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "ORA-01013: user requested cancel of current operation");
}

TEST_F(ExecProc, NoValueEditorOnRecordAndObjectRows)
{
    Logon();
    // The record's field follows it as a row at level 1. The object brings no such rows; its
    // attributes come from the query answered below.
    Arguments({{"MIX", {ProcArg(1, "R", "PL/SQL RECORD", "IN"), ProcArg(1, "F", "NUMBER", "IN", 1),
                        ProcArg(2, "O", "OBJECT", "IN", 0, "SCOTT", "POINT"), ProcArg(3, "N", "NUMBER", "IN")}}});
    server.OnMatch("FROM ALL_ARGUMENTS A INNER JOIN ALL_TYPES")
        .Returns("ATTR_NAME VARCHAR2(30), ATTR_TYPE_NAME VARCHAR2(30), LENGTH NUMBER, PRECISION NUMBER, SCALE NUMBER, "
                 "CHAR_USED VARCHAR2(1)",
                 {{"X", "NUMBER", QVariant(), 10, 2, QVariant()}});
    TfrmExecProc* f = Open("MIX", 51);
    const struct {
        QString path;
        bool editor;
    } rows[] = {{"R", false}, {"R/F", true}, {"O", false}, {"O/X", true}, {"N", true}};
    for (const auto& row : rows) {
        TzqTreeNode* node = NodeByText(f, row.path);
        ASSERT_TRUE(node) << row.path.toStdString();
        f->lstParam->SetSelected(node);
        EXPECT_EQ(f->txtParam->isVisible(), row.editor) << row.path.toStdString();
    }
    // The type text is put together from the attribute's precision 10 and scale 2.
    EXPECT_EQ(NodeByText(f, "O/X")->SubItems().value(0), "NUMBER(10,2)");
}

TEST_F(ExecProc, OpenedFromTheWorkspacePane)
{
    Logon();
    Arguments({});
    // Builds a list row as the object list would: the image code tells the kind, 52 a function and
    // 45 a table, and the first sub-item is the owner.
    auto item = [](int code, const QString& owner, const QString& name) {
        TzqListItem i;
        i.Caption = name;
        i.SubItems = QStringList{owner, "X"};
        i.ImageIndex = code;
        return i;
    };
    // The drop carries the connection's text beside the objects, so the pane can tell which
    // connection they belong to.
    std::unique_ptr<QMimeData> data(ObjectsMimeData(w->Session()->ConnectionText(), {item(52, "HR", "GET_RATE"), item(45, "SCOTT", "ZZ_TABLE")}));
    ASSERT_TRUE(main->WorkSpaceDrop(data.get(), w->lstObject));
    for (int row = 0; row < main->lstWorkSpace->Count(); ++row)
        main->lstWorkSpace->SetSelected(row, true);
    // Asks for the context menu through the signal a right click would send. The menu is hidden
    // again at once and its action triggered directly.
    QMetaObject::invokeMethod(main->lstWorkSpace, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    main->popWorkSpace->hide();
    QAction* run = main->popWorkSpace->findChild<QAction*>("mnuWorkSpaceExec");
    ASSERT_TRUE(run);
    run->trigger();
    ASSERT_EQ(Windows().size(), 1) << "the table is passed over";
    EXPECT_EQ(Windows()[0]->windowTitle(), "运行存储程序 - HR.GET_RATE @ ORCL");
    run->trigger();
    EXPECT_EQ(Windows().size(), 1) << "a second run brings it forward";
}

} // namespace
