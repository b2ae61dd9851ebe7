#include "objects/fobject.h"

#include "app/zqhhelp.h"
#include "app/zqdbwait.h"

#include "objects/fproject.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqreg.h"
#include "app/zqapplication.h"
#include "app/zqplacement.h"
#include "core/zqsub.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "controls/zqeditcmd.h"
#include "app/zqdispatch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtNumeric>
#include <cmath>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kLayoutKey = kRegRoot + QStringLiteral("\\GUI\\OBJECT");
const int kConnectionImage = 94;

// Rows per round trip of the object list after its first rowset: a schema of many objects comes
// in few calls.
const int kObjectListRowset = 1000;

QList<int> ColumnWidths(const TzqListView& list)
{
    QList<int> widths;
    for (int i = 0; i < list.ColumnCount(); ++i)
        widths << list.Column(i).Width;
    return widths;
}

// The object list: captions can be edited only where a rename is allowed.
class TObjectListView : public TzqListView {
public:
    std::function<bool(int row)> CanEdit;
    std::function<QString()> ConnectionText;

protected:
    // The selected objects leave as our own kind of data, which the workspace pane takes.
    void startDrag(Qt::DropActions supportedActions) override
    {
        QList<TzqListItem> items;
        for (int row : SelectedRows())
            items << Item(row);
        if (items.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(ObjectsMimeData(ConnectionText(), items));
        drag->exec(supportedActions & Qt::CopyAction ? Qt::CopyAction : supportedActions);
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (trigger != NoEditTriggers && index.isValid() && CanEdit && !CanEdit(index.row()))
            return false;
        // F2 edits the caption whichever cell of the row is current.
        return TzqListView::edit(trigger == EditKeyPressed ? index.siblingAtColumn(0) : index, trigger, event);
    }
};

// The object list's cells: the fragmentation ratio as a bar, and without the option RowSelect
// only the caption shows the selection.
class TObjectListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<int()> FragmentColumn; // -1 none
    std::function<void()> RatioUnreadable; // a ratio that is not a number: no chart can be drawn
    mutable bool RatioReported = false;    // its message is on its way

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        if (!zqOption.RowSelect && index.column() > 0)
            opt.state &= ~QStyle::State_Selected;
        if (index.column() != FragmentColumn()) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        const double ratio = StrToFloatOrDefault(index.data().toString(), qQNaN());
        if (std::isnan(ratio)) {
            QStyledItemDelegate::paint(painter, opt, index);
            if (!RatioReported) {
                RatioReported = true;
                RatioUnreadable();
            }
            return;
        }
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text));
        painter->setFont(opt.font);
        DrawFragmentRatio(*painter, opt.rect, ratio, zqOption.IdxRebuild);
        painter->restore();
    }
};

// The find box's letter case: upper case unless the option UseLowerName is on.
class TCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    bool Upper = true;
    State validate(QString& input, int&) const override
    {
        if (Upper)
            input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

namespace {

// The Edit menu on the object list: copy and paste are those of objects.
class TObjectListCommands : public TEditCommands {
public:
    explicit TObjectListCommands(TfrmObject* window) : w_(window) {}
    bool ReadOnly() const override { return true; }
    void Copy() override { run(QStringLiteral("actCopy")); }
    void Paste() override { run(QStringLiteral("actPaste")); }
    bool CanPaste() const override { return w_->Action(QStringLiteral("actPaste"))->isEnabled(); }
    void SelectAll() override { w_->lstObject->selectAll(); }

private:
    void run(const QString& name)
    {
        if (QAction* a = w_->Action(name); a->isEnabled())
            a->trigger();
    }
    TfrmObject* w_;
};

} // namespace

TfrmObject::TfrmObject(const QString& SID, const QString& UserID, const QString& Password, int Mode)
    : FSession(std::make_unique<TzqSession>()), qryObject(&FSession->dbsMain)
{
    setObjectName(QStringLiteral("frmObject"));
    SetHelpContext(this, 10100);
    TWaitCursor wait(kSQLWait);
    struct RestoreStatus {
        ~RestoreStatus()
        {
            // A failed logon leaves no connecting text behind.
            frmMain->ShowStatusText(2, QString());
            frmMain->SetDefMessage();
        }
    } restoreStatus;
    frmMain->ShowStatusText(2, QStringLiteral("数据库连接中．．．"));
    setWindowTitle(QStringLiteral("对象列表 - ") + UserID + QStringLiteral(" @ ") + SID);
    setWindowIcon(frmMain->imgMain.value(kConnectionImage));

    CreateControls();
    CreateActions();
    SetShortCut();
    SetCommandList();
    SetReportList();
    SetEditCommands(lstObject, std::make_shared<TObjectListCommands>(this));
    if (QAction* list = frmMain->findChild<QAction*>(QStringLiteral("mnuDispList")); list && list->isChecked())
        lstObject->SetViewStyle(vsList);

    // The main session. A failure here leaves the constructor, and with it every trace of the window.
    const QString user = FSession->Logon(SID, UserID, Password, Mode);
    FSession->SetView(this);

    // The window joins the main window.
    FSub = frmMain->AddChildWindow(this);
    FSub->setAttribute(Qt::WA_DeleteOnClose);
    FSub->resize(720, 460);
    frmMain->OnChildWindowActivated(this, [this](QWidget* window) {
        // No active window (a dialog in front) keeps the menu; another window takes it away.
        if (window == this)
            Guarded([this] { FormActivate(); });
        else if (window)
            FormDeactivate();
    });
    // A second logon of the same user to the same database is told apart by its entry's number.
    frmMain->AddConnection(FSession.get());
    setWindowTitle(windowTitle() + FSession->DisplaySuffix());
    FSub->show();
    frmMain->cmbDBNameChange();
    SendToChildWindows(WM_DBCHANGE);

    (zqOption.TreeSort == 1 ? btnTree2 : btnTree1)->setChecked(true);
    {
        TzqRegistry reg;
        if (reg.OpenKey(ObjectTreeKey(), false))
            Disp = reg.GetInteger(QStringLiteral("Disp"), 0);
    }
    cmbTree->setCurrentIndex(std::clamp(Disp, 0, 2));
    // The window stands by now: a failing user list leaves it with an empty tree, not half built.
    Guarded([this] { ShowTree(); });

    btnLevel0->setChecked(zqOption.ShowLevel0);
    btnLevel1->setChecked(zqOption.ShowLevel1);
    LoadWindowState();
    pnlFind->setVisible(zqOption.Find);
    actShowFragmentUpdate();
    Action(QStringLiteral("actShowFragment"))->setChecked(zqOption.ShowFragment);
    QStringList history;
    LoadWhereHistory(QStringLiteral("%"), QStringLiteral("%"), history);
    cmbFind->addItems(history);
    cmbFind->setCurrentIndex(-1);

    QString caption = user + QLatin1Char('@') + SID;
    if (caption.size() > 12)
        caption = caption.left(10) + QChar(0x2026);
    FTaskButton = frmMain->AddTaskButton(this, caption + FSession->DisplaySuffix());
    FTaskButton->setIcon(windowIcon());
    // Within the area, however small the main window is: nothing is cut off. The main window
    // lays out the new task button first.
    QTimer::singleShot(0, this, [this] {
        if (FSub && frmMain)
            frmMain->FitIntoArea(FSub);
    });
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        if (FTaskButton)
            FTaskButton->setText(title);
    });
    FormActivate();
    lstTree->setFocus();
    frmMain->ShowWorkSpace(nullptr);
}

