/*
 * Gives lines and searches from two kinds of text: a file of any size, read in blocks through an
 * index of line starts, and a log that grows in memory. For a file, Open settles the encoding and
 * the first mark and must come first; BuildIndex then adds a mark after every 64 line breaks.
 * Lines and Find work from the marks found so far, so they can be called while the index is still
 * being built. marks_, breaks_, size_ and indexed_ are shared under mutex_, and each operation
 * opens a device of its own, so no file position is shared.
 */
#include "controls/zqtextfile.h"

#include "platform/regularfile.h"
#include "platform/textcodec.h"
#include "platform/textsniff.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kStep = 64;               // lines between two marks of the index
constexpr qint64 kIndexBlock = 1 << 20;    // bytes read at a time while indexing
constexpr qint64 kPageBlock = 64 << 10;    // bytes read at a time for a page
constexpr qint64 kChunk = 4 << 20;         // bytes searched at a time

// The bytes as the search compares them: with lower the ASCII letters lowered, with blanks NUL and
// form feed as the blanks they show as.
void FoldBytes(const char* in, char* out, qsizetype size, bool lower, bool blanks)
{
    // Every byte gives one byte, so a position found in the folded copy is the same position in
    // the original. Each byte is read before it is written, which lets Find fold its needle in
    // place.
    qsizetype i = 0;
    if (lower && !blanks) {
        // Eight bytes at a time: a byte below 0x80 from "A" to "Z" gets its 0x20 bit.
        constexpr quint64 kHigh = 0x8080808080808080ull;
        for (; i + 8 <= size; i += 8) {
            quint64 x;
            // memcpy because in + i need not be aligned for a quint64. The byte order does not
            // matter, as no sum below carries into the next byte.
            std::memcpy(&x, in + i, 8);
            const quint64 low7 = x & ~kHigh;
            // The two sums set a byte's high bit from 0x5B and from 0x41 upward, so they differ in
            // that bit just for "A" to "Z". For "A" (0x41) they are 0x66 and 0x80: the bit
            // differs, and shifted by two it is the 0x20 that makes 0x61. For "[" (0x5B) they are
            // 0x80 and 0x9A, and nothing changes. Bytes from 0x80 up are masked out by ~x.
            const quint64 aboveZ = low7 + 0x2525252525252525ull;
            const quint64 fromA = low7 + 0x3F3F3F3F3F3F3F3Full;
            x |= ((~x & kHigh) & (fromA ^ aboveZ)) >> 2;
            std::memcpy(out + i, &x, 8);
        }
    }
    // Takes the last bytes after the blocks of eight, or all of them when blanks is set. A byte
    // below "A" wraps to a huge unsigned number and so fails the one comparison.
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        out[i] = blanks && (c == 0 || c == 12) ? ' ' : char(c + (lower && unsigned(c - 'A') < 26u ? 32 : 0));
    }
}

// A candidate line of a search: its number and its bytes (or characters) in the chunk.
struct Candidate {
    qint64 Line;
    // To is where the line break stands, or the chunk's end if none follows.
    qsizetype From, To;
};

// The hit in one line's text, or -1.
qsizetype FindInLine(const QString& line, const QString& text, const TzqTextPos& from, qint64 lineNo, bool forward,
                     Qt::CaseSensitivity cs)
{
    // Forward, a hit may start at from.Col itself; backward, it must start before it. With a hit
    // at column 5, going on forward from column 5 finds it again, so a caller that wants the next
    // one passes a later column.
    if (forward)
        return line.indexOf(text, lineNo == from.Line ? from.Col : 0, cs);
    // Column 0 has nothing before it, and must be caught here because lastIndexOf takes a start of
    // -1 as the end of the line.
    if (lineNo == from.Line)
        return from.Col == 0 ? -1 : line.lastIndexOf(text, std::min(from.Col, line.size()) - 1, cs);
    return line.lastIndexOf(text, -1, cs);
}

