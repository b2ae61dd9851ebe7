/*
 * Edits one database trigger in a window whose pages hold its controls, its source text and its
 * cross references, and can write the trigger's script without a window. Loading goes from the
 * dictionary row into the controls, which are then saved as the state to compare with, and the
 * stored compile errors are listed below the pages. Compile goes the other way: it takes the
 * statement from the page shown, runs it and reads the errors again. The header line count left by
 * MakeCreateSQL ties an error's line to its place on the source page, so it must belong to the
 * text shown there.
 */
#include "tables/ftrigger.h"

#include "app/zqplacement.h"

#include "app/zqhhelp.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqopeners.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/fddlpreview.h"
#include "frames/ffldlist.h"
#include "frames/rcross.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "frames/zqerrorlist.h"
#include "tables/zqtrigsql.h"
#include "frames/zqcolumngrid.h"
#include "tables/zqtablequery.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The editor is registered under this code and hands the same code to the source saving hooks, so
// the two must agree.
constexpr int kTriggerType = 57;

// The change mode is cbReplace: a compile runs the whole CREATE statement again instead of
// building an ALTER from the differences.
TObjEditorKind TriggerKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("TRIGGER");
    kind.ObjType = kTriggerType;
    kind.GuiKey = QStringLiteral("TRIGGER");
    kind.ChangeBy = cbReplace;
    return kind;
}

} // namespace

// The pages, the splitter and the error list must exist before Start, because loading fills them
// and StartPage returns one of them. TableName serves a new trigger, where Presets puts it into
// the table box.
TfrmTrigger::TfrmTrigger(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                         const QString& TableName, TSourceMode mode)
    : TzqObjForm(AOwner, TriggerKind(), Schema, ObjectName, mode, &FindOpen<TfrmTrigger>), FTableName(TableName)
{
    setObjectName(QStringLiteral("frmTrigger"));
    SetHelpContext(this, 11200);
    CreateDefinePage();
    tabCross = new QWidget(pagObject);
    tabCross->setObjectName(QStringLiteral("tabCross"));
    auto* crossLayout = new QVBoxLayout(tabCross);
    crossLayout->setContentsMargins(0, 0, 0, 0);
    fraCross = new TfraCross(this, tabCross);
    crossLayout->addWidget(fraCross);
    pagObject->addTab(tabCross, QStringLiteral("相关"));

    // The error list sits under whichever page is shown; it has no height while it is empty.
    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    // SetErrorListHeight(0) relies on this: without collapsible children the splitter would hold
    // the list at its minimum height instead of hiding it.
    spl1->setChildrenCollapsible(true);
    // replaceWidget hands back the layout item that held the pages and leaves it to the caller, so
    // it is deleted here. The pages themselves live on and move into the splitter on the next
    // line.
    delete layout()->replaceWidget(pagObject, spl1);
    spl1->addWidget(pagObject);
    lstError = new QListWidget(spl1);
    lstError->setObjectName(QStringLiteral("lstError"));
    spl1->addWidget(lstError);
    // Extra height from enlarging the window goes to the pages; the list keeps its own.
    spl1->setStretchFactor(0, 1);
    // The list takes half the height when it shows errors, even from a page that would like more.
    pagObject->setMinimumHeight(1);
    connect(lstError, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([&] { lstErrorDblClick(lstError->row(item)); }); });
    resize(760, 560);
    SetErrorListHeight(0);
    Start(OpenMode);
    // Listed before the window had its size: fitted to what it has now.
    if (lstError->count() > 0)
        SetErrorListHeight(ErrorRowsHeight());
}

