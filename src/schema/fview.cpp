/*
 * Edits one view across definition, source, data, explain, grant and dependency pages.
 * LoadDefinition reads the columns and comment into the grid, makes the script if the source page
 * needs it, and then fills the page being shown. Compile goes the other way: it collects the
 * script of the current page, adds the view's triggers, runs everything and loads again.
 * SourceMode and the new flag decide much of this, since text mode writes scripts and a new view
 * has just its source page. The column grid is shared state, filled by the load, read by the
 * script and handed to the data page.
 */
#include "schema/fview.h"


#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/rcross.h"
#include "frames/rdatapage.h"
#include "frames/rexplan.h"
#include "frames/rgrant.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "schema/zqviewdef.h"
#include "schema/zqviewsql.h"
#include "frames/zqcolumngrid.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// cbReplace means that a change is made by CREATE OR REPLACE, so no drop script is built here.
// Type code 47 must match the registrations at the end and the code passed to the DDL run.
TObjEditorKind ViewKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("VIEW");
    kind.ObjType = 47;
    kind.GuiKey = QStringLiteral("VIEW");
    kind.ChangeBy = cbReplace;
    kind.HasOutput = true;
    return kind;
}

// The source mode for as long as it lives; the one before comes back whatever happens.
struct TModeSwitch {
    // The form is borrowed and must outlive the switch. The members are initialised in this order,
    // and the old mode is copied before the constructor body overwrites it.
    TzqForm* form;
    TSourceMode saved;
    TModeSwitch(TzqForm* f, TSourceMode mode) : form(f), saved(f->SourceMode) { f->SourceMode = mode; }
    ~TModeSwitch() { form->SourceMode = saved; }
};

} // namespace

// The pages are built before Start, which needs them to show and load one. A form in text mode
// skips the history and the report menu, as it just produces a script.
TfrmView::TfrmView(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                   int DefTopRecord, TSourceMode mode, const QString& CopySchema, const QString& CopyView)
    : TzqObjForm(AOwner, ViewKind(), Schema, ObjectName, mode, &FindOpen<TfrmView>)
{
    setObjectName(QStringLiteral("frmView"));
    SetHelpContext(this, 10300);
    // A copy needs both names. If one is empty, both members stay empty and the script is written
    // for the view itself.
    if (!CopySchema.isEmpty() && !CopyView.isEmpty()) {
        this->CopySchema = CopySchema;
        this->CopyView = CopyView;
    }
    SetHint(actDelete, QStringLiteral("删除对象。|删除对象。。"));
    SetHint(actOutput, QStringLiteral("对象信息输出到外部。|对象信息输出到外部。"));
    SetHint(actPrint, QStringLiteral("打印|打印对象信息。"));
    SetHint(actSave, QStringLiteral("保存文件|保存对象信息到文件。"));
    AddDataGenerateAction();

    // "VIEW(&O)": compile, delete, generate, then print and save.
    mnuObject->clear();
    mnuObject->addActions({actCompile, actDelete, actDataGenerate});
    mnuObject->addSeparator();
    mnuObject->addActions({actPrint, actSave});

    // The definition page comes first because CreatePages hands its column grid to the data page.
    CreateDefinePage();
    CreatePages();
    if (DefTopRecord > 0)
        fraDataPage->txtRecord->setText(QString::number(DefTopRecord));
    // The filter on these boxes keeps a new view's typed text in step with its name. The schema
    // box is watched together with its line edit, since in an editable combo box the line edit is
    // what takes the typing focus.
    txtName->installEventFilter(this);
    cmbSchema->installEventFilter(this);
    if (cmbSchema->lineEdit())
        cmbSchema->lineEdit()->installEventFilter(this);
    txtSource->installEventFilter(this);
    resize(889, 540);
    if (mode == smShow)
        fraDataPage->LoadHistory();
    Start(OpenMode);
    // The report entries depend on IsNew(), so they are added after Start.
    if (mode != smText)
        SetReportList();
}

