// The statements of the sequence, cluster, database link, library and Java editors without a
// window: the load mappings, the CREATE, ALTER and DROP texts in a window and in script text under
// the script option Owner, and the checks that work on plain values.

#include "schema/zqclustersql.h"
#include "schema/zqdblinksql.h"
#include "schema/zqjavasql.h"
#include "schema/zqlibrarysql.h"
#include "schema/zqseqsql.h"

#include <gtest/gtest.h>

namespace {

// Same idea as in the other tests of script text: LoginUser SCOTT owns the objects below, so 0
// keeps the owner prefix and 1 to 3 drop it.
TPrefixRule SequenceScriptRule(int owner)
{
    TPrefixRule rule;
    rule.Script = true;
    rule.Owner = owner;
    rule.LoginUser = "SCOTT";
    return rule;
}

// 28 nines do not fit a 64-bit integer, which ends at 19 digits, so sequence values have to travel
// as text from the dictionary to the statement.
const QString kSequence28 = "9999999999999999999999999999";

TEST(SeqSQL, NoMinAndNoMaxByTheIncrement)
{
    // The sign of the increment decides which limits count as none. Going up, a minimum of 1 and a
    // maximum of all nines do; going down, the negative 28 nines and -1. A maximum of 1000 or -2
    // is a real limit. With an increment of 0 or one that is no number, neither box is set,
    // although the same maximum counts as none for an increment of 1.
    const struct {
        QString min, max, inc;
        bool noMin, noMax;
    } cases[] = {
        {"1", kSequence28, "1", true, true},
        {"1", "999999999999999999999999999", "1", true, true},
        {"1", "1000", "1", true, false},
        {"-" + kSequence28, "-1", "-1", true, true},
        {"-" + kSequence28, "-2", "-1", true, false},
        {"5", kSequence28, "0", false, false},
        {"5", kSequence28, "x", false, false},
    };
    for (const auto& c : cases) {
        // The blanks around 21 must be gone afterwards, as the number is later written into START
        // WITH. The "Y" is the order flag.
        const TSeqValues v = SeqFromDictionary(" 21 ", c.min, c.max, c.inc, "N", "Y", "0");
        EXPECT_EQ(v.NoMin, c.noMin) << c.min.toStdString() << " " << c.inc.toStdString();
        EXPECT_EQ(v.NoMax, c.noMax) << c.max.toStdString() << " " << c.inc.toStdString();
        EXPECT_EQ(v.LastNo, "21");
        EXPECT_EQ(v.Cache, "") << "a cache of 0 is no cache";
        EXPECT_TRUE(v.Order);
    }
}

TEST(SeqSQL, CreateAlterAndDrop)
{
    // An untouched spec must already give a complete statement, so this pins the defaults: step 1,
    // start 1, no limits, no cycle, a cache of 20. The blank after NOCYCLE and NOORDER is part of
    // the compared text.
    TSeqSpec s;
    s.Schema = "SCOTT";
    s.Name = "S";
    QStringList out;
    SeqCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE SEQUENCE SCOTT.S", "INCREMENT BY 1", "START WITH 1", "NOMAXVALUE", "NOMINVALUE",
                                "NOCYCLE ", "CACHE 20", "NOORDER ", "/"}));

    // 28 digits pass unchanged; an explicit maximum and minimum; script prefixes by the option.
    s.Now.LastNo = "1234567890123456789012345678";
    // The flag wins over the value: Max and Min are written when NoMax and NoMin are off.
    s.Now.NoMax = false;
    s.Now.Max = kSequence28;
    s.Now.NoMin = false;
    s.Now.Min = "-5";
    s.Now.Cache.clear();
    s.Now.Cycle = true;
    for (int owner = 0; owner < 4; ++owner) {
        s.Prefix = SequenceScriptRule(owner);
        out.clear();
        SeqCreateSQL(s, out);
        EXPECT_EQ(out, QStringList({owner == 0 ? "CREATE SEQUENCE SCOTT.S" : "CREATE SEQUENCE S", "INCREMENT BY 1",
                                    "START WITH 1234567890123456789012345678", "MAXVALUE " + kSequence28, "MINVALUE -5",
                                    "CYCLE ", "NOCACHE", "NOORDER ", "/"}))
            << owner;
    }

    // The ALTER writes the changed clauses only; never the start value.
    TSeqSpec a;
    // SeqAlterSQL compares Now with Loaded. LastNo differs here as well, but an ALTER SEQUENCE
    // cannot set the start value, so the increment alone is written.
    a.Schema = "SCOTT";
    a.Name = "S";
    a.Now.Inc = "5";
    a.Now.LastNo = "100";
    out.clear();
    SeqAlterSQL(a, out);
    EXPECT_EQ(out, QStringList({"ALTER SEQUENCE SCOTT.S", "INCREMENT BY 5", "/"}));
    // Copying Loaded back removes the earlier edits, so the next result comes from the single
    // change below.
    a.Now = a.Loaded;
    a.Now.NoMax = false; // unchecked without a new maximum: nothing
    out.clear();
    SeqAlterSQL(a, out);
    EXPECT_TRUE(out.isEmpty());
    a.Now.Cache.clear();
    a.Now.Order = true;
    // Changing the loaded side makes the untouched NoMin of Now a difference, as if the user had
    // just removed a minimum. Together with the emptied cache and the order flag this gives three
    // clauses in a fixed order.
    a.Loaded.NoMin = false;
    out.clear();
    SeqAlterSQL(a, out);
    EXPECT_EQ(out, QStringList({"ALTER SEQUENCE SCOTT.S", "NOMINVALUE", "NOCACHE", "ORDER ", "/"}));

    EXPECT_EQ(SeqDropStatement("SCOTT", "s"), "DROP SEQUENCE SCOTT.\"s\"");
    EXPECT_EQ(SeqCurrValSQL("SCOTT", "S"), "SELECT SCOTT.S.CURRVAL FROM DUAL");
    EXPECT_EQ(SeqNextValSQL("SCOTT", "S"), "SELECT SCOTT.S.NEXTVAL FROM DUAL");
    EXPECT_FALSE(SeqNeedsRecreate(false, false, false, false));
    EXPECT_TRUE(SeqNeedsRecreate(false, false, false, true));
    EXPECT_TRUE(SeqQuerySQL().startsWith("SELECT\tTO_CHAR(LAST_NUMBER), "));
}

