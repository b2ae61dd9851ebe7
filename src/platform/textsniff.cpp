#include "platform/textsniff.h"

#include "platform/textcodec.h"

#include "platform/textsnifftables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zq {

namespace {

// The other reading of the bytes wins over the encoding asked for only by this many bits: 64 to
// one (set on the words the tables were made from; the held-out ones judge it).
constexpr qint64 kMarginBits = 6;
// Text of up to this many hanzi is short.
constexpr qint64 kFewHanzi = 4;

int classOf(char32_t c)
{
    if (c < 0x80)
        return sniff::kAsciiClass[c];
    const auto* range = std::upper_bound(std::begin(sniff::kClassRanges), std::end(sniff::kClassRanges), c,
                                         [](char32_t code, const sniff::ClassRange& r) { return code < r.first; });
    return std::prev(range)->cls;
}

int costOfListed(char32_t c, int cls)
{
    const auto* run = std::upper_bound(std::begin(sniff::kCostRuns), std::end(sniff::kCostRuns), c,
                                       [](char32_t code, const sniff::CostRun& r) { return code < r.first; });
    if (run != std::begin(sniff::kCostRuns)) {
        --run;
        if (c - run->first < run->count)
            return sniff::kCosts[run->at + (c - run->first)];
    }
    return sniff::kFloor[cls];
}

// The class and the cost of every character of the Basic Multilingual Plane, as class * 256 +
// cost: the sniff looks up each character of every file without a mark.
const quint16* planeZero()
{
    static const std::vector<quint16> table = [] {
        std::vector<quint16> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const int cls = classOf(c);
            t[c] = quint16(cls << 8 | costOfListed(c, cls));
        }
        return t;
    }();
    return table.data();
}

// Bytes that UTF-16 text of ASCII holds beside its NULs.
bool asciiText(uchar c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F);
}

constexpr quint64 kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// The high bit of each byte of w that equals b.
quint64 bytesEqual(quint64 w, uchar b)
{
    const quint64 x = w ^ (kOnes * b);
    return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

#if defined(__SSE2__)
// How many of the eight even bits of a 16-bit mask are set (without a processor's popcount).
int evenBits(quint32 mask)
{
    mask &= 0x5555u;
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return int((mask + (mask >> 8)) & 0x1Fu);
}
#endif

} // namespace

void TextSniffer::Reading::add(char32_t c)
{
    int cls, charCost;
    if (c < 0x10000) {
        const quint16* table = planeZero();
        cls = table[c] >> 8;
        charCost = table[c] & 0xFF;
    } else {
        cls = classOf(c);
        charCost = costOfListed(c, cls);
    }
    cost += sniff::kMove[prev][cls] + charCost;
    prev = uchar(cls);
    ascii = false;
}

void TextSniffer::Reading::addAscii(uchar c)
{
    // Between ASCII characters both readings pay the same.
    const uchar cls = sniff::kAsciiClass[c];
    if (!ascii)
        cost += sniff::kMove[prev][cls];
    prev = cls;
    ascii = true;
}

qint64 TextSniffer::Reading::total() const
{
    return cost + sniff::kMove[prev][sniff::Edge];
}

void TextSniffer::feed(QByteArrayView bytes)
{
    // Each way of reading goes through the piece on its own, and one that can no longer read the
    // file stops: a clean UTF-8 file costs a look at each word of ASCII and each character.
    const auto* begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = begin + bytes.size();
    if (begin == end)
        return;
    nul_ = nul_ || std::memchr(begin, 0, size_t(end - begin)) != nullptr;
    ascii_ = ascii_ && skipAscii(begin, end) == end;
    utf7_ = utf7_ && ascii_;
    if (utf8Text_.ok)
        feedUtf8(begin, end);
    if (gbkText_.ok)
        feedGbk(begin, end);
    if (utf7_)
        feedUtf7(begin, end);
    if (utf16Le_ || utf16Be_)
        feedUtf16(begin, end);
    size_ += end - begin;
}

