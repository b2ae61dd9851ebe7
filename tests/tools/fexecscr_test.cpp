// The script runner against the test server, as a user drives it: script files with remarks,
// "/" lines, a failing block, a query and a trigger body; the log and its marks, the end message
// and the list after a run, Esc and a lost connection; files from the file view and from drops,
// the keys of the list, the connection box and the layout kept.

#include "tools/fexecscr.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/zqdbname.h"
#include "controls/zqmemo.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqtextfile.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/hostilesql.h"
#include "support/objectlists.h"
#include "support/sessionend.h"
#include "support/watchdog.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QFileInfo>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using zqtest::Call;
using zqtest::Reply;

namespace {

// Fixture of the tests below. It gives a test one connection to the test server, a temporary
// folder that serves both as the home of its scripts and as the folder the window opens on, and
// known option values. A test writes its files, opens the window, puts paths in its list and runs
// them, then compares three records of the run: the statements the server received, the text of
// the log and the texts of the message boxes.
class ExecScript : public ShownMainWindow {
protected:
    // The base class comes first because the server and the main window used here are its members.
    // The empty object lists are prepared before the connection exists, since its tree asks for
    // them as it opens. The options are global, so whatever the tests rely on is set here; a test
    // that wants another value assigns it after this. Encoding 2 is the UTF-8 setting, as the
    // message for the binary file further down shows.
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        zqtest::AnswerEmptyObjectLists(server);
        zqOption.Encoding = 2;
        zqOption.ScriptCompDel = false;
        zqOption.ScriptErrStop = false;
        zqOption.ScrExecDir = dir.path();
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }

    // Writes the bytes unchanged, replacing a file of the same name. The file is closed, and so
    // written out, as f goes out of scope, hence the path returned names a complete file. The name
    // may contain a folder, but that folder must exist already: QFile creates none.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Text goes out as UTF-8 without a byte-order mark; scripts in another encoding use the byte
    // overload. A bare string literal would convert to QString and QByteArray equally well and not
    // compile, which is why the tests wrap their literals in QString(...).
    QString Write(const QString& name, const QString& text) { return Write(name, text.toUtf8()); }

    // The window as 执行脚本 opens it for the current connection.
    TfrmExecScript* Open()
    {
        QAction* action = A("actViewScript");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        TfrmExecScript* found = nullptr;
        // The loop has no break, so with several script windows open the last one in
        // ChildWindows() is returned, and nullptr when there is none. The test of the shared sort
        // direction opens a second window and asserts that it did not get the first one back.
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TfrmExecScript*>(child))
                found = w;
        return found;
    }

    // Runs the list as Execute does, the confirmation answered Yes with the two boxes and the end
    // message OK: what the run asked and told.
    QStringList Run(TfrmExecScript* w, bool compDel, bool errStop)
    {
        // Forgets what earlier runs and the logon sent, so that Received() afterwards speaks of
        // this run alone.
        server.ClearJournal();
        DialogResponder r;
        // The answers are queued before the action is triggered, because the boxes appear while
        // trigger() is still running. They are used in order: Yes with the two check boxes, then
        // OK for the end message. The result thus has the question at index 0 and the end message
        // at index 1; tests read them with value(), which gives an empty string, not a crash, if a
        // box did not come.
        r.Answer(IDYES, {compDel, errStop}).Answer(IDOK);
        w->actExec->trigger();
        QStringList texts;
        for (int i = 0; i < r.Count(); ++i)
            texts << r.Asked(i).text;
        return texts;
    }

    // What reached the server, dictionary reads aside.
    QStringList Received() const
    {
        // Statements are recognised as dictionary reads by the view names in their text, so a
        // script that itself mentions ALL_OBJECTS or USER_USERS would be dropped from the result
        // too.
        QStringList out;
        for (const QString& s : server.Statements())
            if (!s.contains("ALL_OBJECTS") && !s.contains("USER_USERS"))
                out << s;
        return out;
    }

    // Entries in the order given (AddScripts sorts what it adds at once).
    static void Add(TfrmExecScript* w, const QStringList& paths)
    {
        // One call per path keeps the caller's order and lets the same path be listed twice, as
        // the test of unreadable files does.
        for (const QString& path : paths)
            w->AddScripts({path});
    }

    // The paths as the list shows them, top to bottom, which is also the order in which a run
    // takes them.
    static QStringList List(const TfrmExecScript* w)
    {
        QStringList paths;
        for (int i = 0; i < w->lstScript->count(); ++i)
            paths << w->lstScript->item(i)->text();
        return paths;
    }

    // Esc pressed in the window while a statement runs (from the server's thread).
    static void PressEsc(TfrmExecScript* w)
    {
        // The key is made on the user-interface thread, which owns the keyboard device.
        QTimer::singleShot(0, qApp, [w] {
            // The handlers that call this do so before they return their reply, so the key is
            // already queued when the statement's result arrives. It is handled by the event
            // processing that goes on during the run.
            QApplication::setActiveWindow(w->window());
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w->txtLog, &key);
        });
    }

    // Numbers, counted from 0, of the log rows that carry a mark. The marked row is the 《错误》 line
    // that heads an error, not the statement or the message under it, so the size of the result is
    // the number of errors logged. A mark with a value other than 2 fails the test but is still
    // listed.
    static QList<int> ErrorRows(TfrmExecScript* w)
    {
        QList<int> rows;
        for (int row = 0; row < w->txtLog->lines(); ++row)
            if (w->txtLog->RowMarks(row) != 0) {
                EXPECT_EQ(w->txtLog->RowMarks(row), 2) << "row mark 1";
                rows << row;
            }
        return rows;
    }

    // A test has its own fixture object and therefore its own empty folder, removed with its
    // contents afterwards. The row counts awaited in the file view depend on this: they are the
    // number of entries the test itself has made.
    QTemporaryDir dir;
    // Set to null by a test that closes the connection and goes on, because the window behind the
    // pointer is gone by then.
    TfrmObject* conn = nullptr;
};

// What a script changed stays in the connection's transaction: closing the connection asks about
// an UPDATE left open, No rolls it back, and after a COMMIT or DDL in the script nothing is asked.
// The session's end never commits.
TEST_F(ExecScript, ClosingTheConnectionAsksAboutChangesTheScriptLeftOpen)
{
    // The three cases differ in what follows the UPDATE: nothing, an explicit COMMIT, or a CREATE
    // INDEX, which Oracle commits implicitly. The flag says whether closing the connection has an
    // open change to ask about.
    const struct {
        const char* script;
        bool asked;
    } cases[] = {
        {"UPDATE EMP SET SAL = SAL * 1.1\n/\n", true},
        {"UPDATE EMP SET SAL = SAL * 1.1\n/\nCOMMIT\n/\n", false},
        {"UPDATE EMP SET SAL = SAL * 1.1\n/\nCREATE INDEX EMP_SAL ON EMP (SAL)\n/\n", false},
    };
    for (const auto& c : cases) {
        // The first pass uses the connection made in SetUp; the later ones find conn null and log
        // on again, since the pass before ended its session.
        if (!conn) {
            conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
            zqtest::WaitForTree(conn);
        }
        TfrmExecScript* w = Open();
        ASSERT_NE(w, nullptr);
        Add(w, {Write("raise.sql", QString(c.script))});
        Run(w, false, false);
        // ROLLBACK is expected before DISCONNECT in all three cases, also where no question is
        // asked: after the COMMIT or the DDL there is simply nothing left for it to undo.
        EXPECT_EQ(zqtest::CloseConnection(server, conn, c.asked, IDNO), QStringList({"ROLLBACK", "DISCONNECT"}))
            << c.script;
        conn = nullptr;
        EXPECT_TRUE(main->ChildWindows().isEmpty()) << "the script runner went with its connection";
    }
}

