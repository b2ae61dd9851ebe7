// The stored source editor's texts without a window: the header of a loaded unit under every
// schema rule, skeletons, the rename inside the text, the DROP statements and sample files.

#include "schema/zqsourcesql.h"
#include "tools/fsample.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

// Compares the texts built for stored units with literal lines, so a changed blank, quote or line
// break fails the test. A unit is given as a schema, a name and a numeric code; the expected texts
// pair 48 with Java source, 51 with procedure, 52 with function, 53 with package, 54 with package
// body, 55 with type and 56 with type body. The schema insertion and the rename edit a list in
// place, while the CREATE text and the skeletons come back as new lists, and the rename is tried
// on such a skeleton.
TEST(SourceSQL, QueriesReadTheAllViewsAndOrderErrors)
{
    EXPECT_EQ(SourceQuerySQL(),
              "SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE");
    EXPECT_EQ(SourceErrorSQL(), "SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS "
                                "WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY SEQUENCE");
}

TEST(SourceSQL, SchemaGoesIntoTheHeader)
{
    struct Case {
        const char* what;
        int code;
        // Looked for without regard to case: FOO finds foo in the first case, and the text keeps
        // its own spelling.
        QString name;
        QStringList lines;
        // Brings its own dot and quotes, as in SCOTT. or "hr"., and goes in front of the name as
        // it stands; an empty prefix leaves even an old OTHER. alone.
        QString prefix;
        QStringList expected;
    } cases[] = {
        {"inserted, case kept", 51, "FOO", {"procedure foo(a NUMBER)", "is"}, "SCOTT.",
         {"procedure SCOTT.foo(a NUMBER)", "is"}},
        {"an old prefix replaced", 51, "FOO", {"PROCEDURE OTHER.FOO"}, "SCOTT.", {"PROCEDURE SCOTT.FOO"}},
        {"BODY kept", 54, "FOO", {"PACKAGE BODY foo"}, "SCOTT.", {"PACKAGE BODY SCOTT.foo"}},
        {"type body with spaces", 56, "T", {"TYPE  BODY   t AS"}, "SCOTT.", {"TYPE BODY SCOTT.t AS"}},
        {"after a tab", 52, "F", {"FUNCTION\tf RETURN NUMBER"}, "SCOTT.", {"FUNCTION\tSCOTT.f RETURN NUMBER"}},
        {"no blank nor tab: at the start", 51, "FOO", {"PROCEDURE", "FOO", "IS"}, "SCOTT.",
         {"PROCEDURE", "SCOTT.FOO", "IS"}},
        {"a quoted old prefix and name", 51, "FOO", {"PROCEDURE \"OTHER\".\"FOO\" IS"}, "SCOTT.",
         {"PROCEDURE SCOTT.\"FOO\" IS"}},
        {"a lower-case name is quoted", 51, "foo", {"procedure \"foo\"(x int)"}, "\"hr\".",
         {"procedure \"hr\".\"foo\"(x int)"}},
        {"the keyword is passed over", 51, "P", {"PROCEDURE p IS"}, "SCOTT.", {"PROCEDURE SCOTT.p IS"}},
        {"the first line holding the name", 53, "PK", {"-- header", "package pk is", "end pk;"}, "HR.",
         {"-- header", "package HR.pk is", "end pk;"}},
        {"no line with the name: unchanged", 51, "FOO", {"PROCEDURE BAR"}, "SCOTT.", {"PROCEDURE BAR"}},
        {"no prefix: unchanged", 51, "FOO", {"PROCEDURE OTHER.FOO"}, "", {"PROCEDURE OTHER.FOO"}},
    };
    for (const Case& c : cases) {
        QStringList lines = c.lines;
        InsertSchemaInHeader(lines, c.name, c.code, c.prefix);
        EXPECT_EQ(lines, c.expected) << c.what;
    }
}

TEST(SourceSQL, CreateTextOfStoredRows)
{
    TSourceSpec spec;
    spec.Schema = "SCOTT";
    spec.Name = "FOO";
    spec.Code = 51;
    EXPECT_EQ(SourceCreateSQL(spec, {"procedure foo(a NUMBER)\n", "is\n", "begin null;\n", "end;"}),
              QStringList({"CREATE OR REPLACE procedure SCOTT.foo(a NUMBER)", "is", "begin null;", "end;", "/"}))
        << "each row's final line feed goes, the text ends with a \"/\" line";
    // The second line feed stays inside the first element, so one element of the result can hold
    // more than one line.
    EXPECT_EQ(SourceCreateSQL(spec, {"procedure foo\n\n", "is"}),
              QStringList({"CREATE OR REPLACE procedure SCOTT.foo\n", "is", "/"}))
        << "only one line feed is cut";

    // Java: a header line of its own, schema and name quoted, the text left as stored.
    spec.Code = 48;
    spec.Name = "com/acme/Hello";
    EXPECT_EQ(SourceCreateSQL(spec, {"public class Hello {\n", "}\n"}),
              QStringList({"CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"com/acme/Hello\" AS", "public class Hello {",
                           "}", "/"}));
}

