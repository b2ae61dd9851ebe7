/*
 * Gives typed access to a tree of keys and values held by a registry store, plus password handling
 * on top of it. An object opens one key, and value calls then work on that key through the private
 * read and write, which check that a key is open and that the kind fits. Changes reach the
 * settings file when the key closes, unless a living TDeferRegistryWrites postpones that to its
 * own end. The Get calls also note what they returned, and the password calls keep a process-wide
 * map of what was read, so that a later write can be compared with it. The rest converts dates,
 * currencies and the scrambled password text.
 */
#include "core/zqreg.h"

#include "platform/secretstore.h"
#include "platform/textcodec.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

TzqRegistry* AppRegistry = nullptr;
int WindowsMajorVersion = 10;
// Null until a handler is installed. WritePassword tests it first, and its one-time notice is not
// used up while this is null.
void (*SecretStoreUnavailable)() = nullptr;

namespace {

// The number of living TDeferRegistryWrites objects; closing a key flushes just when it is 0. It
// is a plain int without a lock, so holders and key closes belong on one thread.
int g_deferredWrites = 0;

const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));

// Fixed little-endian order, so the stored bytes do not depend on the machine. ReadFloat is the
// inverse.
QByteArray doubleBytes(double d)
{
    QByteArray b(8, '\0');
    qToLittleEndian(d, b.data());
    return b;
}

// A currency is a 64-bit integer of ten-thousandths.
QByteArray currencyBytes(double value)
{
    // Rounds to the nearest ten-thousandth: 2.5 becomes the integer 25000, which ReadCurrency
    // divides back to 2.5.
    QByteArray b(8, '\0');
    qToLittleEndian(qint64(std::llround(value * 10000.0)), b.data());
    return b;
}

} // namespace

// Whole days plus the part of the day, in local time. 31 December 1899 06:00 gives 1.25; 29
// December 1899 06:00 is day -1 and gives -1 - 0.25 = -1.25. An invalid date-time gives 0, which
// reads back as midnight of the epoch.
double DateTimeToDouble(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const qint64 days = kEpoch.date().daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the original format does.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DoubleToDateTime(double days)
{
    // Truncation towards zero, not floor, matches the way negative values are built: -1.25 splits
    // into day -1 and 0.25, so 29 December 1899 06:00. Floor would give day -2.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = kEpoch.date().addDays(qint64(whole));
    const QTime time = QTime(0, 0).addMSecs(int(std::llround(fraction * 86400000.0)) % 86400000);
    return QDateTime(date, time);
}

QString RegKeyName(const QString& name)
{
    // A "\" inside a name would otherwise split it into several key levels, or make it absolute
    // for resolve. Names that begin with a quote are quoted as well, so that a plain name cannot
    // be mistaken for a quoted one.
    const bool plain = !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('"'));
    return plain ? name : zq::QuoteEscaped(name);
}

TzqRegistry::TzqRegistry(TRootKey root) : root_(root) {}

TzqRegistry::~TzqRegistry()
{
    // A destructor must not let an exception out, so the reporting close is used instead of
    // CloseKey.
    CloseKeyOrReport();
}

void TzqRegistry::CloseKeyOrReport() noexcept
{
    if (!open_)
        return;
    // Marked closed before the flush, so a second close does nothing.
    open_ = false;
    current_.clear();
    if (g_deferredWrites == 0)
        store().flushOrReport();
}

TDeferRegistryWrites::TDeferRegistryWrites()
{
    ++g_deferredWrites;
}

TDeferRegistryWrites::~TDeferRegistryWrites()
{
    // Nested holders just count down; the last one to end writes for all of them, whichever
    // registry objects closed keys meanwhile.
    if (--g_deferredWrites == 0)
        zq::RegistryStore::flushAll();
}

zq::RegistryStore& TzqRegistry::store() const
{
    return zq::RegistryStore::instance(root_ == HKEY_CURRENT_USER ? zq::RegistryStore::CurrentUser
                                                                  : zq::RegistryStore::LocalMachine);
}

