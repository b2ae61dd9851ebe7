/*
 * Edits one table constraint (primary key, unique key, foreign key or check) in a form and
 * produces its DDL. ReadDefinition fills the controls from dictionary queries, and MakeCreateSQL
 * collects them into a TConstSpec from which the script is written. Compile changes an existing
 * constraint by a drop followed by an add; SaveControls therefore keeps the add of the loaded
 * state, which RestoreDropped runs if the new one fails. The primary and unique sheets share one
 * column panel that ShowSheet moves between them. Scripts for other callers come from the same
 * form created in text mode.
 */
#include "tables/fconst.h"

#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "tables/zqconstsql.h"
#include "tables/zqindexsql.h"
#include "frames/zqcolumngrid.h"
#include "tables/zqtablequery.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TObjEditorKind ConstKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("CONSTRAINT");
    // Has to equal the number RegisterConstraintEditor registers this form under; Compile passes
    // it on with the DDL run.
    kind.ObjType = 66;
    kind.GuiKey = QStringLiteral("CONST");
    kind.ChangeBy = cbRecreate;
    kind.AskReload = QStringLiteral("取消所有的变更？");
    kind.EmptySchema = QStringLiteral("请输入SCHEMA名称。");
    return kind;
}

bool Focused(const QWidget* box)
{
    // In an editable combo box the focus sits on the inner line edit, so a focused descendant
    // counts as the box itself.
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == box || box->isAncestorOf(focused));
}

} // namespace

TfrmConst::TfrmConst(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, const QString& TableName,
                     TSourceMode mode)
    : TzqObjForm(AOwner, ConstKind(), Schema, ObjectName, mode, &FindOpen<TfrmConst>), FTableName(TableName)
{
    setObjectName(QStringLiteral("frmConst"));
    SetHelpContext(this, 12100);
    // Every change drops and adds the constraint: there is no source page.
    pagObject->removeTab(pagObject->indexOf(tabSource));
    CreateDefinePage();
    AddStoragePage();
    resize(680, 480);
    // Stays last: the methods that load a constraint write straight into the controls created
    // above.
    Start(omDefine);
}

void TfrmConst::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    // Holds the table and the type together so that ChangedIsNew can lock both with one call. The
    // enabled box is placed outside it and can still be changed on an existing constraint.
    pnlObj = new QWidget(tabDefine);
    pnlObj->setObjectName(QStringLiteral("pnlObj"));
    auto* top = new QHBoxLayout(pnlObj);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("TABLE"), pnlObj));
    cmbTableName = new TzqComboBox(pnlObj);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    cmbTableName->SetCharCase(ecUpperCase);
    cmbTableName->setMinimumWidth(180);
    top->addWidget(cmbTableName, 1);
    top->addWidget(new QLabel(QStringLiteral("TYPE"), pnlObj));
    cmbConstType = new QComboBox(pnlObj);
    cmbConstType->setObjectName(QStringLiteral("cmbConstType"));
    // The order is fixed: an item's index is used as the constraint kind by cmbConstTypeChange and
    // set from it by ReadDefinition.
    cmbConstType->addItems({QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE KEY"), QStringLiteral("FOREIGN KEY"),
                            QStringLiteral("CHECK")});
    top->addWidget(cmbConstType);
    auto* head = new QHBoxLayout;
    head->addWidget(pnlObj, 1);
    chkEnabled = new TzqCheckBox(QStringLiteral("有效"), tabDefine);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    chkEnabled->setChecked(true);
    head->addWidget(chkEnabled);
    page->addLayout(head);

    pagType = new QStackedWidget(tabDefine);
    pagType->setObjectName(QStringLiteral("pagType"));
    page->addWidget(pagType, 1);
    auto sheet = [&](const char* name) {
        auto* w = new QWidget(pagType);
        w->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        pagType->addWidget(w);
        return w;
    };
    // The sheets must be created in the same order as the items of the type box, because SheetKind
    // returns the page index as the kind.
    tabPrimary = sheet("tabPrimary");
    tabUnique = sheet("tabUnique");
    tabForeign = sheet("tabForeign");
    tabCheck = sheet("tabCheck");
    // The panel is created once, on the primary sheet; the unique sheet stays empty until
    // ShowSheet moves the panel there.
    pnlIndex = CreateKeySheet(tabPrimary);
    tabPrimary->layout()->addWidget(pnlIndex);
    tabForeign->layout()->addWidget(CreateForeignSheet(tabForeign));
    txtCheck = new TzqMemo(tabCheck);
    txtCheck->setObjectName(QStringLiteral("txtCheck"));
    tabCheck->layout()->addWidget(txtCheck);

    WatchChanges(cmbTableName);
    WatchChanges(chkEnabled);
    WatchChanges(txtCheck);
    // The names are fetched when the list drops down, so they follow the schema entered at that
    // moment.
    RefillOnDropDown(cmbTableName, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, Schema(), QStringLiteral("TABLE"));
        return names;
    });
    connect(cmbConstType, &QComboBox::activated, this, [this] { Guarded([this] { cmbConstTypeChange(); }); });
    // A pick and the end of typing both lead to the same method. When both signals arrive for one
    // change, the second call finds the table already read and returns.
    connect(cmbTableName, &QComboBox::activated, this, [this] { Guarded([this] { cmbTableNameExit(); }); });
    connect(cmbTableName->lineEdit(), &QLineEdit::editingFinished, this, [this] { Guarded([this] { cmbTableNameExit(); }); });
}

