/*
 * Builds the window in which one database object is edited, with its toolbar, name panel, tabbed
 * pages and menu, and turns the edits into a DDL script. The constructor makes the controls; Start
 * must follow, as it picks the first page, settles IsNew and loads the object through
 * LoadDefinition. Edits in watched controls raise the Modified flag, which decides what the
 * buttons allow and whether leaving a page asks first. Compile gathers a script that depends on
 * the page shown, and the run's callback loads the object again. FPage remembers the page last
 * accepted, so code that switches pages with signals blocked has to update it itself.
 */
#include "frames/zqobjform.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/fprint.h"
#include "controls/zqfiledialog.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "frames/fddlexec.h"
#include "frames/rcross.h"
#include "frames/rdata.h"
#include "frames/rgrant.h"
#include "frames/zqgrantsql.h"
#include "frames/rstorage.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "app/zqopeners.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs fill before a combo box's list opens, by the mouse or by the keys that open it.
class TDropDownFiller : public QObject {
public:
    // The filler is a child of the box, so it lives as long as the box and needs no other owner.
    TDropDownFiller(TzqComboBox* box, std::function<void()> fill) : QObject(box), FFill(std::move(fill))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        bool opens = e->type() == QEvent::MouseButtonPress;
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            opens = key->key() == Qt::Key_F4 ||
                    ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && (key->modifiers() & Qt::AltModifier));
        }
        if (opens)
            Guarded(FFill);
        // The event goes on to the box, which then opens its list with the items just filled in.
        return false;
    }

private:
    std::function<void()> FFill;
};

// Enter and Delete in the key-column lists.
class TListKeys : public QObject {
public:
    TListKeys(QListWidget* list, QObject* parent, std::function<bool(int key)> act)
        : QObject(parent), FAct(std::move(act))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // True swallows the key, so the list does not handle it too; a key that FAct refuses goes
        // on to the list as usual.
        return e->type() == QEvent::KeyPress && FAct(static_cast<QKeyEvent*>(e)->key());
    }

private:
    std::function<bool(int)> FAct;
};

} // namespace

// The target is searched again before each add, so a text that occurs twice in from is added once.
// With A, B, C in from and B in to, A and C are appended in that order. The result tells whether
// anything was added.
bool CopyListItems(const QListWidget* from, QListWidget* to, bool selectedOnly)
{
    bool added = false;
    for (int i = 0; i < from->count(); ++i) {
        const QListWidgetItem* item = from->item(i);
        if ((!selectedOnly || item->isSelected()) && to->findItems(item->text(), Qt::MatchExactly).isEmpty()) {
            to->addItem(item->text());
            added = true;
        }
    }
    return added;
}

bool DeleteSelectedItems(QListWidget* list)
{
    bool deleted = false;
    // From the last row up, because takeItem moves the later rows down by one. With rows 1 and 2
    // selected, going upwards would take row 1, find the old row 2 now at 1, and step past it.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->isSelected()) {
            // takeItem gives up the list's ownership of the item, so it must be deleted here.
            delete list->takeItem(i);
            deleted = true;
        }
    }
    return deleted;
}

// A double click or Enter in tabCol runs ins; a double click or Delete in idxCol runs del. The key
// filters belong to the form, and the actions are copied into the lambdas, so the caller need not
// keep them.
void TzqObjForm::ConnectColumnLists(QListWidget* tabCol, QListWidget* idxCol, std::function<void()> ins,
                                    std::function<void()> del)
{
    connect(tabCol, &QListWidget::itemDoubleClicked, this, [ins] { ins(); });
    connect(idxCol, &QListWidget::itemDoubleClicked, this, [del] { del(); });
    new TListKeys(tabCol, this, [ins](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        ins();
        return true;
    });
    new TListKeys(idxCol, this, [del](int key) {
        if (key != Qt::Key_Delete)
            return false;
        del();
        return true;
    });
}

// Closes the query when the scope is left, also by an exception while rows are being read.
TQueryCloser::~TQueryCloser()
{
    Query->Close();
}

