/*
 * Lists the sessions of the database and shows the statistics, open cursors and accessed objects
 * of the selected one on three tabs. Reload fills the upper list, puts the earlier selection back
 * and calls pagSessionChange, which loads the tab in front; a new selection or tab takes the same
 * way. FLoading keeps the selection signals of a refill from starting those queries early. Killing
 * a session and switching its trace go through ExecuteAsDba, which can repeat a statement on a
 * second connection as SYSDBA. FStatValues and FStatSID carry the statistics from one load to the
 * next, so that increments can be shown.
 */
#include "monitor/fsession.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "monitor/ftrace.h"
#include "monitor/zqsessionsql.h"
#include "platform/dbdriver.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSessionKey = kRegRoot + QStringLiteral("\\GUI\\SESSION");

// A negative image number gives an action without a picture, as the trace commands use it.
QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QString& hint, int image)
{
    return NewWindowAction(owner, name, caption, image >= 0 ? frmMain->imgMain.value(image) : QIcon(), hint,
                           TActionKeys::Window);
}

QAction* NewCheck(QToolBar* bar, const char* name, const QString& hint, int image, bool down)
{
    QAction* a = AddBarButton(bar, name, hint, frmMain->imgMain.value(image));
    a->setCheckable(true);
    a->setChecked(down);
    return a;
}

// Text that is empty, not a whole number or beyond 64 bits counts as 0, so an odd statistic value
// shows as 0 and does not stop the load.
qint64 NumberOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

TfrmSession* TfrmSession::ShowWindow(TzqSession* AOwner)
{
    return new TfrmSession(AOwner);
}

