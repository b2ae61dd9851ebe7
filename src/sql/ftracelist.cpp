/*
 * Finds Oracle trace files and gives the windows that read them a common base. The folder is kept
 * in TrcOption.Path under the database name of the main connection, and both folder functions read
 * and write it there. A derived constructor builds its controls with NewFromRow, names its list
 * with SetResultList and ends with StartTraceList. From then on the list's selection and row count
 * decide which actions are enabled, and SelectedSQL supplies the statement for the plan and the
 * copy.
 */
#include "sql/ftracelist.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "controls/zqtoolbar.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "objects/zqusercmd.h"
#include "platform/workbook.h"
#include "sql/ftraceexec.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDir>
#include <QFileInfo>

namespace {

// This parameter is the key of the stored folders, so sessions with the same Database value share
// one trace folder.
QString Database(TzqSession* owner)
{
    return owner->dbsMain.Params().Values(QStringLiteral("Database"));
}

QString WithoutSlash(QString folder)
{
    // The size test keeps a lone "/" as the root: "/u01/trace//" becomes "/u01/trace", but "/"
    // stays.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

QString TraceReadFolder(QWidget* parent, TzqSession* owner, const QString& title, bool store)
{
    QString folder = TraceFolder(TrcOption.Path, Database(owner));
    // A stored folder that no longer exists counts as missing, yet it is still handed to the
    // dialog as the starting point.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = SelectFolderDialog(parent, title, folder);
        if (folder.isEmpty())
            return {};
        // The stored form ends with "/" while the returned one does not; stripping first keeps
        // "D:/trc/" from becoming "D:/trc//".
        if (store)
            SetDatabaseFolder(TrcOption.Path, Database(owner), WithoutSlash(folder) + QLatin1Char('/'));
    }
    return WithoutSlash(folder);
}

bool SelectTraceFolder(QWidget* parent, TzqSession* owner, const QString& title)
{
    // Unlike TraceReadFolder this asks even when the stored folder exists. Cancel returns before
    // anything is stored, so the old choice stays.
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
    // The time compared is that of the last write, so the file of a session begun before from is
    // included if it was written to later. The name filter ignores letter case, unreadable files
    // are left out, and a missing folder gives an empty list.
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
    // Matters on file systems that tell upper from lower case. If several names differ only in
    // case, the first one listed wins.
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

void AbortTraceRead()
{
    MsgBox(QStringLiteral("中断处理。"), MB_ICONWARNING);
    // The declaration promises [[noreturn]], so Abort must not come back here.
    Abort();
}

void ListToWorkbook(QWidget* parent, TzqListView* list, const QString& baseName)
{
    WorkbookOutput(parent, baseName, QStringLiteral("已经输出到文件。"), [list](zq::TWorkbookWriter& book) {
        const int columns = list->ColumnCount();
        for (int c = 0; c < columns; ++c)
            book.WriteText(0, c, list->Column(c).Caption);
        // Sheet row 0 holds the captions, so list row r goes to sheet row r + 1. Column 0 is the
        // item's Caption and column c its SubItems[c - 1]: list row 0, column 3 is SubItems[2] and
        // lands in sheet row 1, column 3. Subitems a row lacks come out empty.
        for (int r = 0; r < list->Count(); ++r) {
            const TzqListItem& item = list->Item(r);
            WriteExcelValue(book, r + 1, 0, item.Caption);
            for (int c = 1; c < columns; ++c)
                WriteExcelValue(book, r + 1, c, item.SubItems.value(c - 1));
        }
    });
}


TzqTraceListForm::TzqTraceListForm(TzqSession* AOwner, const QString& kind, const QString& key,
                                   const QString& folderTitle, const QString& excelCaption)
    : TzqListForm(AOwner, kind, key), FFolderTitle(folderTitle)
{
    const QList<QIcon> images = frmMain->imgMain;
    auto action = [&](const char* name, const QString& caption, int image) {
        // value() gives an empty icon when the index lies outside the image list.
        return NewWindowAction(this, name, caption, images.value(image));
    };
    actStartTrace = action("actStartTrace", QStringLiteral("开始(&S)"), 94);
    actEndTrace = action("actEndTrace", QStringLiteral("停止(&E)"), 95);
    actRefresh = action("actRefresh", QStringLiteral("显示(&V)"), 16);
    actSelectFolder = action("actSelectFolder", QStringLiteral("选择跟踪文件夹"), 20);
    // The tool button shows this short text, while menus keep the full one.
    actSelectFolder->setIconText(QStringLiteral("选择(&D)"));
    actOutput = action("actOutput", QStringLiteral("输出(&P)"), 36);
    actExcel = action("actExcel", excelCaption, 44);
    actCopy = action("actCopy", QStringLiteral("导出到剪贴板"), 21);
    actExit = action("actExit", QStringLiteral("退出(&X)"), 42);
    actExplan = action("actExplan", QStringLiteral("执行计划(&P)"), 85);
    actSQLCopy = action("actSQLCopy", QStringLiteral("复制SQL语句(&C)"), 21);

    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(2);
    tolCmd = NewCommandBar(this, {actStartTrace, actEndTrace});
    tolCmd->addSeparator();
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actSelectFolder);
    auto* popOutput = new QMenu(this);
    popOutput->addAction(actExcel);
    popOutput->actions().constLast()->setText(QStringLiteral("导出到Excel"));
    popOutput->addAction(actCopy);
    btnOutput = AddMenuButton(tolCmd, actOutput, popOutput);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);
    FLayout->addWidget(tolCmd);

