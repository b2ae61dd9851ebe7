// The storage frame in test editors of each kind over the scripted test server: the methods and
// controls by kind and server version, what ShowDefine reads, the input check with its focus, the
// partition grids and the key-column picker.

#include "frames/rstorage.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/ffldlist.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "framefixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// An editor of one kind that holds the frame on its storage page, as the object editors will; an
// index or constraint editor names the table of the index.
class TestEditor : public FrameHost<TfraStorage>, public TStorageIndexedTable {
public:
    // fraStorage is a second name for the frame member of FrameHost, which is initialized before
    // this class's members; it owns nothing.
    TestEditor(TfrmObject* owner, int kind, const QString& tableOwner = {}, const QString& tableName = {})
        : FrameHost<TfraStorage>(owner, kind), fraStorage(frame), tableOwner(tableOwner), tableName(tableName)
    {
    }
    // Answers with the names given to the constructor. They are empty unless a test passes them,
    // as the index tests do to let the frame find the table's partitions and columns.
    void GetIndexedTable(QString& Schema, QString& TableName) const override
    {
        Schema = tableOwner;
        TableName = tableName;
    }
    // The load of the object: the frame's part of it, in the owners' order.
    void Load(const QString& schema, const QString& name, const std::function<void(TfraStorage*)>& attributes = {})
    {
        // Init sets the names and the method list, then the callback fills in what the owning
        // editor would know itself, such as tablespace, cluster or isIOT. ShowDefine comes after
        // it because it works from those values, and Save last, to make the loaded state the one
        // that IsCreate compares with.
        fraStorage->Init(schema, name);
        if (attributes)
            attributes(fraStorage);
        fraStorage->ShowDefine();
        fraStorage->Save();
        // Cleared after the controls have been filled, so that Modified() later tells only what
        // the test itself changed.
        SetModified(false);
    }

    TfraStorage* fraStorage;
    QString tableOwner, tableName;
};

// Gives the tests editors of any kind on a server of a chosen version, along with helpers that
// read the method list and the create text as string lists.
class StorageFrame : public FrameTest {
protected:
    void SetUp() override
    {
        // These two names are what the tablespace pick list offers in the tests below.
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"TS1"}, {"USERS"}});
        FrameTest::SetUp();
        zqOption.ShowStorageSource = true;
    }
    void TearDown() override
    {
        // Nothing asks about unsaved changes when the editors go.
        for (QWidget* w : main->ChildWindows())
            if (auto* form = dynamic_cast<TzqForm*>(w))
                form->SetModified(false);
        FrameTest::TearDown();
    }
    // An editor on a connection to a server of that version (the first editor's logon serves the
    // rest of the test unless connection is cleared).
    TestEditor* Editor(int kind, const QString& version = "11.2.0.1.0", const QString& tableOwner = {},
                       const QString& tableName = {})
    {
        if (!connection)
            server.SetVersion(version);
        return new TestEditor(Logon(), kind, tableOwner, tableName);
    }
    static QStringList Methods(TfraStorage* f)
    {
        QStringList items;
        for (int i = 0; i < f->cmbStorageType->count(); ++i)
            items << f->cmbStorageType->itemText(i);
        return items;
    }
    static QStringList Create(TfraStorage* f)
    {
        QStringList out;
        f->GetSourceCreate(out);
        return out;
    }

};

