/*
 * Carries load test commands between script files, trace files and the worker, and writes the
 * results to a workbook. SplitLoadScript and ImportTrace produce the list of commands, and
 * LoadTestScriptText turns such a list back into a script. ScriptCommandFault tells beforehand
 * whether a command would survive that round trip. The script text, the fault check and the
 * worker's text all start from commandLines, so they agree on where a command begins and ends.
 */
#include "monitor/zqdbtest.h"

#include "app/zqopeners.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "frames/zqlistout.h"
#include "platform/workbook.h"
#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"

#include <cmath>

// The pieces are joined into one text, so the space at the end of each keeps the words apart. SUM
// gives NULL, not 0, when no row matches.
const QString kTotalWaitsSQL = QStringLiteral(
    "SELECT SUM(TOTAL_WAITS) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = N.NAME AND N.NAME IN "
    "('enq: PW - flush prewarm buffers', 'enq: RO - contention', 'enq: RO - fast object reuse', "
    "'enq: KO - fast object checkpoint', 'enq: TM - contention', 'enq: TX - row lock contention')");

QStringList SplitLoadScript(const QStringList& lines)
{
    QStringList commands;
    for (const TzqScriptStatement& s : ScriptStatements(lines)) {
        // to is one past the last line. A command of three lines with only the middle one filled
        // shrinks from 0..3 to 1..2; blank lines inside a command stay. With nothing but blank
        // lines from reaches to, and no command is added.
        int from = s.From, to = s.To;
        while (from < to && TrimBlanksView(lines[from]).isEmpty())
            ++from;
        while (to > from && TrimBlanksView(lines[to - 1]).isEmpty())
            --to;
        if (from < to)
            commands << lines.mid(from, to - from).join(QStringLiteral("\r\n"));
    }
    return commands;
}

QStringList ImportScript(const QString& FileName, const zq::TextEncoding& encoding, QString* warning)
{
    const TzqTextRead read = ReadTextFile(FileName, encoding);
    // A clean read empties the warning, so an old text does not linger. The script is split even
    // when there is something to warn of.
    if (warning)
        *warning = read.Format.Clean ? QString() : TextFileWarning(FileName, read.Format.Kind);
    return SplitLoadScript(read.Lines());
}

QStringList ImportTrace(const QString& FileName)
{
    QStringList statements;
    if (!Openers().TraceStatements(FileName, statements))
        throw EzqError(QStringLiteral("无法读取文件 %1。").arg(FileName));
    // Only whole entries are dropped here; the statements that stay are not trimmed.
    statements.removeIf([](const QString& s) { return TrimBlanksView(s).isEmpty() || IsSlashLine(s); });
    return statements;
}

namespace {

// The lines of a command, views into it: without blank lines at its ends, and without a last line
// "/" (the grid's text may end with one), which is no part of the statement, and the blank lines
// before it.
QList<QStringView> commandLines(const QString& command)
{
    // The views point into command, which has to outlive the list.
    QList<QStringView> lines = TextLines(TrimBlanksView(command));
    if (!lines.isEmpty() && IsSlashLine(lines.last())) {
        lines.removeLast();
        while (!lines.isEmpty() && TrimBlanksView(lines.last()).isEmpty())
            lines.removeLast();
    }
    return lines;
}

} // namespace

// Copies the lines, so unlike the views of commandLines the result does not depend on command
// staying alive.
QStringList ScriptCommandLines(const QString& command)
{
    QStringList lines;
    for (QStringView line : commandLines(command))
        lines << line.toString();
    return lines;
}

QString ScriptCommandFault(const QString& command)
{
    // Carries the open quote or comment from line to line, so the lines have to be fed in order
    // and from the first one.
    TStatementEnds ends;
    for (const QString& line : ScriptCommandLines(command)) {
        if (ends.Ends(line))
            return QStringLiteral("其中单独一行的“/”会把它分成两个命令。");
        const QString& opener = ends.State().Opener();
        // Matches an opener that is just q' or nq', in either letter case. One that has its
        // delimiter, such as q'[, ends in another character.
        if (opener.size() <= 3 && opener.endsWith(QLatin1String("q'"), Qt::CaseInsensitive))
            return QStringLiteral("行末的 q' 缺少分隔符。");
    }
    // Whatever is still open after the last line would run on into the "/" and the next command.
    const QString& opener = ends.State().Opener();
    if (opener.isEmpty())
        return {};
    if (opener.startsWith(QLatin1String("/*")))
        return QStringLiteral("注释没有结束，后面的命令会被它吞掉。");
    return QStringLiteral("引号没有闭合，后面的命令会被它吞掉。");
}

