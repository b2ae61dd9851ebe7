#pragma once
// What the grant window reads and sends, without a window: the nine object privileges and the
// object types they apply to, the reads of the grants on an object, the marks a grantee's counts
// give, and the statements that bring the grants of the selected objects to the marks.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

inline constexpr int kGrantPrivileges = 9;
// "ALTER(定义变更权限)" ... "UPDATE(数据更新权限)", in the check list's order.
const QStringList& GrantPrivilegeItems();
// The keyword of privilege line k: its text before "(".
QString GrantKeyword(int k);
// Bit k set when privilege k applies to objects of the type code; 0 for any other type.
int GrantPrivilegesOf(int typeCode);

// The grantee's counts per privilege (9 columns) and WITH GRANT OPTION (9 more) on one object;
// binds GRANTNAME, OWNER, TABNAME.
QString GrantCountSQL(bool dba);
// The grants on one object: grantee, privilege, grantable; binds OWNER, NAME.
QString GrantListSQL(bool dba);
// The list shows a privilege cut or padded to 10 characters.
QString GrantListText(const QString& privilege);

// A mark from a count over n objects: ticked when all have it, grayed when some, else clear.
Qt::CheckState GrantMark(int count, int objects);

// One selected object: its owner and name, its type code, and what the grantee holds on it (bit k:
// privilege k granted; in Grantable: with the grant option).
struct TGrantTarget {
    QString Owner, Name;
    int Type = 0;
    int Granted = 0;
    int Grantable = 0;
    // OWNER.NAME, each part through QuoteName.
    QString Text() const;
};
// The object as it follows ON: OWNER.NAME, or for a directory "DIRECTORY" and its name alone.
QString GrantObjectName(const TGrantTarget& target);

// The two marks of a privilege line as they stand and as they were read.
struct TGrantMarks {
    Qt::CheckState Left = Qt::Unchecked, Right = Qt::Unchecked;
    Qt::CheckState SavedLeft = Qt::Unchecked, SavedRight = Qt::Unchecked;
    bool Enabled = false;
    bool Changed() const { return Left != SavedLeft || Right != SavedRight; }
};

// The statements that give grantee (a name as listed) what the lines say on each target, target
// by target. Only changed, enabled lines that apply to a target's type count. A ticked left mark
// grants (with the grant option when the right one is ticked), a cleared one revokes; a grant
// option cleared where the privilege stays is revoked and granted again without it, as a REVOKE is
// the only way to take the option back (optionRemoved tells the window to say so first). A
// grayed left mark changes the privilege nowhere.
struct TGrantStep {
    int Target = 0;
    QString SQL;
};
QList<TGrantStep> GrantSteps(const QList<TGrantTarget>& targets, const QList<TGrantMarks>& lines,
                             const QString& grantee, bool* optionRemoved);

// The revoke of a row of the granted list (privilege as read from the dictionary, whole).
QString GrantRevokeSQL(const QString& privilege, const TGrantTarget& target, const QString& grantee,
                       bool cascadeConstraints, bool force);
