/*
 * Shows a query result in a grid, edits it and sends it to the clipboard or a workbook. Both
 * grids, one record per row and one field per row, share qryData, and FGridType says which is
 * visible. The owner sets the text with SetSQL, then calls Prepare, binds values and calls Open; a
 * sort or a switch of the edit mode repeats that path. The query's open and close events set the
 * buttons and load and save column widths. Actions that read the result again first settle an
 * unposted edit through KeepPendingEdit.
 */
#include "frames/rdata.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqdatetime.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/flob.h"
#include "frames/fmemo.h"
#include "frames/zqdatasql.h"
#include "frames/zqlistout.h"
#include "app/zqsession.h"
#include "platform/workbook.h"
#include "platform/zqdb.h"
#include "frames/fxlssql.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QToolBar>
#include <algorithm>

namespace {

// The types whose cells get a "..." button: long or binary values, strings and dates, which have
// an editor outside the cell.
bool IsEllipsisType(TFieldType t)
{
    switch (t) {
    case ftBlob: case ftMemo: case ftOraBlob: case ftOraClob: case ftWideMemo:
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
    case ftDate: case ftDateTime: case ftTimeStamp:
        return true;
    default:
        return false;
    }
}

// The grids' font and the field-per-row grid's column width from the data options.
void ApplyDataGridFont(TzqCustomDBGrid* grid)
{
    QFont font = grid->font();
    // An empty name or a size of 0 leaves the grid's own font setting in force.
    if (!zqOption.DataFontName.isEmpty())
        font.setFamily(zqOption.DataFontName);
    if (zqOption.DataFontSize > 0)
        font.setPointSize(zqOption.DataFontSize);
    grid->SetFont(font);
    // The option counts characters; the width of that many "A"s in the new font turns it into
    // pixels, so the font has to be settled first.
    if (grid->Transposed() && zqOption.DataColWidthH > 0)
        grid->SetDefaultColWidth(QFontMetrics(font).horizontalAdvance(QString(zqOption.DataColWidthH, QLatin1Char('A'))));
}

} // namespace

TfraData::TfraData(TzqForm* AOwner, QWidget* parent, TDataFrameOwner* dataOwner)
    : QWidget(parent ? parent : AOwner), FHolder(AOwner), FDataOwner(dataOwner)
{
    setObjectName(QStringLiteral("fraData"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolLeft = new QToolBar(this);
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setIconSize(QSize(16, 16));
    tolLeft->setFixedWidth(24);
    tolLeft->setFocusPolicy(Qt::StrongFocus);
    btnUpdate = AddToolButton(tolLeft, QStringLiteral("结果设置为可编辑"), 88);
    btnUpdate->setCheckable(true);
    btnGridType = AddToolButton(tolLeft, QStringLiteral("更改输出方向"), 87);
    btnExcel = AddToolButton(tolLeft, QStringLiteral("结果输出到EXCEL。"), 44);
    btnCopy = AddToolButton(tolLeft, QStringLiteral("结果输出到剪贴板。"), 21);
    tolLeft->addSeparator();
    btnIns = AddToolButton(tolLeft, QStringLiteral("插入记录"), 39);
    btnDel = AddToolButton(tolLeft, QStringLiteral("删除记录"), 40);
    tolLeft->addSeparator();
    btnFirst = AddToolButton(tolLeft, QStringLiteral("第一条记录"), 37);
    btnPrev = AddToolButton(tolLeft, QStringLiteral("上一条记录"), 35);
    btnNext = AddToolButton(tolLeft, QStringLiteral("下一条记录"), 36);
    btnLast = AddToolButton(tolLeft, QStringLiteral("最后一条记录"), 38);
    for (QAction* a : {btnFirst, btnPrev, btnNext, btnLast})
        a->setToolTip(QString());
    // Buttons as high as their images need and no gaps between them: the whole strip fits the
    // result pane of a main window of the default size. The frame is never shorter than its
    // strip, so no button goes behind an overflow mark.
    tolLeft->layout()->setSpacing(0);
    for (QAction* a : tolLeft->actions())
        if (!a->isSeparator())
            tolLeft->widgetForAction(a)->setFixedHeight(tolLeft->iconSize().height() + 4);
    tolLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addWidget(tolLeft);

    grdData1 = new TzqDBGridV(this);
    grdData2 = new TzqDBGridH(this);
    for (TzqCustomDBGrid* g : {static_cast<TzqCustomDBGrid*>(grdData1), static_cast<TzqCustomDBGrid*>(grdData2)}) {
        // The editing flags set here are provisional: Prepare adds or removes them according to
        // btnUpdate.
        g->SetOptions(DBGridDefaultOptions | dgAlwaysShowEditor | dgMultiSelect);
        ApplyDataGridFont(g);
        layout->addWidget(g, 1);
        g->OnDrawColumnCell = [this, g](QPainter* p, const QRect& r, int, TColumn* c, TGridDrawState) {
            DrawCell(g, p, r, c);
        };
        g->OnTitleClick = [this](TColumn* c) { TitleClick(c->Index()); };
        g->OnDblClick = [this] { grdDataDblClick(); };
        g->OnEditButtonClick = [this] { grdDataEditButtonClick(); };
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->setMouseTracking(true);
        g->viewport()->setMouseTracking(true);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
            // The menu is chosen anew from the click position, because a right click can come
            // without a mouse move before it.
            GridMouseMove(g, pos);
            if (QMenu* menu = qvariant_cast<QMenu*>(g->property("zqPopup"))) {
                // Makes the clicked column, or row in the field-per-row grid, the selected cell,
                // so that popColumnPopup can read it. The header's size is taken off because the
                // position counts from the grid's edge, and the 1 added steps over the fixed cell.
                g->SetSelectedCell(QPoint(g->Transposed() ? 0 : g->columnAt(pos.x() - g->verticalHeader()->width()) + 1,
                                          g->Transposed() ? g->rowAt(pos.y() - g->horizontalHeader()->height()) + 1 : 0));
                if (menu == popColumn)
                    popColumnPopup();
                menu->exec(g->mapToGlobal(pos));
            }
        });
    }

    dtpInputDate = new QDateTimeEdit(this);
    dtpInputDate->setCalendarPopup(true);
    dtpInputDate->hide();
    connect(dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, [this] { DatePicked(); });
    // Leaving the picker hides it and returns the focus to the grid. The value has been written
    // already, by DatePicked on each change.
    connect(dtpInputDate, &QDateTimeEdit::editingFinished, this, [this] {
        dtpInputDate->hide();
        if (TzqCustomDBGrid* g = VisibleGrid())
            g->setFocus();
    });

    popRecord = new QMenu(this);
    mnuIns = popRecord->addAction(QStringLiteral("插入记录(&I)"));
    mnuCopy = popRecord->addAction(QStringLiteral("复制记录(&C)"));
    mnuPaste = popRecord->addAction(QStringLiteral("粘贴记录(&V)"));
    mnuDel = popRecord->addAction(QStringLiteral("删除记录(&D)"));
    popColumn = new QMenu(this);
    mnuSort = popColumn->addAction(QStringLiteral("更改排序(&S)"));
    mnugroup = popColumn->addMenu(QStringLiteral("显示统计信息(&T)"));
    mnuCount = mnugroup->addAction(QStringLiteral("件数(&C)"));
    mnuSum = mnugroup->addAction(QStringLiteral("合计(&S)"));
    mnuAverage = mnugroup->addAction(QStringLiteral("平均(&A)"));
    mnuMax = mnugroup->addAction(QStringLiteral("最大(&M)"));
    mnuMin = mnugroup->addAction(QStringLiteral("最小(&N)"));

    connect(btnUpdate, &QAction::triggered, this, GuardedSlot([this] { btnUpdateClick(); }));
    connect(btnGridType, &QAction::triggered, this, GuardedSlot([this] { btnGridTypeClick(); }));
    connect(btnExcel, &QAction::triggered, this, GuardedSlot([this] { btnExcelClick(); }));
    connect(btnCopy, &QAction::triggered, this, GuardedSlot([this] { btnCopyClick(); }));
    connect(btnIns, &QAction::triggered, this, GuardedSlot([this] { btnInsClick(); }));
    connect(btnDel, &QAction::triggered, this, GuardedSlot([this] { btnDelClick(); }));
    connect(btnFirst, &QAction::triggered, this, GuardedSlot([this] { Navigate(&TDataSet::First); }));
    connect(btnPrev, &QAction::triggered, this, GuardedSlot([this] { Navigate(&TDataSet::Prior); }));
    connect(btnNext, &QAction::triggered, this, GuardedSlot([this] { Navigate(&TDataSet::Next); }));
    connect(btnLast, &QAction::triggered, this, GuardedSlot([this] { Navigate(&TDataSet::Last); }));
    connect(mnuIns, &QAction::triggered, this, GuardedSlot([this] { btnInsClick(); }));
    connect(mnuDel, &QAction::triggered, this, GuardedSlot([this] { btnDelClick(); }));
    connect(mnuCopy, &QAction::triggered, this, GuardedSlot([this] { mnuCopyClick(); }));
    connect(mnuPaste, &QAction::triggered, this, GuardedSlot([this] { mnuPasteClick(); }));
    connect(mnuSort, &QAction::triggered, this, GuardedSlot([this] { mnuSortClick(); }));
    connect(mnuCount, &QAction::triggered, this, GuardedSlot([this] { Aggregate(QStringLiteral("COUNT")); }));
    connect(mnuSum, &QAction::triggered, this, GuardedSlot([this] { Aggregate(QStringLiteral("SUM")); }));
    connect(mnuAverage, &QAction::triggered, this, GuardedSlot([this] { Aggregate(QStringLiteral("AVG")); }));
    connect(mnuMax, &QAction::triggered, this, GuardedSlot([this] { Aggregate(QStringLiteral("MAX")); }));
    connect(mnuMin, &QAction::triggered, this, GuardedSlot([this] { Aggregate(QStringLiteral("MIN")); }));

    // With a holder the query comes from the window, which keeps it in its own list; otherwise
    // FOwnQuery holds it and it goes with the frame.
    if (FHolder)
        qryData = FHolder->CreateQuery();
    else {
        FOwnQuery = std::make_unique<TADQuery>();
        qryData = FOwnQuery.get();
    }
    qryData->AfterOpen = [this](TDataSet&) { qryDataAfterOpenClose(); };
    qryData->AfterClose = [this](TDataSet&) { qryDataAfterOpenClose(); };
    qryData->BeforeClose = [this](TDataSet&) { qryDataBeforeClose(); };

    btnUpdate->setChecked(zqOption.UpdateMode);
    // Called as if clicked: it flips FGridType, so the layout seen first is the opposite of the
    // member's starting value, and it attaches both grids to the query.
    btnGridTypeClick();
    // The query is closed at this point, so this call disables the commands that need a result.
    qryDataAfterOpenClose();
}

