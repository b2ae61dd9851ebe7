#include "controls/zqcomctrls.h"

#include "core/zqsub.h"
#include "controls/zqcolfit.h"
#include "controls/zqstdctl.h"
#include "platform/zqmemory.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <bit>
#include <iterator>
#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>
#include <unicode/ucol.h>

namespace {

// The number a right-aligned cell sorts by: thousands separators removed, 0 when the text is no
// number. Plain decimal texts are read directly; the others as StrToFloatOrDefault reads them.
double sortNumber(const QString& text)
{
    char buffer[40];
    int n = 0;
    bool digits = false, point = false, plain = !text.isEmpty() && text.size() < 40;
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // A leading zero is left to the general reading, which knows what it allows.
            plain = !(c == u'0' && !digits && !point && i + 1 < text.size() && text[i + 1] != u'.');
            buffer[n++] = char(c);
            digits = true;
        } else if (c == u',') {
            plain = digits && !point;
        } else if (c == u'.') {
            plain = digits && !point && i + 1 < text.size();
            point = true;
            buffer[n++] = '.';
        } else if (c == u'-') {
            plain = i == 0 && text.size() > 1;
            buffer[n++] = '-';
        } else {
            plain = false;
        }
    }
    double value = 0;
    if (plain && digits && std::from_chars(buffer, buffer + n, value).ec == std::errc())
        return value;
    return StrToFloatOrDefault(QString(text).remove(QLatin1Char(',')), 0);
}

// The locale's collation as QCollator applies it (case-sensitive), with the keys written into one
// buffer: sorting a large list compares keys that lie side by side.
class Collation {
public:
    Collation()
    {
        const QLocale locale = QLocale().collation();
        if (locale.language() == QLocale::C)
            return; // the C locale orders the UTF-8 bytes
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open(locale.bcp47Name().replace(u'-', u'_').toLatin1().constData(), &status);
        if (U_FAILURE(status)) {
            collator_ = nullptr;
            return;
        }
        const auto set = [this](UColAttribute attribute, UColAttributeValue value) {
            UErrorCode s = U_ZERO_ERROR;
            ucol_setAttribute(collator_, attribute, value, &s);
        };
        set(UCOL_NORMALIZATION_MODE, UCOL_ON);
        set(UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH);
        set(UCOL_NUMERIC_COLLATION, UCOL_OFF);
        set(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE);
        if (locale.language() == QLocale::Chinese || locale.language() == QLocale::English)
            LearnNames(locale);
    }
    ~Collation()
    {
        if (collator_)
            ucol_close(collator_);
    }
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // Whether every text is a plain name (ASCII letters, digits, "_", "$" and "#"), whose keys
    // AppendNameKey writes without the collator, in the same order.
    bool AllNames(const std::vector<const QString*>& texts) const
    {
        if (!names_)
            return false;
        for (const QString* t : texts)
            for (QChar c : *t)
                if (c.unicode() >= 128 || !rank_[c.unicode()])
                    return false;
        return true;
    }
    // The key of a plain name: each character's rank in the collation's first level, then
    // (after a 1 byte, below every rank) whether it is an upper-case letter, then the ending 0.
    void AppendNameKey(const QString& text, std::string& out) const
    {
        const size_t at = out.size();
        const size_t n = size_t(text.size());
        out.resize(at + 2 * n + 2);
        char* p = out.data() + at;
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        for (size_t i = 0; i < n; ++i)
            p[i] = char(rank_[chars[i]]);
        p[n] = '\1';
        for (size_t i = 0; i < n; ++i)
            p[n + 1 + i] = char(upper_[chars[i]] ? 3 : 2);
        p[2 * n + 1] = '\0';
    }

