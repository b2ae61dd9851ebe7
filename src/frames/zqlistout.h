#pragma once
// What the list outputs of the frames and tool windows share: their tool buttons, the question
// before a clipboard output, and the save dialog and cells of an Excel output.

#include <QString>
#include <qnamespace.h>

#include <functional>

class QAction;
class TzqListView;
class QToolBar;
class QWidget;
namespace zq {
class TWorkbookWriter;
}

// A button with a hint and image of the main image list.
QAction* AddToolButton(QToolBar* bar, const QString& hint, int image);

// The separator of a clipboard output: comma when the option PasteColumn is 1. With the option
// PasteDialog the user is asked first (question), with checkText as the separator check box; false
// when the answer is not Yes. The choice is stored back into PasteColumn.
bool AskPasteSeparator(const QString& checkText, bool& comma,
                       const QString& question = QStringLiteral("将结果复制到剪贴板上吗？"));
// One line of a list's clipboard output, ending with CR LF: the values joined by sep, each CR LF
// as one blank; with a comma separator a value holding a comma, a double quote or a line break is
// double-quoted, its quotes doubled.
QString ClipboardLine(const QStringList& values, const QString& sep);
// A list's rows to the clipboard, one line each (ClipboardLine), after the question when the
// option PasteDialog asks for it, then the message done; Esc ends the gathering early and what was
// gathered is copied.
void ListToClipboard(TzqListView* list, const QString& done,
                     const QString& question = QStringLiteral("将结果复制到剪贴板上吗？"));
// count lines to the clipboard, line(i) each (with its line end), the progress shown every 1024
// rows; Esc ends the gathering early and what was gathered is copied. Then the message done; the
// resting status text comes back after it.
void LinesToClipboard(int count, const std::function<QString(int)>& line, const QString& done);

// The workbook an Excel output writes: a save dialog proposing a free name of baseName in the
// option ExcelDir. Empty when cancelled; otherwise its folder exists.
QString AskExcelFile(QWidget* parent, const QString& baseName);
// After a workbook was written: its folder becomes the option ExcelDir.
void ExcelWritten(const QString& target);
// An Excel output: the save dialog (AskExcelFile), then write(target) under the cursor, the
// resting status text back after it, the folder kept (ExcelWritten) and the message done.
// Nothing when the dialog is cancelled.
void ExcelOutput(QWidget* parent, const QString& baseName, const QString& done,
                 const std::function<void(const QString& target)>& write, Qt::CursorShape cursor = Qt::BusyCursor);
// The same for a plain workbook: begun in order on the file, filled by write, saved.
void WorkbookOutput(QWidget* parent, const QString& baseName, const QString& done,
                    const std::function<void(zq::TWorkbookWriter& book)>& write, Qt::CursorShape cursor = Qt::BusyCursor);
// A cell's text with CR LF as one blank.
QString ExcelCell(const QString& text);
// A number a cell holds exactly (at most 15 digits) as a number, any other text as text.
void WriteExcelValue(zq::TWorkbookWriter& book, int row, int col, const QString& text);
