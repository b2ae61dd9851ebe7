/*
 * Reads users, roles, quotas and grants from the dictionary and writes the scripts that create or
 * alter them. A user or role spec carries current and saved values: the create functions write the
 * current state, the alter functions the difference. Both take the IDENTIFIED clause from
 * AuthClause and hand the role and system privilege lists to the same grant helpers after the main
 * statement. Script lines are appended to the caller's list, with "/" as a line of its own after
 * each statement. Object privileges are only listed and revoked here, one at a time.
 */
#include "admin/zqusersql.h"

#include "admin/zqgrantwin.h"
#include "core/zqsub.h"

#include <QRegularExpression>

const char* const kRoleListSQL = "SELECT ROLE FROM DBA_ROLES ORDER BY ROLE";
const char* const kSysPrivListSQL = "SELECT NAME FROM SYSTEM_PRIVILEGE_MAP ORDER BY NAME";
const char* const kGranteeRoleSQL =
    "SELECT GRANTED_ROLE, ADMIN_OPTION FROM DBA_ROLE_PRIVS WHERE GRANTEE = :NAME ORDER BY GRANTED_ROLE";
const char* const kGranteeSysSQL =
    "SELECT PRIVILEGE, ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = :NAME ORDER BY PRIVILEGE";
// A user without an entry in the password file gives no row at all, which means neither privilege.
const char* const kUserSysDBASQL = "SELECT SYSDBA, SYSOPER FROM V$PWFILE_USERS WHERE USERNAME = :NAME";
const char* const kOSPrmSQL = "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'os_authent_prefix'";
// V$PARAMETER shows the value in effect for the session, V$SYSTEM_PARAMETER the one of the
// instance.
const char* const kOSPrmCheckSQL = "SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'os_authent_prefix'";
const char* const kRoleQuerySQL = "SELECT PASSWORD_REQUIRED from DBA_ROLES WHERE ROLE = :NAME";

// Servers before 8.0 get blanks under the same column names, so the result has seven columns in
// the same order on every version.
QString UserQuerySQL(int dbVer)
{
    return QStringLiteral("SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, PASSWORD, ") +
           (dbVer >= 80000 ? QStringLiteral("EXTERNAL_NAME, ACCOUNT_STATUS ")
                           : QStringLiteral("' ' EXTERNAL_NAME, ' ' ACCOUNT_STATUS ")) +
           QStringLiteral("FROM DBA_USERS WHERE USERNAME = :NAME");
}

// The outer join lists tablespaces in which the user has no quota too, with null figures. The user
// is bound by number, the USER_ID that UserQuerySQL returns, not by name.
QString QuotaQuerySQL(qint64 ociClientVersion)
{
    // A MAXBLOCKS of -1 stands for unlimited and must not be scaled like a block count. Otherwise
    // 1280 blocks of 8192 bytes come out as 10240 KB.
    QString maxKB = QStringLiteral("DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024)");
    QString usedKB = QStringLiteral("Q.BLOCKS * TS.BLOCKSIZE / 1024");
    // Older clients cannot read these computed numbers as numbers.
    if (ociClientVersion < 900000000) {
        maxKB = QStringLiteral("TO_CHAR(") + maxKB + QLatin1Char(')');
        usedKB = QStringLiteral("TO_CHAR(") + usedKB + QLatin1Char(')');
    }
    return QStringLiteral("SELECT TS.NAME, ") + maxKB + QStringLiteral(", ") + usedKB +
           QStringLiteral(" FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) "
                          "AND :USERID = Q.USER#(+) ORDER BY TS.NAME");
}

