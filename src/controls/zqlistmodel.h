#pragma once
// The model behind TzqListView: the rows as they are kept, their items, the columns' sort keys
// and the order the rows are shown in. Only the list view's units include it.

#include "controls/zqlistview.h"
#include "core/zqsub.h"
#include "platform/zqmemory.h"
#include <QAbstractTableModel>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The sort keys of one column, one per row in the order the rows are kept (a sort changes only
// the order they are shown in): numbers for a right-aligned column, else collation keys. Built at
// the column's first sort and kept until the rows change.
struct TzqColumnKeys {
    bool numeric = false;
    bool exact = false;          // ints: whole numbers compared exactly (times)
    std::vector<qint64> ints;
    std::vector<double> numbers;
    std::vector<size_t> offset;  // where each key starts in bytes
    std::string bytes;           // the keys, each ending with a 0 byte (the only 0 in it)
    bool names = false;          // made as plain names (Collation::AppendNameKey)
    // The order last given for the rows as they are kept (no order shown) and its direction
    // (1 ascending, -1 descending, 0 none): the same keys give it again without a sort.
    std::vector<int> keptOrder;
    int keptWay = 0;

    int Compare(int a, int b) const
    {
        if (exact)
            return ints[a] < ints[b] ? -1 : ints[a] > ints[b] ? 1 : 0;
        if (numeric) {
            // Differences up to 0.005 count as equal.
            const qint64 d = Round((numbers[a] - numbers[b]) * 100);
            return d < 0 ? -1 : d > 0 ? 1 : 0;
        }
        const std::pair<quint64, quint64> pa = Prefix(size_t(a)), pb = Prefix(size_t(b));
        if (pa != pb)
            return pa < pb ? -1 : 1;
        if ((pa.second & 0xFF) == 0)
            return 0; // both keys ended within the prefix
        const int c = std::strcmp(bytes.data() + offset[a] + 16, bytes.data() + offset[b] + 16);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }

    // The first sixteen bytes of a row's key as two numbers, the first byte the most significant,
    // 0 past the key's end: names often share long beginnings, and the sort compares these
    // where they lie side by side.
    std::pair<quint64, quint64> Prefix(size_t row) const
    {
        const char* key = bytes.data() + offset[row];
        quint8 b[16] = {};
        for (size_t i = 0; i < 16 && key[i]; ++i) // the key's ending 0 is the only 0 in it
            b[i] = quint8(key[i]);
        std::pair<quint64, quint64> p{0, 0};
        for (size_t i = 0; i < 8; ++i) {
            p.first = (p.first << 8) | b[i];
            p.second = (p.second << 8) | b[8 + i];
        }
        return p;
    }

    // The shown rows in their sorted order (order[new position] = present position), rows of
    // equal keys in their present order; kept[position] is the kept row shown there (none: the
    // same).
    std::vector<int> Order(bool ascending, const std::vector<int>& kept)
    {
        const int way = ascending ? 1 : -1;
        if (kept.empty() && keptWay == way)
            return keptOrder;
        std::vector<int> order = Sorted(ascending, kept);
        if (kept.empty()) {
            keptOrder = order;
            keptWay = way;
        }
        return order;
    }