QString LoadTestScriptText(const QStringList& commands)
{
    QString text;
    for (const QString& command : commands)
        if (const QStringList lines = ScriptCommandLines(command); !lines.isEmpty())
            text += lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n/\r\n");
    return text;
}

QString LoadTestCommandText(const QString& command)
{
    const QList<QStringView> lines = commandLines(command);
    // The range is half-open: end is one past the last line to send, and first equal to end means
    // there is nothing to run.
    const auto [first, end] = StatementRange(lines.size(), [&](qsizetype i) { return lines[i]; });
    if (first == end)
        return {};
    // The lines keep the breaks they have in the command: a literal may span them.
    const QChar* from = lines[first].data();
    // Both pointers lie in command's own buffer because the lines are views of it. Copied lines,
    // as ScriptCommandLines returns, could not be spanned this way.
    const QChar* to = lines[end - 1].data() + lines[end - 1].size();
    return WithoutFinalSemicolon(QString(from, to - from));
}

bool SystemStatRow(const QString& name, const QVariant& pval1, const QVariant& pval2, TSystemStatRow& row)
{
    static const QList<std::pair<QString, QString>> descriptions = {
        {QStringLiteral("CPUSPEEDNW"), QStringLiteral("没有作用负荷的时候，每秒CPU的平均循环数")},
        {QStringLiteral("CPUSPEED"), QStringLiteral("有作用负荷的时候，每秒CPU的平均循环数")},
        {QStringLiteral("IOSEEKTIM"), QStringLiteral("查找时间、待机时间和OS 系统开销时间")},
        {QStringLiteral("IOTFRSPEED"), QStringLiteral("每1个要求的读取速度")},
        {QStringLiteral("MAXTHR"), QStringLiteral("最大I/O吞吐量")},
        {QStringLiteral("SREADTIM"), QStringLiteral("单一BLOCK的平均读取时间")},
    };
    // Names are compared with their letter case. When none matches, row is left untouched.
    for (const auto& [key, description] : descriptions)
        if (key == name) {
            row.Name = name;
            row.Description = description;
            if (pval1.isNull())
                row.Value = pval2.toString();
            else if (name == QLatin1String("CPUSPEEDNW"))
                row.Value = QString::number(qint64(std::nearbyint(pval1.toDouble())));
            else
                row.Value = pval1.toString();
            return true;
        }
    return false;
}

void WriteLoadTestWorkbook(zq::TWorkbookWriter& book, const QList<TLoadTestPoint>& points, bool locks,
                           const QStringList& statCaptions, const QList<QStringList>& statRows)
{
    book.SetColumnWidth(3, 100);
    book.WriteText(0, 0, QStringLiteral("时间"));
    book.WriteText(0, 1, QStringLiteral("处理时间"));
    if (locks)
        book.WriteText(0, 2, QStringLiteral("发生锁定"));
    int row = 1;
    for (const TLoadTestPoint& p : points) {
        book.WriteNumber(row, 0, double(p.Seconds));
        book.WriteNumber(row, 1, double(p.Done));
        if (locks)
            book.WriteNumber(row, 2, double(p.Locks));
        ++row;
    }
    if (statRows.isEmpty())
        return;
    // The points fill rows 1 to n, so row n + 1 stays blank. With 3 points the captions are in row
    // 5 and the statistics start in row 6.
    row = int(points.size()) + 2;
    for (int c = 0; c < statCaptions.size(); ++c)
        book.WriteText(row, c, ExcelCell(statCaptions[c]));
    for (const QStringList& values : statRows) {
        ++row;
        for (int c = 0; c < values.size(); ++c)
            if (c == 0 || !values[c].isEmpty())
                WriteExcelValue(book, row, c, ExcelCell(values[c]));
    }
}