TEST(ClusterSQL, QueriesByVersionAndStanding)
{
    EXPECT_TRUE(ClusterQueries(80000).Cluster.contains("FREELIST_GROUPS, BUFFER_POOL FROM ALL_CLUSTERS"));
    EXPECT_TRUE(ClusterQueries(70300).Cluster.contains("' ' BUFFER_POOL FROM"));
    // Before 9.0 the length comes from DATA_LENGTH, which counts bytes, so the literal 'B' fills
    // CHAR_USED to say so. Both forms return the same columns in the same places.
    EXPECT_TRUE(ClusterQueries(90000).Column.contains("DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM ALL_TAB_COLUMNS"));
    EXPECT_TRUE(ClusterQueries(80100).Column.contains("DATA_SCALE, DATA_LENGTH, 'B' CHAR_USED FROM"));
    EXPECT_EQ(ClusterTablesSQL(true), "SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM DBA_CLU_COLUMNS "
                                      "WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
    // The USER_ view has no owner column, so this form has no :OWNER and a caller may bind :NAME
    // alone.
    EXPECT_EQ(ClusterTablesSQL(false), "SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM USER_CLU_COLUMNS "
                                       "WHERE CLUSTER_NAME = :NAME");
}

TEST(ClusterSQL, KeyChecks)
{
    // Each key is name, type and length, and Col points at the first bad one as 0, 1 or 2. An
    // entirely empty row is skipped, which lets the first case pass. Row -1 means that no key was
    // given at all. A type without a name is an error in its own row.
    const struct {
        QList<TClusterKey> keys;
        int row, col;
        QString message;
    } cases[] = {
        {{{"DEPTNO", "NUMBER", ""}, {"", "", ""}}, 0, 0, ""},
        {{{"", "", ""}}, -1, 0, "请指定一个以上的聚簇KEY列名。"},
        {{{"A", "NUMBER", "2"}, {"", "DATE", ""}}, 1, 0, "请指定列的名称。"},
        {{{"A", "", ""}}, 0, 1, "请指定列类型。"},
        {{{"A", "VARCHAR2", ""}}, 0, 2, "请指定列长度。"},
        {{{"A", "RAW", ""}}, 0, 2, "请指定列长度。"},
    };
    for (const auto& c : cases) {
        const TClusterKeyCheck check = CheckClusterKeys(c.keys);
        EXPECT_EQ(check.Message, c.message);
        // Row and Col are compared just for failures; a passing check is judged by its empty
        // message.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(check.Row, c.row);
            EXPECT_EQ(check.Col, c.col);
        }
    }
    // Allowing a length is not the same as needing one: NUMBER passes the check above with an
    // empty length, VARCHAR2 and RAW do not.
    EXPECT_TRUE(ClusterTypeHasLength("FLOAT"));
    EXPECT_FALSE(ClusterTypeHasLength("DATE"));
}

