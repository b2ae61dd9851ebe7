// The SQL history files: number reuse, the cut at SQLBuf, masked passwords, the encodings and the
// lock that running copies share.

#include "core/zqsqllog.h"

#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/textencoding.h"
#include "platform/sharedlock.h"
#include "support/killedsave.h"
#include "support/lockholder.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <atomic>
#include <map>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

class SQLLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = zqOption;
        zqOption.TempDir = QDir::tempPath() + QStringLiteral("/zqsqllog-%1/").arg(QCoreApplication::applicationPid());
        QDir(zqOption.TempDir).removeRecursively();
        zqOption.SQLBuf = 32;
        zqOption.Encoding = 3;
        LoadSQLLogIndex();
    }
    void TearDown() override
    {
        QDir(zqOption.TempDir).removeRecursively();
        SQLLogList.clear();
        zqOption = saved;
    }
    static QByteArray LinesText(const QStringList& lines)
    {
        return (lines.join("\r\n") + "\r\n").toUtf8();
    }
    static QByteArray Bytes(const QString& file)
    {
        QFile f(zqOption.TempDir + file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    TzqOption saved;
};

TEST_F(SQLLog, ANewEntryTakesTheSmallestFreeNumberAndGoesFirst)
{
    zqOption.SQLBuf = 3;
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(SaveSQLLog({text}));
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));

    // Full: the oldest leaves the index and its number is reused at the top.
    ASSERT_TRUE(SaveSQLLog({"four"}));
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
    EXPECT_EQ(ReadSQLLog("SQLLOG1.SQL"), QStringList({"four"}));

    // A number the user deleted from the list is the next one used.
    SQLLogList.removeFirst();
    ASSERT_TRUE(SaveSQLLog({"five"}));
    EXPECT_EQ(SQLLogList.first(), "SQLLOG1.SQL");

    // The index says the same after a restart.
    SQLLogList.clear();
    LoadSQLLogIndex();
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
}

TEST_F(SQLLog, ALoweredBufferStillSavesAndZeroSavesNothing)
{
    for (int i = 0; i < 6; ++i)
        SaveSQLLog({QString::number(i)});
    const int saved = SQLLogList.size();
    zqOption.SQLBuf = 2;
    ASSERT_TRUE(SaveSQLLog({"new"}));
    EXPECT_EQ(SQLLogList.size(), 2);
    EXPECT_EQ(ReadSQLLog(SQLLogList.first()), QStringList({"new"}));
    // The files of the entries that fell out of the index are gone; those listed stay, private.
    const QStringList files = QDir(zqOption.TempDir).entryList({"SQLLOG*.SQL"});
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString() << " of " << saved;
    const auto othersMayRead = [](const QString& file) {
        return (QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)) != 0;
    };
    for (const QString& name : SQLLogList)
        EXPECT_FALSE(othersMayRead(SQLLogFile(name))) << name.toStdString();
    EXPECT_FALSE(othersMayRead(SQLLogIndexFile()));

    zqOption.SQLBuf = 0;
    const QStringList before = SQLLogList;
    EXPECT_FALSE(SaveSQLLog({"nothing"}));
    EXPECT_EQ(SQLLogList, before);
}

TEST_F(SQLLog, PasswordsAreMaskedInTheSavedEntry)
{
    ASSERT_TRUE(SaveSQLLog({"CREATE USER A IDENTIFIED BY secret1", "/", "alter user b identified", "by \"Pw 2\""}));
    const QString text = ReadSQLLog(SQLLogList.first()).join("\n");
    EXPECT_FALSE(text.contains("secret1"));
    EXPECT_FALSE(text.contains("Pw 2"));
    EXPECT_EQ(ReadSQLLog(SQLLogList.first()).size(), 4);
    EXPECT_TRUE(text.contains("IDENTIFIED BY ********"));
}