TfrmObject::~TfrmObject()
{
    // Freed without a close (a teardown frees one whose windows would not close): nothing may
    // keep it or its sessions once they are gone.
    if (FSub && frmMain) {
        FreeOwnedWindows();
        LeaveMainWindow();
    }
}

QString TfrmObject::ObjectTreeKey() const
{
    return kRegRoot + QStringLiteral("\\OBJECTTREE\\") + RegKeyName(FSession->dbsMain.Params().Values(QStringLiteral("Database")));
}

void TfrmObject::SendToChildWindows(QEvent::Type type)
{
    for (QWidget* child : frmMain->ChildWindows()) {
        QEvent e(type);
        QCoreApplication::sendEvent(child, &e);
    }
}

void TfrmObject::FormActivate()
{
    frmMain->SelectConnection(FSession.get());
    if (FTaskButton)
        FTaskButton->setChecked(true);
    frmMain->MergeChildMenu(mnuObject, true);
    mnuObjectClick();
    // The object counts, not what the window before it left in the status bar.
    frmMain->SetDefMessage();
}

void TfrmObject::FormDeactivate()
{
    frmMain->MergeChildMenu(mnuObject, false);
}

void TfrmObject::LoadWindowState()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    if (frmMain->ChildWindows().size() == 1 && reg.GetInteger(QStringLiteral("WindowState"), 0) == 2)
        FSub->showMaximized();
    if (!FSub->isMaximized())
        LoadPlacement(FSub, reg, ppSize);
    const int treeWidth = std::max(reg.GetInteger(QStringLiteral("TreeWidth"), pnlTree->width()), pnlTree->minimumWidth());
    const QList<int> sizes = spl1->sizes();
    spl1->setSizes({treeWidth, std::max(sizes.value(0) + sizes.value(1) - treeWidth, 1)});
}

void TfrmObject::SaveWindowState()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    SavePlacement(FSub, reg, ppState | ppSize);
    reg.WriteInteger(QStringLiteral("TreeWidth"), pnlTree->width());
}

bool TfrmObject::CloseQuery()
{
    // A tree move still waiting for its list must not query while the questions are open; it
    // runs when the window stays.
    auto stays = qScopeGuard([this, pending = FTreeChangeTimer->isActive()] {
        if (pending)
            FTreeChangeTimer->start();
    });
    FTreeChangeTimer->stop();
    const QList<QWidget*> children = frmMain->ChildWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* form = qobject_cast<TzqForm*>(*it); form && form->OwnerForm() == FSession.get() && !form->CloseQuery())
            return false;
    // Whatever ran on the sessions, the server knows whether a transaction is open.
    QStringList unanswered;
    const QList<TADConnection*> open = FSession->OpenTransactions(unanswered);
    if (!unanswered.isEmpty()) {
        frmMain->ShowChildWindow(this);
        MsgBox(QStringLiteral("无法确认数据库 [ %1 ] 是否有尚未提交的数据变更：\r\n%2\r\n断开连接时不提交任何变更。")
                   .arg(FSession->DisplayText(), unanswered.join(QStringLiteral("\r\n"))),
               MB_ICONWARNING);
    }
    if (!open.isEmpty()) {
        frmMain->ShowChildWindow(this);
        const int answer = MsgBox(QStringLiteral("数据库 [ %1 ] 有尚未提交的数据变更。\r\n"
                                                 "提交吗？（是：提交，否：回滚，取消：不断开连接）")
                                      .arg(FSession->DisplayText()),
                                  MB_ICONQUESTION | MB_YESNOCANCEL | MB_DEFBUTTON3);
        if (answer != IDYES && answer != IDNO)
            return false;
        // No is carried out by the sessions' end, which rolls back: a close given up later (another
        // window refusing) keeps the work.
        if (answer == IDYES)
            for (TADConnection* db : open)
                DbWait(*db, [db] { db->Commit(); });
    }
    stays.dismiss();
    return true;
}

