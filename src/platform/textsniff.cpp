#include "platform/textsniff.h"

#include "platform/textcodec.h"

#include <algorithm>
#include <iterator>

namespace zq {

namespace {

// How rare a character is in real text, in rough bits: the first code point of each range and
// the rarity of the range's characters. Letters with accents, Greek, Cyrillic, kana, Hangul, the
// CJK and full-width punctuation and the common hanzi are common; controls, combining marks,
// archaic letters, private use and the planes nobody writes in are rare.
struct Rarity {
    char32_t first;
    int bits;
};
constexpr Rarity kRarity[] = {
    {0x80, 24},   {0xA0, 10},   {0xC0, 9},    {0xD7, 10},   {0xD8, 9},    {0xF7, 10},   {0xF8, 9},
    {0x100, 11},  {0x180, 18},  {0x1CD, 12},  {0x1DD, 18},  {0x218, 12},  {0x21C, 18},  {0x2B0, 16},
    {0x300, 20},  {0x386, 13},  {0x390, 10},  {0x391, 11},  {0x3AA, 16},  {0x3AC, 10},  {0x3CF, 20},
    {0x400, 12},  {0x410, 11},  {0x430, 10},  {0x450, 12},  {0x460, 18},  {0x490, 11},  {0x492, 18},
    {0x530, 16},  {0x590, 20},  {0x5D0, 14},  {0x5EB, 20},  {0x620, 14},  {0x64B, 18},  {0x700, 20},
    {0x800, 16},  {0x1000, 18}, {0x1E00, 12}, {0x1F00, 18}, {0x2000, 16}, {0x2010, 9},  {0x2028, 16},
    {0x2030, 9},  {0x203C, 16}, {0x20A0, 14}, {0x20AC, 10}, {0x20AD, 14}, {0x20D0, 22}, {0x2100, 13},
    {0x2300, 15}, {0x2400, 20}, {0x2460, 13}, {0x27C0, 16}, {0x2C00, 20}, {0x2E80, 18}, {0x2FE0, 20},
    {0x3000, 9},  {0x3040, 10}, {0x3100, 15}, {0x3130, 16}, {0x3190, 18}, {0x3200, 15}, {0x3400, 19},
    {0x4DC0, 20}, {0x4E00, 15}, {0xA000, 20}, {0xAC00, 13}, {0xD7A4, 20}, {0xE000, 22}, {0xF900, 18},
    {0xFE00, 14}, {0xFE10, 16}, {0xFE50, 20}, {0xFF01, 10}, {0xFF5F, 14}, {0xFFA0, 18}, {0xFFE0, 12},
    {0xFFEF, 22}, {0x10000, 20}, {0x1F000, 13}, {0x1FB00, 20}, {0x20000, 24}, {0x30000, 30},
};

// The common hanzi: GBK's first level (GB 2312 rows 16 to 55).
bool firstLevel(uchar lead, uchar trail)
{
    return lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1;
}

int utf8Rarity(char32_t c)
{
    const auto* range = std::upper_bound(std::begin(kRarity), std::end(kRarity), c,
                                         [](char32_t code, const Rarity& r) { return code < r.first; });
    const int bits = std::prev(range)->bits;
    // A hanzi is as common as GBK's level makes it.
    if (c >= 0x4E00 && c <= 0x9FFF) {
        const int code = AnsiCode(c);
        if (code > 0xFF && firstLevel(uchar(code >> 8), uchar(code)))
            return 12;
    }
    return bits;
}

int gbkRarity(uchar lead, uchar trail)
{
    if (trail < 0xA1)
        return 20;
    if (lead == 0xA1 || lead == 0xA3) // punctuation, full-width forms
        return 10;
    if (lead <= 0xA9) // numbers, kana, Greek, Cyrillic, pinyin, box drawing
        return 13;
    if (firstLevel(lead, trail))
        return 12;
    return lead >= 0xD8 && lead <= 0xF7 ? 16 : 20;
}

// The alphabet a letter is written in, for letters next to letters of their own: Latin, Greek,
// Cyrillic; 0 for anything else.
char script(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
        return 'L';
    if (c >= 0x386 && c <= 0x3CE)
        return 'G';
    if (c >= 0x400 && c <= 0x45F)
        return 'C';
    return 0;
}

// Bytes that UTF-16 text of ASCII holds beside its NULs.
bool asciiText(uchar c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F);
}

} // namespace

void TextSniffer::feed(QByteArrayView bytes)
{
    for (const char ch : bytes) {
        const auto c = uchar(ch);
        nul_ = nul_ || c == 0;
        if (c >= 0x80)
            ascii_ = false;
        feedUtf8(c);
        feedGbk(c);
        feedUtf7(c);
        feedUtf16(c);
        ++size_;
    }
}

