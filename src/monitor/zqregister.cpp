#include "monitor/zqregister.h"

#include "app/zqmainframe.h"
#include "monitor/flock.h"
#include "monitor/fperform.h"
#include "monitor/fsession.h"

void RegisterMonitorWindows()
{
    RegisterMainAction(QStringLiteral("actAdminSession"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmSession::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminLock"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmLock::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminPerform"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmPerform::ShowWindow(current);
    });
}
