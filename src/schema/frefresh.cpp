/*
 * Edits a refresh group: its member views, its schedule, its rollback segment and two refresh
 * flags. The two lists are the working state: lstChild holds the members and lstSnap the
 * candidates, and a name moves from one to the other through MoveItems. FillLists loads both
 * lists, ReadDefinition loads the remaining controls, and MakeCreateSQL reads everything back from
 * them at compile time. A changed group is destroyed and made again, with a COMMIT closing the
 * script. The update action is separate: it refreshes the group as stored in the database.
 */
#include "schema/frefresh.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqdatetime.h"
#include "platform/zqdb.h"
#include "schema/zqrefreshsql.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// With cbRecreate there is no alter path, so MakeCreateSQL has to describe the complete group each
// time, not just what changed.
TObjEditorKind RefreshKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("REFRESH GROUP");
    kind.ObjType = 63;
    kind.GuiKey = QStringLiteral("REFRESH");
    kind.ChangeBy = cbRecreate;
    return kind;
}

// Collects the texts from top to bottom as copies, so they outlive the items; MoveItems relies on
// that.
QStringList Texts(const QListWidget* list, bool selectedOnly)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            texts << list->item(i)->text();
    return texts;
}

// A list's items in one batch, sorted once.
void SetItems(QListWidget* list, QStringList items)
{
    list->setUpdatesEnabled(false);
    // With sorting on, each added item would be placed separately. It must be on again at the end,
    // since MoveItems appends names and leaves their order to the list.
    list->setSortingEnabled(false);
    list->clear();
    items.sort();
    list->addItems(items);
    list->setSortingEnabled(true);
    list->setUpdatesEnabled(true);
}

} // namespace

TfrmRefresh::TfrmRefresh(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                         TSourceMode mode)
    : TzqObjForm(AOwner, RefreshKind(), Schema, ObjectName, mode, &FindOpen<TfrmRefresh>)
{
    setObjectName(QStringLiteral("frmRefresh"));
    SetHelpContext(this, 11800);
    CreateDefinePage();
    actUpdate = NewAction("actUpdate", QStringLiteral("更新(&U)"), QString(), 63);
    SetHint(actUpdate, QStringLiteral("更新刷新组的快照。|更新刷新组的快照。"));
    connect(actUpdate, &QAction::triggered, this, [this] { Guarded([this] { actUpdateExecute(); }); });
    // After Compile on the bar, between Compile and Delete in the menu.
    const QList<QAction*> bar = tolCmd->actions();
    // When Compile is the last action, value() yields null and insertAction then appends. With
    // Compile at index 2, the new action goes in before index 3.
    tolCmd->insertAction(bar.value(bar.indexOf(actCompile) + 1), actUpdate);
    AddMenuAction(actUpdate);
    mnuObject->setTitle(QStringLiteral("REFRESH GROUP(&O)"));
    resize(760, 500);
    // Comes after the page and the action are built, because loading fills the lists and edits
    // created above.
    Start(OpenMode);
}

