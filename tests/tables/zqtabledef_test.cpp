// The definition report's reading of tables and views without a window, on the test server: what
// it reads must be what the editors show after their load, for every storage method, the column
// grid and the constraint tree, and the dependency trees when the report places them.

#include "frames/editorfixture.h"
#include "schema/fview.h"
#include "schema/zqviewdef.h"
#include "tables/ftable.h"
#include "tables/zqtabledef.h"

#include "controls/zqtreeview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "frames/rcross.h"
#include "frames/rstorage.h"
#include "frames/zqstoragedef.h"

#include <gtest/gtest.h>

namespace {

// Every header item of a table report, and the dependency trees.
TListReportDef AllItems()
{
    // Every item gets the same place, 1, 1, because the tests look values up by item and do not
    // examine the layout.
    TListReportDef def;
    for (TzqRepData item : {rtSchema, rtComment, rtTableName, rtStorageType, rtTableSpace, rtLogging, rtCache,
                            rtRowMovement, rtPctFree, rtPctUsed, rtIniTrans, rtMaxTrans, rtInitExtent, rtNextExtent,
                            rtPctIncrease, rtMinExtent, rtMaxExtent, rtFreeLists, rtFreeGroup, rtBufferPool,
                            rtPartitionKey, rtCross, rtCoverCross})
        def.Header.append({item, 1, 1});
    return def;
}

// A column grid row as the report takes it: the NOT NULL mark is "1" or nothing.
QString Cells(const TzqStringGrid* grid, int row)
{
    // The first six cells are name, type, size, NOT NULL, default and comment, in the order in
    // which the tests join the report's columns.
    QStringList cells = grid->Rows(row).mid(0, 6);
    // Any other mark, such as "0" or an empty cell, is reduced to nothing, so two ways of saying
    // nullable compare equal.
    cells[3] = cells[3] == "1" ? "1" : "";
    return cells.join("|");
}

QString Bool(bool on)
{
    return on ? "TRUE" : "FALSE";
}

// What the editor shows of the items, read from its controls after its load.
QHash<int, QString> EditorHeader(TfrmTable* t)
{
    // The dependency trees are not in this map, since the editor fills them only when its
    // cross-reference frame is told to show the object. The table test compares them separately.
    const TfraStorage* s = t->fraStorage;
    return {{rtSchema, t->Schema()},
            {rtComment, t->txtComment->text()},
            {rtTableName, t->ObjectName()},
            {rtStorageType, s->cmbStorageType->currentText()},
            {rtTableSpace, s->cmbTBS->currentText()},
            {rtLogging, Bool(s->chkLogging->isChecked())},
            {rtCache, Bool(s->chkCache->isChecked())},
            {rtRowMovement, Bool(s->chkRowMovement->isChecked())},
            {rtPctFree, s->txtPctFree->text()},
            {rtPctUsed, s->txtPctUsed->text()},
            {rtIniTrans, s->txtTrnInit->text()},
            {rtMaxTrans, s->txtTrnMax->text()},
            {rtInitExtent, s->txtInit->text()},
            {rtNextExtent, s->txtNext->text()},
            {rtPctIncrease, s->txtPctInc->text()},
            {rtMinExtent, s->txtMin->text()},
            {rtMaxExtent, s->txtMax->text()},
            {rtFreeLists, s->txtList->text()},
            {rtFreeGroup, s->txtListG->text()},
            {rtBufferPool, s->cmbBufPool->currentText()},
            {rtPartitionKey, s->txtPartItem->text()}};
}

// Fills the test server with one table for each storage method and a view. The tests then read an
// object twice, once by opening its editor and once through the report's reading function, and
// compare the two results as text. A second set of checks states the expected values outright,
// because a mistake common to both readings would go unnoticed in the comparison.
class DefinitionReading : public EditorTest {
protected:
    void SetUp() override
    {
        // EMP carries the special cases: a column type owned by HR, a default, a comment that
        // begins with an equals sign, a function index, an invisible index, and a trigger that
        // must not turn up among the keys. Its extents of 65536 and 3145728 bytes are expected
        // later as 64 and 3.
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), ADDR ADDRESS_T, NOTE VARCHAR2(20)")
            .ColumnAttr("EMP", "ADDR", "DATA_TYPE_OWNER", "HR")
            .ColumnAttr("EMP", "NOTE", "DATA_DEFAULT", "'-'")
            .Comment("EMP", {}, "员工")
            .Comment("EMP", "ENAME", "=姓名")
            .Set("ALL_TABLES", "EMP", "TABLESPACE_NAME", "USERS")
            .Set("ALL_TABLES", "EMP", "INITIAL_EXTENT", 65536)
            .Set("ALL_TABLES", "EMP", "NEXT_EXTENT", 3145728)
            .Set("ALL_TABLES", "EMP", "PCT_FREE", 20)
            .Set("ALL_TABLES", "EMP", "BUFFER_POOL", "RECYCLE")
            .Set("ALL_TABLES", "EMP", "ROW_MOVEMENT", "ENABLED")
            .Check("CK_NOTE", "EMP", "NOTE <> 'x'")
            .PrimaryKey("PK_EMP", "EMP", {"EMPNO"})
            .Index("PK_EMP", "EMP", {"EMPNO"}, true)
            .Index("EMP_IX", "EMP", {"ENAME"})
            .Set("ALL_INDEXES", "EMP_IX", "VISIBILITY", "INVISIBLE")
            .FunctionIndex("EMP_FX", "EMP", {"UPPER(\"ENAME\")"})
            .Trigger("EMP_BIU", "EMP")
            .PartitionedTable("SALES", "ID NUMBER, D DATE", "RANGE", {"D"})
            .Partition("P1", "TO_DATE('2010-01-01', 'YYYY-MM-DD')")
            .IndexOrganizedTable("IOT", "ID NUMBER, V VARCHAR2(10)", "OVF", 20, true)
            .TemporaryTable("GTT", "A NUMBER", false)
            .Cluster("EMP_DEPT", "DEPTNO NUMBER(2)")
            .ClusteredTable("CEMP", "EMPNO NUMBER, DEPTNO NUMBER(2)", "EMP_DEPT")
            .ObjectTable("PERSONS", "SCOTT", "PERSON_T", "NAME VARCHAR2(30)")
            .View("V_EMP", "EMPNO NUMBER(4), ADDR ADDRESS_T", "SELECT EMPNO, ADDR FROM EMP")
            .ColumnAttr("V_EMP", "ADDR", "DATA_TYPE_OWNER", "HR")
            .Comment("V_EMP", {}, "视图");
        // The reply has the columns but no rows, so the LOB query succeeds and finds nothing.
        server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Answers([](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30), SEGMENT_NAME VARCHAR2(30)");
            return reply;
        });
        server.OnMatch("^SELECT PCT_FREE, INI_TRANS").Answers([](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kKeyIndexColumns);
            return reply;
        });
        // V_EMP is registered as depending on EMP, which gives the reverse tree the one child that
        // is checked below.
        AnswerDependencies(server, "EMP", {"SCOTT", "V_EMP", "VIEW"});
        // The base set-up comes last, so whatever it asks of the server already finds the
        // dictionary and the answers above.
        EditorTest::SetUp();
    }
};

