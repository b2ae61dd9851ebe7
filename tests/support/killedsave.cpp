#include "support/killedsave.h"

#include "platform/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

namespace {

// A call that only maps or waits on memory. How many of them a save makes depends on what the
// allocator had spare when the child was forked, which changes from run to run under the
// sanitizers; a kill there leaves the files as a kill at the next call does. Counting them would
// move the calls that touch the files from run to run.
bool MemoryCall(pid_t child)
{
    __ptrace_syscall_info info {};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0
        || info.op != PTRACE_SYSCALL_INFO_ENTRY)
        return false;
    switch (info.entry.nr) {
    case SYS_mmap:
    case SYS_munmap:
    case SYS_mremap:
    case SYS_mprotect:
    case SYS_madvise:
    case SYS_brk:
    case SYS_futex:
        return true;
    default:
        return false;
    }
}

} // namespace

QString KilledSaveLeftover(const QString& target, int secondsAgo)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    const auto entries = [&] { return folder.entryList(QDir::Files | QDir::Hidden); };
    const QStringList before = entries();
    QString name;
    {
        zq::SaveFile save(target);
        if (!save.open(QIODevice::WriteOnly))
            return {};
        for (const QString& n : entries())
            if (!before.contains(n))
                name = n;
    } // dropped, so its temporary file goes: a kill would have left it
    if (name.isEmpty())
        return {};
    QFile leftover(folder.filePath(name));
    if (!leftover.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !leftover.write("interrupted save\n")
        || !leftover.flush()
        || !leftover.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime))
        return {};
    return leftover.fileName();
}

KilledRun RunKilledAt(const std::function<void()>& work, int call)
{
    constexpr int kUntraced = 97;
    KilledRun run;
    const pid_t child = ::fork();
    if (child < 0) {
        run.traced = false;
        return run;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(kUntraced);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(status)) {
        run.traced = false;
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    // Stops at a system call come in pairs: its entry, then its exit.
    bool entering = true;
    long pass = 0; // a signal the child got, passed on
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(pass));
        pass = 0;
        if (::waitpid(child, &status, 0) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        if (entering && !MemoryCall(child) && ++run.calls == call) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) >= 0 && !WIFEXITED(status) && !WIFSIGNALED(status)) {
            }
            run.killed = true;
            break;
        }
        entering = !entering;
    }
    return run;
}

QString TornBySave(const QString& target, const QByteArray& bytes)
{
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray old = file.readAll();
    file.close();
    const QStringList entries = QFileInfo(target).absoluteDir().entryList(QDir::Files | QDir::Hidden);
    const auto save = [&] {
        zq::SaveFile save(target);
        if (save.open(QIODevice::WriteOnly) && save.write(bytes) == bytes.size())
            save.commit();
    };
    for (int call = 1;; ++call) {
        // Each child draws the same temporary names: those of the last one go.
        if (!RestoreBeforeSave(target, old, entries))
            return {};
        const KilledRun run = RunKilledAt(save, call);
        if (!run.traced || !run.killed || !file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray now = file.readAll();
        file.close();
        if (now != old && now != bytes)
            return zq::UnfinishedSaveBackup(target);
    }
}

bool RestoreBeforeSave(const QString& target, const QByteArray& old, const QStringList& entries)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(old) != old.size())
        return false;
    const QDir folder = QFileInfo(target).absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (!entries.contains(name) && !QFile::remove(folder.filePath(name)))
            return false;
    return true;
}

} // namespace zqtest