QString TzqRegistry::resolve(const QString& key) const
{
    // With no key open there is nothing to be relative to, so the key is passed on as given. With
    // "\A" open, "B" becomes "\A\B".
    if (key.startsWith(QLatin1Char('\\')) || !open_)
        return key;
    return current_ + QLatin1Char('\\') + key;
}

TCloseKeyAtEnd::~TCloseKeyAtEnd() noexcept(false)
{
    // Compares with the count taken at construction instead of testing for zero: an object built
    // while another error is already unwinding starts at 1, and if its own scope ends normally the
    // count is still 1, so a write error can still be thrown.
    if (std::uncaught_exceptions() == errors_) {
        reg_.CloseKey();
        return;
    }
    // The error already on its way is the one the caller reports; a failed write goes to the
    // user by itself.
    reg_.CloseKeyOrReport();
}

bool TzqRegistry::OpenKey(const QString& key, bool canCreate)
{
    // Resolved before CloseKey clears current_, because a relative key depends on it. When the key
    // is missing and not created, the function returns with the earlier key still open.
    const QString path = resolve(key);
    auto& s = store();
    if (!s.keyExists(path) && (!canCreate || !s.createKey(path)))
        return false;
    // May flush the earlier key and throw; then no key is open and the new one has not been taken.
    CloseKey();
    current_ = path;
    open_ = true;
    readOnly_ = s.readOnly();
    return true;
}

bool TzqRegistry::OpenKeyReadOnly(const QString& key)
{
    const QString path = resolve(key);
    if (!store().keyExists(path))
        return false;
    CloseKey();
    current_ = path;
    open_ = true;
    // Makes write throw and DeleteValue return false for this key, even if the store itself can be
    // written.
    readOnly_ = true;
    return true;
}

void TzqRegistry::CloseKey()
{
    if (!open_)
        return;
    // The state is cleared before the flush. If the flush throws, the object is already closed and
    // its destructor does not try the same close again.
    open_ = false;
    current_.clear();
    if (g_deferredWrites == 0)
        store().flush();
}

void TzqRegistry::Refresh()
{
    store().refresh();
}

bool TzqRegistry::KeyExists(const QString& key) const
{
    return store().keyExists(resolve(key));
}

bool TzqRegistry::DeleteKey(const QString& key)
{
    return store().deleteKey(resolve(key));
}

bool TzqRegistry::ValueExists(const QString& name) const
{
    return open_ && store().value(current_, name).has_value();
}

bool TzqRegistry::DeleteValue(const QString& name)
{
    return open_ && !readOnly_ && store().deleteValue(current_, name);
}

QStringList TzqRegistry::GetKeyNames() const
{
    return open_ ? store().keyNames(current_) : QStringList();
}

QStringList TzqRegistry::GetValueNames() const
{
    return open_ ? store().valueNames(current_) : QStringList();
}

void TzqRegistry::write(const QString& name, const zq::RegValue& value)
{
    // The one gate for all typed writes, so none of them needs its own check.
    if (!open_ || readOnly_)
        throw ERegistryException(QStringLiteral("无法写入值“%1”。").arg(name));
    store().setValue(current_, name, value);
}

zq::RegValue TzqRegistry::read(const QString& name, zq::RegValue::Kind kind) const
{
    if (!open_)
        throw ERegistryException(QStringLiteral("无法读取值“%1”。").arg(name));
    auto v = store().value(current_, name);
    // No conversion between kinds: a string "5" read as an integer raises the error, and the Get
    // calls turn that into their default.
    if (!v || v->kind != kind)
        throw ERegistryException(QStringLiteral("值“%1”的类型不对。").arg(name));
    return *v;
}

