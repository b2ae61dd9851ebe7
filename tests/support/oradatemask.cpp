/*
 * Reads date literals under Oracle format masks and finds such literals in SQL text. ParseMask
 * turns a mask into a list of elements or refuses it whole; ReadOracleDate then walks that list
 * and the literal side by side, moving one position through the literal. An empty optional means
 * refusal throughout. Results can depend on today's date, which supplies a missing year or month
 * and the century of a short year.
 */
#include "support/oradatemask.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace zqtest {

namespace {

enum class Kind { Year, Month, Day, DayName, Hour, Minute, Second, Fraction, Meridian, Separator, Text };

// Date elements fill kind, name and digits; separators and quoted text fill only kind and text.
struct Element {
    Kind kind;
    QString name;  // the element as Oracle names it, upper case
    int digits = 0; // most digits read
    QString text;  // a separator's or quoted text's characters
};

// The elements by their spelling, longest first so that a prefix never wins.
const QStringList kNames = {"SYYYY", "MONTH", "RRRR", "YYYY", "HH24", "HH12", "A.M.", "P.M.", "DAY", "MON",
                            "FF1",   "FF2",   "FF3",  "FF4",  "FF5",  "FF6",  "FF7",  "FF8",  "FF9", "YY",
                            "RR",    "MM",    "DD",   "DY",   "HH",   "MI",   "SS",   "FF",   "AM",  "PM"};

// The order of the tests matters: DAY and DY contain a Y and would pass for years if the year test
// came first. Whatever no test claims counts as a meridian, so a name added to kNames needs its
// own test here.
Kind KindOf(const QString& name)
{
    if (name == u"DY" || name == u"DAY")
        return Kind::DayName;
    if (name.contains(u'Y') || name.startsWith(u'R'))
        return Kind::Year;
    if (name == u"MM" || name.startsWith(QLatin1String("MON")))
        return Kind::Month;
    if (name == u"DD")
        return Kind::Day;
    if (name.startsWith(QLatin1String("HH")))
        return Kind::Hour;
    if (name == u"MI")
        return Kind::Minute;
    if (name == u"SS")
        return Kind::Second;
    if (name.startsWith(QLatin1String("FF")))
        return Kind::Fraction;
    return Kind::Meridian;
}

// FF3 reads up to three digits, and a bare FF up to nine.
int DigitsOf(const QString& name)
{
    if (name == u"SYYYY" || name == u"YYYY" || name == u"RRRR" || name == u"RR")
        return 4; // RR takes a whole year too
    if (name.startsWith(QLatin1String("FF")))
        return name.size() == 3 ? name[2].digitValue() : 9;
    return 2;
}

bool IsPunctuation(QChar c)
{
    return QStringLiteral(" -/,.;:").contains(c);
}

// The mask as elements; nothing when the server refuses it.
std::optional<std::vector<Element>> ParseMask(const QString& mask)
{
    std::vector<Element> out;
    QSet<Kind> seen;
    bool hour24 = false, meridian = false;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            out.push_back({Kind::Text, {}, 0, mask.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (IsPunctuation(c)) {
            qsizetype end = i;
            // A run of punctuation becomes one separator, so ", " in a mask is a single element.
            while (end < mask.size() && IsPunctuation(mask[end]))
                ++end;
            out.push_back({Kind::Separator, {}, 0, mask.mid(i, end - i)});
            i = end;
            continue;
        }
        const QString rest = mask.mid(i).toUpper();
        QString name;
        for (const QString& n : kNames)
            if (rest.startsWith(n)) {
                name = n;
                break;
            }
        if (name.isEmpty())
            return std::nullopt; // ORA-01821
        const Kind kind = KindOf(name);
        // Kinds are compared, not spellings, so YYYY with RR is refused just as YYYY twice is. Day
        // names may repeat, since they set no value.
        if (kind != Kind::DayName && seen.contains(kind))
            return std::nullopt; // ORA-01810 and its kin
        seen.insert(kind);
        hour24 = hour24 || name == u"HH24";
        meridian = meridian || kind == Kind::Meridian;
        out.push_back({kind, name, DigitsOf(name), {}});
        i += name.size();
    }
    // Checked after the loop because the meridian may stand before or after HH24.
    if (hour24 && meridian)
        return std::nullopt; // ORA-01818
    return out;
}

const QStringList kMonths = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

bool IsAlnum(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

// With 2026 as the current year, nearest is 2000, so 49 gives 2049 and 50 gives 1950. From 2050
// on, nearest is 2100 and the same inputs give 2149 and 2050.
int OracleRRYear(int twoDigits)
{
    // The century nearest the current year, its first half above and its second half below.
    const int nearest = (QDate::currentDate().year() + 50) / 100 * 100;
    return nearest + twoDigits - (twoDigits >= 50 ? 100 : 0);
}

bool OracleMaskAccepted(const QString& mask)
{
    return ParseMask(mask).has_value();
}

std::optional<QDateTime> ReadOracleDate(const QString& literal, const QString& mask)
{
    const auto elements = ParseMask(mask);
    if (!elements)
        return std::nullopt;
    const QDate today = QDate::currentDate();
    // Parts that are not read keep these values: the current year and month, the first day,
    // midnight.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    bool pm = false, twelve = false;
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < literal.size() && literal[at].isSpace())
            ++at;
    };
    for (const Element& e : *elements) {
        // Separators consume blanks themselves, and quoted text must match from the exact
        // position, so neither has blanks skipped for it.
        if (e.kind != Kind::Text && e.kind != Kind::Separator)
            skipBlanks();
        // "2024-05" under YYYY-MM-DD stops here after the month and gives 1 May 2024. The check
        // also makes literal[at] valid in the cases below.
        if (at >= literal.size())
            break; // the rest of the mask takes its defaults
        switch (e.kind) {
        case Kind::Text:
            if (literal.mid(at, e.text.size()).compare(e.text, Qt::CaseInsensitive) != 0)
                return std::nullopt;
            at += e.text.size();
            continue;
        case Kind::Separator: {
            const qsizetype start = at;
            // Any run of characters other than letters and digits will do, so "2024/05" fits
            // YYYY-MM. At least one is required.
            while (at < literal.size() && !IsAlnum(literal[at]))
                ++at;
            if (at == start)
                return std::nullopt;
            continue;
        }
        case Kind::Meridian: {
            const QString rest = literal.mid(at).toUpper();
            const bool dotted = e.name.contains(u'.');
            const QString am = dotted ? QStringLiteral("A.M.") : QStringLiteral("AM");
            const QString p = dotted ? QStringLiteral("P.M.") : QStringLiteral("PM");
            if (rest.startsWith(am))
                pm = false;
            else if (rest.startsWith(p))
                pm = true;
            else
                return std::nullopt;
            // Both spellings have the same length, so am.size() serves for PM too.
            at += am.size();
            continue;
        }
        case Kind::DayName: {
            // The name is read and not checked against the date, as a DY the server ignores.
            while (at < literal.size() && literal[at].isLetter())
                ++at;
            continue;
        }
        case Kind::Month:
            if (e.name != u"MM") {
                const QString rest = literal.mid(at).toUpper();
                int found = -1;
                for (int m = 0; m < 12 && found < 0; ++m) {
                    // MON takes just three letters: from "JUNE" it reads JUN and leaves the E,
                    // which the next separator or the end check refuses.
                    const QString name = e.name == u"MON" ? kMonths[m].left(3) : kMonths[m];
                    if (rest.startsWith(name)) {
                        found = m + 1;
                        at += name.size();
                    }
                }
                if (found < 0)
                    return std::nullopt;
                month = found;
                continue;
            }
            break;
        default: break;
        }
        // A number of at most the element's digits, a signed one for SYYYY.
        int sign = 1;
        if (e.name == u"SYYYY" && (literal[at] == u'-' || literal[at] == u'+')) {
            sign = literal[at] == u'-' ? -1 : 1;
            ++at;
        }
        const qsizetype start = at;
        // The digit limit is what splits unseparated input: "20240531" under YYYYMMDD reads as
        // 2024, 05 and 31. Fewer digits are accepted, so "5" is a valid month.
        while (at < literal.size() && at - start < e.digits && literal[at].isDigit())
            ++at;
        if (at == start)
            return std::nullopt;
        const QString digits = literal.mid(start, at - start);
        // At most nine digits arrive here, which fits an int.
        const int value = digits.toInt();
        switch (e.kind) {
        case Kind::Year:
            // YY stays in the current century, while RR picks the century only for one or two
            // digits; "1999" under RR is taken as it stands.
            if (e.name == u"YY")
                year = today.year() / 100 * 100 + value;
            else if (e.name == u"RR" && digits.size() <= 2)
                year = OracleRRYear(value);
            else
                year = sign * value;
            if (year == 0)
                return std::nullopt; // ORA-01841
            break;
        case Kind::Month:
            if (value < 1 || value > 12)
                return std::nullopt;
            month = value;
            break;
        // No range check here, because the valid days depend on a month that may be read later;
        // the QDate below decides.
        case Kind::Day: day = value; break;
        case Kind::Hour:
            if (e.name == u"HH24" ? value > 23 : value < 1 || value > 12)
                return std::nullopt;
            hour = value;
            // The conversion waits until the whole mask is read, since the meridian may come
            // first. Then 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
            twelve = e.name != u"HH24";
            break;
        case Kind::Minute:
            if (value > 59)
                return std::nullopt;
            minute = value;
            break;
        case Kind::Second:
            if (value > 59)
                return std::nullopt;
            second = value;
            break;
        // Padding then cutting gives milliseconds: "5" becomes "5000" and then 500, while "123456"
        // is cut to 123.
        case Kind::Fraction: msec = QString(digits + QStringLiteral("000")).left(3).toInt(); break;
        default: break;
        }
    }
    skipBlanks();
    if (at < literal.size())
        return std::nullopt; // ORA-01830
    // A 12-hour clock without a meridian reads as the morning.
    if (twelve)
        hour = hour % 12 + (pm ? 12 : 0);
    // Refuses days the month lacks, such as 31 under a month of 2. When the mask gives no month,
    // the outcome depends on the current one.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt; // ORA-01847 and its kin
    return QDateTime(date, QTime(hour, minute, second, msec));
}

// Gives one entry per matched call, in text order. A call matches only if its arguments are one or
// two quoted literals; others, such as one on a column, leave no entry, so positions count matched
// calls only.
std::vector<std::optional<QDateTime>> ReadOracleDateCalls(const QString& sql)
{
    static const QRegularExpression call(
        QStringLiteral("TO_(?:DATE|TIMESTAMP)\\(\\s*'((?:[^']|'')*)'\\s*(?:,\\s*'((?:[^']|'')*)'\\s*)?\\)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<std::optional<QDateTime>> out;
    for (auto it = call.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A missing mask and an empty one both have length zero here, and the call still takes its
        // place in the result.
        if (!m.capturedLength(2)) {
            out.push_back(std::nullopt);
            continue;
        }
        // The pattern keeps doubled quotes as written in the SQL, so they are reduced to single
        // ones before reading.
        out.push_back(ReadOracleDate(m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")),
                                     m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"))));
    }
    return out;
}

} // namespace zqtest
