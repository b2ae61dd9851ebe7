/*
 * Drives a TzqListView through header clicks, key presses and direct calls, then compares the rows
 * it shows with orders written out by hand or worked out by a separate stable sort. Tests that
 * need real mouse or key input, or a visible selection, build a ListFixture, which shows the list
 * and waits for its window; the others fill a bare list that is never shown. Row numbers passed to
 * the list are positions in the order shown at that moment, so each sort, insertion or removal
 * changes what a later number means. The sort key stays in force between calls: a header click
 * sets it and sorts at once, while SetSortID is followed by CustomSort before the order is
 * checked. The default locale and the clipboard belong to the whole process, so tests that use
 * them set them first.
 */
#include "controls/zqlistview.h"
#include "core/zqsub.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Reads the rows by shown position, so the result reflects the last sort, not the order in which
// rows were added.
QStringList captionsOf(const TzqListView& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Item(i).Caption;
    return out;
}

// The captions of a one-column list of texts after its sort.
QStringList sortedTexts(const QStringList& texts, Qt::Alignment alignment)
{
    TzqListView list;
    list.AddColumn("名称", 120, alignment);
    for (const QString& t : texts)
        list.AddItem(t);
    // No sort key is set here: a new list already sorts by its first column, ascending. The
    // alignment given to that column decides whether the texts compare by collation or as numbers.
    list.CustomSort();
    return captionsOf(list);
}

// A shown list with the columns "名称", "所有者" and, right-aligned, "大小".
struct ListFixture {
    TzqListView list;

    // Each row needs at least its caption, since first() may not be called on an empty list. A row
    // with the caption alone is fine: mid(1) is then empty and the row has no sub-items.
    explicit ListFixture(const QList<QStringList>& rows)
    {
        list.AddColumn("名称", 120);
        list.AddColumn("所有者", 100);
        list.AddColumn("大小", 80, Qt::AlignRight);
        for (const QStringList& row : rows)
            list.AddItem(row.first(), row.mid(1));
        list.resize(400, 300);
        list.show();
        // Clicks are aimed by the header's geometry, so the window has to be up before a test
        // sends one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    void clickHeader(int column)
    {
        QHeaderView* header = list.header();
        // Aims at the middle of the section, away from its edges, where a press would start a
        // column resize instead of a click. The position is in viewport coordinates, matching the
        // widget that gets the click.
        const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pos);
    }

    QStringList captions() const { return captionsOf(list); }
};

TEST(ListView, HeaderClicksSortAndReverse)
{
    ListFixture f({{"EMP", "SCOTT"}, {"DEPT", "HR"}, {"BONUS", "SCOTT"}, {"SALGRADE"}});
    EXPECT_EQ(f.captions(), QStringList({"EMP", "DEPT", "BONUS", "SALGRADE"})) << "rows keep their order until sorted";

    QStringList orderAtClick;
    QObject::connect(&f.list, &TzqListView::OnColumnClick, [&](int column) {
        EXPECT_EQ(column, 1);
        orderAtClick = f.captions();
    });
    f.clickHeader(1);
    // SortID is the column index plus one, and its sign is the direction: the click on column 1
    // gives 2, and a second click on the same column gives -2. Counting from one leaves 0 free to
    // mean no sort.
    EXPECT_EQ(f.list.SortID(), 2);
    EXPECT_EQ(f.captions(), QStringList({"SALGRADE", "DEPT", "EMP", "BONUS"}))
        << "a row without the sub-item sorts as empty text; equal owners keep their order";
    EXPECT_EQ(orderAtClick, f.captions()) << "OnColumnClick runs after the sort";

    f.clickHeader(1);
    EXPECT_EQ(f.list.SortID(), -2);
    // Descending is not the ascending list read backwards. EMP and BONUS both belong to SCOTT and
    // stay in that order both ways, so the sort has to be stable in each direction.
    EXPECT_EQ(f.captions(), QStringList({"EMP", "BONUS", "DEPT", "SALGRADE"}));

    // The handler expects column 1, so it must be gone before the click on column 0. That click
    // starts ascending again, as the column differs from the last one sorted.
    QObject::disconnect(&f.list, &TzqListView::OnColumnClick, nullptr, nullptr);
    f.clickHeader(0);
    EXPECT_EQ(f.list.SortID(), 1);
    EXPECT_EQ(f.captions(), QStringList({"BONUS", "DEPT", "EMP", "SALGRADE"}));
}

