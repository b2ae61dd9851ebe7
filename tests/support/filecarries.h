#pragma once
// What a file carries besides its content, for the tests of saves over it: its owner, group, mode,
// links, access list and extended attribute "user.note".

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utility>
#include <vector>

namespace zqtest {

// An access list in the form the kernel keeps it: the owner, the named users, the group, the
// mask and the others, each with its rights.
inline QByteArray AccessList(unsigned owner, const std::vector<std::pair<unsigned, unsigned>>& users, unsigned group,
                             unsigned mask, unsigned other)
{
    QByteArray acl;
    const auto put32 = [&](quint32 v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2);
    entry(0x01, quint16(owner), ~0u);
    for (const auto& [uid, perm] : users)
        entry(0x02, quint16(perm), uid);
    entry(0x04, quint16(group), ~0u);
    entry(0x10, quint16(mask), ~0u);
    entry(0x20, quint16(other), ~0u);
    return acl;
}

inline QByteArray Attribute(const QString& path, const char* name)
{
    char value[4096];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("(none)") : QByteArray(value, n);
}

// All a save must keep of a file but its content.
inline QString Carried(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "(missing)";
    return QStringLiteral("owner %1:%2 mode %3 links %4 acl %5 user.note %6")
        .arg(st.st_uid)
        .arg(st.st_gid)
        .arg(st.st_mode & 07777, 0, 8)
        .arg(st.st_nlink)
        .arg(QString::fromLatin1(Attribute(path, "system.posix_acl_access").toHex()))
        .arg(QString::fromUtf8(Attribute(path, "user.note")));
}

} // namespace zqtest