    // Whether the keys are the texts' UTF-8 bytes (the C locale).
    bool Bytewise() const { return !collator_; }
    // Appends text's key and its ending 0 byte to out.
    void AppendKey(const QString& text, std::string& out)
    {
        if (!collator_) {
            // ASCII is its own UTF-8: written where it goes, up to a 0 character as the bytes
            // would be.
            const size_t at = out.size();
            const size_t n = size_t(text.size());
            out.resize(at + n + 1);
            const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
            char* p = out.data() + at;
            size_t i = 0;
            for (; i < n && chars[i] < 0x80 && chars[i] != 0; ++i)
                p[i] = char(chars[i]);
            if (i < n && chars[i] != 0) {
                out.resize(at);
                out += text.toUtf8().constData();
                out += '\0';
                return;
            }
            p[i] = '\0';
            out.resize(at + i + 1);
            return;
        }
        const auto* chars = reinterpret_cast<const UChar*>(text.constData());
        const size_t at = out.size();
        int32_t room = int32_t(16 + text.size() * 3);
        for (;;) {
            out.resize(at + size_t(room));
            const int32_t size = ucol_getSortKey(collator_, chars, int32_t(text.size()),
                                                 reinterpret_cast<uint8_t*>(out.data() + at), room);
            if (size <= room) {
                out.resize(at + size_t(size)); // the size counts the ending 0
                return;
            }
            room = size;
        }
    }

private:
    // The first-level ranks of the name characters, from the collator itself. These locales
    // join no two of them into one unit; their lower case comes first.
    void LearnNames(const QLocale& locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* primary = ucol_open(locale.bcp47Name().replace(u'-', u'_').toLatin1().constData(), &status);
        if (U_FAILURE(status))
            return;
        ucol_setStrength(primary, UCOL_PRIMARY);
        QList<char16_t> chars;
        for (char16_t c = 0; c < 128; ++c)
            if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$' || c == u'#')
                chars << c;
        const auto order = [](UCollator* c, char16_t a, char16_t b) { return ucol_strcoll(c, &a, 1, &b, 1); };
        std::stable_sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) { return order(primary, a, b) == UCOL_LESS; });
        quint8 rank = 2;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            if (i > 0 && order(primary, chars[i - 1], chars[i]) != UCOL_EQUAL)
                ++rank;
            rank_[chars[i]] = rank;
        }
        ucol_close(primary);
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            const char16_t u = c - u'a' + u'A';
            if (order(collator_, c, u) != UCOL_LESS || rank_[c] != rank_[u])
                return;
            upper_[u] = true;
        }
        names_ = true;
    }

    UCollator* collator_ = nullptr;
    bool names_ = false;
    quint8 rank_[128] = {};
    bool upper_[128] = {};
};

} // namespace

TzqListTexts::Column& TzqListTexts::ColumnAt(int column)
{
    if (size_t(column) >= columns_.size())
        columns_.resize(size_t(column) + 1);
    return columns_[size_t(column)];
}

TzqListTexts::Head::Head(QByteArrayView utf8) : size(utf8.size())
{
    if (size > 0)
        std::memcpy(&bytes, utf8.data(), size_t(std::min<qsizetype>(size, 8)));
}

int TzqListTexts::Place(int column, QByteArrayView utf8)
{
    // Past this many different texts a column counts as one of names or comments.
    constexpr size_t kMostShared = 256;
    // Up to this many, the texts are compared one by one rather than hashed.
    constexpr size_t kFewTexts = 8;
    Column& c = ColumnAt(column);
    if (!c.repeats)
        return -1;
    const Head head(utf8);
    if (c.last >= 0 && c.bytes[size_t(c.last)].Is(head, utf8))
        return c.last;
    int found = -1;
    if (c.bytes.size() <= kFewTexts) {
        for (size_t i = 0; i < c.bytes.size() && found < 0; ++i)
            if (c.bytes[i].Is(head, utf8))
                found = int(i);
    } else {
        found = c.index.value(QByteArray::fromRawData(utf8.data(), utf8.size()), -1);
    }
    if (found < 0) {
        if (c.bytes.size() >= kMostShared) {
            // The rows given the texts so far keep them.
            c = Column();
            c.texts.reset();
            c.repeats = false;
            return -1;
        }
        found = int(c.bytes.size());
        c.bytes.push_back({head, utf8.toByteArray()});
        c.texts->push_back(QString::fromUtf8(utf8));
        if (c.bytes.size() > kFewTexts) {
            if (c.index.isEmpty())
                for (size_t i = 0; i < c.bytes.size(); ++i)
                    c.index.insert(c.bytes[i].bytes, int(i));
            else
                c.index.insert(c.bytes.back().bytes, found);
        }
    }
    c.last = found;
    return found;
}