TfraData::~TfraData()
{
    // The query may outlive the frame in its window's list: it must not call back.
    qryData->AfterOpen = nullptr;
    qryData->AfterClose = nullptr;
    qryData->BeforeClose = nullptr;
    // The grids are child widgets and are destroyed after this body, when an owned query is
    // already gone, so they let go of it here.
    grdData1->SetDataSet(nullptr);
    grdData2->SetDataSet(nullptr);
}

// Lists the parameter names in the grid and returns whether the list differs from the one before,
// so that the caller can tell old values from new ones. Row 0 is the header, so parameter r - 1
// stands in row r.
bool ShowBindNames(TzqStringGrid* grid, const TADParams& params)
{
    bool changed = false;
    if (grid->RowCount() != params.Count() + 1) {
        grid->SetRowCount(params.Count() + 1);
        changed = true;
    }
    grid->SetHeader({QStringLiteral("绑定参数名"), QStringLiteral("值")});
    for (int r = 1; r <= params.Count(); ++r) {
        const QString name = params[r - 1]->Name;
        // A value belongs to its name. When row 2 changes from ":A" to ":B" the old value is
        // cleared, while a name that stays in its row keeps what the user typed.
        if (grid->Cells(0, r) != name) {
            grid->SetCells(1, r, QString());
            changed = true;
        }
        grid->SetCells(0, r, name);
    }
    return changed;
}

TzqStringGrid* NewBindGrid(QWidget* parent)
{
    auto* grid = new TzqStringGrid(parent);
    grid->setObjectName(QStringLiteral("grdParam"));
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetHeader({QStringLiteral("绑定参数名"), QStringLiteral("值")});
    grid->SetOptions(grid->Options() | goEditing | goTabs);
    return grid;
}

// Copies the typed values into the parameters, row r to parameter r - 1. The grid must have been
// filled by ShowBindNames for the same parameters, otherwise values land on the wrong names.
void BindGridValues(const TzqStringGrid* grid, TADParams& params)
{
    for (int r = 1; r <= params.Count(); ++r) {
        TADParam* p = params[r - 1];
        const QString value = grid->Cells(1, r);
        if (OciClientVersion < 900000000)
            p->SetAsString(value);
        else
            p->SetAsWideString(value);
        p->DataType = ftWideString;
        // Bound in both directions, so a statement can also write to the parameter.
        p->ParamType = ptInputOutput;
        // Leaves room for a returned value that is longer than the typed one: 10 characters give a
        // size of 255, 300 characters give 301.
        p->Size = std::max(int(value.size()) + 1, 255);
    }
}

TDataOwnerKind TfraData::OwnerKind() const
{
    const TDataFrameOwner* o = FDataOwner;
    // A frame without a data owner counts as dokOther, which turns off the record limit, the
    // stored widths and the comment titles.
    return o ? o->DataOwnerKind() : dokOther;
}

TzqCustomDBGrid* TfraData::VisibleGrid() const
{
    return FGridType ? static_cast<TzqCustomDBGrid*>(grdData1) : static_cast<TzqCustomDBGrid*>(grdData2);
}

void TfraData::SetSQL(const QString& value)
{
    FSQL = value;
    // The sort is a column position in the old query and would point at an unrelated column of the
    // new one.
    FSort.clear();
    FDesc = false;
}

