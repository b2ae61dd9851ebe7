#pragma once
// The base of every object editor: the window that reads one database object from the dictionary
// into its controls, turns the user's changes into DDL, applies it through the DDL preview and run
// windows, reloads, deletes the object, and, created hidden in text mode, writes the object's
// CREATE script. An editor builds its own controls on tabDefine and the pages it adds, supplies
// the role operations (PrepareQueries, ReadDefinition, MakeCreateSQL, ...) and its checks, and
// ends its constructor with Start:
//
//   TfrmSynonym::TfrmSynonym(TzqSession* owner, const QString& schema, const QString& name,
//                            TOpenMode mode, TSourceMode sourceMode)
//       : TzqObjForm(owner, kSynonymKind, schema, name, sourceMode, &FindOpen<TfrmSynonym>)
//   {
//       ... controls ...
//       Start(mode);   // duplicate check done; presets, first page, IsNew, load, into the main window
//   }
//
// A constructor that ends with the silent abort (the object is open already, or cannot be read)
// leaves nothing behind.

// The connection window first: the base window keeps a guarded pointer to it.
#include "app/zqsession.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QIODevice;
class QListWidget;
class QMenu;
class QMenuBar;
class QTabWidget;
class QVBoxLayout;
class QToolBar;
class TfraCross;
class TfraGrant;
class TzqRegistry;
class TfraStorage;
class TzqComboBox;
class TzqMemo;
class TzqStrEdit;

// How an editor changes an existing object.
enum TChangeBy {
    cbAlter,    // ALTER, or DROP and CREATE when NeedsRecreate
    cbRecreate, // always DROP and CREATE
    cbReplace   // CREATE OR REPLACE: nothing is dropped
};

// What differs between the editors in the shared cycle.
struct TObjEditorKind {
    QString Word;          // the caption's kind: "INDEX"
    int ObjType = 0;       // type code
    QString GuiKey;        // subkey of GUI holding Width and Height
    bool HasSchema = true; // a schema box; otherwise the caption has the name alone
    // The name panel on the tool bar; without it the editor keeps the object's schema and name
    // in the hidden boxes and checks its own boxes instead.
    bool HasNamePanel = true;
    TChangeBy ChangeBy = cbAlter;
    // Message near-twins of the editors.
    QString AskReload = QStringLiteral("取消所有的变更吗？");
    QString AskDelete = QStringLiteral("删除对象吗？");
    QString EmptySchema = QStringLiteral("请输入schema名。");
    QString EmptyName = QStringLiteral("请输入名称。");
    bool ChecksSchema = true; // an empty schema box is refused
    QString NotFound = QStringLiteral("无法读取定义信息。");
    QString AskPageChange = QStringLiteral("当前信息已被改变，需要重新编译吗？");
    QString Deleted = QStringLiteral("对象已经被删除。");
    int NoChangeIcon = 0x0030; // MB_ICONWARNING
    // "没有找到更改的地方。" reloads the object; otherwise the window keeps its state.
    bool NoChangeReloads = true;
    // The delete action's caption ("删除对象(&D)" in the index editor).
    QString DeleteCaption = QStringLiteral("删除(&D)");
    // Output actions (print, save) on a drop-down button and in the menu.
    bool HasOutput = false;
};

// Copies the items of from (the selected ones, or all) that to does not hold yet to the end of to,
// in from's order; true when one was added.
bool CopyListItems(const QListWidget* from, QListWidget* to, bool selectedOnly);
// Refills a box's list from fill each time the list opens (click, F4, Alt+Down); the text stays.
void RefillComboOnDropDown(TzqComboBox* box, std::function<QStringList()> fill);
// Deletes the selected items; true when one was deleted.
bool DeleteSelectedItems(QListWidget* list);

// Closes a query on every way out of a block.
struct TQueryCloser {
    TADQuery* Query;
    ~TQueryCloser();
};

class TzqObjForm : public TzqForm {
    Q_OBJECT
public:
    ~TzqObjForm() override;

    const TObjEditorKind& Kind() const { return FKind; }
    // The texts of the schema and name boxes.
    QString Schema() const;
    QString ObjectName() const;
    // The caption of an existing object's window: kind, " - ", [schema "."] name, " @ " database
    // and the display suffix of a second logon.
    QString ObjectCaption(const QString& schema, const QString& name) const;