// One run over two files takes in the forms a script can have and the outcomes a statement can
// have, and then compares the whole log as one string, so that a change in the spacing, the order
// or the wording of the log shows here.
TEST_F(ExecScript, RunsEachStatementAndLogsItsOutcome)
{
    // Ten lines that must come out as two statements. Remark lines and empty lines before, between
    // and after the code are dropped, including the REM that stands between the INSERT and its
    // slash, and a slash ends a statement with blanks on both sides of it or with a tab before it.
    const QString rem = Write("rem.sql", QString("REM create the table\n"
                                                 "remark second\n"
                                                 "\n"
                                                 "CREATE TABLE T1 (ID NUMBER)\n"
                                                 "  /  \n"
                                                 "rem trailing\n"
                                                 "\n"
                                                 "INSERT INTO T1 VALUES (1)\n"
                                                 "REM the end\n"
                                                 "\t/\n"));
    // Four statements with four different ends: a block that fails, a query that is refused, a
    // failing statement that contains a password, and a trigger that succeeds. The trigger has no
    // closing slash and no line end, so the end of the file has to complete it. The semicolons
    // inside the blocks divide nothing and reach the server as written.
    const QString fail = Write("fail.sql", QString("BEGIN\n"
                                                   "  NULL;\n"
                                                   "  FAIL_HERE;\n"
                                                   "  NULL;\n"
                                                   "END;\n"
                                                   "/\n"
                                                   "SELECT * FROM DUAL\n"
                                                   "/\n"
                                                   "CREATE USER U\n"
                                                   "IDENTIFIED BY secret\n"
                                                   "/\n"
                                                   "CREATE OR REPLACE TRIGGER TRG BEFORE INSERT ON T1 FOR EACH ROW\n"
                                                   "BEGIN\n"
                                                   "  :NEW.ID := 2;\n"
                                                   "END;"));
    // The number and the text are given apart; the log joins them with the number filled up to
    // five digits, so 6550 appears as ORA-06550 and 1920 as ORA-01920.
    server.OnMatch("FAIL_HERE").Fails(6550, "line 3, column 3:\nPLS-00201: identifier 'FAIL_HERE' must be declared");
    server.OnMatch("^CREATE USER").Fails(1920, "user name 'U' conflicts with another user or role name");

    TfrmExecScript* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "执行脚本 - SCOTT @ ORCL");
    EXPECT_EQ(w->TaskCaption(), "SCOTT @ ORCL");
    Add(w, {rem, fail});
    const QStringList messages = Run(w, false, false);

    EXPECT_EQ(Received(), QStringList({"CREATE TABLE T1 (ID NUMBER)", "INSERT INTO T1 VALUES (1)",
                                       "BEGIN\n  NULL;\n  FAIL_HERE;\n  NULL;\nEND;", "CREATE USER U\nIDENTIFIED BY secret",
                                       "CREATE OR REPLACE TRIGGER TRG BEFORE INSERT ON T1 FOR EACH ROW\nBEGIN\n  :NEW.ID := 2;\nEND;"}))
        << "the query is not run; the server gets the password";
    EXPECT_EQ(server.LastCall().sql, "CREATE OR REPLACE TRIGGER TRG BEFORE INSERT ON T1 FOR EACH ROW\nBEGIN\n  :NEW.ID := 2;\nEND;");
    // A trigger body names the new row as :NEW, which looks like a bind variable. Taken for one,
    // it would make the statement wait for a value, so the text has to go out without binds.
    EXPECT_TRUE(server.LastCall().binds.isEmpty()) << ":NEW is text";

    const QString log = w->txtLog->text();
    // A success leaves one line in the log, an error its statement and the message. A statement of
    // more than four lines is shortened to its first three and its last: of the five lines of the
    // block, the second NULL gives way to the omission line. The password is masked in the log
    // although the server received it.
    const QString expected = "\n"
                             "执行脚本 [ " + rem + " ]\n"
                             "《正常结束》\n"
                             "《正常结束》\n"
                             "\n"
                             "执行脚本 [ " + fail + " ]\n"
                             "《错误》\n"
                             "BEGIN\n"
                             "  NULL;\n"
                             "  FAIL_HERE;\n"
                             "  -- (中间省略) --\n"
                             "END;\n"
                             "ORA-06550: line 3, column 3:\n"
                             "PLS-00201: identifier 'FAIL_HERE' must be declared\n"
                             "《错误》\n"
                             "SELECT * FROM DUAL\n"
                             "SELECT 语句不作为处理对象。\n"
                             "《错误》\n"
                             "CREATE USER U\n"
                             "IDENTIFIED BY ********\n"
                             "ORA-01920: user name 'U' conflicts with another user or role name\n"
                             "《正常结束》\n";
    EXPECT_EQ(log, expected);
    // Counted from 0, row 0 is the empty line, rows 1 to 3 belong to the first file, row 4 is
    // empty again and row 5 names the second file. Its errors then begin at row 6 (the block,
    // eight rows long with its message), row 14 (the query, three rows) and row 17 (CREATE USER).
    EXPECT_EQ(ErrorRows(w), QList<int>({6, 14, 17}));
    EXPECT_EQ(messages.value(0), "运行脚本吗？");
    // The refused query counts as an error like the two failures the server reported, which makes
    // three.
    EXPECT_EQ(messages.value(1), "脚本的执行结束了。\n(发生了 3个错误)");
    EXPECT_EQ(List(w), QStringList({rem, fail})) << "without 将正确完成的SCRIPT从列表中删除 the list stays";
    // The marks of the entries outlast the run: a file whose statements all succeeded keeps
    // rmStarted, and one error is enough for rmFailed, even though the trigger at the end of that
    // file succeeded.
    EXPECT_EQ(TfrmExecScript::RunMark(w->lstScript->item(0)), TfrmExecScript::rmStarted);
    EXPECT_EQ(TfrmExecScript::RunMark(w->lstScript->item(1)), TfrmExecScript::rmFailed);

    // The boxes' states stay in the options, also when the answer is No.
    DialogResponder r;
    r.Answer(IDNO, {true, true});
    w->actExec->trigger();
    // The order of the captions is the order in which Run() passes its two values: removing the
    // clean scripts first, stopping at an error second.
    EXPECT_EQ(r.Asked(0).checks, QStringList({"将正确完成的SCRIPT从列表中删除", "在错误发生时中断处理"}));
    EXPECT_TRUE(zqOption.ScriptCompDel);
    EXPECT_TRUE(zqOption.ScriptErrStop);
    EXPECT_EQ(w->txtLog->text(), expected) << "nothing ran";
}

// Works through a shared set of difficult scripts, each of which comes with the statements it must
// be split into. The server's record proves the splitting for whatever is sent, and the number of
// outcomes in the log proves it for the queries, which are not sent.
TEST_F(ExecScript, ASlashLineInsideALiteralOrAfterALineOfCodeStartingWithRemEndsNothing)
{
    TfrmExecScript* w = Open();
    ASSERT_NE(w, nullptr);
    int i = 0;
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        // Without this the scripts of the earlier passes would run again and be counted with the
        // new one.
        w->lstScript->clear();
        w->AddScripts({Write(QString("hostile%1.sql").arg(i++), zqtest::HostileScriptText(c))});
        Run(w, false, false);
        // Queries are not run, but each is an outcome of its own in the log.
        QStringList run = c.statements;
        run.removeIf([](const QString& s) { return s.startsWith("SELECT"); });
        EXPECT_EQ(Received(), run) << c.name;
        const QString log = w->txtLog->text();
        // An outcome is either a success or an error line, so their sum has to equal the number of
        // statements. That holds from pass to pass because a run starts with an emptied log; if
        // the log grew, the second script would already count too many.
        EXPECT_EQ(log.count("《正常结束》") + log.count("《错误》"), c.statements.size()) << c.name;
    }
}

// The boundary of the shortening: four lines fit whole, with their indentation, whereas the
// five-line block of the test above loses one. The file has no slash, so its end closes the
// statement.
TEST_F(ExecScript, FourLinesAreLoggedWhole)
{
    const QString path = Write("four.sql", QString("UPDATE T\nSET A = 1,\n  B = 2\nWHERE C = 3\n"));
    server.OnMatch("^UPDATE").Fails(904, "\"C\": invalid identifier");
    TfrmExecScript* w = Open();
    w->AddScripts({path});
    Run(w, false, false);
    EXPECT_TRUE(w->txtLog->text().endsWith("《错误》\nUPDATE T\nSET A = 1,\n  B = 2\nWHERE C = 3\nORA-00904: \"C\": invalid identifier\n"))
        << w->txtLog->text().toStdString();
}

