/*
 * Edits a materialized view: its refresh method and schedule, its query, storage, privileges and
 * data. ReadDefinition fills the controls, and SaveControls keeps their values as the baseline
 * against which later changes are measured. NeedsRecreate compares the two to choose between an
 * ALTER and a drop with a create, after which the privileges are given again. Both statements
 * start from the same Spec, to which each adds its own storage lines. RegisterMViewEditor makes
 * the window and the script writer known to the program.
 */
#include "schema/fmview.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "frames/rdatapage.h"
#include "frames/rgrant.h"
#include "frames/rstorage.h"
#include "platform/zqdb.h"
#include "schema/zqmviewsql.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

TObjEditorKind MViewKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("MATERIALIZED VIEW");
    kind.ObjType = 61;
    kind.GuiKey = QStringLiteral("SNAP");
    // ALTER is the normal way to change a view; NeedsRecreate names the changes that need a drop
    // and a create.
    kind.ChangeBy = cbAlter;
    kind.AskReload = QStringLiteral("取消所有的变更");
    return kind;
}

} // namespace

TfrmMView::TfrmMView(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                     int DefTopRecord, TSourceMode mode)
    : TzqObjForm(AOwner, MViewKind(), Schema, ObjectName, mode, &FindOpen<TfrmMView>)
{
    setObjectName(QStringLiteral("frmMView"));
    SetHelpContext(this, 11600);
    CreateDefinePage();
    AddTabPage(tabData, "tabData", QStringLiteral("数据"))
        ->addWidget(fraDataPage = new TfraDataPage(MViewDataPageKind(), this, nullptr, tabData));
    AddStoragePage();
    AddTabPage(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    // Zero means that the caller gives no record limit, and the data page keeps its own.
    if (DefTopRecord > 0)
        fraDataPage->txtRecord->setText(QString::number(DefTopRecord));

    actMVRefresh = NewAction("actMVRefresh", QStringLiteral("更新(&F)"), QString(), 61);
    SetHint(actMVRefresh, QStringLiteral("更新|更新MATERIALIZED VIEW。"));
    connect(actMVRefresh, &QAction::triggered, this, [this] { Guarded([this] { actMVRefreshExecute(); }); });
    tolCmd->insertAction(actDelete, actMVRefresh);
    mnuObject->setTitle(QStringLiteral("MATERIALIZED VIEW(&M)"));
    resize(790, 520);
    // The history belongs to the visible window; the text mode used by GetScript does without it.
    if (mode == smShow)
        fraDataPage->LoadHistory();
    Start(OpenMode);
}

void TfrmMView::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    auto* top = new QHBoxLayout;
    page->addLayout(top);

    auto* method = new QGroupBox(tabDefine);
    auto* methodForm = new QGridLayout(method);
    methodForm->addWidget(new QLabel(QStringLiteral("更新方法"), method), 0, 0);
    cmbType = new TzqComboBox(method);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->addItems(MViewMethodItems());
    cmbType->setCurrentIndex(0);
    methodForm->addWidget(cmbType, 0, 1);
    WatchChanges(cmbType);
    methodForm->addWidget(new QLabel(QStringLiteral("更新属性"), method), 1, 0);
    auto* modes = new QHBoxLayout;
    rdoCommit = new TzqRadioButton(method);
    rdoCommit->setText(QStringLiteral("自动"));
    rdoCommit->setObjectName(QStringLiteral("rdoCommit"));
    // Checked before the toggled signal is connected below, so that this default does not count as
    // a change.
    rdoCommit->setChecked(true);
    rdoDemand = new TzqRadioButton(method);
    rdoDemand->setText(QStringLiteral("手动"));
    rdoDemand->setObjectName(QStringLiteral("rdoDemand"));
    modes->addWidget(rdoCommit);
    modes->addWidget(rdoDemand);
    modes->addStretch();
    methodForm->addLayout(modes, 1, 1);
    chkUpdate = new TzqCheckBox(method);
    chkUpdate->setText(QStringLiteral("可以更改"));
    chkUpdate->setObjectName(QStringLiteral("chkUpdate"));
    methodForm->addWidget(chkUpdate, 2, 1);
    WatchChanges(chkUpdate);
    top->addWidget(method);

    auto* pnlRefresh = new QGroupBox(tabDefine);
    pnlRefresh->setObjectName(QStringLiteral("pnlRefresh"));
    auto* schedule = new QGridLayout(pnlRefresh);
    txtStartDate = new TzqStrEdit(pnlRefresh);
    txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    txtNextDate = new TzqStrEdit(pnlRefresh);
    txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    schedule->addWidget(new QLabel(kMViewStartField, pnlRefresh), 0, 0);
    schedule->addWidget(txtStartDate, 0, 1);
    schedule->addWidget(new QLabel(QStringLiteral("下次时刻"), pnlRefresh), 1, 0);
    schedule->addWidget(txtNextDate, 1, 1);
    WatchChanges(txtStartDate);
    WatchChanges(txtNextDate);
    top->addWidget(pnlRefresh, 1);
    // The schedule starts disabled to match the checked automatic mode.
    txtStartDate->setEnabled(false);
    txtNextDate->setEnabled(false);
    // A switch between the buttons sends toggled twice, once off and once on. Only the on signal
    // is used, so ModeChange runs once.
    for (TzqRadioButton* mode : {rdoCommit, rdoDemand})
        connect(mode, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ModeChange();
        });

    txtQuery = new TzqMemo(tabDefine);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    page->addWidget(txtQuery, 1);
    WatchChanges(txtQuery);
}