    // Binds values to the query's parameters in order (strings or wide strings by the client's
    // version) and opens it.
    static void OpenQuery(TADQuery* query, const QStringList& values);
    // The same, then the values of field of every row; the query is closed afterwards.
    static QStringList ReadColumn(TADQuery* query, const QStringList& values, int field = 0);
    // The window create builds; nothing when it ended with the silent abort (the dispatch's Open).
    static QWidget* OpenOrNothing(const std::function<QWidget*()>& create);

    // The cycle: reading the object into the controls (Modified is False on every way out),
    // compiling the change, reloading after a question, deleting.
    virtual void LoadDefinition();
    void Compile() override;
    void Reload() override;
    // A change typed into a data grid and not posted is asked about first (KeepPendingEdits).
    bool CloseQuery() override;
    void ChangedIsNew() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    virtual void actDeleteExecute();
    // The print dialog over PrintDefinition, for an object that is neither new nor changed.
    void actPrintExecute();
    // Records the definition as saved to a file (MakeFileSQL), titled schema "." name.
    void PrintDefinition();
    void actSaveExecute();

    // The code editor of the source page: the comment check jumps to a line in it.
    TzqMemo* SourceMemo() const { return txtSource; }

    // Controls every editor has.
    QToolBar* tolCmd = nullptr;
    QWidget* pnlName = nullptr;
    TzqComboBox* cmbSchema = nullptr; // none for objects without a schema
    TzqStrEdit* txtName = nullptr;
    QTabWidget* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSource = nullptr;
    TzqMemo* txtSource = nullptr;
    QAction* actCompile = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actDelete = nullptr;
    QAction* actExit = nullptr;
    QAction* actOutput = nullptr; // editors with output
    QAction* actPrint = nullptr;
    QAction* actSave = nullptr;
    QAction* actDataGenerate = nullptr; // editors of rows (AddDataGenerateAction)
    QMenu* popOutput = nullptr;   // the output button's drop-down
    QMenu* mnuObject = nullptr; // "KIND(&O)", in the main menu bar while the window is active
    TADQuery* qrySQL = nullptr;
    // Pages of the frames an editor may have.
    QWidget* tabGrant = nullptr;
    TfraGrant* fraGrant = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;
    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;

protected:
    // smText builds a hidden instance for GetScript. findOpen looks for an open window of the
    // editor's class with a caption on the connection (FindOpen<T>); found, the constructor ends with the silent
    // abort.
    TzqObjForm(TzqSession* owner, const TObjEditorKind& kind, const QString& schema, const QString& name,
               TSourceMode sourceMode, bool (*findOpen)(const QString& caption, const TzqSession* owner));
    template <class T>
    static bool FindOpen(const QString& caption, const TzqSession* owner)
    {
        return frmMain->FindWindow<T>(caption, true, owner) != nullptr;
    }

    // The end of the editor's constructor.
    void Start(TOpenMode mode);
    // Text mode: the generated source into stream in ScriptEncoding(stream), then the silent abort.
    [[noreturn]] void WriteScript(QIODevice* stream);

