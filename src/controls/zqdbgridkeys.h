#pragma once
// The keyboard state of a data grid's key and mouse actions (zqdbgrid.h).

#include <QScopeGuard>
#include <qnamespace.h>
#include <functional>

// The modifiers and the Tab key of the key or mouse action that runs: the steps an action takes
// read them here instead of the keyboard, which may have changed since the action was queued.
class TGridKeyState {
public:
    // Notes the keyboard state of an action until the guard ends.
    QScopeGuard<std::function<void()>> Scope(Qt::KeyboardModifiers shift, bool tab);
    // The modifiers of the running action; outside one, the keyboard's.
    Qt::KeyboardModifiers Modifiers() const;
    // Whether the running action is the Tab key.
    bool Tab() const { return FTabKey; }

private:
    bool FInAction = false;
    Qt::KeyboardModifiers FShift;
    bool FTabKey = false;
};
