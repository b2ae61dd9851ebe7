// The object tree, the list rows, the stored layout and find history, index fragmentation and the
// enabling of the object list's actions.

#include "objects/zqobjlist.h"

#include "core/zqreg.h"
#include "core/zqsub.h"
#include "app/zqdispatch.h"
#include "controls/zqlistview.h"
#include "platform/zqdataset.h"
#include "platform/zqdb.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <utility>

using zqtest::TestServer;

namespace {

// Texts of the children of an item, "text/image" each.
QStringList children(const TObjectTreeItem& item)
{
    // Keeps the children in their order, so comparing the returned list checks the sorting as well
    // as the texts and images. Only direct children are read; a deeper level needs a call on the
    // child itself.
    QStringList texts;
    for (const TObjectTreeItem& child : item.Children)
        texts << child.Text + "/" + QString::number(child.ImageIndex);
    return texts;
}

// The input holds the address of options, so a test can change an option after SetUp and the next
// ObjectTree call sees it. GoogleTest builds a new fixture for each test, so such changes do not
// reach the next one.
class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.ShowTable = options.ShowSynonym = options.ShowDBLink = true;
        in.Options = &options;
        in.Database = "ORCL";
        // Unsorted, with one name in lower case: sorted without regard to case, hr falls between
        // ADAMS and SCOTT, while a plain comparison would put it after SYS.
        in.Users = {"SYS", "hr", "SCOTT", "ADAMS"};
        in.LoginUser = "SCOTT";
        in.DBVer = 100200;
    }
    TzqOption options;
    TObjectTreeInput in;
};

TEST_F(ObjectTreeTest, UsersFirstWithAllUsersAddsPublicLast)
{
    in.Instance = "orcl1";
    const TObjectTreeItem root = ObjectTree(in);
    EXPECT_EQ(root.Text, "ORCL(orcl1)");
    EXPECT_EQ(root.ImageIndex, 1);
    // Image 3 marks the login user and 2 the other owners. PUBLIC is put at the end instead of
    // being sorted in, where it would stand between hr and SCOTT.
    EXPECT_EQ(children(root), QStringList({"ADAMS/2", "hr/2", "SCOTT/3", "SYS/2", "PUBLIC/2"}));
    EXPECT_EQ(children(root.Children[2]), QStringList({"TABLE/45", "SYNONYM/60", "DATABASE LINK/64"}));
    EXPECT_EQ(children(root.Children[4]), QStringList({"SYNONYM/60", "DATABASE LINK/64"}));
    // The login user's node is the one selected and expanded.
    EXPECT_TRUE(root.Children[2].Selected && root.Children[2].Expanded);
    EXPECT_FALSE(root.Selected || root.Children[0].Selected || root.Children[0].Expanded);

    // The login user leaves its sorted place, third here, and moves to the front. The input needs
    // no update because it points to these options.
    options.UserFirst = true;
    EXPECT_EQ(children(ObjectTree(in)).first(), "SCOTT/3");
}

TEST_F(ObjectTreeTest, OwnerFilters)
{
    // Disp 1 narrows the tree to the login user, and PUBLIC is left out as well.
    in.Disp = 1;
    TObjectTreeItem root = ObjectTree(in);
    EXPECT_EQ(children(root), QStringList{"SCOTT/3"});
    EXPECT_TRUE(root.Children[0].Selected);

    // The chosen set, compared without regard to case; PUBLIC only when chosen.
    in.Disp = 2;
    in.ChosenOwners = {"HR", "sys"};
    // The node shows the spelling from Users, not the one from the chosen set: "HR" is chosen and
    // "hr" is shown.
    EXPECT_EQ(children(ObjectTree(in)), QStringList({"hr/2", "SYS/2"}));
    in.ChosenOwners = {"HR", "PUBLIC"};
    EXPECT_EQ(children(ObjectTree(in)), QStringList({"hr/2", "PUBLIC/2"}));
    // No owner chosen: every user, no PUBLIC.
    in.ChosenOwners.clear();
    EXPECT_EQ(children(ObjectTree(in)), QStringList({"ADAMS/2", "hr/2", "SCOTT/3", "SYS/2"}));
}

