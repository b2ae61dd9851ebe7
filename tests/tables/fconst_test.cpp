// The constraint editor on the test server, opened through the dispatch table as the object list
// and the new-object button open it: keys with their storage, a check written on several lines, a
// foreign key into another schema with its pairing, drop and add through the preview and the run
// window, the restore after a failing ADD, delete, reload and the scripts.

#include "frames/editorfixture.h"
#include "tables/fconst.h"

#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "frames/fddlpreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <map>

namespace {

// Drives the constraint editor against a scripted server whose dictionary answers come from the
// fixture's rows map and pctFree. SetUp registers the tables and the handlers, a test opens a
// window, works its controls and calls Compile, and the statements the server received are
// compared with the expected DDL. The editor reads the constraint again after a successful run, so
// a test that checks the values read back changes rows or pctFree before compiling. The
// failing-ADD test instead puts handlers of its own over the fixture's. This string gives the
// columns of the constraint query, and each reply row must list its values in the same order.
const char* const kConstColumns =
    "TABLE_NAME VARCHAR2(30), CONSTRAINT_TYPE VARCHAR2(1), SEARCH_CONDITION LONG, R_OWNER VARCHAR2(30), "
    "R_CONSTRAINT_NAME VARCHAR2(30), DELETE_RULE VARCHAR2(9), STATUS VARCHAR2(8)";

// One constraint as the scripted dictionary holds it. The tests fill it by position, so the field
// order matters: eight texts, then the column list. The type is the dictionary's single letter: P,
// U, C or R.
struct ConstRow {
    QString owner, table, type, condition, rOwner, rName, deleteRule, status;
    QStringList columns;
};

// Fixture holding the constraints the server knows. The handlers look them up at the moment of
// each query, so a test can change the server's state while an editor is open.
class ConstEditor : public EditorTest {
protected:
    // Builds two schemas that each have a DEPT table with a key named DEPT_PK but different
    // columns, so a lookup that ignores the owner gives visibly wrong columns.
    void SetUp() override
    {
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
        server.Dictionary()
            .User("HR")
            .Table("DEPT", "DEPT_ID NUMBER, REGION VARCHAR2(10), DNAME VARCHAR2(14)")
            .Index("DEPT_PK", "DEPT", {"DEPT_ID", "REGION"}, true)
            .Index("DEPT_UK", "DEPT", {"DNAME"}, true)
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), SAL NUMBER, DEPTNO NUMBER, LOC VARCHAR2(10)")
            .Table("DEPT", "DEPTNO NUMBER, DNAME VARCHAR2(14)")
            .Index("DEPT_PK", "DEPT", {"DEPTNO"}, true);
        // Constraints of SCOTT are filed under their bare name, those of another owner as
        // OWNER.NAME; Find builds its key by the same rule. Without the prefix the two DEPT_PK
        // entries would collide in the map.
        rows = {{"DEPT_PK", {"SCOTT", "DEPT", "P", "", "", "", "", "ENABLED", {"DEPTNO"}}},
                {"EMP_SAL_CK", {"SCOTT", "EMP", "C", "SAL > 0", "", "", "", "DISABLED", {"SAL"}}},
                {"EMP_DEPT_FK", {"SCOTT", "EMP", "R", "", "HR", "DEPT_PK", "NO ACTION", "ENABLED", {"DEPTNO", "LOC"}}},
                {"HR.DEPT_PK", {"HR", "DEPT", "P", "", "", "", "", "ENABLED", {"DEPT_ID", "REGION"}}},
                {"HR.DEPT_UK", {"HR", "DEPT", "U", "", "", "", "", "ENABLED", {"DNAME"}}}};
        // Answers the query for a constraint's own data. An unknown name gives a result with
        // columns but no rows, not an error, which is how the tests with GONE and NO_SUCH_KEY get
        // their missing constraint.
        server.OnMatch("FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :CONST")
            .Answers([this](const zqtest::Call& call) {
                zqtest::Reply reply;
                reply.result = zqtest::ResultSet(kConstColumns);
                // The values follow kConstColumns. The owner is left out of the row because the
                // query already binds it.
                if (const ConstRow* r = Find(call.binds.value("OWNER").toString(), call.binds.value("CONST").toString()))
                    reply.result->rows.push_back(
                        {r->table, r->type, r->condition, r->rOwner, r->rName, r->deleteRule, r->status});
                return reply;
            });
        // One pattern serves two queries on the same view: the one for the constraint's own
        // columns and the one for the columns of a referenced key. They differ in their binds and
        // in the shape of their rows.
        server.OnMatch("FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            // Only the query for the own columns also filters by table, so that condition tells
            // the two apart.
            const bool own = call.sql.contains("TABLE_NAME = :NAME");
            reply.result = zqtest::ResultSet(own ? "COLUMN_NAME VARCHAR2(30)"
                                                 : "OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30)");
            // In the first query :NAME is the table and :CONST the constraint; in the second :NAME
            // is the constraint itself. Reading the wrong bind would find no row.
            const QString name = call.binds.value(own ? "CONST" : "NAME").toString();
            if (const ConstRow* r = Find(call.binds.value("OWNER").toString(), name))
                for (const QString& c : r->columns)
                    reply.result->rows.push_back(own ? QVariantList{c} : QVariantList{r->owner, r->table, c});
            return reply;
        });
        // Storage of the index behind a key. pctFree is read when the query arrives, so a test
        // that changes it decides what the next read shows.
        server.OnMatch("^SELECT PCT_FREE, INI_TRANS").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kKeyIndexColumns);
            // Find does not look at the type, so a check constraint would get a storage row here
            // too. That GetStorageScript writes nothing for EMP_SAL_CK is therefore not owed to an
            // empty reply.
            if (Find(call.binds.value("OWNER").toString(), call.binds.value("NAME").toString()))
                reply.result->rows.push_back({pctFree, 2, 255, "USERS", 65536, 1048576, 1, 2147483645, QVariant(), 1,
                                              1, "DEFAULT", "YES", QVariant()});
            return reply;
        });
        // Called last, so that the dictionary and the handlers are in place before the base
        // fixture's own setup runs.
        EditorTest::SetUp();
    }
    // Looks a constraint up as the server would, by owner and name; null when there is none. The
    // pointer leads into the map and stays good while that entry exists.
    const ConstRow* Find(const QString& owner, const QString& name) const
    {
        // ("SCOTT", "DEPT_PK") looks for "DEPT_PK", ("HR", "DEPT_PK") for "HR.DEPT_PK".
        auto it = rows.find(owner == "SCOTT" ? name : owner + "." + name);
        // The owner is compared as well, because a SCOTT lookup for the literal name "HR.DEPT_PK"
        // would otherwise hit HR's entry.
        return it == rows.end() || it->second.owner != owner ? nullptr : &it->second;
    }
    // Opens the editor for a constraint of SCOTT. The result is null when its window was already
    // open, so a test that needs the window checks the pointer first.
    TfrmConst* Const(const QString& name) { return Open<TfrmConst>(66, "SCOTT", name); }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    // Compiles and returns what ran. The journal is emptied first, so statements from an earlier
    // compile in the same test do not count.
    QStringList CompileRan(TfrmConst* e)
    {
        server.ClearJournal();
        e->Compile();
        return Ran();
    }
    // The cells of one column from row 1 on, as row 0 is the heading. A grid without a key still
    // has one blank row, so it gives a list with one empty text, not an empty list.
    static QStringList Column(const TzqStringGrid* grid, int col)
    {
        QStringList cells;
        for (int row = 1; row < grid->RowCount(); ++row)
            cells << grid->Cells(col, row);
        return cells;
    }
    // Types into a box and leaves it. Setting the text does not emit editingFinished, which Qt
    // sends on Return or on loss of focus, so the signal is sent by hand. The box must be
    // editable, or it has no line edit.
    static void Leave(TzqComboBox* box, const QString& text)
    {
        box->setEditText(text);
        emit box->lineEdit()->editingFinished();
    }

    // What the server knows now, by the key Find builds. Tests add or change entries to stand for
    // the effect of the DDL they are about to run.
    std::map<QString, ConstRow> rows;
    // The PCTFREE the storage query reports.
    int pctFree = 10;
};

