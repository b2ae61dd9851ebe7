/*
 * Builds the data page of an object editor and turns what is typed there into a SELECT shown in
 * the embedded result frame. Names and types come in through LoadColumns, which fills the
 * condition grid and the column choice; ShowData then reads both back through MakeDataSQL,
 * prepares the frame, binds parameters and opens it. Bad input or missing bind values leave that
 * path through Abort, so the steps after it do not run. WhereCopy and the kind record steer the
 * same builder for copying and for the three editors. LoadColumns has to run before the first
 * ShowData, because an empty column choice yields no statement.
 */
#include "frames/rdatapage.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "frames/ffldlist.h"
#include "frames/zqobjform.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The order is that of the grid columns: the name first, then six cells that WhereRows maps to
// Cells[0] to Cells[5]. The list is built on the first call and shared after that.
const QStringList& ChineseHeaders()
{
    static const QStringList headers{QStringLiteral("项目名"),          QStringLiteral("＝(一致)"),
                                     QStringLiteral("＜＞(不一致)"),    QStringLiteral("≦(下限值)"),
                                     QStringLiteral("≧(上限值)"),       QStringLiteral("LIKE(部分一致)"),
                                     QStringLiteral("排列顺序")};
    return headers;
}

} // namespace

// QuotedTypes keeps just the address of the list, and the page copies the kind, so the list must
// outlive the page. TableSelect is set here and in neither of the other two kinds.
TDataPageKind TableDataPageKind()
{
    TDataPageKind kind;
    kind.Owner = dokTable;
    kind.RowLimitLabel = QStringLiteral("表示件数");
    kind.RowLimitMessage = QStringLiteral("请输入1以上的整数设为表示件数。");
    kind.ClipboardLines = {QStringLiteral("指定了条件的SELECT语句"), QStringLiteral("输出到剪贴板吗？")};
    kind.Headers = ChineseHeaders();
    kind.TableSelect = true;
    kind.QuotedTypes = &TableQuotedTypes();
    return kind;
}

TDataPageKind ViewDataPageKind()
{
    TDataPageKind kind;
    kind.Owner = dokView;
    kind.RowLimitLabel = QStringLiteral("显示件数");
    kind.RowLimitMessage = QStringLiteral("表示件数请输入1以上的整数。");
    kind.ClipboardLines = {QStringLiteral("指定条件的SELECT语句、"), QStringLiteral("输出到剪贴板吗。")};
    kind.Headers = ChineseHeaders();
    kind.QuotedTypes = &ViewQuotedTypes();
    return kind;
}

TDataPageKind MViewDataPageKind()
{
    TDataPageKind kind;
    kind.Owner = dokMView;
    kind.RowLimitLabel = QStringLiteral("表示件数");
    kind.RowLimitMessage = QStringLiteral("请输入1以上的整数作为显示件数。");
    kind.ClipboardLines = {QStringLiteral("已经输出指定条件的SELECT语句 、"), QStringLiteral("到剪贴板。")};
    kind.Headers = {QStringLiteral("項目名"),       QStringLiteral("＝(一致)"),      QStringLiteral("＜＞(不一致)"),
                    QStringLiteral("≦(下限値)"),    QStringLiteral("≧(上限値)"),     QStringLiteral("LIKE(部分一致)"),
                    QStringLiteral("ソート順序")};
    // Without the read-only rule the constructor leaves out both the cell lock and the name
    // painting for grdParam, so the parameter names of this editor can be typed over.
    kind.ParamNamesReadOnly = false;
    kind.QuotedTypes = &ViewQuotedTypes();
    return kind;
}

