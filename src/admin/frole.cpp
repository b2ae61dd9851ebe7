#include "admin/frole.h"

#include "admin/rprivlist.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqchklst.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

TObjEditorKind RoleKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("ROLE");
    kind.ObjType = 68;
    kind.GuiKey = QStringLiteral("ROLE");
    kind.HasSchema = false;
    kind.NotFound = QStringLiteral("无法读取定义信息。。");
    return kind;
}

} // namespace

TfrmRole::TfrmRole(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, RoleKind(), QString(), ObjectName, mode, &FindOpen<TfrmRole>)
{
    setObjectName(QStringLiteral("frmRole"));
    SetHelpContext(this, 40400);
    auto* page = new QVBoxLayout(tabDefine);
    auto* grpAuth = new QGroupBox(QStringLiteral("认证方法"), tabDefine);
    auto* auth = new QHBoxLayout(grpAuth);
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new TzqRadioButton(caption, grpAuth);
        r->setObjectName(QLatin1String(name));
        auth->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { rdoClick(); });
        return r;
    };
    rdoPassNo = radio("rdoPassNo", QStringLiteral("没有"));
    rdoPassYes = radio("rdoPassYes", QStringLiteral("密码确认"));
    rdoExternally = radio("rdoExternally", QStringLiteral("外部认证"));
    rdoGlobally = radio("rdoGlobally", QStringLiteral("全球认证"));
    auto* passwords = new QFormLayout;
    auto edit = [&](const char* name, const QString& label) {
        auto* e = new TzqStrEdit(grpAuth);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password); // kept as typed: passwords are case-sensitive
        WatchChanges(e);
        passwords->addRow(label, e);
        return e;
    };
    txtPassword1 = edit("txtPassword1", QStringLiteral("密码"));
    txtPassword2 = edit("txtPassword2", QStringLiteral("(确认输入)"));
    auth->addLayout(passwords);
    auth->addStretch();
    page->addWidget(grpAuth);

    fraPriv = new TfraPrivList(this, QStringLiteral("系统权限 / Admin Option"), QStringLiteral("取消对象权限吗？"),
                               tabDefine);
    chkRole = fraPriv->chkRole;
    chkSys = fraPriv->chkSys;
    connect(fraPriv, &TfraPrivList::Changed, this, [this] { SetModified(true); });
    connect(fraPriv->popRevoke, &QAction::triggered, this,
            [this] { Guarded([this] { fraPriv->RevokeSelected(this->ObjectName()); }); });
    page->addWidget(fraPriv, 1);
    resize(780, 500);

    Start(OpenMode);
}

void TfrmRole::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmRole editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmRole::PrepareQueries()
{
    qryUser = CreateQuery();
    qryUser->SetSQL(QLatin1String(kRoleQuerySQL));
    fraPriv->Fill(true);
    if (OwnerForm()->DBVer < 80000)
        rdoGlobally->hide();
    rdoPassNo->setChecked(true);
    rdoClick();
    SetModified(false);
}

TAuthKind TfrmRole::Auth() const
{
    return rdoPassYes->isChecked()      ? akPassword
           : rdoExternally->isChecked() ? akExternal
           : rdoGlobally->isChecked()   ? akGlobal
                                        : akNone;
}

void TfrmRole::rdoClick()
{
    txtPassword1->setEnabled(rdoPassYes->isChecked());
    txtPassword2->setEnabled(rdoPassYes->isChecked());
    SetModified(true);
}

void TfrmRole::ReadDefinition()
{
    {
        OpenQuery(qryUser, {ObjectName()});
        TQueryCloser closer{qryUser};
        if (qryUser->Eof())
            NotFound();
        txtPassword1->setText(kPasswordBlank);
        txtPassword2->setText(kPasswordBlank);
        const QString required = qryUser->Fields(0)->AsString();
        (required == u"YES"        ? rdoPassYes
         : required == u"EXTERNAL" ? rdoExternally
         : required == u"GLOBAL"   ? rdoGlobally
                                   : rdoPassNo)
            ->setChecked(true);
    }
    rdoClick();
    fraPriv->LoadGrants(ObjectName());
    fraPriv->LoadObjectPrivileges(ObjectName());
}

void TfrmRole::SaveControls()
{
    FSavedAuth = Auth();
    for (TzqRadioButton* r : {rdoPassNo, rdoPassYes, rdoExternally, rdoGlobally})
        r->Save();
    txtPassword1->Save();
    txtPassword2->Save();
    fraPriv->Save();
}

TRoleSpec TfrmRole::Spec() const
{
    TRoleSpec role;
    role.Name = ObjectName();
    role.Auth = {Auth(), txtPassword1->text(), {}};
    role.SavedAuth = {FSavedAuth, txtPassword1->SaveValue(), {}};
    role.Roles = fraPriv->Lines(chkRole);
    role.SysPrivs = fraPriv->Lines(chkSys);
    return role;
}

bool TfrmRole::NeedsRecreate()
{
    return IsNew() || SourceMode == smText || OnPage(tabSource);
}

void TfrmRole::MakeCreateSQL(QStringList& Lines)
{
    RoleCreateSQL(Spec(), Lines);
}

void TfrmRole::MakeAlterSQL(QStringList& Lines)
{
    RoleAlterSQL(Spec(), Lines);
}

void TfrmRole::MakeDropSQL(QStringList& Lines)
{
    Lines << QStringLiteral("DROP ROLE ") + QuoteName(ObjectName()) << QStringLiteral("/");
}

QString TfrmRole::DeleteSQL() const
{
    return QStringLiteral("DROP ROLE ") + QuoteName(ObjectName());
}

void TfrmRole::CheckInput()
{
    // An existing password role has its password typed again before any change.
    if (!OnPage(tabDefine) || !rdoPassYes->isChecked())
        return;
    if (txtPassword1->IsNull())
        Fail(txtPassword1, QStringLiteral("请输入密码。"));
    if (txtPassword2->IsNull())
        Fail(txtPassword2, QStringLiteral("请输入密码。"));
    if (txtPassword1->text() != txtPassword2->text())
        Fail(txtPassword2, QStringLiteral("密码不一致。"));
    if (!PasswordQuotable(txtPassword1->text()))
        Fail(txtPassword1, QStringLiteral("密码不能包含双引号（\"）。"));
}

void TfrmRole::CheckScript(const QStringList& script)
{
    if (!OnPage(tabSource))
        return;
    // The placeholder would become the password.
    if (HasEmptyPassword(script)) {
        MsgBox(QStringLiteral("请输入密码（IDENTIFIED BY语句）。"), MB_ICONWARNING);
        LoadDefinition();
        Abort();
    }
    // The source page re-creates the role: what the DROP takes with it is said first.
    if (MsgBox(QStringLiteral("从源代码创建将先删除角色 ") + ObjectName() +
                   QStringLiteral("，再按源代码重新创建。\r\n被授予该角色的用户和角色将失去它，角色的对象权限也将丢失。\r\n要继续吗？"),
               MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        Abort();
}

void RegisterRoleEditor()
{
    RegisterEditor(68, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing(
                                [&]() -> QWidget* { return new TfrmRole(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmRole::GetScript(owner, name, stream); }});
}

#include "moc_frole.cpp"
