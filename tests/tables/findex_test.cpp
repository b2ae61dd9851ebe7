// The index editor on the test server, opened through the dispatch table as the object list and
// the new-object buttons open it: loading each kind, the table boxes and column lists, compiling
// (nothing, ALTER, DROP and CREATE, cancelled, stopped), deleting, saving, printing and script output.

#include "frames/editorfixture.h"
#include "tables/findex.h"

#include "support/pagetext.h"

#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {

// Lists the result columns in the order in which the SetUp answer fills a row: 20 names here, 20
// values there. The values are matched by position, so a column added or moved here needs the same
// change in the push_back.
const char* const kIndexColumns =
    "UNIQUENESS VARCHAR2(9), TABLE_TYPE VARCHAR2(11), INDEX_TYPE VARCHAR2(27), TABLE_OWNER VARCHAR2(30), "
    "TABLE_NAME VARCHAR2(30), PCT_FREE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
    "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
    "FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), DURATION VARCHAR2(15), "
    "VISIBILITY VARCHAR2(9)";

// Holds just the values that differ from one test index to the next; the owner, storage numbers
// and tablespace are fixed in the answer. The rows are brace-initialised, so the order of these
// members is part of the test data.
struct IndexRow {
    QString uniqueness, tableType, indexType, table, visibility;
};

// Feeds the editor from two sources that have to agree: the server's dictionary gives tables and
// column lists, and the rows map gives each index's attributes. A test that wants a new index to
// be readable after its CREATE adds it to both, as done for DEPT_IX and KB_IX.
class IndexEditor : public EditorTest {
protected:
    // Everything is registered before the base SetUp at the end, so whatever that step asks the
    // server already finds its answers.
    void SetUp() override
    {
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
        // SYS_NC00005$ is not among EMP's four columns. It plays the hidden column behind a
        // function-based index, and the expression answer below supplies its text.
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), JOB VARCHAR2(9), SAL NUMBER")
            .Table("DEPT", "DEPTNO NUMBER, DNAME VARCHAR2(14)")
            .Index("EMP_IX", "EMP", {"ENAME", "JOB"})
            .Index("EMP_BM", "EMP", {"JOB"})
            .Index("EMP_REV", "EMP", {"EMPNO"}, true)
            .Index("EMP_FX", "EMP", {"SYS_NC00005$", "ENAME"})
            .Index("EMP_DX", "EMP", {"ENAME"})
            .Cluster("EMP_CL", "DEPTNO NUMBER")
            .Index("EMP_CL_IX", "EMP_CL", {"DEPTNO"});
        // Each entry picks one loading path: BITMAP, the /REV ending, FUNCTION-BASED, DOMAIN and
        // CLUSTER. EMP_DX is the one invisible index, so an unchecked visibility box can be told
        // from the usual state.
        rows = {{"EMP_IX", {"NONUNIQUE", "TABLE", "NORMAL", "EMP", "VISIBLE"}},
                {"EMP_BM", {"NONUNIQUE", "TABLE", "BITMAP", "EMP", "VISIBLE"}},
                {"EMP_REV", {"UNIQUE", "TABLE", "NORMAL/REV", "EMP", "VISIBLE"}},
                {"EMP_FX", {"NONUNIQUE", "TABLE", "FUNCTION-BASED NORMAL", "EMP", "VISIBLE"}},
                {"EMP_DX", {"NONUNIQUE", "TABLE", "DOMAIN", "EMP", "INVISIBLE"}},
                {"EMP_CL_IX", {"NONUNIQUE", "CLUSTER", "CLUSTER", "EMP_CL", "VISIBLE"}}};
        // The map is searched when the query arrives, not when the answer is registered, so a test
        // can alter rows midway and the next read sees it. An unknown name or an owner other than
        // SCOTT gives the columns with no row, which is how a missing index looks, rather than an
        // error.
        server.OnMatch("^SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kIndexColumns);
            const auto it = rows.find(call.binds.value("NAME").toString());
            if (call.binds.value("OWNER") == "SCOTT" && it != rows.end()) {
                const IndexRow& r = it->second;
                reply.result->rows.push_back({r.uniqueness, r.tableType, r.indexType, "SCOTT", r.table, 10, 2, 255,
                                              "USERS", 65536, 1048576, 1, 2147483645, QVariant(), 1, 1, "DEFAULT",
                                              "YES", QVariant(), r.visibility});
            }
            return reply;
        });
        // One column has an expression. For others, such as ENAME in EMP_FX, the result is empty
        // and the editor has to fall back on the column's own name.
        server.OnMatch("FROM ALL_IND_EXPRESSIONS").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("COLUMN_EXPRESSION LONG, DESCEND VARCHAR2(4)");
            if (call.binds.value("COLUMN_NAME") == "SYS_NC00005$")
                reply.result->rows.push_back({"UPPER(\"ENAME\")", "DESC"});
            return reply;
        });
        EditorTest::SetUp();
    }
    // Null means that no new window came up. That covers a failed load as well as an index whose
    // window was already open, so tests expecting null also check the window count or the message.
    // Code 46 opens an index, 74 a partition given as INDEX.PARTITION.
    TfrmIndex* Index(const QString& name, TOpenMode mode = omDefine, int code = 46)
    {
        return Open<TfrmIndex>(code, "SCOTT", name, mode);
    }
    // Keeps the list's order, so comparisons also check column order, which matters in an index.
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    // Compiles, and drops what the run asked for.
    QStringList CompileRan(TfrmIndex* e)
    {
        // Emptied first so that the returned list holds this compile's statements alone, even when
        // a test compiles the same window several times.
        server.ClearJournal();
        e->Compile();
        return Ran();
    }

    // Stands for what the server would report. Running DDL does not update it, so a test sets the
    // expected outcome here before compiling, because the editor reads the index again after a
    // successful run.
    std::map<QString, IndexRow> rows;
};

