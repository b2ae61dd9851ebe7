#include "platform/savefile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace zq {

namespace {

const QString kMark = QStringLiteral(".zqsave-");
const QString kBackupMark = QStringLiteral(".zqsave~");
// On a file written in place, while it is: the path of its backup.
constexpr const char* kBackupAttribute = "user.zqsave.backup";
constexpr qsizetype kUniquePart = 6;
constexpr qsizetype kNameMax = 255; // bytes of one name on the file systems we meet
// Chains of symbolic links longer than the system follows are refused as it refuses them.
constexpr int kMaxLinks = 40;

bool isAsciiLetterOrDigit(QChar c)
{
    return c.unicode() < 0x80 && (c.isDigit() || c.isLetter());
}

bool isLeftoverName(QStringView name)
{
    if (!name.startsWith(kMark) || name.size() <= kMark.size() + kUniquePart + 1
        || name[kMark.size() + kUniquePart] != u'-')
        return false;
    const QStringView unique = name.mid(kMark.size(), kUniquePart);
    return std::all_of(unique.begin(), unique.end(), isAsciiLetterOrDigit);
}

// name cut, a whole character at a time, so that head + name fits in a name.
QString CutToFit(const QString& head, QString name, const QString& tail = {})
{
    while (!name.isEmpty() && QFile::encodeName(head + name + tail).size() > kNameMax)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return head + name + tail;
}

// The backup of a save in place of the file at path (absolute, links resolved): ".zqsave~" and its
// name; a name too long for that is cut and told apart by a hash of the whole.
QByteArray BackupPath(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    QString backup = kBackupMark + name;
    if (QFile::encodeName(backup).size() > kNameMax) {
        const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(name), QCryptographicHash::Sha1).toHex().left(12);
        backup = CutToFit(kBackupMark, name, u'~' + QString::fromLatin1(hash));
    }
    return QFile::encodeName(info.absolutePath() + u'/' + backup);
}

bool IsRegularFile(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a name stands for, symbolic links followed; empty when the chain is longer than the
// system follows.
QString ResolvedPath(const QString& fileName)
{
    QFileInfo target(fileName);
    for (int links = 0; target.isSymLink(); ++links) {
        if (links == kMaxLinks)
            return {};
        target = QFileInfo(target.symLinkTarget());
    }
    return target.absoluteFilePath();
}

void SyncFolder(const QByteArray& path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Takes the lock operation (LOCK_SH, LOCK_EX) of fd, waiting until deadline while another holds it;
// false, errno EWOULDBLOCK, when it is held still. A file system without such locks goes without.
bool WaitForLock(int fd, int operation, const QDeadlineTimer& deadline)
{
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (deadline.hasExpired()) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The file at name opened with flags and locked by a save (LOCK_EX), the one the name holds once
// it is locked; -1 with errno, EWOULDBLOCK when another save held it all the wait.
int OpenLocked(const QByteArray& name, int flags)
{
    const QDeadlineTimer deadline(kSaveWaitMs);
    for (;;) {
        const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return -1;
        if (!WaitForLock(fd, LOCK_EX, deadline)) {
            ::close(fd);
            errno = EWOULDBLOCK;
            return -1;
        }
        // A save by rename put another file in its place meanwhile: that one is the file now.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0
            && (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
}

QString BusyText(const QString& fileName)
{
    return QStringLiteral("文件“%1”正在由另一个程序保存，请稍后再试。").arg(QDir::toNativeSeparators(fileName));
}

QString leftoverName(QString name)
{
    static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString unique;
    for (qsizetype i = 0; i < kUniquePart; ++i)
        unique += chars[QRandomGenerator::global()->bounded(int(chars.size()))];
    // A long name is cut: the mark alone tells a leftover.
    return CutToFit(kMark + unique + u'-', name);
}

// Gives the temporary file fd the owner and group of the file it replaces; false when the user may
// not.
bool KeepOwner(int fd, const struct stat& target)
{
    return ::fchown(fd, target.st_uid, target.st_gid) == 0;
}

// For a writer that puts the file in place by name: the owner, group and mode of the file
// replaced. An owner or group the user may not give stays the user's; a set-ID bit then goes with
// it.
bool KeepOwnerAndMode(int fd, const struct stat& target)
{
    mode_t mode = target.st_mode & 07777;
    if (!KeepOwner(fd, target)) {
        mode &= ~S_ISUID;
        if (::fchown(fd, uid_t(-1), target.st_gid) != 0)
            mode &= ~S_ISGID;
    }
    return ::fchmod(fd, mode) == 0;
}

// Copies every extended attribute of from, its access list among them, to the file to; false when
// one cannot be read or set (another user's name space, a file system without them).
bool CopyAttributes(const QByteArray& from, int to)
{
    ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    QByteArray names(size, '\0');
    size = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (size < 0)
        return false;
    names.truncate(size);
    for (const QByteArray& name : names.split('\0')) {
        // The mark of a save in place that broke off, once its backup was removed by the user.
        if (name.isEmpty() || name == kBackupAttribute)
            continue;
        const ssize_t length = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            return false;
        QByteArray value(length, '\0');
        const ssize_t read = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0) != 0)
            return false;
    }
    return true;
}

// Writes what from holds, from its start, over the start of to and cuts to there; errno on failure.
bool CopyContent(int from, int to)
{
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
}

mode_t ModeOf(QFileDevice::Permissions p)
{
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    mode_t mode = 0;
    for (const auto& [permission, bit] : bits)
        if (p.testFlag(permission))
            mode |= bit;
    return mode;
}

QString FolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

} // namespace

QString SaveErrorText(int error, const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    switch (error) {
    case EACCES:
    case EPERM: {
        // A folder the user may write into whose sticky bit keeps others' files from being replaced.
        struct stat st {};
        const QByteArray name = QFile::encodeName(folder);
        if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0) {
            if (::stat(name.constData(), &st) == 0 && (st.st_mode & S_ISVTX))
                return QStringLiteral("文件夹“%1”设有粘滞位：只有文件的所有者才能替换其中的文件。").arg(shown);
            return qt_error_string(error);
        }
        return QStringLiteral("没有写入文件夹“%1”的权限。").arg(shown);
    }
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹“%1”不存在。").arg(shown);
    case EROFS:
        return QStringLiteral("文件所在的文件系统是只读的。");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足。");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额。");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长。");
    case ELOOP:
        return QStringLiteral("符号链接过多。");
    case EIO:
        return QStringLiteral("写入磁盘时发生了输入输出错误。");
    default:
        return qt_error_string(error);
    }
}