// Builds the column picker of the key sheets: the constraint's columns on the left, the table's
// columns on the right and the four move buttons between them.
QWidget* TfrmConst::CreateKeySheet(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlIndex"));
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("索引列"), panel), 0, 0);
    lblTabCol = new QLabel(QStringLiteral("表列"), panel);
    lblTabCol->setObjectName(QStringLiteral("lblTabCol"));
    grid->addWidget(lblTabCol, 0, 2);
    lstIdxCol = new QListWidget(panel);
    lstIdxCol->setObjectName(QStringLiteral("lstIdxCol"));
    lstTabCol = new QListWidget(panel);
    lstTabCol->setObjectName(QStringLiteral("lstTabCol"));
    for (QListWidget* list : {lstIdxCol, lstTabCol})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* tolInsDel = new QVBoxLayout;
    auto button = [&](const char* name, const QString& hint, int image, void (TfrmConst::*click)()) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(frmMain->imgMain.value(image));
        // The member pointer is captured by value, since the parameter no longer exists when the
        // button is clicked.
        connect(b, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
        tolInsDel->addWidget(b);
    };
    tolInsDel->addStretch();
    button("btnInsAll", QStringLiteral("全部追加"), 31, &TfrmConst::btnInsAllClick);
    button("btnIns", QStringLiteral("追加"), 32, &TfrmConst::btnInsClick);
    button("btnDel", QStringLiteral("删除"), 33, &TfrmConst::btnDelClick);
    button("btnDelAll", QStringLiteral("全部删除"), 34, &TfrmConst::btnDelAllClick);
    tolInsDel->addStretch();
    grid->addWidget(lstIdxCol, 1, 0);
    grid->addLayout(tolInsDel, 1, 1);
    grid->addWidget(lstTabCol, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    ConnectColumnLists(lstTabCol, lstIdxCol, [this] { btnInsClick(); }, [this] { btnDelClick(); });
    return panel;
}

