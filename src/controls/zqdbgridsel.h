#pragma once
// The record selection of a data grid (zqdbgrid.h).

#include "platform/zqdataset.h"

#include <QByteArray>

class TzqCustomDBGrid;

// The selected records of a grid, in the data set's bookmark order.
class TBookmarkList {
public:
    explicit TBookmarkList(TzqCustomDBGrid* grid) : FGrid(grid) {}

    int Count() const { return FCount; }
    // The index-th selected record in bookmark order.
    TBookmark Items(int index) const;
    // Whether bookmark is selected; index: its position, or where it would be inserted.
    bool Find(const TBookmark& bookmark, int& index) const;
    int IndexOf(const TBookmark& bookmark) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    // Empties the list; repaints the grid only when it had entries.
    void Clear();
    // Deletes every selected record from the data set, last first, with its controls disabled.
    void Delete();
    // Drops the records the data set no longer has; true when any was dropped.
    bool Refresh();
    // Every fetched record of the data set, selected at once.
    void SelectAll();
    // The records first..last (positions in the data set) selected as well.
    void SelectRange(int first, int last);
    void LinkActive(bool active);

private:
    TDataSet* DataSet() const;
    TBookmark CurrentBookmark() const;
    void Insert(int index, const TBookmark& bookmark);
    void Remove(int index);
    void Changed() const { FCacheIndex = -1; }

    TzqCustomDBGrid* FGrid;
    // The entries packed one after the other: the data layer's bookmarks share one length.
    QByteArray FList;
    int FWidth = 0;
    int FCount = 0;
    mutable TBookmark FCache;
    mutable int FCacheIndex = -1;
    mutable bool FCacheFind = false;
    bool FLinkActive = false;
};
