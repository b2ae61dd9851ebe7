/*
 * Edits one database link: the controls on the define page are turned into CREATE and DROP
 * statements, which the base editor runs after calling back the overrides here for loading,
 * checking and SQL. Changing or deleting a link first compares its schema with the session's user.
 * After a run the name and schema boxes are brought in line with what the server made. The
 * connection test works on the stored link, so it is offered only while nothing is modified.
 */
#include "schema/fdblink.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "platform/zqdb.h"
#include "schema/zqdblinksql.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace {

TObjEditorKind DBLinkKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("DATABASE LINK");
    kind.ObjType = 64;
    kind.GuiKey = QStringLiteral("DBLINK");
    // This editor builds no ALTER statement; a change is made of MakeDropSQL and MakeCreateSQL.
    kind.ChangeBy = cbRecreate;
    kind.EmptyName = QStringLiteral("请输入名称");
    kind.AskDelete = QStringLiteral("删除对象吗？");
    kind.AskPageChange = QStringLiteral("当前信息已被改变。需要编译吗？");
    kind.Deleted = QStringLiteral("对象已经删除。");
    return kind;
}

// An existing link's password box: the dictionary gives none.
const QString kUnknownPassword = QString(10, QLatin1Char(' '));

} // namespace

TfrmDBLink::TfrmDBLink(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                       TSourceMode mode)
    : TzqObjForm(AOwner, DBLinkKind(), Schema, ObjectName, mode, &FindOpen<TfrmDBLink>)
{
    setObjectName(QStringLiteral("frmDBLink"));
    SetHelpContext(this, 11900);
    // One case rule serves the name, schema, user and connect string boxes. The password is left
    // out because its case matters.
    const TEditCharCase nameCase = zqOption.UseLowerName ? ecNormal : ecUpperCase;
    txtName->SetCharCase(nameCase);
    cmbSchema->SetCharCase(nameCase);
    auto* form = new QFormLayout(tabDefine);
    chkPublic = new TzqCheckBox(tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    chkPublic->setText(QStringLiteral("Public"));
    form->addRow(QString(), chkPublic);
    cmbUser = new TzqComboBox(tabDefine);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    cmbUser->setEditable(true);
    cmbUser->SetCharCase(nameCase);
    txtPassword = new TzqStrEdit(tabDefine);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password); // kept as typed
    txtUsing = new TzqStrEdit(tabDefine);
    txtUsing->setObjectName(QStringLiteral("txtUsing"));
    txtUsing->SetCharCase(nameCase);
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("用户ＩＤ"), cmbUser}, {QStringLiteral("密码"), txtPassword}, {QStringLiteral("数据库"), txtUsing}};
    for (const auto& [caption, control] : rows) {
        auto* label = new QLabel(caption, tabDefine);
        label->setBuddy(control);
        form->addRow(label, control);
        WatchChanges(control);
    }
    // The box is not given to WatchChanges, so chkPublicClick marks the change itself. The clicked
    // signal comes from the user and not from setChecked.
    connect(chkPublic, &QCheckBox::clicked, this, [this] { chkPublicClick(); });
    RefillOnDropDown(cmbUser, [this] {
        QStringList users = Users(false);
        users << QStringLiteral("CURRENT_USER");
        users.sort();
        return users;
    });

    actOpen = NewAction("actOpen", QStringLiteral("连接(&O)"), QStringLiteral("检查数据库链接的连接。"), 64);
    connect(actOpen, &QAction::triggered, this, [this] { Guarded([this] { actOpenExecute(); }); });
    tolCmd->insertAction(actDelete, actOpen);
    if (QWidget* button = tolCmd->widgetForAction(actOpen))
        button->setObjectName(QStringLiteral("btnConnect"));
    AddMenuAction(actOpen);
    mnuObject->setTitle(QStringLiteral("DATABASE LINK(&O)"));
    resize(790, 459);
    // Start comes last because the overrides use the controls and queries of this class. In the
    // base constructor virtual calls would not reach those overrides.
    Start(OpenMode);
}

void TfrmDBLink::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmDBLink editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmDBLink::PrepareQueries()
{
    qryDBLink = CreateQuery();
    qryDBLink->SetSQL(DBLinkQuerySQL(OwnerForm()->DBAMODE));
}

// A schema of PUBLIC ticks the box and locks the schema; another schema leaves it editable.
void TfrmDBLink::Presets()
{
    const QSignalBlocker block(chkPublic);
    chkPublic->setChecked(Schema() == u"PUBLIC");
    cmbSchema->setEnabled(!chkPublic->isChecked());
}

QString TfrmDBLink::SessionUser() const
{
    // The schema the session works in, read from the server when the connection was made.
    return OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name"));
}

// The schema box follows the tick: ticked it holds PUBLIC and is locked, unticked it gets the
// session's user back.
void TfrmDBLink::chkPublicClick()
{
    cmbSchema->setEnabled(!chkPublic->isChecked());
    cmbSchema->setEditText(chkPublic->isChecked() ? QStringLiteral("PUBLIC") : SessionUser());
    SetModified(true);
}

// A new link keeps what the boxes hold, so values typed or taken over from another link are not
// lost.
void TfrmDBLink::ResetControls()
{
    if (IsNew())
        return;
    cmbUser->setEditText(QString());
    txtPassword->clear();
    txtUsing->clear();
}

