// The generator's rule model against the test dictionary: the column query of each server
// generation, sizes and flags, keys, the union of unique columns, the foreign key that selects
// master mode, the default rule of each kind of column and what the rule editor makes of a rule.

#include "app/zqdictquery.h"
#include "app/zqsession.h"
#include "datamove/zqdatagen.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// Fixture with two schemas in the test dictionary and a logged-on session. The tests pass its
// query function to LoadColumns, so the model is built from dictionary answers, and they change
// the returned table rather than the dictionary.
class DataGenModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SALES holds the master table and SCOTT the child. The columns of ORDERS differ on
        // purpose: attributes set after the table turn CODE into character length, TOTAL into a
        // virtual column and SYS_HIDDEN into a hidden one. Changing a column here shifts the
        // lists, sizes and default rules that the tests below expect.
        server.Dictionary()
            .User("SALES")
            .Table("CUSTOMERS", "CUST_ID NUMBER(6) NOT NULL, REGION VARCHAR2(4) NOT NULL, NAME VARCHAR2(30)")
            .PrimaryKey("PK_CUST", "CUSTOMERS", {"CUST_ID", "REGION"})
            .User("SCOTT")
            .Table("ORDERS", "ORDER_ID NUMBER(8) NOT NULL, CUST_ID NUMBER(6) NOT NULL, REGION VARCHAR2(4) NOT NULL, "
                             "CODE VARCHAR2(10) NOT NULL, NOTE VARCHAR2(20), AMOUNT NUMBER(10,2) NOT NULL, QTY NUMBER, "
                             "RATE FLOAT(126) NOT NULL, ORDERED DATE NOT NULL, SHIPPED TIMESTAMP(6), FLAG CHAR(1) NOT NULL, "
                             "PIC BLOB NOT NULL, SERIAL NUMBER(5) NOT NULL, TOTAL NUMBER, SYS_HIDDEN NUMBER, "
                             "LABEL NVARCHAR2(8), MARK CHAR(2)")
            .ColumnAttr("ORDERS", "CODE", "CHAR_USED", "C")
            .ColumnAttr("ORDERS", "FLAG", "DATA_DEFAULT", "'N'\n")
            .ColumnAttr("ORDERS", "TOTAL", "VIRTUAL_COLUMN", "YES")
            .ColumnAttr("ORDERS", "TOTAL", "DATA_DEFAULT", "\"AMOUNT\"*2")
            .ColumnAttr("ORDERS", "SYS_HIDDEN", "HIDDEN_COLUMN", "YES")
            .PrimaryKey("PK_ORDERS", "ORDERS", {"ORDER_ID"})
            .UniqueKey("UK_A", "ORDERS", {"CODE", "MARK"})
            .UniqueKey("UK_B", "ORDERS", {"QTY"})
            .Index("UX_SHIPPED", "ORDERS", {"SHIPPED"}, true)
            .Index("IX_NOTE", "ORDERS", {"NOTE"})
            // The composite key first by name selects master mode; the later one is passed over.
            .ForeignKey("FK_A_CUST", "ORDERS", {"CUST_ID", "REGION"}, "SALES", "PK_CUST")
            .ForeignKey("FK_B_SELF", "ORDERS", {"SERIAL"}, "SCOTT", "PK_ORDERS")
            .Table("PLAIN", "ID NUMBER(4), V VARCHAR2(10)")
            .ForeignKey("FK_LOST", "PLAIN", {"ID"}, "SCOTT", "NO_SUCH_KEY");
        session.Logon("ORCL", "scott", "tiger", 0);
        query = ConnectionQuery(&session);
    }

    // Returns a reference into the given table, so the table must outlive the result. An unknown
    // name records a failure and yields a shared empty column, which lets the remaining checks of
    // the test go on.
    const TColParams& Col(const TDataGenTable& t, const QString& name)
    {
        for (const TColParams& c : t.Columns)
            if (c.ColumnName == name)
                return c;
        ADD_FAILURE() << "no column " << name.toStdString();
        static TColParams none;
        return none;
    }

    // Members are destroyed in reverse order: the query function goes first, then the session, and
    // the server last, so it still stands while the session is torn down.
    zqtest::TestServer server;
    TzqSession session;
    TzqQueryFunc query;
};