    // Order's sort: whole numbers and key beginnings are sorted where they lie side by side.
    std::vector<int> Sorted(bool ascending, const std::vector<int>& kept) const
    {
        const size_t n = exact ? ints.size() : numeric ? numbers.size() : offset.size();
        const auto keptAt = [&](size_t i) { return kept.empty() ? i : size_t(kept[i]); };
        std::vector<int> order(n);
        if (exact) {
            // The numbers as unsigned ones in the same order (~ reverses it exactly), sorted by
            // their bits a few at a time from the lowest: each pass keeps the order of rows whose
            // bits are equal, so rows of equal numbers keep their present order, and a million
            // rows take a few passes instead of twenty million comparisons. A pass over bits that
            // all rows share is left out.
            std::vector<std::pair<quint64, int>> e(n), moved;
            for (size_t i = 0; i < n; ++i) {
                const quint64 v = quint64(ints[keptAt(i)]) ^ (quint64(1) << 63);
                e[i] = {ascending ? v : ~v, int(i)};
            }
            constexpr int kBits = 11;
            constexpr size_t kBuckets = size_t(1) << kBits;
            std::vector<size_t> start(kBuckets);
            for (int shift = 0; shift < 64; shift += kBits) {
                std::fill(start.begin(), start.end(), 0);
                for (const auto& x : e)
                    ++start[(x.first >> shift) & (kBuckets - 1)];
                if (std::find(start.begin(), start.end(), n) != start.end())
                    continue;
                size_t at = 0;
                for (size_t& bucket : start)
                    at += std::exchange(bucket, at);
                moved.resize(n);
                for (const auto& x : e)
                    moved[start[(x.first >> shift) & (kBuckets - 1)]++] = x;
                e.swap(moved);
            }
            for (size_t i = 0; i < n; ++i)
                order[i] = e[i].second;
            return order;
        }
        if (numeric) {
            // The numbers sorted where they lie side by side with their rows, as Compare orders
            // them (the sign of the rounded difference, inline: a sort makes some 20 million
            // comparisons of a million rows).
            struct Number {
                double value;
                int row;
            };
            std::vector<Number> e(n);
            for (size_t i = 0; i < n; ++i)
                e[i] = {numbers[keptAt(i)], int(i)};
            const auto less = [](const Number& a, const Number& b) { return std::rint((a.value - b.value) * 100) < 0; };
            if (ascending)
                std::stable_sort(e.begin(), e.end(), less);
            else
                std::stable_sort(e.begin(), e.end(), [&](const Number& a, const Number& b) { return less(b, a); });
            for (size_t i = 0; i < n; ++i)
                order[i] = e[i].row;
            return order;
        }
        struct Entry {
            quint64 first, second;
            int row; // the present position
            int at;  // the kept row
        };
        std::vector<Entry> e(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t at = keptAt(i);
            const std::pair<quint64, quint64> p = Prefix(at);
            e[i] = {p.first, p.second, int(i), int(at)};
        }
        const auto rest = [this](const Entry& a, const Entry& b) {
            if ((a.second & 0xFF) == 0)
                return 0; // both keys ended within the prefix
            return std::strcmp(bytes.data() + offset[size_t(a.at)] + 16, bytes.data() + offset[size_t(b.at)] + 16);
        };
        if (ascending)
            std::sort(e.begin(), e.end(), [&](const Entry& a, const Entry& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                if (a.second != b.second)
                    return a.second < b.second;
                const int c = rest(a, b);
                return c != 0 ? c < 0 : a.row < b.row;
            });
        else
            std::sort(e.begin(), e.end(), [&](const Entry& a, const Entry& b) {
                if (a.first != b.first)
                    return a.first > b.first;
                if (a.second != b.second)
                    return a.second > b.second;
                const int c = rest(a, b);
                return c != 0 ? c > 0 : a.row < b.row;
            });
        for (size_t i = 0; i < n; ++i)
            order[i] = e[i].row;
        return order;
    }

    // Puts v in the order given (order[new position] = old position). The rows are read from
    // where they lie a few steps ahead of their move: a sort moves them all over the memory.
    template <typename T>
    static void Permute(std::vector<T>& v, const std::vector<int>& order)
    {
        if (v.empty())
            return;
        constexpr size_t kAhead = 8;
        std::vector<T> sorted;
        sorted.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + kAhead < order.size()) {
                const char* ahead = reinterpret_cast<const char*>(&v[size_t(order[i + kAhead])]);
                __builtin_prefetch(ahead, 1);
                if constexpr (sizeof(T) > 64)
                    __builtin_prefetch(ahead + sizeof(T) - 1, 1);
            }
            sorted.push_back(std::move(v[size_t(order[i])]));
        }
        v.swap(sorted);
    }
};

// The items of rows added one by one, or read whole through Item: each keeps its place while
// more come, so that an item read stays valid while the next is read.
class TzqItemPool {
public:
    size_t size() const { return size_; }
    TzqListItem& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const TzqListItem& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    int add(TzqListItem&& item)
    {
        if (size_ % kBlock == 0)
            blocks_.push_back(std::make_unique<TzqListItem[]>(kBlock));
        (*this)[size_] = std::move(item);
        return int(size_++);
    }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<TzqListItem[]>> blocks_;
    size_t size_ = 0;
};

