#include "monitor/fjoblist.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "frames/zqwalkrows.h"
#include "monitor/zqjobsql.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

TfrmJobList* TfrmJobList::ShowWindow(TzqSession* AOwner)
{
    return new TfrmJobList(AOwner);
}

TfrmJobList::TfrmJobList(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("Job信息"), QStringLiteral("JOBLIST"))
{
    AbortIfOpen<TfrmJobList>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmJobList"));
    const auto action = [this](const char* name, const QString& caption, int image) {
        // Alt and the caption's letter, so that the list is worked without the mouse.
        return NewWindowAction(this, name, caption, image >= 0 ? frmMain->imgMain.value(image) : QIcon(), QString(),
                               TActionKeys::Mnemonic);
    };
    btnNew = action("btnNew", QStringLiteral("新建(&N)"), 97);
    btnOpen = action("btnOpen", QStringLiteral("打开(&O)"), 17);
    btnDel = action("btnDel", QStringLiteral("删除(&D)"), 41);
    btnRollback = action("btnRollback", QStringLiteral("最新(&R)"), 16);
    btnRollback->setShortcut(QKeySequence(Qt::Key_F5));
    btnExit = action("btnExit", QStringLiteral("退出(&X)"), 42);
    tolCmd = NewCommandBar(this, {btnNew, btnOpen, btnDel, btnRollback, btnExit});
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);

    qryJob = CreateQuery();
    qryJob->SetSQL(kJobListSQL);
    // Read once from front to back: large round trips, the next one fetched while the rows of
    // one join the list, and only one held (the list keeps the values).
    qryJob->FetchOptions.RowsetSize = 1000;
    qryJob->FetchOptions.ReadAhead = true;
    qryJob->FetchOptions.Unidirectional = true;
    lstJob = new TzqListView;
    lstJob->setObjectName(QStringLiteral("lstJob"));
    lstJob->SetReadOnly(true);
    lstJob->SetMultiSelect(false);
    // Right-aligned: the numbers sort as numbers.
    lstJob->AddColumn(QStringLiteral("JOBID"), 70, Qt::AlignRight);
    lstJob->AddColumn(QStringLiteral("执行命令"), 200);
    lstJob->AddColumn(QStringLiteral("SCHEMA"), 90);
    lstJob->AddColumn(QStringLiteral("最后执行日"), 150, Qt::AlignRight);
    lstJob->AddColumn(QStringLiteral("下一次执行日"), 150, Qt::AlignRight);
    lstJob->AddColumn(QStringLiteral("合计执行时间"), 85, Qt::AlignRight);
    lstJob->AddColumn(QStringLiteral("间隔"), 80);
    lstJob->AddColumn(QStringLiteral("失败次数"), 80, Qt::AlignRight);
    lstJob->AddColumn(QStringLiteral("BROKEN"), 60);

    popObject = new QMenu(this);
    popObject->setObjectName(QStringLiteral("popObject"));
    mnuNew = popObject->addAction(frmMain->imgMain.value(97), QStringLiteral("新建(&N)"));
    mnuOpen = popObject->addAction(frmMain->imgMain.value(17), QStringLiteral("打开(&O)"));
    mnuDel = popObject->addAction(frmMain->imgMain.value(41), QStringLiteral("删除(&D)"));
    mnuRun = popObject->addAction(frmMain->imgMain.value(28), QStringLiteral("马上执行(&R)"));
    popObject->addSeparator();
    mnuBroken = popObject->addAction(QStringLiteral("设置为BROKEN状态"));
    mnuUnBroken = popObject->addAction(QStringLiteral("解除BROKEN状态"));
    lstJob->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstJob, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popObjectPopup();
        popObject->popup(lstJob->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(lstJob, 1);
    resize(820, 420);
    connect(btnNew, &QAction::triggered, this, GuardedSlot([this] { mnuNewClick(); }));
    connect(mnuNew, &QAction::triggered, this, GuardedSlot([this] { mnuNewClick(); }));
    connect(btnOpen, &QAction::triggered, this, GuardedSlot([this] { mnuOpenClick(); }));
    connect(mnuOpen, &QAction::triggered, this, GuardedSlot([this] { mnuOpenClick(); }));
    connect(btnDel, &QAction::triggered, this, GuardedSlot([this] { mnuDelClick(); }));
    connect(mnuDel, &QAction::triggered, this, GuardedSlot([this] { mnuDelClick(); }));
    connect(mnuRun, &QAction::triggered, this, GuardedSlot([this] { mnuRunClick(); }));
    connect(mnuBroken, &QAction::triggered, this, GuardedSlot([this] { mnuBrokenClick(); }));
    connect(mnuUnBroken, &QAction::triggered, this, GuardedSlot([this] { mnuUnBrokenClick(); }));
    connect(btnRollback, &QAction::triggered, this, GuardedSlot([this] { Reload(); }));
    connect(btnExit, &QAction::triggered, this, &QWidget::close);
    // Enter (and a double click) opens; Delete deletes, in the list only.
    connect(lstJob, &QAbstractItemView::activated, this, GuardedSlot([this] { mnuOpenClick(); }));
    auto* deleteKey = new QAction(lstJob);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    lstJob->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, GuardedSlot([this] { mnuDelClick(); }));

    Start(AOwner, 97, tolCmd);
}

