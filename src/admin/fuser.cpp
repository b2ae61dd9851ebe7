/*
 * Builds and runs the form that edits one database user. A load goes through PrepareQueries, which
 * creates the queries, ReadDefinition, which fills the controls and the privilege frame, and
 * SaveControls, which adds the quotas and stores the baseline that later edits are compared with.
 * Spec then gathers current and saved values into one structure, from which the CREATE and ALTER
 * statements are made. FUserID and FQuota link these steps: the first is set while the user is
 * read and selects the quota rows, the second decides whether quota cells can be edited.
 */
#include "admin/fuser.h"

#include "admin/rprivlist.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqchklst.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

TObjEditorKind UserKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("USER");
    kind.ObjType = 3;
    kind.GuiKey = QStringLiteral("USER");
    kind.HasSchema = false;
    kind.AskReload = QStringLiteral("取消所有的变更？");
    return kind;
}

// Column numbers of grdTBS. ReadQuotas fills them from fields 0, 1 and 2 of the quota query, and
// the header texts in the constructor follow the same order, so a change here has to be made in
// those places too.
enum { qcTablespace, qcQuota, qcUsed };

} // namespace

// The header declares the control pointers without initial values, so nothing may read them before
// this body has assigned them. Each widget gets a Qt parent and is destroyed with it, which is why
// the class needs no cleanup code.
TfrmUser::TfrmUser(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqGranteeForm(AOwner, UserKind(), ObjectName, mode, &FindOpen<TfrmUser>, QStringLiteral("用户"),
                     QStringLiteral("用户被授予的对象权限将会丢失。"))
{
    // A new user has no stored authentication to load, so the baseline that Spec hands on as
    // SavedAuth starts as password authentication.
    FSavedAuth = akPassword;
    setObjectName(QStringLiteral("frmUser"));
    SetHelpContext(this, 40200);
    auto* page = new QVBoxLayout(tabDefine);
    auto* top = new QHBoxLayout;
    page->addLayout(top);

    auto* grpAuth = new QGroupBox(QStringLiteral("认证方法"), tabDefine);
    auto* auth = new QGridLayout(grpAuth);
    rdoPassYes = new TzqRadioButton(QStringLiteral("密码认证"), grpAuth);
    rdoExternally = new TzqRadioButton(QStringLiteral("OS认证"), grpAuth);
    rdoGlobally = new TzqRadioButton(QStringLiteral("全球认证"), grpAuth);
    auto* radios = new QHBoxLayout;
    for (TzqRadioButton* r : {rdoPassYes, rdoExternally, rdoGlobally}) {
        radios->addWidget(r);
        // QRadioButton emits clicked only for user action, not for setChecked. PrepareQueries and
        // ReadDefinition, which select a button from code, therefore call rdoClick themselves.
        connect(r, &QRadioButton::clicked, this, [this] { rdoClick(); });
    }
    rdoPassYes->setObjectName(QStringLiteral("rdoPassYes"));
    rdoExternally->setObjectName(QStringLiteral("rdoExternally"));
    rdoGlobally->setObjectName(QStringLiteral("rdoGlobally"));
    auth->addLayout(radios, 0, 0, 1, 2);
    // Upper case is the default for fields made here; a field that must keep its case has to be
    // switched back afterwards, as the two password fields are.
    auto edit = [this](const char* name, QWidget* parent) {
        auto* e = new TzqStrEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->SetCharCase(ecUpperCase);
        WatchChanges(e);
        return e;
    };
    lblPassword1 = new QLabel(QStringLiteral("密码"), grpAuth);
    txtPassword1 = edit("txtPassword1", grpAuth);
    lblPassword2 = new QLabel(QStringLiteral("(确认输入)"), grpAuth);
    txtPassword2 = edit("txtPassword2", grpAuth);
    // Passwords are case-sensitive on the server: kept exactly as typed.
    for (TzqStrEdit* e : {txtPassword1, txtPassword2}) {
        e->SetCharCase(ecNormal);
        e->setEchoMode(QLineEdit::Password);
    }
    lblExternalName = new QLabel(QStringLiteral("外部名"), grpAuth);
    txtExternalName = edit("txtExternalName", grpAuth);
    lblPassword1->setBuddy(txtPassword1);
    lblPassword2->setBuddy(txtPassword2);
    lblExternalName->setBuddy(txtExternalName);
    auth->addWidget(lblPassword1, 1, 0);
    auth->addWidget(txtPassword1, 1, 1);
    auth->addWidget(lblPassword2, 2, 0);
    auth->addWidget(txtPassword2, 2, 1);
    auth->addWidget(lblExternalName, 3, 0);
    auth->addWidget(txtExternalName, 3, 1);
    top->addWidget(grpAuth);

    auto* settings = new QGridLayout;
    auto box = [&](const char* name, const QString& label, int row, std::function<void(QStringList&)> fill) {
        auto* b = new TzqComboBox(tabDefine);
        b->setObjectName(QLatin1String(name));
        // Has to stay editable: ReadDefinition shows the stored name with setEditText, which has
        // no effect on a combo box without a line edit.
        b->setEditable(true);
        b->SetCharCase(ecUpperCase);
        b->setMaxVisibleItems(20);
        auto* l = new QLabel(label, tabDefine);
        l->setBuddy(b);
        settings->addWidget(l, row, 0);
        settings->addWidget(b, row, 1);
        WatchChanges(b);
        // The lambda holds its own copy of fill, since it is called long after this helper has
        // returned. A reference to the parameter would dangle by then.
        RefillOnDropDown(b, [fill] {
            QStringList items;
            fill(items);
            items.sort();
            return items;
        });
        return b;
    };
    cmbDefault = box("cmbDefault", QStringLiteral("默认表空间"), 0, [this](QStringList& l) { OwnerForm()->GetTBS(l); });
    cmbTemporary = box("cmbTemporary", QStringLiteral("临时表空间"), 1, [this](QStringList& l) { OwnerForm()->GetTBS(l); });
    cmbProfile = box("cmbProfile", QStringLiteral("Profile"), 2, [this](QStringList& l) { OwnerForm()->GetProfile(l); });
    chkLock = new TzqCheckBox(QStringLiteral("锁定帐号"), tabDefine);
    chkLock->setObjectName(QStringLiteral("chkLock"));
    chkPass = new TzqCheckBox(QStringLiteral("把密码设为过期"), tabDefine);
    chkPass->setObjectName(QStringLiteral("chkPass"));
    WatchChanges(chkLock);
    WatchChanges(chkPass);
    settings->addWidget(chkLock, 3, 1);
    settings->addWidget(chkPass, 4, 1);
    top->addLayout(settings);

    grdTBS = new TzqStringGrid(tabDefine);
    grdTBS->setObjectName(QStringLiteral("grdTBS"));
    grdTBS->SetColCount(3);
    grdTBS->SetFixedCols(0);
    // One heading row plus one blank row, the same minimum that ReadQuotas keeps when no
    // tablespace is listed.
    grdTBS->SetRowCount(2);
    grdTBS->SetFixedRows(1);
    grdTBS->SetHeader({QStringLiteral("表空间名"), QStringLiteral("大小(KB)"), QStringLiteral("使用量(KB)")});
    grdTBS->SetColWidths(qcTablespace, 123);
    grdTBS->SetColWidths(qcQuota, 81);
    grdTBS->SetColWidths(qcUsed, 80);
    grdTBS->SetEditStyles(qcQuota, gePickList);
    grdTBS->SetOptions(goColSizing);
    grdTBS->SetGridMode(geAccess);
    connect(grdTBS, &TzqStringGrid::OnGetPickListitems, this,
            [](int, int, QStringList& items) { items = QStringList{QStringLiteral("UNLIMITED")}; });
    // Only the quota can be edited, and only while quotas apply.
    connect(grdTBS, &TzqStringGrid::OnSelectCell, this, [this](int col, int, bool&) {
        const bool edit = col == qcQuota && FQuota;
        // An editor left open from the quota column is closed before the options lose goEditing,
        // so moving to another column doesn't leave an input field behind.
        if (!edit && grdTBS->EditorMode())
            grdTBS->SetEditorMode(false);
        grdTBS->SetOptions(edit ? goColSizing | goEditing | goAlwaysShowEditor : TGridOptions(goColSizing));
    });
    connect(grdTBS, &TzqStringGrid::OnSetEditText, this, [this] {
        if (grdTBS->IsChanged())
            SetModified(true);
    });
    top->addWidget(grdTBS, 1);

    AddPrivList(page, QStringLiteral("系统权限/ Admin Option"), QStringLiteral("取消对象的权限吗？"));
    resize(860, 560);

    // Stays last: PrepareQueries hides and sets controls created above, so they must exist before
    // the form starts loading.
    Start(OpenMode);
}

// Builds a complete editor in text mode on the stack, so a script comes from the same loading code
// and Spec as the form does. The editor is gone when the call returns; Stream stays with the
// caller.
void TfrmUser::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmUser editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmUser::PrepareQueries()
{
    TzqSession* owner = OwnerForm();
    qryUser = CreateQuery();
    qryUser->SetSQL(UserQuerySQL(owner->DBVer));
    qryQuota = CreateQuery();
    qryQuota->SetSQL(QuotaQuerySQL(OciClientVersion));
    qryUserSysDBA = CreateQuery();
    qryUserSysDBA->SetSQL(QLatin1String(kUserSysDBASQL));
    qryOSPrm = CreateQuery();
    qryOSPrm->SetSQL(QLatin1String(kOSPrmSQL));
    fraPriv->Fill(false);
    if (owner->DBVer < 80000) {
        rdoGlobally->hide();
        chkLock->hide();
        chkPass->hide();
    }
    try {
        const QStringList prefix = ReadColumn(qryOSPrm, {});
        // value(0) yields an empty string when the query returns no row, so a missing parameter
        // needs no case of its own.
        OSPrm = prefix.value(0);
    } catch (const std::exception&) {
        // Without the right to read the parameter the name is not prefixed.
    }
    rdoPassYes->setChecked(true);
    rdoClick();
    // rdoClick has just marked the form as modified, although the user has changed nothing yet.
    // The mark must be cleared after that call, not before.
    SetModified(false);
}

// Password authentication is the fallback: it is returned whenever neither of the other two
// buttons is checked.
TAuthKind TfrmUser::Auth() const
{
    return rdoExternally->isChecked() ? akExternal : rdoGlobally->isChecked() ? akGlobal : akPassword;
}

// Brings the fields in line with the chosen button. OS authentication leaves the password fields
// visible but disabled, while global authentication replaces them with the external name. It also
// marks the form as modified, even when called from code.
void TfrmUser::rdoClick()
{
    const bool password = rdoPassYes->isChecked();
    const bool global = rdoGlobally->isChecked();
    txtPassword1->setEnabled(password);
    txtPassword2->setEnabled(password);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPassword1, txtPassword1, lblPassword2, txtPassword2})
        w->setVisible(!global);
    lblExternalName->setVisible(global);
    txtExternalName->setVisible(global);
    // Adds the prefix only while the name panel is enabled. With the prefix OPS$, the name SCOTT
    // becomes OPS$SCOTT, and a name that already contains OPS$ is left alone. An empty prefix
    // counts as contained in any string, so the name then stays as it is.
    if (pnlName->isEnabled() && rdoExternally->isChecked() && !ObjectName().contains(OSPrm))
        txtName->setText(OSPrm + ObjectName());
    SetModified(true);
}