TEST(DataGenQueries, ColumnQueryFollowsTheServerGeneration)
{
    // The newest form is compared as a whole text; the older generations below are checked by the
    // parts that differ from it.
    EXPECT_EQ(InitQueries(110000).Column,
              "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
              "DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, A.CHAR_LENGTH, A.CHAR_USED, "
              "A.VIRTUAL_COLUMN FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = "
              ":TABLENAME AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
              "AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID");
    // Each older version replaces a dictionary column it cannot select by a constant under the
    // same alias, so the result keeps its shape. At 73400 the type owner becomes a blank and
    // DATA_LENGTH stands where CHAR_LENGTH would. At 80000 the owner is read but CHAR_USED is
    // still the constant 'B'. At 90200 the constant left is 'NO' for VIRTUAL_COLUMN.
    const struct {
        int version;
        QStringList has, lacks;
    } cases[] = {
        {73400, {"' ' DATA_TYPE_OWNER, ", "B.COMMENTS, A.DATA_LENGTH, 'B' CHAR_USED, 'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A"},
         {"HIDDEN_COLUMN", "A.CHAR_USED"}},
        {80000, {"A.DATA_TYPE_OWNER, ", "'B' CHAR_USED, "}, {"A.CHAR_LENGTH", "ALL_TAB_COLS "}},
        {90200, {"A.CHAR_LENGTH, A.CHAR_USED, 'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A, "}, {"HIDDEN_COLUMN"}},
    };
    for (const auto& c : cases) {
        const QString sql = InitQueries(c.version).Column;
        for (const QString& part : c.has)
            EXPECT_TRUE(sql.contains(part)) << c.version << ": " << part.toStdString();
        for (const QString& part : c.lacks)
            EXPECT_FALSE(sql.contains(part)) << c.version << ": " << part.toStdString();
    }
}

