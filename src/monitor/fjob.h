#pragma once
// The job editor (type code 97): one job of the server's job queue read from DBA_JOBS; a new job
// is submitted (its number comes back through an out bind), an existing one changed item by item
// (broken, next date, interval, code), run at once or removed. No source page and no DDL preview:
// the blocks run directly.

#include "frames/zqobjform.h"
#include "monitor/zqjobsql.h"

class TzqCheckBox;
class TzqNumEdit;

class TfrmJob : public TzqObjForm {
    Q_OBJECT
public:
    // JobID: the job number (blanks around it ignored); empty for a new job.
    TfrmJob(TzqSession* AOwner, const QString& Schema, const QString& JobID, TOpenMode OpenMode);

    void ChangedIsNew() override;
    void Compile() override;
    void actRunExecute();
    // What the controls hold, with what changed since the load.
    TJobValues Values() const;

    QAction* actRun = nullptr;
    TzqNumEdit* txtJob = nullptr;
    TzqStrEdit* txtNextDate = nullptr;
    TzqComboBox* cmbInterval = nullptr;
    TzqCheckBox* chkBroken = nullptr;
    TzqCheckBox* chkNoparse = nullptr;
    TzqMemo* txtWhat = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override { return tabDefine; }
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void UpdateActions() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TADQuery* qryJob = nullptr;
    TADQuery* qrySubmit = nullptr;
};
