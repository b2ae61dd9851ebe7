/*
 * Runs a window in which one list and one query serve three tabs. The tab index becomes FPage, and
 * FPage picks the columns, the SQL, the icons, the type codes and the DROP statement. Reload
 * rebuilds the list and leaves a fact in the row images that CodeOf reads back later: image 3
 * means the logged-on user. Commands on existing objects go through the selected rows, take the
 * name from the row's caption, and run SQL in the session or hand the name to an editor, the
 * script writer or an export window.
 */
#include "admin/fusrlist.h"

#include "frames/zqwalkrows.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqopeners.h"
#include "controls/zqlistrows.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "app/zqconnview.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

// Indexed by FPage like kUserPageCodes, so both arrays must keep the order of the tabs: users,
// profiles, roles.
const int kUserPageImages[] = {3, 67, 68};
const int kUserPageCodes[] = {2, 67, 68};
// Given to a user whose status is anything but OPEN, so an expired account shows it as well as a
// locked one.
constexpr int kLockedImage = 123;

} // namespace

TfrmUserList* TfrmUserList::ShowWindow(TzqSession* AOwner)
{
    return new TfrmUserList(AOwner);
}

TfrmUserList::TfrmUserList(TzqSession* AOwner)
    : TzqAdminListForm(AOwner, QStringLiteral("用户信息"), QStringLiteral("USERLIST"))
{
    AbortIfOpen<TfrmUserList>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmUserList"));
    SetHelpContext(this, 40100);
    qryObject = CreateListQuery();

    actNew = ListAction("actNew", "新建(&N)", 3, "创建新用户・Profile・角色。|创建新用户・Profile・角色。");
    actOpen = ListAction("actOpen", "打开(&O)", 17, "打开选择中的用户・Profile・角色。|打开选择中的用户・Profile・角色。");
    actScript = ListAction("actScript", "脚本输出(&S)", 18, "脚本输出|导出选择的对象脚本。");
    actDelete = ListAction("actDelete", "删除(&D)", 41, "删除选择中的对象。|删除选择中的对象。");
    actExpire = ListAction("actExpire", "把密码设置为过期(&E)", -1, "把密码设置为过期|把当前用户的密码设置为过期");
    actLock = ListAction("actLock", "锁定(&L)", -1, "锁定|禁止选择的用户登录。");
    actUnlock = ListAction("actUnlock", "解锁(&U)", -1, "解锁|允许选择的用户登录。");
    actExport = ListAction("actExport", "导出(&R)", 7, "导出|导出选择的用户。");
    actExportdp = ListAction("actExportdp", "导出 DataPump(&F)", 124, "导出-DataPump-|导出选择的用户。");
    actRefresh = ListAction("actRefresh", "最新(&R)", 16, "列表的内容更改为最新状态。|列表的内容更改为最新状态。");
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actExit = ListAction("actExit", "退出(&X)", 42, "关闭当前画面。|关闭当前画面。");
    tolCmd = NewCommandBar(this, {actNew, actOpen, actDelete, actRefresh, actExit});
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);

    SetCellColors(lstObject, [](const TzqListItem&, int) { return QColor(); });
    // The position of a tab is its page number, because TabChanged casts the index to
    // TUserListPage. Moving a tab means changing the enumeration and the arrays above with it.
    pagUsrList = CreateTabs("pagUsrList", {{"tabUser", "用户", 3}, {"tabProfile", "Profile", 67}, {"tabRole", "角色", 68}});

    auto* menu = new QMenu(QStringLiteral("用户信息(&O)"), this);
    menu->addActions({actNew, actOpen, actScript, actDelete});
    menu->addSeparator();
    menu->addActions({actExpire, actLock, actUnlock});
    menu->addSeparator();
    menu->addActions({actExport, actExportdp});
    Arrange(tolCmd, pagUsrList, menu);

    // Qt does not support exceptions that leave a slot, so each handler that can reach the
    // database or a dialog is wrapped. Closing the window needs no wrapper.
    const auto guarded = [](std::function<void()> f) { return Guard(std::move(f)); };
    connect(actNew, &QAction::triggered, this, guarded([this] { actNewExecute(); }));
    connect(actOpen, &QAction::triggered, this, guarded([this] { actOpenExecute(); }));
    connect(actScript, &QAction::triggered, this, guarded([this] { actScriptExecute(); }));
    connect(actDelete, &QAction::triggered, this, guarded([this] { actDeleteExecute(); }));
    connect(actExpire, &QAction::triggered, this, guarded([this] { actAccountExecute(uaExpire); }));
    connect(actLock, &QAction::triggered, this, guarded([this] { actAccountExecute(uaLock); }));
    connect(actUnlock, &QAction::triggered, this, guarded([this] { actAccountExecute(uaUnlock); }));
    connect(actExport, &QAction::triggered, this, guarded([this] { actExportExecute(false); }));
    connect(actExportdp, &QAction::triggered, this, guarded([this] { actExportExecute(true); }));
    connect(actRefresh, &QAction::triggered, this, guarded([this] { Reload(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);

    // Stays last: Reload and UpdateActions use the query, the actions and the list without null
    // checks, so all of them have to exist before either can run.
    Start(AOwner, 3, tolCmd);
}

void TfrmUserList::TabChanged(int index)
{
    // FPage is set first because Reload reads the columns, the SQL and the icons from it.
    FPage = TUserListPage(index);
    Reload();
}

void TfrmUserList::UpdateActions()
{
    const bool selected = lstObject->SelCount() > 0;
    const bool users = selected && FPage == upUser;
    // Without a session the version counts as 0, which switches off the commands that need a
    // minimum version. With a user selected at 90200, expire, lock and unlock are on, while the
    // Data Pump export stays off until 100000.
    const int ver = OwnerForm() ? OwnerForm()->DBVer : 0;
    for (QAction* a : {actOpen, actScript, actDelete})
        a->setEnabled(selected);
    for (QAction* a : {actExpire, actLock, actUnlock})
        a->setEnabled(users && ver >= 80000);
    // An opener may be empty when no such window is registered; actExportExecute tests it again
    // before the call.
    actExport->setEnabled(users && bool(Openers().Export));
    actExportdp->setEnabled(users && ver >= 100000 && bool(Openers().ExportDataPump));
    actNew->setIcon(frmMain->imgMain.value(kUserPageImages[FPage]));
}

void TfrmUserList::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    UpdateCaption();
    // Rows go before columns, since the next page may have a different number of columns and other
    // titles.
    lstObject->ClearKeepingSortKeys();
    lstObject->ClearColumns();
    for (const TUserListColumn& c : UserListColumns(FPage))
        lstObject->AddColumn(QString::fromUtf8(c.Name), c.Size, c.Align);

    frmMain->SetLoopMessage(0, 0);
    const TRestoreDefMessage restore;
    // The values stay by column (the list makes texts for the rows it shows) and join the list in
    // batches while the event loop turns, shown as they come with the option Progress, else all at
    // the end; Esc ends the reading with the rows read so far.
    const int width = int(UserListColumns(FPage).size()) - 1;
    // The width leaves out the first column, which goes in as the caption. The user page has six
    // columns, so its rows carry five further fields.
    TzqListFill fill(lstObject, width, zqOption.Progress);
    QStringList names; // by row, in the order read
    ReadList([&] {
        // A read that ended in an exception skips the Close after the loop, so the query may still
        // be open when new SQL is set.
        qryObject->Close();
        qryObject->SetSQL(UserListSQL(FPage, owner->DBVer));
        OpenList(qryObject);
        // Takes the smaller of the two counts, so that neither a missing query field nor a missing
        // list column is ever addressed.
        const int fields = std::min(qryObject->FieldCount(), width + 1);
        TzqListTexts texts;
        for (; !qryObject->Eof(); qryObject->Next()) {
            const QString name = ListFieldText(*qryObject, 0, texts);
            // Ordinary users get image 2, because image 3, the tab's own icon, is kept for the
            // logged-on user. Profiles and roles use their page image unchanged.
            int image = kUserPageImages[FPage] == 3 ? 2 : kUserPageImages[FPage];
            // The status is the last field of the user query. A new column after it, in
            // UserListSQL and UserListColumns, would break this test.
            if (FPage == upUser && ListFieldText(*qryObject, fields - 1, texts) != u"OPEN")
                image = kLockedImage;
            names << name;
            fill.AddCaption(name, image);
            for (int i = 1; i < fields; ++i)
                fill.AddField(i - 1, *qryObject, i);
            if (fill.RowDone())
                break; // what was read stays, sorted
        }
    });
    qryObject->Close();
    fill.Finish();
    // This has to run before CustomSort: names is in reading order, and its index equals the list
    // row only until the rows are sorted. Image 3 replaces the locked image too, so the logged-on
    // user is still recognised when the account is not OPEN. When no name matches, no row is
    // marked.
    if (FPage == upUser) {
        const QString me = LoggedOnName(names, owner->dbsMain.Params().Values(QStringLiteral("User_Name")));
        for (int row = 0; row < names.size() && !me.isEmpty(); ++row)
            if (names[row] == me)
                lstObject->SetImageIndex(row, 3);
    }
    lstObject->CustomSort();
    // A change of page alters which commands apply, even if no selection signal arrives.
    UpdateActions();
}

// The row image is the only record of who is logged on, so a change to the images in Reload also
// changes which type is opened or scripted. A locked user has image 123 and yields 2.
int TfrmUserList::CodeOf(int row) const
{
    if (FPage != upUser)
        return kUserPageCodes[FPage];
    return lstObject->Item(row).ImageIndex == 3 ? 3 : 2;
}

void TfrmUserList::actNewExecute()
{
    OpenObject(OwnerForm(), kUserPageCodes[FPage], QString(), QString(), omDefine, false, 0);
}

void TfrmUserList::actOpenExecute()
{
    // Enter and a double click call this directly, without regard to whether actOpen is enabled.
    if (lstObject->SelCount() == 0)
        return;
    WalkSelected(
        [this](int row) {
            OpenObject(OwnerForm(), CodeOf(row), QString(), lstObject->Item(row).Caption, zqOption.OpenMode, false, 0);
        },
        false);
}

void TfrmUserList::actScriptExecute()
{
    // The kind comes from the page and not from CodeOf, so the logged-on user, code 3, is filed
    // under the same kind as the other users.
    const QString kind = ObjTypeName(kUserPageCodes[FPage]);
    // ScriptOption.Grant is read during the walk, after the options dialog has closed, so a choice
    // made there counts.
    WriteSelectedScripts([&](TListScriptRun& run, int row) {
        run.Write(CodeOf(row), kind, lstObject->Item(row).Caption, ScriptOption.Grant);
    });
}

void TfrmUserList::actDeleteExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    // The cascade tick starts off at each call, whereas the tick for ignoring errors is written
    // into zqOption and is still set the next time.
    bool cascade = false;
    TCheckList checks{{QStringLiteral("忽略删除时发生的错误"), &zqOption.DelErr}};
    // DROP ROLE has no CASCADE clause, so the box is offered for users and profiles alone.
    if (FPage != upRole)
        checks << TCheckItem{QStringLiteral("CASCADE 选项"), &cascade};
    if (MsgDlgChecks(QStringLiteral("删除对象吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, checks) != IDYES)
        return;
    TListWalk walk;
    walk.Remove = true;
    // Copied only after the dialog, which may have changed the option through its pointer.
    walk.IgnoreErrors = zqOption.DelErr;
    walk.Act = [&](int row) {
        OwnerForm()->ExecuteSQL(UserListDropSQL(FPage, lstObject->Item(row).Caption, cascade));
        return true;
    };
    const TWalkResult result = WalkSelectedRows(lstObject, walk);
    MsgBox(WalkSummary(QStringLiteral("对象已经被删除。"), result), MB_ICONINFORMATION);
    if (TzqConnectionView* connection = OwnerForm()->View())
        connection->ShowTree();
}

void TfrmUserList::actAccountExecute(TUserAccountChange change)
{
    // Repeats the conditions of UpdateActions, because the method is public and can be called
    // without its action.
    if (FPage != upUser || lstObject->SelCount() == 0 || OwnerForm()->DBVer < 80000)
        return;
    // Indexed by TUserAccountChange in the order expire, lock, unlock, the same order as the
    // clauses in UserAccountSQL.
    static const char* const questions[] = {"将密码设置成过期状态吗？", "对用户帐号进行锁定吗？", "解除用户帐号的锁定吗？"};
    if (MsgBox(QString::fromUtf8(questions[change]), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    WalkSelected([&](int row) { OwnerForm()->ExecuteSQL(UserAccountSQL(lstObject->Item(row).Caption, change)); }, true);
    // The status text and the locked image come from the query, so they change only with a new
    // read.
    Reload();
}

void TfrmUserList::actExportExecute(bool dataPump)
{
    const auto& open = dataPump ? Openers().ExportDataPump : Openers().Export;
    if (FPage != upUser || !open)
        return;
    // Each name ends with a line break, the last one too: A and B become "A\r\nB\r\n". An empty
    // string therefore means that nothing was selected.
    QString items;
    for (int row : lstObject->SelectedRows())
        items += lstObject->Item(row).Caption + QStringLiteral("\r\n");
    if (!items.isEmpty())
        open(OwnerForm(), 1, items);
}

#include "moc_fusrlist.cpp"
