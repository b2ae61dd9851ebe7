#include "app/zqprocess.h"

#include "app/zqapplication.h"
#include "controls/zqtextview.h"
#include "app/zqsession.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QDesktopServices>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often the output reaches the log, how much of it at most at a time (characters), and how
// long one pass of showing may keep the windows from painting.
constexpr int kShowMs = 50;
constexpr qsizetype kShowSlice = 64 * 1024;
constexpr int kShowPassMs = 20;
// Output decoded but not yet shown, in characters, and the bytes of a pipe read at a time: past
// this, the rest stays in the pipes' buffers as the bytes the program wrote, which take a
// fraction of the room of lines of text.
constexpr qsizetype kBacklog = 1024 * 1024;

// The console output of one pipe: decoded as it arrives (a character may be split between two
// reads) and cut into lines.
struct Channel {
    QStringDecoder decoder{QStringDecoder::System};
    QString pending;

    void add(const QByteArray& bytes, QStringList& lines)
    {
        pending += decoder.decode(bytes);
        qsizetype from = 0;
        for (qsizetype at; (at = pending.indexOf(QLatin1Char('\n'), from)) >= 0; from = at + 1) {
            QString line = pending.mid(from, at - from);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            lines << line;
        }
        pending.remove(0, from);
    }
};

// Adds lines below the log's text and puts the caret at the start of the last one.
void appendLines(TzqTextView* log, const QStringList& lines)
{
    if (lines.isEmpty() || !log)
        return;
    const QString text = lines.join(QLatin1Char('\n'));
    if (log->Line(log->LineCount() - 1).isEmpty())
        log->append(text);
    else
        log->append(QLatin1Char('\n') + text);
    log->SetCaret({log->LineCount() - 1, 0});
}

} // namespace

QProcessEnvironment ChildEnvironment(const QString& nlsLang, const QProcessEnvironment& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!nlsLang.trimmed().isEmpty())
        env.insert(QStringLiteral("NLS_LANG"), nlsLang);
    env.insert(extra);
    return env;
}

QString RunEndText(const TRunResult& result)
{
    switch (result.End) {
    case TRunResult::Exited:
        return result.ExitCode == 0 ? QString() : QStringLiteral("程序结束，退出代码为 %1。").arg(result.ExitCode);
    case TRunResult::Signalled:
        return QStringLiteral("程序被信号 %1 终止。").arg(result.Signal);
    case TRunResult::Stopped:
        return QStringLiteral("程序的执行已中断。");
    case TRunResult::TimedOut:
        return QStringLiteral("程序超过了时间限制，已被终止。");
    case TRunResult::NotStarted:
        break;
    }
    return QString();
}

TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqTextView* log, const QString& nlsLang)
{
    TRunOptions options;
    options.NlsLang = nlsLang;
    return RunToMemo(program, arguments, log, options);
}

TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqTextView* log,
                     const TRunOptions& options)
{
    TRunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (options.Input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(ChildEnvironment(options.NlsLang, options.Extra));
    // The program and every program it starts form a group of their own: a stop ends them all.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    TWaitCursor wait;
    QEventLoop loop;
    TRunResult::TEnd stopAs = TRunResult::Exited;
    pid_t group = 0;
    const auto signalGroup = [&](int signal) {
        if (group > 0)
            ::kill(-group, signal);
    };
    QTimer killer; // a program that does not end when asked is killed
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &loop, [&] { signalGroup(SIGKILL); });
    auto stop = [&](TRunResult::TEnd why) {
        if (stopAs != TRunResult::Exited || process.state() == QProcess::NotRunning)
            return;
        stopAs = why;
        signalGroup(SIGTERM);
        killer.start(options.KillAfterMs);
    };
    TzqInputHold hold([&] { stop(TRunResult::Stopped); }, true);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.Error = process.errorString();
        return result;
    }
    group = pid_t(process.processId());
    if (!options.Input.isEmpty()) {
        process.write(options.Input);
        process.closeWriteChannel();
    }

    // Each read takes what both pipes hold, the output before the errors. The lines reach the
    // log a few times a second, in passes of a slice at a time until the pass has taken its time:
    // a program that writes faster than the log takes it in must not stop the windows from
    // painting. While a backlog waits, what the program writes stays in the pipes' buffers. The
    // run ends when the program has ended and every line is shown.
    Channel out, err;
    QStringList lines;
    qsizetype shown = 0;     // lines already in the log
    qsizetype waiting = 0;   // characters of the lines not yet shown
    bool ended = false;
    auto read = [&] {
        if (waiting >= kBacklog)
            return;
        const qsizetype before = lines.size();
        process.setReadChannel(QProcess::StandardError);
        const QByteArray errors = process.read(kBacklog);
        process.setReadChannel(QProcess::StandardOutput);
        out.add(process.read(kBacklog), lines);
        err.add(errors, lines);
        for (qsizetype i = before; i < lines.size(); ++i)
            waiting += lines[i].size() + 1;
    };
    auto pipesEmpty = [&] {
        // bytesAvailable() is the current read channel's.
        const bool outEmpty = process.bytesAvailable() == 0;
        process.setReadChannel(QProcess::StandardError);
        const bool errEmpty = process.bytesAvailable() == 0;
        process.setReadChannel(QProcess::StandardOutput);
        return outEmpty && errEmpty;
    };
    QTimer shower;
    auto show = [&] {
        QElapsedTimer pass;
        pass.start();
        do {
            qsizetype end = shown, size = 0;
            while (end < lines.size() && size < kShowSlice)
                size += lines[end++].size() + 1;
            const QStringList slice = lines.mid(shown, end - shown);
            appendLines(log, slice);
            if (options.Output) {
                *options.Output += slice;
                if (options.OutputKeep > 0 && options.Output->size() > options.OutputKeep)
                    options.Output->remove(0, options.Output->size() - options.OutputKeep);
            }
            shown = end;
            waiting -= size;
            if (shown == lines.size()) {
                lines.clear();
                shown = 0;
                waiting = 0;
            }
            read();
        } while (!lines.isEmpty() && pass.elapsed() < kShowPassMs);
        if (ended && lines.isEmpty() && pipesEmpty()) {
            // Last, the text after the last line break of each pipe.
            for (Channel* c : {&out, &err})
                if (!c->pending.isEmpty())
                    lines << std::exchange(c->pending, QString());
            if (lines.isEmpty()) {
                loop.quit();
                return;
            }
        }
        // A backlog is shown as fast as the editor takes it.
        shower.setInterval(lines.isEmpty() && !ended ? kShowMs : 0);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, read);
    auto finish = [&] {
        read();
        ended = true;
        shower.setInterval(0);
        // A stopped program's group goes whole: what it started and left behind too.
        if (stopAs != TRunResult::Exited) {
            killer.stop();
            signalGroup(SIGKILL);
        }
    };
    QObject::connect(&process, &QProcess::finished, &loop, finish);
    QObject::connect(&shower, &QTimer::timeout, &loop, [&] {
        show();
        if (options.Stop && options.Stop->Stopped())
            stop(TRunResult::Stopped);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { stop(TRunResult::TimedOut); });
    if (options.TimeoutMs > 0)
        limit.start(options.TimeoutMs);
    if (options.Stop && options.Stop->Stopped())
        stop(TRunResult::Stopped);
    shower.start(kShowMs);
    if (process.state() == QProcess::NotRunning)
        finish();
    loop.exec();
    shower.stop();

    if (stopAs != TRunResult::Exited)
        result.End = stopAs;
    else if (process.exitStatus() == QProcess::CrashExit) {
        result.End = TRunResult::Signalled;
        result.Signal = process.exitCode();
    } else {
        result.End = TRunResult::Exited;
        result.ExitCode = process.exitCode();
    }
    return result;
}

TSQLPlusResult RunSQLPlus(const QString& program, const QString& connect, const QStringList& lines, bool stopOnError)
{
    QStringList input;
    if (stopOnError)
        input << QStringLiteral("WHENEVER SQLERROR EXIT FAILURE");
    input << QStringLiteral("CONNECT ") + connect;
    input += lines;
    input << QStringLiteral("EXIT");
    TSQLPlusResult result;
    TRunOptions options;
    options.NlsLang = zqOption.NLS_LANG;
    options.Input = (input.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
    options.KillAfterMs = 3000;
    options.Output = &result.LastLines;
    options.OutputKeep = 20;
    result.Run = RunToMemo(program, {QStringLiteral("-S"), QStringLiteral("-L"), QStringLiteral("/nolog")}, nullptr, options);
    return result;
}

namespace {

bool running(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString SQLPlusLogon(TzqSession& session)
{
    const auto params = session.dbsMain.Params();
    return SQLPlusConnectText(params.Values(QStringLiteral("User_Name")), params.Values(QStringLiteral("Password")),
                              params.Values(QStringLiteral("Database")), params.Values(QStringLiteral("AuthMode")),
                              params.Values(QStringLiteral("OSAuthent")).toUpper() == QLatin1String("YES"));
}

void CheckSQLPlusProgram(const QString& program)
{
    if (program.isEmpty() || !QFileInfo(program).isFile())
        throw EzqError(QStringLiteral("找不到SQL*Plus程序。\r\n[ %1 ]").arg(program));
}

QString PrivateFilesFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/zq12-utility");
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        throw EzqError(QStringLiteral("无法创建文件夹 [ %1 ]。").arg(folder));
    return folder;
}

QString NewPrivateFileName(const QString& suffix)
{
    return QStringLiteral("%1/%2-%3%4")
        .arg(PrivateFilesFolder())
        .arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128), suffix);
}

void SweepPrivateFiles(const QString& pattern, bool own)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QDir dir(base + QStringLiteral("/zq12-utility"));
    for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files)) {
        const qint64 owner = f.fileName().section(QLatin1Char('-'), 0, 0).toLongLong();
        if (!running(owner) || (own && owner == QCoreApplication::applicationPid()))
            QFile::remove(f.absoluteFilePath());
    }
}

namespace {

TShellOpener& shellOpener()
{
    static TShellOpener opener;
    return opener;
}

} // namespace

bool ShellOpen(const QUrl& target)
{
    if (const TShellOpener& opener = shellOpener())
        return opener(target);
    return QDesktopServices::openUrl(target);
}

TShellOpener SetShellOpener(TShellOpener opener)
{
    return std::exchange(shellOpener(), std::move(opener));
}
