#include "platform/sharedlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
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

// Not a lock file: a folder or another file that is no regular one is in the way.
enum class Holder { None, Live, Gone, Stale, InTheWay };

// Who holds a lock file, as far as it tells.
struct Judged {
    Holder holder = Holder::None;
    QString host; // another host's
};

// How long a lock file is being made at the most, its holder not named yet: a copy that shares the
// folder's lock makes it whole under that lock, another machine's may not.
constexpr qint64 kLockBeingMadeMs = 1000;
// How often a holder rewrites its lock's last line.
constexpr int kRefreshMs = 1000;

// What this copy saw in each lock file it judged, and since when by its own clock.
struct Seen {
    QByteArray signature;
    QElapsedTimer since;
};
std::mutex g_seenMutex;
std::map<QString, Seen> g_seen;

// How long, by this copy's clock, the lock file at path has shown signature.
qint64 UnchangedFor(const QString& path, const QByteArray& signature)
{
    const std::lock_guard guard(g_seenMutex);
    Seen& seen = g_seen[path];
    if (seen.signature != signature || !seen.since.isValid()) {
        seen.signature = signature;
        seen.since.start();
    }
    return seen.since.elapsed();
}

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

Judged JudgeLock(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) // gone just now (and maybe made anew), or no lock file this copy may read
        return {errno == ENOENT ? Holder::None : Holder::Stale, {}};
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {Holder::Stale, {}};
    if (!S_ISREG(info.st_mode))
        return {Holder::InTheWay, {}};
    const QByteArray text = file.read(4096);
    const qint64 unchanged = UnchangedFor(path, QByteArray::number(quint64(info.st_ino)) + ' ' + text);
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    // No holder named (no whole line yet, or garbage): a lock being made for a moment at the most.
    if (!text.contains('\n') || !ok || pid <= 0) {
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - (qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
        return {age >= kLockBeingMadeMs || unchanged >= kLockBeingMadeMs ? Holder::Gone : Holder::Live, {}};
    }
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    // Another host's holder cannot be looked at: it is alive while it rewrites its lock. An earlier
    // version's never does (no fifth line).
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        const bool rewritten = !lines.value(4).trimmed().isEmpty();
        return {unchanged >= (rewritten ? kOtherHostSilenceMs : qint64(kOtherHostLockAge) * 1000) ? Holder::Gone : Holder::Live,
                host};
    }
    const QList<QByteArray> fields = StatFields(pid);
    if (fields.isEmpty())
        return {Holder::Gone, {}};
    const QByteArray started = lines.value(3).trimmed();
    if (started.isEmpty() ? RunsAnotherProgram(pid, lines.value(1).trimmed()) : started != fields.value(19))
        return {Holder::Gone, {}}; // the id of a holder gone since
    switch (fields[0].isEmpty() ? ' ' : fields[0][0]) {
    case 'Z':
    case 'X': return {Holder::Gone, {}};
    case 'T':
    case 't': return {Holder::Stale, {}};
    default: return {Holder::Live, {}};
    }
}

// The holder's last line, of one width whatever it holds, so that it is rewritten in place: how
// many times it was rewritten and the holder's clock.
QByteArray RefreshLine(quint64 count)
{
    return QByteArray::number(count).rightJustified(10, '0') + ' '
        + QByteArray::number(QDateTime::currentMSecsSinceEpoch()).rightJustified(13, '0') + '\n';
}

QByteArray HolderText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    // A start time that cannot be read is left empty: the id alone then names the holder.
    const quint64 started = ProcessStartTime(pid);
    return QByteArray::number(pid) + '\n' + QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + (started ? QByteArray::number(started) : QByteArray()) + '\n'
        + RefreshLine(0);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Rewrites the holder's last line every kRefreshMs while the lock is held, so that copies on other