// Closes the query and gives it the sorted text, the edit mode and the update table. Open must
// follow, and parameter values have to be bound between the two, since the text is set anew here.
void TfraData::Prepare()
{
    TWaitCursor wait;
    qryData->Close();
    qryData->SetSQL(SortedQueryText(FSQL, FSort, FDesc));
    const bool readOnly = !btnUpdate->isChecked();
    qryData->UpdateOptions.ReadOnly = readOnly;
    // Edits go to the owner's table, whatever sort or limit wraps its query.
    qryData->UpdateOptions.UpdateTableName = UpdateTableOf(FSQL);
    for (TzqCustomDBGrid* g : {static_cast<TzqCustomDBGrid*>(grdData1), static_cast<TzqCustomDBGrid*>(grdData2)}) {
        if (readOnly) {
            // The open cell editor is closed before the flags go, so that none stays behind in a
            // read-only grid.
            g->SetEditorMode(false);
            g->SetOptions(g->Options() & ~(dgEditing | dgAlwaysShowEditor));
        } else {
            g->SetOptions(g->Options() | dgEditing | dgAlwaysShowEditor);
        }
    }
}

void TfraData::Open()
{
    TWaitCursor wait;
    const TDataOwnerKind kind = OwnerKind();
    if (kind == dokTable || kind == dokView || kind == dokMView) {
        // The box's number, never its text; empty is no limit.
        const TzqNumEdit* box = FDataOwner->RecordLimitBox();
        if (box && !box->IsNull()) {
            // The limit is put around the text the query holds now. Prepare must therefore run
            // before each Open, or the limit would be applied to a text that already has one.
            const QString base = qryData->SQL();
            // A negative number counts as 0.
            qryData->SetSQL(RowLimitQueryText(base, std::max(box->ValueInt(), 0)));
        }
    }
    qryData->Prepare();
    qryData->Open();
    // The title of the column the server sorts by shows it, with its direction.
    const int sorted = FSort.isEmpty() ? -1 : FSort.toInt() - 1;
    grdData1->ShowSortMark(sorted, FDesc);
    grdData2->ShowSortMark(sorted, FDesc);
}

// Sorts by the clicked column and reads the result again. A first click sorts ascending, a second
// one on the same title turns the direction, and another title starts ascending again. If the user
// cancels the question about an unposted edit, neither the sort nor the result changes.
void TfraData::TitleClick(int index)
{
    // The sort reads the result again.
    if (!qryData->Active() || !KeepPendingEdit())
        return;
    const QString position = QString::number(index + 1);
    if (FSort == position)
        FDesc = !FDesc;
    else {
        FSort = position;
        FDesc = false;
    }
    struct Saved {
        QString name;
        TFieldType type;
        QVariant value;
    };
    // Prepare sets a new text, so the bound values are copied first and put back by name. Without
    // this a filtered result would be read again without its condition values.
    QList<Saved> saved;
    for (int i = 0; i < qryData->Params().Count(); ++i) {
        const TADParam* p = qryData->Params()[i];
        saved << Saved{p->Name, p->DataType, p->Value};
    }
    Prepare();
    for (const Saved& s : saved)
        if (TADParam* p = qryData->FindParam(s.name)) {
            p->DataType = s.type;
            p->Value = s.value;
        }
    Open();
}

void TfraData::popColumnPopup()
{
    if (FGridType) {
        const int col = grdData1->RawToDataColumn(grdData1->SelectedCell().x());
        const int n = grdData1->Columns().Count();
        // Outside the data columns the first one is taken; a grid without columns gives null,
        // which mnuSortClick and Aggregate test for.
        SelectedColumn = n == 0 ? nullptr : grdData1->Columns()[col >= 0 && col < n ? col : 0];
    } else {
        const int row = grdData2->RawToDataRow(grdData2->SelectedCell().y());
        const int n = grdData2->Rows().Count();
        SelectedRow = n == 0 ? nullptr : grdData2->Rows()[row >= 0 && row < n ? row : 0];
    }
}

void TfraData::mnuSortClick()
{
    TColumn* c = FGridType ? SelectedColumn : SelectedRow;
    if (c)
        TitleClick(c->Index());
}

// Decides which menu a right click at pos would open and leaves it in the grid's "zqPopup"
// property, where the context menu handler finds it. A null menu is stored too, so an earlier
// choice does not linger.
void TfraData::GridMouseMove(TzqCustomDBGrid* grid, QPoint pos)
{
    QMenu* menu = nullptr;
    // In a visible frame whose update button is hidden no menu is offered.
    if (btnUpdate->isVisible() || !isVisible()) {
        // The indicator holds the record menu, the titles the column menu.
        const int indicator = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        const int titles = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->height() : 0;
        // The order of the tests gives the corner cell to the record menu in both layouts. The
        // field-per-row grid has the roles of its headers swapped, because its records run across.
        if (!grid->Transposed())
            menu = pos.x() < indicator ? popRecord : pos.y() < titles ? popColumn : nullptr;
        else
            menu = pos.y() < titles ? popRecord : pos.x() < indicator ? popColumn : nullptr;
    }
    grid->setProperty("zqPopup", QVariant::fromValue(menu));
}

void TfraData::btnGridTypeClick()
{
    FGridType = !FGridType;
    grdData1->setVisible(FGridType);
    grdData2->setVisible(!FGridType);
    // Both grids stay attached, the hidden one too: widths and edit buttons are kept for both, so
    // switching needs no new query.
    grdData1->SetDataSet(qryData);
    grdData2->SetDataSet(qryData);
    MarkEditButtons();
}

void TfraData::Navigate(void (TDataSet::*move)())
{
    if (!qryData->Active())
        return;
    // The marked rows are dropped, so that a later delete does not hit records marked before the
    // move.
    VisibleGrid()->SelectedRows().Clear();
    // To the last record fetches every row: the windows paint and Esc breaks it meanwhile.
    if (move == &TDataSet::Last)
        VisibleGrid()->FetchQuietly([this] { qryData->Last(); });
    else
        (qryData->*move)();
}

QString TfraData::ColumnWidthFile() const
{
    // "SCOTT.EMP" uses the same file as the condition history of that schema and table. A name
    // without a schema gets a file of its own in that folder, which is found by asking for the
    // path of a dummy name.
    const qsizetype dot = FTableName.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        return WhereHistoryFile(FTableName.left(dot), FTableName.mid(dot + 1));
    return QFileInfo(WhereHistoryFile(QString(), QStringLiteral("x"))).absolutePath() + QLatin1Char('/') +
           SafeFileName(FTableName + QStringLiteral(".ini"));
}

// Runs after each open and close. Reading commands need an open result, changing ones also a query
// that is not read-only. The rest applies only to an open result and prepares its fields and
// columns.
void TfraData::qryDataAfterOpenClose()
{
    const bool open = qryData->Active();
    const bool editable = open && !qryData->UpdateOptions.ReadOnly;
    btnCopy->setEnabled(open);
    btnIns->setEnabled(editable);
    btnDel->setEnabled(editable);
    for (QAction* a : {btnFirst, btnPrev, btnNext, btnLast, mnuSort, mnuCount, mnuSum, mnuAverage, mnuMax, mnuMin})
        a->setEnabled(open);
    mnugroup->setEnabled(open);
    mnuCopy->setEnabled(open);
    mnuIns->setEnabled(editable);
    mnuDel->setEnabled(editable);
    mnuPaste->setEnabled(editable);
    if (!open)
        return;
    // The last column of a table's result is the row identifier that WriteLob uses to find the
    // record. It is hidden, which also keeps it out of the clipboard and the workbook.
    const TDataOwnerKind kind = OwnerKind();
    if (kind == dokTable && qryData->FieldCount() > 0)
        qryData->Fields(qryData->FieldCount() - 1)->SetVisible(false);
    for (int i = 0; i < qryData->FieldCount(); ++i) {
        TField* f = qryData->Fields(i);
        const TFieldType t = f->DataType();
        // LOB fields can be changed only in a table's result, since writing them needs the table
        // name and the row identifier. Raw byte fields are read-only everywhere.
        if (((t == ftOraBlob || t == ftOraClob) && kind != dokTable) || t == ftBytes || t == ftVarBytes)
            f->SetReadOnly(true);
    }
    ApplyColumnWidths();
    MarkEditButtons();
}

