// The program entry.

#include "main/flogon.h"
#include "main/fmain.h"
#include "main/zqend.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "main/zqregister.h"
#include "platform/zqmemory.h"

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
        result = RunMainWindow(main);
    }
    FinalizeSharedServices();
    return result;
}