TfrmSession::TfrmSession(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("会话信息"), QStringLiteral("SESSION"))
{
    AbortIfOpen<TfrmSession>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmSession"));
    SetHelpContext(this, 40900);
    qrySession = CreateQuery();
    qryStat = CreateQuery();
    qryCursor = CreateQuery();
    qryAccess = CreateQuery();

    actKill = NewAction(this, "actKill", QStringLiteral("切断(&D)"),
                        QStringLiteral("从数据库断开选择中的进程。|从数据库断开选择中的进程。"), 41);
    actTraceOn = NewAction(this, "actTraceOn", QStringLiteral("开始跟踪(&S)"),
                           QStringLiteral("开始跟踪|开始跟踪选择中的进程。"), -1);
    actTraceOff = NewAction(this, "actTraceOff", QStringLiteral("退出跟踪(&E)"),
                            QStringLiteral("结束跟踪|结束跟踪选择中的进程。"), -1);
    actTraceView = NewAction(this, "actTraceView", QStringLiteral("显示跟踪(&V)"),
                             QStringLiteral("显示跟踪|显示跟踪选择中的进程结果。"), -1);
    actRefresh = NewAction(this, "actRefresh", QStringLiteral("最新(&R)"),
                           QStringLiteral("更改列表的内容到最新状态。|更改列表的内容到最新状态。"), 16);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actExit = NewAction(this, "actExit", QStringLiteral("退出(&X)"), QStringLiteral("关闭当前画面。|关闭当前画面。"), 42);

    tolCmd = NewCommandBar(this, {actKill, actRefresh, actExit});
    tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    btnUser = NewCheck(tolOption, "btnUser", QStringLiteral("显示用户会话"), 2, true);
    btnBG = NewCheck(tolOption, "btnBG", QStringLiteral("显示后台会话"), 5, false);
    btnLock = NewCheck(tolOption, "btnLock", QStringLiteral("显示表锁定状态"), 6, false);
    btnSys = NewCheck(tolOption, "btnSys", QStringLiteral("在使用中的对象里显示SYS对象。"), 3, false);
    btnPublic = NewCheck(tolOption, "btnPublic", QStringLiteral("在使用中的对象里显示PUBLIC对象。"), 68, false);
    tolOption->addWidget(pnlDBName);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(tolCmd);
    top->addWidget(tolOption);
    top->addStretch();

    lstSession = new TzqListView;
    lstSession->setObjectName(QStringLiteral("lstSession"));
    lstSession->SetReadOnly(true);
    lstSession->setMinimumHeight(30);
    // The column order is tied to Reload and SelectedSession: the caption is the SID and
    // SubItems[7] the serial number. A column inserted before SerialNo. moves that index, and the
    // kill and trace commands would then read the wrong cell.
    lstSession->AddColumn(QStringLiteral("客户进程ID"), 80);
    for (const char* title : {"状态", "实例名", "用户", "SCHEMA", "OS用户", "机器名", "执行程序"})
        lstSession->AddColumn(QString::fromUtf8(title), 90);
    lstSession->AddColumn(QStringLiteral("SerialNo."), 70, Qt::AlignRight);
    lstSession->AddColumn(QStringLiteral("执行命令"), 120);
    // The owner is asked at each call and not captured once; 0 is passed as the own session when
    // there is none.
    SetCellColors(lstSession, [this](const TzqListItem& item, int column) {
        return SessionCellColor(item, column, OwnerForm() ? OwnerForm()->MYSID : 0);
    });

    pagSession = new QTabWidget;
    pagSession->setObjectName(QStringLiteral("pagSession"));
    pagSession->setTabPosition(QTabWidget::South);
    tabStat = new QWidget;
    txtFind = new TzqStrEdit;
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->SetCharCase(ecUpperCase);
    btnFind = new QToolButton;
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(frmMain->imgMain.value(24));
    btnFind->setToolTip(QStringLiteral("查找"));
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(btnFind);
    lstStat = new TzqListView;
    lstStat->setObjectName(QStringLiteral("lstStat"));
    lstStat->SetReadOnly(true);
    lstStat->AddColumn(QStringLiteral("No."), 50);
    lstStat->AddColumn(QStringLiteral("CLASS"), 50, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("项目名"), 260);
    lstStat->AddColumn(QStringLiteral("现在值"), 120, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("增量值"), 120, Qt::AlignRight);
    auto* statLayout = new QVBoxLayout(tabStat);
    statLayout->setContentsMargins(0, 2, 0, 0);
    statLayout->addLayout(findRow);
    statLayout->addWidget(lstStat, 1);

    lstCursor = new TzqListView;
    lstCursor->setObjectName(QStringLiteral("lstCursor"));
    lstCursor->SetReadOnly(true);
    lstCursor->SetMultiSelect(true);
    lstCursor->AddColumn(QStringLiteral("当前打开的光标"), 600);
    lstCursor->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (QAction* copy = frmMain->Action(QStringLiteral("actEditCopy")))
        lstCursor->addAction(copy);
    // The list itself is the tab page, so pagSessionChange can compare it with currentWidget. The
    // statistics page has a widget of its own because the search row sits above its list.
    tabCursor = lstCursor;

    lstAccess = new TzqListView;
    lstAccess->setObjectName(QStringLiteral("lstAccess"));
    lstAccess->SetReadOnly(true);
    lstAccess->SetImages(frmMain->imgMain);
    lstAccess->AddColumn(QStringLiteral("当前使用中的对象"), 200);
    lstAccess->AddColumn(QStringLiteral("所有者"), 100);
    lstAccess->AddColumn(QStringLiteral("OBJECT_ID"), 80);
    mnuOpen = NewAction(this, "mnuOpen", QStringLiteral("打开(&O)"), QString(), 17);
    lstAccess->setContextMenuPolicy(Qt::CustomContextMenu);
    tabAccess = lstAccess;

    pagSession->addTab(tabStat, QStringLiteral("统计信息"));
    pagSession->addTab(tabCursor, QStringLiteral("光标"));
    pagSession->addTab(tabAccess, QStringLiteral("对象"));

    spl1 = new QSplitter(Qt::Vertical);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    spl1->addWidget(lstSession);
    spl1->addWidget(pagSession);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(spl1, 1);
    resize(820, 560);

    // The window's menu and the list's pop-up menu.
    auto* menu = new QMenu(QStringLiteral("客户进程信息(&O)"), this);
    menu->addAction(actKill);
    menu->addSeparator();
    menu->addActions({actTraceOn, actTraceOff, actTraceView});
    SetFormMenu(menu);
    auto* popSession = new QMenu(this);
    popSession->addAction(actKill);
    popSession->addSeparator();
    popSession->addActions({actTraceOn, actTraceOff, actTraceView});
    lstSession->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions are brought up to date before the menu opens, so its items fit the selection of
    // that moment.
    connect(lstSession, &QWidget::customContextMenuRequested, this, [this, popSession](const QPoint& pos) {
        UpdateActions();
        popSession->popup(lstSession->viewport()->mapToGlobal(pos));
    });
    auto* popAccess = new QMenu(this);
    popAccess->addAction(mnuOpen);
    connect(lstAccess, &QWidget::customContextMenuRequested, this, [this, popAccess](const QPoint& pos) {
        // ItemIndex is -1 without a current row, and the menu's single item is hidden then.
        mnuOpen->setVisible(lstAccess->ItemIndex() >= 0);
        popAccess->popup(lstAccess->viewport()->mapToGlobal(pos));
    });
    connect(actKill, &QAction::triggered, this, GuardedSlot([this] { actKillExecute(); }));
    connect(actTraceOn, &QAction::triggered, this, GuardedSlot([this] { actTraceExecute(true); }));
    connect(actTraceOff, &QAction::triggered, this, GuardedSlot([this] { actTraceExecute(false); }));
    connect(actTraceView, &QAction::triggered, this, GuardedSlot([this] { actTraceViewExecute(); }));
    connect(actRefresh, &QAction::triggered, this, GuardedSlot([this] { Reload(); }));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(btnFind, &QToolButton::clicked, this, GuardedSlot([this] { Reload(); }));
    connect(txtFind, &QLineEdit::returnPressed, this, GuardedSlot([this] { Reload(); }));
    ConnectSessionKinds(btnUser, btnBG);
    // These three checks affect the objects page alone, so nothing is read while another page is
    // in front. ShowAccessObjects reads their state itself and picks up a change made earlier when
    // its page is opened.
    for (QAction* b : {btnLock, btnSys, btnPublic})
        connect(b, &QAction::triggered, this, GuardedSlot([this] {
                    if (lstSession->ItemIndex() >= 0 && pagSession->currentWidget() == tabAccess)
                        ShowAccessObjects();
                }));
    connect(pagSession, &QTabWidget::currentChanged, this, GuardedSlot([this] { pagSessionChange(); }));
    // Reload sets FLoading while it swaps the rows and calls pagSessionChange itself at the end.
    // Without the test a refill could query the page for an intermediate selection and then once
    // more.
    connect(lstSession->selectionModel(), &QItemSelectionModel::selectionChanged, this, GuardedSlot([this] {
                UpdateActions();
                if (!FLoading)
                    pagSessionChange();
            }));
    connect(mnuOpen, &QAction::triggered, this, GuardedSlot([this] { OpenAccessObject(); }));
    connect(lstAccess, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { OpenAccessObject(); }));
    connect(lstAccess, &QAbstractItemView::activated, this, GuardedSlot([this] { OpenAccessObject(); }));
    // Del in the session list kills, as the menu's item does: the list takes the key before any
    // shortcut of the main window.
    lstSession->installEventFilter(this);
    // The list is still empty here, so this disables the kill and trace commands.
    UpdateActions();
    Start(AOwner, 5, tolCmd);
    // FListHeight comes from LoadFormSettings, where -1 stands for no stored height and leaves the
    // splitter's own division. With a splitter 500 high, a stored 200 asks for parts of 200 and
    // 300, and a stored 490 asks for 30 below and not 10.
    if (FListHeight > 0)
        spl1->setSizes({FListHeight, std::max(30, spl1->height() - FListHeight)});
}

