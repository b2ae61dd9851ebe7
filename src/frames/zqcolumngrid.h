#pragma once
// The column grid that the table and view editors share: a dictionary column row turned into the
// grid's cells (name, type, size, NOT NULL, default, comment).

#include <QString>
#include <QVariant>
#include <functional>

class TADQuery;
class TzqStringGrid;

// A LONG value of the dictionary: clients before 10 deliver it as bytes of UTF-16 big-endian;
// text is taken as it is.
QString DecodeLong(const QVariant& value, qint64 clientVersion);

// The column grid's cells of one dictionary row.
// A type owner read as a blank (old servers select ' ') is no owner.
bool HasTypeOwner(const QVariant& typeOwner);
// The default cell: the trimmed default, empty when it is exactly "NULL".
QString DefaultCellText(const QString& dataDefault);

// Fills the column grid of the table and view editors from rows 1 on with the rows of their column
// query: name, type (user types prefixed by typePrefix of their owner, "VIRTUAL" for a virtual
// column), size text, NOT NULL mark, default and comment, the stored position as row 0's tag.
// Returns the row after the last column; nested becomes true when a column has a user type.
int ReadColumnGrid(TzqStringGrid* grid, TADQuery* query, const std::function<QString(const QString&)>& typePrefix,
                   bool& nested);
