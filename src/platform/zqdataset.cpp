/*
 * Keeps the records fetched through a cursor in memory, moves one current record over them, and
 * converts stored values to and from numbers, dates, bytes and text. Open builds the fields from
 * the columns of OpenCursor and fetches the first rowset; FetchNext adds more as movement asks for
 * them. An edit or insert works on a separate row of values that hides the stored one, until Post
 * passes it to ApplyUpdate and then to the store. Movement first ends a pending edit. Observers
 * hear of changes through Notify, which holds most events back while controls are disabled.
 */
#include "platform/zqdataset.h"

#include <QCalendar>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

TDbFormats DbFormats;

namespace {

bool isNumeric(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
    }
}

// Values of these types are held as text, so digits beyond the precision of a double survive; only
// readers that ask for a number convert them.
bool isDecimalText(TFieldType t)
{
    return t == ftBCD || t == ftFMTBcd;
}

int defaultDisplayWidth(const zq::ColumnDesc& c, TFieldType t)
{
    switch (t) {
    case ftSmallint: return 6;
    case ftInteger: return 11;
    case ftLargeint: return 20;
    case ftFloat: return 15;
    // Two more than the digits leave room for a sign and a decimal point: precision 10 gives 12.
    case ftBCD: return c.precision > 0 ? c.precision + 2 : 20;
    case ftDateTime: return 19;
    // The 19 characters of date and time, a point and six digits of fraction.
    case ftTimeStamp: return 26;
    // FormatValue shows a byte as two hexadecimal digits, so a size of 8 needs 16.
    case ftVarBytes:
    case ftBytes: return std::max(c.size, 1) * 2;
    case ftMemo:
    case ftOraClob:
    case ftOraBlob:
    case ftBlob:
    case ftWideMemo: return 10;
    default: return std::max(c.size, 1);
    }
}

QString utf16le(const QByteArray& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 characters.
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return s;
}

QByteArray toUtf16le(const QString& s)
{
    QByteArray b(s.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), b.data() + 2 * i);
    return b;
}

// Whether a Qt format writes the year in two digits: a run of exactly two y outside quotes.
bool twoDigitYear(const QString& format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A doubled quote toggles twice and so leaves the state as it was.
        if (format[i] == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || format[i] != u'y')
            continue;
        qsizetype end = i;
        while (end < format.size() && format[end] == u'y')
            ++end;
        if (end - i == 2)
            return true;
        // The loop's own increment then lands on the first character after the run, so "yyyy" is
        // judged once as a run of four and not as two pairs.
        i = end - 1;
    }
    return false;
}