// The rows of a list in the order they were kept. A batch of TzqListRows is taken whole as a
// chunk, its captions, images and sub-item values side by side or by column: a million rows
// cost no allocation, item or move each, and a sort moves only the rows' places. A row added as
// an item, or read whole, has its item in the pool (which then holds its caption). The rows of
// the first batch taken into an empty list have no places of their own until one of them changes
// (an item, a removal, a sort): millions of rows are shown without a pass over them.
class TzqRowValues {
public:
    size_t rows() const { return plain_ + rows_.size(); }
    // The row's sub-item values; 0 for a row added as texts.
    int count(size_t row) const { return rowAt(row).count; }
    // The row's item in the pool; -1 none.
    int item(size_t row) const { return rowAt(row).item; }
    void setItem(size_t row, int item) { rowRef(row).item = item; }
    // The caption and image of a row without an item.
    QString& caption(size_t row) { return chunkOf(row).captions[size_t(rowAt(row).index)]; }
    const QString& caption(size_t row) const { return chunkOf(row).captions[size_t(rowAt(row).index)]; }
    int image(size_t row) const
    {
        const Chunk& c = chunkOf(row);
        const size_t i = size_t(rowAt(row).index);
        return i < c.images.size() ? c.images[i] : -1;
    }
    QVariant at(size_t row, int i) const
    {
        const Row r = rowAt(row);
        const Chunk& c = chunks_[size_t(r.chunk)];
        return c.columns.empty() ? *value(r, i) : c.columns[size_t(i)].Value(size_t(r.index));
    }
    // The value's microseconds when the rows were given a column of times: NoTime for none.
    bool timeAt(size_t row, int i, qint64& micros) const
    {
        const Row r = rowAt(row);
        const Chunk& c = chunks_[size_t(r.chunk)];
        if (c.columns.empty() || c.columns[size_t(i)].Kind != TzqValueColumn::Times)
            return false;
        micros = c.columns[size_t(i)].Micros[size_t(r.index)];
        return true;
    }
    // The value's number when the rows were given a column of numbers (Doubles): NaN for none.
    bool numberAt(size_t row, int i, double& number) const
    {
        const Row r = rowAt(row);
        if (r.chunk < 0)
            return false;
        const Chunk& c = chunks_[size_t(r.chunk)];
        if (c.columns.empty() || c.columns[size_t(i)].Kind != TzqValueColumn::Doubles)
            return false;
        number = c.columns[size_t(i)].Numbers[size_t(r.index)];
        return true;
    }

