#include "controls/zqcomctrls.h"

#include "core/zqsub.h"
#include "controls/zqstdctl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

// The rows and columns of a TzqListView.
class TzqListModel : public QAbstractTableModel {
public:
    explicit TzqListModel(TzqListView* view) : QAbstractTableModel(view), view_(view) {}

    std::vector<TzqListItem> items;
    QList<TzqListColumn> columns;
    QList<QIcon> images;
    bool checkBoxes = false;
    bool readOnly = false;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(1, int(columns.size()));
    }

    QString text(int row, int column) const
    {
        const TzqListItem& item = items[row];
        return column == 0 ? item.Caption : item.SubItems.value(column - 1);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TzqListItem& item = items[index.row()];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(index.row(), column);
        case Qt::TextAlignmentRole:
            return column < columns.size() ? QVariant(int(columns[column].Alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole:
            return column == 0 && item.ImageIndex >= 0 && item.ImageIndex < images.size() ? images[item.ImageIndex]
                                                                                           : QVariant();
        case Qt::CheckStateRole:
            return column == 0 && checkBoxes ? QVariant(item.Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= columns.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return columns[section].Caption;
        if (role == Qt::TextAlignmentRole)
            return int(columns[section].Alignment | Qt::AlignVCenter);
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (index.column() == 0 && !readOnly)
            f |= Qt::ItemIsEditable;
        if (index.column() == 0 && checkBoxes)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TzqListItem& item = items[index.row()];
        if (role == Qt::EditRole && index.column() == 0) {
            QString text = value.toString();
            emit view_->OnEdited(index.row(), text);
            item.Caption = text;
        } else if (role == Qt::CheckStateRole && index.column() == 0) {
            item.Checked = value.toInt() == Qt::Checked;
        } else {
            return false;
        }
        rowChanged(index.row());
        return true;
    }

    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    void append(const TzqListItem& item)
    {
        const int row = int(items.size());
        beginInsertRows(QModelIndex(), row, row);
        items.push_back(item);
        endInsertRows();
    }

    void remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        items.erase(items.begin() + row);
        endRemoveRows();
    }

    void clear()
    {
        beginResetModel();
        items.clear();
        endResetModel();
    }

    // Puts the rows in the order given (order[new position] = old row); the selection and the
    // focused row follow their rows.
    void reorder(const std::vector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newPosition(order.size());
        std::vector<TzqListItem> sorted;
        sorted.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            newPosition[order[i]] = int(i);
            sorted.push_back(std::move(items[order[i]]));
        }
        items.swap(sorted);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from)
            to << this->index(newPosition[index.row()], index.column());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void resetColumns(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    TzqListView* view_;
};

TzqListView::TzqListView(QWidget* parent) : QTreeView(parent), FModel(new TzqListModel(this))
{
    setModel(FModel);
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
    if (FViewStyle == vsReport) // the widths the header has now are kept for the way back
        for (int i = 0; i < FModel->columns.size(); ++i)
            FModel->columns[i].Width = header()->sectionSize(i);
    FViewStyle = style;
    ApplyViewStyle();
}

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

TzqListColumn TzqListView::Column(int index) const
{
    TzqListColumn column = FModel->columns.at(index);
    if (FViewStyle == vsReport)
        column.Width = header()->sectionSize(index);
    return column;
}

void TzqListView::ClearColumns()
{
    FModel->resetColumns([&] { FModel->columns.clear(); });
}

int TzqListView::Count() const
{
    return int(FModel->items.size());
}

const TzqListItem& TzqListView::Item(int row) const
{
    return FModel->items.at(row);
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
    FModel->items.at(row) = item;
    FModel->rowChanged(row);
}

void TzqListView::SetItems(std::vector<TzqListItem> items)
{
    FModel->resetColumns([&] { FModel->items = std::move(items); });
}

void TzqListView::SetChecked(int row, bool checked)
{
    FModel->items.at(row).Checked = checked;
    FModel->rowChanged(row);
}

void TzqListView::DeleteItem(int row)
{
    FModel->remove(row);
}

void TzqListView::Clear()
{
    FModel->clear();
}

int TzqListView::SelCount() const
{
    return int(selectionModel()->selectedRows().size());
}

QList<int> TzqListView::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TzqListView::IsSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void TzqListView::SetSelected(int row, bool selected)
{
    selectionModel()->select(FModel->index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
}

int TzqListView::ItemIndex() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TzqListView::SetItemIndex(int row)
{
    if (row < 0 || row >= Count()) {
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
    FSortID = std::abs(FSortID) == column + 1 ? -FSortID : column + 1;
    CustomSort();
    emit OnColumnClick(column);
}

void TzqListView::CustomSort()
{
    const int column = std::abs(FSortID) - 1;
    const bool keyed = FSortID != 0 && column < ColumnCount();
    // The header shows the sorting column and its direction.
    header()->setSortIndicatorShown(keyed);
    if (keyed)
        header()->setSortIndicator(column, FSortID > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    const bool hooked = isSignalConnected(QMetaMethod::fromSignal(&TzqListView::OnCompare));
    if (!keyed && !hooked)
        return; // every comparison gives 0: the order stays
    const int n = Count();
    const bool numeric = keyed && (FModel->columns[column].Alignment & Qt::AlignRight);

    // Each row's key is computed once: numbers for a right-aligned column, collation keys else.
    std::vector<double> numbers;
    std::vector<QCollatorSortKey> keys;
    if (keyed) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);
        if (numeric)
            numbers.reserve(n);
        else
            keys.reserve(n);
        for (int row = 0; row < n; ++row) {
            const QString text = FModel->text(row, column);
            if (numeric)
                numbers.push_back(StrToFloatOrDefault(QString(text).remove(QLatin1Char(',')), 0));
            else
                keys.push_back(collator.sortKey(text));
        }
    }
    auto compare = [&](int a, int b) {
        int result = 0;
        if (keyed) {
            const int x = FSortID > 0 ? a : b;
            const int y = FSortID > 0 ? b : a;
            if (numeric) {
                // Differences up to 0.005 count as equal.
                const qint64 d = Round((numbers[x] - numbers[y]) * 100);
                result = d < 0 ? -1 : d > 0 ? 1 : 0;
            } else {
                result = keys[x].compare(keys[y]);
            }
        }
        if (hooked)
            emit OnCompare(FModel->items[a], FModel->items[b], result);
        return result;
    };
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    FModel->reorder(order);
}

void TzqListView::copy()
{
    if (state() == QAbstractItemView::EditingState)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QStringList captions;
    for (int row : rows)
        captions << FModel->items[row].Caption;
    QGuiApplication::clipboard()->setText(captions.join(QStringLiteral("\r\n")));
}

void TzqListView::keyPressEvent(QKeyEvent* e)
{
    if (e == QKeySequence::Copy) {
        copy();
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

// TzqTreeView

struct TzqTreeSection {
    QString Caption;
    int Width;
    Qt::Alignment Alignment;
};

class TzqTreeModel : public QAbstractItemModel {
public:
    explicit TzqTreeModel(TzqTreeView* tree) : QAbstractItemModel(tree), root(new TzqTreeNode(tree, nullptr)) {}

    std::unique_ptr<TzqTreeNode> root;
    QList<TzqTreeSection> sections;
    QList<QIcon> images;

    TzqTreeNode* node(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TzqTreeNode*>(index.internalPointer()) : root.get();
    }

    QModelIndex indexOf(const TzqTreeNode* node, int column = 0) const
    {
        return !node || node == root.get() ? QModelIndex()
                                           : createIndex(node->Index(), column, const_cast<TzqTreeNode*>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        const TzqTreeNode* p = node(parent);
        if (row < 0 || row >= p->Count() || column < 0 || column >= columnCount())
            return QModelIndex();
        return createIndex(row, column, p->Item(row));
    }

    QModelIndex parent(const QModelIndex& index) const override
    {
        return index.isValid() ? indexOf(node(index)->Parent()) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.column() > 0 ? 0 : node(parent)->Count();
    }

    int columnCount(const QModelIndex& = {}) const override { return std::max(1, int(sections.size())); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TzqTreeNode* n = node(index);
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return column == 0 ? n->Text() : n->SubItems().value(column - 1);
        case Qt::TextAlignmentRole:
            return column < sections.size() ? QVariant(int(sections[column].Alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole:
            return column == 0 && n->ImageIndex() >= 0 && n->ImageIndex() < images.size() ? images[n->ImageIndex()]
                                                                                          : QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= sections.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return sections[section].Caption;
        if (role == Qt::TextAlignmentRole)
            return int(sections[section].Alignment | Qt::AlignVCenter);
        return QVariant();
    }

    TzqTreeNode* add(TzqTreeNode* parent, const QString& text, TzqTreeView* tree)
    {
        TzqTreeNode* p = parent ? parent : root.get();
        beginInsertRows(indexOf(p), p->Count(), p->Count());
        p->FChildren.push_back(std::unique_ptr<TzqTreeNode>(new TzqTreeNode(tree, p)));
        TzqTreeNode* n = p->FChildren.back().get();
        n->FText = text;
        endInsertRows();
        return n;
    }

    void remove(TzqTreeNode* n)
    {
        TzqTreeNode* p = n->Parent();
        const int row = n->Index();
        beginRemoveRows(indexOf(p), row, row);
        p->FChildren.erase(p->FChildren.begin() + row);
        endRemoveRows();
    }

    void changed(const TzqTreeNode* n) { emit dataChanged(indexOf(n, 0), indexOf(n, columnCount() - 1)); }

    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
};

// Draws the sub-items: the window's OnCustomDrawSubItem first, then the text single-line with
// an ellipsis, aligned as its section and 5 pixels in from both edges.
class TzqTreeDelegate : public QStyledItemDelegate {
public:
    explicit TzqTreeDelegate(TzqTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TzqTreeNode* node = tree_->FModel->node(index);
        const int sub = index.column() - 1;
        if (sub < 0 || sub >= node->SubItems().size()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        bool defaultDraw = true;
        emit tree_->OnCustomDrawSubItem(tree_, node, sub, opt, painter, defaultDraw);
        if (!defaultDraw)
            return;
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect r = opt.rect.adjusted(5, 0, -5, 0);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(opt.font);
        painter->drawText(r, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }

private:
    TzqTreeView* tree_;
};

void TzqTreeNode::SetText(const QString& text)
{
    FText = text;
    Changed();
}

void TzqTreeNode::SetSubItems(const QStringList& subItems)
{
    FSubItems = subItems;
    Changed();
}

void TzqTreeNode::SetSubItem(int index, const QString& text)
{
    FSubItems[index] = text;
    Changed();
}

void TzqTreeNode::AddSubItem(const QString& text)
{
    FSubItems << text;
    Changed();
}

void TzqTreeNode::SetImageIndex(int index)
{
    FImageIndex = index;
    Changed();
}

void TzqTreeNode::Changed()
{
    FTree->FModel->changed(this);
}

int TzqTreeNode::Index() const
{
    if (!FParent)
        return 0;
    const auto& siblings = FParent->FChildren;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

int TzqTreeNode::Level() const
{
    int level = -1;
    for (const TzqTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

bool TzqTreeNode::Expanded() const
{
    return FTree->isExpanded(FTree->FModel->indexOf(this));
}

void TzqTreeNode::SetExpanded(bool expanded)
{
    FTree->setExpanded(FTree->FModel->indexOf(this), expanded);
}

namespace {

bool sameTextIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toUpper();
        if (y.unicode() < 128)
            y = y.toUpper();
        if (x != y)
            return false;
    }
    return true;
}

template <class Match>
TzqTreeNode* findChild(const TzqTreeNode* node, bool recurse, const Match& match)
{
    for (int i = 0; i < node->Count(); ++i) {
        TzqTreeNode* child = node->Item(i);
        if (match(child))
            return child;
        if (recurse)
            if (TzqTreeNode* found = findChild(child, true, match))
                return found;
    }
    return nullptr;
}

} // namespace

TzqTreeNode* TzqTreeNode::FindName(const QString& s, bool recurse) const
{
    return findChild(this, recurse, [&](const TzqTreeNode* n) { return sameTextIgnoringAsciiCase(n->Text(), s); });
}

TzqTreeNode* TzqTreeNode::FindData(const QVariant& data, bool recurse) const
{
    return findChild(this, recurse, [&](const TzqTreeNode* n) { return n->Data == data; });
}

TzqTreeView::TzqTreeView(QWidget* parent) : QTreeView(parent), FModel(new TzqTreeModel(this))
{
    setModel(FModel);
    setItemDelegate(new TzqTreeDelegate(this));
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
}

TzqTreeView::~TzqTreeView() = default;

int TzqTreeView::AddSection(const QString& caption, int width, Qt::Alignment alignment)
{
    FModel->reset([&] { FModel->sections << TzqTreeSection{caption, width, alignment}; });
    for (int i = 0; i < FModel->sections.size(); ++i)
        header()->resizeSection(i, FModel->sections[i].Width);
    return int(FModel->sections.size()) - 1;
}

int TzqTreeView::SectionCount() const
{
    return int(FModel->sections.size());
}

TzqTreeNode* TzqTreeView::AddChild(TzqTreeNode* parent, const QString& text)
{
    return FModel->add(parent, text, this);
}

void TzqTreeView::DeleteNode(TzqTreeNode* node)
{
    FModel->remove(node);
}

void TzqTreeView::Clear()
{
    FModel->reset([this] { FModel->root->FChildren.clear(); });
}

int TzqTreeView::TopCount() const
{
    return FModel->root->Count();
}

TzqTreeNode* TzqTreeView::TopItem(int index) const
{
    return FModel->root->Item(index);
}

TzqTreeNode* TzqTreeView::Selected() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : FModel->node(rows.first());
}

void TzqTreeView::SetSelected(TzqTreeNode* node)
{
    if (!node) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->indexOf(node),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TzqTreeNode* TzqTreeView::NodeAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? FModel->node(index) : nullptr;
}

void TzqTreeView::SetImages(const QList<QIcon>& images)
{
    FModel->images = images;
    viewport()->update();
}

void TzqTreeView::mousePressEvent(QMouseEvent* e)
{
    QTreeView::mousePressEvent(e);
    // A click beside every node leaves none selected.
    if (!indexAt(e->position().toPoint()).isValid())
        selectionModel()->clear();
}
