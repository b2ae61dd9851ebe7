/*
 * Runs SQL script files one after another against a chosen connection and logs each statement's
 * outcome. Files reach the ordered script list from the folder view or by drops, and
 * actExecExecute asks for the run options before it hands over to RunScripts. That method reads
 * each file through a splitter and gives every completed statement to ExecScriptStatement, whose
 * result decides whether the file, or the whole run, goes on. FRunning ties the parts together:
 * while it is set, no second run starts, drops are refused and the window does not close. Each
 * list entry carries a mark of its last run, which helps to decide what may leave the list
 * afterwards.
 */
#include "tools/fexecscr.h"

#include "app/zqplacement.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/zqdbname.h"
#include "controls/zqfiledialog.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "platform/regularfile.h"
#include "sqltext/zqscript.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <array>

namespace {

// Shared by LoadFormSettings and SaveFormSettings, so both must use the same value names under it:
// Width, Height, HeaderHeight and ListWidth.
const QString kExecScriptKey = kRegRoot + QStringLiteral("\\GUI\\EXECSCRIPT");

// The folder's files as the shell lists them, in the interface's language: its own captions, type
// names and dates in place of the file-system model's.
class TShellFileModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    // A rename in place to blanks alone keeps the old name, as the shell keeps it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Returning false refuses the edit before the base class can try a rename on disk.
        if (role == Qt::EditRole && index.column() == 0 && value.toString().trimmed().isEmpty())
            return false;
        return QFileSystemModel::setData(index, value, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The positions follow the column order of QFileSystemModel: name 0, size 1, type 2, date
        // 3. Other sections, the vertical header and other roles fall through to the base class.
        static const std::array<QString, 4> captions{QStringLiteral("名称"), QStringLiteral("大小"),
                                                     QStringLiteral("类型"), QStringLiteral("修改日期")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(captions.size()))
            return captions[size_t(section)];
        return QFileSystemModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text of the columns after the name is replaced; names, icons and edit
        // text stay with the base class. MeasureFiles reads the same display text, so the column
        // widths fit what is written here.
        if (role != Qt::DisplayRole || index.column() == 0)
            return QFileSystemModel::data(index, role);
        const QFileInfo info = fileInfo(index);
        switch (index.column()) {
        case 1:
            // Nothing for a folder.
            return info.isDir() ? QString() : zq::SizeText(info.size());
        // The type name comes from the icon provider that the constructor sets on the model, so
        // the provider decides its wording.
        case 2: return iconProvider()->type(info);
        case 3: return info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        default: return QFileSystemModel::data(index, role);
        }
    }
};
// The smallest pane size in pixels. It serves both as the widgets' minimum and as the lower bound
// for the sizes read from and written to the settings.
constexpr int kMinPane = 30;
// The status bar and the log are shown at most this often during a run.
constexpr int kShowMs = 50;
// The row mark of an error line in the log.
constexpr quint16 kErrorMark = 1u << 1;

// The file view's sort direction per column, shared by every script window: false ascending.
std::array<bool, 8> FSortDescending{};

// The image is an index into the main frame's image list. A negative index, or no main frame,
// gives an empty icon, so the action shows by its caption, as actSelect does with -1.
QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QString& hint, int image)
{
    return NewWindowAction(owner, name, caption, image >= 0 && frmMain ? frmMain->imgMain.value(image) : QIcon(), hint);
}

// The kinds that ExecScriptStatement reports as an error instead of executing, the locking forms
// of SELECT among them.
bool ReturnsRows(TADPhysCommandKind kind)
{
    return kind == skSelect || kind == skSelectForLock || kind == skSelectForUnLock;
}

// A script file's text, read whole; a file that is not clean text of its encoding is not run.
// A file the desktop may open: a regular file, not executable and no desktop launcher, which
// would run a program.
bool SafeToOpen(const QString& path)
{
    // One execute bit, whether for owner, user, group or others, is enough to refuse the file. The
    // suffix is compared without case, so "X.DESKTOP" is refused like "x.desktop", and a path that
    // does not exist fails isFile().
    const QFileInfo info(path);
    const auto execute = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return info.isFile() && !(info.permissions() & execute)
        && info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0;
}

} // namespace

// Each call makes another window; an open one is not looked for.
TfrmExecScript* TfrmExecScript::ShowWindow(TzqSession* AOwner)
{
    return new TfrmExecScript(AOwner);
}