// Builds the trigger's controls above the body memo and connects them to change tracking. The two
// click handlers called at the end bring the dependent fields into line with the unticked boxes.
void TfrmTrigger::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    grpHead = new QGroupBox(QStringLiteral("运行条件"), tabDefine);
    grpHead->setObjectName(QStringLiteral("grpHead"));
    auto* head = new QGridLayout(grpHead);
    page->addWidget(grpHead);

    auto box = [&](const char* name) {
        auto* b = new TzqComboBox(grpHead);
        b->setObjectName(QLatin1String(name));
        b->setEditable(true);
        b->SetCharCase(ecUpperCase);
        WatchChanges(b);
        return b;
    };
    auto edit = [&](const char* name) {
        auto* e = new TzqStrEdit(grpHead);
        e->setObjectName(QLatin1String(name));
        e->SetCharCase(ecUpperCase);
        WatchChanges(e);
        return e;
    };
    // Does not watch for changes itself. INSERT and DELETE are watched below, while UPDATE and the
    // row box get their own handlers, which first switch the dependent fields and then report the
    // change.
    auto check = [&](const char* name, const QString& caption) {
        auto* c = new TzqCheckBox(caption, grpHead);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    head->addWidget(new QLabel(QStringLiteral("SCHEMA"), grpHead), 0, 0);
    cmbTableOwner = box("cmbTableOwner");
    head->addWidget(cmbTableOwner, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("TABLE"), grpHead), 0, 2);
    cmbTableName = box("cmbTableName");
    head->addWidget(cmbTableName, 0, 3, 1, 3);

    head->addWidget(new QLabel(QStringLiteral("时间"), grpHead), 1, 0);
    // The radio buttons share this widget as parent, which makes them exclude one another.
    auto* timing = new QWidget(grpHead);
    auto* timingLayout = new QHBoxLayout(timing);
    timingLayout->setContentsMargins(0, 0, 0, 0);
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new TzqRadioButton(caption, timing);
        r->setObjectName(QLatin1String(name));
        timingLayout->addWidget(r);
        // clicked comes from the user and not from setChecked, so loading a trigger does not count
        // as a change.
        connect(r, &QRadioButton::clicked, this, [this] { OnChange(); });
        return r;
    };
    rdoBefore = radio("rdoBefore", QStringLiteral("前"));
    rdoAfter = radio("rdoAfter", QStringLiteral("后"));
    rdoInstead = radio("rdoInstead", QStringLiteral("代替"));
    rdoBefore->setChecked(true);
    head->addWidget(timing, 1, 1);
    chkInsert = check("chkInsert", QStringLiteral("INSERT"));
    chkDelete = check("chkDelete", QStringLiteral("DELETE"));
    chkUpdate = check("chkUpdate", QStringLiteral("UPDATE"));
    WatchChanges(chkInsert);
    WatchChanges(chkDelete);
    head->addWidget(chkInsert, 1, 3);
    head->addWidget(chkDelete, 1, 4);
    head->addWidget(chkUpdate, 1, 5);

    lblUpdCol = new QLabel(QStringLiteral("变更列"), grpHead);
    lblUpdCol->setObjectName(QStringLiteral("lblUpdCol"));
    head->addWidget(lblUpdCol, 2, 0);
    txtUpdCol = edit("txtUpdCol");
    head->addWidget(txtUpdCol, 2, 1, 1, 4);
    btnField = new QToolButton(grpHead);
    btnField->setObjectName(QStringLiteral("btnField"));
    btnField->setText(QStringLiteral("项目一览"));
    btnField->setToolTip(QStringLiteral("项目一览"));
    btnField->setIcon(frmMain->imgMain.value(12));
    head->addWidget(btnField, 2, 5);

    head->addWidget(new QLabel(QStringLiteral("\u3000相关名"), grpHead), 3, 0);
    auto* names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("旧"), grpHead));
    txtOld = edit("txtOld");
    names->addWidget(txtOld);
    names->addWidget(new QLabel(QStringLiteral("新"), grpHead));
    txtNew = edit("txtNew");
    names->addWidget(txtNew);
    head->addLayout(names, 3, 1, 1, 4);
    chkRow = check("chkRow", QStringLiteral("行触发器"));
    head->addWidget(chkRow, 3, 5);

    lblWhen = new QLabel(QStringLiteral("\u3000限制"), grpHead);
    lblWhen->setObjectName(QStringLiteral("lblWhen"));
    head->addWidget(lblWhen, 4, 0);
    txtWhen = edit("txtWhen");
    head->addWidget(txtWhen, 4, 1, 1, 5);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    txtBody = new TzqMemo(tabDefine);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    page->addWidget(txtBody, 1);
    WatchChanges(txtBody);

    connect(chkUpdate, &QCheckBox::clicked, this, [this] {
        chkUpdateClick();
        OnChange();
    });
    connect(chkRow, &QCheckBox::clicked, this, [this] {
        chkRowClick();
        OnChange();
    });
    connect(btnField, &QToolButton::clicked, this, [this] { Guarded([this] { btnFieldClick(); }); });
    RefillOnDropDown(cmbTableOwner, [this] { return Users(false); });
    // The list follows the timing chosen when it drops down: views for INSTEAD OF, tables
    // otherwise.
    RefillOnDropDown(cmbTableName, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, cmbTableOwner->currentText(),
                               rdoInstead->isChecked() ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
        return names;
    });
    chkUpdateClick();
    chkRowClick();
}