void TfrmUser::ReadDefinition()
{
    // The fields are read by position, so their order must match the columns selected by the
    // statement from UserQuerySQL.
    ReadGrantee([this](TADQuery* row) {
        bool ok = false;
        FUserID = row->Fields(0)->AsString().toInt(&ok);
        // An id that can't be parsed becomes -1, the same value ReadQuotas uses for a new user, so
        // the id of an earlier load is not used by mistake.
        if (!ok)
            FUserID = -1;
        cmbDefault->setEditText(row->Fields(1)->AsString());
        cmbTemporary->setEditText(row->Fields(2)->AsString());
        cmbProfile->setEditText(row->Fields(3)->AsString());
        // Only the exact texts EXTERNAL and GLOBAL select those methods; anything else, an empty
        // value included, means password authentication.
        const QString password = row->Fields(4)->AsString();
        (password == u"EXTERNAL" ? rdoExternally : password == u"GLOBAL" ? rdoGlobally : rdoPassYes)->setChecked(true);
        txtExternalName->setText(row->Fields(5)->AsString());
        const QString status = row->Fields(6)->AsString();
        // The status may hold both words: "EXPIRED & LOCKED" ticks both boxes, "OPEN" ticks
        // neither.
        chkLock->setChecked(status.contains(QStringLiteral("LOCKED")));
        chkPass->setChecked(status.contains(QStringLiteral("EXPIRED")));
        // Expiry can be set here but not taken back, so the box is disabled once the password has
        // already expired.
        chkPass->setEnabled(!chkPass->isChecked());
    });
    rdoClick();
    fraPriv->LoadGrants(ObjectName());
    {
        // SYSDBA and SYSOPER come from a query of their own and are marked on top of the grants
        // loaded before. No row means neither is marked. The surrounding braces end the closer's
        // life before the object privileges are loaded.
        OpenQuery(qryUserSysDBA, {ObjectName()});
        TQueryCloser closer{qryUserSysDBA};
        if (!qryUserSysDBA->Eof()) {
            if (qryUserSysDBA->Fields(0)->AsString() == u"TRUE")
                fraPriv->MarkBoth(chkSys, QStringLiteral("SYSDBA"));
            if (qryUserSysDBA->Fields(1)->AsString() == u"TRUE")
                fraPriv->MarkBoth(chkSys, QStringLiteral("SYSOPER"));
        }
    }
    fraPriv->LoadObjectPrivileges(ObjectName());
}

