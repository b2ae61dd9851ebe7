// The storage clauses of CREATE and ALTER statements, the re-create decision and the input check,
// from plain descriptions of the storage frame.

#include "frames/zqstoragesql.h"

#include "core/zqoption.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// A frame of the kind on the server with the method chosen, its controls shown as the frame shows
// them, nothing loaded (every saved value empty).
TStorageSpec Spec(int kind, TStorageType method, int dbVer = 110200, int dbVerEx = 11020001)
{
    // The result has visibility, version, kind, names and method set, plus grids holding just
    // their heading row. Tests then fill in Text and Checked. The Saved values stay empty, so an
    // ALTER test has to call Save first or every filled value would count as changed.
    TStorageSpec s;
    s.Kind = kind;
    s.DBVer = dbVer;
    s.DBVerEx = dbVerEx;
    s.Schema = "S";
    s.ObjectName = "T";
    // Visibility is settled in two steps: the defaults for kind and version first, then the
    // method's adjustments on the same structure. The order matters because the second call edits
    // what the first one returned.
    TStorageShown shown = StorageInitShown(kind, dbVer, dbVerEx);
    StorageMethodShown(shown, kind, dbVer, dbVerEx, method);
    // The method is held as the label text shown in the combo box, not as the enum, so the label
    // list is indexed by the enum value.
    s.Method.Text = StorageTypeLabels[method];
    s.Attr.PctUsed.Shown = shown.PctUsed;
    s.Attr.List.Shown = s.Attr.ListG.Shown = shown.FreeLists;
    s.Attr.BufPool.Shown = shown.BufPool;
    s.Cache.Shown = shown.Cache;
    s.Logging.Shown = shown.Logging;
    s.Compress.Shown = shown.Compress;
    s.RowMovement.Shown = shown.RowMovement;
    s.Mapping.Shown = shown.Mapping;
    s.OverFlow.Shown = s.PctThreshold.Shown = shown.OverFlow;
    // Row 0 of each grid is its heading, so the first partition is Rows[1]. Tags runs parallel to
    // Rows and needs an entry for the heading too, or every later tag would belong to the wrong
    // row.
    s.Partitions.Rows = {QStringList(kPartitionCols)};
    s.SubPartitions.Rows = {QStringList(kSubPartitionCols)};
    s.Partitions.Tags = {0};
    s.SubPartitions.Tags = {0};
    return s;
}

// Fills the Text of every field on an attribute page, leaving Saved alone. INITRANS gets 1, which
// the attribute page does not write, so the expected lists built on this helper have no INITRANS
// line. Sizes come as number and unit: 64 with KB is written as 64K.
void FillAttrs(TStorageAttrs& a)
{
    a.PctFree.Text = "10";
    a.PctUsed.Text = "40";
    a.TrnInit.Text = "1";
    a.TrnMax.Text = "255";
    a.TBS.Text = "USERS";
    a.Init.Text = "64";
    a.InitUnit.Text = "KB";
    a.Next.Text = "1";
    a.NextUnit.Text = "MB";
    a.Min.Text = "1";
    a.Max.Text = "2147483645";
    a.PctInc.Text = "0";
    a.List.Text = "1";
    a.ListG.Text = "2";
    a.BufPool.Text = "DEFAULT";
}

// Appends a grid row with its tag.
void AddRow(TStorageGrid& g, QStringList cells, qintptr tag = 0, int cols = kPartitionCols)
{
    // Short rows are padded with empty cells, so that reading any column by its index stays in
    // range. Subpartition rows must pass kSubPartitionCols, because the default is the width of
    // the partition grid.
    cells.resize(cols);
    g.Rows.push_back(cells);
    // A tag other than 0 stands for a row loaded from the database, while 0 marks a heading, a
    // blank row or one typed in since. The ALTER tests rely on this to tell a renamed partition
    // from an added one.
    g.Tags.push_back(tag);
}

// Collects what GetSourceCreate appends to an empty list, one element per output line, with the
// indentation included in the text.
QStringList Create(const TStorageSpec& s)
{
    QStringList out;
    s.GetSourceCreate(out);
    return out;
}

// AlterN yields the clauses of the attribute page without an ALTER head, whereas AlterP below
// yields whole statements for partitions and subpartitions, each followed by a "/" line.
QStringList AlterN(const TStorageSpec& s)
{
    QStringList out;
    s.GetSourceAlterN(out);
    return out;
}

QStringList AlterP(const TStorageSpec& s)
{
    QStringList out;
    s.GetSourceAlterP(out);
    return out;
}

// Everything the controls hold becomes the loaded state.
void Save(TStorageSpec& s)
{
    // Both attribute sets are covered, the main segment and the overflow segment, units included.
    // A field left out here would keep its empty Saved value and show up as a change in every
    // ALTER test that fills it.
    for (TStorageAttrs* a : {&s.Attr, &s.IOT})
        for (TStorageField* f : {&a->PctFree, &a->PctUsed, &a->TrnInit, &a->TrnMax, &a->TBS, &a->Init, &a->InitUnit,
                                 &a->Next, &a->NextUnit, &a->PctInc, &a->Min, &a->Max, &a->List, &a->ListG,
                                 &a->BufPool})
            f->Saved = f->Text;
    for (TStorageField* f : {&s.Method, &s.PctThreshold, &s.PartItem, &s.SubPartItem, &s.Cluster})
        f->Saved = f->Text;
    for (TStorageFlag* f : {&s.Cache, &s.Logging, &s.Compress, &s.RowMovement, &s.Mapping, &s.OverFlow,
                            &s.Transaction, &s.Session})
        f->Saved = f->Checked;
    // The grids keep their own loaded copy, so this has to run after the rows have been added.
    // Rows added later are then new compared with that copy.
    s.Partitions.Save();
    s.SubPartitions.Save();
}

// A range-partitioned table of S.T on column C with loaded partitions P1 (bound 100) and P2
// (MAXVALUE) and the empty row after them.
TStorageSpec LoadedRange(int kind = kStorageTable, TStorageType method = ptRange)
{
    // Resulting grid: row 0 heading, row 1 P1, row 2 P2, row 3 blank. A row appended by a test
    // therefore lands at index 4. The blank row belongs to the saved state as well, since Save
    // comes last.
    TStorageSpec s = Spec(kind, method);
    s.PartItem.Text = "C";
    AddRow(s.Partitions, {"P1", "100", "", "", "", "", "USERS"}, 1);
    AddRow(s.Partitions, {"P2", "MAXVALUE", "", "", "", "", "USERS"}, 2);
    AddRow(s.Partitions, {});
    Save(s);
    return s;
}