QString TzqListTexts::Text(int column, QByteArrayView utf8)
{
    const int place = Place(column, utf8);
    return place < 0 ? QString::fromUtf8(utf8) : (*columns_[size_t(column)].texts)[size_t(place)];
}

std::shared_ptr<const std::vector<QString>> TzqListTexts::Texts(int column)
{
    return ColumnAt(column).texts;
}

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

    // Whether texts, row by row, are given exactly these keys (made as names or not, as kept):
    // then they sort as these keys did. Each text's key is made aside and compared.
    bool SameKeys(const std::vector<const QString*>& texts, Collation& collation) const
    {
        if (texts.size() != offset.size())
            return false;
        std::string key;
        for (size_t row = 0; row < texts.size(); ++row) {
            key.clear();
            if (names)
                collation.AppendNameKey(*texts[row], key);
            else
                collation.AppendKey(*texts[row], key);
            if (offset[row] + key.size() > bytes.size() || std::memcmp(bytes.data() + offset[row], key.data(), key.size()) != 0)
                return false;
        }
        return true;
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

    TzqColumnKeys& keysOf(int column)
    {
        if (sortKeys.size() < size_t(columns.size()))
            sortKeys.resize(size_t(columns.size()));
        std::unique_ptr<TzqColumnKeys>& keys = sortKeys[size_t(column)];
        if (keys)
            return *keys;
        std::unique_ptr<TzqColumnKeys> carried = std::move(carriedKeys);
        keys = std::make_unique<TzqColumnKeys>();
        const size_t n = count();
        if (column > 0 && size_t(column) < dateOrder.size() && dateOrder[column] && timeKeys(column, *keys))
            return *keys;
        keys->numeric = bool(columns[column].Alignment & Qt::AlignRight);
        if (keys->numeric && numberKeys(column, *keys))
            return *keys;
        // The texts are read where the rows keep them (the memory is asked for a few rows ahead:
        // after a sort the rows lie all over it); texts of values are made once.
        constexpr size_t kAhead = 8;
        std::vector<QString> made;
        std::vector<const QString*> texts(n);
        {
            QString scratch;
            std::vector<size_t> madeAt;
            for (size_t row = 0; row < n; ++row) {
                if (column == 0 && row + kAhead < n)
                    __builtin_prefetch(caption(row + kAhead).constData());
                const QString& t = textRef(row, column, scratch);
                if (&t == &scratch) {
                    madeAt.push_back(row);
                    made.push_back(std::move(scratch));
                    scratch = QString();
                } else {
                    texts[row] = &t;
                }
            }
            for (size_t i = 0; i < madeAt.size(); ++i)
                texts[madeAt[i]] = &made[i];
        }
        const auto prefetchText = [&](size_t row) {
            if (row + kAhead < n)
                __builtin_prefetch(texts[row + kAhead]->constData());
        };
        if (keys->numeric) {
            keys->numbers.reserve(n);
            for (size_t row = 0; row < n; ++row) {
                prefetchText(row);
                keys->numbers.push_back(sortNumber(*texts[row]));
            }
            return *keys;
        }
        Collation collation;
        const bool names = collation.AllNames(texts);
        if (column == 0 && carried && carried->names == names && carried->SameKeys(texts, collation)) {
            keys = std::move(carried);
            return *keys;
        }
        carried.reset();
        keys->names = names;
        keys->offset.reserve(n);
        if (names || collation.Bytewise()) {
            // Keys as long as the names (twice) or their ASCII bytes: the room is taken once.
            size_t chars = 0;
            for (const QString* text : texts)
                chars += size_t(text->size()) + 1;
            keys->bytes.reserve(names ? 2 * chars : chars);
        } else {
            keys->bytes.reserve(n * 24);
        }
        const QString* previous = nullptr;
        for (const QString* text : texts) {
            const QString& t = *text;
            if (previous && *previous == t) {
                // Runs of one text (an owner, a type) share a key.
                keys->offset.push_back(keys->offset.back());
                continue;
            }
            previous = &t;
            const size_t at = keys->bytes.size();
            if (names)
                collation.AppendNameKey(t, keys->bytes);
            else
                collation.AppendKey(t, keys->bytes);
            keys->offset.push_back(at);
        }
        return *keys;
    }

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

TzqListView::TzqListView(QWidget* parent) : QTreeView(parent), FModel(new TzqListModel(this))
{
    setModel(FModel);
    KeepColumnsFitted(this, header());
    // The header asks its selection model whether each column is wholly selected every time it
    // paints, at a cost of rows times ranges: a list's header shows no selection, so it gets an
    // empty model of its own.
    header()->setSelectionModel(new QItemSelectionModel(FModel, header()));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetReadOnly(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TzqListView::ColumnClick);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const QItemSelectionRange& range : deselected)
                    for (int row = range.top(); row <= range.bottom(); ++row)
                        emit OnSelectItem(row, false);
                for (const QItemSelectionRange& range : selected)
                    for (int row = range.top(); row <= range.bottom(); ++row)
                        emit OnSelectItem(row, true);
            });
}