// Creates the widgets first, then the connections, and applies the stored open or closed state
// last, because btnWhereClick works on the finished splitter. txtRecord exists before the result
// frame does, as the frame receives this page as its data owner and RecordLimitBox hands that
// pointer out.
TfraDataPage::TfraDataPage(const TDataPageKind& kind, TzqObjForm* host, TzqStringGrid* columnGrid, QWidget* parent)
    : QWidget(parent), FKind(kind), FHost(host), FColumnGrid(columnGrid)
{
    setObjectName(QStringLiteral("fraDataPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splWhere = new QSplitter(Qt::Vertical, this);
    splWhere->setObjectName(QStringLiteral("splWhere"));
    splWhere->setChildrenCollapsible(false);
    layout->addWidget(splWhere);

    pnlWhere = new QWidget(splWhere);
    pnlWhere->setObjectName(QStringLiteral("pnlWhere"));
    auto* whereLayout = new QVBoxLayout(pnlWhere);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    whereLayout->addLayout(top);

    tolField = new QToolBar(pnlWhere);
    tolField->setObjectName(QStringLiteral("tolField"));
    tolField->setIconSize(QSize(16, 16));
    auto action = [this](const char* name, const QString& hint, int image) {
        return AddBarButton(tolField, name, hint, frmMain->imgMain.value(image));
    };
    btnExec = action("btnExec", QStringLiteral("显示数据"), 28);
    btnField = action("btnField", QStringLiteral("指定显示项目"), 12);
    btnWhere = action("btnWhere", QStringLiteral("设置抽出条件排列顺序"), 96);
    btnWhere->setCheckable(true);
    btnGrdWhereClear = action("btnGrdWhereClear", QStringLiteral("重置抽出条件排列顺序"), 117);
    btnExecSQL = action("btnExecSQL", QStringLiteral("导出指定条件的SELECT语句到剪贴板。"), 10);
    top->addWidget(tolField);

    pnlWhere3 = new QWidget(pnlWhere);
    pnlWhere3->setObjectName(QStringLiteral("pnlWhere3"));
    auto* conditionLayout = new QHBoxLayout(pnlWhere3);
    conditionLayout->setContentsMargins(2, 0, 2, 0);
    conditionLayout->addWidget(new QLabel(QStringLiteral(" 条件"), pnlWhere3));
    cmbWhere = new TzqComboBox(pnlWhere3);
    cmbWhere->setObjectName(QStringLiteral("cmbWhere"));
    cmbWhere->setEditable(true);
    // Typed conditions enter the list through MakeDataSQL, which also saves them, so the combo box
    // must not insert entries by itself.
    cmbWhere->setInsertPolicy(QComboBox::NoInsert);
    cmbWhere->setMaxVisibleItems(20);
    cmbWhere->setMinimumWidth(120);
    conditionLayout->addWidget(cmbWhere, 1);
    lblRecord = new QLabel(FKind.RowLimitLabel, pnlWhere3);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    conditionLayout->addWidget(lblRecord);
    txtRecord = new TzqNumEdit(pnlWhere3);
    txtRecord->setObjectName(QStringLiteral("txtRecord"));
    // Nine digits reach 999999999 at most, which still fits a 32-bit integer.
    txtRecord->setMaxLength(9);
    txtRecord->setFixedWidth(80);
    conditionLayout->addWidget(txtRecord);
    top->addWidget(pnlWhere3, 1);

    spl2 = new QSplitter(Qt::Horizontal, pnlWhere);
    spl2->setObjectName(QStringLiteral("spl2"));
    spl2->setChildrenCollapsible(false);
    grdWhere = new TzqStringGrid(spl2);
    grdWhere->setObjectName(QStringLiteral("grdWhere"));
    grdWhere->SetColCount(7);
    grdWhere->SetFixedRows(1);
    grdWhere->SetFixedCols(0);
    grdWhere->SetRowCount(2);
    grdWhere->SetHeader(FKind.Headers);
    const int widths[] = {200, 120, 120, 120, 120, 120, 80};
    for (int col = 0; col < 7; ++col)
        grdWhere->SetColWidths(col, widths[col]);
    grdWhere->SetDefaultRowHeight(18);
    grdWhere->SetGridMode(geAccess);
    grdWhere->SetOptions(goTabs | goColSizing);
    grdParam = NewBindGrid(spl2);
    grdParam->SetDefaultRowHeight(18);
    grdParam->SetOptions(goTabs | goColSizing | goEditing);
    grdParam->hide();
    spl2->addWidget(grdWhere);
    spl2->addWidget(grdParam);
    spl2->setStretchFactor(0, 2);
    spl2->setStretchFactor(1, 1);
    whereLayout->addWidget(spl2, 1);

    fraData = new TfraData(FHost, splWhere, this);
    fraData->setObjectName(QStringLiteral("fraData"));
    splWhere->addWidget(pnlWhere);
    splWhere->addWidget(fraData);
    splWhere->setStretchFactor(1, 1);

    // Column 0 holds the names: never typed into.
    auto nameColumnReadOnly = [](TzqStringGrid* grid, int nameCol) {
        // Editing is an option of the whole grid, not of a cell, so it is switched again at each
        // selection: off on the name column, with an open editor closed first, and on elsewhere.
        // The grid pointer and column number are captured by value because the handler outlives
        // this constructor.
        return [grid, nameCol](int col, int, bool&) {
            if (col == nameCol) {
                grid->SetEditorMode(false);
                grid->SetOptions(grid->Options() & ~goEditing);
            } else {
                grid->SetOptions(grid->Options() | goEditing);
            }
        };
    };
    connect(grdWhere, &TzqStringGrid::OnSelectCell, this, nameColumnReadOnly(grdWhere, 0));
    connect(grdWhere, &TzqStringGrid::OnDrawCell, this,
            [this](int col, int row, QPainter* p, const QRect& r, QStyle::State) { DrawNameCell(grdWhere, col, row, p, r); });
    if (FKind.ParamNamesReadOnly) {
        connect(grdParam, &TzqStringGrid::OnSelectCell, this, nameColumnReadOnly(grdParam, 0));
        connect(grdParam, &TzqStringGrid::OnDrawCell, this,
                [this](int col, int row, QPainter* p, const QRect& r, QStyle::State) { DrawNameCell(grdParam, col, row, p, r); });
    }

    connect(btnExec, &QAction::triggered, this, [this] { Guarded([this] { FHost->Reload(); }); });
    connect(btnField, &QAction::triggered, this, [this] { Guarded([this] { btnFieldClick(); }); });
    connect(btnWhere, &QAction::triggered, this, [this] { Guarded([this] { btnWhereClick(); }); });
    connect(btnGrdWhereClear, &QAction::triggered, this, [this] { Guarded([this] { btnGrdWhereClearClick(); }); });
    connect(btnExecSQL, &QAction::triggered, this, [this] { Guarded([this] { btnExecSQLClick(); }); });
    // The line edit inside an editable combo box receives the keys itself, so a filter on the
    // combo box alone would miss Enter typed there.
    cmbWhere->installEventFilter(this);
    if (cmbWhere->lineEdit())
        cmbWhere->lineEdit()->installEventFilter(this);
    txtRecord->installEventFilter(this);

    // setChecked emits toggled but not triggered, and the button is connected through triggered,
    // so the handler has to be called by hand.
    btnWhere->setChecked(zqOption.ShowWhereGrid);
    btnWhereClick();
}

// Paints fixed-looking cells over column 0, which is not a fixed column of the grid. The header
// rows are left as they are, and save and restore keep the pen from leaking into cells drawn later
// with the same painter.
void TfraDataPage::DrawNameCell(TzqStringGrid* grid, int col, int row, QPainter* painter, const QRect& rect)
{
    if (col != 0 || row < grid->FixedRows())
        return;
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(col, row));
    painter->restore();
}

bool TfraDataPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == cmbWhere || watched == cmbWhere->lineEdit())) {
            ShowByKey();
            return true; // consumed: the box adds no item of its own
        }
        // Unlike the combo box case, the key is not consumed here: after the load it still goes on
        // to the number box.
        if (enter && watched == txtRecord)
            ShowByKey();
    }
    return QWidget::eventFilter(watched, e);
}

