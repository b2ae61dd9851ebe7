#include "platform/registrystore.h"
#include "platform/savefile.h"
#include "platform/sharedlock.h"
#include "support/killedsave.h"
#include "support/lockholder.h"
#include "support/zqtest.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include <sys/stat.h>

using zq::RegistryStore;
using zq::RegValue;

TEST(RegistryStore, KeepsTypedValuesAcrossAWriteAndARead)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore s(path, false);
        s.setValue("Software\\A", "Text", RegValue::fromString("行一\n\"引号\" \\ tab\t"));
        s.setValue("Software\\A", "Number", RegValue::fromInteger(-5));
        s.setValue("Software\\A\\B", "Bytes", RegValue::fromBinary(QByteArray("\x00\xff\x10", 3)));
        s.setValue("Software\\A\\B", "Empty", RegValue::fromBinary(QByteArray()));
        s.createKey("Software\\Empty");
        s.flush();
    }
    RegistryStore s(path, false);
    EXPECT_EQ(s.value("software\\a", "text")->text, QString("行一\n\"引号\" \\ tab\t"));
    EXPECT_EQ(s.value("Software\\A", "Number")->integer, -5);
    EXPECT_EQ(s.value("\\Software\\A\\B\\", "Bytes")->bytes, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(s.value("Software\\A\\B", "Empty")->kind, RegValue::Binary);
    EXPECT_TRUE(s.keyExists("SOFTWARE\\EMPTY"));
    EXPECT_FALSE(s.value("Software\\A", "Missing").has_value());
}

TEST(RegistryStore, ChangesThatLeaveTheFileAsItIsWriteNothing)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    auto fileId = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
    };
    RegistryStore s(path, false);
    s.setValue("R\\List", "0", RegValue::fromString("a"));
    s.setValue("R", "N", RegValue::fromInteger(1));
    s.flush();
    const qint64 written = fileId();
    ASSERT_NE(written, -1);

    // A list rewritten whole with the same entries, a value set away and back.
    s.deleteKey("R\\List");
    s.setValue("R\\List", "0", RegValue::fromString("a"));
    s.setValue("R", "N", RegValue::fromInteger(2));
    s.setValue("R", "N", RegValue::fromInteger(1));
    s.flush();
    EXPECT_EQ(fileId(), written);

    s.setValue("R", "N", RegValue::fromInteger(3));
    s.flush();
    EXPECT_NE(fileId(), written);
    EXPECT_EQ(RegistryStore(path, false).value("R", "N")->integer, 3);
}

TEST(RegistryStore, ListsNamesSortedAndDeletesWholeSubtrees)
{
    RegistryStore s(zqtest::TestDir() + "/r.reg", false);
    for (const char* k : {"R\\b", "R\\C", "R\\a\\x\\y"})
        s.createKey(k);
    s.setValue("R", "zeta", RegValue::fromInteger(1));
    s.setValue("R", "Alpha", RegValue::fromInteger(2));
    EXPECT_EQ(s.keyNames("R"), QStringList({"a", "b", "C"}));
    EXPECT_EQ(s.valueNames("R"), QStringList({"Alpha", "zeta"}));
    EXPECT_TRUE(s.deleteKey("R\\A"));
    EXPECT_FALSE(s.keyExists("R\\a\\x\\y"));
    EXPECT_FALSE(s.deleteKey("R\\A"));
}

