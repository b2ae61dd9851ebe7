#include "platform/savefile.h"

#include "platform/registrystore.h"
#include "platform/regularfile.h"
#include "support/asnobody.h"
#include "support/filecarries.h"
#include "support/killedsave.h"
#include "support/zqtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>
#include <sys/xattr.h>
#include <csignal>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void WriteAged(const QString& path, const QByteArray& bytes, int secondsAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool Save(const QString& path, const QByteArray& bytes)
{
    zq::SaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

constexpr unsigned kNobody = 65534;

struct FileOwner {
    const char* name;
    unsigned uid;
    unsigned gid;
    unsigned mode;
    bool operator==(const FileOwner& o) const { return uid == o.uid && gid == o.gid && mode == o.mode; }
    friend std::ostream& operator<<(std::ostream& out, const FileOwner& o)
    {
        return out << o.uid << ':' << o.gid << " mode " << std::oct << o.mode << std::dec;
    }
};

FileOwner OwnerOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {"", ~0u, ~0u, 0};
    return {"", st.st_uid, st.st_gid, st.st_mode & 07777};
}

unsigned ModeOf(const QString& path)
{
    return OwnerOf(path).mode;
}

// A file with "old" in it, given to owner (as root); the mode set after the owner, whose change
// clears set-ID bits.
void Give(const QString& path, const FileOwner& owner)
{
    WriteAged(path, "old", 0);
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), owner.uid, owner.gid), 0) << path.toStdString();
    ASSERT_EQ(::chmod(name.constData(), owner.mode), 0) << path.toStdString();
}

// Lets everyone pass through every folder of this program's own down to dir, which gets mode.
void OpenTheWayDown(const QString& dir, unsigned mode)
{
    for (QString up = QFileInfo(zqtest::TestDir()).absoluteFilePath(); up.startsWith(zqtest::ProgramDir()); up = QFileInfo(up).path())
        ASSERT_EQ(::chmod(QFile::encodeName(up).constData(), 0711), 0) << up.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), mode), 0) << dir.toStdString();
}

// Saves "new" into each file from a child process that runs as nobody: per file "saved" or the
// reason the save gave.
QStringList SavedAsNobody(const QStringList& files)
{
    return zqtest::AsNobody([&] {
               QStringList outcomes;
               for (const QString& file : files) {
                   zq::SaveFile save(file);
                   const bool saved = save.open(QIODevice::WriteOnly) && save.write("new") == 3 && save.commit();
                   outcomes << (saved ? QStringLiteral("saved") : save.errorString());
               }
               return outcomes.join(u'\n');
           })
        .split(u'\n');
}

// Backups and copies the user keeps beside a file, named as the file and a suffix of six letters
// or digits, stay through every save and start; what a killed save of ours left goes once it has
// settled, and only that.
TEST(SaveLeftovers, OnlyTheProgramsOwnLeftoversGoWhenAFileIsSavedOrTheSettingsAreRead)
{
    const QString scripts = zqtest::TestDir() + "/scripts/";
    const QString settings = zqtest::TestDir() + "/settings/";
    ASSERT_TRUE(QDir().mkpath(scripts) && QDir().mkpath(settings));
    WriteAged(scripts + "Script.sql", "old", 3600);
    WriteAged(scripts + "x.sql", "old", 3600);
    WriteAged(settings + "registry.reg", "ZQ12 REGISTRY 2\n", 3600);
    const QStringList users = {scripts + "Script.sql.backup", scripts + "x.sql.BAK001", scripts + "Script.sql.202612",
                               scripts + "Script.sql.Ab3dE9", scripts + "x.sql.tmp", scripts + ".x.sql.swp",
                               scripts + ".zqsave-backup", scripts + ".zqsave-Ab3dE9",
                               settings + "registry.reg.orig01", settings + "registry.reg.Zz9zZ0"};
    for (const QString& path : users)
        WriteAged(path, "mine: " + path.toUtf8(), 3600);
    const QString killed = zqtest::KilledSaveLeftover(scripts + "Script.sql", 3600);
    const QString killedAtStart = zqtest::KilledSaveLeftover(settings + "registry.reg", 3600);
    // A save of another running copy may still be going on.
    const QString recent = zqtest::KilledSaveLeftover(scripts + "x.sql", 5);
    for (const QString& leftover : {killed, killedAtStart, recent})
        ASSERT_FALSE(leftover.isEmpty());

    zq::RegistryStore store(settings + "registry.reg", false);
    EXPECT_FALSE(QFile::exists(killedAtStart)) << "swept at start";
    ASSERT_TRUE(QFile::exists(killed));
    ASSERT_TRUE(Save(scripts + "Script.sql", "new"));
    EXPECT_FALSE(QFile::exists(killed)) << "swept by the save";
    ASSERT_TRUE(Save(scripts + "x.sql", "new"));

    for (const QString& path : users)
        EXPECT_EQ(Read(path), "mine: " + path.toUtf8()) << path.toStdString();
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_EQ(Read(scripts + "Script.sql"), "new");
    EXPECT_EQ(Read(scripts + "x.sql"), "new");
}

