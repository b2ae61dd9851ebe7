// Statements run while the window waits: painting goes on, input is held back, Esc breaks the
// call that hangs in the server.

#include "app/zqdbwait.h"

#include "platform/zqdbmodel.h"
#include "support/testserver.h"
#include "support/waitkeys.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Counts its paints.
class Canvas : public QWidget {
public:
    // Atomic because a test's helper thread reads it while the user-interface thread paints.
    std::atomic<int> paints = 0;
    // Runs inside the paint event, after the count; empty unless a test sets it.
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        if (painted)
            painted();
    }
};

// Gives each test an open connection to the scripted server and an active window whose edit has
// the focus, so that a key that gets through leaves a letter to be seen.
class DbWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Params().Add("User_Name=scott");
        db.Params().Add("Database=ORCL");
        db.Open();
        auto* layout = new QVBoxLayout(&window);
        canvas = new Canvas;
        canvas->setMinimumSize(50, 50);
        edit = new QLineEdit;
        layout->addWidget(canvas);
        layout->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus and key presses need an active window, so the setup stops here if it does not
        // become one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    // Presses the keys from a second thread once a call waits in the server. The caller must join
    // the returned thread: destroying it unjoined ends the process.
    std::thread PressWhenHanging(std::vector<Qt::Key> keys)
    {
        return zqtest::PressWhileCallWaits(server, edit, std::move(keys));
    }

    // Declared first and so destroyed last, after the connection and the window.
    zqtest::TestServer server;
    TADConnection db;
    QWidget window;
    // The window owns both widgets through its layout; these pointers are only for reaching them.
    Canvas* canvas = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(DbWaitTest, EscBreaksACallThatHangsAndEndsTheWorkSilently)
{
    server.On("BEGIN HANG; END;").BlocksUntilBroken();
    TADQuery q(&db);
    q.SetSQL("BEGIN HANG; END;");
    // A comes before Escape, so a wait that let input through would leave "a" in the edit.
    std::thread keys = PressWhenHanging({Qt::Key_A, Qt::Key_Escape});
    bool after = false;
    EXPECT_THROW(DbWait(db, [&] {
        q.ExecSQL();
        // Reached only if the broken call returned normally; the exception must leave the work at
        // ExecSQL.
        after = true;
    }),
                 EAbort);
    keys.join();
    EXPECT_FALSE(after);
    EXPECT_TRUE(server.Journal().contains("BREAK"));
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(edit->text(), "") << "other keys are held back while the call runs";

    // The cancel is spent: the next statement runs, and keys reach the window again.
    server.On("BEGIN HANG; END;").Affects(0);
    DbWait(db, [&] { q.ExecSQL(); });
    // The broken statement and this one.
    EXPECT_EQ(server.Statements().size(), 2);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), "b");
}

TEST_F(DbWaitTest, TheWindowPaintsWhileTheCallRunsAndTimersWait)
{
    // The call ends only when the window has painted during it.
    server.On("BEGIN HANG; END;").BlocksUntilBroken();
    TADQuery q(&db);
    q.SetSQL("BEGIN HANG; END;");
    // Paints from showing the window must not count as painting during the call.
    canvas->paints = 0;
    std::atomic<bool> timerFired = false, firedDuringCall = false;
    QTimer::singleShot(1, [&] { timerFired = true; });
    std::thread breaker([&] {
        while (server.WaitingCalls() == 0)
            std::this_thread::yield();
        // Widgets may be touched only on the user-interface thread, so the update is queued to it.
        QMetaObject::invokeMethod(canvas, [this] { canvas->update(); }, Qt::QueuedConnection);
        while (canvas->paints == 0)
            std::this_thread::yield();
        // Noted before the break, while the call certainly still hangs; afterwards the timer is
        // free to fire.
        firedDuringCall = timerFired.load();
        db.AbortJob();
    });
    try {
        DbWait(db, [&] { q.ExecSQL(); });
        ADD_FAILURE() << "not broken";
    } catch (const EOCINativeException& e) {
        // ORA-01013 is Oracle's error for a cancelled operation. Only Esc turns it into the silent
        // EAbort.
        EXPECT_EQ(e.ErrorCode(), 1013) << "a break that is not Esc stays an error";
    }
    breaker.join();
    EXPECT_GT(canvas->paints, 0);
    EXPECT_FALSE(firedDuringCall) << "what a timer starts could use the same session";
    // The timer was held back, not lost.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerFired.load(); }, zqtest::kWaitMs));
}

