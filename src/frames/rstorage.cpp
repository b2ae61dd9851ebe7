/*
 * Builds the storage settings frame of an object editor, loads an existing object's settings from
 * the dictionary into it, and turns its state into SQL. Init picks the queries, methods and
 * visible boxes for the object kind; ShowDefine then fills the pages and ends in the same method
 * switch a user's choice goes through. Save records the baseline. Checking and statement building
 * work on a plain snapshot taken by Spec, which pairs current values with saved ones, so no SQL
 * logic reads the widgets. Edits are passed to the owning editor as a modified mark.
 */
#include "frames/rstorage.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/ffldlist.h"
#include "frames/zqstoragedef.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <functional>

namespace {

const QStringList kUnits{QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")};
const QStringList kBufferPools{QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT")};

// A combo box that fills its list just before it drops down.
class TDropDownCombo : public TzqComboBox {
public:
    using TzqComboBox::TzqComboBox;
    // Called from showPopup before the base class opens the list, so the items it adds are already
    // there when the popup appears. An empty function leaves the box an ordinary combo.
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            Guarded([this] { OnDropDown(); });
        TzqComboBox::showPopup();
    }
};

TzqNumEdit* numEdit(QWidget* parent, int width = 50)
{
    auto* e = new TzqNumEdit(parent);
    e->setFixedWidth(width);
    return e;
}

TzqComboBox* listBox(QWidget* parent, const QStringList& items, int width = 60)
{
    auto* c = new TzqComboBox(parent);
    c->addItems(items);
    // Adding items to an empty combo box selects the first one, so the selection is taken back: a
    // box nobody has touched must read as empty, not as "MB" or "KEEP".
    c->setCurrentIndex(-1);
    c->setFixedWidth(width);
    return c;
}

// Makes an editable box, so a name that isn't in the list can still be typed. The caller supplies
// OnDropDown, which is why the concrete type is returned.
TDropDownCombo* nameBox(QWidget* parent)
{
    auto* c = new TDropDownCombo(parent);
    c->setEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMinimumWidth(140);
    return c;
}

// The text is set in every case and is what the button shows when the main form or the image is
// absent; only with an image does the button switch to the icon alone.
QToolButton* storageButton(QWidget* parent, const QString& hint, int image)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setText(hint);
    if (frmMain && !frmMain->imgMain.value(image).isNull()) {
        b->setIcon(frmMain->imgMain.value(image));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return b;
}

// The boxes of a segment's physical attributes, laid out in grid; the labels that hide with
// their boxes come back too.
struct TAttrBoxes {
    // Carries the boxes from BuildAttributes to its caller, which copies them into the frame's own
    // members. The widgets belong to their Qt parent, so the struct can be dropped afterwards.
    TzqNumEdit *PctFree, *PctUsed, *TrnInit, *TrnMax;
    TzqComboBox* TBS;
    TzqNumEdit* Init;
    TzqComboBox* InitUnit;
    TzqNumEdit* Next;
    TzqComboBox* NextUnit;
    TzqNumEdit *PctInc, *Min, *Max, *List, *ListG;
    TzqComboBox* BufPool;
    QLabel *PctUsedLabel, *PctUsedPct, *ListLabel, *ListGLabel, *BufPoolLabel;
};

// Lays out one set of attribute boxes in rows 0 to 6 and columns 0 to 9 of the grid. It is used
// twice, for the main segment and for the overflow segment, so both look alike. The caller may add
// its own controls from row 7 on.
TAttrBoxes BuildAttributes(QWidget* parent, QGridLayout* grid, const std::function<QStringList()>& tablespaces)
{
    TAttrBoxes b;
    auto label = [&](const QString& text, int row, int col, int colSpan = 1) {
        auto* l = new QLabel(text, parent);
        grid->addWidget(l, row, col, 1, colSpan);
        return l;
    };
    // Hands back the widget with its own type, so a box can be created, placed and stored in one
    // expression.
    auto put = [&](auto* w, int row, int col, int colSpan = 1) {
        grid->addWidget(w, row, col, 1, colSpan);
        return w;
    };
    label(QStringLiteral("空间用途"), 0, 0);
    label(QStringLiteral("空"), 0, 1);
    b.PctFree = put(numEdit(parent), 0, 2);
    label(QStringLiteral("%"), 0, 3);
    b.PctUsedLabel = label(QStringLiteral("使用"), 0, 4);
    b.PctUsed = put(numEdit(parent), 0, 5);
    b.PctUsedPct = label(QStringLiteral("%"), 0, 6);
    label(QStringLiteral("Tran数 初始"), 1, 0, 2);
    b.TrnInit = put(numEdit(parent), 1, 2);
    label(QStringLiteral("最大"), 1, 4);
    b.TrnMax = put(numEdit(parent), 1, 5);
    auto* tbs = nameBox(parent);
    // Clearing an editable box also wipes its text, and the first item added would become the
    // current one, so the typed text is kept aside and put back last. The list function is
    // captured by value because this handler outlives the call that built it.
    tbs->OnDropDown = [tbs, tablespaces] {
        const QString text = tbs->currentText();
        tbs->clear();
        tbs->addItems(tablespaces());
        tbs->setEditText(text);
    };
    label(QStringLiteral("表空间"), 2, 0);
    b.TBS = put(tbs, 2, 1, 5);
    label(QStringLiteral("扩展空间"), 3, 0);
    label(QStringLiteral("初始"), 3, 1);
    b.Init = put(numEdit(parent, 70), 3, 2);
    b.InitUnit = put(listBox(parent, kUnits), 3, 3);
    label(QStringLiteral("　追加"), 3, 4);
    b.Next = put(numEdit(parent, 70), 3, 5);
    b.NextUnit = put(listBox(parent, kUnits), 3, 6);
    label(QStringLiteral("増加率"), 3, 7);
    b.PctInc = put(numEdit(parent), 3, 8);
    label(QStringLiteral("%"), 3, 9);
    label(QStringLiteral("扩展空间数"), 4, 0);
    label(QStringLiteral("初始"), 4, 1);
    b.Min = put(numEdit(parent), 4, 2);
    label(QStringLiteral("　最大"), 4, 4);
    b.Max = put(numEdit(parent, 90), 4, 5);
    b.ListLabel = label(QStringLiteral("空列表数"), 5, 0);
    b.List = put(numEdit(parent), 5, 2);
    b.ListGLabel = label(QStringLiteral("组"), 5, 4);
    b.ListG = put(numEdit(parent), 5, 5);
    b.BufPoolLabel = label(QStringLiteral("缓冲池"), 6, 0);
    b.BufPool = put(listBox(parent, kBufferPools, 90), 6, 2, 2);
    return b;
}

// The box's item with that text, or none.
void SelectItem(QComboBox* box, const QString& text)
{
    // A text that isn't in the list also gives -1 from findText, so an unknown value leaves the
    // box with nothing chosen instead of keeping the previous choice.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

// Pairs the current text with the value from the last Save and with whether the box applies.
// isHidden() looks at the box's own flag; isVisible() would also be false for a box on a stacked
// page that isn't in front, and its value would then count as not shown.
TStorageField Field(const TzqNumEdit* e)
{
    return {e->text(), e->SaveValue(), !e->isHidden()};
}
TStorageField Field(const TzqStrEdit* e)
{
    return {e->text(), e->SaveValue(), !e->isHidden()};
}
TStorageField Field(const TzqComboBox* c)
{
    return {c->currentText(), c->SaveValue(), !c->isHidden()};
}
TStorageFlag Flag(const TzqCheckBox* c)
{
    // The saved state is compared with Qt::Checked, so a partially checked state counts as off.
    return {c->isChecked(), c->SaveValue() == Qt::Checked, !c->isHidden()};
}
TStorageFlag Flag(const TzqRadioButton* r)
{
    return {r->isChecked(), r->SaveValue(), !r->isHidden()};
}

// Copies the current and the saved rows, header row 0 included, so an index in the result equals
// the row number in the grid. The tag of a row is the number stored on its first cell by FillGrid.
void ReadGrid(const TzqStringGrid* grid, const std::vector<qintptr>& savedTags, TStorageGrid& out)
{
    const int rows = grid->RowCount();
    out.Rows.resize(size_t(rows));
    out.Tags.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        out.Rows[size_t(row)] = grid->Rows(row);
        out.Tags[size_t(row)] = grid->Objects(0, row);
    }
    const int saved = grid->SaveRowCount();
    out.SavedRows.resize(size_t(saved));
    for (int row = 0; row < saved; ++row)
        out.SavedRows[size_t(row)] = grid->SaveRows(row);
    out.SavedTags = savedTags;
    // Keeps SavedTags as long as SavedRows. Before the first Save the tag list is empty, and the
    // rows then get tag 0.
    out.SavedTags.resize(size_t(saved));
}

} // namespace

// Without a parent the frame stands directly in the owner. The owner is still kept separately,
// because the connection and the modified mark go through it wherever the frame is placed.
TfraStorage::TfraStorage(TzqForm* AOwner, QWidget* parent) : QWidget(parent ? parent : AOwner), FOwner(AOwner)
{
    setObjectName(QStringLiteral("fraStorage"));
    CreateControls();
}

void TfraStorage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The method panel.
    pnlStorageType = new QWidget(this);
    auto* method = new QHBoxLayout(pnlStorageType);
    method->setContentsMargins(4, 4, 4, 4);
    method->addWidget(new QLabel(QStringLiteral("保存方法"), pnlStorageType));
    // Starts empty; Init fills it, because the methods on offer depend on the object kind and the
    // database version.
    cmbStorageType = listBox(pnlStorageType, {}, 200);
    method->addWidget(cmbStorageType);
    chkCache = new TzqCheckBox(QStringLiteral("CACHE"), pnlStorageType);
    chkLogging = new TzqCheckBox(QStringLiteral("写REDO"), pnlStorageType);
    // Initial states like this one are set before the change signals are connected further down,
    // so building the frame doesn't mark the editor modified.
    chkLogging->setChecked(true);
    chkCompress = new TzqCheckBox(QStringLiteral("压缩"), pnlStorageType);
    chkCompress->hide();
    chkRowMovement = new TzqCheckBox(QStringLiteral("移动行"), pnlStorageType);
    for (QWidget* w : {static_cast<QWidget*>(chkCache), static_cast<QWidget*>(chkLogging),
                       static_cast<QWidget*>(chkCompress), static_cast<QWidget*>(chkRowMovement)})
        method->addWidget(w);
    method->addStretch();
    layout->addWidget(pnlStorageType);

