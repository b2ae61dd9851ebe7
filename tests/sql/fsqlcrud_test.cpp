// The table access matrix on the test server with a trace folder: statements deduplicated after
// normalising, each explained between SAVEPOINT SV1 and its rollback in the right order,
// the marks of the plans, a statement that cannot be explained listed with its message, a missing
// plan table ending the run, and the workbook read back.

#include "sql/fsqlcrud.h"

#include "platform/workbook.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "support/objectwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>

using zqtest::ObjectWindowTest;

namespace {

const QString kCrudSep = QStringLiteral("=====================");
const QString kPlanColumns = QStringLiteral(
    "LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
    "COST NUMBER, BYTES NUMBER, OPTIMIZER VARCHAR2(30)");
// The table name and the statement id inside this text come from the options set in SetUp;
// changing either there means changing it here as well.
const QString kPlanQuery = QStringLiteral(
    "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, COST, BYTES, OPTIMIZER FROM PLAN_TABLE START WITH "
    "ID = 0 AND STATEMENT_ID = 'ZQX' CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = 'ZQX' ORDER BY ID, PARENT_ID, "
    "POSITION");

// Builds one trace with a single run per statement. Its time stamp is the current time, which lies
// after the from date that Open sets.
QStringList Trace(const QStringList& statements)
{
    QStringList lines{QStringLiteral("*** ") + QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz")};
    for (const QString& sql : statements)
        lines << kCrudSep << QStringLiteral("PARSING IN CURSOR #77 len=1") << sql << QStringLiteral("END OF STMT")
              << QStringLiteral("EXEC #77:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=1");
    return lines;
}

// Simulates EXPLAIN PLAN with two handlers that share the list explained: the first records the
// statement, the second picks the plan rows that fit the last one recorded.
class AccessMatrix : public ObjectWindowTest {
protected:
    void SetUp() override
    {
        ObjectWindowTest::SetUp();
        // These two options shape the DELETE, the EXPLAIN and the plan query, so they are set
        // before any window opens.
        zqOption.PlanTable = "PLAN_TABLE";
        zqOption.PlanTableID = "ZQX";
        server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER").Table("DEPT", "DEPTNO NUMBER");
        TrcOption.Path = {QStringLiteral("ORCL=") + traces.path() + QStringLiteral("/")};
        QFile f(traces.filePath("a.trc"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Four statements for four situations: the first two are equal once case and literals are
        // normalised, the UPDATE touches two tables, and the PL/SQL block cannot be explained.
        f.write(Trace({"SELECT * FROM EMP WHERE EMPNO = 12", "select * from emp where empno = 345",
                       "UPDATE EMP SET SAL = 1 WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT)", "BEGIN P; END;"})
                    .join("\n")
                    .toUtf8());
        f.close();
        // Each explain leaves its plan for the plan query that follows it.
        server.OnMatch("^EXPLAIN PLAN").Answers([this](const zqtest::Call& call) {
            // Recorded before the outcome is decided, so the size of the list also counts
            // statements the server refuses.
            explained << call.sql;
            zqtest::Reply reply;
            if (call.sql.contains("BEGIN")) {
                reply.errorCode = 905;
                reply.errorText = "missing keyword";
            }
            return reply;
        });
        server.On(kPlanQuery).Answers([this](const zqtest::Call&) {
            zqtest::Reply reply;
            // Needs at least one recorded statement, which holds as long as the window asks for a
            // plan only after an EXPLAIN.
            const QString sql = explained.last();
            std::vector<QVariantList> rows;
            // EMP appears twice in this plan, as the target of the UPDATE and as a full scan below
            // it, while DEPT is read by rowid. The expected rows show what becomes of each.
            if (sql.contains("UPDATE"))
                rows = {{0, "UPDATE STATEMENT", "", "", "", 3, 1, "ALL_ROWS"}, {1, "UPDATE", "", "SCOTT", "EMP", 0, 0, ""},
                        {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 1, 1, ""},
                        {2, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "DEPT", 1, 1, ""}};
            else
                rows = {{0, "SELECT STATEMENT", "", "", "", 3, 1, "ALL_ROWS"}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 1, 1, ""}};
            reply.result = zqtest::ResultSet(kPlanColumns, rows);
            return reply;
        });
    }
    void TearDown() override
    {
        // Global options again: the folder they point to goes away with the fixture.
        TrcOption = TTrcOption();
        ObjectWindowTest::TearDown();
    }
    TfrmSQLCRUD* Open()
    {
        // Stays null if construction throws, so the date is set only on a window that exists.
        TfrmSQLCRUD* c = nullptr;
        Guarded([&] { c = new TfrmSQLCRUD(w->Session()); });
        if (c)
            c->dtpFromDate->setDate(QDate::currentDate().addDays(-1));
        return c;
    }
    // Caption first, then the columns: the table name, four mark columns and the SQL, joined with
    // bars. An empty mark shows as two bars in a row.
    static QStringList Rows(TfrmSQLCRUD* c)
    {
        QStringList rows;
        for (int i = 0; i < c->lstCRUD->Count(); ++i)
            rows << (QStringList{c->lstCRUD->Item(i).Caption} + c->lstCRUD->Item(i).SubItems).join("|");
        return rows;
    }

    QTemporaryDir traces;
    QStringList explained;
};

TEST_F(AccessMatrix, ExplainsEachDistinctStatementInsideASavepoint)
{
    TfrmSQLCRUD* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cmbOwner->currentText(), QStringLiteral("SCOTT"));
    // The star entry plus at least EMP and DEPT from the dictionary.
    ASSERT_GE(c->lstTable->count(), 3);
    EXPECT_EQ(c->lstTable->item(0)->text(), QStringLiteral("*"));
    EXPECT_EQ(c->lstTable->item(0)->checkState(), Qt::Checked);
    // Opening the window sends statements of its own; clearing here leaves only those of the
    // refresh in the sequence below.
    server.ClearJournal();
    c->actRefresh->trigger();

    // the two SELECTs differ only in case and literal: explained once
    EXPECT_EQ(explained.size(), 3);
    QStringList sequence;
    // Keeps only the statements around an explain and cuts each to its first two words, so where a
    // rollback goes back to is not compared here.
    for (const QString& s : server.Statements(1))
        if (s.startsWith("SAVEPOINT") || s.startsWith("DELETE FROM PLAN_TABLE") || s.startsWith("EXPLAIN") ||
            s.startsWith("SELECT LEVEL") || s.startsWith("ROLLBACK"))
            sequence << s.section(' ', 0, 1);
    // The third round has no plan query because its EXPLAIN failed, yet its rollback is still
    // sent. The DELETE comes after the savepoint, so the rollback undoes it together with the new
    // plan rows.
    EXPECT_EQ(sequence, (QStringList{"SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "SELECT LEVEL", "ROLLBACK WORK",
                                     "SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "SELECT LEVEL", "ROLLBACK WORK",
                                     "SAVEPOINT SV1", "DELETE FROM", "EXPLAIN PLAN", "ROLLBACK WORK"}));
    QStringList rows = Rows(c);
    rows.sort();
    // Literals become 0, so 12 and 345 fall together and the first spelling is kept. F marks a
    // full scan and the star another kind of read. The UPDATE yields one row per table, and EMP
    // gets only its update mark in spite of the scan. The bar sorts after letters, which puts the
    // row without a table last.
    EXPECT_EQ(rows, (QStringList{"DEPT||*|||UPDATE EMP SET SAL = 0 WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT)",
                                 "EMP||F|||SELECT * FROM EMP WHERE EMPNO = 0",
                                 "EMP|||*||UPDATE EMP SET SAL = 0 WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT)",
                                 "|||||BEGIN P; END;"}));
    for (int i = 0; i < c->lstCRUD->Count(); ++i)
        if (c->lstCRUD->Item(i).Caption.isEmpty()) {
            // The server message travels in the row's data, with code 905 padded to five digits.
            EXPECT_TRUE(c->lstCRUD->Item(i).Data.toString().contains("ORA-00905"));
        }

    const QString target = dir.path() + "/m.xlsx";
    QString proposed;
    {
        DialogResponder r;
        // Answers are used in the order they are queued: the save dialog comes first, then the
        // closing message.
        zqtest::AnswerSaveDialog(r, target, &proposed);
        r.Answer(IDOK);
        c->actExcel->trigger();
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(), "TBLACCESS" + zqOption.ExcelExt.toLower());
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(s.Cell(0, 0), "表名");
    EXPECT_EQ(s.Cell(0, 5), "SQL");
    // Only filled cells count: a marked row has its table, one mark and the SQL, which makes 6 + 9
    // + 1 = 16.
    EXPECT_EQ(s.cells.size(), 6 + 3 * 3 + 1); // the header, three marked rows, the SQL of the unexplained one
}

TEST_F(AccessMatrix, AMissingPlanTableEndsTheRunAfterTheRollback)
{
    // The DELETE runs before the EXPLAIN, so the failure strikes before anything has been
    // explained.
    server.OnMatch("^DELETE FROM PLAN_TABLE").Fails(942, "table or view does not exist");
    TfrmSQLCRUD* c = Open();
    ASSERT_NE(c, nullptr);
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDNO); // the message offers the plan-table script
    c->actRefresh->trigger();
    EXPECT_EQ(r.Asked(0).text, QStringLiteral("PLAN_TABLE不能使用。\r\n执行附加的脚本新建PLAN_TABLE吗？\r\n"
                                             "请在选项画面设置现有的 PLAN_TABLE名称。"));
    EXPECT_TRUE(explained.isEmpty());
    // The count matches whole statements, so this is a bare ROLLBACK WORK that ends the
    // transaction. One instead of three also shows that the remaining statements were not tried.
    EXPECT_EQ(server.Statements(1).count("ROLLBACK WORK"), 1) << "no transaction was open: none stays";
    EXPECT_EQ(c->lstCRUD->Count(), 0);
}

TEST_F(AccessMatrix, NoTableCheckedWarnsAndAChosenSubsetFilters)
{
    TfrmSQLCRUD* c = Open();
    ASSERT_NE(c, nullptr);
    // Unchecking the star leaves no table chosen at all, since the single tables start unchecked.
    c->lstTable->item(0)->setCheckState(Qt::Unchecked);
    {
        DialogResponder r;
        r.Answer(IDOK);
        c->actRefresh->trigger();
        EXPECT_EQ(r.Asked(0).text, QStringLiteral("请选择目标表。"));
    }
    EXPECT_TRUE(explained.isEmpty());
    // Starts at 1 to pass over the star entry, which would bring every table back.
    for (int i = 1; i < c->lstTable->count(); ++i)
        if (c->lstTable->item(i)->text() == "DEPT")
            c->lstTable->item(i)->setCheckState(Qt::Checked);
    // The warned run explained nothing, so the four counted next all belong to this refresh: two
    // SELECTs, the UPDATE and the block.
    c->chkPerseSQL->setChecked(false);
    c->actRefresh->trigger();
    // without normalising the two SELECTs differ in their literals: both explained
    EXPECT_EQ(explained.size(), 4);
    QStringList rows = Rows(c);
    rows.sort();
    // The tables are known only from the plans, so the SELECTs are explained first and their EMP
    // rows dropped afterwards. The block has no table to filter by and stays listed.
    EXPECT_EQ(rows, (QStringList{"DEPT||*|||UPDATE EMP SET SAL = 1 WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT)", "|||||BEGIN P; END;"}));
}

} // namespace