// A repaint asked for by an event of a turn between short calls (a scroll, rows taken) is painted
// in that turn, not a call later.
TEST_F(DbWaitTest, ARepaintAskedForInATurnBetweenShortCallsIsPaintedInThatTurn)
{
    // Clears repaints left over from showing the window, so that the one asked for below is the
    // one measured.
    QApplication::processEvents();
    std::atomic<int> calls = 0;
    int askedAt = -1, paintedAt = -1;
    canvas->painted = [&] {
        if (askedAt >= 0 && paintedAt < 0)
            paintedAt = calls;
    };
    // Queued before the wait starts, so the first turn handles it: one call is done by then and
    // askedAt is 1. A paint put off to the next turn would note 2.
    QMetaObject::invokeMethod(
        canvas,
        [&] {
            askedAt = calls;
            canvas->update();
        },
        Qt::QueuedConnection);
    DbWait(
        db,
        [&] {
            for (int i = 0; i < 4; ++i)
                db.CallRunner()->Run([&] { ++calls; });
        },
        std::chrono::milliseconds(0)); // a turn after every call
    // The hook refers to locals of this test, while the canvas lives on until the fixture is torn
    // down.
    canvas->painted = nullptr;
    EXPECT_EQ(askedAt, 1) << "the first turn comes after the first call";
    EXPECT_EQ(paintedAt, askedAt);
}

TEST_F(DbWaitTest, EscDuringAFetchKeepsTheRowsShown)
{
    // With rowsets of 100, the third one stops halfway: 100 + 100 + 50 rows arrive before the
    // server blocks.
    server.On("SELECT N FROM T")
        .Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 1000, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r + 1); }))
        .BlocksAfterRows(250);
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    TzqDataSetModel model(&q);
    DbWait(db, [&] { q.Open(); });
    EXPECT_EQ(model.rowCount(), 100);

    std::thread esc = PressWhenHanging({Qt::Key_Escape});
    EXPECT_THROW(DbWait(db, [&] { q.FetchAll(); }), EAbort);
    esc.join();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.Incomplete());
    EXPECT_TRUE(q.IncompleteReason().startsWith("ORA-01013"));
    // The 50 rows of the broken rowset are kept as well.
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_EQ(model.data(model.index(249, 0)).toString(), "250");
}

TEST_F(DbWaitTest, TheCallsOfTheWorkRunOnAnotherThreadAndWaitsNest)
{
    // Filled on the thread that produces the rows and read here only after the wait is over.
    std::set<std::thread::id> fetchedOn;
    server.On("SELECT N FROM T")
        .Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 450, [&](qint64 r, zq::RowBuilder& o) {
            fetchedOn.insert(std::this_thread::get_id());
            o.setInt(0, r + 1);
        }));
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    qint64 sum = 0;
    DbWait(db, [&] {
        TADCallRunner* outer = db.CallRunner();
        ASSERT_NE(outer, nullptr);
        DbWait(db, [&] {
            EXPECT_EQ(db.CallRunner(), outer) << "the inner wait joins the outer one";
            q.Open();
        });
        // 450 rows are more than one rowset, so Next has to fetch again within the outer wait,
        // after the inner one has ended.
        for (; !q.Eof(); q.Next())
            sum += q.Fields(0)->AsInteger();
    });
    EXPECT_EQ(sum, 450 * 451 / 2);
    // The runner belongs to the connection only for the length of the outermost wait.
    EXPECT_EQ(db.CallRunner(), nullptr);
    EXPECT_FALSE(fetchedOn.empty());
    EXPECT_FALSE(fetchedOn.count(std::this_thread::get_id()));
}

TEST_F(DbWaitTest, WaitsOneAfterAnotherRunTheirCallsOnTheConnectionsOneThread)
{
    // The kernel's ids: a thread started after another one ended often gets its std::thread::id.
    std::set<pid_t> ranOn;
    server.On("UPDATE T SET N = 1").Answers([&](const zqtest::Call&) {
        ranOn.insert(gettid());
        return zqtest::Reply();
    });
    TADQuery q(&db);
    q.SetSQL("UPDATE T SET N = 1");
    // Five waits of two calls each: a worker started per wait or per call would leave more than
    // one id.
    for (int i = 0; i < 5; ++i)
        DbWait(db, [&] {
            q.ExecSQL();
            q.ExecSQL();
        });
    ASSERT_EQ(ranOn.size(), 1u) << "one worker, kept with the connection";
    EXPECT_FALSE(ranOn.count(gettid()));

    // Another connection has a worker of its own.
    TADConnection other;
    other.Params().Add("User_Name=scott");
    other.Params().Add("Database=ORCL");
    other.Open();
    TADQuery q2(&other);
    q2.SetSQL("UPDATE T SET N = 1");
    DbWait(other, [&] { q2.ExecSQL(); });
    // The same scripted answer serves both connections, so the second worker adds its id to the
    // set.
    EXPECT_EQ(ranOn.size(), 2u);
}