// The year of two digits as the server reads RR in the current year.
int rrYear(int twoDigits)
{
    // In 2025, 49 gives 2049 and 50 gives 1950; in 2060, 49 gives 2149 and 50 gives 2050.
    const int now = QDate::currentDate().year();
    const int century = now / 100 * 100;
    if (now % 100 < 50)
        return twoDigits < 50 ? century + twoDigits : century - 100 + twoDigits;
    return twoDigits < 50 ? century + 100 + twoDigits : century + twoDigits;
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    const QString d = DbFormats.DateFormat, tm = DbFormats.TimeFormat;
    // The first format that fits the whole text wins, so the configured formats come first and
    // decide a text that several could read.
    for (const QString& f : {d + QLatin1Char(' ') + tm, d + QStringLiteral(" hh:mm"), d,
                             QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        QDateTime v = DateTimeFromText(t, f);
        if (v.isValid())
            return v;
    }
    // When this fails too the result is invalid; callers test for that and raise the error.
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

} // namespace

QDateTime DateTimeFromText(const QString& text, const QString& qtFormat)
{
    if (!twoDigitYear(qtFormat))
        return QDateTime::fromString(text, qtFormat);
    // Qt reads the two digits as 1900 to 1999, which would refuse 29 February of "00": the fields
    // are read in a calendar where every fourth year is a leap year, then put in their century.
    const QCalendar julian(QCalendar::System::Julian);
    const QDateTime read = QDateTime::fromString(text, qtFormat, julian);
    if (!read.isValid())
        return {};
    // "00" is read as 1900, a leap year in this calendar, and the remainder by 100 gives back the
    // two digits for rrYear.
    const QCalendar::YearMonthDay parts = julian.partsFromDate(read.date());
    const QDate date(rrYear(parts.year % 100), parts.month, parts.day);
    // The real calendar has the last word: 29 February of "00" is valid when it means 2000 and
    // refused when it means 2100.
    return date.isValid() ? QDateTime(date, read.time()) : QDateTime();
}

// ---------------------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, int index, const zq::ColumnDesc& column)
    : dataSet_(dataSet), index_(index), column_(column), type_(zq::FieldTypeOf(column)),
      displayWidth_(defaultDisplayWidth(column, type_))
{
}

TAlignment TField::Alignment() const
{
    return isNumeric(type_) ? taRightJustify : taLeftJustify;
}

bool TField::IsBlob() const
{
    switch (type_) {
    case ftBlob:
    case ftMemo:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
    }
}

void TField::SetDisplayLabel(const QString& label)
{
    label_ = label;
    dataSet_->Notify(deLayoutChange);
}

void TField::SetDisplayWidth(int width)
{
    displayWidth_ = width;
    dataSet_->Notify(deLayoutChange);
}

void TField::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    dataSet_->Notify(deLayoutChange);
}

void TField::SetVisible(bool visible)
{
    visible_ = visible;
    dataSet_->Notify(deLayoutChange);
}

bool TField::CanModify() const
{
    return !readOnly_ && dataSet_->CanModify();
}

bool TField::IsNull() const
{
    return dataSet_->CurrentValue(index_).isNull();
}

QVariant TField::Value() const
{
    return ValueAt(dataSet_->current_);
}

QVariant TField::OldValue() const
{
    // Reads the store past the row being edited, so during an edit this is the value from before
    // it; Post overwrites it. A record being inserted has no old value.
    const TDataSet& d = *dataSet_;
    if (d.current_ < 0 || d.state_ == dsInsert)
        return {};
    return d.store_.valueAt(d.current_, index_);
}

QString TField::AsString() const
{
    return Format(dataSet_->CurrentValue(index_));
}

QVariant TField::ValueAt(int row) const
{
    const QVariant v = dataSet_->ValueAt(row, index_);
    // The double may lose digits of a long decimal; TextAt formats the stored text and keeps them.
    if (isDecimalText(type_) && !v.isNull())
        return v.toString().toDouble();
    return v;
}

QString TField::TextAt(int row) const
{
    return Format(dataSet_->ValueAt(row, index_));
}

QString TField::Format(const QVariant& v) const
{
    return FormatValue(type_, v);
}

