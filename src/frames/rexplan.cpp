/*
 * Explains one statement and measures one real run of it, showing the plan as a tree and the
 * session counters as a list. SetSQL puts the text into qryData and FSQL, and ShowData then starts
 * ShowPlan and ShowStat for the buttons that are down. Both work on the main session between a
 * savepoint and the undo statement that BeginScratchWork returns, so what they need must be read
 * before the undo runs. The counters are read over the background session, which keeps the reading
 * itself out of the measured figures. The clipboard and workbook outputs take their rows from the
 * filled tree and query nothing.
 */
#include "frames/rexplan.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/rcross.h"
#include "frames/zqexplansql.h"
#include "frames/zqlistout.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/workbook.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The operation column: red for a full access, white on the highlight when selected.
class PlanCaptionDelegate : public QStyledItemDelegate {
public:
    PlanCaptionDelegate(TzqTreeView* tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        const bool selected = opt.state & QStyle::State_Selected;
        const QRect rect = opt.rect;
        // The node is looked up by the middle of the cell, not through index. A point that hits no
        // node gives an invalid colour, and the cell is then painted in the tree's own colours.
        TzqTreeNode* node = tree_->NodeAt(QPoint(rect.center().x(), rect.center().y()));
        const QColor color = node ? TfraExplan::CaptionColor(node, selected) : QColor();
        if (selected) {
            const QColor highlight = opt.palette.color(QPalette::Active, QPalette::Highlight);
            // The active highlight is copied to the inactive group as well, so that the white
            // caption keeps a strong background when the tree loses the focus.
            for (auto group : {QPalette::Active, QPalette::Inactive})
                opt.palette.setColor(group, QPalette::Highlight, highlight);
        }
        // Styles draw a selected cell with HighlightedText and any other with Text, so both roles
        // get the colour. An invalid colour leaves the palette alone.
        if (color.isValid())
            for (auto group : {QPalette::Active, QPalette::Inactive})
                for (auto role : {QPalette::Text, QPalette::HighlightedText})
                    opt.palette.setColor(group, role, color);
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TzqTreeView* tree_;
};

// Work on the main session that leaves nothing behind, begun by the savepoint name: returns the
// statement that undoes it.
QString BeginScratchWork(TzqSession* owner, const QString& name)
{
    TWaitCursor wait(kSQLWait);
    return DbWait(owner->dbsMain, [&] { return owner->dbsMain.BeginScratchWork(name); });
}

// The work undone afterwards, whichever way it ended; an error of the work wins over one of the
// undoing.
template <typename F>
void WithinSavepoint(TzqSession* owner, const QString& name, F&& work)
{
    // Stands before the try: when the savepoint cannot be set there is nothing to undo, and the
    // error goes straight to the caller.
    const QString undo = BeginScratchWork(owner, name);
    try {
        work();
    } catch (...) {
        try {
            owner->ExecuteSQL(undo);
        } catch (...) {
        }
        // The inner handler has ended by now, so this rethrows the exception of work() and not one
        // of the undo.
        throw;
    }
    // Outside the try on purpose: a failure of this undo reaches the caller, and the undo is not
    // attempted a second time.
    owner->ExecuteSQL(undo);
}

// The ten statistics of the measured session by name; a value that is no number counts 0.
QHash<QString, quint64> ReadStatistics(TzqSession* owner)
{
    // Only names found in the result get an entry, which lets ShowStat tell a missing statistic
    // from one that is 0. The query belongs to the session object and is shared, so it is closed
    // both before and after use.
    QHash<QString, quint64> values;
    TADQuery& q = owner->qryExecBG;
    q.Close();
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL(SessionStatSQL(owner->MYSID));
    DbWait(owner->dbsBG, [&] {
        q.Open();
        // The statement may return more statistics than the list shows, so rows are matched
        // against the first kExplainStatCount names. The entry after those is the row count, which
        // ShowStat works out itself.
        for (; !q.Eof(); q.Next())
            for (int i = 0; i < kExplainStatCount; ++i)
                if (q.Fields(0)->AsString() == QLatin1String(kExplainStats[i].Name))
                    values.insert(q.Fields(0)->AsString(), q.Fields(1)->AsString().trimmed().toULongLong());
    });
    q.Close();
    return values;
}

} // namespace

