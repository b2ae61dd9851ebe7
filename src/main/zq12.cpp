// The program entry.

#include "main/flogon.h"
#include "main/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "main/zqregister.h"
#include "platform/zqmemory.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

TfrmMain* g_main = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process at once when the window system goes away, while the windows still use
// what the process's static objects hold: what a close saves is saved, and the process ends
// before those objects are destroyed under the windows.
void WatchWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    if (g_main && message.startsWith(QLatin1String("The X11 connection broke"))) {
        TfrmMain* main = std::exchange(g_main, nullptr);
        main->SaveWithoutAsking();
        std::_Exit(1);
    }
}

// The end of the desktop session or a shutdown (SIGTERM) and a closed terminal (SIGHUP) end the
// program as a close does, asking nothing. The handler only writes a byte into a socket pair; the
// main window saves when an event loop reads it.
int g_endSignal[2] = {-1, -1};

void OnEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_endSignal[1], &byte, 1);
    errno = saved;
}

// From the start on: a signal before the main window exists waits in the socket pair.
void CatchEndSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endSignal) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

// Once the main window is there and before the event loop runs.
void HandleEndSignals(QObject* parent)
{
    if (g_endSignal[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_endSignal[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier] {
        char bytes[16];
        while (::read(g_endSignal[0], bytes, sizeof bytes) > 0) {
        }
        // Once: a second signal while saving changes nothing.
        notifier->setEnabled(false);
        if (TfrmMain* main = std::exchange(g_main, nullptr))
            main->SaveWithoutAsking();
        // Every event loop ends, a dialog's too.
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareProcess();
    // The start up to the first paint fills about 8 MiB of the heap with small blocks (the fonts,
    // the widgets, the window's picture): taken in large pages, not page by page.
    zq::KeepFreedMemory();
    zq::GrowHeap(size_t(8) << 20);
    // Before the application starts, so that a password given on the command line leaves the
    // process list at once.
    StartCommandLine = TakeCommandLine(argc, argv);
    TzqApplication app(argc, argv);
    CatchEndSignals();
    InitSharedServices();
    RegisterWindows();
    FirstLogon = TfrmLogon::FirstLogon;
    int result = 0;
    {
        TfrmMain main;
        g_main = &main;
        g_previousHandler = qInstallMessageHandler(WatchWindowSystem);
        main.show();
        HandleEndSignals(&main);
        result = app.exec();
        g_main = nullptr;
    }
    FinalizeSharedServices();
    return result;
}