QString TField::FormatValue(TFieldType type, const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (zq::StorageOf(type)) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    case zq::Storage::Float: return QString::number(v.toDouble(), 'g', 15);
    case zq::Storage::DateTime: {
        // The value may be a count of microseconds or a QDateTime, which is what SetValue puts
        // into the row being edited.
        const QDateTime d = v.metaType().id() == QMetaType::LongLong ? zq::FromMicros(v.toLongLong()) : v.toDateTime();
        const qint64 micros = zq::ToMicros(d);
        if (type == ftTimeStamp) {
            QString s = d.toString(DbFormats.DateFormat + QLatin1Char(' ') + DbFormats.TimeFormat);
            // The fraction is padded on the left, so 1500 microseconds show as ".001500"; a zero
            // fraction adds nothing.
            if (const int f = zq::MicrosFraction(micros))
                s += QLatin1Char('.') + QString::number(f).rightJustified(6, QLatin1Char('0'));
            return s;
        }
        // Midnight is shown as the bare date, so a time of 00:00:00 cannot be told from no time in
        // the text.
        if (d.time() == QTime(0, 0))
            return d.toString(DbFormats.DateFormat);
        return d.toString(DbFormats.DateFormat + QLatin1Char(' ') + DbFormats.TimeFormat);
    }
    case zq::Storage::Bytes: return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default: return v.toString();
    }
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = dataSet_->CurrentValue(index_);
    if (v.isNull())
        return 0;
    // Text is tried as an integer first, because a double would turn 9007199254740993 into
    // 9007199254740992. Only then is it read as a fraction and rounded, "12.5" to 13.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("“%1”不是有效的整数。").arg(v.toString()));
        return qint64(std::llround(d));
    }
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = dataSet_->CurrentValue(index_);
    if (v.typeId() != QMetaType::QString)
        return v.toDouble(); // 0 for NULL
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("“%1”不是有效的数值。").arg(v.toString()));
    return d;
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = dataSet_->CurrentValue(index_);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QDateTime d = parseDateTime(v.toString());
    if (!d.isValid())
        throw EDatabaseError(QStringLiteral("“%1”不是有效的日期时间。").arg(v.toString()));
    return d;
}

QByteArray TField::AsBytes() const
{
    const QVariant v = dataSet_->CurrentValue(index_);
    if (v.isNull())
        return {};
    // Fields that do not store bytes give their text as UTF-16 little endian, the encoding
    // SetBytes expects for them.
    if (zq::StorageOf(type_) == zq::Storage::Bytes)
        return v.toByteArray();
    return toUtf16le(AsString());
}

void TField::SetValue(const QVariant& value)
{
    // The value is converted to the field's storage before SetFieldValue is called, so a refused
    // value leaves the row being edited as it was. NULL skips the conversion and is passed on for
    // any type.
    if (readOnly_)
        throw EDatabaseError(QStringLiteral("字段“%1”不能修改。").arg(column_.name));
    QVariant v;
    if (!value.isNull()) {
        switch (zq::StorageOf(type_)) {
        case zq::Storage::Int: {
            bool ok = false;
            // A double is rounded, 2.5 to 3, but text must be a whole number: "2.5" is refused.
            // The conversion flag is not set for a double, so the check below leaves that case
            // out.
            const qlonglong i = value.typeId() == QMetaType::Double ? std::llround(value.toDouble())
                                                                     : value.toString().trimmed().toLongLong(&ok);
            if (value.typeId() != QMetaType::Double && !ok)
                throw EDatabaseError(QStringLiteral("“%1”不是有效的整数。").arg(value.toString()));
            v = QVariant::fromValue<qlonglong>(i);
            break;
        }
        case zq::Storage::Float: {
            bool ok = false;
            const double d = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                throw EDatabaseError(QStringLiteral("“%1”不是有效的数值。").arg(value.toString()));
            v = d;
            break;
        }
        case zq::Storage::DateTime: {
            const QDateTime d = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                              : value.typeId() == QMetaType::QDate     ? value.toDate().startOfDay()
                                                                       : parseDateTime(value.toString());
            if (!d.isValid())
                throw EDatabaseError(QStringLiteral("“%1”不是有效的日期时间。").arg(value.toString()));
            v = d;
            break;
        }
        case zq::Storage::Bytes: v = value.toByteArray(); break;
        case zq::Storage::Text:
            if (isDecimalText(type_)) {
                bool ok = false;
                // Text is kept as typed apart from outer spaces, so "1.10" stays "1.10"; the
                // conversion below only tests that it is a number.
                const QString t = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                                       : value.toString().trimmed();
                t.toDouble(&ok);
                if (!ok)
                    throw EDatabaseError(QStringLiteral("“%1”不是有效的数值。").arg(value.toString()));
                v = t;
            } else {
                v = value.toString();
            }
            break;
        }
    }
    dataSet_->SetFieldValue(index_, v);
}