TEST_F(IndexEditor, LoadsEachKindOfIndex)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->windowTitle(), "INDEX - SCOTT.EMP_IX @ ORCL");
    EXPECT_EQ(ix->TaskCaption(), "EMP_IX");
    EXPECT_EQ(ix->cmbIndexType->currentText(), "表索引");
    EXPECT_EQ(ix->cmbTableName->currentText(), "EMP");
    EXPECT_EQ(Items(ix->lstIdxCol), QStringList({"ENAME", "JOB"}));
    // Columns already in the index stay in the table's list, in table order.
    EXPECT_EQ(Items(ix->lstTabCol), QStringList({"EMPNO", "ENAME", "JOB", "SAL"}));
    EXPECT_EQ(ix->fraStorage->txtPctFree->text(), "10");
    EXPECT_TRUE(ix->chkVisibility->isChecked());
    EXPECT_FALSE(ix->chkVisibility->isHidden());
    // Filling the boxes while loading must not count as an edit, otherwise compile would be
    // enabled on an untouched index.
    EXPECT_FALSE(ix->Modified());
    EXPECT_FALSE(ix->actCompile->isEnabled());
    EXPECT_TRUE(ix->actSave->isEnabled());
    EXPECT_TRUE(ix->actPrint->isEnabled()) << "the definition prints";

    TfrmIndex* bm = Index("EMP_BM");
    ASSERT_NE(bm, nullptr);
    EXPECT_TRUE(bm->chkBitmap->isChecked());
    EXPECT_FALSE(bm->chkUnique->isChecked());
    // Clicks near the left edge, on the box itself, because a check box reacts only on its mark
    // and label and the widget's centre may lie beyond them.
    QTest::mouseClick(bm->chkUnique, Qt::LeftButton, {}, QPoint(4, bm->chkUnique->height() / 2));
    EXPECT_TRUE(bm->chkUnique->isChecked());
    EXPECT_FALSE(bm->chkBitmap->isChecked()) << "UNIQUE and BITMAP exclude each other";
    EXPECT_TRUE(bm->Modified());

    TfrmIndex* rev = Index("EMP_REV");
    ASSERT_NE(rev, nullptr);
    EXPECT_TRUE(rev->chkReverse->isChecked());
    EXPECT_TRUE(rev->chkUnique->isChecked());

    TfrmIndex* fx = Index("EMP_FX");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->cmbIndexType->currentText(), "函数索引");
    EXPECT_EQ(fx->pagIndexType->currentWidget(), fx->tabFunc);
    // One line for each index column: SYS_NC00005$ becomes its expression plus DESC, while ENAME,
    // having no expression row, becomes its quoted name.
    EXPECT_EQ(fx->txtFunc->text(), "UPPER(\"ENAME\") DESC\n\"ENAME\"");

    TfrmIndex* dx = Index("EMP_DX");
    ASSERT_NE(dx, nullptr);
    // A DOMAIN index shares the function page, so its plain column appears there as a quoted name
    // instead of in the column list.
    EXPECT_EQ(dx->cmbIndexType->currentText(), "函数索引");
    EXPECT_EQ(dx->txtFunc->text(), "\"ENAME\"");
    EXPECT_FALSE(dx->chkVisibility->isChecked());

    TfrmIndex* cl = Index("EMP_CL_IX");
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->cmbIndexType->currentText(), "聚簇索引");
    EXPECT_EQ(cl->lblTableName->text(), "CLUSTER");
    EXPECT_FALSE(cl->chkUnique->isEnabled());
    EXPECT_FALSE(cl->chkBitmap->isEnabled());
    EXPECT_FALSE(cl->chkReverse->isEnabled());
    // Script output ends its lines with CR LF, unlike the editor's source text with LF. Taking
    // sections 0 to 1 compares the first two lines and leaves out the clauses after them.
    EXPECT_EQ(Script(46, "SCOTT", "EMP_CL_IX").section("\r\n", 0, 1), "CREATE INDEX SCOTT.EMP_CL_IX\r\nON CLUSTER SCOTT.EMP_CL");
}

