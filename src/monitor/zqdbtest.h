#pragma once
// What the load test window reads and writes without a window: the commands of a script or of a
// trace file, the script file of its commands, the text a worker sends for a command, the system
// statistics list and the results' workbook.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zq {
class TextEncoding;
class TWorkbookWriter;
}

// The commands of a script's lines: the lines between "/" lines, joined by CR LF; blank lines at
// either end of a command are dropped and a command of blank lines only is none.
QStringList SplitLoadScript(const QStringList& lines);
// The commands of a script file as ReadTextFile reads it, asked for encoding; warning gets what
// the user is told of a file no encoding reads cleanly (empty for any other). Raises EzqError
// naming the file when it cannot be read.
QStringList ImportScript(const QString& FileName, const zq::TextEncoding& encoding, QString* warning = nullptr);
// The statements of an SQL trace file, lines joined by CR LF; a blank one or a lone "/" is none. Raises EzqError naming the file when
// it cannot be read.
QStringList ImportTrace(const QString& FileName);

// The lines of a command as the script file holds them: the command trimmed, without a last "/"
// line (which only ends it, for the worker too); none for a command that is nothing else.
QStringList ScriptCommandLines(const QString& command);
// Why a command would not read back from the script file as itself, for the message that refuses
// the file: a "/" line that ends it early, a literal, quoted name or comment it leaves open (which
// would swallow the commands after it), or a "q'" at a line's end (Oracle takes no line break as
// the delimiter). Empty when it reads back.
QString ScriptCommandFault(const QString& command);
// The script file's text: every command's lines (ScriptCommandLines) followed by a line "/", each
// line ended by CR LF. Commands that have a fault do not read back as written.
QString LoadTestScriptText(const QStringList& commands);
// What a worker sends for a command: without a final "/" line, without the lines StatementRange
// leaves out (the comments and remarks before the code among them) and without the final ";" that
// Oracle refuses after SQL (a PL/SQL block keeps it). Empty when nothing is left to run.
QString LoadTestCommandText(const QString& command);

inline const QString kGatherStatsStart =
    QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;");
inline const QString kGatherStatsStop =
    QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;");
inline const QString kSystemStatsSQL =
    QStringLiteral("SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME ");
extern const QString kTotalWaitsSQL;

// One row of the statistics list.
struct TSystemStatRow {
    QString Name, Value, Description;
};
// The row of a parameter of SYS.AUX_STATS$; false for a parameter that is not listed. The value
// is PVAL1 (rounded to a whole number for CPUSPEEDNW), or PVAL2 when PVAL1 is null.
bool SystemStatRow(const QString& name, const QVariant& pval1, const QVariant& pval2, TSystemStatRow& row);

// One point of the chart: elapsed seconds, finished sessions, lock waits (thousands).
struct TLoadTestPoint {
    qint64 Seconds = 0;
    qint64 Done = 0;
    qint64 Locks = 0;
};
// The results' sheet: "时间", "处理时间" and with locks "发生锁定" over one row per point; then,
// when there are statistics, their captions two rows below and their rows.
void WriteLoadTestWorkbook(zq::TWorkbookWriter& book, const QList<TLoadTestPoint>& points, bool locks,
                           const QStringList& statCaptions, const QList<QStringList>& statRows);