void TField::SetAsString(const QString& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // Only byte fields that are not blobs take hexadecimal text, as FormatValue shows it: "A1FF"
    // becomes two bytes. Text for a blob goes to SetValue unchanged.
    if (zq::StorageOf(type_) == zq::Storage::Bytes && !IsBlob()) {
        const QByteArray hex = value.trimmed().toLatin1();
        if (hex.size() % 2 || hex.contains(' ') || QByteArray::fromHex(hex).size() * 2 != hex.size())
            throw EDatabaseError(QStringLiteral("“%1”不是有效的十六进制值。").arg(value));
        SetValue(QByteArray::fromHex(hex));
        return;
    }
    SetValue(value);
}

void TField::SetBytes(const QByteArray& value)
{
    if (zq::StorageOf(type_) == zq::Storage::Bytes)
        SetValue(value);
    else
        SetValue(utf16le(value));
}

// ---------------------------------------------------------------------------------------------

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() = default;

void TDataSet::Notify(TDataEvent event, int info)
{
    if (disabled_ > 0) {
        // For this event info is the first new row. With 100 records at DisableControls, a fetch
        // of 50 comes with info 100, is passed on and moves quietEnd_ to 150. A fetch that starts
        // lower, as after Next has cleared a unidirectional store, counts as a change instead.
        if (event == deRowsFetched && info >= quietEnd_ && !quietChange_) {
            // Told all the same, so that a view can take the new records on its own time.
            quietEnd_ = store_.size();
        } else {
            // Anything but a scroll makes EnableControls tell the views to read everything again.
            quietChange_ = quietChange_ || event != deDataSetScroll;
            return;
        }
    }
    // An observer may remove itself while being told.
    const std::vector<TDataSetObserver*> observers = observers_;
    // The copy keeps the loop valid while the list changes, and the search in the live list skips
    // an observer removed by an earlier one, which may no longer exist.
    for (TDataSetObserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->DataEvent(*this, event, info);
}

void TDataSet::AddObserver(TDataSetObserver* observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TDataSet::RemoveObserver(TDataSetObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TDataSet::DisableControls()
{
    // Calls nest, and only the outermost one marks where the quiet time began.
    if (disabled_++ == 0) {
        quietFrom_ = quietEnd_ = store_.size();
        quietChange_ = false;
    }
}

void TDataSet::EnableControls()
{
    if (disabled_ == 0 || --disabled_ > 0)
        return;
    if (quietChange_) {
        Notify(deDataSetChange);
        return;
    }
    // Records fetched at the end need no reading again of those the views hold (a million-row
    // fetch would cost the views seconds).
    if (store_.size() > quietFrom_)
        Notify(deRowsFetched, quietFrom_);
    // Scrolls were held back, so the position is told once, after the new rows it may point into.
    Notify(deDataSetScroll);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("不能对已关闭的数据集执行该操作。"));
}

void TDataSet::ClearFields()
{
    // This destroys the TField objects, so pointers got from FindField or FieldByName end with the
    // opening they came from.
    fields_.clear();
    store_.reset({});
    current_ = -1;
    bof_ = eof_ = true;
    fetchedAll_ = true;
    incomplete_ = false;
    incompleteReason_.clear();
    modified_ = false;
    editValues_.clear();
    editChanged_.clear();
}

void TDataSet::Open()
{
    if (Active())
        return;
    // A failure in this block leaves the data set closed. A failure of the first fetch does not:
    // the data set stays open with the records that arrived, and the error is thrown at the end.
    try {
        const std::vector<zq::ColumnDesc> columns = OpenCursor();
        std::vector<zq::Storage> storage;
        for (size_t i = 0; i < columns.size(); ++i) {
            fields_.push_back(std::make_unique<TField>(this, int(i), columns[i]));
            // Storage kinds are in the order of the fields, so a field's index is also its column
            // in the store.
            storage.push_back(zq::StorageOf(fields_.back()->DataType()));
        }
        store_.reset(std::move(storage));
        FieldsCreated();
        state_ = dsBrowse;
        fetchedAll_ = false;
    } catch (...) {
        CloseOnError();
        throw;
    }
    std::exception_ptr fetchError;
    const int saved = disabled_;
    disabled_ = 1; // the first records are part of the opening
    // Together with disabled_ this silences the fetch event too, since Notify lets it through only
    // while no change is noted. If controls were already disabled, the flag stays and
    // EnableControls reports a full change.
    quietChange_ = true;
    try {
        FetchNext();
    } catch (...) {
        fetchError = std::current_exception();
    }
    disabled_ = saved;
    current_ = store_.size() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = store_.size() == 0;
    Notify(deActiveChange);
    if (AfterOpen)
        AfterOpen(*this);
    if (fetchError)
        std::rethrow_exception(fetchError);
}

void TDataSet::CloseOnError()
{
    // An error from closing is dropped so that the caller can rethrow the one that caused it.
    try {
        CloseCursor();
    } catch (...) {
    }
    const bool wasActive = Active();
    state_ = dsInactive;
    ClearFields();
    if (wasActive)
        Notify(deActiveChange);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // The handler runs while the records can still be read.
    if (BeforeClose)
        BeforeClose(*this);
    state_ = dsInactive;
    // Even when the cursor fails to close, the data set ends up closed and the observers are told
    // before the error goes on; AfterClose is then not called.
    try {
        CloseCursor();
    } catch (...) {
        ClearFields();
        Notify(deActiveChange);
        throw;
    }
    ClearFields();
    Notify(deActiveChange);
    if (AfterClose)
        AfterClose(*this);
}

TField* TDataSet::FindField(const QString& name) const
{
    // When columns share a name, the leftmost is found.
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

void TDataSet::NoSuchField(int index) const
{
    throw EDatabaseError(QStringLiteral("服务器的回答与预期不符：结果只有 %1 列，没有第 %2 列。").arg(FieldCount()).arg(index + 1));
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("找不到字段“%1”。").arg(name));
}

bool TDataSet::FetchNext()
{
    // The fetching_ flag refuses a nested call made while FetchRows is still filling the store.
    if (fetchedAll_ || fetching_)
        return false;
    // Fetching everything, one call takes many round trips: a call handed to another thread
    // costs two thread switches, more than a short round trip of the test server or a near one.
    constexpr int kRowsetsPerCallForAll = 32;
    int want = std::max(1, RowsetSize());
    // A rowset of 500 asks for 16000 rows here; the product is taken in 64 bits and capped, so it
    // cannot overflow.
    if (fetchingAll_)
        want = int(std::min<qint64>(qint64(want) * kRowsetsPerCallForAll, std::numeric_limits<int>::max()));
    // A negative RecsMax means no limit. With a limit of 1000 and 900 rows held, at most 100 are
    // asked for.
    if (RecsMax() >= 0)
        want = std::min(want, RecsMax() - store_.size());
    if (want <= 0) {
        fetchedAll_ = true;
        return false;
    }
    const int first = store_.size();
    int got;
    fetching_ = true;
    try {
        zq::RowBuilder builder(store_);
        got = FetchRows(builder, want);
    } catch (const std::exception& e) {
        fetching_ = false;
        incompleteReason_ = QString::fromUtf8(e.what());
        StopFetching(first);
        throw;
    } catch (...) {
        fetching_ = false;
        StopFetching(first);
        throw;
    }
    fetching_ = false;
    // Fewer rows than asked for mean the end. When the last rowset is exactly full, one more call
    // that brings nothing is needed to find it.
    if (got < want)
        fetchedAll_ = true;
    if (got > 0)
        Notify(deRowsFetched, first);
    return got > 0;
}

void TDataSet::StopFetching(int firstNew)
{
    // No further fetch is tried after a failure; the rows that arrived before it are kept and told
    // to the observers.
    fetchedAll_ = true;
    incomplete_ = true;
    if (store_.size() > firstNew)
        Notify(deRowsFetched, firstNew);
}

void TDataSet::FetchAll()
{
    CheckActive();
    // The guard puts the former value back also when a fetch throws.
    const auto done = qScopeGuard([this, was = std::exchange(fetchingAll_, true)] { fetchingAll_ = was; });
    while (FetchNext()) {
    }
}

void TDataSet::SetCurrent(int row)
{
    // Callers set bof_ and eof_ before this, so observers see them up to date; staying on the same
    // row tells nobody.
    if (row == current_)
        return;
    current_ = row;
    Notify(deDataSetScroll);
}

void TDataSet::CheckBrowse()
{
    CheckActive();
    CheckBrowseMode();
}

void TDataSet::First()
{
    CheckBrowse();
    bof_ = true;
    eof_ = store_.size() == 0;
    SetCurrent(store_.size() > 0 ? 0 : -1);
}

void TDataSet::Next()
{
    CheckBrowse();
    // A unidirectional data set drops the rows it has passed before fetching more, so memory does
    // not grow with the result. Row -1 makes the first new row the next one.
    if (Unidirectional() && current_ >= 0 && current_ + 1 >= store_.size() && !fetchedAll_) {
        store_.clear();
        current_ = -1;
    }
    if (current_ + 1 < store_.size() || FetchNext()) {
        bof_ = eof_ = false;
        SetCurrent(current_ + 1);
    } else {
        // The end is noted only by a step that finds no further record, so a loop until Eof still
        // visits the last one.
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    CheckBrowse();
    if (current_ > 0) {
        bof_ = eof_ = false;
        SetCurrent(current_ - 1);
    } else {
        bof_ = true;
    }
}

void TDataSet::Last()
{
    CheckBrowse();
    FetchAll();
    eof_ = true;
    bof_ = store_.size() == 0;
    SetCurrent(store_.size() - 1);
}

int TDataSet::MoveBy(int distance)
{
    int moved = 0;
    // From the first of 3 records, a distance of 5 moves twice; the third step only sets eof_, and
    // 2 is returned. Backward moves count as negative.
    for (; distance > 0 && !Eof(); --distance) {
        const int before = current_;
        Next();
        moved += current_ != before;
    }
    for (; distance < 0 && !Bof(); ++distance) {
        const int before = current_;
        Prior();
        moved -= current_ != before;
    }
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowse();
    while (store_.size() < recNo && FetchNext()) {
    }
    if (store_.size() == 0)
        return;
    bof_ = eof_ = false;
    // Record numbers count from 1 and are clamped: with 10 records in all, 50 goes to the tenth
    // and 0 to the first.
    SetCurrent(std::clamp(recNo, 1, store_.size()) - 1);
}

TBookmark TDataSet::GetBookmark() const
{
    return BookmarkAt(current_);
}

TBookmark TDataSet::BookmarkAt(int row) const
{
    if (!Active() || row < 0 || row >= store_.size())
        return {};
    TBookmark b(4, Qt::Uninitialized);
    // The bookmark holds the record's id and not its row; bookmarkRow looks the row up again at
    // each use.
    qToLittleEndian<quint32>(store_.id(row), b.data());
    return b;
}

static int bookmarkRow(const zq::RecordStore& store, const TBookmark& b)
{
    // This includes the empty bookmark that BookmarkAt gives when there is no record.
    if (b.size() != 4)
        return -1;
    return store.indexOf(qFromLittleEndian<quint32>(b.constData()));
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && bookmarkRow(store_, bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckBrowse();
    const int row = bookmarkRow(store_, bookmark);
    if (row < 0)
        throw EDatabaseError(QStringLiteral("找不到该记录。"));
    bof_ = eof_ = false;
    SetCurrent(row);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    const int ra = bookmarkRow(store_, a), rb = bookmarkRow(store_, b);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

QVariant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= store_.size() || !Active())
        return {};
    // The row being edited hides the stored one, so views show values not yet posted.
    if (row == current_ && (state_ == dsEdit || state_ == dsInsert))
        return editValues_[field];
    return store_.valueAt(row, field);
}

void TDataSet::SetFieldValue(int field, const QVariant& value)
{
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("数据集不在编辑或插入状态。"));
    editValues_[field] = value;
    editChanged_[field] = true;
    modified_ = true;
    Notify(deRecordChange, field);
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    // With no record to edit, a new one is started instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("数据集是只读的，不能修改。"));
    editValues_.resize(fields_.size());
    // Editing works on a copy, so Cancel has nothing to restore in the store.
    for (int i = 0; i < FieldCount(); ++i)
        editValues_[i] = store_.valueAt(current_, i);
    editChanged_.assign(fields_.size(), false);
    modified_ = false;
    state_ = dsEdit;
    Notify(deUpdateState);
}

void TDataSet::Insert()
{
    CheckBrowse();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("数据集是只读的，不能修改。"));
    const int at = std::max(current_, 0);
    // An empty row holds the new record's place, so that row numbers already count it; its values
    // live in editValues_ until Post, and Cancel removes the row.
    store_.insertRow(at, std::vector<QVariant>(fields_.size()));
    editValues_.assign(fields_.size(), QVariant());
    editChanged_.assign(fields_.size(), false);
    modified_ = false;
    current_ = at;
    state_ = dsInsert;
    bof_ = eof_ = false;
    Notify(deDataSetChange);
}

void TDataSet::Append()
{
    CheckBrowse();
    // The remaining records must come first, or later fetches would land behind the new one.
    FetchAll();
    current_ = store_.size();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("数据集是只读的，不能修改。"));
    store_.insertRow(current_, std::vector<QVariant>(fields_.size()));
    editValues_.assign(fields_.size(), QVariant());
    editChanged_.assign(fields_.size(), false);
    modified_ = false;
    state_ = dsInsert;
    bof_ = eof_ = false;
    Notify(deDataSetChange);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    const bool inserting = state_ == dsInsert;
    // An edit that changed nothing is not sent, but an insert is, even without values. If
    // ApplyUpdate throws, the state and the entered values stay, so that the user can correct them
    // and post again.
    if (inserting || modified_)
        ApplyUpdate(inserting ? ukInsert : ukModify, current_, editValues_, editChanged_);
    store_.setRow(current_, editValues_);
    state_ = dsBrowse;
    modified_ = false;
    Notify(deDataSetChange);
}

