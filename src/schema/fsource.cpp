#include "schema/fsource.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/rcross.h"
#include "frames/rgrant.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "schema/zqsourcesql.h"
#include "frames/zqerrorlist.h"
#include "app/zqopeners.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TObjEditorKind SourceKind(int code)
{
    TObjEditorKind kind;
    kind.Word = ObjTypeName(code);
    kind.ObjType = code;
    kind.GuiKey = QStringLiteral("SOURCE");
    kind.ChangeBy = cbReplace;
    kind.HasOutput = true;
    return kind;
}

} // namespace

TfrmSource::TfrmSource(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
                       TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, SourceKind(ObjectType), Schema, ObjectName, mode, &FindOpen<TfrmSource>)
{
    setObjectName(QStringLiteral("frmSource"));
    // The text is the definition: no definition page.
    pagObject->removeTab(pagObject->indexOf(tabDefine));
    tabDefine->hide();

    // The error list under the text, hidden while it lists nothing.
    QLayout* sourceLayout = tabSource->layout();
    sourceLayout->removeWidget(txtSource);
    spl1 = new QSplitter(Qt::Vertical, tabSource);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    spl1->addWidget(txtSource);
    lstError = new QListWidget(spl1);
    lstError->setObjectName(QStringLiteral("lstError"));
    spl1->addWidget(lstError);
    spl1->setStretchFactor(0, 1);
    lstError->hide();
    sourceLayout->addWidget(spl1);
    connect(lstError, &QListWidget::itemActivated, this, [this] { Guarded([this] { lstErrorDblClick(); }); });

    AddTabPage(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    AddTabPage(tabCross, "tabCross", QStringLiteral("相关"))->addWidget(fraCross = new TfraCross(this, tabCross));

    actExec = NewAction("actExec", QStringLiteral("执行(&E)"), QString(), 28);
    connect(actExec, &QAction::triggered, this, [this] { Guarded([this] { actExecExecute(); }); });
    tolCmd->insertAction(actOutput, actExec);
    btnSep2 = tolCmd->addSeparator();
    actSample = NewAction("actSample", QStringLiteral("样本"), QString(), 99);
    connect(actSample, &QAction::triggered, this, [this] { Guarded([this] { actSampleExecute(); }); });
    tolCmd->addAction(actSample);
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actSample)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (ObjectType < 51 || ObjectType > 56) {
        btnSep2->setVisible(false);
        actSample->setVisible(false);
    }

    // Leaving either box writes the skeleton or renames inside the text; each remembers its text
    // as the focus enters, the old name of the rename.
    cmbSchema->SetAutoSave(true);
    txtName->SetAutoSave(true);
    // Alt+E runs the unit wherever the focus is in the window, though the Edit menu has the letter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    cmbSchema->setMaxVisibleItems(20);
    // Wide enough for the tool bar to hold the name boxes.
    resize(1060, 600);

    Start(OpenMode);
    if (SourceMode == smShow && !IsNew() && OnPage(tabSource))
        txtSource->setFocus();
    // The focus settling while the window opens leaves no box.
    FReady = true;
}

TfrmSource::~TfrmSource()
{
    // The sample window goes first: it tells this editor when it is destroyed.
    delete SampleWindow.data();
}

void TfrmSource::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
                           QIODevice* Stream)
{
    // The text needs no editor window, which would cost many times the reading (the full-text
    // search scripts thousands of units). It is the editor's text, as its script writer gives it.
    if (!AOwner)
        Abort();
    TADQuery query(&AOwner->dbsMain);
    query.SetSQL(SourceQuerySQL());
    QStringList rows;
    DbWait(AOwner->dbsMain, [&] { rows = ReadColumn(&query, {Schema, ObjectName, ObjTypeName(ObjectType)}); });
    if (rows.isEmpty())
        Abort();
    TSourceSpec spec;
    spec.Schema = Schema;
    spec.Name = ObjectName;
    spec.Code = ObjectType;
    spec.Prefix.Script = true;
    spec.Prefix.Owner = ScriptOption.Owner;
    spec.Prefix.LoginUser = AOwner->dbsMain.Params().Values(QStringLiteral("User_Name"));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = SourceCreateSQL(spec, rows).join(QLatin1Char('\n')).split(lineBreak);
    RemoveEmptyLines(lines);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    Stream->write(ScriptEncoding(Stream).encode(text));
    Abort(); // as every script writer ends
}

QWidget* TfrmSource::StartPage(TOpenMode mode) const
{
    // A new unit has no privileges or dependencies to show yet.
    if (ObjectName().isEmpty())
        return tabSource;
    return mode == omCross ? tabCross : mode == omGrant ? tabGrant : tabSource;
}

