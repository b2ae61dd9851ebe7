/*
 * Exercises the registry-style settings class, the password handling on top of it and a few
 * helpers, using GoogleTest. Most tests write through a TzqRegistry, then read back through the
 * same or a second one, or search the settings file's raw text. Settings file, secret store,
 * failure handlers and WindowsMajorVersion are shared by the whole process, so tests that replace
 * one of them install it before the calls they check. A key has to be open before values are
 * written.
 */
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "platform/secretstore.h"
#include "support/zqtest.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Writes one value of each kind under a test key.
void writeSamples()
{
    TzqRegistry reg;
    // ASSERT_TRUE returns from the function it stands in, so a helper using it must return void.
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\T", true));
    reg.WriteInteger("Int", 42);
    reg.WriteBool("Bool", true);
    reg.WriteString("Text", "甲乙");
    reg.WriteString("Empty", "");
    reg.WriteDateTime("When", QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    reg.WriteFloat("Float", 2.5);
    // Four decimals, so a currency value rounded to cents would fail the comparison on reading.
    reg.WriteCurrency("Money", 12.3456);
    reg.CloseKey();
}

TEST(TzqRegistry, ReadsValuesOfTheirOwnKindAndDefaultsForEverythingElse)
{
    writeSamples();
    // Reloading between writing and reading makes the values prove that they survive storage, not
    // just that the writing object remembers them.
    zqtest::ReloadRegistry();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\T", false));
    const QDateTime d(QDate(2000, 1, 1), QTime(0, 0));

    EXPECT_EQ(reg.GetInteger("Int", 7), 42);
    EXPECT_TRUE(reg.GetBool("Bool", false));
    EXPECT_EQ(reg.GetString("Text", "x"), "甲乙");
    EXPECT_EQ(reg.GetDateTime("When", d), QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(reg.GetFloat("Float", 0), 2.5);
    EXPECT_DOUBLE_EQ(reg.GetCurrency("Money", 0), 12.3456);

    // A value stored empty stays empty: a user can keep a setting empty.
    EXPECT_EQ(reg.GetString("Empty", "default"), "");
    // Missing values and values of another kind give the default.
    EXPECT_EQ(reg.GetInteger("Missing", 7), 7);
    EXPECT_EQ(reg.GetString("Missing", "d"), "d");
    EXPECT_EQ(reg.GetString("Missing", ""), "");
    EXPECT_EQ(reg.GetInteger("Text", 7), 7);
    EXPECT_FALSE(reg.GetBool("Text", false));
    // Kinds are not converted into each other: the stored 42 does not come back as "42", the
    // default does.
    EXPECT_EQ(reg.GetString("Int", "d"), "d");
    EXPECT_EQ(reg.GetDateTime("Int", d), d);
    EXPECT_DOUBLE_EQ(reg.GetFloat("Text", 1.5), 1.5);
}

TEST(TzqRegistry, ReadsGiveDefaultsWhenNoKeyIsOpen)
{
    TzqRegistry reg;
    // With false as second argument a missing key is not created and the call reports failure,
    // which leaves the object without an open key for the next two checks.
    EXPECT_FALSE(reg.OpenKey(kRegRoot + "\\Nowhere", false));
    EXPECT_EQ(reg.GetInteger("Int", 3), 3);
    // Reading without a key falls back quietly, but writing throws, since a lost value would
    // otherwise go unnoticed.
    EXPECT_THROW(reg.WriteInteger("Int", 1), ERegistryException);
}

TEST(TzqRegistry, RelativeKeysOpenBelowTheCurrentKey)
{
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot, true));
    // The path is appended to the key opened just before, so the order of these two calls matters.
    ASSERT_TRUE(reg.OpenKey("GUI\\MAIN", true));
    EXPECT_EQ(reg.CurrentPath(), kRegRoot + "\\GUI\\MAIN");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI", false));
    // Subkeys are listed by their bare names, not by full paths.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"MAIN"});
}

