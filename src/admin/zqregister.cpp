#include "admin/zqregister.h"

#include "admin/fgrant.h"
#include "admin/fprofile.h"
#include "admin/frole.h"
#include "admin/fstorage.h"
#include "admin/fusrlist.h"
#include "admin/ftbs.h"
#include "admin/fuser.h"
#include "app/zqmainframe.h"

void RegisterAdminWindows()
{
    RegisterUserEditor();
    RegisterRoleEditor();
    RegisterProfileEditor();
    RegisterTBSEditor();
    RegisterGrantWindow();
    RegisterMainAction(QStringLiteral("actAdminStorage"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmStorage::ShowWindow(current);
    });
    RegisterMainAction(QStringLiteral("actAdminUser"), [] {
        if (TzqSession* current = frmMain->CurrentSession())
            TfrmUserList::ShowWindow(current);
    });
}
