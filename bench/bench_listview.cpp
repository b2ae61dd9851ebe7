// Fill and sort times of the list view with as many rows as a large object list holds, and the
// peak memory. Aim: each sort under a second at 1,000,000 rows.
// Usage: bench_listview [rows] [runs]

#include "controls/zqlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include "benchenv.h"
#include "benchtime.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::median;
using bench::timed;

} // namespace

// The rows are generated once and only read afterwards, so every run fills its view with identical
// data.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    // The users' locale: text columns sort by its collation.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // Object-list rows: name, owner, type and a right-aligned size.
    QRandomGenerator random(12);
    // The generator above has a fixed seed, so each start of the program sorts the same names and
    // sizes and its times can be compared with earlier ones.
    std::vector<TzqListItem> items(rows);
    for (TzqListItem& item : items) {
        QString name;
        // Gives 4 to 27 characters. The first is always a letter; each later one is an underscore
        // about one time in six.
        const int length = 4 + random.bounded(24);
        for (int i = 0; i < length; ++i)
            name += QChar(i && random.bounded(6) == 0 ? '_' : 'A' + random.bounded(26));
        item.Caption = name;
        // Sizes are multiples of 64 up to 63,999,936, held as text. Sorted as text, "128" would
        // come before "64"; the size column has to put 64 first.
        item.SubItems = {QStringLiteral("SCOTT"), QStringLiteral("TABLE"),
                         QString::number(random.bounded(1000000) * 64)};
        item.ImageIndex = 45;
    }

    std::vector<double> fill, paint, byName, byNameDesc, bySize, bySizeDesc;
    for (int run = 0; run < runs; ++run) {
        // A new view for each run starts unsorted and is destroyed at the end of it, so the rows
        // of several runs do not pile up in memory.
        TzqListView view;
        view.resize(800, 600);
        view.AddColumn(QStringLiteral("对象名"), 200);
        view.AddColumn(QStringLiteral("所有者"), 100);
        view.AddColumn(QStringLiteral("类型"), 100);
        view.AddColumn(QStringLiteral("大小"), 100, Qt::AlignRight);
        view.SetMultiSelect(true);
        view.show();
        // Lets the empty window finish showing, so that this is not counted in the fill.
        QApplication::processEvents();

        fill.push_back(timed([&] {
            for (const TzqListItem& item : items)
                view.AddItem(item);
        }));
        paint.push_back(timed([&] { view.repaint(); QApplication::processEvents(); }));
        // One row in the middle is selected, so the sorts run with a selection present.
        view.SetSelected(rows / 2, true);
        // Emitting the header's signal stands for a click on the column title. The order of these
        // four lines matters: the first click on a column sorts it upwards and a second one on the
        // same column turns it round, so each pair must stay together.
        byName.push_back(timed([&] { emit view.header()->sectionClicked(0); QApplication::processEvents(); }));
        byNameDesc.push_back(timed([&] { emit view.header()->sectionClicked(0); QApplication::processEvents(); }));
        bySize.push_back(timed([&] { emit view.header()->sectionClicked(3); QApplication::processEvents(); }));
        bySizeDesc.push_back(timed([&] { emit view.header()->sectionClicked(3); QApplication::processEvents(); }));
    }
    printf("list view, %d rows, median of %d runs:\n", rows, runs);
    printf("  fill                 %8.1f ms\n", median(fill));
    printf("  first paint          %8.1f ms\n", median(paint));
    printf("  sort by name         %8.1f ms\n", median(byName));
    printf("  sort by name (desc)  %8.1f ms\n", median(byNameDesc));
    printf("  sort by size (num.)  %8.1f ms\n", median(bySize));
    printf("  sort by size (desc)  %8.1f ms\n", median(bySizeDesc));
    // The peak of the whole process over all runs, which includes the generated rows as well as
    // the view's own.
    printf("  peak memory          %8.1f MB\n", bench::peakMemoryMB());
    return 0;
}
