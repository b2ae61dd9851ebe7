#include "platform/textsniff.h"

#include "platform/textcodec.h"

#include "platform/textsnifftables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zq {

namespace {

using namespace sniff;

// The other reading wins over the encoding asked for only by this many quarter bits (set on texts
// of the sources the tables were measured on, placed as in scripts: literals, comments, pieces
// of one to three characters). Under UTF-8, the default most users never chose, a one-character
// GBK literal is the commonest case that needs the other reading.
constexpr qint64 kMarginUtf8 = 4 * 6;
constexpr qint64 kMarginAnsi = 4 * 3;
// What a GBK reading pays, once, for holding a character beyond GB2312 (a traditional form, a rare
// hanzi): mainland scripts keep to GB2312, and traditional Chinese is seldom written in GBK. Set on
// texts of the tables' own sources as in scripts: 2 bits read their UTF-8 right far more often
// and cost their GBK little; more cost GBK's lone hanzi under UTF-8.
constexpr qint64 kBeyondGb2312 = 4 * 2;
// Asked for UTF-16, its reading holds where it is likelier than the 8-bit ones by this much: both
// read GBK's rare hanzi as rare hanzi.
constexpr qint64 kMarginUtf16 = 4 * 8;
// Without a NUL, UTF-16 holds no ASCII, and its reading must be likely text on its own: at most
// this many quarter bits a character, as Chinese is (about 8), where consecutive code points of
// rare hanzi, which a GBK code-page table read as UTF-16 gives, cost 16 and more.
constexpr qint64 kUtf16CharCost = 4 * 12;
// What a change of group costs at a run of ASCII, beside the new group's share.
constexpr qint64 kSwitch = 4 * 5;
// A reading this far behind the best is no longer weighed: no margin could bring it back.
constexpr qint64 kFarBehind = 4 * 300;
// How often, in bytes, the readings are compared.
constexpr qsizetype kPart = 4096;

// The tables of textsnifftables.h, unpacked once.
struct Model {
    std::vector<uchar> cls;  // the class of each code point of the first plane
    std::vector<uchar> cost; // per group, of each code point of the first plane: its cost in its class
    std::vector<qint8> lone; // per group, of each code point of the first plane: its cost alone
    std::vector<qint8> twice; // and its cost twice alone
    // Per group and context token: the cost of a follower not listed, and the listed ones.
    struct Context {
        quint32 key = 0; // group << 24 | token + 1; 0: empty slot
        uchar penalty = 0;
        quint32 first = 0, count = 0;
    };
    std::vector<Context> contexts; // open addressing, a power of two
    std::vector<char16_t> followers;
    std::vector<uchar> followerCost;

    const Context* context(int group, char32_t token) const
    {
        const quint32 key = quint32(group) << 24 | (token + 1);
        const size_t mask = contexts.size() - 1;
        for (size_t i = (key * 0x9E3779B1u) >> 8 & mask;; i = (i + 1) & mask) {
            if (contexts[i].key == key)
                return &contexts[i];
            if (contexts[i].key == 0)
                return nullptr;
        }
    }
};

std::vector<uchar> unpack(const char* text)
{
    std::vector<uchar> out;
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromRawData(text, qsizetype(std::strlen(text))));
    out.assign(bytes.begin(), bytes.end());
    return out;
}

quint32 varint(const std::vector<uchar>& data, size_t& at)
{
    quint32 v = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = data[at++];
        v |= quint32(b & 0x7F) << shift;
        if (b < 0x80)
            return v;
    }
}

int classOf(char32_t c)
{
    if (c < 0x80)
        return kAsciiClass[c];
    const auto* range = std::upper_bound(std::begin(kClassRanges), std::end(kClassRanges), c,
                                         [](char32_t code, const ClassRange& r) { return code < r.first; });
    return std::prev(range)->cls;
}

// Each group's characters listed in a table of textsnifftables.h: a count, then each character
// as the varint step from the last and its byte.
template <typename Put>
void forEachListed(const char* table, Put put)
{
    const std::vector<uchar> data = unpack(table);
    size_t at = 0;
    for (int g = 0; g < kGroups; ++g) {
        char32_t c = 0;
        for (quint32 n = varint(data, at); n > 0; --n) {
            c += varint(data, at);
            put(g, c, data[at++]);
        }
    }
}

