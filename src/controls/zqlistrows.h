#pragma once
// The rows a list view is given: items of texts, rows of typed values, and whole batches of values
// side by side or column by column as a list fills from a query, with the texts a fill shares.
// The windows that fill a list build these; controls/zqlistview shows them.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// One row of a list view: the caption in the first column, the sub-items in the following ones.
struct TzqListItem {
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;  // into the view's images; -1 none
    bool Checked = false; // shown when the view has check boxes
    QVariant Data{};      // free for the window
};

// A row whose sub-items are typed values (as a query returns them): they become text only when a
// cell is painted, sorted as text or the row is read through Item.
struct TzqListRow {
    QString Caption;
    int ImageIndex = -1;
    QVariantList Values; // one per sub-item
};

// One sub-item's values of TzqListRows, a value a row, kept by their kind: a large list keeps
// no QVariant per value.
struct TzqValueColumn {
    enum TKind { Variants, SharedTexts, Times, Integers, Doubles, Utf8Texts };
    TKind Kind = Variants;
    std::vector<QVariant> Values; // Variants
    // SharedTexts: each row's place in Texts, -1 for none. The texts may grow as rows come.
    std::shared_ptr<const std::vector<QString>> Texts;
    std::vector<qint32> Places;
    // Times: whole microseconds (as SetDateOrder takes them); Integers: whole numbers (shown as
    // their digits, sorted as numbers in a right-aligned column). NoTime for none.
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    std::vector<qint64> Micros;
    // Doubles: numbers (shown as CellText or QVariant::toString makes them); NaN for none.
    std::vector<double> Numbers;
    // Utf8Texts: texts that do not repeat, one after another in Utf8, each row's end in Ends
    // (NoText set for none): a row's text is made when it is shown or sorted.
    static constexpr size_t NoText = size_t(1) << (8 * sizeof(size_t) - 1);
    std::string Utf8;
    std::vector<size_t> Ends;

    // How many rows the column holds.
    size_t Count() const
    {
        switch (Kind) {
        case SharedTexts:
            return Places.size();
        case Times:
        case Integers:
            return Micros.size();
        case Doubles:
            return Numbers.size();
        case Utf8Texts:
            return Ends.size();
        default:
            return Values.size();
        }
    }
    // Adds a row's text (none: null).
    void AddUtf8(const char* data, size_t size)
    {
        if (!data) {
            Ends.push_back((Ends.empty() ? 0 : Ends.back() & ~NoText) | NoText);
            return;
        }
        Utf8.append(data, size);
        Ends.push_back(Utf8.size());
    }
    // The texts so far (SharedTexts) become Utf8Texts, so that texts that no longer repeat join
    // the column without a string each.
    void ToUtf8Texts()
    {
        if (Kind == Utf8Texts)
            return;
        if (Kind != SharedTexts) {
            ToVariants();
            return;
        }
        std::vector<QByteArray> utf8;
        utf8.reserve(Texts->size());
        for (const QString& t : *Texts)
            utf8.push_back(t.toUtf8());
        Ends.reserve(std::max(Places.capacity(), Places.size()));
        for (qint32 place : Places) {
            if (place < 0)
                AddUtf8(nullptr, 0);
            else
                AddUtf8(utf8[size_t(place)].constData(), size_t(utf8[size_t(place)].size()));
        }
        Kind = Utf8Texts;
        Reserve(Ends.capacity()); // the bytes, now that their length a row is known
        std::vector<qint32>().swap(Places);
        Texts.reset();
    }
    // Room for rows values in all; texts (Utf8Texts) as long as those so far.
    void Reserve(size_t rows)
    {
        switch (Kind) {
        case SharedTexts:
            return Places.reserve(rows);
        case Times:
        case Integers:
            return Micros.reserve(rows);
        case Doubles:
            return Numbers.reserve(rows);
        case Utf8Texts:
            Ends.reserve(rows);
            return Utf8.reserve(rows * (Utf8.size() / std::max<size_t>(Ends.size(), 1) + 1));
        default:
            return Values.reserve(rows);
        }
    }
    // The values so far become variants, so that a value of another kind can join the column.
    void ToVariants()
    {
        if (Kind == Variants)
            return;
        std::vector<QVariant> values;
        values.reserve(
            std::max(Count(), std::max({Places.capacity(), Micros.capacity(), Numbers.capacity(), Ends.capacity()})));
        for (size_t row = 0; row < Count(); ++row)
            values.push_back(Value(row));
        Kind = Variants;
        Values.swap(values);
        std::vector<qint32>().swap(Places);
        std::vector<qint64>().swap(Micros);
        std::vector<double>().swap(Numbers);
        std::string().swap(Utf8);
        std::vector<size_t>().swap(Ends);
        Texts.reset();
    }