void TfrmObject::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    Guarded([&] { canClose = CloseQuery(); });
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmObject::FormClose()
{
    // A closed window lists nothing more.
    FTreeChangeAttached = false;
    FTreeChangeTimer->stop();
    frmMain->ShowStatusText(2, QString());
    FormDeactivate();
    SaveWindowState();
    if (lstObject->ColumnCount() > 0)
        SaveColumnWidths(FViewType, ColumnWidths(*lstObject));
    {
        TzqRegistry reg;
        if (reg.OpenKey(ObjectTreeKey(), true))
            reg.WriteInteger(QStringLiteral("Disp"), Disp);
    }

    // The copied objects were read through one of the connections: any closing forgets them.
    CopyObjects().clear();

    // The windows of this connection have agreed to close.
    FreeOwnedWindows();
    FSession->Logoff();
    LeaveMainWindow();
}

void TfrmObject::FreeOwnedWindows()
{
    // They go before the sessions they use.
    for (QWidget* child : frmMain->ChildWindows())
        if (auto* form = qobject_cast<TzqForm*>(child); form && form->OwnerForm() == FSession.get())
            delete form->parentWidget();
}

void TfrmObject::LeaveMainWindow()
{
    if (frmMain->RemoveConnection(FSession.get()))
        frmMain->cmbDBNameChange();

    // The window leaves the main window at once; its frame goes when control returns to the event
    // loop.
    delete FTaskButton;
    FTaskButton = nullptr;
    FSub->hide();
    frmMain->RemoveChildWindow(FSub);
    FSub->deleteLater();
    FSub = nullptr;
    SendToChildWindows(WM_DBCHANGE);
    frmMain->ShowWorkSpace(this);
}

// ---- SQL helpers ----

