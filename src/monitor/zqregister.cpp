#include "monitor/zqregister.h"

#include "app/zqdispatch.h"
#include "app/zqmainframe.h"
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
    RegisterMainAction(QStringLiteral("actAdminDatabase"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmDB::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminStatsPack"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmStatsPack::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminJob"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmJobList::ShowWindow(current);
    });
    // A job has no script of its own.
    TzqEditorClass job;
    job.Open = [](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
        return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new TfrmJob(owner, schema, name, mode); });
    };
    RegisterEditor(97, job);
    RegisterMainAction(QStringLiteral("actToolIndexAdviser"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            new TfrmIndexAdviser(current);
    });
    RegisterMainAction(QStringLiteral("actToolDBTest"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmDBTest::ShowWindow(current);
    });
    Openers().IndexAdviser = [](TzqSession* owner, const QString& sql, bool analyse) {
        TfrmIndexAdviser::ShowWindow(owner, sql, analyse);
    };
}
