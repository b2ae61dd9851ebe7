/*
 * Builds cross tables of dependencies or of table and index columns, from the SQL that fetches the
 * data to the text or workbook that shows the result. TMatrixTable keeps its cells by row, and
 * indexes 0 and 1 of both directions hold the headings. AddObjectRow appends rows and sorts new
 * columns in; AddColumnCol appends columns and sorts new rows in. Finish comes after the last of
 * these, before the output.
 */
#include "objects/zqmatrix.h"

#include "core/zqsub.h"
#include "platform/workbook.h"

namespace {

// %1 stands for the alias of the OBJ$ table, so the same text serves both ends of a dependency.
// Codes not listed give 'UNDEFINED'.
const char* const kDecodeType =
    "DECODE(%1.TYPE#, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', 6, "
    "'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, 'PACKAGE BODY', 12, "
    "'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, "
    "'JAVA DATA', 'UNDEFINED')";

// ALL_DEPENDENCIES read from the dictionary tables.
QString DependencyTables()
{
    return QStringLiteral("(SELECT U1.NAME OWNER, O1.NAME NAME, ") + QString::fromLatin1(kDecodeType).arg("O1") +
           QStringLiteral(" TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, ") +
           QString::fromLatin1(kDecodeType).arg("O2") +
           QStringLiteral(" REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, "
                          "SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ# "
                          "AND O2.OWNER# = U2.USER#)");
}

} // namespace

// With referenced set, the query lists what the given object uses, otherwise what uses it. The
// name parameter differs between the two, :NAME in the first and :TABLE_NAME in the second, so the
// caller has to bind accordingly.
QString MatrixDependencySQL(bool referenced, bool dbaMode)
{
    const QString from = dbaMode ? DependencyTables() : QStringLiteral("ALL_DEPENDENCIES");
    if (referenced)
        return QStringLiteral("SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ") + from +
               QStringLiteral(" WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY REFERENCED_OWNER, "
                              "REFERENCED_NAME, REFERENCED_TYPE");
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + from +
           QStringLiteral(" WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE = "
                          ":TYPE ORDER BY OWNER, NAME, TYPE");
}

// The key's columns are read from the index that has the same owner and name as the constraint.
QString MatrixPrimaryKeySQL()
{
    return QStringLiteral("SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND "
                          "A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND "
                          "A.CONSTRAINT_NAME = B.INDEX_NAME");
}

