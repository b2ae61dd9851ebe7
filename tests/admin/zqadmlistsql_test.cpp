// What the storage overview and the user list read and send, without a window.

#include "admin/zqadmlistsql.h"
#include "objects/zqscriptout.h"

#include <QDir>
#include <gtest/gtest.h>

// The dictionary gained views and columns over the releases, so each version number must get a
// statement its server can parse. The checks go down from 9.0 to 7.3 and look at the parts that
// differ.
TEST(StorageList, StatementsByVersion)
{
    const QString tbs90 = StorageListSQL(stTBS, 90000);
    EXPECT_TRUE(tbs90.contains("D.BLOCK_SIZE, D.INITIAL_EXTENT"));
    EXPECT_TRUE(tbs90.contains("FROM DBA_TEMP_FILES GROUP BY TABLESPACE_NAME) U, (SELECT TABLESPACE_NAME, "
                               "SUM(BYTES_CACHED) BYTES FROM V$TEMP_EXTENT_POOL"));
    const QString tbs81 = StorageListSQL(stTBS, 80100);
    // Columns that 8.1 lacks are selected as NULL under the same name, in both places where the
    // statement lists them. Field positions therefore stay the same as on 9.0 and the code that
    // reads rows needs no version check.
    EXPECT_EQ(tbs81.count("NULL BLOCK_SIZE"), 2);
    EXPECT_EQ(tbs81.count("NULL SEGMENT_SPACE_MANAGEMENT"), 2);
    EXPECT_FALSE(tbs81.contains("D.BLOCK_SIZE"));
    const QString tbs80 = StorageListSQL(stTBS, 80000);
    // Temporary files are listed from 8.1 on. On 8.0 the view does not exist, and naming it would
    // make the whole statement fail.
    EXPECT_FALSE(tbs80.contains("DBA_TEMP_FILES"));
    EXPECT_TRUE(tbs80.contains("NVL(A.MAXBYTES, 0)"));
    const QString tbs73 = StorageListSQL(stTBS, 70300);
    // The literal 0 stands where later versions read MAXBYTES, so the free space is still the
    // fourth field on 7.3.
    EXPECT_TRUE(tbs73.startsWith("SELECT D.TABLESPACE_NAME, NVL(A.BYTES, 0), 0, NVL(F.BYTES, 0)"));
    EXPECT_FALSE(tbs73.contains("MAXBYTES"));

    // A TAB follows each SELECT; every branch says what kind of file it lists.
    const QString file81 = StorageListSQL(stFile, 80100);
    EXPECT_TRUE(file81.startsWith("SELECT\tD.FILE_NAME"));
    EXPECT_TRUE(file81.contains(" UNION ALL SELECT\tD.FILE_NAME"));
    EXPECT_TRUE(file81.contains("T.STATUS, 'TEMPFILE' FROM DBA_TEMP_FILES"));
    EXPECT_FALSE(StorageListSQL(stFile, 80000).contains("DBA_TEMP_FILES"));
    EXPECT_TRUE(StorageListSQL(stFile, 70300).contains("V.STATUS, 'DATAFILE' FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V"));
    EXPECT_EQ(StorageListSQL(stDir, 70300), "SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES");
    // The outer join keeps a rollback segment in the list even when it has no matching statistics
    // row.
    EXPECT_TRUE(StorageListSQL(stRBS, 120000).endsWith("A.SEGMENT_ID = C.USN(+)"));
}

TEST(StorageList, ColumnTables)
{
    // The column tables hold more entries than the query has fields, because some columns are
    // computed. Positions matter here: a column's index is the tag that StorageContent and
    // StorageUsageTag work with.
    EXPECT_EQ(StorageColumns(stTBS).size(), 20);
    EXPECT_EQ(StorageColumns(stRBS).size(), 14);
    EXPECT_EQ(StorageColumns(stFile).size(), 8);
    EXPECT_EQ(StorageColumns(stDir).size(), 2);
    EXPECT_EQ(StorageColumns(stTBS)[4].Name, "使用率");
    EXPECT_EQ(StorageColumns(stTBS)[19].Name, "SPACE MANAGEMENT");
    EXPECT_FALSE(StorageColumns(stTBS)[7].Visible);
    EXPECT_EQ(StorageColumns(stRBS)[5].Name, "使用率");
    EXPECT_EQ(StorageColumns(stRBS)[7].Name, "等待回数");
    // StorageUsageTag must point at the usage column on each page that has one, or the bar would
    // be drawn over another value. Directories have no sizes and are left out.
    for (TStorageTab p : {stTBS, stRBS, stFile})
        EXPECT_EQ(StorageColumns(p)[StorageUsageTag(p)].Name, "使用率");
}