void TfrmDBLink::ReadDefinition()
{
    OpenQuery(qryDBLink, {Schema(), ObjectName()});
    // Declared before the end-of-data test, so the query is closed on every way out, NotFound
    // included.
    TQueryCloser closer{qryDBLink};
    if (qryDBLink->Eof())
        NotFound();
    cmbUser->setEditText(qryDBLink->Fields(0)->AsString());
    // The ten blanks show as ten mask characters. MakeCreateSQL hands on whatever the box holds,
    // so the real password has to be typed before a re-create.
    txtPassword->setText(kUnknownPassword);
    txtUsing->setText(qryDBLink->Fields(1)->AsString());
}

// The schema is not passed on, because CREATE DATABASE LINK cannot name one: the link belongs to
// the session's user or is public.
void TfrmDBLink::MakeCreateSQL(QStringList& Lines)
{
    TDBLinkSpec spec;
    spec.Name = ObjectName();
    spec.Public = chkPublic->isChecked();
    spec.User = cmbUser->currentText();
    spec.Password = txtPassword->text();
    spec.Using = txtUsing->text();
    DBLinkCreateSQL(spec, Lines);
}

void TfrmDBLink::MakeDropSQL(QStringList& Lines)
{
    Lines << DBLinkDropStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

QString TfrmDBLink::DeleteSQL() const
{
    return DBLinkDropStatement(Schema(), ObjectName());
}

// Abort leaves by an exception, so the callers' next lines do not run for another user's link.
void TfrmDBLink::CheckOwner()
{
    if (!DBLinkOwnedBy(Schema(), SessionUser())) {
        MsgBox(QStringLiteral("不能更改属于其他用户的数据库链接。"), MB_ICONWARNING);
        Abort();
    }
}

// The control being edited is committed first, so that CheckOwner sees the schema as typed.
void TfrmDBLink::Compile()
{
    CommitActiveControl();
    CheckOwner();
    TzqObjForm::Compile();
}

void TfrmDBLink::CheckInput()
{
    // No password is asked for when the user is empty or is CURRENT_USER, which is a keyword and
    // not an account; a user such as SCOTT needs one.
    const bool needsPassword = !cmbUser->IsNull() && cmbUser->currentText().trimmed() != u"CURRENT_USER";
    if (OnPage(tabDefine) && needsPassword) {
        if (txtPassword->IsNull())
            Fail(txtPassword, QStringLiteral("请输入密码。"));
        if (!DBLinkPasswordWritable(txtPassword->text()))
            Fail(txtPassword, QStringLiteral("密码中不能包含双引号（\"）。"));
    }
    // A script typed on the source page bypasses the password box, so its text is searched
    // instead. The link is marked as existing before the reload, because ResetControls leaves the
    // controls of a new one alone.
    if (OnPage(tabSource) && DBLinkScriptLacksPassword(SourceLines())) {
        MsgBox(QStringLiteral("请输入密码（IDENTIFIED BY语句）。"), MB_ICONWARNING);
        SetIsNew(false);
        LoadDefinition();
        Abort();
    }
}

void TfrmDBLink::AfterRun()
{
    // A name with a dot counts as complete. SALES with the domain EXAMPLE.COM becomes
    // SALES.EXAMPLE.COM; an empty domain leaves SALES.
    if (!ObjectName().contains(QLatin1Char('.'))) {
        try {
            TADQuery* q = OwnerForm()->OpenSQL(DBLinkDomainSQL());
            TQueryCloser closer{q};
            if (!q->Eof() && !q->Fields(0)->AsString().isEmpty())
                txtName->setText(ObjectName().trimmed() + QLatin1Char('.') + q->Fields(0)->AsString());
        } catch (const EDatabaseError&) {
            // The link is made; its completed name cannot be known here.
            MsgBox(QStringLiteral("因为追加了域名、先结束一下。"), MB_ICONINFORMATION);
            // The mark is cleared before closing, so the window has no unsaved change left to ask
            // about.
            SetModified(false);
            close();
            Abort();
        }
    }
    // Whatever schema was typed, the link was made for the session's user or as public, and the
    // box now says so.
    cmbSchema->setEditText(chkPublic->isChecked() ? QStringLiteral("PUBLIC") : SessionUser());
}

void TfrmDBLink::actDeleteExecute()
{
    if (IsNew())
        return;
    CheckOwner();
    TzqObjForm::actDeleteExecute();
}

void TfrmDBLink::actOpenExecute()
{
    // Only changes are kept to the owner: a DBA tests another user's link too, and the server
    // answers for the name as the logged-on user sees it.
    if (!actOpen->isEnabled())
        return;
    try {
        // Opening the query is the whole test: its rows are not looked at.
        DbWait(OwnerForm()->dbsMain, [this] {
            TADQuery* q = OwnerForm()->OpenSQL(DBLinkTestSQL(ObjectName()));
            q->Close();
        });
    } catch (const EAbort&) {
        throw;
    } catch (const EDatabaseError& e) {
        MsgBox(QStringLiteral("由于以下错误无法连接。\r\n\r\n") + e.message(), MB_ICONWARNING);
        return;
    }
    MsgBox(QStringLiteral("可以连接。"), MB_ICONINFORMATION);
}

void TfrmDBLink::UpdateActions()
{
    TzqObjForm::UpdateActions();
    // The action is null until the constructor makes it, and an update can come earlier.
    if (!actOpen)
        return;
    actOpen->setEnabled(!Modified() && !IsNew());
    chkPublic->setEnabled(IsNew());
}

#include "moc_fdblink.cpp"
