/*
 * Hands statements to SQL*Plus in a terminal window that outlives the call. StartSQLPlusTerminal
 * writes the optional script first, because the start file has to name it, then the start file,
 * and launches the terminal detached. From there control passes through the files: the terminal
 * runs SQL*Plus on the start file, which deletes itself, connects and calls the script, which
 * deletes itself in turn. The other functions build the lines and arguments for these steps.
 */
#include "sql/zqsqlplus.h"

#include "app/zqprocess.h"
#include "core/zqoption.h"
#include "core/zqsub.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QStringList splitLines(const QString& text)
{
    // A final line break leaves an empty last element: "a\r\nb\n" gives "a", "b" and "".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// A path in the single quotes of the shell that SQL*Plus's HOST runs.
QString shellQuoted(const QString& path)
{
    // Within single quotes a shell takes everything literally except the quote itself, so each
    // quote closes the string, adds an escaped one and reopens it: a'b becomes 'a'\''b'.
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

QStringList SQLPlusScriptLines(const QString& options, const QString& text)
{
    QStringList lines;
    if (!options.isEmpty()) {
        lines = splitLines(options);
        // The option's text ends with its last line's break.
        if (options.endsWith(QLatin1Char('\n')))
            lines.removeLast();
    }
    if (!text.isEmpty()) {
        lines += splitLines(text);
        // Searches from the end so that trailing blank lines stay as they are: "select 1 from
        // dual", "", "" gets its ";" on the first line.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QString trimmed = lines[i].trimmed();
            if (trimmed.isEmpty())
                continue;
            if (!trimmed.endsWith(QLatin1Char(';')) && !trimmed.endsWith(QLatin1Char('/')))
                lines[i] += QLatin1Char(';');
            break;
        }
    }
    return lines;
}

const zq::TextEncoding& SQLPlusScriptEncoding(const zq::TextEncoding& encoding)
{
    // The result may be the argument itself, so the caller's encoding has to outlive the
    // reference.
    switch (encoding.kind()) {
    case zq::TextEncoding::Ansi:
    case zq::TextEncoding::Utf8:
        return encoding;
    default:
        return zq::TextEncoding::of(zq::TextEncoding::Utf8);
    }
}

QStringList SQLPlusStartLines(const QString& startFile, const QString& connect, const QString& script)
{
    // The removal comes before CONNECT, so the file with the logon is deleted even when the logon
    // fails. "--" keeps rm from reading the path as an option.
    QStringList lines{QStringLiteral("HOST rm -f -- ") + shellQuoted(startFile), QStringLiteral("CONNECT ") + connect};
    if (!script.isEmpty())
        lines << QLatin1Char('@') + QuoteName(script);
    return lines;
}

QString TerminalProgram(const QString& terminal)
{
    if (!terminal.trimmed().isEmpty())
        return terminal.trimmed();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    return found.isEmpty() ? QStringLiteral("xterm") : found;
}

QStringList TerminalArguments(const QString& sqlplus, const QString& startFile)
{
    // With /nolog the logon comes from the start file, and connect does not appear among the
    // process's arguments.
    return {QStringLiteral("-e"), sqlplus, QStringLiteral("/nolog"), QLatin1Char('@') + startFile};
}

QStringList SQLPlusScriptFileLines(const QString& scriptFile, const QStringList& script)
{
    return QStringList{QStringLiteral("HOST rm -f -- ") + shellQuoted(scriptFile)} + script;
}

void StartSQLPlusTerminal(const QString& sqlplus, const QString& terminal, const QString& connect,
                          const QStringList& script, const zq::TextEncoding& encoding)
{
    CheckSQLPlusProgram(sqlplus);
    QStringList written;
    // Gone again when anything fails before the terminal starts.
    struct Cleanup {
        QStringList& files;
        ~Cleanup()
        {
            for (const QString& f : files)
                QFile::remove(f);
        }
    } cleanup{written};
    const auto writePrivate = [&](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // NewOnly makes the open fail when the path exists. The path joins written only after a
        // successful open, so Cleanup does not delete a file that was there before.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EzqError(QStringLiteral("无法写入文件 [ %1 ]：%2").arg(path, file.errorString()));
        written << path;
        // flush brings out errors that buffering would otherwise hide until the file is closed.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw EzqError(QStringLiteral("无法写入文件 [ %1 ]：%2").arg(path, file.errorString()));
    };
    QString scriptFile;
    if (!script.isEmpty()) {
        scriptFile = NewPrivateFileName(QStringLiteral("-SQLPLUS.SQL"));
        writePrivate(scriptFile,
                     encoding.encode(SQLPlusScriptFileLines(scriptFile, script).join(QLatin1Char('\n')) + QLatin1Char('\n')));
    }
    const QString startFile = NewPrivateFileName(QStringLiteral(".sql"));
    writePrivate(startFile,
                 (SQLPlusStartLines(startFile, connect, scriptFile).join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit());
    QProcess process;
    process.setProgram(TerminalProgram(terminal));
    process.setArguments(TerminalArguments(sqlplus, startFile));
    process.setWorkingDirectory(QFileInfo(sqlplus).absolutePath());
    process.setProcessEnvironment(ChildEnvironment(zqOption.NLS_LANG));
    if (!process.startDetached())
        throw EzqError(QStringLiteral("无法启动终端程序 [ %1 ]。").arg(process.program()));
    // Disarms Cleanup, which holds a reference to this list. The terminal may not have read the
    // files yet, so their removal is now left to SQL*Plus.
    written.clear();
}

void SweepSQLPlusStartFiles(bool own)
{
    SweepPrivateFiles(QStringLiteral("*.sql"), own);
}