// Feeds raw query fields to StorageRowValues and checks the figures derived from them. The pages
// differ in what they read: tablespaces and files give the free space and used is computed, while
// rollback segments give the used mark and free is computed.
TEST(StorageList, RowValues)
{
    struct Case {
        TStorageTab page;
        QStringList fields;
        double size, max, used, free, usage;
        bool noUsage;
    };
    // Usage is measured against the current size, not the maximum: USERS has 1000 - 250 = 750
    // used, and 750 / 1000 = 0.75 although it may grow to 4000. In ODD the maximum of 50 is raised
    // to the size of 100, and 100 - 300 leaves -200 used, which sets NoUsage. R2 has a mark of
    // 5000 over a size of 1000, so free stops at 0 and usage at 1.
    const Case cases[] = {
        {stTBS, {"USERS", "1000", "4000", "250"}, 1000, 4000, 750, 250, 0.75, false},
        {stTBS, {"EMPTY", "0", "0", "0"}, 0, 0, 0, 0, 0, false},         // no files: no bar
        {stTBS, {"ODD", "100", "50", "300"}, 100, 100, -200, 300, 0, true}, // free above size: N/A
        {stRBS, {"R1", "SYS", "UNDO", "1000", "400"}, 1000, 1000, 400, 600, 0.4, false},
        {stRBS, {"R2", "SYS", "UNDO", "1000", "5000"}, 1000, 1000, 5000, 0, 1, false}, // mark above size: full
        {stFile, {"/u01/a.dbf", "USERS", "2048", "1024", "512"}, 2048, 2048, 1536, 512, 0.75, false},
    };
    for (const Case& c : cases) {
        // Fields a case leaves out read as an empty string and so as 0, which lets each row list
        // only the columns that matter.
        const TStorageValues v = StorageRowValues(c.page, [&](int i) { return c.fields.value(i).toDouble(); });
        // Names the row in a failure message, as the checks below are the same lines for each
        // case.
        SCOPED_TRACE(c.fields.join(',').toStdString());
        EXPECT_DOUBLE_EQ(v.Size, c.size);
        EXPECT_DOUBLE_EQ(v.Max, c.max);
        EXPECT_DOUBLE_EQ(v.Used, c.used);
        EXPECT_DOUBLE_EQ(v.Free, c.free);
        EXPECT_DOUBLE_EQ(v.Usage, c.usage);
        EXPECT_EQ(v.NoUsage, c.noUsage);
    }
}

// Translates a column's tag into what the cell shows and, for plain text, which query field it
// comes from. Computed columns have no field of their own, so fields after them lag behind:
// tablespace tag 6 reads field 4 and tag 19 reads field 17, while rollback tag 7 reads field 6.
// The field is checked only where the content is scText.
TEST(StorageList, ContentFollowsTheTag)
{
    int field = -1;
    EXPECT_EQ(StorageContent(stTBS, 3, &field), scUsed);
    EXPECT_EQ(StorageContent(stTBS, 6, &field), scText);
    EXPECT_EQ(field, 4); // STATUS
    EXPECT_EQ(StorageContent(stTBS, 19, &field), scText);
    EXPECT_EQ(field, 17); // SEGMENT_SPACE_MANAGEMENT
    EXPECT_EQ(StorageContent(stRBS, 2, &field), scText);
    EXPECT_EQ(field, 2);
    EXPECT_EQ(StorageContent(stRBS, 4, &field), scUsed);
    EXPECT_EQ(StorageContent(stRBS, 7, &field), scText);
    EXPECT_EQ(field, 6); // WAITS
    EXPECT_EQ(StorageContent(stRBS, 13, &field), scText);
    EXPECT_EQ(field, 12);
    EXPECT_EQ(StorageContent(stFile, 5, &field), scUsage);
    EXPECT_EQ(StorageContent(stFile, 7, &field), scText);
    EXPECT_EQ(field, 5);
    // The directory page has no computed columns, so tag and field are the same.
    EXPECT_EQ(StorageContent(stDir, 1, &field), scText);
    EXPECT_EQ(field, 1);
}

