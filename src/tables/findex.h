#pragma once
// The index editor: creates, alters, drops and scripts one index: an ordinary index on table
// columns, an index on a cluster or a function-based index on expressions, with UNIQUE, BITMAP,
// REVERSE, the visibility (from 11g) and, on its storage page, the physical attributes, storage
// method and partitions.

#include "frames/rstorage.h"
#include "frames/zqobjform.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class TzqCheckBox;

class TfrmIndex : public TzqObjForm, public TStorageIndexedTable {
    Q_OBJECT
public:
    // An empty name opens a new index; TableName presets its table.
    TfrmIndex(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
              const QString& TableName = {}, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void GetIndexedTable(QString& Schema, QString& TableName) const override;
    // The selected kind (TIndexKind); 0 without a selection.
    int GetIndexType() const;
    void btnInsClick();
    void btnDelClick();

    TzqComboBox* cmbIndexType = nullptr;
    TzqCheckBox* chkUnique = nullptr;
    TzqCheckBox* chkBitmap = nullptr;
    TzqCheckBox* chkReverse = nullptr;
    TzqCheckBox* chkVisibility = nullptr;
    QLabel* lblTableName = nullptr;
    TzqComboBox* cmbTableOwner = nullptr;
    TzqComboBox* cmbTableName = nullptr;
    QStackedWidget* pagIndexType = nullptr;
    QWidget* tabNormal = nullptr;
    QWidget* tabCluster = nullptr;
    QWidget* tabFunc = nullptr;
    QListWidget* lstIdxCol = nullptr;
    QListWidget* lstTabCol = nullptr;
    TzqMemo* txtFunc = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CommitActiveControl() override;
    void CheckInput() override;

private:
    void CreateDefinePage();
    void cmbIndexTypeSelect();
    void cmbTableOwnerExit();
    void cmbTableNameExit();
    void LoadTableColumns();
    void LoadStorage();
    QString IndexColumnsText() const;
    struct TIndexSpec Spec() const;

    QString FTableName;
    QString FlstIdxColSave;
    QString FtxtFuncSave;
    QString FReadOwner, FReadTable; // the table whose columns lstTabCol lists
    TADQuery* qryIndex = nullptr;
    TADQuery* qryTabCol = nullptr;
    TADQuery* qryIdxCol = nullptr;
    TADQuery* qryIdxExp = nullptr;
};

// Registers the editor for type codes 46 and 74 (an index partition opens its index).
void RegisterIndexEditor();