// Changing a key means dropping it and adding it again, so the test checks both statements, their
// order, and that the preview showed them before they ran.
TEST_F(ConstEditor, PrimaryKeyWithItsStorageDroppedAndAddedThroughThePreview)
{
    TfrmConst* pk = Const("DEPT_PK");
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->windowTitle(), "CONSTRAINT - SCOTT.DEPT_PK @ ORCL");
    EXPECT_EQ(pk->cmbConstType->currentText(), "PRIMARY KEY");
    EXPECT_EQ(pk->pagType->currentWidget(), pk->tabPrimary);
    EXPECT_TRUE(pk->tabPrimary->isAncestorOf(pk->lstIdxCol));
    EXPECT_EQ(pk->cmbTableName->currentText(), "DEPT");
    EXPECT_EQ(Items(pk->lstIdxCol), QStringList({"DEPTNO"}));
    EXPECT_EQ(Items(pk->lstTabCol), QStringList({"DEPTNO", "DNAME"}));
    EXPECT_TRUE(pk->pagObject->isTabVisible(pk->pagObject->indexOf(pk->tabStorage)));
    EXPECT_EQ(pk->pagObject->indexOf(pk->tabSource), -1) << "no source page";
    EXPECT_EQ(pk->fraStorage->txtPctFree->text(), "10");
    EXPECT_FALSE(pk->pnlName->isEnabled());
    EXPECT_FALSE(pk->pnlObj->isEnabled());
    EXPECT_FALSE(pk->Modified());
    EXPECT_FALSE(pk->actCompile->isEnabled());

    // A second open brings the window forward.
    const int windows = Windows();
    // Null means that no new window was made; the unchanged count confirms it.
    EXPECT_EQ(Const("DEPT_PK"), nullptr);
    EXPECT_EQ(Windows(), windows);

    // The first option brings USING INDEX and the storage into the statement, the second brings up
    // the preview that the responder below answers.
    zqOption.ShowStorageSource = true;
    zqOption.ShowDDL = true;
    pk->fraStorage->txtPctFree->setText("20");
    // The key was ENABLED, so one click clears the box and the ADD must end in DISABLE.
    pk->chkEnabled->click();
    ASSERT_TRUE(pk->actCompile->isEnabled());
    // Set after the editor has loaded 10 and before it compiles: the reload after the run then
    // finds 20. Left at 10, the last check would see the old value come back.
    pctFree = 20;
    QString previewed;
    DialogResponder r;
    // Runs while Compile waits in the preview. The text is copied out before accept, since the
    // dialog is gone by the time the checks below are made.
    r.AnswerWith([&](QDialog& d) {
        auto* preview = qobject_cast<TfrmDDLPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        previewed = preview->txtLog->text();
        preview->accept();
    });
    const QStringList ran = CompileRan(pk);
    ASSERT_EQ(ran.size(), 2);
    EXPECT_EQ(ran[0], "ALTER TABLE SCOTT.DEPT DROP CONSTRAINT DEPT_PK");
    EXPECT_TRUE(ran[1].startsWith("ALTER TABLE SCOTT.DEPT ADD CONSTRAINT DEPT_PK\nPRIMARY KEY (DEPTNO)\nUSING INDEX\n"))
        << ran[1].toStdString();
    EXPECT_TRUE(ran[1].contains("PCTFREE 20")) << ran[1].toStdString();
    EXPECT_TRUE(ran[1].endsWith("\nDISABLE")) << ran[1].toStdString();
    EXPECT_TRUE(previewed.startsWith("ALTER TABLE SCOTT.DEPT DROP CONSTRAINT DEPT_PK")) << previewed.toStdString();
    EXPECT_FALSE(pk->Modified());
    EXPECT_EQ(pk->fraStorage->txtPctFree->text(), "20") << "read again after the run";
}

