// libFuzzer target for the table access matrix's literal normaliser: any text (the bytes as UTF-8)
// is normalised without a crash or hang, never grows, and normalising again changes nothing.

#include "sql/zqsqlcrud.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString once = NormalizeLiterals(text);
    if (once.size() > text.size())
        std::abort();
    if (NormalizeLiterals(once) != once)
        std::abort();
    TStatementSet set;
    if (!set.Add(once) || set.Add(once))
        std::abort();
    return 0;
}
