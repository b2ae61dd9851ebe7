#include "platform/textsniff.h"

namespace zq {

namespace {

// Characters of more than one byte that a Chinese script holds: punctuation, symbols and box
// drawing, the CJK symbols, kana and ideographs, the compatibility forms and the full-width forms.
bool chineseScript(char32_t c)
{
    return (c >= 0x2000 && c <= 0x27BF) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace

void TextSniffer::feed(QByteArrayView bytes)
{
    for (const char ch : bytes) {
        const auto c = uchar(ch);
        if (c == 0)
            ++(size_ % 2 == 0 ? nulEven_ : nulOdd_);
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
        if (--utf8Need_ == 0 && utf8Length_ >= 3 && chineseScript(utf8Code_))
            utf8Plausible_ += utf8Length_;
        return;
    }
    if (c < 0x80)
        return;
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
    utf8Length_ = utf8Need_ + 1;
}

void TextSniffer::feedGbk(uchar c)
{
    if (!gbk_)
        return;
    if (gbkLead_ != 0) {
        gbk_ = c >= 0x40 && c <= 0xFE && c != 0x7F;
        // The symbol rows and the ideographs of the common set (GB 2312); the rest is rare.
        if (c >= 0xA1 && ((gbkLead_ >= 0xA1 && gbkLead_ <= 0xA9) || (gbkLead_ >= 0xB0 && gbkLead_ <= 0xF7)))
            gbkPlausible_ += 2;
        gbkLead_ = 0;
    } else if (c >= 0x81 && c <= 0xFE) {
        gbkLead_ = c;
    } else {
        gbk_ = c < 0x80;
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
    if (nulEven_ + nulOdd_ > 0) {
        const bool whole = size_ % 2 == 0;
        if (whole && nulOdd_ > nulEven_ && utf16Le_ && !utf16LeHigh_)
            return answer(TextEncoding::Utf16LE, Why::Utf16);
        if (whole && nulEven_ > nulOdd_ && utf16Be_ && !utf16BeHigh_)
            return answer(TextEncoding::Utf16BE, Why::Utf16);
        return answer(asked, Why::Nothing);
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
    if (utf8Plausible_ != gbkPlausible_)
        return answer(utf8Plausible_ > gbkPlausible_ ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Weighed);
    return answer(asked == TextEncoding::Ansi ? TextEncoding::Ansi : TextEncoding::Utf8, Why::Even);
}

TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why)
{
    TextSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.verdict(asked, why);
}

} // namespace zq
