#pragma once
// The connection window: one per logon. It owns the model of that logon (TzqSession: the sessions,
// the server facts and the SQL helpers every window of the connection uses), shows it, and stands
// in the main window's connection list and task bar. Its left panel holds the object tree, its
// client panel the object list. The connection's other windows hold the model and reach this
// window only through what it implements of TzqConnectionView.

#include "app/zqconnview.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "objects/zqobjaction.h"
#include "objects/zqobjlist.h"
#include "platform/zqdb.h"

#include <QEvent>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TzqListView;

// One object of the copy list.
struct TCopyObjectList {
    QString Schema;
    QString ObjectName;
    int ObjectType = 0;
};
// The copy list: one for the whole program, replaced by each copy and emptied when any connection
// window closes.
QList<TCopyObjectList>& CopyObjects();

class TfrmObject : public QWidget, public TCloseQuery, public TzqConnectionView {
    Q_OBJECT
    // First, so that it goes last: the window's queries use its sessions.
    std::unique_ptr<TzqSession> FSession;

public:
    // Logs on to the net service name SID. Mode 1 connects as SYSDBA, 2 as SYSOPER, any other as a
    // normal user; an empty user and password log on with operating-system authentication. On
    // return the window is shown, current and connected; when the main session cannot connect the
    // database error propagates and no window is left behind.
    TfrmObject(const QString& SID, const QString& UserID, const QString& Password, int Mode);
    ~TfrmObject() override;

    // The logon the window shows: its sessions, server facts and SQL helpers.
    TzqSession* Session() const { return FSession.get(); }
    TADQuery qryObject; // fills the object list
    int Disp = 0; // owner filter of the object tree: 0 all users, 1 the login user, 2 the chosen set

    QAction* TaskButton() const { return FTaskButton; }

    // Asks every window this window owns, the newest first, whether it may close; then, when the
    // main session holds changes the program posted or ran and did not commit, whether to commit
    // them, roll them back or keep the connection.
    bool CloseQuery() override;
    // Closes the connection: stores the layout and the owner filter, closes the windows it owns and
    // the sessions, leaves the connection list and tells every child window.
    void FormClose();

    // The object tree of users and kinds, by the tree mode (option TreeSort) and Disp; the list
    // then shows the objects of the node it selects.
    void ShowTree() override;
    // The objects of the selected tree node. IsGrep lists every name whatever the find box holds
    // and leaves its history alone.
    void ShowObject(bool IsGrep);
    // Enables and shows the actions of the window's menu for the current node and selection.
    void mnuObjectClick();
    // The key prefix of the column widths of the layout shown.
    QString FViewType;

    // An action, menu (its menuAction) or separator of the window by name ("actOpen", "mnuNew1").
    QAction* Action(const QString& name) const;
    // Opens the empty editor of a kind (a type code) for the logged-on user.
    void actNewExecute(int typeCode);
    // The window's actions take the shortcut keys of the main window's actions of the same role.
    void SetShortCut();
    // The report menu "报表输出(&X)": a copy of the main window's report items.
    void SetReportList();
    // Writes the report of Sender (a report item: its name and, in its data, its kind) for the
    // selected objects into the workbook the user chooses.
    void ReportClick(QAction* Sender);
    // The list report RepName of the selected objects into FileName; every selected row is
    // deselected. False when the report was refused or failed (the user was told why).
    bool OutputListReport(const QString& RepName, const QString& FileName);
    // The definition report RepName of the selected tables and views: a workbook each in Folder,
    // or a sheet each in FileName. Objects that failed are added to Failed; false when Esc
    // stopped the run.
    bool OutputDefinitionFiles(const QString& RepName, const QString& Folder, QStringList& Failed);
    bool OutputDefinitionSheets(const QString& RepName, const QString& FileName, QStringList& Failed);
    // Whether a report of this kind can be written now.
    static bool ReportRunnable(int kind);

    // How one object of a run over the selection ends: deselected, left selected (for a later
    // pass), removed from the list, or left selected with the run ended.
    enum class TRunStep { Done, Keep, Remove, Stop };
    // The common run over the selected objects, in list order: wait cursor, the list's change
    // event detached, progress in the status bar, Esc checked before each object, each finished
    // row deselected (or removed); everything restored on every way out, exceptions included.
    // Scroll brings each row into view. Passes repeats the run over the rows left selected as
    // long as the last pass removed or finished some. Process is given the row's current index
    // and must not change the list's rows other than through its result.
    void RunSelected(bool Scroll, bool Passes, const std::function<TRunStep(int row)>& Process);
    // The number of selected rows; during a run, the rows not yet done plus those kept.
    int SelectedCount() const;

    // The actions on the selected objects.
    void actOpenExecute();
    void actOpenModeExecute(TOpenMode mode);
    void actOpenDataTopExecute();
    void actExecExecute();
    void actCompileExecute();
    void actDeleteExecute();
    void actIndexMonitoringExecute(bool monitoring);
    void actConstStateExecute(bool enable);
    void actIndexFragmentExecute();
    // The print procedure of actPrint: records the DDL of every selected object, each under
    // owner "." name with its pages numbered from 1. Partitions and indexes of primary and unique
    // keys, whose DDL comes with their table, are passed over.
    void PrintSelected();
    // Whether the index is that of a primary or unique key of the same name, whose DDL comes with
    // its table.
    bool IsKeyIndex(const QString& Owner, const QString& IndexName);
    // The list row as the object actions read it.
    TObjectRef RowObject(int row) const;

