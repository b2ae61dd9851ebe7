#pragma once
// The library editor: the operating-system file an external procedure library names, created or
// replaced (never dropped to be changed), its privileges and its script.

#include "frames/zqobjform.h"

class TfrmLibrary : public TzqObjForm {
    Q_OBJECT
public:
    TfrmLibrary(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void ChangedIsNew() override;

    TzqStrEdit* txtFileName = nullptr;

protected:
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckInput() override;

private:
    TADQuery* qryLibrary = nullptr;
};

