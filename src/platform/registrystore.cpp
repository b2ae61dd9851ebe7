#include "platform/registrystore.h"
#include "platform/regularfile.h"
#include "platform/savefile.h"
#include "platform/sharedlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>

namespace zq {

namespace {

// Version 2 writes key names escaped; version 1 files (names raw) are still read.
const char* const kHeader = "ZQ12 REGISTRY 2";
const char* const kHeaderV1 = "ZQ12 REGISTRY 1";
// As deep as the system registry goes. A deeper path is damage: written out, every level repeats
// the whole path, and the tree is freed by recursion.
constexpr qsizetype kMaxKeyDepth = 512;

// The names of a key path: "\" divides them; a name in double quotes (QuoteEscaped) may hold
// anything, "\" included. Strictly (a key line of the file) a quoted name must be well formed;
// otherwise (a path the program gives) a name that does not read as quoted stands as written.
bool readPath(const QString& path, bool strict, QStringList& names)
{
    names.clear();
    qsizetype pos = 0;
    while (pos < path.size()) {
        if (path[pos] == QLatin1Char('\\')) {
            ++pos;
            continue;
        }
        qsizetype end = pos;
        QString name;
        if (path[pos] == QLatin1Char('"') && UnquoteEscaped(path, end, name)
            && (end == path.size() || path[end] == QLatin1Char('\\'))) {
            names << name;
        } else if (strict && path[pos] == QLatin1Char('"')) {
            return false;
        } else {
            end = path.indexOf(QLatin1Char('\\'), pos);
            if (end < 0)
                end = path.size();
            names << path.mid(pos, end - pos);
        }
        pos = end;
    }
    return true;
}

QStringList splitPath(const QString& key)
{
    QStringList names;
    readPath(key, false, names);
    return names;
}

bool isLoneSurrogate(const QString& s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isHighSurrogate())
        return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !s[i - 1].isHighSurrogate();
    return false;
}

// A key name written without quotes: nothing that the key line's syntax or the line split
// would take for its own.
bool isBareName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'\\' || u == u'"' || u == u'[' || u == u']' || c.isSurrogate())
            return false;
    }
    return true;
}

QString keyNameText(const QString& name)
{
    return isBareName(name) ? name : QuoteEscaped(name);
}

// The names of a key line's path (between "[" and "]").
bool parseKeyPath(const QString& path, int version, QStringList& names)
{
    if (version == 1) {
        names = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        return true;
    }
    return readPath(path, true, names);
}

QString valueText(const QString& name, const RegValue& v)
{
    QString out = name.isEmpty() ? QStringLiteral("@") : QuoteEscaped(name);
    out += QLatin1Char('=');
    switch (v.kind) {
    case RegValue::String: out += QuoteEscaped(v.text); break;
    case RegValue::Integer: out += QStringLiteral("dword:%1").arg(quint32(v.integer), 8, 16, QLatin1Char('0')); break;
    case RegValue::Binary: {
        out += QLatin1String("hex:");
        QStringList bytes;
        for (unsigned char b : v.bytes)
            bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
        out += bytes.join(QLatin1Char(','));
        break;
    }
    }
    return out;
}

// path: the key's path as its line writes it, each name written once on the way down.
void writeKey(const RegistryStore::Key& key, const QByteArray& path, QByteArray& out)
{
    if (!path.isEmpty() || !key.values.empty()) {
        out += '[' + (path.isEmpty() ? QByteArray("\\") : path) + "]\n";
        for (const auto& [upper, entry] : key.values)
            out += (entry.rawLine.isNull() ? valueText(entry.name, entry.value).toUtf8() : entry.rawLine) + '\n';
        out += '\n';
    }
    for (const auto& [upper, sub] : key.keys)
        writeKey(*sub, (path.isEmpty() ? QByteArray() : path + '\\') + keyNameText(sub->name).toUtf8(), out);
}