void TfrmView::CreateDefinePage()
{
    const TColumnPageTop top = NewColumnPageTop(tabDefine, QMargins(4, 2, 4, 2));
    pnlFieldTop = top.Panel;
    txtComment = top.Comment;
    WatchChanges(txtComment);

    grdColumn = NewColumnGrid(tabDefine, 117);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    grdColumn->SetEditStyles(3, geViewCheckBox);
    top.Page->addWidget(grdColumn, 1);
    // Only the comments are typed.
    connect(grdColumn, &TzqStringGrid::OnSelectCell, this, [this](int col, int, bool&) {
        // Editing is switched on when the comment column, 5, is entered and off for the others.
        // Outside column 5 an open editor is closed before the option is removed.
        if (col == 5) {
            grdColumn->SetOptions(grdColumn->Options() | goEditing);
        } else {
            grdColumn->SetEditorMode(false);
            grdColumn->SetOptions(grdColumn->Options() & ~goEditing);
        }
    });
    connect(grdColumn, &TzqStringGrid::OnSetEditText, this,
            [this](int, int, const QString&) { SetModified(Modified() || grdColumn->IsChanged()); });
    connect(grdColumn, &TzqStringGrid::OnEditButtonClick, this,
            [this] { Guarded([this] { grdColumnEditButtonClick(); }); });
}

// The data page comes before the explain page, which borrows its condition area and its SELECT
// later on. The frames get their tab as parent, and the plan frame gets the splitter.
void TfrmView::CreatePages()
{
    const auto page = [this](QWidget*& tab, const char* name, const QString& caption) { return AddTabPage(tab, name, caption); };
    page(tabData, "tabData", QStringLiteral("数据"))
        ->addWidget(fraDataPage = new TfraDataPage(ViewDataPageKind(), this, grdColumn, tabData));
    // The explain page: the data page's condition area moves over the plan frame when shown.
    QVBoxLayout* explain = page(tabExplan, "tabExplan", QStringLiteral("执行计划"));
    splExplan = new QSplitter(Qt::Vertical, tabExplan);
    splExplan->setObjectName(QStringLiteral("splExplan"));
    splExplan->setChildrenCollapsible(false);
    fraExplan = new TfraExplan(this, splExplan);
    splExplan->addWidget(fraExplan);
    explain->addWidget(splExplan);
    // setChecked does not emit clicked, so the handler is called by hand to bring the plan frame
    // in line with the button.
    fraExplan->btnStat->setChecked(false);
    fraExplan->btnStatClick();
    page(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    page(tabCross, "tabCross", QStringLiteral("相关"))->addWidget(fraCross = new TfraCross(this, tabCross));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    fraCross->setObjectName(QStringLiteral("fraCross"));
}

// The editor starts on the source page in text mode and is never shown. NewSchema and
// NewObjectName change the name written in the script, while the definition is still read from
// Schema.ObjectName.
void TfrmView::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream,
                         const QString& NewSchema, const QString& NewObjectName)
{
    TfrmView editor(AOwner, Schema, ObjectName, omSource, 0, smText, NewSchema, NewObjectName);
    editor.WriteScript(Stream);
}

// A view without a name starts on the source page whatever mode was asked for, as there is nothing
// yet to show on the others.
QWidget* TfrmView::StartPage(TOpenMode mode) const
{
    return ObjectName().isEmpty() ? tabSource : ModePage(mode, tabData);
}

void TfrmView::PrepareQueries()
{
    FQueries = ViewQueries(OwnerForm()->DBVer);
}

