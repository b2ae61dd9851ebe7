// The program entry.

#include "main/flogon.h"
#include "main/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "main/zqregister.h"
#include "platform/zqmemory.h"

#include <cstdlib>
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
        main->WindowSystemLost();
        std::_Exit(1);
    }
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
    InitSharedServices();
    RegisterWindows();
    FirstLogon = TfrmLogon::FirstLogon;
    int result = 0;
    {
        TfrmMain main;
        g_main = &main;
        g_previousHandler = qInstallMessageHandler(WatchWindowSystem);
        main.show();
        result = app.exec();
        g_main = nullptr;
    }
    FinalizeSharedServices();
    return result;
}
