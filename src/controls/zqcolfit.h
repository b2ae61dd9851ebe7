#pragma once
// Columns sized to their content within the view: a view's columns whose texts are cut widen
// into the view's free width after rows come and when the view is resized, taking also what
// columns wider than their texts can spare; a column the user has sized keeps its width.

class QAbstractItemView;
class QHeaderView;

// For the life of view, whose columns header shows. A header that is hidden (a list showing only
// its captions) is left alone.
void KeepColumnsFitted(QAbstractItemView* view, QHeaderView* header);
