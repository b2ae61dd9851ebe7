// The trace viewer with the stand-in tkprof: the raw trace by its encoding, tkprof's argument
// vector and cleaned report, the options copied back, the messages of missing files, the stop.

#include "monitor/ftrace.h"

#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "core/zqoption.h"
#include "monitor/monitorfixture.h"
#include "monitor/zqtkprof.h"
#include "platform/textcodec.h"
#include "support/dialogresponder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Two separate temporary folders: traces holds the trace file, while work is the application's
// temp folder and receives the report and the recorded arguments. A report found in work therefore
// proves that it is written to the temp folder and not next to the trace.
class TraceViewer : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        savedTemp = zqOption.TempDir;
        zqOption.TempDir = work.path() + "/";
        TrcOption = TTrcOption();
        TrcOption.TKProf = true;
        TrcOption.Aggregate = true;
        TrcOption.TrcPgm = ZQ_TKPROF;
        // The child process inherits this variable, and Arguments reads the file it names. It has
        // to be set before any test makes tkprof run.
        qputenv("ZQ_TKPROF_ARGS", (work.path() + "/args.txt").toLocal8Bit());
        trace = traces.path() + "/orcl ora 42.trc";
        // The blanks in the file name make each argument check also prove that a path with blanks
        // reaches tkprof as one argument.
        Write(trace, zq::AnsiEncode(QStringLiteral("PARSING IN CURSOR #1\n跟踪\n")));
        Connect();
    }
    void TearDown() override
    {
        qunsetenv("ZQ_TKPROF_ARGS");
        qunsetenv("ZQ_TKPROF_FAIL");
        qunsetenv("ZQ_TKPROF_HANG");
        zqOption.TempDir = savedTemp;
        TrcOption = TTrcOption();
        MonitorWindow::TearDown();
    }
    // ASSERT_TRUE leaves only this helper, so after a failed open the calling test still runs on,
    // already marked as failed.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // One argument per line. If tkprof never ran there is no file and the list is empty, so
    // comparisons fail plainly instead of crashing.
    QStringList Arguments() const
    {
        QFile f(work.path() + "/args.txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The blank before the key keeps a longer key with the same ending from matching. Selections
    // add up over several calls, which lets one click on btnIns move them together.
    static void Choose(QListWidget* list, const QString& key)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().endsWith(" " + key))
                list->item(i)->setSelected(true);
    }

    QTemporaryDir work, traces;
    QString trace;
    QString savedTemp;
};

TEST_F(TraceViewer, TkprofGetsItsArgumentsAndTheReportIsShownWithoutNuls)
{
    TfrmTrace* f = TfrmTrace::ShowWindow(connection->Session(), trace);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "跟踪 - " + trace);
    EXPECT_EQ(f->TaskCaption(), "SCOTT @ ORCL");
    EXPECT_EQ(f->pagTrace->currentWidget(), f->tabLog);
    EXPECT_EQ(f->txtLog->text(), QStringLiteral("PARSING IN CURSOR #1\n跟踪\n")) << "read in the legacy code page";

    f->chkPlan->setChecked(true);
    f->rdoCurrentUser->setChecked(true);
    f->txtPlanTable->setText("SCOTT.PLAN_TABLE");
    f->chkSys->setChecked(true);
    f->txtPrint->setText("10");
    for (const char* key : {"FCHCPU", "EXECPU", "PRSCNT"})
        Choose(f->lstAll, key);
    f->btnIns->click();
    ASSERT_EQ(f->lstSelect->count(), 3);
    // The three chosen entries are moved, not copied: 20 remain here and 3 stand in lstSelect.
    EXPECT_EQ(f->lstAll->count(), 20);

    // Switching to this page is what runs tkprof, and the switch returns only when the run is
    // over, so the checks below can read the files at once.
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    const QString report = work.path() + "/orcl ora 42.prf";
    // lstSelect keeps its entries in the order of their texts (读取, 解析, 执行 by their reading).
    EXPECT_EQ(Arguments(), QStringList({trace, report, "explain=SCOTT/tiger@ORCL", "table=SCOTT.PLAN_TABLE", "print=10",
                                        "aggregate=yes", "sys=yes", "sort=FCHCPU,PRSCNT,EXECPU"}));
    EXPECT_TRUE(f->txtTKPROF->text().contains("Trace file: " + trace));
    EXPECT_FALSE(f->txtTKPROF->text().contains(QChar(0)));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\0'), 0) << "cleaned on disk too";

    // The options went back into the option record, the viewed file's folder with them.
    EXPECT_EQ(TrcOption.Path, QStringList({"ORCL=" + traces.path() + "/"}));
    EXPECT_TRUE(TrcOption.ExplainPlan);
    EXPECT_TRUE(TrcOption.Sys);
    EXPECT_EQ(TrcOption.Print, "10");
    EXPECT_EQ(TrcOption.PlanTable, "SCOTT.PLAN_TABLE");
    EXPECT_EQ(TrcOption.Sort.split("\r\n").size(), 3);

    // Without the plan box no logon goes to tkprof; the other options still do.
    f->pagTrace->setCurrentWidget(f->tabOption);
    // The option page was made current first because a tab widget reports no change when its
    // current page is set again; without that step the next switch would run nothing.
    f->chkPlan->setChecked(false);
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    // Both explain= and table= are gone, although the plan table's name is still filled in: the
    // table is passed only along with the logon.
    EXPECT_EQ(Arguments(), QStringList({trace, report, "print=10", "aggregate=yes", "sys=yes", "sort=FCHCPU,PRSCNT,EXECPU"}));

    // A window opened later takes the options.
    f->close();
    // The new window gets its three sort keys and check boxes from TrcOption, which the first
    // window filled; the unchecked plan box shows that the latest state counts, not the first
    // run's.
    TfrmTrace* again = TfrmTrace::ShowWindow(connection->Session(), trace);
    EXPECT_EQ(again->lstSelect->count(), 3);
    EXPECT_TRUE(again->chkSys->isChecked());
    EXPECT_FALSE(again->chkPlan->isChecked());
}

