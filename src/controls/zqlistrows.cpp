#include "controls/zqlistrows.h"

#include "controls/zqlistmodel.h"
#include "core/zqsub.h"
#include <QLocale>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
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

// Whether texts, row by row, are given exactly these keys (made as names or not, as kept):
// then they sort as these keys did. Each text's key is made aside and compared.
bool sameKeys(const TzqColumnKeys& keys, const std::vector<const QString*>& texts, Collation& collation)
{
    if (texts.size() != keys.offset.size())
        return false;
    std::string key;
    for (size_t row = 0; row < texts.size(); ++row) {
        key.clear();
        if (keys.names)
            collation.AppendNameKey(*texts[row], key);
        else
            collation.AppendKey(*texts[row], key);
        if (keys.offset[row] + key.size() > keys.bytes.size() || std::memcmp(keys.bytes.data() + keys.offset[row], key.data(), key.size()) != 0)
            return false;
    }
    return true;
}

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

TzqColumnKeys& TzqListModel::keysOf(int column)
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
    if (column == 0 && carried && carried->names == names && sameKeys(*carried, texts, collation)) {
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