QWidget* TfrmConst::CreateForeignSheet(QWidget* parent)
{
    auto* sheet = new QWidget(parent);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(sheet);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* boxes = new QGridLayout(panel);
    auto box = [&](const char* name, const QString& label, int col) {
        auto* b = new TzqComboBox(panel);
        b->setObjectName(QLatin1String(name));
        b->setEditable(true);
        b->SetCharCase(ecUpperCase);
        boxes->addWidget(new QLabel(label, panel), 0, col);
        boxes->addWidget(b, 1, col);
        WatchChanges(b);
        // All three boxes share this handler. It looks at the schema and the index only, so
        // another table alone does not rebuild the column grid.
        connect(b, &QComboBox::activated, this, [this] { Guarded([this] { cmbRefSchemaExit(); }); });
        connect(b->lineEdit(), &QLineEdit::editingFinished, this, [this] { Guarded([this] { cmbRefSchemaExit(); }); });
        return b;
    };
    cmbRefSchema = box("cmbRefSchema", QStringLiteral("SCHEMA"), 0);
    cmbRefTable = box("cmbRefTable", QStringLiteral("TABLE"), 1);
    cmbRefIndex = box("cmbRefIndex", QStringLiteral("INDEX"), 2);
    RefillOnDropDown(cmbRefSchema, [this] {
        QStringList users = Users(false);
        users.sort();
        return users;
    });
    RefillOnDropDown(cmbRefTable, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, cmbRefSchema->currentText(), QStringLiteral("TABLE"));
        return names;
    });
    RefillOnDropDown(cmbRefIndex, [this] {
        QStringList names;
        // Schema and table are read from the boxes at drop-down time, so the list offers the
        // indexes for what is entered there now.
        TADQuery* q = OwnerForm()->OpenSQL(ReferencedIndexesSQL(), {cmbRefSchema->currentText(), cmbRefTable->currentText()});
        TQueryCloser closer{q};
        for (; !q->Eof(); q->Next())
            names << q->Fields(0)->AsString();
        return names;
    });

    rdoDeleteAction = new QGroupBox(QStringLiteral("主体删除时的动作"), panel);
    rdoDeleteAction->setObjectName(QStringLiteral("rdoDeleteAction"));
    auto* radios = new QHBoxLayout(rdoDeleteAction);
    grpDeleteAction = new QButtonGroup(rdoDeleteAction);
    const QStringList items{QStringLiteral("连锁(CASCADE)"), QStringLiteral("NULL(SET NULL)"),
                            QStringLiteral("不做处理(NO ACTION)")};
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], rdoDeleteAction);
        // The ids 0 to 2 are the item numbers that DeleteAction returns and SetDeleteAction
        // expects, so the order of the texts matters.
        grpDeleteAction->addButton(radio, i);
        radios->addWidget(radio);
    }
    grpDeleteAction->button(0)->setChecked(true);
    // This signal comes from clicks only, not from setChecked, so loading a delete rule does not
    // count as a change by the user.
    connect(grpDeleteAction, &QButtonGroup::idClicked, this, [this] { OnChange(); });
    boxes->addWidget(rdoDeleteAction, 0, 3, 2, 1);
    layout->addWidget(panel);

    grdForeign = new TzqStringGrid(sheet);
    grdForeign->setObjectName(QStringLiteral("grdForeign"));
    grdForeign->SetColCount(2);
    grdForeign->SetFixedCols(0);
    grdForeign->SetFixedRows(1);
    // Row 0 is the header; the grid keeps at least one row below it, even when no key is chosen.
    grdForeign->SetRowCount(2);
    grdForeign->SetDefaultColWidth(200);
    grdForeign->SetDefaultRowHeight(18);
    grdForeign->SetHeader({QStringLiteral("参照目标项目名"), QStringLiteral("表的项目名")});
    grdForeign->SetOptions(goEditing | goTabs | goColSizing);
    grdForeign->SetGridMode(geAccess);
    grdForeign->SetEditStyles(1, geDropList);
    layout->addWidget(grdForeign, 1);
    connect(grdForeign, &TzqStringGrid::OnGetPickListitems, this, [this](int col, int, QStringList& items) {
        if (col != 1)
            return;
        // The list lives on the key sheets but serves here as well: SaveControls and a change of
        // table fill it whatever the kind is.
        for (int i = 0; i < lstTabCol->count(); ++i)
            items << lstTabCol->item(i)->text();
    });
    connect(grdForeign, &TzqStringGrid::OnSelectCell, this,
            [this](int col, int row, bool&) { grdForeignSelectCell(col, row); });
    connect(grdForeign, &TzqStringGrid::OnDrawCell, this,
            [this](int col, int row, QPainter* painter, const QRect& rect, QStyle::State) {
                grdForeignDrawCell(col, row, painter, rect);
            });
    connect(grdForeign, &TzqStringGrid::OnSetEditText, this, [this] { OnChange(); });
    return sheet;
}