// With the first box ticked a file leaves the list when it has run to its end without an error. A
// single failure keeps the whole file, whatever succeeded after it.
TEST_F(ExecScript, CleanlyRunFilesLeaveTheList)
{
    const QString good = Write("good.sql", QString("CREATE TABLE A (X NUMBER)\n/\n"));
    // The failure comes first and a success follows, so a file judged by its last statement would
    // wrongly leave the list.
    const QString bad = Write("bad.sql", QString("DROP TABLE NONE\n/\nCREATE TABLE B (X NUMBER)\n/\n"));
    const QString good2 = Write("good2.sql", QString("CREATE TABLE C (X NUMBER)"));
    // Slashes with nothing before them and a remark give no statement at all. Nothing is sent to
    // the server and nothing fails, so the file counts as cleanly run and leaves the list.
    const QString empty = Write("empty.sql", QString("/\n  /\nREM nothing\n"));
    server.OnMatch("^DROP TABLE NONE").Fails(942, "table or view does not exist");

    TfrmExecScript* w = Open();
    Add(w, {good, bad, good2, empty});
    EXPECT_EQ(Run(w, true, false).value(1), "脚本的执行结束了。\n(发生了 1个错误)");
    EXPECT_EQ(List(w), QStringList({bad})) << "only the file with an error stays";
    EXPECT_EQ(Received(), QStringList({"CREATE TABLE A (X NUMBER)", "DROP TABLE NONE", "CREATE TABLE B (X NUMBER)",
                                       "CREATE TABLE C (X NUMBER)"}));

    // Without errors the list is emptied.
    w->lstScript->clear();
    Add(w, {good, empty});
    // Without an error the end message has another wording and no count.
    EXPECT_EQ(Run(w, true, false).value(1), "脚本运行已结束。");
    EXPECT_EQ(w->lstScript->count(), 0);
    // Execute follows the contents of the list: the run has just removed the last entry, so there
    // is nothing left to execute.
    EXPECT_FALSE(w->actExec->isEnabled());
}

// With the second box ticked an error ends the whole run, not just the file it occurred in:
// neither the third statement of the first file nor anything of the second is sent. The log
// therefore ends with the error message and has no heading for b.sql.
TEST_F(ExecScript, ErrorStopEndsTheRunAtTheFirstError)
{
    const QString a = Write("a.sql", QString("CREATE TABLE A (X NUMBER)\n/\nDROP TABLE NONE\n/\nCREATE TABLE B (X NUMBER)\n/\n"));
    const QString b = Write("b.sql", QString("CREATE TABLE C (X NUMBER)\n"));
    server.OnMatch("^DROP TABLE NONE").Fails(942, "table or view does not exist");
    TfrmExecScript* w = Open();
    Add(w, {a, b});
    EXPECT_EQ(Run(w, false, true).value(1), "脚本的执行结束了。\n(发生了 1个错误)");
    EXPECT_EQ(Received(), QStringList({"CREATE TABLE A (X NUMBER)", "DROP TABLE NONE"}));
    EXPECT_TRUE(w->txtLog->text().endsWith("DROP TABLE NONE\nORA-00942: table or view does not exist\n"));
}

// Three files, one for each state a stopped run can leave: finished, begun and not reached. The
// removal of clean scripts is on, so the list shows which of them counts as finished.
TEST_F(ExecScript, EscEndsTheRunBeforeTheNextLineAndKeepsWhatDidNotRunCleanly)
{
    // Both statements complete before the key is pressed, so this file is gone from the list when
    // the run stops.
    const QString a = Write("a.sql", QString("CREATE TABLE A1 (X NUMBER)\n/\nCREATE TABLE A2 (X NUMBER)\n/\n"));
    const QString b = Write("b.sql", QString("CREATE TABLE B1 (X NUMBER)\n/\nCREATE TABLE B2 (X NUMBER)\n/\nCREATE TABLE B3 (X NUMBER)\n/\n"));
    const QString c = Write("c.sql", QString("CREATE TABLE C1 (X NUMBER)\n/\n"));
    TfrmExecScript* w = Open();
    // The user presses Esc while B2 runs.
    server.On("CREATE TABLE B2 (X NUMBER)").Answers([w](const Call&) {
        PressEsc(w);
        return Reply{};
    });
    Add(w, {a, b, c});
    EXPECT_EQ(Run(w, true, false).value(1), "脚本的执行被中断了。");
    // B2 was under way when the key came and is allowed to finish; B3 is the first statement held
    // back. The file stays listed although nothing in it failed, because it was not run to its
    // end.
    EXPECT_EQ(Received(), QStringList({"CREATE TABLE A1 (X NUMBER)", "CREATE TABLE A2 (X NUMBER)", "CREATE TABLE B1 (X NUMBER)",
                                       "CREATE TABLE B2 (X NUMBER)"}));
    EXPECT_EQ(List(w), QStringList({b, c})) << "the file being run and the one not reached stay";
    // Stopping is no error: no error line is written, and the end message above has no count.
    EXPECT_FALSE(w->txtLog->text().contains("《错误》"));
}

// An interrupted run still reports the failures it had before the key. The DROP fails and the run
// goes on, Esc arrives during A2, and A3 is not sent, so the server sees two statements and the
// message tells of both the interruption and the one error.
TEST_F(ExecScript, EscAfterAnErrorCountsIt)
{
    const QString a = Write("a.sql", QString("DROP TABLE NONE\n/\nCREATE TABLE A2 (X NUMBER)\n/\nCREATE TABLE A3 (X NUMBER)\n"));
    server.OnMatch("^DROP TABLE NONE").Fails(942, "table or view does not exist");
    TfrmExecScript* w = Open();
    server.On("CREATE TABLE A2 (X NUMBER)").Answers([w](const Call&) {
        PressEsc(w);
        return Reply{};
    });
    w->AddScripts({a});
    EXPECT_EQ(Run(w, true, false).value(1), "脚本的执行被中断了。\n(发生了 1个错误)");
    EXPECT_EQ(List(w), QStringList({a}));
    EXPECT_EQ(Received().size(), 2);
}

// The run ends here although stopping at errors is not ticked: without a session the remaining
// statements could do nothing but fail one by one. A3 and the second file are not tried, one error
// is logged, and both files stay listed, the first for its error and the second because it was not
// reached.
TEST_F(ExecScript, ALostConnectionEndsTheRunAtThatStatement)
{
    const QString a = Write("a.sql", QString("CREATE TABLE A1 (X NUMBER)\n/\nCREATE TABLE A2 (X NUMBER)\n/\nCREATE TABLE A3 (X NUMBER)\n/\n"));
    const QString b = Write("b.sql", QString("CREATE TABLE B1 (X NUMBER)\n"));
    server.On("CREATE TABLE A2 (X NUMBER)").DropsConnection();
    TfrmExecScript* w = Open();
    Add(w, {a, b});
    EXPECT_EQ(Run(w, true, false).value(1), "脚本的执行结束了。\n(发生了 1个错误)");
    EXPECT_EQ(Received(), QStringList({"CREATE TABLE A1 (X NUMBER)", "CREATE TABLE A2 (X NUMBER)"}));
    EXPECT_TRUE(w->txtLog->text().contains("《错误》\nCREATE TABLE A2 (X NUMBER)\nORA-03113"));
    EXPECT_EQ(ErrorRows(w).size(), 1);
    EXPECT_EQ(List(w), QStringList({a, b}));
}

