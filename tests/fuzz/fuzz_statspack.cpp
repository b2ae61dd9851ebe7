// libFuzzer target for the Statspack report file as the window reads it: any bytes (with or
// without a byte-order mark, binary ones too) decode without a crash and leave no form feed.

#include "monitor/zqstatspack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = DecodeReport(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (text.contains(QChar(12)))
        std::abort();
    return 0;
}
