// The table's CREATE script without a window: the documented example and a table of the forms
// that differ by table kind, key storage, server version, copy mode and LOB storage.

#include "tables/zqtableddl.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks the table scripts line by line: CREATE with its comments, DROP, and the ALTER statements,
// together with the decision whether column changes force a rebuild. Spec and AlterSpec return
// fresh baselines; a case's callback changes its copy, then Create or Alter runs the builder and
// returns the lines for comparison. State therefore never passes from one case to the next. Column
// heads for CREATE come from TableColumnHead, whose padding has its own test, so a padding fault
// shows there first.
TTableSpec Spec()
{
    TTableSpec s;
    s.Schema = "APP";
    s.Name = "T";
    s.DBVer = 110200;
    // The values are name, type, size, NOT NULL, default and comment. The last, empty column must
    // produce no line and must not leave a comma behind NAME when no constraint follows.
    s.Columns = {{"ID", "NUMBER", "10", true, {}, {}}, {"NAME", "VARCHAR2", "20", false, "'X'", {}}, {}};
    // The values are name, kind, the text after the kind, the state, and the lines of the key's
    // index.
    s.Constraints = {{"PK_T", "PRIMARY KEY", "(ID)", "ENABLED", {}}};
    s.Comment = "test";
    return s;
}

QStringList Create(const TTableSpec& s)
{
    QStringList lines;
    TableCreateSQL(s, lines);
    return lines;
}

TEST(TableSQL, TheDocumentedExample)
{
    // The table comment is a statement of its own, so it needs a second "/" after the one that
    // ends CREATE TABLE.
    EXPECT_EQ(Create(Spec()), QStringList({
                                  "CREATE TABLE APP.T",
                                  "(",
                                  "    ID                             NUMBER(10) NOT NULL,",
                                  "    NAME                           VARCHAR2(20) DEFAULT 'X',",
                                  "    CONSTRAINT PK_T PRIMARY KEY (ID)",
                                  ")",
                                  "/",
                                  "COMMENT ON TABLE APP.T IS 'test'",
                                  "/",
                              }));
}

TEST(TableSQL, ColumnNamesArePaddedByDisplayWidth)
{
    // The name field is 31 columns wide after the indent of four: ID takes 2, so 29 blanks follow.
    EXPECT_EQ(TableColumnHead("ID"), "    ID" + QString(29, ' '));
    // Two columns per Chinese character; a quoted name counts its quotes.
    EXPECT_EQ(TableColumnHead("金额"), "    \"金额\"" + QString(31 - 6, ' '));
    // Width 31 or more: one blank still separates the type.
    const QString longName = QString(31, 'A');
    // The name fills the field and would leave no padding, so the one blank is the minimum that
    // keeps name and type apart.
    EXPECT_EQ(TableColumnHead(longName), "    " + longName + " ");
    EXPECT_EQ(TableColumnHead(QString(40, 'B')), "    " + QString(40, 'B') + " ");
}