    pagStorage = new QStackedWidget(this);
    layout->addWidget(pagStorage, 1);

    // The attribute page.
    tabDefault = new QWidget;
    tabDefault->setObjectName(QStringLiteral("tabDefault"));
    auto* attrs = new QGridLayout(tabDefault);
    auto label = [&](const QString& text) { return new QLabel(text, tabDefault); };
    const auto tablespaces = [this] { return Tablespaces(); };
    const TAttrBoxes main = BuildAttributes(tabDefault, attrs, tablespaces);
    // The two lists are matched by position alone. Many entries share a type, so swapping two of
    // them would still compile and would silently connect a member to the wrong box; keep both in
    // the same order when adding one.
    std::tie(txtPctFree, txtPctUsed, txtTrnInit, txtTrnMax, cmbTBS, txtInit, cmbInit, txtNext, cmbNext, txtPctInc, txtMin,
             txtMax, txtList, txtListG, cmbBufPool) =
        std::tuple{main.PctFree, main.PctUsed, main.TrnInit, main.TrnMax, main.TBS,     main.Init,  main.InitUnit, main.Next,
                   main.NextUnit, main.PctInc, main.Min,     main.Max,    main.List,    main.ListG, main.BufPool};
    std::tie(lblPctUsed, lblPctUsedPct, lblList, lblListG, lblBufPool) =
        std::tuple{main.PctUsedLabel, main.PctUsedPct, main.ListLabel, main.ListGLabel, main.BufPoolLabel};

    // The index-organized table's controls.
    chkMapping = new TzqCheckBox(QStringLiteral("映射表"), tabDefault);
    chkOverFlow = new TzqCheckBox(QStringLiteral("存在溢出段记忆空间"), tabDefault);
    txtPctThreshold = numEdit(tabDefault);
    // Two characters limit the percentage to 99 at most.
    txtPctThreshold->setMaxLength(2);
    lblPctThreshold = label(QStringLiteral("度量阀值"));
    lblPctThresholdPct = label(QStringLiteral("%"));
    // Row 7 is the first row BuildAttributes leaves free; the overflow group follows in row 8 over
    // the ten columns 0 to 9, and column 10 takes the spare width.
    attrs->addWidget(chkMapping, 7, 0, 1, 2);
    attrs->addWidget(chkOverFlow, 7, 2, 1, 3);
    attrs->addWidget(lblPctThreshold, 7, 5);
    attrs->addWidget(txtPctThreshold, 7, 6);
    attrs->addWidget(lblPctThresholdPct, 7, 7);
    grpOverFlow = new QGroupBox(QStringLiteral("溢出段记忆空间"), tabDefault);
    const TAttrBoxes ovf = BuildAttributes(grpOverFlow, new QGridLayout(grpOverFlow), tablespaces);
    std::tie(txtIOTPctFree, txtIOTPctUsed, txtIOTTrnInit, txtIOTTrnMax, cmbIOTTBS, txtIOTInit, cmbIOTInit, txtIOTNext,
             cmbIOTNext, txtIOTPctInc, txtIOTMin, txtIOTMax, txtIOTList, txtIOTListG, cmbIOTBufPool) =
        std::tuple{ovf.PctFree, ovf.PctUsed, ovf.TrnInit, ovf.TrnMax, ovf.TBS,   ovf.Init,  ovf.InitUnit, ovf.Next,
                   ovf.NextUnit, ovf.PctInc, ovf.Min,     ovf.Max,    ovf.List, ovf.ListG, ovf.BufPool};
    attrs->addWidget(grpOverFlow, 8, 0, 1, 10);
    attrs->setRowStretch(9, 1);
    attrs->setColumnStretch(10, 1);
    for (QWidget* w : {static_cast<QWidget*>(chkMapping), static_cast<QWidget*>(chkOverFlow),
                       static_cast<QWidget*>(txtPctThreshold), static_cast<QWidget*>(lblPctThreshold),
                       static_cast<QWidget*>(lblPctThresholdPct), static_cast<QWidget*>(grpOverFlow)})
        w->hide();
    // Matches the unticked overflow box. From here on chkOverFlowClick keeps these two in step
    // with it.
    txtPctThreshold->setEnabled(false);
    grpOverFlow->setEnabled(false);
    pagStorage->addWidget(tabDefault);

