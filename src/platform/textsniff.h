#pragma once
// What the bytes of a text file without a byte-order mark are. Validity alone does not tell GBK
// from UTF-8: short GBK text is often valid UTF-8 and UTF-8 Chinese often forms valid GBK pairs.
// So where both read the bytes, what each reading gives is weighed: UTF-8's three-byte characters
// of the Chinese ranges against two-byte characters of other scripts, GBK's Chinese and symbol
// rows against its rare characters. The encoding asked for decides only what stays even.

#include "platform/textencoding.h"

namespace zq {

class TextSniffer {
public:
    // The bytes of a file, in order, in pieces of any size.
    void feed(QByteArrayView bytes);

    enum class Why {
        Empty,    // no bytes: the encoding asked for
        Ascii,    // 7-bit text, read as it is (or as UTF-7, asked for it, when it holds UTF-7 blocks)
        Utf16,    // UTF-16 without a mark: a NUL in every other byte of its ASCII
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
    qint64 nulEven_ = 0, nulOdd_ = 0; // NUL bytes at even and odd offsets
    bool ascii_ = true;

    bool utf8_ = true;
    int utf8Need_ = 0;
    uchar utf8Low_ = 0x80, utf8High_ = 0xBF;
    char32_t utf8Code_ = 0;
    int utf8Length_ = 0;
    qint64 utf8Plausible_ = 0; // bytes of characters a Chinese script plausibly holds

    bool gbk_ = true;
    uchar gbkLead_ = 0;
    qint64 gbkPlausible_ = 0;

    bool utf7_ = true;
    bool utf7Block_ = false;
    int utf7Bits_ = 0; // base64 bits of the block not yet a whole UTF-16 unit
    quint32 utf7Value_ = 0;
    bool utf7Started_ = false; // the block has a character after its "+"
    bool utf7Blocks_ = false;  // a block was closed: 7-bit text without one is plain ASCII

    uchar utf16Byte_ = 0;
    bool utf16Le_ = true, utf16Be_ = true;
    bool utf16LeHigh_ = false, utf16BeHigh_ = false; // a high surrogate waits for its low one
};

// The encoding of bytes without a byte-order mark, asked to read them in asked.
TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why = nullptr);

} // namespace zq
