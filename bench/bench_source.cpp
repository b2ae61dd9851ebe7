// The stored source editor on a large package body from the scripted test server: the time from
// the open request to a loaded window (every ALL_SOURCE row into the editor in one batch), the
// listing of the compile errors, and a compile of the whole text with its errors listed.
// Usage: bench_source [lines] [errors] [runs]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "schema/fsource.h"
#include "schema/zqsourcesql.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QListWidget>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const qint64 lines = argc > 1 ? QString(argv[1]).toLongLong() : 100000;
    const qint64 errors = argc > 2 ? QString(argv[2]).toLongLong() : 1000;
    const int runs = argc > 3 ? QString(argv[3]).toInt() : 5;
    OciClientVersion = 1102000000;
    // Every dialog is answered with OK without being shown, since a modal box would wait for a
    // user and stop the run.
    SetDialogRunner([](QDialog*) { return IDOK; });

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().User("SCOTT");
    // Rows count from 0: the first carries the package header, the last the closing END without a
    // line feed, and those between one procedure each, numbered so that the lines differ.
    server.On(SourceQuerySQL())
        .Returns(zqtest::ResultSet::Generated("TEXT VARCHAR2(4000)", lines, [lines](qint64 r, zq::RowBuilder& o) {
            if (r == 0)
                o.setText(0, u"PACKAGE BODY big IS\n");
            else if (r == lines - 1)
                o.setText(0, u"END big;");
            else
                o.setText(0, QStringLiteral("  PROCEDURE p%1 IS BEGIN x := x + %1; END; -- line\n").arg(r));
        }));
    // The answer below holds this by reference and reads it at each query, so changing it between
    // steps decides how many errors the next query lists.
    qint64 listed = 0;
    server.On(SourceErrorSQL()).Answers([&listed](const zqtest::Call&) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet::Generated(
            "SEQUENCE NUMBER, LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)", listed,
            [](qint64 r, zq::RowBuilder& o) {
                o.setInt(0, r + 1);
                o.setInt(1, r * 7 + 2);
                o.setInt(2, 5);
                o.setText(3, u"PLS-00201: identifier 'X' must be declared");
            });
        return reply;
    });
    server.OnMatch("^CREATE OR REPLACE PACKAGE BODY").Warns("ORA-24344: success with compilation error");

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    // The editors are opened on this window's session, so it stays open through all runs and is
    // closed last.
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    std::vector<double> open, list, compile;
    for (int run = 0; run < runs; ++run) {
        // Back to no errors, as the run before left the full count here and the open would
        // otherwise be timed with a listing in it.
        listed = 0;
        TfrmSource* editor = nullptr;
        // The events are processed inside the timed part, so that work the window posts while
        // opening counts too.
        open.push_back(bench::timed([&] {
            editor = qobject_cast<TfrmSource*>(OpenObject(conn->Session(), 54, "SCOTT", "BIG", omSource, false, 0));
            QApplication::processEvents();
        }));
        // The cast gives null when no source editor came back. A loaded editor holds one row more
        // than the server sent; anything else would make the time meaningless.
        if (!editor || editor->txtSource->RowCount() != lines + 1) {
            std::fprintf(stderr, "the package body did not load\n");
            return 1;
        }
        // Raised only after the open, and left raised so that the compile below finds the same
        // errors.
        listed = errors;
        list.push_back(bench::timed([&] {
            editor->ShowCompileErrors();
            QApplication::processEvents();
        }));
        if (editor->lstError->count() != errors) {
            std::fprintf(stderr, "the errors were not listed\n");
            return 1;
        }
        compile.push_back(bench::timed([&] {
            editor->Compile();
            QApplication::processEvents();
        }));
        // Clears the modified mark first, so that the window does not close as one with unsaved
        // changes. The window to close is the editor's parent, not the editor itself.
        editor->SetModified(false);
        editor->parentWidget()->close();
        QApplication::processEvents();
    }
    std::printf("%lld lines, %lld errors, median of %d runs\n", lines, errors, runs);
    std::printf("%-34s %10.1f ms\n", "open (read, header, editor)", bench::median(open));
    std::printf("%-34s %10.1f ms\n", "list the errors", bench::median(list));
    std::printf("%-34s %10.1f ms\n", "compile the text, list the errors", bench::median(compile));
    std::printf("peak memory %.0f MB\n", bench::peakMemoryMB());
    conn->close();
    return 0;
}