    // The partition page: partitions above, subpartitions below.
    tabPartition = new QWidget;
    tabPartition->setObjectName(QStringLiteral("tabPartition"));
    auto* partLayout = new QVBoxLayout(tabPartition);
    partLayout->setContentsMargins(0, 0, 0, 0);
    splPartition = new QSplitter(Qt::Vertical, tabPartition);
    partLayout->addWidget(splPartition);
    // Builds one half of the partition page. Both halves share the same handlers, and each
    // connection passes its own grid or key box, so the handlers can tell which half they serve.
    // The order of the returned tuple must match the std::tie calls below.
    auto makeSide = [&](bool sub) {
        auto* panel = new QWidget(splPartition);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(2, 2, 2, 2);
        auto* header = new QHBoxLayout;
        header->addWidget(new QLabel(QStringLiteral(" 项目名"), panel));
        auto* key = new TzqStrEdit(panel);
        key->SetCharCase(ecUpperCase);
        header->addWidget(key, 1);
        auto* field = storageButton(panel, QStringLiteral("项目一览"), 12);
        auto* ins = storageButton(panel, QStringLiteral("版本的追加"), 39);
        auto* del = storageButton(panel, QStringLiteral("版本的删除"), 40);
        header->addWidget(field);
        header->addWidget(ins);
        header->addWidget(del);
        v->addLayout(header);
        auto* grid = new TzqStringGrid(panel);
        v->addWidget(grid, 1);
        // Gives object names such as "btnPartIns" for the upper half and "btnSubPartIns" for the
        // lower one.
        const QString prefix = sub ? QStringLiteral("Sub") : QString();
        key->setObjectName(sub ? QStringLiteral("txtSubPartItem") : QStringLiteral("txtPartItem"));
        field->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("Field"));
        ins->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("PartIns"));
        del->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("PartDel"));
        grid->setObjectName(QStringLiteral("grd") + prefix + QStringLiteral("Partition"));
        connect(field, &QToolButton::clicked, this, [this, key] { Guarded([&] { btnFieldClick(key); }); });
        connect(ins, &QToolButton::clicked, this, [this, grid] { Guarded([&] { btnPartInsClick(grid); }); });
        connect(del, &QToolButton::clicked, this, [this, grid] { Guarded([&] { btnPartDelClick(grid); }); });
        connect(grid, &TzqStringGrid::OnSelectCell, this,
                [this, grid](int col, int row, bool& canSelect) { grdPartitionSelectCell(grid, col, row, canSelect); });
        connect(grid, &TzqStringGrid::OnDrawCell, this,
                [this, grid](int col, int row, QPainter* painter, const QRect& rect, QStyle::State) {
                    grdPartitionDrawCell(grid, col, row, painter, rect);
                });
        connect(grid, &TzqStringGrid::OnShowEditor, this,
                [this](TzqStringGrid* g, int col, int row, TzqInplaceEditor* editor) {
                    grdPartitionShowEditor(g, col, row, editor);
                });
        connect(grid, &TzqStringGrid::OnSetEditText, this,
                [this, grid](int col, int row, const QString& value) { grdPartitionSetEditText(grid, col, row, value); });
        return std::tuple{panel, key, field, ins, del, grid};
    };
    std::tie(pnlPartition, txtPartItem, btnField, btnPartIns, btnPartDel, grdPartition) = makeSide(false);
    std::tie(pnlSubPartition, txtSubPartItem, btnSubField, btnSubPartIns, btnSubPartDel, grdSubPartition) =
        makeSide(true);
    grdPartition->SetColCount(kPartitionCols);
    grdPartition->SetFixedCols(0);
    // The header plus one blank row, the smallest size the grid ever takes here; FillGrid and
    // btnPartDelClick keep to the same minimum.
    grdPartition->SetRowCount(2);
    grdPartition->SetFixedRows(1);
    grdPartition->SetHeader({QStringLiteral("分区名"), QStringLiteral("上限値"), QStringLiteral("PCTFREE"),
                             QStringLiteral("PCTUSED"), QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"),
                             QStringLiteral("表空间"), QStringLiteral("初始大小"), QStringLiteral("追加大小"),
                             QStringLiteral("初始数"), QStringLiteral("最大数"), QStringLiteral("増加率"),
                             QStringLiteral("空列表"), QStringLiteral("空组"), QStringLiteral("缓冲池")});
    grdPartition->SetEditStyles(pcTBS, gePickList);
    grdPartition->SetEditStyles(pcBufPool, geDropList);
    grdSubPartition->SetColCount(kSubPartitionCols);
    grdSubPartition->SetFixedCols(0);
    grdSubPartition->SetRowCount(2);
    grdSubPartition->SetFixedRows(1);
    grdSubPartition->SetHeader({QStringLiteral("分区名称"), QStringLiteral("子分区名称"), QStringLiteral("上限值"),
                                QStringLiteral("表空间")});
    grdSubPartition->SetEditStyles(scPartition, gePickList);
    grdSubPartition->SetEditStyles(scTBS, gePickList);
    for (TzqStringGrid* grid : {grdPartition, grdSubPartition}) {
        grid->SetOptions(goEditing | goColSizing);
        grid->SetGridMode(geAccess);
        grid->SetDefaultColWidth(80);
    }
    // Each grid gets its own pick list handler because the same column number means different
    // things in the two grids.
    connect(grdPartition, &TzqStringGrid::OnGetPickListitems, this,
            [this](int col, int row, QStringList& items) { grdPartitionGetPickListitems(col, row, items); });
    connect(grdSubPartition, &TzqStringGrid::OnGetPickListitems, this,
            [this](int col, int row, QStringList& items) { grdSubPartitionGetPickListitems(col, row, items); });
    pnlSubPartition->hide();
    // Handle 1 is the bar between the two panels. It stays dead until a composite method shows the
    // lower panel.
    splPartition->handle(1)->setEnabled(false);
    pagStorage->addWidget(tabPartition);

    // The cluster page.
    tabCluster = new QWidget;
    tabCluster->setObjectName(QStringLiteral("tabCluster"));
    auto* clusterLayout = new QVBoxLayout(tabCluster);
    auto* clusterRow = new QHBoxLayout;
    clusterRow->addWidget(new QLabel(QStringLiteral("聚簇"), tabCluster));
    auto* cluster = nameBox(tabCluster);
    // Reads the clusters of the current schema at each drop-down, unlike the tablespaces, which
    // are kept after one read. Without a connection the list is simply empty, and the typed name
    // stays in either case.
    cluster->OnDropDown = [this, cluster] {
        QStringList names;
        if (TzqSession* conn = Connection())
            conn->GetObject(names, FSchema, QStringLiteral("CLUSTER"));
        const QString text = cluster->currentText();
        cluster->clear();
        cluster->addItems(names);
        cluster->setEditText(text);
    };
    cmbCluster = cluster;
    // Lets eventFilter see the box lose the focus, which is when the column list is brought up to
    // date.
    cmbCluster->installEventFilter(this);
    clusterRow->addWidget(cmbCluster, 1);
    clusterLayout->addLayout(clusterRow);
    lstColumn = new TzqListView(tabCluster);
    lstColumn->AddColumn(QStringLiteral("项目名"), 140);
    lstColumn->AddColumn(QStringLiteral("类型"), 100);
    lstColumn->AddColumn(QStringLiteral("长度"), 60, Qt::AlignRight);
    lstColumn->AddColumn(QString(), 20);
    clusterLayout->addWidget(lstColumn, 1);
    pagStorage->addWidget(tabCluster);

    // The temporary table page.
    tabTemporary = new QWidget;
    tabTemporary->setObjectName(QStringLiteral("tabTemporary"));
    auto* tempLayout = new QVBoxLayout(tabTemporary);
    auto* duration = new QGroupBox(QStringLiteral("数据保持期间"), tabTemporary);
    auto* durationLayout = new QVBoxLayout(duration);
    rdoTransaction = new TzqRadioButton(QStringLiteral("提交后删除数据"), duration);
    rdoSession = new TzqRadioButton(QStringLiteral("会话结束后删除数据"), duration);
    durationLayout->addWidget(rdoTransaction);
    durationLayout->addWidget(rdoSession);
    tempLayout->addWidget(duration);
    tempLayout->addStretch();
    pagStorage->addWidget(tabTemporary);
    pagStorage->setCurrentWidget(tabDefault);

    // Every change marks the owner modified.
    for (TzqNumEdit* e : findChildren<TzqNumEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this] { OnChange(); });
    // findChildren only reaches widgets that already hang below the frame, so all pages must be in
    // the stack by now. A control added after this block would not mark the owner modified.
    for (TzqStrEdit* e : findChildren<TzqStrEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this] { OnChange(); });
    for (TzqComboBox* c : findChildren<TzqComboBox*>()) {
        // The method box has a handler of its own, connected below, which ends in OnChange itself
        // and can be silenced through FSwitching. Connected here as well, it would mark the owner
        // modified even while Init fills it.
        if (c == cmbStorageType)
            continue;
        connect(c, &QComboBox::currentTextChanged, this, [this] { OnChange(); });
    }
    for (TzqCheckBox* c : findChildren<TzqCheckBox*>())
        connect(c, &QCheckBox::toggled, this, [this] { OnChange(); });
    for (TzqRadioButton* r : findChildren<TzqRadioButton*>())
        connect(r, &QRadioButton::toggled, this, [this] { OnChange(); });
    // This box now has two handlers: the general one above and this one, which also enables or
    // disables the overflow controls.
    connect(chkOverFlow, &QCheckBox::toggled, this, [this] { chkOverFlowClick(); });
    // FSwitching is set while code refills or sets the box, so only a change made outside those
    // stretches runs the switch.
    connect(cmbStorageType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FSwitching)
            Guarded([this] { cmbStorageTypeChange(); });
    });
}

