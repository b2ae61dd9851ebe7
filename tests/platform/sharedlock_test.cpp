// The lock file running copies share. The other copies' locks are made by hand as theirs would be.

#include "platform/sharedlock.h"
#include "support/lockholder.h"
#include "support/zqtest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zq::SharedLock;

namespace {

QString LockFile()
{
    return zqtest::TestDir() + "/shared.lock";
}

QByteArray LockText()
{
    QFile lock(LockFile());
    return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
}

void WriteLock(const QByteArray& text)
{
    QFile lock(LockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    lock.write(text);
}

// A wait meant for a live holder, far longer than this test would wait.
constexpr int kHour = 3600 * 1000;

// A holder that is no live process here costs no wait: a gone one's lock is always taken over,
// the others' only by a lock made to take them over; one not taken over stays as it was. Gone are
// a process that ended, one whose id another program's process took since (named by its start
// time, or in a lock of an earlier version by the program it ran), and another machine's old lock.
TEST(SharedLock, AHolderThatIsNoLiveProcessHereCostsNoWait)
{
    QProcess ended;
    ended.start(QStandardPaths::findExecutable("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    zqtest::LockHolder stopped(zqtest::TestDir() + "/other.lock", zqtest::LockHolder::Stopped);
    zqtest::LockHolder reused(zqtest::TestDir() + "/reused.lock", zqtest::LockHolder::Reused);
    const QByteArray reusedText = [] {
        QFile f(zqtest::TestDir() + "/reused.lock");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(reusedText.isEmpty());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const struct {
        const char* what;
        QByteArray text;
        int age; // seconds
        bool gone;
    } holders[] = {
        {"a gone copy's", QByteArray::number(endedPid) + "\nzq\n" + host + "\n", 0, true},
        {"a reused id's", reusedText, 0, true},
        {"a reused id's, of an earlier version", QByteArray::number(reused.Pid()) + "\n" + program + "\n" + host + "\n", 0, true},
        {"a stopped copy's", QByteArray::number(stopped.Pid()) + "\nsleep\n" + host + "\n", 0, false},
        {"an empty lock file, left by a copy that ended while making it", "", 60, false},
        {"another machine's old one", "4242\nzq\nanother-" + host + "\n", 3 * zq::kOtherHostLockAge, true},
    };
    for (const auto& h : holders) {
        for (bool takeOverStale : {false, true}) {
            WriteLock(h.text);
            if (h.age) {
                QFile lock(LockFile());
                ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
                ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-h.age), QFileDevice::FileModificationTime));
            }
            {
                const SharedLock lock(LockFile(), kHour, takeOverStale);
                const bool takenOver = h.gone || takeOverStale;
                EXPECT_EQ(lock.taken(), takenOver) << h.what << " " << takeOverStale;
                EXPECT_EQ(LockText().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"), takenOver)
                    << h.what << " " << takeOverStale;
                EXPECT_TRUE(lock.taken() || lock.held()) << h.what;
            }
            EXPECT_EQ(QFile::exists(LockFile()), !h.gone && !takeOverStale) << h.what << ": a lock taken goes with it";
            QFile::remove(LockFile());
        }
    }
}

// A lock names this copy with its start time, which the holder's check reads back as its own.
TEST(SharedLock, NamesItsHolderWithItsStartTime)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const SharedLock lock(LockFile(), 0, false);
    ASSERT_TRUE(lock.taken());
    const QList<QByteArray> lines = LockText().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QByteArray::number(pid));
    EXPECT_EQ(lines[2], QSysInfo::machineHostName().toUtf8());
    EXPECT_EQ(lines[3], QByteArray::number(zq::ProcessStartTime(pid)));
    EXPECT_NE(zq::ProcessStartTime(pid), 0u);
}

// Another machine's fresh lock is held for a write going on there, and so is a lock file that is
// still being made (its holder not named yet): waited for, never taken.
TEST(SharedLock, AnotherMachinesFreshLockIsWaitedFor)
{
    for (const QByteArray& text : {"4242\nzq\nanother-" + QSysInfo::machineHostName().toUtf8() + "\n", QByteArray("42")}) {
        WriteLock(text);
        {
            const SharedLock lock(LockFile(), 0, true);
            EXPECT_FALSE(lock.taken()) << text.constData();
            EXPECT_TRUE(lock.held());
        }
        EXPECT_EQ(LockText(), text);
        std::thread letGo([&] {
            QThread::msleep(100);
            QFile::remove(LockFile());
        });
        const SharedLock lock(LockFile(), kHour, false);
        letGo.join();
        EXPECT_TRUE(lock.taken());
    }
}

// A live copy holds the lock while it writes: it is waited for, and its lock is never taken.
TEST(SharedLock, ALiveHolderIsWaitedForAndKeepsItsLock)
{
    zqtest::LockHolder live(LockFile(), zqtest::LockHolder::Running);
    const QByteArray holder = LockText();
    {
        const SharedLock once(LockFile(), 0, true);
        EXPECT_FALSE(once.taken());
        EXPECT_TRUE(once.held());
    }
    EXPECT_EQ(LockText(), holder);
    std::thread letGo([&] {
        QThread::msleep(100);
        live.LetGo();
    });
    const SharedLock lock(LockFile(), kHour, true);
    letGo.join();
    EXPECT_TRUE(lock.taken());
}

// The end waits for no lock past its deadline, not even a live holder's, also when the end comes
// while the wait goes on.
TEST(SharedLock, NoWaitPastTheEndsDeadline)
{
    zqtest::LockHolder live(LockFile(), zqtest::LockHolder::Running);
    SharedLock::endBy(QDeadlineTimer(0));
    {
        const SharedLock lock(LockFile(), kHour, true);
        EXPECT_TRUE(SharedLock::ending());
        SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        EXPECT_FALSE(lock.taken());
        EXPECT_TRUE(lock.held());
    }
    // A wait of an hour, which the end cuts short: the test ends only then.
    std::atomic<bool> started = false;
    std::thread waiter([&] {
        started = true;
        const SharedLock lock(LockFile(), kHour, true);
        EXPECT_FALSE(lock.taken());
    });
    while (!started)
        QThread::yieldCurrentThread();
    QThread::msleep(50); // into its wait, most likely; had it not begun, the end is met at once
    SharedLock::endBy(QDeadlineTimer(0));
    waiter.join();
    SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
}

// A copy stopped while it held the lock finds it taken over when it goes on: it writes nothing
// under it, and lets go only of its own lock.
TEST(SharedLock, ALockTakenOverWhileItsHolderStoodStillIsNoLongerItsHolders)
{
    auto first = std::make_unique<SharedLock>(LockFile(), 0, true);
    ASSERT_TRUE(first->taken());
    ASSERT_TRUE(QFile::remove(LockFile())); // what another copy does with a stopped holder's lock
    const SharedLock second(LockFile(), 0, true);
    ASSERT_TRUE(second.taken());
    int writes = 0;
    EXPECT_FALSE(first->whileOwned([&] { ++writes; }));
    EXPECT_TRUE(second.whileOwned([&] { ++writes; }));
    EXPECT_EQ(writes, 1);
    first.reset();
    EXPECT_TRUE(QFile::exists(LockFile())) << "the first let go of the second's lock";
}

// Copies racing for one lock, with stale locks left now and then (a copy that ended while it
// held one): never two hold it at once, and every one gets it.
TEST(SharedLock, CopiesRacingNeverHoldItTogether)
{
    std::atomic<int> holding = 0, together = 0, got = 0;
    std::atomic<bool> done = false;
    std::thread crashes([&] {
        while (!done) {
            QFile stale(LockFile());
            // An empty lock, as a copy that ended while making it leaves a while ago.
            if (stale.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                stale.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
            QThread::yieldCurrentThread();
        }
    });
    std::vector<std::thread> copies;
    for (int c = 0; c < 4; ++c)
        copies.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const SharedLock lock(LockFile(), kHour, true);
                if (!lock.taken())
                    continue;
                ++got;
                if (++holding > 1)
                    ++together;
                QThread::yieldCurrentThread();
                --holding;
            }
        });
    for (std::thread& t : copies)
        t.join();
    done = true;
    crashes.join();
    EXPECT_EQ(together, 0);
    EXPECT_EQ(got, 800);
}

} // namespace
