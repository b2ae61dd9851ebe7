#include "core/zqdatetime.h"

#include "core/zqsub.h"
#include "platform/zqdataset.h"

#include <QLocale>
#include <QRegularExpression>

TFormatSettings FormatSettings;

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads a format of the program and writes it in Qt's notation or as an Oracle format mask.
class Converter {
public:
    enum TTarget { tgQt, tgOracle };

    Converter(TTarget target, const QString& format) : target_(target)
    {
        // Oracle's hours follow the clock the whole format names.
        static const QRegularExpression ampm(QStringLiteral("am/pm|a/p|ampm"), QRegularExpression::CaseInsensitiveOption);
        twelve_ = target == tgOracle && format.contains(ampm);
    }

    QString run(const QString& format, int depth)
    {
        int i = 0;
        while (i < format.size()) {
            const QChar c = format[i];
            if (c == u'\'' || c == u'"') {
                const qsizetype end = format.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? format.size() : end;
                literal_ += format.mid(i + 1, stop - i - 1);
                i = int(stop) + 1;
                continue;
            }
            if (!isAsciiLetter(c)) {
                literal_ += c;
                ++i;
                continue;
            }
            if (c.toUpper() == u'A' && ampm(format, i))
                continue;
            int count = 1;
            while (i + count < format.size() && format[i + count].toUpper() == c.toUpper())
                ++count;
            specifier(format.mid(i, count), depth);
            i += count;
        }
        return depth == 0 ? finish() : QString();
    }

private:
    // am/pm, a/p and ampm: a 12-hour clock, upper case when the format's letter is.
    bool ampm(const QString& format, int& i)
    {
        const bool upper = format[i].isUpper();
        for (const char* word : {"am/pm", "a/p", "ampm"}) {
            const QLatin1String w(word);
            if (format.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
                put(target_ == tgOracle ? QStringLiteral("AM") : upper ? QStringLiteral("AP") : QStringLiteral("ap"));
                last_ = 'A';
                i += int(w.size());
                return true;
            }
        }
        return false;
    }

    void specifier(const QString& letters, int depth)
    {
        char token = letters[0].toUpper().toLatin1();
        const int count = int(letters.size());
        // An m right after an h counts minutes, not months.
        if (token == 'M' && last_ == 'H')
            token = 'N';
        last_ = token;
        switch (token) {
        case 'D':
            if (count <= 4)
                put(target_ == tgOracle ? oracleDay(letters) : QString(count, u'd'));
            else
                nested(count == 5 ? FormatSettings.ShortDateFormat : FormatSettings.LongDateFormat, depth);
            break;
        case 'T':
            nested(count == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, depth);
            break;
        case 'C':
            nested(FormatSettings.ShortDateFormat, depth);
            literal_ += u' ';
            nested(FormatSettings.LongTimeFormat, depth);
            break;
        case 'Y':
        case 'M':
        case 'N':
        case 'H':
        case 'S':
        case 'Z': put(target_ == tgOracle ? oracle(token, letters) : qt(token, count)); break;
        default: literal_ += letters; break;
        }
    }

    static QString qt(char token, int count)
    {
        switch (token) {
        case 'Y': return count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        case 'M': return QString(std::min(count, 4), u'M');
        case 'N': return count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
        case 'H': return count == 1 ? QStringLiteral("h") : QStringLiteral("hh");
        case 'S': return count == 1 ? QStringLiteral("s") : QStringLiteral("ss");
        // Qt's single z drops trailing zeros, which reads as another value: always three digits.
        default: return QStringLiteral("zzz");
        }
    }

    // Oracle reads a shorter number into a two-letter element, so one letter becomes two; letters
    // Oracle reads alike are kept as written.
    QString oracle(char token, const QString& letters) const
    {
        const int count = int(letters.size());
        switch (token) {
        case 'Y': return count <= 2 ? QStringLiteral("RR") : count == 4 ? letters : QStringLiteral("yyyy");
        case 'M':
            return count == 2   ? letters
                   : count == 1 ? QStringLiteral("MM")
                   : count == 3 ? QStringLiteral("MON")
                                : QStringLiteral("MONTH");
        case 'N': return QStringLiteral("mi");
        case 'H': return twelve_ ? QStringLiteral("hh") : QStringLiteral("hh24");
        case 'S': return count == 2 ? letters : QStringLiteral("ss");
        // A DATE holds no fraction of a second.
        default: return QString();
        }
    }