// A listed file that is gone, a folder or no text is an error of the run, logged under its name:
// the run goes on (or stops with 在错误发生时中断处理) and its end message counts it, last.
TEST_F(ExecScript, FilesThatCannotBeRunAreErrorsOfTheRunNamedInTheLog)
{
    const QString good = Write("good.sql", QString("CREATE TABLE A (X NUMBER)\n"));
    const QString gone = dir.path() + "/gone.sql";
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The literal is in two parts because a hexadecimal escape takes in as many hex digits as
    // follow, and the E of ELF is one.
    const QString binary = Write("tool.bin", QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00\x00\x00", 12));
    const QString pipe = dir.path() + "/pipe.sql";
    // Opening a named pipe for reading normally waits until somebody opens it for writing, so the
    // runner has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // 8 GB of nothing: read through, it would hold the window for minutes.
    const QString huge = Write("huge.sql", QByteArray());
    // The cast is needed: 8 << 30 does not fit an int. The result is 8,589,934,592 bytes, 32 times
    // the limit of 256 MB named in the message, and as the file is only lengthened it takes up
    // next to no disk space.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), qint64(8) << 30), 0);
    struct Case {
        QString path;
        QString error;
    };
    // The expected messages differ by cause (size, absence, folder, contents, pipe, device), so a
    // test fails also when a file is refused for the wrong reason.
    const Case cases[] = {
        {huge, "文件“" + huge + "”大于 256 MB，无法读取。"},
        {gone, "找不到脚本文件 [ " + gone + " ]。"},
        {dir.path(), "[ " + dir.path() + " ] 是文件夹，不能作为脚本执行。"},
        {binary, "脚本文件 [ " + binary + " ] 不是 UTF-8 编码的文本，没有执行。"},
        // Nobody writes to the pipe; the device never ends.
        {pipe, "文件“" + pipe + "”不是普通文件（命名管道），无法读取。"},
        {"/dev/zero", "文件“/dev/zero”不是普通文件（设备），无法读取。"},
    };
    const QString create = "CREATE TABLE A (X NUMBER)";
    TfrmExecScript* w = Open();
    for (const Case& c : cases) {
        // A read that hangs would block the test itself, so no assertion could report it. The
        // limit covers both passes of the inner loop for one file.
        const zqtest::Watchdog watchdog("running " + c.path.toStdString(), std::chrono::seconds(60));
        for (const bool errStop : {false, true}) {
            w->lstScript->clear();
            // The unreadable file stands between two entries of the same good script. The first
            // shows that the run had begun, and the second shows whether it went on afterwards:
            // CREATE arrives twice without the stop and once with it.
            Add(w, {good, c.path, good});
            const QStringList messages = Run(w, true, errStop);
            // The whole list is compared, not two of its values, so an extra message box about the
            // file would fail here: the file's error belongs in the log.
            EXPECT_EQ(messages, QStringList({"运行脚本吗？", "脚本的执行结束了。\n(发生了 1个错误)"}))
                << "the end message comes last and counts the file";
            EXPECT_EQ(Received(), errStop ? QStringList({create}) : QStringList({create, create}));
            EXPECT_TRUE(w->txtLog->text().contains("执行脚本 [ " + c.path + " ]\n《错误》\n" + c.error + "\n"))
                << w->txtLog->text().toStdString();
            EXPECT_EQ(ErrorRows(w).size(), 1);
            // The first good entry ran and is gone in both passes. With the stop, the second was
            // not reached and stays behind the refused file; without it, that one ran cleanly too
            // and the refused file is left alone.
            EXPECT_EQ(List(w), errStop ? QStringList({c.path, good}) : QStringList({c.path}))
                << "the files that ran cleanly leave the list";
        }
    }
}

// The option is set to UTF-16LE on purpose, while the files are of several encodings: the option
// is a fallback that must not spoil scripts that are recognisably something else. The first half
// runs six readable files, the second puts three unreadable ones after a good one.
TEST_F(ExecScript, AByteOrderMarkDecidesTheEncodingAndPlainUTF8OrGbkRunsAsWritten)
{
    zqOption.Encoding = 3; // UTF-16LE, as an older installation stored it
    const QString utf8 = Write("bom8.sql", QByteArray("\xEF\xBB\xBF") + QString("INSERT INTO T VALUES ('中文')\n").toUtf8());
    QByteArray le("\xFF\xFE", 2);
    const QString text = "INSERT INTO T VALUES ('日本')\n";
    // utf16() gives the units in the byte order of the machine, which matches the mark written
    // before them on a little-endian one. The size counts units of two bytes, hence the factor.
    le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString utf16 = Write("bom16.sql", le);
    const QString plain = Write("plain.sql", QString("INSERT INTO T VALUES ('韩文')\n"));
    // GBK, as the ANSI setting wrote it, also where its bytes are valid UTF-8 (系统状态).
    const QString gbk = Write("gbk.sql", QByteArray("INSERT INTO T VALUES ('\xCF\xB5\xCD\xB3\xD7\xB4\xCC\xAC')\n"));
    // Three bytes are an odd number and cannot be whole UTF-16 units. The message names UTF-16LE,
    // the encoding of the option, because nothing in the bytes points to another.
    const QString odd = Write("odd.sql", QByteArray("\xFF\xFF\xFF", 3));
    // These bytes are recognised as GBK, as the message expected below shows, but they hold not
    // one ASCII character and are therefore not accepted as a script.
    const QString chinese = Write("chinese.sql", QByteArray("\xD6\xD0\xCE\xC4", 4));
    // UTF-8 letters with accents are no Chinese; one NUL (at an odd offset, the file of even
    // length) makes no UTF-16.
    const QString latin = Write("latin.sql", QString("INSERT INTO CUSTOMER VALUES ('José', 'São Paulo')\n"));
    // The 25 characters of the statement are followed by the zero at offset 25, a blank and a line
    // end, 28 bytes together. The even length alone does not rule out UTF-16, and bytes 24 and 25
    // would even read as a proper closing bracket in it.
    const QString nul = Write("nul.sql", QByteArray("INSERT INTO T VALUES (12)\0 \n", 28));
    // UTF-16 of the order asked, without a mark and without ASCII: Chinese alone is text too.
    const QString chineseOnly = "客户名称与地址";
    // Seven characters make 14 bytes, with no line end and no ASCII. Under the UTF-16LE option
    // this is accepted as a statement, unlike the four GBK bytes above.
    const QString utf16Plain = Write("plain16.sql", QByteArray(reinterpret_cast<const char*>(chineseOnly.utf16()), chineseOnly.size() * 2));
    TfrmExecScript* w = Open();
    Add(w, {utf8, utf16, plain, gbk, latin, utf16Plain});
    Run(w, false, false);
    EXPECT_EQ(Received(), QStringList({"INSERT INTO T VALUES ('中文')", "INSERT INTO T VALUES ('日本')",
                                       "INSERT INTO T VALUES ('韩文')", "INSERT INTO T VALUES ('系统状态')",
                                       "INSERT INTO CUSTOMER VALUES ('José', 'São Paulo')", chineseOnly}));
    const struct {
        QString file, encoding;
    } unreadable[] = {{odd, "UTF-16LE"}, {chinese, "ANSI (GBK)"}, {nul, "UTF-16LE"}};
    for (const auto& u : unreadable) {
        w->lstScript->clear();
        server.ClearJournal();
        // The good script comes first so that the refused file makes the last entry of the log,
        // which is what endsWith() looks at, and so that the run is seen to have worked up to
        // there.
        Add(w, {plain, u.file});
        const QStringList messages = Run(w, false, false);
        EXPECT_EQ(Received(), QStringList({"INSERT INTO T VALUES ('韩文')"}));
        EXPECT_EQ(messages.value(1), "脚本的执行结束了。\n(发生了 1个错误)");
        EXPECT_TRUE(w->txtLog->text().endsWith("《错误》\n脚本文件 [ " + u.file + " ] 不是 " + u.encoding + " 编码的文本，没有执行。\n"))
            << "bytes no encoding reads, or text without any ASCII, are no script";
    }
}

TEST_F(ExecScript, Utf16WithoutAMarkRunsUnderItsOwnOption)
{
    // Scripts of Chinese saved as UTF-16 without a byte-order mark: the option that names their
    // encoding reads them, Chinese alone on a line as among SQL's words.
    const QStringList statements = {"中文表名", "INSERT INTO 客户 VALUES ('张三，李四。表空间的使用率已经超过了百分之九十')"};
    TfrmExecScript* w = Open();
    // Pairs the number stored in the option with the encoding it stands for: 3 for UTF-16LE and 4
    // for UTF-16BE. The files are written in the same encoding the option names, so both byte
    // orders are tried with the same two statements.
    for (const auto& [option, kind] : {std::pair(3, zq::TextEncoding::Utf16LE), std::pair(4, zq::TextEncoding::Utf16BE)}) {
        zqOption.Encoding = option;
        QStringList paths;
        // The number of paths gathered so far goes into the name, which gives utf16-3-0.sql and
        // utf16-3-1.sql, then utf16-4-0.sql and utf16-4-1.sql. The second pass thus overwrites
        // nothing of the first.
        for (const QString& statement : statements)
            paths << Write(QString("utf16-%1-%2.sql").arg(option).arg(paths.size()),
                           zq::TextEncoding::of(kind).encode(statement + "\n"));
        w->lstScript->clear();
        Add(w, paths);
        const QStringList messages = Run(w, false, false);
        EXPECT_EQ(Received(), statements) << qPrintable(zq::TextEncoding::of(kind).name());
        EXPECT_EQ(messages.value(1), "脚本运行已结束。") << qPrintable(w->txtLog->text());
    }
}

// Follows the ways a script gets into the list, in one window and with one growing list, so each
// comparison includes the entries of the steps before it. What is added at once is sorted among
// itself and put behind what is there; the list as a whole is not sorted again.
TEST_F(ExecScript, ScriptsComeFromTheFileViewAndFromDrops)
{
    const QString b = Write("b.sql", QString("B"));
    const QString a = Write("A.sql", QString("A"));
    const QString c = Write("c.SQL", QString("C"));
    // Has to come before the file inside it is written, since Write() creates no folders.
    QDir(dir.path()).mkdir("sub");
    const QString sub = dir.path() + "/sub";
    const QString inner = dir.path() + "/sub/inner.sql";
    Write("sub/inner.sql", QString("I"));

    TfrmExecScript* w = Open();
    EXPECT_EQ(w->Folder(), dir.path()) << "the folder of the last run";
    EXPECT_EQ(w->cmbFolder->currentText(), dir.path());
    EXPECT_EQ(w->cmbFolder->itemText(0), "/") << "the folders above it";
    QFileSystemModel* model = w->FFileModel;
    // QFileSystemModel reads a folder in the background, so its rows have to be waited for before
    // an index is used. The four are the three scripts and the folder sub.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 4; }, zqtest::kWaitMs));
    EXPECT_FALSE(w->actSelect->isEnabled());

    // Selected files join the list sorted without regard to case.
    for (const QString& path : {c, b, a})
        w->lstFile->selectionModel()->select(model->index(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->actSelect->isEnabled());
    w->actSelect->trigger();
    EXPECT_EQ(List(w), QStringList({a, b, c}));

    // A double-click on a folder opens it; Enter on a file adds it; Backspace goes up.
    emit w->lstFile->doubleClicked(model->index(sub));
    EXPECT_EQ(w->Folder(), sub);
    // The opened folder is read in the background as well; until its single row is there, the
    // index of the file in it is of no use to the key press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(sub)) == 1; }, zqtest::kWaitMs));
    w->lstFile->setCurrentIndex(model->index(inner));
    w->lstFile->setFocus();
    QTest::keyClick(w->lstFile, Qt::Key_Return);
    EXPECT_EQ(List(w), QStringList({a, b, c, inner}));
    QTest::keyClick(w->lstFile, Qt::Key_Backspace);
    EXPECT_EQ(w->Folder(), dir.path());

    // Drops: every local file, sorted, whole names (duplicates allowed).
    const QString longName = dir.path() + "/" + QString(300, 'x') + ".sql";
    QMimeData mime;
    // The web address lies between local files: it must neither make the window refuse the drag
    // nor turn up in the list.
    mime.setUrls({QUrl::fromLocalFile(longName), QUrl::fromLocalFile(b), QUrl("https://example.com/x.sql"),
                  QUrl::fromLocalFile(a)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    // The first four entries come from the steps above. The dropped ones follow them in sorted
    // order, with a and b listed a second time.
    EXPECT_EQ(List(w).mid(4), QStringList({a, b, longName}));
}

// A slow second click or F2 renames a file in place; the Enter that ends the rename renames it
// and adds nothing to the list.
TEST_F(ExecScript, EndingARenameInTheFileViewAddsNothingToTheList)
{
    const QString old = Write("old.sql", QString("CREATE TABLE A (X NUMBER)\n"));
    const QString renamed = dir.path() + "/new.sql";
    TfrmExecScript* w = Open();
    QFileSystemModel* model = w->FFileModel;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 1; }, zqtest::kWaitMs));
    w->lstFile->setFocus();
    w->lstFile->setCurrentIndex(model->index(old));
    QTest::keyClick(w->lstFile, Qt::Key_F2);
    // The editor is a temporary child of the view's viewport that exists while the name is being
    // edited, so it has to be looked up after F2 and not kept.
    auto* editor = w->lstFile->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "F2 edits the name";
    editor->selectAll();
    QTest::keyClicks(editor, "new.sql");
    QTest::keyClick(editor, Qt::Key_Return);
    // Waiting for the new name on the disk makes sure that the rename is complete before the list
    // is examined, otherwise an entry added late could be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(renamed); }, zqtest::kWaitMs));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(List(w).isEmpty()) << List(w).join(",").toStdString();

    // Enter on the renamed file adds it, by its new name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(renamed).isValid(); }, zqtest::kWaitMs));
    w->lstFile->setCurrentIndex(model->index(renamed));
    QTest::keyClick(w->lstFile, Qt::Key_Return);
    EXPECT_EQ(List(w), QStringList({renamed}));
}

// A rename in place to no name, or to blanks only, keeps the old name, of a file as of a folder.
TEST_F(ExecScript, ARenameToABlankNameKeepsTheOldName)
{
    const QString file = Write("old.sql", QString("SELECT 1 FROM DUAL\n"));
    const QString folder = dir.path() + "/脚本";
    ASSERT_TRUE(QDir().mkdir(folder));
    TfrmExecScript* w = Open();
    QFileSystemModel* model = w->FFileModel;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 2; }, zqtest::kWaitMs));
    w->lstFile->setFocus();
    for (const QString& path : {file, folder})
        for (const char* blank : {"", " ", "   "}) {
            SCOPED_TRACE(QString("%1 → \"%2\"").arg(path, blank).toStdString());
            // The index is looked up afresh for each blank name, since the attempt before may have
            // made the model rebuild its rows.
            w->lstFile->setCurrentIndex(model->index(path));
            QTest::keyClick(w->lstFile, Qt::Key_F2);
            auto* editor = w->lstFile->viewport()->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr) << "F2 edits the name";
            editor->selectAll();
            // The old name is deleted explicitly because of the first case: typing an empty string
            // presses no key, and the selected old name would otherwise remain in the editor.
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, blank);
            QTest::keyClick(editor, Qt::Key_Return);
            // The rename is done, or refused, as the editor closes.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                      QStringList({"old.sql", "脚本"}));
            EXPECT_EQ(model->data(model->index(path)).toString(), QFileInfo(path).fileName());
        }
}

