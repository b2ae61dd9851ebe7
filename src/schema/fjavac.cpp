/*
 * Loads a Java object into the database from a file that a directory object and a file name point
 * to. TfrmJava holds the shared controls, the existence query, the input checks and the drop, and
 * Spec gathers the values for the CREATE statement that a derived editor writes. The shared
 * constructor does not call Start; each derived constructor must do so once its own controls
 * exist.
 */
#include "schema/fjavac.h"

#include "app/zqapplication.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "frames/rgrant.h"
#include "platform/zqdb.h"
#include "schema/zqjavasql.h"

#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

TObjEditorKind JavaClassKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("JAVA CLASS");
    kind.ObjType = 49;
    kind.GuiKey = QStringLiteral("JAVAC");
    kind.ChangeBy = cbReplace;
    kind.ChecksSchema = false;
    return kind;
}

} // namespace

// The object type passed in is kept, because it selects both the dictionary row in ReadDefinition
// and the kind of object DeleteSQL drops.
TfrmJava::TfrmJava(TzqSession* AOwner, const TObjEditorKind& kind, const QString& objectType, const QString& Schema,
                   const QString& ObjectName, TSourceMode mode, bool (*findOpen)(const QString& caption, const TzqSession* owner))
    : TzqObjForm(AOwner, kind, Schema, ObjectName, mode, findOpen), FObjectType(objectType)
{
    FForm = new QFormLayout(tabDefine);
    cmbDirectory = new TzqComboBox(tabDefine);
    cmbDirectory->setObjectName(QStringLiteral("cmbDirectory"));
    cmbDirectory->setEditable(true);
    cmbDirectory->SetCharCase(ecUpperCase);
    cmbDirectory->setMaxVisibleItems(20);
    txtFileName = new TzqStrEdit(tabDefine);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    auto* dirLabel = new QLabel(QStringLiteral("目录"), tabDefine);
    dirLabel->setBuddy(cmbDirectory);
    auto* fileLabel = new QLabel(QStringLiteral("文件名"), tabDefine);
    fileLabel->setBuddy(txtFileName);
    FForm->addRow(dirLabel, cmbDirectory);
    FForm->addRow(fileLabel, txtFileName);
    WatchChanges(cmbDirectory);
    WatchChanges(txtFileName);
    // The directories are asked from the session when the list drops down, not when the window
    // opens.
    RefillOnDropDown(cmbDirectory, [this] {
        QStringList directories;
        OwnerForm()->GetDirectory(directories);
        return directories;
    });
    AddTabPage(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    mnuObject->setTitle(kind.Word + QStringLiteral("(&O)"));
    resize(640, 400);
}

void TfrmJava::PrepareQueries()
{
    qryJava = CreateQuery();
    qryJava->SetSQL(JavaQuerySQL());
}

// An existing object's old file name cannot be read back, so the box is emptied and must be filled
// again for a replace. The directory stays.
void TfrmJava::ResetControls()
{
    if (!IsNew())
        txtFileName->clear();
}

void TfrmJava::ReadDefinition()
{
    // Only whether the object exists: the dictionary keeps no file name.
    OpenQuery(qryJava, {Schema(), ObjectName(), FObjectType});
    TQueryCloser closer{qryJava};
    if (qryJava->Eof())
        NotFound();
}

QString TfrmJava::DeleteSQL() const
{
    return JavaDropStatement(FObjectType, Schema(), ObjectName());
}

// The controls are checked only while their page is in front; a script on another page does not
// depend on them.
void TfrmJava::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    if (cmbDirectory->IsNull())
        Fail(cmbDirectory, QStringLiteral("请输入目录名。"));
    if (txtFileName->IsNull())
        Fail(txtFileName, NoFileMessage());
}

// An existing object is replaced, a new one only created. Compile is not set here, since the class
// editor alone has a box for it.
TJavaSpec TfrmJava::Spec() const
{
    TJavaSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Prefix = PrefixRule();
    spec.Replace = !IsNew();
    spec.Directory = cmbDirectory->currentText();
    spec.FileName = txtFileName->text();
    return spec;
}

TfrmJavaC::TfrmJavaC(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                     TSourceMode mode)
    : TfrmJava(AOwner, JavaClassKind(), kJavaClassType, Schema, ObjectName, mode, &FindOpen<TfrmJavaC>)
{
    setObjectName(QStringLiteral("frmJavaC"));
    SetHelpContext(this, 10600);
    chkCompile = new TzqCheckBox(tabDefine);
    chkCompile->setObjectName(QStringLiteral("chkCompile"));
    chkCompile->setText(QStringLiteral("在加载的同时编译"));
    // The shared form layout is a protected member so that this row can follow the directory and
    // file rows.
    FForm->addRow(QString(), chkCompile);
    WatchChanges(chkCompile);
    // Start must stay behind the making of chkCompile, which MakeCreateSQL reads without a null
    // test.
    Start(OpenMode);
}

void TfrmJavaC::MakeCreateSQL(QStringList& Lines)
{
    TJavaSpec spec = Spec();
    spec.Compile = chkCompile->isChecked();
    JavaClassCreateSQL(spec, Lines);
}

#include "moc_fjavac.cpp"
