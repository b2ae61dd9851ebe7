#include "platform/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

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

QString systemError()
{
    return qt_error_string(errno);
}

} // namespace

bool OpenSaveTemp(QFile& temp, const QString& target)
{
    const QFileInfo info(target);
    const bool exists = info.exists();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto everyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // A name taken by another save is tried again with another unique part.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp.setFileName(info.absolutePath() + u'/' + leftoverName(info.fileName()));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly, exists ? ownerOnly : everyone)) {
            if (!exists || temp.setPermissions(info.permissions()))
                return true;
            temp.close();
            QFile::remove(temp.fileName());
            break;
        }
        if (!QFileInfo::exists(temp.fileName()))
            break;
    }
    return false;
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
    if (temp_.fileName().isEmpty())
        return;
    temp_.close();
    QFile::remove(temp_.fileName());
    temp_.setFileName(QString());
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
    if (target.isDir()) {
        setErrorString(QStringLiteral("这是一个文件夹。"));
        return false;
    }
    if (target.exists() && !target.isWritable()) {
        setErrorString(QStringLiteral("文件是只读的。"));
        return false;
    }
    final_ = target.absoluteFilePath();
    failed_ = false;
    if (!OpenSaveTemp(temp_, final_)) {
        setErrorString(temp_.errorString());
        temp_.setFileName(QString()); // it may name another save's file
        return false;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool SaveFile::setPermissions(QFileDevice::Permissions permissions)
{
    return temp_.isOpen() && temp_.setPermissions(permissions);
}

qint64 SaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char* data, qint64 size)
{
    const qint64 written = temp_.write(data, size);
    if (written != size) {
        failed_ = true;
        setErrorString(temp_.errorString());
        return -1;
    }
    return written;
}

bool SaveFile::commit()
{
    if (!isOpen() || !temp_.isOpen())
        return false;
    QIODevice::close();
    if (failed_) {
        discard();
        return false;
    }
    bool ok = temp_.flush();
    QString error = temp_.errorString();
    if (ok && ::fsync(temp_.handle()) != 0) {
        ok = false;
        error = systemError();
    }
    temp_.close();
    if (ok && std::rename(QFile::encodeName(temp_.fileName()).constData(), QFile::encodeName(final_).constData()) != 0) {
        ok = false;
        error = systemError();
    }
    if (!ok) {
        discard();
        setErrorString(error);
        return false;
    }
    temp_.setFileName(QString());
    SweepSaveLeftovers(QFileInfo(final_).absolutePath());
    return true;
}

} // namespace zq