void TfrmObject::CreateControls()
{
    const QList<QIcon>& images = frmMain->imgMain;
    pnlTree = new QWidget;
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    pnlTree->setMinimumWidth(30);
    auto* treeLayout = new QVBoxLayout(pnlTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    pnlTool = new QToolBar(pnlTree);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    // The pictures are drawn at the size the buttons show, as on the main window's bars.
    pnlTool->setIconSize(QSize(24, 24));
    auto toolAction = [&](const char* name, int image, const QString& hint) {
        QAction* a = pnlTool->addAction(images.value(image), hint);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setCheckable(true);
        return a;
    };
    btnTree1 = toolAction("btnTree1", 75, QStringLiteral("用户→对象显示"));
    btnTree2 = toolAction("btnTree2", 76, QStringLiteral("对象→用户显示"));
    auto* treeModes = new QActionGroup(this);
    treeModes->addAction(btnTree1);
    treeModes->addAction(btnTree2);
    pnlTool->addSeparator();
    btnLevel0 = toolAction("btnLevel0", 94, QStringLiteral("选择数据库时显示对象列表。"));
    btnLevel1 = toolAction("btnLevel1", 95, zqOption.TreeSort == 1 ? QStringLiteral("在选择对象类型时，显示对象一览表。")
                                                                   : QStringLiteral("在选择用户时，显示对象一览表"));
    // The user filter on a row of its own, so that a narrow tree panel still shows it.
    auto* filterRow = new QWidget(pnlTree);
    auto* filterLayout = new QHBoxLayout(filterRow);
    filterLayout->setContentsMargins(4, 2, 4, 2);
    auto* lblTree = new QLabel(QStringLiteral("显示"), filterRow);
    cmbTree = new QComboBox(filterRow);
    cmbTree->setObjectName(QStringLiteral("cmbTree"));
    cmbTree->addItems({QStringLiteral("所有用户"), QStringLiteral("登录用户"), QStringLiteral("设定")});
    lblTree->setBuddy(cmbTree);
    filterLayout->addWidget(lblTree);
    filterLayout->addWidget(cmbTree, 1);
    connect(btnTree1, &QAction::triggered, this, [this] { Guarded([this] { btnTreeClick(); }); });
    connect(btnTree2, &QAction::triggered, this, [this] { Guarded([this] { btnTreeClick(); }); });
    // The list follows at the next node selection.
    connect(btnLevel0, &QAction::toggled, this, [](bool down) { zqOption.ShowLevel0 = down; });
    connect(btnLevel1, &QAction::toggled, this, [](bool down) { zqOption.ShowLevel1 = down; });
    connect(cmbTree, &QComboBox::activated, this, [this](int index) { Guarded([&] { cmbTreeChange(index); }); });

    lstTree = new QTreeWidget(pnlTree);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setHeaderHidden(true);
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    treeLayout->addWidget(pnlTool);
    treeLayout->addWidget(filterRow);
    treeLayout->addWidget(lstTree);
    // Selection changes reach the list after a short pause, so that moving through the tree with
    // the keyboard does not query every node on the way.
    FTreeChangeTimer = new QTimer(this);
    FTreeChangeTimer->setObjectName(QStringLiteral("tmrTreeChange"));
    FTreeChangeTimer->setSingleShot(true);
    FTreeChangeTimer->setInterval(50);
    connect(FTreeChangeTimer, &QTimer::timeout, this, [this] {
        // A tree that gains the focus with no current node makes its first node current without
        // selecting it: that is no choice of the user's and lists nothing. (A click makes its node
        // current before it selects it, so this is asked only once the pause is over.)
        if (QTreeWidgetItem* current = lstTree->currentItem(); current && !current->isSelected())
            return;
        Guarded([this] { lstTreeChange(); });
    });
    auto treeChanged = [this] {
        if (FTreeChangeAttached)
            FTreeChangeTimer->start();
    };
    connect(lstTree, &QTreeWidget::currentItemChanged, this, treeChanged);
    // Space selects the current node without moving: the selection counts as much as a move.
    connect(lstTree, &QTreeWidget::itemSelectionChanged, this, treeChanged);
    connect(lstTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = lstTree->itemAt(pos))
            lstTree->setCurrentItem(item);
        else if (lstTree->currentItem())
            lstTree->scrollToItem(lstTree->currentItem());
        Guarded([this] { popTreePopup(); });
        const QRect r = lstTree->visualItemRect(lstTree->currentItem());
        popTree->popup(lstTree->viewport()->mapToGlobal(lstTree->itemAt(pos) ? pos : r.bottomLeft()));
    });

    pnlObject = new QWidget;
    pnlObject->setObjectName(QStringLiteral("pnlObject"));
    auto* objectLayout = new QVBoxLayout(pnlObject);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    objectLayout->setSpacing(0);
    pnlFind = new QToolBar(pnlObject);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setIconSize(QSize(16, 16));
    btnWhere = new QToolButton(pnlFind);
    btnWhere->setObjectName(QStringLiteral("btnWhere"));
    btnWhere->setIcon(images.value(23));
    btnWhere->setText(QStringLiteral("查找对象名"));
    btnWhere->setToolTip(QStringLiteral("查找对象名"));
    connect(btnWhere, &QToolButton::clicked, this, [this] { Guarded([this] { ShowObject(false); }); });
    pnlFind->addWidget(btnWhere);
    btnGrep = new QToolButton(pnlFind);
    btnGrep->setObjectName(QStringLiteral("btnGrep"));
    pnlFind->addWidget(btnGrep);
    cmbFind = new QComboBox(pnlFind);
    cmbFind->setObjectName(QStringLiteral("cmbFind"));
    cmbFind->setEditable(true);
    cmbFind->setInsertPolicy(QComboBox::NoInsert);
    cmbFind->setMaxVisibleItems(20);
    cmbFind->setMinimumWidth(160);
    cmbFind->setValidator(new TCaseValidator(cmbFind));
    cmbFind->installEventFilter(this);
    connect(cmbFind->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guarded([this] { ShowObject(false); }); });
    pnlFind->addWidget(cmbFind);
    btnShowFragment = new QToolButton(pnlFind);
    btnShowFragment->setObjectName(QStringLiteral("btnShowFragment"));
    pnlFind->addWidget(btnShowFragment);

    auto* list = new TObjectListView;
    list->ConnectionText = [this] { return FSession->ConnectionText(); };
    list->CanEdit = [this](int row) { return CanRenameObject(lstObject->Item(row), FSession->dbsMain.Params().Values(QStringLiteral("User_Name"))); };
    lstObject = list;
    lstObject->setParent(pnlObject);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->SetMultiSelect(true);
    lstObject->SetImages(images);
    lstObject->setDragEnabled(true);
    lstObject->setAcceptDrops(false);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* delegate = new TObjectListDelegate(lstObject);
    delegate->FragmentColumn = [this] {
        return Action(QStringLiteral("actShowFragment"))->isEnabled() && btnShowFragment->isChecked()
            ? FLayout.FragmentColumn()
            : -1;
    };
    // Said once, after the paint: the fragmentation columns go off and the window is read again.
    delegate->RatioUnreadable = [this, delegate] {
        QTimer::singleShot(0, this, [this, delegate] {
            MsgBox(QStringLiteral("由于包含有使用中的索引，无法显示图表。"), MB_ICONWARNING);
            Action(QStringLiteral("actShowFragment"))->setChecked(false);
            delegate->RatioReported = false;
            frmMain->mnuReloadClick();
        });
    };
    lstObject->setItemDelegate(delegate);
    lstObject->installEventFilter(this);
    connect(lstObject, &QAbstractItemView::activated, this, [this] { Guarded([this] { actOpenExecute(); }); });
    connect(lstObject, &QAbstractItemView::clicked, this, [this] { Guarded([this] { mnuObjectClick(); }); });
    connect(lstObject->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (FListChangeAttached)
            lstObjectChange();
    });
    connect(lstObject, &TzqListView::OnEdited, this, [this](int row, QString& text) { lstObjectEdited(row, text); });
    connect(lstObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        Guarded([this] { mnuObjectClick(); });
        const QModelIndex current = lstObject->currentIndex();
        const QPoint at = lstObject->indexAt(pos).isValid() || !current.isValid()
            ? pos
            : lstObject->visualRect(current).bottomLeft();
        mnuObject->popup(lstObject->viewport()->mapToGlobal(at));
    });
    objectLayout->addWidget(pnlFind);
    objectLayout->addWidget(lstObject);
    FListChangeAttached = true;

    spl1 = new QSplitter(this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    spl1->addWidget(pnlTree);
    spl1->addWidget(pnlObject);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({259, 500});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);

    setTabOrder(cmbTree, lstTree);
    setTabOrder(lstTree, cmbFind);
    setTabOrder(cmbFind, lstObject);
}

QAction* TfrmObject::NewAction(const char* name, const QString& caption, int image)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (image >= 0)
        a->setIcon(frmMain->imgMain.value(image));
    a->setEnabled(false);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    FActions.insert(a->objectName(), a);
    return a;
}

void TfrmObject::OnExecute(QAction* action, std::function<void()> handler)
{
    action->setProperty("zqRuns", true);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { Guarded(handler); });
}

QAction* TfrmObject::Action(const QString& name) const
{
    return FActions.value(name);
}

