#include "platform/sharedlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace zq {

namespace {

std::atomic<qint64> g_endDeadline = std::numeric_limits<qint64>::max();

QDeadlineTimer capped(int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    const qint64 end = g_endDeadline.load();
    if (end < deadline.deadline())
        deadline.setDeadline(end);
    return deadline;
}

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The lock of the lock file's folder, held only while a lock file is made, judged, removed or
// its write committed. The kernel frees it with its holder. A folder that cannot take it (a file
// system without such locks) goes without.
class FolderGuard {
public:
    FolderGuard(const QString& folder, const QDeadlineTimer& deadline)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                // Held past the deadline: only a copy stopped in these few steps holds it so long.
                taken_ = errno != EWOULDBLOCK;
                return;
            }
            pause();
        }
    }
    ~FolderGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    bool taken() const { return taken_; }

private:
    int fd_;
    bool taken_ = true;
};

enum class Holder { None, Live, Gone, Stale };

Holder holderOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? Holder::Stale : Holder::None;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return Holder::Stale;
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return Holder::Stale;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return Holder::Gone;
    // The state follows the program name in parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(") ") + 2;
    if (state < 2 || state >= line.size())
        return Holder::Live;
    switch (line[state]) {
    case 'Z':
    case 'X': return Holder::Gone;
    case 'T':
    case 't': return Holder::Stale;
    default: return Holder::Live;
    }
}

QByteArray holderText()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

SharedLock::SharedLock(const QString& lockFile, int waitMs, bool takeOverStale) : path_(lockFile)
{
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(path_);
    const QDeadlineTimer deadline = capped(waitMs);
    for (;;) {
        {
            const FolderGuard guard(folder, deadline);
            if (!guard.taken()) {
                held_ = true;
                return;
            }
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd_ >= 0) {
                const QByteArray text = holderText();
                struct stat made {};
                if (::write(fd_, text.constData(), size_t(text.size())) != text.size() || ::fstat(fd_, &made) != 0) {
                    ::close(std::exchange(fd_, -1));
                    ::unlink(name.constData());
                    return;
                }
                // Copies that lock by the file's own lock do not take it from a live holder.
                ::flock(fd_, LOCK_EX | LOCK_NB);
                device_ = made.st_dev;
                inode_ = made.st_ino;
                taken_ = true;
                return;
            }
            if (errno != EEXIST)
                return;
            held_ = true;
            switch (holderOf(path_)) {
            case Holder::None: continue; // let go just now
            case Holder::Stale:
                if (!takeOverStale)
                    return;
                [[fallthrough]];
            case Holder::Gone:
                if (::unlink(name.constData()) != 0 && errno != ENOENT)
                    return;
                continue;
            case Holder::Live: break;
            }
        }
        if (deadline.hasExpired())
            return;
        pause();
    }
}

SharedLock::~SharedLock()
{
    if (!taken_)
        return;
    {
        const FolderGuard guard(QFileInfo(path_).absolutePath(), capped(1000));
        if (owned())
            ::unlink(QFile::encodeName(path_).constData());
    }
    ::close(fd_);
}

bool SharedLock::owned() const
{
    struct stat now {};
    return taken_ && ::stat(QFile::encodeName(path_).constData(), &now) == 0 && now.st_dev == device_
        && now.st_ino == inode_;
}

bool SharedLock::whileOwned(const std::function<void()>& write) const
{
    const FolderGuard guard(QFileInfo(path_).absolutePath(), capped(10000));
    if (!guard.taken() || !owned())
        return false;
    write();
    return true;
}

void SharedLock::endBy(QDeadlineTimer deadline)
{
    g_endDeadline = deadline.deadline();
}

bool SharedLock::ending()
{
    return g_endDeadline.load() != std::numeric_limits<qint64>::max();
}

} // namespace zq