// A save puts the whole new content in place or leaves the file as it was, with nothing left
// beside it either way.
TEST(SaveFile, ReplacesTheFileWholeOrNotAtAll)
{
    const QString dir = zqtest::TestDir() + "/";
    WriteAged(dir + "kept.sql", "old", 0);
    ASSERT_TRUE(QFile::setPermissions(dir + "kept.sql", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QStringList before = Entries(dir);

    // Saved: the content is new, the permissions are the file's own.
    ASSERT_TRUE(Save(dir + "kept.sql", "new"));
    EXPECT_EQ(Read(dir + "kept.sql"), "new");
    EXPECT_EQ(QFile::permissions(dir + "kept.sql") & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // Dropped without a commit.
    {
        zq::SaveFile file(dir + "kept.sql");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dropped");
    }
    EXPECT_EQ(Read(dir + "kept.sql"), "new");

    // A write that fails (the file-size limit reached) fails the commit, however the caller
    // looked at the writes.
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit low = saved;
        low.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
        zq::SaveFile file(dir + "kept.sql");
        const bool opened = file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1 << 20, 'x'));
        const bool committed = file.commit();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.errorString(), "文件超出了允许的大小。");
    }
    EXPECT_EQ(Read(dir + "kept.sql"), "new");
    EXPECT_EQ(Entries(dir), before) << "nothing left beside";
}

// What a save cannot replace is refused before anything is written, and the refusal says why. A
// file made read-only stays read-only, also for root, who could write it.
TEST(SaveFile, RefusesWhatItMustNotReplaceAndSaysWhy)
{
    const QString dir = zqtest::TestDir() + "/refused/";
    ASSERT_TRUE(QDir().mkpath(dir + "folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "pipe").constData(), 0644), 0);
    WriteAged(dir + "readonly.sql", "old", 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "readonly.sql").constData(), 0444), 0);
    const QStringList before = Entries(dir);
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"folder", "这是一个文件夹。"},
        {"pipe", "这不是一个普通文件。"},
        {"readonly.sql", "文件是只读的。"},
        {"missing/new.sql", "文件夹“" + QDir::toNativeSeparators(dir + "missing") + "”不存在。"},
    };
    for (const auto& c : cases) {
        zq::SaveFile file(dir + c.name);
        EXPECT_FALSE(file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.commit()) << c.name;
        EXPECT_EQ(file.errorString(), c.reason) << c.name;
    }
    EXPECT_EQ(Read(dir + "readonly.sql"), "old");
    EXPECT_EQ(ModeOf(dir + "readonly.sql"), 0444u);
    EXPECT_EQ(Entries(dir), before) << "nothing left beside";
}

// The reasons the system gives only on a full disk or a broken one.
TEST(SaveFile, AFullDiskIsNamedAsTheReason)
{
    EXPECT_EQ(zq::SaveErrorText(ENOSPC, "/data"), "磁盘空间不足。");
    EXPECT_EQ(zq::SaveErrorText(EDQUOT, "/data"), "超出了磁盘配额。");
    EXPECT_EQ(zq::SaveErrorText(EIO, "/data"), "写入磁盘时发生了输入输出错误。");
}