void TextSniffer::feedUtf8(uchar c)
{
    if (!utf8_)
        return;
    if (utf8Need_ > 0) {
        utf8_ = c >= utf8Low_ && c <= utf8High_;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        utf8Code_ = (utf8Code_ << 6) | (c & 0x3F);
        if (--utf8Need_ == 0) {
            // Letters come in words: one beside a letter of its alphabet is more common.
            const char letters = script(utf8Code_);
            utf8Rarity_ += utf8Rarity(utf8Code_) - (letters != 0 && letters == utf8Script_ ? 3 : 0);
            utf8Script_ = letters;
        }
        return;
    }
    if (c < 0x80) {
        utf8Script_ = script(c);
        return;
    }
    // The first byte says how many follow; E0, ED, F0 and F4 narrow the second byte's range (no
    // overlong forms, no surrogates, nothing past U+10FFFF).
    if (c >= 0xC2 && c <= 0xDF) {
        utf8Need_ = 1;
        utf8Code_ = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        utf8Need_ = 2;
        utf8Code_ = c & 0x0F;
        utf8Low_ = c == 0xE0 ? 0xA0 : 0x80;
        utf8High_ = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        utf8Need_ = 3;
        utf8Code_ = c & 0x07;
        utf8Low_ = c == 0xF0 ? 0x90 : 0x80;
        utf8High_ = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        utf8_ = false;
    }
}

void TextSniffer::feedGbk(uchar c)
{
    if (!gbk_)
        return;
    // The pairs and the single bytes the code page reads, as the decoder reads them.
    if (gbkLead_ != 0) {
        gbk_ = AnsiChar(gbkLead_, c) != 0;
        gbkRarity_ += gbkRarity(gbkLead_, c);
        gbkLead_ = 0;
    } else if (c >= 0x81) {
        gbkLead_ = c;
    } else if (c == 0x80) {
        gbk_ = AnsiChar(0, c) != 0;
        gbkRarity_ += 14;
    }
}

void TextSniffer::feedUtf7(uchar c)
{
    // Well-formed UTF-7 only: a "+" that starts no base64 block ("a + b") is plain ASCII.
    if (!utf7_)
        return;
    if (c >= 0x80) {
        utf7_ = false;
        return;
    }
    if (!utf7Block_) {
        if (c == '+') {
            utf7Block_ = true;
            utf7Started_ = false;
            utf7Bits_ = 0;
            utf7Value_ = 0;
        }
        return;
    }
    if (const int value = Utf7Base64Value(char(c)); value >= 0) {
        utf7Started_ = true;
        utf7Value_ = ((utf7Value_ << 6) | quint32(value)) & 0xFFFFFF;
        utf7Bits_ += 6;
        if (utf7Bits_ >= 16)
            utf7Bits_ -= 16;
        return;
    }
    utf7Block_ = false;
    utf7_ = utf7Started_ ? utf7Padded() : c == '-'; // "+-" is a plus sign
    utf7Blocks_ = utf7Blocks_ || utf7_;
}

bool TextSniffer::utf7Padded() const
{
    // A block ends with its padding: fewer than six bits, all zero.
    return utf7Bits_ < 6 && (utf7Value_ & ((1u << utf7Bits_) - 1)) == 0;
}

void TextSniffer::feedUtf16(uchar c)
{
    if (size_ % 2 == 0) {
        utf16Byte_ = c;
        return;
    }
    if (asciiText(utf16Byte_)) {
        ++utf16LeAscii_;
        utf16LeNul_ += c == 0;
    }
    if (asciiText(c)) {
        ++utf16BeAscii_;
        utf16BeNul_ += utf16Byte_ == 0;
    }
    const auto check = [](char16_t unit, bool& ok, bool& high) {
        if (!ok)
            return;
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF, isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // A NUL character is no text; a surrogate comes in pairs.
        ok = unit != 0 && isLow == high;
        high = isHigh;
    };
    check(char16_t(utf16Byte_ | (c << 8)), utf16Le_, utf16LeHigh_);
    check(char16_t((utf16Byte_ << 8) | c), utf16Be_, utf16BeHigh_);
}

TextEncoding::Kind TextSniffer::verdict(TextEncoding::Kind asked, Why* why) const
{
    const auto answer = [why](TextEncoding::Kind kind, Why reason) {
        if (why)
            *why = reason;
        return kind;
    };
    if (size_ == 0)
        return answer(asked, Why::Empty);
    if (nul_) {
        // A stray NUL in other text makes no UTF-16: its ASCII would have NULs beside it.
        const bool whole = size_ % 2 == 0;
        if (whole && utf16Le_ && !utf16LeHigh_ && 2 * utf16LeNul_ > utf16LeAscii_)
            return answer(TextEncoding::Utf16LE, Why::Utf16);
        if (whole && utf16Be_ && !utf16BeHigh_ && 2 * utf16BeNul_ > utf16BeAscii_)
            return answer(TextEncoding::Utf16BE, Why::Utf16);
        return answer(asked, Why::Nul);
    }
    if (ascii_) {
        if (asked == TextEncoding::Utf7 && utf7_ && (utf7Block_ ? utf7Started_ && utf7Padded() : utf7Blocks_))
            return answer(TextEncoding::Utf7, Why::Ascii);
        return answer(asked == TextEncoding::Ansi ? TextEncoding::Ansi : TextEncoding::Utf8, Why::Ascii);
    }
    const bool utf8 = utf8_ && utf8Need_ == 0, gbk = gbk_ && gbkLead_ == 0;
    if (utf8 != gbk)
        return answer(utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Only);
    if (!utf8)
        return answer(asked, Why::Nothing);
    if (utf8Rarity_ != gbkRarity_)
        return answer(utf8Rarity_ < gbkRarity_ ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Weighed);
    return answer(asked == TextEncoding::Ansi ? TextEncoding::Ansi : TextEncoding::Utf8, Why::Even);
}

TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why)
{
    TextSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.verdict(asked, why);
}

} // namespace zq
