// The import of saved logons from earlier versions: which versions' logons are offered, and what
// the import writes into this version's saved logons (numbers, order, passwords).

#include "main/fconnection.h"

#include "main/flogon.h"
#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QAction>
#include <QKeyEvent>

namespace {

// The versions' keys hang below this path: kMaker + "ZQ8" is the key of one version, and its
// DATABASE subkey holds that version's logons. Version 7 is the exception here: its logons go
// below kVersion7Key, and kMaker + "ZQ7" counts as the sign of its installation.
const QString kMaker = "\\Software\\Halvreth\\";

// A saved logon below key + "\\DATABASE\\" + name; password as stored, no Mode value for a
// negative mode, no OS value when os is empty.
void Store(const QString& key, const QString& name, const QString& user, const QString& database,
           const QString& password, int mode = -1, const QString& os = {})
{
    // A failed ASSERT leaves just this helper, not the test that called it. The password goes
    // through WriteString, so the stored text is exactly what was passed, scrambled or not.
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + "\\DATABASE\\" + name, true));
    reg.WriteString("UserID", user);
    reg.WriteString("Database", database);
    reg.WriteString("Password", password);
    // Leaving a value out shows what the reader assumes without it: PM in ZQ12R is stored with
    // neither Mode nor OS and is expected back as mode 0 and OS 0.
    if (mode >= 0)
        reg.WriteInteger("Mode", mode);
    if (!os.isEmpty())
        reg.WriteString("OS", os);
    reg.CloseKey();
}

// Starts each test with eight earlier logons under six versions and two logons of this version.
// Seven of the eight can be offered, since the password of BAD can't be decoded.
class EarlierLogons : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        // EarlierVersionInstalled is shared by the whole program and the tests replace it. The old
        // function goes back in TearDown, so a lambda holding references to a test's locals is not
        // called after that test.
        probe = EarlierVersionInstalled;
        Store(kVersion7Key, "A", "SYSTEM", "V7DB", EncodePassword("manager"));
        Store(kVersion7Key, "B", "system", "V7DB", EncodePassword("x"));
        Store(kMaker + "ZQ8", "DB000", "SCOTT", "ORCL", EncodePassword("tiger"), 2);
        Store(kMaker + "ZQ9R", "DB000", "HR", "TEST", EncodePassword("hr"), 1, "-1");
        Store(kMaker + "ZQ10", "DB000", "OE", "TEST", EncodePassword("oe"));
        Store(kMaker + "ZQ11", "DB000", "SH", "DW", EncodePassword("sh"), 0, "-1");
        // This text did not come from EncodePassword, so the logon must be passed over without
        // ending the scan: PM from the version after it is still expected.
        Store(kMaker + "ZQ11", "DB001", "BAD", "DW", "not a scrambled password");
        Store(kMaker + "ZQ12R", "DB000", "PM", "ORCL", EncodePassword("pm"));
        // This version's own saved logons: DB001 was deleted.
        Store(kRegRoot, "DB000", "SCOTT", "ORCL", QString(), 0, "0");
        // The free number between DB000 and DB002 is what the import has to fill first.
        Store(kRegRoot, "DB002", "HR", "ORCL", QString(), 0, "0");
        TzqRegistry reg;
        reg.OpenKey(kMaker + "ZQ7", true); // version 7 counts as installed
        reg.OpenKey(kRegRoot + "\\DATABASE", true);
        // The stored order puts HR@ORCL before SCOTT@ORCL, against the order of the key names.
        // DB009 has no key and drops out when the import writes the order again.
        reg.WriteString("Sort", "DB002\r\nDB000\r\nDB009\r\n"); // DB009 is gone
        reg.CloseKey();
    }
    void TearDown() override { EarlierVersionInstalled = probe; }

    // Puts a logon into one line, such as "ZQ8 SCOTT@ORCL tiger 2 0", so that one comparison
    // covers order, values and number of logons.
    static QStringList Describe(const QList<TEarlierLogon>& logons)
    {
        QStringList out;
        for (const TEarlierLogon& l : logons)
            out << QString("%1 %2@%3 %4 %5 %6").arg(l.Version, l.UserID, l.Database, l.Password).arg(l.Mode).arg(l.OS);
        return out;
    }

    std::function<bool(const QString&)> probe;
};

