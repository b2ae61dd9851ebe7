/*
 * Lets a user grant and revoke privileges on the objects selected in a session's connection view.
 * ReadSelection copies the selection to FItems, ShowGrants lists the grants those objects have,
 * and lstUserClick turns the chosen grantee's share of them into check marks and saves these as
 * the starting state. Compile hands the saved and the current marks to GrantSteps, runs the
 * statements it returns and reads everything again. The listed rows refer to FItems by index, so
 * whoever refills FItems must call ShowGrants next.
 */
#include "admin/fgrant.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqopeners.h"
#include "controls/zqchklst.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "app/zqconnview.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <algorithm>
#include <QVBoxLayout>

namespace {

const QString kGrantKey = kRegRoot + QStringLiteral("\\GUI\\GRANT");
// Besides being the icon, this number is how lstUserDblClick tells a role from a user, so no user
// row may carry it.
constexpr int kRoleImage = 68;

// The title is also the key by which ShowWindow finds a window that is already open: both must
// come from here.
QString Caption(const TzqSession* owner)
{
    return QStringLiteral("授权 - ") + owner->DisplayText();
}

// A row of the granted list keeps the privilege whole and the object it was read for.
struct TGrantRow {
    QString Privilege;
    // Index into FItems, good only until ReadSelection fills that list again.
    int Item = 0;
};

} // namespace

// Allows the struct to be kept in a list item's QVariant. The macro specialises a Qt template, so
// it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(TGrantRow)

TfrmGrant* TfrmGrant::ShowWindow(TzqSession* AOwner)
{
    if (!AOwner)
        return nullptr;
    // A session's open window is used again, but the selection may have changed since it was
    // filled, so both reads are repeated.
    if (TfrmGrant* open = frmMain->FindWindow<TfrmGrant>(Caption(AOwner), true, AOwner)) {
        open->ReadSelection();
        open->ShowGrants();
        return open;
    }
    return new TfrmGrant(AOwner);
}

