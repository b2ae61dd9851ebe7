// libFuzzer target for the performance window's history files: any bytes, with or without a
// byte-order mark, are read without a crash or a hang.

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
    if (!ReadPerformHistory(path, [](QStringView key, QStringView value) { (void)key.size(), (void)value.size(); }))
        std::abort(); // the file is there and readable
    return 0;
}