void TfrmMView::ModeChange()
{
    // The schedule applies to a view refreshed on demand only.
    txtStartDate->setEnabled(rdoDemand->isChecked());
    txtNextDate->setEnabled(rdoDemand->isChecked());
    // The mode buttons are not given to WatchChanges, so the change is reported here.
    OnChange();
}

void TfrmMView::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmMView editor(AOwner, Schema, ObjectName, omDefine, 0, smText);
    editor.WriteScript(Stream);
}

// Without a name there are no rows to show, so the define page opens whatever the mode.
QWidget* TfrmMView::StartPage(TOpenMode mode) const
{
    return ObjectName().isEmpty() ? tabDefine : ModePage(mode, tabData);
}

void TfrmMView::PrepareQueries()
{
    qryMView = CreateQuery();
    qryMView->SetSQL(MViewQuerySQL(OwnerForm()->DBVer, OwnerForm()->DBVerEx));
    qryColumn = CreateQuery();
    qryColumn->SetSQL(MViewColumnSQL());
}

// The data page is hidden for a view that does not exist yet and comes back once it is made.
void TfrmMView::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabData), !IsNew());
}

void TfrmMView::ResetControls()
{
    fraStorage->Init(Schema(), ObjectName());
}

void TfrmMView::ReadDefinition()
{
    {
        OpenQuery(qryMView, {Schema(), ObjectName()});
        TQueryCloser closer{qryMView};
        if (qryMView->Eof())
            NotFound();
        auto field = [this](int i) { return qryMView->Fields(i)->AsString(); };
        // A method missing from the list gives a negative index, and the box then keeps its
        // present choice.
        const int method = MViewMethodIndex(field(0));
        if (method >= 0)
            cmbType->setCurrentIndex(method);
        // Checking a mode button enables or disables the schedule; another mode checks neither.
        const QString mode = field(1);
        // Qt does not let the checked button of an exclusive group be unchecked. The exclusion is
        // lifted so that a mode other than COMMIT and DEMAND can leave both off, then set again
        // for the user's clicks.
        rdoCommit->setAutoExclusive(false);
        rdoDemand->setAutoExclusive(false);
        rdoCommit->setChecked(mode == u"COMMIT");
        rdoDemand->setChecked(mode == u"DEMAND");
        rdoCommit->setAutoExclusive(true);
        rdoDemand->setAutoExclusive(true);
        // Set directly because ModeChange runs only for a button turned on. From DEMAND to a mode
        // that checks neither, no such signal comes and the edits would stay enabled.
        txtStartDate->setEnabled(rdoDemand->isChecked());
        txtNextDate->setEnabled(rdoDemand->isChecked());
        // The schedule query below may give no row, and the dates of an earlier load must not
        // remain.
        txtStartDate->clear();
        txtNextDate->clear();
        chkUpdate->setChecked(field(2) == u"Y");
        txtQuery->setText(field(4));
        fraStorage->cmbCluster->setEditText(field(5));
        // The segment attributes are read from field 6 on, and logging follows at field 16. These
        // positions must match the column order of MViewQuerySQL.
        fraStorage->ShowSegmentAttributes(field, 6);
        fraStorage->chkLogging->setChecked(field(16).trimmed() == u"YES");
        fraStorage->chkCache->setChecked(field(17).trimmed() == u"Y");
        // isHidden tells whether the box itself was hidden. isVisible would also be false while
        // the storage page is not in front.
        if (!fraStorage->chkCompress->isHidden())
            fraStorage->chkCompress->setChecked(field(18).trimmed() == u"ENABLED");
    }
    {
        TADQuery* schedule = OwnerForm()->OpenSQL(MViewScheduleSQL(), {Schema(), ObjectName()});
        TQueryCloser closer{schedule};
        if (!schedule->Eof()) {
            txtStartDate->setText(schedule->Fields(0)->AsString().trimmed());
            txtNextDate->setText(schedule->Fields(1)->AsString().trimmed());
        }
    }
    fraStorage->ShowDefine();
    fraDataPage->LoadColumns(ReadColumn(qryColumn, {Schema(), ObjectName()}), {});
}

