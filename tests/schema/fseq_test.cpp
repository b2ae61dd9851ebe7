// The sequence, cluster, database link, library and Java editors on the test server, opened
// through the dispatch table: loading, creating, altering, re-creating with the privileges given
// again, the unchanged compile, deleting with its options, the script output in each Owner mode,
// and each editor's own action (the next value, the tables page, the connection test).

#include "frames/editorfixture.h"
#include "schema/fcluster.h"
#include "schema/fdblink.h"
#include "schema/fjavac.h"
#include "schema/fjavar.h"
#include "schema/flibrary.h"
#include "schema/fseq.h"

#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "frames/fddlexec.h"
#include "frames/rstorage.h"
#include "support/fieldfit.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The largest value used for a sequence, 28 nines. It is kept as text because it fits neither a
// 64-bit integer nor, without rounding, a double.
const QString k28 = "9999999999999999999999999999";

// Fixture for the five kinds of editor. Sequences and clusters are answered from maps read at the
// time of the query, the others from dictionary views, so a test prepares an object by adding its
// row before the editor reads it.
class SchemaEditors : public EditorTest {
protected:
    void SetUp() override
    {
        // The three links differ in owner: SCOTT's own, a public one and HR's. Privileges are
        // given on S1 and C1 so that re-creating them has something to restore. EMP_C comes before
        // DEPT_C so that the sorting of the tables page can be seen.
        server.Dictionary()
            .User("HR")
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4)")
            .Define("ALL_TAB_PRIVS", "GRANTEE VARCHAR2(30), TABLE_SCHEMA VARCHAR2(30), TABLE_NAME VARCHAR2(30), "
                                     "PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)",
                    {{"HR", "SCOTT", "S1", "SELECT", "NO"}, {"HR", "SCOTT", "C1", "SELECT", "NO"}})
            .Define("ALL_DB_LINKS", "OWNER VARCHAR2(30), DB_LINK VARCHAR2(128), USERNAME VARCHAR2(30), HOST VARCHAR2(200)",
                    {{"SCOTT", "R.EXAMPLE", "HR", "orcl2"}, {"PUBLIC", "P.EXAMPLE", "CURRENT_USER", "orcl3"},
                     {"HR", "H.EXAMPLE", "HR", "orcl4"}})
            .Define("ALL_LIBRARIES", "OWNER VARCHAR2(30), LIBRARY_NAME VARCHAR2(30), FILE_SPEC VARCHAR2(2000)",
                    {{"SCOTT", "LIB1", "/u01/lib/ext.so"}})
            .Object("JAVA CLASS", "Hello")
            .Cluster("C1", "DEPTNO NUMBER(2)")
            .Define("ALL_CLUSTER_HASH_EXPRESSIONS", "OWNER VARCHAR2(30), CLUSTER_NAME VARCHAR2(30), HASH_EXPRESSION VARCHAR2(200)",
                    {{"SCOTT", "H1", "MOD(ID,100)"}})
            .Cluster("H1", "ID NUMBER")
            .Define("USER_CLU_COLUMNS", "CLUSTER_NAME VARCHAR2(30), TABLE_NAME VARCHAR2(30), TAB_COLUMN_NAME VARCHAR2(30), "
                                        "CLU_COLUMN_NAME VARCHAR2(30)",
                    {{"C1", "EMP_C", "DEPTNO", "DEPTNO"}, {"C1", "DEPT_C", "DEPTNO", "DEPTNO"}});
        // In order: last number, minimum, maximum, increment, two Y/N flags and the cache size.
        // All are strings, as the reply declares text columns.
        sequences["S1"] = {"21", "1", k28, "1", "N", "N", "20"};
        // An owner other than SCOTT, or a name not in the map, gets the columns without a row,
        // which the editor takes as a definition it cannot read.
        server.OnMatch("FROM ALL_SEQUENCES WHERE").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            if (call.binds.value("OWNER") == "SCOTT" && sequences.contains(call.binds.value("NAME").toString()))
                rows.push_back(sequences[call.binds.value("NAME").toString()]);
            reply.result = zqtest::ResultSet("A VARCHAR2(40), B VARCHAR2(40), C VARCHAR2(40), D VARCHAR2(40), "
                                             "E VARCHAR2(1), F VARCHAR2(1), G VARCHAR2(40)",
                                             rows);
            return reply;
        });
        // 17 values in the order of the columns below. KEY_SIZE is in bytes, 2048 for C1 and
        // 1048576 for H1, and HASHKEYS is null for the index cluster.
        clusters["C1"] = {"INDEX", QVariant(), 2048, "Y", 10, 40, 2, 255, "USERS", 65536, 65536, 1, 2147483645, 0, 1, 1, "DEFAULT"};
        clusters["H1"] = {"HASH", 100, 1048576, "N", 10, 40, 2, 255, "USERS", 65536, 65536, 1, 2147483645, 0, 1, 1, "DEFAULT"};
        server.OnMatch("FROM ALL_CLUSTERS WHERE").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            if (call.binds.value("OWNER") == "SCOTT" && clusters.contains(call.binds.value("NAME").toString()))
                rows.push_back(clusters[call.binds.value("NAME").toString()]);
            reply.result = zqtest::ResultSet(
                "CLUSTER_TYPE VARCHAR2(5), HASHKEYS NUMBER, KEY_SIZE NUMBER, CACHE VARCHAR2(5), PCT_FREE NUMBER, "
                "PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, "
                "NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
                "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7)",
                rows);
            return reply;
        });
        // As in Oracle, CURRVAL is undefined until the session has drawn a value. A test that
        // wants a number registers its own reply for the sequence later.
        server.OnMatch("\\.CURRVAL FROM DUAL$").Fails(8002, "sequence S1.CURRVAL is not yet defined in this session");
        EditorTest::SetUp();
    }
    static bool Shown(TzqObjForm* e, QWidget* tab) { return e->pagObject->isTabVisible(e->pagObject->indexOf(tab)); }
    QMap<QString, QVariantList> sequences;
    QMap<QString, QVariantList> clusters;
};