// Goes through the host's LoadDefinition, whereas the execute button calls its Reload.
void TfraDataPage::ShowByKey()
{
    Guarded([this] { FHost->LoadDefinition(); });
}

// Follows the button's checked state and toggles nothing itself, so code that changes the state
// calls this afterwards, and calling it twice is harmless. The parent splitter is looked up each
// time because MoveConditionArea can place the panel in another one.
void TfraDataPage::btnWhereClick()
{
    const bool open = btnWhere->isChecked();
    spl2->setVisible(open);
    btnGrdWhereClear->setVisible(open);
    btnExecSQL->setVisible(open);
    if (QSplitter* s = qobject_cast<QSplitter*>(pnlWhere->parentWidget())) {
        const int index = s->indexOf(pnlWhere);
        // Handle i of a QSplitter stands before widget i, so the handle below the panel is index +
        // 1; the test skips it when the panel is the last widget.
        if (index + 1 < s->count())
            s->handle(index + 1)->setVisible(open);
        // The minimum of 3 keeps the third at 1 pixel or more while the splitter has no height
        // yet. With a height of 600 and the panel at index 0, the panel gets 200 and the widget
        // below it 400.
        const int total = std::max(s->height(), 3);
        if (open) {
            pnlWhere->setMaximumHeight(QWIDGETSIZE_MAX);
            QList<int> sizes = s->sizes();
            const int room = total / 3;
            if (index >= 0 && index + 1 < sizes.size()) {
                sizes[index + 1] = std::max(total - room - (index > 0 ? sizes[0] : 0), 0);
                sizes[index] = room;
                s->setSizes(sizes);
            }
        } else {
            // Closed, the panel may be no taller than its top line, that is the tool bar or the
            // condition boxes, whichever is higher. The opening branch has to lift this cap before
            // it sets sizes.
            pnlWhere->setMaximumHeight(std::max(pnlWhere3->sizeHint().height(), tolField->sizeHint().height()));
        }
    }
}