TEST(StorageMethods, ByKindAndServerVersion)
{
    // The lists are compared in order, because the order is what the user sees in the combo box.
    // It differs by kind: kind 61 has HASH before LIST, while kind 45 has LIST before HASH.
    const QString R = "RANGE PARTITION", L = "LIST PARTITION", H = "HASH PARTITION", N = "标准";
    struct Case {
        int kind, ver;
        // Passed as the third argument; in the cases below LOCAL PARTITION is offered exactly
        // where it is true.
        bool base;
        QStringList methods;
    } cases[] = {
        {45, 73400, false, {N, "聚簇"}},
        {45, 80000, false, {N, R, "聚簇", "索引构成表"}},
        {45, 80100, false, {N, R, H, "临时表", "聚簇", "索引构成表"}},
        {45, 90000, false, {N, R, L, H, "临时表", "聚簇", "索引构成表"}},
        {45, 90100, false, {N, R, L, H, "临时表", "聚簇", "索引构成表"}},
        // 9.2 (DBVer 90200) brings the composite methods.
        {45, 90200, false, {N, R, L, H, "RANGE/LIST PARTITION", "RANGE/HASH PARTITION", "临时表", "聚簇", "索引构成表"}},
        {45, 110000, false, {N, R, L, H, "RANGE/RANGE PARTITION", "RANGE/LIST PARTITION", "RANGE/HASH PARTITION",
                             "LIST/RANGE PARTITION", "LIST/LIST PARTITION", "LIST/HASH PARTITION", "临时表", "聚簇",
                             "索引构成表"}},
        {46, 80100, false, {N, R, H}},
        {46, 110000, true, {N, R, H, "LOCAL PARTITION"}},
        {66, 80000, true, {N, R, "LOCAL PARTITION"}},
        {61, 90000, false, {N, R, H, L, "聚簇"}},
        {62, 80100, false, {N, R, H}},
        {59, 110000, false, {N}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageMethods(c.kind, c.ver, c.base), c.methods) << c.kind << " " << c.ver;
}

TEST(StorageMethods, DictionaryTextsByKindAndVersion)
{
    // The two versions lie on either side of the change in the column query checked further down.
    // The partition texts do not depend on that difference in the comparisons here: kind 66 shares
    // the text of kind 46, and kind 61 that of kind 45.
    const TStorageQueries table = StorageQueries(45, 80100);
    const TStorageQueries index = StorageQueries(46, 92000);
    EXPECT_EQ(StorageQueries(66, 92000).Partition, index.Partition);
    EXPECT_EQ(StorageQueries(61, 92000).Partition, table.Partition);
    EXPECT_EQ(table.PartHeader, "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_TABLES WHERE OWNER = "
                                ":OWNER AND TABLE_NAME = :NAME");
    EXPECT_EQ(index.PartHeader, "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES WHERE OWNER = "
                                ":OWNER AND INDEX_NAME = :NAME");
    // Index partitions have no PCTUSED, so the query selects a blank under that name. The result
    // keeps the column that the table query has.
    EXPECT_TRUE(index.Partition.contains("' ' PCT_USED") && index.Partition.contains("FROM ALL_IND_PARTITIONS"));
    EXPECT_TRUE(table.SubPartition.contains("ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B"));
    EXPECT_TRUE(index.SubPartition.contains("ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B"));
    // On the older server the length is selected a second time in place of CHAR_LENGTH, and the
    // literal 'B' stands in for CHAR_USED. Both versions return seven columns in the same order,
    // which code reading them by position depends on.
    EXPECT_EQ(table.Column, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, DATA_LENGTH, "
                            "'B' CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
                            "ORDER BY COLUMN_ID");
    EXPECT_EQ(index.Column, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, "
                            "CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
                            "ORDER BY COLUMN_ID");
    // The switch is at 90200, the version from which the composite methods are offered. Below it
    // the subpartitioning type is replaced by a blank, so the result still has two columns.
    EXPECT_EQ(TablePartitionTypeSQL(90100), "SELECT PARTITIONING_TYPE,' ' SUBPARTITIONING_TYPE FROM "
                                            "ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    EXPECT_EQ(TablePartitionTypeSQL(90200), "SELECT PARTITIONING_TYPE,SUBPARTITIONING_TYPE FROM ALL_PART_TABLES "
                                            "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

TEST(StorageMethods, PartitionMappingAndLabels)
{
    // The dictionary values are trimmed and compared without regard to case. A subpartitioning
    // type of NONE or a blank one gives the plain method, HASH ignores its second argument, and an
    // unknown type such as SYSTEM falls back to ptNormal.
    EXPECT_EQ(PartitionMapping(" range ", "LIST"), ptRangeList);
    EXPECT_EQ(PartitionMapping("RANGE", "NONE"), ptRange);
    EXPECT_EQ(PartitionMapping("LIST", "HASH"), ptListHash);
    EXPECT_EQ(PartitionMapping("LIST", ""), ptList);
    EXPECT_EQ(PartitionMapping("HASH", "RANGE"), ptHash);
    EXPECT_EQ(PartitionMapping("SYSTEM", ""), ptNormal);
    // The labels are indexed by TStorageType, so a new method needs a label at the same position
    // as its enum value. A wrong order would make StorageTypeOf return another method for the text
    // chosen.
    EXPECT_EQ(StorageTypeLabels.size(), 14);
    EXPECT_EQ(StorageTypeOf("索引构成表"), ptIndexOrganized);
    EXPECT_EQ(StorageTypeOf(""), ptNormal);
}

TEST(StorageCreate, AttributePageByKind)
{
    struct Case {
        int kind, ver, verEx;
        QStringList lines;
    } cases[] = {
        {45, 110200, 11020001,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 2 "
          "BUFFER_POOL DEFAULT)",
          "NOCACHE", "LOGGING", "ENABLE ROW MOVEMENT", "COMPRESS"}},
        // Before 9.2.0.3 no compression, before 8.1 no row movement, before 8.0 no buffer pool and LOGGING.
        {45, 80000, 8000000,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 2 "
          "BUFFER_POOL DEFAULT)",
          "NOCACHE", "LOGGING"}},
        {45, 70300, 7030000,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 2)",
          "NOCACHE"}},
        // An index has no PCTUSED, CACHE or row movement.
        {46, 110200, 11020001,
         {"PCTFREE 10", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 2 "
          "BUFFER_POOL DEFAULT)",
          "LOGGING"}},
        // A materialized view has no free lists and no buffer pool; its log no compression either.
        {61, 110200, 11020001,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0)", "NOCACHE", "LOGGING",
          "COMPRESS"}},
        {62, 110200, 11020001,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0)", "NOCACHE", "LOGGING"}},
        // A cluster writes no CACHE/LOGGING group.
        {59, 110200, 11020001,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS",
          "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 2 "
          "BUFFER_POOL DEFAULT)"}},
    };
    for (const Case& c : cases) {
        TStorageSpec s = Spec(c.kind, ptNormal, c.ver, c.verEx);
        FillAttrs(s.Attr);
        // The boxes are ticked for every kind, including those where the control is hidden. A
        // missing LOGGING, ROW MOVEMENT or COMPRESS line thus shows that visibility decides, not
        // the tick. CACHE stays unticked, which gives NOCACHE where that box is shown.
        s.Logging.Checked = s.RowMovement.Checked = s.Compress.Checked = true;
        EXPECT_EQ(Create(s), c.lines) << c.kind << " " << c.ver;
    }
}

