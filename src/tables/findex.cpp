/*
 * Edits one index through a definition page and a storage page and turns what they show into
 * CREATE, ALTER or DROP statements. ReadDefinition fills the controls from the dictionary queries,
 * and SaveControls then records them as the baseline that NeedsRecreate compares with. Spec
 * gathers the controls into one record; the CREATE and ALTER makers add the storage frame's
 * clauses to it before handing it to the statement builders. FReadOwner and FReadTable remember
 * whose columns are listed, so leaving a name box without a change keeps the chosen index columns.
 */
#include "tables/findex.h"

#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "tables/zqindexsql.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Type code 46 is also the one RegisterIndexEditor registers and the table editor opens indexes
// with.
TObjEditorKind IndexKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("INDEX");
    kind.ObjType = 46;
    kind.GuiKey = QStringLiteral("INDEX");
    kind.ChangeBy = cbAlter;
    kind.EmptySchema = QStringLiteral("请输入SCHEMA名称。");
    kind.DeleteCaption = QStringLiteral("删除对象(&D)");
    kind.HasOutput = true;
    return kind;
}

// Joins the items in list order, so comparing two results also finds a changed order: A, B gives
// "A\nB" while B, A gives "B\nA". An empty list gives an empty text.
QString ListText(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items.join(QLatin1Char('\n'));
}

} // namespace

// Start comes last because the loading hooks, such as ResetControls, write into the controls that
// the two page calls create. FTableName is set before that too, since ResetControls shows it in
// the table box.
TfrmIndex::TfrmIndex(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                     const QString& TableName, TSourceMode mode)
    : TzqObjForm(AOwner, IndexKind(), Schema, ObjectName, mode, &FindOpen<TfrmIndex>), FTableName(TableName)
{
    setObjectName(QStringLiteral("frmIndex"));
    SetHelpContext(this, 10300);
    CreateDefinePage();
    AddStoragePage();
    resize(760, 520);
    Start(OpenMode);
}

