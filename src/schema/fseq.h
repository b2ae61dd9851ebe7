#pragma once
// The sequence editor: its numbers as the dictionary gives them (as text, so 28-digit values pass
// unchanged), ALTER for the changed clauses and a drop and create for a new start value (the
// privileges given again), the current value in the connection's main session and "加算(&I)",
// which draws the next value.

#include "frames/zqobjform.h"
#include "schema/zqseqsql.h"

class QLabel;
class TzqCheckBox;
class TzqNumEdit;
class QToolButton;

class TfrmSeq : public TzqObjForm {
    Q_OBJECT
public:
    TfrmSeq(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
            TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void ChangedIsNew() override;
    void actIncExecute();

    QLabel* lblLastNo = nullptr;
    TzqNumEdit* txtLastNo = nullptr;
    TzqNumEdit* txtMin = nullptr;
    TzqCheckBox* chkNoMin = nullptr;
    TzqNumEdit* txtMax = nullptr;
    TzqCheckBox* chkNomax = nullptr;
    TzqNumEdit* txtInc = nullptr;
    TzqCheckBox* chkCycle = nullptr;
    TzqCheckBox* chkOrder = nullptr;
    TzqNumEdit* txtCache = nullptr;
    QLabel* lblCurrent = nullptr;
    QLabel* pnlCurrent = nullptr;
    QAction* actInc = nullptr;
    QToolButton* btnInc = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    void MakeTrailingSQL(QStringList& Lines, bool recreated) override;
    QString DeleteSQL() const override;
    void UpdateActions() override;

private:
    TSeqValues Values() const;
    void ShowCurrentValue();
    void LimitClick();

    TADQuery* qrySeq = nullptr;
    TSeqValues FLoaded;
};