// The order matters: first the controls, then the signals between them, then the kept sizes, and
// last the connection and the folder. SetFolder and UpdateActions use the file model, both lists
// and the actions, so they may run only once all of these exist.
TfrmExecScript::TfrmExecScript(TzqSession* AOwner) : TzqForm(AOwner)
{
    setObjectName(QStringLiteral("frmExecScript"));
    setWindowTitle(QStringLiteral("执行脚本"));
    setAcceptDrops(true);
    // One query object serves every statement of every run; ExecScriptStatement closes and refills
    // it each time.
    qryExec = CreateQuery();

    actExec = NewAction(this, "actExec", QStringLiteral("执行(&E)"), QStringLiteral("执行|执行选择的文件。"), 28);
    actExit = NewAction(this, "actExit", QStringLiteral("结束(&X)"), QStringLiteral("结束|关闭当前画面"), 42);
    actUp = NewAction(this, "actUp", QStringLiteral("向上移动"), QStringLiteral("向上移动|将选择的脚本文件向上移动。"), 35);
    actDown = NewAction(this, "actDown", QStringLiteral("向下移动"), QStringLiteral("向下移动|将选择的脚本文件向下移动。"), 36);
    actDelete = NewAction(this, "actDelete", QStringLiteral("删除"), QStringLiteral("删除|将选择的脚本文件从执行列表中删除。"), 41);
    actSelect = NewAction(this, "actSelect", QStringLiteral("≪"), QStringLiteral("选择|将选择的脚本添加到执行列表中。"), -1);

    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolCmd->addAction(actExec);
    tolCmd->addAction(actExit);
    // A button exists only once its action is in the bar, so tooltips and widths can be set only
    // after addAction.
    tolCmd->widgetForAction(actExec)->setToolTip(QStringLiteral("执行选择的脚本文件。"));
    tolCmd->widgetForAction(actExit)->setToolTip(QStringLiteral("关闭当前画面。"));
    for (QAction* a : {actExec, actExit})
        tolCmd->widgetForAction(a)->setMinimumWidth(78);
    tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    tolOption->addActions({actUp, actDown, actDelete});
    // The bars keep every button in sight: the window is never narrower than they are.
    for (QToolBar* bar : {tolCmd, tolOption})
        bar->setSizePolicy(QSizePolicy::Fixed, bar->sizePolicy().verticalPolicy());

    cmbDBName = new TzqDBNameBox(frmMain->Connections());
    QWidget* pnlName = DBNamePanel(this, QStringLiteral("\u3000数据库"), cmbDBName, QMargins());
    pnlName->setObjectName(QStringLiteral("pnlName"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(tolCmd);
    top->addWidget(tolOption);
    top->addWidget(pnlName);
    top->addStretch();

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    // With collapsing off, a pane dragged small stops at its minimum size instead of vanishing.
    spl1->setChildrenCollapsible(false);
    spl2 = new QSplitter(Qt::Horizontal, spl1);
    spl2->setObjectName(QStringLiteral("pnlHeader"));
    spl2->setChildrenCollapsible(false);
    spl2->setMinimumHeight(kMinPane);

    lstScript = new QListWidget(spl2);
    lstScript->setObjectName(QStringLiteral("lstScript"));
    lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstScript->setMinimumWidth(kMinPane);

    pnlFile = new QWidget(spl2);
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    pnlFile->setMinimumWidth(kMinPane);
    auto* lblFolder = new QLabel(QStringLiteral("目录"), pnlFile);
    auto* btnSelect = new QToolButton(pnlFile);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefaultAction(actSelect);
    cmbFolder = new QComboBox(pnlFile);
    cmbFolder->setObjectName(QStringLiteral("cmbFolder"));
    cmbFolder->setEditable(true);
    // Typed text must not become an entry: the drop-down holds just the shown folder and its
    // parents, as SetFolder builds them.
    cmbFolder->setInsertPolicy(QComboBox::NoInsert);
    cmbFolder->setMaxVisibleItems(20);
    // The folder field, the file view and the log refuse drops themselves, so that Qt offers the
    // drag to the window and dropped files join the script list. Otherwise the field could take
    // the path as text.
    cmbFolder->lineEdit()->setAcceptDrops(false);
    lblFolder->setBuddy(cmbFolder);
    FFileModel = new TShellFileModel(this);
    FFileModel->setIconProvider(FileIconProvider());
    // A writable model is what allows the rename in place that the edit triggers below start.
    FFileModel->setReadOnly(false);
    // Hidden entries are left out, since QDir::Hidden is not given. There is no ".." row either:
    // the way up is Backspace or the folder box.
    FFileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    lstFile = new QTreeView(pnlFile);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    lstFile->setModel(FFileModel);
    // The tree is used as a flat list of one folder. A folder is entered by SetFolder, which moves
    // the root, and not by expanding it.
    lstFile->setRootIsDecorated(false);
    lstFile->setItemsExpandable(false);
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFile->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view must not sort by itself on a header click: lstFileColumnClick chooses the direction
    // from FSortDescending. The header is made clickable separately so that sectionClicked still
    // comes.
    lstFile->setSortingEnabled(false);
    lstFile->setAcceptDrops(false);
    lstFile->header()->setSectionsClickable(true);
    lstFile->header()->setSortIndicatorShown(true);
    lstFile->header()->setSortIndicator(0, Qt::AscendingOrder);
    FFileModel->sort(0, Qt::AscendingOrder);
    // FitFileColumns sizes the columns whenever the rows or the width change.
    lstFile->header()->setStretchLastSection(false);
    lstFile->header()->setSectionResizeMode(QHeaderView::Interactive);
    // A single shot of zero delay gathers requests: however often it is started within one turn of
    // the event loop, the columns are fitted once afterwards.
    FFitFiles.setSingleShot(true);
    FFitFiles.setInterval(0);
    connect(&FFitFiles, &QTimer::timeout, this, &TfrmExecScript::FitFileColumns);
    // Only the rows that come or change are measured: a folder of many files loads in batches.
    connect(FFileModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) { MeasureFiles(parent, first, last); });
    connect(FFileModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { MeasureFiles(from.parent(), from.row(), to.row()); });
    // The viewport and not the view is watched here, because its width is the room that
    // FitFileColumns shares out.
    lstFile->viewport()->installEventFilter(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(lblFolder);
    folderRow->addWidget(btnSelect);
    folderRow->addWidget(cmbFolder, 1);
    auto* fileLayout = new QVBoxLayout(pnlFile);
    fileLayout->setContentsMargins(2, 0, 2, 2);
    fileLayout->addLayout(folderRow);
    fileLayout->addWidget(lstFile, 1);

    txtLog = new TzqMemo(spl1);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setMinimumHeight(kMinPane);
    txtLog->setAcceptDrops(false);
    txtLog->viewport()->setAcceptDrops(false);
    // The log takes the height when the window grows; the pane with the two lists keeps its own.
    spl1->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(spl1, 1);
    resize(640, 480);

    mnuTool = new QMenu(QStringLiteral("执行脚本(&O)"), this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuTool->addAction(actExec);

    // The calls close a ring: files, script list, log, connection, folder box and back to the
    // files.
    setTabOrder(lstFile, lstScript);
    setTabOrder(lstScript, txtLog);
    setTabOrder(txtLog, cmbDBName);
    setTabOrder(cmbDBName, cmbFolder);
    setTabOrder(cmbFolder, lstFile);

    // Makes a slot without arguments out of a member function and runs it inside Guarded. Qt lets
    // a slot take fewer arguments than its signal, so the same form fits triggered(bool) and
    // itemDoubleClicked(item).
    const auto guarded = [this](void (TfrmExecScript::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(actExec, &QAction::triggered, this, guarded(&TfrmExecScript::actExecExecute));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actUp, &QAction::triggered, this, guarded(&TfrmExecScript::actUpExecute));
    connect(actDown, &QAction::triggered, this, guarded(&TfrmExecScript::actDownExecute));
    connect(actDelete, &QAction::triggered, this, guarded(&TfrmExecScript::actDeleteExecute));
    connect(actSelect, &QAction::triggered, this, guarded(&TfrmExecScript::actSelectExecute));
    connect(lstScript, &QListWidget::itemDoubleClicked, this, guarded(&TfrmExecScript::lstScriptDblClick));
    // The enabled state of the actions depends on the entry count as well as on the selection, so
    // inserts, removals and resets are followed too. Clearing the list arrives as a reset.
    connect(lstScript, &QListWidget::itemSelectionChanged, this, &TfrmExecScript::UpdateActions);
    connect(lstScript->model(), &QAbstractItemModel::rowsInserted, this, &TfrmExecScript::UpdateActions);
    connect(lstScript->model(), &QAbstractItemModel::rowsRemoved, this, &TfrmExecScript::UpdateActions);
    connect(lstScript->model(), &QAbstractItemModel::modelReset, this, &TfrmExecScript::UpdateActions);
    connect(lstFile, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { Guarded([&] { lstFileDblClick(index); }); });
    // Connected only after setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmExecScript::UpdateActions);
    connect(lstFile->header(), &QHeaderView::sectionClicked, this, [this](int column) { lstFileColumnClick(column); });
    // activated comes from the user's choice and not from setCurrentIndex, so SetFolder can refill
    // the box without calling itself again.
    connect(cmbFolder, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            SetFolder(cmbFolder->itemText(index));
    });
    connect(cmbFolder->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        Guarded([this] {
            // The text is copied first, because SetFolder(Folder()) rewrites the box to the folder
            // still shown. The message can then name what was typed.
            const QString path = cmbFolder->currentText();
            if (!SetFolder(path)) {
                SetFolder(Folder());
                MsgBox(QStringLiteral("找不到文件夹 [ %1 ]。").arg(path), MB_ICONWARNING);
            }
        });
    });
    connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, guarded(&TfrmExecScript::cmbDBNameChange));
    // The order of the list from the keyboard.
    actUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* a : {actUp, actDown}) {
        // With this context the keys work only while the widget that holds the action has the
        // focus. That is why the actions are also added to the script list, and Ctrl+Up elsewhere
        // is left alone.
        a->setShortcutContext(Qt::WidgetShortcut);
        lstScript->addAction(a);
    }
    lstScript->installEventFilter(this);
    lstFile->installEventFilter(this);
    // Back in the window, the file view shows the files as they are now.
    frmMain->OnChildWindowActivated(this, [this](QWidget* window) {
        if (window == this)
            RefreshFiles();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && frmMain->ActiveChildWindow() == this)
            RefreshFiles();
    });

    CreateTaskButton();
    ShowObjTypeIcon(11);
    Loaded();
    // The saved size is that of the window inside its frame, so the frame is set to the saved size
    // plus its own border. With a frame of 660x520 around 640x480 and a saved 800x600, the frame
    // becomes 820x640. Without saved settings FSavedSize is invalid and the frame is left as it
    // is.
    if (QWidget* frame = parentWidget(); frame && FSavedSize.isValid())
        SetChildFrameSize(frame, frame->size() + FSavedSize - size());
    SetFormMenu(mnuTool);

    ApplyControlFont(txtLog);
    txtLog->MakePlainLog();
    cmbDBName->Fill(AOwner);
    // Called directly so that owner and caption match the connection the box starts with.
    cmbDBNameChange();
    // The kept folder may be gone by now; SetFolder then returns false and the home folder is
    // shown instead.
    if (zqOption.ScrExecDir.isEmpty() || !SetFolder(zqOption.ScrExecDir))
        SetFolder(QDir::homePath());
    UpdateActions();
    lstFile->setFocus();
}