void TfrmView::ChangedIsNew()
{
    // A new view is typed on its source page: the other pages come with the view. The page
    // shown stays (the source page of a new view) while the others are hidden or shown.
    const QSignalBlocker block(pagObject);
    // The page is remembered before the base class and the loop change the tabs, because hiding
    // the current tab makes the tab widget move to another. It is selected again at the end, and
    // with signals blocked none of this looks like a page change by the user.
    QWidget* current = IsNew() ? tabSource : pagObject->currentWidget();
    TzqObjForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabSource), true);
    // The null test allows a call before CreatePages has made the later tabs.
    for (QWidget* tab : {tabDefine, tabData, tabExplan, tabGrant, tabCross})
        if (tab)
            pagObject->setTabVisible(pagObject->indexOf(tab), !IsNew());
    pagObject->setCurrentWidget(current);
}

// The dictionary is read inside DbWait, and the controls are filled after it returns, from the
// finished result.
void TfrmView::ReadDefinition()
{
    // A view that is gone reads as one without columns and comment: only its script says so.
    const TViewDefinition v = DbWait(OwnerForm()->dbsMain, [this] {
        return ReadViewDefinition(OwnerForm(), FQueries, Schema(), ObjectName(), PrefixRule());
    });
    grdColumn->Clear();
    grdColumn->FocusCell(5, 1);
    // A count below 2 becomes 2, so that row 1 exists under the heading row even for a view
    // without columns.
    grdColumn->SetRowCount(std::max(FillColumnGrid(grdColumn, v.Columns), 2));
    QStringList names, types;
    for (const TColumnRow& c : v.Columns) {
        names << c.Name;
        types << c.Type;
    }
    fraDataPage->LoadColumns(names, types);
    txtComment->setText(v.Comment);
}

// Called for a first load, after a successful run and when nothing was changed. The page and mode
// are noted at the start. Definition and script are settled first, and the data or plan query
// comes last, so that it works with the columns just read.
void TfrmView::LoadDefinition()
{
    const bool data = OnPage(tabData) && SourceMode == smShow;
    const bool explain = OnPage(tabExplan) && SourceMode == smShow;
    if (data || explain)
        fraDataPage->LeaveEditing();
    {
        TWaitCursor wait(Qt::BusyCursor); // the SQL-wait cursor
        struct Done {
            // The destructor clears the modified mark when the block ends, also when a read in it
            // fails. Filling the controls may set that mark, so it has to be cleared after the
            // filling and not before.
            TzqForm* form;
            ~Done() { form->SetModified(false); }
        } done{this};
        if (!IsNew()) {
            ReadDefinition();
        } else {
            txtComment->clear();
            grdColumn->Clear();
        }
        // The fresh values are saved after the fill and before MakeCreateSQL, which asks both
        // controls what has changed. Saved later, freshly loaded comments could pass for edits.
        txtComment->Save();
        grdColumn->Save();
        // A new view's typed text stays; an existing one's script is made on its page only.
        if (!IsNew() && (OnPage(tabSource) || SourceMode == smText)) {
            QStringList lines;
            MakeCreateSQL(lines);
            txtSource->setText(lines.join(QLatin1Char('\n')));
            // Undo is cleared so that it cannot bring back the text from before this load.
            txtSource->ClearUndo();
            txtSource->setCursorPosition(0, 0);
        }
        if (OnPage(tabGrant))
            fraGrant->ShowData(Schema(), ObjectName());
        if (OnPage(tabCross))
            fraCross->ShowData(Schema(), ObjectName());
    }
    if (data) {
        // The condition area is one widget set shared by two pages. Null puts it back on the data
        // page, and the splitter takes it to the explain page.
        fraDataPage->MoveConditionArea(nullptr);
        fraDataPage->ShowData();
    } else if (explain) {
        fraDataPage->MoveConditionArea(splExplan);
        SetModified(false);
        // The plan is made for the SELECT that the data page would run, conditions included. An
        // empty text leaves the plan alone. The parameters are bound before ShowData, which runs
        // the statement.
        fraExplan->SetSQL(fraDataPage->MakeDataSQL());
        if (!fraExplan->SQL().isEmpty()) {
            fraDataPage->BindDataParams(fraExplan->qryData->Params());
            fraExplan->ShowData();
        }
    }
}

