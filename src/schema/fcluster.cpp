/*
 * Edits a cluster: its key columns, index or hash type, size and storage, along with a list of the
 * tables in it. ReadDefinition fills the controls from the queries made in PrepareQueries, and
 * SaveControls saves their state once filled. On the way back Spec gathers the controls into a
 * TClusterSpec, from which the create and alter statements are built, while NeedsRecreate supplies
 * the facts for choosing between them. In the key grid row 0 is the header and the last row is
 * kept empty for typing, a convention that reading, checking, inserting and deleting share.
 */
#include "schema/fcluster.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "frames/rstorage.h"
#include "platform/zqdb.h"
#include "schema/zqclustersql.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What the shared object form needs to know about this kind of object. The same 59 is passed to
// GetDataType in CreateDefinePage.
TObjEditorKind ClusterKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("CLUSTER");
    kind.ObjType = 59;
    kind.GuiKey = QStringLiteral("CLUSTER");
    kind.ChangeBy = cbAlter;
    kind.EmptySchema = QStringLiteral("请输入SCHEMA名。");
    return kind;
}

} // namespace

TfrmCluster::TfrmCluster(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                         TSourceMode mode)
    : TzqObjForm(AOwner, ClusterKind(), Schema, ObjectName, mode, &FindOpen<TfrmCluster>)
{
    setObjectName(QStringLiteral("frmCluster"));
    SetHelpContext(this, 11400);
    SetHint(actCompile, QStringLiteral("创建|以当前设定值为标准创建・修改对象。"));
    SetHint(actRefresh, QStringLiteral("返回|显示中的信息还原到更改前的状态。"));
    SetHint(actDelete, QStringLiteral("删除|删除对象"));
    SetHint(actExit, QStringLiteral("退出|关闭当前画面"));
    CreateDefinePage();
    AddStoragePage();
    fraStorage->setObjectName(QStringLiteral("fraStorage"));
    lstTable = new TzqListView(pagObject);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->AddColumn(QStringLiteral("表的名称"), 200);
    lstTable->AddColumn(QStringLiteral("表列名"), 200);
    lstTable->AddColumn(QStringLiteral("聚簇列名"), 200);
    lstTable->SetMultiSelect(true);
    lstTable->SetReadOnly(true);
    AddTabPage(tabTable, "tabTable", QStringLiteral("表"))->addWidget(lstTable);
    resize(640, 460);
    // Comes last because the overrides of this class use the grid, the storage frame and the table
    // list without testing for null. It also has to be called from this body: virtual calls made
    // while the base constructor runs would not reach this class.
    Start(OpenMode);
}