namespace {

// A new, marked temporary file beside target, for reading and writing. keep: called with the
// target's status when it exists; false fails the open with errno.
int OpenTemp(QString& tempName, const QString& target, const std::function<bool(int, const struct stat&)>& keep)
{
    const QFileInfo info(target);
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    // A name taken by another save is tried again with another unique part.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempName = info.absolutePath() + u'/' + leftoverName(info.fileName());
        const QByteArray name = QFile::encodeName(tempName);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || !exists || keep(fd, st))
            return fd;
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = error;
        return -1;
    }
    return -1;
}

// A file this save made, removed only while it is still the one made.
struct MadeFile {
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
    void remove() const
    {
        struct stat now {};
        if (::lstat(name.constData(), &now) == 0 && now.st_dev == device && now.st_ino == inode)
            ::unlink(name.constData());
    }
};

// Gives a backup the owner, group, mode (without set-ID bits) and access list of the file it keeps,
// as far as the saver may: whoever may read the file may read its backup.
bool KeepReaders(int backup, const QByteArray& from, const struct stat& target)
{
    if (::fchown(backup, target.st_uid, target.st_gid) != 0)
        ::fchown(backup, uid_t(-1), target.st_gid);
    if (::fchmod(backup, target.st_mode & 0777) != 0)
        return false;
    char acl[4096];
    const ssize_t size = ::getxattr(from.constData(), "system.posix_acl_access", acl, sizeof acl);
    if (size > 0)
        ::fsetxattr(backup, "system.posix_acl_access", acl, size_t(size), 0);
    return true;
}

// Gives the whole file at from the name to, which no file has; errno EEXIST when one has.
bool RenameToNew(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename so: the saves of the file are locked out meanwhile.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

// The old content of the file at target (read from fd) whole on disk under its backup's name:
// copied into a marked temporary file that takes that name once synced, so that a backup cut short
// is never taken for a whole one. False with errno; made names the backup.
bool MakeBackup(const QString& target, int fd, MadeFile& made)
{
    const QByteArray targetName = QFile::encodeName(target);
    QString tempName;
    const int temp = OpenTemp(tempName, target, [&](int backup, const struct stat& st) {
        return KeepReaders(backup, targetName, st);
    });
    if (temp < 0)
        return false;
    const QByteArray tempPath = QFile::encodeName(tempName);
    struct stat st {};
    bool whole = CopyContent(fd, temp) && ::fstat(temp, &st) == 0;
    int error = errno;
    ::close(temp);
    if (whole) {
        made = {BackupPath(target), st.st_dev, st.st_ino};
        whole = RenameToNew(tempPath, made.name);
        error = errno;
    }
    if (!whole) {
        ::unlink(tempPath.constData());
        errno = error;
        return false;
    }
    // The backup's name on disk before the first byte of the file is overwritten.
    SyncFolder(made.name);
    return true;
}

} // namespace

