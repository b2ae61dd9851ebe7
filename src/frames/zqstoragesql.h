#pragma once
// The storage part of an object's DDL, without a window: the storage frame (frames/rstorage)
// reads its controls into a TStorageSpec, which answers whether a change needs the object
// created again, checks the input, and writes the clauses of the CREATE statement, the clause
// lines of the owner's ALTER statement and the partition maintenance statements. The method lists
// and the dictionary texts of each kind and server version live here too.
//
// Object kinds are the object type codes: 45 table, 46 index, 59 cluster, 61 materialized view,
// 62 materialized view log, 66 constraint (the index behind a key).

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

enum TStorageType {
    ptNormal,
    ptRange,
    ptList,
    ptHash,
    ptRangeRange,
    ptRangeList,
    ptRangeHash,
    ptListRange,
    ptListList,
    ptListHash,
    ptLocal,
    ptCluster,
    ptTemp,
    ptIndexOrganized
};

// The method box's labels, indexed by TStorageType.
extern const QStringList StorageTypeLabels;

// The method of a label; ptNormal for any other text (no selection included).
TStorageType StorageTypeOf(const QString& label);
// ptRange to ptListHash.
bool IsPartitioned(TStorageType type);
// ptRangeRange to ptListHash.
bool IsComposite(TStorageType type);
// The partition kind word ("RANGE", "LIST", "HASH") of a partitioned method, empty otherwise; the
// subpartition kind word of a composite method, empty otherwise.
QString PartitionKind(TStorageType type);
QString SubPartitionKind(TStorageType type);
// The dictionary's PARTITIONING_TYPE and SUBPARTITIONING_TYPE as a method.
TStorageType PartitionMapping(const QString& partType, const QString& subType);

// Server 9.2 as DBVer counts (major*10000 + minor*100 + release): composite range/list
// partitioning and the subpartitioning views came with it.
constexpr int kServer92 = 90200;

constexpr int kStorageTable = 45;
constexpr int kStorageIndex = 46;
constexpr int kStorageCluster = 59;
constexpr int kStorageMView = 61;
constexpr int kStorageMViewLog = 62;
constexpr int kStorageConstraint = 66;
inline bool IsIndexKind(int kind) { return kind == kStorageIndex || kind == kStorageConstraint; }

// The methods a kind offers on a server, "标准" first. An index or constraint on a partitioned
// table (basePartitioned) also offers "LOCAL PARTITION".
QStringList StorageMethods(int kind, int dbVer, bool basePartitioned);

// The frame's dictionary queries by kind and server version. Each binds :OWNER and :NAME, except
// Column, which binds :OWNER and :TABLENAME.
struct TStorageQueries {
    QString PartHeader, Partition, PartItem, SubPartition, SubPartItem, IdxPart, Column, IOTType, IOTOverFlowTBS;
};
TStorageQueries StorageQueries(int kind, int dbVer);
// The partitioning of a table (:OWNER, :NAME).
QString TablePartitionTypeSQL(int dbVer);
// The top index of an index-organized table (:OWNER, :NAME).
QString IOTTopIndexSQL();

// Which of the frame's controls are shown. Init fixes them by kind and server version; each
// method switch changes them again from the state before (PCTUSED, once hidden by the
// index-organized method, stays hidden).
struct TStorageShown {
    bool MethodPanel = true;
    bool PctUsed = true;
    bool FreeLists = true; // FREELISTS and FREELIST GROUPS
    bool BufPool = true;
    bool Cache = true;
    bool Logging = true;
    bool Compress = false;
    bool RowMovement = true;
    bool Mapping = false;
    bool OverFlow = false; // the overflow box, its group and PCTTHRESHOLD
};
TStorageShown StorageInitShown(int kind, int dbVer, int dbVerEx);
void StorageMethodShown(TStorageShown& shown, int kind, int dbVer, int dbVerEx, TStorageType method);

// The page a method shows.
enum TStoragePage { spDefault, spPartition, spCluster, spTemporary };
TStoragePage StoragePageOf(TStorageType type);

// One value of the frame: the text now, the text saved after the load, and whether its control is
// shown (its own visibility, whatever page is on top).
struct TStorageField {
    QString Text;
    QString Saved;
    bool Shown = true;
    bool Changed() const { return Text != Saved; }
    bool Null() const;
};

struct TStorageFlag {
    bool Checked = false;
    bool Saved = false;
    bool Shown = true;
    bool Changed() const { return Checked != Saved; }
};

