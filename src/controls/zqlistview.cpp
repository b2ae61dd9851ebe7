/*
 * Connects a tree view and its header to a flat list model and turns row-based calls into changes
 * of that model. Callers pass row numbers as shown; the model's at() turns such a number into the
 * place where the row is kept, and a sort changes that mapping through reorder(). Edits that
 * change what a row sorts by also drop the cached sort keys, which the next sort builds again.
 * Selection is handled as ranges spanning all columns, so that large lists stay quick. Clicking a
 * header sets FSortID, and CustomSort orders the rows from it.
 */
#include "controls/zqlistview.h"

#include "controls/zqcolfit.h"
#include "controls/zqlistmodel.h"
#include "platform/zqmemory.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QSignalBlocker>
#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

TzqListView::TzqListView(QWidget* parent) : QTreeView(parent), FModel(new TzqListModel(this))
{
    // The model goes in first: setModel gives the view its selection model, and the connection
    // below must be made to that one.
    setModel(FModel);
    KeepColumnsFitted(this, header());
    // The header asks its selection model whether each column is wholly selected every time it
    // paints, at a cost of rows times ranges: a list's header shows no selection, so it gets an
    // empty model of its own.
    header()->setSelectionModel(new QItemSelectionModel(FModel, header()));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetReadOnly(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TzqListView::ColumnClick);
    // Deselected rows are announced before selected ones, so a handler that tracks the single
    // selected row ends on the new one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const QItemSelectionRange& range : deselected)
                    for (int row = range.top(); row <= range.bottom(); ++row)
                        emit OnSelectItem(row, false);
                for (const QItemSelectionRange& range : selected)
                    for (int row = range.top(); row <= range.bottom(); ++row)
                        emit OnSelectItem(row, true);
            });
}

TzqListView::~TzqListView() = default;

// Returns the new column's index, 0 for the first. Every section is set to its stored width again,
// not only the new one.
int TzqListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    FModel->resetColumns([&] { FModel->columns << TzqListColumn{caption, width, alignment}; });
    for (int i = 0; i < FModel->columns.size(); ++i)
        header()->resizeSection(i, FModel->columns[i].Width);
    ApplyViewStyle();
    return int(FModel->columns.size()) - 1;
}

void TzqListView::SetViewStyle(TViewStyle style)
{
    if (style == FViewStyle)
        return;
    // The widths must be read before ApplyViewStyle hides the columns, because a hidden section
    // reports a size of 0.
    if (FViewStyle == vsReport) // the widths the header has now are kept for the way back
        for (int i = 0; i < FModel->columns.size(); ++i)
            FModel->columns[i].Width = header()->sectionSize(i);
    FViewStyle = style;
    ApplyViewStyle();
}

// Reads FViewStyle, so the style is set before this is called. Column 0 is left out of the loop
// because the caption shows in every style.
void TzqListView::ApplyViewStyle()
{
    const bool report = FViewStyle == vsReport;
    header()->setVisible(report);
    setIconSize(FViewStyle == vsIcon ? QSize(32, 32) : QSize(16, 16));
    for (int i = 1; i < FModel->columns.size(); ++i) {
        setColumnHidden(i, !report);
        if (report)
            header()->resizeSection(i, FModel->columns[i].Width);
    }
}

int TzqListView::ColumnCount() const
{
    return int(FModel->columns.size());
}

// In report style the header holds the current width, which the user may have dragged; in the
// other styles the width stored on leaving report style is the one to give.
TzqListColumn TzqListView::Column(int index) const
{
    TzqListColumn column = FModel->columns.at(index);
    if (FViewStyle == vsReport)
        column.Width = header()->sectionSize(index);
    return column;
}

void TzqListView::ClearColumns()
{
    FModel->resetColumns([&] {
        FModel->columns.clear();
        // The flags are indexed by column: one left behind would apply to whichever column later
        // takes that index.
        FModel->dateOrder.clear();
    });
}

int TzqListView::Count() const
{
    return int(FModel->count());
}

namespace {

// With 3 rows, 0 to 2 pass while -1 and 3 throw. Callers check before casting to size_t, where a
// negative row would become a huge index.
void CheckRow(int row, int count)
{
    if (row < 0 || row >= count)
        throw std::out_of_range("TzqListView: no row " + std::to_string(row));
}

} // namespace

const TzqListItem& TzqListView::Item(int row) const
{
    CheckRow(row, Count());
    return FModel->materialize(size_t(row));
}

int TzqListView::AddItem(const TzqListItem& item)
{
    FModel->append(item);
    return Count() - 1;
}

int TzqListView::AddItem(const QString& caption, const QStringList& subItems, int imageIndex)
{
    TzqListItem item;
    item.Caption = caption;
    item.SubItems = subItems;
    item.ImageIndex = imageIndex;
    return AddItem(item);
}