TEST_F(DefinitionReading, ATablesDefinitionIsWhatItsEditorShowsForEveryStorageMethod)
{
    const TListReportDef def = AllItems();
    for (const char* name : {"EMP", "SALES", "IOT", "GTT", "CEMP", "PERSONS"}) {
        SCOPED_TRACE(name);
        auto* editor = Open<TfrmTable>(45, "SCOTT", name);
        // The editor is dereferenced from here on, so a failed open must end the test and not just
        // be recorded.
        ASSERT_NE(editor, nullptr);
        // The editor's own prefix rule is passed on, so that a type of another schema is written
        // the same way on both sides.
        const TObjectDefinition d = TableReportDefinition(Logon()->Session(), editor->PrefixRule(), "SCOTT", name, def);
        const QHash<int, QString> shown = EditorHeader(editor);
        // The loop runs over the editor's items. A header value the editor does not show is
        // therefore not compared here.
        for (auto it = shown.begin(); it != shown.end(); ++it)
            EXPECT_EQ(d.Header.value(it.key()), it.value()) << RepDataTitles[it.key()][1].toStdString();

        QStringList columns, keys;
        for (const TDefColumn& c : d.Columns)
            columns << QStringList{c.Name, c.Type, c.Size, c.NotNull ? "1" : "", c.Default, c.Comment}.join("|") + "#" +
                           QString::number(c.KeyPosition);
        QStringList grid;
        // Row 0 is the heading and the last row is the empty one for appending, so both are
        // skipped. The number after "#" is the place in the primary key: indexOf gives -1 for
        // other columns, and adding one turns that into the report's 0.
        for (int row = 1; row < editor->grdColumn->RowCount() - 1; ++row)
            grid << Cells(editor->grdColumn, row) + "#" +
                        QString::number(editor->FPrimary.indexOf(editor->grdColumn->Cells(0, row)) + 1);
        EXPECT_EQ(columns, grid);

        for (const TDefKeyRecord& k : d.Keys)
            keys << k.Name + "|" + k.Value + "@" + QString::number(k.Kind);
        QStringList tree;
        // Only the first two branches of the tree are read, one after the other. The lists are
        // compared in order, so the report must deliver its keys in the sequence the tree shows
        // them.
        for (int top = 0; top < 2; ++top)
            for (int i = 0; i < editor->lstConst->TopItem(top)->Count(); ++i) {
                const TzqTreeNode* n = editor->lstConst->TopItem(top)->Item(i);
                // The node's image index stands for the kind of key and must equal the number in
                // the record's Kind.
                tree << n->Text() + "|" + n->SubItems().value(1) + "@" + QString::number(n->ImageIndex());
            }
        EXPECT_EQ(keys, tree);

        // The trees are empty until this call, so it has to come before the two comparisons.
        editor->fraCross->ShowData("SCOTT", name);
        EXPECT_EQ(d.Header.value(rtCross), DependencyTreeText(editor->fraCross->lstTree1));
        EXPECT_EQ(d.Header.value(rtCoverCross), DependencyTreeText(editor->fraCross->lstTree2));
    }
}

