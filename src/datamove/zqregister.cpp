#include "datamove/zqregister.h"

#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "app/zqsession.h"
#include "datamove/fdatagen.h"
#include "datamove/fexp.h"
#include "datamove/fexpdp.h"
#include "datamove/fimp.h"
#include "datamove/fimpdp.h"
#include "datamove/floader.h"
#include "datamove/zqutilrun.h"

void RegisterDataMoveWindows()
{
    // What runs of an earlier program instance left behind.
    TPrivateParFile::Sweep();
    Openers().Export = [](TzqSession* owner, int mode, const QString& items) { TfrmExp::ShowWindow(owner, mode, items); };
    RegisterMainAction(QStringLiteral("actAdminExport"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmExp::ShowWindow(current, 1, current->dbsMain.Params().Values(QStringLiteral("User_Name")));
    });
    Openers().Load = [](TzqSession* owner, const QString& items) { TfrmLoader::ShowWindow(owner, items); };
    RegisterMainAction(QStringLiteral("actAdminLoad"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmLoader::ShowWindow(current, QString());
    });
    Openers().ExportDataPump = [](TzqSession* owner, int mode, const QString& items) {
        TfrmExpdp::ShowWindow(owner, mode, items);
    };
    RegisterMainAction(QStringLiteral("actAdminExportdp"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmExpdp::ShowWindow(current, 1, current->dbsMain.Params().Values(QStringLiteral("User_Name")));
    });
    RegisterMainAction(QStringLiteral("actAdminImport"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmImp::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminImportdp"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmImpdp::ShowWindow(current);
    });
    ShowDataGenerateProc = [](TzqSession* owner, const QString& schema, const QString& name) {
        TfrmDataGenerate::ShowWindow(owner, schema, name);
    };
}