QString GranteeObjSQL(int dbVer)
{
    // Directories came with 8.0; they are SYS's, named in their own namespace.
    if (dbVer < 80000)
        return QStringLiteral("SELECT OWNER, TABLE_NAME, RPAD(PRIVILEGE, 10), GRANTABLE, NULL FROM DBA_TAB_PRIVS "
                              "WHERE GRANTEE = :NAME ORDER BY OWNER, TABLE_NAME, PRIVILEGE");
    // The fifth column is filled only when owner and name match a directory; the outer join leaves
    // it null for other objects. Older servers return a constant NULL in its place.
    return QStringLiteral("SELECT P.OWNER, P.TABLE_NAME, RPAD(P.PRIVILEGE, 10), P.GRANTABLE, D.DIRECTORY_NAME "
                          "FROM DBA_TAB_PRIVS P, DBA_DIRECTORIES D WHERE P.GRANTEE = :NAME "
                          "AND D.OWNER(+) = P.OWNER AND D.DIRECTORY_NAME(+) = P.TABLE_NAME "
                          "ORDER BY P.OWNER, P.TABLE_NAME, P.PRIVILEGE");
}

// AuthClause writes the password between double quotes as it stands, and an Oracle password cannot
// contain that character. This must hold before a script is built.
bool PasswordQuotable(const QString& password)
{
    return !password.contains(QLatin1Char('"'));
}

// Gives the authentication part of CREATE and ALTER for users and roles. The role flag matters
// only for global authentication, where a user needs the external name and a role takes none.
QString AuthClause(const TAuthSpec& auth, bool role)
{
    switch (auth.Kind) {
    case akNone:
        return QStringLiteral("NOT IDENTIFIED");
    case akExternal:
        return QStringLiteral("IDENTIFIED EXTERNALLY");
    case akGlobal:
        return role ? QStringLiteral("IDENTIFIED GLOBALLY")
                    : QStringLiteral("IDENTIFIED GLOBALLY AS ") + QuoteSingle(auth.ExternalName);
    case akPassword:
        break;
    }
    // A password of blanks alone counts as missing and gives the placeholder, so the script still
    // shows where the password belongs.
    if (auth.Password.trimmed().isEmpty())
        return QStringLiteral("IDENTIFIED BY ") + kPasswordPlaceholder;
    return QStringLiteral("IDENTIFIED BY \"") + auth.Password + QLatin1Char('"');
}

// Tells whether a script still lacks a password, checking its text and not the spec, so edits to
// the text count. IDENTIFIED EXTERNALLY and GLOBALLY do not contain the keyword and pass.
bool HasEmptyPassword(const QStringList& script)
{
    static const QString keyword = QStringLiteral("IDENTIFIED BY");
    for (const QString& line : script) {
        const int at = int(line.indexOf(keyword, 0, Qt::CaseInsensitive));
        if (at < 0)
            continue;
        QString rest = line;
        rest.remove(keyword, Qt::CaseInsensitive);
        // The first test finds a line that holds nothing but the keyword, the second one where the
        // placeholder still follows it. Any other text after the keyword counts as a password.
        if (rest.trimmed().isEmpty() || line.mid(at + keyword.size()).trimmed().startsWith(kPasswordPlaceholder))
            return true;
    }
    return false;
}

namespace {

// Role names come from the dictionary and are quoted like any name; system privilege names (with
// their blanks) are the server's own and go in as they are.
QString GrantName(const QString& name, bool quote)
{
    return quote ? QuoteName(name) : name;
}

void Grant(const QString& name, const QString& grantee, bool admin, QStringList& out)
{
    out << QStringLiteral("GRANT ") + name + QStringLiteral(" TO ") + QuoteName(grantee) +
               (admin ? QStringLiteral(" WITH ADMIN OPTION") : QString());
    out << QStringLiteral("/");
}

void Revoke(const QString& name, const QString& grantee, QStringList& out)
{
    out << QStringLiteral("REVOKE ") + name + QStringLiteral(" FROM ") + QuoteName(grantee);
    out << QStringLiteral("/");
}

// Saved states play no part here: a new grantee has no grants yet, so only the granted lines
// matter.
void GrantsCreate(const QVector<TGrantLine>& lines, bool quote, const QString& grantee, QStringList& out)
{
    for (const TGrantLine& line : lines)
        if (line.Granted)
            Grant(GrantName(line.Name, quote), grantee, line.Admin, out);
}

// Writes the fewest statements that lead from the saved state to the current one. A new grant or
// an added admin option takes one GRANT, a removed grant one REVOKE, and unchanged lines nothing.
void GrantsAlter(const QVector<TGrantLine>& lines, bool quote, const QString& grantee, QStringList& out)
{
    for (const TGrantLine& line : lines) {
        if (line.Granted == line.SavedGranted && line.Admin == line.SavedAdmin)
            continue;
        const QString name = GrantName(line.Name, quote);
        if (!line.Granted) {
            Revoke(name, grantee, out);
            continue;
        }
        // A GRANT cannot take the admin option away: revoke, then grant without it.
        if (line.SavedAdmin && !line.Admin)
            Revoke(name, grantee, out);
        // Granting again with WITH ADMIN OPTION upgrades an existing grant, so that direction
        // needs no REVOKE before it.
        Grant(name, grantee, line.Admin, out);
    }
}

} // namespace

