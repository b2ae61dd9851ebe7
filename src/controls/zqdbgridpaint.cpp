// The painting of the data grids' cells and indicator.
#include "controls/zqdbgrid.h"

#include "controls/zqdbgridpriv.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QColor qcolor(TColor c)
{
    return ColorToQColor(c);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Painting

bool TzqCustomDBGrid::HighlightCell(int dataCol, int row) const
{
    if ((FOptions & dgMultiSelect) && FDataLink.Active()) {
        const TDataSet* ds = DataSet();
        // With multi-select the bookmarks alone decide, so an empty list highlights nothing, not
        // even the current row. A row past the last record has no bookmark to look up.
        if (row >= ds->RecordCount() || FBookmarks.Count() == 0)
            return false;
        int i;
        if (!FBookmarks.Find(ds->BookmarkAt(row), i))
            return false;
        // The column range may have been drawn in either direction: start 5 and end 2 highlight
        // columns 2 to 5, as start 2 and end 5 would.
        return CopyWhole() || (dataCol >= std::min(FColStart, FColEnd) && dataCol <= std::max(FColStart, FColEnd));
    }
    // Without multi-select the current cell (the current row with row select) is the selection.
    const TDataSet* ds = DataSet();
    // RecNo counts from 1 and grid rows from 0, so record 1 is row 0.
    if (!ds || !ds->Active() || row != ds->RecNo() - 1)
        return false;
    if (!(FOptions & dgRowSelect) && dataCol != SelectedIndex())
        return false;
    // Focus in the cell editor counts as focus in the grid, or the highlight would vanish on
    // editing. While updates are locked, only a row-select highlight stays.
    return ((FOptions & dgAlwaysShowSelection) || hasFocus() || FEditor.HasFocus()) &&
           (FUpdateLock == 0 || (FOptions & dgRowSelect));
}

void TzqCustomDBGrid::WriteText(QPainter* painter, const QRect& rect, const QString& text, TAlignment alignment) const
{
    // The margins are 2 pixels left and top and 3 right: a cell of 80 by 20 leaves 75 by 18 for
    // the text.
    QRect r = rect.adjusted(2, 2, -3, 0);
    r.setHeight(rect.height() - 2);
    // A text too wide for its cell is cut at its end with an elision mark, measured as it shows:
    // letters of many scripts are wider than the digits a column's width is reckoned in, and
    // without the mark a cut word reads as whole, a cut number as another one.
    QString shown = text;
    if (painter->fontMetrics().horizontalAdvance(text) > r.width()) {
        shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
        // In a very narrow cell the elided text may come back empty; the mark is then drawn by
        // itself, so that the cell does not look like an empty value.
        if (shown.isEmpty())
            shown = QString(QChar(0x2026));
    }
    painter->drawText(r, int(zqdbgrid::qalign(alignment) | Qt::AlignTop | Qt::TextSingleLine), shown);
}

// Paints in layers: background, field text, the handlers' drawing, then the focus frame. The early
// returns come before save(), which keeps it paired with the restore() at the end.
void TzqCustomDBGrid::DrawDataCell(QPainter* painter, const QRect& rect, int dataCol, int row, bool focused)
{
    if (dataCol < 0 || dataCol >= int(FVisibleColumns.size()))
        return;
    TColumn* column = FVisibleColumns[size_t(dataCol)];
    if (!column->Showing())
        return;
    const TDataSet* ds = DataSet();
    painter->save();
    painter->setFont(column->Font());
    QColor background = qcolor(column->Color());
    QColor foreground = palette().color(QPalette::Text);
    // Rows past the last record, or of an inactive link, get their background and possibly the
    // focus frame, but no text and no handler call.
    const bool hasRecord = FDataLink.Active() && row < ds->RecordCount();
    TGridDrawState state = 0;
    if (hasRecord && HighlightCell(dataCol, row)) {
        state |= gdSelected;
        background = palette().color(QPalette::Highlight);
        foreground = palette().color(QPalette::HighlightedText);
    }
    // Set after the highlight colours, so a disabled grid shows its selected cells in the disabled
    // text colour too, on the highlight background.
    if (!isEnabled())
        foreground = palette().color(QPalette::Disabled, QPalette::Text);
    painter->fillRect(rect, background);
    if (focused)
        state |= gdFocused;
    if (hasRecord) {
        painter->setPen(foreground);
        // The handlers below run after the default text and paint over it; with default drawing
        // off, what they draw is the cell's whole content.
        if (FDefaultDrawing) {
            const TField* f = column->Field();
            WriteText(painter, rect, f ? f->TextAt(row) : QString(), column->Alignment());
        }
        // This handler is told the field and runs only while the columns are in their default
        // state; OnDrawColumnCell is told the column and runs in either case, so both may draw one
        // cell.
        if (FColumns.State() == csDefault && OnDrawDataCell)
            OnDrawDataCell(painter, rect, column->Field(), state);
        if (OnDrawColumnCell)
            OnDrawColumnCell(painter, rect, dataCol, column, state);
    }
    // With row select the frame is left out, and while the editor is open it would only surround
    // the editor.
    if (FDefaultDrawing && focused && !(FOptions & dgRowSelect) &&
        ((FOptions & dgAlwaysShowSelection) || hasFocus()) && !EditorMode()) {
        QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
        painter->setPen(pen);
        // A one-pixel outline covers one pixel more than the size given to drawRect, so 80 by 20
        // is drawn as 79 by 19 to stay within the cell.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// The arguments carry no row, so the record is found from the centre of rect: by its x when
// records run across, by its y otherwise. A handler must therefore pass the cell's own rect in
// grid coordinates; a shifted one would show another record's text.
void TzqCustomDBGrid::DefaultDrawColumnCell(QPainter* painter, const QRect& rect, int, TColumn* column, TGridDrawState)
{
    const TField* f = column ? column->Field() : nullptr;
    const TDataSet* ds = DataSet();
    // The painted record is the one under rect.
    const int row = FTransposed ? columnAt(rect.center().x()) : rowAt(rect.center().y());
    if (f && ds && row >= 0 && row < ds->RecordCount())
        WriteText(painter, rect, f->TextAt(row), column->Alignment());
}

// Works like DefaultDrawColumnCell, but takes the alignment from the field, since no column is
// given.
void TzqCustomDBGrid::DefaultDrawDataCell(QPainter* painter, const QRect& rect, TField* field, TGridDrawState)
{
    const TDataSet* ds = DataSet();
    const int row = FTransposed ? columnAt(rect.center().x()) : rowAt(rect.center().y());
    if (field && ds && row >= 0 && row < ds->RecordCount())
        WriteText(painter, rect, field->TextAt(row), field->Alignment());
}

// Gives the code DrawIndicator draws: -1 nothing, 0 current, 1 editing, 2 inserting, 3 selected, 4
// current and selected. Editing hides the selection mark: a selected current row changes from 4 to
// 1 when its edit begins.
int TzqCustomDBGrid::IndicatorGlyph(int row) const
{
    if (!FDataLink.Active())
        return -1;
    const TDataSet* ds = DataSet();
    if (row >= ds->RecordCount())
        return -1;
    const bool current = row == ds->RecNo() - 1;
    int i;
    const bool selected = (FOptions & dgMultiSelect) && FBookmarks.Count() > 0 && FBookmarks.Find(ds->BookmarkAt(row), i);
    if (current) {
        if (ds->State() == dsEdit)
            return 1;
        if (ds->State() == dsInsert)
            return 2;
        return selected ? 4 : 0;
    }
    return selected ? 3 : -1;
}

void TzqCustomDBGrid::DrawIndicator(QPainter* painter, const QRect& rect, int row)
{
    painter->save();
    painter->fillRect(rect, qcolor(FFixedColor));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const int glyph = IndicatorGlyph(row);
    if (glyph >= 0) {
        // Painting also notes the grid row of the current record, title included: record row 3
        // with a title offset of 1 gives 4.
        if (glyph != 3 && DataSet() && row == DataSet()->RecNo() - 1)
            FSelRow = row + FTitleOffset;
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        painter->setPen(ink);
        painter->setBrush(ink);
        const int cx = rect.left() + rect.width() / 2, cy = rect.center().y();
        // The arrow points at the record: right in the record-per-row grid, down in the other.
        auto arrow = [&](int x) {
            // For glyph 0, x is cx - 2: the right arrow then spans cx - 2 to cx + 2, and the down
            // arrow cx - 4 to cx + 4 with its tip at cx.
            QPainterPath p;
            if (FTransposed) {
                p.moveTo(x - 2, cy - 2);
                p.lineTo(x + 6, cy - 2);
                p.lineTo(x + 2, cy + 2);
            } else {
                p.moveTo(x, cy - 4);
                p.lineTo(x + 4, cy);
                p.lineTo(x, cy + 4);
            }
            p.closeSubpath();
            painter->drawPath(p);
        };
        switch (glyph) {
        case 0: arrow(cx - 2); break;
        case 1: // the I-beam of a record being edited
            painter->drawLine(cx, cy - 4, cx, cy + 4);
            painter->drawLine(cx - 2, cy - 4, cx + 2, cy - 4);
            painter->drawLine(cx - 2, cy + 4, cx + 2, cy + 4);
            break;
        case 2: // the asterisk of a record being inserted
            painter->drawLine(cx, cy - 3, cx, cy + 3);
            painter->drawLine(cx - 3, cy - 2, cx + 3, cy + 2);
            painter->drawLine(cx - 3, cy + 2, cx + 3, cy - 2);
            break;
        case 3: painter->drawEllipse(QPointF(cx, cy), 1.5, 1.5); break;
        case 4:
            // The dot sits at the left edge and the arrow 2 pixels further right than for glyph 0,
            // to leave room for both.
            painter->drawEllipse(QPointF(rect.left() + 2.5, cy), 1.5, 1.5);
            arrow(cx);
            break;
        }
    }
    painter->restore();
}