// A boolean has no kind of its own. It is kept as integer 1 or 0, and ReadBool takes any other
// nonzero integer as true too.
void TzqRegistry::WriteBool(const QString& name, bool value) { write(name, zq::RegValue::fromInteger(value ? 1 : 0)); }
void TzqRegistry::WriteInteger(const QString& name, int value) { write(name, zq::RegValue::fromInteger(value)); }
void TzqRegistry::WriteString(const QString& name, const QString& value) { write(name, zq::RegValue::fromString(value)); }
void TzqRegistry::WriteFloat(const QString& name, double value) { write(name, zq::RegValue::fromBinary(doubleBytes(value))); }
void TzqRegistry::WriteBinaryData(const QString& name, const QByteArray& value) { write(name, zq::RegValue::fromBinary(value)); }

void TzqRegistry::WriteCurrency(const QString& name, double value)
{
    write(name, zq::RegValue::fromBinary(currencyBytes(value)));
}

void TzqRegistry::WriteDateTime(const QString& name, const QDateTime& value)
{
    WriteFloat(name, DateTimeToDouble(value));
}

bool TzqRegistry::ReadBool(const QString& name) const { return read(name, zq::RegValue::Integer).integer != 0; }
int TzqRegistry::ReadInteger(const QString& name) const { return read(name, zq::RegValue::Integer).integer; }
QString TzqRegistry::ReadString(const QString& name) const { return read(name, zq::RegValue::String).text; }
QByteArray TzqRegistry::ReadBinaryData(const QString& name) const { return read(name, zq::RegValue::Binary).bytes; }

double TzqRegistry::ReadFloat(const QString& name) const
{
    const QByteArray b = ReadBinaryData(name);
    // The length must be checked before decoding, which reads 8 bytes whatever the array holds. A
    // double, a date-time and a currency are all 8 binary bytes, so this cannot tell them apart:
    // read with the type that wrote.
    if (b.size() != 8)
        throw ERegistryException(QStringLiteral("值“%1”的类型不对。").arg(name));
    return qFromLittleEndian<double>(b.constData());
}

double TzqRegistry::ReadCurrency(const QString& name) const
{
    const QByteArray b = ReadBinaryData(name);
    if (b.size() != 8)
        throw ERegistryException(QStringLiteral("值“%1”的类型不对。").arg(name));
    return double(qFromLittleEndian<qint64>(b.constData())) / 10000.0;
}

QDateTime TzqRegistry::ReadDateTime(const QString& name) const
{
    return DoubleToDateTime(ReadFloat(name));
}

void TzqRegistry::noteRead(const QString& name, const zq::RegValue& taken) const
{
    if (open_)
        store().noteRead(current_, name, taken);
}

// The read that never fails; what it gives is noted as read (in the form its write takes), so
// that writing it back unchanged changes nothing another copy saved since.
template <typename T, typename F, typename E>
T TzqRegistry::readOr(const QString& name, F&& read, const T& defaultValue, E&& encode) const
{
    // Stays in place when the read raises ERegistryException; other exceptions pass through.
    T v = defaultValue;
    try {
        v = read();
    } catch (const ERegistryException&) {
    }
    // The default is noted as well: GetInteger with default 5 on a missing value notes integer 5.
    // The encoder passed in must give the same kind and bytes as the matching Write method, or an
    // unchanged value would look changed.
    noteRead(name, encode(v));
    return v;
}

bool TzqRegistry::GetBool(const QString& name, bool d) const
{
    // A stored 7 reads as true and is noted as 1, which is what WriteBool would write for it.
    return readOr(name, [&] { return ReadBool(name); }, d, [](bool v) { return zq::RegValue::fromInteger(v ? 1 : 0); });
}

int TzqRegistry::GetInteger(const QString& name, int d) const
{
    return readOr(name, [&] { return ReadInteger(name); }, d, [](int v) { return zq::RegValue::fromInteger(v); });
}

QString TzqRegistry::GetString(const QString& name, const QString& d) const
{
    return readOr(name, [&] { return ReadString(name); }, d, [](const QString& v) { return zq::RegValue::fromString(v); });
}

