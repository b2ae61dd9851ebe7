// The table editor's compile script without a window: the re-create in its order as golden text,
// the forms by page and flags, the copy-back lists, the holding name and the input rules.

#include "tables/zqtablerebuild.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// SCOTT.EMP with a renamed, a dropped and an added column, an index, a trigger, a foreign key of
// another table that points at it, and two privileges.
TTableCompileInput Rebuild()
{
    // Each call builds a fresh value, so a test can change its own copy without touching what
    // another test, or a second call in the same test, sees.
    TTableCompileInput in;
    in.Schema = "SCOTT";
    in.Name = "EMP";
    in.Recreate = true;
    in.Copy = true;
    in.Cascade = true;
    in.PurgeTable = true;
    in.DBVer = 102000;
    in.HoldingName = "EMP_1231235958";
    in.Body = {"CREATE TABLE SCOTT.EMP", "(", "    ID NUMBER,", "    FULL_NAME VARCHAR2(10),", "    NOTE CLOB", ")", "/"};
    // The scripts arrive as CRLF text that ends in its own "/" line. The compile script splits
    // them into single lines, adds no empty line for the last break, and keeps the order of this
    // list.
    in.Dependants = {{46, "SCOTT", "EMP_IX", "CREATE INDEX SCOTT.EMP_IX ON SCOTT.EMP (FULL_NAME)\r\n/\r\n"},
                     {57, "SCOTT", "EMP_BIU", "CREATE OR REPLACE TRIGGER SCOTT.EMP_BIU\r\nBEGIN NULL; END;\r\n/\r\n"},
                     {66, "HR", "FK_EMP", "ALTER TABLE HR.JOBS ADD CONSTRAINT FK_EMP FOREIGN KEY (ID) REFERENCES "
                                          "SCOTT.EMP (ID)\r\n/\r\n"}};
    // The privilege names are at most ten characters: "SELECT" is padded with blanks and has to be
    // trimmed, "QUERY REWR" has to be completed to QUERY REWRITE and "ON COMMIT" to ON COMMIT
    // REFRESH. The third field adds WITH GRANT OPTION.
    in.Privileges = {{"HR", "SELECT    ", true}, {"Sales", "QUERY REWR", false}, {"PUBLIC", "ON COMMIT", false}};
    // The numbers tie the two lists together. Grid's FULL_NAME carries 2, which Stored knows as
    // NAME, so it is a rename. NOTE carries 0 and is new, nothing in Grid carries 3, so OLD is
    // dropped, and the entry with an empty name is ignored.
    in.Stored = {{"ID", 1}, {"NAME", 2}, {"OLD", 3}};
    in.Grid = {{"ID", 1}, {"FULL_NAME", 2}, {"NOTE", 0}, {"", 0}};
    return in;
}

// The tail that every re-create in these tests ends with: dependants first, in list order, then
// the grants. "Sales" is quoted because Oracle would fold the bare name to upper case.
const QStringList kRebuildCarried{"CREATE INDEX SCOTT.EMP_IX ON SCOTT.EMP (FULL_NAME)",
                           "/",
                           "CREATE OR REPLACE TRIGGER SCOTT.EMP_BIU",
                           "BEGIN NULL; END;",
                           "/",
                           "ALTER TABLE HR.JOBS ADD CONSTRAINT FK_EMP FOREIGN KEY (ID) REFERENCES SCOTT.EMP (ID)",
                           "/",
                           "GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION",
                           "/",
                           "GRANT QUERY REWRITE ON SCOTT.EMP TO \"Sales\"",
                           "/",
                           "GRANT ON COMMIT REFRESH ON SCOTT.EMP TO PUBLIC",
                           "/"};

// The order protects the rows. They must be in the holding table before the drop, and the new
// table must exist before they can be copied back. The index, trigger and foreign key follow once
// the rows are in, so the trigger does not fire for the copied rows.
TEST(TableCompile, TheRecreateInItsOrder)
{
    const TTableCompileScript s = TableCompileScript(Rebuild());
    const QStringList head{"CREATE TABLE SCOTT.EMP_1231235958",
                           "  AS SELECT * FROM SCOTT.EMP",
                           "/",
                           "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE",
                           "/"};
    // The two column lists pair up by position, so FULL_NAME must stand where NAME stands in the
    // SELECT.
    const QStringList copyBack{"INSERT INTO SCOTT.EMP", "  (ID, FULL_NAME)",
                               "  SELECT ID, NAME FROM SCOTT.EMP_1231235958", "/", "COMMIT", "/"};
    EXPECT_EQ(s.Script, head + Rebuild().Body + copyBack + kRebuildCarried)
        << "a renamed column comes from its old name, a dropped one stays out, an added one takes its default";
    // The tail is also returned on its own, line for line the same as at the end of Script.
    EXPECT_EQ(s.Carried, kRebuildCarried);
}