TEST_F(ObjectTreeTest, KindsFirstAddsPublicWhenChosen)
{
    // TreeSort 1 turns the two levels round: the kinds stand under the root and the owners under
    // each kind.
    options.TreeSort = 1;
    in.Disp = 0;
    // With Disp 0 the chosen set does not narrow the owners, so all four users are still expected
    // under the synonyms. PUBLIC is missing there because the set does not name it.
    in.ChosenOwners = {"SCOTT"};
    TObjectTreeItem root = ObjectTree(in);
    // In this order the root is the selected node, whereas with users first it is the login user's
    // node.
    EXPECT_TRUE(root.Selected);
    EXPECT_EQ(children(root), QStringList({"TABLE/45", "SYNONYM/60", "DATABASE LINK/64"}));
    EXPECT_EQ(children(root.Children[1]), QStringList({"ADAMS/2", "hr/2", "SCOTT/3", "SYS/2"}));

    // PUBLIC in the chosen set shows under synonyms and links whatever Disp is.
    in.Disp = 1;
    in.ChosenOwners = {"PUBLIC"};
    root = ObjectTree(in);
    // Disp 1 leaves SCOTT alone under the tables. PUBLIC joins only the synonyms and the links,
    // the same two kinds it has as an owner node with users first.
    EXPECT_EQ(children(root.Children[0]), QStringList{"SCOTT/3"});
    EXPECT_EQ(children(root.Children[1]), QStringList({"SCOTT/3", "PUBLIC/2"}));
    EXPECT_EQ(children(root.Children[2]), QStringList({"SCOTT/3", "PUBLIC/2"}));
}

TEST(ObjectKinds, ByOptionsAndVersion)
{
    // The loop below switches on 22 flags, as many as there are codes from 45 to 66. A new kind
    // needs its flag in that loop and its code in the range after it to be covered here.
    TzqOption all;
    for (bool* shown : {&all.ShowTable, &all.ShowIndex, &all.ShowView, &all.ShowJavaS, &all.ShowJavaC,
                        &all.ShowJavaR, &all.ShowProc, &all.ShowFunc, &all.ShowPack, &all.ShowPackB, &all.ShowType,
                        &all.ShowTypeB, &all.ShowTrigger, &all.ShowSeq, &all.ShowCluster, &all.ShowSynonym,
                        &all.ShowMView, &all.ShowMViewlog, &all.ShowRefresh, &all.ShowDBLink, &all.ShowLibrary,
                        &all.ShowConst})
        *shown = true;
    QList<int> every;
    for (int code = 45; code <= 66; ++code)
        every << code;
    EXPECT_EQ(ShownKinds(all, 100200), every);
    // 8.0.5: types and libraries, no Java.
    const QList<int> v805 = ShownKinds(all, 80005);
    EXPECT_FALSE(v805.contains(48) || v805.contains(49) || v805.contains(50));
    EXPECT_TRUE(v805.contains(55) && v805.contains(56) && v805.contains(65));
    // Only the number is checked: 16 of the 22 kinds are left. The six that go match the three
    // Java codes plus 55, 56 and 65, which version 8.0.5 still has.
    EXPECT_EQ(ShownKinds(all, 73400).size(), 22 - 6);

    TzqOption some;
    // The codes come back in ascending order, so the view's 47 stands before the constraint's 66.
    some.ShowView = some.ShowConst = true;
    EXPECT_EQ(ShownKinds(some, 100200), QList<int>({47, 66}));
}

TEST(ObjectTreeOwners, ReadFromTheDatabaseKeyWithoutCreatingIt)
{
    EXPECT_TRUE(ChosenOwners("ORCL").isEmpty());
    TzqRegistry reg;
    // This check has to stay between the first read and the OpenKey below: it proves that reading
    // left no key behind, and the next line creates that key itself.
    EXPECT_FALSE(reg.KeyExists(kRegRoot + "\\OBJECTTREE\\ORCL"));
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\OBJECTTREE\\ORCL", true));
    // All owners are kept in one value, one to a line. The line break after the last name must not
    // yield an empty owner, as the comparison of the whole list shows.
    reg.WriteString("Schema", "SCOTT\r\nHR\r\n");
    reg.CloseKey();
    EXPECT_EQ(ChosenOwners("ORCL"), QStringList({"SCOTT", "HR"}));
    EXPECT_TRUE(ChosenOwners("TEST").isEmpty());
}

TEST(ObjectListRow, FromResultFields)
{
    TObjectListLayout table;
    table.ViewType = "TABLE";
    // The first field only chooses the image, the second becomes the caption and the rest become
    // the sub-items in order. The type therefore appears twice in a row of fields: once for the
    // image and once as a visible column.
    TzqListItem item = ObjectListItem({"TABLE", "EMP", "SCOTT", "TABLE", "USERS", "10", "40"}, table);
    EXPECT_EQ(item.Caption, "EMP");
    EXPECT_EQ(item.ImageIndex, 45);
    EXPECT_EQ(item.SubItems, QStringList({"SCOTT", "TABLE", "USERS", "10", "40"}));

    // A partition shows as table.partition with its own code; an unknown type has none.
    item = ObjectListItem({"TABLE PARTITION", "SALES.P2024", "SCOTT", "TABLE PARTITION", " "}, table);
    // Code 73 lies outside the range 45 to 66 of the tree's kinds, so a partition can have an
    // image without being a kind node.
    EXPECT_EQ(item.ImageIndex, 73);
    EXPECT_EQ(ObjectListItem({"TABLE SUBPARTITION", "S.P.Q", "SCOTT", "TABLE SUBPARTITION"}, table).ImageIndex, -1);
}