void TfrmConst::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    // The table name can be left empty, since ReadDefinition takes it from the dictionary by
    // schema and constraint name.
    TfrmConst editor(AOwner, Schema, ObjectName, {}, smText);
    editor.WriteScript(Stream);
}

void TfrmConst::GetStorageScript(TzqForm* AOwner, const QString& Schema, const QString& ObjectName, QStringList& S)
{
    // S is appended to in the very last step, so an abort on the way leaves it as it was.
    try {
        // Read as script text (no window, no message for a missing constraint), written as the
        // table's script is.
        TfrmConst editor(AOwner->OwnerForm(), Schema, ObjectName, {}, smText);
        // Switched after loading and before MakeCreateSQL, which passes the mode to
        // ConstUsingIndex and so lets it decide on the index clause.
        editor.SourceMode = AOwner->SourceMode;
        // Only primary and unique keys have an index clause to write; for the other kinds S is
        // left alone.
        if (!editor.IsKeySheet())
            return;
        QStringList lines;
        editor.MakeCreateSQL(lines);
        RemoveEmptyLines(lines);
        S << UsingIndexLines(lines);
    } catch (const EAbort&) {
    }
}

QWidget* TfrmConst::StartPage(TOpenMode) const
{
    return tabDefine;
}

void TfrmConst::GetIndexedTable(QString& Schema, QString& TableName) const
{
    // The parameter hides the method of the same name, hence the explicit this.
    Schema = this->Schema();
    TableName = cmbTableName->currentText();
}

void TfrmConst::PrepareQueries()
{
    qryConst = CreateQuery();
    qryConst->SetSQL(ConstQuerySQL());
    qryIndex = CreateQuery();
    qryIndex->SetSQL(ConstIndexSQL(OwnerForm()->DBVer, OwnerForm()->DBAMODE));
    qryTabCol = CreateQuery();
    qryTabCol->SetSQL(IndexTableColumnsSQL());
    // One query with two uses: given the constraint's own name it lists the key's columns, given a
    // referenced key's name it lists the columns a foreign key points to.
    qryIdxCol = CreateQuery();
    qryIdxCol->SetSQL(RefColumnsSQL());
}

void TfrmConst::Presets()
{
    // An existing constraint gets its values from ReadDefinition instead.
    if (!ObjectName().isEmpty())
        return;
    cmbRefSchema->setEditText(Schema());
    cmbConstType->setCurrentIndex(ckPrimary);
    // Setting the index in code does not emit activated, so the sheet has to be switched
    // explicitly.
    ShowSheet(ckPrimary);
}

void TfrmConst::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    // The panel exists only once CreateDefinePage has run. It is locked for an existing constraint
    // because the drop statement takes the table name from this box: another name there would
    // address the wrong table.
    if (pnlObj)
        pnlObj->setEnabled(IsNew());
}

void TfrmConst::ResetControls()
{
    cmbTableName->setEditText(FTableName);
    lstTabCol->clear();
    lstIdxCol->clear();
    // MakeCreateSQL appends to the list it is given, so without this a reload would store the add
    // statement twice.
    FLoadedAdd.clear();
    // A new key's storage page starts from its table, so that it is written as an existing key's.
    if (IsNew())
        fraStorage->Init(Schema(), ObjectName());
}

