/*
 * Builds the program's main window, keeps its layout and settings in the registry, and runs the
 * start and the end of the program. The constructor creates bars, task bar, workspace and menus,
 * places the bars by default and then calls FormCreate, which loads options and the stored layout
 * over it. The first exposure seen by eventFilter queues FormPaint, which shows warnings kept from
 * loading and starts the first logon. Connection windows are found through the child windows, and
 * cmbDBNameChange sets the enabled commands for the current one. At the end every window is asked
 * before the first one closes, and FormClose then writes the settings; SaveWithoutAsking does the
 * same without questions.
 */
#include "main/fmain.h"

#include "main/flogon.h"
#include "app/zqhhelp.h"
#include "controls/fprint.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "app/zqimages.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "app/zqstsbar.h"
#include "core/zqsqllog.h"
#include "platform/sharedlock.h"
#include "core/zqsub.h"
#include "app/zqapplication.h"
#include "app/zqplacement.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "core/zqeditopt.h"
#include "sqltext/zqreserved.h"
#include "monitor/fperform.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "platform/registrystore.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtEndian>
#include <QWindow>
#include <algorithm>
#include <sys/resource.h>

// Called by FormPaint with the command line once the window has painted. While it is empty the
// program starts without a logon.
std::function<void(const TCommandLine&)> FirstLogon;

namespace {

const QString kMainKey = kRegRoot + QStringLiteral("\\GUI\\MAIN");

// The colour of the bars, 0x00BBGGRR $FBD7D9 in the stored form.
const QColor kBarColour(0xD9, 0xD7, 0xFB);

// Stores left, top, right and bottom as four little-endian 32-bit numbers. Right and bottom are
// left plus width and top plus height, one more than QRect::right() and bottom() return: a bar at
// 11, 2 of size 278 by 24 is stored as 11, 2, 289, 26.
QByteArray rectBytes(const QRect& r)
{
    QByteArray b(16, '\0');
    const qint32 parts[4] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian(parts[i], b.data() + 4 * i);
    return b;
}

// The reverse of rectBytes: 289 - 11 gives back the width 278. It reads 16 bytes without checking,
// so the caller must have checked the length.
QRect bytesRect(const QByteArray& b)
{
    qint32 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = qFromLittleEndian<qint32>(b.constData() + 4 * i);
    return QRect(QPoint(p[0], p[1]), QSize(p[2] - p[0], p[3] - p[1]));
}

// Reads the numbers alignOf writes; 2 and any unknown number mean the bottom.
Qt::DockWidgetArea areaOf(int align)
{
    switch (align) {
    case 1: return Qt::TopDockWidgetArea;
    case 3: return Qt::LeftDockWidgetArea;
    case 4: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
    }
}

int alignOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: return 1;
    case Qt::LeftDockWidgetArea: return 3;
    case Qt::RightDockWidgetArea: return 4;
    default: return 2;
    }
}

} // namespace

// Options are recognised in an upper-case copy, but the logon is cut from the parameter as given,
// so user and password keep their case. Unknown parameters are ignored, and where an option comes
// twice the later one counts.
TCommandLine ParseCommandLine(const QStringList& parameters)
{
    TCommandLine c;
    for (const QString& parameter : parameters) {
        const QString p = parameter.toUpper();
        if (p.startsWith(QLatin1String("/U="))) {
            const TzqConnectParts logon = SplitConnectString(parameter.mid(3));
            c.User = logon.User;
            c.Password = logon.Password;
            c.Database = logon.Database;
        } else if (p == QLatin1String("/SYSDBA")) {
            c.Mode = 1;
        } else if (p == QLatin1String("/SYSOPER")) {
            c.Mode = 2;
        } else if (p.startsWith(QLatin1String("/V="))) {
            bool ok = false;
            const int v = p.mid(3).toInt(&ok);
            // Text that is no number counts as 0, the same as no forced version.
            c.ForcedServerVersion = ok ? v : 0;
        } else if (p == QLatin1String("/D")) {
            c.DebugSwitch = true;
        }
    }
    return c;
}

// When set, FormPaint uses it instead of the arguments Qt reports, which come from the same argv
// in which TakeCommandLine has overwritten the password.
std::optional<TCommandLine> StartCommandLine;

TCommandLine TakeCommandLine(int argc, char* argv[])
{
    QStringList parameters;
    for (int i = 1; i < argc; ++i) {
        // Copied before the bytes are overwritten, so the parsed result still holds the real
        // password.
        parameters << QString::fromLocal8Bit(argv[i]);
        // Blank the password where the process list shows it, as database command-line clients
        // do. Read byte for byte: "/", "@" and '"' are single bytes in every multi-byte encoding
        // the program runs in, so the positions are the bytes' own.
        const QString bytes = QString::fromLatin1(argv[i]);
        if (bytes.startsWith(QLatin1String("/U="), Qt::CaseInsensitive)) {
            const TzqConnectParts logon = SplitConnectString(bytes.mid(3));
            // The split ran on the text after "/U=", so 3 is added to its position. In
            // /U=scott/tiger@db the password starts at 6 in that text and is 5 long; bytes 9 to 13
            // of the argument become x and its length stays the same.
            std::fill_n(argv[i] + 3 + logon.PasswordFrom, logon.PasswordLength, 'x');
        }
    }
    return ParseCommandLine(parameters);
}

