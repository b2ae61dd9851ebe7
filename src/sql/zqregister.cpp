/*
 * Connects the SQL windows to the rest of the program in one call. It sweeps leftover SQL*Plus
 * start files, fills the opener hooks with functions of these windows, and declares the main
 * window actions whose handlers open a window on the current session.
 */
#include "sql/zqregister.h"

#include "app/zqmainaction.h"
#include "app/zqopeners.h"
#include "sql/fexecprc.h"
#include "sql/fsql.h"
#include "sql/fsqlcatch.h"
#include "sql/fsqlcrud.h"
#include "sql/fsqllog.h"
#include "sql/zqtrace.h"
#include "sql/zqsqlplus.h"

#include <QCoreApplication>
#include <utility>

void RegisterSQLWindows()
{
    // The SQL*Plus start files that no running SQL*Plus still needs: those of earlier instances
    // now, this one's at its end.
    SweepSQLPlusStartFiles(false);
    // std::exchange returns the flag's old value, so only the first call connects the sweep at
    // exit; a repeated call would otherwise run it several times.
    static bool once = false;
    if (!std::exchange(once, true))
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { SweepSQLPlusStartFiles(true); });
    Openers().ExecProc = &TfrmExecProc::ShowForObject;
    Openers().SQLHistory = &TfrmSQLLog::ShowWindow;
    Openers().TraceStatements = &ReadAllTraceStatements;
    // Debugging is started as a click on the window's own button, so both ways run the same code.
    TfrmExecProc::DebugRun = [](TfrmExecProc* window) { window->btnDebugClick(); };
    Openers().SQLWindow = [](TzqSession* owner, const QString& text, bool explain) {
        TfrmSQL::RunText(owner, text, explain);
    };
    DeclareMainAction({.Name = "actViewSQL", .Caption = "执行SQL(&S)", .Hint = "SQL执行|打开SQL执行画面。", .Image = 10,
                       .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_S), .Places = {"mnuDisplay", "pnlTool"},
                       .Handler = OnCurrentSession([](TzqSession* current) { new TfrmSQL(current); })});
    DeclareMainAction({.Name = "actViewSQLCatch", .Caption = "SQL捕捉(&T)", .Hint = "SQL捕捉|打开SQL捕捉画面。",
                       .Image = 105, .Places = {"mnuTool", "pnlTool2"},
                       .Handler = OnCurrentSession([](TzqSession* current) { new TfrmSQLCatch(current); })});
    DeclareMainAction({.Name = "actViewSQLCRUD", .Caption = "表的访问表(&A)", .Hint = "表的访问表|打开表的访问表画面。",
                       .Image = 106, .Places = {"mnuTool", "pnlTool2"},
                       .Handler = OnCurrentSession([](TzqSession* current) { new TfrmSQLCRUD(current); })});
}