// The remembered statistics belong to the former connection, where the same SID meant another
// session. They are dropped before Reload, so the first increments shown afterwards equal the full
// values.
void TfrmSession::ConnectionChanged()
{
    // The statements of the pages follow the server's version (SessionStatisticsSQL ...).
    FStatValues.clear();
    FStatSID.clear();
    Reload();
}

// Qt offers a key as ShortcutOverride before it looks for shortcuts; accepting that claims Del for
// the list, and it then arrives as a KeyPress. The kill runs on the KeyPress alone, or one press
// would ask twice. The event type is tested before the cast to QKeyEvent, which would be wrong for
// other kinds of event.
bool TfrmSession::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstSession && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        e->accept();
        if (e->type() == QEvent::KeyPress)
            Guarded([this] { actKillExecute(); });
        return true;
    }
    return TzqListForm::eventFilter(watched, e);
}

// Takes the first selected row and reads both ids back from its text; Reload pads the SID with
// blanks, so "      42" gives 42. Without a selection it returns false and leaves sid and serial
// untouched, so callers must test the result before they use them.
bool TfrmSession::SelectedSession(int& sid, int& serial) const
{
    const int row = lstSession->SelectedRows().value(0, -1);
    if (row < 0)
        return false;
    const TzqListItem& item = lstSession->Item(row);
    sid = item.Caption.trimmed().toInt();
    serial = item.SubItems.value(7).trimmed().toInt();
    return true;
}

