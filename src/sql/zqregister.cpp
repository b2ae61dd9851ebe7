#include "sql/zqregister.h"

#include "app/zqmainframe.h"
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
    static bool once = false;
    if (!std::exchange(once, true))
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { SweepSQLPlusStartFiles(true); });
    Openers().ExecProc = &TfrmExecProc::ShowForObject;
    Openers().SQLHistory = &TfrmSQLLog::ShowWindow;
    Openers().TraceStatements = &ReadAllTraceStatements;
    TfrmExecProc::DebugRun = [](TfrmExecProc* window) { window->btnDebugClick(); };
    Openers().SQLWindow = [](TzqSession* owner, const QString& text, bool explain) {
        TfrmSQL::RunText(owner, text, explain);
    };
    RegisterMainAction(QStringLiteral("actViewSQL"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmSQL(current);
    });
    RegisterMainAction(QStringLiteral("actViewSQLCatch"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmSQLCatch(current);
    });
    RegisterMainAction(QStringLiteral("actViewSQLCRUD"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmSQLCRUD(current);
    });
}
