#include "monitor/fperform.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "monitor/fstatlist.h"
#include "monitor/zqperfhist.h"
#include "platform/workbook.h"
#include "platform/zqmemory.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <iterator>

namespace {

const QString kSettingsKey = kRegRoot + QStringLiteral("\\GUI\\PERFORM");
const QString kPerformKind = QStringLiteral("性能信息");

// The statistics the window explains, with their explanations.
QHash<QString, QString> ItemDescriptions()
{
    const struct {
        const char* key;
        const char* lines[3];
    } table[] = {
        {"consistent gets", {"针对BLOCK所要求的读取连贯性次数。", "这个值用于计算数据库buffer的命中率。",
                             "【命中率】 1 - (physical reads / (consistent gets + db block gets))"}},
        {"db block gets", {"CURRENT 块要求的次数。", "这个值用于计算数据库buffer的命中率。",
                           "【命中率】 1 -(physical reads / (consistent gets + db block gets))"}},
        {"physical reads", {"从磁盘读入的数据块合计数。", "这个值用于计算数据库buffer的命中率。",
                            "【命中率】 1 -(physical reads / (consistent gets + db block gets))"}},
        {"physical writes", {"从磁盘写入的数据块合计数。", "将这个数向「physical writes direct」」的值中",
                             "加上Buffer Cache里全部写入数的数。"}},
        {"physical writes direct", {"用直接加载操作来进行Buffer Cache", "直接读入磁盘的数。"}},
        {"redo buffer allocation retries",
         {"向REDO Log Buffer写入待机（再执行次数）。", "值大的场合，扩大初始化参数[LOG_BUFFER]的大小。"}},
        {"sorts (disk)",
         {"伴随磁盘写入的排序操作次数。", "频繁出现磁盘写入现象时，扩大初始化参数[SORT_AREA_SIZE]的大小。"}},
        {"sorts (memory)", {"不需要磁盘写入、内存中执行的排序操作次数。", "用于存储器分类率的计算。",
                            "【Memory sort率】sorts (memory) / (sorts (memory) + sorts (disk))"}},
        {"shared pool free memory", {"共享池的空容量大小。", "空容量很大时，缩小初始化参数[SHARED_POOL_SIZE]。"}},
        {"java pool free memory", {"JAVA池的空容量大小。"}},
        {"java pool java used memory", {"JAVA池的使用大小。"}},
        {"large pool free memory", {"Large Pool的空容量大小。"}},
        {"streams pool free memory", {"STREAMS池的空容量大小。"}},
        {"aggregate PGA target parameter", {"初始化参数[PGA_AGGREGATE_TARGET]的当前的值。", "未设置此参数时，值为0、",
                                            "PGA 内存的自动管理未禁用状态。"}},
        {"aggregate PGA auto target", {"执行自动管理模式时，实际可用的PGA 内存的量。",
                                       "这个值与初始化参数[PGA_AGGREGATE_TARGET]的值",
                                       "从当前工作空间的Work Load中动态导出，并通过Oracle 继续调整。"}},
        {"global memory bound", {"以自动管理模式执行的PGA内存的最大Size。", "该值低于1MB的时候、",
                                 "增加初始化参数[PGA_AGGREGATE_TARGET]的值。"}},
        {"over allocation count", {"实例运行后PGA内存的过量分配次数。", "出现过量分配时，增加[PGA_AGGREGATE_TARGET]的值。"}},
    };
    QHash<QString, QString> out;
    for (const auto& entry : table) {
        QStringList text;
        for (const char* line : entry.lines)
            if (line)
                text << QString::fromUtf8(line);
        out.insert(QString::fromUtf8(entry.key), text.join(QStringLiteral("\r\n")));
    }
    return out;
}

// The values of a page done at once on this thread: for fewer, threads and the event loop would
// cost more than the work.
constexpr size_t kAtOnce = 65536;
// The rows whose room grows on this thread: the copy of more would stop the window for longer
// than a turn of the event loop may, and memory taken on other threads is not the freed memory
// this thread keeps for reuse.
constexpr size_t kGrowHere = size_t(1) << 20;

const char* const kIoNames[] = {"logical reads",        "buffer busy waits",     "db block changes",
                                "physical reads",       "physical writes",       "physical reads direct",
                                "physical writes direct", "global cache cr blocks served",
                                "global cache current blocks served", "ITL waits", "row lock waits"};

// A combo box that fills its list when it drops down.
class TDropDownCombo : public TzqComboBox {
public:
    std::function<void()> DropDown;

protected:
    void showPopup() override
    {
        Guarded([this] {
            const QString text = currentText();
            if (DropDown)
                DropDown();
            setEditText(text);
        });
        TzqComboBox::showPopup();
    }
};

QString PerformDatabaseOf(const TzqSession* owner)
{
    return owner->dbsMain.Params().Values(QStringLiteral("Database"));
}

// A value in UTF-8 as the next cell of a column of values: a plain number as a number, an empty
// text as none; any other text stays as it is, the column turning to variants from then on.
void AppendCell(TzqValueColumn& c, QByteArrayView utf8)
{
    const std::optional<qint64> n = PerformPlainNumber(utf8);
    if (c.Kind == TzqValueColumn::Integers && (n || utf8.isEmpty())) {
        c.Micros.push_back(n ? *n : TzqValueColumn::NoTime);
        return;
    }
    c.ToVariants();
    c.Values.push_back(n ? QVariant(qlonglong(*n)) : utf8.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(utf8)));
}

