// The run of a stored program without a window: dictionary texts, the parameter tree built from
// argument rows, the generated call and its binds.

#include "sql/zqexecsql.h"

#include "core/zqdatetime.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// A node: text, type, value, declaration type (absent when null), image, parent.
TExecNode node(const QString& text, const QString& t0, const QString& value, const QString& t2, int image, int parent = -1)
{
    // SubItems[0] is the type, SubItems[1] the value and SubItems[2], if present, the declaration
    // type.
    TExecNode n;
    n.Text = text;
    n.SubItems << t0 << value;
    // A null QString leaves the third item out, while "" adds an empty one. VARRAY elements and
    // object attributes are built without it, as BuildArgumentTree does.
    if (!t2.isNull())
        n.SubItems << t2;
    n.ImageIndex = image;
    // The parent is an index into the same vector, with -1 for a top-level parameter. Inserting a
    // node in the middle of a tree would therefore shift the links and the bind names.
    n.Parent = parent;
    return n;
}

// Finds a bind by name, which is the index of its node written as text. The pointer leads into the
// caller's vector, so it holds only as long as that vector is alive and unchanged; a name that is
// not there gives nullptr.
const TExecBind* bindOf(const std::vector<TExecBind>& binds, const QString& name)
{
    for (const TExecBind& b : binds)
        if (b.Name == name)
            return &b;
    return nullptr;
}

// Keeps the order of the binds, so comparing the result checks their order as well as their names.
QStringList names(const std::vector<TExecBind>& binds)
{
    QStringList out;
    for (const TExecBind& b : binds)
        out << b.Name;
    return out;
}

// Two client versions on either side of 9.0, the limit below which text values are bound as
// ftString instead of ftWideString.
constexpr qint64 kClient19 = 1902000000;
constexpr qint64 kClient8 = 817000000;

TEST(ExecNames, DisplayNamesAndVariableSuffixes)
{
    // One tree with the kinds of nesting that names must cover: a table of records, a VARRAY with
    // numbered elements, an object, a record and a table of scalars. The trailing numbers are the
    // node indexes that the suffixes below are built from.
    const TExecTree tree{
        node("A", "NUMBER", "", "NUMBER", kImgIn),                    // 0
        node("T", "PL/SQL TABLE", "", "PKG.TT", kImgIn),              // 1
        node("", "PL/SQL RECORD", "", "PKG.REC", kImgIn, 1),          // 2
        node("F", "VARCHAR2", "", "VARCHAR2", kImgIn, 2),             // 3
        node("V", "VARRAY", "", "NUMLIST", kImgIn),                   // 4
        node("1", "NUMBER", "", QString(), kImgIn, 4),                // 5
        node("2", "NUMBER", "", QString(), kImgIn, 4),                // 6
        node("O", "SCOTT.POINT", "", "OBJECT", kImgIn),               // 7
        node("X", "NUMBER", "", QString(), kImgIn, 7),                // 8
        node("R", "PL/SQL RECORD", "", "", kImgOut),                  // 9
        node("F", "DATE", "", "DATE", kImgOut, 9),                    // 10
        node("S", "PL/SQL TABLE", "", "PKG.ST", kImgOut),             // 11
        node("", "VARCHAR2", "", "VARCHAR2(10)", kImgOut, 11),        // 12
    };
    // Names are put together from the root down. A child without a text stands for the table's
    // element and shows as "(i)", so node 3 becomes T, then T(i), then T(i).F.
    const QStringList display{"A", "T", "T(i)", "T(i).F", "V", "V.1", "V.2", "O", "O.X", "R", "R.F", "S", "S(i)"};
    // The suffix replaces the root's name with its node index, which keeps variables distinct
    // whatever the parameters are called: T(i).F becomes 1(i).F. VARRAY elements differ from the
    // display form, 4(1) instead of V.1, because the suffix has to work as a PL/SQL subscript.
    const QStringList suffix{"0", "1", "1(i)", "1(i).F", "4", "4(1)", "4(2)", "7", "7.X", "9", "9.F", "11", "11(i)"};
    for (int i = 0; i < int(tree.size()); ++i) {
        EXPECT_EQ(ParamDisplayName(tree, i), display[i]) << i;
        EXPECT_EQ(ParamVarSuffix(tree, i), suffix[i]) << i;
    }
}

