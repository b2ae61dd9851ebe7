// The Data Pump parameter files: EXPDP.PRM and IMPDP.PRM per mode and switch, the probe's lines,
// its SQL file's name and its connect string.

#include "datamove/zqdpprm.h"
#include "datamove/zqimpprm.h"
#include "datamove/zqutilrun.h"

#include <gtest/gtest.h>

namespace {

// The switches and the log keep their defaults, which give just the dump file and CONTENT=ALL
// before the scope lines.
TExpdpParams Export(int mode, QStringList items = {})
{
    TExpdpParams p;
    p.Mode = mode;
    p.Items = std::move(items);
    p.DirObj = "DATA_PUMP_DIR";
    p.File = "EXPDPDAT.DMP";
    return p;
}

TImpdpParams Import(int mode, QStringList mapping = {}, QStringList tables = {})
{
    TImpdpParams p;
    p.Mode = mode;
    p.Mapping = std::move(mapping);
    p.Tables = std::move(tables);
    p.DirObj = "DATA_PUMP_DIR";
    p.File = "EXPDPDAT.DMP";
    return p;
}

// The directory object and the file name share one pair of quotes, joined by a colon. This is the
// first line in both the export and the import lists.
const QString kDumpFile = "DUMPFILE=\"DATA_PUMP_DIR:EXPDPDAT.DMP\"";

TEST(ExpdpParamLines, EachModeEndsTheOptionLines)
{
    struct Case {
        int mode;
        QStringList items;
        QStringList scope;
    };
    // Names are trimmed, and a comma follows each but the last. An upper-case table stays in one
    // plain pair of quotes; with lower-case letters owner and table are quoted apart with escaped
    // quotes. An empty owner, as in ".dept", is dropped with its point. A full export ignores the
    // items, and an empty list still writes its brackets.
    const Case cases[] = {
        {0, {"IGNORED"}, {"FULL=Y"}},
        {1, {" SCOTT ", "HR"}, {"SCHEMAS=(", "\"SCOTT\",", "\"HR\"", ")"}},
        {2, {"SCOTT.EMP", "Scott.Emp", "dept"}, {"TABLES=(", "\"SCOTT.EMP\",", "\\\"Scott\\\".\\\"Emp\\\",", "\\\"dept\\\"", ")"}},
        {2, {".dept"}, {"TABLES=(", "\\\"dept\\\"", ")"}},
        {3, {}, {"TABLESPACES=(", ")"}},
        {3, {"USERS"}, {"TABLESPACES=(", "\"USERS\"", ")"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpdpParamLines(Export(c.mode, c.items)), QStringList({kDumpFile, "CONTENT=ALL"}) + c.scope)
            << c.mode << " " << c.items.join(",").toStdString();
}

TEST(ExpdpParamLines, SwitchesOffExcludeAndTheLogNamesItsDirectory)
{
    TExpdpParams p = Export(0);
    p.Log = true;
    p.LogDirObj = "LOG_DIR";
    // The leading blank must survive: file names are written as typed, unlike the trimmed schema
    // names.
    p.LogFile = " EXPDP.LOG";
    // Rows switched off replaces CONTENT=ALL by CONTENT=METADATA_ONLY, while the other three each
    // add an EXCLUDE line.
    p.Grants = p.Indexes = p.Rows = p.Constraints = false;
    EXPECT_EQ(ExpdpParamLines(p), QStringList({kDumpFile, "LOGFILE=\"LOG_DIR: EXPDP.LOG\"", "EXCLUDE=GRANT", "EXCLUDE=INDEX",
                                               "CONTENT=METADATA_ONLY", "EXCLUDE=CONSTRAINT", "FULL=Y"}));
    // Without a directory object the names stand alone.
    p.DirObj.clear();
    p.LogDirObj.clear();
    EXPECT_EQ(ExpdpParamLines(p).mid(0, 2), QStringList({"DUMPFILE=\"EXPDPDAT.DMP\"", "LOGFILE=\" EXPDP.LOG\""}));
}

TEST(ImpdpParamLines, EachModeAndTheBoxesThatGoWithIt)
{
    // An empty target maps a schema to itself, so HR comes out as "HR":"HR".
    const QStringList mapping{MappingLine("SCOTT", "BLAKE"), MappingLine("HR", "")};
    struct Case {
        const char* what;
        TImpdpParams p;
        QStringList tail;
    };
    TImpdpParams full = Import(0);
    full.TableExists = true;
    full.TableExistsItem = 3;
    full.ReuseDatafiles = true;
    // Users mode takes its SCHEMAS list from the source side of the mapping; no separate list is
    // given. REUSE_DATAFILES is written as N when the box is off, not left out.
    TImpdpParams users = Import(1, mapping);
    users.TableExists = true;
    users.TableExistsItem = 1;
    // In table mode the remap lines come before TABLES, and no SCHEMAS line is written although a
    // mapping exists.
    TImpdpParams tables = Import(2, mapping, {"EMP", "Dept"});
    tables.TableExists = true; // never written in table mode
    tables.ReuseDatafiles = true;
    const Case cases[] = {
        {"full", full, {"TABLE_EXISTS_ACTION=REPLACE", "REUSE_DATAFILES=Y", "FULL=Y"}},
        {"users: the schemas and their mapping",
         users,
         {"TABLE_EXISTS_ACTION=APPEND", "REUSE_DATAFILES=N", "SCHEMAS=(", "\"SCOTT\",", "\"HR\"", ")",
          "REMAP_SCHEMA=\"SCOTT\":\"BLAKE\"", "REMAP_SCHEMA=\"HR\":\"HR\""}},
        {"tables",
         tables,
         {"REUSE_DATAFILES=Y", "REMAP_SCHEMA=\"SCOTT\":\"BLAKE\"", "REMAP_SCHEMA=\"HR\":\"HR\"", "TABLES=(", "\"EMP\",", "\\\"Dept\\\"", ")"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImpdpParamLines(c.p), QStringList({kDumpFile, "CONTENT=ALL"}) + c.tail) << c.what;

    // The array index is the item's position in the choice, so this order must match the one in
    // ImpdpParamLines.
    const char* actions[] = {"SKIP", "APPEND", "TRUNCATE", "REPLACE"};
    for (int i = 0; i < 4; ++i) {
        full.TableExistsItem = i;
        // value(0) gives an empty string when the line is absent, so a missing action fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(ImpdpParamLines(full).filter("TABLE_EXISTS_ACTION=").value(0), QString("TABLE_EXISTS_ACTION=") + actions[i]);
    }
    // The item still holds 3 from the loop; the switch alone decides whether the line is written.
    full.TableExists = false;
    EXPECT_TRUE(ImpdpParamLines(full).filter("TABLE_EXISTS_ACTION").isEmpty());
}

TEST(ImpdpParamLines, LogSwitchesAndSqlFileInThePartsOrder)
{
    TImpdpParams p = Import(0);
    p.Log = true;
    p.LogDirObj = "LOG_DIR";
    p.LogFile = "IMPDP.LOG";
    p.Grants = p.Indexes = p.Rows = p.Constraints = false;
    // The SQL file has a directory object of its own, and its line stands after the excludes and
    // before REUSE_DATAFILES.
    p.InfoDirObj = "SQL_DIR";
    p.IndexFile = "DDL.SQL";
    EXPECT_EQ(ImpdpParamLines(p),
              QStringList({kDumpFile, "LOGFILE=\"LOG_DIR:IMPDP.LOG\"", "EXCLUDE=GRANT", "EXCLUDE=INDEX", "CONTENT=METADATA_ONLY",
                           "EXCLUDE=CONSTRAINT", "SQLFILE=\"SQL_DIR:DDL.SQL\"", "REUSE_DATAFILES=N", "FULL=Y"}));
    // A name of blanks alone counts as no SQL file.
    p.IndexFile = "  ";
    EXPECT_TRUE(ImpdpParamLines(p).filter("SQLFILE").isEmpty());
}

TEST(DataPumpProbe, SqlFileNameLinesAndServerFolder)
{
    // The name is cut at its first point, not its last: "full.2024.dmp" becomes "full.SQL".
    // Without a point the ending is simply added.
    const std::pair<const char*, const char*> names[] = {
        {"EXPDAT.DMP", "EXPDAT.SQL"}, {"full.2024.dmp", "full.SQL"}, {"NOPOINT", "NOPOINT.SQL"}, {".dmp", ".SQL"}};
    for (const auto& [dump, sql] : names)
        EXPECT_EQ(ProbeSqlFileName(dump), sql) << dump;
    // Blanks in a name stay inside the quotes of one line.
    EXPECT_EQ(ProbeParamLines("DP DIR", "my dump.dmp"),
              QStringList({"DUMPFILE=\"DP DIR:my dump.dmp\"", "SQLFILE=\"DP DIR:my dump.SQL\""}));
    // The folder ends with exactly one separator: a slash is added when missing, and an existing
    // slash or backslash is kept.
    for (const auto& [path, folder] : {std::pair{"/u01/dump", "/u01/dump/"}, std::pair{"/u01/dump/", "/u01/dump/"},
                                       std::pair{"C:\\dump\\", "C:\\dump\\"}})
        EXPECT_EQ(DpServerFolder(path), folder);
}

TEST(DataPumpProbe, ConnectStringOfTheConnectionsLogon)
{
    struct Case {
        const char *user, *password, *database, *mode;
        bool os;
        const char* quoted;
    };
    // The password with a quote is first put in double quotes, then the quote is doubled for the
    // outer pair. The mode is written in upper case and NORMAL adds nothing. The local name, in
    // either letter case, leaves out the @ part, and a logon by the operating system leaves user
    // and password empty around the slash.
    const Case cases[] = {
        {"SCOTT", "tiger", "ORCL", "", false, "'SCOTT/tiger@ORCL'"},
        {"SYS", "pa'ss", "ORCL", "sysdba", false, "'SYS/\"pa''ss\"@ORCL AS SYSDBA'"},
        {"SCOTT", "tiger", "<LOCAL>", "SYSOPER", false, "'SCOTT/tiger AS SYSOPER'"},
        {"", "", "ORCL", "SYSDBA", true, "'/@ORCL AS SYSDBA'"},
        {"", "", "<local>", "NORMAL", true, "'/'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilQuotedUserID(ProbeConnectString(c.user, c.password, c.database, c.mode, c.os)), c.quoted) << c.quoted;
}

} // namespace