// Sets the column widths after an open: for a table the widths saved by qryDataBeforeClose,
// otherwise the grid's own widths up to a limit. Results with 100 or more columns are left as the
// grid made them.
void TfraData::ApplyColumnWidths()
{
    TDBGridColumns& columns = grdData1->Columns();
    if (!grdData1->DataSet() || columns.Count() >= 100)
        return;
    columns.BeginUpdate();
    // EndUpdate has to run on the early return as well, and when reading the file throws.
    const auto end = qScopeGuard([&] { columns.EndUpdate(); });
    const int cap = QFontMetrics(grdData1->font()).horizontalAdvance(QString(zqOption.DataColWidthV, QLatin1Char('A')));
    // The widest a column opens: the cap, but never narrower than its caption.
    const auto widest = [&](const TColumn* c) {
        // With a cap of 200 pixels, a caption of 260 lets the column open up to 260, while one of
        // 80 leaves the limit at 200.
        return std::max(cap, grdData1->TitleExtent(c->Title()->Font(), c->Title()->Caption()).width());
    };
    if (OwnerKind() == dokTable && !FTableName.isEmpty()) {
        const QString file = ColumnWidthFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        const TzqIniFile ini(file, GetTextEncoding());
        for (int i = 0; i < columns.Count(); ++i) {
            TColumn* c = columns[i];
            const int stored = ini.ReadString(QStringLiteral("COLWIDTH_V"), c->Title()->Caption(), QString()).toInt();
            // A missing or unreadable entry converts to 0 and counts as not stored. A stored width
            // is used as it is, even above the cap, because it may be what the user dragged it to.
            c->SetWidth(stored < 1 ? std::min(c->Width(), widest(c)) : stored);
        }
        if (grdData2->DataSet()) {
            const int all = ini.ReadString(QStringLiteral("COLWIDTH_H"), QStringLiteral("(ALL)"), QString()).toInt();
            if (all > 0)
                grdData2->SetDefaultColWidth(all);
        }
        return;
    }
    for (int i = 0; i < columns.Count(); ++i)
        columns[i]->SetWidth(std::min(columns[i]->Width(), widest(columns[i])));
}

void TfraData::qryDataBeforeClose()
{
    // Saves under the same conditions under which ApplyColumnWidths loads. It has to happen before
    // the close, while the columns of the result still exist.
    if (!qryData->Active() || OwnerKind() != dokTable || FTableName.isEmpty() || !grdData1->DataSet() ||
        grdData1->Columns().Count() >= 100)
        return;
    const QString file = ColumnWidthFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    TzqIniFile ini(file, GetTextEncoding());
    TDBGridColumns& columns = grdData1->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        ini.WriteString(QStringLiteral("COLWIDTH_V"), columns[i]->Title()->Caption(),
                        QString::number(columns[i]->Width()));
    // In the field-per-row grid the records share one width, so a single entry is enough.
    ini.WriteString(QStringLiteral("COLWIDTH_H"), QStringLiteral("(ALL)"), QString::number(grdData2->DefaultColWidth()));
    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The widths are a convenience: a work folder that cannot be written must not stop the close.
    }
}

void TfraData::MarkEditButtons()
{
    if (!qryData->Active())
        return;
    for (TzqCustomDBGrid* g : {static_cast<TzqCustomDBGrid*>(grdData1), static_cast<TzqCustomDBGrid*>(grdData2)}) {
        if (!g->DataSet())
            continue;
        TDBGridColumns& columns = g->Columns();
        // Column i is taken to show field i. Both counts limit the loop, as a grid may have fewer
        // columns than the query has fields.
        for (int i = 0; i < qryData->FieldCount() && i < columns.Count(); ++i)
            if (IsEllipsisType(qryData->Fields(i)->DataType()))
                columns[i]->SetButtonStyle(cbsEllipsis);
    }
}

