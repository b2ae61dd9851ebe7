/*
 * Edits the operating-system file name behind a library object. The base editor calls the
 * overrides here to load the name from the dictionary, to check it and to build the CREATE or DROP
 * statement. The same class serves the window and, through GetScript, the writing of a script
 * without one.
 */
#include "schema/flibrary.h"

#include "app/zqapplication.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "frames/rgrant.h"
#include "platform/zqdb.h"
#include "schema/zqlibrarysql.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>

namespace {

TObjEditorKind LibraryKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("LIBRARY");
    kind.ObjType = 65;
    kind.GuiKey = QStringLiteral("LIBRARY");
    // A changed file name is written by the same CREATE statement as a new library, with the
    // replace flag set, so no drop script is built.
    kind.ChangeBy = cbReplace;
    kind.AskReload = QStringLiteral("取消所有的变更？");
    kind.ChecksSchema = false;
    return kind;
}

} // namespace

TfrmLibrary::TfrmLibrary(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                         TSourceMode mode)
    : TzqObjForm(AOwner, LibraryKind(), Schema, ObjectName, mode, &FindOpen<TfrmLibrary>)
{
    setObjectName(QStringLiteral("frmLibrary"));
    SetHelpContext(this, 12000);
    auto* form = new QFormLayout(tabDefine);
    txtFileName = new TzqStrEdit(tabDefine);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    auto* label = new QLabel(QStringLiteral("外部文件名"), tabDefine);
    label->setBuddy(txtFileName);
    form->addRow(label, txtFileName);
    WatchChanges(txtFileName);
    AddTabPage(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    mnuObject->setTitle(QStringLiteral("LIBRARY(&O)"));
    resize(640, 400);
    // Start is last because loading writes to txtFileName, which must exist by then.
    Start(OpenMode);
}

// The editor is a local object in text mode and is gone when the script is written; the stream
// stays the caller's.
void TfrmLibrary::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmLibrary editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmLibrary::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabGrant), true); // a new library is granted too
}

void TfrmLibrary::PrepareQueries()
{
    qryLibrary = CreateQuery();
    qryLibrary->SetSQL(LibraryQuerySQL());
}

// The old name is cleared before a reload, while a new library keeps what was typed.
void TfrmLibrary::ResetControls()
{
    if (!IsNew())
        txtFileName->clear();
}

void TfrmLibrary::ReadDefinition()
{
    OpenQuery(qryLibrary, {Schema(), ObjectName()});
    // Closes the query on every way out, also when NotFound leaves the method.
    TQueryCloser closer{qryLibrary};
    if (qryLibrary->Eof())
        NotFound();
    txtFileName->setText(qryLibrary->Fields(0)->AsString());
}

void TfrmLibrary::MakeCreateSQL(QStringList& Lines)
{
    // The fourth argument asks for a replace: false for a new library, true for an existing one.
    LibraryCreateSQL(Schema(), ObjectName(), txtFileName->text(), !IsNew(), PrefixRule(), Lines);
}

QString TfrmLibrary::DeleteSQL() const
{
    return LibraryDropStatement(Schema(), ObjectName());
}

// An empty file name is refused only on the define page; on the source page the script's text
// counts, not the box.
void TfrmLibrary::CheckInput()
{
    if (OnPage(tabDefine) && txtFileName->IsNull())
        Fail(txtFileName, QStringLiteral("请输入外部文件名。"));
}

#include "moc_flibrary.cpp"
