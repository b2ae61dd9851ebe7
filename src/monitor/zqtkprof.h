#pragma once
// What the trace viewer hands to tkprof and keeps of it, as functions of plain values: the sort
// keys, the argument vector, the output file, the trace folder of a viewed file and the clean-up
// of tkprof's report.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The sort keys offered, in order: label and tkprof key.
const std::vector<std::pair<QString, QString>>& TkprofSortKeys();
// The list entry of a sort key: the label padded with blanks, then the key.
QString SortEntryText(const QString& label, const QString& key);
// The key an entry ends with.
QString SortEntryKey(const QString& entry);

struct TTkprofOptions {
    QString ExplainLogon; // explain=; empty: no plans
    QString PlanTable;    // table=, with explain= only
    QString Print;        // print= when a number above 0
    bool Aggregate = true;
    bool Sys = false;
    QStringList SortKeys; // sort=, joined by ","
};

// tkprof's arguments, each one element whatever blanks it holds: the trace file, the report,
// then the options.
QStringList TkprofArguments(const QString& traceFile, const QString& reportFile, const TTkprofOptions& options);
// The explain= logon: "/" for a logon by the operating system, else user/password@database with
// " AS " and the mode when it is not NORMAL.
QString ExplainLogon(const QString& user, const QString& password, const QString& database, const QString& authMode,
                     bool osAuthent);
// The report of a trace file: the work folder, the trace file's base name and ".prf".
QString TkprofReportFile(const QString& tempDir, const QString& traceFile);

// The folder of a path: up to and including its last "/", "\" or ":"; empty without one.
QString FileFolder(const QString& path);

// Turns every NUL byte of a file into a blank, in place; false when it could not be done.
bool BlankNulBytes(const QString& fileName);
// The text of a trace or report file: by its byte-order mark, else the legacy code page; NUL
// characters read as blanks.
QString TraceText(const QByteArray& bytes);
