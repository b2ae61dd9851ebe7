/*
 * Edits one role on top of the grantee form, which brings the privilege list and the password
 * checks. This class adds the choice of authentication: four radio buttons, of which the password
 * one enables the two password fields through rdoClick. ReadDefinition sets the buttons and then
 * loads the grants into fraPriv, and Spec joins authentication, roles and system privileges into
 * the record from which RoleCreateSQL and RoleAlterSQL write their statements.
 */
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

// Roles belong to no schema, hence HasSchema is false. ObjType is the code 68 that
// RegisterRoleEditor registers.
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
    : TzqGranteeForm(AOwner, RoleKind(), ObjectName, mode, &FindOpen<TfrmRole>, QStringLiteral("角色"),
                     QStringLiteral("被授予该角色的用户和角色将失去它，角色的对象权限也将丢失。"))
{
    setObjectName(QStringLiteral("frmRole"));
    SetHelpContext(this, 40400);
    auto* page = new QVBoxLayout(tabDefine);
    auto* grpAuth = new QGroupBox(QStringLiteral("认证方法"), tabDefine);
    auto* auth = new QHBoxLayout(grpAuth);
    // Connects clicked and not toggled, so the handler runs for the user's clicks. Qt doesn't emit
    // clicked from setChecked, which is why PrepareQueries and ReadDefinition call rdoClick
    // themselves after setting a button.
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

    AddPrivList(page, QStringLiteral("系统权限 / Admin Option"), QStringLiteral("取消对象权限吗？"));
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
    // A role starts without authentication. rdoClick is needed to disable the password fields, but
    // it also marks the form as changed, so SetModified(false) has to come after it.
    rdoPassNo->setChecked(true);
    rdoClick();
    SetModified(false);
}

TAuthKind TfrmRole::Auth() const
{
    // The first checked button wins. With none of these three checked the answer is akNone, so
    // rdoPassNo needs no test of its own.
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
    // Field 0 tells how the role is authenticated. A text other than YES, EXTERNAL or GLOBAL, an
    // empty one included, selects the button for no authentication.
    ReadGrantee([this](TADQuery* row) {
        const QString required = row->Fields(0)->AsString();
        (required == u"YES"        ? rdoPassYes
         : required == u"EXTERNAL" ? rdoExternally
         : required == u"GLOBAL"   ? rdoGlobally
                                   : rdoPassNo)
            ->setChecked(true);
    });
    // Brings the password fields in line with the button just set: a role read as YES gets them
    // enabled, the others disabled.
    rdoClick();
    fraPriv->LoadGrants(ObjectName());
    fraPriv->LoadObjectPrivileges(ObjectName());
}

void TfrmRole::SaveControls()
{
    TzqGranteeForm::SaveControls();
    // The base class saves its own controls; this button is the one that TfrmRole itself declares.
    rdoPassNo->Save();
}

TRoleSpec TfrmRole::Spec() const
{
    TRoleSpec role;
    role.Name = ObjectName();
    // Current and saved authentication have the same layout, so RoleAlterSQL can compare them
    // member by member. The third member stays empty for a role.
    role.Auth = {Auth(), txtPassword1->text(), {}};
    role.SavedAuth = {FSavedAuth, txtPassword1->SaveValue(), {}};
    role.Roles = fraPriv->Lines(chkRole);
    role.SysPrivs = fraPriv->Lines(chkSys);
    return role;
}

void TfrmRole::MakeCreateSQL(QStringList& Lines)
{
    RoleCreateSQL(Spec(), Lines);
}

void TfrmRole::MakeAlterSQL(QStringList& Lines)
{
    RoleAlterSQL(Spec(), Lines);
}

// Passwords matter only on the definition page with password authentication chosen; in other cases
// the method returns before comparing anything, so empty fields don't block the change.
void TfrmRole::CheckInput()
{
    // An existing password role has its password typed again before any change.
    if (!OnPage(tabDefine) || !rdoPassYes->isChecked())
        return;
    CheckPasswords(true, true);
}

void RegisterRoleEditor()
{
    // The unnamed parameters, the schema among them, are ignored: a role is opened and scripted by
    // its name alone.
    RegisterEditor(68, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing(
                                [&]() -> QWidget* { return new TfrmRole(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmRole::GetScript(owner, name, stream); }});
}

#include "moc_frole.cpp"
