// The lock monitor on the scripted test server: locks with blockers and waiters, the deadlock
// history of a folder of alert logs, and a deadlock's trace file in the viewer.

#include "monitor/flock.h"

#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "monitor/ftrace.h"
#include "monitor/monitorfixture.h"
#include "support/dialogresponder.h"
#include "support/watchdog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Opens the lock monitor against canned server answers and reads back what its lists show. SetUp
// scripts the lock query, Open connects and triggers the menu action, and the tests then compare
// list columns or press the window's buttons. The deadlock tests write real files to temporary
// folders and reach them through the global LockAlertPath, which maps a database name to its alert
// folder. Dialogs are modal, so their answers are queued on a DialogResponder before the trigger
// that raises them.
const QString kLockColumns = "SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), OSUSER VARCHAR2(30), "
                             "PROGRAM VARCHAR2(64), COMMAND NUMBER, OBJ VARCHAR2(30), OWNER VARCHAR2(30), "
                             "TYPE VARCHAR2(10), HELD VARCHAR2(10), REQUESTED VARCHAR2(10), CTIME NUMBER, BLOCK NUMBER";

class Locks : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        // A path left by an earlier test would keep the folder question from being asked.
        LockAlertPath.clear();
        // The rows arrive as 17, 18, 17, so a list ordered by SID has to move the third row up.
        server.OnMatch("^SELECT A.SID, C.STATUS").Returns(kLockColumns, {
            {17, "ACTIVE", "HR", "hr", "sqlplus", 6, "", "", "行ﾛｯｸ", "排他", "", 120, 1},
            {18, "ACTIVE", "HR", "hr", "sqlplus", 6, "", "", "行ﾛｯｸ", "", "排他", 30, 0},
            {17, "ACTIVE", "HR", "hr", "sqlplus", 78, "EMP", "HR", "表ﾛｯｸ", "行排他", "", 120, 0},
        });
    }
    void TearDown() override
    {
        LockAlertPath.clear();
        MonitorWindow::TearDown();
    }
    // Connecting comes first, and its statements are then dropped from the journal, so that Sent
    // counts just what the window asks. Callers check the result for null before using it.
    TfrmLock* Open()
    {
        Connect();
        server.ClearJournal();
        A("actAdminLock")->trigger();
        return Active<TfrmLock>();
    }
    // Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the
    // calling test. The file is flushed and closed when f goes out of scope, before the window
    // reads it.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Builds a handler for a later dialog, so the path is captured by value. An empty path stands
    // for Cancel.
    static std::function<void(QDialog&)> ChooseFolder(const QString& path)
    {
        return [path](QDialog& d) {
            // The cast is unchecked: queue this handler only where a file dialog is the next to
            // appear.
            auto& f = static_cast<QFileDialog&>(d);
            EXPECT_EQ(f.windowTitle(), "警报日志文件夹保存文件的选择");
            if (path.isEmpty()) {
                d.reject();
                return;
            }
            f.setDirectory(path);
            f.selectFile(path);
            d.accept();
        };
    }
};

TEST_F(Locks, LocksAreListedWithTheirBlockers)
{
    TfrmLock* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "锁定信息 - SCOTT @ ORCL");
    ASSERT_EQ(Sent("SELECT A.SID").size(), 1);
    EXPECT_TRUE(Sent("SELECT A.SID")[0].endsWith("AND A.SID = C.SID AND C.TYPE = 'USER'"));
    TzqListView* list = f->lstLock;
    ASSERT_EQ(list->Count(), 3);
    // Sorted by SID.
    EXPECT_EQ(Column(list, -1), QStringList({"      17", "      17", "      18"}));
    // The index is the field's position in kLockColumns: COMMAND is 5, OBJ 6, TYPE 8, REQUESTED
    // 10. Command 6 is shown as UPDATE, while 78 stays a number.
    EXPECT_EQ(Column(list, 5), QStringList({"UPDATE", "78", "UPDATE"}));
    EXPECT_EQ(Column(list, 6), QStringList({"", "EMP", ""}));
    EXPECT_EQ(Column(list, 8), QStringList({"行ﾛｯｸ", "表ﾛｯｸ", "行ﾛｯｸ"}));
    EXPECT_EQ(Column(list, 10), QStringList({"", "", "排他"})) << "the waiter's request";
    EXPECT_EQ(Column(list, 12), QStringList({"1", "0", "0"})) << "the blocker's mark, in no column";
    // Column 0 is the caption and column n shows sub-item n-1, so 13 columns reach sub-item 11 and
    // the mark in 12 stays hidden.
    EXPECT_EQ(list->ColumnCount(), 13);
    EXPECT_FALSE(f->pnlDeadLock->isVisible());

    // The connection window's own entry opens the same window.
    connection->Action("actLock")->trigger();
    EXPECT_EQ(Active<TfrmLock>(), f);
}

