// The load test window on the scripted test server: its grid, the run of its workers on their own
// connections with a clock the test moves, the first error, cancel and close while workers are
// blocked in the server, one run at a time, and a DBA's statistics.

#include "monitor/fdbtest.h"

#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqtextfile.h"
#include "monitor/monitorfixture.h"
#include "monitor/zqdbtest.h"
#include "monitor/zqdbtestrun.h"
#include "support/dialogresponder.h"
#include "support/hostilesql.h"
#include "support/watchdog.h"
#include "support/zqtest.h"

#include "platform/zqmodule.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValueAxis>
#include <sys/stat.h>
#include <utility>

namespace {

// Drives the load test window through its own controls and plays both timers by hand. A test opens
// the window, types commands, sets the session count and spacing, triggers actExec, then calls
// SessionTick to start a worker and StatTick to take a reading. Time stands still until the test
// assigns `now`, but the workers run on their own, so a wait on DoneCount, WaitingCalls or
// WorkersAlive must come between starting them and checking what they did. Dialog answers have to
// be queued before the action that opens the dialog. The DBA fixture at the end adds lock waits
// and system statistics to the same steps.
class LoadTest : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        // The option is a program-wide variable that the window reads when it opens and writes
        // when a run is started, so each test resets it here. The values are sessions, spacing in
        // seconds, other user, its password, and whether errors are ignored.
        DBTestOption = TDBTestOption{10, 0, QString(), QString(), true};
        server.On("SELECT X FROM T").Returns("X NUMBER", {{1}});
    }
    TfrmDBTest* Open()
    {
        // A test may open the window more than once on the same connection. The logon and session
        // counts checked later rely on this: the window's connection counts as one, the rest
        // belong to workers.
        if (!connection)
            Connect();
        A("actToolDBTest")->trigger();
        TfrmDBTest* f = Active<TfrmDBTest>();
        // The lambda reads the fixture's field at each call, so assigning `now` is enough to move
        // the run's time. The null check leaves the failure to the caller, which asserts on the
        // returned pointer.
        if (f)
            f->Run()->SetClock([this] { return now; }, true);
        return f;
    }
    // Types the commands into the grid as a user does, row by row.
    static void Type(TfrmDBTest* f, const QStringList& commands)
    {
        // RowCount is read again for each command because typing into the last row appends a new
        // empty one. Starting from the header and one empty row, three commands go to rows 1, 2
        // and 3 and leave row 4 empty.
        for (const QString& c : commands)
            f->grdCommand->SetEditText(1, f->grdCommand->RowCount() - 1, c);
    }
    // The values go into the controls, not into DBTestOption; the option takes them over when
    // actExec is triggered. The spacing is in seconds, while the clock counts milliseconds.
    static void Settings(TfrmDBTest* f, int sessions, int span, bool ignore)
    {
        f->txtSesCount->SetValueInt(sessions);
        f->spnTime->setValue(span);
        f->chkError->setChecked(ignore);
    }
    static QString Log(TfrmDBTest* f) { return f->txtLog->text(); }
    // A run can be finished or cancelled while its worker threads are still winding up, so tests
    // call this before they look at closed sessions or re-enabled controls. It returns false on a
    // timeout, so the result has to be checked.
    static bool WaitEnded(TfrmDBTest* f)
    {
        return QTest::qWaitFor([f] { return !f->Run()->WorkersAlive(); }, zqtest::kWaitMs);
    }
    // One entry is returned for each time the server received exactly this text, so the size is
    // the number of executions. Leftovers such as a final ";" or a leading comment would make the
    // match fail.
    QStringList Texts(const QString& sql) const
    {
        QStringList out;
        for (const QString& s : server.Statements())
            if (s == sql)
                out << s;
        return out;
    }

    // Milliseconds. Elapsed time is the difference from the moment the run starts its clock, so
    // the starting value of 1000 has no weight of its own.
    qint64 now = 1000;
};

// A line of the chart as the chart module drew it: 0 the finished sessions, 1 the lock waits.
const QLineSeries* Line(TfrmDBTest* f, int line)
{
    auto* view = f->findChild<QChartView*>("chtPerform");
    // An index past the last series yields null from value(), and qobject_cast passes null
    // through, so a missing view and a missing line look the same to the callers.
    return view ? qobject_cast<QLineSeries*>(view->chart()->series().value(line)) : nullptr;
}

QList<QPointF> PointsOf(TfrmDBTest* f, int line)
{
    const QLineSeries* s = Line(f, line);
    // ADD_FAILURE records the fault without leaving the function; the empty list returned then
    // makes the caller's comparison fail too, instead of crashing on a null series.
    if (!s)
        ADD_FAILURE() << "no chart line " << line;
    return s ? s->points() : QList<QPointF>();
}