RegistryStore::Key* childOf(RegistryStore::Key* key, const QString& name, bool create)
{
    const QString upper = name.toUpper();
    auto it = key->keys.find(upper);
    if (it != key->keys.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto child = std::make_unique<RegistryStore::Key>();
    child->name = name;
    return key->keys.emplace(upper, std::move(child)).first->second.get();
}

RegistryStore::Key* findIn(RegistryStore::Key* root, const QStringList& names, bool create)
{
    RegistryStore::Key* k = root;
    for (const QString& name : names)
        if (!(k = childOf(k, name, create)))
            return nullptr;
    return k;
}

QString defaultFile(RegistryStore::Root root)
{
    if (root == RegistryStore::LocalMachine) {
        const QString env = qEnvironmentVariable("ZQ_MACHINE_REGISTRY_FILE");
        return env.isEmpty() ? QStringLiteral("/etc/zequora/machine.reg") : env;
    }
    const QString env = qEnvironmentVariable("ZQ_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/zequora/registry.reg");
}

// The entry of a value in the store's record of reads: the upper-cased path, a line feed, the name.
QString readKey(const QStringList& path, const QString& name)
{
    return path.join(QLatin1Char('\\')).toUpper() + QLatin1Char('\n') + name.toUpper();
}

std::optional<RegValue> valueIn(RegistryStore::Key* root, const QStringList& path, const QString& name)
{
    if (const RegistryStore::Key* k = findIn(root, path, false))
        if (auto it = k->values.find(name.toUpper()); it != k->values.end())
            return it->second.value;
    return std::nullopt;
}

// Deletes from key the values that read or seen hold as they are now, and below it the keys that
// read or seen have, as far as that leaves them empty; whether key is empty then.
bool deleteSeen(RegistryStore::Key& key, const RegistryStore::Key* read, const RegistryStore::Key* seen)
{
    const auto holds = [](const RegistryStore::Key* in, const QString& upper, const RegValue& value) {
        if (!in)
            return false;
        const auto it = in->values.find(upper);
        return it != in->values.end() && it->second.value == value;
    };
    std::erase_if(key.values, [&](const auto& entry) {
        return holds(read, entry.first, entry.second.value) || holds(seen, entry.first, entry.second.value);
    });
    const auto sub = [](const RegistryStore::Key* in, const QString& upper) -> const RegistryStore::Key* {
        if (!in)
            return nullptr;
        const auto it = in->keys.find(upper);
        return it == in->keys.end() ? nullptr : it->second.get();
    };
    std::erase_if(key.keys, [&](const auto& entry) {
        const RegistryStore::Key* r = sub(read, entry.first);
        const RegistryStore::Key* s = sub(seen, entry.first);
        return (r || s) && deleteSeen(*entry.second, r, s);
    });
    return key.values.empty() && key.keys.empty();
}

std::unique_ptr<RegistryStore> g_stores[2];
std::function<void(const QString&)> g_writeFailureHandler;

// No settings file yet: not even a link to nothing stands at its place.
bool nothingAt(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// The largest settings file read.
constexpr qint64 kSettingsLimit = qint64(64) << 20;

std::unique_ptr<RegistryStore::Key> copyOf(const RegistryStore::Key& key)
{
    auto copy = std::make_unique<RegistryStore::Key>();
    copy->name = key.name;
    copy->values = key.values;
    for (const auto& [upper, sub] : key.keys)
        copy->keys.emplace(upper, copyOf(*sub));
    return copy;
}

} // namespace

QString QuoteEscaped(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (isLoneSurrogate(s, i)) // UTF-8 has no form for it
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool UnquoteEscaped(const QString& line, qsizetype& pos, QString& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    auto hex = [&](int digits, char16_t& code) {
        if (pos + digits > line.size())
            return false;
        for (int i = 0; i < digits; ++i) {
            const char16_t d = line[pos + i].unicode();
            if (!((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')))
                return false;
        }
        code = char16_t(line.mid(pos, digits).toUInt(nullptr, 16));
        pos += digits;
        return true;
    };
    while (pos < line.size()) {
        // The text up to the next quote or backslash stands as written.
        qsizetype run = pos;
        while (run < line.size() && line[run] != QLatin1Char('"') && line[run] != QLatin1Char('\\'))
            ++run;
        out.append(QStringView(line).mid(pos, run - pos));
        pos = run;
        if (pos >= line.size())
            break;
        if (line[pos++] == QLatin1Char('"'))
            return true;
        if (pos >= line.size())
            return false;
        QChar e = line[pos++];
        char16_t code = 0;
        switch (e.unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x':
            if (!hex(2, code))
                return false;
            out += QChar(code);
            break;
        case 'u':
            if (!hex(4, code))
                return false;
            out += QChar(code);
            break;
        default: return false;
        }
    }
    return false;
}

RegistryStore& RegistryStore::instance(Root root)
{
    auto& store = g_stores[root];
    if (!store)
        store = std::make_unique<RegistryStore>(defaultFile(root), root == LocalMachine);
    return *store;
}

void RegistryStore::resetAll()
{
    for (auto& s : g_stores)
        s.reset();
}

void RegistryStore::flushAll() noexcept
{
    for (auto& s : g_stores)
        if (s)
            s->flushOrReport();
}

void RegistryStore::setWriteFailureHandler(std::function<void(const QString&)> handler)
{
    g_writeFailureHandler = std::move(handler);
}

RegistryStore::RegistryStore(const QString& filePath, bool readOnly)
    : path_(filePath), readOnly_(readOnly), root_(std::make_unique<Key>()), base_(std::make_unique<Key>())
{
    load();
    // What a copy that ended while another held the file could not write is this copy's to write.
    if (!readOnly_ && saving_)
        takeKeptChanges();
}

RegistryStore::~RegistryStore()
{
    flushOrReport();
}

QString RegistryStore::takeLoadWarning()
{
    return std::exchange(loadWarning_, QString());
}

QString RegistryStore::moveAside(const QString& error)
{
    // Keep the damaged file for the user to look at.
    QString aside = path_ + QStringLiteral(".bad-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (readOnly_ || !QFile::rename(path_, aside))
        aside.clear();
    return aside.isEmpty()
        ? QStringLiteral("设置文件 %1 无法读取（%2），本次使用默认设置。").arg(path_, error)
        : QStringLiteral("设置文件 %1 无法读取（%2），已改名为 %3，本次使用默认设置。").arg(path_, error, aside);
}

void RegistryStore::load()
{
    // What a copy ended in the middle of a write left beside the file.
    if (!readOnly_)
        SweepSaveLeftovers(QFileInfo(path_).absolutePath());
    if (nothingAt(path_))
        return;
    QString error;
    const std::optional<QByteArray> bytes = ReadRegularFile(path_, kSettingsLimit, &error);
    if (!bytes) {
        // What cannot be read is never replaced: the program runs on defaults and keeps its hands off.
        saving_ = false;
        loadWarning_ = QStringLiteral("设置文件无法读取：%1本次使用默认设置，设置的更改不会被保存。").arg(error);
        return;
    }
    if (auto parsed = parse(*bytes, &error)) {
        root_ = std::move(parsed);
        base_ = copyOf(*root_);
    }
    else
        loadWarning_ = moveAside(error);
}

std::unique_ptr<RegistryStore::Key> RegistryStore::parse(const QByteArray& text, QString* error)
{
    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    qsizetype from = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int version = 0;
    // One line at a time, as the file is split at its line feeds.
    for (int n = 0; from <= text.size(); ++n) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArrayView raw(text.constData() + from, end - from);
        from = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Most lines are ASCII, which reads the same in UTF-8 and cannot fail to decode.
        const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 0x80; });
        QString line;
        bool undecodable = false;
        if (ascii) {
            line = QString::fromLatin1(raw);
        } else {
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            line = utf8.decode(raw);
            undecodable = utf8.hasError();
        }
        if (QStringView(line).trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        auto fail = [&](const QString& what) {
            if (error)
                *error = QStringLiteral("第 %1 行：%2").arg(n + 1).arg(what);
            return nullptr;
        };
        if (version == 0) {
            const QStringView header = QStringView(line).trimmed();
            if (header == QLatin1String(kHeader))
                version = 2;
            else if (header == QLatin1String(kHeaderV1))
                version = 1;
            else
                return fail(QStringLiteral("文件头不对"));
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            QStringList names;
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 2
                || !parseKeyPath(line.mid(1, line.size() - 2), version, names))
                return fail(QStringLiteral("键名没有结束"));
            if (names.size() > kMaxKeyDepth)
                return fail(QStringLiteral("键的层次太深"));
            current = findIn(root.get(), names, true);
            continue;
        }
        if (!current)
            return fail(QStringLiteral("值不在键之下"));
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!UnquoteEscaped(line, pos, name)) {
            return fail(QStringLiteral("值名无效"));
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return fail(QStringLiteral("缺少“=”"));
        ++pos;
        RegValue v;
        const QStringView rest = QStringView(line).mid(pos);
        if (rest.startsWith(QLatin1Char('"'))) {
            qsizetype p = pos;
            QString s;
            if (!UnquoteEscaped(line, p, s) || p != line.size())
                return fail(QStringLiteral("字符串值无效"));
            v = RegValue::fromString(s);
        } else if (rest.startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            const QStringView digits = rest.mid(6);
            const uint value = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8)
                return fail(QStringLiteral("整数值无效"));
            v = RegValue::fromInteger(qint32(value));
        } else if (rest.startsWith(QLatin1String("hex:"))) {
            QByteArray bytes;
            const QStringView body = rest.mid(4);
            if (!body.isEmpty()) {
                for (QStringView b : body.split(QLatin1Char(','))) {
                    bool ok = false;
                    const uint byte = b.toUInt(&ok, 16);
                    if (!ok || b.size() != 2)
                        return fail(QStringLiteral("二进制值无效"));
                    bytes.append(char(byte));
                }
            }
            v = RegValue::fromBinary(bytes);
        } else {
            return fail(QStringLiteral("未知的值类型"));
        }
        // The file lists a key's values in order, so each goes at the end.
        current->values.insert_or_assign(current->values.end(), name.toUpper(),
                                         Key::Entry{name, v, undecodable ? raw.toByteArray() : QByteArray()});
    }
    if (version == 0 && !text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("文件头不对");
        return nullptr;
    }
    return root;
}

QByteArray RegistryStore::serialize(const Key& root)
{
    QByteArray out = QByteArray(kHeader) + "\n; Zequora for Oracle settings\n\n";
    writeKey(root, QByteArray(), out);
    return out;
}

void RegistryStore::apply(Key& root, const Change& c, KeptWrites& keptWrites)
{
    if (c.kept && (c.kind == Change::SetValue || c.kind == Change::SetIfUnchanged || c.kind == Change::DeleteValue)) {
        const QString entry = readKey(c.path, c.name);
        const std::optional<RegValue> now = valueIn(&root, c.path, c.name);
        // Another copy wrote it after the copy that kept this change last saw it.
        const bool newer = c.baseKnown ? now != c.expected : now.has_value() || c.kind == Change::DeleteValue;
        if (newer && !keptWrites.count(entry))
            return;
        keptWrites.insert(entry);
        Change plain = c;
        plain.kept = false;
        plain.kind = c.kind == Change::DeleteValue ? Change::DeleteValue : Change::SetValue;
        apply(root, plain, keptWrites);
        return;
    }
    switch (c.kind) {
    case Change::CreateKey: findIn(&root, c.path, true); break;
    case Change::DeleteKey:
        if (Key* parent = findIn(&root, c.path.mid(0, c.path.size() - 1), false)) {
            const auto it = parent->keys.find(c.path.last().toUpper());
            if (it != parent->keys.end() && (!c.kept || (c.baseKnown && deleteSeen(*it->second, c.read.get(), c.seen.get()))))
                parent->keys.erase(it);
        }
        break;
    case Change::SetValue: findIn(&root, c.path, true)->values[c.name.toUpper()] = {c.name, c.value, {}}; break;
    case Change::SetIfUnchanged:
        if (valueIn(&root, c.path, c.name) == c.expected)
            findIn(&root, c.path, true)->values[c.name.toUpper()] = {c.name, c.value, {}};
        break;
    case Change::DeleteValue:
        if (Key* k = findIn(&root, c.path, false))
            k->values.erase(c.name.toUpper());
        break;
    }
}

void RegistryStore::applyAll(Key& root, const std::vector<Change>& changes)
{
    KeptWrites keptWrites;
    for (const Change& c : changes)
        apply(root, c, keptWrites);
}

void RegistryStore::change(Change c)
{
    KeptWrites none;
    apply(*root_, c, none);
    changes_.push_back(std::move(c));
}

bool RegistryStore::keyExists(const QString& key) const
{
    return findIn(root_.get(), splitPath(key), false) != nullptr;
}

bool RegistryStore::createKey(const QString& key)
{
    if (readOnly_)
        return keyExists(key);
    if (!keyExists(key))
        change({Change::CreateKey, splitPath(key), {}, {}, {}});
    return true;
}

bool RegistryStore::deleteKey(const QString& key)
{
    const QStringList parts = splitPath(key);
    if (readOnly_ || parts.isEmpty() || !keyExists(key))
        return false;
    // What was read below it is gone with it.
    const QString prefix = parts.join(QLatin1Char('\\')).toUpper();
    std::erase_if(reads_, [&](const auto& read) {
        const QString& k = read.first;
        return k.startsWith(prefix) && (k.size() == prefix.size() || k[prefix.size()] == QLatin1Char('\\')
                                        || k[prefix.size()] == QLatin1Char('\n'));
    });
    Change c{Change::DeleteKey, parts, {}, {}, {}};
    c.read = copyOf(*findIn(root_.get(), parts, false));
    change(std::move(c));
    return true;
}

QStringList RegistryStore::keyNames(const QString& key) const
{
    QStringList names;
    if (const Key* k = findIn(root_.get(), splitPath(key), false))
        for (const auto& [upper, sub] : k->keys)
            names << sub->name;
    return names;
}

QStringList RegistryStore::valueNames(const QString& key) const
{
    QStringList names;
    if (const Key* k = findIn(root_.get(), splitPath(key), false))
        for (const auto& [upper, entry] : k->values)
            names << entry.name;
    return names;
}

std::optional<RegValue> RegistryStore::value(const QString& key, const QString& name) const
{
    const Key* k = findIn(root_.get(), splitPath(key), false);
    if (!k)
        return std::nullopt;
    auto it = k->values.find(name.toUpper());
    if (it == k->values.end())
        return std::nullopt;
    return it->second.value;
}

void RegistryStore::setValue(const QString& key, const QString& name, const RegValue& value)
{
    if (readOnly_)
        throw RegistryError(QStringLiteral("无法写入值 %1：设置是只读的。").arg(name));
    const QStringList path = splitPath(key);
    if (const Key* k = findIn(root_.get(), path, false)) {
        auto it = k->values.find(name.toUpper());
        if (it != k->values.end() && it->second.name == name && it->second.value == value)
            return;
    }
    const QString entry = readKey(path, name);
    if (auto read = reads_.find(entry); read != reads_.end() && read->second.taken == value) {
        change({Change::SetIfUnchanged, path, name, value, read->second.stored});
        return;
    }
    // Its own from now on: setting it back later is a change as well.
    reads_[entry] = {value, value};
    change({Change::SetValue, path, name, value, {}});
}

void RegistryStore::noteRead(const QString& key, const QString& name, const RegValue& taken)
{
    const QStringList path = splitPath(key);
    reads_[readKey(path, name)] = {taken, valueIn(root_.get(), path, name)};
}

bool RegistryStore::deleteValue(const QString& key, const QString& name)
{
    if (readOnly_ || !this->value(key, name))
        return false;
    reads_.erase(readKey(splitPath(key), name));
    change({Change::DeleteValue, splitPath(key), name, {}, {}});
    return true;
}

// The tree of the file as it is now: empty for a missing file; none, the file set aside, for
// one that does not parse; none with the failure for one that cannot be read.
std::unique_ptr<RegistryStore::Key> RegistryStore::readCurrent(QString* failure, QByteArray* bytesRead)
{
    if (nothingAt(path_))
        return std::make_unique<Key>();
    const std::optional<QByteArray> bytes = ReadRegularFile(path_, kSettingsLimit, failure);
    if (!bytes)
        return nullptr;
    QString error;
    auto tree = parse(*bytes, &error);
    if (!tree)
        moveAside(error);
    else if (bytesRead)
        *bytesRead = *bytes;
    return tree;
}

void RegistryStore::refresh()
{
    if (readOnly_ || !saving_)
        return;
    QString failure;
    std::unique_ptr<Key> current = readCurrent(&failure);
    if (!current)
        return;
    base_ = copyOf(*current);
    applyAll(*current, changes_);
    root_ = std::move(current);
}

void RegistryStore::flush()
{
    if (changes_.empty() || readOnly_ || !saving_)
        return;
    auto failed = [this](const QString& why) {
        tieToNow();
        lastFailure_ = QStringLiteral("无法写入设置文件 %1：%2").arg(path_, why);
        throw RegistryError(lastFailure_);
    };
    // Another copy of the program may write the file at the same time; one stopped or gone while
    // it wrote costs no wait. A copy stopped after its lock was taken over writes nothing: it
    // takes the lock again, merging into what was written meanwhile.
    for (int attempt = 1;; ++attempt) {
        SharedLock lock(path_ + QStringLiteral(".lock"), 10000, true);
        if (!lock.taken() && SharedLock::ending()) {
            keepChanges();
            return;
        }
        if (!lock.taken())
            failed(lock.reason());

        // The file as it is now, so that what other copies saved since stays.
        QString failure;
        QByteArray current;
        std::unique_ptr<Key> merged = readCurrent(&failure, &current);
        if (!failure.isEmpty())
            failed(failure);
        if (merged) {
            applyAll(*merged, changes_);
        } else {
            // Damaged since it was read: it was set aside, and what this copy knows is written.
            merged = parse(serialize(*root_), nullptr);
        }
        const QByteArray text = serialize(*merged);
        // Values set back to what they were, or a key rewritten whole with the same entries.
        if (current.isEmpty() || text != current) {
            zq::SaveFile file(path_);
            if (!file.open(QIODevice::WriteOnly))
                failed(file.errorString());
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(text);
            bool committed = false;
            if (!lock.whileOwned([&] { committed = file.commit(); })) {
                if (attempt < 3)
                    continue;
                failed(QStringLiteral("另一个程序锁住了它（%1）。").arg(QDir::toNativeSeparators(lock.fileName())));
            }
            if (!committed)
                failed(file.errorString());
        }
        base_ = copyOf(*merged);
        root_ = std::move(merged);
        changes_.clear();
        lastFailure_.clear();
        for (const QString& kept : std::exchange(taken_, {}))
            QFile::remove(kept);
        return;
    }
}

namespace {

// A kept file holds the changes in their order, a key each named by its number, in the settings
// file's format.
QString keptNumber(qsizetype n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

void putValue(RegistryStore::Key& key, const QString& name, const RegValue& value)
{
    key.values[name.toUpper()] = {name, value, {}};
}

std::optional<RegValue> valueOf(const RegistryStore::Key& key, const QString& name)
{
    const auto it = key.values.find(name.toUpper());
    return it == key.values.end() ? std::nullopt : std::optional(it->second.value);
}

} // namespace

QString RegistryStore::keptFile() const
{
    return path_ + QStringLiteral(".kept-%1").arg(QCoreApplication::applicationPid());
}

void RegistryStore::tieToNow()
{
    // The file as it is now, without the lock: a write replaces it whole. One that cannot be read
    // is taken as this copy last saw it.
    std::unique_ptr<Key> now;
    if (nothingAt(path_))
        now = std::make_unique<Key>();
    else if (const std::optional<QByteArray> bytes = ReadRegularFile(path_, kSettingsLimit))
        now = parse(*bytes, nullptr);
    Key& seen = now ? *now : *base_;
    for (Change& c : changes_) {
        if (c.kept || (c.kind != Change::SetValue && c.kind != Change::DeleteValue && c.kind != Change::DeleteKey))
            continue;
        c.kept = c.baseKnown = true;
        if (c.kind == Change::DeleteKey) {
            if (const Key* k = findIn(&seen, c.path, false))
                c.seen = copyOf(*k);
        } else {
            c.expected = valueIn(&seen, c.path, c.name);
        }
    }
}

void RegistryStore::keepChanges()
{
    tieToNow();
    Key kept;
    qsizetype n = 0;
    for (const Change& c : changes_) {
        Key& k = *childOf(&kept, keptNumber(++n), true);
        putValue(k, QStringLiteral("Kind"), RegValue::fromInteger(c.kind));
        putValue(k, QStringLiteral("Name"), RegValue::fromString(c.name));
        putValue(k, QStringLiteral("Value"), c.value);
        // What the change is tied to.
        if (!c.kept || c.baseKnown)
            putValue(k, QStringLiteral("HasBase"), RegValue::fromInteger(1));
        if (c.expected)
            putValue(k, QStringLiteral("Expected"), *c.expected);
        for (const auto& [name, tree] : {std::pair{QStringLiteral("Read"), c.read.get()}, std::pair{QStringLiteral("Seen"), c.seen.get()}})
            if (tree) {
                Key& copy = *childOf(&k, name, true);
                copy = std::move(*copyOf(*tree));
                copy.name = name;
            }
        Key& path = *childOf(&k, QStringLiteral("Path"), true);
        for (qsizetype i = 0; i < c.path.size(); ++i)
            putValue(path, keptNumber(i), RegValue::fromString(c.path[i]));
    }
    // Every change not written so far, also those kept by an earlier try: the file is replaced.
    zq::SaveFile file(keptFile());
    if (!file.open(QIODevice::WriteOnly))
        throw RegistryError(QStringLiteral("无法保存设置的更改 %1：%2").arg(file.fileName(), file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(serialize(kept));
    if (!file.commit())
        throw RegistryError(QStringLiteral("无法保存设置的更改 %1：%2").arg(file.fileName(), file.errorString()));
    // They are all in it now.
    for (const QString& taken : std::exchange(taken_, {keptFile()}))
        if (taken != keptFile())
            QFile::remove(taken);
}

void RegistryStore::takeKeptChanges()
{
    KeptWrites keptWrites;
    for (const QString& mine : TakeKeptFiles(path_, keptFile())) {
        // Read as the settings are: what is no regular file is never waited on.
        const std::optional<QByteArray> bytes = ReadRegularFile(mine, kSettingsLimit);
        if (!bytes) {
            taken_ << mine;
            continue;
        }
        std::unique_ptr<Key> kept = parse(*bytes, nullptr);
        if (!kept)
            kept = std::make_unique<Key>();
        const size_t before = changes_.size();
        for (const auto& [number, k] : kept->keys) {
            const auto kind = valueOf(*k, QStringLiteral("Kind"));
            const auto valueName = valueOf(*k, QStringLiteral("Name"));
            const Key* pathKey = childOf(k.get(), QStringLiteral("Path"), false);
            if (!kind || kind->kind != RegValue::Integer || kind->integer < Change::CreateKey
                || kind->integer > Change::SetIfUnchanged || !valueName || valueName->kind != RegValue::String
                || !pathKey || qsizetype(pathKey->values.size()) > kMaxKeyDepth)
                continue;
            QStringList path;
            for (const auto& [upper, entry] : pathKey->values)
                path << entry.value.text;
            if (kind->integer == Change::DeleteKey && path.isEmpty())
                continue;
            Change c{Change::Kind(kind->integer), path, valueName->text,
                     valueOf(*k, QStringLiteral("Value")).value_or(RegValue()), valueOf(*k, QStringLiteral("Expected"))};
            c.kept = true;
            c.baseKnown = valueOf(*k, QStringLiteral("HasBase")).has_value() || c.kind == Change::SetIfUnchanged;
            if (const Key* read = childOf(k.get(), QStringLiteral("Read"), false))
                c.read = copyOf(*read);
            if (const Key* seen = childOf(k.get(), QStringLiteral("Seen"), false))
                c.seen = copyOf(*seen);
            apply(*root_, c, keptWrites);
            changes_.push_back(std::move(c));
        }
        // One without a change to write (damaged: the program's own file) goes at once.
        if (changes_.size() == before)
            QFile::remove(mine);
        else
            taken_ << mine;
    }
}

void RegistryStore::flushOrReport() noexcept
{
    const QString before = lastFailure_;
    try {
        flush();
    } catch (const RegistryError& e) {
        // The same failure already reached the user.
        if (e.message() == before)
            return;
        try {
            if (g_writeFailureHandler)
                g_writeFailureHandler(e.message());
            else
                qWarning("%s", e.what());
        } catch (...) {
        }
    } catch (...) {
    }
}

} // namespace zq