// Paints what differs from the grid's standard drawing. CellPaintOf decides: a stripe gets its own
// background and the standard text, and a cell with p.paint set is then filled and written here.
// With neither, nothing is drawn.
void TfraData::DrawCell(TzqCustomDBGrid* grid, QPainter* painter, const QRect& rect, TColumn* column)
{
    TField* field = column ? column->Field() : nullptr;
    TDataSet* ds = grid->DataSet();
    if (!field || !ds)
        return;
    // The record number comes from the position, not from the query's current record, because
    // painting passes over many rows. In the field-per-row grid it is the column under the cell's
    // centre.
    const int row = grid->Transposed() ? grid->columnAt(rect.center().x()) : grid->rowAt(rect.center().y());
    if (row < 0 || row >= ds->RecordCount())
        return;
    int at = 0;
    const bool selected = grid->SelectedRows().Count() > 0 && grid->SelectedRows().Find(ds->BookmarkAt(row), at);
    const TCellPaint p = CellPaintOf(field, row, grid->Transposed(), selected);
    QColor background = selected ? grid->palette().color(QPalette::Highlight) : grid->palette().color(QPalette::Base);
    QColor foreground = selected ? grid->palette().color(QPalette::HighlightedText) : grid->palette().color(QPalette::Text);
    // The stripe replaces the selection colours too, and since both variables change, text written
    // further down stands on the same background.
    if (p.stripe) {
        background = StripeColor;
        foreground = Qt::black;
        painter->fillRect(rect, background);
        painter->setPen(foreground);
        grid->DefaultDrawColumnCell(painter, rect, 0, column, 0);
    }
    if (!p.paint)
        return;
    painter->fillRect(rect, background);
    // Text that stands for a NULL is blue, selected or not, so it cannot be mistaken for a real
    // value.
    painter->setPen(p.nullText ? QColor(Qt::blue) : foreground);
    grid->WriteText(painter, rect, p.text, p.right ? taRightJustify : taLeftJustify);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TfraData::btnUpdateClick()
{
    if (!qryData->Active())
        return;
    // The switch reads the result again; a change kept unposted keeps the button as it was.
    if (!KeepPendingEdit()) {
        // The button has already toggled when the click arrives, so it is turned back. setChecked
        // does not emit triggered, so this handler is not entered again.
        btnUpdate->setChecked(!btnUpdate->isChecked());
        return;
    }
    qryData->Close();
    // Prepare reads the button's new state and sets the query and both grids to match; Open then
    // fetches the result in that mode.
    Prepare();
    Open();
    // Whether the result can be changed is known only after it is open, hence the test at the end.
    if (btnUpdate->isChecked() && !qryData->CanModify()) {
        MsgBox(QStringLiteral("在结果集合中无法更新。"), MB_ICONWARNING);
        btnUpdate->setChecked(false);
    }
}

void TfraData::btnInsClick()
{
    if (!qryData->Active())
        return;
    VisibleGrid()->SelectedRows().Clear();
    qryData->Insert();
}

void TfraData::btnDelClick()
{
    if (!qryData->Active())
        return;
    TzqCustomDBGrid* grid = VisibleGrid();
    // Nothing marked means the current record. One marked record gets the singular question but is
    // deleted through its bookmark, like several.
    const int selected = grid->SelectedRows().Count();
    const QString question = selected < 2 ? QStringLiteral("删除这条记录吗？") : QStringLiteral("删除所有选中的记录吗？");
    if (MsgBox(question, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    TADConnection* connection = qryData->Connection();
    // Whether the deletions are committed at once follows the option, but only for this command:
    // the guard switches automatic commit off on each way out, errors included.
    if (connection)
        connection->SetAutoCommit(zqOption.UpdateToCommit);
    const auto autoCommitOff = qScopeGuard([connection] {
        if (connection)
            connection->SetAutoCommit(false);
    });
    if (selected == 0) {
        qryData->Delete();
        return;
    }
    {
        TWaitCursor wait;
        qryData->DisableControls();
        // Without this the grids would follow each jump to a bookmark. The guard turns them on
        // again even when a delete fails half way.
        const auto enable = qScopeGuard([this] { qryData->EnableControls(); });
        TBookmarkList& rows = grid->SelectedRows();
        // The bookmarks are copied first, so the loop does not depend on the grid's own list while
        // records disappear, and they are worked through from the last to the first.
        std::vector<TBookmark> marks;
        for (int i = 0; i < rows.Count(); ++i)
            marks.push_back(rows.Items(i));
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            qryData->GotoBookmark(*it);
            qryData->Delete();
        }
    }
    // Reopens the query itself rather than going through Prepare and Open, so the text with its
    // sort and record limit stays as it is.
    qryData->Close();
    qryData->Open();
}

void TfraData::mnuCopyClick()
{
    if (TzqCustomDBGrid* g = VisibleGrid())
        g->CopyToClipboard();
}

void TfraData::mnuPasteClick()
{
    grdData1->SetEditorMode(true);
    VisibleGrid()->PasteFromClipboard();
}

void TfraData::grdDataDblClick()
{
    // In a read-only result a double click opens no editor.
    if (btnUpdate->isChecked())
        grdDataEditButtonClick();
}

void TfraData::grdDataEditButtonClick()
{
    TzqCustomDBGrid* grid = VisibleGrid();
    // Read before the focus moves, and null when no result is open, so the checks further down
    // need no second look at the query.
    TField* field = qryData->Active() ? grid->SelectedField() : nullptr;
    // Moving the focus makes the grid store a pending cell edit.
    tolLeft->setFocus();
    grid->DataLink().UpdateData();
    if (!field)
        return;
    const TFieldType t = field->DataType();
    const int index = grid->SelectedIndex();
    const bool ellipsis = index >= 0 && index < grid->Columns().Count() &&
                          grid->Columns()[index]->ButtonStyle() == cbsEllipsis;
    if ((t == ftString || t == ftWideString) && ellipsis) {
        QString text = field->AsString();
        const QString before = text;
        // Only a confirmed and really changed text puts the record into edit mode; looking at a
        // value leaves no pending change behind.
        if (TfrmMemo::ShowWindow(text) == 1 && text != before) {
            qryData->Edit();
            field->SetAsString(text);
        }
        grid->setFocus();
        return;
    }
    if ((t == ftBlob || t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo) &&
        qryData->State() == dsBrowse) {
        EditLob(field);
        return;
    }
    if ((t == ftDate || t == ftDateTime || t == ftTimeStamp) && ellipsis)
        ShowDatePicker(field);
}

// Shows a large value in its own window and stores the change. The column's type in the dictionary
// decides the way: LONG goes through the record like an ordinary field, the LOB types through
// WriteLob with statements of their own. Only a table's value can be changed; for others the
// window is read-only.
void TfraData::EditLob(TField* field)
{
    // Also the answer when the lookup returns no row.
    QString dataType = QStringLiteral("CLOB");
    const TDataOwnerKind kind = OwnerKind();
    const bool wide = OciClientVersion >= 900000000;
    auto bind = [wide](TADParam* p, const QString& v) { wide ? p->SetAsWideString(v) : p->SetAsString(v); };
    if (kind == dokTable || kind == dokView) {
        try {
            TADQuery q(qryData->Connection());
            // With a schema in front, "SCOTT.EMP" is looked up by owner and table. Without one the
            // table name alone has to do.
            const qsizetype dot = FTableName.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                q.SetSQL(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME "
                                        "AND COLUMN_NAME = :COLUMN_NAME"));
                bind(q.ParamByName(QStringLiteral("OWNER")), FTableName.left(dot));
                bind(q.ParamByName(QStringLiteral("TABLE_NAME")), FTableName.mid(dot + 1));
            } else {
                q.SetSQL(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE TABLE_NAME = :TABLE_NAME AND "
                                        "COLUMN_NAME = :COLUMN_NAME"));
                bind(q.ParamByName(QStringLiteral("TABLE_NAME")), FTableName);
            }
            bind(q.ParamByName(QStringLiteral("COLUMN_NAME")), field->FieldName());
            q.Open();
            if (!q.IsEmpty())
                dataType = q.Fields(0)->AsString().toUpper();
        } catch (const std::exception&) {
            // The dictionary is only asked for the type; CLOB stands when it cannot say.
        }
    }
    // Stays 0 when there is no holder or session, which counts as a version below 100000 in the
    // next test.
    const int version = FHolder && FHolder->OwnerForm() ? FHolder->OwnerForm()->DBVer : 0;
    const bool isLong = version < 100000 && dataType == QLatin1String("LONG");
    QByteArray value;
    bool changed = false;
    if (!TfrmLob::ShowWindow(field, value, kind != dokTable, isLong, &changed) || !changed)
        return;
    // The changed value stays a pending edit of the record and is posted with it, unlike a LOB,
    // which is committed at once.
    if (dataType == QLatin1String("LONG")) {
        qryData->Edit();
        field->SetBytes(isLong ? LobBytes(LobText(value, true), false) : value);
    } else if (dataType == QLatin1String("BLOB") || dataType == QLatin1String("CLOB") ||
               dataType == QLatin1String("NCLOB")) {
        WriteLob(field, dataType, value);
    }
    // LONG RAW and BFILE values are never written.
}

