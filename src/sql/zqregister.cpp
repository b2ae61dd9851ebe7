#include "sql/zqregister.h"

#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "sql/fexecprc.h"
#include "sql/fsql.h"

void RegisterSQLWindows()
{
    Openers().ExecProc = &TfrmExecProc::ShowForObject;
    TfrmExecProc::DebugRun = [](TfrmExecProc* window) { window->btnDebugClick(); };
    Openers().SQLWindow = [](TzqSession* owner, const QString& text, bool explain) {
        TfrmSQL::RunText(owner, text, explain);
    };
    RegisterMainAction(QStringLiteral("actViewSQL"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmSQL(current);
    });
}
