#pragma once
// The privilege lists the user and role editors share: the roles and the system privileges with
// two marks a line (granted, with the admin option) and the object privileges the grantee holds,
// with their revoke. The editor loads them, reads their lines into its description and runs what
// they return.

#include "admin/zqusersql.h"

#include <QWidget>
#include <vector>

class QAction;
class QListWidget;
class TADQuery;
class TzqCheckListBox;
class TzqObjForm;

class TfraPrivList : public QWidget {
    Q_OBJECT
public:
    // sysTitle and askRevoke are the two editors' own wordings.
    TfraPrivList(TzqObjForm* form, const QString& sysTitle, const QString& askRevoke, QWidget* parent);

    // Lists every role and system privilege, once per window; a role's list leaves out SYSDBA and
    // SYSOPER, which only a user can hold.
    void Fill(bool forRole);
    // Sets the marks from the grants of grantee (every mark cleared first); names not listed are
    // passed over.
    void LoadGrants(const QString& grantee);
    // Sets both marks of a line, when the list has it.
    void MarkBoth(TzqCheckListBox* list, const QString& name);
    // Re-reads the object privileges of grantee in one batch.
    void LoadObjectPrivileges(const QString& grantee);
    void Save();
    bool IsChanged() const;
    QVector<TGrantLine> Lines(const TzqCheckListBox* list) const;
    bool Granted(const TzqCheckListBox* list, const QString& name) const;
    // "取消(&R)": revokes the selected object privileges from grantee after the question, in list
    // order; the first failure ends the walk and is raised after the list is read again.
    void RevokeSelected(const QString& grantee);

    TzqCheckListBox* chkRole;
    TzqCheckListBox* chkSys;
    QListWidget* lstObj;
    QAction* popRevoke;

signals:
    // A mark was clicked.
    void Changed();

private:
    TzqObjForm* FForm;
    QString FAskRevoke;
    std::vector<TObjPrivilege> FObjPrivs; // one per line of lstObj
    TADQuery* qryRole;
    TADQuery* qrySys;
    TADQuery* qryUserRole;
    TADQuery* qryUserSys;
    TADQuery* qryUserObj;
};
