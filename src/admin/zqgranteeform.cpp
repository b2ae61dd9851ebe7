/*
 * Backs editors of a grantee: it fills the password boxes from the dictionary row, checks what was
 * typed, and supplies the DROP and the question that go before a re-create. AddPrivList must run
 * before SaveControls, which goes through fraPriv. The deriving editor takes part through Auth()
 * and the read callback.
 */
#include "admin/zqgranteeform.h"

#include "admin/rprivlist.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QVBoxLayout>

TzqGranteeForm::TzqGranteeForm(TzqSession* owner, const TObjEditorKind& kind, const QString& name,
                               TSourceMode sourceMode, bool (*findOpen)(const QString& caption, const TzqSession* owner), const QString& noun,
                               const QString& loss)
    : TzqObjForm(owner, kind, QString(), name, sourceMode, findOpen), FNoun(noun), FLoss(loss)
{
}

void TzqGranteeForm::AddPrivList(QVBoxLayout* page, const QString& sysTitle, const QString& askRevoke)
{
    // chkRole and chkSys only point into the frame, so the editor and the frame work on the same
    // two lists.
    fraPriv = new TfraPrivList(this, sysTitle, askRevoke, tabDefine);
    chkRole = fraPriv->chkRole;
    chkSys = fraPriv->chkSys;
    connect(fraPriv, &TfraPrivList::Changed, this, [this] { SetModified(true); });
    // ObjectName() is read at the click, not when the connection is made.
    connect(fraPriv->popRevoke, &QAction::triggered, this,
            [this] { Guarded([this] { fraPriv->RevokeSelected(this->ObjectName()); }); });
    page->addWidget(fraPriv, 1);
}

void TzqGranteeForm::ReadGrantee(const std::function<void(TADQuery* row)>& read)
{
    OpenQuery(qryUser, {ObjectName()});
    TQueryCloser closer{qryUser};
    if (qryUser->Eof())
        NotFound();
    // Both boxes get the same placeholder, so an untouched pair passes the equality test in
    // CheckPasswords. They are filled before read runs, which may therefore still change them.
    txtPassword1->setText(kPasswordBlank);
    txtPassword2->setText(kPasswordBlank);
    read(qryUser);
}

void TzqGranteeForm::CheckPasswords(bool check1, bool check2)
{
    if (check1 && txtPassword1->IsNull())
        Fail(txtPassword1, QStringLiteral("请输入密码。"));
    if (check2 && txtPassword2->IsNull())
        Fail(txtPassword2, QStringLiteral("请输入密码。"));
    // One flag is enough for the comparison: with only check1 set, "abc" against an empty second
    // box is reported as a mismatch, not as a missing password.
    if ((check1 || check2) && txtPassword1->text() != txtPassword2->text())
        Fail(txtPassword2, QStringLiteral("密码不一致。"));
    if ((check1 || check2) && !PasswordQuotable(txtPassword1->text()))
        Fail(txtPassword1, QStringLiteral("密码不能包含双引号（\"）。"));
}

void TzqGranteeForm::SaveControls()
{
    // The baseline that later edits are compared with; it is taken together with the controls so
    // that the two agree.
    FSavedAuth = Auth();
    for (TzqRadioButton* r : {rdoPassYes, rdoExternally, rdoGlobally})
        r->Save();
    txtPassword1->Save();
    txtPassword2->Save();
    fraPriv->Save();
}

bool TzqGranteeForm::NeedsRecreate()
{
    return IsNew() || SourceMode == smText || OnPage(tabSource);
}

void TzqGranteeForm::MakeDropSQL(QStringList& Lines)
{
    // The qualified call bypasses virtual dispatch, so the script gets this plain DROP even where
    // a derived editor overrides DeleteSQL. The slash stands on its own line to end the statement.
    Lines << TzqGranteeForm::DeleteSQL() << QStringLiteral("/");
}

QString TzqGranteeForm::DeleteSQL() const
{
    return QStringLiteral("DROP ") + Kind().Word + QLatin1Char(' ') + QuoteName(ObjectName());
}

void TzqGranteeForm::CheckScript(const QStringList& script)
{
    // Only a run from the source page is questioned; scripts from other pages pass through here
    // unchanged.
    if (!OnPage(tabSource))
        return;
    // The placeholder would become the password.
    if (HasEmptyPassword(script)) {
        MsgBox(QStringLiteral("请输入密码（IDENTIFIED BY语句）。"), MB_ICONWARNING);
        LoadDefinition();
        Abort();
    }
    // The source page re-creates the grantee: what the DROP takes with it is said first.
    if (MsgBox(QStringLiteral("从源代码创建将先删除") + FNoun + QLatin1Char(' ') + ObjectName() +
                   QStringLiteral("，再按源代码重新创建。\r\n") + FLoss + QStringLiteral("\r\n要继续吗？"),
               MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        Abort();
}

#include "moc_zqgranteeform.cpp"
