#pragma once
// The profile editor: creates a profile, changes its sixteen resource and password limits, drops
// it and writes its CREATE script.

#include "admin/zqprofilesql.h"
#include "frames/zqobjform.h"

#include <array>

class QGroupBox;

class TfrmProfile : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new profile.
    TfrmProfile(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    // One combo per limit, in the order of ProfileLimitNames.
    std::array<TzqComboBox*, 16> cmbLimit{};
    TzqComboBox* cmbPrivateSGA = nullptr;
    TzqComboBox* cmbPasswordVerifyFunction = nullptr;
    QGroupBox* grpPassword = nullptr;

protected:
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    TCheckList DeleteChecks() override;

private:
    TProfileSpec Spec() const;

    TADQuery* qryProfile = nullptr;
    bool FSGAInBytes = false;
    bool FCascade = false;
};

// Registers the editor for type code 67.
void RegisterProfileEditor();