TEST_F(SQLLog, FilesCarryTheirMarkSoAChangedEncodingReadsOldEntries)
{
    zqOption.Encoding = 3; // UTF-16 little-endian
    ASSERT_TRUE(SaveSQLLog({"select '中文' from dual"}));
    EXPECT_TRUE(Bytes("SQLLOG1.SQL").startsWith("\xFF\xFE"));
    EXPECT_TRUE(Bytes("SQLLOG.IDX").startsWith("\xFF\xFE"));
    zqOption.Encoding = 2; // UTF-8
    EXPECT_EQ(ReadSQLLog("SQLLOG1.SQL"), QStringList({"select '中文' from dual"}));
    SQLLogList.clear();
    LoadSQLLogIndex();
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG1.SQL"}));
    // The exit writes the index in the encoding it was read in.
    SaveSQLLogIndex();
    EXPECT_TRUE(Bytes("SQLLOG.IDX").startsWith("\xFF\xFE"));
}

// ANSI and UTF-7 have no mark, and short GBK text is also valid UTF-8 ('女' is C5 AE, 'Ů' in
// UTF-8): under them the history is written in UTF-8 with its mark, so that an entry reads back as
// written under any option. What earlier versions wrote without a mark reads as it did.
TEST_F(SQLLog, UnderAnEncodingWithoutMarkEntriesAreWrittenInUtf8WithItsMark)
{
    const QStringList lines = {"SELECT * FROM EMP WHERE SEX = '女'", "-- 目录 小写 ✔ 𠀀 😀"};
    for (const int encoding : {0, 1}) {
        zqOption.Encoding = encoding;
        ASSERT_TRUE(SaveSQLLog(lines));
        const QString name = SQLLogList.first();
        EXPECT_EQ(Bytes(name), "\xEF\xBB\xBF" + LinesText(lines)) << encoding;
        EXPECT_TRUE(Bytes("SQLLOG.IDX").startsWith("\xEF\xBB\xBF")) << encoding;
        for (const int reading : {0, 1, 2, 3, 4}) {
            zqOption.Encoding = reading;
            EXPECT_EQ(ReadSQLLog(name), lines) << encoding << " read under " << reading;
        }
    }
    // An entry of an earlier version, in GBK without a mark.
    QFile old(SQLLogFile("SQLLOG9.SQL"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("select '\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6' from dual\r\n"); // 中文名称
    old.close();
    zqOption.Encoding = 0;
    EXPECT_EQ(ReadSQLLog("SQLLOG9.SQL"), QStringList({"select '中文名称' from dual"}));
}

TEST_F(SQLLog, AnIndexWithoutMarkIsAnsiAndUnreadableEntriesAreEmpty)
{
    QDir().mkpath(zqOption.TempDir);
    WriteFileBytes(zqOption.TempDir + "SQLLOG.IDX", "SQLLOG2.SQL\r\nSQLLOG5.SQL\r\n");
    LoadSQLLogIndex();
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG2.SQL", "SQLLOG5.SQL"}));
    EXPECT_EQ(ReadSQLLog("SQLLOG2.SQL"), QStringList());
    QDir().mkpath(zqOption.TempDir + "SQLLOG5.SQL"); // a folder in the file's place
    EXPECT_EQ(ReadSQLLog("SQLLOG5.SQL"), QStringList());

    // A missing index leaves the list empty.
    QFile::remove(zqOption.TempDir + "SQLLOG.IDX");
    LoadSQLLogIndex();
    EXPECT_TRUE(SQLLogList.isEmpty());

    // So does an index that is a named pipe nobody writes to: the start goes on. (No link to a
    // device here: the history's save writes through a link.)
    const QString index = zqOption.TempDir + "SQLLOG.IDX";
    ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    {
        const zqtest::Watchdog watchdog("an index that is a pipe", std::chrono::seconds(60));
        LoadSQLLogIndex();
    }
    EXPECT_TRUE(SQLLogList.isEmpty());
    QFile::remove(index);
}

TEST_F(SQLLog, TheStartRemovesWhatAnInterruptedSaveLeftBesideAndNothingElse)
{
    ASSERT_TRUE(SaveSQLLog({"kept"}));
    const QString leftover = zqtest::KilledSaveLeftover(SQLLogFile("SQLLOG1.SQL"), 3600);
    ASSERT_FALSE(leftover.isEmpty());
    // The user's copy, however it is named.
    const QString copy = SQLLogFile("SQLLOG1.SQL.aB3dE9");
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    LoadSQLLogIndex();
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(ReadSQLLog(SQLLogList.value(0)), QStringList({"kept"}));
}

// An index may name a file that is no entry (edited by hand): it leaves the list as entries do,
// but only the entries' files go with them.
TEST_F(SQLLog, OnlyTheFilesOfEntriesGoWhenTheyLeaveTheIndex)
{
    QDir().mkpath(zqOption.TempDir);
    for (const char* name : {"SQLLOG.IDX", "sqllog2.sql", "notes.sql"}) {
        QFile f(zqOption.TempDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(name) == "SQLLOG.IDX" ? "sqllog2.sql\r\nnotes.sql\r\n" : "select 1 from dual\r\n");
    }
    LoadSQLLogIndex();
    ASSERT_EQ(SQLLogList, QStringList({"sqllog2.sql", "notes.sql"}));
    zqOption.SQLBuf = 1;
    ASSERT_TRUE(SaveSQLLog({"new"}));
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG1.SQL"}));
    EXPECT_FALSE(QFile::exists(zqOption.TempDir + "sqllog2.sql"));
    EXPECT_TRUE(QFile::exists(zqOption.TempDir + "notes.sql"));
}

TEST_F(SQLLog, TheExitWritesTheIndexOnlyWhenTheListChanged)
{
    QDir().mkpath(zqOption.TempDir);
    const QByteArray written = "SQLLOG2.SQL\n\nSQLLOG5.SQL\n";
    WriteFileBytes(zqOption.TempDir + "SQLLOG.IDX", written);
    LoadSQLLogIndex();
    SaveSQLLogIndex();
    EXPECT_EQ(Bytes("SQLLOG.IDX"), written);

    // A change made in the history window is written at the exit; so is a missing index. An index
    // of an earlier version, without a mark, is written back with UTF-8's.
    SQLLogList.removeFirst();
    SaveSQLLogIndex();
    EXPECT_EQ(Bytes("SQLLOG.IDX"), "\xEF\xBB\xBF" "SQLLOG5.SQL\r\n");
    QFile::remove(SQLLogIndexFile());
    SaveSQLLogIndex();
    EXPECT_EQ(Bytes("SQLLOG.IDX"), "\xEF\xBB\xBF" "SQLLOG5.SQL\r\n");
}

TEST_F(SQLLog, ATextTooLargeIsRefusedWithAMessageAndChangesNothing)
{
    zqOption.SQLBuf = 3;
    ASSERT_TRUE(SaveSQLLog({"kept"}));
    const QStringList before = SQLLogList;
    try {
        SaveSQLLog({QString(kMaxSQLLogText, u'x')});
        ADD_FAILURE() << "saved";
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains(QString::number(kMaxSQLLogText))) << e.message().toStdString();
    }
    EXPECT_EQ(SQLLogList, before);
    ASSERT_TRUE(SaveSQLLog({QString(kMaxSQLLogText - 2, u'y')})); // with its line break, just fits
}

// Another running copy changed the index since this copy read it: what each added or removed
// counts, and the entries this copy added are the newest.
TEST(SQLLogIndex, MergesTheChangesOfEachCopy)
{
    const struct {
        const char* what;
        QStringList base, own, now, merged;
    } cases[] = {
        {"no changes", {"1", "2"}, {"1", "2"}, {"1", "2"}, {"1", "2"}},
        {"each added one", {"1"}, {"2", "1"}, {"3", "1"}, {"2", "3", "1"}},
        {"this copy removed one", {"1", "2", "3"}, {"1", "3"}, {"1", "2", "3"}, {"1", "3"}},
        {"the other removed one", {"1", "2", "3"}, {"1", "2", "3"}, {"1", "3"}, {"1", "3"}},
        {"this copy moved one", {"1", "2", "3"}, {"3", "1", "2"}, {"4", "1", "2", "3"}, {"4", "3", "1", "2"}},
        {"both removed the same", {"1", "2"}, {"1"}, {"1"}, {"1"}},
        {"names differ in case only", {"a"}, {"b", "a"}, {"A"}, {"b", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeSQLLogIndex(c.base, c.own, c.now), c.merged) << c.what;
}

TEST_F(SQLLog, AStatementSavedWhileAnotherCopySavedTakesANumberOfItsOwn)
{
    ASSERT_TRUE(SaveSQLLog({"mine"}));
    // Another copy saved its statement since, as SQLLOG2.SQL, listed first.
    QDir().mkpath(zqOption.TempDir);
    WriteOwnTextFile(SQLLogFile("SQLLOG2.SQL"), "theirs\r\n", zq::TextEncoding::of(zq::TextEncoding::Utf8));
    WriteOwnTextFile(SQLLogIndexFile(), "SQLLOG2.SQL\r\nSQLLOG1.SQL\r\n", zq::TextEncoding::of(zq::TextEncoding::Utf8));
    ASSERT_TRUE(SaveSQLLog({"mine again"}));
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));
    EXPECT_EQ(ReadSQLLog("SQLLOG2.SQL"), QStringList({"theirs"}));
    EXPECT_EQ(ReadSQLLog("SQLLOG3.SQL"), QStringList({"mine again"}));
    EXPECT_FALSE(QFile::exists(zqOption.TempDir + "SQLLOG.IDX.lock")) << "the lock goes with the write";
}

// The lock of the history, made by hand as another copy's would be, a minute ago.
void WriteLock(const QByteArray& content)
{
    QFile lock(zqOption.TempDir + "SQLLOG.IDX.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    ASSERT_TRUE(lock.flush());
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

QStringList Texts()
{
    QStringList texts;
    for (const QString& name : SQLLogList)
        texts << ReadSQLLog(name).join('\n');
    return texts;
}

// A stopped copy's lock costs no wait: the first save that meets it says so, the texts saved
// meanwhile and a change of the list stay in memory, and the save after it is gone writes them all.
TEST_F(SQLLog, ALockThatMayNeverBeFreedIsToldOnceAndKeepsTheChanges)
{
    // A copy stopped while it held the lock.
    QProcess stopped;
    stopped.start(QStandardPaths::findExecutable("sleep"), {"60"});
    ASSERT_TRUE(stopped.waitForStarted());
    ASSERT_EQ(kill(pid_t(stopped.processId()), SIGSTOP), 0);
    const auto cont = qScopeGuard([&] { kill(pid_t(stopped.processId()), SIGCONT); stopped.kill(); stopped.waitForFinished(); });
    QFile stat(QStringLiteral("/proc/%1/stat").arg(stopped.processId()));
    for (int i = 0; i < 500 && !(stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ")); ++i) {
        stat.close();
        QThread::msleep(10);
    }
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* what;
        QByteArray lock;
    } locks[] = {
        {"a stopped copy's", QByteArray::number(stopped.processId()) + "\n" +
                                 QStandardPaths::findExecutable("sleep").toUtf8() + "\n" + host + "\n"},
    };
    for (const auto& c : locks) {
        LoadSQLLogIndex();
        ASSERT_TRUE(SaveSQLLog({"zero"})) << c.what;
        ASSERT_TRUE(SaveSQLLog({"one"})) << c.what;
        WriteLock(c.lock);
        QElapsedTimer waited;
        waited.start();
        try {
            SaveSQLLog({"two"});
            ADD_FAILURE() << c.what << ": not told";
        } catch (const EzqError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(zqOption.TempDir + "SQLLOG.IDX.lock")))
                << e.message().toStdString();
        }
        EXPECT_LT(waited.elapsed(), 5000) << c.what << ": a lock that may never be freed is not waited for";
        EXPECT_FALSE(SaveSQLLog({"three"})) << c.what << ": told once";
        SQLLogList.swapItemsAt(0, 1); // a move in the history list
        EXPECT_EQ(Texts(), QStringList({"zero", "one"})) << c.what;
        // The program ends while the lock stands: what is lost is said.
        EXPECT_THROW(SaveSQLLogIndex(), EzqError) << c.what;

        ASSERT_TRUE(QFile::remove(zqOption.TempDir + "SQLLOG.IDX.lock"));
        SaveSQLLogIndex();
        EXPECT_EQ(Texts(), QStringList({"three", "two", "zero", "one"})) << c.what;
        ASSERT_TRUE(SaveSQLLog({"four"})) << c.what;
        SQLLogList.clear();
        LoadSQLLogIndex();
        EXPECT_EQ(Texts(), QStringList({"four", "three", "two", "zero", "one"})) << c.what;
        QDir(zqOption.TempDir).removeRecursively();
    }
}

// A lock file that names no holder (what a crash or a power cut leaves between making the lock and
// writing its line) costs the history nothing: saves, the close and the start write as if it were
// not there.
TEST_F(SQLLog, AnEmptyOrGarbageLockCostsTheHistoryNothing)
{
    for (const QByteArray& lock : {QByteArray(), QByteArray("42"), QByteArray("\x01\xfe\x7f zq\n\n")}) {
        SCOPED_TRACE(lock.toHex().constData());
        QDir(zqOption.TempDir).removeRecursively();
        LoadSQLLogIndex();
        ASSERT_TRUE(SaveSQLLog({"one"}));
        WriteLock(lock);
        EXPECT_TRUE(SaveSQLLog({"two"}));
        WriteLock(lock);
        SQLLogList.swapItemsAt(0, 1);
        EXPECT_NO_THROW(SaveSQLLogIndex());
        LoadSQLLogIndex();
        EXPECT_EQ(Texts(), QStringList({"one", "two"}));
    }
}

// What an end kept is written by the next start. That start, broken off after any step of the
// write (as a kill would), leaves each text once to the start after it.
TEST_F(SQLLog, AStartBrokenOffAnywhereWhileWritingKeptTextsLeavesEachTextOnce)
{
    ASSERT_TRUE(SaveSQLLog({"deleted"}));
    ASSERT_TRUE(SaveSQLLog({"written"}));
    const QStringList kept = {"kept 1", "kept 2", "kept 3", "kept 4", "kept 5"};
    {
        zqtest::LockHolder live(zqOption.TempDir + "SQLLOG.IDX.lock", zqtest::LockHolder::Running);
        zq::SharedLock::endBy(QDeadlineTimer(0));
        for (const QString& text : kept)
            try {
                SaveSQLLog({text});
            } catch (const EzqError&) {
            }
        SQLLogList.removeLast(); // a deletion in the history window, kept too
        EXPECT_NO_THROW(SaveSQLLogIndex());
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        live.LetGo();
    }
    // The folder as the end left it, for each start to begin from.
    std::map<QString, QByteArray> ended;
    for (const QString& name : QDir(zqOption.TempDir).entryList(QDir::Files | QDir::Hidden))
        ended[name] = Bytes(name);
    ASSERT_EQ(QDir(zqOption.TempDir).entryList({"SQLLOG.IDX.kept-*"}, QDir::Files).size(), 1);
    struct Broken {};
    const auto unhook = qScopeGuard([] { SetSQLLogWriteStepHook({}); });
    int steps = 0;
    for (int breakAfter = 1;; ++breakAfter) {
        SCOPED_TRACE(breakAfter);
        QDir(zqOption.TempDir).removeRecursively();
        QDir().mkpath(zqOption.TempDir);
        for (const auto& [name, bytes] : ended) {
            QFile f(zqOption.TempDir + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        int step = 0;
        SetSQLLogWriteStepHook([&] {
            if (++step == breakAfter)
                throw Broken();
        });
        bool broken = false;
        try {
            LoadSQLLogIndex();
        } catch (const Broken&) {
            broken = true;
        }
        SetSQLLogWriteStepHook({});
        LoadSQLLogIndex();
        EXPECT_EQ(Texts(), QStringList({"kept 5", "kept 4", "kept 3", "kept 2", "kept 1", "written"}));
        EXPECT_TRUE(QDir(zqOption.TempDir).entryList({"SQLLOG.IDX.kept-*"}, QDir::Files).isEmpty());
        if (!broken)
            break;
        steps = breakAfter;
    }
    EXPECT_GE(steps, 7) << "five texts, the kept file's record, the index, the kept file's removal";
}

// A kept file the start cannot read (here: over the reader's limit) is neither written nor
// removed: it stays for a later start, and the start says so.
TEST_F(SQLLog, AKeptFileThatCannotBeReadStaysAndIsReported)
{
    ASSERT_TRUE(QDir().mkpath(zqOption.TempDir));
    QFile large(zqOption.TempDir + "SQLLOG.IDX.kept-999999999");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(kTextFileLimit + 1)); // sparse: nothing is written on disk
    large.close();
    LoadSQLLogIndex();
    const QString warning = TakeSQLLogLoadWarning();
    EXPECT_TRUE(warning.contains("SQLLOG.IDX.kept-")) << warning.toStdString();
    EXPECT_TRUE(TakeSQLLogLoadWarning().isEmpty()) << "told once";
    ASSERT_TRUE(SaveSQLLog({"one"}));
    SQLLogList.clear();
    LoadSQLLogIndex();
    EXPECT_FALSE(TakeSQLLogLoadWarning().isEmpty()) << "told again by the next start";
    const QFileInfoList left = QDir(zqOption.TempDir).entryInfoList({"SQLLOG.IDX.kept-*"}, QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].size(), kTextFileLimit + 1);
    EXPECT_EQ(Texts(), QStringList({"one"}));
}

// A copy running on this machine holds the lock while it writes: the save waits for it.
TEST_F(SQLLog, ALockOfACopyRunningHereIsWaitedFor)
{
    ASSERT_TRUE(SaveSQLLog({"one"}));
    WriteLock(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
              QCoreApplication::applicationFilePath().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    std::thread other([] {
        QThread::msleep(300);
        QFile::remove(zqOption.TempDir + "SQLLOG.IDX.lock");
    });
    const bool saved = SaveSQLLog({"two"});
    other.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(Texts(), QStringList({"two", "one"}));
}

// The lock of a copy gone since, whose process id a live process of another program took, costs
// no wait and loses nothing.
TEST_F(SQLLog, ALockWhoseIdAnotherProcessTookIsTakenOver)
{
    ASSERT_TRUE(SaveSQLLog({"one"}));
    const QString lock = zqOption.TempDir + "SQLLOG.IDX.lock";
    {
        zqtest::LockHolder reused(lock, zqtest::LockHolder::Reused);
        EXPECT_TRUE(SaveSQLLog({"two"}));
    }
    SQLLogList.swapItemsAt(0, 1); // a move in the history list, for the exit to write
    {
        zqtest::LockHolder reused(lock, zqtest::LockHolder::Reused);
        EXPECT_NO_THROW(SaveSQLLogIndex());
    }
    LoadSQLLogIndex();
    EXPECT_EQ(Texts(), QStringList({"one", "two"}));
}

// Another machine that shares the work folder writes its entries under its own lock while this
// copy writes its own: each waits for the other's lock, and no entry of either is lost.
TEST_F(SQLLog, TwoWritersOnTwoMachinesLoseNoEntry)
{
    constexpr int kEach = 100;
    zqOption.SQLBuf = 4 * kEach;
    ASSERT_TRUE(QDir().mkpath(zqOption.TempDir));
    const auto& utf8 = zq::TextEncoding::of(zq::TextEncoding::Utf8);
    const QByteArray lockName = QFile::encodeName(zqOption.TempDir + "SQLLOG.IDX.lock");
    const QByteArray holder = "4242\n/usr/bin/zq12\nanother-" + QSysInfo::machineHostName().toUtf8() + "\n";
    std::atomic<int> otherFailed = 0;
    std::thread other([&] {
        for (int i = 0; i < kEach; ++i) {
            int fd;
            while ((fd = ::open(lockName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644)) < 0)
                QThread::yieldCurrentThread();
            if (::write(fd, holder.constData(), size_t(holder.size())) != holder.size())
                ++otherFailed;
            ::close(fd);
            try {
                QStringList index;
                if (QFile::exists(SQLLogIndexFile()))
                    index = ReadTextLines(SQLLogIndexFile(), utf8);
                index.removeAll(QString());
                index.prepend(QStringLiteral("THERE%1.SQL").arg(i));
                WriteOwnTextFile(SQLLogIndexFile(), index.join("\r\n") + "\r\n", utf8, true);
            } catch (const EzqError&) {
                ++otherFailed;
            }
            ::unlink(lockName.constData());
        }
    });
    int failed = 0;
    for (int i = 0; i < kEach; ++i) {
        try {
            if (!SaveSQLLog({QStringLiteral("here %1").arg(i)}))
                ++failed;
        } catch (const EzqError&) {
            ++failed;
        }
    }
    other.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(otherFailed, 0);
    LoadSQLLogIndex();
    QStringList theirs, ours;
    for (const QString& name : SQLLogList)
        (name.startsWith("THERE") ? theirs : ours) << name;
    EXPECT_EQ(theirs.size(), kEach);
    EXPECT_EQ(ours.size(), kEach);
    EXPECT_EQ(ReadSQLLog(ours.first()), QStringList{QStringLiteral("here %1").arg(kEach - 1)});
}

// An end while a live copy holds the history all that time keeps the texts not written yet
// beside the index; the next start writes them once the holder let go, or, while it still holds
// them, the next save.
TEST_F(SQLLog, WhatAnEndUnderALiveHolderKeepsTheNextStartOrSaveWrites)
{
    ASSERT_TRUE(SaveSQLLog({"written"}));
    const auto kept = [] { return QDir(zqOption.TempDir).entryList({"SQLLOG.IDX.kept-*"}, QDir::Files); };
    for (const bool holderStays : {false, true}) {
        SCOPED_TRACE(holderStays ? "written by the next save" : "written by the next start");
        {
            zqtest::LockHolder live(zqOption.TempDir + "SQLLOG.IDX.lock", zqtest::LockHolder::Running);
            zq::SharedLock::endBy(QDeadlineTimer(0));
            EXPECT_THROW(SaveSQLLog({"pending 1"}), EzqError);
            EXPECT_FALSE(SaveSQLLog({"pending 2"}));
            EXPECT_NO_THROW(SaveSQLLogIndex());
            zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
            EXPECT_EQ(kept().size(), 1);
            if (holderStays) {
                LoadSQLLogIndex(); // the next start, under the holder: the texts wait in memory
                EXPECT_EQ(kept().size(), 1);
            }
            live.LetGo();
            if (!holderStays)
                LoadSQLLogIndex();
            else
                ASSERT_TRUE(SaveSQLLog({"after"}));
        }
        EXPECT_TRUE(kept().isEmpty());
        LoadSQLLogIndex();
        QStringList expected = {"pending 2", "pending 1", "written"};
        if (holderStays)
            expected = QStringList{"after", "pending 2", "pending 1", "pending 2", "pending 1", "written"};
        EXPECT_EQ(Texts(), expected);
    }
}

} // namespace
