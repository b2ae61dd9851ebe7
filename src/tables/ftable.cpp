/*
 * Edits one table: its columns in a grid, its constraints, indexes and triggers in a tree, and its
 * rows, storage, grants and references on further pages. Loading fills the controls, then
 * SaveControls reads the tree and records the baseline that tells later what was edited. Compile
 * checks the input and either alters the table or rebuilds it, carrying over dependants,
 * privileges and, where possible, the rows through a holding table. In the grid, row 0 is the
 * header and the last row is an empty one for typing a new column; Objects(0, row) holds the
 * number of a loaded column and 0 for a new one. The same editor, in text mode, writes scripts.
 */
#include "tables/ftable.h"


#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqtreeview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/rcross.h"
#include "frames/rdatapage.h"
#include "frames/rgrant.h"
#include "frames/rstorage.h"
#include "app/zqsession.h"
#include "app/zqconnview.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "frames/fddlexec.h"
#include "tables/fconst.h"
#include "tables/findex.h"
#include "tables/ftrigger.h"
#include "tables/zqtablerows.h"
#include "tables/zqtableddl.h"
#include "frames/zqcolumngrid.h"
#include "tables/zqtabledef.h"
#include "tables/zqtablequery.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPalette>
#include <QHBoxLayout>
#include <QSet>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Type code 45 is also used to register this editor, to fetch the data types and to run the
// compiled script.
TObjEditorKind TableKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("TABLE");
    kind.ObjType = 45;
    kind.GuiKey = QStringLiteral("TABLE");
    kind.ChangeBy = cbAlter;
    kind.HasOutput = true;
    return kind;
}

QString Field(TADQuery* q, int i)
{
    return q->Fields(i)->AsString();
}

} // namespace

// The order of the steps matters: the move actions go into the definition page's toolbar, the data
// page takes the grid of the definition page, and Start loads into the controls of both.
// DefTopRecord is the record limit the data page begins with.
TfrmTable::TfrmTable(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                     int DefTopRecord, TSourceMode mode)
    : TzqObjForm(AOwner, TableKind(), Schema, ObjectName, mode, &FindOpen<TfrmTable>), DefTopRecord(DefTopRecord)
{
    setObjectName(QStringLiteral("frmTable"));
    SetHelpContext(this, 10200);
    auto image = [](int index) { return frmMain->imgMain.value(index); };
    auto newAction = [&](const char* name, const QString& caption, const QString& hint, int img, TActionKeys keys) {
        return NewWindowAction(this, name, caption, image(img), hint, keys);
    };
    SetHint(actCompile, QStringLiteral("以当前设定值为标准创建・修改对象。|以当前设定值为标准创建・修改对象。"));
    SetHint(actRefresh, QStringLiteral("显示中的信息还原到更改前的状态。|显示中的信息还原到更改前的状态。"));
    SetHint(actDelete, QStringLiteral("删除对象。|删除对象。"));
    SetHint(actOutput, QStringLiteral("对象信息输出到外部。|对象信息输出到外部。"));
    SetHint(actPrint, QStringLiteral("打印|打印对象信息。"));
    SetHint(actSave, QStringLiteral("保存文件|保存对象信息到文件。"));
    SetHint(actExit, QStringLiteral("关闭当前画面。|关闭当前画面。"));
    actColUp = newAction("actColUp", QStringLiteral("向上移动"), QStringLiteral("向上移动|向上移动"), 35, TActionKeys::Window);
    actColDown = newAction("actColDown", QStringLiteral("向下移动"), QStringLiteral("向下移动|向下移动"), 36, TActionKeys::Window);
    AddDataGenerateAction();

    // "TABLE(&O)": compile, delete, generate, then print.
    mnuObject->clear();
    mnuObject->addActions({actCompile, actDelete, actDataGenerate});
    mnuObject->addSeparator();
    mnuObject->addAction(actPrint);

    CreateDefinePage();
    CreateFramePages();
    resize(889, 588);
    Start(OpenMode);
    // The entries depend on IsNew, so they are added after Start. An editor made for its text gets
    // none.
    if (mode != smText)
        SetReportList();
}

// Puts the column grid above the constraint tree in a splitter and connects both. Handlers that
// can reach the database run inside Guarded.
void TfrmTable::CreateDefinePage()
{
    const TColumnPageTop top = NewColumnPageTop(tabDefine, QMargins(2, 2, 2, 2), [this](QWidget* panel, QHBoxLayout* row) {
        auto* tolColumn = new QToolBar(panel);
        tolColumn->setObjectName(QStringLiteral("tolColumn"));
        tolColumn->setIconSize(QSize(16, 16));
        auto button = [&](const char* name, const QString& hint, int img) {
            auto* b = new QToolButton(tolColumn);
            b->setObjectName(QLatin1String(name));
            b->setToolTip(hint);
            b->setIcon(frmMain->imgMain.value(img));
            tolColumn->addWidget(b);
            return b;
        };
        btnColInsert = button("btnColInsert", QStringLiteral("添加列"), 39);
        btnColDelete = button("btnColDelete", QStringLiteral("删除列"), 40);
        tolColumn->addAction(actColUp);
        tolColumn->addAction(actColDown);
        // The toolbar makes the buttons of the two move actions itself, so they have to be fetched
        // from it to receive their object names.
        if (QWidget* b = tolColumn->widgetForAction(actColUp))
            b->setObjectName(QStringLiteral("btnColUp"));
        if (QWidget* b = tolColumn->widgetForAction(actColDown))
            b->setObjectName(QStringLiteral("btnColDown"));
        row->addWidget(tolColumn);
    });
    pnlFieldTop = top.Panel;
    txtComment = top.Comment;
    WatchChanges(txtComment);

    spl1 = new QSplitter(Qt::Vertical, tabDefine);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    top.Page->addWidget(spl1, 1);

    grdColumn = NewColumnGrid(spl1, 107);
    grdColumn->SetOptions(grdColumn->Options() | goEditing);
    // The grid's columns are known by position throughout: 0 name, 1 type from a pick list, 2
    // length, 3 a check box that holds "1" when ticked, 4 default with a button for a larger
    // editor, 5 comment. Changing the order means changing GridColumn, SavedColumn and the cell
    // rules as well.
    grdColumn->SetEditStyles(1, gePickList);
    grdColumn->SetEditStyles(3, geCheckBox);
    grdColumn->SetEditStyles(4, geEllipsis);
    // The viewport is watched instead of the grid, because its width is what the columns can
    // really use, without frame and scroll bar. FormResize fits the comment column to it.
    FColumnViewport = grdColumn->viewport();
    FColumnViewport->installEventFilter(this);
    connect(grdColumn, &TzqStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString& value) { grdColumnSetEditText(col, row, value); });
    connect(grdColumn, &TzqStringGrid::OnSelectCell, this,
            [this](int col, int row, bool&) { grdColumnSelectCell(col, row); });
    connect(grdColumn, &TzqStringGrid::OnShowEditor, this,
            [this](TzqStringGrid*, int col, int, TzqInplaceEditor* editor) { grdColumnShowEditor(col, editor); });
    // The type names are read when the list first opens and then kept in FDataType. If the read
    // brings nothing, the list is empty and the next opening tries again.
    connect(grdColumn, &TzqStringGrid::OnGetPickListitems, this, [this](int col, int, QStringList& items) {
        if (col != 1)
            return;
        Guarded([this] {
            if (FDataType.isEmpty())
                OwnerForm()->GetDataType(FDataType, 45);
        });
        items = FDataType;
    });
    connect(grdColumn, &TzqStringGrid::OnEditButtonClick, this, [this] { Guarded([this] { grdColumnEditButtonClick(); }); });
    // The moves' states and the input method follow the current cell (after the view's own
    // setting of the input method).
    connect(grdColumn->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        grdColumnInputMethod();
        UpdateActions();
    });
    connect(btnColInsert, &QToolButton::clicked, this, [this] { Guarded([this] { btnColInsertClick(); }); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { Guarded([this] { btnColDeleteClick(); }); });
    connect(actColUp, &QAction::triggered, this, [this] { Guarded([this] { actColUpExecute(); }); });
    connect(actColDown, &QAction::triggered, this, [this] { Guarded([this] { actColDownExecute(); }); });

    pnlConst = new QWidget(spl1);
    pnlConst->setObjectName(QStringLiteral("pnlConst"));
    auto* constLayout = new QVBoxLayout(pnlConst);
    constLayout->setContentsMargins(0, 0, 0, 0);
    lstConst = new TzqTreeView(pnlConst);
    lstConst->setObjectName(QStringLiteral("lstConst"));
    lstConst->AddSection(QStringLiteral("名称"), 180);
    lstConst->AddSection(QStringLiteral("类型"), 120);
    lstConst->AddSection(QStringLiteral("参数"), 200);
    lstConst->AddSection(QStringLiteral("状态"), 80);
    lstConst->SetImages(frmMain->imgMain);
    hedConst = lstConst->header();
    hedConst->setObjectName(QStringLiteral("hedConst"));
    hedConst->setSectionResizeMode(2, QHeaderView::Stretch);
    constLayout->addWidget(lstConst);
    spl1->addWidget(grdColumn);
    spl1->addWidget(pnlConst);
    // The tree panel keeps its height; the grid takes what the window gains or loses.
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);

    popConst = new QMenu(lstConst);
    popConst->setObjectName(QStringLiteral("popConst"));
    mnuConstOpen = popConst->addAction(frmMain->imgMain.value(17), QStringLiteral("打开(&O)"));
    mnuConstDelete = popConst->addAction(frmMain->imgMain.value(41), QStringLiteral("删除(&D)"));
    mnuConstNew = popConst->addAction(QStringLiteral("新建(&N)"));
    mnuConstEnable = popConst->addAction(QStringLiteral("设为有效(&E)"));
    mnuConstDisable = popConst->addAction(QStringLiteral("设为无效(&S)"));
    mnuConstOpen->setObjectName(QStringLiteral("mnuConstOpen"));
    mnuConstDelete->setObjectName(QStringLiteral("mnuConstDelete"));
    mnuConstNew->setObjectName(QStringLiteral("mnuConstNew"));
    mnuConstEnable->setObjectName(QStringLiteral("mnuConstEnable"));
    mnuConstDisable->setObjectName(QStringLiteral("mnuConstDisable"));
    connect(mnuConstOpen, &QAction::triggered, this, [this] { Guarded([this] { mnuConstOpenClick(); }); });
    connect(mnuConstDelete, &QAction::triggered, this, [this] { Guarded([this] { mnuConstDeleteClick(); }); });
    connect(mnuConstNew, &QAction::triggered, this, [this] { Guarded([this] { mnuConstNewClick(); }); });
    connect(mnuConstEnable, &QAction::triggered, this, [this] { Guarded([this] { mnuConstEnableClick(); }); });
    connect(mnuConstDisable, &QAction::triggered, this, [this] { Guarded([this] { mnuConstDisableClick(); }); });
    lstConst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstConst, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click selects the node under it.
        if (TzqTreeNode* node = lstConst->NodeAt(pos))
            lstConst->SetSelected(node);
        // The menu's states follow the selected node, so they are set after the click has selected
        // and before the menu shows. A click on empty space keeps the earlier selection.
        popConstPopup();
        popConst->popup(lstConst->viewport()->mapToGlobal(pos));
    });
    connect(lstConst, &QTreeView::doubleClicked, this, [this] { Guarded([this] { mnuConstOpenClick(); }); });
    lstConst->installEventFilter(this);
    // The selected node in white on the menus' highlight, with or without the focus.
    QPalette selected = lstConst->palette();
    const QColor highlight = QApplication::palette("QMenu").color(QPalette::Active, QPalette::Highlight);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selected.setColor(group, QPalette::Highlight, highlight);
        selected.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    lstConst->setPalette(selected);
}

