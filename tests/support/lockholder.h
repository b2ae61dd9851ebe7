#pragma once
// Another running copy of the program holding a lock file: a process of its own, running or
// stopped, named in the lock file as the program names a holder. It holds the lock far longer
// than any test waits, until it lets go or the holder object goes. Reused: the lock of a copy gone
// since whose process id a live process of another program has now (the start time it names is
// not that process's).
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
#include <csignal>
#include <gtest/gtest.h>

namespace zqtest {

class LockHolder {
public:
    enum State { Running, Stopped, Reused };

    LockHolder(const QString& lockFile, State state) : lockFile_(lockFile)
    {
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
        ::kill(pid_t(process_.processId()), SIGCONT);
        process_.kill();
        process_.waitForFinished();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    qint64 Pid() const { return process_.processId(); }
    // As a holder does once its write is over.
    void LetGo() { QFile::remove(lockFile_); }

private:
    QString lockFile_;
    QProcess process_;
};

} // namespace zqtest
