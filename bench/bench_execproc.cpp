// The run-procedure window with long listings, through the real window against the scripted test
// server: a procedure that leaves many DBMS_OUTPUT lines, and a table function returning many
// rows. Each time is the whole run: the call, the listing read back and the output memo filled.
// Usage: bench_execproc [lines] [runs]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "sql/fexecprc.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>
#include <memory>

namespace {

using bench::median;
using bench::timed;

// The rows built for the argument query list their 14 values in exactly this order, with a null
// QVariant for each column that does not apply.
const QString kArgColumns = "POSITION NUMBER, SEQUENCE NUMBER, ARGUMENT_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), "
                            "DEFAULT_VALUE VARCHAR2(100), IN_OUT VARCHAR2(9), DATA_LEVEL NUMBER, DATA_LENGTH NUMBER, "
                            "DATA_PRECISION NUMBER, DATA_SCALE NUMBER, TYPE_OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), "
                            "TYPE_SUBNAME VARCHAR2(30), CHAR_USED VARCHAR2(1)";

} // namespace

// Answers are registered before the windows open, because the windows already query the server
// while opening.
int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    OciClientVersion = 1902000000;
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    // The message "程序已经运行。" is answered at once.
    SetDialogRunner([](QDialog*) { return int(IDOK); });

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    zqtest::AnswerEmptyObjectLists(server);
    // Both windows send this query, told apart by the NAME bind. PRINTS gets no rows and is
    // therefore called without arguments. ROWS_F gets position 0, its return value of type
    // SCOTT.ROWS_T, and position 1, the input N that becomes :1 in its SELECT.
    server.OnMatch("^SELECT POSITION").Answers([](const zqtest::Call& call) {
        zqtest::Reply r;
        std::vector<QVariantList> rows;
        if (call.binds.value("NAME") == "ROWS_F")
            rows = {{0, 1, QVariant(), "TABLE", QVariant(), "OUT", 0, QVariant(), QVariant(), QVariant(), "SCOTT",
                     "ROWS_T", QVariant(), QVariant()},
                    {1, 2, "N", "NUMBER", QVariant(), "IN", 0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant()}};
        r.result = zqtest::ResultSet(kArgColumns, rows);
        return r;
    });
    // DBMS_OUTPUT holds count lines after each run of PRINTS.
    auto left = std::make_shared<int>(0);
    // The counter is held by a shared pointer, so the copies in this answer and in the GET_LINE
    // answer see the same number. It is refilled on each call; without that, only the first run
    // would have lines to list.
    server.On("BEGIN PRINTS; END;").Answers([left, count](const zqtest::Call&) {
        *left = count;
        return zqtest::Reply();
    });
    // Hands out one line per call with status 0, then status 1 once nothing is left. Reading
    // 100,000 lines until that end mark takes 100,001 round trips, and these are a large part of
    // what the run measures.
    server.On("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;").Answers([left, count](const zqtest::Call&) {
        zqtest::Reply r;
        if (*left > 0) {
            r.out["LINE"] = QStringLiteral("line %1 of the program's output, as a loop would print it").arg(count - *left);
            r.out["STATUS"] = 0;
            --*left;
        } else {
            r.out["STATUS"] = 1;
        }
        return r;
    });
    // A new result is generated for each execution, so every run fetches the full count of rows
    // from the start.
    server.On("SELECT * FROM TABLE(ROWS_F(:1))").Answers([count](const zqtest::Call&) {
        zqtest::Reply r;
        r.result = zqtest::ResultSet::Generated("ID NUMBER, NAME VARCHAR2(40), CREATED DATE", count,
                                                [](qint64 row, zq::RowBuilder& out) {
                                                    out.setVariant(0, qlonglong(row));
                                                    out.setVariant(1, QStringLiteral("name %1").arg(row));
                                                    out.setVariant(2, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
                                                });
        return r;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    // Set after the main window is built, since that window reads the options and could replace a
    // value set earlier.
    zqOption.OutputBuf = 1000000;
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    // Lets the events posted while the connection window opened be handled now, so they do not
    // fall into the first timed run.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    // Both windows are opened once and reused, which keeps their opening and the argument query
    // out of the times.
    TfrmExecProc* prints = TfrmExecProc::ShowWindow(w->Session(), "SCOTT", "PRINTS", 51);
    TfrmExecProc* rows = TfrmExecProc::ShowWindow(w->Session(), "SCOTT", "ROWS_F", 52);
    std::vector<double> output, table;
    int outputLines = 0, tableLines = 0;
    for (int run = 0; run < runs; ++run) {
        server.ClearJournal(); // the journal of every call would grow from run to run
        output.push_back(timed([&] { prints->btnExec->trigger(); }));
        // Read outside the timed call, so counting costs nothing in the result. The printed value
        // is that of the last run and shows whether the listing was really filled.
        outputLines = prints->txtOutput->document()->blockCount();
        // Clears the journal again, because the output run has just recorded a call for every line
        // it read.
        server.ClearJournal();
        table.push_back(timed([&] { rows->btnExec->trigger(); }));
        tableLines = rows->txtOutput->document()->blockCount();
    }
    printf("run-procedure window, median of %d runs:\n", runs);
    // The median keeps a single slow run, such as a cold first one, from shifting the figure: with
    // 5 runs it is the third fastest.
    printf("  %7d DBMS_OUTPUT lines   %8.1f ms (listing of %d lines)\n", count, median(output), outputLines);
    printf("  %7d table rows          %8.1f ms (listing of %d lines)\n", count, median(table), tableLines);
    prints->parentWidget()->close();
    rows->parentWidget()->close();
    return 0;
}
