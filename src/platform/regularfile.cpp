#include "platform/regularfile.h"

#include "platform/savefile.h"

#include <QDir>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

namespace {

QString FileKindName(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    if (S_ISDIR(mode))
        return QStringLiteral("文件夹");
    return QStringLiteral("特殊文件");
}

QString UnreadableFile(const QString& fileName, const QString& why)
{
    return QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), why);
}

void SetReadError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString TooLarge(const QString& fileName, qint64 limit)
{
    return QStringLiteral("文件“%1”大于 %2，无法读取。").arg(QDir::toNativeSeparators(fileName), SizeText(limit));
}

} // namespace

QString SizeText(qint64 bytes)
{
    constexpr qint64 kKB = 1024;
    bytes = std::max<qint64>(bytes, 0);
    if (bytes < kKB * kKB)
        return QStringLiteral("%1 KB").arg((bytes + kKB - 1) / kKB);
    static const char* const kUnits[] = {"MB", "GB", "TB"};
    qint64 unit = kKB * kKB;
    size_t i = 0;
    for (; i + 1 < std::size(kUnits) && bytes >= unit * kKB; ++i)
        unit *= kKB;
    const QLatin1String name(kUnits[i]);
    if (bytes < 10 * unit) {
        // Tenths, rounded up; bytes * 10 stays far from the end of the range here.
        const qint64 tenths = (bytes * 10 + unit - 1) / unit;
        if (tenths % 10 != 0)
            return QStringLiteral("%1.%2 %3").arg(tenths / 10).arg(tenths % 10).arg(name);
        return QStringLiteral("%1 %2").arg(tenths / 10).arg(name);
    }
    return QStringLiteral("%1 %2").arg(bytes / unit + (bytes % unit != 0)).arg(name);
}

namespace {

// OpenRegularFile, holding a shared lock of the file (CheckSavedWhole) until it is closed or the
// lock let go.
bool OpenLockedRegularFile(QFile& file, QString* error, qint64 limit)
{
    const QString fileName = file.fileName();
    const QByteArray name = QFile::encodeName(fileName);
    const auto notRegular = [&](mode_t mode) {
        SetReadError(error, QStringLiteral("文件“%1”不是普通文件（%2），无法读取。")
                                .arg(QDir::toNativeSeparators(fileName), FileKindName(mode)));
    };
    struct stat st {};
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all: it is named for what it is all the same.
        const int failure = errno;
        if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            notRegular(st.st_mode);
        else
            SetReadError(error, UnreadableFile(fileName, qt_error_string(failure)));
        return false;
    }
    // What was opened is checked, so a name pointed elsewhere meanwhile changes nothing.
    if (::fstat(fd, &st) != 0)
        SetReadError(error, UnreadableFile(fileName, qt_error_string(errno)));
    else if (!S_ISREG(st.st_mode))
        notRegular(st.st_mode);
    else if (limit > 0 && st.st_size > limit)
        SetReadError(error, TooLarge(fileName, limit));
    else if (const QString torn = CheckSavedWhole(fd, fileName); !torn.isEmpty())
        SetReadError(error, torn);
    else if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    else
        SetReadError(error, UnreadableFile(fileName, file.errorString()));
    ::close(fd);
    return false;
}

} // namespace

bool OpenRegularFile(QFile& file, QString* error, qint64 limit)
{
    if (!OpenLockedRegularFile(file, error, limit))
        return false;
    // A reader that keeps the file open (a script run) does not hold up its saves.
    ::flock(file.handle(), LOCK_UN);
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& fileName, qint64 limit, QString* error)
{
    // Read whole before a save can write it in place.
    QFile file(fileName);
    if (!OpenLockedRegularFile(file, error, limit))
        return std::nullopt;
    // In pieces up to the limit: the size a /proc file tells is 0, whatever it holds. The first is
    // what the file says it holds and a byte more, so a small file costs no large buffer; the
    // pieces after it grow.
    QByteArray bytes;
    constexpr qint64 kPiece = qint64(1) << 20;
    qint64 want = std::clamp(file.size() + 1, qint64(4096), kPiece);
    for (;;) {
        const qint64 piece = std::min(want, limit + 1 - qint64(bytes.size()));
        want = std::min(2 * want, kPiece);
        const QByteArray more = file.read(piece);
        if (file.error() != QFileDevice::NoError) {
            SetReadError(error, UnreadableFile(fileName, file.errorString()));
            return std::nullopt;
        }
        bytes += more;
        if (bytes.size() > limit) {
            SetReadError(error, TooLarge(fileName, limit));
            return std::nullopt;
        }
        if (more.isEmpty())
            return bytes;
    }
}

} // namespace zq
