// The end of the desktop session or a shutdown (SIGTERM) and a closed terminal (SIGHUP), sent to
// this process with the program's own handler in place while the main event loop runs as the
// program runs it: whatever is up at that moment (a question, a dialog, a menu, a run, a fetch),
// the program saves what a close saves, asks nothing more, runs nothing more and ends whole.

#include "main/zqend.h"

#include "main/fmain.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqdbgrid.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsqllog.h"
#include "frames/rdata.h"
#include "objects/fobject.h"
#include "platform/registrystore.h"
#include "platform/sharedlock.h"
#include "sql/fsql.h"
#include "support/dialogresponder.h"
#include "support/lockholder.h"
#include "support/objectlists.h"
#include "support/settingswrites.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

class EndSignal : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        saved = zqOption;
        OciClientVersion = 1902000000;
        zqOption.SQLBuf = 32;
        CatchEndSignals();
        main = std::make_unique<TfrmMain>();
        zqtest::ShowMainWindow(*main);
        main->resize(777, 555);
        zqtest::AnswerEmptyObjectLists(server);
        SQLLogList.clear();
        connection = new TfrmObject("ORCL", "scott", "tiger", 0);
        zqtest::WaitForTree(connection);
        main->Action("actViewSQL")->trigger();
        sql = qobject_cast<TfrmSQL*>(main->mdiArea->activeSubWindow()->widget());
        ASSERT_NE(sql, nullptr);
        server.ClearJournal();
    }
    void TearDown() override
    {
        if (signaller.joinable())
            signaller.join();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OciClientVersion = 0;
        SQLLogList.clear();
        zqOption = saved;
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
    }

    static void Type(TfrmSQL* f, const QString& text)
    {
        f->txtSQL->setText(text);
        f->txtSQL->setModified(true);
    }

    // A dialog's answer: the signal comes while it is up, and the dialog goes without a button.
    std::function<void(QDialog&)> SignalWhileUp() const
    {
        return [signal = GetParam()](QDialog& dialog) {
            ::kill(::getpid(), signal);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, zqtest::kWaitMs)) << "the dialog stays up";
        };
    }

    // The signal from a thread of its own once a call waits in the server.
    void SignalWhileCallWaits()
    {
        signaller = std::thread([this, signal = GetParam()] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (server.WaitingCalls() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ::kill(::getpid(), signal);
        });
    }

    // Runs the main event loop as the program runs it, with action as its first event; the signal
    // comes during the action. Then the end must have run whole: what a close saves is in the
    // settings file (unless another copy holds it: settingsNow false), every window is gone and
    // every session ended.
    void EndsWhole(const std::function<void()>& action, bool settingsNow = true)
    {
        QTimer::singleShot(0, main.get(), action);
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not end";
            QCoreApplication::exit(1);
        });
        stuck.start(60000);
        EXPECT_EQ(RunMainWindow(*main), 0);

        if (settingsNow)
            ExpectSettingsSaved();
        EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
        EXPECT_EQ(server.SessionCount(), 0);
        EXPECT_TRUE(server.Journal(1).contains("DISCONNECT"));
    }

    static void ExpectSettingsSaved()
    {
        const zq::RegistryStore written(zqtest::TestDir() + "/user.reg", true);
        EXPECT_EQ(written.value(kRegRoot + "\\GUI\\MAIN", "Width"), zq::RegValue::fromInteger(777));
        EXPECT_EQ(written.value(kRegRoot, "SQLBuf"), zq::RegValue::fromInteger(32));
    }

    zqtest::TestServer server;
    TzqOption saved;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* connection = nullptr;
    TfrmSQL* sql = nullptr;
    std::thread signaller;
};

TEST_P(EndSignal, WhileTheSQLWindowAsksWhetherToClose)
{
    Type(sql, "SELECT 1 FROM DUAL");
    DialogResponder r;
    r.Modal().AnswerWith(SignalWhileUp());
    EndsWhole([&] { sql->parentWidget()->close(); });
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "当前的SQL语句还没有执行或保存，关闭后将会丢失。\r\n保存吗？");
    EXPECT_TRUE(SQLLogList.isEmpty()) << "the text was neither run nor kept";
}