void TfrmObject::CreateActions()
{
    static const char* const newCaptions[] = {
        "表(&T)",       "索引(&I)",       "视图(&V)",     "JAVA代码(&J)", "JAVA类(&C)",       "JAVARESOURCE(&R)",
        "存储过程(&P)", "存储函数(&F)",   "存储包(&K)",   "存储包本体(&B)", "类型(&O)",        "类型本体(&Y)",
        "触发器(&G)",   "序列(&Q)",       "聚簇(&U)",     "同义词(&S)",   "物化视图(&M)",     "物化视图日志(&L)",
        "刷新组(&E)",   "数据库链接(&D)", "库(&A)",       "制约(&N)"};

    mnuObject = new QMenu(QStringLiteral("对象列表(&O)"), this);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    auto addMenu = [this](QMenu* parent, const char* name, const QString& title) {
        QMenu* menu = parent->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        menu->menuAction()->setProperty("zqRuns", true);
        FActions.insert(QLatin1String(name), menu->menuAction());
        return menu;
    };
    QMenu* mnuNew1 = addMenu(mnuObject, "mnuNew1", QStringLiteral("新建(&N)"));
    for (int code = 45; code <= 66; ++code) {
        QAction* a = NewAction(NewActionName(code).toLatin1().constData(), QString::fromUtf8(newCaptions[code - 45]), code);
        a->setData(code);
        OnExecute(a, [this, a] { actNewExecute(a->data().toInt()); });
        mnuNew1->addAction(a);
    }
    QAction* actNew = NewAction("actNew", QStringLiteral("新建(&N)"));
    OnExecute(actNew, [this, actNew] { actNewExecute(actNew->data().toInt()); });
    // Copy and paste show the main window's edit keys, which reach them through the list's edit
    // commands: a key bound twice where both are live would run neither.
    QAction* actCopy = NewAction("actCopy", QStringLiteral("拷贝(&C)"), 21);
    QAction* actPaste = NewAction("actPaste", QStringLiteral("粘贴(&V)"), 22);
    removeAction(actCopy);
    removeAction(actPaste);
    // Delete acts in the object list only, not in the tree or the find box.
    QAction* actDelete = NewAction("actDelete", QStringLiteral("删除(&D)"), 41);
    removeAction(actDelete);
    actDelete->setShortcutContext(Qt::WidgetShortcut);
    lstObject->addAction(actDelete);
    mnuObject->addActions({actNew, actCopy, actPaste, actDelete});
    mnuObject->addSeparator();
    mnuObject->addActions({NewAction("actOpenDefine", QStringLiteral("打开定义信息"), 17),
                           NewAction("actOpenData", QStringLiteral("打开数据")),
                           NewAction("actOpenDataTop", QStringLiteral("打开数据(指定件数)")),
                           NewAction("actOpenSource", QStringLiteral("打开源代码")),
                           NewAction("actIndexFragment", QStringLiteral("解决索引碎片"))});
    mnuObject->addSeparator();
    mnuObject->addAction(NewAction("actScript", QStringLiteral("脚本输出(&S)"), 18));
    addMenu(mnuObject, "mnuReport", QStringLiteral("报表输出(&X)"));
    mnuObject->addActions({NewAction("actPrint", QStringLiteral("打印(&P)"), 98),
                           NewAction("actExport", QStringLiteral("导出(&R)"), 7),
                           NewAction("actExportdp", QStringLiteral("导出 DataPump(&F)"), 124),
                           NewAction("actLoad", QStringLiteral("加载(&L)"), 9)});
    mnuObject->addSeparator();
    // The main window's table-columns action itself, with its key: it opens on the focused list's
    // selected row, and the list's menus are used with the list focused.
    if (QAction* field = frmMain->Action(QStringLiteral("actViewField")))
        mnuObject->addAction(field);
    mnuObject->addActions({NewAction("actGrant", QStringLiteral("权限(&G)"), 91),
                           NewAction("actCross", QStringLiteral("相关 - 关联信息图(&I)"), 92),
                           NewAction("actMatrix", QStringLiteral("矩阵表(&M)")),
                           NewAction("actAnalyze", QStringLiteral("统计信息(&A)")),
                           NewAction("actComment", QStringLiteral("注释检查(&O)"))});
    addMenu(mnuObject, "mnuCommand", QStringLiteral("用户定义命令(&U)"));
    mnuObject->addSeparator();
    mnuObject->addActions({NewAction("actExec", QStringLiteral("执行(&E)"), 28),
                           NewAction("actCompile", QStringLiteral("再编译(&B)"), 15),
                           NewAction("actIndexMonitoring", QStringLiteral("开始索引监视")),
                           NewAction("actIndexNoMonitoring", QStringLiteral("停止索引监视")),
                           NewAction("actConstEnable", QStringLiteral("制约有效")),
                           NewAction("actConstDisable", QStringLiteral("制约无效")),
                           NewAction("actSynonym", QStringLiteral("创建同义词(&Y)"), 60),
                           NewAction("actGrep", QStringLiteral("查找全文"), 24),
                           NewAction("actAddWorkSpace", QStringLiteral("添加到工作空间(&W)"))});

    NewAction("actOpen", QStringLiteral("打开(&O)"), 17);

    QAction* actShowFragment = NewAction("actShowFragment", QStringLiteral("显示碎片率"), 122);
    actShowFragment->setToolTip(QStringLiteral("显示碎片率。(索引列表)"));
    actShowFragment->setCheckable(true);
    OnExecute(actShowFragment, [this] { ShowObject(false); });
    btnShowFragment->setDefaultAction(actShowFragment);
    btnGrep->setDefaultAction(Action(QStringLiteral("actGrep")));

    popTree = new QMenu(this);
    popTree->setObjectName(QStringLiteral("popTree"));
    popTree->addActions({NewAction("actLogon", QStringLiteral("连接(&C)"), 13), actNew});
    QAction* mnuTB1 = popTree->addSeparator();
    mnuTB1->setObjectName(QStringLiteral("mnuTB1"));
    mnuTB1->setProperty("zqRuns", true);
    FActions.insert(mnuTB1->objectName(), mnuTB1);
    popTree->addActions({NewAction("actUser", QStringLiteral("用户信息(&U)"), 2),
                         NewAction("actStorage", QStringLiteral("表空间信息(&T)"), 69),
                         NewAction("actSession", QStringLiteral("进程信息(&S)"), 5),
                         NewAction("actLock", QStringLiteral("锁定信息(&L)"), 6),
                         NewAction("actJob", QStringLiteral("Job信息(&J)"), 97),
                         NewAction("actDatabase", QStringLiteral("数据库信息(&D)"), 1),
                         NewAction("actDBExport", QStringLiteral("导出(&P)"), 7),
                         NewAction("actDBExportdp", QStringLiteral("导出 DataPump(&F)"), 124)});
    ConnectObjectActions();
    ConnectToolActions();
}

