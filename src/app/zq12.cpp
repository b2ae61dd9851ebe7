// The program entry.

#include "app/fmain.h"
#include "app/zqapplication.h"
#include "app/zqsub.h"

int main(int argc, char* argv[])
{
    TzqApplication app(argc, argv);
    InitSharedServices();
    int result = 0;
    {
        TfrmMain main;
        main.show();
        result = app.exec();
    }
    FinalizeSharedServices();
    return result;
}
