#include "app/zqprocess.h"

#include "app/zqapplication.h"
#include "controls/zqtextview.h"
#include "app/zqsession.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QDesktopServices>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often the output reaches the log, how much of it at most at a time, and how long one pass of
// showing may keep the windows from painting.
constexpr int kShowMs = 50;
constexpr qsizetype kShowSlice = 64 * 1024;
constexpr int kShowPassMs = 20;
// Output read but not yet shown. Past this the pipes are left unread and the program waits at its
// writes: what piles up is bounded, and so is what a stop still shows.
constexpr qsizetype kBacklog = 1024 * 1024;
// The bytes of a pipe read at a time (what a pipe holds).
constexpr qsizetype kReadChunk = 64 * 1024;

// What a line counts against the backlog and a slice: its characters and what a line costs
// besides, so that a flood of short lines is bounded as one of long lines is.
qsizetype lineCost(const QString& line)
{
    return line.size() + 32;
}

// One pipe of the child's console output, read by the runner itself: left unread, it makes the
// program wait at its writes instead of piling its output up in memory. Decoded as it arrives (a
// character may be split between two reads) and cut into lines.
struct Channel {
    int fd = -1;     // the reading end; -1 once closed
    int child = -1;  // the writing end, the child's; closed here once the child has started
    std::unique_ptr<QSocketNotifier> notifier;
    QStringDecoder decoder{QStringDecoder::System};
    QString pending;
    qint64 left = -1; // after the program's end: the bytes it left in the pipe, still to read
    QByteArray buffer{kReadChunk, Qt::Uninitialized};

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel()
    {
        notifier.reset();
        Close();
        CloseChild();
    }

    bool Open()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        fd = ends[0];
        child = ends[1];
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
        return true;
    }
    void CloseChild()
    {
        if (child >= 0)
            ::close(std::exchange(child, -1));
    }
    // The notifier stays until the run ends: this may be called from its signal.
    void Close()
    {
        if (notifier)
            notifier->setEnabled(false);
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
    bool Closed() const { return fd < 0; }
    // The program has ended: what the pipe holds now is the rest of its output.
    void Ended()
    {
        int bytes = 0;
        left = fd >= 0 && ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
        if (left == 0)
            Close();
    }
    // Reads what the pipe holds, at most a chunk, into lines.
    void Read(QStringList& lines)
    {
        if (fd < 0)
            return;
        ssize_t got;
        do
            got = ::read(fd, buffer.data(), size_t(left >= 0 ? std::min<qint64>(left, kReadChunk) : kReadChunk));
        while (got < 0 && errno == EINTR);
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0 || (left >= 0 && (left -= got) == 0))
            Close();
        if (got <= 0)
            return;
        pending += decoder.decode(QByteArrayView(buffer.constData(), got));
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
    // A relative path would be taken in the working folder, where any file of that name would run.
    if (!QFileInfo(program).isAbsolute()) {
        result.Error = QStringLiteral("程序的路径 [ %1 ] 不是完整路径。").arg(program);
        return result;
    }
    Channel out, err;
    if (!out.Open() || !err.Open()) {
        result.Error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (options.Input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessEnvironment(ChildEnvironment(options.NlsLang, options.Extra));
    // The program and every program it starts form a group of their own: a stop ends them all.
    // Its output and errors go into the runner's pipes.
    process.setChildProcessModifier([outFd = out.child, errFd = err.child] {
        ::setpgid(0, 0);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
    });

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
    QTimer shower;
    auto stop = [&](TRunResult::TEnd why) {
        if (stopAs != TRunResult::Exited || process.state() == QProcess::NotRunning)
            return;
        stopAs = why;
        signalGroup(SIGTERM);
        killer.start(options.KillAfterMs);
        // Nothing written from now on is read: what was read is shown, then the stop's line. The
        // program finds its pipes closed and cannot wait on a full one.
        out.Close();
        err.Close();
        shower.setInterval(0);
    };
    TzqInputHold hold([&] { stop(TRunResult::Stopped); }, true);

    process.start();
    const bool started = process.waitForStarted(-1);
    out.CloseChild();
    err.CloseChild();
    if (!started) {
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
    // painting. While a backlog waits, the pipes are not read. The run ends when the program has
    // ended, the pipes hold nothing more of it and every line is shown.
    QStringList lines;       // read, not yet shown
    qsizetype waiting = 0;   // their cost (lineCost)
    bool ended = false;
    auto follow = [&] {
        const bool reading = waiting < kBacklog;
        for (Channel* c : {&out, &err})
            if (!c->Closed())
                c->notifier->setEnabled(reading);
    };
    auto read = [&] {
        if (waiting >= kBacklog)
            return;
        const qsizetype before = lines.size();
        out.Read(lines);
        err.Read(lines);
        for (qsizetype i = before; i < lines.size(); ++i)
            waiting += lineCost(lines[i]);
        follow();
    };
    auto show = [&] {
        QElapsedTimer pass;
        pass.start();
        do {
            qsizetype end = 0, cost = 0;
            while (end < lines.size() && cost < kShowSlice)
                cost += lineCost(lines[end++]);
            const QStringList slice = lines.mid(0, end);
            lines.remove(0, end);
            waiting -= cost;
            appendLines(log, slice);
            if (options.Output) {
                *options.Output += slice;
                if (options.OutputKeep > 0 && options.Output->size() > options.OutputKeep)
                    options.Output->remove(0, options.Output->size() - options.OutputKeep);
            }
            read();
        } while (!lines.isEmpty() && pass.elapsed() < kShowPassMs);
        if (ended && lines.isEmpty() && out.Closed() && err.Closed()) {
            // Last, the text after the last line break of each pipe, and a stop's line.
            QStringList last;
            for (Channel* c : {&out, &err})
                if (!c->pending.isEmpty())
                    last << std::exchange(c->pending, QString());
            if (options.Output)
                *options.Output += last;
            if (stopAs != TRunResult::Exited) {
                TRunResult stopped;
                stopped.End = stopAs;
                last << RunEndText(stopped);
            }
            appendLines(log, last);
            loop.quit();
            return;
        }
        // A backlog is shown as fast as the editor takes it.
        shower.setInterval(lines.isEmpty() && !ended ? kShowMs : 0);
    };
    for (Channel* c : {&out, &err})
        QObject::connect(c->notifier.get(), &QSocketNotifier::activated, &loop, read);
    auto finish = [&] {
        ended = true;
        out.Ended();
        err.Ended();
        shower.setInterval(0);
        // A stopped program's group goes whole: what it started and left behind too.
        if (stopAs != TRunResult::Exited) {
            killer.stop();
            signalGroup(SIGKILL);
        }
    };
    QObject::connect(&process, &QProcess::finished, &loop, finish);
    QObject::connect(&shower, &QTimer::timeout, &loop, [&] {
        if (options.Stop && options.Stop->Stopped())
            stop(TRunResult::Stopped);
        show();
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
    if (!IsProgramFile(program))
        throw EzqError(QStringLiteral("找不到SQL*Plus程序。\r\n[ %1 ]\r\n请在“选项”对话框“详细设置”页的“SQL*Plus”中指定 SQL*Plus 的完整路径。")
                           .arg(program));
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
    // Only names NewPrivateFileName makes: whatever else is there is not ours to remove.
    static const QRegularExpression made(QStringLiteral("^([1-9][0-9]*)-[0-9a-f]{32}[.-]"));
    for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = made.match(f.fileName());
        if (!m.hasMatch())
            continue;
        const qint64 owner = m.captured(1).toLongLong();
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
