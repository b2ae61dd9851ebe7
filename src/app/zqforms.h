#pragma once
// The base of every child window of the main window except the connection windows: the object
// editors, the SQL window, the monitors, the utility front ends and the tool windows. It binds a
// window to its connection's model (whose main session runs all its queries), gives it a task-bar
// button and an icon, asks about unsaved changes when it closes, and offers the hooks where each
// window restores and stores its settings and answers the two application messages.
//
//   TfrmSeq::TfrmSeq(TzqSession* owner, const QString& schema, const QString& name)
//       : TzqForm(owner)
//   {
//       ... controls, qrySeq = CreateQuery() ...
//       CreateTaskButton();
//       setWindowTitle(...);
//       Loaded();            // last: the window joins the main window
//   }

#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "core/zqsub.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMdiSubWindow;
class QTabWidget;
class TADQuery;
class TzqRegistry;

// Application messages, sent (not posted) to the child windows.
inline const QEvent::Type WM_DBCHANGE = QEvent::Type(0x8001); // connection windows were added or closed
inline const QEvent::Type WM_RELOAD = QEvent::Type(0x8002);   // read the data again

enum TSourceMode {
    smShow, // an interactive window
    smText  // a hidden instance that only produces DDL text for scripts
};

// Every edit and combo box of the window takes letters as typed: the option UseLowerName.
void AllowLowerCaseNames(QWidget* window);

class TzqForm : public QWidget, public TCloseQuery {
    Q_OBJECT
public:
    // AOwner: the model of the window's connection; none for a window of no connection. A window
    // opened from the main window passes frmMain->CurrentSession(), one opened from another
    // window that window's OwnerForm().
    explicit TzqForm(TzqSession* AOwner);
    ~TzqForm() override;

    TSourceMode SourceMode = smShow;

    // The connection the window belongs to. Setting another one re-binds every query of the
    // window to that connection's main session; none leaves them unbound.
    TzqSession* OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(TzqSession* value);
    // The object type code of the window's object; also its icon.
    int ObjType() const { return FObjType; }
    void SetObjType(int value);
    // The window creates an object that does not exist yet; every change calls ChangedIsNew.
    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool value);
    // The window holds changes not yet applied.
    bool Modified() const { return FModified; }
    void SetModified(bool value)
    {
        if (value == FModified)
            return;
        FModified = value;
        ChangedModified();
    }
    // The option UseLowerName as it was when the window was created.
    bool UseLowerName() const { return FUseLowerName; }
    // The text of the task button: longer than 12 characters it shows the first 12 and "…",
    // followed whole by suffix: the display suffix of the window's connection (" (2)" for a second
    // logon of one user to one database) for a window that belongs to one. Nothing without a
    // task button, which reads as empty.
    QString TaskCaption() const;
    void SetTaskCaption(const QString& value, const QString& suffix = QString());
    // The caption prefix followed by the connection the window works on, and the task caption of
    // that connection: called again whenever the window turns to another connection.
    void ShowConnectionCaption(const QString& prefix);
    QAction* TaskButton() const { return FTaskButton; }

    // Descendants call it in their constructor, before they set the task caption.
    void CreateTaskButton();
    // The window's and its task button's icon: image Value of the main images.
    void ShowObjTypeIcon(int Value);
    // The schema prefix ("SCOTT.") of generated statements: always in a window; in script text by
    // the script option Owner (0 always, 1 for other users than the logged-on one, 2 when Schema
    // differs from Other, else never). Never for a blank Schema.
    QString SchemaPrefix(const QString& Schema) const;
    QString SchemaPrefixEx(const QString& Schema, const QString& Other) const;
    // The same rule as a value, for the generators of statements.
    TPrefixRule PrefixRule() const;

    // A query of this window, bound to its owner's main session and re-bound with the owner.
    TADQuery* CreateQuery();
    // The window's own menu: in the main menu bar, before "窗体(&W)", while the window is active.
    void SetFormMenu(QMenu* menu);
    // Writes the size of the window's frame as "Width" and "Height" into the open key of reg, in
    // the normal window state only.
    void SaveWindowSize(TzqRegistry& reg) const;
    // Frees a query of CreateQuery before the window goes (a result frame freed on its own).
    void FreeQuery(TADQuery* query);

    // Asks about unsaved changes (Yes compiles, Cancel keeps the window) and stores the window's
    // settings when it may close.
    bool CloseQuery() override;

    // Hooks of the descendants, empty here.
    virtual void ChangedIsNew() {}       // after every write of IsNew: create or alter mode
    virtual void ChangedModified() {}    // after Modified changed
    virtual void Compile() {}            // build and run the DDL of the change
    virtual void Reload() {}             // on WM_RELOAD: read the data again
    virtual void DBChange() {}           // on WM_DBCHANGE: refresh lists of connections
    virtual void LoadFormSettings() {}   // at the end of construction: size and layout
    virtual void SaveFormSettings() {}   // when the window may close

protected:
    // The end of construction, when the descendant's controls exist: fits the edits to the option
    // UseLowerName, finds the page control that Ctrl+PgUp and Ctrl+PgDn switch, restores the
    // settings and puts the window into the main window, shown unless it only produces text.
    void Loaded();
    // One window of class T per caption and connection (none: of any connection): an open one is
    // brought to the front and the opening ends with the silent abort.
    template <class T>
    static void AbortIfOpen(const QString& caption, const TzqSession* owner)
    {
        if (frmMain->FindWindow<T>(caption, true, owner))
            Abort();
    }

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormActivate();
    void MergeFormMenu(bool active);
    void SwitchPage(int step);

    QPointer<TzqSession> FOwnerForm;
    int FObjType = 0;
    bool FIsNew = false;
    bool FModified = false;
    bool FUseLowerName = false;
    QAction* FTaskButton = nullptr;
    QTabWidget* FPageControl = nullptr;
    QMdiSubWindow* FSub = nullptr;
    QPointer<QMenu> FFormMenu;
    std::vector<std::unique_ptr<TADQuery>> FQueries;
};
