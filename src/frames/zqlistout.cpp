/*
 * Sends rows to the clipboard or to a workbook file, together with the questions before and the
 * messages after. For the clipboard, ListToClipboard asks for the separator and builds each line
 * with ClipboardLine, while LinesToClipboard collects the lines and reports. For a workbook,
 * WorkbookOutput wraps the caller's write function in ExcelOutput, which asks for the file, runs
 * the write and then remembers the folder. The separator and folder chosen are kept in zqOption as
 * the next proposal.
 */
#include "frames/zqlistout.h"

#include "app/zqapplication.h"
#include "app/zqmainframe.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/flob.h"
#include "platform/workbook.h"
#include "frames/fxlssql.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QToolBar>

QAction* AddToolButton(QToolBar* bar, const QString& hint, int image)
{
    QAction* a = bar->addAction(hint);
    a->setToolTip(hint);
    // An index past the images or an empty picture leaves the button without an icon, showing its
    // text.
    if (frmMain && image < frmMain->imgMain.size() && !frmMain->imgMain.value(image).isNull())
        a->setIcon(frmMain->imgMain.value(image));
    return a;
}

// comma starts from the last choice and, with the dialog switched off, is used without asking. An
// answer other than yes leaves the stored choice as it was.
bool AskPasteSeparator(const QString& checkText, bool& comma, const QString& question)
{
    comma = zqOption.PasteColumn == 1;
    if (zqOption.PasteDialog && MsgDlgChecks(question, MB_YESNO | MB_ICONQUESTION, {{checkText, &comma}}) != IDYES)
        return false;
    zqOption.PasteColumn = comma ? 1 : 0;
    return true;
}

QString ClipboardLine(const QStringList& values, const QString& sep)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        QString value = ExcelCell(values[i]);
        // Quoting applies only to comma output: the value 5" is written as "5""" and a,b as "a,b".
        // With a tab as separator, values go out without quotes being added or doubled.
        if (sep == QLatin1String(",") &&
            (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
             value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))))
            value = QLatin1Char('"') + value.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        if (i > 0)
            line += sep;
        line += value;
    }
    return line + QStringLiteral("\r\n");
}

QString AskExcelFile(QWidget* parent, const QString& baseName)
{
    QString folder = zqOption.ExcelDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A folder that is gone would make the dialog read the proposal as a relative name.
    if (!QFileInfo(folder).isDir())
        folder = DocumentsFolder;
    const QString proposed = UniqueFileName(folder + baseName + zqOption.ExcelExt.toLower());
    const QString target = AskFileName(parent, QStringLiteral("结果输出到EXCEL"), ExcelNameFilters(), true, proposed);
    // The chosen folder may not exist yet, so it is created here; an empty result means the dialog
    // was cancelled.
    if (!target.isEmpty())
        QDir().mkpath(QFileInfo(target).absolutePath());
    return target;
}

void ExcelWritten(const QString& target)
{
    zqOption.ExcelDir = QFileInfo(target).absolutePath() + QLatin1Char('/');
}

// Only the pair CR LF becomes a blank; a lone CR or LF stays, which is why ClipboardLine still
// tests for both.
QString ExcelCell(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return s;
}

// A blank text writes no cell at all.
void WriteExcelValue(zq::TWorkbookWriter& book, int row, int col, const QString& text)
{
    const QString cell = ExcelCell(text);
    if (cell.trimmed().isEmpty())
        return;
    int digits = 0;
    for (const QChar c : cell)
        digits += c.isDigit() ? 1 : 0;
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    // A double keeps 15 decimal digits reliably, so a 16-digit number such as 1234567890123456 is
    // written as text to save its last digits. The test for "E" keeps a text such as "1E5" from
    // turning into 100000.
    if (ok && digits <= 15 && !cell.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        book.WriteNumber(row, col, value);
    else
        book.WriteText(row, col, cell);
}

void ListToClipboard(TzqListView* list, const QString& done, const QString& question)
{
    bool comma = false;
    if (!AskPasteSeparator(QStringLiteral("用逗号区分开(未被核对时，用横线区分开)"), comma, question))
        return;
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
    const int columns = list->ColumnCount();
    LinesToClipboard(
        list->Count(),
        [&](int r) {
            const TzqListItem& item = list->Item(r);
            QStringList values{item.Caption};
            // Column 0 is the caption, so column c is sub-item c - 1. A missing sub-item gives an
            // empty value, which keeps the same number of values on each line.
            for (int c = 1; c < columns; ++c)
                values << item.SubItems.value(c - 1);
            return ClipboardLine(values, sep);
        },
        done);
}

// Esc ends only the collecting: the lines gathered so far still go to the clipboard and the done
// message still appears. The guard resets the main window's message on every way out, exceptions
// included.
void LinesToClipboard(int count, const std::function<QString(int)>& line, const QString& done)
{
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    QApplication::clipboard()->clear();
    QString text;
    for (int i = 0; i < count; ++i) {
        // Esc and the progress every 1024 rows: each look at the queue costs an event round.
        if ((i & 1023) == 0) {
            if (EscPressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(i + 1, count);
        }
        text += line(i);
    }
    QApplication::clipboard()->setText(text);
    MsgBox(done, MB_ICONINFORMATION);
}

// The inner block restores the cursor and the message before the box opens. If write throws,
// neither the folder is remembered nor the done message shown.
void ExcelOutput(QWidget* parent, const QString& baseName, const QString& done,
                 const std::function<void(const QString& target)>& write, Qt::CursorShape cursor)
{
    const QString target = AskExcelFile(parent, baseName);
    if (target.isEmpty())
        return;
    {
        TWaitCursor wait(cursor);
        const auto restore = qScopeGuard([] {
            if (frmMain)
                frmMain->SetDefMessage();
        });
        write(target);
    }
    ExcelWritten(target);
    MsgBox(done, MB_ICONINFORMATION);
}

void WorkbookOutput(QWidget* parent, const QString& baseName, const QString& done,
                    const std::function<void(zq::TWorkbookWriter& book)>& write, Qt::CursorShape cursor)
{
    ExcelOutput(
        parent, baseName, done,
        [&](const QString& target) {
            // Each output gets its own writer. Save runs only after write has returned, so an
            // exception in write skips it.
            std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
            book->Begin(target, QString(), QString(), true);
            write(*book);
            book->Save();
        },
        cursor);
}
