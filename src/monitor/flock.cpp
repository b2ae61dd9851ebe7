/*
 * Lists the locks held and requested by a database's sessions and, on demand, the deadlocks found
 * in its alert logs. Reload builds the lock rows from one query, then scans the logs again if
 * their panel is visible. ShowDeadLockData gets its folder from AlertFolder, which turns to
 * AskFolder when none is usable; the choice is stored per database. A deadlock row carries its
 * trace path as its first sub-item, where actTraceViewExecute picks it up. A cancelled folder
 * dialog or Esc during the scan leaves through Abort, so the steps after it do not run.
 */
#include "monitor/flock.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "monitor/ftrace.h"
#include "monitor/zqalertlog.h"
#include "monitor/zqsessionsql.h"
#include "objects/zqusercmd.h"
#include "platform/regularfile.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The key under which the alert folder is stored and looked up; both sides must use the same one,
// or a chosen folder is not found again.
QString DatabaseOf(const TzqSession* owner)
{
    return owner->dbsMain.Params().Values(QStringLiteral("Database"));
}

} // namespace

TfrmLock* TfrmLock::ShowWindow(TzqSession* AOwner)
{
    return new TfrmLock(AOwner);
}

TfrmLock::TfrmLock(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("锁定信息"), QStringLiteral("LOCK"))
{
    AbortIfOpen<TfrmLock>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmLock"));
    SetHelpContext(this, 41100);
    qryLock = CreateQuery();

    btnRollback = NewWindowAction(this, "btnRollback", QStringLiteral("最新(&R)"), frmMain->imgMain.value(16),
                                  QStringLiteral("列表的内容更改为最新状态。|列表的内容更改为最新状态。"),
                                  TActionKeys::Window);
    btnRollback->setShortcut(QKeySequence(Qt::Key_F5));
    btnExit = NewWindowAction(this, "btnExit", QStringLiteral("退出(&X)"), frmMain->imgMain.value(42),
                              QStringLiteral("关闭当前画面。|关闭当前画面。"), TActionKeys::Window);
    actTraceView = NewWindowAction(this, "actTraceView", QStringLiteral("显示跟踪(&V)"), QIcon(),
                                   QStringLiteral("显示跟踪|显示选择的会话跟踪结果"), TActionKeys::Window);
    actSelectFolder = NewWindowAction(this, "actSelectFolder", QStringLiteral("选择警告日志文件(&Z)"), QIcon(),
                                      QStringLiteral("选择警告日志文件|选择选择警告日志文件保存目录。"),
                                      TActionKeys::Window);
    tolCmd = NewCommandBar(this, {btnRollback, btnExit});
    tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    btnUser = AddBarButton(tolOption, "btnUser", QStringLiteral("显示用户会话"), frmMain->imgMain.value(2));
    btnBG = AddBarButton(tolOption, "btnBG", QStringLiteral("显示后台会话"), frmMain->imgMain.value(5));
    btnDeadLock = AddBarButton(tolOption, "btnDeadLock", QStringLiteral("显示死锁历史记录"), frmMain->imgMain.value(6));
    for (QAction* a : {btnUser, btnBG, btnDeadLock})
        a->setCheckable(true);
    btnUser->setChecked(true);
    tolOption->addWidget(pnlDBName);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(tolCmd);
    top->addWidget(tolOption);
    top->addStretch();

    lstLock = new TzqListView;
    lstLock->setObjectName(QStringLiteral("lstLock"));
    lstLock->SetReadOnly(true);
    // Thirteen columns in the order in which Reload fills a row: column 0 is the caption, column c
    // shows SubItems[c - 1]. LockCellColor is handed these column numbers, so moving a column
    // touches all three places.
    lstLock->AddColumn(QStringLiteral("客户进程ID"), 80);
    for (const char* title : {"状态", "实例名", "用户", "OS用户", "执行程序", "执行命令", "对象名", "所有者", "类型",
                              "保持锁定", "要求锁定"})
        lstLock->AddColumn(QString::fromUtf8(title), 90);
    lstLock->AddColumn(QStringLiteral("经过时间"), 80, Qt::AlignRight);
    // The session is looked up at each call rather than captured, so the colours also work without
    // one, with 0 in place of MYSID.
    SetCellColors(lstLock, [this](const TzqListItem& item, int column) {
        return LockCellColor(item, column, OwnerForm() ? OwnerForm()->MYSID : 0);
    });

    pnlDeadLock = new QWidget;
    pnlDeadLock->setObjectName(QStringLiteral("pnlDeadLock"));
    lstDeadLock = new TzqListView(pnlDeadLock);
    lstDeadLock->setObjectName(QStringLiteral("lstDeadLock"));
    lstDeadLock->SetReadOnly(true);
    lstDeadLock->setMinimumHeight(30);
    lstDeadLock->AddColumn(QStringLiteral("发生死锁时间"), 200);
    lstDeadLock->AddColumn(QStringLiteral("跟踪文件"), 400);
    auto* deadLayout = new QVBoxLayout(pnlDeadLock);
    deadLayout->setContentsMargins(0, 0, 0, 0);
    deadLayout->addWidget(lstDeadLock);
    lstDeadLock->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstDeadLock->addAction(actTraceView);

    splLock = new QSplitter(Qt::Vertical);
    splLock->setObjectName(QStringLiteral("splLock"));
    // Together with the minimum height of the deadlock list, this keeps the splitter from being
    // dragged until a list vanishes.
    splLock->setChildrenCollapsible(false);
    splLock->addWidget(lstLock);
    splLock->addWidget(pnlDeadLock);
    pnlDeadLock->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(splLock, 1);
    resize(820, 480);

    auto* menu = new QMenu(QStringLiteral("锁定信息(&O)"), this);
    menu->addAction(actTraceView);
    menu->addSeparator();
    menu->addAction(actSelectFolder);
    SetFormMenu(menu);
    connect(btnRollback, &QAction::triggered, this, GuardedSlot([this] { Reload(); }));
    connect(btnExit, &QAction::triggered, this, &QWidget::close);
    ConnectSessionKinds(btnUser, btnBG);
    connect(btnDeadLock, &QAction::triggered, this, GuardedSlot([this] {
                // The panel opens before the scan, so it stays open when the scan is aborted, and
                // the next Reload scans again.
                pnlDeadLock->setVisible(btnDeadLock->isChecked());
                if (btnDeadLock->isChecked())
                    ShowDeadLockData();
            }));
    connect(actTraceView, &QAction::triggered, this, GuardedSlot([this] { actTraceViewExecute(); }));
    connect(actSelectFolder, &QAction::triggered, this, GuardedSlot([this] { actSelectFolderExecute(); }));
    connect(lstDeadLock, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { actTraceViewExecute(); }));
    connect(lstDeadLock, &QAbstractItemView::activated, this, GuardedSlot([this] { actTraceViewExecute(); }));
    // The current row can outlast the selection, so both are checked. No selection change has come
    // yet at this point, hence the explicit disabling below.
    const auto update = [this] { actTraceView->setEnabled(lstDeadLock->ItemIndex() >= 0 && lstDeadLock->SelCount() > 0); };
    connect(lstDeadLock->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    actTraceView->setEnabled(false);

    Start(AOwner, 6, tolCmd);
}

