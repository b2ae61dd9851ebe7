/*
 * Turns the settings of a storage page into Oracle DDL and holds the rules for what a kind, server
 * version and storage method allow. Labels, dictionary queries and shown flags serve the page; a
 * TStorageSpec carries its boxes and grids to the clause writers. Check finds missing input and
 * IsCreate tells whether a change needs a new object. GetSourceCreate writes the full clauses,
 * GetSourceAlterN and GetSourceAlterP the differences from the saved values. Grid data starts at
 * row 1, and a row's tag ties it to its saved row, 0 marking a row the user added.
 */
#define QT_USE_QSTRINGBUILDER // the clauses of large partitioned tables are joined from many short strings
#include "frames/zqstoragesql.h"

#include "core/zqsub.h"

// A label's position is the value of its TStorageType: StorageTypeOf casts the index found here,
// and other code indexes the list by the enum. A label inserted or moved without the same change
// in the enum would shift the meaning of the labels after it.
const QStringList StorageTypeLabels{
    QStringLiteral("标准"),
    QStringLiteral("RANGE PARTITION"),
    QStringLiteral("LIST PARTITION"),
    QStringLiteral("HASH PARTITION"),
    QStringLiteral("RANGE/RANGE PARTITION"),
    QStringLiteral("RANGE/LIST PARTITION"),
    QStringLiteral("RANGE/HASH PARTITION"),
    QStringLiteral("LIST/RANGE PARTITION"),
    QStringLiteral("LIST/LIST PARTITION"),
    QStringLiteral("LIST/HASH PARTITION"),
    QStringLiteral("LOCAL PARTITION"),
    QStringLiteral("聚簇"),
    QStringLiteral("临时表"),
    QStringLiteral("索引构成表"),
};

TStorageType StorageTypeOf(const QString& label)
{
    const int i = int(StorageTypeLabels.indexOf(label));
    // An unknown or empty label falls back to the plain method instead of casting -1.
    return i < 0 ? ptNormal : TStorageType(i);
}

bool IsPartitioned(TStorageType type)
{
    // Relies on the enum keeping these methods in one unbroken run from ptRange to ptListHash.
    // ptLocal lies outside it, so code that must cover local indexes tests for it separately.
    return type >= ptRange && type <= ptListHash;
}

bool IsComposite(TStorageType type)
{
    // The composite methods are the tail of the same run; a new one must be placed between
    // ptRangeRange and ptListHash to be recognised.
    return type >= ptRangeRange && type <= ptListHash;
}

QString PartitionKind(TStorageType type)
{
    switch (type) {
    case ptRange:
    case ptRangeRange:
    case ptRangeList:
    case ptRangeHash: return QStringLiteral("RANGE");
    case ptList:
    case ptListRange:
    case ptListList:
    case ptListHash: return QStringLiteral("LIST");
    case ptHash: return QStringLiteral("HASH");
    // Empty for unpartitioned methods and for ptLocal. BoundClause then writes no bound, and Check
    // asks for none.
    default: return QString();
    }
}

QString SubPartitionKind(TStorageType type)
{
    switch (type) {
    case ptRangeRange:
    case ptListRange: return QStringLiteral("RANGE");
    case ptRangeList:
    case ptListList: return QStringLiteral("LIST");
    case ptRangeHash:
    case ptListHash: return QStringLiteral("HASH");
    default: return QString();
    }
}

TStorageType PartitionMapping(const QString& partType, const QString& subType)
{
    // Trimming turns the blank that stands for a missing subtype into empty text, which selects
    // the simple method: RANGE with a blank gives ptRange, RANGE with HASH gives ptRangeHash.
    const QString p = partType.trimmed().toUpper();
    const QString s = subType.trimmed().toUpper();
    if (p == QLatin1String("RANGE"))
        return s == QLatin1String("RANGE") ? ptRangeRange
             : s == QLatin1String("LIST")  ? ptRangeList
             : s == QLatin1String("HASH")  ? ptRangeHash
                                           : ptRange;
    if (p == QLatin1String("LIST"))
        return s == QLatin1String("RANGE") ? ptListRange
             : s == QLatin1String("LIST")  ? ptListList
             : s == QLatin1String("HASH")  ? ptListHash
                                           : ptList;
    // The subtype plays no part for HASH. A type not listed gives ptNormal, which
    // ReadStorageDefine may still raise to ptRange when it finds key columns.
    if (p == QLatin1String("HASH"))
        return ptHash;
    return ptNormal;
}

QStringList StorageMethods(int kind, int dbVer, bool basePartitioned)
{
    // The plain method heads the list for every kind, also one the switch does not know. The order
    // of the add calls is the order of the result and differs between kinds, so a position in it
    // must be mapped back through the label, not cast. An index on an unpartitioned table gets the
    // plain and RANGE entries at dbVer 80000, and HASH as well at 80100.
    QStringList m{StorageTypeLabels[ptNormal]};
    auto add = [&](TStorageType type, int from = 0) {
        if (dbVer >= from)
            m << StorageTypeLabels[type];
    };
    switch (kind) {
    case kStorageTable:
        add(ptRange, 80000);
        add(ptList, 90000);
        add(ptHash, 80100);
        add(ptRangeRange, 110000);
        add(ptRangeList, kServer92);
        add(ptRangeHash, kServer92);
        add(ptListRange, 110000);
        add(ptListList, 110000);
        add(ptListHash, 110000);
        add(ptTemp, 80100);
        add(ptCluster);
        add(ptIndexOrganized, 80000);
        break;
    case kStorageIndex:
    case kStorageConstraint:
        add(ptRange, 80000);
        add(ptHash, 80100);
        // A local index takes its partitions from the table, so the choice makes sense only over a
        // partitioned one.
        if (basePartitioned)
            add(ptLocal);
        break;
    case kStorageMView:
        add(ptRange, 80000);
        add(ptHash, 80100);
        add(ptList, 90000);
        add(ptCluster);
        break;
    case kStorageMViewLog:
        add(ptRange, 80000);
        add(ptHash, 80100);
        add(ptList, 90000);
        break;
    default: break;
    }
    return m;
}

