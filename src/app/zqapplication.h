#pragma once
// The application object: every exception that escapes an event handler or a slot ends here;
// the silent abort is dropped, any other is shown in the exception box.

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <vector>

class TzqApplication : public QApplication {
public:
    TzqApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Runs out when the user has done nothing for a while: the freed memory kept for reuse is
    // given back then.
    QTimer idle_;
};

// Shows an exception in the application's message box; the silent abort shows nothing.
void ShowException(std::exception_ptr error);
// Runs f, handling what it throws as a boundary does.
template <typename F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// A slot that runs f as Guarded does: connect(action, &QAction::triggered, this, GuardedSlot(...)).
template <typename F>
auto GuardedSlot(F f)
{
    return [f] { Guarded(f); };
}

// True when Esc was pressed in the active window since the last call. Long loops on the
// user-interface thread call it once per item: the windows keep painting, and other keyboard and
// mouse input is ignored while the loop runs, so that nothing starts a second action inside it.
bool EscPressed();

// EscPressed for a loop over very many items (a list of a hundred thousand rows): the events are
// looked at once 50 ms have passed since the last look, so that an item costs no turn of the
// event loop while the windows still paint and hear Esc.
class TzqEscWatch {
public:
    TzqEscWatch() { since_.start(); }
    bool Pressed();

private:
    QElapsedTimer since_;
};

// The program ends without a close and asks nobody (a terminating signal). First what runs nested
// in the event loop winds up: pop-up menus close, modal dialogs end with their no-action choice and
// no other shows, long work stops as by Esc and no database call starts. Once control is back in
// the main event loop with no event under way, end runs there, where it may free any window.
void EndFromMainLoop(std::function<void()> end);
// An end waits for the nested event loops to return.
bool EndPending();

// Runs the tasks side by side on the threads of the pool while this thread paints the windows and
// holds other input back, as a long loop does. Esc in the active window sets stop, which the
// tasks look at to end early; false then. What a task throws is thrown here once all have ended.
bool RunAside(const std::vector<std::function<void()>>& tasks, std::atomic<bool>& stop);

// Whether a long piece of work (a statement, a long loop) holds the input while it turns the event loop.
bool InputHeld();

// Holds back the user's input while it lives: keys, mouse and wheel are dropped, so that nothing
// starts a second action while the program waits; the windows keep painting. Esc pressed in the
// active window calls onEscape. With deferCloses, a window asked to close meanwhile closes when the
// hold ends. Holds nest; the newest one hears Esc.
class TzqInputHold {
public:
    explicit TzqInputHold(std::function<void()> onEscape, bool deferCloses = false);
    ~TzqInputHold();
    TzqInputHold(const TzqInputHold&) = delete;
    TzqInputHold& operator=(const TzqInputHold&) = delete;
    // Lets input through again before the hold ends (the wait it served is over).
    void Release();

private:
    friend class TzqInputFilter;
    std::function<void()> onEscape_;
    bool deferCloses_;
    bool active_ = true;
    QList<QPointer<QWidget>> closes_;
};