TEST(ClusterSQL, CreateAlterAndDelete)
{
    TClusterSpec s;
    s.Schema = "SCOTT";
    s.Name = "C";
    // The empty second row must leave no trace, neither a line nor a comma after the last real
    // column.
    s.Keys = {{"DEPTNO", "NUMBER", "2"}, {"", "", ""}};
    s.Size = "512";
    s.SizeUnit = "B";
    s.StorageCreate = {"TABLESPACE USERS"};
    QStringList out;
    ClusterCreateSQL(s, out);
    // The type starts 31 columns after the name's first character: DEPTNO takes 6, so 25 blanks
    // follow. A unit of B adds no letter to SIZE, while KB adds K and MB adds M.
    EXPECT_EQ(out, QStringList({"CREATE CLUSTER SCOTT.C", "(", "    DEPTNO" + QString(25, ' ') + "NUMBER(2)", ")", "INDEX",
                                "SIZE 512", "TABLESPACE USERS", "NOCACHE", "/"}));

    // A hash cluster: HASH IS as typed; KB and MB; a wide name pads by display width; no CACHE in
    // script text without the option.
    s.Keys = {{"部门", "NUMBER", ""}, {"ID", "VARCHAR2", "10"}};
    // Hash replaces the INDEX line with HASHKEYS. In the result the quoted Chinese name is 2
    // quotes plus 2 characters of double width, 6 columns and thus 25 blanks, while ID takes 2 and
    // gets 29. Counting characters instead would shift the type column.
    s.Hash = true;
    s.HashKeys = "100";
    s.HashIs = "MOD(ID,100)";
    s.SizeUnit = "KB";
    s.StorageCreate.clear();
    // Leaves out the cache line altogether; false does not mean NOCACHE.
    s.WriteCache = false;
    s.Prefix = SequenceScriptRule(1);
    out.clear();
    ClusterCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE CLUSTER C", "(", "    \"部门\"" + QString(25, ' ') + "NUMBER,",
                                "    ID" + QString(29, ' ') + "VARCHAR2(10)", ")", "HASHKEYS 100 HASH IS MOD(ID,100)",
                                "SIZE 512K", "/"}));

    TClusterSpec a;
    a.Schema = "SCOTT";
    a.Name = "C";
    a.Cache = true;
    a.CacheChanged = true;
    out.clear();
    ClusterAlterSQL(a, out);
    EXPECT_EQ(out, QStringList({"ALTER CLUSTER SCOTT.C", "CACHE", "/"}));
    // Cache itself stays true, so the missing CACHE line in the next result shows that the change
    // flag decides and not the value.
    a.CacheChanged = false;
    a.Size = "1";
    a.SizeUnit = "MB";
    a.SizeChanged = true;
    out.clear();
    ClusterAlterSQL(a, out);
    EXPECT_EQ(out, QStringList({"ALTER CLUSTER SCOTT.C", "SIZE 1M", "/"}));

    // CASCADE CONSTRAINTS belongs to INCLUDING TABLES, so asking for it alone, as here, has no
    // effect.
    EXPECT_EQ(ClusterDeleteStatement("SCOTT", "C", false, true), "DROP CLUSTER SCOTT.C");
    EXPECT_EQ(ClusterDeleteStatement("SCOTT", "C", true, false), "DROP CLUSTER SCOTT.C INCLUDING TABLES");
    EXPECT_EQ(ClusterDeleteStatement("SCOTT", "C", true, true), "DROP CLUSTER SCOTT.C INCLUDING TABLES CASCADE CONSTRAINTS");

    TClusterChange none;
    EXPECT_FALSE(ClusterNeedsRecreate(none));
    // Sets each reason alone on a fresh TClusterChange, so one that is ignored shows up by itself.
    // A new flag must be added to this list.
    for (bool TClusterChange::*flag : {&TClusterChange::IsNew, &TClusterChange::TextMode, &TClusterChange::SourcePage,
                                       &TClusterChange::StorageIsCreate, &TClusterChange::TypeChanged,
                                       &TClusterChange::HashChanged, &TClusterChange::KeysChanged}) {
        TClusterChange c;
        c.*flag = true;
        EXPECT_TRUE(ClusterNeedsRecreate(c));
    }
}