TEST(ListView, RightAlignedColumnsSortAsNumbers)
{
    ListFixture f({{"a", "", "1,000"}, {"b", "", "999.5"}, {"c", "", "30000000"}, {"d", "", "1"}, {"e", "", "abc"},
                   {"f", "", "-2"}});
    f.clickHeader(2);
    // As numbers the cells are -2, 0 for "abc", 1, 999.5, 1000 and 30000000. The thousands comma
    // is ignored; compared as text, "1,000" would come before "999.5".
    EXPECT_EQ(f.captions(), QStringList({"f", "e", "d", "b", "a", "c"}));
    f.clickHeader(2);
    EXPECT_EQ(f.captions(), QStringList({"c", "a", "b", "d", "e", "f"}));

    ListFixture close({{"x", "", "1.004"}, {"y", "", "1"}, {"z", "", "0.5"}});
    close.clickHeader(2);
    // 1.004 and 1 differ by 0.004; times 100 that is 0.4, which rounds to 0, so x stays ahead of y
    // although its number is larger. 0.5 is far enough away to move to the front.
    EXPECT_EQ(close.captions(), QStringList({"z", "x", "y"})) << "differences up to 0.005 compare equal";
}

// The order a list must give: each row's text (or number) compared as the locale's collation
// (or as numbers within 0.005) compares them, equal rows in their order.
QStringList expectedOrder(QStringList texts, bool numeric)
{
    // A QCollator built without a locale takes the default one at that moment. Building it on each
    // call lets the expected order follow the locale the test has just set.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // remove() changes the string it is called on, hence the copy. A text that is no number counts
    // as 0, so such rows tie with a real "0".
    const auto number = [](const QString& t) { return StrToFloatOrDefault(QString(t).remove(','), 0); };
    std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        return numeric ? Round((number(a) - number(b)) * 100) < 0 : collator.compare(a, b) < 0;
    });
    return texts;
}

TEST(ListView, SortOrdersAreTheLocalesCollationAndNumbers)
{
    const QStringList texts = {"emp", "EMP", "Emp", "EMP_2", "EMP2", "EMP$", "EMP#1", "_X", "X_", "部门", "员工",
                               "中文名", "a b", "ab", "", "Ärger", "Zebra", "zebra", "123", "12", "1_A", "A1",
                               "LONG_NAME_THAT_SHARES_A_PREFIX_A", "LONG_NAME_THAT_SHARES_A_PREFIX_B",
                               "LONG_NAME_THAT_SHARES_A_PREFIX", "SYS_C00123", "SYS_C0012"};
    // Plain names (sorted without the collator where it allows) in every mix of case and
    // punctuation, some sharing long beginnings.
    QStringList names{"", "_", "$", "#", "A", "a", "Z9", "z_9", "a$b", "A#B", "ab", "AB", "Ab", "aB"};
    const QString alphabet = "AZaz09_$#BbQq";
    // The names come from a fixed formula, so each run sorts the same ones. Every third name
    // starts with SYS_C00, and 1 to 9 characters follow: i = 0 gives "SYS_C00A", while i = 1 has
    // no prefix, a length of 8 and starts with "9b". The shared prefix makes comparisons go beyond
    // the first few characters.
    for (int i = 0; i < 400; ++i) {
        QString name = i % 3 ? QString() : QStringLiteral("SYS_C00");
        for (int j = 0, length = 1 + (i * 7) % 9; j < length; ++j)
            name += alphabet[(i * 31 + j * 17 + j * j) % alphabet.size()];
        names << name;
    }
    // Holds the default locale as it was. The loop below changes it for the whole process, and
    // without the restore after it later tests would sort under the C locale.
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(sortedTexts(texts, Qt::AlignLeft), expectedOrder(texts, false)) << locale.name().toStdString();
        EXPECT_EQ(sortedTexts(names, Qt::AlignLeft), expectedOrder(names, false)) << locale.name().toStdString();
    }
    QLocale::setDefault(saved);

    // Covers signs, missing digits, exponents and texts that are no numbers. Commas go before
    // parsing, so "1,,2" counts as 12 and "1,234.5" lands after "1234.4"; "0", "0.001" and
    // "0.0049" lie within 0.005 of each other and keep their order.
    const QStringList numbers = {"007", "7", "1.", ".5", "1,234.5", "1234.4", "-0.5", "+3", " 12", "1e3", "12abc",
                                 "0", "0.001", "-", "--1", "1.2.3", "1,,2", "99999999999999999999", "0.0049", "3"};
    EXPECT_EQ(sortedTexts(numbers, Qt::AlignRight), expectedOrder(numbers, true));
}

