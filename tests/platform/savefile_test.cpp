#include "platform/savefile.h"

#include "platform/registrystore.h"
#include "support/killedsave.h"
#include "support/zqtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
        EXPECT_FALSE(file.errorString().isEmpty());
    }
    EXPECT_EQ(Read(dir + "kept.sql"), "new");
    EXPECT_EQ(Entries(dir), before) << "nothing left beside";

    // A folder is no file to save over.
    QDir(dir).mkdir("folder");
    zq::SaveFile folder(dir + "folder");
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_FALSE(folder.errorString().isEmpty());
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

} // namespace
