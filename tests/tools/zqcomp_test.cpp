// The object comparison without a window: the object-list query per kind and mode, the pairing of
// two lists with canned scripts (its results and their order), the script options of a run and the
// workbook of the result.

#include "tools/zqcomp.h"

#include "core/zqoption.h"
#include "platform/workbook.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// ---- the object-list query ----

struct QueryCase {
    const char* what;
    QList<int> codes;
    bool dba;
    QString schema;
    // The expected query line by line, compared exactly, so the blanks at line ends count.
    QStringList lines;
};

TEST(CompObjectQuery, GivesEachKindsSourceAndOwnerLine)
{
    // The codes select the kinds, but their order does not matter: {64, 45} gives the TABLE part
    // before the link part. Kinds found in ALL_OBJECTS share one query form; the others have their
    // own view and supply the type as a literal. The DBA flag moves links and logs to DBA_ views,
    // while materialized views and refresh groups stay on ALL_ views. Sorting goes by column
    // number because the joined parts name their columns differently.
    const QList<QueryCase> cases{
        {"one kind of ALL_OBJECTS, one owner", {47}, false, "SCOTT",
         {"SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'VIEW'", " AND OWNER = 'SCOTT'",
          "ORDER BY 1, 2, 3"}},
        {"every owner: no owner line", {54}, false, kAllOwners,
         {"SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'PACKAGE BODY'", "ORDER BY 1, 2, 3"}},
        {"kinds in the bar's order, joined", {64, 45}, false, "HR",
         {"SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'", " AND OWNER = 'HR'",
          "UNION ALL", "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS ", "WHERE OWNER = 'HR'",
          "ORDER BY 1, 2, 3"}},
        {"links and logs of a DBA", {62, 64}, true, "HR",
         {"SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ", "WHERE LOG_OWNER = 'HR'", "UNION ALL",
          "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ", "WHERE OWNER = 'HR'", "ORDER BY 1, 2, 3"}},
        {"logs of another user", {62}, false, "HR",
         {"SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS ", "WHERE LOG_OWNER = 'HR'",
          "ORDER BY 1, 2, 3"}},
        {"materialized views and refresh groups", {63, 61}, true, kAllOwners,
         {"SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS ", "UNION ALL",
          "SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ", "ORDER BY 1, 2, 3"}},
        {"refresh group owner", {63}, false, "A",
         {"SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ", "WHERE ROWNER = 'A'", "ORDER BY 1, 2, 3"}},
        {"a typed owner with a quote stays a literal", {47}, false, "O'X",
         {"SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'VIEW'", " AND OWNER = 'O''X'",
          "ORDER BY 1, 2, 3"}},
    };
    for (const QueryCase& c : cases)
        EXPECT_EQ(PrepareObjectQuery(c.codes, c.dba, c.schema), c.lines) << c.what;
}

TEST(CompObjectQuery, NoKindChosenListsAllTwentyOne)
{
    const QStringList lines = PrepareObjectQuery({}, false, kAllOwners);
    // 21 kinds need 20 joins. 17 of them come from ALL_OBJECTS and are collected below; the other
    // 4 (links, logs, materialized views, refresh groups) begin with a quoted type and do not
    // match the prefix.
    ASSERT_EQ(CompKinds().size(), 21);
    EXPECT_EQ(lines.count("UNION ALL"), 20);
    QStringList types;
    for (const QString& line : lines)
        if (line.startsWith("SELECT OBJECT_TYPE"))
            types << line.section('\'', 1, 1);
    EXPECT_EQ(types, QStringList({"TABLE", "INDEX", "VIEW", "JAVA SOURCE", "JAVA CLASS", "JAVA RESOURCE", "PROCEDURE",
                                  "FUNCTION", "PACKAGE", "PACKAGE BODY", "TYPE", "TYPE BODY", "TRIGGER", "SEQUENCE",
                                  "CLUSTER", "SYNONYM", "LIBRARY"}));
    EXPECT_EQ(lines.last(), "ORDER BY 1, 2, 3");
}

// ---- pairing ----

