#include "platform/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zq {

namespace {

const QString kMark = QStringLiteral(".zqsave-");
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

QString leftoverName(QString name)
{
    static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString unique;
    for (qsizetype i = 0; i < kUniquePart; ++i)
        unique += chars[QRandomGenerator::global()->bounded(int(chars.size()))];
    // A long name is cut: the mark alone tells a leftover.
    const QString head = kMark + unique + u'-';
    while (!name.isEmpty() && QFile::encodeName(head + name).size() > kNameMax)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return head + name;
}

// The owner, group and mode of the file replaced. An owner or group the user may not give stays
// the user's; a set-ID bit then goes with it.
bool KeepOwnerAndMode(int fd, const struct stat& target)
{
    mode_t mode = target.st_mode & 07777;
    if (::fchown(fd, target.st_uid, target.st_gid) != 0) {
        mode &= ~S_ISUID;
        if (::fchown(fd, uid_t(-1), target.st_gid) != 0)
            mode &= ~S_ISGID;
    }
    return ::fchmod(fd, mode) == 0;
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
    case EPERM:
        return QStringLiteral("没有写入文件夹“%1”的权限。").arg(shown);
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

int OpenSaveTemp(QString& tempName, const QString& target)
{
    const QFileInfo info(target);
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    // A name taken by another save is tried again with another unique part.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempName = info.absolutePath() + u'/' + leftoverName(info.fileName());
        const QByteArray name = QFile::encodeName(tempName);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || !exists || KeepOwnerAndMode(fd, st))
            return fd;
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = error;
        return -1;
    }
    return -1;
}

void SweepSaveLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    const auto filter = QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive;
    for (const QFileInfo& f : dir.entryInfoList({kMark + u'*'}, filter))
        if (isLeftoverName(f.fileName()) && f.lastModified().toUTC() < settled)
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
    QFileInfo target(fileName_);
    for (int links = 0; target.isSymLink(); ++links) {
        if (links == kMaxLinks) {
            setErrorString(QStringLiteral("符号链接过多。"));
            return false;
        }
        target = QFileInfo(target.symLinkTarget());
    }
    final_ = target.absoluteFilePath();
    failed_ = false;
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
    }
    const int fd = OpenSaveTemp(temp_, final_);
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
    return fd_ >= 0 && ::fchmod(fd_, ModeOf(permissions)) == 0;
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
    int error = 0;
    if (::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        fail(error);
        return false;
    }
    temp_.clear();
    SweepSaveLeftovers(FolderOf(final_));
    return true;
}

} // namespace zq
