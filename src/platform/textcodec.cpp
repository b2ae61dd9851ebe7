#include "platform/textcodec.h"

#include <QList>
#include <array>
#include <iconv.h>
#include <memory>

namespace zq {

namespace {

// The code page both ways, read once from the system's GBK converter.
struct CodePage {
    std::array<char16_t, 0x7F * 0x100> pairs{}; // (lead - 0x81) * 256 + trail
    std::array<quint16, 0x10000> codes{};       // by UTF-16 unit; 0: none (NUL is 0 itself)

    CodePage()
    {
        for (int c = 0; c < 0x80; ++c)
            codes[c] = quint16(c);
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == iconv_t(-1))
            return;
        const auto decode = [cd](const char* bytes, size_t size) -> char16_t {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char* in = const_cast<char*>(bytes);
            char out[4];
            char* o = out;
            size_t inLeft = size, outLeft = sizeof out;
            // One character of one UTF-16 unit, or none.
            if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft != 0 || outLeft != 2)
                return 0;
            return char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
        };
        const char euro = char(0x80);
        if (const char16_t c = decode(&euro, 1); c != 0) {
            single = c;
            codes[c] = 0x80;
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                const char16_t c = trail == 0x7F ? 0 : decode(pair, 2);
                pairs[size_t((lead - 0x81) * 0x100 + trail)] = c;
                // The first pair of a character is the one written.
                if (c != 0 && codes[c] == 0)
                    codes[c] = quint16(lead << 8 | trail);
            }
        iconv_close(cd);
    }
    char16_t single = 0; // the character of 0x80
};

const CodePage& codePage()
{
    static const auto page = std::make_unique<const CodePage>();
    return *page;
}

} // namespace

char16_t AnsiChar(uchar lead, uchar trail)
{
    if (lead == 0)
        return trail < 0x80 ? char16_t(trail) : trail == 0x80 ? codePage().single : 0;
    if (lead < 0x81 || lead == 0xFF)
        return 0;
    return codePage().pairs[size_t((lead - 0x81) * 0x100 + trail)];
}

int AnsiCode(char32_t c)
{
    if (c < 0x80)
        return int(c);
    if (c > 0xFFFF)
        return -1;
    const quint16 code = codePage().codes[c];
    return code == 0 ? -1 : code;
}

QByteArray AnsiEncode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const char32_t c : text.toUcs4()) {
        const int code = AnsiCode(c);
        if (code < 0)
            out += '?';
        else if (code < 0x100)
            out += char(code);
        else
            out.append(char(code >> 8)).append(char(code & 0xFF));
    }
    return out;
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
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        char16_t c = AnsiChar(0, b);
        // A byte that starts no pair of the table is one replacement character; the next byte
        // is read on its own.
        if (b >= 0x81 && i + 1 < bytes.size() && (c = AnsiChar(b, uchar(bytes[i + 1]))) != 0)
            ++i;
        out += c != 0 || b == 0 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace zq
