#include "controls/zqdbgrid.h"

#include "controls/zqdbgridpriv.h"
#include "platform/zqdbmodel.h"
#include "platform/zqmemory.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <bit>

namespace zqdbgrid {

std::function<bool(const QString&)>& confirmHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

Qt::Alignment qalign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace zqdbgrid

namespace {

TzqCustomDBGrid::TFetchRunner& fetchRunner()
{
    static TzqCustomDBGrid::TFetchRunner runner;
    return runner;
}

qint64& heldBriefMs()
{
    static qint64 ms = 300;
    return ms;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The view's model: one row per fetched record (one empty row without any), one column per showing
// grid column; the transposed grid has them the other way round. Records follow the data set's
// model; painting reads the data set through the grid.

class TzqDBGridModel : public QAbstractTableModel {
public:
    explicit TzqDBGridModel(TzqCustomDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    void SetSource(TzqDataSetModel* source)
    {
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
        connections_.clear();
        beginResetModel();
        source_ = source;
        records_ = RecordsOfSource();
        endResetModel();
        if (!source)
            return;
        connections_ << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // A closed data set has freed its fields before the views hear of it; the columns
            // must not hand them out when the views ask during the reset.
            if (!grid_->DataSet() || !grid_->DataSet()->Active())
                for (TColumn* c : grid_->FVisibleColumns)
                    c->FField = nullptr;
            beginResetModel();
        });
        connections_ << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            records_ = RecordsOfSource();
            endResetModel();
        });
        connections_ << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
            // The hidden grid's headers would hold a section per record for nothing.
            if (grid_->isHidden())
                return;
            // A fetch that holds the grid briefly shows its records at its end; one that goes on
            // is followed a few times a second, so that its end does not take millions at once.
            // Not at every turn: after each change the record header goes over all its sections.
            if (!held_) {
                FollowSource();
            } else if (heldClock_.hasExpired(followAfterMs_)) {
                FollowSource();
                heldClock_.start();
                followAfterMs_ = kFollowEveryMs;
            }
        });
        connections_ << connect(source, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& from, const QModelIndex& to) {
                                    RecordsChanged(from.row(), to.row());
                                });
    }

    void SetItemCount(int count)
    {
        const bool t = grid_->Transposed();
        if (count > items_) {
            t ? beginInsertRows({}, items_, count - 1) : beginInsertColumns({}, items_, count - 1);
            items_ = count;
            t ? endInsertRows() : endInsertColumns();
        } else if (count < items_) {
            t ? beginRemoveRows({}, count, items_ - 1) : beginRemoveColumns({}, count, items_ - 1);
            items_ = count;
            t ? endRemoveRows() : endRemoveColumns();
        }
        if (items_ > 0) {
            emit headerDataChanged(t ? Qt::Vertical : Qt::Horizontal, 0, items_ - 1);
            RecordsChanged(0, records_ - 1);
        }
    }

    void FollowSource()
    {
        if (!source_)
            return;
        const int records = RecordsOfSource();
        if (records > records_) {
            if (held_ && heldFrom_ < 0)
                heldFrom_ = firstEmpty_ ? 0 : records_;
            MakeHeaderRoom(records);
            if (grid_->Transposed())
                beginInsertColumns({}, records_, records - 1);
            else
                beginInsertRows({}, records_, records - 1);
            records_ = records;
            if (grid_->Transposed())
                endInsertColumns();
            else
                endInsertRows();
        }
        if (source_->rowCount() > 0 && firstEmpty_) {
            firstEmpty_ = false;
            RecordsChanged(0, 0);
        }
    }

    // Held by a fetch, the grid takes the records fetched after the first heldBriefMs() every
    // kFollowEveryMs, and the view is laid out again without repainting the rows it shows
    // (TakeHeldFrom).
    void Hold(bool held)
    {
        held_ = held;
        heldClock_.start();
        followAfterMs_ = heldBriefMs();
        if (!held && !grid_->isHidden())
            FollowSource();
        if (!held)
            roomAhead_.Free(); // the fetch is over: the stretch goes back to the heap's other blocks
    }

    bool Held() const { return held_; }
    // The first record added while held since the last call; -1 for none.
    int TakeHeldFrom() { return std::exchange(heldFrom_, -1); }
    int Records() const { return records_; }
    int Items() const { return items_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->Transposed() ? items_ : records_;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->Transposed() ? records_ : items_;
    }

    bool canFetchMore(const QModelIndex& parent) const override
    {
        return source_ && source_->canFetchMore(parent);
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (source_)
            source_->fetchMore(parent);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int item = grid_->ItemOf(index), record = grid_->RecordOf(index);
        if (role != Qt::DisplayRole || !index.isValid() || item >= int(grid_->FVisibleColumns.size()))
            return {};
        const TField* f = grid_->FVisibleColumns[size_t(item)]->Field();
        return f && grid_->DataSet() && record < grid_->DataSet()->RecordCount() ? f->TextAt(record) : QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != (grid_->Transposed() ? Qt::Vertical : Qt::Horizontal) || section < 0 ||
            section >= int(grid_->FVisibleColumns.size()))
            return {};
        const TColumnTitle* t = grid_->FVisibleColumns[size_t(section)]->Title();
        switch (role) {
        case Qt::DisplayRole: return t->Caption();
        case Qt::FontRole: {
            // Whole, as the title row is measured in it: a painter completes a font's unset
            // parts from the header's own font, which follows the grid's data font.
            QFont font = t->Font();
            font.setResolveMask(QFont::AllPropertiesResolved);
            return font;
        }
        case Qt::TextAlignmentRole: return int(zqdbgrid::qalign(t->Alignment()) | Qt::AlignVCenter);
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    int RecordsOfSource()
    {
        const int n = source_ ? source_->rowCount() : 0;
        firstEmpty_ = n == 0;
        return std::max(n, 1);
    }

    // The record header keeps a list of 8 bytes per section whose room doubles as it fills. At
    // millions of records each move to a larger room would fault in tens of megabytes at once, on
    // a virtual machine a stall of tens of milliseconds: while a fetch goes on, the larger room is
    // made ready on other threads as the records come, and left free for the list just before it
    // moves.
    void MakeHeaderRoom(int records)
    {
        constexpr size_t kBytesPerSection = 8, kListHead = 64, kManySections = 65536, kSlack = size_t(1) << 20;
        if (size_t(records) < kManySections)
            return;
        const size_t bytes = size_t(records) * kBytesPerSection + kListHead;
        if (bytes > headerRoom_) { // the list moves with these records
            const size_t room = std::bit_ceil(bytes);
            const bool ready = roomAhead_.Size() >= room;
            roomAhead_.Free();
            if (!ready)
                zq::MakeRoom(room + kSlack, bytes);
            headerRoom_ = room;
        } else if (held_ && bytes > headerRoom_ / 4 * 3 && roomAhead_.Size() == 0) {
            roomAhead_.Make(2 * headerRoom_ + kSlack, headerRoom_);
        }
    }

    void RecordsChanged(int first, int last)
    {
        if (items_ <= 0 || last < first)
            return;
        emit dataChanged(grid_->IndexOf(first, 0), grid_->IndexOf(last, items_ - 1));
    }

    TzqCustomDBGrid* grid_;
    TzqDataSetModel* source_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    int records_ = 1;
    int items_ = 0;
    bool firstEmpty_ = true;
    bool held_ = false;
    int heldFrom_ = -1;
    size_t headerRoom_ = 0; // the record header's list has room for as many bytes
    zq::RoomAhead roomAhead_;
    QElapsedTimer heldClock_;
    qint64 followAfterMs_ = 0; // since heldClock_ started
    static constexpr qint64 kFollowEveryMs = 100;
};