void TfrmRefresh::CreateDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine);
    auto* top = new QHBoxLayout;
    page->addLayout(top);
    auto* grpRefresh = new QGroupBox(QStringLiteral("更新方法"), tabDefine);
    grpRefresh->setObjectName(QStringLiteral("grpRefresh"));
    auto* refresh = new QGridLayout(grpRefresh);
    txtStartDate = new TzqStrEdit(grpRefresh);
    txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    txtNextDate = new TzqStrEdit(grpRefresh);
    txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    auto* startLabel = new QLabel(QStringLiteral("开始时间"), grpRefresh);
    startLabel->setBuddy(txtStartDate);
    auto* nextLabel = new QLabel(QStringLiteral("下次时间"), grpRefresh);
    nextLabel->setBuddy(txtNextDate);
    refresh->addWidget(startLabel, 0, 0);
    refresh->addWidget(txtStartDate, 0, 1);
    refresh->addWidget(nextLabel, 1, 0);
    refresh->addWidget(txtNextDate, 1, 1);
    chk1 = new TzqCheckBox(grpRefresh);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setText(QStringLiteral("更新前在Master端反映变化"));
    // Checked here and unchecked for chk2 are the starting values of a new group; ReadDefinition
    // overwrites both for an existing one.
    chk1->setChecked(true);
    chk2 = new TzqCheckBox(grpRefresh);
    chk2->setObjectName(QStringLiteral("chk2"));
    chk2->setText(QStringLiteral("更新时忽略冲突。"));
    refresh->addWidget(chk1, 2, 1);
    refresh->addWidget(chk2, 3, 1);
    top->addWidget(grpRefresh, 2);

    auto* grp = new QGroupBox(QStringLiteral("回滚段信息"), tabDefine);
    grp->setObjectName(QStringLiteral("grp"));
    auto* rbs = new QHBoxLayout(grp);
    cmbRBS = new TzqComboBox(grp);
    cmbRBS->setObjectName(QStringLiteral("cmbRBS"));
    cmbRBS->setEditable(true);
    cmbRBS->SetCharCase(ecUpperCase);
    auto* rbsLabel = new QLabel(QStringLiteral("空间名"), grp);
    rbsLabel->setBuddy(cmbRBS);
    rbs->addWidget(rbsLabel);
    rbs->addWidget(cmbRBS, 1);
    top->addWidget(grp, 1);
    // The two lists are not among the watched controls, so MoveItems has to report its changes
    // itself.
    for (QWidget* w : std::initializer_list<QWidget*>{txtStartDate, txtNextDate, chk1, chk2, cmbRBS})
        WatchChanges(w);
    RefillOnDropDown(cmbRBS, [this] {
        QStringList segments;
        OwnerForm()->GetRBS(segments);
        return segments;
    });

    auto* lists = new QGridLayout;
    page->addLayout(lists, 1);
    // The lists take grid columns 0 and 2; column 1 is left for the buttons between them.
    auto list = [&](const char* name, const QString& caption, int col) {
        auto* l = new QListWidget(tabDefine);
        l->setObjectName(QLatin1String(name));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSortingEnabled(true);
        auto* label = new QLabel(caption, tabDefine);
        label->setBuddy(l);
        lists->addWidget(label, 0, col);
        lists->addWidget(l, 1, col);
        return l;
    };
    // The members on the left, the candidates on the right: "←" adds, "→" takes back.
    lstChild = list("lstChild", QStringLiteral("从属物化视图"), 0);
    lstSnap = list("lstSnap", QStringLiteral("可用物化视图"), 2);
    auto* tolInsDel = new QVBoxLayout;
    auto button = [&](const char* name, const QString& hint, int image, void (TfrmRefresh::*click)()) {
        auto* b = new QToolButton(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(frmMain->imgMain.value(image));
        // The member pointer is captured by value because the parameter is gone by the time the
        // button is clicked.
        connect(b, &QToolButton::clicked, this, [this, click] { Guarded([this, click] { (this->*click)(); }); });
        tolInsDel->addWidget(b);
        return b;
    };
    tolInsDel->addStretch();
    btnInsAll = button("btnInsAll", QStringLiteral("全部追加"), 31, &TfrmRefresh::btnInsAllClick);
    btnIns = button("btnIns", QStringLiteral("追加"), 32, &TfrmRefresh::btnInsClick);
    btnDel = button("btnDel", QStringLiteral("删除"), 33, &TfrmRefresh::btnDelClick);
    btnDelAll = button("btnDelAll", QStringLiteral("全部删除"), 34, &TfrmRefresh::btnDelAllClick);
    tolInsDel->addStretch();
    lists->addLayout(tolInsDel, 1, 1);
    // Passes the handlers of the add and remove buttons, so moves made through the lists take the
    // same path and mark the form as changed.
    ConnectColumnLists(lstSnap, lstChild, [this] { btnInsClick(); }, [this] { btnDelClick(); });
}

void TfrmRefresh::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmRefresh editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

QWidget* TfrmRefresh::StartPage(TOpenMode mode) const
{
    // The source page needs a named group. Every other mode lands on the define page, including
    // omData, as this editor has no data page.
    return mode == omSource && !ObjectName().isEmpty() ? tabSource : tabDefine;
}

void TfrmRefresh::PrepareQueries()
{
    qryRefresh = CreateQuery();
    qryRefresh->SetSQL(RefreshQuerySQL(OwnerForm()->DBVer));
    qryChild = CreateQuery();
    qryChild->SetSQL(RefreshChildSQL());
    qrySnap = CreateQuery();
    qrySnap->SetSQL(RefreshSnapSQL());
}

void TfrmRefresh::ResetControls()
{
    // The candidates and members are read for a new group too.
    FillLists();
}

// Candidates are all available views minus the members. With views A, B and C and member B, the
// right list gets A and C and the left gets B. A member absent from the candidate query is still
// listed on the left. Names are compared exactly, so both queries must return them in the same
// form.
void TfrmRefresh::FillLists()
{
    QStringList snaps = ReadColumn(qrySnap, {});
    // A new group has no stored members, so the child query is skipped and every view stays a
    // candidate.
    const QStringList children = IsNew() ? QStringList() : ReadColumn(qryChild, {Schema(), ObjectName()});
    const QSet<QString> members(children.begin(), children.end());
    snaps.removeIf([&](const QString& s) { return members.contains(s); });
    SetItems(lstSnap, snaps);
    SetItems(lstChild, children);
}