TEST(TzqRegistry, DateTimesAreStoredAsDaysSince30December1899)
{
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot, true));
    reg.WriteDateTime("D", QDateTime(QDate(1900, 1, 1), QTime(6, 0)));
    const QByteArray bytes = reg.ReadBinaryData("D");
    // The size must be asserted first, because the memcpy below reads eight bytes whatever the
    // array holds.
    ASSERT_EQ(bytes.size(), 8);
    double days;
    memcpy(&days, bytes.constData(), 8);
    // 1 January 1900 is two days after 30 December 1899, and 06:00 is a quarter of a day: 2 + 0.25
    // = 2.25.
    EXPECT_DOUBLE_EQ(days, 2.25);
    EXPECT_DOUBLE_EQ(DateTimeToDouble(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
}

TEST(TzqRegistry, TheVersionStampDropsOldWindowLayoutsOnce)
{
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true));
    reg.WriteInteger("Width", 10);
    reg.CloseKey();

    // No version stamp has been written by this test yet, so this first call deletes the GUI key
    // and stores 80004.
    LoadOption();
    EXPECT_FALSE(reg.KeyExists(kRegRoot + "\\GUI"));
    ASSERT_TRUE(reg.OpenKey(kRegRoot, false));
    EXPECT_EQ(reg.GetInteger("Version", 0), 80004);
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true));
    reg.WriteInteger("Width", 10);
    reg.CloseKey();
    // The stamp now matches, so the layout written again above has to survive the second call.
    LoadOption();
    EXPECT_TRUE(reg.KeyExists(kRegRoot + "\\GUI\\MAIN"));
}

TEST(Passwords, AreKeptByTheSecretStoreAndNeverInTheSettingsFile)
{
    // Outer blanks and non-ASCII letters are included on purpose: trimming or a lossy conversion
    // would break the exact comparison below.
    const QString secret = " pä$$ wörd 密码 ";
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\EXPORT", true));
        reg.WritePassword("Pass", secret);
        reg.CloseKey();
    }
    zqtest::ReloadRegistry();
    const QString file = zqtest::RegistryFileText();
    EXPECT_FALSE(file.contains("密码"));
    EXPECT_TRUE(file.contains(kSecretMarker));

    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\EXPORT", false));
    EXPECT_EQ(reg.ReadPassword("Pass"), secret) << "round-trips exactly, blanks included";

    reg.WritePassword("Pass", "");
    EXPECT_EQ(reg.ReadPassword("Pass"), "");
}

TEST(Passwords, AreNotKeptWhenNoSecretServiceAnswers)
{
    auto store = std::make_unique<zq::MemorySecretStore>();
    store->available = false;
    zq::SecretStore::setInstance(std::move(store));
    int told = 0;
    static int* toldPtr;
    // The static pointer lets the lambda reach the local counter without a capture.
    toldPtr = &told;
    SecretStoreUnavailable = [] { ++*toldPtr; };

    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\EXPORT", true));
    reg.WritePassword("Pass", "tiger");
    reg.WritePassword("PlanPass", "lion");
    reg.WriteString("User", "scott");
    reg.CloseKey();
    // The hook is removed before told goes out of scope; a later call would otherwise write
    // through a dangling pointer.
    SecretStoreUnavailable = nullptr;

    // Zero is accepted too, because an earlier test in the same process may already have used up
    // the single notice.
    EXPECT_LE(told, 1) << "the user is told once per process";
    const QString file = zqtest::RegistryFileText();
    EXPECT_FALSE(file.contains("tiger"));
    EXPECT_FALSE(file.contains("lion"));
    EXPECT_TRUE(file.contains("scott")) << "everything else is stored as usual";
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\EXPORT", false));
    EXPECT_EQ(reg.ReadPassword("Pass"), "");
}

