/*
 * Builds the matrix of tables and kinds of access from traced statements. MakeAccessMatrix first
 * gathers the distinct statements of all files, then has the server explain each one and lets
 * DeriveCrudRows turn the plan into rows for the checked tables. The owner box fills the table
 * list, which is read back by CheckedTables. Plan rows are scratch data: each statement writes
 * them under the same id and rolls them back before the next. A statement that cannot be explained
 * still gets a row, with the error as its tool tip.
 */
#include "sql/fsqlcrud.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"
#include "frames/rexplan.h"
#include "core/zqoption.h"
#include "objects/zqusercmd.h"
#include "sql/ftraceexec.h"
#include "sql/ftracelist.h"
#include "sql/zqsqlcrud.h"
#include "sql/zqtrace.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString kCrudFolderTitle = QStringLiteral("跟踪文件保存目录的选择");

// Reads the plan as a tree from its root, with LEVEL - 1 giving the root depth 0. The first five
// columns are read by position in MakeAccessMatrix, so their order is fixed. Both variants of the
// version-dependent part supply two columns, which keeps the positions equal. The statement id is
// tested in START WITH and in CONNECT BY, because IDs repeat between plans and children of another
// plan would otherwise be joined in.
QString PlanSQL(const TzqSession* owner)
{
    const QString id = QuoteSingle(zqOption.PlanTableID);
    return QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") +
           owner->VerStr(70300, QStringLiteral("COST, BYTES, "), QStringLiteral("' ', ' ', ")) +
           QStringLiteral("OPTIMIZER FROM ") + zqOption.PlanTable + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") +
           id + QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id +
           QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION");
}

} // namespace