const uchar* TextSniffer::skipAscii(const uchar* p, const uchar* end)
{
    for (; end - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if ((w & kHighs) != 0)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

void TextSniffer::feedUtf8(const uchar* p, const uchar* end)
{
    while (p < end) {
        const uchar c = *p++;
        if (utf8Need_ > 0) {
            if (c < utf8Low_ || c > utf8High_) {
                utf8Text_.ok = false;
                return;
            }
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            utf8Code_ = (utf8Code_ << 6) | (c & 0x3F);
            if (--utf8Need_ == 0)
                utf8Text_.add(utf8Code_);
            continue;
        }
        if (c < 0x80) {
            // Between ASCII characters both readings pay the same: only the last one counts.
            utf8Text_.addAscii(c);
            p = skipAscii(p, end);
            utf8Text_.prev = sniff::kAsciiClass[p[-1]];
            continue;
        }
        // The common case at once: a whole character of two or three bytes, none of them special.
        if (c >= 0xC2 && c <= 0xDF && p < end && (*p & 0xC0) == 0x80) {
            utf8Text_.add(char32_t(c & 0x1F) << 6 | (*p++ & 0x3F));
            continue;
        }
        if (c >= 0xE1 && c <= 0xEC && end - p >= 2 && (p[0] & 0xC0) == 0x80 && (p[1] & 0xC0) == 0x80) {
            utf8Text_.add(char32_t(c & 0x0F) << 12 | char32_t(p[0] & 0x3F) << 6 | (p[1] & 0x3F));
            p += 2;
            continue;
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
            utf8Text_.ok = false;
            return;
        }
    }
}

void TextSniffer::feedGbk(const uchar* p, const uchar* end)
{
    // The pairs and the single bytes the code page reads, as the decoder reads them.
    while (p < end) {
        const uchar c = *p++;
        if (gbkLead_ != 0) {
            const char16_t ch = AnsiChar(gbkLead_, c);
            if (ch == 0) {
                gbkText_.ok = false;
                return;
            }
            gbkText_.add(ch);
            ++gbkPairs_;
            // The common hanzi: GB 2312's first level.
            gbkCommon_ += gbkLead_ >= 0xB0 && gbkLead_ <= 0xD7 && c >= 0xA1;
            gbkLead_ = 0;
        } else if (c >= 0x81) {
            gbkLead_ = c;
        } else if (c == 0x80) {
            const char16_t ch = AnsiChar(0, c);
            if (ch == 0) {
                gbkText_.ok = false;
                return;
            }
            gbkText_.add(ch);
        } else {
            gbkText_.addAscii(c);
            p = skipAscii(p, end);
            gbkText_.prev = sniff::kAsciiClass[p[-1]];
        }
    }
}

void TextSniffer::feedUtf7(const uchar* p, const uchar* end)
{
    // Outside a block only a "+" matters.
    for (; p < end && utf7_; ++p) {
        if (!utf7Block_) {
            p = static_cast<const uchar*>(std::memchr(p, '+', size_t(end - p)));
            if (!p)
                return;
        }
        feedUtf7(*p);
    }
}

void TextSniffer::feedUtf16(const uchar* p, const uchar* end)
{
    // A byte at an odd offset completes the unit of the one before.
    if (size_ % 2 != 0)
        feedUtf16(utf16Byte_, *p++);
    // A block with no NUL and no byte of a surrogate's high byte: only its units of ASCII text
    // count, the low bytes of UTF-16LE at even offsets, of UTF-16BE at odd ones.
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                         _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xF8))), _mm_set1_epi8(char(0xD8))));
        if (utf16LeHigh_ || utf16BeHigh_ || _mm_movemask_epi8(odd) != 0) {
            for (int i = 0; i < 16; i += 2)
                feedUtf16(p[i], p[i + 1]);
            continue;
        }
        // Signed, the bytes from 80 on are below 20.
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const auto text = quint32(_mm_movemask_epi8(_mm_or_si128(printable, blank)));
        utf16LeAscii_ += evenBits(text);
        utf16BeAscii_ += evenBits(text >> 1);
    }