// The order matters: the images come before the actions that take icons from them, and the
// workspace and menus before FormCreate, which restores the pane and enables or disables the menu
// actions.
TfrmMain::TfrmMain(QWidget* parent) : TzqMainFrame(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    hlpMain = new THTMLHelp(this);
    SetHelpContext(this, 100);
    // Printed text has the code editor's tab stops.
    PrintServices().TabWidth = [] { return frmMain ? frmMain->prpEditor.TabSpaceCount : 8; };
    // Looks the window up at each call, so once frmMain is null the caller gets an empty icon.
    PrintServices().Image = [](int index) { return frmMain ? frmMain->imgMain.value(index) : QIcon(); };
    SetBeforeDialogHook([this] {
        if (FLoopMessage)
            SetDefMessage();
    });
    // Closing only hides the window; it is not freed by its own close event.
    setAttribute(Qt::WA_DeleteOnClose, false);
    imgMain = MainImages();
    setWindowIcon(imgMain.value(0));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A child window moved or grown past the area's edge stays reachable.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window that closes gives the front back to the window that was active before it.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea);

    auto makeBar = [this](const char* name, const QString& caption) {
        auto* bar = new QToolBar(caption, this);
        bar->setObjectName(QLatin1String(name));
        bar->setIconSize(QSize(24, 24));
        // A bar without buttons takes no room until it gets some.
        bar->installEventFilter(this);
        // A new bar has no buttons yet and is squeezed at once. The filter installed before this
        // sees each later button arrive and opens the bar again.
        FitToolBar(bar, nullptr);
        return bar;
    };
    pnlDB = makeBar("pnlDB", QStringLiteral("数据库"));
    pnlEdit = makeBar("pnlEdit", QStringLiteral("编辑"));
    pnlTool = makeBar("pnlTool", QStringLiteral("工具"));
    pnlAdmin = makeBar("pnlAdmin", QStringLiteral("管理"));
    pnlTool2 = makeBar("pnlTool2", QStringLiteral("工具"));
    pnlNewObj = makeBar("pnlNewObj", QStringLiteral("新建对象"));

    actDBLogon = new QAction(QStringLiteral("连接数据库(&L)"), this);
    actDBLogon->setObjectName(QStringLiteral("actDBLogon"));
    actDBLogon->setIcon(imgMain.value(13));
    connect(actDBLogon, &QAction::triggered, this, [this] { Guarded([this] { actDBLogonExecute(); }); });
    actDBLogoff = new QAction(QStringLiteral("断开数据库(&D)"), this);
    actDBLogoff->setObjectName(QStringLiteral("actDBLogoff"));
    actDBLogoff->setIcon(imgMain.value(14));
    connect(actDBLogoff, &QAction::triggered, this, [this] { Guarded([this] { actDBLogoffExecute(); }); });
    pnlDB->addAction(actDBLogon);
    pnlDB->addAction(actDBLogoff);

    struct NewButton {
        const char* name;
        const char* hint;
    };
    static const NewButton kNewButtons[] = {
        {"btnNewTable", "新建表"}, {"btnNewIndex", "新建索引"}, {"btnNewView", "新建视图"},
        {"btnNewJavaS", "新建JAVA代码"}, {"btnNewJavaC", "新建JAVA类"}, {"btnNewJavaR", "新建JAVA RESOURCE"},
        {"btnNewProc", "新建存储过程"}, {"btnNewFunc", "新建函数"}, {"btnNewPackage", "新建存储包"},
        {"btnNewPackBody", "新建存储包本体"}, {"btnNewType", "新建类型"}, {"btnNewTypeBody", "新建类型本体"},
        {"btnNewTrigger", "新建触发器"}, {"btnNewSeq", "新建序列"}, {"btnNewCluster", "新建聚簇"},
        {"btnNewSynonym", "新建同义词"}, {"btnNewMView", "新建物化视图"}, {"btnNewMViewLog", "新建物化视图日志"},
        {"btnNewRefresh", "新建刷新组"}, {"btnNewDBLink", "新建数据库链接"}, {"btnNewLibrary", "新建库"},
        {"btnNewConst", "新建制约"}};
    // The code is at once the image index and the object kind, and the table follows it: 45 is
    // entry 0, btnNewTable, and 66 is entry 21, btnNewConst. A button added in the middle of the
    // table would shift all that follow.
    for (int code = 45; code <= 66; ++code) {
        const NewButton& b = kNewButtons[code - 45];
        auto* button = new QAction(imgMain.value(code), QString::fromUtf8(b.hint), this);
        button->setObjectName(QLatin1String(b.name));
        // Read back by cmbDBNameChange to decide whether the server has this kind.
        button->setData(code);
        connect(button, &QAction::triggered, this, [this, code] { btnNewClick(code); });
        pnlNewObj->addAction(button);
        btnNew << button;
    }

    cmbDBName = new QComboBox(pnlDB);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setToolTip(QStringLiteral("当前数据库"));
    // Every entry whole: two logons of one user differ only at their end.
    cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pnlDB->addWidget(cmbDBName);
    // Only the user's choice runs the handler; the connection windows call it after their changes.
    connect(cmbDBName, &QComboBox::activated, this, [this] { Guarded([this] { cmbDBNameChange(); }); });

    stsMain = new TzqStatusBar(this);
    stsMain->setObjectName(QStringLiteral("stsMain"));
    setStatusBar(stsMain);

    tolTask = new TzqTaskBar(QStringLiteral("任务栏"), kBarColour, this);
    tolTask->setObjectName(QStringLiteral("tolTask"));
    tolTask->setMovable(false);
    tolTask->setFloatable(false);
    tolTask->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::BottomToolBarArea, tolTask);
    tolTask->installEventFilter(this);
    FitToolBar(tolTask, nullptr);
    // Marks the buttons that stand for windows; popTaskPopup knows them by this group.
    taskButtons_ = new QActionGroup(this);
    taskButtons_->setExclusive(true);
    popTask = new QMenu(this);
    popTask->setObjectName(QStringLiteral("popTask"));
    mnuCloseWindow = popTask->addAction(QStringLiteral("关闭"));
    mnuCloseWindow->setObjectName(QStringLiteral("mnuCloseWindow"));
    mnuCloseWindow->setStatusTip(QStringLiteral("关闭选择中的窗体。"));
    connect(mnuCloseWindow, &QAction::triggered, this, [this] { mnuCloseWindowClick(); });
    tolTask->setContextMenuPolicy(Qt::CustomContextMenu);
    // The button under the mouse is triggered before the menu opens, so that the menu's close
    // command meets the window that was clicked.
    connect(tolTask, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popTaskPopup(pos);
        popTask->popup(tolTask->mapToGlobal(pos));
    });

    CreateWorkSpace();
    CreateMenus();

    resize(1000, 700);
    // The default places stand when no layout is stored; FormCreate puts the stored ones over
    // them.
    ResetToolbars();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // No update handler runs on a window that is going.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    // Only the window that frmMain names takes the handlers down. The dialog hook holds this
    // window's pointer and would otherwise be called after it is gone.
    if (frmMain == this) {
        frmMain = nullptr;
        SetBeforeDialogHook({});
        SecretStoreUnavailable = nullptr;
        zq::RegistryStore::setWriteFailureHandler({});
    }
}