// Child widgets are deleted by the base destructors, after this class's own part has ended. A list
// that changes its rows or selection while it goes would otherwise still call UpdateActions.
TfrmExecScript::~TfrmExecScript()
{
    // The controls go one by one: none may tell the window of its end.
    lstScript->model()->disconnect(this);
    lstScript->disconnect(this);
    lstFile->selectionModel()->disconnect(this);
}

// The mark is kept in the entry itself, so it moves with it in the list. An entry that has not
// been run has no such data and reads as rmNone. RunScripts sets rmStarted when a file begins and
// rmFailed at its first error.
int TfrmExecScript::RunMark(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toInt() : rmNone;
}

// ---- Connection ----

void TfrmExecScript::cmbDBNameChange()
{
    // Without a session behind the chosen name, the former owner and caption stay.
    auto* form = qobject_cast<TzqSession*>(cmbDBName->Connection());
    if (!form)
        return;
    SetOwnerForm(form);
    ShowConnectionCaption(QStringLiteral("执行脚本 - "));
}

void TfrmExecScript::DBChange()
{
    // When Refill fails the window closes. Otherwise the owner is switched only if the box now
    // stands on another connection than before.
    if (!cmbDBName->Refill()) {
        close();
        return;
    }
    if (qobject_cast<TzqSession*>(cmbDBName->Connection()) != OwnerForm())
        cmbDBNameChange();
}

