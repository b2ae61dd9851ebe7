/*
 * Lists what traced statements cost. Reload fills lstSession from the database, finds each
 * session's trace file, parses the files into one TTraceList and turns that list into the rows of
 * lstTrace. The session rows are shared state: they hold the check marks that choose files and, as
 * sub item 6, the path of the trace file, so LoadSessions has to come before ReadTraceFiles. Esc
 * ends the work between files, within a file or while the rows are built.
 */
#include "sql/fsqlcatch.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "app/zqconnview.h"
#include "objects/zqusercmd.h"
#include "sql/ftraceexec.h"
#include "sql/ftracelist.h"
#include "sql/zqtrace.h"
#include "sql/zqtracesess.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kKey = kRegRoot + QStringLiteral("\\GUI\\SQLCATCH");
const QString kFolderTitle = QStringLiteral("选择跟踪文件的保存目录");

// The hints of the result columns: short text, "|", the long one.
const char* const kColumnHints[] = {
    "SID|显示发行了SQL的会话ID。多个会话开始执行的SQL显示为* 。",
    "执行次数|显示执行SQL的次数。",
    "CPU时间(秒)|以秒为单位显示用于SQL分析，执行，取出的CPU时间。",
    "经过时间(秒)|以秒为单位显示用于SQL分析，执行，取出的平均经过时间。",
    "物理读取数|显示执行物理读取的数据Block的平均。",
    "连贯模式读取数|显示以连贯模式取出的平均buffer数。",
    "当前模式读取数|显示以当前模式取出的平均buffer数。",
    "行数|显示通过SQL处理的数据的平均行数。",
    "SQL语句|显示SQL语句。",
};

} // namespace