TfrmGrant::TfrmGrant(TzqSession* AOwner) : TzqForm(AOwner)
{
    setObjectName(QStringLiteral("frmGrant"));
    SetHelpContext(this, 20800);
    setWindowTitle(Caption(AOwner));
    // qryGrant counts what one grantee holds on an object; qryGAll lists an object's grants to
    // everybody.
    qryGrant = CreateQuery();
    qryGAll = CreateQuery();

    actExec = NewWindowAction(this, "actExec", QStringLiteral("执行(&E)"), frmMain->imgMain.value(28),
                              QStringLiteral("执行|进行权限授予。"), TActionKeys::Window);
    actExit = NewWindowAction(this, "actExit", QStringLiteral("退出(&X)"), frmMain->imgMain.value(42),
                              QStringLiteral("退出|关闭当前画面"), TActionKeys::Window);
    tolCmd = NewCommandBar(this, {actExec, actExit});
    SetButtonHint(tolCmd, actExec, QStringLiteral("进行权限的授予。|进行权限的授予。"));
    SetButtonHint(tolCmd, actExit, QStringLiteral("关闭当前画面。|关闭当前画面。"));

    lstUser = new TzqListView;
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->SetReadOnly(true);
    lstUser->SetImages(frmMain->imgMain);
    lstUser->AddColumn(QStringLiteral("名称"), 160);
    lstUser->AddColumn(QStringLiteral("类型"), 60);
    chkGrant = new TzqCheckListBox;
    chkGrant->setObjectName(QStringLiteral("chkGrant"));
    chkGrant->setFixedWidth(217);
        // Line k of this list is privilege k throughout: bit 1 << k in the masks, and column k of
        // the counting query. A new privilege must take the same place in all of them.
        chkGrant->addItems(GrantPrivilegeItems());
    lstGrant = new TzqListView;
    lstGrant->setObjectName(QStringLiteral("lstGrant"));
    lstGrant->SetReadOnly(true);
    lstGrant->SetMultiSelect(true);
    lstGrant->AddColumn(QStringLiteral("授权目标"), 140);
    lstGrant->AddColumn(QStringLiteral("权限名"), 120);
    lstGrant->AddColumn(QStringLiteral("GRANT"), 124);
    lstGrant->AddColumn(QStringLiteral("对象名"), 200);
    popRevoke = new QAction(QStringLiteral("权限的取消(&R)"), this);
    popRevoke->setObjectName(QStringLiteral("popRevoke"));
    // With this policy Qt builds the context menu from the widget's own actions, so adding
    // popRevoke is enough.
    lstGrant->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstGrant->addAction(popRevoke);

    auto* upper = new QWidget;
    upper->setFixedHeight(209);
    auto* grid = new QHBoxLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("用户一览")));
    left->addWidget(lstUser);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("权限一览")));
    right->addWidget(chkGrant);
    grid->addLayout(left, 1);
    grid->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tolCmd);
    layout->addWidget(upper);
    layout->addWidget(new QLabel(QStringLiteral("已赋予的权限")));
    layout->addWidget(lstGrant, 1);
    resize(560, 460);

    auto* menu = new QMenu(QStringLiteral("授权(&O)"), this);
    menu->addAction(actExec);
    SetFormMenu(menu);
    connect(actExec, &QAction::triggered, this, GuardedSlot([this] { Compile(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(popRevoke, &QAction::triggered, this, GuardedSlot([this] { popRevokeClick(); }));
    // Following the current row, not a click, also covers moves made with the keyboard.
    connect(lstUser->selectionModel(), &QItemSelectionModel::currentRowChanged, this, GuardedSlot([this] { lstUserClick(); }));
    connect(lstUser, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { lstUserDblClick(); }));
    const auto changed = [this] { SetModified(true); };
    connect(chkGrant, &TzqCheckListBox::OnClickCheckL, this, changed);
    connect(chkGrant, &TzqCheckListBox::OnClickCheckR, this, changed);
    lstGrant->installEventFilter(this);
    // The signals below report changes only, so this is also called once by hand when the grantees
    // are loaded.
    const auto update = [this] {
        actExec->setEnabled(lstUser->ItemIndex() >= 0);
        popRevoke->setEnabled(lstGrant->SelCount() > 0);
    };
    connect(lstUser->selectionModel(), &QItemSelectionModel::currentRowChanged, this, update);
    connect(lstGrant->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);

    CreateTaskButton();
    ShowObjTypeIcon(91);
    SetTaskCaption(AOwner->ConnectionText(), AOwner->DisplaySuffix());
    SetButtonMinimumWidth(tolCmd, 78);
    // Without its grantees the window has nothing to offer: it does not open.
    LoadGrantees();
    update();
    Loaded();
    // A size that was not stored is read as -1 and fails this test; the 560 x 460 set above then
    // stays.
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);
    // The grants are read now and at every activation again, when the object list's selection may
    // have changed: an error is shown and the window stays.
    const auto read = [this] {
        Guarded([this] {
            ReadSelection();
            ShowGrants();
        });
    };
    read();
    frmMain->OnChildWindowActivated(this, [this, read](QWidget* window) {
        if (window == this)
            read();
    });
}

// Fills the grantee list with the users first and then the roles. The session's own user gets
// image 3 and other users image 2.
void TfrmGrant::LoadGrantees()
{
    TzqSession* owner = OwnerForm();
    const QString me = owner->dbsMain.Params().Values(QStringLiteral("User_Name"));
    std::vector<TzqListItem> items;
    QStringList names;
    owner->GetUser(names, true);
    for (const QString& name : names)
        items.push_back({name, {QStringLiteral("USER")}, name == me ? 3 : 2, false, {}});
    owner->GetRole(names);
    for (const QString& name : names)
        items.push_back({name, {QStringLiteral("ROLE")}, kRoleImage, false, {}});
    lstUser->SetItems(std::move(items));
}

// Replaces FItems with the objects now selected. Without a session or a view the former list
// stays; an empty selection empties it, which leaves no grants to list and no privilege enabled.
void TfrmGrant::ReadSelection()
{
    const TzqConnectionView* connection = OwnerForm() ? OwnerForm()->View() : nullptr;
    if (!connection)
        return;
    FItems.clear();
    for (const TzqSelectedObject& object : connection->SelectedObjects())
        FItems.push_back({object.Owner, object.Name, object.ImageIndex});
}

// The name in the current row, or an empty string when there is none, which callers take as
// "nobody chosen".
QString TfrmGrant::Grantee() const
{
    const int row = lstUser->ItemIndex();
    return row < 0 ? QString() : lstUser->Item(row).Caption;
}

// Runs one query for each object in FItems, rebuilds the granted list from the results, then
// enables the check lines that make sense for the selection and has lstUserClick fill them.
void TfrmGrant::ShowGrants()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    std::vector<TzqListItem> rows;
    int applies = 0;
    qryGAll->Close();
    // The text is set once; in the loop only the two parameters change, with the query closed
    // between objects.
    qryGAll->SetSQL(GrantListSQL(owner->DBAMODE));
    DbWait(owner->dbsMain, [&] {
        for (int i = 0; i < FItems.size(); ++i) {
            const TGrantTarget& t = FItems[i];
            qryGAll->ParamByName(QStringLiteral("OWNER"))->SetAsWideString(t.Owner);
            qryGAll->ParamByName(QStringLiteral("NAME"))->SetAsWideString(t.Name);
            qryGAll->Open();
            for (; !qryGAll->Eof(); qryGAll->Next()) {
                const QString privilege = qryGAll->Fields(1)->AsString();
                TzqListItem item;
                item.Caption = qryGAll->Fields(0)->AsString();
                item.SubItems = {GrantListText(privilege), qryGAll->Fields(2)->AsString(), t.Text()};
                // The row shows GrantListText's wording, but a revoke needs the privilege as it
                // was read, and sorting separates the row's position from its object: both are
                // kept here.
                item.Data = QVariant::fromValue(TGrantRow{privilege, i});
                rows.push_back(std::move(item));
            }
            qryGAll->Close();
            applies |= GrantPrivilegesOf(t.Type);
        }
    });
    lstGrant->SetItems(std::move(rows));
    lstGrant->CustomSort();
    for (int k = 0; k < kGrantPrivileges; ++k) {
        const bool enabled = applies & (1 << k);
        // Cleared here because lstUserClick returns early when no grantee is chosen and would
        // leave the former marks standing.
        chkGrant->SetStateL(k, Qt::Unchecked);
        chkGrant->SetStateR(k, Qt::Unchecked);
        chkGrant->SetItemEnabledL(k, enabled);
        chkGrant->SetItemEnabledR(k, enabled);
    }
    lstUserClick();
}

