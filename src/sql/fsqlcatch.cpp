#include "sql/fsqlcatch.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "controls/zqcomctrls.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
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

TfrmSQLCatch::TfrmSQLCatch(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("SQL捕捉"), QStringLiteral("SQLCATCH"))
{
    if (frmMain->FindWindow<TfrmSQLCatch>(windowTitle(), true))
        Abort();
    setObjectName(QStringLiteral("frmSQLCatch"));
    const QList<QIcon> images = frmMain->imgMain;
    auto action = [&](const char* name, const QString& caption, int image, const QString& hint = QString()) {
        return NewWindowAction(this, name, caption, images.value(image), hint);
    };
    actStartTrace = action("actStartTrace", QStringLiteral("开始(&S)"), 94);
    actEndTrace = action("actEndTrace", QStringLiteral("停止(&E)"), 95);
    actRefresh = action("actRefresh", QStringLiteral("显示(&V)"), 16);
    actSelectFolder = action("actSelectFolder", QStringLiteral("选择跟踪文件夹"), 20);
    actSelectFolder->setIconText(QStringLiteral("选择(&D)"));
    actOutput = action("actOutput", QStringLiteral("输出(&P)"), 36);
    actExcel = action("actExcel", QStringLiteral("导出到Excel"), 44);
    actCopy = action("actCopy", QStringLiteral("导出到剪贴板"), 21);
    actExit = action("actExit", QStringLiteral("退出(&X)"), 42);
    actExplan = action("actExplan", QStringLiteral("执行计划(&P)"), 85);
    actSQLCopy = action("actSQLCopy", QStringLiteral("复制SQL语句(&C)"), 21);
    actIndexAdviser = action("actIndexAdviser", QStringLiteral("索引顾问(&I)"), 120);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tolCmd = NewCommandBar(this, {actStartTrace, actEndTrace});
    tolCmd->addSeparator();
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actSelectFolder);
    auto* popOutput = new QMenu(this);
    popOutput->addActions({actExcel, actCopy});
    btnOutput = new QToolButton(tolCmd);
    btnOutput->setObjectName(QStringLiteral("btnOutput"));
    btnOutput->setDefaultAction(actOutput);
    btnOutput->setMenu(popOutput);
    btnOutput->setPopupMode(QToolButton::MenuButtonPopup);
    btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addWidget(btnOutput);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);
    layout->addWidget(tolCmd);

    // The sessions, the from date-time and the merge box.
    pnlSession = new QWidget(this);
    auto* sessionLayout = new QVBoxLayout(pnlSession);
    sessionLayout->setContentsMargins(2, 0, 2, 0);
    auto* options = new QHBoxLayout;
    auto* rdoTraceMode = new QGroupBox(QStringLiteral(" 显示对象"), pnlSession);
    auto* modeLayout = new QHBoxLayout(rdoTraceMode);
    rdoAllSessions = new QRadioButton(QStringLiteral("全部会话"), rdoTraceMode);
    rdoChosenSessions = new QRadioButton(QStringLiteral("指定会话 (仅可指定活动会话 )"), rdoTraceMode);
    rdoAllSessions->setChecked(true);
    modeLayout->addWidget(rdoAllSessions);
    modeLayout->addWidget(rdoChosenSessions);
    options->addWidget(rdoTraceMode);
    auto* lblFrom = new QLabel(QStringLiteral("指定跟踪文件更新时间"), pnlSession);
    dtpFromDate = new QDateEdit(QDate::currentDate(), pnlSession);
    dtpFromDate->setCalendarPopup(true);
    dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtpFromTime = new QTimeEdit(QTime(0, 0), pnlSession);
    dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lblFrom->setBuddy(dtpFromDate);
    options->addWidget(lblFrom);
    options->addWidget(dtpFromDate);
    options->addWidget(dtpFromTime);
    options->addWidget(new QLabel(QStringLiteral("( 开始会话的初次跟踪或会话断开时刻 )"), pnlSession));
    chkSummary = new QCheckBox(QStringLiteral("相同SQL的结果压缩"), pnlSession);
    chkSummary->setChecked(true);
    options->addWidget(chkSummary);
    options->addStretch();
    auto* tolSession = new QToolBar(pnlSession);
    btnUser = AddBarButton(tolSession, "btnUser", QStringLiteral("显示用户进程"), images.value(3));
    btnBG = AddBarButton(tolSession, "btnBG", QStringLiteral("显示后台进程。"), images.value(5));
    btnUser->setCheckable(true);
    btnBG->setCheckable(true);
    btnUser->setChecked(true);
    options->addWidget(tolSession);
    sessionLayout->addLayout(options);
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
    lstTrace->AddColumn(QStringLiteral("SID"), 40);
    for (const char* c : {"COUNT", "CPU", "ELAPSED", "DISK", "QUERY", "CURRENT", "ROWS"})
        lstTrace->AddColumn(QString::fromLatin1(c), 70, Qt::AlignRight);
    lstTrace->AddColumn(QStringLiteral("SQL"), 400);
    lstTrace->header()->setStretchLastSection(true);
    lstTrace->SetReadOnly(true);
    lstTrace->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstTrace->addActions({actExplan, actSQLCopy, actIndexAdviser});
    lstTrace->setMouseTracking(true);
    lstTrace->viewport()->installEventFilter(this);
    traceLayout->addWidget(lstTrace, 1);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->addWidget(pnlSession);
    spl1->addWidget(pnlTrace);
    spl1->setChildrenCollapsible(false);
    layout->addWidget(spl1, 1);

    auto* mnuCatch = new QMenu(QStringLiteral("SQLCatch(&O)"), this);
    mnuCatch->addActions({actStartTrace, actEndTrace});
    mnuCatch->addSeparator();
    mnuCatch->addActions({actRefresh, actSelectFolder});
    mnuCatch->addSeparator();
    mnuCatch->addAction(actSQLCopy);
    SetFormMenu(mnuCatch);

    qrySession = CreateQuery();

    connect(actStartTrace, &QAction::triggered, this, [this] { Guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), 1); }); });
    connect(actEndTrace, &QAction::triggered, this, [this] { Guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), 2); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Reload(); }); });
    connect(actSelectFolder, &QAction::triggered, this,
            [this] { Guarded([this] { SelectTraceFolder(this, OwnerForm(), kFolderTitle); }); });
    connect(actOutput, &QAction::triggered, this, [this] { btnOutput->showMenu(); });
    connect(actExcel, &QAction::triggered, this, [this] { Guarded([this] { ListToWorkbook(this, lstTrace, QStringLiteral("SQLCATCH")); }); });
    connect(actCopy, &QAction::triggered, this,
            [this] { Guarded([this] { ListToClipboard(lstTrace, QStringLiteral("将结果拷贝到粘贴板上吗？")); }); });
    connect(actExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(actExplan, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (!SelectedSQL().isEmpty())
                Openers().SQLWindow(OwnerForm(), SelectedSQL(), true);
        });
    });
    connect(actSQLCopy, &QAction::triggered, this, [this] {
        if (!SelectedSQL().isEmpty())
            QApplication::clipboard()->setText(SelectedSQL());
    });
    connect(actIndexAdviser, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (!SelectedSQL().isEmpty() && Openers().IndexAdviser)
                Openers().IndexAdviser(OwnerForm(), SelectedSQL(), true);
        });
    });
    connect(lstTrace, &QAbstractItemView::doubleClicked, actExplan, &QAction::trigger);
    connect(lstTrace, &TzqListView::OnSelectItem, this, [this] { UpdateActions(); });
    connect(rdoChosenSessions, &QRadioButton::toggled, this, [this](bool on) { lstSession->SetCheckBoxes(on); });
    auto filter = [this](QAction* clicked, QAction* other) {
        KeepOneFilterDown(clicked, other);
        Guarded([this] { Reload(); });
    };
    connect(btnUser, &QAction::triggered, this, [=] { filter(btnUser, btnBG); });
    connect(btnBG, &QAction::triggered, this, [=] { filter(btnBG, btnUser); });

    // The folder is asked once for a database that has none.
    if (TraceFolder(TrcOption.Path, AOwner->dbsMain.Params().Values(QStringLiteral("Database"))).isEmpty())
        SelectTraceFolder(this, AOwner, kFolderTitle);
    UpdateActions();
    Start(AOwner, 105, tolCmd);
}

