/*
 * Packs the rows of a result into byte blocks and reads single values back out of them. A
 * RowBuilder collects one row's values, converts them to their columns' storage and writes them
 * into memory from the store's chunks; the store then holds a pointer to that block. A finished
 * block is not edited: a changed row gets a new one, and the bytes of replaced or removed rows
 * stay taken until reset. Row ids follow from positions until a removal or an insertion between
 * rows makes the store list them.
 */
#include "platform/recordstore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zq {

namespace {

constexpr qint64 kMicrosPerDay = 86400LL * 1000000LL;
constexpr qsizetype kChunk = 256 * 1024;

quint64 bitsOf(double v)
{
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double doubleOf(quint64 b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Whole numbers are read directly because a double is exact only up to 2^53. Other text is
// rounded, so 12.7 gives 13, and text that is no number gives 0.
qint64 parseInt(QByteArrayView text)
{
    bool ok = false;
    const QByteArray t = text.toByteArray().trimmed();
    qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    return qint64(std::llround(t.toDouble()));
}

QByteArray microsText(qint64 micros)
{
    QByteArray s = FromMicros(micros).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
    if (int f = MicrosFraction(micros))
        s += '.' + QByteArray::number(f).rightJustified(6, '0');
    return s;
}

} // namespace

// The date must be valid, since the day number of an invalid one overflows here. The microsecond
// argument is added to the milliseconds the time already has.
qint64 ToMicros(const QDate& date, const QTime& time, int microsecond)
{
    const QTime t = time.isValid() ? time : QTime(0, 0);
    return date.toJulianDay() * kMicrosPerDay + qint64(t.msecsSinceStartOfDay()) * 1000 + microsecond;
}

qint64 ToMicros(const QDateTime& value)
{
    return ToMicros(value.date(), value.time());
}

QDate MicrosDate(qint64 micros)
{
    return QDate::fromJulianDay(micros / kMicrosPerDay);
}

QTime MicrosTime(qint64 micros)
{
    return QTime::fromMSecsSinceStartOfDay(int((micros % kMicrosPerDay) / 1000));
}

// Includes the milliseconds that MicrosTime also returns: .123456 gives 123456 here and 123 there,
// so the two must not be added up.
int MicrosFraction(qint64 micros)
{
    return int(micros % 1000000);
}

QDateTime FromMicros(qint64 micros)
{
    return QDateTime(MicrosDate(micros), MicrosTime(micros));
}

// ---------------------------------------------------------------------------------------------

RecordStore::RecordStore(std::vector<Storage> columns)
{
    reset(std::move(columns));
}

// Slots are numbered separately for fixed and variable columns: Int, Text, DateTime, Text get 0,
// 0, 1, 1. A RowBuilder sizes its buffers from these counts, so one made before a change of layout
// must not be used after it.
void RecordStore::reset(std::vector<Storage> columns)
{
    columns_ = std::move(columns);
    slotOf_.assign(columns_.size(), 0);
    varColumns_.clear();
    fixedCount_ = varCount_ = 0;
    for (size_t c = 0; c < columns_.size(); ++c) {
        const bool variable = columns_[c] == Storage::Text || columns_[c] == Storage::Bytes;
        slotOf_[c] = variable ? varCount_++ : fixedCount_++;
        if (variable)
            varColumns_.push_back(int(c));
    }
    nullBytes_ = int((columns_.size() + 7) / 8);
    rows_.clear();
    ids_.clear();
    firstId_ = nextId_;
    idsRise_ = true;
    chunks_.clear();
    fill_ = nullptr;
    fillUsed_ = 0;
    held_ = 0;
    index_.clear();
}

char* RecordStore::allocate(qsizetype size)
{
    // Not zeroed: every byte of a row is written before it is read.
    if (size > kChunk / 4) {
        chunks_.push_back(std::shared_ptr<char[]>(new char[size_t(size)]));
        held_ += size;
        return chunks_.back().get(); // the current chunk keeps filling
    }
    // A row that does not fit gives up the rest of the chunk. As larger rows were handled above,
    // that is less than 64 KB.
    if (!fill_ || fillUsed_ + size > kChunk) {
        chunks_.push_back(std::shared_ptr<char[]>(new char[kChunk]));
        held_ += kChunk;
        fill_ = chunks_.back().get();
        fillUsed_ = 0;
    }
    char* at = fill_ + fillUsed_;
    fillUsed_ += size;
    return at;
}

void RecordStore::Rows::push_back(const Row& row)
{
    if (size_ == capacity())
        blocks_.push_back(std::make_unique_for_overwrite<Row[]>(kBlock));
    (*this)[size_++] = row;
}

// The position may equal the size but not exceed it. push_back only makes room for one more slot;
// what it writes there is overwritten by the shift or by the row itself.
void RecordStore::Rows::insert(size_t at, const Row& row)
{
    push_back(row);
    // From the last block back to the one of at: each moves its rows from at on up by one, and
    // its first slot takes the last row of the block before.
    for (size_t b = (size_ - 1) >> kShift;; --b) {
        const size_t start = b << kShift;
        const size_t lo = std::max(start, at) - start;
        const size_t hi = std::min(size_ - 1, start + kBlock - 1) - start;
        Row* block = blocks_[b].get();
        std::move_backward(block + lo, block + hi, block + hi + 1);
        if (start + lo == at) {
            block[lo] = row;
            break;
        }
        block[0] = blocks_[b - 1][kBlock - 1];
    }
}

// Works forwards, so that each block takes the first row of the next one before that one shifts
// down. There must be a row to erase, as size_ - 1 would wrap at zero.
void RecordStore::Rows::erase(size_t at)
{
    for (size_t b = at >> kShift; b <= (size_ - 1) >> kShift; ++b) {
        Row* block = blocks_[b].get();
        const size_t from = b == at >> kShift ? (at & (kBlock - 1)) : 0;
        const size_t end = std::min(size_, (b + 1) << kShift) - (b << kShift);
        std::move(block + from + 1, block + end, block + from);
        if (end == kBlock && (b + 1) << kShift < size_)
            block[kBlock - 1] = blocks_[b + 1][0];
    }
    --size_;
    if (size_ + kBlock <= capacity())
        blocks_.pop_back();
}

void RecordStore::Rows::clear()
{
    // The first block stays: a store filled and cleared again and again (a forward-only fetch, a
    // round trip's store on another thread) would otherwise map, fault in and unmap it each time.
    blocks_.resize(std::min<size_t>(blocks_.size(), 1));
    size_ = 0;
}

// Stores the pointer alone, so its block must lie in a chunk this store holds. With ids_ empty
// nothing is written for the id, because firstId_ plus the new position already equals nextId_.
void RecordStore::appendRow(const char* data)
{
    rows_.push_back(data);
    if (!ids_.empty())
        ids_.push_back(nextId_);
    if (!idsRise_ && !index_.empty())
        index_.emplace(nextId_, int(rows_.size()) - 1);
    ++nextId_;
}

// Must run before rows_ changes, because the ids are worked out from the positions the rows still
// have.
void RecordStore::listIds()
{
    if (!ids_.empty() || rows_.empty())
        return;
    ids_.resize(rows_.size());
    for (size_t i = 0; i < ids_.size(); ++i)
        ids_[i] = firstId_ + quint32(i);
}

// Takes the cheapest way the ids allow: arithmetic while they follow positions, a binary search
// while they rise, otherwise a hash map. Removing row 1 of the ids 1, 2, 3 leaves 1, 3, still
// rising; inserting at 0 then puts 4 in front and ends that.
int RecordStore::indexOf(quint32 id) const
{
    if (ids_.empty())
        return id >= firstId_ && id - firstId_ < rows_.size() ? int(id - firstId_) : -1;
    if (idsRise_) {
        const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
        return at != ids_.end() && *at == id ? int(at - ids_.begin()) : -1;
    }
    if (index_.empty()) {
        index_.reserve(ids_.size());
        for (size_t i = 0; i < ids_.size(); ++i)
            index_.emplace(ids_[i], int(i));
    }
    auto it = index_.find(id);
    return it == index_.end() ? -1 : it->second;
}

// A set bit means NULL: column 10 is bit 2 of byte 1.
bool RecordStore::isNull(int row, int column) const
{
    return (quint8(rows_[row][column / 8]) >> (column % 8)) & 1;
}

const char* RecordStore::slot(int row, int column) const
{
    return rows_[row] + nullBytes_ + slotOf_[column] * 8;
}

// NULL reads as 0, so callers that must tell them apart ask isNull first. Date-times come back as
// microseconds, and floats are rounded with halves away from zero.
qint64 RecordStore::intAt(int row, int column) const
{
    if (isNull(row, column))
        return 0;
    switch (columns_[column]) {
    case Storage::Int:
    case Storage::DateTime: {
        qint64 v;
        std::memcpy(&v, slot(row, column), sizeof v);
        return v;
    }
    case Storage::Float: return qint64(std::llround(floatAt(row, column)));
    default: return parseInt(bytesAt(row, column));
    }
}

double RecordStore::floatAt(int row, int column) const
{
    if (isNull(row, column))
        return 0;
    switch (columns_[column]) {
    case Storage::Float: {
        quint64 b;
        std::memcpy(&b, slot(row, column), sizeof b);
        return doubleOf(b);
    }
    case Storage::Int:
    case Storage::DateTime: return double(intAt(row, column));
    default: return bytesAt(row, column).toByteArray().trimmed().toDouble();
    }
}

// Does not convert: a column other than DateTime gives 0, the same as NULL.
qint64 RecordStore::microsAt(int row, int column) const
{
    return columns_[column] == Storage::DateTime ? intAt(row, column) : 0;
}

// The end table holds offsets from the start of the data, and a value begins where the one before
// ends. For ab, NULL, cde it is 2, 2, 5, so the third runs from 2 to 5. The view points into the
// chunk and is valid only as long as that is held.
QByteArrayView RecordStore::bytesAt(int row, int column) const
{
    if (isNull(row, column) || (columns_[column] != Storage::Text && columns_[column] != Storage::Bytes))
        return {};
    const char* base = rows_[row];
    const char* ends = base + nullBytes_ + fixedCount_ * 8;
    const int v = slotOf_[column];
    quint32 begin = 0, end;
    if (v > 0)
        std::memcpy(&begin, ends + (v - 1) * 4, 4);
    std::memcpy(&end, ends + v * 4, 4);
    return QByteArrayView(ends + varCount_ * 4 + begin, qsizetype(end - begin));
}

QVariant RecordStore::valueAt(int row, int column) const
{
    if (isNull(row, column))
        return {};
    switch (columns_[column]) {
    case Storage::Int: return QVariant::fromValue<qlonglong>(intAt(row, column));
    case Storage::Float: return floatAt(row, column);
    case Storage::DateTime: return FromMicros(intAt(row, column));
    case Storage::Text: return QString::fromUtf8(bytesAt(row, column));
    case Storage::Bytes: return bytesAt(row, column).toByteArray();
    }
    return {};
}

void RecordStore::setRow(int row, const std::vector<QVariant>& values)
{
    RowBuilder b(*this);
    for (int c = 0; c < columnCount() && c < int(values.size()); ++c)
        b.setVariant(c, values[c]);
    b.replace(row);
}

void RecordStore::insertRow(int row, const std::vector<QVariant>& values)
{
    RowBuilder b(*this);
    for (int c = 0; c < columnCount() && c < int(values.size()); ++c)
        b.setVariant(c, values[c]);
    b.insertAt(row);
}

void RecordStore::removeRow(int row)
{
    listIds();
    rows_.erase(size_t(row));
    ids_.erase(ids_.begin() + row);
    if (ids_.empty())
        firstId_ = nextId_; // rows added later take new ids again
    index_.clear();
}

// The source must be another store, since the loop runs to its size while this one grows. The
// layouts must match, because the offsets into a row come from the store that reads it. The rows
// get new ids here.
void RecordStore::takeRows(RecordStore& from)
{
    if (from.rows_.empty())
        return;
    for (size_t r = 0; r < from.rows_.size(); ++r)
        appendRow(from.rows_[r]);
    // The chunks go with the rows; the one still being filled is held by both stores.
    std::shared_ptr<char[]> filling;
    // Two stores can hold one chunk because the source keeps fill_ and fillUsed_: its next row
    // lands behind those handed over.
    for (std::shared_ptr<char[]>& c : from.chunks_) {
        if (c.get() == from.fill_)
            filling = c;
        chunks_.push_back(std::move(c));
    }
    from.chunks_.clear();
    if (filling)
        from.chunks_.push_back(std::move(filling));
    held_ += from.held_;
    from.held_ = 0; // counted here from now on
    from.rows_.clear();
    from.ids_.clear();
    from.firstId_ = from.nextId_;
    from.index_.clear();
}

qint64 RecordStore::bytesHeld() const
{
    return held_ + qint64(rows_.capacity() * sizeof(Row) + ids_.capacity() * sizeof(quint32));
}

// ---------------------------------------------------------------------------------------------

RowBuilder::RowBuilder(RecordStore& store)
    : store_(store), fixed_(size_t(store.fixedCount_)), var_(size_t(store.varCount_)),
      null_(size_t(store.nullBytes_), quint8(0xff))
{
}

void RowBuilder::setNull(int column)
{
    null_[size_t(column) / 8] |= quint8(1u << (column % 8));
}

void RowBuilder::setInt(int column, qint64 value)
{
    switch (store_.columns_[column]) {
    case Storage::Int:
    case Storage::DateTime: fixed_[store_.slotOf_[column]] = quint64(value); break;
    case Storage::Float: fixed_[store_.slotOf_[column]] = bitsOf(double(value)); break;
    default: var_[store_.slotOf_[column]] = std::to_string(value); break;
    }
    present(column);
}

void RowBuilder::setFloat(int column, double value)
{
    switch (store_.columns_[column]) {
    case Storage::Float: fixed_[store_.slotOf_[column]] = bitsOf(value); break;
    case Storage::Int:
    case Storage::DateTime: fixed_[store_.slotOf_[column]] = quint64(std::llround(value)); break;
    // 17 significant digits are enough for the text to read back as the same double.
    default: var_[store_.slotOf_[column]] = QByteArray::number(value, 'g', 17).toStdString(); break;
    }
    present(column);
}

void RowBuilder::setMicros(int column, qint64 value)
{
    if (store_.columns_[column] == Storage::Text || store_.columns_[column] == Storage::Bytes) {
        var_[store_.slotOf_[column]] = microsText(value).toStdString();
        present(column);
    } else {
        setInt(column, value);
    }
}

void RowBuilder::setText(int column, QStringView value)
{
    const QByteArray utf8 = value.toUtf8();
    setUtf8(column, utf8.constData(), utf8.size());
}

// Text that cannot be read becomes 0 in a number column but NULL in a DateTime column. Text and
// Bytes columns take the bytes as they are, and an empty value stays empty there instead of
// becoming NULL.
void RowBuilder::setUtf8(int column, const char* data, qsizetype size)
{
    switch (store_.columns_[column]) {
    case Storage::Int: setInt(column, parseInt(QByteArrayView(data, size))); return;
    case Storage::Float: setFloat(column, QByteArray(data, size).trimmed().toDouble()); return;
    case Storage::DateTime: {
        const QDateTime d = QDateTime::fromString(QString::fromUtf8(data, size), Qt::ISODateWithMs);
        if (!d.isValid()) {
            setNull(column);
            return;
        }
        setInt(column, ToMicros(d));
        return;
    }
    default:
        var_[store_.slotOf_[column]].assign(data, size_t(size));
        present(column);
        return;
    }
}

void RowBuilder::setBytes(int column, const char* data, qsizetype size)
{
    setUtf8(column, data, size);
}

void RowBuilder::setVariant(int column, const QVariant& value)
{
    if (value.isNull()) {
        setNull(column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: setInt(column, value.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: setFloat(column, value.toDouble()); return;
    // A date that is no date is NULL (its day number would overflow the microseconds).
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            setMicros(column, ToMicros(value.toDateTime()));
        else
            setNull(column);
        return;
    case QMetaType::QDate:
        if (value.toDate().isValid())
            setMicros(column, ToMicros(value.toDate(), QTime(0, 0)));
        else
            setNull(column);
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        setBytes(column, b.constData(), b.size());
        return;
    }
    default: setText(column, value.toString()); return;
    }
}

// Lays the row out as null bitmap, fixed slots, end offsets and data. For Int 7, Text ab, DateTime
// NULL, Text cde that is 1 + 16 + 8 bytes of head and 5 of data, 30 in all. Offsets have 32 bits,
// so the data of one row must stay below 4 GiB.
const char* RowBuilder::build()
{
    const int nb = store_.nullBytes_;
    const qsizetype head = nb + store_.fixedCount_ * 8 + store_.varCount_ * 4;
    const auto isNull = [this](int column) { return (null_[size_t(column) / 8] >> (column % 8)) & 1; };
    qsizetype varTotal = 0;
    for (int v = 0; v < store_.varCount_; ++v)
        if (!isNull(store_.varColumns_[size_t(v)]))
            varTotal += qsizetype(var_[size_t(v)].size());
    char* p = store_.allocate(head + varTotal);
    if (nb > 0)
        std::memcpy(p, null_.data(), size_t(nb));
    // fixed_ is not cleared between rows, so the slot of a NULL column may carry an earlier row's
    // value; readers test the bitmap first.
    if (!fixed_.empty())
        std::memcpy(p + nb, fixed_.data(), fixed_.size() * 8);
    char* ends = p + nb + store_.fixedCount_ * 8;
    char* data = p + head;
    quint32 at = 0;
    for (int v = 0; v < store_.varCount_; ++v) {
        const std::string& value = var_[size_t(v)];
        if (!isNull(store_.varColumns_[size_t(v)]) && !value.empty()) { // an empty value may have no buffer
            std::memcpy(data + at, value.data(), value.size());
            at += quint32(value.size());
        }
        // Written for NULL and empty values too, because the next value takes its start from here.
        std::memcpy(ends + v * 4, &at, 4);
    }
    // Start the next row empty.
    std::fill(null_.begin(), null_.end(), quint8(0xff));
    return p;
}

void RowBuilder::append()
{
    store_.appendRow(build());
}

void RowBuilder::insertAt(int row)
{
    const char* data = build();
    if (size_t(row) == store_.rows_.size()) {
        store_.appendRow(data);
        return;
    }
    store_.listIds();
    store_.rows_.insert(size_t(row), data);
    store_.ids_.insert(store_.ids_.begin() + row, store_.nextId_++);
    // The new id is higher than those of the rows behind it, so a binary search no longer works
    // and indexOf turns to its map, which is rebuilt because positions have shifted.
    store_.idsRise_ = false;
    store_.index_.clear();
}

void RowBuilder::replace(int row)
{
    // Id and position stay the same, so neither ids_ nor index_ needs a change.
    store_.rows_[row] = build();
}

} // namespace zq