TEST_F(ConstEditor, GetScriptAndGetStorageScript)
{
    TfrmConst* pk = Const("DEPT_PK");
    ASSERT_NE(pk, nullptr);
    const int windows = Windows();
    // Script output: the ADD statement only, storage by the script options.
    ScriptOption.Pct = ScriptOption.Trn = ScriptOption.TBS = ScriptOption.Storage = ScriptOption.CacheLog = false;
    zqOption.ShowStorageSource = true; // no matter in script output
    // A script differs from what the editor runs: lines end in CR LF, a line with a slash closes
    // the statement, and no DROP comes before the ADD.
    EXPECT_EQ(Script(66, "SCOTT", "DEPT_PK"),
              "ALTER TABLE SCOTT.DEPT ADD CONSTRAINT DEPT_PK\r\nPRIMARY KEY (DEPTNO)\r\nENABLE\r\n/\r\n");
    EXPECT_EQ(Script(66, "SCOTT", "EMP_SAL_CK"), "ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_SAL_CK\r\nCHECK (SAL > 0)\r\nDISABLE\r\n/\r\n");
    // An unknown constraint gives an empty script, not an error.
    EXPECT_EQ(Script(66, "SCOTT", "GONE"), "");
    // Switching on this one option is enough to bring USING INDEX back, with the 10 the storage
    // query reports.
    ScriptOption.Pct = true;
    EXPECT_TRUE(Script(66, "SCOTT", "DEPT_PK").contains("\r\nUSING INDEX\r\nPCTFREE 10"));

    // The storage lines for the table's CREATE script, written as the asking window writes.
    zqOption.ShowStorageSource = false;
    QStringList lines;
    TfrmConst::GetStorageScript(pk, "SCOTT", "DEPT_PK", lines);
    EXPECT_EQ(lines, QStringList()) << "a window without ShowStorageSource writes no USING INDEX";
    zqOption.ShowStorageSource = true;
    TfrmConst::GetStorageScript(pk, "SCOTT", "DEPT_PK", lines);
    ASSERT_GE(lines.size(), 2);
    // Each line is indented by eight spaces to stand inside a CREATE TABLE text, and the last one
    // carries the key's status.
    EXPECT_TRUE(lines.first().startsWith("        PCTFREE 10")) << lines.first().toStdString();
    EXPECT_EQ(lines.last(), "        ENABLE");
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("        ")) << line.toStdString();
    QStringList none;
    // Both calls share one list, so a line written for either the check or the unknown name would
    // show.
    TfrmConst::GetStorageScript(pk, "SCOTT", "EMP_SAL_CK", none);
    TfrmConst::GetStorageScript(pk, "SCOTT", "GONE", none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(Windows(), windows) << "no window was left behind";
}