TfrmSQLCatch::TfrmSQLCatch(TzqSession* AOwner)
    : TzqTraceListForm(AOwner, QStringLiteral("SQL捕捉"), QStringLiteral("SQLCATCH"), kFolderTitle,
                       QStringLiteral("导出到Excel"))
{
    // The title was given to the base class, so it can already be compared here. The test stands
    // before the first widget is made, so a second window for the connection stops before it is
    // built.
    AbortIfOpen<TfrmSQLCatch>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmSQLCatch"));
    const QList<QIcon> images = frmMain->imgMain;
    actIndexAdviser = NewWindowAction(this, "actIndexAdviser", QStringLiteral("索引顾问(&I)"), images.value(120));

    // The sessions, the from date-time and the merge box.
    pnlSession = new QWidget(this);
    auto* sessionLayout = new QVBoxLayout(pnlSession);
    sessionLayout->setContentsMargins(2, 0, 2, 0);
    auto* rdoTraceMode = new QGroupBox(QStringLiteral(" 显示对象"), pnlSession);
    auto* modeLayout = new QHBoxLayout(rdoTraceMode);
    rdoAllSessions = new QRadioButton(QStringLiteral("全部会话"), rdoTraceMode);
    rdoChosenSessions = new QRadioButton(QStringLiteral("指定会话 (仅可指定活动会话 )"), rdoTraceMode);
    rdoAllSessions->setChecked(true);
    modeLayout->addWidget(rdoAllSessions);
    modeLayout->addWidget(rdoChosenSessions);
    // Two rows, so that every option shows at the window's size: the mode, the merge box and the
    // session filters; below them the from date-time.
    auto* options = new QHBoxLayout;
    options->addWidget(rdoTraceMode);
    chkSummary = new QCheckBox(QStringLiteral("相同SQL的结果压缩"), pnlSession);
    chkSummary->setChecked(true);
    options->addWidget(chkSummary);
    options->addStretch();
    QHBoxLayout* from = NewFromRow(pnlSession, QStringLiteral("指定跟踪文件更新时间"));
    from->addStretch();
    auto* tolSession = new QToolBar(pnlSession);
    btnUser = AddBarButton(tolSession, "btnUser", QStringLiteral("显示用户进程"), images.value(3));
    btnBG = AddBarButton(tolSession, "btnBG", QStringLiteral("显示后台进程。"), images.value(5));
    btnUser->setCheckable(true);
    btnBG->setCheckable(true);
    // Set before the connections below, so the first list shows user processes without an extra
    // reload.
    btnUser->setChecked(true);
    options->addWidget(tolSession);
    sessionLayout->addLayout(options);
    sessionLayout->addLayout(from);
    lstSession = new TzqListView(pnlSession);
    lstSession->setObjectName(QStringLiteral("lstSession"));
    SetupTraceSessionList(lstSession);
    lstSession->SetImages(images);
    sessionLayout->addWidget(lstSession, 1);

    // The statements.
    auto* pnlTrace = new QWidget(this);
    auto* traceLayout = new QHBoxLayout(pnlTrace);
    traceLayout->setContentsMargins(0, 0, 0, 0);
    auto* tolTrace = new QToolBar(pnlTrace);
    tolTrace->setOrientation(Qt::Vertical);
    tolTrace->addActions({actExplan, actSQLCopy});
    traceLayout->addWidget(tolTrace);
    lstTrace = new TzqListView(pnlTrace);
    lstTrace->setObjectName(QStringLiteral("lstTrace"));
    // The nine columns must keep the order of kColumnHints, because the event filter uses the
    // column index to pick the hint.
    lstTrace->AddColumn(QStringLiteral("SID"), 40);
    for (const char* c : {"COUNT", "CPU", "ELAPSED", "DISK", "QUERY", "CURRENT", "ROWS"})
        lstTrace->AddColumn(QString::fromLatin1(c), 70, Qt::AlignRight);
    lstTrace->AddColumn(QStringLiteral("SQL"), 400);
    lstTrace->header()->setStretchLastSection(true);
    // 8 is the index of the SQL column: SID is 0 and the seven figures are 1 to 7. Adding a column
    // before it means changing this number too.
    SetResultList(lstTrace, 8, QStringLiteral("SQLCATCH"), QStringLiteral("将结果拷贝到粘贴板上吗？"));
    lstTrace->addAction(actIndexAdviser);
    // Without tracking, mouse moves arrive only while a button is held. The filter sits on the
    // viewport because that is the widget that receives them.
    lstTrace->setMouseTracking(true);
    lstTrace->viewport()->installEventFilter(this);
    traceLayout->addWidget(lstTrace, 1);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->addWidget(pnlSession);
    spl1->addWidget(pnlTrace);
    spl1->setChildrenCollapsible(false);
    FLayout->addWidget(spl1, 1);

    auto* mnuCatch = new QMenu(QStringLiteral("SQLCatch(&O)"), this);
    mnuCatch->addActions({actStartTrace, actEndTrace});
    mnuCatch->addSeparator();
    mnuCatch->addActions({actRefresh, actSelectFolder});
    mnuCatch->addSeparator();
    mnuCatch->addAction(actSQLCopy);
    SetFormMenu(mnuCatch);

    qrySession = CreateQuery();

    connect(actIndexAdviser, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (!SelectedSQL().isEmpty() && Openers().IndexAdviser)
                Openers().IndexAdviser(OwnerForm(), SelectedSQL(), true);
        });
    });
    // Check boxes appear only while chosen sessions are asked for; in the other mode
    // ReadTraceFiles ignores the marks.
    connect(rdoChosenSessions, &QRadioButton::toggled, this, [this](bool on) { lstSession->SetCheckBoxes(on); });
    // The lambda is local to the constructor, so both connections below capture it by value.
    auto filter = [this](QAction* clicked, QAction* other) {
        KeepOneFilterDown(clicked, other);
        Guarded([this] { Reload(); });
    };
    // triggered comes from the user's click and not from setChecked, so a change KeepOneFilterDown
    // makes to the other button does not start a second reload.
    connect(btnUser, &QAction::triggered, this, [this, filter] { filter(btnUser, btnBG); });
    connect(btnBG, &QAction::triggered, this, [this, filter] { filter(btnBG, btnUser); });
    StartTraceList(AOwner, 105);
}

void TfrmSQLCatch::UpdateActions()
{
    // The base class goes first, because the next line reads the state it gives actExplan.
    TzqTraceListForm::UpdateActions();
    actIndexAdviser->setEnabled(actExplan->isEnabled() && bool(Openers().IndexAdviser));
}

