// Opening the table editor on a table of 1,000 columns with 200 indexes, 300 constraints and 50
// triggers, through the dispatch table as the object list opens it, from the scripted test
// server: the median time from the request to the first paint of the column grid, and the median
// time to rebuild the tree of constraints, indexes and triggers (its queries included).
// Usage: bench_tableopen [columns] [indexes] [constraints] [triggers] [runs]

#include "main/fmain.h"
#include "controls/zqgrid.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "tables/ftable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

namespace {

// Builds the name that ties the canned answers together: column rows, key columns and index
// columns all take it from here, so they agree by text. The number is padded to four digits, so 12
// gives C0012, while 12345 keeps its five digits. The dictionary's literal C0001 must stay equal
// to Column(1).
QString Column(int i)
{
    return QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    // The arguments are positional: giving a run count means giving the four sizes before it. atoi
    // turns text that is not a number into 0.
    const int columns = argc > 1 ? atoi(argv[1]) : 1000;
    const int indexes = argc > 2 ? atoi(argv[2]) : 200;
    const int constraints = argc > 3 ? atoi(argv[3]) : 300;
    const int triggers = argc > 4 ? atoi(argv[4]) : 50;
    const int runs = argc > 5 ? atoi(argv[5]) : 20;
    OciClientVersion = 1102000000;

    zqtest::TestServer server;
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
    // The dictionary holds WIDE with one column only; the full column list comes from the rule
    // that returns columnRows.
    server.Dictionary().User("SCOTT").Table("WIDE", "C0001 NUMBER");

    // The large answers are built once; the rules hand them out.
    zqtest::ResultSet columnRows("COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(106), DATA_TYPE_OWNER VARCHAR2(30), "
                                 "DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, DATA_SCALE NUMBER, NN VARCHAR2(1), "
                                 "DATA_DEFAULT LONG, COMMENTS VARCHAR2(4000), CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1), "
                                 "VIRTUAL_COLUMN VARCHAR2(3)");
    // The remainders mix the kinds of column. Column 35 is a NUMBER(10,2) with NN "1" and default
    // "0"; column 21 is a VARCHAR2 of 40 with NN blank and the same default. Values must follow
    // the order of the header above.
    for (int i = 1; i <= columns; ++i) {
        const bool text = i % 3 == 0;
        columnRows.rows.push_back({Column(i), text ? "VARCHAR2" : "NUMBER", QVariant(), text ? 40 : 22,
                                   text ? QVariant() : QVariant(10), text ? QVariant() : QVariant(2), i % 5 ? " " : "1",
                                   i % 7 ? QVariant() : QVariant("0"), QStringLiteral("列 %1").arg(i), text ? 40 : 0,
                                   text ? "B" : QVariant(), "NO"});
    }
    zqtest::ResultSet constRows("CONSTRAINT_NAME VARCHAR2(30), CONSTRAINT_TYPE VARCHAR2(1), SEARCH_CONDITION LONG, "
                                "R_OWNER VARCHAR2(30), R_CONSTRAINT_NAME VARCHAR2(30), DELETE_RULE VARCHAR2(9), "
                                "STATUS VARCHAR2(8), GENERATED VARCHAR2(14)");
    // The primary key counts as one of the constraints, so the loop below starts at 1 and adds one
    // fewer: for 300 that is 99 foreign keys, 100 unique keys and 100 checks.
    constRows.rows.push_back({"PK_WIDE", "P", QVariant(), QVariant(), QVariant(), QVariant(), "ENABLED", "USER NAME"});
    // Maps a constraint's name to its columns for the key column query. Checks get no entry.
    QHash<QString, QStringList> keyColumns{{"PK_WIDE", {Column(1)}}};
    for (int i = 1; i < constraints; ++i) {
        const QString name = QStringLiteral("CK_%1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 3 == 0) {
            constRows.rows.push_back({name, "R", QVariant(), "SCOTT", "PK_WIDE", "CASCADE", "ENABLED", "USER NAME"});
            keyColumns.insert(name, {Column(i)});
        } else if (i % 3 == 1) {
            // A unique key spans two neighbouring columns, so CK_0004 covers C0004 and C0005.
            constRows.rows.push_back({name, "U", QVariant(), QVariant(), QVariant(), QVariant(), "ENABLED", "USER NAME"});
            keyColumns.insert(name, {Column(i), Column(i + 1)});
        } else {
            constRows.rows.push_back({name, "C", QStringLiteral("%1 > 0").arg(Column(i)), QVariant(), QVariant(),
                                      QVariant(), "ENABLED", "USER NAME"});
        }
    }
    zqtest::ResultSet indexRows("OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9), "
                                "INDEX_TYPE VARCHAR2(27), VISIBILITY VARCHAR2(9)");
    for (int i = 1; i <= indexes; ++i)
        indexRows.rows.push_back({"SCOTT", QStringLiteral("IX_%1").arg(i, 4, 10, QLatin1Char('0')), "NONUNIQUE", "NORMAL",
                                  i % 10 ? "VISIBLE" : "INVISIBLE"});
    zqtest::ResultSet triggerRows("OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), STATUS VARCHAR2(8)");
    for (int i = 1; i <= triggers; ++i)
        triggerRows.rows.push_back({"SCOTT", QStringLiteral("TR_%1").arg(i, 4, 10, QLatin1Char('0')), "ENABLED"});

    server.OnMatch("^SELECT A.COLUMN_NAME, A.DATA_TYPE").Returns(columnRows);
    server.OnMatch("^SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE").Returns(constRows);
    server.OnMatch("^SELECT OWNER, INDEX_NAME, UNIQUENESS").Returns(indexRows);
    server.OnMatch("^SELECT OWNER, TRIGGER_NAME, STATUS").Returns(triggerRows);
    // The handler keeps its own copy of the map and looks up the name bound as CONST. A name
    // without an entry gets a result with the header and no rows.
    server.OnMatch("^SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS").Answers([keyColumns](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
        for (const QString& c : keyColumns.value(call.binds.value("CONST").toString()))
            reply.result->rows.push_back({c});
        return reply;
    });
    // Each foreign key above refers to PK_WIDE, so one fixed row serves them all; it must name the
    // primary key's column.
    server.OnMatch("^SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS")
        .Returns("OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30)", {{"SCOTT", "WIDE", Column(1)}});
    server.OnMatch("^SELECT COLUMN_NAME FROM ALL_IND_COLUMNS").Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
        // The columns follow from the index name: IX_0012 loses its first three characters, 0012
        // reads as decimal 12, and the answer is C0012 and C0013. Changing the name's prefix means
        // changing this offset.
        const int i = call.binds.value("NAME").toString().mid(3).toInt();
        reply.result->rows.push_back({Column(i)});
        reply.result->rows.push_back({Column(i + 1)});
        return reply;
    });

    TfrmMain main;
    main.resize(1200, 800);
    main.show();
    // Lets the main window handle its pending events now, so that they do not fall into the first
    // timed open.
    QApplication::processEvents();
    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    std::vector<double> paint, tree;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        bench::PaintWatch watch;
        TfrmTable* editor = nullptr;
        QElapsedTimer clock;
        // Started before the open, so the editor's construction and loading count towards the
        // paint time.
        clock.start();
        editor = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "WIDE", omDefine, false, 0));
        // Null also when the object opened is not a table editor. Such a run adds no sample to
        // either median.
        if (!editor) {
            ++failed;
            continue;
        }
        editor->grdColumn->viewport()->installEventFilter(&watch);
        // Events are handled in short slices so that the flag is looked at often; the limit of 10
        // seconds keeps a grid that never paints from hanging the benchmark.
        while (!watch.painted && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        paint.push_back(clock.nsecsElapsed() / 1e6);
        // The grid has two rows beyond the table's columns, 1002 for 1000. The test comes after
        // the clock is read, so it costs the sample nothing.
        if (editor->grdColumn->RowCount() != columns + 2)
            ++failed;
        tree.push_back(bench::timed([&] { editor->LoadConstTree(); }));
        editor->grdColumn->viewport()->removeEventFilter(&watch);
        editor->close();
        // processEvents does not carry out deferred deletions, and no outer event loop runs here,
        // so they are sent by hand; otherwise objects awaiting deletion would pile up from run to
        // run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        server.ClearJournal();
    }
    printf("table editor on a table of %d columns, %d indexes, %d constraints, %d triggers, %d opens (%d failed):\n",
           columns, indexes, constraints, triggers, runs, failed);
    // Both lists grow together, so one test covers both; they are empty when no open gave an
    // editor or the run count is 0.
    if (!paint.empty()) {
        printf("  median open to the first paint: %.1f ms (best %.1f)\n", bench::median(paint), bench::best(paint));
        printf("  median tree rebuild: %.1f ms (best %.1f)\n", bench::median(tree), bench::best(tree));
    }
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed == 0 ? 0 : 1;
}