// A run over canned scripts: side n's script of "OWNER.NAME" (or of "NAME" for any owner), a
// missing one empty, an entry "!text" a failure with that error.
struct CannedRun {
    // Index 0 is side 1 and index 1 is side 2, hence side - 1 in the lookup.
    QMap<QString, QString> scripts[2];
    QList<TCompRow> rows;
    QStringList scripted; // "side:owner.name" in the order asked
    int stopAfter = -1;   // Interrupted answers true from this call on
    // Counts the calls only while stopAfter is 0 or more. With stopAfter 3 the calls seeing 0, 1
    // and 2 go on and the fourth stops the run.
    int asked = 0;

    // The callbacks hold the this pointer, so the CannedRun has to outlive the run and must not be
    // moved in between. They fill rows and scripted as side effects, which the tests read
    // afterwards.
    TCompRun Run(const QString& schema1 = kAllOwners, const QString& schema2 = kAllOwners)
    {
        TCompRun run;
        run.Schema1 = schema1;
        run.Schema2 = schema2;
        run.Script = [this](int side, const TCompObject& o) {
            scripted << QString("%1:%2.%3").arg(side).arg(o.Owner, o.Name);
            const QMap<QString, QString>& s = scripts[side - 1];
            // The entry with an owner wins over the one with the bare name, so a test can use bare
            // names unless the owner asked for matters.
            const QString text = s.value(o.Owner + "." + o.Name, s.value(o.Name));
            if (text.startsWith('!'))
                return TCompScript{QString(), text.mid(1)};
            return TCompScript{text, text.isEmpty() ? QString("没有脚本") : QString()};
        };
        run.Interrupted = [this] { return stopAfter >= 0 && asked++ >= stopAfter; };
        run.AddRow = [this](const TCompRow& row) { rows << row; };
        return run;
    }

    QStringList Shown() const
    {
        QStringList out;
        // The arg call with four texts replaces them in one pass, so a percent sign in a name is
        // not taken for a place marker.
        for (const TCompRow& r : rows)
            out << QString("%1|%2|%3|%4").arg(r.Name, r.Owner, r.Type, CompResultText(r.Result));
        return out;
    }
};

TCompObject Obj(const QString& owner, const QString& name, const QString& type = "VIEW")
{
    return {type, name, owner};
}

TEST(CompPairing, ResultsComeInThreeBlocksInDescendingOrder)
{
    CannedRun c;
    c.scripts[0] = {{"A", "CREATE A"}, {"B", "CREATE B"}, {"C", "CREATE C"}};
    c.scripts[1] = {{"A", "CREATE A"}, {"B", "CREATE B2"}, {"C", "CREATE C"}};
    const QList<TCompObject> list1{Obj("S", "A"), Obj("S", "B"), Obj("S", "C"), Obj("S", "D"), Obj("S", "E")};
    const QList<TCompObject> list2{Obj("S", "A"), Obj("S", "B"), Obj("S", "C"), Obj("S", "X"), Obj("S", "Y")};
    // Pairs come first, then the objects of side 1 alone, then those of side 2 alone. Each block
    // runs from the end of its list: C, B, A, then E, D, then Y, X.
    ASSERT_TRUE(CompareObjects(list1, list2, c.Run()));
    EXPECT_EQ(c.Shown(), QStringList({"C|S|VIEW|内容一致", "B|S|VIEW|内容不一致", "A|S|VIEW|内容一致",
                                      "E|S|VIEW|只存在于比较对象1中", "D|S|VIEW|只存在于比较对象1中",
                                      "Y|S|VIEW|只存在于比较对象2中", "X|S|VIEW|只存在于比较对象2中"}));
    // Side 2 is scripted first, with the key's owner on both sides.
    EXPECT_EQ(c.scripted.mid(0, 2), QStringList({"2:S.C", "1:S.C"}));
}

