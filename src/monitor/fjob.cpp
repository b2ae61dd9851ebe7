/*
 * Edits one database job in a form: next start date, interval, code and broken state. The
 * constructor builds the fields on the definition page and then calls Start, and ReadDefinition
 * fills them from the job's row. Values gathers the fields with their changed flags, MakeCreateSQL
 * turns them into a script, and Compile runs it and loads the definition again. A new job gets its
 * number from the database during Compile; before that it has none, so it can be neither run nor
 * deleted.
 */
#include "monitor/fjob.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqdatetime.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The caption of the next date, which its messages name.
const QString kNextDateField = QStringLiteral("下一次启动日");

// The settings that fit the shared object editor to jobs: no schema, no name panel, and the
// wording of its questions.
TObjEditorKind JobKind()
{
    TObjEditorKind k;
    k.Word = QStringLiteral("JOB");
    k.ObjType = 97;
    k.GuiKey = QStringLiteral("JOB");
    k.HasSchema = false;
    k.HasNamePanel = false;
    k.ChecksSchema = false;
    k.AskReload = QStringLiteral("取消所有变更吗？");
    k.AskDelete = QStringLiteral("删除该JOB吗？");
    k.Deleted = QStringLiteral("Job已经被删除。");
    return k;
}

} // namespace

// Schema is accepted but ignored; the base form is given only the number that PlainJobNumber takes
// from JobID.
TfrmJob::TfrmJob(TzqSession* AOwner, const QString& Schema, const QString& JobID, TOpenMode OpenMode)
    : TzqObjForm(AOwner, JobKind(), QString(), PlainJobNumber(JobID), smShow, &FindOpen<TfrmJob>)
{
    Q_UNUSED(Schema);
    setObjectName(QStringLiteral("frmJob"));
    // A blank JobID passes, but one that was given and yields no number stops here, before any
    // control is built.
    if (!JobID.trimmed().isEmpty() && ObjectName().isEmpty())
        throw EzqError(QStringLiteral("无法读取定义信息。"));

    actCompile->setToolTip(QStringLiteral("以当前设定值为标准创建・修改对象。"));
    actRun = NewAction("actRun", QStringLiteral("执行(&R)"), QStringLiteral("执行工作。|执行工作。"), 28);
    actDelete->setIcon(QIcon());
    tolCmd->insertAction(actDelete, actRun);
    mnuObject->insertAction(actDelete, actRun);
    connect(actRun, &QAction::triggered, this, [this] { Guarded([this] { actRunExecute(); }); });

    // The job number shows beside the buttons; it is never typed.
    auto* pnlJob = new QWidget;
    pnlJob->setObjectName(QStringLiteral("pnlJob"));
    auto* jobRow = new QHBoxLayout(pnlJob);
    jobRow->setContentsMargins(4, 0, 4, 0);
    jobRow->addWidget(new QLabel(QStringLiteral("\u3000JOB ID")));
    txtJob = new TzqNumEdit;
    txtJob->setObjectName(QStringLiteral("txtJob"));
    txtJob->setMaximumWidth(100);
    jobRow->addWidget(txtJob);
    // Disabling the panel keeps the number readable while nobody can type in it; only ChangedIsNew
    // sets it.
    pnlJob->setEnabled(false);
    tolCmd->addWidget(pnlJob);

    txtNextDate = new TzqStrEdit;
    txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    cmbInterval = new TzqComboBox;
    cmbInterval->setObjectName(QStringLiteral("cmbInterval"));
    // The presets are only suggestions: an existing job may have an interval that is not in the
    // list.
    cmbInterval->setEditable(true);
    cmbInterval->addItems(JobIntervalPresets());
    cmbInterval->setMinimumWidth(260);
    chkBroken = new TzqCheckBox;
    chkBroken->setObjectName(QStringLiteral("chkBroken"));
    chkBroken->setText(QStringLiteral("设置为BROKEN状态"));
    chkNoparse = new TzqCheckBox;
    chkNoparse->setObjectName(QStringLiteral("chkNoparse"));
    chkNoparse->setText(QStringLiteral("创建JOB时进行CODE解析"));
    txtWhat = new TzqMemo;
    txtWhat->setObjectName(QStringLiteral("txtWhat"));
    auto* lblNextDate = new QLabel(kNextDateField);
    lblNextDate->setBuddy(txtNextDate);
    auto* lblInterval = new QLabel(QStringLiteral("\u3000执行间隔"));
    lblInterval->setBuddy(cmbInterval);
    auto* lblWhat = new QLabel(QStringLiteral("执行CODE"));
    lblWhat->setBuddy(txtWhat);
    auto* grid = new QGridLayout;
    grid->addWidget(lblNextDate, 0, 0);
    grid->addWidget(txtNextDate, 0, 1);
    grid->addWidget(lblInterval, 0, 2);
    grid->addWidget(cmbInterval, 0, 3);
    grid->addWidget(chkBroken, 1, 1);
    grid->addWidget(chkNoparse, 1, 3);
    grid->setColumnStretch(4, 1);
    auto* page = new QVBoxLayout(tabDefine);
    page->addLayout(grid);
    page->addWidget(lblWhat);
    page->addWidget(txtWhat, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{txtNextDate, cmbInterval, chkBroken, chkNoparse, txtWhat})
        WatchChanges(w);
    // No source page: the blocks run as they are.
    pagObject->removeTab(pagObject->indexOf(tabSource));
    setTabOrder(txtNextDate, cmbInterval);
    setTabOrder(cmbInterval, chkBroken);
    setTabOrder(chkBroken, chkNoparse);
    setTabOrder(chkNoparse, txtWhat);
    // The code keeps Tab for itself; Ctrl+Tab and Ctrl+Shift+Tab take the focus on and back, as in
    // other text editors. The main window's area takes them to the next window through a filter
    // of the application: this one, installed later, is asked first.
    qApp->installEventFilter(this);

    // Start comes after the fields, watches and tab order, because loading a job writes into the
    // controls made above.
    Start(OpenMode);
    txtNextDate->setFocus();
}