// Only a whole number of at least 1 is taken as KB: "500" becomes QUOTA 500K. "0", "UNLIMITED" and
// "10M" are written as they are, since the K would be pointless or wrong there.
QString QuotaClause(const QString& quota, const QString& tablespace)
{
    bool ok = false;
    const qlonglong kb = quota.trimmed().toLongLong(&ok);
    return QStringLiteral("QUOTA ") + quota + (ok && kb >= 1 ? QStringLiteral("K") : QString()) +
           QStringLiteral(" ON ") + QuoteName(tablespace);
}

namespace {

// The note before a script that cannot carry the password.
void PlaceholderNote(const TAuthSpec& auth, QStringList& out)
{
    // Uses the same blank test as AuthClause, so the note appears exactly when the placeholder
    // does.
    if (auth.Kind == akPassword && auth.Password.trimmed().isEmpty())
        out << kPasswordPlaceholderNote;
}

bool AuthChanged(const TAuthSpec& now, const TAuthSpec& saved)
{
    return now.Kind != saved.Kind || now.Password != saved.Password || now.ExternalName != saved.ExternalName;
}

} // namespace

// The lines up to the first "/" form one CREATE USER statement. The grants must come after it,
// because the user has to exist before anything can be granted to it.
void UserCreateSQL(const TUserSpec& user, QStringList& out)
{
    PlaceholderNote(user.Auth, out);
    out << QStringLiteral("CREATE USER ") + QuoteName(user.Name);
    out << AuthClause(user.Auth, false);
    if (!user.DefaultTS.isEmpty())
        out << QStringLiteral("DEFAULT TABLESPACE ") + QuoteName(user.DefaultTS);
    if (!user.TemporaryTS.isEmpty())
        out << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteName(user.TemporaryTS);
    if (!user.Profile.isEmpty())
        out << QStringLiteral("PROFILE ") + QuoteName(user.Profile);
    if (user.Lock)
        out << QStringLiteral("ACCOUNT LOCK");
    if (user.Expire)
        out << QStringLiteral("PASSWORD EXPIRE");
    if (user.Quota)
        for (const TQuotaRow& row : user.Quotas)
            if (!row.Quota.isEmpty())
                out << QuotaClause(row.Quota, row.Tablespace);
    out << QStringLiteral("/");
    GrantsCreate(user.Roles, true, user.Name, out);
    GrantsCreate(user.SysPrivs, false, user.Name, out);
}