void TzqListView::SetItem(int row, const TzqListItem& item)
{
    CheckRow(row, Count());
    // Two numberings meet here: the stored item and its values go by the kept place, while
    // rowChanged takes the shown row.
    const size_t kept = FModel->at(size_t(row));
    FModel->itemKept(kept) = item;
    FModel->values.forget(kept);
    // The keys were made from the old texts and values. SetImageIndex and SetChecked leave them
    // alone, since keysOf reads neither the image nor the check mark.
    FModel->dropSortKeys();
    FModel->rowChanged(row);
}

void TzqListView::SetImageIndex(int row, int image)
{
    CheckRow(row, Count());
    FModel->itemKept(FModel->at(size_t(row))).ImageIndex = image;
    FModel->rowChanged(row);
}

void TzqListView::SetItems(std::vector<TzqListItem> items)
{
    FModel->resetColumns([&] {
        FModel->pool.clear();
        FModel->values.clear();
        // Swapping with an empty vector also gives its memory back, which clear() would not.
        std::vector<int>().swap(FModel->shown);
        for (TzqListItem& item : items)
            FModel->pool.add(std::move(item));
        // Moving the items out leaves the vector's length as it was, so size() still gives the
        // number of rows added.
        FModel->values.addItems(0, items.size());
    });
}

void TzqListView::doItemsLayout()
{
    // The tree view lays out every row in a list of its own, 40 bytes a row, whose room grows by
    // powers of two and is kept when rows go. A million rows fill 40 MB of it at once: its pages
    // are prepared beforehand, which takes a fifth of the time the view's first touch would.
    constexpr size_t kBytesPerRow = 48, kManyRows = 65536;
    const size_t rows = size_t(FModel->rowCount());
    const size_t room = std::bit_ceil(rows * kBytesPerRow);
    // 100,000 rows need 4,800,000 bytes, rounded up to 8,388,608. Later layouts prepare nothing
    // more until the rounded size passes FLayoutRoom, here beyond 174,762 rows.
    if (rows >= kManyRows && room > FLayoutRoom) {
        zq::MakeRoom(room + (size_t(1) << 20), rows * kBytesPerRow);
        FLayoutRoom = room;
    }
    QTreeView::doItemsLayout();
}

void TzqListView::AddRows(std::vector<TzqListRow>&& rows)
{
    FModel->appendRows(std::move(rows));
}

void TzqListView::AddRows(TzqListRows&& rows)
{
    FModel->appendRows(std::move(rows));
}

// A row or sub-item out of range gives an invalid QVariant, where Item throws. Sub-item 0 belongs
// to column 1, as the caption is column 0.
QVariant TzqListView::Value(int row, int subItem) const
{
    if (row < 0 || row >= Count())
        return QVariant();
    const size_t kept = FModel->at(size_t(row));
    return subItem >= 0 && subItem < FModel->values.count(kept) ? FModel->values.at(kept, subItem) : QVariant();
}

// keysOf looks at the flag only while building a column's keys, so keys already built have to go.
// It does not consult the flag for column 0.
void TzqListView::SetDateOrder(int column, bool byTime)
{
    if (FModel->dateOrder.size() <= size_t(column))
        FModel->dateOrder.resize(size_t(column) + 1);
    FModel->dateOrder[size_t(column)] = byTime;
    FModel->dropSortKeys();
}

void TzqListView::SetChecked(int row, bool checked)
{
    CheckRow(row, Count());
    FModel->itemKept(FModel->at(size_t(row))).Checked = checked;
    FModel->rowChanged(row);
}

void TzqListView::DeleteItem(int row)
{
    FModel->remove(row);
}

void TzqListView::DeleteItems(const QList<int>& rows)
{
    FModel->removeMany(rows);
}

void TzqListView::Clear()
{
    FModel->clear(false);
}

void TzqListView::ClearKeepingSortKeys()
{
    FModel->clear(true);
}

// Builds and sorts the whole list of selected rows; a caller that needs both the rows and their
// number should call SelectedRows once.
int TzqListView::SelCount() const
{
    return int(SelectedRows().size());
}

QList<int> TzqListView::SelectedRows() const
{
    // From the selected ranges: the model's selectedRows() tests every row against every range,
    // which takes minutes for ten thousand rows picked one by one.
    QList<int> rows;
    const int lastColumn = FModel->columnCount() - 1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0 && range.right() == lastColumn)
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
    // The result ascends without duplicates, which the single pass in DeselectRows relies on.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool TzqListView::IsSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void TzqListView::DeselectRows(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    const int lastColumn = FModel->columnCount() - 1;
    // Adjacent rows make one range: the view asks the selection about every cell it paints, at a
    // cost that grows with the number of ranges.
    struct Runs {
        std::vector<std::pair<int, int>> runs;
        void Add(int row)
        {
            if (!runs.empty() && runs.back().second + 1 == row)
                runs.back().second = row;
            else
                runs.emplace_back(row, row);
        }
    } stayRuns, leftRuns;
    // Both lists ascend, so one pass splits the selection. With rows 2, 3, 4, 5 and 7 selected and
    // 3 and 9 to deselect, 3 leaves and the runs 2-2, 4-5 and 7-7 stay. Requested rows that are
    // not selected, or are given twice, are skipped.
    qsizetype r = 0;
    for (const int row : SelectedRows()) {
        while (r < rows.size() && rows[r] < row)
            ++r;
        (r < rows.size() && rows[r] == row ? leftRuns : stayRuns).Add(row);
    }
    const auto ranges = [&](const Runs& runs) {
        QItemSelection out;
        out.reserve(qsizetype(runs.runs.size()));
        for (const auto& [first, last] : runs.runs)
            out.append(QItemSelectionRange(FModel->index(first, 0), FModel->index(last, lastColumn)));
        return out;
    };
    const QItemSelection left = ranges(leftRuns);
    // None of the given rows was selected, so the selection stays untouched and no signal goes
    // out.
    if (left.isEmpty())
        return;
    {
        // Cleared first, the model compares no old ranges with new ones.
        const QSignalBlocker block(selectionModel());
        selectionModel()->clearSelection();
        // Whole rows already: the Rows flag would merge range by range.
        selectionModel()->select(ranges(stayRuns), QItemSelectionModel::Select);
    }
    // Sent by hand with just the rows that left: it drives OnSelectItem and lets the view repaint
    // those cells.
    emit selectionModel()->selectionChanged(QItemSelection(), left);
}