bool LocksCharted(TfrmDBTest* f)
{
    const QLineSeries* s = Line(f, 1);
    // False covers both a lock series that is hidden and one that does not exist.
    return s && s->isVisible();
}

TEST_F(LoadTest, TheGridNumbersItsCommandsButNeverTheEmptyLastRow)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "DB负荷测试 - SCOTT @ ORCL");
    TzqStringGrid* g = f->grdCommand;
    // An empty grid has two rows: the header and the blank row that takes the next command.
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(0, 1), "");
    EXPECT_FALSE(f->actExec->isEnabled());
    EXPECT_FALSE(f->mnuOutputScript->isEnabled());
    Type(f, {"A", "B", "C"});
    EXPECT_EQ(g->RowCount(), 5);
    // Cols includes the header at index 0, and mid(1) drops it. The last row stays without a
    // number because it holds no command yet.
    EXPECT_EQ(g->Cols(0).mid(1), (QStringList{"1", "2", "3", ""}));
    EXPECT_TRUE(f->actExec->isEnabled());
    EXPECT_TRUE(f->mnuOutputScript->isEnabled());
    EXPECT_FALSE(f->mnuOutputExcel->isEnabled());

    // Deleting the last row only clears it; another row goes.
    g->SetRow(4);
    g->SetEditText(1, 4, "");
    f->btnDelete->trigger();
    EXPECT_EQ(g->RowCount(), 5);
    // Row 2 holds "B". Once it is gone "C" moves up and is renumbered from 3 to 2, so the numbers
    // follow the position and are not kept with the command.
    g->SetRow(2);
    f->btnDelete->trigger();
    EXPECT_EQ(g->Cols(1).mid(1), (QStringList{"A", "C", ""}));
    EXPECT_EQ(g->Cols(0).mid(1), (QStringList{"1", "2", ""}));
    g->SetRow(1);
    f->btnInsert->trigger();
    EXPECT_EQ(g->Cols(1).mid(1), (QStringList{"", "A", "C", ""}));
    EXPECT_EQ(g->Cols(0).mid(1), (QStringList{"1", "2", "3", ""}));
    // The blank row inserted at the top has a number but yields no command, and the others keep
    // their grid rows: "A" is reported at 2 and "C" at 3. Error messages name these rows, so the
    // numbering must not close the gap.
    EXPECT_EQ(f->Commands(), (QList<std::pair<int, QString>>{{2, "A"}, {3, "C"}}));

    // Clearing asks first; No keeps the commands.
    DialogResponder r;
    // Answers are used up in the order they are queued: the first click on btnClear gets No, the
    // second gets Yes.
    r.Answer(IDNO).Answer(IDYES);
    f->btnClear->trigger();
    EXPECT_EQ(r.Asked(0).text, "确定删除所有的命令吗？");
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_EQ(f->Commands().size(), 2);
    f->btnClear->trigger();
    EXPECT_TRUE(f->Commands().isEmpty());
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_FALSE(f->actExec->isEnabled());
}

TEST_F(LoadTest, TheUserFieldsFollowTheOptionAndTheChoice)
{
    // This has to come before Open(), since the fields are filled from the option as the window
    // opens. A user name in the option is what selects rdoOtherUser.
    DBTestOption = TDBTestOption{4, 2, "HR", "secret", false};
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->txtSesCount->text(), "4");
    EXPECT_EQ(f->spnTime->value(), 2);
    EXPECT_FALSE(f->chkError->isChecked());
    EXPECT_TRUE(f->rdoOtherUser->isChecked());
    EXPECT_EQ(f->txtUserID->text(), "HR");
    EXPECT_EQ(f->txtPassword->text(), "secret");
    EXPECT_EQ(f->txtPassword->echoMode(), QLineEdit::Password);
    f->rdoCurrentUser->setChecked(true);
    EXPECT_TRUE(f->txtUserID->text().isEmpty());
    EXPECT_TRUE(f->txtPassword->text().isEmpty());
    EXPECT_FALSE(f->txtUserID->isEnabled());
    EXPECT_FALSE(f->txtPassword->isEnabled());
}

