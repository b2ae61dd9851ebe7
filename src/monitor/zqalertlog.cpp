/*
 * Finds deadlock messages in a log that arrives in chunks cut at arbitrary bytes. Add settles the
 * encoding from the first bytes, turns UTF-16 into UTF-8 and passes the rest to Scan, which cuts
 * it at LF and gives each line to Line. Line pairs a message with the line before it, so the
 * scanner carries that line, and any unfinished one, from chunk to chunk. Finish has to follow the
 * last Add, as ScanAlertLog does, or a last line without a line break is lost.
 */
#include "monitor/zqalertlog.h"

#include "platform/textcodec.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>

namespace {

constexpr char kDeadLock[] = "ORA-00060: Deadlock detected. More info in file ";
// Without the terminating zero, which the log does not contain.
constexpr qsizetype kDeadLockLength = sizeof(kDeadLock) - 1;
static_assert(kDeadLockLength == 48);

} // namespace

QString TAlertLogScanner::Decode(const QByteArray& bytes) const
{
    // UTF-16 arrives here already turned into UTF-8.
    return mode_ == Mode::Ansi ? zq::AnsiDecode(bytes) : QString::fromUtf8(bytes);
}

// Reads previous_ and previousSize_ as the line before this one, so a caller may move them on only
// after the call.
qsizetype TAlertLogScanner::Line(const char* data, qsizetype size)
{
    if (size > 0 && data[size - 1] == '\r')
        --size;
    // Strictly longer than the message, so there is at least one byte of file name after it. The
    // message is plain ASCII, which lets the raw bytes be compared before any decoding.
    if (size > kDeadLockLength && std::memcmp(data, kDeadLock, kDeadLockLength) == 0) {
        QString path = Decode(QByteArray(data + kDeadLockLength, size - kDeadLockLength));
        path.replace(QStringLiteral(".trc."), QStringLiteral(".trc"));
        if (!path.trimmed().isEmpty())
            Items.push_back({Decode(QByteArray(previous_, previousSize_)), path});
    }
    return size;
}

void TAlertLogScanner::Scan(const char* data, qsizetype size)
{
    // The line before the current one is looked at only for a deadlock: it stays where it is in
    // the chunk and is copied once, when the chunk ends.
    const char* end = data + size;
    while (data < end) {
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
        if (!lf) {
            pending_.append(data, end - data);
            break;
        }
        // A line that lies whole in the chunk is used in place, without a copy.
        if (pending_.isEmpty()) {
            previousSize_ = Line(data, lf - data);
            previous_ = data;
        } else {
            pending_.append(data, lf - data);
            previousSize_ = Line(pending_.constData(), pending_.size());
            // The swap comes after Line, because previous_ may still point into kept_ while Line
            // runs. The joined line then lives in kept_, and pending_ is cleared of the older line
            // it received.
            std::swap(kept_, pending_);
            previous_ = kept_.constData();
            pending_.clear();
        }
        data = lf + 1;
    }
    // The caller may reuse its buffer after this call, so a previous line that still points into
    // the chunk is copied to kept_ now.
    if (previous_ && previous_ != kept_.constData()) {
        kept_ = QByteArray(previous_, previousSize_);
        previous_ = kept_.constData();
    }
}

void TAlertLogScanner::Add(const char* data, qsizetype size)
{
    if (mode_ == Mode::Start) {
        head_.append(data, size);
        // A lone EF, or EF BB, waits for more bytes; any other start is decided at once.
        if (head_.size() < 3 && (head_.startsWith("\xEF\xBB") || head_ == "\xEF" || head_ == "\xFF" || head_ == "\xFE"))
            return; // a mark may still be coming
        QByteArray bytes = std::move(head_);
        head_.clear();
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            mode_ = Mode::Utf8;
            bytes.remove(0, 3);
        } else if (bytes.startsWith("\xFF\xFE")) {
            mode_ = Mode::Utf16LE;
            bytes.remove(0, 2);
        } else if (bytes.startsWith("\xFE\xFF")) {
            mode_ = Mode::Utf16BE;
            bytes.remove(0, 2);
        } else {
            mode_ = Mode::Ansi;
        }
        // The mode is set by now, so this call goes straight to decoding and does not come back
        // here.
        Add(bytes.constData(), bytes.size());
        return;
    }
    if (mode_ == Mode::Utf16LE || mode_ == Mode::Utf16BE) {
        // Whole code units only; a pair split between two chunks is mended by the decoder state.
        wide_.append(data, size);
        // Rounds down to an even count: of 5 bytes, 4 make two code units and the fifth stays in
        // wide_.
        const qsizetype whole = wide_.size() & ~qsizetype(1);
        QString text(whole / 2, Qt::Uninitialized);
        const auto* bytes = reinterpret_cast<const uchar*>(wide_.constData());
        for (qsizetype i = 0; i < whole / 2; ++i)
            text[i] = mode_ == Mode::Utf16LE ? QChar(ushort(bytes[2 * i] | bytes[2 * i + 1] << 8))
                                             : QChar(ushort(bytes[2 * i] << 8 | bytes[2 * i + 1]));
        wide_.remove(0, whole);
        // A high surrogate at the end waits for its partner.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            const ushort unit = text.back().unicode();
            text.chop(1);
            // The unit's bytes go back to the front of wide_ in the file's own byte order, ahead
            // of an odd byte that may be left there. Half a pair has no UTF-8 form.
            const char pair[2] = {char(mode_ == Mode::Utf16LE ? unit & 0xFF : unit >> 8),
                                  char(mode_ == Mode::Utf16LE ? unit >> 8 : unit & 0xFF)};
            wide_.prepend(pair, 2);
        }
        const QByteArray utf8 = text.toUtf8();
        Scan(utf8.constData(), utf8.size());
        return;
    }
    Scan(data, size);
}

void TAlertLogScanner::Finish()
{
    // A log of one or two bytes that looked like the start of a mark is still held in head_. This
    // runs first because Scan may move those bytes to pending_, which is handled next.
    if (mode_ == Mode::Start && !head_.isEmpty()) {
        mode_ = Mode::Ansi;
        Scan(head_.constData(), head_.size());
        head_.clear();
    }
    if (!pending_.isEmpty()) {
        const QByteArray last = std::move(pending_);
        pending_.clear();
        previousSize_ = Line(last.constData(), last.size());
        kept_ = last;
        previous_ = kept_.constData();
    }
}

bool ScanAlertLog(QIODevice& device, std::vector<TDeadLockItem>& items, const std::function<bool()>& stop)
{
    TAlertLogScanner scanner;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        scanner.Add(chunk.constData(), n);
        if (stop && stop())
            return false;
    }
    scanner.Finish();
    // Reached only by a complete scan: when stop ends it early, items is left unchanged.
    for (TDeadLockItem& item : scanner.Items)
        items.push_back(std::move(item));
    return true;
}
