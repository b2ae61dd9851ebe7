#pragma once
// The workbook writer of the Excel outputs: cells written one by one into an .xlsx file, numbers as
// numbers and texts as texts. A new workbook is written by libxlsxwriter (in its constant-memory
// mode when the rows come in order); a template .xlsx is copied and its sheets' XML rewritten as a
// stream at Save, the cells merged in row by row, so that memory follows the cells written. The
// file appears only when Save succeeds: it is written beside the target under another name and
// renamed over it. Tests replace the writer through SetWorkbookWriterFactory or read the file back
// with ReadWorkbookSheet.

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zq {

// A workbook that cannot be read or written; the message says which and why.
class EWorkbookError : public std::runtime_error {
public:
    explicit EWorkbookError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TWorkbookWriter {
public:
    virtual ~TWorkbookWriter() = default;
    // Starts the workbook for target: a new one, or a copy of templateFile (an .xlsx) when it is
    // not empty; a template that cannot be read is refused here, before any file is touched.
    // sheet: the sheet written (empty: the new workbook's first sheet, the template's active one);
    // a template without it gets it added. inOrder: cells come row by row, top down, so the
    // writer keeps only one row in memory.
    virtual void Begin(const QString& target, const QString& templateFile, const QString& sheet, bool inOrder) = 0;
    // The sheets in their order. The cells and formats below go to the selected sheet: the one
    // of Begin, else the one added, copied or selected last.
    virtual QStringList SheetNames() const = 0;
    virtual QString SelectedSheet() const = 0;
    virtual void SelectSheet(const QString& name) = 0;
    // A new empty sheet after the others. Names must be valid sheet names (ValidSheetName) and
    // differ, without regard to case, from the other sheets'.
    virtual void AddSheet(const QString& name) = 0;
    // Only a workbook on a template can copy, rename and delete sheets; a new one refuses.
    // CopySheet inserts a copy of sheet source, with what was written into it so far, before
    // sheet before (empty: after the last) and selects it; its sheet-level names go with it.
    virtual void CopySheet(const QString& source, const QString& before, const QString& name);
    virtual void RenameSheet(const QString& name, const QString& newName);
    // The last sheet cannot be deleted.
    virtual void DeleteSheet(const QString& name);
    // Rows and columns count from 0. Formats of whole columns and rows come before their cells.
    virtual void SetColumnWidth(int col, double width) = 0;
    virtual void SetColumnText(int col) = 0; // number format "@"
    virtual void SetRowText(int row) = 0;
    virtual void WriteText(int row, int col, const QString& text) = 0;
    virtual void WriteNumber(int row, int col, double value) = 0;
    // Copies the template's block of rows x cols cells at (row, col), values and formats, to
    // (toRow, toCol), in place of what the block there held; blocks are copied in the order
    // asked, each from the sheet as the copies before it left it, and cells written land on
    // top of them. The rows' heights and formats go with them. Only a workbook on a template
    // has cells to copy: a new one refuses.
    virtual void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol);
    // Writes the file and puts it in place of target.
    virtual void Save() = 0;
};

std::unique_ptr<TWorkbookWriter> CreateWorkbookWriter();
using TWorkbookWriterFactory = std::function<std::unique_ptr<TWorkbookWriter>()>;
// Replaces what CreateWorkbookWriter returns (empty: the real writer); returns the one in place.
TWorkbookWriterFactory SetWorkbookWriterFactory(TWorkbookWriterFactory factory);

// The cells of one sheet of an .xlsx file as text, by (row, column) from 0, and the sheet names.
struct TWorkbookSheet {
    QStringList sheetNames;
    QString name;
    QMap<QPair<int, int>, QString> cells;
    QMap<int, QString> columnFormats; // "@" for text columns
    QString Cell(int row, int col) const { return cells.value({row, col}); }
};
// sheet empty: the first sheet.
TWorkbookSheet ReadWorkbookSheet(const QString& fileName, const QString& sheet = {});
// One part of an .xlsx file as it stands; empty when it has none of that name.
QByteArray ReadWorkbookPart(const QString& fileName, const QString& part);

// Whether name can name a sheet: 1 to 31 characters, none of []:*?/\ and no ' at either end.
bool ValidSheetName(const QString& name);
// name made a valid sheet name (cut to 31 characters, the characters a sheet name may not hold
// replaced by "_") that differs, without regard to case, from every one of taken: a number in
// parentheses is added when it would not.
QString MakeSheetName(const QString& name, const QStringList& taken);

// The size of a sheet: rows and columns beyond it cannot be written or read.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// The column letters of a 0-based column ("A", ..., "Z", "AA", ...).
QString ColumnLetters(int col);

} // namespace zq