// IsChanged later compares with these saved values. The query's text is kept in FQuerySave, which
// NeedsRecreate passes on beside the current text.
void TfrmMView::SaveControls()
{
    cmbType->Save();
    chkUpdate->Save();
    rdoCommit->Save();
    rdoDemand->Save();
    txtStartDate->Save();
    txtNextDate->Save();
    FQuerySave = txtQuery->text();
    fraStorage->Save();
}

void TfrmMView::LoadDefinition()
{
    // The page is remembered before the load. An edit in the grid is ended before the columns are
    // read anew, and the rows are shown only once the new columns are known.
    const bool data = OnPage(tabData) && SourceMode == smShow;
    if (data)
        fraDataPage->LeaveEditing();
    TzqObjForm::LoadDefinition();
    if (data)
        fraDataPage->ShowData();
}

// Only collects the facts; MViewNeedsRecreate decides. The changed flags are measured from the
// last SaveControls.
bool TfrmMView::NeedsRecreate()
{
    TMViewChange c;
    c.IsNew = IsNew();
    c.TextMode = SourceMode == smText;
    c.SourcePage = OnPage(tabSource);
    c.StorageIsCreate = fraStorage->IsCreate();
    c.MethodChanged = cmbType->IsChanged();
    c.UpdateChanged = chkUpdate->IsChanged();
    c.Query = txtQuery->text();
    c.QuerySaved = FQuerySave;
    return MViewNeedsRecreate(c);
}

// The storage lines stay unfilled here, because creating and altering ask the storage page for
// different ones.
TMViewSpec TfrmMView::Spec() const
{
    TMViewSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Prefix = PrefixRule();
    spec.Method = cmbType->currentIndex();
    spec.MethodChanged = cmbType->IsChanged();
    spec.OnCommit = rdoCommit->isChecked();
    spec.OnDemand = rdoDemand->isChecked();
    spec.StartDate = txtStartDate->text();
    spec.NextDate = txtNextDate->text();
    spec.ForUpdate = chkUpdate->isChecked();
    spec.Query = txtQuery->text();
    spec.HasCompress = MViewHasCompress(OwnerForm()->DBVerEx);
    spec.CompressChanged = fraStorage->chkCompress->IsChanged();
    spec.Compress = fraStorage->chkCompress->isChecked();
    return spec;
}