TEST_F(SchemaEditors, SequenceLoadsAsTextAndShowsItsCurrentValue)
{
    // A descending sequence: its step is -1, the lowest possible minimum and the maximum of -1 are
    // the defaults, so both "no limit" boxes come up ticked. The last number has 28 digits and
    // would lose some if it passed through a double.
    sequences["BIG"] = {"1234567890123456789012345678", "-" + k28, "-1", "-1", "Y", "Y", "0"};
    auto* e = Open<TfrmSeq>(58, "SCOTT", "BIG");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtLastNo->text(), "1234567890123456789012345678");
    EXPECT_EQ(e->lblLastNo->text(), "最后编号");
    EXPECT_TRUE(e->chkNoMin->isChecked());
    EXPECT_TRUE(e->chkNomax->isChecked());
    EXPECT_FALSE(e->txtMin->isEnabled());
    // A cache size of 0 means no caching and is shown as an empty field.
    EXPECT_EQ(e->txtCache->text(), "");
    // The refused CURRVAL is an expected state, so it ends as (不明), unknown, in the panel and not
    // as an error that stops the load.
    EXPECT_EQ(e->pnlCurrent->text(), "(不明)") << "CURRVAL refused";
    EXPECT_FALSE(e->Modified());
    // At the size the editor opens with, the largest numbers show whole.
    for (TzqNumEdit* field : {e->txtLastNo, e->txtMin, e->txtMax})
        EXPECT_TRUE(zqtest::ShowsWhole(field, "-" + k28)) << field->objectName().toStdString();

    // NEXTVAL draws a value in this session; the reload shows it.
    server.On("SELECT SCOTT.S1.NEXTVAL FROM DUAL").Returns("N NUMBER", {{22}});
    // CURRVAL answers 22 from the first load on, so it is the journal that shows that the action
    // really drew a value with NEXTVAL.
    server.On("SELECT SCOTT.S1.CURRVAL FROM DUAL").Returns("N NUMBER", {{22}});
    auto* s = Open<TfrmSeq>(58, "SCOTT", "S1");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->actInc->isEnabled());
    server.ClearJournal();
    s->actInc->trigger();
    EXPECT_TRUE(server.Statements().contains("SELECT SCOTT.S1.NEXTVAL FROM DUAL"));
    EXPECT_EQ(s->pnlCurrent->text(), "22");

    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(Open<TfrmSeq>(58, "SCOTT", "NONE"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。。");
}

TEST_F(SchemaEditors, SequenceCreatedAlteredRecreatedAndDeleted)
{
    auto* e = new TfrmSeq(Logon()->Session(), "SCOTT", "", omDefine);
    // The same field has two meanings: the start value while the sequence is new, the last number
    // once it exists. The label changes with it.
    EXPECT_EQ(e->lblLastNo->text(), "初 始 值");
    // A sequence that does not exist yet has no current value to show and none to draw.
    EXPECT_TRUE(e->pnlCurrent->isHidden());
    EXPECT_TRUE(e->btnInc->isHidden());
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入名称。。");
    e->txtName->setText("S2");
    server.ClearJournal();
    // Set before Compile because the editor reads the sequence back after creating it.
    sequences["S2"] = {"1", "1", k28, "1", "N", "N", "20"};
    e->Compile();
    // The default limits go out as NOMAXVALUE and NOMINVALUE, not as numbers. The space after
    // NOCYCLE is part of the text compared.
    EXPECT_EQ(Ran(), QStringList({"CREATE SEQUENCE SCOTT.S2\nINCREMENT BY 1\nSTART WITH 1\nNOMAXVALUE\nNOMINVALUE\nNOCYCLE \n"
                                  "CACHE 20\nNOORDER"}));
    EXPECT_EQ(e->windowTitle(), "SEQUENCE - SCOTT.S2 @ ORCL");

    auto* s = Open<TfrmSeq>(58, "SCOTT", "S1");
    ASSERT_NE(s, nullptr);
    s->txtInc->setText("5");
    server.ClearJournal();
    s->Compile();
    // An ALTER names just the clause that changed, here the increment.
    EXPECT_EQ(Ran(), QStringList({"ALTER SEQUENCE SCOTT.S1\nINCREMENT BY 5"}));

    // A new start value drops and creates it; the privileges come back.
    s->txtLastNo->setText("1000");
    server.ClearJournal();
    s->Compile();
    const QStringList ran = Ran();
    // DROP, CREATE, GRANT, in this order, since dropping the sequence also removes the privilege
    // that HR held on it.
    ASSERT_EQ(ran.size(), 3) << ran.join("|").toStdString();
    EXPECT_EQ(ran[0], "DROP SEQUENCE SCOTT.S1");
    EXPECT_TRUE(ran[1].contains("START WITH 1000"));
    EXPECT_EQ(ran[2], "GRANT SELECT ON SCOTT.S1 TO HR");

    // Unchanged: the base's message.
    s->chkCycle->click();
    // The second click restores the value but the window stays marked, so Compile runs its
    // comparison and finds nothing to do.
    s->chkCycle->click();
    r.Answer(IDOK);
    s->Compile();
    EXPECT_EQ(r.Asked(1).text, "没有找到更改的地方。");

    // A number the server refuses: its error in the run log, the window still modified.
    server.OnMatch("^ALTER SEQUENCE").Fails(1722, "invalid number");
    // The editor does not check this field itself; the text goes to the server, whose error is
    // what the user gets to see.
    s->txtCache->setText("abc");
    QString log;
    // The run window stops at the error inside Compile, so the callback must be in place
    // beforehand.
    WhenStopped([&](TfrmDDLExec* w) {
        log = w->txtLog->text();
        w->close();
    });
    r.Answer(IDYES);
    s->Compile();
    EXPECT_TRUE(log.contains("ORA-01722"));
    EXPECT_TRUE(s->Modified());
    s->SetModified(false);

    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    s->actDeleteExecute();
    EXPECT_EQ(Ran(), QStringList({"DROP SEQUENCE SCOTT.S1"}));

    Logon();
    // One heading for each value of Owner: 0 names the schema, 1 to 3 leave it out.
    const QString expected[] = {"CREATE SEQUENCE SCOTT.S1", "CREATE SEQUENCE S1", "CREATE SEQUENCE S1", "CREATE SEQUENCE S1"};
    for (int owner = 0; owner < 4; ++owner) {
        // ScriptOption is shared, so each round sets it before asking for the script. The text has
        // increment 1 and start 21 because it is made from the server's row, not from the open
        // window.
        ScriptOption.Owner = owner;
        EXPECT_TRUE(Script(58, "SCOTT", "S1").startsWith(expected[owner] + "\r\nINCREMENT BY 1\r\nSTART WITH 21\r\n")) << owner;
    }
}

TEST_F(SchemaEditors, ClusterLoadsAltersRecreatesAndListsItsTables)
{
    auto* e = Open<TfrmCluster>(59, "SCOTT", "C1");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->rdoIndex->isChecked());
    EXPECT_FALSE(e->txtHashKey->isEnabled());
    // 2048 bytes are shown as 2 with the unit KB; the source text and the CREATE turn the pair
    // into SIZE 2K.
    EXPECT_EQ(e->txtSize->text(), "2");
    EXPECT_EQ(e->cmbSize->currentText(), "KB");
    EXPECT_TRUE(e->chkCache->isChecked());
    EXPECT_EQ(e->grdColumn->Cells(0, 1), "DEPTNO");
    EXPECT_EQ(e->grdColumn->Cells(1, 1), "NUMBER");
    // Row 0 is the heading, so one key and one empty row make 3.
    EXPECT_EQ(e->grdColumn->RowCount(), 3) << "the key and one empty row";
    EXPECT_FALSE(e->Modified());

    // CACHE alone: ALTER CLUSTER.
    e->chkCache->click();
    server.ClearJournal();
    e->Compile();
    EXPECT_EQ(Ran(), QStringList({"ALTER CLUSTER SCOTT.C1\nNOCACHE"}));

    // A new key column: drop, create, the privileges again.
    e->grdColumn->SetCells(0, 2, "LOC");
    // Column 0 holds the name, 1 the type and 2 the length. The new key takes the row that was
    // empty.
    e->grdColumn->SetCells(1, 2, "VARCHAR2");
    e->grdColumn->SetCells(2, 2, "13");
    // Adds a new empty row below the key, as the window keeps one after loading.
    e->grdColumn->SetRowCount(4);
    // The cells were set from code and not typed, so the window is marked as changed by hand.
    e->SetModified(true);
    server.ClearJournal();
    e->Compile();
    const QStringList ran = Ran();
    ASSERT_EQ(ran.size(), 3) << ran.join("|").toStdString();
    EXPECT_EQ(ran[0], "DROP CLUSTER SCOTT.C1");
    // LOC and 28 spaces make 31 characters, which leaves one space before the type even after a
    // name of 30.
    EXPECT_TRUE(ran[1].contains("    LOC" + QString(28, ' ') + "VARCHAR2(13)\n)\nINDEX\nSIZE 2K\n")) << ran[1].toStdString();
    EXPECT_EQ(ran[2], "GRANT SELECT ON SCOTT.C1 TO HR");

    // Showing the page is what fills the list, so the switch must come before the count.
    e->pagObject->setCurrentWidget(e->tabTable);
    ASSERT_EQ(e->lstTable->Count(), 2);
    EXPECT_EQ(e->lstTable->Item(0).Caption, "DEPT_C") << "sorted by table";

    // A hash cluster: its expression as typed.
    auto* h = Open<TfrmCluster>(59, "SCOTT", "H1", omSource);
    ASSERT_NE(h, nullptr);
    // 1048576 bytes come out as 1M, and the hash expression is read from its own dictionary view.
    EXPECT_TRUE(h->txtSource->text().contains("HASHKEYS 100 HASH IS MOD(ID,100)\nSIZE 1M\n"));

    const QString heads[] = {"CREATE CLUSTER SCOTT.H1\r\n(", "CREATE CLUSTER H1\r\n(", "CREATE CLUSTER H1\r\n(",
                             "CREATE CLUSTER H1\r\n("};
    for (int owner = 0; owner < 4; ++owner) {
        ScriptOption.Owner = owner;
        // Ties the cache option to the first round, so the rounds without it prove that NOCACHE is
        // left out of the script.
        ScriptOption.CacheLog = owner == 0;
        const QString script = Script(59, "SCOTT", "H1");
        EXPECT_TRUE(script.startsWith(heads[owner])) << script.toStdString();
        EXPECT_EQ(script.contains("\r\nNOCACHE\r\n"), owner == 0) << "CACHE in scripts by the option";
    }

    DialogResponder r;
    // The two flags are the states of the check boxes: INCLUDING TABLES off, CASCADE CONSTRAINTS
    // on. The second has a meaning only together with the first, so the statement below carries
    // neither.
    r.Answer(IDYES, {false, true}).Answer(IDOK);
    server.ClearJournal();
    h->actDeleteExecute();
    EXPECT_EQ(r.Asked(0).checks, QStringList({"INCLUDING TABLES 选项", "CASCADE CONSTRAINTS 选项"}));
    EXPECT_EQ(Ran(), QStringList({"DROP CLUSTER SCOTT.H1"}));
}