    // Script output of the selected objects into files, after the options dialog.
    void actScriptExecute();
    // Copy puts the selected objects into the process-wide copy list and their names on the
    // clipboard; paste creates each copied object again under the owner of the selected tree node
    // and a new name, through the DDL preview and run.
    void actCopyExecute();
    void actPasteExecute();
    // The backups of an object's DDL before and after a change, by the options SaveBeforeSrc... and
    // SaveAfterSrc...; the editors call them from their compile step. Errors reach the caller.
    void SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType);
    void SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType);
    // The SCRIPT_NAME of an object in the script-name table sqlName (NameTableSQLName); empty when
    // the table has no row for it.
    QString ScriptNameOf(const QString& sqlName, const QString& Schema, const QString& ObjectName, int ObjectType);

    // User commands: mnuCommand repeats the main window's command items (their captions and
    // keys); a click runs the command on this connection.
    void SetCommandList();
    // Reads the command file of AName into the four values; raises when the file cannot be read,
    // is not ours or of a newer version, or lacks an attribute.
    void GetCommandValue(const QString& AName, bool& Dialog, bool& SQLWindow, bool& Error, QString& SQL);
    // Runs the command named by Sender (a menu item or a tool button; an invisible one does
    // nothing): once, or with placeholders once per selected object. A file error raises before
    // anything runs.
    void UserCommandClick(QObject* Sender);
    // The server's trace file of the session SID, Serial: the trace folder of the options, the
    // file name by the server's version and ".trc" (no process part when the session is gone).
    QString GetTraceFileName(int SID, int Serial) override;

    // What the connection's other windows read of this one.
    QWidget* DialogParent() override { return this; }
    QList<TzqSelectedObject> SelectedObjects() const override;
    bool TreeByUser() const override;
    bool IsObjectList(const QObject* source) const override;
    void ApplyOptions(bool treeSortChanged) override;

    // The object-list tools.
    void actSynonymExecute();
    void actCrossExecute();
    void actGrepExecute();
    void actAddWorkSpaceExecute();
    // The selected objects for the export and load windows: owner "." name and CR LF per object.
    QString SelectedListText() const;
    // The tree's pop-up: a logon as the user of the node under the mouse, on the same database.
    void actLogonExecute();

    // Layout: the tree panel beside the object list.
    QWidget* pnlTree = nullptr;
    QToolBar* pnlTool = nullptr;
    QAction* btnTree1 = nullptr;  // users, then kinds
    QAction* btnTree2 = nullptr;  // kinds, then users
    QAction* btnLevel0 = nullptr; // list objects when the database node is selected
    QAction* btnLevel1 = nullptr; // list objects when a level-1 node is selected
    QComboBox* cmbTree = nullptr; // Disp: "所有用户", "登录用户", "设定"
    QTreeWidget* lstTree = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlObject = nullptr;
    QToolBar* pnlFind = nullptr;
    QToolButton* btnWhere = nullptr;
    QToolButton* btnGrep = nullptr;
    QComboBox* cmbFind = nullptr;
    QToolButton* btnShowFragment = nullptr;
    TzqListView* lstObject = nullptr;

    // "对象列表(&O)": in the main window's menu bar while the window is active, and the list's
    // context menu.
    QMenu* mnuObject = nullptr;
    QMenu* popTree = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildTree();
    void CreateControls();
    void CreateActions();
    QAction* NewAction(const char* name, const QString& caption, int image = -1);
    // Connects the action's handler; actions without one stay disabled.
    void OnExecute(QAction* action, std::function<void()> handler);
    void ApplyStates(const TActionStates& states);
    TObjectSelection Selection() const;
    TObjectNode SelectedNode() const;
    // The list's change event (the status text) is detached while the list is rebuilt.
    void SetListChangeAttached(bool attached);
    // A source backup by the options of one side.
    void SaveSourceBackup(bool after, const QString& Schema, const QString& ObjectName, int ObjectType);
    // The owner a paste creates its objects for: the selected tree node's.
    QString PasteOwner() const;

    void btnTreeClick();
    void cmbTreeChange(int index);
    void lstTreeChange();
    void popTreePopup();
    void lstObjectChange();
    void lstObjectEdited(int row, QString& text);
    void cmbFindEnter();
    void lstObjectEnter();
    void actShowFragmentUpdate();
    // Connects the actions on the selected objects (their slots live with the actions).
    void ConnectObjectActions();
    // Connects the object-list tools (synonyms, dependencies, search, workspace, logon).
    void ConnectToolActions();

    void FormActivate();
    void FormDeactivate();
    void ReadServerFacts();
    void LoadWindowState();
    void SaveWindowState();
    QString ObjectTreeKey() const;
    // Sends an application message to every child window of the main window, the oldest first.
    void SendToChildWindows(QEvent::Type type);
    // The windows of this connection go, and the window leaves the main window: its area, task
    // bar, connection list and workspace, the other windows told. However the window ends.
    void FreeOwnedWindows();
    void LeaveMainWindow();

    QMdiSubWindow* FSub = nullptr; // none once the window has left the main window
    QAction* FTaskButton = nullptr;
    QHash<QString, QAction*> FActions;
    QTimer* FTreeChangeTimer = nullptr;
    bool FTreeChangeAttached = false;
    bool FListChangeAttached = false;
    TObjectListLayout FLayout; // of the rows shown
    int FRunSelected = -1;     // during a run: the rows still selected; -1 outside a run
    QTreeWidgetItem* FRSelected = nullptr; // the node the tree's pop-up was last opened on
};