TEST_F(IndexEditor, OneWindowPerIndexAndNoneForAMissingOne)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    // Taken as the baseline: none of the opens up to the missing index may change it.
    const int windows = Windows();
    // A partition of the index opens the index: here its open window comes forward.
    EXPECT_EQ(Index("EMP_IX.P1", omDefine, 74), nullptr);
    EXPECT_EQ(Index("EMP_IX"), nullptr);
    EXPECT_EQ(Windows(), windows);
    // Tells a window brought forward apart from an open that did nothing, since both return null.
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), ix);

    // Dropped meanwhile: the message and no window.
    rows.erase("EMP_BM");
    // Has to exist before the open, whose message box would otherwise wait for a user.
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(Index("EMP_BM"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    // The mask 0xF0 keeps the icon bits of the message box flags and drops the button bits in the
    // low four, so the check does not depend on the buttons shown.
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONERROR);
    EXPECT_EQ(Windows(), windows);

    TfrmIndex* part = Index("EMP_REV.P1", omSource, 74);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->windowTitle(), "INDEX - SCOTT.EMP_REV @ ORCL");
    EXPECT_EQ(part->pagObject->currentWidget(), part->tabSource);
    // The .P1 ending is gone from the name. UNIQUE comes from the uniqueness value and REVERSE
    // from NORMAL/REV.
    EXPECT_TRUE(part->txtSource->text().startsWith("CREATE UNIQUE INDEX SCOTT.EMP_REV\nON SCOTT.EMP\n(EMPNO) REVERSE\n"));
}

