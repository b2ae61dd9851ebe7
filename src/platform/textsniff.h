#pragma once
// What the bytes of a text file without a byte-order mark are. Validity alone does not tell GBK
// from UTF-8: short GBK text is often valid UTF-8, and UTF-8 in any script often forms valid GBK
// pairs. So where both read the bytes, each reading is weighed by how likely its text is: each
// character by how common it is in text of its own script, each change of script by how often
// real text makes it (tables measured on word lists of many languages, textsnifftables.h). The
// encoding asked for is the prior: the other reading wins only by a clear margin.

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
        Even,     // both read them, neither clearly better: the encoding asked for decided
        Nothing,  // no encoding reads them: the encoding asked for, which will not read them cleanly
    };
    // The encoding of the whole file fed, asked to read it in asked.
    TextEncoding::Kind verdict(TextEncoding::Kind asked, Why* why = nullptr) const;

private:
    // One way of reading the bytes as characters, and the cost of its text so far in quarter bits.
    // Runs of ASCII read the same in both and cost the same: only what differs is counted.
    struct Reading {
        bool ok = true;
        bool ascii = true;  // the last character was ASCII
        uchar prev = 0;     // the class of the last character
        qint64 cost = 0;
        void add(char32_t c);
        void addAscii(uchar c);
        qint64 total() const;
    };

    // Each reading of a piece of the file.
    void feedUtf8(const uchar* p, const uchar* end);
    void feedGbk(const uchar* p, const uchar* end);
    void feedUtf7(const uchar* p, const uchar* end);
    void feedUtf7(uchar c);
    void feedUtf16(const uchar* p, const uchar* end);
    void feedUtf16(uchar even, uchar odd);
    // The first byte from p on that is not ASCII, or end.
    static const uchar* skipAscii(const uchar* p, const uchar* end);
    bool utf7Padded() const;

    qint64 size_ = 0;
    bool nul_ = false;
    bool ascii_ = true;

    Reading utf8Text_;
    int utf8Need_ = 0;
    uchar utf8Low_ = 0x80, utf8High_ = 0xBF;
    char32_t utf8Code_ = 0;

    Reading gbkText_;
    uchar gbkLead_ = 0;
    qint64 gbkPairs_ = 0;  // characters of two bytes
    qint64 gbkCommon_ = 0; // of them, the common hanzi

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
