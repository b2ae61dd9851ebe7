/*
 * Writes a statistics page to a text file of key, TAB, value lines and joins such files back to
 * the rows of a page by key. On reading, ReadPerformHistory cuts the file into lines, TPerformKeys
 * turns a key into a row number and TPerformColumn keeps the value under that row. The keys must
 * be filled row by row and then indexed before a column is read. PerformIncrement and
 * PerformIncrements work on optional numbers, where a missing value stays missing rather than
 * counting as 0. The one state shared between calls is the replaceable clock behind PerformNow.
 */
#include "monitor/zqperfhist.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

// An empty data folder stays empty, which gives the relative path "stat/" instead of "/stat/" at
// the root.
QString PerformHistoryFolder(const QString& dataFolder)
{
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("stat/");
}

QString PerformHistoryFile(const QString& folder, const QString& category, const QString& database, const QDateTime& at)
{
    return UniqueFileName(folder + category + SafeFileName(database) + at.toString(QStringLiteral("yyyyMMddHHmm")) +
                          QStringLiteral(".log"));
}

QStringList PerformHistoryFiles(const QString& folder, const QString& category, const QString& database)
{
    // Category and database name are escaped, since a character such as "$" or "." would otherwise
    // act as part of the pattern.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(category + SafeFileName(database)) +
                                         QStringLiteral("\\d{12}(\\d{2})?\\.log$"),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (pattern.match(name).hasMatch())
            files << name;
    // "." sorts before the digits, so the file without a number comes ahead of the numbered ones
    // of the same minute.
    files.sort();
    return files;
}

QString FileNameToDate(const QString& fileName, const QString& category, const QString& database)
{
    const QString prefix = category + SafeFileName(database);
    if (!fileName.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    // Just the twelve digits after the prefix are read, so files of one minute that differ in
    // their two-digit number share a caption. Digits that form no valid date give an empty text.
    const QString stamp = fileName.mid(prefix.size(), 12);
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmm"));
    return at.isValid() ? at.toString(QStringLiteral("yy/MM/dd HH:mm")) : QString();
}

void TPerformKeys::Reserve(size_t rows, size_t bytes)
{
    ends_.reserve(rows);
    bytes_.reserve(qsizetype(bytes));
}

QByteArrayView TPerformKeys::Key(size_t row) const
{
    // ends_ holds the offset behind each key: for "ab" and "cde" it is 2, 5, and Key(1) covers
    // bytes 2 to 4. The row must be below Count(), and the view is good only until the keys
    // change.
    const size_t from = row ? ends_[row - 1] : 0;
    return QByteArrayView(bytes_.data() + from, qsizetype(ends_[row] - from));
}

namespace {

// Index and Find must hash alike, so both go through here; the slot stores this 32-bit value to
// skip most byte comparisons.
quint32 KeyHash(QByteArrayView utf8)
{
    return quint32(qHashBits(utf8.data(), size_t(utf8.size())));
}

} // namespace

void TPerformKeys::Index()
{
    // Doubling from 16 keeps the size a power of two, which lets a mask replace the modulo: 20
    // rows give 64 slots. At most half the slots are filled, so a probe is sure to meet an empty
    // one and end. With no rows there are still 16 empty slots, and Indexed() is true.
    size_t size = 16;
    while (size < 2 * ends_.size())
        size *= 2;
    // Old slots are dropped first, so Index can run again after rows were added; until then Find
    // doesn't know the new rows.
    slots_.assign(size, Slot());
    unique_ = true;
    const size_t mask = size - 1;
    for (size_t row = 0; row < ends_.size(); ++row) {
        const QByteArrayView key = Key(row);
        const quint32 hash = KeyHash(key);
        // Linear probing stops at the first slot that is empty or holds the same key. In the
        // second case the later row overwrites the earlier one and unique_ stays false from then
        // on.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.row < 0 || (slot.hash == hash && Key(size_t(slot.row)) == key)) {
                unique_ = unique_ && slot.row < 0;
                slot = {hash, qint32(row)};
                break;
            }
        }
    }
}

qint32 TPerformKeys::Find(QByteArrayView utf8) const
{
    // Without a table the mask below would be computed from size 0.
    if (slots_.empty())
        return -1;
    const quint32 hash = KeyHash(utf8);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.row < 0)
            return -1;
        if (slot.hash == hash && Key(size_t(slot.row)) == utf8)
            return slot.row;
    }
}