TEST_F(LoadTest, ImportInsertsAboveTheCurrentRowAndAnUnreadableFileChangesNothing)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("load.sql");
    {
        // The inner block closes the file, and so flushes it, before the import reads it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The "/" lines separate the commands, while the ";" inside the BEGIN block does not. The
        // block therefore arrives as one command, with its line feeds turned into CR LF as the
        // grid holds them.
        file.write("SELECT X FROM T\n/\nBEGIN\n  NULL;\nEND;\n/\n");
    }
    // Scripts are read in the encoding of the option.
    const int encoding = zqOption.Encoding;
    // The encoding is a global too. The guard puts it back on every way out, including the early
    // return of a failed ASSERT.
    const auto restore = qScopeGuard([encoding] { zqOption.Encoding = encoding; });
    zqOption.Encoding = 2;
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"LAST"});
    // With row 1 current, both imported commands go in above "LAST", which moves from row 1 to row
    // 3.
    f->grdCommand->SetRow(1);
    f->ImportFile(script);
    EXPECT_EQ(f->grdCommand->Cols(1).mid(1), (QStringList{"SELECT X FROM T", "BEGIN\r\n  NULL;\r\nEND;", "LAST", ""}));
    EXPECT_EQ(f->grdCommand->Cols(0).mid(1), (QStringList{"1", "2", "3", ""}));

    const QStringList before = f->grdCommand->Cols(1);
    // A trace and a script are told apart by the file name, so both suffixes are tried; each has
    // to throw before it touches the grid.
    EXPECT_THROW(f->ImportFile(dir.filePath("gone.trc")), EzqError);
    EXPECT_THROW(f->ImportFile(dir.filePath("gone.sql")), EzqError);
    EXPECT_EQ(f->grdCommand->Cols(1), before);
}

// 读取脚本 on a named pipe nobody writes to (a script or a trace by its name) or on a device that
// never ends: a message names the file at once and the commands stay as they were.
TEST_F(LoadTest, ImportRefusesPipesAndDevices)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("pipe.sql"), trace = dir.filePath("pipe.trc");
    for (const QString& pipe : {script, trace})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"LAST"});
    const QStringList before = f->grdCommand->Cols(1);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {script, "文件“" + script + "”不是普通文件（命名管道），无法读取。"},
        {trace, "无法读取文件 " + trace + "。"},
        {"/dev/zero", "文件“/dev/zero”不是普通文件（设备），无法读取。"},
    };
    for (const auto& c : cases) {
        DialogResponder r;
        {
            // Opening a pipe for reading blocks until somebody opens it for writing, and reading
            // /dev/zero never reaches an end. Either would hang the test's own thread, where a
            // qWaitFor timeout could not fire, hence the separate time limit around the import.
            const zqtest::Watchdog watchdog("importing " + c.path.toStdString(), std::chrono::seconds(60));
            r.AnswerWith([&](QDialog& d) {
                static_cast<QFileDialog&>(d).selectFile(c.path);
                // done() closes the dialog with the result directly. accept() would first run the
                // file dialog's own checks on the chosen name, and the path might not reach the
                // window.
                d.done(QDialog::Accepted);
            });
            r.Answer(IDOK);
            f->btnTrace->trigger();
        }
        // Two dialogs are expected, the file dialog and the message. The ASSERT also guards the
        // Asked(1) below it.
        ASSERT_EQ(r.Count(), 2) << c.path.toStdString();
        EXPECT_EQ(r.Asked(1).text, c.message);
        EXPECT_EQ(f->grdCommand->Cols(1), before);
    }
    // Still answering: a command can be typed after them.
    Type(f, {"NEXT"});
    EXPECT_EQ(f->grdCommand->Cols(1).mid(1), QStringList({"LAST", "NEXT", ""}));
}

