// The constraint editor's texts without a window: the dictionary mappings, the index query by
// server version, each kind's ADD statement with and without USING INDEX, the DROP statement and
// the storage lines the table's CREATE script takes over.

#include "tables/zqconstsql.h"

#include <gtest/gtest.h>

namespace {

// Checks the constraint editor's SQL texts as plain functions, with neither a window nor a server.
// Key supplies a two-column key on HR.DEPT whose mixed-case Region forces quoting, the tests vary
// single fields of it, and Create turns the result into lines. The remaining tests feed codes,
// versions, flags or finished lines straight to the function concerned. Comparisons are mostly
// exact, so line order, blanks and the closing slash are part of what is fixed here.
TConstSpec Key(TConstKind kind)
{
    TConstSpec spec;
    spec.Schema = "HR";
    spec.Name = "DEPT_PK";
    spec.Table = "DEPT";
    spec.Kind = kind;
    spec.Columns = {"DEPT_ID", "Region"};
    return spec;
}

// Starts from an empty list, so the result holds only the lines of this one statement.
QStringList Create(const TConstSpec& spec)
{
    QStringList lines;
    ConstCreateSQL(spec, lines);
    return lines;
}

// The delete items are positions that the foreign key test uses again: 0 is CASCADE, 1 is SET NULL
// and 2 is no action. An empty rule also gives 2.
TEST(ConstSQL, DictionaryCodesMapToKindsAndDeleteItems)
{
    EXPECT_EQ(ConstKindOfType("P"), ckPrimary);
    EXPECT_EQ(ConstKindOfType("U"), ckUnique);
    EXPECT_EQ(ConstKindOfType("R"), ckForeign);
    EXPECT_EQ(ConstKindOfType("C"), ckCheck);
    EXPECT_EQ(ConstKindOfType("V"), -1) << "a view's check option selects no kind";
    EXPECT_EQ(DeleteRuleItem("CASCADE"), 0);
    EXPECT_EQ(DeleteRuleItem("SET NULL"), 1);
    EXPECT_EQ(DeleteRuleItem("NO ACTION"), 2);
    EXPECT_EQ(DeleteRuleItem(""), 2);
}

TEST(ConstSQL, IndexQueryKeepsEveryColumnPositionOnOldServers)
{
    EXPECT_EQ(ConstIndexSQL(110200, false),
              "SELECT PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
              "MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING, DURATION FROM ALL_INDEXES "
              "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    // An old server lacks the last five columns, so blanks under the same names stand in and every
    // value keeps its position. The second argument switches from the ALL_ view to the DBA_ view.
    EXPECT_EQ(ConstIndexSQL(70100, true),
              "SELECT PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
              "MAX_EXTENTS, PCT_INCREASE, ' ' FREELISTS, ' ' FREELIST_GROUPS, ' ' BUFFER_POOL, ' ' LOGGING, "
              "' ' DURATION FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    // Version 80000 lies between the two: BUFFER_POOL and LOGGING are real columns, and only
    // DURATION is replaced by a blank.
    EXPECT_TRUE(ConstIndexSQL(80000, false).contains("BUFFER_POOL, LOGGING, ' ' DURATION FROM"));
}

TEST(ConstSQL, UsingIndexFollowsTheWindowOrTheScriptOptions)
{
    // Outside a script showStorage decides, inside a script anyOption does. Each row sets the flag
    // that should be ignored to the opposite value, so reading the wrong one fails.
    struct Case {
        bool script, showStorage, anyOption, expected;
    } cases[] = {
        {false, true, false, true},  {false, false, true, false},
        {true, false, true, true},   {true, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConstUsingIndex(c.script, c.showStorage, c.anyOption), c.expected)
            << c.script << c.showStorage << c.anyOption;
}

TEST(ConstSQL, EachKindsAddStatement)
{
    EXPECT_EQ(Create(Key(ckPrimary)), QStringList({"ALTER TABLE HR.DEPT ADD CONSTRAINT DEPT_PK",
                                                   "PRIMARY KEY (DEPT_ID, \"Region\")", "ENABLE", "/"}));
    // The storage lines go between USING INDEX and the state line, which reads DISABLE because
    // Enabled is off.
    TConstSpec unique = Key(ckUnique);
    unique.Enabled = false;
    unique.UsingIndex = true;
    unique.StorageCreate = {"PCTFREE 10", "TABLESPACE USERS"};
    EXPECT_EQ(Create(unique), QStringList({"ALTER TABLE HR.DEPT ADD CONSTRAINT DEPT_PK", "UNIQUE (DEPT_ID, \"Region\")",
                                           "USING INDEX", "PCTFREE 10", "TABLESPACE USERS", "DISABLE", "/"}));

    // A check condition typed on several lines goes on one line.
    TConstSpec check = Key(ckCheck);
    // Both kinds of line break become a single blank, so CR LF must not leave two.
    check.Check = "SAL > 0\r\nAND\nCOMM >= 0";
    check.UsingIndex = true; // never for a check
    EXPECT_EQ(Create(check), QStringList({"ALTER TABLE HR.DEPT ADD CONSTRAINT DEPT_PK", "CHECK (SAL > 0 AND COMM >= 0)",
                                          "ENABLE", "/"}));
}

TEST(ConstSQL, ForeignKeyLineWithItsReferencedSchemaAndDeleteRule)
{
    TConstSpec fk;
    fk.Schema = "HR";
    fk.Name = "EMP_DEPT_FK";
    fk.Table = "EMP";
    fk.Kind = ckForeign;
    fk.RefSchema = "HR";
    fk.RefTable = "DEPT";
    fk.RefColumns = {"DEPT_ID"};
    fk.OwnColumns = {"DEPT_NO"};
    fk.DeleteAction = 1;
    // A foreign key has no index of its own, so the flag must add nothing to the statement.
    fk.UsingIndex = true;
    // DeleteAction 1 gives ON DELETE SET NULL. Own and referenced columns come from separate
    // lists, not from Columns.
    EXPECT_EQ(Create(fk), QStringList({"ALTER TABLE HR.EMP ADD CONSTRAINT EMP_DEPT_FK",
                                       "FOREIGN KEY (DEPT_NO) REFERENCES HR.DEPT(DEPT_ID) ON DELETE SET NULL", "ENABLE",
                                       "/"}));

    // In script text the referenced schema follows the Owner option against the key's own schema.
    fk.RefSchema = "SALES";
    fk.RefColumns = {"ID", "REGION"};
    fk.OwnColumns = {"DEPT_NO", "REGION"};
    fk.DeleteAction = 2;
    fk.Prefix.Script = true;
    // With this setting the table's own schema HR is left out, while SALES differs from it and
    // must still be written. DeleteAction 2 adds no ON DELETE clause.
    fk.Prefix.Owner = 2;
    EXPECT_EQ(Create(fk).mid(0, 2), QStringList({"ALTER TABLE EMP ADD CONSTRAINT EMP_DEPT_FK",
                                                 "FOREIGN KEY (DEPT_NO, REGION) REFERENCES SALES.DEPT(ID, REGION)"}));
    fk.DeleteAction = 0;
    fk.RefSchema = "HR";
    // The referenced schema now equals the key's own, so it is dropped as well.
    EXPECT_EQ(Create(fk).value(1), "FOREIGN KEY (DEPT_NO, REGION) REFERENCES DEPT(ID, REGION) ON DELETE CASCADE");
}

TEST(ConstSQL, DropAlwaysNamesTheSchema)
{
    QStringList lines;
    // Lower-case dept needs quotes to keep its case, while the upper-case names go unquoted.
    ConstDropSQL("HR", "dept", "DEPT_PK", lines);
    EXPECT_EQ(lines, QStringList({"ALTER TABLE HR.\"dept\" DROP CONSTRAINT DEPT_PK", "/"}));
}

TEST(ConstSQL, UsingIndexLinesForTheTableScript)
{
    // Takes the lines after USING INDEX up to the slash and indents them by eight blanks. The
    // state line ENABLE lies in that range, so it comes along.
    EXPECT_EQ(UsingIndexLines({"ALTER TABLE HR.DEPT ADD CONSTRAINT DEPT_PK", "UNIQUE (DEPT_ID)", "USING INDEX",
                               "PCTFREE 10", "ENABLE", "/", "ignored"}),
              QStringList({"        PCTFREE 10", "        ENABLE"}));
    // Without a USING INDEX line there is nothing to take over, even though ENABLE is present.
    EXPECT_TRUE(UsingIndexLines({"ALTER TABLE T ADD CONSTRAINT C", "PRIMARY KEY (A)", "ENABLE", "/"}).isEmpty());
    EXPECT_TRUE(UsingIndexLines({"X", "/", "USING INDEX", "PCTFREE 10"}).isEmpty()) << "nothing after the first /";
}

} // namespace
