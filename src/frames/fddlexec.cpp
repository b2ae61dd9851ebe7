/*
 * Runs a script statement by statement in a modal log window, and wraps that run in a preview and
 * the saving of sources. RunDDLScript calls ShowWindow, which runs ExecuteNext at once; that takes
 * statements off FSQL until it is empty, an error stops it or the window is closed. A stop leaves
 * as an exception while the window stays open, and the continue button enters ExecuteNext again
 * with what is left. FClosed and FRunning, shared with closeEvent, settle when the window may be
 * deleted, and WaitProc holds the caller until it is.
 */
#include "frames/fddlexec.h"

#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/fddlpreview.h"
#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"
#include "app/zqsession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kLogKey = kRegRoot + QStringLiteral("\\GUI\\LOG");

TfrmDDLExec* FInstance = nullptr;
// The time between two repaints of the log during a run.
constexpr int kFrameMs = 15;
// The failed statements of the latest run; one run window exists at a time.
int FErrorCount = 0;

} // namespace

QStringList TakeStatement(QStringList& script)
{
    TStatementEnds ends(true);
    qsizetype end = 0;
    while (end < script.size() && !ends.Ends(script[end]))
        ++end;
    QStringList statement = script.first(end);
    script.remove(0, std::min(end + 1, script.size()));
    return statement;
}

TfrmDDLExec* TfrmDDLExec::Instance()
{
    return FInstance;
}

// Kept outside the window, so the count can still be read after the window is deleted, until the
// next run resets it.
int TfrmDDLExec::ErrorCount()
{
    return FErrorCount;
}

