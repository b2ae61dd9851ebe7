// The PL/SQL debugger through the real windows against the scripted test server: a debug run of a
// unit of many source lines with a grid of variables. Times the load and marking of the source,
// then each CONTINUE step inside the unit (the source stays, the marks move, the log and every
// variable are read again), and the longest pause of the event loop while one step waits long for
// the target.
// Usage: bench_debugger [lines] [steps] [variables]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "sql/fdebug.h"
#include "sql/fexecprc.h"
#include "sql/zqdebug.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include "benchenv.h"
#include "benchtime.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using bench::median;
using bench::timed;

} // namespace

// The phases share one budget of debugger stops: the attach takes the first, each timed step takes
// one, and the slow step takes the last. A further step added here needs total raised as well, or
// the session is reported as terminated one step early.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    OciClientVersion = 1902000000;
    const int lines = argc > 1 ? atoi(argv[1]) : 100000;
    const int steps = argc > 2 ? atoi(argv[2]) : 10000;
    const int variables = argc > 3 ? atoi(argv[3]) : 200;
    // Each modal dialog is answered with OK at once, since nobody is there to close it and a
    // waiting dialog would hold up the run.
    SetDialogRunner([](QDialog*) { return int(IDOK); });
    zqOption.DebugDialog = false;
    zqOption.OutputBuf = 65535;
    {
        TzqRegistry reg;
        reg.OpenKey(kRegRoot + QStringLiteral("\\GUI\\EXECPROC"), true);
        reg.WriteBool(QStringLiteral("DebugCompile"), false);
        reg.WriteBool(QStringLiteral("DebugCompileReferenced"), false);
    }

    zqtest::TestServer server;
    // The call of BIG stays parked while all the steps run, so this limit has to outlast the whole
    // benchmark, not just one round trip.
    server.SetWaitTimeout(600000);
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    server.On("BEGIN DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR); END;").SetsOut("MAJOR", 2).SetsOut("MINOR", 4);
    // Columns without rows tell the window that BIG takes no parameters, which is why its call is
    // matched below as a plain BEGIN BIG; without an argument list.
    server.OnMatch("^SELECT POSITION").Returns(
        "POSITION NUMBER, SEQUENCE NUMBER, ARGUMENT_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), DEFAULT_VALUE VARCHAR2(100), "
        "IN_OUT VARCHAR2(9), DATA_LEVEL NUMBER, DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, DATA_SCALE NUMBER, "
        "TYPE_OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), TYPE_SUBNAME VARCHAR2(30), CHAR_USED VARCHAR2(1)");
    server.OnMatch("^SELECT DEBUGINFO").Returns("DEBUGINFO VARCHAR2(1)", {{"T"}});
    server.On(InitializeSQL()).SetsOut("RET", "0A1B0001");
    server.On(SynchronizeSQL()).SetsOut("RET", 0);
    // Source rows are generated from their row number. Row 0 reads V1 := V1 + 0 and row 200 comes
    // back to V1 with + 200, so the text names V1 to V200 whatever the variables argument says.
    server.OnMatch("^SELECT TEXT FROM ALL_SOURCE").Answers([lines](const zqtest::Call&) {
        zqtest::Reply r;
        r.result = zqtest::ResultSet::Generated("TEXT VARCHAR2(4000)", lines, [](qint64 row, zq::RowBuilder& out) {
            out.setVariant(0, QStringLiteral("  V%1 := V%1 + %2; -- a line of the unit\n").arg(row % 200 + 1).arg(row));
        });
        return r;
    });
    // The names of the grid's variables form one string, each ended by a double quote: V1"V2"V3"
    // and so on. The default 200 names take 892 characters and go out as a single PIECE row.
    QString identifiers;
    for (int i = 1; i <= variables; ++i)
        identifiers += QStringLiteral("V%1\"").arg(i);
    server.OnMatch("^SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR").Returns("PIECE VARCHAR2(4000)", {{identifiers}});
    // The value is built from the requested name, so V7 reads "V7 value". Each variable costs a
    // round trip of its own.
    server.On(GetValueByFrameSQL()).Answers([](const zqtest::Call& c) {
        zqtest::Reply r;
        r.out["RET"] = 0;
        r.out["PVAR"] = c.binds.value("VALNAME").toString() + QStringLiteral(" value");
        return r;
    });
    // The target: the call waits until the last step releases it.
    server.OnMatch("^BEGIN\\s+BIG;").WaitsFor("end");
    // Both are atomic because the answers can run on another thread while this one keeps its event
    // loop turning. The start value -1 matches no step number, so no step is slow until one is
    // chosen.
    std::atomic<int> step{0};
    std::atomic<int> slowStep{-1};
    const int total = steps + 2; // the attach's step, the steps, the slow step
    // Builds the reply to a CONTINUE. An empty name stands for the end of the program: TERMINATED
    // becomes 1, and NAME and OWNER are null. With a name, the target is still alive and stopped
    // at the given line.
    auto stop = [&](int line, int depth, const QString& name) {
        zqtest::Reply r;
        r.out["RET"] = 0;
        r.out["LINE"] = line;
        r.out["TERMINATED"] = name.isEmpty() ? 1 : 0;
        r.out["BREAKPOINT"] = 0;
        r.out["STACKDEPTH"] = depth;
        r.out["INTDEPTH"] = depth;
        r.out["REASON"] = 3;
        r.out["NAMESPACE"] = 1;
        r.out["NAME"] = name.isEmpty() ? QVariant() : QVariant(name);
        r.out["OWNER"] = name.isEmpty() ? QVariant() : QVariant(QStringLiteral("SCOTT"));
        return r;
    };
    // Two answers share this statement. The one limited to total calls serves the stops; once it
    // is used up, this one reports termination and releases "end", which lets the parked call of
    // BIG return.
    server.On(ContinueSQL()).Releases("end").Answers([&](const zqtest::Call&) { return stop(0, 0, QString()); });
    server.On(ContinueSQL()).Times(total).Answers([&](const zqtest::Call&) {
        const int n = step++;
        if (n == slowStep)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return stop(int((qint64(n) * 7919) % lines) + 1, 2, QStringLiteral("BIG"));
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    TfrmExecProc* f = TfrmExecProc::ShowWindow(w->Session(), "SCOTT", "BIG", 51);
    const double start = timed([&] { f->btnDebug->trigger(); });
    // The debugger window exists only after the trigger above, so the pointer is fetched here and
    // checked before use.
    TfrmDebug* d = f->Debugger();
    if (!d) {
        fprintf(stderr, "the debugger did not open\n");
        return 1;
    }
    const double source = timed([&] {
        d->LoadSource(QStringLiteral("SCOTT"), QStringLiteral("BIG"));
        d->txtSource->SetRowMarks(lines / 2, rm1);
        d->txtSource->SetRowCol(lines / 2, 0);
    });

    std::vector<double> times;
    times.reserve(size_t(steps));
    // Drops the calls recorded during set-up and attach, so the steps start with an empty journal.
    server.ClearJournal();
    for (int i = 0; i < steps; ++i) {
        times.push_back(timed([&] { d->actNextLine->trigger(); }));
        if (i % 1000 == 999)
            server.ClearJournal(); // the journal of every call would grow from step to step
    }
    // Taken before the slow step, whose deliberate 400 ms would otherwise be the longest.
    const double longest = *std::max_element(times.begin(), times.end());

    // One step that waits long for the target: the event loop keeps turning.
    slowStep = step.load();
    QElapsedTimer clock;
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(5);
    // Each tick measures the time since the one before. A free event loop gives gaps near the 5 ms
    // interval, while a blocked one delivers no ticks and shows up as one large gap.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    const double slow = timed([&] { d->actNextLine->trigger(); });
    tick.stop();
    // Counts the stretch after the last tick too. If the loop had been blocked for the whole step,
    // no tick would have fired and gap would still be 0.
    gap = std::max(gap, clock.elapsed() - last);

    printf("debugger, unit of %d lines, %d variables:\n", lines, variables);
    printf("  debug run started and attached   %8.1f ms\n", start);
    printf("  source loaded and marked         %8.1f ms\n", source);
    printf("  %d steps: median %.2f ms, longest %.1f ms\n", steps, median(times), longest);
    printf("  a step waiting %.0f ms: longest event-loop gap %lld ms\n", slow, static_cast<long long>(gap));

    // The limited answers are spent by now, so this CONTINUE gets the terminating one.
    d->actExec->trigger();
    const QDeadlineTimer deadline(10000);
    // The end of the session arrives through the event loop, so events are processed until the
    // debugger is gone, for ten seconds at most.
    while (f->Debugger() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    f->parentWidget()->close();
    return 0;
}
