#pragma once
// The texts of the query result frame, window-free: the sort clause and the row-limit wrapper
// around the owner's query, the aggregate queries over it, the text form of values for the
// clipboard, and how a cell of the two grids is painted.

#include "platform/dbdriver.h"

#include <QColor>
#include <QString>
#include <QStringList>

class TField;

// The position of the ORDER BY that orders the statement itself: outside literals, quoted names,
// comments and parentheses, in any letter case; -1 without one.
int TopLevelOrderByPos(const QString& sql);

// The query with the sort of the frame. sort: the 1-based select-list position as text, empty
// for none. The clause stands on a line of its own; a statement with its own ORDER BY is sorted
// from outside ("SELECT * FROM (" statement ") ORDER BY n"), never given a second one.
QString SortedQueryText(const QString& sql, const QString& sort, bool desc);

// The first limit rows of text (limit < 0: the text unchanged).
QString RowLimitQueryText(const QString& text, int limit);

// The aggregate of one column over the owner's query; function is COUNT, SUM, AVG, MAX or MIN.
QString AggregateQueryText(const QString& function, const QString& column, const QString& sql);
// The number of records of the owner's query.
QString CountQueryText(const QString& sql);

// The text form of a value for the clipboard and workbooks: RAW values in hexadecimal digits,
// LOB and LONG values empty, anything else its text.
QString OutputText(const TField* field, int row);
// A text holding a TAB, CR, LF or double quote in double quotes (line ends made LF, inner quotes
// doubled); any other text as it is.
QString QuoteOutputText(const QString& text);

// How one cell of the result grids is painted over the grid's default painting.
struct TCellPaint {
    bool stripe = false;  // the stripe colour under the grid's default text (black)
    bool paint = false;   // the cell is filled and text drawn as below
    QString text;
    bool right = false;   // right-aligned, else left
    bool nullText = false; // "(NULL)" in blue
};

inline const QColor StripeColor(255, 255, 204);
inline const QString NullText = QStringLiteral("(NULL)");

// The painting of a record's value (row 0-based) of field in the record-per-row grid
// (transposed false) or the field-per-row grid; selected: the record is among the grid's
// selected records. Reads the options AddStripe, ShowNull and DataShowMode.
TCellPaint CellPaintOf(const TField* field, int row, bool transposed, bool selected);

// The statements that write a BLOB, CLOB or NCLOB value (dataType) back into column of the row
// :c (a ROWID) of table ("SCHEMA.NAME" as the frame names it): the one that empties it, and the
// block that appends :a bytes (BLOB) or characters of :b. Names go through QuoteName.
struct TLobWriteSQL {
    QString empty;
    QString append;
    int blockBytes = 0; // 30720 bytes of BLOB, 10240 bytes (5120 characters) of text
};
TLobWriteSQL LobWriteSQL(const QString& dataType, const QString& column, const QString& table);