TEST(RegistryStore, AnUnreadableFileIsMovedAsideAndDefaultsAreUsed)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    for (const QByteArray& bad : {QByteArray("garbage\n"), QByteArray("ZQ12 REGISTRY 1\n[A]\n\"x\"=dword:zz\n"),
                                  QByteArray("ZQ12 REGISTRY 1\n\"x\"=\"no key\"\n"),
                                  QByteArray("ZQ12 REGISTRY 1\n[A]\n\"x\"=\"unterminated\n"),
                                  // Found by fuzzing: every level of a path written out repeats
                                  // the whole path, so this would take hours to save.
                                  "ZQ12 REGISTRY 1\n[" + QByteArray("A\\").repeated(100000) + "]\n\"x\"=dword:1\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        RegistryStore s(path, false);
        EXPECT_FALSE(s.keyExists("A")) << bad.constData();
        EXPECT_FALSE(s.takeLoadWarning().isEmpty());
        EXPECT_TRUE(s.takeLoadWarning().isEmpty()) << "said once only";
        EXPECT_FALSE(QFile::exists(path));
        const QStringList aside = QDir(zqtest::TestDir()).entryList({"r.reg.bad-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile::remove(zqtest::TestDir() + "/" + aside[0]);
    }
}

TEST(RegistryStore, TheMachineStoreIsReadOnly)
{
    zqtest::WriteMachineRegistry("ZQ12 REGISTRY 1\n[SOFTWARE\\ORACLE]\n\"ORACLE_HOME\"=\"/opt/oracle\"\n");
    auto& s = RegistryStore::instance(RegistryStore::LocalMachine);
    EXPECT_EQ(s.value("\\SOFTWARE\\ORACLE", "ORACLE_HOME")->text, QString("/opt/oracle"));
    EXPECT_THROW(s.setValue("X", "y", RegValue::fromInteger(1)), zq::RegistryError);
    EXPECT_FALSE(s.deleteKey("SOFTWARE\\ORACLE"));
    EXPECT_FALSE(s.createKey("NEW"));
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The failures the stores hand to the user while it lives.
struct Reported {
    QStringList messages;
    Reported()
    {
        RegistryStore::setWriteFailureHandler([this](const QString& m) { messages << m; });
    }
    ~Reported() { RegistryStore::setWriteFailureHandler(nullptr); }
};

TEST(RegistryStore, KeyNamesWithAnyCharacterReadBackExactly)
{
    // A connect descriptor pasted as a database name becomes a key name.
    const QStringList names = {"(DESCRIPTION=\n  (ADDRESS=(HOST=h)))\r\n", "a]b", "[x]", "\"quoted\"", "tab\there",
                               "  blanks  ", "中文", QString(QChar(0xD800)) + "lone", "@", ";starts like a comment",
                               "back\\slash"};
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore s(path, false);
        for (const QString& name : names)
            s.setValue("Software\\Tree\\" + zq::QuoteEscaped(name), "Disp", RegValue::fromInteger(int(name.size())));
        s.flush();
    }
    RegistryStore s(path, false);
    EXPECT_TRUE(s.takeLoadWarning().isEmpty()) << "the file reads";
    QStringList expected = names;
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    EXPECT_EQ(s.keyNames("Software\\Tree"), expected);
    for (const QString& name : names)
        EXPECT_EQ(s.value("Software\\Tree\\" + zq::QuoteEscaped(name), "Disp").value_or(RegValue()).integer, name.size())
            << name.toStdString();
}

TEST(RegistryStore, FilesOfTheFirstFormatStillRead)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    writeBytes(path, "ZQ12 REGISTRY 1\n[Software\\\"Q\"\\a]b]\n\"v\"=dword:00000001\n");
    RegistryStore s(path, false);
    EXPECT_EQ(s.value("Software\\" + zq::QuoteEscaped("\"Q\"") + "\\a]b", "v").value_or(RegValue()).integer, 1);
}

TEST(RegistryStore, TwoCopiesKeepEachOthersChangesWhicheverClosesLast)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    for (bool firstClosesFirst : {true, false}) {
        QFile::remove(path);
        {
            RegistryStore setup(path, false);
            setup.setValue("Logons\\DB000", "UserID", RegValue::fromString("scott"));
            setup.setValue("Logons\\DB001", "UserID", RegValue::fromString("hr"));
            setup.setValue("Options", "Shared", RegValue::fromInteger(1));
        }
        auto first = std::make_unique<RegistryStore>(path, false);
        auto second = std::make_unique<RegistryStore>(path, false);
        first->setValue("Logons\\DB002", "UserID", RegValue::fromString("first's logon"));
        first->deleteKey("Logons\\DB001");
        first->setValue("Options", "Shared", RegValue::fromInteger(2));
        second->setValue("Logons\\DB003", "UserID", RegValue::fromString("second's logon"));
        second->setValue("Options", "Other", RegValue::fromInteger(3));
        // What the second copy writes back unchanged is no change of its own.
        second->setValue("Options", "Shared", RegValue::fromInteger(1));
        if (firstClosesFirst) {
            first.reset();
            second.reset();
        } else {
            second.reset();
            first.reset();
        }
        RegistryStore after(path, false);
        EXPECT_EQ(after.keyNames("Logons"), QStringList({"DB000", "DB002", "DB003"})) << firstClosesFirst;
        EXPECT_EQ(after.value("Options", "Shared")->integer, 2) << firstClosesFirst;
        EXPECT_EQ(after.value("Options", "Other")->integer, 3) << firstClosesFirst;
    }
    EXPECT_FALSE(QFile::exists(path + ".lock")) << "the lock goes with the write";
}

