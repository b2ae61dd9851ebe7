/*
 * Lists the users and tables of an export dump while streaming it, so the file is never held in
 * memory whole. ReadInChunks feeds TDumpScanner, which collects the first 128 bytes, decides from
 * them whether this is a dump, and passes them and the bytes that follow to TLineCutter. The
 * cutter calls back into Line with the marker lines, where user_ is the owner given to the tables
 * that follow, so bytes must arrive in file order. Finish comes after the last Feed, as it also
 * settles a header that stayed short.
 */
#include "datamove/zqdumpscan.h"

#include "core/zqsub.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>

namespace {

constexpr qsizetype kChunk = 32768;
constexpr qsizetype kHeader = 128;
// A name line longer than this is no name: binary data between the markers.
constexpr qsizetype kMaxNameLine = 4096;

QString Decode(QByteArrayView bytes)
{
    return zq::AnsiDecode(bytes.toByteArray());
}

} // namespace

TLineCutter::TLineCutter(QList<QByteArray> prefixes, qsizetype maxLine, TOnLine onLine)
    : prefixes_(std::move(prefixes)), maxLine_(maxLine), onLine_(std::move(onLine))
{
}

// Tells whether an unfinished line can still become a marker, by comparing only the length both
// have: CONN passes against "CONNECT ", while TAX fails against both markers.
bool TLineCutter::Wanted(QByteArrayView start) const
{
    for (const QByteArray& p : prefixes_) {
        const qsizetype n = std::min(start.size(), p.size());
        if (start.first(n) == QByteArrayView(p).first(n))
            return true;
    }
    return false;
}

// The full prefix is tested here because Wanted also accepts a line that is still too short, such
// as TAB. The return hands a line on once even if several prefixes match.
void TLineCutter::Hand(QByteArrayView line) const
{
    for (const QByteArray& p : prefixes_)
        if (line.startsWith(p)) {
            onLine_(line);
            return;
        }
}

void TLineCutter::Feed(QByteArrayView bytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? bytes.size() : nl;
        if (!skipping_) {
            const QByteArrayView piece = bytes.sliced(pos, end - pos);
            // Tested before appending, so partial_ never grows past maxLine_.
            if (partial_.size() + piece.size() > maxLine_) {
                skipping_ = true;
                partial_.clear();
            } else if (nl >= 0 && partial_.isEmpty()) {
                // A line lying whole within one chunk is handed on without a copy; the view is
                // valid only during the call.
                Hand(piece);
            } else {
                partial_.append(piece);
                if (nl >= 0)
                    Hand(partial_);
                else if (!Wanted(partial_)) // the rest of the line is not worth keeping
                    skipping_ = true;
            }
        }
        // Without a line feed, partial_ and skipping_ stay as they are, so the next call continues
        // the same line.
        if (nl < 0)
            break;
        skipping_ = false;
        partial_.clear();
        pos = nl + 1;
    }
}

