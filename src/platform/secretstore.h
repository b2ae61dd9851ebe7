#pragma once
// Where the program keeps passwords: the desktop's secret service, never the settings file.
// Tests put an in-memory store in its place.

#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace zq {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when no secret service answered; nothing is stored then.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;

    // The desktop's secret service (platform/keychainmodule, loaded here at the first call); without
    // that module a store that keeps nothing, as on a desktop without a secret service.
    static SecretStore& instance();
    static void setInstance(std::unique_ptr<SecretStore> store);
};

class MemorySecretStore : public SecretStore {
public:
    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override;
    bool available = true; // tests switch it off to act as a desktop without a secret service
    std::map<QString, QString> secrets;
};

} // namespace zq
