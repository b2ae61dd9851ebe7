// What a load test costs the window: many sessions of many commands started with no spacing.
// Prints the time until every session has started, the sample timer's jitter, the longest gap of
// the event loop during the run, and for a second run cancelled while its workers are blocked in
// the server the time until the last worker has ended.
// Usage: bench_loadtest [sessions] [commands]

#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "main/fmain.h"
#include "monitor/fdbtest.h"
#include "monitor/zqdbtestrun.h"
#include "objects/fobject.h"
#include "support/monitorserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Waits for a condition of the run; a bench that cannot reach it has failed.
void WaitFor(const std::function<bool()>& condition, const char* what)
{
    if (!QTest::qWaitFor(condition, 600000)) {
        std::fprintf(stderr, "bench_loadtest: %s did not happen\n", what);
        std::exit(1);
    }
}

void Fill(TfrmDBTest* f, const QString& command, int commands)
{
    f->grdCommand->Clear();
    for (int i = 0; i < commands; ++i)
        f->grdCommand->SetEditText(1, f->grdCommand->RowCount() - 1, command);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int sessions = argc > 1 ? QString(argv[1]).toInt() : 200;
    const int commands = argc > 2 ? QString(argv[2]).toInt() : 50;

    zqtest::TestServer server;
    zqtest::ServeMonitorLogon(server);
    server.SetWaitTimeout(60000);
    server.On("SELECT SLOW FROM T").BlocksUntilBroken();

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    TfrmDBTest* f = TfrmDBTest::ShowWindow(owner->Session());
    TLoadTestRun* run = f->Run();
    f->txtSesCount->SetValueInt(sessions);
    f->spnTime->setValue(0);
    f->chkError->setChecked(false);
    Fill(f, QStringLiteral("UPDATE T SET A = 1"), commands);

    // When each sample was taken.
    QElapsedTimer clock;
    QList<qint64> ticks;
    QObject::connect(run, &TLoadTestRun::PointAdded, [&] { ticks << clock.elapsed(); });

    bench::GapWatch gaps;
    clock.start();
    f->actExec->trigger();
    const qint64 startGap = gaps.Longest();
    gaps.Reset();
    ticks.clear();
    WaitFor([&] { return run->Started() == sessions; }, "all sessions started");
    const qint64 startingGap = gaps.Longest();
    const qint64 started = clock.elapsed();
    WaitFor([&] { return run->Finished() && !run->WorkersAlive(); }, "the end of the run");
    const qint64 total = clock.elapsed();
    const qint64 gap = gaps.Longest();
    std::printf("load test: %d sessions of %d commands, no spacing\n", sessions, commands);
    std::printf("  all sessions started    %8lld ms\n  run complete            %8lld ms (%d sessions done)\n"
                "  longest event-loop gap  %8lld ms (the start %lld ms, while sessions start %lld ms)\n",
                started, total, run->DoneCount(), gap, startGap, startingGap);

    // A second run whose workers block in the server: the sample timer ticks while they wait, and
    // the run is cancelled after a few samples.
    Fill(f, QStringLiteral("SELECT SLOW FROM T"), commands);
    f->actExec->trigger();
    ticks.clear();
    WaitFor([&] { return server.WaitingCalls() == sessions && ticks.size() >= 4; }, "every worker blocked");
    qint64 jitter = 0;
    for (int i = 1; i < ticks.size(); ++i)
        jitter = std::max(jitter, std::abs(ticks[i] - ticks[i - 1] - 1000));
    std::printf("  sample jitter           %8lld ms over %lld samples\n", jitter, qint64(ticks.size() - 1));
    QElapsedTimer cancel;
    cancel.start();
    f->btnCancelClick();
    WaitFor([&] { return !run->WorkersAlive(); }, "the end of the cancelled workers");
    std::printf("  cancel of %d blocked workers: last ended after %lld ms\n", sessions, cancel.elapsed());
    f->close();
    return 0;
}
