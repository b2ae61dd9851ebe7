// The connection window's Excel reports of the selected objects: its copy of the main window's
// report menu, the list report (its workbook written by objects/zqxlsreport) and the runs of the
// definition reports over the tables and views, which the editors' Excel output writes.

#include "objects/fobject.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "controls/zqfiledialog.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "objects/zqobjaction.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

namespace {

// The report a menu item runs: the definition's name (the caption may hold a "&").
QString ReportNameOf(const QAction* item)
{
    const QVariant name = item->property("zqReportName");
    return name.isValid() ? name.toString() : item->text();
}

} // namespace

void TfrmObject::SetReportList()
{
    QMenu* menu = Action(QStringLiteral("mnuReport"))->menu();
    menu->clear();
    if (!frmMain)
        return;
    for (QAction* item : frmMain->ReportMenuItems()) {
        auto* copy = new QAction(item->text(), menu);
        // The key shows here but is the main window's: bound twice it would run neither.
        copy->setShortcut(item->shortcut());
        copy->setShortcutContext(Qt::WidgetShortcut);
        copy->setData(item->data()); // the kind of report
        copy->setProperty("zqReportName", ReportNameOf(item));
        copy->setEnabled(ReportRunnable(item->data().toInt()));
        connect(copy, &QAction::triggered, this, [this, copy] { Guarded([&] { ReportClick(copy); }); });
        menu->addAction(copy);
    }
    mnuObjectClick();
}

void TfrmObject::ReportClick(QAction* Sender)
{
    if (lstObject->SelCount() == 0 || !Sender || !Sender->isVisible())
        return;
    const QString name = ReportNameOf(Sender);
    const int kind = Sender->data().toInt();
    if (!ReportRunnable(kind))
        return;
    QString target;
    if (kind == 0 || kind == 2) {
        target = AskExcelFile(this, name);
        if (target.isEmpty())
            return;
    } else {
        TzqFileDialog dialog(this, QStringLiteral("请选择输出目录。"), zqOption.ExcelDir);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        target = dialog.selectedFiles().first().trimmed();
        if (!target.endsWith(QLatin1Char('/')))
            target += QLatin1Char('/');
    }
    // Objects whose output failed, with why.
    QStringList failed;
    bool complete = true;
    if (kind == 0)
        complete = OutputListReport(name, target);
    else if (kind == 1)
        complete = OutputDefinitionFiles(name, target, failed);
    else if (kind == 2)
        complete = OutputDefinitionSheets(name, target, failed);
    else
        return; // an output type of a later version: nothing to write
    ExcelWritten(target);
    if (!failed.isEmpty())
        MsgBox(QStringLiteral("以下对象没有输出：\n") + failed.join(QLatin1Char('\n')), MB_ICONWARNING);
    else if (complete)
        MsgBox(name + QStringLiteral(" 已经输出。"), MB_ICONINFORMATION);
}

bool TfrmObject::ReportRunnable(int kind)
{
    // The definition reports are written by the table and view editors' Excel output.
    return (kind != 1 && kind != 2) || DefinitionReportsWritable();
}

namespace {

// Runs write for one object of a definition report, noting a failure in failed.
void WriteDefinition(const QString& owner, const QString& name, QStringList& failed, const std::function<void()>& write)
{
    try {
        write();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        failed << QStringLiteral("%1.%2：%3").arg(owner, name, ErrorText(e));
    }
}

} // namespace

bool TfrmObject::OutputDefinitionFiles(const QString& RepName, const QString& Folder, QStringList& Failed)
{
    RunSelected(true, false, [&](int row) {
        const TObjectRef o = RowObject(row);
        if (const TDefinitionReportWriter* writer = DefinitionReportWriter(o.TypeCode); writer && writer->File)
            WriteDefinition(o.Owner, o.Name, Failed, [&] { writer->File(FSession.get(), RepName, o.Owner, o.Name, Folder); });
        return TRunStep::Done;
    });
    // Esc leaves the objects not written selected.
    return lstObject->SelCount() == 0;
}