// Used for the source page, for scripts and for changes on the definition page. In a copy from
// HR.V1 to QA.V2 the spec is named QA.V2, but the query text is still read from HR.V1.
void TfrmView::MakeCreateSQL(QStringList& Lines)
{
    TWaitCursor wait(Qt::BusyCursor);
    TViewSpec spec;
    const bool copy = !CopySchema.isEmpty() && !CopyView.isEmpty();
    spec.Schema = copy ? CopySchema : Schema();
    spec.Name = copy ? CopyView : ObjectName();
    spec.Prefix = PrefixRule();
    const bool text = SourceMode == smText;
    // On the definition page of a shown window Full is false. The view's query is then not read,
    // and the spec carries comments with their changed flags, from which Compile can tell that
    // nothing was edited.
    spec.Full = text || OnPage(tabSource);
    spec.Force = text && ScriptOption.ViewForce;
    spec.ColumnList = text ? ScriptOption.ViewCol : zqOption.ShowColumnSource;
    spec.Comment = txtComment->text();
    spec.CommentChanged = txtComment->IsChanged();
    // Row 0 holds the headings. Rows without a column name are skipped, such as the spare row kept
    // for a view without columns.
    for (int row = 1; row < grdColumn->RowCount(); ++row) {
        const QString name = grdColumn->Cells(0, row);
        if (name.isEmpty())
            continue;
        spec.Columns << TViewColumn{name, grdColumn->Cells(5, row), grdColumn->IsChangedCell(5, row)};
    }
    if (spec.Full) {
        // The query of the view being read, also for a copy.
        const bool found = DbWait(OwnerForm()->dbsMain,
                                  [&] { return ReadViewQuery(OwnerForm(), FQueries, Schema(), ObjectName(), spec.Query); });
        if (!found)
            NotFound();
    }
    ViewCreateSQL(spec, Lines);
}

void TfrmView::MakeFileSQL(QStringList& Lines)
{
    // Saving to a file may happen on a page where Full would be false. Text mode forces the whole
    // statement and the script options, and the window's own mode returns at the end of the scope.
    const TModeSwitch mode(this, smText);
    MakeCreateSQL(Lines);
}

QString TfrmView::DeleteSQL() const
{
    return ViewDropStatement(Schema(), ObjectName());
}

// Text still in the open cell editor is not yet in the grid, so it is pushed there before anything
// reads the cells.
void TfrmView::CommitActiveControl()
{
    if (grdColumn->EditorMode() && grdColumn->InplaceEditor())
        grdColumn->InplaceEditor()->InputComplite();
}

// Works in two steps: the trigger names are collected and the query is closed, and then each
// trigger is scripted. One with a blank script goes to failed as OWNER.NAME, for example HR.TRG1,
// and the caller decides what to do about it.
void TfrmView::ScriptTriggers(QStringList& lines, QStringList& failed)
{
    struct Trigger {
        QString owner, name;
    };
    QList<Trigger> triggers;
    {
        TADQuery* q = OwnerForm()->OpenSQL(QStringLiteral("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE "
                                                          "TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME"),
                                           {Schema(), ObjectName()});
        TQueryCloser closer{q};
        for (; !q->Eof(); q->Next())
            triggers << Trigger{q->Fields(0)->AsString(), q->Fields(1)->AsString()};
    }
    // Carried-over triggers name their schema, whatever the script options say.
    QString scripts;
    for (const Trigger& t : triggers) {
        const QString script = QualifiedScriptText(OwnerForm(), 57, t.owner, t.name);
        if (TrimBlanks(script).isEmpty())
            failed << t.owner + QLatin1Char('.') + t.name;
        else
            scripts += script;
    }
    lines = TriggerScriptLines(scripts);
}