// A copy writes back every value it read (a save at its close): only a value it changed itself
// replaces what another copy saved since; one it did not change fills in only what is still as it
// was read.
TEST(RegistryStore, AValueWrittenBackAsReadKeepsWhatAnotherCopySavedSince)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    const auto n = [](int i) { return std::optional<RegValue>(RegValue::fromInteger(i)); };
    const struct {
        const char* what;
        std::optional<RegValue> stored; // before both copies start
        int taken;                      // what this copy read (its default when none)
        std::optional<int> other;       // what the other copy saved meanwhile
        std::vector<int> written;       // what this copy writes, in turn
        std::optional<RegValue> after;
    } cases[] = {
        {"unchanged, the other changed it", n(1), 1, 2, {1}, n(2)},
        {"missing, the other saved it", std::nullopt, 5, 2, {5}, n(2)},
        {"missing, written with its default", std::nullopt, 5, std::nullopt, {5}, n(5)},
        {"of another kind, replaced", RegValue::fromString("x"), 5, std::nullopt, {5}, n(5)},
        {"changed by this copy", n(1), 1, 2, {3}, n(3)},
        {"changed by this copy and back", n(1), 1, 2, {3, 1}, n(1)},
    };
    for (const auto& c : cases) {
        QFile::remove(path);
        if (c.stored) {
            RegistryStore setup(path, false);
            setup.setValue("K", "V", *c.stored);
        }
        RegistryStore mine(path, false);
        mine.noteRead("K", "V", RegValue::fromInteger(c.taken));
        if (c.other) {
            RegistryStore other(path, false);
            other.setValue("K", "V", RegValue::fromInteger(*c.other));
        }
        mine.setValue("Elsewhere", "W", RegValue::fromInteger(1));
        mine.flush(); // a write of anything takes in the other's value
        for (int v : c.written)
            mine.setValue("K", "V", RegValue::fromInteger(v));
        mine.flush();
        EXPECT_EQ(RegistryStore(path, false).value("K", "V"), c.after) << c.what;
    }
}

TEST(RegistryStore, ARefreshTakesInWhatAnotherCopySavedAndKeepsOwnChanges)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    RegistryStore first(path, false), second(path, false);
    first.setValue("Logons\\DB000", "UserID", RegValue::fromString("first"));
    first.deleteValue("Missing", "x");
    second.setValue("Logons\\DB000", "UserID", RegValue::fromString("second"));
    second.flush();
    first.refresh();
    // A new key name chosen now does not take the other copy's.
    EXPECT_EQ(first.keyNames("Logons"), QStringList({"DB000"}));
    EXPECT_EQ(first.value("Logons\\DB000", "UserID")->text, "first") << "its own change stays on top";
}