// The editor lives on the stack in text mode and is gone on return; the stream stays the caller's.
void TfrmTrigger::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmTrigger editor(AOwner, Schema, ObjectName, omDefine, {}, smText);
    editor.WriteScript(Stream);
}

// Modes other than source and cross references start on the definition page.
QWidget* TfrmTrigger::StartPage(TOpenMode mode) const
{
    return mode == omSource ? tabSource : mode == omCross ? tabCross : tabDefine;
}

// The texts are set once; schema and name are passed at each opening. Results are read by column
// position, so a changed select list in these texts needs the matching index changed here.
void TfrmTrigger::PrepareQueries()
{
    qryTrigger = CreateQuery();
    qryTrigger->SetSQL(TriggerQuerySQL());
    qryTriggerColumns = CreateQuery();
    qryTriggerColumns->SetSQL(TriggerColumnsSQL());
    qryError = CreateQuery();
    qryError->SetSQL(TriggerErrorsSQL());
}

// Applies to a new trigger, known by its empty name. The body offered is a complete block that
// does nothing, so it is valid PL/SQL before anything is typed.
void TfrmTrigger::Presets()
{
    if (!ObjectName().isEmpty())
        return;
    cmbTableOwner->setEditText(Schema());
    cmbTableName->setEditText(FTableName);
    txtBody->setText(QStringLiteral("BEGIN\n  NULL;\nEND;"));
}

// A new trigger has no cross references to show, so that page is hidden until the trigger exists.
// The null check covers a call made before the page is created.
void TfrmTrigger::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    if (tabCross)
        pagObject->setTabVisible(pagObject->indexOf(tabCross), !IsNew());
}

// A column list belongs to UPDATE alone. The text is disabled but not cleared, so ticking the box
// again brings it back.
void TfrmTrigger::chkUpdateClick()
{
    const bool update = chkUpdate->isChecked();
    txtUpdCol->setEnabled(update);
    lblUpdCol->setEnabled(update);
    btnField->setEnabled(update);
}

// Oracle accepts a WHEN condition on row triggers only, so the field follows the row box; its text
// is kept while disabled.
void TfrmTrigger::chkRowClick()
{
    txtWhen->setEnabled(chkRow->isChecked());
    lblWhen->setEnabled(chkRow->isChecked());
}

// No header is known until MakeCreateSQL builds the next statement; an old count would misplace
// the caret on the source page.
void TfrmTrigger::ResetControls()
{
    FHeaderCount = 0;
}