TEST(StorageList, SizesInEachUnit)
{
    const QLocale c(QLocale::C);
    // Bytes are whole numbers and get no decimals; the larger units get one, even for zero.
    EXPECT_EQ(StorageSizeText(1234567890, StorageUnit("B"), c), "1,234,567,890");
    // 1234567890 / 1024 = 1205632.705, shown with one decimal.
    EXPECT_EQ(StorageSizeText(1234567890, StorageUnit("KB"), c), "1,205,632.7");
    EXPECT_EQ(StorageSizeText(1234567890, StorageUnit("MB"), c), "1,177.4");
    EXPECT_EQ(StorageSizeText(0, StorageUnit("MB"), c), "0.0");
    // Both separators come from the locale passed in, so the German text swaps comma and point.
    EXPECT_EQ(StorageSizeText(1536, StorageUnit("KB"), QLocale(QLocale::German)), "1,5");
    // The factor is written 2048.0 to multiply as double: the product is 2147483648, one more than
    // a 32-bit int can hold.
    EXPECT_EQ(StorageSizeText(1048576 * 2048.0, StorageUnit("KB"), QLocale(QLocale::German)), "2.097.152,0");
}

TEST(StorageList, ActionStatements)
{
    // A lower-case name must be quoted, or the server would look for USERS.
    EXPECT_EQ(StorageOnlineSQL(stTBS, "users", "", true), "ALTER TABLESPACE \"users\" ONLINE");
    EXPECT_EQ(StorageOnlineSQL(stRBS, "R1", "", false), "ALTER ROLLBACK SEGMENT R1 OFFLINE");
    // A file is named by a string literal and not an identifier, so the quote in the path is
    // doubled. The third argument supplies the keyword, DATAFILE or TEMPFILE.
    EXPECT_EQ(StorageOnlineSQL(stFile, "/u01/o'x.dbf", "DATAFILE", false), "ALTER DATABASE DATAFILE '/u01/o''x.dbf' OFFLINE");
    EXPECT_EQ(StorageOnlineSQL(stFile, "/u01/temp.dbf", "TEMPFILE", true), "ALTER DATABASE TEMPFILE '/u01/temp.dbf' ONLINE");
    // A directory can't be switched on or off; the empty string means there is nothing to send.
    EXPECT_EQ(StorageOnlineSQL(stDir, "D", "", true), "");
    EXPECT_EQ(RBSShrinkSQL("R1"), "ALTER ROLLBACK SEGMENT R1 SHRINK");
    EXPECT_EQ(DataFileDropSQL("USERS", "/u01/a.dbf", "DATAFILE"), "ALTER TABLESPACE USERS DROP DATAFILE '/u01/a.dbf'");
    EXPECT_EQ(DataFileDropSQL("TEMP", "/u01/t.dbf", "TEMPFILE"), "ALTER TABLESPACE TEMP DROP TEMPFILE '/u01/t.dbf'");
}

TEST(UserListSQL, Statements)
{
    EXPECT_EQ(UserListSQL(upUser, 80000), "SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, "
                                          "ACCOUNT_STATUS  FROM DBA_USERS");
    // The blank takes the place of a column 7.3 does not have, under the same alias, so the field
    // order does not depend on the version.
    EXPECT_EQ(UserListSQL(upUser, 70300), "SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, "
                                          "' ' ACCOUNT_STATUS FROM DBA_USERS");
    EXPECT_TRUE(UserListSQL(upProfile, 0).contains("MAX(DECODE(RESOURCE_NAME, 'LOGICAL_READS_PER_CALL',    LIMIT, '')) "
                                                   "FROM DBA_PROFILES GROUP BY PROFILE"));
    EXPECT_EQ(UserListSQL(upRole, 0), "SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES");
    EXPECT_EQ(UserListColumns(upProfile).size(), 10);

    EXPECT_EQ(UserListDropSQL(upUser, "app", true), "DROP USER \"app\" CASCADE");
    EXPECT_EQ(UserListDropSQL(upProfile, "P1", false), "DROP PROFILE P1");
    EXPECT_EQ(UserListDropSQL(upRole, "R1", true), "DROP ROLE R1") << "a role has no CASCADE";
    EXPECT_EQ(UserAccountSQL("APP", uaExpire), "ALTER USER APP PASSWORD EXPIRE");
    EXPECT_EQ(UserAccountSQL("APP", uaLock), "ALTER USER APP ACCOUNT LOCK");
    // A double quote inside a name is doubled within the quoted identifier, so it can't end the
    // name early.
    EXPECT_EQ(UserAccountSQL("a\"b", uaUnlock), "ALTER USER \"a\"\"b\" ACCOUNT UNLOCK");
}