// Counts, for each privilege, the objects it applies to, those on which the grantee holds it and
// those on which it may be passed on. The marks come from these counts, and the same facts are
// kept as bits in each FItems entry for GrantSteps.
void TfrmGrant::lstUserClick()
{
    TzqSession* owner = OwnerForm();
    const QString grantee = Grantee();
    if (!owner || grantee.isEmpty())
        return;
    TWaitCursor wait;
    int granted[kGrantPrivileges] = {};
    int grantable[kGrantPrivileges] = {};
    int objects[kGrantPrivileges] = {};
    qryGrant->Close();
    qryGrant->SetSQL(GrantCountSQL(owner->DBAMODE));
    DbWait(owner->dbsMain, [&] {
        for (TGrantTarget& t : FItems) {
            qryGrant->ParamByName(QStringLiteral("GRANTNAME"))->SetAsWideString(grantee);
            qryGrant->ParamByName(QStringLiteral("OWNER"))->SetAsWideString(t.Owner);
            qryGrant->ParamByName(QStringLiteral("TABNAME"))->SetAsWideString(t.Name);
            qryGrant->Open();
            // FItems outlives a change of grantee, so the bits of the one before must go first.
            t.Granted = t.Grantable = 0;
            const int applies = GrantPrivilegesOf(t.Type);
            for (int k = 0; k < kGrantPrivileges; ++k) {
                if (!(applies & (1 << k)))
                    continue;
                // Counted before the test for an empty result: an object without grants still
                // belongs to the total. With SELECT held on 2 of 3 tables, GrantMark gets 2 and 3.
                ++objects[k];
                if (qryGrant->Eof())
                    continue;
                if (qryGrant->Fields(k)->AsInteger() > 0) {
                    ++granted[k];
                    t.Granted |= 1 << k;
                }
                // The result has two blocks of columns in the same order: the privileges held,
                // then, kGrantPrivileges further on, those held with the grant option.
                if (qryGrant->Fields(k + kGrantPrivileges)->AsInteger() > 0) {
                    ++grantable[k];
                    t.Grantable |= 1 << k;
                }
            }
            qryGrant->Close();
        }
    });
    // A mark counts the objects the privilege applies to: a table's SELECT is whole beside a
    // procedure that cannot have it.
    for (int k = 0; k < kGrantPrivileges; ++k) {
        chkGrant->SetStateL(k, GrantMark(granted[k], objects[k]));
        chkGrant->SetStateR(k, GrantMark(grantable[k], objects[k]));
    }
    // The marks just read become the state Compile compares the user's edits with, so this must
    // follow the SetState calls.
    chkGrant->Save();
    SetModified(false);
}