// Builds the row of type and option boxes, the owner and table boxes and a stack with one page for
// each index kind, then connects them. The button handlers are shared with the two column lists.
void TfrmIndex::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    auto* top = new QGridLayout;
    page->addLayout(top);
    cmbIndexType = new TzqComboBox(tabDefine);
    cmbIndexType->setObjectName(QStringLiteral("cmbIndexType"));
    // Each entry carries its TIndexKind as data, and GetIndexType and ReadDefinition work with
    // that data instead of the position. The position counts in one place: ResetControls selects
    // entry 0, so the first entry is the starting kind.
    cmbIndexType->addItem(QStringLiteral("表索引"), int(ikTable));
    cmbIndexType->addItem(QStringLiteral("聚簇索引"), int(ikCluster));
    cmbIndexType->addItem(QStringLiteral("函数索引"), int(ikFunction));
    top->addWidget(new QLabel(QStringLiteral("TYPE"), tabDefine), 0, 0);
    top->addWidget(cmbIndexType, 0, 1);
    // These boxes report edits through WatchChanges. cmbIndexType is not passed to it, because its
    // handler cmbIndexTypeSelect sets the modified flag itself.
    auto check = [&](const char* name, const QString& caption, int col) {
        auto* box = new TzqCheckBox(caption, tabDefine);
        box->setObjectName(QLatin1String(name));
        top->addWidget(box, 0, col);
        WatchChanges(box);
        return box;
    };
    chkUnique = check("chkUnique", QStringLiteral("不能重复"), 2);
    chkBitmap = check("chkBitmap", QStringLiteral("位图"), 3);
    chkReverse = check("chkReverse", QStringLiteral("后退键"), 4);
    chkVisibility = check("chkVisibility", QStringLiteral("可见"), 5);
    lblTableName = new QLabel(QStringLiteral("TABLE"), tabDefine);
    lblTableName->setObjectName(QStringLiteral("lblTableName"));
    top->addWidget(lblTableName, 1, 0);
    // Editable, so a name can be typed without opening the list, and forced to upper case as
    // Oracle stores unquoted names.
    auto box = [&](const char* name) {
        auto* b = new TzqComboBox(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setEditable(true);
        b->SetCharCase(ecUpperCase);
        WatchChanges(b);
        return b;
    };
    cmbTableOwner = box("cmbTableOwner");
    FitFieldToName(cmbTableOwner);
    cmbTableName = box("cmbTableName");
    top->addWidget(cmbTableOwner, 1, 1, 1, 2);
    top->addWidget(cmbTableName, 1, 3, 1, 3);

    pagIndexType = new QStackedWidget(tabDefine);
    pagIndexType->setObjectName(QStringLiteral("pagIndexType"));
    page->addWidget(pagIndexType, 1);
    tabNormal = new QWidget(pagIndexType);
    tabNormal->setObjectName(QStringLiteral("tabNormal"));
    auto* normal = new QGridLayout(tabNormal);
    normal->addWidget(new QLabel(QStringLiteral("索引列"), tabNormal), 0, 0);
    normal->addWidget(new QLabel(QStringLiteral("表列"), tabNormal), 0, 2);
    lstIdxCol = new QListWidget(tabNormal);
    lstIdxCol->setObjectName(QStringLiteral("lstIdxCol"));
    lstTabCol = new QListWidget(tabNormal);
    lstTabCol->setObjectName(QStringLiteral("lstTabCol"));
    for (QListWidget* list : {lstIdxCol, lstTabCol})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& hint, int image) {
        auto* b = new QToolButton(tabNormal);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(frmMain->imgMain.value(image));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    connect(button("btnIns", QStringLiteral("添加"), 32), &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(button("btnDel", QStringLiteral("删除"), 33), &QToolButton::clicked, this, [this] { btnDelClick(); });
    buttons->addStretch();
    normal->addWidget(lstIdxCol, 1, 0);
    normal->addLayout(buttons, 1, 1);
    normal->addWidget(lstTabCol, 1, 2);
    ConnectColumnLists(lstTabCol, lstIdxCol, [this] { btnInsClick(); }, [this] { btnDelClick(); });
    pagIndexType->addWidget(tabNormal);
    // This page stays empty: the columns of a cluster index follow from the cluster key, so there
    // is nothing to choose.
    tabCluster = new QWidget(pagIndexType);
    tabCluster->setObjectName(QStringLiteral("tabCluster"));
    pagIndexType->addWidget(tabCluster);
    tabFunc = new QWidget(pagIndexType);
    tabFunc->setObjectName(QStringLiteral("tabFunc"));
    auto* func = new QVBoxLayout(tabFunc);
    func->setContentsMargins(0, 0, 0, 0);
    txtFunc = new TzqMemo(tabFunc);
    txtFunc->setObjectName(QStringLiteral("txtFunc"));
    func->addWidget(txtFunc);
    WatchChanges(txtFunc);
    pagIndexType->addWidget(tabFunc);

    // activated is sent for a choice by the user and not for setCurrentIndex. A kind set by
    // ResetControls or ReadDefinition therefore does not reach the handler, and SaveControls calls
    // it once the loading is done.
    connect(cmbIndexType, &QComboBox::activated, this, [this] { cmbIndexTypeSelect(); });
    // UNIQUE and BITMAP exclude each other.
    connect(chkUnique, &QCheckBox::clicked, this, [this] {
        if (chkUnique->isChecked())
            chkBitmap->setChecked(false);
    });
    // setChecked does not send clicked, so clearing the other box here cannot start that box's
    // handler in turn.
    connect(chkBitmap, &QCheckBox::clicked, this, [this] {
        if (chkBitmap->isChecked())
            chkUnique->setChecked(false);
    });
    RefillOnDropDown(cmbTableOwner, [this] { return Users(false); });
    // The names are fetched when the list opens, with the owner and index kind of that moment:
    // clusters for a cluster index, tables for the other kinds.
    RefillOnDropDown(cmbTableName, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, cmbTableOwner->currentText(),
                               GetIndexType() == ikCluster ? QStringLiteral("CLUSTER") : QStringLiteral("TABLE"));
        return names;
    });
    // A name can be picked (activated) or typed (editingFinished), and one change may send both.
    // The second call finds the name equal to FReadOwner or FReadTable and does nothing.
    connect(cmbTableOwner, &QComboBox::activated, this, [this] { Guarded([this] { cmbTableOwnerExit(); }); });
    connect(cmbTableOwner->lineEdit(), &QLineEdit::editingFinished, this, [this] { Guarded([this] { cmbTableOwnerExit(); }); });
    connect(cmbTableName, &QComboBox::activated, this, [this] { Guarded([this] { cmbTableNameExit(); }); });
    connect(cmbTableName->lineEdit(), &QLineEdit::editingFinished, this, [this] { Guarded([this] { cmbTableNameExit(); }); });
}