    // The table of rows keeps its room: a list filled again with as many rows (a refresh) takes
    // it without fresh memory, whose first touch costs more than the rows' addition itself. The
    // values of many rows are freed on another thread.
    void clear()
    {
        if (rows() >= kAsideRows)
            zq::FreeAside(std::move(chunks_));
        chunks_.clear();
        rows_.clear();
        plain_ = 0;
    }
    // rows rows whose items are the pool's from first on.
    void addItems(int first, size_t rows)
    {
        reserve(rows_.size() + rows);
        for (size_t r = 0; r < rows; ++r)
            rows_.push_back({-1, 0, 0, first + int(r)});
    }
    // The row's values go; its caption stays.
    void forget(size_t row)
    {
        Row& r = rowRef(row);
        if (r.count > 0 && chunks_[size_t(r.chunk)].columns.empty())
            for (int i = 0; i < r.count; ++i)
                *value(r, i) = QVariant();
        r.count = 0; // values kept by column go with their chunk
    }
    void reserve(size_t rows)
    {
        if (rows > rows_.capacity())
            rows_.reserve(std::max(rows, 2 * rows_.capacity()));
    }
    // A row whose item is the pool's item, with values.
    void append(int item, QVariantList&& values)
    {
        const size_t width = size_t(values.size());
        if (width == 0) {
            rows_.push_back({-1, 0, 0, item});
            return;
        }
        if (chunks_.empty() || chunks_.back().width != width || chunks_.back().values.size() + width > kChunkValues
            || chunks_.back().taken) {
            Chunk& c = chunks_.emplace_back();
            c.width = width;
            c.values.reserve(std::max(width, kChunkValues / width * width));
        }
        Chunk& c = chunks_.back();
        const int index = int(c.values.size() / width);
        QVariant* from = values.data();
        for (size_t i = 0; i < width; ++i)
            c.values.push_back(std::move(from[i]));
        rows_.push_back({int(chunks_.size()) - 1, index, int(width), item});
    }
    // The rows of a batch, their values side by side (width a row) or by column.
    void adopt(TzqListRows&& batch)
    {
        const size_t rows = batch.Count();
        Chunk& c = chunks_.emplace_back();
        c.taken = true;
        c.captions = std::move(batch.Captions);
        c.images = std::move(batch.Images);
        if (batch.Columns.empty()) {
            c.width = size_t(std::max(batch.Width, 0));
            batch.Values.resize(rows * c.width);
            c.values = std::move(batch.Values);
        } else {
            for (TzqValueColumn& v : batch.Columns) {
                // A column short of rows has none for the rest.
                v.Places.resize(v.Kind == TzqValueColumn::SharedTexts ? rows : 0, -1);
                const bool whole = v.Kind == TzqValueColumn::Times || v.Kind == TzqValueColumn::Integers;
                v.Micros.resize(whole ? rows : 0, TzqValueColumn::NoTime);
                v.Numbers.resize(v.Kind == TzqValueColumn::Doubles ? rows : 0, std::nan(""));
                v.Values.resize(v.Kind == TzqValueColumn::Variants ? rows : 0);
                if (v.Kind != TzqValueColumn::Utf8Texts)
                    v.Ends.clear();
                else
                    while (v.Ends.size() < rows)
                        v.AddUtf8(nullptr, 0);
            }
            c.width = batch.Columns.size();
            c.columns = std::move(batch.Columns);
        }
        const int chunk = int(chunks_.size()) - 1;
        if (chunk == 0 && rows_.empty()) {
            plain_ = rows;
            plainWidth_ = int(c.width);
            return;
        }
        reserve(rows_.size() + rows);
        for (size_t r = 0; r < rows; ++r)
            rows_.push_back({chunk, int(r), int(c.width), -1});
    }
    void erase(size_t row)
    {
        placeAll();
        forget(row);
        rows_.erase(rows_.begin() + qsizetype(row));
    }
    // The row at from takes the place of the one at to, whose values go; from is left empty.
    void move(size_t from, size_t to)
    {
        placeAll();
        forget(to);
        rows_[to] = rows_[from];
        rows_[from] = Row();
    }
    // Rows past n go.
    void truncate(size_t n)
    {
        placeAll();
        for (size_t row = n; row < rows_.size(); ++row)
            forget(row);
        rows_.resize(n);
    }
    // order[new position] = old row, as TzqColumnKeys::Permute.
    void permute(const std::vector<int>& order)
    {
        placeAll();
        TzqColumnKeys::Permute(rows_, order);
    }

private:
    struct Row {
        int chunk = -1; // none: the row has an item
        int index = 0;  // in the chunk
        int count = 0;  // of values
        int item = -1;
    };
    struct Chunk {
        std::vector<QString> captions;
        std::vector<int> images;
        std::vector<QVariant> values;
        std::vector<TzqValueColumn> columns; // in place of values: the values by column
        size_t width = 0;
        bool taken = false; // a batch's own values: nothing is added to it
    };
    static constexpr size_t kChunkValues = 16384;
    // From here on the values take longer to free than a turn of the event loop may.
    static constexpr size_t kAsideRows = size_t(1) << 20;