TEST_F(IndexEditor, CompilesTheSmallestChange)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    {
        // Unchanged on 11g: nothing to do.
        DialogResponder r;
        // Answers the message that compiling an unchanged index brings up; without a change, no
        // statement may reach the server.
        r.Answer(IDOK);
        ix->Compile();
        EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
        EXPECT_TRUE(Ran().isEmpty());
    }
    ix->chkVisibility->click();
    EXPECT_TRUE(ix->actCompile->isEnabled());
    // Set before the compile because the editor reloads after the ALTER. Left at VISIBLE, the
    // reload would check the box again and the test below would fail.
    rows["EMP_IX"].visibility = "INVISIBLE";
    // The whole list is compared, which also proves that a visibility change alone does not drop
    // the index.
    EXPECT_EQ(CompileRan(ix), QStringList({"ALTER INDEX SCOTT.EMP_IX\nINVISIBLE"}));
    EXPECT_FALSE(ix->Modified());
    EXPECT_FALSE(ix->chkVisibility->isChecked()) << "read again";

    // A column change drops and creates.
    ix->lstIdxCol->item(1)->setSelected(true);
    // Removes the selected JOB, so of (ENAME, JOB) only ENAME is left for the new CREATE.
    ix->btnDelClick();
    const QStringList ran = CompileRan(ix);
    // Stops the test here on a wrong count, since both entries are read by index below.
    ASSERT_EQ(ran.size(), 2);
    EXPECT_EQ(ran[0], "DROP INDEX SCOTT.EMP_IX");
    EXPECT_TRUE(ran[1].startsWith("CREATE INDEX SCOTT.EMP_IX\nON SCOTT.EMP\n(ENAME)\n")) << ran[1].toStdString();
    // The index had been made invisible above, and recreating it must carry that over rather than
    // return it to visible.
    EXPECT_TRUE(ran[1].endsWith("\nINVISIBLE")) << ran[1].toStdString();
}

TEST_F(IndexEditor, CancelledAndStoppedCompilesKeepTheChanges)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    for (const char* move : {"btnIns", "btnDel"}) {
        const auto* button = ix->findChild<QToolButton*>(move);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << move << " shows its arrow";
    }
    ix->lstTabCol->item(3)->setSelected(true);
    // The second click finds SAL already in the index list and must leave it there once, as a
    // column may not be repeated in an index.
    ix->btnInsClick();
    ix->btnInsClick();
    EXPECT_EQ(Items(ix->lstIdxCol), QStringList({"ENAME", "JOB", "SAL"})) << "a column is added once";

    // With this option the compile first shows its statements in a dialog; rejecting that dialog
    // must end the compile before anything runs.
    zqOption.ShowDDL = true;
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { d.reject(); });
        EXPECT_TRUE(CompileRan(ix).isEmpty());
    }
    EXPECT_TRUE(ix->Modified());
    // Switched off again so that the next compile goes straight to the run and the responder's one
    // answer meets the stop question.
    zqOption.ShowDDL = false;

    // Stopped at the failing CREATE after the DROP ran: still modified, not read again.
    server.OnMatch("^CREATE INDEX").Fails(1408, "such column list already indexed");
    // Registered before the compile, as the run window has to be closed while the compile is still
    // going on.
    WhenStopped([](TfrmDDLExec* w) { w->close(); });
    DialogResponder r;
    r.Answer(IDYES); // stop the run
    const QStringList ran = CompileRan(ix);
    // Reads with value(0), which gives an empty string on an empty list, so a run without a DROP
    // fails the comparison instead of reading out of range.
    EXPECT_EQ(ran.value(0), "DROP INDEX SCOTT.EMP_IX");
    EXPECT_TRUE(ix->Modified());
    // SAL is the proof that nothing was reloaded: the server still describes the index as (ENAME,
    // JOB).
    EXPECT_EQ(Items(ix->lstIdxCol), QStringList({"ENAME", "JOB", "SAL"}));
}

