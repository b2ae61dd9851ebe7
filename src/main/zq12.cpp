// The program entry.

#include "main/flogon.h"
#include "main/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "main/zqregister.h"

int main(int argc, char* argv[])
{
    PrepareProcess();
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
        main.show();
        result = app.exec();
    }
    FinalizeSharedServices();
    return result;
}