    const Chunk& chunkOf(size_t row) const { return chunks_[size_t(rowAt(row).chunk)]; }
    Chunk& chunkOf(size_t row) { return chunks_[size_t(rowAt(row).chunk)]; }
    Row rowAt(size_t row) const { return row < plain_ ? Row{0, int(row), plainWidth_, -1} : rows_[row - plain_]; }
    Row& rowRef(size_t row)
    {
        placeAll();
        return rows_[row];
    }
    // The first batch's rows take their places in the table.
    void placeAll()
    {
        if (plain_ == 0)
            return;
        std::vector<Row> all;
        all.reserve(std::max(rows(), rows_.capacity()));
        for (size_t r = 0; r < plain_; ++r)
            all.push_back({0, int(r), plainWidth_, -1});
        all.insert(all.end(), rows_.begin(), rows_.end());
        rows_.swap(all);
        plain_ = 0;
    }
    const QVariant* value(const Row& r, int i) const
    {
        const Chunk& c = chunks_[size_t(r.chunk)];
        return &c.values[size_t(r.index) * c.width + size_t(i)];
    }
    QVariant* value(const Row& r, int i)
    {
        Chunk& c = chunks_[size_t(r.chunk)];
        return &c.values[size_t(r.index) * c.width + size_t(i)];
    }

    std::vector<Chunk> chunks_;
    std::vector<Row> rows_; // after the first batch's plain_ rows
    size_t plain_ = 0;
    int plainWidth_ = 0;
};

// The rows and columns of a TzqListView.
class TzqListModel : public QAbstractTableModel {
public:
    explicit TzqListModel(TzqListView* view) : QAbstractTableModel(view), view_(view) {}

    // The rows in the order they were kept (added, or put where they show by a change that
    // moves rows), and the row shown at each position (none: the same order). A sort changes
    // only the order shown: a million rows are not moved, and the sort keys of the columns
    // stay valid. A row added by AddRows keeps its values and has no sub-item texts, nor an
    // item, until it is read (materialize).
    TzqRowValues values;
    TzqItemPool pool;
    std::vector<int> shown;
    std::vector<bool> dateOrder; // by column
    QList<TzqListColumn> columns;
    // The sort keys of the columns sorted since the rows last changed; null for the others.
    std::vector<std::unique_ptr<TzqColumnKeys>> sortKeys;

    void dropSortKeys() { sortKeys.clear(); }

    // The first column's keys of the rows before a clear that kept them: rows added again whose
    // captions give the same keys (the same list read again) take them, and the order they
    // gave, at their first sort by that column. They go at the next sort.
    std::unique_ptr<TzqColumnKeys> carriedKeys;

    // The kept row shown at position row.
    size_t at(size_t row) const { return shown.empty() ? row : size_t(shown[row]); }
    size_t count() const { return values.rows(); }

    // From here to text, rows are kept rows (at).
    const QString& caption(size_t row) const
    {
        const int i = values.item(row);
        return i >= 0 ? pool[size_t(i)].Caption : values.caption(row);
    }
    int image(size_t row) const
    {
        const int i = values.item(row);
        return i >= 0 ? pool[size_t(i)].ImageIndex : values.image(row);
    }
    bool checked(size_t row) const
    {
        const int i = values.item(row);
        return i >= 0 && pool[size_t(i)].Checked;
    }
    // The row's item, made when it has none; it keeps the values.
    TzqListItem& itemKept(size_t row)
    {
        int i = values.item(row);
        if (i < 0) {
            TzqListItem item;
            item.Caption = std::move(values.caption(row));
            item.ImageIndex = values.image(row);
            i = pool.add(std::move(item));
            values.setItem(row, i);
        }
        return pool[size_t(i)];
    }
    // A row that goes lets its item go.
    void dropItem(size_t row)
    {
        if (const int i = values.item(row); i >= 0)
            pool[size_t(i)] = TzqListItem();
    }
    // Keeps the rows in the order shown, before a change that moves them.
    void keepShownOrder()
    {
        if (shown.empty())
            return;
        values.permute(shown);
        std::vector<int>().swap(shown);
        dropSortKeys();
    }

    bool hasValues(size_t row) const { return values.count(row) > 0; }

    QString cellText(size_t row, int subItem) const
    {
        const QVariant v = values.at(row, subItem);
        return view_->CellText ? view_->CellText(subItem, v) : v.toString();
    }

    // Gives a row of values its sub-item texts; the values stay for sorting.
    TzqListItem& materializeKept(size_t row)
    {
        TzqListItem& item = itemKept(row);
        if (hasValues(row) && item.SubItems.size() < values.count(row)) {
            QStringList texts;
            texts.reserve(values.count(row));
            for (int i = 0; i < values.count(row); ++i)
                texts << cellText(row, i);
            item.SubItems = std::move(texts);
        }
        return item;
    }
    void materializeAll()
    {
        for (size_t row = 0; row < values.rows(); ++row)
            materializeKept(row);
    }