// Gives null when there is no owner. Some callers go on without a connection, for instance with
// version 0 or an empty list; those that run queries dereference it directly and need a live one.
TzqSession* TfraStorage::Connection() const
{
    return FOwner ? FOwner->OwnerForm() : nullptr;
}

void TfraStorage::OnChange()
{
    if (FOwner)
        FOwner->SetModified(true);
}

// Acts only when the name is filled in and differs from the one last listed, so moving through the
// box doesn't query again. The event itself is passed on to the base class in every case.
bool TfraStorage::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the cluster box lists the columns of a cluster it now names.
    if (watched == cmbCluster && e->type() == QEvent::FocusOut && !cmbCluster->IsNull() &&
        cmbCluster->currentText() != FListedCluster) {
        Guarded([this] { ShowClusterColumns(); });
    }
    return QWidget::eventFilter(watched, e);
}

QStringList TfraStorage::Tablespaces()
{
    // Read once: every letter typed into a partition's tablespace asks for the list. A failed read
    // is told once and leaves the list empty.
    if (!FTablespacesRead) {
        // Set before the read, so a read that throws still counts as done. A call without a
        // connection uses up the one read too.
        FTablespacesRead = true;
        if (TzqSession* conn = Connection())
            Guarded([&] { conn->GetTBS(FTablespaces); });
    }
    return FTablespaces;
}

void TfraStorage::IndexedTable(QString& Schema, QString& Table) const
{
    // Both names are cleared first, so the caller gets two empty strings when the object isn't an
    // index or the owner doesn't implement TStorageIndexedTable. Init relies on this to skip its
    // query.
    Schema.clear();
    Table.clear();
    if (!IsIndexKind(FObjType))
        return;
    if (const auto* host = dynamic_cast<const TStorageIndexedTable*>(FOwner))
        host->GetIndexedTable(Schema, Table);
}

// Goes by the label text, not the position, because the list holds different methods for different
// object kinds and versions.
TStorageType TfraStorage::GetStorageType() const
{
    return StorageTypeOf(cmbStorageType->currentText());
}

TStorageType TfraStorage::GetTablePartitionType(const QString& Schema, const QString& Table)
{
    TzqSession* conn = Connection();
    TADQuery* q = conn->OpenSQL(TablePartitionTypeSQL(conn->DBVer), {Schema, Table});
    // No row means the table isn't partitioned, which gives ptNormal. Otherwise the first two
    // columns together decide the type.
    const TStorageType type = q->Eof() ? ptNormal : PartitionMapping(q->Fields(0)->AsString(), q->Fields(1)->AsString());
    q->Close();
    return type;
}

// ------------------------------------------------------------------------------ Init, shown --

void TfraStorage::Init(const QString& Schema, const QString& ObjectName)
{
    // The names are taken over on each call, so one frame can serve several objects in turn. The
    // setup below the FObjType test runs only while FObjType is still negative, that is on the
    // first call.
    FSchema = Schema;
    FObjectName = ObjectName;
    // Kept apart from FObjectName: ShowDefine and the column list look up TableName, while the
    // generated statements are given FObjectName.
    TableName = ObjectName;
    if (FObjType >= 0)
        return;
    FObjType = FOwner->ObjType();
    TzqSession* conn = Connection();
    const int ver = conn ? conn->DBVer : 0;
    const int verEx = conn ? conn->DBVerEx : 0;
    // The partitioning of the indexed table has to be known before the method list is filled,
    // since StorageMethods takes it into account. Without a table name BaseMode keeps its initial
    // value.
    if (IsIndexKind(FObjType) && conn) {
        QString schema, table;
        IndexedTable(schema, table);
        if (!schema.isEmpty() && !table.isEmpty())
            BaseMode = GetTablePartitionType(schema, table);
    }
    FQueries = StorageQueries(FObjType, ver);
    // Clearing, filling and selecting each change the current index; without the flag,
    // cmbStorageTypeChange would run on a half-filled list and before FShown is set.
    FSwitching = true;
    cmbStorageType->clear();
    cmbStorageType->addItems(StorageMethods(FObjType, ver, IsPartitioned(BaseMode)));
    cmbStorageType->setCurrentIndex(0);
    FSwitching = false;
    // FShown is the frame's record of which controls apply. Later method switches adjust it
    // through StorageMethodShown and call ApplyShown again.
    FShown = StorageInitShown(FObjType, ver, verEx);
    ApplyShown();
}