// Needs FUserID from ReadDefinition, so it must run after it. Rows are written from 1 because row
// 0 is the heading.
void TfrmUser::ReadQuotas()
{
    if (IsNew())
        FUserID = -1;
    OpenQuery(qryQuota, {QString::number(FUserID)});
    TQueryCloser closer{qryQuota};
    auto cell = [](const QString& text) { return text == u"0" ? QString() : text; };
    int row = 1;
    for (; !qryQuota->Eof(); qryQuota->Next(), ++row) {
        grdTBS->SetCells(qcTablespace, row, qryQuota->Fields(0)->AsString());
        const QString quota = qryQuota->Fields(1)->AsString();
        bool ok = false;
        const double value = quota.toDouble(&ok);
        // A quota of -1 is shown as UNLIMITED, 0 as a blank cell and 1024 as 1024. Text that is
        // not a number, such as an empty value, also gives a blank.
        grdTBS->SetCells(qcQuota, row, !ok ? QString() : value == -1 ? QStringLiteral("UNLIMITED") : cell(quota));
        grdTBS->SetCells(qcUsed, row, cell(qryQuota->Fields(2)->AsString()));
    }
    // After the loop row is one more than the number of tablespaces, which is the row count with
    // the heading: three tablespaces give 4. With none it is 1, raised to 2 to keep a blank row.
    grdTBS->SetRowCount(std::max(row, 2));
}

