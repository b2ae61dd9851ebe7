// libFuzzer target for the performance window's history files: any bytes, with or without a
// byte-order mark, are read without a crash or a hang, and joined to rows by key.

#include "monitor/zqperfhist.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SYSSTATORCL202612150100.log"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    if (!ReadPerformHistory(path, [](QByteArrayView key, QByteArrayView value) { (void)key.size(), (void)value.size(); }))
        std::abort(); // the file is there and readable
    // Its values joined to rows by key: keys of the data's first lines, as the rows would hold them.
    static const TPerformKeys keys = [] {
        TPerformKeys k;
        for (const char* key : {"   9session logical reads", "\xE5\x85\xB1", ""}) {
            k.Append(key);
            k.EndRow();
        }
        k.Index();
        return k;
    }();
    TPerformColumn column;
    if (!ReadPerformColumn(path, keys, column) || column.numbers.size() != keys.Count())
        std::abort();
    return 0;
}
