#pragma once
// What the main window serves to every other window: the area the child windows live in, the
// main images, the status bar and its progress text, the task bar, the connection list, the
// editor settings, the actions by name and the main window's hooks that the windows call. The
// main window itself (main/fmain) derives from it; the windows below it see only this.

#include "controls/zqmemo.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QToolBar>

class QAbstractItemModel;
class QAction;
class QActionGroup;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class THTMLHelp;
class TzqListView;
class TzqSession;
class TzqStatusBar;
struct TzqListItem;

// What a child window answers when the main window wants to close. Connection windows and the
// base child window implement it.
class TCloseQuery {
public:
    virtual ~TCloseQuery() = default;
    virtual bool CloseQuery() = 0;
};

// Gives a control the program's shared look by its class: a code editor every setting of the main
// window's editor properties (prpEditor), the main window's editor menu "popEditor" when it has
// one, and the shared macro list; a text view the editor font; a string grid the Access-like
// editing mode. Other controls are left alone.
void ApplyControlFont(QWidget* Control);

// The task bar: a tool bar whose colour (its background and its buttons' face) comes from the
// palette of its class. A palette set on the bar itself would give every new task button a
// palette of its own, and the style's picture cache would keep the pictures of each of them.
class TzqTaskBar : public QToolBar {
    Q_OBJECT
public:
    TzqTaskBar(const QString& title, const QColor& colour, QWidget* parent);
};

class TzqMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit TzqMainFrame(QWidget* parent = nullptr);
    ~TzqMainFrame() override;

    // The model of the connection window selected in the connection list; none when none is.
    TzqSession* CurrentSession() const;
    // The connection list: one entry per connection window in logon order, its text the model's
    // DisplayText and its data the model (a QObject*). The connection boxes copy it and
    // follow its rows. A connection is told apart by its model, never by its text.
    const QAbstractItemModel* Connections() const;
    // The connection joins the list and becomes the current one. A second logon of the same
    // connection text is numbered " (2)", a third " (3)" (the lowest number no entry has): the
    // model keeps it as its display suffix, which every text naming the connection shows, so
    // that the user tells them apart. The entry reads the model's DisplayText.
    void AddConnection(TzqSession* session);
    // The connection leaves the list and the last one becomes current; false when it was not in it.
    // A connection window leaves it before its model goes, however the window ends.
    bool RemoveConnection(const TzqSession* session);
    // The entry of the connection becomes the current one; none when it has no entry.
    void SelectConnection(const TzqSession* session);
    // The child windows in the order they were created.
    QList<QWidget*> ChildWindows() const;
    // Brings a child window to the front and activates it.
    void ShowChildWindow(QWidget* window);
    // Puts a child window (or the sub-window frame around it) into the area; the sub-window that
    // holds it. Whenever it is restored from maximized or minimized it is fitted into the area.
    QMdiSubWindow* AddChildWindow(QWidget* window);
    // Takes a child window's sub-window out of the area at once. The window active before it
    // comes to the front, maximized when the removed one was.
    void RemoveChildWindow(QMdiSubWindow* sub);
    // Fits a child window's sub-window into the part of the area in sight, however small the main
    // window is.
    void FitIntoArea(QWidget* sub);
    // The child window that is active; none when none is (a dialog or another program in front).
    QWidget* ActiveChildWindow() const;
    // The child window that was active last, also while the program itself is not active.
    QWidget* CurrentChildWindow() const;
    // Calls slot with the child window that became active (none when none is) as long as context
    // lives, or until DropChildWindowActivated(context): a window that is half destroyed hears no
    // more.
    void OnChildWindowActivated(QObject* context, std::function<void(QWidget*)> slot);
    void DropChildWindowActivated(QObject* context);
    // A child window's own menu, shown in the menu bar before "窗体(&W)" while the window is the
    // active one (merged) and taken out again after.
    void MergeChildMenu(QMenu* menu, bool merged);
    // The report items of the report menu and the command items of the user-command menu, built
    // from their files; the menus' fixed entries left out.
    QList<QAction*> ReportMenuItems() const;
    QList<QAction*> CommandMenuItems() const;
    // Whether a drag comes from the workspace pane.
    bool IsWorkSpace(const QObject* source) const;
    // The newest child window of class T (or a class derived from it) whose caption equals
    // ACaption exactly and, given an owner, that works on that connection: two logons of one user
    // to one database give their windows the same captions. With ShowWindow it is brought to the
    // front first. Openers call it with the caption of the window they are about to create and
    // abort silently when one is found.
    template <class T>
    T* FindWindow(const QString& ACaption, bool ShowWindow, const TzqSession* owner = nullptr);
    // The progress text of a long loop, painted at once.
    void SetLoopMessage(int NowCount, int MaxCount);
    // A text in a panel of the status bar, painted at once with paintNow (for a loop that lets no
    // events run).
    void ShowStatusText(int panel, const QString& text, bool paintNow = false);
    // A status text of the child window that holds from: shown while that window is the active
    // one (or when no child window is), and again whenever it becomes active (SetDefMessage).
    void SetStatusText(QWidget* from, const QString& text);
    // The status text a child window set last; empty when it set none.
    static QString StatusTextOf(const QWidget* window);
    // The task bar: one checkable button per child window, the active window's one down. The
    // button belongs to its window and goes with it; its click shows the window.
    QAction* AddTaskButton(QWidget* window, const QString& caption);
    // An action of the main window by its object name ("actViewSQL", "actEditCopy"); none when
    // there is none. The windows' actions come from their folders' declarations (app/zqmainaction).
    QAction* Action(const QString& name) const;
    // Every action of the main window's menus and bars, the built-from-files items left out.
    QList<QAction*> Actions() const { return FActions.values(); }

    // The main window's own work that the windows start.
    // The resting status text: about the current connection window's object list, or the active
    // child window's own text when another kind of window is active.
    virtual void SetDefMessage() = 0;
    // After the current connection changed: enables the actions and brings that window to the front.
    virtual void cmbDBNameChange() = 0;
    // The workspace pane: rebuilt from the stored entries for the open connections, leaving out
    // EraseForm, a connection window that is closing.
    virtual void ShowWorkSpace(QWidget* EraseForm) = 0;
    // Adds the objects (caption the name, first sub-item the owner, image the type code) of the
    // connection text connect that the workspace does not hold yet, then stores and shows the
    // workspace; false when every one was there already.
    virtual bool AddWorkSpaceItems(const QString& connect, const QList<TzqListItem>& items) = 0;
    // Hands the current shortcut keys to every connection window.
    virtual void SetShortCut() = 0;
    // "更新最新信息": the active child window reads its data again.
    virtual void mnuReloadClick() = 0;
    // The user-command menu and the report menu rebuilt from their files, with every connection
    // window's copy.
    virtual void SetCommandList() = 0;
    virtual void SetReportList() = 0;

    // The main images; object type codes index them.
    QList<QIcon> imgMain;
    // The code editor settings every code editor copies.
    TzqMemoProp prpEditor;