TEST(RegistryStore, WhatCannotBeReadIsReportedOnceAndNeverOverwritten)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    auto usesDefaults = [&](const char* what) {
        RegistryStore s(path, false);
        const QString warning = s.takeLoadWarning();
        EXPECT_TRUE(warning.contains(path) && warning.contains("不会被保存")) << what << warning.toStdString();
        EXPECT_TRUE(s.takeLoadWarning().isEmpty()) << what;
        EXPECT_FALSE(s.saving()) << what;
        s.setValue("A", "x", RegValue::fromInteger(1)); // works in memory
        EXPECT_EQ(s.value("A", "x")->integer, 1) << what;
        EXPECT_NO_THROW(s.flush()) << what;
    };

    QDir().mkpath(path);
    usesDefaults("a folder");
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir().rmdir(path);

    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    usesDefaults("a named pipe"); // reading it would block the start
    EXPECT_FALSE(QFileInfo(path).isFile());
    QFile::remove(path);

    ASSERT_TRUE(QFile::link(zqtest::TestDir() + "/nowhere/r.reg", path));
    usesDefaults("a link to nothing");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST(RegistryStore, AFailedWriteInADestructorReachesTheUserOnce)
{
    writeBytes(zqtest::TestDir() + "/file", "not a folder");
    const QString path = zqtest::TestDir() + "/file/r.reg";
    Reported reported;
    {
        RegistryStore s(path, false);
        s.setValue("A", "x", RegValue::fromInteger(1));
        EXPECT_THROW(s.flush(), zq::RegistryError) << "a caller hears of it";
        s.flushOrReport();
        EXPECT_TRUE(reported.messages.isEmpty()) << "the same failure was reported by the throw";
    }
    EXPECT_TRUE(reported.messages.isEmpty());

    {
        RegistryStore s(path, false);
        s.setValue("A", "x", RegValue::fromInteger(1));
    }
    ASSERT_EQ(reported.messages.size(), 1);
    EXPECT_TRUE(reported.messages[0].contains(path));
}

TEST(RegistryStore, TextThatIsNoValidUtf8IsKeptAsItWas)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    const QByteArray bad = "\"Legacy\"=\"\xD6\xD0\xCE\xC4 GBK \xFF\"";
    writeBytes(path, "ZQ12 REGISTRY 1\n[A]\n" + bad + "\n\"Other\"=dword:00000001\n");
    {
        RegistryStore s(path, false);
        EXPECT_TRUE(s.value("A", "Legacy").has_value());
        s.setValue("A", "Other", RegValue::fromInteger(2));
        // Read and written back unchanged, as the option records do at close.
        s.setValue("A", "Legacy", *s.value("A", "Legacy"));
    }
    const QByteArray after = fileBytes(path);
    EXPECT_TRUE(after.contains(bad + "\n")) << after.constData();
    EXPECT_TRUE(after.contains("dword:00000002"));

    RegistryStore s(path, false);
    s.setValue("A", "Legacy", RegValue::fromString("新"));
    s.flush();
    EXPECT_FALSE(fileBytes(path).contains("GBK")) << "a value the user changed is written anew";
}

} // namespace

// A copy stopped while it held the settings may hold them for good: its lock is taken over and
// the change written.
TEST(RegistryStore, AStoppedCopysLockIsTakenOverAndTheChangeWritten)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    zqtest::LockHolder stopped(path + ".lock", zqtest::LockHolder::Stopped);
    {
        RegistryStore s(path, false);
        s.setValue("Options", "Changed", RegValue::fromInteger(2));
        s.flush();
    }
    EXPECT_EQ(RegistryStore(path, true).value("Options", "Changed"), RegValue::fromInteger(2));
    EXPECT_FALSE(QFile::exists(path + ".lock")) << "the lock taken over goes with the write";
}