TEST_F(LoadTest, TheScriptOutputRefusesCommandsThatWouldNotReadBackAndRoundTripsTheRest)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("DBTEST.sql");
    zqOption.ExcelDir = dir.path();
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    // The helper brings its own responder for the one question, so it can also be called further
    // down while the test's own responder is still alive.
    const auto clear = [f] {
        DialogResponder r;
        r.Answer(IDYES);
        f->btnClear->trigger();
    };
    // Each of these would change how the script splits when it is read again. An open comment or
    // quote would swallow the COMMIT that follows, and a line holding just "/", even with a blank
    // before it, would cut one command into two.
    const struct {
        QString command, message;
    } refused[] = {
        {"SELECT 1 /* note", "命令NO:2 无法输出到脚本：注释没有结束，后面的命令会被它吞掉。"},
        {"SELECT 'it FROM DUAL", "命令NO:2 无法输出到脚本：引号没有闭合，后面的命令会被它吞掉。"},
        {"SELECT \"X FROM DUAL", "命令NO:2 无法输出到脚本：引号没有闭合，后面的命令会被它吞掉。"},
        {"SELECT 1 FROM DUAL\r\n /\r\nSELECT 2 FROM DUAL", "命令NO:2 无法输出到脚本：其中单独一行的“/”会把它分成两个命令。"},
        {"SELECT q'\r\n[x]' FROM DUAL", "命令NO:2 无法输出到脚本：行末的 q' 缺少分隔符。"},
    };
    for (const auto& c : refused) {
        clear();
        Type(f, {"SELECT X FROM T", c.command, "COMMIT"});
        // The focus is put on row 3 first, so finding row 2 current afterwards proves that the
        // refusal moved it.
        f->grdCommand->FocusCell(1, 3);
        DialogResponder r; // no file dialog: the refusal comes first
        r.Answer(IDOK);
        f->mnuOutputScript->trigger();
        EXPECT_EQ(r.Asked(0).text, c.message);
        EXPECT_EQ(f->grdCommand->Row(), 2) << "the refused command is the current row";
        EXPECT_FALSE(QFile::exists(file));
    }

    // Whatever is saved reads back as the same commands; a last "/" line only ends its command.
    QStringList typed{"UPDATE T SET A = 1\r\n/", "REM it's\r\nSELECT 1 FROM DUAL", "SELECT q'[\r\n/\r\n]' FROM DUAL"};
    // The grid holds CR LF line ends and the import produces them as well, so the shared samples
    // are converted before they are typed; otherwise the comparison would fail on line ends alone.
    for (const zqtest::THostileScript& c : zqtest::HostileScripts())
        for (const QString& statement : c.Written())
            typed << QString(statement).replace("\n", "\r\n");
    QStringList expected = typed;
    expected[0] = "UPDATE T SET A = 1";
    clear();
    Type(f, typed);
    DialogResponder r;
    r.AnswerWith([file](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(file);
        d.accept();
    });
    r.Answer(IDOK);
    f->mnuOutputScript->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "已经输出到脚本。");
    clear();
    f->ImportFile(file);
    QStringList read;
    for (const auto& [row, text] : f->Commands())
        read << text;
    EXPECT_EQ(read, expected);
}

// The script reads back as the same commands under every option: what GBK lacks goes out in
// UTF-8 with its mark when the user agrees (never as "?"), UTF-16 with its mark.
TEST_F(LoadTest, TheScriptOutputKeepsEveryCharacterUnderEveryOption)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("DBTEST.sql");
    zqOption.ExcelDir = dir.path();
    const int encoding = zqOption.Encoding;
    const auto restore = qScopeGuard([encoding] { zqOption.Encoding = encoding; });
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    const QStringList commands{"INSERT INTO T VALUES ('Trương', 'Hương')", "UPDATE T SET SEX = '女' -- ✔"};
    for (const int option : {0, 1, 2, 3, 4}) {
        zqOption.Encoding = option;
        // A file left from the previous option could satisfy the checks below, and the save dialog
        // would ask about overwriting it, which would use up an answer meant for another question.
        QFile::remove(file);
        {
            DialogResponder r;
            r.Answer(IDYES);
            f->btnClear->trigger();
        }
        Type(f, commands);
        DialogResponder r;
        r.AnswerWith([file](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            d.accept();
        });
        // Option 0 cannot hold these characters, so one more question comes between the file
        // dialog and the final message. The order of the queued answers has to match: file dialog,
        // question, message.
        if (option == 0)
            r.Answer(IDYES); // save in UTF-8
        r.Answer(IDOK);
        f->mnuOutputScript->trigger();
        if (option == 0) {
            EXPECT_EQ(r.Asked(1).text, TextFileWidenQuestion(file));
        }
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Neither command contains a question mark, so one in the file could only stand for a
        // character lost in the conversion.
        EXPECT_FALSE(bytes.contains('?')) << option;
        // After the user agrees, option 0 ends up as UTF-8 with its mark. Options 3 and 4 carry
        // the mark of their own encoding, and 1 and 2 are not checked for one.
        if (option == 0 || option >= 3) {
            const zq::TextEncoding& marked = option == 0 ? zq::TextEncoding::of(zq::TextEncoding::Utf8) : GetTextEncoding();
            EXPECT_TRUE(bytes.startsWith(marked.preamble())) << option;
        }
        {
            DialogResponder clear;
            clear.Answer(IDYES);
            f->btnClear->trigger();
        }
        f->ImportFile(file);
        QStringList read;
        for (const auto& [row, text] : f->Commands())
            read << text;
        EXPECT_EQ(read, commands) << option;
    }
}

TEST_F(LoadTest, BadSettingsAreRefusedWithAMessageAndFocus)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"SELECT X FROM T"});
    Settings(f, 0, 0, true);
    DialogResponder r;
    r.Answer(IDOK);
    f->actExec->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "请输入0以上的整数作为连接数。");
    EXPECT_TRUE(f->txtSesCount->hasFocus());
    EXPECT_FALSE(f->Run()->Running());
    EXPECT_TRUE(f->pnlExec->isHidden());
    // The settings are kept even so.
    EXPECT_EQ(DBTestOption.Session, 0);
}

