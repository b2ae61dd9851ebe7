// The tablespace editor from the scripted test server: a tablespace of many files opened, its
// contents page filled with many segments, and a drop of many selected segments (every tenth
// failing once) walked with one retry pass. Prints the times and the longest gap between two
// turns of the event loop during the walk, at a tenth of the segments and drops and at the full
// size: linear work takes at most 13 times as long at the second.
// Usage: bench_tbs [files] [segments] [drops]

#include "admin/ftbs.h"
#include "admin/zqtbssql.h"
#include "app/zqdispatch.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "main/fmain.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTimer>
#include "benchenv.h"
#include "benchtime.h"

#include <QSet>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <mutex>

namespace {

// One editor over a tablespace of the given size, from a server of its own; false when the
// window did not open or the drop left the wrong number of segments.
bool Run(int files, qint64 segments, int drops)
{

    zqtest::TestServer server;
    server.SetVersion("10.2.0.4.0");
    zqtest::AnswerEmptyObjectLists(server);
    server.Dictionary().Define(
        "DBA_TABLESPACES",
        "TABLESPACE_NAME VARCHAR2(30), CONTENTS VARCHAR2(9), STATUS VARCHAR2(9), LOGGING VARCHAR2(9), "
        "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
        "MIN_EXTLEN NUMBER, BLOCK_SIZE NUMBER, EXTENT_MANAGEMENT VARCHAR2(10), ALLOCATION_TYPE VARCHAR2(9), "
        "SEGMENT_SPACE_MANAGEMENT VARCHAR2(6)",
        {{"BIG", "PERMANENT", "ONLINE", "LOGGING", 65536, 65536, 1, 2147483645, QVariant(), 65536, 8192, "LOCAL",
          "SYSTEM", "AUTO"}});
    server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)")
        .Returns(zqtest::ResultSet::Generated(
            "FILE_NAME VARCHAR2(513), FREE_KB NUMBER, SIZE_KB NUMBER, STATUS VARCHAR2(9), INC_KB NUMBER, MAXEXT_KB "
            "NUMBER, MAX_KB NUMBER, AUTOEXTENSIBLE VARCHAR2(3), MAXBLOCKS NUMBER",
            files, [](qint64 r, zq::RowBuilder& out) {
                out.setText(0, QString(QStringLiteral("/u01/big%1.dbf")).arg(r));
                out.setInt(1, 1024 * (r % 100));
                out.setInt(2, 102400);
                out.setUtf8(3, "AVAILABLE", 9);
                out.setInt(4, 10240);
                out.setInt(5, 0);
                out.setInt(6, 33554416);
                out.setUtf8(7, "YES", 3);
                out.setInt(8, 4194302);
            }));
    server.On(kTBSContentsSQL)
        .Returns(zqtest::ResultSet::Generated(
            "SEGMENT_NAME VARCHAR2(81), OWNER VARCHAR2(30), SEGMENT_TYPE VARCHAR2(18), BYTES NUMBER", segments,
            [](qint64 r, zq::RowBuilder& out) {
                // The name's bytes are written in place: the stand-in server's part stays small
                // beside the window's.
                char name[16] = "T";
                const int digits = int(std::to_chars(name + 1, name + sizeof name, r).ptr - name) - 1;
                const int width = std::max(7, digits);
                std::memmove(name + 1 + width - digits, name + 1, size_t(digits));
                std::memset(name + 1, '0', size_t(width - digits));
                out.setUtf8(0, name, 1 + width);
                out.setUtf8(1, "SCOTT", 5);
                out.setUtf8(2, "TABLE", 5);
                out.setInt(3, 65536 * (r % 50 + 1));
            }));
    // Every tenth segment's first drop fails; the retry pass drops it.
    std::atomic<int> dropCalls{0};
    std::mutex failedLock;
    QSet<QString> failed;
    server.OnMatch("^DROP TABLE").Answers([&](const zqtest::Call& call) {
        zqtest::Reply reply;
        const int n = dropCalls++;
        const std::lock_guard guard(failedLock);
        if (n % 10 == 0 && !failed.contains(call.sql)) {
            failed.insert(call.sql);
            reply.errorCode = 2449;
            reply.errorText = QStringLiteral("ORA-02449: unique/primary keys in table referenced by foreign keys");
        }
        return reply;
    });

    auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();

    TfrmTBS* tbs = nullptr;
    const double open = bench::timed([&] {
        tbs = dynamic_cast<TfrmTBS*>(OpenObject(conn->Session(), 69, QString(), "BIG", omDefine, false, 0));
        QApplication::processEvents();
    });
    if (!tbs)
        return false;
    const double contents = bench::timed([&] {
        tbs->pagObject->setCurrentWidget(tbs->tabContents);
        QApplication::processEvents();
    });

    // The walk: the longest gap between two timer turns shows how long the window went unpainted.
    // Picked one by one (Ctrl and a click each): a range a row.
    const int selected = std::min<int>(drops, tbs->lstObject->Count());
    QItemSelection picked;
    QAbstractItemModel* model = tbs->lstObject->model();
    for (int i = 0; i < selected; ++i)
        picked.append(QItemSelectionRange(model->index(i, 0), model->index(i, model->columnCount() - 1)));
    tbs->lstObject->selectionModel()->select(picked, QItemSelectionModel::Select);
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.restart());
    });
    ticker.start(0);
    server.ClearJournal();
    // Through the action, as the user drops: a failure that ends the walk is the window's message.
    double walk = 0;
    QString closing;
    {
        DialogResponder r;
        r.Answer(6 /* IDYES */, {true, false, false}).Answer(1 /* IDOK */);
        walk = bench::timed([&] { tbs->popDel->trigger(); });
        closing = r.Count() > 1 ? r.Asked(1).text : QString();
    }
    ticker.stop();
    const int left = tbs->lstObject->Count();
    printf("tablespace editor, %d files, %lld segments:\n", files, segments);
    printf("  open to a loaded window: %.1f ms\n", open);
    printf("  contents page filled: %.1f ms\n", contents);
    printf("  drop of %d selected segments (every tenth failing once), %d server calls: %.1f ms, %.3f ms a call; "
           "longest event-loop gap %lld ms\n",
           selected, int(dropCalls), walk, dropCalls ? walk / dropCalls : 0.0, longestGap);
    printf("  %d segments left, closing message: %s\n", left, qPrintable(closing.simplified()));
    tbs->SetModified(false);
    conn->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return left == segments - selected;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 1000;
    const qint64 segments = argc > 2 ? atoll(argv[2]) : 1000000;
    const int drops = argc > 3 ? atoi(argv[3]) : 10000;
    OciClientVersion = 1102000000;

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    // A tenth of the segments and drops first: linear work takes ten times as long at the full size.
    const bool tenth = Run(files, segments / 10, drops / 10);
    return tenth && Run(files, segments, drops) ? 0 : 1;
}
