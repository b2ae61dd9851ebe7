/*
 * Shows a SQL statement as table boxes joined by lines and keeps that picture, a grid of columns
 * and the statement's text in step. The model holds the tables and joins; its callbacks create,
 * refresh and remove the box widgets, which it reaches through View. Changes in the grid, an alias
 * or a new join go through DesignToSQL, which rewrites the text, while text typed by hand is read
 * back by SQLToDesign once the canvas or the grid takes the focus. FSQLDesign is set during either
 * translation so that the changes it makes start no other one. Both translations do nothing until
 * a database, a grid and an editor are set.
 */
#include "sql/zqsqlbld.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// The scroll range beyond the visible part, in both directions.
constexpr int kScrollRange = 1024;
// How far a join line runs straight out of a box before it turns toward the other box.
constexpr int kStub = 16;
// How near the lower right corner a press sizes the box.
constexpr int kSizeGrip = 6;

const QString kAliasTitle = QStringLiteral("别称");
const QString kValueTitle = QStringLiteral("值");

void BindName(TADQuery& query, const QString& name, const QString& value)
{
    // Clients before 9.0 take no wide strings.
    if (OciClientVersion < 900000000)
        query.ParamByName(name)->SetAsString(value);
    else
        query.ParamByName(name)->SetAsWideString(value);
}

// Null for a drag that comes from another kind of widget or from another application, whose source
// is null; the drag tests build on that.
TListBoxEx* ListOf(QObject* source)
{
    return qobject_cast<TListBoxEx*>(source);
}

} // namespace

// ---- Column list ----

TListBoxEx::TListBoxEx(TzqSQLDesigner* owner, QWidget* parent) : TzqListBox(parent), FOwner(owner)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setUniformItemSizes(true);
    // The ends of the join lines follow the rows of their columns, so scrolling a list moves lines
    // that are drawn on the canvas behind it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FOwner->Canvas()->repaint(); });
}