TEST_F(EarlierLogons, TheInstalledVersionsAreScannedInOrderWithoutThisVersionsOwnKey)
{
    // SYSTEM and system are both stored without a mode and come back as 1 and 0, so that rule
    // looks at letter case. The OS value "-1" is stored for HR and for SH, yet it counts just for
    // SH, whose version is 11.
    EXPECT_EQ(Describe(FindEarlierLogons()),
              QStringList({"ZQ7 SYSTEM@V7DB manager 1 0", "ZQ7 system@V7DB x 0 0", "ZQ8 SCOTT@ORCL tiger 2 0",
                           "ZQ9R HR@TEST hr 1 0", "ZQ10 OE@TEST oe 0 0", "ZQ11 SH@DW sh 0 -1", "ZQ12R PM@ORCL pm 0 0"}))
        << "version 7's SYSTEM logs on as SYSDBA; the OS flag is read from version 11 on; an unreadable password "
           "skips its logon";

    // A version whose installation is gone is not offered, though its logons are still there.
    QStringList asked;
    EarlierVersionInstalled = [&](const QString& word) {
        asked << word;
        return word == "ZQ10";
    };
    EXPECT_EQ(Describe(FindEarlierLogons()), QStringList({"ZQ10 OE@TEST oe 0 0"}));
    // The words asked show the scan order and that both forms of a version, with and without R,
    // are tried up to ZQ11R. ZQ12 is not asked for.
    EXPECT_EQ(asked, QStringList({"ZQ7", "ZQ8", "ZQ8R", "ZQ9", "ZQ9R", "ZQ10", "ZQ10R", "ZQ11", "ZQ11R", "ZQ12R"}));
}

TEST_F(EarlierLogons, TheLogonDialogImportsTheSelectedLogonsWithTheLowestFreeNumbers)
{
    DialogResponder r;
    QStringList shown, listed, columns;
    bool passwordShown = false;
    // Answers are used in the order in which dialogs open. The import dialog and its closing
    // message run inside the trigger() below, so the rows read after it already include the
    // imported logons.
    r.AnswerWith([&](QDialog& d) {
        auto& logon = static_cast<TfrmLogon&>(d);
        logon.actImport->trigger();
        for (int i = 0; i < logon.lstUserID->Count(); ++i)
            listed << logon.lstUserID->Item(i).Caption + "@" + logon.lstUserID->Item(i).SubItems.value(0);
        d.reject();
    });
    r.AnswerWith([&](QDialog& d) {
        auto& c = static_cast<TfrmConnection&>(d);
        EXPECT_EQ(c.windowTitle(), "导入连接目标列表");
        for (int i = 0; i < c.lstUserID->ColumnCount(); ++i)
            columns << c.lstUserID->Column(i).Caption;
        for (int i = 0; i < c.lstUserID->Count(); ++i) {
            shown << c.lstUserID->Item(i).Caption;
            for (const QString& s : c.lstUserID->Item(i).SubItems)
                passwordShown = passwordShown || s == "tiger" || s == "manager";
        }
        EXPECT_FALSE(c.actImport->isEnabled()) << "nothing selected yet";
        // All but the second version 7 logon.
        for (int i : {0, 2, 3, 4, 5, 6})
            c.lstUserID->SetSelected(i, true);
        // Six of the seven rows are selected. Row 2 is SCOTT@ORCL, which is saved already, so five
        // new logons result.
        EXPECT_TRUE(c.actImport->isEnabled());
        c.actImport->trigger();
    });
    r.Answer(IDOK);
    TfrmLogon::ShowWindow(QString(), QString(), QString(), 0, false, false);

    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(2).text, "连接信息已经导入。");
    EXPECT_EQ(columns, QStringList({"版本", "用户ID", "数据库"}));
    EXPECT_EQ(shown, QStringList({"ZQ7", "ZQ7", "ZQ8", "ZQ9R", "ZQ10", "ZQ11", "ZQ12R"}));
    EXPECT_FALSE(passwordShown) << "no password in a column";
    // SCOTT@ORCL was there already; the others go after the saved logons, in list order.
    EXPECT_EQ(listed, QStringList({"HR@ORCL", "SCOTT@ORCL", "SYSTEM@V7DB", "HR@TEST", "OE@TEST", "SH@DW", "PM@ORCL"}));

    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\DATABASE", false));
    // DB000 and DB002 are in use, so the five new logons take DB001, DB003, DB004, DB005 and
    // DB006: SYSTEM, HR, OE, SH and PM in that order.
    EXPECT_EQ(reg.GetString("Sort", ""), "DB002\r\nDB000\r\nDB001\r\nDB003\r\nDB004\r\nDB005\r\nDB006\r\n");
    EXPECT_EQ(reg.GetKeyNames().size(), 7);
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\DATABASE\\DB003", false));
    EXPECT_EQ(reg.GetString("UserID", ""), "HR");
    EXPECT_EQ(reg.GetString("Database", ""), "TEST");
    EXPECT_EQ(reg.GetInteger("Mode", -1), 1);
    EXPECT_EQ(reg.GetString("OS", ""), "0");
    // The registry holds a marker in place of the password; ReadPassword follows it to the secret
    // store, which is why the two reads differ.
    EXPECT_EQ(reg.GetString("Password", ""), kSecretMarker) << "the password is in the secret store";
    EXPECT_EQ(reg.ReadPassword("Password"), "hr");
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\DATABASE\\DB001", false));
    EXPECT_EQ(reg.GetString("UserID", ""), "SYSTEM");
    EXPECT_EQ(reg.GetInteger("Mode", -1), 1);
    EXPECT_EQ(reg.ReadPassword("Password"), "manager");
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\DATABASE\\DB005", false));
    EXPECT_EQ(reg.GetString("OS", ""), "-1");
    EXPECT_FALSE(zqtest::RegistryFileText().contains("manager")) << "no password in the clear";
}

