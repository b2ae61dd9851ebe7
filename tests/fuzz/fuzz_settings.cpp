// libFuzzer target for the settings file. Input: byte 0 modulo 4 chooses the test.
//  0: the rest is a settings file. Reading it must not crash; a file that reads must write out
//     and read back as the same tree, and write the same bytes again.
//  1: the rest builds a tree of any names and values (any UTF-16 units, line breaks, "\", "]",
//     quotes, lone surrogates); written out it must read back exactly.
//  2: two stores (two running copies) open one file built from the rest, change it (and write
//     back values as they read them, which is no change of their own) and close one after the
//     other: the file reads, holds every change of the copy closed last, and every change of the
//     other that the last one did not touch.
//  3: the rest is the file of changes a copy kept at its end, beside a settings file: the next
//     start takes it in without crashing, and its write removes it.

#include "platform/registrystore.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <vector>

using zq::RegistryStore;
using zq::RegValue;
using Key = RegistryStore::Key;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool same(const Key& a, const Key& b)
{
    if (a.name != b.name || a.keys.size() != b.keys.size() || a.values.size() != b.values.size())
        return false;
    for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j)
        if (i->first != j->first || i->second.name != j->second.name || !(i->second.value == j->second.value))
            return false;
    for (auto i = a.keys.begin(), j = b.keys.begin(); i != a.keys.end(); ++i, ++j)
        if (i->first != j->first || !same(*i->second, *j->second))
            return false;
    return true;
}

// Reads the input in small pieces; past its end everything is zero.
struct Reader {
    const uint8_t* data;
    size_t size, pos = 0;
    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    QString text()
    {
        const int length = byte() % 12;
        QString s;
        for (int i = 0; i < length; ++i) {
            const uint8_t b = byte();
            // Mostly the characters the format treats specially, sometimes any UTF-16 unit.
            static const char16_t special[] = {u'\\', u'"', u'[', u']', u'\n', u'\r', u'\t', u'@', u'=', u';', u' ',
                                               u'\0', u'\x7F', u'ß', u'中', 0xD800, 0xDC00, 0xFEFF, u'x', u'X'};
            if (b < 200)
                s += QChar(special[b % (sizeof special / sizeof *special)]);
            else
                s += QChar(char16_t(byte() << 8 | byte()));
        }
        return s;
    }
};

void build(Reader& in, Key& key, int depth)
{
    while (!in.done()) {
        switch (in.byte() % 6) {
        case 0: return; // up
        case 1:
            if (depth < 6) {
                const QString name = in.text();
                auto& child = key.keys[name.toUpper()];
                if (!child) {
                    child = std::make_unique<Key>();
                    child->name = name;
                }
                build(in, *child, depth + 1);
            }
            break;
        case 2: {
            const QString name = in.text();
            key.values[name.toUpper()] = {name, RegValue::fromString(in.text()), {}};
            break;
        }
        case 3: {
            const QString name = in.text();
            key.values[name.toUpper()] = {name, RegValue::fromInteger(qint32(in.byte() << 24 | in.byte())), {}};
            break;
        }
        default: {
            const QString name = in.text();
            QByteArray bytes;
            for (int n = in.byte() % 5; n > 0; --n)
                bytes += char(in.byte());
            key.values[name.toUpper()] = {name, RegValue::fromBinary(bytes), {}};
        }
        }
    }
}

// A value one store set, and whether a later change of the other store may have removed it.
struct Set {
    QStringList path;
    QString name;
    RegValue value;
};

bool samePath(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].toUpper() != b[i].toUpper())
            return false;
    return true;
}

bool isPrefix(const QStringList& prefix, const QStringList& path)
{
    return prefix.size() <= path.size() && samePath(prefix, path.mid(0, prefix.size()));
}

QString pathText(const QStringList& names)
{
    QString text;
    for (const QString& n : names)
        text += QLatin1Char('\\') + zq::QuoteEscaped(n);
    return text;
}

// What a store changed: the values it set that still stand in its own view, and the keys and
// values it removed.
struct Copy {
    std::unique_ptr<RegistryStore> store;
    std::vector<Set> sets;
    std::vector<QStringList> deletedKeys;
    std::vector<std::pair<QStringList, QString>> deletedValues;