TEST_F(IndexEditor, NewIndexFromTheButtonAndPresetWithATable)
{
    Logon();
    main->btnNewClick(46);
    // The window just opened is the last child; the cast gives null if another kind of window came
    // up.
    auto* fresh = dynamic_cast<TfrmIndex*>(main->ChildWindows().last());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->windowTitle(), "INDEX - 新建");
    EXPECT_EQ(fresh->TaskCaption(), "新建");
    EXPECT_EQ(fresh->cmbSchema->currentText(), "SCOTT");
    EXPECT_TRUE(fresh->pnlName->isEnabled());
    // An index that does not exist yet has no source to show, but its storage can already be set.
    EXPECT_FALSE(fresh->pagObject->isTabVisible(fresh->pagObject->indexOf(fresh->tabSource)));
    EXPECT_TRUE(fresh->pagObject->isTabVisible(fresh->pagObject->indexOf(fresh->tabStorage)));
    EXPECT_FALSE(fresh->actDelete->isEnabled());
    {
        // Each empty box is named with the focus on it; nothing runs.
        DialogResponder r;
        // One answer for each of the three compiles below, in the order name, table, function.
        r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
        // A failed check leaves Compile through EAbort after its message, so the steps that would
        // run statements are never reached.
        EXPECT_THROW(fresh->Compile(), EAbort);
        fresh->txtName->setText("NEW_IX");
        EXPECT_THROW(fresh->Compile(), EAbort);
        // Moves to the function kind, so that with name and table filled in, the empty function
        // text is the next thing to be refused.
        fresh->cmbIndexType->setCurrentIndex(2);
        fresh->cmbTableName->setEditText("EMP");
        EXPECT_THROW(fresh->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "请输入名称。");
        EXPECT_EQ(r.Asked(1).text, "TABLE请输入名字。");
        EXPECT_EQ(r.Asked(2).text, "请指定函数列。");
    }
    EXPECT_TRUE(Ran().isEmpty());

    // Built directly rather than through the dispatch table, because the last argument, the table
    // to start with, is what is being tested.
    auto* preset = new TfrmIndex(Logon()->Session(), "SCOTT", "", omDefine, "DEPT");
    EXPECT_EQ(Items(preset->lstTabCol), QStringList({"DEPTNO", "DNAME"})) << "the table's columns at once";
    EXPECT_EQ(preset->pagObject->currentWidget(), preset->tabDefine);
    preset->txtName->setText("DEPT_IX");
    preset->lstTabCol->item(1)->setSelected(true);
    preset->btnInsClick();
    zqOption.ShowStorageSource = true;
    // The index is described to the server before it is created: after the CREATE the editor reads
    // it back, and without this entry and the dictionary's it would find nothing to turn the new
    // window into an existing one.
    rows["DEPT_IX"] = {"NONUNIQUE", "TABLE", "NORMAL", "DEPT", "VISIBLE"};
    server.Dictionary().Index("DEPT_IX", "DEPT", {"DNAME"});
    const QStringList ran = CompileRan(reinterpret_cast<TfrmIndex*>(preset));
    ASSERT_EQ(ran.size(), 1);
    // A new index gets the storage frame's clauses like an existing one.
    EXPECT_TRUE(ran[0].startsWith("CREATE INDEX SCOTT.DEPT_IX\nON SCOTT.DEPT\n(DNAME)\n")) << ran[0].toStdString();
    EXPECT_TRUE(ran[0].contains("PCTFREE") || ran[0].contains("LOGGING")) << ran[0].toStdString();
    EXPECT_FALSE(preset->IsNew());
    EXPECT_EQ(preset->windowTitle(), "INDEX - SCOTT.DEPT_IX @ ORCL");
}

TEST_F(IndexEditor, TableBoxesReReadTheColumnsOnlyWhenTheyChange)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    // Another owner while a table name is in the box: the lists stay.
    ix->cmbTableOwner->setEditText("HR");
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand to
    // stand for the user leaving the box.
    emit ix->cmbTableOwner->lineEdit()->editingFinished();
    EXPECT_EQ(Items(ix->lstIdxCol), QStringList({"ENAME", "JOB"}));
    // The table box first emptied, then the owner: read again (nothing for HR).
    ix->cmbTableName->setEditText("");
    emit ix->cmbTableName->lineEdit()->editingFinished();
    emit ix->cmbTableOwner->lineEdit()->editingFinished();
    // The index's own columns are cleared too, since they belonged to the table that is no longer
    // chosen.
    EXPECT_TRUE(Items(ix->lstIdxCol).isEmpty());
    EXPECT_TRUE(Items(ix->lstTabCol).isEmpty());
    ix->cmbTableOwner->setEditText("SCOTT");
    ix->cmbTableName->setEditText("DEPT");
    // Only the table box reports its end of editing. The owner set two lines above is read from
    // its box at that moment, so DEPT is looked up under SCOTT.
    emit ix->cmbTableName->lineEdit()->editingFinished();
    EXPECT_EQ(Items(ix->lstTabCol), QStringList({"DEPTNO", "DNAME"}));
}

