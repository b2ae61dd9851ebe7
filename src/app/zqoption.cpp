/*
 * Copies the general options between the registry and zqOption. LoadOption dereferences
 * AppRegistry and builds the default temp folder from DataFolder, so both must be set before it
 * runs. SaveOption writes back what memory holds.
 */
#include "app/zqoption.h"

#include "app/zqreg.h"
#include "app/zqsub.h"

TzqOption zqOption;
TFormatOption FormatOption;

namespace {

// Both replacements ignore case, so the default HH:mm:ss becomes hh24:mi:ss.
QString TimeToOracle(QString format)
{
    format.replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive);
    format.replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
    return format;
}

// Formats cannot sensibly be empty: an empty stored value reads as the default.
QString GetFormat(const TzqRegistry& reg, const QString& name, const QString& defaultValue)
{
    const QString v = reg.GetString(name, defaultValue);
    return v.isEmpty() ? defaultValue : v;
}

} // namespace

void LoadOption()
{
    TzqRegistry& reg = *AppRegistry;
    reg.OpenKey(kRegRoot, true);
    // A missing version reads as 0 and counts as old; storing the new number keeps the next start
    // from deleting the GUI key again.
    if (reg.GetInteger(QStringLiteral("Version"), 0) < kSettingsVersion) {
        reg.DeleteKey(kRegRoot + QStringLiteral("\\GUI"));
        reg.WriteInteger(QStringLiteral("Version"), kSettingsVersion);
    }
    zqOption.DateFormat = GetFormat(reg, QStringLiteral("DateFormat"), QStringLiteral("yyyy/MM/dd"));
    zqOption.TimeDelphi = GetFormat(reg, QStringLiteral("TimeFormat"), QStringLiteral("HH:mm:ss"));
    zqOption.TimeOracle = TimeToOracle(zqOption.TimeDelphi);
    zqOption.OracleHome = reg.GetString(QStringLiteral("OracleHome"), QString());
    // The stored name differs from the field's; SaveOption must spell it the same way or the
    // setting is lost.
    zqOption.UseLowerName = reg.GetBool(QStringLiteral("UserLowerName"), false);
    zqOption.TempDir = GetFormat(reg, QStringLiteral("TempDir"), DataFolder + QStringLiteral("temp/"));
    zqOption.ExcelExt = reg.GetString(QStringLiteral("ExcelExt"), QString());
    reg.CloseKey();
}

void SaveOption()
{
    TzqRegistry& reg = *AppRegistry;
    // When the key cannot be opened nothing is written, and the caller is not told.
    if (!reg.OpenKey(kRegRoot, true))
        return;
    reg.WriteString(QStringLiteral("DateFormat"), zqOption.DateFormat);
    reg.WriteString(QStringLiteral("TimeFormat"), zqOption.TimeDelphi);
    reg.WriteString(QStringLiteral("OracleHome"), zqOption.OracleHome);
    reg.WriteBool(QStringLiteral("UserLowerName"), zqOption.UseLowerName);
    reg.WriteString(QStringLiteral("TempDir"), zqOption.TempDir);
    reg.CloseKey();
}