TEST_F(LoadTest, SessionsStartAtTheSpacingAndTheChartAddsAPointASecond)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    // The apostrophe in the REM line has no partner. Were the line not recognised as a remark, it
    // would open a literal and hide the real command behind it.
    Type(f, {"SELECT X FROM T", "-- header\r\nREM don't run this twice\r\nUPDATE T SET A = 1;\r\n/"});
    Settings(f, 3, 3, false);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    ASSERT_TRUE(run->Running());
    EXPECT_FALSE(f->pnlExec->isHidden());
    EXPECT_EQ(Log(f), "会话创建中...");
    EXPECT_FALSE(f->grdCommand->isEnabled());
    EXPECT_TRUE(f->btnCancel->isEnabled());
    EXPECT_EQ(DBTestOption.Session, 3);
    EXPECT_EQ(DBTestOption.SpanTime, 3);

    // The clock starts with the first worker when the spacing is a second or more.
    run->SessionTick();
    // StatTick charts the sessions finished at that moment, so the worker must be done first;
    // without this wait the point at one second could be 0 or 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 1; }, zqtest::kWaitMs));
    now = 2000;
    run->StatTick();
    EXPECT_TRUE(Log(f).startsWith("负荷测试执行中...\r\n----------------------------\r\n经过时间         : 1秒\r\n"
                                  "连接会话数 : 0\r\n  其中处理完成数 : 1\r\n----------------------------"))
        << Log(f).toStdString();
    now = 4000;
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 2; }, zqtest::kWaitMs));
    run->StatTick();
    now = 7000;
    // This tick starts the third and last session, after which no further ones are due and the
    // session timer goes off.
    run->SessionTick();
    EXPECT_FALSE(run->SessionTimerOn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 3; }, zqtest::kWaitMs));
    // 6500 ms after the start, which is charted as 6 because elapsed time counts in whole seconds.
    now = 7500;
    run->StatTick();
    // The run ends on the StatTick that finds all sessions done, not at the moment the last worker
    // finishes.
    EXPECT_TRUE(run->Finished());
    EXPECT_FALSE(run->Cancelled());
    EXPECT_EQ(PointsOf(f, 0), (QList<QPointF>{{0, 0}, {1, 1}, {3, 2}, {6, 3}}));
    EXPECT_TRUE(Log(f).startsWith("已经完成负荷测试。\r\n")) << Log(f).toStdString();
    EXPECT_EQ(f->pgsProc->value(), 100);
    ASSERT_TRUE(WaitEnded(f));
    EXPECT_TRUE(f->grdCommand->isEnabled());
    EXPECT_TRUE(f->mnuOutputExcel->isEnabled());
    EXPECT_TRUE(f->actExec->isEnabled());

    // Each worker logged on as the window's user and ran both commands once, the comment and remark
    // lines before the code, the "/" line and the final ";" left out; every worker's session is
    // closed again.
    EXPECT_EQ(Texts("SELECT X FROM T").size(), 3);
    EXPECT_EQ(Texts("UPDATE T SET A = 1").size(), 3);
    // One logon for the window and three for the workers.
    EXPECT_EQ(server.Logons().size(), 4u);
    EXPECT_EQ(server.SessionCount(), 1);
    // A user without DBA standing sees no wait line and no lock series.
    EXPECT_FALSE(Log(f).contains("锁定等待时间"));
    EXPECT_FALSE(LocksCharted(f));
    EXPECT_TRUE(f->pnlStat->isHidden());

    // A second run in the same window starts with empty series.
    f->actExec->trigger();
    EXPECT_EQ(PointsOf(f, 0), (QList<QPointF>{{0, 0}}));
    // Cancelling leaves no worker behind when the fixture is torn down.
    f->btnCancel->click();
    EXPECT_TRUE(WaitEnded(f));
}

TEST_F(LoadTest, WithNoSpacingTheClockStartsWhenAllSessionsExist)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"SELECT X FROM T"});
    Settings(f, 2, 0, false);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    run->SessionTick();
    // One of two sessions exists, so no time is measured yet. The second tick at 1500 starts the
    // clock, and the reading at 2500 gives the point at 1 second with both sessions done.
    EXPECT_FALSE(run->StatTimerOn());
    EXPECT_EQ(Log(f), "会话创建中...");
    now = 1500;
    run->SessionTick();
    EXPECT_TRUE(run->StatTimerOn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 2; }, zqtest::kWaitMs));
    now = 2500;
    run->StatTick();
    EXPECT_TRUE(run->Finished());
    EXPECT_EQ(PointsOf(f, 0), (QList<QPointF>{{0, 0}, {1, 2}}));
    EXPECT_TRUE(Log(f).contains("连接会话数 : 2\r\n")) << Log(f).toStdString();
}