// The Rows flag widens the single index to the whole row; without it SelectedRows would not count
// the row in a list of several columns.
void TzqListView::SetSelected(int row, bool selected)
{
    selectionModel()->select(FModel->index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
}

// This is the current row, which need not be selected when several rows can be.
int TzqListView::ItemIndex() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TzqListView::SetItemIndex(int row)
{
    if (row < 0 || row >= Count()) {
        // clear() drops the current index along with the selection, so ItemIndex gives -1
        // afterwards.
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TzqListView::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TzqListView::SetMultiSelect(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TzqListView::ReadOnly() const
{
    return FModel->readOnly;
}

// The model's flag and the view's edit triggers are changed together so that they agree.
void TzqListView::SetReadOnly(bool value)
{
    FModel->readOnly = value;
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

bool TzqListView::CheckBoxes() const
{
    return FModel->checkBoxes;
}

void TzqListView::SetCheckBoxes(bool value)
{
    FModel->checkBoxes = value;
    viewport()->update();
}

void TzqListView::SetImages(const QList<QIcon>& images)
{
    FModel->images = images;
    viewport()->update();
}

void TzqListView::ColumnClick(int column)
{
    // FSortID is the column plus one, negative for descending, as 0 could carry no sign and means
    // no sorting column. Clicking column 2 gives 3, again -3, again 3; clicking column 0 then
    // gives 1, ascending.
    FSortID = std::abs(FSortID) == column + 1 ? -FSortID : column + 1;
    CustomSort();
    emit OnColumnClick(column);
}

// Sorts by cached keys alone when nothing is connected to OnCompare; otherwise it compares row by
// row, so that handlers take part. Either way the order ends in the model's reorder().
void TzqListView::CustomSort()
{
    const int column = std::abs(FSortID) - 1;
    // An FSortID of 0 makes column -1, and a sorting column may have been removed since; neither
    // may reach keysOf.
    const bool keyed = FSortID != 0 && column < ColumnCount();
    // The header shows the sorting column and its direction.
    header()->setSortIndicatorShown(keyed);
    if (keyed)
        header()->setSortIndicator(column, FSortID > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    const bool hooked = isSignalConnected(QMetaMethod::fromSignal(&TzqListView::OnCompare));
    if (!keyed && !hooked)
        return; // every comparison gives 0: the order stays
    const int n = Count();
    TzqColumnKeys* keys = keyed ? &FModel->keysOf(column) : nullptr;
    std::vector<int> order;
    if (!hooked) {
        order = keys->Order(FSortID > 0, FModel->shown);
    } else {
        order.resize(size_t(n));
        std::iota(order.begin(), order.end(), 0);
        FModel->materializeAll(); // the handler reads the rows' texts
        auto compare = [&](int a, int b) {
            int result = 0;
            // order holds shown rows, but keys and items go by kept place, so both rows are
            // translated first.
            const int keptA = int(FModel->at(size_t(a))), keptB = int(FModel->at(size_t(b)));
            if (keys)
                result = FSortID > 0 ? keys->Compare(keptA, keptB) : keys->Compare(keptB, keptA);
            emit OnCompare(FModel->itemKept(size_t(keptA)), FModel->itemKept(size_t(keptB)), result);
            return result;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    }
    FModel->reorder(order);
}

// Copies the captions alone, in shown order, with no line end after the last. With nothing
// selected the clipboard keeps its content.
void TzqListView::copy()
{
    if (state() == QAbstractItemView::EditingState)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QStringList captions;
    for (int row : rows)
        captions << FModel->caption(FModel->at(size_t(row)));
    QGuiApplication::clipboard()->setText(captions.join(QStringLiteral("\r\n")));
}

void TzqListView::keyPressEvent(QKeyEvent* e)
{
    // Caught before the base class, whose own handling of the copy key would put only the current
    // cell's text on the clipboard.
    if (e == QKeySequence::Copy) {
        copy();
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

#include "moc_zqlistview.cpp"