void TfrmUser::SaveControls()
{
    // Every load, of a new user too, lists the tablespaces with the quotas.
    ReadQuotas();
    // FQuota is set here and not when a privilege is ticked, so granting or revoking UNLIMITED
    // TABLESPACE in the form affects quota editing only after the next load.
    if (fraPriv->Granted(chkSys, QStringLiteral("UNLIMITED TABLESPACE"))) {
        FQuota = false;
        for (int row = 1; row < grdTBS->RowCount(); ++row)
            grdTBS->SetCells(qcQuota, row, QStringLiteral("UNLIMITED"));
    } else {
        // An empty first name means that no tablespace was listed, so there is no quota to edit.
        FQuota = !grdTBS->Cells(qcTablespace, 1).isEmpty();
    }
    TzqGranteeForm::SaveControls();
    txtExternalName->Save();
    chkLock->Save();
    chkPass->Save();
    // Must follow the filling of the quota column. The UNLIMITED texts written above then belong
    // to the baseline and don't look like edits made by the user.
    grdTBS->Save();
    for (TzqComboBox* b : {cmbDefault, cmbTemporary, cmbProfile})
        b->Save();
}

// Pairs current values with those stored by SaveControls, so one structure serves both CREATE and
// ALTER. It reads the controls directly and changes nothing.
TUserSpec TfrmUser::Spec() const
{
    TUserSpec user;
    user.Name = ObjectName();
    user.Auth = {Auth(), txtPassword1->text(), txtExternalName->text()};
    user.SavedAuth = {FSavedAuth, txtPassword1->SaveValue(), txtExternalName->SaveValue()};
    user.DefaultTS = cmbDefault->currentText();
    user.TemporaryTS = cmbTemporary->currentText();
    user.Profile = cmbProfile->currentText();
    user.SavedDefaultTS = cmbDefault->SaveValue();
    user.SavedTemporaryTS = cmbTemporary->SaveValue();
    user.SavedProfile = cmbProfile->SaveValue();
    user.Lock = chkLock->isChecked();
    user.Expire = chkPass->isChecked();
    user.SavedLock = chkLock->SaveValue() == Qt::Checked;
    user.SavedExpire = chkPass->SaveValue() == Qt::Checked;
    user.Quota = FQuota;
    for (int row = 1; row < grdTBS->RowCount(); ++row) {
        // A row beyond the saved copy has no earlier quota; it gets an empty one instead of a read
        // past the saved rows.
        const QString saved = row < grdTBS->SaveRowCount() ? grdTBS->SaveCells(qcQuota, row) : QString();
        user.Quotas << TQuotaRow{grdTBS->Cells(qcTablespace, row), grdTBS->Cells(qcQuota, row), saved};
    }
    user.Roles = fraPriv->Lines(chkRole);
    user.SysPrivs = fraPriv->Lines(chkSys);
    return user;
}