void TfrmSource::PrepareQueries()
{
    qrySource = CreateQuery();
    qrySource->SetSQL(SourceQuerySQL());
    qryError = CreateQuery();
    qryError->SetSQL(SourceErrorSQL());
}

void TfrmSource::MakeCreateSQL(QStringList& Lines)
{
    if (IsNew())
        return;
    TWaitCursor wait(Qt::BusyCursor);
    QStringList rows;
    DbWait(OwnerForm()->dbsMain, [&] {
        OpenQuery(qrySource, {Schema(), ObjectName(), ObjTypeName(ObjType())});
        TQueryCloser closer{qrySource};
        for (; !qrySource->Eof(); qrySource->Next())
            rows << qrySource->Fields(0)->AsString();
    });
    if (rows.isEmpty())
        NotFound();
    TSourceSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Code = ObjType();
    spec.Prefix = PrefixRule();
    Lines << SourceCreateSQL(spec, rows);
}

void TfrmSource::SetSourceText(const QStringList& lines)
{
    txtSource->setText(lines.join(QLatin1Char('\n')));
    txtSource->ClearUndo();
    txtSource->setCursorPosition(0, 0);
}

void TfrmSource::LoadDefinition()
{
    TWaitCursor wait(Qt::BusyCursor);
    struct Done {
        TfrmSource* form;
        ~Done() { form->SetModified(false); }
    } done{this};
    // The text read first: a unit that is gone leaves the editor as it was.
    QStringList lines;
    MakeCreateSQL(lines);
    SetSourceText(lines);
    if (SourceMode != smShow)
        return;
    ShowCompileErrors();
    if (OnPage(tabGrant))
        fraGrant->ShowData(Schema(), ObjectName());
    if (OnPage(tabCross))
        fraCross->ShowData(Schema(), ObjectName());
}

int TfrmSource::ErrorHeight() const
{
    return lstError->isHidden() ? 0 : spl1->sizes().value(1);
}

int TfrmSource::HalfHeight() const
{
    return (tabSource->height() - spl1->handleWidth()) / 2;
}

int TfrmSource::ErrorRowsHeight() const
{
    // Its errors, two rows at least, and never more than half the page: the source keeps the rest.
    return std::min(HalfHeight(), ViewHeightForRows(lstError, std::max(lstError->count(), 2)));
}

void TfrmSource::SetErrorHeight(int height)
{
    if (height <= 0) {
        lstError->hide();
        return;
    }
    lstError->show();
    spl1->setSizes({std::max(1, spl1->height() - spl1->handleWidth() - height), height});
}

bool TfrmSource::ShowCompileErrors()
{
    SetErrorHeight(0);
    lstError->clear();
    QStringList items;
    if (!IsNew()) {
        DbWait(OwnerForm()->dbsMain, [&] {
            OpenQuery(qryError, {Schema(), ObjectName(), ObjTypeName(ObjType())});
            TQueryCloser closer{qryError};
            for (; !qryError->Eof(); qryError->Next()) {
                const QString text = qryError->Fields(3)->AsString();
                if (ListedError(text))
                    items << ErrorEntry(qryError->Fields(1)->AsString(), qryError->Fields(2)->AsString(), text);
            }
        });
    }
    lstError->addItems(items);
    if (!items.isEmpty())
        SetErrorHeight(ErrorRowsHeight());
    UpdateActions();
    return !items.isEmpty();
}

void TfrmSource::lstErrorDblClick()
{
    const QListWidgetItem* item = lstError->currentItem();
    if (!item || !item->isSelected())
        return;
    // A Java source shows its generated header line above the stored text.
    const TCaretPlace place = ErrorCaretPlace(item->text(), ObjType() == 48 ? 1 : 0, txtSource->RowCount(),
                                              [this](int row) { return txtSource->RowLength(row); });
    txtSource->setFocus();
    txtSource->SetSelIndex(place.Row, place.Col);
}