// machines see it alive.
class SharedLock::Refresher {
public:
    Refresher(int fd, qint64 offset) : thread_([this, fd, offset] { Run(fd, offset); }) {}
    ~Refresher()
    {
        {
            const std::lock_guard guard(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Refresher(const Refresher&) = delete;
    Refresher& operator=(const Refresher&) = delete;

private:
    void Run(int fd, qint64 offset)
    {
        std::unique_lock guard(mutex_);
        for (quint64 count = 1; !wake_.wait_for(guard, std::chrono::milliseconds(kRefreshMs), [this] { return stop_; });
             ++count) {
            const QByteArray line = RefreshLine(count);
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, line.constData(), size_t(line.size()), offset);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

SharedLock::SharedLock(const QString& lockFile, int waitMs, bool takeOverStale) : path_(lockFile)
{
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(path_);
    const Wait wait(waitMs);
    Judged last;
    const auto heldByAnother = [&] {
        held_ = true;
        reason_ = last.host.isEmpty()
            ? QStringLiteral("另一个程序锁住了它（%1）。").arg(Native(path_))
            : QStringLiteral("计算机“%1”上的另一个程序锁住了它（%2）。").arg(last.host, Native(path_));
    };
    for (;;) {
        {
            const FolderGuard guard(folder, wait);
            if (!guard.taken()) {
                heldByAnother();
                return;
            }
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd_ >= 0) {
                const QByteArray text = HolderText();
                struct stat made {};
                if (::write(fd_, text.constData(), size_t(text.size())) != text.size() || ::fstat(fd_, &made) != 0) {
                    const int error = errno;
                    ::close(std::exchange(fd_, -1));
                    ::unlink(name.constData());
                    notTaken(error);
                    return;
                }
                // Copies that lock by the file's own lock do not take it from a live holder.
                ::flock(fd_, LOCK_EX | LOCK_NB);
                device_ = made.st_dev;
                inode_ = made.st_ino;
                taken_ = true;
                refresher_ = std::make_unique<Refresher>(fd_, text.size() - RefreshLine(0).size());
                return;
            }
            if (errno != EEXIST) {
                notTaken(errno);
                return;
            }
            last = JudgeLock(path_);
            switch (last.holder) {
            case Holder::None: continue; // let go just now
            case Holder::InTheWay: notTaken(EISDIR); return;
            case Holder::Stale:
                if (!takeOverStale) {
                    heldByAnother();
                    return;
                }
                [[fallthrough]];
            case Holder::Gone:
                if (::unlink(name.constData()) != 0 && errno != ENOENT) {
                    notTaken(errno);
                    return;
                }
                continue;
            case Holder::Live: break;
            }
        }
        if (wait.expired()) {
            heldByAnother();
            return;
        }
        pause();
    }
}

void SharedLock::notTaken(int error)
{
    const QString file = Native(path_);
    const QString folder = Native(QFileInfo(path_).absolutePath());
    struct stat info {};
    if (error == EISDIR || (::lstat(QFile::encodeName(path_).constData(), &info) == 0 && !S_ISREG(info.st_mode)))
        reason_ = S_ISDIR(info.st_mode) || error == EISDIR
            ? QStringLiteral("无法建立锁文件%1：那里有一个同名的文件夹。").arg(file)
            : QStringLiteral("无法建立锁文件%1：那里有一个同名的特殊文件。").arg(file);
    else if (error == EROFS)
        reason_ = QStringLiteral("无法建立锁文件%1：文件夹“%2”是只读的。").arg(file, folder);
    else if (error == EACCES || error == EPERM)
        reason_ = QStringLiteral("无法建立锁文件%1：没有写入文件夹“%2”的权限。").arg(file, folder);
    else if (error == ENOENT || error == ENOTDIR)
        reason_ = QStringLiteral("无法建立锁文件%1：文件夹“%2”不存在。").arg(file, folder);
    else if (error == ENOSPC || error == EDQUOT)
        reason_ = QStringLiteral("无法建立锁文件%1：磁盘已满。").arg(file);
    else
        reason_ = QStringLiteral("无法建立锁文件%1。").arg(file);
}

SharedLock::~SharedLock()
{
    if (!taken_)
        return;
    refresher_.reset();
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

QDeadlineTimer SharedLock::endDeadline()
{
    const qint64 end = g_endDeadline.load();
    if (end == std::numeric_limits<qint64>::max())
        return QDeadlineTimer(QDeadlineTimer::Forever);
    QDeadlineTimer deadline;
    deadline.setDeadline(end);
    return deadline;
}

void SharedLock::endWithinWait()
{
    if (!ending())
        endBy(QDeadlineTimer(kEndWaitMs));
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