// The first (forward) or last (backward) verified hit among a chunk's candidate lines.
template <typename LineText>
bool VerifyCandidates(const std::vector<Candidate>& candidates, LineText lineText, const QString& text,
                      const TzqTextPos& from, bool forward, Qt::CaseSensitivity cs, TzqTextPos* hit)
{
    const auto verify = [&](const Candidate& c) {
        // A chunk starts and ends at index marks, not at from.Line, so it can hold lines on the
        // wrong side of the start.
        if (forward ? c.Line < from.Line : c.Line > from.Line)
            return false;
        const qsizetype col = FindInLine(lineText(c), text, from, c.Line, forward, cs);
        if (col < 0)
            return false;
        *hit = {c.Line, col};
        return true;
    };
    // any_of stops at the first line that verifies, so hit holds the one nearest the start, and no
    // line beyond it is decoded. Backward needs the reverse order for the same reason.
    if (forward)
        return std::any_of(candidates.begin(), candidates.end(), verify);
    return std::any_of(candidates.rbegin(), candidates.rend(), verify);
}

} // namespace

// One carriage return at the end is dropped, for lines that end in CR LF. NUL and form feed are
// replaced one for one, so columns stay as they were.
QString CleanLine(QString line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const auto blank = [](QChar c) { return c.unicode() == 0 || c.unicode() == 12; };
    // The test comes first because the non-const begin() would copy a string whose data is shared,
    // and few lines need the change.
    if (std::any_of(line.cbegin(), line.cend(), blank))
        std::replace_if(line.begin(), line.end(), blank, QLatin1Char(' '));
    return line;
}

// ---- TzqTextFile ----

namespace {

// A file without a byte-order mark is what its bytes are. A log of any size opens at once: its
// first megabyte decides, cut after a line feed (and the NUL of UTF-16LE's) so no character is cut.
zq::TextEncoding::Kind SniffHead(QIODevice& device, zq::TextEncoding::Kind asked)
{
    constexpr qsizetype kSniffBytes = qsizetype(1) << 20;
    QByteArray head = device.read(kSniffBytes);
    // A shorter head is the whole text and has no cut end to mend. A full one without any line
    // feed is used as it is.
    if (head.size() == kSniffBytes) {
        qsizetype end = head.lastIndexOf('\n') + 1;
        if (end > 0 && end < head.size() && head[end] == 0)
            ++end;
        if (end > 0)
            head.truncate(end);
    }
    return zq::SniffEncoding(head, asked);
}

} // namespace

TzqTextFile::TzqTextFile(TOpener open, zq::TextEncoding::Kind fallback) : open_(std::move(open)), kind_(fallback) {}

std::shared_ptr<TzqTextFile> TzqTextFile::OfFile(const QString& path, zq::TextEncoding::Kind fallback)
{
    // The opener makes a new QFile at each call, so BuildIndex, Lines and Find can seek without
    // disturbing one another. A null result means the file could not be opened, and the callers
    // check for it.
    return std::make_shared<TzqTextFile>(
        [path]() -> std::unique_ptr<QIODevice> {
            auto file = std::make_unique<QFile>(path);
            if (!zq::OpenRegularFile(*file))
                return nullptr;
            return file;
        },
        fallback);
}

bool TzqTextFile::Open()
{
    const std::unique_ptr<QIODevice> device = open_();
    if (!device)
        return false;
    size_ = device->size();
    const QByteArray head = device->peek(3);
    // Line starts are kept as offsets to seek to, which a sequential device cannot do. A device
    // that claims a size but yields no byte cannot be read.
    if (device->isSequential() || (size_ > 0 && head.isEmpty()))
        return false;
    using zq::TextEncoding;
    for (TextEncoding::Kind k : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QByteArray mark = TextEncoding::of(k).preamble();
        if (head.startsWith(mark)) {
            kind_ = k;
            start_ = mark.size();
            break;
        }
    }
    // peek has left the position at 0, so the head is read from the file's first byte. The
    // fallback given to the constructor is still in kind_ here and goes along as the kind asked
    // for.
    if (start_ == 0)
        kind_ = SniffHead(*device, kind_);
    unit_ = kind_ == TextEncoding::Utf16LE || kind_ == TextEncoding::Utf16BE ? 2 : 1;
    QMutexLocker lock(&mutex_);
    marks_ = {start_};
    breaks_ = 0;
    return true;
}