TEST(ObjectListRow, SharedTextsAreTheTextsOfTheirBytes)
{
    TObjectListTexts texts;
    // The first argument is the column and the second the UTF-8 bytes. This copy stays alive so
    // that the later check can see whether a repeat uses the same string data.
    const QString owner = texts.Text(2, "SCOTT");
    EXPECT_EQ(texts.Text(2, "SCOTT"), "SCOTT");
    EXPECT_TRUE(texts.Text(2, "SCOTT").isSharedWith(owner)) << "a repeated text is kept once";
    EXPECT_EQ(texts.Text(3, "SCOTT"), "SCOTT") << "columns are apart";
    // Six bytes make two characters here, so a lookup that took each byte for a character would
    // fail.
    EXPECT_EQ(texts.Text(2, "\xE5\x91\x98\xE5\xB7\xA5"), QString::fromUtf8("员工"));
    // A column of names (texts that do not repeat) still gives every text.
    for (int i = 0; i < 600; ++i) {
        // 400 different names come first, then T0 to T199 a second time. This covers new names as
        // well as repeated ones after a long run of different texts; only the text is checked, not
        // whether it is shared.
        const QByteArray name = "T" + QByteArray::number(i % 400);
        ASSERT_EQ(texts.Text(1, name), QString::fromLatin1(name)) << i;
    }
    EXPECT_EQ(texts.Text(2, ""), "");

    // A column of a few dozen texts in turn (tablespaces, types) keeps each once.
    std::vector<QString> first;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 30; ++i) {
            const QByteArray space = "TABLESPACE_" + QByteArray::number(i); // long, alike at the start
            const QString text = texts.Text(4, space);
            ASSERT_EQ(text, QString::fromLatin1(space)) << round << " " << i;
            if (round == 0)
                first.push_back(text);
            else
                EXPECT_TRUE(text.isSharedWith(first[size_t(i)])) << round << " " << i;
        }
}

TEST(ObjectListRow, TypeCodesAreTheCodesOfTheirNamesEachTimeAsked)
{
    TObjectListTexts texts;
    // The second round asks for names already seen and must get the same answers. "TABLE
    // PARTITIOX" has the length of "TABLE PARTITION" and differs only in its last letter, so a
    // remembered name has to be compared to its end; "table" does the same for case.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"TABLE", "TABLE PARTITION", "INDEX", "table", "TABLE SUBPARTITION", "", "PACKAGE BODY",
                                 "TABLE PARTITIOX"})
            EXPECT_EQ(texts.TypeCode(name), ObjTypeCode(QString::fromUtf8(name))) << name << " round " << round;
    // Past the names kept, a name is still looked up.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(texts.TypeCode("X" + QByteArray::number(i)), -1) << i;
    // VIEW was not asked for before the 100 unknown names, so its code has to be found even if no
    // more names are being kept.
    EXPECT_EQ(texts.TypeCode("VIEW"), 47);
}

TEST(ObjectListRow, IndexPlaceholderDroppedOrReplacedByTheRatio)
{
    const QStringList fields{"INDEX", "PK_EMP", "SCOTT", "INDEX", "EMP", "0", "SCOTT", "TABLE", "USERS", "VALID"};
    TObjectListLayout up;
    // The index counts all fields from 0, including the type and the name. Field 5 is the "0"
    // between the table name and the table owner.
    up.PlaceholderField = 5;
    EXPECT_EQ(ObjectListItem(fields, up).SubItems,
              QStringList({"SCOTT", "INDEX", "EMP", "SCOTT", "TABLE", "USERS", "VALID"}));
    // With Fragment off the placeholder is dropped and there is no ratio column, so callers have
    // to expect -1.
    EXPECT_EQ(up.FragmentColumn(), -1);

    TObjectListLayout down = up;
    down.Fragment = true;
    // Records each call of the ratio function, so the test can show that it is asked once per
    // index row, with the owner first and the name second.
    QStringList asked;
    const auto ratio = [&](const QString& owner, const QString& name) {
        asked << owner + "." + name;
        return 0.25;
    };
    const TzqListItem item = ObjectListItem(fields, down, ratio);
    EXPECT_EQ(asked, QStringList{"SCOTT.PK_EMP"});
    EXPECT_EQ(item.SubItems, QStringList({"SCOTT", "INDEX", "EMP", "0.25", "SCOTT", "TABLE", "USERS", "VALID"}));
    // The list column of the ratio is the sub-item's column.
    EXPECT_EQ(down.FragmentColumn(), 4);
    // Column 0 of the list is the caption, so a sub-item's index is one less than its column.
    // Field 5 becomes column 4 and sub-item 3.
    EXPECT_EQ(item.SubItems[down.FragmentColumn() - 1], "0.25");
}