TEST_F(DefinitionReading, TheReadingNamesTheStorageAndKeysItFinds)
{
    // The same reading, its values stated: a wrong mapping in both the editor and the report
    // would pass the comparison above.
    const TObjectDefinition emp = TableReportDefinition(Logon()->Session(), DefinitionPrefixRule(Logon()->Session()), "SCOTT", "EMP", AllItems());
    EXPECT_EQ(emp.Header.value(rtStorageType), "标准");
    EXPECT_EQ(emp.Header.value(rtTableSpace), "USERS");
    // 65536 bytes are shown as 64, counted in K, while 3145728 is a whole number of M and is shown
    // as 3.
    EXPECT_EQ(emp.Header.value(rtInitExtent), "64");
    EXPECT_EQ(emp.Header.value(rtNextExtent), "3");
    EXPECT_EQ(emp.Header.value(rtPctFree), "20");
    EXPECT_EQ(emp.Header.value(rtBufferPool), "RECYCLE");
    EXPECT_EQ(emp.Header.value(rtRowMovement), "TRUE");
    EXPECT_EQ(emp.Header.value(rtComment), "员工");
    // Each level is indented by one ideographic space, U+3000, below the object itself.
    EXPECT_EQ(emp.Header.value(rtCoverCross), "SCOTT.EMP\n\u3000SCOTT.V_EMP");
    ASSERT_EQ(emp.Columns.size(), 4);
    // Key positions count from 1, since 0 means that the column is not in the primary key.
    EXPECT_EQ(emp.Columns[0].KeyPosition, 1);
    EXPECT_TRUE(emp.Columns[0].NotNull);
    EXPECT_EQ(emp.Columns[1].Comment, "=姓名");
    EXPECT_EQ(emp.Columns[2].Type, "HR.ADDRESS_T") << "script output prefixes another schema's type";
    EXPECT_EQ(emp.Columns[3].Default, "'-'");
    QStringList keys;
    for (const TDefKeyRecord& k : emp.Keys)
        keys << k.Name;
    EXPECT_EQ(keys, QStringList({"PK_EMP", "CK_NOTE", "EMP_FX", "EMP_IX"})) << "the key first, no key index, no trigger";
    // Neither a prefix rule nor any header item is passed, yet the partition key is there. Plain
    // header values are read whether or not the report places them.
    EXPECT_EQ(TableReportDefinition(Logon()->Session(), {}, "SCOTT", "SALES", {}).Header.value(rtPartitionKey), "D");
    const TObjectDefinition iot = TableReportDefinition(Logon()->Session(), {}, "SCOTT", "IOT", {});
    EXPECT_EQ(iot.Header.value(rtStorageType), "索引构成表");
    EXPECT_EQ(iot.Header.value(rtTableSpace), "USERS") << "the top index's";
    EXPECT_EQ(TableReportDefinition(Logon()->Session(), {}, "SCOTT", "GTT", {}).Header.value(rtStorageType), "临时表");
    // A table that is gone ends the object silently.
    EXPECT_THROW(TableReportDefinition(Logon()->Session(), {}, "SCOTT", "GONE", {}), EAbort);
}