void TfrmLock::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    UpdateCaption();
    // Rows gather here and reach the list only after the whole read: if it throws, the former rows
    // stay on screen.
    std::vector<TzqListItem> items;
    ReadList([&] {
        const QString instance = InstanceName(owner);
        // A read that threw skipped the Close after the loop, so the query may still be open from
        // last time.
        qryLock->Close();
        qryLock->SetSQL(LockListSQL(btnUser->isChecked(), btnBG->isChecked()));
        OpenList(qryLock);
        for (; !qryLock->Eof(); qryLock->Next()) {
            TzqListItem item;
            // Padded to eight places so that text order is number order: 42 gets six blanks and
            // comes before 1234, which gets four.
            item.Caption = QString::asprintf("%8d", int(qryLock->Fields(0)->AsLargeInt()));
            item.SubItems = {qryLock->Fields(1)->AsString(), instance, qryLock->Fields(2)->AsString(),
                             qryLock->Fields(3)->AsString(), qryLock->Fields(4)->AsString(),
                             SessionCommandName(int(qryLock->Fields(5)->AsLargeInt()))};
            // The instance name took the place after field 1, so from field 2 on, field i lands in
            // SubItems[i]. Fields 6 to 11 fill the columns from the object name to the elapsed
            // time; field 12 has no column and is there only for code that gets the whole item, as
            // the cell colouring does.
            for (int i = 6; i <= 12; ++i)
                item.SubItems << qryLock->Fields(i)->AsString();
            items.push_back(std::move(item));
        }
    });
    qryLock->Close();
    lstLock->SetItems(std::move(items));
    lstLock->CustomSort();
    // Last, because it may ask for a folder and abort: the lock list is already renewed by then.
    if (pnlDeadLock->isVisible())
        ShowDeadLockData();
}