TEST_F(StorageFrame, MethodsAndShownControlsFollowTheKindAndTheServer)
{
    // For kind 45 the rows show what the version does: thirteen methods on 11.2, four on 8.0.5 and
    // two on 7.3.4. The flags tell which controls are left unhidden after Init.
    struct Case {
        int kind;
        QString version;
        QStringList methods;
        bool rowMovement, compress, cache, pctUsed, freeLists, bufPool, logging, methodPanel;
    } cases[] = {
        {45, "11.2.0.1.0",
         {"标准", "RANGE PARTITION", "LIST PARTITION", "HASH PARTITION", "RANGE/RANGE PARTITION", "RANGE/LIST PARTITION",
          "RANGE/HASH PARTITION", "LIST/RANGE PARTITION", "LIST/LIST PARTITION", "LIST/HASH PARTITION", "临时表", "聚簇",
          "索引构成表"},
         true, true, true, true, true, true, true, true},
        {45, "8.0.5.0.0", {"标准", "RANGE PARTITION", "聚簇", "索引构成表"}, false, false, true, true, true, true, true, true},
        {45, "7.3.4.0.0", {"标准", "聚簇"}, false, false, true, true, true, false, false, true},
        {46, "9.2.0.1.0", {"标准", "RANGE PARTITION", "HASH PARTITION"}, false, false, false, false, true, true, true, true},
        {66, "10.2.0.4.0", {"标准", "RANGE PARTITION", "HASH PARTITION"}, false, false, false, false, true, true, true, true},
        {61, "9.2.0.3.0", {"标准", "RANGE PARTITION", "HASH PARTITION", "LIST PARTITION", "聚簇"}, false, true, true, true,
         false, false, true, true},
        {62, "8.1.7.4.0", {"标准", "RANGE PARTITION", "HASH PARTITION"}, false, false, true, true, false, false, true, true},
        {59, "11.2.0.1.0", {"标准"}, false, false, false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Without this the first connection would serve all cases, and every row after the first
        // would be tested against the first row's version.
        connection = nullptr;
        TestEditor* e = Editor(c.kind, c.version);
        TfraStorage* f = e->fraStorage;
        f->Init("SCOTT", "T");
        const std::string what = std::to_string(c.kind) + " " + c.version.toStdString();
        EXPECT_EQ(Methods(f), c.methods) << what;
        EXPECT_EQ(f->cmbStorageType->currentIndex(), 0) << what;
        // isHidden() reports a control's own hidden state, while isVisible() would also be false
        // for a control on a page or window that is not shown.
        EXPECT_EQ(!f->chkRowMovement->isHidden(), c.rowMovement) << what;
        EXPECT_EQ(!f->chkCompress->isHidden(), c.compress) << what;
        EXPECT_EQ(!f->chkCache->isHidden(), c.cache) << what;
        EXPECT_EQ(!f->txtPctUsed->isHidden(), c.pctUsed) << what;
        EXPECT_EQ(!f->txtList->isHidden() && !f->txtListG->isHidden(), c.freeLists) << what;
        EXPECT_EQ(!f->cmbBufPool->isHidden(), c.bufPool) << what;
        EXPECT_EQ(!f->chkLogging->isHidden(), c.logging) << what;
        EXPECT_EQ(!f->pnlStorageType->isHidden(), c.methodPanel) << what;
        // Later loads change only the names.
        f->Init("HR", "T2");
        // The same list again: a second Init does not append the methods once more.
        EXPECT_EQ(Methods(f), c.methods) << what;
        EXPECT_EQ(f->TableName, "T2");
    }
}

TEST_F(StorageFrame, RangePartitionedTableLoadsItsPartitionsWithTags)
{
    // P1 names no tablespace and is expected to show USERS, while P2 has its own.
    server.Dictionary().User("SCOTT").PartitionedTable("SALES", "ID NUMBER, \"Day\" DATE", "RANGE", {"Day"})
        .Partition("P1", "100").Partition("P2", "MAXVALUE", "TS2");
    TestEditor* e = Editor(45);
    TfraStorage* f = e->fraStorage;
    // In Oracle a partitioned table has no tablespace of its own, so the owner's part of the load
    // leaves the box empty.
    e->Load("SCOTT", "SALES", [](TfraStorage* f) { f->cmbTBS->setEditText(""); });

    EXPECT_EQ(f->cmbStorageType->currentText(), "RANGE PARTITION");
    EXPECT_EQ(f->pagStorage->currentWidget(), f->tabPartition);
    // The key column comes back in quotes because of its mixed case, ready to go into a statement.
    EXPECT_EQ(f->txtPartItem->text(), "\"Day\"");
    TzqStringGrid* g = f->grdPartition;
    // The heading, two partitions and an empty last row in which a new partition can be typed.
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Rows(1).mid(0, 8), QStringList({"P1", "100", "10", "40", "1", "255", "USERS", "64"}));
    EXPECT_EQ(g->Rows(2).mid(0, 8), QStringList({"P2", "MAXVALUE", "10", "40", "1", "255", "TS2", "64"}));
    EXPECT_EQ(g->Cells(8, 1), "1024");
    EXPECT_EQ(g->Cells(pcBufPool, 1), "DEFAULT");
    EXPECT_TRUE(g->Rows(3).join("").isEmpty());
    // Object 0 of a row is its tag: the number of the loaded partition counted from 1, or 0 for a
    // row that is not in the dictionary. The tag ties a changed row to its old definition.
    EXPECT_EQ(g->Objects(0, 1), 1);
    EXPECT_EQ(g->Objects(0, 2), 2);
    EXPECT_EQ(g->Objects(0, 3), 0);
    EXPECT_TRUE(f->pnlSubPartition->isHidden());
    EXPECT_TRUE(f->chkLogging->isHidden()) << "LOGGING is an attribute-page box";
    EXPECT_FALSE(f->IsCreate());

    // Renaming a loaded partition is an ALTER.
    g->SetEditText(0, 1, "P0");
    EXPECT_TRUE(e->Modified());
    EXPECT_FALSE(f->IsCreate());
    QStringList alter;
    f->GetSourceAlterP(alter);
    // The row's tag is still 1, so the new name P0 is compared with the loaded P1 and gives a
    // rename instead of a drop and an add.
    EXPECT_EQ(alter, QStringList({"ALTER TABLE SCOTT.SALES RENAME PARTITION P1 TO P0", "/"}));
}

