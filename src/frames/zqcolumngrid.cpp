#include "frames/zqcolumngrid.h"

#include "controls/zqgrid.h"
#include "core/zqclient.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QStringDecoder>

namespace {

QString Field(TADQuery* q, int i)
{
    return q->Fields(i)->AsString();
}

} // namespace

QString DecodeLong(const QVariant& value, qint64 clientVersion)
{
    if (value.isNull())
        return QString();
    if (clientVersion < 1000000000 && value.typeId() == QMetaType::QByteArray) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(value.toByteArray());
    }
    return value.toString();
}

bool HasTypeOwner(const QVariant& typeOwner)
{
    return !typeOwner.isNull() && !TrimBlanks(typeOwner.toString()).isEmpty();
}

QString DefaultCellText(const QString& dataDefault)
{
    const QString text = dataDefault.trimmed();
    return text == u"NULL" ? QString() : text;
}

int ReadColumnGrid(TzqStringGrid* grid, TADQuery* query, const std::function<QString(const QString&)>& typePrefix,
                   bool& nested)
{
    int row = 1;
    for (; !query->Eof(); query->Next(), ++row) {
        auto value = [query](int i) { return query->Fields(i)->Value(); };
        const QVariant typeOwner = value(2);
        const bool userType = HasTypeOwner(typeOwner);
        if (userType)
            nested = true;
        const QString type = Field(query, 11) == u"YES"
                                 ? QStringLiteral("VIRTUAL")
                                 : (userType ? typePrefix(typeOwner.toString()) : QString()) + Field(query, 1);
        grid->SetCells(0, row, Field(query, 0));
        grid->SetCells(1, row, type);
        grid->SetCells(2, row, DataTypeSizeText(type, value(3), value(4), value(5), value(9), Field(query, 10)));
        grid->SetCells(3, row, Field(query, 6));
        grid->SetCells(4, row, DefaultCellText(DecodeLong(value(7), OciClientVersion)));
        grid->SetCells(5, row, Field(query, 8));
        grid->SetObjects(0, row, row);
    }
    return row;
}