bool ReadInChunks(const QString& fileName, qsizetype chunkSize, const std::function<bool()>& stop,
                  const std::function<void(QByteArrayView)>& feed)
{
    QFile file(fileName);
    QString error;
    if (!zq::OpenRegularFile(file, &error))
        throw EzqError(error);
    // The buffer is reused for each chunk, so feed must copy whatever it wants to keep.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), chunkSize);
        if (n < 0)
            throw EzqError(QStringLiteral("无法读取文件 [ %1 ]：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        if (n == 0)
            return true;
        feed(QByteArrayView(buffer.constData(), n));
        // The chunk just read has already been fed. A stop after the last chunk still returns
        // true, because atEnd looks at the file and not at the reason for ending.
        if (stop && stop())
            return file.atEnd();
    }
}

QString TDistinctList::Add(const QString& value)
{
    // The first spelling wins: after Scott, adding SCOTT returns Scott, which keeps one spelling
    // of the owner in the table entries.
    const QString key = value.toCaseFolded();
    if (const auto it = index_.constFind(key); it != index_.constEnd())
        return items_.at(*it);
    index_.insert(key, items_.size());
    items_ << value;
    return value;
}

// The callback captures this, so a scanner must stay where it was built: the cutter of a copy
// would still report to the original.
TDumpScanner::TDumpScanner()
    : cutter_({QByteArrayLiteral("CONNECT "), QByteArrayLiteral("TABLE ")}, kMaxNameLine,
              [this](QByteArrayView line) { Line(line); })
{
}

void TDumpScanner::Feed(QByteArrayView bytes)
{
    if (!headerDone_) {
        // Takes only what the header lacks: with 100 bytes held and 50 arriving, 28 complete it
        // and the other 22 go to the cutter.
        const qsizetype take = std::min(bytes.size(), kHeader - header_.size());
        header_.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (header_.size() < kHeader)
            return;
        Header();
    }
    cutter_.Feed(bytes);
}

void TDumpScanner::Header()
{
    headerDone_ = true;
    // The first line names the export program and its version ("\x03\x03iEXPORT:V19.00.00").
    const qsizetype firstEnd = header_.indexOf('\n');
    isDump_ = header_.left(firstEnd < 0 ? header_.size() : firstEnd).contains("EXPORT:V");
    if (!isDump_)
        return;
    // The exporting user's line, the first of the header that starts with "D" or "U".
    for (qsizetype at = firstEnd; at >= 0 && at + 1 < header_.size(); at = header_.indexOf('\n', at + 1)) {
        const char kind = header_[at + 1];
        // A user line cut off by the end of the header has no line feed here and is not used,
        // leaving user_ empty.
        const qsizetype end = header_.indexOf('\n', at + 1);
        if ((kind == 'D' || kind == 'U') && end > 0) {
            const QString user = Decode(QByteArrayView(header_).sliced(at + 2, end - at - 2)).trimmed();
            if (!user.isEmpty())
                user_ = users_.Add(user);
            break;
        }
    }
    // The header goes through the cutter too, so a marker line that begins in it joins up with the
    // bytes after it. This follows the user search so that tables found here already have their
    // owner.
    cutter_.Feed(header_);
}

void TDumpScanner::Line(QByteArrayView line)
{
    if (!isDump_)
        return;
    if (line.startsWith("CONNECT ")) {
        const QString user = Decode(line.sliced(8)).trimmed();
        if (user.isEmpty())
            return;
        user_ = users_.Add(user);
        // Emptying orphans_ gives the waiting tables to the first CONNECT user alone: EMP read
        // before CONNECT SCOTT is listed as SCOTT.EMP.
        const TDistinctList orphans = std::exchange(orphans_, {});
        for (const QString& table : orphans.Items())
            tables_.Add(user_ + QLatin1Char('.') + table);
        return;
    }
    QByteArrayView name = line.sliced(6);
    if (name.startsWith('"'))
        name = name.sliced(1);
    if (name.endsWith('"'))
        name.chop(1);
    if (name.isEmpty())
        return;
    const QString table = Decode(name);
    if (user_.isEmpty())
        orphans_.Add(table);
    else
        tables_.Add(user_ + QLatin1Char('.') + table);
}

TDumpContent TDumpScanner::Finish()
{
    // A file under 128 bytes never completes the header in Feed, so it is judged here from what
    // arrived.
    if (!headerDone_)
        Header();
    TDumpContent content;
    content.Users = users_.Items();
    content.Tables = tables_.Items();
    return content;
}

TDumpContent ScanExportDump(const QString& fileName, const std::function<bool()>& stop)
{
    TDumpScanner scanner;
    // The header decides: a file that is no export dump (a Data Pump dump of gigabytes) is not read on.
    const auto done = [&] {
        const bool asked = stop && stop();
        return asked || (scanner.HeaderRead() && !scanner.IsDump());
    };
    const bool complete = ReadInChunks(fileName, kChunk, done, [&](QByteArrayView bytes) { scanner.Feed(bytes); });
    // Finish must run before the IsDump test, since for a very short file it is what reads the
    // header.
    TDumpContent content = scanner.Finish();
    if (!scanner.IsDump())
        throw EzqError(QStringLiteral("[ %1 ] 不是导出文件。").arg(QDir::toNativeSeparators(fileName)));
    content.Complete = complete;
    return content;
}
