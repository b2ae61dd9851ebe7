#pragma once
// What the bytes of a text file without a byte-order mark are. Validity alone does not tell GBK
// from UTF-8: short GBK text is often valid UTF-8, and UTF-8 in any script often forms valid GBK
// pairs. So where both read the bytes, what each reading gives is weighed by how rare its
// characters are in real text: for UTF-8, letters with accents, Greek, Cyrillic, kana, Hangul,
// common hanzi, punctuation and full-width forms are common, combining marks, archaic letters and
// unassigned planes rare; for GBK, the common hanzi and the punctuation are common, the second
// level less so and the extension rows rare. The rarer reading loses; the encoding asked for
// decides only what stays even.

#include "platform/textencoding.h"

namespace zq {

class TextSniffer {
public:
    // The bytes of a file, in order, in pieces of any size.
    void feed(QByteArrayView bytes);

    enum class Why {
        Empty,    // no bytes: the encoding asked for
        Ascii,    // 7-bit text, read as it is (or as UTF-7, asked for it, when it holds UTF-7 blocks)
        Utf16,    // UTF-16 without a mark: NULs fill most of one byte column of its ASCII
        Nul,      // NUL bytes that are not UTF-16's: no clean text, in the encoding asked for
        Only,     // one encoding reads the bytes
        Weighed,  // both GBK and UTF-8 read them; what they hold decided
        Even,     // both read them equally well: the encoding asked for decided
        Nothing,  // no encoding reads them: the encoding asked for, which will not read them cleanly
    };
    // The encoding of the whole file fed, asked to read it in asked.
    TextEncoding::Kind verdict(TextEncoding::Kind asked, Why* why = nullptr) const;

private:
    void feedUtf8(uchar c);
    void feedGbk(uchar c);
    void feedUtf7(uchar c);
    void feedUtf16(uchar c);
    bool utf7Padded() const;

    qint64 size_ = 0;
    bool nul_ = false;
    bool ascii_ = true;

    bool utf8_ = true;
    int utf8Need_ = 0;
    uchar utf8Low_ = 0x80, utf8High_ = 0xBF;
    char32_t utf8Code_ = 0;
    char utf8Script_ = 0; // the alphabet of the character before, for letters that make words
    qint64 utf8Rarity_ = 0;

    bool gbk_ = true;
    uchar gbkLead_ = 0;
    qint64 gbkRarity_ = 0;

    bool utf7_ = true;
    bool utf7Block_ = false;
    int utf7Bits_ = 0; // base64 bits of the block not yet a whole UTF-16 unit
    quint32 utf7Value_ = 0;
    bool utf7Started_ = false; // the block has a character after its "+"
    bool utf7Blocks_ = false;  // a block was closed: 7-bit text without one is plain ASCII

    uchar utf16Byte_ = 0;
    bool utf16Le_ = true, utf16Be_ = true;
    bool utf16LeHigh_ = false, utf16BeHigh_ = false; // a high surrogate waits for its low one
    // The units whose low byte is ASCII text, and those of them whose high byte is NUL.
    qint64 utf16LeAscii_ = 0, utf16LeNul_ = 0, utf16BeAscii_ = 0, utf16BeNul_ = 0;
};

// The encoding of bytes without a byte-order mark, asked to read them in asked.
TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why = nullptr);

} // namespace zq
