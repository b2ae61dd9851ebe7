#pragma once
// The main window's actions that the windows' folders bring. Each folder declares its actions
// whole at start-up (its Register function), before the main window exists: the name, caption,
// hints, image, shortcut, the menus and bars the action stands on and what it does. The main
// window keeps only the order of its menus' and bars' entries by name (main/fmainact) and makes
// the actions from these declarations; MainActionProblems tells where the two disagree, so that a
// misspelt name fails a test instead of leaving a menu entry dead.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TzqSession;

// Every member has its default, so that a declaration names only what its action has.
struct TzqMainActionDef {
    QString Name{};    // the object name, "actViewSQL"
    QString Caption{};
    QString Hint{};    // the tool tip and the status text, split at '|'
    int Image = -1;    // an index of the main images; -1 for none
    QKeySequence Shortcut{};
    QStringList Places{}; // the menus and bars it stands on, by their object names ("mnuAdmin", "pnlAdmin")
    std::function<void()> Handler{};
};

// Declares an action; one declared again under the same name replaces the first.
void DeclareMainAction(TzqMainActionDef action);
// Every action declared, in the order of the declarations.
const QList<TzqMainActionDef>& MainActionDefs();
// The action declared under name; none when none is.
const TzqMainActionDef* MainActionDef(const QString& name);

// A handler that opens a window on the connection selected in the main window's connection list,
// and does nothing while none is.
std::function<void()> OnCurrentSession(std::function<void(TzqSession* current)> open);

// The entries of one menu or bar that the folders bring, in their order: action names, "-" for a
// separator.
struct TzqMainActionPlace {
    QString Place;
    QStringList Names;
};

// Where an order of the menus' and bars' entries and the declared actions disagree, one line each:
// a name the order gives that nobody declared, an action without a handler or without a place, an
// action whose places are not the ones the order puts it in. Empty when they agree.
QStringList MainActionProblems(const QList<TzqMainActionPlace>& order, const QList<TzqMainActionDef>& declared);