TEST_F(StorageFrame, ListHashAndCompositeMethodsFromTheDictionary)
{
    server.Dictionary().User("SCOTT")
        .PartitionedTable("L", "C VARCHAR2(2)", "LIST", {"C"}).Partition("PA", "'A', 'B'")
        .PartitionedTable("H", "C NUMBER", "HASH", {"C"}).Partition("H1", "").Partition("H2", "")
        .PartitionedTable("RL", "D NUMBER, R VARCHAR2(2)", "RANGE", {"D"}, "LIST", {"R"})
        .Partition("P1", "10").SubPartition("P1", "P1_A", "'A'").SubPartition("P1", "P1_B", "DEFAULT", "TS9")
        .Partition("P2", "20").SubPartition("P2", "P2_A", "'A'");

    TestEditor* list = Editor(45);
    list->Load("SCOTT", "L");
    EXPECT_EQ(list->fraStorage->cmbStorageType->currentText(), "LIST PARTITION");
    // The heading of the bound column follows the method: a value list for LIST, an upper limit
    // otherwise.
    EXPECT_EQ(list->fraStorage->grdPartition->Cells(1, 0), "值列表");

    TestEditor* hash = Editor(45);
    hash->Load("SCOTT", "H");
    TfraStorage* h = hash->fraStorage;
    EXPECT_EQ(h->cmbStorageType->currentText(), "HASH PARTITION");
    EXPECT_EQ(h->grdPartition->Cells(1, 0), "上限值");
    // A hash partition takes just a name and a tablespace, so every other column is locked.
    for (int col = 0; col < kPartitionCols; ++col)
        EXPECT_EQ(h->IsLockedCell(h->grdPartition, col, 1), col != pcName && col != pcTBS) << col;

    TestEditor* composite = Editor(45);
    composite->Load("SCOTT", "RL");
    TfraStorage* c = composite->fraStorage;
    EXPECT_EQ(c->cmbStorageType->currentText(), "RANGE/LIST PARTITION");
    EXPECT_FALSE(c->pnlSubPartition->isHidden());
    EXPECT_EQ(c->txtSubPartItem->text(), "R");
    TzqStringGrid* sub = c->grdSubPartition;
    // The heading, three subpartitions of both partitions together, and the empty last row.
    ASSERT_EQ(sub->RowCount(), 5);
    EXPECT_EQ(sub->Rows(1), QStringList({"P1", "P1_A", "'A'", "USERS"}));
    EXPECT_EQ(sub->Rows(2), QStringList({"P1", "P1_B", "DEFAULT", "TS9"}));
    EXPECT_EQ(sub->Rows(3), QStringList({"P2", "P2_A", "'A'", "USERS"}));
    EXPECT_EQ(sub->Objects(0, 3), 3) << "subpartitions are numbered over all partitions";
    // The table's own attribute NOCACHE comes before the partition clause, and both BY lines
    // before the partition list. The comparison stops at five lines, before the first partition's
    // storage.
    EXPECT_EQ(Create(c).mid(0, 5), QStringList({"NOCACHE", "PARTITION BY RANGE(D)", "SUBPARTITION BY LIST(R)", "(",
                                                "    PARTITION P1 VALUES LESS THAN (10)"}));
}

TEST_F(StorageFrame, AMaterializedViewLogReadsThePartitionsOfItsLogTable)
{
    // The master table has one partition and the log table two, with different names, so the grid
    // shows which of them was read.
    server.Dictionary().User("SCOTT")
        .PartitionedTable("EMP", "ID NUMBER", "HASH", {"ID"}).Partition("M1", "")
        .PartitionedTable("MLOG$_EMP", "ID NUMBER", "HASH", {"ID"}).Partition("L1", "").Partition("L2", "");
    TestEditor* e = Editor(62);
    // The callback runs between Init and ShowDefine, so the dictionary is read under the log
    // table's name, while the statement below still names the master table SCOTT.EMP.
    e->Load("SCOTT", "EMP", [](TfraStorage* f) { f->TableName = "MLOG$_EMP"; });
    TfraStorage* f = e->fraStorage;
    EXPECT_EQ(f->cmbStorageType->currentText(), "HASH PARTITION");
    EXPECT_EQ(f->grdPartition->Cols(0).mid(1, 2), QStringList({"L1", "L2"}));
    EXPECT_TRUE(f->IsLockedCell(f->grdPartition, pcList, 1));
    // Changing the tablespace of a loaded partition means moving it; the untouched L1 gives no
    // statement.
    f->grdPartition->SetEditText(pcTBS, 2, "TS2");
    QStringList alter;
    f->GetSourceAlterP(alter);
    EXPECT_EQ(alter, QStringList({"ALTER MATERIALIZED VIEW LOG ON SCOTT.EMP MOVE PARTITION L2 TABLESPACE TS2", "/"}));
}

TEST_F(StorageFrame, ShowDefineReadsTheDictionaryInOrder)
{
    server.Dictionary().User("SCOTT").PartitionedTable("H", "C NUMBER", "HASH", {"C"}).Partition("H1", "");
    // Subpartitions are read on 9.2 but not on 9.0.1, which is the boundary this pair of versions
    // checks.
    for (const auto& [version, subpartitions] : {std::pair{QString("9.2.0.1.0"), true}, std::pair{QString("9.0.1.0.0"), false}}) {
        connection = nullptr;
        TestEditor* e = Editor(45, version);
        e->fraStorage->Init("SCOTT", "H");
        // Drops the statements of the logon and of Init, so the journal holds the ones ShowDefine
        // sends.
        server.ClearJournal();
        e->fraStorage->ShowDefine();
        // The texts are built for 9.2 in both rounds: the older server differs in leaving out two
        // queries, not in the wording of the others.
        const TStorageQueries q = StorageQueries(45, 90200);
        QStringList expected{q.PartHeader, q.PartItem, q.Partition};
        if (subpartitions)
            expected << q.SubPartItem << q.SubPartition;
        // The index partition query is last in both rounds, after the subpartitions where those
        // are read.
        expected << q.IdxPart;
        EXPECT_EQ(server.Statements(), expected) << version.toStdString();
        // Owner and name travel as binds in each of the calls, not as text inside the statement.
        for (const zqtest::Call& call : server.Calls()) {
            EXPECT_EQ(call.binds.value("OWNER"), "SCOTT");
            EXPECT_EQ(call.binds.value("NAME"), "H");
        }
    }
}

TEST_F(StorageFrame, OldServersReadNoPartitioningType)
{
    server.Dictionary().User("SCOTT").PartitionedTable("H", "C NUMBER", "HASH", {"C"}).Partition("H1", "");
    TestEditor* e = Editor(45, "8.0.6.0.0");
    e->Load("SCOTT", "H");
    // The table is defined as HASH, but on this version the type is not asked for, so the frame
    // falls back to RANGE.
    EXPECT_EQ(e->fraStorage->cmbStorageType->currentText(), "RANGE PARTITION");
    for (const QString& sql : server.Statements())
        EXPECT_FALSE(sql.contains("PARTITIONING_TYPE")) << sql.toStdString();
}