void TfrmSQLCatch::ConnectionChanged()
{
    UpdateCaption();
    LoadSessions();
}

void TfrmSQLCatch::Reload()
{
    TWaitCursor cursor(Qt::BusyCursor);
    LoadSessions();
    ReadTraceFiles();
}

// Refills the session list under the current filters and keeps the user's check marks. The
// captions of the checked rows are collected before the refill and handed to FillTraceSessionList,
// since the old rows are gone by then.
void TfrmSQLCatch::LoadSessions()
{
    TWaitCursor cursor(Qt::BusyCursor);
    QStringList checked;
    for (int i = 0; i < lstSession->Count(); ++i)
        if (lstSession->Item(i).Checked)
            checked << lstSession->Item(i).Caption;
    try {
        DbWait(OwnerForm()->dbsMain, [&] {
            qrySession->Close();
            qrySession->SetSQL(TraceSessionSQL(btnUser->isChecked(), btnBG->isChecked()));
            qrySession->Open();
            FillTraceSessionList(lstSession, *qrySession, OwnerForm()->MYSID, checked);
            qrySession->Close();
        });
    } catch (const EOCINativeException&) {
        // The query is closed here as well, because the exception skipped the Close() at the end
        // of the block. The list is emptied so that no sessions from an earlier load stay on view.
        qrySession->Close();
        lstSession->Clear();
        MsgBox(QStringLiteral("由于权限不够，无法显示会话信息。"), MB_ICONWARNING);
    }
}

// Works in two steps: first every session row gets the path of its trace file, then the files are
// read into one list, either all those of the folder or those of the checked rows. A row whose
// file was read gets image 104.
void TfrmSQLCatch::ReadTraceFiles()
{
    const QString folder = TraceReadFolder(this, OwnerForm(), FolderTitle());
    if (folder.isEmpty())
        Abort();
    // Each session's trace file, from the connection window that knows how the server names it.
    // A session whose file the server does not tell (no right to V$PROCESS) keeps none: it is
    // then neither marked nor read by itself, and the other files are read all the same.
    TzqConnectionView* connection = OwnerForm()->View();
    for (int i = 0; i < lstSession->Count(); ++i) {
        TzqListItem item = lstSession->Item(i);
        // Only the first six sub items are kept, so a repeated read replaces the path at index 6
        // instead of adding another behind it.
        item.SubItems = item.SubItems.mid(0, 6);
        QString file;
        try {
            if (connection)
                file = connection->GetTraceFileName(item.Caption.trimmed().toInt(), item.SubItems.value(5).toInt());
        } catch (const EDatabaseError&) {
        }
        // Added even when empty, so that index 6 means the file on every row. The image is reset
        // too, which removes the mark of the last read.
        item.SubItems << file;
        item.ImageIndex = -1;
        lstSession->SetItem(i, item);
    }

    TWaitCursor cursor(Qt::BusyCursor);
    const TRestoreDefMessage restore;
    frmMain->SetLoopMessage(0, 0);
    // The list is emptied before the actions are updated, so they follow the empty list while the
    // files are read.
    lstTrace->Clear();
    UpdateActions();
    const QDateTime from = FromDateTime();
    TTraceList list;
    // Once Esc has been seen this stays true: going() then returns false without asking
    // EscPressed() again, so one key press stops the parser and is still known after it returns.
    bool stopped = false;
    // Esc between files and between the blocks of a large one.
    const std::function<bool()> going = [&stopped] { return !(stopped = stopped || EscPressed()); };
    auto read = [&](const QString& file) {
        if (!going())
            AbortTraceRead();
        ParseTraceFile(file, list, chkSummary->isChecked(), from, going);
        // A parser that was stopped half way returns like one that finished; only this flag tells
        // them apart.
        if (stopped)
            AbortTraceRead();
    };
    auto mark = [&](int row) {
        TzqListItem item = lstSession->Item(row);
        item.ImageIndex = 104;
        lstSession->SetItem(row, item);
    };
    // Here the folder decides: every file since the from time is read, even if no listed session
    // owns it. The session rows serve only to be marked.
    if (rdoAllSessions->isChecked()) {
        const QFileInfoList files = TraceFilesSince(folder, from);
        for (int i = 0; i < files.size(); ++i) {
            frmMain->SetLoopMessage(i + 1, int(files.size()));
            read(files[i].filePath());
            const QString path = files[i].filePath();
            // The paths are compared as exact text, and the search ends at the first row that
            // matches, so a file marks one row at most.
            for (int row = 0; row < lstSession->Count(); ++row)
                if (lstSession->Item(row).SubItems.value(6) == path) {
                    mark(row);
                    break;
                }
        }
    } else {
        for (int row = 0; row < lstSession->Count(); ++row) {
            const TzqListItem& item = lstSession->Item(row);
            if (!item.Checked)
                continue;
            // The name the server gives may differ in case from the one on disk, so the existing
            // file is looked up first. Nothing found gives an empty name, and the session is
            // passed over.
            const QString file = ExistingFileIgnoringCase(item.SubItems.value(6));
            // A file written exactly at the from time is still read; only older ones are skipped.
            if (file.isEmpty() || QFileInfo(file).lastModified() < from)
                continue;
            read(file);
            mark(row);
        }
    }
    ShowTraceList(list);
}

