// The table picker over a large schema: one reload of the list (query, fetch, filter, sort, model)
// with and without a search text. Usage: bench_tablepicker [objects] [runs]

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
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int objects = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    server.OnMatch("^SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN")
        .Answers([objects](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet::Generated(
                "OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(19)", objects, [objects](qint64 r, zq::RowBuilder& o) {
                    static const char16_t* const kinds[] = {u"TABLE", u"VIEW", u"SYNONYM"};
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

    std::vector<double> all, found;
    int listed = 0, matching = 0;
    SetDialogRunner([&](QDialog* d) {
        auto* t = static_cast<TfrmTableList*>(d);
        for (int run = 0; run < runs; ++run) {
            t->txtFindTable->clear();
            all.push_back(bench::timed([&] { t->LoadList(); }));
            listed = t->Items->rowCount();
            t->txtFindTable->setText("_012");
            found.push_back(bench::timed([&] { t->LoadList(); }));
            matching = t->Items->rowCount();
        }
        return int(QDialog::Rejected);
    });
    QStringList lines;
    TfrmTableList::ShowWindow(w->Session(), lines);
    SetDialogRunner({});
    printf("table picker, %d objects, median (best) of %d runs:\n", objects, runs);
    printf("  reload, no search (%6d)    %8.1f ms (%.1f)\n", listed, bench::median(all), bench::best(all));
    printf("  reload, search _012 (%6d)   %8.1f ms (%.1f)\n", matching, bench::median(found), bench::best(found));
    w->parentWidget()->close();
    return 0;
}