// Rows without a name are skipped, so the blank row that stands in for an empty list produces no
// condition. Grid column c + 1 becomes Cells[c].
QList<TWhereRow> TfraDataPage::WhereRows() const
{
    QList<TWhereRow> rows;
    for (int r = 1; r < grdWhere->RowCount(); ++r) {
        if (grdWhere->Cells(0, r).isEmpty())
            continue;
        TWhereRow row;
        row.Name = grdWhere->Cells(0, r);
        for (int c = 0; c < 6; ++c)
            row.Cells[c] = grdWhere->Cells(c + 1, r);
        rows << row;
    }
    return rows;
}

// Keeps at least the header and one row: three rows give a row count of 4, none gives 2. Row 1 is
// blanked first, since with an empty list the loop writes nothing and the old first row would
// stay.
void TfraDataPage::SetWhereRows(const QList<TWhereRow>& rows)
{
    grdWhere->SetRowCount(std::max(int(rows.size()) + 1, 2));
    for (int c = 0; c < 7; ++c)
        grdWhere->SetCells(c, 1, QString());
    for (int r = 0; r < rows.size(); ++r) {
        grdWhere->SetCells(0, r + 1, rows[r].Name);
        for (int c = 0; c < 6; ++c)
            grdWhere->SetCells(c + 1, r + 1, rows[r].Cells[c]);
    }
}

// The grid is read before it is rewritten, which is how typed conditions survive a reload. Quoting
// works on the rebuilt rows and therefore comes between the rebuild and the write.
void TfraDataPage::LoadColumns(const QStringList& names, const QStringList& types)
{
    QList<TWhereRow> rows = RebuildWhereRows(WhereRows(), names);
    if (zqOption.WhereAutoQuote && FKind.QuotedTypes)
        AutoQuoteConditions(rows, types, *FKind.QuotedTypes);
    SetWhereRows(rows);
    PruneShowFields(FShowFld, names);
}

// While the list is empty MakeDataSQL returns an empty text, so LoadColumns must refill it before
// data can be shown.
void TfraDataPage::ClearColumnChoice()
{
    FShowFld.clear();
}

