#pragma once
// What the list outputs of the frames and tool windows share: their tool buttons, the question
// before a clipboard output, and the save dialog and cells of an Excel output.

#include <QString>

class QAction;
class QToolBar;
class QWidget;
namespace zq {
class TWorkbookWriter;
}

// A button with a hint and image of the main image list.
QAction* AddToolButton(QToolBar* bar, const QString& hint, int image);

// The separator of a clipboard output: comma when the option PasteColumn is 1. With the option
// PasteDialog the user is asked first, with checkText as the separator check box; false when the
// answer is not Yes. The choice is stored back into PasteColumn.
bool AskPasteSeparator(const QString& checkText, bool& comma);

// The workbook an Excel output writes: a save dialog proposing a free name of baseName in the
// option ExcelDir. Empty when cancelled; otherwise its folder exists.
QString AskExcelFile(QWidget* parent, const QString& baseName);
// After a workbook was written: its folder becomes the option ExcelDir.
void ExcelWritten(const QString& target);
// A cell's text with CR LF as one blank.
QString ExcelCell(const QString& text);
// A number a cell holds exactly (at most 15 digits) as a number, any other text as text.
void WriteExcelValue(zq::TWorkbookWriter& book, int row, int col, const QString& text);