void TzqObjForm::RefillOnDropDown(TzqComboBox* box, std::function<QStringList()> fill)
{
    RefillComboOnDropDown(box, std::move(fill));
}

void RefillComboOnDropDown(TzqComboBox* box, std::function<QStringList()> fill)
{
    // fill runs before the box is touched, so if it throws, the old items and text remain. The
    // signals are blocked from clear() on, since a refill is no edit and would otherwise reach
    // OnChange through WatchChanges. An editable box gets its text back even when the new list
    // lacks it; a fixed one ends with no selection then, as findText gives -1.
    new TDropDownFiller(box, [box, fill] {
        const QString text = box->currentText();
        const QStringList items = fill();
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    });
}

// Without an owner form the list is empty.
QStringList TzqObjForm::Users(bool addPublic) const
{
    QStringList users;
    if (OwnerForm())
        OwnerForm()->GetUser(users, addPublic);
    return users;
}

// Leaves by an exception when there is no session, or by Abort when findOpen knows a window with
// the same caption; OpenOrNothing turns the latter into a null result. The open window is looked
// for before any control is made. The schema and name set at the end are what Start and
// LoadDefinition later read back from the controls.
TzqObjForm::TzqObjForm(TzqSession* owner, const TObjEditorKind& kind, const QString& schema, const QString& name,
                       TSourceMode sourceMode, bool (*findOpen)(const QString& caption, const TzqSession* owner))
    : TzqForm(owner), FKind(kind)
{
    if (!owner)
        throw EzqError(QStringLiteral("没有连接。"));
    FDatabase = owner->dbsMain.Params().Values(QStringLiteral("Database"));
    FSuffix = owner->DisplaySuffix();
    SourceMode = sourceMode;
    // An object opens in one window; a new object's caption never matches.
    if (sourceMode == smShow && findOpen && findOpen(ObjectCaption(schema, name), owner))
        Abort();
    CreateControls();
    if (cmbSchema)
        cmbSchema->setEditText(schema);
    txtName->setText(name);
}

TzqObjForm::~TzqObjForm() = default;