void TfrmCluster::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& hint, int image) {
        auto* b = new QToolButton(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(frmMain->imgMain.value(image));
        bar->addWidget(b);
        return b;
    };
    btnIns = button("btnIns", QStringLiteral("追加列"), 39);
    btnDel = button("btnDel", QStringLiteral("删除列"), 40);
    bar->addStretch();
    page->addLayout(bar);
    connect(btnIns, &QToolButton::clicked, this, [this] { Guarded([this] { btnInsClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { Guarded([this] { btnDelClick(); }); });

    grdColumn = new TzqStringGrid(tabDefine);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->SetColCount(3);
    grdColumn->SetFixedCols(0);
    grdColumn->SetFixedRows(1);
    // The smallest grid: the header and one empty row to type into.
    grdColumn->SetRowCount(2);
    grdColumn->SetHeader({QStringLiteral("聚簇KEY列名"), QStringLiteral("类型"), QStringLiteral("长度")});
    const int widths[] = {294, 100, 100};
    for (int col = 0; col < 3; ++col)
        grdColumn->SetColWidths(col, widths[col]);
    grdColumn->SetOptions(grdColumn->Options() | goEditing | goTabs);
    grdColumn->SetGridMode(geAccess);
    grdColumn->SetEditStyles(1, gePickList);
    page->addWidget(grdColumn, 1);
    // The name can be edited at any time, the type once the row has a name, and the length only
    // for a type that takes one. So in an empty row only the first column accepts text. goEditing
    // belongs to the whole grid, not to a cell, which is why each selection sets it again in one
    // direction or the other; left off, it would lock the next cell as well.
    connect(grdColumn, &TzqStringGrid::OnSelectCell, this, [this](int col, int row, bool&) {
        const bool editable = col == 0 || (col == 1 && !grdColumn->Cells(0, row).isEmpty()) ||
                              (col == 2 && ClusterTypeHasLength(grdColumn->Cells(1, row)));
        if (editable) {
            grdColumn->SetOptions(grdColumn->Options() | goEditing);
        } else {
            grdColumn->SetEditorMode(false);
            grdColumn->SetOptions(grdColumn->Options() & ~goEditing);
        }
    });
    // A type without a length clears the length beside it, so that a value left from the former
    // type does not reach the SQL. For the growth of the grid, take two rows: text typed into row
    // 1 makes the count 3, and row 2 becomes the new empty one.
    connect(grdColumn, &TzqStringGrid::OnSetEditText, this, [this](int col, int row, const QString& value) {
        if (col == 1 && !ClusterTypeHasLength(value))
            grdColumn->SetCells(2, row, QString());
        // Typing into the last row adds the next empty one.
        if (row == grdColumn->RowCount() - 1 && !value.isEmpty())
            grdColumn->SetRowCount(grdColumn->RowCount() + 1);
        if (grdColumn->IsChanged())
            OnChange();
    });
    connect(grdColumn, &TzqStringGrid::OnShowEditor, this, [](TzqStringGrid*, int col, int, TzqInplaceEditor* editor) {
        // Names and types are typed in upper case unless the option allows lower-case names; the
        // length column is left as typed.
        SetEditorUpperCase(editor, col < 2 && !zqOption.UseLowerName);
    });
    connect(grdColumn, &TzqStringGrid::OnGetPickListitems, this, [this](int, int, QStringList& items) {
        // Read once: every typed letter asks for the list. A failed read keeps the built-in types.
        Guarded([this] {
            if (FDataType.isEmpty())
                OwnerForm()->GetDataType(FDataType, 59);
        });
        items = FDataType;
    });

    auto* options = new QGridLayout;
    page->addLayout(options);
    rdoIndex = new TzqRadioButton(tabDefine);
    rdoIndex->setObjectName(QStringLiteral("rdoIndex"));
    rdoIndex->setText(QStringLiteral("索引"));
    rdoIndex->setChecked(true);
    rdoHash = new TzqRadioButton(tabDefine);
    rdoHash->setObjectName(QStringLiteral("rdoHash"));
    rdoHash->setText(QStringLiteral("Hash"));
    options->addWidget(rdoIndex, 0, 0);
    options->addWidget(rdoHash, 1, 0);
    lblHashKey = new QLabel(QStringLiteral("Hash值"), tabDefine);
    txtHashKey = new TzqNumEdit(tabDefine);
    txtHashKey->setObjectName(QStringLiteral("txtHashKey"));
    lblHashis = new QLabel(QStringLiteral("Hash函数"), tabDefine);
    txtHashis = new TzqStrEdit(tabDefine);
    txtHashis->setObjectName(QStringLiteral("txtHashis"));
    txtHashis->SetCharCase(ecUpperCase);
    lblHashKey->setBuddy(txtHashKey);
    lblHashis->setBuddy(txtHashis);
    options->addWidget(lblHashKey, 1, 1);
    options->addWidget(txtHashKey, 1, 2);
    options->addWidget(lblHashis, 1, 3);
    options->addWidget(txtHashis, 1, 4);
    auto* sizeLabel = new QLabel(QStringLiteral("大小"), tabDefine);
    txtSize = new TzqNumEdit(tabDefine);
    txtSize->setObjectName(QStringLiteral("txtSize"));
    sizeLabel->setBuddy(txtSize);
    cmbSize = new TzqComboBox(tabDefine);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems({QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    // No unit is selected at first, so Spec passes on an empty SizeUnit until one is shown or
    // chosen.
    cmbSize->setCurrentIndex(-1);
    chkCache = new TzqCheckBox(tabDefine);
    chkCache->setObjectName(QStringLiteral("chkCache"));
    chkCache->setText(QStringLiteral("CACHE"));
    options->addWidget(sizeLabel, 2, 1);
    options->addWidget(txtSize, 2, 2);
    options->addWidget(cmbSize, 2, 3);
    options->addWidget(chkCache, 3, 1);
    options->setColumnStretch(5, 1);
    // The radio buttons and the grid are not in this list, as they report their changes through
    // their own handlers.
    for (QWidget* w : std::initializer_list<QWidget*>{txtHashKey, txtHashis, cmbSize, txtSize, chkCache})
        WatchChanges(w);
    // A switch toggles both buttons, one off and one on. Reacting only to the one that goes on
    // runs the handler once for each switch.
    for (TzqRadioButton* r : {rdoIndex, rdoHash})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rdoHashClick();
        });
    // The index button was checked before the handlers were connected, so the hash fields have to
    // be given their first enabled state here.
    rdoHashClick();
}

// Switching to an index cluster disables the hash fields but does not clear them. Spec still
// copies their text, together with the Hash flag that tells whether it counts.
void TfrmCluster::rdoHashClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{txtHashKey, lblHashKey, txtHashis, lblHashis})
        w->setEnabled(rdoHash->isChecked());
    OnChange();
}

// Builds a script through a temporary editor, so the text comes from the same code as the form's
// own. The smText mode matters further down: NeedsRecreate passes it on, and Spec then writes the
// cache setting only if ScriptOption.CacheLog asks for it.
void TfrmCluster::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmCluster editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

// A new cluster has no source to show, so without a name the form opens on the definition page
// even in source mode.
QWidget* TfrmCluster::StartPage(TOpenMode mode) const
{
    return mode == omSource && !ObjectName().isEmpty() ? tabSource : tabDefine;
}

// The SQL depends on the database version. The queries are only prepared here; ReadDefinition
// opens them with the schema and name as binds, and qryHash only for a hash cluster.
void TfrmCluster::PrepareQueries()
{
    const TClusterQueries q = ClusterQueries(OwnerForm()->DBVer);
    qryCluster = CreateQuery();
    qryCluster->SetSQL(q.Cluster);
    qryHash = CreateQuery();
    qryHash->SetSQL(q.Hash);
    qryColumn = CreateQuery();
    qryColumn->SetSQL(q.Column);
}

void TfrmCluster::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    // A cluster not yet created can have no tables, so the page appears only once it exists.
    pagObject->setTabVisible(pagObject->indexOf(tabTable), !IsNew());
}