TEST_F(DbWaitTest, AWindowClosedDuringTheCallClosesAfterIt)
{
    server.On("BEGIN HANG; END;").BlocksUntilBroken();
    TADQuery q(&db);
    q.SetSQL("BEGIN HANG; END;");
    std::atomic<bool> openDuringCall = false;
    std::thread closer([&] {
        while (server.WaitingCalls() == 0)
            std::this_thread::yield();
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        std::atomic<bool> looked = false;
        // Posted to the same window after the close, so it runs once the close has been delivered;
        // a window still visible then shows that the close was held back.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                openDuringCall = window.isVisible();
                looked = true;
            },
            Qt::QueuedConnection);
        // The queued function refers to this thread's local, so the thread stays until it has run.
        while (!looked)
            std::this_thread::yield();
        db.AbortJob();
    });
    // The break did not come from Esc, so the Oracle error itself comes out and not EAbort.
    EXPECT_THROW(DbWait(db, [&] { q.ExecSQL(); }), EOCINativeException);
    closer.join();
    EXPECT_TRUE(openDuringCall);
    // The held close takes effect when events are handled again after the wait.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DbWaitTest, ALogonThatTakesLongLetsTheWindowsPaintAndTellsItsFailure)
{
    db.Close();
    server.LogonWaitsFor("answer");
    bool ranMeanwhile = false;
    std::thread answer([&] {
        while (server.WaitingCalls() == 0)
            std::this_thread::yield();
        // The release comes from the user-interface thread itself. If Open blocked that thread,
        // the logon would never be answered.
        QMetaObject::invokeMethod(edit, [&] {
            ranMeanwhile = true;
            server.Release("answer");
        }, Qt::QueuedConnection);
    });
    {
        // The wait can also be an object: calls made while it lives run under it, without a
        // function passed in.
        const TzqDbWait wait(db);
        db.Open();
    }
    answer.join();
    EXPECT_TRUE(ranMeanwhile) << "the user-interface thread handled events during the logon";
    EXPECT_TRUE(db.Connected());

    // A refused logon reaches the caller as before.
    db.Close();
    // No thread releases the next logon, so it must not wait for an answer.
    server.LogonWaitsFor({});
    server.FailLogon(1017, "invalid username/password; logon denied");
    try {
        const TzqDbWait wait(db);
        db.Open();
        ADD_FAILURE() << "the logon should fail";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
    }
    EXPECT_FALSE(db.Connected());
}

// N = 1, 2, ... counting the rows the server has produced.
zqtest::ResultSet Counted(int rows, std::atomic<int>& produced)
{
    // The counter is held by reference and must outlive the result set's use; it is atomic because
    // rows are produced on the worker while the test reads it.
    return zqtest::ResultSet::Generated("N NUMBER(9)", rows, [&produced](qint64 r, zq::RowBuilder& o) {
        o.setInt(0, r + 1);
        ++produced;
    });
}

// Waits for the condition (only a fault runs out of time); true when it came.
bool Eventually(const std::function<bool()>& condition)
{
    // No events are handled while it spins, so what it waits for must come from another thread.
    // The condition is tried once more after the time is up.
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < zqtest::kWaitMs)
        std::this_thread::yield();
    return condition();
}