// Turns the edited marks into GRANT and REVOKE statements and runs them after confirmation. The
// code after each Abort() relies on it not returning.
void TfrmGrant::Compile()
{
    const QString grantee = Grantee();
    if (grantee.isEmpty()) {
        MsgBox(QStringLiteral("请选择用户。"), MB_ICONWARNING);
        Abort();
    }
    QList<TGrantMarks> lines;
    for (int k = 0; k < kGrantPrivileges; ++k)
        lines.push_back({chkGrant->StateL(k), chkGrant->StateR(k), chkGrant->SaveStateL(k), chkGrant->SaveStateR(k),
                         chkGrant->ItemEnabledL(k)});
    bool optionRemoved = false;
    // Worked out before the question is asked, because both the default button and the second
    // warning depend on the steps.
    const QList<TGrantStep> steps = GrantSteps(FItems, lines, grantee, &optionRemoved);
    // Cleared marks revoke: then Return must not do it.
    const bool revokes = std::any_of(steps.cbegin(), steps.cend(),
                                     [](const TGrantStep& step) { return step.SQL.startsWith(u"REVOKE "); });
    if (MsgBox(QStringLiteral("要授权吗？"), MB_ICONQUESTION | MB_YESNO | (revokes ? MB_DEFBUTTON2 : 0)) != IDYES)
        Abort();
    if (optionRemoved
        && MsgBox(QStringLiteral("取消 WITH GRANT OPTION 需要先取消该权限再重新授予；该用户转授给其他用户的此权限也将被取消。\r\n继续吗？"),
                  MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2)
               != IDYES)
        Abort();
    {
        const TRestoreDefMessage restore;
        int target = -1;
        for (const TGrantStep& step : steps) {
            // Escape is looked at only when the target changes, so the consecutive steps of one
            // object, such as a revoke and the grant that follows it, are not parted. Steps
            // already run stay in force, as Oracle commits each GRANT and REVOKE by itself. The
            // initial -1 makes the first step count as a change.
            if (step.Target != target) {
                target = step.Target;
                if (EscPressed())
                    Abort();
                frmMain->SetLoopMessage(target, int(FItems.size()));
            }
            try {
                OwnerForm()->ExecuteSQL(step.SQL);
            } catch (const std::exception& e) {
                // Revoking what was not granted.
                if (!QString::fromUtf8(e.what()).contains(QStringLiteral("ORA-01927")))
                    throw;
            }
        }
    }
    // Reads the grants back from the database, which also gives the marks a new starting state.
    ShowGrants();
    MsgBox(QStringLiteral("权限已经被授予。"), MB_ICONINFORMATION);
}

// Revokes the selected rows of the granted list one by one, each with its own grantee, object and
// privilege, whoever is chosen in the user list.
void TfrmGrant::popRevokeClick()
{
    const QList<int> rows = lstGrant->SelectedRows();
    // The menu action is disabled without a selection, but the Delete key comes here directly.
    if (rows.isEmpty())
        return;
    bool cascade = false;
    bool force = false;
    if (MsgDlgChecks(QStringLiteral("取消对象的权限吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2,
                     {{QStringLiteral("CASCADE CONSTRAINTS 选项"), &cascade}, {QStringLiteral("FORCE 选项"), &force}})
        != IDYES)
        return;
    QList<int> done;
    // Revoked rows leave the list also when an error ends the run.
    struct Remove {
        TzqListView* list;
        QList<int>& rows;
        // Rows are deleted together at the end: removing them inside the loop would shift the
        // indexes still to be visited.
        ~Remove() { list->DeleteItems(rows); }
    } remove{lstGrant, done};
    for (int row : rows) {
        const TzqListItem& item = lstGrant->Item(row);
        const TGrantRow g = item.Data.value<TGrantRow>();
        OwnerForm()->ExecuteSQL(GrantRevokeSQL(g.Privilege, FItems.value(g.Item), item.Caption, cascade, force));
        done << row;
    }
    MsgBox(QStringLiteral("权限已经被取消。"), MB_ICONINFORMATION);
}

bool TfrmGrant::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstGrant && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // An event filter is called straight by Qt, without GuardedSlot around it, and Qt does not
        // support exceptions passing through its event delivery.
        Guarded([this] { popRevokeClick(); });
        return true;
    }
    return TzqForm::eventFilter(watched, e);
}

void TfrmGrant::lstUserDblClick()
{
    const int row = lstUser->ItemIndex();
    if (row < 0)
        return;
    const TzqListItem& item = lstUser->Item(row);
    // Only roles are tested for: a user may have image 2 or 3, and both open as 2.
    OpenObject(OwnerForm(), item.ImageIndex == kRoleImage ? 68 : 2, QString(), item.Caption, zqOption.OpenMode, false, 0);
}

void TfrmGrant::LoadFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kGrantKey, false))
        FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
}

void TfrmGrant::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kGrantKey, true))
        SaveWindowSize(reg);
}

// Puts the window in the shared table of openers, so that other code can show it without knowing
// this class.
void RegisterGrantWindow()
{
    Openers().GrantWindow = [](TzqSession* owner) { TfrmGrant::ShowWindow(owner); };
}

#include "moc_fgrant.cpp"
