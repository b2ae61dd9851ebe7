#pragma once
// The runner of console programs (Oracle's utilities) with their output in a log editor.

#include <QStringList>
#include <QUrl>
#include <functional>

class TzqMemo;

// Runs a program (no shell) and appends its standard output and standard error to memo, line by
// line, until it ends; the text after the last line break comes as a last line. Input to the
// windows is held back meanwhile, but they keep painting. A non-blank nlsLang is the NLS_LANG
// of the program; the process's own stays as it is. False when the program could not be started.
bool RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo, const QString& nlsLang);

// Opens a file or web address with the desktop's program for it. Tests replace the opener with
// SetShellOpener (which returns the one in place) to see what would open.
using TShellOpener = std::function<bool(const QUrl&)>;
bool ShellOpen(const QUrl& target);
TShellOpener SetShellOpener(TShellOpener opener);
