/*
 * Translates what a server reports into the terms the data-access layer works with: error numbers
 * into exceptions, and column descriptions into field types. A column goes through FieldTypeOf
 * first, and the field type then goes through StorageOf to find how the record store keeps its
 * values. The two must be changed together, as a field type that StorageOf does not list is stored
 * as text.
 */
#include "platform/dbdriver.h"


EOCINativeException::EOCINativeException(int errorCode, const QString& message)
    : EDatabaseError(message), code_(errorCode)
{
}

void RaiseOracleError(int errorCode, const QString& text)
{
    if (text.startsWith(QLatin1String("ORA-")))
        throw EOCINativeException(errorCode, text);
    // The number is filled up to five digits with zeros, so 942 gives "ORA-00942: " before the
    // text.
    throw EOCINativeException(
        errorCode, QStringLiteral("ORA-%1: %2").arg(errorCode, 5, 10, QLatin1Char('0')).arg(text));
}

bool IsConnectionLost(int errorCode)
{
    switch (errorCode) {
    case 28:    // your session has been killed
    case 1012:  // not logged on
    case 2396:  // exceeded maximum idle time
    case 3113:  // end-of-file on communication channel
    case 3114:  // not connected to ORACLE
    case 3135:  // connection lost contact
    case 12537: // TNS:connection closed
        return true;
    default: return false;
    }
}

namespace zq {

TFieldType FieldTypeOf(const ColumnDesc& c)
{
    const QString& t = c.oracleType;
    if (t == QLatin1String("VARCHAR2") || t == QLatin1String("VARCHAR"))
        return ftString;
    if (t == QLatin1String("NVARCHAR2"))
        return ftWideString;
    if (t == QLatin1String("CHAR"))
        return ftFixedChar;
    if (t == QLatin1String("NCHAR"))
        return ftFixedWideChar;
    if (t == QLatin1String("NUMBER")) {
        // NUMBER(9) fits an int and NUMBER(18) a 64-bit integer, while NUMBER(19) could overflow
        // one and goes to ftBCD. A plain NUMBER has precision 0 and so stays ftBCD too, as it may
        // hold fractions.
        if (c.precision > 0 && c.scale == 0)
            return c.precision <= 9 ? ftInteger : c.precision <= 18 ? ftLargeint : ftBCD;
        return ftBCD;
    }
    if (t == QLatin1String("FLOAT") || t == QLatin1String("BINARY_FLOAT") || t == QLatin1String("BINARY_DOUBLE"))
        return ftFloat;
    if (t == QLatin1String("DATE"))
        return ftDateTime;
    // A prefix test, because the name may go on, as in "TIMESTAMP WITH TIME ZONE".
    if (t.startsWith(QLatin1String("TIMESTAMP")))
        return ftTimeStamp;
    if (t == QLatin1String("RAW"))
        return ftVarBytes;
    if (t == QLatin1String("LONG"))
        return ftMemo;
    if (t == QLatin1String("LONG RAW") || t == QLatin1String("BFILE"))
        return ftBlob;
    if (t == QLatin1String("CLOB") || t == QLatin1String("NCLOB"))
        return ftOraClob;
    if (t == QLatin1String("BLOB"))
        return ftOraBlob;
    if (t == QLatin1String("REF CURSOR"))
        return ftCursor;
    return ftString; // ROWID, INTERVAL and the rest arrive as their text
}

Storage StorageOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord: return Storage::Int;
    case ftFloat:
    case ftCurrency: return Storage::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return Storage::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob: return Storage::Bytes;
    // ftBCD ends here with the texts and CLOBs: its digits are kept as text, since a double would
    // round them.
    default: return Storage::Text;
    }
}

} // namespace zq