const Model& model()
{
    static const Model m = [] {
        Model t;
        t.cls.resize(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            t.cls[c] = uchar(classOf(c));
        t.cost.resize(size_t(kGroups) * 0x10000);
        for (int g = 0; g < kGroups; ++g)
            for (char32_t c = 0; c < 0x10000; ++c)
                t.cost[size_t(g) * 0x10000 + c] = c < 0x80 ? 0 : kFloor[g][t.cls[c]];
        forEachListed(kChars, [&](int g, char32_t c, uchar cost) {
            if (c < 0x10000)
                t.cost[size_t(g) * 0x10000 + c] = cost;
        });
        const auto runs = [&t](std::vector<qint8>& costs, const std::int8_t (&floor)[kGroups][kClasses], const char* listed) {
            costs.resize(size_t(kGroups) * 0x10000);
            for (int g = 0; g < kGroups; ++g)
                for (char32_t c = 0x80; c < 0x10000; ++c)
                    costs[size_t(g) * 0x10000 + c] = floor[g][t.cls[c]];
            forEachListed(listed, [&](int g, char32_t c, uchar cost) { costs[size_t(g) * 0x10000 + c] = qint8(int(cost) - 128); });
        };
        runs(t.lone, kLoneFloor, kLone);
        runs(t.twice, kTwiceFloor, kTwice);
        const std::vector<uchar> pairs = unpack(kPairs);
        std::vector<Model::Context> list;
        size_t at = 0;
        for (int g = 0; g < kGroups; ++g) {
            char32_t p = 0;
            for (quint32 n = varint(pairs, at); n > 0; --n) {
                p += varint(pairs, at);
                Model::Context ctx;
                ctx.key = quint32(g) << 24 | (p + 1);
                ctx.penalty = pairs[at++];
                ctx.first = quint32(t.followers.size());
                ctx.count = varint(pairs, at);
                char32_t c = 0;
                for (quint32 k = 0; k < ctx.count; ++k) {
                    c += varint(pairs, at);
                    t.followers.push_back(char16_t(c));
                    t.followerCost.push_back(pairs[at++]);
                }
                list.push_back(ctx);
            }
        }
        size_t size = 1;
        while (size < 2 * list.size())
            size *= 2;
        t.contexts.resize(size);
        for (const Model::Context& ctx : list) {
            const size_t mask = size - 1;
            size_t i = (ctx.key * 0x9E3779B1u) >> 8 & mask;
            while (t.contexts[i].key != 0)
                i = (i + 1) & mask;
            t.contexts[i] = ctx;
        }
        return t;
    }();
    return m;
}

int classOfToken(const Model& m, char32_t t)
{
    return t < 0x10000 ? m.cls[t] : classOf(t);
}

// The cost in group g of token c after token prev.
qint64 step(const Model& m, int g, char32_t prev, char32_t c, int prevCls, int cls)
{
    qint64 penalty = 0;
    if (const Model::Context* ctx = m.context(g, prev)) {
        if (ctx->count > 0 && c < 0x10000) {
            const char16_t* first = m.followers.data() + ctx->first;
            const char16_t* last = first + ctx->count;
            const char16_t* at = std::lower_bound(first, last, char16_t(c));
            if (at != last && *at == c)
                return m.followerCost[size_t(at - m.followers.data())];
        }
        penalty = ctx->penalty;
    }
    const qint64 own = c < 0x80 ? 0 : c < 0x10000 ? m.cost[size_t(g) * 0x10000 + c] : kFloor[g][cls];
    return penalty + kMove[g][prevCls][cls] + own;
}

// What a run of letters past ASCII that ends with c costs in group g beyond its pairs where it
// stands between ASCII that is no letter: a letter that often starts and ends words may seldom be a
// word of its own, and a letter twice may be a word ("谢谢") or none ("лл").
qint64 runEnd(const Model& m, int g, char32_t c, int run, bool twice)
{
    if (run == 1)
        return c < 0x10000 ? m.lone[size_t(g) * 0x10000 + c] : kLoneFloor[g][classOf(c)];
    if (run == 2 && twice)
        return c < 0x10000 ? m.twice[size_t(g) * 0x10000 + c] : kTwiceFloor[g][classOf(c)];
    return 0;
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

TextSniffer::Reading::Reading()
{
    for (int g = 0; g < kGroups; ++g)
        cost[g] = kPrior[g];
}

void TextSniffer::Reading::weigh(char32_t c)
{
    ++chars;
    const Model& m = model();
    // After ASCII the text may change its language: the best group so far, the change, and the
    // new group's share.
    if (ascii) {
        chargeWords();
        switchGroup();
        run = 0;
        runApart = classOfToken(m, prev) != Letter;
    }
    ++run;
    twice = run == 2 && c == prev;
    scanning = true;
    quoteEnds = false;
    lower = 0;
    const int prevCls = classOfToken(m, prev), cls = classOfToken(m, c);
    for (int g = 0; g < kGroups; ++g)
        cost[g] += step(m, g, prev, c, prevCls, cls);
    prev = c;
    ascii = false;
}

void TextSniffer::Reading::addAscii(uchar c)
{
    // Between ASCII characters both 8-bit readings pay the same: only the first after a character
    // past ASCII is weighed.
    const char32_t token = kAsciiToken[c];
    if (!ascii && weighed) {
        const Model& m = model();
        const int prevCls = classOfToken(m, prev), cls = kAsciiClass[c];
        const bool apart = runApart && cls != Letter;
        for (int g = 0; g < kGroups; ++g)
            cost[g] += step(m, g, prev, token, prevCls, cls) + (apart ? runEnd(m, g, prev, run, twice) : 0);
        switchGroup();
    }
    // A word of lowercase letters counts after text past ASCII, up to its line's, literal's or
    // statement's end, right before it ("Archiŭ"), and before it since its line, literal or comment
    // started (what comes earlier is code) where a space comes before the word: prose, not
    // "--header" or "hh:mm". A quote ends the literal unless a letter follows it (an apostrophe:
    // "â'r", "l'homme") or another quote (one doubled in a literal); it starts one unless a letter
    // comes before it.
    if (quoteEnds) {
        quoteEnds = false;
        scanning = scanning && (kAsciiClass[c] == Letter || c == '\'');
        if (c == '\'') {
            prev = token;
            return;
        }
    }
    if (c >= 'a' && c <= 'z') {
        spaced = lower++ == 0 ? prev == ' ' : spaced;
    } else {
        const bool word = lower >= 2 && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '_';
        if (scanning) {
            words += word;
            quoteEnds = c == '\'';
            scanning = c != '"' && c != '\n' && c != ';';
        } else if (c == '"' || c == '\n' || c == ';' || (c == '-' && dash)
                   || (c == '\'' && !(prev < 0x80 && kAsciiClass[prev] == Letter))) {
            before = 0;
        } else {
            before += word && spaced;
        }
        lower = 0;
    }
    dash = c == '-';
    prev = token;
    ascii = true;
}

void TextSniffer::Reading::chargeWords()
{
    words += before + (lower >= 2);
    before = 0;
    lower = 0;
    if (words > 0 && weighed)
        for (int g = 0; g < kGroups; ++g)
            cost[g] += words * kAsciiWord[g];
    words = 0;
}

void TextSniffer::Reading::switchGroup()
{
    const qint64 best = *std::min_element(cost, cost + kGroups) + kSwitch;
    for (int g = 0; g < kGroups; ++g)
        cost[g] = std::min(cost[g], best + kPrior[g]);
}

qint64 TextSniffer::Reading::total() const
{
    // The text is likely as the sum of its likelihoods in each group, each by its share: a letter
    // that many groups' text holds is likelier than one only a single group holds as likely.
    const qint64 pending = words + (scanning && lower >= 2);
    const Model& m = model();
    const int prevCls = classOfToken(m, prev);
    qint64 group[kGroups];
    for (int g = 0; g < kGroups; ++g)
        group[g] = cost[g] + (ascii ? (weighed ? pending * kAsciiWord[g] : 0)
                                    : step(m, g, prev, ' ', prevCls, Space) + (runApart ? runEnd(m, g, prev, run, twice) : 0));
    const qint64 best = *std::min_element(group, group + kGroups);
    double sum = 0;
    for (int g = 0; g < kGroups; ++g)
        sum += std::exp2(double(best - group[g]) / 4);
    return best - qint64(std::lround(4 * std::log2(sum)));
}

void TextSniffer::prune()
{
    // One 8-bit reading alone needs no weighing, unless against UTF-16.
    if ((!utf8Text_.ok || !gbkText_.ok) && !utf16LeText_.weighed && !utf16BeText_.weighed) {
        utf8Text_.weighed = gbkText_.weighed = false;
        return;
    }
    if (!utf8Text_.weighed || !gbkText_.weighed || !utf8Text_.ok || !gbkText_.ok)
        return;
    const qint64 utf8 = utf8Text_.total(), gbk = gbkText_.total();
    if (utf8 > gbk + kFarBehind)
        utf8Text_.weighed = gbkText_.weighed = false, utf8Behind_ = true;
    else if (gbk > utf8 + kFarBehind)
        utf8Text_.weighed = gbkText_.weighed = false, gbkBehind_ = true;
}

void TextSniffer::pruneUtf16()
{
    // Against UTF-16 the 8-bit readings pay for their ASCII too.
    qint64 best = std::numeric_limits<qint64>::max();
    if (utf8Text_.ok)
        best = std::min(best, utf8Behind_ ? gbkText_.total() : utf8Text_.total());
    if (gbkText_.ok)
        best = std::min(best, gbkBehind_ ? utf8Text_.total() : gbkText_.total());
    if (best == std::numeric_limits<qint64>::max())
        return;
    best += asciiCost_;
    const auto check = [&](Reading& r, bool& behind, bool& ahead) {
        if (!r.weighed || !r.ok)
            return;
        const qint64 total = r.total();
        if (total > best + kFarBehind) {
            r.weighed = false;
            behind = true;
        } else if (total + kFarBehind < best) {
            // Far ahead of every 8-bit reading: nothing more is weighed.
            ahead = true;
            utf16LeText_.weighed = utf16BeText_.weighed = utf8Text_.weighed = gbkText_.weighed = false;
        }
    };
    check(utf16LeText_, utf16LeBehind_, utf16LeAhead_);
    check(utf16BeText_, utf16BeBehind_, utf16BeAhead_);
}

void TextSniffer::feed(QByteArrayView bytes)
{
    // In parts, so that the readings are compared as they go and those far behind stop: at the
    // same offsets of the file, whatever the pieces it comes in.
    while (!bytes.isEmpty()) {
        const qsizetype n = std::min(kPart - size_ % kPart, bytes.size());
        feedPart(bytes.first(n));
        bytes = bytes.sliced(n);
    }
}

void TextSniffer::feedPart(QByteArrayView bytes)
{
    // Each way of reading goes through the part on its own, and one that can no longer read the
    // file stops: a clean UTF-8 file costs a look at each word of ASCII and each character.
    const auto* begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = begin + bytes.size();
    nul_ = nul_ || std::memchr(begin, 0, size_t(end - begin)) != nullptr;
    ascii_ = ascii_ && skipAscii(begin, end) == end;
    utf7_ = utf7_ && ascii_;
    const bool utf16Weighed = (utf16Le_ && utf16LeText_.weighed) || (utf16Be_ && utf16BeText_.weighed);
    if (utf16Weighed) {
        const int en = G_en;
        for (const uchar* p = begin; p < end; ++p)
            if (*p < 0x80)
                asciiCost_ += kMove[en][Letter][kAsciiClass[*p]];
    }
    if (utf8Text_.ok)
        feedUtf8(begin, end);
    if (gbkText_.ok)
        feedGbk(begin, end);
    if (utf7_)
        feedUtf7(begin, end);
    if (utf16Le_ || utf16Be_)
        feedUtf16(begin, end);
    size_ += end - begin;
    if (size_ % kPart == 0) {
        prune();
        if (utf16Weighed)
            pruneUtf16();
    }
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
            if (utf8Text_.weighed)
                continue;
            p = skipAscii(p, end);
            utf8Text_.prev = kAsciiToken[p[-1]];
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
            if (!gbkBeyond_ && (gbkLead_ < 0xA1 || c < 0xA1)) {
                gbkBeyond_ = true;
                for (qint64& cost : gbkText_.cost)
                    cost += kBeyondGb2312;
            }
            gbkText_.add(ch);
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
            if (gbkText_.weighed)
                continue;
            p = skipAscii(p, end);
            gbkText_.prev = kAsciiToken[p[-1]];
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
        if (utf16LeHigh_ || utf16BeHigh_ || _mm_movemask_epi8(odd) != 0 || utf16LeText_.weighed || utf16BeText_.weighed) {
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
        if (utf16LeHigh_ || utf16BeHigh_ || bytesEqual(w, 0) != 0 || bytesEqual(w & (kOnes * 0xF8), 0xD8) != 0
            || utf16LeText_.weighed || utf16BeText_.weighed) {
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
    const auto check = [](char16_t unit, bool& ok, bool& high, Reading& text, char16_t& waiting) {
        if (!ok)
            return;
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF, isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // A NUL character is no text; a surrogate comes in pairs.
        ok = unit != 0 && isLow == high;
        high = isHigh;
        if (!ok || !text.weighed || isHigh) {
            waiting = unit;
            return;
        }
        if (isLow)
            text.add(QChar::surrogateToUcs4(waiting, unit));
        else if (unit < 0x80)
            text.addAscii(uchar(unit));
        else
            text.add(unit);
    };
    check(char16_t(even | (odd << 8)), utf16Le_, utf16LeHigh_, utf16LeText_, utf16LeUnit_);
    check(char16_t((even << 8) | odd), utf16Be_, utf16BeHigh_, utf16BeText_, utf16BeUnit_);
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
    const bool utf8 = utf8Text_.ok && utf8Need_ == 0, gbk = gbkText_.ok && gbkLead_ == 0;
    if (nul_) {
        // A stray NUL in other text makes no UTF-16: its ASCII would have NULs beside it.
        const bool whole = size_ % 2 == 0;
        if (whole && utf16Le_ && !utf16LeHigh_ && 2 * utf16LeNul_ > utf16LeAscii_)
            return answer(TextEncoding::Utf16LE, Why::Utf16);
        if (whole && utf16Be_ && !utf16BeHigh_ && 2 * utf16BeNul_ > utf16BeAscii_)
            return answer(TextEncoding::Utf16BE, Why::Utf16);
    }
    // Asked for UTF-16, its reading of the order asked holds where it is clearly likelier than the
    // 8-bit ones: Chinese alone holds no NUL, and few NULs among it can be its ASCII's. Without a
    // NUL it must be likely text on its own too, not a run of rare hanzi.
    if (asked == TextEncoding::Utf16LE || asked == TextEncoding::Utf16BE) {
        const bool le = asked == TextEncoding::Utf16LE;
        const Reading& text = le ? utf16LeText_ : utf16BeText_;
        const bool valid = size_ % 2 == 0 && (le ? utf16Le_ && !utf16LeHigh_ : utf16Be_ && !utf16BeHigh_);
        const bool likely = nul_ || text.total() <= text.chars * kUtf16CharCost;
        if (valid && likely && (le ? utf16LeAhead_ : utf16BeAhead_))
            return answer(asked, Why::Weighed);
        if (valid && !(le ? utf16LeBehind_ : utf16BeBehind_)) {
            qint64 best = std::numeric_limits<qint64>::max();
            if (utf8)
                best = std::min(best, utf8Behind_ ? gbkText_.total() : utf8Text_.total());
            if (gbk)
                best = std::min(best, gbkBehind_ ? utf8Text_.total() : gbkText_.total());
            if (best == std::numeric_limits<qint64>::max() || (likely && text.total() + kMarginUtf16 < best + asciiCost_))
                return answer(asked, Why::Weighed);
        }
    }
    if (nul_)
        return answer(asked, Why::Nul);
    if (ascii_) {
        if (asked == TextEncoding::Utf7 && utf7_ && (utf7Block_ ? utf7Started_ && utf7Padded() : utf7Blocks_))
            return answer(TextEncoding::Utf7, Why::Ascii);
        return answer(asked == TextEncoding::Ansi ? TextEncoding::Ansi : TextEncoding::Utf8, Why::Ascii);
    }
    if (utf8 != gbk)
        return answer(utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Only);
    if (!utf8)
        return answer(asked, Why::Nothing);
    // One reading left the other far behind: it wins whatever the option.
    if (utf8Behind_ || gbkBehind_)
        return answer(gbkBehind_ ? TextEncoding::Utf8 : TextEncoding::Ansi, Why::Weighed);
    const qint64 utf8Cost = utf8Text_.total(), gbkCost = gbkText_.total();
    // The reading asked for holds unless the other is clearly likelier; asked neither, the likelier
    // one wins, UTF-8 on a tie.
    if (asked == TextEncoding::Ansi || asked == TextEncoding::Utf8) {
        const bool ansi = asked == TextEncoding::Ansi;
        const qint64 mine = ansi ? gbkCost : utf8Cost, other = ansi ? utf8Cost : gbkCost;
        if (other + (ansi ? kMarginAnsi : kMarginUtf8) < mine)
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
