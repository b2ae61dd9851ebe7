#pragma once
// The hand-off of the SQL window's text to SQL*Plus in a terminal, as functions of plain values:
// the script "SQLPLUS.SQL" and the start file that logs on and calls it, both private files that
// SQL*Plus removes as it reads them, and the terminal's command.

#include "platform/textencoding.h"

#include <QString>
#include <QStringList>

// The script's lines: the lines of options (the user's standard SQL*Plus commands), then those of
// text; the last line that is not blank gets ";" unless it ends in ";" or "/". Empty when both are
// empty.
QStringList SQLPlusScriptLines(const QString& options, const QString& text);

// The encoding "SQLPLUS.SQL" is written in: the option's (encoding), unless SQL*Plus cannot read
// it (UTF-7, UTF-16): then UTF-8, the encoding of the start file that calls it.
const zq::TextEncoding& SQLPlusScriptEncoding(const zq::TextEncoding& encoding);

// The start file's lines: its first removes the file itself (SQL*Plus goes on reading the file it
// opened), then the logon and, when script is not empty, its call.
QStringList SQLPlusStartLines(const QString& startFile, const QString& connect, const QString& script);

// The script file's lines: the first removes the file itself, then script's lines.
QStringList SQLPlusScriptFileLines(const QString& scriptFile, const QStringList& script);

// Starts SQL*Plus (sqlplus) in the terminal of option terminal, not waiting for it: a private
// start file (0600, in PrivateFilesFolder) logs on with connect and, when script is not empty,
// calls a private script file (a name ending in "SQLPLUS.SQL" there) of its lines, written in
// encoding. The text may hold passwords: no one else may read either file, and SQL*Plus removes
// each as it starts reading it. A missing program or a terminal that cannot start raises EzqError
// naming it; both files are then gone.
void StartSQLPlusTerminal(const QString& sqlplus, const QString& terminal, const QString& connect,
                          const QStringList& script, const zq::TextEncoding& encoding);
// The start and script files of program instances no longer running, or with own also of this one.
void SweepSQLPlusStartFiles(bool own);

// The terminal of option terminal: the option when it is set, else x-terminal-emulator when it is
// on the PATH, else xterm.
QString TerminalProgram(const QString& terminal);
// The terminal's arguments: SQL*Plus in it, without a logon of its own, running the start file.
QStringList TerminalArguments(const QString& sqlplus, const QString& startFile);