TzqListView::~TzqListView() = default;

int TzqListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    FModel->resetColumns([&] { FModel->columns << TzqListColumn{caption, width, alignment}; });
    for (int i = 0; i < FModel->columns.size(); ++i)
        header()->resizeSection(i, FModel->columns[i].Width);
    ApplyViewStyle();
    return int(FModel->columns.size()) - 1;
}

void TzqListView::SetViewStyle(TViewStyle style)
{
    if (style == FViewStyle)
        return;
    if (FViewStyle == vsReport) // the widths the header has now are kept for the way back
        for (int i = 0; i < FModel->columns.size(); ++i)
            FModel->columns[i].Width = header()->sectionSize(i);
    FViewStyle = style;
    ApplyViewStyle();
}

void TzqListView::ApplyViewStyle()
{
    const bool report = FViewStyle == vsReport;
    header()->setVisible(report);
    setIconSize(FViewStyle == vsIcon ? QSize(32, 32) : QSize(16, 16));
    for (int i = 1; i < FModel->columns.size(); ++i) {
        setColumnHidden(i, !report);
        if (report)
            header()->resizeSection(i, FModel->columns[i].Width);
    }
}

int TzqListView::ColumnCount() const
{
    return int(FModel->columns.size());
}

TzqListColumn TzqListView::Column(int index) const
{
    TzqListColumn column = FModel->columns.at(index);
    if (FViewStyle == vsReport)
        column.Width = header()->sectionSize(index);
    return column;
}

void TzqListView::ClearColumns()
{
    FModel->resetColumns([&] {
        FModel->columns.clear();
        FModel->dateOrder.clear();
    });
}

int TzqListView::Count() const
{
    return int(FModel->count());
}

namespace {

void CheckRow(int row, int count)
{
    if (row < 0 || row >= count)
        throw std::out_of_range("TzqListView: no row " + std::to_string(row));
}

} // namespace

const TzqListItem& TzqListView::Item(int row) const
{
    CheckRow(row, Count());
    return FModel->materialize(size_t(row));
}

int TzqListView::AddItem(const TzqListItem& item)
{
    FModel->append(item);
    return Count() - 1;
}

int TzqListView::AddItem(const QString& caption, const QStringList& subItems, int imageIndex)
{
    TzqListItem item;
    item.Caption = caption;
    item.SubItems = subItems;
    item.ImageIndex = imageIndex;
    return AddItem(item);
}

void TzqListView::SetItem(int row, const TzqListItem& item)
{
    CheckRow(row, Count());
    const size_t kept = FModel->at(size_t(row));
    FModel->itemKept(kept) = item;
    FModel->values.forget(kept);
    FModel->dropSortKeys();
    FModel->rowChanged(row);
}

void TzqListView::SetImageIndex(int row, int image)
{
    CheckRow(row, Count());
    FModel->itemKept(FModel->at(size_t(row))).ImageIndex = image;
    FModel->rowChanged(row);
}

