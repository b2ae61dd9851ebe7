#pragma once
// The rows of a data set, packed: each row is one block of bytes (a null bitmap, 8-byte slots for
// numbers and date-times, then the texts as UTF-8 and the raw values), kept in large chunks, so
// that a result of a million rows costs little more than its values. Drivers append rows through
// RowBuilder; the data set reads and replaces them by position.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zq {

// How a column's values are kept.
enum class Storage : quint8 { Int, Float, DateTime, Text, Bytes };

// Date-times are kept as microseconds from the start of Julian day 0, without a time zone, as
// Oracle keeps them.
qint64 ToMicros(const QDate& date, const QTime& time, int microsecond = 0);
qint64 ToMicros(const QDateTime& value);
QDateTime FromMicros(qint64 micros);
QDate MicrosDate(qint64 micros);
QTime MicrosTime(qint64 micros);      // to the millisecond
int MicrosFraction(qint64 micros);    // microseconds within the second

class RecordStore {
public:
    explicit RecordStore(std::vector<Storage> columns = {});
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Drops every row and takes a new column layout.
    void reset(std::vector<Storage> columns);
    void clear() { reset(columns_); }

    int columnCount() const { return int(columns_.size()); }
    const std::vector<Storage>& layout() const { return columns_; }
    Storage storage(int column) const { return columns_[column]; }
    int size() const { return int(rows_.size()); }

    // A row's identity stays while the row lives, whatever is inserted or removed around it.
    quint32 id(int row) const { return ids_.empty() ? firstId_ + quint32(row) : ids_[size_t(row)]; }
    int indexOf(quint32 id) const; // -1 when no row has it

    bool isNull(int row, int column) const;
    qint64 intAt(int row, int column) const;
    double floatAt(int row, int column) const;
    qint64 microsAt(int row, int column) const;
    QByteArrayView bytesAt(int row, int column) const; // texts in UTF-8
    QVariant valueAt(int row, int column) const;       // null QVariant for NULL

    // Replaces or inserts a whole row from values (QVariant() is NULL).
    void setRow(int row, const std::vector<QVariant>& values);
    void insertRow(int row, const std::vector<QVariant>& values);
    void removeRow(int row);
    // Moves every row of a store of the same column layout to the end of this one, without
    // copying: rows fetched on another thread join the store that readers use once the fetch is
    // over. The other store keeps filling the room left in its last chunk, which both then hold.
    void takeRows(RecordStore& from);

    // Bytes held for the rows (chunks and the row index), for the memory benchmark.
    qint64 bytesHeld() const;

private:
    friend class RowBuilder;
    using Row = const char*;
    // The rows in blocks of a fixed size: adding rows never moves the rows held, so the step that
    // takes a fetched rowset costs the same at any size.
    class Rows {
    public:
        static constexpr int kShift = 16;
        static constexpr size_t kBlock = size_t(1) << kShift;
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        size_t capacity() const { return blocks_.size() * kBlock; }
        Row& operator[](size_t i) { return blocks_[i >> kShift][i & (kBlock - 1)]; }
        const Row& operator[](size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
        Row& back() { return (*this)[size_ - 1]; }
        void push_back(const Row& row);
        void insert(size_t at, const Row& row);
        void erase(size_t at);
        void clear();

    private:
        std::vector<std::unique_ptr<Row[]>> blocks_;
        size_t size_ = 0;
    };
    char* allocate(qsizetype size);
    const char* slot(int row, int column) const;
    void appendRow(const char* data);
    // Writes out the ids of rows that no longer follow from their positions (see ids_).
    void listIds();

    std::vector<Storage> columns_;
    std::vector<int> slotOf_;     // per column: fixed slot or var slot number
    std::vector<int> varColumns_; // per var slot: its column
    int fixedCount_ = 0;
    int varCount_ = 0;
    int nullBytes_ = 0;
    Rows rows_;
    // The ids of the rows, empty while they are firstId_ and on by one with the positions, as
    // they are for rows only appended: a fetched result keeps no id per row.
    std::vector<quint32> ids_;
    quint32 firstId_ = 1;
    // The ids rise with the rows (no row was inserted between others): indexOf searches them.
    bool idsRise_ = true;
    // A chunk may be shared with the store that filled it (see takeRows).
    std::vector<std::shared_ptr<char[]>> chunks_;
    char* fill_ = nullptr; // the chunk rows are added to, held in chunks_
    qsizetype fillUsed_ = 0;
    qint64 held_ = 0;
    quint32 nextId_ = 1;
    mutable std::unordered_map<quint32, int> index_; // built on demand, dropped on every change
};

// Builds one row at a time; values not set are NULL. A value of another kind than its column is
// converted (a number for a text column is written as text, a text for a number column is read).
class RowBuilder {
public:
    explicit RowBuilder(RecordStore& store);

    void setNull(int column);
    void setInt(int column, qint64 value);
    void setFloat(int column, double value);
    void setMicros(int column, qint64 value);
    void setText(int column, QStringView value);
    void setUtf8(int column, const char* data, qsizetype size);
    void setBytes(int column, const char* data, qsizetype size);
    void setVariant(int column, const QVariant& value);

    // Appends the row (or inserts it at a position) and starts the next one.
    void append();
    void insertAt(int row);
    void replace(int row);
    // Moves every row of another store of the same column layout to the end.
    void takeRows(RecordStore& from) { store_.takeRows(from); }

private:
    const char* build();
    void present(int column) { null_[size_t(column) / 8] &= quint8(~(1u << (column % 8))); }
    RecordStore& store_;
    std::vector<quint64> fixed_;
    std::vector<std::string> var_;
    std::vector<quint8> null_; // the row's null bitmap as it is stored
};

} // namespace zq