TEST_F(ConstEditor, NewUniqueKeyFromTheButton)
{
    Logon();
    main->btnNewClick(66);
    auto* e = dynamic_cast<TfrmConst*>(main->ChildWindows().last());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "CONSTRAINT - 新建");
    EXPECT_TRUE(e->pnlName->isEnabled());
    EXPECT_TRUE(e->pnlObj->isEnabled());
    EXPECT_FALSE(e->actDelete->isEnabled());
    EXPECT_EQ(e->cmbRefSchema->currentText(), "SCOTT");
    EXPECT_EQ(e->pagType->currentWidget(), e->tabPrimary);
    {
        // Each Compile stops at the first thing missing, shows one message and throws EAbort. The
        // checks come in the order table, name, columns, and the test fills in one item between
        // the attempts.
        DialogResponder r;
        r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
        EXPECT_THROW(e->Compile(), EAbort);
        Leave(e->cmbTableName, "EMP");
        EXPECT_THROW(e->Compile(), EAbort);
        e->txtName->setText("EMP_UK");
        EXPECT_THROW(e->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "请设置表。");
        EXPECT_EQ(r.Asked(1).text, "请输入名称。");
        EXPECT_EQ(r.Asked(2).text, "请指定列。");
    }
    EXPECT_EQ(Items(e->lstTabCol), QStringList({"EMPNO", "ENAME", "SAL", "DEPTNO", "LOC"}));

    // The kind box moves the key lists to the unique sheet and reads the key's stored columns.
    e->cmbConstType->setCurrentIndex(1);
    // Index 1 is the unique kind. EMP_UK is not stored yet, so reading its columns leaves the list
    // empty.
    e->cmbConstTypeChange();
    EXPECT_EQ(e->pagType->currentWidget(), e->tabUnique);
    EXPECT_TRUE(e->tabUnique->isAncestorOf(e->lstIdxCol));
    EXPECT_TRUE(e->lstIdxCol->count() == 0);
    e->lstTabCol->item(1)->setSelected(true);
    e->btnInsClick();
    e->btnInsAllClick();
    // ENAME was put in first by itself; the second button then adds the rest in table order and
    // skips ENAME because it is already there.
    EXPECT_EQ(Items(e->lstIdxCol), QStringList({"ENAME", "EMPNO", "SAL", "DEPTNO", "LOC"})) << "each column once";
    // Items 1 and 3 are EMPNO and DEPTNO, which leaves ENAME, SAL, LOC. Item 2 is then LOC,
    // removed with the Delete key, and ENAME and SAL remain.
    e->lstIdxCol->item(1)->setSelected(true);
    e->lstIdxCol->item(3)->setSelected(true);
    e->btnDelClick();
    e->lstIdxCol->clearSelection();
    e->lstIdxCol->item(2)->setSelected(true);
    e->lstIdxCol->setFocus();
    QTest::keyClick(e->lstIdxCol, Qt::Key_Delete);
    EXPECT_EQ(Items(e->lstIdxCol), QStringList({"ENAME", "SAL"}));
    // Going to a kind without an index hides the storage page. Coming back shows it again but
    // reads the key anew, so the columns chosen so far are lost and have to be picked again below.
    e->cmbConstType->setCurrentIndex(3);
    e->cmbConstTypeChange();
    EXPECT_FALSE(e->pagObject->isTabVisible(e->pagObject->indexOf(e->tabStorage)));
    e->cmbConstType->setCurrentIndex(1);
    e->cmbConstTypeChange();
    EXPECT_TRUE(e->pagObject->isTabVisible(e->pagObject->indexOf(e->tabStorage)));
    EXPECT_TRUE(e->lstIdxCol->count() == 0) << "the kind change read the stored key again";
    e->btnInsAllClick();
    e->btnDelAllClick();
    e->lstTabCol->clearSelection();
    e->lstTabCol->item(1)->setSelected(true);
    e->btnInsClick();

    // A new key gets its storage like an existing one.
    zqOption.ShowStorageSource = true;
    // Must be there before the compile: afterwards the editor loads EMP_UK by name as an existing
    // constraint, and without this entry the server would not know it.
    rows["EMP_UK"] = {"SCOTT", "EMP", "U", "", "", "", "", "ENABLED", {"ENAME"}};
    const QStringList ran = CompileRan(e);
    // A new constraint has nothing to drop, so the ADD is the only statement.
    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran[0].startsWith("ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_UK\nUNIQUE (ENAME)\nUSING INDEX\n"))
        << ran[0].toStdString();
    EXPECT_TRUE(ran[0].endsWith("\nENABLE"));
    EXPECT_FALSE(e->IsNew());
    EXPECT_EQ(e->windowTitle(), "CONSTRAINT - SCOTT.EMP_UK @ ORCL");
    EXPECT_FALSE(e->pnlObj->isEnabled());
}

