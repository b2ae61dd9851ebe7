// The walk of an action over selected rows: done rows handed back, gone objects counted as done,
// retry passes while errors are ignored, the first failure raised otherwise, and the summary; over
// a list, done rows taken off the selection (and the list) as listeners are told.

#include "controls/zqlistview.h"
#include "core/zqsub.h"
#include "frames/zqwalkrows.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Rows act by a script: "ok", "skip", "gone", "fail", or "fail-once" (fails in the first pass).
struct Script {
    std::map<int, QString> kinds;
    QList<int> done;
    QList<int> tried;
    std::map<int, int> calls;
    TWalkRows Walk(bool ignore)
    {
        TWalkRows walk;
        walk.IgnoreErrors = ignore;
        walk.Act = [this](int row) {
            tried << row;
            const QString kind = kinds[row];
            const int call = ++calls[row];
            if (kind == "skip")
                return false;
            if (kind == "gone")
                throw EzqError("ORA-00942: table or view does not exist");
            if (kind == "fail" || (kind == "fail-once" && call == 1))
                throw EzqError("ORA-02449: unique/primary keys in table referenced by foreign keys");
            return true;
        };
        walk.Done = [this](int row) { done << row; };
        return walk;
    }
};

// A multiple-selection list of rows "T0", "T1", ... with two columns.
void FillList(TzqListView& list, int rows)
{
    list.AddColumn("名称", 120);
    list.AddColumn("所有者", 100);
    for (int i = 0; i < rows; ++i)
        list.AddItem(QStringLiteral("T%1").arg(i), {"SCOTT"});
    list.SetMultiSelect(true);
}

TEST(WalkRows, PassesRetriesAndSummary)
{
    // A row that fails because of a later one goes in the second pass; a gone one counts as done;
    // a row with nothing to do stays and is not tried again.
    Script s;
    s.kinds = {{1, "fail-once"}, {2, "ok"}, {3, "gone"}, {4, "skip"}};
    TWalkResult r = WalkRows({1, 2, 3, 4}, s.Walk(true));
    EXPECT_EQ(s.done, QList<int>({2, 3, 1}));
    EXPECT_EQ(s.tried, QList<int>({1, 2, 3, 4, 1}));
    EXPECT_EQ(r.Done, 3);
    EXPECT_EQ(r.NotDone, 1);
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(WalkSummary("对象已经被删除。", r), "对象已经被删除。\r\n完成 3 个，未完成 1 个。");
    EXPECT_EQ(WalkSummary("对象已经被删除。", TWalkResult{2, 0, false}), "对象已经被删除。");

    // A row that keeps failing is raised once it is the only one left.
    Script t;
    t.kinds = {{1, "fail"}, {2, "ok"}};
    EXPECT_THROW(WalkRows({1, 2}, t.Walk(true)), EzqError);
    EXPECT_EQ(t.done, QList<int>({2}));
    EXPECT_EQ(t.tried, QList<int>({1, 2, 1}));

    // Without ignoring errors the first failure ends the walk.
    Script u;
    u.kinds = {{1, "ok"}, {2, "fail"}, {3, "ok"}};
    EXPECT_THROW(WalkRows({1, 2, 3}, u.Walk(false)), EzqError);
    EXPECT_EQ(u.done, QList<int>({1}));

    // A pass without progress ends the walk with the rows left.
    Script w;
    w.kinds = {{1, "fail"}, {2, "fail"}, {3, "skip"}};
    r = WalkRows({1, 2, 3}, w.Walk(true));
    EXPECT_EQ(r.Done, 0);
    EXPECT_EQ(r.NotDone, 3);
    EXPECT_EQ(w.tried, QList<int>({1, 2, 3}));
}

TEST(WalkSelectedRows, DoneRowsLeaveTheSelectionOrTheList)
{
    // Rows picked one by one (a range each) and as a block, some of them failing or with nothing
    // to do: what stays selected is exactly what was not done, and listeners hear each done row
    // deselected once.
    struct Case {
        bool remove;
        QList<int> selected;
        std::map<int, QString> kinds;
        QList<int> staySelected; // after the walk, as rows of the list then
        int count;               // rows of the list after the walk
        bool raises = false;     // the last row left failed: the walk ends with its error
    };
    const QList<Case> cases = {
        {false, {1, 3, 4, 5, 8}, {{3, "fail"}, {4, "skip"}, {8, "fail"}}, {3, 4, 8}, 10},
        {true, {1, 3, 4, 5, 8}, {{3, "fail"}, {4, "skip"}, {8, "fail"}}, {2, 3, 6}, 8},
        {true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, "fail-once"}}, {}, 0},
        {false, {9}, {}, {}, 10},
        {true, {1, 2}, {{2, "fail"}}, {1}, 9, true},
    };
    for (const Case& c : cases) {
        TzqListView list;
        FillList(list, 10);
        for (int row : c.selected)
            list.SetSelected(row, true);
        QList<int> deselected;
        QObject::connect(&list, &TzqListView::OnSelectItem, [&](int row, bool selected) {
            EXPECT_FALSE(selected);
            deselected << row;
        });
        Script s;
        s.kinds = c.kinds;
        TWalkRows rows = s.Walk(true);
        TListWalk walk;
        walk.Act = rows.Act;
        walk.Remove = c.remove;
        walk.IgnoreErrors = true;
        TWalkResult r;
        if (c.raises)
            EXPECT_THROW(WalkSelectedRows(&list, walk), EzqError);
        else
            r = WalkSelectedRows(&list, walk);
        std::sort(deselected.begin(), deselected.end());
        QList<int> done = c.selected;
        done.removeIf([&](int row) { return c.kinds.count(row) && c.kinds.at(row) != "fail-once"; });
        EXPECT_EQ(deselected, done) << c.selected.size();
        if (!c.raises) {
            EXPECT_EQ(r.Done, done.size());
        }
        EXPECT_EQ(list.SelectedRows(), c.staySelected);
        EXPECT_EQ(list.Count(), c.count);
    }
}

TEST(DeselectRows, KeepsTheRestOfALongSelectionAsWholeRanges)
{
    TzqListView list;
    FillList(list, 1000);
    for (int i = 0; i < 1000; i += 2)
        list.SetSelected(i, true);
    for (int i = 500; i < 600; ++i)
        list.SetSelected(i, true);
    // Rows not selected are passed over; rows given twice count once.
    QList<int> gone;
    for (int i = 998; i >= 0; i -= 4)
        gone << i << i;
    gone << 1 << 501;
    list.DeselectRows(gone);
    QList<int> expected;
    for (int i = 0; i < 1000; ++i)
        if ((i % 2 == 0 && i % 4 != 2) || (i >= 500 && i < 600 && i % 4 != 2 && i != 501))
            expected << i;
    EXPECT_EQ(list.SelectedRows(), expected);
    // Adjacent rows that stay make one range: 500 and 502..599 but for the ones taken off.
    qsizetype ranges = 0;
    for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
        ++ranges;
        EXPECT_EQ(range.left(), 0);
        EXPECT_EQ(range.right(), 1);
    }
    EXPECT_LT(ranges, qsizetype(expected.size()));
}

} // namespace
