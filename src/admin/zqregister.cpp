#include "admin/zqregister.h"

#include "admin/fprofile.h"
#include "admin/frole.h"
#include "admin/ftbs.h"
#include "admin/fuser.h"

void RegisterAdminWindows()
{
    RegisterUserEditor();
    RegisterRoleEditor();
    RegisterProfileEditor();
    RegisterTBSEditor();
}