TEST_F(DataGenModel, ColumnsKeysAndMasterMode)
{
    // The last argument says whether master mode was chosen already. With false, the foreign keys
    // are read and may switch the mode on.
    const TDataGenTable t = LoadColumns(query, 110201, "SCOTT", "ORDERS", false);
    QStringList names, types;
    for (const TColParams& c : t.Columns)
        names << c.ColumnName;
    EXPECT_EQ(names.join(","), "ORDER_ID,CUST_ID,REGION,CODE,NOTE,AMOUNT,QTY,RATE,ORDERED,SHIPPED,FLAG,PIC,SERIAL,"
                               "TOTAL,LABEL,MARK")
        << "hidden columns are not listed";
    // TypeTexts runs parallel to Columns. NUMBER(8) is shown with its scale as NUMBER(8,0), while
    // a NUMBER without precision stays bare. CHAR_USED 'C' adds CHAR to the length of CODE, and
    // the virtual column shows VIRTUAL in place of NUMBER.
    EXPECT_EQ(t.TypeTexts.join(","), "NUMBER(8,0),NUMBER(6,0),VARCHAR2(4),VARCHAR2(10 CHAR),VARCHAR2(20),NUMBER(10,2),"
                                     "NUMBER,FLOAT(126,0),DATE,TIMESTAMP,CHAR(1),BLOB,NUMBER(5,0),VIRTUAL,NVARCHAR2(8),"
                                     "CHAR(2)");
    // Sizes and flags: name, type, length, scale, char used, not null.
    const struct {
        const char* name;
        const char* type;
        int length, scale;
        bool charUsed, notNull;
    } expected[] = {{"CODE", "VARCHAR2", 10, 0, true, true},   {"NOTE", "VARCHAR2", 20, 0, false, false},
                    {"AMOUNT", "NUMBER", 10, 2, false, true},   {"QTY", "NUMBER", 0, 0, false, false},
                    {"RATE", "FLOAT", 126, 0, false, true},     {"ORDERED", "DATE", 7, 0, false, true},
                    {"TOTAL", "VIRTUAL", 0, 0, false, false},  {"LABEL", "NVARCHAR2", 8, 0, false, false}};
    // For numbers the length is the precision: AMOUNT gives 10 with scale 2, and QTY, declared
    // without precision, gives 0. CODE and NOTE differ in charUsed because just CODE has the
    // attribute set.
    for (const auto& e : expected) {
        const TColParams& c = Col(t, e.name);
        EXPECT_EQ(c.DataType, e.type) << e.name;
        EXPECT_EQ(c.Length, e.length) << e.name;
        EXPECT_EQ(c.Scale, e.scale) << e.name;
        EXPECT_EQ(c.CharUsed, e.charUsed) << e.name;
        EXPECT_EQ(c.NotNull, e.notNull) << e.name;
    }
    // The default is kept as the dictionary gives it, quotes and line end included. Trimming
    // happens later, when SetDefaultRules makes a rule of it.
    EXPECT_EQ(Col(t, "FLAG").Default, "'N'\n");

    EXPECT_EQ(t.Primary, QStringList({"ORDER_ID"}));
    // UK_A brings CODE and MARK, UK_B brings QTY and the unique index UX_SHIPPED brings SHIPPED.
    // NOTE stays out because its index is not unique, and ORDER_ID because the primary key has its
    // own list.
    EXPECT_EQ(t.Unique, QStringList({"CODE", "MARK", "QTY", "SHIPPED"}))
        << "every unique constraint and unique index counts, once each";
    EXPECT_TRUE(t.Master);
    // Both lists hold the same names because the key columns are called alike in ORDERS and
    // CUSTOMERS. Their order is that of the key.
    EXPECT_EQ(t.Foreign1, QStringList({"CUST_ID", "REGION"}));
    EXPECT_EQ(t.Foreign2, QStringList({"CUST_ID", "REGION"}));
    EXPECT_EQ(t.MasterSchema, "SALES");
    EXPECT_EQ(t.MasterTable, "CUSTOMERS");

    const TDataGenTable already = LoadColumns(query, 110201, "SCOTT", "ORDERS", true);
    EXPECT_TRUE(already.Foreign1.isEmpty()) << "master mode chosen already: no foreign key is read";
    EXPECT_EQ(LoadColumnNames(query, 110201, "SALES", "CUSTOMERS"), QStringList({"CUST_ID", "REGION", "NAME"}));
}

TEST_F(DataGenModel, AForeignKeyWhoseReferenceCannotBeReadLeavesNormalMode)
{
    // FK_LOST refers to a key that is not in the dictionary. The table must then come back with no
    // master fields set, since a half-filled master mode would have no table to read from.
    const TDataGenTable t = LoadColumns(query, 110201, "SCOTT", "PLAIN", false);
    EXPECT_FALSE(t.Master);
    EXPECT_TRUE(t.Foreign1.isEmpty());
    EXPECT_TRUE(t.MasterTable.isEmpty());
    // An unknown table gives an empty column list and no exception.
    EXPECT_TRUE(LoadColumns(query, 110201, "SCOTT", "GONE", false).Columns.empty());
}

