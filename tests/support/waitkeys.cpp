/*
 * Polls the server from a second thread until some call is waiting, then queues the key presses to
 * the target's thread, whose event loop must run during the wait for them to arrive in time.
 */
#include "support/waitkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace zqtest {

std::thread PressWhileCallWaits(TestServer& server, QWidget* target, std::vector<Qt::Key> keys)
{
    return std::thread([&server, target, keys] {
        while (server.WaitingCalls() == 0)
            std::this_thread::yield();
        QMetaObject::invokeMethod(
            target,
            [target, keys] {
                for (Qt::Key key : keys) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QKeySequence(key).toString().toLower());
                    QCoreApplication::sendEvent(target, &press);
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace zqtest
