#pragma once
// The statements of the user and role editors, without a window: the dictionary reads, the
// authentication clause, the CREATE and ALTER scripts with their grants, the quota clauses and the
// revoke of an object privilege. The editors fill the descriptions from their controls.

#include <QString>
#include <QStringList>
#include <QVector>

// The dictionary reads (":NAME" the user or role, ":USERID" the user's id).
QString UserQuerySQL(int dbVer);
QString QuotaQuerySQL(qint64 ociClientVersion);
extern const char* const kRoleListSQL;
extern const char* const kSysPrivListSQL;
extern const char* const kGranteeRoleSQL;
extern const char* const kGranteeSysSQL;
extern const char* const kUserSysDBASQL;
// The object privileges a grantee holds: owner, object, privilege padded to 10, grantable, and the
// directory's name when the object is a directory.
QString GranteeObjSQL(int dbVer);
extern const char* const kOSPrmSQL;
extern const char* const kOSPrmCheckSQL;
extern const char* const kRoleQuerySQL;

// What the password edits of an existing user or role hold: a stored password is never read back.
inline const QString kPasswordBlank = QStringLiteral("          ");
// What a script writes where a password cannot be read: to be replaced before the script runs.
inline const QString kPasswordPlaceholder = QStringLiteral("\"<password>\"");
inline const QString kPasswordPlaceholderNote = QStringLiteral("-- 密码无法读取：执行前请写入密码。");

enum TAuthKind { akNone, akPassword, akExternal, akGlobal };

struct TAuthSpec {
    TAuthKind Kind = akPassword;
    QString Password;     // as typed; blanks only: not typed (the placeholder is written)
    QString ExternalName; // a user's global name
};

// The password goes in as a quoted name, so that the server takes it exactly as typed and nothing
// in it can end the statement; a password holding '"' cannot be quoted and is refused.
bool PasswordQuotable(const QString& password);
// "IDENTIFIED BY ...", "NOT IDENTIFIED" (roles), "IDENTIFIED EXTERNALLY", "IDENTIFIED GLOBALLY"
// (roles) or "IDENTIFIED GLOBALLY AS '...'" (users).
QString AuthClause(const TAuthSpec& auth, bool role);
// Whether a line of a typed script sets a password from nothing or the placeholder.
bool HasEmptyPassword(const QStringList& script);

// One line of a privilege check list: the left mark grants, the right mark adds the admin option.
struct TGrantLine {
    QString Name;
    bool Granted = false, Admin = false;
    bool SavedGranted = false, SavedAdmin = false;
};

// "QUOTA 2048K ON "USERS"": a whole number of at least 1 is taken in KB, other text as typed.
QString QuotaClause(const QString& quota, const QString& tablespace);

struct TQuotaRow {
    QString Tablespace, Quota, SavedQuota;
};

struct TUserSpec {
    QString Name;
    TAuthSpec Auth, SavedAuth;
    QString DefaultTS, TemporaryTS, Profile;
    QString SavedDefaultTS, SavedTemporaryTS, SavedProfile;
    bool Lock = false, Expire = false;
    bool SavedLock = false, SavedExpire = false;
    bool Quota = true; // quotas apply (no UNLIMITED TABLESPACE)
    QVector<TQuotaRow> Quotas;
    QVector<TGrantLine> Roles, SysPrivs;
};

// CREATE writes the GRANT of every granted line after the statement; ALTER the changed clauses,
// then a REVOKE of each line no longer granted and a GRANT of each new one (a line that only lost
// its admin option is revoked and granted again without it). Role names are quoted as names,
// system privileges written as the server names them.
void UserCreateSQL(const TUserSpec& user, QStringList& out);
void UserAlterSQL(const TUserSpec& user, QStringList& out);

struct TRoleSpec {
    QString Name;
    TAuthSpec Auth, SavedAuth;
    QVector<TGrantLine> Roles, SysPrivs;
};

void RoleCreateSQL(const TRoleSpec& role, QStringList& out);
void RoleAlterSQL(const TRoleSpec& role, QStringList& out);

// One row of the object privileges a user or role holds.
struct TObjPrivilege {
    QString Owner, Object, Privilege;
    bool Grantable = false;
    bool Directory = false; // a directory goes after ON as DIRECTORY and its name alone
};
// "SELECT     ON SCOTT.EMP": the privilege padded to 10 characters.
QString ObjPrivilegeText(const TObjPrivilege& priv);
// The REVOKE of a row, its privilege one of the known names and its names quoted, written as the
// grant window writes it; empty for a privilege name this program does not know.
QString RevokeObjPrivilegeSQL(const TObjPrivilege& priv, const QString& grantee, bool cascadeConstraints, bool force);