TEST(CompPairing, KindAndOwnerArePartOfTheKey)
{
    CannedRun c;
    // Both sides would give the same script for A, so pairing by name alone would show up as an
    // equal row.
    c.scripts[0] = c.scripts[1] = {{"A", "X"}};
    // Same name, other kind; same name, other owner (both sides on every owner).
    const QList<TCompObject> list1{Obj("S", "A", "TABLE"), Obj("S", "A")};
    const QList<TCompObject> list2{Obj("S", "A", "INDEX"), Obj("T", "A")};
    CompareObjects(list1, list2, c.Run());
    EXPECT_EQ(c.Shown(), QStringList({"A|S|VIEW|只存在于比较对象1中", "A|S|TABLE|只存在于比较对象1中",
                                      "A|T|VIEW|只存在于比较对象2中", "A|S|INDEX|只存在于比较对象2中"}));
    EXPECT_TRUE(c.scripted.isEmpty());
}

TEST(CompPairing, CrossSchemaPairsByNameAndShowsEachSidesSchema)
{
    CannedRun c;
    // The scripts are stored under owner and name, so asking a side for the other side's schema
    // would find no text and turn the row into 无法比较.
    c.scripts[0] = {{"DEV.V1", "CREATE V1"}, {"DEV.V2", "CREATE V2"}};
    c.scripts[1] = {{"TST.V1", "CREATE V1"}, {"TST.V2", "CREATE V2 changed"}};
    const QList<TCompObject> list1{Obj("DEV", "V1"), Obj("DEV", "V2"), Obj("DEV", "V3")};
    const QList<TCompObject> list2{Obj("TST", "V1"), Obj("TST", "V2"), Obj("TST", "V4")};
    const TCompRun run = c.Run("DEV", "TST");
    ASSERT_TRUE(run.CrossSchema());
    CompareObjects(list1, list2, run);
    EXPECT_EQ(c.Shown(), QStringList({"V2|DEV|VIEW|内容不一致", "V1|DEV|VIEW|内容一致", "V3|DEV|VIEW|只存在于比较对象1中",
                                      "V4|TST|VIEW|只存在于比较对象2中"}));
    // Each side scripts its own schema.
    EXPECT_EQ(c.scripted, QStringList({"2:TST.V2", "1:DEV.V2", "2:TST.V1", "1:DEV.V1"}));
}

TEST(CompPairing, CrossSchemaOnlyBetweenTwoNamedOwners)
{
    struct {
        QString s1, s2;
        bool cross;
    } const cases[] = {{"A", "B", true}, {"A", "A", false}, {kAllOwners, "B", false}, {"A", kAllOwners, false}};
    // Names pair across owners only when both are named and differ. The same owner twice, or every
    // owner on one side, keeps the owner in the key.
    for (const auto& c : cases) {
        TCompRun run;
        run.Schema1 = c.s1;
        run.Schema2 = c.s2;
        EXPECT_EQ(run.CrossSchema(), c.cross) << c.s1.toStdString() << " " << c.s2.toStdString();
    }
    // One side on every owner: only the named owner's objects can pair.
    CannedRun c;
    c.scripts[0] = c.scripts[1] = {{"V", "CREATE V"}};
    // B.V would be equal in text, but side 1 lists owner A alone, so it stays one-sided.
    CompareObjects({Obj("A", "V")}, {Obj("A", "V"), Obj("B", "V")}, c.Run("A", kAllOwners));
    EXPECT_EQ(c.Shown(), QStringList({"V|A|VIEW|内容一致", "V|B|VIEW|只存在于比较对象2中"}));
}

TEST(CompPairing, LetterCaseOnlyPairsWhenNoExactNameIsThere)
{
    CannedRun c;
    c.scripts[0] = c.scripts[1] = {{"Emp", "CREATE Emp"}, {"EMP", "CREATE EMP"}};
    // Side 1 holds both spellings, side 2 only one: that one pairs with its own spelling.
    CompareObjects({Obj("S", "EMP"), Obj("S", "Emp")}, {Obj("S", "EMP")}, c.Run());
    // Pairs are sought from the end of the list, so Emp is reached before EMP. It must not take
    // side 2's EMP, which belongs to the exact spelling.
    EXPECT_EQ(c.Shown(), QStringList({"EMP|S|VIEW|内容一致", "Emp|S|VIEW|只存在于比较对象1中"}));
    // A spelling alone on each side pairs, scripted by side 1's name on both sides.
    CannedRun d;
    d.scripts[0] = d.scripts[1] = {{"Emp", "CREATE Emp"}};
    CompareObjects({Obj("S", "Emp")}, {Obj("s", "EMP")}, d.Run());
    EXPECT_EQ(d.Shown(), QStringList({"Emp|S|VIEW|内容一致"}));
    EXPECT_EQ(d.scripted, QStringList({"2:S.Emp", "1:S.Emp"}));
}

