// libFuzzer target for the settings file. Input: byte 0 bit 0 chooses the test.
//  0: the rest is a settings file. Reading it must not crash; a file that reads must write out
//     and read back as the same tree, and write the same bytes again.
//  1: the rest builds a tree of any names and values (any UTF-16 units, line breaks, "\", "]",
//     quotes, lone surrogates); written out it must read back exactly.

#include "platform/registrystore.h"

#include <cstdint>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0) {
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