// ---- Script list ----

void TfrmExecScript::AddScripts(QStringList paths)
{
    // Only the new batch is sorted; it goes behind the entries already there, whose order may have
    // been set by hand. Dropping "b.sql" and "A.sql" adds "A.sql" first. The stable sort keeps the
    // given order of names that differ only in case.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    lstScript->addItems(paths);
}

void TfrmExecScript::actSelectExecute()
{
    QStringList paths;
    // Asking for column 0 gives one index per selected row, so a path is not added once for each
    // column.
    for (const QModelIndex& index : lstFile->selectionModel()->selectedRows(0))
        paths << FFileModel->filePath(index);
    AddScripts(paths);
}

void TfrmExecScript::actUpExecute()
{
    const QList<QListWidgetItem*> selected = lstScript->selectedItems();
    if (selected.size() != 1)
        return;
    const int row = lstScript->row(selected.first());
    if (row <= 0)
        return;
    // takeItem hands the entry over and insertItem gives it back, so the same object, with its run
    // mark, moves. Taking it out drops its selection, which is set again so that a repeated key
    // press goes on moving the same entry.
    QListWidgetItem* item = lstScript->takeItem(row);
    lstScript->insertItem(row - 1, item);
    lstScript->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
}

void TfrmExecScript::actDownExecute()
{
    const QList<QListWidgetItem*> selected = lstScript->selectedItems();
    if (selected.size() != 1)
        return;
    const int row = lstScript->row(selected.first());
    // The action is enabled for any single entry, so the end of the list has to be checked here.
    if (row + 1 >= lstScript->count())
        return;
    QListWidgetItem* item = lstScript->takeItem(row);
    lstScript->insertItem(row + 1, item);
    lstScript->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
}

void TfrmExecScript::actDeleteExecute()
{
    const QList<QListWidgetItem*> selected = lstScript->selectedItems();
    // The topmost selected row, found before the deletion changes the row numbers. With rows 2 and
    // 4 of six deleted, row 2 is selected again and holds the former row 3. With rows 4 and 5
    // deleted, four entries are left and the last one, row 3, is taken.
    int next = -1;
    for (QListWidgetItem* item : selected)
        next = next < 0 ? lstScript->row(item) : std::min(next, lstScript->row(item));
    // Deleting an item also takes it out of its QListWidget.
    qDeleteAll(selected);
    // The keyboard goes on where the entries were.
    if (lstScript->count() > 0 && next >= 0)
        lstScript->setCurrentRow(std::min(next, lstScript->count() - 1), QItemSelectionModel::ClearAndSelect);
}

