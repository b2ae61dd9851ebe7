#pragma once
// The column grid that the table and view editors share: the definition page's comment row and
// grid, and a dictionary column row turned into the grid's cells (name, type, size, NOT NULL,
// default, comment).

#include <QList>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class TADQuery;
class TzqStrEdit;
class TzqStringGrid;

// The definition page's layout (Page, no margins or spacing) with its first row (pnlFieldTop):
// what lead puts into the panel first (nothing when lead is empty), then "注释" and the comment box
// (txtComment), which takes the rest of the width. The editor adds what goes under it to Page.
struct TColumnPageTop {
    QVBoxLayout* Page = nullptr;
    QWidget* Panel = nullptr;
    TzqStrEdit* Comment = nullptr;
};
TColumnPageTop NewColumnPageTop(QWidget* tab, const QMargins& margins,
                                const std::function<void(QWidget* panel, QHBoxLayout* row)>& lead = {});

// The column grid (grdColumn): a header row over six columns (name, type, size, NOT NULL,
// default, comment; the comment commentWidth wide), one empty row, rows 18 pixels high, moved
// through by Tab, the comment cell with its ellipsis button. What may be typed is the editor's.
TzqStringGrid* NewColumnGrid(QWidget* parent, int commentWidth);

// The text of a cell edited in the memo dialog; nothing when the dialog is cancelled or the text
// stays as it was.
std::optional<QString> MemoCellText(TzqStringGrid* grid, int col, int row);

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
