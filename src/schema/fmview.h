#pragma once
// The materialized view editor: the defining query, the refresh method, mode and schedule, the
// updatable flag, the storage and compression of the container table, the privileges, and the
// rows on the data page. An existing view is altered, or dropped and created again when the
// change needs it (its privileges are granted again); "更新(&F)" refreshes it on demand.

#include "frames/zqobjform.h"

class TfraDataPage;
class TzqCheckBox;
class TzqRadioButton;
struct TMViewSpec;

class TfrmMView : public TzqObjForm {
    Q_OBJECT
public:
    // DefTopRecord above 0 is the data page's row limit.
    TfrmMView(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
              int DefTopRecord = 0, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void ChangedIsNew() override;
    void LoadDefinition() override;
    void actMVRefreshExecute();

    TzqMemo* txtQuery = nullptr;
    TzqComboBox* cmbType = nullptr;
    TzqRadioButton* rdoCommit = nullptr;
    TzqRadioButton* rdoDemand = nullptr;
    TzqStrEdit* txtStartDate = nullptr;
    TzqStrEdit* txtNextDate = nullptr;
    TzqCheckBox* chkUpdate = nullptr;
    QAction* actMVRefresh = nullptr;
    QWidget* tabData = nullptr;
    TfraDataPage* fraDataPage = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    void MakeTrailingSQL(QStringList& Lines, bool recreated) override;
    QString DeleteSQL() const override;
    void CommitActiveControl() override;
    void CheckInput() override;
    void AfterRun() override;
    void UpdateActions() override;

private:
    void CreateDefinePage();
    void ModeChange();
    TMViewSpec Spec() const;

    TADQuery* qryMView = nullptr;
    TADQuery* qryColumn = nullptr;
    QString FQuerySave;
};

// Registers the editor for type code 61.
void RegisterMViewEditor();