// The data page receives grdColumn, so the definition page has to exist before this runs.
void TfrmTable::CreateFramePages()
{
    const auto page = [this](QWidget*& tab, const char* name, const QString& caption) { return AddTabPage(tab, name, caption); };
    page(tabData, "tabData", QStringLiteral("数据"))
        ->addWidget(fraDataPage = new TfraDataPage(TableDataPageKind(), this, grdColumn, tabData));
    // Zero means that no limit was asked for, and the frame's own value stays.
    if (DefTopRecord > 0)
        fraDataPage->txtRecord->setText(QString::number(DefTopRecord));
    page(tabStorage, "tabStorage", QStringLiteral("空间信息"))->addWidget(fraStorage = new TfraStorage(this, tabStorage));
    page(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    page(tabCross, "tabCross", QStringLiteral("相关"))->addWidget(fraCross = new TfraCross(this, tabCross));
    fraStorage->setObjectName(QStringLiteral("fraStorage"));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    fraCross->setObjectName(QStringLiteral("fraCross"));
}

QWidget* TfrmTable::StartPage(TOpenMode mode) const
{
    // A new table starts on its definition, the only page it has.
    return ObjectName().isEmpty() ? tabDefine : ModePage(mode, tabData);
}

// FQueries holds the texts that fit this database version and DBA mode. Three become queries of
// the form here; the rest are used by the readers of attributes, columns and tree, which get
// FQueries passed.
void TfrmTable::PrepareQueries()
{
    TzqSession* owner = OwnerForm();
    FQueries = TableQueries({owner->DBVer, owner->DBVerEx, owner->DBAMODE});
    auto query = [this](TADQuery*& target, const QString& sql) {
        target = CreateQuery();
        target->SetSQL(sql);
    };
    query(qryNested, FQueries.Nested);
    query(qryConstRef, FQueries.ConstRef);
    query(qryLobStrage, FQueries.LobStrage);
}

void TfrmTable::Presets()
{
    // The dependants' scripts of an earlier Compile are done.
    zqOption.flgCallFromTbl = false;
    if (SourceMode == smShow)
        fraDataPage->LoadHistory();
}

// A table that has not been created has no rows, so its data page is hidden until IsNew turns
// false.
void TfrmTable::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabData), !IsNew());
}

// Wraps the common load with the needs of the data page: a row being edited there is finished
// before the reload, and the page learns the new column names before it runs its query.
void TfrmTable::LoadDefinition()
{
    const bool data = OnPage(tabData) && SourceMode == smShow;
    if (data)
        fraDataPage->LeaveEditing();
    TzqObjForm::LoadDefinition();
    QStringList names, types;
    // Skips rows without a name, above all the empty last one. With columns ID and NAME the grid
    // has four rows, and two names are passed on.
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        if (!grdColumn->Cells(0, row).isEmpty()) {
            names << grdColumn->Cells(0, row);
            types << grdColumn->Cells(1, row);
        }
    fraDataPage->LoadColumns(names, types);
    if (data)
        fraDataPage->ShowData();
}

// FNested is cleared here and handed to ReadTableColumns during the load; MakeCreateSQL asks for
// nested tables only while it is set.
void TfrmTable::ResetControls()
{
    FNested = false;
    fraStorage->Init(Schema(), ObjectName());
}

void TfrmTable::ReadDefinition()
{
    // The message of a missing table is shown after the wait.
    if (!DbWait(OwnerForm()->dbsMain, [this] { return ReadTable(); }))
        NotFound();
    // The table exists: what cannot be read of the rest (comments, partitions the user may not
    // see) is shown and the window stays, with what could be read.
    KeepLoading([this] {
        fraStorage->ShowDefine();
        DbWait(OwnerForm()->dbsMain, [this] { ReadColumns(); });
    });
}