void TfrmSession::UpdateActions()
{
    int sid = 0, serial = 0;
    const bool selected = SelectedSession(sid, serial);
    for (QAction* a : {actKill, actTraceOn, actTraceOff, actTraceView})
        a->setEnabled(selected);
}

// The rows are gathered in a local list, and the widget is touched only after ReadList has
// returned. An error thrown out of it therefore leaves the old rows and their selection on the
// screen.
void TfrmSession::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait;
    UpdateCaption();
    const int current = lstSession->SelectedRows().value(0, -1);
    // The SID text is remembered and not the row number, because sessions come and go and sorting
    // moves them.
    const QString remembered = current >= 0 ? lstSession->Item(current).Caption : QString();

    std::vector<TzqListItem> items;
    ReadList([&] {
        const QString instance = InstanceName(owner);
        qrySession->Close();
        qrySession->SetSQL(SessionListSQL(btnUser->isChecked(), btnBG->isChecked()));
        OpenList(qrySession);
        for (; !qrySession->Eof(); qrySession->Next()) {
            // Thousands of sessions take longer than a window may stop painting; Esc keeps the
            // list as it was.
            if (items.size() % 1000 == 999 && EscPressed())
                throw EAbort();
            TzqListItem item;
            // Padding to eight characters makes plain text order agree with number order: 42 comes
            // before 117, which unpadded text would reverse. SelectedSession trims the blanks
            // again.
            item.Caption = QString::asprintf("%8d", int(qrySession->Fields(0)->AsLargeInt()));
            item.SubItems = {qrySession->Fields(1)->AsString(), instance,
                             qrySession->Fields(2)->AsString(), qrySession->Fields(3)->AsString(),
                             qrySession->Fields(4)->AsString(), qrySession->Fields(5)->AsString(),
                             ProgramName(qrySession->Fields(6)->AsString()), qrySession->Fields(7)->AsString(),
                             SessionCommandName(int(qrySession->Fields(8)->AsLargeInt()))};
            items.push_back(std::move(item));
        }
    });
    qrySession->Close();
    {
        FLoading = true;
        // A guard, so that FLoading falls back to false even when filling or sorting throws. Left
        // true, it would stop later selections from loading their page.
        const auto loaded = qScopeGuard([this] { FLoading = false; });
        lstSession->SetItems(std::move(items));
        // Sorting comes before the search for the remembered SID, since the selection is set by
        // row position and a later sort could move the row.
        lstSession->CustomSort();
        for (int i = 0; i < lstSession->Count() && !remembered.isEmpty(); ++i)
            if (lstSession->Item(i).Caption == remembered) {
                lstSession->SetItemIndex(i);
                lstSession->SetSelected(i, true);
                break;
            }
    }
    UpdateActions();
    // The selection signals of the refill were ignored, so the page in front is loaded here, once,
    // for the selection that remains.
    pagSessionChange();
}

