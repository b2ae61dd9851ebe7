#pragma once
// The settings store: a tree of keys holding typed values (integer, string, binary), kept in
// one human-readable text file and written atomically. It stands in for the system registry:
// the current user's tree is writable, the machine's tree is read-only.
//
// Several running copies of the program share the file. Each store keeps a list of its own
// changes; a write locks the file (SharedLock: a stopped copy's lock is taken over), reads it as
// it is now, applies only those changes and writes it whole, so that no copy erases what another
// saved. A value written back as this copy
// read it (noteRead) is no change of its own: it replaces only what is still stored as it was
// then, so that a value another copy changed since stays.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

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

// A text between double quotes, with "\" escapes for "\", the quote, control characters and
// lone surrogates, so that any text fits on one line and reads back exactly. The settings file
// and the INI files of the work folder use it.
QString QuoteEscaped(const QString& text);
// Reads such a text starting at text[pos] == '"'; pos ends after the closing quote.
bool UnquoteEscaped(const QString& text, qsizetype& pos, QString& out);

// Key paths use "\" between names, with or without a leading "\"; names match without regard to
// case. A name written in double quotes (QuoteEscaped) may hold any character, "\" included.
class RegistryStore {
public:
    enum Root { CurrentUser, LocalMachine };

    // The one store of each root. Files: $ZQ_REGISTRY_FILE (current user, default in the user's
    // configuration folder) and $ZQ_MACHINE_REGISTRY_FILE (machine, default /etc/zequora/machine.reg).
    static RegistryStore& instance(Root root);
    // Drops both stores so that the next use reads the files again (tests switch files with it).
    static void resetAll();
    // Writes what the stores still hold, reporting a failure (flushOrReport).
    static void flushAll() noexcept;

    RegistryStore(const QString& filePath, bool readOnly);
    ~RegistryStore();

    QString filePath() const { return path_; }
    bool readOnly() const { return readOnly_; }
    // False when the file exists but could not be read: the store runs on defaults in memory
    // and never writes, so that the file stays as it is.
    bool saving() const { return saving_; }
    // Non-empty once after a file that could not be read; cleared by takeLoadWarning.
    QString takeLoadWarning();

    bool keyExists(const QString& key) const;
    bool createKey(const QString& key);             // false on a read-only store
    bool deleteKey(const QString& key);             // the key with everything under it
    QStringList keyNames(const QString& key) const; // sorted, as stored
    QStringList valueNames(const QString& key) const;
    std::optional<RegValue> value(const QString& key, const QString& name) const;
    void setValue(const QString& key, const QString& name, const RegValue& value); // creates the key
    bool deleteValue(const QString& key, const QString& name);
    // The value the program took from key\name (the stored one, or its default when none could
    // be read): setting it back later is no change of this copy's.
    void noteRead(const QString& key, const QString& name, const RegValue& taken);

    // Reads what other copies of the program saved since, this store's own changes kept on top:
    // before a new key name is chosen, so that two copies do not choose the same. A file that
    // cannot be read now leaves the store as it is.
    void refresh();
    // Writes this store's changes since the last write into the file as it is now, unless they
    // leave it as it is; raises RegistryError on failure (the changes stay for the next write).
    // A change that a write could not take in is tied to the moment it was made: each value's
    // change to the value the file held then, a key's deletion to the values this copy had read
    // under it and those the file held then. From then on it goes in only over those, so that it
    // wins over every older write and undoes no newer one of another copy.
    // When the program ends (SharedLock::ending) and the lock is not taken by its deadline, the
    // changes are kept beside the file (keptFile) so tied. The next start takes them in as its
    // own, in the order they were kept, to write them with its first write.
    void flush();
    // flush for the places where nothing could catch the error (destructors, the end of the
    // program): a failure goes to the write-failure handler, once for the same failure.
    void flushOrReport() noexcept;
    // Shows a failure that no caller can catch; without a handler it goes to the log.
    static void setWriteFailureHandler(std::function<void(const QString&)> handler);

    // Where a copy ending while the file was locked keeps its changes.
    QString keptFile() const;

    // The file format, public so that tests and imports can use it directly.
    struct Key;
    static QByteArray serialize(const Key& root);
    static std::unique_ptr<Key> parse(const QByteArray& text, QString* error);

private:
    struct Change {
        // SetIfUnchanged: the value as this copy read it, set only where the file still holds
        // what was read then (expected; none when the value was missing).
        enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue, SetIfUnchanged } kind;
        QStringList path;
        QString name;
        RegValue value;
        std::optional<RegValue> expected;
        // Tied to the moment it was made (a write could not take it in, or a copy that ended kept
        // it): a value's change applies only where the file holds expected, the value the file
        // held then; a key's deletion deletes only the values under it that read (this copy's
        // view when it deleted it) or seen (the file then) hold. A kept file of an earlier version
        // names none (baseKnown false): its value goes only where the file has none, and it
        // deletes none.
        bool kept = false;
        bool baseKnown = false;
        std::shared_ptr<const Key> read = nullptr, seen = nullptr;
    };
    // The entries (readKey) of the values that kept changes set in one run of changes.
    using KeptWrites = std::set<QString>;
    // What the program took from a value and what was stored when it did.
    struct Read {
        RegValue taken;
        std::optional<RegValue> stored;
    };
    static void apply(Key& root, const Change& change, KeptWrites& keptWrites);
    static void applyAll(Key& root, const std::vector<Change>& changes);
    void change(Change c);
    void load();
    std::unique_ptr<Key> readCurrent(QString* failure, QByteArray* bytes = nullptr);
    QString moveAside(const QString& error);
    void tieToNow();
    void keepChanges();
    void takeKeptChanges();

    QString path_;
    bool readOnly_;
    bool saving_ = true;
    QString loadWarning_;
    QString lastFailure_; // thrown or reported since the last good write
    std::unique_ptr<Key> root_;
    std::unique_ptr<Key> base_; // the file as this copy last read or wrote it
    std::vector<Change> changes_;
    std::map<QString, Read> reads_; // by readKey
    QStringList taken_;             // the kept files of ended copies, removed once written
};

struct RegistryStore::Key {
    struct Entry {
        QString name;
        RegValue value;
        // The file's line of a value whose text was no valid UTF-8: written back as read while
        // the value stays unchanged, so that nothing is replaced by a guess.
        QByteArray rawLine;
    };
    QString name;
    std::map<QString, std::unique_ptr<Key>> keys; // by upper-cased name
    std::map<QString, Entry> values;              // by upper-cased name
};

} // namespace zq