// In a window, a failed read is reported and the load goes on with what is there. In text mode the
// exception reaches the caller, so that a script lacking a part is not passed off as whole. EAbort
// always goes on, since it means a deliberate stop.
void TfrmTable::KeepLoading(const std::function<void()>& read)
{
    if (SourceMode != smShow) {
        read();
        return;
    }
    try {
        read();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// Reads the table's attributes into the controls. A missing table returns false before any control
// is touched, and ReadDefinition reports it after the wait has ended.
bool TfrmTable::ReadTable()
{
    TTableAttrs a;
    // An object table's text serves every later load.
    if (!ReadTableAttrs(OwnerForm(), FQueries, Schema(), ObjectName(), a, !FTypeName.isEmpty()))
        return false;
    // A type name kept from here makes the next load pass true to ReadTableAttrs, as the table is
    // then known to be an object table.
    FTypeSchema = a.TypeSchema;
    FTypeName = a.TypeName;
    TfraStorage* s = fraStorage;
    txtComment->setText(a.Comment);
    s->cmbCluster->setEditText(a.Cluster);
    s->txtPctFree->setText(a.PctFree);
    s->txtPctUsed->setText(a.PctUsed);
    s->txtTrnInit->setText(a.IniTrans);
    s->txtTrnMax->setText(a.MaxTrans);
    s->cmbTBS->setEditText(a.Tablespace);
    ShowSizeWithUnit(a.Initial, s->txtInit, s->cmbInit);
    ShowSizeWithUnit(a.Next, s->txtNext, s->cmbNext);
    s->txtMin->setText(a.MinExtents);
    s->txtMax->setText(a.MaxExtents);
    s->txtPctInc->setText(a.PctIncrease);
    s->txtList->setText(a.FreeLists);
    s->txtListG->setText(a.FreeListGroups);
    s->cmbBufPool->setCurrentIndex(s->cmbBufPool->findText(a.BufferPool));
    s->chkLogging->setChecked(a.Logging);
    s->chkCache->setChecked(a.Cache);
    s->chkRowMovement->setChecked(a.RowMovement);
    s->isIOT = a.IOT;
    // isHidden asks whether the box itself was hidden. isVisible would also be false while another
    // page is in front or the window is not shown, and the value would be lost.
    if (!s->chkCompress->isHidden())
        s->chkCompress->setChecked(a.Compress);
    if (a.SessionDuration)
        s->rdoSession->setChecked(true);
    else
        s->rdoTransaction->setChecked(true);
    return true;
}

// Runs after ReadTable has found the table. The cursor goes back to the first column's name before
// the rows are replaced.
void TfrmTable::ReadColumns()
{
    grdColumn->Clear();
    grdColumn->FocusCell(0, 1);
    // FillColumnGrid returns the row after the last column. For three columns in rows 1 to 3 that
    // is 4: the grid gets five rows, and row 4 is blanked with number 0 to serve as the typing
    // row.
    const int row = FillColumnGrid(grdColumn, ReadTableColumns(OwnerForm(), FQueries, Schema(), ObjectName(), PrefixRule(), FNested));
    // Header, the columns and the empty row a new column is typed into.
    grdColumn->SetRowCount(row + 1);
    for (int col = 0; col < grdColumn->ColCount(); ++col)
        grdColumn->SetCells(col, row, QString());
    grdColumn->SetObjects(0, row, 0);
}

// The tree is read under KeepLoading, so a failure there does not keep the comment, storage and
// grid from recording their baseline. The grid's Save also keeps the loaded rows, which
// SavedColumn and NeedsRecreate use.
void TfrmTable::SaveControls()
{
    KeepLoading([this] { LoadConstTree(); });
    txtComment->Save();
    fraStorage->Save();
    grdColumn->Save();
}

// The first three values of data fill the columns type, parameter and status. A fourth holds the
// owner; it has no column of its own, and the open, delete and script methods read it.
TzqTreeNode* TfrmTable::AddNode(TzqTreeNode* parent, const QString& name, int image, const QStringList& data)
{
    TzqTreeNode* node = lstConst->AddChild(parent, name);
    node->SetImageIndex(image);
    node->SetSubItems(data);
    return node;
}

// Rebuilds the tree from the database. The order of the three branches is relied on elsewhere:
// CreateSpec takes branch 0 for the constraints, and MakeDropSQL counts the branches from 1 on as
// dependants.
void TfrmTable::LoadConstTree()
{
    struct Bracket {
        TzqTreeView* tree;
        explicit Bracket(TzqTreeView* t) : tree(t) { tree->BeginUpdate(); }
        ~Bracket() { tree->EndUpdate(); }
    };
    {
        // Updates are switched on again when this block ends, whether by the return for a new
        // table or by an exception from the read. expandAll runs after the block, on a tree that
        // repaints again.
        Bracket bracket(lstConst);
        lstConst->Clear();
        TzqTreeNode* constraints = AddNode(nullptr, QStringLiteral("CONSTRAINT"), ciConstraint, {});
        TzqTreeNode* indexes = AddNode(nullptr, QStringLiteral("INDEX"), ciIndex, {});
        TzqTreeNode* triggers = AddNode(nullptr, QStringLiteral("TRIGGER"), ciTrigger, {});
        if (IsNew())
            return;
        const TConstTree tree = DbWait(OwnerForm()->dbsMain, [&] {
            return ReadConstTree(OwnerForm(), FQueries, Schema(), ObjectName(), PrefixRule());
        });
        if (!tree.Primary.isEmpty())
            FPrimary = tree.Primary;
        const std::pair<TzqTreeNode*, const QList<TConstTreeNode>*> groups[] = {
            {constraints, &tree.Constraints}, {indexes, &tree.Indexes}, {triggers, &tree.Triggers}};
        for (const auto& [parent, nodes] : groups)
            for (const TConstTreeNode& node : *nodes)
                AddNode(parent, node.Name, node.Image, node.Data);
    }
    lstConst->expandAll();
    lstConst->scrollToTop();
}

// Decides between a full CREATE and an ALTER. Whole-table reasons come first; after that an
// unchanged grid settles for ALTER, and a changed one is judged by the order, number and names of
// its columns.
bool TfrmTable::NeedsRecreate()
{
    if (IsNew() || SourceMode == smText || OnPage(tabSource) || fraStorage->IsCreate())
        return true;
    if (!grdColumn->IsChanged())
        return false;
    QList<TColumnMove> rows;
    // Takes the rows between the header and the empty last row, each with its loaded number and
    // whether its name was edited. The loaded count is found the same way: a saved grid of five
    // rows held 5 - 2 = 3 columns.
    for (int row = 1; row < grdColumn->RowCount() - 1; ++row)
        rows << TColumnMove{int(grdColumn->Objects(0, row)), grdColumn->IsChangedCell(0, row)};
    return ColumnsNeedRecreate(rows, grdColumn->SaveRowCount() - 2, OwnerForm()->DBVer);
}

// Collects everything on the form that a CREATE needs, without querying the database.
// MakeCreateSQL then adds key storage, LOBs, nested tables and storage clauses.
TTableSpec TfrmTable::CreateSpec()
{
    TTableSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Copy = !CopySchema.isEmpty() && !CopyTable.isEmpty();
    spec.CopyIndex = CopyIndex;
    spec.TypeSchema = FTypeSchema;
    spec.TypeName = FTypeName;
    spec.StorageLabel = fraStorage->cmbStorageType->currentText();
    spec.Comment = txtComment->text();
    // Script text gets the key storage whatever the display option says; a window follows the
    // option.
    spec.UsingIndex = zqOption.ShowStorageSource || SourceMode == smText;
    spec.LobClauses = SourceMode == smText || OnPage(tabSource);
    spec.DBVer = OwnerForm()->DBVer;
    spec.Prefix = PrefixRule();
    // This runs to the very last row, so the empty typing row is handed over too, as a column
    // without a name.
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        spec.Columns << GridColumn(row);
    // The first branch holds the constraints; an empty tree gives none. The last member, the key's
    // index storage, stays empty here and is filled by MakeCreateSQL.
    TzqTreeNode* root = lstConst->TopCount() > 0 ? lstConst->TopItem(0) : nullptr;
    for (int i = 0; root && i < root->Count(); ++i) {
        const TzqTreeNode* node = root->Item(i);
        if (node->ImageIndex() != ciConstraint)
            continue;
        const QStringList data = node->SubItems();
        spec.Constraints << TTableConstraint{node->Text(), data.value(0), data.value(1), data.value(2), {}};
    }
    return spec;
}

void TfrmTable::MakeCreateSQL(QStringList& Lines)
{
    TWaitCursor wait(Qt::BusyCursor); // the SQL-wait cursor
    TTableSpec spec = CreateSpec();
    if (spec.Copy) {
        // The copy's names, also for the key storage and LOB queries: a copy that does not exist
        // yet has neither.
        spec.Schema = CopySchema;
        spec.Name = CopyTable;
    }
    // Fetches the storage of the indexes behind primary and unique keys. For a copy this is done
    // for a leading primary key, and then only if indexes are to be copied; the loop ends at the
    // first other constraint.
    if (spec.UsingIndex)
        for (int i = 0; i < spec.Constraints.size(); ++i) {
            TTableConstraint& k = spec.Constraints[i];
            if (spec.Copy && (!spec.CopyIndex || k.Kind != u"PRIMARY KEY"))
                break;
            // In an index-organized table the primary key's index is the table itself, so the key
            // has no separate storage to ask for.
            const bool iotKey = k.Kind == u"PRIMARY KEY" && spec.StorageLabel == kIndexOrganizedLabel;
            if ((k.Kind == u"PRIMARY KEY" || k.Kind == u"UNIQUE") && !iotKey)
                TfrmConst::GetStorageScript(this, spec.Schema, k.Name, k.UsingIndex);
        }
    // LOB storage exists from Oracle 8, a DBVer of 80000 or more, and can be read just for a table
    // that is already there.
    if (spec.DBVer > 79999 && spec.LobClauses && !IsNew()) {
        OpenQuery(qryLobStrage, {spec.Schema, spec.Name});
        TQueryCloser closer{qryLobStrage};
        for (; !qryLobStrage->Eof(); qryLobStrage->Next()) {
            auto f = [this](int i) { return Field(qryLobStrage, i); };
            // The 17 fields are taken by position, so the SELECT in FQueries.LobStrage and the
            // members of TTableLob must keep the same order.
            spec.Lobs << TTableLob{f(0), f(1), f(2),  f(3),  f(4),  f(5),  f(6),  f(7), f(8),
                                   f(9), f(10), f(11), f(12), f(13), f(14), f(15), f(16)};
        }
    }
    if (spec.DBVer > 79999 && FNested && !IsNew()) {
        OpenQuery(qryNested, {spec.Schema, spec.Name});
        TQueryCloser closer{qryNested};
        for (; !qryNested->Eof(); qryNested->Next())
            spec.Nested << TTableNested{Field(qryNested, 0), Field(qryNested, 1)};
    }
    fraStorage->GetSourceCreate(spec.StorageCreate);
    TableCreateSQL(spec, Lines);
}

// Reads one grid row as it stands now. Check box text other than "1" counts as not ticked.
TTableColumn TfrmTable::GridColumn(int row) const
{
    auto cell = [&](int col) { return grdColumn->Cells(col, row); };
    return {cell(0), cell(1), cell(2), cell(3) == u"1", cell(4), cell(5)};
}

// The same row as it was when last loaded. Rows beyond the loaded ones give an empty column, and
// missing cells give empty texts, so callers need no range check.
TTableColumn TfrmTable::SavedColumn(int row) const
{
    if (row < 0 || row >= grdColumn->SaveRowCount())
        return {};
    const QStringList& saved = grdColumn->SaveRows(row);
    return {saved.value(0), saved.value(1), saved.value(2), saved.value(3) == u"1", saved.value(4), saved.value(5)};
}

// Hands over the present state together with what changed. Comment and compression carry their own
// change flags, since their values alone do not show whether the user touched them.
void TfrmTable::MakeAlterSQL(QStringList& Lines)
{
    TWaitCursor wait(Qt::BusyCursor); // the SQL-wait cursor
    TTableAlterSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    // Present and loaded columns are paired by row position. After loading three columns the saved
    // grid has rows 0 to 4, so a second new column in row 5 is paired with an empty one; its
    // number 0 marks it as new.
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        spec.Columns << TAlterColumn{int(grdColumn->Objects(0, row)), GridColumn(row), SavedColumn(row)};
    spec.Comment = txtComment->text();
    spec.CommentChanged = txtComment->IsChanged();
    fraStorage->GetSourceAlterN(spec.StorageClauses);
    fraStorage->GetSourceAlterP(spec.PartitionStatements);
    spec.CompressChanged = fraStorage->chkCompress->IsChanged();
    spec.CompressOn = fraStorage->chkCompress->isChecked();
    spec.DBVer = OwnerForm()->DBVer;
    spec.DBVerEx = OwnerForm()->DBVerEx;
    spec.Prefix = PrefixRule();
    TableAlterSQL(spec, Lines);
}

// Adds the DROP and the slash that ends it in a script. Cascade comes from the caller, PURGE from
// the user's option.
void TfrmTable::MakeDropSQL(QStringList& Lines, bool Cascade)
{
    TWaitCursor wait(Qt::BusyCursor);
    Lines << TableDropStatement(Schema(), ObjectName(), Cascade, zqOption.PurgeTable, OwnerForm()->DBVer)
          << QStringLiteral("/");
}

// Asks for CASCADE when the table has at least one index or trigger in the tree. Branch 0, its own
// constraints, is not counted.
void TfrmTable::MakeDropSQL(QStringList& Lines)
{
    bool dependants = false;
    for (int i = 1; i < lstConst->TopCount(); ++i)
        dependants = dependants || lstConst->TopItem(i)->Count() > 0;
    MakeDropSQL(Lines, dependants);
}

// Builds the single statement of the delete action from the two choices that DeleteChecks offers.
QString TfrmTable::DeleteSQL() const
{
    return TableDropStatement(Schema(), ObjectName(), FDelCascade, FDelPurge, OwnerForm()->DBVer);
}

// Returns check boxes that point straight at FDelCascade and FDelPurge, where DeleteSQL finds the
// answers. Both are cleared first, so ticks from an earlier question do not carry over.
TCheckList TfrmTable::DeleteChecks()
{
    FDelCascade = false;
    FDelPurge = false;
    TCheckList checks{{QStringLiteral("CASCADE CONSTRAINTS 选项"), &FDelCascade}};
    // The recycle bin, and with it PURGE, came with Oracle 10g, a DBVer of 100000 or more.
    if (OwnerForm()->DBVer > 99999)
        checks << TCheckItem{QStringLiteral("PURGE 选项"), &FDelPurge};
    return checks;
}

void TfrmTable::CommitActiveControl()
{
    // The cell being edited delivers its text.
    if (grdColumn->EditorMode() && grdColumn->InplaceEditor())
        grdColumn->InplaceEditor()->InputComplite();
}

// Refreshes the delete and move actions after the common ones. Before the grid exists there is no
// current row to judge by, so the method returns early.
void TfrmTable::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (!actCompile || !grdColumn)
        return;
    actDelete->setEnabled(!IsNew() && !OnPage(tabData));
    const int row = grdColumn->Row();
    const int rows = grdColumn->RowCount();
    // With three columns there are five rows, 0 to 4. Up works in rows 2 and 3, down in rows 1 and
    // 2: the first column has nothing above it, and the last must not change places with the empty
    // row.
    actColUp->setEnabled(row > 1 && row < rows - 1);
    actColDown->setEnabled(row < rows - 2);
}

void TfrmTable::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream,
                          const QString& NewSchema, const QString& NewObjectName, bool CopyIndex)
{
    // The shared flag of a table's Compile is done with whatever happens here.
    struct ClearCallFromTable {
        ~ClearCallFromTable() { zqOption.flgCallFromTbl = false; }
    } clear;
    // The guard above is declared before the editor, so it clears the flag after the editor is
    // gone, on an exception as well.
    TfrmTable editor(AOwner, Schema, ObjectName, omDefine, 0, smText);
    editor.WriteScriptOutput(Stream, NewSchema, NewObjectName, CopyIndex);
}