TEST(ObjectListLayoutStore, WidthsRoundTripUnderTheViewType)
{
    TObjectListLayout layout;
    layout.ViewType = "SEQUENCE";
    layout.Columns = {{"对象名", 200}, {"所有者", 100}, {"类型", 140}};
    // Two widths are stored for a layout of three columns, so the third column has nothing to
    // load.
    SaveColumnWidths("SEQUENCE", {250, 90});
    LoadColumnWidths(layout);
    EXPECT_EQ(layout.Columns[0].Width, 250);
    EXPECT_EQ(layout.Columns[1].Width, 90);
    EXPECT_EQ(layout.Columns[2].Width, 140); // nothing stored: the default

    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kRegRoot + "\\GUI\\OBJECT"));
    // Each value is named by the view type followed by the column number. The whole list is
    // compared, so the test needs a key that holds no widths of other view types.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"SEQUENCE0", "SEQUENCE1"}));
}

TEST(ObjectListFind, HistoryMovesTheExactTextToTheTop)
{
    QStringList items{"DEPT", "EMP", "emp"};
    // The match is exact: EMP moves up and the lower-case emp keeps its place as a different text.
    // The other entries keep their order.
    UpdateFindHistory(items, "EMP");
    EXPECT_EQ(items, QStringList({"EMP", "DEPT", "emp"}));
    UpdateFindHistory(items, "SAL%");
    EXPECT_EQ(items, QStringList({"SAL%", "EMP", "DEPT", "emp"}));
}

class Fragmentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Params().Add("DriverID=Ora");
        db.Params().Add("User_Name=SCOTT");
        db.Params().Add("Password=tiger");
        db.Params().Add("Database=ORCL");
        db.Open();
    }
    // The server is declared before the connection, so it exists before db is built and is
    // destroyed after it. Keep this order.
    TestServer server;
    TADConnection db;
};

TEST_F(Fragmentation, AnalysesThenTruncatesTheShareOfDeletedRows)
{
    // The share is cut to two decimals, not rounded: 2 of 3 gives 0.66. In doubles 0.29 * 100 is
    // slightly less than 29, so cutting after the division would give 0.28 for the first case. An
    // index without leaf rows gives 0 instead of a division by zero.
    const std::vector<std::tuple<QVariantList, double>> cases{
        {{29, 100}, 0.29}, {{1, 3}, 0.33}, {{2, 3}, 0.66}, {{5, 0}, 0.0}};
    for (const auto& [row, ratio] : cases) {
        server.On(kIndexStatsSQL).Returns("DEL_LF_ROWS NUMBER, LF_ROWS NUMBER", {row});
        EXPECT_DOUBLE_EQ(GetIndexFragmentRatio(&db, "SCOTT", "PK_EMP"), ratio);
    }
    const std::vector<zqtest::Call> calls = server.Calls();
    // The checks below index from the end of the list, so the test must stop here if fewer than
    // two calls were recorded.
    ASSERT_GE(calls.size(), 2u);
    // The order matters: VALIDATE STRUCTURE fills Oracle's INDEX_STATS, which describes the last
    // index analysed in the session. The statement is DDL and takes no binds, so the names stand
    // in its text, while the query after it binds them.
    EXPECT_EQ(calls[calls.size() - 2].sql, "ANALYZE INDEX SCOTT.PK_EMP VALIDATE STRUCTURE");
    EXPECT_EQ(calls.back().binds["OWNER"], "SCOTT");
    EXPECT_EQ(calls.back().binds["NAME"], "PK_EMP");

    // An answer without any row counts as no fragmentation.
    server.On(kIndexStatsSQL).Returns("DEL_LF_ROWS NUMBER, LF_ROWS NUMBER");
    EXPECT_EQ(GetIndexFragmentRatio(&db, "SCOTT", "PK_EMP"), 0.0);

    // A failing ANALYZE has to reach the caller as an exception; a ratio of 0 would look like a
    // healthy index.
    server.OnMatch("^ANALYZE INDEX").Fails(1031, "insufficient privileges");
    EXPECT_THROW(GetIndexFragmentRatio(&db, "SCOTT", "PK_EMP"), std::exception);
}