    QVariant Value(size_t row) const
    {
        switch (Kind) {
        case Doubles:
            return std::isnan(Numbers[row]) ? QVariant() : QVariant(Numbers[row]);
        case SharedTexts:
            return Places[row] < 0 ? QVariant() : QVariant((*Texts)[size_t(Places[row])]);
        case Times:
        case Integers:
            return Micros[row] == NoTime ? QVariant() : QVariant::fromValue<qlonglong>(Micros[row]);
        case Utf8Texts: {
            if (Ends[row] & NoText)
                return QVariant();
            const size_t start = row == 0 ? 0 : Ends[row - 1] & ~NoText;
            return QString::fromUtf8(Utf8.data() + start, qsizetype(Ends[row] - start));
        }
        default:
            return Values[row];
        }
    }
};

// The texts the rows of one fill share: owners, types and states repeat all down a list, and
// each is kept once (a SharedTexts column's texts). A column whose texts do not repeat is no
// longer looked up.
class TzqListTexts {
public:
    QString Text(int column, QByteArrayView utf8);
    // The place of the text among Texts(column); -1 once the column's texts do not repeat.
    int Place(int column, QByteArrayView utf8);
    // The column's texts so far (more are added as they are met); null once they do not repeat.
    std::shared_ptr<const std::vector<QString>> Texts(int column);

protected:
    // A text's length and first eight bytes: most texts of a list differ in them, and they are
    // compared without a call.
    struct Head {
        qsizetype size = 0;
        quint64 bytes = 0;
        explicit Head(QByteArrayView utf8);
        bool operator==(const Head& o) const { return size == o.size && bytes == o.bytes; }
    };
    struct Known {
        Head head;
        QByteArray bytes;
        bool Is(const Head& h, QByteArrayView utf8) const { return head == h && (h.size <= 8 || bytes == utf8); }
    };

private:
    struct Column {
        std::shared_ptr<std::vector<QString>> texts = std::make_shared<std::vector<QString>>();
        std::vector<Known> bytes; // of each text
        QHash<QByteArray, int> index;  // into texts, once there are many
        int last = -1;                 // the text asked for last, looked at first
        bool repeats = true;
    };
    Column& ColumnAt(int column);
    std::vector<Column> columns_;
};

// Rows of values side by side (Width values a row, row after row), as a list fills from a query:
// the list takes them whole. The values may be given column by column instead (Columns, one
// per sub-item; Values then stays empty).
struct TzqListRows {
    int Width = 0;
    std::vector<QString> Captions;
    std::vector<int> Images;
    std::vector<QVariant> Values;
    std::vector<TzqValueColumn> Columns;

    size_t Count() const { return Captions.size(); }
    QVariant Value(size_t row, int subItem) const
    {
        return Columns.empty() ? Values[row * size_t(Width) + size_t(subItem)] : Columns[size_t(subItem)].Value(row);
    }
    // Room for rows rows in all.
    void Reserve(size_t rows)
    {
        for (const std::function<void()>& part : ReserveParts(rows))
            part();
    }
    // Reserve's steps, one for each block of values, to be run side by side: rows read whole
    // whose number is not known beforehand grow their room on other threads, where the copy of
    // millions of values does not stop the window's painting.
    std::vector<std::function<void()>> ReserveParts(size_t rows)
    {
        std::vector<std::function<void()>> parts{[this, rows] { Captions.reserve(rows); },
                                                 [this, rows] { Images.reserve(rows); }};
        if (Columns.empty())
            parts.push_back([this, rows] { Values.reserve(rows * size_t(Width)); });
        for (TzqValueColumn& c : Columns)
            parts.push_back([&c, rows] { c.Reserve(rows); });
        return parts;
    }
};
