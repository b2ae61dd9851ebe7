/*
 * Explains the SQL statement in the editor, finds which indexes its plan uses, and lists the
 * tables' existing indexes beside proposed new ones. actExecExecute is the centre: it logs the
 * text, runs the plan in scratch work that is undone again, parses the statement and passes used
 * indexes and conditions to AnalyseIndexes, whose result FillTrees puts into the two trees. The
 * other actions work from the tree nodes: the name in the text, the status in sub-item 2 and, for
 * a proposal, the CREATE INDEX target in Data. Creating, dropping or hiding an index ends in a new
 * analysis, while the cost test builds and drops its index on the second connection.
 */
#include "monitor/findexadviser.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqdictquery.h"
#include "app/zqdispatch.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "app/zqstsbar.h"
#include "controls/zqtreeview.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsqllog.h"
#include "frames/fddlexec.h"
#include "frames/rdata.h"
#include "frames/rexplan.h"
#include "controls/zqgrid.h"
#include "sqltext/zqsqlparse.h"
#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kKey = kRegRoot + QStringLiteral("\\GUI\\INDEXADVISER");
const QString kColCountMessage = QStringLiteral("请输入1以上的整数作为要创建的索引列的上限数。");
// The status that marks a proposal still to be made. SelectedProposal compares with it, so it has
// to match the status of the analysis word for word.
const QString kNotCreated = QStringLiteral("未创建");

// One statement on db, on a query of its own: the test index never touches another session.
void Exec(TADConnection& db, const QString& sql)
{
    TADQuery q(&db);
    q.SetSQL(sql);
    q.ExecSQL();
}

// Runs the undo statement that BeginScratchWork returned. It is called from scope guards, perhaps
// while another exception is on its way, and a database error leaving a guard's destructor would
// end the program, so it is swallowed.
void Undo(TADConnection& db, const QString& undo)
{
    try {
        Exec(db, undo);
    } catch (const EDatabaseError&) {
    }
}

// Oracle's error 1013 means that the user cancelled the running call. ExecutePlan throws it on, so
// a cancel is not taken for an unusable plan table or a fault in the SQL.
bool IsBreak(const EDatabaseError& e)
{
    const auto* ora = dynamic_cast<const EOCINativeException*>(&e);
    return ora && ora->ErrorCode() == 1013;
}

} // namespace

