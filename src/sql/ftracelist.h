#pragma once
// What the SQL capture window and the table access matrix share: the trace folder of the
// connection's database (asked for with a folder dialog when it is missing), the trace files
// written since a moment, the row's statement handed to a SQL window in explain mode, and the
// outputs of a result list to a workbook and to the clipboard.

#include "frames/zqlistform.h"

#include <QDateTime>
#include <QFileInfoList>
#include <QString>

class QAction;
class QDateEdit;
class QHBoxLayout;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TzqListView;
class TzqSession;

// The stored trace folder of the connection's database, when it exists; otherwise the folder
// dialog titled title asks for one for this read (with store, it is stored too). Empty when
// cancelled. Without a trailing "/".
QString TraceReadFolder(QWidget* parent, TzqSession* owner, const QString& title, bool store = false);
// The folder dialog starting at the stored folder; on OK the choice is stored for the database.
// False when cancelled.
bool SelectTraceFolder(QWidget* parent, TzqSession* owner, const QString& title);
// The "*.trc" files of folder written at or after from, in the order the file system lists them.
QFileInfoList TraceFilesSince(const QString& folder, const QDateTime& from);
// path, or the file of its folder whose name equals its name ignoring letter case; empty when
// neither exists.
QString ExistingFileIgnoringCase(const QString& path);
// Ends a read that Esc stopped: "中断处理。" and the silent abort.
[[noreturn]] void AbortTraceRead();

// The list's rows to a new workbook (baseName proposed in ExcelDir): the column captions in row
// 1, a row each below, "已经输出到文件。" at the end. Cancel in the save dialog ends quietly.
void ListToWorkbook(QWidget* parent, TzqListView* list, const QString& baseName);

// The window both derive from: the command bar (start and stop trace, show, the trace folder, the
// output button with the workbook and clipboard items, exit, the connection box), the from
// date-time pickers, and the statement of the result list's selected row opened as a plan (double
// click, Enter) or copied.
class TzqTraceListForm : public TzqListForm {
    Q_OBJECT
public:
    // The from date-time of the two pickers.
    QDateTime FromDateTime() const;

    QToolBar* tolCmd = nullptr;
    QAction* actStartTrace = nullptr;
    QAction* actEndTrace = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;
    QAction* actExplan = nullptr;
    QAction* actSQLCopy = nullptr;
    QToolButton* btnOutput = nullptr;
    QDateEdit* dtpFromDate = nullptr;
    QTimeEdit* dtpFromTime = nullptr;

protected:
    // The command bar is the first row of the window's layout (FLayout); folderTitle is the title
    // of the folder dialog, excelCaption the workbook action's caption.
    TzqTraceListForm(TzqSession* AOwner, const QString& kind, const QString& key, const QString& folderTitle,
                     const QString& excelCaption);
    // A row with label, the date and time pickers (today, 00:00:00) and the note after them; the
    // caller adds its own controls to it.
    QHBoxLayout* NewFromRow(QWidget* parent, const QString& label);
    // The list the row actions and outputs work on; its column sqlColumn holds the statement.
    void SetResultList(TzqListView* list, int sqlColumn, const QString& workbookName, const QString& copyQuestion);
    // The end of the constructor: the window joins the main window, then the trace folder is
    // asked once for a database without one.
    void StartTraceList(TzqSession* AOwner, int image);
    virtual void UpdateActions();
    // The statement of the selected row; empty without one.
    QString SelectedSQL() const;
    const QString& FolderTitle() const { return FFolderTitle; }
    bool eventFilter(QObject* watched, QEvent* e) override;

    QVBoxLayout* FLayout = nullptr;

private:
    QString FFolderTitle;
    TzqListView* FList = nullptr;
    int FSQLColumn = 0;
};