void TfrmExecScript::lstScriptDblClick()
{
    // A refused file gets its message and the loop goes on with the next one. The path is made
    // absolute because a file URL needs a full path.
    for (QListWidgetItem* item : lstScript->selectedItems()) {
        const QString path = item->text();
        if (SafeToOpen(path))
            ShellOpen(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        else
            MsgBox(QStringLiteral("不能打开 [ %1 ]：只能打开不可执行的普通文件。").arg(path), MB_ICONWARNING);
    }
}

// Brings every action in line with the lists and FRunning. It only reads state and sets flags, so
// it can be called at any time the controls exist; SetFolder and both ends of a run call it
// besides the signals.
void TfrmExecScript::UpdateActions()
{
    const int selected = int(lstScript->selectedItems().size());
    actExec->setEnabled(lstScript->count() > 0 && !FRunning);
    actDelete->setEnabled(selected > 0);
    actUp->setEnabled(selected == 1);
    actDown->setEnabled(selected == 1);
    actSelect->setEnabled(lstFile->selectionModel()->hasSelection());
}

// ---- File view ----

bool TfrmExecScript::SetFolder(const QString& path)
{
    // The path is checked before anything changes, so a false result leaves the view, the box and
    // the selection as they were.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    // The model reads the folder in the background. Rows that arrive later come through
    // rowsInserted and are measured there.
    FFileModel->setRootPath(folder);
    lstFile->setRootIndex(FFileModel->index(folder));
    // Selected files of the former folder would stay selected out of sight, and actSelectExecute
    // would add them to the list.
    lstFile->selectionModel()->clear();
    // The widths start anew for each folder. MeasureFiles then takes the rows the model already
    // knows, which needs the new root index to be set. With no rows yet the last row is -1 and
    // nothing is measured, but the fit is still started, so the header captions get their room.
    FFileNeed.fill(0);
    MeasureFiles(lstFile->rootIndex(), 0, FFileModel->rowCount(lstFile->rootIndex()) - 1);
    // The folder and the folders above it, the top one first.
    QStringList chain;
    // For "/home/data/sql" the entries become "/", "/home", "/home/data" and "/home/data/sql", and
    // the last one is made current. The loop ends at the root or where cdUp fails.
    for (QDir dir(folder);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QSignalBlocker block(cmbFolder);
    cmbFolder->clear();
    cmbFolder->addItems(chain);
    cmbFolder->setCurrentIndex(int(chain.size()) - 1);
    UpdateActions();
    return true;
}

void TfrmExecScript::RefreshFiles()
{
    // The model sees files come and go, but not a file written over in place: read again, the
    // folder gives every file's size and date anew; the view keeps its place and selection.
    const QString folder = Folder();
    if (folder.isEmpty())
        return;
    // Setting the same root path again does nothing in QFileSystemModel, so the path is emptied
    // first to make the second call read the folder.
    FFileModel->setRootPath(QString());
    FFileModel->setRootPath(folder);
}

// The model's root path is the one record of the shown folder; no copy is kept that could differ
// from it.
QString TfrmExecScript::Folder() const
{
    return FFileModel->rootPath();
}

void TfrmExecScript::lstFileDblClick(const QModelIndex& index)
{
    if (index.isValid() && FFileModel->isDir(index)) {
        SetFolder(FFileModel->filePath(index));
        return;
    }
    // A double-click on a file adds the whole selection, not just the row under the mouse.
    if (lstFile->selectionModel()->hasSelection())
        actSelectExecute();
}

// Raises the needed width of each column to fit the given rows and asks for a new fit. Within a
// folder the needs only grow: after a need of 120, a batch that needs 90 leaves it at 120.
void TfrmExecScript::MeasureFiles(const QModelIndex& parent, int first, int last)
{
    // The model also reports rows of other folders it has loaded, such as the parents; their names
    // must not widen the columns.
    if (parent != lstFile->rootIndex())
        return;
    const QFontMetrics metrics = lstFile->fontMetrics();
    for (int column = 0; column < int(FFileNeed.size()); ++column) {
        // The widest text by the font; the size hint of its cell adds the icon and the margins.
        QModelIndex widest;
        int widestWidth = -1;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = FFileModel->index(row, column, parent);
            if (const int width = metrics.horizontalAdvance(index.data().toString()); width > widestWidth) {
                widest = index;
                widestWidth = width;
            }
        }
        if (widest.isValid())
            FFileNeed[size_t(column)] = std::max(FFileNeed[size_t(column)], lstFile->sizeHintForIndex(widest).width());
    }
    FFitFiles.start();
}

// Gives size, type and date what they need and the name the rest. With needs of 150, 60, 80 and
// 110 in a viewport of 500, the name gets 500 - 250 = 250. In one of 300 it would get 50, so it
// keeps its 150 and the view scrolls sideways.
void TfrmExecScript::FitFileColumns()
{
    QHeaderView* header = lstFile->header();
    std::array<int, 4> need{};
    for (int column = 0; column < int(need.size()); ++column)
        need[size_t(column)] = std::max(FFileNeed[size_t(column)], header->sectionSizeHint(column));
    header->resizeSection(0, std::max(need[0], lstFile->viewport()->width() - need[1] - need[2] - need[3]));
    for (int column = 1; column < int(need.size()); ++column)
        header->resizeSection(column, need[size_t(column)]);
}

void TfrmExecScript::lstFileColumnClick(int column)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column >= 0 && column < int(FSortDescending.size())) {
        // The stored direction is used first and then turned for the next click. The first click
        // on a column sorts ascending and the second descending, even if the second is made in
        // another script window. A column outside the array sorts ascending.
        order = FSortDescending[column] ? Qt::DescendingOrder : Qt::AscendingOrder;
        FSortDescending[column] = !FSortDescending[column];
    }
    lstFile->sortByColumn(column, order);
}

