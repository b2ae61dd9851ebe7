/*
 * Enters the monitoring windows in the program's registries: actions for menus and panels, the job
 * editor, and the opener of the index adviser. No window is opened here; each entry holds a lambda
 * that runs when its action, editor or opener is called and receives the session as an argument.
 * The actions get theirs through OnCurrentSession.
 */
#include "monitor/zqregister.h"

#include "app/zqdispatch.h"
#include "app/zqmainaction.h"
#include "app/zqopeners.h"
#include "monitor/fdb.h"
#include "monitor/fdbtest.h"
#include "monitor/findexadviser.h"
#include "monitor/fjob.h"
#include "monitor/fjoblist.h"
#include "monitor/flock.h"
#include "monitor/fperform.h"
#include "monitor/fsession.h"
#include "monitor/fstatspack.h"

void RegisterMonitorWindows()
{
    DeclareMainAction({.Name = "actAdminSession", .Caption = "会话信息(&S)", .Hint = "会话信息|打开会话信息画面。",
                       .Image = 5, .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmSession::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminLock", .Caption = "锁定信息(&L)", .Hint = "锁定信息|打开锁定信息画面。", .Image = 6,
                       .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmLock::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminPerform", .Caption = "性能信息(&Q)", .Hint = "性能信息|打开性能信息画面。",
                       .Image = 107, .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmPerform::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminDatabase", .Caption = "数据库信息(&D)", .Hint = "数据库信息|打开数据库信息画面。",
                       .Image = 1, .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmDB::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminStatsPack", .Caption = "STATSPACK(&P)", .Hint = "STATSPACK|打开 STATSPACK 画面。",
                       .Image = 116, .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmStatsPack::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminJob", .Caption = "工作信息(&J)", .Hint = "工作信息|打开工作信息画面。", .Image = 97,
                       .Places = {"mnuAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmJobList::ShowWindow(current); })});
    // A job has no script of its own.
    TzqEditorClass job;
    // Session, schema, name and mode reach the window; the three unnamed arguments are ignored.
    job.Open = [](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
        return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new TfrmJob(owner, schema, name, mode); });
    };
    // 97 is also the Image of actAdminJob above. Open is set before this call, so the entry is
    // complete when handed over.
    RegisterEditor(97, job);
    // The action builds the window from the session alone, while the opener at the end goes
    // through ShowWindow, which also takes an SQL text and the analyse flag.
    DeclareMainAction({.Name = "actToolIndexAdviser", .Caption = "索引顾问(&I)", .Hint = "索引顾问|打开索引顾问画面。",
                       .Image = 120, .Places = {"mnuTool", "pnlTool2"},
                       .Handler = OnCurrentSession([](TzqSession* current) { new TfrmIndexAdviser(current); })});
    DeclareMainAction({.Name = "actToolDBTest", .Caption = "DB负荷测试(&D)", .Hint = "DB负荷测试|打开DB负荷测试画面。",
                       .Places = {"mnuTool"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmDBTest::ShowWindow(current); })});
    // Assigning replaces an opener set earlier. Callers reach the adviser through Openers() and
    // need not include its header.
    Openers().IndexAdviser = [](TzqSession* owner, const QString& sql, bool analyse) {
        TfrmIndexAdviser::ShowWindow(owner, sql, analyse);
    };
}
