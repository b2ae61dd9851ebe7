#pragma once
// The user editor: creates a database user, changes its authentication, tablespaces, profile,
// account lock, password expiry and quotas, grants and revokes roles and system privileges, lists
// and revokes the object privileges it holds, drops it and writes its CREATE script.

#include "admin/zqusersql.h"
#include "frames/zqobjform.h"

class QLabel;
class TfraPrivList;
class TzqCheckBox;
class TzqCheckListBox;
class TzqRadioButton;
class TzqStringGrid;

class TfrmUser : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new user.
    TfrmUser(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    TzqRadioButton* rdoPassYes;
    TzqRadioButton* rdoExternally;
    TzqRadioButton* rdoGlobally;
    TzqStrEdit* txtPassword1;
    TzqStrEdit* txtPassword2;
    TzqStrEdit* txtExternalName;
    TzqComboBox* cmbDefault;
    TzqComboBox* cmbTemporary;
    TzqComboBox* cmbProfile;
    TzqCheckBox* chkLock;
    TzqCheckBox* chkPass;
    TzqStringGrid* grdTBS;
    TfraPrivList* fraPriv;
    TzqCheckListBox* chkRole;
    TzqCheckListBox* chkSys;
    // Quotas apply: the user does not hold UNLIMITED TABLESPACE.
    bool FQuota = true;
    QString OSPrm;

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
    void CommitActiveControl() override;
    void CheckInput() override;
    void CheckScript(const QStringList& script) override;

private:
    void rdoClick();
    void ReadQuotas();
    TAuthKind Auth() const;
    TUserSpec Spec() const;

    QLabel* lblPassword1;
    QLabel* lblPassword2;
    QLabel* lblExternalName;
    TADQuery* qryUser = nullptr;
    TADQuery* qryQuota = nullptr;
    TADQuery* qryUserSysDBA = nullptr;
    TADQuery* qryOSPrm = nullptr;
    int FUserID = -1;
    TAuthKind FSavedAuth = akPassword;
    bool FCascade = false;
};

// Registers the editor for the type codes 2 and 3.
void RegisterUserEditor();