// Paints the data cells through the grid.
class TzqDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TzqDBGridDelegate(TzqCustomDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_->DrawDataCell(painter, option.rect, grid_->ItemOf(index), grid_->RecordOf(index),
                            index == grid_->currentIndex());
    }

private:
    TzqCustomDBGrid* grid_;
};

// The indicator: the vertical header (11 pixels wide) of the record-per-row grid, the horizontal
// header of the transposed grid, showing the glyph of the current and of the selected records. A
// press on it is a press on the indicator; the transposed grid's record columns are sized on its
// borders.
class TzqDBGridIndicator : public QHeaderView {
public:
    TzqDBGridIndicator(Qt::Orientation orientation, TzqCustomDBGrid* grid) : QHeaderView(orientation, grid), grid_(grid)
    {
        setSectionResizeMode(orientation == Qt::Vertical ? QHeaderView::Fixed : QHeaderView::Interactive);
        setHighlightSections(false);
        setSectionsClickable(false);
    }

    QSize sizeHint() const override
    {
        const QSize base = QHeaderView::sizeHint();
        return orientation() == Qt::Vertical ? QSize(11, base.height()) : base;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        grid_->DrawIndicator(painter, rect, logicalIndex);
    }

    bool OnBorder(const QPoint& p) const
    {
        if (orientation() == Qt::Vertical)
            return false;
        const int x = p.x(), i = logicalIndexAt(x);
        if (i < 0)
            return false;
        const int left = sectionViewportPosition(i), right = left + sectionSize(i);
        return x - left <= 3 || right - x <= 3;
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (OnBorder(e->position().toPoint())) {
            sizing_ = true;
            QHeaderView::mousePressEvent(e);
            return;
        }
        const int record = logicalIndexAt(e->position().toPoint());
        if (record >= 0)
            grid_->MouseDown(e->button(), e->modifiers(), 0, record, true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (sizing_)
            QHeaderView::mouseReleaseEvent(e);
        sizing_ = false;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (sizing_ || (orientation() == Qt::Horizontal && e->buttons() == Qt::NoButton))
            QHeaderView::mouseMoveEvent(e); // the sizing cursor and the sizing itself
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (grid_->OnDblClick)
            grid_->OnDblClick();
    }

private:
    TzqCustomDBGrid* grid_;
    bool sizing_ = false;
};

// ---------------------------------------------------------------------------------------------
// TzqCustomDBGrid

void TzqCustomDBGrid::SetConfirmHook(std::function<bool(const QString&)> hook)
{
    zqdbgrid::confirmHook() = std::move(hook);
}

void TzqCustomDBGrid::SetFetchRunner(TFetchRunner runner)
{
    fetchRunner() = std::move(runner);
}

qint64 TzqCustomDBGrid::SetHeldBriefMs(qint64 ms)
{
    return std::exchange(heldBriefMs(), ms);
}

TzqCustomDBGrid::TzqCustomDBGrid(bool transposed, QWidget* parent)
    : QTableView(parent), FTransposed(transposed), FDataLink(this), FColumns(this), FBookmarks(this), FEditor(this)
{
    FModel = new TzqDBGridModel(this);
    if (transposed) {
        setHorizontalHeader(new TzqDBGridIndicator(Qt::Horizontal, this));
        horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
        // Records are fetched as the view scrolls to the right end.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FetchAtEnd(); });
    } else {
        setVerticalHeader(new TzqDBGridIndicator(Qt::Vertical, this));
    }
    setModel(FModel);
    setItemDelegate(new TzqDBGridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(transposed ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(transposed ? QAbstractItemView::ScrollPerItem : QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(0);
    QHeaderView* titles = ItemHeader();
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(transposed ? QHeaderView::Fixed : QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FTitleFont = font();
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) { ColumnSized(logical, size); });
    connect(titles, &QHeaderView::sectionMoved, this, [this](int, int from, int to) { ItemDragged(from, to); });
    connect(titles, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (OnTitleClick && logical >= 0 && logical < int(FVisibleColumns.size()))
            OnTitleClick(FVisibleColumns[size_t(logical)]);
    });
    if (transposed)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int logical, int, int size) { RecordColumnSized(logical, size); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Another control of the same window takes the focus (a dialog or another window leaves the
        // grid as it is).
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && now && !inside(now) && now->window() == window())
            FocusLeft();
    });
    ApplyOptions();
    InternalLayout();
}