TEST(ListView, KeptSortKeysFollowEveryChangeOfTheRows)
{
    ListFixture f({{"C", "b"}, {"A", "c"}, {"B", "a"}});
    f.clickHeader(0);
    f.clickHeader(1); // the keys of both columns are kept
    EXPECT_EQ(f.captions(), QStringList({"B", "C", "A"}));
    f.clickHeader(0);
    EXPECT_EQ(f.captions(), QStringList({"A", "B", "C"})) << "kept keys moved with their rows";
    f.clickHeader(0);
    EXPECT_EQ(f.captions(), QStringList({"C", "B", "A"}));

    // After the last click row 0 is "C" and the key is -1. SetItem has to drop the key kept for
    // the old caption, otherwise "D" would go on sorting as "C" in the CustomSort that follows.
    TzqListItem changed = f.list.Item(0);
    changed.Caption = "D";
    f.list.SetItem(0, changed);
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"D", "B", "A"}));
    f.list.AddItem("E", {"d"});
    f.list.AddItem("0", {"e"});
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"E", "D", "B", "A", "0"}));
    // Row 1 is "D" here. Its keys in both columns must go with it, or the keys of the rows below
    // would shift by one and the owner sort would mix them up.
    f.list.DeleteItem(1);
    f.clickHeader(1);
    EXPECT_EQ(f.captions(), QStringList({"B", "A", "E", "0"}));
    // Goes through the model, the way an editor in the view stores its text, rather than through
    // SetItem. Row 0 is "B" at this point, and its kept caption key has to be renewed on this path
    // too.
    f.list.model()->setData(f.list.model()->index(0, 0), "Z");
    f.clickHeader(0);
    EXPECT_EQ(f.captions(), QStringList({"0", "A", "E", "Z"})) << "an edited caption sorts by its new text";
}

TEST(ListView, RowsOfValuesMixWithRowsOfTexts)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("时间", 120);
    // Turns a stored value into the text of its cell. Item() gives sub-items through it as well,
    // as the "2024/04/30 09:30" below shows.
    list.CellText = [](int, const QVariant& v) { return v.toDateTime().toString("yyyy/MM/dd hh:mm"); };
    list.SetDateOrder(1, true);
    const QDateTime t(QDate(2024, 5, 1), QTime(9, 30));
    // Each row is its caption, its image index and its values. C is one minute later than B and A
    // one day earlier, so descending by time gives C, B, A.
    std::vector<TzqListRow> rows{{"B", 1, {t}}, {"A", 2, {t.addDays(-1)}}, {"C", 3, {t.addSecs(60)}}};
    list.AddRows(std::move(rows));
    EXPECT_EQ(list.model()->data(list.model()->index(0, 1)).toString(), "2024/05/01 09:30");
    const auto captions = [&] { return captionsOf(list); };
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captions(), QStringList({"C", "B", "A"}));
    EXPECT_EQ(list.Item(2).SubItems, QStringList{"2024/04/30 09:30"});

    // A row of texts among them: the column sorts by text.
    list.AddItem("D", {"2024/04/30 10:00"});
    // Row 0 is C, which turns from a row of values into a row of texts. With year, month, day and
    // time in that order and zero-padded, comparing texts gives the same order as comparing times:
    // C in 2023, A at 09:30, D at 10:00, then B.
    TzqListItem replaced = list.Item(0);
    replaced.SubItems = {"2023/01/01 00:00"};
    list.SetItem(0, replaced);
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captions(), QStringList({"C", "A", "D", "B"}));
    list.DeleteItem(1);
    EXPECT_EQ(list.Item(1).SubItems, QStringList{"2024/04/30 10:00"});
    // B was added with image 1 and still has it after two sorts and the removal of A above it.
    EXPECT_EQ(list.Item(2).ImageIndex, 1);
}

TEST(ListView, DeletedRowsOfValuesTakeTheirValuesAndKeysAlong)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("大小", 80, Qt::AlignRight);
    std::vector<TzqListRow> rows{{"A", -1, {3}}, {"B", -1, {1}}, {"C", -1, {2}}, {"D", -1, {4}}};
    list.AddRows(std::move(rows));
    list.SetSortID(2);
    list.CustomSort();
    ASSERT_EQ(captionsOf(list), QStringList({"B", "C", "A", "D"}));
    // Both numbers refer to the rows as shown before the call: B and A go, C and D stay. Removing
    // row 0 first and then counting again would take D instead of A.
    list.DeleteItems({0, 2});
    ASSERT_EQ(captionsOf(list), QStringList({"C", "D"}));
    EXPECT_EQ(list.Item(0).SubItems, QStringList{"2"});
    EXPECT_EQ(list.Item(1).SubItems, QStringList{"4"});
    // Sorting the other way can use the keys kept from the ascending sort. They must now match C =
    // 2 and D = 4, not the rows that stood in those places before.
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"D", "C"})) << "the kept keys of the deleted rows are gone";
}