void TListBoxEx::startDrag(Qt::DropActions)
{
    const QList<QListWidgetItem*> items = selectedItems();
    // A join takes its column from the list's current item, a drop on the grid takes the selected
    // ones; without both no drag starts.
    if (items.isEmpty() || !currentItem())
        return;
    // A copy: the columns stay in their list whatever the target does.
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TListBoxEx::mousePressEvent(QMouseEvent* e)
{
    if (auto* box = qobject_cast<TzqSQLBuildTable*>(parentWidget()))
        FOwner->SetSelected(box);
    TzqListBox::mousePressEvent(e);
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent* e)
{
    TzqListBox::mouseDoubleClickEvent(e);
    Guarded([&] { FOwner->ItemListDblClick(this); });
}

void TListBoxEx::focusOutEvent(QFocusEvent* e)
{
    TzqListBox::focusOutEvent(e);
    clearSelection();
}

void TListBoxEx::dragEnterEvent(QDragEnterEvent* e)
{
    // Accepts whatever row is under the pointer, because Qt sends no move events after a refused
    // enter. The row itself is judged in dragMoveEvent.
    if (ListOf(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TListBoxEx::dragMoveEvent(QDragMoveEvent* e)
{
    if (FOwner->ConnectDragOver(e->source(), this, e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TListBoxEx::dropEvent(QDropEvent* e)
{
    e->acceptProposedAction();
    Guarded([&] { FOwner->ConnectDragDrop(e->source(), this, e->position().toPoint()); });
}

// ---- Table box ----

TzqSQLBuildTable::TzqSQLBuildTable(TzqSQLDesigner* owner, TzqSQLBuildBox* box)
    : QFrame(owner->Canvas()), FOwner(owner), FBox(box)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    FHeaderPanel = new QLabel(this);
    FHeaderPanel->setObjectName(QStringLiteral("FHeaderPanel"));
    FHeaderPanel->setAutoFillBackground(true);
    // Presses on the title fall through to the frame, whose mousePressEvent starts the move of the
    // box.
    FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHeaderPanel->setFixedHeight(fontMetrics().height() + 4);
    layout->addWidget(FHeaderPanel);
    FAlias = new QLineEdit(this);
    FAlias->setObjectName(QStringLiteral("FAlias"));
    // Set before textChanged is connected, so that filling in the model's alias does not run
    // AliasChanged on a half-built box.
    FAlias->setText(box->AliasText);
    FAlias->installEventFilter(this);
    layout->addWidget(FAlias);
    FItemList = new TListBoxEx(owner, this);
    FItemList->setObjectName(QStringLiteral("FItemList"));
    layout->addWidget(FItemList, 1);
    connect(FAlias, &QLineEdit::textChanged, this, [this] { Guarded([this] { AliasChanged(); }); });
    const int itemHeight = fontMetrics().height() + 2;
    resize(120, 5 * itemHeight + FHeaderPanel->height() + FAlias->sizeHint().height() + 8);
    move(16, 16);
    ShowSelected(false);
    Refresh();
    // A child created after its parent is already on screen stays hidden until it is shown
    // explicitly.
    show();
}

void TzqSQLBuildTable::SetAlias(const QString& alias)
{
    FAlias->setText(alias);
}

QString TzqSQLBuildTable::GetRefName() const
{
    return FBox->GetRefName(FOwner->SQLType());
}

// Builds the list anew from the model, so it can run both at construction and again when the model
// reports loaded columns. Key columns are bold; an index beyond the end of Keys counts as no key.
void TzqSQLBuildTable::Refresh()
{
    FHeaderPanel->setText(FBox->TableSchema.isEmpty() ? FBox->TableName : FBox->TableSchema + u'.' + FBox->TableName);
    FItemList->clear();
    for (int i = 0; i < FBox->Items.size(); ++i) {
        auto* item = new QListWidgetItem(FBox->Items[i], FItemList);
        if (FBox->Keys.value(i)) {
            QFont bold = FItemList->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

void TzqSQLBuildTable::ShowSelected(bool selected)
{
    QPalette p = FHeaderPanel->palette();
    p.setColor(QPalette::Window, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    p.setColor(QPalette::WindowText, selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    FHeaderPanel->setPalette(p);
}

// Watches the alias field without consuming its events: a press selects the box, and gaining the
// focus records the alias from which a rename starts.
bool TzqSQLBuildTable::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FAlias) {
        if (e->type() == QEvent::MouseButtonPress)
            FOwner->SetSelected(this);
        else if (e->type() == QEvent::FocusIn) {
            FPrevAliasName = Alias();
            // Queued because the press that brings the focus is still to be handled by the field
            // and would set the cursor, dropping a selection made now.
            QMetaObject::invokeMethod(FAlias, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QFrame::eventFilter(watched, e);
}

// Runs at each change of the field, so the grid is renamed step by step: typing M after E renames
// the rows from E to EM, and EM is then the former name for the next key. The model gets the new
// alias first, because AliasRenamed ends in DesignToSQL, which builds the text from the model. An
// empty former alias renames nothing.
void TzqSQLBuildTable::AliasChanged()
{
    FBox->AliasText = FAlias->text();
    const QString alias = Alias();
    if (alias != FPrevAliasName && !FOwner->SQLDesign() && FOwner->Grid() && !FPrevAliasName.isEmpty())
        FOwner->AliasRenamed(this, FPrevAliasName);
    FPrevAliasName = alias;
    FOwner->Canvas()->update();
}

void TzqSQLBuildTable::mousePressEvent(QMouseEvent* e)
{
    QFrame::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    raise();
    // Giving the canvas the focus also queues the reading back of edited text, through its
    // focusInEvent.
    FOwner->Canvas()->setFocus(Qt::MouseFocusReason);
    FOwner->SetSelected(this);
    const QPoint pos = e->position().toPoint();
    if (pos.x() >= width() - kSizeGrip && pos.y() >= height() - kSizeGrip) {
        // FSizeStart has two meanings: a global position while sizing, a canvas position while
        // moving. FSizing and the designer's FState tell which one holds, and the release handler
        // resets both.
        FSizing = true;
        FSizeStart = e->globalPosition().toPoint();
        FSizeFrom = size();
        return;
    }
    FOwner->FState = dsMoving;
    FSizeStart = mapToParent(pos);
}

void TzqSQLBuildTable::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (FSizing) {
        const QPoint d = e->globalPosition().toPoint() - FSizeStart;
        // Measured from the size at the press, not from the last event, so the corner stays with
        // the pointer after the limit was reached. A box 120 wide dragged 80 to the left gets
        // max(40, 60) = 60.
        resize(std::max(FSizeFrom.width() + d.x(), 60), std::max(FSizeFrom.height() + d.y(), 60));
        return;
    }
    if (FOwner->FState == dsMoving) {
        // Moves by the step since the last event and then takes the new position as the start.
        // Coordinates are the canvas's, because the box's own shift with it. A box at x 16 pulled
        // 30 to the left ends at max(-14, 0) = 0, so it cannot leave the canvas at the left or
        // top.
        const QPoint now = mapToParent(pos);
        move(std::max(x() + now.x() - FSizeStart.x(), 0), std::max(y() + now.y() - FSizeStart.y(), 0));
        FSizeStart = now;
        return;
    }
    setCursor(pos.x() >= width() - kSizeGrip && pos.y() >= height() - kSizeGrip ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

void TzqSQLBuildTable::mouseReleaseEvent(QMouseEvent* e)
{
    FSizing = false;
    FOwner->FState = dsNormal;
    QFrame::mouseReleaseEvent(e);
}

void TzqSQLBuildTable::moveEvent(QMoveEvent* e)
{
    QFrame::moveEvent(e);
    // The lines are computed from the boxes' geometry while painting, so a moved box needs the
    // canvas painted again, not just itself.
    FOwner->Canvas()->update();
}

void TzqSQLBuildTable::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    FOwner->Canvas()->update();
}

// ---- Canvas ----

TzqGraphicControl::TzqGraphicControl(TzqSQLDesigner* owner) : QWidget(owner), FOwner(owner)
{
    setObjectName(QStringLiteral("FBackGround"));
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

void TzqGraphicControl::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.setClipRect(e->rect());
    if (OnPaint)
        OnPaint(painter);
}

void TzqGraphicControl::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
}

void TzqGraphicControl::mouseMoveEvent(QMouseEvent* e)
{
    // ConnectAt computes the lines afresh for each test, so the hand cursor is right even if a box
    // moved since the last paint.
    setCursor(FOwner->ConnectAt(e->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(e);
}

void TzqGraphicControl::mouseReleaseEvent(QMouseEvent* e)
{
    FOwner->FState = dsNormal;
    QWidget::mouseReleaseEvent(e);
}

void TzqGraphicControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    Guarded([&] { FOwner->DoubleClick(e->position().toPoint()); });
}

// The focus arriving here is the sign that the user has left the editor, so the text is read back
// into the design.
void TzqGraphicControl::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    FOwner->SQLToDesignLater();
}

void TzqGraphicControl::dragEnterEvent(QDragEnterEvent* e)
{
    // QDragEnterEvent derives from QDragMoveEvent, so one test serves both.
    dragMoveEvent(e);
}

void TzqGraphicControl::dragMoveEvent(QDragMoveEvent* e)
{
    if (FOwner->OnDragOver && FOwner->OnDragOver(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TzqGraphicControl::dropEvent(QDropEvent* e)
{
    // The source is asked about again at the drop, and a canvas without both callbacks refuses it.
    if (!FOwner->OnDragDrop || !FOwner->OnDragOver || !FOwner->OnDragOver(e->source())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    Guarded([&] { FOwner->OnDragDrop(e->source()); });
}

// ---- Designer ----

TzqSQLDesigner::TzqSQLDesigner(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SQLDesign"));
    // The canvas keeps a size of its own, set in resizeEvent, instead of being fitted to the
    // visible part, which would leave nothing to scroll.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FBackGround = new TzqGraphicControl(this);
    FBackGround->OnPaint = [this](QPainter& p) { PaintConnects(p); };
    setWidget(FBackGround);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(32);
    FBackGround->resize(kScrollRange + 400, kScrollRange + 300);

    // The model calls back while it adds a box. View is set before PlaceBox, so the new box is
    // already reachable from the model when the others are searched for an overlap.
    FModel.OnAdded = [this](TzqSQLBuildBox& box) {
        auto* table = new TzqSQLBuildTable(this, &box);
        box.View = table;
        PlaceBox(table);
        emit DesignChanged();
    };
    FModel.OnLoaded = [](TzqSQLBuildBox& box) {
        if (auto* table = static_cast<TzqSQLBuildTable*>(box.View))
            table->Refresh();
    };
    FModel.OnRemoving = [this](TzqSQLBuildBox& box) {
        auto* table = static_cast<TzqSQLBuildTable*>(box.View);
        // The selection goes while View is still set: SetSelected calls ShowSelected on the widget
        // of each box in the model without a null test, and FSelected must not keep a box that is
        // about to be deleted.
        if (table == FSelected)
            SetSelected(nullptr);
        box.View = nullptr;
        // The box may hold the focus that is just moving: it goes once the event is over.
        table->hide();
        table->deleteLater();
        FBackGround->update();
        emit DesignChanged();
    };
}

TzqSQLDesigner::~TzqSQLDesigner()
{
    // The grid and the editor are not owned here and may live on, so their connections and event
    // filters are taken off before the members they use go away.
    for (const QMetaObject::Connection& c : std::as_const(FGridLinks))
        disconnect(c);
    if (FGrid) {
        FGrid->removeEventFilter(this);
        FGrid->viewport()->removeEventFilter(this);
    }
    if (FSQLText)
        FSQLText->disconnect(this);
    // The boxes go while their model still stands.
    FModel.OnRemoving = nullptr;
    // takeWidget passes ownership to the caller. Deleting the canvas deletes the table boxes too,
    // as its children; they hold plain pointers into the model, which as a member is destroyed
    // only after this body.
    delete takeWidget();
}

QList<TzqSQLBuildTable*> TzqSQLDesigner::Tables() const
{
    QList<TzqSQLBuildTable*> tables;
    for (const auto& box : FModel.Tables)
        tables << static_cast<TzqSQLBuildTable*>(box->View);
    return tables;
}

// Null for a null box as well as for one that has no widget at the moment, so callers can pass on
// a failed add without a test.
TzqSQLBuildTable* TzqSQLDesigner::BoxOf(const TzqSQLBuildBox* box) const
{
    return box ? static_cast<TzqSQLBuildTable*>(box->View) : nullptr;
}

void TzqSQLDesigner::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // Keeps the scroll range constant: a visible part 400 wide gives a canvas of 400 + 1024 =
    // 1424.
    FBackGround->resize(viewport()->width() + kScrollRange, viewport()->height() + kScrollRange);
}

void TzqSQLDesigner::SetDatabase(TADConnection* database)
{
    FDatabase = database;
    // The loader exists only while there is a connection, which is why LoadColumns can use
    // FDatabase without testing it.
    if (database)
        FModel.LoadColumns = [this](TzqSQLBuildBox& box) { LoadColumns(box); };
    else
        FModel.LoadColumns = nullptr;
    SyncUser();
}

// Called before each added table and each translation, so a user changed on the connection after
// SetDatabase still reaches the model.
void TzqSQLDesigner::SyncUser()
{
    FModel.UserName = FDatabase ? FDatabase->Params().Values(QStringLiteral("User_Name")) : QString();
}

// Lets go of the former grid completely before taking the new one, else its signals and events
// would still arrive here. Null just detaches.
void TzqSQLDesigner::SetGrid(TzqStringGrid* grid)
{
    for (const QMetaObject::Connection& c : std::as_const(FGridLinks))
        disconnect(c);
    FGridLinks.clear();
    if (FGrid) {
        FGrid->removeEventFilter(this);
        FGrid->viewport()->removeEventFilter(this);
    }
    FGrid = grid;
    FGridObject = grid;
    FGridViewport = grid ? grid->viewport() : nullptr;
    if (!grid)
        return;
    // FGridObject and FGridViewport are kept only to compare addresses in eventFilter. They are
    // cleared when the grid dies, so that a later object at the same address is not taken for it.
    FGridLinks << connect(grid, &QObject::destroyed, this, [this] { FGridObject = FGridViewport = nullptr; });
    grid->SetColCount(bcColumnCount);
    // The header and one empty design row.
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->installEventFilter(this);
    grid->setAcceptDrops(true);
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    FGridLinks << connect(grid, &TzqStringGrid::OnSelectCell, this,
                          [this](int col, int row, bool& canSelect) { GridSelectCell(col, row, canSelect); });
    FGridLinks << connect(grid, &TzqStringGrid::OnDrawCell, this,
                          [this](int col, int row, QPainter* p, const QRect& r, QStyle::State) { GridDrawCell(col, row, p, r); });
    FGridLinks << connect(grid, &TzqStringGrid::OnGetPickListitems, this,
                          [this](int col, int row, QStringList& items) { GridPickList(col, row, items); });
    FGridLinks << connect(grid, &TzqStringGrid::OnSetEditText, this,
                          [this](int col, int row, const QString&) { Guarded([&] { GridSetEditText(col, row); }); });
    grid->Save();
}

void TzqSQLDesigner::SetSQLText(TzqMemo* editor)
{
    if (FSQLText)
        FSQLText->disconnect(this);
    FSQLText = editor;
    if (editor)
        connect(editor, &QsciScintilla::textChanged, this, [this] { EnableBoxes(); });
}

// While the user edits the text the boxes stand greyed until it is read back.
void TzqSQLDesigner::EnableBoxes()
{
    // A hidden designer is left as it is; both translations call this again at their end.
    if (!FSQLText || !isVisible())
        return;
    const int length = FSQLText->length();
    // By the length first: most keys make the texts differ in it.
    const bool inStep = FSaveLength == length && FSQLText->text() == FSaveSQL;
    // The box that holds the focus is spared, because disabling a widget takes the focus from it,
    // which would interrupt the typing of an alias.
    for (TzqSQLBuildTable* table : Tables())
        if (!table->isAncestorOf(QApplication::focusWidget()))
            table->setEnabled(inStep);
}

// Null drops the selection. DesignChanged is emitted only when the selection really changes, so
// repeated presses on one box cost nothing.
void TzqSQLDesigner::SetSelected(TzqSQLBuildTable* box)
{
    if (box == FSelected)
        return;
    FSelected = box;
    for (TzqSQLBuildTable* table : Tables())
        table->ShowSelected(table == box);
    emit DesignChanged();
}

// Another kind of statement starts from nothing: boxes, grid and text are emptied with FSQLDesign
// set, so that emptying them starts no translation. The remembered text is emptied too and so
// agrees with the editor. While a translation is running only the kind is changed.
void TzqSQLDesigner::SetSQLType(TzqSQLType type)
{
    if (type == FModel.SQLType)
        return;
    FModel.SQLType = type;
    if (!FSQLDesign) {
        FSQLDesign = true;
        const auto done = qScopeGuard([this] { FSQLDesign = false; });
        Clear();
        if (FGrid)
            FGrid->Clear();
        if (FSQLText)
            FSQLText->clear();
        FSaveSQL.clear();
        FSaveLength = 0;
    }
    ShowKind();
}

// Fits the grid to the kind of statement: the column bcAlias is headed as alias for a query and as
// value otherwise, and the check boxes in bcShow react only where CheckToggles allows it. A
// shorter header is padded first, so that the index exists.
void TzqSQLDesigner::ShowKind()
{
    if (!FGrid)
        return;
    QStringList header = FGrid->Header();
    while (header.size() < bcColumnCount)
        header << QString();
    header[bcAlias] = IsQueryDesign(FModel.SQLType) ? kAliasTitle : kValueTitle;
    FGrid->SetHeader(header);
    FGrid->SetEditStyles(bcShow, CheckToggles(FModel.SQLType) ? geCheckBox : geViewCheckBox);
    FGrid->viewport()->update();
}

TzqSQLBuildTable* TzqSQLDesigner::AddTable(const QString& ATableName)
{
    SyncUser();
    // The widget is made by OnAdded during this call, so it can be looked up as soon as the model
    // returns its box.
    return BoxOf(FModel.AddTable(ATableName));
}

TzqSQLBuildTable* TzqSQLDesigner::AddTable(const QString& ATableName, const QString& AAlias)
{
    SyncUser();
    return BoxOf(FModel.AddTable(ATableName, AAlias));
}

// Shifts a new box until it overlaps no other, starting over after each shift because the new
// place may meet a box already passed. With a visible width of 400, a box at (16, 16) tries x 166
// and 316; 466 is beyond the width, so it goes on at (16, 192). Each step leads right or down,
// never back, so the search ends.
void TzqSQLDesigner::PlaceBox(TzqSQLBuildTable* table)
{
    const int width = viewport()->width();
    for (bool moved = true; moved;) {
        moved = false;
        for (TzqSQLBuildTable* other : Tables()) {
            if (!other || other == table || !other->geometry().intersects(table->geometry()))
                continue;
            table->move(table->x() + 150, table->y());
            if (table->x() > width)
                table->move(16, table->y() + 176);
            moved = true;
            break;
        }
    }
}

// Fills Items and Keys, which run in parallel: each column adds one entry to both. A bracketed
// subquery is described by the server, a name is looked up in the dictionary.
void TzqSQLDesigner::LoadColumns(TzqSQLBuildBox& box)
{
    TADConnection& db = *FDatabase;
    TWaitCursor wait;
    if (box.IsSubquery()) {
        // Its columns are described, never run: reading a statement into the design must not
        // execute whatever stands in parentheses, and only a query has columns.
        const QString text = box.TableName.mid(1, box.TableName.size() - 2);
        if (CommandKindOf(text) != skSelect)
            return;
        TADQuery query(&db);
        // Set before the text, so that a ":name" inside the subquery creates no parameter.
        query.ResourceOptions.ParamCreate = false;
        query.SetSQL(text);
        DbWait(db, [&] {
            for (const zq::ColumnDesc& column : query.Describe()) {
                box.Items << column.name;
                box.Keys << false;
            }
        });
        return;
    }
    TADQuery columns(&db), synonym(&db), primary(&db);
    columns.SetSQL(QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"));
    synonym.SetSQL(QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME"));
    // The key columns are read from the index that bears the constraint's name in the same schema.
    primary.SetSQL(QStringLiteral(
        "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
        "AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = B.INDEX_NAME"));
    QString owner = box.TableSchema, name = box.TableName;
    const auto bind = [](TADQuery& q, const QString& o, const QString& n) {
        BindName(q, QStringLiteral("OWNER"), o);
        BindName(q, QStringLiteral("NAME"), n);
    };
    DbWait(db, [&] {
        bind(columns, owner, name);
        columns.Open();
        // No columns under this name: it may be a synonym. The schema's own is tried before a
        // public one, as Oracle resolves names. If SCOTT.EMP stands for HR.EMPLOYEES, owner and
        // name become HR and EMPLOYEES for the queries below, while the box keeps the name it was
        // given. Without a match they stay as they are and the box gets no columns.
        if (columns.Eof()) {
            // A private synonym of the schema, else a public one, names the table.
            for (const QString& schema : {owner, QStringLiteral("PUBLIC")}) {
                bind(synonym, schema, name);
                synonym.Open();
                const bool found = !synonym.Eof();
                if (found) {
                    owner = synonym.Fields(0)->AsString();
                    name = synonym.Fields(1)->AsString();
                }
                synonym.Close();
                if (found)
                    break;
            }
        }
        columns.Close();
        QStringList keys;
        // Read before the columns, so that each column can be marked as key while it is added.
        bind(primary, owner, name);
        primary.Open();
        for (; !primary.Eof(); primary.Next())
            keys << primary.Fields(0)->AsString();
        primary.Close();
        bind(columns, owner, name);
        columns.Open();
        for (; !columns.Eof(); columns.Next()) {
            const QString column = columns.Fields(0)->AsString();
            box.Items << column;
            box.Keys << keys.contains(column);
        }
        columns.Close();
    });
}

void TzqSQLDesigner::DeleteTable(TzqSQLBuildTable* box)
{
    if (!box)
        return;
    // Taken before the box leaves the model, since the rows of the grid are found by this alias
    // afterwards.
    const QString alias = box->Alias();
    FModel.RemoveTable(box->Box());
    if (FGrid && !FSQLDesign) {
        TzqDesignRows rows = ReadRows();
        DeleteRowsOfAlias(rows, alias);
        WriteRows(rows);
        DesignToSQL();
    }
}

void TzqSQLDesigner::DeleteConnect(TzqSQLBuildConnect* connect)
{
    // Changes the model and the picture only; the text keeps the join until the next DesignToSQL.
    FModel.RemoveConnect(connect);
    FBackGround->update();
}

void TzqSQLDesigner::Clear()
{
    SetSelected(nullptr);
    FModel.Clear();
    FBackGround->update();
}

// ---- Grid ----

TzqDesignRows TzqSQLDesigner::ReadRows() const
{
    // Grid row 0 is the header, so design row i stands in grid row i + 1. The result has at least
    // the rows of EmptyRows, even for a grid with nothing but its header.
    TzqDesignRows rows;
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < bcColumnCount; ++c)
            row << FGrid->Cells(c, r);
        rows << row;
    }
    if (rows.isEmpty())
        rows = EmptyRows();
    return rows;
}

// The counterpart of ReadRows; each row must have bcColumnCount cells. Only cells that differ are
// written, which spares the rest a change and a repaint.
void TzqSQLDesigner::WriteRows(const TzqDesignRows& rows)
{
    FGrid->SetRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < bcColumnCount; ++c)
            if (FGrid->Cells(c, r + 1) != rows[r][c])
                FGrid->SetCells(c, r + 1, rows[r][c]);
}

// Whether a cell can be edited depends on its column and the kind of statement, but the grid has
// one option for all cells, so it is switched with each selected cell. The open editor is closed
// before editing is turned off.
void TzqSQLDesigner::GridSelectCell(int col, int, bool&)
{
    if (CellEditable(FModel.SQLType, col)) {
        FGrid->SetOptions(FGrid->Options() | goEditing);
        return;
    }
    FGrid->SetEditorMode(false);
    FGrid->SetOptions(FGrid->Options() & ~goEditing);
}

// Paints over the cells the kind of statement does not use, in the button colour, so they look
// locked. Header and editable cells keep the grid's own drawing.
void TzqSQLDesigner::GridDrawCell(int col, int row, QPainter* painter, const QRect& rect)
{
    if (row < 1)
        return;
    const bool editable = CellEditable(FModel.SQLType, col) || (col == bcShow && CheckToggles(FModel.SQLType));
    if (editable)
        return;
    painter->fillRect(rect, FGrid->palette().color(QPalette::Button));
    if (col == bcShow) {
        FGrid->DrawCheck(painter, col, row, rect, false);
        return;
    }
    // Long text would otherwise run into the next cell.
    painter->setClipRect(rect);
    painter->setPen(FGrid->palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, FGrid->Cells(col, row));
}

void TzqSQLDesigner::GridPickList(int col, int, QStringList& items)
{
    if (col == bcExpr)
        items = PickColumns(FModel);
    else if (col == bcSort)
        items = SortTypeList();
    else if (col == bcGroup)
        items = GroupTypeList();
}

void TzqSQLDesigner::GridSetEditText(int col, int row)
{
    // Leaves at once when a translation is writing the cells or when nothing differs from the last
    // Save.
    if (FSQLDesign || !FGrid || !FGrid->IsChanged())
        return;
    TzqDesignRows rows = ReadRows();
    // The rules count design rows from 0, the grid counts its header as row 0: an edit in grid row
    // 1 concerns rows[0].
    ApplyEditRules(FModel.SQLType, rows, col, row - 1);
    WriteRows(rows);
    DesignToSQL();
    // DesignToSQL saves the grid too, but returns early without a database or an editor; then this
    // call records the edit.
    FGrid->Save();
}

void TzqSQLDesigner::AddSelectedToGrid(TzqSQLBuildTable* box, bool fromDrop)
{
    QStringList items;
    // Walks the whole list instead of asking for the selected items, so the columns arrive in the
    // table's order whatever order they were clicked in.
    for (int i = 0; i < box->ItemList()->count(); ++i)
        if (box->ItemList()->item(i)->isSelected())
            items << box->ItemList()->item(i)->text();
    TzqDesignRows rows = ReadRows();
    AddItemsToRows(FModel.SQLType, *box->Box(), items, rows, fromDrop);
    WriteRows(rows);
    DesignToSQL();
}

void TzqSQLDesigner::ItemListDblClick(TListBoxEx* list)
{
    auto* box = qobject_cast<TzqSQLBuildTable*>(list->parentWidget());
    if (!box || FSQLDesign || !FGrid)
        return;
    AddSelectedToGrid(box, false);
}

bool TzqSQLDesigner::GridDragOver(QObject* source) const
{
    TListBoxEx* list = ListOf(source);
    if (!list || !list->selectedItems().size())
        return false;
    auto* box = qobject_cast<TzqSQLBuildTable*>(list->parentWidget());
    // Refuses boxes of another designer, and a box already removed from the model whose widget is
    // still waiting to be deleted.
    return box && Tables().contains(box);
}

void TzqSQLDesigner::GridDragDrop(QObject* source)
{
    if (!GridDragOver(source))
        return;
    AddSelectedToGrid(qobject_cast<TzqSQLBuildTable*>(ListOf(source)->parentWidget()), true);
}

void TzqSQLDesigner::AliasRenamed(TzqSQLBuildTable* box, const QString& oldAlias)
{
    if (FSQLDesign || !FGrid)
        return;
    TzqDesignRows rows = ReadRows();
    // The box already carries its new alias, so only the rows still have to be moved from the old
    // one before the text is written.
    RenameAliasInRows(rows, oldAlias, box->Alias());
    WriteRows(rows);
    DesignToSQL();
}

bool TzqSQLDesigner::eventFilter(QObject* watched, QEvent* e)
{
    // Compared as plain objects: the grid may be on its way out.
    if (watched == FGridObject && e->type() == QEvent::FocusIn) {
        SQLToDesignLater();
    } else if (watched == FGridViewport && FGridViewport) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (GridDragOver(d->source()))
                d->acceptProposedAction();
            else
                d->ignore();
            // True ends the handling here, so the grid does not treat the drag or the drop as one
            // of its own.
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            d->acceptProposedAction();
            Guarded([&] { GridDragDrop(d->source()); });
            return true;
        }
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, e);
}

// ---- Joins ----

bool TzqSQLDesigner::ConnectDragOver(QObject* source, TListBoxEx* target, const QPoint& pos) const
{
    TListBoxEx* from = ListOf(source);
    // The entry "*" stands for no single column and can be neither end of a join, and a list
    // cannot be joined to itself.
    if (!from || from == target || !from->currentItem() || from->currentItem()->text() == QLatin1String("*"))
        return false;
    auto* fromBox = qobject_cast<TzqSQLBuildTable*>(from->parentWidget());
    if (!fromBox || !Tables().contains(fromBox))
        return false;
    const QListWidgetItem* under = target->itemAt(pos);
    return under && under->text() != QLatin1String("*");
}

void TzqSQLDesigner::ConnectDragDrop(QObject* source, TListBoxEx* target, const QPoint& pos)
{
    // Tested again because the pointer may be over another row than at the last move; past this
    // line both current item and target row exist.
    if (!ConnectDragOver(source, target, pos))
        return;
    TListBoxEx* from = ListOf(source);
    auto* fromBox = qobject_cast<TzqSQLBuildTable*>(from->parentWidget());
    auto* toBox = qobject_cast<TzqSQLBuildTable*>(target->parentWidget());
    FModel.AddConnect(fromBox->Box(), toBox->Box(), from->currentItem()->text(), target->itemAt(pos)->text());
    FBackGround->repaint();
    DesignToSQL();
}

// Computes the four points of a join: the edge of one box, a stub out of it, a stub before the
// other box, and that box's edge. With boxes 120 wide at x 16 and x 316 the x values are 136, 152,
// 300 and 316. If the target stands further left, the facing edges are used the other way round.
void TzqSQLDesigner::CalcLines(TzqSQLBuildConnect& c) const
{
    auto endY = [](const TzqSQLBuildTable* box, const QString& column, int previous) {
        const int index = box->Box()->IndexOfItem(column);
        // A column that is not in the list keeps the line end at its former height.
        if (index < 0)
            return previous;
        const QListWidget* list = box->ItemList();
        const QRect r = list->visualItemRect(list->item(index));
        const int h = list->viewport()->height();
        // Clamped to the visible part of the list, so the line of a column scrolled out of sight
        // ends at the upper or lower edge. With 100 visible pixels, a row from 92 to 110 counts as
        // 92 to 100 and gives 96.
        const int top = std::clamp(r.top(), 0, h);
        const int bottom = std::clamp(r.bottom(), 0, h);
        return box->y() + list->y() + list->viewport()->y() + top + (bottom - top) / 2;
    };
    const TzqSQLBuildTable* from = BoxOf(c.FromTable);
    const TzqSQLBuildTable* to = BoxOf(c.ToTable);
    if (!from || !to)
        return;
    c.FLines[0].setY(endY(from, c.FromColumn, c.FLines[0].y()));
    c.FLines[3].setY(endY(to, c.ToColumn, c.FLines[3].y()));
    if (to->x() < from->x()) {
        c.FLines[0].setX(from->x());
        c.FLines[3].setX(to->x() + to->width());
        c.FLines[1].setX(c.FLines[0].x() - kStub);
        c.FLines[2].setX(c.FLines[3].x() + kStub);
    } else {
        c.FLines[0].setX(from->x() + from->width());
        c.FLines[3].setX(to->x());
        c.FLines[1].setX(c.FLines[0].x() + kStub);
        c.FLines[2].setX(c.FLines[3].x() - kStub);
    }
    c.FLines[1].setY(c.FLines[0].y());
    c.FLines[2].setY(c.FLines[3].y());
}

bool TzqSQLDesigner::HitTest(TzqSQLBuildConnect& c, const QPoint& pos) const
{
    CalcLines(c);
    for (int i = 0; i < 3; ++i) {
        const int dx = c.FLines[i + 1].x() - c.FLines[i].x();
        const int dy = c.FLines[i + 1].y() - c.FLines[i].y();
        const int m = std::max(std::abs(dx), std::abs(dy));
        const int n = std::min(std::abs(dx), std::abs(dy));
        const long long cross = qint64(c.FLines[i].x() - pos.x()) * dy - qint64(c.FLines[i].y() - pos.y()) * dx;
        // The cross product is the distance from the segment's line times the segment's length,
        // and m + n / 2 estimates that length without a root. For dx 30 and dy 40 it is 40 + 15 =
        // 55 against a true 50, so a hit lies within about one pixel. A segment of length zero
        // never matches, as 0 < 0 is false.
        if (std::llabs(cross) < m + n / 2)
            return true;
    }
    return false;
}

TzqSQLBuildConnect* TzqSQLDesigner::ConnectAt(const QPoint& canvasPos)
{
    // Where lines cross, the join that comes first in the model wins.
    for (const auto& c : FModel.Connects)
        if (HitTest(*c, canvasPos))
            return c.get();
    return nullptr;
}

void TzqSQLDesigner::DoubleClick(const QPoint& canvasPos)
{
    if (!OnConnectDblClick)
        return;
    if (TzqSQLBuildConnect* c = ConnectAt(canvasPos))
        OnConnectDblClick(c);
}

void TzqSQLDesigner::PaintConnects(QPainter& painter)
{
    // An empty clip rectangle is taken as the whole canvas. The background has to be filled here,
    // since the widget does not do it itself.
    painter.fillRect(painter.clipBoundingRect().isEmpty() ? FBackGround->rect() : painter.clipBoundingRect().toRect(),
                     palette().color(QPalette::Button));
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    for (const auto& c : FModel.Connects) {
        CalcLines(*c);
        painter.drawPolyline(c->FLines, 4);
        const TzqSQLBuildTable* from = BoxOf(c->FromTable);
        const TzqSQLBuildTable* to = BoxOf(c->ToTable);
        // The argument tells Label whether the join runs from left to right on the screen, judged
        // as in CalcLines, so the label can match the picture.
        const QString label = c->Label(!(to && from && to->x() < from->x()));
        const QPoint& p1 = c->FLines[1];
        const QPoint& p2 = c->FLines[2];
        // Centred on the middle segment: between x 152 and 300 a label 20 wide starts at 74 + 152
        // - 10 = 216. The background behind it is filled so that the line does not run through the
        // text.
        const int x = (p2.x() - p1.x()) / 2 + p1.x() - metrics.horizontalAdvance(label) / 2;
        const int y = (p2.y() - p1.y()) / 2 + p1.y() - metrics.height() / 2;
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(label), metrics.height()), palette().color(QPalette::Button));
        painter.drawText(QRect(x, y, metrics.horizontalAdvance(label), metrics.height()), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

// ---- Translations ----

void TzqSQLDesigner::DesignToSQL()
{
    // Also keeps a change made by either translation from starting this one again.
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText)
        return;
    FSQLDesign = true;
    TWaitCursor wait;
    SyncUser();
    bool updating = false;
    // Runs on each way out, an exception included. The written text is remembered as the design's
    // own, so SQLToDesign does not read it back, and EnableBoxes comes last because it compares
    // the editor with just that text.
    const auto finish = qScopeGuard([&] {
        if (updating)
            FSQLText->EndUpdate();
        FSaveSQL = FSQLText->text();
        FSaveLength = FSQLText->length();
        FGrid->Save();
        FSQLDesign = false;
        EnableBoxes();
    });
    TzqDesignRows rows = ReadRows();
    FSQLText->BeginUpdate();
    updating = true;
    const bool modified = FSQLText->isModified();
    const QStringList raw = DesignToSQLLines(FModel, rows);
    // The rows go back to the grid as they stand after the text was built, before the formatting,
    // which may fail.
    WriteRows(rows);
    QString text;
    try {
        text = FormatDesignLines(raw);
    } catch (...) {
        // The raw lines stand in the editor.
        FSQLText->setText(raw.join(u'\n'));
        // The guard still runs while the exception leaves, so the raw lines become the remembered
        // text and later translations are not blocked.
        throw;
    }
    FSQLText->setText(text);
    updating = false;
    FSQLText->EndUpdate();
    // Text written by the design counts as a change of the editor's content, unless the result is
    // empty.
    if (!modified && FSQLText->length() > 0)
        FSQLText->setModified(true);
    FSQLText->setCursorPosition(0, 0);
}

void TzqSQLDesigner::SQLToDesignLater()
{
    // Not inside the focus change: the boxes it replaces may be the ones losing the focus.
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { SQLToDesign(); }); }, Qt::QueuedConnection);
}

// Rebuilds the boxes, joins and grid from the edited text. Text that is the same as after the last
// translation is skipped, so moving the focus about costs no dictionary queries and leaves the
// boxes where they were put.
void TzqSQLDesigner::SQLToDesign()
{
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText)
        return;
    const QString text = FSQLText->text();
    if (text == FSaveSQL) {
        EnableBoxes();
        return;
    }
    FSQLDesign = true;
    TWaitCursor wait;
    SyncUser();
    TzqDesignRows rows = EmptyRows();
    // Takes rows by reference and so writes what they hold at the end. The text is remembered even
    // when it could not be parsed, so the same error is not reported at each change of focus but
    // only after another edit.
    const auto finish = qScopeGuard([&] {
        WriteRows(rows);
        ShowKind();
        FBackGround->update();
        FSaveSQL = text;
        FSaveLength = FSQLText->length();
        FGrid->Save();
        FSQLDesign = false;
        EnableBoxes();
        emit DesignChanged();
    });
    SetSelected(nullptr);
    FGrid->Clear();
    QString lines = text;
    // The pair is replaced before the single CR; in the other order one CRLF would give two line
    // breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    try {
        ::SQLToDesign(FModel, lines.split(u'\n'), rows);
    } catch (const ESQLParseError& e) {
        // Drops what was read before the error, so the grid shows no half of a statement.
        rows = EmptyRows();
        // FSQLDesign is still set while the message is open, so a reading back queued by the
        // moving focus returns at once.
        MsgBox(e.message(), MB_ICONWARNING | MB_OK);
    }
}

#include "moc_zqsqlbld.cpp"
