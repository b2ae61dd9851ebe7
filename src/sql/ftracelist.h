#pragma once
// What the SQL capture window and the table access matrix share: the trace folder of the
// connection's database (asked for with a folder dialog when it is missing), the trace files
// written since a moment, the row's statement handed to a SQL window in explain mode, and the
// outputs of a result list to a workbook and to the clipboard.

#include <QDateTime>
#include <QFileInfoList>
#include <QString>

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
// The list's rows to the clipboard, one line each (ClipboardLine), after the question when the
// option PasteDialog asks for it; Esc ends the gathering early and what was gathered is copied.
void ListToClipboard(TzqListView* list, const QString& question);
