#include "platform/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zq {

namespace {

constexpr qsizetype kUniquePart = 6;

bool isUniquePart(QStringView part)
{
    if (part.size() != kUniquePart)
        return false;
    for (QChar c : part)
        if (!(c.isDigit() || (c.unicode() < 0x80 && c.isLetter())))
            return false;
    return true;
}

// The wildcard that matches name alone.
QString wildcardOf(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (c == u'*' || c == u'?' || c == u'[' || c == u']')
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

void SweepSaveLeftovers(const QString& folder, const QString& pattern)
{
    const QDir dir(folder);
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo& f : dir.entryInfoList({pattern + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        const QString name = f.fileName();
        const QString saved = name.left(name.size() - kUniquePart - 1);
        if (f.isSymLink() || !isUniquePart(QStringView(name).right(kUniquePart)) || f.lastModified().toUTC() > settled
            || !QDir::match(pattern, saved) || !QFileInfo(dir.filePath(saved)).isFile())
            continue;
        QFile::remove(f.absoluteFilePath());
    }
}

void SweepSaveLeftoversOf(const QString& fileName)
{
    const QFileInfo saved(fileName);
    SweepSaveLeftovers(saved.absolutePath(), wildcardOf(saved.fileName()));
}

bool CommitSaveFile(QSaveFile& file)
{
    if (!file.commit())
        return false;
    SweepSaveLeftoversOf(file.fileName());
    return true;
}

} // namespace zq