    // The keys of the column, built at its first sort.
    TzqColumnKeys& keysOf(int column);

    QList<QIcon> images;
    bool checkBoxes = false;
    bool readOnly = false;

    // The numbers of a column whose rows were all given numbers (Doubles), as the numbers of
    // their texts would sort (none as 0): no text is made. False (nothing built) otherwise.
    bool numberKeys(int column, TzqColumnKeys& keys) const
    {
        if (column == 0)
            return false;
        const size_t n = count();
        keys.numbers.reserve(n);
        for (size_t row = 0; row < n; ++row) {
            double v = 0;
            // A row's texts, once made, are those of its values.
            if (!hasValues(row) || column - 1 >= values.count(row) || !values.numberAt(row, column - 1, v))
                return keys.numbers.clear(), false;
            keys.numbers.push_back(std::isnan(v) ? 0 : v);
        }
        return true;
    }

    // Date-time values of the column as exact microseconds of the wall clock (whole numbers are
    // taken as such microseconds already); false (nothing built) when a row has another value
    // or none.
    bool timeKeys(int column, TzqColumnKeys& keys) const
    {
        const size_t n = count();
        keys.exact = true;
        keys.ints.reserve(n);
        for (size_t row = 0; row < n; ++row) {
            if (!hasValues(row) || column - 1 >= values.count(row))
                return keys.ints.clear(), keys.exact = false, false;
            qint64 micros = 0;
            if (values.timeAt(row, column - 1, micros)) {
                keys.ints.push_back(micros); // none (NoTime) first, as below
                continue;
            }
            const QVariant v = values.at(row, column - 1);
            if (v.isNull()) {
                keys.ints.push_back(std::numeric_limits<qint64>::min()); // empty text: first
            } else if (v.metaType().id() == QMetaType::QDateTime) {
                const QDateTime d = v.toDateTime();
                keys.ints.push_back(d.date().toJulianDay() * 86400000000LL + d.time().msecsSinceStartOfDay() * 1000LL);
            } else if (v.metaType().id() == QMetaType::LongLong) {
                keys.ints.push_back(v.toLongLong());
            } else {
                return keys.ints.clear(), keys.exact = false, false;
            }
        }
        return true;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(count()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shownColumns(); }
    // The view asks for every row's index when it lays out: without the base's two virtual
    // calls for the bounds.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && row >= 0 && size_t(row) < count() && column >= 0 && column < shownColumns()
                   ? createIndex(row, column)
                   : QModelIndex();
    }
    // A list without columns still shows its captions.
    int shownColumns() const { return std::max(1, int(columns.size())); }

    // The text of a cell where the row keeps it, else made into scratch.
    const QString& textRef(size_t row, int column, QString& scratch) const
    {
        if (column == 0)
            return caption(row);
        const int i = values.item(row);
        if (hasValues(row) && (i < 0 || pool[size_t(i)].SubItems.isEmpty())) {
            scratch = column - 1 < values.count(row) ? cellText(row, column - 1) : QString();
            return scratch;
        }
        if (i >= 0 && column - 1 < pool[size_t(i)].SubItems.size())
            return pool[size_t(i)].SubItems[column - 1];
        scratch = QString();
        return scratch;
    }

    QString text(size_t row, int column) const
    {
        QString scratch;
        const QString& t = textRef(row, column, scratch);
        return &t == &scratch ? scratch : t;
    }