void TfrmCluster::ResetControls()
{
    fraStorage->Init(Schema(), ObjectName());
}

// Works in two steps: one row for the cluster itself, then one row for each key column. The inner
// block closes the first query before the second is opened.
void TfrmCluster::ReadDefinition()
{
    {
        OpenQuery(qryCluster, {Schema(), ObjectName()});
        TQueryCloser closer{qryCluster};
        if (qryCluster->Eof())
            NotFound();
        // The numbers used below are column positions in the SQL from ClusterQueries: 0 is the
        // type, 1 the hash value, 2 the size, 3 the cache flag, and those from 4 on belong to the
        // storage frame. A column added or moved there must be followed here.
        auto field = [this](int i) { return qryCluster->Fields(i)->AsString(); };
        const bool hash = field(0) == u"HASH";
        (hash ? rdoHash : rdoIndex)->setChecked(true);
        // Called directly because toggled is not emitted when the right button was checked
        // already. After a real switch it simply runs a second time with the same result.
        rdoHashClick();
        txtHashKey->setText(hash ? field(1) : QString());
        txtHashis->clear();
        if (hash) {
            const QStringList expression = ReadColumn(qryHash, {Schema(), ObjectName()});
            // value(0) yields an empty string when the query returns no row, so a hash cluster
            // without an expression of its own leaves the box empty.
            txtHashis->setText(expression.value(0));
        }
        ShowSizeWithUnit(field(2), txtSize, cmbSize);
        // The flag may come padded with blanks, so "    Y" has to count as Y.
        chkCache->setChecked(field(3).trimmed() == u"Y");
        fraStorage->ShowSegmentAttributes(field, 4);
        fraStorage->txtList->setText(field(14));
        fraStorage->txtListG->setText(field(15));
        // A pool that is not in the list gives -1, which leaves nothing selected.
        fraStorage->cmbBufPool->setCurrentIndex(fraStorage->cmbBufPool->findText(field(16)));
        fraStorage->ShowDefine();
    }
    grdColumn->Clear();
    grdColumn->FocusCell(0, 1);
    OpenQuery(qryColumn, {Schema(), ObjectName()});
    TQueryCloser closer{qryColumn};
    int row = 1;
    for (; !qryColumn->Eof(); qryColumn->Next(), ++row) {
        auto f = [this](int i) { return qryColumn->Fields(i)->Value(); };
        grdColumn->SetRowCount(row + 1);
        grdColumn->SetCells(0, row, f(0).toString());
        grdColumn->SetCells(1, row, f(1).toString());
        grdColumn->SetCells(2, row, DataTypeSizeText(f(1).toString(), f(2), f(3), f(4), f(5), f(6).toString()));
    }
    // With two key columns the loop ends at row 3, so the grid gets four rows: the header, the two
    // columns and the empty one for typing, whose cells are blanked explicitly.
    grdColumn->SetRowCount(row + 1);
    for (int col = 0; col < 3; ++col)
        grdColumn->SetCells(col, row, QString());
}

