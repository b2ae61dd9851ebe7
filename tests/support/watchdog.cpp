/*
 * Finds event-loop stalls with a 10 ms timer, whose late ticks show how long the thread was away.
 */
#include "support/watchdog.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace zqtest {

qint64 LongestSilence(const std::function<bool()>& until, int timeoutMs)
{
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    tick.start();
    const bool held = QTest::qWaitFor(until, timeoutMs);
    // Counts the stretch since the last tick too, which no timeout has recorded.
    return held ? std::max(longest, since.elapsed()) : -1;
}

} // namespace zqtest
