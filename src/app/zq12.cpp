// The program entry.

#include "app/flogon.h"
#include "app/fmain.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"

int main(int argc, char* argv[])
{
    PrepareProcess();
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
