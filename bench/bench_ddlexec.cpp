// The DDL run window with a long script: 10,000 statements run on the scripted test server
// (offscreen), each logged with its outcome, the window taking input after every log line and
// repainting once a frame. Prints the statements per second and the cost of a statement with its
// three log lines at the start and at the end of the run: appending must cost the same however
// long the log has grown.
// Usage: bench_ddlexec [statements]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "objects/fobject.h"
#include "support/testserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 10000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    // The connection window lists its user's objects when it opens: an empty list.
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
    // When each statement reached the server.
    QElapsedTimer clock;
    std::vector<qint64> arrived;
    arrived.reserve(count);
    server.OnMatch("^CREATE TABLE").Answers([&](const zqtest::Call&) {
        arrived.push_back(clock.nsecsElapsed());
        return zqtest::Reply{};
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);

    QStringList script;
    for (int i = 0; i < count; ++i)
        script << QStringLiteral("CREATE TABLE T%1 (ID NUMBER, NAME VARCHAR2(30))").arg(i) << QStringLiteral("/");
    zqOption.CloseDDL = true;
    clock.start();
    const double ms = bench::timed([&] {
        TfrmDDLExec::ShowWindow(owner->Session(), script);
        TfrmDDLExec::WaitProc();
    });
    if (int(arrived.size()) != count) {
        fprintf(stderr, "only %d of %d statements ran\n", int(arrived.size()), count);
        return 1;
    }
    // A statement's cost: from its arrival to the next one's, its three log lines included.
    auto perStatement = [&](int from) { return (arrived[from + 99] - arrived[from]) / 99.0 / 1000.0; };
    printf("DDL run window, %d statements, each with 3 log lines:\n", count);
    printf("  total                       %8.1f ms\n", ms);
    printf("  statements per second       %8.0f\n", count / (ms / 1000.0));
    printf("  first 100 statements        %8.1f us per statement\n", perStatement(0));
    printf("  last 100 statements         %8.1f us per statement (the last 300 log lines)\n", perStatement(count - 100));
    owner->parentWidget()->close();
    return 0;
}