// The order matters: commit the open cell, check the names, script the triggers while the view
// still has them, build the page's script, and then run. Nothing reaches the database before
// RunDDLScript.
void TfrmView::Compile()
{
    CommitActiveControl();
    if (txtName->IsNull())
        Fail(txtName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        Fail(cmbSchema, QStringLiteral("请输入schema名。"));

    QStringList triggers, failed;
    if (!IsNew())
        ScriptTriggers(triggers, failed);

    QStringList script;
    // The data, explain and dependency pages add nothing to the script, so compiling there ends in
    // the message that no change was found.
    if (OnPage(tabDefine))
        MakeCreateSQL(script);
    else if (OnPage(tabGrant))
        fraGrant->GetSource(script);
    else if (OnPage(tabSource))
        script << SourceLines();

    // This test looks at the page's script alone, before the triggers are added. Otherwise a view
    // with triggers would be run again without any edit.
    if (TrimBlanks(script.join(QStringLiteral("\r\n"))).isEmpty()) {
        MsgBox(QStringLiteral("没有找到更改的地方。"), MB_ICONWARNING);
        SetIsNew(false);
        fraDataPage->ClearColumnChoice();
        LoadDefinition();
        return;
    }
    // CREATE OR REPLACE drops the view's INSTEAD OF triggers: one that cannot be re-created stops
    // the change before anything runs.
    if (!failed.isEmpty()) {
        MsgBox(QStringLiteral("以下触发器无法生成脚本，变更后将会丢失，已中止：\n") + failed.join(QLatin1Char('\n')),
               MB_ICONWARNING);
        Abort();
    }
    // The triggers follow the view's statement, because they can be created only once the view is
    // there again.
    script << triggers;
    TDDLRun run;
    run.Schema = Schema();
    run.ObjName = ObjectName();
    run.ObjType = 47;
    run.IsNew = IsNew();
    // The callback captures this form, so the form must still exist when it runs. The new flag is
    // cleared before the load, as LoadDefinition reads the dictionary for existing views only.
    run.AfterRun = [this] {
        SetIsNew(false);
        fraDataPage->ClearColumnChoice();
        LoadDefinition();
    };
    RunDDLScript(OwnerForm(), script, run);
}

void TfrmView::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (!actCompile || !actDataGenerate)
        return;
    // On the data page, delete is switched off for the view, and a new view has nothing to delete
    // yet.
    actDelete->setEnabled(!IsNew() && !OnPage(tabData));
}

void TfrmView::grdColumnEditButtonClick()
{
    const int col = grdColumn->Col(), row = grdColumn->Row();
    if (col != 5 || grdColumn->Cells(0, row).isEmpty())
        return;
    // No value means that the dialog gave no text, and the cell stays as it is. An empty text is a
    // value and clears the comment.
    const std::optional<QString> text = MemoCellText(grdColumn, col, row);
    if (!text)
        return;
    grdColumn->SetCells(col, row, *text);
    // A comment changed through the dialog is a change like a typed one.
    SetModified(Modified() || grdColumn->IsChanged());
}

// Applies to a new view alone. With no source yet, a skeleton is written under the current name.
// Otherwise the old name is replaced: going from V1 to V2 looks for .V1 and puts .V2, and changing
// schema HR to QA looks for HR. and puts QA. in its place. The dot keeps the search to the
// qualified name.
void TfrmView::txtNameExit(bool schemaBox)
{
    if (!IsNew())
        return;
    QStringList lines = SourceLines();
    if (TrimBlanks(lines.join(QLatin1Char('\n'))).isEmpty()) {
        txtSource->setText(ViewSkeleton(Schema(), ObjectName()).join(QLatin1Char('\n')));
        return;
    }
    const bool renamed = schemaBox ? RenameInSkeleton(lines, FEnterText + QLatin1Char('.'), Schema() + QLatin1Char('.'))
                                   : RenameInSkeleton(lines, QLatin1Char('.') + FEnterText, QLatin1Char('.') + ObjectName());
    // The text is set again only after a replacement, so the cursor and undo history of other
    // typed text are not disturbed.
    if (renamed)
        txtSource->setText(lines.join(QLatin1Char('\n')));
}