// Turns FShown into widget visibility. This matters beyond the looks: Field and Flag report a
// hidden control as not shown, so the snapshot tells which values apply. On a page that isn't in
// front, only the control's own flag changes.
void TfraStorage::ApplyShown()
{
    pnlStorageType->setVisible(FShown.MethodPanel);
    for (QWidget* w : {static_cast<QWidget*>(txtPctUsed), static_cast<QWidget*>(lblPctUsed),
                       static_cast<QWidget*>(lblPctUsedPct)})
        w->setVisible(FShown.PctUsed);
    for (QWidget* w : {static_cast<QWidget*>(txtList), static_cast<QWidget*>(txtListG), static_cast<QWidget*>(lblList),
                       static_cast<QWidget*>(lblListG)})
        w->setVisible(FShown.FreeLists);
    cmbBufPool->setVisible(FShown.BufPool);
    lblBufPool->setVisible(FShown.BufPool);
    chkCache->setVisible(FShown.Cache);
    chkLogging->setVisible(FShown.Logging);
    chkCompress->setVisible(FShown.Compress);
    chkRowMovement->setVisible(FShown.RowMovement);
    chkMapping->setVisible(FShown.Mapping);
    for (QWidget* w : {static_cast<QWidget*>(chkOverFlow), static_cast<QWidget*>(grpOverFlow),
                       static_cast<QWidget*>(txtPctThreshold), static_cast<QWidget*>(lblPctThreshold),
                       static_cast<QWidget*>(lblPctThresholdPct)})
        w->setVisible(FShown.OverFlow);
}

void TfraStorage::cmbStorageTypeChange()
{
    // Everything a method may restrict is first put back to its normal state and then narrowed for
    // the new method. Without the reset, leaving the local method would keep the key boxes and row
    // buttons disabled.
    const TStorageType m = GetStorageType();
    grdPartition->SetCells(pcBound, 0, QStringLiteral("上限值"));
    txtPartItem->setEnabled(true);
    btnPartIns->setEnabled(true);
    btnPartDel->setEnabled(true);
    txtSubPartItem->setEnabled(true);
    btnSubPartIns->setEnabled(true);
    btnSubPartDel->setEnabled(true);
    // Read before the panel changes, to tell a panel that is just appearing from one that was
    // already open. isHidden() keeps the answer independent of the page in front.
    const bool subShown = !pnlSubPartition->isHidden();
    bool showSub = false;
    switch (StoragePageOf(m)) {
    case spDefault: pagStorage->setCurrentWidget(tabDefault); break;
    case spPartition: pagStorage->setCurrentWidget(tabPartition); break;
    case spCluster: pagStorage->setCurrentWidget(tabCluster); break;
    case spTemporary: pagStorage->setCurrentWidget(tabTemporary); break;
    }
    // A plain list partition holds values, not an upper limit, so the header of the bound column
    // changes with the method.
    if (m == ptList)
        grdPartition->SetCells(pcBound, 0, QStringLiteral("值列表"));
    if (IsComposite(m))
        showSub = true;
    if (m == ptLocal) {
        // The table's partitions are only offered while the first name is empty. When ShowDefine
        // has loaded the index's own partitions, or the user has edited them, they stay.
        if (grdPartition->IsNull(pcName, 1))
            ShowLocalPartInit();
        // A local index takes its partitions from its table, so the key can't be typed and rows
        // can't be added or removed by button; the names and most attributes remain editable.
        txtPartItem->setEnabled(false);
        btnPartIns->setEnabled(false);
        btnPartDel->setEnabled(false);
        if (IsComposite(BaseMode)) {
            showSub = true;
            txtSubPartItem->setEnabled(false);
            btnSubPartIns->setEnabled(false);
            btnSubPartDel->setEnabled(false);
        }
    }
    pnlSubPartition->setVisible(showSub);
    // Only the handle: disabling the splitter would disable both panels.
    splPartition->handle(1)->setEnabled(showSub);
    // The halves are made equal only when the lower panel appears, so a position the user has
    // dragged survives a switch between two composite methods. At least 2 pixels are assumed:
    // before the first layout the height may be 0, and a size of 0 would collapse the panels.
    if (showSub && !subShown) {
        const int total = std::max(splPartition->height(), 2);
        splPartition->setSizes({total / 2, total / 2});
    }
    TzqSession* conn = Connection();
    // Without a connection both versions count as 0, as in Init.
    StorageMethodShown(FShown, FObjType, conn ? conn->DBVer : 0, conn ? conn->DBVerEx : 0, m);
    ApplyShown();
    // Which cells are shaded depends on the method, so the grid has to be painted again although
    // none of its cells may have changed.
    grdPartition->viewport()->update();
    OnChange();
}

void TfraStorage::chkOverFlowClick()
{
    const bool on = chkOverFlow->isChecked();
    txtPctThreshold->setEnabled(on);
    grpOverFlow->setEnabled(on);
    OnChange();
}

// ------------------------------------------------------------------------------ ShowDefine --

void TfraStorage::FillGrid(TzqStringGrid* grid, const QList<QStringList>& rows, bool tagged, bool trailingRow)
{
    // Puts rows below the header from row 1 on. A tagged row carries its row number, which marks
    // it as read from the dictionary; tag 0 means a row without such an origin. With three rows
    // and a trailing row the count becomes 5, with rows 1 to 3 filled and row 4 blank. Without a
    // trailing row it becomes 4, and an empty list still gives 2.
    grid->Clear();
    // Moves to the first data row, which exists whatever the new row count will be.
    grid->FocusCell(0, 1);
    int row = 0;
    // The cells are written below the row count, where no view is told of each one.
    for (const QStringList& cells : rows) {
        ++row;
        for (int col = 0; col < cells.size(); ++col)
            grid->SetCells(col, row, cells[col]);
        grid->SetObjects(0, row, tagged ? row : 0);
    }
    if (trailingRow) {
        // The blank last row is where a new partition is typed; grdPartitionSetEditText adds the
        // next one as soon as it is used. Its cells and its tag are reset explicitly, so it starts
        // as a new row.
        grid->SetRowCount(row + 2);
        for (int col = 0; col < grid->ColCount(); ++col)
            grid->SetCells(col, row + 1, QString());
        grid->SetObjects(0, row + 1, 0);
    } else {
        grid->SetRowCount(std::max(2, row + 1));
    }
}

