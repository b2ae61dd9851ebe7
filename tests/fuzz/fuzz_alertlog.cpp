// libFuzzer target for the monitor's readers of server files: the alert-log scanner, fed whole and
// in small pieces, finds the same deadlocks, each with a trace file; the
// trace viewer's text of a trace or report holds no NUL character; the alert page's paged reader
// gives the lines of the whole file's text, page by page, and finds a piece of a line where it is.

#include "controls/zqtextfile.h"
#include "monitor/zqalertlog.h"
#include "monitor/zqtkprof.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<TDeadLockItem> scan(const QByteArray& bytes, qsizetype chunk)
{
    TAlertLogScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        scanner.Add(bytes.constData() + at, std::min(chunk, bytes.size() - at));
    scanner.Finish();
    return scanner.Items;
}

// The paged reader against the whole file decoded at once.
void paged(const QByteArray& bytes)
{
    TzqTextFile file(
        [&bytes] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        },
        zq::TextEncoding::Ansi);
    check(file.Open());
    std::atomic<bool> cancel{false};
    file.BuildIndex(cancel);
    // Decoded alone, a line can differ from the whole text only where the bytes are no clean text.
    // Both readers sniff the encoding the same way; compare where it is the code page.
    bool clean = false;
    zq::TextEncoding::Kind used = zq::TextEncoding::Ansi;
    const QString whole = zq::TextEncoding::of(zq::TextEncoding::Ansi).decodeFile(bytes, &clean, &used);
    check(used == file.Encoding() || bytes.size() > (qsizetype(1) << 20));
    if (!clean || used != zq::TextEncoding::Ansi)
        return;
    QStringList expected;
    for (const QString& line : whole.split(QLatin1Char('\n')))
        expected << CleanLine(line);
    check(file.Count() == expected.size());
    for (qint64 first = 0; first < file.Count(); first += 5)
        check(file.Lines(first, 5) == expected.mid(first, 5));
    // A piece of the middle line is found at or before its place, and reads as the piece.
    const qint64 line = expected.size() / 2;
    const QString piece = expected[line].mid(expected[line].size() / 3, 3);
    TzqTextPos hit;
    if (piece.trimmed().isEmpty() || piece.contains(QChar(0xFFFD)))
        return;
    check(file.Find(piece, {0, 0}, true, false, &hit));
    check(hit <= (TzqTextPos{line, expected[line].size() / 3}));
    check(expected[hit.Line].mid(hit.Col, piece.size()).compare(piece, Qt::CaseInsensitive) == 0);
    check(file.Find(piece, {qint64(expected.size()) - 1, expected.last().size()}, false, true, &hit));
    check(expected[hit.Line].mid(hit.Col, piece.size()) == piece);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<TDeadLockItem> whole = scan(bytes, std::max<qsizetype>(1, bytes.size()));
    const std::vector<TDeadLockItem> pieces = scan(bytes, 1 + qsizetype(size % 7));
    check(whole.size() == pieces.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        check(whole[i].Date == pieces[i].Date && whole[i].Path == pieces[i].Path);
        check(!whole[i].Path.trimmed().isEmpty());
    }
    check(!TraceText(bytes).contains(QChar(0)));
    paged(bytes);
    return 0;
}
