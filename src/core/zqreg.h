#pragma once
// Registry access for the whole program: TzqRegistry adds reads that take a default and never
// fail; AppRegistry is the one instance on the current user's tree. Passwords are kept by the
// secret store, never in the settings file.

#include "platform/registrystore.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <exception>

enum TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The root of every setting of the program.
inline const QString kRegRoot = QStringLiteral("\\Software\\Halvreth\\ZQ12");

using ERegistryException = zq::RegistryError;

class TzqRegistry {
public:
    explicit TzqRegistry(TRootKey root = HKEY_CURRENT_USER);
    ~TzqRegistry();
    TzqRegistry(const TzqRegistry&) = delete;
    TzqRegistry& operator=(const TzqRegistry&) = delete;

    TRootKey RootKey() const { return root_; }
    QString CurrentPath() const { return current_; }

    // A key beginning with "\" is absolute, any other is relative to the current key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    // Closing writes what changed to the settings file.
    void CloseKey();
    // CloseKey where no caller could catch a write error: it goes to the user by itself.
    void CloseKeyOrReport() noexcept;
    bool KeyExists(const QString& key) const;
    // Takes in what other running copies of the program saved since (before choosing a new key
    // name, so that two copies do not choose the same).
    void Refresh();
    bool DeleteKey(const QString& key);
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    // Writes raise ERegistryException when no key is open or the store is read-only.
    void WriteBool(const QString& name, bool value);
    void WriteInteger(const QString& name, int value);
    void WriteString(const QString& name, const QString& value);
    void WriteFloat(const QString& name, double value);
    void WriteCurrency(const QString& name, double value);
    void WriteDateTime(const QString& name, const QDateTime& value);
    void WriteDate(const QString& name, const QDateTime& value) { WriteDateTime(name, value); }
    void WriteTime(const QString& name, const QDateTime& value) { WriteDateTime(name, value); }
    void WriteBinaryData(const QString& name, const QByteArray& value);

    // Reads raise ERegistryException for a missing value or one of another kind.
    bool ReadBool(const QString& name) const;
    int ReadInteger(const QString& name) const;
    QString ReadString(const QString& name) const;
    double ReadFloat(const QString& name) const;
    double ReadCurrency(const QString& name) const;
    QDateTime ReadDateTime(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;

    // The reads that never fail: anything wrong gives the default. What they give is this copy's
    // view of the value: writing it back unchanged keeps what another running copy saved since.
    bool GetBool(const QString& name, bool defaultValue) const;
    int GetInteger(const QString& name, int defaultValue) const;
    // The default only when the value is missing or unreadable: a value stored empty reads as
    // empty, so that a user can keep a setting empty.
    QString GetString(const QString& name, const QString& defaultValue) const;
    double GetFloat(const QString& name, double defaultValue) const;
    double GetCurrency(const QString& name, double defaultValue) const;
    QDateTime GetDate(const QString& name, const QDateTime& defaultValue) const;
    QDateTime GetTime(const QString& name, const QDateTime& defaultValue) const;
    QDateTime GetDateTime(const QString& name, const QDateTime& defaultValue) const;

    // A password under the open key: the secret store keeps it, the value holds only a marker.
    // Where no secret service answers the password is not kept (and the user is told once).
    // A password read before is written only when it changed, and one that could not be read
    // (an empty read) is left alone unless a new one is given.
    void WritePassword(const QString& name, const QString& password);
    QString ReadPassword(const QString& name) const;
    // Removes the password and its marker whatever was read: the logon it belongs to is deleted.
    void DeletePassword(const QString& name);

private:
    zq::RegistryStore& store() const;
    zq::RegValue read(const QString& name, zq::RegValue::Kind kind) const;
    void noteRead(const QString& name, const zq::RegValue& taken) const;
    template <typename T, typename F, typename E>
    T readOr(const QString& name, F&& read, const T& defaultValue, E&& encode) const;
    void write(const QString& name, const zq::RegValue& value);
    QString resolve(const QString& key) const;

    TRootKey root_;
    QString current_;
    bool open_ = false;
    bool readOnly_ = false;
};

// Holds back the settings writes that closing keys makes until the outermost holder ends, which
// writes what changed once: a start writes nothing before the main window first paints and its
// first logon is over, each user action's event writes once when it has been handled (the
// application object holds one), and the saves at close make one write. Explicit flushes of the
// store still write at once.
class TDeferRegistryWrites {
public:
    TDeferRegistryWrites();
    ~TDeferRegistryWrites();
    TDeferRegistryWrites(const TDeferRegistryWrites&) = delete;
    TDeferRegistryWrites& operator=(const TDeferRegistryWrites&) = delete;
};

// Closes the open key of a registry object when the scope ends. A write error of the close
// reaches the caller, unless the scope already ends through another error.
class TCloseKeyAtEnd {
public:
    explicit TCloseKeyAtEnd(TzqRegistry& reg) : reg_(reg), errors_(std::uncaught_exceptions()) {}
    ~TCloseKeyAtEnd() noexcept(false);
    TCloseKeyAtEnd(const TCloseKeyAtEnd&) = delete;
    TCloseKeyAtEnd& operator=(const TCloseKeyAtEnd&) = delete;

private:
    TzqRegistry& reg_;
    int errors_;
};

// A name of one key for a key path, whatever it holds (a database name may be a whole connect
// descriptor): names holding "\" or beginning with a double quote are written quoted.
QString RegKeyName(const QString& name);

// The process-wide registry object on HKEY_CURRENT_USER.
extern TzqRegistry* AppRegistry;

// A date-time as the registry keeps it: a double of days since 30 December 1899.
double DateTimeToDouble(const QDateTime& value);
QDateTime DoubleToDateTime(double days);

// The scrambled form in which earlier versions kept passwords. Only read (imports of old
// settings); what this program keeps goes through the secret store.
QString EncodePassword(const QString& password);
QString DecodePassword(const QString& text);

// The marker a password value holds when the secret store has the password.
inline const QString kSecretMarker = QStringLiteral("<secret-store>");

// Forgets which passwords were read (a new set of settings is in use).
void ForgetPasswordsRead();

// Told once per process when a password could not be kept; the main window shows it.
extern void (*SecretStoreUnavailable)();

// The Windows version test of the message dialogs and the object list. There is no Windows
// here: the platform counts as a current one (major version 10).
extern int WindowsMajorVersion;
bool IsVistaOrLater(bool orLater);
