#pragma once
// The DDL run window "脚本运行": runs a script statement by statement on a connection window's
// session with a live log, stops at an error when asked ("继续(&U)" resumes), and closes by itself
// after a clean run when the option CloseDDL is on. While it is open the main window is disabled
// and shows the wait cursor; callers wait for it with WaitProc.
//
// Callers use RunDDLScript, which adds the preview, the backup before the change and the work
// after a normal end:
//
//   TDDLRun run;
//   run.Schema = schema; run.ObjName = name; run.ObjType = 45;
//   run.AfterRun = [this] { SetIsNew(false); LoadDefinition(); };
//   RunDDLScript(OwnerForm(), script, run);

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class TzqSession;
class TzqCheckBox;
class TzqMemo;

// Takes the next statement off the front of script: lines up to one whose whole text is "/"
// (compared exactly: " /" is an ordinary line) outside any literal, quoted name or comment that an
// earlier line opened, which is removed too; the last statement needs no "/". Empty when script
// starts with "/" (or is empty).
QStringList TakeStatement(QStringList& script);

class TfrmDDLExec : public QWidget {
    Q_OBJECT
public:
    // Runs ASQL on AOwner's main session, taking the statements off the list as they run, each
    // without the lines DropRemarkLinesAtEnds drops (one with nothing left runs nothing). Returns
    // the number of statements that failed once the last one has run, or when the user closed the
    // window during the run; ends with the silent abort when it stopped at an error with
    // "在错误发生时中断处理" checked, the rest of the script left in ASQL (the window stays open
    // for "继续(&U)"). LockErrorStop checks that box and disables it, for scripts whose statements
    // depend on each other. A failure among the first MustSucceed statements ends the run for good:
    // the rest is not run and cannot be resumed. ASQL must live until WaitProc has returned.
    static int ShowWindow(TzqSession* AOwner, QStringList& ASQL, bool LockErrorStop = false, int MustSucceed = 0);
    // Returns once no run window exists any more; the program stays live meanwhile.
    static void WaitProc();
    // The open run window; none when there is none.
    static TfrmDDLExec* Instance();
    // The statements that failed in the latest run, resumes included.
    static int ErrorCount();
    // Whether statements are running now; between runs the window waits for the user.
    bool Running() const { return FRunning > 0; }

    TzqMemo* txtLog;
    TzqCheckBox* chkErrorStop;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TfrmDDLExec(TzqSession* AOwner, QStringList& ASQL);
    ~TfrmDDLExec() override;

    // Runs the rest of the script; the silent abort at a stop on error.
    void ExecuteNext();
    void btnOKClick();
    // Appends lines to the log with the caret on the last line, and lets the window repaint and
    // take the user's clicks.
    void AddLog(const QStringList& lines);
    void AddLog(const QString& line) { AddLog(QStringList{line}); }
    // The window goes once no run is on the stack.
    void Release();

    QElapsedTimer FPainted;
    QPointer<TzqSession> FOwner;
    QStringList& FSQL;
    bool FEndProc = false;
    int FRunning = 0;
    int FMustSucceed = 0; // statements still to run that may not fail
    bool FFinal = false;  // one of them failed: the run cannot be resumed
    bool FClosed = false;
};

// The steps every editor and object-list action takes with a generated script.
struct TDDLRun {
    QString Schema;          // of the object, or empty
    QString ObjName;         // the object's name, or the script's title (kIndexRebuildTitle)
    int ObjType = 0;         // type code of the object for the backups; 0: no backups
    bool IsNew = false;      // a new object has no old DDL to keep
    bool LockErrorStop = false;
    int MustSucceed = 0;     // the first statements whose failure ends the run for good
    // After a normal end of the run only (no stop at an error, even when resumed to the end).
    std::function<void()> AfterRun;
};

enum TDDLRunResult {
    drCancelled, // the preview was cancelled: nothing ran
    drStopped,   // the run stopped at an error, or another error ended it
    drDone       // ran to its end; the after-run work was done
};

// The preview; on confirmation the backup of the old DDL (existing objects), the run window and
// the wait for it on every path, then the backup of the new DDL and run.AfterRun after a normal
// end. Errors other than the silent abort are shown in the application's message box. failures,
// when given, receives the number of failed statements of a run that ended normally.
TDDLRunResult RunDDLScript(TzqSession* owner, QStringList& script, const TDDLRun& run, int* failures = nullptr);