TfrmIndexAdviser::TfrmIndexAdviser(TzqSession* AOwner)
    : TzqListForm(AOwner, QStringLiteral("索引顾问"), QStringLiteral("INDEXADVISER"))
{
    setObjectName(QStringLiteral("frmIndexAdviser"));
    const QList<QIcon> images = frmMain->imgMain;
    auto action = [&](const char* name, const QString& caption, int image, const QString& hint) {
        // An image number below 0 means no icon, as actNameChange passes it.
        return NewWindowAction(this, name, caption, image < 0 ? QIcon() : images.value(image), hint);
    };
    actExec = action("actExec", QStringLiteral("解析(&E)"), 28, QStringLiteral("解析|解析输入的SQL语句。"));
    actPrev = action("actPrev", QStringLiteral("上一个(&P)"), 29, QStringLiteral("上一个|叫出过去执行的SQL语句。"));
    actNext = action("actNext", QStringLiteral("下一个(&N)"), 30, QStringLiteral("下一个|叫出过去执行的SQL语句。"));
    actLog = action("actLog", QStringLiteral("历史纪录(&L)"), 86, QStringLiteral("历史记录|显示过去执行的SQL语句列表。"));
    actExit = action("actExit", QStringLiteral("退出(&X)"), 42, QStringLiteral("退出|关闭当前画面。"));
    actCreate = action("actCreate", QStringLiteral("创建"), 15, QStringLiteral("创建|创建索引。"));
    actTest = action("actTest", QStringLiteral("测试"), 43,
                     QStringLiteral("测试|索引创建之前和之后，计算测试各自的执行消耗。"));
    actNameChange = action("actNameChange", QStringLiteral("更改名称"), -1, QStringLiteral("更改名称|更改索引名称"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tolCmd = NewCommandBar(this, {actExec, actPrev, actNext, actLog, actExit});
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);
    auto* lblColCount = new QLabel(QStringLiteral("索引列的最大创建数"), tolCmd);
    txtColCount = new QLineEdit(QStringLiteral("2"), tolCmd);
    // The validator lets 0 through; the textChanged handler below answers it with a message, and
    // actExecExecute refuses it together with an empty field.
    txtColCount->setValidator(new QIntValidator(0, 99, txtColCount));
    txtColCount->setMaximumWidth(40);
    lblColCount->setBuddy(txtColCount);
    tolCmd->addWidget(lblColCount);
    tolCmd->addWidget(txtColCount);
    layout->addWidget(tolCmd);

    txtSQL = new TzqMemo(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    ConnectCodeAssist(txtSQL, this);
    grdParam = NewBindGrid(this);
    splParam = new QSplitter(Qt::Horizontal, this);
    splParam->addWidget(txtSQL);
    splParam->addWidget(grdParam);
    // Hidden until a statement has bind names. CheckBind also takes the hidden state as the sign
    // that the widths have still to be set.
    grdParam->hide();

    // Both trees have the same four sections. The first is the node's text, so sub-item 0 is the
    // type, 1 the columns and 2 the status; the methods below read them by these numbers.
    auto tree = [&](const char* name, const QStringList& captions) {
        auto* t = new TzqTreeView(this);
        t->setObjectName(QString::fromLatin1(name));
        t->AddSection(captions[0], 220);
        t->AddSection(captions[1], 120);
        t->AddSection(captions[2], 300);
        t->AddSection(captions[3], 110);
        t->SetImages(images);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        return t;
    };
    lstIndex = tree("lstIndex", {QStringLiteral("当前索引"), QStringLiteral("类型"), QStringLiteral("参数"),
                                 QStringLiteral("使用 / 未使用")});
    lstNewIndex = tree("lstNewIndex", {QStringLiteral("要创建的索引"), QStringLiteral("类型"), QStringLiteral("参数"),
                                       QStringLiteral("未创建/已创建")});
    // Only the tree of existing indexes is filtered: eventFilter gives it Enter for opening and
    // Delete for dropping.
    lstIndex->installEventFilter(this);

    auto* pnlNewIndex = new QWidget(this);
    auto* newLayout = new QVBoxLayout(pnlNewIndex);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->addWidget(lstNewIndex, 1);
    auto* buttons = new QHBoxLayout;
    // Filled with the limit once; FillTrees shows the label only when the analysis says that
    // proposals were left out.
    lblLimit = new QLabel(QStringLiteral("※每个条件分支最多提出%1个索引。").arg(kMaxProposals), pnlNewIndex);
    btnCreate = new QPushButton(actCreate->text(), pnlNewIndex);
    btnTest = new QPushButton(actTest->text(), pnlNewIndex);
    buttons->addWidget(lblLimit);
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnTest);
    newLayout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(splParam);
    split->addWidget(lstIndex);
    split->addWidget(pnlNewIndex);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);

    popIndex = new QMenu(this);
    mnuIndexOpen = popIndex->addAction(images.value(17), QStringLiteral("打开(&O)"));
    mnuIndexDelete = popIndex->addAction(images.value(41), QStringLiteral("删除(&D)"));
    mnuIndexVisible = popIndex->addAction(QStringLiteral("设为有效(&V)"));
    mnuIndexInvisible = popIndex->addAction(QStringLiteral("设为无效(&I)"));
    popNewIndex = new QMenu(this);
    popNewIndex->addActions({actCreate, actTest, actNameChange});

    // Unused indexes and placeholders red, proposals that exist grey.
    connect(lstIndex, &TzqTreeView::OnCustomDrawSubItem, this,
            [](TzqTreeView*, TzqTreeNode* node, int, QStyleOptionViewItem& option, QPainter*, bool&) {
                // The colour goes by the texts in the node, so a change of these status words in
                // the analysis has to be made here too. Level 0 holds the tables, which keep their
                // colour.
                if (node->Level() == 1 && (node->SubItems().value(2) == QStringLiteral("未使用") || node->Text() == kNoIndex))
                    option.palette.setColor(QPalette::Text, Qt::red);
            });
    connect(lstNewIndex, &TzqTreeView::OnCustomDrawSubItem, this,
            [](TzqTreeView*, TzqTreeNode* node, int, QStyleOptionViewItem& option, QPainter*, bool&) {
                if (node->Level() == 1 && node->SubItems().value(2) == QStringLiteral("创建完毕"))
                    option.palette.setColor(QPalette::Text, Qt::gray);
            });

    // Makes a slot that runs a member function under Guarded. The pointer f is held by value,
    // because the slots are called after this constructor has returned.
    auto guard = [this](void (TfrmIndexAdviser::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(actExec, &QAction::triggered, this, guard(&TfrmIndexAdviser::actExecExecute));
    connect(actPrev, &QAction::triggered, this, [this] { Guarded([this] { LoadLog(1); }); });
    connect(actNext, &QAction::triggered, this, [this] { Guarded([this] { LoadLog(-1); }); });
    connect(actLog, &QAction::triggered, this, guard(&TfrmIndexAdviser::actLogExecute));
    // Closes the widget around this form where there is one, and the form itself only when it has
    // no parent.
    connect(actExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(actCreate, &QAction::triggered, this, guard(&TfrmIndexAdviser::actCreateExecute));
    connect(actTest, &QAction::triggered, this, guard(&TfrmIndexAdviser::actTestExecute));
    connect(actNameChange, &QAction::triggered, this, guard(&TfrmIndexAdviser::actNameChangeExecute));
    // The buttons trigger the actions instead of calling the methods, so button and menu end in
    // the same guarded call.
    connect(btnCreate, &QPushButton::clicked, actCreate, &QAction::trigger);
    connect(btnTest, &QPushButton::clicked, actTest, &QAction::trigger);
    connect(mnuIndexOpen, &QAction::triggered, this, guard(&TfrmIndexAdviser::IndexOpen));
    connect(mnuIndexDelete, &QAction::triggered, this, guard(&TfrmIndexAdviser::IndexDelete));
    connect(mnuIndexVisible, &QAction::triggered, this, [this] { Guarded([this] { IndexVisible(true); }); });
    connect(mnuIndexInvisible, &QAction::triggered, this, [this] { Guarded([this] { IndexVisible(false); }); });
    connect(lstIndex, &QAbstractItemView::doubleClicked, this, guard(&TfrmIndexAdviser::IndexOpen));
    connect(lstNewIndex, &QAbstractItemView::doubleClicked, this, guard(&TfrmIndexAdviser::actNameChangeExecute));
    connect(lstIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The node under the pointer is selected first, because the menu entries act on the
        // selection and UpdateActions enables them by it. A click on empty ground keeps the old
        // selection. The other tree does the same.
        if (TzqTreeNode* node = lstIndex->NodeAt(pos))
            lstIndex->SetSelected(node);
        UpdateActions();
        popIndex->popup(lstIndex->viewport()->mapToGlobal(pos));
    });
    connect(lstNewIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (TzqTreeNode* node = lstNewIndex->NodeAt(pos))
            lstNewIndex->SetSelected(node);
        UpdateActions();
        popNewIndex->popup(lstNewIndex->viewport()->mapToGlobal(pos));
    });
    connect(lstNewIndex->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    connect(lstIndex->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    connect(txtSQL, &TzqMemo::textChanged, this, [this] {
        // Marks the text as not yet in the history. actExecExecute saves it on this flag, and
        // LoadLogText clears the flag after putting in a text that came from the history.
        FTextChanged = true;
        UpdateActions();
    });
    connect(txtColCount, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only a 0 is answered while typing. An empty field is let pass, so that the number can be
        // deleted and typed anew; the start checks it.
        if (text == QLatin1String("0")) {
            MsgBox(kColCountMessage, MB_ICONWARNING);
            txtColCount->setFocus();
            txtColCount->selectAll();
        }
    });

    UpdateActions();
    Start(AOwner, 46, tolCmd);
}

TfrmIndexAdviser* TfrmIndexAdviser::ShowWindow(TzqSession* AOwner, const QString& sql, bool analyse)
{
    auto* w = new TfrmIndexAdviser(AOwner);
    // Setting the text sends textChanged, so a statement handed in counts as new and can go to the
    // history at its first analysis.
    w->txtSQL->setText(sql);
    if (analyse)
        Guarded([w] { w->actExecExecute(); });
    return w;
}

void TfrmIndexAdviser::ConnectionChanged()
{
    UpdateCaption();
}

int TfrmIndexAdviser::ColCount() const
{
    // toInt gives 0 for an empty field, which actExecExecute treats like a typed 0.
    return txtColCount->text().trimmed().toInt();
}

void TfrmIndexAdviser::UpdateActions()
{
    const QString text = txtSQL->text();
    // A text of a single line break counts as empty. Other blanks leave the button on and are
    // stopped in ExecutePlan, which trims the statement.
    actExec->setEnabled(!text.isEmpty() && text != QLatin1String("\r\n") && text != QLatin1String("\n"));
    // FLog is a place in SQLLogList, with -1 for none. With three entries actPrev is on at -1, 0
    // and 1 and off at 2, while actNext is on from 0 upwards and leads back to -1, an empty
    // editor.
    actPrev->setEnabled(FLog < int(SQLLogList.size()) - 1);
    actNext->setEnabled(FLog >= 0);
    const bool proposal = SelectedProposal() != nullptr;
    actCreate->setEnabled(proposal);
    actTest->setEnabled(proposal);
    actNameChange->setEnabled(proposal);
    TzqTreeNode* index = SelectedIndex();
    mnuIndexOpen->setEnabled(index);
    mnuIndexDelete->setEnabled(index);
    const bool visibility = OwnerForm() && OwnerForm()->DBVer >= 110000;
    mnuIndexVisible->setVisible(visibility);
    mnuIndexInvisible->setVisible(visibility);
    // FillTrees gives an invisible index the image 115, and that picture serves as the flag here,
    // so only such an index can be made visible.
    mnuIndexVisible->setEnabled(index && index->ImageIndex() == 115);
    mnuIndexInvisible->setEnabled(index);
}

TzqTreeNode* TfrmIndexAdviser::SelectedProposal() const
{
    TzqTreeNode* node = lstNewIndex->Selected();
    // A table node gives null, and so does a proposal with another status, which then cannot be
    // created, tested or renamed. A placeholder has no sub-items, so value(2) is empty and it
    // gives null too.
    return node && node->Level() == 1 && node->SubItems().value(2) == kNotCreated ? node : nullptr;
}

TzqTreeNode* TfrmIndexAdviser::SelectedIndex() const
{
    TzqTreeNode* node = lstIndex->Selected();
    // Table nodes and the kNoIndex placeholder give null. What comes back is an existing index
    // with its owner in sub-item 3, which opening, dropping and changing visibility need.
    return node && node->Level() == 1 && node->Text() != kNoIndex ? node : nullptr;
}

QString TfrmIndexAdviser::PlanStatement() const
{
    QStringList statement;
    TStatementEnds ends;
    // Only the first statement is explained: lines are taken until TStatementEnds reports an end,
    // and the line that does so is left out. The ends are looked for in the lines as typed;
    // comments are stripped afterwards.
    for (const QString& line : SQLLines(zqOption.UsePartial)) {
        if (ends.Ends(line))
            break;
        statement << line;
    }
    StripSQLComments(statement, true);
    return statement.join(QStringLiteral("\r\n"));
}

// With selection set, selected text stands for the whole; without any selected text the full
// editor text is used all the same.
QStringList TfrmIndexAdviser::SQLLines(bool selection) const
{
    // Lines end at LF; a CR before it is no part of the line.
    QStringList lines = (selection && txtSQL->HasSelection() ? txtSQL->SelText() : txtSQL->text()).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// Tells whether the plan can go ahead. It is false when the bind grid has just come up or its
// names have changed, so that the user can enter values and start again. A statement with a new
// bind name thus needs two starts, and the same statement after that only one.
bool TfrmIndexAdviser::CheckBind(const QString& sql)
{
    TADParams params;
    for (const QString& name : ParamNamesOf(sql))
        params.Add(name);
    if (params.Count() == 0) {
        grdParam->hide();
        return true;
    }
    bool changed = false;
    if (grdParam->isHidden()) {
        // The bind grid gets a third when it first comes up: a splitter 900 wide is divided into
        // 600 and 300. While the grid stays shown, widths the user has dragged are kept.
        const int width = splParam->width() / 3;
        splParam->setSizes({splParam->width() - width, width});
        changed = true;
    }
    if (ShowBindNames(grdParam, params))
        changed = true;
    grdParam->show();
    if (!changed)
        return true;
    grdParam->FocusCell(1, 1);
    frmMain->SetStatusText(this, QStringLiteral("请输入绑定参数值。"));
    return false;
}

void TfrmIndexAdviser::OfferPlanTable()
{
    // Reads the flag and clears it in one step, so one failed plan leads to one offer and a later
    // call does nothing.
    if (!std::exchange(FPlanTableUnusable, false))
        return;
    OfferPlanTableScript(*OwnerForm(), zqOption.PlanTable + QStringLiteral("不能使用\r\n执行附加的脚本新建PLAN_TABLE吗\r\n"
                                                                           "请在选项画面设置现有的 PLAN_TABLE名称。"));
}

// Both callers wrap this in BeginScratchWork and its undo, which it needs, as it deletes from the
// plan table and writes to it. False covers an empty statement, binds to be filled in, an unusable
// plan table and an SQL error already shown; a cancel by the user is thrown.
bool TfrmIndexAdviser::ExecutePlan(TADConnection& db)
{
    const QString sql = PlanStatement();
    if (!CheckBind(sql) || sql.trimmed().isEmpty())
        return false;
    const QString id = QuoteSingle(zqOption.PlanTableID);
    FPlanTableUnusable = false;
    try {
        // Rows left under the same id would get into the later CONNECT BY walk and into the
        // highest cost, so they are removed first. This is also the first touch of the plan table,
        // and a failure here marks it as unusable.
        Exec(db, QStringLiteral("DELETE FROM ") + zqOption.PlanTable + QStringLiteral(" WHERE STATEMENT_ID = ") + id);
    } catch (const EDatabaseError& e) {
        if (IsBreak(e))
            throw;
        // Offered once the plan's savepoint is rolled back and its wait has ended.
        FPlanTableUnusable = true;
        return false;
    }
    try {
        // EXPLAIN PLAN stores the plan without running the statement, so explaining a DELETE
        // removes no rows.
        Exec(db, QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + id + QStringLiteral(" INTO ") + zqOption.PlanTable +
                     QStringLiteral(" FOR ") + sql);
    } catch (const EDatabaseError& e) {
        if (IsBreak(e))
            throw;
        txtSQL->setFocus();
        LocateSQLError(txtSQL, OwnerForm(), 0, txtSQL->lines() - 1, QString::fromStdString(e.what()));
        MsgBox(QString::fromStdString(e.what()), MB_ICONWARNING);
        return false;
    }
    return true;
}

void TfrmIndexAdviser::actExecExecute()
{
    if (ColCount() < 1) {
        txtColCount->setFocus();
        RefuseInput(txtColCount, kColCountMessage);
    }
    TWaitCursor cursor;
    // An unchanged text is not logged again, so two starts in a row leave one entry. After a save
    // FLog is 0, the place of the text just analysed. With SQLBuf at 0 nothing is saved.
    if (FTextChanged && zqOption.SQLBuf > 0) {
        QStringList lines = txtSQL->text().split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        if (SaveSQLLog(lines))
            FLog = 0;
    }
    FTextChanged = false;

    TzqSession* session = OwnerForm();
    QList<TzqIndexList> used;
    // Tells a plan that uses no index, where used is empty and the analysis goes on, from no plan
    // at all.
    bool planned = false;
    try {
        DbWait(session->dbsMain, [&] {
            const QString undo = session->dbsMain.BeginScratchWork(QStringLiteral("SV1"));
            // Set directly after the scratch work begins, so the early return and an exception
            // also take the plan rows away again. The used indexes have been copied out by then.
            const auto rollback = qScopeGuard([session, &undo] { Undo(session->dbsMain, undo); });
            if (!ExecutePlan(session->dbsMain))
                return;
            const QString id = QuoteSingle(zqOption.PlanTableID);
            TADQuery q(&session->dbsMain);
            // Walks the plan from ID 0 down. The OPERATION test filters the rows after the walk
            // and does not cut it, so an index step below other steps is found; an index used in
            // two steps comes back twice.
            q.SetSQL(QStringLiteral("SELECT OBJECT_OWNER, OBJECT_NAME FROM ") + zqOption.PlanTable +
                     QStringLiteral(" WHERE OPERATION = 'INDEX' START WITH ID = 0 AND STATEMENT_ID = ") + id +
                     QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id +
                     QStringLiteral("ORDER BY ID, PARENT_ID, POSITION"));
            q.Open();
            for (; !q.Eof(); q.Next())
                used.append({q.Fields(0)->AsString(), q.Fields(1)->AsString()});
            q.Close();
            planned = true;
        });
    } catch (const EDatabaseError& e) {
        txtSQL->setFocus();
        MsgBox(QString::fromStdString(e.what()), MB_ICONERROR);
        return;
    }
    if (!planned) {
        OfferPlanTable();
        return;
    }

    QStringList lines = SQLLines(true);
    StripSQLComments(lines, true);
    const QString text = lines.join(QStringLiteral("\r\n"));
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString view;
    TzqSQLType type = sqltNone;
    // An empty text skips the parser, keeps sqltNone and ends at the message below.
    if (!text.trimmed().isEmpty()) {
        try {
            // All the lists are filled here, but AnalyseIndexes is given only tables and where, so
            // select list, sorting and grouping do not count towards the proposals.
            type = ParseSQL(text, columns, tables, orderBy, where, groupBy, having, QStringLiteral("该SQL不能解析。"), view);
        } catch (const ESQLParseError& e) {
            MsgBox(e.message(), MB_ICONWARNING);
            Abort();
        }
    }
    if (type != sqltSelect && type != sqltUpdate && type != sqltDelete) {
        MsgBox(QStringLiteral("该SQL不能解析。"), MB_ICONWARNING);
        return;
    }
    TIndexAnalysis analysis;
    // Fills the trees also when AnalyseIndexes throws, with what it had put into analysis by then.
    // It is declared after analysis and so runs while that still exists. On the normal way the
    // message box comes first and the trees after it.
    const auto fill = qScopeGuard([&] { FillTrees(analysis); });
    AnalyseIndexes(tables, where, used, ColCount(), session->dbsMain.Params().Values(QStringLiteral("User_Name")),
                   session->DBVer, ConnectionQuery(session), analysis);
    if (!analysis.Message.isEmpty())
        MsgBox(analysis.Message, MB_ICONERROR);
}

void TfrmIndexAdviser::FillTrees(const TIndexAnalysis& analysis)
{
    // Tables become level 0 and their indexes level 1, the depth the selection methods test for.
    // Only existing indexes get the owner as a fourth sub-item.
    auto fill = [](TzqTreeView* tree, const QList<TAdvTable>& tables, bool existing) {
        tree->BeginUpdate();
        tree->Clear();
        for (const TAdvTable& t : tables) {
            TzqTreeNode* node = tree->AddChild(nullptr, t.Text);
            node->SetImageIndex(45);
            for (const TAdvIndex& i : t.Indexes) {
                TzqTreeNode* child = tree->AddChild(node, i.Name);
                child->SetImageIndex(i.Invisible ? 115 : 46);
                // A placeholder stays without sub-items, and so without a status that could make
                // it pass for a proposal.
                if (!i.Placeholder)
                    child->SetSubItems(existing ? QStringList{i.Type, i.Columns, i.Status, i.Owner}
                                                : QStringList{i.Type, i.Columns, i.Status});
                // What the create and the test write after ON, the names quoted.
                if (!existing)
                    child->Data = AdvIndexTarget(t, i);
            }
        }
        tree->EndUpdate();
        tree->expandAll();
    };
    fill(lstIndex, analysis.Existing, true);
    fill(lstNewIndex, analysis.Proposals, false);
    lblLimit->setVisible(analysis.Limited);
    // Clear has removed the nodes that were selected, so the actions have to be worked out anew.
    UpdateActions();
}

QString TfrmIndexAdviser::PlanCost(TADConnection& db)
{
    const QString id = QuoteSingle(zqOption.PlanTableID);
    TADQuery q(&db);
    // Takes the highest cost of any step in the plan that ExecutePlan has just written, so it must
    // run before those rows are rolled back. The caller treats an empty text as no cost to
    // compare.
    q.SetSQL(QStringLiteral("SELECT MAX(COST) FROM ") + zqOption.PlanTable +
             QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id +
             QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id);
    q.Open();
    const QString cost = q.Eof() ? QString() : q.Fields(0)->AsString();
    q.Close();
    return cost;
}

void TfrmIndexAdviser::actTestExecute()
{
    TzqTreeNode* node = SelectedProposal();
    if (!node)
        return;
    if (MsgBox(QStringLiteral("比较创建前和创建后的消耗\r\n(创建索引，比较后删除索引。)\r\n可以吗？"),
               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The test index lives on the second session only: no transaction of the main one is ended.
    TzqSession* session = OwnerForm();
    TADConnection& bg = session->dbsBG;
    if (!bg.Connected()) {
        // The second session is opened on the first need and not closed here, so a later test can
        // use it again.
        try {
            DbWait(bg, [&] { bg.Open(); });
        } catch (const EDatabaseError& e) {
            MsgBox(QStringLiteral("无法连接第二个会话，不能进行测试。\r\n") + QString::fromStdString(e.what()), MB_ICONWARNING);
            return;
        }
    }
    TWaitCursor cursor;
    const QString name = node->Text();
    // Plans on the second session in scratch work of its own and reads the cost before the guard
    // rolls it back. On false ExecutePlan has dealt with the cause, so the callers simply leave.
    // The offer of the plan table waits until DbWait has returned.
    auto planCost = [&](QString& cost) {
        bool ok = false;
        DbWait(bg, [&] {
            const QString undo = bg.BeginScratchWork(QStringLiteral("SV1"));
            const auto rollback = qScopeGuard([&bg, &undo] { Undo(bg, undo); });
            if (ExecutePlan(bg)) {
                cost = PlanCost(bg);
                ok = true;
            }
        });
        OfferPlanTable();
        return ok;
    };
    QString before, after;
    if (!planCost(before))
        return;
    // Without a first cost there is nothing to compare, so this ends before any index is created.
    if (before.isEmpty()) {
        MsgBox(QStringLiteral("无法计算"), MB_ICONERROR);
        return;
    }
    // In Oracle a CREATE INDEX commits. It therefore stands between the two scratch works, whose
    // savepoints it would otherwise end.
    DbWait(bg, [&] {
        Exec(bg, QStringLiteral("CREATE INDEX ") + QuoteName(name) + QStringLiteral(" ON ") + node->Data.toString());
    });
    {
        // The test index goes again whatever happens to the second plan.
        const auto drop = qScopeGuard([&] {
            // This runs in a guard's destructor, which no exception may leave, so whatever goes
            // wrong is caught and the user is told which index is still there.
            try {
                DbWait(bg, [&] {
                    Exec(bg, QStringLiteral("DROP INDEX ") + QuoteName(session->dbsMain.Params().Values(QStringLiteral("User_Name"))) +
                                 QLatin1Char('.') + QuoteName(name));
                });
            } catch (...) {
                MsgBox(QStringLiteral("测试用的索引%1无法删除。").arg(name), MB_ICONERROR);
            }
        });
        // A return here also passes through the guard, so the index is dropped. On success the
        // block ends before the result is shown, and the index does not stay while the box is
        // open.
        if (!planCost(after))
            return;
    }
    const qint64 b = before.toLongLong();
    const qint64 a = after.toLongLong();
    // Positive when the index lowers the cost: 120 before and 45 after give 75, shown as -75. The
    // other way round it is shown as +75, and equal costs as ±0.
    const qint64 diff = b - a;
    const QString result = diff > 0 ? QStringLiteral("-") + QString::number(diff)
                           : diff < 0 ? QStringLiteral("+") + QString::number(-diff)
                                      : QStringLiteral(" ±0");
    MsgBox(QStringLiteral("              【测试结果】              \r\n\r\n[索引创建前]　　") + before + QStringLiteral("\r\n") +
               QStringLiteral("[索引创建后　　") + after + QStringLiteral("\r\n") + QStringLiteral("-------------------------") +
               QStringLiteral("\r\n") + QStringLiteral("[　 　 　结果    　] 　") + result + QStringLiteral("\r\n\r\n") +
               QStringLiteral("※※单位：耗用　(根据执行计划算出。\r\n尽量提供处理速度减少成本。)"),
           MB_OK);
}

void TfrmIndexAdviser::actCreateExecute()
{
    if (TzqTreeNode* node = SelectedProposal()) {
        // Three lines: the name, the target that FillTrees put into Data, and the slash that ends
        // the statement.
        QStringList script{QStringLiteral("CREATE INDEX ") + QuoteName(node->Text()),
                           QStringLiteral("ON ") + node->Data.toString(), QStringLiteral("/")};
        TDDLRun run;
        run.Schema = OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name"));
        run.ObjName = node->Text();
        // The run window works on the script until it is gone, also after a stop at an error:
        // RunDDLScript waits for it on every path before the script goes out of scope.
        int failures = 0;
        // After a stop or a failure the trees stay as they are, with the proposal still there to
        // try again. Otherwise a new analysis follows, so the trees are built from the indexes as
        // they are now.
        if (RunDDLScript(OwnerForm(), script, run, &failures) == drStopped || failures != 0)
            return;
    }
    actExecExecute();
}

void TfrmIndexAdviser::actNameChangeExecute()
{
    TzqTreeNode* node = SelectedProposal();
    if (!node)
        return;
    QString value = node->Text();
    // Asks again while the answer is nothing but blanks; a cancel leaves the old name.
    for (;;) {
        if (!InputBoxChecks(QStringLiteral("索引名的修改;请输入新的索引名。"), QStringLiteral("请输入新的索引名称。"), value,
                            {}, false))
            return;
        if (!value.trimmed().isEmpty())
            break;
    }
    // Only the node changes and nothing is sent to the database. Create and test read the name
    // from here, and the next analysis builds the tree anew, so the typed name lasts until then.
    node->SetText(value);
}

void TfrmIndexAdviser::IndexOpen()
{
    if (TzqTreeNode* node = SelectedIndex())
        OpenObject(OwnerForm(), 46, node->SubItems().value(3), node->Text(), zqOption.OpenMode, false, 0);
}

void TfrmIndexAdviser::IndexDelete()
{
    TzqTreeNode* node = SelectedIndex();
    if (!node)
        return;
    // An index that this statement's plan uses gets the short question; for another one the text
    // adds that other SQL may use it.
    const QString question = node->SubItems().value(2) == QStringLiteral("使用")
                                 ? QStringLiteral("删除索引吗？")
                                 : QStringLiteral("该索引也会在其他SQL里使用，\r\n删除索引吗？");
    if (MsgBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString sql = QStringLiteral("DROP INDEX ") + QuoteName(node->SubItems().value(3)) + QLatin1Char('.') +
                        QuoteName(node->Text());
    DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(sql); });
    // The analysis runs before the message, so the trees are worked out again from the remaining
    // indexes first.
    actExecExecute();
    MsgBox(QStringLiteral("已删除索引。"), MB_ICONINFORMATION);
}

void TfrmIndexAdviser::IndexVisible(bool visible)
{
    TzqTreeNode* node = SelectedIndex();
    if (!node)
        return;
    if (MsgBox(visible ? QStringLiteral("索引设置为有效吗？") : QStringLiteral("索引设置为无效吗？"),
               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Oracle goes on maintaining an invisible index, but by default the optimizer passes it over,
    // so the analysis that follows can show the statement's plan without it.
    const QString sql = QStringLiteral("ALTER INDEX ") + QuoteName(node->SubItems().value(3)) + QLatin1Char('.') +
                        QuoteName(node->Text()) + (visible ? QStringLiteral(" VISIBLE") : QStringLiteral(" INVISIBLE"));
    DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(sql); });
    actExecExecute();
}

void TfrmIndexAdviser::LoadLog(int step)
{
    // Step 1 goes further down the list and -1 back up. The two tests keep FLog between -1 and the
    // last place, also when the call comes while the action's state is out of date.
    if (step > 0 && FLog >= int(SQLLogList.size()) - 1)
        return;
    if (step < 0 && FLog < 0)
        return;
    FLog += step;
    LoadLogText();
}

void TfrmIndexAdviser::actLogExecute()
{
    const int chosen = Openers().SQLHistory(this);
    // A negative answer means that nothing was chosen and leaves the editor and FLog as they were.
    if (chosen < 0)
        return;
    FLog = chosen;
    LoadLogText();
}

void TfrmIndexAdviser::LoadLogText()
{
    TWaitCursor cursor;
    // At -1 there is no entry to read, and the editor is emptied.
    const QStringList lines = FLog >= 0 ? ReadSQLLog(SQLLogList.value(FLog)) : QStringList();
    txtSQL->setText(lines.join(QStringLiteral("\r\n")));
    // Without this an undo could bring back the text of another entry while FLog stands on this
    // one.
    txtSQL->ClearUndo();
    txtSQL->setCursorPosition(0, 0);
    // Setting the text above has raised this flag through textChanged. It is cleared again, so an
    // entry from the history is not logged a second time unless it is edited.
    FTextChanged = false;
    UpdateActions();
}

bool TfrmIndexAdviser::eventFilter(QObject* watched, QEvent* e)
{
    // A handled key returns true and goes no further; other events reach the base class. Both
    // calls look for a selected index themselves, so the keys do nothing on a table node or a
    // placeholder.
    if (watched == lstIndex && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { IndexOpen(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            Guarded([this] { IndexDelete(); });
            return true;
        }
    }
    return TzqListForm::eventFilter(watched, e);
}

void TfrmIndexAdviser::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    // The 2 stands in for a missing key as well as for a missing value, and a stored 0 or less is
    // raised to 1.
    const int count = reg.OpenKey(kKey, false) ? reg.GetInteger(QStringLiteral("ColCount"), 2) : 2;
    // Keeps the textChanged handler, meant for typed input, quiet while the stored value is put
    // in.
    const QSignalBlocker quiet(txtColCount);
    txtColCount->setText(QString::number(std::max(count, 1)));
}

void TfrmIndexAdviser::SaveFormSettings()
{
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    // The count is stored as it stands: an empty field is written as 0 and comes back as 1 at the
    // next load.
    if (reg.OpenKey(kKey, true))
        reg.WriteInteger(QStringLiteral("ColCount"), ColCount());
}

#include "moc_findexadviser.cpp"
