#include "support/killedsave.h"

#include "platform/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zqtest {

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

} // namespace zqtest