TEST(CompPairing, EmptyOrFailedScriptsCannotBeCompared)
{
    CannedRun c;
    // ONE has text on side 1 alone, FAIL fails on side 1, ERR1 is equal despite its name, and BOTH
    // has no entry on either side.
    c.scripts[0] = {{"ONE", "CREATE ONE"}, {"FAIL", "!ORA-00942: table or view does not exist"}, {"ERR1", "X"}};
    c.scripts[1] = {{"ONE", ""}, {"FAIL", "CREATE FAIL"}, {"ERR1", "X"}};
    // Both empty; one empty; one failing; equal texts.
    CompareObjects({Obj("S", "BOTH"), Obj("S", "ERR1"), Obj("S", "FAIL"), Obj("S", "ONE")},
                   {Obj("S", "BOTH"), Obj("S", "ERR1"), Obj("S", "FAIL"), Obj("S", "ONE")}, c.Run());
    // The rows are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(c.Shown(), QStringList({"ONE|S|VIEW|无法比较", "FAIL|S|VIEW|无法比较", "ERR1|S|VIEW|内容一致",
                                      "BOTH|S|VIEW|无法比较"}));
    EXPECT_EQ(c.rows[0].Reason, "比较对象2：没有脚本");
    EXPECT_EQ(c.rows[1].Reason, "比较对象1：ORA-00942: table or view does not exist");
    // Two empty scripts are equal as strings, yet the pair is not called equal. Both reasons are
    // given, side 1 first, although side 2 is scripted first.
    EXPECT_EQ(c.rows[3].Reason, "比较对象1：没有脚本\n比较对象2：没有脚本");
    EXPECT_TRUE(c.rows[2].Reason.isEmpty());
}

TEST(CompPairing, ScriptsCompareCharacterByCharacter)
{
    // Blanks at a line end, line breaks of another kind, a blank line at the end, letter case and
    // indentation each make a difference; only the same text is the same.
    const QString base = "CREATE A\r\n  X\r\n/\r\n";
    const std::vector<std::pair<QString, QString>> cases = {
        {"SAME", base},
        {"TRAILING_BLANK", "CREATE A  \r\n  X\r\n/\r\n"},
        {"TRAILING_TAB", "CREATE A\r\n  X\t\r\n/\r\n"},
        {"LF_ONLY", "CREATE A\n  X\n/\n"},
        {"EXTRA_LINE_AT_END", base + "\r\n"},
        {"CASE", "create A\r\n  X\r\n/\r\n"},
        {"INDENT", "CREATE A\r\n X\r\n/\r\n"},
    };
    CannedRun c;
    QList<TCompObject> list;
    QStringList expected;
    for (const auto& [name, text] : cases) {
        c.scripts[0][name] = base;
        c.scripts[1][name] = text;
        list << Obj("S", name);
        // Prepended because pairs are reported from the end of the list.
        expected.prepend(name + "|S|VIEW|" + (name == "SAME" ? "内容一致" : "内容不一致"));
    }
    CompareObjects(list, list, c.Run());
    EXPECT_EQ(c.Shown(), expected);
}

