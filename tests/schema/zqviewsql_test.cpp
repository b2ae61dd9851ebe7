// The view editor's statements without a window: the queries by server version, the script with
// its column list and comments, the skeleton and its rename.

#include "schema/zqviewsql.h"

#include <gtest/gtest.h>

namespace {

// Compares the view editor's queries and scripts with literal text and takes one TViewSpec through
// its modes. Spec() supplies a fresh spec with Full set, from which ViewCreateSQL writes the
// CREATE statement and the comments; with Full off it writes only the comments marked as changed.
// The tests clear the line list before they use it for another call. A skeleton is renamed in
// place by text tokens that carry the dot, such as .V1 or S.
TEST(ViewSQL, QueriesByServerVersion)
{
    const QString head = "SELECT A.COLUMN_NAME, A.DATA_TYPE, ";
    const QString where = "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                          "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ";
    // ALL_TAB_COLS also lists hidden columns, hence the extra condition on HIDDEN_COLUMN; the
    // three lower versions read ALL_TAB_COLUMNS and supply a constant 'NO' as VIRTUAL_COLUMN.
    EXPECT_EQ(ViewQueries(110200).Column,
              head + "A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', ' ', '1'), "
                     "A.DATA_DEFAULT, B.COMMENTS, A.CHAR_LENGTH, A.CHAR_USED, A.VIRTUAL_COLUMN FROM ALL_TAB_COLS A, "
                     "ALL_COL_COMMENTS B " + where + "AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID");
    EXPECT_EQ(ViewQueries(90200).Column,
              head + "A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', ' ', '1'), "
                     "A.DATA_DEFAULT, B.COMMENTS, A.CHAR_LENGTH, A.CHAR_USED, 'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A, "
                     "ALL_COL_COMMENTS B " + where + "ORDER BY A.COLUMN_ID");
    // DATA_LENGTH takes the place of CHAR_LENGTH and the constant 'B' that of CHAR_USED, so the
    // result keeps the same columns in the same order for every version compared here.
    EXPECT_EQ(ViewQueries(80100).Column,
              head + "A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', ' ', '1'), "
                     "A.DATA_DEFAULT, B.COMMENTS, A.DATA_LENGTH, 'B' CHAR_USED, 'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A, "
                     "ALL_COL_COMMENTS B " + where + "ORDER BY A.COLUMN_ID");
    EXPECT_EQ(ViewQueries(73400).Column,
              head + "' ' DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', ' ', '1'), "
                     "A.DATA_DEFAULT, B.COMMENTS, A.DATA_LENGTH, 'B' CHAR_USED, 'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A, "
                     "ALL_COL_COMMENTS B " + where + "ORDER BY A.COLUMN_ID");
    EXPECT_EQ(ViewQueries(0).View, "SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME");
    EXPECT_EQ(ViewQueries(0).Comment, "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

// The three columns cover the comment cases: A has a comment, B an empty one that yields no
// statement in a full script, and c needs a quoted name and a doubled apostrophe.
TViewSpec Spec()
{
    TViewSpec spec;
    spec.Schema = "SCOTT";
    spec.Name = "V";
    spec.Full = true;
    spec.Query = {"SELECT A, B", "FROM T"};
    spec.Columns = {{"A", "甲", false}, {"B", "", false}, {"c", "it's", false}};
    return spec;
}

TEST(ViewSQL, WholeScript)
{
    TViewSpec spec = Spec();
    spec.Comment = "视图";
    QStringList lines;
    ViewCreateSQL(spec, lines);
    EXPECT_EQ(lines, QStringList({"CREATE OR REPLACE VIEW SCOTT.V AS", "SELECT A, B", "FROM T", "/",
                                  "COMMENT ON TABLE SCOTT.V IS '视图'", "/", "COMMENT ON COLUMN SCOTT.V.A IS '甲'", "/",
                                  "COMMENT ON COLUMN SCOTT.V.\"c\" IS 'it''s'", "/"}));
    // FORCE and the column list; the script options' prefix rule leaves the schema out.
    spec.Force = true;
    spec.ColumnList = true;
    spec.Comment = " ";
    spec.Prefix.Script = true;
    spec.Prefix.Owner = 3;
    lines.clear();
    ViewCreateSQL(spec, lines);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"CREATE OR REPLACE FORCE VIEW V", "    (A,B,\"c\")", "AS", "SELECT A, B"}));
    EXPECT_FALSE(lines.join("\n").contains("COMMENT ON TABLE")) << "a blank comment is none";
}