// Also settles ties: bars with the same row and left edge keep this order in PlaceToolBars. The
// task bar is not among them and is never placed there.
QList<QToolBar*> TfrmMain::ToolBars() const
{
    return {pnlDB, pnlEdit, pnlTool, pnlAdmin, pnlNewObj, pnlTool2};
}

// The two failure handlers are installed first, so that they are in place when the settings are
// read. The closing cmbDBNameChange puts the commands into their state without a connection.
void TfrmMain::FormCreate()
{
    setWindowTitle(kAppTitle);
    SecretStoreUnavailable = [] {
        MsgBox(QStringLiteral("没有可用的密码保存服务（桌面的密钥环），密码没有被保存。"), MB_ICONWARNING);
    };
    zq::RegistryStore::setWriteFailureHandler([](const QString& message) { MsgBox(message, MB_ICONERROR); });

    // The Oracle home the machine's settings name, the default of the Oracle program paths.
    try {
        // A home that cannot be read is no error: RegistryOracleHome just keeps its value and the
        // start goes on.
        TzqRegistry machine(HKEY_LOCAL_MACHINE);
        if (machine.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\ORACLE")))
            RegistryOracleHome = machine.GetString(QStringLiteral("ORACLE_HOME"), QString());
    } catch (...) {
    }

    Guarded([this] {
        // Comes first, since the Oracle home and the Excel settings below are taken from zqOption.
        LoadOption();
        LoadEditorOptions();
        OracleHomePath = zqOption.OracleHome;

        LoadSQLLogIndex();

        LoadMainLayout();
        SetCommandList();
        SetReportList();
        SetHomePage();
        if (zqOption.ExcelExt.isEmpty())
            SetExcelExt();
        // The comparison is exact: any value other than ".XLSX" selects the old format's filter.
        ExcelFileFilter = zqOption.ExcelExt == QLatin1String(".XLSX")
            ? QStringLiteral("Excel文件(*.xlsx)|*.xlsx")
            : QStringLiteral("Excel文件(*.xls)|*.xls");
    });

    QPalette barPalette;
    barPalette.setColor(QPalette::Window, kBarColour);
    barPalette.setColor(QPalette::Button, kBarColour);
    for (QToolBar* bar : ToolBars()) {
        bar->setAutoFillBackground(true);
        bar->setPalette(barPalette);
    }

    cmbDBNameChange();
}

// The native window exists only once the widget is shown, so its filter cannot be installed in the
// constructor. Installing the same filter again on a later show does not double it.
void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The window paints the whole of itself while it handles its first exposure.
    if (!painted_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

// Runs once, after the first painting. Warnings come before the logon, and the guard at the top
// ends the held-back writing on every way out, an exception included.
void TfrmMain::FormPaint()
{
    // The start and its first logon write the settings once, when the logon is over.
    const auto startOver = qScopeGuard([this] { startWrites_.reset(); });
    // The start-up benchmark measures the time to this point: the whole window has painted.
    if (qEnvironmentVariableIsSet("ZQ_STARTUP_PROBE")) {
        // With the processor time and the peak memory so far, which the benchmark compares.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User and system time together in milliseconds: 1 second and 250000 microseconds give
        // 1250.
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                             + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        QTextStream(stdout) << "first-paint " << cpuMs << ' ' << usage.ru_maxrss << Qt::endl;
        // The probe ends the program here, before any warning or logon could wait for a user.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    // The program is already ending without questions, so neither a message nor a logon may open
    // now.
    if (ending_)
        return;
    if (const QString warning = zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).takeLoadWarning();
        !warning.isEmpty())
        MsgBox(warning, MB_ICONWARNING);
    if (const QString warning = TakeSQLLogLoadWarning(); !warning.isEmpty())
        MsgBox(warning, MB_ICONWARNING);

    const TCommandLine c = StartCommandLine ? *StartCommandLine : ParseCommandLine(QCoreApplication::arguments().mid(1));
    // Both are set before the first logon, so they already hold when it opens a connection.
    ForcedServerVersion = c.ForcedServerVersion;
    DebugSwitch = c.DebugSwitch;
    if (FirstLogon)
        FirstLogon(c);
}

// Null without a current session, and also when that session's view is not a connection window.
TfrmObject* TfrmMain::CurrentForm() const
{
    TzqSession* current = CurrentSession();
    return current ? dynamic_cast<TfrmObject*>(current->View()) : nullptr;
}

// Several windows can have the same connection text, so the current one is tried first and then
// the others in the order of ConnectionWindows. The text is compared exactly, case included.
TfrmObject* TfrmMain::GetDBForm(const QString& ServerName) const
{
    if (TfrmObject* current = CurrentForm(); current && current->Session()->ConnectionText() == ServerName)
        return current;
    for (TfrmObject* connection : ConnectionWindows())
        if (connection->Session()->ConnectionText() == ServerName)
            return connection;
    return nullptr;
}

// Gives the connection windows in the reverse of the child window order. The list is a copy, so
// callers can close windows while walking it.
QList<TfrmObject*> TfrmMain::ConnectionWindows() const
{
    const QList<QWidget*> children = ChildWindows();
    QList<TfrmObject*> connections;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* connection = qobject_cast<TfrmObject*>(*it))
            connections << connection;
    return connections;
}

// The message panel gets the active window's own text, or the object counts of the current
// connection if no other kind of window is active. Each way through clears FLoopMessage, since the
// text it stood for is replaced.
void TfrmMain::SetDefMessage()
{
    const QMdiSubWindow* active = mdiArea->activeSubWindow();
    if (active && active->widget() && !qobject_cast<TfrmObject*>(active->widget())) {
        FLoopMessage = false;
        stsMain->SetPanelText(2, StatusTextOf(active->widget()));
        return;
    }
    const TfrmObject* current = CurrentForm();
    if (!current) {
        // The Esc hint of a task that ended goes also without a connection window.
        if (FLoopMessage)
            stsMain->SetPanelText(2, QString());
        FLoopMessage = false;
        return;
    }
    FLoopMessage = false;
    // With 12 objects and none selected the text gives just the 12; with 3 selected it gives both
    // numbers.
    const int count = current->lstObject->Count();
    const int selected = current->lstObject->SelCount();
    stsMain->SetPanelText(2, selected <= 0 ? QStringLiteral("%1个对象存在。").arg(count)
                                           : QStringLiteral("正在从%1个里选择 %2个对象。").arg(count).arg(selected));
}

// First puts every command into its state without a current connection, then enables what the
// connection and its server version allow. The early return in between therefore leaves the
// administration commands off. It needs the menus to exist.
void TfrmMain::cmbDBNameChange()
{
    const bool hasConnection = cmbDBName->count() > 0;
    for (QAction* button : btnNew)
        button->setEnabled(hasConnection);
    for (const char* name : {"actDBCommit", "actDBRollback", "actDBLogoff", "actViewSQL", "actViewScript", "actAnalyze",
                             "actViewTemplate", "actViewComp", "actViewField", "actViewSQLCatch", "actViewSQLCRUD",
                             "actToolReportSetup", "actToolIndexAdviser", "actToolDBTest", "actAdminStatsPack"})
        Enable(Action(QLatin1String(name)), hasConnection);
    mnuCommandMenu->menuAction()->setEnabled(hasConnection);
    mnuReportMenu->menuAction()->setEnabled(hasConnection);
    static const char* const kAdmin[] = {"actAdminUser",   "actAdminStorage",  "actAdminSession",  "actAdminLock",
                                         "actAdminDatabase", "actAdminPerform", "actAdminExport",   "actAdminImport",
                                         "actExportdp",    "actAdminExportdp", "actAdminImportdp", "actAdminLoad",
                                         "actAdminDustBox"};
    for (const char* name : kAdmin)
        Enable(Action(QLatin1String(name)), false);
    Action(QStringLiteral("actAdminJob"))->setVisible(false);
    TfrmObject* current = CurrentForm();
    if (!current)
        return;
    for (const char* name : {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase",
                             "actAdminPerform", "actAdminExport", "actAdminImport", "actAdminLoad"})
        Enable(Action(QLatin1String(name)), true);
    Action(QStringLiteral("actAdminJob"))->setVisible(true);
    const int v = current->Session()->DBVer;
    Enable(Action(QStringLiteral("actAdminDustBox")), v >= 100000);
    for (const char* name : {"actAdminExportdp", "actExportdp", "actAdminImportdp"})
        Enable(Action(QLatin1String(name)), v >= 100000);
    // Only kinds with an editor, and of those the ones the server's version has.
    for (QAction* button : btnNew) {
        const int code = button->data().toInt();
        bool enabled = EditorRegistered(code);
        // Codes 48 to 50 are the three Java kinds; 55, 56 and 65 are type, type body and library.
        // At DBVer 80000 the latter can be on while the Java buttons are off, and at 80100 both
        // can be on, yet the recycle bin and the dp commands stay off.
        if (code >= 48 && code <= 50)
            enabled = enabled && v >= 80100;
        else if (code == 55 || code == 56 || code == 65)
            enabled = enabled && v >= 80000;
        button->setEnabled(enabled);
    }
    UpdateActions();
    ShowChildWindow(current);
}

void TfrmMain::btnNewClick(int typeCode)
{
    // Errors end here without a message, as for every new-object button.
    try {
        if (TfrmObject* current = CurrentForm())
            current->actNewExecute(typeCode);
    } catch (...) {
    }
}

// Triggering the button goes through the same handler as a left click. Beside the buttons nothing
// is triggered, and the menu then applies to the window already active.
void TfrmMain::popTaskPopup(const QPoint& pos)
{
    if (QAction* button = tolTask->actionAt(pos); button && button->actionGroup() == taskButtons_)
        button->trigger();
}

// Closes by way of the window's close event, so the window can still refuse.
void TfrmMain::mnuCloseWindowClick()
{
    if (QMdiSubWindow* active = mdiArea->activeSubWindow())
        active->close();
}

void TfrmMain::CreateWindowMenu()
{
    mnuWindow = menuBar()->addMenu(QStringLiteral("窗体(&W)"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    auto add = [this](const char* name, const QString& caption, auto handler) {
        QAction* a = mnuWindow->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add("actWindowCascade", QStringLiteral("重叠显示(&C)"), [this] { mdiArea->cascadeSubWindows(); });
    add("actWindowTileH", QStringLiteral("上下并排显示(&H)"), [this] {
        // One above the other, each as wide as the area.
        const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
        // Minimized windows take no share of the height, so only the others are counted.
        const int shown = int(std::count_if(windows.begin(), windows.end(),
                                            [](QMdiSubWindow* w) { return !w->isMinimized(); }));
        if (shown == 0)
            return;
        const QRect area = mdiArea->viewport()->rect();
        int top = 0, i = 0;
        for (QMdiSubWindow* w : windows) {
            if (w->isMinimized())
                continue;
            w->showNormal();
            // Multiplying before dividing spreads the rounding: 500 pixels for three windows give
            // the edges 166, 333 and 500, so the last one always ends at the area's edge.
            const int bottom = area.height() * ++i / shown;
            w->setGeometry(0, top, area.width(), bottom - top);
            top = bottom;
        }
    });
    add("actWindowTileV", QStringLiteral("左右并排显示(&V)"), [this] { mdiArea->tileSubWindows(); });
    add("actWindowMinimizeAll", QStringLiteral("全部最小化(&M)"), [this] {
        const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->showMinimized();
    });
    mnuWindow->addSeparator();
    add("actWindowClose", QStringLiteral("关闭(&L)"), [this] { mnuCloseWindowClick(); });
    // Must stay the last fixed entry: mnuWindowClick deletes everything after the last separator,
    // and a command added below it would vanish when the menu first opens.
    mnuWindow->addSeparator();
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] { mnuWindowClick(); });
}

void TfrmMain::mnuWindowClick()
{
    // The list of child windows after the last separator, rebuilt each time the menu opens.
    QList<QAction*> entries = mnuWindow->actions();
    // Deleting an action also takes it out of the menu. The loop stops at the separator, so the
    // fixed commands remain in entries for the next step.
    while (!entries.isEmpty() && !entries.last()->isSeparator())
        delete entries.takeLast();
    const bool any = !mdiArea->subWindowList().isEmpty();
    for (QAction* a : entries)
        if (!a->isSeparator())
            a->setEnabled(any);
    int n = 0;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* window = sub->widget();
        if (!window)
            continue;
        ++n;
        // The first nine windows get their digit as access key; from the tenth on only the title
        // is shown.
        QAction* a = mnuWindow->addAction((n < 10 ? QStringLiteral("&%1 ").arg(n) : QString()) + window->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        // A window freed while the menu is open takes its entry's work along.
        connect(a, &QAction::triggered, window, [this, window] { ShowChildWindow(window); });
    }
}

void TfrmMain::actDBLogonExecute()
{
    // No user and no OS authentication means nothing is given, so the dialog starts from the last
    // logon.
    TfrmLogon::ShowWindow(QString(), QString(), QString(), 0, false, false);
}

void TfrmMain::actDBLogoffExecute()
{
    TfrmObject* current = CurrentForm();
    if (!current)
        return;
    // Stands outside the try block, so an exception from it ends the method before the window
    // closes. One thrown by the closing itself is dropped.
    TfrmPerform::AutoSave(current->Session());
    try {
        ShowChildWindow(current);
        // The connection form sits inside an MDI subwindow, and it is that frame which must be
        // closed.
        current->parentWidget()->close();
    } catch (...) {
    }
}

bool TfrmMain::event(QEvent* e)
{
    // Hints of actions never write into the status bar's message panel.
    if (e->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(e);
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // The end without a close saved once already, asking nobody: the window only goes.
    if (ending_) {
        e->accept();
        return;
    }
    // Starts as false, so only a query that ran to its end and agreed lets the window close.
    bool canClose = false;
    Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        e->ignore();
        return;
    }
    // The program ends: it waits for another copy's lock no longer than an end by a signal, and
    // what it cannot write by then is kept for the next start.
    zq::SharedLock::endWithinWait();
    Guarded([this] { FormClose(); });
    e->accept();
}

// Works in two rounds: all questions come first, so a refusal or a cancelled AutoSave leaves every
// window open; only then are the connection windows closed. Windows that do not implement
// TCloseQuery are not asked.
bool TfrmMain::FormCloseQuery()
{
    // Every child window, the active one first, may refuse. A connection window asks the windows
    // it owns itself, so that no window asks twice.
    QList<QMdiSubWindow*> children = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(children.begin(), children.end());
    for (QMdiSubWindow* sub : children) {
        if (auto* form = qobject_cast<TzqForm*>(sub->widget()); form && form->OwnerForm())
            continue;
        if (auto* query = dynamic_cast<TCloseQuery*>(sub->widget()); query && !query->CloseQuery())
            return false;
    }

    if (TfrmObject* current = CurrentForm())
        TfrmPerform::AutoSave(current->Session()); // its Cancel ends the close with every window open

    // The connection windows close, the last opened first, without asking again; each closes the
    // windows it owns.
    for (TfrmObject* connection : ConnectionWindows())
        connection->FormClose();
    return true;
}

// For an end that cannot wait for answers. ending_ makes closeEvent accept at once and FormPaint
// stop before its messages. Each connection has its own try block, so a failure in one keeps
// neither the others nor the settings from being saved.
void TfrmMain::SaveWithoutAsking() noexcept
{
    ending_ = true;
    const TAskNobody nobody;
    // Declared after nobody and so destroyed before it: when the deferral ends, asking is still
    // switched off.
    const TDeferRegistryWrites once;
    for (TfrmObject* connection : ConnectionWindows()) {
        try {
            connection->FormClose();
        } catch (...) {
        }
    }
    try {
        FormClose();
    } catch (...) {
    }
}

// The deferral spans all four saves and ends with the method.
void TfrmMain::FormClose()
{
    const TDeferRegistryWrites once;
    SaveMainLayout();
    SaveOption();
    SaveEditorOptions();
    SaveSQLLogIndex();
}

// Without a stored key the default places from ResetToolbars stay. Values are read one by one with
// defaults, so a layout with missing values still loads.
void TfrmMain::LoadMainLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kMainKey, false))
        return;
    TCloseKeyAtEnd closer(reg);

    LoadPlacement(this, reg, ppState | ppPosition | ppSize);

    dockWorkSpace->setVisible(reg.GetBool(QStringLiteral("WorkSpace"), true));
    const int style = reg.GetInteger(QStringLiteral("WorkSpaceStyle"), 0);
    // Clamped because the stored number is cast to the enumeration: 7 becomes 3 and -1 becomes 0.
    lstWorkSpace->SetViewStyle(TViewStyle(std::clamp(style, 0, 3)));
    const Qt::DockWidgetArea area = areaOf(reg.GetInteger(QStringLiteral("WorkSpaceAlign"), 2));
    addDockWidget(area, dockWorkSpace);
    const bool vertical = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    const int current = vertical ? dockWorkSpace->height() : dockWorkSpace->width();
    // At least 1 pixel, and cut to half the window next: a stored 500 for a pane at the bottom of
    // a window 700 high becomes 350.
    int size = std::max(reg.GetInteger(QStringLiteral("WorkSpaceSize"), current), 1);
    // Half the window at most; the window's own size, since its layout is not made yet.
    size = std::min(size, (vertical ? height() : width()) / 2);
    resizeDocks({dockWorkSpace}, {size}, vertical ? Qt::Vertical : Qt::Horizontal);
    // SaveMainLayout writes this size again if the pane is hidden then, since a hidden pane has no
    // useful size of its own.
    dockWorkSpace->setProperty("WorkSpaceSize", size);

    tolTask->setVisible(reg.GetBool(QStringLiteral("TaskBar"), true));
    stsMain->setVisible(reg.GetBool(QStringLiteral("StatusBar"), true));

    // The bars are placed together, those read before a value that is no rectangle too.
    QList<TBarPlace> places;
    try {
        for (QToolBar* bar : ToolBars()) {
            const QString b = bar->objectName();
            QRect r = bar->geometry();
            if (reg.ValueExists(b + QStringLiteral("Rect"))) {
                // A value of another kind or length is an error the exception box reports.
                const QByteArray bytes = reg.ReadBinaryData(b + QStringLiteral("Rect"));
                if (bytes.size() != 16)
                    throw EzqError(QStringLiteral("“%1Rect”的值无效。").arg(b));
                r = bytesRect(bytes);
            }
            places.push_back({bar, r, reg.GetBool(b + QStringLiteral("Float"), false),
                              reg.GetBool(b + QStringLiteral("Visible"), true)});
        }
    } catch (...) {
        // The bars read so far get their places before the error goes on to the caller.
        PlaceToolBars(places);
        throw;
    }
    PlaceToolBars(places);
}

