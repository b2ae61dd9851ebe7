#pragma once
// What the bytes of a text file without a byte-order mark are. Validity alone does not tell GBK
// from UTF-8: short GBK text is often valid UTF-8, and UTF-8 in any script often forms valid GBK
// pairs. So each reading that holds is weighed by how likely its text is as text that this
// program's users write: Chinese and English far ahead, every other language still possible.
//
// The languages are pooled in groups (Chinese, English, other Latin-script languages, Cyrillic,
// Greek, Arabic script, ..., textsnifftables.h), each as likely as the users write it. A text
// keeps its group along; at a run of ASCII it may change it, at the cost of the change and of the
// new group's share, so 'José', 'Привет' and '客户' in one statement pay for each change once.
// Within a group each character costs by the one before it: pairs real text holds often (谢谢,
// "« " in French) by their own likelihood, the rest by the class that follows the class before
// and the character's share of its class. ASCII stands for its class (space, quote, digit,
// punctuation, letter), so a hanzi alone between letters, or a letter alone in quotes, costs as
// real text makes it. Pairs weigh a letter's start and end of a word apart, so a letter alone
// between ASCII that is no letter pays what real text says beyond them: Cyrillic 'д' starts and
// ends many words but is seldom one, while 写 or 页 alone is a word. Words of lowercase ASCII
// letters beside the text, from the start of its line, literal or comment to the end of its line,
// literal or statement, cost what they cost in each group (Latin-script text is full of them,
// Chinese holds few). The costs are measured on real text of Debian's packages (dictionaries,
// Chinese phrase lists, manual pages, CLDR) by scripts/gen-textsniff-tables.py.
//
// A text is as likely as the sum of its likelihoods in each group. A GBK reading that holds a
// character beyond GB2312 pays once for it: mainland scripts keep to GB2312, and traditional
// Chinese is seldom written in GBK.
//
// The encoding asked for is a prior: the other reading wins only by its margin. A reading that
// trails by far more than any margin is no longer weighed, only checked, so a long file costs a
// look at each byte once its verdict is plain. The readings are compared at fixed offsets of
// the file, so pieces of any size give the verdict of the whole. Asked for UTF-16, its reading
// of the order asked is weighed beside the 8-bit ones (which then pay for their ASCII too): text
// without ASCII, such as Chinese alone, has no NUL to tell it by.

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
    // One way of reading the bytes as characters, and the cost of its text so far in quarter
    // bits in each group of languages. Runs of ASCII read the same in both 8-bit readings: only
    // the characters past ASCII and the ASCII beside them are counted.
    struct Reading {
        bool ok = true;
        bool weighed = true; // still weighed: no other reading has left it far behind
        bool ascii = true;   // the last character was ASCII
        char32_t prev = ' '; // the last token: a character past ASCII, or its ASCII class's
        qint64 cost[16] = {};
        qint64 chars = 0; // characters past ASCII weighed
        // The words of lowercase ASCII letters after text past ASCII, up to the end of its line,
        // literal or statement: words of Latin-script text, few of Chinese.
        bool scanning = false;
        bool quoteEnds = false; // a quote ends the literal unless a letter or a quote follows
        int lower = 0;  // lowercase letters of the word so far
        qint64 words = 0; // not yet weighed
        qint64 before = 0; // before the text, since its line, literal or comment started
        bool spaced = false; // the word so far follows a space
        bool dash = false; // the last character was '-': a second starts a comment
        // The characters past ASCII since the last ASCII, whether what came before them was no
        // letter, and whether they are one letter twice: a word of one letter, or of one letter
        // twice, costs what real text makes of it.
        int run = 0;
        bool runApart = false;
        bool twice = false;
        void chargeWords();
        void switchGroup();
        Reading();
        // A character past ASCII; once no longer weighed, only that it is one (inline: a long
        // file's verdict is plain early, and its characters still pass by here).
        void add(char32_t c)
        {
            if (weighed)
                weigh(c);
            else
                ascii = false;
        }
        void weigh(char32_t c);
        void addAscii(uchar c);
        qint64 total() const;
    };
    void feedPart(QByteArrayView bytes);
    // Stops weighing a reading that trails the best one by far.
    void prune();
    void pruneUtf16();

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
    bool gbkBeyond_ = false; // a character beyond GB2312 was read
    // What the ASCII of the 8-bit readings costs, weighed while a UTF-16 reading is: against
    // UTF-16 the bytes of ASCII are no common ground.
    qint64 asciiCost_ = 0;

    bool utf7_ = true;
    bool utf7Block_ = false;
    int utf7Bits_ = 0; // base64 bits of the block not yet a whole UTF-16 unit
    quint32 utf7Value_ = 0;
    bool utf7Started_ = false; // the block has a character after its "+"
    bool utf7Blocks_ = false;  // a block was closed: 7-bit text without one is plain ASCII

    uchar utf16Byte_ = 0;
    bool utf16Le_ = true, utf16Be_ = true;
    Reading utf16LeText_, utf16BeText_;
    // A reading left far behind by the other 8-bit one, or by the 8-bit ones.
    bool utf8Behind_ = false, gbkBehind_ = false, utf16LeBehind_ = false, utf16BeBehind_ = false;
    bool utf16LeAhead_ = false, utf16BeAhead_ = false; // far ahead of the 8-bit readings
    char16_t utf16LeUnit_ = 0, utf16BeUnit_ = 0; // a high surrogate waiting
    bool utf16LeHigh_ = false, utf16BeHigh_ = false; // a high surrogate waits for its low one
    // The units whose low byte is ASCII text, and those of them whose high byte is NUL.
    qint64 utf16LeAscii_ = 0, utf16LeNul_ = 0, utf16BeAscii_ = 0, utf16BeNul_ = 0;
};

// The encoding of bytes without a byte-order mark, asked to read them in asked.
TextEncoding::Kind SniffEncoding(QByteArrayView bytes, TextEncoding::Kind asked, TextSniffer::Why* why = nullptr);

} // namespace zq