void TfraStorage::ShowDefine()
{
    // Needs Init first, for the queries and the object kind. Whatever ReadStorageDefine didn't
    // find is left as it stands in the controls.
    TWaitCursor wait(kSQLWait);
    // Whether the cluster and tablespace boxes are empty is part of the input, so an editor that
    // fills them, for example through ShowSegmentAttributes, has to do so before calling this.
    const TStorageDefine d = ReadStorageDefine(Connection(), FQueries, FObjType, FSchema, TableName,
                                               !cmbCluster->IsNull(), cmbTBS->IsNull(), isIOT);
    const TStorageType m = d.Method;
    if (d.PartitionsRead) {
        txtPartItem->setText(d.PartItem);
        FillGrid(grdPartition, d.Partitions, true, true);
        if (d.SubPartitionsRead) {
            txtSubPartItem->setText(d.SubPartItem);
            FillGrid(grdSubPartition, d.SubPartitions, true, true);
        }
    }
    if (m == ptCluster)
        ShowClusterColumns();
    if (m == ptIndexOrganized) {
        // What a reload finds replaces what an earlier load found.
        chkMapping->setChecked(d.Mapping);
        chkOverFlow->setChecked(false);
        if (d.OverFlow) {
            chkOverFlow->setChecked(true);
            chkOverFlowClick();
        }
        // The values are taken by position, 0 to 13, so the order must match the columns of the
        // overflow query. An empty list means no row was found, and the boxes keep what they have.
        if (const QStringList& o = d.OverFlowRow; !o.isEmpty()) {
            txtPctThreshold->setText(o[0]);
            cmbIOTTBS->setEditText(o[1]);
            txtIOTPctFree->setText(o[2]);
            txtIOTPctUsed->setText(o[3]);
            txtIOTTrnInit->setText(o[4]);
            txtIOTTrnMax->setText(o[5]);
            ShowSizeWithUnit(o[6], txtIOTInit, cmbIOTInit);
            ShowSizeWithUnit(o[7], txtIOTNext, cmbIOTNext);
            txtIOTMin->setText(o[8]);
            txtIOTMax->setText(o[9]);
            txtIOTPctInc->setText(o[10]);
            txtIOTList->setText(o[11]);
            txtIOTListG->setText(o[12]);
            SelectItem(cmbIOTBufPool, o[13]);
        }
        // The main boxes describe the top index here. Its thirteen values have no PCTUSED, so from
        // the second value on the positions don't run parallel to the overflow row above.
        if (const QStringList& t = d.TopIndexRow; !t.isEmpty()) {
            cmbTBS->setEditText(t[0]);
            txtPctFree->setText(t[1]);
            txtTrnInit->setText(t[2]);
            txtTrnMax->setText(t[3]);
            ShowSizeWithUnit(t[4], txtInit, cmbInit);
            ShowSizeWithUnit(t[5], txtNext, cmbNext);
            txtMin->setText(t[6]);
            txtMax->setText(t[7]);
            txtPctInc->setText(t[8]);
            txtList->setText(t[9]);
            txtListG->setText(t[10]);
            SelectItem(cmbBufPool, t[11]);
            chkLogging->setChecked(t[12] == QLatin1String("YES"));
        }
    } else if (m == ptTemp && IsIndexKind(FObjType)) {
        // An index on a temporary table has nothing to choose.
        if (cmbStorageType->findText(StorageTypeLabels[ptTemp]) < 0)
            cmbStorageType->addItem(StorageTypeLabels[ptTemp]);
        setEnabled(false);
    }
    // The flag keeps the signal from running the switch, which is then called directly below. That
    // way it runs exactly once, even when the index was already the right one and no signal would
    // come.
    FSwitching = true;
    // A label missing from the list would give -1 and leave the box without a method; for that
    // reason the temporary label is added above when an index needs it.
    cmbStorageType->setCurrentIndex(cmbStorageType->findText(StorageTypeLabels[m]));
    FSwitching = false;
    cmbStorageTypeChange();
}

void TfraStorage::ShowLocalPartInit()
{
    // The partitions offered here only make sense for a local index, so a call under another
    // method leaves the grids alone.
    if (GetStorageType() != ptLocal)
        return;
    TWaitCursor wait(kSQLWait);
    QString schema, table;
    IndexedTable(schema, table);
    TzqSession* conn = Connection();
    // The frame's own FQueries belong to the index, but the rows wanted are those of its table, so
    // the table's query set is fetched.
    const TStorageQueries tableQueries = StorageQueries(kStorageTable, conn->DBVer);
    txtPartItem->setText(StorageKeyColumns(conn, tableQueries.PartItem, schema, table));
    // Untagged, because these rows describe the table and not partitions the index already has;
    // without a trailing row, because the table fixes how many there are.
    FillGrid(grdPartition, StorageRows(conn, tableQueries.Partition, schema, table, 2), false, false);
    txtSubPartItem->setText(StorageKeyColumns(conn, tableQueries.SubPartItem, schema, table));
    if (IsComposite(BaseMode))
        FillGrid(grdSubPartition, StorageRows(conn, tableQueries.SubPartition, schema, table, 3), false, false);
}

void TfraStorage::ShowClusterColumns()
{
    // Emptied first, so a failing query can't leave the columns of another cluster under the new
    // name. If reading breaks off midway, the rows added so far stay.
    lstColumn->Clear();
    TzqSession* conn = Connection();
    // Remembered before the query runs, so a name that fails isn't tried again each time the focus
    // leaves the box.
    FListedCluster = cmbCluster->currentText();
    struct ModifiedAtEnd {
        TfraStorage* f;
        // Runs on leaving the method by return or by exception, so the owner is marked modified
        // even when the query fails.
        ~ModifiedAtEnd() { f->OnChange(); }
    } modifiedAtEnd{this};
    TADQuery* q = conn->OpenSQL(FQueries.Column, {FSchema, FListedCluster});
    try {
        for (; !q->Eof(); q->Next())
            lstColumn->AddItem(q->Fields(0)->AsString(),
                               QStringList{q->Fields(1)->AsString(),
                                           DataTypeSizeText(q->Fields(1)->AsString(), q->Fields(2)->Value(),
                                                            q->Fields(3)->Value(), q->Fields(4)->Value(),
                                                            q->Fields(5)->Value(), q->Fields(6)->AsString())});
    } catch (...) {
        // The query is closed on the error path too, and the exception then goes on to the caller.
        q->Close();
        throw;
    }
    q->Close();
}

// ------------------------------------------------------------------------- state and output --

void TfraStorage::Save()
{
    // Makes the present state the baseline for later comparison. It has to run after loading;
    // otherwise the loaded values would show up as changes.
    for (TzqNumEdit* e : findChildren<TzqNumEdit*>())
        e->Save();
    for (TzqStrEdit* e : findChildren<TzqStrEdit*>())
        e->Save();
    for (TzqComboBox* c : findChildren<TzqComboBox*>())
        c->Save();
    for (TzqCheckBox* c : findChildren<TzqCheckBox*>())
        c->Save();
    for (TzqRadioButton* r : findChildren<TzqRadioButton*>())
        r->Save();
    // The row tags are kept next to the grid's saved rows, with the header included, so that
    // ReadGrid can pair them by index. They let a saved row still be recognised by its dictionary
    // number after rows were inserted or deleted.
    for (auto [grid, tags] : {std::pair{grdPartition, &FSavedPartTags}, std::pair{grdSubPartition, &FSavedSubTags}}) {
        grid->Save();
        tags->resize(size_t(grid->RowCount()));
        for (int row = 0; row < grid->RowCount(); ++row)
            (*tags)[size_t(row)] = grid->Objects(0, row);
    }
}