void TDataSet::Cancel()
{
    if (state_ == dsInsert) {
        store_.removeRow(current_);
        // The record pushed down by the insert is current again; after an insert at the end it is
        // the new last one, or -1 when none is left.
        if (current_ >= store_.size())
            current_ = store_.size() - 1;
        state_ = dsBrowse;
        modified_ = false;
        Notify(deDataSetChange);
    } else if (state_ == dsEdit) {
        state_ = dsBrowse;
        modified_ = false;
        Notify(deDataSetChange);
    }
}

void TDataSet::CheckBrowseMode()
{
    if (state_ == dsEdit || state_ == dsInsert) {
        // A new record in which no value was set is dropped and not posted.
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // A record not yet posted is only taken out of the store; ApplyUpdate is not called for it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("不能对空的数据集执行该操作。"));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("数据集是只读的，不能修改。"));
    std::vector<QVariant> none;
    // The row leaves the store only after this succeeds, so a refused delete keeps the record.
    ApplyUpdate(ukDelete, current_, none, {});
    store_.removeRow(current_);
    // The following record moves up into the same row number. If the deleted one was the last
    // fetched, more are fetched, and only when none come does the position step back: from row 4
    // of 5 to row 3.
    if (current_ >= store_.size() && !FetchNext())
        current_ = store_.size() - 1;
    eof_ = store_.size() == 0;
    Notify(deDataSetChange);
}