bool TfrmView::eventFilter(QObject* watched, QEvent* e)
{
    const bool nameBox = watched == txtName;
    const bool schemaBox = watched == cmbSchema || (cmbSchema && watched == cmbSchema->lineEdit());
    if (nameBox || schemaBox) {
        // The text is noted on entry because txtNameExit needs the old name to find it in the
        // source. By the time the focus leaves, the box already holds the new one.
        if (e->type() == QEvent::FocusIn)
            FEnterText = nameBox ? ObjectName() : Schema();
        else if (e->type() == QEvent::FocusOut) {
            // Leaving the box for another control of the window, not the window for another one.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window or opening a popup, such as the box's own list, also
            // takes the focus away, but the user has not finished with the name then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Guarded([&] { txtNameExit(schemaBox); });
        }
    } else if (watched == txtSource && e->type() == QEvent::FocusIn && IsNew() && txtName->IsNull()) {
        // The name comes first.
        QMetaObject::invokeMethod(txtName, [this] { txtName->setFocus(); }, Qt::QueuedConnection);
    }
    return TzqObjForm::eventFilter(watched, e);
}

// ---- definition report ----

void TfrmView::SetReportList()
{
    // IsNew() is read once, when the entries are added, while schema and name are read when a
    // report runs.
    AddDefinitionReportEntries({mnuObject, popOutput}, rtView, !IsNew(), [this](const QString& report) {
        RunDefinitionReport(this, report, ObjectName(), [this](const TListReportDef& def) {
            TListReportDef view = def;
            view.Body2.clear(); // a view has no second body
            return ViewReportDefinition(OwnerForm(), PrefixRule(), Schema(), ObjectName(), view);
        });
    });
}

namespace {

// The connection window's definition of a view: read without a window, its user types prefixed
// as the script output prefixes them; a view has no second body.
TObjectDefinition ViewDefinition(TzqSession* owner, const QString& schema, const QString& name, TListReportDef& def)
{
    // def is the caller's own object, so the second body is gone there too. Both writers below
    // rely on this and call this function before they write with the same def.
    def.Body2.clear();
    return ViewReportDefinition(owner, DefinitionPrefixRule(owner), schema, name, def);
}

} // namespace

// Joins type code 47 to two services: definition reports, as a workbook file of their own or as a
// sheet in a book that the caller owns, and the editor with its script writer. Each report writer
// reads its definition afresh, because ViewDefinition changes it.
void RegisterViewEditor()
{
    TDefinitionReportWriter writer;
    writer.File = [](TzqSession* owner, const QString& report, const QString& schema, const QString& name,
                     const QString& folder) {
        TListReportDef def = ReadDefinitionReport(report);
        const TObjectDefinition object = ViewDefinition(owner, schema, name, def);
        WriteDefinitionWorkbook(def, DefinitionTargetFile(folder, name), object);
    };
    writer.Sheet = [](TzqSession* owner, const QString& report, const QString& schema, const QString& name,
                      zq::TWorkbookWriter& book) {
        TListReportDef def = ReadDefinitionReport(report);
        const TObjectDefinition object = ViewDefinition(owner, schema, name, def);
        WriteDefinitionSheet(book, DefinitionOnTemplate(def), def, object);
    };
    RegisterDefinitionReportWriter(47, writer);
    // No source mode is passed, so the editor opens in smShow. The unnamed flag is ignored, and
    // defTopRecord becomes the row limit of the data page when it is above 0.
    RegisterEditor(47, {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool,
                           int defTopRecord) {
                            return TzqObjForm::OpenOrNothing(
                                [&] { return new TfrmView(owner, schema, name, mode, defTopRecord); });
                        },
                        [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                           const QString& newSchema, const QString& newName) {
                            TfrmView::GetScript(owner, schema, name, stream, newSchema, newName);
                        }});
}

#include "moc_fview.cpp"