TStorageQueries StorageQueries(int kind, int dbVer)
{
    TStorageQueries q;
    if (IsIndexKind(kind)) {
        q.PartHeader = QStringLiteral(
            "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND "
            "INDEX_NAME = :NAME");
        // Cells are read by position, so this query and its table counterpart must list the same
        // columns in the order of the pc constants. The blank literals hold the places of PCT_USED
        // and FREELIST_GROUPS; without them the later cells would shift. Extents are divided by
        // 1024 because the grid counts in KB: 65536 bytes arrive as 64.
        q.Partition = QStringLiteral(
            "SELECT PARTITION_NAME, HIGH_VALUE,PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, "
            "INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, ' ' "
            "FREELIST_GROUPS, BUFFER_POOL, '' FROM ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = "
            ":NAME ORDER BY PARTITION_POSITION");
        // The join with the partitions is there for the sort: it returns subpartitions in the
        // order of their partitions, which keeps each partition's rows together and lets TSubRows
        // find them without a look-up.
        q.SubPartition = QStringLiteral(
            "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME, '' FROM "
            "ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME "
            "AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY "
            "A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
    } else {
        q.PartHeader = QStringLiteral(
            "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND "
            "TABLE_NAME = :NAME");
        q.Partition = QStringLiteral(
            "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, "
            "INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, "
            "FREELIST_GROUPS, BUFFER_POOL FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
            "ORDER BY PARTITION_POSITION");
        q.SubPartition = QStringLiteral(
            "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME FROM ALL_TAB_PARTITIONS "
            "A, ALL_TAB_SUBPARTITIONS B WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = "
            ":OWNER AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, "
            "B.SUBPARTITION_POSITION");
    }
    q.PartItem = QStringLiteral(
        "SELECT COLUMN_NAME FROM SYS.ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY "
        "COLUMN_POSITION");
    q.SubPartItem = QStringLiteral(
        "SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY "
        "COLUMN_POSITION");
    const bool v9 = dbVer >= 90000;
    // The seven columns keep their places on either side of 90000: below it DATA_LENGTH is
    // repeated where CHAR_LENGTH would stand, and the literal 'B' is returned as CHAR_USED. The
    // table is bound as :TABLENAME here, not as :NAME.
    q.Column = QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
               (v9 ? QStringLiteral("CHAR_LENGTH, ") : QStringLiteral("DATA_LENGTH, ")) +
               (v9 ? QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED ")) +
               QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
    q.IdxPart = QStringLiteral("SELECT LOCALITY FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    // Gives fourteen cells, the number ReadStorageDefine reads. The threshold comes from the top
    // index, the rest from the overflow table that names its owner in IOT_NAME. The extents stay
    // in bytes, unlike those of the partition queries.
    q.IOTOverFlowTBS = QStringLiteral(
        "SELECT A.PCT_THRESHOLD ,B.TABLESPACE_NAME ,B.PCT_FREE ,B.PCT_USED ,B.INI_TRANS ,B.MAX_TRANS "
        ",B.INITIAL_EXTENT ,B.NEXT_EXTENT ,B.MIN_EXTENTS ,B.MAX_EXTENTS ,B.PCT_INCREASE ,B.FREELISTS "
        ",B.FREELIST_GROUPS ,B.BUFFER_POOL FROM ALL_INDEXES A, ALL_TABLES B WHERE A.TABLE_NAME = B.IOT_NAME AND   "
        "B.OWNER      = :OWNER AND   B.IOT_NAME   = :NAME AND   A.INDEX_TYPE = 'IOT - TOP'");
    // The mapping and overflow tables point back to their table through IOT_NAME, so one object
    // can give several rows, and the reader has to loop over them.
    q.IOTType = QStringLiteral("SELECT IOT_TYPE FROM ALL_TABLES WHERE OWNER = :OWNER AND IOT_NAME = :NAME");
    return q;
}

QString TablePartitionTypeSQL(int dbVer)
{
    // Two columns come back on every server: below kServer92 a blank stands for the subtype, which
    // PartitionMapping trims away.
    return QStringLiteral("SELECT PARTITIONING_TYPE,") +
           (dbVer >= kServer92 ? QStringLiteral("SUBPARTITIONING_TYPE") : QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
           QStringLiteral(" FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

QString IOTTopIndexSQL()
{
    // An index-organized table keeps its rows in its primary key index, so its segment attributes
    // are found on the 'IOT - TOP' row of ALL_INDEXES and not in ALL_TABLES. The thirteen cells
    // are read by position.
    return QStringLiteral(
        "SELECT TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
        "MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING FROM ALL_INDEXES WHERE OWNER = "
        ":OWNER AND TABLE_NAME = :NAME AND INDEX_TYPE = 'IOT - TOP'");
}

TStorageShown StorageInitShown(int kind, int dbVer, int dbVerEx)
{
    // The later blocks override the earlier ones, so their order counts: the server limits come
    // last and hide a box whatever the kind allowed. A table at dbVer 70300 loses BufPool and
    // Logging but not FreeLists; at 70100 it loses all three.
    TStorageShown s;
    const bool mview = kind == kStorageMView || kind == kStorageMViewLog;
    if (kind == kStorageTable)
        s.RowMovement = dbVer >= 80100;
    if (kind == kStorageTable || kind == kStorageMView)
        s.Compress = dbVerEx >= 9020003;
    // Oracle has no CACHE, PCTUSED or row movement for an index.
    if (IsIndexKind(kind)) {
        s.Cache = false;
        s.PctUsed = false;
        s.RowMovement = false;
    }
    if (mview) {
        s.FreeLists = false;
        s.BufPool = false;
        s.RowMovement = false;
        s.Cache = dbVer >= 80000;
    }
    if (kind == kStorageCluster) {
        // No method panel, and none of its boxes.
        s.MethodPanel = false;
        s.Cache = s.Logging = s.Compress = s.RowMovement = false;
    }
    if (dbVer < 80000) {
        s.BufPool = false;
        s.Logging = false;
    }
    if (dbVer < 70200)
        s.FreeLists = false;
    return s;
}

// Changes s in place for a newly chosen method. Compress, Cache, RowMovement and Logging are
// worked out afresh on each call; Mapping and OverFlow are set only for the plain and
// index-organized methods; FreeLists, BufPool and MethodPanel keep what s came in with, so it has
// to be filled by StorageInitShown beforehand.
void StorageMethodShown(TStorageShown& s, int kind, int dbVer, int dbVerEx, TStorageType method)
{
    const bool mview = kind == kStorageMView || kind == kStorageMViewLog;
    s.Compress = false;
    if (method == ptNormal) {
        s.Mapping = false;
        s.OverFlow = false;
        if (kind == kStorageTable || kind == kStorageMView)
            s.Compress = dbVerEx >= 9020003;
    } else if (method == ptIndexOrganized) {
        // The index segment of such a table takes no PCTUSED; the overflow segment has attributes
        // of its own, PCTUSED among them.
        s.OverFlow = true;
        s.PctUsed = false;
        s.Mapping = dbVer >= 90000;
    }
    // CACHE is offered wherever the kind and server have it, except where it cannot apply: the
    // index-organized table and the clustered table.
    if (IsIndexKind(kind))
        s.Cache = false;
    else
        s.Cache = !(kind == kStorageTable && method == ptIndexOrganized) && method != ptCluster &&
                  !(mview && dbVer < 80000);
    s.RowMovement = kind == kStorageTable && method != ptIndexOrganized && dbVer >= 80100;
    // Only the plain and index-organized methods land on the default page, so a partition, cluster
    // or temporary method hides LOGGING.
    s.Logging = StoragePageOf(method) == spDefault && dbVer >= 80000;
    if (kind == kStorageCluster)
        s.Cache = s.Logging = s.RowMovement = false;
}

TStoragePage StoragePageOf(TStorageType type)
{
    // ptLocal is named on its own because IsPartitioned does not cover it, yet it needs the
    // partition grid too.
    if (IsPartitioned(type) || type == ptLocal)
        return spPartition;
    if (type == ptCluster)
        return spCluster;
    if (type == ptTemp)
        return spTemporary;
    return spDefault;
}

bool TStorageField::Null() const
{
    // Text of nothing but blanks counts as no value, the same rule as for grid cells.
    return IsBlankText(Text);
}

// ---------------------------------------------------------------------------------- grids --

QString TStorageGrid::Cell(int col, int row) const
{
    // Anything out of range reads as empty text: the row through the test, the column through
    // value(). Callers depend on it, as when GetSourceCreate looks at row 1 of a grid that has no
    // data.
    return row >= 0 && row < RowCount() ? Rows[size_t(row)].value(col) : QString();
}

qintptr TStorageGrid::Tag(int row) const
{
    // 0 stands both for a row without an origin and for a row that does not exist.
    return row >= 0 && row < int(Tags.size()) ? Tags[size_t(row)] : 0;
}

QString TStorageGrid::SavedCell(int col, int row) const
{
    return row >= 0 && row < SavedRowCount() ? SavedRows[size_t(row)].value(col) : QString();
}

bool TStorageGrid::ChangedCell(int col, int row) const
{
    // Compares by position, not by origin: once a row is inserted or deleted above, a row meets
    // the saved cells of another one. GetSourceAlterP goes through SavedRowOfTag for that reason.
    return Cell(col, row) != SavedCell(col, row);
}

bool TStorageGrid::Null(int col, int row) const
{
    return IsBlankText(Cell(col, row));
}

bool TStorageGrid::Changed() const
{
    if (RowCount() != SavedRowCount())
        return true;
    // The columns run to the longer of the two rows. Cell and SavedCell give empty text past a
    // row's end, so a short row equals one padded with empty cells.
    for (int row = 0; row < RowCount(); ++row)
        for (int col = 0; col < std::max(Rows[size_t(row)].size(), SavedRows[size_t(row)].size()); ++col)
            if (Cell(col, row) != SavedCell(col, row))
                return true;
    return false;
}

int TStorageGrid::SavedRowOfTag(qintptr tag) const
{
    if (tag == 0)
        return -1;
    // Loaded rows are saved at the index of their tag; anything else is looked up once.
    if (tag < qintptr(SavedTags.size()) && SavedTags[size_t(tag)] == tag)
        return int(tag);
    // The hash is built on the first tag that is not at its own index and kept until Save. Should
    // a tag occur twice, its first row wins. As a const call may fill the hash, calls on one grid
    // must not run in parallel.
    if (!FTagIndexBuilt) {
        for (size_t row = 0; row < SavedTags.size(); ++row)
            if (SavedTags[row] != 0 && !FTagIndex.contains(SavedTags[row]))
                FTagIndex.insert(SavedTags[row], int(row));
        FTagIndexBuilt = true;
    }
    return FTagIndex.value(tag, -1);
}

void TStorageGrid::Save()
{
    // This copy is what later comparisons run against. The tag index has to go with the old copy,
    // or SavedRowOfTag would answer with row numbers that no longer hold.
    SavedRows = Rows;
    SavedTags = Tags;
    FTagIndex.clear();
    FTagIndexBuilt = false;
}

// ------------------------------------------------------------------------------ the clauses --

QString UnitSuffix(const QString& unit)
{
    // Any other unit, the empty one included, gives no suffix, and Oracle then reads the number as
    // bytes.
    if (unit == QLatin1String("MB"))
        return QStringLiteral("M");
    if (unit == QLatin1String("KB"))
        return QStringLiteral("K");
    return QString();
}

namespace {

// Which clause groups are written. In a window the option ShowStorageSource gates the physical
// attributes only: the storage method's own clauses are always written, or a partitioned or
// index-organized object would silently come out as a plain heap. In script output each group
// follows its script option.
struct Gates {
    bool pct, trn, tbs, storage, cacheLog;
    bool subList; // the subpartition list of a composite partition
    bool iot;     // mapping table and overflow segment
};

// Both returns fill Gates by position, so a field added or moved in the struct must be matched in
// each. In a window one option switches the five physical groups together; in script output the
// Storage option also rules the subpartition list.
Gates GatesOf(const TStorageSpec& s)
{
    if (!s.ScriptOutput) {
        const bool p = s.ShowStorageSource;
        return {p, p, p, p, p, true, true};
    }
    return {s.Pct, s.Trn, s.TBS, s.Storage, s.CacheLog, s.Storage, false};
}

// Physical attributes of an ALTER, which only windows build.
bool AlterPhysical(const TStorageSpec& s)
{
    // In a window with ShowStorageSource off, GetSourceAlterN writes nothing, while
    // GetSourceAlterP still renames and adds partitions.
    return s.ScriptOutput || s.ShowStorageSource;
}

bool Given(const TStorageField& f)
{
    // The Shown test keeps text left in a hidden box out of the DDL.
    return f.Shown && !f.Null();
}

qint64 IntValue(const QString& text)
{
    // Text that is no number counts as 0, which the range test on the threshold in Check then
    // refuses.
    return Round(StrToFloatOrDefault(text.trimmed(), 0));
}

QString Name(const QString& text)
{
    return QuoteName(TrimBlanks(text));
}

QString BufferPoolItem(const QString& pool)
{
    // Only these three pool names pass. Blank or other text adds nothing, so callers may ask for
    // the pool without testing it for blanks first.
    if (pool == QLatin1String("KEEP") || pool == QLatin1String("RECYCLE") || pool == QLatin1String("DEFAULT"))
        return QStringLiteral(" BUFFER_POOL ") + pool;
    return QString();
}

// Removes the comma that the last entry of a list ended with.
void DropLastComma(QStringList& out)
{
    // Does nothing when the last line carries no comma, as when no entry followed the opening
    // bracket.
    if (!out.isEmpty() && out.last().endsWith(QLatin1Char(',')))
        out.last().chop(1);
}

// The items inside STORAGE(...) of a segment: INITIAL and NEXT with their units when asked, the
// counts that take() accepts, the buffer pool when asked.
template <class Take>
QString StorageItems(const TStorageAttrs& a, Take take, bool init, bool next, bool bufPool)
{
    // take decides on the counts: Given for a CREATE, a test for changed values for an ALTER.
    // Every item except INITIAL brings its own leading space, so the pieces need no joining. An
    // INITIAL of 64 in KB and a NEXT of 1 in MB give INITIAL 64K NEXT 1M.
    QString s;
    if (init)
        s += QStringLiteral("INITIAL ") + a.Init.Text + UnitSuffix(a.InitUnit.Text);
    if (next)
        s += QStringLiteral(" NEXT ") + a.Next.Text + UnitSuffix(a.NextUnit.Text);
    if (take(a.Min))
        s += QStringLiteral(" MINEXTENTS ") + a.Min.Text;
    if (take(a.Max))
        s += QStringLiteral(" MAXEXTENTS ") + a.Max.Text;
    if (take(a.PctInc))
        s += QStringLiteral(" PCTINCREASE ") + a.PctInc.Text;
    if (take(a.List))
        s += QStringLiteral(" FREELISTS ") + a.List.Text;
    if (take(a.ListG))
        s += QStringLiteral(" FREELIST GROUPS ") + a.ListG.Text;
    if (bufPool)
        s += BufferPoolItem(a.BufPool.Text);
    return s;
}

// PCTFREE to STORAGE of a segment on the attribute page (the object or its overflow segment).
void AttrLines(const TStorageAttrs& a, const Gates& g, bool pctUsed, QStringList& out)
{
    if (g.pct) {
        if (Given(a.PctFree))
            out << QStringLiteral("PCTFREE ") + a.PctFree.Text;
        if (pctUsed && Given(a.PctUsed))
            out << QStringLiteral("PCTUSED ") + a.PctUsed.Text;
    }
    if (g.trn) {
        // The number is compared and not the text, so 01 is left out just like 1.
        if (Given(a.TrnInit) && IntValue(a.TrnInit.Text) != 1)
            out << QStringLiteral("INITRANS ") + a.TrnInit.Text;
        if (Given(a.TrnMax))
            out << QStringLiteral("MAXTRANS ") + a.TrnMax.Text;
    }
    if (g.tbs && Given(a.TBS))
        out << QStringLiteral("TABLESPACE ") + Name(a.TBS.Text);
    if (g.storage) {
        // For the pool it is enough that its box is shown, since BufferPoolItem drops a blank one.
        // When nothing is given the clause is left out rather than written with empty brackets.
        const QString s = StorageItems(a, Given, Given(a.Init), Given(a.Next), a.BufPool.Shown);
        if (!s.isEmpty())
            out << QStringLiteral("STORAGE(") + s + QLatin1Char(')');
    }
}

// The attribute-page box that stands for a partition grid column.
const TStorageField& Counterpart(const TStorageAttrs& a, int col)
{
    // Meant for the attribute columns only: a name or bound column would fall to the default and
    // be judged by the buffer pool box.
    switch (col) {
    case pcPctFree: return a.PctFree;
    case pcPctUsed: return a.PctUsed;
    case pcTrnInit: return a.TrnInit;
    case pcTrnMax: return a.TrnMax;
    case pcTBS: return a.TBS;
    case pcInit: return a.Init;
    case pcNext: return a.Next;
    case pcMin: return a.Min;
    case pcMax: return a.Max;
    case pcPctInc: return a.PctInc;
    case pcList: return a.List;
    case pcListG: return a.ListG;
    default: return a.BufPool;
    }
}

// The attribute lines of one partition row, for the cells take(col) accepts. FREELISTS and
// FREELIST GROUPS go inside STORAGE only with lists (a MODIFY PARTITION cannot change them).
template <class Take>
void RowAttrLines(const TStorageGrid& grid, int row, Take take, const Gates& g, bool lists, QStringList& out)
{
    const QString indent = QStringLiteral("        ");
    if (g.pct) {
        if (take(pcPctFree))
            out << indent + QStringLiteral("PCTFREE ") + grid.Cell(pcPctFree, row);
        if (take(pcPctUsed))
            out << indent + QStringLiteral("PCTUSED ") + grid.Cell(pcPctUsed, row);
    }
    if (g.trn) {
        if (take(pcTrnInit))
            out << indent + QStringLiteral("INITRANS ") + grid.Cell(pcTrnInit, row);
        if (take(pcTrnMax))
            out << indent + QStringLiteral("MAXTRANS ") + grid.Cell(pcTrnMax, row);
    }
    if (g.tbs && take(pcTBS))
        out << indent + QStringLiteral("TABLESPACE ") + Name(grid.Cell(pcTBS, row));
    if (g.storage) {
        // The grid has no unit columns. Its extents are in KB, as the dictionary queries deliver
        // them, hence the fixed K: a cell of 64 gives INITIAL 64K.
        QString s;
        if (take(pcInit))
            s += QStringLiteral("INITIAL ") + grid.Cell(pcInit, row) + QLatin1Char('K');
        if (take(pcNext))
            s += QStringLiteral(" NEXT ") + grid.Cell(pcNext, row) + QLatin1Char('K');
        if (take(pcMin))
            s += QStringLiteral(" MINEXTENTS ") + grid.Cell(pcMin, row);
        if (take(pcMax))
            s += QStringLiteral(" MAXEXTENTS ") + grid.Cell(pcMax, row);
        if (take(pcPctInc))
            s += QStringLiteral(" PCTINCREASE ") + grid.Cell(pcPctInc, row);
        if (lists && take(pcList))
            s += QStringLiteral(" FREELISTS ") + grid.Cell(pcList, row);
        if (lists && take(pcListG))
            s += QStringLiteral(" FREELIST GROUPS ") + grid.Cell(pcListG, row);
        if (take(pcBufPool))
            s += QStringLiteral(" BUFFER_POOL ") + grid.Cell(pcBufPool, row);
        if (!s.isEmpty())
            out << indent + QStringLiteral("STORAGE(") + s + QLatin1Char(')');
    }
}

// The attribute lines of a partition row of CREATE or ADD PARTITION: every cell given whose box on
// the attribute page is shown.
void PartitionRowLines(const TStorageSpec& spec, int row, const Gates& g, QStringList& out)
{
    const TStorageGrid& grid = spec.Partitions;
    // lists is true here because a new partition can still choose its free lists.
    RowAttrLines(
        grid, row, [&](int col) { return Counterpart(spec.Attr, col).Shown && !grid.Null(col, row); }, g, true, out);
}

// The bound of a partition or subpartition of that kind, as the user typed it.
QString BoundClause(const QString& kind, const QString& bound)
{
    // Each clause starts with a space because it is joined straight to a name. With RANGE a bound
    // of 100 gives VALUES LESS THAN (100); with LIST a bound of 1, 2 gives VALUES (1, 2). HASH and
    // an empty kind have no bounds.
    if (kind == QLatin1String("RANGE"))
        return QStringLiteral(" VALUES LESS THAN (") + bound + QLatin1Char(')');
    if (kind == QLatin1String("LIST"))
        return QStringLiteral(" VALUES (") + bound + QLatin1Char(')');
    return QString();
}

// The subpartition rows of each partition name, in grid order. The rows of a partition usually
// lie together and in the partitions' order: each run of adjacent rows of one partition is looked
// up by name once and chained to the partition's run before it, and a partition asked for in grid
// order is found at the run after the last one handed out, without a look-up.
class TSubRows {
public:
    TSubRows() = default;
    explicit TSubRows(const TStorageGrid& sub)
    {
        ends_.reserve(sub.RowCount());
        for (int row = 1; row < sub.RowCount(); ++row) {
            if (sub.Null(scPartition, row))
                continue;
            // Take the rows P1, P1, P2, P1. They form run 0 with rows 1 and 2, run 1 with row 3
            // and run 2 with row 4; run 0 links to run 2, and ends_ holds (0, 2) for P1, so P1
            // yields rows 1, 2 and 4. The test on End makes a skipped blank row end a run even
            // when the same name follows it.
            if (!runs_.empty() && runs_.back().End == row && sub.Cell(scPartition, row) == runs_.back().Partition) {
                ++runs_.back().End;
                continue;
            }
            const int run = int(runs_.size());
            runs_.push_back({sub.Cell(scPartition, row), row, row + 1, -1, false});
            const auto it = ends_.find(runs_.back().Partition);
            if (it == ends_.end()) {
                runs_.back().First = true;
                ends_.insert(runs_.back().Partition, {run, run});
            } else {
                // Links the new run behind the partition's last one, which ends_ knows, so a
                // partition split into many runs needs no walk along its chain.
                runs_[size_t(it->second)].Next = run;
                it->second = run;
            }
        }
    }
    // Calls f with each row of partition, in grid order.
    template <typename F>
    void ForEach(const QString& partition, F&& f) const
    {
        int run = -1;
        // The guess may only be used for a partition's first run. After P2 in the rows P1, P1, P2,
        // P1 the next run is the second one of P1; starting there would lose rows 1 and 2, so
        // First sends the search to the hash.
        if (next_ < runs_.size() && runs_[next_].First && runs_[next_].Partition == partition) {
            run = int(next_);
        } else {
            const auto it = ends_.constFind(partition);
            if (it != ends_.constEnd())
                run = it->first;
        }
        for (; run >= 0; run = runs_[size_t(run)].Next) {
            for (int row = runs_[size_t(run)].Begin; row < runs_[size_t(run)].End; ++row)
                f(row);
            // Only a hint: a wrong value costs a look-up, not a wrong row. It is written from a
            // const method, though, so one TSubRows must not be shared between threads.
            next_ = size_t(run) + 1;
        }
    }

private:
    struct Run {
        QString Partition;
        int Begin, End; // rows
        int Next;       // the partition's next run, -1 for none
        bool First;     // the partition's first run
    };
    std::vector<Run> runs_;
    QHash<QString, std::pair<int, int>> ends_; // a partition's first and last run
    mutable size_t next_ = 0;                  // the run after the last one handed out
};

// The subpartition entries of one partition inside "(" and ")"; subKind empty writes no bounds.
void SubPartitionBlock(const TStorageSpec& spec, const TSubRows& subRows, const QString& partition,
                       const QString& subKind, const Gates& g, QStringList& out)
{
    if (!g.subList)
        return;
    const TStorageGrid& sub = spec.SubPartitions;
    // The entries are gathered first so that a partition without a named subpartition writes no
    // brackets. Commas go between the entries only; the one after the closing bracket is added by
    // the caller.
    QStringList entries;
    subRows.ForEach(partition, [&](int row) {
        if (sub.Null(scName, row))
            return;
        QString e = QStringLiteral("            SUBPARTITION ") + Name(sub.Cell(scName, row)) +
                    BoundClause(subKind, sub.Cell(scBound, row));
        if (g.storage && !sub.Null(scTBS, row))
            e += QStringLiteral(" TABLESPACE ") + Name(sub.Cell(scTBS, row));
        entries << e;
    });
    if (entries.isEmpty())
        return;
    for (int i = 0; i < entries.size() - 1; ++i)
        entries[i] += QLatin1Char(',');
    out << QStringLiteral("        (");
    out += entries;
    out << QStringLiteral("        )");
}

} // namespace

// Appends clauses only, without the CREATE in front or a slash behind. The page of the chosen
// method selects the branch, and a branch whose input is wholly missing adds no method clause.
void TStorageSpec::GetSourceCreate(QStringList& Source) const
{
    const Gates g = GatesOf(*this);
    const TStorageType type = Type();
    // The CACHE box, LOGGING group and row movement beside the method's own clauses.
    const bool cacheLog = g.cacheLog;
    // Indexing the subpartition rows takes a pass over the grid and is done only where they can be
    // asked for. BaseMode counts as well, because a local index is not composite itself but
    // follows a table that may be.
    const TSubRows subRows = IsComposite(type) || IsComposite(BaseMode) ? TSubRows(SubPartitions) : TSubRows();

    // Each box of the group that is shown.
    auto cacheLogLines = [&] {
        if (!cacheLog)
            return;
        // CACHE and LOGGING are spelled out both ways, so an unchecked box also overrides a
        // default; row movement and compression are written only when checked.
        if (Cache.Shown)
            Source << (Cache.Checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
        if (Logging.Shown)
            Source << (Logging.Checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        if (RowMovement.Shown && RowMovement.Checked)
            Source << QStringLiteral("ENABLE ROW MOVEMENT");
        if (Compress.Shown && Compress.Checked)
            Source << QStringLiteral("COMPRESS");
    };

    switch (Page()) {
    case spDefault: {
        if (type == ptIndexOrganized)
            Source << QStringLiteral("ORGANIZATION INDEX");
        AttrLines(Attr, g, type != ptIndexOrganized, Source);
        if (Kind != kStorageCluster)
            cacheLogLines();
        if (g.iot && type == ptIndexOrganized) {
            if (Mapping.Shown && Mapping.Checked)
                Source << QStringLiteral("MAPPING TABLE");
            // The order carries meaning: attributes before the word OVERFLOW belong to the index
            // segment, those after it to the overflow segment. PCTTHRESHOLD therefore goes before
            // it and the IOT attributes after it. A threshold of 0 is left out.
            if (OverFlow.Shown && OverFlow.Checked) {
                if (Given(PctThreshold) && IntValue(PctThreshold.Text) != 0)
                    Source << QStringLiteral("PCTTHRESHOLD ") + PctThreshold.Text;
                Source << QStringLiteral("OVERFLOW");
                AttrLines(IOT, g, true, Source);
            }
        }
        break;
    }
    case spPartition: {
        cacheLogLines(); // COMPRESS is hidden on this page
        // Row 1 stands for the whole grid: with neither a key nor a name there, the partition
        // clause is left out. With just one of the two a global clause is still written, and it is
        // Check that reports the gap.
        const bool firstNamed = !Partitions.Null(pcName, 1);
        const QString global = IsIndexKind(Kind) ? QStringLiteral("GLOBAL ") : QString();
        if (type == ptHash) {
            if (PartItem.Null() && !firstNamed)
                break;
            Source << global + QStringLiteral("PARTITION BY HASH(") + PartItem.Text + QLatin1Char(')');
            Source << QStringLiteral("(");
            for (int row = 1; row < Partitions.RowCount(); ++row) {
                if (Partitions.Null(pcName, row))
                    continue;
                QString line = QStringLiteral("    PARTITION ") + Name(Partitions.Cell(pcName, row));
                // A hash partition has no bound and gets a tablespace as its only attribute, so
                // PartitionRowLines is not used here.
                if (g.storage && !Partitions.Null(pcTBS, row))
                    line += QStringLiteral(" TABLESPACE ") + Name(Partitions.Cell(pcTBS, row));
                Source << line + QLatin1Char(',');
            }
            DropLastComma(Source);
            Source << QStringLiteral(")");
        } else if (type == ptLocal) {
            if (!firstNamed)
                break;
            Source << QStringLiteral("LOCAL (");
            // True for range and list tables, composite ones included. Over a hash table, or when
            // the base method is not known as partitioned, the index partitions are written
            // without attributes.
            const bool bounded = IsPartitioned(BaseMode) && BaseMode != ptHash;
            for (int row = 1; row < Partitions.RowCount(); ++row) {
                if (Partitions.Null(pcName, row))
                    continue;
                const QString name = Partitions.Cell(pcName, row);
                Source << QStringLiteral("    PARTITION ") + Name(name);
                if (bounded)
                    PartitionRowLines(*this, row, g, Source);
                // The kind is passed empty because the bounds of these subpartitions are set by
                // the table; only names and tablespaces are written.
                if (IsComposite(BaseMode))
                    SubPartitionBlock(*this, subRows, name, QString(), g, Source);
                // The comma goes on whichever line the partition ended with: its own, its last
                // attribute or the closing bracket of its subpartitions. On the PARTITION line it
                // would cut the attributes off from their partition.
                Source.last() += QLatin1Char(',');
            }
            DropLastComma(Source);
            Source << QStringLiteral(")");
        } else if (IsPartitioned(type)) {
            if (PartItem.Null() && !firstNamed)
                break;
            const QString kind = PartitionKind(type);
            Source << global + QStringLiteral("PARTITION BY ") + kind + QLatin1Char('(') + PartItem.Text +
                          QLatin1Char(')');
            const QString subKind = SubPartitionKind(type);
            // For ptRangeHash with the key C this gives SUBPARTITION BY HASH(C), and the entries
            // below then carry no bounds.
            if (IsComposite(type))
                Source << QStringLiteral("SUBPARTITION BY ") + subKind + QLatin1Char('(') + SubPartItem.Text +
                              QLatin1Char(')');
            Source << QStringLiteral("(");
            for (int row = 1; row < Partitions.RowCount(); ++row) {
                if (Partitions.Null(pcName, row))
                    continue;
                const QString name = Partitions.Cell(pcName, row);
                Source << QStringLiteral("    PARTITION ") + Name(name) +
                              BoundClause(kind, Partitions.Cell(pcBound, row));
                PartitionRowLines(*this, row, g, Source);
                if (IsComposite(type))
                    SubPartitionBlock(*this, subRows, name, subKind, g, Source);
                Source.last() += QLatin1Char(',');
            }
            DropLastComma(Source);
            Source << QStringLiteral(")");
        }
        break;
    }
    case spCluster: {
        QStringList columns;
        // Oracle pairs these columns with the cluster key by position, so their order must be
        // kept.
        for (const QString& c : ClusterColumns)
            columns << Name(c);
        Source << QStringLiteral("CLUSTER ") + Name(Cluster.Text) + QStringLiteral(" (") +
                      columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (RowMovement.Shown && RowMovement.Checked && (ScriptOutput || cacheLog))
            Source << QStringLiteral("ENABLE ROW MOVEMENT");
        break;
    }
    case spTemporary: {
        if (Kind != kStorageTable)
            break;
        // Transaction is asked first and wins if both are checked. With neither checked no clause
        // is written, and Oracle's own default, deleting at commit, applies.
        if (Transaction.Checked)
            Source << QStringLiteral("ON COMMIT DELETE ROWS");
        else if (Session.Checked)
            Source << QStringLiteral("ON COMMIT PRESERVE ROWS");
        if (ScriptOutput || cacheLog) {
            if (Cache.Shown)
                Source << (Cache.Checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
            // Unlike on the other pages, the unchecked state is written too, as DISABLE.
            if (RowMovement.Shown)
                Source << (RowMovement.Checked ? QStringLiteral("ENABLE ROW MOVEMENT")
                                               : QStringLiteral("DISABLE ROW MOVEMENT"));
        }
        break;
    }
    }
}

void TStorageSpec::GetSourceAlterN(QStringList& Source) const
{
    if (!AlterPhysical(*this))
        return;
    // A box the user cleared has changed but holds no value to write, so the segment keeps its
    // setting.
    auto changedValue = [](const TStorageField& f) { return f.Changed() && !f.Null(); };
    if (Page() == spDefault) {
        if (changedValue(Attr.PctFree))
            Source << QStringLiteral("PCTFREE ") + Attr.PctFree.Text;
        if (changedValue(Attr.PctUsed))
            Source << QStringLiteral("PCTUSED ") + Attr.PctUsed.Text;
        if (changedValue(Attr.TrnInit))
            Source << QStringLiteral("INITRANS ") + Attr.TrnInit.Text;
        if (changedValue(Attr.TrnMax))
            Source << QStringLiteral("MAXTRANS ") + Attr.TrnMax.Text;
        // A changed unit alone changes INITIAL or NEXT.
        const QString s = StorageItems(Attr, changedValue,
                                       (Attr.Init.Changed() || Attr.InitUnit.Changed()) && !Attr.Init.Null(),
                                       (Attr.Next.Changed() || Attr.NextUnit.Changed()) && !Attr.Next.Null(),
                                       Attr.BufPool.Changed());
        // A NEXT of 1 switched from KB to MB has the same text but a changed unit, and so gives
        // NEXT 1M inside the brackets.
        if (!s.isEmpty())
            Source << QStringLiteral("STORAGE(") + s + QLatin1Char(')');
    }
    // A hidden CACHE box writes nothing: it is hidden where CACHE does not apply.
    if (Cache.Shown && Cache.Changed())
        Source << (Cache.Checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (Logging.Changed())
        Source << (Logging.Checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    if (RowMovement.Changed())
        Source << (RowMovement.Checked ? QStringLiteral("ENABLE ROW MOVEMENT") : QStringLiteral("DISABLE ROW MOVEMENT"));
    if (Compress.Changed())
        Source << (Compress.Checked ? QStringLiteral("COMPRESS") : QStringLiteral("NOCOMPRESS"));
}

// Writes whole statements, each closed by a slash line, row by row in grid order. Nothing here
// drops a partition or changes the bound of a loaded one: IsCreate answers true for such changes,
// so it has to be asked before these statements are used.
void TStorageSpec::GetSourceAlterP(QStringList& Source) const
{
    if (Page() != spPartition)
        return;
    const TStorageType type = Type();
    const bool physical = AlterPhysical(*this);
    const Gates g = [&] {
        Gates x = GatesOf(*this);
        // Overrides the script option, so an added composite partition lists its subpartitions
        // either way.
        x.subList = true;
        return x;
    }();
    const bool index = IsIndexKind(Kind);
    // The index behind a constraint is altered as an index.
    const QString kindName = index ? QStringLiteral("INDEX") : ObjTypeName(Kind);
    // A materialized view log is addressed through its master table, hence the ON before the name.
    const QString head = QStringLiteral("ALTER ") + kindName + QLatin1Char(' ') +
                         (Kind == kStorageMViewLog ? QStringLiteral("ON ") : QString()) + QuoteName(Schema) +
                         QLatin1Char('.') + QuoteName(ObjectName);
    // Oracle relocates an index segment with REBUILD and a table segment with MOVE.
    const QString relocate = index ? QStringLiteral(" REBUILD ") : QStringLiteral(" MOVE ");
    const QString slash = QStringLiteral("/");
    const QString indent = QStringLiteral("        ");
    const QString kind = PartitionKind(type);
    const QString subKind = SubPartitionKind(type);
    const TStorageGrid& part = Partitions;
    const TStorageGrid& sub = SubPartitions;
    const TSubRows subRows = IsComposite(type) || type == ptLocal ? TSubRows(sub) : TSubRows();

    for (int row = 1; row < part.RowCount(); ++row) {
        if (part.Null(pcName, row))
            continue;
        const QString name = part.Cell(pcName, row);
        const qintptr tag = part.Tag(row);
        if (tag != 0) {
            // A loaded row is compared with the saved row of its own origin, wherever inserts and
            // deletes moved it.
            const int saved = part.SavedRowOfTag(tag);
            auto changed = [&](int col) { return saved >= 0 && part.Cell(col, row) != part.SavedCell(col, saved); };
            auto changedValue = [&](int col) { return changed(col) && !part.Null(col, row); };
            // The rename has to come first, because the row's later statements use the new name.
            // With P1 saved and P2 typed, P1 is renamed to P2 and a changed tablespace then moves
            // PARTITION P2.
            if (changed(pcName))
                Source << head + QStringLiteral(" RENAME PARTITION ") + Name(part.SavedCell(pcName, saved)) +
                              QStringLiteral(" TO ") + Name(name)
                       << slash;
            if (physical) {
                if (changedValue(pcTBS))
                    Source << head + relocate + QStringLiteral("PARTITION ") + Name(name) +
                                  QStringLiteral(" TABLESPACE ") + Name(part.Cell(pcTBS, row))
                           << slash;
                // MODIFY PARTITION cannot change the free lists, so they are set by relocating the
                // partition, as the tablespace is.
                if (changed(pcList) || changed(pcListG)) {
                    QString t;
                    if (changedValue(pcList))
                        t += QStringLiteral("FREELISTS ") + part.Cell(pcList, row);
                    if (changedValue(pcListG))
                        t += QStringLiteral(" FREELIST GROUPS ") + part.Cell(pcListG, row);
                    if (!t.isEmpty())
                        Source << head + relocate + QStringLiteral("PARTITION ") + Name(name) +
                                      QStringLiteral(" STORAGE(") + t + QLatin1Char(')')
                               << slash;
                }
                // The columns that MODIFY PARTITION carries. Name, tablespace and free lists have
                // their own statements above, and a changed bound is a matter for IsCreate. A
                // column added to the grid needs a place here or a branch of its own, or its
                // changes would go unwritten.
                static const int kModified[] = {pcPctFree, pcPctUsed, pcTrnInit, pcTrnMax, pcInit,
                                                pcNext,    pcMin,     pcMax,     pcPctInc, pcBufPool};
                if (std::any_of(std::begin(kModified), std::end(kModified), changed)) {
                    Source << head + QStringLiteral(" MODIFY PARTITION ") + Name(name);
                    // The tablespace is kept out by both the predicate and the third gate, and
                    // lists is false, because these cells have had their own statements.
                    RowAttrLines(part, row, [&](int col) { return col != pcTBS && changedValue(col); },
                                 Gates{true, true, false, true, true, true, true}, false, Source);
                    Source << slash;
                }
            }
            subRows.ForEach(name, [&](int r) {
                if (sub.Null(scName, r))
                    return;
                const QString subName = sub.Cell(scName, r);
                const int subSaved = sub.SavedRowOfTag(sub.Tag(r));
                // An added row has tag 0, for which SavedRowOfTag gives -1. It is attached to the
                // partition under its present name, which the rename above has already put in
                // place.
                if (subSaved < 0) {
                    // A subpartition added to a loaded partition.
                    if (type == ptLocal)
                        return;
                    QString line = head + QStringLiteral(" MODIFY PARTITION ") + Name(name) +
                                   QStringLiteral(" ADD SUBPARTITION ") + Name(subName) +
                                   BoundClause(subKind, sub.Cell(scBound, r));
                    if (physical && !sub.Null(scTBS, r))
                        line += QStringLiteral(" TABLESPACE ") + Name(sub.Cell(scTBS, r));
                    Source << line << slash;
                    return;
                }
                // As with partitions, the rename goes first and the relocation then uses the new
                // name.
                if (subName != sub.SavedCell(scName, subSaved))
                    Source << head + QStringLiteral(" RENAME SUBPARTITION ") +
                                  Name(sub.SavedCell(scName, subSaved)) + QStringLiteral(" TO ") + Name(subName)
                           << slash;
                if (physical && sub.Cell(scTBS, r) != sub.SavedCell(scTBS, subSaved) && !sub.Null(scTBS, r))
                    Source << head + relocate + QStringLiteral("SUBPARTITION ") + Name(subName) +
                                  QStringLiteral(" TABLESPACE ") + Name(sub.Cell(scTBS, r))
                           << slash;
            });
            continue;
        }
        // A row the user added. A local index takes its partitions from the table: a row typed
        // into its grid has no statement of its own.
        if (type == ptLocal)
            continue;
        // For a range method a new row P3 with the bound 300 gives ADD PARTITION P3 VALUES LESS
        // THAN (300), followed by its attributes and subpartitions. Oracle accepts this only above
        // the highest existing bound.
        Source << head + QStringLiteral(" ADD PARTITION ") + Name(name) + BoundClause(kind, part.Cell(pcBound, row));
        PartitionRowLines(*this, row, g, Source);
        if (IsComposite(type))
            SubPartitionBlock(*this, subRows, name, subKind, g, Source);
        Source << slash;
    }
}

// ------------------------------------------------------------------- re-create and the check --

namespace {

// Walks rows 1 to RowCount-2 of a changed grid: a loaded row out of its place, a loaded row whose
// compared cells differ from the saved row at its index, or a loaded row that is gone.
bool GridNeedsRecreate(const TStorageGrid& grid, std::initializer_list<int> cols)
{
    int count = 0;
    // The last row is not visited, so it must not hold a loaded row: that one would be missing
    // from the count and force a re-create.
    for (int row = 1; row <= grid.RowCount() - 2; ++row) {
        const qintptr tag = grid.Tag(row);
        if (tag == 0)
            continue;
        ++count;
        // Loaded rows are tagged 1, 2, 3 in grid order, so the running count has to meet each tag.
        // With row 2 deleted, tag 3 turns up at count 2.
        if (tag != count)
            return true;
        // Compared by position: a new row typed in front of tag 2 pushes it to row 3, where its
        // bound meets that of saved row 3. Inserting before loaded rows therefore normally leads
        // to a re-create, while appending behind them does not.
        for (int col : cols)
            if (grid.ChangedCell(col, row))
                return true;
    }
    // Catches loaded rows deleted at the end, which leave no gap in the tags: with tags 1 and 2
    // left of three, 2 is less than 3.
    const int saved = int(std::count_if(grid.SavedTags.begin(), grid.SavedTags.end(), [](qintptr t) { return t != 0; }));
    return count < saved;
}

// Serves the overflow segment, where any change, a unit included, means a re-create. The object's
// own attributes are tested one by one in IsCreate, because some of them can be altered.
bool AnyChanged(const TStorageAttrs& a)
{
    for (const TStorageField* f : {&a.TBS, &a.PctFree, &a.PctUsed, &a.TrnInit, &a.TrnMax, &a.Init, &a.InitUnit, &a.Next,
                                   &a.NextUnit, &a.PctInc, &a.Min, &a.Max, &a.List, &a.ListG, &a.BufPool})
        if (f->Changed())
            return true;
    return false;
}

} // namespace

bool TStorageSpec::IsCreate() const
{
    // A change to any of these asks for a new object. Attributes not listed, such as PCTFREE,
    // MAXEXTENTS or CACHE, are left to GetSourceAlterN, so a new box needs a place in one of the
    // two.
    if (Method.Changed() || Attr.TBS.Changed() || Attr.Init.Changed() || Attr.Min.Changed() || Attr.List.Changed() ||
        Attr.ListG.Changed() || PartItem.Changed() || Cluster.Changed() || SubPartItem.Changed() ||
        Transaction.Changed() || Session.Changed() || Mapping.Changed() || OverFlow.Changed() ||
        PctThreshold.Changed() || AnyChanged(IOT))
        return true;
    // Only the bound is compared, since names and physical cells of a partition can be altered in
    // place. Asking Changed first spares the walk for an untouched grid.
    if (Partitions.Changed() && GridNeedsRecreate(Partitions, {pcBound}))
        return true;
    // The owning partition is compared as well, because GetSourceAlterP has no statement that
    // moves a subpartition to another one.
    if (SubPartitions.Changed() && GridNeedsRecreate(SubPartitions, {scPartition, scBound}))
        return true;
    return false;
}

// Stops at the first problem and names the box, for grids also the cell; a default TStorageError
// means that none was found.
TStorageError TStorageSpec::Check() const
{
    const TStorageType type = Type();
    switch (Page()) {
    case spPartition: {
        if (PartItem.Null())
            return {QStringLiteral("请指定分区的列名。"), sfPartItem};
        // Every range and list partition needs its bound, composite ones included: an empty bound
        // can only give a statement the server refuses.
        const QString kind = PartitionKind(type);
        bool named = false;
        for (int row = 1; row < Partitions.RowCount(); ++row) {
            if (Partitions.Null(pcName, row)) {
                // A row that is blank throughout is an unused entry line. One with any cell filled
                // must have a name, because the clause writers skip unnamed rows and its input
                // would be lost without a word.
                for (int col = 1; col < kPartitionCols; ++col)
                    if (!Partitions.Null(col, row))
                        return {QStringLiteral("请指定分区名。"), sfPartGrid, pcName, row};
                continue;
            }
            named = true;
            // For hash partitions and local indexes neither test below applies, so an empty bound
            // passes.
            if (Partitions.Null(pcBound, row)) {
                if (kind == QLatin1String("RANGE"))
                    return {QStringLiteral("请设置上限值。"), sfPartGrid, pcBound, row};
                if (kind == QLatin1String("LIST"))
                    return {QStringLiteral("请指定值列表。"), sfPartGrid, pcBound, row};
            }
        }
        if (!named)
            return {QStringLiteral("请指定一个以上的分区。"), sfPartGrid, pcName, 1};
        if (IsComposite(type)) {
            if (SubPartItem.Null())
                return {QStringLiteral("请指定子分区的列名。"), sfSubPartItem};
            const QString subKind = SubPartitionKind(type);
            for (int row = 1; row < SubPartitions.RowCount(); ++row) {
                const bool others = !SubPartitions.Null(scName, row) || !SubPartitions.Null(scBound, row) ||
                                    !SubPartitions.Null(scTBS, row);
                if (SubPartitions.Null(scPartition, row)) {
                    if (others)
                        return {QStringLiteral("请指定分区名。"), sfSubPartGrid, scPartition, row};
                    continue;
                }
                // A row holding nothing but a partition name is let through here, and
                // SubPartitionBlock skips it.
                if (SubPartitions.Null(scName, row)) {
                    if (!SubPartitions.Null(scBound, row) || !SubPartitions.Null(scTBS, row))
                        return {QStringLiteral("请指定子分区名。"), sfSubPartGrid, scName, row};
                    continue;
                }
                if (SubPartitions.Null(scBound, row)) {
                    if (subKind == QLatin1String("RANGE"))
                        return {QStringLiteral("请设置上限值。"), sfSubPartGrid, scBound, row};
                    if (subKind == QLatin1String("LIST"))
                        return {QStringLiteral("请指定值列表。"), sfSubPartGrid, scBound, row};
                }
            }
        }
        break;
    }
    case spCluster:
        if (Cluster.Null())
            return {QStringLiteral("请指定聚簇。"), sfCluster};
        break;
    case spDefault:
        if (type == ptIndexOrganized && Given(PctThreshold)) {
            // 1 and 50 pass, 0 and 51 are refused, and so is text that is no number, as it counts
            // as 0. A blank or hidden threshold does not get this far, because Given is false for
            // it.
            const qint64 v = IntValue(PctThreshold.Text);
            if (v < 1 || v > 50)
                return {QStringLiteral("请指定1～50%范围内的度量阀值。"), sfPctThreshold};
        }
        break;
    case spTemporary: break;
    }
    return {};
}