// The key grid's cell editor closes (the grid ends the edit) while its type list is up and the
// window's focus is on the hash option: the list goes with the editor, and the focus it hands back
// to the option meets no half-freed editor.
TEST_F(SchemaEditors, ClusterKeyEditorClosesWithItsTypeListUp)
{
    auto* e = Open<TfrmCluster>(59, "SCOTT", "C1");
    ASSERT_NE(e, nullptr);
    // Column 1 of the first key is the type, the column whose editor has a list to drop down.
    e->grdColumn->FocusCell(1, 1);
    e->grdColumn->SetEditorMode(true);
    TzqInplaceEditor* editor = e->grdColumn->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->DropDown();
    ASSERT_TRUE(editor->ListVisible());
    // A QPointer turns null when its widget is deleted, so it can tell a hidden list from a freed
    // one; a plain pointer would dangle.
    const QPointer<QWidget> list = editor->List();
    e->rdoHash->setFocus();
    // Ending the edit closes the list at once but does not free it yet, because code of the editor
    // may still be running. Hence the check that the pointer is still set.
    e->grdColumn->SetEditorMode(false);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible()) << "hidden with its editor";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Carries out the pending deleteLater calls now. Without it the deletion would wait for an
    // event loop and the next check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list) << "freed with its editor";
    // The option must still react normally after the popup and its editor are gone.
    e->rdoHash->click();
    EXPECT_TRUE(e->rdoHash->isChecked());
}

