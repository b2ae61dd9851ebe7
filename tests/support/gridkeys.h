#pragma once
// Keys a user types into a cell of a data grid.

#include <QString>

class TzqCustomDBGrid;

namespace zqtest {

// Types text and then Enter into the cell of the grid's field number field, twice: as the grid
// takes keys, and after F2. Each key goes to the widget that has the focus, the grid or its cell
// editor, so that the two hand keys to each other as they do for a user.
void TypeIntoCell(TzqCustomDBGrid* grid, int field, const QString& text);

} // namespace zqtest