// Saved over by root, a file keeps its owner, group and mode, set-ID bits too.
TEST(SaveFile, KeepsTheOwnerGroupAndModeOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    const QString dir = zqtest::TestDir() + "/owned/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const FileOwner cases[] = {
        {"other.sql", kNobody, kNobody, 0640},  {"shared.sql", 0, kNobody, 0664}, {"tool.sh", kNobody, 0, 04755},
        {"group.sh", 0, kNobody, 02775},       {"private.sql", kNobody, kNobody, 0600},
    };
    for (const FileOwner& c : cases) {
        Give(dir + c.name, c);
        ASSERT_TRUE(Save(dir + c.name, "new")) << c.name;
        EXPECT_EQ(Read(dir + c.name), "new");
        EXPECT_EQ(OwnerOf(dir + c.name), c) << c.name;
    }
}

// Saved by a normal user (nobody): a file the user may not write, and a folder the user may not
// write into, are refused with the reason.
TEST(SaveFile, ANormalUserIsToldWhyASaveIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "saving as another user takes root";
    const QString dir = zqtest::TestDir() + "/user/";
    ASSERT_TRUE(QDir().mkpath(dir + "closed"));
    OpenTheWayDown(dir, 0777);
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "closed").constData(), 0755), 0);
    Give(dir + "readonly.sql", {"", kNobody, kNobody, 0444});
    Give(dir + "root.sql", {"", 0, 0, 0644});
    Give(dir + "closed/open.sql", {"", 0, 0, 0666});
    Give(dir + "closed/own.sql", {"", kNobody, kNobody, 0644});
    const QString closed = "没有写入文件夹“" + QDir::toNativeSeparators(dir + "closed") + "”的权限。";
    const struct {
        const char* name;
        QString outcome;
    } cases[] = {
        {"readonly.sql", "文件是只读的。"}, {"root.sql", "文件是只读的。"}, {"closed/open.sql", closed},
        {"closed/own.sql", closed},         {"closed/new.sql", closed},
    };
    QStringList names;
    for (const auto& c : cases)
        names << dir + c.name;
    const QStringList outcomes = SavedAsNobody(names);
    ASSERT_EQ(outcomes.size(), qsizetype(std::size(cases))) << outcomes.join('\n').toStdString();
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], cases[i].outcome) << cases[i].name;

    for (const char* refused : {"readonly.sql", "root.sql", "closed/open.sql", "closed/own.sql"})
        EXPECT_EQ(Read(dir + refused), "old") << refused;
    EXPECT_EQ(Entries(dir + "closed"), QStringList({"open.sql", "own.sql"}));
}

// The reason given when the folder may be written into but its sticky bit keeps another's file
// from being replaced.
TEST(SaveFile, TheStickyBitIsNamedAsTheReason)
{
    const QString dir = zqtest::TestDir() + "/sticky";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 01777), 0);
    EXPECT_EQ(zq::SaveErrorText(EPERM, dir), "文件夹“" + QDir::toNativeSeparators(dir) + "”设有粘滞位：只有文件的所有者才能替换其中的文件。");
}