QModelIndex TzqCustomDBGrid::IndexOf(int record, int item) const
{
    return FTransposed ? FModel->index(item, record) : FModel->index(record, item);
}

void TzqCustomDBGrid::ShowSortMark(int item, bool descending)
{
    ItemHeader()->setSortIndicatorShown(item >= 0);
    ItemHeader()->setSortIndicator(item, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TzqCustomDBGrid::SortMarkItem() const
{
    return ItemHeader()->isSortIndicatorShown() ? ItemHeader()->sortIndicatorSection() : -1;
}

bool TzqCustomDBGrid::SortMarkDescending() const
{
    return ItemHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
}

QHeaderView* TzqCustomDBGrid::ItemHeader() const
{
    return FTransposed ? verticalHeader() : horizontalHeader();
}

QHeaderView* TzqCustomDBGrid::RecordHeader() const
{
    return FTransposed ? horizontalHeader() : verticalHeader();
}

int TzqCustomDBGrid::FirstRecordOnScreen() const
{
    return std::max(FTransposed ? columnAt(0) : rowAt(0), 0);
}

int TzqCustomDBGrid::LastRecordOnScreen() const
{
    // The last record shown whole.
    const QRect v = viewport()->rect();
    int last = FTransposed ? columnAt(v.right()) : rowAt(v.bottom());
    if (last < 0)
        last = FModel->Records() - 1;
    else if (last > FirstRecordOnScreen()) {
        const QRect r = visualRect(IndexOf(last, 0));
        if ((FTransposed ? r.right() : r.bottom()) > (FTransposed ? v.right() : v.bottom()))
            --last;
    }
    const TDataSet* ds = DataSet();
    return std::clamp(last, 0, std::max(ds ? ds->RecordCount() - 1 : 0, 0));
}

void TzqCustomDBGrid::EnableControls()
{
    TDataSet* ds = DataSet();
    // A fetch that failed meanwhile closed the data set without telling anyone: the grid lets go
    // of its fields before it hears of the change.
    if (!ds->Active() && ds->ControlsDisabled())
        LinkActive(false);
    ds->EnableControls();
}

void TzqCustomDBGrid::FetchQuietly(const std::function<void()>& fetch)
{
    // One change for the views at the end rather than one per round trip; a fetch that goes on
    // is followed by the grid a few times a second while it waits, repainting only when the
    // records reach the rows it shows.
    DataSet()->DisableControls();
    FModel->Hold(true);
    const auto enable = qScopeGuard([this] {
        FModel->Hold(false);
        EnableControls();
    });
    if (fetchRunner())
        fetchRunner()(DataSet(), fetch);
    else
        fetch();
}

void TzqCustomDBGrid::doItemsLayout()
{
    // Records a held fetch adds below the last one shown change only the scroll bars: the rows
    // shown stay as they are.
    const int from = FModel->TakeHeldFrom();
    if (from >= 0) {
        const QRect v = viewport()->rect();
        const int last = FTransposed ? columnAt(v.right()) : rowAt(v.bottom());
        if (last >= 0 && last < from) {
            updateGeometries();
            return;
        }
    }
    QTableView::doItemsLayout();
}

void TzqCustomDBGrid::RowsFetched()
{
    // Held, the grid shows the same rows until the fetch ends: a repaint at every turn of the
    // event loop meanwhile would only redraw them.
    if (!FModel->Held())
        viewport()->update();
}

void TzqCustomDBGrid::FollowRecords()
{
    FModel->FollowSource();
}

void TzqCustomDBGrid::FetchAtEnd()
{
    QScrollBar* bar = horizontalScrollBar();
    if (bar->value() == bar->maximum() && FModel->canFetchMore({}))
        FModel->fetchMore({});
}

TzqCustomDBGrid::~TzqCustomDBGrid()
{
    FModel->SetSource(nullptr);
    FDataLink.SetDataSet(nullptr);
}

TADConnection* TzqCustomDBGrid::Connection() const
{
    auto* q = dynamic_cast<TADQuery*>(DataSet());
    return q ? q->Connection() : nullptr;
}

void TzqCustomDBGrid::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == DataSet())
        return;
    FBookmarks.Clear();
    FEditor.Hide();
    FModel->SetSource(nullptr);
    FDataLink.SetDataSet(nullptr);
    FSourceModel.reset();
    if (dataSet) {
        // The model observes the data set before the link, so that the rows are up to date when
        // the grid hears of a change.
        FSourceModel = std::make_unique<TzqDataSetModel>(dataSet);
        FSourceModel->ErrorHandler = [this](std::exception_ptr error) {
            // A fetch the view asked for failed (a lost connection): shown by the application once
            // the view's own event is over.
            QTimer::singleShot(0, this, [error] { std::rethrow_exception(error); });
        };
        FModel->SetSource(FSourceModel.get());
    }
    FDataLink.SetDataSet(dataSet);
    LinkActive(FDataLink.Active());
}

