/*
 * Edits the materialized view log of one master table by filling in the hooks of the form base.
 * The constructor builds the define, log and storage pages and then calls Start. ReadDefinition
 * looks the log up by master owner and name and keeps the log table's name in FLogTable, which
 * ShowLog and MakeTrailingSQL depend on later. On compile, NeedsRecreate decides between altering
 * and rebuilding, and Spec carries the controls' values to the SQL builders. Two names are in
 * play: Schema() and ObjectName() give the master the window stands for, while the two boxes may
 * already name another.
 */
#include "schema/fmviewlog.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqdbgrid.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "frames/rstorage.h"
#include "frames/zqdatasql.h"
#include "platform/zqdb.h"
#include "schema/zqmviewlogsql.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The name panel is off because the master is named by the two boxes on the define page. Altering
// is the normal way to change a log; NeedsRecreate covers the changes that need a rebuild.
TObjEditorKind MViewLogKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("MATERIALIZED VIEW LOG");
    kind.ObjType = 62;
    kind.GuiKey = QStringLiteral("MVIEWLOG");
    kind.ChangeBy = cbAlter;
    kind.HasNamePanel = false;
    return kind;
}

// Decides which log cells are right-aligned. ftLargeint is left out, so DrawLogCell handles it in
// a branch of its own and keeps it on the left.
bool IsLogNumber(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
           t == ftFMTBcd;
}

} // namespace

TfrmMViewlog::TfrmMViewlog(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                           TSourceMode mode)
    : TzqObjForm(AOwner, MViewLogKind(), Schema, ObjectName, mode, &FindOpen<TfrmMViewlog>)
{
    setObjectName(QStringLiteral("frmMViewlog"));
    SetHelpContext(this, 11700);
    auto* form = new QFormLayout(tabDefine);
    // Returns the label together with the box, because PrepareQueries has to hide both for the key
    // row.
    auto box = [&](const char* name, const QString& label, bool editable) {
        auto* b = new TzqComboBox(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setEditable(editable);
        if (editable)
            b->SetCharCase(ecUpperCase);
        auto* l = new QLabel(label, tabDefine);
        l->setBuddy(b);
        form->addRow(l, b);
        WatchChanges(b);
        return std::make_pair(l, b);
    };
    cmbTableOwner = box("cmbTableOwner", QStringLiteral("SCHEMA"), true).second;
    cmbTableName = box("cmbTableName", QStringLiteral("TABLE"), true).second;
    std::tie(lblKey, cmbKey) = box("cmbKey", QStringLiteral("KEY记录"), false);
    cmbKey->addItems(MViewLogKeyItems());
    RefillOnDropDown(cmbTableOwner, [this] { return Users(false); });
    // The owner is read when the list is filled, not captured here, so the table names follow
    // whatever schema the first box holds by then.
    RefillOnDropDown(cmbTableName, [this] {
        QStringList names;
        OwnerForm()->GetObject(names, cmbTableOwner->currentText(), QStringLiteral("TABLE"));
        return names;
    });

    QVBoxLayout* log = AddTabPage(tabLog, "tabLog", QStringLiteral("记录"));
    grdLog = new TzqDBGridV(tabLog);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    grdLog->SetReadOnly(true);
    grdLog->SetOptions(grdLog->Options() & ~dgEditing);
    qryLog = CreateQuery();
    qryLog->UpdateOptions.ReadOnly = true;
    grdLog->SetDataSet(qryLog);
    grdLog->OnDrawColumnCell = [this](QPainter* p, const QRect& r, int, TColumn* c, TGridDrawState) { DrawLogCell(p, r, c); };
    log->addWidget(grdLog);
    AddStoragePage();
    fraStorage->setObjectName(QStringLiteral("fraStorage"));

    // The action creates; its button keeps the caption of the other editors.
    actCompile->setText(QStringLiteral("新建(&C)"));
    // A throwaway QAction converts the caption to icon text, which drops the mnemonic marker for
    // the button.
    actCompile->setIconText(QAction(QStringLiteral("创建(&C)")).iconText());
    mnuObject->setTitle(QStringLiteral("MATERIALIZED VIEW LOG(&O)"));
    resize(700, 460);
    // Must stay last: the overrides use the boxes, queries and storage frame without null checks,
    // so all of them have to exist before loading begins.
    Start(OpenMode);
}

TfrmMViewlog::~TfrmMViewlog()
{
    // The grid lets go of the query before the base destructors run, so the order in which they
    // destroy the two does not matter.
    grdLog->SetDataSet(nullptr);
}

void TfrmMViewlog::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    // Builds a whole editor on the stack, so the script comes from the same loading and SQL code
    // as the window. smText also keeps LoadDefinition from reading the log rows.
    TfrmMViewlog editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

QWidget* TfrmMViewlog::StartPage(TOpenMode mode) const
{
    if (ObjectName().isEmpty())
        return tabDefine;
    return mode == omSource ? tabSource : mode == omData ? tabLog : tabDefine;
}

void TfrmMViewlog::PrepareQueries()
{
    qryMViewlog = CreateQuery();
    qryMViewlog->SetSQL(MViewLogQuerySQL(OwnerForm()->DBVer, OwnerForm()->DBAMODE));
    // Label and box are switched by the same version test, so a server without the key choice
    // shows neither.
    lblKey->setVisible(MViewLogHasKey(OwnerForm()->DBVer));
    cmbKey->setVisible(MViewLogHasKey(OwnerForm()->DBVer));
}

void TfrmMViewlog::Presets()
{
    if (ObjectName().isEmpty())
        cmbKey->setCurrentIndex(0);
}

void TfrmMViewlog::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabLog), !IsNew());
}

