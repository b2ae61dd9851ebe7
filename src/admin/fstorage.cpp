/*
 * Lists tablespaces, rollback segments, data files and directories on four tabs that share one
 * list view and one query. FPage is the current tab and indexes the images, type codes and column
 * tables; FTags maps each shown column to its entry in that tab's table. Reload rebuilds the
 * column menu, columns and rows from these, so a change of tab, unit or column choice ends there.
 * Each row carries two hidden values behind its shown ones, the tablespace and the file kind,
 * which the commands read back whatever columns are visible. Widths and visibility live in FCols
 * and pass to and from the registry.
 */
#include "admin/fstorage.h"

#include "frames/zqwalkrows.h"
#include "admin/zqtbssql.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "controls/zqlistrows.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "frames/zqdirsql.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>

namespace {

// FPage is the index here and in kPageCodes, so the order must be that of the tabs made in the
// constructor. The codes differ at the third tab: a data file is opened and scripted as its
// tablespace, 69.
const int kPageImages[] = {69, 70, 71, 72};
// The kinds of the rows' objects, by tab: what they open and script as.
const int kPageCodes[] = {69, 70, 69, 72};
// The values after the shown columns of a row: the tablespace and the kind of a file.
constexpr int kExtraValues = 2;

// A usage cell: a silver bar with the used share in blue, no text.
class UsageBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Draws the normal cell background first, without text, so that selection still shows, then
    // the two bars. In a cell 100 wide and 20 high with usage 0.25, the silver bar is 100 by 16
    // and the blue one 25 by 12.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        // The usage arrives as text from the CellText function set in the constructor. Text that
        // isn't a number counts as 0, and a share above 1 is cut to a full bar.
        const double usage = std::clamp(index.data().toString().toDouble(), 0.0, 1.0);
        QRect r = option.rect.adjusted(0, 2, 0, -2);
        painter->fillRect(r, QColor(192, 192, 192));
        r.adjust(0, 2, 0, -2);
        r.setWidth(int(r.width() * usage));
        if (r.width() > 0)
            painter->fillRect(r, QColor(0, 0, 255));
    }
};

} // namespace

TfrmStorage* TfrmStorage::ShowWindow(TzqSession* AOwner)
{
    return new TfrmStorage(AOwner);
}

