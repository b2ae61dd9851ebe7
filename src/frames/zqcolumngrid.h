#pragma once
// The column grid that the table and view editors share: a dictionary column row turned into the
// grid's cells (name, type, size, NOT NULL, default, comment).

#include <QList>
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

// One dictionary column as the grid shows it: name, type (user types prefixed by the owner's
// prefix, "VIRTUAL" for a virtual column), size text, NOT NULL mark ("1" or empty), default and
// comment; Position is the stored position the grid keeps as the row's tag.
struct TColumnRow {
    QString Name, Type, Size, NotNull, Default, Comment;
    int Position = 0;
};

// The rows of the table and view editors' column query (12 columns) in order; nested becomes
// true when a column has a user type.
QList<TColumnRow> ReadColumnCells(TADQuery* query, const std::function<QString(const QString&)>& typePrefix,
                                    bool& nested);
// Writes columns into the grid from row 1 on, the position as row 0's tag. Returns the row after
// the last column.
int FillColumnGrid(TzqStringGrid* grid, const QList<TColumnRow>& columns);