// Empties the LOB of one record and appends the new value block by block, then commits and has the
// window reload. The statements run as one unit behind a savepoint: on an error the LOB keeps its
// old content, and earlier uncommitted changes of the session stay pending.
void TfraData::WriteLob(TField* field, const QString& dataType, const QByteArray& value)
{
    // The commit at the end covers everything open in the session, so the user is asked first,
    // unless changes are committed at once anyway.
    if (!zqOption.UpdateToCommit &&
        MsgBox(QStringLiteral("LOB的值写入后立即提交，当前会话中尚未提交的更改也将一起提交。继续吗？"),
               MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const TLobWriteSQL sql = LobWriteSQL(dataType, field->FieldName(), FTableName);
    // The last field, hidden by qryDataAfterOpenClose, identifies the record in both statements.
    const QString rowid = qryData->Fields(qryData->FieldCount() - 1)->AsString();
    const bool wide = OciClientVersion >= 900000000;
    TADConnection* connection = qryData->Connection();
    // Automatic commit has to be off, or the first statement would end the transaction and with it
    // the savepoint. The guard puts the former setting back on each way out.
    const bool autoCommit = connection->AutoCommit();
    connection->SetAutoCommit(false);
    const auto restore = qScopeGuard([connection, autoCommit] { connection->SetAutoCommit(autoCommit); });
    TADQuery lob(connection);
    auto run = [&](const QString& text) {
        lob.SetSQL(text);
        lob.ExecSQL();
    };
    TWaitCursor wait;
    run(QStringLiteral("SAVEPOINT ZQLOB"));
    try {
        // The old content must go first, because the second statement only adds to the end. An
        // empty new value skips the loop and leaves the LOB empty.
        lob.SetSQL(sql.empty);
        wide ? lob.ParamByName(QStringLiteral("c"))->SetAsWideString(rowid)
             : lob.ParamByName(QStringLiteral("c"))->SetAsString(rowid);
        lob.ExecSQL();
        lob.SetSQL(sql.append);
        const bool blob = dataType == QLatin1String("BLOB");
        // With blocks of 4 bytes, a value of 10 bytes goes out as 4, 4 and 2. The position moves
        // on by the size really sent, so a shortened block loses nothing.
        for (qsizetype at = 0; at < value.size();) {
            qsizetype n = std::min<qsizetype>(sql.blockBytes, value.size() - at);
            // A character made of two UTF-16 units stays in one block.
            if (!blob && at + n < value.size() && n >= 2 &&
                QChar::isHighSurrogate(ushort(uchar(value[at + n - 2]) | uchar(value[at + n - 1]) << 8)))
                n -= 2;
            const QByteArray block = value.mid(at, n);
            // The length counts bytes for a BLOB and characters for the others: a block of 4000
            // bytes is 4000 in one case and 2000 in the other.
            lob.ParamByName(QStringLiteral("a"))->SetAsInteger(blob ? n : n / 2);
            lob.ParamByName(QStringLiteral("b"))->LoadFromBytes(block, blob ? ftOraBlob : ftOraClob);
            wide ? lob.ParamByName(QStringLiteral("c"))->SetAsWideString(rowid)
                 : lob.ParamByName(QStringLiteral("c"))->SetAsString(rowid);
            lob.ExecSQL();
            at += n;
        }
    } catch (...) {
        // Nothing of the value stays pending.
        try {
            run(QStringLiteral("ROLLBACK TO SAVEPOINT ZQLOB"));
        } catch (const std::exception&) {
        }
        throw;
    }
    connection->Commit();
    if (FHolder) {
        // sendEvent handles the reload before it returns, so the event may live on the stack.
        QEvent reload(WM_RELOAD);
        QCoreApplication::sendEvent(FHolder, &reload);
    }
}

void TfraData::ShowDatePicker(TField* field)
{
    TzqCustomDBGrid* grid = VisibleGrid();
    // RecNo counts from 1, the model from 0. In the field-per-row grid the field gives the row and
    // the record the column.
    const int record = qryData->RecNo() - 1;
    const int item = grid->SelectedIndex();
    const QModelIndex cell = grid->Transposed() ? grid->model()->index(item, record) : grid->model()->index(record, item);
    const QRect r = grid->visualRect(cell);
    // The picker is a child of the frame, not of the grid, so the cell's position is converted to
    // the frame's coordinates.
    const QPoint topLeft = grid->viewport()->mapTo(this, r.topLeft());
    dtpInputDate->setGeometry(topLeft.x(), topLeft.y() + 1, r.width() + 1, r.height() + 2);
    const QString text = field->AsString().trimmed();
    const QString dateFormat = zqOption.DateFormat;
    const QString full = QtDateTimeFormat(dateFormat + QLatin1Char(' ') + zqOption.TimeDelphi);
    FDateField = nullptr; // no write while the picker is set up
    if (text.isEmpty()) {
        // Today at midnight, showing no date until the user picks one.
        dtpInputDate->setDisplayFormat(QStringLiteral(" "));
        dtpInputDate->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    } else {
        // A text longer than the date format must have a time part: "2024-01-05 10:20" has 16
        // characters against 10 in "YYYY-MM-DD", so date and time are shown.
        dtpInputDate->setDisplayFormat(text.size() > dateFormat.size() ? full : QtDateTimeFormat(dateFormat));
        const QDateTime value = field->AsDateTime();
        if (!value.isValid())
            throw EzqError(QStringLiteral("“%1”不是有效的日期和时间。").arg(text));
        dtpInputDate->setDateTime(value);
    }
    // Set only once the picker holds its starting value. If the value was not valid, the field
    // stays null and DatePicked writes nothing.
    FDateField = field;
    dtpInputDate->show();
    dtpInputDate->raise();
    dtpInputDate->setFocus();
}

void TfraData::DatePicked()
{
    TField* field = FDateField;
    // The picker may still report a change when the result has been closed or another cell
    // selected; the value must not land there.
    if (!field || !qryData->Active() || VisibleGrid()->SelectedField() != field)
        return;
    if (dtpInputDate->displayFormat() == QStringLiteral(" "))
        dtpInputDate->setDisplayFormat(QtDateTimeFormat(zqOption.DateFormat));
    // Only a record at rest is put into edit mode. One that is already being edited or inserted
    // takes the value as it is.
    if (qryData->State() == dsBrowse)
        qryData->Edit();
    field->SetAsDateTime(dtpInputDate->dateTime());
}

// ---------------------------------------------------------------------------------------------
// Output

QString TfraData::TitleOf(int fieldIndex, bool comment) const
{
    const TField* f = qryData->Fields(fieldIndex);
    if (!comment)
        return f->DisplayLabel();
    const TDataFrameOwner* owner = FDataOwner;
    // The owner's column list holds the name in column 0 and the comment in column 5, below a
    // header row. Other owners have no such list, and a column without a comment falls back to its
    // label.
    const TzqStringGrid* grid = owner && (owner->DataOwnerKind() == dokTable || owner->DataOwnerKind() == dokView)
                                    ? owner->ColumnGrid()
                                    : nullptr;
    QString text;
    if (grid)
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->Cells(0, row) == f->FieldName())
                text = grid->Cells(5, row);
    return text.isEmpty() ? f->DisplayLabel() : text;
}

// Builds the whole result as text, one line per record with tabs or commas between the fields.
// Only visible fields are included. The numbers of written and existing records are left in the
// properties "zqWritten" and "zqTotal", which btnCopyClick uses to report an interruption.
QString TfraData::ResultText(bool titles, bool comma)
{
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
    std::vector<int> fields;
    for (int i = 0; i < qryData->FieldCount(); ++i)
        if (qryData->Fields(i)->Visible())
            fields.push_back(i);
    QString text;
    if (titles) {
        const bool comment = zqOption.PasteTitle == tmComment;
        for (size_t k = 0; k < fields.size(); ++k) {
            if (k > 0)
                text += sep;
            text += TitleOf(fields[k], comment);
        }
        text += QStringLiteral("\r\n");
    }
    // Rows are fetched as they are needed, so the count is complete only after this call.
    qryData->FetchAll();
    const int total = qryData->RecordCount();
    // One buffer, sized from the first records so that it rarely has to grow.
    const int sample = std::min(total, 256);
    qsizetype sampled = 0;
    for (int row = 0; row < sample; ++row)
        for (const int i : fields)
            sampled += qryData->Fields(i)->TextAt(row).size() + 1;
    if (sample > 0)
        text.reserve(text.size() + qsizetype(double(sampled + 2 * sample) / sample * total * 1.1) + 1);
    int done = 0;
    for (int row = 0; row < total; ++row) {
        // Esc and the progress every 1024 records: each look at the queue costs an event round.
        if ((row & 1023) == 0) {
            if (EscPressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(row + 1, total);
        }
        for (size_t k = 0; k < fields.size(); ++k) {
            if (k > 0)
                text += sep;
            // The raw text goes through OutputText and then QuoteOutputText, so quoting sees the
            // value in its output form.
            text += QuoteOutputText(OutputText(qryData->Fields(fields[k]), row));
        }
        text += QStringLiteral("\r\n");
        ++done;
    }
    setProperty("zqWritten", done);
    setProperty("zqTotal", total);
    return text;
}

void TfraData::btnCopyClick()
{
    if (!qryData->Active())
        return;
    bool comma = zqOption.PasteColumn == 1;
    bool titles = zqOption.PasteTitle == tmColumnName || zqOption.PasteTitle == tmComment;
    if (zqOption.PasteDialog) {
        // The check boxes write straight into titles and comma, which hold the answer once the
        // dialog returns.
        const TCheckList checks{{QStringLiteral("输出标题"), &titles},
                                {QStringLiteral("用逗号区分开(未被核对时，用横线区分开)"), &comma}};
        if (MsgDlgChecks(QStringLiteral("将结果复制到剪贴板上吗？　　　　　　　　　　"), MB_YESNO | MB_ICONQUESTION, checks) !=
            IDYES)
            return;
    }
    TWaitCursor wait;
    // Only the separator is remembered for the next time; the choice about titles counts for this
    // copy alone.
    zqOption.PasteColumn = comma ? 1 : 0;
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    const QString text = ResultText(titles, comma);
    QApplication::clipboard()->setText(text);
    const int done = property("zqWritten").toInt(), total = property("zqTotal").toInt();
    // After Esc the records finished so far are already on the clipboard; the message says how
    // many.
    if (done < total)
        MsgBox(QStringLiteral("处理已中断：已经输出到剪贴板 %1 / %2 件。").arg(done).arg(total), MB_ICONWARNING);
    else
        MsgBox(QStringLiteral("已经输出到剪贴板。"), MB_ICONINFORMATION);
}

void TfraData::Aggregate(const QString& function)
{
    TColumn* c = FGridType ? SelectedColumn : SelectedRow;
    TField* field = c ? c->Field() : nullptr;
    if (!field)
        return;
    TADQuery query(qryData->Connection());
    // Built on FSQL, the owner's text, and not on the query's current one, which carries the sort
    // and the record limit.
    query.SetSQL(AggregateQueryText(function, field->FieldName(), FSQL));
    // The owner's condition values, so that a filtered result is summed as shown.
    for (int i = 0; i < query.Params().Count(); ++i)
        if (const TADParam* p = qryData->FindParam(query.Params()[i]->Name)) {
            query.Params()[i]->DataType = p->DataType;
            query.Params()[i]->Value = p->Value;
        }
    try {
        query.Open();
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("不能求取合计信息。"), MB_ICONWARNING);
        return;
    }
    if (query.IsEmpty())
        return;
    // SUM, AVG, MAX and MIN give NULL when there is no value to work on. COUNT gives 0 instead and
    // goes on to the normal message.
    if (query.Fields(0)->IsNull()) {
        MsgBox(QStringLiteral("记录不存在"), MB_ICONWARNING);
        Abort();
    }
    QString label;
    if (function == QLatin1String("COUNT"))
        label = QStringLiteral("列的件数 = ");
    else if (function == QLatin1String("SUM"))
        label = QStringLiteral("列的合计 = ");
    else if (function == QLatin1String("AVG"))
        label = QStringLiteral("列的平均 = ");
    else if (function == QLatin1String("MAX"))
        label = QStringLiteral("列的最大 = ");
    else
        label = QStringLiteral("列的最小 = ");
    MsgBox(QLatin1Char('"') + field->FieldName() + QLatin1Char('"') + label + query.Fields(0)->AsString(), MB_OK);
}

namespace {

bool IsExcelTextType(TFieldType t)
{
    return t == ftString || t == ftBytes || t == ftVarBytes || t == ftFixedChar || t == ftWideString ||
           t == ftFixedWideChar;
}

bool IsExcelNumberType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftBCD || t == ftLargeint ||
           t == ftFMTBcd || t == ftLongWord || t == ftCurrency;
}

// A number a workbook cell holds exactly: at most 15 significant digits.
bool FitsDouble(const QString& text)
{
    // Counts from the first digit that is not 0 and skips sign and decimal point: "0.00123" has 3,
    // "1200" has 4. A number of 16 digits would be rounded in a cell and is written as text
    // instead.
    int digits = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    // Exponent notation is refused whatever its length, as the digits counted would include the
    // exponent.
    return digits <= 15 && !text.contains(QLatin1Char('E'), Qt::CaseInsensitive);
}

} // namespace

