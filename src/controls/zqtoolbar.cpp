/*
 * Builds actions and tool bars and sets the hints and widths of their buttons. ToolButtonOf is the
 * lookup from an action to its button, and both SetButtonHint and SetButtonMinimumWidth rely on
 * it.
 */
#include "controls/zqtoolbar.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>
#include <QToolButton>

void SetHint(QAction* action, const QString& hint)
{
    // Only the first bar splits: "Run|Run a|b" gives the tip "Run" and the status text "Run a|b".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar >= 0 ? hint.left(bar) : hint);
    action->setStatusTip(bar >= 0 ? hint.mid(bar + 1) : hint);
}

QAction* NewWindowAction(QWidget* window, const char* name, const QString& caption, const QIcon& icon,
                         const QString& hint, TActionKeys keys)
{
    auto* a = new QAction(icon, caption, window);
    a->setObjectName(QLatin1String(name));
    SetHint(a, hint);
    if (keys == TActionKeys::None)
        return a;
    // "&Run" gives Alt+R; a caption without an underlined letter gives an empty shortcut. For
    // Window no shortcut is set here, so the caller does that.
    if (keys == TActionKeys::Mnemonic)
        a->setShortcut(QKeySequence::mnemonic(caption));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut's context is judged by the widgets the action was added to; being the action's
    // parent is not enough.
    window->addAction(a);
    return a;
}

QToolBar* NewCommandBar(QWidget* window, const QList<QAction*>& actions)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("tolCmd"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions(actions);
    return bar;
}

QAction* AddBarButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon)
{
    // The hint is used whole here, without a split at "|".
    QAction* a = bar->addAction(icon, hint);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    if (QWidget* button = bar->widgetForAction(a))
        button->setObjectName(QLatin1String(name));
    return a;
}

QToolButton* AddMenuButton(QToolBar* bar, QAction* action, QMenu* menu)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("btnOutput"));
    button->setDefaultAction(action);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar makes an action of its own for the widget, so ToolButtonOf does not find this button
    // through the action passed in; the returned pointer leads to it.
    bar->addWidget(button);
    return button;
}

QToolButton* ToolButtonOf(const QToolBar* bar, QAction* action)
{
    return qobject_cast<QToolButton*>(bar->widgetForAction(action));
}

void SetButtonHint(const QToolBar* bar, QAction* action, const QString& hint)
{
    QToolButton* button = ToolButtonOf(bar, action);
    if (!button)
        return;
    const qsizetype split = hint.indexOf(QLatin1Char('|'));
    const QString tip = split >= 0 ? hint.left(split) : hint;
    const QString status = split >= 0 ? hint.mid(split + 1) : hint;
    const auto apply = [button, tip, status] {
        button->setToolTip(tip);
        button->setStatusTip(status);
    };
    // With button as the context object, the connection ends when the button is destroyed, so
    // apply never runs on a dead pointer.
    apply();
    // The button takes the action's texts again at every change of the action, then this.
    QObject::connect(action, &QAction::changed, button, apply);
}

void SetButtonMinimumWidth(const QToolBar* bar, int width)
{
    // Buttons added as widgets are reached too, through the bar's own actions for them; separators
    // and other widgets give null and are passed over.
    for (QAction* a : bar->actions())
        if (QToolButton* button = ToolButtonOf(bar, a))
            button->setMinimumWidth(width);
}
