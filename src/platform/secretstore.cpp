#include "platform/secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace zq {

namespace {

const QString kService = QStringLiteral("Zequora ZQ12");
std::unique_ptr<SecretStore> g_store;

// QtKeychain answers asynchronously; the callers want an answer now.
void runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

SecretStore& SecretStore::instance()
{
    if (!g_store)
        g_store = std::make_unique<KeychainSecretStore>();
    return *g_store;
}

void SecretStore::setInstance(std::unique_ptr<SecretStore> store)
{
    g_store = std::move(store);
}

bool KeychainSecretStore::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    runJob(job);
    return job.error() == QKeychain::NoError;
}

std::optional<QString> KeychainSecretStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    runJob(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

void KeychainSecretStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    runJob(job);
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
    if (!available || it == secrets.end())
        return std::nullopt;
    return it->second;
}

void MemorySecretStore::remove(const QString& key)
{
    secrets.erase(key);
}

} // namespace zq