// The opening blanks and parenthesis take 5 characters and a name with its comma 10, so six names
// give 65 and the seventh brings the first line to 75, the first length past 70.
TEST(ViewSQL, ColumnListWrapsPast70)
{
    TViewSpec spec = Spec();
    spec.ColumnList = true;
    spec.Columns.clear();
    for (int i = 1; i <= 30; ++i)
        spec.Columns << TViewColumn{QString("COLUMN_%1").arg(i, 2, 10, QChar('0')), {}, false};
    QStringList lines;
    ViewCreateSQL(spec, lines);
    const int as = int(lines.indexOf("AS"));
    // More than 2 means that the list fills at least two lines between the CREATE line and AS;
    // otherwise no wrapping would be tested.
    ASSERT_GT(as, 2);
    const QStringList list = lines.mid(1, as - 1);
    EXPECT_EQ(list.first(), "    (COLUMN_01,COLUMN_02,COLUMN_03,COLUMN_04,COLUMN_05,COLUMN_06,COLUMN_07,");
    for (int i = 0; i < list.size(); ++i) {
        if (i + 1 < list.size()) {
            EXPECT_GT(list[i].size(), 70) << "broken after the name that passes 70";
            // Taking the last name off brings the line back to 70 or less, so the break came at
            // the first name past the limit and not later.
            EXPECT_LE(list[i].size() - QString("COLUMN_01,").size(), 70);
            EXPECT_TRUE(list[i].endsWith(","));
        }
        if (i > 0) {
            EXPECT_TRUE(list[i].startsWith("    C"));
        }
    }
    EXPECT_TRUE(list.last().endsWith("COLUMN_30)"));
    EXPECT_EQ(list.join("").count("COLUMN_"), 30);
}

TEST(ViewSQL, ChangedCommentsOnly)
{
    TViewSpec spec = Spec();
    spec.Full = false;
    QStringList lines;
    ViewCreateSQL(spec, lines);
    // Spec() leaves the changed flags off, so nothing is written even though A and c have
    // comments.
    EXPECT_TRUE(lines.isEmpty());
    spec.Columns[1].CommentChanged = true;
    spec.Columns[1].Comment = "新";
    ViewCreateSQL(spec, lines);
    EXPECT_EQ(lines, QStringList({"COMMENT ON COLUMN SCOTT.V.B IS '新'", "/"}));
    lines.clear();
    spec.Columns[1].CommentChanged = false;
    // The comment text is still empty: with the changed flag it is written as IS '' to clear the
    // stored one, whereas the full script leaves a blank comment out.
    spec.CommentChanged = true; // emptied
    ViewCreateSQL(spec, lines);
    EXPECT_EQ(lines, QStringList({"COMMENT ON TABLE SCOTT.V IS ''", "/"}));
    EXPECT_EQ(ViewDropStatement("SCOTT", "v"), "DROP VIEW SCOTT.\"v\"");
}

TEST(ViewSQL, SkeletonAndRename)
{
    QStringList lines = ViewSkeleton("S", "V1");
    EXPECT_EQ(lines, QStringList({"CREATE VIEW S.V1 AS", "SELECT"}));
    EXPECT_TRUE(RenameInSkeleton(lines, ".V1", ".V2"));
    EXPECT_EQ(lines.first(), "CREATE VIEW S.V2 AS");
    EXPECT_TRUE(RenameInSkeleton(lines, "S.", "HR."));
    EXPECT_EQ(lines.first(), "CREATE VIEW HR.V2 AS");
    EXPECT_FALSE(RenameInSkeleton(lines, ".V1", ".V3"));
    EXPECT_EQ(lines.first(), "CREATE VIEW HR.V2 AS");
    // The line is found as written; the replaced occurrence is the first in any case.
    QStringList mixed{"create view hr.v2 as -- HR.V2"};
    // The search for HR. matches only the trailing HR.V2, yet the replacement hits the hr. in
    // front of it.
    EXPECT_TRUE(RenameInSkeleton(mixed, "HR.", "X."));
    EXPECT_EQ(mixed.first(), "create view X.v2 as -- HR.V2");
}

} // namespace