TEST_F(DbWaitTest, ReadAheadFetchesTheNextRowsetWhileTheReaderGoesThroughTheLast)
{
    struct Case {
        int rows, rowsetAtOpen, rowsetAfterOpen, recsMax, expected;
    };
    // Covers a rowset size that stays, grows or shrinks after the opening, a limit that ends
    // within a rowset (1234), a row count that is an exact multiple of the rowset (200), and a
    // result that ends within the first rowset (50).
    for (const Case& c : {Case{2550, 100, 100, -1, 2550}, Case{2550, 100, 1000, -1, 2550},
                          Case{2550, 100, 1000, 1234, 1234}, Case{2550, 1000, 100, -1, 2550},
                          Case{200, 100, 100, -1, 200}, Case{50, 100, 100, -1, 50}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, rowsets " << c.rowsetAtOpen << " then "
                                        << c.rowsetAfterOpen << ", max " << c.recsMax);
        std::atomic<int> produced = 0;
        server.On("SELECT N FROM T").Returns(Counted(c.rows, produced));
        // Both queries share one connection, so the second has to fit in between the fetches of
        // the first.
        TADQuery q(&db), other(&db);
        q.SetSQL("SELECT N FROM T");
        q.FetchOptions.ReadAhead = true;
        q.FetchOptions.RecsMax = c.recsMax;
        q.FetchOptions.RowsetSize = c.rowsetAtOpen;
        other.SetSQL("BEGIN NULL; END;");
        int count = 0;
        bool inOrder = true, ahead = true;
        DbWait(db, [&] {
            q.Open();
            q.FetchOptions.RowsetSize = c.rowsetAfterOpen;
            // The second rowset comes without being asked for.
            if (c.rows > c.rowsetAtOpen) {
                EXPECT_TRUE(Eventually([&] { return produced > c.rowsetAtOpen; }));
            }
            for (; !q.Eof(); q.Next()) {
                inOrder &= q.Fields(0)->AsInteger() == ++count;
                if (count == 150)
                    other.ExecSQL(); // waits for the round trip ahead: one call at a time
                // At the last record read, the next ones are on their way.
                if (count == q.RecordCount() && count < c.expected)
                    ahead &= Eventually([&] { return produced > count; });
            }
        });
        EXPECT_TRUE(ahead);
        EXPECT_EQ(count, c.expected);
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(q.RecordCount(), c.expected);
        EXPECT_FALSE(q.Incomplete());
        // Reading ahead must respect RecsMax too: with 1234 the server may not produce row 1235.
        EXPECT_LE(produced, c.expected);
        q.Close();
    }
}

TEST_F(DbWaitTest, AnErrorAheadReachesTheReaderAtTheRecordWhereItCame)
{
    std::atomic<int> produced = 0;
    server.On("SELECT N FROM T").Returns(Counted(5000, produced)).FailsAfterRows(1000, 1555, "snapshot too old");
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.FetchOptions.ReadAhead = true;
    // Three full rowsets make 900 rows; the fourth gets 100 more and then fails.
    q.FetchOptions.RowsetSize = 300;
    int count = 0;
    try {
        DbWait(db, [&] {
            for (q.Open(); !q.Eof(); q.Next())
                ++count;
        });
        ADD_FAILURE() << "the error did not come";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1555);
    }
    EXPECT_EQ(count, 900); // the records of the rowsets before the error
    // The 100 rows that came with the error are kept, though the loop stopped before reaching
    // them.
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_TRUE(q.Incomplete());
    EXPECT_TRUE(q.IncompleteReason().startsWith("ORA-01555"));
}

TEST_F(DbWaitTest, AWaitThatEndsBeforeItsReaderBreaksASlowRoundTripAhead)
{
    std::atomic<int> produced = 0;
    // Open takes rows 1 to 100; the round trip ahead reads 50 more and then blocks.
    server.On("SELECT N FROM T").Returns(Counted(1000, produced)).BlocksAfterRows(150);
    TADQuery q(&db);
    q.SetSQL("SELECT N FROM T");
    q.FetchOptions.ReadAhead = true;
    // A wait that hung on the round trip ahead would stay until the server fails the blocked call.
    DbWait(db, [&] { q.Open(); });
    EXPECT_TRUE(server.Journal().contains("BREAK"));
    // The 50 rows read ahead are not counted until the reader asks for more.
    EXPECT_EQ(q.RecordCount(), 100);
    // What the broken round trip read stays; the records end there.
    try {
        // Runs outside a wait, and the break made when the earlier wait ended is reported here, as
        // the plain Oracle error.
        q.FetchAll();
        ADD_FAILURE() << "the break is not told";
    } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.ErrorCode(), 1013);
    }
    EXPECT_EQ(q.RecordCount(), 150);
    EXPECT_TRUE(q.Incomplete());
    // The connection goes on.
    server.On("SELECT N FROM T").Returns(Counted(10, produced));
    // Closing drops the incomplete result, so the next Open runs the statement afresh on the same
    // connection.
    q.Close();
    DbWait(db, [&] {
        q.Open();
        q.FetchAll();
    });
    EXPECT_EQ(q.RecordCount(), 10);
}

} // namespace