TEST_F(ConstEditor, CheckWrittenOnSeveralLinesGoesOnOne)
{
    TfrmConst* ck = Const("EMP_SAL_CK");
    ASSERT_NE(ck, nullptr);
    EXPECT_EQ(ck->pagType->currentWidget(), ck->tabCheck);
    EXPECT_EQ(ck->txtCheck->text(), "SAL > 0");
    EXPECT_FALSE(ck->chkEnabled->isChecked());
    EXPECT_FALSE(ck->pagObject->isTabVisible(ck->pagObject->indexOf(ck->tabStorage)));
    ck->txtCheck->setText("SAL > 0\nAND SAL < 10000");
    ck->chkEnabled->click();
    // The condition as the server would hold it after the run, with the line break turned into a
    // space. The text box shows this form once the editor has read it again.
    rows["EMP_SAL_CK"].condition = "SAL > 0 AND SAL < 10000";
    EXPECT_EQ(CompileRan(ck), QStringList({"ALTER TABLE SCOTT.EMP DROP CONSTRAINT EMP_SAL_CK",
                                           "ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_SAL_CK\nCHECK (SAL > 0 AND SAL < "
                                           "10000)\nENABLE"}));
    EXPECT_EQ(ck->txtCheck->text(), "SAL > 0 AND SAL < 10000");
}