TEST_F(IndexEditor, DeleteSaveAndScriptOutput)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);

    // Save: a file written whole, under a safe default name; the folder is remembered.
    const QString path = zqtest::TestDir() + "/out.sql";
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
             auto* fd = qobject_cast<QFileDialog*>(&d);
             ASSERT_NE(fd, nullptr);
             EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1), "SCOTT.EMP_IX.sql");
             fd->selectFile(path);
             // QFileDialog makes done() protected while QDialog has it public, hence the cast.
             // Calling it directly closes the dialog as accepted with the file selected above.
             static_cast<QDialog*>(fd)->done(QDialog::Accepted);
         }).Answer(IDOK);
        ix->actSaveExecute();
        // Entry 0 is the file dialog; the message about the written script is the second one
        // asked.
        EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoded with the option's encoding, the one used for writing, and checked for CR LF line
    // ends.
    EXPECT_TRUE(GetTextEncoding().decodeFile(file.readAll()).startsWith("CREATE INDEX SCOTT.EMP_IX\r\nON SCOTT.EMP\r\n(ENAME, JOB)\r\n"));
    EXPECT_EQ(zqOption.FileDir, zqtest::TestDir() + "/");

    // Script output: UTF-16LE into memory, the option's encoding into a file; nothing when missing.
    EXPECT_TRUE(Script(46, "SCOTT", "EMP_BM").startsWith("CREATE BITMAP INDEX SCOTT.EMP_BM\r\nON SCOTT.EMP\r\n(JOB)\r\n"));
    EXPECT_EQ(Script(46, "SCOTT", "GONE"), "");
    QFile out(zqtest::TestDir() + "/script.sql");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    OutputScript(Logon()->Session(), 46, "SCOTT", "EMP_BM", &out, {}, {});
    // Closed first so that the text is written out and the same file object can be opened again
    // for reading.
    out.close();
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(GetTextEncoding().decodeFile(out.readAll()).startsWith("CREATE BITMAP INDEX"));

    const int windows = Windows();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    // A successful drop closes the editor, so ix must not be used after this line.
    ix->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    // The journal was not cleared in this test, so the exact list also shows that saving and
    // script output left no statement of their own here.
    EXPECT_EQ(Ran(), QStringList({"DROP INDEX SCOTT.EMP_IX"}));
    EXPECT_EQ(Windows(), windows - 1);
}