// ---- Drops, keys ----

void TfrmExecScript::dragEnterEvent(QDragEnterEvent* e)
{
    // An event that is not accepted refuses the drag. One local file among the URLs is enough to
    // take it; dropEvent leaves out the others.
    if (FRunning || !e->mimeData()->hasUrls())
        return;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) {
            e->acceptProposedAction();
            return;
        }
}

void TfrmExecScript::dropEvent(QDropEvent* e)
{
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // FRunning is asked again at the drop itself, as the drag was accepted earlier.
    if (paths.isEmpty() || FRunning)
        return;
    e->acceptProposedAction();
    AddScripts(paths);
}

// Handles resizes of the file view and the keys of both lists. Returning true consumes the key, so
// the list's own handling does not act on it as well.
bool TfrmExecScript::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstFile->viewport() && e->type() == QEvent::Resize)
        FFitFiles.start();
    if (e->type() != QEvent::KeyPress)
        return TzqForm::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    // The Enter key of the numeric pad carries KeypadModifier, so this one is ignored. Any other
    // modifier, as in Ctrl+Enter, makes the key not plain.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (watched == lstScript) {
        if (enter) {
            Guarded([this] { lstScriptDblClick(); });
            return true;
        }
        if (plain && key->key() == Qt::Key_Delete) {
            // The key goes through the action, which runs the guarded handler. It is consumed even
            // when nothing is selected.
            if (actDelete->isEnabled())
                actDelete->trigger();
            return true;
        }
    } else if (watched == lstFile) {
        // The Enter that ends a rename in place comes here from its editor, which has the focus
        // until the rename is done: the rename is all it does.
        if (const QWidget* focus = lstFile->window()->focusWidget();
            enter && focus && focus != lstFile && lstFile->isAncestorOf(focus))
            return true;
        if (enter) {
            // One folder opens, as a double-click does; anything else joins the list.
            const QModelIndexList rows = lstFile->selectionModel()->selectedRows(0);
            Guarded([&] {
                if (rows.size() == 1 && FFileModel->isDir(rows.first()))
                    SetFolder(FFileModel->filePath(rows.first()));
                else if (!rows.isEmpty())
                    actSelectExecute();
            });
            return true;
        }
        if (plain && key->key() == Qt::Key_Backspace) {
            QDir dir(Folder());
            // At the root cdUp fails and the folder stays, but the key is consumed all the same.
            if (dir.cdUp())
                SetFolder(dir.absolutePath());
            return true;
        }
    }
    return TzqForm::eventFilter(watched, e);
}

// ---- Settings ----

void TfrmExecScript::LoadFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kExecScriptKey, true))
        return;
    // The panes were kept with this size; a window that opens at another size keeps every pane
    // usable when it is fitted into the area.
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    resize(FSavedSize);
    // The panes share the splitters' room, less than the window's size: sizes that add up to
    // more are scaled down together, and the kept width shrank at every opening.
    layout()->activate();
    // The width is taken from the outer splitter, as the inner one spans it. With a height of 405
    // and a handle of 5, 400 is shared: a kept header of 150 leaves 250 for the log. A kept 390
    // would leave 10, so the log asks for kMinPane and the splitter fits the sum into its room.
    const int tall = spl1->height() - spl1->handleWidth();
    const int wide = spl1->width() - spl2->handleWidth();
    const int header = std::max(kMinPane, reg.GetInteger(QStringLiteral("HeaderHeight"), tall / 2));
    const int list = std::max(kMinPane, reg.GetInteger(QStringLiteral("ListWidth"), wide / 2));
    spl1->setSizes({header, std::max(kMinPane, tall - header)});
    spl2->setSizes({list, std::max(kMinPane, wide - list)});
}