void TzqCustomDBGrid::ApplyOptions()
{
    setShowGrid(FOptions & (dgColLines | dgRowLines));
    // Column sizing and moving: the columns of the record-per-row grid; the transposed grid moves
    // its field rows and sizes its record columns.
    const QHeaderView::ResizeMode sizing = (FOptions & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed;
    ItemHeader()->setSectionsMovable(FOptions & dgColumnResize);
    horizontalHeader()->setSectionResizeMode(sizing);
}

void TzqCustomDBGrid::SetOptions(TDBGridOptions value)
{
    if (value & dgRowSelect)
        value &= ~(dgEditing | dgAlwaysShowEditor);
    if (value == FOptions)
        return;
    const TDBGridOptions changed = value ^ FOptions;
    FOptions = value;
    if ((changed & dgMultiSelect) && !(value & dgMultiSelect))
        FBookmarks.Clear();
    ApplyOptions();
    if (changed & (dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect |
                   dgAlwaysShowSelection))
        LayoutChanged();
    if ((FOptions & dgAlwaysShowEditor) && FDataLink.Active())
        FEditor.Show();
    else if (!(FOptions & dgEditing))
        FEditor.Hide();
}

void TzqCustomDBGrid::SetReadOnly(bool value)
{
    FReadOnly = value;
    FEditor.Refresh(false);
    viewport()->update();
}

void TzqCustomDBGrid::SetTitleFont(const QFont& font)
{
    FTitleFont = font;
    if (FOptions & dgTitles)
        LayoutChanged();
}

void TzqCustomDBGrid::SetFont(const QFont& font)
{
    setFont(font); // the font change lays the grid out again
}

void TzqCustomDBGrid::SetColor(TColor value)
{
    FColor = value;
    viewport()->update();
}

void TzqCustomDBGrid::SetFixedColor(TColor value)
{
    FFixedColor = value;
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::SetColStart(int value)
{
    FColStart = value;
    viewport()->update();
}

void TzqCustomDBGrid::SetColEnd(int value)
{
    FColEnd = value;
    viewport()->update();
}

int TzqCustomDBGrid::Row() const
{
    const TDataSet* ds = DataSet();
    const int rec = ds && ds->Active() ? std::max(ds->RecNo() - 1, 0) : 0;
    return rec + FTitleOffset;
}

int TzqCustomDBGrid::RowCount() const
{
    return FModel->Records() + FTitleOffset;
}

int TzqCustomDBGrid::VisibleRowCount() const
{
    const int size = std::max(1, RecordHeader()->defaultSectionSize());
    return std::max(1, (FTransposed ? viewport()->width() : viewport()->height()) / size);
}

QRect TzqCustomDBGrid::GetCellRect(int col, int row) const
{
    const int item = (FTransposed ? row : col) - FIndicatorOffset;
    const int record = (FTransposed ? col : row) - FTitleOffset;
    if (item < 0 || record < 0)
        return {};
    return visualRect(IndexOf(record, item));
}

void TzqCustomDBGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = width;
    if (FTransposed) {
        FSizing = true;
        horizontalHeader()->setDefaultSectionSize(width);
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            horizontalHeader()->resizeSection(i, width);
        FSizing = false;
        FEditor.Place();
    }
}

QSize TzqCustomDBGrid::TitleExtent(const QFont& font, const QString& caption) const
{
    const QHeaderView* header = ItemHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = header->orientation();
    // Measured in the font given, not a section's: the columns may be in the middle of a change.
    option.section = -1;
    option.fontMetrics = QFontMetrics(font);
    option.text = caption;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    const QFontMetrics fm(font);
    // The line's whole height: the underline of "_" may reach below the descent.
    const int line = std::max(fm.height(), fm.ascent() + fm.underlinePos() + fm.lineWidth());
    const QSize styled = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    return {std::max(styled.width(), fm.horizontalAdvance(caption) + 2 * margin + 4),
            std::max({styled.height(), line + 2 * margin, fm.boundingRect(QStringLiteral("Wg")).height() + 4})};
}

int TzqDBGridH::GetColWidth(int col) const
{
    if (col < TitleOffset())
        return verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    return horizontalHeader()->sectionSize(col - TitleOffset());
}

TField* TzqCustomDBGrid::SelectedField() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < int(FVisibleColumns.size()) ? FVisibleColumns[size_t(i)]->Field() : nullptr;
}