TfrmStorage::TfrmStorage(TzqSession* AOwner)
    : TzqAdminListForm(AOwner, QStringLiteral("表空间信息"), QStringLiteral("STORAGE"))
{
    // Comes before the query and the controls are created, so a second window for the same
    // connection isn't half built first.
    AbortIfOpen<TfrmStorage>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmStorage"));
    SetHelpContext(this, 40500);
    qryObject = CreateListQuery();
    // The window keeps its own copy of each tab's column table, since widths and visibility are
    // changed in it.
    for (int p = 0; p < 4; ++p)
        FCols[p] = StorageColumns(TStorageTab(p));

    actNew = ListAction("actNew", "新建(&N)", 69, "新建对象。|新建对象。");
    actOpen = ListAction("actOpen", "打开(&O)", 17, "打开选择中的对象。|打开选择中的对象。");
    actScript = ListAction("actScript", "脚本输出(&S)", 18, "剪贴板输出|输出选择对象的脚本到剪贴板。");
    actOnline = ListAction("actOnline", "在线状态变更", -1, "在线改变构成");
    actOffline = ListAction("actOffline", "非在线状态变更", -1, "非在线改变构成");
    actShrink = ListAction("actShrink", "缩小成最合适容量", -1, "缩小成最合适容量");
    actRefresh = ListAction("actRefresh", "最新(&R)", 16, "更改列表的内容到最新状态。|更改列表的内容到最新状态。");
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actDelete = ListAction("actDelete", "删除(&D)", 41, "删除选择中的对象。|删除选择中的对象。");
    actExit = ListAction("actExit", "退出(&X)", 42, "关闭当前画面。|关闭当前画面。");
    tolCmd = NewCommandBar(this, {actNew, actOpen, actDelete, actRefresh, actExit});
    tolCmd->addSeparator();
    cmbSize = new QComboBox;
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems({QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    // KB is the starting unit. It's set before the change signal is connected below, so it doesn't
    // start a Reload while the window is still being built.
    cmbSize->setCurrentIndex(1);
    auto* pnlSize = new QWidget;
    auto* sizeLayout = new QHBoxLayout(pnlSize);
    sizeLayout->setContentsMargins(4, 0, 0, 0);
    sizeLayout->addWidget(new QLabel(QStringLiteral("大小")));
    sizeLayout->addWidget(cmbSize);
    tolCmd->addWidget(pnlSize);
    tolCmd->addWidget(pnlDBName);

    // Column 0 is the caption, so the text of column c is sub-item c - 1. The column must be
    // looked up through FTags, because hidden columns shift the positions: tag 7 may be shown in
    // column 5, with its text in sub-item 4.
    SetCellColors(lstObject, [this](const TzqListItem& item, int column) {
        // A rollback segment's waits above 0 in red.
        if (FPage == stRBS && FTags.value(column, -1) == 7 && item.SubItems.value(column - 1).trimmed().toLongLong() > 0)
            return QColor(255, 0, 0);
        return QColor();
    });
    FUsageBar = new UsageBarDelegate(lstObject);
    // Turns a stored value into the text of its cell. Sub-item 0 belongs to column 1, hence the +
    // 1; the two hidden values lie beyond FTags, give -1 and pass through as they are, as do text
    // values.
    lstObject->CellText = [this](int subItem, const QVariant& v) -> QString {
        const int tag = FTags.value(subItem + 1, -1);
        if (tag < 0 || v.typeId() != QMetaType::Double)
            return v.toString();
        if (tag == StorageUsageTag(FPage))
            return QString::number(v.toDouble(), 'g', 15);
        return StorageSizeText(v.toDouble(), FUnit, FLocale);
    };

    pagStorage = CreateTabs("pagStorage", {{"tabTBS", "表空间", 69},
                                           {"tabRBS", "回滚段", 70},
                                           {"tabFile", "数据文件", 71},
                                           {"tabDir", "目录", 72}});

    auto* menu = new QMenu(QStringLiteral("表空间信息(&O)"), this);
    menu->addActions({actNew, actOpen, actScript, actOnline, actOffline, actShrink, actDelete});
    menu->addSeparator();
    mnuColumns = menu->addMenu(QStringLiteral("列表示"));
    mnuColumns->setObjectName(QStringLiteral("mnuColumns"));
    Arrange(tolCmd, pagStorage, menu);

    const auto guarded = [](std::function<void()> f) { return Guard(std::move(f)); };
    connect(actNew, &QAction::triggered, this, guarded([this] { actNewExecute(); }));
    connect(actOpen, &QAction::triggered, this, guarded([this] { actOpenExecute(); }));
    connect(actScript, &QAction::triggered, this, guarded([this] { actScriptExecute(); }));
    connect(actOnline, &QAction::triggered, this, guarded([this] { actOnlineExecute(true); }));
    connect(actOffline, &QAction::triggered, this, guarded([this] { actOnlineExecute(false); }));
    connect(actShrink, &QAction::triggered, this, guarded([this] { actShrinkExecute(); }));
    connect(actDelete, &QAction::triggered, this, guarded([this] { actDeleteExecute(); }));
    connect(actRefresh, &QAction::triggered, this, guarded([this] { Reload(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    // A new unit goes through a full Reload, which is where FUnit is set.
    connect(cmbSize, &QComboBox::currentIndexChanged, this, guarded([this] { Reload(); }));

    Start(AOwner, 69, tolCmd);
}

TStorageTab TfrmStorage::Page() const
{
    return FPage;
}

void TfrmStorage::ConnectionChanged()
{
    // Directories exist from Oracle 8 on, so their tab is hidden on older servers.
    pagStorage->setTabVisible(stDir, OwnerForm()->DBVer >= 80000);
    Reload();
}

// Stores the header's widths under the columns' table entries, not their positions. When tag 2 is
// left out, columns 0, 1 and 2 are tags 0, 1 and 3, so the width of column 2 goes to entry 3. The
// second bound covers a list with fewer columns than tags.
void TfrmStorage::KeepWidths(TStorageTab page)
{
    for (int c = 0; c < FTags.size() && c < lstObject->ColumnCount(); ++c)
        FCols[page][FTags[c]].Size = lstObject->header()->sectionSize(c);
}

void TfrmStorage::TabChanged(int index)
{
    // The widths of the tab left stay with its columns.
    KeepWidths(FPage);
    // FPage may change only after KeepWidths, since until then FTags and the header still describe
    // the old tab. Reload then rebuilds both for the new one.
    FPage = TStorageTab(index);
    Reload();
}

// Commands on rows need a selection, and shrinking also needs the rollback segment tab. The icon
// of New follows the tab.
void TfrmStorage::UpdateActions()
{
    const bool selected = lstObject->SelCount() > 0;
    for (QAction* a : {actOpen, actScript, actOnline, actOffline, actDelete})
        a->setEnabled(selected);
    actShrink->setEnabled(selected && FPage == stRBS);
    actNew->setIcon(frmMain->imgMain.value(kPageImages[FPage]));
}

void TfrmStorage::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    UpdateCaption();
    // The sort keys outlive the clearing, so CustomSort at the end can put the new rows in the
    // user's order.
    lstObject->ClearKeepingSortKeys();
    lstObject->ClearColumns();

    // The column menu and the columns, from the tab's table.
    const QVector<TStorageColumn>& cols = FCols[FPage];
    mnuColumns->clear();
    FTags.clear();
    // The tag is the column's index in the tab's table. Tag 0 is the caption that identifies the
    // row, so it's always shown and its menu item is disabled.
    for (int tag = 0; tag < cols.size(); ++tag) {
        QAction* item = mnuColumns->addAction(cols[tag].Name);
        item->setCheckable(true);
        item->setChecked(cols[tag].Visible || tag == 0);
        item->setEnabled(tag != 0);
        connect(item, &QAction::triggered, this, [this, tag] { Guarded([&] { ColListClick(tag); }); });
        const bool shown = tag == 0 || cols[tag].Visible;
        // Hidden columns get a menu item but no list column and no place in FTags. The third
        // tablespace column is also left out below version 80000, whatever its Visible flag says.
        if (!shown || (FPage == stTBS && tag == 2 && owner->DBVer < 80000))
            continue;
        lstObject->AddColumn(cols[tag].Name, cols[tag].Size, cols[tag].Align);
        // FTags hasn't grown yet, so its size is the index of the column just added. Passing
        // nullptr matters as well: it takes away a usage bar that another tab or column choice
        // left at this position.
        lstObject->setItemDelegateForColumn(int(FTags.size()), tag == StorageUsageTag(FPage) ? FUsageBar : nullptr);
        FTags << tag;
    }
    FUnit = StorageUnit(cmbSize->currentText());
    FLocale = QLocale();

    frmMain->SetLoopMessage(0, 0);
    const TRestoreDefMessage restore;
    // The sizes stay numbers (the unit is applied when a cell is painted), the texts are kept by
    // column; the rows join the list in batches while the event loop turns, shown as they come
    // with the option Progress, else all at the end.
    TzqListFill fill(lstObject, int(FTags.size()) - 1 + kExtraValues, zqOption.Progress);
    const int image = kPageImages[FPage];
    ReadList([&] {
        // One query object serves the four tabs, so it's closed before it gets the statement for
        // this tab and server version.
        qryObject->Close();
        qryObject->SetSQL(StorageListSQL(FPage, owner->DBVer));
        OpenList(qryObject);
        const int fieldCount = qryObject->FieldCount();
        // The statement depends on the server version, so a field may be absent: a missing number
        // reads as 0 and a missing text as empty, and the row keeps its full count of values.
        const auto number = [&](int field) { return field < fieldCount ? ListFieldNumber(*qryObject, field) : 0.0; };
        const auto text = [&](int value, int field) {
            if (field < fieldCount)
                fill.AddField(value, *qryObject, field);
            else
                fill.AddValue(value, QString());
        };
        for (; !qryObject->Eof(); qryObject->Next()) {
            // The derived sizes are worked out once for the row; the loop below just picks those
            // whose columns are shown.
            const TStorageValues v = StorageRowValues(FPage, number);
            fill.AddCaption(*qryObject, 0, image);
            int value = 0;
            // Starts at 1 because the caption is already in place, with value one behind c. With
            // five shown columns the loop fills values 0 to 3 and leaves value at 4, where the
            // hidden values go.
            for (int c = 1; c < FTags.size(); ++c, ++value) {
                int field = 0;
                switch (StorageContent(FPage, FTags[c], &field)) {
                case scText:
                    text(value, field);
                    break;
                case scSize:
                    fill.AddNumber(value, v.Size);
                    break;
                case scMax:
                    fill.AddNumber(value, v.Max);
                    break;
                case scUsed:
                    // Added as text and not as a number, so CellText shows it unchanged instead of
                    // formatting it as a size.
                    if (v.NoUsage)
                        fill.AddValue(value, QStringLiteral("N/A"));
                    else
                        fill.AddNumber(value, v.Used);
                    break;
                case scUsage:
                    fill.AddNumber(value, v.Usage);
                    break;
                case scFree:
                    fill.AddNumber(value, v.Free);
                    break;
                }
            }
            // The hidden tablespace name is field 1 for a file and the row's own name in field 0
            // on the other tabs. The file kind follows it, empty for rows that aren't files, so
            // the positions counted from the end stay the same.
            text(value, FPage == stFile ? 1 : 0);
            if (FPage == stFile)
                text(value + 1, 6);
            else
                fill.AddValue(value + 1, QString());
            if (fill.RowDone())
                break; // what was read stays, sorted
        }
    });
    qryObject->Close();
    // The fill has to be finished before sorting, so that the last batch of rows is in the list
    // too.
    fill.Finish();
    lstObject->CustomSort();
    UpdateActions();
}

// Counts from the end, so hiding columns doesn't matter: with six sub-items it reads index 4. On
// tabs other than the files it returns the row's own name, which lets opening and scripting treat
// the tabs alike.
QString TfrmStorage::TablespaceOf(int row) const
{
    const TzqListItem& item = lstObject->Item(row);
    return item.SubItems.value(item.SubItems.size() - kExtraValues);
}

QString TfrmStorage::FileKindOf(int row) const
{
    const TzqListItem& item = lstObject->Item(row);
    return item.SubItems.value(item.SubItems.size() - 1);
}

void TfrmStorage::ColListClick(int tag)
{
    if (tag == 0)
        return;
    FCols[FPage][tag].Visible = !FCols[FPage][tag].Visible;
    Reload();
}

void TfrmStorage::actNewExecute()
{
    // An empty name opens a new object. On the data file tab the code is 69, so this opens a new
    // tablespace.
    OpenObject(OwnerForm(), kPageCodes[FPage], QString(), QString(), omDefine, false, 0);
}

void TfrmStorage::actOpenExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    WalkSelected(
        [this](int row) {
            OpenObject(OwnerForm(), kPageCodes[FPage], QString(), TablespaceOf(row), zqOption.OpenMode, false, 0);
        },
        false);
}

void TfrmStorage::actScriptExecute()
{
    // A file's script is its tablespace's, which lands in the folder itself.
    const QString kind = FPage == stFile ? QString() : ObjTypeName(kPageCodes[FPage]);
    WriteSelectedScripts([&](TListScriptRun& run, int row) { run.Write(kPageCodes[FPage], kind, TablespaceOf(row), false); });
}

void TfrmStorage::actOnlineExecute(bool online)
{
    if (lstObject->SelCount() == 0)
        return;
    WalkSelected(
        [&](int row) {
            // An empty statement means there's nothing to run for this row, and it's passed over
            // without an error.
            const QString sql = StorageOnlineSQL(FPage, lstObject->Item(row).Caption, FileKindOf(row), online);
            if (!sql.isEmpty())
                OwnerForm()->ExecuteSQL(sql);
        },
        true);
    Reload();
}

void TfrmStorage::actShrinkExecute()
{
    if (FPage != stRBS || lstObject->SelCount() == 0)
        return;
    if (MsgBox(QStringLiteral("缩小成最适大小吗？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    WalkSelected([this](int row) { OwnerForm()->ExecuteSQL(RBSShrinkSQL(lstObject->Item(row).Caption)); }, true);
    Reload();
}

void TfrmStorage::actDeleteExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    bool including = false;
    bool cascade = false;
    // This box is tied to the option itself, so the user's choice remains for later deletions. The
    // two tablespace boxes below are tied to locals and last for this call.
    TCheckList checks{{QStringLiteral("忽略删除是发生的错误"), &zqOption.DelErr}};
    if (FPage == stTBS)
        checks << TCheckItem{QStringLiteral("INCLUDING CONTENTS 选项"), &including}
               << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS 选项"), &cascade};
    QString question = QStringLiteral("删除对象吗？");
    if (FPage == stFile)
        question += QStringLiteral("\r\n所选文件将从其表空间中去掉并从磁盘上删除；服务器只接受不含数据的文件。");
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    if (MsgDlgChecks(question, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, checks) != IDYES)
        return;
    TListWalk walk;
    // Deleted rows are taken off the list by the walk, which is why no Reload follows here, unlike
    // after the online and shrink commands.
    walk.Remove = true;
    walk.IgnoreErrors = zqOption.DelErr;
    walk.Act = [&](int row) {
        const QString name = lstObject->Item(row).Caption;
        switch (FPage) {
        case stTBS:
            OwnerForm()->ExecuteSQL(TBSDropStatement(name, including, cascade));
            break;
        case stRBS:
            OwnerForm()->ExecuteSQL(QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(name));
            break;
        case stFile:
            // A file can't be dropped by its name alone: the statement also depends on its
            // tablespace and kind, which come from the row's hidden values.
            OwnerForm()->ExecuteSQL(DataFileDropSQL(TablespaceOf(row), name, FileKindOf(row)));
            break;
        case stDir:
            OwnerForm()->ExecuteSQL(DirectoryDropSQL(name));
            break;
        }
        // Reached only if ExecuteSQL didn't throw, so true stands for a row whose statement went
        // through.
        return true;
    };
    const TWalkResult result = WalkSelectedRows(lstObject, walk);
    MsgBox(WalkSummary(QStringLiteral("对象已经被删除。"), result), MB_ICONINFORMATION);
}

// Without the registry key the built-in columns stay, and a single missing value falls back to the
// one already in FCols. Values are stored by position in the table, such as the tab's prefix
// followed by Size3, so reordering a table would give saved widths to other columns.
void TfrmStorage::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\STORAGE"), false))
        return;
    for (int p = 0; p < 4; ++p) {
        const QString prefix = StorageColumnPrefix(TStorageTab(p));
        for (int i = 0; i < FCols[p].size(); ++i) {
            FCols[p][i].Size = reg.GetInteger(prefix + QStringLiteral("Size") + QString::number(i), FCols[p][i].Size);
            FCols[p][i].Visible = reg.GetBool(prefix + QStringLiteral("Visible") + QString::number(i), FCols[p][i].Visible);
        }
    }
}

void TfrmStorage::SaveFormSettings()
{
    // The header holds the widths of the current tab alone, so they must reach FCols before it's
    // written; TabChanged has kept those of tabs left earlier.
    KeepWidths(FPage);
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\STORAGE"), true))
        return;
    for (int p = 0; p < 4; ++p) {
        const QString prefix = StorageColumnPrefix(TStorageTab(p));
        for (int i = 0; i < FCols[p].size(); ++i) {
            reg.WriteInteger(prefix + QStringLiteral("Size") + QString::number(i), FCols[p][i].Size);
            reg.WriteBool(prefix + QStringLiteral("Visible") + QString::number(i), FCols[p][i].Visible);
        }
    }
}

#include "moc_fstorage.cpp"
