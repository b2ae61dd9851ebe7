// The comment check window over many large programs: the fill from the scripted test server
// (query, fetch, scan of every line, rows) and the paint of one screen of the list.
// Usage: bench_commentcheck [programs] [lines] [runs]

#include "main/fmain.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "frames/fcomment.h"
#include "objects/fobject.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTableView>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int programs = argc > 1 ? atoi(argv[1]) : 500;
    const int lines = argc > 2 ? atoi(argv[2]) : 2000;
    const int runs = argc > 3 ? atoi(argv[3]) : 3;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    // A third of the lines hold comments: of every nine, one opens a block that the next closes,
    // one holds a line comment after a string with a comment mark in it.
    server.On("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE")
        .Answers([lines](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet::Generated(
                "LINE NUMBER, TEXT VARCHAR2(4000)", lines, [](qint64 r, zq::RowBuilder& o) {
                    o.setInt(0, r + 1);
                    QString text;
                    if (r % 9 == 0)
                        text = QStringLiteral("    /* the block of step %1 that explains it\n").arg(r);
                    else if (r % 9 == 1)
                        text = QStringLiteral("       and ends here */ v_count := v_count + %1;\n").arg(r);
                    else if (r % 9 == 4)
                        text = QStringLiteral("    v_name := 'it''s -- no comment'; -- the name of %1\n").arg(r);
                    else
                        text = QStringLiteral("    IF v_count > %1 THEN v_total := v_total + 1; END IF;\n").arg(r);
                    o.setText(1, text);
                });
            return reply;
        });

    TfrmMain main;
    main.resize(1200, 800);
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();
    std::vector<TzqListItem> items;
    for (int i = 0; i < programs; ++i)
        items.push_back({QStringLiteral("PKG_%1").arg(i), {"SCOTT", "PACKAGE BODY"}, 54, false, {}});
    w->lstObject->SetItems(std::move(items));
    w->lstObject->selectAll();

    TfrmComment* c = nullptr;
    const double first = bench::timed([&] {
        // What the object list's action hands the window: its selected rows.
        std::vector<TCommentProgram> selected;
        for (const int row : w->lstObject->SelectedRows()) {
            const TzqListItem& item = w->lstObject->Item(row);
            selected.push_back({item.SubItems.value(0), item.Caption, item.SubItems.value(1), item.ImageIndex});
        }
        c = new TfrmComment(w->Session(), std::move(selected));
    });
    c->parentWidget()->showMaximized();
    QApplication::processEvents();
    std::vector<double> fill{first}, paint;
    for (int run = 0; run < runs; ++run) {
        if (run > 0)
            fill.push_back(bench::timed([&] { c->Reload(); }));
        c->grdComment->scrollToBottom();
        paint.push_back(bench::timed([&] { c->grdComment->viewport()->repaint(); }));
    }
    printf("comment check, %d programs of %d lines, %d rows listed, median (best) of %d runs:\n", programs, lines,
           c->Model()->RowCount() - 1, runs);
    printf("  fill (query, scan, rows)  %8.1f ms (%.1f)\n", bench::median(fill), bench::best(fill));
    printf("  paint one screen          %8.1f ms (%.1f)\n", bench::median(paint), bench::best(paint));
    printf("  peak memory               %8.1f MB\n", bench::peakMemoryMB());
    c->parentWidget()->close();
    w->parentWidget()->close();
    return 0;
}
