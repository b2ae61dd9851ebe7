// The console runner with a real child program.

#include "app/zqprocess.h"

#include "controls/zqtextview.h"
#include "core/zqoption.h"
#include "support/oratools.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The path of the helper program comes from a macro set by the build. Its first argument chooses
// how it behaves, for example "lines", "forever" or "flood".
const QString kChild = QStringLiteral(ZQ_RUNCHILD);

// Copies the shown lines, so that a whole log can be compared at once.
QStringList rows(TzqTextView& memo)
{
    QStringList out;
    for (int i = 0; i < memo.LineCount(); ++i)
        out << memo.Line(i);
    return out;
}

// The lines of one pipe, in the order they were shown.
QStringList linesStartingWith(const QStringList& all, const QString& prefix)
{
    // Two pipes can mix in any order, but the lines of one keep theirs. Filtering by prefix lets a
    // test check that order without fixing the mixture.
    QStringList out;
    for (const QString& l : all)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

TEST(RunToMemo, ShowsTheOutputLineByLineWithTheCaretOnTheLastLine)
{
    TzqTextView memo;
    ASSERT_TRUE(RunToMemo(kChild, {"lines", "3"}, &memo, QString()));
    EXPECT_EQ(rows(memo), QStringList({"line 1", "line 2", "line 3"}));
    // Lines count from 0, so 2 is the third and last line.
    EXPECT_EQ(memo.Caret().Line, 2);
    EXPECT_EQ(memo.Caret().Col, 0);
    // A null override cursor shows that no wait cursor is left behind after the run.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RunToMemo, AppendsBelowWhatTheMemoHolds)
{
    TzqTextView memo;
    memo.setText("header");
    ASSERT_TRUE(RunToMemo(kChild, {"lines", "2"}, &memo, QString()));
    // The first line of output starts on a new line below the old text, with no blank line between
    // them.
    EXPECT_EQ(rows(memo), QStringList({"header", "line 1", "line 2"}));
}

TEST(RunToMemo, ShowsBothPipes)
{
    TzqTextView memo;
    ASSERT_TRUE(RunToMemo(kChild, {"mixed"}, &memo, QString()));
    const QStringList shown = rows(memo);
    EXPECT_EQ(shown.size(), 6);
    EXPECT_EQ(linesStartingWith(shown, "out"), QStringList({"out 1", "out 2", "out 3"}));
    EXPECT_EQ(linesStartingWith(shown, "err"), QStringList({"err 1", "err 2", "err 3"}));
    // Of the order between the two pipes only this first line is checked; the rest may arrive
    // mixed.
    EXPECT_EQ(shown.first(), "out 1");
}

TEST(RunToMemo, TextAfterTheLastLineBreakIsShownToo)
{
    TzqTextView memo;
    ASSERT_TRUE(RunToMemo(kChild, {"nobreak"}, &memo, QString()));
    const QStringList shown = rows(memo);
    // Four lines in all: two start with "error" and two do not. Text that ends without a line
    // break must still be counted as a line of its own once the program is over.
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(linesStartingWith(shown, "error"), QStringList({"error first", "error without break"}));
    EXPECT_TRUE(shown.contains("first"));
    EXPECT_TRUE(shown.contains("no break at the end"));
}

// In UTF-8 each of these characters takes three bytes, so a read can end in the middle of one. The
// incomplete bytes must be kept until the next read; decoding each read by itself would show
// replacement characters.
TEST(RunToMemo, ACharacterSplitBetweenTwoReadsArrivesWhole)
{
    TzqTextView memo;
    ASSERT_TRUE(RunToMemo(kChild, {"split"}, &memo, QString()));
    EXPECT_EQ(rows(memo), QStringList({"中文"}));
}

TEST(RunToMemo, LosesNothingOfALargeOutput)
{
    TzqTextView memo;
    const int count = 60000; // about 6 MB
    ASSERT_TRUE(RunToMemo(kChild, {"big", QString::number(count)}, &memo, QString()));
    ASSERT_EQ(memo.LineCount(), count);
    EXPECT_TRUE(memo.Line(0).startsWith("000000x"));
    EXPECT_TRUE(memo.Line(count - 1).startsWith(QStringLiteral("%1x").arg(count - 1, 6, 10, QLatin1Char('0'))));
    // 99 characters and the line break make 100 bytes, times 60000 lines gives the 6 MB. The
    // number is padded to six digits, so the last line starts with "059999x".
    EXPECT_EQ(memo.Line(count - 1).size(), 99);
}

TEST(RunToMemo, AMissingProgramOrARelativePathReturnsFalse)
{
    // A known value makes it visible if a run that fails to start leaves the child's setting
    // behind in this process.
    qputenv("NLS_LANG", "AMERICAN_AMERICA.US7ASCII");
    // A relative path would run whatever file of that name the working folder holds.
    const QString folder = QDir::currentPath();
    // From this folder the bare name and the "./" form both lead to an existing program. They must
    // be refused for being relative, not for being missing.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(kChild).absolutePath()));
    for (const QString& program : {zqtest::TestDir() + "/no-such-program", QFileInfo(kChild).fileName(),
                                   "./" + QFileInfo(kChild).fileName()}) {
        TzqTextView memo;
        const TRunResult r = RunToMemo(program, {"lines", "1"}, &memo, "SIMPLIFIED CHINESE_CHINA.ZHS16GBK");
        // As a bool the result tells whether the program was started at all. How it ended is a
        // separate question, answered by End and Succeeded.
        EXPECT_FALSE(r) << program.toStdString();
        EXPECT_EQ(r.End, TRunResult::NotStarted);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_EQ(memo.text(), "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    }
    // The working folder and the environment belong to the whole process, so both are put back for
    // the tests that follow.
    QDir::setCurrent(folder);
    qunsetenv("NLS_LANG");
}

TEST(RunToMemo, TheChildGetsNLSLangAndTheProgramKeepsItsOwn)
{
    qputenv("NLS_LANG", "AMERICAN_AMERICA.US7ASCII");
    TzqTextView memo;
    ASSERT_TRUE(RunToMemo(kChild, {"env", "NLS_LANG"}, &memo, "SIMPLIFIED CHINESE_CHINA.AL32UTF8"));
    EXPECT_EQ(memo.Line(0), "SIMPLIFIED CHINESE_CHINA.AL32UTF8");
    EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    ASSERT_TRUE(RunToMemo(kChild, {"env", "NLS_LANG"}, &memo, "  "));
    EXPECT_EQ(memo.Line(1), "AMERICAN_AMERICA.US7ASCII") << "a blank value leaves the inherited one";
    qunsetenv("NLS_LANG");
}

TEST(RunToMemo, TellsTheExitCodeAndTheSignal)
{
    TzqTextView memo;
    TRunResult r = RunToMemo(kChild, {"fail"}, &memo, QString());
    EXPECT_EQ(r.End, TRunResult::Exited);
    EXPECT_EQ(r.ExitCode, 3);
    // The program did run, so this is not the NotStarted case, yet an exit code other than 0 is no
    // success.
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(RunEndText(r), "程序结束，退出代码为 3。");
    EXPECT_EQ(rows(memo), QStringList({"cannot do it"}));

    r = RunToMemo(kChild, {"signal", QString::number(SIGSEGV)}, &memo, QString());
    EXPECT_EQ(r.End, TRunResult::Signalled);
    EXPECT_EQ(r.Signal, SIGSEGV);
    EXPECT_FALSE(r.Succeeded());
    // The memo still holds the output of the run before, so the last line is the one to look at.
    EXPECT_EQ(memo.Line(memo.LineCount() - 1), "started");

    EXPECT_EQ(RunEndText(r), QStringLiteral("程序被信号 %1 终止。").arg(SIGSEGV));

    r = RunToMemo(kChild, {"lines", "1"}, &memo, QString());
    EXPECT_TRUE(r.Succeeded());
    // A successful run has nothing to report, so its end text is empty.
    EXPECT_EQ(RunEndText(r), "");
}

TEST(RunToMemo, TheChildReadsTheCallersInput)
{
    TzqTextView memo;
    TRunOptions options;
    // The text is passed to the child's standard input, which is then closed. That is how the
    // child comes to its "end of input" line.
    options.Input = "first\nsecond\n";
    ASSERT_TRUE(RunToMemo(kChild, {"stdin"}, &memo, options).Succeeded());
    EXPECT_EQ(rows(memo), QStringList({"got first", "got second", "end of input"}));

    // Runs append to the memo, so it is emptied before the second output is compared as a whole.
    memo.clear();
    ASSERT_TRUE(RunToMemo(kChild, {"stdin"}, &memo, TRunOptions()).Succeeded());
    EXPECT_EQ(rows(memo), QStringList({"end of input"})) << "without input the child reads its end at once";
}

TEST(RunToMemo, EscStopsAProgramThatNeverEnds)
{
    QWidget window;
    auto* memo = new TzqTextView(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // RunToMemo does not return before the program ends, but it runs an event loop meanwhile.
    // Whatever is to happen during the run is therefore put on a timer beforehand.
    QTimer::singleShot(0, memo, [memo] {
        // Esc once the program has said it runs.
        auto* poll = new QTimer(memo);
        QObject::connect(poll, &QTimer::timeout, memo, [memo, poll] {
            // Waiting for the child's line makes sure that Esc arrives while the program is
            // running and not before.
            if (memo->text() == "started") {
                QTest::keyClick(memo, Qt::Key_Escape);
                poll->stop();
            }
        });
        poll->start(10);
    });
    const TRunResult r = RunToMemo(kChild, {"forever"}, memo, QString());
    EXPECT_EQ(r.End, TRunResult::Stopped);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(memo->text(), "started\n程序的执行已中断。") << "what it wrote stays, the stop's line follows";
}

TEST(RunToMemo, AStopDuringAFloodShowsWhatWasReadOnceAndEndsWithTheStopsLine)
{
    TzqTextView memo;
    TzqRunStop stopper;
    TRunOptions options;
    // The options hold only a pointer, so the stopper has to live until the run is over.
    options.Stop = &stopper;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Stops only after a good part of the flood has been shown, so that there are lines whose
        // order can be checked.
        if (memo.LineCount() > 1000)
            stopper.Stop();
    });
    watch.start(5);
    const TRunResult r = RunToMemo(kChild, {"flood"}, &memo, options);
    watch.stop();
    EXPECT_EQ(r.End, TRunResult::Stopped);
    const QStringList shown = rows(memo);
    ASSERT_GT(shown.size(), 1000);
    EXPECT_EQ(shown.last(), "程序的执行已中断。");
    // Every line read is shown once and in order, the last perhaps cut where the reading stopped;
    // what the program wrote when asked to end is not read at all.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        // Line i must read as the number i. Only the line just before the stop's message may be
        // cut: if 1234 was being read, "12" passes. An empty line is refused explicitly, because
        // every text starts with the empty one.
        const bool cut = i + 2 == shown.size() && !shown[i].isEmpty() && QString::number(i).startsWith(shown[i]);
        if (shown[i] != QString::number(i) && !cut) {
            ADD_FAILURE() << "line " << i << ": " << shown[i].toStdString();
            // One lost line would shift all that follow, so the first mismatch is enough.
            break;
        }
    }
}

// The process id in a file, once it is written whole; 0 before.
pid_t PidIn(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    // The line break at the end shows that the number is complete. Without this check a
    // half-written "12" of "1234" could be taken for the id of another process.
    return text.endsWith('\n') ? pid_t(text.trimmed().toInt()) : 0;
}

// Running, and not a zombie waiting for its parent to reap it.
bool Alive(pid_t pid)
{
    // Linux keeps an entry under /proc for each process; when it cannot be opened, the process
    // counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the program name, which stands in brackets and may contain brackets
    // and blanks itself. Hence the search for the last one: in "42 (a) b) S 1" it finds the
    // bracket before S, and close + 2 skips it and the blank.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

TEST(RunToMemo, EscEndsWhatTheProgramStartedToo)
{
    // The program and a program it started both write without end.
    QWidget window;
    auto* memo = new TzqTextView(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("grandchild");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, memo, [&] {
        // Both conditions are needed: the id shows that the second program has been started, and
        // the line count that output is flowing when Esc comes.
        if (PidIn(pidFile) > 0 && memo->LineCount() > 1000) {
            QTest::keyClick(memo, Qt::Key_Escape);
            poll.stop();
        }
    });
    poll.start(10);
    const TRunResult r = RunToMemo(kChild, {"family", pidFile}, memo, QString());
    EXPECT_EQ(r.End, TRunResult::Stopped);
    const pid_t grandchild = PidIn(pidFile);
    // Stops the test before the id is used any further: kill with 0 would signal the test's own
    // process group.
    ASSERT_GT(grandchild, 0);
    // The run can return a little before the second program has disappeared, so its end is waited
    // for. Should it survive, it is killed below and does not write on after the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(grandchild); }, zqtest::kWaitMs)) << "the program's own program still runs";
    if (Alive(grandchild))
        ::kill(grandchild, SIGKILL);
}

TEST(RunToMemo, AStopFromAnotherThreadEndsEvenAProgramThatIgnoresTheRequest)
{
    TzqTextView memo;
    TzqRunStop stopper;
    TRunOptions options;
    options.Stop = &stopper;
    // The other thread stops the run once the program has said it runs.
    std::atomic<bool> running{false};
    QTimer watch;
    // The memo is a widget and is read in this thread only, by a timer that fires inside the run's
    // event loop. The other thread sees just the atomic flag.
    QObject::connect(&watch, &QTimer::timeout, [&] { running = memo.text() == "started"; });
    watch.start(10);
    std::thread other([&] {
        while (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopper.Stop();
    });
    const TRunResult r = RunToMemo(kChild, {"stubborn"}, &memo, options);
    // The thread uses stopper and running, both locals of this test, so it must have ended before
    // they go.
    other.join();
    watch.stop();
    EXPECT_EQ(r.End, TRunResult::Stopped);
    EXPECT_EQ(memo.text(), "started\n程序的执行已中断。");

    // A stop is remembered by its object, even when no run is attached yet. The child would
    // otherwise run forever, so the call returning at all is part of the check.
    TzqRunStop early;
    early.Stop();
    options.Stop = &early;
    EXPECT_EQ(RunToMemo(kChild, {"forever"}, &memo, options).End, TRunResult::Stopped)
        << "a stop asked for before the run ends it at its start";
}

TEST(RunToMemo, TheTimeLimitEndsTheRun)
{
    TzqTextView memo;
    TRunOptions options;
    // The limit counts from the start: it is far above what even a busy machine takes to run the
    // child up to its first line, and the child runs on until the limit ends it.
    options.TimeoutMs = 5000;
    EXPECT_EQ(RunToMemo(kChild, {"forever"}, &memo, options).End, TRunResult::TimedOut);
    EXPECT_EQ(memo.text(), "started\n程序超过了时间限制，已被终止。");
    // A generous limit must not change the result of a run that ends by itself.
    options.TimeoutMs = 60000;
    EXPECT_TRUE(RunToMemo(kChild, {"lines", "1"}, &memo, options).Succeeded()) << "a run within the limit ends as it ends";
}

TEST(RunToMemo, WindowsStayLiveButTakeNoInput)
{
    QWidget window;
    auto* memo = new TzqTextView(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The program ends once the event loop, running meanwhile, has seen its first line and typed
    // a key; it waits for that, however slow the machine.
    QTemporaryDir dir;
    const QString seen = dir.filePath("seen");
    QString shownMeanwhile;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The first text the log shows: the child's first line, long before its last.
        if (shownMeanwhile.isEmpty())
            shownMeanwhile = memo->text();
        // A key is typed on each tick, ahead of the file that lets the child finish, so at least
        // one falls within the run. No "z" may show up in the memo.
        QTest::keyClick(memo, Qt::Key_Z);
        if (!shownMeanwhile.isEmpty())
            QFile(seen).open(QIODevice::WriteOnly);
    });
    timer.start(20);
    // The timer can fire only once an event loop runs, and the first one after its start is the
    // loop inside this call.
    ASSERT_TRUE(RunToMemo(kChild, {"waitfor", seen}, memo, QString()));
    timer.stop();
    EXPECT_EQ(shownMeanwhile, "started") << "the log shows lines while the program runs";
    EXPECT_EQ(memo->text(), "started\ndone") << "keys typed meanwhile were held back";
}

TEST(RunToMemo, KeepsTheLastLinesWithoutAMemo)
{
    QStringList kept;
    TRunOptions options;
    options.Output = &kept;
    // Only the newest lines are kept: of 30 lines the last three remain, 28 to 30. The memo is
    // null, so the list is the only place the output goes.
    options.OutputKeep = 3;
    ASSERT_TRUE(RunToMemo(kChild, {"lines", "30"}, nullptr, options));
    EXPECT_EQ(kept, QStringList({"line 28", "line 29", "line 30"}));
}

// SQL*Plus gets its logon, the script call, the answers and EXIT on its standard input; the
// password stands nowhere else.
TEST(RunSQLPlus, FeedsTheLinesInOrderThroughStandardInput)
{
    zqtest::OraTools tools{"sqlplus"};
    // The password contains a blank and is therefore quoted. The blank also makes it a distinctive
    // text to search for in the arguments and the environment.
    const QString connect = "scott/\"se cret\"@ORCL";
    // The empty entry answers a prompt of the script with a bare Enter and shows up as an empty
    // line in the recorded input. The last argument, true, adds the WHENEVER SQLERROR line at the
    // top.
    const TSQLPlusResult run = RunSQLPlus(tools.Program("sqlplus"), connect, {"@/adm/sptrunc.sql", ""}, true);
    EXPECT_TRUE(run.Run.Succeeded()) << run.LastLines.join("\n").toStdString();
    EXPECT_TRUE(run.LastLines.contains("Truncate operation complete"));
    const QList<zqtest::OraRun> runs = tools.Runs();
    ASSERT_EQ(runs.size(), 1);
    // The program's own name at index 0 is skipped. With /nolog SQL*Plus starts without logging
    // on, so the connect text need not stand on the command line, where other users could see it
    // in the process list.
    EXPECT_EQ(runs[0].argv.mid(1), QStringList({"-S", "-L", "/nolog"}));
    EXPECT_EQ(runs[0].stdinText, "WHENEVER SQLERROR EXIT FAILURE\nCONNECT " + connect + "\n@/adm/sptrunc.sql\n\nEXIT\n");
    // The recorded environment is searched value by value, as a child's environment would be
    // another way for the password to get out.
    for (auto it = runs[0].env.begin(); it != runs[0].env.end(); ++it)
        EXPECT_FALSE(it.value().contains("se cret")) << it.key().toStdString();
    EXPECT_FALSE(runs[0].argv.join(" ").contains("se cret"));
}

TEST(RunSQLPlus, AFailingScriptEndsWithAFailureOnlyWhenAsked)
{
    zqtest::OraTools tools{"sqlplus"};
    // The setting is inherited by both children and makes the script fail in each. The runs differ
    // only in their last argument: with true the SQL error becomes exit code 1, with false
    // SQL*Plus carries on and ends with success.
    qputenv("ZQ_SQLPLUS_TRUNC_FAIL", "1");
    const TSQLPlusResult stopped = RunSQLPlus(tools.Program("sqlplus"), "a/b@c", {"@sptrunc.sql", ""}, true);
    const TSQLPlusResult goesOn = RunSQLPlus(tools.Program("sqlplus"), "a/b@c", {"@sptrunc.sql", ""}, false);
    qunsetenv("ZQ_SQLPLUS_TRUNC_FAIL");
    EXPECT_EQ(stopped.Run.End, TRunResult::Exited);
    EXPECT_EQ(stopped.Run.ExitCode, 1);
    EXPECT_TRUE(stopped.LastLines.contains("ORA-00942: table or view does not exist"));
    EXPECT_TRUE(goesOn.Run.Succeeded());

    // A program that does not exist gives a result that is false as a bool and carries an error
    // text, just as with RunToMemo.
    const TSQLPlusResult missing = RunSQLPlus(tools.Home() + "/bin/none", "a/b@c", {}, false);
    EXPECT_FALSE(missing.Run);
    EXPECT_FALSE(missing.Run.Error.isEmpty());
}

} // namespace