    static QString oracleDay(const QString& letters)
    {
        switch (letters.size()) {
        case 1: return QStringLiteral("dd");
        case 2: return letters;
        case 3: return QStringLiteral("DY");
        default: return QStringLiteral("DAY");
        }
    }

    // A settings format inside a format. Only one level: inside a settings format the specifiers
    // that name settings formats give nothing, so a format that names itself cannot loop.
    void nested(const QString& format, int depth)
    {
        if (depth == 0)
            run(format, 1);
    }

    void put(const QString& specifier)
    {
        flushLiteral();
        out_ += specifier;
    }

    // Literal text goes into one quoted run: two runs side by side would read as a quote. Oracle
    // takes punctuation and blanks as they are and any other text in double quotes.
    void flushLiteral()
    {
        if (literal_.isEmpty())
            return;
        if (target_ == tgOracle) {
            static const QString punctuation = QStringLiteral(" /-,.;:");
            bool plain = true;
            for (QChar c : literal_)
                plain = plain && punctuation.contains(c);
            out_ += plain ? literal_ : u'"' + QString(literal_).remove(u'"') + u'"';
            literal_.clear();
            return;
        }
        bool needsQuotes = false;
        for (QChar c : literal_)
            needsQuotes = needsQuotes || isAsciiLetter(c) || c == u'\'';
        if (needsQuotes)
            out_ += u'\'' + QString(literal_).replace(u'\'', QStringLiteral("''")) + u'\'';
        else
            out_ += literal_;
        literal_.clear();
    }

    QString finish()
    {
        flushLiteral();
        return out_;
    }

    TTarget target_;
    QString out_;
    QString literal_;
    char last_ = 0;
    bool twelve_ = false;
};

} // namespace

QString QtDateTimeFormat(const QString& format)
{
    return Converter(Converter::tgQt, format).run(format, 0);
}

QString DateTimeToStr(const QDateTime& value)
{
    QString format = FormatSettings.ShortDateFormat;
    if (value.time() != QTime(0, 0))
        format += u' ' + FormatSettings.LongTimeFormat;
    return QLocale().toString(value, QtDateTimeFormat(format));
}

bool TryStrToDateTime(const QString& text, QDateTime& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Qt reads "d" as one or two digits, "dd" as exactly two: the relaxed form takes both.
    static const QRegularExpression doubled(QStringLiteral("(d|M|h|H|m|s)\\1(?!\\1)"));
    const QString date = QtDateTimeFormat(FormatSettings.ShortDateFormat);
    QStringList formats;
    for (const QString& time : {FormatSettings.LongTimeFormat, FormatSettings.ShortTimeFormat})
        if (!time.isEmpty())
            formats << date + u' ' + QtDateTimeFormat(time);
    formats << date;
    for (const QString& f : std::as_const(formats)) {
        for (const QString& format : {f, QString(f).replace(doubled, QStringLiteral("\\1"))}) {
            const QDateTime v = DateTimeFromText(t, format);
            if (v.isValid()) {
                value = v;
                return true;
            }
        }
    }
    return false;
}

QString OracleDateMask(const QString& format)
{
    return Converter(Converter::tgOracle, format).run(format, 0);
}

const QString kSqlDateMask = QStringLiteral("SYYYY-MM-DD HH24:MI:SS");

QString SqlDateText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString OracleDateSQL(const QDateTime& value)
{
    return QStringLiteral("TO_DATE(") + QuoteSingle(SqlDateText(value)) + QStringLiteral(", ") +
           QuoteSingle(kSqlDateMask) + QLatin1Char(')');
}

QString NotADateMessage(const QString& text, const QString& field)
{
    return QStringLiteral("“") + text + QStringLiteral("”不是日期。\r\n请按“") + FormatSettings.ShortDateFormat + u' ' +
           FormatSettings.LongTimeFormat + QStringLiteral("”的格式输入") + field + QStringLiteral("。");
}

QString TypedDateSQL(const QString& text, const QString& field)
{
    QDateTime value;
    if (!TryStrToDateTime(text, value))
        throw EzqError(NotADateMessage(text.trimmed(), field));
    return OracleDateSQL(value);
}
