#pragma once
// The cross tables of the matrix window, without the window: the dictionary queries, the sorted
// insertion of the objects and columns found, and the two outputs (text for the clipboard, cells
// of a workbook laid out in page blocks). The table holds what the window's grid shows, with the
// grid's addressing: Cell(col, row), two header rows and two header columns.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zq {
class TWorkbookWriter;
}

// The dependency queries: referenced true for what the object refers to (:OWNER, :NAME, :TYPE),
// false for what refers to it (:OWNER, :TABLE_NAME, :TYPE). dbaMode reads SYS.DEPENDENCY$.
QString MatrixDependencySQL(bool referenced, bool dbaMode);
// The primary-key columns of a table (:OWNER, :NAME).
QString MatrixPrimaryKeySQL();
// The columns of an object (:OWNER, :NAME); index: of an index; v9: CHAR_LENGTH and CHAR_USED exist.
QString MatrixColumnSQL(bool index, bool v9);

class TMatrixTable {
public:
    TMatrixTable() { SetSize(2, 2); }
    int RowCount() const { return int(FCells.size()); }
    int ColCount() const { return FCols; }
    // Grows or shrinks; new cells are empty.
    void SetSize(int rows, int cols);
    QString Cell(int col, int row) const { return FCells[row][col]; }
    void SetCell(int col, int row, const QString& text) { FCells[row][col] = text; }
    // The object type codes of the header cells (col, 1) and (0, row).
    int ColType(int col) const { return FColTypes[col]; }
    int RowType(int row) const { return FRowTypes[row]; }
    void SetColType(int col, int code) { FColTypes[col] = code; }
    void SetRowType(int row, int code) { FRowTypes[row] = code; }
    void InsertCol(int col);
    void InsertRow(int row);

    // One selected object of an object tab as row r (appended): its header cells and a mark in
    // the column of every object found (owner, name, type text, in threes), the columns kept
    // sorted by owner and name, another type of the same name getting a column of its own.
    void AddObjectRow(const QString& owner, const QString& name, int typeCode, const QStringList& found);
    // One selected object of the column tab as column c (appended): "◎" for the columns named
    // in primaryKey, "○" for the others; columns are (name, data type label) pairs.
    void AddColumnCol(const QString& owner, const QString& name, int typeCode, const QStringList& primaryKey,
                      const std::vector<std::pair<QString, QString>>& columns);
    // At least three rows and three columns.
    void Finish();

    // Every row's cells joined by sep, each line ended by CR LF.
    QString Text(QChar sep) const;

private:
    std::vector<QStringList> FCells;
    std::vector<int> FColTypes, FRowTypes;
    int FCols = 0;
};

// Writes the table cell by cell into the sheet, as strings. blockRows/blockCols > 0: the sheet
// comes from a template whose first page block (rows 3..R+2, columns 1..C+2 counted from 1) is
// copied down and across first, as many times as the table needs. caption goes into cell A1.
// progress(row, rows) before each row; false stops the writing there. False when stopped.
bool WriteMatrixWorkbook(zq::TWorkbookWriter& book, const TMatrixTable& table, const QString& caption, int blockRows,
                         int blockCols, const std::function<bool(int row, int rows)>& progress = {});