// Writes the visible fields to a workbook, from the zero-based cell top, left. Returns false when
// Esc stopped it; written and total then tell how far it came. Errors from the writer propagate.
bool TfraData::WriteWorkbook(const QString& target, const QString& templateFile, const QString& sheet, int left,
                             int top, int& written, int& total)
{
    const bool across = zqOption.ExcelMode == 1;
    const bool titles = zqOption.ExcelTitle == tmColumnName || zqOption.ExcelTitle == tmComment;
    std::vector<int> fields;
    for (int i = 0; i < qryData->FieldCount(); ++i)
        if (qryData->Fields(i)->Visible())
            fields.push_back(i);
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    book->Begin(target, templateFile, sheet, !across);
    for (size_t k = 0; k < fields.size(); ++k) {
        const TField* f = qryData->Fields(fields[k]);
        // Field k takes its own column when records run down the sheet and its own row when they
        // run across, so only one of the two numbers is used.
        const int col = left + int(k), row = top + int(k);
        if (!across) {
            book->SetColumnWidth(col, std::clamp(f->DisplayWidth(), 1, 255));
            // Marked as text before any value is written, so that a string such as "00123" keeps
            // its leading zeros.
            if (IsExcelTextType(f->DataType()))
                book->SetColumnText(col);
        } else if (IsExcelTextType(f->DataType())) {
            book->SetRowText(row);
        }
    }
    if (across)
        book->SetColumnWidth(0, 20);
    if (titles)
        for (size_t k = 0; k < fields.size(); ++k) {
            const QString title = TitleOf(fields[k], zqOption.ExcelTitle == tmComment);
            across ? book->WriteText(top + int(k), left, title) : book->WriteText(top, left + int(k), title);
        }
    // The grids are attached to the same query and would repaint while it jumps to the end and
    // back.
    grdData1->setUpdatesEnabled(false);
    grdData2->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([this] {
        grdData1->setUpdatesEnabled(true);
        grdData2->setUpdatesEnabled(true);
    });
    // Going to the last record fetches all of them, which makes RecordCount complete; First then
    // returns to the start.
    qryData->Last();
    qryData->First();
    total = qryData->RecordCount();
    written = 0;
    // The titles take one line, so the records begin one further on.
    const int first = titles ? 1 : 0;
    bool stopped = false;
    for (int record = 0; record < total; ++record) {
        if ((record & 1023) == 0) {
            if (EscPressed()) {
                stopped = true;
                break;
            }
            if (frmMain)
                frmMain->SetLoopMessage(record + 1, total);
        }
        for (size_t k = 0; k < fields.size(); ++k) {
            const TField* f = qryData->Fields(fields[k]);
            // With top 4, left 2 and titles, field 1 of record 2 goes to row 7, column 3 when
            // records run down, and to row 5, column 5 when they run across.
            const int row = across ? top + int(k) : top + first + record;
            const int col = across ? left + first + record : left + int(k);
            const QVariant v = f->ValueAt(record);
            // A NULL leaves its cell untouched, so whatever a template has there remains.
            if (v.isNull())
                continue;
            const QString text = OutputText(f, record);
            // Numbers are written as numbers only if the cell can hold them exactly; the rest
            // keeps its formatted text.
            if (IsExcelNumberType(f->DataType()) && FitsDouble(text))
                book->WriteNumber(row, col, v.toDouble());
            else if (!text.isEmpty())
                book->WriteText(row, col, text);
        }
        ++written;
    }
    // Saved after Esc as well, so the file then holds the records written up to that point.
    book->Save();
    return !stopped;
}