// Works with a temporary editor in text mode, which lives just long enough to write its script to
// the stream.
void TfrmIndex::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmIndex editor(AOwner, Schema, ObjectName, omDefine, {}, smText);
    editor.WriteScript(Stream);
}

// An index has no data page, so a request for data opens the definition. Modes other than these
// three give no page of their own.
QWidget* TfrmIndex::StartPage(TOpenMode mode) const
{
    return mode == omDefine || mode == omData ? tabDefine : mode == omSource ? tabSource : nullptr;
}

void TfrmIndex::GetIndexedTable(QString& Schema, QString& TableName) const
{
    Schema = cmbTableOwner->currentText();
    TableName = cmbTableName->currentText();
}

// The test covers index -1, which setCurrentIndex leaves when findData does not find a kind.
int TfrmIndex::GetIndexType() const
{
    return cmbIndexType->currentIndex() < 0 ? 0 : cmbIndexType->currentData().toInt();
}

// The texts are set here and the values bound later by OpenQuery: schema and index name for
// qryIndex and qryIdxCol, the column name as a third value for qryIdxExp, and the table's owner
// and name for qryTabCol.
void TfrmIndex::PrepareQueries()
{
    qryIndex = CreateQuery();
    qryIndex->SetSQL(IndexQuerySQL(OwnerForm()->DBVer, OwnerForm()->DBAMODE));
    qryTabCol = CreateQuery();
    qryTabCol->SetSQL(IndexTableColumnsSQL());
    qryIdxCol = CreateQuery();
    qryIdxCol->SetSQL(IndexColumnsSQL());
    qryIdxExp = CreateQuery();
    qryIdxExp->SetSQL(IndexExpressionSQL());
}

// Puts the controls into the state of a new index, visible and without options; for an existing
// one ReadDefinition then overwrites them.
void TfrmIndex::ResetControls()
{
    cmbIndexType->setCurrentIndex(0);
    chkUnique->setChecked(false);
    chkBitmap->setChecked(false);
    chkReverse->setChecked(false);
    chkVisibility->setChecked(true);
    cmbTableOwner->setEditText(Schema());
    cmbTableName->setEditText(FTableName);
    lstIdxCol->clear();
    txtFunc->clear();
    fraStorage->Init(Schema(), ObjectName());
    // A new index opened from a table already has its table name, so the columns are listed at
    // once. With an empty name, or one equal to FReadTable, the handler reads nothing.
    if (IsNew())
        cmbTableNameExit();
}

// Reads the index row, then the table's columns, then the index's own columns or expressions. The
// field numbers follow the column order of IndexQuerySQL, so the two have to change together: 0 to
// 2 classify the index, 3 and 4 name its table and 19 is the visibility.
void TfrmIndex::ReadDefinition()
{
    OpenQuery(qryIndex, {Schema(), ObjectName()});
    TQueryCloser closer{qryIndex};
    // A missing index gives no row; this is settled before a field is read.
    if (qryIndex->Eof())
        NotFound();
    auto field = [this](int i) { return qryIndex->Fields(i)->AsString(); };
    const TIndexClass kind = ClassifyIndex(field(1), field(2), field(0));
    cmbIndexType->setCurrentIndex(cmbIndexType->findData(int(kind.Kind)));
    chkUnique->setChecked(kind.Unique);
    chkBitmap->setChecked(kind.Bitmap);
    chkReverse->setChecked(kind.Reverse);
    cmbTableOwner->setEditText(field(3));
    cmbTableName->setEditText(field(4));
    // The frame reads its values through the same accessor, from field 5 on, so this has to happen
    // while qryIndex is still open.
    fraStorage->ShowIndexAttributes(field, 5);
    chkVisibility->setChecked(field(19) == u"VISIBLE");
    qryIndex->Close();
    fraStorage->ShowDefine();

    // LoadTableColumns also empties lstIdxCol, so it must run before the index's columns are added
    // below.
    LoadTableColumns();
    if (kind.Kind == ikCluster)
        return;
    OpenQuery(qryIdxCol, {Schema(), ObjectName()});
    TQueryCloser colCloser{qryIdxCol};
    QStringList columns, expressions;
    // An ordinary index lists its column names as they are. A function index gets one line for
    // each part: over UPPER(NAME) and ID, Oracle reports a column such as SYS_NC00005$ and ID, and
    // the memo shows UPPER("NAME") and then "ID".
    for (; !qryIdxCol->Eof(); qryIdxCol->Next()) {
        const QString column = qryIdxCol->Fields(0)->AsString();
        if (kind.Kind == ikTable) {
            columns << column;
        } else if (!column.contains(u"SYS_NC")) {
            expressions << QLatin1Char('"') + column + QLatin1Char('"');
        } else {
            // A system-generated column stands for an expression.
            OpenQuery(qryIdxExp, {Schema(), ObjectName(), column});
            if (!qryIdxExp->Eof())
                expressions << qryIdxExp->Fields(0)->AsString() +
                                   (qryIdxExp->Fields(1)->AsString() == u"DESC" ? QStringLiteral(" DESC") : QString());
            // Closed inside the loop, so that the next generated column opens the query with its
            // own name.
            qryIdxExp->Close();
        }
    }
    lstIdxCol->addItems(columns);
    if (kind.Kind == ikFunction)
        txtFunc->setText(expressions.join(QLatin1Char('\n')));
}