TEST(StorageCreate, UnitsInitransAndTheBlankBeforeNext)
{
    // NEXT brings its own leading blank, so without INITIAL the clause starts with "STORAGE(
    // NEXT". The expected text has to keep that blank. A unit of B adds no suffix, so 512 is
    // written as it is.
    TStorageSpec s = Spec(46, ptNormal);
    s.Attr.TrnInit.Text = "2";
    s.Attr.Next.Text = "512";
    s.Attr.NextUnit.Text = "B";
    s.Attr.Min.Text = "1";
    // Hiding the box removes the LOGGING or NOLOGGING line, which leaves just the lines under
    // test.
    s.Logging.Shown = false;
    EXPECT_EQ(Create(s), QStringList({"INITRANS 2", "STORAGE( NEXT 512 MINEXTENTS 1)"}));
    s.Attr.NextUnit.Text = "";
    s.Attr.Min.Text = "";
    // The value is trimmed before it is compared: " 1 " counts as 1 and is dropped, while the 2
    // above was written as INITRANS 2. An emptied MINEXTENTS disappears in the same way.
    s.Attr.TrnInit.Text = " 1 ";
    EXPECT_EQ(Create(s), QStringList({"STORAGE( NEXT 512)"}));
}

TEST(StorageCreate, OptionsGateTheGroups)
{
    struct Case {
        // The first two flags decide whether anything physical is written at all; the other five
        // each switch one group. The first case has both off and writes nothing. The second is
        // script output alone and writes everything, so a script does not depend on
        // ShowStorageSource. The remaining cases turn off one group at a time.
        bool script, sss, pct, trn, tbs, storage, cacheLog;
        QStringList lines;
    } cases[] = {
        {false, false, true, true, true, true, true, {}},
        {true, false, true, true, true, true, true,
         {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS", "STORAGE(INITIAL 64K)", "NOCACHE", "LOGGING"}},
        {true, true, false, true, true, true, true, {"MAXTRANS 255", "TABLESPACE USERS", "STORAGE(INITIAL 64K)", "NOCACHE", "LOGGING"}},
        {true, true, true, false, true, true, true, {"PCTFREE 10", "PCTUSED 40", "TABLESPACE USERS", "STORAGE(INITIAL 64K)", "NOCACHE", "LOGGING"}},
        {true, true, true, true, false, true, true, {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "STORAGE(INITIAL 64K)", "NOCACHE", "LOGGING"}},
        {true, true, true, true, true, false, true, {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS", "NOCACHE", "LOGGING"}},
        {true, true, true, true, true, true, false, {"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS", "STORAGE(INITIAL 64K)"}},
    };
    for (const Case& c : cases) {
        // At version 8.0 the row movement and compression boxes are hidden, so the last group
        // consists of NOCACHE and LOGGING alone and each case stays short.
        TStorageSpec s = Spec(45, ptNormal, 80000, 8000000);
        s.Attr.PctFree.Text = "10";
        s.Attr.PctUsed.Text = "40";
        s.Attr.TrnMax.Text = "255";
        s.Attr.TBS.Text = "USERS";
        s.Attr.Init.Text = "64";
        s.Attr.InitUnit.Text = "KB";
        s.Logging.Checked = true;
        s.ScriptOutput = c.script;
        s.ShowStorageSource = c.sss;
        s.Pct = c.pct;
        s.Trn = c.trn;
        s.TBS = c.tbs;
        s.Storage = c.storage;
        s.CacheLog = c.cacheLog;
        EXPECT_EQ(Create(s), c.lines) << c.script << c.sss << c.pct << c.trn << c.tbs << c.storage << c.cacheLog;
    }
}

TEST(StorageCreate, IndexOrganizedTable)
{
    // The output has a fixed order: the organization, the attributes of the index segment, the
    // mapping table, the threshold, then OVERFLOW followed by the attributes of the overflow
    // segment from IOT. Everything after OVERFLOW applies to that segment, so the two attribute
    // sets must not be mixed.
    TStorageSpec s = Spec(45, ptIndexOrganized);
    s.Attr.PctFree.Text = "10";
    s.Attr.PctUsed.Text = "40"; // hidden: never written
    s.Attr.TBS.Text = "USERS";
    s.Logging.Checked = true;
    s.Mapping.Checked = true;
    s.OverFlow.Checked = true;
    s.PctThreshold.Text = "20";
    s.IOT.PctFree.Text = "5";
    s.IOT.PctUsed.Text = "60";
    // An INITRANS of 1 is left out for the overflow segment, just as on the main attribute page.
    s.IOT.TrnInit.Text = "1";
    // A lower-case name is written in double quotes, because Oracle folds unquoted names to upper
    // case and would look for OVF.
    s.IOT.TBS.Text = "ovf";
    s.IOT.Init.Text = "1";
    s.IOT.InitUnit.Text = "MB";
    EXPECT_EQ(Create(s), QStringList({"ORGANIZATION INDEX", "PCTFREE 10", "TABLESPACE USERS", "LOGGING",
                                      "MAPPING TABLE", "PCTTHRESHOLD 20", "OVERFLOW", "PCTFREE 5", "PCTUSED 60",
                                      "TABLESPACE \"ovf\"", "STORAGE(INITIAL 1M)"}));

    // Without the storage option a window still writes the organization and its segments.
    s.ShowStorageSource = false;
    EXPECT_EQ(Create(s), QStringList({"ORGANIZATION INDEX", "MAPPING TABLE", "PCTTHRESHOLD 20", "OVERFLOW"}));

    // Script output: ORGANIZATION INDEX always, never the mapping table or the overflow segment.
    s.ScriptOutput = true;
    // ShowStorageSource is still off, yet TABLESPACE and LOGGING come back, because script output
    // follows its own group flags. With Pct off the PCTFREE line is gone.
    s.Pct = false;
    EXPECT_EQ(Create(s), QStringList({"ORGANIZATION INDEX", "TABLESPACE USERS", "LOGGING"}));
}

TEST(StorageCreate, RangePartitionsAsTheUserTypedThem)
{
    TStorageSpec s = Spec(45, ptRange);
    // The key is placed between the brackets exactly as typed, so it may be a list of columns.
    s.PartItem.Text = "C";
    AddRow(s.Partitions, {"P1", "100"});
    // The blank row at the end of the grid has no name and gives no partition, so P1 gets no comma
    // after it.
    AddRow(s.Partitions, {});
    // The LOGGING box is hidden on the partition page.
    EXPECT_EQ(Create(s), QStringList({"NOCACHE", "PARTITION BY RANGE(C)", "(", "    PARTITION P1 VALUES LESS THAN (100)", ")"}));

    // Attributes of a row, INITRANS 1 included, sizes in kilobytes; the last comma goes.
    s.Partitions.Rows[1] = QStringList({"P1", "100", "10", "40", "1", "255", "USERS", "64", "128", "1", "99", "0", "2", "1", "KEEP"});
    // The bound MAXVALUE goes into the brackets like any other text, while the lower-case name
    // comes out quoted. With two partitions the comma now follows the last attribute line of P1
    // and not its name.
    AddRow(s.Partitions, {"p2", "MAXVALUE"});
    std::swap(s.Partitions.Rows[2], s.Partitions.Rows[3]); // a blank row between two named ones
    s.Cache.Checked = true;
    s.RowMovement.Checked = true;
    EXPECT_EQ(Create(s), QStringList({"CACHE", "ENABLE ROW MOVEMENT", "PARTITION BY RANGE(C)", "(",
                                      "    PARTITION P1 VALUES LESS THAN (100)", "        PCTFREE 10",
                                      "        PCTUSED 40", "        INITRANS 1", "        MAXTRANS 255",
                                      "        TABLESPACE USERS",
                                      "        STORAGE(INITIAL 64K NEXT 128K MINEXTENTS 1 MAXEXTENTS 99 PCTINCREASE 0 "
                                      "FREELISTS 2 FREELIST GROUPS 1 BUFFER_POOL KEEP),",
                                      "    PARTITION \"p2\" VALUES LESS THAN (MAXVALUE)", ")"}));

    // A window without the storage option writes the partitioning and nothing physical.
    s.ShowStorageSource = false;
    EXPECT_EQ(Create(s), QStringList({"PARTITION BY RANGE(C)", "(", "    PARTITION P1 VALUES LESS THAN (100),",
                                      "    PARTITION \"p2\" VALUES LESS THAN (MAXVALUE)", ")"}));
}

TEST(StorageCreate, PartitionColumnsFollowTheKindsHiddenBoxes)
{
    // The row fills columns that not every kind has, so the same input shows what each kind drops.
    // The cells are in the order of the partition grid: name, bound, PCTFREE, PCTUSED, INITRANS,
    // and at the end the free lists, their groups and the buffer pool.
    const QStringList row{"P1", "'A','B'", "10", "40", "2", "", "", "", "", "", "", "", "2", "1", "KEEP"};
    TStorageSpec mview = Spec(61, ptList);
    mview.PartItem.Text = "C";
    AddRow(mview.Partitions, row);
    mview.Cache.Shown = false;
    // Free lists and the buffer pool are the only storage cells filled, and this kind has neither.
    // No STORAGE line is written at all, rather than one with empty brackets.
    EXPECT_EQ(Create(mview), QStringList({"PARTITION BY LIST(C)", "(", "    PARTITION P1 VALUES ('A','B')",
                                          "        PCTFREE 10", "        PCTUSED 40", "        INITRANS 2", ")"}));

    TStorageSpec index = Spec(46, ptRange);
    index.PartItem.Text = "C";
    AddRow(index.Partitions, row);
    // The index drops the PCTUSED of 40 but keeps the free lists and the pool. As no INITIAL
    // precedes them, the clause again opens with a blank after the bracket.
    EXPECT_EQ(Create(index), QStringList({"GLOBAL PARTITION BY RANGE(C)", "(", "    PARTITION P1 VALUES LESS THAN ('A','B')",
                                          "        PCTFREE 10", "        INITRANS 2",
                                          "        STORAGE( FREELISTS 2 FREELIST GROUPS 1 BUFFER_POOL KEEP)", ")"}));
}

TEST(StorageCreate, HashPartitions)
{
    // Kind 66 writes GLOBAL in front, as kind 46 does. A hash partition takes no bound, and its
    // tablespace stands on the same line as the name instead of on an indented line of its own.
    TStorageSpec s = Spec(66, ptHash);
    s.PartItem.Text = "A, B";
    AddRow(s.Partitions, {"H1", "", "", "", "", "", "TS1"});
    AddRow(s.Partitions, {"H2"});
    AddRow(s.Partitions, {});
    EXPECT_EQ(Create(s), QStringList({"GLOBAL PARTITION BY HASH(A, B)", "(", "    PARTITION H1 TABLESPACE TS1,",
                                      "    PARTITION H2", ")"}));
    // Script output with the Storage flag off writes H1 without TS1, while the list of partitions
    // itself remains.
    s.ScriptOutput = true;
    s.Storage = false;
    EXPECT_EQ(Create(s), QStringList({"GLOBAL PARTITION BY HASH(A, B)", "(", "    PARTITION H1,", "    PARTITION H2", ")"}));
}

TEST(StorageCreate, CompositeSubpartitionsUnderTheStorageGate)
{
    // Subpartitions are matched to their partition by the name in the first column, not by their
    // place in the grid. P1_B is entered after P2_A and is still written under P1.
    TStorageSpec s = Spec(45, ptRangeList);
    s.PartItem.Text = "D";
    s.SubPartItem.Text = "R";
    AddRow(s.Partitions, {"P1", "10"});
    AddRow(s.Partitions, {"P2", "20"});
    AddRow(s.SubPartitions, {"P1", "P1_A", "'A'", "TS1"}, 0, kSubPartitionCols);
    AddRow(s.SubPartitions, {"P2", "P2_A", "'A'"}, 0, kSubPartitionCols);
    AddRow(s.SubPartitions, {"P1", "P1_B", "DEFAULT"}, 0, kSubPartitionCols);
    AddRow(s.SubPartitions, {"PX", "PX_A", "'A'"}, 0, kSubPartitionCols); // matches no partition
    // With both boxes hidden, the output consists of the partitioning alone.
    s.Cache.Shown = false;
    s.RowMovement.Shown = false;
    // The commas sit at two levels: inside the inner brackets between subpartitions, and after the
    // closing inner bracket between partitions. The last entry at each level has none.
    const QStringList full{"PARTITION BY RANGE(D)", "SUBPARTITION BY LIST(R)", "(",
                           "    PARTITION P1 VALUES LESS THAN (10)", "        (",
                           "            SUBPARTITION P1_A VALUES ('A') TABLESPACE TS1,",
                           "            SUBPARTITION P1_B VALUES (DEFAULT)", "        ),",
                           "    PARTITION P2 VALUES LESS THAN (20)", "        (",
                           "            SUBPARTITION P2_A VALUES ('A')", "        )", ")"};
    EXPECT_EQ(Create(s), full);

    // Script output without the storage option: no subpartition lists.
    s.ScriptOutput = true;
    s.Storage = false;
    // Without the inner lists, the comma that followed the closing bracket of P1 moves to the
    // partition line itself.
    EXPECT_EQ(Create(s), QStringList({"PARTITION BY RANGE(D)", "SUBPARTITION BY LIST(R)", "(",
                                      "    PARTITION P1 VALUES LESS THAN (10),", "    PARTITION P2 VALUES LESS THAN (20)", ")"}));

    // A window without the storage option keeps the subpartitions, without their tablespaces.
    s.ScriptOutput = false;
    // Storage is still false from the step above, yet the subpartitions return: outside script
    // output that flag does not remove them.
    s.ShowStorageSource = false;
    QStringList bare = full;
    // Index 5 is the line of P1_A, the one subpartition with a tablespace. It loses TABLESPACE TS1
    // and keeps its comma.
    bare[5] = "            SUBPARTITION P1_A VALUES ('A'),";
    EXPECT_EQ(Create(s), bare);
}

TEST(StorageCreate, LocalPartitionsByTheTablesPartitioning)
{
    TStorageSpec s = Spec(46, ptLocal);
    // A local index takes its structure from the partitioning of its table, held in BaseMode. No
    // key is set and the bounds 100 and 200 are not written, because the table already defines
    // them. The composite base is what lets the subpartition list appear.
    s.BaseMode = ptRangeHash;
    AddRow(s.Partitions, {"P1", "100", "10", "", "", "", "IX1"});
    AddRow(s.Partitions, {"P2", "200"});
    AddRow(s.SubPartitions, {"P1", "P1_S1", "", "IX2"}, 0, kSubPartitionCols);
    EXPECT_EQ(Create(s), QStringList({"LOCAL (", "    PARTITION P1", "        PCTFREE 10", "        TABLESPACE IX1",
                                          "        (", "            SUBPARTITION P1_S1 TABLESPACE IX2", "        ),",
                                          "    PARTITION P2", ")"}));
    // With a hash table as the base, just the names are written: the PCTFREE, the tablespace and
    // the subpartition of P1 are all left out, although the grids still hold them.
    s.BaseMode = ptHash;
    EXPECT_EQ(Create(s), QStringList({"LOCAL (", "    PARTITION P1,", "    PARTITION P2", ")"}));
    // When the first partition has no name the whole LOCAL list is dropped, even though P2 is
    // still named.
    s.Partitions.Rows[1][pcName] = "";
    EXPECT_EQ(Create(s), QStringList());
}

TEST(StorageCreate, ClusterAndTemporaryTable)
{
    TStorageSpec c = Spec(45, ptCluster);
    c.Cluster.Text = "EMP_DEPT";
    // Each column is quoted on its own when it needs it, so DEPTNO stays bare and Mixed gets
    // quotes. The cluster clause defines the table and therefore survives when the storage option
    // is off below; ENABLE ROW MOVEMENT does not.
    c.ClusterColumns = QStringList({"DEPTNO", "Mixed"});
    c.RowMovement.Checked = true;
    EXPECT_EQ(Create(c), QStringList({"CLUSTER EMP_DEPT (DEPTNO, \"Mixed\")", "ENABLE ROW MOVEMENT"}));
    c.ShowStorageSource = false;
    EXPECT_EQ(Create(c), QStringList({"CLUSTER EMP_DEPT (DEPTNO, \"Mixed\")"}));

    TStorageSpec t = Spec(45, ptTemp);
    t.Transaction.Checked = true;
    // An unticked box that is shown is written as its negative form, hence NOCACHE and DISABLE ROW
    // MOVEMENT.
    EXPECT_EQ(Create(t), QStringList({"ON COMMIT DELETE ROWS", "NOCACHE", "DISABLE ROW MOVEMENT"}));
    // The two durations are separate flags, so the first has to be cleared by hand before the
    // other is set. Transaction stands for DELETE ROWS and Session for PRESERVE ROWS.
    t.Transaction.Checked = false;
    t.Session.Checked = true;
    t.ShowStorageSource = false;
    EXPECT_EQ(Create(t), QStringList({"ON COMMIT PRESERVE ROWS"}));
    // The index on a temporary table writes nothing of it.
    EXPECT_EQ(Create(Spec(46, ptTemp)), QStringList());
}

TEST(StorageAlter, AttributeLinesOnlyForChangedValues)
{
    TStorageSpec s = Spec(45, ptNormal);
    FillAttrs(s.Attr);
    // After this, Text and Saved agree everywhere, so the empty result below proves that unchanged
    // values write nothing.
    Save(s);
    EXPECT_EQ(AlterN(s), QStringList());
    EXPECT_FALSE(s.IsCreate());

    // The unit of INITIAL alone: an ALTER, no re-create.
    s.Attr.InitUnit.Text = "MB";
    EXPECT_FALSE(s.IsCreate());
    // The clause needs number and unit together, so the unchanged 64 is repeated with the new
    // unit.
    EXPECT_EQ(AlterN(s), QStringList({"STORAGE(INITIAL 64M)"}));

    s.Attr.PctFree.Text = "20";
    s.Attr.TrnMax.Text = "";   // emptied: nothing to write
    s.Attr.BufPool.Text = "KEEP";
    s.Cache.Checked = true;
    s.Compress.Checked = true;
    // The earlier change of the unit is still pending and appears beside the new ones, because
    // nothing has been saved in between. Inside STORAGE the unchanged NEXT, MINEXTENTS and the
    // rest are left out.
    EXPECT_EQ(AlterN(s), QStringList({"PCTFREE 20", "STORAGE(INITIAL 64M BUFFER_POOL KEEP)", "CACHE", "COMPRESS"}));

    s.ShowStorageSource = false;
    EXPECT_EQ(AlterN(s), QStringList());
}

TEST(StorageAlter, CacheOnThePartitionPageButNoAttributeLines)
{
    TStorageSpec s = LoadedRange();
    // On the partition page the attribute page's PCTFREE is ignored, although it now differs from
    // its saved value. CACHE belongs to the table as a whole and is still written.
    s.Attr.PctFree.Text = "30";
    s.Cache.Checked = true;
    EXPECT_EQ(AlterN(s), QStringList({"CACHE"}));
    EXPECT_EQ(AlterP(s), QStringList());
}

TEST(StorageAlter, PartitionStatements)
{
    TStorageSpec s = LoadedRange();
    // The row keeps its tag of 1, so a different name means that the loaded partition P1 was
    // renamed, not dropped and added.
    s.Partitions.Rows[1][pcName] = "P9";
    EXPECT_EQ(AlterP(s), QStringList({"ALTER TABLE S.T RENAME PARTITION P1 TO P9", "/"}));
    EXPECT_FALSE(s.IsCreate());

    s = LoadedRange();
    // Row 2 is P2. Its four changes need three statements: the tablespace and the free lists each
    // get a MOVE, while PCTFREE and INITIAL share a MODIFY. They come out in that order, not in
    // the order in which the cells were set.
    s.Partitions.Rows[2][pcTBS] = "TS2";
    s.Partitions.Rows[2][pcPctFree] = "5";
    s.Partitions.Rows[2][pcList] = "4";
    s.Partitions.Rows[2][pcInit] = "64";
    EXPECT_EQ(AlterP(s), QStringList({"ALTER TABLE S.T MOVE PARTITION P2 TABLESPACE TS2", "/",
                                      "ALTER TABLE S.T MOVE PARTITION P2 STORAGE(FREELISTS 4)", "/",
                                      "ALTER TABLE S.T MODIFY PARTITION P2", "        PCTFREE 5",
                                      "        STORAGE(INITIAL 64K)", "/"}));
    // Physical changes follow the option; a rename and an added partition do not.
    s.ShowStorageSource = false;
    s.Partitions.Rows[1][pcName] = "P0";
    // The new row has tag 0 and becomes an ADD PARTITION. Its TS3 is physical, so it is missing
    // while the option is off and returns once it is on.
    AddRow(s.Partitions, {"P3", "MAXVALUE", "", "", "", "", "TS3"});
    EXPECT_EQ(AlterP(s), QStringList({"ALTER TABLE S.T RENAME PARTITION P1 TO P0", "/",
                                      "ALTER TABLE S.T ADD PARTITION P3 VALUES LESS THAN (MAXVALUE)", "/"}));
    s.ShowStorageSource = true;
    // The first two lines are the rename and its "/", already checked above; mid(2) skips them.
    EXPECT_EQ(AlterP(s).mid(2), QStringList({"ALTER TABLE S.T MOVE PARTITION P2 TABLESPACE TS2", "/",
                                             "ALTER TABLE S.T MOVE PARTITION P2 STORAGE(FREELISTS 4)", "/",
                                             "ALTER TABLE S.T MODIFY PARTITION P2", "        PCTFREE 5",
                                             "        STORAGE(INITIAL 64K)", "/",
                                             "ALTER TABLE S.T ADD PARTITION P3 VALUES LESS THAN (MAXVALUE)",
                                             "        TABLESPACE TS3", "/"}));
}

TEST(StorageAlter, HeadsByKindAndQuotedNames)
{
    struct Case {
        // The kind decides both the object in the head and the verb: an index rebuilds a partition
        // where the other kinds move it. The schema is quoted separately from the name, so only
        // "Sales" gets quotes in the last case.
        int kind;
        TStorageType method;
        QString schema, line1;
    } cases[] = {
        {46, ptRange, "S", "ALTER INDEX S.T REBUILD PARTITION P1 TABLESPACE TS9"},
        {66, ptRange, "S", "ALTER INDEX S.T REBUILD PARTITION P1 TABLESPACE TS9"},
        {61, ptRange, "S", "ALTER MATERIALIZED VIEW S.T MOVE PARTITION P1 TABLESPACE TS9"},
        {62, ptRange, "S", "ALTER MATERIALIZED VIEW LOG ON S.T MOVE PARTITION P1 TABLESPACE TS9"},
        {45, ptRange, "Sales", "ALTER TABLE \"Sales\".T MOVE PARTITION P1 TABLESPACE TS9"},
    };
    for (const Case& c : cases) {
        TStorageSpec s = LoadedRange(c.kind, c.method);
        s.Schema = c.schema;
        s.Partitions.Rows[1][pcTBS] = "TS9";
        EXPECT_EQ(AlterP(s), QStringList({c.line1, "/"})) << c.kind;
    }
}

TEST(StorageAlter, RowsPushedDownByAnInsertRenameNothing)
{
    TStorageSpec s = Spec(45, ptHash);
    s.PartItem.Text = "C";
    AddRow(s.Partitions, {"H1"}, 1);
    AddRow(s.Partitions, {"H2"}, 2);
    AddRow(s.Partitions, {});
    Save(s);
    // H0 goes in at index 1 and pushes H1 to 2 and H2 to 3. Comparing names by position would read
    // this as a series of renames; the tags that travel with the rows prevent it.
    s.Partitions.Rows.insert(s.Partitions.Rows.begin() + 1, QStringList({"H0", "", "", "", "", "", "TS1"}));
    // The tag must be inserted at the same index as the row. Otherwise H0 would take over the tag
    // of H1 and look like a renamed partition.
    s.Partitions.Tags.insert(s.Partitions.Tags.begin() + 1, 0);
    EXPECT_FALSE(s.IsCreate());
    EXPECT_EQ(AlterP(s), QStringList({"ALTER TABLE S.T ADD PARTITION H0", "        TABLESPACE TS1", "/"}));

    // A pushed-down range partition changes the bound at its index: created again.
    TStorageSpec r = LoadedRange();
    // Index 1 now holds the bound 50 where 100 was loaded. Bounds are compared by position, unlike
    // names, so a range partition inserted in the middle forces a re-create.
    r.Partitions.Rows.insert(r.Partitions.Rows.begin() + 1, QStringList({"P0", "50"}));
    r.Partitions.Tags.insert(r.Partitions.Tags.begin() + 1, 0);
    EXPECT_TRUE(r.IsCreate());
}

TEST(StorageAlter, CompositeAndLocalSubpartitions)
{
    TStorageSpec s = Spec(45, ptRangeHash);
    s.PartItem.Text = "D";
    s.SubPartItem.Text = "H";
    AddRow(s.Partitions, {"P1", "10"}, 1);
    AddRow(s.Partitions, {});
    // The subpartition grid then holds S1 at row 1, S2 at row 2 and a blank at row 3, and all
    // three belong to the loaded state.
    AddRow(s.SubPartitions, {"P1", "S1", "", "TS1"}, 1, kSubPartitionCols);
    AddRow(s.SubPartitions, {"P1", "S2", "", "TS1"}, 2, kSubPartitionCols);
    AddRow(s.SubPartitions, {}, 0, kSubPartitionCols);
    Save(s);
    s.SubPartitions.Rows[1][scName] = "S1X";
    s.SubPartitions.Rows[2][scTBS] = "TS2";
    // The blank row is filled in place and still has tag 0, so S3 counts as new. As P1 already
    // exists, it is added through MODIFY PARTITION P1.
    s.SubPartitions.Rows[3] = QStringList({"P1", "S3", "", "TS3"});
    AddRow(s.Partitions, {"P2", "20"});
    // The parent P2 is new as well, so S4 is written inside the ADD PARTITION statement and gets
    // none of its own.
    AddRow(s.SubPartitions, {"P2", "S4"}, 0, kSubPartitionCols);
    EXPECT_FALSE(s.IsCreate());
    EXPECT_EQ(AlterP(s), QStringList({"ALTER TABLE S.T RENAME SUBPARTITION S1 TO S1X", "/",
                                      "ALTER TABLE S.T MOVE SUBPARTITION S2 TABLESPACE TS2", "/",
                                      "ALTER TABLE S.T MODIFY PARTITION P1 ADD SUBPARTITION S3 TABLESPACE TS3", "/",
                                      "ALTER TABLE S.T ADD PARTITION P2 VALUES LESS THAN (20)", "        (",
                                      "            SUBPARTITION S4", "        )", "/"}));

    // A local index: rows typed into its grid write nothing; loaded ones are rebuilt.
    TStorageSpec l = Spec(46, ptLocal);
    l.BaseMode = ptRange;
    AddRow(l.Partitions, {"P1", "10", "", "", "", "", "IX1"}, 1);
    AddRow(l.Partitions, {});
    Save(l);
    // The two edits differ in their tags: row 1 has tag 1 and is rebuilt in the new tablespace,
    // while row 2 has tag 0 and is passed over.
    l.Partitions.Rows[1][pcTBS] = "IX2";
    l.Partitions.Rows[2] = QStringList({"PNEW", "", "", "", "", "", "IX3"});
    EXPECT_EQ(AlterP(l), QStringList({"ALTER INDEX S.T REBUILD PARTITION P1 TABLESPACE IX2", "/"}));
}

TEST(StorageIsCreate, WhatCountsAsARecreate)
{
    struct Case {
        const char* what;
        // Each change is applied to a loaded table that has not been touched otherwise, and
        // recreate tells whether an ALTER is no longer enough.
        std::function<void(TStorageSpec&)> change;
        bool recreate;
    } cases[] = {
        {"nothing", [](TStorageSpec&) {}, false},
        {"method", [](TStorageSpec& s) { s.Method.Text = "HASH PARTITION"; }, true},
        {"tablespace", [](TStorageSpec& s) { s.Attr.TBS.Text = "X"; }, true},
        {"initial", [](TStorageSpec& s) { s.Attr.Init.Text = "1"; }, true},
        {"minextents", [](TStorageSpec& s) { s.Attr.Min.Text = "2"; }, true},
        {"freelists", [](TStorageSpec& s) { s.Attr.List.Text = "2"; }, true},
        {"key", [](TStorageSpec& s) { s.PartItem.Text = "D"; }, true},
        {"overflow tablespace", [](TStorageSpec& s) { s.IOT.TBS.Text = "X"; }, true},
        {"duration", [](TStorageSpec& s) { s.Session.Checked = true; }, true},
        {"pctfree, next, cache", [](TStorageSpec& s) {
             // These three can be altered in place, in contrast to the tablespace, INITIAL,
             // MINEXTENTS and free lists above.
             s.Attr.PctFree.Text = "1";
             s.Attr.Next.Text = "9";
             s.Cache.Checked = true;
         }, false},
        {"partition name and tablespace", [](TStorageSpec& s) {
             // Within the partition grid a new name or tablespace is covered by RENAME and MOVE,
             // so unlike the tablespace of the table itself it needs no re-create.
             s.Partitions.Rows[1][pcName] = "Q";
             s.Partitions.Rows[1][pcTBS] = "X";
         }, false},
        {"bound", [](TStorageSpec& s) { s.Partitions.Rows[2][pcBound] = "300"; }, true},
        {"new row", [](TStorageSpec& s) { AddRow(s.Partitions, {"P3", "400"}); }, false},
        {"removed row", [](TStorageSpec& s) {
             // Removing P1 moves P2 up, so row 1 holds MAXVALUE where 100 was loaded.
             s.Partitions.Rows.erase(s.Partitions.Rows.begin() + 1);
             s.Partitions.Tags.erase(s.Partitions.Tags.begin() + 1);
         }, true},
        {"last row removed", [](TStorageSpec& s) {
             // Row 2 is P2, the last named one. The blank row moves into its place, where MAXVALUE
             // was loaded.
             s.Partitions.Rows.erase(s.Partitions.Rows.begin() + 2);
             s.Partitions.Tags.erase(s.Partitions.Tags.begin() + 2);
         }, true},
    };
    for (const Case& c : cases) {
        // A new description for every case keeps one change from leaking into the next.
        TStorageSpec s = LoadedRange();
        c.change(s);
        EXPECT_EQ(s.IsCreate(), c.recreate) << c.what;
    }
}

TEST(StorageCheck, MessagesAndFocusInOrder)
{
    struct Case {
        const char* what;
        TStorageType method;
        std::function<void(TStorageSpec&)> input;
        QString message;
        TStorageFocus focus;
        // Column and row of the cell to focus, column first. The row counts the heading, so 1 is
        // the first entry. When the focus is not a grid, both are 0.
        int col, row;
    } cases[] = {
        {"no key", ptRange, [](TStorageSpec& s) { s.PartItem.Text = " "; }, "请指定分区的列名。", sfPartItem, 0, 0},
        {"unnamed row", ptRange, [](TStorageSpec& s) { AddRow(s.Partitions, {"", "", "", "", "", "", "TS"}); },
         "请指定分区名。", sfPartGrid, 0, 4},
        {"range bound", ptRange, [](TStorageSpec& s) { s.Partitions.Rows[2][pcBound] = ""; }, "请设置上限值。",
         sfPartGrid, 1, 2},
        {"list values", ptList, [](TStorageSpec& s) { s.Partitions.Rows[1][pcBound] = ""; }, "请指定值列表。",
         sfPartGrid, 1, 1},
        {"composite bound", ptRangeHash,
         [](TStorageSpec& s) {
             // The loaded table has no subpartition key, so the composite cases set one to keep
             // that missing key from being reported in place of the error under test.
             s.SubPartItem.Text = "H";
             s.Partitions.Rows[1][pcBound] = "";
         },
         "请设置上限值。", sfPartGrid, 1, 1},
        {"hash needs no bound", ptHash, [](TStorageSpec& s) { s.Partitions.Rows[1][pcBound] = ""; }, "", sfNone, 0, 0},
        {"no partition", ptHash,
         [](TStorageSpec& s) {
             // Every filled cell has to be emptied, the tablespaces included. A row with a
             // tablespace and no name would be reported as an unnamed partition, as in the second
             // case, and not as an empty list.
             s.Partitions.Rows[1][pcName] = "";
             s.Partitions.Rows[1][pcBound] = "";
             s.Partitions.Rows[2][pcName] = "";
             s.Partitions.Rows[2][pcBound] = "";
             s.Partitions.Rows[1][pcTBS] = s.Partitions.Rows[2][pcTBS] = "";
         },
         "请指定一个以上的分区。", sfPartGrid, 0, 1},
        {"no subpartition key", ptRangeList, [](TStorageSpec&) {}, "请指定子分区的列名。", sfSubPartItem, 0, 0},
        {"subpartition without partition", ptRangeList,
         [](TStorageSpec& s) {
             s.SubPartItem.Text = "R";
             // The loaded table has no subpartition rows, so this one lands directly below the
             // heading at row 1.
             AddRow(s.SubPartitions, {"", "S1"}, 0, kSubPartitionCols);
         },
         "请指定分区名。", sfSubPartGrid, 0, 1},
        {"subpartition without name", ptRangeList,
         [](TStorageSpec& s) {
             s.SubPartItem.Text = "R";
             AddRow(s.SubPartitions, {"P1", "", "", "TS"}, 0, kSubPartitionCols);
         },
         "请指定子分区名。", sfSubPartGrid, 1, 1},
        {"list subpartition values", ptRangeList,
         [](TStorageSpec& s) {
             s.SubPartItem.Text = "R";
             // The bound is the third column of the subpartition grid, hence column 2 here against
             // column 1 for partitions. The message depends on the subpartition method: a value
             // list for LIST and an upper limit for RANGE.
             AddRow(s.SubPartitions, {"P1", "S1"}, 0, kSubPartitionCols);
         },
         "请指定值列表。", sfSubPartGrid, 2, 1},
        {"range subpartition bound", ptListRange,
         [](TStorageSpec& s) {
             s.SubPartItem.Text = "R";
             AddRow(s.SubPartitions, {"P1", "S1"}, 0, kSubPartitionCols);
         },
         "请设置上限值。", sfSubPartGrid, 2, 1},
        {"hash subpartitions need no bound", ptRangeHash,
         [](TStorageSpec& s) {
             s.SubPartItem.Text = "R";
             AddRow(s.SubPartitions, {"P1", "S1"}, 0, kSubPartitionCols);
         },
         "", sfNone, 0, 0},
        {"cluster", ptCluster, [](TStorageSpec&) {}, "请指定聚簇。", sfCluster, 0, 0},
        {"threshold 0", ptIndexOrganized, [](TStorageSpec& s) { s.PctThreshold.Text = "0"; },
         "请指定1～50%范围内的度量阀值。", sfPctThreshold, 0, 0},
        {"threshold 51", ptIndexOrganized, [](TStorageSpec& s) { s.PctThreshold.Text = "51"; },
         "请指定1～50%范围内的度量阀值。", sfPctThreshold, 0, 0},
        {"threshold 50", ptIndexOrganized, [](TStorageSpec& s) { s.PctThreshold.Text = "50"; }, "", sfNone, 0, 0},
        {"threshold empty", ptIndexOrganized, [](TStorageSpec& s) { s.PctThreshold.Text = ""; }, "", sfNone, 0, 0},
    };
    for (const Case& c : cases) {
        // All cases start from the same loaded partitions, whatever the method. The cluster and
        // index-organized cases thus also show that those rows do not get in the way of their own
        // checks.
        TStorageSpec s = LoadedRange(45, c.method);
        c.input(s);
        // Check reports one error at a time. Valid input gives an empty message with sfNone and 0
        // for both column and row, so the accepted cases are compared on the same four fields.
        const TStorageError e = s.Check();
        EXPECT_EQ(e.Message, c.message) << c.what;
        EXPECT_EQ(e.Focus, c.focus) << c.what;
        EXPECT_EQ(e.Col, c.col) << c.what;
        EXPECT_EQ(e.Row, c.row) << c.what;
    }
}

} // namespace