QString UnfinishedSaveBackup(const QString& fileName, int fd)
{
    if (fd >= 0) {
        char value[4096];
        const ssize_t size = ::fgetxattr(fd, kBackupAttribute, value, sizeof value);
        if (size > 0 && IsRegularFile(QByteArray(value, size)))
            return QFile::decodeName(QByteArray(value, size));
    }
    const QString path = ResolvedPath(fileName);
    if (path.isEmpty())
        return {};
    const QByteArray backup = BackupPath(path);
    return IsRegularFile(backup) ? QFile::decodeName(backup) : QString();
}

QString UnfinishedSaveText(const QString& fileName, const QString& backup)
{
    return QStringLiteral("文件“%1”上次保存时中断，没有写完：文件开头可能是新的内容，后面仍是原来的内容。"
                          "原来的完整内容保存在“%2”。取回需要的内容后删除“%2”，才能再次打开或保存这个文件。")
        .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(backup));
}

QString CheckSavedWhole(int fd, const QString& fileName)
{
    if (!WaitForLock(fd, LOCK_SH, QDeadlineTimer(kSaveWaitMs)))
        return BusyText(fileName);
    const QString backup = UnfinishedSaveBackup(fileName, fd);
    return backup.isEmpty() ? QString() : UnfinishedSaveText(fileName, backup);
}

int OpenSaveTemp(QString& tempName, const QString& target)
{
    return OpenTemp(tempName, target, KeepOwnerAndMode);
}

void SweepSaveLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    const auto filter = QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive;
    for (const QFileInfo& f : dir.entryInfoList({kMark + u'*'}, filter))
        // One gone since it was listed tells no time: another save may take its name.
        if (isLeftoverName(f.fileName()) && f.lastModified().isValid() && f.lastModified().toUTC() < settled)
            QFile::remove(f.absoluteFilePath());
}

SaveFile::SaveFile(const QString& fileName) : fileName_(fileName) {}

SaveFile::~SaveFile()
{
    discard();
}

void SaveFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty())
        ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

void SaveFile::fail(int error)
{
    failed_ = true;
    setErrorString(SaveErrorText(error, FolderOf(final_)));
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || mode != QIODevice::WriteOnly) {
        setErrorString(QStringLiteral("只能写入新的内容。"));
        return false;
    }
    final_ = ResolvedPath(fileName_);
    if (final_.isEmpty()) {
        setErrorString(QStringLiteral("符号链接过多。"));
        return false;
    }
    failed_ = false;
    exists_ = false;
    inPlace_ = false;
    mode_ = -1;
    const QByteArray name = QFile::encodeName(final_);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            setErrorString(QStringLiteral("这是一个文件夹。"));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            setErrorString(QStringLiteral("这不是一个普通文件。"));
            return false;
        }
        // The mode bits decide, not the right to write: root could write any file, but a file
        // made read-only stays so in an editor.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || (::access(name.constData(), W_OK) != 0 && errno != EROFS)) {
            setErrorString(QStringLiteral("文件是只读的。"));
            return false;
        }
        // Not over a file whose last save in place broke off: the user takes what they need first.
        QString refused;
        if (const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); fd >= 0) {
            refused = CheckSavedWhole(fd, final_);
            ::close(fd);
        } else if (const QString backup = UnfinishedSaveBackup(final_); !backup.isEmpty()) {
            refused = UnfinishedSaveText(final_, backup);
        }
        if (!refused.isEmpty()) {
            setErrorString(refused);
            return false;
        }
        exists_ = true;
        mode_ = int(st.st_mode & 07777);
        // A rename would leave another name with the old content.
        inPlace_ = st.st_nlink > 1;
    }
    // Only root gives a file away, and only a member of a group puts a file in it: else in place.
    const int fd = OpenTemp(temp_, final_, [this](int temp, const struct stat& st) {
        if (!inPlace_ && !KeepOwner(temp, st))
            inPlace_ = true;
        return true;
    });
    if (fd < 0) {
        fail(errno);
        temp_.clear(); // it may name another save's file
        return false;
    }
    fd_ = fd;
    failed_ = false;
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool SaveFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (fd_ < 0 || ::fchmod(fd_, ModeOf(permissions)) != 0)
        return false;
    mode_ = int(ModeOf(permissions));
    return true;
}