TEST(ListView, BatchesOfRowsSideBySideJoinTheList)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("所有者", 100);
    list.AddColumn("大小", 80, Qt::AlignRight);
    list.AddItem("X", {"HR", "7"});
    TzqListRows batch;
    batch.Width = 2;
    batch.Captions = {"B", "A"};
    batch.Images = {1, 2};
    // The values lie row after row, Width to a row, so the value for row r and column c is at r *
    // Width + c. B gets SCOTT and 20, A gets HR and 3.
    batch.Values = {QString("SCOTT"), 20, QString("HR"), 3};
    list.AddRows(std::move(batch));
    std::vector<TzqListRow> more{{"C", 3, {QString("SYS"), 5}}};
    list.AddRows(std::move(more));
    ASSERT_EQ(captionsOf(list), QStringList({"X", "B", "A", "C"}));
    EXPECT_EQ(list.model()->data(list.model()->index(1, 1)).toString(), "SCOTT");
    EXPECT_EQ(list.Item(2).ImageIndex, 2);
    EXPECT_EQ(list.Item(2).SubItems, QStringList({"HR", "3"}));

    // The size column now mixes the text "7" with stored numbers, and all are compared as numbers:
    // 3, 5, 7, 20. As text, "20" would come first.
    list.SetSortID(3);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"A", "C", "X", "B"}));
    list.DeleteItems({0, 2});
    EXPECT_EQ(captionsOf(list), QStringList({"C", "B"}));
    EXPECT_EQ(list.Item(0).SubItems, QStringList({"SYS", "5"}));
    EXPECT_EQ(list.Item(1).SubItems, QStringList({"SCOTT", "20"}));
}

TEST(ListView, TheFirstBatchOfAnEmptyListKeepsItsRowsThroughLaterChanges)
{
    // The first batch into an empty list, then rows as items and a second batch after it; each
    // change to a row of the first batch (an item set, a removal, a clear) keeps every row's own
    // caption and values.
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("值", 80, Qt::AlignRight);
    // Builds a batch that stores its values by column instead of row by row. A column of kind
    // Integers takes its numbers from Micros, one for each caption.
    const auto batchOf = [](const QStringList& captions, std::vector<qint64> values) {
        TzqListRows batch;
        batch.Captions.assign(captions.begin(), captions.end());
        batch.Columns.resize(1);
        batch.Columns[0].Kind = TzqValueColumn::Integers;
        batch.Columns[0].Micros = std::move(values);
        batch.Width = 1;
        return batch;
    };
    list.AddRows(batchOf({"A", "B", "C"}, {1, 2, 3}));
    list.AddItem("X", {"9"});
    list.AddRows(batchOf({"D"}, {4}));
    ASSERT_EQ(captionsOf(list), QStringList({"A", "B", "C", "X", "D"}));
    // Value counts columns from the first one after the caption, so column 0 is "值". Row 4 comes
    // from the second batch, with a row of texts between the two batches.
    EXPECT_EQ(list.Value(1, 0).toLongLong(), 2);
    EXPECT_EQ(list.Item(3).SubItems, QStringList({"9"}));
    EXPECT_EQ(list.Value(4, 0).toLongLong(), 4);

    // Replaces B, in the middle of the first batch, and then removes A above it. C must still find
    // its 3 and D its 4, although both have moved up a row.
    list.SetItem(1, TzqListItem{"Y", {"8"}});
    list.DeleteItem(0);
    ASSERT_EQ(captionsOf(list), QStringList({"Y", "C", "X", "D"}));
    EXPECT_EQ(list.Item(0).SubItems, QStringList({"8"}));
    EXPECT_EQ(list.Value(1, 0).toLongLong(), 3);
    EXPECT_EQ(list.Value(3, 0).toLongLong(), 4);

    // After Clear the next batch is again the first one of an empty list, so E and F must not pick
    // up anything from the rows before them.
    list.Clear();
    list.AddRows(batchOf({"E", "F"}, {5, 6}));
    list.DeleteItems({0});
    ASSERT_EQ(captionsOf(list), QStringList({"F"}));
    EXPECT_EQ(list.Value(0, 0).toLongLong(), 6);
}

