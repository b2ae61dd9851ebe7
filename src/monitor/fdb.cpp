/*
 * Shows a database's memory use, start-up parameters, redo log files, version and alert log on the
 * tabs of one window, and changes some of them. The constructor builds all the pages and their
 * connections. Reload then reads only the page in front, and it is what a tab change, the refresh
 * action, a parameter search and a finished change all run. The byte figures of the SGA page live
 * in members that Reload sets to zero, LoadSGA fills and cmbSizeChange displays. Changes are sent
 * as statements inside DbWait, and the page is read again afterwards, so that it shows what the
 * server holds and not what was typed.
 */
#include "monitor/fdb.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "controls/zqeditcmd.h"
#include "controls/zqtextview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "monitor/fcacheadvice.h"
#include "monitor/fperformhint.h"
#include "monitor/fpgaadvice.h"
#include "monitor/fredolog.h"
#include "monitor/fsharedadvice.h"
#include "monitor/zqdbinfo.h"
#include "monitor/zqtkprof.h"
#include "objects/zqusercmd.h"
#include "platform/dbdriver.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

const QString kKind = QStringLiteral("数据库信息");
const QString kRefused = QStringLiteral("由于权限不够、无法显示信息。");

// The panel paints its own background from the palette's Base colour. Mark changes just that
// colour, so without the automatic fill a red or yellow mark would not show.
QLabel* ValuePanel(const char* name)
{
    auto* p = new QLabel;
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setMinimumWidth(90);
    p->setAutoFillBackground(true);
    p->setBackgroundRole(QPalette::Base);
    return p;
}

QLabel* TitlePanel(const QString& text)
{
    auto* p = new QLabel(text);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    p->setPalette(pal);
    p->setContentsMargins(4, 2, 4, 2);
    return p;
}

// A value without a mark gets the application's own Base colour back, so a panel that was red
// after one load does not stay red after the next.
void Mark(QLabel* panel, TRatioMark mark)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Base, mark == TRatioMark::Red      ? QColor(Qt::red)
                                 : mark == TRatioMark::Yellow ? QColor(Qt::yellow)
                                                              : QApplication::palette().color(QPalette::Base));
    panel->setPalette(pal);
}

// The members of the current log in red, in the node's own column too.
class TLogFileNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The parent test leaves the group nodes out. Column 5 is the log status: the same text
        // LogFileTextColor finds as sub-item 4, because sub-items are counted after the node's own
        // column. The two places must change together.
        if (index.parent().isValid() && index.sibling(index.row(), 5).data().toString() == QLatin1String("CURRENT"))
            option->palette.setColor(QPalette::Text, Qt::red);
    }
};

// Ctrl+C in the parameter list: the selected row's number, name, value and change text.
class TParameterCommands : public TEditCommands {
public:
    explicit TParameterCommands(TzqListView* list) : list_(list) {}
    bool ReadOnly() const override { return true; }
    void Copy() override
    {
        const int row = list_->ItemIndex();
        // The list can have a current row that is not selected; then nothing is copied and the
        // clipboard keeps its content.
        if (row < 0 || !list_->IsSelected(row))
            return;
        const TzqListItem& item = list_->Item(row);
        // The sub-items are those LoadParameters stores: 0 the name, 1 the value, 2 the change
        // text. value() gives an empty text for one that is absent.
        QApplication::clipboard()->setText(ParameterCopyLine(item.Caption, item.SubItems.value(0),
                                                             item.SubItems.value(1), item.SubItems.value(2)));
    }

private:
    TzqListView* list_;
};

} // namespace

TfrmDB* TfrmDB::ShowWindow(TzqSession* AOwner)
{
    return new TfrmDB(AOwner);
}