// The optional parts follow FKind: the output actions exist only with HasOutput and cmbSchema only
// with HasSchema, so the other methods test these pointers before use.
void TzqObjForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto newAction = [this](const char* objName, const QString& caption, const QString& hint, int img) {
        return NewAction(objName, caption, hint, img);
    };
    actCompile = newAction("actCompile", QStringLiteral("创建(&C)"), QStringLiteral("以当前设定值为标准创建・修改对象。"), 15);
    actRefresh = newAction("actRefresh", QStringLiteral("返回(&R)"), QStringLiteral("显示中的信息还原到更改前的状态。"), 16);
    actDelete = newAction("actDelete", FKind.DeleteCaption, QStringLiteral("删除对象。"), 41);
    actExit = newAction("actExit", QStringLiteral("退出(&X)"), QStringLiteral("关闭当前画面。"), 42);
    connect(actCompile, &QAction::triggered, this, [this] { Guarded([this] { Compile(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Reload(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { Guarded([this] { actDeleteExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });

    tolCmd = NewCommandBar(this, {actCompile});
    if (FKind.HasOutput) {
        actOutput = newAction("actOutput", QStringLiteral("输出(&P)"), QString(), 36);
        actPrint = newAction("actPrint", QStringLiteral("打印(&P)"), QString(), 98);
        actSave = newAction("actSave", QStringLiteral("保存文件(&S)"), QString(), 18);
        connect(actPrint, &QAction::triggered, this, [this] { Guarded([this] { actPrintExecute(); }); });
        connect(actSave, &QAction::triggered, this, [this] { Guarded([this] { actSaveExecute(); }); });
        popOutput = new QMenu(this);
        popOutput->setObjectName(QStringLiteral("popOutput"));
        popOutput->addActions({actPrint, actSave});
        actOutput->setMenu(popOutput);
        tolCmd->addAction(actOutput);
        if (QToolButton* button = ToolButtonOf(tolCmd, actOutput))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    tolCmd->addAction(actDelete);
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();

    pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    if (FKind.HasSchema) {
        nameLayout->addWidget(new QLabel(QStringLiteral("SCHEMA"), pnlName));
        cmbSchema = new TzqComboBox(pnlName);
        cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
        cmbSchema->setEditable(true);
        cmbSchema->SetCharCase(ecUpperCase);
        cmbSchema->setMinimumWidth(140);
        nameLayout->addWidget(cmbSchema);
        WatchChanges(cmbSchema);
        RefillOnDropDown(cmbSchema, [this] { return Users(false); });
        // activated also comes when the user picks the entry already shown, so that counts as a
        // change too, unlike with currentTextChanged.
        connect(cmbSchema, &QComboBox::activated, this, [this] { OnChange(); });
    }
    nameLayout->addWidget(new QLabel(FKind.HasSchema ? QStringLiteral("NAME") : QStringLiteral("\u3000NAME"), pnlName));
    txtName = new TzqStrEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    txtName->setMinimumWidth(180);
    nameLayout->addWidget(txtName);
    WatchChanges(txtName);
    // A widget in a toolbar is shown or hidden through the action that addWidget returns; hiding
    // pnlName itself would not last.
    tolCmd->addWidget(pnlName)->setVisible(FKind.HasNamePanel);
    layout->addWidget(tolCmd);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(QStringLiteral("pagObject"));
    tabDefine = new QWidget(pagObject);
    tabDefine->setObjectName(QStringLiteral("tabDefine"));
    pagObject->addTab(tabDefine, QStringLiteral("定义信息"));
    tabSource = new QWidget(pagObject);
    tabSource->setObjectName(QStringLiteral("tabSource"));
    auto* sourceLayout = new QVBoxLayout(tabSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    txtSource = new TzqMemo(tabSource);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    sourceLayout->addWidget(txtSource);
    WatchChanges(txtSource);
    pagObject->addTab(tabSource, QStringLiteral("源代码"));
    layout->addWidget(pagObject, 1);
    // Connected after the two pages are added, because the first addTab already makes its page
    // current and would otherwise call pagObjectChange before anything is loaded.
    connect(pagObject, &QTabWidget::currentChanged, this, [this](int index) { Guarded([&] { pagObjectChange(index); }); });

    mnuObject = new QMenu(FKind.Word + QStringLiteral("(&O)"), this);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addAction(actCompile);
    mnuObject->addAction(actDelete);
    if (FKind.HasOutput) {
        mnuObject->addSeparator();
        mnuObject->addActions({actPrint, actSave});
    }
    qrySQL = CreateQuery();
}

// The image number has two uses: it picks the picture from imgMain and decides the kind of keys
// the action gets.
QAction* TzqObjForm::NewAction(const char* objName, const QString& caption, const QString& hint, int image)
{
    // Printing (98) takes no letter.
    return NewWindowAction(this, objName, caption, frmMain->imgMain.value(image), hint,
                           image != 98 ? TActionKeys::Mnemonic : TActionKeys::Window);
}

void TzqObjForm::AddStoragePage()
{
    tabStorage = new QWidget(pagObject);
    tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto* storageLayout = new QVBoxLayout(tabStorage);
    storageLayout->setContentsMargins(0, 0, 0, 0);
    fraStorage = new TfraStorage(this, tabStorage);
    storageLayout->addWidget(fraStorage);
    pagObject->addTab(tabStorage, QStringLiteral("空间信息"));
}

// Stores the new page in tab and returns its layout for the caller to fill. Pages never added this
// way stay out of pagObject, and OnPage answers false for a null page.
QVBoxLayout* TzqObjForm::AddTabPage(QWidget*& tab, const char* name, const QString& caption)
{
    tab = new QWidget(pagObject);
    tab->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    pagObject->addTab(tab, caption);
    return layout;
}

void TzqObjForm::AddMenuAction(QAction* action)
{
    // Before the delete item, as the editors' own actions stand.
    mnuObject->insertAction(actDelete, action);
}

// Null means that the mode has no page of its own here; Start then takes DesignPage, as it also
// does for a page that is not in pagObject.
QWidget* TzqObjForm::StartPage(TOpenMode mode) const
{
    switch (mode) {
    case omDefine:
    case omData:
        return tabDefine;
    case omSource:
        return tabSource;
    default:
        return nullptr;
    }
}

QWidget* TzqObjForm::DesignPage() const
{
    return tabSource;
}

// Falls back to tabDefine when the wanted page is null: omGrant in an editor without a grant page
// ends there, as does a mode not listed.
QWidget* TzqObjForm::ModePage(TOpenMode mode, QWidget* data) const
{
    QWidget* page = nullptr;
    switch (mode) {
    case omSource:
        page = tabSource;
        break;
    case omData:
        page = data;
        break;
    case omCross:
        page = tabCross;
        break;
    case omGrant:
        page = tabGrant;
        break;
    default:
        break;
    }
    return page ? page : tabDefine;
}

// Finishes the opening in one of two ways. With smShow it is a window with task button, size, menu
// and focus, and an empty name makes it a new object. In the other modes it stops after the load,
// IsNew is false, so the definition is read, and errors go to the caller.
void TzqObjForm::Start(TOpenMode mode)
{
    const bool window = SourceMode == smShow;
    if (window)
        CreateTaskButton();
    SetObjType(FKind.ObjType);
    try {
        PrepareQueries();
        Presets();
        QWidget* page = window ? StartPage(mode) : tabDefine;
        if (!page || pagObject->indexOf(page) < 0)
            page = DesignPage();
        {
            // With signals on, the switch would reach pagObjectChange and load the definition
            // before IsNew is set; FPage is therefore taken over by hand below.
            const QSignalBlocker block(pagObject);
            pagObject->setCurrentWidget(page);
        }
        FPage = pagObject->currentIndex();
        // Must come before LoadDefinition, which reads the object from the database only when
        // IsNew is false.
        SetIsNew(window && ObjectName().isEmpty());
        LoadDefinition();
    } catch (const EAbort&) {
        // An abort passes on without a message, since methods such as NotFound and Fail have
        // already shown theirs.
        throw;
    } catch (const std::exception&) {
        // A window that cannot load what was opened says why before it goes: whoever opened it
        // (a list walking its rows, for one) may take a server error for an object that is gone.
        if (!window)
            throw;
        ShowException(std::current_exception());
        Abort();
    }
    // Set after the load, so that ChangedIsNew leaves the focus alone while the window is still
    // being built; the first focus is set further down.
    FStarted = true;
    if (!window)
        return;
    Loaded();
    // The sub-window's frame around the size the settings gave.
    if (QWidget* frame = parentWidget(); frame && FSavedSize.isValid())
        SetChildFrameSize(frame, frame->size() + FSavedSize - size());
    SetFormMenu(mnuObject);
    if (IsNew() && FKind.HasNamePanel)
        txtName->setFocus();
    UpdateActions();
}

QString TzqObjForm::Schema() const
{
    return cmbSchema ? cmbSchema->currentText() : QString();
}

QString TzqObjForm::ObjectName() const
{
    return txtName->text();
}

// Used both as the window title and as the key by which the constructor looks for an open window,
// so both must build it here. Schema HR, name EMP and database ORCL give the kind's word, then " -
// HR.EMP @ ORCL" and the session's suffix.
QString TzqObjForm::ObjectCaption(const QString& schema, const QString& name) const
{
    QString caption = FKind.Word + QStringLiteral(" - ");
    if (FKind.HasSchema)
        caption += schema + QLatin1Char('.');
    return caption + name + QStringLiteral(" @ ") + FDatabase + FSuffix;
}

// Brings title, task button, name panel and pages in line with IsNew. The name can be typed only
// while the object is new, and the grant and cross pages stay hidden until it exists.
void TzqObjForm::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(FKind.Word + QStringLiteral(" - 新建"));
        SetTaskCaption(QStringLiteral("新建"), FSuffix);
    } else {
        setWindowTitle(ObjectCaption(Schema(), ObjectName()));
        SetTaskCaption(ObjectName(), FSuffix);
    }
    pnlName->setEnabled(IsNew());
    // Without a definition page the source is the only page of a new object.
    if (pagObject->indexOf(tabDefine) >= 0)
        pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    if (tabGrant)
        pagObject->setTabVisible(pagObject->indexOf(tabGrant), !IsNew());
    if (tabCross)
        pagObject->setTabVisible(pagObject->indexOf(tabCross), !IsNew());
    if (IsNew() && FStarted && FKind.HasNamePanel)
        txtName->setFocus();
    UpdateActions();
}

// Binds by position and stops at the shorter of the two lists: three values for a query with two
// parameters bind the first two. The query is closed first, so that an open one can be run again
// with other values.
void TzqObjForm::OpenQuery(TADQuery* query, const QStringList& values)
{
    query->Close();
    for (int i = 0; i < values.size() && i < query->Params().Count(); ++i) {
        if (OciClientVersion < 900000000)
            query->Params()[i]->SetAsString(values[i]);
        else
            query->Params()[i]->SetAsWideString(values[i]);
    }
    query->Open();
}

QStringList TzqObjForm::ReadColumn(TADQuery* query, const QStringList& values, int field)
{
    OpenQuery(query, values);
    // Made after the open has succeeded; from here on the query is closed on every way out.
    TQueryCloser closer{query};
    QStringList column;
    for (; !query->Eof(); query->Next())
        column << query->Fields(field)->AsString();
    return column;
}

// Ends by Abort in every mode, so the code after a call is not reached; the message appears only
// for a window.
void TzqObjForm::NotFound()
{
    if (SourceMode == smShow)
        MsgBox(FKind.NotFound, MB_ICONERROR);
    Abort();
}

// Shows the message, moves to the control at fault and ends by Abort, so checks can call it
// without a return. A null control gives the message alone.
void TzqObjForm::Fail(QWidget* control, const QString& message)
{
    MsgBox(message, MB_ICONWARNING);
    // Goes up from the control through its parents until one is a page of pagObject, so the
    // control may sit at any depth. The signals are blocked because pagObjectChange would ask
    // about the unsaved edits or reload over them; FPage is set by hand instead.
    if (control) {
        // A hidden page's control cannot take the focus: show its page first.
        for (QWidget* w = control; w; w = w->parentWidget()) {
            const int index = pagObject->indexOf(w);
            if (index >= 0) {
                const QSignalBlocker block(pagObject);
                pagObject->setCurrentIndex(index);
                FPage = index;
                break;
            }
        }
        control->setFocus();
    }
    Abort();
}

// Fills the pages from the database, or with the reset state for a new object. It also runs after
// a page change, since the source, grant and cross pages are loaded only while shown.
void TzqObjForm::LoadDefinition()
{
    TWaitCursor wait(kSQLWait);
    // Filling the controls sets the Modified flag through WatchChanges. The destructor clears it
    // last, also when reading fails with an exception, so a load never counts as an edit.
    struct Done {
        TzqObjForm* form;
        ~Done() { form->SetModified(false); }
    } done{this};
    ResetControls();
    if (!IsNew())
        ReadDefinition();
    SaveControls();
    txtSource->clear();
    FSourceScript.clear();
    FSourceText.clear();
    // smText needs the script whichever page is current, since WriteScript takes its lines from
    // txtSource.
    if (OnPage(tabSource) || SourceMode == smText) {
        MakeCreateSQL(FSourceScript);
        // Both forms are kept: Compile compares the memo with FSourceText and, when they are
        // equal, sends FSourceScript as it was made.
        FSourceText = FSourceScript.join(QLatin1Char('\n'));
        txtSource->setText(FSourceText);
        // Without this, undo could bring back the text from before the load.
        txtSource->ClearUndo();
        txtSource->setCursorPosition(0, 0);
    }
    if (fraGrant && OnPage(tabGrant))
        fraGrant->ShowData(FrameSchema(), ObjectName());
    if (fraCross && OnPage(tabCross))
        fraCross->ShowData(FrameSchema(), ObjectName());
}

bool TzqObjForm::OnPage(const QWidget* page) const
{
    return page && pagObject->currentWidget() == page;
}

QStringList TzqObjForm::SourceLines() const
{
    QStringList lines;
    for (int row = 0; row < txtSource->RowCount(); ++row)
        lines << txtSource->RowText(row);
    return lines;
}

// Checks the input, builds the script for the page shown, and runs it. A failed check leaves by
// Abort with the edits kept. On success the callback reloads the object, which clears Modified;
// pagObjectChange relies on that to see whether the changes went through.
void TzqObjForm::Compile()
{
    // An edit still open in the active control must be taken over first, or the checks and the
    // script would miss it.
    CommitActiveControl();
    if (FKind.HasNamePanel && txtName->IsNull())
        Fail(txtName, FKind.EmptyName);
    if (FKind.HasNamePanel && FKind.ChecksSchema && cmbSchema && cmbSchema->IsNull())
        Fail(cmbSchema, FKind.EmptySchema);
    CheckInput();
    if (fraStorage && OnPage(tabStorage))
        fraStorage->Check();

    QStringList script;
    // A kind with cbRecreate is always dropped and created again, one with cbAlter only when
    // NeedsRecreate says so, and one with cbReplace never. An existing cbAlter object that needs
    // no recreation gets MakeAlterSQL alone; a new object gets MakeCreateSQL without a drop.
    const bool recreate = FKind.ChangeBy == cbRecreate || (FKind.ChangeBy == cbAlter && NeedsRecreate());
    if (!IsNew() && recreate && FKind.ChangeBy != cbReplace)
        MakeDropSQL(script);
    if (OnPage(tabDefine) || OnPage(tabStorage)) {
        if (IsNew() || recreate || FKind.ChangeBy == cbReplace)
            MakeCreateSQL(script);
        else
            MakeAlterSQL(script);
    } else if (fraGrant && OnPage(tabGrant)) {
        fraGrant->GetSource(script);
    } else if (OnPage(tabSource)) {
        // Untouched source goes out in the entries that MakeCreateSQL made, even where one holds
        // several lines; edited source is taken row by row from the memo.
        script << (txtSource->text() == FSourceText ? FSourceScript : SourceLines());
    }
    // The flag tells MakeTrailingSQL that the script drops an existing object and creates it
    // again.
    MakeTrailingSQL(script, !IsNew() && recreate && FKind.ChangeBy != cbReplace);

    // A script of blanks only means that nothing differs. Depending on the kind this ends in
    // Abort, or the object is loaded again as an existing one.
    if (TrimBlanks(script.join(QStringLiteral("\r\n"))).isEmpty()) {
        MsgBox(QStringLiteral("没有找到更改的地方。"), FKind.NoChangeIcon);
        if (!FKind.NoChangeReloads)
            Abort();
        SetIsNew(false);
        LoadDefinition();
        return;
    }
    CheckScript(script);
    TDDLRun run;
    run.Schema = Schema();
    run.ObjName = ObjectName();
    run.ObjType = FKind.ObjType;
    run.IsNew = IsNew();
    run.AfterRun = [this] {
        AfterRun();
        // IsNew goes first, so that LoadDefinition reads the object just created instead of
        // showing an empty one.
        SetIsNew(false);
        LoadDefinition();
    };
    RunDDLScript(OwnerForm(), script, run);
}

// Asks only when an existing object would be dropped. No is the default button, and any answer but
// Yes ends the caller by Abort.
void TzqObjForm::ConfirmRecreate(const QString& question)
{
    if (!IsNew() && NeedsRecreate() && MsgBox(question, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        Abort();
}

// Dropping an object loses its grants, so they are read while it still exists and appended to the
// script as statements. Schema and name are bound as they are for the query but quoted one by one
// for the statements, so that the dot stays outside the quotes.
void TzqObjForm::AppendHeldGrants(const QString& schema, const QString& name, QStringList& Lines) const
{
    TADQuery* q = OwnerForm()->OpenSQL(CarriedGrantsSQL(OwnerForm()->DBAMODE), {schema, name});
    TQueryCloser closer{q};
    QList<TCarriedGrant> grants;
    for (; !q->Eof(); q->Next())
        grants << TCarriedGrant{q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString() == u"YES"};
    AppendCarriedGrants(QuoteName(schema) + QLatin1Char('.') + QuoteName(name), grants, Lines);
}

void TzqObjForm::Reload()
{
    if (!KeepPendingEdits(this))
        return;
    if (Modified() && MsgBox(FKind.AskReload, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    LoadDefinition();
}

bool TzqObjForm::CloseQuery()
{
    return KeepPendingEdits(this) && TzqForm::CloseQuery();
}

// The signal comes when the tab has already changed. With unsaved edits the old page is put back
// before the question, because Compile builds its script from the current page. Yes compiles, No
// drops the edits, Cancel stays on the old page.
void TzqObjForm::pagObjectChange(int index)
{
    if (FSwitching || index == FPage)
        return;
    if (Modified()) {
        // The change is asked before it happens: the page shown stays until the answer allows it.
        {
            const QSignalBlocker block(pagObject);
            pagObject->setCurrentIndex(FPage);
        }
        const int answer = MsgBox(FKind.AskPageChange, MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            try {
                // An abort, for instance from a failed check, is swallowed here: Modified is then
                // still set and the test below keeps the old page.
                Compile();
            } catch (const EAbort&) {
            }
        } else {
            SetModified(false);
        }
        if (Modified())
            return;
        const QSignalBlocker block(pagObject);
        pagObject->setCurrentIndex(index);
    }
    FPage = pagObject->currentIndex();
    UpdateActions();
    // Needed even after a successful Compile, whose own reload was made with the old page showing.
    LoadDefinition();
}

void TzqObjForm::actDeleteExecute()
{
    if (IsNew())
        return;
    const TCheckList checks = DeleteChecks();
    const int flags = MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2;
    if ((checks.isEmpty() ? MsgBox(FKind.AskDelete, flags) : MsgDlgChecks(FKind.AskDelete, flags, checks)) != IDYES)
        return;
    {
        // The block ends the wait cursor before the message box below opens.
        TWaitCursor wait(kSQLWait);
        OwnerForm()->ExecuteSQL(DeleteSQL());
    }
    MsgBox(FKind.Deleted, MB_ICONINFORMATION);
    // Cleared before close(), as edits to an object that is gone need no saving.
    SetModified(false);
    close();
}

// Does nothing for a new or changed object, so what is printed matches the definition last loaded.
// PrintDefinition is handed over as a callback.
void TzqObjForm::actPrintExecute()
{
    if (Modified() || IsNew())
        return;
    TfrmPrint::ShowWindow(Schema() + QLatin1Char('.') + ObjectName(), [this] { PrintDefinition(); });
}

void TzqObjForm::PrintDefinition()
{
    const QString title = Schema() + QLatin1Char('.') + ObjectName();
    TfrmPrint::Record([this, &title] {
        QStringList lines;
        MakeFileSQL(lines);
        TfrmPrint::PrintSource(title, lines, true);
    });
}

// Writes the script of MakeFileSQL, not the text in the source page. FileDir changes only after
// the file was saved, so a cancelled or failed save leaves the proposed folder as it was.
void TzqObjForm::actSaveExecute()
{
    TzqFileDialog dialog(this, QStringLiteral("保存文件"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("SQL文件(*.sql)"), QStringLiteral("所有文件(*.*)")});
    if (!zqOption.FileDir.isEmpty())
        dialog.setDirectory(zqOption.FileDir);
    dialog.selectFile(SafeFileName(Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql")));
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    QStringList lines;
    MakeFileSQL(lines);
    TzqTextFormat format = NewTextFormat(GetTextEncoding());
    if (!SaveUserTextFile(file, lines.join(u'\n') + u'\n', format))
        return;
    MsgBox(QStringLiteral("脚本已输出。"), MB_ICONINFORMATION);
    zqOption.FileDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
}

// Writes the source without its empty lines, ending each line with CR LF. It finishes by Abort
// even on success, so a caller has to expect EAbort and not a normal return.
void TzqObjForm::WriteScript(QIODevice* stream)
{
    QStringList lines = SourceLines();
    RemoveEmptyLines(lines);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    stream->write(ScriptEncoding(stream).encode(text));
    Abort();
}

void TzqObjForm::OnChange()
{
    SetModified(true);
}

// Line edits, combo boxes and memos report changes made by code as well, which is why
// LoadDefinition clears the flag at its end. A check box reports clicks only, so setChecked from
// code is no edit. Other kinds of widget are passed over without notice.
void TzqObjForm::WatchChanges(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, &TzqObjForm::OnChange);
    else if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::currentTextChanged, this, &TzqObjForm::OnChange);
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        connect(check, &QCheckBox::clicked, this, &TzqObjForm::OnChange);
    else if (auto* memo = qobject_cast<TzqMemo*>(control))
        connect(memo, &QsciScintilla::textChanged, this, &TzqObjForm::OnChange);
}

void TzqObjForm::ChangedModified()
{
    UpdateActions();
}

// Leaves at once while the actions do not exist yet. Compiling is possible on the source page even
// without a change; output needs an existing object without pending edits.
void TzqObjForm::UpdateActions()
{
    if (!actCompile)
        return;
    actCompile->setEnabled(Modified() || OnPage(tabSource));
    actRefresh->setEnabled(true);
    actDelete->setEnabled(!IsNew());
    if (actOutput) {
        const bool idle = !Modified() && !IsNew();
        actOutput->setEnabled(idle);
        actSave->setEnabled(idle);
        actPrint->setEnabled(idle);
    }
    if (actDataGenerate)
        actDataGenerate->setEnabled(!IsNew() && Openers().DataGenerate != nullptr);
}

// Needs the toolbar from CreateControls. The opener is tested again at the click, so a button
// still enabled from an earlier state does nothing when no opener is set.
void TzqObjForm::AddDataGenerateAction()
{
    actDataGenerate = NewAction("actDataGenerate", QStringLiteral("生成(&W)"),
                                QStringLiteral("自动生成表数据。|自动生成表数据。"), 103);
    connect(actDataGenerate, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (!IsNew() && Openers().DataGenerate)
                Openers().DataGenerate(OwnerForm(), Schema(), ObjectName());
        });
    });
    tolCmd->insertAction(actOutput, actDataGenerate);
    const std::pair<QAction*, const char*> buttons[] = {{actCompile, "btnCompile"}, {actDataGenerate, "btnDataGenerate"},
                                                        {actOutput, "btnOutput"},   {actDelete, "btnDelete"},
                                                        {actRefresh, "btnRollback"}, {actExit, "btnExit"}};
    for (const auto& [action, name] : buttons)
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setObjectName(QLatin1String(name));
}

// False tells LoadFormSettings and SaveFormSettings to leave the size alone. The state is read
// from the parent when there is one, since the sub-window around the form is what gets maximized.
bool TzqObjForm::OpenSettingsKey(TzqRegistry& reg) const
{
    // A maximized or minimized window neither takes nor keeps a size.
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return false;
    return reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\") + FKind.GuiKey, true);
}

void TzqObjForm::LoadFormSettings()
{
    TzqRegistry reg;
    if (!OpenSettingsKey(reg))
        return;
    // A missing value falls back to the present width or height. FSavedSize is kept because Start
    // needs it again to size the frame.
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    resize(FSavedSize);
}

void TzqObjForm::SaveFormSettings()
{
    TzqRegistry reg;
    if (!OpenSettingsKey(reg))
        return;
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
}

// For opening a window where giving up is no error: an abort gives null, which the caller must
// expect, while other exceptions pass through.
QWidget* TzqObjForm::OpenOrNothing(const std::function<QWidget*()>& create)
{
    try {
        return create();
    } catch (const EAbort&) {
        return nullptr;
    }
}

#include "moc_zqobjform.cpp"