void TfrmMView::MakeCreateSQL(QStringList& Lines)
{
    TMViewSpec spec = Spec();
    fraStorage->GetSourceCreate(spec.StorageCreate);
    MViewCreateSQL(spec, Lines);
}

void TfrmMView::MakeAlterSQL(QStringList& Lines)
{
    TMViewSpec spec = Spec();
    // The two parts go to separate lists, and MViewAlterSQL places them in the statement.
    fraStorage->GetSourceAlterN(spec.StorageAlter);
    fraStorage->GetSourceAlterP(spec.StoragePartitions);
    MViewAlterSQL(spec, Lines);
}

void TfrmMView::MakeDropSQL(QStringList& Lines)
{
    Lines << MViewDropStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

// Dropping a view loses its privileges, so they are written again after a re-create; after an
// ALTER they are still there.
void TfrmMView::MakeTrailingSQL(QStringList& Lines, bool recreated)
{
    if (recreated)
        AppendHeldGrants(Schema(), ObjectName(), Lines);
}

QString TfrmMView::DeleteSQL() const
{
    return MViewDropStatement(Schema(), ObjectName());
}

void TfrmMView::CommitActiveControl()
{
    if (OnPage(tabData))
        fraDataPage->LeaveEditing();
}

void TfrmMView::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    // A next time without a start is refused: an empty start with SYSDATE+1 as next stops here,
    // while both empty passes.
    if (txtStartDate->text().trimmed().isEmpty() && !txtNextDate->text().trimmed().isEmpty())
        Fail(txtQuery, QStringLiteral("开始时间没有指定。"));
    // A start date the program cannot read is refused here, where the edit can take the focus.
    if (rdoDemand->isChecked() && !txtStartDate->text().trimmed().isEmpty()) {
        try {
            // The result is not used. The call is made for its exception, whose text Fail shows at
            // the start date.
            ScheduleDateSQL(txtStartDate->text(), kMViewStartField);
        } catch (const EzqError& e) {
            Fail(txtStartDate, QString::fromUtf8(e.what()));
        }
    }
    if (txtQuery->text().trimmed().isEmpty())
        Fail(txtQuery, QStringLiteral("请输入询问。"));
}

void TfrmMView::AfterRun()
{
    // A changed view shows all its columns again.
    fraDataPage->ClearColumnChoice();
}

// On the data page delete is off even for an existing view. Refresh needs a stored, unmodified
// view in manual mode, since the server would refresh the stored definition and not the one on
// screen.
void TfrmMView::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (!actMVRefresh)
        return;
    actDelete->setEnabled(!IsNew() && !OnPage(tabData));
    actMVRefresh->setEnabled(rdoDemand->isChecked() && !Modified() && !IsNew());
}

void TfrmMView::actMVRefreshExecute()
{
    // Tested again here because the method can be reached without the action's own check.
    if (!actMVRefresh->isEnabled())
        return;
    {
        // The inner block ends the wait cursor before the message box opens.
        TWaitCursor wait(Qt::BusyCursor);
        OwnerForm()->ExecuteSQL(MViewRefreshSQL(Schema(), ObjectName()));
    }
    MsgBox(QStringLiteral("已经更新。"), MB_ICONINFORMATION);
}

void RegisterMViewEditor()
{
    // The number is the ObjType given in MViewKind. The inner lambda captures the arguments by
    // reference, so it has to run before OpenOrNothing returns and must not be kept.
    RegisterEditor(61, {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool,
                           int defTopRecord) {
                            return TzqObjForm::OpenOrNothing(
                                [&]() -> QWidget* { return new TfrmMView(owner, schema, name, mode, defTopRecord); });
                        },
                        [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmMView::GetScript(owner, schema, name, stream); }});
}

#include "moc_fmview.cpp"