TfrmDB::TfrmDB(TzqSession* AOwner) : TzqListForm(AOwner, kKind, QStringLiteral("DB"))
{
    // Stands before the queries and the widgets, so a constructor that is left here has created
    // none of them.
    AbortIfOpen<TfrmDB>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmDB"));
    SetHelpContext(this, 41200);
    qryParameter = CreateQuery();
    // LoadParameters reads these columns by position, so their order is fixed. TYPE has no column
    // in the list; it is kept with the row for the statement that changes the parameter.
    qryParameter->SetSQL(QStringLiteral("SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER"));
    qryLogFile = CreateQuery();
    // One row per member file, with the data of its group repeated on each. There are two STATUS
    // columns, told apart only by position: field 6 is the group's, from V$LOG, and field 7 the
    // file's, from V$LOGFILE.
    qryLogFile->SetSQL(QStringLiteral(
        "SELECT A.GROUP#, A.MEMBER, B.BYTES, B.THREAD#, B.FIRST_CHANGE#, B.FIRST_TIME, B.STATUS, A.STATUS "
        "FROM V$LOGFILE A, V$LOG B WHERE A.GROUP# = B.GROUP# ORDER BY A.GROUP#, A.MEMBER"));
    qryVersion = CreateQuery();
    qryVersion->SetSQL(QStringLiteral("SELECT BANNER FROM V$VERSION"));

    actRefresh = NewWindowAction(this, "actRefresh", QStringLiteral("最新(&R)"), frmMain->imgMain.value(16),
                                 QStringLiteral("列表的内容更改为最新状态。|列表的内容更改为最新状态。"),
                                 TActionKeys::Window);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actSelectFolder = NewWindowAction(this, "actSelectFolder", QStringLiteral("选择(&D)"), frmMain->imgMain.value(17),
                                      QStringLiteral("选择警告日志文件的保存目录。|选择警告日志文件的保存目录。"),
                                      TActionKeys::Window);
    actExit = NewWindowAction(this, "actExit", QStringLiteral("退出(&X)"), frmMain->imgMain.value(42),
                              QStringLiteral("关闭当前画面。|关闭当前画面。"), TActionKeys::Window);
    tolCmd = NewCommandBar(this, {actRefresh, actSelectFolder, actExit});
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(tolCmd);
    top->addWidget(pnlDBName);
    top->addStretch();

    pagDB = new QTabWidget;
    pagDB->setObjectName(QStringLiteral("pagDB"));
    CreateSGAPage();
    CreateMemoryPage();
    CreateParamPage();
    CreateLogFilePage();
    lstVersion = new QListWidget;
    lstVersion->setObjectName(QStringLiteral("lstVersion"));
    // The list itself is the page, without a widget around it. Reload finds the page in front by
    // comparing pointers, so the tab member must be the very widget given to addTab.
    tabVersion = lstVersion;
    pagDB->addTab(tabVersion, QStringLiteral("版本信息"));
    txtLog = new TzqTextView;
    txtLog->setObjectName(QStringLiteral("txtLog"));
    tabAlertLog = txtLog;
    pagDB->addTab(tabAlertLog, QStringLiteral("警告信息"));
    // Selected before currentChanged is connected below. Adding tabs and choosing one both emit
    // that signal, and with the connection in place Reload would run on a half-built window.
    pagDB->setCurrentWidget(tabSGA);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(pagDB, 1);
    resize(860, 560);
    connect(actRefresh, &QAction::triggered, this, GuardedSlot([this] { Reload(); }));
    connect(actSelectFolder, &QAction::triggered, this, GuardedSlot([this] { actSelectFolderExecute(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    // Every tab change reads the page anew. Sizes typed on the memory page and not sent are
    // therefore replaced by the server's values when the user leaves the page and returns.
    connect(pagDB, &QTabWidget::currentChanged, this, GuardedSlot([this] { Reload(); }));

    // Comes last, when the pages, actions and connections all exist.
    Start(AOwner, 1, tolCmd);
}

void TfrmDB::CreateSGAPage()
{
    tabSGA = new QWidget;
    tabSGA->setObjectName(QStringLiteral("tabSGA"));
    auto* grid = new QGridLayout(tabSGA);
    grid->setSpacing(2);
    pnlFixed = ValuePanel("pnlFixed");
    pnlVariable = ValuePanel("pnlVariable");
    pnlLCSize = ValuePanel("pnlLCSize");
    pnlDCSize = ValuePanel("pnlDCSize");
    pnlJVSize = ValuePanel("pnlJVSize");
    pnlOther = ValuePanel("pnlOther");
    pnlFree = ValuePanel("pnlFree");
    pnlDBSize = ValuePanel("pnlDBSize");
    pnlRLSize = ValuePanel("pnlRLSize");
    pnlTotal = ValuePanel("pnlTotal");
    pnlLCHit = ValuePanel("pnlLCHit");
    pnlLCMiss = ValuePanel("pnlLCMiss");
    pnlLCRate = ValuePanel("pnlLCRate");
    pnlDCHit = ValuePanel("pnlDCHit");
    pnlDCMiss = ValuePanel("pnlDCMiss");
    pnlDCRate = ValuePanel("pnlDCRate");
    pnlJVUsed = ValuePanel("pnlJVUsed");
    pnlJVFree = ValuePanel("pnlJVFree");
    pnlJVRate = ValuePanel("pnlJVRate");
    pnlFreeRate = ValuePanel("pnlFreeRate");
    pnlDBHit = ValuePanel("pnlDBHit");
    pnlDBMiss = ValuePanel("pnlDBMiss");
    pnlDBRate = ValuePanel("pnlDBRate");
    pnlRLRate = ValuePanel("pnlRLRate");
    // Kept as a member, unlike the other hints, because its text depends on the server's version;
    // Reload sets it.
    pnlDBHint = new QLabel;
    pnlDBHint->setObjectName(QStringLiteral("pnlDBHint"));

    grid->addWidget(TitlePanel(QStringLiteral("空间名称・大小(MB)")), 0, 0, 1, 2);
    grid->addWidget(TitlePanel(QStringLiteral("调整指标")), 0, 2, 1, 5);
    int row = 1;
    // One row: the size's caption and panel, then the indicator's title, panels and hint.
    const auto line = [&](const QString& caption, QLabel* size, const QString& title, QList<QLabel*> values,
                          QWidget* hint) {
        grid->addWidget(TitlePanel(caption), row, 0);
        grid->addWidget(size, row, 1);
        if (!title.isEmpty())
            grid->addWidget(TitlePanel(title), row, 2);
        // The values are set flush against the hint in column 6: three panels take columns 3, 4
        // and 5, a single one takes column 5. With more than three, the first would land on the
        // title in column 2.
        int col = 6 - int(values.size());
        for (QLabel* v : values)
            grid->addWidget(v, row, col++);
        if (hint)
            grid->addWidget(hint, row, 6);
        ++row;
    };
    // The hints wrap rather than widen the page past the window.
    pnlDBHint->setWordWrap(true);
    const auto hint = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        return label;
    };
    const QString requestTitle = QStringLiteral("要求数，再读取数，命中率");
    line(QStringLiteral(" Fixed "), pnlFixed, {}, {}, nullptr);
    line(QStringLiteral("共享池"), pnlVariable, {}, {}, nullptr);
    line(QStringLiteral("    库 Cache"), pnlLCSize, requestTitle, {pnlLCHit, pnlLCMiss, pnlLCRate},
         hint(QStringLiteral("命中率低的时候(未满99%) → 扩大SHARED_POOL_SIZE ")));
    line(QStringLiteral("    DC Cache"), pnlDCSize, requestTitle, {pnlDCHit, pnlDCMiss, pnlDCRate},
         hint(QStringLiteral("命中率低的时候(不满85%) → 扩大SHARED_POOL_SIZE ")));
    line(QStringLiteral("    JAVA Buffer"), pnlJVSize, QStringLiteral("使用, 未使用, 空闲空间率"),
         {pnlJVUsed, pnlJVFree, pnlJVRate}, hint(QStringLiteral("根据使用情况 扩大/缩小JAVA_POOL_SIZE")));
    line(QStringLiteral("    其他"), pnlOther, {}, {}, nullptr);
    line(QStringLiteral("    空 "), pnlFree, QStringLiteral("空闲空间率"), {pnlFreeRate},
         hint(QStringLiteral("空闲空间较大的时候(确保空间过剩) → 缩小SHARED_POOL_SIZE ")));
    line(QStringLiteral(" DB Buffer"), pnlDBSize, QStringLiteral("论理lead，物理lead，命中率"),
         {pnlDBHit, pnlDBMiss, pnlDBRate}, pnlDBHint);
    line(QStringLiteral(" REDO Buffer"), pnlRLSize, QStringLiteral("空待机次数"), {pnlRLRate},
         hint(QStringLiteral("次数较多、或者定期增加的时候 → 扩大LOG_BUFFER")));
    line(QStringLiteral("总SGA大小"), pnlTotal, {}, {}, nullptr);
    // After the last line() call, row is the first free row. The note spans all seven columns, and
    // the empty row below it takes the spare height.
    grid->addWidget(new QLabel(QStringLiteral("※ＯＳ一侧经常发生分页・交换时→ 缩小各个设置值")), row, 0, 1, 7);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(6, 1);
    pagDB->addTab(tabSGA, QStringLiteral("ＳＧＡ"));
}

void TfrmDB::CreateMemoryPage()
{
    tabMemory = new QWidget;
    tabMemory->setObjectName(QStringLiteral("tabMemory"));
    auto* grid = new QGridLayout(tabMemory);
    const auto edit = [](const char* name) {
        auto* e = new TzqNumEdit;
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(120);
        return e;
    };
    const auto unit = [](const char* name) {
        auto* c = new TzqComboBox;
        c->setObjectName(QLatin1String(name));
        // These texts are data as well as captions: the chosen one is passed on to SizeInBytes and
        // MemorySetSQL, so they cannot be translated or reworded alone.
        c->addItems({QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
        return c;
    };
    const auto detail = [](const char* name) {
        auto* b = new QPushButton(QStringLiteral("详细"));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    const auto free = [](const char* name) {
        auto* p = new QLabel;
        p->setObjectName(QLatin1String(name));
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return p;
    };
    txtSharedPoolSize = edit("txtSharedPoolSize");
    txtBufferCacheSize = edit("txtBufferCacheSize");
    txtLargePoolSize = edit("txtLargePoolSize");
    txtJavaPoolSize = edit("txtJavaPoolSize");
    txtPGAAggregateTarget = edit("txtPGAAggregateTarget");
    cmbSharedPoolSize = unit("cmbSharedPoolSize");
    cmbBufferCacheSize = unit("cmbBufferCacheSize");
    cmbLargePoolSize = unit("cmbLargePoolSize");
    cmbJavaPoolSize = unit("cmbJavaPoolSize");
    cmbPGAAggregateTarget = unit("cmbPGAAggregateTarget");
    pnlSharedPoolSize3 = free("pnlSharedPoolSize3");
    pnlLargePoolSize3 = free("pnlLargePoolSize3");
    pnlJavaPoolSize3 = free("pnlJavaPoolSize3");
    btnSharedPoolSize = detail("btnSharedPoolSize");
    btnBufferCacheSize = detail("btnBufferCacheSize");
    btnSGASize = detail("btnSGASize");
    btnPGAAggregateTarget = detail("btnPGAAggregateTarget");
    pnlSGASize2 = free("pnlSGASize2");
    btnCommit = new QPushButton(QStringLiteral("修改设置值"));
    btnCommit->setObjectName(QStringLiteral("btnCommit"));

    grid->addWidget(new QLabel(QStringLiteral("空状态")), 0, 3);
    // A null entry leaves its cell empty: no free-space figure for the buffer cache and the PGA,
    // no detail button for the large and Java pools. This table only places the widgets; the order
    // by which loading and saving find them is the one in SizeEdit and SizeUnit.
    const struct {
        const char* caption;
        QWidget* edit;
        QWidget* unit;
        QWidget* free;
        QWidget* button;
    } rows[] = {
        {"SHARED_POOL_SIZE", txtSharedPoolSize, cmbSharedPoolSize, pnlSharedPoolSize3, btnSharedPoolSize},
        {"DB_CACHE_SIZE", txtBufferCacheSize, cmbBufferCacheSize, nullptr, btnBufferCacheSize},
        {"LARGE_POOL_SIZE", txtLargePoolSize, cmbLargePoolSize, pnlLargePoolSize3, nullptr},
        {"JAVA_POOL_SIZE", txtJavaPoolSize, cmbJavaPoolSize, pnlJavaPoolSize3, nullptr},
        {"PGA_AGGREGATE_TARGET", txtPGAAggregateTarget, cmbPGAAggregateTarget, nullptr, btnPGAAggregateTarget},
    };
    int row = 1;
    for (const auto& r : rows) {
        auto* label = new QLabel(QLatin1String(r.caption));
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(r.unit, row, 2);
        if (r.free)
            grid->addWidget(r.free, row, 3);
        if (r.button)
            grid->addWidget(r.button, row, 4);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("SGA")), row, 0);
    grid->addWidget(pnlSGASize2, row, 1, 1, 2);
    grid->addWidget(btnSGASize, row, 4);
    grid->addWidget(btnCommit, row + 1, 1, 1, 2);
    grid->setRowStretch(row + 2, 1);
    grid->setColumnStretch(5, 1);
    pagDB->addTab(tabMemory, QStringLiteral("存储"));
    connect(btnCommit, &QPushButton::clicked, this, GuardedSlot([this] { btnCommitClick(); }));
    connect(btnSharedPoolSize, &QPushButton::clicked, this, GuardedSlot([this] { btnSharedPoolSizeClick(); }));
    connect(btnBufferCacheSize, &QPushButton::clicked, this, GuardedSlot([this] { btnBufferCacheSizeClick(); }));
    connect(btnSGASize, &QPushButton::clicked, this, GuardedSlot([this] { btnSGASizeClick(); }));
    connect(btnPGAAggregateTarget, &QPushButton::clicked, this, GuardedSlot([this] { btnPGAAggregateTargetClick(); }));
}

void TfrmDB::CreateParamPage()
{
    tabParam = new QWidget;
    tabParam->setObjectName(QStringLiteral("tabParam"));
    txtFind = new TzqStrEdit;
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // The search text reaches ParameterMatches in upper case, whatever was typed.
    txtFind->SetCharCase(ecUpperCase);
    btnFind = new QToolButton;
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(frmMain->imgMain.value(23));
    btnFind->setToolTip(QStringLiteral("查找"));
    lstParameter = new TzqListView;
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    lstParameter->SetReadOnly(true);
    // Four columns for five stored texts: the number is the row's caption, and name, value and
    // change text are sub-items 0 to 2. Sub-item 3, the parameter's type, has no column and is
    // only read when a value is changed.
    lstParameter->AddColumn(QStringLiteral("No."), 50, Qt::AlignRight);
    lstParameter->AddColumn(QStringLiteral("参数名"), 250);
    lstParameter->AddColumn(QStringLiteral("值"), 180);
    lstParameter->AddColumn(QStringLiteral("更改"), 60);
    SetEditCommands(lstParameter, std::make_shared<TParameterCommands>(lstParameter));
    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(2, 2, 2, 2);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(btnFind);
    auto* layout = new QVBoxLayout(tabParam);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(findRow);
    layout->addWidget(lstParameter, 1);
    pagDB->addTab(tabParam, QStringLiteral("初始化参数"));
    // A search is a full reload: the query has no condition, and LoadParameters drops the names
    // that do not match.
    connect(btnFind, &QToolButton::clicked, this, GuardedSlot([this] { Reload(); }));
    connect(txtFind, &QLineEdit::returnPressed, this, GuardedSlot([this] { Reload(); }));
    // Enter in the list and a double click.
    connect(lstParameter, &QAbstractItemView::activated, this, GuardedSlot([this] { lstParameterDblClick(); }));
}

void TfrmDB::CreateLogFilePage()
{
    lstLogFile = new TzqTreeView;
    lstLogFile->setObjectName(QStringLiteral("lstLogFile"));
    lstLogFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLogFile->SetImages(frmMain->imgMain);
    lstLogFile->AddSection(QStringLiteral("组／组名"), 200);
    lstLogFile->AddSection(QStringLiteral("大小(KB)"), 110, Qt::AlignRight);
    lstLogFile->AddSection(QStringLiteral("THREAD"), 70, Qt::AlignRight);
    lstLogFile->AddSection(QStringLiteral("SCN编号"), 70, Qt::AlignRight);
    lstLogFile->AddSection(QStringLiteral("SCN时间"), 150, Qt::AlignRight);
    lstLogFile->AddSection(QStringLiteral("LOG状态"), 70);
    lstLogFile->AddSection(QStringLiteral("FILE状态"), 70);
    lstLogFile->setItemDelegateForColumn(0, new TLogFileNameDelegate(lstLogFile));
    // Colours the cells drawn through this signal; the delegate set above takes care of column 0.
    // An invalid colour means that the text keeps the colour it has.
    connect(lstLogFile, &TzqTreeView::OnCustomDrawSubItem, this,
            [](TzqTreeView*, TzqTreeNode* node, int, QStyleOptionViewItem& option, QPainter*, bool&) {
                const QColor color = LogFileTextColor(node);
                if (color.isValid())
                    option.palette.setColor(QPalette::Text, color);
            });
    tabLogFile = lstLogFile;
    pagDB->addTab(tabLogFile, QStringLiteral("记录文件"));

    popLogFile = new QMenu(this);
    popLogFile->setObjectName(QStringLiteral("popLogFile"));
    mnuAddGroup = popLogFile->addAction(QStringLiteral("创建组"));
    mnuAddMember = popLogFile->addAction(QStringLiteral("创建组员"));
    mnuDropGroup = popLogFile->addAction(QStringLiteral("删除组"));
    mnuDropMember = popLogFile->addAction(QStringLiteral("删除组员"));
    popLogFile->addSeparator();
    mnuSwitch = popLogFile->addAction(QStringLiteral("REDO日志组切换"));
    connect(mnuAddGroup, &QAction::triggered, this, GuardedSlot([this] { mnuAddGroupClick(); }));
    connect(mnuAddMember, &QAction::triggered, this, GuardedSlot([this] { mnuAddMemberClick(); }));
    connect(mnuDropGroup, &QAction::triggered, this, GuardedSlot([this] { mnuDropGroupClick(); }));
    connect(mnuDropMember, &QAction::triggered, this, GuardedSlot([this] { mnuDropMemberClick(); }));
    connect(mnuSwitch, &QAction::triggered, this, GuardedSlot([this] { mnuSwitchClick(); }));
    // Right click (and the menu key) selects the node under it first.
    lstLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstLogFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The order matters: the node is selected first, popLogFilePopup then enables the entries
        // by the selection, and the menu opens last. A click where there is no node leaves the
        // selection as it was, and the entries then apply to that.
        if (TzqTreeNode* node = lstLogFile->NodeAt(pos))
            lstLogFile->SetSelected(node);
        popLogFilePopup();
        popLogFile->popup(lstLogFile->viewport()->mapToGlobal(pos));
    });
}

// The name under which AlertFolder and AskAlertFolder look up and store the folder of the alert
// log.
QString TfrmDB::Database() const
{
    return OwnerForm()->dbsMain.Params().Values(QStringLiteral("Database"));
}

// Reads the page in front and no other. It can be called at any time after the pages are built;
// without an owner session it does nothing.
void TfrmDB::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    // LoadSGA sets only the figures for which it finds a row. Starting from zero keeps a figure of
    // the last load from being mixed into the new totals.
    FFixed = FVariable = FLCBuf = FDCBuf = FDBBuf = FRLBuf = FFree = FJUsed = FJFree = 0;
    UpdateCaption();
    pnlDBHint->setText(owner->DBVer < 90000 ? QStringLiteral("命中率低时(不满80%) → 扩大DB_BLOCK_BUFFERS ")
                                            : QStringLiteral("命中率低时(不满80%) → 扩大DB_CACHE_SIZE "));
    // The pages are told apart by their widget and not by their index, so the tabs can be
    // reordered without a change here.
    QWidget* page = pagDB->currentWidget();
    actSelectFolder->setEnabled(page == tabAlertLog);
    if (page == tabSGA)
        LoadSGA();
    else if (page == tabMemory)
        LoadMemory();
    else if (page == tabParam)
        LoadParameters();
    else if (page == tabLogFile)
        LoadLogFiles();
    else if (page == tabVersion)
        LoadVersion();
    else if (page == tabAlertLog)
        LoadAlertLog();
}

// Runs a page's query and turns a driver error into one message. The caller then goes on after the
// call, so it still closes its query and shows the rows read up to the error. Exceptions of other
// types pass through to the caller's caller.
void TfrmDB::ReadPage(const std::function<void()>& read)
{
    try {
        DbWait(OwnerForm()->dbsMain, read);
    } catch (const EOCINativeException&) {
        MsgBox(kRefused, MB_ICONWARNING);
    }
}

// ---- SGA page ----

void TfrmDB::LoadSGA()
{
    // All queries run in one DbWait. The ratio panels are written as each result arrives, while
    // the sizes are only collected in the members and are displayed together at the end by
    // cmbSizeChange.
    TzqSession* owner = OwnerForm();
    int rows = 0;
    // Each row of sql to row; the rows count for the partial-values warning.
    const auto read = [&](const QString& sql, const std::function<void(TADQuery*)>& row) {
        TADQuery* q = owner->OpenSQL(sql);
        for (; !q->Eof(); q->Next()) {
            ++rows;
            row(q);
        }
        q->Close();
    };
    // The two counts of a ratio query; a query without a row leaves the ratio not computable.
    const auto counts = [&](const QString& sql, qint64& first, qint64& second) {
        // Only the first row counts; later ones are read and ignored. When false is returned,
        // first and second still hold what the caller put there.
        bool found = false;
        read(sql, [&](TADQuery* q) {
            if (found)
                return;
            found = true;
            first = q->Fields(0)->AsLargeInt();
            second = q->Fields(1)->AsLargeInt();
        });
        return found;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto ratioPanels = [](QLabel* hit, QLabel* miss, QLabel* rate, TRatioPanel panel, bool found,
                                qint64 requests, qint64 misses) {
        // Without a row the ratio is NaN and not 0, so that a missing figure does not look like a
        // very bad one. FormatRatio and RatioMark both have to accept it.
        const double ratio = found ? HitRatio(requests, misses) : std::numeric_limits<double>::quiet_NaN();
        hit->setText(FormatCount(double(requests)));
        miss->setText(FormatCount(double(misses)));
        rate->setText(FormatRatio(ratio));
        Mark(rate, RatioMark(panel, ratio));
    };
    // Cleared before the queries, so an error halfway leaves blanks and not figures of the last
    // load. The Java ratio also stays blank for a server below 80000, where nothing fills it.
    for (QLabel* p : {pnlLCHit, pnlLCMiss, pnlLCRate, pnlDCHit, pnlDCMiss, pnlDCRate, pnlJVRate, pnlFreeRate,
                      pnlDBHit, pnlDBMiss, pnlDBRate, pnlRLRate})
        p->clear();

    DbWait(owner->dbsMain, [&] {
        read(QStringLiteral("SELECT NAME, VALUE FROM V$SGA"), [&](TADQuery* q) {
            const QString name = q->Fields(0)->AsString();
            const double value = q->Fields(1)->AsFloat();
            if (name == QLatin1String("Fixed Size"))
                FFixed = value;
            else if (name == QLatin1String("Variable Size"))
                FVariable = value;
            else if (name == QLatin1String("Database Buffers"))
                FDBBuf = value;
            else if (name == QLatin1String("Redo Buffers"))
                FRLBuf = value;
        });
        // Each value is assigned, not added, so the query given to it should return each of these
        // names once.
        const auto pool = [&](TADQuery* q) {
            const QString name = q->Fields(0)->AsString();
            const double value = q->Fields(1)->AsFloat();
            if (name == QLatin1String("library cache"))
                FLCBuf = value;
            else if (name == QLatin1String("dictionary cache"))
                FDCBuf = value;
            else if (name == QLatin1String("free memory"))
                FFree = value;
        };
        // Several pools have a row named 'free memory'. Without the condition on POOL the last one
        // read would overwrite FFree. The branch for older servers uses a query that does not
        // mention the column.
        if (owner->DBVer < 80000) {
            read(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT"), pool);
        } else {
            read(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool'"), pool);
            read(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'java pool'"), [&](TADQuery* q) {
                const QString name = q->Fields(0)->AsString();
                if (name == QLatin1String("memory in use"))
                    FJUsed = q->Fields(1)->AsFloat();
                else if (name == QLatin1String("free memory"))
                    FJFree = q->Fields(1)->AsFloat();
            });
            // The free share of the pool: 24 MB free and 8 MB used give 24 / 32 * 100 = 75. If
            // neither row was found this is 0 / 0, which is NaN in floating point, and FormatRatio
            // gets that.
            pnlJVRate->setText(FormatRatio(FJFree / (FJFree + FJUsed) * 100));
        }

        qint64 requests = 0, misses = 0;
        bool found = counts(QStringLiteral("SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE"), requests, misses);
        ratioPanels(pnlLCHit, pnlLCMiss, pnlLCRate, TRatioPanel::LibraryCache, found, requests, misses);
        // Set back because counts leaves both untouched when there is no row; the library cache's
        // figures would otherwise appear as the dictionary cache's.
        requests = misses = 0;
        found = counts(QStringLiteral("SELECT SUM(GETS), SUM(GETMISSES) FROM V$ROWCACHE"), requests, misses);
        ratioPanels(pnlDCHit, pnlDCMiss, pnlDCRate, TRatioPanel::DictionaryCache, found, requests, misses);

        // Measured against the whole variable part of the SGA and not against the shared pool
        // alone: 20 MB free of 80 MB variable gives 25.
        const double freeRatio = FFree / FVariable * 100;
        pnlFreeRate->setText(FormatRatio(freeRatio));
        Mark(pnlFreeRate, RatioMark(TRatioPanel::SharedPoolFree, freeRatio));

        requests = misses = 0;
        // The view is joined with itself to bring three counters into one row: block gets plus
        // consistent gets as the requests, physical reads as the misses. If one of the three names
        // is absent the join returns no row, and the ratio is shown as not computable.
        found = counts(QStringLiteral("SELECT A.VALUE + B.VALUE, C.VALUE FROM V$SYSSTAT A, V$SYSSTAT B, V$SYSSTAT C "
                                      "WHERE A.NAME = 'db block gets' AND B.NAME = 'consistent gets' "
                                      "AND C.NAME = 'physical reads'"),
                       requests, misses);
        ratioPanels(pnlDBHit, pnlDBMiss, pnlDBRate, TRatioPanel::BufferCache, found, requests, misses);

        // Starts as NaN because 0 is a real answer here: it says that no allocation had to be
        // retried.
        double retries = nan;
        read(QStringLiteral("SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo buffer allocation retries'"),
             [&](TADQuery* q) { retries = double(q->Fields(0)->AsLargeInt()); });
        pnlRLRate->setText(FormatCount(retries));
        Mark(pnlRLRate, RatioMark(TRatioPanel::RedoRetries, retries));
    });
    if (rows == 0)
        MsgBox(QStringLiteral("由于权限不够，一部分值无法正确显示。"), MB_ICONWARNING);
    cmbSizeChange();
}

// In spite of its name it reads no combo box. It writes the size panels from the byte members, so
// it has to run after these are filled, and it can be repeated without harm since it changes none
// of them.
void TfrmDB::cmbSizeChange()
{
    // Only the four parts from V$SGA are added. The library cache, the dictionary cache, the free
    // memory and the Java pool are taken as portions of the variable part, and adding them would
    // count them twice.
    pnlTotal->setText(FormatMegabytes(FFixed + FVariable + FDBBuf + FRLBuf));
    pnlFixed->setText(FormatMegabytes(FFixed));
    pnlVariable->setText(FormatMegabytes(FVariable));
    pnlLCSize->setText(FormatMegabytes(FLCBuf));
    pnlDCSize->setText(FormatMegabytes(FDCBuf));
    pnlFree->setText(FormatMegabytes(FFree));
    pnlDBSize->setText(FormatMegabytes(FDBBuf));
    pnlRLSize->setText(FormatMegabytes(FRLBuf));
    pnlJVSize->setText(FormatMegabytes(FJUsed + FJFree));
    pnlJVUsed->setText(FormatMegabytes(FJUsed));
    pnlJVFree->setText(FormatMegabytes(FJFree));
    // What is left of the variable part once the named portions are taken off. With 100 MB
    // variable, 20 library cache, 5 dictionary cache, 30 free, 8 Java free and 4 Java used, 33 MB
    // remain.
    pnlOther->setText(FormatMegabytes(FVariable - (FLCBuf + FDCBuf + FFree + FJFree + FJUsed)));
}

// ---- memory page ----

TzqNumEdit* TfrmDB::SizeEdit(int index) const
{
    // The position is the setting's number, shared with SizeUnit and kMemorySettings: LoadMemory
    // and btnCommitClick use one index for all three. A new setting needs an entry at the same
    // place in each, and the loops that count to 5 must grow with it. The index is not checked.
    TzqNumEdit* const edits[] = {txtSharedPoolSize, txtBufferCacheSize, txtLargePoolSize, txtJavaPoolSize,
                                 txtPGAAggregateTarget};
    return edits[index];
}

TzqComboBox* TfrmDB::SizeUnit(int index) const
{
    // The same order as in SizeEdit, so that a number and its unit belong to the same setting.
    TzqComboBox* const units[] = {cmbSharedPoolSize, cmbBufferCacheSize, cmbLargePoolSize, cmbJavaPoolSize,
                                  cmbPGAAggregateTarget};
    return units[index];
}

// Every setting starts blank and disabled and is opened only by its own row in V$PARAMETER. A
// setting the server does not know therefore cannot be edited.
void TfrmDB::LoadMemory()
{
    TzqSession* owner = OwnerForm();
    btnCommit->setEnabled(true);
    btnPGAAggregateTarget->setEnabled(owner->DBVer > 89999);
    for (int i = 0; i < 5; ++i) {
        SizeEdit(i)->setEnabled(false);
        SizeUnit(i)->setEnabled(false);
        ShowSizeWithUnit(QString(), SizeEdit(i), SizeUnit(i));
    }
    for (QLabel* p : {pnlSGASize2, pnlSharedPoolSize3, pnlLargePoolSize3, pnlJavaPoolSize3})
        p->clear();
    const auto megabytes = [](double bytes) { return FormatFreeMegabytes(bytes); };
    DbWait(owner->dbsMain, [&] {
        TADQuery* q = owner->OpenSQL(QStringLiteral("SELECT NAME, VALUE, ISSYS_MODIFIABLE FROM V$PARAMETER"));
        for (; !q->Eof(); q->Next()) {
            const QString name = q->Fields(0)->AsString();
            // The server returns all its parameters, and each name is compared with the five
            // settings; the rest fall through without effect.
            for (int i = 0; i < 5; ++i) {
                if (name != QLatin1String(kMemorySettings[i].Parameter))
                    continue;
                ShowSizeWithUnit(q->Fields(1)->AsString(), SizeEdit(i), SizeUnit(i));
                // FALSE means that the running server cannot change the parameter. Other values,
                // such as IMMEDIATE or DEFERRED, open the edit and its unit.
                const bool modifiable = q->Fields(2)->AsString() != QLatin1String("FALSE");
                SizeEdit(i)->setEnabled(modifiable);
                SizeUnit(i)->setEnabled(modifiable);
            }
        }
        q->Close();
        // Reached when db_cache_size gave no text to show. The actual size of the buffers is shown
        // in its place, but the edit stays enabled or disabled as the loop above left it.
        if (txtBufferCacheSize->text().isEmpty()) {
            q = owner->OpenSQL(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA WHERE NAME = 'Database Buffers'"));
            if (!q->Eof())
                ShowSizeWithUnit(q->Fields(0)->AsString(), txtBufferCacheSize, cmbBufferCacheSize);
            q->Close();
        }
        q = owner->OpenSQL(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA"));
        if (!q->Eof())
            pnlSGASize2->setText(megabytes(q->Fields(0)->AsFloat()));
        q->Close();
        if (owner->DBVer < 80000) {
            // This query does not tell the pools apart, so the free memory goes to the shared
            // pool's panel, and the large and Java pool panels stay blank.
            q = owner->OpenSQL(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT"));
            for (; !q->Eof(); q->Next())
                if (q->Fields(0)->AsString() == QLatin1String("free memory"))
                    pnlSharedPoolSize3->setText(megabytes(q->Fields(1)->AsFloat()));
            q->Close();
        } else {
            // A pool that is not in the table yields a null panel, and its rows are skipped.
            const QHash<QString, QLabel*> pools = {{QStringLiteral("shared pool"), pnlSharedPoolSize3},
                                                    {QStringLiteral("large pool"), pnlLargePoolSize3},
                                                    {QStringLiteral("java pool"), pnlJavaPoolSize3}};
            q = owner->OpenSQL(QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT"));
            for (; !q->Eof(); q->Next())
                if (QLabel* panel = pools.value(q->Fields(0)->AsString());
                    panel && q->Fields(1)->AsString() == QLatin1String("free memory"))
                    panel->setText(megabytes(q->Fields(2)->AsFloat()));
            q->Close();
        }
    });
    for (int i = 0; i < 5; ++i) {
        // Makes the loaded values the ones IsChanged compares with. It has to come after the last
        // ShowSizeWithUnit, the fallback for the buffer cache included; otherwise btnCommitClick
        // would take a loaded value for one the user typed and send it back.
        SizeEdit(i)->Save();
        SizeUnit(i)->Save();
    }
}

// Sends one statement for each setting whose number or unit was changed, in index order. Each
// takes effect on its own, so when a later one fails, those before it remain in force and only the
// failed one and its successors are given back to the user.
void TfrmDB::btnCommitClick()
{
    TzqSession* owner = OwnerForm();
    int ran = 0;
    for (int i = 0; i < 5; ++i) {
        if (!SizeEdit(i)->IsChanged() && !SizeUnit(i)->IsChanged())
            continue;
        try {
            DbWait(owner->dbsMain, [&] {
                owner->ExecuteSQL(MemorySetSQL(kMemorySettings[i], SizeEdit(i)->text(), SizeUnit(i)->currentText()));
            });
            ++ran;
        } catch (...) {
            // The page shows the server's values again; what was typed and not yet sent stays as
            // typed, still counted as a change.
            QList<std::pair<QString, QString>> typed;
            // Copied before the reload, which overwrites every edit and unit.
            for (int j = 0; j < 5; ++j)
                typed.append({SizeEdit(j)->text(), SizeUnit(j)->currentText()});
            QList<bool> changed;
            // Decided before the reload too, since loading resets the change marks. Example:
            // settings 0, 2 and 4 were changed and 2 fails. Entry 0 is false because it was
            // already sent; 2 and 4 are true and get their typed text back.
            for (int j = 0; j < 5; ++j)
                changed << (j >= i && (SizeEdit(j)->IsChanged() || SizeUnit(j)->IsChanged()));
            // Kept here and thrown again only when the edits are restored, so the error of the
            // statement is the one that reaches the caller, whatever happens during the reload.
            const std::exception_ptr error = std::current_exception();
            Guarded([this] { Reload(); });
            for (int j = 0; j < 5; ++j)
                if (changed[j]) {
                    // Set after the reload has saved the server's values, so the text differs from
                    // the saved one and the next click sends it again.
                    SizeEdit(j)->setText(typed[j].first);
                    SizeUnit(j)->setCurrentText(typed[j].second);
                }
            std::rethrow_exception(error);
        }
    }
    // Without a changed setting no message appears, and the click is a plain refresh.
    if (ran > 0)
        MsgBox(QStringLiteral("设置值已变更。"), MB_ICONINFORMATION);
    Reload();
}

namespace {

// The fraction is cut off before the unit is applied, so 1.5 counts as 1 of its unit.
qint64 EditBytes(const TzqNumEdit* edit, const TzqComboBox* unit)
{
    return SizeInBytes(qint64(edit->ValueFloat()), unit->currentText());
}

} // namespace

void TfrmDB::btnSharedPoolSizeClick()
{
    // Passes what the edit shows now, whether it was sent to the server or not; the buffer cache
    // and PGA buttons below do the same.
    TfrmSharedAdvice::ShowWindow(this, OwnerForm(), EditBytes(txtSharedPoolSize, cmbSharedPoolSize));
}

void TfrmDB::btnBufferCacheSizeClick()
{
    TfrmCacheAdvice::ShowWindow(this, OwnerForm(), EditBytes(txtBufferCacheSize, cmbBufferCacheSize));
}

void TfrmDB::btnPGAAggregateTargetClick()
{
    TfrmPGAAdvice::ShowWindow(this, OwnerForm(), EditBytes(txtPGAAggregateTarget, cmbPGAAggregateTarget));
}

void TfrmDB::btnSGASizeClick()
{
    TzqSession* owner = OwnerForm();
    QStringList names, values;
    QList<bool> child;
    // Appends a title and its rows to three lists that belong together by index. The title gets an
    // empty value and a false child mark, so the lists stay equally long: with four rows in V$SGA,
    // the titles stand at 0 and 5 and the rows of the first group at 1 to 4.
    const auto group = [&](const QString& title, const QString& sql) {
        names << title;
        values << QString();
        child << false;
        TADQuery* q = owner->OpenSQL(sql);
        for (; !q->Eof(); q->Next()) {
            names << q->Fields(0)->AsString();
            values << q->Fields(1)->AsString();
            child << true;
        }
        q->Close();
    };
    {
        // The block ends the wait cursor before the result window opens. By then the lists are
        // complete, and the window needs no open query.
        TWaitCursor wait;
        DbWait(owner->dbsMain, [&] {
            group(QStringLiteral("V$SGA值"), QStringLiteral("SELECT NAME, VALUE FROM V$SGA"));
            group(QStringLiteral("V$SGASTAT值"),
                  QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool' ORDER BY NAME"));
        });
    }
    TfrmPerformHint::ShowWindow(this, names, child, values);
}

// ---- parameter page ----

void TfrmDB::LoadParameters()
{
    if (txtFind->IsChanged())
        txtFind->Save();
    const QString find = txtFind->text().trimmed();
    // Rows as values: the list makes texts for the rows it shows; repeated texts are kept once.
    TzqListRows rows;
    // Values is one flat run of four texts per row: the second row starts at index 4. Each
    // accepted parameter must add one caption and exactly four values, or all the rows after it
    // would shift. That is why the name is tested before anything is added.
    rows.Width = 4;
    TzqListTexts texts;
    ReadPage([&] {
        // Closed before it is opened, so that the query is run again and does not go on with an
        // earlier result.
        qryParameter->Close();
        qryParameter->Open();
        for (; !qryParameter->Eof(); qryParameter->Next()) {
            const QString name = qryParameter->Fields(1)->AsString();
            if (!ParameterMatches(name, find))
                continue;
            // Padded to four places so that numbers line up and also sort properly when compared
            // as text: "   9" comes before "  10".
            rows.Captions.push_back(QString::asprintf("%4d", int(qryParameter->Fields(0)->AsLargeInt())));
            rows.Values.emplace_back(name);
            rows.Values.emplace_back(ListFieldText(*qryParameter, 2, texts));
            // Stored as the displayed text and not as the server's value. lstParameterDblClick
            // compares it with the text for "not changeable" and hands it to ParameterSetSQL, so a
            // change of wording has to be made there as well.
            rows.Values.emplace_back(ParameterChangeText(ListFieldText(*qryParameter, 3, texts)));
            rows.Values.emplace_back(ListFieldText(*qryParameter, 4, texts));
        }
    });
    qryParameter->Close();
    lstParameter->Clear();
    lstParameter->AddRows(std::move(rows));
    // The query has no ORDER BY, so the order on the screen is made here, after the rows are in.
    lstParameter->CustomSort();
}

void TfrmDB::lstParameterDblClick()
{
    const int row = lstParameter->ItemIndex();
    if (row < 0)
        return;
    // A copy and not a reference: the name, type and change text are needed again on every round
    // of the loop below, while the list may have been refilled during a question or a wait.
    const TzqListItem item = lstParameter->Item(row);
    const QString name = item.SubItems.value(0);
    const QString change = item.SubItems.value(2);
    // A parameter that cannot be changed is passed over without a message.
    if (change == QStringLiteral("不可"))
        return;
    QString value = item.SubItems.value(1);
    // A value the server refuses shows its error and is asked again as typed.
    for (;;) {
        // value is handed in and out, so the next round starts from the last text typed.
        // Cancelling returns without a reload, as nothing was changed.
        if (!InputBoxChecks(kAppTitle, name + QStringLiteral("的值改变。"), value, {}, false))
            return;
        try {
            DbWait(OwnerForm()->dbsMain,
                   [&] { OwnerForm()->ExecuteSQL(ParameterSetSQL(name, value, item.SubItems.value(3), change)); });
            break;
        } catch (const EAbort&) {
            // An abort ends the whole attempt; the handler below would show it as an error and ask
            // again.
            throw;
        } catch (...) {
            ShowException(std::current_exception());
        }
    }
    Reload();
}

// ---- log-file page ----

QColor TfrmDB::LogFileTextColor(const TzqTreeNode* node)
{
    // Only members are coloured, since group nodes are at level 0. Sub-item 4 is the log status,
    // in the order LoadLogFiles sets them; an invalid colour is returned for every other node.
    if (node && node->Level() > 0 && node->SubItems().value(4) == QLatin1String("CURRENT"))
        return Qt::red;
    return {};
}

void TfrmDB::LoadLogFiles()
{
    lstLogFile->BeginUpdate();
    lstLogFile->Clear();
    QHash<QString, TzqTreeNode*> groups;
    ReadPage([&] {
        qryLogFile->Close();
        qryLogFile->Open();
        for (; !qryLogFile->Eof(); qryLogFile->Next()) {
            const QString groupText = qryLogFile->Fields(0)->AsString();
            // A reference into the table: an unknown group yields a new null entry, and the
            // assignment below stores the node in it. For group 1 with two members, the first row
            // creates the node and the second finds it. The reference is used only within this
            // pass, before another insertion can move the entry.
            TzqTreeNode*& group = groups[groupText];
            if (!group) {
                group = lstLogFile->AddChild(nullptr, groupText);
                group->SetImageIndex(72);
            }
            TzqTreeNode* member = lstLogFile->AddChild(group, qryLogFile->Fields(1)->AsString());
            member->SetImageIndex(71);
            // The order follows the columns after the name, and two places rely on the status
            // being number 4. The size is turned into KB: 52428800 bytes are 51200.
            member->SetSubItems({FormatCount(qryLogFile->Fields(2)->AsFloat() / 1024, 1).trimmed(),
                                 qryLogFile->Fields(3)->AsString(), qryLogFile->Fields(4)->AsString(),
                                 qryLogFile->Fields(5)->AsString(), qryLogFile->Fields(6)->AsString(),
                                 qryLogFile->Fields(7)->AsString()});
        }
    });
    qryLogFile->Close();
    // Ends the update begun at the top. The tree is expanded only afterwards, when all the groups
    // have their members.
    lstLogFile->EndUpdate();
    lstLogFile->expandAll();
}

// Sets the entries by the selected node and must run before the menu is shown. Dropping a group is
// offered on a member as well, because SelectedGroup climbs to its parent; dropping a member needs
// a member.
void TfrmDB::popLogFilePopup()
{
    TzqTreeNode* node = lstLogFile->Selected();
    mnuAddGroup->setEnabled(true);
    mnuAddMember->setEnabled(node != nullptr);
    mnuDropGroup->setEnabled(node != nullptr);
    mnuDropMember->setEnabled(node && node->Level() > 0);
    mnuSwitch->setEnabled(true);
}

// Works for a group and for any of its members: a member is replaced by its parent, whose text is
// the group's number as the server gave it. With nothing selected LogGroupNumber gets an empty
// text, so the callers test the selection first.
int TfrmDB::SelectedGroup() const
{
    TzqTreeNode* node = lstLogFile->Selected();
    if (node && node->Level() > 0)
        node = node->Parent();
    return LogGroupNumber(node ? node->Text() : QString());
}

void TfrmDB::mnuAddGroupClick()
{
    // No group is passed here, unlike in mnuAddMemberClick. The tree is read again only if the
    // dialog reports that something was done.
    if (TfrmRedoLog::ShowWindow(this, OwnerForm()))
        Reload();
}

void TfrmDB::mnuAddMemberClick()
{
    if (!lstLogFile->Selected())
        return;
    if (TfrmRedoLog::ShowWindow(this, OwnerForm(), SelectedGroup()))
        Reload();
}

void TfrmDB::mnuDropGroupClick()
{
    if (!lstLogFile->Selected())
        return;
    // The second button, No, is the default, so pressing Enter by habit drops nothing.
    if (MsgBox(QStringLiteral("删除REDO日志组吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The selection is read before the wait begins, so the statement is already fixed while it
    // runs.
    const QString sql = DropLogGroupSQL(SelectedGroup());
    DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(sql); });
    Reload();
}

void TfrmDB::mnuDropMemberClick()
{
    TzqTreeNode* node = lstLogFile->Selected();
    if (!node || node->Level() == 0)
        return;
    if (MsgBox(QStringLiteral("删除REDO日志组员吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // A member's node text is its file name, as LoadLogFiles took it from V$LOGFILE, and it
    // identifies the file to drop.
    const QString sql = DropLogMemberSQL(node->Text());
    DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(sql); });
    Reload();
}

void TfrmDB::mnuSwitchClick()
{
    if (MsgBox(QStringLiteral("交换REDO日志组吗？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(kSwitchLogFileSQL); });
    // The switch makes another group the current one, and the reload moves the red colour to its
    // members.
    Reload();
}

// ---- version and alert-log pages ----

void TfrmDB::LoadVersion()
{
    // Emptied before the query, so that a refused read leaves an empty list and not the lines of
    // an earlier load.
    lstVersion->clear();
    ReadPage([&] {
        qryVersion->Close();
        qryVersion->Open();
        for (; !qryVersion->Eof(); qryVersion->Next())
            lstVersion->addItem(qryVersion->Fields(0)->AsString());
    });
    qryVersion->Close();
}

// Looked up on each call and not cached, so a folder just chosen in AskAlertFolder takes effect at
// once.
QString TfrmDB::AlertFolder() const
{
    return TraceFolder(zqOption.AlertLogPas, Database());
}

bool TfrmDB::AskAlertFolder()
{
    const QString folder = SelectFolderDialog(this, QStringLiteral("选择警告日志文件的保存目录"), AlertFolder());
    if (folder.isEmpty())
        return false;
    QString stored = folder;
    // Trailing separators of both kinds are removed so that exactly one slash is added below:
    // "/u01/log//" becomes "/u01/log" and is stored as "/u01/log/". The size test keeps the last
    // remaining character from being cut off.
    while (stored.size() > 1 && (stored.endsWith(QLatin1Char('/')) || stored.endsWith(QLatin1Char('\\'))))
        stored.chop(1);
    SetDatabaseFolder(zqOption.AlertLogPas, Database(), stored + QLatin1Char('/'));
    // True means that a folder was stored; after a cancelled dialog the old setting still applies.
    return true;
}

void TfrmDB::LoadAlertLog()
{
    // Without a folder of its own the database's folder is asked for first; when the question is
    // cancelled the log is looked for in the current folder.
    if (AlertFolder().isEmpty())
        AskAlertFolder();
    GetAlertLog();
}

void TfrmDB::GetAlertLog()
{
    const QString folder = AlertFolder();
    const QString path = FindAlertLog(folder, OwnerForm()->dbsMain.Params().Values(QStringLiteral("Instance")));
    // Written into the view itself and not shown as a message box, so it also replaces the log of
    // a folder chosen earlier.
    if (path.isEmpty()) {
        txtLog->setText(QStringLiteral("指定目录里警告文件不存在。"));
        return;
    }
    // A log of any size opens at once: the view reads the lines in sight while a worker indexes it.
    if (!txtLog->OpenFile(path, zq::TextEncoding::Ansi))
        txtLog->setText(QStringLiteral("无法读取警告文件。"));
}

void TfrmDB::actSelectFolderExecute()
{
    // A cancelled choice leaves the log that is on the screen as it is.
    if (AskAlertFolder())
        GetAlertLog();
}

#include "moc_fdb.cpp"