TEST_F(StorageFrame, LocalIndexesTakeThePartitionsOfTheirTable)
{
    // Table and index have the same partition names but the index has its own tablespaces, IX1 and
    // IX2, which tells the two sources apart.
    server.Dictionary().User("SCOTT")
        .PartitionedTable("SALES", "D NUMBER, H NUMBER", "RANGE", {"D"}, "HASH", {"H"})
        .Partition("P1", "10").SubPartition("P1", "S1", "").Partition("P2", "20").SubPartition("P2", "S2", "")
        .PartitionedIndex("SALES_IX", "SALES", {"D"}, "RANGE", "LOCAL", {"D"}, "HASH", {"H"})
        .Partition("P1", "10", "IX1").SubPartition("P1", "S1", "", "IX1").Partition("P2", "20", "IX2")
        .SubPartition("P2", "S2", "", "IX2");

    // A loaded local index shows its own partitions, tagged.
    TestEditor* loaded = Editor(46, "11.2.0.1.0", "SCOTT", "SALES");
    loaded->Load("SCOTT", "SALES_IX");
    TfraStorage* f = loaded->fraStorage;
    // BaseMode keeps how the table is partitioned, while the combo box shows just LOCAL; the
    // subpartition panel is shown because the base is composite.
    EXPECT_EQ(f->BaseMode, ptRangeHash);
    EXPECT_EQ(f->cmbStorageType->currentText(), "LOCAL PARTITION");
    EXPECT_EQ(f->grdPartition->Cells(pcTBS, 1), "IX1");
    EXPECT_EQ(f->grdPartition->Objects(0, 2), 2);
    // A local index follows its table in keys and number of partitions, so the key boxes and the
    // insert button are off and the bounds are locked. The tablespace remains its own.
    EXPECT_FALSE(f->txtPartItem->isEnabled());
    EXPECT_FALSE(f->btnPartIns->isEnabled());
    EXPECT_FALSE(f->pnlSubPartition->isHidden());
    EXPECT_FALSE(f->txtSubPartItem->isEnabled());
    EXPECT_TRUE(f->IsLockedCell(f->grdPartition, pcBound, 1));
    EXPECT_TRUE(f->IsLockedCell(f->grdPartition, pcPctUsed, 1));
    EXPECT_TRUE(f->IsLockedCell(f->grdSubPartition, scBound, 1));

    // A new index on the table: choosing LOCAL copies the table's partitions, untagged.
    TestEditor* fresh = Editor(46, "11.2.0.1.0", "SCOTT", "SALES");
    TfraStorage* n = fresh->fraStorage;
    n->Init("SCOTT", ""); // a new index reads no definition
    // Makes the standard method the saved state without reading a definition, so choosing LOCAL
    // below counts as a change of method.
    n->Save();
    EXPECT_EQ(Methods(n).last(), "LOCAL PARTITION");
    // The change of the method is what copies the table's partitions into the grids.
    n->cmbStorageType->setCurrentIndex(Methods(n).indexOf("LOCAL PARTITION"));
    EXPECT_EQ(n->txtPartItem->text(), "D");
    // The heading and the two partitions, with no empty last row, since none can be added to a
    // local index.
    ASSERT_EQ(n->grdPartition->RowCount(), 3);
    // Name and bound are copied but the tablespace stays empty, so the index does not inherit the
    // table's and the create text has no TABLESPACE.
    EXPECT_EQ(n->grdPartition->Rows(1).mid(0, 3), QStringList({"P1", "10", ""}));
    // Tag 0 marks the copied rows as not yet existing in the index.
    EXPECT_EQ(n->grdPartition->Objects(0, 1), 0);
    EXPECT_EQ(n->grdSubPartition->Rows(2).mid(0, 3), QStringList({"P2", "S2", ""}));
    EXPECT_TRUE(n->IsCreate()) << "a new method";
    // Only names are written: the bounds and key columns shown in the frame belong to the table
    // and have no place in a LOCAL clause.
    EXPECT_EQ(Create(n), QStringList({"LOCAL (", "    PARTITION P1", "        (", "            SUBPARTITION S1",
                                      "        ),", "    PARTITION P2", "        (", "            SUBPARTITION S2",
                                      "        )", ")"}));
}