// Clearing an editable combo box also empties its text, so a condition being typed is saved and
// put back. The blocker keeps the refill from sending change signals.
void TfraDataPage::LoadHistory()
{
    QStringList items;
    LoadWhereHistory(FHost->Schema(), FHost->ObjectName(), items);
    const QSignalBlocker block(cmbWhere);
    const QString text = cmbWhere->currentText();
    cmbWhere->clear();
    cmbWhere->addItems(items);
    cmbWhere->setEditText(text);
}

// The typed text is committed before the editor closes. Callers do this before they read or clear
// the cells, as WhereRows sees the cell contents and not an open editor.
void TfraDataPage::LeaveEditing()
{
    if (grdWhere->EditorMode() && grdWhere->InplaceEditor())
        grdWhere->InplaceEditor()->InputComplite();
    grdWhere->SetEditorMode(false);
}

// Checks the row limit first, so a bad value aborts before the grid or the history changes. The
// limit is not put into the spec; the frame gets it through RecordLimitBox. Building a statement
// also refills the condition grid and records the free condition.
QString TfraDataPage::MakeDataSQL()
{
    if (!RowLimitValid(txtRecord->text())) {
        MsgBox(FKind.RowLimitMessage, MB_ICONWARNING);
        txtRecord->setFocus();
        Abort();
    }
    if (FShowFld.isEmpty())
        return QString(); // no column to select: an object that could not be read
    TDataPageSpec spec;
    spec.Schema = FHost->Schema();
    spec.Name = FHost->ObjectName();
    spec.ShowFld = FShowFld;
    spec.ToCharForms = FKind.TableSelect;
    spec.ClobToChar = zqOption.CLOB_TO_CHAR;
    // The row id is requested for tables when the rows are to be shown, and left out while
    // btnExecSQLClick builds the text for the clipboard.
    spec.RowId = FKind.TableSelect && !WhereCopy;
    if (FKind.TableSelect && FColumnGrid)
        for (int r = 1; r < FColumnGrid->RowCount(); ++r)
            spec.Columns << TDataColumn{FColumnGrid->Cells(0, r), FColumnGrid->Cells(1, r)};
    spec.Rows = WhereRows();
    spec.FreeCondition = cmbWhere->currentText();
    const QString sql = ::MakeDataSQL(spec);
    // The grid is refilled from the same spec that was given to the builder, so its cells agree
    // with the rows behind the statement.
    SetWhereRows(spec.Rows);

    if (!spec.FreeCondition.isEmpty()) {
        QStringList items;
        for (int i = 0; i < cmbWhere->count(); ++i)
            items << cmbWhere->itemText(i);
        // The condition is recorded when the statement is built, not when it has run, so copied
        // statements and ones that fail later enter the history too. Signals are blocked during
        // the refill, and selecting index 0 puts text back into the box that clear emptied.
        MoveToHistory(items, spec.FreeCondition);
        {
            const QSignalBlocker block(cmbWhere);
            cmbWhere->clear();
            cmbWhere->addItems(items);
            cmbWhere->setCurrentIndex(0);
        }
        SaveWhereHistory(spec.Schema, spec.Name, items);
    }
    return sql;
}