TEST(DBLinkSQL, CreateWithThePasswordQuotedOrAPlaceholder)
{
    TDBLinkSpec s;
    s.Name = "REMOTE.EXAMPLE";
    s.User = "SCOTT";
    // The blank and the capital letter need the double quotes: without them the password would end
    // at the blank. CONNECT TO and IDENTIFIED BY share one list entry, joined by a line break.
    s.Password = "tiger Pw";
    s.Using = "orcl";
    QStringList out;
    DBLinkCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE DATABASE LINK REMOTE.EXAMPLE", "CONNECT TO SCOTT\r\nIDENTIFIED BY \"tiger Pw\"",
                                "USING 'orcl'", "/"}));

    // Unknown password: the placeholder that fails where the password belongs.
    s.Password = QString(10, ' ');
    s.Public = true;
    out.clear();
    DBLinkCreateSQL(s, out);
    EXPECT_EQ(out[0], "CREATE PUBLIC DATABASE LINK REMOTE.EXAMPLE");
    EXPECT_EQ(out[1], "CONNECT TO SCOTT\r\nIDENTIFIED BY " + kDBLinkPasswordPlaceholder + " " + kDBLinkPasswordComment);
    // The entry is split first because the check goes through single lines, and the clause it
    // looks for is on the second.
    EXPECT_TRUE(DBLinkScriptLacksPassword(out[1].split("\r\n")));

    // CURRENT_USER has no password; no user, no CONNECT TO; no connect string, no USING.
    s.User = " CURRENT_USER ";
    out.clear();
    DBLinkCreateSQL(s, out);
    EXPECT_EQ(out[1], "CONNECT TO CURRENT_USER");
    s.User.clear();
    s.Using = "it's";
    out.clear();
    DBLinkCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE PUBLIC DATABASE LINK REMOTE.EXAMPLE", "USING 'it''s'", "/"}));
    s.Using.clear();
    out.clear();
    DBLinkCreateSQL(s, out);
    // What remains is the CREATE line and the closing "/".
    EXPECT_EQ(out.size(), 2);
}