TEST(TableSQL, FormsByKindKeysAndVersion)
{
    // The callback edits a fresh baseline in place. Cases that give no fourth value expect the
    // plain CREATE line.
    struct Case {
        const char* what;
        std::function<void(TTableSpec&)> change;
        QStringList expected; // the lines between the CREATE line and the first "/"
        QString createLine = "CREATE TABLE APP.T";
    };
    const QString id = TableColumnHead("ID"), name = TableColumnHead("NAME");
    // These index lines arrive with their indent and are copied as they stand, including the
    // DISABLE at the end. The builder adds only a comma, if another entry follows. The cases that
    // use them capture by reference, which is sound because the callbacks run inside this test.
    const QStringList idx = {"        TABLESPACE USERS", "        DISABLE"};
    const Case cases[] = {
        {"temporary",
         [](TTableSpec& s) { s.StorageLabel = kTemporaryLabel; s.StorageCreate = {"ON COMMIT PRESERVE ROWS"}; },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X',", "    CONSTRAINT PK_T PRIMARY KEY (ID)",
          ")", "ON COMMIT PRESERVE ROWS"},
         "CREATE GLOBAL TEMPORARY TABLE APP.T"},
        {"object table lists only NOT NULL or defaulted columns, without types",
         [](TTableSpec& s) {
             s.TypeSchema = "APP"; s.TypeName = "PERSON_T";
             // PLAIN is neither NOT NULL nor defaulted, so it must not appear. For the listed
             // columns the type's place stays empty: the padded head is followed directly by the
             // blank and the clause, which puts 30 blanks between ID and NOT NULL.
             s.Columns << TTableColumn{"PLAIN", "VARCHAR2", "5", false, {}, {}};
         },
         {"(", id + " NOT NULL,", name + " DEFAULT 'X',", "    CONSTRAINT PK_T PRIMARY KEY (ID)", ")"},
         "CREATE TABLE APP.T OF APP.PERSON_T"},
        {"object table without such columns or constraints",
         [](TTableSpec& s) {
             s.TypeSchema = "LIB"; s.TypeName = "PERSON_T";
             // With no column or constraint line left, the brackets must go too, because Oracle
             // rejects an empty pair. Storage then follows the CREATE line directly.
             s.Columns = {{"A", "NUMBER", {}, false, {}, {}}};
             s.Constraints.clear();
             s.StorageCreate = {"TABLESPACE USERS"};
         },
         {"TABLESPACE USERS"},
         "CREATE TABLE APP.T OF LIB.PERSON_T"},
        {"object table with only a unique key",
         [](TTableSpec& s) {
             s.TypeSchema = "APP"; s.TypeName = "PERSON_T";
             s.Columns = {{"A", "NUMBER", {}, false, {}, {}}};
             // One constraint is enough to bring the brackets back, and as the last entry it has
             // no comma.
             s.Constraints = {{"UQ_A", "UNIQUE", "(A)", "ENABLED", {}}};
         },
         {"(", "    CONSTRAINT UQ_A UNIQUE (A)", ")"},
         "CREATE TABLE APP.T OF APP.PERSON_T"},
        {"virtual column on 11g",
         [](TTableSpec& s) { s.Columns = {{"Y", "VIRTUAL", {}, false, "\"SAL\"*12", {}}}; s.Constraints.clear(); },
         {"(", TableColumnHead("Y") + "AS (\"SAL\"*12) VIRTUAL", ")"}},
        {"virtual column before 11g is written as typed",
         [](TTableSpec& s) {
             // The same column as in the case before, which 11g gets as AS (...) VIRTUAL. Below
             // 11g the word VIRTUAL is treated like any other type name and the expression like
             // any default.
             s.DBVer = 102000;
             s.Columns = {{"Y", "VIRTUAL", {}, false, "\"SAL\"*12", {}}};
             s.Constraints.clear();
         },
         {"(", TableColumnHead("Y") + "VIRTUAL DEFAULT \"SAL\"*12", ")"}},
        {"disabled keys without storage shown",
         [](TTableSpec& s) {
             // UsingIndex is off, so the builder itself turns the state DISABLED into DISABLE,
             // ahead of the comma. ENABLED writes nothing, as the foreign key shows.
             s.Constraints = {{"PK_T", "PRIMARY KEY", "(ID)", "DISABLED", {}},
                              {"UQ_N", "UNIQUE", "(NAME)", "DISABLED", {}},
                              {"CK", "CHECK", "(ID > 0)", "DISABLED", {}},
                              {"FK", "FOREIGN KEY", "(ID) REFERENCES APP.P (ID)", "ENABLED", {}}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X',",
          "    CONSTRAINT PK_T PRIMARY KEY (ID) DISABLE,", "    CONSTRAINT UQ_N UNIQUE (NAME) DISABLE,",
          "    CONSTRAINT CK CHECK (ID > 0) DISABLE,", "    CONSTRAINT FK FOREIGN KEY (ID) REFERENCES APP.P (ID)", ")"}},
        {"keys with USING INDEX, the comma after the index's last line",
         [&](TTableSpec& s) {
             s.UsingIndex = true;
             // For a key with USING INDEX the state is left to the index lines: PK_T is DISABLED,
             // yet DISABLE appears once, from idx. UQ_N has no index lines, so its comma follows
             // USING INDEX. The check has no index and still gets DISABLE from its own state.
             s.Constraints = {{"PK_T", "PRIMARY KEY", "(ID)", "DISABLED", idx},
                              {"UQ_N", "UNIQUE", "(NAME)", "ENABLED", {}},
                              {"CK", "CHECK", "(ID > 0)", "DISABLED", {}}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X',",
          "    CONSTRAINT PK_T PRIMARY KEY (ID) USING INDEX", "        TABLESPACE USERS", "        DISABLE,",
          "    CONSTRAINT UQ_N UNIQUE (NAME) USING INDEX,", "    CONSTRAINT CK CHECK (ID > 0) DISABLE", ")"}},
        {"an index-organized table's primary key never carries USING INDEX",
         [&](TTableSpec& s) {
             s.UsingIndex = true;
             s.StorageLabel = kIndexOrganizedLabel;
             // Both keys carry the same index lines, but in an index-organized table the primary
             // key is the table's own storage, so its lines are dropped. UQ_N is ENABLED and still
             // ends in DISABLE, because idx is copied without regard to the state.
             s.Constraints = {{"PK_T", "PRIMARY KEY", "(ID)", "ENABLED", idx}, {"UQ_N", "UNIQUE", "(NAME)", "ENABLED", idx}};
             s.StorageCreate = {"ORGANIZATION INDEX"};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X',", "    CONSTRAINT PK_T PRIMARY KEY (ID),",
          "    CONSTRAINT UQ_N UNIQUE (NAME) USING INDEX", "        TABLESPACE USERS", "        DISABLE", ")",
          "ORGANIZATION INDEX"}},
        {"a copy without CopyIndex has no constraint lines",
         [](TTableSpec& s) { s.Copy = true; s.Constraints << TTableConstraint{"CK", "CHECK", "(ID > 0)", "ENABLED", {}}; },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X'", ")"}},
        {"a copy with CopyIndex keeps only the primary key",
         [](TTableSpec& s) {
             // Copy alone drops even the primary key. CopyIndex brings that one back, and the
             // check added below must still stay out.
             s.Copy = true; s.CopyIndex = true;
             s.Constraints << TTableConstraint{"CK", "CHECK", "(ID > 0)", "ENABLED", {}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X',", "    CONSTRAINT PK_T PRIMARY KEY (ID)",
          ")"}},
        {"LOB storage, and a segment without storage attributes",
         [](TTableSpec& s) {
             s.LobClauses = true;
             s.Constraints.clear();
             // Empty values leave out their term. The two extent sizes are written in K, so 64
             // becomes INITIAL 64K, and the empty value after 2147483645 yields nothing between
             // MAXEXTENTS and FREELISTS. The second LOB has no storage values at all, so its whole
             // STORAGE line disappears along with CHUNK and PCTVERSION.
             s.Lobs = {{"NOTE", "SYS_LOB1$$", "USERS", "YES", "8192", "10", "NO", "YES", "64", "1024", "1", "2147483645",
                        {}, "1", "1", "DEFAULT", "SYS_IL1$$"},
                       {"Doc", "Doc seg", "LOBS", "NO", {}, {}, "CACHEREADS", "NO", {}, {}, {}, {}, {}, {}, {}, {}, "SYS_IL2$$"}};
             // The nested table's clause follows the last LOB clause.
             s.Nested = {{"ADDR", "ADDR_NT"}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X'", ")", "LOB (NOTE) STORE AS SYS_LOB1$$", "(",
          "    TABLESPACE USERS", "    ENABLE STORAGE IN ROW", "    CHUNK 8192", "    PCTVERSION 10", "    NOCACHE",
          "    LOGGING",
          "    STORAGE( INITIAL 64K NEXT 1024K MINEXTENTS 1 MAXEXTENTS 2147483645 FREELISTS 1 FREELIST GROUPS 1 "
          "BUFFER_POOL DEFAULT )",
          "    INDEX SYS_IL1$$", ")", "LOB (\"Doc\") STORE AS \"Doc seg\"", "(", "    TABLESPACE LOBS",
          "    DISABLE STORAGE IN ROW", "    CACHE READS", "    NOLOGGING", "    INDEX SYS_IL2$$", ")",
          "NESTED TABLE ADDR STORE AS ADDR_NT"}},
        {"LOB storage stays off the definition page's Compile, the nested table does not",
         [](TTableSpec& s) {
             s.Constraints.clear();
             // LobClauses keeps its default here, and that holds this segment back. Nested tables
             // do not depend on the flag.
             s.Lobs = {{"NOTE", "SYS_LOB1$$", "USERS", "YES", {}, {}, "NO", "YES", {}, {}, {}, {}, {}, {}, {}, {}, "I"}};
             s.Nested = {{"ADDR", "ADDR_NT"}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X'", ")", "NESTED TABLE ADDR STORE AS ADDR_NT"}},
        {"no LOB or nested clauses before 8.0",
         [](TTableSpec& s) {
             // LobClauses is on and both lists are filled, so the version alone must suppress the
             // clauses.
             s.DBVer = 73400;
             s.LobClauses = true;
             s.Constraints.clear();
             s.Lobs = {{"NOTE", "S", "USERS", "YES", {}, {}, "NO", "YES", {}, {}, {}, {}, {}, {}, {}, {}, "I"}};
             s.Nested = {{"ADDR", "ADDR_NT"}};
         },
         {"(", id + "NUMBER(10) NOT NULL,", name + "VARCHAR2(20) DEFAULT 'X'", ")"}},
    };
    for (const Case& c : cases) {
        TTableSpec s = Spec();
        // Without a comment the script is a single statement, so its first "/" is also its last
        // line, as the checks below assume.
        s.Comment.clear();
        c.change(s);
        const QStringList got = Create(s);
        // Taking first() of an empty list is not allowed in Qt, so an empty script has to stop the
        // test here.
        ASSERT_FALSE(got.isEmpty()) << c.what;
        EXPECT_EQ(got.first(), c.createLine) << c.what;
        // The count is the position of "/" less one for the CREATE line. In the temporary case "/"
        // stands at 7, so the six lines from 1 to 6 are compared.
        EXPECT_EQ(got.mid(1, got.indexOf("/") - 1), c.expected) << c.what;
        EXPECT_EQ(got.last(), "/") << c.what;
    }
}

TEST(TableSQL, CommentsAndNamesAreQuoted)
{
    TTableSpec s = Spec();
    s.Schema = "app";
    s.Name = "My Table";
    s.Comment = "it's";
    // The three columns cover an apostrophe, which SQL needs doubled, a lower-case name that must
    // be quoted, and an empty comment, which must give no statement.
    s.Columns = {{"A", "NUMBER", {}, false, {}, "O'Brien"}, {"b", "DATE", {}, false, {}, "日期"}, {"C", "DATE", {}, false, {}, {}}};
    s.Constraints = {{"pk", "PRIMARY KEY", "(A)", "ENABLED", {}}};
    const QStringList got = Create(s);
    EXPECT_EQ(got.first(), "CREATE TABLE \"app\".\"My Table\"");
    EXPECT_TRUE(got.contains("    CONSTRAINT \"pk\" PRIMARY KEY (A)"));
    // Everything after the first "/" is compared, so a stray statement for column C would fail
    // here.
    EXPECT_EQ(got.mid(got.indexOf("/") + 1),
              QStringList({"COMMENT ON TABLE \"app\".\"My Table\" IS 'it''s'", "/",
                           "COMMENT ON COLUMN \"app\".\"My Table\".A IS 'O''Brien'", "/",
                           "COMMENT ON COLUMN \"app\".\"My Table\".\"b\" IS '日期'", "/"}));
    // Script text without the owner: no prefix for the table nor for the type in its schema.
    s.Prefix.Script = true;
    // The type's schema equals the table's, so the prefix falls away from both names. Only the
    // first line is read, as the comments set above are still in the spec.
    s.Prefix.Owner = 2;
    s.TypeSchema = "app";
    s.TypeName = "T_TYPE";
    EXPECT_EQ(Create(s).first(), "CREATE TABLE \"My Table\" OF T_TYPE");
}

TEST(TableSQL, DropStatement)
{
    struct Case {
        // purge is a wish that the version can overrule: at 100000 it is written, at 90201 it is
        // dropped without an error while CASCADE CONSTRAINTS stays.
        bool cascade, purge;
        int dbVer;
        const char* expected;
    } cases[] = {
        {false, false, 110200, "DROP TABLE APP.T"},
        {true, false, 110200, "DROP TABLE APP.T CASCADE CONSTRAINTS"},
        {true, true, 100000, "DROP TABLE APP.T CASCADE CONSTRAINTS PURGE"},
        {false, true, 100000, "DROP TABLE APP.T PURGE"},
        {true, true, 90201, "DROP TABLE APP.T CASCADE CONSTRAINTS"}, // no recycle bin before 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableDropStatement("APP", "T", c.cascade, c.purge, c.dbVer), c.expected) << c.expected;
    // Always qualified, whatever the script option says.
    EXPECT_EQ(TableDropStatement("app", "My T", false, false, 110200), "DROP TABLE \"app\".\"My T\"");
}

TEST(TableSQL, ColumnChangesThatForceARebuild)
{
    // Each row holds the position its column was loaded from, 0 for a new one, and optionally true
    // for a rename. A row that is not at its loaded position needs a rebuild: in {2}, {3} the
    // first row came from position 2. Oracle adds a column at the end, so a single new row passes
    // only when it is last.
    struct Case {
        const char* what;
        QList<TColumnMove> rows;
        // The loaded count reveals a deletion at the end. Rows {1}, {2} are both in place, and
        // only the count of 3 shows that one is gone. The same holds for the empty list with a
        // count of 2.
        int loaded, dbVer;
        bool recreate;
    } cases[] = {
        {"unchanged", {{1}, {2}, {3}}, 3, 90201, false},
        {"one new column in the last row", {{1}, {2}, {3}, {0}}, 3, 90201, false},
        {"a new column between others", {{1}, {0}, {2}, {3}}, 3, 90201, true},
        {"two new columns", {{1}, {2}, {3}, {0}, {0}}, 3, 90201, true},
        {"moved", {{2}, {1}, {3}}, 3, 90201, true},
        {"the first deleted", {{2}, {3}}, 3, 90201, true},
        {"the last deleted", {{1}, {2}}, 3, 90201, true},
        {"the last deleted, a new one in its place", {{1}, {2}, {0}}, 3, 90201, true},
        {"renamed from 9.0.2", {{1}, {2, true}, {3}}, 3, 90002, false},
        {"renamed before 9.0.2", {{1}, {2, true}, {3}}, 3, 90001, true},
        {"every column deleted", {}, 2, 110200, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnsNeedRecreate(c.rows, c.loaded, c.dbVer), c.recreate) << c.what;
}

// APP.T as loaded: A VARCHAR2(10), C VARCHAR2(20) NOT NULL DEFAULT 'x' with comment "c", and
// the empty append row.
TTableAlterSpec AlterSpec()
{
    TTableAlterSpec s;
    s.Schema = "APP";
    s.Name = "T";
    s.DBVer = 100200;
    // DBVerEx is finer than DBVer: 9020002 and 9020003 both go with 90200 in the compression
    // cases. The two must be changed together to describe one server.
    s.DBVerEx = 10020000;
    const TTableColumn a{"A", "VARCHAR2", "10", false, {}, {}};
    const TTableColumn c{"C", "VARCHAR2", "20", true, "'x'", "c"};
    // Each entry has the loaded position, 0 for a new column, and two states, Saved and Now. A
    // column counts as unchanged while the two agree, so cases edit Now and leave Saved alone.
    s.Columns = {{1, a, a}, {2, c, c}, {0, {}, {}}};
    return s;
}

QStringList Alter(const TTableAlterSpec& s)
{
    QStringList lines;
    TableAlterSQL(s, lines);
    return lines;
}

TEST(TableAlterSQL, TheDocumentedExample)
{
    TTableAlterSpec s = AlterSpec();
    // Only the size differs, so MODIFY repeats the type with its size but neither the default nor
    // NOT NULL, which C already has.
    s.Columns[1].Now.Size = "40";
    s.Columns[0].Now.Name = "B";
    s.Comment = "new";
    // The flag is needed as well as the text, because an empty Comment can mean either untouched
    // or cleared. Cleared has to write IS ''.
    s.CommentChanged = true;
    EXPECT_EQ(Alter(s), QStringList({
                            "ALTER TABLE APP.T",
                            "MODIFY(C                              VARCHAR2(40))",
                            "/",
                            "ALTER TABLE APP.T RENAME COLUMN A TO B",
                            "/",
                            "COMMENT ON TABLE APP.T IS 'new'",
                            "/",
                        }));
    // Nothing changed: nothing at all.
    EXPECT_TRUE(Alter(AlterSpec()).isEmpty());
}

TEST(TableAlterSQL, ColumnClauses)
{
    struct Case {
        const char* what;
        std::function<void(TTableAlterSpec&)> change;
        QStringList expected;
    };
    // The padded names are spelled out here and not taken from TableColumnHead, so the ALTER
    // script's alignment is checked on its own. The bracket opened here is closed at the end of
    // each expected line.
    const QString addB = "ADD(B                              ";
    const QString modC = "MODIFY(C                              ";
    const Case cases[] = {
        {"a new column in the append row", [](TTableAlterSpec& s) { s.Columns[2].Now = {"B", "NUMBER", "5,2", true, "0", {}}; },
         {"ALTER TABLE APP.T", addB + "NUMBER(5,2) DEFAULT 0 NOT NULL)", "/"}},
        {"a new virtual column on 11g",
         [](TTableAlterSpec& s) {
             // ADD writes the expression as AS (...) without the word VIRTUAL that the CREATE
             // script puts after it.
             s.DBVer = 110200;
             s.Columns[2].Now = {"B", "VIRTUAL", {}, false, "A||'!'", {}};
         },
         {"ALTER TABLE APP.T", addB + "AS (A||'!'))", "/"}},
        {"a new virtual column before 11g is written as typed",
         [](TTableAlterSpec& s) { s.Columns[2].Now = {"B", "VIRTUAL", {}, false, "A||'!'", {}}; },
         {"ALTER TABLE APP.T", addB + "VIRTUAL DEFAULT A||'!')", "/"}},
        {"a cleared default and a nullable column",
         [](TTableAlterSpec& s) { s.Columns[1].Now.Default.clear(); s.Columns[1].Now.NotNull = false; },
         {"ALTER TABLE APP.T", modC + "VARCHAR2(20) DEFAULT NULL NULL)", "/"}},
        {"a new default, then NOT NULL",
         [](TTableAlterSpec& s) { s.Columns[0].Now.Default = "'y'"; s.Columns[0].Now.NotNull = true; },
         {"ALTER TABLE APP.T", "MODIFY(A                              VARCHAR2(10) DEFAULT 'y' NOT NULL)", "/"}},
        {"a type change keeps the default out",
         [](TTableAlterSpec& s) { s.Columns[1].Now.Type = "CHAR"; },
         {"ALTER TABLE APP.T", modC + "CHAR(20))", "/"}},
        {"a virtual column's new expression on 11g",
         [](TTableAlterSpec& s) {
             s.DBVer = 110200;
             // Both states become the virtual column first, so that the next line leaves the
             // expression as the only difference. With the old Saved state the case would also be
             // a type change from VARCHAR2.
             s.Columns[1].Saved = s.Columns[1].Now = {"C", "VIRTUAL", {}, false, "A||'1'", {}};
             s.Columns[1].Now.Default = "A||'2'";
         },
         {"ALTER TABLE APP.T", modC + "AS (A||'2'))", "/"}},
        {"a renamed and widened column: MODIFY under the old name, then the rename",
         [](TTableAlterSpec& s) { s.Columns[1].Now.Name = "D"; s.Columns[1].Now.Size = "30"; },
         {"ALTER TABLE APP.T", modC + "VARCHAR2(30))", "/", "ALTER TABLE APP.T RENAME COLUMN C TO D", "/"}},
        {"before 9.0.2 no rename is written",
         [](TTableAlterSpec& s) { s.DBVer = 90001; s.DBVerEx = 9000100; s.Columns[1].Now.Name = "D"; },
         {}},
        {"only a comment cell changed: no ALTER TABLE",
         [](TTableAlterSpec& s) { s.Columns[0].Now.Comment = "it's"; s.Columns[1].Now.Comment.clear(); },
         {"COMMENT ON COLUMN APP.T.A IS 'it''s'", "/", "COMMENT ON COLUMN APP.T.C IS ''", "/"}},
        {"a new column with a comment is commented after it is added",
         [](TTableAlterSpec& s) { s.Columns[2].Now = {"B", "DATE", {}, false, {}, "when"}; },
         {"ALTER TABLE APP.T", addB + "DATE)", "/", "COMMENT ON COLUMN APP.T.B IS 'when'", "/"}},
        {"a cleared table comment",
         [](TTableAlterSpec& s) { s.CommentChanged = true; },
         {"COMMENT ON TABLE APP.T IS ''", "/"}},
        {"names that need quotes, and one of 31 characters or more",
         [](TTableAlterSpec& s) {
             s.Schema = "app";
             s.Name = "my t";
             // A 31-character name fills the field and keeps one blank before the type. The rename
             // below goes from the saved name A to the quoted new one, after the ADD statement has
             // ended.
             s.Columns[2].Now = {QString(31, 'L'), "DATE", {}, false, {}, {}};
             s.Columns[0].Now.Name = "a b";
         },
         {"ALTER TABLE \"app\".\"my t\"", "ADD(" + QString(31, 'L') + " DATE)", "/",
          "ALTER TABLE \"app\".\"my t\" RENAME COLUMN A TO \"a b\"", "/"}},
        {"storage clauses and partition statements",
         [](TTableAlterSpec& s) {
             // These lines become part of the ALTER TABLE statement. The partition statements
             // bring their own "/" and come after it, and the table comment is last.
             s.StorageClauses = {"PCTFREE 20", "NOLOGGING"};
             s.PartitionStatements = {"ALTER TABLE APP.T MOVE PARTITION P1 TABLESPACE U2", "/"};
             s.Comment = "t";
             s.CommentChanged = true;
         },
         {"ALTER TABLE APP.T", "PCTFREE 20", "NOLOGGING", "/", "ALTER TABLE APP.T MOVE PARTITION P1 TABLESPACE U2", "/",
          "COMMENT ON TABLE APP.T IS 't'", "/"}},
        {"compression on from 9.2.0.3: the attribute, then the rows moved",
         [](TTableAlterSpec& s) {
             // The COMPRESS attribute affects only rows written later, so a MOVE has to rewrite
             // the existing ones. CompressOn sets the order: attribute then move when it is on,
             // move then attribute when it is left off, as in the next case.
             s.DBVer = 90200; s.DBVerEx = 9020003;
             s.StorageClauses = {"COMPRESS"}; s.CompressChanged = true; s.CompressOn = true;
         },
         {"ALTER TABLE APP.T", "COMPRESS", "/", "ALTER TABLE APP.T", "MOVE COMPRESS", "/"}},
        {"compression off: the rows moved first",
         [](TTableAlterSpec& s) { s.StorageClauses = {"NOCOMPRESS"}; s.CompressChanged = true; },
         {"ALTER TABLE APP.T", "MOVE NOCOMPRESS", "/", "ALTER TABLE APP.T", "NOCOMPRESS", "/"}},
        {"compression on 9.2.0.2: no move",
         [](TTableAlterSpec& s) {
             // DBVer is the same as in the case that does move the rows, so only DBVerEx can tell
             // the two servers apart.
             s.DBVer = 90200; s.DBVerEx = 9020002;
             s.StorageClauses = {"COMPRESS"}; s.CompressChanged = true; s.CompressOn = true;
         },
         {"ALTER TABLE APP.T", "COMPRESS", "/"}},
    };
    for (const Case& c : cases) {
        TTableAlterSpec s = AlterSpec();
        c.change(s);
        EXPECT_EQ(Alter(s), c.expected) << c.what;
    }
}

TEST(TableAlterSQL, TheCommentsFollowTheScriptPrefixRule)
{
    TTableAlterSpec s = AlterSpec();
    s.Prefix.Script = true;
    // With Owner 1 the prefix is left out here because the schema is the login user's own, which
    // gives T.C in the comment statement.
    s.Prefix.Owner = 1;
    s.Prefix.LoginUser = "APP";
    s.Columns[1].Now.Size = "30";
    s.Columns[1].Now.Comment = "d";
    // The ALTER statement always names the schema; the comment follows the rule.
    EXPECT_EQ(Alter(s), QStringList({"ALTER TABLE APP.T", "MODIFY(C                              VARCHAR2(30))", "/",
                                     "COMMENT ON COLUMN T.C IS 'd'", "/"}));
}

} // namespace
