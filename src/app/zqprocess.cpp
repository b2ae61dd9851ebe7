#include "app/zqprocess.h"

#include "app/zqapplication.h"
#include "controls/zqmemo.h"
#include "core/zqsub.h"

#include <QDesktopServices>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace {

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

// Adds lines below the memo's text and puts the caret at the start of the last one.
void appendLines(TzqMemo* memo, const QStringList& lines)
{
    if (lines.isEmpty() || !memo)
        return;
    const QString text = lines.join(QLatin1Char('\n'));
    const int last = memo->lines() - 1;
    if (memo->length() == 0 || (memo->RowText(last).isEmpty() && last > 0))
        memo->append(text);
    else
        memo->append(QLatin1Char('\n') + text);
    memo->SetRowCol(memo->lines() - 1, 0);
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

TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo, const QString& nlsLang)
{
    TRunOptions options;
    options.NlsLang = nlsLang;
    return RunToMemo(program, arguments, memo, options);
}

TRunResult RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo,
                     const TRunOptions& options)
{
    TRunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (options.Input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(ChildEnvironment(options.NlsLang, options.Extra));

    TWaitCursor wait;
    QEventLoop loop;
    TRunResult::TEnd stopAs = TRunResult::Exited;
    QTimer killer; // a program that does not end when asked is killed
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &loop, [&] { process.kill(); });
    auto stop = [&](TRunResult::TEnd why) {
        if (stopAs != TRunResult::Exited || process.state() == QProcess::NotRunning)
            return;
        stopAs = why;
        process.terminate();
        killer.start(1000);
    };
    TzqInputHold hold([&] { stop(TRunResult::Stopped); }, true);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.Error = process.errorString();
        return result;
    }
    if (!options.Input.isEmpty()) {
        process.write(options.Input);
        process.closeWriteChannel();
    }

    // Each pass takes what both pipes hold, the output before the errors. The lines reach the
    // memo a few times a second: every change of a long text costs the editor time.
    Channel out, err;
    QStringList lines;
    auto read = [&] {
        out.add(process.readAllStandardOutput(), lines);
        err.add(process.readAllStandardError(), lines);
    };
    auto show = [&] {
        appendLines(memo, lines);
        lines.clear();
    };
    QTimer shower;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, read);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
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
    shower.start(50);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    shower.stop();

    // Both pipes to the end, and the text after the last line break of each.
    read();
    for (Channel* c : {&out, &err})
        if (!c->pending.isEmpty())
            lines << c->pending;
    show();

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
