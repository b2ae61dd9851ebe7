// The walk of an action over selected rows: done rows handed back, gone objects counted as done,
// retry passes while errors are ignored, the first failure raised otherwise, and the summary.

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

} // namespace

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