// Writes the table's script, then its rows and index scripts if the options ask for them. With
// both new names given, the CREATE is made for a copy under those names; otherwise the table's own
// source is written.
void TfrmTable::WriteScriptOutput(QIODevice* stream, const QString& newSchema, const QString& newName, bool copyIndex)
{
    const bool copy = !newSchema.isEmpty() && !newName.isEmpty();
    QStringList lines;
    if (copy) {
        CopySchema = newSchema;
        CopyTable = newName;
        CopyIndex = copyIndex;
        MakeCreateSQL(lines);
    } else {
        lines = SourceLines();
    }
    RemoveEmptyLines(lines);
    std::unique_ptr<TScriptSink> script = StreamSink(stream, ScriptEncoding(stream));
    for (const QString& line : lines)
        script->Write(line + QStringLiteral("\r\n"));
    // The CREATE script stays whatever happens to the rows.
    script->Commit();
    // The INSERTs aim at the same name as the CREATE above, the copy's or the table's own, while
    // WriteRows reads from this table in both cases.
    if (ScriptOption.Insert)
        WriteRows(*script, PrefixRule().Of(copy ? newSchema : Schema()) + QuoteName(copy ? newName : ObjectName()));
    script->Commit();
    // A copy's script creates the copy: the indexes of the table it copies are no part of it.
    if (ScriptOption.Index && !copy)
        for (int top = 0; top < lstConst->TopCount(); ++top)
            for (int i = 0; i < lstConst->TopItem(top)->Count(); ++i) {
                const TzqTreeNode* node = lstConst->TopItem(top)->Item(i);
                // The owner comes from the node, because an index may belong to another schema
                // than its table. These scripts follow the rows in the same stream.
                if (node->ImageIndex() == 46 || node->ImageIndex() == 115)
                    OutputScript(OwnerForm(), 46, node->SubItems().value(3), node->Text(), stream, {}, {});
            }
}

