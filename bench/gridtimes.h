#pragma once
// Timings of a data grid over a query, shared by the grid benchmarks.

#include "benchtime.h"

#include "controls/zqdbgrid.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace bench {

struct GridTimes {
    double firstPaint = 0; // milliseconds from opening the query to the first screen painted
    double toLast = 0;     // milliseconds of Ctrl+End: every record fetched, the last one shown
    int fetchPaints = 0;   // paints of the grid's cells and headers while Ctrl+End fetched
    double longestLoop = 0; // milliseconds, the longest interval between two turns of the event loop in Ctrl+End
};

// Opens q in the shown grid and goes to its last record.
inline GridTimes openAndGoToEnd(TzqCustomDBGrid& grid, TADQuery& q)
{
    GridTimes t;
    t.firstPaint = timed([&] {
        q.Open();
        grid.SetDataSet(&q);
        grid.viewport()->repaint();
        grid.verticalHeader()->viewport()->repaint();
        grid.horizontalHeader()->viewport()->repaint();
    });
    PaintWatch paints;
    for (QWidget* w : {grid.viewport(), grid.verticalHeader()->viewport(), grid.horizontalHeader()->viewport()})
        w->installEventFilter(&paints);
    LoopWatch loop;
    loop.Start();
    t.toLast = timed([&] {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &end);
        t.fetchPaints = paints.count;
        grid.viewport()->repaint();
    });
    t.longestLoop = loop.Stop();
    return t;
}

} // namespace bench