// Usually takes two passes. The first time a statement has parameters the grid is hidden, so it is
// shown and the load aborts for typing; on the next run the grid is up and the names are
// unchanged, so the values are bound. A changed set of parameters stops the load again.
void TfraDataPage::BindDataParams(TADParams& params)
{
    if (params.Count() == 0) {
        grdParam->hide();
        return;
    }
    bool changed = false;
    // isHidden tells whether the grid itself was hidden, so it stays false when just the
    // surrounding area is closed. Testing isVisible would ask for the values again in that case.
    if (grdParam->isHidden()) {
        // A third of the condition panel's width.
        const int width = std::max(pnlWhere->width() / 3, 120);
        QList<int> sizes = spl2->sizes();
        if (sizes.size() == 2) {
            // With a panel and splitter 900 wide, the bind grid gets 300 and the condition grid
            // 600; inside the bind grid the name column gets 100 and the value column 199. The
            // lower bound of twice the width leaves the condition grid no narrower than the bind
            // grid.
            const int total = std::max(sizes[0] + sizes[1], width * 2);
            spl2->setSizes({total - width, width});
        }
        grdParam->SetColWidths(0, std::max(width / 3, 60));
        grdParam->SetColWidths(1, std::max(width - grdParam->ColWidths(0) - 1, 60));
        changed = true;
    }
    if (ShowBindNames(grdParam, params))
        changed = true;
    grdParam->FocusCell(1, 1);
    grdParam->show();
    if (changed) {
        // The values are typed in the condition area: it opens when it was closed.
        if (!btnWhere->isChecked()) {
            btnWhere->setChecked(true);
            btnWhereClick();
        }
        frmMain->SetStatusText(this, QStringLiteral("请输入绑定参数值。"));
        Abort();
    }
    BindGridValues(grdParam, params);
}

// The pending-edit question comes before anything is changed, so Cancel leaves the frame's table
// name, query and rows as they were.
void TfraDataPage::ShowData()
{
    // A page switch, a refresh or a change applied reads the rows again.
    if (!fraData->KeepPendingEdit())
        Abort();
    FHost->SetModified(false);
    fraData->SetTableName(FHost->Schema() + QLatin1Char('.') + FHost->ObjectName());
    fraData->SetSQL(MakeDataSQL());
    if (!fraData->SQL().isEmpty()) {
        // Created after MakeDataSQL, so its row-limit warning appears before the wait starts. As a
        // local object it also ends when BindDataParams aborts.
        TzqDbWait wait(FHost->OwnerForm()->dbsMain);
        fraData->Prepare();
        // Prepare builds the query text the parameters belong to, so binding has to stand between
        // it and Open; an abort here leaves the new statement unopened.
        BindDataParams(fraData->qryData->Params());
        fraData->Open();
    }
    if (FKind.TableSelect)
        grdWhere->FocusCell(1, 1);
}

// No is the default button, and the question comes before LeaveEditing, so declining leaves an
// open cell editor alone. Clearing starts at column 1, which keeps the names.
void TfraDataPage::btnGrdWhereClearClick()
{
    if (MsgBox(QStringLiteral("清除抽出条件和排列顺序吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    LeaveEditing();
    for (int r = 1; r < grdWhere->RowCount(); ++r)
        for (int c = 1; c < 7; ++c)
            grdWhere->SetCells(c, r, QString());
}

// WhereCopy must be reset on the abort path as well; left set, the next ShowData of a table would
// select without the row id. An abort also skips the clipboard, which keeps its old content.
void TfraDataPage::btnExecSQLClick()
{
    LeaveEditing();
    WhereCopy = true;
    QString sql;
    try {
        sql = MakeDataSQL();
    } catch (...) {
        WhereCopy = false;
        throw;
    }
    WhereCopy = false;
    QApplication::clipboard()->setText(sql);
    MsgBox(FKind.ClipboardLines.join(QLatin1Char('\n')), MB_ICONINFORMATION | MB_OK);
}

// The reload follows however the field window was left.
void TfraDataPage::btnFieldClick()
{
    TfrmFieldList::ShowWindow(FHost->OwnerForm(), FHost->Schema(), FHost->ObjectName(), FShowFld);
    FHost->Reload();
}

// Inserting the panel into another splitter reparents it and thereby takes it out of the old one.
// The heights were worked out for the old parent, so btnWhereClick computes them again at the end.
// Index 0 puts the panel back above the result frame when it returns to splWhere.
void TfraDataPage::MoveConditionArea(QSplitter* target)
{
    QSplitter* to = target ? target : splWhere;
    if (pnlWhere->parentWidget() == to)
        return;
    to->insertWidget(0, pnlWhere);
    to->setStretchFactor(0, 0);
    to->setStretchFactor(1, 1);
    pnlWhere->show();
    btnWhereClick();
}

#include "moc_rdatapage.cpp"