TfraExplan::TfraExplan(TzqForm* AOwner, QWidget* parent)
    : QWidget(parent ? parent : AOwner), FHolder(AOwner)
{
    setObjectName(QStringLiteral("fraExplan"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolLeft = new QToolBar(this);
    tolLeft->setObjectName(QStringLiteral("tolLeft"));
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setIconSize(QSize(16, 16));
    tolLeft->setFixedWidth(24);
    btnStat = AddToolButton(tolLeft, QStringLiteral("显示统计信息。"), 90);
    btnStat->setCheckable(true);
    btnStat->setChecked(true);
    btnPlan = AddToolButton(tolLeft, QStringLiteral("显示执行计划。"), 89);
    btnPlan->setCheckable(true);
    btnPlan->setChecked(true);
    btnExcel = AddToolButton(tolLeft, QStringLiteral("结果输出到EXCEL。"), 44);
    btnCopy = AddToolButton(tolLeft, QStringLiteral("结果输出到剪贴板。"), 21);
    layout->addWidget(tolLeft);

    pnlBody = new QWidget(this);
    layout->addWidget(pnlBody, 1);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(0, 0, 0, 0);
    spl1 = new QSplitter(Qt::Vertical, pnlBody);
    body->addWidget(spl1);

    lstStat = new TzqListView(spl1);
    lstStat->setObjectName(QStringLiteral("lstStat"));
    lstStat->SetReadOnly(true);
    lstStat->AddColumn(QStringLiteral("统计信息"), 240);
    lstStat->AddColumn(QStringLiteral("值"), 100, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("说明"), 300);
    lstStat->header()->setStretchLastSection(true);

    pnlPlan = new QWidget(spl1);
    auto* plan = new QVBoxLayout(pnlPlan);
    plan->setContentsMargins(0, 0, 0, 0);
    lstPlan = new TzqTreeView(pnlPlan);
    lstPlan->setObjectName(QStringLiteral("lstPlan"));
    lstPlan->setFrameShape(QFrame::NoFrame);
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPlan->AddSection(QStringLiteral("操作"), 260);
    lstPlan->AddSection(QStringLiteral("对象"), 200);
    lstPlan->AddSection(QStringLiteral("COST"), 80, Qt::AlignRight);
    lstPlan->AddSection(QStringLiteral("BYTE"), 80, Qt::AlignRight);
    hedPlan = lstPlan->header();
    // The object column takes the spare width, so the last section must not stretch too.
    hedPlan->setStretchLastSection(false);
    hedPlan->setSectionResizeMode(1, QHeaderView::Stretch);
    lstPlan->setItemDelegateForColumn(0, new PlanCaptionDelegate(lstPlan, this));
    // The sub-items keep the tree's own colour, whatever the caption's.
    connect(lstPlan, &TzqTreeView::OnCustomDrawSubItem, this,
            [](TzqTreeView*, TzqTreeNode*, int, QStyleOptionViewItem& option, QPainter*, bool&) {
                option.palette.setColor(QPalette::Text, option.widget ? option.widget->palette().color(QPalette::Text)
                                                                      : option.palette.color(QPalette::Text));
            });
    plan->addWidget(lstPlan);
    spl1->addWidget(lstStat);
    spl1->addWidget(pnlPlan);
    spl1->setSizes({176, 300});
    spl1->setStretchFactor(1, 1);

    // With a holder the queries come from its CreateQuery, and this class keeps plain pointers
    // that it does not delete. Without one the frame owns them through FOwnData and FOwnPlan. The
    // rest of the code uses qryData and qryPlan alike in both cases.
    if (FHolder) {
        qryData = FHolder->CreateQuery();
        qryPlan = FHolder->CreateQuery();
    } else {
        FOwnData = std::make_unique<TADQuery>();
        FOwnPlan = std::make_unique<TADQuery>();
        qryData = FOwnData.get();
        qryPlan = FOwnPlan.get();
    }
    // Set before any text is assigned, so that a colon inside the quoted plan identifier is not
    // taken for a parameter.
    qryPlan->ResourceOptions.ParamCreate = false;

    connect(btnStat, &QAction::triggered, this, [this] { Guarded([this] { btnStatClick(); }); });
    connect(btnPlan, &QAction::triggered, this, [this] { Guarded([this] { btnPlanClick(); }); });
    connect(btnCopy, &QAction::triggered, this, [this] { Guarded([this] { btnCopyClick(); }); });
    connect(btnExcel, &QAction::triggered, this, [this] { Guarded([this] { btnExcelClick(); }); });
    connect(lstPlan, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { lstPlanDblClick(); }); });

    // The buttons were checked by setChecked, which does not emit triggered. The handlers are
    // therefore called once by hand, to bring visibility and the enabled output buttons in line
    // with the buttons.
    btnStatClick();
    btnPlanClick();
    InitStat();
}