// Reads the rows forward in one pass and writes an INSERT for each, into a separate data file when
// the options name one and otherwise into the script.
void TfrmTable::WriteRows(TScriptSink& script, const QString& target)
{
    // A virtual column takes no value: with one, the stored columns are named on both sides.
    QStringList stored;
    bool hasVirtual = false;
    for (int row = 1; row < grdColumn->RowCount(); ++row) {
        const TTableColumn c = GridColumn(row);
        if (c.Name.isEmpty())
            continue;
        // Virtual columns exist from Oracle 11g. With ID stored and TOTAL virtual, the query
        // becomes SELECT "ID" and the INSERT names ("ID") too; without a virtual column both sides
        // leave the list out.
        if (OwnerForm()->DBVer > 109999 && c.Type == u"VIRTUAL")
            hasVirtual = true;
        else
            stored << QuoteName(c.Name);
    }
    const QString columnList = stored.join(QStringLiteral(", "));
    // Read-only and forward-only, 500 rows at a fetch: the rows are passed through once and not
    // edited.
    TADQuery q(&OwnerForm()->dbsMain);
    q.SetSQL(QStringLiteral("SELECT ") + (hasVirtual ? columnList : QStringLiteral("*")) + QStringLiteral(" FROM ") +
             QuoteName(Schema()) + QLatin1Char('.') + QuoteName(ObjectName()));
    q.UpdateOptions.ReadOnly = true;
    q.FetchOptions.Unidirectional = true;
    q.FetchOptions.RowsetSize = 500;
    DbWait(OwnerForm()->dbsMain, [&] {
        q.Open();
        if (q.Eof())
            return; // no rows: no INSERT and no file
        std::vector<TInsertColumn> columns;
        std::vector<bool> dateTime;
        // The column types are known once the query is open. Which ones are date-times is worked
        // out here, so the loop over the rows need not look it up for every value.
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TField* f = q.Fields(i);
            columns.push_back({f->FieldName(), f->DataType(), f->OracleType()});
            dateTime.push_back(zq::StorageOf(f->DataType()) == zq::Storage::DateTime);
        }
        const TInsertWriter writer(hasVirtual ? target + QLatin1Char('(') + columnList + QLatin1Char(')') : target,
                                   std::move(columns));
        const TzqConnectionView* connection = OwnerForm()->View();
        const TDataFile file = TableDataFile(ScriptOption, connection && connection->TreeByUser(), Schema(), ObjectName());
        std::unique_ptr<TScriptSink> dataFile;
        // An error in working out the file name also goes to FileSink, so the rows do not slip
        // into the script instead.
        if (!file.File.isEmpty() || !file.Error.isEmpty())
            dataFile = FileSink(file, GetTextEncoding());
        TScriptSink& out = dataFile ? *dataFile : script;
        if (const QString comment = writer.UncarriedComment(); !comment.isEmpty())
            out.Write(comment + QStringLiteral("\r\n"));
        // The stored values as read: decimals as their text, date-times with their microseconds.
        const zq::RecordStore& records = q.Records();
        QString statement;
        for (; !q.Eof(); q.Next()) {
            // RecNo counts from 1 and the record store from 0.
            const int row = q.RecNo() - 1;
            // AppendRow adds to the text it is given, so the previous row's statement has to be
            // removed first.
            statement.clear();
            writer.AppendRow(
                [&](int col) -> QVariant {
                    // A NULL becomes an invalid QVariant, which keeps it apart from an empty or
                    // zero value.
                    if (records.isNull(row, col))
                        return {};
                    if (dateTime[col])
                        return QVariant::fromValue<qlonglong>(records.microsAt(row, col));
                    return records.valueAt(row, col);
                },
                statement);
            out.Write(statement);
        }
        // The file is committed after the last row has been written; an exception before that
        // skips this. The script itself is committed by WriteScriptOutput.
        if (dataFile)
            dataFile->Commit();
    });
}

// Gives the comment column what the first five leave free, with 5 pixels to spare. If those take
// 500 of an 800 pixel viewport, 800 - 505 = 295 remain; in a narrow window the header's minimum
// width holds.
void TfrmTable::FormResize()
{
    int used = 5;
    for (int col = 0; col < 5; ++col)
        used += grdColumn->ColWidths(col);
    // The rest of the width, and no more: a comment column held wider would push the columns past
    // the edge, which the grid's own fitting takes back, and the two would resize it for ever.
    grdColumn->SetColWidths(5, std::max(grdColumn->horizontalHeader()->minimumSectionSize(), grdColumn->viewport()->width() - used));
}

// A resize is acted on and passed on. Return, Enter and Delete in the tree do the same as the
// menu's open and delete, and are consumed, so the tree does not handle them a second time.
bool TfrmTable::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FColumnViewport && e->type() == QEvent::Resize)
        FormResize();
    if (watched == lstConst && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { mnuConstOpenClick(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            Guarded([this] { mnuConstDeleteClick(); });
            return true;
        }
    }
    return TzqObjForm::eventFilter(watched, e);
}

// The first showing sets the splitter, since the real heights are not known before the layout has
// run. Later showings leave the user's division alone.
void TfrmTable::showEvent(QShowEvent* e)
{
    TzqObjForm::showEvent(e);
    if (FShown)
        return;
    FShown = true;
    SetButtonMinimumWidth(tolCmd, 78);
    // The tree panel's saved height, or a third of the page; the splitter just above it.
    const int total = spl1->height() - spl1->handleWidth();
    // With a splitter 600 high, a handle of 5 and nothing saved, the tree gets 600 / 3 = 200 and
    // the grid 595 - 200 = 395. A saved height larger than the space is cut to fit.
    const int constHeight = std::min(total, FConstHeight >= 0 ? FConstHeight : spl1->height() / 3);
    spl1->setSizes({std::max(0, total - constHeight), constHeight});
}

// A missing value reads as -1, which showEvent takes for "nothing saved"; 0 is a valid height.
void TfrmTable::LoadFormSettings()
{
    TzqObjForm::LoadFormSettings();
    // In any window state.
    TzqRegistry reg;
    if (reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\TABLE"), true))
        FConstHeight = reg.GetInteger(QStringLiteral("ConstHeight"), -1);
}

void TfrmTable::SaveFormSettings()
{
    TzqObjForm::SaveFormSettings();
    TzqRegistry reg;
    if (reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\TABLE"), true))
        reg.WriteInteger(QStringLiteral("ConstHeight"), pnlConst->height());
}

void TfrmTable::pagObjectChange()
{
    // On the data page the load also runs the page's query.
    LoadDefinition();
}

// ---------------------------------------------------------------------------------------------
// Compile

void TfrmTable::CheckColumnGrid()
{
    // Passes the first five cells of each row to CheckColumns; the comment cell takes no part. A
    // message from there is shown, and Abort then ends the Compile that called this.
    QList<TColumnCells> rows;
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        rows << TColumnCells{grdColumn->Cells(0, row), grdColumn->Cells(1, row), grdColumn->Cells(2, row),
                             grdColumn->Cells(3, row), grdColumn->Cells(4, row)};
    const TColumnCheck check = CheckColumns(rows);
    if (check.Message.isEmpty())
        return;
    MsgBox(check.Message, MB_ICONWARNING);
    grdColumn->setFocus();
    // check.Row counts from 0 without the header, so row 0 is grid row 1. A negative row means the
    // message concerns no single cell, and the cursor stays where it is.
    if (check.Row >= 0)
        grdColumn->FocusCell(check.Cell, check.Row + 1);
    Abort();
}

// Looks at the table as stored, not at the grid, because it is about the existing rows: Oracle
// cannot select a LONG column in CREATE TABLE AS SELECT, so such rows cannot go through a holding
// table. A table not yet created gives false.
bool TfrmTable::HasLongColumn()
{
    TADQuery* q = OwnerForm()->OpenSQL(
        QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
        {Schema(), ObjectName()});
    TQueryCloser closer{q};
    for (; !q->Eof(); q->Next()) {
        const QString type = Field(q, 0);
        if (type == u"LONG" || type == u"LONG RAW")
            return true;
    }
    return false;
}

// Collects the scripts of what a DROP of the table would take along: its indexes and triggers, and
// foreign keys of other tables onto it. cascade is set to true when one is found and otherwise
// left as the caller set it. The tree is read again first, so changes made elsewhere since the
// load are included.
QList<TCarriedObject> TfrmTable::CarriedObjects(bool& cascade)
{
    // Always schema-qualified: the scripts run here, whatever the user's script options say.
    auto script = [this](int kind, const QString& owner, const QString& name) {
        return TCarriedObject{kind, owner, name, QualifiedScriptText(OwnerForm(), kind, owner, name)};
    };

    QList<TCarriedObject> objects;
    LoadConstTree();
    QSet<QString> ownKeys; // the table's own foreign keys: its CREATE holds them
    for (int top = 0; top < lstConst->TopCount(); ++top) {
        const TzqTreeNode* root = lstConst->TopItem(top);
        for (int i = 0; i < root->Count(); ++i) {
            const TzqTreeNode* node = root->Item(i);
            const int image = node->ImageIndex();
            if (image == ciConstraint) {
                ownKeys.insert(node->Text());
                continue;
            }
            if (image != ciIndex && image != ciInvisibleIndex && image != ciTrigger)
                continue;
            cascade = true;
            // 57 and 46 are the type codes of triggers and indexes, which decide the kind of
            // script fetched.
            const int kind = image == ciTrigger ? 57 : 46;
            objects << script(kind, node->SubItems().value(3), node->Text());
        }
    }
    // The names are gathered first and scripted afterwards, so qryConstRef is closed before the
    // scripts run queries of their own.
    QList<std::pair<QString, QString>> references;
    DbWait(OwnerForm()->dbsMain, [&] {
        OpenQuery(qryConstRef, {Schema(), ObjectName()});
        TQueryCloser closer{qryConstRef};
        for (; !qryConstRef->Eof(); qryConstRef->Next())
            references << std::pair{Field(qryConstRef, 0), Field(qryConstRef, 1)};
    });
    // A table's key onto itself, such as an employee's manager, turns up here as well. It is in
    // the table's own schema and in ownKeys, and scripting it again would create it twice.
    for (const auto& [owner, name] : references)
        if (!(owner == Schema() && ownKeys.contains(name))) {
            // Another table's key onto this one stops a plain DROP.
            cascade = true;
            objects << script(66, owner, name);
        }
    return objects;
}

// A DROP also removes the grants on the table, so Compile reads them beforehand for a rebuild. The
// DBA view calls the owner OWNER, the ALL view TABLE_SCHEMA; the selected fields are the same.
QList<TTablePrivilege> TfrmTable::Privileges()
{
    // Whole names, and owner and name compared exactly: "_" is no wildcard here.
    const QString sql = OwnerForm()->DBAMODE
                            ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS "
                                             "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                            : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
                                             "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
    TADQuery* q = OwnerForm()->OpenSQL(sql, {Schema(), ObjectName()});
    TQueryCloser closer{q};
    QList<TTablePrivilege> privileges;
    for (; !q->Eof(); q->Next())
        privileges << TTablePrivilege{Field(q, 0), Field(q, 1), Field(q, 2) == u"YES"};
    return privileges;
}

// Lists the columns whose values can be copied back after a rebuild. From 11g, hidden and virtual
// ones are filtered out, because a virtual column accepts no value; the older view needs no such
// filter.
QList<TStoredColumn> TfrmTable::StoredColumns()
{
    const QString sql = QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM ") +
                        OwnerForm()->VerStr(110000, QStringLiteral("ALL_TAB_COLS "), QStringLiteral("ALL_TAB_COLUMNS ")) +
                        QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ") +
                        OwnerForm()->VerStr(110000, QStringLiteral("AND HIDDEN_COLUMN = 'NO' AND VIRTUAL_COLUMN = 'NO'"),
                                            QString());
    TADQuery* q = OwnerForm()->OpenSQL(sql, {Schema(), ObjectName()});
    TQueryCloser closer{q};
    QList<TStoredColumn> columns;
    for (; !q->Eof(); q->Next())
        columns << TStoredColumn{Field(q, 0), q->Fields(1)->AsInteger()};
    return columns;
}

// Makes the name of the table that holds the rows during a rebuild. Oracle limits names in bytes,
// so a name beyond ASCII must be measured in the database's character set: a Chinese character
// takes 2 bytes in ZHS16GBK and 3 in AL32UTF8.
QString TfrmTable::HoldingName()
{
    const QString name = ObjectName();
    QString charset;
    // Only a name beyond ASCII depends on the database's character set.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        try {
            TADQuery* q = OwnerForm()->OpenSQL(QStringLiteral(
                "SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER = 'NLS_CHARACTERSET'"));
            TQueryCloser closer{q};
            if (!q->Eof())
                charset = Field(q, 0);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // Unknown: every character beyond ASCII counts the most a character set takes.
        }
    }
    return HoldingTableName(name, TableCompileClock(), [&charset](const QString& s) { return NameBytes(s, charset); });
}