// Fills the controls from the trigger's dictionary row, which must exist: without one NotFound
// ends the load before a field is read.
void TfrmTrigger::ReadDefinition()
{
    OpenQuery(qryTrigger, {Schema(), ObjectName()});
    TQueryCloser closer{qryTrigger};
    if (qryTrigger->Eof())
        NotFound();
    auto field = [this](int i) { return qryTrigger->Fields(i)->AsString(); };
    // One text carries both timing and level: "BEFORE EACH ROW" selects the before button here and
    // ticks the row box further down.
    const QString type = field(2);
    const QString events = field(3);
    switch (TriggerTimingOf(type)) {
    case ttBefore: rdoBefore->setChecked(true); break;
    case ttAfter: rdoAfter->setChecked(true); break;
    case ttInstead: rdoInstead->setChecked(true); break;
    case ttNone: break;
    }
    // The events come as one text: "INSERT OR UPDATE" ticks those two boxes and clears DELETE.
    chkInsert->setChecked(events.contains(u"INSERT"));
    chkDelete->setChecked(events.contains(u"DELETE"));
    chkUpdate->setChecked(events.contains(u"UPDATE"));
    // setChecked does not emit clicked, so the handler is called by hand to enable or disable the
    // column field.
    chkUpdateClick();
    if (chkUpdate->isChecked()) {
        QStringList columns;
        // The names are quoted as the statement needs them, since this text goes back into the
        // CREATE as it stands.
        for (const QString& column : ReadColumn(qryTriggerColumns, {Schema(), ObjectName()}, 4))
            columns << QuoteName(column);
        txtUpdCol->setText(columns.join(QLatin1Char(',')));
    }
    cmbTableOwner->setEditText(field(4));
    cmbTableName->setEditText(field(5));
    QString oldName, newName;
    ParseReferencing(field(6), oldName, newName);
    txtOld->setText(oldName);
    txtNew->setText(newName);
    chkRow->setChecked(TriggerRowLevel(type));
    if (chkRow->isChecked())
        txtWhen->setText(field(7));
    chkRowClick();
    const QString body = DecodeLong(qryTrigger->Fields(10)->Value(), OciClientVersion);
    // A trigger whose action is a CALL stores its text in another form, which CallBody turns into
    // what the memo shows.
    if (field(11) != u"CALL") {
        txtBody->setText(body);
    } else {
        QString shown;
        if (CallBody(body, shown))
            txtBody->setText(shown);
    }
    // Undo must not lead back to the text from before the load.
    txtBody->ClearUndo();
    txtBody->setCursorPosition(0, 0);
}

// Makes the present control values the saved state, then lists the errors stored for the trigger,
// so opening one that failed to compile shows why. Cross references are read here only if their
// page is shown.
void TfrmTrigger::SaveControls()
{
    for (TzqComboBox* box : {cmbTableOwner, cmbTableName})
        box->Save();
    for (TzqRadioButton* radio : {rdoBefore, rdoAfter, rdoInstead})
        radio->Save();
    for (TzqCheckBox* check : {chkInsert, chkDelete, chkUpdate, chkRow})
        check->Save();
    for (TzqStrEdit* edit : {txtUpdCol, txtOld, txtNew, txtWhen})
        edit->Save();
    ShowCompileErrors();
    if (OnPage(tabCross))
        fraCross->ShowData(Schema(), ObjectName());
}

// One entry per memo row, so script lines and memo rows count alike when an error's line is looked
// up.
QStringList TfrmTrigger::MemoLines(const TzqMemo* memo) const
{
    QStringList lines;
    for (int row = 0; row < memo->RowCount(); ++row)
        lines << memo->RowText(row);
    return lines;
}

// Describes the trigger from what the controls show now, not from their saved values, and leaves
// the SQL text to TriggerCreateSQL.
void TfrmTrigger::MakeCreateSQL(QStringList& Lines)
{
    TWaitCursor wait(Qt::BusyCursor);
    TTriggerSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.IsNew = IsNew();
    spec.Timing = rdoBefore->isChecked()    ? ttBefore
                  : rdoAfter->isChecked()   ? ttAfter
                  : rdoInstead->isChecked() ? ttInstead
                                            : ttNone;
    spec.Insert = chkInsert->isChecked();
    spec.Delete = chkDelete->isChecked();
    spec.Update = chkUpdate->isChecked();
    spec.UpdateColumns = txtUpdCol->text();
    spec.TableOwner = cmbTableOwner->currentText();
    spec.TableName = cmbTableName->currentText();
    spec.Old = txtOld->text();
    spec.New = txtNew->text();
    spec.Row = chkRow->isChecked();
    spec.When = txtWhen->text();
    spec.Body = MemoLines(txtBody);
    spec.Prefix = PrefixRule();
    // Remembers how many lines precede the body: with a header of 4 lines, the body begins on the
    // fifth line of the statement.
    FHeaderCount = TriggerCreateSQL(spec, Lines);
}