TEST(CompPairing, NamesLongerThanThirtyPairCorrectly)
{
    // Two names sharing their first 30 characters, and a 128-character one.
    const QString base(30, 'N');
    // The first two names have 34 characters; a key cut to 30 would make them one object and
    // compare the wrong scripts.
    const QString long1 = base + "_ONE", long2 = base + "_TWO", longest(128, 'L');
    CannedRun c;
    c.scripts[0] = {{long1, "1"}, {long2, "2"}, {longest, "3"}};
    c.scripts[1] = {{long1, "1"}, {long2, "2 changed"}, {longest, "3"}};
    CompareObjects({Obj("S", long1), Obj("S", long2), Obj("S", longest)},
                   {Obj("S", long1), Obj("S", long2), Obj("S", longest)}, c.Run());
    EXPECT_EQ(c.Shown(), QStringList({longest + "|S|VIEW|内容一致", long2 + "|S|VIEW|内容不一致",
                                      long1 + "|S|VIEW|内容一致"}));
}

TEST(CompPairing, ResultBoxesFilterRowsAndPairsNeverBecomeOneSided)
{
    const QList<TCompObject> list1{Obj("S", "SAME"), Obj("S", "DIFF"), Obj("S", "ONLY1")};
    const QList<TCompObject> list2{Obj("S", "SAME"), Obj("S", "DIFF"), Obj("S", "ONLY2")};
    struct {
        bool eq, ne, o1, o2;
        QStringList names;
    } const cases[] = {
        {true, false, false, false, {"SAME"}},
        {false, true, false, false, {"DIFF"}},
        {false, false, true, false, {"ONLY1"}},
        {false, false, false, true, {"ONLY2"}},
        {false, false, true, true, {"ONLY1", "ONLY2"}},
    };
    // The boxes left out must hide their rows without changing the pairing: SAME and DIFF exist on
    // both sides, so they must not show up as one-sided when just Only1 or Only2 is set.
    for (const auto& k : cases) {
        CannedRun c;
        c.scripts[0] = {{"SAME", "S"}, {"DIFF", "D1"}};
        c.scripts[1] = {{"SAME", "S"}, {"DIFF", "D2"}};
        TCompRun run = c.Run();
        run.Equal = k.eq;
        run.NotEqual = k.ne;
        run.Only1 = k.o1;
        run.Only2 = k.o2;
        CompareObjects(list1, list2, run);
        QStringList names;
        for (const TCompRow& r : c.rows)
            names << r.Name;
        EXPECT_EQ(names, k.names) << k.eq << k.ne << k.o1 << k.o2;
        // Without equal or different rows asked for, nothing is scripted.
        EXPECT_EQ(c.scripted.isEmpty(), !k.eq && !k.ne);
    }
}

TEST(CompPairing, InterruptionKeepsTheRowsSoFar)
{
    const QList<TCompObject> list1{Obj("S", "A"), Obj("S", "B"), Obj("S", "C"), Obj("S", "ONLY1")};
    const QList<TCompObject> list2{Obj("S", "A"), Obj("S", "B"), Obj("S", "C"), Obj("S", "ONLY2")};
    CannedRun c;
    c.scripts[0] = c.scripts[1] = {{"A", "x"}, {"B", "x"}, {"C", "x"}};
    c.stopAfter = 3; // ONLY1, C and B are asked for; A is not
    // The interruption also drops the one-sided blocks: ONLY1 was already passed without a partner
    // but is not reported, as those rows come after the pairs.
    EXPECT_FALSE(CompareObjects(list1, list2, c.Run()));
    EXPECT_EQ(c.Shown(), QStringList({"C|S|VIEW|内容一致", "B|S|VIEW|内容一致"}));

    // A failing script ends the run the same way, with the rows given so far.
    CannedRun d;
    d.scripts[0] = d.scripts[1] = {{"C", "x"}};
    TCompRun run = d.Run();
    run.Script = [&](int side, const TCompObject& o) {
        if (o.Name == "B")
            throw std::runtime_error("连接已经关闭。");
        // The message comes with each script here, even with the text x of C. C still counts as
        // equal, so a message alone does not make a script unusable.
        return TCompScript{d.scripts[side - 1].value(o.Name), "没有脚本"};
    };
    EXPECT_THROW(CompareObjects(list1, list2, run), std::runtime_error);
    // AddRow hands over each row as it is found, so the row of C survives the exception.
    EXPECT_EQ(d.Shown(), QStringList({"C|S|VIEW|内容一致"}));
}

