/*
 * Connects the tool windows to the rest of the program by storing lambdas: two go into the hooks
 * of Openers(), the others become handlers of main window actions. No window is opened here; a
 * ShowWindow call runs only when its hook or action is used. Actions that need a session are
 * wrapped by OnCurrentSession, the others call ShowWindow directly.
 */
#include "tools/zqregister.h"

#include "app/zqmainaction.h"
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
    // Both strings are non-const references, so ShowWindow is given the caller's own variables,
    // and its result goes back to the caller.
    Openers().ScriptOptions = [](TzqSession* owner, QString& scriptPath, QString& nameTable) {
        return TfrmScriptOption::ShowWindow(owner, scriptPath, nameTable);
    };
    // A QPointer turns null by itself when its widget is destroyed, so the caller's variable
    // cannot be left dangling.
    Openers().Sample = [](TzqForm* owner, QPointer<QWidget>* window, int objectType) {
        TfrmSample::ShowWindow(owner, window, objectType);
    };
    DeclareMainAction({.Name = "actViewScript", .Caption = "执行脚本", .Hint = "脚本执行|打开脚本执行画面。", .Image = 11,
                       .Places = {"mnuDisplay", "pnlTool"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmExecScript::ShowWindow(current); })});
    DeclareMainAction({.Name = "actViewTemplate", .Caption = "SQL模板", .Hint = "SQL模板|打开SQL模板画面。",
                       .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_J), .Places = {"mnuDisplay", "popEditor"}, .Handler = [] {
                           // The text selected in the code editor that has the focus is what to look for.
                           const auto* memo = qobject_cast<const TzqMemo*>(QApplication::focusWidget());
                           // With no focus, or focus on another kind of widget, memo is null and
                           // the window opens with an empty text.
                           TfrmTemplate::ShowWindow(memo ? memo->SelText() : QString());
                       }});
    DeclareMainAction({.Name = "actViewComp", .Caption = "对象比较(&C)", .Hint = "对象比较|打开对象比较画面。", .Image = 119,
                       .Places = {"mnuTool", "pnlTool2"},
                       .Handler = OnCurrentSession([](TzqSession* current) { TfrmComp::ShowWindow(current); })});
    DeclareMainAction({.Name = "actToolCommandSetup", .Caption = "用户定义命令登录(&M)",
                       .Hint = "用户定义命令登录|编辑用户定义命令。", .Places = {"mnuCommandMenu"},
                       .Handler = [] { TfrmUserCommand::ShowWindow(); }});
    DeclareMainAction({.Name = "actToolReportSetup", .Caption = "报表定义登录(&R)", .Hint = "报表定义登录|编辑报表定义。",
                       .Places = {"mnuReportMenu"}, .Handler = [] { TfrmXLSSetup::ShowWindow(); }});
    DeclareMainAction({.Name = "actToolOption", .Caption = "选项(&P)...", .Hint = "选项|更改选项。", .Places = {"mnuTool"},
                       .Handler = [] { TfrmOption::ShowWindow(); }});
    // frmMain is read when the action runs, not when it is declared, so it must be set by then.
    // The dialog gets the address of the main window's own prpEditor.
    DeclareMainAction({.Name = "actToolEditorOption", .Caption = "编辑器选项(&E)...", .Hint = "编辑器选项|更改编辑器的设定。",
                       .Places = {"mnuTool"}, .Handler = [] { TfrmEditorOption::ShowWindow(&frmMain->prpEditor); }});
    DeclareMainAction({.Name = "actToolScriptOption", .Caption = "脚本输出选项(&S)...",
                       .Hint = "脚本输出选项|更改脚本输出的设定。", .Places = {"mnuTool"},
                       .Handler = [] { TfrmScriptOption::ShowWindow(); }});
}