void TfrmMViewlog::ResetControls()
{
    cmbTableOwner->setEditText(Schema());
    cmbTableName->setEditText(ObjectName());
    fraStorage->Init(Schema(), ObjectName());
}

// Fields are read by position, so this method and MViewLogQuerySQL must change together: 0 is the
// log table, 1 and 2 give the key, the segment attributes start at 4, 14 is logging and 15 is
// cache.
void TfrmMViewlog::ReadDefinition()
{
    OpenQuery(qryMViewlog, {Schema(), ObjectName()});
    TQueryCloser closer{qryMViewlog};
    if (qryMViewlog->Eof())
        NotFound();
    auto field = [this](int i) { return qryMViewlog->Fields(i)->AsString(); };
    FLogTable = field(0);
    cmbKey->setCurrentIndex(MViewLogKeyIndex(field(1), field(2)));
    fraStorage->ShowSegmentAttributes(field, 4);
    fraStorage->chkLogging->setChecked(field(14).trimmed() == u"YES");
    fraStorage->chkCache->setChecked(field(15).trimmed() == u"Y");
    // ResetControls set the frame up with the master's name; the storage shown belongs to the log
    // table, so the name is replaced before ShowDefine.
    fraStorage->TableName = FLogTable;
    fraStorage->ShowDefine();
}

// Sets the baseline for IsChanged. NeedsRecreate and MakeTrailingSQL compare the boxes with what
// is saved here.
void TfrmMViewlog::SaveControls()
{
    cmbTableOwner->Save();
    cmbTableName->Save();
    cmbKey->Save();
    fraStorage->Save();
}

void TfrmMViewlog::LoadDefinition()
{
    // The base load comes first because it leads to ReadDefinition, which sets the FLogTable that
    // ShowLog puts into its SQL.
    TzqObjForm::LoadDefinition();
    if (OnPage(tabLog) && SourceMode == smShow)
        ShowLog();
}

void TfrmMViewlog::ShowLog()
{
    SetModified(false);
    grdLog->SetOptions(grdLog->Options() & ~dgEditing);
    qryLog->Close();
    const QString owner = cmbTableOwner->currentText();
    try {
        // First try: the log rows joined to the master rows. If this fails for a reason other than
        // a user abort, the plain log table is read instead.
        qryLog->SetSQL(MViewLogRowsSQL(owner, cmbTableName->currentText(), FLogTable));
        DbWait(OwnerForm()->dbsMain, [this] { qryLog->Open(); });
        return;
    } catch (const EAbort&) {
        // This handler has to precede the catch-all, which would otherwise swallow the abort and
        // start the second read.
        throw; // Esc stopped the read
    } catch (...) {
        qryLog->Close();
    }
    // The log table alone; its error reaches whoever changed the page.
    qryLog->SetSQL(MViewLogTableSQL(owner, FLogTable));
    DbWait(OwnerForm()->dbsMain, [this] { qryLog->Open(); });
}