TEST_F(TraceViewer, MissingFilesAskForAnother)
{
    // The explicit length 4 is needed because the text holds NUL bytes; without it the array would
    // end after the "o".
    Write(trace, "\xFF\xFE" + QByteArray("o\0k\0", 4));
    TfrmTrace* f = TfrmTrace::ShowWindow(connection->Session(), trace);
    EXPECT_EQ(f->txtLog->text(), "ok") << "read by its mark";

    DialogResponder r;
    f->txtTraceFile->setText(trace + ".gone");
    // The answer is queued before the action, since the message box blocks until it is answered.
    // The responder counts over the whole test, hence the rising numbers 1 to 4 below.
    r.Answer(IDOK);
    f->pagTrace->setCurrentWidget(f->tabLog);
    f->Reload();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "指定跟踪文件不存在。\r\n请输入要跟踪的文件名。");

    f->txtTraceFile->setText(trace);
    f->txtTracePgm->setText(work.path() + "/no tkprof");
    r.Answer(IDOK);
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "整形输出的工具 TKPROF 不存在。\r\n请在“选项”页的“使用工具”中输入 TKPROF 的完整路径。");
    EXPECT_EQ(f->pagTrace->currentWidget(), f->tabOption);

    // A relative path names whatever file of that name the working folder holds: never started.
    const QString folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    ASSERT_TRUE(QFile::copy(ZQ_TKPROF, work.path() + "/tkprof"));
    // With any earlier record gone, a file found at the end could only come from the copy in the
    // working folder, which would have written it if started.
    QFile::remove(work.path() + "/args.txt");
    f->txtTracePgm->setText("tkprof");
    r.Answer(IDOK);
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    QDir::setCurrent(folder);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(2).text, r.Asked(1).text);
    EXPECT_FALSE(QFile::exists(work.path() + "/args.txt"));

    // An empty name gets only the request for a file name, without the sentence about a missing
    // file that the .gone name brought.
    f->txtTraceFile->clear();
    r.Answer(IDOK);
    f->btnRollback->trigger();
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(3).text, "请输入要跟踪的文件名。");
}

TEST_F(TraceViewer, ATkprofThatFailsSaysSoAtOnce)
{
    // TearDown removes the variable, so it cannot leak into later tests even when an ASSERT ends
    // this one early.
    qputenv("ZQ_TKPROF_FAIL", "1");
    TfrmTrace* f = TfrmTrace::ShowWindow(connection->Session(), trace);
    DialogResponder r;
    r.Answer(IDOK);
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.startsWith("整形输出的工具没有写出文件。")) << r.Asked(0).text.toStdString();
    // value(0) yields an empty string for an empty list, so a tkprof that was not started shows up
    // as a failed comparison.
    EXPECT_EQ(Arguments().value(0), trace);
}

TEST_F(TraceViewer, EscStopsATkprofThatNeverEnds)
{
    qputenv("ZQ_TKPROF_HANG", "1");
    TfrmTrace* f = TfrmTrace::ShowWindow(connection->Session(), trace);
    DialogResponder r;
    QTimer esc;
    // The page switch below blocks, so the key has to come from a timer that fires while the
    // window waits. It repeats every 200 ms, so a tick without an active window is simply followed
    // by another. The posted event belongs to Qt's queue, which deletes it.
    QObject::connect(&esc, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeWindow())
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    esc.start(200);
    f->pagTrace->setCurrentWidget(f->tabTKPROF);
    esc.stop();
    EXPECT_EQ(r.Count(), 0) << "a stop asked for is no error";
    EXPECT_TRUE(f->txtTKPROF->text().isEmpty());
    EXPECT_EQ(Arguments().value(0), trace) << "tkprof did run";
}

} // namespace