TEST_F(StorageFrame, ClusterTemporaryAndIndexOrganizedTables)
{
    server.Dictionary().User("SCOTT")
        .Cluster("EMP_DEPT", "DEPTNO NUMBER(2), \"Loc\" VARCHAR2(13 CHAR)")
        .ClusteredTable("EMP", "EMPNO NUMBER, DEPTNO NUMBER(2)", "EMP_DEPT")
        .TemporaryTable("GTT", "A NUMBER", false)
        .IndexOrganizedTable("IOT", "ID NUMBER, V VARCHAR2(10)", "OVF", 20, true)
        .Index("GTT_IX", "GTT", {"A"});

    TestEditor* clustered = Editor(45);
    // The cluster's name is part of what the table editor loads; ShowDefine picks the method from
    // it and lists the cluster's columns.
    clustered->Load("SCOTT", "EMP", [](TfraStorage* f) { f->cmbCluster->setEditText("EMP_DEPT"); });
    TfraStorage* c = clustered->fraStorage;
    EXPECT_EQ(c->cmbStorageType->currentText(), "聚簇");
    EXPECT_EQ(c->pagStorage->currentWidget(), c->tabCluster);
    ASSERT_EQ(c->lstColumn->Count(), 2);
    EXPECT_EQ(c->lstColumn->Item(1).Caption, "Loc");
    // The length is shown as the bare 13, without its CHAR unit.
    EXPECT_EQ(c->lstColumn->Item(1).SubItems, QStringList({"VARCHAR2", "13"}));
    // The name is listed without quotes but gets them back in SQL. No storage lines follow,
    // because a clustered table is stored in its cluster.
    EXPECT_EQ(Create(c), QStringList({"CLUSTER EMP_DEPT (DEPTNO, \"Loc\")"}));

    // Naming a cluster in a new table and leaving the box lists its columns.
    TestEditor* fresh = Editor(45);
    fresh->Load("SCOTT", "NEWT", [](TfraStorage* f) { f->cmbTBS->setEditText("USERS"); });
    TfraStorage* n = fresh->fraStorage;
    main->activateWindow();
    // Focus events reach the controls of an active window, and the column list is filled by the
    // cluster box losing its focus.
    QApplication::setActiveWindow(main.get());
    n->cmbStorageType->setCurrentText("聚簇");
    n->cmbCluster->setFocus();
    n->cmbCluster->setEditText("EMP_DEPT");
    // Moving on to another control is the step that triggers the lookup; setting the text alone is
    // not what is tested here.
    n->txtPctFree->setFocus();
    EXPECT_EQ(n->lstColumn->Count(), 2);

    TestEditor* temp = Editor(45);
    temp->Load("SCOTT", "GTT", [](TfraStorage* f) { f->rdoSession->setChecked(true); });
    EXPECT_EQ(temp->fraStorage->cmbStorageType->currentText(), "临时表");
    // The session option gives PRESERVE ROWS, and neither a tablespace nor a storage clause is
    // written for a temporary table.
    EXPECT_EQ(Create(temp->fraStorage), QStringList({"ON COMMIT PRESERVE ROWS", "NOCACHE", "DISABLE ROW MOVEMENT"}));

    // An index on a temporary table has nothing to choose.
    TestEditor* tempIndex = Editor(46, "11.2.0.1.0", "SCOTT", "GTT");
    tempIndex->Load("SCOTT", "GTT_IX");
    EXPECT_EQ(Methods(tempIndex->fraStorage).last(), "临时表");
    EXPECT_EQ(tempIndex->fraStorage->cmbStorageType->currentText(), "临时表");
    // The frame as a whole is disabled, not its single controls.
    EXPECT_FALSE(tempIndex->fraStorage->isEnabled());
    tempIndex->Load("SCOTT", "GTT_IX");
    EXPECT_EQ(Methods(tempIndex->fraStorage).count("临时表"), 1) << "a reload adds it once";

    TestEditor* iot = Editor(45);
    // The table editor knows that the table is index-organized and says so before ShowDefine,
    // which then reads the top index and the overflow segment.
    iot->Load("SCOTT", "IOT", [](TfraStorage* f) { f->isIOT = true; });
    TfraStorage* i = iot->fraStorage;
    EXPECT_EQ(i->cmbStorageType->currentText(), "索引构成表");
    EXPECT_TRUE(i->chkMapping->isChecked());
    EXPECT_TRUE(i->chkOverFlow->isChecked());
    EXPECT_TRUE(i->grpOverFlow->isEnabled());
    EXPECT_EQ(i->txtPctThreshold->text(), "20");
    EXPECT_EQ(i->cmbIOTTBS->currentText(), "OVF");
    // The extent size is split into a number and a unit box, here 64 and KB.
    EXPECT_EQ(i->txtIOTInit->text(), "64");
    EXPECT_EQ(i->cmbIOTInit->currentText(), "KB");
    EXPECT_EQ(i->cmbTBS->currentText(), "USERS") << "the top index's attributes";
    EXPECT_EQ(i->txtInit->text(), "128");
    EXPECT_EQ(i->cmbBufPool->currentText(), "KEEP");
    // An index-organized table has neither PCTUSED nor CACHE, so both controls go away with the
    // method.
    EXPECT_TRUE(i->txtPctUsed->isHidden());
    EXPECT_TRUE(i->chkCache->isHidden());
    EXPECT_FALSE(i->IsCreate());
    // PCTUSED hidden by the index-organized method stays hidden.
    i->cmbStorageType->setCurrentText("标准");
    EXPECT_TRUE(i->txtPctUsed->isHidden());
    EXPECT_FALSE(i->chkCache->isHidden());
    // The method now differs from the saved one, and that cannot be reached by an ALTER, so the
    // table would be created anew.
    EXPECT_TRUE(i->IsCreate());
}

TEST_F(StorageFrame, ACheckFailureWarnsFocusesAndAborts)
{
    TestEditor* e = Editor(45);
    e->Load("SCOTT", "NEWT");
    TfraStorage* f = e->fraStorage;
    e->activateWindow();
    QApplication::setActiveWindow(main.get());
    f->cmbStorageType->setCurrentText("RANGE PARTITION");
    f->txtPartItem->setText("D");
    f->grdPartition->SetEditText(0, 1, "P1");
    // Typing the name has filled in MAXVALUE as the bound, so it is emptied again, with SetCells,
    // to make the check fail.
    f->grdPartition->SetCells(pcBound, 1, "");

    DialogResponder dialogs;
    // The answer is queued first because Check does not return until its message box has been
    // closed.
    dialogs.Answer(IDOK);
    // The user has already seen the warning, so EAbort only ends the action.
    EXPECT_THROW(f->Check(), EAbort);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Asked(0).text, "请设置上限值。");
    // The mask 0xF0 picks the icon bits out of the message box flags and leaves the buttons aside.
    EXPECT_EQ(dialogs.Asked(0).flags & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(f->grdPartition->Col(), pcBound);
    EXPECT_EQ(f->grdPartition->Row(), 1);

    // The bound is repaired before the key is emptied, so one fault at a time is present and the
    // message can be tied to it.
    f->grdPartition->SetCells(pcBound, 1, "100");
    f->txtPartItem->setText("");
    dialogs.Answer(IDOK);
    EXPECT_THROW(f->Check(), EAbort);
    EXPECT_EQ(dialogs.Asked(1).text, "请指定分区的列名。");
    // Asks the window for its focus widget, which is kept even while the window is not the active
    // one.
    EXPECT_EQ(f->window()->focusWidget(), f->txtPartItem);

    f->txtPartItem->setText("D");
    EXPECT_NO_THROW(f->Check());
}