void TfrmConst::ReadDefinition()
{
    OpenQuery(qryConst, {Schema(), ObjectName()});
    TQueryCloser closer{qryConst};
    if (qryConst->Eof())
        NotFound();
    cmbTableName->setEditText(qryConst->Fields(0)->AsString());
    fraStorage->Init(Schema(), ObjectName());
    const int kind = ConstKindOfType(qryConst->Fields(1)->AsString());
    // The fields are copied out here because qryConst is closed before the index and column
    // queries run.
    const QString refOwner = qryConst->Fields(3)->AsString();
    const QString refConstraint = qryConst->Fields(4)->AsString();
    const int deleteRule = DeleteRuleItem(qryConst->Fields(5)->AsString());
    chkEnabled->setChecked(qryConst->Fields(6)->AsString() == u"ENABLED");
    if (kind == ckCheck)
        txtCheck->setText(DecodeLong(qryConst->Fields(2)->Value(), OciClientVersion));
    qryConst->Close();

    if (kind == ckPrimary || kind == ckUnique) {
        {
            OpenQuery(qryIndex, {Schema(), ObjectName()});
            TQueryCloser indexCloser{qryIndex};
            // Without an index row the storage page keeps the values Init gave it.
            if (!qryIndex->Eof())
                fraStorage->ShowIndexAttributes([this](int i) { return qryIndex->Fields(i)->AsString(); }, 0);
        }
        fraStorage->ShowDefine();
        LoadConstColumns();
    } else if (kind == ckForeign) {
        SetDeleteAction(deleteRule);
        LoadForeignKey(refOwner, refConstraint);
    }
    // A negative kind leaves the type box and the sheet as they stand.
    if (kind >= 0) {
        cmbConstType->setCurrentIndex(kind);
        ShowSheet(kind);
    }
}

void TfrmConst::SaveControls()
{
    // Runs once the table box has its final text; the list also feeds the pick list of the foreign
    // key grid.
    LoadTableColumns();
    for (TzqComboBox* box : {cmbTableName, cmbRefSchema, cmbRefTable, cmbRefIndex})
        box->Save();
    chkEnabled->Save();
    fraStorage->Save();
    grdForeign->Save();
    // What puts the constraint back should the ADD of a change fail after its DROP.
    if (!IsNew() && SourceMode == smShow)
        MakeCreateSQL(FLoadedAdd);
}

// Fills the grid for a stored foreign key in two passes: first the referenced columns into column
// 0, then the table's own columns into column 1.
void TfrmConst::LoadForeignKey(const QString& refOwner, const QString& refConstraint)
{
    cmbRefSchema->setEditText(refOwner);
    cmbRefIndex->setEditText(refConstraint);
    grdForeign->Clear();
    int row = 1;
    {
        OpenQuery(qryIdxCol, {refOwner, refConstraint});
        TQueryCloser closer{qryIdxCol};
        for (; !qryIdxCol->Eof(); qryIdxCol->Next(), ++row) {
            cmbRefTable->setEditText(qryIdxCol->Fields(1)->AsString());
            grdForeign->SetCells(0, row, qryIdxCol->Fields(2)->AsString());
            grdForeign->SetCells(1, row, QString());
        }
    }
    // After the loop row is one past the last filled line, which is the row count including the
    // header: two columns leave it at 3. The minimum of 2 keeps one line under the header.
    grdForeign->SetRowCount(std::max(row, 2));
    // The own columns pair with the referenced ones by position.
    TADQuery* own = OwnerForm()->OpenSQL(ConstColumnsSQL(), {Schema(), cmbTableName->currentText(), ObjectName()});
    TQueryCloser ownCloser{own};
    for (int r = 1; !own->Eof(); own->Next(), ++r)
        grdForeign->SetCells(1, r, own->Fields(0)->AsString());
    // Recorded here because the grid was filled without FillReferencedKey. Otherwise the first
    // exit from one of the boxes would see a new key and blank the own columns just loaded.
    FGridKey = refOwner + QLatin1Char('.') + refConstraint;
    grdForeign->FocusCell(1, 1);
}