    void forget(const QStringList& path, const QString* name)
    {
        std::erase_if(sets, [&](const Set& s) {
            return name ? samePath(s.path, path) && s.name.toUpper() == name->toUpper() : isPrefix(path, s.path);
        });
    }
    bool touched(const Set& s) const
    {
        for (const Set& own : sets)
            if (samePath(own.path, s.path) && own.name.toUpper() == s.name.toUpper())
                return true;
        for (const QStringList& key : deletedKeys)
            if (isPrefix(key, s.path))
                return true;
        for (const auto& [path, name] : deletedValues)
            if (samePath(path, s.path) && name.toUpper() == s.name.toUpper())
                return true;
        return false;
    }
};

void twoCopies(Reader& in)
{
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/user.reg");
    Key initial;
    const size_t treeEnd = in.pos + in.byte() % 64;
    Reader treeInput{in.data, std::min(treeEnd, in.size), in.pos};
    build(treeInput, initial, 0);
    in.pos = treeInput.pos;
    {
        QFile f(file);
        check(f.open(QIODevice::WriteOnly));
        f.write(RegistryStore::serialize(initial));
    }
    Copy copies[2];
    for (Copy& c : copies)
        c.store = std::make_unique<RegistryStore>(file, false);

    static const QString names[] = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ß"), QStringLiteral("SS"),
                                    QStringLiteral("x\\y"), QStringLiteral("\"q\""), QStringLiteral("中"),
                                    QStringLiteral("b\nc")};
    while (!in.done()) {
        const uint8_t op = in.byte();
        Copy& c = copies[op & 1];
        QStringList path;
        for (int depth = in.byte() % 3 + 1; depth > 0; --depth)
            path << names[in.byte() % 8];
        const QString name = names[in.byte() % 8];
        switch ((op >> 1) % 5) {
        case 0: {
            const RegValue v = RegValue::fromInteger(in.byte());
            const auto before = c.store->value(pathText(path), name);
            c.store->setValue(pathText(path), name, v);
            // A value set as the copy already sees it is no change of its own.
            if (!before || !(*before == v)) {
                c.forget(path, &name);
                c.sets.push_back({path, name, v});
            }
            break;
        }
        case 1:
            if (c.store->deleteValue(pathText(path), name)) {
                c.forget(path, &name);
                c.deletedValues.push_back({path, name});
            }
            break;
        case 2:
            if (c.store->deleteKey(pathText(path))) {
                c.forget(path, nullptr);
                c.deletedKeys.push_back(path);
            }
            break;
        case 3: c.store->createKey(pathText(path)); break;
        default: {
            // Read (a missing value gives a default) and written back unchanged, as a save does.
            const RegValue taken = c.store->value(pathText(path), name).value_or(RegValue::fromInteger(in.byte()));
            c.store->noteRead(pathText(path), name, taken);
            c.store->setValue(pathText(path), name, taken);
        }
        }
    }
    const int last = in.byte() & 1;
    copies[1 - last].store.reset();
    copies[last].store.reset();

    RegistryStore after(file, false);
    check(after.takeLoadWarning().isEmpty());
    auto holds = [&](const Set& s) {
        const auto v = after.value(pathText(s.path), s.name);
        return v && *v == s.value;
    };
    for (const Set& s : copies[last].sets)
        check(holds(s));
    for (const Set& s : copies[1 - last].sets)
        if (!copies[last].touched(s))
            check(holds(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 4 == 3) {
        static QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/user.reg");
        {
            // A copy gone long ago (above any process id the kernel gives).
            QFile kept(file + QStringLiteral(".kept-2147483647"));
            check(kept.open(QIODevice::WriteOnly));
            kept.write(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        }
        {
            RegistryStore next(file, false);
            next.flush();
        }
        check(!QFile::exists(file + QStringLiteral(".kept-2147483647")));
        return 0;
    }
    if (data[0] % 4 == 2) {
        Reader in{data + 1, size - 1};
        twoCopies(in);
        return 0;
    }
    if (data[0] % 4 == 0) {
        QString error;
        auto tree = RegistryStore::parse(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), &error);
        check(tree ? error.isEmpty() : !error.isEmpty());
        if (!tree)
            return 0;
        const QByteArray written = RegistryStore::serialize(*tree);
        auto back = RegistryStore::parse(written, nullptr);
        check(back && same(*tree, *back));
        check(RegistryStore::serialize(*back) == written);
        return 0;
    }
    Reader in{data + 1, size - 1};
    Key tree;
    build(in, tree, 0);
    auto back = RegistryStore::parse(RegistryStore::serialize(tree), nullptr);
    check(back && same(tree, *back));
    return 0;
}