void TfrmSQLCatch::UpdateActions()
{
    const bool selected = lstTrace->ItemIndex() >= 0;
    const bool rows = lstTrace->Count() > 0;
    actExplan->setEnabled(selected);
    actSQLCopy->setEnabled(selected);
    actIndexAdviser->setEnabled(selected && bool(Openers().IndexAdviser));
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
}

QString TfrmSQLCatch::SelectedSQL() const
{
    const int row = lstTrace->ItemIndex();
    return row < 0 ? QString() : lstTrace->Item(row).SubItems.value(7);
}

QDateTime TfrmSQLCatch::FromDateTime() const
{
    return QDateTime(dtpFromDate->date(), dtpFromTime->time());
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
        qrySession->Close();
        lstSession->Clear();
        MsgBox(QStringLiteral("由于权限不够，无法显示会话信息。"), MB_ICONWARNING);
    }
}

void TfrmSQLCatch::ReadTraceFiles()
{
    const QString folder = TraceReadFolder(this, OwnerForm(), kFolderTitle);
    if (folder.isEmpty())
        Abort();
    // Each session's trace file, from the connection window that knows how the server names it.
    // A session whose file the server does not tell (no right to V$PROCESS) keeps none: it is
    // then neither marked nor read by itself, and the other files are read all the same.
    auto* connection = qobject_cast<TfrmObject*>(OwnerForm()->Window());
    for (int i = 0; i < lstSession->Count(); ++i) {
        TzqListItem item = lstSession->Item(i);
        item.SubItems = item.SubItems.mid(0, 6);
        QString file;
        try {
            if (connection)
                file = connection->GetTraceFileName(item.Caption.trimmed().toInt(), item.SubItems.value(5).toInt());
        } catch (const EDatabaseError&) {
        }
        item.SubItems << file;
        item.ImageIndex = -1;
        lstSession->SetItem(i, item);
    }

    TWaitCursor cursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([] { frmMain->SetDefMessage(); });
    frmMain->SetLoopMessage(0, 0);
    lstTrace->Clear();
    UpdateActions();
    const QDateTime from = FromDateTime();
    TTraceList list;
    bool stopped = false;
    // Esc between files and between the blocks of a large one.
    const std::function<bool()> going = [&stopped] { return !(stopped = stopped || EscPressed()); };
    auto read = [&](const QString& file) {
        if (!going())
            AbortTraceRead();
        ParseTraceFile(file, list, chkSummary->isChecked(), from, going);
        if (stopped)
            AbortTraceRead();
    };
    auto mark = [&](int row) {
        TzqListItem item = lstSession->Item(row);
        item.ImageIndex = 104;
        lstSession->SetItem(row, item);
    };
    if (rdoAllSessions->isChecked()) {
        const QFileInfoList files = TraceFilesSince(folder, from);
        for (int i = 0; i < files.size(); ++i) {
            frmMain->SetLoopMessage(i + 1, int(files.size()));
            read(files[i].filePath());
            const QString path = files[i].filePath();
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
            const QString file = ExistingFileIgnoringCase(item.SubItems.value(6));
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
    const auto fill = qScopeGuard([&] {
        lstTrace->SetItems(std::move(rows));
        UpdateActions();
    });
    for (int i = 0; i < list.Count(); ++i) {
        if ((i & 1023) == 0 && EscPressed())
            AbortTraceRead();
        const TTraceItem& item = list.Item(i);
        rows.push_back({item.FSID, TraceRowTexts(item)});
    }
}

bool TfrmSQLCatch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstTrace->viewport() && e->type() == QEvent::MouseMove) {
        const int column = lstTrace->header()->logicalIndexAt(static_cast<QMouseEvent*>(e)->position().toPoint().x());
        if (column >= 0 && column < int(std::size(kColumnHints))) {
            const QString hint = QString::fromUtf8(kColumnHints[column]);
            lstTrace->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
            lstTrace->setStatusTip(hint.section(QLatin1Char('|'), 1));
        }
    }
    return TzqListForm::eventFilter(watched, e);
}

void TfrmSQLCatch::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    const int height = reg.OpenKey(kKey, false) ? reg.GetInteger(QStringLiteral("ListHeight"), -1) : -1;
    if (height > 0)
        spl1->setSizes({height, std::max(1, spl1->height() - height)});
}

void TfrmSQLCatch::SaveFormSettings()
{
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    if (reg.OpenKey(kKey, true))
        reg.WriteInteger(QStringLiteral("ListHeight"), pnlSession->height());
}