TEST_F(ConstEditor, ForeignKeyIntoAnotherSchemaWithItsPairing)
{
    TfrmConst* fk = Const("EMP_DEPT_FK");
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->pagType->currentWidget(), fk->tabForeign);
    EXPECT_FALSE(fk->pagObject->isTabVisible(fk->pagObject->indexOf(fk->tabStorage)));
    EXPECT_EQ(fk->cmbRefSchema->currentText(), "HR");
    EXPECT_EQ(fk->cmbRefTable->currentText(), "DEPT");
    EXPECT_EQ(fk->cmbRefIndex->currentText(), "DEPT_PK");
    EXPECT_EQ(fk->grpDeleteAction->checkedId(), 2) << "NO ACTION";
    TzqStringGrid* grid = fk->grdForeign;
    // The rows pair by position: the referenced column on the left, the table's own on the right.
    // DEPT_ID goes with DEPTNO and REGION with LOC. SCOTT's own DEPT_PK would have given the
    // single row DEPTNO.
    EXPECT_EQ(Column(grid, 0), QStringList({"DEPT_ID", "REGION"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"DEPTNO", "LOC"}));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);

    // Column 0 is never edited; column 1 offers the table's columns where a referenced one stands.
    grid->FocusCell(0, 1);
    // Whether the grid can be edited is set anew for each cell that gets the focus, so the option
    // is checked after each move.
    EXPECT_FALSE(grid->Options() & goEditing);
    grid->FocusCell(1, 2);
    EXPECT_TRUE(grid->Options() & goEditing);
    EXPECT_EQ(grid->EditStyles(1), geDropList);
    QStringList picks;
    emit grid->OnGetPickListitems(1, 2, picks);
    EXPECT_EQ(picks, QStringList({"EMPNO", "ENAME", "SAL", "DEPTNO", "LOC"}));
    // Replaces LOC as the partner of REGION. The edit must survive leaving the table box below and
    // arrive in the statement.
    grid->SetEditText(1, 2, "ENAME");
    EXPECT_TRUE(fk->Modified());

    // Leaving a box with the same key keeps the pairing; the delete rule is written.
    Leave(fk->cmbRefTable, "DEPT");
    EXPECT_EQ(Column(grid, 1), QStringList({"DEPTNO", "ENAME"}));
    // Button 1 stands for SET NULL, as the statement below shows; the constraint was loaded with
    // button 2, NO ACTION.
    fk->grpDeleteAction->button(1)->click();
    const QStringList ran = CompileRan(fk);
    ASSERT_EQ(ran.size(), 2);
    // The order of both column lists comes from the grid's rows, so DEPTNO stays opposite DEPT_ID
    // and ENAME opposite REGION.
    EXPECT_EQ(ran[1], "ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_DEPT_FK\nFOREIGN KEY (DEPTNO, ENAME) REFERENCES "
                      "HR.DEPT(DEPT_ID, REGION) ON DELETE SET NULL\nENABLE");
}

