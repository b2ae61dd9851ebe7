/*
 * Fills the test server's dictionary before the base fixture starts, so that the editors under
 * test find it complete. Fixed tables are defined once, while the quota and object privilege
 * queries are answered by lambdas that look at the bind values of the call. Object privileges come
 * from the member objPrivs, which a test may change after SetUp.
 */
#pragma once
// The host of the user, role and profile editor tests: a few users, roles, privileges, quotas and
// profiles in the test server's dictionary.

#include "admin/zqusersql.h"
#include "frames/editorfixture.h"

class AdminEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        // All tables and answers are registered ahead of EditorTest::SetUp at the end, so whatever
        // the base set-up queries already sees them.
        auto& d = server.Dictionary();
        d.Define("DBA_USERS",
                 "USERNAME VARCHAR2(30), USER_ID NUMBER, DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE "
                 "VARCHAR2(30), PROFILE VARCHAR2(30), PASSWORD VARCHAR2(30), EXTERNAL_NAME VARCHAR2(4000), "
                 "ACCOUNT_STATUS VARCHAR2(32)",
                 {{"APP", 50, "USERS", "TEMP", "DEFAULT", "F894844C34402B67", QVariant(), "OPEN"},
                  {"BIG", 51, "USERS", "TEMP", "DEFAULT", "EXTERNAL", QVariant(), "EXPIRED & LOCKED"}});
        d.Define("DBA_ROLES", "ROLE VARCHAR2(30), PASSWORD_REQUIRED VARCHAR2(8)",
                 {{"CONNECT", "NO"}, {"DBA", "NO"}, {"RESOURCE", "NO"}, {"SECURE", "YES"}});
        // SYSDBA and SYSOPER share the number 0, so only the name tells these rows apart.
        d.Define("SYSTEM_PRIVILEGE_MAP", "PRIVILEGE NUMBER, NAME VARCHAR2(40)",
                 {{-40, "CREATE TABLE"}, {-5, "CREATE SESSION"}, {0, "SYSDBA"}, {0, "SYSOPER"},
                  {-15, "UNLIMITED TABLESPACE"}});
        // GONE_ROLE has no row in DBA_ROLES, which gives APP a grant of a role that the role list
        // does not contain. SECURE is a role that is itself a grantee.
        d.Define("DBA_ROLE_PRIVS", "GRANTEE VARCHAR2(30), GRANTED_ROLE VARCHAR2(30), ADMIN_OPTION VARCHAR2(3)",
                 {{"APP", "CONNECT", "NO"}, {"APP", "DBA", "YES"}, {"APP", "GONE_ROLE", "NO"}, {"SECURE", "CONNECT", "NO"}});
        d.Define("DBA_SYS_PRIVS", "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), ADMIN_OPTION VARCHAR2(3)",
                 {{"APP", "CREATE SESSION", "NO"}, {"BIG", "UNLIMITED TABLESPACE", "NO"}});
        // BIG's SYSDBA appears only here, not among its rows in DBA_SYS_PRIVS.
        d.Define("V$PWFILE_USERS", "USERNAME VARCHAR2(30), SYSDBA VARCHAR2(5), SYSOPER VARCHAR2(5)",
                 {{"BIG", "TRUE", "FALSE"}});
        d.Define("V$PARAMETER", "NAME VARCHAR2(80), VALUE VARCHAR2(512)", {{"os_authent_prefix", "ops$"}});
        d.Define("V$SYSTEM_PARAMETER", "NAME VARCHAR2(80), VALUE VARCHAR2(512)", {{"os_authent_prefix", "ops$"}});
        // PRIVATE_SGA is in bytes: 65536 is exactly 64 KB, but 15872 is 15.5 KB and so has no
        // whole KB value.
        d.Define("DBA_PROFILES", "PROFILE VARCHAR2(30), RESOURCE_NAME VARCHAR2(32), LIMIT VARCHAR2(40)",
                 {{"APP_PROF", "CONNECT_TIME", "60"},
                  {"APP_PROF", "PRIVATE_SGA", "65536"},
                  {"APP_PROF", "PASSWORD_VERIFY_FUNCTION", "UNLIMITED"},
                  {"APP_PROF", "SOMETHING_NEW", "1"},
                  {"ODD_PROF", "PRIVATE_SGA", "15872"}});
        // The quotas by user id: APP has 2048 KB on USERS; every user sees all three tablespaces.
        server.OnMatch("FROM SYS\\.TS\\$ TS, SYS\\.TSQ\\$ Q").Answers([](const zqtest::Call& call) {
            // 50 is APP's USER_ID above. The bind is compared as text, so it matches whether it
            // was sent as a number or a string.
            const bool app = call.binds.value("USERID").toString() == "50";
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("NAME VARCHAR2(30), MAXKB NUMBER, USEDKB NUMBER",
                                             {{"DATA", QVariant(), QVariant()},
                                              {"SYSTEM", app ? QVariant(-1) : QVariant(), 0},
                                              {"USERS", app ? QVariant(2048) : QVariant(), app ? QVariant(512) : QVariant()}});
            return reply;
        });
        // The lambda captures this and reads objPrivs on every call, so rows changed by a test
        // count from the next query on.
        server.OnMatch(" FROM DBA_TAB_PRIVS ").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            // mid(1, 4) drops the grantee and keeps owner, object, privilege and grantable. The
            // fifth column repeats the object name for a directory and is null otherwise. value(5)
            // on a row of five gives an invalid QVariant, which reads as false, so the flag can be
            // left out.
            for (const QVariantList& row : objPrivs)
                if (row[0] == call.binds.value("NAME"))
                    rows.push_back(row.mid(1, 4) << (row.value(5).toBool() ? row[2] : QVariant()));
            reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), PRIVILEGE VARCHAR2(40), "
                                             "GRANTABLE VARCHAR2(3), DIRECTORY_NAME VARCHAR2(30)",
                                             rows);
            return reply;
        });
        EditorTest::SetUp();
    }
    // Rows of DBA_TAB_PRIVS: grantee, owner, object, privilege (padded as RPAD does), grantable, and
    // true for a directory.
    std::vector<QVariantList> objPrivs = {{"APP", "SCOTT", "EMP", "SELECT    ", "YES"},
                                          {"APP", "SCOTT", "odd name", "UPDATE    ", "NO"},
                                          {"APP", "SYS", "Dump Dir", "READ      ", "NO", true},
                                          {"SECURE", "SYS", "DATA_PUMP_DIR", "WRITE     ", "NO", true}};
};
