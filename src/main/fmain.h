#pragma once
// The main window: the frame of every child window, with its tool bars, connection list, status
// bar, task bar and workspace pane. It starts the first logon and, when it closes, asks every
// child window, closes the connections and writes the options and its layout.

#include "app/zqmainframe.h"
#include "core/zqreg.h"

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QDockWidget;
class QToolBar;
class QMimeData;
struct TzqListItem;
struct TzqMainActionPlace;
class TEditor;
class TfrmObject;
class TFindDialog;
class TEditCommands;

// The command line: "/U=user[/password][@database]" (a password in double quotes may hold "/",
// "@" and blanks), "/SYSDBA", "/SYSOPER", "/V=n", "/D".
struct TCommandLine {
    QString User, Password, Database;
    int Mode = 0; // 0 normal, 1 SYSDBA, 2 SYSOPER
    int ForcedServerVersion = 0;
    bool DebugSwitch = false;
};
TCommandLine ParseCommandLine(const QStringList& parameters);
// The program's own command line, read at the start before anything else; the password is then
// overwritten in the process's argument memory, so that the process list no longer shows it.
TCommandLine TakeCommandLine(int argc, char* argv[]);
// What TakeCommandLine read; the main window's first logon uses it (else the application's
// arguments).
extern std::optional<TCommandLine> StartCommandLine;

// The SHORTCUT, RESERVE and EDITOR keys for the main window's actions and prpEditor, in the order
// of the option load and save: SHORTCUT, RESERVE, EDITOR when loading; SHORTCUT, EDITOR, RESERVE
// when saving. They follow LoadOption and SaveOption.
void LoadEditorOptions();
void SaveEditorOptions();

// The web addresses of the Help menu's home pages: product home, feature page, FAQ. An empty
// address gives no menu item.
extern QStringList HomePageAddresses;

// Where the actions the windows' folders declare (app/zqmainaction) stand in the main window's
// menus and bars, and in which order.
const QList<TzqMainActionPlace>& MainActionOrder();

// The first logon, run on the first paint: the program entry sets it to the logon dialog's
// (TfrmLogon::FirstLogon), so that a main window of a test opens no dialog by itself.
extern std::function<void(const TCommandLine&)> FirstLogon;

class TfrmMain : public TzqMainFrame {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadMainLayout();
    void SaveMainLayout();
    void ResetToolbars();

    // Services to the child windows.
    // The connection window of the selected entry of the connection list; none when none is.
    TfrmObject* CurrentForm() const;
    // The connection window whose user " @ " database equals ServerName exactly: the current one
    // when it matches, otherwise the newest.
    TfrmObject* GetDBForm(const QString& ServerName) const;
    // The connection windows, newest first.
    QList<TfrmObject*> ConnectionWindows() const;
    void SetDefMessage() override;
    void cmbDBNameChange() override;

    // Right click on the task bar: the window of the button under pos comes to the front, so that
    // the pop-up's "关闭" closes that window.
    void popTaskPopup(const QPoint& pos);
    void mnuCloseWindowClick();
    // A new-object button: the empty editor of its kind on the current connection.
    void btnNewClick(int typeCode);

    // Runs the update handlers of the actions: the Edit menu's by the focused control, the
    // report items' and the version rules. Runs at idle, when the focus moves, before a
    // shortcut is matched and when a menu opens.
    void UpdateActions();

    // Menus built from files and settings.
    // The user-command menu from the command files, then every connection window's copy.
    void SetCommandList() override;
    // A command item of the menu: the current connection window runs it; what escapes is dropped.
    void mnuUserCommandClick(QAction* item);
    // Runs the report of a main-window report item on the current connection window.
    void mnuReportClick(QAction* item);
    void SetReportList() override;
    void SetHomePage();
    void SetExcelExt();
    void SetShortCut() override;

    void ShowWorkSpace(QWidget* EraseForm) override;
    // A drop on the pane: objects dragged from the object list (source) of an open connection
    // window are added once each; anything else is refused (false).
    bool WorkSpaceDrop(const QMimeData* data, QObject* source);
    bool AddWorkSpaceItems(const QString& connect, const QList<TzqListItem>& items) override;
    // Placement of the pane: 1 top, 2 bottom, 3 left, 4 right.
    void PlaceWorkSpace(int align);
    // The connection window of a workspace entry's connection text (letter case aside).
    TfrmObject* WorkSpaceForm(const QString& connect) const;

    // View menu.
    void mnuDisplayClick();
    void mnuToolClick(QAction* item);
    void mnuWorkSpaceClick();
    void mnuTaskBarClick();
    void mnuStsbarClick();
    void mnuDispListClick();
    void mnuDispReportClick();
    void mnuReloadClick() override;
    // The owner and table actViewField opens: from the focused code editor's selection or the
    // focused list's selected row, else the current user's schema and no table.
    void ViewFieldTarget(QString& Schema, QString& Table) const;