void TfrmConst::cmbRefSchemaExit()
{
    // Half a key cannot be looked up, so the grid stays unchanged until both parts are entered.
    if (cmbRefSchema->currentText().isEmpty() || cmbRefIndex->currentText().isEmpty())
        return;
    // Only another referenced key rebuilds the grid: leaving a box keeps the pairing made.
    const QString key = cmbRefSchema->currentText() + QLatin1Char('.') + cmbRefIndex->currentText();
    if (key == FGridKey)
        return;
    FGridKey = key;
    FillReferencedKey();
}

// Lists the columns of the newly chosen key and leaves the own columns empty, to be paired by the
// user; LoadForeignKey by contrast fills both sides.
void TfrmConst::FillReferencedKey()
{
    grdForeign->Clear();
    grdForeign->FocusCell(0, 1);
    int row = 1;
    {
        OpenQuery(qryIdxCol, {cmbRefSchema->currentText(), cmbRefIndex->currentText()});
        TQueryCloser closer{qryIdxCol};
        for (; !qryIdxCol->Eof(); qryIdxCol->Next(), ++row) {
            grdForeign->SetCells(0, row, qryIdxCol->Fields(2)->AsString());
            grdForeign->SetCells(1, row, QString());
        }
    }
    grdForeign->SetRowCount(std::max(row, 2));
    // No column was found. The remaining line is blanked, and with an empty column 0
    // grdForeignSelectCell does not let it be edited.
    if (row == 1) {
        grdForeign->SetCells(0, 1, QString());
        grdForeign->SetCells(1, 1, QString());
    }
    SetModified(true);
}

void TfrmConst::grdForeignSelectCell(int col, int row)
{
    // Only the own column can be edited, and only next to a referenced column, so that no name is
    // entered without a partner.
    const bool editable = col == 1 && !grdForeign->Cells(0, row).isEmpty();
    if (!editable)
        grdForeign->SetEditorMode(false);
    const TGridOptions options = grdForeign->Options();
    // goEditing applies to the whole grid, so it is set or cleared again for each cell selected.
    grdForeign->SetOptions(editable ? options | goEditing : options & ~TGridOptions(goEditing));
}

void TfrmConst::grdForeignDrawCell(int col, int row, QPainter* painter, const QRect& rect)
{
    if (col != 0)
        return;
    // The referenced columns are given by the key: drawn as fixed cells.
    painter->fillRect(rect, grdForeign->palette().color(QPalette::Button));
    painter->setPen(grdForeign->palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grdForeign->Cells(col, row));
}

int TfrmConst::DeleteAction() const
{
    // QButtonGroup returns -1 when nothing is checked; item 0 is used then.
    return std::max(0, grpDeleteAction->checkedId());
}

void TfrmConst::SetDeleteAction(int item)
{
    // The item must be one of the ids 0 to 2: for another number the group returns a null button.
    grpDeleteAction->button(item)->setChecked(true);
}

bool TfrmConst::IsKeySheet() const
{
    // Goes by the sheet shown, not by the type box, so a caller that has just set the box must
    // call ShowSheet first.
    return pagType->currentWidget() == tabPrimary || pagType->currentWidget() == tabUnique;
}

int TfrmConst::SheetKind() const
{
    return pagType->currentIndex();
}

void TfrmConst::ShowSheet(int kind)
{
    // Catches the -1 of a combo box without a selection as well as numbers past the last sheet.
    if (kind < ckPrimary || kind > ckCheck)
        return;
    pagType->setCurrentIndex(kind);
    // Adding the panel to the other sheet's layout also takes it out of the old one. Its lists
    // move along, so both key kinds work on the same two widgets.
    if (IsKeySheet())
        pagType->currentWidget()->layout()->addWidget(pnlIndex);
    pagObject->setTabVisible(pagObject->indexOf(tabStorage), IsKeySheet());
}