TEST_F(LoadTest, WithoutTheChartModuleAMessageStandsInItsPlaceAndTheRunGoesOn)
{
    QTemporaryDir empty;
    // The module folder is swapped before Open() because the chart is loaded while the window is
    // built. The guard restores it even when an ASSERT leaves the test early.
    const QString programDir = std::exchange(zq::ModuleDir(), empty.path());
    auto restore = qScopeGuard([&] { zq::ModuleDir() = programDir; });
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->chtPerform, nullptr);
    EXPECT_EQ(f->findChild<QChartView*>(), nullptr);
    auto* missing = f->findChild<QLabel*>("lblChartMissing");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isHidden());
    EXPECT_TRUE(missing->text().startsWith("无法加载图表模块，负荷测试的图表不能显示：")) << missing->text().toStdString();
    EXPECT_TRUE(missing->text().contains("zqloadchart")) << missing->text().toStdString();

    Type(f, {"SELECT X FROM T"});
    Settings(f, 2, 0, false);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    run->SessionTick();
    now = 1500;
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 2; }, zqtest::kWaitMs));
    now = 2500;
    run->StatTick();
    EXPECT_TRUE(run->Finished());
    EXPECT_TRUE(Log(f).startsWith("已经完成负荷测试。\r\n")) << Log(f).toStdString();
    EXPECT_TRUE(WaitEnded(f));
}

TEST_F(LoadTest, TheFirstErrorStopsTheRunOnceWithItsRow)
{
    server.On("DELETE FROM T").Fails(942, "table or view does not exist");
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"SELECT X FROM T", "DELETE FROM T", "UPDATE T SET A = 1"});
    Settings(f, 2, 0, false);
    TLoadTestRun* run = f->Run();
    DialogResponder r;
    // Both workers run into the failing command, but a single answer is queued because a single
    // message is expected.
    r.Answer(IDOK);
    f->actExec->trigger();
    run->SessionTick();
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() == 1; }, zqtest::kWaitMs));
    ASSERT_TRUE(WaitEnded(f));
    // Runs the events still pending, so that a second message, had one been posted, would show up
    // in the count below.
    QTest::qWait(0);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "命令NO:2\r\nORA-00942: table or view does not exist");
    EXPECT_TRUE(run->Cancelled());
    EXPECT_TRUE(Log(f).startsWith("已经中断负荷测试。\r\n")) << Log(f).toStdString();
    EXPECT_FALSE(f->btnCancel->isEnabled());
    EXPECT_TRUE(f->grdCommand->isEnabled());
    EXPECT_EQ(server.SessionCount(), 1);
}

TEST_F(LoadTest, IgnoredErrorsLetTheRunComplete)
{
    server.On("DELETE FROM T").Fails(942, "table or view does not exist");
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"DELETE FROM T", "UPDATE T SET A = 1"});
    Settings(f, 2, 0, true);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    run->SessionTick();
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 2; }, zqtest::kWaitMs));
    // The clock has not moved since the start, yet the run finishes: what counts is that every
    // session is done, not that time has passed.
    run->StatTick();
    EXPECT_TRUE(run->Finished());
    EXPECT_FALSE(run->Cancelled());
    // An ignored error raises no message, but the run still keeps its text, with the grid row of
    // the command that failed.
    EXPECT_EQ(run->ErrorText(), "命令NO:1\r\nORA-00942: table or view does not exist");
    // Each worker went on with the next command.
    EXPECT_EQ(Texts("UPDATE T SET A = 1").size(), 2);
}

TEST_F(LoadTest, ARefusedLogonIsTheFirstError)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"SELECT X FROM T"});
    Settings(f, 1, 0, false);
    f->rdoOtherUser->setChecked(true);
    f->txtUserID->setText("HR");
    f->txtPassword->setText("wrong");
    // Set after Open(), because the window's own logon must succeed; the next logon, the worker's,
    // is the one refused.
    server.FailLogon(1017, "invalid username/password; logon denied");
    DialogResponder r;
    r.Answer(IDOK);
    f->actExec->trigger();
    f->Run()->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() == 1; }, zqtest::kWaitMs));
    // There is no command number in front, since the worker failed before it reached a command.
    EXPECT_EQ(r.Asked(0).text, "ORA-01017: invalid username/password; logon denied");
    ASSERT_TRUE(WaitEnded(f));
    ASSERT_EQ(server.Logons().size(), 2u);
    EXPECT_EQ(server.Logons()[1].user, "HR");
    EXPECT_TRUE(Texts("SELECT X FROM T").isEmpty());
}