QString TfrmLock::AskFolder(const QString& start)
{
    const QString folder = SelectFolderDialog(this, QStringLiteral("警报日志文件夹保存文件的选择"), start);
    if (folder.isEmpty())
        Abort();
    QString stored = folder;
    // Trailing separators go, so "C:/logs//" is returned as "C:/logs" and stored as "C:/logs/".
    // The last character is kept, so that a bare "/" does not become an empty path.
    while (stored.size() > 1 && (stored.endsWith(QLatin1Char('/')) || stored.endsWith(QLatin1Char('\\'))))
        stored.chop(1);
    SetDatabaseFolder(LockAlertPath, DatabaseOf(OwnerForm()), stored + QLatin1Char('/'));
    return stored;
}

QString TfrmLock::AlertFolder()
{
    // A stored folder that no longer exists is asked for again, with the old path as the dialog's
    // start.
    const QString stored = TraceFolder(LockAlertPath, DatabaseOf(OwnerForm()));
    if (stored.isEmpty() || !QFileInfo(stored).isDir())
        return AskFolder(stored);
    return stored;
}

void TfrmLock::ShowDeadLockData()
{
    const QString folder = AlertFolder();
    QDir dir(folder);
    // Checked before the list is cleared, so an unreadable folder leaves the deadlocks shown
    // before.
    if (!dir.isReadable())
        throw EzqError(QStringLiteral("不能读取文件夹。\r\n") + folder);
    std::vector<TDeadLockItem> found;
    const TRestoreDefMessage restore;
    frmMain->SetLoopMessage(0, 0);
    lstDeadLock->Clear();
    // Hidden and system entries are included, which on Unix lets in pipes and devices; the open
    // below sorts them out. The name filter ignores case, so "ALERT.LOG" matches too.
    const QStringList files = dir.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System);
    // Used between files and handed to the scan for use within a long one. The message appears
    // here, so whoever gets true only has to end.
    const auto stop = [] {
        if (!EscPressed())
            return false;
        MsgBox(QStringLiteral("中止处理。"), MB_ICONWARNING);
        return true;
    };
    for (const QString& name : files) {
        if (stop())
            Abort();
        QFile file(dir.filePath(name));
        if (!zq::OpenRegularFile(file))
            continue; // an unreadable log adds nothing, nor does a pipe or device named *.log
        // False ends the whole run, not just this file; the deadlocks found so far are dropped and
        // the list stays empty.
        if (!ScanAlertLog(file, found, stop))
            Abort();
    }
    std::vector<TzqListItem> items;
    items.reserve(found.size());
    for (TDeadLockItem& d : found) {
        TzqListItem& item = items.emplace_back();
        item.Caption = std::move(d.Date);
        item.SubItems = {std::move(d.Path)};
    }
    lstDeadLock->SetItems(std::move(items));
}

void TfrmLock::actTraceViewExecute()
{
    const int row = lstDeadLock->ItemIndex();
    // Double click and Enter come here without passing the action's enabled state, so the row is
    // checked again.
    if (row < 0)
        return;
    TfrmTrace::ShowWindow(OwnerForm(), lstDeadLock->Item(row).SubItems.value(0));
}

void TfrmLock::actSelectFolderExecute()
{
    // Asks even when the stored folder is good. Deadlocks already shown stay until the next scan.
    AskFolder(TraceFolder(LockAlertPath, DatabaseOf(OwnerForm())));
}

#include "moc_flock.cpp"
