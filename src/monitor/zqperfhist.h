#pragma once
// The performance window's history files, as functions of plain values: one file per page,
// database and minute in the data folder's "stat" folder, one line per item ("key TAB value" CR
// LF, in the legacy code page), their names, captions and reading, and the history columns'
// increments.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The folder of the history files: data folder + "stat/".
QString PerformHistoryFolder(const QString& dataFolder);
// The file of a new save: folder + category + SafeFileName(database) + "yyyyMMddHHmm" + ".log",
// with UniqueFileName's "01".."99" before ".log" when that exists.
QString PerformHistoryFile(const QString& folder, const QString& category, const QString& database, const QDateTime& at);
// The names (without folder) of the files of a category and database, sorted by name: exactly
// twelve digits, an optional two-digit number and ".log" after category and database name, so that
// another database whose name starts with this one's is left out.
QStringList PerformHistoryFiles(const QString& folder, const QString& category, const QString& database);
// The caption of a history file: its time stamp as "yy/MM/dd HH:mm"; empty when the name is not
// one of category and database.
QString FileNameToDate(const QString& fileName, const QString& category, const QString& database);

// The keys of a page's rows in UTF-8, one after another, and the table that finds a row by its
// key: each line of a history file joins its row through one look-up, without a string of its own.
class TPerformKeys {
public:
    void Reserve(size_t rows, size_t bytes);
    // Appends text to the key of the row being added; EndRow closes that key.
    void Append(QByteArrayView utf8)
    {
        if (bytes_.size() + utf8.size() > bytes_.capacity() && bytes_.size() >= kSmall)
            bytes_.reserve(std::max(kMapped, 2 * bytes_.capacity()));
        bytes_.append(utf8);
    }
    void EndRow() { ends_.push_back(size_t(bytes_.size())); }
    size_t Count() const { return ends_.size(); }
    // The bytes of all keys.
    size_t Bytes() const { return size_t(bytes_.size()); }
    // The room of the bytes is about to run out: a Reserve beforehand spares Append its copy.
    bool NearlyFull() const { return bytes_.capacity() - bytes_.size() < kSmall; }
    QByteArrayView Key(size_t row) const;
    // Builds the table over the rows added so far; a key that repeats finds its last row.
    void Index();
    bool Indexed() const { return !slots_.empty(); }
    // No key repeats (known once indexed): each row is its key's.
    bool Unique() const { return Indexed() && unique_; }
    // The row of a key; -1 for none. Safe from several threads once indexed.
    qint32 Find(QByteArrayView utf8) const;
    // The same keys in the same order.
    bool operator==(const TPerformKeys& other) const { return ends_ == other.ends_ && bytes_ == other.bytes_; }

private:
    struct Slot {
        quint32 hash = 0;
        qint32 row = -1; // -1: empty
    };
    // The keys of a large page take a block of their own from the system early: it then grows by
    // moving pages (a QByteArray reserves by reallocating; an append that overflows would copy),
    // not by a copy of hundreds of megabytes into fresh memory that stalls the window. Pages not
    // yet written take no memory.
    static constexpr qsizetype kSmall = qsizetype(1) << 20, kMapped = qsizetype(64) << 20;
    QByteArray bytes_;
    std::vector<size_t> ends_;
    std::vector<Slot> slots_; // open addressing, a power of two at least twice the rows
    bool unique_ = true;
};

// A whole number written as its digits would write it again (an optional minus, no leading zero,
// at most 18 digits); none for any other text.
std::optional<qint64> PerformPlainNumber(QByteArrayView text);

// Appends the line of an item in UTF-8: key, TAB, value, CR LF.
void AppendPerformLine(std::string& utf8, QByteArrayView key, QByteArrayView value);
// Writes the file whole, in the legacy code page, through a temporary file beside it, creating the
// folder; false when it could not be written. The lines come a block at a time, so that a large
// page is written through one small buffer: lines appends the next whole lines (as
// AppendPerformLine makes them, about kPerformBlock bytes) to the empty block it is given, and
// returns false once it has given the last ones.
constexpr size_t kPerformBlock = size_t(1) << 20;
bool WritePerformHistory(const QString& fileName, const std::function<bool(std::string& utf8)>& lines);
bool WritePerformHistory(const QString& fileName, const std::vector<std::pair<QString, QString>>& items);
// Reads a history file a block at a time and hands each line's key and value in UTF-8 to take, in
// the file's order (read by its byte-order mark, else in the legacy code page); a line without a
// TAB gives nothing. Once stop is set (from another thread) the rest is left unread. False when
// the file cannot be read.
bool ReadPerformHistory(const QString& fileName, const std::function<void(QByteArrayView key, QByteArrayView value)>& take,
                        const std::atomic<bool>* stop = nullptr);

// A history file's values by row of a page: a whole number, none, or a text kept aside.
struct TPerformColumn {
    static constexpr qint64 None = std::numeric_limits<qint64>::min();
    static constexpr qint64 Text = None + 1; // the row's value is in texts
    std::vector<qint64> numbers;
    QHash<qint32, QString> texts;

    // The row's value from its text in a file (UTF-8).
    void Set(qint32 row, QByteArrayView value);
};
// Reads the values of a history file for the rows of keys (the last line of a key wins); runs on
// any thread. False when the file cannot be read.
bool ReadPerformColumn(const QString& fileName, const TPerformKeys& keys, TPerformColumn& column,
                       const std::atomic<bool>* stop = nullptr);

// The CLASS bits of V$SYSSTAT as text: "USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ",
// "DEBUG " for bits 1 to 128, in that order.
QString StatClassText(qint64 cls);

// A value as a number: a whole number, blanks around it allowed; none for anything else.
std::optional<qint64> PerformNumber(QStringView text);
// The increment of a value over the one saved before it (its right neighbour): none when either is
// missing or no number, or when the counter went down (an instance restart between saves).
std::optional<qint64> PerformIncrement(std::optional<qint64> value, std::optional<qint64> before);
// The increments of one row of values, newest first (the current value, then the history columns):
// each value minus its right neighbour, the last kept as it is. A value that is missing or no
// number gives no increment, nor does its left neighbour; a counter that went down (an instance
// restart between saves) gives none either.
std::vector<std::optional<qint64>> PerformIncrements(const std::vector<std::optional<qint64>>& values);

// The clock of the saves (their file names and the interval of the automatic save); tests set
// their own. Returns the one in place; empty: the system's.
using TPerformClock = std::function<QDateTime()>;
QDateTime PerformNow();
TPerformClock SetPerformClock(TPerformClock clock);

// The automatic save is due: the options ask for it, the user holds the DBA role, and the interval
// has passed since the last one (a last save before 1900 is none).
bool AutoSaveDue(bool save, bool dbaMode, const QDateTime& now, const QDateTime& last, int days);
// The question before an automatic save.
QString AutoSaveQuestion(const QDateTime& last, int days);