// The field of the query's current record as the next cell of a column of values (AppendCell).
void AppendFieldCell(TzqValueColumn& c, const TDataSet& query, int field)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    if (row >= 0 && store.storage(field) == zq::Storage::Text)
        return AppendCell(c, store.isNull(row, field) ? QByteArrayView() : store.bytesAt(row, field));
    if (row >= 0 && store.storage(field) == zq::Storage::Int && !store.isNull(row, field)) {
        const qint64 n = store.intAt(row, field);
        if (c.Kind == TzqValueColumn::Integers && n > -1000000000000000000LL && n < 1000000000000000000LL)
            return c.Micros.push_back(n);
    }
    AppendCell(c, query.Fields(field)->AsString().toUtf8());
}

// Appends the field of the query's current record, as AsString gives it, to the key of the row.
void AppendKeyField(TPerformKeys& keys, const TDataSet& query, int field)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    if (row >= 0 && store.storage(field) == zq::Storage::Text) {
        if (!store.isNull(row, field))
            keys.Append(store.bytesAt(row, field));
        return;
    }
    keys.Append(query.Fields(field)->AsString().toUtf8());
}

// A history file's values as a column of the list.
TzqValueColumn HistoryColumn(const TPerformColumn& file)
{
    static_assert(TPerformColumn::None == TzqValueColumn::NoTime);
    TzqValueColumn c;
    if (file.texts.isEmpty()) {
        c.Kind = TzqValueColumn::Integers;
        c.Micros = file.numbers;
        return c;
    }
    c.Values.reserve(file.numbers.size());
    for (size_t row = 0; row < file.numbers.size(); ++row) {
        const qint64 n = file.numbers[row];
        c.Values.push_back(n == TPerformColumn::None ? QVariant()
                           : n == TPerformColumn::Text ? QVariant(file.texts.value(qint32(row)))
                                                       : QVariant(qlonglong(n)));
    }
    return c;
}

// The cell of a column of values as a history file keeps it, in UTF-8; out is scratch room.
QByteArrayView CellText(const TzqValueColumn& c, size_t row, QByteArray& out)
{
    if (c.Kind == TzqValueColumn::Integers) {
        if (c.Micros[row] == TzqValueColumn::NoTime)
            return QByteArrayView();
        out.resize(24);
        const auto end = std::to_chars(out.data(), out.data() + out.size(), c.Micros[row]).ptr;
        return QByteArrayView(out.constData(), end - out.constData());
    }
    out = c.Value(row).toString().toUtf8();
    return out;
}

std::optional<qint64> NumberAt(const TzqValueColumn& c, size_t row)
{
    if (c.Kind == TzqValueColumn::Integers)
        return c.Micros[row] == TzqValueColumn::NoTime ? std::nullopt : std::optional<qint64>(c.Micros[row]);
    const QVariant& v = c.Values[row];
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong();
    return v.isNull() ? std::nullopt : PerformNumber(v.toString());
}

// A history file's value of a row as a number.
std::optional<qint64> FileNumberAt(const TPerformColumn& file, size_t row)
{
    const qint64 n = file.numbers[row];
    if (n == TPerformColumn::None)
        return std::nullopt;
    return n == TPerformColumn::Text ? PerformNumber(file.texts.value(qint32(row))) : std::optional<qint64>(n);
}

TzqListView* NewList(const char* name)
{
    auto* list = new TzqListView;
    list->setObjectName(QLatin1String(name));
    list->SetReadOnly(true);
    list->SetImages(frmMain->imgMain);
    return list;
}

} // namespace

TfrmPerform* TfrmPerform::ShowWindow(TzqSession* AOwner)
{
    return new TfrmPerform(AOwner);
}