double TzqRegistry::GetFloat(const QString& name, double d) const
{
    return readOr(name, [&] { return ReadFloat(name); }, d,
                  [](double v) { return zq::RegValue::fromBinary(doubleBytes(v)); });
}

double TzqRegistry::GetCurrency(const QString& name, double d) const
{
    return readOr(name, [&] { return ReadCurrency(name); }, d,
                  [](double v) { return zq::RegValue::fromBinary(currencyBytes(v)); });
}

// Both return the full date-time; neither the time nor the date part is cut off.
QDateTime TzqRegistry::GetDate(const QString& name, const QDateTime& d) const { return GetDateTime(name, d); }
QDateTime TzqRegistry::GetTime(const QString& name, const QDateTime& d) const { return GetDateTime(name, d); }
QDateTime TzqRegistry::GetDateTime(const QString& name, const QDateTime& d) const
{
    return readOr(name, [&] { return ReadDateTime(name); }, d,
                  [](const QDateTime& v) { return zq::RegValue::fromBinary(doubleBytes(DateTimeToDouble(v))); });
}

namespace {

// The passwords as this process read them, by secret key; no value when the secret store did
// not answer. A save writes only what differs, so that a locked or absent secret service never
// costs a saved password.
std::map<QString, std::optional<QString>> g_passwordsRead;

} // namespace

void ForgetPasswordsRead()
{
    // With no entry left, the next WritePassword for a key skips its comparison and goes to the
    // secret store.
    g_passwordsRead.clear();
}

// Needs an open, writable key: current_ is part of the secret's key, and the secret store is
// changed before WriteString makes its check.
void TzqRegistry::WritePassword(const QString& name, const QString& password)
{
    const QString key = current_ + QLatin1Char('\\') + name;
    if (auto it = g_passwordsRead.find(key); it != g_passwordsRead.end()) {
        const std::optional<QString> read = it->second;
        // Read "abc" and given "abc": nothing to do. Given "" after "abc": go on and remove it.
        // Not read (no value) and given "": leave the kept one alone. Not read and given "x":
        // store it.
        if (read ? *read == password : password.isEmpty())
            return; // unchanged, or not read and not typed anew
        // The note is out of date from here on, so later writes go through until ReadPassword
        // notes the password again.
        g_passwordsRead.erase(it);
    }
    // Only now: the store's first use loads the secret service's module.
    auto& secrets = zq::SecretStore::instance();
    if (password.isEmpty()) {
        secrets.remove(key);
        // An existing empty value lets ReadPassword answer without asking the secret service.
        WriteString(name, QString());
        return;
    }
    // The marker is written after the secret store has accepted the password, so it does not
    // announce one that was refused.
    if (secrets.write(key, password)) {
        WriteString(name, kSecretMarker);
        return;
    }
    // Replaces a marker from an earlier save, so that the next read gives an empty password and
    // not an older one.
    WriteString(name, QString());
    static bool told = false;
    if (!told && SecretStoreUnavailable) {
        told = true;
        SecretStoreUnavailable();
    }
}

void TzqRegistry::DeletePassword(const QString& name)
{
    const QString key = current_ + QLatin1Char('\\') + name;
    // Unlike WritePassword with an empty text, this does not consult the note, which would keep a
    // password that could not be read.
    g_passwordsRead.erase(key);
    zq::SecretStore::instance().remove(key);
    WriteString(name, QString());
}

QString TzqRegistry::ReadPassword(const QString& name) const
{
    const QString stored = GetString(name, QString());
    const QString key = current_ + QLatin1Char('\\') + name;
    if (stored != kSecretMarker) {
        // None kept: saving it still empty asks nothing of the secret service (a call over the
        // session bus for each password at every exit). A missing value is still written at the
        // save, and any other text cleared.
        if (stored.isEmpty() && ValueExists(name))
            g_passwordsRead[key] = std::nullopt;
        return QString();
    }
    const std::optional<QString> password = zq::SecretStore::instance().read(key);
    // No answer is noted as no value although the caller gets an empty text. Saving that empty
    // text back is then recognized and leaves the kept password alone.
    g_passwordsRead[key] = password;
    return password.value_or(QString());
}