TEST_F(DataGenModel, DefaultRules)
{
    TDataGenTable t = LoadColumns(query, 110201, "SCOTT", "ORDERS", false);
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
    // The rules are written into the table itself. The list holds the master table's column names,
    // and the time is passed in so that the date rules can be compared exactly.
    SetDefaultRules(t, true, {"CUST_ID", "REGION", "NAME"}, now);
    // Key and unique columns get sequences, as random values could collide: ORDER_ID, CODE, QTY
    // and MARK count numbers, SHIPPED counts dates. The columns of the selected foreign key take
    // master values. SERIAL belongs to the key that was passed over, so it is treated as a plain
    // number. FLAG and TOTAL have a default and become stVar.
    const struct {
        const char* name;
        TSetType type;
    } expected[] = {{"ORDER_ID", stSeqNum}, {"CUST_ID", stMaster}, {"REGION", stMaster},   {"CODE", stSeqNum},
                    {"NOTE", stRandStr},    {"AMOUNT", stRandNum}, {"QTY", stSeqNum},      {"RATE", stRandNum},
                    {"ORDERED", stRandDate}, {"SHIPPED", stSeqDate}, {"FLAG", stVar},      {"PIC", stRandStr},
                    {"SERIAL", stRandNum},  {"TOTAL", stVar},      {"LABEL", stRandStr},   {"MARK", stSeqNum}};
    for (const auto& e : expected)
        EXPECT_EQ(Col(t, e.name).SetType, e.type) << e.name;
    EXPECT_EQ(Col(t, "CUST_ID").LinkColumn, "CUST_ID");
    const TColParams& code = Col(t, "CODE");
    EXPECT_EQ(code.NumFrom, 1);
    EXPECT_EQ(code.Marume, 1);
    EXPECT_TRUE(code.StrFull) << "a text key is zero-filled";
    // The numeric key is left unfilled, as leading zeros matter just for text.
    EXPECT_FALSE(Col(t, "ORDER_ID").StrFull);
    // DateType 1 is the kind that RuleTexts below shows as date only, with the time fixed at
    // midnight. DateFrom still keeps the full time it was given.
    EXPECT_EQ(Col(t, "SHIPPED").DateType, 1);
    EXPECT_EQ(Col(t, "SHIPPED").DateFrom, now);
    // The line end of the dictionary default is gone here. Variable is a list of lines, and the
    // second one is empty.
    EXPECT_EQ(Col(t, "FLAG").Variable, QStringList({"'N'", ""}));
}

TEST(DataGenRules, OfferedKinds)
{
    // Joins the captions in the order in which the kinds are offered. SetTypeCaptions is indexed
    // by the enum value, so its order must follow TSetType.
    const auto offered = [](const char* type, bool notNull, bool key, bool master) {
        TColParams c;
        c.DataType = type;
        c.NotNull = notNull;
        QStringList captions;
        for (TSetType t : OfferedSetTypes(c, key, master))
            captions << SetTypeCaptions[size_t(t)];
        return captions.join(",");
    };
    // A nullable column may stay unspecified; a NOT NULL one loses that choice, and master mode
    // adds the master value at the end. A key is left with sequence, fixed value and linked table.
    // A virtual column can just stay unspecified, even when it is NOT NULL and master mode is on.
    EXPECT_EQ(offered("VARCHAR2", false, false, false), "未指定,连号,固定值,随机数值(字符),选择值,模板,连接表值");
    EXPECT_EQ(offered("NUMBER", true, false, true), "连号,固定值,随机数(数值),选择值,模板,连接表值,主表值");
    EXPECT_EQ(offered("TIMESTAMP(6)", false, false, false), "未指定,连号(日期),固定值,随机数值(日期),选择值,模板,连接表值");
    EXPECT_EQ(offered("VARCHAR2", true, true, false), "连号,固定值,连接表值");
    EXPECT_EQ(offered("VIRTUAL", true, false, true), "未指定");
}

TEST(DataGenRules, RuleTexts)
{
    // Gives a rule with nothing but its kind set, so each text below shows the effect of the
    // fields named in its case.
    const auto rule = [](TSetType type) {
        TColParams c;
        c.SetType = type;
        return c;
    };
    TColParams seq = rule(stSeqNum);
    seq.FlgPrefix = true;
    seq.StrPrefix = "AB";
    seq.NumFrom = 1;
    seq.Marume = 1;
    // NumFrom stays 0 here, so the text has no start and no prefix, just the part in brackets.
    TColParams step = rule(stSeqNum);
    step.Marume = 1;
    TColParams rnd = rule(stRandNum);
    rnd.NumFrom = 10;
    rnd.NumTo = 20.5;
    rnd.NullPar = 5;
    TColParams in = rule(stIn);
    // The empty last entry must not leave a trailing comma: the text is A,B,C.
    in.Variable = {"A", "B", "C", ""};
    TColParams var = rule(stVar);
    // The lines are joined with a blank and the comma at the end is dropped, giving SYSDATE + 1.
    var.Variable = {"SYSDATE", "+ 1,"};
    TColParams link = rule(stLink);
    link.LinkTable = "T";
    link.LinkColumn = "C";
    TColParams owned = link;
    // An owner is put in front when there is one; without it the text is T.C and has no leading
    // dot.
    owned.LinkOwner = "O";
    TColParams str = rule(stRandStr);
    str.StrType = rtMail;
    TColParams date = rule(stSeqDate);
    date.DateType = 1;
    TColParams tmpl = rule(stTemplate);
    tmpl.TemplateName1 = "FIRST";
    tmpl.TemplateName2 = "LAST";
    const std::pair<TColParams, QString> cases[] = {
        {seq, "AB + 1～(1)"},   {step, "(1)"},        {rnd, "10～20.5 NULL5%"},
        {in, "A,B,C"},          {var, "SYSDATE + 1"}, {link, "T.C"},
        {owned, "O.T.C"},       {str, "邮件地址"},    {date, "只有日期 ( 时刻固定为 0点 )"},
        {tmpl, "FIRST LAST"},   {rule(stNone), ""},
    };
    for (const auto& [c, text] : cases)
        EXPECT_EQ(RuleText(c), text) << SetTypeCaptions[size_t(c.SetType)].toStdString();
}