// Takes a complete copy of the frame's state at the moment of the call. Each caller builds its
// own, so edits are never missed, but two calls may differ if the user typed in between. It needs
// an owner, unlike OnChange and Connection.
TStorageSpec TfraStorage::Spec() const
{
    TStorageSpec s;
    s.Kind = FObjType;
    // Without a connection the versions keep the defaults of TStorageSpec.
    if (TzqSession* conn = Connection()) {
        s.DBVer = conn->DBVer;
        s.DBVerEx = conn->DBVerEx;
    }
    s.Schema = FSchema;
    s.ObjectName = FObjectName;
    s.BaseMode = BaseMode;
    // Read at this moment, which is why GetSourceCreate changes the owner's mode before it asks
    // for a snapshot.
    s.ScriptOutput = FOwner->SourceMode == smText;
    s.ShowStorageSource = zqOption.ShowStorageSource;
    s.Pct = ScriptOption.Pct;
    s.Trn = ScriptOption.Trn;
    s.TBS = ScriptOption.TBS;
    s.Storage = ScriptOption.Storage;
    s.CacheLog = ScriptOption.CacheLog;
    s.Method = Field(cmbStorageType);
    // Serves the main and the overflow boxes alike. The long parameter list is matched by
    // position, so both calls below must keep its order.
    auto readAttrs = [](TStorageAttrs& a, TzqNumEdit* pctFree, TzqNumEdit* pctUsed, TzqNumEdit* trnInit,
                        TzqNumEdit* trnMax, TzqComboBox* tbs, TzqNumEdit* init, TzqComboBox* initUnit,
                        TzqNumEdit* next, TzqComboBox* nextUnit, TzqNumEdit* pctInc, TzqNumEdit* min,
                        TzqNumEdit* max, TzqNumEdit* list, TzqNumEdit* listG, TzqComboBox* bufPool) {
        a.PctFree = Field(pctFree);
        a.PctUsed = Field(pctUsed);
        a.TrnInit = Field(trnInit);
        a.TrnMax = Field(trnMax);
        a.TBS = Field(tbs);
        a.Init = Field(init);
        a.InitUnit = Field(initUnit);
        a.Next = Field(next);
        a.NextUnit = Field(nextUnit);
        a.PctInc = Field(pctInc);
        a.Min = Field(min);
        a.Max = Field(max);
        a.List = Field(list);
        a.ListG = Field(listG);
        a.BufPool = Field(bufPool);
    };
    readAttrs(s.Attr, txtPctFree, txtPctUsed, txtTrnInit, txtTrnMax, cmbTBS, txtInit, cmbInit, txtNext, cmbNext,
              txtPctInc, txtMin, txtMax, txtList, txtListG, cmbBufPool);
    readAttrs(s.IOT, txtIOTPctFree, txtIOTPctUsed, txtIOTTrnInit, txtIOTTrnMax, cmbIOTTBS, txtIOTInit, cmbIOTInit,
              txtIOTNext, cmbIOTNext, txtIOTPctInc, txtIOTMin, txtIOTMax, txtIOTList, txtIOTListG, cmbIOTBufPool);
    s.Cache = Flag(chkCache);
    s.Logging = Flag(chkLogging);
    s.Compress = Flag(chkCompress);
    s.RowMovement = Flag(chkRowMovement);
    s.Mapping = Flag(chkMapping);
    s.OverFlow = Flag(chkOverFlow);
    s.PctThreshold = Field(txtPctThreshold);
    s.PartItem = Field(txtPartItem);
    s.SubPartItem = Field(txtSubPartItem);
    ReadGrid(grdPartition, FSavedPartTags, s.Partitions);
    ReadGrid(grdSubPartition, FSavedSubTags, s.SubPartitions);
    s.Cluster = Field(cmbCluster);
    // Only the captions, that is the column names, go into the snapshot; type and length are there
    // for display.
    for (int i = 0; i < lstColumn->Count(); ++i)
        s.ClusterColumns << lstColumn->Item(i).Caption;
    s.Transaction = Flag(rdoTransaction);
    s.Session = Flag(rdoSession);
    return s;
}

bool TfraStorage::IsCreate() const
{
    return Spec().IsCreate();
}

void TfraStorage::Check()
{
    // The first part decides nothing about widgets: the snapshot names the field at fault, and the
    // switch below turns that into a focus change. A passed check returns normally, a failed one
    // shows its message, moves the focus and ends in Abort().
    const TStorageError e = Spec().Check();
    if (!e.Failed())
        return;
    MsgBox(e.Message, MB_ICONWARNING);
    switch (e.Focus) {
    case sfPartItem: txtPartItem->setFocus(); break;
    case sfSubPartItem: txtSubPartItem->setFocus(); break;
    case sfCluster: cmbCluster->setFocus(); break;
    case sfPctThreshold: txtPctThreshold->setFocus(); break;
    case sfPartGrid:
    case sfSubPartGrid: {
        // The error's column and row are grid coordinates, header included, because ReadGrid
        // copied the rows without shifting them.
        TzqStringGrid* grid = e.Focus == sfPartGrid ? grdPartition : grdSubPartition;
        grid->setFocus();
        grid->FocusCell(e.Col, e.Row);
        break;
    }
    case sfNone: break;
    }
    Abort();
}

// Fills the main boxes from an index query whose attributes start at column first: with first = 5,
// the tablespace, field 3, comes from value(8). Fourteen consecutive values are read, in the order
// used here, and PCTUSED isn't among them.
void TfraStorage::ShowIndexAttributes(const std::function<QString(int)>& value, int first)
{
    auto field = [&](int i) { return value(first + i); };
    txtPctFree->setText(field(0));
    txtTrnInit->setText(field(1));
    txtTrnMax->setText(field(2));
    cmbTBS->setEditText(field(3));
    ShowSizeWithUnit(field(4), txtInit, cmbInit);
    ShowSizeWithUnit(field(5), txtNext, cmbNext);
    txtMin->setText(field(6));
    txtMax->setText(field(7));
    txtPctInc->setText(field(8));
    txtList->setText(TrimBlanks(field(9)));
    txtListG->setText(TrimBlanks(field(10)));
    // An unknown or empty pool name gives -1 and leaves nothing chosen.
    cmbBufPool->setCurrentIndex(cmbBufPool->findText(field(11)));
    chkLogging->setChecked(field(12) == u"YES");
    // Any other duration, an empty one included, selects deletion at commit, so one of the two
    // buttons is on after each load.
    if (field(13) == u"SYS$SESSION")
        rdoSession->setChecked(true);
    else
        rdoTransaction->setChecked(true);
}

// The counterpart for segments that have PCTUSED. It stands second, so the later values sit one
// position further on than in ShowIndexAttributes: the tablespace is field 4 here and field 3
// there. Free lists, buffer pool and logging aren't touched.
void TfraStorage::ShowSegmentAttributes(const std::function<QString(int)>& value, int first)
{
    auto field = [&](int i) { return value(first + i); };
    txtPctFree->setText(field(0));
    txtPctUsed->setText(field(1));
    txtTrnInit->setText(field(2));
    txtTrnMax->setText(field(3));
    cmbTBS->setEditText(field(4));
    ShowSizeWithUnit(field(5), txtInit, cmbInit);
    ShowSizeWithUnit(field(6), txtNext, cmbNext);
    txtMin->setText(field(7));
    txtMax->setText(field(8));
    txtPctInc->setText(field(9));
}

void TfraStorage::GetSourceCreate(QStringList& Source)
{
    // Must come before Spec(), which derives ScriptOutput from the owner's mode: with smShow it is
    // false. The mode isn't put back afterwards, so later snapshots see it too.
    if (zqOption.flgCallFromTbl)
        FOwner->SourceMode = smShow;
    TWaitCursor wait(kSQLWait);
    Spec().GetSourceCreate(Source);
}

