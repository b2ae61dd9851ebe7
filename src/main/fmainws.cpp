// The workspace pane: the user's favourite objects, kept in the settings, shown for the open
// connections and opened, run, renamed and removed from there.

#include "main/fmain.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "app/zqopeners.h"

#include <QAction>
#include <QActionGroup>
#include <QDataStream>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Filters the pane's drag, drop and key events into the main window's handlers.
class WorkSpaceEvents : public QObject {
public:
    // The main window is the parent and so owns the filter. The three callbacks keep this class
    // free of any knowledge of the list: one judges a drag, one takes the drop, one handles a key
    // and tells whether it was used.
    WorkSpaceEvents(TfrmMain* main, std::function<bool(const QMimeData*, QObject*)> accepts,
                    std::function<void(QDropEvent*)> drop, std::function<bool(QKeyEvent*)> key)
        : QObject(main), accepts_(std::move(accepts)), drop_(std::move(drop)), key_(std::move(key))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both events.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (accepts_(d->mimeData(), d->source()))
                d->acceptProposedAction();
            else
                d->ignore();
            // Returning true keeps the event from the list view, whose own drag handling would
            // otherwise decide again and could undo the answer given here.
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            // The data is judged again at the drop, by the same rule as during the move, so both
            // always agree on what may be dropped.
            if (accepts_(d->mimeData(), d->source())) {
                d->acceptProposedAction();
                Guarded([&] { drop_(d); });
            } else {
                d->ignore();
            }
            return true;
        }
        case QEvent::KeyPress:
            // A key the callback reports as used stops here; any other goes on to the list, so
            // that arrow keys and the like still work.
            return key_(static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    std::function<bool(const QMimeData*, QObject*)> accepts_;
    std::function<void(QDropEvent*)> drop_;
    std::function<bool(QKeyEvent*)> key_;
};

// The identity of an entry is its type, name, schema and connection. The title is left out, so an
// entry the user has renamed is still found and is not added a second time.
bool SameEntry(const TzqWorkSpace& w, int type, const QString& name, const QString& schema, const QString& connect)
{
    return w.ObjectType == type && w.ObjectName == name && w.Schema == schema && w.Connect == connect;
}

// Numbers the sides for PlaceWorkSpace: 1 top, 2 bottom, 3 left, 4 right. Bottom is the default
// branch, so an unknown number also lands there.
Qt::DockWidgetArea AreaOf(int align)
{
    switch (align) {
    case 1: return Qt::TopDockWidgetArea;
    case 3: return Qt::LeftDockWidgetArea;
    case 4: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
    }
}

} // namespace


