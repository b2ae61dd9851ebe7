#pragma once
// The settings store: a tree of keys holding typed values (integer, string, binary), kept in
// one human-readable text file and written atomically. It stands in for the system registry:
// the current user's tree is writable, the machine's tree is read-only.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zq {

struct RegValue {
    enum Kind { String, Integer, Binary };
    Kind kind = String;
    QString text;       // String
    qint32 integer = 0; // Integer (a 32-bit DWORD)
    QByteArray bytes;   // Binary

    static RegValue fromString(const QString& s) { RegValue v; v.kind = String; v.text = s; return v; }
    static RegValue fromInteger(qint32 i) { RegValue v; v.kind = Integer; v.integer = i; return v; }
    static RegValue fromBinary(const QByteArray& b) { RegValue v; v.kind = Binary; v.bytes = b; return v; }
    bool operator==(const RegValue& o) const = default;
};

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Key paths use "\" between names, with or without a leading "\"; names match without regard to case.
class RegistryStore {
public:
    enum Root { CurrentUser, LocalMachine };

    // The one store of each root. Files: $ZQ_REGISTRY_FILE (current user, default in the user's
    // configuration folder) and $ZQ_MACHINE_REGISTRY_FILE (machine, default /etc/zequora/machine.reg).
    static RegistryStore& instance(Root root);
    // Drops both stores so that the next use reads the files again (tests switch files with it).
    static void resetAll();

    RegistryStore(const QString& filePath, bool readOnly);
    ~RegistryStore();

    QString filePath() const { return path_; }
    bool readOnly() const { return readOnly_; }
    // Non-empty once after a file that could not be read was moved aside; cleared by takeLoadWarning.
    QString takeLoadWarning();

    bool keyExists(const QString& key) const;
    bool createKey(const QString& key);             // false on a read-only store
    bool deleteKey(const QString& key);             // the key with everything under it
    QStringList keyNames(const QString& key) const; // sorted, as stored
    QStringList valueNames(const QString& key) const;
    std::optional<RegValue> value(const QString& key, const QString& name) const;
    void setValue(const QString& key, const QString& name, const RegValue& value); // creates the key
    bool deleteValue(const QString& key, const QString& name);

    // Writes the file when something changed since the last write; raises RegistryError on failure.
    void flush();

    // The file format, public so that tests and imports can use it directly.
    struct Key;
    static QString serialize(const Key& root);
    static std::unique_ptr<Key> parse(const QString& text, QString* error);

private:
    Key* find(const QString& key) const;
    Key* findOrCreate(const QString& key);
    void load();

    QString path_;
    bool readOnly_;
    bool dirty_ = false;
    QString loadWarning_;
    std::unique_ptr<Key> root_;
};

struct RegistryStore::Key {
    QString name;
    std::map<QString, std::unique_ptr<Key>> keys;               // by upper-cased name
    std::map<QString, std::pair<QString, RegValue>> values;     // by upper-cased name: (name, value)
};

} // namespace zq