// Looks the name up in the table's own schema, where the holding table is made. Compile uses it to
// tell the user truthfully where the rows are.
bool TfrmTable::TableExists(const QString& name)
{
    TADQuery* q = OwnerForm()->OpenSQL(
        QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
        {Schema(), name});
    TQueryCloser closer{q};
    return !q->Eof();
}

void TfrmTable::Compile()
{
    // Runs in stages: finish and check the input, choose between altering and rebuilding, gather
    // what a rebuild must restore, build the script, ask, then run it. Everything up to the run
    // leaves the table in the database untouched, so an Abort on the way costs nothing. Presets
    // clears this flag at a later load.
    zqOption.flgCallFromTbl = true;
    CommitActiveControl();
    if (txtName->IsNull())
        Fail(txtName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        Fail(cmbSchema, QStringLiteral("请输入schema名。"));
    // Just the page in front is checked, because that page decides below what goes into the
    // script.
    if (OnPage(tabDefine))
        CheckColumnGrid();
    if (OnPage(tabStorage)) {
        try {
            fraStorage->Check();
        } catch (const EAbort&) {
            return; // the frame has said why
        }
    }
    // Quotes unquoted text defaults in the grid itself, so the user sees it: where
    // DefaultNeedsQuote agrees, ABC becomes 'ABC'. It comes before the comparisons and the SQL,
    // which then both see the quoted text.
    if (zqOption.DefaultAutoQuote)
        for (int row = 1; row < grdColumn->RowCount(); ++row)
            if (DefaultNeedsQuote(grdColumn->Cells(4, row)))
                grdColumn->SetCells(4, row, QuoteSingle(grdColumn->Cells(4, row)));

    // A new table needs a CREATE but has nothing to lose, so recreate is true and rebuild false.
    // Questions, dependants and holding table all hang on rebuild.
    const bool recreate = NeedsRecreate();
    const bool rebuild = !IsNew() && recreate;
    const bool temporary = fraStorage->cmbStorageType->currentText() == kTemporaryLabel;
    TTableCompileInput in;
    in.Schema = Schema();
    in.Name = ObjectName();
    in.Page = OnPage(tabDefine)    ? tpDefine
              : OnPage(tabSource)  ? tpSource
              : OnPage(tabStorage) ? tpStorage
              : OnPage(tabGrant)   ? tpGrant
              : OnPage(tabCross)   ? tpCross
                                   : tpData;
    in.IsNew = IsNew();
    in.Recreate = recreate;
    // The rows are carried over if the option is on and an existing table is rebuilt. A temporary
    // table is left out, since its rows do not outlast the session anyway.
    in.Copy = zqOption.BackupData && rebuild && !temporary;
    in.Long = HasLongColumn();
    in.PurgeTable = zqOption.PurgeTable;
    in.DBVer = OwnerForm()->DBVer;
    const bool copyPage = in.Page == tpDefine || in.Page == tpStorage;
    if (rebuild) {
        // Dependants are scripted before anything is dropped, as afterwards they could no longer
        // be read. If one cannot be scripted the user is told its name and the work stops here,
        // with the table still intact.
        in.Dependants = CarriedObjects(in.Cascade);
        const QStringList lost = UnscriptedObjects(in.Dependants);
        if (!lost.isEmpty()) {
            MsgBox(QStringLiteral("无法生成下列对象的脚本，重新创建表后它们将不能恢复：\r\n") +
                       lost.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n处理已中止。"),
                   MB_ICONWARNING);
            Abort();
        }
        in.Privileges = Privileges();
        if (in.Copy && !in.Long)
            in.HoldingName = HoldingName();
    }
    // The definition and storage pages share one script, grants and source have their own. The
    // data and references pages give no body at all.
    if (copyPage) {
        if (recreate)
            MakeCreateSQL(in.Body);
        else
            MakeAlterSQL(in.Body);
    } else if (in.Page == tpGrant) {
        fraGrant->GetSource(in.Body);
    } else if (in.Page == tpSource) {
        in.Body = SourceLines();
    }
    // Old names and grid names can be matched through the column number. If column 2 was renamed
    // from QTY to AMOUNT, Stored has QTY with 2 and Grid has AMOUNT with 2; a new column has 0 and
    // no old values.
    if (rebuild && !in.Long && in.Copy && copyPage) {
        in.Stored = StoredColumns();
        for (int row = 1; row < grdColumn->RowCount(); ++row)
            in.Grid << TGridColumn{grdColumn->Cells(0, row), int(grdColumn->Objects(0, row))};
    }
    TTableCompileScript script = TableCompileScript(in);

    // Nothing to run: the form is reloaded as after a successful run, and no question is asked.
    if (TrimBlanks(script.Script.join(QStringLiteral("\r\n"))).isEmpty()) {
        MsgBox(QStringLiteral("没有找到更改的地方。"), MB_ICONINFORMATION);
        SetIsNew(false);
        fraDataPage->ClearColumnChoice();
        pagObjectChange();
        return;
    }

    // No is the default button, so pressing Enter by habit does not destroy rows. The first
    // question comes up when rows will be lost, because of a LONG column or because no copy is
    // made.
    const int ask = MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2;
    if (rebuild && (in.Long || (!in.Copy && !temporary)) &&
        MsgBox(QStringLiteral("由于要重新创建表，现有的数据要全部丢失。\r\n另外，即使创建失败表也会被删除。\r\n继续处理吗？"),
               ask) != IDYES)
        Abort();
    // On the source page the new table's columns are whatever the user wrote, so the rows are
    // moved out but not copied back. The user has to agree to an empty table.
    if (in.Copy && in.Page == tpSource && !in.Long &&
        MsgBox(QStringLiteral("修正代码时，把现有数据移出到别的表中、重新创建后的表是空的。\r\n继续处理吗？"), ask) != IDYES)
        Abort();

    // A holding table is made for both kinds of page, but it may be dropped afterwards only where
    // the rows were copied back. From the source page it stays, as it then has the only copy of
    // them. With a holding table the first two statements must succeed, the copy and the DROP;
    // without one, the DROP alone.
    const bool holding = in.Copy && !in.Long;
    const bool dropHolding = holding && copyPage;
    TDDLRun run;
    run.Schema = in.Schema;
    run.ObjName = in.Name;
    run.ObjType = 45;
    run.IsNew = in.IsNew;
    // Each statement of a re-create depends on the ones before it.
    run.LockErrorStop = rebuild;
    // Nothing may follow a holding copy or a DROP that failed: a CREATE would fail on the old
    // table and the copy back would double its rows.
    if (rebuild)
        run.MustSucceed = holding ? 2 : 1;
    // The holding table goes only after a run without a single error; after one with errors it is
    // kept with its rows. Then the form counts the table as existing and loads it again.
    run.AfterRun = [&] {
        if (dropHolding && TfrmDDLExec::ErrorCount() == 0)
            OwnerForm()->ExecuteSQL(QStringLiteral("DROP TABLE ") + QuoteName(in.Schema) + QLatin1Char('.') +
                                    QuoteName(in.HoldingName) +
                                    (in.PurgeTable && in.DBVer > 99999 ? QStringLiteral(" PURGE") : QString()));
        SetIsNew(false);
        fraDataPage->ClearColumnChoice();
        pagObjectChange();
    };
    if (RunDDLScript(OwnerForm(), script.Script, run) != drStopped || !holding)
        return;
    // The rows stay where the run left them: say where, and keep the edits.
    SetModified(true);
    // Assumed to be there until the lookup denies it: if the query itself fails, the message still
    // tells the user where to look for the rows.
    bool kept = true;
    try {
        kept = TableExists(in.HoldingName);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
    if (kept)
        MsgBox(QStringLiteral("表的重新创建没有正常结束。\r\n现有的数据保存在表 ") + in.Schema + QLatin1Char('.') +
                   in.HoldingName + QStringLiteral(" 中，该表没有被删除。"),
               MB_ICONWARNING);
}

// ---------------------------------------------------------------------------------------------
// The column grid

void TfrmTable::btnColInsertClick()
{
    // The cell editor stores its unchanged text again as the rows move, which compares with
    // another row's loaded text: the insertion alone is no change.
    const bool modified = Modified();
    grdColumn->setFocus();
    // The cell editor is closed before the rows move, so that it does not stay open over another
    // column's cell.
    grdColumn->SetEditorMode(false);
    const int row = std::max(1, grdColumn->Row());
    grdColumn->InsertRow(row);
    // Number 0 in the new row marks it as a new column; a number left over from another row would
    // make it pass for a loaded one.
    for (int col = 0; col < grdColumn->ColCount(); ++col)
        grdColumn->SetObjects(col, row, 0);
    grdColumn->SetRow(row); // the new row, not the one it pushed down
    SetModified(modified);
    UpdateActions();
}

// Removes the current column but leaves the empty last row in place, since new columns are typed
// there.
void TfrmTable::btnColDeleteClick()
{
    if (grdColumn->Row() != grdColumn->RowCount() - 1) {
        grdColumn->setFocus();
        grdColumn->DeleteRow(grdColumn->Row());
        grdColumn->viewport()->update();
        SetModified(true);
    }
    // True if the empty row was current from the start, or has moved up: with columns in rows 1 to
    // 3, deleting row 3 makes the empty row 4 the new row 3. Its cells and numbers are cleared, so
    // half-typed text goes too.
    if (grdColumn->Row() == grdColumn->RowCount() - 1) {
        const int row = grdColumn->Row();
        for (int col = 0; col < grdColumn->ColCount(); ++col) {
            grdColumn->SetCells(col, row, QString());
            grdColumn->SetObjects(col, row, 0);
        }
    }
    UpdateActions();
}

// Checks the same range as UpdateActions: the first column cannot rise above the header, and the
// empty last row keeps its place. The editor closes first, so its text is not stored into the
// neighbouring column.
void TfrmTable::actColUpExecute()
{
    const int row = grdColumn->Row();
    if (row < 2 || row > grdColumn->RowCount() - 2)
        return;
    grdColumn->SetEditorMode(false);
    grdColumn->MoveRow(row, row - 1);
    grdColumn->scrollTo(grdColumn->currentIndex(), QAbstractItemView::EnsureVisible);
    SetModified(true);
    UpdateActions();
}

// The last column may not move down, because the empty row must stay last: with five rows, row 3
// is refused and row 2 accepted.
void TfrmTable::actColDownExecute()
{
    const int row = grdColumn->Row();
    if (row >= grdColumn->RowCount() - 2)
        return;
    grdColumn->SetEditorMode(false);
    grdColumn->MoveRow(row, row + 1);
    grdColumn->scrollTo(grdColumn->currentIndex(), QAbstractItemView::EnsureVisible);
    SetModified(true);
    UpdateActions();
}

// Locks cells where text makes no sense: the check box column, the type while the column has no
// name, and the length for a type without one. The rule is applied again for each cell that is
// selected.
void TfrmTable::grdColumnSelectCell(int col, int row)
{
    const bool locked = col == 3 || (col == 1 && grdColumn->IsNull(0, row)) ||
                        (col == 2 && !TypeHasLength(grdColumn->Cells(1, row)));
    if (locked)
        grdColumn->SetEditorMode(false);
    // The two sides are equal when the grid is in the wrong state, editable on a locked cell or
    // not editable on a free one. The options are set just then, so moving between cells of the
    // same sort changes nothing.
    if (bool(grdColumn->Options() & goEditing) == locked)
        grdColumn->SetOptions(locked ? grdColumn->Options() & ~TGridOptions(goEditing) : grdColumn->Options() | goEditing);
}

void TfrmTable::grdColumnInputMethod()
{
    // Types and lengths are typed without an input method.
    const int col = grdColumn->Col();
    const bool ime = col != 1 && col != 2;
    grdColumn->setAttribute(Qt::WA_InputMethodEnabled, ime);
    if (TzqInplaceEditor* editor = grdColumn->InplaceEditor())
        editor->setAttribute(Qt::WA_InputMethodEnabled, ime);
    // Makes Qt ask the focused widget again whether it accepts an input method.
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// Names and types are typed in capitals unless lower-case names are in use. A newly opened editor
// has to receive the input method setting itself, since grdColumnInputMethod may have run before
// it existed.
void TfrmTable::grdColumnShowEditor(int col, TzqInplaceEditor* editor)
{
    SetEditorUpperCase(editor, (col == 0 || col == 1) && !UseLowerName());
    editor->setAttribute(Qt::WA_InputMethodEnabled, col != 1 && col != 2);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// Follows the typing in a cell. Text in the last of five rows, row 4, extends the grid to six,
// with row 5 as the new empty one; deleting text there adds nothing.
void TfrmTable::grdColumnSetEditText(int col, int row, const QString& value)
{
    if (!value.isEmpty() && row == grdColumn->RowCount() - 1) {
        // The typed row is a new column; a new empty row follows it.
        grdColumn->SetRowCount(row + 2);
        for (int c = 0; c < grdColumn->ColCount(); ++c) {
            grdColumn->SetCells(c, row + 1, QString());
            grdColumn->SetObjects(c, row + 1, 0);
        }
        grdColumn->SetObjects(0, row, 0);
        // Text left selected would be replaced by the next key.
        if (TzqInplaceEditor* editor = grdColumn->InplaceEditor())
            editor->deselect();
        UpdateActions();
    }
    // The editor also stores text that was not changed. Comparing with the loaded cell keeps a
    // mere visit from marking the form as modified.
    if (Modified() || grdColumn->IsChangedCell(col, row))
        SetModified(true);
}

// Opens the larger editor for the default or the comment. No returned text means that the cell
// stays as it was, which differs from an empty text that clears it.
void TfrmTable::grdColumnEditButtonClick()
{
    const int col = grdColumn->Col();
    const int row = grdColumn->Row();
    if (col != 4 && col != 5)
        return;
    if (const std::optional<QString> text = MemoCellText(grdColumn, col, row)) {
        grdColumn->SetEditText(col, row, *text);
        SetModified(true);
    }
}

// ---------------------------------------------------------------------------------------------
// The tree of constraints, indexes and triggers

TzqTreeNode* TfrmTable::SelectedObject() const
{
    // The three headings are on level 0 and the objects on level 1. A heading, no selection or a
    // new table gives null, so callers need one test.
    TzqTreeNode* node = lstConst->Selected();
    return !IsNew() && node && node->Level() == 1 ? node : nullptr;
}

// Switches everything off and then on again where the selected node allows it. A heading allows
// just "new"; an object can also be opened and deleted.
void TfrmTable::popConstPopup()
{
    for (QAction* a : {mnuConstOpen, mnuConstDelete, mnuConstNew, mnuConstEnable, mnuConstDisable})
        a->setEnabled(false);
    mnuConstNew->setIcon(QIcon());
    TzqTreeNode* node = lstConst->Selected();
    if (IsNew() || !node)
        return;
    const int image = node->ImageIndex();
    if (node->Level() == 1) {
        mnuConstOpen->setEnabled(true);
        mnuConstDelete->setEnabled(true);
        const QString status = node->SubItems().value(2);
        // Each switch is offered unless the object is already in that state, so a status that is
        // neither of the two offers both. Indexes can be switched from 11g on, where it means
        // visible and invisible.
        if (image == ciTrigger || image == ciConstraint) {
            mnuConstEnable->setEnabled(status != u"ENABLED");
            mnuConstDisable->setEnabled(status != u"DISABLED");
        } else if ((image == ciIndex || image == ciInvisibleIndex) && OwnerForm()->DBVer >= 110000) {
            mnuConstEnable->setEnabled(status != u"VISIBLE");
            mnuConstDisable->setEnabled(status != u"INVISIBLE");
        }
    }
    mnuConstNew->setEnabled(true);
    // An invisible index shows the ordinary index picture here, since the new index is made from
    // the normal editor.
    mnuConstNew->setIcon(frmMain->imgMain.value(image == ciInvisibleIndex ? ciIndex : image));
}

// Indexes and triggers may belong to another schema, so they open under the owner kept in the
// node. A constraint belongs to its table and opens under the table's schema, on its definition.
void TfrmTable::mnuConstOpenClick()
{
    TzqTreeNode* node = SelectedObject();
    if (!node)
        return;
    const QString owner = node->SubItems().value(3);
    switch (node->ImageIndex()) {
    case ciIndex:
    case ciInvisibleIndex:
        OpenObject(OwnerForm(), 46, owner, node->Text(), zqOption.OpenMode, false, 0);
        break;
    case ciTrigger:
        OpenObject(OwnerForm(), 57, owner, node->Text(), zqOption.OpenMode, false, 0);
        break;
    case ciConstraint:
        OpenObject(OwnerForm(), 66, Schema(), node->Text(), omDefine, false, 0);
        break;
    default:
        break;
    }
}

// Works on a heading as well as on an object, because both carry the picture of their group. The
// name is passed empty, which opens a new object with this table filled in.
void TfrmTable::mnuConstNewClick()
{
    TzqTreeNode* node = lstConst->Selected();
    if (IsNew() || !node)
        return;
    TzqSession* owner = OwnerForm();
    const QString schema = Schema();
    const QString table = ObjectName();
    switch (node->ImageIndex()) {
    case ciIndex:
    case ciInvisibleIndex:
        TzqObjForm::OpenOrNothing([&] { return new TfrmIndex(owner, schema, {}, omDefine, table); });
        break;
    case ciTrigger:
        TzqObjForm::OpenOrNothing([&] { return new TfrmTrigger(owner, schema, {}, omDefine, table); });
        break;
    case ciConstraint:
        TzqObjForm::OpenOrNothing([&] { return new TfrmConst(owner, schema, {}, table); });
        break;
    default:
        break;
    }
}

// Finds the entry for the verb and the node's kind, asks, runs its statement and reloads the tree.
// Drop, enable and disable share this one path.
void TfrmTable::RunTreeAction(TTreeVerb verb)
{
    TzqTreeNode* node = SelectedObject();
    if (!node)
        return;
    const QString object = QuoteName(node->SubItems().value(3)) + QLatin1Char('.') + QuoteName(node->Text());
    const QString table = QuoteName(Schema()) + QLatin1Char('.') + QuoteName(ObjectName()) + QLatin1Char(' ');
    const QString name = QuoteName(node->Text());
    struct Action {
        TTreeVerb verb;
        int image;
        const char* question;
        QString sql;
        const char* done; // the information after a drop
    };
    // One entry for each allowed pair of verb and picture. Pairs that make no sense, such as
    // enabling an index that is already visible, are absent and do nothing. For indexes, enabling
    // and disabling change the visibility; constraints are reached through ALTER TABLE.
    const Action actions[] = {
        {tvDrop, ciIndex, "删除索引吗？", "DROP INDEX " + object, "已删除索引。"},
        {tvDrop, ciInvisibleIndex, "删除索引吗？", "DROP INDEX " + object, "已删除索引。"},
        {tvDrop, ciTrigger, "删除触发器吗？", "DROP TRIGGER " + object, "已经删除触发器。"},
        {tvDrop, ciConstraint, "删除制约吗？", "ALTER TABLE " + table + "DROP CONSTRAINT " + name, "制约已经被删除。"},
        {tvEnable, ciTrigger, "使触发器变为有效状态吗？", "ALTER TRIGGER " + object + " ENABLE", nullptr},
        {tvEnable, ciConstraint, "将制约设置成有效吗？", "ALTER TABLE " + table + "ENABLE CONSTRAINT " + name, nullptr},
        {tvEnable, ciInvisibleIndex, "将索引设置成有效吗？", "ALTER INDEX " + object + " VISIBLE", nullptr},
        {tvDisable, ciIndex, "将索引设置成无效吗？", "ALTER INDEX " + object + " INVISIBLE", nullptr},
        {tvDisable, ciTrigger, "将触发器设置成无效状态吗？", "ALTER TRIGGER " + object + " DISABLE", nullptr},
        {tvDisable, ciConstraint, "将制约设置成无效吗？", "ALTER TABLE " + table + "DISABLE CONSTRAINT " + name, nullptr},
    };
    for (const Action& a : actions) {
        if (a.verb != verb || a.image != node->ImageIndex())
            continue;
        // No is the default for a drop, Yes for enabling and disabling.
        const int defaultButton = verb == tvDrop ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
        if (MsgBox(QString::fromUtf8(a.question), MB_ICONQUESTION | MB_YESNO | defaultButton) != IDYES)
            return;
        // If the statement fails, the exception leaves here, before the success message and the
        // reload.
        OwnerForm()->ExecuteSQL(a.sql);
        if (a.done)
            MsgBox(QString::fromUtf8(a.done), MB_ICONINFORMATION);
        // The reload clears the tree, so node must not be used from here on.
        LoadConstTree();
        return;
    }
}

void TfrmTable::mnuConstDeleteClick()
{
    RunTreeAction(tvDrop);
}

void TfrmTable::mnuConstEnableClick()
{
    RunTreeAction(tvEnable);
}

void TfrmTable::mnuConstDisableClick()
{
    RunTreeAction(tvDisable);
}

// Schema and name are read when a report is chosen, not when the menu is built, so they fit the
// table shown at that time.
void TfrmTable::SetReportList()
{
    AddDefinitionReportEntries({mnuObject, popOutput}, rtTable, !IsNew(), [this](const QString& report) {
        RunDefinitionReport(this, report, ObjectName(), [this](const TListReportDef& def) {
            return TableReportDefinition(OwnerForm(), PrefixRule(), Schema(), ObjectName(), def);
        });
    });
}

void RegisterTableEditor()
{
    // The connection window's definition reports read the table without a window, its user
    // types prefixed as the script output prefixes them.
    TDefinitionReportWriter writer;
    // File writes a workbook of its own for each table into the folder; Sheet below adds a sheet
    // to a workbook the caller already has open.
    writer.File = [](TzqSession* owner, const QString& report, const QString& schema, const QString& name,
                     const QString& folder) {
        const TListReportDef def = ReadDefinitionReport(report);
        WriteDefinitionWorkbook(def, DefinitionTargetFile(folder, name), TableReportDefinition(owner, DefinitionPrefixRule(owner), schema, name, def));
    };
    writer.Sheet = [](TzqSession* owner, const QString& report, const QString& schema, const QString& name,
                      zq::TWorkbookWriter& book) {
        const TListReportDef def = ReadDefinitionReport(report);
        WriteDefinitionSheet(book, DefinitionOnTemplate(def), def, TableReportDefinition(owner, DefinitionPrefixRule(owner), schema, name, def));
    };
    RegisterDefinitionReportWriter(45, writer);

    // The script function is left empty here and filled in below, before the editor is registered.
    TzqEditorClass table{[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool,
                            int defTopRecord) {
                             return TzqObjForm::OpenOrNothing(
                                 [&] { return new TfrmTable(owner, schema, name, mode, defTopRecord); });
                         },
                         {}};
    // The index option is handed on as CopyIndex. For a copy it decides about the primary key's
    // storage, while separate index scripts are written just for the table itself.
    table.GetScript = [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                         const QString& newSchema, const QString& newName) {
        TfrmTable::GetScript(owner, schema, name, stream, newSchema, newName, ScriptOption.Index);
    };
    RegisterEditor(45, table);
}

#include "moc_ftable.cpp"