TEST_F(SchemaEditors, ClusterChecksItsKeys)
{
    auto* e = new TfrmCluster(Logon()->Session(), "SCOTT", "", omDefine);
    EXPECT_FALSE(Shown(e, e->tabTable));
    EXPECT_TRUE(Shown(e, e->tabStorage));
    e->txtName->setText("C2");
    DialogResponder r;
    // One answer for each refusal: first no key at all, then a key whose type needs a length.
    r.Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    e->grdColumn->SetCells(0, 1, "ID");
    e->grdColumn->SetCells(1, 1, "VARCHAR2");
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请指定一个以上的聚簇KEY列名。");
    EXPECT_EQ(r.Asked(1).text, "请指定列长度。");
    // The cursor is moved to the length column, where the missing value belongs.
    EXPECT_EQ(e->grdColumn->Col(), 2);
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(SchemaEditors, DatabaseLinkPasswordOwnershipAndDomain)
{
    // The server's domain, which the editor appends to a link name typed without one.
    server.On("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_domain'").Returns("VALUE VARCHAR2(100)", {{"EXAMPLE"}});
    auto* e = new TfrmDBLink(Logon()->Session(), "SCOTT", "", omDefine);
    e->txtName->setText("R2");
    e->cmbUser->setEditText("HR");
    e->txtUsing->setText("orcl2");
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入密码。");
    // A password holding a double quote is refused, since it is sent between double quotes and the
    // character would end it early.
    e->txtPassword->setText("Secret\"1");
    r.Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    e->txtPassword->setText("Secret1");
    // The row has the full name with the domain, the one under which the server stores the link,
    // so the read-back after the CREATE finds it.
    server.Dictionary().AddRows("ALL_DB_LINKS", {{"SCOTT", "R2.EXAMPLE", "HR", "orcl2"}});
    QString shown;
    // Makes Compile show the statement first. The responder collects the text of each memo in that
    // dialog and then accepts it, so the run goes on.
    zqOption.ShowDDL = true;
    r.AnswerWith([&](QDialog& d) {
        for (TzqMemo* memo : d.findChildren<TzqMemo*>())
            shown += memo->text();
        d.accept();
    });
    zqOption.CloseDDL = false;
    QString runLog;
    // The run window stays open once the script has ended.
    QTimer watch;
    // Compile does not return while the run window is open, so a timer watches it from within. It
    // closes the window once the log has its last line and the button has changed.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TfrmDDLExec* w = TfrmDDLExec::Instance();
        // The log's last lines are written (and the events turned) before the run has ended: a
        // close before its button says 退出 would ask whether to stop it.
        if (!w || !w->txtLog->text().contains("脚本运行结束。") || w->btnCancel->text() != "退出(&X)")
            return;
        // Stopped before the window is closed, so that a tick during the close cannot enter here
        // again.
        watch.stop();
        runLog = w->txtLog->text();
        w->close();
    });
    watch.start(1);
    server.ClearJournal();
    e->Compile();
    // Neither the preview nor the run log may show the password, though the IDENTIFIED BY clause
    // itself must be there. The statement really sent still contains it.
    EXPECT_FALSE(shown.contains("Secret1")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("IDENTIFIED BY"));
    EXPECT_FALSE(runLog.contains("Secret1")) << runLog.toStdString();
    EXPECT_TRUE(runLog.contains("IDENTIFIED BY"));
    // The link is named without its owner: a link name may contain dots itself, so Oracle would
    // read a schema in front as part of the name.
    EXPECT_EQ(Ran().value(0), "CREATE DATABASE LINK R2\nCONNECT TO HR\nIDENTIFIED BY \"Secret1\"\nUSING 'orcl2'")
        << server.Statements().join("|").toStdString();
    EXPECT_EQ(e->txtName->text(), "R2.EXAMPLE") << "the domain completes the name";
    EXPECT_EQ(e->windowTitle(), "DATABASE LINK - SCOTT.R2.EXAMPLE @ ORCL");
    // The password cannot be read back, so ten spaces stand in for it and show that there is one.
    EXPECT_EQ(e->txtPassword->text(), QString(10, ' '));

}