void TfrmJobList::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    UpdateCaption();
    TADQuery* q = qryJob;
    // Rows as values by column (the list makes texts for the rows it shows), joining the list in
    // batches while the event loop turns; Esc ends the reading with the jobs read so far.
    lstJob->Clear();
    // The jobs mostly come in the order of their numbers: sorted by number, the list is then in
    // order as it fills (the header shows the order from the start), and is sorted only when a
    // job came out of it.
    const int sortID = lstJob->SortID();
    bool inOrder = std::abs(sortID) == 1;
    if (inOrder)
        lstJob->CustomSort();
    qint64 previous = 0;
    bool first = true;
    constexpr int kWidth = 8;
    TzqListFill fill(lstJob, kWidth);
    try {
        ReadList([&] {
            OpenList(q);
            for (; !q->Eof(); NextList(q)) {
                const auto job = qint64(ListFieldNumber(*q, 0)); // read where the query keeps it
                inOrder = inOrder && (first || (sortID > 0 ? job > previous : job < previous));
                previous = job;
                first = false;
                fill.AddCaption(JobListNumber(job));
                for (int i = 1; i <= kWidth; ++i)
                    fill.AddField(i - 1, *q, i);
                if (fill.RowDone())
                    break;
            }
        });
    } catch (const EAbort&) {
        // Esc broke a round trip: the jobs read so far stay.
    }
    q->Close();
    fill.Finish();
    if (!inOrder)
        lstJob->CustomSort();
}

void TfrmJobList::popObjectPopup()
{
    const bool selected = lstJob->SelCount() > 0;
    for (QAction* a : {mnuOpen, mnuDel, mnuRun, mnuBroken, mnuUnBroken})
        a->setEnabled(selected);
}

void TfrmJobList::mnuNewClick()
{
    OpenObject(OwnerForm(), 97, QString(), QString(), omDefine, false, 0);
}

void TfrmJobList::mnuOpenClick()
{
    if (lstJob->SelCount() == 0)
        return;
    TListWalk walk;
    walk.Scroll = false;
    // The plain number, as the dispatch opens it: one job, one window.
    walk.Act = [&](int row) {
        OpenObject(OwnerForm(), 97, QString(), PlainJobNumber(lstJob->Item(row).Caption), omDefine, false, 0);
        return true;
    };
    WalkSelectedRows(lstJob, walk);
}

void TfrmJobList::RunOnSelected(const QString& question, const std::function<QString(const QString& job)>& block)
{
    if (lstJob->SelCount() == 0)
        return;
    if (MsgBox(question, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    TListWalk walk;
    walk.GoneErrors.clear(); // a job that is gone is an error here
    walk.Act = [&](int row) {
        OwnerForm()->ExecuteSQL(block(lstJob->Item(row).Caption));
        return true;
    };
    WalkSelectedRows(lstJob, walk);
    Reload();
}

void TfrmJobList::mnuRunClick()
{
    RunOnSelected(QStringLiteral("马上开始执行这个Job吗？"), [](const QString& job) { return JobRunSQL(job); });
}

void TfrmJobList::mnuBrokenClick()
{
    RunOnSelected(QStringLiteral("确定要将Job变为BROKEN状态吗？"),
                  [](const QString& job) { return JobBrokenSQL(job, true); });
}

void TfrmJobList::mnuUnBrokenClick()
{
    RunOnSelected(QStringLiteral("解除Job的BROKEN状态吗？"), [](const QString& job) { return JobBrokenSQL(job, false); });
}

void TfrmJobList::mnuDelClick()
{
    if (lstJob->SelCount() == 0)
        return;
    if (MsgDlgChecks(QStringLiteral("删除这个Job吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2,
                     {{QStringLiteral("忽略删除时发生的错误"), &zqOption.DelErr}}) != IDYES)
        return;
    TListWalk walk;
    walk.Remove = true; // also after an error
    walk.IgnoreErrors = zqOption.DelErr;
    walk.GoneErrors = {QStringLiteral("ORA-23421")}; // removed meanwhile: done
    walk.Act = [&](int row) {
        OwnerForm()->ExecuteSQL(JobRemoveSQL(lstJob->Item(row).Caption));
        return true;
    };
    const TWalkResult result = WalkSelectedRows(lstJob, walk);
    MsgBox(WalkSummary(QStringLiteral("这个Job已经被删除。"), result), MB_ICONINFORMATION);
}

#include "moc_fjoblist.cpp"
