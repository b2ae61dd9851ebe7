#pragma once
// Keys a user presses while the program waits for a call that hangs in the test server.

#include "support/testserver.h"

#include <QWidget>
#include <thread>
#include <vector>

namespace zqtest {

// From a thread of its own: once a call waits in the server (blocked or waiting for a signal),
// sends the key presses to the widget on the widget's thread, as the window system would. Join the
// thread after the call has returned.
std::thread PressWhileCallWaits(TestServer& server, QWidget* target, std::vector<Qt::Key> keys);

} // namespace zqtest
