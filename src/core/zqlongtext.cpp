/*
 * Reads a LONG dictionary field as text: null gives an empty string, and client version and
 * storage together decide on decoding.
 */
#include "core/zqlongtext.h"

#include "platform/dbdriver.h"
#include "platform/zqdataset.h"

#include <QStringDecoder>

QString DictionaryLongText(const TField* field, qint64 clientVersion)
{
    if (field->IsNull())
        return QString();
    if (clientVersion < 1000000000 && zq::StorageOf(field->DataType()) == zq::Storage::Bytes)
        return QStringDecoder(QStringConverter::Utf16BE).decode(field->AsBytes());
    return field->AsString();
}