// Installed on the application, this sees the events of every widget, so it acts only on keys
// going to txtWhat or a widget inside it and passes the rest to the base form.
bool TfrmJob::eventFilter(QObject* watched, QEvent* e)
{
    const auto inCode = [&] {
        auto* w = qobject_cast<QWidget*>(watched);
        return w && (w == txtWhat || txtWhat->isAncestorOf(w));
    };
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && inCode()) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift is masked out, so Ctrl+Tab and Ctrl+Shift+Tab both match, while Ctrl+Alt+Tab does
        // not.
        const bool ctrl = (key->modifiers() & ~Qt::ShiftModifier) == Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Accepting the ShortcutOverride makes Qt send the key as a KeyPress instead of firing
            // a shortcut. The focus moves only on that KeyPress, otherwise one stroke could move
            // it twice. Ctrl+Shift+Tab usually arrives as Key_Backtab, which makes the argument
            // false and goes back.
            key->accept();
            if (e->type() == QEvent::KeyPress)
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TzqObjForm::eventFilter(watched, e);
}

void TfrmJob::PrepareQueries()
{
    qryJob = CreateQuery();
    qryJob->SetSQL(kJobQuerySQL);
    // Gets no statement yet: Compile sets the block anew for each job it creates.
    qrySubmit = CreateQuery();
}

void TfrmJob::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    if (txtJob)
        txtJob->setText(ObjectName());
    // The broken state can be set only on an existing job, the parse choice only while creating
    // one. The null tests let this run before the fields are made.
    if (chkBroken) {
        chkBroken->setEnabled(!IsNew());
        chkNoparse->setEnabled(IsNew());
    }
}

void TfrmJob::ResetControls()
{
    txtNextDate->clear();
    cmbInterval->setEditText(QString());
    chkBroken->setChecked(false);
    chkNoparse->setChecked(false);
    txtWhat->clear();
}

void TfrmJob::ReadDefinition()
{
    TQueryCloser closer{qryJob};
    OpenQuery(qryJob, {ObjectName()});
    if (qryJob->Eof())
        NotFound();
    // The field numbers follow the column order of kJobQuerySQL: next date, interval, broken,
    // code. Change both together.
    txtNextDate->setText(qryJob->Fields(0)->AsString());
    cmbInterval->setEditText(qryJob->Fields(1)->AsString());
    chkBroken->setChecked(qryJob->Fields(2)->AsString() == QLatin1String("Y"));
    txtWhat->setText(qryJob->Fields(3)->AsString());
}