TEST(TableCompile, FormsByPageAndFlags)
{
    // Without copy: no holding table and no copy back; a table without index or trigger drops
    // without CASCADE CONSTRAINTS; no PURGE on 9i.
    TTableCompileInput plain = Rebuild();
    // PurgeTable and HoldingName stay set from the fixture, so the missing PURGE comes from the
    // version alone and the missing holding table from Copy alone.
    plain.Copy = false;
    plain.Cascade = false;
    plain.DBVer = 90201;
    EXPECT_EQ(TableCompileScript(plain).Script,
              QStringList({"DROP TABLE SCOTT.EMP", "/"}) + plain.Body + kRebuildCarried);

    // A LONG column: the rows are lost, what belongs to the table comes back.
    TTableCompileInput longTable = Rebuild();
    // Copy is still true here, and Long overrides it: Oracle refuses a LONG column in CREATE TABLE
    // AS SELECT, so a holding table could not be filled this way.
    longTable.Long = true;
    EXPECT_EQ(TableCompileScript(longTable).Script,
              QStringList({"DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE", "/"}) + longTable.Body + kRebuildCarried);

    // The source page: the typed text after the copy and the drop, no copy back.
    TTableCompileInput source = Rebuild();
    // Grid and Stored still describe a possible copy back, so it is the page alone that suppresses
    // it.
    source.Page = tpSource;
    source.Body = {"CREATE TABLE SCOTT.EMP (ID NUMBER)", "/"};
    const QStringList sourceScript = TableCompileScript(source).Script;
    // Five lines for the copy and the drop plus the two lines of Body make seven, so whatever
    // follows index 6 must be the carried tail.
    EXPECT_EQ(sourceScript.mid(0, 7), QStringList({"CREATE TABLE SCOTT.EMP_1231235958", "  AS SELECT * FROM SCOTT.EMP",
                                                   "/", "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE", "/",
                                                   "CREATE TABLE SCOTT.EMP (ID NUMBER)", "/"}));
    EXPECT_EQ(sourceScript.mid(7), kRebuildCarried);

    // The storage page copies back like the define page.
    TTableCompileInput storage = Rebuild();
    storage.Page = tpStorage;
    EXPECT_EQ(TableCompileScript(storage).Script, TableCompileScript(Rebuild()).Script);

    // Every column new or dropped: nothing to copy back.
    TTableCompileInput allNew = Rebuild();
    // Copy is still on, but no named column has a stored number. An INSERT with an empty column
    // list would not be valid SQL, so the statement is left out altogether.
    allNew.Grid = {{"A", 0}, {"", 0}};
    EXPECT_TRUE(TableCompileScript(allNew).Script.filter("INSERT INTO").isEmpty());

    // A new table and an ALTER: the page's statements alone.
    TTableCompileInput created = Rebuild();
    // Recreate and Copy stay true, so this also shows that IsNew wins over both: no drop, no
    // holding table, no grants.
    created.IsNew = true;
    EXPECT_EQ(TableCompileScript(created).Script, created.Body);
    EXPECT_TRUE(TableCompileScript(created).Carried.isEmpty());
    TTableCompileInput altered = Rebuild();
    altered.Recreate = false;
    altered.Body = {"ALTER TABLE SCOTT.EMP RENAME COLUMN NAME TO FULL_NAME", "/"};
    EXPECT_EQ(TableCompileScript(altered).Script, altered.Body);
    // An empty Body gives an empty script and not a lone "/", which would run the previous
    // statement again in SQL*Plus.
    altered.Body.clear();
    EXPECT_TRUE(TableCompileScript(altered).Script.isEmpty()) << "no change";

    // Lower-case names are quoted everywhere.
    TTableCompileInput mixed = Rebuild();
    mixed.Schema = "Dev";
    mixed.Name = "Emp";
    mixed.HoldingName = "Emp_1231235958";
    mixed.Stored = {{"id", 1}};
    mixed.Grid = {{"id", 1}};
    const QStringList script = TableCompileScript(mixed).Script;
    EXPECT_EQ(script.mid(0, 4), QStringList({"CREATE TABLE \"Dev\".\"Emp_1231235958\"",
                                             "  AS SELECT * FROM \"Dev\".\"Emp\"", "/",
                                             "DROP TABLE \"Dev\".\"Emp\" CASCADE CONSTRAINTS PURGE"}));
    EXPECT_TRUE(script.contains("  SELECT \"id\" FROM \"Dev\".\"Emp_1231235958\""));
    EXPECT_TRUE(script.contains("GRANT SELECT ON \"Dev\".\"Emp\" TO HR WITH GRANT OPTION"));
}

