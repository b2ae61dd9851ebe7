/*
 * Keeps the selected records as bookmarks of equal length, packed into one byte array in the order
 * of the data set's CompareBookmarks. Find searches that array by halves and gives both the answer
 * and the place where a new entry belongs, which the selecting methods pass to Insert. It
 * remembers its last answer, so each change to the array must be followed by Changed. Reading or
 * setting the current row needs an active link.
 */
#include "controls/zqdbgrid.h"

namespace {

const QString kClosedDataSet = QStringLiteral("Cannot perform this operation on a closed dataset");

} // namespace

// ---------------------------------------------------------------------------------------------
// TBookmarkList

TDataSet* TBookmarkList::DataSet() const
{
    return FGrid->DataSet();
}

TBookmark TBookmarkList::CurrentBookmark() const
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    return DataSet()->GetBookmark();
}

TBookmark TBookmarkList::Items(int index) const
{
    return FList.mid(qsizetype(index) * FWidth, FWidth);
}

bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    // Painting asks for the same bookmark repeatedly, once per cell of a row; the remembered
    // answer saves the search, for misses as well as hits.
    if (FCacheIndex >= 0 && bookmark == FCache) {
        index = FCacheIndex;
        return FCacheFind;
    }
    const TDataSet* ds = DataSet();
    bool found = false;
    int low = 0, high = FCount - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        // The entry is a view into FList, not a copy, and holds only while the list is unchanged.
        const TBookmark entry = TBookmark::fromRawData(FList.constData() + qsizetype(mid) * FWidth, FWidth);
        const int c = ds->CompareBookmarks(entry, bookmark);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // With high now mid - 1, this ends the loop and leaves index on the match. On a
                // miss low is the insert position: 25 sought among 10, 20, 30 ends at 2.
                low = mid;
            }
        }
    }
    index = low;
    FCache = bookmark;
    FCacheIndex = low;
    FCacheFind = found;
    return found;
}

int TBookmarkList::IndexOf(const TBookmark& bookmark) const
{
    int i = -1;
    return Find(bookmark, i) ? i : -1;
}

bool TBookmarkList::CurrentRowSelected() const
{
    const TBookmark b = CurrentBookmark();
    int i;
    return !b.isEmpty() && Find(b, i);
}

void TBookmarkList::Insert(int index, const TBookmark& bookmark)
{
    // The first entry sets the width for the whole list; another length would shift every later
    // entry, so it is refused.
    if (FCount == 0)
        FWidth = int(bookmark.size());
    else if (bookmark.size() != FWidth)
        throw EInvalidGridOperation(QStringLiteral("Invalid bookmark"));
    FList.insert(qsizetype(index) * FWidth, bookmark);
    ++FCount;
    Changed();
}

void TBookmarkList::Remove(int index)
{
    FList.remove(qsizetype(index) * FWidth, FWidth);
    --FCount;
    Changed();
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    const TBookmark b = CurrentBookmark();
    if (b.isEmpty())
        return;
    int i;
    // When nothing has to change this returns early; otherwise i is the insert position or the
    // entry to remove, as the case below needs.
    if (Find(b, i) == value)
        return;
    if (value)
        Insert(i, b);
    else
        Remove(i);
    FGrid->InvalidateRow(DataSet()->RecNo() - 1);
}

void TBookmarkList::Clear()
{
    if (FCount == 0)
        return;
    FList.clear();
    FCount = 0;
    Changed();
    FGrid->InvalidateGrid();
}

void TBookmarkList::Delete()
{
    TDataSet* ds = DataSet();
    ds->DisableControls();
    const auto enable = qScopeGuard([this] { FGrid->EnableControls(); });
    // Going from the end keeps the positions of the entries still to come valid after each Remove.
    for (int i = FCount - 1; i >= 0; --i) {
        ds->GotoBookmark(Items(i));
        ds->Delete();
        Remove(i);
    }
}

bool TBookmarkList::Refresh()
{
    TDataSet* ds = DataSet();
    ds->CheckBrowseMode();
    bool removed = false;
    for (int i = FCount - 1; i >= 0; --i)
        if (!ds->BookmarkValid(Items(i))) {
            Remove(i);
            removed = true;
        }
    if (removed)
        FGrid->InvalidateGrid();
    return removed;
}

void TBookmarkList::SelectAll()
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    TDataSet* ds = DataSet();
    // The records are fetched first, so the count below covers them all.
    FGrid->FetchQuietly([ds] { ds->FetchAll(); });
    const int n = ds->RecordCount();
    QByteArray list;
    int width = 0;
    for (int r = 0; r < n; ++r) {
        const TBookmark b = ds->BookmarkAt(r);
        if (r == 0) {
            width = int(b.size());
            list.reserve(qsizetype(width) * n);
        }
        // Appended without sorting or searching: Find works afterwards only if record order is
        // also bookmark order.
        list.append(b);
    }
    FList = std::move(list);
    FWidth = width;
    FCount = n;
    Changed();
    FGrid->InvalidateGrid();
}

void TBookmarkList::SelectRange(int first, int last)
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    const TDataSet* ds = DataSet();
    for (int r = first; r <= last && r < ds->RecordCount(); ++r) {
        const TBookmark b = ds->BookmarkAt(r);
        int i;
        // Skipping bookmarks already present keeps the list free of duplicates when ranges
        // overlap.
        if (!b.isEmpty() && !Find(b, i))
            Insert(i, b); // mostly at the end: in place
    }
    FGrid->InvalidateGrid();
}

void TBookmarkList::LinkActive(bool active)
{
    // Bookmarks from before the link opened or closed are dropped, not carried over.
    FList.clear();
    FCount = 0;
    Changed();
    FLinkActive = active;
}