// ---- the scrambled form of earlier versions ----

namespace {

// The order of the symbols is part of the text format; changing it makes existing texts decode
// differently.
const char kScrambleTable[] = "Q7eK2xM9bT4wZ6pR"; // 16 distinct printable symbols

int tablePosition(char c) // 1-based, 0 when not in the table
{
    const char* p = std::strchr(kScrambleTable, c);
    // strchr also finds the terminating zero, so c itself is tested to keep a zero character from
    // counting as a symbol.
    return (p && c) ? int(p - kScrambleTable) + 1 : 0;
}

} // namespace

// Splits each byte into two half-bytes, shifted by a random k and the byte's place, and writes the
// high halves backwards in front of the low halves. n bytes give 2n + 4 symbols, so passwords of
// up to 64 bytes all give 132.
QString EncodePassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    QByteArray bytes = zq::AnsiEncode(password);
    if (bytes.size() < 64)
        bytes.append(QByteArray(64 - bytes.size(), ' '));
    auto* rng = QRandomGenerator::global();
    auto symbol = [](int index) { return kScrambleTable[index & 15]; };
    const int k = int(rng->bounded(1, 17));
    QByteArray front, back;
    // k, from 1 to 16, is kept as the symbol at position k, where it ends the first half of the
    // text. The symbol after it, and those added at both ends after the loop, are random filler
    // that decoding skips.
    back.append(symbol(k - 1));
    back.append(symbol(int(rng->bounded(16))));
    for (int i = 1; i <= bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i - 1]);
        // For byte 0x41 with k = 3 and i = 1, the high half 4 takes index 8 and the low half 1
        // takes index 5.
        front.prepend(symbol((b >> 4) + k + i));
        back.append(symbol((b & 15) + k + i));
    }
    front.prepend(symbol(int(rng->bounded(16))));
    back.append(symbol(int(rng->bounded(16))));
    return QString::fromLatin1(front + back);
}

QString DecodePassword(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QByteArray t = text.toLatin1();
    const int h = int(t.size() / 2);
    if (h < 1)
        return QString();
    const int k = tablePosition(t[h - 1]);
    if (k == 0)
        return QString();
    QByteArray bytes;
    // Walks outwards from the middle, high halves to the left and low halves to the right. The
    // filler leaves h - 2 bytes. One symbol outside the table makes the whole result empty.
    for (int i = 1; i <= h - 2; ++i) {
        const int hp = tablePosition(t[h - i - 1]);
        const int lp = h + i < t.size() ? tablePosition(t[h + i]) : 0;
        if (hp == 0 || lp == 0)
            return QString();
        // Adding 4095, which is -1 modulo 16, undoes the 1-based position and keeps the dividend
        // from going negative at ordinary lengths. Positions 9 and 6 with k = 3 and i = 1 give
        // 4100 % 16 = 4 and 4097 % 16 = 1, so 0x41 again.
        bytes.append(char((hp - k - i + 4095) % 16 * 16 + (lp - k - i + 4095) % 16));
    }
    // Drop the padding: blanks and control characters at both ends.
    int from = 0, to = bytes.size();
    // The unsigned cast keeps bytes from 0x80 up, which could be negative as char, from being cut
    // as control characters. Blanks at the ends of the password itself are dropped too.
    while (from < to && static_cast<unsigned char>(bytes[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(bytes[to - 1]) <= ' ')
        --to;
    return zq::AnsiDecode(bytes.mid(from, to - from));
}

bool IsVistaOrLater(bool orLater)
{
    // With false the test is for exactly version 6, so at the default of 10 true gives true and
    // false gives false.
    return orLater ? WindowsMajorVersion >= 6 : WindowsMajorVersion == 6;
}