// All variants return seven fields in the same order, so one reader fits them. Without v9 the
// sixth repeats DATA_LENGTH and the seventh is the constant 'B'. For an index the data types come
// from the table's columns, hence the prefix "B.".
QString MatrixColumnSQL(bool index, bool v9)
{
    const QString b = index ? QStringLiteral("B.") : QString();
    QString sql = (index ? QStringLiteral("SELECT A.COLUMN_NAME, ") : QStringLiteral("SELECT COLUMN_NAME, ")) + b +
                  QStringLiteral("DATA_TYPE, ") + b + QStringLiteral("DATA_LENGTH, ") + b +
                  QStringLiteral("DATA_PRECISION, ") + b + QStringLiteral("DATA_SCALE, ") +
                  (v9 ? b + QStringLiteral("CHAR_LENGTH, ") : b + QStringLiteral("DATA_LENGTH, ")) +
                  (v9 ? b + QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED "));
    if (index)
        return sql + QStringLiteral("FROM ALL_IND_COLUMNS A, ALL_TAB_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND "
                                    "A.INDEX_NAME = :NAME AND A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = "
                                    "B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ORDER BY A.COLUMN_NAME");
    return sql + QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
}

void TMatrixTable::SetSize(int rows, int cols)
{
    FCols = cols;
    FCells.resize(size_t(rows));
    for (QStringList& r : FCells) {
        while (r.size() < cols)
            r.append(QString());
        while (r.size() > cols)
            r.removeLast();
    }
    FRowTypes.resize(size_t(rows), 0);
    FColTypes.resize(size_t(cols), 0);
}

void TMatrixTable::InsertCol(int col)
{
    for (QStringList& r : FCells)
        r.insert(col, QString());
    FColTypes.insert(FColTypes.begin() + col, 0);
    ++FCols;
}

void TMatrixTable::InsertRow(int row)
{
    QStringList empty;
    empty.reserve(FCols);
    for (int i = 0; i < FCols; ++i)
        empty.append(QString());
    FCells.insert(FCells.begin() + row, empty);
    FRowTypes.insert(FRowTypes.begin() + row, 0);
}

// The first of the data columns (rows) from 2 whose key is not before key: the columns and
// rows are kept sorted, so a binary search finds it.
static int FirstNotBefore(const TMatrixTable& t, bool cols, const QString& key)
{
    // The result is the count itself if every key is smaller, which is then the place to append.
    // The tab between the two parts sorts before letters, so the first part decides: "A", tab, "Z"
    // comes before "AB", tab, "A".
    int lo = 2, hi = cols ? t.ColCount() : t.RowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QString k = cols ? t.Cell(mid, 0) + QLatin1Char('\t') + t.Cell(mid, 1)
                               : t.Cell(0, mid) + QLatin1Char('\t') + t.Cell(1, mid);
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The new row goes to the end, whatever its name. found holds triples of owner, name and type, and
// an incomplete one at the end is ignored. The row is added before any column, so InsertCol widens
// it along with the others.
void TMatrixTable::AddObjectRow(const QString& owner, const QString& name, int typeCode, const QStringList& found)
{
    const int r = RowCount();
    SetSize(r + 1, FCols);
    SetCell(0, r, name);
    SetRowType(r, typeCode);
    SetCell(1, r, owner);
    for (int i = 0; i + 2 < found.size(); i += 3) {
        const QString& o = found[i];
        const QString& n = found[i + 1];
        const int code = ObjTypeCode(found[i + 2]);
        const QString key = o + QLatin1Char('\t') + n;
        const int first = FirstNotBefore(*this, true, key);
        // Objects of one owner and name but of other types stand side by side: the column of
        // this type among them, else a new one before them.
        int chosen = -1;
        for (int c = first; c < FCols && Cell(c, 0) == o && Cell(c, 1) == n; ++c)
            if (ColType(c) == code) {
                chosen = c;
                break;
            }
        if (chosen < 0) {
            chosen = first;
            InsertCol(chosen);
            SetCell(chosen, 0, o);
            SetCell(chosen, 1, n);
            SetColType(chosen, code);
        }
        SetCell(chosen, r, QStringLiteral("○"));
    }
}

void TMatrixTable::AddColumnCol(const QString& owner, const QString& name, int typeCode, const QStringList& primaryKey,
                                const std::vector<std::pair<QString, QString>>& columns)
{
    const int c = FCols;
    InsertCol(c);
    SetCell(c, 0, owner);
    SetCell(c, 1, name);
    SetColType(c, typeCode);
    for (const auto& [column, label] : columns) {
        // Name and label together make the key, so a column ID with the labels NUMBER(5) and
        // NUMBER(10) takes two rows, while equal pairs from several tables share one.
        const int chosen = FirstNotBefore(*this, false, column + QLatin1Char('\t') + label);
        if (chosen >= RowCount() || Cell(0, chosen) != column || Cell(1, chosen) != label) {
            InsertRow(chosen);
            SetCell(0, chosen, column);
            SetCell(1, chosen, label);
        }
        SetCell(c, chosen, primaryKey.contains(column) ? QStringLiteral("◎") : QStringLiteral("○"));
    }
}

void TMatrixTable::Finish()
{
    // Two heading lines plus one data line each way, so a matrix without any match still has an
    // empty data cell.
    SetSize(std::max(RowCount(), 3), std::max(ColCount(), 3));
}

QString TMatrixTable::Text(QChar sep) const
{
    QString text;
    for (const QStringList& r : FCells) {
        text += r.join(sep);
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool WriteMatrixWorkbook(zq::TWorkbookWriter& book, const TMatrixTable& table, const QString& caption, int blockRows,
                         int blockCols, const std::function<bool(int row, int rows)>& progress)
{
    if (blockRows > 0 && blockCols > 0) {
        const int R = blockRows, C = blockCols;
        // Rounds the data rows up to whole blocks: 25 rows less 2 headings are 23, and with R = 10
        // this gives (25 + 10 - 3) / 10 = 3. Block 0 is already there, so copies go to rows 12 and
        // 22. The columns follow second because their copies span all f * R + 2 rows.
        const int f = (table.RowCount() + R - 3) / R;
        for (int p = 1; p < f; ++p)
            book.CopyRange(2, 0, R, C + 2, p * R + 2, 0);
        const int g = (table.ColCount() + C - 3) / C;
        for (int p = 1; p < g; ++p)
            book.CopyRange(0, 2, f * R + 2, C, 0, p * C + 2);
    }
    for (int r = 0; r < table.RowCount(); ++r) {
        // A false answer from progress ends the writing, with the rows before this one already in
        // the book.
        if (progress && !progress(r, table.RowCount()))
            return false;
        for (int c = 0; c < table.ColCount(); ++c) {
            const QString text = r == 0 && c == 0 ? caption : table.Cell(c, r);
            // Empty cells are not written, so whatever the sheet already holds there stays.
            if (!text.isEmpty())
                book.WriteText(r, c, text);
        }
    }
    return true;
}
