/*
 * Builds the definition page's comment row and column grid, and turns a column query into grid
 * rows. ReadColumnCells walks the open query from its current row and passes the raw values
 * through HasTypeOwner, DecodeLong and DefaultCellText into TColumnRow records; FillColumnGrid
 * then writes these into a grid laid out as NewColumnGrid does. The column order of the grid is
 * fixed in both of those functions, so a change to one needs the same change to the other.
 */
#include "frames/zqcolumngrid.h"

#include "controls/zqgrid.h"
#include "core/zqclient.h"
#include "core/zqrunner.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "frames/fmemo.h"
#include "platform/zqdb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QStringDecoder>

namespace {

QString Field(TADQuery* q, int i)
{
    return q->Fields(i)->AsString();
}

} // namespace

// The layout and widgets are children of tab or of the panel, so Qt frees them with it and the
// returned pointers own nothing.
TColumnPageTop NewColumnPageTop(QWidget* tab, const QMargins& margins,
                                const std::function<void(QWidget* panel, QHBoxLayout* row)>& lead)
{
    TColumnPageTop top;
    top.Page = new QVBoxLayout(tab);
    top.Page->setContentsMargins(0, 0, 0, 0);
    top.Page->setSpacing(0);
    top.Panel = new QWidget(tab);
    top.Panel->setObjectName(QStringLiteral("pnlFieldTop"));
    auto* row = new QHBoxLayout(top.Panel);
    row->setContentsMargins(margins);
    if (lead)
        lead(top.Panel, row);
    row->addWidget(new QLabel(QStringLiteral("注释"), top.Panel));
    top.Comment = new TzqStrEdit(top.Panel);
    top.Comment->setObjectName(QStringLiteral("txtComment"));
    row->addWidget(top.Comment, 1);
    top.Page->addWidget(top.Panel);
    return top;
}

TzqStringGrid* NewColumnGrid(QWidget* parent, int commentWidth)
{
    auto* grid = new TzqStringGrid(parent);
    grid->setObjectName(QStringLiteral("grdColumn"));
    grid->SetColCount(6);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    grid->SetHeader({QStringLiteral("项目名"), QStringLiteral("类型"), QStringLiteral("长度"), QStringLiteral("必须"),
                     QStringLiteral("缺省值"), QStringLiteral("注释")});
    const int widths[] = {180, 100, 100, 60, 100, commentWidth};
    for (int col = 0; col < 6; ++col)
        grid->SetColWidths(col, widths[col]);
    grid->SetDefaultRowHeight(18);
    grid->SetOptions(goTabs | goColSizing);
    grid->SetGridMode(geAccess);
    grid->SetEditStyles(5, geEllipsis);
    return grid;
}

std::optional<QString> MemoCellText(TzqStringGrid* grid, int col, int row)
{
    QString text = grid->Cells(col, row);
    // The dialog edits the local copy, and the grid itself stays unchanged; storing the returned
    // text is left to the caller.
    if (TfrmMemo::ShowWindow(text) != 1 || text == grid->Cells(col, row))
        return std::nullopt;
    return text;
}

QString DecodeLong(const QVariant& value, qint64 clientVersion)
{
    if (value.isNull())
        return QString();
    // Both conditions must hold: the bytes 00 4E 00 55 from an old client become "NU", while text
    // from that same client falls through to toString.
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
    // The comparison comes after trimming and is case-sensitive, so "NULL" followed by a line
    // break gives an empty cell, but "null" and a quoted 'NULL' are kept.
    const QString text = dataDefault.trimmed();
    return text == u"NULL" ? QString() : text;
}

QList<TColumnRow> ReadColumnCells(TADQuery* query, const std::function<QString(const QString&)>& typePrefix,
                                    bool& nested)
{
    QList<TColumnRow> columns;
    for (int position = 1; !query->Eof(); query->Next(), ++position) {
        auto value = [query](int i) { return query->Fields(i)->Value(); };
        const QVariant typeOwner = value(2);
        const bool userType = HasTypeOwner(typeOwner);
        // The flag is only ever raised here, so the caller must set it to false before the call.
        if (userType)
            nested = true;
        // VIRTUAL replaces both prefix and type name, and it is also what DataTypeSizeText
        // receives. A virtual column with a type owner still raises nested.
        const QString type = Field(query, 11) == u"YES"
                                 ? QStringLiteral("VIRTUAL")
                                 : (userType ? typePrefix(typeOwner.toString()) : QString()) + Field(query, 1);
        columns.append({Field(query, 0), type,
                        DataTypeSizeText(type, value(3), value(4), value(5), value(9), Field(query, 10)),
                        Field(query, 6), DefaultCellText(DecodeLong(value(7), OciClientVersion)), Field(query, 8),
                        position});
    }
    return columns;
}

int FillColumnGrid(TzqStringGrid* grid, const QList<TColumnRow>& columns)
{
    // Row 0 is the header. Three columns fill rows 1 to 3 and return 4; an empty list returns 1.
    // The row count is not set here.
    int row = 1;
    for (const TColumnRow& c : columns) {
        const QString cells[] = {c.Name, c.Type, c.Size, c.NotNull, c.Default, c.Comment};
        for (int col = 0; col < 6; ++col)
            grid->SetCells(col, row, cells[col]);
        // The tag sits on the cell in column 0 of the column's own row.
        grid->SetObjects(0, row, c.Position);
        ++row;
    }
    return row;
}