// The physical attributes of a segment. Units are "MB", "KB", "B" or empty (no selection); the
// buffer pool is "KEEP", "RECYCLE", "DEFAULT" or empty.
struct TStorageAttrs {
    TStorageField PctFree, PctUsed, TrnInit, TrnMax, TBS, Init, InitUnit, Next, NextUnit, PctInc, Min, Max, List,
        ListG, BufPool;
};

// A partition or subpartition grid: row 0 holds the titles, rows 1 and on the entries. Tags are
// the origin of each row: its 1-based position in the dictionary order for a loaded row, 0 for a
// row the user added or one copied from the indexed table.
struct TStorageGrid {
    std::vector<QStringList> Rows;
    std::vector<qintptr> Tags;
    std::vector<QStringList> SavedRows;
    std::vector<qintptr> SavedTags;

    int RowCount() const { return int(Rows.size()); }
    int SavedRowCount() const { return int(SavedRows.size()); }
    QString Cell(int col, int row) const;
    qintptr Tag(int row) const;
    QString SavedCell(int col, int row) const;
    // The cell differs from the saved cell of the same row index.
    bool ChangedCell(int col, int row) const;
    bool Null(int col, int row) const;
    // The row count or any cell differs from the saved state.
    bool Changed() const;
    // The saved row that carries the tag, -1 when none does.
    int SavedRowOfTag(qintptr tag) const;
    // Rows and tags become the saved state.
    void Save();

private:
    mutable QHash<qintptr, int> FTagIndex;
    mutable bool FTagIndexBuilt = false;
};

// Partition grid columns.
enum {
    pcName,
    pcBound,
    pcPctFree,
    pcPctUsed,
    pcTrnInit,
    pcTrnMax,
    pcTBS,
    pcInit,
    pcNext,
    pcMin,
    pcMax,
    pcPctInc,
    pcList,
    pcListG,
    pcBufPool,
    kPartitionCols
};
// Subpartition grid columns.
enum { scPartition, scName, scBound, scTBS, kSubPartitionCols };

// Where Check puts the focus.
enum TStorageFocus { sfNone, sfPartItem, sfPartGrid, sfSubPartItem, sfSubPartGrid, sfCluster, sfPctThreshold };

struct TStorageError {
    QString Message; // empty: the input is fine
    TStorageFocus Focus = sfNone;
    int Col = 0;
    int Row = 0;
    bool Failed() const { return !Message.isEmpty(); }
};

struct TStorageSpec {
    int Kind = kStorageTable;
    int DBVer = 0;
    int DBVerEx = 0;
    QString Schema, ObjectName;
    TStorageType BaseMode = ptNormal; // index and constraint: the indexed table's partitioning

    // Script output (a hidden instance) or an interactive window; the options that gate clauses.
    bool ScriptOutput = false;
    bool ShowStorageSource = true;
    bool Pct = true, Trn = true, TBS = true, Storage = true, CacheLog = true;

    TStorageField Method; // the method box's text
    TStorageAttrs Attr;
    TStorageFlag Cache, Logging, Compress, RowMovement;
    // Index-organized tables.
    TStorageFlag Mapping, OverFlow;
    TStorageField PctThreshold;
    TStorageAttrs IOT; // the overflow segment
    // Partitions.
    TStorageField PartItem, SubPartItem;
    TStorageGrid Partitions, SubPartitions;
    // Cluster and temporary table.
    TStorageField Cluster;
    QStringList ClusterColumns;
    TStorageFlag Transaction, Session;

    TStorageType Type() const { return StorageTypeOf(Method.Text); }
    TStoragePage Page() const { return StoragePageOf(Type()); }

    // A change that ALTER cannot make: the object has to be dropped and created again.
    bool IsCreate() const;
    // The first input error, in the order the frame reports them.
    TStorageError Check() const;
    // Appends the storage clauses of the CREATE statement.
    void GetSourceCreate(QStringList& Source) const;
    // Appends the clause lines of the owner's ALTER statement (no head, no "/").
    void GetSourceAlterN(QStringList& Source) const;
    // Appends the partition maintenance statements, each followed by "/".
    void GetSourceAlterP(QStringList& Source) const;
};

// The letter a size takes in SQL after its unit: "M" for "MB", "K" for "KB", nothing for "B" or none.
QString UnitSuffix(const QString& unit);