// Takes out or puts back the floating bars first, then lays out all docked ones together, and sets
// visibility last. Docked bars missing from places take part with the rectangle remembered from
// their previous placement.
void TfrmMain::PlaceToolBars(const QList<TBarPlace>& places)
{
    for (const TBarPlace& p : places) {
        // Kept with the bar for the sorting below and for SaveMainLayout, which writes it for a
        // hidden docked bar.
        p.bar->setProperty("LayoutRect", p.rect);
        if (p.floating) {
            removeToolBar(p.bar);
            // The tool flag turns the bar into a window of its own, which isWindow() reports here
            // and when saving.
            p.bar->setParent(this, Qt::Tool);
            p.bar->setGeometry(p.rect);
        } else if (p.bar->isWindow()) {
            p.bar->setParent(this);
        }
    }
    // Docked bars are laid out in rows by their stored top, left to right by their stored left,
    // once for all of them.
    QList<QToolBar*> docked;
    for (QToolBar* b : ToolBars())
        if (!b->isWindow())
            docked << b;
    std::stable_sort(docked.begin(), docked.end(), [](QToolBar* a, QToolBar* b) {
        const QRect ra = a->property("LayoutRect").toRect(), rb = b->property("LayoutRect").toRect();
        // Rounds the top to rows 28 pixels apart: the default tops 2, 30 and 58 give (2 + 14) / 28
        // = 0, 44 / 28 = 1 and 72 / 28 = 2. Small differences in height thus do not split a row:
        // tops from 0 to 13 are all row 0.
        const int rowA = (ra.top() + 14) / 28, rowB = (rb.top() + 14) / 28;
        return rowA != rowB ? rowA < rowB : ra.left() < rb.left();
    });
    int row = -1;
    for (QToolBar* b : docked) {
        const int r = (b->property("LayoutRect").toRect().top() + 14) / 28;
        // A break left from an earlier layout would start a row at the wrong bar, so it is removed
        // before the new ones are set.
        removeToolBarBreak(b);
        addToolBar(Qt::TopToolBarArea, b);
        if (row >= 0 && r != row)
            insertToolBarBreak(b);
        row = r;
    }
    // Comes last because changing a widget's parent hides it, which would undo a visibility set
    // earlier.
    for (const TBarPlace& p : places)
        p.bar->setVisible(p.visible);
}