void TfrmConst::cmbConstTypeChange()
{
    ShowSheet(cmbConstType->currentIndex());
    // Both lists are read again, so column picks not yet compiled are replaced by the columns
    // stored under the constraint's name.
    if (IsKeySheet()) {
        LoadTableColumns();
        LoadConstColumns();
    }
    SetModified(true);
}

void TfrmConst::LoadTableColumns()
{
    lstTabCol->clear();
    // Remembers which table the list belongs to; cmbTableNameExit compares against it.
    FReadTable = cmbTableName->currentText();
    lstTabCol->addItems(ReadColumn(qryTabCol, {Schema(), FReadTable}));
}

void TfrmConst::LoadConstColumns()
{
    lstIdxCol->clear();
    // The 2 is the position of the column name in this query, the same field that LoadForeignKey
    // reads.
    lstIdxCol->addItems(ReadColumn(qryIdxCol, {Schema(), ObjectName()}, 2));
}

void TfrmConst::cmbTableNameExit()
{
    // For an unchanged table nothing is read, since that would throw away the column picks.
    // Nothing is read either while the schema or the table is empty.
    if (cmbTableName->currentText() == FReadTable || cmbSchema->IsNull() || cmbTableName->IsNull())
        return;
    LoadTableColumns();
    LoadConstColumns();
}

void TfrmConst::btnInsAllClick()
{
    // The last argument is the difference from btnInsClick: false copies the whole list, true the
    // selected lines. The form counts as modified only when the call reports a change.
    if (CopyListItems(lstTabCol, lstIdxCol, false))
        SetModified(true);
}

void TfrmConst::btnInsClick()
{
    if (CopyListItems(lstTabCol, lstIdxCol, true))
        SetModified(true);
}

void TfrmConst::btnDelClick()
{
    if (DeleteSelectedItems(lstIdxCol))
        SetModified(true);
}

void TfrmConst::btnDelAllClick()
{
    lstIdxCol->clear();
    SetModified(true);
}

// Brings in input that is still being typed. A shortcut or a tool button need not take the focus
// away, so the exit handler of the active box may not have run yet and is called here by hand.
void TfrmConst::CommitActiveControl()
{
    if (grdForeign->EditorMode() && grdForeign->InplaceEditor())
        grdForeign->InplaceEditor()->InputComplite();
    if (Focused(cmbTableName))
        cmbTableNameExit();
    else if (Focused(cmbRefSchema) || Focused(cmbRefTable) || Focused(cmbRefIndex))
        cmbRefSchemaExit();
}

void TfrmConst::MakeCreateSQL(QStringList& Lines)
{
    TWaitCursor wait(Qt::BusyCursor);
    TConstSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Table = cmbTableName->currentText();
    spec.Kind = TConstKind(SheetKind());
    spec.Enabled = chkEnabled->isChecked();
    spec.Check = txtCheck->text();
    // The sheets are read whether visible or not; spec.Kind states which kind of constraint the
    // values are meant for.
    for (int i = 0; i < lstIdxCol->count(); ++i)
        spec.Columns << lstIdxCol->item(i)->text();
    spec.RefSchema = cmbRefSchema->currentText();
    spec.RefTable = cmbRefTable->currentText();
    // Starts below the header. Entry i of RefColumns pairs with entry i of OwnColumns, so both are
    // appended for every row, blank cells included.
    for (int row = 1; row < grdForeign->RowCount(); ++row) {
        spec.RefColumns << grdForeign->Cells(0, row);
        spec.OwnColumns << grdForeign->Cells(1, row);
    }
    spec.DeleteAction = DeleteAction();
    spec.UsingIndex = ConstUsingIndex(SourceMode == smText, zqOption.ShowStorageSource,
                                      ScriptOption.Pct || ScriptOption.Trn || ScriptOption.TBS ||
                                          ScriptOption.Storage || ScriptOption.CacheLog);
    // The storage text is fetched only when an index clause will be written, so StorageCreate
    // stays empty for foreign keys and checks.
    if (IsKeySheet() && spec.UsingIndex)
        fraStorage->GetSourceCreate(spec.StorageCreate);
    spec.Prefix = PrefixRule();
    ConstCreateSQL(spec, Lines);
}