    // From here on, rows are positions shown.
    TzqListItem& materialize(size_t row) { return materializeKept(at(row)); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const size_t kept = at(size_t(index.row()));
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(kept, column);
        case Qt::TextAlignmentRole:
            return column < columns.size() ? QVariant(int(columns[column].Alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole: {
            const int image = column == 0 ? this->image(kept) : -1;
            return image >= 0 && image < images.size() ? images[image] : QVariant();
        }
        case Qt::CheckStateRole:
            return column == 0 && checkBoxes ? QVariant(checked(kept) ? Qt::Checked : Qt::Unchecked) : QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= columns.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return columns[section].Caption;
        if (role == Qt::TextAlignmentRole)
            return int(columns[section].Alignment | Qt::AlignVCenter);
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Rows may be dragged where the view allows it (the object list, the workspace).
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
        if (index.column() == 0 && !readOnly)
            f |= Qt::ItemIsEditable;
        if (index.column() == 0 && checkBoxes)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TzqListItem& item = itemKept(at(size_t(index.row())));
        if (role == Qt::EditRole && index.column() == 0) {
            QString text = value.toString();
            emit view_->OnEdited(index.row(), text);
            item.Caption = text;
            dropSortKeys();
        } else if (role == Qt::CheckStateRole && index.column() == 0) {
            item.Checked = value.toInt() == Qt::Checked;
        } else {
            return false;
        }
        rowChanged(index.row());
        return true;
    }

    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    void append(const TzqListItem& item)
    {
        const int row = int(count());
        beginInsertRows(QModelIndex(), row, row);
        values.addItems(pool.add(TzqListItem(item)), 1);
        if (!shown.empty())
            shown.push_back(row);
        dropSortKeys();
        endInsertRows();
    }

    void remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        keepShownOrder();
        dropItem(size_t(row));
        values.erase(size_t(row));
        dropSortKeys();
        endRemoveRows();
    }

    // rows ascending.
    void removeMany(const QList<int>& rows)
    {
        if (rows.isEmpty())
            return;
        // Only rows move: the selection keeps an index a row, not one a cell.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        keepShownOrder();
        std::vector<int> newPosition(count());
        size_t kept = 0;
        int next = 0;
        for (size_t i = 0; i < count(); ++i) {
            if (next < rows.size() && rows[next] == int(i)) {
                ++next;
                newPosition[i] = -1;
                dropItem(i);
                continue;
            }
            newPosition[i] = int(kept);
            if (kept != i)
                values.move(i, kept);
            ++kept;
        }
        values.truncate(kept);
        dropSortKeys();
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from) {
            const int row = newPosition[index.row()];
            to << (row < 0 ? QModelIndex() : this->index(row, index.column()));
        }
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void clear(bool keepCaptionKeys)
    {
        carriedKeys.reset();
        if (keepCaptionKeys && !sortKeys.empty() && sortKeys[0] && !sortKeys[0]->numeric)
            carriedKeys = std::move(sortKeys[0]);
        beginResetModel();
        pool.clear();
        std::vector<int>().swap(shown);
        values.clear();
        dropSortKeys();
        endResetModel();
    }

    // Puts the rows in the order given (order[new position] = old row); the selection and the
    // focused row follow their rows.
    void reorder(const std::vector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newPosition(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newPosition[order[i]] = int(i);
        std::vector<int> next(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            next[i] = int(at(size_t(order[i])));
        shown.swap(next);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from)
            to << this->index(newPosition[index.row()], index.column());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void appendRows(std::vector<TzqListRow>&& rows)
    {
        if (rows.empty())
            return;
        const size_t first = count();
        beginInsertRows(QModelIndex(), int(first), int(first + rows.size() - 1));
        values.reserve(first + rows.size());
        for (TzqListRow& row : rows) {
            TzqListItem item;
            item.Caption = std::move(row.Caption);
            item.ImageIndex = row.ImageIndex;
            values.append(pool.add(std::move(item)), std::move(row.Values));
        }
        showAdded(first);
        dropSortKeys();
        endInsertRows();
    }

    void appendRows(TzqListRows&& rows)
    {
        const size_t n = rows.Captions.size();
        if (n == 0)
            return;
        const size_t first = count();
        beginInsertRows(QModelIndex(), int(first), int(first + n - 1));
        values.adopt(std::move(rows));
        rows = TzqListRows();
        showAdded(first);
        dropSortKeys();
        endInsertRows();
    }

    // Rows kept from first on show at the end, in the order added.
    void showAdded(size_t first)
    {
        if (shown.empty())
            return;
        shown.reserve(count());
        for (size_t row = first; row < count(); ++row)
            shown.push_back(int(row));
    }

    void resetColumns(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        dropSortKeys();
        endResetModel();
    }

private:
    TzqListView* view_;
    const QString emptyText_;
};