TEST(ListView, ColumnsOfWholeNumbersAndValuesPastTheLastColumn)
{
    // A column of whole numbers shows their digits and sorts them as numbers; a row's values
    // past the last column are kept, read by Value in the order shown, and never shown.
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("值", 80, Qt::AlignRight);
    TzqListRows batch;
    batch.Captions = {"A", "B", "C"};
    batch.Columns.resize(2);
    batch.Columns[0].Kind = TzqValueColumn::Integers;
    // 5000000000 does not fit in 32 bits, so the digits must come from the full 64-bit value.
    // NoTime marks a row without a value: its cell is empty, Value gives an invalid QVariant, and
    // it sorts as 0, between -3 and 5000000000.
    batch.Columns[0].Micros = {5000000000LL, TzqValueColumn::NoTime, -3};
    batch.Columns[1].Values = {QString("ka"), QString("kb"), QString("kc")};
    batch.Width = 2;
    list.AddRows(std::move(batch));
    EXPECT_EQ(list.model()->columnCount(), 2);
    EXPECT_EQ(list.model()->data(list.model()->index(0, 1)).toString(), "5000000000");
    EXPECT_EQ(list.model()->data(list.model()->index(1, 1)).toString(), "");
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"A", "B", "C"})) << "no value sorts as 0";
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"C", "B", "A"}));
    // After the ascending sort row 0 is C. The second stored column has no column in the view, yet
    // its value has moved along with the row.
    EXPECT_EQ(list.Value(0, 1).toString(), "kc");
    EXPECT_EQ(list.Value(2, 0).toLongLong(), 5000000000LL);
    EXPECT_FALSE(list.Value(1, 0).isValid());
    // Column 2 lies past the two stored columns and row 3 past the last row; both give an invalid
    // value rather than an error. Once D is added, row 3 exists, but it holds texts.
    EXPECT_FALSE(list.Value(0, 2).isValid());
    EXPECT_FALSE(list.Value(3, 0).isValid());
    list.AddItem("D", {"1"});
    EXPECT_FALSE(list.Value(3, 0).isValid()) << "a row of texts has no values";
}

TEST(ListView, ManyTimesSortInOrderWithEqualTimesInTheirPresentOrder)
{
    // Times all over the range (none, the first and last there are, negative ones) and many
    // equal ones: each way, the rows in the order of their times, equal times as they stood.
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("时间", 120);
    list.SetDateOrder(1, true);
    const qint64 special[] = {TzqValueColumn::NoTime, std::numeric_limits<qint64>::max(), -1, 0, 1, -86400000000LL,
                              212000000000000000LL};
    // The seed is fixed, so each run sorts the same 5000 rows.
    std::mt19937_64 random(84);
    TzqListRows batch;
    batch.Width = 1;
    batch.Columns.resize(1);
    batch.Columns[0].Kind = TzqValueColumn::Times;
    std::vector<std::pair<qint64, QString>> rows;
    for (int i = 0; i < 5000; ++i) {
        // Two rows in three take one of 40 nearby times, and the rest one of the seven special
        // ones. With so few distinct times for 5000 rows there are many ties, and an unstable sort
        // would show up in the captions.
        const qint64 v = i % 3 ? qint64(random() % 40) * 60000000LL + special[6] : special[random() % std::size(special)];
        rows.push_back({v, QString("R%1").arg(i)});
        batch.Captions.push_back(rows.back().second);
        batch.Columns[0].Micros.push_back(v);
    }
    list.AddRows(std::move(batch));
    const auto expected = [&] {
        QStringList captions;
        for (const auto& row : rows)
            captions << row.second;
        return captions;
    };
    // The plain comparison orders NoTime by its raw number, and the list is expected to place it
    // in the same way.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), expected());
    // Starts from the ascending order, just as the list does, and compares with > instead of
    // reversing, so equal times keep their places in both.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), expected());
}