TEST(DataGenRules, TheEditorKeepsOnlyWhatItOffers)
{
    // stMaster is missing from the offered kinds, as in normal mode. Today is fixed here so that
    // the dates filled in below can be compared.
    TRuleChoices choices;
    choices.Offered = {stNone, stSeqNum, stVar, stRandStr, stTemplate, stLink, stRandDate};
    choices.Schema = "SCOTT";
    choices.Today = QDateTime(QDate(2024, 1, 2), QTime(0, 0));
    choices.Templates = {"NAMES"};

    TColParams master;
    master.SetType = stMaster;
    master.LinkColumn = "ID";
    // NormalizeRule changes the rule in place. A kind that is not offered falls back to stNone and
    // its fields go with it.
    NormalizeRule(master, choices);
    EXPECT_EQ(master.SetType, stNone) << "a master value in normal mode";
    EXPECT_TRUE(master.LinkColumn.isEmpty());

    TColParams var;
    var.SetType = stVar;
    var.NullPar = 40;
    var.NumFrom = 3;
    var.Variable = {"1"};
    // A stVar rule takes neither a NULL share nor a start number, so both 40 and 3 return to 0.
    NormalizeRule(var, choices);
    EXPECT_EQ(var.NullPar, 0);
    EXPECT_EQ(var.NumFrom, 0) << "fields of other kinds are cleared";

    TColParams str;
    str.SetType = stRandStr;
    str.NullPar = 150;
    str.StrFull = true;
    str.StrDigit = "5";
    // The NULL share is a percentage and is cut to 100. With StrFull set, StrDigit is emptied.
    NormalizeRule(str, choices);
    EXPECT_EQ(str.NullPar, 100);
    EXPECT_TRUE(str.StrDigit.isEmpty());

    TColParams tmpl;
    tmpl.SetType = stTemplate;
    tmpl.TemplateName1 = "NAMES";
    tmpl.TemplateName2 = "../../etc/passwd";
    // A template name becomes part of a file name when the list is read, so a name must match an
    // entry of Templates exactly to be kept. The two names are checked separately: NAMES stays
    // although the second one goes.
    NormalizeRule(tmpl, choices);
    EXPECT_EQ(tmpl.TemplateName1, "NAMES");
    EXPECT_TRUE(tmpl.TemplateName2.isEmpty()) << "a name that is no listed template is dropped";

    TColParams link;
    link.SetType = stLink;
    link.LinkTable = "T";
    // An empty owner is filled with the current schema, so the rule names its table in full.
    NormalizeRule(link, choices);
    EXPECT_EQ(link.LinkOwner, "SCOTT");

    TColParams date;
    date.SetType = stRandDate;
    // Dates that were never set become Today at both ends, which leaves a valid range of one
    // moment.
    NormalizeRule(date, choices);
    EXPECT_EQ(date.DateFrom, choices.Today);
    EXPECT_EQ(date.DateTo, choices.Today);
}

} // namespace