// A window closed maximized keeps no pane size of the maximized state: opened again normal, the
// list, the file panel and the log are all usable, and the tool bars show every button. Sizes
// an older version stored at a larger window size hide no pane either.
TEST_F(ExecScript, ClosedMaximizedItOpensNormalWithEveryPaneUsableAndEveryButtonShown)
{
    // A main window this large lets the maximized script window exceed the 1000 pixels asserted
    // below, so that its pane sizes really differ from those of a normal one.
    main->resize(1400, 900);
    QApplication::processEvents();
    TfrmExecScript* w = Open();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    QApplication::processEvents();
    ASSERT_GT(w->width(), 1000);
    // The sum of the two panes is the room the splitter has to give away, without its handle. Of
    // it the file panel gets 200, and further down the log gets 40 of the height: sizes that suit
    // a large window and would squeeze a small one.
    const int whole = w->spl2->sizes().value(0) + w->spl2->sizes().value(1);
    w->spl2->setSizes({whole - 200, 200});
    const int tall = w->spl1->sizes().value(0) + w->spl1->sizes().value(1);
    w->spl1->setSizes({tall - 40, 40});
    w->close();
    // Carries out the deletion that closing has scheduled, so that the old window is gone before
    // Open() searches the child windows for the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The connection window took over the maximized layout: back to normal, so that the next
    // window opens normal too.
    conn->parentWidget()->showNormal();
    QApplication::processEvents();

    // Opens the window, checks it and closes it again; the argument names the stored state in the
    // failure messages. Buttons that do not fit their tool bar are hidden by Qt in its overflow
    // menu, so a button visible in its bar proves that there was room for it.
    const auto checkOpened = [&](const char* stored) {
        TfrmExecScript* again = Open();
        ASSERT_NE(again, nullptr) << stored;
        ASSERT_FALSE(again->parentWidget()->isMaximized()) << stored;
        const auto barOf = [&](QAction* a) { return again->tolCmd->actions().contains(a) ? again->tolCmd : again->tolOption; };
        const QList<QAction*> buttons = again->tolCmd->actions() + again->tolOption->actions();
        const auto shown = [&] {
            return std::all_of(buttons.begin(), buttons.end(),
                               [&](QAction* a) { return barOf(a)->widgetForAction(a)->isVisibleTo(again); });
        };
        const auto usable = [&] {
            return again->lstScript->width() >= 100 && again->pnlFile->width() >= 100 && again->lstFile->width() >= 90
                && again->lstScript->height() >= 60 && again->txtLog->height() >= 60;
        };
        // The layout needs some event processing to settle, so the condition is waited for as a
        // whole. The loop after it repeats the check button by button to name the one that is
        // missing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() && usable(); }, zqtest::kWaitMs))
            << stored << ": list " << again->lstScript->width() << "x" << again->lstScript->height() << ", files "
            << again->pnlFile->width() << ", log " << again->txtLog->height() << " in " << again->width() << "x"
            << again->height();
        for (QAction* a : buttons)
            EXPECT_TRUE(barOf(a)->widgetForAction(a)->isVisibleTo(again)) << stored << ": " << a->text().toStdString();
        for (QToolBar* bar : {again->tolCmd, again->tolOption}) {
            // The name Qt itself gives to the button that opens the overflow menu of a tool bar.
            // Some bars may not have one, so a null pointer is as good as a hidden button.
            auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            EXPECT_TRUE(!overflow || !overflow->isVisibleTo(again)) << stored << ": no overflow mark";
        }
        auto* select = again->pnlFile->findChild<QToolButton*>("btnSelect");
        ASSERT_NE(select, nullptr);
        EXPECT_TRUE(again->pnlFile->rect().contains(select->geometry())) << stored << ": ≪ stands whole";
        EXPECT_TRUE(again->pnlFile->rect().contains(again->cmbFolder->geometry())) << stored;
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    checkOpened("closed maximized");
    {
        // Has to come after the first check, whose window stores its own pane sizes as it closes
        // and would overwrite these. With 5000 in both directions the stored sizes exceed the
        // whole main window of 1400 by 900, so using them unchanged would push the file panel and
        // the log out of sight.
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSCRIPT", true));
        reg.WriteInteger("ListWidth", 5000);
        reg.WriteInteger("HeaderHeight", 5000);
    }
    checkOpened("5000 stored");
}

// The file view's captions, types and sizes are the shell's Chinese ones, none of the file-system
// model's English.
TEST_F(ExecScript, TheFileViewShowsItsColumnsInChinese)
{
    // 1500 bytes are about 1.46 KB and are shown as 2 KB, and 10 bytes as 1 KB: sizes are rounded
    // up to a whole unit. The second file has no extension, which gives the plain type name, and a
    // folder shows no size.
    Write("emp.sql", QByteArray(1500, 'a'));
    Write("README", QByteArray(10, 'b'));
    QDir(dir.path()).mkdir("sub");
    TfrmExecScript* w = Open();
    QAbstractItemModel* model = w->lstFile->model();
    QStringList captions;
    for (int i = 0; i < model->columnCount(); ++i)
        captions << model->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"名称", "大小", "类型", "修改日期"}));

    const QModelIndex root = w->lstFile->rootIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, zqtest::kWaitMs));
    // Keyed by the name so that the checks do not depend on how the view sorts its rows. The value
    // holds columns 1 to 3: size, type and date.
    QMap<QString, QStringList> rows;
    for (int r = 0; r < model->rowCount(root); ++r) {
        QStringList row;
        for (int c = 1; c < 4; ++c)
            row << model->index(r, c, root).data().toString();
        rows[model->index(r, 0, root).data().toString()] = row;
    }
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    const struct {
        const char* name;
        const char* size;
        const char* type;
    } cases[] = {{"emp.sql", "2 KB", "SQL 文件"}, {"README", "1 KB", "文件"}, {"sub", "", "文件夹"}};
    for (const auto& c : cases) {
        const QStringList row = rows.value(c.name);
        // value() gives an empty list for a name that is not shown; the assertion stops there,
        // before the elements are accessed.
        ASSERT_EQ(row.size(), 3) << c.name;
        EXPECT_EQ(row[0], c.size) << c.name;
        EXPECT_EQ(row[1], c.type) << c.name;
        EXPECT_TRUE(row[2].startsWith(today)) << c.name << ": " << row[2].toStdString();
    }
}

