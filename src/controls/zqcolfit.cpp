#include "controls/zqcolfit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace {

// Widens the columns of a view whose texts are cut while it has room to spare: after rows come
// and when the view is resized, each column, left to right, takes from the free width what its
// caption and the rows in sight need; when that is not enough, columns wider than their texts
// give up the rest.
class TzqColumnFit : public QObject {
public:
    TzqColumnFit(QAbstractItemView* view, QHeaderView* header)
        : QObject(view), view_(view), viewport_(view->viewport()), header_(header)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &TzqColumnFit::Fit);
        QAbstractItemModel* model = view->model();
        const auto later = [this] { timer_.start(); };
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        if (auto* tree = qobject_cast<QTreeView*>(view))
            connect(tree, &QTreeView::expanded, this, later);
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (dragging_)
                bySize_.insert(view_->model()->headerData(column, Qt::Horizontal).toString());
        });
        view->viewport()->installEventFilter(this);
        header->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The viewport as it was set: the view may be half destroyed when its children's last
        // events come.
        if (watched == viewport_) {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
                timer_.start();
        } else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            dragging_ = true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
        }
        return false;
    }

private:
    void Fit()
    {
        QHeaderView* header = header_;
        const int count = header->count();
        if (!view_->isVisible() || header->isHidden() || count == 0)
            return;
        // The rows in sight only, however many the view holds.
        const int precision = header->resizeContentsPrecision();
        header->setResizeContentsPrecision(0);
        const int lastColumn = header->logicalIndex(count - 1);
        const bool stretched = header->stretchLastSection() && !header->isSectionHidden(lastColumn);
        struct Column {
            int index, width, need;
        };
        std::vector<Column> columns; // those the rule sizes, left to right
        int free = view_->viewport()->width() - header->length();
        int cut = 0;
        for (int visual = 0; visual < count; ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const int need = std::max(header->sectionSizeHint(column), view_->sizeHintForColumn(column));
            const int width = header->sectionSize(column);
            // A stretched last column lends what it does not need itself.
            if (stretched && column == lastColumn)
                free = std::max(free, width - need);
            else if (!bySize_.contains(view_->model()->headerData(column, Qt::Horizontal).toString()))
                columns.push_back({column, width, need});
            else
                continue;
            if (column != lastColumn || !stretched)
                cut += std::max(need - width, 0);
        }
        // Not room enough for what is cut, or columns past the view's edge: columns wider than
        // their texts give up the rest, from the right.
        const bool rows = view_->model()->rowCount() > 0; // an empty view has no texts to go by
        for (auto c = columns.rbegin(); rows && c != columns.rend() && free < cut; ++c)
            if (c->width > c->need) {
                const int take = std::min(c->width - c->need, cut - free);
                c->width -= take;
                free += take;
            }
        free = std::max(free, 0);
        for (Column& c : columns)
            if (c.need > c.width && free > 0) {
                const int grow = std::min(c.need - c.width, free);
                c.width += grow;
                free -= grow;
            }
        for (const Column& c : columns)
            if (c.width != header->sectionSize(c.index))
                header->resizeSection(c.index, c.width);
        header->setResizeContentsPrecision(precision);
    }

    QAbstractItemView* view_;
    const QObject* viewport_;
    QHeaderView* header_;
    QTimer timer_;
    bool dragging_ = false;
    QSet<QString> bySize_; // the captions of the columns the user sized
};

} // namespace

void KeepColumnsFitted(QAbstractItemView* view, QHeaderView* header)
{
    new TzqColumnFit(view, header);
}
