/*
 * Drives a grid cell by simulated keys, focusing the grid and selecting the field anew before each
 * of the two passes.
 */
#include "support/gridkeys.h"

#include "controls/zqdbgrid.h"

#include <QApplication>
#include <QTest>

namespace zqtest {

void TypeIntoCell(TzqCustomDBGrid* grid, int field, const QString& text)
{
    // Asked again for each send, since a key may have moved the focus into or out of an editor.
    const auto focused = [grid]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == grid || grid->isAncestorOf(focus)) ? focus : grid;
    };
    for (const bool f2 : {false, true}) {
        grid->setFocus();
        grid->SetSelectedIndex(field);
        if (f2)
            QTest::keyClick(focused(), Qt::Key_F2);
        QTest::keyClicks(focused(), text);
        QTest::keyClick(focused(), Qt::Key_Return);
    }
}

} // namespace zqtest
