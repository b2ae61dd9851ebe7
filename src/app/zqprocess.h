#pragma once
// The runner of console programs (Oracle's utilities) with their output in a log editor.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>

class TzqMemo;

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

// Runs a program (no shell) and appends its standard output and standard error to memo, line by
// line, until it ends; the text after the last line break comes as a last line. Input to the
// windows is held back meanwhile, but they keep painting; Esc in the active window, the stop or
// the time-out ends the program (asked to end, then killed after a second), and what it wrote
// stays in the memo.
TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo,
                     const TRunOptions& options);
TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo, const QString& nlsLang);

// The environment of a child: the program's own, NLS_LANG when not blank, then the extra variables.
QProcessEnvironment ChildEnvironment(const QString& nlsLang, const QProcessEnvironment& extra = {});

// Opens a file or web address with the desktop's program for it. Tests replace the opener with
// SetShellOpener (which returns the one in place) to see what would open.
using TShellOpener = std::function<bool(const QUrl&)>;
bool ShellOpen(const QUrl& target);
TShellOpener SetShellOpener(TShellOpener opener);
