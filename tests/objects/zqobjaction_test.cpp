// The statements of the actions on selected objects: whole texts by kind, option and version.

#include "objects/zqobjaction.h"

#include "core/zqoption.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// Builds a reference to an object from its kind code, owner and name. The table is given only for
// constraints, code 66, whose statements alter a table that the name does not contain. A partition
// needs none, as its name holds both parts, like "EMP.P1".
TObjectRef obj(int code, const QString& owner, const QString& name, const QString& table = {})
{
    return TObjectRef{code, owner, name, table};
}

TEST(ObjectActionSql, RecompileByKindAndVersion)
{
    struct Case {
        int code;
        int dbVer;
        QString sql;
    };
    // An empty text means that the kind has no compile statement. Package and type each have two
    // codes with the same ALTER and differ in the last word: 53 compiles PACKAGE and 54 BODY.
    // Triggers have a lower version limit: 70300 gives a statement, 70299 does not.
    const Case cases[] = {
        {47, 100000, "ALTER VIEW SCOTT.V1 COMPILE"},
        {48, 100000, "ALTER JAVA SOURCE SCOTT.V1 COMPILE"},
        {49, 100000, "ALTER JAVA CLASS  SCOTT.V1 COMPILE"},
        {51, 100000, "ALTER PROCEDURE SCOTT.V1 COMPILE"},
        {52, 100000, "ALTER FUNCTION SCOTT.V1 COMPILE"},
        {53, 100000, "ALTER PACKAGE SCOTT.V1 COMPILE PACKAGE"},
        {54, 100000, "ALTER PACKAGE SCOTT.V1 COMPILE BODY"},
        {55, 100000, "ALTER TYPE SCOTT.V1 COMPILE SPECIFICATION"},
        {56, 100000, "ALTER TYPE SCOTT.V1 COMPILE BODY"},
        {57, 70300, "ALTER TRIGGER SCOTT.V1 COMPILE"},
        {57, 70299, ""},
        {60, 100000, "ALTER SYNONYM SCOTT.V1 COMPILE"},
        {61, 100000, "ALTER MATERIALIZED VIEW SCOTT.V1 COMPILE"},
        {45, 100000, ""},
        {46, 100000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompileObjectSQL(obj(c.code, "SCOTT", "V1"), c.dbVer), c.sql) << c.code << " " << c.dbVer;
    // Names that are not plain upper case are quoted, the owner and the name each on its own.
    EXPECT_EQ(CompileObjectSQL(obj(51, "scott", "My Proc"), 100000), "ALTER PROCEDURE \"scott\".\"My Proc\" COMPILE");
}

TEST(ObjectActionSql, DropByKindAndOptions)
{
    TDropOptions none;
    TDropOptions all{true, true, true, true};
    TDropOptions cascadeOnly;
    cascadeOnly.CascadeConstraints = true;
    struct Case {
        TObjectRef object;
        TDropOptions options;
        QString sql;
    };
    // An option is used only by the kinds that know it: with all four set, a table gets CASCADE
    // CONSTRAINTS PURGE, a type FORCE, and an index or type body nothing. A cluster drops
    // constraints only together with INCLUDING TABLES, so cascadeOnly adds nothing. Quoting keeps
    // a table named "EMP PURGE" from being read as a name with an option. The owner PUBLIC becomes
    // a keyword for synonyms and links, and partition names are split at the dot.
    const Case cases[] = {
        {obj(45, "SCOTT", "EMP"), none, "DROP TABLE SCOTT.EMP"},
        {obj(45, "SCOTT", "EMP"), all, "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE"},
        {obj(45, "SCOTT", "EMP PURGE"), none, "DROP TABLE SCOTT.\"EMP PURGE\""},
        {obj(46, "SCOTT", "IX1"), all, "DROP INDEX SCOTT.IX1"},
        {obj(47, "SCOTT", "V"), none, "DROP VIEW SCOTT.V"},
        {obj(48, "SCOTT", "J"), none, "DROP JAVA SOURCE SCOTT.J"},
        {obj(49, "SCOTT", "J"), none, "DROP JAVA CLASS SCOTT.J"},
        {obj(50, "SCOTT", "J"), none, "DROP JAVA RESOURCE SCOTT.J"},
        {obj(51, "SCOTT", "P"), none, "DROP PROCEDURE SCOTT.P"},
        {obj(52, "SCOTT", "F"), none, "DROP FUNCTION SCOTT.F"},
        {obj(53, "SCOTT", "K"), none, "DROP PACKAGE SCOTT.K"},
        {obj(54, "SCOTT", "K"), none, "DROP PACKAGE BODY SCOTT.K"},
        {obj(55, "SCOTT", "T"), all, "DROP TYPE SCOTT.T FORCE"},
        {obj(56, "SCOTT", "T"), all, "DROP TYPE BODY SCOTT.T"},
        {obj(57, "SCOTT", "TR"), none, "DROP TRIGGER SCOTT.TR"},
        {obj(58, "SCOTT", "S"), none, "DROP SEQUENCE SCOTT.S"},
        {obj(59, "SCOTT", "C1"), cascadeOnly, "DROP CLUSTER SCOTT.C1"},
        {obj(59, "SCOTT", "C1"), all, "DROP CLUSTER SCOTT.C1 INCLUDING TABLES CASCADE CONSTRAINTS"},
        {obj(60, "PUBLIC", "SYN"), none, "DROP PUBLIC SYNONYM SYN"},
        {obj(60, "SCOTT", "SYN"), none, "DROP SYNONYM SCOTT.SYN"},
        {obj(61, "SCOTT", "MV"), none, "DROP MATERIALIZED VIEW SCOTT.MV"},
        {obj(62, "SCOTT", "EMP"), none, "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP"},
        {obj(64, "PUBLIC", "L1"), none, "DROP PUBLIC DATABASE LINK L1"},
        {obj(64, "SCOTT", "L1"), none, "DROP DATABASE LINK L1"},
        {obj(65, "SCOTT", "LIB"), none, "DROP LIBRARY SCOTT.LIB"},
        {obj(66, "SCOTT", "ck_1", "EMP"), none, "ALTER TABLE SCOTT.EMP DROP CONSTRAINT \"ck_1\""},
        {obj(72, "SYS", "DIR"), none, "DROP DIRECTORY DIR"},
        {obj(73, "SCOTT", "EMP.P1"), none, "ALTER TABLE SCOTT.EMP DROP PARTITION P1"},
        {obj(74, "SCOTT", "IX.P1"), none, "ALTER INDEX SCOTT.IX DROP PARTITION P1"},
        {obj(75, "SCOTT", "X"), none, ""},
    };
    for (const Case& c : cases) {
        // The last argument is the current user, which matters for private database links: their
        // DROP statement cannot name an owner.
        const TDropStatement s = DropObjectSQL(c.object, c.options, "SCOTT");
        EXPECT_EQ(s.SQL, c.sql) << c.object.TypeCode << " " << c.object.Name.toStdString();
        EXPECT_TRUE(s.Binds.isEmpty());
        EXPECT_FALSE(s.OtherUsersLink);
    }

    // The refresh group's name is bound, never spliced into the block.
    const TDropStatement group = DropObjectSQL(obj(63, "SCOTT", "G'); X; --"), none, "SCOTT");
    EXPECT_EQ(group.SQL, "BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME);COMMIT;END;");
    // The bound value is still written as an identifier, so the odd name stands in double quotes
    // after its owner.
    EXPECT_EQ(group.Binds, QStringList({"SCOTT.\"G'); X; --\""}));
    // A private link of another user has no statement.
    const TDropStatement link = DropObjectSQL(obj(64, "HR", "L1"), none, "SCOTT");
    // An empty statement alone could also mean a kind that cannot be dropped, like code 75 above.
    // OtherUsersLink tells the two apart, so a caller has to check it before reporting.
    EXPECT_TRUE(link.SQL.isEmpty());
    EXPECT_TRUE(link.OtherUsersLink);
}

TEST(ObjectActionSql, DropOptionsOfferedByTheSelection)
{
    // Packs the four flags into digits in the order tables, constraints, force, purge, so "0101"
    // means CASCADE CONSTRAINTS and PURGE are offered.
    auto offer = [](QList<int> codes, int ver) {
        const TDropOptions o = OfferedDropOptions(codes, ver);
        return QString("%1%2%3%4").arg(o.IncludingTables).arg(o.CascadeConstraints).arg(o.Force).arg(o.Purge);
    };
    EXPECT_EQ(offer({45}, 90200), "0100");
    EXPECT_EQ(offer({45}, 100000), "0101");
    // One kind in the selection is enough for an option to be offered: 55 brings Force although 51
    // has no use for it. DropObjectSQL() later ignores it for the procedure.
    EXPECT_EQ(offer({51, 55}, 100000), "0010");
    EXPECT_EQ(offer({59, 46}, 100000), "1100");
    EXPECT_EQ(offer({51}, 100000), "0000");
}

TEST(ObjectActionSql, ErrorsThatMeanTheObjectIsGone)
{
    // The text after the code is the same for every case, so the code alone must decide.
    for (const char* code : {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
                             "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024"})
        EXPECT_TRUE(IsObjectGoneError(QString(code) + ": object does not exist")) << code;
    // This error means the drop was refused because foreign keys still refer to the table, so the
    // object exists and must not be treated as gone.
    EXPECT_FALSE(IsObjectGoneError("ORA-02449: unique/primary keys in table referenced by foreign keys"));
}

TEST(ObjectActionSql, MonitoringAndConstraintStates)
{
    // Only the index name goes in, without an owner, so the statement applies to the current
    // schema.
    EXPECT_EQ(IndexMonitoringSQL("IX1", true), "ALTER INDEX IX1 MONITORING USAGE");
    EXPECT_EQ(IndexMonitoringSQL("ix 1", false), "ALTER INDEX \"ix 1\" NOMONITORING USAGE");
    const TObjectRef ck = obj(66, "SCOTT", "CK1", "EMP");
    // The meaning of the last flag depends on the one before it: when enabling it adds NOVALIDATE,
    // when disabling it adds CASCADE.
    EXPECT_EQ(ConstraintStateSQL(ck, true, false), "ALTER TABLE SCOTT.EMP ENABLE CONSTRAINT CK1");
    EXPECT_EQ(ConstraintStateSQL(ck, true, true), "ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT CK1");
    EXPECT_EQ(ConstraintStateSQL(ck, false, false), "ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT CK1");
    EXPECT_EQ(ConstraintStateSQL(ck, false, true), "ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT CK1 CASCADE");
    EXPECT_EQ(ConstraintStateSQL(obj(66, "SCOTT", "ck1", "EMP"), true, false),
              "ALTER TABLE SCOTT.EMP ENABLE CONSTRAINT \"ck1\"");
}

TEST(ObjectActionSql, PartitionMethodsAndRebuildScripts)
{
    struct Case {
        const char* p;
        const char* s;
        int method;
    };
    // Case and surrounding blanks do not count. Without subpartitions RANGE, LIST and HASH give 1,
    // 2 and 3. RANGE with a RANGE, LIST or HASH subpartition gives 4 to 6, and LIST with the same
    // three gives 7 to 9. "NONE" and a blank count as no subpartitioning, HASH stays 3 whatever
    // follows, and an unknown or empty kind gives 0.
    const Case cases[] = {{"RANGE", "RANGE", 4}, {"range ", "LIST", 5}, {"RANGE", "HASH", 6}, {"RANGE", "NONE", 1},
                          {"LIST", "RANGE", 7},  {"LIST", "LIST", 8},   {"LIST", " hash", 9}, {"LIST", " ", 2},
                          {"HASH", "LIST", 3},   {"SYSTEM", "", 0},     {"", "", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PartitionMethod(c.p, c.s), c.method) << c.p << "/" << c.s;

    EXPECT_EQ(IndexPartitioningSQL(90200), "SELECT PARTITIONING_TYPE,SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES "
                                           "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    // The older version selects a blank in place of the subpartitioning column, so the result has
    // two columns in either case. PartitionMethod() reads the blank as no subpartitioning: LIST
    // with " " gives 2.
    EXPECT_EQ(IndexPartitioningSQL(90101), "SELECT PARTITIONING_TYPE,' ' SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES "
                                           "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");

    // Method 0 rebuilds the index as a whole. REBUILD keeps a trailing blank there and ONLINE
    // brings its own, hence the two blanks.
    EXPECT_EQ(RebuildIndexScript("SCOTT", "IX1", 0, {}, {}, true),
              QStringList({"ALTER INDEX SCOTT.IX1 REBUILD  ONLINE", "/"}));
    EXPECT_EQ(RebuildIndexScript("SCOTT", "IX1", 0, {}, {}, false), QStringList({"ALTER INDEX SCOTT.IX1 REBUILD ", "/"}));
    // The method decides which list is used. Method 3 takes the partitions, skips the empty name
    // and ignores "S1".
    EXPECT_EQ(RebuildIndexScript("SCOTT", "IX1", 3, {"P1", "", "p2"}, {"S1"}, false),
              QStringList({"ALTER INDEX SCOTT.IX1 REBUILD PARTITION P1", "/",
                           "ALTER INDEX SCOTT.IX1 REBUILD PARTITION \"p2\"", "/"}));
    // Method 5 has subpartitions, so only these are rebuilt, one statement each, and "P1" is not
    // named.
    EXPECT_EQ(RebuildIndexScript("SCOTT", "IX1", 5, {"P1"}, {"S1", "S2"}, true),
              QStringList({"ALTER INDEX SCOTT.IX1 REBUILD SUBPARTITION S1 ONLINE", "/",
                           "ALTER INDEX SCOTT.IX1 REBUILD SUBPARTITION S2 ONLINE", "/"}));
}

TEST(ObjectActionSql, AnalyzeByKindAndOperation)
{
    using Op = TAnalyzeOperation;
    // The defaults describe a sample of 1024 rows, so a case spells out only what it changes.
    // Sample and Percent show up in the text for Estimate only.
    auto opts = [](Op op, QString sample = "1024", bool percent = false, bool cascade = false) {
        TAnalyzeOptions o;
        o.Operation = op;
        o.Sample = sample;
        o.Percent = percent;
        o.Cascade = cascade;
        return o;
    };
    struct Case {
        TObjectRef object;
        TAnalyzeOptions options;
        QString sql;
    };
    // Percent chooses between the units PERCENT and ROWS. Cascade is set for both a cluster and an
    // index under Check, but only the cluster's statement takes it. For a partition the name is
    // split at the dot, and the PARTITION clause goes between the object and the operation, quoted
    // by itself when needed, as in "p 1". Views, code 47, have no statement.
    const Case cases[] = {
        {obj(45, "SCOTT", "EMP"), opts(Op::Compute), "ANALYZE TABLE SCOTT.EMP COMPUTE STATISTICS "},
        {obj(46, "SCOTT", "PK_EMP"), opts(Op::Estimate), "ANALYZE INDEX SCOTT.PK_EMP ESTIMATE STATISTICS SAMPLE 1024 ROWS"},
        {obj(45, "SCOTT", "EMP"), opts(Op::Estimate, "20", true), "ANALYZE TABLE SCOTT.EMP ESTIMATE STATISTICS SAMPLE 20 PERCENT"},
        {obj(45, "SCOTT", "EMP"), opts(Op::Estimate, ""), "ANALYZE TABLE SCOTT.EMP ESTIMATE STATISTICS SAMPLE "},
        {obj(59, "SCOTT", "C1"), opts(Op::Delete), "ANALYZE CLUSTER SCOTT.C1 DELETE STATISTICS "},
        {obj(59, "SCOTT", "C1"), opts(Op::Check, "", false, true), "ANALYZE CLUSTER SCOTT.C1 VALIDATE STRUCTURE CASCADE "},
        {obj(46, "SCOTT", "IX"), opts(Op::Check, "", false, true), "ANALYZE INDEX SCOTT.IX VALIDATE STRUCTURE "},
        {obj(45, "SCOTT", "EMP"), opts(Op::Ref), "ANALYZE TABLE SCOTT.EMP VALIDATE REF UPDATE "},
        {obj(46, "SCOTT", "IX"), opts(Op::Ref), "ANALYZE INDEX SCOTT.IX"},
        {obj(45, "SCOTT", "EMP"), opts(Op::Chain), "ANALYZE TABLE SCOTT.EMP LIST CHAINED ROWS "},
        {obj(74, "SCOTT", "IX.P1"), opts(Op::Chain), "ANALYZE INDEX SCOTT.IX PARTITION (P1)"},
        {obj(73, "SCOTT", "EMP.P1"), opts(Op::Compute), "ANALYZE TABLE SCOTT.EMP PARTITION (P1) COMPUTE STATISTICS "},
        {obj(73, "SCOTT", "EMP.p 1"), opts(Op::Compute), "ANALYZE TABLE SCOTT.EMP PARTITION (\"p 1\") COMPUTE STATISTICS "},
        {obj(47, "SCOTT", "V"), opts(Op::Compute), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnalyzeSQL(c.object, c.options), c.sql) << c.object.Name.toStdString();
}

} // namespace