void TfrmObject::ApplyStates(const TActionStates& states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        QAction* a = Action(it.key());
        if (!a)
            continue;
        a->setVisible(it->Visible);
        // An action whose work is not there yet stays disabled.
        a->setEnabled(it->Enabled && a->property("zqRuns").toBool());
    }
}

TObjectNode TfrmObject::SelectedNode() const
{
    TObjectNode node;
    const QTreeWidgetItem* item = lstTree->currentItem();
    if (!item)
        return node;
    node.Text = item->text(0);
    node.Level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++node.Level;
    if (item->parent())
        node.ParentText = item->parent()->text(0);
    return node;
}

TObjectSelection TfrmObject::Selection() const
{
    TObjectSelection s;
    s.TreeSort = zqOption.TreeSort;
    if (const QTreeWidgetItem* item = lstTree->currentItem()) {
        s.NodeLevel = SelectedNode().Level;
        s.NodeImage = item->data(0, Qt::UserRole).toInt();
        if (item->parent())
            s.ParentImage = item->parent()->data(0, Qt::UserRole).toInt();
    }
    s.SelCount = lstObject->SelCount();
    s.CopyCount = int(CopyObjects().size());
    const int focused = lstObject->ItemIndex();
    if (focused >= 0 && lstObject->IsSelected(focused))
        s.FocusedImage = lstObject->Item(focused).ImageIndex;
    s.DBVer = FSession->DBVer;
    s.HasReports = !Action(QStringLiteral("mnuReport"))->menu()->isEmpty();
    s.HasCommands = !Action(QStringLiteral("mnuCommand"))->menu()->isEmpty();
    s.FragmentSwitchEnabled = Action(QStringLiteral("actShowFragment"))->isEnabled();
    s.FragmentSwitchDown = btnShowFragment->isChecked();
    return s;
}

void TfrmObject::mnuObjectClick()
{
    actShowFragmentUpdate();
    const TObjectSelection s = Selection();
    ApplyStates(ObjectActionStates(s));
    QAction* actNew = Action(QStringLiteral("actNew"));
    const int kind = SelectedNodeKind(s);
    actNew->setData(kind);
    actNew->setIcon(kind >= 0 ? frmMain->imgMain.value(kind) : QIcon());
}

void TfrmObject::popTreePopup()
{
    FRSelected = lstTree->currentItem();
    actShowFragmentUpdate();
    const TObjectSelection s = Selection();
    ApplyStates(TreePopupActionStates(s));
    QAction* actNew = Action(QStringLiteral("actNew"));
    const int kind = SelectedNodeKind(s);
    actNew->setData(kind);
    actNew->setIcon(kind >= 0 ? frmMain->imgMain.value(kind) : QIcon());
}

void TfrmObject::actShowFragmentUpdate()
{
    const QTreeWidgetItem* item = lstTree->currentItem();
    const auto image = [](const QTreeWidgetItem* i) { return i ? i->data(0, Qt::UserRole).toInt() : -1; };
    const bool index = item && (image(item) == 46 || (btnTree2->isChecked() && SelectedNode().Level == 2
                                                      && image(item->parent()) == 46));
    Action(QStringLiteral("actShowFragment"))->setEnabled(index);
}

void TfrmObject::btnTreeClick()
{
    zqOption.TreeSort = btnTree2->isChecked() ? 1 : 0;
    btnLevel1->setToolTip(zqOption.TreeSort == 1 ? QStringLiteral("在选择对象类型时，显示对象一览表。")
                                                 : QStringLiteral("在选择用户时，显示对象一览表"));
    ShowTree();
}

void TfrmObject::cmbTreeChange(int index)
{
    struct FocusTree {
        QTreeWidget* tree;
        ~FocusTree() { tree->setFocus(); }
    } focus{lstTree};
    if (index == 2 && !TfrmProject::ShowWindow(FSession.get())) {
        cmbTree->setCurrentIndex(Disp);
        return;
    }
    Disp = index;
    ShowTree();
}

void TfrmObject::lstTreeChange()
{
    mnuObjectClick();
    ShowObject(false);
}

void TfrmObject::SetListChangeAttached(bool attached)
{
    FListChangeAttached = attached;
}

void TfrmObject::lstObjectChange()
{
    frmMain->SetDefMessage();
}

void TfrmObject::cmbFindEnter()
{
    static_cast<TCaseValidator*>(const_cast<QValidator*>(cmbFind->validator()))->Upper = !zqOption.UseLowerName;
    // Ctrl+C and Ctrl+V act on the box's text while it has the focus.
    Action(QStringLiteral("actCopy"))->setShortcut(QKeySequence());
    Action(QStringLiteral("actPaste"))->setShortcut(QKeySequence());
}