// Owner decides whether the unit's own schema is written: 0 writes it, 1 drops it when it equals
// LoginUser, 2 and 3 drop it. With login SCOTT and Owner 1, schema SCOTT gives FOO and schema HR
// gives HR.FOO.
TEST(SourceSQL, TextModeFollowsTheOwnerOption)
{
    struct Case {
        int owner;
        QString schema;
        int code;
        QString first;
    } cases[] = {
        {0, "SCOTT", 51, "CREATE OR REPLACE PROCEDURE SCOTT.FOO"},
        {1, "SCOTT", 51, "CREATE OR REPLACE PROCEDURE FOO"}, // the logged-on user
        {1, "HR", 51, "CREATE OR REPLACE PROCEDURE HR.FOO"},
        {2, "HR", 51, "CREATE OR REPLACE PROCEDURE FOO"},
        {3, "HR", 51, "CREATE OR REPLACE PROCEDURE FOO"},
        {2, "HR", 48, "CREATE OR REPLACE JAVA SOURCE NAMED HR.FOO AS"}, // Java always names its schema
    };
    for (const Case& c : cases) {
        TSourceSpec spec;
        spec.Schema = c.schema;
        spec.Name = "FOO";
        spec.Code = c.code;
        spec.Prefix.Script = true;
        spec.Prefix.Owner = c.owner;
        spec.Prefix.LoginUser = "SCOTT";
        EXPECT_EQ(SourceCreateSQL(spec, {"PROCEDURE FOO\n", "IS BEGIN NULL; END;"}).first(), c.first)
            << c.owner << " " << c.schema.toStdString();
    }
}

TEST(SourceSQL, SkeletonsAndRename)
{
    EXPECT_EQ(SourceSkeleton(51, "SCOTT", "NEW_P"),
              QStringList({"CREATE PROCEDURE SCOTT.NEW_P /* (参数, 参数...) */", "IS", "BEGIN", "  NULL;", "END NEW_P;"}));
    // Unquoted, Oracle would read pk as PK, so both the header and the closing END carry the
    // quotes.
    EXPECT_EQ(SourceSkeleton(54, "SCOTT", "pk"), QStringList({"CREATE PACKAGE BODY SCOTT.\"pk\"", "IS", "END \"pk\";"}));
    EXPECT_EQ(SourceSkeleton(56, "S", "T"), QStringList({"CREATE TYPE BODY S.T AS", "END;"}));
    EXPECT_EQ(SourceSkeleton(55, "S", "T").size(), 11);
    EXPECT_EQ(SourceSkeleton(48, "S", "J").first(), "CREATE JAVA SOURCE NAMED S.J");
    // These skeletons differ from the CREATE text of a loaded unit in two ways: no OR REPLACE, so
    // running one cannot overwrite an existing unit, and no closing "/" line.
    for (int code : {48, 51, 52, 53, 54, 55, 56}) {
        const QStringList lines = SourceSkeleton(code, "S", "N");
        EXPECT_TRUE(lines.first().startsWith("CREATE ") && !lines.first().startsWith("CREATE OR REPLACE")) << code;
        EXPECT_FALSE(lines.contains("/")) << code;
    }
    // A code outside these seven yields an empty list, on which first() must not be called.
    EXPECT_TRUE(SourceSkeleton(57, "S", "N").isEmpty());

    // The first line holding the old token; the closing line keeps the old name.
    QStringList lines = SourceSkeleton(51, "SCOTT", "NEW_P");
    // The result is the index of the changed line, so 0 is a success here, and the -1 further down
    // means that no line held the token.
    EXPECT_EQ(RenameInSource(lines, RenameToken(false, "NEW_P"), RenameToken(false, "RAISE")), 0);
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE SCOTT.RAISE /* (参数, 参数...) */");
    EXPECT_EQ(lines.last(), "END NEW_P;");
    EXPECT_EQ(RenameInSource(lines, RenameToken(true, "SCOTT"), RenameToken(true, "hr")), 0);
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE \"hr\".RAISE /* (参数, 参数...) */");
    EXPECT_EQ(RenameInSource(lines, ".GONE", ".X"), -1);

    // The line is chosen by a case-sensitive search, the occurrence without regard to case.
    QStringList mixed = {"x.foo", "create procedure s.FOO -- s.foo"};
    EXPECT_EQ(RenameInSource(mixed, ".FOO", ".BAR"), 1);
    EXPECT_EQ(mixed[1], "create procedure s.BAR -- s.foo");
    QStringList first = {"a.Foo y.FOO"};
    // y.FOO makes the line qualify, yet a.Foo is the one replaced, because it comes first when
    // case is ignored.
    RenameInSource(first, ".FOO", ".BAR");
    EXPECT_EQ(first[0], "a.BAR y.FOO");
}

TEST(SourceSQL, DropAndSamples)
{
    // The last argument asks for FORCE, which shows up for a type (55) but is ignored for the
    // bodies 54 and 56.
    EXPECT_EQ(SourceDropStatement(48, "SCOTT", "com/x/Y", false), "DROP JAVA SOURCE SCOTT.\"com/x/Y\"");
    EXPECT_EQ(SourceDropStatement(54, "SCOTT", "PK", true), "DROP PACKAGE BODY SCOTT.PK");
    EXPECT_EQ(SourceDropStatement(55, "SCOTT", "T", false), "DROP TYPE SCOTT.T");
    EXPECT_EQ(SourceDropStatement(55, "SCOTT", "T", true), "DROP TYPE SCOTT.T FORCE");
    EXPECT_EQ(SourceDropStatement(56, "SCOTT", "T", true), "DROP TYPE BODY SCOTT.T");
    EXPECT_EQ(SampleFileName(51), "sample/procedure.sql");
    EXPECT_EQ(SampleFileName(54), "sample/packagebody.sql");
    EXPECT_EQ(SampleFileName(56), "sample/typebody.sql");
    // Java source and an unknown code have no sample, which the empty name tells the caller.
    EXPECT_EQ(SampleFileName(48), "");
    EXPECT_EQ(SampleFileName(57), "");
}
