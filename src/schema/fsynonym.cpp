/*
 * Edits one synonym on a single definition page. The base form drives the work through the
 * overridden hooks: queries are prepared first, ReadDefinition fills the boxes from them, and
 * MakeCreateSQL and MakeDropSQL turn the boxes back into statements. The Public check box and the
 * schema box are tied together, because a public synonym is one whose schema is PUBLIC. The same
 * class also writes scripts without a window and can go on to open the object that the synonym
 * points to.
 */
#include "schema/fsynonym.h"

#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "schema/zqsynonymsql.h"

#include <QAction>
#include <QFormLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Type code 60 has to match the code given to RegisterEditor below. With cbRecreate a change needs
// both MakeDropSQL and MakeCreateSQL.
TObjEditorKind SynonymKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("SYNONYM");
    kind.ObjType = 60;
    kind.GuiKey = QStringLiteral("SYNONYM");
    kind.ChangeBy = cbRecreate;
    return kind;
}

} // namespace

// The controls and actOpen are created before Start, since the hooks that fill and enable them
// work on these members.
TfrmSynonym::TfrmSynonym(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                         const QString& TableSchema, const QString& TableName, const QString& ObjectType,
                         TSourceMode mode)
    : TzqObjForm(AOwner, SynonymKind(), Schema, ObjectName, mode, &FindOpen<TfrmSynonym>)
{
    setObjectName(QStringLiteral("frmSynonym"));
    SetHelpContext(this, 11500);
    auto* form = new QFormLayout(tabDefine);
    chkPublic = new TzqCheckBox(QStringLiteral("Public"), tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    form->addRow(QString(), chkPublic);
    auto box = [&](const char* name, const QString& label, bool editable) {
        auto* b = new TzqComboBox(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setEditable(editable);
        // Typed names are turned to upper case, as Oracle stores unquoted names. The type box is
        // not editable, so its items keep their own spelling.
        if (editable)
            b->SetCharCase(ecUpperCase);
        form->addRow(label, b);
        WatchChanges(b);
        return b;
    };
    cmbTableOwner = box("cmbTableOwner", QStringLiteral("SCHEMA"), true);
    cmbType = box("cmbType", QStringLiteral("TYPE"), false);
    cmbTableName = box("cmbTableName", QStringLiteral("OBJECT"), true);
    cmbDBLink = box("cmbDBLink", QStringLiteral("ＤＢLink"), true);
    // The clicked signal comes from the user and not from setChecked, so code that sets the box
    // must call chkPublicClick itself, as Presets does.
    connect(chkPublic, &QCheckBox::clicked, this, [this] { chkPublicClick(); });
    RefillOnDropDown(cmbTableOwner, [this] { return Users(true); });
    // Owner and type are read each time the lambda runs, so the list follows what the other two
    // boxes hold at that moment.
    RefillOnDropDown(cmbTableName, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, cmbTableOwner->currentText(), cmbType->currentText());
        return names;
    });
    RefillOnDropDown(cmbDBLink, [this] {
        QStringList links;
        OwnerForm()->GetDBLink(links);
        return links;
    });

    actOpen = new QAction(frmMain->imgMain.value(60), QStringLiteral("参照(&O)"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    actOpen->setToolTip(QStringLiteral("显示同义词的实体。"));
    actOpen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actOpen);
    connect(actOpen, &QAction::triggered, this, [this] { Guarded([this] { actOpenExecute(); }); });
    tolCmd->insertAction(actDelete, actOpen);
    AddMenuAction(actOpen);
    resize(799, 479);

    Start(OpenMode);
    // The target is preset after Start, so that nothing done while starting can blank it again.
    // With TableName EMP the new synonym is named EMP, points to EMP and counts as modified.
    if (mode == smShow && IsNew()) {
        txtName->setText(TableName);
        cmbTableOwner->setEditText(TableSchema);
        cmbTableName->setEditText(TableName);
        cmbType->setCurrentIndex(cmbType->findText(ObjectType));
        // Without a preset target this also clears the modified mark that chkPublicClick sets, so
        // an untouched new synonym does not count as changed.
        SetModified(!TableName.isEmpty());
    }
}

// The editor lives on the stack in text mode and is gone when the call returns. Stream is borrowed
// and must stay open until then.
void TfrmSynonym::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmSynonym editor(AOwner, Schema, ObjectName, omDefine, {}, {}, {}, smText);
    editor.WriteScript(Stream);
}

// Modes other than definition, data and source give a null page. A synonym has no rows of its own,
// so data mode lands on the definition page.
QWidget* TfrmSynonym::StartPage(TOpenMode mode) const
{
    return mode == omDefine || mode == omData ? tabDefine : mode == omSource ? tabSource : nullptr;
}

// The type box must have its items before ReadDefinition runs, because a kind is selected there by
// finding its text among them.
void TfrmSynonym::PrepareQueries()
{
    qrySynonym = CreateQuery();
    qrySynonym->SetSQL(SynonymQuerySQL(OwnerForm()->DBAMODE));
    qryObj = CreateQuery();
    qryObj->SetSQL(SynonymTargetKindSQL());
    cmbType->addItems(SynonymTargetKinds(OwnerForm()->DBVer));
}

