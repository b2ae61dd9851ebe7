#include "platform/registrystore.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using zq::RegistryStore;
using zq::RegValue;

TEST(RegistryStore, KeepsTypedValuesAcrossAWriteAndARead)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore s(path, false);
        s.setValue("Software\\A", "Text", RegValue::fromString("行一\n\"引号\" \\ tab\t"));
        s.setValue("Software\\A", "Number", RegValue::fromInteger(-5));
        s.setValue("Software\\A\\B", "Bytes", RegValue::fromBinary(QByteArray("\x00\xff\x10", 3)));
        s.setValue("Software\\A\\B", "Empty", RegValue::fromBinary(QByteArray()));
        s.createKey("Software\\Empty");
        s.flush();
    }
    RegistryStore s(path, false);
    EXPECT_EQ(s.value("software\\a", "text")->text, QString("行一\n\"引号\" \\ tab\t"));
    EXPECT_EQ(s.value("Software\\A", "Number")->integer, -5);
    EXPECT_EQ(s.value("\\Software\\A\\B\\", "Bytes")->bytes, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(s.value("Software\\A\\B", "Empty")->kind, RegValue::Binary);
    EXPECT_TRUE(s.keyExists("SOFTWARE\\EMPTY"));
    EXPECT_FALSE(s.value("Software\\A", "Missing").has_value());
}

TEST(RegistryStore, ListsNamesSortedAndDeletesWholeSubtrees)
{
    RegistryStore s(zqtest::TestDir() + "/r.reg", false);
    for (const char* k : {"R\\b", "R\\C", "R\\a\\x\\y"})
        s.createKey(k);
    s.setValue("R", "zeta", RegValue::fromInteger(1));
    s.setValue("R", "Alpha", RegValue::fromInteger(2));
    EXPECT_EQ(s.keyNames("R"), QStringList({"a", "b", "C"}));
    EXPECT_EQ(s.valueNames("R"), QStringList({"Alpha", "zeta"}));
    EXPECT_TRUE(s.deleteKey("R\\A"));
    EXPECT_FALSE(s.keyExists("R\\a\\x\\y"));
    EXPECT_FALSE(s.deleteKey("R\\A"));
}

TEST(RegistryStore, AnUnreadableFileIsMovedAsideAndDefaultsAreUsed)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    for (const QByteArray& bad : {QByteArray("garbage\n"), QByteArray("ZQ12 REGISTRY 1\n[A]\n\"x\"=dword:zz\n"),
                                  QByteArray("ZQ12 REGISTRY 1\n\"x\"=\"no key\"\n"),
                                  QByteArray("ZQ12 REGISTRY 1\n[A]\n\"x\"=\"unterminated\n")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        RegistryStore s(path, false);
        EXPECT_FALSE(s.keyExists("A")) << bad.constData();
        EXPECT_FALSE(s.takeLoadWarning().isEmpty());
        EXPECT_TRUE(s.takeLoadWarning().isEmpty()) << "said once only";
        EXPECT_FALSE(QFile::exists(path));
        const QStringList aside = QDir(zqtest::TestDir()).entryList({"r.reg.bad-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile::remove(zqtest::TestDir() + "/" + aside[0]);
    }
}

TEST(RegistryStore, TheMachineStoreIsReadOnly)
{
    zqtest::WriteMachineRegistry("ZQ12 REGISTRY 1\n[SOFTWARE\\ORACLE]\n\"ORACLE_HOME\"=\"/opt/oracle\"\n");
    auto& s = RegistryStore::instance(RegistryStore::LocalMachine);
    EXPECT_EQ(s.value("\\SOFTWARE\\ORACLE", "ORACLE_HOME")->text, QString("/opt/oracle"));
    EXPECT_THROW(s.setValue("X", "y", RegValue::fromInteger(1)), zq::RegistryError);
    EXPECT_FALSE(s.deleteKey("SOFTWARE\\ORACLE"));
    EXPECT_FALSE(s.createKey("NEW"));
}
