#pragma once
// The storage frame that object editors put on their "空间信息" page: the physical attributes of
// the object, its storage method (partitioned, local, cluster, temporary, index-organized) with
// partitions and subpartitions, the cluster and its columns, the temporary table's duration and the
// overflow segment. The owner drives it in one order on every load: Init, its physical attributes
// written into the controls, ShowDefine, Save. Later it asks IsCreate, Check, GetSourceCreate,
// GetSourceAlterN and GetSourceAlterP, which read the controls into a TStorageSpec
// (frames/zqstoragesql) and let it decide and write.
//
// The owner is the TzqForm the frame is created with: its ObjType decides the kind, its OwnerForm
// runs the dictionary queries, its SourceMode tells a window from script output and its Modified
// is set by every change. An index or constraint editor also implements TStorageIndexedTable.

#include "frames/zqstoragesql.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TzqSession;
class TzqCheckBox;
class TzqComboBox;
class TzqForm;
class TzqListView;
class TzqNumEdit;
class TzqRadioButton;
class TzqStrEdit;
class TzqStringGrid;
class TzqInplaceEditor;

// What an index or constraint editor tells its storage frame: the table the index is on, as its
// table boxes hold it now.
class TStorageIndexedTable {
public:
    virtual ~TStorageIndexedTable() = default;
    virtual void GetIndexedTable(QString& Schema, QString& TableName) const = 0;
};

class TfraStorage : public QWidget {
    Q_OBJECT
public:
    explicit TfraStorage(TzqForm* AOwner, QWidget* parent = nullptr);

    // The value bound to :NAME of the frame's queries; Init sets it to the object name (the
    // materialized view log editor sets the log table's name before ShowDefine).
    QString TableName;
    // Index and constraint frames: the partitioning of the indexed table, found by the first Init.
    TStorageType BaseMode = ptNormal;
    // Set by the table editor before ShowDefine for an index-organized table.
    bool isIOT = false;

    // At the start of every load. Only the first call fixes the kind, the methods, the shown
    // controls and BaseMode; later calls change the names.
    void Init(const QString& Schema, const QString& ObjectName);
    // Reads the partitioning, partitions, cluster columns and index-organized details and selects
    // the method. Database errors propagate.
    void ShowDefine();
    // Every control's value becomes the unchanged state.
    void Save();
    bool IsCreate() const;
    // Warns about the first input error, focuses its control or cell and aborts silently.
    void Check();
    // Fills the partition grids of a local index from the indexed table.
    void ShowLocalPartInit();
    // The physical attributes of an index as the dictionary gives them, value(first + i) in the
    // order PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT,
    // MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING,
    // DURATION, into the controls.
    void ShowIndexAttributes(const std::function<QString(int)>& value, int first);
    // The physical attributes of a table-like segment (materialized view, log, cluster),
    // value(first + i) in the order PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME,
    // INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, into the controls.
    void ShowSegmentAttributes(const std::function<QString(int)>& value, int first);
    void GetSourceCreate(QStringList& Source);
    void GetSourceAlterN(QStringList& Source) const;
    void GetSourceAlterP(QStringList& Source) const;

    // The controls as a plain description.
    TStorageSpec Spec() const;
    TStorageType GetStorageType() const;
    int ObjType() const { return FObjType; }
    QString Schema() const { return FSchema; }
    QString ObjectName() const { return FObjectName; }