// Fields are read by position, which ties this to RefreshQuerySQL: 0 is the next run, 1 the
// interval, 2 the rollback segment, 3 and 4 the flags, where "Y" means checked.
void TfrmRefresh::ReadDefinition()
{
    OpenQuery(qryRefresh, {Schema(), ObjectName()});
    TQueryCloser closer{qryRefresh};
    if (qryRefresh->Eof())
        NotFound();
    auto field = [this](int i) { return qryRefresh->Fields(i)->AsString(); };
    const QDateTime next = qryRefresh->Fields(0)->AsDateTime();
    // The stored next run goes into the start box as SQL text, and MakeCreateSQL sends it back as
    // NextDate, so rebuilding the group keeps its schedule. Without a valid date the box stays
    // empty.
    txtStartDate->setText(next.isValid() ? OracleDateSQL(next) : QString());
    txtNextDate->setText(field(1));
    cmbRBS->setEditText(field(2).trimmed());
    chk1->setChecked(field(3) == u"Y");
    chk2->setChecked(field(4) == u"Y");
}

void TfrmRefresh::MakeCreateSQL(QStringList& Lines)
{
    TRefreshSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Prefix = PrefixRule();
    // Takes the whole list, whatever is selected in it.
    spec.Members = Texts(lstChild, false);
    spec.NextDate = txtStartDate->IsNull() ? QString() : RefreshNextDateSQL(txtStartDate->text());
    // Despite its name, txtNextDate holds the interval expression; the next run itself comes from
    // txtStartDate.
    spec.Interval = txtNextDate->text();
    spec.RollbackSegment = cmbRBS->currentText();
    spec.PushDeferred = chk1->isChecked();
    spec.AfterErrors = chk2->isChecked();
    RefreshMakeSQL(spec, Lines);
}

void TfrmRefresh::MakeDropSQL(QStringList& Lines)
{
    RefreshDestroySQL(Schema(), ObjectName(), Lines);
}

void TfrmRefresh::MakeTrailingSQL(QStringList& Lines, bool)
{
    // The package's work stands only once committed; every compile ends with it.
    Lines << QStringLiteral("COMMIT") << QStringLiteral("/");
}

QString TfrmRefresh::DeleteSQL() const
{
    return RefreshDeleteStatement(Schema(), ObjectName());
}

void TfrmRefresh::UpdateActions()
{
    TzqObjForm::UpdateActions();
    // The refresh runs on the stored group, so it is off for a new group and while edits are not
    // yet compiled. The null test covers calls made before the constructor has created the action.
    if (actUpdate)
        actUpdate->setEnabled(!Modified() && !IsNew());
}

void TfrmRefresh::actUpdateExecute()
{
    // Repeats the enabled test so that a direct call cannot refresh a new or modified group.
    if (!actUpdate->isEnabled())
        return;
    {
        // The inner block ends the wait cursor before the message box opens. If the statement
        // throws, the success message is skipped.
        TWaitCursor wait(Qt::BusyCursor);
        OwnerForm()->ExecuteSQL(RefreshRefreshStatement(Schema(), ObjectName()));
    }
    MsgBox(QStringLiteral("已经更新最新的信息。"), MB_ICONINFORMATION);
}

// Moves names between the lists and returns false when there was nothing to move, in which case
// the form is not marked as changed.
bool TfrmRefresh::MoveItems(QListWidget* from, QListWidget* to, bool selectedOnly)
{
    const QStringList moved = Texts(from, selectedOnly);
    if (moved.isEmpty())
        return false;
    from->setUpdatesEnabled(false);
    to->setUpdatesEnabled(false);
    if (selectedOnly) {
        // Runs backwards because taking an item shifts the later ones up. Going forward with B and
        // C selected in A, B, C, taking B at 1 would move C to 1 and the loop would go on to 2,
        // missing it. takeItem hands over ownership, hence the delete.
        for (int i = from->count() - 1; i >= 0; --i)
            if (from->item(i)->isSelected())
                delete from->takeItem(i);
    } else {
        from->clear();
    }
    to->addItems(moved); // the list sorts them in
    from->setUpdatesEnabled(true);
    to->setUpdatesEnabled(true);
    // Sent once for the whole move, which also turns the update action off until the group is
    // compiled.
    OnChange();
    return true;
}

// Adds the selected candidates to the group. This changes the lists alone; the database follows at
// compile.
void TfrmRefresh::btnInsClick()
{
    MoveItems(lstSnap, lstChild, true);
}

void TfrmRefresh::btnInsAllClick()
{
    MoveItems(lstSnap, lstChild, false);
}

// The reverse of btnInsClick: removed members become candidates again, so they can be added back
// without reloading.
void TfrmRefresh::btnDelClick()
{
    MoveItems(lstChild, lstSnap, true);
}

void TfrmRefresh::btnDelAllClick()
{
    MoveItems(lstChild, lstSnap, false);
}

#include "moc_frefresh.cpp"