// The pages behind keep what they showed for an earlier session until they come to the front, when
// they are read anew.
void TfrmSession::pagSessionChange()
{
    QWidget* page = pagSession->currentWidget();
    if (page == tabStat)
        ShowStatistics();
    else if (page == tabCursor)
        ShowCursors();
    else if (page == tabAccess)
        ShowAccessObjects();
}

// The increment is the present value less that of the previous load for the same statistic: 150
// after 120 shows 30. A statistic without an earlier value shows its whole value. Without a
// selection the old rows stay, whereas the cursor and object pages are emptied.
void TfrmSession::ShowStatistics()
{
    int sid = 0, serial = 0;
    if (!SelectedSession(sid, serial))
        return;
    TWaitCursor wait;
    TzqSession* owner = OwnerForm();
    // FStatValues holds just the statistics that passed the last filter. With a new search text
    // some rows would have an earlier value and others none, so all are dropped and every
    // increment starts afresh.
    if (txtFind->IsChanged()) {
        FStatValues.clear();
        txtFind->Save();
    }
    const QString sidText = QString::number(sid);
    // Increments make sense within one session, so another SID starts without earlier values.
    if (sidText != FStatSID) {
        FStatValues.clear();
        FStatSID = sidText;
    }
    // When this holds, the statement brings only the number and the value, and the class and name
    // come from a query for each row. Otherwise the one statement delivers all four columns.
    const bool lookUp = LooksUpRowByRow(owner->DBVer);
    const QString find = txtFind->text().toUpper();
    std::vector<TzqListItem> items;
    // A separate map, because FStatValues is still needed for the comparison while rows are read.
    // It is replaced after the read, so an error thrown out of ReadList keeps the old base for the
    // next increments.
    QHash<QString, qint64> values;
    ReadList([&] {
        qryStat->Close();
        qryStat->SetSQL(SessionStatisticsSQL(owner->DBVer));
        qryStat->ParamByName(QStringLiteral("SID"))->SetAsString(sidText);
        OpenList(qryStat);
        for (; !qryStat->Eof(); qryStat->Next()) {
            const QString number = qryStat->Fields(0)->AsString();
            QString cls, name, value;
            if (lookUp) {
                TADQuery* q = owner->OpenSQL(kStatNameSQL, {number});
                if (!q->Eof()) {
                    cls = q->Fields(0)->AsString();
                    name = q->Fields(1)->AsString();
                }
                q->Close();
                value = qryStat->Fields(1)->AsString();
            } else {
                cls = qryStat->Fields(1)->AsString();
                name = qryStat->Fields(2)->AsString();
                value = qryStat->Fields(3)->AsString();
            }
            // The filter works here and not in the SQL, since in the row by row case the name is
            // known only after its lookup. Both sides are in upper case, and an empty search text
            // lets every row through.
            if (!find.isEmpty() && !name.toUpper().contains(find))
                continue;
            // The same padded text serves as the list's caption and as the key of FStatValues:
            // statistic 7 becomes three blanks and a 7. Both loads must build it alike for an
            // increment to be found.
            const QString key = QString::asprintf("%4d", number.toInt());
            const qint64 now = NumberOf(value);
            const auto before = FStatValues.constFind(key);
            const qint64 change = before == FStatValues.cend() ? now : now - *before;
            values.insert(key, now);
            TzqListItem& item = items.emplace_back();
            item.Caption = key;
            item.SubItems = {cls, name, QString::number(now), QString::number(change)};
        }
    });
    qryStat->Close();
    FStatValues = std::move(values);
    lstStat->SetItems(std::move(items));
    lstStat->CustomSort();
}

