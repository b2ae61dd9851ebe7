/*
 * Adapts a list view to WalkRows: the action is wrapped with scrolling, finished rows are
 * deselected and noted, and their removal waits for the end.
 */
#include "admin/zqlistwalk.h"

#include "controls/zqcomctrls.h"

TWalkResult WalkSelectedRows(TzqListView* list, const TListWalk& listWalk)
{
    QList<int> done;
    TWalkRows walk;
    walk.IgnoreErrors = listWalk.IgnoreErrors;
    walk.Act = [&](int row) {
        if (listWalk.Scroll)
            list->scrollTo(list->model()->index(row, 0));
        return listWalk.Act(row);
    };
    walk.Done = [&](int row) {
        list->SetSelected(row, false);
        done << row;
    };
    // Rows are ids during the walk: they leave the list once it is over.
    struct Remove {
        // The destructor also runs when an exception leaves WalkRows; done is declared earlier and
        // so still exists then.
        TzqListView* list;
        QList<int>& rows;
        bool remove;
        ~Remove()
        {
            if (!remove)
                return;
            std::sort(rows.begin(), rows.end());
            list->DeleteItems(rows);
        }
    } remove{list, done, listWalk.Remove};
    return WalkRows(list->SelectedRows(), walk);
}
