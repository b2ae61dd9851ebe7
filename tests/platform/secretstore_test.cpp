// The secret store loads the desktop's secret service from its module beside the program; without
// the module it keeps nothing and says so, as on a desktop without a secret service.

#include "platform/secretstore.h"
#include "platform/zqmodule.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

TEST(SecretStore, TheServiceComesFromItsModuleAndAMissingModuleKeepsNothing)
{
    auto restore = qScopeGuard([] { zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>()); });

    // The module beside the test program gives the store; it is not asked anything here (that
    // would need a desktop's secret service).
    zq::SecretStore::setInstance(nullptr);
    EXPECT_EQ(dynamic_cast<zq::MemorySecretStore*>(&zq::SecretStore::instance()), nullptr);

    QTemporaryDir empty;
    const QString programDir = std::exchange(zq::ModuleDir(), empty.path());
    auto back = qScopeGuard([&] { zq::ModuleDir() = programDir; });
    zq::SecretStore::setInstance(nullptr);
    zq::SecretStore& none = zq::SecretStore::instance();
    EXPECT_FALSE(none.write("DB001\\Password", "tiger"));
    EXPECT_FALSE(none.read("DB001\\Password").has_value());
    none.remove("DB001\\Password");
    EXPECT_EQ(&zq::SecretStore::instance(), &none);
}

TEST(Modules, AMissingModuleOrEntryIsNamedWithItsReason)
{
    QString error;
    EXPECT_EQ(zq::ModuleEntry("libzqnosuchmodule.so", "zqCreate", &error), nullptr);
    EXPECT_TRUE(error.contains("libzqnosuchmodule.so")) << error.toStdString();
    error.clear();
    EXPECT_EQ(zq::ModuleEntry("libzqkeychain.so", "zqNoSuchEntry", &error), nullptr);
    EXPECT_TRUE(error.contains("zqNoSuchEntry")) << error.toStdString();
}
