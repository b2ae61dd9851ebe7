#pragma once
// The synonym editor: shows, creates, re-creates (every change drops and creates it again) and
// drops one private or public synonym, writes its CREATE script, and opens the object it stands for.

#include "frames/zqobjform.h"

class TzqCheckBox;

class TfrmSynonym : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new synonym; TableSchema, TableName and ObjectType preset its target
    // (a preset target names it like the target and leaves it modified).
    TfrmSynonym(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                const QString& TableSchema = {}, const QString& TableName = {}, const QString& ObjectType = {},
                TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    // "参照(&O)": the target's editor, unless the target is behind a database link.
    void actOpenExecute();

    TzqCheckBox* chkPublic = nullptr;
    TzqComboBox* cmbTableOwner = nullptr;
    TzqComboBox* cmbType = nullptr;
    TzqComboBox* cmbTableName = nullptr;
    TzqComboBox* cmbDBLink = nullptr;
    QAction* actOpen = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    void AfterRun() override;
    void UpdateActions() override;

private:
    void chkPublicClick();
    QString LoginUser() const;

    TADQuery* qrySynonym = nullptr;
    TADQuery* qryObj = nullptr;
};

// Registers the editor for type code 60.
void RegisterSynonymEditor();
