// libFuzzer target for the gettext catalogs the tests read their held-out texts from
// (support/catalog.h): any bytes give a list of translations without a crash or a read outside
// them, each translation non-empty and clean.

#include "support/catalog.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& text : zqtest::CatalogTranslations(bytes))
        if (text.isEmpty() || text.contains(QChar(QChar::ReplacementCharacter)))
            std::abort();
    return 0;
}
