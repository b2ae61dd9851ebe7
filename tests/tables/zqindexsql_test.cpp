// The index editor's texts without a window: the dictionary query by server version and DBA
// standing, the load classification, and CREATE, ALTER and DROP.

#include "tables/zqindexsql.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

// Compares generated index SQL with literal text, so a moved blank or a reordered clause fails as
// surely as a wrong keyword. IndexSpec supplies one valid baseline. Each create or alter test
// changes its own copy, hands it to the builder with a string list and compares the whole list, in
// which a "/" line ends each statement. Lists are cleared before a second statement goes into
// them, so an earlier result cannot mix with the next. The query, classification and expression
// tests need no spec and pass their inputs directly.
TEST(IndexSQL, QueryKeepsEveryColumnPositionOnOldServers)
{
    EXPECT_EQ(IndexQuerySQL(110200, false),
              "SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, "
              "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, "
              "FREELIST_GROUPS, BUFFER_POOL, LOGGING, DURATION , VISIBILITY FROM ALL_INDEXES WHERE OWNER = :OWNER AND "
              "INDEX_NAME = :NAME");
    // A column the server lacks becomes a blank literal under the same alias, so a reader that
    // goes by position finds TABLE_OWNER fourth on both servers. The second argument changes only
    // the view, ALL_INDEXES or DBA_INDEXES.
    EXPECT_EQ(IndexQuerySQL(70100, true),
              "SELECT UNIQUENESS, TABLE_TYPE, ' ' INDEX_TYPE, TABLE_OWNER, TABLE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, "
              "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ' ' FREELISTS, "
              "' ' FREELIST_GROUPS, ' ' BUFFER_POOL, ' ' LOGGING, ' ' DURATION , ' ' VISIBILITY FROM DBA_INDEXES WHERE "
              "OWNER = :OWNER AND INDEX_NAME = :NAME");
    // 8.0 has INDEX_TYPE but not DURATION; 11.1 is the first with VISIBILITY.
    const QString v80 = IndexQuerySQL(80000, false);
    EXPECT_TRUE(v80.contains("TABLE_TYPE, INDEX_TYPE,") && v80.contains("' ' DURATION"));
    // The comma directly before VISIBILITY proves the real column is selected, because the
    // placeholder form has the quoted blank between them.
    EXPECT_TRUE(IndexQuerySQL(110100, false).contains(", VISIBILITY FROM"));
    EXPECT_TRUE(IndexQuerySQL(100204, false).contains("' ' VISIBILITY FROM"));
}

TEST(IndexSQL, ClassificationOfTheDictionaryTexts)
{
    // Kind and Bitmap are independent results: FUNCTION-BASED BITMAP must give ikFunction and
    // still set bitmap, while plain BITMAP stays ikTable. DOMAIN is grouped with the
    // function-based kinds.
    struct Case {
        const char *tableType, *indexType, *uniqueness;
        TIndexKind kind;
        bool unique, bitmap, reverse;
    } cases[] = {
        {"TABLE", "NORMAL", "UNIQUE", ikTable, true, false, false},
        {"TABLE", "BITMAP", "NONUNIQUE", ikTable, false, true, false},
        {"TABLE", "NORMAL/REV", "NONUNIQUE", ikTable, false, false, true},
        {"TABLE", "FUNCTION-BASED NORMAL", "NONUNIQUE", ikFunction, false, false, false},
        {"TABLE", "FUNCTION-BASED BITMAP", "NONUNIQUE", ikFunction, false, true, false},
        {"TABLE", "DOMAIN", "NONUNIQUE", ikFunction, false, false, false},
        {"CLUSTER", "CLUSTER", "NONUNIQUE", ikCluster, false, false, false},
        {"TABLE", " ", "NONUNIQUE", ikTable, false, false, false}, // old server: a blank kind
    };
    for (const Case& c : cases) {
        const TIndexClass got = ClassifyIndex(c.tableType, c.indexType, c.uniqueness);
        // No two rows share an index type, so printing it is enough to identify the failing row.
        EXPECT_EQ(got.Kind, c.kind) << c.indexType;
        EXPECT_EQ(got.Unique, c.unique) << c.indexType;
        EXPECT_EQ(got.Bitmap, c.bitmap) << c.indexType;
        EXPECT_EQ(got.Reverse, c.reverse) << c.indexType;
    }
}

TEST(IndexSQL, ExpressionsJoinTheNonBlankLines)
{
    // Five lines go in and two survive. Trimming removes the outer blanks and the carriage return,
    // the empty and tab-only lines vanish, and the blanks inside SAL * 2 DESC stay.
    EXPECT_EQ(IndexExpressionList("UPPER(ENAME)\n\n  SAL * 2 DESC \r\n\t\n"), "UPPER(ENAME), SAL * 2 DESC");
    // A line that already ends in a comma gets no second one, and no blank is put in after it.
    EXPECT_EQ(IndexExpressionList("A,\nB"), "A,B");
    EXPECT_EQ(IndexExpressionList("  \n"), "");
}