// The half-answered question about changes not committed commits nothing: the session rolls back
// what is open before it ends, since its end would commit it.
TEST_P(EndSignal, WhileAMessageBoxAsksAboutChangesNotCommitted)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = false;
    server.OnMatch("^UPDATE EMP SET").Affects(1);
    Type(sql, "UPDATE EMP SET SAL = 1");
    {
        DialogResponder rows;
        rows.Answer(IDOK);
        sql->actExec->trigger();
    }
    ASSERT_TRUE(server.InTransaction(1));
    server.ClearJournal();
    DialogResponder r;
    r.Modal().AnswerWith(SignalWhileUp());
    EndsWhole([&] { connection->parentWidget()->close(); });
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("有尚未提交的数据变更")) << r.Asked(0).text.toStdString();
    const QStringList journal = server.Journal(1);
    EXPECT_FALSE(journal.contains("COMMIT"));
    EXPECT_FALSE(journal.contains("IMPLICIT COMMIT"));
    ASSERT_TRUE(journal.contains("ROLLBACK")) << journal.join(" | ").toStdString();
    EXPECT_LT(journal.indexOf("ROLLBACK"), journal.indexOf("DISCONNECT"));
}

TEST_P(EndSignal, WhileAModalDialogIsUp)
{
    const size_t logons = server.Logons().size();
    DialogResponder r;
    r.Modal().AnswerWith(SignalWhileUp());
    EndsWhole([&] { main->actDBLogon->trigger(); });
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(server.Logons().size(), logons) << "the logon dialog went without logging on";
}

TEST_P(EndSignal, WhileAPopUpMenuIsUp)
{
    bool shown = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            watch.stop();
            shown = true;
            ::kill(::getpid(), GetParam());
        }
    });
    watch.start();
    EndsWhole([&] {
        QWidget* editor = sql->txtSQL->viewport();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), editor->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(editor, &menu);
    });
    EXPECT_TRUE(shown);
}

// The history is kept as the run asked; the run's statement is not sent any more.
TEST_P(EndSignal, WhileARunSavesItsHistory)
{
    Type(sql, "UPDATE T SET A = 1");
    // Another running copy holds the history: the run's save waits for it on its thread, and gets
    // it once the signal was heard.
    QLockFile other(zqOption.TempDir + "SQLLOG.IDX.lock");
    ASSERT_TRUE(other.lock());
    std::function<void()> releaseOnceHeard;
    releaseOnceHeard = [&] {
        if (EndPending())
            other.unlock();
        else
            QMetaObject::invokeMethod(qApp, releaseOnceHeard, Qt::QueuedConnection);
    };
    DialogResponder r;
    EndsWhole([&] {
        ::kill(::getpid(), GetParam());
        QMetaObject::invokeMethod(qApp, releaseOnceHeard, Qt::QueuedConnection);
        sql->actExec->trigger();
    });
    ASSERT_EQ(SQLLogList.size(), 1);
    EXPECT_EQ(ReadSQLLog(SQLLogList[0]), QStringList{"UPDATE T SET A = 1"});
    EXPECT_FALSE(server.Statements(1).contains("UPDATE T SET A = 1"));
    EXPECT_EQ(r.Count(), 0);
}

TEST_P(EndSignal, DuringAFetch)
{
    server.On("SELECT N FROM T")
        .Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 1000,
                                              [](qint64 row, zq::RowBuilder& out) { out.setInt(0, row + 1); }))
        .BlocksAfterRows(250);
    Type(sql, "SELECT N FROM T");
    sql->actExec->trigger();
    ASSERT_TRUE(sql->fraData->qryData->Active());
    QWidget* grid = sql->fraData->grdData1;
    DialogResponder r;
    SignalWhileCallWaits();
    EndsWhole([&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); });
    EXPECT_TRUE(server.Journal(1).contains("BREAK")) << "the fetch was broken";
    EXPECT_EQ(r.Count(), 0);
}