TEST_F(SchemaEditors, ADBATestsAnotherUsersLinkButNeitherChangesNorDropsIt)
{
    server.Dictionary().Define("DBA_DB_LINKS", "OWNER VARCHAR2(30), DB_LINK VARCHAR2(128), USERNAME VARCHAR2(30), HOST VARCHAR2(200)",
                               {{"HR", "H.EXAMPLE", "HR", "orcl4"}});
    server.On("SELECT COUNT(*) FROM DUAL@H.EXAMPLE").Returns("N NUMBER", {{1}});
    // Set on the session before the link is opened, as it decides that DBA_DB_LINKS is read.
    Logon()->Session()->DBAMODE = true;
    auto* other = Open<TfrmDBLink>(64, "HR", "H.EXAMPLE");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->txtUsing->text(), "orcl4") << "read from the DBA view";
    DialogResponder r;
    r.Answer(IDOK);
    server.ClearJournal();
    other->actOpenExecute();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "可以连接。");
    EXPECT_TRUE(server.Statements().contains("SELECT COUNT(*) FROM DUAL@H.EXAMPLE"));

    r.Answer(IDOK).Answer(IDOK);
    // Marks a change so that Compile has something to do and gets as far as the check of the
    // owner.
    other->SetModified(true);
    EXPECT_THROW(other->Compile(), EAbort);
    EXPECT_THROW(other->actDeleteExecute(), EAbort);
    ASSERT_EQ(r.Count(), 3);
    // Index 0 was the connection test; 1 and 2 are the refused compile and the refused delete.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(r.Asked(i).text, "不能更改属于其他用户的数据库链接。");
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(SchemaEditors, DatabaseLinkTestScriptAndDelete)
{
    server.On("SELECT COUNT(*) FROM DUAL@R.EXAMPLE").Returns("N NUMBER", {{1}});
    auto* e = Open<TfrmDBLink>(64, "SCOTT", "R.EXAMPLE");
    ASSERT_NE(e, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    e->actOpenExecute();
    EXPECT_EQ(r.Asked(0).text, "可以连接。");
    // Replaces the reply given above for the same statement, so the second test of the same link
    // fails.
    server.On("SELECT COUNT(*) FROM DUAL@R.EXAMPLE").Fails(12154, "TNS:could not resolve the connect identifier specified");
    r.Answer(IDOK);
    e->actOpenExecute();
    EXPECT_TRUE(r.Asked(1).text.startsWith("由于以下错误无法连接。\r\n\r\nORA-12154")) << r.Asked(1).text.toStdString();

    // The script of an existing link asks for its password where it belongs.
    Logon();
    ScriptOption.Owner = 1;
    const QString script = Script(64, "SCOTT", "R.EXAMPLE");
    // The dictionary does not give the password, so the script has <密码>, password, in its place
    // for the user to fill in.
    EXPECT_TRUE(script.startsWith("CREATE DATABASE LINK R.EXAMPLE\r\nCONNECT TO HR\r\nIDENTIFIED BY <密码>")) << script.toStdString();
    // The owner PUBLIC turns into the keyword PUBLIC, and a link for CURRENT_USER has no
    // IDENTIFIED BY line.
    EXPECT_EQ(Script(64, "PUBLIC", "P.EXAMPLE"), "CREATE PUBLIC DATABASE LINK P.EXAMPLE\r\nCONNECT TO CURRENT_USER\r\nUSING 'orcl3'\r\n/\r\n");

    // From the source page an IDENTIFIED BY without a password is refused before anything runs.
    e->pagObject->setCurrentWidget(e->tabSource);
    // The source page is compiled as text, so the missing password has to be found in the
    // statement and not in the field.
    r.Answer(IDOK);
    server.ClearJournal();
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(2).text, "请输入密码（IDENTIFIED BY语句）。");
    EXPECT_TRUE(Ran().isEmpty());

    // A page change of a changed link asks in this editor's words.
    e->pagObject->setCurrentWidget(e->tabDefine);
    e->txtUsing->setText("orcl9");
    // Cancel keeps the user on the define page with the change still in place.
    r.Answer(IDCANCEL);
    e->pagObject->setCurrentWidget(e->tabSource);
    EXPECT_EQ(r.Asked(3).text, "当前信息已被改变。需要编译吗？");
    EXPECT_EQ(e->pagObject->currentWidget(), e->tabDefine);
    e->SetModified(false);

    r.Answer(IDYES).Answer(IDOK);
    e->actDeleteExecute();
    EXPECT_EQ(Ran(), QStringList({"DROP DATABASE LINK R.EXAMPLE"}));
    // The responder counts through the whole test: two connection tests, the password, the page
    // change, the confirmation, and so this message at 5.
    EXPECT_EQ(r.Asked(5).text, "对象已经删除。");
}

