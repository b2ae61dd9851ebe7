#pragma once
// The application object: every exception that escapes an event handler or a slot ends here;
// the silent abort is dropped, any other is shown in the exception box.

#include <QApplication>

class TzqApplication : public QApplication {
public:
    TzqApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