void TzqCustomDBGrid::SetSelectedField(TField* field)
{
    if (!field)
        return;
    for (size_t i = 0; i < FVisibleColumns.size(); ++i)
        if (FVisibleColumns[i]->Field() == field)
            MoveCol(int(i) + FIndicatorOffset, 0);
}

std::vector<int> TzqCustomDBGrid::FieldOrder() const
{
    const TDataSet* ds = DataSet();
    const int n = ds && ds->Active() ? ds->FieldCount() : 0;
    if (int(FFieldOrder.size()) == n)
        return FFieldOrder;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    return order;
}

bool TzqCustomDBGrid::MoveField(TField* field, TField* target)
{
    if (!field || !target)
        return false;
    std::vector<int> order = FieldOrder();
    const auto from = std::find(order.begin(), order.end(), field->Index());
    const auto to = std::find(order.begin(), order.end(), target->Index());
    if (from == order.end() || to == order.end())
        return false;
    const int f = int(from - order.begin()), t = int(to - order.begin());
    const int moved = order[size_t(f)];
    order.erase(order.begin() + f);
    order.insert(order.begin() + t, moved);
    FFieldOrder = std::move(order);
    LayoutChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TzqCustomDBGrid::EndLayout()
{
    if (FLayoutLock > 0 && --FLayoutLock == 0 && FLayoutPending)
        InternalLayout();
}

void TzqCustomDBGrid::LayoutChanged()
{
    if (FLayoutLock > 0) {
        FLayoutPending = true;
        return;
    }
    InternalLayout();
}

void TzqCustomDBGrid::InternalLayout()
{
    BeginLayout();
    const auto unlock = qScopeGuard([this] {
        FLayoutPending = false; // what the layout changed itself needs no second run
        EndLayout();
    });
    TDataSet* ds = DataSet();
    const bool active = FDataLink.Active();
    if (ds && active && int(FFieldOrder.size()) != ds->FieldCount())
        FFieldOrder.clear();
    if (!active)
        FFieldOrder.clear();

    // Columns of the default layout never stand before persistent ones.
    auto& items = FColumns.FItems;
    const bool mixed = std::any_of(items.begin(), items.end(), [](const auto& c) { return c->FStored; });
    if (mixed)
        items.erase(std::remove_if(items.begin(), items.end(), [](const auto& c) { return !c->FStored; }),
                    items.end());

    FIndicatorOffset = (FOptions & dgIndicator) ? 1 : 0;
    RecordHeader()->setVisible(FIndicatorOffset > 0);

    // The field map.
    FDataLink.ClearMapping();
    if (FColumns.State() == csCustomized) {
        FDataLink.SetSparseMap(true);
        for (const auto& c : items)
            FDataLink.AddMapping(c->FFieldName);
    } else {
        FDataLink.SetSparseMap(false);
        if (active)
            for (int i : FieldOrder())
                if (ds->Fields(i)->Visible())
                    FDataLink.AddMapping(ds->Fields(i)->FieldName());
    }

    // Column bindings.
    if (FColumns.State() == csCustomized) {
        for (const auto& c : items)
            c->FField = nullptr; // bound again on the next read
    } else if (!active) {
        items.clear();
    } else {
        std::vector<TField*> map;
        for (int i = 0; i < FDataLink.FieldCount(); ++i)
            map.push_back(FDataLink.Fields(i));
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const auto& c) {
                                       return !c->FField ||
                                              std::find(map.begin(), map.end(), c->FField) == map.end();
                                   }),
                    items.end());
        for (size_t i = 0; i < map.size(); ++i) {
            size_t j = i;
            while (j < items.size() && items[j]->FField != map[i])
                ++j;
            if (j >= items.size()) {
                items.push_back(std::make_unique<TColumn>(&FColumns, false));
                TColumn* c = items.back().get();
                c->FField = map[i];
                c->FFieldName = map[i] ? map[i]->FieldName() : QString();
            }
            auto item = std::move(items[j]);
            items.erase(items.begin() + qsizetype(j));
            items.insert(items.begin() + qsizetype(i), std::move(item));
        }
    }
    if (FDataLink.FieldCount() == 0 && items.empty())
        items.push_back(std::make_unique<TColumn>(&FColumns, false));

    FVisibleColumns.clear();
    for (const auto& c : items)
        if (c->Showing())
            FVisibleColumns.push_back(c.get());
    FModel->SetItemCount(int(FVisibleColumns.size()));

    FTitleOffset = (FOptions & dgTitles) ? 1 : 0;
    ItemHeader()->setVisible(FTitleOffset > 0);

    // Heights: "Wg" of the font plus 3, and the grid line; the title row as tall as the style
    // draws the titles of their fonts.
    const int rowHeight = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 3 +
                          ((FOptions & dgRowLines) ? 1 : 0);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    int titleHeight = TitleExtent(FTitleFont, QString()).height();
    for (const TColumn* c : FVisibleColumns)
        titleHeight = std::max(titleHeight, TitleExtent(c->Title()->Font(), QString()).height());
    horizontalHeader()->setFixedHeight(titleHeight);

    if (FTransposed) {
        // The title column: 64 pixels, or the widest caption.
        int titleWidth = 64;
        for (const TColumn* c : FVisibleColumns)
            titleWidth = std::max(titleWidth, TitleExtent(c->Title()->Font(), c->Title()->Caption()).width());
        verticalHeader()->setFixedWidth(titleWidth);
        for (int i = 0; i < int(FVisibleColumns.size()); ++i)
            verticalHeader()->resizeSection(i, rowHeight);
        FSizing = true;
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            horizontalHeader()->resizeSection(i, FDefaultColWidth);
        FSizing = false;
    }

    // A date-time field of the usual display width shows the date and time formats in force.
    if (active && !FTransposed)
        for (const TColumn* c : FVisibleColumns)
            if (TField* f = c->Field(); f && f->DataType() == ftDateTime && f->DisplayWidth() == 18) {
                const int width = int(zqOption.DateFormat.size() + 1 + zqOption.TimeDelphi.size());
                if (width != 18)
                    f->SetDisplayWidth(width);
            }

    if (!FTransposed) {
        FSizing = true;
        for (size_t i = 0; i < FVisibleColumns.size(); ++i)
            horizontalHeader()->resizeSection(int(i), std::max(FVisibleColumns[i]->Width(), 0));
        FSizing = false;
    }

    if (FCol >= ColCount())
        FCol = ColCount() - 1;
    if (FCol < FIndicatorOffset)
        FCol = FIndicatorOffset;
    UpdateActive();
    viewport()->update();
}