qint64 SaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += n;
    }
    return size;
}

bool SaveFile::commit()
{
    if (!isOpen() || fd_ < 0)
        return false;
    QIODevice::close();
    if (failed_) {
        discard();
        return false;
    }
    // What the file carries goes with it, or it is written in place.
    if (exists_ && !inPlace_ && !CopyAttributes(QFile::encodeName(final_), fd_))
        inPlace_ = true;
    if (!(inPlace_ ? writeInPlace() : replaceTarget()))
        return false;
    SweepSaveLeftovers(FolderOf(final_));
    return true;
}

bool SaveFile::replaceTarget()
{
    int error = 0;
    // After the content, whose write clears set-ID bits.
    if (mode_ >= 0 && ::fchmod(fd_, mode_t(mode_)) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    QString refused;
    if (error == 0) {
        // Not while another save writes the file in place, nor over one that broke off.
        const int lock = OpenLocked(QFile::encodeName(final_), O_RDONLY | O_NONBLOCK);
        const bool busy = lock < 0 && errno == EWOULDBLOCK;
        const QString backup = busy ? QString() : UnfinishedSaveBackup(final_, lock);
        if (busy)
            refused = BusyText(final_);
        else if (!backup.isEmpty())
            refused = UnfinishedSaveText(final_, backup);
        else if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
            error = errno;
        if (lock >= 0)
            ::close(lock);
    }
    if (error != 0 || !refused.isEmpty()) {
        discard();
        failed_ = true;
        setErrorString(refused.isEmpty() ? SaveErrorText(error, FolderOf(final_)) : refused);
        return false;
    }
    temp_.clear();
    return true;
}

bool SaveFile::writeInPlace()
{
    const auto failWith = [this](const QString& why) {
        discard();
        failed_ = true;
        setErrorString(why);
        return false;
    };
    if (::fsync(fd_) != 0)
        return failWith(SaveErrorText(errno, FolderOf(final_)));
    // Held to the end: another save of the file waits, and so does a reader.
    const int target = OpenLocked(QFile::encodeName(final_), O_RDWR | O_NONBLOCK);
    if (target < 0)
        return failWith(errno == EWOULDBLOCK ? BusyText(final_)
                        : errno == EACCES    ? QStringLiteral("无法读取文件原来的内容，不能先为它做备份。")
                                             : SaveErrorText(errno, FolderOf(final_)));
    const auto closed = [&](const QString& why) {
        ::close(target);
        return failWith(why);
    };
    if (const QString earlier = UnfinishedSaveBackup(final_, target); !earlier.isEmpty())
        return closed(UnfinishedSaveText(final_, earlier));
    MadeFile backup;
    if (!MakeBackup(final_, target, backup))
        return closed(SaveErrorText(errno, FolderOf(final_)));
    // The file's other names tell the save going on as well, and one that breaks off.
    const bool marked =
        ::fsetxattr(target, kBackupAttribute, backup.name.constData(), size_t(backup.name.size()), 0) == 0 && ::fsync(target) == 0;
    // Once the file is whole again: the mark and the backup go. A mark kept by a power cut names
    // no backup and tells nothing.
    const auto whole = [&] {
        if (marked)
            ::fremovexattr(target, kBackupAttribute);
        backup.remove();
        SyncFolder(backup.name);
    };
    if (!CopyContent(fd_, target)) {
        const QString why = SaveErrorText(errno, FolderOf(final_));
        // The old content back from the backup, which stays when even that fails.
        const int saved = ::open(backup.name.constData(), O_RDONLY | O_CLOEXEC);
        const bool restored = saved >= 0 && CopyContent(saved, target);
        if (saved >= 0)
            ::close(saved);
        if (!restored)
            return closed(why + QStringLiteral("文件只写入了一部分，原来的内容保存在“%1”。")
                                    .arg(QDir::toNativeSeparators(QFile::decodeName(backup.name))));
        whole();
        return closed(why);
    }
    // The write cleared set-ID bits; only the owner and root may set them again.
    if (mode_ >= 0)
        ::fchmod(target, mode_t(mode_));
    whole();
    ::close(target);
    discard();
    return true;
}

} // namespace zq