// A password none was kept for, saved still empty, asks nothing of the secret service: each
// question is a call over the session bus at every exit.
TEST(Passwords, AnEmptyPasswordThatWasNeverKeptAsksNothingOfTheSecretService)
{
    struct CountingStore : zq::MemorySecretStore {
        int removes = 0;
        void remove(const QString& key) override
        {
            ++removes;
            MemorySecretStore::remove(key);
        }
    };
    auto owned = std::make_unique<CountingStore>();
    // Ownership moves to SecretStore on the next line; this raw pointer stays usable until another
    // instance is set.
    CountingStore* store = owned.get();
    zq::SecretStore::setInstance(std::move(owned));

    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\IMPORT", true));
    reg.WriteString("Pass", "");
    EXPECT_EQ(reg.ReadPassword("Pass"), "");
    reg.WritePassword("Pass", "");
    EXPECT_EQ(store->removes, 0);

    // Typed and then cleared again, it is taken out of the store.
    reg.WritePassword("Pass", "tiger");
    EXPECT_EQ(reg.ReadPassword("Pass"), "tiger");
    reg.WritePassword("Pass", "");
    EXPECT_EQ(store->removes, 1);
    EXPECT_TRUE(store->secrets.empty());
    // The value still exists and is empty; had it been deleted, the "?" default would come back.
    EXPECT_EQ(reg.GetString("Pass", "?"), "");
    reg.CloseKey();
    zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>());
}

TEST(ScrambledPasswords, DecodeToThePasswordWithoutItsOuterBlanks)
{
    struct Case {
        QString password;
        // Passwords of 1 and 64 characters both give 132 characters of text, while 70 characters
        // give 144, so short lengths do not show.
        int length;
    } cases[] = {{"a", 132}, {QString(64, 'x'), 132}, {QString(70, 'y'), 144}, {"  tiger  ", 132}, {"口令", 132}};
    for (const Case& c : cases) {
        const QString text = EncodePassword(c.password);
        EXPECT_EQ(text.size(), c.length) << c.password.toStdString();
        EXPECT_EQ(DecodePassword(text), c.password.trimmed()) << c.password.toStdString();
    }
    EXPECT_NE(EncodePassword("tiger"), EncodePassword("tiger")) << "a new key each time";
    EXPECT_EQ(EncodePassword(""), "");
    EXPECT_EQ(DecodePassword(""), "");
    // Text that cannot be decoded gives an empty password instead of an exception.
    EXPECT_EQ(DecodePassword("not a scrambled text!"), "");
}

TEST(IsVistaOrLater, ComparesTheMajorVersion)
{
    const int saved = WindowsMajorVersion;
    WindowsMajorVersion = 5;
    EXPECT_FALSE(IsVistaOrLater(true));
    EXPECT_FALSE(IsVistaOrLater(false));
    WindowsMajorVersion = 6;
    EXPECT_TRUE(IsVistaOrLater(true));
    EXPECT_TRUE(IsVistaOrLater(false));
    WindowsMajorVersion = 10;
    EXPECT_TRUE(IsVistaOrLater(true));
    // With false, version 6 is accepted but 10 is not; with true, both are.
    EXPECT_FALSE(IsVistaOrLater(false));
    WindowsMajorVersion = saved;
}

TEST(TzqRegistry, AWriteThatFailsWhereNoCallerCanHearOfItReachesTheUserOnce)
{
    // The settings file's folder is a file: every write fails.
    QFile blocker(zqtest::TestDir() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray saved = qgetenv("ZQ_REGISTRY_FILE");
    qputenv("ZQ_REGISTRY_FILE", QFile::encodeName(blocker.fileName() + "/user.reg"));
    // The reset follows the change of the variable, so that the stores used from here on work with
    // the new path.
    zq::RegistryStore::resetAll();
    QStringList reported;
    zq::RegistryStore::setWriteFailureHandler([&](const QString& m) { reported << m; });

    {
        TzqRegistry reg; // closed by its destructor
        // Opening succeeds even here; the failure surfaces when the key is closed.
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\A", true));
        reg.WriteInteger("X", 1);
    }
    EXPECT_EQ(reported.size(), 1);
    try {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\B", true));
        // Declared after reg, so it is destroyed first, while reg is still alive. An exception
        // leaving its destructor during unwinding would end the process, hence the report through
        // the handler.
        TCloseKeyAtEnd closer(reg); // closes while another error unwinds
        reg.WriteInteger("Y", 2);
        throw std::runtime_error("another error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(reported.size(), 1) << "the same failure is not shown again";
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_TRUE(reported[0].contains(blocker.fileName()));

    // The handler holds a reference to reported, so it must be cleared before that list is
    // destroyed.
    zq::RegistryStore::setWriteFailureHandler(nullptr);
    zq::RegistryStore::resetAll();
    qputenv("ZQ_REGISTRY_FILE", saved);
}

} // namespace