TEST(ExecDictionary, QueryTextsByServerVersion)
{
    // These ten columns come first at each version. Four more follow, so a row has 14 values and
    // can be read by position whatever the server.
    const QString head = "SELECT POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LEVEL, "
                         "DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ";
    const QString standalone = "FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = "
                               "OBJECT_NAME) AND OBJECT_NAME = :NAME AND SEQUENCE > 0 ORDER BY SEQUENCE";
    // Ends in a blank because either the OVERLOAD condition or ORDER BY is appended directly.
    const QString packaged = "FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE AND OBJECT_NAME = "
                             ":SUBNAME AND SEQUENCE > 0 ";
    // Columns not asked for at this version are replaced by the literal ' ' to keep the positions:
    // four of them at 70300, just the last one at 80107 and none from 90200 on.
    EXPECT_EQ(ArgumentsSQL(70300, false, false), head + "' ', ' ', ' ', ' ' " + standalone);
    EXPECT_EQ(ArgumentsSQL(80107, false, false), head + "TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, ' ' " + standalone);
    EXPECT_EQ(ArgumentsSQL(90200, true, false),
              head + "TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, CHAR_USED " + packaged + "ORDER BY SEQUENCE");
    EXPECT_EQ(ArgumentsSQL(100200, true, true), head + "TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, CHAR_USED " + packaged +
                                                    "AND OVERLOAD = :OVERLOAD ORDER BY SEQUENCE");

    // OVERLOAD is a text column, so without TO_NUMBER the overload "10" would sort before "2".
    EXPECT_EQ(SubProgramsSQL(), "SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = "
                                ":PACKAGE GROUP BY OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME, TO_NUMBER(OVERLOAD)");
    EXPECT_EQ(VarrayBoundSQL(),
              "SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = :OWNER AND TYPE_NAME = :NAME");
    const QString attrs = "SELECT C.ATTR_NAME, C.ATTR_TYPE_NAME, C.LENGTH, C.PRECISION, C.SCALE, C.CHAR_USED FROM "
                          "ALL_ARGUMENTS A INNER JOIN ALL_TYPES B ON A.TYPE_OWNER = B.OWNER AND A.TYPE_NAME = "
                          "B.TYPE_NAME INNER JOIN ALL_TYPE_ATTRS C ON B.OWNER = C.OWNER AND B.TYPE_NAME = C.TYPE_NAME "
                          "WHERE A.OWNER = :POWNER AND A.OBJECT_NAME = :PNAME AND B.OWNER = :TOWNER AND B.TYPE_NAME = "
                          ":TNAME \n";
    // A function result has no argument name in the dictionary. It must be looked up with IS NULL,
    // since comparing with a bound NULL would match no row.
    EXPECT_EQ(ObjectAttributesSQL(true, false), attrs + "AND A.ARGUMENT_NAME IS NULL \nORDER BY C.ATTR_NO");
    EXPECT_EQ(ObjectAttributesSQL(false, true),
              attrs + "AND A.ARGUMENT_NAME = :ANAME \nAND A.PACKAGE_NAME = :PACKAGE\nORDER BY C.ATTR_NO");
    // No name is ever written into these texts: every one is bound.
    for (const QString& sql : {ArgumentsSQL(100200, true, true), SubProgramsSQL(), ObjectAttributesSQL(false, true)})
        EXPECT_FALSE(sql.contains('\'') && sql.contains("PACKAGE_NAME = '")) << sql.toStdString();
}

TEST(ExecDictionary, OverloadOrdinalCountsRepeatedEntries)
{
    // The ordinal is the position within a run of equal names, counted from 1. A name that occurs
    // once gives 0, meaning no overload, and so does index -1, where nothing is selected.
    const QStringList items{"ADD", "CALC", "CALC", "CALC", "RUN"};
    EXPECT_EQ(OverloadOrdinal(items, 0), 0);
    EXPECT_EQ(OverloadOrdinal(items, 1), 1);
    EXPECT_EQ(OverloadOrdinal(items, 2), 2);
    EXPECT_EQ(OverloadOrdinal(items, 3), 3);
    EXPECT_EQ(OverloadOrdinal(items, 4), 0);
    EXPECT_EQ(OverloadOrdinal(items, -1), 0);
}