class ValueRows : public Fragmentation {
protected:
    void SetUp() override
    {
        Fragmentation::SetUp();
        const QDateTime day(QDate(2020, 1, 1), QTime(0, 0));
        // The rows hold the values where texts and raw values could part: nulls, an empty text and
        // a blank, Chinese text, a negative number, 1e21, and times at midnight and one second
        // before it.
        server.On("SELECT OBJECTS").Returns(
            "OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), PLACE CHAR(1), "
            "N NUMBER, CREATED DATE, NOTE VARCHAR2(20)",
            {{"INDEX", "I_B", "SCOTT", "0", 1000, day.addSecs(8 * 3600), "中文"},
             {"INDEX", "I_A", "SCOTT", "0", 0.5, day, QVariant()},
             {"INDEX", "I_C", "HR", "0", QVariant(), QVariant(), "x"},
             {"TABLE", "T_D", "HR", "0", -12.25, day.addSecs(-1), ""},
             {"INDEX", "I_E", "SCOTT", "0", 1e21, day.addDays(400).addSecs(59), " "}});
        // Field 3 is PLACE. The type gives the image and the name the caption, so in the list
        // OWNER is column 1, PLACE column 2, N column 3, CREATED column 4 and NOTE column 5.
        layout.PlaceholderField = 3;
        layout.Fragment = true;
    }
    TObjectListLayout layout;
    std::function<double(const QString&, const QString&)> ratio = [](const QString&, const QString& name) {
        return name == "I_A" ? 0.5 : 0.125;
    };

    static QStringList sortedCaptions(TzqListView& list, int sortID)
    {
        // The list stays in the new order afterwards. Two lists that are to be compared must go
        // through the same sequence of sorts, so that each sort starts from the same order in
        // both.
        list.SetSortID(sortID);
        list.CustomSort();
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Item(i).Caption;
        return out;
    }
};

TEST_F(ValueRows, GiveTheTextsOfTheTextRowsAndSortAlike)
{
    TADQuery q(&db);
    q.SetSQL("SELECT OBJECTS");
    q.Open();
    // byText holds finished texts and is the reference. byValue is read through Item and sorted,
    // while painted is read only through its model, so its cells are checked without a row having
    // been read first.
    TzqListView byText, byValue, painted;
    for (TzqListView* list : {&byText, &byValue, &painted})
        for (int c = 0; c < 6; ++c)
            list->AddColumn(QString::number(c), 50, c == 3 ? Qt::AlignRight : Qt::AlignLeft);
    std::vector<TzqListItem> expected;
    std::vector<TzqListRow> rows;
    for (; !q.Eof(); q.Next()) {
        // Both forms are made from the same record before the query moves on, so entry r of
        // expected and entry r of rows describe the same object.
        expected.push_back(ObjectListItem(q, layout, ratio));
        rows.push_back(ObjectListRow(q, layout, ratio));
        byText.AddItem(expected.back());
    }
    for (TzqListView* list : {&byValue, &painted})
        list->CellText = ObjectListCellText(q, layout);
    const QList<int> timeColumns = ObjectListTimeColumns(q, layout);
    EXPECT_EQ(timeColumns, QList<int>{4}) << "CREATED, after the placeholder's ratio";
    byValue.SetDateOrder(4, true);
    // painted gets a copy and must be filled first, because the next line moves the rows away.
    painted.AddRows(std::vector<TzqListRow>(rows));
    byValue.AddRows(std::move(rows));

    // Cells are painted from the values, and a row read gets the texts.
    for (int r = 0; r < painted.Count(); ++r)
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(painted.model()->data(painted.model()->index(r, c)).toString(), expected[r].SubItems.value(c - 1))
                << r << "," << c;
    for (int r = 0; r < byValue.Count(); ++r) {
        EXPECT_EQ(byValue.Item(r).Caption, expected[r].Caption);
        EXPECT_EQ(byValue.Item(r).ImageIndex, expected[r].ImageIndex);
        EXPECT_EQ(byValue.Item(r).SubItems, expected[r].SubItems);
    }
    EXPECT_EQ(expected[1].SubItems[2], "0.5") << "the ratio takes the placeholder's place";

    // Every column sorts as the texts do, the dates by time, both ways.
    for (int sortID : {5, -5, 4, -4, 3, -3, 6, -6, 1})
        EXPECT_EQ(sortedCaptions(byValue, sortID), sortedCaptions(byText, sortID)) << sortID;

    // The date format is shared by the whole program, so it is put back below. The check between
    // is an EXPECT, which lets the test go on to restore it after a failure.
    const QString savedDate = DbFormats.DateFormat;
    // As text, 02/01/2020 sorts after 01/12/2020 although it is the earlier day. Sorting by time
    // would then differ from the text order, so no column may be reported as a time column.
    DbFormats.DateFormat = "dd/MM/yyyy";
    EXPECT_TRUE(ObjectListTimeColumns(q, layout).isEmpty()) << "day first: the texts sort as texts";
    DbFormats.DateFormat = savedDate;
}