std::optional<qint64> PerformPlainNumber(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    // Eighteen digits stay below the limit of qint64, so the loop can't overflow, and the results
    // can't meet the None and Text marks of TPerformColumn. "0" passes; "-0", "007" and "-" don't,
    // and Set keeps such values as text.
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0') || (negative && digits[0] == '0'))
        return std::nullopt;
    qint64 n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

void AppendPerformLine(std::string& utf8, QByteArrayView key, QByteArrayView value)
{
    // Nothing is escaped: the reader splits at the first TAB, so a value may hold one but a key
    // may not, and neither may hold a line feed.
    utf8.append(key.data(), size_t(key.size())).append(1, '\t').append(value.data(), size_t(value.size())).append("\r\n");
}

bool WritePerformHistory(const QString& fileName, const std::function<bool(std::string& utf8)>& lines)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    zq::SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string block;
    // A block is filled until it reaches kPerformBlock, so its last line runs past that; the
    // double reserve leaves room for it.
    block.reserve(2 * kPerformBlock);
    // The flag is tested after the write, because lines returns false together with its last
    // block, which still has to go out.
    for (bool more = true; more;) {
        block.clear();
        more = lines(block);
        // ASCII is the same in the legacy code page: the usual names and numbers are written as
        // they are. A block holds whole lines, so each converts on its own.
        if (QtPrivate::isAscii(QLatin1String(block.data(), qsizetype(block.size()))))
            file.write(block.data(), qint64(block.size()));
        else
            file.write(zq::AnsiEncode(QString::fromUtf8(block.data(), qsizetype(block.size()))));
    }
    return file.commit();
}

bool WritePerformHistory(const QString& fileName, const std::vector<std::pair<QString, QString>>& items)
{
    // The position lives outside the lambda, so each call goes on where the block before ended. An
    // empty list gives one empty block and thus an empty file.
    size_t next = 0;
    return WritePerformHistory(fileName, [&](std::string& utf8) {
        for (; next < items.size() && utf8.size() < kPerformBlock; ++next)
            AppendPerformLine(utf8, items[next].first.toUtf8(), items[next].second.toUtf8());
        return next < items.size();
    });
}

bool ReadPerformHistory(const QString& fileName, const std::function<void(QByteArrayView key, QByteArrayView value)>& take,
                        const std::atomic<bool>* stop)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    enum { Legacy, Utf8, Utf16 } form = Legacy;
    std::optional<QStringDecoder> decoder;
    // peek leaves the position alone; the mark's bytes are skipped only once it is recognised, so
    // a file without one is read from its first byte.
    const QByteArray head = file.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        form = Utf8;
        file.read(3);
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        form = Utf16;
        decoder.emplace(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        file.read(2);
    }
    // A line's key and value as they are: UTF-8, or plain ASCII in the legacy code page, which is
    // the same. Only a line with other bytes of the legacy code page is converted.
    QByteArray key, value;
    // The views handed to take point into the read buffer or into key and value, which the next
    // lines overwrite, so take must copy what it wants to keep. The ascii flag spares the check
    // per line when the whole block was found to be ASCII.
    const auto line = [&](QByteArrayView text, bool ascii) {
        if (text.endsWith('\r'))
            text.chop(1);
        const qsizetype tab = text.indexOf('\t');
        if (tab < 0)
            return;
        const QByteArrayView k = text.first(tab), v = text.sliced(tab + 1);
        if (form == Legacy && !ascii && !QtPrivate::isAscii(QLatin1String(text))) {
            key = zq::AnsiDecode(k.toByteArray()).toUtf8();
            value = zq::AnsiDecode(v.toByteArray()).toUtf8();
            take(key, value);
        } else {
            take(k, v);
        }
    };
    // The block is read after the bytes of a line the one before cut (a longer line doubles it).
    std::vector<char> buffer(size_t(1) << 20);
    size_t kept = 0;
    QString text; // UTF-16 only: the characters after the last whole line
    for (;;) {
        // A stopped read returns true just like a complete one; the caller has to look at stop
        // itself to tell them apart.
        if (stop && stop->load(std::memory_order_relaxed))
            return true;
        if (kept == buffer.size())
            buffer.resize(2 * buffer.size());
        // A failed read's -1 is taken as 0, which keeps the pointer arithmetic valid and ends the
        // loop as the end of the file does.
        const qint64 got = std::max<qint64>(0, file.read(buffer.data() + kept, qint64(buffer.size() - kept)));
        // The round that reads nothing still runs through the lines, so that a last line without a
        // line feed is handed over.
        const bool last = got == 0;
        if (form == Utf16) {
            // A character cut by a block waits in the decoder; the lines are converted one by one.
            text += decoder->decode(QByteArrayView(buffer.data(), got));
            qsizetype from = 0;
            for (qsizetype end; (end = text.indexOf(QLatin1Char('\n'), from)) >= 0 || (last && from < text.size());
                 from = end + 1) {
                if (end < 0)
                    end = text.size();
                line(QStringView(text).sliced(from, end - from).toUtf8(), true);
            }
            // After an unterminated last line from is one past the end, hence the min. Cutting
            // once per block avoids shifting the text for each line.
            text.remove(0, std::min(from, text.size()));
        } else {
            const char* const begin = buffer.data();
            const char* const stopAt = begin + kept + size_t(got);
            const bool ascii = QtPrivate::isAscii(QLatin1String(begin, stopAt));
            const char* from = begin;
            while (from < stopAt) {
                const char* end = static_cast<const char*>(std::memchr(from, '\n', size_t(stopAt - from)));
                if (!end) {
                    if (!last)
                        break;
                    end = stopAt;
                }
                line(QByteArrayView(from, end - from), ascii);
                from = end + 1;
            }
            // The bytes of a cut line move to the front and the next read lands behind them: a
            // block ending in "cd" keeps 2. Here too from can be one past stopAt, and then nothing
            // is kept.
            kept = from < stopAt ? size_t(stopAt - from) : 0;
            if (kept)
                std::memmove(buffer.data(), from, kept);
        }
        if (last)
            return true;
    }
}