void TfrmConst::MakeDropSQL(QStringList& Lines)
{
    ConstDropSQL(Schema(), cmbTableName->currentText(), ObjectName(), Lines);
}

QString TfrmConst::DeleteSQL() const
{
    return ConstDropStatement(Schema(), cmbTableName->currentText(), ObjectName());
}

void TfrmConst::Compile()
{
    // Must come first, so that the tests and the script below see the value still being typed.
    CommitActiveControl();
    // The input is tested before anything runs, because the script for an existing constraint
    // begins with its drop.
    if (cmbTableName->IsNull())
        Fail(cmbTableName, QStringLiteral("请设置表。"));
    if (SheetKind() == ckForeign) {
        if (cmbRefSchema->IsNull())
            Fail(cmbRefSchema, QStringLiteral("请设置SCHEMA。"));
        if (cmbRefTable->IsNull())
            Fail(cmbRefTable, QStringLiteral("请设置母表。"));
        if (cmbRefIndex->IsNull())
            Fail(cmbRefIndex, QStringLiteral("请设置索引。"));
    }
    if (txtName->IsNull())
        Fail(txtName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        Fail(cmbSchema, Kind().EmptySchema);
    if (IsKeySheet() && lstIdxCol->count() == 0)
        Fail(lstIdxCol, QStringLiteral("请指定列。"));
    if (IsKeySheet())
        fraStorage->Check();

    // Taken before the run, since AfterRun sets the new flag to false.
    const bool existing = !IsNew();
    QStringList script;
    // The script is appended to in running order: drop and add for an existing constraint, the add
    // alone for a new one.
    if (existing)
        MakeDropSQL(script);
    MakeCreateSQL(script);
    TDDLRun run;
    run.Schema = Schema();
    run.ObjName = ObjectName();
    run.ObjType = Kind().ObjType;
    run.IsNew = !existing;
    // The ADD depends on the DROP before it: a failure stops the run there.
    run.LockErrorStop = existing;
    run.AfterRun = [this] {
        SetIsNew(false);
        LoadDefinition();
    };
    // A copy, because ResetControls clears FLoadedAdd when the definition is loaded again.
    const QStringList loadedAdd = FLoadedAdd;
    if (RunDDLScript(OwnerForm(), script, run) == drStopped && existing)
        RestoreDropped(loadedAdd);
}

void TfrmConst::RestoreDropped(const QStringList& add)
{
    if (add.isEmpty())
        return;
    {
        // The dictionary is asked whether the constraint is still there, as the stop alone does
        // not tell which of the two statements failed. The block closes the query before the old
        // add is run.
        OpenQuery(qryConst, {Schema(), ObjectName()});
        TQueryCloser closer{qryConst};
        if (!qryConst->Eof())
            return; // the DROP did not run
    }
    try {
        OwnerForm()->ExecuteSQL(add, false);
    } catch (const EAbort&) {
        // Passed on ahead of the general handler, so that an abort does not show the message about
        // a failed restore.
        throw;
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("约束已被删除，按原来的定义恢复失败。\r\n") + ErrorText(e), MB_ICONERROR);
        return;
    }
    // A warning even though the restore worked: the user's new definition is not in the database.
    MsgBox(QStringLiteral("新的定义未能添加，约束已按原来的定义恢复。"), MB_ICONWARNING);
}

void RegisterConstraintEditor()
{
    // Two entry points are registered: the first opens the editor window, the second writes the
    // constraint's script to a stream.
    RegisterEditor(66, {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode, bool, int) {
                            return TzqObjForm::OpenOrNothing([&] { return new TfrmConst(owner, schema, name); });
                        },
                        [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmConst::GetScript(owner, schema, name, stream); }});
}

#include "moc_fconst.cpp"