TEST_F(StorageFrame, EveryCheckFocusesItsControl)
{
    // Each case fills in just enough to pass the earlier checks and fail at the one named by
    // message. col and row are compared for grids only; -1 stands for a control without cells.
    struct Case {
        QString method;
        std::function<void(TfraStorage*)> input;
        QString message;
        std::function<QWidget*(TfraStorage*)> focus;
        int col, row;
    } cases[] = {
        {"聚簇", [](TfraStorage*) {}, "请指定聚簇。", [](TfraStorage* f) -> QWidget* { return f->cmbCluster; }, -1, -1},
        {"索引构成表",
         [](TfraStorage* f) {
             f->chkOverFlow->setChecked(true);
             // 51 is the first value above the allowed range of 1 to 50.
             f->txtPctThreshold->setText("51");
         },
         "请指定1～50%范围内的度量阀值。", [](TfraStorage* f) -> QWidget* { return f->txtPctThreshold; }, -1, -1},
        {"RANGE/HASH PARTITION",
         [](TfraStorage* f) {
             f->txtPartItem->setText("D");
             // The typed name also brings MAXVALUE as the bound, so the partition itself is
             // complete and the missing subpartition key is what is found.
             f->grdPartition->SetEditText(0, 1, "P1");
         },
         "请指定子分区的列名。", [](TfraStorage* f) -> QWidget* { return f->txtSubPartItem; }, -1, -1},
        {"RANGE/LIST PARTITION",
         [](TfraStorage* f) {
             f->txtPartItem->setText("D");
             f->txtSubPartItem->setText("R");
             f->grdPartition->SetEditText(0, 1, "P1");
             f->grdSubPartition->SetEditText(0, 1, "P1");
             // The subpartition has its partition and its name, which leaves the value list as the
             // one missing cell, at scBound in row 1.
             f->grdSubPartition->SetEditText(1, 1, "S1");
         },
         "请指定值列表。", [](TfraStorage* f) -> QWidget* { return f->grdSubPartition; }, scBound, 1},
        {"LIST PARTITION", [](TfraStorage* f) { f->txtPartItem->setText("D"); }, "请指定一个以上的分区。",
         [](TfraStorage* f) -> QWidget* { return f->grdPartition; }, 0, 1},
    };
    for (const Case& c : cases) {
        // A new editor for each case, so no input of the case before is left in the controls.
        TestEditor* e = Editor(45);
        e->Load("SCOTT", "NEWT", [](TfraStorage* f) { f->cmbTBS->setEditText("USERS"); });
        TfraStorage* f = e->fraStorage;
        f->cmbStorageType->setCurrentText(c.method);
        c.input(f);
        DialogResponder dialogs;
        dialogs.Answer(IDOK);
        EXPECT_THROW(f->Check(), EAbort) << c.method.toStdString();
        EXPECT_EQ(dialogs.Asked(0).text, c.message);
        QWidget* focus = c.focus(f);
        // An editable combo box or a grid may hold the focus in a child, its line edit or cell
        // editor, so an ancestor of the focused widget counts as well.
        EXPECT_EQ(f->window()->focusWidget() == focus || focus->isAncestorOf(f->window()->focusWidget()), true)
            << c.method.toStdString();
        if (auto* grid = dynamic_cast<TzqStringGrid*>(focus)) {
            EXPECT_EQ(grid->Col(), c.col);
            EXPECT_EQ(grid->Row(), c.row);
        }
    }
}

