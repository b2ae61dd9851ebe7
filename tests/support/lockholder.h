#pragma once
// Another running copy of the program holding a lock file: a process of its own, running or
// stopped, named in the lock file as the program names a holder. It holds the lock far longer
// than any test waits, until it lets go or the holder object goes. Reused: the lock of a copy gone
// since whose process id a live process of another program has now (the start time it names is
// not that process's). OtherMachine: a copy running on another machine, which rewrites its lock's
// last line as the program does, far more often; gone without letting go, it died there.
//
//   zqtest::LockHolder other(zqtest::TestDir() + "/user.reg.lock", zqtest::LockHolder::Stopped);

#include "platform/sharedlock.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QDeadlineTimer>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace zqtest {

class LockHolder {
public:
    enum State { Running, Stopped, Reused, OtherMachine };

    LockHolder(const QString& lockFile, State state) : lockFile_(lockFile)
    {
        if (state == OtherMachine) {
            QFile lock(lockFile_);
            if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                ADD_FAILURE() << "the lock is taken already: " << lockFile_.toStdString();
            lock.write("4242\n/opt/zequora/zq12\nanother-" + QSysInfo::machineHostName().toUtf8() + "\n8123456\n"
                       + Count(0));
            refresher_ = std::thread([this] {
                for (quint64 n = 1; !stop_; ++n) {
                    QThread::msleep(100);
                    QFile line(lockFile_);
                    if (line.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && line.seek(line.size() - Count(n).size()))
                        line.write(Count(n));
                }
            });
            return;
        }
        process_.start(QStandardPaths::findExecutable("sleep"), {"3600"});
        if (!process_.waitForStarted()) {
            ADD_FAILURE() << "no holder process";
            return;
        }
        if (state == Stopped) {
            ::kill(pid_t(process_.processId()), SIGSTOP);
            // Stopped once the kernel says so.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
            for (QDeadlineTimer patience(60000); !(stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T "));) {
                stat.close();
                if (patience.hasExpired()) {
                    ADD_FAILURE() << "the holder did not stop";
                    break;
                }
                QThread::msleep(5);
            }
        }
        QFile lock(lockFile_);
        if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            ADD_FAILURE() << "the lock is taken already: " << lockFile_.toStdString();
        const quint64 started = zq::ProcessStartTime(process_.processId());
        if (started == 0)
            ADD_FAILURE() << "no start time of the holder";
        lock.write(QByteArray::number(process_.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n"
                   + QByteArray::number(state == Reused ? started - 1 : started) + "\n");
    }
    ~LockHolder()
    {
        stop_ = true;
        if (refresher_.joinable())
            refresher_.join();
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGCONT);
        process_.kill();
        process_.waitForFinished();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    qint64 Pid() const { return process_.processId(); }
    // As a holder does once its write is over.
    void LetGo()
    {
        stop_ = true;
        if (refresher_.joinable())
            refresher_.join();
        QFile::remove(lockFile_);
    }

private:
    static QByteArray Count(quint64 n) { return QByteArray::number(n).rightJustified(10, '0') + " 0000000000000\n"; }

    QString lockFile_;
    QProcess process_;
    std::atomic<bool> stop_ = false;
    std::thread refresher_;
};

} // namespace zqtest