// An argument row: POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LEVEL,
// DATA_LENGTH, DATA_PRECISION, DATA_SCALE, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, CHAR_USED.
QVariantList arg(int position, const QString& name, const QString& type, const QString& inOut, int level,
                 QVariant length = {}, QVariant precision = {}, QVariant scale = {}, const QString& typeOwner = {},
                 const QString& typeName = {}, const QString& typeSubname = {}, const QVariant& def = {})
{
    // Counts on across rows and tests. Rows written in a braced list are evaluated left to right,
    // so their SEQUENCE rises in the order they are written; no test relies on the absolute
    // numbers.
    static int sequence = 0;
    // Empty names are turned into null variants, the way the database delivers NULL. CHAR_USED is
    // always null here, so VARCHAR2 rows show a bare length such as VARCHAR2(30).
    return {position, ++sequence, name.isEmpty() ? QVariant() : QVariant(name), type, def, inOut, level, length,
            precision, scale, typeOwner.isEmpty() ? QVariant() : QVariant(typeOwner),
            typeName.isEmpty() ? QVariant() : QVariant(typeName), typeSubname.isEmpty() ? QVariant() : QVariant(typeSubname),
            QVariant()};
}

// Plays the data dictionary: it answers the two type queries with fixed rows and records each text
// with its parameters, so a test can check what was asked and in which order.
struct Lookup {
    QStringList sql;
    QList<QVariantList> params;
    TzqQueryFunc func()
    {
        // The function captures this object by pointer, so the Lookup must outlive it. Several
        // functions from one Lookup write to the same record.
        return [this](const QString& s, const QVariantList& p) -> TzqQueryRows {
            sql << s;
            params << p;
            // Parameter 1 is the type name. NUMLIST has an upper bound of 3 and NUMBER elements;
            // another name gets no rows.
            if (s.contains("ALL_COLL_TYPES"))
                return p.value(1) == "NUMLIST" ? TzqQueryRows{{3, "NUMBER"}} : TzqQueryRows{};
            // Parameter 3 is the type name, after program owner, program name and type owner.
            // Precision 10 and scale 2 become NUMBER(10,2), and the "C" in CHAR_USED turns length
            // 30 into VARCHAR2(30 CHAR).
            if (s.contains("ALL_TYPE_ATTRS") && p.value(3) == "POINT")
                return {{"X", "NUMBER", QVariant(), 10, 2, QVariant()}, {"LABEL", "VARCHAR2", 30, QVariant(), QVariant(), "C"}};
            return {};
        };
    }
};

// Writes a node per line as parent, text, sub items, image and index. A node with two sub items
// has one field fewer than a node whose third is empty, so the dump tells an absent declaration
// type from an empty one.
QString dump(const TExecTree& tree)
{
    QStringList lines;
    for (int i = 0; i < int(tree.size()); ++i) {
        const TExecNode& n = tree[size_t(i)];
        lines << QString("%1 %2|%3|%4|%5").arg(n.Parent).arg(n.Text, n.SubItems.join('|')).arg(n.ImageIndex).arg(i);
    }
    return lines.join('\n');
}