// The removed action counts as gone even if the bar still lists it. A bar with no actions at all
// is empty too, and QWIDGETSIZE_MAX lifts the limit again.
void TfrmMain::FitToolBar(QToolBar* bar, const QAction* removed)
{
    // Shown or hidden stays the user's choice; without buttons the bar is only squeezed to nothing.
    const QList<QAction*> actions = bar->actions();
    const bool empty = std::all_of(actions.begin(), actions.end(), [removed](QAction* a) { return a == removed; });
    bar->setMaximumSize(empty ? QSize(0, 0) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// Handles three things and then passes each event on unconsumed: the first exposure, the key about
// to be matched as a shortcut, and buttons coming to or leaving a bar.
bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Expose && watched == windowHandle() && !painted_ && windowHandle()->isExposed()) {
        // Set before the work is queued, so another exposure cannot start FormPaint a second time.
        painted_ = true;
        watched->removeEventFilter(this);
        // Queued behind the exposure, so that it runs once the window has painted.
        QTimer::singleShot(0, this, [this] { Guarded([this] { FormPaint(); }); });
    }
    // The enabled states must be current when a shortcut is matched, or its action would not run;
    // plain typing matches none.
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt's special keys are numbered from Key_Escape up, letters and digits below it. Ctrl+S
        // and F5 therefore update the actions, while S and Shift+S do not.
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || k->key() >= Qt::Key_Escape)
            UpdateActions();
    }
    if ((e->type() == QEvent::ActionAdded || e->type() == QEvent::ActionRemoved)
        && (watched == tolTask || ToolBars().contains(watched))) {
        FitToolBar(static_cast<QToolBar*>(watched),
                   e->type() == QEvent::ActionRemoved ? static_cast<QActionEvent*>(e)->action() : nullptr);
    }
    return QMainWindow::eventFilter(watched, e);
}