TfrmDDLExec::TfrmDDLExec(TzqSession* AOwner, QStringList& ASQL) : QWidget(nullptr), FOwner(AOwner), FSQL(ASQL)
{
    setObjectName(QStringLiteral("frmDDLExec"));
    SetHelpContext(this, 50700);
    setWindowTitle(QStringLiteral("脚本运行"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    txtLog = new TzqMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    chkErrorStop = new TzqCheckBox(QStringLiteral("在错误发生时中断处理"), this);
    chkErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
    chkErrorStop->setChecked(true);
    chkErrorStop->setLayoutDirection(Qt::RightToLeft);
    btnOK = new QPushButton(QStringLiteral("继续(&U)"), this);
    btnCancel = new QPushButton(QStringLiteral("中断(&A)"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkErrorStop);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 0);
    layout->addWidget(txtLog, 1);
    layout->addLayout(bottom);
    resize(592, 366 + 37);

    connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmDDLExec::~TfrmDDLExec()
{
    if (FInstance == this)
        FInstance = nullptr;
}

// Returns the error count only when the run reaches its end without stopping; a stop passes
// through as an exception with the window still open. The main window stays disabled until
// closeEvent enables it.
int TfrmDDLExec::ShowWindow(TzqSession* AOwner, QStringList& ASQL, bool LockErrorStop, int MustSucceed)
{
    if (FInstance)
        throw EzqError(QStringLiteral("另一个脚本正在运行。"));
    auto* w = new TfrmDDLExec(AOwner, ASQL);
    FInstance = w;
    if (frmMain) {
        frmMain->setCursor(Qt::WaitCursor);
        frmMain->setEnabled(false);
        w->setWindowIcon(frmMain->imgMain.value(10));
    }
    // The log is plain text: the editor's font and colours without the colouring of SQL.
    ApplyControlFont(w->txtLog);
    w->txtLog->MakePlainLog();
    if (LockErrorStop) {
        w->chkErrorStop->setChecked(true);
        w->chkErrorStop->setEnabled(false);
    }
    w->FMustSucceed = MustSucceed;
    FErrorCount = 0;
    LoadPlacement(w, kLogKey, ppPosition | ppSize);
    w->show();
    // Its questions open over it: the main window is disabled.
    w->raise();
    w->activateWindow();
    w->ExecuteNext();
    return FErrorCount;
}

void TfrmDDLExec::WaitProc()
{
    // Nothing to wait for once the window is gone; without this test the loop would have no signal
    // to end it.
    if (!FInstance)
        return;
    QEventLoop loop;
    connect(FInstance, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TfrmDDLExec::btnOKClick()
{
    ExecuteNext();
}

void TfrmDDLExec::ExecuteNext()
{
    // Its destructor also runs when Abort or an error leaves the method. It lets the log repaint
    // its last lines, then deletes a window that was closed while statements were running.
    struct Running {
        TfrmDDLExec* w;
        explicit Running(TfrmDDLExec* w) : w(w) { ++w->FRunning; }
        ~Running()
        {
            w->txtLog->setUpdatesEnabled(true);
            if (--w->FRunning == 0 && w->FClosed)
                w->Release();
        }
    } running(this);

    btnOK->setEnabled(false);
    while (!FSQL.isEmpty()) {
        // Closed during the run: no further statement starts.
        if (FClosed)
            Abort();
        const QStringList statement = TakeStatement(FSQL);
        QStringList run = statement;
        DropRemarkLinesAtEnds(run);
        // A piece with nothing left to run is passed over before FMustSucceed is touched, so it
        // does not use up one of the statements that must succeed.
        if (run.isEmpty())
            continue;
        const QString text = run.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        txtLog->setFocus();
        AddLog(MaskPasswords(run));
        // AddLog processes events, so the window may have been closed just now. The statement has
        // not run and is put back; the "/" replaces the ending line TakeStatement dropped, or it
        // would merge with the next statement.
        if (FClosed) {
            FSQL = statement + QStringList{QStringLiteral("/")} + FSQL;
            Abort();
        }
        try {
            if (!FOwner)
                throw EzqError(QStringLiteral("连接已经关闭。"));
            // Counts the attempt, not the success. With MustSucceed = 2 a failure of the first or
            // second statement clears the rest of the script; a failure of the third is handled as
            // an ordinary error.
            const bool mustSucceed = FMustSucceed > 0;
            if (mustSucceed)
                --FMustSucceed;
            try {
                FOwner->ExecuteSQL(text);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                // What follows depends on this statement: nothing more runs.
                if (mustSucceed) {
                    FSQL.clear();
                    FFinal = true;
                }
                throw;
            }
            AddLog({QStringLiteral("《正常结束》"), QString()});
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            ++FErrorCount;
            // The message is masked as well as the statement, since an error text can quote what
            // was sent.
            const QString message = MaskPasswords(ErrorText(e));
            AddLog(QStringList{QStringLiteral("《错误》")} + message.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))
                   + QStringList{QString()});
            // No continuing after such a failure: the button stays disabled, and FEndProc lets the
            // window close without a question.
            if (FFinal && !FClosed) {
                btnOK->setEnabled(false);
                btnCancel->setText(QStringLiteral("退出(&X)"));
                btnCancel->setFocus();
                FEndProc = true;
                Abort();
            }
            // The failed statement is already off FSQL, so continuing starts with the one after
            // it. The Abort raised here is not caught by the EAbort handler above, which covers
            // just the try block.
            if (chkErrorStop->isChecked() && !FClosed) {
                btnOK->setEnabled(true);
                btnOK->setFocus();
                Abort();
            }
        }
    }
    if (FClosed)
        return;
    AddLog({QStringLiteral("脚本运行结束。"), QStringLiteral("错误: %1 件").arg(FErrorCount)});
    btnCancel->setText(QStringLiteral("退出(&X)"));
    btnCancel->setFocus();
    FEndProc = true;
    // Asks nothing, as FEndProc is set. FRunning is still above 0 at this point, so deletion is
    // left to the destructor of running.
    if (FErrorCount == 0 && zqOption.CloseDDL)
        close();
}

void TfrmDDLExec::AddLog(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    txtLog->AppendLines(lines);
    // The window takes clicks after every line. A screen shows no more than one picture a frame,
    // so the log repaints once a frame with every line written since.
    const bool paint = !FPainted.isValid() || FPainted.elapsed() >= kFrameMs;
    // When no repaint is due, updates stay off until a later AddLog or the end of ExecuteNext.
    // With lines at 0, 5 and 16 ms and negligible paint time, the first and third repaint, the
    // third showing the second as well.
    txtLog->setUpdatesEnabled(paint);
    QCoreApplication::processEvents();
    if (paint)
        FPainted.start();
}

void TfrmDDLExec::closeEvent(QCloseEvent* e)
{
    if (FClosed) {
        e->accept();
        return;
    }
    if (!FEndProc) {
        if (MsgBox(QStringLiteral("终止处理吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            e->ignore();
            return;
        }
        FEndProc = true;
    }
    // Tells a run in progress to stop before its next statement; the current one is not broken
    // off. The window is deleted here only if nothing is running, otherwise when ExecuteNext ends.
    FClosed = true;
    e->accept();
    if (frmMain) {
        frmMain->unsetCursor();
        frmMain->setEnabled(true);
    }
    SavePlacement(this, kLogKey, ppPosition | ppSize);
    if (FRunning == 0)
        Release();
}

void TfrmDDLExec::Release()
{
    // Queued because the callers are still executing inside this object; deleting at once would
    // pull it away beneath them.
    QMetaObject::invokeMethod(this, [this] { delete this; }, Qt::QueuedConnection);
}

// Gives drDone even when statements failed, provided the run went to its end; the number is then
// in failures. A cancelled preview or a stopped run leaves failures unchanged.
TDDLRunResult RunDDLScript(TzqSession* owner, QStringList& script, const TDDLRun& run, int* failures)
{
    try {
        if (!TfrmDDLPreview::ShowWindow(script, run.Schema, run.ObjName))
            return drCancelled;
        if (run.ObjType != 0 && !run.IsNew && Openers().SaveBeforeSource)
            Openers().SaveBeforeSource(owner, run.Schema, run.ObjName, run.ObjType);
        int failed = 0;
        try {
            failed = TfrmDDLExec::ShowWindow(owner, script, run.LockErrorStop, run.MustSucceed);
        } catch (...) {
            // After a stop the window is still open and the user may continue, so this waits for
            // it to close. The exception is passed on regardless: a run continued to its end still
            // gives drStopped and skips SaveAfterSource and AfterRun.
            TfrmDDLExec::WaitProc();
            throw;
        }
        TfrmDDLExec::WaitProc();
        if (failures)
            *failures = failed;
        if (run.ObjType != 0 && Openers().SaveAfterSource)
            Openers().SaveAfterSource(owner, run.Schema, run.ObjName, run.ObjType);
        if (run.AfterRun)
            run.AfterRun();
        return drDone;
    } catch (...) {
        ShowException(std::current_exception());
        return drStopped;
    }
}

#include "moc_fddlexec.cpp"
