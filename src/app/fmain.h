#pragma once
// The main window: the frame of every child window, with its tool bars, connection list, status
// bar, task bar and workspace pane. It starts the first logon and, when it closes, asks every
// child window, closes the connections and writes the options and its layout.

#include "controls/zqmemo.h"

#include <QIcon>
#include <QMainWindow>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QDockWidget;
class QListView;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class TzqStatusBar;
class TfrmObject;

// What a child window answers when the main window wants to close. Connection windows and the
// base child window implement it.
class TCloseQuery {
public:
    virtual ~TCloseQuery() = default;
    virtual bool CloseQuery() = 0;
};

// The command line: "/U=user[/password][@database]", "/SYSDBA", "/SYSOPER", "/V=n", "/D".
struct TCommandLine {
    QString User, Password, Database;
    int Mode = 0; // 0 normal, 1 SYSDBA, 2 SYSOPER
    int ForcedServerVersion = 0;
    bool DebugSwitch = false;
};
TCommandLine ParseCommandLine(const QStringList& parameters);

// Gives a control the program's shared look by its class: a code editor every setting of the main
// window's editor properties (prpEditor), the main window's editor menu "popEditor" when it has
// one, and the shared macro list; a string grid the Access-like editing mode. Other controls are
// left alone.
void ApplyControlFont(QWidget* Control);


// The SHORTCUT, RESERVE and EDITOR keys for the main window's actions and prpEditor, in the order
// of the option load and save: SHORTCUT, RESERVE, EDITOR when loading; SHORTCUT, EDITOR, RESERVE
// when saving. They follow LoadOption and SaveOption.
void LoadEditorOptions();
void SaveEditorOptions();

// The first logon, run on the first paint: the program entry sets it to the logon dialog's
// (TfrmLogon::FirstLogon), so that a main window of a test opens no dialog by itself.
extern std::function<void(const TCommandLine&)> FirstLogon;

class TfrmMain : public QMainWindow {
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
    // The newest child window of class T (or a class derived from it) whose caption equals
    // ACaption exactly; with ShowWindow it is brought to the front first. Openers call it with the
    // caption of the window they are about to create and abort silently when one is found.
    template <class T>
    T* FindWindow(const QString& ACaption, bool ShowWindow);
    // The status text about the current connection window's object list.
    void SetDefMessage();
    // The progress text of a long loop, painted at once.
    void SetLoopMessage(int NowCount, int MaxCount);
    // After the current connection changed: enables the actions and brings that window to the front.
    void cmbDBNameChange();
    // Brings a child window to the front and activates it.
    void ShowChildWindow(QWidget* window);
    // The child windows in the order they were created.
    QList<QWidget*> ChildWindows() const;

    // The task bar: one checkable button per child window, the active window's one down. The
    // button belongs to its window and goes with it; its click shows the window.
    QAction* AddTaskButton(QWidget* window, const QString& caption);
    // Right click on the task bar: the window of the button under pos comes to the front, so that
    // the pop-up's "关闭" closes that window.
    void popTaskPopup(const QPoint& pos);
    void mnuCloseWindowClick();
    // A new-object button: the empty editor of its kind on the current connection.
    void btnNewClick(int typeCode);

    // The main images; object type codes index them.
    QList<QIcon> imgMain;

    QAction* actDBLogon = nullptr;
    QAction* actDBLogoff = nullptr;
    // The 22 new-object buttons of pnlNewObj ("btnNewTable" ...), each holding its type code.
    QList<QAction*> btnNew;
    QMenu* popTask = nullptr;
    QAction* mnuCloseWindow = nullptr;
    // "窗体(&W)": arranging the child windows and the list of them. The active connection window
    // puts its menu before it.
    QMenu* mnuWindow = nullptr;

    QMdiArea* mdiArea = nullptr;
    QToolBar* pnlDB = nullptr;
    QToolBar* pnlEdit = nullptr;
    QToolBar* pnlTool = nullptr;
    QToolBar* pnlAdmin = nullptr;
    QToolBar* pnlTool2 = nullptr;
    QToolBar* pnlNewObj = nullptr;
    QComboBox* cmbDBName = nullptr;
    TzqStatusBar* stsMain = nullptr;
    QToolBar* tolTask = nullptr;
    QDockWidget* dockWorkSpace = nullptr;
    QListView* lstWorkSpace = nullptr;
    // The code editor settings every code editor copies.
    TzqMemoProp prpEditor;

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
    bool FLoopMessage = false; // panel 2 holds the Esc hint of a running task
    void FormCreate();
    void FormPaint();
    bool FormCloseQuery();
    void FormClose();
    void PlaceToolBar(QToolBar* bar, const QRect& rect, bool floating, bool visible);
    void actDBLogonExecute();
    void actDBLogoffExecute();
    void CreateWindowMenu();
    void mnuWindowClick();

    bool painted_ = false;
    QActionGroup* taskButtons_ = nullptr;
};

extern TfrmMain* frmMain;

template <class T>
T* TfrmMain::FindWindow(const QString& ACaption, bool ShowWindow)
{
    const QList<QWidget*> children = ChildWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (T* window = dynamic_cast<T*>(*it); window && (*it)->windowTitle() == ACaption) {
            if (ShowWindow)
                ShowChildWindow(*it);
            return window;
        }
    }
    return nullptr;
}