void TzqCustomDBGrid::ColumnChanged(TColumn* column)
{
    const auto it = std::find(FVisibleColumns.begin(), FVisibleColumns.end(), column);
    if (it == FVisibleColumns.end())
        return;
    const int i = int(it - FVisibleColumns.begin());
    if (!FTransposed) {
        FSizing = true;
        horizontalHeader()->resizeSection(i, std::max(column->Width(), 0));
        FSizing = false;
    }
    emit FModel->headerDataChanged(FTransposed ? Qt::Vertical : Qt::Horizontal, i, i);
    viewport()->update();
}

void TzqCustomDBGrid::ColumnSized(int logical, int size)
{
    if (FSizing || FTransposed || logical < 0 || logical >= int(FVisibleColumns.size()))
        return;
    if (!FDataLink.Active() && FColumns.State() != csCustomized)
        return;
    FDataLink.UpdateData();
    BeginLayout();
    const auto unlock = qScopeGuard([this] { EndLayout(); });
    FSizing = true;
    FVisibleColumns[size_t(logical)]->SetWidth(size);
    FSizing = false;
    FEditor.Place();
}

void TzqCustomDBGrid::RecordColumnSized(int logical, int size)
{
    // Every record column has one width: the one sized last.
    if (FSizing || logical < 0 || size == FDefaultColWidth)
        return;
    BeginLayout();
    {
        const auto unlock = qScopeGuard([this] { EndLayout(); });
        SetDefaultColWidth(size);
    }
    if (FOptions & dgAlwaysShowEditor) {
        FEditor.Hide();
        FEditor.Show();
    }
}

