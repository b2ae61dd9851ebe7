#include "app/zqapplication.h"

#include "app/zqsub.h"

TzqApplication::TzqApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ZQ12"));
    setOrganizationName(QStringLiteral("Halvreth"));
    setQuitOnLastWindowClosed(true);
}

bool TzqApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}
