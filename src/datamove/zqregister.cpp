/*
 * Connects the data movement windows to the rest of the program in two ways. Callbacks stored in
 * Openers let other code open a window for a given session and selection, and main actions placed
 * in mnuAdmin open one for the current session. Nothing is opened here; the lambdas run later,
 * when called.
 */
#include "datamove/zqregister.h"

#include "app/zqmainaction.h"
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
    // Here the caller picks mode and items; the main action below uses fixed ones.
    Openers().Export = [](TzqSession* owner, int mode, const QString& items) { TfrmExp::ShowWindow(owner, mode, items); };
    DeclareMainAction({.Name = "actAdminExport", .Caption = "导出(&E)", .Hint = "导出|打开导出操作画面。", .Image = 7,
                       .Places = {"mnuAdmin"}, .Handler = OnCurrentSession([](TzqSession* current) {
                           // Mode 1 exports by user, and the item is the session's own user name,
                           // so the window starts with that user chosen.
                           TfrmExp::ShowWindow(current, 1, current->dbsMain.Params().Values(QStringLiteral("User_Name")));
                       })});
    Openers().Load = [](TzqSession* owner, const QString& items) { TfrmLoader::ShowWindow(owner, items); };
    // Opened from the menu there is no selection to pass, hence the empty string.
    DeclareMainAction({.Name = "actAdminLoad", .Caption = "加载(&O)", .Hint = "加载|打开 SQL*Loader 操作画面。", .Image = 9,
                       .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmLoader::ShowWindow(current, QString()); })});
    Openers().ExportDataPump = [](TzqSession* owner, int mode, const QString& items) {
        TfrmExpdp::ShowWindow(owner, mode, items);
    };
    DeclareMainAction({.Name = "actAdminExportdp", .Caption = "导出 DataPump(&F)",
                       .Hint = "导出 DataPump|打开 DataPump 导出操作画面。", .Image = 124, .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) {
                           TfrmExpdp::ShowWindow(current, 1, current->dbsMain.Params().Values(QStringLiteral("User_Name")));
                       })});
    // The two import windows take just a session, so they get an action and no opener.
    DeclareMainAction({.Name = "actAdminImport", .Caption = "导入(&I)", .Hint = "导入|打开导入操作画面。", .Image = 8,
                       .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmImp::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminImportdp", .Caption = "导入 DataPump(&J)",
                       .Hint = "导入 DataPump|打开 DataPump 导入操作画面。", .Image = 125, .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmImpdp::ShowWindow(current); })});
    // The generator needs a schema and an object name, which a menu action could not supply, so it
    // has an opener alone.
    Openers().DataGenerate = [](TzqSession* owner, const QString& schema, const QString& name) {
        TfrmDataGenerate::ShowWindow(owner, schema, name);
    };
}