TEST_F(StorageFrame, TypingInsertingAndDeletingRows)
{
    TestEditor* e = Editor(45);
    e->Load("SCOTT", "NEWT");
    TfraStorage* f = e->fraStorage;
    TzqStringGrid* g = f->grdPartition;
    f->cmbStorageType->setCurrentText("RANGE PARTITION");
    // Choosing the method has marked the editor modified; cleared so that the check below speaks
    // for the typing alone.
    e->SetModified(false);

    // Typing into the last row appends one, with MAXVALUE as the new range partition's bound.
    ASSERT_EQ(g->RowCount(), 2);
    g->SetEditText(0, 1, "P");
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(pcBound, 1), "MAXVALUE");
    // The appended row has tag 0 because it stands for nothing in the dictionary.
    EXPECT_EQ(g->Objects(0, 2), 0);
    EXPECT_TRUE(e->Modified());

    // A list partition's values stay empty.
    f->cmbStorageType->setCurrentText("LIST PARTITION");
    // The current method decides the default bound: row 1 keeps its MAXVALUE from the range method
    // while row 2 gets none.
    g->SetEditText(0, 2, "L");
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(pcBound, 2), "");

    // Insert at the current row, delete the current row; nothing goes below two rows.
    g->FocusCell(0, 2);
    f->btnPartIns->click();
    // The new blank row goes in at row 2, the current one, and pushes L down to row 3.
    EXPECT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Cells(0, 2), "");
    EXPECT_EQ(g->Cells(0, 3), "L");
    EXPECT_EQ(g->Objects(0, 2), 0);
    f->btnPartDel->click();
    EXPECT_EQ(g->Cells(0, 2), "L");
    // Ends with the heading and one row, the least the grid keeps.
    while (g->RowCount() > 2)
        f->btnPartDel->click();
    e->SetModified(false);
    // With two rows the count cannot fall any further, but the click still marks the editor
    // modified.
    f->btnPartDel->click();
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_TRUE(e->Modified());

    // A locked cell is painted grey and takes no editor.
    f->cmbStorageType->setCurrentText("HASH PARTITION");
    // SetCells can write to a locked cell; the text is there so that the pixel check can show it
    // is not painted.
    g->SetCells(pcBound, 1, "HIDDEN");
    e->resize(900, 500);
    const QImage shot = g->viewport()->grab().toImage();
    const QColor face = g->palette().color(QPalette::Button);
    // The model does not count the heading, so its row 0 is row 1 of the grid.
    const QRect locked = g->visualRect(g->model()->index(0, pcBound));
    const QRect open = g->visualRect(g->model()->index(0, pcTBS));
    EXPECT_EQ(shot.pixelColor(locked.center()), face);
    // Sampled 4 pixels from the left edge, where text would start; the centre alone could miss a
    // short text.
    EXPECT_EQ(shot.pixelColor(locked.left() + 4, locked.center().y()), face) << "its text is not shown";
    EXPECT_NE(shot.pixelColor(open.center()), face);
    g->setFocus();
    g->FocusCell(pcPctFree, 1);
    // Editing is an option of the whole grid, so it is switched as the focus moves: off on a
    // locked cell and on again at the tablespace cell below.
    EXPECT_FALSE(g->Options() & goEditing);
    EXPECT_FALSE(g->EditorMode());
    g->FocusCell(pcTBS, 1);
    EXPECT_TRUE(g->Options() & goEditing);
}

TEST_F(StorageFrame, NamesAreTypedInUpperCaseUnlessLowerNamesAreOn)
{
    for (bool lower : {false, true}) {
        zqOption.UseLowerName = lower;
        TestEditor* e = Editor(45);
        // Reset at once so the global option does not leak into other tests. The frame still
        // follows the earlier value, so it takes the setting when the editor is built.
        zqOption.UseLowerName = false;
        e->Load("SCOTT", "NEWT");
        TfraStorage* f = e->fraStorage;
        f->cmbStorageType->setCurrentText("HASH PARTITION");
        main->activateWindow();
        QApplication::setActiveWindow(main.get());
        TzqStringGrid* g = f->grdPartition;
        g->setFocus();
        g->FocusCell(0, 1);
        g->SetEditorMode(true);
        ASSERT_TRUE(g->InplaceEditor());
        // Real key events go to the cell editor because the upper case is applied while typing;
        // SetCells would not show it.
        QTest::keyClicks(g->InplaceEditor(), "p1");
        EXPECT_EQ(g->Cells(0, 1), lower ? "p1" : "P1");
        g->FocusCell(pcTBS, 1);
        g->SetEditorMode(true);
        QTest::keyClicks(g->InplaceEditor(), "x");
        EXPECT_EQ(g->Cells(pcTBS, 1).left(1), "x") << "other cells keep the case typed";
    }
}

TEST_F(StorageFrame, PickListsOfTheGrids)
{
    TestEditor* e = Editor(45);
    e->Load("SCOTT", "NEWT");
    TfraStorage* f = e->fraStorage;
    f->cmbStorageType->setCurrentText("RANGE/HASH PARTITION");
    f->grdPartition->SetEditText(0, 1, "P1");
    f->grdPartition->SetEditText(0, 2, "P2");
    // The same name a second time, to see that the partition pick list offers it once.
    f->grdPartition->SetEditText(0, 3, "P1");
    QStringList items;
    // Raises the signal that the grid sends when a list is opened, so the handler fills items
    // without a popup.
    emit f->grdSubPartition->OnGetPickListitems(scPartition, 1, items);
    EXPECT_EQ(items, QStringList({"P1", "P2"}));
    items.clear();
    emit f->grdPartition->OnGetPickListitems(pcTBS, 1, items);
    EXPECT_EQ(items, QStringList({"TS1", "USERS"}));
    items.clear();
    emit f->grdPartition->OnGetPickListitems(pcBufPool, 1, items);
    EXPECT_EQ(items, QStringList({"KEEP", "RECYCLE", "DEFAULT"}));
    // Hash subpartitions have no values, so their bound cell is locked.
    EXPECT_TRUE(f->IsLockedCell(f->grdSubPartition, scBound, 1));
}