signals:
    // The options dialog changed the options: the windows that show what depends on them follow.
    void OptionsChanged();

protected:
    // The main window's widgets: the windows reach them only through the services above.
    friend void ApplyControlFont(QWidget* Control);
    // The connection list (see Connections).
    QComboBox* cmbDBName = nullptr;
    QMdiArea* mdiArea = nullptr;
    TzqStatusBar* stsMain = nullptr;
    QToolBar* tolTask = nullptr;
    // "窗体(&W)": arranging the child windows and the list of them. The active child window puts
    // its own menu before it.
    QMenu* mnuWindow = nullptr;
    QMenu* mnuCommandMenu = nullptr;
    QMenu* mnuReportMenu = nullptr;
    // The code editors' pop-up menu.
    QMenu* popEditor = nullptr;
    // The help: F1 and the help buttons of every window.
    THTMLHelp* hlpMain = nullptr;
    QAction* actDBLogon = nullptr;
    TzqListView* lstWorkSpace = nullptr;
    QHash<QString, QAction*> FActions;
    QActionGroup* taskButtons_ = nullptr;
    bool FLoopMessage = false; // panel 2 holds the Esc hint of a running task
};

extern TzqMainFrame* frmMain;

// Puts the resting status text back when it goes out of scope, so a loop's progress text ends
// with the loop however the loop ends.
struct TRestoreDefMessage {
    TRestoreDefMessage() = default;
    TRestoreDefMessage(const TRestoreDefMessage&) = delete;
    TRestoreDefMessage& operator=(const TRestoreDefMessage&) = delete;
    ~TRestoreDefMessage() { frmMain->SetDefMessage(); }
};

template <class T>
T* TzqMainFrame::FindWindow(const QString& ACaption, bool ShowWindow, const TzqSession* owner)
{
    const QList<QWidget*> children = ChildWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (T* window = dynamic_cast<T*>(*it); window && (*it)->windowTitle() == ACaption) {
            if constexpr (requires { window->OwnerForm(); })
                if (owner && window->OwnerForm() != owner)
                    continue;
            if (ShowWindow)
                ShowChildWindow(*it);
            return window;
        }
    }
    return nullptr;
}