// Writes the values LoadMainLayout reads, under the same names; a value added to one needs its
// counterpart in the other.
void TfrmMain::SaveMainLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kMainKey, true))
        return;
    TCloseKeyAtEnd closer(reg);

    SavePlacement(this, reg, ppState | ppPosition | ppSize);
    // isHidden() tells what was chosen for the widget itself; isVisible() would also be false
    // whenever the main window is not shown.
    reg.WriteBool(QStringLiteral("TaskBar"), !tolTask->isHidden());
    reg.WriteBool(QStringLiteral("StatusBar"), !stsMain->isHidden());
    reg.WriteBool(QStringLiteral("WorkSpace"), !dockWorkSpace->isHidden());
    reg.WriteInteger(QStringLiteral("WorkSpaceStyle"), int(lstWorkSpace->ViewStyle()));
    const Qt::DockWidgetArea area = dockWidgetArea(dockWorkSpace);
    reg.WriteInteger(QStringLiteral("WorkSpaceAlign"), alignOf(area));
    const bool vertical = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    // A hidden pane keeps the size it was given.
    const int size = dockWorkSpace->isHidden() ? dockWorkSpace->property("WorkSpaceSize").toInt()
                   : vertical                 ? dockWorkSpace->height()
                                              : dockWorkSpace->width();
    // A hidden pane that never got a size reads as 0 from its property; the stored value then
    // stays as it is.
    if (size > 0)
        reg.WriteInteger(QStringLiteral("WorkSpaceSize"), size);

    for (QToolBar* bar : {pnlDB, pnlEdit, pnlTool, pnlTool2, pnlAdmin, pnlNewObj}) {
        const QString b = bar->objectName();
        const bool floating = bar->isWindow();
        QRect r = bar->geometry();
        // A hidden docked bar has no current place in the layout, so the rectangle from its last
        // placement is written.
        if (!floating && bar->isHidden())
            r = bar->property("LayoutRect").toRect();
        reg.WriteBinaryData(b + QStringLiteral("Rect"), rectBytes(r));
        reg.WriteBool(b + QStringLiteral("Visible"), !bar->isHidden());
        reg.WriteBool(b + QStringLiteral("Float"), floating);
    }
}