// The text of one cursor can arrive in pieces on successive rows. Rows whose first two columns
// agree are joined into one line, so pairs X, X, Y give two lines. Only the latest pair is
// remembered, which needs the rows of a pair to come one after the other.
void TfrmSession::ShowCursors()
{
    TWaitCursor wait;
    lstCursor->Clear();
    int sid = 0, serial = 0;
    if (!SelectedSession(sid, serial))
        return;
    TzqSession* owner = OwnerForm();
    const bool lookUp = LooksUpRowByRow(owner->DBVer);
    std::vector<TzqListItem> items;
    ReadList([&] {
        qryCursor->Close();
        qryCursor->SetSQL(SessionCursorSQL(owner->DBVer));
        qryCursor->ParamByName(QStringLiteral("SID"))->SetAsString(QString::number(sid));
        OpenList(qryCursor);
        QString lastPair;
        for (; !qryCursor->Eof(); qryCursor->Next()) {
            // The tab keeps the two fields apart: 1 with 23 and 12 with 3 would otherwise both
            // read 123.
            const QString pair = qryCursor->Fields(0)->AsString() + QLatin1Char('\t') + qryCursor->Fields(1)->AsString();
            QString text;
            if (lookUp) {
                TADQuery* q = owner->OpenSQL(kSQLTextSQL, {qryCursor->Fields(1)->AsString()});
                for (; !q->Eof(); q->Next())
                    text += q->Fields(0)->AsString();
                q->Close();
            } else {
                text = qryCursor->Fields(2)->AsString();
            }
            // The empty test makes sure that back() has an element to extend.
            if (pair != lastPair || items.empty())
                items.emplace_back().Caption = text;
            else
                items.back().Caption += text;
            lastPair = pair;
        }
    });
    qryCursor->Close();
    lstCursor->SetItems(std::move(items));
}

// The list is cleared before the selection is looked at, so no objects of an earlier session
// remain when nothing is selected or the read fails.
void TfrmSession::ShowAccessObjects()
{
    TWaitCursor wait;
    lstAccess->Clear();
    int sid = 0, serial = 0;
    if (!SelectedSession(sid, serial))
        return;
    TzqSession* owner = OwnerForm();
    const bool lookUp = LooksUpRowByRow(owner->DBVer);
    const QString sidText = QString::number(sid);
    std::vector<TzqListItem> items;
    ReadList([&] {
        qryAccess->Close();
        qryAccess->SetSQL(SessionAccessSQL(owner->DBVer, btnSys->isChecked(), btnPublic->isChecked()));
        qryAccess->ParamByName(QStringLiteral("SID"))->SetAsString(sidText);
        OpenList(qryAccess);
        for (; !qryAccess->Eof(); qryAccess->Next()) {
            const QString object = qryAccess->Fields(0)->AsString();
            const QString objectOwner = qryAccess->Fields(1)->AsString();
            QString type, id;
            if (lookUp) {
                type = qryAccess->Fields(3)->AsString();
                TADQuery* q = owner->OpenSQL(kAccessObjectIdSQL, {objectOwner, object, type});
                // The result is kept in found so that the lookup query is closed on both paths
                // before the row is skipped.
                const bool found = !q->Eof();
                if (found)
                    id = q->Fields(0)->AsString();
                q->Close();
                if (!found)
                    continue; // an object the user cannot see
            } else {
                type = qryAccess->Fields(2)->AsString();
                id = qryAccess->Fields(3)->AsString();
            }
            TzqListItem& item = items.emplace_back();
            item.Caption = object;
            item.SubItems = {objectOwner, id};
            item.ImageIndex = ObjTypeCode(type);
            // Data keeps the type code on its own: the lock pass below may overwrite ImageIndex,
            // and OpenAccessObject still needs the real kind to open the object.
            item.Data = item.ImageIndex;
        }
        if (btnLock->isChecked()) {
            // The ids of the locked tables are read once into a set, so each row costs one lookup
            // and no query. They are matched as trimmed text against SubItems[1], the OBJECT_ID
            // column.
            QSet<QString> locked;
            TADQuery* q = owner->OpenSQL(kTableLockSQL, {sidText});
            for (; !q->Eof(); q->Next())
                locked.insert(q->Fields(0)->AsString().trimmed());
            q->Close();
            // A locked table shows the lock picture in place of its kind's.
            for (TzqListItem& item : items)
                if (locked.contains(item.SubItems.value(1).trimmed()))
                    item.ImageIndex = 6;
        }
    });
    qryAccess->Close();
    lstAccess->SetItems(std::move(items));
}

