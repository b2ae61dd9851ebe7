#include "app/zqmainframe.h"

#include "app/zqplacement.h"
#include "app/zqsession.h"
#include "app/zqstsbar.h"
#include "controls/zqdbname.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqtextview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

TzqMainFrame* frmMain = nullptr;

TzqMainFrame::TzqMainFrame(QWidget* parent) : QMainWindow(parent)
{
    frmMain = this;
}

TzqMainFrame::~TzqMainFrame()
{
    if (frmMain == this)
        frmMain = nullptr;
}

TzqSession* TzqMainFrame::CurrentSession() const
{
    if (!cmbDBName || cmbDBName->currentIndex() < 0)
        return nullptr;
    return qobject_cast<TzqSession*>(cmbDBName->currentData().value<QObject*>());
}

const QAbstractItemModel* TzqMainFrame::Connections() const
{
    return cmbDBName->model();
}

void TzqMainFrame::AddConnection(TzqSession* session)
{
    const QString text = session->ConnectionText();
    QString suffix;
    for (int n = 2; cmbDBName->findText(text + suffix, Qt::MatchFixedString) >= 0; ++n)
        suffix = QStringLiteral(" (%1)").arg(n);
    session->SetDisplaySuffix(suffix);
    cmbDBName->addItem(session->DisplayText(), QVariant::fromValue<QObject*>(session));
    cmbDBName->setCurrentIndex(cmbDBName->count() - 1);
}

bool TzqMainFrame::RemoveConnection(const TzqSession* session)
{
    const int index = ConnectionIndex(cmbDBName, session);
    if (index < 0)
        return false;
    cmbDBName->removeItem(index);
    cmbDBName->setCurrentIndex(cmbDBName->count() - 1);
    return true;
}

void TzqMainFrame::SelectConnection(const TzqSession* session)
{
    cmbDBName->setCurrentIndex(ConnectionIndex(cmbDBName, session));
}

QAction* TzqMainFrame::Action(const QString& name) const
{
    return FActions.value(name);
}

namespace {

const char* const kStatusText = "zqStatusText";
// On a minimized frame: it was maximized when it was minimized.
const char* const kRestoreMaximized = "zqRestoreMaximized";

// The child window (the widget of an MDI sub-window) that holds widget; none for a dialog.
QWidget* ChildWindowOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
            return widget;
    return nullptr;
}

} // namespace

void TzqMainFrame::SetStatusText(QWidget* from, const QString& text)
{
    QWidget* window = ChildWindowOf(from);
    if (window)
        window->setProperty(kStatusText, text);
    const QMdiSubWindow* active = mdiArea->activeSubWindow();
    if (!window || !active || active->widget() == window)
        stsMain->SetPanelText(2, text);
}

QString TzqMainFrame::StatusTextOf(const QWidget* window)
{
    return window ? window->property(kStatusText).toString() : QString();
}

QList<QWidget*> TzqMainFrame::ChildWindows() const
{
    QList<QWidget*> children;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            children << sub->widget();
    return children;
}

QMdiSubWindow* TzqMainFrame::AddChildWindow(QWidget* window)
{
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    // A window restored from maximized (the area restores those behind when another comes to
    // the front) takes the bounds it had before, which may reach past the area's edges.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
        constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
        if ((before & sized) && !(now & sized))
            FitIntoArea(sub);
        // A minimized window comes back as it was before.
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
            sub->setProperty(kRestoreMaximized, bool(before & Qt::WindowMaximized));
    });
    return sub;
}

void TzqMainFrame::RemoveChildWindow(QMdiSubWindow* sub)
{
    // The window that comes to the front in its place (the one active before it) takes over a
    // maximized layout.
    const bool maximized = sub->isMaximized() && mdiArea->currentSubWindow() == sub;
    mdiArea->removeSubWindow(sub);
    if (QMdiSubWindow* front = mdiArea->currentSubWindow(); maximized && front && !front->isMaximized())
        front->showMaximized();
}

void TzqMainFrame::FitIntoArea(QWidget* sub)
{
    // The part of the area in sight: without the scroll bars that a window past its edge brings.
    FitChildWindow(sub, mdiArea->viewport()->size());
}