void TfrmExecScript::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kExecScriptKey, true))
        return;
    // The frame holds the maximized or minimized state. In either case the method returns before
    // the first write, so the values of the last normal size remain.
    const QWidget* frame = parentWidget();
    // The panes are kept with the size they share, of a normal window only: a maximized list's
    // width would leave no room for the files in a normal window.
    if (frame && (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
    // An empty size list would give 0 here, and kMinPane is written instead.
    reg.WriteInteger(QStringLiteral("HeaderHeight"), std::max(kMinPane, spl1->sizes().value(0)));
    reg.WriteInteger(QStringLiteral("ListWidth"), std::max(kMinPane, spl2->sizes().value(0)));
}

bool TfrmExecScript::CloseQuery()
{
    // A run holds the window until its end message.
    if (FRunning)
        return false;
    // The base class still has its say when no run is active.
    return TzqForm::CloseQuery();
}

// ---- Running ----

void TfrmExecScript::actExecExecute()
{
    // The same condition as for the enabled action, checked again for calls that come another way.
    if (FRunning || lstScript->count() == 0)
        return;
    // The dialog writes to these locals. Both are stored whatever the answer, so a changed check
    // box is kept even after No. RunScripts reads the options from zqOption, so they must be
    // stored before it starts.
    bool compDel = zqOption.ScriptCompDel;
    bool errStop = zqOption.ScriptErrStop;
    const int answer = MsgDlgChecks(QStringLiteral("运行脚本吗？"), MB_ICONQUESTION | MB_YESNO,
                                    {{QStringLiteral("将正确完成的SCRIPT从列表中删除"), &compDel},
                                     {QStringLiteral("在错误发生时中断处理"), &errStop}});
    zqOption.ScriptCompDel = compDel;
    zqOption.ScriptErrStop = errStop;
    if (answer != IDYES)
        return;
    RunScripts();
}

void TfrmExecScript::AddLog(const QStringList& lines)
{
    txtLog->AppendLines(lines);
}

void TfrmExecScript::LogError(const QStringList& statement, const QString& message)
{
    // The row is taken before the caption is added, as the last line lies further down afterwards.
    const int row = txtLog->lines() - 1;
    AddLog({QStringLiteral("《错误》")});
    txtLog->SetRowMarks(row, kErrorMark);
    // The pair "\r\n" comes first among the choices, so it counts as one break: "a\r\nb" gives two
    // lines, not three with an empty one between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    AddLog(statement + message.split(lineBreak));
    txtLog->setFocus();
}

// Tells whether the run should stop, because the wait was cancelled or Esc was pressed, and on the
// way shows the progress. The numbers shown are files, not statements.
bool TfrmExecScript::Interrupted(int done, int total)
{
    if (FWait && FWait->Cancelled())
        return true;
    // The log paints with the status bar: each paint costs as much as a statement or more.
    if (!FShown.isValid() || FShown.elapsed() >= kShowMs) {
        txtLog->setUpdatesEnabled(true);
        frmMain->SetLoopMessage(done, total);
        FShown.start();
    } else if (txtLog->updatesEnabled()) {
        // Between two paints the log takes lines without drawing them. The next due call, or the
        // end of the run, turns drawing on again.
        txtLog->setUpdatesEnabled(false);
    }
    return EscPressed();
}

// Runs the list from top to bottom, then clears finished entries, tells the result and keeps the
// folder. The end value steers it: reDone lets the loops go on, while reInterrupted and reStopped
// leave them.
void TfrmExecScript::RunScripts()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        throw EzqError(QStringLiteral("连接已经关闭。"));
    const int total = lstScript->count();
    // The entries are held by pointer, so the removal after the run finds them whatever row they
    // are in by then.
    std::vector<QListWidgetItem*> items;
    for (int i = 0; i < total; ++i)
        items.push_back(lstScript->item(i));
    // Per entry: its file ran to its end without an error in this run.
    std::vector<char> clean(size_t(total), 0);
    TRunEnd end = reDone;

    FRunning = true;
    FErrorCount = 0;
    UpdateActions();
    {
        // Puts the window back in order however the block is left, also when ExecScriptStatement
        // lets an EAbort through. FWait points to a local of this block, so it must not be kept
        // beyond it.
        struct Running {
            TfrmExecScript* w;
            ~Running()
            {
                w->FRunning = false;
                w->FWait = nullptr;
                w->FShown.invalidate();
                w->txtLog->setUpdatesEnabled(true);
                w->UpdateActions();
            }
        } running{this};
        TWaitCursor cursor(Qt::BusyCursor);
        // Read-only is lifted just for the clearing. The row marks go too, or error marks of the
        // last run could stay in the new log.
        txtLog->setReadOnly(false);
        txtLog->clear();
        txtLog->markerDeleteAll();
        txtLog->setReadOnly(true);
        TzqDbWait wait(owner->dbsMain);
        FWait = &wait;
        for (int i = 0; i < total && end == reDone; ++i) {
            QListWidgetItem* item = items[size_t(i)];
            const QString path = item->text();
            // Replaces the mark of an earlier run, so that the choice made after this run sees
            // this result.
            item->setData(Qt::UserRole, rmStarted);
            AddLog({QString(), QStringLiteral("执行脚本 [ ") + path + QStringLiteral(" ]")});
            txtLog->setFocus();
            bool fileClean = true;
            // Counts the error, marks the entry once and decides how far it reaches. A cancelled
            // statement interrupts the run and a lost connection stops it whatever the options
            // say; other errors stop it only with ScriptErrStop, and otherwise the next statement
            // follows.
            const auto failed = [&](TStatementResult result) {
                ++FErrorCount;
                if (fileClean)
                    item->setData(Qt::UserRole, rmFailed);
                fileClean = false;
                if (result == srCancelled)
                    end = reInterrupted;
                else if (result == srLost || zqOption.ScriptErrStop)
                    end = reStopped;
            };
            // A file that is gone, unreadable or changed while it ran is an error of the run: what
            // is left of it does not run.
            const auto fileFailed = [&](const EzqError& e) {
                LogError({}, ErrorText(e));
                failed(srFailed);
            };
            std::unique_ptr<TScriptFile> script;
            try {
                script = std::make_unique<TScriptFile>(path, GetTextEncoding());
            } catch (const EzqError& e) {
                fileFailed(e);
                // Goes on with the next file, unless the error has already set end, which the loop
                // condition checks.
                continue;
            }
            // The splitter fetches its text through this function piece by piece, so the script
            // object must live longer than it; the order of the two declarations sees to that.
            TScriptSplitter split([&](QString& piece) { return script->NextPiece(piece); });
            while (!split.AtEnd()) {
                if (split.HasLine() && Interrupted(i, total)) {
                    // Set here directly and not through failed(): an interruption between
                    // statements is no error and is not counted.
                    end = reInterrupted;
                    break;
                }
                bool completed = false;
                try {
                    completed = split.Step();
                } catch (const EzqError& e) {
                    fileFailed(e);
                    break;
                }
                // Not every step completes a statement, and an empty one is not sent to the
                // database.
                if (!completed || split.Statement().isEmpty())
                    continue;
                const TStatementResult result = ExecScriptStatement(split.Statement());
                if (result == srDone)
                    continue;
                failed(result);
                if (end != reDone)
                    break;
            }
            // A file left by an interruption or a stop has end set, and one with a failed
            // statement or read has fileClean false, so neither counts as clean.
            if (end == reDone && fileClean)
                clean[size_t(i)] = 1;
        }
    }

    frmMain->SetDefMessage();
    const bool compDel = zqOption.ScriptCompDel;
    const QString errors = QStringLiteral("\n(发生了 %1个错误)").arg(FErrorCount);
    QString message;
    // Only files that ran to their end without an error leave the list when the run was
    // interrupted; after a run through the list, those that started and never failed.
    const auto removeWhere = [&](auto remove) {
        // Deleting an item takes it out of the list. The index is the entry's place in this run,
        // the same as in items and clean.
        for (int i = total - 1; i >= 0; --i)
            if (remove(i))
                delete items[size_t(i)];
    };
    if (end == reInterrupted) {
        // If the first of three files is done and the second is interrupted, only the first one
        // leaves the list.
        if (compDel)
            removeWhere([&](int i) { return clean[size_t(i)] != 0; });
        message = QStringLiteral("脚本的执行被中断了。") + (FErrorCount > 0 ? errors : QString());
    } else if (FErrorCount > 0) {
        // With errors not stopping the run, and the second of three files failing, the first and
        // third leave and the second stays to be run again.
        if (compDel)
            removeWhere([&](int i) { return RunMark(items[size_t(i)]) == rmStarted; });
        message = QStringLiteral("脚本的执行结束了。") + errors;
    } else {
        if (compDel)
            lstScript->clear();
        message = QStringLiteral("脚本运行已结束。");
    }
    MsgBox(message, MB_ICONINFORMATION);
    // Kept after a run, so the next window opens in this folder.
    zqOption.ScrExecDir = Folder();
    // Abort comes last, when the list, the message and the folder have been dealt with.
    if (end == reStopped)
        Abort();
}

