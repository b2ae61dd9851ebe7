/*
 * Fills the shared tables from which windows are opened. It runs each folder's own registration
 * first, then adds the entries that need this folder's classes: the two logon openers and the
 * actions for the dustbin and the table columns. What it stores are functions, so the lambdas here
 * do nothing until a menu, a button or a caller runs them, and they look up the session and the
 * main window at that moment.
 */
#include "main/zqregister.h"

#include "admin/zqregister.h"
#include "app/zqmainaction.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "datamove/zqregister.h"
#include "frames/zqregister.h"
#include "main/fdustbox.h"
#include "main/flogon.h"
#include "main/fmain.h"
#include "monitor/zqregister.h"
#include "objects/zqregister.h"
#include "schema/zqregister.h"
#include "sql/zqregister.h"
#include "tables/ffield.h"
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
    RegisterAdminWindows();
    RegisterDataMoveWindows();
    RegisterMonitorWindows();
    Openers().Logon = [](const QString& database, const QString& user) {
        return TfrmLogon::ShowWindow(database, user, QString(), 0, false, false);
    };
    Openers().SysdbaLogon = [](TADConnection& db, bool autoConnect) { return TfrmLogon::ShowWindow(db, autoConnect); };
    DeclareMainAction({.Name = "actAdminDustBox", .Caption = "回收站(&R)", .Hint = "回收站|打开回收站画面。", .Image = 111,
                       .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmDustBox::ShowWindow(current); })});
    // The table-columns window opens on what the code editor or the object list has selected.
    DeclareMainAction({.Name = "actViewField", .Caption = "表・列", .Hint = "表・列|打开表和列的画面。", .Image = 12,
                       .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_T), .Places = {"mnuDisplay", "pnlTool", "popEditor"},
                       .Handler = OnCurrentSession([](TzqSession* current) {
                           // ViewFieldTarget fills both texts through references. The cast is
                           // unchecked, so it holds only while frmMain points to a TfrmMain.
                           QString schema, table;
                           static_cast<const TfrmMain*>(frmMain)->ViewFieldTarget(schema, table);
                           TfrmField::ShowWindow(current, schema, table);
                       })});
}