TEST(ListView, AColumnOfNumbersSortsByItsNumbers)
{
    // The cells show the numbers rounded; they sort by the numbers themselves (none as 0), also
    // after a row's texts were made, and by their texts once a batch of another kind joins.
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("大小", 80, Qt::AlignRight);
    list.CellText = [](int, const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 1); };
    TzqListRows batch;
    batch.Width = 1;
    batch.Captions = {"A", "B", "C", "D", "E"};
    batch.Columns.resize(1);
    batch.Columns[0].Kind = TzqValueColumn::Doubles;
    batch.Columns[0].Numbers = {1.04, 1.01, std::nan(""), -2, 1.06};
    list.AddRows(std::move(batch));
    // Asking for the item makes the text "1.0" for A before any sort. The sorts below must still
    // use 1.04 and put A after B at 1.01, though both cells show "1.0".
    EXPECT_EQ(list.Item(0).SubItems, QStringList({"1.0"}));
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"D", "C", "B", "A", "E"}));
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"E", "A", "B", "C", "D"}));

    // F brings a text into the column, so from here on the shown texts count: A, B and F are all
    // "1.0" and tie. A stays ahead of B because the descending sort before left it there, and E is
    // last with "1.1".
    std::vector<TzqListRow> more{{"F", -1, {QStringLiteral("1.0")}}};
    list.AddRows(std::move(more));
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"D", "C", "A", "B", "F", "E"})) << "equal texts keep their order";
}

TEST(ListView, SortedRowsKeepTheirValuesMarksAndImagesWhenRowsComeAndGo)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("大小", 80, Qt::AlignRight);
    list.SetCheckBoxes(true);
    TzqListRows batch;
    batch.Width = 1;
    batch.Captions = {"B", "A", "C"};
    batch.Images = {1, 2, 3};
    batch.Values = {2, 1, 3};
    list.AddRows(std::move(batch));
    // Reads through the model, as the view does when it paints, while Item() is the list's own way
    // to the same row. The test uses both, so they have to agree after each change.
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return list.model()->data(list.model()->index(row, column), role);
    };
    const auto sizes = [&] {
        QStringList out;
        for (int r = 0; r < list.Count(); ++r)
            out << cell(r, 1).toString();
        return out;
    };
    list.SetSortID(1);
    list.CustomSort();
    ASSERT_EQ(captionsOf(list), QStringList({"A", "B", "C"}));
    EXPECT_EQ(sizes(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(list.Item(0).ImageIndex, 2);
    // Row 0 is A at this point, though A was added second. The mark belongs to the row and is
    // found again at row 2 after the descending sort.
    list.SetChecked(0, true);
    EXPECT_EQ(cell(0, 0, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(1, 0, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    TzqListRows more;
    more.Width = 1;
    more.Captions = {"D"};
    more.Images = {4};
    more.Values = {0};
    list.AddRows(std::move(more));
    EXPECT_EQ(captionsOf(list), QStringList({"A", "B", "C", "D"})) << "added rows show at the end";
    EXPECT_EQ(sizes(), QStringList({"1", "2", "3", "0"}));
    list.SetSortID(-2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"C", "B", "A", "D"}));
    EXPECT_TRUE(list.Item(2).Checked);
    EXPECT_EQ(list.Item(3).ImageIndex, 4);
    // Takes C and D, the first and the last row shown. B and A are left in descending order with
    // their own sizes, since a removal does not sort again.
    list.DeleteItems({0, 3});
    EXPECT_EQ(captionsOf(list), QStringList({"B", "A"}));
    EXPECT_EQ(sizes(), QStringList({"2", "1"}));
    list.SetSortID(2);
    list.CustomSort();
    EXPECT_EQ(captionsOf(list), QStringList({"A", "B"}));
    EXPECT_EQ(list.Item(0).SubItems, QStringList{"1"});
}

TEST(ListView, ALongListClearsAndFillsAgain)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("所有者", 100);
    // The second round fills the list after Clear, so anything left over from the first 30000 rows
    // would show in the count or the order.
    for (int round = 0; round < 2; ++round) {
        std::vector<TzqListRow> rows;
        // The captions count down from T29999, so the sort has to turn the whole list round.
        // Padding to five digits makes the order of the texts the order of the numbers.
        for (int i = 0; i < 30000; ++i)
            rows.push_back({QStringLiteral("T%1").arg(29999 - i, 5, 10, QChar('0')), -1, {QStringLiteral("SCOTT")}});
        list.AddRows(std::move(rows));
        list.CustomSort();
        ASSERT_EQ(list.Count(), 30000);
        EXPECT_EQ(list.Item(0).Caption, "T00000");
        EXPECT_EQ(list.Item(29999).SubItems, QStringList{"SCOTT"});
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.model()->rowCount(), 0);
    }
}