void TfrmSQLCatch::ShowTraceList(const TTraceList& list)
{
    std::vector<TzqListItem> rows;
    rows.reserve(size_t(list.Count()));
    // Runs on every way out, including the abort on Esc, so the rows built so far are shown. It is
    // declared after rows, which is therefore still alive when the guard moves it into the list.
    const auto fill = qScopeGuard([&] {
        lstTrace->SetItems(std::move(rows));
        UpdateActions();
    });
    for (int i = 0; i < list.Count(); ++i) {
        // The low ten bits are zero at 0, 1024, 2048 and so on, so a list of 3000 statements looks
        // at the keyboard three times, not 3000.
        if ((i & 1023) == 0 && EscPressed())
            AbortTraceRead();
        const TTraceItem& item = list.Item(i);
        rows.push_back({item.FSID, TraceRowTexts(item)});
    }
}

bool TfrmSQLCatch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstTrace->viewport() && e->type() == QEvent::MouseMove) {
        // The logical index follows a column that was dragged elsewhere, so the hint stays with
        // its column. Right of the last column it is -1, and the earlier hint is left as it is.
        const int column = lstTrace->header()->logicalIndexAt(static_cast<QMouseEvent*>(e)->position().toPoint().x());
        if (column >= 0 && column < int(std::size(kColumnHints))) {
            const QString hint = QString::fromUtf8(kColumnHints[column]);
            // The part before "|" becomes the tool tip and the rest the status text; for the first
            // column that is "SID" and the sentence after it.
            lstTrace->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
            lstTrace->setStatusTip(hint.section(QLatin1Char('|'), 1));
        }
    }
    // The move is only watched, so it is passed on for the list's own handling.
    return TzqTraceListForm::eventFilter(watched, e);
}

void TfrmSQLCatch::LoadFormSettings()
{
    TzqTraceListForm::LoadFormSettings();
    TzqRegistry reg;
    // -1 stands for a missing key or value alike, and the splitter then keeps its default sizes.
    const int height = reg.OpenKey(kKey, false) ? reg.GetInteger(QStringLiteral("ListHeight"), -1) : -1;
    // The lower pane gets what is left, but at least 1. With a splitter 700 high, a stored 300
    // gives 300 and 400, while a stored 900 gives 900 and 1 instead of a negative size.
    if (height > 0)
        spl1->setSizes({height, std::max(1, spl1->height() - height)});
}

void TfrmSQLCatch::SaveFormSettings()
{
    TzqTraceListForm::SaveFormSettings();
    TzqRegistry reg;
    if (reg.OpenKey(kKey, true))
        reg.WriteInteger(QStringLiteral("ListHeight"), pnlSession->height());
}

#include "moc_fsqlcatch.cpp"
