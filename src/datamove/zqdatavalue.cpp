/*
 * Turns the columns' rules into the values of one row after another. CheckRules and
 * OpenLinkQueries come before the first row, SetParamValues is called once per row, and
 * CloseLinkQueries ends the work. SetParamValues first moves the link queries on, then draws a
 * NULL decision for each column it handles and lets Value make the rest. The draws share one
 * random sequence, so adding, removing or reordering a draw changes the data that follows from the
 * same seed.
 */
#include "datamove/zqdatavalue.h"

#include "core/zqsub.h"

#include <QHash>
#include <cmath>

// One generator for the whole process, created at the first call, so callers share and continue
// the same sequence.
TDataGenRandom& DataGenRandom()
{
    static TDataGenRandom random;
    return random;
}

namespace {

const char16_t kDigitLetters[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// RandomText draws an index below 67, the number of characters here including the ideographic
// space at the end. Change both together; the same holds for the 36 characters above and the six
// domains below.
const QString kFullWidthChars = QStringLiteral(
    "０１２３４５６７８９玻坡摸佛得特讷勒哥科喝基欺希资雌思日知嗤诗医巫阿安奥哀昂喔翁欧鹅恩儿唉摁衣呀由耶因英乌温蛙窝月威迂腰烟央用外弯往　");
const QString kDomains[] = {QStringLiteral(".com"), QStringLiteral(".co.jp"), QStringLiteral(".ne.jp"),
                            QStringLiteral(".ac.jp"), QStringLiteral(".jp"), QStringLiteral(".net")};
const QDate kValueZeroDate(1899, 12, 30); // the date-time value 0

// Whole numbers the short way; the rest in the general form.
QString ValueNumberText(double v)
{
    // Below 1e15 a whole double is exact and fits qint64, so 12.0 is written as "12" without a
    // decimal part.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return FloatToStr(v);
}

// Writes value (below 10^width) as width digits with leading zeros.
void PutDigits(QChar*& out, quint64 value, int width)
{
    // Filled from the right: 42 with width 4 becomes "0042". Digits beyond the width would be
    // lost.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
    out += width;
}

void PutText(QChar*& out, QLatin1String text)
{
    for (const char c : text)
        *out++ = QLatin1Char(c);
}

// Copies without a bound check and moves out past the text, so the caller must have sized the
// buffer for it.
void PutText(QChar*& out, const QString& text)
{
    std::copy(text.cbegin(), text.cend(), out);
    out += text.size();
}

// Callers limit e to 18: 10^18 still fits the signed qint64 a draw is cast to, and 10^20 would
// overflow even quint64.
quint64 Power10(int e)
{
    quint64 p = 1;
    for (int i = 0; i < e; ++i)
        p *= 10;
    return p;
}

// A non-negative double as a draw count: negative or NaN gives 0, beyond 2^63 its limit.
quint64 Count(double w)
{
    if (!(w > 0))
        return 0;
    // 9.2e18 lies just under 2^63, about 9.223e18, so a draw below it also fits qint64.
    return w >= 9.2e18 ? quint64(9.2e18) : quint64(w);
}

} // namespace

void TDataGenValues::CheckRules() const
{
    // An upper bound of 0 means none and is not checked. Equal bounds are refused too, as they
    // leave no number to draw.
    for (const TColParams& c : columns_)
        if (c.SetType == stRandNum && c.NumTo != 0 && c.NumFrom >= c.NumTo)
            throw EzqError(c.ColumnName + QStringLiteral(": 开始值必须小于结束值。"));
}

// Columns linked to the same table share one query, so their values come from the same row of it.
// Links to ENO and ENAME of EMP give SELECT ENO, ENAME FROM EMP, with table position 0 for both
// and column positions 0 and 1. A table named with its owner and the same one without count as
// two. The queries are not opened here.
void TDataGenValues::OpenLinkQueries(const TDataGenRowsFactory& factory)
{
    CloseLinkQueries();
    QHash<QString, int> tables;
    QStringList selects, keys;
    QList<int> counters;
    for (TColParams& c : columns_) {
        if (c.SetType != stLink)
            continue;
        const QString key = TrimBlanks(c.LinkOwner).isEmpty()
                                ? QuoteName(c.LinkTable)
                                : QuoteName(c.LinkOwner) + QLatin1Char('.') + QuoteName(c.LinkTable);
        auto found = tables.constFind(key);
        if (found == tables.constEnd()) {
            found = tables.insert(key, int(keys.size()));
            keys << key;
            selects << QStringLiteral("SELECT ") + QuoteName(c.LinkColumn);
            counters << 0;
        } else {
            ++counters[*found];
            selects[*found] += QStringLiteral(", ") + QuoteName(c.LinkColumn);
        }
        c.LinkQueryTabPos = *found;
        c.LinkQueryColPos = counters[*found];
    }
    for (int i = 0; i < keys.size(); ++i) {
        Link link;
        link.sql = selects[i] + QStringLiteral(" FROM ") + keys[i];
        link.rows = factory(link.sql);
        links_.push_back(std::move(link));
    }
}

// Moves each link query on for the next row. Of the 20 possible draws, 0 stays on the current row,
// 1 steps and draws again, and the others step once, so rows are mostly taken in order with some
// repeats and gaps.
void TDataGenValues::AdvanceLinkQueries()
{
    for (Link& link : links_) {
        if (link.empty)
            continue;
        TDataGenRows& rows = *link.rows;
        if (rows.IsOpen()) {
            while (!rows.Eof()) {
                const quint64 a = random_.Random(20);
                if (a == 0)
                    break;
                rows.Next();
                if (a != 1)
                    break;
            }
        }
        // Serves the first row as well as the end of the data, where reading starts over. Opening
        // may first send pending rows, which the query can then find. A query that yields no rows
        // is marked empty and not tried again.
        if (!rows.IsOpen() || rows.Eof()) {
            rows.Close();
            rows.Open();
            link.empty = rows.Eof();
        }
    }
}

// May be called repeatedly, since the links are removed as they are closed; Run relies on this on
// its various ways out.
void TDataGenValues::CloseLinkQueries()
{
    while (!links_.empty()) {
        if (links_.back().rows)
            links_.back().rows->Close();
        links_.pop_back();
    }
}

void TDataGenValues::SetParamValues(int row, std::vector<QVariant>& values)
{
    values.clear();
    AdvanceLinkQueries();
    for (const TColParams& c : columns_) {
        // Must match the columns MakeUpdateSQL leaves out, because values has exactly one entry
        // per parameter.
        if (UpdateMode && Primary.contains(c.ColumnName))
            continue;
        // Drawn before the test for columns without a parameter, so switching a column between no
        // rule and a fixed value leaves the other columns' draws as they were.
        const quint64 r = random_.Random(100);
        if (c.SetType == stNone || c.SetType == stVar)
            continue;
        // With a NullPar of 30 the draws 0 to 29 give NULL. Value is not called then, so its own
        // draws do not take place.
        values.push_back(r < quint64(std::max(c.NullPar, 0)) ? QVariant() : Value(c, row));
    }
}

QVariant TDataGenValues::Value(const TColParams& c, int row)
{
    switch (c.SetType) {
    case stSeqNum: {
        // From 100 with step 5, row 3 gives 115; a step of 0 repeats the start value.
        const double v = c.NumFrom + double(row) * c.Marume;
        if (!c.StrFull && !c.FlgPrefix && IsNumberType(c.DataType))
            return v;
        const QString s = ValueNumberText(v);
        if (!c.StrFull && !c.FlgPrefix)
            return s;
        // The prefix and the zero fill in one piece.
        const qsizetype h = IsCharType(c.DataType) ? c.StrPrefix.size() : 0;
        const qsizetype prefix = c.FlgPrefix ? c.StrPrefix.size() : 0;
        // The fill brings prefix and number together to the column's length: length 8, prefix "AB"
        // and 42 give "AB000042" in a character column. A number that is already too long gets no
        // zeros and is not cut.
        const qsizetype zeros = !c.StrFull ? 0 : std::max<qsizetype>(c.Length - s.size() - (c.FlgPrefix ? h : 0), 0);
        QString text(prefix + zeros + s.size(), Qt::Uninitialized);
        QChar* out = text.data();
        if (c.FlgPrefix)
            PutText(out, c.StrPrefix);
        std::fill_n(out, zeros, QChar(u'0'));
        out += zeros;
        PutText(out, s);
        return text;
    }
    case stSeqDate: {
        const QDate from = c.DateFrom.isValid() ? c.DateFrom.date() : kValueZeroDate;
        return QDateTime(from.addDays(row), QTime(0, 0));
    }
    case stRandNum:
        return RandomNumber(c);
    case stRandStr:
        return RandomText(c);
    case stRandDate: {
        const QDateTime from = c.DateFrom.isValid() ? c.DateFrom : QDateTime(kValueZeroDate, QTime(0, 0));
        const QDate to = c.DateTo.isValid() ? c.DateTo.date() : kValueZeroDate;
        // The end day itself is not drawn: from the 1st to the 11th makes 10 days, so the offset
        // runs from 0 to 9. An end before the start counts as 0 days.
        const qint64 days = std::max<qint64>(from.date().daysTo(to), 0);
        const QDate date = from.date().addDays(qint64(random_.Random(quint64(days))));
        if (c.DateType == 1)
            return QDateTime(date, QTime(0, 0));
        const int msecs = int(random_.Fraction() * 86400000.0);
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
    }
    case stIn: {
        // The draw comes before the test for an empty list, so it takes its place in the sequence
        // either way.
        const quint64 i = random_.Random(quint64(c.Variable.size()));
        return c.Variable.isEmpty() ? QVariant() : QVariant(c.Variable[qsizetype(i)]);
    }
    case stTemplate: {
        const quint64 i = random_.Random(quint64(c.Template1.size()));
        QString s = c.Template1.value(qsizetype(i));
        const quint64 j = random_.Random(quint64(c.Template2.size()));
        // The separator is written when both parts have text. "Tokyo", "-" and "East" in a column
        // of length 8 become "Tokyo-Ea" after the cut, and an empty result becomes NULL.
        if (!c.Template2.isEmpty())
            s += (s.isEmpty() ? QString() : c.TemplateSep) + c.Template2[qsizetype(j)];
        if (s.size() > c.Length)
            s.truncate(std::max(c.Length, 0));
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case stLink: {
        if (c.LinkQueryTabPos < 0 || size_t(c.LinkQueryTabPos) >= links_.size())
            return QVariant();
        const Link& link = links_[size_t(c.LinkQueryTabPos)];
        if (link.empty)
            return QVariant();
        const QVariant v = link.rows->Field(c.LinkQueryColPos);
        return v.isNull() ? QVariant() : QVariant(v.toString());
    }
    case stMaster: {
        // The name must match exactly; a column the master table does not have gives NULL.
        const qsizetype pos = MasterColumns.indexOf(c.LinkColumn);
        if (pos < 0 || !MasterField)
            return QVariant();
        const QVariant v = MasterField(int(pos));
        return v.isNull() ? QVariant() : QVariant(v.toString());
    }
    case stNone:
    case stVar:
        break;
    }
    return QVariant();
}

QVariant TDataGenValues::RandomNumber(const TColParams& c)
{
    quint64 n;
    // n is the number of steps between the bounds. From 10 to 20 with scale 2 it is 10 * 100 =
    // 1000, so the draw of 0 to 999 becomes 10.00 to 19.99 and the upper bound is not reached.
    // Without an upper bound the column's length sets the range: length 5 allows 0 to 99999 before
    // scaling.
    if (c.NumTo != 0)
        n = Count(std::trunc(c.NumTo - c.NumFrom) * (c.Scale > 0 ? double(Power10(std::min(c.Scale, 18))) : 1.0));
    else if (c.Length > 0)
        n = Power10(std::min(c.Length, 18));
    else
        n = 2147483647;
    const qint64 d = qint64(random_.Random(n));

    double v = double(d);
    qint64 m = 0;
    int k = 0;
    if (c.Marume != 0) {
        const Rounding& r = RoundingOf(c);
        k = r.k;
        m = r.m;
    }
    // Rounds down to a multiple of the unit. With unit 0.25 and scale 2, k is 2 and m is 25, so a
    // draw of 137 becomes 125 and then 1.25.
    if (m != 0) {
        // A unit too small to divide by is no unit.
        v = double((d / m) * m);
        if (k > 0)
            v /= std::pow(10.0, k);
    } else if (c.Scale > 0) {
        v = double(d) / std::pow(10.0, c.Scale);
    } else if (c.DataType == QLatin1String("NUMBER")) {
        // A NUMBER without scale gets zero to four decimals, chosen by an extra draw.
        v = double(d) / std::pow(10.0, double(random_.Random(5)));
    }
    // Added after rounding, so multiples count from the lower bound: from 3 with unit 10 gives 3,
    // 13, 23.
    v += c.NumFrom;
    return IsNumberType(c.DataType) ? QVariant(v) : QVariant(ValueNumberText(v));
}

// c must be an element of columns_ itself, not a copy, because its index is worked out from its
// address. The result is kept per column and worked out again when the unit or the scale changes.
const TDataGenValues::Rounding& TDataGenValues::RoundingOf(const TColParams& c)
{
    const size_t index = size_t(&c - columns_.data());
    if (rounding_.size() < columns_.size())
        rounding_.resize(columns_.size());
    Rounding& r = rounding_[index];
    if (r.unit != c.Marume || r.scale != c.Scale) {
        const QString t = ValueNumberText(c.Marume);
        const qsizetype dot = t.indexOf(u'.');
        r.unit = c.Marume;
        r.scale = c.Scale;
        // k is the larger of the unit's own decimals and the column's scale, and m is the unit in
        // steps of 10^-k. A unit of 0.25 with scale 3 gives k = 3 and m = 250.
        r.k = std::max(dot < 0 ? 0 : int(t.size() - dot - 1), c.Scale);
        r.m = qint64(std::trunc(r.k != 0 ? c.Marume * std::pow(10.0, r.k) : c.Marume));
    }
    return r;
}

QString TDataGenValues::RandomText(const TColParams& c)
{
    const auto rnd = [this](quint64 n) { return random_.Random(n); };
    switch (c.StrType) {
    case rtTelephone: {
        // Every shape is 12 characters; the parts are drawn in the order they are written.
        QString s(12, Qt::Uninitialized);
        QChar* out = s.data();
        // Forms 0 to 2 look like 03-1234-5678, form 3 like 012-345-6789 and form 4 like
        // 0123-45-6789. Adding 1 to each draw keeps a group from being all zeros.
        const quint64 form = rnd(5);
        if (form <= 2) {
            PutText(out, QLatin1String(form == 0 ? "03-" : form == 1 ? "04-" : "06-"));
            PutDigits(out, rnd(9999) + 1, 4);
        } else {
            *out++ = u'0';
            PutDigits(out, form == 3 ? rnd(99) + 1 : rnd(999) + 1, form == 3 ? 2 : 3);
            *out++ = u'-';
            PutDigits(out, form == 3 ? rnd(999) + 1 : rnd(99) + 1, form == 3 ? 3 : 2);
        }
        *out++ = u'-';
        PutDigits(out, rnd(9999) + 1, 4);
        return s;
    }
    case rtPostalCode: {
        QString s(8, Qt::Uninitialized);
        QChar* out = s.data();
        PutDigits(out, rnd(999) + 1, 3);
        *out++ = u'-';
        PutDigits(out, rnd(9999) + 1, 4);
        return s;
    }
    default:
        break;
    }

    const int kind = c.StrType;
    qint64 n;
    // Text that is not a number gives 0, and the column's length then sets the range.
    const int digits = c.StrDigit.trimmed().toInt();
    if (c.StrFull) {
        n = c.Length;
    } else if (kind <= rtFullWidth && digits > 0) {
        // A largest length above the column's is clipped to the column.
        n = qint64(rnd(quint64(c.Length > 0 ? std::min(digits, c.Length) : digits))) + 1;
    } else {
        n = qint64(rnd(quint64(std::max(c.Length, 0)))) + 1;
    }
    if (kind == rtFullWidth)
        n = c.CharUsed ? std::max<qint64>(n, 1) : std::max<qint64>(IsSJIS ? n / 2 : n / 3, 1);
    else if (kind == rtUrl)
        n = std::max<qint64>(n - 10, 3);
    else if (kind == rtMail)
        n = std::max<qint64>(n - 10, 4);
    // Bounds the buffer at 1048576 characters, whatever length the column reports.
    n = std::min<qint64>(n, 1 << 20);

    // The characters are drawn into their place in the text: a URL's and a mail address's
    // letters in lower case, "www." before a URL's; a mail address's "@" goes in afterwards.
    const qsizetype lead = kind == rtUrl ? 4 : 0;
    QString s;
    s.reserve(lead + n + 2 + 6); // with the longest domain ending
    s.resize(lead + n + (kind == rtMail ? 2 : 0));
    QChar* out = s.data() + lead;
    const QChar* fullWidth = kFullWidthChars.constData();
    for (qint64 i = 0; i < n; ++i) {
        switch (kind) {
        case rtDigits: out[i] = QChar(char16_t(u'0' + rnd(10))); break;
        case rtLettersDigits: out[i] = QChar(kDigitLetters[rnd(36)]); break;
        case rtFullWidth: out[i] = fullWidth[rnd(67)]; break;
        case rtUrl:
        case rtMail: out[i] = QChar(char16_t(u'a' + rnd(26))); break;
        default: out[i] = QChar(char16_t(u'A' + rnd(26))); break;
        }
    }
    if (kind == rtUrl) {
        std::copy_n(u"www.", 4, s.data());
        s += kDomains[rnd(6)];
    } else if (kind == rtMail) {
        // The k-th letter stands on both sides of the "@".
        const qint64 k = qint64(rnd(quint64(n - 1))) + 2;
        QChar* text = s.data();
        // Shifts the tail two places right, from the back because the ranges overlap. With "abcde"
        // and k = 3, "cde" moves to the end and the "@" lands at index 3, giving "abc@cde". k runs
        // from 2 to n, so both sides have at least one letter.
        std::copy_backward(text + k - 1, text + n, text + n + 2);
        text[k] = u'@';
        s += kDomains[rnd(6)];
    }
    // The final limit counts UTF-16 units: twice the column's length for full-width text measured
    // in characters, 1024 for the rest.
    if (kind == rtFullWidth && c.CharUsed) {
        if (s.size() > 2 * qsizetype(c.Length))
            s.truncate(2 * qsizetype(c.Length));
    } else if (s.size() > 1024) {
        s.truncate(1024);
    }
    return s;
}
