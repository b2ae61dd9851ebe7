#include "platform/registrystore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace zq {

namespace {

const char* const kHeader = "ZQ12 REGISTRY 1";

QStringList splitPath(const QString& key)
{
    QStringList parts;
    for (const QString& p : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p;
    return parts;
}

QString quoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool unquote(const QString& line, int& pos, QString& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        QChar e = line[pos++];
        switch (e.unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': {
            bool ok = false;
            uint code = line.mid(pos, 2).toUInt(&ok, 16);
            if (!ok || pos + 2 > line.size())
                return false;
            out += QChar(code);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

void writeKey(const RegistryStore::Key& key, const QString& path, QString& out)
{
    if (!path.isEmpty() || !key.values.empty()) {
        out += QLatin1Char('[') + (path.isEmpty() ? QStringLiteral("\\") : path) + QLatin1String("]\n");
        for (const auto& [upper, entry] : key.values) {
            const auto& [name, v] = entry;
            out += name.isEmpty() ? QStringLiteral("@") : quoted(name);
            out += QLatin1Char('=');
            switch (v.kind) {
            case RegValue::String: out += quoted(v.text); break;
            case RegValue::Integer:
                out += QStringLiteral("dword:%1").arg(quint32(v.integer), 8, 16, QLatin1Char('0'));
                break;
            case RegValue::Binary: {
                out += QLatin1String("hex:");
                QStringList bytes;
                for (unsigned char b : v.bytes)
                    bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
                out += bytes.join(QLatin1Char(','));
                break;
            }
            }
            out += QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    for (const auto& [upper, sub] : key.keys)
        writeKey(*sub, path.isEmpty() ? sub->name : path + QLatin1Char('\\') + sub->name, out);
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

std::unique_ptr<RegistryStore> g_stores[2];

} // namespace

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

RegistryStore::RegistryStore(const QString& filePath, bool readOnly)
    : path_(filePath), readOnly_(readOnly), root_(std::make_unique<Key>())
{
    load();
}

RegistryStore::~RegistryStore()
{
    try {
        flush();
    } catch (const RegistryError&) {
        // Nothing can report it any more; the earlier flushes reported theirs.
    }
}

QString RegistryStore::takeLoadWarning()
{
    return std::exchange(loadWarning_, QString());
}

void RegistryStore::load()
{
    QFile file(path_);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QString error;
    auto parsed = parse(QString::fromUtf8(file.readAll()), &error);
    file.close();
    if (parsed) {
        root_ = std::move(parsed);
        return;
    }
    // Keep the unreadable file for the user to look at and start with defaults.
    QString aside = path_ + QStringLiteral(".bad-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (readOnly_ || !QFile::rename(path_, aside))
        aside.clear();
    loadWarning_ = aside.isEmpty()
        ? QStringLiteral("设置文件 %1 无法读取（%2），本次使用默认设置。").arg(path_, error)
        : QStringLiteral("设置文件 %1 无法读取（%2），已改名为 %3，本次使用默认设置。").arg(path_, error, aside);
}

std::unique_ptr<RegistryStore::Key> RegistryStore::parse(const QString& text, QString* error)
{
    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool headerSeen = false;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        auto fail = [&](const QString& what) {
            if (error)
                *error = QStringLiteral("第 %1 行：%2").arg(n + 1).arg(what);
            return nullptr;
        };
        if (!headerSeen) {
            if (line.trimmed() != QLatin1String(kHeader))
                return fail(QStringLiteral("文件头不对"));
            headerSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail(QStringLiteral("键名没有结束"));
            current = root.get();
            for (const QString& part : splitPath(line.mid(1, line.size() - 2)))
                current = childOf(current, part, true);
            continue;
        }
        if (!current)
            return fail(QStringLiteral("值不在键之下"));
        QString name;
        int pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!unquote(line, pos, name)) {
            return fail(QStringLiteral("值名无效"));
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return fail(QStringLiteral("缺少“=”"));
        ++pos;
        RegValue v;
        const QString rest = line.mid(pos);
        if (rest.startsWith(QLatin1Char('"'))) {
            int p = pos;
            QString s;
            if (!unquote(line, p, s) || p != line.size())
                return fail(QStringLiteral("字符串值无效"));
            v = RegValue::fromString(s);
        } else if (rest.startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            const QString digits = rest.mid(6);
            const uint value = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8)
                return fail(QStringLiteral("整数值无效"));
            v = RegValue::fromInteger(qint32(value));
        } else if (rest.startsWith(QLatin1String("hex:"))) {
            QByteArray bytes;
            const QString body = rest.mid(4);
            if (!body.isEmpty()) {
                for (const QString& b : body.split(QLatin1Char(','))) {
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
        current->values[name.toUpper()] = {name, v};
    }
    if (!headerSeen && !text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("文件头不对");
        return nullptr;
    }
    return root;
}

QString RegistryStore::serialize(const Key& root)
{
    QString out = QLatin1String(kHeader) + QLatin1String("\n; Zequora for Oracle settings\n\n");
    writeKey(root, QString(), out);
    return out;
}

RegistryStore::Key* RegistryStore::find(const QString& key) const
{
    Key* k = root_.get();
    for (const QString& part : splitPath(key)) {
        k = childOf(k, part, false);
        if (!k)
            return nullptr;
    }
    return k;
}

RegistryStore::Key* RegistryStore::findOrCreate(const QString& key)
{
    Key* k = root_.get();
    for (const QString& part : splitPath(key)) {
        Key* child = childOf(k, part, false);
        if (!child) {
            child = childOf(k, part, true);
            dirty_ = true;
        }
        k = child;
    }
    return k;
}

bool RegistryStore::keyExists(const QString& key) const
{
    return find(key) != nullptr;
}

bool RegistryStore::createKey(const QString& key)
{
    if (readOnly_)
        return keyExists(key);
    findOrCreate(key);
    return true;
}

bool RegistryStore::deleteKey(const QString& key)
{
    if (readOnly_)
        return false;
    QStringList parts = splitPath(key);
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    Key* parent = find(parts.join(QLatin1Char('\\')));
    if (!parent || !parent->keys.erase(last.toUpper()))
        return false;
    dirty_ = true;
    return true;
}

QStringList RegistryStore::keyNames(const QString& key) const
{
    QStringList names;
    if (const Key* k = find(key))
        for (const auto& [upper, sub] : k->keys)
            names << sub->name;
    return names;
}

QStringList RegistryStore::valueNames(const QString& key) const
{
    QStringList names;
    if (const Key* k = find(key))
        for (const auto& [upper, entry] : k->values)
            names << entry.first;
    return names;
}

std::optional<RegValue> RegistryStore::value(const QString& key, const QString& name) const
{
    const Key* k = find(key);
    if (!k)
        return std::nullopt;
    auto it = k->values.find(name.toUpper());
    if (it == k->values.end())
        return std::nullopt;
    return it->second.second;
}

void RegistryStore::setValue(const QString& key, const QString& name, const RegValue& value)
{
    if (readOnly_)
        throw RegistryError(QStringLiteral("无法写入值 %1：设置是只读的。").arg(name));
    Key* k = findOrCreate(key);
    auto& slot = k->values[name.toUpper()];
    if (slot.first == name && slot.second == value)
        return;
    slot = {name, value};
    dirty_ = true;
}

bool RegistryStore::deleteValue(const QString& key, const QString& name)
{
    if (readOnly_)
        return false;
    Key* k = find(key);
    if (!k || !k->values.erase(name.toUpper()))
        return false;
    dirty_ = true;
    return true;
}

void RegistryStore::flush()
{
    if (!dirty_ || readOnly_)
        return;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw RegistryError(QStringLiteral("无法写入设置文件 %1：%2").arg(path_, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(serialize(*root_).toUtf8());
    if (!file.commit())
        throw RegistryError(QStringLiteral("无法写入设置文件 %1：%2").arg(path_, file.errorString()));
    dirty_ = false;
}

} // namespace zq