    // Role operations.
    virtual void PrepareQueries() {}
    // Presets that depend on the schema and name (before the load).
    virtual void Presets() {}
    // The page an open mode starts on; none leaves the page the form is designed with.
    virtual QWidget* StartPage(TOpenMode mode) const;
    // The page active in the form's design.
    virtual QWidget* DesignPage() const;
    // An existing object's page for an open mode: the source, data (the editor's data page, if
    // any), the dependencies or the grants page where the editor has it, else the definition.
    QWidget* ModePage(TOpenMode mode, QWidget* data = nullptr) const;
    // Empties the controls the load fills.
    virtual void ResetControls() {}
    // Reads an existing object into the controls; NotFound when the dictionary has no row.
    virtual void ReadDefinition() = 0;
    // Every value control remembers its value as loaded.
    virtual void SaveControls() {}
    virtual bool NeedsRecreate() { return true; }
    virtual void MakeCreateSQL(QStringList& Lines) = 0;
    virtual void MakeAlterSQL(QStringList& Lines) { Q_UNUSED(Lines); }
    virtual void MakeDropSQL(QStringList& Lines) { Q_UNUSED(Lines); }
    // What a compile appends after the page's statements: after a re-create of an existing object
    // (recreated), what it must get back (its privileges, read before the drop). Nothing unless
    // the editor says so.
    virtual void MakeTrailingSQL(QStringList& Lines, bool recreated)
    {
        Q_UNUSED(Lines);
        Q_UNUSED(recreated);
    }
    // Before a change that drops the existing object and creates it again: asks question, No the
    // default, and ends the compile silently unless the answer is Yes.
    void ConfirmRecreate(const QString& question);
    // The GRANT lines of the privileges held now on schema.name, to be given again after a re-create.
    void AppendHeldGrants(const QString& schema, const QString& name, QStringList& Lines) const;
    // The statement Delete runs.
    virtual QString DeleteSQL() const = 0;
    // Option check boxes of the delete question; DeleteSQL reads their variables.
    virtual TCheckList DeleteChecks() { return {}; }
    // What "保存文件(&S)" writes and "打印(&P)" prints.
    virtual void MakeFileSQL(QStringList& Lines) { MakeCreateSQL(Lines); }
    // The control being edited delivers its value.
    virtual void CommitActiveControl() {}
    // The editor's own input checks (Fail on the first error).
    virtual void CheckInput() {}
    // The last look at a script that is not empty, before the preview (the silent abort ends the
    // compile).
    virtual void CheckScript(const QStringList& script) { Q_UNUSED(script); }
    // After a run that ended normally, before the object is read again.
    virtual void AfterRun() {}
    // The schema of the privilege and dependency frames.
    virtual QString FrameSchema() const { return Schema(); }

    // Warning, focus on the control, silent abort.
    [[noreturn]] void Fail(QWidget* control, const QString& message);
    // The kind's NotFound message (in a window) and the silent abort.
    [[noreturn]] void NotFound();
    // The shared change handler of the value controls.
    void OnChange();
    // Connects the change signal of an edit, box, check box or memo to OnChange.
    void WatchChanges(QWidget* control);
    bool OnPage(const QWidget* page) const;
    // Recomputes the actions' states.
    virtual void UpdateActions();
    void ChangedModified() override;
    void AddMenuAction(QAction* action);
    // An action of the window with its caption's letter as Alt key and an image of the main list.
    QAction* NewAction(const char* objName, const QString& caption, const QString& hint, int image);
    // "生成(&W)" of an editor of rows (table, view): a tool button before the output button that
    // opens the test-data generator on the object. UpdateActions enables it for an existing object
    // while the generator is there. The editor places it in its object menu.
    void AddDataGenerateAction();
    // The lines of the code editor.
    QStringList SourceLines() const;
    // Adds the page "空间信息" with the storage frame (tabStorage, fraStorage).
    void AddStoragePage();
    // Adds a page named name with caption at the end; its layout holds what the page shows.
    QVBoxLayout* AddTabPage(QWidget*& tab, const char* name, const QString& caption);
    // Refills a box's list from fill each time the list opens; the text stays.
    void RefillOnDropDown(TzqComboBox* box, std::function<QStringList()> fill);
    // The key-column lists of the index and constraint editors: a double-click or Enter in the
    // table's columns runs ins, a double-click or Delete in the chosen ones runs del.
    void ConnectColumnLists(QListWidget* tabCol, QListWidget* idxCol, std::function<void()> ins,
                            std::function<void()> del);
    // All users, with PUBLIC when asked (the connection window's list).
    QStringList Users(bool addPublic) const;


private:
    bool OpenSettingsKey(TzqRegistry& reg) const;
    void CreateControls();
    void pagObjectChange(int index);

    TObjEditorKind FKind;
    // The connection as the captions name it.
    QString FDatabase;
    QString FSuffix;
    QSize FSavedSize;
    int FPage = 0;
    bool FSwitching = false;
    bool FStarted = false;
    // The script the source page shows, as generated, and its text: an unchanged page runs the
    // statements generated, not its text split again.
    QStringList FSourceScript;
    QString FSourceText;
};