void TfrmObject::lstObjectEnter()
{
    QAction* actCopy = Action(QStringLiteral("actCopy"));
    QAction* actPaste = Action(QStringLiteral("actPaste"));
    if (actCopy->shortcut().isEmpty() && actPaste->shortcut().isEmpty()) {
        actCopy->setShortcut(frmMain->Action(QStringLiteral("actEditCopy"))->shortcut());
        actPaste->setShortcut(frmMain->Action(QStringLiteral("actEditPaste"))->shortcut());
    }
}

void TfrmObject::SetShortCut()
{
    static const std::pair<const char*, const char*> kRoles[] = {
        {"actNew", "actNew"},           {"actDelete", "actDelete"},     {"actOpen", "actOpen"},
        {"actOpenDefine", "actOpenDefine"}, {"actOpenSource", "actOpenSource"}, {"actOpenData", "actOpenData"},
        {"actOpenDataTop", "actOpenDataTop"}, {"actExec", "actExec"},   {"actCompile", "actCompile"},
        {"actScript", "actScript"},     {"actPrint", "actPrint"},       {"actSynonym", "actSynonym"},
        {"actCross", "actCross"},       {"actMatrix", "actMatrix"},     {"actGrant", "actGrant"},
        {"actAnalyze", "actAnalyze"},   {"actGrep", "actGrep"},         {"actExport", "actExport"},
        {"actExportdp", "actExportdp"}, {"actLoad", "actLoad"},         {"actCopy", "actEditCopy"},
        {"actPaste", "actEditPaste"}};
    for (const auto& [own, main] : kRoles)
        if (QAction* from = frmMain->Action(QLatin1String(main)); from && Action(QLatin1String(own)))
            Action(QLatin1String(own))->setShortcut(from->shortcut());
}

void TfrmObject::lstObjectEdited(int row, QString& text)
{
    const QString oldName = lstObject->Item(row).Caption;
    const QString newName = EditedObjectName(text);
    text = oldName;
    if (newName == oldName)
        return;
    try {
        FSession->ExecuteSQL(RenameObjectSQL(oldName, newName));
        text = newName;
    } catch (...) {
        // Shown once the edit has ended: a message box inside it would end the edit a second time.
        QTimer::singleShot(0, this, [error = std::current_exception()] { ShowException(error); });
    }
}

void TfrmObject::actNewExecute(int typeCode)
{
    OpenObject(FSession.get(), typeCode, FSession->dbsMain.Params().Values(QStringLiteral("User_Name")), QString(), omDefine,
               false, 0);
}

bool TfrmObject::event(QEvent* e)
{
    if (e->type() == WM_RELOAD) {
        Guarded([this] { ShowObject(false); });
        return true;
    }
    return QWidget::event(e);
}

bool TfrmObject::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == cmbFind)
            cmbFindEnter();
        else if (watched == lstObject)
            lstObjectEnter();
    }
    return QWidget::eventFilter(watched, e);
}

// ---- object tree and list: contents ----

void TfrmObject::BuildTree()
{
    QStringList users;
    FSession->GetUser(users, false);
    const QString database = FSession->dbsMain.Params().Values(QStringLiteral("Database"));
    TObjectTreeInput in;
    in.Database = database;
    in.Instance = FSession->dbsMain.Params().Values(QStringLiteral("Instance"));
    in.Users = users;
    in.LoginUser = FSession->dbsMain.Params().Values(QStringLiteral("User_Name"));
    in.DBVer = FSession->DBVer;
    in.Disp = Disp;
    in.ChosenOwners = ChosenOwners(database);
    const TObjectTreeItem root = ObjectTree(in);

    FTreeChangeAttached = false;
    FTreeChangeTimer->stop();
    lstTree->setUpdatesEnabled(false);
    struct AtEnd {
        TfrmObject* w;
        ~AtEnd()
        {
            w->lstTree->setUpdatesEnabled(true);
            w->FTreeChangeAttached = true;
        }
    } atEnd{this};
    lstTree->clear();
    FRSelected = nullptr;
    QTreeWidgetItem* selected = nullptr;
    const QList<QIcon>& images = frmMain->imgMain;
    std::function<void(QTreeWidgetItem*, const TObjectTreeItem&)> add = [&](QTreeWidgetItem* parent,
                                                                          const TObjectTreeItem& node) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(lstTree);
        item->setText(0, node.Text);
        item->setIcon(0, images.value(node.ImageIndex));
        item->setData(0, Qt::UserRole, node.ImageIndex);
        for (const TObjectTreeItem& child : node.Children)
            add(item, child);
        if (node.Expanded)
            item->setExpanded(true);
        if (node.Selected)
            selected = item;
    };
    add(nullptr, root);
    lstTree->topLevelItem(0)->setExpanded(true);
    if (selected) {
        lstTree->setCurrentItem(selected);
        lstTree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
    }
}

QList<TzqSelectedObject> TfrmObject::SelectedObjects() const
{
    QList<TzqSelectedObject> objects;
    for (int row : lstObject->SelectedRows()) {
        const TzqListItem& item = lstObject->Item(row);
        objects.append({item.SubItems.value(0), item.Caption, item.ImageIndex});
    }
    return objects;
}

bool TfrmObject::TreeByUser() const
{
    return btnTree1->isChecked();
}

bool TfrmObject::IsObjectList(const QObject* source) const
{
    return source == lstObject;
}

void TfrmObject::ApplyOptions(bool treeSortChanged)
{
    if (treeSortChanged)
        (zqOption.TreeSort == 0 ? btnTree1 : btnTree2)->trigger();
    pnlFind->setVisible(zqOption.Find);
    lstObject->viewport()->update();
}

