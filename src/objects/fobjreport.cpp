// The connection window's Excel reports of the selected objects: its copy of the main window's
// report menu and the list report. The workbook is written by objects/zqxlsreport.

#include "objects/fobject.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "controls/zqcomctrls.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"

#include <QAction>
#include <QFileDialog>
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
    if (!frmMain || !frmMain->mnuReportMenu)
        return;
    for (QAction* item : frmMain->mnuReportMenu->actions()) {
        if (item->isSeparator())
            break;
        auto* copy = new QAction(item->text(), menu);
        copy->setShortcut(item->shortcut());
        copy->setData(item->data()); // the kind of report
        copy->setProperty("zqReportName", ReportNameOf(item));
        // The definition reports are written by the table and view editors' Excel output,
        // which they do not have yet.
        copy->setEnabled(item->data().toInt() == 0);
        connect(copy, &QAction::triggered, this, [this, copy] { Guarded([&] { ReportClick(copy); }); });
        menu->addAction(copy);
    }
}

void TfrmObject::ReportClick(QAction* Sender)
{
    if (lstObject->SelCount() == 0 || !Sender || !Sender->isVisible())
        return;
    const QString name = ReportNameOf(Sender);
    const int kind = Sender->data().toInt();
    if (kind == 1 || kind == 2)
        return; // see SetReportList
    if (kind == 0) {
        const QString target = AskExcelFile(this, name);
        if (target.isEmpty())
            return;
        const bool complete = OutputListReport(name, target);
        ExcelWritten(target);
        if (complete)
            MsgBox(name + QStringLiteral(" 已经输出。"), MB_ICONINFORMATION);
        return;
    }
    // Another output type of a later version: the folder is asked for, and nothing is written.
    QFileDialog dialog(this, QStringLiteral("请选择输出目录。"), zqOption.ExcelDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ExecDialog(&dialog);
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
            TADQuery* q = OpenSQL(kReportDatesSQL, {e.Owner, e.Name, e.Type});
            if (!q->Eof()) {
                f.Created = q->Fields(0)->AsString();
                f.Updated = q->Fields(1)->AsString();
            }
            q->Close();
        }
        if (comment) {
            TADQuery* q = OpenSQL(kReportCommentSQL, {e.Owner, e.Name});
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