TEST(TableCompile, UnscriptedDependantsAreNamed)
{
    QList<TCarriedObject> dependants = Rebuild().Dependants;
    EXPECT_TRUE(UnscriptedObjects(dependants).isEmpty());
    // A script that holds only a line break counts as missing just like an empty one. The index
    // keeps its text and is therefore not listed.
    dependants[1].Script = "\r\n";
    dependants[2].Script.clear();
    dependants[2].Owner = "hr";
    // The kind number supplies the leading word, 57 giving TRIGGER and 66 giving CONSTRAINT. Owner
    // and name are quoted separately, so only "hr" gets quotes.
    EXPECT_EQ(UnscriptedObjects(dependants), QStringList({"TRIGGER SCOTT.EMP_BIU", "CONSTRAINT \"hr\".FK_EMP"}));
}

TEST(TableCompile, TheHoldingName)
{
    // A fixed time makes the suffix predictable. The underscore and ten digits take 11 of the 30
    // bytes, which leaves 19 for the table's name: "A_VERY_LONG_TABLE_N" is exactly that long.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The byte count is passed in as a function, so the cut follows the database's character set
    // and not the length of the QString.
    auto ascii = [](const QString& s) { return NameBytes(s, "WE8MSWIN1252"); };
    EXPECT_EQ(HoldingTableName("EMP", now, ascii), "EMP_0304050607") << "month, day, hour, minute, second";
    EXPECT_EQ(HoldingTableName("A_VERY_LONG_TABLE_NAME_OF_30_CH", now, ascii), "A_VERY_LONG_TABLE_N_0304050607");
    EXPECT_EQ(HoldingTableName("A_VERY_LONG_TABLE_NAME_OF_30_CH", now, ascii).size(), 30);

    // Chinese names fit in bytes of the database's character set.
    const QString name = QString::fromUtf8("员工记录表的历史数据");
    auto utf8 = [](const QString& s) { return NameBytes(s, "AL32UTF8"); };
    auto gbk = [](const QString& s) { return NameBytes(s, "ZHS16GBK"); };
    // Of the 19 free bytes, six characters at three bytes use 18. At four bytes each only four
    // fit, using 16, because a fifth would need 20.
    EXPECT_EQ(HoldingTableName(name, now, utf8), QString::fromUtf8("员工记录表的_0304050607")) << "6 x 3 + 11 bytes";
    EXPECT_EQ(HoldingTableName(name, now, gbk), QString::fromUtf8("员工记录_0304050607"))
        << "an unknown multi-byte width counts four";
    EXPECT_LE(NameBytes(HoldingTableName(name, now, utf8), "AL32UTF8"), 30);

    // The same character can differ between the two Unicode sets: the emoji takes four bytes in
    // AL32UTF8, but six in UTF8, where each half of its surrogate pair takes three. Sets with no
    // known width count four bytes for a Chinese character, which may shorten a name more than
    // needed but does not let it grow too long.
    struct Case {
        const char* text;
        const char* charset;
        int bytes;
    } cases[] = {
        {"EMP", "AL32UTF8", 3},     {"员工", "AL32UTF8", 6},     {"员工", "UTF8", 6},      {"é", "UTF8", 2},
        {"😀", "AL32UTF8", 4},       {"😀", "UTF8", 6},            {"é", "WE8ISO8859P1", 1}, {"员工", "ZHS16GBK", 8},
        {"员工", "ZHS32GB18030", 8}, {"员工", "SOMETHING", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameBytes(QString::fromUtf8(c.text), c.charset), c.bytes) << c.text << " " << c.charset;
    // A character of two UTF-16 units is never cut in half.
    const QString emoji = QString::fromUtf8("ABCDEFGHIJKLMNOPQR😀");
    // Eighteen letters leave one free byte, where half of the pair might seem to fit. The emoji is
    // dropped whole instead.
    EXPECT_EQ(HoldingTableName(emoji, now, ascii), "ABCDEFGHIJKLMNOPQR_0304050607");
}

TEST(TableCompile, DefaultQuotingFollowsTheNumberFormat)
{
    // A default-constructed QLocale holds the current default. That default is shared by the whole
    // process, so it is put back at the end to keep the other tests independent of this one.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With a decimal comma, "12,5" is a number and "12.5" is text. "1.000" needs quotes too, so
    // group separators are not accepted. Text already in quotes and an empty value are left alone,
    // and blanks around a number do no harm.
    struct Case {
        const char* value;
        bool quote;
    } german[] = {{"abc", true}, {"12,5", false}, {"12.5", true}, {"'x'", false}, {"", false},
                  {"SYSDATE", true}, {"-3", false}, {" 7 ", false}, {"1.000", true}};
    for (const Case& c : german)
        EXPECT_EQ(DefaultNeedsQuote(c.value), c.quote) << c.value;
    QLocale::setDefault(QLocale::c());
    EXPECT_FALSE(DefaultNeedsQuote("12.5"));
    EXPECT_TRUE(DefaultNeedsQuote("12,5"));
    EXPECT_FALSE(DefaultNeedsQuote("1E5"));
    QLocale::setDefault(saved);
}

TEST(TableCompile, ColumnChecks)
{
    // The cells start with name, type and length, which are cells 0, 1 and 2 of the result. A row
    // counts as used once a cell holds more than blanks: "1" in the fourth cell makes the name
    // mandatory, while " " there does not. Row -1 means that no used row was found.
    struct Case {
        QList<TColumnCells> rows;
        int row, cell;
        const char* message;
    } cases[] = {
        {{{"ID", "NUMBER", "", "", ""}, {"", "", "", "", ""}}, 0, 0, ""},
        {{{"ID", "NUMBER", "", "", ""}, {"", "", "", "1", ""}}, 1, 0, "请指定列的名称。"},
        {{{"", "", "", "", "0"}}, 0, 0, "请指定列的名称。"},
        {{{"ID", "", "", "", ""}}, 0, 1, "请指定列类型。"},
        {{{"A", "CHAR", "", "", ""}, {"B", "VARCHAR2", " ", "", ""}}, 1, 2, "请指定列长度。"},
        {{{"A", "NVARCHAR2", "", "", ""}}, 0, 2, "请指定列长度。"},
        {{{"A", "RAW", "", "", ""}}, 0, 2, "请指定列长度。"},
        {{{"A", "varchar2", "", "", ""}}, 0, 0, ""}, // compared case-sensitively
        {{{"", "", "", " ", ""}}, -1, 0, "请指定一个以上的项目列。"},
        {{}, -1, 0, "请指定一个以上的项目列。"},
    };
    for (const Case& c : cases) {
        // Row and Cell are compared only when there is a message, so their values after a
        // successful check are left open.
        const TColumnCheck check = CheckColumns(c.rows);
        EXPECT_EQ(check.Message, QString::fromUtf8(c.message));
        if (!check.Message.isEmpty()) {
            EXPECT_EQ(check.Row, c.row) << c.message;
            EXPECT_EQ(check.Cell, c.cell) << c.message;
        }
    }
    // Having a length is wider than needing one: NUMBER is in this list, yet the first case above
    // accepts it with an empty length.
    for (const char* type : {"CHAR", "FLOAT", "NCHAR", "NUMBER", "NVARCHAR2", "RAW", "VARCHAR2"})
        EXPECT_TRUE(TypeHasLength(type)) << type;
    for (const char* type : {"DATE", "CLOB", "number", "TIMESTAMP", ""})
        EXPECT_FALSE(TypeHasLength(type)) << type;
}

} // namespace