// ---- script options ----

TEST(CompScriptOptions, SetForTheRunAndRestoredOnEveryPath)
{
    // ScriptOption is global. The starting values are ones a run changes, so a missed restore
    // would show: Index and Insert go off, and Owner becomes 3 when the argument is true but stays
    // 1 when it is false.
    ScriptOption.Owner = 1;
    ScriptOption.Index = true;
    ScriptOption.Insert = true;
    {
        // Lives until the end of the block; its destructor puts the values back.
        const TCompScriptOptions same(false);
        EXPECT_EQ(ScriptOption.Owner, 1);
        EXPECT_FALSE(ScriptOption.Index);
        EXPECT_FALSE(ScriptOption.Insert);
    }
    EXPECT_EQ(ScriptOption.Owner, 1);
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_TRUE(ScriptOption.Insert);
    try {
        const TCompScriptOptions cross(true);
        EXPECT_EQ(ScriptOption.Owner, 3);
        // Unwinding destroys cross, so the restore is tested for a run that ends in an exception.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ScriptOption.Owner, 1);
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_TRUE(ScriptOption.Insert);
}

// ---- workbook ----

TEST(CompWorkbook, CaptionsThenRowsAllAsText)
{
    const QString target = zqtest::TestDir() + "/out/OBJECTCOMP.xlsx";
    QDir().mkpath(zqtest::TestDir() + "/out");
    WriteCompWorkbook(target, {"对象名", "SCHEMA", "类型", "比较结果"},
                      {{"123", "SCOTT", "TABLE", "内容一致"}, {"V\r\nX", "HR", "VIEW", "只存在于比较对象2中"}});
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(sheet.Cell(0, 0), "对象名");
    EXPECT_EQ(sheet.Cell(0, 3), "比较结果");
    EXPECT_EQ(sheet.Cell(1, 0), "123");
    EXPECT_EQ(sheet.Cell(1, 3), "内容一致");
    // The line break in the name, CR and LF together, becomes a single blank.
    EXPECT_EQ(sheet.Cell(2, 0), "V X");
    EXPECT_EQ(sheet.Cell(2, 3), "只存在于比较对象2中");
    EXPECT_EQ(sheet.cells.size(), 12);
}

// A writer whose save fails, as a full disk makes it.
class FailingWriter : public zq::TWorkbookWriter {
public:
    // The calls before Save succeed silently, so the failure strikes at the last step, after the
    // cells have been given.
    void Begin(const QString&, const QString&, const QString&, bool) override {}
    QStringList SheetNames() const override { return {"Sheet1"}; }
    QString SelectedSheet() const override { return "Sheet1"; }
    void SelectSheet(const QString&) override {}
    void AddSheet(const QString&) override {}
    void SetColumnWidth(int, double) override {}
    void SetColumnText(int) override {}
    void SetRowText(int) override {}
    void WriteText(int, int, const QString&) override {}
    void WriteNumber(int, int, double) override {}
    void Save() override { throw std::runtime_error("disk full"); }
};

TEST(CompWorkbook, FailedSaveLeavesTheOldFile)
{
    const QString target = zqtest::TestDir() + "/keep.xlsx";
    {
        // The inner block closes the file, so its text is on disk before the writer runs.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // SetWorkbookWriterFactory returns the factory it replaces. EXPECT_THROW lets the test go on
    // even when it fails, so the restore below is reached and later saves use the former writer
    // again.
    const zq::TWorkbookWriterFactory old = zq::SetWorkbookWriterFactory([] { return std::make_unique<FailingWriter>(); });
    EXPECT_THROW(WriteCompWorkbook(target, {"A"}, {{"1"}}), std::runtime_error);
    zq::SetWorkbookWriterFactory(old);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    // Closed before the next save, which replaces this same file.
    f.close();
    // A good save replaces it.
    WriteCompWorkbook(target, {"A"}, {{"1"}});
    EXPECT_EQ(zq::ReadWorkbookSheet(target).Cell(1, 0), "1");
}

} // namespace