TEST(ExecArguments, TreeFromArgumentRows)
{
    // DATA_LEVEL gives the nesting: a row belongs to the nearest row above it that is one level
    // up. Of these 15 rows four are dropped, namely those below the VARRAY, the TABLE and the
    // OBJECT. Three VARRAY elements and two attributes are added from the lookups, which makes 16
    // nodes.
    const TzqQueryRows rows{
        arg(0, "", "NUMBER", "OUT", 0, 22),                                                             // RESULT
        arg(1, "P_NAME", "VARCHAR2", "IN", 0, QVariant(), {}, {}, {}, {}, {}, "'X'"),                  // default value
        arg(2, "P_REC", "PL/SQL RECORD", "IN/OUT", 0, {}, {}, {}, "SCOTT", "PKG", "EMP_REC"),
        arg(1, "ID", "NUMBER", "IN/OUT", 1, 22, 6, 0),
        arg(2, "NAME", "VARCHAR2", "IN/OUT", 1, 30),
        arg(3, "P_TAB", "PL/SQL TABLE", "OUT", 0, {}, {}, {}, "HR", "PKG2", "NAMES"),
        arg(1, "", "VARCHAR2", "OUT", 1, 100),
        arg(4, "P_LIST", "VARRAY", "IN", 0, {}, {}, {}, "SCOTT", "NUMLIST"),
        arg(1, "", "NUMBER", "IN", 1),                                                                  // under the VARRAY
        arg(5, "P_NT", "TABLE", "IN", 0, {}, {}, {}, "SCOTT", "NT"),
        arg(1, "", "PL/SQL RECORD", "IN", 1),                                                           // under the TABLE
        arg(1, "A", "NUMBER", "IN", 2),
        arg(6, "P_PT", "OBJECT", "IN", 0, {}, {}, {}, "SCOTT", "POINT"),
        arg(1, "X", "NUMBER", "IN", 1),                                                                 // attributes come from the type
        arg(7, "P_RAW", "RAW", "BOGUS", 0, 16),
    };
    Lookup lookup;
    // In order: owner, object, whether it is a package, subprogram, overload, the session's schema
    // and the server version. The session's schema decides whether a type name gets its owner:
    // PKG.EMP_REC of SCOTT goes without, HR.PKG2.NAMES with.
    TArgumentSource source{"SCOTT", "PKG", true, "CALC", 2, "SCOTT", 100200};
    const TExecTree tree = BuildArgumentTree(rows, lookup.func(), source);
    // The image encodes the direction: 79 for the result, 80 for IN, 81 for OUT, 82 for IN/OUT and
    // -1 for a text that is none of these. An object keeps its type name in the first sub item,
    // with the owner even in the session's own schema, and the word OBJECT in the third.
    EXPECT_EQ(dump(tree), QStringList({
                              "-1 RESULT|NUMBER||NUMBER|79|0",
                              "-1 P_NAME|VARCHAR2|'X'|VARCHAR2|80|1",
                              "-1 P_REC|PL/SQL RECORD||PKG.EMP_REC|82|2",
                              "2 ID|NUMBER||NUMBER(6,0)|82|3",
                              "2 NAME|VARCHAR2||VARCHAR2(30)|82|4",
                              "-1 P_TAB|PL/SQL TABLE||HR.PKG2.NAMES|81|5",
                              "5 |VARCHAR2||VARCHAR2(100)|81|6",
                              "-1 P_LIST|VARRAY||NUMLIST|80|7",
                              "7 1|NUMBER||80|8",
                              "7 2|NUMBER||80|9",
                              "7 3|NUMBER||80|10",
                              "-1 P_NT|TABLE||NT|80|11", // the session's own type: no owner
                              "-1 P_PT|SCOTT.POINT||OBJECT|80|12",
                              "12 X|NUMBER(10,2)||80|13",
                              "12 LABEL|VARCHAR2(30 CHAR)||80|14",
                              "-1 P_RAW|RAW||RAW(16)|-1|15",
                          }).join('\n'));
    // Only the VARRAY and the OBJECT need a further query; records and tables are built from the
    // argument rows alone.
    ASSERT_EQ(lookup.sql.size(), 2);
    EXPECT_EQ(lookup.sql[0], VarrayBoundSQL());
    EXPECT_EQ(lookup.params[0], QVariantList({"SCOTT", "NUMLIST"}));
    EXPECT_EQ(lookup.sql[1], ObjectAttributesSQL(false, true));
    // The values are in the order of the placeholders in the text: program owner, program name,
    // type owner, type name, argument name, package.
    EXPECT_EQ(lookup.params[1], QVariantList({"SCOTT", "CALC", "SCOTT", "POINT", "P_PT", "PKG"}));
}

TEST(ExecArguments, LoadsTheChosenOverloadAndAnObjectResult)
{
    Lookup lookup;
    QList<QVariantList> asked;
    // Answers the argument query itself with a single OBJECT result and passes the type queries on
    // to the Lookup, so both records can be checked separately.
    TzqQueryFunc query = [&](const QString& sql, const QVariantList& params) -> TzqQueryRows {
        if (sql.startsWith("SELECT POSITION")) {
            asked << params;
            return {arg(0, "", "OBJECT", "OUT", 0, {}, {}, {}, "", "POINT")};
        }
        return lookup.func()(sql, params);
    };
    const TExecTree packaged = LoadArgumentTree(query, {"SCOTT", "PKG", true, "MAKE", 2, "SCOTT", 90200});
    const TExecTree standalone = LoadArgumentTree(query, {"SCOTT", "MAKE", false, "", 0, "SCOTT", 90200});
    // The overload is bound as text and only where one was chosen. A standalone program binds just
    // its owner and name.
    EXPECT_EQ(asked, QList<QVariantList>({{"SCOTT", "PKG", "MAKE", "2"}, {"SCOTT", "MAKE"}}));
    // The result node and the two attributes of POINT.
    ASSERT_EQ(packaged.size(), 3u);
    EXPECT_EQ(packaged[0].T0(), "POINT"); // no owner: the type name alone
    EXPECT_EQ(lookup.sql[0], ObjectAttributesSQL(true, true));
    // The result has no name to bind, because its text says IS NULL; the package follows directly
    // after the type name. The standalone call below ends one value earlier.
    EXPECT_EQ(lookup.params[0], QVariantList({"SCOTT", "MAKE", "", "POINT", "PKG"}));
    EXPECT_EQ(lookup.params[1], QVariantList({"SCOTT", "MAKE", "", "POINT"}));
    EXPECT_EQ(standalone.size(), 3u);
}

