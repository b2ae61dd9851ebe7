// The actions on selected objects over a large list: the connection window recompiles and then
// drops every tenth of 100,000 listed objects, the test server answering at once. Printed is the
// time spent outside the server (the run's own bookkeeping: finding the next selected row,
// deselecting, removing dropped rows, the progress text, the hand-over of each statement to the
// connection's worker thread) and the processor time of it. Aim: linear in the rows, measured at
// two sizes ten times apart (bench_objactions 10000 10, then 100000 10).
// Usage: bench_objactions [rows] [every]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "objects/zqobjaction.h"
#include "support/testserver.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelection>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int every = argc > 2 ? atoi(argv[2]) : 10;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    qint64 serverNs = 0;
    auto answered = [&](const std::function<zqtest::Reply(const zqtest::Call&)>& f) {
        return [&serverNs, f](const zqtest::Call& call) {
            QElapsedTimer t;
            t.start();
            zqtest::Reply reply = f(call);
            serverNs += t.nsecsElapsed();
            return reply;
        };
    };
    server.On(kObjectStatusSQL).Answers(answered([](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("STATUS VARCHAR2(10)", {{"INVALID"}});
        return reply;
    }));
    server.OnMatch("^(ALTER|DROP) ").Answers(answered([](const zqtest::Call&) { return zqtest::Reply(); }));
    // Every dialog says yes.
    SetDialogRunner([](QDialog*) { return IDYES; });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    auto fill = [&] {
        std::vector<TzqListItem> items(rows);
        for (int i = 0; i < rows; ++i) {
            items[i].Caption = QStringLiteral("PROC_%1").arg(i);
            items[i].SubItems = {QStringLiteral("SCOTT"), QStringLiteral("PROCEDURE"), QStringLiteral("*")};
            items[i].ImageIndex = 51;
        }
        w->lstObject->SetItems(std::move(items));
        QItemSelection selection;
        QAbstractItemModel* model = w->lstObject->model();
        for (int i = 0; i < rows; i += every)
            selection.select(model->index(i, 0), model->index(i, model->columnCount() - 1));
        w->lstObject->selectionModel()->select(selection, QItemSelectionModel::Select);
        QApplication::processEvents();
    };
    auto run = [&](const char* action) {
        fill();
        const int selected = w->lstObject->SelCount();
        serverNs = 0;
        QAction* a = w->Action(QLatin1String(action));
        a->setEnabled(true);
        const double cpu = bench::processCpuMs();
        const double total = bench::timed([&] { a->trigger(); });
        const double ownCpu = bench::processCpuMs() - cpu - serverNs / 1e6;
        printf("  %-12s %6d of %6d rows: %8.1f ms outside the server (processor %.1f ms; %.1f ms in it), %d left\n",
               action, selected, rows, total - serverNs / 1e6, ownCpu, serverNs / 1e6, w->lstObject->Count());
    };
    printf("actions on selected objects:\n");
    run("actCompile");
    run("actDelete");
    w->parentWidget()->close();
    return 0;
}