// Every text of the file view is drawn whole, at the size the window opens with, maximized and
// narrowed by the user: the names (Chinese ones too) beside their icons, the dates to the minute,
// the sizes in the unit that fits them. The names come first: a view too narrow for every column
// shows them and scrolls sideways to the others.
TEST_F(ExecScript, EveryNameDateAndSizeIsDrawnWholeAtEverySize)
{
    // The first four names become files and the last one a folder; with the dump that makes the
    // six rows awaited below. The check lambda refers to this list itself and not to a copy, so
    // the name appended later is known to it as well.
    QStringList names = {"create_tables.sql", "月度报表_各部门.sql", "emp_salary_update_2026.sql", "README", "old"};
    for (const QString& name : names.mid(0, 4))
        Write(name, QByteArray("SELECT 1 FROM DUAL;\n"));
    QDir(dir.path()).mkdir(names.last());
    // A dump of 800 MB (sparse: nothing is written).
    const QString dump = Write("full_dump.sql", QByteArray());
    ASSERT_EQ(::truncate(QFile::encodeName(dump).constData(), qint64(800) << 20), 0);
    TfrmExecScript* w = Open();
    ASSERT_NE(w, nullptr);
    QTreeView* view = w->lstFile;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 6; }, zqtest::kWaitMs));

    // The width the style leaves a cell's text when it draws the cell: its rectangle less the
    // icon and the margins.
    const auto textRoom = [&](const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        option.widget = view;
        option.index = index;
        option.text = index.data().toString();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.decorationPosition = QStyleOptionViewItem::Left;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.icon = icon;
            const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
            option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
        }
        const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
        return text.width() - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    };
    // True when the texts of the column fit in the rows present at the moment. An empty folder
    // would give true as well, so the callers wait for the expected number of rows first.
    const auto whole = [&](int column) {
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, column, root);
            if (view->fontMetrics().horizontalAdvance(index.data().toString()) > textRoom(index))
                return false;
        }
        return true;
    };
    // namesInSight is false for the states in which a name can be wider than the view itself. The
    // text must still fit its column there, but the cell need not lie inside the viewport.
    const auto check = [&](const char* size, bool namesInSight) {
        // The columns are fitted once the rows and the width have settled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole(0) && whole(1) && whole(3); }, zqtest::kWaitMs)) << size;
        const QFontMetrics fm = view->fontMetrics();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex name = model->index(row, 0, root);
            const QString shown = name.data().toString();
            EXPECT_TRUE(names.contains(shown) || shown == "full_dump.sql") << shown.toStdString();
            EXPECT_LE(fm.horizontalAdvance(shown), textRoom(name)) << size << ": " << shown.toStdString();
            view->scrollTo(name);
            if (namesInSight) {
                EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(name)))
                    << size << ": " << shown.toStdString() << " in sight";
            }
            const QModelIndex date = model->index(row, 3, root);
            const QDateTime modified = QFileInfo(dir.path() + "/" + shown).lastModified();
            EXPECT_EQ(date.data().toString(), modified.toString("yyyy/MM/dd HH:mm")) << shown.toStdString();
            EXPECT_LE(fm.horizontalAdvance(date.data().toString()), textRoom(date)) << size << ": " << shown.toStdString();
            const QModelIndex bytes = model->index(row, 1, root);
            EXPECT_LE(fm.horizontalAdvance(bytes.data().toString()), textRoom(bytes)) << size << ": " << shown.toStdString();
            // Scrolled to, the date stands whole in the view.
            view->scrollTo(date);
            EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(date)))
                << size << ": the date of " << shown.toStdString();
        }
        // Undoes the scrolling to the dates, so that the last expectation sees the view as the
        // user finds it and the next check starts from the left.
        view->horizontalScrollBar()->setValue(0);
        const QModelIndex first = model->index(0, 0, root);
        EXPECT_EQ(view->visualRect(first).left(), 0) << size << ": the names at the left edge";
    };
    // The row of the dump depends on the sorting, so the model is asked for it by path. The file
    // has 838,860,800 bytes, which is exactly 800 MB in units of 1024.
    const QModelIndex dumpRow = static_cast<const QFileSystemModel*>(model)->index(dump);
    EXPECT_EQ(model->index(dumpRow.row(), 1, root).data().toString(), "800 MB");

    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_FALSE(sub->isMaximized());
    ASSERT_LT(view->width(), 400) << "the size it opens with leaves the files half the window";
    check("first size", true);
    // A script written while the window is open, with the longest name yet.
    names << "monthly_report_of_every_department.sql";
    Write(names.last(), QByteArray("SELECT 1 FROM DUAL;\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 7; }, zqtest::kWaitMs));
    check("a file come", false);
    sub->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->width() > 400; }, zqtest::kWaitMs));
    // Room to spare goes to the names: no empty room beside the columns.
    QHeaderView* header = view->header();
    // The length of the header is the sum of the column widths. If it were less than the viewport,
    // there would be empty space to the right of the last column.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->length() >= view->viewport()->width(); }, zqtest::kWaitMs))
        << header->length() << " of " << view->viewport()->width();
    check("maximized", true);
    sub->showNormal();
    // At this size the view is under 200 pixels wide, too little for the columns side by side, so
    // reaching the dates depends on scrolling sideways.
    sub->resize(360, 260);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->width() < 200; }, zqtest::kWaitMs));
    check("narrowed", false);
}

