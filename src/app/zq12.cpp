// The program entry.

#include "app/flogon.h"
#include "app/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"

int main(int argc, char* argv[])
{
    // Without TZ the C library looks at /etc/localtime again for every local date-time, which
    // is most of the cost of reading a large result with dates.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // First of all, so that a password given on the command line leaves the process list at once.
    StartCommandLine = TakeCommandLine(argc, argv);
    TzqApplication app(argc, argv);
    InitSharedServices();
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
