/*
 * Edits one rollback segment: the constructor builds the size, extent and state fields,
 * ReadDefinition fills them from a single row, and Spec turns them into a plain record for the SQL
 * builders. Sizes are pairs of a number and a unit box, and SaveControls keeps a copy of both
 * halves so that changes can be told from what was read. NeedsRecreate separates edits that an
 * ALTER can make from those that need the segment dropped and created again, which CheckScript
 * asks the user about. Shrinking bypasses that path and runs its own statement at once.
 */
#include "admin/frbs.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Rollback segments belong to no schema, hence HasSchema is false. ObjType is the code 70 that
// RegisterRBSEditor registers.
TObjEditorKind RBSKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("ROLLBACK SEGMENT");
    kind.ObjType = 70;
    kind.GuiKey = QStringLiteral("RBS");
    kind.HasSchema = false;
    kind.NoChangeReloads = false;
    return kind;
}

} // namespace

// Stands outside the unnamed namespace because the header declares it for use elsewhere. The box
// starts with no unit selected, so an empty size doesn't show a unit; currentText is then empty as
// well.
TzqComboBox* NewUnitBox(QWidget* parent, const char* name)
{
    auto* box = new TzqComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    box->setCurrentIndex(-1);
    return box;
}

TfrmRBS::TfrmRBS(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, RBSKind(), QString(), ObjectName, mode, &FindOpen<TfrmRBS>)
{
    setObjectName(QStringLiteral("frmRBS"));
    SetHelpContext(this, 40700);
    auto* grid = new QGridLayout(tabDefine);
    chkPublic = new TzqCheckBox(QStringLiteral("Public"), tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    grid->addWidget(chkPublic, 0, 1);
    cmbTBS = new TzqComboBox(tabDefine);
    cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
    FitFieldToName(cmbTBS);
    cmbTBS->setEditable(true);
    cmbTBS->SetCharCase(ecUpperCase);
    // The callback asks the connection for the tablespace names whenever it runs, so the list
    // isn't fixed when the window is built. The box is editable, so a name can also be typed
    // without the list.
    RefillOnDropDown(cmbTBS, [this] {
        QStringList names;
        OwnerForm()->GetTBS(names);
        return names;
    });
    auto* tbsLabel = new QLabel(QStringLiteral("表空间"), tabDefine);
    tbsLabel->setBuddy(cmbTBS);
    grid->addWidget(tbsLabel, 1, 0);
    grid->addWidget(cmbTBS, 1, 1, 1, 2);
    auto num = [](const char* name, QWidget* parent) {
        auto* e = new TzqNumEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto* grpExtent = new QGroupBox(QStringLiteral("扩展空间"), tabDefine);
    auto* extent = new QGridLayout(grpExtent);
    txtInit = num("txtInit", grpExtent);
    cmbInit = NewUnitBox(grpExtent, "cmbInit");
    txtNext = num("txtNext", grpExtent);
    cmbNext = NewUnitBox(grpExtent, "cmbNext");
    extent->addWidget(new QLabel(QStringLiteral("初始"), grpExtent), 0, 0);
    extent->addWidget(txtInit, 0, 1);
    extent->addWidget(cmbInit, 0, 2);
    extent->addWidget(new QLabel(QStringLiteral("追加"), grpExtent), 1, 0);
    extent->addWidget(txtNext, 1, 1);
    extent->addWidget(cmbNext, 1, 2);
    grid->addWidget(grpExtent, 2, 0, 1, 3);
    auto* grpCount = new QGroupBox(QStringLiteral("扩展空间数"), tabDefine);
    auto* count = new QGridLayout(grpCount);
    txtMin = num("txtMin", grpCount);
    txtMax = num("txtMax", grpCount);
    count->addWidget(new QLabel(QStringLiteral("初始"), grpCount), 0, 0);
    count->addWidget(txtMin, 0, 1);
    count->addWidget(new QLabel(QStringLiteral("最大"), grpCount), 1, 0);
    count->addWidget(txtMax, 1, 1);
    grid->addWidget(grpCount, 3, 0, 1, 3);
    txtOptimal = num("txtOptimal", tabDefine);
    cmbOptimal = NewUnitBox(tabDefine, "cmbOptimal");
    auto* optimalLabel = new QLabel(QStringLiteral("最优化大小"), tabDefine);
    optimalLabel->setBuddy(txtOptimal);
    grid->addWidget(optimalLabel, 4, 0);
    grid->addWidget(txtOptimal, 4, 1);
    grid->addWidget(cmbOptimal, 4, 2);
    chkOnline = new TzqCheckBox(QStringLiteral("Online"), tabDefine);
    chkOnline->setObjectName(QStringLiteral("chkOnline"));
    grid->addWidget(chkOnline, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(3, 1);
    // Unit boxes are watched along with the numbers, because changing MB to KB beside the same
    // number is a change of size too.
    for (QWidget* w : std::initializer_list<QWidget*>{chkPublic, cmbTBS, txtInit, cmbInit, txtNext, cmbNext, txtMin,
                                                      txtMax, txtOptimal, cmbOptimal, chkOnline})
        WatchChanges(w);

    // Shrink goes in front of Delete on the toolbar. The connection is made here by hand, with the
    // command run inside Guarded.
    actShrink = NewAction("actShrink", QStringLiteral("缩小(&S)"), QStringLiteral("缩小回滚段。"), 36);
    connect(actShrink, &QAction::triggered, this, [this] { Guarded([this] { actShrinkExecute(); }); });
    tolCmd->insertAction(actDelete, actShrink);
    AddMenuAction(actShrink);
    resize(460, 400);

    // Comes last, when the fields that the overridden methods work on have been created.
    Start(OpenMode);
}

void TfrmRBS::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmRBS editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmRBS::PrepareQueries()
{
    qryRBS = CreateQuery();
    qryRBS->SetSQL(QLatin1String(kRBSQuerySQL));
}

void TfrmRBS::ReadDefinition()
{
    // The field numbers below follow the column order of kRBSQuerySQL, so the two must change
    // together. Field 4 has no control in this editor and is skipped.
    OpenQuery(qryRBS, {ObjectName()});
    TQueryCloser closer{qryRBS};
    if (qryRBS->Eof())
        NotFound();
    chkPublic->setChecked(qryRBS->Fields(0)->AsString() == u"PUBLIC");
    cmbTBS->setEditText(qryRBS->Fields(1)->AsString());
    ShowSizeWithUnit(qryRBS->Fields(2)->AsString(), txtInit, cmbInit);
    ShowSizeWithUnit(qryRBS->Fields(3)->AsString(), txtNext, cmbNext);
    txtMin->setText(qryRBS->Fields(5)->AsString());
    txtMax->setText(qryRBS->Fields(6)->AsString());
    chkOnline->setChecked(qryRBS->Fields(7)->AsString() == u"ONLINE");
    ShowSizeWithUnit(qryRBS->Fields(8)->AsString(), txtOptimal, cmbOptimal);
    // An optimal size of 0 is shown as an empty field without a unit, the same look as in a new
    // form. Both halves are cleared, or a unit would stand beside no number.
    if (txtOptimal->text() == u"0") {
        txtOptimal->clear();
        cmbOptimal->setCurrentIndex(-1);
    }
}

void TfrmRBS::SaveControls()
{
    chkPublic->Save();
    chkOnline->Save();
    cmbTBS->Save();
    for (TzqNumEdit* e : {txtInit, txtNext, txtMin, txtMax, txtOptimal})
        e->Save();
    for (TzqComboBox* b : {cmbInit, cmbNext, cmbOptimal})
        b->Save();
}

TRBSSpec TfrmRBS::Spec() const
{
    // The order is current number, current unit, saved number, saved unit. A size read as 10 MB
    // and edited to 20 MB gives 20, MB, 10, MB, from which the SQL builder can see the change.
    const auto size = [](const TzqNumEdit* e, const TzqComboBox* b) {
        return TSizeValue{e->text(), b->currentText(), e->SaveValue(), b->SaveValue()};
    };
    TRBSSpec rbs;
    rbs.Name = ObjectName();
    // The script choices are copied from the global options into the record, so the SQL builders
    // get what they need from Spec alone.
    rbs.TextMode = SourceMode == smText;
    rbs.ScriptTBS = ScriptOption.TBS;
    rbs.ScriptStorage = ScriptOption.Storage;
    rbs.Public = chkPublic->isChecked();
    rbs.Tablespace = cmbTBS->currentText();
    rbs.Init = size(txtInit, cmbInit);
    rbs.Next = size(txtNext, cmbNext);
    rbs.Optimal = size(txtOptimal, cmbOptimal);
    rbs.MinExtents = {txtMin->text(), txtMin->SaveValue()};
    rbs.MaxExtents = {txtMax->text(), txtMax->SaveValue()};
    rbs.Online = chkOnline->isChecked();
    // SaveValue is a check state and not a bool, hence the comparison with Qt::Checked.
    rbs.SavedOnline = chkOnline->SaveValue() == Qt::Checked;
    return rbs;
}

// Oracle can't alter the public flag, the tablespace, the initial extent or the minimum extents of
// an existing segment, so changes in those controls ask for a new one. Raising just the maximum
// from 100 to 200 in an existing segment returns false on the definition page and goes through
// MakeAlterSQL.
bool TfrmRBS::NeedsRecreate()
{
    return IsNew() || SourceMode == smText || OnPage(tabSource) || chkPublic->IsChanged() || cmbTBS->IsChanged() ||
           txtInit->IsChanged() || txtMin->IsChanged();
}

void TfrmRBS::MakeCreateSQL(QStringList& Lines)
{
    RBSCreateSQL(Spec(), Lines);
}

void TfrmRBS::MakeAlterSQL(QStringList& Lines)
{
    RBSAlterSQL(Spec(), Lines);
}

void TfrmRBS::MakeDropSQL(QStringList& Lines)
{
    RBSDropSQL(ObjectName(), Lines);
}

QString TfrmRBS::DeleteSQL() const
{
    return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(ObjectName());
}

// The question names the segment and doesn't depend on the statements, so the script itself goes
// unused.
void TfrmRBS::CheckScript(const QStringList& script)
{
    Q_UNUSED(script);
    // A re-create drops the segment first: never without the user's word.
    ConfirmRecreate(QStringLiteral("这项更改需要先删除回滚段 ") + ObjectName() +
                    QStringLiteral("（先设为OFFLINE），再重新创建。\r\n要继续吗？"));
}

// Shrinking acts on the segment stored in the database, so it's off for a new segment and while
// there are unsaved edits. The server must also be at least 70200 by DBVer.
void TfrmRBS::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (actShrink)
        actShrink->setEnabled(!IsNew() && !Modified() && OwnerForm() && OwnerForm()->DBVer >= 70200);
}

void TfrmRBS::actShrinkExecute()
{
    if (MsgBox(QStringLiteral("缩小成最优大小吗？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // No target size is given, so Oracle shrinks towards the segment's OPTIMAL setting, as the
    // question says.
    OwnerForm()->ExecuteSQL(QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(ObjectName()) + QStringLiteral(" SHRINK"));
}

void RegisterRBSEditor()
{
    // The first function opens the editor and the second writes a script; both use the name and
    // ignore the schema, since the constructor has no parameter for it.
    RegisterEditor(70, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new TfrmRBS(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmRBS::GetScript(owner, name, stream); }});
}

#include "moc_frbs.cpp"
