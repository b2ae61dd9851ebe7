// The import's parameter lines and the user mapping lines.

#include "datamove/zqimpprm.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// A short source name is padded with blanks before the arrow, so the arrows of a list line up. A
// source longer than the padding gets just one blank on either side of the arrow.
TEST(MappingLine, PaddedSourceArrowTargetAndReadBack)
{
    // A target of blanks falls back to the source user, so the line maps SCOTT to itself. A typed
    // target is trimmed: " BLAKE " gives BLAKE.
    EXPECT_EQ(MappingLine("SCOTT", "  "), "SCOTT                          → SCOTT");
    EXPECT_EQ(MappingLine("SCOTT", " BLAKE "), "SCOTT                          → BLAKE");
    const QString longName(34, 'A');
    const QString line = MappingLine(longName, "B");
    EXPECT_EQ(line, longName + " → B") << "a longer name is not cut";
    // The arrow stands further right here than in the padded lines, so the name must be split at
    // the arrow and not at a fixed column. The padding is dropped and all 34 characters come back.
    EXPECT_EQ(MappingSource(line), longName);
    EXPECT_EQ(MappingTarget(line), "B");
    EXPECT_EQ(MappingSource(MappingLine("SCOTT", "BLAKE")), "SCOTT");
    EXPECT_EQ(MappingTarget(MappingLine("SCOTT", "BLAKE")), "BLAKE");
}

TEST(ImpParamLines, EachScopeAfterTheOptionLines)
{
    TImpParams p;
    p.File = "EXPDAT.DMP";
    p.BufSize = 4096;
    p.Grants = p.Rows = true;
    // The flags left unset must still appear as =N instead of being left out. There is no LOG,
    // RECORDLENGTH or INCTYPE line because their fields keep their defaults.
    const QStringList options{"FILE=\"EXPDAT.DMP\"", "BUFFER=4096", "GRANTS=Y", "INDEXES=N", "ROWS=Y",
                              "CONSTRAINTS=N",      "IGNORE=N",    "COMMIT=N", "DESTROY=N"};
    struct Case {
        int mode;
        QStringList mapping, tables, scope;
    };
    // HR has no target and is repeated under TOUSER, which keeps both lists equally long, since
    // the import pairs users by position. Within a list each name but the last ends in a comma.
    // The mixed-case table gets backslashed quotes so that its case survives, while DEPT and EMP
    // need plain quotes only.
    const Case cases[] = {
        {0, {}, {}, {"FULL=Y"}},
        {1, {MappingLine("SCOTT", "BLAKE"), MappingLine("HR", "")}, {},
         {"FROMUSER=(", "\"SCOTT\",", "\"HR\"", ")", "TOUSER=(", "\"BLAKE\",", "\"HR\"", ")"}},
        {2, {MappingLine("SCOTT", "BLAKE")}, {"DEPT", "EMP", "Mixed"},
         {"FROMUSER=(", "\"SCOTT\"", ")", "TOUSER=(", "\"BLAKE\"", ")", "TABLES=(", "\"DEPT\",", "\"EMP\",", "\\\"Mixed\\\"", ")"}},
    };
    for (const Case& c : cases) {
        p.Mode = c.mode;
        p.Mapping = c.mapping;
        p.Tables = c.tables;
        EXPECT_EQ(ImpParamLines(p), options + c.scope) << c.mode;
    }
}

TEST(ImpParamLines, TheOptionalLines)
{
    TImpParams p;
    p.Mode = 0;
    p.File = "a.dmp";
    p.Log = true;
    p.LogFile = "imp.log";
    p.RecSize = 1024;
    p.IncType = 1;
    p.IndexFile = " idx.sql";
    p.Ignore = p.Commit = p.Destroy = true;
    EXPECT_EQ(ImpParamLines(p), QStringList({"FILE=\"a.dmp\"", "LOG=\"imp.log\"", "RECORDLENGTH=1024", "GRANTS=N", "INDEXES=N",
                                             "ROWS=N", "CONSTRAINTS=N", "INCTYPE=RESTORE", "INDEXFILE=\" idx.sql\"",
                                             "IGNORE=Y", "COMMIT=Y", "DESTROY=Y", "FULL=Y"}));
    p.IncType = 2;
    // Blankness is judged on the trimmed text, but the value is written untrimmed: "   " gives no
    // line, while " idx.sql" above keeps its leading blank.
    p.IndexFile = "   ";
    const QStringList lines = ImpParamLines(p);
    EXPECT_TRUE(lines.contains("INCTYPE=SYSTEM"));
    EXPECT_TRUE(lines.filter("INDEXFILE").isEmpty()) << "a blank index file is none";
}

} // namespace
