#include "datamove/zqregister.h"

#include "app/zqopeners.h"
#include "datamove/fdatagen.h"

void RegisterDataMoveWindows()
{
    ShowDataGenerateProc = [](TzqSession* owner, const QString& schema, const QString& name) {
        TfrmDataGenerate::ShowWindow(owner, schema, name);
    };
}