void TfrmSynonym::Presets()
{
    chkPublic->setChecked(Schema() == u"PUBLIC");
    chkPublicClick();
}

QString TfrmSynonym::LoginUser() const
{
    return OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name"));
}

// Ticking writes PUBLIC and locks the schema box. Unticking puts the login user there if the box
// still says PUBLIC, while another schema is kept. The form is marked modified either way.
void TfrmSynonym::chkPublicClick()
{
    cmbSchema->setEnabled(!chkPublic->isChecked());
    if (chkPublic->isChecked())
        cmbSchema->setEditText(QStringLiteral("PUBLIC"));
    else if (cmbSchema->currentText() == u"PUBLIC")
        cmbSchema->setEditText(LoginUser());
    SetModified(true);
}

void TfrmSynonym::ResetControls()
{
    cmbTableOwner->setEditText(QString());
    cmbTableName->setEditText(QString());
    cmbDBLink->setEditText(QString());
    cmbType->setCurrentIndex(-1);
}

void TfrmSynonym::ReadDefinition()
{
    {
        // The inner block closes this query before the second one opens. End of data is tested
        // before the fields are read, as an empty result has no row.
        OpenQuery(qrySynonym, {Schema(), ObjectName()});
        TQueryCloser closer{qrySynonym};
        if (qrySynonym->Eof())
            NotFound();
        cmbTableOwner->setEditText(qrySynonym->Fields(0)->AsString());
        cmbTableName->setEditText(qrySynonym->Fields(1)->AsString());
        cmbDBLink->setEditText(qrySynonym->Fields(2)->AsString());
    }
    // The kind is looked up locally, also for a target behind a link.
    OpenQuery(qryObj, {cmbTableOwner->currentText(), cmbTableName->currentText()});
    TQueryCloser closer{qryObj};
    // The first kind that the type box lists wins. If the rows were X and then TABLE, with X not
    // in the box, X is skipped and TABLE is selected. Without a match the selection stays as it
    // was.
    for (; !qryObj->Eof(); qryObj->Next()) {
        const int index = cmbType->findText(qryObj->Fields(0)->AsString());
        if (index >= 0) {
            cmbType->setCurrentIndex(index);
            break;
        }
    }
}

// The type is not handed over, because CREATE SYNONYM names its target without a kind. That box
// serves the object list and actOpenExecute.
void TfrmSynonym::MakeCreateSQL(QStringList& Lines)
{
    TSynonymSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Public = chkPublic->isChecked();
    spec.TargetOwner = cmbTableOwner->currentText();
    spec.TargetName = cmbTableName->currentText();
    spec.DBLink = cmbDBLink->currentText();
    spec.Prefix = PrefixRule();
    SynonymCreateSQL(spec, Lines);
}

void TfrmSynonym::MakeDropSQL(QStringList& Lines)
{
    SynonymDropSQL(Schema(), ObjectName(), Lines);
}

QString TfrmSynonym::DeleteSQL() const
{
    return SynonymDropStatement(Schema(), ObjectName());
}

// The target name is required on the definition page alone. On another page the boxes are not what
// the user is editing.
void TfrmSynonym::CheckInput()
{
    if (OnPage(tabDefine) && cmbTableName->IsNull())
        Fail(cmbTableName, QStringLiteral("请输入对象名。"));
}

void TfrmSynonym::AfterRun()
{
    if (chkPublic->isChecked())
        cmbSchema->setEditText(QStringLiteral("PUBLIC"));
}

// The members start as null, and the tests let this run before the constructor has created them.
// Opening the target needs a saved, unmodified synonym, so that the boxes show what the database
// holds. Public can be chosen for a new synonym but not switched on an existing one.
void TfrmSynonym::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (actOpen)
        actOpen->setEnabled(!Modified() && !IsNew());
    if (chkPublic)
        chkPublic->setEnabled(IsNew());
}

void TfrmSynonym::actOpenExecute()
{
    if (!cmbDBLink->IsNull()) {
        MsgBox(QStringLiteral("使用了数据库连接的同义词，\r\n无法打开参照对象。"), MB_ICONWARNING);
        return;
    }
    OpenObject(OwnerForm(), ObjTypeCode(cmbType->currentText()), cmbTableOwner->currentText(),
               cmbTableName->currentText(), zqOption.OpenMode, false, 0);
}

// The second function writes a script without a window. With showRefObject the first one opens the
// synonym's editor and then its target as well, which relies on the constructor having already
// started the form and filled the target boxes.
void RegisterSynonymEditor()
{
    RegisterEditor(60, {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode,
                           bool showRefObject, int) {
                            return TzqObjForm::OpenOrNothing([&]() -> QWidget* {
                                auto* editor = new TfrmSynonym(owner, schema, name, mode);
                                if (showRefObject)
                                    editor->actOpenExecute();
                                return editor;
                            });
                        },
                        [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmSynonym::GetScript(owner, schema, name, stream); }});
}

#include "moc_fsynonym.cpp"