// Gives the offset of the next line feed's first byte, or -1. For two-byte text, from must be at
// the start of a character.
qsizetype TzqTextFile::NextBreak(const char* data, qsizetype from, qsizetype size) const
{
    if (unit_ == 1) {
        const void* at = from < size ? std::memchr(data + from, '\n', size_t(size - from)) : nullptr;
        return at ? static_cast<const char*>(at) - data : -1;
    }
    const int low = kind_ == zq::TextEncoding::Utf16LE ? 0 : 1;
    // Steps of whole characters matter: in UTF-16LE the bytes 41 0A 00 01 hold 0A 00 across two
    // characters, which is no line break.
    for (qsizetype i = from; i + 1 < size; i += 2)
        if (data[i + low] == '\n' && data[i + 1 - low] == 0)
            return i;
    return -1;
}

QString TzqTextFile::DecodeText(const QByteArray& bytes) const
{
    using zq::TextEncoding;
    if (kind_ != TextEncoding::Utf8 && kind_ != TextEncoding::Utf16LE && kind_ != TextEncoding::Utf16BE)
        return TextEncoding::of(kind_).decode(bytes);
    // Lines are decoded alone: a sequence cut off at a line's end is an error, not a wait for more.
    const auto encoding = kind_ == TextEncoding::Utf8      ? QStringConverter::Utf8
                        : kind_ == TextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE;
    // The file's own mark lies before start_ and does not get here, so a U+FEFF at the start of
    // these bytes is text and is kept.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString TzqTextFile::Decode(const QByteArray& bytes) const
{
    return CleanLine(DecodeText(bytes));
}

void TzqTextFile::BuildIndex(const std::atomic<bool>& cancel)
{
    const std::unique_ptr<QIODevice> device = open_();
    qint64 at = start_, breaks = 0;
    if (device && device->seek(start_)) {
        QByteArray block(kIndexBlock, Qt::Uninitialized);
        std::vector<qint64> fresh;
        while (at < size_ && !cancel) {
            const qint64 got = device->read(block.data(), std::min(kIndexBlock, size_ - at));
            if (got <= 0)
                break;
            for (qsizetype p = 0; (p = NextBreak(block.constData(), p, got)) >= 0; p += unit_)
                if (++breaks % kStep == 0)
                    fresh.push_back(at + p + unit_);
            at += got;
            QMutexLocker lock(&mutex_);
            // Marks and break count change under one lock, so a reader does not see one without
            // the other.
            marks_.insert(marks_.end(), fresh.begin(), fresh.end());
            breaks_ = breaks;
            fresh.clear();
        }
    }
    QMutexLocker lock(&mutex_);
    // If the device does not open, at is still start_ and the text becomes one empty line. A
    // cancel likewise ends the text where reading stopped.
    size_ = std::min(size_, at); // a file that shrank meanwhile ends where reading ended
    indexed_ = true;
}

qint64 TzqTextFile::Size() const
{
    QMutexLocker lock(&mutex_);
    return size_;
}

qint64 TzqTextFile::Count() const
{
    QMutexLocker lock(&mutex_);
    // Until the index is done only lines whose break was seen count; after that the rest behind
    // the last break is a line too. "a\nb" counts 1 and then 2, and an empty file counts 1.
    return indexed_ ? breaks_ + 1 : breaks_;
}

qint64 TzqTextFile::LineStart(QIODevice& device, qint64 line) const
{
    qint64 pos = 0, size = 0;
    {
        QMutexLocker lock(&mutex_);
        if (line / kStep >= qint64(marks_.size()))
            return -1;
        pos = marks_[size_t(line / kStep)];
        size = size_;
    }
    QByteArray block(kPageBlock, Qt::Uninitialized);
    for (qint64 skip = line % kStep; skip > 0;) {
        if (!device.seek(pos))
            return -1;
        const qint64 got = device.read(block.data(), std::min(kPageBlock, size - pos));
        if (got <= 0)
            return -1;
        qsizetype p = 0;
        for (; skip > 0 && (p = NextBreak(block.constData(), p, got)) >= 0; --skip)
            p += unit_;
        // After the last skipped break p is the start of the line wanted. Otherwise the whole
        // block is passed, less an odd byte of two-byte text, so that pos stays at the start of a
        // character.
        pos += skip == 0 ? p : got - got % unit_;
    }
    return pos;
}

QStringList TzqTextFile::Lines(qint64 first, qint64 count) const
{
    QStringList out;
    const qint64 total = Count();
    if (first < 0 || first >= total || count <= 0)
        return out;
    // Keeps the call within the lines counted so far, even if the index grows meanwhile.
    count = std::min(count, total - first);
    const std::unique_ptr<QIODevice> device = open_();
    if (!device)
        return out;
    qint64 pos = LineStart(*device, first);
    if (pos < 0 || !device->seek(pos))
        return out;
    const qint64 size = Size();
    QByteArray block(kPageBlock, Qt::Uninitialized), line;
    const auto take = [&](const char* data, qsizetype size) {
        // Past kMaxLineBytes nothing more is added, though reading goes on to the line's break; a
        // huge line costs no more memory than that.
        line.append(data, std::min(size, kMaxLineBytes - line.size()));
    };
    while (out.size() < count) {
        const qint64 got = pos < size ? device->read(block.data(), std::min(kPageBlock, size - pos)) : 0;
        if (got <= 0) {
            out << Decode(line); // the last line, after the last line break
            break;
        }
        for (qsizetype p = 0; p < got && out.size() < count;) {
            const qsizetype q = NextBreak(block.constData(), p, got);
            if (q < 0) {
                // The line goes on in the next block: its start waits in line, which is cleared
                // only after a break has been found.
                take(block.constData() + p, got - p);
                break;
            }
            take(block.constData() + p, q - p);
            out << Decode(line);
            line.clear();
            p = q + unit_;
        }
        pos += got;
    }
    return out;
}

bool TzqTextFile::Find(const QString& text, TzqTextPos from, bool forward, bool matchCase, TzqTextPos* hit) const
{
    const qint64 total = Count();
    if (text.isEmpty() || total == 0 || text.contains(QLatin1Char('\n')))
        return false;
    // A start outside the text is moved to its first or last line; from.Col is kept.
    from.Line = std::clamp<qint64>(from.Line, 0, total - 1);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;

    // The bytes of the text are looked for in the file's bytes where that finds every hit: the
    // encoding keeps the text, and case matters or only ASCII letters have case in it (their
    // bytes are lowered on both sides, FoldBytes). A candidate's line is then decoded and searched, since a
    // byte match may start inside a double-byte character. Otherwise each chunk is decoded.
    using zq::TextEncoding;
    QByteArray needle;
    if (kind_ == TextEncoding::Utf8)
        needle = text.toUtf8();
    else if (kind_ == TextEncoding::Ansi)
        needle = zq::AnsiEncode(text);
    // Text that the encoding cannot hold comes back changed from Decode and is searched in decoded
    // chunks instead. So is any text in UTF-16, for which needle stays empty.
    bool bytes = !needle.isEmpty() && Decode(needle) == text;
    // Without regard to case, "É" must match "é", but FoldBytes leaves the bytes of both as they
    // are; such a text takes the decoded way. Characters without case, such as digits, can stay
    // with the bytes.
    if (bytes && !matchCase)
        bytes = std::all_of(text.begin(), text.end(),
                            [](QChar c) { return c.unicode() < 128 || (c.toLower() == c && c.toUpper() == c); });
    // Only a text with a blank needs the file's NUL and form feed bytes as blanks.
    const bool blanks = text.contains(QLatin1Char(' '));
    FoldBytes(needle.constData(), needle.data(), needle.size(), !matchCase, blanks);

    std::vector<qint64> marks;
    qint64 end = 0;
    {
        // Copied once, so that the search runs without the lock and BuildIndex can go on. Until
        // the index is done the search ends at the last mark, since the lines after it are not yet
        // fully known.
        QMutexLocker lock(&mutex_);
        marks = marks_;
        end = indexed_ ? size_ : marks_.back();
    }
    const std::unique_ptr<QIODevice> device = open_();
    if (!device)
        return false;
    const auto lastMark = qint64(marks.size()) - 1;
    // One mark past the last stands for the end: with three marks the last step runs from mark 2
    // to markEnd(3), which is end. The minimum is for marks that lie past the end of a file that
    // shrank.
    const auto markEnd = [&](qint64 k) { return k > lastMark ? end : std::min(marks[size_t(k)], end); };

    QByteArray chunk, hay;
    std::vector<Candidate> candidates;
    // One chunk: the lines from mark k to mark k2.
    const auto search = [&](qint64 k, qint64 k2) {
        const qint64 a = markEnd(k), b = markEnd(k2);
        if (b <= a || !device->seek(a))
            return false;
        // The buffers are reused: fresh memory for every chunk costs more than the search.
        chunk.resize(b - a);
        // The file may give fewer bytes than asked, or -1 on an error, which counts as none.
        chunk.resize(std::max<qint64>(0, device->read(chunk.data(), b - a)));
        const qint64 firstLine = k * kStep;
        candidates.clear();
        if (bytes) {
            const char* data = chunk.constData();
            // With case to match and no blank in the text, the chunk is searched as it is, without
            // the copy.
            if (!matchCase || blanks) {
                hay.resize(chunk.size());
                FoldBytes(chunk.constData(), hay.data(), chunk.size(), !matchCase, blanks);
                data = hay.constData();
            }
            const qsizetype n = chunk.size();
            qint64 line = firstLine;
            qsizetype counted = 0;
            for (qsizetype p = 0; p < n;) {
                const void* found = memmem(data + p, size_t(n - p), needle.constData(), size_t(needle.size()));
                if (!found)
                    break;
                const qsizetype h = static_cast<const char*>(found) - data;
                const void* before = h > 0 ? memrchr(data, '\n', size_t(h)) : nullptr;
                const qsizetype ls = before ? static_cast<const char*>(before) - data + 1 : 0;
                const void* after = std::memchr(data + h, '\n', size_t(n - h));
                const qsizetype le = after ? static_cast<const char*>(after) - data : n;
                // Counts only the breaks since the last candidate's line, so the chunk is gone
                // through for counting at most once, however many hits it has.
                line += std::count(data + counted, data + ls, '\n');
                counted = ls;
                candidates.push_back({line, ls, le});
                // One candidate per line is enough, as FindInLine searches the whole line; a line
                // full of hits is not listed again for each.
                p = le + 1;
            }
            return VerifyCandidates(
                candidates,
                [&](const Candidate& c) { return Decode(chunk.mid(c.From, std::min(c.To - c.From, kMaxLineBytes))); },
                text, from, forward, cs, hit);
        }
        QString s = DecodeText(chunk);
        // The same one-for-one change as in CleanLine, made before the search so that a blank in
        // the text matches here too.
        s.replace(QChar(0), QLatin1Char(' ')).replace(QChar(12), QLatin1Char(' '));
        qint64 line = firstLine;
        qsizetype counted = 0;
        for (qsizetype p = 0; (p = s.indexOf(text, p, cs)) >= 0;) {
            const qsizetype ls = p > 0 ? s.lastIndexOf(QLatin1Char('\n'), p - 1) + 1 : 0;
            qsizetype le = s.indexOf(QLatin1Char('\n'), p);
            if (le < 0)
                le = s.size();
            line += QStringView(s).mid(counted, ls - counted).count(QLatin1Char('\n'));
            counted = ls;
            candidates.push_back({line, ls, le});
            p = le + 1;
        }
        return VerifyCandidates(
            candidates, [&](const Candidate& c) { return CleanLine(s.mid(c.From, c.To - c.From)); }, text, from,
            forward, cs, hit);
    };

    // Chunks of whole index steps, about kChunk bytes each.
    if (forward) {
        for (qint64 k = from.Line / kStep; k <= lastMark;) {
            qint64 k2 = k + 1;
            while (k2 <= lastMark && markEnd(k2) - markEnd(k) < kChunk)
                ++k2;
            if (search(k, k2))
                return true;
            k = k2;
        }
        return false;
    }
    for (qint64 k2 = std::min(from.Line / kStep + 1, lastMark + 1); k2 > 0;) {
        qint64 k = k2 - 1;
        while (k > 0 && markEnd(k2) - markEnd(k) < kChunk)
            --k;
        if (search(k, k2))
            return true;
        k2 = k;
    }
    return false;
}

// ---- TzqTextLog ----

qint64 TzqTextLog::Count() const
{
    // The unfinished last line in tail_ always counts, so an empty log has one line and Find has a
    // valid range to clamp to.
    return qint64(refs_.size()) + 1;
}

// Finished lines are kept as UTF-8 in the blocks and decoded anew at each call. The line must be
// from 0 to Count() - 1, as it is not checked here.
QString TzqTextLog::LineText(qint64 line) const
{
    if (line == qint64(refs_.size()))
        return tail_;
    const TLineRef& ref = refs_[size_t(line)];
    return QString::fromUtf8(blocks_[ref.Block].constData() + ref.Offset, ref.Size);
}

QStringList TzqTextLog::Lines(qint64 first, qint64 count) const
{
    QStringList out;
    for (qint64 i = std::max<qint64>(first, 0); i < Count() && i < first + count; ++i)
        out << LineText(i);
    return out;
}

void TzqTextLog::Append(const QString& text)
{
    constexpr qsizetype kBlock = 1 << 20;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(QLatin1Char('\n'), from)) >= 0; from = at + 1) {
        // The first piece completes what earlier calls left over: "ab" and then "c\nd" store the
        // line "abc" and leave "d" in tail_.
        const QByteArray line = CleanLine(tail_.append(QStringView(text).mid(from, at - from))).toUtf8();
        tail_.clear();
        // A block is filled only up to the capacity reserved for it, so append does not move the
        // bytes already there. A line longer than kBlock gets a block of its own size.
        if (blocks_.empty() || blocks_.back().size() + line.size() > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlock, line.size()));
        }
        QByteArray& block = blocks_.back();
        // The reference must be made before the append, while block.size() is still the offset
        // where the line will start.
        refs_.push_back({quint32(blocks_.size() - 1), quint32(block.size()), quint32(line.size())});
        block.append(line);
    }
    // Cleaned at once, as LineText gives tail_ out as it is. A CR that ends this call is dropped
    // here, so a CR LF split between two calls leaves nothing behind.
    tail_ = CleanLine(tail_.append(QStringView(text).mid(from)));
}

bool TzqTextLog::Find(const QString& text, TzqTextPos from, bool forward, bool matchCase, TzqTextPos* hit) const
{
    if (text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    from.Line = std::clamp<qint64>(from.Line, 0, Count() - 1);
    // Goes line by line from the start to one end of the log without wrapping round; from.Col
    // matters only in the first line, which FindInLine sees to.
    for (qint64 i = from.Line; i >= 0 && i < Count(); i += forward ? 1 : -1) {
        const qsizetype col = FindInLine(LineText(i), text, from, i, forward, cs);
        if (col >= 0) {
            *hit = {i, col};
            return true;
        }
    }
    return false;
}
