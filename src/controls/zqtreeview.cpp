/*
 * Keeps a tree of nodes in memory and shows it through Qt's model/view classes. The node tree
 * hangs from an invisible root owned by the model, and model indexes carry plain pointers to those
 * nodes. Calls on the view or on a node end in the model, which changes the tree and tells the
 * views, either row by row or, between BeginUpdate and EndUpdate, with one reset at the end.
 * Painting runs the other way: the view asks the model for texts and icons, and the delegate draws
 * the sub-item cells after offering them to the window.
 */
#include "controls/zqtreeview.h"

#include "controls/zqcolfit.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

// Width is the width asked for in AddSection. It is not updated when the user drags a header
// section.
struct TzqTreeSection {
    QString Caption;
    int Width;
    Qt::Alignment Alignment;
};

class TzqTreeModel : public QAbstractItemModel {
public:
    explicit TzqTreeModel(TzqTreeView* tree) : QAbstractItemModel(tree), root(new TzqTreeNode(tree, nullptr)) {}

    // The root has no parent and never shows. Top-level nodes are its children, and an invalid
    // index stands for it throughout the model.
    std::unique_ptr<TzqTreeNode> root;
    QList<TzqTreeSection> sections;
    QList<QIcon> images;

    // Every index made here holds its node in internalPointer, so such an index must not be used
    // once its node is destroyed.
    TzqTreeNode* node(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TzqTreeNode*>(index.internalPointer()) : root.get();
    }

