#pragma once
// What the object privilege frame shows and writes, without a window: the privileges of each
// object kind, its dictionary query, the marks after a click in its check list, and the GRANT and
// REVOKE statements that turn the loaded marks into the shown ones.
//
// A mark is "" (not held), "*" (held) or "G" (held with grant option).

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

struct TGrantPrivilege {
    QString Name; // the dictionary's PRIVILEGE text, also the column caption
    QString Item; // the check list's text
};

// The privileges of an object type code, in column order; none for a kind without object
// privileges.
QList<TGrantPrivilege> GrantPrivileges(int objType);

// The grantees, privileges and grant options on :OWNER.:NAME, from DBA_TAB_PRIVS for a user with
// the DBA role, else from ALL_TAB_PRIVS.
QString GrantFrameSQL(bool dba);

// The object as the statements name it: "DIRECTORY " and the name for a directory, else
// schema "." name; both through QuoteName.
QString GrantObjectText(bool directory, const QString& schema, const QString& name);

// One grantee's marks: privilege i shown in Shown[i], as loaded in Loaded[i].
struct TGranteeMarks {
    QString Grantee;
    QStringList Shown;
    QStringList Loaded;
};

// Appends the statements for every mark that differs from its loaded one, grantee by grantee
// and privilege by privilege, each followed by a line "/": a REVOKE for a privilege taken away,
// a GRANT (WITH GRANT OPTION for "G") for one given, and for a grant option taken away ("G" to
// "*") a REVOKE followed by a GRANT without it.
void AppendGrantStatements(const QString& objectText, const QStringList& privileges,
                           const QList<TGranteeMarks>& grantees, QStringList& S);

// The mark of a selected grantee after a click on a privilege's boxes: left unchecked takes the
// privilege away, checked gives it, grayed leaves each grantee's own; then the right box gives
// the grant option when checked, takes it away when unchecked, and leaves each grantee's own
// when grayed.
QString ApplyGrantBoxes(const QString& mark, Qt::CheckState left, Qt::CheckState right);

// The state of a box for the selected grantees: unchecked when none of selected holds it,
// checked when all do, grayed otherwise.
Qt::CheckState GrantBoxState(int holding, int selected);

// The privileges granted on :OWNER.:NAME (grantee, privilege, grantable) that an editor grants
// again after it dropped and created the object: DBA_TAB_PRIVS for a DBA, else ALL_TAB_PRIVS.
QString CarriedGrantsSQL(bool dba);
struct TCarriedGrant {
    QString Grantee, Privilege;
    bool Grantable = false;
};
// "GRANT privilege ON object TO grantee [WITH GRANT OPTION]" and "/" for each one.
void AppendCarriedGrants(const QString& objectText, const QList<TCarriedGrant>& grants, QStringList& S);