// Saved over by root and by a normal user (nobody), a file keeps all it carries: its other names,
// its access list, its extended attributes, its owner, group and mode with set-ID bits, also in
// a folder with the sticky bit. Only a write by a normal user into another's file clears set-ID
// bits, as any write of another user does. The backup made for a save in place goes, and a file
// of the user's that has its name stays.
TEST(SaveFile, KeepsEverythingTheFileCarriesForRootAndANormalUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user and saving as another user take root";
    constexpr unsigned kColleague = 4321;
    struct Case {
        const char* name;
        FileOwner owner;
        QByteArray acl; // none when empty
        QByteArray note;
        const char* link; // a second name, or none
        unsigned modeAfterNobody; // 0: as before
    };
    const Case cases[] = {
        {"linked.sql", {"", kNobody, kNobody, 0644}, {}, {}, "linked-too.sql", 0},
        {"rootlinked.sql", {"", 0, 0, 0666}, {}, {}, "rootlinked-too.sql", 0},
        {"acl.sql", {"", kNobody, kNobody, 0660}, zqtest::AccessList(6, {{kColleague, 6}}, 4, 6, 0), {}, nullptr, 0},
        {"colleague.sql", {"", 0, 0, 0660}, zqtest::AccessList(6, {{kNobody, 6}}, 4, 6, 0), {}, nullptr, 0},
        {"note.sql", {"", kNobody, kNobody, 0644}, {}, "kept 保留", nullptr, 0},
        {"setuid.sh", {"", kNobody, kNobody, 04755}, {}, {}, nullptr, 0},
        {"setgid.sh", {"", kNobody, kNobody, 02775}, {}, {}, nullptr, 0},
        {"others.sql", {"", 0, 0, 0666}, {}, {}, nullptr, 0},
        {"group.sql", {"", 0, kNobody, 0664}, {}, {}, nullptr, 0},
        {"others.sh", {"", 0, 0, 06777}, {}, {}, nullptr, 0777},
        {"sticky/others.sql", {"", 0, 0, 0666}, {}, {}, nullptr, 0},
        {"sticky/own.sql", {"", kNobody, kNobody, 0640}, {}, "mine", nullptr, 0},
    };
    for (const bool asRoot : {true, false}) {
        const QString dir = zqtest::TestDir() + (asRoot ? "/root/" : "/nobody/");
        ASSERT_TRUE(QDir().mkpath(dir + "sticky"));
        OpenTheWayDown(dir, 0777);
        ASSERT_EQ(::chmod(QFile::encodeName(dir + "sticky").constData(), 01777), 0);
        QStringList files;
        std::map<QString, QString> before;
        for (const Case& c : cases) {
            const QString path = dir + c.name;
            Give(path, c.owner);
            const QByteArray name = QFile::encodeName(path);
            if (!c.acl.isEmpty() && ::setxattr(name.constData(), "system.posix_acl_access", c.acl.constData(), size_t(c.acl.size()), 0) != 0) {
                if (errno == ENOTSUP) {
                    GTEST_SKIP() << "the test folder's file system keeps no access lists";
                }
                FAIL() << c.name << ": " << std::strerror(errno);
            }
            if (!c.note.isEmpty() && ::setxattr(name.constData(), "user.note", c.note.constData(), size_t(c.note.size()), 0) != 0) {
                if (errno == ENOTSUP) {
                    GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
                }
                FAIL() << c.name << ": " << std::strerror(errno);
            }
            if (c.link) {
                ASSERT_EQ(::link(name.constData(), QFile::encodeName(dir + c.link).constData()), 0);
            }
            before[c.name] = zqtest::Carried(path);
            files << path;
        }
        // A backup of the user's own, where ours would go first.
        WriteAged(dir + "linked.sql~", "the user's backup", 0);
        const QStringList entries = Entries(dir);
        const QStringList entriesSticky = Entries(dir + "sticky");

        QStringList outcomes;
        if (asRoot) {
            for (const QString& file : files) {
                zq::SaveFile save(file);
                const bool saved = save.open(QIODevice::WriteOnly) && save.write("new") == 3 && save.commit();
                outcomes << (saved ? QStringLiteral("saved") : save.errorString());
            }
        } else {
            outcomes = SavedAsNobody(files);
        }
        ASSERT_EQ(outcomes.size(), qsizetype(std::size(cases))) << outcomes.join('\n').toStdString();
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            const Case& c = cases[i];
            const QString path = dir + c.name;
            SCOPED_TRACE(std::string(asRoot ? "root saves " : "nobody saves ") + c.name);
            EXPECT_EQ(outcomes[i], "saved");
            EXPECT_EQ(Read(path), "new");
            if (c.link) {
                EXPECT_EQ(Read(dir + c.link), "new");
            }
            QString expected = before[c.name];
            if (!asRoot && c.modeAfterNobody)
                expected.replace(QStringLiteral("mode %1 ").arg(c.owner.mode, 0, 8), QStringLiteral("mode %1 ").arg(c.modeAfterNobody, 0, 8));
            EXPECT_EQ(zqtest::Carried(path), expected);
        }
        EXPECT_EQ(Read(dir + "linked.sql~"), "the user's backup");
        EXPECT_EQ(Entries(dir), entries) << "nothing left beside";
        EXPECT_EQ(Entries(dir + "sticky"), entriesSticky) << "nothing left beside";
    }
}