TEST(ListView, AListReadAgainSortsByItsNewCaptions)
{
    // Each read clears the list keeping the first column's keys for the next: every read sorts
    // as a fresh list would, whether its captions are the last read's or not, and the rows
    // keep their own values.
    TzqListView list;
    list.AddColumn("名称", 120);
    list.AddColumn("位置", 80, Qt::AlignRight);
    // One filling of the list: the captions in the order added, the sort key to use, and the
    // captions expected after the sort.
    struct Read {
        QStringList captions;
        int sortID;
        QStringList sorted;
    };
    const Read reads[] = {
        {{"C", "A", "D", "B"}, 1, {"A", "B", "C", "D"}},
        {{"C", "A", "D", "B"}, 1, {"A", "B", "C", "D"}},  // the same read again
        {{"C", "A", "D", "B"}, -1, {"D", "C", "B", "A"}}, // the other way
        {{"C", "A", "D", "B"}, -1, {"D", "C", "B", "A"}},
        {{"C", "Z", "D", "B"}, -1, {"Z", "D", "C", "B"}}, // one caption changed in its place
        {{"C", "Z", "D"}, 1, {"C", "D", "Z"}},            // a row fewer
        {{"D", "Z", "C"}, 1, {"C", "D", "Z"}},            // another order
        {{"D", "C D", "C"}, 1, {"C", "C D", "D"}},        // a caption that is no plain name
        {{"D", "C", "C"}, 1, {"C", "C", "D"}},
    };
    for (const Read& read : reads) {
        // The rows go but the first column's keys stay, so a later read can match a kept key that
        // no longer fits its caption. The first pass clears a list that is still empty.
        list.ClearKeepingSortKeys();
        for (int i = 0; i < read.captions.size(); ++i)
            list.AddItem(read.captions[i], {QString::number(i)});
        list.SetSortID(read.sortID);
        list.CustomSort();
        ASSERT_EQ(captionsOf(list), read.sorted) << read.captions.join(',').toStdString();
        // Each row's sub-item is its position in the read, which leads back to its caption: in the
        // first read A was added at position 1, so the row showing A must hold "1". value() gives
        // an empty text for a position out of range, so a wrong one fails the check without
        // stopping the test.
        for (int row = 0; row < list.Count(); ++row)
            EXPECT_EQ(read.captions.value(list.Item(row).SubItems.value(0).toInt()), list.Item(row).Caption);
    }
}

TEST(ListView, ALongListSortedDeletesAndGrowsAgain)
{
    TzqListView list;
    list.AddColumn("名称", 120);
    constexpr int kRows = 10000;
    for (int i = 0; i < kRows; ++i)
        list.AddItem(QStringLiteral("T%1").arg(i, 5, 10, QChar('0')));
    list.SetSortID(-1);
    list.CustomSort();
    ASSERT_EQ(list.Item(0).Caption, "T09999");
    // Every third row goes, from all over the list; then one more and a few new rows.
    QList<int> gone;
    for (int row = 0; row < kRows; row += 3)
        gone << row;
    // After the descending sort row r shows the number 9999 - r, so rows 0, 3, 6 and so on up to
    // 9999 are 3334 rows, from T09999 down to T00000. The following DeleteItem(0) then takes
    // T09998, the new first row.
    list.DeleteItems(gone);
    list.DeleteItem(0);
    for (int i = 0; i < 5000; ++i)
        list.AddItem(QStringLiteral("U%1").arg(i, 5, 10, QChar('0')));
    // Builds the same result from the numbers alone: the row of number i was 9999 - i, and it
    // stays if that is not a multiple of 3. removeFirst() stands for T09998, and the U rows follow
    // unsorted at the end.
    QStringList expected;
    for (int i = kRows - 1; i >= 0; --i)
        if ((kRows - 1 - i) % 3 != 0)
            expected << QStringLiteral("T%1").arg(i, 5, 10, QChar('0'));
    expected.removeFirst();
    for (int i = 0; i < 5000; ++i)
        expected << QStringLiteral("U%1").arg(i, 5, 10, QChar('0'));
    EXPECT_EQ(captionsOf(list), expected);
    list.SetSortID(1);
    list.CustomSort();
    // A plain comparison of characters is enough here, since the captions are one capital letter
    // and five digits.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(captionsOf(list), expected);
}

TEST(ListView, SortKeepsTheSelectionOnItsRows)
{
    ListFixture f({{"C"}, {"A"}, {"B"}});
    f.list.SetMultiSelect(true);
    f.list.SetSelected(0, true);
    f.list.SetSelected(2, true);
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"A", "B", "C"}));
    // Rows 0 and 2 were C and B. After the sort those are rows 2 and 1, so the selection has
    // followed the rows and not their positions.
    EXPECT_EQ(f.list.SelectedRows(), QList<int>({1, 2}));
}

