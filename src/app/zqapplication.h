#pragma once
// The application object: every exception that escapes an event handler or a slot ends here;
// the silent abort is dropped, any other is shown in the exception box.

#include <QApplication>
#include <exception>

class TzqApplication : public QApplication {
public:
    TzqApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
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

// True when Esc was pressed in the active window since the last call. Long loops on the
// user-interface thread call it once per item: the windows keep painting, and other keyboard and
// mouse input is ignored while the loop runs, so that nothing starts a second action inside it.
bool EscPressed();
