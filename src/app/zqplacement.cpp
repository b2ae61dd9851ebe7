#include "app/zqplacement.h"

#include "core/zqreg.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

bool LoadPlacement(QWidget* window, const TzqRegistry& reg, TPlacementParts parts)
{
    if (parts & ppState) {
        if (reg.GetInteger(QStringLiteral("WindowState"), 0) == 2) {
            window->setWindowState(Qt::WindowMaximized);
            return true;
        }
        // A window closed minimised opens normal.
        window->setWindowState(Qt::WindowNoState);
    }
    if (parts & ppPosition)
        window->move(reg.GetInteger(QStringLiteral("Left"), window->x()),
                     reg.GetInteger(QStringLiteral("Top"), window->y()));
    if (parts & ppSize)
        window->resize(reg.GetInteger(QStringLiteral("Width"), window->width()),
                       reg.GetInteger(QStringLiteral("Height"), window->height()));
    if ((parts & ppPosition) && window->isWindow())
        KeepOnScreen(window);
    return false;
}

bool SavePlacement(const QWidget* window, TzqRegistry& reg, TPlacementParts parts)
{
    const bool minimized = window->isMinimized();
    const bool maximized = window->isMaximized();
    if (parts & ppState) {
        const int state = (parts & ppMinimizedFirst) ? (minimized ? 1 : maximized ? 2 : 0)
                                                   : (maximized ? 2 : minimized ? 1 : 0);
        reg.WriteInteger(QStringLiteral("WindowState"), state);
    }
    if ((parts & (ppState | ppNormalOnly)) && (minimized || maximized))
        return false;
    if (parts & ppPosition) {
        reg.WriteInteger(QStringLiteral("Left"), window->x());
        reg.WriteInteger(QStringLiteral("Top"), window->y());
    }
    if (parts & ppSize) {
        reg.WriteInteger(QStringLiteral("Width"), window->width());
        reg.WriteInteger(QStringLiteral("Height"), window->height());
    }
    return true;
}

void LoadPlacement(QWidget* window, const QString& key, TPlacementParts parts)
{
    TzqRegistry reg;
    if (reg.OpenKey(key, false))
        LoadPlacement(window, reg, parts);
}

void SavePlacement(const QWidget* window, const QString& key, TPlacementParts parts)
{
    TzqRegistry reg;
    if (reg.OpenKey(key, true))
        SavePlacement(window, reg, parts);
}

namespace {

// What the window system's frame adds to window's size: known once the window shows; before, the
// frame of the shown window it opens from stands in, drawn by the same window system.
QSize frameExtent(const QWidget* window)
{
    const QWidget* framed = window;
    if (!window->isVisible() && window->parentWidget() && window->parentWidget()->window()->isVisible())
        framed = window->parentWidget()->window();
    return framed->frameGeometry().size() - framed->size();
}

// Moves window's frame to at, or as near as it stands whole inside screen's available area.
void placeInside(QWidget* window, QPoint at, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(at);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = frameExtent(window);
    const QSize size = window->size().boundedTo(area.size() - frame);
    if (size != window->size())
        window->resize(size);
    const QSize outer = window->size() + frame;
    window->move(std::clamp(at.x(), area.left(), std::max(area.left(), area.x() + area.width() - outer.width())),
                 std::clamp(at.y(), area.top(), std::max(area.top(), area.y() + area.height() - outer.height())));
}

} // namespace

void KeepOnScreen(QWidget* window)
{
    placeInside(window, window->pos(), QGuiApplication::screenAt(window->frameGeometry().center()));
}

void PlaceAtMouse(QWidget* window)
{
    const QPoint mouse = QCursor::pos();
    const int caption = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    placeInside(window, mouse - QPoint(caption, caption), QGuiApplication::screenAt(mouse));
}

namespace {

// The least a pane of a splitter keeps when its window is fitted: what its contents need, but no
// more than a third of the splitter (the designs give lists less), and never below its set
// minimum. A set minimum lower than that is how far the user may drag it, not a size to open at:
// a position kept at another window size would leave the pane unusable.
int PaneMinimum(const QSplitter* splitter, const QWidget* pane)
{
    const bool across = splitter->orientation() == Qt::Horizontal;
    const int set = across ? pane->minimumSize().width() : pane->minimumSize().height();
    const int hint = across ? pane->minimumSizeHint().width() : pane->minimumSizeHint().height();
    return std::max(set, std::clamp(hint, 0, (across ? splitter->width() : splitter->height()) / 3));
}

// Gives every shown pane below its minimum (a restored position can close one) that minimum,
// taken from the panes with room to spare, the largest first.
void KeepPanesOpen(QSplitter* splitter)
{
    QList<int> sizes = splitter->sizes();
    QList<int> minimum(sizes.size(), 0);
    for (int i = 0; i < sizes.size(); ++i)
        if (!splitter->widget(i)->isHidden())
            minimum[i] = PaneMinimum(splitter, splitter->widget(i));
    bool changed = false;
    for (int i = 0; i < sizes.size(); ++i) {
        while (sizes[i] < minimum[i]) {
            int donor = -1;
            for (int j = 0; j < sizes.size(); ++j)
                if (j != i && sizes[j] - minimum[j] > 0 && (donor < 0 || sizes[j] - minimum[j] > sizes[donor] - minimum[donor]))
                    donor = j;
            if (donor < 0)
                break;
            const int step = std::min(minimum[i] - sizes[i], sizes[donor] - minimum[donor]);
            sizes[i] += step;
            sizes[donor] -= step;
            changed = true;
        }
    }
    if (changed)
        splitter->setSizes(sizes);
}

} // namespace

void FitChildWindow(QWidget* sub, const QSize& room)
{
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize size = sub->size().expandedTo(sub->minimumSizeHint()).boundedTo(room);
    if (size != sub->size())
        sub->resize(size);
    const QPoint inside(std::clamp(sub->x(), 0, std::max(room.width() - size.width(), 0)),
                        std::clamp(sub->y(), 0, std::max(room.height() - size.height(), 0)));
    if (inside != sub->pos())
        sub->move(inside);
    // The panes follow the window's new size before they are checked.
    if (QLayout* layout = sub->layout())
        layout->activate();
    for (QSplitter* splitter : sub->findChildren<QSplitter*>())
        KeepPanesOpen(splitter);
}

void SetChildFrameSize(QWidget* sub, const QSize& size)
{
    if (!sub || size.isEmpty() || sub->isMinimized())
        return;
    if (!sub->isMaximized()) {
        sub->resize(size);
        return;
    }
    // A sub-window keeps the size it had when it was maximized for its restore.
    const QSignalBlocker block(sub);
    sub->setWindowState(sub->windowState() & ~Qt::WindowMaximized);
    sub->resize(size);
    sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
}

int ViewHeightForRows(const QAbstractItemView* view, int rows)
{
    const QAbstractItemModel* model = view->model();
    const int row = std::max(model && model->rowCount(view->rootIndex()) > 0 ? view->sizeHintForRow(0) : 0,
                             view->fontMetrics().height() + 2);
    int height = std::max(rows, 1) * row + 2 * view->frameWidth();
    if (const auto* tree = qobject_cast<const QTreeView*>(view); tree && !tree->isHeaderHidden())
        height += tree->header()->sizeHint().height();
    if (view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += view->horizontalScrollBar()->sizeHint().height();
    return height;
}