    // The editor commands' target: the commands of the focused control; none when it has none.
    std::shared_ptr<TEditCommands> FocusedCommands() const;
    // The find and replace dialogs' Find and the replace dialog's Replace.
    void actEditFindNextExecute(TFindDialog* Sender);
    void dlgReplaceReplace(bool all);

    // The main window's widgets: open to its own units and its tests; the other windows reach
    // them only through the main frame's services.
    using TzqMainFrame::actDBLogon;
    using TzqMainFrame::cmbDBName;
    using TzqMainFrame::hlpMain;
    using TzqMainFrame::lstWorkSpace;
    using TzqMainFrame::mdiArea;
    using TzqMainFrame::mnuCommandMenu;
    using TzqMainFrame::mnuReportMenu;
    using TzqMainFrame::mnuWindow;
    using TzqMainFrame::popEditor;
    using TzqMainFrame::stsMain;
    using TzqMainFrame::tolTask;

    QAction* actDBLogoff = nullptr;
    // The 22 new-object buttons of pnlNewObj ("btnNewTable" ...), each holding its type code.
    QList<QAction*> btnNew;
    QMenu* popTask = nullptr;
    QAction* mnuCloseWindow = nullptr;

    QToolBar* pnlDB = nullptr;
    QToolBar* pnlEdit = nullptr;
    QToolBar* pnlTool = nullptr;
    QToolBar* pnlAdmin = nullptr;
    QToolBar* pnlTool2 = nullptr;
    QToolBar* pnlNewObj = nullptr;
    QDockWidget* dockWorkSpace = nullptr;
    QMenu* popWorkSpace = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuDisplay = nullptr;
    QMenu* mnuToolbar = nullptr;
    QMenu* mnuAdmin = nullptr;
    QMenu* mnuTool = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuHelpHomePage = nullptr;
    TFindDialog* dlgFind = nullptr;
    TFindDialog* dlgReplace = nullptr;

    // The six tool bars in the order the layout reads them.
    QList<QToolBar*> ToolBars() const;
    // A bar without buttons (removed not counted) takes no room until it gets some.
    void FitToolBar(QToolBar* bar, const QAction* removed);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The actions, menus and bars of the main window, created before the shortcuts are loaded.
    void CreateMenus();
    void CreateEditActions();
    void CreateWorkSpace();
    QAction* NewAction(const QString& name, const QString& caption, const QString& hint, int image = -1,
                       const QKeySequence& shortcut = QKeySequence());
    // Appends the windows' actions of the menu or bar place in their order (MainActionOrder).
    void AddWindowActions(QWidget* place);
    // Connects the action's handler; actions without one stay disabled.
    void OnExecute(QAction* action, std::function<void()> handler);
    // Enabled when on and the action has a handler.
    static void Enable(QAction* action, bool on);
    // Commit and rollback: the statement on the current connection, then the status text. A commit
    // first posts what was typed into the connection's grids.
    void EndTransaction(const QString& statement, const QString& done);
    void actHelpAboutExecute();
    void UpdateEditActions();
    void actEditJumpExecute();
    void actEditFormatExecute();
    void actEditOpenExecute();
    void actEditSelectAllExecute();
    TEditor* FocusedEditor() const;
    bool WorkSpaceAccepts(const QMimeData* data, QObject* source) const;
    void OpenWorkSpaceItems(int mode);
    // The run window of each selected procedure, function, package or package body.
    void ExecWorkSpaceItems();
    void mnuWorkSpaceRenameClick();
    void lstWorkSpaceEdited(int row, QString& text);
    void mnuWorkSpaceDeleteClick();
    void mnuWorkSpaceExecClick();
    void popWorkSpacePopup();

public:
    // The process ends without a close (the window system went away, the session ends, a
    // terminating signal): saves what a close saves, without asking anything. A start not over
    // yet opens no logon any more (saving a password waits in an event loop).
    void SaveWithoutAsking() noexcept;

private:
    void FormCreate();
    void FormPaint();
    bool FormCloseQuery();
    void FormClose();
    struct TBarPlace {
        QToolBar* bar;
        QRect rect;
        bool floating, visible;
    };
    void PlaceToolBars(const QList<TBarPlace>& places);
    void actDBLogonExecute();
    void actDBLogoffExecute();
    void CreateWindowMenu();
    void mnuWindowClick();

    bool painted_ = false;
    // Nothing is written to the settings file before the first paint and the first logon after it.
    std::unique_ptr<TDeferRegistryWrites> startWrites_ = std::make_unique<TDeferRegistryWrites>();
    bool ending_ = false; // SaveWithoutAsking ran
};

// The main window as itself, for the units of the main window.
inline TfrmMain* MainForm()
{
    return static_cast<TfrmMain*>(frmMain);
}