    connect(actStartTrace, &QAction::triggered, this, [this] { Guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), 1); }); });
    connect(actEndTrace, &QAction::triggered, this, [this] { Guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), 2); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Reload(); }); });
    connect(actSelectFolder, &QAction::triggered, this,
            [this] { Guarded([this] { SelectTraceFolder(this, OwnerForm(), FFolderTitle); }); });
    connect(actOutput, &QAction::triggered, this, [this] { btnOutput->showMenu(); });
    // A window hosted in a parent widget is closed through that parent, so that the host goes with
    // it.
    connect(actExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(actExplan, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The action is enabled by a selected row alone, so the row's statement can still be
            // empty here.
            if (!SelectedSQL().isEmpty())
                Openers().SQLWindow(OwnerForm(), SelectedSQL(), true);
        });
    });
    connect(actSQLCopy, &QAction::triggered, this, [this] {
        // Without the test an empty statement would wipe what is on the clipboard.
        if (!SelectedSQL().isEmpty())
            QApplication::clipboard()->setText(SelectedSQL());
    });
}

// Creates the pickers that FromDateTime reads, so it must run before the first call of that
// method. The returned layout belongs to nobody until the caller adds it to one.
QHBoxLayout* TzqTraceListForm::NewFromRow(QWidget* parent, const QString& label)
{
    auto* row = new QHBoxLayout;
    auto* lblFrom = new QLabel(label, parent);
    dtpFromDate = new QDateEdit(QDate::currentDate(), parent);
    dtpFromDate->setCalendarPopup(true);
    dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtpFromTime = new QTimeEdit(QTime(0, 0), parent);
    dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lblFrom->setBuddy(dtpFromDate);
    row->addWidget(lblFrom);
    row->addWidget(dtpFromDate);
    row->addWidget(dtpFromTime);
    row->addWidget(new QLabel(QStringLiteral("( 开始会话的初次跟踪或会话断开时刻 )"), parent));
    return row;
}

// Meant to be called once: a second call would connect actExcel and actCopy again, and one click
// would then output twice.
void TzqTraceListForm::SetResultList(TzqListView* list, int sqlColumn, const QString& workbookName,
                                     const QString& copyQuestion)
{
    FList = list;
    FSQLColumn = sqlColumn;
    list->SetReadOnly(true);
    // With this policy the list's own actions form its context menu, so addActions is all the menu
    // needs.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addActions({actExplan, actSQLCopy});
    list->installEventFilter(this);
    // The name is captured by value because the connection outlives this call.
    connect(actExcel, &QAction::triggered, this, [this, workbookName] { Guarded([this, workbookName] { ListToWorkbook(this, FList, workbookName); }); });
    connect(actCopy, &QAction::triggered, this, [this, copyQuestion] { Guarded([this, copyQuestion] { ListToClipboard(FList, QStringLiteral("已经输出到剪切板。"), copyQuestion); }); });
    connect(list, &QAbstractItemView::doubleClicked, actExplan, &QAction::trigger);
    connect(list, &TzqListView::OnSelectItem, this, [this] { UpdateActions(); });
}

void TzqTraceListForm::StartTraceList(TzqSession* AOwner, int image)
{
    // Called while the constructor runs, so the override used is that of the class whose
    // constructor is running, not of one derived further.
    UpdateActions();
    Start(AOwner, image, tolCmd);
    // Asked once the window is in front; after the question it takes the keys again.
    if (TraceFolder(TrcOption.Path, Database(AOwner)).isEmpty()) {
        // The result is not needed: after a cancel the folder stays unset and TraceReadFolder asks
        // again at the next read.
        SelectTraceFolder(this, AOwner, FFolderTitle);
        frmMain->ShowChildWindow(this);
    }
}

// Before SetResultList there is no list and everything is disabled. Here only StartTraceList and a
// selection change call this, so code that fills or empties the list without one has to call it
// itself.
void TzqTraceListForm::UpdateActions()
{
    const bool selected = FList && FList->ItemIndex() >= 0;
    const bool rows = FList && FList->Count() > 0;
    actExplan->setEnabled(selected);
    actSQLCopy->setEnabled(selected);
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
}

QString TzqTraceListForm::SelectedSQL() const
{
    const int row = FList ? FList->ItemIndex() : -1;
    if (row < 0)
        return {};
    const TzqListItem& item = FList->Item(row);
    // Same column shift as in ListToWorkbook: FSQLColumn 0 is the Caption, 4 is SubItems[3].
    return FSQLColumn == 0 ? item.Caption : item.SubItems.value(FSQLColumn - 1);
}

QDateTime TzqTraceListForm::FromDateTime() const
{
    // Local time, as are the file times TraceFilesSince compares it with.
    return QDateTime(dtpFromDate->date(), dtpFromTime->time());
}

bool TzqTraceListForm::eventFilter(QObject* watched, QEvent* e)
{
    // Enter opens the row's plan, as a double click does.
    if (watched == FList && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actExplan->trigger();
            // The key is consumed, so the list does not act on Enter a second time.
            return true;
        }
    }
    return TzqListForm::eventFilter(watched, e);
}

#include "moc_ftracelist.cpp"
