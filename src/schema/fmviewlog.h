#pragma once
// The materialized view log editor. The object is the master table: the window is opened for its
// owner and name, finds the log through the dictionary, and creates, alters, re-points (drop of the
// old master's log, create on the new one) or drops it. The log page shows the rows of the log
// table beside the master rows they point to.

#include "frames/zqobjform.h"

class QLabel;
class TzqDBGridV;
class TColumn;
struct TMViewLogSpec;

class TfrmMViewlog : public TzqObjForm {
    Q_OBJECT
public:
    // Schema and ObjectName name the master table; an empty ObjectName opens a new log.
    TfrmMViewlog(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                 TSourceMode mode = smShow);
    ~TfrmMViewlog() override;
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void LoadDefinition() override;
    void ChangedIsNew() override;

    TzqComboBox* cmbTableOwner = nullptr;
    TzqComboBox* cmbTableName = nullptr;
    QLabel* lblKey = nullptr;
    TzqComboBox* cmbKey = nullptr;
    QWidget* tabLog = nullptr;
    TzqDBGridV* grdLog = nullptr;
    TADQuery* qryLog = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    void MakeTrailingSQL(QStringList& Lines, bool recreated) override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    void AfterRun() override;
    void UpdateActions() override;

private:
    void ShowLog();
    void DrawLogCell(QPainter* painter, const QRect& rect, TColumn* column);
    TMViewLogSpec Spec() const;

    TADQuery* qryMViewlog = nullptr;
    QString FLogTable; // the log table of the master the window stands for
};

