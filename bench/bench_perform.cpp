// What the performance window's segment page costs with a large database: the page filled with
// V$SEGMENT_STATISTICS by object, the history of earlier saves of the same size matched by key,
// the increments, and a save. Prints the times (and processor times), the peak memory and the
// longest event-loop gap. Aim at 1,000,000 rows with 10 files: fill under 2 s, increments under
// 3 s, save under 1 s, no gap over 100 ms.
// Usage: bench_perform [rows] [history files]

#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "main/fmain.h"
#include "monitor/fperform.h"
#include "monitor/zqperfhist.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 rows = argc > 1 ? QString(argv[1]).toLongLong() : 1000000;
    const int history = argc > 2 ? QString(argv[2]).toInt() : 10;

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.On("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT")
        .Returns("STATISTIC NUMBER, CLASS NUMBER, NAME VARCHAR2(64), VALUE NUMBER");
    const auto name = [](qint64 r) { return QStringLiteral("APP.T%1").arg(r / 11); };
    const char16_t* const statistics[] = {u"logical reads", u"buffer busy waits", u"db block changes",
                                          u"physical reads", u"physical writes", u"physical reads direct",
                                          u"physical writes direct", u"global cache cr blocks served",
                                          u"global cache current blocks served", u"ITL waits", u"row lock waits"};
    server.OnMatch("^SELECT OWNER \\|\\| '.' \\|\\| OBJECT_NAME NAME").Returns(zqtest::ResultSet::Generated(
        "NAME VARCHAR2(61), OBJECT_TYPE VARCHAR2(18), TABLESPACE_NAME VARCHAR2(30), STATISTIC_NAME VARCHAR2(64), "
        "VALUE NUMBER",
        rows, [&](qint64 r, zq::RowBuilder& o) {
            o.setText(0, name(r));
            o.setText(1, u"TABLE");
            o.setText(2, u"USERS");
            o.setText(3, statistics[r % 11]);
            o.setInt(4, 3000000000LL + r);
        }));

    // Earlier saves of the same rows, in another order.
    const QString folder = PerformHistoryFolder(DataFolder);
    for (int f = 0; f < history; ++f) {
        std::vector<std::pair<QString, QString>> lines;
        lines.reserve(size_t(rows));
        for (qint64 r = rows - 1; r >= 0; --r)
            lines.emplace_back(name(r) + QStringLiteral("TABLEUSERS") + QString::fromUtf16(statistics[r % 11]),
                               QString::number(1000000000LL + r - f));
        WritePerformHistory(folder + QStringLiteral("SEGSTOBORCL2024010%1%2.log").arg(f % 10).arg(1000 + f), lines);
    }

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    TfrmPerform* f = TfrmPerform::ShowWindow(owner->Session());
    f->txtLogCount->setText(QString::number(history));
    f->rdoGrouping->button(2)->setChecked(true);

    // The longest gap of each step, the last one the list laid out and painted after the save.
    qint64 gaps[4] = {};
    int now = 0;
    QElapsedTimer clock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { gaps[now] = std::max(gaps[now], clock.restart()); });
    watch.start(1);
    clock.start();

    // Each step's time on the clock and the processor time of all threads (the history is read on
    // several).
    double cpu[3];
    const auto step = [&](int i, const std::function<void()>& f) {
        now = i;
        const double before = bench::processCpuMs();
        const double ms = bench::timed(f);
        cpu[i] = bench::processCpuMs() - before;
        return ms;
    };
    const double fill = step(0, [&] { f->pagStat->setCurrentWidget(f->tabSegStat); });
    f->chkInc->blockSignals(true);
    f->chkInc->setChecked(true);
    f->chkInc->blockSignals(false);
    const double increments = step(1, [&] { f->Reload(); });
    const double save = step(2, [&] { f->SaveExecute(true); });
    // The list laid out (the tree view's own pass over every row, which no turn of the event loop
    // interrupts) and painted.
    now = 3;
    const double layout = bench::timed([&] { f->lstSegStat->doItemsLayout(); });
    QCoreApplication::processEvents();
    gaps[3] = std::max(gaps[3], clock.elapsed());
    const qint64 longest = *std::max_element(std::begin(gaps), std::end(gaps));
    std::printf("segment page: %lld rows, %d history files, load %.1f\n", rows, history, bench::loadAverage());
    std::printf("  fill with history   %10.1f ms  (processor %8.1f ms)\n  again, increments   %10.1f ms  (processor %8.1f ms)\n"
                "  save (and reload)   %10.1f ms  (processor %8.1f ms)\n",
                fill, cpu[0], increments, cpu[1], save, cpu[2]);
    std::printf("  longest event-loop gap %lld ms (fill %lld, increments %lld, save %lld, shown after %lld of which the "
                "list's layout %.0f), peak memory %.1f MB\n",
                longest, gaps[0], gaps[1], gaps[2], gaps[3], layout, bench::peakMemoryMB());
    return 0;
}
