// The table-columns window over a large schema: one load of an owner's objects into the table
// list, and of one table's columns into the column list; the table list at a tenth of the objects
// and at all of them, and how its time grows between the two.
// Usage: bench_fieldwin [objects] [columns] [runs]

#include "main/fmain.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "frames/ftablelist.h"
#include "objects/fobject.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "tables/ffield.h"
#include "tables/zqfieldsql.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QApplication>
#include <QListView>
#include <algorithm>
#include <cstdio>

// Each fake answer is registered before a window opens, because the windows query as they are
// built. The variable "objects" is then changed between the rounds to resize the schema without
// registering anything again.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int largest = argc > 1 ? atoi(argv[1]) : 100000;
    const int columns = argc > 2 ? atoi(argv[2]) : 1000;
    const int runs = argc > 3 ? atoi(argv[3]) : 5;
    OciClientVersion = 1902000000;

    // Declared before the main window, so it is destroyed after it: locals go in reverse order,
    // and the windows never outlive the server that answers them.
    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    int objects = 0; // the schema's size in this round
    // "objects" is captured by reference because this lambda is registered while it is still 0;
    // each call reads the size of the current round. The row generator inside takes its own copy,
    // so a result already handed out keeps its row count when the next round changes the variable.
    server.OnMatch("^SELECT A.OBJECT_NAME, A.OBJECT_TYPE, B.COMMENTS FROM ALL_OBJECTS A").Answers([&objects](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet::Generated(
            "OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(19), COMMENTS VARCHAR2(4000)", objects,
            [objects = objects](qint64 r, zq::RowBuilder& o) {
                static const char16_t* const kinds[] = {u"TABLE", u"VIEW", u"SYNONYM"};
                // The prime 7919 scatters the names so that they arrive unsorted, yet none repeats
                // unless the count is a multiple of 7919. With 100,000 objects, row 1 is
                // OBJ_007919_DATA and row 13 is OBJ_002947_DATA (102,947 modulo 100,000).
                o.setText(0, QStringLiteral("OBJ_%1_DATA").arg((r * 7919) % objects, 6, 10, QLatin1Char('0')));
                o.setText(1, QString::fromUtf16(kinds[r % 3]));
            });
        return reply;
    });
    // The key column has to be a name the column answer also produces; C_0000 is its row 0.
    server.On(kFieldKeySQL).Returns("COLUMN_NAME VARCHAR2(128)", {{"C_0000"}});
    // The column count is the same in both rounds, so a copy is enough here, unlike "objects"
    // above.
    server.OnMatch("^SELECT A.COLUMN_NAME, A.DATA_TYPE").Answers([columns](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet::Generated(
            "COLUMN_NAME VARCHAR2(128), DATA_TYPE VARCHAR2(128), DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, "
            "DATA_SCALE NUMBER, CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1), VIRTUAL_COLUMN VARCHAR2(3), COMMENTS VARCHAR2(4000)",
            columns, [](qint64 r, zq::RowBuilder& o) {
                o.setText(0, QStringLiteral("C_%1").arg(r, 4, 10, QLatin1Char('0')));
                // Even rows are numbers and odd rows are texts, so C_0000 is a NUMBER. Cells 3 and
                // 4, precision and scale, are not set for either kind.
                o.setText(1, r % 2 ? QStringLiteral("VARCHAR2") : QStringLiteral("NUMBER"));
                o.setText(2, QStringLiteral("22"));
                o.setText(5, QStringLiteral("20"));
                o.setText(6, r % 2 ? QStringLiteral("B") : QString());
                o.setText(7, QStringLiteral("NO"));
                o.setText(8, QStringLiteral("说明"));
            });
        return reply;
    });

    TfrmMain main;
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();
    TfrmField* f = TfrmField::ShowWindow(w->Session(), "SCOTT", QString());
    std::vector<double> listTimes;
    // The smaller size comes first because the growth line divides the second time by the first.
    // The lower bound of 1 matters below ten objects, where the integer division gives 0.
    for (const int size : {std::max(1, largest / 10), largest}) {
        objects = size;
        std::vector<double> tables, cols;
        for (int run = 0; run < runs; ++run) {
            tables.push_back(bench::timed([&] { f->LoadTableList(); }));
            // A table is made current between the two timed calls, so the cost of choosing it is
            // in neither figure.
            f->lstTable->setCurrentIndex(f->Tables->index(0));
            cols.push_back(bench::timed([&] { f->LoadColumnList(); }));
        }
        printf("table-columns window, median (best) of %d runs:\n", runs);
        printf("  table list, %6d objects   %8.1f ms (%.1f)\n", f->Tables->rowCount(), bench::median(tables),
               bench::best(tables));
        printf("  column list, %5d columns   %8.1f ms (%.1f)\n", f->lstColumn->Count(), bench::median(cols),
               bench::best(cols));
        // One median per size is kept: index 0 is the tenth, index 1 the whole. Medians of 12 ms
        // and 130 ms would print as 10.8x.
        listTimes.push_back(bench::median(tables));
    }
    printf("table list growth from %d to %d objects (linear: 10x): %.1fx\n", std::max(1, largest / 10), largest,
           listTimes[1] / listTimes[0]);
    w->parentWidget()->close();
    return 0;
}