// Builds the pane, its event filter and its popup menu. It must run before any other method of the
// pane, as they use dockWorkSpace, lstWorkSpace and popWorkSpace without testing them.
void TfrmMain::CreateWorkSpace()
{
    dockWorkSpace = new QDockWidget(QStringLiteral("工作区"), this);
    dockWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
    dockWorkSpace->setFeatures(QDockWidget::DockWidgetMovable);
    lstWorkSpace = new TzqListView(dockWorkSpace);
    lstWorkSpace->setObjectName(QStringLiteral("lstWorkSpace"));
    // The column order fixes the row layout the other methods rely on: the caption is the title,
    // sub-item 0 the object name, 1 the schema and 2 the connection text. A column put in between
    // would shift these indexes everywhere.
    lstWorkSpace->AddColumn(QStringLiteral("标题"), 200);
    lstWorkSpace->AddColumn(QStringLiteral("对象名"), 160);
    lstWorkSpace->AddColumn(QStringLiteral("SCHEMA"), 160);
    lstWorkSpace->AddColumn(QStringLiteral("数据库"), 160);
    lstWorkSpace->SetImages(imgMain);
    lstWorkSpace->SetMultiSelect(true);
    lstWorkSpace->SetReadOnly(false);
    // Captions are edited through "更改名称(&R)" only.
    lstWorkSpace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstWorkSpace->setAcceptDrops(true);
    lstWorkSpace->viewport()->setAcceptDrops(true);
    lstWorkSpace->setDropIndicatorShown(false);
    // Its tables and views can be dragged into a SQL window's query builder.
    lstWorkSpace->setDragEnabled(true);
    dockWorkSpace->setWidget(lstWorkSpace);
    addDockWidget(Qt::BottomDockWidgetArea, dockWorkSpace);
    // The design size, which the layout keeps until the user gives the pane another.
    resizeDocks({dockWorkSpace}, {100}, Qt::Vertical);

    auto* events = new WorkSpaceEvents(
        this, [this](const QMimeData* data, QObject* source) { return WorkSpaceAccepts(data, source); },
        [this](QDropEvent* e) { WorkSpaceDrop(e->mimeData(), e->source()); },
        [this](QKeyEvent* e) {
            // A caption being edited has the keys in its own editor, not here.
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                Guarded([this] { OpenWorkSpaceItems(-1); });
                return true;
            }
            if (e->key() == Qt::Key_Delete) {
                Guarded([this] { mnuWorkSpaceDeleteClick(); });
                return true;
            }
            return false;
        });
    // The filter is needed on both: Qt sends drag and drop events to the viewport of an item view,
    // while key presses go to the view that has the focus.
    lstWorkSpace->viewport()->installEventFilter(events);
    lstWorkSpace->installEventFilter(events);
    connect(lstWorkSpace, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { OpenWorkSpaceItems(-1); }); });
    connect(lstWorkSpace, &TzqListView::OnEdited, this, [this](int row, QString& text) { lstWorkSpaceEdited(row, text); });

    popWorkSpace = new QMenu(this);
    popWorkSpace->setObjectName(QStringLiteral("popWorkSpace"));
    // Adds one item whose handler runs through Guarded. The object name matters, because
    // popWorkSpacePopup finds the items by it.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (handler) {
            a->setProperty("zqRuns", true);
            connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        }
        return a;
    };
    add(popWorkSpace, "mnuWorkSpaceOpenDefine", QStringLiteral("打开定义信息(&O)"), [this] { OpenWorkSpaceItems(omDefine); });
    add(popWorkSpace, "mnuWorkSpaceOpenSource", QStringLiteral("打开代码(&S)"), [this] { OpenWorkSpaceItems(omSource); });
    add(popWorkSpace, "mnuWorkSpaceOpenData", QStringLiteral("打开数据(&T)"), [this] { OpenWorkSpaceItems(omData); });
    add(popWorkSpace, "mnuWorkSpaceOpenDataTop", QStringLiteral("打开数据(指定件数)(&M)"), [this] { OpenWorkSpaceItems(-2); });
    add(popWorkSpace, "mnuWorkSpaceExec", QStringLiteral("执行(&E)"), [this] { ExecWorkSpaceItems(); });
    add(popWorkSpace, "mnuWorkSpaceRename", QStringLiteral("更改名称(&R)"), [this] { mnuWorkSpaceRenameClick(); });
    popWorkSpace->addSeparator();
    add(popWorkSpace, "mnuWorkSpaceDelete", QStringLiteral("从工作区删除对象(&D)"), [this] { mnuWorkSpaceDeleteClick(); });
    popWorkSpace->addSeparator();
    QMenu* align = popWorkSpace->addMenu(QStringLiteral("显示位置(&A)"));
    align->setObjectName(QStringLiteral("mnuWorkSpaceAlign"));
    // The action that stands for the submenu gets the name too, since popWorkSpacePopup searches
    // for a QAction and would not find the QMenu.
    align->menuAction()->setObjectName(QStringLiteral("mnuWorkSpaceAlign"));
    auto* sides = new QActionGroup(this);
    // The order must match the numbers of AreaOf, because the handler passes the index plus one:
    // left has index 2 and is placed with 3.
    const std::pair<const char*, const char*> kSides[] = {
        {"mnuWorkSpaceTop", "上(&T)"}, {"mnuWorkSpaceBottom", "下(&B)"}, {"mnuWorkSpaceLeft", "左(&L)"}, {"mnuWorkSpaceRight", "右(&R)"}};
    for (int i = 0; i < 4; ++i) {
        QAction* a = add(align, kSides[i].first, QString::fromUtf8(kSides[i].second), [this, i] { PlaceWorkSpace(i + 1); });
        a->setCheckable(true);
        sides->addAction(a);
    }
    // These two marks are in no action group. popWorkSpacePopup sets both from the view style
    // before the menu is shown, so a click needs no care for the other one.
    add(popWorkSpace, "mnuWorkSpaceIcon", QStringLiteral("显示图标(&V)"), [this] { lstWorkSpace->SetViewStyle(vsIcon); })
        ->setCheckable(true);
    add(popWorkSpace, "mnuWorkSpaceList", QStringLiteral("显示列表(&L)"), [this] { lstWorkSpace->SetViewStyle(vsReport); })
        ->setCheckable(true);
    lstWorkSpace->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstWorkSpace, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The states are refreshed first, so the menu never opens with those of an earlier
        // selection.
        popWorkSpacePopup();
        popWorkSpace->popup(lstWorkSpace->viewport()->mapToGlobal(pos));
    });
}

