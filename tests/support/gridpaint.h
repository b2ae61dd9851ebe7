#pragma once
// What a data grid shows of its titles and values, read from what it paints: a text that reaches
// past the cell it is drawn in is cut off on the screen.

#include "controls/zqdbgrid.h"
#include "controls/zqdbgridcols.h"
#include "support/pagetext.h"

#include <QHeaderView>
#include <algorithm>
#include <gtest/gtest.h>

namespace zqtest {

// The captions of the grid's titles that are not painted whole inside their title cells
// (underscores and descenders included).
inline QStringList TitlesNotWhole(TzqCustomDBGrid* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const QList<DrawnText> drawn = PaintedTexts(header);
    QStringList faults;
    const std::vector<TColumn*>& columns = grid->VisibleColumns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const QString caption = columns[size_t(i)]->Title()->Caption();
        const QRectF cell(header->sectionViewportPosition(i), 0, header->sectionSize(i), header->height());
        const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnText& t) { return cell.contains(t.at); });
        if (it == drawn.end() || it->text != caption || it->CutOff(cell))
            faults << caption;
    }
    return faults;
}

// Whether the cell of a record (0-based) and a data column shows value whole, or cut at its end
// with the cut mark: what shows is the text painted last over the cell (a draw hook paints over
// the grid's own text).
inline ::testing::AssertionResult ShowsWholeOrMarked(TzqCustomDBGrid* grid, int record, int dataCol, const QString& value)
{
    const QRectF cell = grid->GetCellRect(dataCol + grid->IndicatorOffset(), record + grid->TitleOffset());
    const QList<DrawnText> drawn = PaintedTexts(grid->viewport());
    const auto last = std::find_if(drawn.rbegin(), drawn.rend(), [&](const DrawnText& t) { return cell.intersects(t.ink); });
    if (last == drawn.rend())
        return ::testing::AssertionFailure() << "nothing shows";
    const QChar mark(0x2026);
    if (last->CutOff(cell))
        return ::testing::AssertionFailure() << "\"" << last->text.toStdString() << "\" reaches past its cell";
    if (last->text != value && !(last->text.endsWith(mark) && value.startsWith(last->text.chopped(1))))
        return ::testing::AssertionFailure() << "\"" << last->text.toStdString() << "\" shows";
    return ::testing::AssertionSuccess() << "\"" << last->text.toStdString() << "\" shows";
}

} // namespace zqtest