TEST_F(StorageFrame, KeyColumnsArePickedFromTheIndexedTable)
{
    server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), \"Mixed\" DATE, SAL NUMBER");
    TestEditor* e = Editor(46, "11.2.0.1.0", "SCOTT", "EMP");
    e->Load("SCOTT", "EMP_IX", [](TfraStorage* f) { f->cmbTBS->setEditText("USERS"); });
    TfraStorage* f = e->fraStorage;
    f->cmbStorageType->setCurrentText("HASH PARTITION");
    // A key that is already entered, quoted for its mixed case, which the picker has to recognize
    // as the column Mixed.
    f->txtPartItem->setText("\"Mixed\"");

    DialogResponder dialogs;
    // The click on btnField below blocks while the picker is open, so its handling is handed over
    // beforehand and runs inside that click.
    dialogs.AnswerWith([](QDialog& d) {
        auto& picker = static_cast<TfrmFieldList&>(d);
        EXPECT_EQ(picker.windowTitle(), "项目列表 - SCOTT.EMP @ ORCL");
        ASSERT_EQ(picker.lstSelect->count(), 1);
        EXPECT_EQ(picker.lstSelect->item(0)->text(), "Mixed");
        // Keyboard only: the last column, Enter; then the first, Enter.
        picker.lstAll->setCurrentRow(2);
        QTest::keyClick(picker.lstAll, Qt::Key_Return);
        picker.lstAll->setCurrentRow(0);
        QTest::keyClick(picker.lstAll, Qt::Key_Enter);
        picker.btnSelect->click();
    });
    f->btnField->click();
    // Picked columns follow the old key in the order of picking, and only the mixed-case name is
    // quoted.
    EXPECT_EQ(f->txtPartItem->text(), "\"Mixed\", SAL, EMPNO");
    EXPECT_TRUE(e->Modified());

    // Closing the picker changes nothing.
    dialogs.AnswerWith([](QDialog& d) { static_cast<TfrmFieldList&>(d).btnExit->click(); });
    f->btnField->click();
    EXPECT_EQ(f->txtPartItem->text(), "\"Mixed\", SAL, EMPNO");
}

TEST_F(StorageFrame, DictionaryErrorsReachTheEditorWithTheCursorRestored)
{
    server.OnMatch("FROM ALL_PART_TABLES").Fails(1017, "ORA-00942: table or view does not exist");
    TestEditor* e = Editor(45);
    e->fraStorage->Init("SCOTT", "T");
    EXPECT_THROW(e->fraStorage->ShowDefine(), std::exception);
    // No override cursor is left, so the wait cursor is taken back even when the read throws.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StorageFrame, ScriptingFromTheTableEditorSwitchesTheOwnerToAWindow)
{
    TestEditor* e = Editor(45);
    e->Load("SCOTT", "T", [](TfraStorage* f) { f->cmbTBS->setEditText("USERS"); });
    e->SourceMode = smText;
    // With this option off, the script text leaves out the TABLESPACE line although the box holds
    // USERS.
    ScriptOption.TBS = false;
    EXPECT_EQ(Create(e->fraStorage), QStringList({"NOCACHE", "LOGGING"}));
    // With the flag set, the same call switches the owner from smText to smShow first, and in that
    // mode the script option no longer suppresses the tablespace.
    zqOption.flgCallFromTbl = true;
    EXPECT_EQ(Create(e->fraStorage), QStringList({"TABLESPACE USERS", "NOCACHE", "LOGGING"}));
    EXPECT_EQ(e->SourceMode, smShow);
    // ScriptOption is shared by all tests, so it gets its value back.
    ScriptOption.TBS = true;
}

TEST_F(StorageFrame, HashPartitionsWithTheKeyboardAlone)
{
    server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), DEPTNO NUMBER");
    TestEditor* e = Editor(46, "11.2.0.1.0", "SCOTT", "EMP");
    e->Load("SCOTT", "EMP_IX", [](TfraStorage* f) { f->cmbTBS->setEditText("USERS"); });
    TfraStorage* f = e->fraStorage;
    main->activateWindow();
    QApplication::setActiveWindow(main.get());

    // The method by its first letter.
    f->cmbStorageType->setFocus();
    // A combo box jumps to the entry that starts with the typed letter, and HASH PARTITION is the
    // one with H for an index.
    QTest::keyClick(f->cmbStorageType, Qt::Key_H);
    ASSERT_EQ(f->cmbStorageType->currentText(), "HASH PARTITION");
    EXPECT_EQ(f->pagStorage->currentWidget(), f->tabPartition);

    // The key columns: the picker's button by Space, a column by its first letters and Enter.
    DialogResponder dialogs;
    dialogs.AnswerWith([](QDialog& d) {
        auto& picker = static_cast<TfrmFieldList&>(d);
        EXPECT_EQ(picker.btnSelect->shortcut(), QKeySequence("Alt+S"));
        picker.lstAll->setFocus();
        // The list searches by the letters typed in quick succession, so DEP lands on DEPTNO and
        // not on a column before it.
        QTest::keyClicks(picker.lstAll, "DEP");
        QTest::keyClick(picker.lstAll, Qt::Key_Return);
        picker.btnSelect->click();
    });
    f->btnField->setFocus();
    QTest::keyClick(f->btnField, Qt::Key_Space);
    EXPECT_EQ(f->txtPartItem->text(), "DEPTNO");

    // The partitions typed into the grid, one row after the other.
    TzqStringGrid* g = f->grdPartition;
    g->setFocus();
    g->FocusCell(0, 1);
    // Moving to an editable cell opens its editor without a further key.
    ASSERT_TRUE(g->EditorMode());
    QTest::keyClicks(g->InplaceEditor(), "h1");
    // Typing in row 1 has appended row 2, so Down has a row to go to and the editor opens there
    // again.
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Down);
    ASSERT_EQ(g->Row(), 2);
    ASSERT_TRUE(g->EditorMode());
    QTest::keyClicks(g->InplaceEditor(), "h2");
    // The heading, H1, H2 and the empty row that the second name has appended; that last row
    // passes the check and is left out of the source.
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_NO_THROW(f->Check());
    QStringList source;
    f->GetSourceCreate(source);
    // The names come out in upper case as typed, without a tablespace because none was entered,
    // and GLOBAL sets the index's own partitioning apart from LOCAL.
    EXPECT_EQ(source, QStringList({"GLOBAL PARTITION BY HASH(DEPTNO)", "(", "    PARTITION H1,", "    PARTITION H2", ")"}));
}

} // namespace