void TfrmUser::MakeCreateSQL(QStringList& Lines)
{
    UserCreateSQL(Spec(), Lines);
}

void TfrmUser::MakeAlterSQL(QStringList& Lines)
{
    UserAlterSQL(Spec(), Lines);
}

QString TfrmUser::DeleteSQL() const
{
    return TzqGranteeForm::DeleteSQL() + (FCascade ? QStringLiteral(" CASCADE") : QString());
}

// Hands out the address of FCascade, so the tick ends up in the member that DeleteSQL reads.
// Clearing it first keeps the choice from an earlier deletion from carrying over to this one.
TCheckList TfrmUser::DeleteChecks()
{
    FCascade = false;
    return {{QStringLiteral("CASCADE 选项"), &FCascade}};
}

// Spec reads the grid's cells, not the cell editor, so a quota still being typed has to be
// completed before the SQL is made.
void TfrmUser::CommitActiveControl()
{
    if (grdTBS->EditorMode() && grdTBS->InplaceEditor())
        grdTBS->InplaceEditor()->InputComplite();
}

void TfrmUser::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    if (rdoPassYes->isChecked()) {
        // A new user's passwords are checked in any case, an existing user's only where a field
        // was changed, so other settings can be altered without typing the password again.
        CheckPasswords(IsNew() || txtPassword1->IsChanged(), IsNew() || txtPassword2->IsChanged());
    } else if (rdoGlobally->isChecked()) {
        if (txtExternalName->IsNull())
            Fail(txtExternalName, QStringLiteral("请输入外部名称。"));
    } else {
        QString prefix;
        {
            TADQuery* query = OwnerForm()->OpenSQL(QLatin1String(kOSPrmCheckSQL));
            TQueryCloser closer{query};
            if (!query->Eof() && !query->Fields(0)->IsNull())
                prefix = query->Fields(0)->AsString();
        }
        if (!prefix.isEmpty()) {
            // Below 110000 the prefix is compared in upper case: ops$ becomes OPS$, and OPS$SCOTT
            // passes. From 110000 on it is compared exactly as the server returns it.
            if (OwnerForm()->DBVer < 110000)
                prefix = prefix.toUpper();
            // A missing prefix is a warning, not an error. Any answer but Yes stops the operation,
            // and No is the default button, so pressing Enter by habit doesn't accept the name.
            if (!ObjectName().startsWith(prefix) &&
                MsgBox(QStringLiteral("名字的前面没有\"") + prefix + QStringLiteral("\"保持创建吗？"),
                       MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES) {
                if (IsNew())
                    txtName->setFocus();
                Abort();
            }
        }
    }
}

// Both type codes share one opener and one script writer. Neither looks at the code it is called
// with, so 2 and 3 lead to the same editor.
void RegisterUserEditor()
{
    const TzqEditorClass editor{
        [](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
            return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new TfrmUser(owner, name, mode); });
        },
        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream, const QString&,
           const QString&) { TfrmUser::GetScript(owner, name, stream); }};
    RegisterEditor(2, editor);
    RegisterEditor(3, editor);
}

#include "moc_fuser.cpp"