    // Method panel.
    QWidget* pnlStorageType = nullptr;
    TzqComboBox* cmbStorageType = nullptr;
    TzqCheckBox* chkCache = nullptr;
    TzqCheckBox* chkLogging = nullptr;
    TzqCheckBox* chkCompress = nullptr;
    TzqCheckBox* chkRowMovement = nullptr;
    // The pages, switched by the method; no tabs.
    QStackedWidget* pagStorage = nullptr;
    QWidget* tabDefault = nullptr;
    QWidget* tabPartition = nullptr;
    QWidget* tabCluster = nullptr;
    QWidget* tabTemporary = nullptr;
    // Physical attributes.
    TzqNumEdit* txtPctFree = nullptr;
    TzqNumEdit* txtPctUsed = nullptr;
    TzqNumEdit* txtTrnInit = nullptr;
    TzqNumEdit* txtTrnMax = nullptr;
    TzqComboBox* cmbTBS = nullptr;
    TzqNumEdit* txtInit = nullptr;
    TzqComboBox* cmbInit = nullptr;
    TzqNumEdit* txtNext = nullptr;
    TzqComboBox* cmbNext = nullptr;
    TzqNumEdit* txtPctInc = nullptr;
    TzqNumEdit* txtMin = nullptr;
    TzqNumEdit* txtMax = nullptr;
    TzqNumEdit* txtList = nullptr;
    TzqNumEdit* txtListG = nullptr;
    TzqComboBox* cmbBufPool = nullptr;
    QLabel* lblPctUsed = nullptr;
    QLabel* lblPctUsedPct = nullptr;
    QLabel* lblList = nullptr;
    QLabel* lblListG = nullptr;
    QLabel* lblBufPool = nullptr;
    // Index-organized table.
    TzqCheckBox* chkMapping = nullptr;
    TzqCheckBox* chkOverFlow = nullptr;
    TzqNumEdit* txtPctThreshold = nullptr;
    QLabel* lblPctThreshold = nullptr;
    QLabel* lblPctThresholdPct = nullptr;
    QGroupBox* grpOverFlow = nullptr;
    TzqNumEdit* txtIOTPctFree = nullptr;
    TzqNumEdit* txtIOTPctUsed = nullptr;
    TzqNumEdit* txtIOTTrnInit = nullptr;
    TzqNumEdit* txtIOTTrnMax = nullptr;
    TzqComboBox* cmbIOTTBS = nullptr;
    TzqNumEdit* txtIOTInit = nullptr;
    TzqComboBox* cmbIOTInit = nullptr;
    TzqNumEdit* txtIOTNext = nullptr;
    TzqComboBox* cmbIOTNext = nullptr;
    TzqNumEdit* txtIOTPctInc = nullptr;
    TzqNumEdit* txtIOTMin = nullptr;
    TzqNumEdit* txtIOTMax = nullptr;
    TzqNumEdit* txtIOTList = nullptr;
    TzqNumEdit* txtIOTListG = nullptr;
    TzqComboBox* cmbIOTBufPool = nullptr;
    // Partitions.
    QWidget* pnlPartition = nullptr;
    TzqStrEdit* txtPartItem = nullptr;
    QToolButton* btnField = nullptr;
    QToolButton* btnPartIns = nullptr;
    QToolButton* btnPartDel = nullptr;
    TzqStringGrid* grdPartition = nullptr;
    QSplitter* splPartition = nullptr;
    QWidget* pnlSubPartition = nullptr;
    TzqStrEdit* txtSubPartItem = nullptr;
    QToolButton* btnSubField = nullptr;
    QToolButton* btnSubPartIns = nullptr;
    QToolButton* btnSubPartDel = nullptr;
    TzqStringGrid* grdSubPartition = nullptr;
    // Cluster and temporary table.
    TzqComboBox* cmbCluster = nullptr;
    TzqListView* lstColumn = nullptr;
    TzqRadioButton* rdoTransaction = nullptr;
    TzqRadioButton* rdoSession = nullptr;

    // A grid cell that takes no input for the kind and method (painted grey).
    bool IsLockedCell(const TzqStringGrid* grid, int col, int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void OnChange();
    void cmbStorageTypeChange();
    void chkOverFlowClick();
    void ApplyShown();
    void ShowClusterColumns();
    TStorageType GetTablePartitionType(const QString& Schema, const QString& Table);
    // The indexed table of an index or constraint frame; both empty for other owners.
    void IndexedTable(QString& Schema, QString& Table) const;
    TzqSession* Connection() const;
    QStringList Tablespaces();

    // Grid handlers, shared by the two grids.
    void grdPartitionSelectCell(TzqStringGrid* grid, int col, int row, bool& canSelect);
    void grdPartitionDrawCell(TzqStringGrid* grid, int col, int row, QPainter* painter, const QRect& rect);
    void grdPartitionShowEditor(TzqStringGrid* grid, int col, int row, TzqInplaceEditor* editor);
    void grdPartitionSetEditText(TzqStringGrid* grid, int col, int row, const QString& value);
    void grdPartitionGetPickListitems(int col, int row, QStringList& items);
    void grdSubPartitionGetPickListitems(int col, int row, QStringList& items);
    void btnPartInsClick(TzqStringGrid* grid);
    void btnPartDelClick(TzqStringGrid* grid);
    void btnFieldClick(TzqStrEdit* keyBox);

    // Fills a grid with rows from row 1, tag the position when tagged, an empty row after them
    // when trailingRow.
    void FillGrid(TzqStringGrid* grid, const QList<QStringList>& rows, bool tagged, bool trailingRow);

    TzqForm* FOwner;
    int FObjType = -1;
    QString FSchema;
    QString FObjectName;
    TStorageQueries FQueries;
    TStorageShown FShown;
    QString FListedCluster; // the cluster whose columns are listed
    QStringList FTablespaces;
    bool FTablespacesRead = false;
    std::vector<qintptr> FSavedPartTags;
    std::vector<qintptr> FSavedSubTags;
    bool FSwitching = false;
};
