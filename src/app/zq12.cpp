// The program entry.

#include "app/flogon.h"
#include "app/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "objects/zqeditors.h"

#include <fontconfig/fontconfig.h>
#include <thread>

int main(int argc, char* argv[])
{
    PrepareProcess();
    // Before the application starts, so that a password given on the command line leaves the
    // process list at once.
    StartCommandLine = TakeCommandLine(argc, argv);
    // Reading the font configuration is most of the first text measurement: it is read while the
    // application starts, and is ready when the main window first measures text.
    std::thread fonts([] { FcInit(); });
    TzqApplication app(argc, argv);
    InitSharedServices();
    RegisterEditors();
    FirstLogon = TfrmLogon::FirstLogon;
    fonts.join();
    int result = 0;
    {
        TfrmMain main;
        main.show();
        result = app.exec();
    }
    FinalizeSharedServices();
    return result;
}
