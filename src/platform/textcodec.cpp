#include "platform/textcodec.h"

#include <iconv.h>

namespace zq {

namespace {

QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // errno before the append, which may allocate and change it.
        const int error = r == size_t(-1) ? errno : 0;
        out.append(buffer, int(dst - buffer));
        if (r == size_t(-1) && error != E2BIG) {
            // An unconvertible or cut-off sequence: replace one input unit and go on.
            out.append(replacement);
            const size_t unit = qstrcmp(from, "UTF-16LE") == 0 ? 2 : 1;
            const size_t skip = std::min(unit, srcLeft);
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray AnsiEncode(const QString& text)
{
    // ASCII is the same in GBK: no conversion for the usual names and numbers.
    if (QtPrivate::isAscii(text))
        return text.toLatin1();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return convert("GBK", "UTF-16LE", utf16, QByteArray("?"));
}

std::optional<QByteArray> AnsiEncodeExact(const QString& text)
{
    QByteArray bytes = AnsiEncode(text);
    if (AnsiDecode(bytes) != text)
        return std::nullopt;
    return bytes;
}

QString AnsiDecode(const QByteArray& bytes)
{
    if (QtPrivate::isAscii(QLatin1String(bytes)))
        return QString::fromLatin1(bytes);
    const QByteArray utf16 = convert("UTF-16LE", "GBK", bytes, QByteArray("\xFD\xFF", 2));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

} // namespace zq
