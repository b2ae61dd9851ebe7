#include "main/zqregister.h"

#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "datamove/zqregister.h"
#include "frames/zqregister.h"
#include "main/fdustbox.h"
#include "main/flogon.h"
#include "objects/zqregister.h"
#include "schema/zqregister.h"
#include "sql/zqregister.h"
#include "tables/zqregister.h"
#include "tools/zqregister.h"

void RegisterWindows()
{
    RegisterFrameWindows();
    RegisterObjectWindows();
    RegisterTableWindows();
    RegisterSchemaWindows();
    RegisterSQLWindows();
    RegisterToolWindows();
    RegisterDataMoveWindows();
    Openers().Logon = [](const QString& database, const QString& user) {
        return TfrmLogon::ShowWindow(database, user, QString(), 0, false, false);
    };
    Openers().SysdbaLogon = [](TADConnection& db, bool autoConnect) { return TfrmLogon::ShowWindow(db, autoConnect); };
    RegisterMainAction(QStringLiteral("actAdminDustBox"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmDustBox::ShowWindow(current);
    });
}
