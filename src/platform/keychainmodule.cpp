// The module of the desktop's secret service (QtKeychain, service name "Zequora ZQ12"): loaded
// by the first password read or written, so that no start of the program pays for the client.

#include "platform/secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Zequora ZQ12");

// QtKeychain answers asynchronously; the callers want an answer now.
void runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class KeychainSecretStore : public zq::SecretStore {
public:
    bool write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(key);
        job.setTextData(secret);
        runJob(job);
        return job.error() == QKeychain::NoError;
    }

    std::optional<QString> read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(key);
        runJob(job);
        if (job.error() != QKeychain::NoError)
            return std::nullopt;
        return job.textData();
    }

    void remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(key);
        runJob(job);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT zq::SecretStore* zqCreateKeychainStore()
{
    return new KeychainSecretStore;
}