void TzqCustomDBGrid::ItemDragged(int from, int to)
{
    // The header shows the items in the collection's order: the drag moves the item itself.
    QHeaderView* h = ItemHeader();
    {
        const QSignalBlocker block(h);
        h->moveSection(to, from);
    }
    if (from < 0 || to < 0 || from >= int(FVisibleColumns.size()) || to >= int(FVisibleColumns.size()))
        return;
    FVisibleColumns[size_t(from)]->SetIndex(FVisibleColumns[size_t(to)]->Index());
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

// ---------------------------------------------------------------------------------------------
// Data link notifications

void TzqCustomDBGrid::LinkActive(bool active)
{
    if (!active)
        FEditor.Hide();
    FBookmarks.LinkActive(active);
    FSelecting = false;
    FSelectionAnchor.clear();
    LayoutChanged();
    if (active && (FOptions & dgAlwaysShowEditor))
        FEditor.Show();
}

void TzqCustomDBGrid::DataChanged()
{
    UpdateActive();
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::RecordChanged(TField* field)
{
    const TDataSet* ds = DataSet();
    if (ds && ds->Active())
        InvalidateRow(ds->RecNo() - 1);
    if (!field || field == SelectedField())
        if (FEditor.CellText() != FEditor.Text()) {
            FEditor.Refresh(false, true);
            if (FEditor.Edit())
                FEditor.Edit()->deselect();
        }
}

void TzqCustomDBGrid::EditingChanged()
{
    InvalidateIndicator();
}

void TzqCustomDBGrid::UpdateData()
{
    if (TField* f = SelectedField())
        f->SetAsString(FEditor.Text());
}

void TzqCustomDBGrid::UpdateActive()
{
    const TDataSet* ds = DataSet();
    const int record = ds && ds->Active() ? std::max(ds->RecNo() - 1, 0) : 0;
    const int item = FCol - FIndicatorOffset;
    if (record < FModel->Records() && item >= 0 && item < FModel->Items()) {
        const QModelIndex index = IndexOf(record, item);
        if (index != currentIndex())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    FEditor.Refresh(true);
    FEditor.Place();
    InvalidateIndicator();
}

void TzqCustomDBGrid::InvalidateGrid()
{
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::InvalidateRow(int record)
{
    if (record < 0 || record >= FModel->Records())
        return;
    const QRect r = visualRect(IndexOf(record, 0));
    if (FTransposed)
        viewport()->update(QRect(r.left(), 0, r.width(), viewport()->height()));
    else
        viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::InvalidateIndicator()
{
    RecordHeader()->viewport()->update();
}

#include "moc_zqdbgrid.cpp"