// Another running copy holds a lock all through the end, far longer than this test waits: the end
// saves once, asks nobody and is over without it.
TEST_P(EndSignal, WhileAnotherCopyHoldsTheHistory)
{
    const QString lockFile = zqOption.TempDir + "SQLLOG.IDX.lock";
    zqtest::LockHolder other(lockFile, zqtest::LockHolder::Running);
    const QByteArray holder = [&] { QFile f(lockFile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    SQLLogList << "SQLLOG1.SQL"; // a change of the history for the end to save
    zqtest::SettingsFileWrites writes;
    DialogResponder r;
    EndsWhole([&] { ::kill(::getpid(), GetParam()); });
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(writes.Count(), 1);
    QFile lock(lockFile);
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), holder) << "a live holder keeps its lock";
}

// Another running copy holds the history all through the end, and the signal comes while a run
// waits for it: the end gives up the wait, keeps every text not written yet beside the index, and
// the next start writes them once the holder let go.
TEST_P(EndSignal, DuringARunsWaitForTheHistoryKeepsEveryText)
{
    LoadSQLLogIndex();
    const QString lockFile = zqOption.TempDir + "SQLLOG.IDX.lock";
    const auto lockText = [&] { QFile f(lockFile); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); };
    const auto kept = [] { return QDir(zqOption.TempDir).entryList({"SQLLOG.IDX.kept-*"}, QDir::Files); };
    zqtest::LockHolder other(lockFile, zqtest::LockHolder::Running);
    const QByteArray holder = lockText();
    // A text saved before under the holder, not written yet.
    zq::SharedLock::endBy(QDeadlineTimer(0));
    EXPECT_THROW(SaveSQLLog({"SELECT 1 FROM DUAL"}), EzqError);
    zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
    Type(sql, "UPDATE T SET A = 1");
    DialogResponder r;
    EndsWhole([&] {
        ::kill(::getpid(), GetParam());
        sql->actExec->trigger();
    });
    EXPECT_EQ(lockText(), holder) << "the end did not wait for the holder";
    EXPECT_EQ(kept().size(), 1);

    other.LetGo();
    SQLLogList.clear();
    LoadSQLLogIndex(); // as the next start does
    QStringList texts;
    for (const QString& name : SQLLogList)
        texts << ReadSQLLog(name).join('\n');
    EXPECT_EQ(texts, QStringList({"UPDATE T SET A = 1", "SELECT 1 FROM DUAL"}));
    EXPECT_TRUE(kept().isEmpty());
}

// The settings are not written under a live holder: the end keeps them beside the file, and they
// are written once the holder lets go.
TEST_P(EndSignal, WhileAnotherCopyHoldsTheSettings)
{
    zqtest::LockHolder other(zqtest::TestDir() + "/user.reg.lock", zqtest::LockHolder::Running);
    zqtest::SettingsFileWrites writes;
    DialogResponder r;
    EndsWhole([&] { ::kill(::getpid(), GetParam()); }, false);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(writes.Count(), 0) << "written under the holder's lock";

    other.LetGo();
    zqtest::ReloadRegistry(); // as the next start does
    zq::RegistryStore::flushAll();
    ExpectSettingsSaved();
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_TRUE(QDir(zqtest::TestDir()).entryList({"user.reg.kept-*"}, QDir::Files).isEmpty());
}

// A stopped copy may hold the settings lock for good: the end takes it over and writes.
TEST_P(EndSignal, WhileAStoppedCopyHoldsTheSettings)
{
    zqtest::LockHolder other(zqtest::TestDir() + "/user.reg.lock", zqtest::LockHolder::Stopped);
    zqtest::SettingsFileWrites writes;
    DialogResponder r;
    EndsWhole([&] { ::kill(::getpid(), GetParam()); });
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(writes.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });

} // namespace
