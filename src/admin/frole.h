#pragma once
// The role editor: creates a role, changes how it is authenticated, grants and revokes the roles
// and system privileges granted to it, lists and revokes its object privileges, drops it and
// writes its CREATE script.

#include "admin/zqgranteeform.h"

class TfrmRole : public TzqGranteeForm {
    Q_OBJECT
public:
    // An empty name opens a new role.
    TfrmRole(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode = smShow);
    static void GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream);

    TzqRadioButton* rdoPassNo;

protected:
    void PrepareQueries() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeAlterSQL(QStringList& Lines) override;
    void CheckInput() override;
    TAuthKind Auth() const override;

private:
    void rdoClick();
    TRoleSpec Spec() const;
};

// Registers the editor for type code 68.
void RegisterRoleEditor();
