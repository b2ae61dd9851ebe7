/*
 * Exercises TzqParseList, an indexed list of string pairs, each an object name and an alias. The
 * tests build a list by adding, inserting and deleting, then compare its whole content through
 * contents(). Capacity is checked beside content because growth, Delete and Clear each treat it
 * differently. Calls with a bad index or capacity must raise EListError and leave the list
 * unchanged.
 */
#include "sqltext/zqparselist.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// Flattens each pair to "name|alias", so one comparison covers order, count and both strings; an
// empty alias leaves a trailing bar, as in "T2|".
QStringList contents(const TzqParseList& list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.ObjectName(i) + "|" + list.Alias(i);
    return result;
}

TEST(ParseList, KeepsPairsInOrderOfAddingAndInserting)
{
    TzqParseList list;
    EXPECT_EQ(list.Add("T1", "A"), 0);
    EXPECT_EQ(list.Add("T2", ""), 1);
    list.Insert(1, "T3", "C");
    list.Insert(0, "T0", "");
    // The list holds four items here, so index 4 equals Count and Insert appends.
    list.Insert(4, "T4", "");
    EXPECT_EQ(contents(list), QStringList({"T0|", "T1|A", "T3|C", "T2|", "T4|"}));

    list.SetObjectName(1, "S.T1");
    list.SetAlias(3, "B");
    EXPECT_EQ(list.ObjectName(1), "S.T1");
    EXPECT_EQ(list.Alias(3), "B");
}

TEST(ParseList, IndexOfNeedsBothStringsWithTheSameCase)
{
    TzqParseList list;
    EXPECT_EQ(list.IndexOf("T", ""), -1);
    list.Add("T", "A");
    list.Add("T", "A"); // duplicates are allowed
    list.Add("", "");
    EXPECT_EQ(list.IndexOf("T", "A"), 0);
    EXPECT_EQ(list.IndexOf("", ""), 2);
    EXPECT_EQ(list.IndexOf("t", "A"), -1);
    EXPECT_EQ(list.IndexOf("T", "a"), -1);
    EXPECT_EQ(list.IndexOf("T", ""), -1);
}

TEST(ParseList, GrowsByFourThenSixteenThenAQuarter)
{
    TzqParseList list;
    EXPECT_EQ(list.Capacity(), 0);
    QList<int> capacities;
    for (int i = 0; i < 96; ++i) {
        list.Add(QString::number(i), QString());
        if (capacities.isEmpty() || capacities.last() != list.Capacity())
            capacities << list.Capacity();
    }
    // Only changes of capacity are recorded. Up to 8 the step is 4, then 12 grows by 16 up to 76,
    // then a quarter is added, rounded down: 76 + 19 = 95 and 95 + 23 = 118. The 96th item forces
    // the last step.
    EXPECT_EQ(capacities, QList<int>({4, 8, 12, 28, 44, 60, 76, 95, 118}));
    EXPECT_EQ(list.ObjectName(0), "0");
    EXPECT_EQ(list.ObjectName(95), "95");
}

TEST(ParseList, DeleteAndClear)
{
    TzqParseList list;
    list.Add("A", "1");
    list.Add("B", "2");
    list.Add("C", "3");
    list.Delete(0);
    EXPECT_EQ(contents(list), QStringList({"B|2", "C|3"}));
    // Delete moves the later items down but keeps the allocated room.
    EXPECT_EQ(list.Capacity(), 4);
    list.Add("D", "4");
    EXPECT_EQ(contents(list), QStringList({"B|2", "C|3", "D|4"}));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    list.Add("E", "");
    EXPECT_EQ(list.Capacity(), 4);

    // An empty list keeps its capacity through Clear.
    TzqParseList reserved;
    reserved.SetCapacity(10);
    reserved.Clear();
    EXPECT_EQ(reserved.Capacity(), 10);
}

TEST(ParseList, IndexOutsideTheListRaisesAndChangesNothing)
{
    TzqParseList list;
    list.Add("A", "1");
    list.Add("B", "2");
    const QStringList before = contents(list);
    // Runs the call and returns the error text, or "no error" when nothing was thrown, so a
    // missing exception fails the comparison too.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const EListError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([&] { list.ObjectName(2); }), "List index out of bounds (2)");
    EXPECT_EQ(message([&] { list.Alias(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { list.SetObjectName(5, "X"); }), "List index out of bounds (5)");
    EXPECT_EQ(message([&] { list.SetAlias(2, "X"); }), "List index out of bounds (2)");
    EXPECT_EQ(message([&] { list.Delete(2); }), "List index out of bounds (2)");
    EXPECT_EQ(message([&] { list.Insert(3, "X", ""); }), "List index out of bounds (3)");
    // Two items are stored, so a capacity of 1 would cut one off and is refused.
    EXPECT_EQ(message([&] { list.SetCapacity(1); }), "List capacity out of bounds (1)");
    EXPECT_EQ(contents(list), before);
    EXPECT_EQ(list.Capacity(), 4);
}

} // namespace
