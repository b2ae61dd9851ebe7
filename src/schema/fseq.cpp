/*
 * Edits one Oracle sequence on a form, with the SQL text coming from the Seq* helpers.
 * ReadDefinition fills the boxes from one dictionary row, SaveControls keeps a snapshot of them in
 * FLoaded, and Values gathers what they hold now. A create uses the current values alone, while an
 * alter hands over both sets so that they can be compared. The current value is read apart from
 * the definition, through the owner session, because the server keeps it per session.
 */
#include "schema/fseq.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "frames/rcross.h"
#include "frames/rgrant.h"
#include "platform/zqdb.h"
#include "schema/zqseqsql.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

TObjEditorKind SeqKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("SEQUENCE");
    kind.ObjType = 58;
    kind.GuiKey = QStringLiteral("SEQ");
    kind.ChangeBy = cbAlter;
    kind.EmptyName = QStringLiteral("请输入名称。。");
    kind.NotFound = QStringLiteral("无法读取定义信息。。");
    return kind;
}

const QString kUnknown = QStringLiteral("(不明)");

} // namespace

TfrmSeq::TfrmSeq(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                 TSourceMode mode)
    : TzqObjForm(AOwner, SeqKind(), Schema, ObjectName, mode, &FindOpen<TfrmSeq>)
{
    setObjectName(QStringLiteral("frmSeq"));
    SetHelpContext(this, 11300);
    auto* grid = new QGridLayout(tabDefine);
    // A default TSeqValues supplies the numbers a new sequence starts with; the states of the
    // check boxes are given as literals below.
    const TSeqValues design;
    int row = 0;
    // Adds a labelled box at the current row. The row is captured by reference and never advanced
    // here, so the caller steps it, which lets a check box share the row of its number.
    auto number = [&](const char* name, const QString& label, const QString& value, bool minus, QLabel** labelOut) {
        auto* edit = new TzqNumEdit(tabDefine);
        edit->setObjectName(QLatin1String(name));
        edit->SetAllowMinus(minus);
        edit->setText(value);
        // The server's sequence numbers have up to 28 digits, and a sign.
        FitFieldToNumber(edit, 29);
        auto* l = new QLabel(label, tabDefine);
        l->setBuddy(edit);
        if (labelOut)
            *labelOut = l;
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        WatchChanges(edit);
        return edit;
    };
    auto check = [&](const char* name, const QString& caption, bool checked, int col) {
        auto* box = new TzqCheckBox(tabDefine);
        box->setObjectName(QLatin1String(name));
        box->setText(caption);
        box->setChecked(checked);
        grid->addWidget(box, row, col);
        WatchChanges(box);
        return box;
    };
    txtLastNo = number("txtLastNo", QStringLiteral("初 始 值"), design.LastNo, true, &lblLastNo);
    ++row;
    txtMin = number("txtMin", QStringLiteral("最小值"), design.Min, true, nullptr);
    chkNoMin = check("chkNoMin", QStringLiteral("NoMinValue"), true, 2);
    ++row;
    txtMax = number("txtMax", QStringLiteral("最大值"), design.Max, true, nullptr);
    chkNomax = check("chkNomax", QStringLiteral("NoMaxValue"), true, 2);
    ++row;
    txtInc = number("txtInc", QStringLiteral("增量"), design.Inc, true, nullptr);
    ++row;
    chkCycle = check("chkCycle", QStringLiteral("循环"), false, 1);
    ++row;
    chkOrder = check("chkOrder", QStringLiteral("顺序保证"), false, 1);
    ++row;
    txtCache = number("txtCache", QStringLiteral("缓存"), design.Cache, false, nullptr);
    ++row;
    lblCurrent = new QLabel(QStringLiteral("当前值"), tabDefine);
    pnlCurrent = new QLabel(kUnknown, tabDefine);
    pnlCurrent->setObjectName(QStringLiteral("pnlCurrent"));
    pnlCurrent->setFrameShape(QFrame::Panel);
    pnlCurrent->setFrameShadow(QFrame::Sunken);
    pnlCurrent->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lblCurrent, row, 0);
    grid->addWidget(pnlCurrent, row, 1);
    // The row is 7 by now, counted from 0 for the start value; the empty row 8 and column 3 take
    // the spare space, so the fields stay packed at the top left.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(3, 1);
    // The clicked signal fires for the user only, not for setChecked, so loading a definition does
    // not pass through LimitClick; SaveControls sets the enabled states then.
    connect(chkNoMin, &QCheckBox::clicked, this, [this] { LimitClick(); });
    connect(chkNomax, &QCheckBox::clicked, this, [this] { LimitClick(); });

    AddTabPage(tabGrant, "tabGrant", QStringLiteral("权限"))->addWidget(fraGrant = new TfraGrant(this, tabGrant));
    AddTabPage(tabCross, "tabCross", QStringLiteral("相关"))->addWidget(fraCross = new TfraCross(this, tabCross));
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    fraCross->setObjectName(QStringLiteral("fraCross"));

    actInc = NewAction("actInc", QStringLiteral("加算(&I)"), QString(), 58);
    SetHint(actInc, QStringLiteral("加算|SEQUENCE现在的值加上增量值。"));
    connect(actInc, &QAction::triggered, this, [this] { Guarded([this] { actIncExecute(); }); });
    btnInc = new QToolButton(tabDefine);
    btnInc->setObjectName(QStringLiteral("btnInc"));
    btnInc->setDefaultAction(actInc);
    btnInc->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    grid->addWidget(btnInc, row, 2);
    mnuObject->addSeparator();
    mnuObject->addAction(actInc);
    resize(560, 420);
    // Comes last because the overrides use the widgets and queries of this class, which must exist
    // by then.
    Start(OpenMode);
}