// Collects the changed clauses first, so that all of them go into one ALTER USER, and none is
// written when nothing changed. An emptied tablespace, profile or quota is skipped and keeps its
// value on the server.
void UserAlterSQL(const TUserSpec& user, QStringList& out)
{
    QStringList clauses;
    if (AuthChanged(user.Auth, user.SavedAuth))
        clauses << AuthClause(user.Auth, false);
    if (user.DefaultTS != user.SavedDefaultTS && !user.DefaultTS.isEmpty())
        clauses << QStringLiteral("DEFAULT TABLESPACE ") + QuoteName(user.DefaultTS);
    if (user.TemporaryTS != user.SavedTemporaryTS && !user.TemporaryTS.isEmpty())
        clauses << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteName(user.TemporaryTS);
    if (user.Profile != user.SavedProfile && !user.Profile.isEmpty())
        clauses << QStringLiteral("PROFILE ") + QuoteName(user.Profile);
    if (user.Lock != user.SavedLock)
        clauses << (user.Lock ? QStringLiteral("ACCOUNT LOCK") : QStringLiteral("ACCOUNT UNLOCK"));
    // Works in one direction only, as ALTER USER has no clause that takes an expiry back; setting
    // a new password does that.
    if (user.Expire && !user.SavedExpire)
        clauses << QStringLiteral("PASSWORD EXPIRE");
    for (const TQuotaRow& row : user.Quotas)
        if (!row.Quota.isEmpty() && row.Quota != row.SavedQuota)
            clauses << QuotaClause(row.Quota, row.Tablespace);
    if (!clauses.isEmpty())
        out << QStringLiteral("ALTER USER ") + QuoteName(user.Name) << clauses << QStringLiteral("/");
    GrantsAlter(user.Roles, true, user.Name, out);
    GrantsAlter(user.SysPrivs, false, user.Name, out);
}

void RoleCreateSQL(const TRoleSpec& role, QStringList& out)
{
    PlaceholderNote(role.Auth, out);
    out << QStringLiteral("CREATE ROLE ") + QuoteName(role.Name) << AuthClause(role.Auth, true) << QStringLiteral("/");
    GrantsCreate(role.Roles, true, role.Name, out);
    GrantsCreate(role.SysPrivs, false, role.Name, out);
}

// Only the authentication can be altered on the role itself. If just its grants changed, the
// script starts with those.
void RoleAlterSQL(const TRoleSpec& role, QStringList& out)
{
    // A password role repeats its password (the window asks for it again) whatever else changed.
    if (AuthChanged(role.Auth, role.SavedAuth))
        out << QStringLiteral("ALTER ROLE ") + QuoteName(role.Name) << AuthClause(role.Auth, true)
            << QStringLiteral("/");
    GrantsAlter(role.Roles, true, role.Name, out);
    GrantsAlter(role.SysPrivs, false, role.Name, out);
}

// Pads the privilege to ten characters so that a list lines up, as in "SELECT     ON HR.JOBS";
// longer names are kept whole. Owner and object are not quoted, so this is a label and not SQL.
QString ObjPrivilegeText(const TObjPrivilege& priv)
{
    return priv.Privilege.leftJustified(10) + QStringLiteral(" ON ") + priv.Owner + QLatin1Char('.') + priv.Object;
}

// Returns an empty string for a privilege outside the list, so a caller must check before running
// the result.
QString RevokeObjPrivilegeSQL(const TObjPrivilege& priv, const QString& grantee, bool cascadeConstraints, bool force)
{
    static const QStringList known = {
        QStringLiteral("ALTER"),         QStringLiteral("DEBUG"),          QStringLiteral("DELETE"),
        QStringLiteral("EXECUTE"),       QStringLiteral("FLASHBACK"),      QStringLiteral("INDEX"),
        QStringLiteral("INSERT"),        QStringLiteral("ON COMMIT REFRESH"), QStringLiteral("QUERY REWRITE"),
        QStringLiteral("READ"),          QStringLiteral("REFERENCES"),     QStringLiteral("SELECT"),
        QStringLiteral("UNDER"),         QStringLiteral("UPDATE"),         QStringLiteral("WRITE"),
        QStringLiteral("MERGE VIEW"),    QStringLiteral("USE"),            QStringLiteral("INHERIT PRIVILEGES"),
        QStringLiteral("KEEP SEQUENCE"), QStringLiteral("TRANSLATE SQL"),  QStringLiteral("INHERIT REMOTE PRIVILEGES"),
    };
    // The privilege may arrive padded with blanks, from RPAD in GranteeObjSQL for instance, and
    // would then not match the list.
    const QString privilege = priv.Privilege.trimmed();
    if (!known.contains(privilege))
        return {};
    const TGrantTarget target{priv.Owner, priv.Object, priv.Directory ? 72 : 0}; // 72: a directory's type code
    return GrantRevokeSQL(privilege, target, grantee, cascadeConstraints, force);
}