TEST_F(ConstEditor, NewForeignKeyPicksItsReferencedKey)
{
    // Opened with a table, as the table editor opens a new one: its columns at once.
    auto* preset = new TfrmConst(Logon()->Session(), "SCOTT", "", "EMP");
    EXPECT_EQ(Items(preset->lstTabCol).size(), 5);
    EXPECT_EQ(preset->cmbTableName->currentText(), "EMP");
    preset->close();

    main->btnNewClick(66);
    auto* fk = dynamic_cast<TfrmConst*>(main->ChildWindows().last());
    ASSERT_NE(fk, nullptr);
    Leave(fk->cmbTableName, "EMP");
    fk->cmbConstType->setCurrentIndex(2);
    fk->cmbConstTypeChange();
    fk->txtName->setText("EMP_DEPT_FK2");
    DialogResponder r;
    // One answer for each of the three attempts below. They stop at the schema, then the table,
    // then the key, and one box is filled in between them.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    // Clears the schema a new window starts with; otherwise the first message could not appear.
    Leave(fk->cmbRefSchema, "");
    EXPECT_THROW(fk->Compile(), EAbort);
    Leave(fk->cmbRefSchema, "HR");
    EXPECT_THROW(fk->Compile(), EAbort);
    Leave(fk->cmbRefTable, "DEPT");
    EXPECT_THROW(fk->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请设置SCHEMA。");
    EXPECT_EQ(r.Asked(1).text, "请设置母表。");
    EXPECT_EQ(r.Asked(2).text, "请设置索引。");
    EXPECT_EQ(Column(fk->grdForeign, 0), QStringList({""})) << "no key yet, no rows";

    Leave(fk->cmbRefIndex, "DEPT_UK");
    EXPECT_EQ(Column(fk->grdForeign, 0), QStringList({"DNAME"}));
    EXPECT_EQ(Column(fk->grdForeign, 1), QStringList({""}));
    // Paired on purpose before the key changes, so that the next checks can tell a cleared pairing
    // from one that was never made.
    fk->grdForeign->SetEditText(1, 1, "ENAME");
    // Another key replaces the rows and the pairing.
    Leave(fk->cmbRefIndex, "DEPT_PK");
    EXPECT_EQ(Column(fk->grdForeign, 0), QStringList({"DEPT_ID", "REGION"}));
    EXPECT_EQ(Column(fk->grdForeign, 1), QStringList({"", ""}));
    // A key that cannot be read leaves one empty row.
    Leave(fk->cmbRefIndex, "NO_SUCH_KEY");
    // The heading and one blank row.
    EXPECT_EQ(fk->grdForeign->RowCount(), 2);
    EXPECT_EQ(Column(fk->grdForeign, 0), QStringList({""}));
    fk->grdForeign->FocusCell(1, 1);
    EXPECT_FALSE(fk->grdForeign->Options() & goEditing) << "no referenced column, no pairing";

    // Choosing the key again builds its rows anew, so the pairing has to be entered once more.
    Leave(fk->cmbRefIndex, "DEPT_UK");
    fk->grdForeign->SetEditText(1, 1, "ENAME");
    // CASCADE because the test leaves the delete rule alone and the new window's statement says ON
    // DELETE CASCADE.
    rows["EMP_DEPT_FK2"] = {"SCOTT", "EMP", "R", "", "HR", "DEPT_UK", "CASCADE", "ENABLED", {"ENAME"}};
    EXPECT_EQ(CompileRan(fk), QStringList({"ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_DEPT_FK2\nFOREIGN KEY (ENAME) "
                                           "REFERENCES HR.DEPT(DNAME) ON DELETE CASCADE\nENABLE"}));
    EXPECT_EQ(Column(fk->grdForeign, 1), QStringList({"ENAME"})) << "read again";
}

// Follows a compile whose DROP succeeds and whose ADD fails. The editor must put the old
// definition back on the server yet keep the user's changes on screen; the second half makes the
// restore fail as well.
TEST_F(ConstEditor, FailingAddAfterTheDropPutsTheConstraintBack)
{
    // Keeps USING INDEX out, so that the restoring ADD can be compared as a whole.
    zqOption.ShowStorageSource = false;
    TfrmConst* pk = Const("DEPT_PK");
    ASSERT_NE(pk, nullptr);
    // Adds DNAME to the key. That column marks the new definition, while the old one names only
    // DEPTNO.
    pk->btnInsAllClick();
    ASSERT_EQ(Items(pk->lstIdxCol), QStringList({"DEPTNO", "DNAME"}));
    // The server's state in one flag: the DROP sets it, an ADD that succeeds clears it, and the
    // constraint query below finds no row while it is set.
    std::atomic<bool> gone{false};
    server.OnMatch("DROP CONSTRAINT DEPT_PK").Answers([&](const zqtest::Call&) {
        gone = true;
        return zqtest::Reply();
    });
    // Takes the place of the fixture's handler for the same query, whose answer comes from rows
    // and would go on reporting the constraint after the DROP.
    server.OnMatch("FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :CONST")
        .Answers([&](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kConstColumns);
            if (!gone)
                reply.result->rows.push_back({"DEPT", "P", "", "", "", "", "ENABLED"});
            return reply;
        });
    server.OnMatch("^ALTER TABLE SCOTT.DEPT ADD").Answers([&](const zqtest::Call& call) {
        zqtest::Reply reply;
        // Refuses just the new definition. The restoring ADD lacks DNAME, so it succeeds and
        // clears the flag.
        if (call.sql.contains("DNAME")) {
            reply.errorCode = 1449;
            reply.errorText = "column contains NULL values; cannot alter to NOT NULL";
        } else {
            gone = false;
        }
        return reply;
    });
    bool locked = false;
    // Called when the run window has stopped at the error. The box is looked at before the window
    // closes; closing it lets Compile go on to the restore.
    WhenStopped([&](TfrmDDLExec* w) {
        locked = w->chkErrorStop->isChecked() && !w->chkErrorStop->isEnabled();
        w->close();
    });
    DialogResponder r;
    // Yes to the question, OK to the message that tells the outcome, which is why the outcome is
    // at index 1.
    r.Answer(IDYES).Answer(IDOK);
    const QStringList ran = CompileRan(pk);
    EXPECT_TRUE(locked) << "stop on error is locked for the run";
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0], "ALTER TABLE SCOTT.DEPT DROP CONSTRAINT DEPT_PK");
    EXPECT_TRUE(ran[1].contains("PRIMARY KEY (DEPTNO, DNAME)"));
    // Written from the definition as it was stored, not from the lists in the window, which still
    // hold DNAME.
    EXPECT_EQ(ran[2], "ALTER TABLE SCOTT.DEPT ADD CONSTRAINT DEPT_PK\nPRIMARY KEY (DEPTNO)\nENABLE");
    EXPECT_FALSE(gone);
    EXPECT_EQ(r.Asked(1).text, "新的定义未能添加，约束已按原来的定义恢复。");
    EXPECT_TRUE(pk->Modified()) << "the user's values stay";
    EXPECT_EQ(Items(pk->lstIdxCol), QStringList({"DEPTNO", "DNAME"}));

    // The restore fails too: the user is told plainly.
    server.OnMatch("^ALTER TABLE SCOTT.DEPT ADD").Fails(2260, "table can have only one primary key");
    WhenStopped([](TfrmDDLExec* w) { w->close(); });
    DialogResponder r2;
    r2.Answer(IDYES).Answer(IDOK);
    CompileRan(pk);
    // The first restore had cleared the flag. This run's DROP sets it again and no ADD succeeds,
    // so the constraint stays gone.
    EXPECT_TRUE(gone);
    EXPECT_TRUE(r2.Asked(1).text.startsWith("约束已被删除，按原来的定义恢复失败。")) << r2.Asked(1).text.toStdString();
    EXPECT_TRUE(r2.Asked(1).text.contains("ORA-02260"));
    // The mask keeps the icon bits of the message box flags, so the buttons asked for do not
    // affect the comparison.
    EXPECT_EQ(r2.Asked(1).flags & 0xF0, MB_ICONERROR);
}

