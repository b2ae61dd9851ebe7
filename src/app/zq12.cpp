// The program entry.

#include "app/flogon.h"
#include "app/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "objects/zqeditors.h"

int main(int argc, char* argv[])
{
    PrepareProcess();
    // Before the application starts, so that a password given on the command line leaves the
    // process list at once.
    StartCommandLine = TakeCommandLine(argc, argv);
    TzqApplication app(argc, argv);
    InitSharedServices();
    RegisterEditors();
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