// The program ends while a live copy holds the settings all that time: the changes are kept beside
// the file, and the next start takes them in and writes them once the holder let go.
TEST(RegistryStore, WhatAnEndUnderALiveHolderKeepsTheNextStartWrites)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore setup(path, false);
        setup.setValue("Options", "Old", RegValue::fromInteger(1));
        setup.setValue("Gone", "Value", RegValue::fromInteger(1));
    }
    auto kept = [&] { return QDir(zqtest::TestDir()).entryList({"r.reg.kept-*"}, QDir::Files); };
    {
        zqtest::LockHolder live(path + ".lock", zqtest::LockHolder::Running);
        zq::SharedLock::endBy(QDeadlineTimer(0));
        {
            RegistryStore ending(path, false);
            ending.setValue("Options", "Changed", RegValue::fromString("新值"));
            ending.deleteKey("Gone");
            EXPECT_NO_THROW(ending.flush());
        }
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        EXPECT_EQ(kept().size(), 1);
        EXPECT_FALSE(RegistryStore(path, true).value("Options", "Changed")) << "written under the holder's lock";
        live.LetGo();
    }
    {
        RegistryStore next(path, false);
        EXPECT_EQ(next.value("Options", "Changed"), RegValue::fromString("新值"));
        next.flush();
    }
    const RegistryStore after(path, true);
    EXPECT_EQ(after.value("Options", "Changed"), RegValue::fromString("新值"));
    EXPECT_EQ(after.value("Options", "Old"), RegValue::fromInteger(1));
    EXPECT_FALSE(after.keyExists("Gone"));
    EXPECT_TRUE(kept().isEmpty()) << "written, the kept changes go";
}

namespace {

// Ends a copy of the program that read path and sets each value of sets under "Options", while a
// live copy holds the settings all that time: its changes are kept beside the file. Returns the
// kept file.
QString EndKeeping(const QString& path, const std::vector<std::pair<QString, int>>& sets)
{
    const QStringList before = QDir(zqtest::TestDir()).entryList({"r.reg.kept-*"}, QDir::Files);
    {
        zqtest::LockHolder live(path + ".lock", zqtest::LockHolder::Running);
        zq::SharedLock::endBy(QDeadlineTimer(0));
        {
            RegistryStore ending(path, false);
            for (const auto& [name, value] : sets)
                ending.setValue("Options", name, RegValue::fromInteger(value));
            EXPECT_NO_THROW(ending.flush());
        }
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        live.LetGo();
    }
    const QStringList after = QDir(zqtest::TestDir()).entryList({"r.reg.kept-*"}, QDir::Files);
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const QString& name : after)
        if (!before.contains(name))
            return zqtest::TestDir() + "/" + name;
    return {};
}

// Gives a kept file the name of a copy gone since, kept secondsAgo.
QString AsKeptBy(const QString& kept, const QString& pid, int secondsAgo)
{
    const QString renamed = zqtest::TestDir() + "/r.reg.kept-" + pid;
    EXPECT_TRUE(QFile::rename(kept, renamed));
    QFile f(renamed);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    return renamed;
}

std::optional<RegValue> Option(const QString& path, const QString& name)
{
    return RegistryStore(path, true).value("Options", name);
}

} // namespace

// A kept change goes in at the next start only where the file still holds the value the ending
// copy last saw: a value another copy wrote after the end stays.
TEST(RegistryStore, AKeptChangeNeverUndoesANewerValueOfAnotherCopy)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore setup(path, false);
        setup.setValue("Options", "Newer", RegValue::fromInteger(70));
        setup.setValue("Options", "Same", RegValue::fromInteger(70));
    }
    // Another copy, started before the end, writes after it.
    {
        RegistryStore other(path, false);
        EndKeeping(path, {{"Newer", 71}, {"Same", 71}, {"Missing", 71}});
        other.setValue("Options", "Newer", RegValue::fromInteger(88));
        other.flush();
    }
    {
        RegistryStore next(path, false);
        EXPECT_EQ(next.value("Options", "Newer"), RegValue::fromInteger(88));
        next.flush();
    }
    EXPECT_EQ(Option(path, "Newer"), RegValue::fromInteger(88));
    EXPECT_EQ(Option(path, "Same"), RegValue::fromInteger(71));
    EXPECT_EQ(Option(path, "Missing"), RegValue::fromInteger(71));
    EXPECT_TRUE(QDir(zqtest::TestDir()).entryList({"r.reg.kept-*"}, QDir::Files).isEmpty());
}