TEST_F(ValueRows, BatchesWithSharedTextsGiveTheSameTextsAndOrders)
{
    TADQuery q(&db);
    q.SetSQL("SELECT OBJECTS");
    q.Open();
    TzqListView byText, byBatch;
    for (TzqListView* list : {&byText, &byBatch})
        for (int c = 0; c < 6; ++c)
            list->AddColumn(QString::number(c), 50, c == 3 ? Qt::AlignRight : Qt::AlignLeft);
    byBatch.CellText = ObjectListCellText(q, layout);
    for (int column : ObjectListTimeColumns(q, layout))
        byBatch.SetDateOrder(column, true);
    // The owners' column is near the most texts kept: it stops sharing within the first batch.
    TObjectListTexts texts;
    // U0 to U254 are 255 different texts, so SCOTT becomes the 256th of column 2 and HR, on the
    // third row, the 257th.
    for (int i = 0; i < 255; ++i)
        texts.Text(2, "U" + QByteArray::number(i));
    std::vector<TzqListItem> expected;
    TzqListRows batch;
    for (; !q.Eof(); q.Next()) {
        expected.push_back(ObjectListItem(q, layout, ratio));
        byText.AddItem(expected.back());
        AddObjectListRow(batch, q, layout, ratio, &texts);
        // Five rows make one batch of three here and leave two for the call after the loop. The
        // exchange hands the full batch over and leaves an empty one to go on with.
        if (batch.Count() == 3)
            byBatch.AddRows(std::exchange(batch, TzqListRows()));
    }
    byBatch.AddRows(std::move(batch));
    // The loops below use the row number as an index into expected, so a different count has to
    // end the test here.
    ASSERT_EQ(byBatch.Count(), int(expected.size()));
    for (int r = 0; r < byBatch.Count(); ++r) {
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(byBatch.model()->data(byBatch.model()->index(r, c)).toString(), expected[r].SubItems.value(c - 1))
                << r << "," << c;
        EXPECT_EQ(byBatch.Item(r).ImageIndex, expected[r].ImageIndex) << r;
    }
    for (int sortID : {2, -2, 4, -4, 5, -5, 6, -6, 1})
        EXPECT_EQ(sortedCaptions(byBatch, sortID), sortedCaptions(byText, sortID)) << sortID;
    // Both lists now stand in the order of the last sort, so they are compared with each other and
    // no longer with expected, which keeps the query's order.
    for (int r = 0; r < byBatch.Count(); ++r)
        EXPECT_EQ(byBatch.Item(r).SubItems, byText.Item(r).SubItems) << r;
}

// Registers editors for the test and restores what was there.
class Editors {
public:
    // codes get a stand-in editor; without loses its editor, whatever the program registered.
    explicit Editors(std::initializer_list<int> codes, std::initializer_list<int> without = {})
    {
        for (int code : codes)
            saved_.emplace_back(code, RegisterEditor(code, {[](auto...) { return nullptr; }, {}}));
        // An empty class leaves the kind without an editor, even if one had been registered at
        // start-up.
        for (int code : without)
            saved_.emplace_back(code, RegisterEditor(code, {}));
    }
    ~Editors()
    {
        // Goes backwards so that a code named twice ends with its first saved entry, the one from
        // before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            RegisterEditor(it->first, it->second);
    }

private:
    std::vector<std::pair<int, TzqEditorClass>> saved_;
};

// One selection with the action names expected in each state. An empty list checks nothing, so a
// case names only what it is about.
struct ActionCase {
    const char* what;
    TObjectSelection s;
    QStringList enabled;
    QStringList disabled;
    QStringList visible;
    QStringList hidden;
};

