// libFuzzer target for the one reader of the user's text files. Input: byte 0 chooses the encoding
// asked for (modulo 5: ANSI, UTF-7, UTF-8, UTF-16LE, UTF-16BE); the rest is a file. Whatever the
// bytes, the text read and written back unchanged gives the same bytes, and the encoding sniffed
// from the file fed in pieces is the one sniffed from it whole.

#include "core/zqtextfile.h"
#include "platform/textsniff.h"

#include <cstdint>
#include <cstdlib>

using zq::TextEncoding;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto asked = TextEncoding::Kind(data[0] % 5);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const TzqTextRead read = DecodeTextFile(bytes, TextEncoding::of(asked));
    check(EncodeTextFile(read.Text, read.Format) == bytes);
    check(read.Lines().join(u'\n') == read.Text);

    zq::TextSniffer::Why why;
    const TextEncoding::Kind whole = zq::SniffEncoding(bytes, asked, &why);
    zq::TextSniffer pieces;
    const qsizetype step = 1 + data[0] / 5 % 7;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
    zq::TextSniffer::Why piecesWhy;
    check(pieces.verdict(asked, &piecesWhy) == whole && piecesWhy == why);
    return 0;
}
