// libFuzzer target for the tnsnames.ora reader: no file may crash or hang it, every name it lists
// is a net service name as the reader defines one, and a fault names a line of the file.

#include "core/zqclient.h"
#include "platform/textcodec.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isNameChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'#' || c == u'-' || c == u'.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Read as GetTnsNames reads the file: bytes of the ANSI code page.
    const QString text = zq::AnsiDecode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList names{QStringLiteral("<LOCAL>")};
    const int fault = ReadTnsNames(text, names);
    check(fault >= 0 && fault <= text.count(QLatin1Char('\n')) + 1);
    check(names.value(0) == QLatin1String("<LOCAL>")); // appended, never replaced
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString& name = names[i];
        check(!name.isEmpty() && name[0].unicode() < 128 && name[0].isLetterOrNumber());
        for (QChar c : name)
            check(isNameChar(c));
    }
    QStringList again;
    check(ReadTnsNames(text, again) == fault && again == names.mid(1));
    return 0;
}
