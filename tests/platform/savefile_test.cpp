#include "platform/savefile.h"

#include "platform/registrystore.h"
#include "support/zqtest.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

namespace {

void WriteAged(const QString& path, int secondsAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ZQ12 REGISTRY 2\n");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

// A save ended between writing its temporary file and putting it in place leaves the file whole
// beside the saved one: the next start of the settings and the next save of the file take it away.
TEST(SaveLeftovers, SettledLeftoversBesideAFileGoWhenItIsReadOrSaved)
{
    const QString dir = zqtest::TestDir() + "/";
    const struct {
        const char* name;
        int age;
        bool removed;
    } cases[] = {
        {"s.reg.Ab3dE9", 3600, true},
        {"s.reg.Zz9zZ0", 5, false},    // a save of another copy may still be going on
        {"s.reg.ab-de9", 3600, false}, // no name a temporary file takes
        {"s.reg.Ab3dE", 3600, false},
        {"t.reg.Ab3dE9", 3600, false}, // beside no file
        {"doc.txt.Q1w2E3", 3600, true},
        {"doc.txt.Q1w2E", 3600, false},
    };
    WriteAged(dir + "s.reg", 0);
    for (const auto& c : cases)
        WriteAged(dir + c.name, c.age);

    zq::RegistryStore store(dir + "s.reg", false);
    QSaveFile doc(dir + "doc.txt");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("new");
    ASSERT_TRUE(zq::CommitSaveFile(doc));

    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(dir + c.name), !c.removed) << c.name;
    EXPECT_TRUE(QFile::exists(dir + "s.reg"));
}

} // namespace