TEST_F(IndexEditor, CreateMakeInvisibleAndDropWithTheKeyboard)
{
    Logon();
    main->btnNewClick(46);
    auto* e = dynamic_cast<TfrmIndex*>(main->ChildWindows().last());
    ASSERT_NE(e, nullptr);
    QApplication::setActiveWindow(main.get());
    // Typed in lower case; the CREATE below must name KB_IX in capitals.
    QTest::keyClicks(e->txtName, "kb_ix");
    e->cmbTableName->setFocus();
    QTest::keyClicks(e->cmbTableName, "emp");
    QTest::keyClick(e->cmbTableName, Qt::Key_Return);
    // Return finishes the entry: the typed emp becomes EMP and the table's four columns are
    // loaded, which the steps below need.
    EXPECT_EQ(e->cmbTableName->currentText(), "EMP");
    ASSERT_EQ(e->lstTabCol->count(), 4);
    e->lstTabCol->setFocus();
    // The list starts on its first row, EMPNO, so one step down reaches ENAME, and Return then
    // adds it to the index.
    QTest::keyClick(e->lstTabCol, Qt::Key_Down);
    QTest::keyClick(e->lstTabCol, Qt::Key_Return);
    EXPECT_EQ(Items(e->lstIdxCol), QStringList({"ENAME"}));
    // Entered before Alt+C for the read after the CREATE, which turns this window into the editor
    // of an existing index.
    rows["KB_IX"] = {"NONUNIQUE", "TABLE", "NORMAL", "EMP", "VISIBLE"};
    server.Dictionary().Index("KB_IX", "EMP", {"ENAME"});
    server.ClearJournal();
    // Alt+C is the mnemonic of 创建(&C), pressed while a list has the focus, so it has to work from
    // any such control and not just from a button.
    QTest::keyClick(e->lstIdxCol, Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(Ran().size(), 1);
    EXPECT_TRUE(Ran()[0].startsWith("CREATE INDEX SCOTT.KB_IX\nON SCOTT.EMP\n(ENAME)"));
    EXPECT_FALSE(e->IsNew());

    // The run window went; the main window is active again.
    QApplication::setActiveWindow(main.get());
    e->chkVisibility->setFocus();
    QTest::keyClick(e->chkVisibility, Qt::Key_Space);
    server.ClearJournal();
    QTest::keyClick(e->chkVisibility, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Ran(), QStringList({"ALTER INDEX SCOTT.KB_IX\nINVISIBLE"}));

    server.ClearJournal();
    QApplication::setActiveWindow(main.get());
    e->chkVisibility->setFocus();
    // Set up before Alt+D, which asks for confirmation before the DROP.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    QTest::keyClick(e->chkVisibility, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Ran(), QStringList({"DROP INDEX SCOTT.KB_IX"}));
}

TEST_F(IndexEditor, MenuInTheMenuBarAndUserListsOnDemand)
{
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);
    // Reads the menu bar afresh on each call, as it is compared once with the editor open and once
    // after it has closed.
    auto menuTitles = [&] {
        QStringList titles;
        for (QAction* a : main->menuBar()->actions())
            titles << a->text();
        return titles;
    };
    EXPECT_TRUE(menuTitles().contains("INDEX(&O)"));
    QStringList items;
    for (QAction* a : ix->mnuObject->actions())
        items << a->text();
    // The empty entry is the separator, whose action has no text.
    EXPECT_EQ(items, QStringList({"创建(&C)", "删除对象(&D)", "", "打印(&P)", "保存文件(&S)"}));

    // The schema box lists the users when it opens (F4), keeping its text.
    QTest::keyClick(ix->cmbTableOwner, Qt::Key_F4);
    QApplication::processEvents();
    ix->cmbTableOwner->hidePopup();
    EXPECT_GE(ix->cmbTableOwner->findText("SCOTT"), 0);
    EXPECT_EQ(ix->cmbTableOwner->currentText(), "SCOTT");

    // Clears the modified mark so that no question about unsaved changes can hold up the close.
    ix->SetModified(false);
    ASSERT_TRUE(ix->close());
    // Deferred deletions are not handled by a plain processEvents here, so they are sent
    // explicitly; the check after it needs the editor to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menuTitles().contains("INDEX(&O)"));
}

TEST_F(IndexEditor, PrintsItsDefinitionFromTheMenuBar)
{
    // Keeps storage clauses out of the definition, because the printed page is compared line by
    // line below.
    zqOption.ShowStorageSource = false;
    TfrmIndex* ix = Index("EMP_IX");
    ASSERT_NE(ix, nullptr);

    // 打印 of the window's menu, as it stands in the main window's menu bar.
    QAction* print = nullptr;
    for (QAction* a : main->menuBar()->actions())
        if (a->text() == "INDEX(&O)")
            for (QAction* item : a->menu()->actions())
                if (item->text() == "打印(&P)")
                    print = item;
    // Null if the menu or its entry was not found, which would crash the trigger calls below.
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(ix->popOutput->actions().contains(print)) << "and in the output button's list";
    // The trigger is passed as a function so that the helper can be ready for the preview before
    // it opens.
    const QList<QStringList> pages = zqtest::PreviewedPages([print] { print->trigger(); });
    EXPECT_EQ(pages, QList<QStringList>({{"SCOTT.EMP_IX", "CREATE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(ENAME, JOB)", "VISIBLE",
                                          "/", "1"}}));

    // Through the printer's dialog to the PDF printer.
    EXPECT_EQ(zqtest::PrintedPdfPages([print] { print->trigger(); }, zqtest::TestDir() + "/index.pdf"), 1);

    // Nothing to print while changed, nor for a new index.
    ix->chkReverse->click();
    // Printing uses the stored definition, which no longer matches the boxes once something is
    // changed, so the action is disabled.
    EXPECT_TRUE(ix->Modified());
    EXPECT_FALSE(print->isEnabled());
    Logon();
    main->btnNewClick(46);
    auto* fresh = dynamic_cast<TfrmIndex*>(main->ChildWindows().last());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->actPrint->isEnabled());
}

} // namespace