TEST_F(ConstEditor, ReloadQuestionAndDelete)
{
    TfrmConst* pk = Const("DEPT_PK");
    ASSERT_NE(pk, nullptr);
    // An unsaved change, without which the refresh would have nothing to ask about.
    pk->btnDelAllClick();
    {
        DialogResponder r;
        // No leaves the emptied list as it is; Yes on the second refresh reads the key again and
        // DEPTNO returns.
        r.Answer(IDNO).Answer(IDYES);
        pk->actRefresh->trigger();
        EXPECT_TRUE(pk->lstIdxCol->count() == 0);
        pk->actRefresh->trigger();
        EXPECT_EQ(r.Asked(0).text, "取消所有的变更？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO) << "Return keeps the changes";
        EXPECT_EQ(Items(pk->lstIdxCol), QStringList({"DEPTNO"}));
    }
    const int windows = Windows();
    server.ClearJournal();
    DialogResponder r;
    // Yes to the question, OK to the message after it.
    r.Answer(IDYES).Answer(IDOK);
    pk->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    EXPECT_EQ(Ran(), QStringList({"ALTER TABLE SCOTT.DEPT DROP CONSTRAINT DEPT_PK"}));
    // The editor closes itself once the constraint is dropped, so pk is not used after this point.
    EXPECT_EQ(Windows(), windows - 1);
}

} // namespace