void check(const TActionStates& states, const ActionCase& c)
{
    // value() gives a default state for a name that is not in the map, so contains() makes sure
    // the action was really reported. The disabled and hidden checks do not ask for that.
    for (const QString& name : c.enabled)
        EXPECT_TRUE(states.value(name).Enabled && states.contains(name)) << c.what << ": " << name.toStdString();
    for (const QString& name : c.disabled)
        EXPECT_FALSE(states.value(name).Enabled) << c.what << ": " << name.toStdString();
    for (const QString& name : c.visible)
        EXPECT_TRUE(states.value(name).Visible && states.contains(name)) << c.what << ": " << name.toStdString();
    for (const QString& name : c.hidden)
        EXPECT_FALSE(states.value(name).Visible) << c.what << ": " << name.toStdString();
}

TObjectSelection sel(int treeSort, int level, int image, int parentImage, int selCount, int dbVer)
{
    // Sets only the fields that the cases have in common; counts of copied objects, the focused
    // image and the switch states keep their defaults until a test sets them. The database node
    // has level 0 and a parent image of -1.
    TObjectSelection s;
    s.TreeSort = treeSort;
    s.NodeLevel = level;
    s.NodeImage = image;
    s.ParentImage = parentImage;
    s.SelCount = selCount;
    s.DBVer = dbVer;
    return s;
}

TEST(ObjectActions, EnablingOfTheObjectMenu)
{
    // Has to live as long as the cases run, since its destructor restores the editors. Code 58
    // loses its editor for the case that expects a disabled actNew.
    const Editors editors({45, 46, 48, 55, 60, 65, 66}, {58});
    const QStringList rowActions{"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop",
                                 "actExec", "actCompile", "actScript", "actPrint", "actSynonym", "actCross",
                                 "actMatrix", "actGrant", "actAnalyze", "actCopy", "actDelete", "actExport",
                                 "actLoad", "actAddWorkSpace"};
    TObjectSelection copied = sel(0, 1, 3, 1, 0, 100200);
    copied.CopyCount = 2;
    copied.HasReports = copied.HasCommands = true;
    TObjectSelection procedure = sel(0, 2, 51, 3, 1, 90200);
    procedure.FocusedImage = 51;
    TObjectSelection fragment = sel(0, 2, 46, 3, 1, 90200);
    fragment.FragmentSwitchEnabled = fragment.FragmentSwitchDown = true;
    // Copied from fragment so that the two selections differ in the switch position alone.
    TObjectSelection fragmentUp = fragment;
    fragmentUp.FragmentSwitchDown = false;

    // With users first the kind comes from the node's own image, as with 45 under 3. With kinds
    // first a user node takes it from its parent, as with 2 under 60. The version cases stand on
    // both sides of a limit: Java is off at 80005 and on at 80107.
    const std::vector<ActionCase> cases{
        {"user node: the new submenu", sel(0, 1, 3, 1, 0, 100200), {}, {}, {"mnuNew1"}, {"actNew"}},
        {"kind under a user: the new action of that kind", sel(0, 2, 45, 3, 0, 100200), {"actNew"}, {},
         {"actNew"}, {"mnuNew1"}},
        {"kinds first, a user under a kind", sel(1, 2, 2, 60, 0, 100200), {"actNew"}, {}, {"actNew"}, {"mnuNew1"}},
        {"kind without an editor", sel(0, 2, 58, 3, 0, 100200), {}, {"actNew", "actNewSeq"}, {"actNew"}, {}},
        {"8.0.5: no Java, but types, libraries and constraints", sel(0, 0, 1, -1, 0, 80005),
         {"actNewType", "actNewLibrary", "actNewConst", "actNewTable"}, {"actNewJavaS"}, {}, {}},
        {"8.1.7: Java", sel(0, 0, 1, -1, 0, 80107), {"actNewJavaS"}, {}, {}, {}},
        {"no row selected, objects copied", copied, {"actPaste", "mnuCommand"},
         rowActions + QStringList{"actExportdp", "mnuReport", "actIndexFragment", "actComment"}, {}, {}},
        {"a row selected on 9.2", procedure, rowActions + QStringList{"actComment"}, {"actExportdp", "actPaste"}, {},
         {"actIndexMonitoring", "actConstEnable"}},
        {"a row selected on 10g", sel(0, 2, 45, 3, 3, 100200), {"actExportdp"}, {"actComment"}, {}, {}},
        {"constraint node", sel(0, 2, 66, 3, 0, 90200), {}, {}, {"actConstEnable", "actConstDisable"}, {}},
        {"index rows on 9.2 with the switch down", fragment, {"actIndexFragment"}, {},
         {"actIndexMonitoring", "actIndexNoMonitoring"}, {}},
        {"index rows with the switch up", fragmentUp, {}, {"actIndexFragment"}, {"actIndexMonitoring"}, {}},
        {"index rows before 9.0", sel(0, 2, 46, 3, 1, 80107), {}, {}, {}, {"actIndexMonitoring"}},
    };
    for (const ActionCase& c : cases)
        check(ObjectActionStates(c.s), c);
}