namespace {

// Baseline of a visible index on two table columns. Kind and Visible keep their defaults, which
// the first create case relies on when it expects VISIBLE. "Job" is in mixed case so that quoting
// shows up beside the plain ENAME.
TIndexSpec IndexSpec()
{
    TIndexSpec s;
    s.Schema = "SCOTT";
    s.Name = "EMP_IX";
    s.TableOwner = "SCOTT";
    s.TableName = "EMP";
    s.Columns = {"ENAME", "Job"};
    s.DBVer = 110200;
    return s;
}

TEST(IndexSQL, CreateByKind)
{
    TIndexSpec s = IndexSpec();
    s.Unique = true;
    s.Reverse = true;
    // Storage lines are copied as they are, between the column line and the visibility line.
    s.StorageCreate = {"PCTFREE 10", "TABLESPACE USERS"};
    QStringList out;
    IndexCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE UNIQUE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(ENAME, \"Job\") REVERSE",
                                "PCTFREE 10", "TABLESPACE USERS", "VISIBLE", "/"}));

    // Cluster: no UNIQUE or BITMAP, no column line; before 11g no visibility.
    s = IndexSpec();
    // The baseline's two columns are still in the spec, so the missing column line comes from the
    // cluster kind and not from an empty list.
    s.Kind = ikCluster;
    s.Unique = s.Bitmap = true;
    s.TableName = "EMP_DEPT";
    s.DBVer = 100204;
    out.clear();
    IndexCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE INDEX SCOTT.EMP_IX", "ON CLUSTER SCOTT.EMP_DEPT", "/"}));

    // Function-based, bitmap, in script text where the table's owner is the index's own schema.
    s = IndexSpec();
    s.Kind = ikFunction;
    s.Bitmap = true;
    s.Visible = false;
    s.Expressions = "UPPER(ENAME)\nSAL DESC";
    s.Prefix.Script = true;
    // With Script set, Owner 2 leaves SCOTT out of both the index name and the table name.
    s.Prefix.Owner = 2;
    out.clear();
    IndexCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE BITMAP INDEX EMP_IX", "ON EMP", "(UPPER(ENAME), SAL DESC)", "INVISIBLE", "/"}));
    // Now the table's owner differs from the index's schema, so the ON line must name it even in
    // script text. Otherwise the script would look for EMP in the wrong schema.
    s.TableOwner = "HR";
    out.clear();
    IndexCreateSQL(s, out);
    EXPECT_EQ(out[1], "ON HR.EMP");
}

TEST(IndexSQL, AlterOnlyWhatChanged)
{
    // Unchanged on 11g: nothing, so the editor says that nothing changed.
    TIndexSpec s = IndexSpec();
    QStringList out;
    IndexAlterSQL(s, out);
    EXPECT_TRUE(out.isEmpty());

    s.Visible = false;
    // The create case needed Visible alone. For ALTER the spec also carries a flag saying that the
    // user changed it.
    s.VisibleChanged = true;
    IndexAlterSQL(s, out);
    EXPECT_EQ(out, QStringList({"ALTER INDEX SCOTT.EMP_IX", "INVISIBLE", "/"}));

    // The frame's clauses and partition statements; a visibility before 11g is never written.
    s.DBVer = 100204;
    // StorageAlterN holds clauses that go inside the ALTER INDEX statement, while StorageAlterP
    // holds whole statements with their own "/" that follow it. The visibility change from the
    // step before is still set, so only the version keeps INVISIBLE out.
    s.StorageAlterN = {"PCTFREE 20"};
    s.StorageAlterP = {"ALTER INDEX SCOTT.EMP_IX RENAME PARTITION P1 TO P2", "/"};
    out.clear();
    IndexAlterSQL(s, out);
    EXPECT_EQ(out, QStringList({"ALTER INDEX SCOTT.EMP_IX", "PCTFREE 20", "/",
                                "ALTER INDEX SCOTT.EMP_IX RENAME PARTITION P1 TO P2", "/"}));
}

TEST(IndexSQL, DropAlwaysNamesTheSchemaAndQuotesNames)
{
    QStringList out;
    // Oracle folds unquoted names to upper case, so an unquoted scott would mean the schema SCOTT.
    IndexDropSQL("scott", "Emp Ix", out);
    EXPECT_EQ(out, QStringList({"DROP INDEX \"scott\".\"Emp Ix\"", "/"}));
}

} // namespace
