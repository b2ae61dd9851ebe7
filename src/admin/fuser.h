#pragma once
// The user editor: creates a database user, changes its authentication, tablespaces, profile,
// account lock, password expiry and quotas, grants and revokes roles and system privileges, lists
// and revokes the object privileges it holds, drops it and writes its CREATE script.

#include "admin/zqgranteeform.h"

class QLabel;
class TzqCheckBox;
class TzqStringGrid;

class TfrmUser : public TzqGranteeForm {
    Q_OBJECT
public:
    // An empty name opens a new user.
    TfrmUser(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    TzqStrEdit* txtExternalName;
    TzqComboBox* cmbDefault;
    TzqComboBox* cmbTemporary;
    TzqComboBox* cmbProfile;
    TzqCheckBox* chkLock;
    TzqCheckBox* chkPass;
    TzqStringGrid* grdTBS;
    // Quotas apply: the user does not hold UNLIMITED TABLESPACE.
    bool FQuota = true;
    QString OSPrm;

protected:
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    TCheckList DeleteChecks() override;
    void CommitActiveControl() override;
    void CheckInput() override;
    TAuthKind Auth() const override;

private:
    void rdoClick();
    void ReadQuotas();
    TUserSpec Spec() const;

    QLabel* lblPassword1;
    QLabel* lblPassword2;
    QLabel* lblExternalName;
    TADQuery* qryQuota = nullptr;
    TADQuery* qryUserSysDBA = nullptr;
    TADQuery* qryOSPrm = nullptr;
    int FUserID = -1;
    bool FCascade = false;
};

// Registers the editor for the type codes 2 and 3.
void RegisterUserEditor();