TEST_F(EarlierLogons, NothingFoundSaysSoAndOpensNothing)
{
    // With no version installed the stored logons don't count. ShowWindow leaves by EAbort after
    // its message, so the caller's list must still be empty.
    EarlierVersionInstalled = [](const QString&) { return false; };
    DialogResponder r;
    r.Answer(IDOK);
    TzqListView list;
    EXPECT_THROW(TfrmConnection::ShowWindow(&list), EAbort);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "没有找到可能的连接信息。");
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(EarlierLogons, NumbersNamedInTheStoredOrderAreTakenEvenWithoutTheirKeys)
{
    EarlierVersionInstalled = [](const QString& word) { return word == "ZQ12R"; };
    TzqRegistry reg;
    reg.OpenKey(kRegRoot + "\\DATABASE", true);
    // DB001 has no key here either, but the order names it, so it counts as taken and the import
    // goes on to DB003. In the test above DB001 was in neither place and was used.
    reg.WriteString("Sort", "DB000\r\nDB001\r\nDB002\r\n"); // DB001 is gone
    reg.CloseKey();
    TzqListView list;
    // The list is the caller's own and holds one row; the import appends to it, so PM lands at
    // index 1.
    list.AddItem("SCOTT", {"ORCL"});
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& c = static_cast<TfrmConnection&>(d);
        // ZQ12R is the one version installed, so selecting everything selects the single logon PM.
        QTest::keyClick(c.lstUserID, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(c.lstUserID->SelCount(), 1) << "Ctrl+A selects every logon";
        c.actImport->trigger();
    });
    r.Answer(IDOK);
    EXPECT_TRUE(TfrmConnection::ShowWindow(&list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1).Caption, "PM");
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\DATABASE", false));
    EXPECT_EQ(reg.GetString("Sort", ""), "DB000\r\nDB001\r\nDB002\r\nDB003\r\n");
    EXPECT_TRUE(reg.KeyExists("DB003"));
    EXPECT_FALSE(reg.KeyExists("DB001"));

    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\CONNECTION", false)) << "the layout is kept";
    EXPECT_EQ(reg.GetInteger("Col0", 0), 90);
    EXPECT_EQ(reg.GetInteger("Col1", 0), 120);
    EXPECT_GT(reg.GetInteger("Width", 0), 0);
    reg.CloseKey();

    // Leaving the dialog imports nothing.
    r.AnswerWith([](QDialog& d) { d.reject(); });
    // The dialog opens again although PM@ORCL is now in the list; leaving it returns false and
    // adds no row.
    EXPECT_FALSE(TfrmConnection::ShowWindow(&list));
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
