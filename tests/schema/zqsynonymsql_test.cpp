// The synonym editor's statements without a window, in a window and in script text under every
// value of the script option Owner.

#include "schema/zqsynonymsql.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

// Compares the synonym queries and statements with literal text. A statement takes two list
// elements, the SQL with its inner line break and then the "/" line, and two drops in a row pile
// up in the caller's list, so a list used again is cleared first. Whether schemas are written
// depends on the Prefix part of the spec.
TEST(SynonymSQL, QueriesAndKinds)
{
    EXPECT_EQ(SynonymQuerySQL(false),
              "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
    EXPECT_EQ(SynonymQuerySQL(true),
              "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
    EXPECT_EQ(SynonymTargetKinds(80000),
              QStringList({"TABLE", "VIEW", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "SEQUENCE", "SYNONYM"}));
    // The kinds on offer depend on the number passed: 80000 includes TYPE and 70300 does not.
    EXPECT_FALSE(SynonymTargetKinds(70300).contains("TYPE"));
}

TEST(SynonymSQL, CreateIsOneElementOfTwoLines)
{
    TSynonymSpec s;
    s.Schema = "SCOTT";
    s.Name = "E";
    s.TargetOwner = "HR";
    s.TargetName = "EMP";
    QStringList out;
    SynonymCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE SYNONYM SCOTT.E\r\n FOR HR.EMP", "/"}));

    // Public, over a database link whose dotted name is quoted part by part.
    s.Schema = "PUBLIC";
    s.Public = true;
    s.DBLink = "remote.World";
    out.clear();
    SynonymCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE PUBLIC SYNONYM E\r\n FOR HR.EMP@\"remote\".\"World\"", "/"}));
    EXPECT_EQ(QuoteLinkName("LINK.EXAMPLE.COM"), "LINK.EXAMPLE.COM");
    EXPECT_EQ(QuoteLinkName("x;DROP"), "\"x;DROP\"");
}

TEST(SynonymSQL, PrefixesFollowTheOwnerOptionInScriptText)
{
    // In script text with login SCOTT, 0 writes both schemas, and 1 drops whichever equals the
    // login, so HR.E points to a bare T. Under 2 the synonym's own schema goes but a foreign
    // target owner HR stays; under 3 both go.
    struct Case {
        bool script;
        int owner;
        QString schema, target, expected;
    } cases[] = {
        {false, 3, "SCOTT", "SCOTT", "CREATE SYNONYM SCOTT.E\r\n FOR SCOTT.T"}, // a window always writes them
        {true, 0, "SCOTT", "SCOTT", "CREATE SYNONYM SCOTT.E\r\n FOR SCOTT.T"},
        {true, 1, "SCOTT", "HR", "CREATE SYNONYM E\r\n FOR HR.T"},            // the logged-on user is SCOTT
        {true, 1, "HR", "SCOTT", "CREATE SYNONYM HR.E\r\n FOR T"},
        {true, 2, "SCOTT", "SCOTT", "CREATE SYNONYM E\r\n FOR T"},
        {true, 2, "SCOTT", "HR", "CREATE SYNONYM E\r\n FOR HR.T"},
        {true, 3, "SCOTT", "HR", "CREATE SYNONYM E\r\n FOR T"},
    };
    for (const Case& c : cases) {
        TSynonymSpec s;
        s.Schema = c.schema;
        s.Name = "E";
        s.TargetOwner = c.target;
        s.TargetName = "T";
        s.Prefix.Script = c.script;
        s.Prefix.Owner = c.owner;
        s.Prefix.LoginUser = "SCOTT";
        QStringList out;
        SynonymCreateSQL(s, out);
        // value(0) gives an empty string for an empty list, so a missing statement fails the
        // comparison instead of stopping the run.
        EXPECT_EQ(out.value(0), c.expected) << c.owner << " " << c.schema.toStdString() << " " << c.target.toStdString();
    }
}

TEST(SynonymSQL, DropIsDecidedByTheSchemaText)
{
    QStringList out;
    SynonymDropSQL("PUBLIC", "E", out);
    // The test for PUBLIC is case-sensitive: lower-case public is taken for an ordinary schema and
    // quoted.
    SynonymDropSQL("public", "E", out);
    EXPECT_EQ(out, QStringList({"DROP PUBLIC SYNONYM E", "/", "DROP SYNONYM \"public\".E", "/"}));
}
