#pragma once
// The walk of an admin window's action over the rows selected in its list (frames/zqwalkrows):
// each row scrolled into view when asked, then deselected when done, or with remove taken out of
// the list at the end, also when a failure ends the walk.

#include "frames/zqwalkrows.h"

class TzqListView;

struct TListWalk {
    // Acts on one row: false when it has nothing to do there (the row stays).
    std::function<bool(int row)> Act;
    bool Remove = false;
    bool Scroll = true;
    bool IgnoreErrors = false;
};

TWalkResult WalkSelectedRows(TzqListView* list, const TListWalk& walk);
