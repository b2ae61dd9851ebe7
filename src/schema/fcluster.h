#pragma once
// The cluster editor: the key columns in a grid, an index or a hash cluster, the key size with its
// unit, CACHE, the storage page and the tables stored in the cluster. Size, storage and CACHE are
// altered; any other change drops and creates the cluster (its privileges given again). The
// delete can take the tables and their constraints with it.

#include "frames/zqobjform.h"

class QLabel;
class QToolButton;
class TzqCheckBox;
class TzqListView;
class TzqNumEdit;
class TzqRadioButton;
class TzqStringGrid;
struct TClusterSpec;

class TfrmCluster : public TzqObjForm {
    Q_OBJECT
public:
    TfrmCluster(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void ChangedIsNew() override;
    void LoadDefinition() override;
    void SaveFormSettings() override;
    void LoadFormSettings() override;
    // The tables page, row by row until Esc.
    void LoadClusterTables();
    void btnInsClick();
    void btnDelClick();

    TzqStringGrid* grdColumn = nullptr;
    TzqRadioButton* rdoIndex = nullptr;
    TzqRadioButton* rdoHash = nullptr;
    QLabel* lblHashKey = nullptr;
    TzqNumEdit* txtHashKey = nullptr;
    QLabel* lblHashis = nullptr;
    TzqStrEdit* txtHashis = nullptr;
    TzqNumEdit* txtSize = nullptr;
    TzqComboBox* cmbSize = nullptr;
    TzqCheckBox* chkCache = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QWidget* tabTable = nullptr;
    TzqListView* lstTable = nullptr;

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
    TCheckList DeleteChecks() override;
    void CommitActiveControl() override;
    void CheckInput() override;

private:
    void CreateDefinePage();
    void rdoHashClick();
    TClusterSpec Spec() const;

    TADQuery* qryCluster = nullptr;
    TADQuery* qryHash = nullptr;
    TADQuery* qryColumn = nullptr;
    bool FDelTables = false;
    bool FDelCascade = false;
    QStringList FDataType; // the type pick list, filled on first use
};