void TfrmObject::ShowTree()
{
    BuildTree();
    // The list follows the node the new tree selects, and empties when none is.
    lstTreeChange();
}

void TfrmObject::ShowObject(bool IsGrep)
{
    TWaitCursor wait(kSQLWait);
    if (lstObject->ColumnCount() > 0)
        SaveColumnWidths(FViewType, ColumnWidths(*lstObject));
    SetListChangeAttached(false);
    qryObject.Close();
    qryObject.SetSQL(QString());
    lstObject->Clear();
    lstObject->ClearColumns();
    FLayout = TObjectListLayout();
    SetListChangeAttached(true);

    const QString database = FSession->dbsMain.Params().Values(QStringLiteral("Database"));
    TObjectListInput in;
    in.DBVer = FSession->DBVer;
    in.DBA = FSession->DBAMODE;
    in.LoginUser = FSession->dbsMain.Params().Values(QStringLiteral("User_Name"));
    in.Disp = Disp;
    in.ChosenOwners = ChosenOwners(database);
    in.Node = SelectedNode();
    in.FindText = cmbFind->currentText();
    in.IsGrep = IsGrep;
    in.FragmentSwitch = btnShowFragment->isChecked();
    TObjectListQuery q = ObjectListQuery(in);
    if (!q.Run) {
        frmMain->SetDefMessage();
        return;
    }

    LoadColumnWidths(q.Layout);
    // Another kind of list starts from its own order; a column number means nothing to it.
    if (q.Layout.ViewType != FViewType)
        lstObject->SetSortID(1);
    FViewType = q.Layout.ViewType;
    for (const TObjectColumn& column : q.Layout.Columns)
        lstObject->AddColumn(column.Caption, column.Width, column.Alignment);
    FLayout = q.Layout;
    if (q.FindUsed) {
        const QString text = cmbFind->currentText();
        QStringList items;
        for (int i = 0; i < cmbFind->count(); ++i)
            items << cmbFind->itemText(i);
        UpdateFindHistory(items, text);
        cmbFind->clear();
        cmbFind->addItems(items);
        cmbFind->setCurrentIndex(0);
        SaveWhereHistory(QStringLiteral("%"), QStringLiteral("%"), items);
    }

    SetListChangeAttached(false);
    frmMain->SetLoopMessage(0, 0);
    const bool progress = zqOption.Progress;
    if (!progress)
        lstObject->setUpdatesEnabled(false);
    struct AtEnd {
        TfrmObject* w;
        ~AtEnd()
        {
            w->lstObject->setUpdatesEnabled(true);
            try {
                w->qryObject.Close();
            } catch (...) {
            }
            frmMain->SetDefMessage();
            w->SetListChangeAttached(true);
        }
    } atEnd{this};
    qryObject.ResourceOptions.ParamCreate = true;
    qryObject.FetchOptions.RowsetSize = decltype(qryObject.FetchOptions){}.RowsetSize;
    qryObject.FetchOptions.ReadAhead = true; // read to the end inside one wait
    qryObject.SetSQL(q.SQL);
    TADParams& params = qryObject.Params();
    for (int i = 0; i < params.Count(); ++i)
        params[i]->SetAsWideString(q.Params.value(i));
    const auto ratio = [this](const QString& owner, const QString& name) {
        return GetIndexFragmentRatio(&FSession->dbsMain, owner, name);
    };
    // The rows keep their values; the list makes texts for what it shows. Esc is looked for,
    // and the growing list shown, every 50 ms; read rows join the list in batches, each at least
    // as long as the list, since the view lays out all its rows at each addition: all additions
    // together lay out twice the rows at most. A batch joins when it is full, so that its room,
    // taken at once, never grows.
    TzqListRows batch;
    TObjectListTexts texts;
    size_t room = 0;
    const auto newBatch = [&] {
        room = std::max<size_t>(size_t(lstObject->Count()), 1024);
        batch = TzqListRows();
        batch.Captions.reserve(room);
        batch.Images.reserve(room);
    };
    const auto addBatch = [&] {
        lstObject->AddRows(std::move(batch));
        newBatch();
    };
    newBatch();
    try {
        DbWait(FSession->dbsMain, [&] {
            qryObject.Open();
            // The first rowset shows at once; the rest come in larger round trips.
            qryObject.FetchOptions.RowsetSize = kObjectListRowset;
            lstObject->CellText = ObjectListCellText(qryObject, q.Layout);
            for (int column : ObjectListTimeColumns(qryObject, q.Layout))
                lstObject->SetDateOrder(column, true);
            QElapsedTimer sinceLook;
            sinceLook.start();
            int painted = -1;
            try {
                // The clock is read every few rows.
                constexpr unsigned kLookEvery = 64;
                for (unsigned n = 1; !qryObject.Eof(); qryObject.Next(), ++n) {
                    AddObjectListRow(batch, qryObject, q.Layout, ratio, &texts);
                    if (batch.Count() == 1) // the batch knows its columns from its first row
                        batch.Reserve(room);
                    else if (batch.Count() == room)
                        addBatch();
                    if (n % kLookEvery == 0 && sinceLook.elapsed() >= 50) {
                        if (batch.Count() >= size_t(lstObject->Count()))
                            addBatch();
                        // The list is painted again when rows joined it since.
                        if (progress && lstObject->Count() != painted) {
                            lstObject->viewport()->repaint();
                            painted = lstObject->Count();
                        }
                        if (EscPressed())
                            break;
                        sinceLook.restart();
                    }
                }
            } catch (...) {
                addBatch(); // the rows read so far stay
                throw;
            }
        });
    } catch (const EAbort&) {
        // Esc broke a call: the objects listed so far stay.
    }
    addBatch();
    lstObject->CustomSort();
}

#include "moc_fobject.cpp"