#endif
    for (; end - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        w = qFromLittleEndian(w);
        if (utf16LeHigh_ || utf16BeHigh_ || bytesEqual(w, 0) != 0 || bytesEqual(w & (kOnes * 0xF8), 0xD8) != 0) {
            for (int i = 0; i < 8; i += 2)
                feedUtf16(p[i], p[i + 1]);
            continue;
        }
        const quint64 low = w & ~kHighs;
        const quint64 printable = (low + kOnes * 0x60) & ~(low + kOnes) & ~w;
        const quint64 text = (printable | bytesEqual(w, '\t') | bytesEqual(w, '\n') | bytesEqual(w, '\r')) & kHighs;
        // The sum of the four flags at bits 0, 16, 32 and 48, in the top 16 bits.
        constexpr quint64 kUnits = 0x0001000100010001ull;
        utf16LeAscii_ += qint64((((text >> 7) & kUnits) * kUnits) >> 48);
        utf16BeAscii_ += qint64((((text >> 15) & kUnits) * kUnits) >> 48);
    }
    for (; end - p >= 2; p += 2)
        feedUtf16(p[0], p[1]);
    if (p < end)
        utf16Byte_ = *p;
}

void TextSniffer::feedUtf7(uchar c)
{
    // Well-formed UTF-7 only: a "+" that starts no base64 block ("a + b") is plain ASCII.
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

void TextSniffer::feedUtf16(uchar even, uchar odd)
{
    if (asciiText(even)) {
        ++utf16LeAscii_;
        utf16LeNul_ += odd == 0;
    }
    if (asciiText(odd)) {
        ++utf16BeAscii_;
        utf16BeNul_ += even == 0;
    }
    const auto check = [](char16_t unit, bool& ok, bool& high) {
        if (!ok)
            return;
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF, isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // A NUL character is no text; a surrogate comes in pairs.
        ok = unit != 0 && isLow == high;
        high = isHigh;
    };
    check(char16_t(even | (odd << 8)), utf16Le_, utf16LeHigh_);
    check(char16_t((even << 8) | odd), utf16Be_, utf16BeHigh_);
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
    const bool utf8 = utf8Text_.ok && utf8Need_ == 0, gbk = gbkText_.ok && gbkLead_ == 0;
    if (utf8 != gbk)
        return answer(utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Only);
    if (!utf8)
        return answer(asked, Why::Nothing);
    const qint64 utf8Cost = utf8Text_.total(), gbkCost = gbkText_.total(), margin = 4 * kMarginBits;
    // The reading asked for holds unless the other is clearly likelier; asked neither, the likelier
    // one wins, UTF-8 on a tie.
    // One character of GBK, or a few common hanzi, and nothing else, asked for ANSI: GBK, whatever
    // letters the bytes also spell. So short a text holds too little to overrule the option.
    if (asked == TextEncoding::Ansi && 2 * gbkPairs_ == size_ && (gbkPairs_ == 1 || (gbkCommon_ == gbkPairs_ && gbkPairs_ <= kFewHanzi)))
        return answer(TextEncoding::Ansi, Why::Even);
    if (asked == TextEncoding::Ansi || asked == TextEncoding::Utf8) {
        const bool ansi = asked == TextEncoding::Ansi;
        const qint64 mine = ansi ? gbkCost : utf8Cost, other = ansi ? utf8Cost : gbkCost;
        if (other + margin < mine)
            return answer(ansi ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Weighed);
        return answer(asked, mine <= other ? Why::Weighed : Why::Even);
    }
    if (utf8Cost == gbkCost)
        return answer(TextEncoding::Utf8, Why::Even);
    return answer(utf8Cost < gbkCost ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Weighed);
}

TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why)
{
    TextSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.verdict(asked, why);
}

} // namespace zq
