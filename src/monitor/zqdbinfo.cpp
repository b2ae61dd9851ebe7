/*
 * Turns database figures into panel text and colour marks, and dialog input into Oracle
 * statements. The functions keep no state between calls, and the statement builders only return
 * text for the caller to run. HitRatio can yield not-a-number or an infinity, and both RatioMark
 * and FormatRatio are written to take these. ParameterChangeText and ParameterSetSQL are tied by a
 * shared word, so they have to change together. FindAlertLog alone looks at the disk.
 */
#include "monitor/zqdbinfo.h"

#include "core/zqsub.h"
#include "frames/zqstoragesql.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

// Working in double keeps the product from overflowing 64 bits, and lets zero requests give a
// special value instead of an integer division by zero.
double HitRatio(qint64 requests, qint64 misses)
{
    // 100 - share, so that 8 misses in 1000 give 99.2 exactly, as the thresholds are written.
    return 100.0 - double(misses) * 100.0 / double(requests);
}

// The three cache panels want a high value, the last two a low one. The limits belong to the
// better mark: for the library cache 99.2 is normal, 99 is yellow and 98.9 is red.
TRatioMark RatioMark(TRatioPanel panel, double value)
{
    // Comparisons with not-a-number are all false: it falls through to red.
    switch (panel) {
    case TRatioPanel::LibraryCache:
        return value >= 99.2 ? TRatioMark::Normal : value >= 99 ? TRatioMark::Yellow : TRatioMark::Red;
    case TRatioPanel::DictionaryCache:
        return value >= 90 ? TRatioMark::Normal : value >= 85 ? TRatioMark::Yellow : TRatioMark::Red;
    case TRatioPanel::BufferCache:
        return value >= 90 ? TRatioMark::Normal : value >= 80 ? TRatioMark::Yellow : TRatioMark::Red;
    case TRatioPanel::SharedPoolFree:
        return value <= 15 ? TRatioMark::Normal : value <= 30 ? TRatioMark::Yellow : TRatioMark::Red;
    case TRatioPanel::RedoRetries:
        return value <= 0 ? TRatioMark::Normal : value <= 100 ? TRatioMark::Yellow : TRatioMark::Red;
    }
    return TRatioMark::Red;
}

QString FormatRatio(double percent)
{
    // The special values are spelled out here, so they do not depend on how the number formatting
    // writes them. FormatCount reuses these texts.
    if (std::isnan(percent))
        return QStringLiteral("NAN%");
    if (std::isinf(percent))
        return percent > 0 ? QStringLiteral("INF%") : QStringLiteral("-INF%");
    return QString::asprintf("%3.2f", percent) + QLatin1Char('%');
}

QString FormatCount(double value, int decimals)
{
    // Drops the "%" that FormatRatio adds, so "NAN%" becomes "NAN" padded to 12.
    if (!std::isfinite(value))
        return FormatRatio(value).chopped(1).rightJustified(12);
    // The default rounding: half to even.
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(value * scale) / scale;
    // The sign is left off until the commas are in, so that it is not counted as a digit.
    QString digits = QString::number(std::fabs(rounded), 'f', decimals);
    const qsizetype point = decimals > 0 ? digits.indexOf(QLatin1Char('.')) : digits.size();
    // Works from the right so that earlier positions stay valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567. Stopping at 0 keeps 123 from starting with a comma.
    for (qsizetype i = point - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // Tests the rounded value, so -0.4 without decimals shows as 0 and not as -0.
    if (rounded < 0)
        digits.prepend(QLatin1Char('-'));
    return digits.rightJustified(12);
}

QString FormatMegabytes(double bytes)
{
    return FormatCount(bytes / 1048576.0);
}

QString FormatFreeMegabytes(double bytes)
{
    // Six decimals, padded to 10 before the unit: 1572864 bytes give "  1.500000 MB".
    return QString::asprintf("%10f", bytes / 1048576.0) + QStringLiteral(" MB");
}

// Each statement ends in "= ", because MemorySetSQL puts the value straight after it.
const TMemorySetting kMemorySettings[5] = {
    {"shared_pool_size", "ALTER SYSTEM SET SHARED_POOL_SIZE = "},
    {"db_cache_size", "ALTER SYSTEM SET DB_CACHE_SIZE = "},
    {"large_pool_size", "ALTER SYSTEM SET LARGE_POOL_SIZE = "},
    {"java_pool_size", "ALTER SYSTEM SET JAVA_POOL_SIZE = "},
    {"pga_aggregate_target", "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = "},
};

// The unit has to match exactly; anything but "MB" or "KB" counts as bytes. 64 with "MB" gives
// 67108864.
qint64 SizeInBytes(qint64 value, const QString& unit)
{
    if (unit == QLatin1String("MB"))
        return value * 1048576;
    if (unit == QLatin1String("KB"))
        return value * 1024;
    return value;
}

QString MemorySetSQL(const TMemorySetting& setting, const QString& value, const QString& unit)
{
    return QLatin1String(setting.Statement) + value.trimmed() + UnitSuffix(unit);
}

// ParameterSetSQL recognises a deferred parameter by the text returned here, so a new wording has
// to be made in both. An unknown value gives an empty text.
QString ParameterChangeText(const QString& issysModifiable)
{
    if (issysModifiable == QLatin1String("IMMEDIATE"))
        return QStringLiteral("可");
    if (issysModifiable == QLatin1String("DEFERRED"))
        return QStringLiteral("延迟");
    if (issysModifiable == QLatin1String("FALSE"))
        return QStringLiteral("不可");
    return {};
}

QString ParameterSetSQL(const QString& name, const QString& value, const QString& type, const QString& changeText)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    // A copy, because replace changes the string in place. A plain name is upper-cased, while a
    // quoted one keeps its letter case and has its inner quotes doubled.
    QString inner = name;
    const QString target = plain.match(name).hasMatch()
                               ? name.toUpper()
                               : QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // open_cursors with value 500 and a type other than "2" gives ALTER SYSTEM SET
    // OPEN_CURSORS=500.
    QString sql = QStringLiteral("ALTER SYSTEM SET ") + target + QLatin1Char('=') +
                  (type == QLatin1String("2") ? QuoteSingle(value) : value);
    if (changeText == QStringLiteral("延迟"))
        sql += QStringLiteral(" DEFERRED");
    return sql;
}