void TfrmSession::OpenAccessObject()
{
    const int row = lstAccess->ItemIndex();
    if (row < 0)
        return;
    const TzqListItem& item = lstAccess->Item(row);
    OpenObject(OwnerForm(), item.Data.toInt(), item.SubItems.value(0), item.Caption, zqOption.OpenMode, true, 0);
}

// Tries the statement on the main connection first. Oracle error 1031, insufficient privileges, is
// the one failure that leads on to the SYSDBA question; any other goes to the caller. After a Yes
// the statement runs on dbsTrace, opened just for it. Any other answer ends in Abort, so the
// callers neither reload nor report success.
void TfrmSession::ExecuteAsDba(const QString& sql, const QStringList& binds)
{
    TzqSession* owner = OwnerForm();
    try {
        DbWait(owner->dbsMain, [&] { owner->ExecuteSQL(sql, binds); });
        return;
    } catch (const EOCINativeException& e) {
        if (e.ErrorCode() != 1031)
            throw;
    }
    // The SYSDBA session logs on as the same user to the same database.
    const QString dba = owner->DisplayText() + QStringLiteral(" AS SYSDBA");
    if (MsgBox(QStringLiteral("权限不够。\r\n用SYSDBA连接（") + dba + QStringLiteral("）再执行吗？"),
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    DbWait(owner->dbsTrace, [&] {
        owner->dbsTrace.Open();
        try {
            owner->qryExecTrace.Close();
            owner->qryExecTrace.SetSQL(sql);
            // Binds are set by position, so their order must follow the placeholders of the
            // statement; the trace commands pass the SID first and then the serial number.
            for (int i = 0; i < binds.size(); ++i)
                owner->qryExecTrace.Params()[i]->SetAsString(binds[i]);
            owner->qryExecTrace.ExecSQL();
        } catch (...) {
            // Closed before the error goes on, so the SYSDBA logon does not stay open after a
            // failed statement.
            owner->dbsTrace.Close();
            throw;
        }
        owner->dbsTrace.Close();
    });
}

// The ids are read before the question, so the kill goes to the session chosen then, even if the
// selection changes while the box is open.
void TfrmSession::actKillExecute()
{
    int sid = 0, serial = 0;
    if (!SelectedSession(sid, serial))
        return;
    if (MsgBox(QStringLiteral("断开指定的进程吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The ids are part of the statement's text, hence the empty bind list. Reload is reached only
    // when the kill succeeded, since a failure or a refused SYSDBA question throws past it.
    ExecuteAsDba(KillSessionSQL(OwnerForm()->DBVer, sid, serial), {});
    Reload();
}

// The message appears only after ExecuteAsDba has returned normally. The list is not reloaded, as
// the trace state is not among its columns.
void TfrmSession::actTraceExecute(bool on)
{
    int sid = 0, serial = 0;
    if (!SelectedSession(sid, serial))
        return;
    ExecuteAsDba(SessionTraceSQL(on), {QString::number(sid), QString::number(serial)});
    MsgBox(on ? QStringLiteral("已经开始跟踪。") : QStringLiteral("已经停止跟踪。"), MB_ICONINFORMATION);
}

void TfrmSession::actTraceViewExecute()
{
    int sid = 0, serial = 0;
    if (SelectedSession(sid, serial))
        TfrmTrace::ShowWindow(OwnerForm(), sid, serial);
}

// A missing value gives -1, which the constructor takes as no stored height; when the key cannot
// be opened, FListHeight stays as it was.
void TfrmSession::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    if (reg.OpenKey(kSessionKey, false))
        FListHeight = reg.GetInteger(QStringLiteral("ListHeight"), -1);
}

// Stores the height of the upper list in pixels, the value the constructor gives back to the
// splitter as its first size.
void TfrmSession::SaveFormSettings()
{
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    if (reg.OpenKey(kSessionKey, true))
        reg.WriteInteger(QStringLiteral("ListHeight"), lstSession->height());
}

#include "moc_fsession.cpp"
