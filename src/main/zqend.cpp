#include "main/zqend.h"

#include "main/fmain.h"
#include "app/zqapplication.h"
#include "platform/sharedlock.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

TfrmMain* g_main = nullptr;

// The end saves once, asks nobody and is over within two seconds of the signal, whatever lock
// another running copy holds: no lock is waited for past this, a wait going on included.
void SaveAndEnd(TfrmMain& main)
{
    zq::SharedLock::endWithinWait();
    main.SaveWithoutAsking();
}

QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process at once when the window system goes away, while the windows still use
// what the process's static objects hold: what a close saves is saved, and the process ends
// before those objects are destroyed under the windows.
void WatchWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    if (g_main && message.startsWith(QLatin1String("The X11 connection broke"))) {
        SaveAndEnd(*std::exchange(g_main, nullptr));
        std::_Exit(1);
    }
}

// The handler only writes a byte into a socket pair; the main window's event loop reads it.
int g_endSignal[2] = {-1, -1};

void OnEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_endSignal[1], &byte, 1);
    errno = saved;
}

} // namespace

void CatchEndSignals()
{
    if (g_endSignal[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endSignal) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

int RunMainWindow(TfrmMain& main)
{
    g_main = &main;
    g_previousHandler = qInstallMessageHandler(WatchWindowSystem);
    main.show();
    std::unique_ptr<QSocketNotifier> signalled;
    if (g_endSignal[0] >= 0) {
        signalled = std::make_unique<QSocketNotifier>(g_endSignal[0], QSocketNotifier::Read);
        QObject::connect(signalled.get(), &QSocketNotifier::activated, &main, [notifier = signalled.get()] {
            char bytes[16];
            while (::read(g_endSignal[0], bytes, sizeof bytes) > 0) {
            }
            // Once: a second signal while ending changes nothing.
            notifier->setEnabled(false);
            // A lock waited for under the event being handled (a run saving its history) is
            // given up by then.
            zq::SharedLock::endWithinWait();
            // The event that is being handled, a question or a fetch, may belong to a window the
            // save frees: the save waits until the event loops it runs in have returned.
            EndFromMainLoop([] {
                if (TfrmMain* ending = std::exchange(g_main, nullptr))
                    SaveAndEnd(*ending);
                QCoreApplication::quit();
            });
        });
    }
    const int result = QCoreApplication::exec();
    qInstallMessageHandler(g_previousHandler);
    g_main = nullptr;
    return result;
}