void TfrmSeq::GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream)
{
    TfrmSeq editor(AOwner, Schema, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

QWidget* TfrmSeq::StartPage(TOpenMode mode) const
{
    // A sequence without a name has no privileges or dependencies to show, so the requested mode
    // is ignored.
    return ObjectName().isEmpty() ? tabDefine : ModePage(mode);
}

void TfrmSeq::PrepareQueries()
{
    qrySeq = CreateQuery();
    qrySeq->SetSQL(SeqQuerySQL());
}

// One box serves two meanings: the start value of a new sequence and the last number of an
// existing one. The current value and the draw button need a sequence on the server, so they are
// hidden for a new one.
void TfrmSeq::ChangedIsNew()
{
    TzqObjForm::ChangedIsNew();
    lblLastNo->setText(IsNew() ? QStringLiteral("初 始 值") : QStringLiteral("最后编号"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblCurrent, pnlCurrent, btnInc})
        w->setVisible(!IsNew());
}

void TfrmSeq::ReadDefinition()
{
    {
        OpenQuery(qrySeq, {Schema(), ObjectName()});
        TQueryCloser closer{qrySeq};
        if (qrySeq->Eof())
            NotFound();
        auto f = [this](int i) { return qrySeq->Fields(i)->AsString(); };
        // The columns are passed by position, so the select list of SeqQuerySQL and these seven
        // arguments must keep the same order.
        const TSeqValues v = SeqFromDictionary(f(0), f(1), f(2), f(3), f(4), f(5), f(6));
        txtLastNo->setText(v.LastNo);
        txtMin->setText(v.Min);
        txtMax->setText(v.Max);
        txtInc->setText(v.Inc);
        chkCycle->setChecked(v.Cycle);
        chkOrder->setChecked(v.Order);
        txtCache->setText(v.Cache);
        chkNomax->setChecked(v.NoMax);
        chkNoMin->setChecked(v.NoMin);
    }
    ShowCurrentValue();
}

void TfrmSeq::ShowCurrentValue()
{
    // Set first, so that script mode, a refused query and an empty result all leave the unknown
    // mark instead of an older value.
    pnlCurrent->setText(kUnknown);
    if (SourceMode != smShow)
        return;
    // The value this session drew last; the server refuses it until one was drawn.
    try {
        TADQuery* q = OwnerForm()->OpenSQL(SeqCurrValSQL(Schema(), ObjectName()));
        TQueryCloser closer{q};
        if (!q->Eof())
            pnlCurrent->setText(q->Fields(0)->AsString());
    } catch (const std::exception&) {
    }
}

// Makes the present contents the baseline for later edits. The Save calls and FLoaded must be
// renewed together: NeedsRecreate asks the start value box whether it changed, while MakeAlterSQL
// compares against FLoaded.
void TfrmSeq::SaveControls()
{
    txtMin->setEnabled(!chkNoMin->isChecked());
    txtMax->setEnabled(!chkNomax->isChecked());
    for (TzqNumEdit* e : {txtLastNo, txtMin, txtMax, txtInc, txtCache})
        e->Save();
    for (TzqCheckBox* c : {chkCycle, chkOrder, chkNomax, chkNoMin})
        c->Save();
    FLoaded = Values();
}

// The limits are copied even when their No box is ticked; the NoMin and NoMax flags travel along
// to tell whether they count.
TSeqValues TfrmSeq::Values() const
{
    TSeqValues v;
    v.LastNo = txtLastNo->text();
    v.Min = txtMin->text();
    v.NoMin = chkNoMin->isChecked();
    v.Max = txtMax->text();
    v.NoMax = chkNomax->isChecked();
    v.Inc = txtInc->text();
    v.Cycle = chkCycle->isChecked();
    v.Order = chkOrder->isChecked();
    v.Cache = txtCache->text();
    return v;
}

// Only disables the number and keeps its text, so clearing the tick brings the earlier limit back.
void TfrmSeq::LimitClick()
{
    txtMin->setEnabled(!chkNoMin->isChecked());
    txtMax->setEnabled(!chkNomax->isChecked());
    OnChange();
}

bool TfrmSeq::NeedsRecreate()
{
    return SeqNeedsRecreate(IsNew(), SourceMode == smText, OnPage(tabSource), txtLastNo->IsChanged());
}

void TfrmSeq::MakeCreateSQL(QStringList& Lines)
{
    TSeqSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Prefix = PrefixRule();
    spec.Now = Values();
    SeqCreateSQL(spec, Lines);
}

// With a cache loaded as 20 and edited to 50, Loaded.Cache is "20" and Now.Cache is "50" while the
// other fields match, so the cache is the one clause that differs.
void TfrmSeq::MakeAlterSQL(QStringList& Lines)
{
    TSeqSpec spec;
    spec.Schema = Schema();
    spec.Name = ObjectName();
    spec.Now = Values();
    spec.Loaded = FLoaded;
    SeqAlterSQL(spec, Lines);
}

void TfrmSeq::MakeDropSQL(QStringList& Lines)
{
    // The slash on its own line ends the statement in a script; DeleteSQL returns the same
    // statement without it.
    Lines << SeqDropStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

void TfrmSeq::MakeTrailingSQL(QStringList& Lines, bool recreated)
{
    // Dropping a sequence also drops its grants on the server, so they are given again after a
    // re-creation; an ALTER leaves them in place.
    if (recreated)
        AppendHeldGrants(Schema(), ObjectName(), Lines);
}

QString TfrmSeq::DeleteSQL() const
{
    return SeqDropStatement(Schema(), ObjectName());
}

void TfrmSeq::UpdateActions()
{
    TzqObjForm::UpdateActions();
    // The pointer is tested because an update may come before the constructor has made the action.
    // Unsaved edits disable it, since drawing a number reloads the definition and would overwrite
    // them.
    if (actInc)
        actInc->setEnabled(!IsNew() && !Modified());
}

void TfrmSeq::actIncExecute()
{
    if (!actInc->isEnabled())
        return;
    {
        // Opening the query is what draws the number, and a rollback does not return it. The row
        // is not read here: the reload fetches the last number again, and the current value is now
        // defined because this same session drew one.
        TADQuery* q = OwnerForm()->OpenSQL(SeqNextValSQL(Schema(), ObjectName()));
        q->Close();
    }
    LoadDefinition();
}

#include "moc_fseq.cpp"