// The name typed at logon may differ in case from the one in the dictionary, so the match is tried
// from strict to loose. The order matters where SCOTT and scott both exist as separate users.
TEST(UserListSQL, LoggedOnName)
{
    EXPECT_EQ(LoggedOnName({"SCOTT", "scott"}, "scott"), "scott") << "exact first";
    EXPECT_EQ(LoggedOnName({"SCOTT", "Scott"}, "scott"), "SCOTT") << "then upper case";
    // Quotes around the typed name are stripped before it is compared.
    EXPECT_EQ(LoggedOnName({"APP", "ScOtT"}, "\"scott\""), "ScOtT") << "then ignoring case";
    // No match gives an empty name, not the typed one.
    EXPECT_EQ(LoggedOnName({"APP"}, "scott"), "");
}

TEST(ListScripts, PathsStayInTheFolder)
{
    TScriptTarget t;
    // The path ends in "/" since the file name is appended as it is.
    t.Path = "/out/";
    EXPECT_EQ(ListScriptPath(t, "USER", "APP"), "/out/APP.SQL");
    t.Dir = true;
    EXPECT_EQ(ListScriptPath(t, "ROLLBACK SEGMENT", "R1"), "/out/ROLLBACK SEGMENT/R1.SQL");
    // A name holding "/" or ".." never leads out of the folder.
    for (const QString& name : {QString("../../etc/passwd"), QString("a/b"), QString("..")}) {
        // Checked in two ways: the cleaned path must still lie below /out/USER/, and it must hold
        // just the three slashes of "/out/USER/", so a "/" in the name has not made a deeper
        // folder either.
        const QString path = ListScriptPath(t, "USER", name);
        EXPECT_TRUE(QDir::cleanPath(path).startsWith("/out/USER/")) << path.toStdString();
        EXPECT_EQ(path.count('/'), 3) << path.toStdString();
    }
    t.OneScript = true;
    // With one script for everything the path is already the target, so kind, name and the Dir
    // setting are ignored.
    EXPECT_EQ(ListScriptPath(t, "USER", "APP"), "/out/");
}

TEST(ListScripts, GrantFilesByMode)
{
    TScriptTarget t;
    t.Path = "/out/";
    t.Grant = true;
    // An empty path means there is no separate grant file.
    struct Case {
        int mode;
        bool dir, one;
        QString path;
    };
    // Mode 1 gives each object its own file under GRANT, whatever Dir says. Mode 2 collects grants
    // in one _GRANT.SQL, which moves into the kind's folder when Dir is on. The last row shows
    // that a single script overrides mode 1.
    const Case cases[] = {{0, false, false, ""},
                          {1, false, false, "/out/GRANT/APP.SQL"},
                          {1, true, false, "/out/GRANT/APP.SQL"},
                          {2, false, false, "/out/_GRANT.SQL"},
                          {2, true, false, "/out/USER/_GRANT.SQL"},
                          {1, false, true, ""}};
    for (const Case& c : cases) {
        t.GrantMode = c.mode;
        t.Dir = c.dir;
        t.OneScript = c.one;
        EXPECT_EQ(ListGrantPath(t, "USER", "APP"), c.path) << c.mode << c.dir << c.one;
    }
    t.GrantMode = 1;
    t.OneScript = false;
    // The name is encoded the same way as in the script path, so a grant file can't leave the
    // GRANT folder.
    EXPECT_EQ(ListGrantPath(t, "USER", "../x"), "/out/GRANT/..%2Fx.SQL");
    // Without the Grant option the mode no longer matters.
    t.Grant = false;
    EXPECT_EQ(ListGrantPath(t, "USER", "APP"), "");
}