bool TfrmObject::OutputDefinitionSheets(const QString& RepName, const QString& FileName, QStringList& Failed)
{
    QString form;
    try {
        form = FindExcelTemplate(ReportTemplateFile(ReadDefinitionReportTemplate(ReportDefinitionFile(RepName))), FileName);
    } catch (const EZQDocFormat&) {
        MsgBox(QStringLiteral("不能识别指定文件的格式。"), MB_ICONERROR);
        Abort();
    }
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    // Each object's sheet is a copy of the template's active sheet inserted before it, which goes
    // at the end; a new workbook gets its sheets one after the other.
    QString templateSheet;
    QStringList taken;
    if (!form.isEmpty()) {
        book->Begin(FileName, form, QString(), false);
        templateSheet = book->SelectedSheet();
        taken = book->SheetNames();
        taken.removeAll(templateSheet);
    }
    int sheets = 0;
    RunSelected(true, false, [&](int row) {
        const TObjectRef o = RowObject(row);
        const TDefinitionReportWriter* writer = DefinitionReportWriter(o.TypeCode);
        if (!writer || !writer->Sheet)
            return TRunStep::Done;
        const QString sheet = zq::MakeSheetName(SafeFileName(o.Owner + QLatin1Char('.') + o.Name), taken);
        taken << sheet;
        if (!form.isEmpty())
            book->CopySheet(templateSheet, templateSheet, sheet);
        else if (sheets == 0)
            book->Begin(FileName, QString(), sheet, false);
        else
            book->AddSheet(sheet);
        ++sheets;
        WriteDefinition(o.Owner, o.Name, Failed, [&] { writer->Sheet(FSession.get(), RepName, o.Owner, o.Name, *book); });
        return TRunStep::Done;
    });
    if (!form.isEmpty() && sheets > 0)
        book->DeleteSheet(templateSheet);
    else if (form.isEmpty() && sheets == 0)
        book->Begin(FileName, QString(), QString(), false);
    book->Save();
    return lstObject->SelCount() == 0;
}

bool TfrmObject::OutputListReport(const QString& RepName, const QString& FileName)
{
    // The entries: every selected object but partitions, each deselected.
    QList<TReportEntry> entries;
    {
        SetListChangeAttached(false);
        const auto reattach = qScopeGuard([this] { SetListChangeAttached(true); });
        for (int row : lstObject->SelectedRows()) {
            const TzqListItem& item = lstObject->Item(row);
            if (item.ImageIndex != 73 && item.ImageIndex != 74)
                entries.append({item.SubItems.value(1), item.SubItems.value(0), item.Caption, item.ImageIndex});
        }
        lstObject->selectionModel()->clearSelection();
    }
    SortReportEntries(entries);
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });

    TListReportDef def;
    try {
        def = ReadListReportDef(ReportDefinitionFile(RepName));
    } catch (const EZQDocFormat&) {
        MsgBox(QStringLiteral("不能识别指定文件的格式。"), MB_ICONERROR);
        return false;
    } catch (const std::exception&) {
        ShowException(std::current_exception());
        return false;
    }

    TWaitCursor wait(Qt::BusyCursor);
    const QString form = FindExcelTemplate(ReportTemplateFile(def.XlsFile), FileName);
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    auto facts = [this](const TReportEntry& e, bool dates, bool comment) {
        TReportFacts f;
        if (dates) {
            TADQuery* q = FSession->OpenSQL(kReportDatesSQL, {e.Owner, e.Name, e.Type});
            if (!q->Eof()) {
                f.Created = q->Fields(0)->AsString();
                f.Updated = q->Fields(1)->AsString();
            }
            q->Close();
        }
        if (comment) {
            TADQuery* q = FSession->OpenSQL(kReportCommentSQL, {e.Owner, e.Name});
            if (!q->Eof())
                f.Comment = q->Fields(0)->AsString();
            q->Close();
        }
        return f;
    };
    std::exception_ptr failure;
    try {
        WriteListReport(*book, FileName, form, def, entries, facts, [](int done, int total) {
            if (frmMain)
                frmMain->SetLoopMessage(done, total);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // What was written is kept, also after a failure; a workbook that could not be begun is
    // not saved.
    try {
        book->Save();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure) {
        ShowException(failure);
        return false;
    }
    return true;
}