// Overdraws nulls, numbers, large integers and raw bytes; an early return leaves the cell as the
// grid draws it. Raw bytes become upper-case hex, so the two bytes 10 and 255 show as 0AFF.
void TfrmMViewlog::DrawLogCell(QPainter* painter, const QRect& rect, TColumn* column)
{
    TField* field = column ? column->Field() : nullptr;
    if (!field || !qryLog->Active())
        return;
    // The row comes from the middle of the cell, and the range check keeps ValueAt from being
    // asked for a row the query does not hold.
    const int row = grdLog->rowAt(rect.center().y());
    if (row < 0 || row >= qryLog->RecordCount())
        return;
    const QVariant value = field->ValueAt(row);
    const TFieldType t = field->DataType();
    QString text;
    int align = Qt::AlignLeft;
    if (value.isNull()) {
        if (!zqOption.ShowNull)
            return;
        text = NullText;
    } else if (IsLogNumber(t)) {
        text = field->TextAt(row);
        align = Qt::AlignRight;
    } else if (t == ftBytes || t == ftVarBytes) {
        const QByteArray bytes = value.toByteArray();
        text = QString::fromLatin1(bytes.toHex().toUpper());
    } else if (t == ftLargeint) {
        text = field->TextAt(row);
    } else {
        return; // the grid's own drawing
    }
    painter->fillRect(rect, grdLog->palette().color(QPalette::Base));
    painter->setPen(value.isNull() ? QColor(Qt::blue) : grdLog->palette().color(QPalette::Text));
    // Insets the text by 2 pixels at the left, top and right: a cell 100 wide and 20 high leaves
    // 96 by 18.
    painter->drawText(rect.adjusted(2, 2, -2, 0), int(align | Qt::AlignTop | Qt::TextSingleLine), text);
}

bool TfrmMViewlog::NeedsRecreate()
{
    TMViewLogChange c;
    c.IsNew = IsNew();
    c.TextMode = SourceMode == smText;
    c.SourcePage = OnPage(tabSource);
    c.StorageIsCreate = fraStorage->IsCreate();
    c.MasterChanged = cmbTableOwner->IsChanged() || cmbTableName->IsChanged();
    c.KeyChanged = cmbKey->IsChanged();
    return MViewLogNeedsRecreate(c);
}

// Holds the values that create and alter share; each caller adds its own storage clauses. Owner
// and table come from the boxes, so after changing EMP to DEPT the create names DEPT while
// MakeDropSQL still names EMP.
TMViewLogSpec TfrmMViewlog::Spec() const
{
    TMViewLogSpec spec;
    spec.Owner = cmbTableOwner->currentText();
    spec.Table = cmbTableName->currentText();
    spec.Prefix = PrefixRule();
    spec.Key = cmbKey->currentIndex();
    spec.DBVer = OwnerForm()->DBVer;
    return spec;
}

void TfrmMViewlog::MakeCreateSQL(QStringList& Lines)
{
    TMViewLogSpec spec = Spec();
    fraStorage->GetSourceCreate(spec.StorageCreate);
    MViewLogCreateSQL(spec, Lines);
}

void TfrmMViewlog::MakeAlterSQL(QStringList& Lines)
{
    TMViewLogSpec spec = Spec();
    fraStorage->GetSourceAlterN(spec.StorageAlter);
    fraStorage->GetSourceAlterP(spec.StoragePartitions);
    MViewLogAlterSQL(spec, Lines);
}

void TfrmMViewlog::MakeDropSQL(QStringList& Lines)
{
    // The log of the master the window stands for, also when the boxes name another one.
    Lines << MViewLogDropStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

void TfrmMViewlog::MakeTrailingSQL(QStringList& Lines, bool recreated)
{
    // The privileges on the log table come back when the log is made again on the same master.
    if (recreated && !FLogTable.isEmpty() && !cmbTableOwner->IsChanged() && !cmbTableName->IsChanged())
        AppendHeldGrants(Schema(), FLogTable, Lines);
}

// The same statement as in MakeDropSQL, without the "/" line that ends a statement in a script.
QString TfrmMViewlog::DeleteSQL() const
{
    return MViewLogDropStatement(Schema(), ObjectName());
}

void TfrmMViewlog::CheckInput()
{
    if (cmbTableOwner->IsNull())
        Fail(cmbTableOwner, QStringLiteral("请输入schema名。"));
    if (cmbTableName->IsNull())
        Fail(cmbTableName, QStringLiteral("请输入表的名字。"));
}

void TfrmMViewlog::AfterRun()
{
    // The window stands for the master just compiled.
    cmbSchema->setEditText(cmbTableOwner->currentText());
    txtName->setText(cmbTableName->currentText());
}

void TfrmMViewlog::UpdateActions()
{
    // The base sets the actions first, then Delete is narrowed. The tabLog test covers calls that
    // arrive before the log page is built.
    TzqObjForm::UpdateActions();
    if (tabLog)
        actDelete->setEnabled(!IsNew() && !OnPage(tabLog));
}

#include "moc_fmviewlog.cpp"
