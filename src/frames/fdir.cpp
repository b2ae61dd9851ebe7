/*
 * Adds to the base editor what is special to a directory object: its kind, a definition page with
 * a single path box, a grants page, and its SQL. The path makes a round trip: ReadDefinition puts
 * the first column of the query into txtDir, and MakeCreateSQL builds the statement from whatever
 * stands there. The same class serves as a window and, through GetScript, as a script writer.
 */
#include "frames/fdir.h"

#include "app/zqhhelp.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "frames/rgrant.h"
#include "frames/zqdirsql.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// ObjType has to equal the code given to RegisterEditor below, and HasSchema goes with the empty
// schema the constructor hands to the base.
TObjEditorKind DirectoryKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("DIRECTORY");
    kind.ObjType = 72;
    kind.GuiKey = QStringLiteral("DIR");
    kind.HasSchema = false;
    kind.ChangeBy = cbReplace;
    kind.AskReload = QStringLiteral("取消所有变更吗？");
    kind.AskDelete = QStringLiteral("删除对象？");
    return kind;
}

} // namespace

TfrmDir::TfrmDir(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, DirectoryKind(), QString(), ObjectName, mode, &FindOpen<TfrmDir>)
{
    setObjectName(QStringLiteral("frmDir"));
    SetHelpContext(this, 40800);
    auto* form = new QFormLayout(tabDefine);
    txtDir = new TzqStrEdit(tabDefine);
    txtDir->setObjectName(QStringLiteral("txtDir"));
    form->addRow(QStringLiteral("目录名"), txtDir);
    WatchChanges(txtDir);

    tabGrant = new QWidget(pagObject);
    tabGrant->setObjectName(QStringLiteral("tabGrant"));
    auto* grantLayout = new QVBoxLayout(tabGrant);
    grantLayout->setContentsMargins(0, 0, 0, 0);
    fraGrant = new TfraGrant(this, tabGrant);
    fraGrant->grpGrantOption->setTitle(QStringLiteral("已选用户的权限/ GRANT OPTION "));
    fraGrant->rdoShowMode->setTitle(QStringLiteral(" 显示对象"));
    fraGrant->rdoShowGranted->setText(QStringLiteral("只显示已授权的用户"));
    fraGrant->rdoShowAll->setText(QStringLiteral("显示所有用户"));
    grantLayout->addWidget(fraGrant);
    pagObject->addTab(tabGrant, QStringLiteral("权限"));
    resize(640, 360);
    // Stays last: virtual calls reach this class's overrides only once its own constructor body
    // runs, and the controls they use, such as txtDir, must exist by then.
    Start(OpenMode);
}

void TfrmDir::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmDir editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmDir::PrepareQueries()
{
    qryDir = CreateQuery();
    qryDir->SetSQL(DirectoryQuerySQL());
}

void TfrmDir::ResetControls()
{
    // A new directory has no stored path to read back, so the typed one is kept.
    if (!IsNew())
        txtDir->clear();
}

void TfrmDir::ReadDefinition()
{
    OpenQuery(qryDir, {ObjectName()});
    // Declared before the Eof test so that its destructor runs on each way out, an exception
    // included.
    TQueryCloser closer{qryDir};
    if (qryDir->Eof())
        NotFound();
    txtDir->setText(qryDir->Fields(0)->AsString());
}

void TfrmDir::MakeCreateSQL(QStringList& Lines)
{
    DirectoryCreateSQL(ObjectName(), txtDir->text(), IsNew(), Lines);
}

QString TfrmDir::DeleteSQL() const
{
    return DirectoryDropSQL(ObjectName());
}

void TfrmDir::CheckInput()
{
    if (OnPage(tabDefine) && txtDir->IsNull())
        Fail(txtDir, QStringLiteral("请输入外部目录名。"));
}

void RegisterDirectoryEditor()
{
    // The schema argument has no name because it is ignored. The inner lambda captures by
    // reference, so it must run before the opener returns.
    RegisterEditor(72, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing([&] { return new TfrmDir(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmDir::GetScript(owner, name, stream); }});
}

#include "moc_fdir.cpp"