TEST(ListView, OnCompareCanChangeTheResult)
{
    ListFixture f({{"A"}, {"C"}, {"B"}});
    QObject::connect(&f.list, &TzqListView::OnCompare,
                     [](const TzqListItem&, const TzqListItem&, int& compare) { compare = -compare; });
    // The handler gets the result by reference and turns its sign round, so an ascending sort
    // comes out descending.
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"C", "B", "A"}));

    f.list.SetSortID(0);
    QObject::disconnect(&f.list, &TzqListView::OnCompare, nullptr, nullptr);
    f.list.CustomSort();
    EXPECT_EQ(f.captions(), QStringList({"C", "B", "A"})) << "without a sort key nothing moves";
}

TEST(ListView, CopyPutsTheSelectedCaptionsOnTheClipboard)
{
    ListFixture f({{"EMP"}, {"DEPT"}, {"BONUS"}, {"SALGRADE"}});
    f.list.SetMultiSelect(true);
    // A known text on the clipboard shows whether copy() wrote to it, even if it would write an
    // empty one.
    QGuiApplication::clipboard()->setText("untouched");
    f.list.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched") << "nothing selected, nothing copied";

    // The rows are selected out of order, but the captions are copied in the order shown, with a
    // line break between them and none after the last.
    for (int row : {3, 0, 1})
        f.list.SetSelected(row, true);
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "EMP\r\nDEPT\r\nSALGRADE");
}

TEST(ListView, ReportsEachSelectionChange)
{
    ListFixture f({{"A"}, {"B"}, {"C"}});
    f.list.SetMultiSelect(true);
    f.list.SetReadOnly(true);
    QList<std::pair<int, bool>> events;
    QObject::connect(&f.list, &TzqListView::OnSelectItem, [&](int row, bool selected) { events.append({row, selected}); });
    f.list.selectAll();
    EXPECT_EQ(f.list.SelCount(), 3);
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.list.visualRect(f.list.model()->index(1, 0)).center());
    // selectAll reports each row in turn. The click on row 1 then reports just the two rows that
    // lose their selection, as row 1 was selected before and stays so.
    EXPECT_EQ(events, (QList<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}, {0, false}, {2, false}}));
    EXPECT_EQ(f.list.SelectedRows(), QList<int>({1}));
}

TEST(ListView, CaptionEditPassesThroughOnEdited)
{
    ListFixture f({{"old"}});
    QObject::connect(&f.list, &TzqListView::OnEdited, [](int row, QString& text) { text = text.toUpper(); });
    f.list.SetItemIndex(0);
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key_F2);
    // The editor is a child widget the view makes for the edit, and it is found here as the widget
    // with the focus. The assertion ends the test before a null pointer is used if F2 opened none.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selects the old caption so that the typed text replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "new name");
    QGuiApplication::clipboard()->setText("untouched");
    f.list.copy();
    // Typing leaves nothing selected in the editor, so there is nothing to copy and the clipboard
    // keeps its text, even with a current row in the list.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched") << "copy belongs to the caption editor";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view ends the edit after the key
    EXPECT_EQ(f.list.Item(0).Caption, "NEW NAME");

    f.list.SetReadOnly(true);
    QTest::keyClick(&f.list, Qt::Key_F2);
    // With the list read-only, F2 opens no editor, so the focus stays on the list itself.
    EXPECT_EQ(QApplication::focusWidget(), &f.list);
}

TEST(ListView, ViewStylesShowOnlyCaptionsAndKeepTheColumnWidths)
{
    TzqListView list;
    list.AddColumn("标题", 200);
    list.AddColumn("对象名", 160);
    list.AddItem("EMP (SCOTT)", {"EMP"});
    // Sets the width as a user's drag would, before the style changes. QHeaderView gives 0 as the
    // size of a hidden section, so the 90 has to be kept elsewhere while the column is hidden.
    list.header()->resizeSection(1, 90);
    list.SetViewStyle(vsList);
    EXPECT_TRUE(list.header()->isHidden());
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.Column(1).Width, 90) << "the width the user gave it";
    list.SetViewStyle(vsIcon);
    EXPECT_EQ(list.iconSize(), QSize(32, 32));
    list.AddColumn("SCHEMA", 70);
    EXPECT_TRUE(list.isColumnHidden(2)) << "a column added meanwhile waits too";
    list.SetViewStyle(vsReport);
    EXPECT_FALSE(list.header()->isHidden());
    EXPECT_FALSE(list.isColumnHidden(1));
    EXPECT_EQ(list.header()->sectionSize(1), 90);
    // The column was added while hidden and gets the width it was given then once the report style
    // shows it.
    EXPECT_EQ(list.Column(2).Width, 70);
}

} // namespace
