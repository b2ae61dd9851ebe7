#pragma once
// The rollback segment editor: creates, alters, shrinks, drops and scripts one rollback segment.

#include "admin/zqtbssql.h"
#include "frames/zqobjform.h"

class TzqCheckBox;
class TzqNumEdit;

class TfrmRBS : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new rollback segment.
    TfrmRBS(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    // "缩小(&S)": shrinks the segment to its optimal size.
    void actShrinkExecute();

    TzqCheckBox* chkPublic;
    TzqComboBox* cmbTBS;
    TzqNumEdit* txtInit;
    TzqComboBox* cmbInit;
    TzqNumEdit* txtNext;
    TzqComboBox* cmbNext;
    TzqNumEdit* txtMin;
    TzqNumEdit* txtMax;
    TzqNumEdit* txtOptimal;
    TzqComboBox* cmbOptimal;
    TzqCheckBox* chkOnline;
    QAction* actShrink;

protected:
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckScript(const QStringList& script) override;
    void UpdateActions() override;

private:
    TRBSSpec Spec() const;

    TADQuery* qryRBS = nullptr;
};

// Registers the editor for type code 70.
void RegisterRBSEditor();

// The unit box beside a size edit: "MB", "KB", "B".
TzqComboBox* NewUnitBox(QWidget* parent, const char* name);
