// The script runner with a long script: generated files of one-line statements, each behind a
// REM line and followed by a "/" line and a blank line. Prints the split rate (reading, decoding
// and splitting a file into its statements, as the runner does: the encoding checked in a first
// pass, then the text decoded a piece at a time) at three sizes, ten times apart; the aim is the
// same rate at all three (linear). Then the whole run through the real
// window against the scripted test server (offscreen) at two sizes: statements per second, the
// cost of a statement at the start and at the end of the run, and the memory the run took.
// Usage: bench_execscript [statements]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "objects/fobject.h"
#include "sqltext/zqscript.h"
#include "support/testserver.h"
#include "tools/fexecscr.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString WriteScript(const QString& path, int statements)
{
    QByteArray text;
    text.reserve(qsizetype(statements) * 64);
    for (int i = 0; i < statements; ++i) {
        text += "REM statement " + QByteArray::number(i) + "\n";
        text += "INSERT INTO BENCH_T (ID, NAME) VALUES (" + QByteArray::number(i) + ", 'row')\n/\n\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    zqOption.Encoding = 2; // UTF-8

    printf("splitting (read, decode, split, join each statement; machine load %.1f):\n", bench::loadAverage());
    for (int n : {count / 10, count, count * 10}) {
        const QString path = WriteScript(dir.path() + QStringLiteral("/split%1.sql").arg(n), n);
        const double mb = QFile(path).size() / 1e6;
        std::vector<double> times, decodeTimes;
        qsizetype statements = 0;
        for (int run = 0; run < 3; ++run) {
            double decodeMs = 0;
            times.push_back(bench::timed([&] {
                std::unique_ptr<TScriptFile> script;
                decodeMs = bench::timed([&] { script = std::make_unique<TScriptFile>(path, GetTextEncoding()); });
                statements = 0;
                TScriptSplitter split([&](QString& piece) { return script->NextPiece(piece); });
                while (!split.AtEnd())
                    if (split.Step() && !split.Statement().isEmpty())
                        statements += JoinLines(split.Statement()).size() > 0;
            }));
            decodeTimes.push_back(decodeMs);
        }
        const double ms = bench::best(times), decodeMs = bench::best(decodeTimes);
        printf("  %8d statements  %7.1f MB  %8.1f ms  %7.1f MB/s  (encoding check %.1f ms, %lld statements found)\n", n,
               mb, ms, mb / (ms / 1000.0), decodeMs, (long long)statements);
    }

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    QElapsedTimer clock;
    std::vector<qint64> arrived;
    server.OnMatch("^INSERT INTO BENCH_T").Answers([&](const zqtest::Call&) {
        arrived.push_back(clock.nsecsElapsed());
        return zqtest::Reply{};
    });
    // The confirmation is answered Yes, the end message OK.
    SetDialogRunner([](QDialog* d) {
        auto* m = qobject_cast<TzqMessageDialog*>(d);
        return m && m->Buttons().contains(IDYES) ? IDYES : IDOK;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    auto* owner = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    zqOption.Encoding = 2; // the main window read the options

    printf("runs through the window (each statement with its log line):\n");
    for (int n : {count / 10, count}) {
        const QString path = WriteScript(dir.path() + QStringLiteral("/run%1.sql").arg(n), n);
        TfrmExecScript* w = TfrmExecScript::ShowWindow(owner->Session());
        w->AddScripts({path});
        arrived.clear();
        arrived.reserve(size_t(n));
        const double before = bench::allocatedBytes();
        clock.start();
        const double ms = bench::timed([&] { w->actExec->trigger(); });
        const double kept = bench::allocatedBytes() - before;
        if (int(arrived.size()) != n) {
            fprintf(stderr, "only %d of %d statements ran\n", int(arrived.size()), n);
            return 1;
        }
        const auto perStatement = [&](int from) { return (arrived[from + 99] - arrived[from]) / 99.0 / 1000.0; };
        printf("  %8d statements  %8.1f ms  %8.0f statements/s  first 100: %6.1f us  last 100: %6.1f us each\n", n, ms,
               n / (ms / 1000.0), perStatement(0), perStatement(n - 100));
        printf("  %8s             memory kept after the run (the log, the list) %6.1f MB\n", "", kept / 1e6);
        w->close();
        QApplication::processEvents();
    }
    // The inserts are left open: the question that closing asks about them is answered too.
    owner->parentWidget()->close();
    SetDialogRunner({});
    return 0;
}