// Makes the present contents the state against which Values reports changes; the code memo uses
// its modified flag for this.
void TfrmJob::SaveControls()
{
    txtNextDate->Save();
    cmbInterval->Save();
    chkBroken->Save();
    chkNoparse->Save();
    txtWhat->setModified(false);
}

TJobValues TfrmJob::Values() const
{
    TJobValues v;
    v.Job = IsNew() ? QString() : ObjectName();
    // The date as the program reads it, in the fixed mask: the session's date format may be any
    // other. Compile has refused a text that is not such a date.
    const QString next = txtNextDate->text().trimmed();
    if (!next.isEmpty())
        v.NextDate = TypedDateSQL(next, kNextDateField);
    v.Interval = cmbInterval->currentText().trimmed();
    v.Code = txtWhat->text();
    v.Broken = chkBroken->isChecked();
    v.ParseNow = chkNoparse->isChecked();
    // These flags let MakeJobSQL tell edited fields from untouched ones.
    v.BrokenChanged = chkBroken->IsChanged();
    v.NextDateChanged = txtNextDate->IsChanged();
    v.IntervalChanged = cmbInterval->IsChanged();
    v.CodeChanged = txtWhat->isModified();
    return v;
}

void TfrmJob::MakeCreateSQL(QStringList& Lines)
{
    MakeJobSQL(Values(), Lines);
}

void TfrmJob::Compile()
{
    CommitActiveControl();
    const QString next = txtNextDate->text().trimmed();
    QDateTime when;
    // An empty date is allowed. Any other text must parse here, before the script is made, because
    // Values converts it with TypedDateSQL.
    if (!next.isEmpty() && !TryStrToDateTime(next, when))
        Fail(txtNextDate, NotADateMessage(next, kNextDateField));
    // A job has no script of its own, so no backup is written around the change.
    QStringList script;
    MakeCreateSQL(script);
    TzqSession* owner = OwnerForm();
    QString number = ObjectName();
    if (IsNew()) {
        // The block, without its closing "/", hands the new number back through :JOB.
        script.removeLast();
        qrySubmit->Close();
        qrySubmit->SetSQL(script.join(QLatin1Char('\n')));
        // The parameter belongs to the statement, so it is looked up after SetSQL and declared as
        // output before the block runs.
        TADParam* job = qrySubmit->ParamByName(QStringLiteral("JOB"));
        job->ParamType = ptOutput;
        job->DataType = ftFloat;
        {
            TWaitCursor wait;
            DbWait(owner->dbsMain, [&] { qrySubmit->ExecSQL(); });
        }
        // Read as an integer, the number gives plain digits, such as 42, for the name.
        number = PlainJobNumber(QString::number(job->AsLargeInt()));
    } else {
        TWaitCursor wait;
        owner->ExecuteSQL(script, false);
    }
    MsgBox(QStringLiteral("编译已经完成。"), MB_ICONINFORMATION);
    // The name is set before the new state ends, so that ChangedIsNew finds the number to show and
    // LoadDefinition reads the right job. If running the script throws, none of this happens and a
    // new job stays new.
    txtName->setText(number);
    SetIsNew(false);
    LoadDefinition();
}

void TfrmJob::actRunExecute()
{
    // A new job returns before the question is even asked.
    if (IsNew() || MsgBox(QStringLiteral("开始执行吗？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    TWaitCursor wait;
    OwnerForm()->ExecuteSQL(JobRunSQL(ObjectName()));
}

QString TfrmJob::DeleteSQL() const
{
    return JobRemoveSQL(ObjectName());
}

void TfrmJob::UpdateActions()
{
    if (!actRun)
        return;
    actCompile->setEnabled(Modified());
    actRefresh->setEnabled(true);
    // Running uses the job as stored in the database, so it waits until the edits on screen are
    // compiled.
    actRun->setEnabled(!IsNew() && !Modified());
    actDelete->setEnabled(!IsNew());
}

#include "moc_fjob.cpp"