TEST(DBLinkSQL, DropTestOwnershipAndScriptChecks)
{
    // The owner is never written before a link's name: dots belong to the name itself, so
    // SCOTT.R.EXAMPLE would be read as another link. PUBLIC as owner becomes the keyword instead.
    EXPECT_EQ(DBLinkDropStatement("SCOTT", "R.EXAMPLE"), "DROP DATABASE LINK R.EXAMPLE");
    EXPECT_EQ(DBLinkDropStatement("PUBLIC", "r"), "DROP PUBLIC DATABASE LINK \"r\"");
    // Each part between dots is quoted on its own; one pair of quotes around the whole would make
    // a single name with a dot in it.
    EXPECT_EQ(DBLinkTestSQL("remote.Example"), "SELECT COUNT(*) FROM DUAL@\"remote\".\"Example\"");
    // The owner is trimmed but compared with its case. A public link counts as owned by whoever is
    // logged in.
    EXPECT_TRUE(DBLinkOwnedBy(" SCOTT ", "SCOTT"));
    EXPECT_TRUE(DBLinkOwnedBy("PUBLIC", "SCOTT"));
    EXPECT_FALSE(DBLinkOwnedBy("public", "SCOTT"));
    EXPECT_FALSE(DBLinkOwnedBy("HR", "SCOTT"));
    // The password is written between double quotes, so a double quote inside it cannot be
    // expressed, while an apostrophe has no special meaning there.
    EXPECT_TRUE(DBLinkPasswordWritable("a'b"));
    EXPECT_FALSE(DBLinkPasswordWritable("a\"b"));
    // A line that ends after IDENTIFIED BY, trailing blanks aside, has no password; any word after
    // it is taken as one.
    EXPECT_TRUE(DBLinkScriptLacksPassword({"CREATE DATABASE LINK R CONNECT TO S", "  IDENTIFIED BY   "}));
    EXPECT_FALSE(DBLinkScriptLacksPassword({"CONNECT TO S IDENTIFIED BY pw"}));
    EXPECT_FALSE(DBLinkScriptLacksPassword({"identified by"})) << "the exact case only";
    EXPECT_EQ(DBLinkQuerySQL(true), "SELECT USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = :OWNER AND DB_LINK = :NAME");
}

TEST(LibraryAndJavaSQL, Statements)
{
    QStringList out;
    // The empty rule stands for a statement run from a window, which keeps the owner.
    LibraryCreateSQL("SCOTT", "LIB1", "/u01/lib/ext.so", false, {}, out);
    EXPECT_EQ(out, QStringList({"CREATE LIBRARY SCOTT.LIB1", "AS '/u01/lib/ext.so'", "/"}));
    out.clear();
    // The script rule drops the owner but not the quotes around the mixed-case name. The path is a
    // string literal, so its apostrophe is doubled.
    LibraryCreateSQL("SCOTT", "Lib1", "/u01/o'brien.so", true, SequenceScriptRule(1), out);
    EXPECT_EQ(out, QStringList({"CREATE OR REPLACE LIBRARY \"Lib1\"", "AS '/u01/o''brien.so'", "/"}));
    EXPECT_EQ(LibraryDropStatement("SCOTT", "Lib1"), "DROP LIBRARY SCOTT.\"Lib1\"");

    // The class statement does not use Name: the server takes the class's name from the class
    // file, and the schema goes into a SCHEMA clause of its own.
    TJavaSpec j;
    j.Schema = "SCOTT";
    j.Name = "Hello";
    j.Compile = true;
    j.Directory = "JDIR";
    j.FileName = "Hello.class";
    out.clear();
    JavaClassCreateSQL(j, out);
    EXPECT_EQ(out, QStringList({"CREATE AND COMPILE JAVA CLASS SCHEMA SCOTT", "USING BFILE (JDIR, 'Hello.class')", "/"}));
    // Without a schema the clause disappears but the blank before it stays, so the compared line
    // ends in a blank.
    j.Schema.clear();
    j.Compile = false;
    j.Replace = true;
    j.FileName = "it's.class";
    out.clear();
    JavaClassCreateSQL(j, out);
    EXPECT_EQ(out, QStringList({"CREATE OR REPLACE JAVA CLASS ", "USING BFILE (JDIR, 'it''s.class')", "/"}));

    j.Schema = "SCOTT";
    j.Replace = false;
    out.clear();
    // A resource has no name in its file, so here Name is written after NAMED, quoted to keep its
    // case.
    JavaResourceCreateSQL(j, out);
    EXPECT_EQ(out[0], "CREATE JAVA RESOURCE NAMED SCOTT.\"Hello\"");
    j.Replace = true;
    j.Prefix = SequenceScriptRule(1);
    out.clear();
    JavaResourceCreateSQL(j, out);
    EXPECT_EQ(out[0], "CREATE OR REPLACE JAVA RESOURCE NAMED \"Hello\"");
    // Both the slash and the small letter make this name need quotes, as Java names with a package
    // path do.
    EXPECT_EQ(JavaDropStatement(kJavaClassType, "SCOTT", "a/B"), "DROP JAVA CLASS SCOTT.\"a/B\"");
}

} // namespace