TfrmPerform::TfrmPerform(TzqSession* AOwner) : TzqListForm(AOwner, kPerformKind, QStringLiteral("PERFORM"))
{
    AbortIfOpen<TfrmPerform>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmPerform"));
    SetHelpContext(this, 51000);
    qryStat = CreateQuery();
    FDescriptions = ItemDescriptions();
    FWidePages = AOwner->DBVer > 89999;

    const auto action = [this](const char* name, const QString& caption, int image) {
        return NewWindowAction(this, name, caption, image >= 0 ? frmMain->imgMain.value(image) : QIcon(), QString(),
                               TActionKeys::Window);
    };
    actRefresh = action("actRefresh", QStringLiteral("最新(&R)"), 16);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* actLog = action("actLog", QStringLiteral("历史记录(&L)"), 18);
    // The saves and the exit take Alt and their letter (the menus' entries are out of the
    // keyboard's reach on the bar); Excel's E is the main menu's.
    actSave = action("actSave", QStringLiteral("保存系统状态(&S)"), 18);
    actDelete = action("actDelete", QStringLiteral("删除历史记录(&D)"), 41);
    QAction* actOutput = action("actOutput", QStringLiteral("输出(&O)"), 36);
    actExcel = action("actExcel", QStringLiteral("Excel输出(&E)"), 44);
    actExit = action("actExit", QStringLiteral("退出(&X)"), 42);
    for (QAction* a : {actSave, actDelete, actExit})
        a->setShortcut(QKeySequence::mnemonic(a->text()));
    auto* mnuLog = new QMenu(this);
    mnuLog->addActions({actSave, actDelete});
    actLog->setMenu(mnuLog);
    auto* mnuOutput = new QMenu(this);
    mnuOutput->addAction(actExcel);
    actOutput->setMenu(mnuOutput);
    tolCmd = NewCommandBar(this, {actRefresh, actLog, actOutput, actExit});
    for (QAction* a : {actLog, actOutput})
        if (QToolButton* b = ToolButtonOf(tolCmd, a))
            b->setPopupMode(QToolButton::InstantPopup);

    txtLogCount = new TzqNumEdit;
    txtLogCount->setObjectName(QStringLiteral("txtLogCount"));
    txtLogCount->setMaximumWidth(50);
    auto* lblLogCount = new QLabel(QStringLiteral("历史记录数"));
    lblLogCount->setBuddy(txtLogCount);
    chkInc = new QCheckBox(QStringLiteral("增量值显示"));
    chkInc->setObjectName(QStringLiteral("chkInc"));
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(tolCmd);
    top->addWidget(pnlDBName);
    top->addWidget(lblLogCount);
    top->addWidget(txtLogCount);
    top->addWidget(chkInc);
    top->addStretch();

    pnlFind = new QWidget;
    txtFind = new TzqStrEdit;
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->SetCharCase(ecUpperCase);
    btnFind = new QToolButton;
    btnFind->setIcon(frmMain->imgMain.value(23));
    btnFind->setToolTip(QStringLiteral("查找"));
    auto* findRow = new QHBoxLayout(pnlFind);
    findRow->setContentsMargins(2, 2, 2, 2);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(btnFind);

    lstSysStat = NewList("lstSysStat");
    lstSysStat->AddColumn(QStringLiteral("No."), 60);
    lstSysStat->AddColumn(QStringLiteral("CLASS"), 100);
    lstSysStat->AddColumn(QStringLiteral("项目名"), 280);
    lstSysStat->AddColumn(QStringLiteral("当前值"), 120, Qt::AlignRight);
    lstSGAStat = NewList("lstSGAStat");
    lstSGAStat->AddColumn(QStringLiteral("Pool"), 120);
    lstSGAStat->AddColumn(QStringLiteral("项目名"), 280);
    lstSGAStat->AddColumn(QStringLiteral("当前值"), 120, Qt::AlignRight);
    lstPGAStat = NewList("lstPGAStat");
    lstPGAStat->AddColumn(QString(), 20);
    lstPGAStat->AddColumn(QStringLiteral("项目名"), 280);
    lstPGAStat->AddColumn(QStringLiteral("当前值"), 120, Qt::AlignRight);
    lstSegStat = NewList("lstSegStat");
    lstSegStat->AddColumn(QStringLiteral("对象名"), 200);
    lstSegStat->AddColumn(QStringLiteral("类型"), 100);
    lstSegStat->AddColumn(QStringLiteral("表空间"), 120);
    lstSegStat->AddColumn(QStringLiteral("内容"), 260);
    lstSegStat->AddColumn(QStringLiteral("当前值"), 120, Qt::AlignRight);

    tabSysStat = lstSysStat;
    tabSGASTAT = lstSGAStat;
    tabPGAStat = lstPGAStat;
    tabSegStat = new QWidget;
    auto* filters = new QGroupBox(QStringLiteral("抽出条件"));
    auto* grid = new QGridLayout(filters);
    const auto combo = [](const char* name) {
        auto* c = new TDropDownCombo;
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->SetCharCase(ecUpperCase);
        c->setMinimumWidth(150);
        return c;
    };
    auto* schema = combo("cmbSchema");
    auto* object = combo("cmbObjectName");
    auto* tablespace = combo("cmbTableSpace");
    cmbSchema = schema;
    cmbObjectName = object;
    cmbTableSpace = tablespace;
    schema->DropDown = [this, schema] {
        QStringList users;
        DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->GetUser(users, false); });
        schema->clear();
        schema->addItems(users);
    };
    object->DropDown = [this, object] {
        QStringList names;
        DbWait(OwnerForm()->dbsMain,
               [&] { OwnerForm()->GetObject(names, cmbSchema->currentText(), QStringLiteral("TABLE")); });
        object->clear();
        object->addItems(names);
    };
    tablespace->DropDown = [this, tablespace] {
        QStringList names;
        DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->GetTBS(names); });
        tablespace->clear();
        tablespace->addItems(names);
    };
    grid->addWidget(new QLabel(QStringLiteral(" SCHEMA")), 0, 0);
    grid->addWidget(cmbSchema, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("       对象名")), 1, 0);
    grid->addWidget(cmbObjectName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(" 表空间")), 2, 0);
    grid->addWidget(cmbTableSpace, 2, 1);
    auto* grouping = new QGroupBox(QStringLiteral(" 合计单位"));
    auto* groupingLayout = new QVBoxLayout(grouping);
    rdoGrouping = new QButtonGroup(this);
    const char* groupings[] = {"按内容进行合计", "按表空间进行合计", "按对象进行合计"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(groupings[i]));
        rdoGrouping->addButton(b, i);
        groupingLayout->addWidget(b);
    }
    rdoGrouping->button(0)->setChecked(true);
    auto* shown = new QGroupBox(QStringLiteral(" 显示内容"));
    chkShowColumn = new QListWidget;
    chkShowColumn->setObjectName(QStringLiteral("chkShowColumn"));
    for (const char* name : kIoNames) {
        auto* item = new QListWidgetItem(QLatin1String(name), chkShowColumn);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    (new QVBoxLayout(shown))->addWidget(chkShowColumn);
    auto* ioTop = new QHBoxLayout;
    ioTop->addWidget(filters);
    ioTop->addWidget(grouping);
    ioTop->addWidget(shown, 1);
    auto* ioLayout = new QVBoxLayout(tabSegStat);
    ioLayout->setContentsMargins(0, 2, 0, 0);
    ioLayout->addLayout(ioTop);
    ioLayout->addWidget(lstSegStat, 1);

    pagStat = new QTabWidget;
    pagStat->setObjectName(QStringLiteral("pagStat"));
    pagStat->addTab(tabSysStat, QStringLiteral("系统统计"));
    pagStat->addTab(tabSGASTAT, QStringLiteral("SGA统计"));
    pagStat->addTab(tabPGAStat, QStringLiteral("PGA统计"));
    pagStat->addTab(tabSegStat, QStringLiteral("I/O统计"));
    pagStat->setTabVisible(2, FWidePages);
    pagStat->setTabVisible(3, FWidePages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(pnlFind);
    layout->addWidget(pagStat, 1);
    resize(840, 560);
    connect(actRefresh, &QAction::triggered, this, GuardedSlot([this] { Reload(); }));
    connect(actSave, &QAction::triggered, this, GuardedSlot([this] { SaveExecute(false); }));
    connect(actDelete, &QAction::triggered, this, GuardedSlot([this] { actDeleteExecute(); }));
    connect(actExcel, &QAction::triggered, this, GuardedSlot([this] { actExcelExecute(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(btnFind, &QToolButton::clicked, this, GuardedSlot([this] { Reload(); }));
    connect(txtFind, &QLineEdit::returnPressed, this, GuardedSlot([this] { Reload(); }));
    connect(pagStat, &QTabWidget::currentChanged, this, GuardedSlot([this] { Reload(); }));
    connect(chkInc, &QCheckBox::toggled, this, GuardedSlot([this] { Reload(); }));
    for (TzqListView* list : {lstSysStat, lstSGAStat, lstPGAStat, lstSegStat})
        connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, list] { ShowHint(list); });

    Start(AOwner, 107, tolCmd);
}

TzqListView* TfrmPerform::CurrentList() const
{
    QWidget* page = pagStat->currentWidget();
    return page == tabSegStat ? lstSegStat : static_cast<TzqListView*>(page);
}

int TfrmPerform::FixedColumns() const
{
    QWidget* page = pagStat->currentWidget();
    return page == tabSysStat ? 4 : page == tabSegStat ? 5 : 3;
}

QString TfrmPerform::Category() const
{
    QWidget* page = pagStat->currentWidget();
    if (page == tabSysStat)
        return QStringLiteral("SYSSTAT");
    if (page == tabSGASTAT)
        return QStringLiteral("SGASTAT");
    if (page == tabPGAStat)
        return QStringLiteral("PGASTAT");
    const QString categories[] = {QStringLiteral("SEGSTAL"), QStringLiteral("SEGSTSP"), QStringLiteral("SEGSTOB")};
    return categories[std::clamp(rdoGrouping->checkedId(), 0, 2)];
}

int TfrmPerform::LogCount() const
{
    return std::max(0, txtLogCount->text().toInt());
}

void TfrmPerform::ShowHint(TzqListView* list)
{
    // The key of the mark rides past the last column.
    const int row = list->ItemIndex();
    const QString key = row >= 0 ? list->Value(row, list->ColumnCount() - 1).toString() : QString();
    list->setToolTip(FDescriptions.value(key));
}

// A page's rows as read: their values by column for the list (the fixed columns' texts, the
// current value, then the key of the mark and hint), and their history keys.
struct TfrmPerform::TPage {
    TzqListRows rows;
    TPerformKeys keys;
    // The file a save has just written from these rows (its name in the folder): a history column
    // known without reading it.
    QString saved;
    // What the rows were asked for (the I/O page's statement and filters).
    QString source;
    // Writes the file saved, from the rows' keys and current values: run beside the page's
    // work, before the rows are shown. False: the file could not be written.
    std::function<bool(const TPerformKeys& keys, const TzqValueColumn& values)> write;
};

// The history columns of one category and the keys they were read for.
struct TfrmPerform::THistory {
    struct TFile {
        QString name;
        qint64 size = 0;
        QDateTime modified;
        TPerformColumn column;
    };
    TPerformKeys keys;
    QString source; // of the rows of keys (TPage::source)
    std::vector<TFile> files;
};

void TfrmPerform::Reload()
{
    Fill(LogCount());
}

void TfrmPerform::Fill(int logCount)
{
    if (!OwnerForm())
        return;
    TWaitCursor wait;
    const QStringList files = HistoryFiles(logCount);
    PrepareList(files);
    Show(Fetch(), files);
}

QStringList TfrmPerform::HistoryFiles(int logCount, const QString& writing) const
{
    QStringList files = PerformHistoryFiles(PerformHistoryFolder(DataFolder), Category(), PerformDatabaseOf(OwnerForm()));
    if (!writing.isEmpty() && !files.contains(writing)) {
        files << writing;
        files.sort();
    }
    while (files.size() > logCount)
        files.removeFirst();
    std::reverse(files.begin(), files.end());
    return files;
}

void TfrmPerform::PrepareList(const QStringList& files)
{
    UpdateCaption();
    if (txtFind->IsChanged())
        txtFind->Save();
    pnlFind->setVisible(pagStat->currentWidget() != tabSegStat);
    TzqListView* list = CurrentList();
    std::vector<TzqListColumn> columns;
    for (int i = 0; i < FixedColumns(); ++i)
        columns.push_back(list->Column(i));
    list->Clear();
    list->ClearColumns();
    for (const TzqListColumn& c : columns)
        list->AddColumn(c.Caption, c.Width, c.Alignment);
    const QString category = Category();
    const QString database = PerformDatabaseOf(OwnerForm());
    for (const QString& file : files)
        list->AddColumn(FileNameToDate(file, category, database), columns.back().Width, Qt::AlignRight);
    // Many rows are freed on another thread; the rows read next take their memory again.
    std::atomic<bool> stop = false;
    if (zq::FreeingAside() && !RunAside({[] { zq::WaitFreedAside(); }}, stop))
        Abort();
}

TfrmPerform::TPage TfrmPerform::Fetch()
{
    QWidget* page = pagStat->currentWidget();
    TPage out;
    TzqListRows& rows = out.rows;
    const size_t current = size_t(FixedColumns()) - 2, mark = current + 1;
    rows.Columns.resize(mark + 1);
    rows.Width = int(rows.Columns.size());
    rows.Columns[current].Kind = TzqValueColumn::Integers;
    const QString find = txtFind->text().toUpper();
    const auto wanted = [&](const QString& name) { return find.isEmpty() || name.toUpper().contains(find); };
    const auto add = [&](const QString& caption, const QStringList& texts, const QString& value, const QString& key,
                         const QString& markKey) {
        rows.Captions.push_back(caption);
        rows.Images.push_back(FDescriptions.contains(markKey) ? 118 : -1);
        for (qsizetype i = 0; i < texts.size(); ++i)
            rows.Columns[size_t(i)].Values.emplace_back(texts[i]);
        AppendCell(rows.Columns[current], value.toUtf8());
        rows.Columns[mark].Values.emplace_back(markKey);
        out.keys.Append(key.toUtf8());
        out.keys.EndRow();
    };
    // The event loop turns every 50 ms; Esc ends the fill silently, the page empty. The clock is
    // read every few rows.
    TzqEscWatch esc;
    unsigned calls = 0;
    const auto turn = [&] {
        if (++calls % 64 == 0 && esc.Pressed())
            Abort();
    };
    // Each round trip runs while the rows of the one before are taken in, and only one rowset is
    // held at a time.
    qryStat->FetchOptions.RowsetSize = 1000;
    qryStat->FetchOptions.ReadAhead = true;
    qryStat->FetchOptions.Unidirectional = true;
    ReadList([&] {
        qryStat->Close();
        if (page == tabSysStat) {
            qryStat->SetSQL(QStringLiteral("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT"));
            OpenList(qryStat);
            for (; !qryStat->Eof(); qryStat->Next()) {
                const QString name = qryStat->Fields(2)->AsString();
                if (!wanted(name))
                    continue;
                const QString number = QString::asprintf("%4d", int(qryStat->Fields(0)->AsLargeInt()));
                add(number, {StatClassText(qryStat->Fields(1)->AsLargeInt()), name}, qryStat->Fields(3)->AsString(),
                    number + name, name);
            }
        } else if (page == tabSGASTAT) {
            qryStat->SetSQL(QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT"));
            OpenList(qryStat);
            for (; !qryStat->Eof(); qryStat->Next()) {
                const QString pool = qryStat->Fields(0)->AsString();
                const QString name = qryStat->Fields(1)->AsString();
                if (wanted(name))
                    add(pool, {name}, qryStat->Fields(2)->AsString(), pool + name, pool + QLatin1Char(' ') + name);
            }
        } else if (page == tabPGAStat) {
            qryStat->SetSQL(QStringLiteral("SELECT NAME, VALUE FROM V$PGASTAT"));
            OpenList(qryStat);
            for (; !qryStat->Eof(); qryStat->Next()) {
                const QString name = qryStat->Fields(0)->AsString();
                if (wanted(name))
                    add(QString(), {name}, qryStat->Fields(1)->AsString(), name, name);
            }
        } else {
            QStringList names;
            for (int i = 0; i < chkShowColumn->count(); ++i)
                if (chkShowColumn->item(i)->checkState() == Qt::Checked)
                    names << QuoteSingle(chkShowColumn->item(i)->text());
            if (names.isEmpty())
                return;
            const QString where = QStringLiteral(" FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE "
                                                 ":NAME AND TABLESPACE_NAME LIKE :TBS AND STATISTIC_NAME IN (") +
                                  names.join(QLatin1Char(',')) + QStringLiteral(") ");
            switch (rdoGrouping->checkedId()) {
            case 1:
                qryStat->SetSQL(QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, "
                                               "SUM(VALUE)") + where + QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME"));
                break;
            case 2:
                qryStat->SetSQL(QStringLiteral("SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                                               "STATISTIC_NAME, VALUE") + where);
                break;
            default:
                qryStat->SetSQL(QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, "
                                               "SUM(VALUE)") + where + QStringLiteral("GROUP BY STATISTIC_NAME"));
                break;
            }
            const auto pattern = [](const TzqComboBox* c) {
                return c->currentText().trimmed().isEmpty() ? QStringLiteral("%") : c->currentText();
            };
            qryStat->ParamByName(QStringLiteral("OWNER"))->SetAsString(pattern(cmbSchema));
            qryStat->ParamByName(QStringLiteral("NAME"))->SetAsString(pattern(cmbObjectName));
            qryStat->ParamByName(QStringLiteral("TBS"))->SetAsString(pattern(cmbTableSpace));
            out.source = QStringList{names.join(QLatin1Char(',')), QString::number(rdoGrouping->checkedId()),
                                     pattern(cmbSchema), pattern(cmbObjectName), pattern(cmbTableSpace)}
                             .join(QLatin1Char('\n'));
            // The same query as the page's last one gives about as many rows: their room is taken
            // at once instead of growing by copies, with an eighth more, so that as many rows as
            // last time do not find it full at their end and double it.
            const std::shared_ptr<THistory> last = FHistory.value(Category());
            const size_t room = last && last->source == out.source ? last->keys.Count() + last->keys.Count() / 8 : 0;
            if (room)
                out.keys.Reserve(room, last->keys.Bytes() + last->keys.Bytes() / 8);
            OpenList(qryStat);
            // The list's Clear and the open have taken their time: the windows paint before the
            // rows are read, not 50 ms into them.
            if (EscPressed())
                Abort();
            // Types, tablespaces and statistics repeat down the list: their columns keep places
            // among the shared texts, the mark too (the statistic). The key is made of the
            // fields' bytes, without a string a row.
            TzqListTexts texts;
            QString statistic;
            int image = -1;
            for (; !qryStat->Eof(); qryStat->Next()) {
                turn();
                const QString text = ListFieldText(*qryStat, 3, texts);
                if (!text.isSharedWith(statistic)) {
                    statistic = text;
                    image = FDescriptions.contains(statistic) ? 118 : -1;
                }
                rows.Captions.push_back(ListFieldText(*qryStat, 0, texts));
                rows.Images.push_back(image);
                for (int i = 1; i <= 3; ++i)
                    AddListField(rows.Columns[size_t(i - 1)], *qryStat, i, texts);
                AppendFieldCell(rows.Columns[current], *qryStat, 4);
                AddListField(rows.Columns[mark], *qryStat, 3, texts);
                for (int i = 0; i <= 3; ++i)
                    AppendKeyField(out.keys, *qryStat, i);
                out.keys.EndRow();
                if (rows.Count() == 1) { // the columns know their kinds from the first row
                    rows.Reserve(room);
                } else if (rows.Count() >= kGrowHere
                           && (rows.Count() == rows.Captions.capacity() || out.keys.NearlyFull())) {
                    // Full: the room doubles on other threads (a copy of millions of values), the
                    // window painting meanwhile.
                    const size_t more = 2 * rows.Count();
                    std::vector<std::function<void()>> parts = rows.ReserveParts(more);
                    parts.push_back([&] { out.keys.Reserve(more, 2 * out.keys.Bytes()); });
                    std::atomic<bool> stop = false;
                    if (!RunAside(parts, stop))
                        Abort();
                }
            }
        }
    });
    qryStat->Close();
    return out;
}

bool TfrmPerform::Show(TPage page, const QStringList& files)
{
    TzqListView* list = CurrentList();
    TzqListRows& rows = page.rows;
    const size_t n = rows.Count();
    const size_t current = size_t(FixedColumns()) - 2, history = current + 1;
    const QString folder = PerformHistoryFolder(DataFolder);

    // The columns read for the same keys before are taken again while their files are unchanged;
    // the others are read side by side, each file's lines joining their rows through the keys'
    // one table.
    const bool small = n * size_t(files.size() + 1) < kAtOnce;
    std::atomic<bool> stop = false;
    const auto aside = [&](const std::vector<std::function<void()>>& tasks) {
        if (small)
            std::for_each(tasks.begin(), tasks.end(), [](const std::function<void()>& task) { task(); });
        else if (!RunAside(tasks, stop))
            Abort(); // Esc: the page stays empty
    };
    std::shared_ptr<THistory>& kept = FHistory[Category()];
    bool same = false;
    if (kept)
        aside({[&] { same = kept->keys == page.keys; }});
    // The keys and columns that go are freed on another thread.
    if (same) {
        zq::FreeAside(std::move(page.keys));
    } else {
        if (kept)
            zq::ReleaseAside(std::move(kept));
        kept = std::make_shared<THistory>();
        kept->keys = std::move(page.keys);
    }
    THistory& cache = *kept;
    cache.source = page.source;
    std::vector<THistory::TFile> read(size_t(files.size()));
    std::vector<char> known(read.size());
    for (size_t f = 0; f < read.size(); ++f) {
        const QFileInfo info(folder + files[qsizetype(f)]);
        THistory::TFile& file = read[f];
        file.name = files[qsizetype(f)];
        file.size = info.size();
        file.modified = info.lastModified();
        for (THistory::TFile& old : cache.files)
            if (old.name == file.name && old.size == file.size && old.modified == file.modified) {
                file.column = std::move(old.column);
                known[f] = true;
                break;
            }
    }
    zq::FreeAside(std::move(cache.files));
    cache.files.clear();
    if (!cache.keys.Indexed() && !files.isEmpty())
        aside({[&] { cache.keys.Index(); }});
    // Each file's column: kept, known from the save that has just written it (the current
    // values), or read. Shown as increments, the files' values are read where the columns keep
    // them; else each becomes a column of the list.
    const bool increments = chkInc->isChecked() && !files.isEmpty();
    const TzqValueColumn& values = rows.Columns[current];
    std::vector<TzqValueColumn> columns(increments ? 0 : read.size());
    std::vector<char> readable(read.size(), true);
    std::vector<std::function<void()>> tasks;
    for (size_t f = 0; f < read.size(); ++f)
        tasks.push_back([&, f] {
            TPerformColumn& column = read[f].column;
            if (!known[f] && read[f].name == page.saved) {
                if (values.Kind == TzqValueColumn::Integers && cache.keys.Unique()) {
                    static_assert(TPerformColumn::None == TzqValueColumn::NoTime);
                    column.numbers = values.Micros;
                } else {
                    column.numbers.assign(n, TPerformColumn::None);
                    QByteArray text;
                    for (size_t r = 0; r < n; ++r)
                        column.Set(cache.keys.Unique() ? qint32(r) : cache.keys.Find(cache.keys.Key(r)),
                                   CellText(values, r, text));
                }
            } else if (!known[f]) {
                readable[f] = ReadPerformColumn(folder + read[f].name, cache.keys, column, &stop);
            }
            if (!increments)
                columns[f] = HistoryColumn(column);
        });
    // The save's file is written beside the last of the work (the increments, when shown).
    bool written = true;
    const auto write = [&] { written = page.write(cache.keys, values); };
    if (page.write && !increments)
        tasks.insert(tasks.begin(), write); // first: it waits on the disk the longest
    aside(tasks);

    if (increments) {
        // The current value and the history columns become their increments, each over its right
        // neighbour (the oldest keeps its value), column by column side by side.
        const size_t width = read.size() + 1;
        const auto number = [&](size_t i, size_t r) {
            return i == 0 ? NumberAt(values, r) : FileNumberAt(read[i - 1].column, r);
        };
        columns.resize(width);
        tasks.clear();
        for (size_t i = 0; i < width; ++i)
            tasks.push_back([&, i] {
                TzqValueColumn& c = columns[i];
                c.Kind = TzqValueColumn::Integers;
                c.Micros.resize(n);
                for (size_t r = 0; r < n; ++r) {
                    const std::optional<qint64> v =
                        i + 1 == width ? number(i, r) : PerformIncrement(number(i, r), number(i + 1, r));
                    c.Micros[r] = v ? *v : TzqValueColumn::NoTime;
                }
            });
        if (page.write)
            tasks.insert(tasks.begin(), write);
        aside(tasks);
        rows.Columns[current] = std::move(columns.front());
        columns.erase(columns.begin());
    }
    std::move(columns.begin(), columns.end(), std::inserter(rows.Columns, rows.Columns.begin() + qsizetype(history)));
    rows.Width = int(rows.Columns.size());

    QStringList unreadable;
    for (size_t f = 0; f < read.size(); ++f) {
        if (read[f].name == page.saved) {
            if (!written)
                continue;
            // Known from the rows before it was there.
            const QFileInfo info(folder + read[f].name);
            read[f].size = info.size();
            read[f].modified = info.lastModified();
        }
        if (readable[f])
            cache.files.push_back(std::move(read[f]));
        else
            unreadable << read[f].name;
    }
    if (!unreadable.isEmpty())
        frmMain->ShowStatusText(0, QStringLiteral("不能读取文件：") + unreadable.join(QStringLiteral(", ")));
    if (!written)
        return false;
    list->AddRows(std::move(rows));
    return true;
}

void TfrmPerform::SaveExecute(bool autoSave)
{
    if (!autoSave && MsgBox(QStringLiteral("保存当前的性能信息吗？\r\n( 忽略提取条件、移出所有数据 )"),
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The file holds every row with its absolute value; the page then shows as the box asks.
    txtFind->clear();
    for (TzqComboBox* c : {cmbSchema, cmbObjectName, cmbTableSpace})
        c->setEditText(QString());
    TWaitCursor wait;
    PrepareList({});
    TPage page = Fetch();
    const QString file = PerformHistoryFile(PerformHistoryFolder(DataFolder), Category(), PerformDatabaseOf(OwnerForm()),
                                            PerformNow());
    page.saved = QFileInfo(file).fileName();
    // The file is written (and waits for the disk) while the page is worked out again beside it;
    // the rows are shown once it is written.
    bool written = false;
    page.write = [&](const TPerformKeys& keys, const TzqValueColumn& values) {
        QByteArray text;
        size_t r = 0;
        written = WritePerformHistory(file, [&](std::string& lines) {
            for (; r < keys.Count() && lines.size() < kPerformBlock; ++r)
                AppendPerformLine(lines, keys.Key(r), CellText(values, r, text));
            return r < keys.Count();
        });
        return written;
    };
    // Esc while the page is worked out leaves the file written.
    const auto saved = qScopeGuard([&] {
        if (written)
            LastAutoSave = PerformNow();
    });
    const QStringList files = HistoryFiles(LogCount(), page.saved);
    PrepareList(files);
    if (!Show(std::move(page), files)) {
        PrepareList(HistoryFiles(LogCount()));
        throw EzqError(QStringLiteral("不能写入文件。\r\n") + file);
    }
    if (!autoSave)
        MsgBox(QStringLiteral("已成功保存。"), MB_ICONINFORMATION);
}

void TfrmPerform::actDeleteExecute()
{
    const QString folder = PerformHistoryFolder(DataFolder);
    const QString category = Category();
    const QString database = PerformDatabaseOf(OwnerForm());
    const QStringList files = PerformHistoryFiles(folder, category, database);
    QStringList captions;
    for (const QString& file : files)
        captions << FileNameToDate(file, category, database);
    QList<bool> marked;
    if (!TfrmStatList::ShowWindow(this, captions, marked))
        return;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (marked.value(i))
            QFile::remove(folder + files[i]);
    Reload();
}

void TfrmPerform::actExcelExecute()
{
    QWidget* page = pagStat->currentWidget();
    const QString stem = page == tabSysStat ? QStringLiteral("DBSTAT")
                         : page == tabSGASTAT ? QStringLiteral("SGASTAT")
                         : page == tabPGAStat ? QStringLiteral("PGASTAT")
                                              : QStringLiteral("SEGSTAT");
    WorkbookOutput(
        this, stem, QStringLiteral("已经输出到文件。"),
        [&](zq::TWorkbookWriter& book) {
            TzqListView* list = CurrentList();
            // The PGA page's first column carries only the mark.
            const int skip = page == tabPGAStat ? 1 : 0;
            for (int c = skip; c < list->ColumnCount(); ++c)
                book.WriteText(0, c - skip, ExcelCell(list->Column(c).Caption));
            for (int r = 0; r < list->Count(); ++r) {
                const TzqListItem& item = list->Item(r);
                const QStringList cells = QStringList{item.Caption} + item.SubItems;
                for (int c = skip; c < list->ColumnCount(); ++c)
                    WriteExcelValue(book, r + 1, c - skip, cells.value(c));
            }
        },
        Qt::WaitCursor);
}

void TfrmPerform::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    const bool open = reg.OpenKey(kSettingsKey, false);
    txtLogCount->setText(QString::number(std::max(1, open ? reg.GetInteger(QStringLiteral("LogCount"), 10) : 10)));
    const QSignalBlocker block(chkInc);
    chkInc->setChecked(open && reg.GetBool(QStringLiteral("Inc"), false));
}

void TfrmPerform::SaveFormSettings()
{
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    reg.WriteInteger(QStringLiteral("LogCount"), txtLogCount->text().toInt());
    reg.WriteBool(QStringLiteral("Inc"), chkInc->isChecked());
}

void TfrmPerform::AutoSave(TzqSession* owner)
{
    if (!owner || !AutoSaveDue(zqOption.PerformMode == pmSave, owner->DBAMODE, PerformNow(), LastAutoSave,
                               zqOption.PerformDay))
        return;
    if (zqOption.PerformDialog) {
        const int answer = MsgBox(AutoSaveQuestion(LastAutoSave, zqOption.PerformDay), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            Abort();
        if (answer != IDYES)
            return;
    }
    try {
        TfrmPerform* f = frmMain->FindWindow<TfrmPerform>(ListCaption(kPerformKind, owner), false, owner);
        if (!f)
            f = new TfrmPerform(owner);
        const QString count = f->txtLogCount->text();
        const auto restore = qScopeGuard([f, count] { f->txtLogCount->setText(count); });
        f->txtLogCount->setText(QStringLiteral("0"));
        for (QWidget* page : {f->tabSysStat, f->tabSGASTAT, f->tabPGAStat, f->tabSegStat}) {
            {
                const QSignalBlocker block(f->pagStat);
                f->pagStat->setCurrentWidget(page);
            }
            f->SaveExecute(true);
        }
    } catch (...) {
        // An automatic save never stops the log-off or the exit.
        return;
    }
    if (zqOption.PerformDialog)
        MsgBox(QStringLiteral("保存成功。"), MB_ICONINFORMATION);
}

#include "moc_fperform.cpp"