TEST(ObjectActions, TreePopupByNode)
{
    const Editors editors{45};
    // On 9.2 actDBExportdp stays visible on a user node but is disabled, so the two states have to
    // be tested apart.
    const std::vector<ActionCase> cases{
        {"database", sel(0, 0, 1, -1, 0, 100200), {"actDBExportdp"}, {},
         {"actUser", "actStorage", "actSession", "actLock", "actJob", "actDatabase", "actDBExport", "actDBExportdp"},
         {"actLogon", "mnuTB1", "actNew"}},
        {"a user on 9.2", sel(0, 1, 2, 1, 0, 90200), {}, {"actDBExportdp"},
         {"actLogon", "mnuTB1", "actDBExport", "actDBExportdp"}, {"actUser", "actDatabase", "actNew"}},
        {"a kind", sel(0, 2, 45, 3, 0, 100200), {"actNew"}, {"actDBExportdp"}, {"actNew"},
         {"actLogon", "actUser", "actDBExport", "actDBExportdp"}},
    };
    for (const ActionCase& c : cases)
        check(TreePopupActionStates(c.s), c);
    // Kinds first: the selected node is a user, image 3, and its kind is the parent's 47. In the
    // next line a user node directly under the database has no kind, which gives -1.
    EXPECT_EQ(SelectedNodeKind(sel(1, 2, 3, 47, 0, 100200)), 47);
    EXPECT_EQ(SelectedNodeKind(sel(0, 1, 3, 1, 0, 100200)), -1);
}

TEST(ObjectListRename, OwnTablesViewsSequencesAndSynonymsOnly)
{
    // The owner is the first sub-item, as in the rows made by ObjectListItem. The rename check has
    // to find it there.
    const auto row = [](int image, const QString& owner) {
        TzqListItem item;
        item.Caption = "X";
        item.ImageIndex = image;
        item.SubItems = {owner, ObjTypeName(image)};
        return item;
    };
    for (int image : {45, 47, 58, 60})
        EXPECT_TRUE(CanRenameObject(row(image, "SCOTT"), "SCOTT")) << image;
    for (int image : {46, 51, 57, 73})
        EXPECT_FALSE(CanRenameObject(row(image, "SCOTT"), "SCOTT")) << image;
    // Oracle's RENAME works only on objects of the current schema, so another owner's table is
    // refused although its kind would allow it.
    EXPECT_FALSE(CanRenameObject(row(45, "HR"), "SCOTT"));

    const bool saved = zqOption.UseLowerName;
    zqOption.UseLowerName = false;
    // Without lower-case names the typed text is turned to upper case and needs no quotes. With
    // them it is kept as typed and both names are quoted, because Oracle folds unquoted names to
    // upper case.
    EXPECT_EQ(RenameObjectSQL("EMP_VIEW", EditedObjectName("emp_v")), "RENAME EMP_VIEW TO EMP_V");
    zqOption.UseLowerName = true;
    EXPECT_EQ(RenameObjectSQL("EMP_VIEW", EditedObjectName("emp_v")), "RENAME \"EMP_VIEW\" TO \"emp_v\"");
    zqOption.UseLowerName = saved;
}

TEST(ObjectListFragment, BarWidthAndColourByTheRebuildLimit)
{
    // The count of pixels of a colour on the bar's middle row.
    const auto bar = [](double ratio, int limit, QRgb colour) {
        // The image is 100 pixels wide, so one pixel of the bar stands for one percent.
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawFragmentRatio(painter, image.rect(), ratio, limit);
        // The painter has to finish before the pixels are read.
        painter.end();
        int count = 0;
        for (int x = 0; x < 50; ++x)
            count += image.pixel(x, 10) == colour ? 1 : 0;
        // One number carries two checks: the coloured pixels in the left half, plus 1000 if the
        // grey C0C0C0 is found near the right edge. A ratio of 0.25 thus gives 1025.
        return count + (image.pixel(99, 2) == qRgb(0xC0, 0xC0, 0xC0) ? 1000 : 0);
    };
    EXPECT_EQ(bar(0.25, 30, qRgb(0, 0, 255)), 1025);
    // The limit itself already counts: 25 percent with a limit of 25 is drawn in red, while a
    // limit of 30 leaves it blue.
    EXPECT_EQ(bar(0.25, 25, qRgb(255, 0, 0)), 1025);
    // 12.5 percent rounds to even: 12, below a limit of 13.
    EXPECT_EQ(bar(0.125, 13, qRgb(0, 0, 255)), 1012);
}

} // namespace