// Written in place, a file whose name takes all the room a name has gets a backup under a name cut
// to fit, which goes once the save is complete.
TEST(SaveFile, AFileWithTheLongestNameIsWrittenInPlace)
{
    const QString dir = zqtest::TestDir() + "/long/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString name = QString(251, u'x') + ".sql";
    WriteAged(dir + name, "old", 0);
    ASSERT_EQ(::link(QFile::encodeName(dir + name).constData(), QFile::encodeName(dir + "other.sql").constData()), 0);
    const QStringList before = Entries(dir);
    ASSERT_TRUE(Save(dir + name, "new"));
    EXPECT_EQ(Read(dir + "other.sql"), "new");
    EXPECT_EQ(Entries(dir), before);
}

// A link is kept: the file it points to takes the new content.
TEST(SaveFile, ASymbolicLinkStaysAndItsTargetIsSaved)
{
    const QString dir = zqtest::TestDir() + "/";
    QDir(dir).mkdir("real");
    WriteAged(dir + "real/Script.sql", "old", 0);
    ASSERT_TRUE(QFile::link(dir + "real/Script.sql", dir + "link.sql"));
    ASSERT_TRUE(Save(dir + "link.sql", "new"));
    EXPECT_TRUE(QFileInfo(dir + "link.sql").isSymLink());
    EXPECT_EQ(Read(dir + "real/Script.sql"), "new");
    EXPECT_EQ(Entries(dir + "real"), QStringList{"Script.sql"});
}

// Lines of a script, count of them, each naming what it is.
QByteArray ScriptLines(const char* what, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("SELECT '%1 %2' AS 部门名称 FROM DEPT WHERE DEPTNO = %2;\n").arg(what).arg(i).toUtf8();
    return text;
}

// What a reader of path gets: the bytes, or the reason it refuses them.
QString ReadOrWhy(const QString& path, const QByteArray& old, const QByteArray& fresh)
{
    QString why;
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(path, 1 << 30, &why);
    if (!bytes)
        return why;
    return *bytes == old ? "old" : *bytes == fresh ? "new" : "torn";
}

// A save in place (of a file with a second name in another folder) killed as it enters each of
// its system calls, those of its backup's copy and of the file's among them, leaves the file
// either whole, old or new, or refused, through both its names, to every reader and every save,
// with a message naming its backup. The backup holds the whole old content, is owned and moded as
// the file (root saves a user's file), and is the only file such a save leaves by a name not its
// own but its marked temporary files, which no one takes for whole; the user's files beside stay.
// Run to its end, the save leaves nothing beside.
TEST(SaveInPlace, KilledAtAnyCallTheFileIsWholeOrRefusedNamingItsWholeOldContent)
{
    const QString dir = zqtest::TestDir() + "/scripts/";
    const QString team = zqtest::TestDir() + "/team/";
    ASSERT_TRUE(QDir().mkpath(dir) && QDir().mkpath(team));
    const QString script = dir + "部门.sql";
    const QString shared = team + "shared.sql";
    const QByteArray old = ScriptLines("old", 5000);
    const QByteArray fresh = ScriptLines("new", 4000);
    ASSERT_GT(fresh.size(), 3 << 16) << "each copy takes several writes";
    WriteAged(script, old, 0);
    ASSERT_EQ(::link(QFile::encodeName(script).constData(), QFile::encodeName(shared).constData()), 0);
    const bool root = ::geteuid() == 0;
    const FileOwner owner = root ? FileOwner{"", kNobody, kNobody, 0640} : FileOwner{"", ::getuid(), ::getgid(), 0640};
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(script).constData(), owner.uid, owner.gid), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), owner.mode), 0);
    const QStringList users = {dir + "部门.sql~", dir + ".部门.sql.swp", dir + ".zqsave-mine"};
    for (const QString& path : users)
        WriteAged(path, "mine: " + path.toUtf8(), 0);
    const QStringList entries = Entries(dir);
    const auto save = [&] { Save(script, fresh); };

    const zqtest::KilledRun whole = zqtest::RunKilledAt(save, 0);
    if (!whole.traced)
        GTEST_SKIP() << "no process may be traced here";
    ASSERT_FALSE(whole.killed);
    EXPECT_EQ(Read(script), fresh);
    EXPECT_EQ(Read(shared), fresh);
    EXPECT_EQ(OwnerOf(script), owner);
    EXPECT_EQ(Entries(dir), entries) << "the backup goes";

    int torn = 0, cutBackups = 0;
    for (int call = 1; call <= whole.calls; ++call) {
        SCOPED_TRACE("killed at system call " + std::to_string(call) + " of " + std::to_string(whole.calls));
        ASSERT_TRUE(zqtest::RestoreBeforeSave(script, old, entries));
        if (!zqtest::RunKilledAt(save, call).killed) {
            EXPECT_EQ(Read(script), fresh) << "ran to its end";
            continue;
        }
        const QByteArray now = Read(script);
        const QString backup = zq::UnfinishedSaveBackup(script);
        for (const QString& name : Entries(dir)) {
            if (entries.contains(name) || dir + name == backup)
                continue;
            EXPECT_TRUE(name.startsWith(".zqsave-")) << name.toStdString();
            cutBackups += Read(dir + name) != old && Read(dir + name) != fresh;
        }
        if (backup.isEmpty()) {
            EXPECT_TRUE(now == old || now == fresh) << "torn without a backup";
            for (const QString& name : {script, shared})
                EXPECT_NE(ReadOrWhy(name, old, fresh), "torn") << name.toStdString();
            continue;
        }
        torn += now != old && now != fresh;
        EXPECT_EQ(Read(backup), old);
        EXPECT_EQ(OwnerOf(backup), owner);
        EXPECT_EQ(ReadOrWhy(script, old, fresh), zq::UnfinishedSaveText(script, backup));
        // The other name: refused as well once the file is marked, and read whole before.
        const QString other = ReadOrWhy(shared, old, fresh);
        if (other != "old" && other != "new") {
            EXPECT_EQ(other, zq::UnfinishedSaveText(shared, backup));
        }
        zq::SaveFile again(script);
        EXPECT_FALSE(again.open(QIODevice::WriteOnly));
        EXPECT_EQ(again.errorString(), zq::UnfinishedSaveText(script, backup));
        for (const QString& path : users)
            EXPECT_EQ(Read(path), "mine: " + path.toUtf8()) << path.toStdString();
    }
    EXPECT_GT(torn, 0) << "no kill broke the copy over the file";
    EXPECT_GT(cutBackups, 0) << "no kill broke the backup's copy";
}

