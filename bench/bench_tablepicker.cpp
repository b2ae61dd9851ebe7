// The table picker over a large schema: one reload of the list (query, fetch, filter, sort, model)
// with and without a search text, at a tenth of the objects and at all of them, and how the times
// grow between the two. Usage: bench_tablepicker [objects] [runs]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "frames/ftablelist.h"
#include "objects/fobject.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

// Times the picker from inside its own modal call: a dialog runner set for each round receives the
// window that ShowWindow opens, drives LoadList on it and returns a result. The scripted server
// builds its object list from the shared size variable, which must therefore be set before the
// window is shown. Medians go into one Round per size, and the last line divides the second by the
// first.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int largest = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    int objects = 0; // the schema's size in this round
    server.OnMatch("^SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN")
        .Answers([&objects](const zqtest::Call&) {
            zqtest::Reply reply;
            // The row generator takes its own copy of the size, so its rows stay consistent with
            // this reply when the outer variable changes.
            reply.result = zqtest::ResultSet::Generated(
                "OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(19)", objects, [objects = objects](qint64 r, zq::RowBuilder& o) {
                    static const char16_t* const kinds[] = {u"TABLE", u"VIEW", u"SYNONYM"};
                    // The stride scatters the names so that sorting has work to do: with 100,000
                    // objects, row 1 gives OBJ_007919_DATA and row 13 gives OBJ_002947_DATA
                    // (102947 % 100000).
                    o.setText(0, QStringLiteral("OBJ_%1_DATA").arg((r * 7919) % objects, 6, 10, QLatin1Char('0')));
                    o.setText(1, QString::fromUtf16(kinds[r % 3]));
                });
            return reply;
        });

    TfrmMain main;
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    struct Round {
        int objects, listed = 0, matching = 0;
        double all = 0, found = 0;
    };
    std::vector<Round> rounds;
    // The lower bound of 1 keeps the modulus in the name generator from being zero when fewer than
    // 10 objects are asked for.
    for (const int size : {std::max(1, largest / 10), largest}) {
        objects = size;
        Round round{size};
        std::vector<double> all, found;
        SetDialogRunner([&](QDialog* d) {
            auto* t = static_cast<TfrmTableList*>(d);
            for (int run = 0; run < runs; ++run) {
                t->txtFindTable->clear();
                all.push_back(bench::timed([&] { t->LoadList(); }));
                round.listed = t->Items->rowCount();
                // This text occurs in the names numbered 12000 to 12999: 1,000 of 100,000, but
                // none of 10,000.
                t->txtFindTable->setText("_012");
                found.push_back(bench::timed([&] { t->LoadList(); }));
                round.matching = t->Items->rowCount();
            }
            return int(QDialog::Rejected);
        });
        QStringList lines;
        TfrmTableList::ShowWindow(w->Session(), lines);
        // The runner holds references to this round's locals, so it is cleared before they go out
        // of scope.
        SetDialogRunner({});
        round.all = bench::median(all);
        round.found = bench::median(found);
        printf("table picker, %d objects, median (best) of %d runs:\n", size, runs);
        printf("  reload, no search (%6d)    %8.1f ms (%.1f)\n", round.listed, round.all, bench::best(all));
        printf("  reload, search _012 (%6d)   %8.1f ms (%.1f)\n", round.matching, round.found, bench::best(found));
        rounds.push_back(round);
    }
    printf("growth from %d to %d objects (linear: 10x): no search %.1fx, search %.1fx\n", rounds[0].objects,
           rounds[1].objects, rounds[1].all / rounds[0].all, rounds[1].found / rounds[0].found);
    w->parentWidget()->close();
    return 0;
}
