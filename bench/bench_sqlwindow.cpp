// The SQL window against the scripted test server, offscreen, driven through its Execute action.
// (a) A script of INSERT, UPDATE and PL/SQL block statements separated by "/" lines (100,000
//     statements, about 10 MB, by default), saved in the history first (a text over 1 MB is not:
//     the window says so and runs it all the same), the first row-count dialog answered with its
//     "不显示以下的结果对话框。" box ticked: statements per second for a tenth of the script and for
//     all of it (a run linear in the script's size keeps the rate), and the longest interval
//     between two turns of the event loop during the run.
// (b) A query of 1,000,000 rows: the time from Execute to its first screen, the time to scroll to
//     the last row (every row fetched), the memory the fetched rows hold in the data set and the
//     window together against their raw size (aim: at most 1.5 times), and the longest interval
//     between two turns of the event loop in both.
// Usage: bench_sqlwindow [statements] [rows]

#include "benchenv.h"
#include "benchtime.h"
#include "factrows.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "sql/fsql.h"
#include "support/objectlists.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>

namespace {

QString Script(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 104);
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            text += QStringLiteral("INSERT INTO ORDERS (ID, CUSTOMER, NOTE) VALUES (%1, 'customer %1', "
                                   "'a note of about forty characters long')\n/\n")
                        .arg(i);
            break;
        case 1:
            text += QStringLiteral("UPDATE ORDERS SET NOTE = 'changed by the benchmark run', QTY = QTY + 1 "
                                   "WHERE ID = %1\n/\n")
                        .arg(i);
            break;
        default:
            text += QStringLiteral("BEGIN\n  UPDATE ORDERS SET QTY = 0 WHERE ID = %1;\n  NULL; -- a block of three "
                                   "lines\nEND;\n/\n")
                        .arg(i);
            break;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    const qint64 rows = argc > 2 ? QString(argv[2]).toLongLong() : 1000000;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    int ran = 0;
    server.OnMatch("^(INSERT|UPDATE|BEGIN)").Answers([&](const zqtest::Call&) {
        ++ran;
        zqtest::Reply r;
        r.rowsAffected = 1;
        return r;
    });
    const QString query = bench::factsQuery(server, rows);

    TfrmMain main;
    main.resize(1200, 800);
    main.show();
    QApplication::processEvents();
    zqOption.SQLBuf = 32; // each run first saves its text in the history
    zqOption.UpdateMode = false;
    new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();
    main.Action("actViewSQL")->trigger();
    auto* f = qobject_cast<TfrmSQL*>(main.mdiArea->activeSubWindow()->widget());
    main.mdiArea->activeSubWindow()->showMaximized();
    QApplication::processEvents();

    // The row-count dialog: its box ticked, so that it is asked once per run. The message that a
    // text over 1 MB was not saved in the history is counted apart.
    int dialogs = 0, notSaved = 0;
    SetDialogRunner([&](QDialog* d) {
        auto* m = qobject_cast<TzqMessageDialog*>(d);
        if (m && m->Text().contains(QStringLiteral("没有保存到历史记录"))) {
            ++notSaved;
            return IDOK;
        }
        ++dialogs;
        if (m)
            for (QCheckBox* box : m->CheckBoxes())
                box->setChecked(true);
        return IDOK;
    });

    bench::LoopWatch watch;
    std::printf("SQL window, a script of INSERT, UPDATE and PL/SQL block statements (machine load %.1f):\n",
                bench::loadAverage());
    for (const int n : {count / 10, count}) {
        const QString text = Script(n);
        f->txtSQL->setText(text);
        f->txtSQL->setModified(true);
        QApplication::processEvents();
        ran = 0;
        dialogs = notSaved = 0;
        watch.Start();
        const double ms = bench::timed([&] { f->actExec->trigger(); });
        const double longest = watch.Stop();
        if (ran != n || dialogs != 1 || notSaved > 1) {
            std::fprintf(stderr, "ran %d of %d statements with %d dialogs and %d history messages\n", ran, n,
                         dialogs, notSaved);
            return 1;
        }
        std::printf("  %7d statements, %5.1f MB: %8.1f ms, %8.0f statements per second, longest loop interval %6.1f ms%s\n",
                    n, text.toUtf8().size() / 1048576.0, ms, n / (ms / 1000.0), longest,
                    notSaved ? " (over 1 MB: not saved in the history)" : "");
    }

    // (b) One large query.
    f->txtSQL->setText(query);
    QApplication::processEvents();
    const double before = bench::allocatedBytes();
    TfraData* frame = f->fraData;
    auto paint = [&] {
        frame->grdData1->viewport()->repaint();
        frame->grdData1->horizontalHeader()->viewport()->repaint();
    };
    watch.Start();
    const double first = bench::timed([&] {
        f->actExec->trigger();
        paint();
    });
    const double firstLoop = watch.Stop();
    watch.Start();
    const double last = bench::timed([&] {
        frame->btnLastClick();
        paint();
    });
    const double lastLoop = watch.Stop();
    if (frame->qryData->RecordCount() != rows) {
        std::fprintf(stderr, "fetched %d of %lld records\n", frame->qryData->RecordCount(), rows);
        return 1;
    }
    const double perRecord = (bench::allocatedBytes() - before) / double(rows);
    std::printf("SQL window, a query of %lld rows of 10 columns:\n", rows);
    std::printf("  first screen          %10.1f ms  (longest loop interval %.1f ms)\n", first, firstLoop);
    std::printf("  to the last row       %10.1f ms  (longest loop interval %.1f ms)\n", last, lastLoop);
    const double raw = bench::rawBytes(rows);
    std::printf("  memory per record     %10.1f bytes (raw values %.1f bytes: %.2fx)\n", perRecord, raw, perRecord / raw);
    SetDialogRunner(nullptr);
    return 0;
}