TEST_F(SchemaEditors, LibraryAndJavaStatements)
{
    auto* lib = Open<TfrmLibrary>(65, "SCOTT", "LIB1");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->txtFileName->text(), "/u01/lib/ext.so");
    // The quote in the path must be doubled in the SQL string, or the literal would end in the
    // middle of the name.
    lib->txtFileName->setText("/u01/o'brien.so");
    server.ClearJournal();
    lib->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE LIBRARY SCOTT.LIB1\nAS '/u01/o''brien.so'"}));

    auto* fresh = new TfrmLibrary(Logon()->Session(), "SCOTT", "", omDefine);
    // For a new library the grant page is offered already, while the source page waits until there
    // is an object.
    EXPECT_TRUE(Shown(fresh, fresh->tabGrant));
    EXPECT_FALSE(Shown(fresh, fresh->tabSource));
    fresh->txtName->setText("LIB2");
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(fresh->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入外部文件名。");
    Logon();
    ScriptOption.Owner = 1;
    // The script is read from the server, so it has the original path and not the one compiled
    // above.
    EXPECT_EQ(Script(65, "SCOTT", "LIB1"), "CREATE OR REPLACE LIBRARY LIB1\r\nAS '/u01/lib/ext.so'\r\n/\r\n");

    // An existing Java class opens; its file name is not kept by the dictionary.
    auto* jc = Open<TfrmJavaC>(49, "SCOTT", "Hello");
    ASSERT_NE(jc, nullptr);
    EXPECT_EQ(jc->windowTitle(), "JAVA CLASS - SCOTT.Hello @ ORCL");
    EXPECT_EQ(jc->txtFileName->text(), "");
    jc->cmbDirectory->setEditText("JDIR");
    r.Answer(IDOK);
    EXPECT_THROW(jc->Compile(), EAbort);
    EXPECT_EQ(r.Asked(1).text, "请输入外部文件名。");
    jc->txtFileName->setText("Hello.class");
    // Ticking this adds AND COMPILE to the statement.
    jc->chkCompile->click();
    server.ClearJournal();
    jc->Compile();
    // The statement names the schema but no class, because Oracle takes the name from the class
    // file itself.
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE AND COMPILE JAVA CLASS SCHEMA SCOTT\nUSING BFILE (JDIR, 'Hello.class')"}));

    auto* jr = new TfrmJavaR(Logon()->Session(), "SCOTT", "", omDefine);
    EXPECT_TRUE(Shown(jr, jr->tabGrant));
    jr->txtName->setText("RES");
    jr->cmbDirectory->setEditText("JDIR");
    r.Answer(IDOK);
    EXPECT_THROW(jr->Compile(), EAbort);
    EXPECT_EQ(r.Asked(2).text, "请输入文件名。");
    r.Answer(IDOK);
    // The unknown resource raises a message, for which the answer above is queued, and Open gives
    // back no window.
    EXPECT_EQ(Open<TfrmJavaR>(50, "SCOTT", "NONE"), nullptr);
}

} // namespace
