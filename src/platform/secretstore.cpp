/*
 * Picks one store for the whole process on first use and hands it out by reference, with the
 * in-memory store as fallback when the module gives no factory.
 */
#include "platform/secretstore.h"

#include "platform/zqmodule.h"

#include <QtGlobal>

namespace zq {

namespace {

std::unique_ptr<SecretStore> g_store;

} // namespace

SecretStore& SecretStore::instance()
{
    if (!g_store) {
        QString error;
        auto create = reinterpret_cast<SecretStore* (*)()>(
            ModuleEntry(QStringLiteral(ZQ_KEYCHAIN_MODULE), "zqCreateKeychainStore", &error));
        if (create) {
            g_store.reset(create());
        } else {
            qWarning("secret service module: %s", qPrintable(error));
            auto none = std::make_unique<MemorySecretStore>();
            // Kept in g_store like a real store, so later calls do not try the module again.
            none->available = false;
            g_store = std::move(none);
        }
    }
    return *g_store;
}

void SecretStore::setInstance(std::unique_ptr<SecretStore> store)
{
    // Destroys the former store, ending references instance() gave out; after null, the next
    // instance() loads the module anew.
    g_store = std::move(store);
}

bool MemorySecretStore::write(const QString& key, const QString& secret)
{
    if (!available)
        return false;
    secrets[key] = secret;
    return true;
}

std::optional<QString> MemorySecretStore::read(const QString& key)
{
    auto it = secrets.find(key);
    // Entries outlast a spell of being unavailable: they are only hidden here, not erased.
    if (!available || it == secrets.end())
        return std::nullopt;
    return it->second;
}

void MemorySecretStore::remove(const QString& key)
{
    secrets.erase(key);
}

} // namespace zq