TEST_F(LoadTest, CancelBreaksEveryWorkerBlockedInTheServer)
{
    server.On("UPDATE T SET A = 1").BlocksUntilBroken();
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"UPDATE T SET A = 1", "DELETE FROM T"});
    Settings(f, 3, 0, false);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    for (int i = 0; i < 3; ++i)
        run->SessionTick();
    // Cancelling earlier might catch a worker that has not reached the server yet, and the test
    // would then not show that blocked calls are broken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.WaitingCalls() == 3; }, zqtest::kWaitMs));
    f->btnCancel->click();
    EXPECT_TRUE(run->Cancelled());
    ASSERT_TRUE(WaitEnded(f));
    EXPECT_EQ(server.WaitingCalls(), 0);
    // No worker went on with its next command, and every worker's session is closed.
    EXPECT_FALSE(server.Statements().contains("DELETE FROM T"));
    EXPECT_EQ(server.SessionCount(), 1);
    EXPECT_TRUE(Log(f).startsWith("已经中断负荷测试。")) << Log(f).toStdString();
}

TEST_F(LoadTest, ClosingDuringARunAsksThenWaitsForEveryWorker)
{
    server.On("UPDATE T SET A = 1").BlocksUntilBroken();
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    Type(f, {"UPDATE T SET A = 1"});
    Settings(f, 2, 0, false);
    f->actExec->trigger();
    f->Run()->SessionTick();
    f->Run()->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.WaitingCalls() == 2; }, zqtest::kWaitMs));
    // The window is deleted when it closes, so `f` must not be used after that; the guarded
    // pointer turns null instead.
    QPointer<TfrmDBTest> window(f);
    DialogResponder r;
    r.Answer(IDNO).Answer(IDYES);
    f->actExit->trigger();
    // The low four bits of the message box flags hold the button set; the mask drops the icon and
    // the default button.
    EXPECT_EQ(r.Asked(0).flags & 0xF, MB_YESNO);
    EXPECT_TRUE(f->Run()->Running());
    EXPECT_EQ(server.WaitingCalls(), 2);
    f->actExit->trigger();
    // The window goes away some time after Yes, once the broken workers have ended, so its end is
    // awaited and not expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, zqtest::kWaitMs));
    EXPECT_EQ(server.WaitingCalls(), 0);
    EXPECT_EQ(server.SessionCount(), 1);
    EXPECT_EQ(TLoadTestRun::Active(), nullptr);
}

// Every session may end before the run's time is up, or while the question is open: 是 then leaves
// nothing to wait for, and the window closes at once.
TEST_F(LoadTest, ClosingARunWhoseSessionsHaveEndedClosesTheWindowOnYes)
{
    for (const bool duringQuestion : {false, true}) {
        SCOPED_TRACE(duringQuestion ? "the run ends while the question is open" : "the sessions ended before the close");
        TfrmDBTest* f = Open();
        ASSERT_NE(f, nullptr);
        Type(f, {"SELECT X FROM T"});
        Settings(f, 1, 60, false);
        TLoadTestRun* run = f->Run();
        f->actExec->trigger();
        const auto endSessions = [&] {
            run->SessionTick();
            EXPECT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 1; }, zqtest::kWaitMs));
            EXPECT_TRUE(WaitEnded(f));
            if (duringQuestion) {
                now += 1000;
                run->StatTick();
                EXPECT_TRUE(run->Finished());
            }
        };
        if (!duringQuestion)
            endSessions();
        // The session may have ended already, but the run counts as running until a StatTick
        // notices it, which is why closing still asks.
        ASSERT_TRUE(run->Running());
        QPointer<TfrmDBTest> window(f);
        DialogResponder r;
        // The handler runs while the question is open, so endSessions() plays the rest of the run
        // underneath it, and Yes is clicked on a run that is already over.
        r.AnswerWith([&](QDialog& d) {
            if (duringQuestion)
                endSessions();
            static_cast<TzqMessageDialog&>(d).Button(IDYES)->click();
        });
        f->actExit->trigger();
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, "负荷测试正在执行中。要中止负荷测试并关闭画面吗？");
        // A closed window may be hidden first and deleted later from the event loop, so either
        // state is accepted.
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_EQ(TLoadTestRun::Active(), nullptr);
        EXPECT_EQ(server.SessionCount(), 1);
    }
}

