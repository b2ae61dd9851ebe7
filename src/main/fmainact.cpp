// The main window's menus, tool bars and actions: File, View, Administration, Tools, Window and
// Help, and the holders of the object list's keys. The windows' folders declare their actions whole
// (app/zqmainaction); here is only where they stand. What the main window's own actions do is in
// fmainrun.

#include "main/fmain.h"

#include "app/fsupport.h"
#include "app/zqmainaction.h"
#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "app/zqprocess.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the main window's menus, tool bar contents and actions, and wires them to their handlers.
// NewAction makes an action switched off and files it by name in FActions; OnExecute attaches the
// handler, switches it on and sets the zqRuns mark, without which Enable keeps an action off.
// MainActionOrder is a table of places and names that AddWindowActions reads, so a menu and a bar
// naming the same action share one QAction. CreateMenus puts it all together in a fixed order, as
// later steps use menus and actions made by earlier ones, and ends by starting the regular state
// updates.
QStringList HomePageAddresses = {QStringLiteral("https://zequora.example/"),
                                 QStringLiteral("https://zequora.example/features/"),
                                 QStringLiteral("https://zequora.example/faq/")};

// The list is built at the first call and then shared by reference. Place is matched against a
// widget's objectName, so a renamed menu or bar needs its row renamed too, or it gets no actions
// and no error.
const QList<TzqMainActionPlace>& MainActionOrder()
{
    // The order of names is the order on screen, and "-" stands for a separator. A name may stand
    // in several rows: actViewField is in mnuDisplay, pnlTool and popEditor.
    static const QList<TzqMainActionPlace> order = {
        {"mnuDisplay", {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate"}},
        {"pnlTool", {"actViewSQL", "actViewScript", "actViewField"}},
        {"popEditor", {"actViewField", "actViewTemplate"}},
        {"mnuAdmin",
         {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminJob", "actAdminDatabase",
          "actAdminPerform", "actAdminDustBox", "-", "actAdminExport", "actAdminExportdp", "actAdminImport",
          "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"}},
        {"pnlAdmin",
         {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase", "actAdminPerform",
          "actAdminDustBox"}},
        {"mnuCommandMenu", {"actToolCommandSetup"}},
        {"mnuReportMenu", {"actToolReportSetup"}},
        {"mnuTool",
         {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLCRUD", "actToolDBTest", "-", "actToolOption",
          "actToolEditorOption", "actToolScriptOption"}},
        {"pnlTool2", {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLCRUD"}},
    };
    return order;
}

// The main window owns the action. It is filed in FActions under its name, which is how Action()
// finds it later, so names have to be unique.
QAction* TfrmMain::NewAction(const QString& name, const QString& caption, const QString& hint, int image,
                             const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!hint.isEmpty()) {
        // Text before the first bar becomes the tool tip and the rest the status tip: "COMMIT|x"
        // gives "COMMIT" and "x". A hint without a bar serves as both.
        const int bar = int(hint.indexOf(QLatin1Char('|')));
        a->setToolTip(bar >= 0 ? hint.left(bar) : hint);
        a->setStatusTip(bar >= 0 ? hint.mid(bar + 1) : hint);
    }
    if (image >= 0)
        a->setIcon(imgMain.value(image));
    a->setShortcut(shortcut);
    // Off until OnExecute gives it something to do. Qt does not fire the shortcut of a disabled
    // action, so an action without a handler may hold a key without taking it from other controls.
    a->setEnabled(false);
    FActions.insert(a->objectName(), a);
    return a;
}

// Call it once per action: a second call would add a second connection, and both handlers would
// run on each trigger. Handlers run inside Guarded rather than straight from the signal.
void TfrmMain::OnExecute(QAction* action, std::function<void()> handler)
{
    action->setProperty("zqRuns", true);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { Guarded(handler); });
}

// Callers may pass a null action or ask for one that has no handler. An unset zqRuns property
// reads as false, so such an action stays off even when on is true.
void TfrmMain::Enable(QAction* action, bool on)
{
    if (action)
        action->setEnabled(on && action->property("zqRuns").toBool());
}

// An action is made from its declaration where the order first names it; a name nobody declared is
// passed over (the order's test fails on it).
void TfrmMain::AddWindowActions(QWidget* place)
{
    // The whole table is read, so two rows with the same place would both be added, in table
    // order.
    for (const TzqMainActionPlace& entries : MainActionOrder()) {
        if (entries.Place != place->objectName())
            continue;
        for (const QString& name : entries.Names) {
            // An action made for an earlier place is reused here with its state, icon and
            // shortcut. For instance actViewSQL is made for mnuDisplay and then only added to
            // pnlTool.
            QAction* a = Action(name);
            if (name == QLatin1String("-")) {
                // A separator is made new for each place and belongs to it. It is not filed in
                // FActions, where all separators would share one name.
                a = new QAction(place);
                a->setSeparator(true);
            } else if (!a) {
                const TzqMainActionDef* d = MainActionDef(name);
                if (!d)
                    continue;
                // A declaration without a handler still gives a visible action, but it stays
                // disabled and Enable cannot switch it on.
                a = NewAction(d->Name, d->Caption, d->Hint, d->Image, d->Shortcut);
                if (d->Handler)
                    OnExecute(a, d->Handler);
            }
            place->addAction(a);
        }
    }
}

// The bars pnlDB, pnlTool, pnlAdmin, pnlTool2 and pnlEdit and the two logon actions must exist
// before this runs, as they are used here without being made.
void TfrmMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    // Makes and names the menu but does not insert it; each caller adds it to its parent once it
    // is filled. The object name is also what AddWindowActions looks up in the table.
    auto addMenu = [](QWidget* parent, const char* name, const QString& title) {
        auto* menu = new QMenu(title, parent);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };

    // File.
    QAction* actDBCommit = NewAction("actDBCommit", QStringLiteral("提交(&C)"), QStringLiteral("COMMIT|确定当前继续中的数据操作。"), 15);
    OnExecute(actDBCommit, [this] { EndTransaction(QStringLiteral("COMMIT"), QStringLiteral("提交了")); });
    QAction* actDBRollback =
        NewAction("actDBRollback", QStringLiteral("回滚(&R)"), QStringLiteral("ROLLBACK|取消当前继续中的数据操作。"), 16);
    OnExecute(actDBRollback, [this] { EndTransaction(QStringLiteral("ROLLBACK"), QStringLiteral("回滚了")); });
    actDBLogon->setToolTip(QStringLiteral("连接"));
    actDBLogon->setStatusTip(QStringLiteral("连接数据库。"));
    actDBLogoff->setToolTip(QStringLiteral("断开"));
    actDBLogoff->setStatusTip(QStringLiteral("断开当前数据库的连接。"));
    // These two actions do not pass through OnExecute, so the mark is set by hand. Without it
    // Enable would switch them off for good.
    actDBLogoff->setProperty("zqRuns", true);
    actDBLogon->setProperty("zqRuns", true);
    QAction* actFileExit = NewAction("actFileExit", QStringLiteral("结束(&X)"), QStringLiteral("结束|结束程序。"));
    OnExecute(actFileExit, [this] { close(); });
    mnuFile = addMenu(bar, "mnuFile", QStringLiteral("文件(&F)"));
    mnuFile->addActions({actDBCommit, actDBRollback, actDBLogon, actDBLogoff});
    mnuFile->addSeparator();
    mnuFile->addAction(actFileExit);
    bar->addMenu(mnuFile);
    pnlDB->addAction(actDBCommit);
    pnlDB->addAction(actDBRollback);

    // Edit, and the code editors' pop-up menu.
    CreateEditActions();

    // View.
    mnuDisplay = addMenu(bar, "mnuDisplay", QStringLiteral("显示(&V)"));
    // The first place to name the view actions, so they are made here; pnlTool and popEditor
    // further down pick up the same objects.
    AddWindowActions(mnuDisplay);
    mnuDisplay->addSeparator();
    mnuToolbar = addMenu(mnuDisplay, "mnuToolbar", QStringLiteral("工具栏"));
    struct BarItem {
        const char* name;
        const char* caption;
        int tag;
    };
    // The rows stand in menu order, not tag order: 7 comes before 4. The tag travels in the
    // action's data, so rows can be moved without renumbering.
    static const BarItem kBarItems[] = {{"mnuTool1", "标准", 1}, {"mnuTool2", "编辑", 2}, {"mnuTool3", "显示", 3},
                                        {"mnuTool7", "工具", 7}, {"mnuTool4", "管理", 4}, {"mnuTool5", "新建", 5}};
    for (const BarItem& b : kBarItems) {
        QAction* item = mnuToolbar->addAction(QString::fromUtf8(b.caption));
        item->setObjectName(QLatin1String(b.name));
        item->setData(b.tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { mnuToolClick(item); }); });
    }
    mnuToolbar->addSeparator();
    // Shares mnuToolClick with the bar items, so its tag 6 must differ from theirs, which are 1 to
    // 5 and 7.
    QAction* mnuTool6 = mnuToolbar->addAction(QStringLiteral("初始化位置"));
    mnuTool6->setObjectName(QStringLiteral("mnuTool6"));
    mnuTool6->setData(6);
    mnuTool6->setCheckable(true);
    connect(mnuTool6, &QAction::triggered, this, [this, mnuTool6] { Guarded([&] { mnuToolClick(mnuTool6); }); });
    mnuDisplay->addMenu(mnuToolbar);
    // The handler is a pointer to a member taking no arguments. The action is returned so that the
    // caller can chain setCheckable or setShortcut. These items are not filed in FActions here.
    auto addItem = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    addItem(mnuDisplay, "mnuWorkSpace", QStringLiteral("工作栏"), &TfrmMain::mnuWorkSpaceClick)->setCheckable(true);
    addItem(mnuDisplay, "mnuTaskBar", QStringLiteral("任务栏"), &TfrmMain::mnuTaskBarClick)->setCheckable(true);
    addItem(mnuDisplay, "mnuStsbar", QStringLiteral("状态栏"), &TfrmMain::mnuStsbarClick)->setCheckable(true);
    mnuDisplay->addSeparator();
    // An action group is exclusive by default, so checking one of the two views clears the other.
    // The setChecked below emits no triggered signal, so the click handler does not run during
    // start-up.
    auto* dispGroup = new QActionGroup(this);
    QAction* mnuDispList = addItem(mnuDisplay, "mnuDispList", QStringLiteral("一览(&L)"), &TfrmMain::mnuDispListClick);
    QAction* mnuDispReport = addItem(mnuDisplay, "mnuDispReport", QStringLiteral("详细(&D)"), &TfrmMain::mnuDispReportClick);
    for (QAction* a : {mnuDispList, mnuDispReport}) {
        a->setCheckable(true);
        dispGroup->addAction(a);
    }
    mnuDispReport->setChecked(true);
    mnuDisplay->addSeparator();
    addItem(mnuDisplay, "mnuReload", QStringLiteral("更新最新信息(&R)"), &TfrmMain::mnuReloadClick)->setShortcut(Qt::Key_F5);
    connect(mnuDisplay, &QMenu::aboutToShow, this, [this] { mnuDisplayClick(); });
    bar->addMenu(mnuDisplay);
    AddWindowActions(pnlTool);
    // This has to come after CreateEditActions, which makes popEditor. The added actions therefore
    // stand below the editor's own commands.
    AddWindowActions(popEditor);

    // Administration: each window comes with its own subsystem.
    mnuAdmin = addMenu(bar, "mnuAdmin", QStringLiteral("管理(&A)"));
    AddWindowActions(mnuAdmin);
    AddWindowActions(pnlAdmin);
    bar->addMenu(mnuAdmin);

    // Tools.
    mnuTool = addMenu(bar, "mnuTool", QStringLiteral("工具(&T)"));
    mnuCommandMenu = addMenu(mnuTool, "mnuCommandMenu", QStringLiteral("用户定义命令"));
    // A QMenu hides a separator at its top by default, so this one shows only once something is
    // inserted before it. Its name lets other code find it.
    QAction* mnuTB1 = mnuCommandMenu->addSeparator();
    mnuTB1->setObjectName(QStringLiteral("mnuTB1"));
    AddWindowActions(mnuCommandMenu);
    mnuReportMenu = addMenu(mnuTool, "mnuReportMenu", QStringLiteral("报表输出"));
    QAction* mnuTB2 = mnuReportMenu->addSeparator();
    mnuTB2->setObjectName(QStringLiteral("mnuTB2"));
    AddWindowActions(mnuReportMenu);
    connect(mnuReportMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    // The two submenus were made and filled above but are inserted only now, so they stand over
    // the entries that the table gives mnuTool.
    mnuTool->addMenu(mnuCommandMenu);
    mnuTool->addMenu(mnuReportMenu);
    AddWindowActions(mnuTool);
    AddWindowActions(pnlTool2);
    bar->addMenu(mnuTool);

    // Window.
    CreateWindowMenu();
    // The window menu must already hold actions under exactly these names, because the result of
    // findChild is used directly.
    const std::pair<const char*, int> windowImages[] = {{"actWindowCascade", 25}, {"actWindowTileH", 26}, {"actWindowTileV", 27}};
    for (const auto& [name, image] : windowImages)
        mnuWindow->findChild<QAction*>(QLatin1String(name))->setIcon(imgMain.value(image));
    // These actions were not made by NewAction, so they are marked and filed here. The name test
    // skips separators and other unnamed entries.
    for (QAction* a : mnuWindow->actions())
        if (!a->objectName().isEmpty()) {
            a->setProperty("zqRuns", true);
            FActions.insert(a->objectName(), a);
        }
    FActions.insert(actDBLogon->objectName(), actDBLogon);
    FActions.insert(actDBLogoff->objectName(), actDBLogoff);
    QAction* actWindowArrange = NewAction("actWindowArrange", QStringLiteral("排列图标(&A)"), QStringLiteral("排列图标|排列最小化的窗体。"));
    OnExecute(actWindowArrange, [this] {
        // The minimized windows in a row along the bottom edge.
        int left = 0;
        const int bottom = mdiArea->viewport()->height();
        // Creation order keeps each window's place in the row steady whichever was active last.
        // With a viewport 600 high and two minimized windows of 160 by 30, they go to (0, 570) and
        // (160, 570).
        for (QMdiSubWindow* w : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            if (!w->isMinimized())
                continue;
            w->move(left, bottom - w->height());
            left += w->width();
        }
    });
    // The action is put on no menu here; adding it to the window itself keeps a shortcut live if
    // one is assigned.
    addAction(actWindowArrange);

    // Help.
    mnuHelp = addMenu(bar, "mnuHelp", QStringLiteral("帮助(&H)"));
    QAction* actHelp = NewAction("actHelp", QStringLiteral("Zequora 帮助(&C)"), QStringLiteral("Zequora 帮助(&C)|打开帮助文件。"));
    OnExecute(actHelp, [this] { hlpMain->OnApplicationHelp(HELP_FINDER, 0); });
    mnuHelp->addAction(actHelp);
    mnuHelp->addSeparator();
    mnuHelpHomePage = addMenu(mnuHelp, "mnuHelpHomePage", QStringLiteral("打开主页"));
    mnuHelp->addMenu(mnuHelpHomePage);
    struct Def {
        const char* name;
        const char* caption;
        const char* hint;
        int image;
    };
    static const Def kHomePages[] = {
        {"actHelpHomePageTop", "Zequora 主页(&P)", "Zequora 主页|打开 Zequora 的主页。", -1},
        {"actHelpHomePageTech", "Zequora 方便机能介绍(&T)", "Zequora 方便机能介绍|打开方便机能介绍的主页。", -1},
        {"actHelpHomePageFAQ", "Zequora FAQ(&F)", "Zequora FAQ|打开 FAQ 的主页。", -1},
    };
    // The index pairs each row with the address at the same position, so 2 is the FAQ in both
    // lists and the two must be reordered together.
    for (int i = 0; i < 3; ++i) {
        QAction* a = NewAction(kHomePages[i].name, QString::fromUtf8(kHomePages[i].caption), QString::fromUtf8(kHomePages[i].hint));
        OnExecute(a, [i] {
            // The list is read at the click, so a later change to it takes effect. An index past
            // its end gives an empty string, and nothing is opened.
            if (!HomePageAddresses.value(i).isEmpty())
                ShellOpen(QUrl(HomePageAddresses.value(i)));
        });
    }
    mnuHelp->addSeparator();
    QAction* actHelpAbout = NewAction("actHelpAbout", QStringLiteral("版本信息(&A)..."), QStringLiteral("版本信息|显示版本信息。"));
    OnExecute(actHelpAbout, [this] { actHelpAboutExecute(); });
    mnuHelp->addAction(actHelpAbout);
    QAction* actHelpSupport = NewAction("actHelpSupport", QStringLiteral("支持信息(&S)..."), QStringLiteral("支持信息|显示支持信息。"));
    OnExecute(actHelpSupport, [] { TfrmSupport::ShowWindow(); });
    mnuHelp->addAction(actHelpSupport);
    bar->addMenu(mnuHelp);

    // The holders of the object list's shortcut keys: on no menu and never live here; the
    // connection windows copy their shortcuts.
    static const Def kObjectList[] = {
        {"actNew", "新建(&N)", nullptr, -1},          {"actOpen", "打开(&O)", nullptr, 17},
        {"actOpenDefine", "打开定义信息", nullptr, 17}, {"actOpenSource", "打开代码", nullptr, -1},
        {"actOpenData", "打开数据", nullptr, -1},       {"actOpenDataTop", "打开数据(指定件数)", nullptr, -1},
        {"actExec", "执行(&E)", nullptr, 28},           {"actCompile", "再编译(&C)", nullptr, 15},
        {"actScript", "脚本输出(&S)", nullptr, 18},     {"actPrint", "打印(&P)", nullptr, 98},
        {"actSynonym", "创建同义词(&Y)", nullptr, 60},  {"actCross", "关联信息图(&F)", nullptr, 92},
        {"actMatrix", "矩阵表(&M)", nullptr, -1},       {"actGrant", "权限(&G)", nullptr, 91},
        {"actAnalyze", "统计信息(&A)", nullptr, -1},    {"actDelete", "删除(&D)", nullptr, 41},
        {"actGrep", "全文查找", nullptr, 24},           {"actExport", "导出(&R)", nullptr, 7},
        {"actExportdp", "导出 DataPump(&F)", nullptr, 124}, {"actLoad", "加载(&L)", nullptr, 9},
        {"actConstEnable", "制约有效", nullptr, -1},    {"actConstDisable", "制约无效", nullptr, -1},
    };
    // No handler is attached, so these lack the zqRuns mark and Enable leaves them off. The null
    // hints skip the tool tip and status tip.
    for (const Def& d : kObjectList) {
        QAction* a = NewAction(d.name, QString::fromUtf8(d.caption), QString(), d.image);
        a->setProperty("category", QStringLiteral("对象列表"));
    }
    // The table has no column for keys, so this one is set afterwards. As the action is disabled,
    // the Delete key still reaches the focused control.
    Action(QStringLiteral("actDelete"))->setShortcut(Qt::Key_Delete);

    // The update handlers run at idle, when the focus moves and before a key is matched.
    auto* idle = new QTimer(this);
    // Four passes a second at most, so whatever UpdateActions calls has to be quick and must cope
    // with any focus, including none.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, [this] { UpdateActions(); });
    idle->start();
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    // A filter on the application object sees the events of all widgets in this thread, dialogs
    // included, so the filter must stay cheap and pass on what it does not handle.
    qApp->installEventFilter(this);

    // A right click on the bars pops up the bar list.
    for (QToolBar* b : ToolBars()) {
        // With this policy Qt emits the signal instead of showing a menu of its own. The position
        // comes in the bar's coordinates and has to be mapped to the screen for popup.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint& pos) { mnuToolbar->popup(b->mapToGlobal(pos)); });
    }
}
