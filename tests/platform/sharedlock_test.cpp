// The lock file running copies share. The other copies' locks are made by hand as theirs would be.

#include "platform/sharedlock.h"
#include "support/asnobody.h"
#include "support/lockholder.h"
#include "support/zqtest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/stat.h>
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
// time, or in a lock of an earlier version by the program it ran), and a lock file that names no
// holder (what a crash leaves between making the lock and writing its line).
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
        {"an empty lock file, left by a copy that ended while making it", "", 60, true},
        {"one cut short in its first line", "42", 60, true},
        {"one of garbage", "\x01\xfe zq\n\n", 60, true},
        {"an empty one dated ahead of this machine's clock", "", -3600, true},
    };
    for (const auto& h : holders) {
        for (bool takeOverStale : {false, true}) {
            WriteLock(h.text);
            if (h.age) {
                QFile lock(LockFile());
                ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
                ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-h.age), QFileDevice::FileModificationTime));
            }
            // Dated ahead, it is taken over once this copy has seen it unchanged a moment.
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

// Another machine's lock is judged by its holder's word, never by the two machines' clocks:
// while its holder rewrites it, it is waited for and never taken, whatever its time says; once it
// stands unchanged for kOtherHostSilenceMs by this copy's clock (an earlier version's, which is
// never rewritten, for kOtherHostLockAge) its holder is taken for dead and it is taken over.
TEST(SharedLock, AnotherMachinesLockIsJudgedByItsHoldersWord)
{
    const QByteArray other = "4242\nzq\nanother-" + QSysInfo::machineHostName().toUtf8() + "\n8123456\n";
    {
        zqtest::LockHolder live(LockFile(), zqtest::LockHolder::OtherMachine);
        for (int minutes : {-10, 0, 10}) {
            QFile lock(LockFile());
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(minutes * 60), QFileDevice::FileModificationTime));
            const SharedLock once(LockFile(), 0, true);
            EXPECT_FALSE(once.taken()) << minutes;
            EXPECT_TRUE(once.held());
            EXPECT_TRUE(once.reason().contains("another-" + QSysInfo::machineHostName())) << once.reason().toStdString();
        }
        const SharedLock waited(LockFile(), zq::kOtherHostSilenceMs + 1000, true);
        EXPECT_FALSE(waited.taken()) << "a holder that rewrites its lock is alive";
    }
    // Its holder died there: the lock stands still. An earlier version's is not waited for here.
    for (const bool earlierVersion : {true, false}) {
        QFile::remove(LockFile());
        WriteLock(other + (earlierVersion ? "" : "0000000007 1766000000000\n"));
        QElapsedTimer watched;
        watched.start();
        const SharedLock once(LockFile(), 0, true);
        EXPECT_FALSE(once.taken()) << "seen for the first time";
        if (earlierVersion)
            continue;
        const SharedLock lock(LockFile(), kHour, false);
        EXPECT_TRUE(lock.taken());
        EXPECT_GE(watched.elapsed(), zq::kOtherHostSilenceMs) << "taken over before it stood still long enough";
    }
}

// A lock this copy holds says it is alive: its last line changes while it is held.
TEST(SharedLock, AHolderRewritesItsLockWhileItHoldsIt)
{
    const SharedLock lock(LockFile(), 0, false);
    ASSERT_TRUE(lock.taken());
    const QByteArray first = LockText();
    EXPECT_EQ(first.split('\n').size(), 6) << first.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LockText() != first; }, zqtest::kWaitMs));
    const QByteArray later = LockText();
    EXPECT_EQ(later.size(), first.size());
    EXPECT_EQ(later.left(later.lastIndexOf('\n', later.size() - 2)), first.left(first.lastIndexOf('\n', first.size() - 2)))
        << "only the last line changes";
}

// What stops a lock that no copy holds is named: a folder in its place, a folder this user may
// not write into.
TEST(SharedLock, SaysWhatReallyStopsIt)
{
    ASSERT_TRUE(QDir().mkdir(LockFile()));
    {
        const SharedLock lock(LockFile(), kHour, true);
        EXPECT_FALSE(lock.taken());
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.reason(), "无法建立锁文件" + QDir::toNativeSeparators(LockFile()) + "：那里有一个同名的文件夹。");
    }
    // A gone copy's lock in a folder the user may not write into.
    const QString folder = zqtest::TestDir() + "/closed";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString lockFile = folder + "/shared.lock";
    QProcess ended;
    ended.start(QStandardPaths::findExecutable("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    {
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(endedPid) + "\nzq\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QString reason = zqtest::AsNobody([&] {
        const SharedLock lock(lockFile, kHour, true);
        return lock.taken() || lock.held() ? QStringLiteral("taken or held") : lock.reason();
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(reason, "无法建立锁文件" + QDir::toNativeSeparators(lockFile) + "：没有写入文件夹“" + QDir::toNativeSeparators(folder)
                          + "”的权限。");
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
