#pragma once
// The role editor: creates a role, changes how it is authenticated, grants and revokes the roles
// and system privileges granted to it, lists and revokes its object privileges, drops it and
// writes its CREATE script.

#include "admin/zqusersql.h"
#include "frames/zqobjform.h"

class TfraPrivList;
class TzqCheckListBox;
class TzqRadioButton;

class TfrmRole : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new role.
    TfrmRole(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    TzqRadioButton* rdoPassNo;
    TzqRadioButton* rdoPassYes;
    TzqRadioButton* rdoExternally;
    TzqRadioButton* rdoGlobally;
    TzqStrEdit* txtPassword1;
    TzqStrEdit* txtPassword2;
    TfraPrivList* fraPriv;
    TzqCheckListBox* chkRole;
    TzqCheckListBox* chkSys;

protected:
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    bool NeedsRecreate() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CheckInput() override;
    void CheckScript(const QStringList& script) override;

private:
    void rdoClick();
    TAuthKind Auth() const;
    TRoleSpec Spec() const;

    TADQuery* qryUser = nullptr;
    TAuthKind FSavedAuth = akNone;
};

// Registers the editor for type code 68.
void RegisterRoleEditor();
