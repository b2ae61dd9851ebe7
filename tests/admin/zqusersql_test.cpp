// The statements of the user, role and profile editors, without a window.

#include "admin/zqprofilesql.h"
#include "admin/zqusersql.h"

#include <gtest/gtest.h>

namespace {

// The current state comes first, then the loaded one. Create scripts look at the current pair,
// alter scripts at the difference between the two.
TGrantLine Line(const QString& name, bool granted, bool admin, bool savedGranted, bool savedAdmin)
{
    return {name, granted, admin, savedGranted, savedAdmin};
}

TEST(UserSQL, QueriesByVersion)
{
    EXPECT_EQ(UserQuerySQL(90200), "SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, PASSWORD, "
                                   "EXTERNAL_NAME, ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = :NAME");
    // Blanks stand in for the two columns that 7.3 lacks, so the reader finds each field in the
    // same place.
    EXPECT_EQ(UserQuerySQL(70300), "SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, PASSWORD, "
                                   "' ' EXTERNAL_NAME, ' ' ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = :NAME");
    // A quota of -1 means unlimited and is passed through, while others are turned from blocks
    // into KB: 256 blocks of 8192 bytes give 2048. The outer joins keep tablespaces in which the
    // user has no quota.
    EXPECT_EQ(QuotaQuerySQL(1000000000),
              "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), Q.BLOCKS * "
              "TS.BLOCKSIZE / 1024 FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) AND "
              ":USERID = Q.USER#(+) ORDER BY TS.NAME");
    // Below that version both amounts come as text through TO_CHAR; the rest of the statement is
    // the same.
    EXPECT_EQ(QuotaQuerySQL(817000000),
              "SELECT TS.NAME, TO_CHAR(DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024)), TO_CHAR(Q.BLOCKS * "
              "TS.BLOCKSIZE / 1024) FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) AND "
              ":USERID = Q.USER#(+) ORDER BY TS.NAME");
}

TEST(UserSQL, AuthenticationAndQuotaClauses)
{
    EXPECT_EQ(AuthClause({akPassword, "TIGER", {}}, false), "IDENTIFIED BY \"TIGER\"");
    EXPECT_EQ(AuthClause({akPassword, "a b;--", {}}, false), "IDENTIFIED BY \"a b;--\"") << "quoted, never cut";
    // An unread password is written as a visible placeholder, which HasEmptyPassword recognises
    // before the script is run.
    EXPECT_EQ(AuthClause({akPassword, kPasswordBlank, {}}, false), "IDENTIFIED BY \"<password>\"");
    EXPECT_EQ(AuthClause({akExternal, {}, {}}, false), "IDENTIFIED EXTERNALLY");
    // The external name is a string literal, so its quote is doubled.
    EXPECT_EQ(AuthClause({akGlobal, {}, "CN=O'Neil"}, false), "IDENTIFIED GLOBALLY AS 'CN=O''Neil'");
    // Without a name the AS part is left out and not written with empty quotes.
    EXPECT_EQ(AuthClause({akGlobal, {}, {}}, true), "IDENTIFIED GLOBALLY");
    EXPECT_EQ(AuthClause({akNone, {}, {}}, true), "NOT IDENTIFIED");
    // Oracle has no way to write a double quote inside a quoted password, so such a password is
    // refused and not escaped.
    EXPECT_FALSE(PasswordQuotable("ab\"c"));
    EXPECT_TRUE(PasswordQuotable("ab'c"));

    // A plain positive number is in KB and gets a K. Other text goes through as typed, even "abc"
    // or -5, so it is the server that rejects a wrong entry.
    struct Case {
        QString quota, expected;
    } cases[] = {{"2048", "QUOTA 2048K ON USERS"},  {"10M", "QUOTA 10M ON USERS"},
                 {"UNLIMITED", "QUOTA UNLIMITED ON USERS"}, {"0", "QUOTA 0 ON USERS"},
                 {"-5", "QUOTA -5 ON USERS"},       {"abc", "QUOTA abc ON USERS"}};
    for (const Case& c : cases)
        EXPECT_EQ(QuotaClause(c.quota, "USERS"), c.expected) << c.quota.toStdString();
    EXPECT_EQ(QuotaClause("1", "my ts"), "QUOTA 1K ON \"my ts\"");

    // Blanks after IDENTIFIED BY count as no password, and so does the placeholder. The keywords
    // are matched regardless of case, as the last check shows.
    EXPECT_TRUE(HasEmptyPassword({"CREATE USER X", "IDENTIFIED BY          ", "/"}));
    EXPECT_TRUE(HasEmptyPassword({"CREATE USER X IDENTIFIED BY \"<password>\""}));
    EXPECT_FALSE(HasEmptyPassword({"CREATE USER X", "identified by \"NEW\""}));
}

TEST(UserSQL, CreateAndAlterScripts)
{
    TUserSpec user;
    user.Name = "APP";
    user.Auth = {akPassword, "SECRET", {}};
    user.DefaultTS = "USERS";
    user.TemporaryTS = "TEMP";
    user.Profile = "APP_PROF";
    user.Lock = true;
    user.Expire = true;
    // Each entry is tablespace, current quota and loaded quota. SYSTEM has no quota and so adds no
    // clause.
    user.Quotas = {{"SYSTEM", "", ""}, {"USERS", "2048", ""}, {"DATA", "UNLIMITED", ""}};
    // DBA is listed but not granted and must not show up in the script.
    user.Roles = {Line("CONNECT", true, false, false, false), Line("DBA", false, false, false, false),
                  Line("app role", true, true, false, false)};
    user.SysPrivs = {Line("CREATE TABLE", true, true, false, false)};
    QStringList out;
    UserCreateSQL(user, out);
    // The clauses of CREATE USER come first and end with "/", then one GRANT per line, each with
    // its own "/". CONNECT is quoted as a reserved word, and CREATE TABLE is left bare since it is
    // a privilege and not a name.
    EXPECT_EQ(out, QStringList({"CREATE USER APP", "IDENTIFIED BY \"SECRET\"", "DEFAULT TABLESPACE USERS",
                                "TEMPORARY TABLESPACE TEMP", "PROFILE APP_PROF", "ACCOUNT LOCK", "PASSWORD EXPIRE",
                                "QUOTA 2048K ON USERS", "QUOTA UNLIMITED ON DATA", "/", "GRANT \"CONNECT\" TO APP", "/",
                                "GRANT \"app role\" TO APP WITH ADMIN OPTION", "/",
                                "GRANT CREATE TABLE TO APP WITH ADMIN OPTION", "/"}));

    // Without quotas (UNLIMITED TABLESPACE) no QUOTA clause; an unread password gives the placeholder.
    user.Quota = false;
    user.Auth = {akPassword, kPasswordBlank, {}};
    out.clear();
    UserCreateSQL(user, out);
    // The note goes first, so whoever opens the script sees that the password has to be filled in.
    EXPECT_EQ(out.first(), kPasswordPlaceholderNote);
    EXPECT_TRUE(out.filter("QUOTA").isEmpty());

    // ALTER: only what changed; an emptied quota adds nothing; the admin option taken away is
    // revoked and granted again.
    TUserSpec alter;
    alter.Name = "APP";
    // The authentication equals the saved one, so no IDENTIFIED clause is written. Otherwise the
    // placeholder would become the user's password.
    alter.Auth = alter.SavedAuth = {akPassword, kPasswordBlank, {}};
    alter.DefaultTS = alter.SavedDefaultTS = "USERS";
    alter.Lock = false;
    alter.SavedLock = true;
    // Clearing the expired mark adds no clause: Oracle has no ALTER USER option to undo an expiry,
    // which ends with a new password.
    alter.Expire = false;
    alter.SavedExpire = true;
    alter.Quotas = {{"USERS", "10M", "2048"}, {"DATA", "", "100"}, {"SYSTEM", "", ""}};
    // One line for each kind of change: CONNECT is taken away, RESOURCE is new, DBA loses its
    // admin option, SELECT_CATALOG_ROLE gains it and KEPT stays as it was. Gaining the option
    // takes just a GRANT, while losing it needs REVOKE and then GRANT.
    alter.Roles = {Line("CONNECT", false, false, true, false), Line("RESOURCE", true, false, false, false),
                   Line("DBA", true, false, true, true), Line("SELECT_CATALOG_ROLE", true, true, true, false),
                   Line("KEPT", true, false, true, false)};
    alter.SysPrivs = {Line("CREATE VIEW", true, false, false, false)};
    out.clear();
    UserAlterSQL(alter, out);
    EXPECT_EQ(out, QStringList({"ALTER USER APP", "ACCOUNT UNLOCK", "QUOTA 10M ON USERS", "/", "REVOKE \"CONNECT\" FROM APP",
                                "/", "GRANT \"RESOURCE\" TO APP", "/", "REVOKE DBA FROM APP", "/", "GRANT DBA TO APP", "/",
                                "GRANT SELECT_CATALOG_ROLE TO APP WITH ADMIN OPTION", "/", "GRANT CREATE VIEW TO APP",
                                "/"}));

    // A typed password and a new authentication.
    alter = TUserSpec{};
    alter.Name = "lower";
    alter.SavedAuth = {akPassword, kPasswordBlank, {}};
    alter.Auth = {akExternal, kPasswordBlank, {}};
    out.clear();
    UserAlterSQL(alter, out);
    EXPECT_EQ(out, QStringList({"ALTER USER \"lower\"", "IDENTIFIED EXTERNALLY", "/"}));
    alter.Auth = alter.SavedAuth;
    out.clear();
    UserAlterSQL(alter, out);
    // With nothing changed even the ALTER USER line is missing; alone it would not be a valid
    // statement.
    EXPECT_TRUE(out.isEmpty());
}

TEST(UserSQL, RoleScripts)
{
    TRoleSpec role;
    role.Name = "READER";
    role.Auth = {akPassword, kPasswordBlank, {}};
    role.Roles = {Line("CONNECT", true, false, false, false)};
    QStringList out;
    RoleCreateSQL(role, out);
    EXPECT_EQ(out, QStringList({kPasswordPlaceholderNote, "CREATE ROLE READER", "IDENTIFIED BY \"<password>\"", "/",
                                "GRANT \"CONNECT\" TO READER", "/"}));
    // The copy is taken before the password changes, so NEWPW differs from the saved state and is
    // written.
    role.SavedAuth = role.Auth;
    role.Auth.Password = "NEWPW";
    // Now held before as well, so no GRANT follows the ALTER ROLE.
    role.Roles = {Line("CONNECT", true, false, true, false)};
    out.clear();
    RoleAlterSQL(role, out);
    EXPECT_EQ(out, QStringList({"ALTER ROLE READER", "IDENTIFIED BY \"NEWPW\"", "/"}));
    // Dropping the password has to be said outright with NOT IDENTIFIED; leaving the clause out
    // would keep the old one.
    role.Auth = {akNone, kPasswordBlank, {}};
    out.clear();
    RoleAlterSQL(role, out);
    EXPECT_EQ(out, QStringList({"ALTER ROLE READER", "NOT IDENTIFIED", "/"}));
}

TEST(UserSQL, ObjectPrivilegeRevokeIsBuiltFromTheRow)
{
    const TObjPrivilege emp{"SCOTT", "EMP", "SELECT", false};
    // The privilege is padded to ten characters so that the ON parts line up in the list. The
    // REVOKE below is built from the fields and not cut out of this text.
    EXPECT_EQ(ObjPrivilegeText(emp), "SELECT     ON SCOTT.EMP");
    EXPECT_EQ(RevokeObjPrivilegeSQL(emp, "APP", false, false), "REVOKE SELECT ON SCOTT.EMP FROM APP");
    EXPECT_EQ(RevokeObjPrivilegeSQL(emp, "APP", true, true), "REVOKE SELECT ON SCOTT.EMP FROM APP CASCADE CONSTRAINTS FORCE");
    // A crafted name stays a name.
    const TObjPrivilege crafted{"SCOTT", "X FROM PUBLIC; DROP TABLE Y --", "QUERY REWRITE", false};
    EXPECT_EQ(RevokeObjPrivilegeSQL(crafted, "app", false, false),
              "REVOKE QUERY REWRITE ON SCOTT.\"X FROM PUBLIC; DROP TABLE Y --\" FROM \"app\"");
    // A privilege is a keyword and can't be quoted like a name. Text that holds more than a
    // privilege gives an empty statement instead.
    EXPECT_EQ(RevokeObjPrivilegeSQL({"SCOTT", "EMP", "SELECT ON X", false}, "APP", false, false), "");
    // A directory has no owner after ON: the server wants ON DIRECTORY and the name.
    const TObjPrivilege dir{"SYS", "Dump Dir", "READ", false, true};
    EXPECT_EQ(RevokeObjPrivilegeSQL(dir, "APP", false, true), "REVOKE READ ON DIRECTORY \"Dump Dir\" FROM APP FORCE");
    // Directories are told by the dictionary from 8.0, where they came.
    EXPECT_TRUE(GranteeObjSQL(80000).contains("DBA_DIRECTORIES"));
    EXPECT_FALSE(GranteeObjSQL(70300).contains("DBA_DIRECTORIES"));
}

TEST(ProfileSQL, CreateAlterAndPrivateSGA)
{
    TProfileSpec profile;
    profile.Name = "APP_PROF";
    // Sixteen limits: the nine for resources, then the seven for passwords that came with 8.0.
    for (int i = 0; i < 16; ++i)
        profile.Limits << "DEFAULT";
    QStringList out;
    ProfileCreateSQL(profile, out);
    // The heading, sixteen limits and the closing "/" make 18 lines.
    ASSERT_EQ(out.size(), 18);
    EXPECT_EQ(out.first(), "CREATE PROFILE APP_PROF LIMIT");
    EXPECT_EQ(out[6], "PRIVATE_SGA DEFAULT");
    EXPECT_EQ(out[16], "PASSWORD_VERIFY_FUNCTION DEFAULT");
    profile.PasswordLimits = false;
    out.clear();
    ProfileCreateSQL(profile, out);
    // 1 + 9 + 1 lines, as the password limits are dropped.
    EXPECT_EQ(out.size(), 11) << "nine limits below 8.0";

    bool bytes = false;
    // The dictionary holds bytes and the editor shows KB where that comes out even: 65536 / 1024 =
    // 64. But 15872 / 1024 = 15.5, so that value stays in bytes and the flag says so.
    EXPECT_EQ(PrivateSGAShown("65536", &bytes), "64");
    EXPECT_FALSE(bytes);
    EXPECT_EQ(PrivateSGAShown("15872", &bytes), "15872");
    EXPECT_TRUE(bytes);
    EXPECT_EQ(PrivateSGAShown("1073741824", &bytes), "1048576") << "no grouping separators";
    EXPECT_EQ(PrivateSGAShown("UNLIMITED", &bytes), "UNLIMITED");
    // A word is neither KB nor bytes; the flag is set on each call, so nothing remains from an
    // earlier value.
    EXPECT_FALSE(bytes);

    // ALTER: the changed limits; a PRIVATE_SGA loaded in bytes stays bytes until it is typed over.
    profile.PasswordLimits = true;
    profile.Saved = profile.Limits;
    profile.Limits[2] = "30";
    // An emptied limit differs from the saved DEFAULT but is skipped, since a limit name without a
    // value is not valid.
    profile.Limits[3] = "";
    profile.Saved[5] = profile.Limits[5] = "15872";
    profile.SGAInBytes = true;
    out.clear();
    ProfileAlterSQL(profile, out);
    EXPECT_EQ(out, QStringList({"ALTER PROFILE APP_PROF LIMIT", "CONNECT_TIME 30", "/"}));
    out.clear();
    ProfileCreateSQL(profile, out);
    // CREATE writes each limit whether changed or not, so the value in bytes appears here and must
    // not get a K.
    EXPECT_TRUE(out.contains("PRIVATE_SGA 15872"));
    // Differs from the saved 15872, so it was typed and counts as KB, although SGAInBytes is still
    // set.
    profile.Limits[5] = "64";
    out.clear();
    ProfileAlterSQL(profile, out);
    EXPECT_EQ(out, QStringList({"ALTER PROFILE APP_PROF LIMIT", "CONNECT_TIME 30", "PRIVATE_SGA 64K", "/"}));
    profile.Limits[5] = "15.5";
    out.clear();
    ProfileAlterSQL(profile, out);
    // Not a whole number, so no K is added and the server gets it as typed.
    EXPECT_TRUE(out.contains("PRIVATE_SGA 15.5"));
}

} // namespace