TzqSession* TfraExplan::GetOwnerForm() const
{
    // The abort ends the call, so callers use the result without testing it for null.
    if (!FHolder || !FHolder->OwnerForm())
        Abort();
    return FHolder->OwnerForm();
}

void TfraExplan::SetSQL(const QString& Value)
{
    // The order matters: the old text is dropped, the option is set, and only then is the new text
    // assigned, because parameters are created on assignment. For "create trigger ..." the first
    // six characters give CREATE in upper case, so ParamCreate is false and ":new" stays text.
    // FSQL is read back from the query, so that explain and run work from the same text.
    qryData->Close();
    qryData->SetSQL(QString());
    qryData->ResourceOptions.ParamCreate = Value.left(6).toUpper() != QLatin1String("CREATE");
    qryData->SetSQL(Value);
    FSQL = qryData->SQL();
}

void TfraExplan::ShowData()
{
    // The plan comes first, and an error thrown by ShowPlan keeps the statement from being run for
    // its statistics. An unusable plan table only makes ShowPlan return, so the statistics still
    // follow.
    if (btnPlan->isChecked())
        ShowPlan();
    if (btnStat->isChecked())
        ShowStat();
}

void OfferPlanTableScript(TzqSession& session, const QString& message)
{
    const QString planTable = zqOption.PlanTable;
    // The name becomes part of the script's text, so one that fails the check is never offered for
    // creation; the user gets the message with no question.
    if (!IsPlanTableName(planTable)) {
        MsgBox(message, MB_ICONWARNING);
        return;
    }
    if (MsgBox(message, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    TADConnection& bg = session.dbsBG;
    try {
        DbWait(bg, [&] {
            // The background session is connected on first use, so it may still be closed here.
            if (!bg.Connected())
                bg.Open();
            // A query of its own leaves the text and options of the session's shared qryExecBG
            // untouched. ParamCreate is off so that colons in the script stay text.
            TADQuery q(&bg);
            q.ResourceOptions.ParamCreate = false;
            q.SetSQL(PlanTableScript(planTable, session.DBVer));
            q.ExecSQL();
        });
    } catch (const EDatabaseError& e) {
        // Database errors end in this message; exceptions of other types pass to the caller.
        MsgBox(QStringLiteral("无法创建 %1。\r\n%2").arg(planTable, e.message()), MB_ICONERROR);
        return;
    }
    MsgBox(QStringLiteral("%1 已创建。").arg(planTable), MB_ICONINFORMATION);
}

// Works in two stages under one savepoint. The first clears rows with this identifier and so finds
// out whether the plan table can be used; the second explains, reads the rows back into the tree
// and undoes everything. The rows exist only until the undo, so the tree has to be complete by
// then.
void TfraExplan::ShowPlan()
{
    TzqSession* owner = GetOwnerForm();
    const QString planTable = zqOption.PlanTable;
    const QString id = QuoteSingle(zqOption.PlanTableID);
    const QString undo = BeginScratchWork(owner, QStringLiteral("SV1"));
    try {
        // A name that is no [schema.]name never reaches the server: it is as unusable as a missing table.
        if (!IsPlanTableName(planTable))
            throw EzqError(planTable);
        // Rows left under the same identifier would otherwise be mixed into the new plan. This is
        // also the test of the table: any failure here counts as an unusable plan table.
        owner->ExecuteSQL(PlanDeleteSQL(planTable, id));
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so that an abort is passed on and does not lead to
        // the offer to create a table.
        owner->ExecuteSQL(undo);
        throw;
    } catch (const std::exception&) {
        // Undone before the question is shown, so that no scratch work stays pending on the main
        // session while the box waits for an answer.
        owner->ExecuteSQL(undo);
        OfferPlanTableScript(*owner, planTable + QStringLiteral("不能使用。\r\n执行附加的脚本新建 PLAN_TABLE 吗\r\n") +
                                         QStringLiteral("请在选项画面设置现有的 PLAN_TABLE 名称。"));
        return;
    }
    try {
        // Runs before the tree is cleared, so a statement the server refuses leaves the previous
        // plan on display.
        owner->ExecuteSQL(ExplainPlanSQL(planTable, id, FSQL));
        TWaitCursor wait(kSQLWait);
        lstPlan->setUpdatesEnabled(false);
        // Declared inside the try block, so it closes the plan cursor before either undo runs, on
        // success as on failure. Errors of Close are swallowed because the guard may run while
        // another exception is unwinding, where a second one would end the program.
        const auto bracket = qScopeGuard([this] {
            try {
                qryPlan->Close();
            } catch (...) {
            }
            lstPlan->setUpdatesEnabled(true);
        });
        lstPlan->Clear();
        // The plan rows are uncommitted, and only the session that wrote them can see them. The
        // query must therefore run on dbsMain, and it is moved there when it stands on another
        // connection.
        if (qryPlan->Connection() != &owner->dbsMain)
            qryPlan->SetConnection(&owner->dbsMain);
        qryPlan->Close();
        qryPlan->SetSQL(PlanQuerySQL(planTable, id,
                                     owner->VerStr(70300, QLatin1String(kPlanCostPart), QLatin1String(kPlanNoCostPart))));
        struct Added {
            TzqTreeNode* node;
            int level;
        };
        // The nodes in the order they were read, each with its level in the tree; the search for a
        // parent walks back through this list.
        std::vector<Added> added;
        int depth = 0;
        TzqTreeNode* parent = nullptr;
        DbWait(owner->dbsMain, [&] {
            qryPlan->Open();
            for (; !qryPlan->Eof(); qryPlan->Next()) {
                bool ok = false;
                // A depth that is empty or no number is treated as 0.
                int d = qryPlan->Fields(0)->AsString().trimmed().toInt(&ok);
                if (!ok)
                    d = 0;
                // Finds the parent from the change in depth; an equal depth keeps the parent of
                // the row before. For depths 0, 1, 2, 2, 1 the second row goes under the first,
                // the third and fourth both go under the second, and the last looks back for a
                // level below 1 and lands under the first. This relies on rows arriving with each
                // parent ahead of its children.
                if (d > depth) {
                    parent = added.empty() ? nullptr : added.back().node;
                    depth = d;
                } else if (d < depth) {
                    // The first node is the fallback when no earlier node has a lower level, as
                    // for a depth of 0 after deeper rows.
                    parent = added.empty() ? nullptr : added.front().node;
                    for (auto it = added.rbegin(); it != added.rend(); ++it)
                        if (it->level < d) {
                            parent = it->node;
                            break;
                        }
                    depth = d;
                }
                // Fields are read by position, so the select list of PlanQuerySQL must keep its
                // order: 0 depth, 1 and 2 the caption, 3 and 4 owner and object, 5 COST, 6 BYTE, 7
                // the optimizer mode. "TABLE ACCESS" and "FULL" join to "TABLE ACCESS FULL", the
                // text CaptionColor looks for.
                auto text = [&](int i) { return qryPlan->Fields(i)->AsString(); };
                TzqTreeNode* node = lstPlan->AddChild(parent, text(1) + QLatin1Char(' ') + text(2));
                QString object;
                if (d == 0)
                    object = QStringLiteral("OPTIMIZER_MODE = ") + text(7);
                else if (!text(3).isEmpty())
                    object = text(3) + QLatin1Char('.') + text(4);
                else
                    object = text(4);
                node->SetSubItems({object, text(5), text(6)});
                added.push_back({node, node->Level()});
            }
        });
        // Done after the fetch, when every node has its children. The function object is needed
        // because the lambda calls itself, and a plan without rows skips the step.
        if (lstPlan->TopCount() > 0) {
            std::function<void(TzqTreeNode*)> expand = [&](TzqTreeNode* n) {
                n->SetExpanded(true);
                for (int i = 0; i < n->Count(); ++i)
                    expand(n->Item(i));
            };
            expand(lstPlan->TopItem(0));
        }
    } catch (...) {
        try {
            owner->ExecuteSQL(undo);
        } catch (...) {
        }
        throw;
    }
    // The tree holds its own copies of the texts, so the plan rows can go. An error of this undo
    // is reported to the caller.
    owner->ExecuteSQL(undo);
}

void TfraExplan::ShowStat()
{
    TzqSession* owner = GetOwnerForm();
    // A statement that is neither a query nor DML is not run: DDL would commit the user's work
    // and could not be undone.
    if (!StatisticsAllowed(CommandKindOf(FSQL))) {
        MsgBox(QStringLiteral("只能对 SELECT、INSERT、UPDATE、DELETE 和 MERGE 语句测量统计信息，此语句没有执行。"),
               MB_ICONWARNING);
        return;
    }
    // The order inside is fixed: connect the background session, read the counters, run the
    // statement, read them again, show the differences. Anything else run on the main session
    // between the two readings would be added to the figures.
    WithinSavepoint(owner, QStringLiteral("SV2"), [&] {
        if (!owner->dbsBG.Connected()) {
            // Connected on first use; the windows paint while it logs on.
            try {
                TWaitCursor wait(kSQLWait);
                const TzqDbWait logon(owner->dbsBG);
                // A failed logon is swallowed here, since the Connected test below turns it into
                // one message.
                owner->dbsBG.Open();
            } catch (const std::exception&) {
            }
        }
        if (!owner->dbsBG.Connected()) {
            MsgBox(QStringLiteral("无法连接统计会话。"), MB_ICONWARNING);
            // Leaves only the lambda; WithinSavepoint still runs the undo.
            return;
        }
        const QHash<QString, quint64> before = ReadStatistics(owner);

        qint64 rows = 0;
        {
            TWaitCursor wait(kSQLWait);
            // The block around this guard ends before the second reading, so the closing of the
            // cursor falls into the measured span. The guard also restores the status message when
            // the run fails.
            const auto restore = qScopeGuard([this] {
                try {
                    qryData->Close();
                } catch (...) {
                }
                if (frmMain)
                    frmMain->SetDefMessage();
            });
            if (qryData->Connection() != &owner->dbsMain)
                qryData->SetConnection(&owner->dbsMain);
            // Tells an abort during the fetch from an earlier one. It turns true once the query is
            // open, and from then on an abort keeps the rows counted so far. Before that, and for
            // a data manipulation statement throughout, the abort is passed on.
            bool counting = false;
            try {
                DbWait(owner->dbsMain, [&] {
                    qryData->Prepare();
                    // The kind is asked for after Prepare. A locking select returns rows too, so
                    // it is fetched and counted like a plain one.
                    if (qryData->CommandKind() == skSelect || qryData->CommandKind() == skSelectForLock) {
                        qryData->Open();
                        counting = true;
                        if (frmMain)
                            frmMain->SetLoopMessage(0, 0);
                        // Esc looked for once per block of rows: each look costs an event round.
                        for (; !qryData->Eof(); qryData->Next()) {
                            // The test falls on rows 0, 256, 512 and so on. After row 300 the next
                            // look comes at 512, and stopping there shows 512 as the row count.
                            if (rows % 256 == 0 && EscPressed())
                                break;
                            ++rows;
                        }
                    } else {
                        qryData->ExecSQL();
                        rows = qryData->RowsAffected();
                    }
                });
            } catch (const EAbort&) {
                // Esc during the fetch ends the count; the run itself is complete.
                if (!counting)
                    throw;
            }
        }

        const QHash<QString, quint64> after = ReadStatistics(owner);
        // Rows are found by their statistic: the user may have sorted the list.
        lstStat->setUpdatesEnabled(false);
        for (int row = 0; row < lstStat->Count(); ++row) {
            // The item is a copy, so the change shows only after SetItem. A counter of 1200 before
            // and 1350 after gives 150, and a name missing from the first reading starts from 0. A
            // row whose name is missing from the second reading keeps its old text.
            TzqListItem item = lstStat->Item(row);
            if (item.Caption == QLatin1String(kExplainStats[kExplainStatCount].Name))
                item.SubItems[0] = QString::number(rows);
            else if (after.contains(item.Caption))
                item.SubItems[0] = QString::number(after.value(item.Caption) - before.value(item.Caption, 0));
            else
                continue;
            lstStat->SetItem(row, item);
        }
        lstStat->setUpdatesEnabled(true);
    });
}

// Fills the list with a row for each entry of kExplainStats, the row count included, and drops the
// figures of an earlier run. The blank first sub-item has to exist because ShowStat assigns to
// SubItems[0].
void TfraExplan::InitStat()
{
    lstStat->setUpdatesEnabled(false);
    std::vector<TzqListItem> items;
    for (const TExplainStat& s : kExplainStats) {
        TzqListItem item;
        item.Caption = QString::fromUtf8(s.Name);
        item.SubItems = {QString(), QString::fromUtf8(s.Description)};
        items.push_back(item);
    }
    lstStat->SetItems(std::move(items));
    lstStat->setUpdatesEnabled(true);
}

void TfraExplan::btnStatClick()
{
    lstStat->setVisible(btnStat->isChecked());
}

void TfraExplan::btnPlanClick()
{
    const bool down = btnPlan->isChecked();
    pnlPlan->setVisible(down);
    // Both outputs write the plan alone, so they are available only while it is shown.
    btnExcel->setEnabled(down);
    btnCopy->setEnabled(down);
}

QColor TfraExplan::CaptionColor(const TzqTreeNode* node, bool selected)
{
    // Selection is tested first: red would be hard to read on the highlight, so a selected full
    // access is white as well.
    if (selected)
        return QColor(Qt::white);
    // A match anywhere in the caption counts, so "TABLE ACCESS FULL" is red while "INDEX FULL
    // SCAN" is not. A null node gets no colour.
    if (node && node->Text().contains(QLatin1String("ACCESS FULL")))
        return QColor(Qt::red);
    return {};
}

// Builds one line per node, ended by CR LF, in the order TreeNodes gives. Esc stops the loop, and
// the lines finished so far are returned as the result.
QString TfraExplan::PlanText(const QString& sep)
{
    const QList<TzqTreeNode*> nodes = TreeNodes(lstPlan);
    const int sections = lstPlan->SectionCount();
    QString text;
    for (int i = 0; i < nodes.size(); ++i) {
        if (frmMain)
            frmMain->SetLoopMessage(i + 1, int(nodes.size()));
        if (EscPressed())
            break;
        const TzqTreeNode* n = nodes[i];
        text += ClipboardCell(PlanOutputCaption(n->Text(), n->Level()));
        // Goes by the number of columns and not by the node's own sub-items. A missing one comes
        // out as an empty field, so each line has the same number of separators, three for the
        // four columns.
        for (int k = 1; k < sections; ++k)
            text += sep + ClipboardCell(n->SubItems().value(k - 1));
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TfraExplan::btnCopyClick()
{
    bool comma = false;
    if (!AskPasteSeparator(QStringLiteral("用逗号区分开(未被核对时，用横线区分开)"), comma))
        return;
    // PlanText leaves its progress in the main window's status message; the guard resets it even
    // when building the text fails.
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    // Emptied before the text is built, so a failure on the way does not leave older content that
    // could pass for the plan.
    QApplication::clipboard()->clear();
    const QString text = PlanText(comma ? QStringLiteral(",") : QStringLiteral("\t"));
    QApplication::clipboard()->setText(text);
    MsgBox(QStringLiteral("已经输出到剪贴板。"), MB_ICONINFORMATION);
}

void TfraExplan::btnExcelClick()
{
    WorkbookOutput(
        this, QStringLiteral("EXECUTEPLAN"), QStringLiteral("文件已经输出。"),
        [this](zq::TWorkbookWriter& book) {
            book.SetColumnWidth(0, 50);
            book.SetColumnWidth(1, 50);
            // Row 0 takes the headings straight from the tree, so they follow the AddSection
            // calls. Node i then goes to row i + 1, and its sub-item k to column k + 1, because
            // column 0 holds the caption.
            for (int k = 0; k < lstPlan->SectionCount(); ++k)
                book.WriteText(0, k, ExcelCell(lstPlan->model()->headerData(k, Qt::Horizontal).toString()));
            const QList<TzqTreeNode*> nodes = TreeNodes(lstPlan);
            for (int i = 0; i < nodes.size(); ++i) {
                const TzqTreeNode* n = nodes[i];
                book.WriteText(i + 1, 0, ExcelCell(PlanOutputCaption(n->Text(), n->Level())));
                // The second bound keeps values from running past the last heading.
                for (int k = 0; k < n->SubItems().size() && k + 1 < lstPlan->SectionCount(); ++k)
                    WriteExcelValue(book, i + 1, k + 1, n->SubItems()[k]);
            }
        },
        kSQLWait);
}

void TfraExplan::lstPlanDblClick()
{
    TzqTreeNode* node = lstPlan->Selected();
    // The root line names the optimizer mode, no object.
    if (!node || node->Level() == 0 || TrimBlanks(node->SubItems().value(0)).isEmpty())
        return;
    try {
        TzqSession* owner = GetOwnerForm();
        const QString object = TrimBlanks(node->SubItems().value(0));
        // Splits at the first dot: "HR.EMP" gives schema HR and name EMP, while "EMP" has no dot
        // and gives an empty schema with the whole text as the name.
        const qsizetype dot = object.indexOf(QLatin1Char('.'));
        const QString schema = dot < 0 ? QString() : object.left(dot);
        const QString name = dot < 0 ? object : object.mid(dot + 1);
        QString sql = QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME");
        // Without an owner part the name is looked up among the public objects and the session user's.
        const QString ownerValue =
            schema.isEmpty() ? owner->dbsMain.Params().Values(QStringLiteral("User_Name")) : schema;
        sql += schema.isEmpty() ? QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)")
                                : QStringLiteral(" AND OWNER = :OWNER");
        TADQuery query(&owner->dbsMain);
        query.SetSQL(sql);
        for (const auto& [param, value] : {std::pair{QStringLiteral("NAME"), name},
                                           std::pair{QStringLiteral("OWNER"), ownerValue}}) {
            if (OciClientVersion < 900000000)
                query.ParamByName(param)->SetAsString(value);
            else
                query.ParamByName(param)->SetAsWideString(value);
        }
        // The matches are collected first and opened only after the query is closed, so OpenObject
        // runs outside DbWait and with no cursor of this method open. A name without a schema can
        // match a public object and one of the user's own, and each match that passes the code
        // test is opened.
        QList<std::pair<QString, int>> objects;
        DbWait(owner->dbsMain, [&] {
            query.Open();
            for (; !query.Eof(); query.Next())
                objects << std::pair{query.Fields(0)->AsString(), ObjTypeCode(query.Fields(1)->AsString())};
        });
        query.Close();
        for (const auto& [objectOwner, code] : objects)
            if (code != 73 && code != 74)
                OpenObject(owner, code, objectOwner, name, zqOption.OpenMode, true, 0);
    } catch (const std::exception&) {
        // Opening is a convenience: a failure says nothing.
    }
}

#include "moc_rexplan.cpp"