void TfrmSource::Compile()
{
    CommitActiveControl();
    if (ErrorHeight() > 0)
        SaveHeight = ErrorHeight();
    if (txtName->IsNull())
        Fail(txtName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        Fail(cmbSchema, QStringLiteral("请输入schema名。"));
    const QString schema = Schema();
    const QString name = ObjectName();
    if (!IsNew() && Openers().SaveBeforeSource)
        Openers().SaveBeforeSource(OwnerForm(), schema, name, ObjType());
    try {
        // The text as typed, without bind parsing (":NEW" stays text). A unit the server created
        // with compilation errors is no failure: its errors are listed below.
        OwnerForm()->ExecuteSQL(SourceLines(), false);
        if (IsNew()) {
            // Created, also with errors: from now on the existing unit, never created twice.
            SetIsNew(false);
            QStringList lines;
            try {
                MakeCreateSQL(lines);
            } catch (const EAbort&) {
                // The text created another unit than the boxes name: the typed text stays.
                SetIsNew(true);
                throw;
            }
            SetSourceText(lines);
            SetModified(false);
        }
        QStringList grants;
        fraGrant->GetSource(grants);
        if (!TrimBlanks(grants.join(QLatin1Char('\n'))).isEmpty()) {
            OwnerForm()->ExecuteSQL(grants, false);
            // The ticks are now what the server holds: a second compile repeats nothing.
            fraGrant->ShowData(schema, name);
        }
        if (ShowCompileErrors()) {
            SetErrorHeight(SaveHeight > 0 ? SaveHeight : ErrorRowsHeight());
            MsgBox(QStringLiteral("出现了编译错误。"), MB_ICONWARNING);
            lstError->setCurrentRow(0);
            lstError->setFocus();
            return;
        }
        MsgBox(QStringLiteral("编译已经正常结束。"), MB_ICONINFORMATION);
        if (Openers().SaveAfterSource)
            Openers().SaveAfterSource(OwnerForm(), schema, name, ObjType());
        SetModified(false);
    } catch (const EAbort&) {
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TfrmSource::txtNameExit(bool schemaBox)
{
    const QString oldValue = schemaBox ? cmbSchema->SaveValue() : txtName->SaveValue();
    const QString newValue = schemaBox ? cmbSchema->currentText() : txtName->text();
    if (schemaBox)
        cmbSchema->Save();
    else
        txtName->Save();
    if (TrimBlanks(txtSource->text()).isEmpty()) {
        txtSource->setText(SourceSkeleton(ObjType(), Schema(), ObjectName()).join(QLatin1Char('\n')));
        return;
    }
    const QString oldToken = RenameToken(schemaBox, oldValue);
    const QString newToken = RenameToken(schemaBox, newValue);
    if (oldToken == newToken)
        return;
    QStringList lines = SourceLines();
    const int row = RenameInSource(lines, oldToken, newToken);
    if (row < 0)
        return;
    txtSource->SelectRange(row, 0, row, txtSource->RowLength(row));
    txtSource->replaceSelectedText(lines[row]);
}

void TfrmSource::CommitActiveControl()
{
    const QWidget* focused = focusWidget();
    if (focused && (focused == cmbSchema || cmbSchema->isAncestorOf(focused)))
        txtNameExit(true);
    else if (focused == txtName)
        txtNameExit(false);
}

bool TfrmSource::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && actExec->isEnabled() &&
        QKeySequence(static_cast<QKeyEvent*>(e)->keyCombination()) == actExec->shortcut()) {
        e->accept();
        if (e->type() == QEvent::KeyPress)
            Guarded([this] { actExecExecute(); });
        return true;
    }
    if (FReady && e->type() == QEvent::FocusOut && (watched == txtName || watched == cmbSchema)) {
        // A pop-up or another application taking the focus does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Guarded([&] { txtNameExit(watched == cmbSchema); });
    }
    return TzqObjForm::eventFilter(watched, e);
}

void TfrmSource::MakeFileSQL(QStringList& Lines)
{
    Lines << SourceLines();
}

QString TfrmSource::DeleteSQL() const
{
    return SourceDropStatement(ObjType(), Schema(), ObjectName(), FForce);
}

TCheckList TfrmSource::DeleteChecks()
{
    FForce = false;
    if (ObjType() == 55)
        return {{QStringLiteral("FORCE 选项"), &FForce}};
    return {};
}

void TfrmSource::UpdateActions()
{
    TzqObjForm::UpdateActions();
    if (!actExec)
        return;
    actCompile->setEnabled(true);
    actExec->setEnabled(!Modified() && !IsNew() && lstError->count() == 0 && ObjType() >= 51 && ObjType() <= 54);
}

void TfrmSource::actExecExecute()
{
    Openers().ExecProc(OwnerForm(), ObjType(), Schema(), ObjectName());
}

void TfrmSource::actSampleExecute()
{
    Openers().Sample(this, &SampleWindow, ObjType());
}

void RegisterSourceEditor()
{
    const TzqEditorClass editor{
        [](TzqSession* owner, int code, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
            return TzqObjForm::OpenOrNothing([&] { return new TfrmSource(owner, schema, name, code, mode); });
        },
        [](TzqSession* owner, int code, const QString& schema, const QString& name, QIODevice* stream,
           const QString&, const QString&) { TfrmSource::GetScript(owner, schema, name, code, stream); }};
    for (int code : {48, 51, 52, 53, 54, 55, 56})
        RegisterEditor(code, editor);
}

#include "moc_fsource.cpp"
