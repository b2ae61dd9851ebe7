#pragma once
// The performance window's history files, as functions of plain values: one file per page,
// database and minute in the data folder's "stat" folder, one line per item ("key TAB value" CR
// LF, in the legacy code page), their names, captions and reading, and the history columns'
// increments.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The folder of the history files: data folder + "stat/".
QString PerformHistoryFolder(const QString& dataFolder);
// The file of a new save: folder + category + SafeFileName(database) + "yyyyMMddHHmm" + ".log",
// with UniqueFileName's "01".."99" before ".log" when that exists.
QString PerformHistoryFile(const QString& folder, const QString& category, const QString& database, const QDateTime& at);
// The names (without folder) of the files of a category and database, sorted by name: exactly
// twelve digits, an optional two-digit number and ".log" after category and database name, so that
// another database whose name starts with this one's is left out.
QStringList PerformHistoryFiles(const QString& folder, const QString& category, const QString& database);
// The caption of a history file: its time stamp as "yy/MM/dd HH:mm"; empty when the name is not
// one of category and database.
QString FileNameToDate(const QString& fileName, const QString& category, const QString& database);

// The text of a history file: "key TAB value" CR LF per item, in the legacy code page.
QByteArray PerformHistoryText(const std::vector<std::pair<QString, QString>>& items);
// Writes the file whole through a temporary file beside it, creating the folder; false when it
// could not be written.
bool WritePerformHistory(const QString& fileName, const std::vector<std::pair<QString, QString>>& items);
// Reads a history file a block at a time and hands each line's key and value to take, in the
// file's order (read by its byte-order mark, else in the legacy code page); a line without a TAB
// gives nothing. False when the file cannot be read.
bool ReadPerformHistory(const QString& fileName, const std::function<void(QStringView key, QStringView value)>& take);

// The CLASS bits of V$SYSSTAT as text: "USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ",
// "DEBUG " for bits 1 to 128, in that order.
QString StatClassText(qint64 cls);

// A value as a number: a whole number, blanks around it allowed; none for anything else.
std::optional<qint64> PerformNumber(QStringView text);
// The increments of one row of values, newest first (the current value, then the history columns):
// each value minus its right neighbour, the last kept as it is. A value that is missing or no
// number gives no increment, nor does its left neighbour; a counter that went down (an instance
// restart between saves) gives none either.
std::vector<std::optional<qint64>> PerformIncrements(const std::vector<std::optional<qint64>>& values);

// The clock of the saves (their file names and the interval of the automatic save); tests set
// their own. Returns the one in place; empty: the system's.
using TPerformClock = std::function<QDateTime()>;
QDateTime PerformNow();
TPerformClock SetPerformClock(TPerformClock clock);

// The automatic save is due: the options ask for it, the user holds the DBA role, and the interval
// has passed since the last one (a last save before 1900 is none).
bool AutoSaveDue(bool save, bool dbaMode, const QDateTime& now, const QDateTime& last, int days);
// The question before an automatic save.
QString AutoSaveQuestion(const QDateTime& last, int days);