void TzqListView::SetItems(std::vector<TzqListItem> items)
{
    FModel->resetColumns([&] {
        FModel->pool.clear();
        FModel->values.clear();
        std::vector<int>().swap(FModel->shown);
        for (TzqListItem& item : items)
            FModel->pool.add(std::move(item));
        FModel->values.addItems(0, items.size());
    });
}

void TzqListView::doItemsLayout()
{
    // The tree view lays out every row in a list of its own, 40 bytes a row, whose room grows by
    // powers of two and is kept when rows go. A million rows fill 40 MB of it at once: its pages
    // are prepared beforehand, which takes a fifth of the time the view's first touch would.
    constexpr size_t kBytesPerRow = 48, kManyRows = 65536;
    const size_t rows = size_t(FModel->rowCount());
    const size_t room = std::bit_ceil(rows * kBytesPerRow);
    if (rows >= kManyRows && room > FLayoutRoom) {
        zq::MakeRoom(room + (size_t(1) << 20), rows * kBytesPerRow);
        FLayoutRoom = room;
    }
    QTreeView::doItemsLayout();
}

void TzqListView::AddRows(std::vector<TzqListRow>&& rows)
{
    FModel->appendRows(std::move(rows));
}

void TzqListView::AddRows(TzqListRows&& rows)
{
    FModel->appendRows(std::move(rows));
}

QVariant TzqListView::Value(int row, int subItem) const
{
    if (row < 0 || row >= Count())
        return QVariant();
    const size_t kept = FModel->at(size_t(row));
    return subItem >= 0 && subItem < FModel->values.count(kept) ? FModel->values.at(kept, subItem) : QVariant();
}

void TzqListView::SetDateOrder(int column, bool byTime)
{
    if (FModel->dateOrder.size() <= size_t(column))
        FModel->dateOrder.resize(size_t(column) + 1);
    FModel->dateOrder[size_t(column)] = byTime;
    FModel->dropSortKeys();
}

void TzqListView::SetChecked(int row, bool checked)
{
    CheckRow(row, Count());
    FModel->itemKept(FModel->at(size_t(row))).Checked = checked;
    FModel->rowChanged(row);
}

void TzqListView::DeleteItem(int row)
{
    FModel->remove(row);
}

void TzqListView::DeleteItems(const QList<int>& rows)
{
    FModel->removeMany(rows);
}

void TzqListView::Clear()
{
    FModel->clear(false);
}

void TzqListView::ClearKeepingSortKeys()
{
    FModel->clear(true);
}

int TzqListView::SelCount() const
{
    return int(SelectedRows().size());
}

QList<int> TzqListView::SelectedRows() const
{
    // From the selected ranges: the model's selectedRows() tests every row against every range,
    // which takes minutes for ten thousand rows picked one by one.
    QList<int> rows;
    const int lastColumn = FModel->columnCount() - 1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0 && range.right() == lastColumn)
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool TzqListView::IsSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void TzqListView::DeselectRows(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    const int lastColumn = FModel->columnCount() - 1;
    // Adjacent rows make one range: the view asks the selection about every cell it paints, at a
    // cost that grows with the number of ranges.
    struct Runs {
        std::vector<std::pair<int, int>> runs;
        void Add(int row)
        {
            if (!runs.empty() && runs.back().second + 1 == row)
                runs.back().second = row;
            else
                runs.emplace_back(row, row);
        }
    } stayRuns, leftRuns;
    qsizetype r = 0;
    for (const int row : SelectedRows()) {
        while (r < rows.size() && rows[r] < row)
            ++r;
        (r < rows.size() && rows[r] == row ? leftRuns : stayRuns).Add(row);
    }
    const auto ranges = [&](const Runs& runs) {
        QItemSelection out;
        out.reserve(qsizetype(runs.runs.size()));
        for (const auto& [first, last] : runs.runs)
            out.append(QItemSelectionRange(FModel->index(first, 0), FModel->index(last, lastColumn)));
        return out;
    };
    const QItemSelection left = ranges(leftRuns);
    if (left.isEmpty())
        return;
    {
        // Cleared first, the model compares no old ranges with new ones.
        const QSignalBlocker block(selectionModel());
        selectionModel()->clearSelection();
        // Whole rows already: the Rows flag would merge range by range.
        selectionModel()->select(ranges(stayRuns), QItemSelectionModel::Select);
    }
    emit selectionModel()->selectionChanged(QItemSelection(), left);
}

