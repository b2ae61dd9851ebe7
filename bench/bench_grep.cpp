// The object list's full-text search over the DDL of many objects: the connection window lists
// 10,000 procedures, the test server answers each one's source with a 4 KB text, and the search
// looks for a word that every tenth of them holds. Printed is the time spent in the program
// (outside the server's answers), per object and in all, for two list sizes (the time should grow
// linearly), and how long the search takes to stop after Esc. The processor time per object (all
// threads, the server's answers taken off) is the figure to compare on a loaded machine.
// Usage: bench_grep [objects]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include <QBuffer>
#include "support/testserver.h"
#include "objects/fgrep.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <atomic>
#include <cstdio>
#include <vector>

#include "controls/zqstdctl.h"

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int objects = argc > 1 ? atoi(argv[1]) : 10000;
    OciClientVersion = 1902000000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    std::atomic<qint64> serverNs{0};
    std::atomic<int> answered{0};
    std::atomic<int> escAt{-1};
    std::atomic<qint64> escPressedNs{0};
    std::atomic<QObject*> escTarget{nullptr};
    QElapsedTimer clock;
    clock.start();
    // A 4 KB unit of 80 lines of 51 characters; every tenth unit holds the word.
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("  v_total := v_total + compute_line_%1(p_id, p_val);\n").arg(i, 2, 10, QLatin1Char('0'));
    server.On(QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE"))
        .Answers([&](const zqtest::Call& call) {
            QElapsedTimer t;
            t.start();
            const QString name = call.binds.value(QStringLiteral("NAME")).toString();
            const int n = name.mid(5).toInt();
            std::vector<QVariantList> rows;
            rows.reserve(lines.size() + 1);
            rows.push_back({QStringLiteral("PROCEDURE ") + name + QStringLiteral(" AS\n")});
            for (int i = 0; i < lines.size(); ++i)
                rows.push_back({i == 40 && n % 10 == 0 ? QStringLiteral("  needle_call(p_id);\n") : lines[i]});
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(QStringLiteral("TEXT VARCHAR2(4000)"), rows);
            if (++answered == escAt.load()) {
                // The user presses Esc while this object is read.
                escPressedNs = clock.nsecsElapsed();
                QCoreApplication::postEvent(escTarget.load(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            serverNs += t.nsecsElapsed();
            return reply;
        });
    // The search dialog asks for the word in the listed objects; every message says OK.
    SetDialogRunner([](QDialog* d) {
        if (auto* g = qobject_cast<TfrmGrep*>(d)) {
            g->txtGrepWord->setText(QStringLiteral("needle_call"));
            g->rdoObject->button(TfrmGrep::gmListed)->setChecked(true);
            return int(QDialog::Accepted);
        }
        return IDOK;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    escTarget = &main;
    QApplication::processEvents();
    auto* w = new TfrmObject(QStringLiteral("ORCL"), QStringLiteral("SCOTT"), QStringLiteral("tiger"), 0);
    QApplication::processEvents();
    QAction* grep = w->Action(QStringLiteral("actGrep"));

    auto fill = [&](int count) {
        std::vector<TzqListItem> items(count);
        for (int i = 0; i < count; ++i) {
            items[i].Caption = QStringLiteral("PROC_%1").arg(i);
            items[i].SubItems = {QStringLiteral("SCOTT"), QStringLiteral("PROCEDURE"), QStringLiteral(" ")};
            items[i].ImageIndex = 51;
        }
        w->lstObject->SetItems(std::move(items));
        w->lstObject->clearSelection();
        QApplication::processEvents();
    };
    auto run = [&](int count) {
        fill(count);
        serverNs = 0;
        answered = 0;
        grep->setEnabled(true);
        const double cpu = bench::processCpuMs();
        const double total = bench::timed([&] { grep->trigger(); });
        const double own = total - serverNs / 1e6;
        const double ownCpu = bench::processCpuMs() - cpu - serverNs / 1e6;
        printf("  %6d objects: %8.1f ms in the program (%.3f ms per object; processor %.3f ms per object), %.1f ms in "
               "the server, %d found\n",
               count, own, own / count, ownCpu / count, serverNs / 1e6, w->lstObject->Count());
    };
    {
        // The part of the scripts' own writing, for comparison.
        QBuffer b;
        const double t = bench::timed([&] {
            for (int i = 0; i < 1000; ++i) {
                b.close();
                b.setData(QByteArray());
                b.open(QIODevice::ReadWrite);
                OutputScript(w->Session(), 51, "SCOTT", QStringLiteral("PROC_%1").arg(i), &b, QString(), QString());
            }
        });
        printf("scripts alone: %.3f ms per object\n", t / 1000);
    }
    printf("full-text search of the listed objects:\n");
    run(objects / 2);
    run(objects);

    fill(objects);
    escAt = objects / 4;
    answered = 0;
    grep->setEnabled(true);
    grep->trigger();
    printf("  Esc after %d of %d objects: the search ended %.1f ms after the key, %d found\n", escAt.load(), objects,
           (clock.nsecsElapsed() - escPressedNs.load()) / 1e6, w->lstObject->Count());
    w->parentWidget()->close();
    return 0;
}
