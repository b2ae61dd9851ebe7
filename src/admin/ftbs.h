#pragma once
// The tablespace editor: creates permanent, temporary and undo tablespaces with their files,
// adds and resizes files, switches autoextend, online, read-only and logging, coalesces, drops and
// scripts; its pages "保存对象" and "空容量" list the segments it stores (opened in their editors or
// dropped) and its free extents.

#include "admin/zqtbssql.h"
#include "frames/zqobjform.h"

class TzqCheckBox;
class TzqListView;
class TzqNumEdit;
class TzqStringGrid;

class TfrmTBS : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new tablespace.
    TfrmTBS(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    void LoadDefinition() override;
    // "合并(&L)".
    void actCoalesceExecute();
    // The contents page: opens the selected segments' objects, drops them.
    void popOpenClick();
    void popDelClick();

    TzqStringGrid* grdFile;
    TzqComboBox* cmbType;
    TzqCheckBox* chkOnline;
    TzqCheckBox* chkLogging;
    TzqCheckBox* chkReadOnly;
    TzqNumEdit* txtInit;
    TzqComboBox* cmbInit;
    TzqNumEdit* txtNext;
    TzqComboBox* cmbNext;
    TzqNumEdit* txtPctInc;
    TzqNumEdit* txtMin;
    TzqNumEdit* txtMax;
    TzqNumEdit* txtMinimum;
    TzqComboBox* cmbMinimum;
    TzqNumEdit* txtBlockSize;
    TzqComboBox* cmbBlockSize;
    TzqComboBox* cmbExtManagement;
    TzqNumEdit* txtLocalSize;
    TzqComboBox* cmbLocalSize;
    TzqComboBox* cmbSegManagement;
    QAction* actCoalesce;
    QWidget* tabContents = nullptr;
    QWidget* tabFreeSpace = nullptr;
    TzqListView* lstObject;
    TzqListView* lstFreeSpace;
    QAction* popOpen;
    QAction* popDel;

protected:
    void ChangedIsNew() override;
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    TCheckList DeleteChecks() override;
    void CommitActiveControl() override;
    void CheckInput() override;
    void CheckScript(const QStringList& script) override;
    void UpdateActions() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

private:
    void cmbTypeChange();
    void ReadFiles();
    void LoadContents();
    void LoadFreeSpace();
    TTBSSpec Spec() const;

    TADQuery* qryTBS = nullptr;
    TADQuery* qryFile = nullptr;
    TADQuery* qryContents = nullptr;
    TADQuery* qryFreeSpace = nullptr;
    int FLoadedType = ttPermanent;
    bool FIncludingContents = false;
    bool FCascade = false;
};

// Registers the tablespace and rollback segment editors (69, 70).
void RegisterTBSEditor();