QString TfrmTrigger::DeleteSQL() const
{
    return QStringLiteral("DROP TRIGGER ") + QuoteName(Schema()) + QLatin1Char('.') + QuoteName(ObjectName());
}

// The list was added to the splitter second, hence index 1; value gives 0 if there is no such
// entry.
int TfrmTrigger::ErrorListHeight() const
{
    return spl1->sizes().value(1);
}

// Half of what the tool bar and splitter handle leave: a window 560 high with a bar of 30 and a
// handle of 6 gives 262.
int TfrmTrigger::HalfFreeHeight() const
{
    return (height() - tolCmd->height() - spl1->handleWidth()) / 2;
}

// A single error still gets room for two rows, while a long list stops at half the free height and
// scrolls.
int TfrmTrigger::ErrorRowsHeight() const
{
    // Its errors, two rows at least: the source keeps the rest.
    return std::min(HalfFreeHeight(), ViewHeightForRows(lstError, std::max(lstError->count(), 2)));
}

// With a window 560 high, a tool bar of 30 and a list height of 100, the pages get 430. The lower
// bound of 0 covers a window still smaller than the list asked for.
void TfrmTrigger::SetErrorListHeight(int height)
{
    // The splitter fills the window below the tool bar; it scales the sizes to what it has.
    const int total = std::max(0, this->height() - tolCmd->height());
    spl1->setSizes({std::max(0, total - height), height});
}

// Reads the stored errors into the list and tells whether there were any to show. The list is
// emptied and closed first, so old errors do not outlast a compile without errors or a failed
// query.
bool TfrmTrigger::ShowCompileErrors()
{
    lstError->clear();
    SetErrorListHeight(0);
    OpenQuery(qryError, {Schema(), ObjectName()});
    TQueryCloser closer{qryError};
    QStringList entries;
    for (; !qryError->Eof(); qryError->Next()) {
        const QString text = qryError->Fields(3)->AsString();
        // Rows that ListedError turns down count for nothing: if no others remain, the result is
        // false and Compile reports success.
        if (ListedError(text))
            entries << ErrorEntry(qryError->Fields(1)->AsString(), qryError->Fields(2)->AsString(), text);
    }
    if (entries.isEmpty())
        return false;
    lstError->addItems(entries);
    // Must follow addItems, because the height is worked out from the number of items in the list.
    SetErrorListHeight(ErrorRowsHeight());
    return true;
}

void TfrmTrigger::lstErrorDblClick(int row)
{
    if (row < 0 || row >= lstError->count())
        return;
    TzqMemo* target = OnPage(tabDefine) ? txtBody : txtSource;
    // Error lines count from the start of the trigger's body. The body memo holds just that, so
    // its offset is 0; the source page shows the header first, so its lines are shifted by
    // FHeaderCount.
    const TCaretPlace place = ErrorCaretPlace(lstError->item(row)->text(), target == txtSource ? FHeaderCount : 0,
                                              target->RowCount(), [target](int r) { return target->RowLength(r); });
    target->setFocus();
    target->SetRowCol(place.Row, place.Col);
}