QString ParameterCopyLine(const QString& number, const QString& name, const QString& value,
                          const QString& changeText)
{
    return QStringList{number, name, value, changeText}.join(QLatin1Char('\t'));
}

bool ParameterMatches(const QString& name, const QString& find)
{
    return find.isEmpty() || name.toUpper().contains(find.toUpper());
}

// Oracle's syntax wants THREAD before GROUP, and both before the file. Without GROUP, Oracle picks
// the number itself.
QString AddLogGroupSQL(const TRedoGroupSpec& spec)
{
    QString sql = QStringLiteral("ALTER DATABASE ADD LOGFILE");
    if (!spec.Thread.trimmed().isEmpty())
        sql += QStringLiteral(" THREAD ") + spec.Thread.trimmed();
    if (!spec.Group.trimmed().isEmpty())
        sql += QStringLiteral(" GROUP ") + spec.Group.trimmed();
    sql += QLatin1Char(' ') + QuoteSingle(spec.FileName) + QStringLiteral(" SIZE ") + spec.Size.trimmed() +
           UnitSuffix(spec.Unit);
    if (spec.Reuse)
        sql += QStringLiteral(" REUSE");
    return sql;
}

QString AddLogMemberSQL(const QString& fileName, int group)
{
    return QStringLiteral("ALTER DATABASE ADD LOGFILE MEMBER ") + QuoteSingle(fileName) +
           QStringLiteral(" TO GROUP ") + QString::number(group);
}

QString DropLogGroupSQL(int group)
{
    return QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP ") + QString::number(group);
}

QString DropLogMemberSQL(const QString& member)
{
    return QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER ") + QuoteSingle(member);
}

const QString kSwitchLogFileSQL = QStringLiteral("ALTER SYSTEM SWITCH LOGFILE");

int LogGroupNumber(const QString& text)
{
    bool ok = false;
    const int group = text.trimmed().toInt(&ok);
    // " 3 " gives 3; an empty text, one with other words in it or a number too large for int gives
    // 1.
    return ok ? group : 1;
}

QString AdviceCount(qint64 value)
{
    return QString::asprintf("%12lld", static_cast<long long>(value));
}

QString AdviceFactor(double value)
{
    return QString::asprintf("%10.4f", value);
}

QString AdviceHitRatio(qint64 hits, qint64 pins)
{
    if (pins == 0)
        return {};
    // 950 hits in 1000 pins give "   95.0000".
    return AdviceFactor(double(hits) / double(pins) * 100.0);
}

bool IsCurrentFactor(const QString& cell)
{
    // The exact comparison works on the cell's text: AdviceFactor writes 1.00004 as "1.0000",
    // which reads back as exactly 1.
    return StrToFloatOrDefault(cell.trimmed(), 0) == 1.0;
}

qint64 WholeMegabytes(qint64 bytes)
{
    return bytes / 1048576;
}

QString FindAlertLog(const QString& folder, const QString& sid)
{
    const QDir dir = folder.isEmpty() ? QDir::current() : QDir(folder);
    const QStringList logs =
        dir.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (logs.isEmpty())
        return {};
    // With sid "orcl" a file named ALERT_ORCL.LOG is found, and its name is returned as it stands
    // on disk.
    if (!sid.isEmpty()) {
        const QString wanted = QStringLiteral("alert_") + sid + QStringLiteral(".log");
        for (const QString& name : logs)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    }
    return dir.filePath(logs.first());
}
