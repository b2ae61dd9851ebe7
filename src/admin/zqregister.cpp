/*
 * Runs the registration calls of the editors and the grant window, then declares two main actions
 * whose handlers pass the current session on to the user list or storage window.
 */
#include "admin/zqregister.h"

#include "admin/fgrant.h"
#include "admin/fprofile.h"
#include "admin/frole.h"
#include "admin/fstorage.h"
#include "admin/fusrlist.h"
#include "admin/ftbs.h"
#include "admin/fuser.h"
#include "app/zqmainaction.h"

void RegisterAdminWindows()
{
    RegisterUserEditor();
    RegisterRoleEditor();
    RegisterProfileEditor();
    RegisterTBSEditor();
    RegisterGrantWindow();
    // The session reaches the lambda as a parameter and nothing is captured, so this can run
    // before any session exists.
    DeclareMainAction({.Name = "actAdminUser", .Caption = "用户信息(&U)", .Hint = "用户信息|打开用户信息画面。", .Image = 3,
                       .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmUserList::ShowWindow(current); })});
    DeclareMainAction({.Name = "actAdminStorage", .Caption = "表空间信息(&T)", .Hint = "表空间信息|打开表空间信息画面。",
                       .Image = 69, .Places = {"mnuAdmin", "pnlAdmin"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmStorage::ShowWindow(current); })});
}
