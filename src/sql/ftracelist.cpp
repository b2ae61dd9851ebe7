#include "sql/ftracelist.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "controls/zqcomctrls.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "objects/zqusercmd.h"
#include "platform/workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

QString Database(TzqSession* owner)
{
    return owner->dbsMain.Params().Values(QStringLiteral("Database"));
}

QString WithoutSlash(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

QString TraceReadFolder(QWidget* parent, TzqSession* owner, const QString& title, bool store)
{
    QString folder = TraceFolder(TrcOption.Path, Database(owner));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = SelectFolderDialog(parent, title, folder);
        if (folder.isEmpty())
            return {};
        if (store)
            SetDatabaseFolder(TrcOption.Path, Database(owner), WithoutSlash(folder) + QLatin1Char('/'));
    }
    return WithoutSlash(folder);
}

bool SelectTraceFolder(QWidget* parent, TzqSession* owner, const QString& title)
{
    const QString folder = SelectFolderDialog(parent, title, TraceFolder(TrcOption.Path, Database(owner)));
    if (folder.isEmpty())
        return false;
    SetDatabaseFolder(TrcOption.Path, Database(owner), WithoutSlash(folder) + QLatin1Char('/'));
    return true;
}

QFileInfoList TraceFilesSince(const QString& folder, const QDateTime& from)
{
    QFileInfoList files;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.trc")}, QDir::Files | QDir::Readable, QDir::Unsorted))
        if (f.lastModified() >= from)
            files << f;
    return files;
}

QString ExistingFileIgnoringCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir dir = info.dir();
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

void AbortTraceRead()
{
    MsgBox(QStringLiteral("中断处理。"), MB_ICONWARNING);
    Abort();
}

void ListToWorkbook(QWidget* parent, TzqListView* list, const QString& baseName)
{
    const QString target = AskExcelFile(parent, baseName);
    if (target.isEmpty())
        return;
    {
        TWaitCursor wait(Qt::BusyCursor);
        const auto restore = qScopeGuard([] {
            if (frmMain)
                frmMain->SetDefMessage();
        });
        std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
        book->Begin(target, QString(), QString(), true);
        const int columns = list->ColumnCount();
        for (int c = 0; c < columns; ++c)
            book->WriteText(0, c, list->Column(c).Caption);
        for (int r = 0; r < list->Count(); ++r) {
            const TzqListItem& item = list->Item(r);
            WriteExcelValue(*book, r + 1, 0, item.Caption);
            for (int c = 1; c < columns; ++c)
                WriteExcelValue(*book, r + 1, c, item.SubItems.value(c - 1));
        }
        book->Save();
    }
    ExcelWritten(target);
    MsgBox(QStringLiteral("已经输出到文件。"), MB_ICONINFORMATION);
}

void ListToClipboard(TzqListView* list, const QString& question)
{
    bool comma = false;
    if (!AskPasteSeparator(QStringLiteral("用逗号区分开(未被核对时，用横线区分开)"), comma, question))
        return;
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    QApplication::clipboard()->clear();
    QString text;
    const int rows = list->Count();
    const int columns = list->ColumnCount();
    for (int r = 0; r < rows; ++r) {
        // Esc and the progress every 1024 rows: each look at the queue costs an event round.
        if ((r & 1023) == 0) {
            if (EscPressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(r + 1, rows);
        }
        const TzqListItem& item = list->Item(r);
        QStringList values{item.Caption};
        for (int c = 1; c < columns; ++c)
            values << item.SubItems.value(c - 1);
        text += ClipboardLine(values, sep);
    }
    QApplication::clipboard()->setText(text);
    MsgBox(QStringLiteral("已经输出到剪切板。"), MB_ICONINFORMATION);
}