TEST(ExecCallName, QuotesEachPartThatNeedsIt)
{
    // The owner is left out when it is the session's schema.
    EXPECT_EQ(ExecCallName("SCOTT", "CALC", "", "SCOTT"), "CALC");
    EXPECT_EQ(ExecCallName("HR", "PKG", "RUN", "SCOTT"), "HR.PKG.RUN");
    EXPECT_EQ(ExecCallName("HR", "my proc", "", "SCOTT"), "HR.\"my proc\"");
    // Quoting keeps a name with a semicolon a single identifier instead of ending the statement
    // early.
    EXPECT_EQ(ExecCallName("SCOTT", "PKG", "X;DROP", "SCOTT"), "PKG.\"X;DROP\"");
}

TEST(ExecBlock, GoldenBlocks)
{
    struct Case {
        const char* what;
        // The node's index names everything made from it: node 1 becomes variable P1 and bind :1.
        // Parameters that need a variable get prefix P, VARRAYs and objects get A, and a record
        // type declared in the block gets T.
        TExecTree tree;
        QString call;
        // Adds DBMS_DEBUG.DEBUG_OFF after the call, as the last statement of the block.
        bool debug;
        // Compared line by line, including indents and commas, so a change to the layout of the
        // block must be repeated here.
        QStringList block;
    };
    // Plain scalars go into the call as binds. A BOOLEAN goes through a variable and is copied out
    // as 1, 0 or NULL. VARRAYs are first constructed at full length with 0 or null, since an
    // element must exist before it can be assigned; they are not copied back, unlike tables,
    // records and objects. Typed values stay out of the text: "1 + 1); X(" is bound as :3.
    const std::vector<Case> cases{
        {"procedure CALC of the session's schema",
         {node("A", "NUMBER", "", "NUMBER", kImgIn), node("B", "PL/SQL BOOLEAN", "", "PL/SQL BOOLEAN", kImgOut)},
         "CALC", false,
         {"DECLARE", "  P1 BOOLEAN;", "BEGIN", "  CALC", "  (", "    :0,", "    P1", "  );",
          "  IF P1 IS NULL THEN :1 := NULL;", "  ELSIF P1 THEN :1 := 1;", "  ELSIF NOT P1 THEN :1 := 0;", "  END IF;",
          "END;"}},
        {"procedure without parameters of another schema", {}, "S.P", false, {"BEGIN", "  S.P;", "END;"}},
        {"function returning NUMBER without parameters", {node("RESULT", "NUMBER", "", "NUMBER", kImgResult)}, "F", false,
         {"BEGIN", "  :0 := F;", "END;"}},
        {"the debug run switches debugging off after the call", {}, "P", true,
         {"BEGIN", "  P;", "  DBMS_DEBUG.DEBUG_OFF;", "END;"}},
        {"BOOLEAN values: 1 and true are TRUE, any other text FALSE, empty NULL",
         {node("A", "PL/SQL BOOLEAN", "1", "", kImgIn), node("B", "PL/SQL BOOLEAN", "true", "", kImgIn),
          node("C", "PL/SQL BOOLEAN", "no", "", kImgIn), node("D", "PL/SQL BOOLEAN", "", "", kImgIn)},
         "P", false,
         {"DECLARE", "  P0 BOOLEAN := TRUE;", "  P1 BOOLEAN := TRUE;", "  P2 BOOLEAN := FALSE;", "  P3 BOOLEAN;", "BEGIN",
          "  P", "  (", "    P0,", "    P1,", "    P2,", "    P3", "  );",
          "  IF P0 IS NULL THEN :0 := NULL;", "  ELSIF P0 THEN :0 := 1;", "  ELSIF NOT P0 THEN :0 := 0;", "  END IF;",
          "  IF P1 IS NULL THEN :1 := NULL;", "  ELSIF P1 THEN :1 := 1;", "  ELSIF NOT P1 THEN :1 := 0;", "  END IF;",
          "  IF P2 IS NULL THEN :2 := NULL;", "  ELSIF P2 THEN :2 := 1;", "  ELSIF NOT P2 THEN :2 := 0;", "  END IF;",
          "  IF P3 IS NULL THEN :3 := NULL;", "  ELSIF P3 THEN :3 := 1;", "  ELSIF NOT P3 THEN :3 := 0;", "  END IF;",
          "END;"}},
        {"PL/SQL table of VARCHAR2: element 1 assigned and copied back",
         {node("T", "PL/SQL TABLE", "", "PKG.NAMES", kImgInOut), node("", "VARCHAR2", "abc", "VARCHAR2(10)", kImgInOut, 0)},
         "PKG.P", false,
         {"DECLARE", "  P0 PKG.NAMES;", "BEGIN", "  P0(1) := :1;", "  PKG.P", "  (", "    P0", "  );", "  :1 := P0(1);",
          "END;"}},
        {"record type declared in the block, returned by a function",
         {node("RESULT", "PL/SQL RECORD", "", "", kImgResult), node("ID", "NUMBER", "", "NUMBER(6)", kImgResult, 0),
          node("NAME", "VARCHAR2", "", "VARCHAR2(30)", kImgResult, 0), node("X", "NUMBER", "5", "NUMBER", kImgIn)},
         "F", false,
         {"DECLARE", "  TYPE T0 IS RECORD (", "    ID NUMBER(6),", "    NAME VARCHAR2(30)", "  );", "  P0 T0;", "BEGIN",
          "  P0 := F", "  (", "    :3", "  );", "  :1 := P0.ID;", "  :2 := P0.NAME;", "END;"}},
        {"VARRAY of NUMBER: initial zeros, each value bound, an empty one NULL",
         {node("L", "VARRAY", "", "NUMLIST", kImgIn), node("1", "NUMBER", "7", QString(), kImgIn, 0),
          node("2", "NUMBER", "", QString(), kImgIn, 0), node("3", "NUMBER", "1 + 1); X(", QString(), kImgIn, 0)},
         "P", false,
         {"DECLARE", "  A0 NUMLIST := NUMLIST(", "    0,", "    0,", "    0", "  );", "BEGIN", "  A0(1) := :1;",
          "  A0(2) := NULL;", "  A0(3) := :3;", "  P", "  (", "    A0", "  );", "END;"}},
        {"VARRAY of DATE: SYSDATE alone stays SYSDATE, anything else is bound",
         {node("D", "VARRAY", "", "DATES", kImgInOut), node("1", "DATE", " sysdate ", QString(), kImgInOut, 0),
          node("2", "DATE", "SYSDATE+1", QString(), kImgInOut, 0)},
         "P", false,
         {"DECLARE", "  A0 DATES := DATES(", "    null,", "    null", "  );", "BEGIN", "  A0(1) := SYSDATE;",
          "  A0(2) := :2;", "  P", "  (", "    A0", "  );", "END;"}},
        {"object argument built from its attributes and copied back",
         {node("P", "SCOTT.POINT", "", "OBJECT", kImgInOut), node("X", "NUMBER", "1", QString(), kImgInOut, 0),
          node("Y", "NUMBER", "", QString(), kImgInOut, 0)},
         "MOVE", false,
         {"DECLARE", "  A0 SCOTT.POINT;", "BEGIN", "  A0 := SCOTT.POINT(:1, :2);", "  MOVE", "  (", "    A0", "  );",
          "  :1 := A0.X;", "  :2 := A0.Y;", "END;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeExecBlock(c.tree, c.call, c.debug), c.block) << c.what;
}

TEST(ExecQuery, TableFunctionWithPlainInValuesIsAQuery)
{
    // Node 2 is an object with its attributes at nodes 3 and 4. It is written as a constructor
    // inside the call and has no bind of its own, which is why the names below go from 1 to 3.
    const TExecTree tree{node("RESULT", "TABLE", "", "SCOTT.ROWS_T", kImgResult), node("N", "NUMBER", "3", "NUMBER", kImgIn),
                         node("P", "OWNER.TYPE", "", "OBJECT", kImgIn), node("X", "NUMBER", "1", QString(), kImgIn, 2),
                         node("Y", "VARCHAR2(10)", "a'b", QString(), kImgIn, 2)};
    const TExecCall call = MakeExecSQL(tree, "PKG.F", false, kClient19);
    EXPECT_TRUE(call.CanOpen);
    // A query cannot declare variables, so each argument must be expressible in place, as a bind
    // or a constructor over binds.
    EXPECT_EQ(call.SQL, QStringList({"SELECT * ", "  FROM TABLE(PKG.F(:1, OWNER.TYPE(:3, :4)))"}));
    EXPECT_EQ(names(call.Binds), QStringList({"1", "3", "4"}));
    // The quote is not doubled: the value travels as a bind and is never written into the text.
    EXPECT_EQ(bindOf(call.Binds, "4")->Value, "a'b");

    // An OUT parameter, or a function that returns no table, needs the block.
    TExecTree out = tree;
    out[1].ImageIndex = kImgOut;
    EXPECT_FALSE(MakeExecSQL(out, "PKG.F", false, kClient19).CanOpen);
    TExecTree scalar = tree;
    // The first sub item of the result is its type; with NUMBER there are no rows to select from.
    scalar[0].SubItems[0] = "NUMBER";
    EXPECT_FALSE(MakeExecSQL(scalar, "PKG.F", false, kClient19).CanOpen);
    TExecTree boolean = tree;
    // A BOOLEAN needs a variable even as an IN parameter, so it forces the block.
    boolean[1].SubItems[0] = "PL/SQL BOOLEAN";
    EXPECT_FALSE(MakeExecSQL(boolean, "PKG.F", false, kClient19).CanOpen);
    EXPECT_FALSE(MakeExecSQL({node("A", "NUMBER", "", "NUMBER", kImgIn)}, "P", false, kClient19).CanOpen);
}

TEST(ExecBinds, DirectionTypeSizeAndValueByNode)
{
    // The formats are global and other tests read them too. A copy is kept so that they can be put
    // back.
    const TFormatSettings saved = FormatSettings;
    struct Restore {
        const TFormatSettings& saved;
        // Runs on each way out, including the early return of a failed ASSERT. The saved copy is
        // declared before this object and so is still alive when the destructor reads it.
        ~Restore() { FormatSettings = saved; }
    } restore{saved};
    // The date value "2024/3/5 14:30" is parsed with these formats, so they are fixed here to make
    // the test independent of the machine's settings.
    FormatSettings.ShortDateFormat = "yyyy/MM/dd";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    FormatSettings.ShortTimeFormat = "hh:nn";
    // Covers each direction with the types that are bound differently. The VARRAY is marked OUT on
    // purpose, to show that its elements are still bound as input.
    const TExecTree tree{
        node("RESULT", "VARCHAR2", "", "VARCHAR2", kImgResult),      // 0
        node("N", "NUMBER", "12.5", "NUMBER", kImgIn),               // 1
        node("E", "NUMBER", "", "NUMBER", kImgOut),                  // 2
        node("B", "PL/SQL BOOLEAN", "true", "", kImgIn),             // 3
        node("I", "BINARY_INTEGER", "abc", "BINARY_INTEGER", kImgInOut), // 4
        node("J", "BINARY_INTEGER", "42", "BINARY_INTEGER", kImgIn), // 5
        node("D", "DATE", "2024/3/5 14:30", "DATE", kImgIn),         // 6
        node("R", "RAW", "0AFF", "RAW", kImgOut),                    // 7
        node("S", "VARCHAR2", "", "VARCHAR2", kImgIn),               // 8
        node("F", "FLOAT", "", "FLOAT", kImgInOut),                  // 9
        node("V", "VARRAY", "", "NUMLIST", kImgOut),                 // 10
        node("1", "NUMBER", "5", QString(), kImgOut, 10),            // 11
        node("2", "VARCHAR2", "x", QString(), kImgOut, 10),          // 12
    };
    const TExecCall call = MakeExecSQL(tree, "F", false, kClient19);
    ASSERT_FALSE(call.CanOpen);
    // Node 10, the VARRAY itself, has no bind; only its elements 11 and 12 do.
    EXPECT_EQ(names(call.Binds), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "11", "12"}));
    // Size is 65535 for VARCHAR2 and 32767 for RAW, the room a returned text needs, and 0 where no
    // size is set. NUMBER is bound as text, so "12.5" arrives as typed, while BINARY_INTEGER is
    // converted: "42" becomes 42 and "abc" becomes 0.
    struct Expect {
        QString name;
        TParamType dir;
        TFieldType type;
        int size;
        QVariant value;
    } expected[] = {
        {"0", ptResult, ftWideString, 65535, ""},
        {"1", ptInput, ftWideString, 0, "12.5"},
        {"2", ptOutput, ftWideString, 0, QVariant()},
        {"3", ptInput, ftInteger, 0, qlonglong(1)},
        {"4", ptInputOutput, ftInteger, 0, qlonglong(0)},
        {"5", ptInput, ftInteger, 0, qlonglong(42)},
        {"6", ptInput, ftDateTime, 0, QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
        {"7", ptOutput, ftWideString, 32767, "0AFF"},
        {"8", ptInput, ftWideString, 65535, ""},
        {"9", ptInputOutput, ftWideString, 0, QVariant()},
        {"11", ptInput, ftWideString, 0, "5"},
        {"12", ptInput, ftWideString, 65535, "x"},
    };
    for (const Expect& e : expected) {
        const TExecBind* b = bindOf(call.Binds, e.name);
        // Must be an ASSERT: the lines below dereference the pointer, and a missing bind would
        // crash the test run.
        ASSERT_TRUE(b) << e.name.toStdString();
        EXPECT_EQ(b->ParamType, e.dir) << e.name.toStdString();
        EXPECT_EQ(b->DataType, e.type) << e.name.toStdString();
        EXPECT_EQ(b->Size, e.size) << e.name.toStdString();
        EXPECT_EQ(b->Value, e.value) << e.name.toStdString();
    }
    // An empty string is an empty text (NULL in the database), an empty NUMBER no value at all.
    EXPECT_FALSE(bindOf(call.Binds, "8")->Value.isNull());

    // Clients before 9.0 take plain strings.
    const TExecCall old = MakeExecSQL(tree, "F", false, kClient8);
    // Only binds that carry a value change to the plain string type.
    EXPECT_EQ(bindOf(old.Binds, "1")->DataType, ftString);
    EXPECT_EQ(bindOf(old.Binds, "8")->DataType, ftString);
    EXPECT_EQ(bindOf(old.Binds, "2")->DataType, ftWideString); // no value: the type stays

    // A DATE that is not one stops before anything runs.
    TExecTree bad = tree;
    // SubItems[1] is the typed value. It is converted while the call is being put together, so the
    // exception comes before a query has been touched.
    bad[6].SubItems[1] = "yesterday";
    EXPECT_THROW(MakeExecSQL(bad, "F", false, kClient19), EzqError);
}

TEST(ExecBinds, AppliedToTheQuery)
{
    const TExecTree tree{node("A", "NUMBER", "1", "NUMBER", kImgIn), node("B", "VARCHAR2", "", "VARCHAR2", kImgOut)};
    TADQuery query;
    // Gives the query a parameter of its own first, to show that the new text replaces the old
    // parameters: the count below is 2, not 3.
    query.SetSQL("SELECT :OLD FROM DUAL");
    ApplyExecCall(query, MakeExecSQL(tree, "P", false, kClient19));
    // The lines of the block are joined by line feeds, with none after the last.
    EXPECT_EQ(query.SQL(), "BEGIN\n  P\n  (\n    :0,\n    :1\n  );\nEND;");
    ASSERT_EQ(query.Params().Count(), 2);
    EXPECT_EQ(query.ParamByName("0")->ParamType, ptInput);
    EXPECT_EQ(query.ParamByName("0")->Value, "1");
    EXPECT_EQ(query.ParamByName("1")->ParamType, ptOutput);
    // The size has to reach the query's parameter too, since an output text has no value to derive
    // a length from.
    EXPECT_EQ(query.ParamByName("1")->Size, 65535);
}

TEST(ExecResult, ValueTexts)
{
    // CHAR and NCHAR are padded to their declared length, so blanks, tabs and line ends at the end
    // are cut. VARCHAR2 keeps its blanks because they belong to the value.
    EXPECT_EQ(ExecResultText("CHAR", QString("AB   ")), "AB");
    EXPECT_EQ(ExecResultText("NCHAR", QString("AB\t\r\n")), "AB");
    EXPECT_EQ(ExecResultText("VARCHAR2", QString("AB  ")), "AB  ");
    EXPECT_EQ(ExecResultText("PL/SQL BOOLEAN", qlonglong(1)), "TRUE");
    EXPECT_EQ(ExecResultText("PL/SQL BOOLEAN", qlonglong(0)), "FALSE");
    // A number other than 0 or 1 gives no text at all, which a caller must tell apart from
    // "(null)", the text for a null value.
    EXPECT_EQ(ExecResultText("PL/SQL BOOLEAN", qlonglong(7)), std::nullopt);
    EXPECT_EQ(ExecResultText("PL/SQL BOOLEAN", QVariant()), "(null)");
    EXPECT_EQ(ExecResultText("NUMBER", QVariant()), "(null)");
    // A CHAR of blanks becomes an empty text, not "(null)": the null check looks at the value
    // before trimming.
    EXPECT_EQ(ExecResultText("CHAR", QString("   ")), "");
}

} // namespace