// Two saves of one file with a second name, each by a process of its own, started at once: the
// file ends as one of them wrote it, whole, every time, and a save that says it saved is the one
// the file holds unless the other saved after it. A reader meanwhile reads one whole version.
TEST(SaveInPlace, TwoSavesOfOneLinkedFileAtOnceNeverMix)
{
    const QString dir = zqtest::TestDir() + "/race/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString script = dir + "team.sql";
    const QByteArray old = ScriptLines("old", 3000);
    const QByteArray texts[] = {ScriptLines("first", 3000), ScriptLines("second", 2500)};
    WriteAged(script, old, 0);
    ASSERT_EQ(::link(QFile::encodeName(script).constData(), QFile::encodeName(dir + "linked.sql").constData()), 0);
    const QStringList entries = Entries(dir);
    int mixed = 0, wrong = 0, misread = 0;
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(zqtest::RestoreBeforeSave(script, old, entries));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                ::close(go[1]);
                char c;
                while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
                }
                ::_exit(Save(script, texts[i]) ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]); // both go
        // A reader through the other name, meanwhile, waits for a save going on.
        for (int read = 0; read < 3; ++read)
            if (const auto bytes = zq::ReadRegularFile(dir + "linked.sql", 1 << 30))
                misread += *bytes != old && *bytes != texts[0] && *bytes != texts[1];
        bool saved[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
            saved[i] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        const QByteArray now = Read(script);
        mixed += now != texts[0] && now != texts[1] && now != old;
        if (saved[0] != saved[1])
            wrong += now != texts[saved[0] ? 0 : 1];
        else if (!saved[0])
            wrong += now != old;
        EXPECT_EQ(Entries(dir), entries) << "round " << round;
    }
    EXPECT_EQ(mixed, 0) << "of 100 rounds";
    EXPECT_EQ(wrong, 0) << "saves whose report the file belies, of 100 rounds";
    EXPECT_EQ(misread, 0) << "reads of a mixed file";
}

} // namespace