void TzqListView::SetSelected(int row, bool selected)
{
    selectionModel()->select(FModel->index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
}

int TzqListView::ItemIndex() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TzqListView::SetItemIndex(int row)
{
    if (row < 0 || row >= Count()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TzqListView::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TzqListView::SetMultiSelect(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TzqListView::ReadOnly() const
{
    return FModel->readOnly;
}

void TzqListView::SetReadOnly(bool value)
{
    FModel->readOnly = value;
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

bool TzqListView::CheckBoxes() const
{
    return FModel->checkBoxes;
}

void TzqListView::SetCheckBoxes(bool value)
{
    FModel->checkBoxes = value;
    viewport()->update();
}

void TzqListView::SetImages(const QList<QIcon>& images)
{
    FModel->images = images;
    viewport()->update();
}

void TzqListView::ColumnClick(int column)
{
    FSortID = std::abs(FSortID) == column + 1 ? -FSortID : column + 1;
    CustomSort();
    emit OnColumnClick(column);
}

void TzqListView::CustomSort()
{
    const int column = std::abs(FSortID) - 1;
    const bool keyed = FSortID != 0 && column < ColumnCount();
    // The header shows the sorting column and its direction.
    header()->setSortIndicatorShown(keyed);
    if (keyed)
        header()->setSortIndicator(column, FSortID > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    const bool hooked = isSignalConnected(QMetaMethod::fromSignal(&TzqListView::OnCompare));
    if (!keyed && !hooked)
        return; // every comparison gives 0: the order stays
    const int n = Count();
    TzqColumnKeys* keys = keyed ? &FModel->keysOf(column) : nullptr;
    std::vector<int> order;
    if (!hooked) {
        order = keys->Order(FSortID > 0, FModel->shown);
    } else {
        order.resize(size_t(n));
        std::iota(order.begin(), order.end(), 0);
        FModel->materializeAll(); // the handler reads the rows' texts
        auto compare = [&](int a, int b) {
            int result = 0;
            const int keptA = int(FModel->at(size_t(a))), keptB = int(FModel->at(size_t(b)));
            if (keys)
                result = FSortID > 0 ? keys->Compare(keptA, keptB) : keys->Compare(keptB, keptA);
            emit OnCompare(FModel->itemKept(size_t(keptA)), FModel->itemKept(size_t(keptB)), result);
            return result;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    }
    FModel->reorder(order);
}

void TzqListView::copy()
{
    if (state() == QAbstractItemView::EditingState)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QStringList captions;
    for (int row : rows)
        captions << FModel->caption(FModel->at(size_t(row)));
    QGuiApplication::clipboard()->setText(captions.join(QStringLiteral("\r\n")));
}

void TzqListView::keyPressEvent(QKeyEvent* e)
{
    if (e == QKeySequence::Copy) {
        copy();
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

// TzqTreeView

struct TzqTreeSection {
    QString Caption;
    int Width;
    Qt::Alignment Alignment;
};

class TzqTreeModel : public QAbstractItemModel {
public:
    explicit TzqTreeModel(TzqTreeView* tree) : QAbstractItemModel(tree), root(new TzqTreeNode(tree, nullptr)) {}

    std::unique_ptr<TzqTreeNode> root;
    QList<TzqTreeSection> sections;
    QList<QIcon> images;

    TzqTreeNode* node(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TzqTreeNode*>(index.internalPointer()) : root.get();
    }

    QModelIndex indexOf(const TzqTreeNode* node, int column = 0) const
    {
        return !node || node == root.get() ? QModelIndex()
                                           : createIndex(node->Index(), column, const_cast<TzqTreeNode*>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        const TzqTreeNode* p = node(parent);
        if (row < 0 || row >= p->Count() || column < 0 || column >= columnCount())
            return QModelIndex();
        return createIndex(row, column, p->Item(row));
    }

    QModelIndex parent(const QModelIndex& index) const override
    {
        return index.isValid() ? indexOf(node(index)->Parent()) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.column() > 0 ? 0 : node(parent)->Count();
    }

    int columnCount(const QModelIndex& = {}) const override { return std::max(1, int(sections.size())); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TzqTreeNode* n = node(index);
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return column == 0 ? n->Text() : n->SubItems().value(column - 1);
        case Qt::TextAlignmentRole:
            return column < sections.size() ? QVariant(int(sections[column].Alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole:
            return column == 0 && n->ImageIndex() >= 0 && n->ImageIndex() < images.size() ? images[n->ImageIndex()]
                                                                                          : QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= sections.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return sections[section].Caption;
        if (role == Qt::TextAlignmentRole)
            return int(sections[section].Alignment | Qt::AlignVCenter);
        return QVariant();
    }

    int updating = 0;
    // Nodes taken out during an update stay alive until it ends: the views learn of the change
    // only then, and a database wait inside the update lets them paint with indexes to them.
    std::vector<std::unique_ptr<TzqTreeNode>> retired;
    void beginUpdate()
    {
        if (updating++ == 0)
            beginResetModel();
    }
    void endUpdate()
    {
        if (updating > 0 && --updating == 0) {
            endResetModel();
            retired.clear();
        }
    }
    void takeOut(TzqTreeNode* parent, int from, int to)
    {
        auto& children = parent->FChildren;
        if (updating)
            std::move(children.begin() + from, children.begin() + to, std::back_inserter(retired));
        children.erase(children.begin() + from, children.begin() + to);
    }

    TzqTreeNode* add(TzqTreeNode* parent, int row, const QString& text, TzqTreeView* tree)
    {
        TzqTreeNode* p = parent ? parent : root.get();
        row = std::clamp(row, 0, p->Count());
        if (!updating)
            beginInsertRows(indexOf(p), row, row);
        auto& children = p->FChildren;
        TzqTreeNode* n = children.insert(children.begin() + row, std::unique_ptr<TzqTreeNode>(new TzqTreeNode(tree, p)))->get();
        n->FText = text;
        if (!updating)
            endInsertRows();
        return n;
    }

    void remove(TzqTreeNode* n)
    {
        TzqTreeNode* p = n->Parent();
        const int row = n->Index();
        if (!updating)
            beginRemoveRows(indexOf(p), row, row);
        takeOut(p, row, row + 1);
        if (!updating)
            endRemoveRows();
    }

    void changed(const TzqTreeNode* n)
    {
        if (!updating)
            emit dataChanged(indexOf(n, 0), indexOf(n, columnCount() - 1));
    }

    void reset(const std::function<void()>& change)
    {
        if (updating) {
            change();
            return;
        }
        beginResetModel();
        change();
        endResetModel();
    }
};

// Draws the sub-items: the window's OnCustomDrawSubItem first, then the text single-line with
// an ellipsis, aligned as its section and 5 pixels in from both edges.
class TzqTreeDelegate : public QStyledItemDelegate {
public:
    explicit TzqTreeDelegate(TzqTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TzqTreeNode* node = tree_->FModel->node(index);
        const int sub = index.column() - 1;
        if (sub < 0 || sub >= node->SubItems().size()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        bool defaultDraw = true;
        emit tree_->OnCustomDrawSubItem(tree_, node, sub, opt, painter, defaultDraw);
        if (!defaultDraw)
            return;
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect r = opt.rect.adjusted(5, 0, -5, 0);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(opt.font);
        painter->drawText(r, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }

    // Room for a sub-item's text between the margins it is drawn with.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() > 0)
            size.setWidth(std::max(size.width(),
                                   option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 10));
        return size;
    }

private:
    TzqTreeView* tree_;
};

void TzqTreeNode::SetText(const QString& text)
{
    FText = text;
    Changed();
}

void TzqTreeNode::SetSubItems(const QStringList& subItems)
{
    FSubItems = subItems;
    Changed();
}

void TzqTreeNode::SetSubItem(int index, const QString& text)
{
    FSubItems[index] = text;
    Changed();
}

void TzqTreeNode::AddSubItem(const QString& text)
{
    FSubItems << text;
    Changed();
}

void TzqTreeNode::SetImageIndex(int index)
{
    FImageIndex = index;
    Changed();
}

void TzqTreeNode::Changed()
{
    FTree->FModel->changed(this);
}

int TzqTreeNode::Index() const
{
    if (!FParent)
        return 0;
    const auto& siblings = FParent->FChildren;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

int TzqTreeNode::Level() const
{
    int level = -1;
    for (const TzqTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

bool TzqTreeNode::Expanded() const
{
    return FTree->isExpanded(FTree->FModel->indexOf(this));
}

void TzqTreeNode::SetExpanded(bool expanded)
{
    FTree->setExpanded(FTree->FModel->indexOf(this), expanded);
}

namespace {

bool sameTextIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toUpper();
        if (y.unicode() < 128)
            y = y.toUpper();
        if (x != y)
            return false;
    }
    return true;
}

template <class Match>
TzqTreeNode* findChild(const TzqTreeNode* node, bool recurse, const Match& match)
{
    for (int i = 0; i < node->Count(); ++i) {
        TzqTreeNode* child = node->Item(i);
        if (match(child))
            return child;
        if (recurse)
            if (TzqTreeNode* found = findChild(child, true, match))
                return found;
    }
    return nullptr;
}

} // namespace

TzqTreeNode* TzqTreeNode::FindName(const QString& s, bool recurse) const
{
    return findChild(this, recurse, [&](const TzqTreeNode* n) { return sameTextIgnoringAsciiCase(n->Text(), s); });
}

TzqTreeNode* TzqTreeNode::FindData(const QVariant& data, bool recurse) const
{
    return findChild(this, recurse, [&](const TzqTreeNode* n) { return n->Data == data; });
}

TzqTreeView::TzqTreeView(QWidget* parent) : QTreeView(parent), FModel(new TzqTreeModel(this))
{
    setModel(FModel);
    KeepColumnsFitted(this, header());
    setItemDelegate(new TzqTreeDelegate(this));
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TzqTreeView::OnScroll);
}

TzqTreeView::~TzqTreeView() = default;

int TzqTreeView::AddSection(const QString& caption, int width, Qt::Alignment alignment)
{
    FModel->reset([&] { FModel->sections << TzqTreeSection{caption, width, alignment}; });
    for (int i = 0; i < FModel->sections.size(); ++i)
        header()->resizeSection(i, FModel->sections[i].Width);
    return int(FModel->sections.size()) - 1;
}

int TzqTreeView::SectionCount() const
{
    return int(FModel->sections.size());
}

TzqTreeNode* TzqTreeView::AddChild(TzqTreeNode* parent, const QString& text)
{
    return FModel->add(parent, parent ? parent->Count() : FModel->root->Count(), text, this);
}

TzqTreeNode* TzqTreeView::InsertChild(TzqTreeNode* parent, int index, const QString& text)
{
    return FModel->add(parent, index, text, this);
}

void TzqTreeView::BeginUpdate()
{
    FModel->beginUpdate();
}

void TzqTreeView::EndUpdate()
{
    FModel->endUpdate();
}

void TzqTreeView::DeleteNode(TzqTreeNode* node)
{
    FModel->remove(node);
}

void TzqTreeView::Clear()
{
    FModel->reset([this] { FModel->takeOut(FModel->root.get(), 0, FModel->root->Count()); });
}

int TzqTreeView::TopCount() const
{
    return FModel->root->Count();
}

TzqTreeNode* TzqTreeView::TopItem(int index) const
{
    return FModel->root->Item(index);
}

TzqTreeNode* TzqTreeView::Selected() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : FModel->node(rows.first());
}

void TzqTreeView::SetSelected(TzqTreeNode* node)
{
    if (!node) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->indexOf(node),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TzqTreeNode* TzqTreeView::NodeAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? FModel->node(index) : nullptr;
}

void TzqTreeView::SetImages(const QList<QIcon>& images)
{
    FModel->images = images;
    viewport()->update();
}

void TzqTreeView::mousePressEvent(QMouseEvent* e)
{
    QTreeView::mousePressEvent(e);
    // A click beside every node leaves none selected.
    if (!indexAt(e->position().toPoint()).isValid())
        selectionModel()->clear();
}

#include "moc_zqcomctrls.cpp"