// Executes one statement and logs its outcome. An empty message stands for success; any other text
// is logged with the statement as an error, and the result tells RunScripts whether it was a
// cancel, a lost connection or an ordinary failure.
TfrmExecScript::TStatementResult TfrmExecScript::ExecScriptStatement(const QList<QStringView>& statement)
{
    QString message;
    bool cancelled = false;
    try {
        qryExec->Close();
        // ":NEW" in a trigger body is text, no parameter.
        qryExec->ResourceOptions.ParamCreate = false;
        // Parameters left from the statement before must not be applied to this one.
        qryExec->Params().Clear();
        qryExec->SetSQL(JoinLines(statement));
        // Prepared first, because the command kind is asked next and a statement that returns rows
        // must not be executed. It becomes an error of the script instead.
        qryExec->Prepare();
        if (ReturnsRows(qryExec->CommandKind()))
            message = QStringLiteral("SELECT 语句不作为处理对象。");
        else
            qryExec->ExecSQL();
    } catch (const EAbort&) {
        // Passed on before the general handler below can log it as an error of the statement.
        throw;
    } catch (const std::exception& e) {
        message = ErrorText(e);
        // Asked as soon as the statement fails, to tell a cancel by the user from an error of the
        // database.
        cancelled = FWait && FWait->Cancelled();
    }
    if (message.isEmpty()) {
        AddLog({QStringLiteral("《正常结束》")});
        txtLog->setFocus();
        return srDone;
    }

    QStringList lines;
    lines.reserve(statement.size());
    for (QStringView line : statement)
        lines << line.toString();
    // Masked before it is shortened, so that the masking sees the whole statement.
    lines = MaskPasswords(lines);
    // Up to four lines are logged in full. Of ten lines the first three and the tenth remain, with
    // a note in place of the six between them.
    if (lines.size() > 4)
        lines = QStringList{lines[0], lines[1], lines[2], QStringLiteral("  -- (中间省略) --"), lines.last()};
    LogError(lines, MaskPasswords(message));
    // The cancel is checked before the connection, so a cancel that also ends the connection still
    // counts as an interruption.
    if (cancelled)
        return srCancelled;
    // An owner that is gone or no longer connected means the following statements could not run
    // either, so the run ends whatever ScriptErrStop says.
    if (TzqSession* owner = OwnerForm(); !owner || !owner->dbsMain.Connected())
        return srLost;
    return srFailed;
}

#include "moc_fexecscr.cpp"
