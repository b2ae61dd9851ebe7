#include "app/zqprocess.h"

#include "controls/zqmemo.h"
#include "core/zqsub.h"

#include <QDesktopServices>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Holds back keyboard and mouse input to every window, and their closing, while a program runs;
// painting and timers go on.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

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

// The dependency queries: the referenced objects of one object, inside the owner's schema (indexes
// count as dependencies of their table), and the test for a package's body.

} // namespace

bool RunToMemo(const QString& program, const QStringList& arguments, TzqMemo* memo, const QString& nlsLang)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!nlsLang.trimmed().isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NLS_LANG"), nlsLang);
        process.setProcessEnvironment(env);
    }

    TWaitCursor wait;
    InputBlocker block;
    process.start();
    if (!process.waitForStarted(-1))
        return false;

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
    QEventLoop loop;
    QTimer shower;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, read);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&shower, &QTimer::timeout, &loop, show);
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
    return true;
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