TEST_F(Locks, TheDeadlockHistoryComesFromEveryLogOfTheAlertFolder)
{
    QTemporaryDir alerts, traces;
    const QString trc = traces.path() + "/orcl_ora_4711.trc";
    Write(trc, "*** deadlock graph\n");
    // The first message has no date line above it and so gets an empty caption; the second takes
    // the date just before it. One path ends in a full stop, which must not become part of the
    // file name, and the other does not.
    Write(alerts.path() + "/alert_orcl.log",
          "ORA-00060: Deadlock detected. More info in file " + trc.toLocal8Bit() + ".\n"
          "Mon Dec 14 10:00:00 2026\n"
          "ORA-00060: Deadlock detected. More info in file /u01/udump/orcl_ora_5.trc\n");
    Write(alerts.path() + "/listener.log", "14-DEC-2026 10:00:00 * establish * orcl * 0\n");
    // A genuine deadlock message, but in a .txt file, so it must not show up in the list.
    Write(alerts.path() + "/notes.txt", "ORA-00060: Deadlock detected. More info in file /x.trc\n");
    // A pipe nobody writes to and a device among the logs add nothing and hold nothing up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(alerts.path() + "/pipe.log").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", alerts.path() + "/zero.log"));
    TfrmLock* f = Open();
    ASSERT_NE(f, nullptr);

    // No folder yet: it is asked for; Cancel leaves the list as it is.
    DialogResponder r;
    r.AnswerWith(ChooseFolder(QString()));
    f->btnDeadLock->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(f->lstDeadLock->Count(), 0);
    EXPECT_TRUE(LockAlertPath.isEmpty());

    // Triggering a checkable action toggles it, so it is unchecked first to make the next trigger
    // switch the history on again.
    f->btnDeadLock->setChecked(false);
    r.AnswerWith(ChooseFolder(alerts.path()));
    {
        // The scope covers just the trigger, where reading the pipe would block and reading the
        // device would never end.
        const zqtest::Watchdog watchdog("the deadlock history", std::chrono::seconds(60));
        f->btnDeadLock->trigger();
    }
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(f->pnlDeadLock->isVisible());
    // The chosen folder is remembered as name=folder with a closing slash, the form the next test
    // fills in by hand.
    EXPECT_EQ(LockAlertPath, QStringList({"ORCL=" + alerts.path() + "/"}));
    EXPECT_EQ(Column(f->lstDeadLock, -1), QStringList({"", "Mon Dec 14 10:00:00 2026"}));
    EXPECT_EQ(Column(f->lstDeadLock, 0), QStringList({trc, "/u01/udump/orcl_ora_5.trc"}));

    // A refresh reads them again without asking; a deadlock opens its trace file.
    f->btnRollback->trigger();
    // Still two dialogs, and still two rows: the refresh replaces the list instead of adding to
    // it.
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(f->lstDeadLock->Count(), 2);
    f->lstDeadLock->SetItemIndex(0);
    f->lstDeadLock->SetSelected(0, true);
    ASSERT_TRUE(f->actTraceView->isEnabled());
    f->actTraceView->trigger();
    TfrmTrace* t = Active<TfrmTrace>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "跟踪 - " + trc);
    EXPECT_EQ(t->txtTraceFile->text(), trc);
}

TEST_F(Locks, AnUnreadableFolderIsNamed)
{
    TfrmLock* f = Open();
    ASSERT_NE(f, nullptr);
    QTemporaryDir alerts;
    // Without the read right the folder can be entered but not listed. A superuser can list it all
    // the same, hence the skip below.
    QFile::setPermissions(alerts.path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QDir(alerts.path()).isReadable())
        GTEST_SKIP() << "running with rights that read every folder";
    // With the path already known no folder is asked for, so the one dialog counted is the
    // message.
    LockAlertPath = QStringList{"ORCL=" + alerts.path() + "/"};
    DialogResponder r;
    r.Answer(IDOK);
    f->btnDeadLock->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains(alerts.path()));
    // The read right is given back so that QTemporaryDir can list and remove the folder when it is
    // destroyed.
    QFile::setPermissions(alerts.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