// Covers each control that NeedsRecreate or Spec asks for IsChanged, and the storage frame. A
// control newly tested there has to be saved here too.
void TfrmCluster::SaveControls()
{
    rdoIndex->Save();
    rdoHash->Save();
    txtHashKey->Save();
    txtHashis->Save();
    txtSize->Save();
    cmbSize->Save();
    chkCache->Save();
    grdColumn->Save();
    fraStorage->Save();
}

void TfrmCluster::LoadDefinition()
{
    TzqObjForm::LoadDefinition();
    // The table list costs a query of its own, so it is read only while its page is open and the
    // form is in show mode.
    if (OnPage(tabTable) && SourceMode == smShow)
        LoadClusterTables();
}

void TfrmCluster::LoadClusterTables()
{
    TWaitCursor wait(Qt::BusyCursor);
    lstTable->Clear();
    const bool dba = OwnerForm()->DBAMODE;
    // Without the DBA views only the user's own clusters can be listed.
    if (!dba && Schema() != OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name")))
        return;
    // The binds have to match the SQL that ClusterTablesSQL returns for the same flag: owner and
    // name with the DBA views, the name alone without them.
    const QStringList binds = dba ? QStringList{Schema(), ObjectName()} : QStringList{ObjectName()};
    TADQuery* q = OwnerForm()->OpenSQL(ClusterTablesSQL(dba), binds);
    TQueryCloser closer{q};
    std::vector<TzqListItem> items;
    // Esc ends the reading early, and the rows read so far are still sorted and shown.
    for (; !q->Eof() && !EscPressed(); q->Next()) {
        TzqListItem item;
        item.Caption = q->Fields(0)->AsString();
        item.SubItems = {q->Fields(1)->AsString(), q->Fields(2)->AsString()};
        items.push_back(std::move(item));
    }
    // Only the table name is compared. Being stable, the sort leaves the columns of one table in
    // the order the query returned them.
    std::stable_sort(items.begin(), items.end(),
                     [](const TzqListItem& a, const TzqListItem& b) { return a.Caption < b.Caption; });
    lstTable->SetItems(std::move(items));
}

// Only collects the facts; ClusterNeedsRecreate decides. Changes of size and cache are not among
// them: they travel as SizeChanged and CacheChanged in the spec instead.
bool TfrmCluster::NeedsRecreate()
{
    TClusterChange c;
    c.IsNew = IsNew();
    c.TextMode = SourceMode == smText;
    c.SourcePage = OnPage(tabSource);
    c.StorageIsCreate = fraStorage->IsCreate();
    c.TypeChanged = rdoIndex->IsChanged() || rdoHash->IsChanged();
    c.HashChanged = txtHashKey->IsChanged() || txtHashis->IsChanged();
    c.KeysChanged = grdColumn->IsChanged();
    return ClusterNeedsRecreate(c);
}

// Copies the controls as they stand, without checking them. The storage clauses are not filled in
// here; MakeCreateSQL and MakeAlterSQL add them.
TClusterSpec TfrmCluster::Spec() const
{
    TClusterSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Prefix = PrefixRule();
    // The empty last row is copied too: a grid of four rows gives three keys, the third one blank,
    // and whatever reads Keys must expect that.
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        spec.Keys << TClusterKey{grdColumn->Cells(0, row), grdColumn->Cells(1, row), grdColumn->Cells(2, row)};
    spec.Hash = rdoHash->isChecked();
    spec.HashKeys = txtHashKey->text();
    spec.HashIs = txtHashis->text();
    spec.Size = txtSize->text();
    spec.SizeUnit = cmbSize->currentText();
    spec.SizeChanged = txtSize->IsChanged() || cmbSize->IsChanged();
    spec.Cache = chkCache->isChecked();
    spec.CacheChanged = chkCache->IsChanged();
    // In show mode the cache setting is always written; in the other modes the script option
    // decides.
    spec.WriteCache = SourceMode == smShow || ScriptOption.CacheLog;
    return spec;
}

void TfrmCluster::MakeCreateSQL(QStringList& Lines)
{
    TClusterSpec spec = Spec();
    // The frame fills the list for a new object here, while MakeAlterSQL takes the list for
    // altering; each call leaves the other list of the spec empty.
    fraStorage->GetSourceCreate(spec.StorageCreate);
    ClusterCreateSQL(spec, Lines);
}

void TfrmCluster::MakeAlterSQL(QStringList& Lines)
{
    TClusterSpec spec = Spec();
    fraStorage->GetSourceAlterN(spec.StorageAlter);
    ClusterAlterSQL(spec, Lines);
}

void TfrmCluster::MakeDropSQL(QStringList& Lines)
{
    // The slash on its own line ends the statement in a script. The options ticked for a deletion
    // are not used here, only in DeleteSQL.
    Lines << ClusterDropStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

void TfrmCluster::MakeTrailingSQL(QStringList& Lines, bool recreated)
{
    // Dropping an object takes its grants with it, so they are written again only after a
    // recreation; an altered object keeps them.
    if (recreated)
        AppendHeldGrants(Schema(), ObjectName(), Lines);
}

// Clears both flags, so that the choice made for an earlier deletion is not carried over, and
// hands out pointers to them. Ticks are thus written straight into this form, which has to outlive
// the list, and DeleteSQL reads them afterwards. Calling this again between the two would lose the
// choice.
TCheckList TfrmCluster::DeleteChecks()
{
    FDelTables = false;
    FDelCascade = false;
    return {{QStringLiteral("INCLUDING TABLES 选项"), &FDelTables}, {QStringLiteral("CASCADE CONSTRAINTS 选项"), &FDelCascade}};
}

QString TfrmCluster::DeleteSQL() const
{
    return ClusterDeleteStatement(Schema(), ObjectName(), FDelTables, FDelCascade);
}

// Finishes a cell that is still being edited, since CheckInput and Spec read the cells of the grid
// and not its editor.
void TfrmCluster::CommitActiveControl()
{
    if (grdColumn->EditorMode() && grdColumn->InplaceEditor())
        grdColumn->InplaceEditor()->InputComplite();
}

void TfrmCluster::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    QList<TClusterKey> keys;
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        keys << TClusterKey{grdColumn->Cells(0, row), grdColumn->Cells(1, row), grdColumn->Cells(2, row)};
    const TClusterKeyCheck check = CheckClusterKeys(keys);
    if (check.Message.isEmpty())
        return;
    // The keys are counted from 0 and the grid has a header, so key 2 is grid row 3. A negative
    // row means that the message belongs to no single cell, and the focus cell stays as it is.
    if (check.Row >= 0)
        grdColumn->FocusCell(check.Col, check.Row + 1);
    Fail(grdColumn, check.Message);
}

void TfrmCluster::btnInsClick()
{
    grdColumn->setFocus();
    // The lower limit keeps the new row below the header, even when the current row is 0 or there
    // is none.
    grdColumn->InsertRow(std::max(1, grdColumn->Row()));
}

void TfrmCluster::btnDelClick()
{
    const int row = grdColumn->Row();
    // With four rows, only rows 1 and 2 can be deleted: row 0 is the header and row 3 the one for
    // typing.
    if (row < 1 || row >= grdColumn->RowCount() - 1)
        return; // the last, empty row stays
    grdColumn->DeleteRow(row);
    grdColumn->setFocus();
    OnChange();
}

void TfrmCluster::LoadFormSettings()
{
    TzqObjForm::LoadFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\CLUSTER"), true))
        return;
    // The present width serves as the default, so a column with no stored value keeps the width
    // set by CreateDefinePage.
    for (int col = 0; col < 3; ++col)
        grdColumn->SetColWidths(col, reg.GetInteger(QStringLiteral("COL%1").arg(col), grdColumn->ColWidths(col)));
}

// Writes COL0 to COL2 under the key that LoadFormSettings reads; the path and the names must stay
// the same in both.
void TfrmCluster::SaveFormSettings()
{
    TzqObjForm::SaveFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\CLUSTER"), true))
        return;
    for (int col = 0; col < 3; ++col)
        reg.WriteInteger(QStringLiteral("COL%1").arg(col), grdColumn->ColWidths(col));
}

#include "moc_fcluster.cpp"