TEST_F(DefinitionReading, AViewsDefinitionIsWhatItsEditorShows)
{
    auto* editor = Open<TfrmView>(47, "SCOTT", "V_EMP");
    ASSERT_NE(editor, nullptr);
    TListReportDef def;
    def.Header = {{rtComment, 1, 1}, {rtDDL, 2, 1}};
    const TObjectDefinition d = ViewReportDefinition(Logon()->Session(), editor->PrefixRule(), "SCOTT", "V_EMP", def);
    EXPECT_EQ(d.Header.value(rtComment), editor->txtComment->text());
    // The fixed text guards the comparison above, which two empty comments would also satisfy.
    EXPECT_EQ(d.Header.value(rtComment), "视图");
    QStringList columns, grid;
    for (const TDefColumn& c : d.Columns)
        columns << QStringList{c.Name, c.Type, c.Size, c.NotNull ? "1" : "", c.Default, c.Comment}.join("|");
    // A view's grid has no append row, so unlike the table test this loop runs to the last row.
    for (int row = 1; row < editor->grdColumn->RowCount(); ++row)
        grid << Cells(editor->grdColumn, row);
    EXPECT_EQ(columns, grid);
    EXPECT_EQ(d.Columns.value(1).Type, "HR.ADDRESS_T");
    EXPECT_TRUE(d.Header.value(rtDDL).contains("VIEW SCOTT.V_EMP")) << d.Header.value(rtDDL).toStdString();
    // As for a missing table, EAbort is raised, the exception that ends an action without a
    // message.
    EXPECT_THROW(ViewReportDefinition(Logon()->Session(), {}, "SCOTT", "GONE", {}), EAbort);
}

TEST(StorageTexts, BoxesShowWhatTheyOffer)
{
    // A size is shown in the largest unit that divides it evenly: 1048576 is 1 M, 65536 is 64 K,
    // and 1000 stays in bytes. Blank input stays empty, while text that is not a number becomes 0.
    // Only the number is checked, not the unit.
    const std::pair<const char*, const char*> sizes[] = {
        {"", ""}, {" ", ""}, {"65536", "64"}, {"1048576", "1"}, {"3145728", "3"}, {"1000", "1000"}, {"0", "0"}, {"x", "0"}};
    for (const auto& [bytes, shown] : sizes)
        EXPECT_EQ(SizeWithUnit(bytes).Number, shown) << bytes;
    EXPECT_EQ(BufferPoolText("KEEP"), "KEEP");
    // The match is case-sensitive, and a text the box does not offer is shown as empty.
    EXPECT_EQ(BufferPoolText("keep"), "");
    EXPECT_EQ(BufferPoolText(""), "");
    EXPECT_EQ(StorageMethodText(ptTemp, kStorageTable, 80100), "临时表");
    EXPECT_EQ(StorageMethodText(ptTemp, kStorageTable, 80000), "") << "not offered before 8.1";
    // ptLocal is not among the methods offered for a table, so even a recent version gives an
    // empty text.
    EXPECT_EQ(StorageMethodText(ptLocal, kStorageTable, 110000), "");
}

} // namespace
