#include "monitor/zqregister.h"

#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "monitor/findexadviser.h"

void RegisterMonitorWindows()
{
    RegisterMainAction(QStringLiteral("actToolIndexAdviser"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmIndexAdviser(current);
    });
    Openers().IndexAdviser = [](TzqSession* owner, const QString& sql, bool analyse) {
        TfrmIndexAdviser::ShowWindow(owner, sql, analyse);
    };
}