// A change kept at the end is tied to that moment: it wins over what another copy wrote before
// it, read by the ending copy or not, and a kept deletion of a key removes only the values the
// ending copy had read there, not those another copy set under that key after it.
TEST(RegistryStore, AKeptChangeWinsOverOlderWritesAndAKeptDeletionRemovesOnlyWhatWasRead)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    const QString logon = "DATABASE\\DB001";
    {
        RegistryStore setup(path, false);
        setup.setValue("Options", "Value", RegValue::fromInteger(70));
        setup.setValue(logon, "UserID", RegValue::fromString("scott"));
        setup.setValue(logon, "Password", RegValue::fromString("tiger"));
        setup.setValue(logon, "Mode", RegValue::fromInteger(0));
    }
    auto ending = std::make_unique<RegistryStore>(path, false);
    // Started before the end, so that it does not take in what the end kept.
    RegistryStore after(path, false);
    {
        RegistryStore closedInBetween(path, false);
        closedInBetween.setValue("Options", "Value", RegValue::fromInteger(88));
        closedInBetween.flush();
    }
    {
        zqtest::LockHolder live(path + ".lock", zqtest::LockHolder::Running);
        zq::SharedLock::endBy(QDeadlineTimer(0));
        ending->setValue("Options", "Value", RegValue::fromInteger(73));
        EXPECT_TRUE(ending->deleteKey(logon));
        EXPECT_NO_THROW(ending->flush());
        ending.reset();
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        live.LetGo();
    }
    after.setValue(logon, "Password", RegValue::fromString("lion"));
    after.setValue(logon, "Extra", RegValue::fromInteger(1));
    after.flush();
    RegistryStore(path, false).flush();
    EXPECT_EQ(Option(path, "Value"), RegValue::fromInteger(73));
    const RegistryStore written(path, true);
    EXPECT_EQ(written.valueNames(logon), QStringList({"Extra", "Password"}));
    EXPECT_EQ(written.value(logon, "Password"), RegValue::fromString("lion"));
    EXPECT_TRUE(QDir(zqtest::TestDir()).entryList({"r.reg.kept-*"}, QDir::Files).isEmpty());
}

// Kept files go in in the order they were kept, whatever their process ids: the later change
// wins, though the value the earlier one wrote at this start differs from what the later one saw.
TEST(RegistryStore, KeptFilesGoInInTheOrderTheyWereKept)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore setup(path, false);
        setup.setValue("Options", "Value", RegValue::fromInteger(70));
    }
    QProcess ended;
    ended.start(QStandardPaths::findExecutable("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // Two copies running side by side end one after the other; the earlier one's by a process id
    // that sorts after the later one's in every order. Set aside meanwhile, the earlier's kept
    // file is not taken by the later one's start.
    const QString aside = zqtest::TestDir() + "/aside";
    ASSERT_TRUE(QFile::rename(EndKeeping(path, {{"Value", 73}}), aside));
    const QString later = AsKeptBy(EndKeeping(path, {{"Value", 72}}), QString::number(endedPid), 10);
    const QString earlier = AsKeptBy(aside, "999999999", 20);
    {
        RegistryStore next(path, false);
        EXPECT_EQ(next.value("Options", "Value"), RegValue::fromInteger(72));
        next.flush();
    }
    EXPECT_EQ(Option(path, "Value"), RegValue::fromInteger(72));
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_FALSE(QFile::exists(later));
}

// A kept file of an earlier version names no value the ending copy saw: its change fills in a
// value the file lacks and replaces none.
TEST(RegistryStore, AKeptFileOfAnEarlierVersionReplacesNoValue)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    {
        RegistryStore setup(path, false);
        setup.setValue("Options", "Present", RegValue::fromInteger(70));
    }
    QFile kept(path + ".kept-999999999");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("ZQ12 REGISTRY 2\n"
               "[00000001]\n\"Kind\"=dword:00000002\n\"Name\"=\"Present\"\n\"Value\"=dword:00000047\n"
               "[00000001\\Path]\n\"00000000\"=\"Options\"\n"
               "[00000002]\n\"Kind\"=dword:00000002\n\"Name\"=\"Absent\"\n\"Value\"=dword:00000047\n"
               "[00000002\\Path]\n\"00000000\"=\"Options\"\n");
    kept.close();
    RegistryStore(path, false).flush();
    EXPECT_EQ(Option(path, "Present"), RegValue::fromInteger(70));
    EXPECT_EQ(Option(path, "Absent"), RegValue::fromInteger(0x47));
    EXPECT_FALSE(QFile::exists(kept.fileName()));
}