// First brings page, label and enabled boxes in line with the loaded kind, then records the
// baseline for IsChanged and NeedsRecreate. Controls filled after this point would count as
// edited.
void TfrmIndex::SaveControls()
{
    // Invisible indexes exist from Oracle 11g, a DBVer of 110000 or more; below that the box is
    // hidden.
    chkVisibility->setVisible(OwnerForm()->DBVer > 109999);
    cmbIndexTypeSelect();
    for (TzqCheckBox* box : {chkUnique, chkBitmap, chkReverse, chkVisibility})
        box->Save();
    for (TzqComboBox* box : {cmbIndexType, cmbTableOwner, cmbTableName})
        box->Save();
    fraStorage->Save();
    FlstIdxColSave = ListText(lstIdxCol);
    FtxtFuncSave = txtFunc->text();
}

// Lists the columns of the table now named and remembers which table that was. The chosen index
// columns are dropped, since they belong to the table listed before.
void TfrmIndex::LoadTableColumns()
{
    lstTabCol->clear();
    FReadOwner = cmbTableOwner->currentText();
    FReadTable = cmbTableName->currentText();
    lstTabCol->addItems(ReadColumn(qryTabCol, {FReadOwner, FReadTable}));
    lstIdxCol->clear();
}

// Acts on a changed owner while the table box is still empty: the lists of the earlier table go
// and the new owner is remembered. A filled table box is left to cmbTableNameExit.
void TfrmIndex::cmbTableOwnerExit()
{
    if (cmbTableOwner->currentText() != FReadOwner && !cmbTableOwner->IsNull() && cmbTableName->IsNull()) {
        LoadTableColumns();
        fraStorage->ShowLocalPartInit();
    }
}

// The comparison with FReadTable matters: without it, merely leaving the box would run
// LoadTableColumns and lose the index columns chosen so far.
void TfrmIndex::cmbTableNameExit()
{
    if (cmbTableName->currentText() != FReadTable && !cmbTableOwner->IsNull() && !cmbTableName->IsNull()) {
        LoadTableColumns();
        fraStorage->ShowLocalPartInit();
    }
}

// Shows the page of the chosen kind, with the column lists for anything that is neither cluster
// nor function. The label text also opens CheckInput's message about a missing name.
void TfrmIndex::cmbIndexTypeSelect()
{
    const int kind = GetIndexType();
    pagIndexType->setCurrentWidget(kind == ikCluster ? tabCluster : kind == ikFunction ? tabFunc : tabNormal);
    lblTableName->setText(kind == ikCluster ? QStringLiteral("CLUSTER") : QStringLiteral("TABLE"));
    // A cluster index takes none of these options. The boxes are greyed but keep their ticks,
    // which come back into use when another kind is chosen.
    for (TzqCheckBox* box : {chkUnique, chkBitmap, chkReverse})
        box->setEnabled(kind != ikCluster);
    SetModified(true);
}

void TfrmIndex::btnInsClick()
{
    // Selected table columns, top to bottom, each once.
    if (CopyListItems(lstTabCol, lstIdxCol, true))
        SetModified(true);
}

void TfrmIndex::btnDelClick()
{
    if (DeleteSelectedItems(lstIdxCol))
        SetModified(true);
}

QString TfrmIndex::IndexColumnsText() const
{
    return ListText(lstIdxCol);
}