QWidget* TzqMainFrame::ActiveChildWindow() const
{
    const QMdiSubWindow* sub = mdiArea->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QWidget* TzqMainFrame::CurrentChildWindow() const
{
    const QMdiSubWindow* sub = mdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TzqMainFrame::OnChildWindowActivated(QObject* context, std::function<void(QWidget*)> slot)
{
    // Straight on the area's signal, so that the windows hear it in the order they subscribed.
    connect(mdiArea, &QMdiArea::subWindowActivated, context,
            [slot = std::move(slot)](QMdiSubWindow* sub) { slot(sub ? sub->widget() : nullptr); });
}

void TzqMainFrame::DropChildWindowActivated(QObject* context)
{
    mdiArea->disconnect(context);
}

void TzqMainFrame::MergeChildMenu(QMenu* menu, bool merged)
{
    QMenuBar* bar = menuBar();
    const bool shown = bar->actions().contains(menu->menuAction());
    if (merged && !shown)
        bar->insertMenu(mnuWindow->menuAction(), menu);
    else if (!merged && shown)
        bar->removeAction(menu->menuAction());
}

namespace {

// The items of a menu built from files: its fixed entries follow the first separator.
QList<QAction*> ItemsOf(const QMenu* menu)
{
    QList<QAction*> items;
    if (!menu)
        return items;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            break;
        items << item;
    }
    return items;
}

} // namespace

QList<QAction*> TzqMainFrame::ReportMenuItems() const
{
    return ItemsOf(mnuReportMenu);
}

QList<QAction*> TzqMainFrame::CommandMenuItems() const
{
    return ItemsOf(mnuCommandMenu);
}

bool TzqMainFrame::IsWorkSpace(const QObject* source) const
{
    return source && source == lstWorkSpace;
}

void TzqMainFrame::ShowChildWindow(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    if (sub->isMinimized()) {
        if (sub->property(kRestoreMaximized).toBool())
            sub->showMaximized();
        else
            sub->showNormal();
    }
    sub->show();
    sub->raise();
    mdiArea->setActiveSubWindow(sub);
    // The keys go to the window too, also when the focus stayed elsewhere (a dialog that closed
    // gives it back to the window that had it before).
    if (window->isAncestorOf(QApplication::focusWidget()))
        return;
    QWidget* target = window->focusWidget();
    for (QWidget* w = window->nextInFocusChain(); !target && w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

void TzqMainFrame::SetLoopMessage(int NowCount, int MaxCount)
{
    QString text;
    if (NowCount == 0 && MaxCount == 0)
        text = QStringLiteral(" 按下 [ESC]键就会中断处理。");
    else if (MaxCount <= 0)
        text = QStringLiteral("%1件正在处理... 按[ESC]键中断处理。").arg(NowCount);
    else
        text = QStringLiteral("%1 / %2 按下 [ESC]键就会中断处理").arg(NowCount).arg(MaxCount);
    // The loop that calls this lets no events run: paint now.
    ShowStatusText(2, text, true);
    FLoopMessage = true;
}

void TzqMainFrame::ShowStatusText(int panel, const QString& text, bool paintNow)
{
    stsMain->SetPanelText(panel, text);
    if (paintNow)
        stsMain->repaint();
}

TzqTaskBar::TzqTaskBar(const QString& title, const QColor& colour, QWidget* parent) : QToolBar(title, parent)
{
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    QApplication::setPalette(palette, metaObject()->className());
    setAutoFillBackground(true);
}

QAction* TzqMainFrame::AddTaskButton(QWidget* window, const QString& caption)
{
    auto* button = new QAction(caption, window);
    button->setToolTip(window->windowTitle());
    button->setData(QVariant::fromValue(window));
    button->setCheckable(true);
    taskButtons_->addAction(button);
    tolTask->addAction(button);
    button->setChecked(true);
    connect(button, &QAction::triggered, window, [this, window] { ShowChildWindow(window); });
    return button;
}

void ApplyControlFont(QWidget* Control)
{
    if (auto* memo = qobject_cast<TzqMemo*>(Control)) {
        if (frmMain) {
            frmMain->prpEditor.AssignTo(*memo);
            if (QMenu* menu = frmMain->popEditor) {
                memo->PopupMenu = menu;
                // The pop-up's own key of "定义信息" works in the editor that has the focus.
                if (auto* open = menu->findChild<QAction*>(QStringLiteral("mnuPopEditOpen")))
                    memo->addAction(open);
            }
        }
        memo->SetMacroList(&SharedMacroList());
    } else if (auto* view = qobject_cast<TzqTextView*>(Control)) {
        if (frmMain)
            view->setFont(EditorFont(frmMain->prpEditor));
    } else if (auto* grid = qobject_cast<TzqStringGrid*>(Control)) {
        grid->SetGridMode(geAccess);
    }
}

#include "moc_zqmainframe.cpp"