// The lock of a copy gone since, whose process id a live process of another program took, costs
// no wait: the change is written.
TEST(RegistryStore, ALockWhoseIdAnotherProcessTookIsTakenOver)
{
    const QString path = zqtest::TestDir() + "/r.reg";
    zqtest::LockHolder reused(path + ".lock", zqtest::LockHolder::Reused);
    {
        RegistryStore s(path, false);
        s.setValue("Options", "Changed", RegValue::fromInteger(2));
        EXPECT_NO_THROW(s.flush());
    }
    EXPECT_EQ(Option(path, "Changed"), RegValue::fromInteger(2));
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

// The settings file with a second name is written in place. A start after such a write was killed
// as it entered any of its system calls (its backup's copy and the file's among them) reads a whole
// version of the file, old or new; or, while the old one is whole only in the backup, it warns
// that the file cannot be read, naming the backup, runs on defaults and writes nothing: never a mix
// of two versions, and no backup cut short left under its name. Run to its end, the write leaves
// nothing beside the file.
TEST(RegistryStore, AStartAfterAWriteInPlaceKilledAtAnyCallReadsAWholeVersionOrSaysWhereItIs)
{
    const QString dir = zqtest::TestDir() + "/settings/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "user.reg";
    const auto write = [&](const char* what) {
        RegistryStore s(path, false);
        for (int i = 0; i < 5; ++i)
            s.setValue("Software\\ZQ12\\历史", QString::number(i), RegValue::fromString(QString(30000, QChar(what[i % 3]))));
        s.setValue("Software\\ZQ12", "Version", RegValue::fromString(what));
        s.flush();
    };
    write("old");
    const QByteArray old = fileBytes(path);
    ASSERT_GT(old.size(), 2 << 16) << "each copy takes several writes";
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(zqtest::TestDir() + "/user-too.reg").constData()), 0);
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    const auto work = [&] { write("new"); };

    const zqtest::KilledRun whole = zqtest::RunKilledAt(work, 0);
    if (!whole.traced)
        GTEST_SKIP() << "no process may be traced here";
    ASSERT_FALSE(whole.killed);
    const QByteArray fresh = fileBytes(path);
    ASSERT_EQ(RegistryStore(path, false).value("Software\\ZQ12", "Version")->text, "new");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), entries) << "the backup goes";

    int torn = 0, cutBackups = 0;
    for (int call = 1; call <= whole.calls; ++call) {
        SCOPED_TRACE("killed at system call " + std::to_string(call) + " of " + std::to_string(whole.calls));
        ASSERT_TRUE(zqtest::RestoreBeforeSave(path, old, entries));
        if (!zqtest::RunKilledAt(work, call).killed) {
            EXPECT_EQ(fileBytes(path), fresh) << "ran to its end";
            continue;
        }
        const QByteArray now = fileBytes(path);
        const QString backup = zq::UnfinishedSaveBackup(path);
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            cutBackups += name.startsWith(".zqsave-") && fileBytes(dir + name) != old && fileBytes(dir + name) != fresh;
        RegistryStore next(path, false);
        const QString warning = next.takeLoadWarning();
        if (backup.isEmpty()) {
            EXPECT_TRUE(now == old || now == fresh) << "torn without a backup";
            EXPECT_EQ(warning, "");
            EXPECT_EQ(next.value("Software\\ZQ12", "Version")->text, now == old ? "old" : "new");
            continue;
        }
        torn += now != old && now != fresh;
        EXPECT_EQ(fileBytes(backup), old);
        EXPECT_EQ(warning, "设置文件无法读取：" + zq::UnfinishedSaveText(path, backup) + "本次使用默认设置，设置的更改不会被保存。");
        EXPECT_FALSE(next.saving());
        EXPECT_FALSE(next.value("Software\\ZQ12", "Version").has_value()) << "defaults";
    }
    EXPECT_GT(torn, 0) << "no kill broke the copy over the file";
    EXPECT_GT(cutBackups, 0) << "no kill broke the backup's copy";
}
