#pragma once
// The actions of a window and the tool bars that show them, made alike in every window.

#include <QIcon>
#include <QList>
#include <QString>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// Where an action's shortcut works.
enum class TActionKeys {
    None,     // not the window's: the action is only shown (bar, menu)
    Window,   // the window holds it: its shortcut works anywhere in the window, and only there
    Mnemonic, // as Window, with the caption's underlined letter as its shortcut: the tool buttons
              // show the caption, so its letter works with Alt as on a button
};

// An action's hint as "short|long": the short text as the tool tip, the long one in the status bar;
// a hint without "|" is both.
void SetHint(QAction* action, const QString& hint);

// An action of window, named for the window's rules and its tests to find, with its hint.
QAction* NewWindowAction(QWidget* window, const char* name, const QString& caption, const QIcon& icon,
                         const QString& hint = QString(), TActionKeys keys = TActionKeys::None);

// A window's command bar "tolCmd", its buttons with the caption beside the icon, showing actions.
QToolBar* NewCommandBar(QWidget* window, const QList<QAction*>& actions = {});

// An icon button at the end of bar, its action and button both named name, the hint its caption
// and tool tip.
QAction* AddBarButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon);

// A button "btnOutput" at the end of bar showing action, with the caption beside the icon, whose
// arrow drops menu down.
QToolButton* AddMenuButton(QToolBar* bar, QAction* action, QMenu* menu);

// The button that shows action on bar; null for a widget or an action the bar does not show.
QToolButton* ToolButtonOf(const QToolBar* bar, QAction* action);

// Gives the button that shows action on bar a hint of its own ("short|long" as SetHint), which it
// keeps when the action changes.
void SetButtonHint(const QToolBar* bar, QAction* action, const QString& hint);

// Gives each button of bar at least width, so that short captions make no narrow buttons.
void SetButtonMinimumWidth(const QToolBar* bar, int width);
