#pragma once
// The texts of the editors' data page, window-free: the SELECT built from the chosen columns, the
// condition grid (=, <>, bounds, LIKE, sort) and the free condition; the row-limit check; the
// free-condition history; the condition grid rebuilt over a new column list and the automatic
// quoting of its values.

#include <QList>
#include <QString>
#include <QStringList>

// One row of the condition grid: the column's name and cells 1 to 6 (=, <>, lower, upper, LIKE,
// sort).
struct TWhereRow {
    QString Name;
    QString Cells[6];
    QString& Equal() { return Cells[0]; }
    QString& NotEqual() { return Cells[1]; }
    QString& Lower() { return Cells[2]; }
    QString& Upper() { return Cells[3]; }
    QString& Like() { return Cells[4]; }
    QString& Sort() { return Cells[5]; }
};

// A column of the object: its name and type text as the column grid shows it.
struct TDataColumn {
    QString Name;
    QString Type;
};

struct TDataPageSpec {
    QString Schema;
    QString Name;
    QStringList ShowFld;         // the select list, in order
    QList<TDataColumn> Columns;  // the column grid; read for the TO_CHAR forms only
    bool ToCharForms = false;    // the table editor: TIMESTAMP (and CLOB, NCLOB with ClobToChar) as TO_CHAR
    bool ClobToChar = false;
    bool RowId = false;          // ", ROWID FROM " (the table editor, not while copying)
    QList<TWhereRow> Rows;       // the condition grid from row 1; the sort cells are renumbered
    QString FreeCondition;       // the free condition as typed
};

// The SELECT of the page. The sort cells of spec.Rows are rewritten: the rank of the row in the
// ORDER BY (with " DESC"), or empty when the row is not sorted.
QString MakeDataSQL(TDataPageSpec& spec);

// An empty box (no limit) or a positive whole number that fits an unsigned 64-bit number.
bool RowLimitValid(const QString& text);

// The free condition moved to the top of the history: an entry equal to it regardless of case
// removed, at most 20 entries kept.
void MoveToHistory(QStringList& items, const QString& condition);

// The condition rows for the columns names (in order): a column's cells are kept from the row of
// the same name in old, other rows start empty.
QList<TWhereRow> RebuildWhereRows(const QList<TWhereRow>& old, const QStringList& names);

// The types whose condition values are single-quoted by WhereAutoQuote in the table editor
// (VIRTUAL included) and in the view editor.
const QStringList& TableQuotedTypes();
const QStringList& ViewQuotedTypes();
// Single-quotes the values that do not start with "'": every condition of a column whose type is
// one of stringTypes, and =, lower and upper of a column whose type holds DATE or TIMESTAMP unless
// the value holds TO_DATE or TO_TIMESTAMP. types: the column types by row.
void AutoQuoteConditions(QList<TWhereRow>& rows, const QStringList& types, const QStringList& stringTypes);

// The column choice kept over a new column list: names no longer columns are dropped; an empty
// choice becomes every column.
void PruneShowFields(QStringList& showFld, const QStringList& columns);