TfrmSQLCRUD::TfrmSQLCRUD(TzqSession* AOwner)
    : TzqTraceListForm(AOwner, QStringLiteral("表的访问表"), QStringLiteral("SQLCRUD"), kCrudFolderTitle,
                       QStringLiteral("输出Excel"))
{
    AbortIfOpen<TfrmSQLCRUD>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmSQLCRUD"));

    QHBoxLayout* top = NewFromRow(this, QStringLiteral("指定跟踪文件的更新时间"));
    top->setContentsMargins(2, 0, 2, 0);
    chkPerseSQL = new QCheckBox(QStringLiteral("忽略固定的数值，文字列信息"), this);
    chkPerseSQL->setChecked(true);
    top->addWidget(chkPerseSQL);
    top->addStretch();
    FLayout->addLayout(top);

    auto* pnlLeft = new QWidget(this);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(2, 0, 0, 0);
    auto* lblOwner = new QLabel(QStringLiteral("所有者"), pnlLeft);
    cmbOwner = new QComboBox(pnlLeft);
    cmbOwner->setMaxVisibleItems(20);
    lblOwner->setBuddy(cmbOwner);
    lstTable = new QListWidget(pnlLeft);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    left->addWidget(lblOwner);
    left->addWidget(cmbOwner);
    left->addWidget(lstTable, 1);

    lstCRUD = new TzqListView(this);
    lstCRUD->setObjectName(QStringLiteral("lstCRUD"));
    lstCRUD->AddColumn(QStringLiteral("表名"), 140);
    for (const char* c : {"C", "R", "U", "D"})
        lstCRUD->AddColumn(QString::fromLatin1(c), 30, Qt::AlignHCenter);
    lstCRUD->AddColumn(QStringLiteral("SQL"), 400);
    lstCRUD->header()->setStretchLastSection(true);
    // 5 is the index of the SQL column, after the table name at 0 and the four marks at 1 to 4.
    SetResultList(lstCRUD, 5, QStringLiteral("TBLACCESS"),
                  QStringLiteral("将结果拷贝到粘贴板上吗？") + QString(9, QChar(0x3000)));
    lstCRUD->viewport()->installEventFilter(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(pnlLeft);
    split->addWidget(lstCRUD);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    FLayout->addWidget(split, 1);

    auto* mnuCrud = new QMenu(QStringLiteral("表访问表(&O)"), this);
    mnuCrud->addActions({actStartTrace, actEndTrace});
    mnuCrud->addSeparator();
    mnuCrud->addActions({actRefresh, actSelectFolder});
    mnuCrud->addSeparator();
    mnuCrud->addActions({actExcel, actSQLCopy});
    SetFormMenu(mnuCrud);

    // activated comes from a choice by the user, not from setCurrentIndex, which is why
    // ConnectionChanged calls cmbOwnerSelect itself.
    connect(cmbOwner, &QComboBox::activated, this, [this] { Guarded([this] { cmbOwnerSelect(); }); });
    StartTraceList(AOwner, 106);
}

void TfrmSQLCRUD::ConnectionChanged()
{
    UpdateCaption();
    QStringList users;
    OwnerForm()->GetUser(users, false);
    users.sort();
    cmbOwner->clear();
    cmbOwner->addItems(users);
    // Without the case flag this match ignores case, so a login typed as "scott" finds the owner
    // "SCOTT". A name not in the list gives -1 and an empty text, and the table list then holds
    // only "*".
    cmbOwner->setCurrentIndex(
        cmbOwner->findText(OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name")), Qt::MatchFixedString));
    cmbOwnerSelect();
}

void TfrmSQLCRUD::cmbOwnerSelect()
{
    QStringList tables;
    if (!cmbOwner->currentText().isEmpty())
        OwnerForm()->GetObject(tables, cmbOwner->currentText(), QStringLiteral("TABLE"));
    lstTable->clear();
    // "*" has to be row 0, since CheckedTables takes that row as "all tables" and reads names from
    // row 1 on.
    tables.prepend(QStringLiteral("*"));
    for (const QString& name : tables) {
        auto* item = new QListWidgetItem(name, lstTable);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item joined the list in its constructor, so the count is 1 for "*" and 2 or more for
        // the tables: just the first one starts checked.
        item->setCheckState(lstTable->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

// Names are collected even when "*" is checked, so All and Names can both be filled.
TCrudTables TfrmSQLCRUD::CheckedTables() const
{
    TCrudTables tables;
    tables.All = lstTable->count() > 0 && lstTable->item(0)->checkState() == Qt::Checked;
    for (int i = 1; i < lstTable->count(); ++i)
        if (lstTable->item(i)->checkState() == Qt::Checked)
            tables.Names << lstTable->item(i)->text();
    return tables;
}

void TfrmSQLCRUD::Reload()
{
    const TCrudTables tables = CheckedTables();
    // Refused before the trace folder is looked at, so the matrix on view stays.
    if (!tables.All && tables.Names.isEmpty())
        RefuseInput(lstTable, QStringLiteral("请选择目标表。"));
    MakeAccessMatrix();
}

void TfrmSQLCRUD::MakeAccessMatrix()
{
    const QString folder = TraceReadFolder(this, OwnerForm(), FolderTitle());
    // Without a folder the work ends before the list is cleared, so the earlier matrix stays.
    if (folder.isEmpty())
        Abort();
    TWaitCursor cursor(Qt::BusyCursor);
    // Runs on an abort too: rows found before Esc remain, sorted, and the progress message is
    // taken down.
    const auto restore = qScopeGuard([this] {
        lstCRUD->CustomSort();
        UpdateActions();
        frmMain->SetDefMessage();
    });
    frmMain->SetLoopMessage(0, 0);
    lstCRUD->Clear();
    UpdateActions();

    // The distinct statements of the files, literals made neutral when asked.
    const QDateTime from = FromDateTime();
    const bool normalize = chkPerseSQL->isChecked();
    TStatementSet statements;
    QString normalized; // one buffer for every statement
    // Keeps the first Esc, so that it is still known after WalkTraceFile has returned early.
    bool stopped = false;
    const std::function<bool()> going = [&stopped] { return !(stopped = stopped || EscPressed()); };
    for (const QFileInfo& file : TraceFilesSince(folder, from)) {
        if (!going())
            AbortTraceRead();
        TTraceStatementSink sink;
        sink.Continue = going;
        sink.Statement = [&](const QString& sql) {
            if (!normalize) {
                statements.Add(sql);
                return;
            }
            // Statements that differ only in a literal, such as ID = 1 and ID = 2, then count as
            // one, which also means one plan instead of two.
            NormalizeLiterals(sql, normalized);
            statements.Add(normalized);
        };
        WalkTraceFile(file.filePath(), TTraceWalk{from, false}, sink);
        if (stopped)
            AbortTraceRead();
    }

    const TCrudTables tables = CheckedTables();
    const QString owner = cmbOwner->currentText();
    const QString planSQL = PlanSQL(OwnerForm());
    const QString id = QuoteSingle(zqOption.PlanTableID);
    TzqSession* session = OwnerForm();
    // From here each distinct statement costs several calls to the server, so Esc is looked at
    // before each of them.
    const QStringList& texts = statements.Texts();
    for (int i = 0; i < texts.size(); ++i) {
        if (EscPressed())
            AbortTraceRead();
        frmMain->SetLoopMessage(i + 1, int(texts.size()));
        const QString& sql = texts[i];
        QList<TPlanRow> plan;
        QString failure;
        bool noPlanTable = false;
        // The block only records its outcome in plan, failure and noPlanTable. The return inside
        // it leaves the block, not the method, and the message and the list rows are made after
        // it.
        DbWait(session->dbsMain, [&] {
            const QString undo = session->dbsMain.BeginScratchWork(QStringLiteral("SV1"));
            // Neither the plan rows nor their deletion stay, whatever happens.
            const auto rollback = qScopeGuard([session, &undo] {
                // The guard may run while another exception is on its way, and one leaving its
                // destructor would end the program, so a failed rollback is swallowed.
                try {
                    session->ExecuteSQL(undo);
                } catch (const EDatabaseError&) {
                }
            });
            try {
                // Removes rows that already carry this id, which would otherwise mix into the plan
                // read below. It also tests the plan table: if even the deletion fails, no
                // statement can be explained.
                session->ExecuteSQL(QStringLiteral("DELETE FROM ") + zqOption.PlanTable +
                                    QStringLiteral(" WHERE STATEMENT_ID = ") + id);
            } catch (const EOCINativeException& e) {
                // 1013 is Oracle's error for a call cancelled by the user. It is passed on, as it
                // says nothing about the plan table.
                if (e.ErrorCode() == 1013)
                    throw;
                noPlanTable = true;
                return;
            }
            try {
                // EXPLAIN PLAN has the server work out the plan without running the statement, so
                // a traced INSERT or DELETE does not change its tables again.
                session->ExecuteSQL(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + id + QStringLiteral(" INTO ") +
                                    zqOption.PlanTable + QStringLiteral(" FOR ") + sql);
                TADQuery* q = session->OpenSQL(planSQL);
                for (; !q->Eof(); q->Next())
                    plan.append({q->Fields(0)->AsInteger(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
                                 q->Fields(3)->AsString(), q->Fields(4)->AsString()});
                q->Close();
            } catch (const EOCINativeException& e) {
                // A cancel ends the whole run; any other error concerns just this statement and is
                // kept as its text.
                if (e.ErrorCode() == 1013)
                    throw;
                session->qryExec.Close();
                failure = QString::fromStdString(e.what());
            }
        });
        if (noPlanTable) {
            OfferPlanTableScript(*session, zqOption.PlanTable + QStringLiteral("不能使用。\r\n执行附加的脚本新建PLAN_TABLE吗？\r\n"
                                                                            "请在选项画面设置现有的 PLAN_TABLE名称。"));
            // Every further statement would meet the same plan table, so the run ends here instead
            // of going on to the next.
            Abort();
        }
        if (!failure.isEmpty()) {
            // Listed once without marks, the server's message as its tool tip.
            TzqListItem item;
            // Four empty marks keep the statement in the SQL column; the table name stays empty as
            // well. The text in Data is what eventFilter shows.
            item.SubItems = {QString(), QString(), QString(), QString(), sql};
            item.Data = failure;
            lstCRUD->AddItem(item);
            continue;
        }
        // One statement may give several rows or none, depending on the plan and the checked
        // tables.
        for (const TCrudRow& row : DeriveCrudRows(sql, plan, owner, tables)) {
            QStringList marks(4);
            // Kind is the position among C, R, U and D. A read with the mark "F" gives "", "F",
            // "", "", and with the table name in front the "F" lands in column 2, headed R.
            marks[row.Kind] = row.Mark;
            lstCRUD->AddItem(row.Table, marks << row.SQL);
        }
    }
}

bool TfrmSQLCRUD::eventFilter(QObject* watched, QEvent* e)
{
    // Tool tips are answered here in full: true keeps the view from showing its own, and a row
    // without a text hides a tip left from another row.
    if (watched == lstCRUD->viewport() && e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = lstCRUD->indexAt(help->pos());
        const QString tip = index.isValid() ? lstCRUD->Item(index.row()).Data.toString() : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, lstCRUD);
        return true;
    }
    return TzqTraceListForm::eventFilter(watched, e);
}

#include "moc_fsqlcrud.cpp"