// Asks for the target, reads the result again if wanted, checks the column limit and writes the
// workbook. Depending on the option the user sees either a plain file dialog, with the output
// starting in the first cell, or the full TfrmXlsSQL dialog.
void TfraData::btnExcelClick()
{
    QString folder = zqOption.ExcelDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString defaultTarget = UniqueFileName(folder + SafeFileName(FTableName) + zqOption.ExcelExt.toLower());
    QString target, sheet, templateFile;
    int left = 0, top = 0;
    if (zqOption.ExcelDialog) {
        target = AskFileName(this, QStringLiteral("结果输出到EXCEL"), ExcelNameFilters(), true, defaultTarget);
        if (target.isEmpty())
            return;
    } else {
        TfrmXlsSQL dialog(this);
        // Without an open result the query has to run in any case, so there is no choice to offer.
        dialog.chkRefresh->setEnabled(qryData->Active());
        dialog.txtSaveFile->setText(defaultTarget);
        if (ExecDialog(&dialog) != QDialog::Accepted)
            return;
        target = dialog.txtSaveFile->text();
        sheet = dialog.txtSheet->text();
        templateFile = dialog.txtFormFile->text();
        left = dialog.cmbColumn->currentIndex();
        // The dialog has already checked the row on OK. Its box counts from 1, the writer from 0.
        top = dialog.txtRow->text().toInt() - 1;
    }
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    if (!qryData->Active() || zqOption.ExcelRefresh) {
        TDataFrameOwner* owner = FDataOwner;
        // A query window runs its statement itself. Other holders are asked to reload through the
        // event, which is handled before sendEvent returns, so the state can be tested right after
        // it.
        if (owner && owner->DataOwnerKind() == dokSQL)
            owner->ExecuteQuery();
        else if (FHolder) {
            QEvent reload(WM_RELOAD);
            QCoreApplication::sendEvent(FHolder, &reload);
        }
        if (!qryData->Active()) {
            MsgBox(QStringLiteral("SQL 结果未返回。"), MB_ICONWARNING);
            return;
        }
    }
    // Needed only when records run across, where each takes a column. Counting in the database
    // finds out about too many before all of them are fetched.
    int records = 0;
    if (zqOption.ExcelMode == 1) {
        TADQuery count(qryData->Connection());
        try {
            count.SetSQL(CountQueryText(FSQL));
            for (int i = 0; i < count.Params().Count(); ++i)
                if (const TADParam* p = qryData->FindParam(count.Params()[i]->Name)) {
                    count.Params()[i]->DataType = p->DataType;
                    count.Params()[i]->Value = p->Value;
                }
            count.Open();
            records = count.Fields(0)->AsInteger();
        } catch (const std::exception&) {
            // A count that fails must not stop the output, and 0 passes the limit check.
            records = 0;
        }
    }
    if (zqOption.ExcelExt.toUpper() == QLatin1String(".XLS") &&
        ((zqOption.ExcelMode == 0 && qryData->FieldCount() >= 257) || (zqOption.ExcelMode == 1 && records > 255))) {
        MsgBox(QStringLiteral("超过了Excel的最大列数、无法输出。"), MB_ICONWARNING);
        return;
    }
    TWaitCursor wait;
    QDir().mkpath(QFileInfo(target).absolutePath());
    int written = 0, total = 0;
    const bool complete = WriteWorkbook(target, templateFile, sheet, left, top, written, total);
    // Remembered only after the file was written, since an error in WriteWorkbook leaves before
    // this line.
    zqOption.ExcelDir = QFileInfo(target).absolutePath() + QLatin1Char('/');
    if (complete)
        MsgBox(QStringLiteral("已经输出到文件。"), MB_ICONINFORMATION);
    else
        MsgBox(QStringLiteral("处理已中断：已经输出到文件 %1 / %2 件。").arg(written).arg(total), MB_ICONWARNING);
}

// ---- Changes not posted ----

bool TfraData::PendingEdit() const
{
    return grdData1->PendingEdit() || grdData2->PendingEdit();
}

void TfraData::PostPendingEdit()
{
    // Only the grid that holds a change posts it. Errors go to the caller; KeepPendingEdit turns
    // them into a message.
    for (TzqCustomDBGrid* g : {static_cast<TzqCustomDBGrid*>(grdData1), static_cast<TzqCustomDBGrid*>(grdData2)})
        if (g->PendingEdit())
            g->PostPendingEdit();
}

void TfraData::CancelPendingEdit()
{
    grdData1->CancelPendingEdit();
    grdData2->CancelPendingEdit();
}

// Asks what to do with an unposted change. True means the caller may go on, because nothing was
// pending or the change was posted or dropped; false means it must stop and leave everything as it
// is.
bool TfraData::KeepPendingEdit()
{
    if (!PendingEdit())
        return true;
    switch (MsgBox(QStringLiteral("编辑中的数据还没有更新到数据库。\r\n更新吗？"), MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        try {
            PostPendingEdit();
        } catch (const EAbort&) {
            return false;
        } catch (const std::exception& e) {
            MsgBox(QString::fromUtf8(e.what()), MB_ICONWARNING);
            return false;
        }
        return true;
    case IDNO:
        CancelPendingEdit();
        return true;
    // Cancel, or closing the box, keeps the change pending.
    default:
        return false;
    }
}

// Goes through the data frames of a window before it is closed or read again. The first refusal
// ends the loop; changes already posted or dropped in earlier frames stay that way.
bool KeepPendingEdits(QWidget* window)
{
    for (TfraData* frame : window->findChildren<TfraData*>()) {
        if (!frame->PendingEdit())
            continue;
        // Asked over the window whose caption names the result.
        frmMain->ShowChildWindow(window);
        if (!frame->KeepPendingEdit())
            return false;
    }
    return true;
}

// Posts without asking. An error in one frame ends the loop and reaches the caller, leaving the
// frames after it unposted.
void PostPendingEdits(QWidget* window)
{
    for (TfraData* frame : window->findChildren<TfraData*>())
        if (frame->PendingEdit())
            frame->PostPendingEdit();
}

#include "moc_rdata.cpp"
