#pragma once
// The runner of console programs (Oracle's utilities) with their output in a log view.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>

class TzqTextView;
class TzqSession;

// Stops a running program from any thread; a stop asked for before the run ends it at its start.
class TzqRunStop {
public:
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

private:
    std::atomic<bool> stopped_{false};
};

struct TRunOptions {
    QString NlsLang;               // the child's NLS_LANG when not blank; the program's own stays
    QProcessEnvironment Extra;     // further variables of the child's environment
    QByteArray Input;              // the child's standard input, closed after it (none: empty)
    int TimeoutMs = 0;             // the run is stopped after this time (0: no limit)
    TzqRunStop* Stop = nullptr;    // a stop from another thread
    int KillAfterMs = 1000;        // a program asked to end is killed after this time
    QStringList* Output = nullptr; // the lines also kept here, the last OutputKeep (0: all)
    int OutputKeep = 0;
};

// How a run ended. True (as a bool) when the program started.
struct TRunResult {
    enum TEnd { NotStarted, Exited, Signalled, Stopped, TimedOut };
    TEnd End = NotStarted;
    int ExitCode = 0; // Exited: the program's exit code
    int Signal = 0;   // Signalled: the signal that ended it
    QString Error;    // NotStarted: why

    explicit operator bool() const { return End != NotStarted; }
    bool Succeeded() const { return End == Exited && ExitCode == 0; }
};

// How a run that did not end well ended, for a message after program's path: the exit code, the
// signal, the stop or the time limit; empty for a run that ended well or never started.
QString RunEndText(const TRunResult& result);

// Runs a program named by an absolute path (no shell; a relative path does not start) and appends
// its standard output and standard error to log (none: nullptr), line by line, until it ends; the
// text after the last line break comes as a last line. Input to the windows is held back
// meanwhile, but they keep painting; Esc in the active window, the stop or the time-out ends the
// program and every program it started (its process group: asked to end, then killed after a
// second, and what is left of the group once the program has ended is killed at once). What was
// read up to the stop is shown, nothing written after it, and the log ends with the stop's line
// (RunEndText).
TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqTextView* log,
                     const TRunOptions& options);
TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqTextView* log, const QString& nlsLang);

// How a SQL*Plus run ended, with the last lines it wrote.
struct TSQLPlusResult {
    TRunResult Run;
    QStringList LastLines;
};

// Runs SQL*Plus (program) without a window as "-S -L /nolog": its standard input gets
// "WHENEVER SQLERROR EXIT FAILURE" first when stopOnError (a failed logon or statement then ends
// it with a failure status), "CONNECT " + connect, each of lines, and "EXIT", one a line. Both pipes
// are read to the end and their last lines kept; the windows keep painting, and Esc ends the
// program (asked, then killed after 3 s). The password reaches it through its standard input only.
TSQLPlusResult RunSQLPlus(const QString& program, const QString& connect, const QStringList& lines,
                          bool stopOnError = false);

// SQLPlusConnectText of the connection's main session.
QString SQLPlusLogon(TzqSession& session);
// Raises EzqError naming program and where its path is set when it is no program (IsProgramFile).
void CheckSQLPlusProgram(const QString& program);

// The folder of the private files handed to child programs (credentials, start files): 0700,
// under the user's runtime folder; created when missing (EzqError when it cannot be).
QString PrivateFilesFolder();
// A new name there for a file of this program instance: pid, "-", a unique part, suffix.
QString NewPrivateFileName(const QString& suffix);
// Removes the private files of pattern that program instances no longer running left behind,
// and with own those of this instance too (at its end).
void SweepPrivateFiles(const QString& pattern, bool own = false);

// The environment of a child: the program's own, NLS_LANG when not blank, then the extra variables.
QProcessEnvironment ChildEnvironment(const QString& nlsLang, const QProcessEnvironment& extra = {});

// Opens a file or web address with the desktop's program for it. Tests replace the opener with
// SetShellOpener (which returns the one in place) to see what would open.
using TShellOpener = std::function<bool(const QUrl&)>;
bool ShellOpen(const QUrl& target);
TShellOpener SetShellOpener(TShellOpener opener);