// Closed and opened again, on the same folder or a deep one, the window has the panes it was
// closed with: the kept sizes do not creep at each opening.
TEST_F(ExecScript, OpenedAgainItHasThePanesItWasClosedWith)
{
    // Two folders that hold the same script.
    const QString near = dir.path() + "/s";
    const QString deep = dir.path() + "/project_scripts_of_the_finance_department/released_versions_2026/"
                                      "database_changes_for_the_monthly_report/各部门的月度报表脚本";
    for (const QString& folder : {near, deep}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile script(folder + "/a.sql");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("SELECT 1 FROM DUAL;\n");
    }
    QList<QList<QSize>> opened;
    // Three openings on the same folder would add up even a growth of one pixel at a time. The
    // deep folder comes last, with a path far longer than the folder box, to show that the text of
    // the box does not widen its pane.
    for (const QString& folder : {near, near, near, deep}) {
        zqOption.ScrExecDir = folder;
        TfrmExecScript* w = Open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->cmbFolder->currentText() == QDir::toNativeSeparators(folder); }, zqtest::kWaitMs))
            << w->cmbFolder->currentText().toStdString();
        QCoreApplication::processEvents();
        opened << QList<QSize>{w->parentWidget()->size(), w->lstScript->size(), w->lstFile->size(), w->txtLog->size()};
        w->parentWidget()->close();
        // The window must have left the child windows before the next pass: by then it has been
        // closed completely, and Open() cannot find it again in place of the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->ChildWindows().contains(w); }, zqtest::kWaitMs));
    }
    // The openings are compared with the first and not with the one before, so a slow drift cannot
    // hide in small steps.
    for (qsizetype i = 1; i < opened.size(); ++i)
        EXPECT_EQ(opened[i], opened[0]) << "opening " << i + 1 << ": window, script list, file view, log";
}

// A script written over in place (no file comes or goes, so the folder reports nothing) shows its
// new date once the window is active again.
TEST_F(ExecScript, AScriptWrittenOverInPlaceShowsItsNewDateWhenTheWindowIsActiveAgain)
{
    const QString path = Write("emp.sql", QByteArray("SELECT 1 FROM DUAL;\n"));
    {
        // The file needs to be open for its time to be set. The block closes it again before the
        // window reads the folder.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(10, 0)), QFileDevice::FileModificationTime));
    }
    TfrmExecScript* w = Open();
    ASSERT_NE(w, nullptr);
    QAbstractItemModel* model = w->lstFile->model();
    const QModelIndex root = w->lstFile->rootIndex();
    const auto date = [&] { return model->index(0, 3, root).data().toString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 1 && date() == "2001/02/03 10:00"; }, zqtest::kWaitMs))
        << date().toStdString();
    // Gives the view a current row, so that the end of the test can tell a refreshed entry from a
    // view that was rebuilt and lost its place.
    w->lstFile->setCurrentIndex(model->index(0, 0, root));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_GT(file.write("SELECT 2 FROM DUAL;\n"), 0);
    file.close();
    // Goes to the connection window and back, because the refresh depends on the script window
    // becoming active, and it is active already after Open().
    main->ShowChildWindow(conn);
    main->ShowChildWindow(w);
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    EXPECT_TRUE(QTest::qWaitFor([&] { return date().startsWith(today); }, zqtest::kWaitMs)) << date().toStdString();
    EXPECT_EQ(w->lstFile->currentIndex(), model->index(0, 0, root)) << "the view keeps its place";
    EXPECT_EQ(w->Folder(), dir.path());
}

// The list never reads a file to draw it: a named pipe, /proc/kmsg or a slow mount would hold
// the window's thread for as long as the read does.
TEST_F(ExecScript, TheFileViewAnswersOnFoldersOfSpecialFiles)
{
    Write("a.sql", QString("A"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/pipe.sql").constData(), 0600), 0);
    TfrmExecScript* w = Open();
    QFileSystemModel* model = w->FFileModel;
    for (const QString& folder : {dir.path(), QString("/proc")}) {
        // The first folder has a pipe next to an ordinary file, the second is /proc, with files
        // whose contents the kernel makes up or holds back. A blocked read would stop the test
        // itself, so the time limit has to come from outside.
        const zqtest::Watchdog watchdog("the script window on " + folder.toStdString(), std::chrono::minutes(2));
        // Typed into the folder box.
        w->cmbFolder->lineEdit()->clear();
        QTest::keyClicks(w->cmbFolder->lineEdit(), folder);
        QTest::keyClick(w->cmbFolder->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(w->Folder(), folder);
        // Until every entry has its type, the window keeps answering.
        const QModelIndex root = model->index(folder);
        // Done when there are rows and none of them lacks its type. Without the check for rows, a
        // folder not yet read would count as finished at once.
        const auto typed = [&] {
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->type(model->index(r, 0, root)).isEmpty())
                    return false;
            return model->rowCount(root) > 0;
        };
        // Measures the longest time the window's thread went without answering while the types
        // were being filled in. A negative result is treated as a failure of the wait itself.
        const qint64 silence = zqtest::LongestSilence(typed);
        ASSERT_GE(silence, 0) << folder.toStdString();
        // A read that blocks never returns (the watchdog ends the run); the bound is far above the
        // pauses of a busy machine.
        EXPECT_LT(silence, 10000) << folder.toStdString();
    }
    const QModelIndex version = model->index("/proc/version", 2);
    ASSERT_TRUE(version.isValid());
    EXPECT_EQ(version.data().toString(), "文件");
    EXPECT_EQ(model->type(version), "文件") << "the type the list sorts by";
}

// The sizes 300, 10 and 200 give b, c, a upwards, an order that differs from that of the names
// either way round, so sorting by name cannot pass for sorting by size.
TEST_F(ExecScript, FileViewSortDirectionsAreSharedByEveryWindow)
{
    Write("a.sql", QByteArray(300, 'a'));
    Write("b.sql", QByteArray(10, 'b'));
    Write("c.sql", QByteArray(200, 'c'));
    TfrmExecScript* w = Open();
    QFileSystemModel* model = w->FFileModel;
    const QModelIndex root = model->index(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, zqtest::kWaitMs));
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < model->rowCount(root); ++i)
            out << model->index(i, 0, root).data().toString();
        return out;
    };
    // Each click on a column reverses its order, and a second window goes on from there.
    const QStringList up{"b.sql", "c.sql", "a.sql"}; // by size
    const QStringList down{"a.sql", "c.sql", "b.sql"};
    // Column 1 is the size. The direction is state shared by the windows, so earlier use may have
    // left it either way; the test accepts both as a start and demands just that the following
    // clicks alternate.
    w->lstFileColumnClick(1);
    const QStringList first = names();
    ASSERT_TRUE(first == up || first == down) << first.join(",").toStdString();
    w->lstFileColumnClick(1);
    EXPECT_EQ(names(), first == up ? down : up);
    w->lstFileColumnClick(1);
    EXPECT_EQ(names(), first);
    TfrmExecScript* other = Open();
    ASSERT_NE(other, w);
    const QModelIndex otherRoot = other->FFileModel->index(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->FFileModel->rowCount(otherRoot) == 3; }, zqtest::kWaitMs));
    // The fourth click in total. The third brought back the first order, so this one has to give
    // the opposite: if the first click sorted upwards, the largest file, a.sql, now leads. A
    // direction kept per window would begin anew here.
    other->lstFileColumnClick(1);
    EXPECT_EQ(other->FFileModel->index(0, 0, otherRoot).data().toString(), first == up ? "a.sql" : "b.sql")
        << "the direction state is shared";
}

