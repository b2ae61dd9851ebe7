/*
 * Prepares a run of tkprof and makes its files readable, without starting the program itself. A
 * sort key travels from TkprofSortKeys into a list entry by SortEntryText, is cut out again by
 * SortEntryKey, and is joined with others into one argument by TkprofArguments. ExplainLogon
 * builds the logon for the option of the same name. NUL bytes are handled in two places:
 * BlankNulBytes changes the file on disk, TraceText only the text in memory.
 */
#include "monitor/zqtkprof.h"

#include "platform/textencoding.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

const std::vector<std::pair<QString, QString>>& TkprofSortKeys()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. A key must not contain a blank, since SortEntryKey cuts an entry at its last one.
    static const std::vector<std::pair<QString, QString>> keys = {
        {QStringLiteral("解析处理 次数"), QStringLiteral("PRSCNT")},
        {QStringLiteral("解析处理 CPU时间"), QStringLiteral("PRSCPU")},
        {QStringLiteral("解析处理 经过时间"), QStringLiteral("PRSELA")},
        {QStringLiteral("解析处理 Disk Access次数"), QStringLiteral("PRSDSK")},
        {QStringLiteral("解析处理 consistent 读入数"), QStringLiteral("PRSQRY")},
        {QStringLiteral("解析处理 current 读入数"), QStringLiteral("PRSCU")},
        {QStringLiteral("解析处理 Library Cache Miss次数"), QStringLiteral("PRSMIS")},
        {QStringLiteral("执行处理 次数"), QStringLiteral("EXECNT")},
        {QStringLiteral("执行处理 CPU时间"), QStringLiteral("EXECPU")},
        {QStringLiteral("执行处理 经过时间"), QStringLiteral("EXEELA")},
        {QStringLiteral("执行处理 Disk access次数"), QStringLiteral("EXEDSK")},
        {QStringLiteral("执行处理 consistent读入数"), QStringLiteral("EXEQRY")},
        {QStringLiteral("执行处理 current 读入数"), QStringLiteral("EXECU")},
        {QStringLiteral("执行处理 处理行数 行数"), QStringLiteral("EXEROW")},
        {QStringLiteral("执行处理 Library Cache Miss次数"), QStringLiteral("EXEMIS")},
        {QStringLiteral("读取处理 回数"), QStringLiteral("FCHCNT")},
        {QStringLiteral("读取处理 CPU时间"), QStringLiteral("FCHCPU")},
        {QStringLiteral("读取处理 经过时间"), QStringLiteral("FCHELA")},
        {QStringLiteral("读取处理 Disk access次数"), QStringLiteral("FCHDSK")},
        {QStringLiteral("读取处理 consistent 读入数"), QStringLiteral("FCHQRY")},
        {QStringLiteral("读取处理 current 读入数"), QStringLiteral("FCHCU")},
        {QStringLiteral("读取处理 读入行数"), QStringLiteral("FCHROW")},
        {QStringLiteral("用户ID"), QStringLiteral("USERID")},
    };
    return keys;
}

QString SortEntryText(const QString& label, const QString& key)
{
    // Padded by display width (a Chinese character takes two places) so that the keys line up.
    int width = 0;
    // For "用户ID" this counts 2+2+1+1 = 6, so 30 blanks follow and the key starts at column 36. A
    // label of 36 places or more still gets one blank, which SortEntryKey needs as separator.
    for (QChar c : label)
        width += c.unicode() > 0x7F ? 2 : 1;
    return label + QString(std::max(1, 36 - width), QLatin1Char(' ')) + key;
}

QString SortEntryKey(const QString& entry)
{
    // Labels contain blanks themselves, so only the last one separates the key. Without a blank
    // lastIndexOf gives -1 and the whole entry is returned.
    return entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1);
}

QStringList TkprofArguments(const QString& traceFile, const QString& reportFile, const TTkprofOptions& options)
{
    QStringList args = {traceFile, reportFile};
    if (!options.ExplainLogon.isEmpty()) {
        args << QStringLiteral("explain=") + options.ExplainLogon;
        if (!options.PlanTable.isEmpty())
            args << QStringLiteral("table=") + options.PlanTable;
    }
    bool ok = false;
    // An empty field, other text, 0 or a negative number leaves the option out. The parsed number
    // is written rather than the input, so " 010 " becomes print=10.
    const int print = options.Print.trimmed().toInt(&ok);
    if (ok && print > 0)
        args << QStringLiteral("print=") + QString::number(print);
    // Both switches are written out whichever way they are set, so the result does not depend on
    // tkprof's defaults.
    args << (options.Aggregate ? QStringLiteral("aggregate=yes") : QStringLiteral("aggregate=no"));
    args << (options.Sys ? QStringLiteral("sys=yes") : QStringLiteral("sys=no"));
    if (!options.SortKeys.isEmpty())
        args << QStringLiteral("sort=") + options.SortKeys.join(QLatin1Char(','));
    return args;
}

QString ExplainLogon(const QString& user, const QString& password, const QString& database, const QString& authMode,
                     bool osAuthent)
{
    // With operating system authentication user, password, database and mode are all ignored.
    if (osAuthent)
        return QStringLiteral("/");
    QString logon = user + QLatin1Char('/') + password + QLatin1Char('@') + database;
    // Trimming and upper case make "normal" count as NORMAL, and "sysdba" is appended as " AS
    // SYSDBA". The blanks this adds do no harm in TkprofArguments, where the logon stays within
    // one element.
    const QString mode = authMode.trimmed().toUpper();
    if (!mode.isEmpty() && mode != QLatin1String("NORMAL"))
        logon += QStringLiteral(" AS ") + mode;
    return logon;
}

QString TkprofReportFile(const QString& tempDir, const QString& traceFile)
{
    QString folder = tempDir.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // completeBaseName drops only the last suffix: "ora_1.a.trc" becomes "ora_1.a.prf". Traces of
    // the same name from different folders therefore share one report path. An empty work folder
    // gives a relative name.
    return folder + QFileInfo(traceFile.trimmed()).completeBaseName() + QStringLiteral(".prf");
}

QString FileFolder(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare file name ends as left(0), an empty
    // string. "C:b.trc" yields "C:".
    const qsizetype at = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                   path.lastIndexOf(QLatin1Char(':'))});
    return path.left(at + 1);
}

bool BlankNulBytes(const QString& fileName)
{
    QFile file(fileName);
    // ReadWrite alone would create a missing file; ExistingOnly makes that case fail instead.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 at = 0;;) {
        if (!file.seek(at))
            return false;
        const qint64 n = file.read(block.data(), block.size());
        // Zero bytes mean the end of the file and success, a negative count a read error.
        if (n <= 0)
            return n == 0;
        char* begin = block.data();
        // Only blocks that hold a NUL are written back. Each replacement keeps the length, so
        // offsets and file size stay as they are; after a failure the blocks already written
        // remain changed.
        if (std::find(begin, begin + n, '\0') != begin + n) {
            std::replace(begin, begin + n, '\0', ' ');
            // Reading has moved the position to the end of the block; without the seek back the
            // write would overwrite the following block.
            if (!file.seek(at) || file.write(begin, n) != n)
                return false;
        }
        at += n;
    }
}

QString TraceText(const QByteArray& bytes)
{
    QString text = zq::TextEncoding::of(zq::TextEncoding::Ansi).decodeFile(bytes);
    // Replaced after decoding, not before: in UTF-16 text a zero byte is half of an ordinary
    // character.
    text.replace(QChar(0), QLatin1Char(' '));
    return text;
}
