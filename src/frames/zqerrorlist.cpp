/*
 * Writes compile errors as list entries and reads an entry back to place the caret, so ErrorEntry
 * and ErrorCaretPlace have to agree on the comma and the colon.
 */
#include "frames/zqerrorlist.h"

namespace {

int leadingNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

QString ErrorEntry(const QString& line, const QString& position, const QString& text)
{
    return line + QLatin1Char(',') + position + QLatin1Char(':') + text;
}

bool ListedError(const QString& text)
{
    return text != u"PL/SQL: Statement ignored";
}

TCaretPlace ErrorCaretPlace(const QString& entry, int headerCount, int rowCount, const std::function<int(int)>& rowLength)
{
    const int comma = entry.indexOf(QLatin1Char(','));
    const int colon = entry.indexOf(QLatin1Char(':'));
    const int line = leadingNumber(entry.left(comma));
    const int column = comma < 0 ? 0 : leadingNumber(entry.mid(comma + 1, colon < 0 ? -1 : colon - comma - 1));
    // "2,5:X" with 3 header lines gives row 2 - 1 + 3 = 4 and column 4. Text that is no number
    // counts as 0, and max keeps the result from going negative.
    TCaretPlace place{std::max(0, line - 1 + headerCount), std::max(0, column - 1)};
    const int last = std::max(0, rowCount - 1);
    if (place.Row > last) {
        place.Row = last;
        place.Col = 0;
    } else {
        place.Col = std::min(place.Col, rowLength(place.Row));
    }
    return place;
}
