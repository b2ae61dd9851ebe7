#include "tools/zqregister.h"

#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "controls/zqmemo.h"
#include "tools/fcomp.h"
#include "tools/feoption.h"
#include "tools/fexecscr.h"
#include "tools/foption.h"
#include "tools/fsample.h"
#include "tools/fsoption.h"
#include "tools/ftmplate.h"
#include "tools/fusrcmd.h"
#include "tools/fxlssetup.h"

#include <QApplication>

void RegisterToolWindows()
{
    Openers().ScriptOptions = [](TzqSession* owner, QString& scriptPath, QString& nameTable) {
        return TfrmScriptOption::ShowWindow(owner, scriptPath, nameTable);
    };
    Openers().Sample = [](TzqForm* owner, QPointer<QWidget>* window, int objectType) {
        TfrmSample::ShowWindow(owner, window, objectType);
    };
    RegisterMainAction(QStringLiteral("actViewScript"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmExecScript::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actViewComp"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmComp::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actViewTemplate"), [] {
        // The text selected in the code editor that has the focus is what to look for.
        const auto* memo = qobject_cast<const TzqMemo*>(QApplication::focusWidget());
        TfrmTemplate::ShowWindow(memo ? memo->SelText() : QString());
    });
    RegisterMainAction(QStringLiteral("actToolCommandSetup"), [] { TfrmUserCommand::ShowWindow(); });
    RegisterMainAction(QStringLiteral("actToolReportSetup"), [] { TfrmXLSSetup::ShowWindow(); });
    RegisterMainAction(QStringLiteral("actToolOption"), [] { TfrmOption::ShowWindow(); });
    RegisterMainAction(QStringLiteral("actToolScriptOption"), [] { TfrmScriptOption::ShowWindow(); });
    RegisterMainAction(QStringLiteral("actToolEditorOption"), [] { TfrmEditorOption::ShowWindow(&frmMain->prpEditor); });
}