// Decides whether the index has to be created anew or can be altered. New indexes, script text,
// the source page and storage changes that the frame reports as needing a CREATE are settled
// first, then the controls are compared with the baseline.
bool TfrmIndex::NeedsRecreate()
{
    if (IsNew() || SourceMode != smShow || OnPage(tabSource) || fraStorage->IsCreate())
        return true;
    for (TzqComboBox* box : {cmbIndexType, cmbTableOwner, cmbTableName})
        if (box->IsChanged())
            return true;
    // Visibility is left out on purpose: it can be switched by ALTER INDEX, and MakeAlterSQL gets
    // it through VisibleChanged.
    for (TzqCheckBox* box : {chkUnique, chkBitmap, chkReverse})
        if (box->IsChanged())
            return true;
    return IndexColumnsText() != FlstIdxColSave || txtFunc->text() != FtxtFuncSave;
}

// Copies the page's state without the storage clauses; MakeCreateSQL and MakeAlterSQL each add the
// ones they need.
TIndexSpec TfrmIndex::Spec() const
{
    TIndexSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.IsNew = IsNew();
    spec.Kind = TIndexKind(GetIndexType());
    spec.Unique = chkUnique->isChecked();
    spec.Bitmap = chkBitmap->isChecked();
    spec.Reverse = chkReverse->isChecked();
    spec.Visible = chkVisibility->isChecked();
    spec.VisibleChanged = chkVisibility->IsChanged();
    spec.DBVer = OwnerForm()->DBVer;
    spec.TableOwner = cmbTableOwner->currentText();
    spec.TableName = cmbTableName->currentText();
    for (int i = 0; i < lstIdxCol->count(); ++i)
        spec.Columns << lstIdxCol->item(i)->text();
    spec.Expressions = txtFunc->text();
    spec.Prefix = PrefixRule();
    return spec;
}

void TfrmIndex::MakeCreateSQL(QStringList& Lines)
{
    TIndexSpec spec = Spec();
    // A new index gets the frame's clauses too: the frame is initialised for it.
    fraStorage->GetSourceCreate(spec.StorageCreate);
    IndexCreateSQL(spec, Lines);
}

// The frame delivers two separate lists, the storage clauses and the partition statements, and
// both must be in the record before the text is built.
void TfrmIndex::MakeAlterSQL(QStringList& Lines)
{
    TIndexSpec spec = Spec();
    fraStorage->GetSourceAlterN(spec.StorageAlterN);
    fraStorage->GetSourceAlterP(spec.StorageAlterP);
    IndexAlterSQL(spec, Lines);
}

void TfrmIndex::MakeDropSQL(QStringList& Lines)
{
    IndexDropSQL(Schema(), ObjectName(), Lines);
}

QString TfrmIndex::DeleteSQL() const
{
    return IndexDropStatement(Schema(), ObjectName());
}

// A shortcut or toolbar button can start an action while a name box still has the focus, before
// editingFinished is sent. The handler is run here so that the lists match the typed name. The
// focus may be on the box or on a child of it, hence the two tests.
void TfrmIndex::CommitActiveControl()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == cmbTableOwner || cmbTableOwner->isAncestorOf(focused)))
        cmbTableOwnerExit();
    else if (focused && (focused == cmbTableName || cmbTableName->isAncestorOf(focused)))
        cmbTableNameExit();
}

// The checks concern the definition page alone. The name comes first, and the label tells which
// name is missing, TABLE or CLUSTER; a cluster index needs nothing further.
void TfrmIndex::CheckInput()
{
    if (!OnPage(tabDefine))
        return;
    if (cmbTableName->IsNull())
        Fail(cmbTableName, lblTableName->text() + QStringLiteral("请输入名字。"));
    if (GetIndexType() == ikTable && lstIdxCol->count() == 0)
        Fail(lstIdxCol, QStringLiteral("请指定索引列。"));
    if (GetIndexType() == ikFunction && TrimBlanks(txtFunc->text()).isEmpty())
        Fail(txtFunc, QStringLiteral("请指定函数列。"));
}

// The first function opens an editor window and the second writes a script. The script function
// ignores the target schema and name, so an index is scripted under its own name.
void RegisterIndexEditor()
{
    RegisterEditor(46, {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing([&] { return new TfrmIndex(owner, schema, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmIndex::GetScript(owner, schema, name, stream); }});
}

#include "moc_findex.cpp"
