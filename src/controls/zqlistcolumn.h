#pragma once
// A column of the sortable list view, as plain values: the units that only describe a list's
// layout (the object list's queries) need no widget for it.

#include <QString>
#include <Qt>

struct TzqListColumn {
    QString Caption;
    int Width = 50;
    // Right-aligned columns hold numbers and sort as numbers.
    Qt::Alignment Alignment = Qt::AlignLeft;
};
