#include "platform/sharedlock.h"

#include <QCoreApplication>
#include <QDateTime>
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

// A wait of waitMs that ends with the end's deadline, also one set while it goes on.
class Wait {
public:
    explicit Wait(int waitMs) : deadline_(waitMs) {}
    bool expired() const
    {
        const qint64 end = g_endDeadline.load();
        return deadline_.hasExpired() || (end != std::numeric_limits<qint64>::max() && QDeadlineTimer::current().deadline() >= end);
    }

private:
    QDeadlineTimer deadline_;
};

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The lock of the lock file's folder, held only while a lock file is made, judged, removed or
// its write committed. The kernel frees it with its holder. A folder that cannot take it (a file
// system without such locks) goes without.
class FolderGuard {
public:
    FolderGuard(const QString& folder, const Wait& wait)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || wait.expired()) {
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

// How long a lock file is being made at the most, its holder not named yet.
constexpr qint64 kLockBeingMadeAge = 5;

// The fields of /proc/<pid>/stat from the state on (the program name before it may hold spaces);
// none for no such process.
QList<QByteArray> StatFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(") ");
    return state < 0 ? QList<QByteArray>() : line.mid(state + 2).split(' ');
}

// Whether process pid runs a program other than program (a path, as a lock file names it); false
// when that cannot be told.
bool RunsAnotherProgram(qint64 pid, const QByteArray& program)
{
    if (!program.startsWith('/'))
        return false;
    QString running = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (running.isEmpty())
        return false;
    running.remove(QStringLiteral(" (deleted)")); // replaced by an update since it started
    return running != QFileInfo(QFile::decodeName(program)).canonicalFilePath() && running != QFile::decodeName(program);
}

Holder holderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) // gone just now (and maybe made anew), or no lock file this copy may read
        return errno == ENOENT ? Holder::None : Holder::Stale;
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray text = file.read(4096);
    const qint64 age = QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime());
    // One without a whole line is being made by a copy that does not share the folder's lock
    // (another machine's): for a moment only, unless that copy ended then.
    if (!text.contains('\n'))
        return age >= 0 && age <= kLockBeingMadeAge ? Holder::Live : Holder::Stale;
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return Holder::Stale;
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    // Another host's holder cannot be looked at: its age tells.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return age > kOtherHostLockAge || age < -kOtherHostLockAge ? Holder::Gone : Holder::Live;
    const QList<QByteArray> fields = StatFields(pid);
    if (fields.isEmpty())
        return Holder::Gone;
    const QByteArray started = lines.value(3).trimmed();
    if (started.isEmpty() ? RunsAnotherProgram(pid, lines.value(1).trimmed()) : started != fields.value(19))
        return Holder::Gone; // the id of a holder gone since
    switch (fields[0].isEmpty() ? ' ' : fields[0][0]) {
    case 'Z':
    case 'X': return Holder::Gone;
    case 'T':
    case 't': return Holder::Stale;
    default: return Holder::Live;
    }
}

QByteArray holderText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    // A start time that cannot be read is left out: the id alone then names the holder.
    const quint64 started = ProcessStartTime(pid);
    return QByteArray::number(pid) + '\n' + QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + (started ? QByteArray::number(started) + '\n' : QByteArray());
}

} // namespace

SharedLock::SharedLock(const QString& lockFile, int waitMs, bool takeOverStale) : path_(lockFile)
{
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(path_);
    const Wait wait(waitMs);
    for (;;) {
        {
            const FolderGuard guard(folder, wait);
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
        if (wait.expired())
            return;
        pause();
    }
}

SharedLock::~SharedLock()
{
    if (!taken_)
        return;
    {
        const FolderGuard guard(QFileInfo(path_).absolutePath(), Wait(1000));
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
    const FolderGuard guard(QFileInfo(path_).absolutePath(), Wait(10000));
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

quint64 ProcessStartTime(qint64 pid)
{
    return StatFields(pid).value(19).toULongLong();
}

namespace {

// Whether process pid runs and started before when.
bool RunsSince(qint64 pid, const QDateTime& when)
{
    const quint64 ticks = ProcessStartTime(pid);
    if (ticks == 0)
        return false;
    QFile stat(QStringLiteral("/proc/stat"));
    qint64 boot = 0;
    if (stat.open(QIODevice::ReadOnly))
        for (const QByteArray& line : stat.readAll().split('\n'))
            if (line.startsWith("btime "))
                boot = line.mid(6).trimmed().toLongLong();
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (boot == 0 || perSecond <= 0)
        return true; // cannot be told: taken for the copy that kept it
    // The boot time is whole seconds: a second's slack.
    return boot + qint64(ticks / quint64(perSecond)) <= when.toSecsSinceEpoch() + 1;
}

} // namespace

QStringList TakeKeptFiles(const QString& file, const QString& keptName)
{
    const QFileInfo info(file);
    const QString prefix = info.fileName() + QStringLiteral(".kept-");
    const QDir folder = info.dir();
    QStringList taken;
    const auto filter = QDir::Files | QDir::Hidden;
    for (const QFileInfo& kept : folder.entryInfoList({prefix + QLatin1Char('*')}, filter, QDir::Time | QDir::Reversed)) {
        const QString name = kept.fileName();
        const qint64 owner = QStringView(name).mid(prefix.size()).split(QLatin1Char('-')).first().toLongLong();
        if (owner <= 0)
            continue;
        // A copy still running keeps its changes itself.
        if (owner != QCoreApplication::applicationPid() && RunsSince(owner, kept.lastModified()))
            continue;
        QString mine;
        for (int n = 1; mine.isEmpty() || QFileInfo::exists(mine) || QFileInfo(mine).isSymLink(); ++n)
            mine = keptName + QStringLiteral("-%1").arg(n);
        if (QFile::rename(folder.filePath(name), mine))
            taken << mine;
    }
    return taken;
}

} // namespace zq