void TfraStorage::GetSourceAlterN(QStringList& Source) const
{
    TWaitCursor wait(kSQLWait);
    // Works from a fresh snapshot in which each value stands beside its saved one, so the outcome
    // depends on when Save last ran.
    Spec().GetSourceAlterN(Source);
}

void TfraStorage::GetSourceAlterP(QStringList& Source) const
{
    TWaitCursor wait(kSQLWait);
    Spec().GetSourceAlterP(Source);
}

// ------------------------------------------------------------------------------ grid editing --

bool TfraStorage::IsLockedCell(const TzqStringGrid* grid, int col, int row) const
{
    // The header row never counts as locked. The answer serves both the shading and the editing
    // switch, so a grey cell is always one that can't be edited.
    if (row < 1)
        return false;
    const QString method = cmbStorageType->currentText();
    if (grid == grdPartition) {
        // Index partitions have no PCTUSED.
        if (IsIndexKind(FObjType) && col == pcPctUsed)
            return true;
        if ((FObjType == kStorageMView || FObjType == kStorageMViewLog) &&
            (col == pcList || col == pcListG || col == pcBufPool))
            return true;
        // A hash partition takes only a name and a tablespace: PCTFREE in such a row is locked,
        // while the tablespace stays open.
        if (method == StorageTypeLabels[ptHash] && col != pcName && col != pcTBS)
            return true;
        // The bound of a local index partition comes from the table's partition.
        if (method == StorageTypeLabels[ptLocal] && col == pcBound)
            return true;
        return false;
    }
    // In the lower grid only the bound can be locked: hash subpartitions have none, and under a
    // local index it belongs to the table.
    if (col == scBound &&
        (method == StorageTypeLabels[ptRangeHash] || method == StorageTypeLabels[ptListHash] ||
         method == StorageTypeLabels[ptLocal]))
        return true;
    return false;
}

void TfraStorage::grdPartitionSelectCell(TzqStringGrid* grid, int col, int row, bool&)
{
    // A locked cell can still be selected, since the last parameter is left alone; it just can't
    // be edited. Editing is an option of the whole grid, so it is switched each time the selection
    // moves.
    const bool locked = IsLockedCell(grid, col, row);
    // An editor that is still open is closed before the option is taken away.
    if (locked)
        grid->SetEditorMode(false);
    // The options are set only when they have to change. Editing on and cell locked gives true ==
    // true, so editing is switched off; editing on and cell open gives true == false, and nothing
    // is done.
    if (bool(grid->Options() & goEditing) == locked)
        grid->SetOptions(locked ? grid->Options() & ~TGridOptions(goEditing) : grid->Options() | goEditing);
}

void TfraStorage::grdPartitionDrawCell(TzqStringGrid* grid, int col, int row, QPainter* painter, const QRect& rect)
{
    if (IsLockedCell(grid, col, row))
        painter->fillRect(rect, grid->palette().color(QPalette::Button));
}

void TfraStorage::grdPartitionShowEditor(TzqStringGrid* grid, int col, int, TzqInplaceEditor* editor)
{
    // The name columns are upper-cased as they are typed, unless the owner allows lower-case
    // names; in the lower grid that includes the name of the parent partition.
    const bool name = grid == grdPartition ? col == pcName : (col == scPartition || col == scName);
    SetEditorUpperCase(editor, name && !FOwner->UseLowerName());
}

void TfraStorage::grdPartitionSetEditText(TzqStringGrid* grid, int col, int row, const QString& value)
{
    // Typing into the last row turns it into a real one. In a grid of two rows, text in row 1
    // raises the count to 3, and row 2 becomes the new blank row with tag 0. An emptied cell adds
    // nothing.
    if (!value.isEmpty() && row == grid->RowCount() - 1) {
        // The default bound of a new range partition; a list partition's values are the user's.
        if (grid == grdPartition && col != pcBound && grid->IsNull(pcBound, row) &&
            PartitionKind(GetStorageType()) == QLatin1String("RANGE"))
            grid->SetCells(pcBound, row, QStringLiteral("MAXVALUE"));
        grid->SetRowCount(grid->RowCount() + 1);
        grid->SetObjects(0, grid->RowCount() - 1, 0);
    }
    // A call that leaves the grid equal to its saved state doesn't by itself mark the owner
    // modified.
    if (FOwner && (FOwner->Modified() || grid->IsChanged()))
        FOwner->SetModified(true);
}

void TfraStorage::grdPartitionGetPickListitems(int col, int row, QStringList& items)
{
    if (row < 1)
        return;
    if (col == pcTBS)
        items = Tablespaces();
    else if (col == pcBufPool)
        items = kBufferPools;
}

void TfraStorage::grdSubPartitionGetPickListitems(int col, int row, QStringList& items)
{
    if (row < 1)
        return;
    if (col == scPartition) {
        // Offers the partition names now in the upper grid, unsaved ones included, in grid order
        // and once each: P1, blank, P1, P2 gives P1, P2.
        QSet<QString> seen;
        for (int r = 1; r < grdPartition->RowCount(); ++r) {
            const QString name = grdPartition->Cells(pcName, r);
            if (!IsBlankText(name) && !seen.contains(name)) {
                seen.insert(name);
                items << name;
            }
        }
    } else if (col == scTBS) {
        items = Tablespaces();
    }
}

void TfraStorage::btnPartInsClick(TzqStringGrid* grid)
{
    grid->setFocus();
    const int row = grid->Row();
    // The cell editor belongs to the current cell; it closes before the rows move under it and
    // opens again on the new row.
    grid->SetEditorMode(false);
    // The new row takes the current row's number, so the focus goes back to the same index and
    // lands on it.
    grid->InsertRow(row);
    grid->FocusCell(grid->Col(), row);
    OnChange();
}

void TfraStorage::btnPartDelClick(TzqStringGrid* grid)
{
    // The header and one data row always remain. With only those two left, nothing is deleted.
    if (grid->RowCount() > 2) {
        grid->setFocus();
        grid->SetEditorMode(false); // it opens again on the row that moves up
        grid->DeleteRow(grid->Row());
    }
    OnChange();
}

void TfraStorage::btnFieldClick(TzqStrEdit* keyBox)
{
    QStringList columns;
    // An empty box yields one empty part, which is removed below, so the dialog starts with no
    // columns. "A, B," gives A and B, because only the last part is dropped when empty.
    for (const QString& part : keyBox->text().split(QLatin1Char(',')))
        columns << part.trimmed();
    if (!columns.isEmpty() && columns.last().isEmpty())
        columns.removeLast();
    // Compared after the dialog: when the selection is unchanged, the text stays as the user typed
    // it, with its own spacing and quoting.
    const QStringList before = columns;
    // An index lists the columns of the table it is on.
    QString schema = FSchema, table = TableName;
    if (IsIndexKind(FObjType))
        IndexedTable(schema, table);
    TfrmFieldList::ShowWindow(Connection(), schema, table, columns);
    if (columns == before)
        return;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteName(c);
    const QString text = quoted.join(QStringLiteral(", "));
    // An empty selection leaves the old key in place. Setting the text fires textChanged, which
    // marks the owner modified, so OnChange isn't called here.
    if (!text.isEmpty() && text != keyBox->text())
        keyBox->setText(text);
}

#include "moc_rstorage.cpp"