TEST_F(LoadTest, OneRunAtATimeInTheProgram)
{
    server.On("UPDATE T SET A = 1").BlocksUntilBroken();
    TfrmDBTest* first = Open();
    ASSERT_NE(first, nullptr);
    Type(first, {"UPDATE T SET A = 1"});
    Settings(first, 1, 0, false);
    first->actExec->trigger();
    first->Run()->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.WaitingCalls() == 1; }, zqtest::kWaitMs));

    auto* other = new TfrmObject("ORCL", "hr", "hr", 0);
    ASSERT_TRUE(other->Session());
    TfrmDBTest* second = TfrmDBTest::ShowWindow(other->Session());
    ASSERT_NE(second, first);
    Type(second, {"SELECT X FROM T"});
    // The second window has a command typed in, so the disabled action can only come from the run
    // in the first one. The hint names that window by its title.
    EXPECT_FALSE(second->actExec->isEnabled());
    QToolButton* button = ToolButtonOf(second->tolCmd, second->actExec);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->toolTip().contains(first->windowTitle())) << button->toolTip().toStdString();

    first->btnCancel->click();
    ASSERT_TRUE(WaitEnded(first));
    // The action comes back some time after the other run's workers are gone, without any input in
    // this window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->actExec->isEnabled(); }, zqtest::kWaitMs));
    // The button's own hint, the action's kept beside it.
    EXPECT_EQ(button->toolTip() + "|" + button->statusTip(), "执行|执行符合测试");
    EXPECT_EQ(second->actExec->statusTip(), "解析输入的SQL语句。");
}

class DbaLoadTest : public LoadTest {
protected:
    void SetUp() override
    {
        LoadTest::SetUp();
        server.SetDba(true);
        // The reply is built anew for each call from the current value of `waits`, so a test can
        // raise the total in the middle of a run.
        server.On(kTotalWaitsSQL).Answers([this](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("S NUMBER", {{qint64(waits)}});
            return reply;
        });
        server.On(kSystemStatsSQL.trimmed())
            .Returns("PNAME VARCHAR2(30), PVAL1 NUMBER, PVAL2 VARCHAR2(30)",
                     {{"CPUSPEED", 1500, QVariant()},
                      {"CPUSPEEDNW", 1234.56, QVariant()},
                      {"DSTART", QVariant(), "12-15-2026 06:00"},
                      {"SREADTIM", QVariant(), "4.5"}});
    }
    // Atomic, so the scripted answer can read it on another thread while the test writes it.
    std::atomic<qint64> waits{1000};
};

TEST_F(DbaLoadTest, StatisticsAreGatheredAroundTheRunAndLockWaitsCharted)
{
    TfrmDBTest* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->StatsApply());
    EXPECT_FALSE(f->pnlStat->isHidden());
    EXPECT_TRUE(LocksCharted(f));
    Type(f, {"SELECT X FROM T"});
    Settings(f, 2, 1, false);
    TLoadTestRun* run = f->Run();
    f->actExec->trigger();
    // Gathering starts with actExec itself, before the first session is created, so the statistics
    // cover the whole load.
    EXPECT_TRUE(server.Statements().contains(kGatherStatsStart));
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 1; }, zqtest::kWaitMs));
    // The run reports the growth since its start: 4500 - 1000 = 3500 ms. The log shows it in
    // milliseconds, while the chart draws whole seconds, 3.
    waits = 4500;
    now = 2000;
    run->StatTick(); // the lock figure is the one of the tick before: 0
    run->SessionTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->DoneCount() == 2; }, zqtest::kWaitMs));
    now = 3000;
    run->StatTick();
    EXPECT_TRUE(run->Finished());
    EXPECT_EQ(PointsOf(f, 1), (QList<QPointF>{{0, 0}, {1, 0}, {2, 3}}));
    // The vertical axis reaches the lock line's top, above the finished sessions' 2.
    auto* view = f->findChild<QChartView*>("chtPerform");
    ASSERT_NE(view, nullptr);
    auto* vertical = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->max(), 3);
    EXPECT_TRUE(Log(f).contains("锁定等待时间 : 3500ms")) << Log(f).toStdString();
    EXPECT_TRUE(server.Statements().contains(kGatherStatsStop));
    // The server returns four rows but three are listed; DSTART is left out.
    ASSERT_EQ(f->lstStat->Count(), 3);
    EXPECT_EQ(f->lstStat->Item(0).Caption, "CPUSPEED");
    EXPECT_EQ(f->lstStat->Item(1).Caption, "CPUSPEEDNW");
    // Numbers are rounded to whole ones, 1234.56 to 1235, and a description is added. SREADTIM has
    // no number in PVAL1, so its text from PVAL2 is shown unchanged.
    EXPECT_EQ(f->lstStat->Item(1).SubItems, (QStringList{"1235", "没有作用负荷的时候，每秒CPU的平均循环数"}));
    EXPECT_EQ(f->lstStat->Item(2).SubItems.value(0), "4.5");
}

} // namespace