// Finds the connection window an entry belongs to, or null if none is open. When several windows
// share a connection the current one wins, and after it the last one in ChildWindows.
TfrmObject* TfrmMain::WorkSpaceForm(const QString& connect) const
{
    // The rule that shows an entry also opens it: the connection text without regard to case.
    if (TfrmObject* current = CurrentForm(); current && current->Session()->ConnectionText().compare(connect, Qt::CaseInsensitive) == 0)
        return current;
    const QList<QWidget*> children = ChildWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* c = qobject_cast<TfrmObject*>(*it); c && c->Session()->ConnectionText().compare(connect, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Rebuilds the pane from the stored entries, showing those whose connection has an open window.
// EraseForm is a window to leave out of account; its entries stay visible if another window has
// the same connection. Null counts all windows.
void TfrmMain::ShowWorkSpace(QWidget* EraseForm)
{
    lstWorkSpace->setUpdatesEnabled(false);
    // Turns the repainting on again on every way out, also when loading the entries throws;
    // otherwise the list would stay frozen.
    struct Resume {
        TzqListView* list;
        ~Resume() { list->setUpdatesEnabled(true); }
    } resume{lstWorkSpace};
    lstWorkSpace->Clear();
    QStringList open;
    for (QWidget* child : ChildWindows())
        if (auto* c = qobject_cast<TfrmObject*>(child); c && c != EraseForm)
            open << c->Session()->ConnectionText();
    LoadWorkSpace();
    // The type is stored as the image index of the row, and the other methods read it back from
    // there. Entries of closed connections are skipped in the display but stay in WorkSpaceList,
    // so a later save keeps them.
    for (const TzqWorkSpace& w : WorkSpaceList)
        if (open.contains(w.Connect, Qt::CaseInsensitive))
            lstWorkSpace->AddItem(w.Title, {w.ObjectName, w.Schema, w.Connect}, w.ObjectType);
    lstWorkSpace->CustomSort();
}

bool TfrmMain::WorkSpaceAccepts(const QMimeData* data, QObject* source) const
{
    // Only the object list of an open connection window.
    QString connect;
    QList<TzqListItem> items;
    // A drag from another program has no source object in this one and is refused before its data
    // is read.
    if (!source || !ReadObjectsMimeData(data, connect, items))
        return false;
    // The source must be the very list of an open window, and the connection named in the data
    // must be that window's. A drag that starts in the pane itself matches no window and is
    // refused.
    for (QWidget* child : ChildWindows())
        if (auto* c = qobject_cast<TfrmObject*>(child); c && source == c->lstObject)
            return c->Session()->ConnectionText() == connect;
    return false;
}

bool TfrmMain::WorkSpaceDrop(const QMimeData* data, QObject* source)
{
    QString connect;
    QList<TzqListItem> items;
    // The data is read a second time because WorkSpaceAccepts keeps what it reads to itself.
    if (!WorkSpaceAccepts(data, source) || !ReadObjectsMimeData(data, connect, items))
        return false;
    AddWorkSpaceItems(connect, items);
    return true;
}

bool TfrmMain::AddWorkSpaceItems(const QString& connect, const QList<TzqListItem>& items)
{
    LoadWorkSpace(); // what another window stored since the last rebuild counts too
    bool added = false;
    for (const TzqListItem& item : items) {
        // In a dragged row the owner is sub-item 0, whereas in the rows of the pane that place
        // holds the object name. The two layouts must not be mixed up.
        const QString owner = item.SubItems.value(0);
        const bool known = std::any_of(WorkSpaceList.cbegin(), WorkSpaceList.cend(), [&](const TzqWorkSpace& w) {
            return SameEntry(w, item.ImageIndex, item.Caption, owner, connect);
        });
        if (known)
            continue;
        // The first title is made from name and owner: EMP of SCOTT becomes "EMP (SCOTT)". As the
        // list grows inside the loop, an object that occurs twice in the items is added once.
        WorkSpaceList << TzqWorkSpace{item.ImageIndex, item.Caption + QStringLiteral(" (") + owner + QLatin1Char(')'), owner,
                                      item.Caption, connect, QString()};
        added = true;
    }
    if (added) {
        SaveWorkSpace();
        ShowWorkSpace(nullptr);
    }
    return added;
}

void TfrmMain::OpenWorkSpaceItems(int mode)
{
    // mode: -1 the option OpenMode (double click, Enter), -2 data with a record limit asked per
    // object, otherwise the open mode.
    for (int row : lstWorkSpace->SelectedRows()) {
        const TzqListItem item = lstWorkSpace->Item(row);
        TfrmObject* owner = WorkSpaceForm(item.SubItems.value(2));
        // A row whose connection has no window any more is skipped, and the remaining rows are
        // still opened.
        if (!owner)
            continue;
        int top = 0;
        TOpenMode openMode = mode == -1 ? zqOption.OpenMode : mode == -2 ? omData : TOpenMode(mode);
        // The limit is asked for each object in turn. Cancelling ends the whole run, but objects
        // opened before stay open.
        if (mode == -2) {
            QString value = QString::number(zqOption.DefTopRecord);
            bool keep = false;
            if (!InputBoxChecks(kAppTitle, QStringLiteral("记录件数"), value, {{QStringLiteral("设为确定值"), &keep}}, true))
                return;
            // Blank input and text that is no number both give 0. Only a positive number is kept
            // as the new default, which then is the value proposed for the next object.
            top = value.trimmed().isEmpty() ? 0 : value.trimmed().toInt();
            if (keep && top > 0)
                zqOption.DefTopRecord = top;
        }
        OpenObject(owner->Session(), item.ImageIndex, item.SubItems.value(1), item.SubItems.value(0), openMode, true, top);
    }
}

// Runs the selected rows in their own connection windows and skips those without one. Schema and
// name are passed in that order, the reverse of the columns.
void TfrmMain::ExecWorkSpaceItems()
{
    for (int row : lstWorkSpace->SelectedRows()) {
        const TzqListItem item = lstWorkSpace->Item(row);
        if (TfrmObject* owner = WorkSpaceForm(item.SubItems.value(2)))
            Openers().ExecProc(owner->Session(), item.ImageIndex, item.SubItems.value(1), item.SubItems.value(0));
    }
}

void TfrmMain::mnuWorkSpaceRenameClick()
{
    const int row = lstWorkSpace->ItemIndex();
    if (row < 0)
        return;
    // Opens the editor on the title in column 0. Nothing is stored here: when the edit is
    // finished, OnEdited calls lstWorkSpaceEdited, which saves it.
    const QModelIndex index = lstWorkSpace->model()->index(row, 0);
    lstWorkSpace->setCurrentIndex(index);
    lstWorkSpace->edit(index);
}

void TfrmMain::lstWorkSpaceEdited(int row, QString& text)
{
    // The row still has its old caption at this point, so an unchanged text can be told apart and
    // causes no save.
    const TzqListItem item = lstWorkSpace->Item(row);
    if (text == item.Caption)
        return;
    Guarded([&] {
        // The entries are loaded afresh before the change, so saving the whole list does not
        // overwrite what was stored meanwhile. If the entry is gone by then, nothing is saved.
        LoadWorkSpace();
        for (TzqWorkSpace& w : WorkSpaceList)
            if (SameEntry(w, item.ImageIndex, item.SubItems.value(0), item.SubItems.value(1), item.SubItems.value(2))) {
                w.Title = text;
                SaveWorkSpace();
                break;
            }
    });
}

void TfrmMain::mnuWorkSpaceDeleteClick()
{
    const QList<int> rows = lstWorkSpace->SelectedRows();
    if (rows.isEmpty())
        return;
    LoadWorkSpace();
    // Only WorkSpaceList shrinks in this loop; the rows on the screen stay until ShowWorkSpace
    // rebuilds them, so the collected row numbers remain valid. For the same reason each row is
    // matched by its content and not by its position, as hidden entries make the two lists differ.
    for (int row : rows) {
        const TzqListItem item = lstWorkSpace->Item(row);
        for (qsizetype i = 0; i < WorkSpaceList.size(); ++i)
            if (SameEntry(WorkSpaceList[i], item.ImageIndex, item.SubItems.value(0), item.SubItems.value(1),
                          item.SubItems.value(2))) {
                WorkSpaceList.removeAt(i);
                break;
            }
    }
    SaveWorkSpace();
    ShowWorkSpace(nullptr);
}

void TfrmMain::popWorkSpacePopup()
{
    const QList<int> rows = lstWorkSpace->SelectedRows();
    // The first selected row alone decides what is enabled, even if rows of other types are
    // selected too. Without a selection the type is -1, which fails every test below.
    const int type = rows.isEmpty() ? -1 : lstWorkSpace->Item(rows.first()).ImageIndex;
    auto item = [this](const char* name) { return popWorkSpace->findChild<QAction*>(QLatin1String(name)); };
    for (const char* name : {"mnuWorkSpaceOpenDefine", "mnuWorkSpaceOpenSource", "mnuWorkSpaceRename", "mnuWorkSpaceDelete"})
        Enable(item(name), type >= 0);
    for (const char* name : {"mnuWorkSpaceOpenData", "mnuWorkSpaceOpenDataTop"})
        Enable(item(name), type == 45 || type == 47 || type == 61);
    Enable(item("mnuWorkSpaceExec"), type >= 51 && type <= 54);
    QAction* align = item("mnuWorkSpaceAlign");
    // The sides are offered only while the pane is shown, in keeping with PlaceWorkSpace, which
    // ignores a hidden pane.
    align->setEnabled(!dockWorkSpace->isHidden());
    const Qt::DockWidgetArea area = dockWidgetArea(dockWorkSpace);
    item("mnuWorkSpaceTop")->setChecked(area == Qt::TopDockWidgetArea);
    item("mnuWorkSpaceBottom")->setChecked(area == Qt::BottomDockWidgetArea);
    item("mnuWorkSpaceLeft")->setChecked(area == Qt::LeftDockWidgetArea);
    item("mnuWorkSpaceRight")->setChecked(area == Qt::RightDockWidgetArea);
    item("mnuWorkSpaceIcon")->setChecked(lstWorkSpace->ViewStyle() == vsIcon);
    item("mnuWorkSpaceList")->setChecked(lstWorkSpace->ViewStyle() == vsReport);
}

void TfrmMain::PlaceWorkSpace(int align)
{
    if (dockWorkSpace->isHidden())
        return;
    // The dock area keeps the order of the bottom edge: status bar, task bar, pane.
    addDockWidget(AreaOf(align), dockWorkSpace);
    dockWorkSpace->show();
    // Without child windows there is no connection whose entries could be shown, so the rebuild is
    // saved.
    if (!ChildWindows().isEmpty())
        ShowWorkSpace(nullptr);
}