// The cell decides which store counts. When a key repeats, a text from an earlier line can remain
// in texts beside a later number, so texts is to be read only where the cell is Text.
void TPerformColumn::Set(qint32 row, QByteArrayView value)
{
    qint64& cell = numbers[size_t(row)];
    if (const std::optional<qint64> n = PerformPlainNumber(value)) {
        cell = *n;
    } else if (value.isEmpty()) {
        cell = None;
    } else {
        cell = Text;
        texts.insert(row, QString::fromUtf8(value));
    }
}

bool ReadPerformColumn(const QString& fileName, const TPerformKeys& keys, TPerformColumn& column,
                       const std::atomic<bool>* stop)
{
    // Rows the file doesn't name keep None. The keys must be indexed by now, or no line finds its
    // row.
    column.numbers.assign(keys.Count(), TPerformColumn::None);
    column.texts.clear();
    // A file lists the rows in the order of a page (saved as it was read), so the row after the
    // last one found, in the same direction, is tried first: its whole key must match. Where keys
    // repeat, the table alone decides.
    qint32 last = -1, step = 1;
    const qint32 count = qint32(keys.Count());
    return ReadPerformHistory(
        fileName,
        [&](QByteArrayView key, QByteArrayView value) {
            const qint32 next = last + step;
            qint32 row = -1;
            if (keys.Unique() && next >= 0 && next < count && keys.Key(size_t(next)) == key) {
                row = next;
            } else if ((row = keys.Find(key)) < 0) {
                return;
            } else if (last >= 0 && row != last) {
                // For a page sorted the other way, rows 5, 4, 3: row 0 is tried and 5 looked up,
                // row 6 is tried and 4 looked up, which turns step to -1, and 3 is then hit
                // without a look-up.
                step = row > last ? 1 : -1;
            }
            last = row;
            column.Set(row, value);
        },
        stop);
}

// Bits above 128 are ignored and several may be set: 72 is 8 + 64 and gives "CACHE SQL ".
QString StatClassText(qint64 cls)
{
    static const char* const names[] = {"USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ", "DEBUG "};
    QString text;
    for (int bit = 0; bit < 8; ++bit)
        if (cls & (qint64(1) << bit))
            text += QLatin1String(names[bit]);
    return text;
}

// More lenient than PerformPlainNumber: "007" is 7 here.
std::optional<qint64> PerformNumber(QStringView text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> PerformIncrement(std::optional<qint64> value, std::optional<qint64> before)
{
    // An unchanged counter gives 0, not none.
    if (value && before && *value >= *before)
        return *value - *before;
    return std::nullopt;
}

std::vector<std::optional<qint64>> PerformIncrements(const std::vector<std::optional<qint64>>& numbers)
{
    std::vector<std::optional<qint64>> out(numbers.size());
    // 120, 100, 70 becomes 20, 30, 70; with the middle one missing it becomes none, none, 70.
    for (size_t i = 0; i < numbers.size(); ++i)
        out[i] = i + 1 == numbers.size() ? numbers[i] : PerformIncrement(numbers[i], numbers[i + 1]);
    return out;
}

namespace {

// A static inside the function is built on first use, so the clock can be asked for at any point
// of the start-up. Access to it is not locked.
TPerformClock& Clock()
{
    static TPerformClock clock;
    return clock;
}

bool Saved(const QDateTime& last)
{
    return last.isValid() && last.date().year() >= 1900;
}

} // namespace

QDateTime PerformNow()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

TPerformClock SetPerformClock(TPerformClock clock)
{
    return std::exchange(Clock(), std::move(clock));
}

bool AutoSaveDue(bool save, bool dbaMode, const QDateTime& now, const QDateTime& last, int days)
{
    // The interval must be exceeded: with 7 days, a save exactly 7 days old is not due yet. With 0
    // days it is due as soon as the clock has moved on.
    return save && dbaMode && (!Saved(last) || now > last.addDays(days));
}

QString AutoSaveQuestion(const QDateTime& last, int days)
{
    // The number shown is the interval itself, not the time counted since last; for an interval of
    // 0 the text without a number is used.
    if (Saved(last) && days != 0)
        return QStringLiteral("从上一次的自动保存开始已经过了") + QString::number(days) +
               QStringLiteral("天了。。\r\n保存当前的性能信息吗？");
    return QStringLiteral("性能信息的自动保存设置为有效。。\r\n保存当前的性能信息吗？？");
}