    // Finds the row by scanning the siblings (Index), so the cost grows with the number of
    // children of the parent. The root maps to the invalid index, as Qt expects for the top of a
    // model.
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
        // Only column 0 has children, by Qt's convention for tree models; otherwise the cells of
        // the further columns would claim the same subtree again.
        return parent.column() > 0 ? 0 : node(parent)->Count();
    }

    // At least one column, so that node texts show even before a section is added.
    int columnCount(const QModelIndex& = {}) const override { return std::max(1, int(sections.size())); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TzqTreeNode* n = node(index);
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // Column 1 shows sub-item 0, and so on. value() gives an empty string where a node has
            // fewer sub-items than there are sections.
            return column == 0 ? n->Text() : n->SubItems().value(column - 1);
        case Qt::TextAlignmentRole:
            return column < sections.size() ? QVariant(int(sections[column].Alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole:
            // The default image index of -1, or one past the end of the list, gives no icon.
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

    // Depth of nested updates. While it is above 0 the model is inside a reset, so the methods
    // below must not send row or data notices.
    int updating = 0;
    // Nodes taken out during an update stay alive until it ends: the views learn of the change
    // only then, and a database wait inside the update lets them paint with indexes to them.
    std::vector<std::unique_ptr<TzqTreeNode>> retired;
    void beginUpdate()
    {
        // Only the outermost call opens the reset; nested ones just count.
        if (updating++ == 0)
            beginResetModel();
    }
    void endUpdate()
    {
        // The check for above 0 makes an EndUpdate without a matching BeginUpdate do nothing,
        // instead of driving the count negative.
        if (updating > 0 && --updating == 0) {
            endResetModel();
            retired.clear();
        }
    }
    // Takes out the children from "from" up to but not including "to". During an update the move
    // leaves empty pointers behind, which the erase drops; outside one, the erase destroys the
    // nodes with their subtrees.
    void takeOut(TzqTreeNode* parent, int from, int to)
    {
        auto& children = parent->FChildren;
        if (updating)
            std::move(children.begin() + from, children.begin() + to, std::back_inserter(retired));
        children.erase(children.begin() + from, children.begin() + to);
    }

    TzqTreeNode* add(TzqTreeNode* parent, int row, const QString& text, TzqTreeView* tree)
    {
        TzqTreeNode* p = parent ? parent : root.get();
        // An index out of range is pulled to the nearest end: with 3 children, 9 appends at row 3
        // and -2 inserts at row 0.
        row = std::clamp(row, 0, p->Count());
        if (!updating)
            beginInsertRows(indexOf(p), row, row);
        auto& children = p->FChildren;
        // Written with new because the constructor is private and open only to friends, which
        // std::make_unique is not. The node lives on the heap, so its address stays the same when
        // the vector grows or shifts.
        TzqTreeNode* n = children.insert(children.begin() + row, std::unique_ptr<TzqTreeNode>(new TzqTreeNode(tree, p)))->get();
        n->FText = text;
        if (!updating)
            endInsertRows();
        return n;
    }

    void remove(TzqTreeNode* n)
    {
        // Parent and row are read before takeOut, which may destroy the node.
        TzqTreeNode* p = n->Parent();
        const int row = n->Index();
        if (!updating)
            beginRemoveRows(indexOf(p), row, row);
        takeOut(p, row, row + 1);
        if (!updating)
            endRemoveRows();
    }

    // Reports the whole row, from column 0 to the last, since a node's text, icon and sub-items
    // span all of them.
    void changed(const TzqTreeNode* n)
    {
        if (!updating)
            emit dataChanged(indexOf(n, 0), indexOf(n, columnCount() - 1));
    }

    void reset(const std::function<void()>& change)
    {
        // An update has already begun a reset that endUpdate will close, so the change runs
        // without a second one nested in it.
        if (updating) {
            change();
            return;
        }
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
        // The node text and cells that have no sub-item get Qt's standard drawing, and the signal
        // is not sent for them.
        if (sub < 0 || sub >= node->SubItems().size()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A copy, because the option passed in is const while the handler may change fonts,
        // colours and text.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        bool defaultDraw = true;
        emit tree_->OnCustomDrawSubItem(tree_, node, sub, opt, painter, defaultDraw);
        if (!defaultDraw)
            return;
        // Read after the signal, so a text replaced by the handler is the one drawn. It is then
        // cleared in the option, so that the style draws only the background and other cell parts
        // and the text does not appear twice.
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect r = opt.rect.adjusted(5, 0, -5, 0);
        // Disabled goes before active, so a disabled tree keeps its grey text even in the active
        // window.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        // The view uses one painter for many cells; without save and restore the font and pen
        // would leak into the next ones.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(opt.font);
        painter->drawText(r, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }

    // Room for a sub-item's text between the margins it is drawn with.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 10 added below are the two 5-pixel margins of paint: a text 80 pixels wide asks for
        // at least 90.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() > 0)
            size.setWidth(std::max(size.width(),
                                   option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 10));
        return size;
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
    // The index must name an existing sub-item; new ones come from AddSubItem or SetSubItems.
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

// A linear search among the siblings: 0 for the root and -1 for a node its parent does not list.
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
    // Starts at -1 to make up for the invisible root: a top-level node has one ancestor, the root,
    // and so gets level 0, and its children get 1.
    int level = -1;
    for (const TzqTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

bool TzqTreeNode::Expanded() const
{
    // Expansion is held by the view under the node's index and not in the node itself, which is
    // why a model reset loses it.
    return FTree->isExpanded(FTree->FModel->indexOf(this));
}

void TzqTreeNode::SetExpanded(bool expanded)
{
    FTree->setExpanded(FTree->FModel->indexOf(this), expanded);
}

namespace {

// Only ASCII letters are folded: "Abc" equals "aBC", but "é" and "É" stay different.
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

// Depth first, in child order. The starting node itself is never tested, and without recurse only
// its direct children are.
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

// The model and the delegate get the view as their QObject parent, which deletes them; FModel is
// therefore a plain pointer.
TzqTreeView::TzqTreeView(QWidget* parent) : QTreeView(parent), FModel(new TzqTreeModel(this))
{
    setModel(FModel);
    KeepColumnsFitted(this, header());
    setItemDelegate(new TzqTreeDelegate(this));
    // Lets Qt measure one row and use its height for the others, which keeps large trees fast but
    // requires rows of equal height.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    // Both scroll bars feed the one signal OnScroll; the new scroll value is dropped, so a
    // receiver has to ask the view for it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
}

TzqTreeView::~TzqTreeView() = default;

int TzqTreeView::AddSection(const QString& caption, int width, Qt::Alignment alignment)
{
    // The column count changes, so the model is reset. Afterwards the widths of all sections are
    // set again from the stored ones, which also undoes widths the user has dragged.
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
    return FModel->add(parent, parent ? parent->Count() : FModel->root->Count(), text, this);
}

TzqTreeNode* TzqTreeView::InsertChild(TzqTreeNode* parent, int index, const QString& text)
{
    return FModel->add(parent, index, text, this);
}

void TzqTreeView::BeginUpdate()
{
    FModel->beginUpdate();
}

void TzqTreeView::EndUpdate()
{
    FModel->endUpdate();
}

void TzqTreeView::DeleteNode(TzqTreeNode* node)
{
    FModel->remove(node);
}

void TzqTreeView::Clear()
{
    // Inside an update the nodes go to the retired list instead of being destroyed at once, and
    // the view learns of it at EndUpdate.
    FModel->reset([this] { FModel->takeOut(FModel->root.get(), 0, FModel->root->Count()); });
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
    // Single selection by rows leaves at most one entry here.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : FModel->node(rows.first());
}

void TzqTreeView::SetSelected(TzqTreeNode* node)
{
    if (!node) {
        // Clears the current index as well as the selection.
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->indexOf(node),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// pos is in viewport coordinates, as indexAt takes it. A hit in any column gives the node of that
// row.
TzqTreeNode* TzqTreeView::NodeAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? FModel->node(index) : nullptr;
}

void TzqTreeView::SetImages(const QList<QIcon>& images)
{
    // Nodes refer to images by their place in this list, so replacing it changes the icons without
    // touching a node; a repaint is enough.
    FModel->images = images;
    viewport()->update();
}

void TzqTreeView::mousePressEvent(QMouseEvent* e)
{
    // The standard handling runs first, so that the clearing below has the last word on the
    // selection.
    QTreeView::mousePressEvent(e);
    // A click beside every node leaves none selected.
    if (!indexAt(e->position().toPoint()).isValid())
        selectionModel()->clear();
}

#include "moc_zqtreeview.cpp"