// Lets the user choose the UPDATE columns in the field list, which starts with the names typed so
// far and hands the choice back in the same list.
void TfrmTrigger::btnFieldClick()
{
    QStringList columns;
    for (const QString& piece : txtUpdCol->text().split(QLatin1Char(','))) {
        const QString column = piece.trimmed();
        if (!column.isEmpty())
            columns << column;
    }
    // Compared after trimming and dropping empty pieces: "A, ,B" becomes "A,B", so spacing alone
    // is no change and an unaltered choice leaves the typed text as it is.
    const QString before = columns.join(QLatin1Char(','));
    TfrmFieldList::ShowWindow(OwnerForm(), cmbTableOwner->currentText(), cmbTableName->currentText(), columns);
    if (columns.join(QLatin1Char(',')) == before)
        return;
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QuoteName(column);
    const QString text = quoted.join(QStringLiteral(", "));
    if (!text.isEmpty() && text != txtUpdCol->text())
        txtUpdCol->setText(text);
}

// Checks the input, builds the script from the page shown, previews it, runs it and reads the
// errors back. The name and schema are required on whichever page is shown; the table and event
// are checked on the definition page, as source text states its own.
void TfrmTrigger::Compile()
{
    if (txtName->IsNull())
        Fail(txtName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        Fail(cmbSchema, Kind().EmptySchema);
    if (OnPage(tabDefine)) {
        if (cmbTableName->IsNull())
            Fail(cmbTableName, QStringLiteral("请输入表的名字。"));
        if (!chkInsert->isChecked() && !chkUpdate->isChecked() && !chkDelete->isChecked())
            Fail(chkInsert, QStringLiteral("请指定触发器启动的时机。"));
    }
    // On the cross reference page the script stays empty, which leads to the message that nothing
    // changed and a reload.
    QStringList script;
    if (OnPage(tabDefine))
        MakeCreateSQL(script);
    else if (OnPage(tabSource))
        script = MemoLines(txtSource);
    if (TrimBlanks(script.join(QStringLiteral("\r\n"))).isEmpty()) {
        MsgBox(QStringLiteral("没有找到更改的地方。"), MB_ICONWARNING);
        SetIsNew(false);
        LoadDefinition();
        return;
    }
    // The text typed on the source page runs as it stands.
    if (!OnPage(tabSource) && !TfrmDDLPreview::ShowWindow(script, Schema(), ObjectName()))
        return;
    // The old source has to be saved before the statement runs, since afterwards the dictionary
    // holds the new one. A new trigger has none to save.
    if (!IsNew() && Openers().SaveBeforeSource)
        Openers().SaveBeforeSource(OwnerForm(), Schema(), ObjectName(), kTriggerType);
    // If the statement fails, the error is shown and the window stays as it was, with the typed
    // text and the new mark kept for another try.
    try {
        OwnerForm()->ExecuteSQL(script, false);
    } catch (...) {
        ShowException(std::current_exception());
        return;
    }
    // The server took the statement: the trigger exists now, compiled with errors or not, and the
    // next compile replaces it.
    if (ShowCompileErrors()) {
        // There is no reload on this path, so the typed text stays next to the errors it caused.
        SetIsNew(false);
        MsgBox(QStringLiteral("出现了编译错误。"), MB_ICONWARNING);
        return;
    }
    MsgBox(QStringLiteral("编译已经正常结束。"), MB_ICONINFORMATION);
    // Reached only without listed errors, so a version that failed to compile is not passed on as
    // the saved source.
    if (Openers().SaveAfterSource)
        Openers().SaveAfterSource(OwnerForm(), Schema(), ObjectName(), kTriggerType);
    SetIsNew(false);
    LoadDefinition();
}

// Registers two callbacks, one that opens the window and one that writes the script. No table name
// is passed when opening, so a new trigger started this way has an empty table box.
void RegisterTriggerEditor()
{
    RegisterEditor(kTriggerType,
                   {[](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
                        // The window is created inside the callback, so an error raised while it
                        // loads occurs within OpenOrNothing.
                        return TzqObjForm::OpenOrNothing([&] { return new TfrmTrigger(owner, schema, name, mode); });
                    },
                    [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                       const QString&, const QString&) { TfrmTrigger::GetScript(owner, schema, name, stream); }});
}

#include "moc_ftrigger.cpp"