// The default layout: three rows at tops 2, 30 and 58, ordered within a row by left, every bar
// docked and visible. PlaceToolBars turns the tops into rows, so new ones should keep the 28 pixel
// step.
void TfrmMain::ResetToolbars()
{
    struct Place {
        QToolBar* bar;
        int top, left, width;
    };
    const Place places[] = {{pnlDB, 2, 11, 278},    {pnlEdit, 2, 302, 105}, {pnlTool, 30, 11, 72},
                            {pnlAdmin, 30, 96, 172}, {pnlTool2, 30, 281, 99}, {pnlNewObj, 58, 11, 530}};
    QList<TBarPlace> placed;
    for (const Place& p : places)
        placed.push_back({p.bar, QRect(p.left, p.top, p.width, 24), false, true});
    PlaceToolBars(placed);
}

// Without a main window only the reserved words are loaded; shortcuts and editor properties belong
// to that window.
void LoadEditorOptions()
{
    if (frmMain)
        LoadShortCuts(frmMain);
    LoadReservedWords(AddReservedWords);
    if (frmMain)
        LoadEditorProp(frmMain->prpEditor);
}

// The counterpart of LoadEditorOptions, with the same condition: shortcuts and editor properties
// are written only while the main window exists.
void SaveEditorOptions()
{
    if (frmMain) {
        SaveShortCuts(frmMain);
        SaveEditorProp(frmMain->prpEditor);
    }
    SaveReservedWords();
}

#include "moc_fmain.cpp"