TEST_F(ExecScript, TheListIsEditedAndOpenedWithTheKeyboard)
{
    const QString a = Write("a.sql", QString("A"));
    const QString b = Write("b.sql", QString("B"));
    const QString c = Write("c.sql", QString("C"));
    const QString launcher = Write("x.desktop", QString("[Desktop Entry]"));
    const QString program = Write("run.sh", QString("#!/bin/sh"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeUser);
    TfrmExecScript* w = Open();
    Add(w, {a, b, c});
    QListWidget* list = w->lstScript;
    list->setFocus();
    EXPECT_FALSE(w->actUp->isEnabled());
    // The third entry, c, is moved from here on. It stays selected as it moves, so two steps bring
    // it to the top, the third changes nothing, and the keys below move the same entry down and up
    // again.
    list->setCurrentRow(2);
    EXPECT_TRUE(w->actUp->isEnabled());
    w->actUp->trigger();
    w->actUp->trigger();
    w->actUp->trigger(); // at the top: nothing
    EXPECT_EQ(List(w), QStringList({c, a, b}));
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(List(w), QStringList({a, c, b}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(List(w), QStringList({c, a, b}));
    w->actDown->trigger();
    EXPECT_EQ(List(w), QStringList({a, c, b}));
    list->selectAll();
    EXPECT_FALSE(w->actUp->isEnabled()) << "only with one entry selected";
    EXPECT_FALSE(w->actDown->isEnabled());

    // Reduces the selection to the first entry; with the three still selected from above, Delete
    // would not be a test of removing one.
    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(List(w), QStringList({c, b}));
    EXPECT_EQ(list->currentRow(), 0) << "the keyboard goes on where the entry was";

    // Enter opens regular files that run nothing; anything else is refused by name.
    QList<QUrl> opened;
    // Puts a recorder in place of the desktop's opener, so that no program is started on the
    // machine running the test and the addresses handed over can be compared.
    const TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    list->clear();
    // One ordinary script and three entries that must be refused: a desktop launcher, an
    // executable file and a folder. That is why three answers are queued below.
    Add(w, {a, launcher, program, dir.path()});
    list->selectAll();
    DialogResponder r;
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    QTest::keyClick(list, Qt::Key_Return);
    // Put back before the assertions, since a failed ASSERT leaves the function at once and the
    // recorder refers to a local variable.
    SetShellOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(a)}));
    ASSERT_EQ(r.Count(), 3);
    QStringList refused;
    for (int i = 0; i < 3; ++i)
        refused << r.Asked(i).text;
    // The path of the folder is also the beginning of the other two paths, so it is searched for
    // together with the closing bracket that follows it in the message.
    EXPECT_TRUE(refused.filter(dir.path() + " ]").size() == 1);
    EXPECT_TRUE(refused.filter(launcher).size() == 1);
    EXPECT_TRUE(refused.filter(program).size() == 1);
}

// The window is opened for one connection and then moved to another through its box. From then on
// its title, its runs and its lifetime belong to the second one, while the first stays open.
TEST_F(ExecScript, TheConnectionBoxChoosesTheSessionTheScriptsRunOn)
{
    TfrmExecScript* w = Open();
    const QString a = Write("a.sql", QString("CREATE TABLE A (X NUMBER)\n"));
    w->AddScripts({a});
    auto* second = new TfrmObject("ORCL", "SYSTEM", "manager", 0);
    zqtest::WaitForTree(second);
    // The new connection is added to the choices but not chosen: the window keeps running on the
    // session it had until the user picks another.
    EXPECT_EQ(w->cmbDBName->count(), 2) << "refilled when the connection came";
    EXPECT_EQ(w->cmbDBName->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(w->OwnerForm(), conn->Session());

    w->cmbDBName->setCurrentIndex(1);
    EXPECT_EQ(w->OwnerForm(), second->Session());
    EXPECT_EQ(w->windowTitle(), "执行脚本 - SYSTEM @ ORCL");
    // The task caption is cut after twelve characters: SCOTT @ ORCL has exactly twelve and is
    // shown whole, while SYSTEM @ ORCL has thirteen and loses its last letter to the ellipsis.
    EXPECT_EQ(w->TaskCaption(), "SYSTEM @ ORC…");
    Run(w, false, false);
    const int session = server.Calls().back().session;
    EXPECT_EQ(server.Calls().back().sql, "CREATE TABLE A (X NUMBER)");
    // Sessions are numbered from 1 and the list of logons from 0. The assertion protects the
    // subtraction in the next step, where a 0 would turn into a huge unsigned index.
    ASSERT_GE(session, 1);
    EXPECT_EQ(server.Logons().at(size_t(session - 1)).user, "SYSTEM") << "the main session of the chosen connection";

    // Its connection window closes: so does the window.
    QPointer<TfrmExecScript> guard(w);
    second->parentWidget()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, zqtest::kWaitMs));

    // 执行脚本 needs a connection.
    EXPECT_TRUE(A("actViewScript")->isEnabled());
    conn->parentWidget()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !A("actViewScript")->isEnabled(); }, zqtest::kWaitMs));
}

// Two things that belong to the window itself: its menu, which is in the main menu bar while the
// window is the active one, and its pane sizes, which are written to the registry on closing and
// read on opening.
TEST_F(ExecScript, MenuAndLayoutAreTheWindowsOwn)
{
    TfrmExecScript* w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(main->menuBar()->actions().contains(w->mnuTool->menuAction())) << "merged while active";
    // Counts the top-level menus that use the letter O as their shortcut. With two of them Alt+O
    // would just move between the menus and not open one.
    int altO = 0;
    for (QAction* menu : main->menuBar()->actions())
        altO += menu->text().contains("(&O)");
    EXPECT_EQ(altO, 1) << "Alt+O reaches 执行(&E) unambiguously";
    EXPECT_EQ(w->mnuTool->title(), "执行脚本(&O)");
    EXPECT_TRUE(w->mnuTool->actions().contains(w->actExec));
    main->ShowChildWindow(conn);
    EXPECT_FALSE(main->menuBar()->actions().contains(w->mnuTool->menuAction()));
    main->ShowChildWindow(w);
    EXPECT_TRUE(main->menuBar()->actions().contains(w->mnuTool->menuAction()));

    w->spl1->setSizes({120, 300});
    w->spl2->setSizes({90, 400});
    // The sizes are read back rather than assumed, because a splitter adapts the requested values
    // to the room it has and to the minimum sizes of its panes.
    const int header = w->spl1->sizes()[0];
    const int list = w->spl2->sizes()[0];
    w->close();
    QTest::qWait(10);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSCRIPT", false));
    EXPECT_EQ(reg.GetInteger("HeaderHeight", 0), header);
    EXPECT_EQ(reg.GetInteger("ListWidth", 0), list);
    EXPECT_GT(reg.GetInteger("Width", 0), 0);
    // A height below what the splitter allows, written after the window has closed and stored its
    // own. The window opened next has to raise it to at least 30.
    reg.WriteInteger("HeaderHeight", 5);
    reg.CloseKey();
    TfrmExecScript* again = Open();
    EXPECT_GE(again->spl1->sizes()[0], 30) << "never below the splitter's minimum";
}

} // namespace
