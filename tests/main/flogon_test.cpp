/*
 * Drives the logon dialog as a user would, against a scripted server, and checks what it offers,
 * what it sends and what stays saved. A test stores logons with Save and WriteSort, queues an
 * answer for each dialog or message it expects, and then calls ShowWindow. The queue has to be
 * filled first, because ShowWindow returns when its dialogs have closed. After that the test reads
 * the registry, the secret store and the server's list of logons. The settings file and the server
 * are shared by the steps of a test, so later steps build on what earlier ones saved.
 */
#include "main/flogon.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqreg.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "objects/fobject.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/sharedlock.h"
#include "support/lockholder.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/settingswrites.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The key itself holds the last logon (UserID, Database, OS) and the order of the list (Sort). The
// saved logons are its subkeys, named DB000, DB001 and so on.
const QString kDatabase = kRegRoot + "\\DATABASE";

// The tests fill this by position, and trailing fields may be left out: {"DB000", "scott", "ORCL",
// "a"} means mode 0 and no OS authentication.
struct SavedLogon {
    QString key, user, database, password;
    // The index in the dialog's mode box: 0 is a normal logon, 1 SYSDBA, 2 SYSOPER.
    int mode = 0;
    // "-1" stands for OS authentication switched on, "0" for off; it is stored as text.
    QString os = "0";
};

class LogonDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // Writes an entry in the form the program itself reads. WritePassword is used instead of
    // WriteString, so the password goes where ReadPassword and the dialog look for it.
    static void Save(const SavedLogon& s)
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabase + "\\" + s.key, true));
        reg.WriteString("UserID", s.user);
        reg.WriteString("Database", s.database);
        reg.WritePassword("Password", s.password);
        reg.WriteInteger("Mode", s.mode);
        reg.WriteString("OS", s.os);
    }
    // Takes key names, each followed by CR LF, in the order in which the list is to show them.
    static void WriteSort(const QString& sort)
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabase, true));
        reg.WriteString("Sort", sort);
    }
    // The two markers keep a missing value and a missing key apart from each other and from a
    // value that is there but empty, which some tests expect.
    static QString Value(const QString& key, const QString& name)
    {
        TzqRegistry reg;
        return reg.OpenKey(key, false) ? reg.GetString(name, "<missing>") : "<no key>";
    }
    static QString SavedPassword(const QString& key)
    {
        TzqRegistry reg;
        return reg.OpenKey(key, false) ? reg.ReadPassword("Password") : "<no key>";
    }
    static QStringList SavedKeys()
    {
        TzqRegistry reg;
        return reg.OpenKey(kDatabase, false) ? reg.GetKeyNames() : QStringList();
    }
    // Gives the rows as "user@database" in list order, so one comparison checks both order and
    // content.
    static QStringList Rows(const TfrmLogon& d)
    {
        QStringList rows;
        for (int i = 0; i < d.lstUserID->Count(); ++i)
            rows << d.lstUserID->Item(i).Caption + "@" + d.lstUserID->Item(i).SubItems.value(0);
        return rows;
    }
    // Types a logon into the dialog as a user would.
    static void Type(TfrmLogon& d, const QString& user, const QString& password, const QString& database)
    {
        // Each field is emptied first, because the dialog may have filled it with the last logon.
        // Real key presses are used so that the handling of typed text runs, such as the change of
        // the database to upper case.
        d.txtUserID->clear();
        QTest::keyClicks(d.txtUserID, user);
        d.txtPassword->clear();
        QTest::keyClicks(d.txtPassword, password);
        d.cmbDatabase->clearEditText();
        QTest::keyClicks(d.cmbDatabase, database);
    }

    // Declared before main and so destroyed after it: the main window can still reach the server
    // while it closes its connections.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};

// The cast is unchecked. It holds because the answers are queued in the order in which the dialogs
// come up; an answer that met a message box instead would read a wrong object.
TfrmLogon& AsLogon(QDialog& d)
{
    return static_cast<TfrmLogon&>(d);
}

TEST_F(LogonDialog, ALogonThroughTheDialogOpensAConnectionAndKeepsTheLogon)
{
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        EXPECT_EQ(d.windowTitle(), "登录");
        EXPECT_EQ(d.cmbMode->count(), 3);
        EXPECT_EQ(d.cmbMode->itemText(2), "SYSOPER");
        EXPECT_FALSE(d.chkSave->isChecked());
        Type(d, "scott", "tiger", "orcl");
        EXPECT_EQ(d.cmbDatabase->currentText(), "ORCL") << "the database is typed in upper case";
        d.chkSave->setChecked(true);
        d.btnOk->click();
    });
    // With empty arguments and nothing saved the dialog starts blank; it returns true once the
    // logon has succeeded.
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));

    ASSERT_NE(main->CurrentForm(), nullptr);
    EXPECT_EQ(main->cmbDBName->currentText(), "SCOTT @ ORCL");
    EXPECT_EQ(server.Logons().at(0).password, "tiger");
    // The last logon is kept in the DATABASE key as well as in the numbered entry. The user stays
    // as typed, while the connection's caption shows it in upper case.
    EXPECT_EQ(Value(kDatabase, "UserID"), "scott");
    EXPECT_EQ(Value(kDatabase, "Database"), "ORCL");
    EXPECT_EQ(Value(kDatabase, "OS"), "0");
    // The order value has been written but is empty: a new logon is not entered in it here and is
    // found by its key.
    EXPECT_EQ(Value(kDatabase, "Sort"), "");
    EXPECT_EQ(SavedKeys(), QStringList({"DB000"}));
    EXPECT_EQ(Value(kDatabase + "\\DB000", "UserID"), "scott");
    EXPECT_EQ(Value(kDatabase + "\\DB000", "Database"), "ORCL");
    EXPECT_EQ(Value(kDatabase + "\\DB000", "OS"), "0");
    EXPECT_EQ(SavedPassword(kDatabase + "\\DB000"), "tiger");
    EXPECT_FALSE(zqtest::RegistryFileText().contains("tiger")) << "the password stays out of the settings file";
    EXPECT_NE(Value(kRegRoot + "\\GUI\\LOGON", "Width"), "<no key>");
}

TEST_F(LogonDialog, ALogonSavedWhileAnotherRunningCopySavedOneKeepsBoth)
{
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        // Meanwhile another copy of the program saves its first logon into the same file.
        zq::RegistryStore other(zqtest::TestDir() + "/user.reg", false);
        // A second store on the same file plays the other copy. It writes DB000 while the dialog
        // is open, after this program has read its settings, so the number has to be chosen from
        // what is in the file at the time of saving.
        other.setValue(kDatabase + "\\DB000", "UserID", zq::RegValue::fromString("hr"));
        other.setValue(kDatabase + "\\DB000", "Database", zq::RegValue::fromString("TEST"));
        other.flush();

        TfrmLogon& d = AsLogon(dialog);
        Type(d, "scott", "tiger", "orcl");
        d.chkSave->setChecked(true);
        d.btnOk->click();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // The program's view is dropped and read from the file again, so the checks below see what
    // both copies left there and not just what this one remembers.
    zqtest::ReloadRegistry();
    EXPECT_EQ(SavedKeys(), QStringList({"DB000", "DB001"}));
    EXPECT_EQ(Value(kDatabase + "\\DB000", "UserID"), "hr");
    EXPECT_EQ(Value(kDatabase + "\\DB001", "UserID"), "scott");
}

TEST_F(LogonDialog, TheNextOpeningOffersTheLastLogonWithItsSavedPasswordHiddenFromTheList)
{
    Save({"DB000", "scott", "ORCL", "tiger", 2, "0"});
    {
        // The last logon is stored in another letter case than the saved entry and without a mode.
        // Password and SYSOPER can thus only come from the entry that matches it.
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabase, true));
        reg.WriteString("UserID", "SCOTT");
        reg.WriteString("Database", "orcl");
    }
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        EXPECT_EQ(d.txtUserID->text(), "SCOTT");
        EXPECT_EQ(d.txtPassword->text(), "tiger") << "the saved logon matches ignoring case";
        EXPECT_EQ(d.cmbMode->currentText(), "SYSOPER");
        EXPECT_EQ(d.lstUserID->ColumnCount(), 2);
        EXPECT_EQ(d.lstUserID->Column(0).Caption, "用户ID");
        EXPECT_EQ(d.lstUserID->Column(0).Width, 120);
        EXPECT_EQ(d.lstUserID->Column(1).Caption, "数据库");
        EXPECT_TRUE(d.lstUserID->ReadOnly());
        EXPECT_EQ(Rows(d), QStringList({"scott@ORCL"}));
        // The model is read directly, so a column that the list does not show would be caught too.
        const QAbstractItemModel* shown = d.lstUserID->model();
        for (int column = 0; column < shown->columnCount(); ++column)
            EXPECT_NE(shown->index(0, column).data().toString(), "tiger") << "no column shows the password";
        for (QWidget* w : d.findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_FALSE(label->text().contains("tiger"));
            }
        }
        EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
        d.btnCancel->click();
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // Cancelling leaves the main window without a connection, even though a complete logon was
    // offered.
    EXPECT_EQ(main->cmbDBName->count(), 0);
}

TEST_F(LogonDialog, TheCommandLineLogsOnWithoutTheDialogAndItsGivenValuesStand)
{
    Save({"DB000", "scott", "ORCL", "saved", 2, "0"});
    // In the first case the given password and mode win over the saved ones. In the second the
    // empty password is filled from the saved entry, but the saved mode 2 is not taken: mode 0
    // logs on without an AS clause.
    const struct {
        QString password;
        int mode;
        QString sent;
        QString connect;
    } cases[] = {
        {"given", 1, "given", "CONNECT SCOTT@ORCL AS SYSDBA"},
        {"", 0, "saved", "CONNECT SCOTT@ORCL"},
    };
    for (const auto& c : cases) {
        server.ClearJournal();
        // Counting from the size before the call shows that each case makes exactly one logon,
        // with no first try under another password.
        const auto before = server.Logons().size();
        // The arguments begin with database, user, password and mode. The final true makes the
        // call log on with them at once; the dialog would come up just after a failure.
        EXPECT_TRUE(TfrmLogon::ShowWindow("ORCL", "scott", c.password, c.mode, false, true));
        ASSERT_EQ(server.Logons().size(), before + 1);
        EXPECT_EQ(server.Logons().back().password, c.sent) << c.password.toStdString();
        EXPECT_EQ(server.Journal().first(), c.connect);
    }
    EXPECT_EQ(SavedPassword(kDatabase + "\\DB000"), "saved") << "a logon without chkSave keeps the saved entry";
}

// A short session as a user has it: the start's logon dialog with the logon kept, one SQL
// window, and the close. Every step of it is in the file afterwards, written at most twice.
TEST_F(LogonDialog, AShortSessionWritesTheSettingsFileAtMostTwice)
{
    // The window made by SetUp goes first and the registry is read afresh, so the start below is a
    // real one and the writes of SetUp are not counted.
    main.reset();
    zqtest::ReloadRegistry();
    zqtest::AnswerEmptyObjectLists(server);
    // The start as the program makes it: the logon dialog at the first paint.
    const std::optional<TCommandLine> saved = StartCommandLine;
    // A failed ASSERT returns from the test at once; the guard still puts back the two globals,
    // which would otherwise bring up a logon dialog in later tests.
    const auto restore = qScopeGuard([&] {
        StartCommandLine = saved;
        FirstLogon = nullptr;
    });
    StartCommandLine = TCommandLine{};
    FirstLogon = TfrmLogon::FirstLogon;
    zqtest::SettingsFileWrites writes;

    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        Type(d, "scott", "tiger", "orcl");
        d.chkSave->setChecked(true);
        d.btnOk->click();
    });
    main = std::make_unique<TfrmMain>();
    main->show();
    // The dialog runs from the first paint and not from show(), so the test has to wait until a
    // connection is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->CurrentForm() != nullptr; }, zqtest::kWaitMs));
    // The count is taken here to tell the writes of start and logon from those of the SQL window
    // and the close.
    const int afterLogon = writes.Count();
    main->Action("actViewSQL")->trigger();
    ASSERT_NE(main->mdiArea->activeSubWindow(), nullptr);
    // Lets work queued by the opening of the SQL window run, so that a write it causes falls into
    // the count.
    QTest::qWait(20);
    ASSERT_TRUE(main->close());
    main.reset();
    // Windows deleted later are finished here, before the writes are counted and the file is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // At most one write may come from the logon and at most two from the session, so settings must
    // be gathered and written together. The checks below show that nothing is lost by this.
    EXPECT_LE(afterLogon, 1) << "the start and its logon";
    EXPECT_LE(writes.Count(), 2) << "the whole session";
    const QString file = zqtest::RegistryFileText();
    EXPECT_TRUE(file.contains("DB000")) << "the logon kept";
    EXPECT_TRUE(file.contains("EXECSQL")) << "the SQL window's settings";
    EXPECT_TRUE(file.contains("MAIN")) << "the main window's layout";
}

TEST_F(LogonDialog, TheFirstLogonFollowsTheCommandLine)
{
    // The argument reads as user/password@database, so this is user hr with password hr on TEST;
    // the second argument sets the mode.
    TCommandLine c = ParseCommandLine({"/U=hr/hr@TEST", "/SYSOPER"});
    TfrmLogon::FirstLogon(c);
    EXPECT_EQ(main->cmbDBName->currentText(), "HR @ TEST");
    EXPECT_EQ(server.Journal().first(), "CONNECT HR@TEST AS SYSOPER");

    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        EXPECT_EQ(AsLogon(dialog).txtUserID->text(), "hr") << "the last logon";
        dialog.reject();
    });
    // Without arguments the same entry point opens the dialog. It offers hr, so a logon from the
    // command line is remembered as the last one as well.
    TfrmLogon::FirstLogon(ParseCommandLine({}));
}

TEST_F(LogonDialog, AFailedLogonShowsTheErrorAndReopensWithTheEnteredValues)
{
    // The refusal brings three dialogs in a row: the logon, the error message and the logon again.
    // That is why the error is number 1 below.
    server.FailLogon(1017, "invalid username/password; logon denied");
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
         TfrmLogon& d = AsLogon(dialog);
         Type(d, "scott", "wrong", "ORCL");
         d.cmbMode->setCurrentIndex(2);
         d.chkSave->setChecked(true);
         d.btnOk->click();
     })
        .Answer(IDOK)
        .AnswerWith([](QDialog& dialog) {
            TfrmLogon& d = AsLogon(dialog);
            EXPECT_EQ(d.txtUserID->text(), "scott");
            EXPECT_EQ(d.txtPassword->text(), "wrong");
            EXPECT_EQ(d.cmbDatabase->currentText(), "ORCL");
            EXPECT_EQ(d.cmbMode->currentIndex(), 2);
            d.btnCancel->click();
        });
    EXPECT_FALSE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    EXPECT_EQ(r.Asked(1).text, "ORA-01017: invalid username/password; logon denied");
    // The mask takes the icon out of the message box flags; the low four bits hold the buttons and
    // would upset a plain comparison.
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONERROR);
    // The box for saving was ticked, so this shows that saving waits for the logon to succeed.
    EXPECT_TRUE(SavedKeys().isEmpty()) << "a failed logon keeps nothing";
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

TEST_F(LogonDialog, AFailedCommandLineLogonOpensTheDialogWithItsValues)
{
    Save({"DB000", "scott", "ORCL", "saved", 0, "0"});
    server.FailLogon(12154, "TNS:could not resolve the connect identifier specified");
    DialogResponder r;
    // The order is the reverse of the test above: the logon is tried before a dialog is shown, so
    // the error message comes first.
    r.Answer(IDOK).AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        // An entry for the same user and database is saved, and opening the dialog would normally
        // fill in its password. After a failed try the values from the command line must stand
        // instead.
        EXPECT_EQ(d.txtPassword->text(), "given") << "the saved password does not replace the given one";
        EXPECT_EQ(d.cmbMode->currentIndex(), 1);
        dialog.reject();
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow("ORCL", "scott", "given", 1, false, true));
}

TEST_F(LogonDialog, InputChecksKeepTheDialogOpen)
{
    DialogResponder r;
    // The two messages come up while this first answer is still running, so they take the two IDOK
    // answers queued behind it: first the missing database, then the missing user.
    r.AnswerWith([](QDialog& dialog) {
         TfrmLogon& d = AsLogon(dialog);
         Type(d, "scott", "", "");
         EXPECT_FALSE(d.btnOk->isEnabled()) << "a user without password";
         Type(d, "scott", "tiger", "");
         EXPECT_TRUE(d.btnOk->isEnabled());
         d.btnOk->click(); // no database
         EXPECT_TRUE(d.isVisible());
         // Ticking clears both fields but remembers them; the check after unticking expects scott
         // and tiger, not empty fields.
         d.chkOS->setChecked(true);
         EXPECT_TRUE(d.btnOk->isEnabled()) << "OS authentication needs no user";
         EXPECT_FALSE(d.txtUserID->isEnabled());
         EXPECT_EQ(d.txtUserID->text(), "");
         EXPECT_EQ(d.txtPassword->text(), "");
         d.chkOS->setChecked(false);
         EXPECT_EQ(d.txtUserID->text(), "scott") << "unticking brings the typed logon back";
         EXPECT_EQ(d.txtPassword->text(), "tiger");
         d.txtUserID->clear();
         d.txtPassword->clear();
         // A password without a user leaves OK to be refused by the message, unlike a user without
         // a password, which disables the button.
         QTest::keyClicks(d.txtPassword, "x");
         QTest::keyClicks(d.cmbDatabase->lineEdit(), "ORCL");
         // Enter in the list is the list's OK: here with an empty user.
         QTest::keyClick(d.lstUserID, Qt::Key_Return);
         EXPECT_TRUE(d.isVisible());
         d.btnCancel->click();
     })
        .Answer(IDOK)
        .Answer(IDOK);
    EXPECT_FALSE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    EXPECT_EQ(r.Asked(1).text, "请输入数据库。");
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(r.Asked(2).text, "请输入用户名。");
}

// A saved logon whose password is not kept waits for it; one whose password is kept logs on.
TEST_F(LogonDialog, ADoubleClickOnASavedLogonLogsOnOnlyWithItsPassword)
{
    // An empty password stands for a logon that was saved without one.
    Save({"DB000", "hr", "ORCL", "", 0, "0"});
    Save({"DB001", "scott", "ORCL", "tiger", 0, "0"});
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        ASSERT_EQ(Rows(d), QStringList({"hr@ORCL", "scott@ORCL"}));
        // Sends a click and then a double click at the middle of the row, as a real mouse does:
        // the first selects the row and loads its values, the second asks for the logon.
        auto doubleClick = [&](int row) {
            const QPoint at = d.lstUserID->visualRect(d.lstUserID->model()->index(row, 0)).center();
            QTest::mouseClick(d.lstUserID->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d.lstUserID->viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(0);
        EXPECT_TRUE(d.isVisible()) << "no logon without the password";
        EXPECT_EQ(d.txtUserID->text(), "hr");
        EXPECT_EQ(d.cmbDatabase->currentText(), "ORCL");
        // The focus shows what the user is expected to do next: the fields are filled and the
        // password is missing.
        EXPECT_EQ(d.focusWidget(), d.txtPassword);
        // The focus goes back to the list first; otherwise the next focus check would pass without
        // Enter having done anything.
        d.lstUserID->setFocus();
        QTest::keyClick(d.lstUserID, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter in the list alike";
        EXPECT_EQ(d.focusWidget(), d.txtPassword);

        doubleClick(1);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // A single logon in total shows that neither the double click nor Enter on hr reached the
    // server.
    ASSERT_EQ(server.Logons().size(), 1u);
    EXPECT_EQ(server.Logons().at(0).user, "scott");
}

TEST_F(LogonDialog, OperatingSystemAuthenticationLogsOnWithoutUserAndIsKept)
{
    // The server is told which name it reports, because the client sends none. The caption OPS$JOE
    // must come from the server's answer.
    server.SetUser("OPS$JOE");
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        Type(d, "scott", "tiger", "ORCL");
        d.chkOS->setChecked(true);
        d.chkSave->setChecked(true);
        d.btnOk->click();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // scott was typed before the box was ticked, but neither the logon nor the saved entry may
    // carry it.
    EXPECT_EQ(server.Logons().at(0).user, "");
    EXPECT_EQ(main->cmbDBName->currentText(), "OPS$JOE @ ORCL");
    EXPECT_EQ(Value(kDatabase, "OS"), "-1");
    EXPECT_EQ(Value(kDatabase + "\\DB000", "OS"), "-1");
    EXPECT_EQ(Value(kDatabase + "\\DB000", "UserID"), "");
}

TEST_F(LogonDialog, SavedLogonsFollowTheStoredOrderAndNewOnesComeLast)
{
    Save({"DB000", "scott", "ORCL", "a"});
    Save({"DB001", "hr", "TEST", "b"});
    Save({"DB002", "sys", "PROD", "c", 1});
    // DB009 has no key and is passed over, and DB001 is not named. The list is therefore DB002,
    // DB000 and then DB001: sys, scott, hr.
    WriteSort("DB002\r\nDB009\r\nDB000\r\n");
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        EXPECT_EQ(Rows(d), QStringList({"sys@PROD", "scott@ORCL", "hr@TEST"}));
        EXPECT_FALSE(d.actUp->isEnabled());
        // Selecting a row loads its user, password and mode into the fields, so the test can read
        // the entry from there.
        d.lstUserID->SetItemIndex(2);
        EXPECT_EQ(d.txtUserID->text(), "hr");
        EXPECT_EQ(d.txtPassword->text(), "b");
        EXPECT_FALSE(d.actDown->isEnabled());
        // hr changes places with scott and stays selected, since moving down is possible again
        // right after.
        d.actUp->trigger();
        EXPECT_EQ(Rows(d), QStringList({"sys@PROD", "hr@TEST", "scott@ORCL"}));
        EXPECT_TRUE(d.actDown->isEnabled());
        d.lstUserID->SetItemIndex(0);
        EXPECT_EQ(d.cmbMode->currentIndex(), 1);
        d.btnOk->click();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // The new order is written although no box for saving was ticked, and DB009 is gone from it.
    EXPECT_EQ(Value(kDatabase, "Sort"), "DB002\r\nDB001\r\nDB000\r\n");
}

TEST_F(LogonDialog, DeletingASavedLogonIsImmediateAndFreesItsNumber)
{
    Save({"DB000", "scott", "ORCL", "a"});
    Save({"DB001", "hr", "TEST", "b"});
    Save({"DB002", "sys", "PROD", "c"});
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
         TfrmLogon& d = AsLogon(dialog);
         d.lstUserID->SetItemIndex(1);
         d.lstUserID->setFocus();
         QTest::keyClick(d.lstUserID, Qt::Key_Delete);
         EXPECT_EQ(Rows(d), QStringList({"scott@ORCL", "sys@PROD"}));
         // Read while the dialog is still open and before Cancel, so the deletion does not wait
         // for OK and Cancel does not undo it.
         EXPECT_EQ(SavedKeys(), QStringList({"DB000", "DB002"}));
         d.btnCancel->click();
     })
        .AnswerWith([](QDialog& dialog) {
            TfrmLogon& d = AsLogon(dialog);
            Type(d, "system", "manager", "ORCL");
            d.chkSave->setChecked(true);
            d.btnOk->click();
        });
    EXPECT_FALSE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // The secret store is asked by the full path of the value. The key is already gone from the
    // registry, so a password left behind would not be noticed there.
    EXPECT_FALSE(zq::SecretStore::instance().read(kDatabase + "\\DB001\\Password").has_value())
        << "the deleted logon's password leaves the secret store";
    EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    // DB000 and DB002 are in use, so the new logon gets the number that was freed.
    EXPECT_EQ(Value(kDatabase + "\\DB001", "UserID"), "system");
}

// A saved logon deleted in the dialog, kept by a close beside another machine's lock of the
// settings, deletes at the next start only what this copy had read under it: what another copy set
// there after the close stays, and so do the other saved logons.
TEST_F(LogonDialog, ADeletionKeptAtTheCloseLeavesWhatAnotherCopySetAfterIt)
{
    Save({"DB000", "scott", "ORCL", "a"});
    Save({"DB001", "hr", "TEST", "b"});
    const QString path = zqtest::TestDir() + "/user.reg";
    // Opened before the deletion, so this copy still knows hr under DB001 and has no part in the
    // deletion.
    zq::RegistryStore other(path, false); // another copy, running since before
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        d.lstUserID->SetItemIndex(1);
        d.lstUserID->setFocus();
        QTest::keyClick(d.lstUserID, Qt::Key_Delete);
        EXPECT_EQ(Rows(d), QStringList({"scott@ORCL"}));
        d.btnCancel->click();
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
    {
        // While the holder has the lock, the close can't write the deletion into the settings file
        // and has to keep it for later.
        zqtest::LockHolder remote(path + ".lock", zqtest::LockHolder::OtherMachine);
        ASSERT_TRUE(main->close());
        zq::RegistryStore::resetAll(); // the program's last writes, while the holder still holds
        // The lock is released after both the close and the last writes; released earlier, the
        // deletion could reach the file at once and nothing would be kept.
        remote.LetGo();
    }
    zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
    // These values are set after the close. Database was there before with another content and
    // Mode held 0, so the kept deletion must tell a changed value from the one it had read.
    other.setValue(kDatabase + "\\DB001", "Database", zq::RegValue::fromString("TEST2"));
    other.setValue(kDatabase + "\\DB001", "Mode", zq::RegValue::fromInteger(2));
    other.flush();
    // Plays the next start: what the close kept is applied to the file as the other copy has left
    // it.
    zqtest::ReloadRegistry(); // the next start writes what the close kept
    zq::RegistryStore::flushAll();
    const zq::RegistryStore written(path, true);
    // UserID, Password and OS were read before the deletion and not written since, so they go.
    // Deleting the whole key would also take the two new values.
    EXPECT_EQ(written.valueNames(kDatabase + "\\DB001"), QStringList({"Database", "Mode"}));
    EXPECT_EQ(written.value(kDatabase + "\\DB001", "Database"), zq::RegValue::fromString("TEST2"));
    EXPECT_EQ(written.value(kDatabase + "\\DB000", "UserID"), zq::RegValue::fromString("scott"));
    // Once applied, the kept changes must not stay on disk, or a later start could apply them
    // again.
    EXPECT_TRUE(QDir(zqtest::TestDir()).entryList({"user.reg.kept-*"}, QDir::Files).isEmpty());
}

TEST_F(LogonDialog, SavingUpdatesTheSameUserAndAddsAUserOfAnotherCase)
{
    Save({"DB000", "scott", "ORCL", "old", 0});
    // The cases run one after the other on the same settings. scott finds DB000 and updates it;
    // SCOTT is another user to the saving and gets DB001, although the offering of a password
    // ignores case.
    const struct {
        QString user;
        int mode;
        QStringList keys;
    } cases[] = {
        {"scott", 2, {"DB000"}},
        {"SCOTT", 0, {"DB000", "DB001"}},
    };
    for (const auto& c : cases) {
        DialogResponder r;
        r.AnswerWith([&](QDialog& dialog) {
            TfrmLogon& d = AsLogon(dialog);
            Type(d, c.user, "new", "orcl");
            d.cmbMode->setCurrentIndex(c.mode);
            d.chkSave->setChecked(true);
            d.btnOk->click();
        });
        EXPECT_TRUE(TfrmLogon::ShowWindow("", "", "", 0, false, false));
        EXPECT_EQ(SavedKeys(), c.keys) << c.user.toStdString();
    }
    EXPECT_EQ(SavedPassword(kDatabase + "\\DB000"), "new");
    EXPECT_EQ(Value(kDatabase + "\\DB000", "UserID"), "scott");
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kDatabase + "\\DB000", false));
    // Mode 2 comes from the first case. The second saved mode 0, so 2 here shows that it left
    // DB000 alone.
    EXPECT_EQ(reg.GetInteger("Mode", -1), 2);
}

TEST_F(LogonDialog, TheSysdbaEntryKeepsItsModeAndOpensTheGivenSession)
{
    // The entry is saved as SYSOPER, and the connection below asks for a normal logon. Both must
    // give way to SYSDBA, which this way in prescribes.
    Save({"DB000", "scott", "ORCL", "saved", 2});
    TADConnection db;
    db.Params().Add("DriverID=Ora");
    db.Params().Add("User_Name=scott");
    // The empty password makes the dialog look for a saved one by user and database.
    db.Params().Add("Password=");
    db.Params().Add("Database=ORCL");
    db.Params().Add("AuthMode=Normal");
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmLogon& d = AsLogon(dialog);
        EXPECT_EQ(d.cmbMode->currentText(), "SYSDBA");
        EXPECT_FALSE(d.cmbMode->isEnabled());
        EXPECT_EQ(d.txtPassword->text(), "saved");
        d.btnOk->click();
    });
    // This overload logs on through the caller's connection object. Its parameters are changed on
    // the way, so the caller finds the mode and password that were used.
    EXPECT_TRUE(TfrmLogon::ShowWindow(db, false));
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.Params().Values("AuthMode"), "SysDBA");
    EXPECT_EQ(db.Params().Values("Password"), "saved");
    EXPECT_EQ(server.Journal().first(), "CONNECT SCOTT@ORCL AS SYSDBA");
}

// The names the logon dialog offers with this tnsnames.ora; r answers what is asked before.
QStringList OfferedNames(TfrmMain& main, const QByteArray& tnsnames, DialogResponder& r)
{
    const QString folder = zqtest::TestDir() + "/tns";
    QDir().mkpath(folder);
    QFile tns(folder + "/tnsnames.ora");
    EXPECT_TRUE(tns.open(QIODevice::WriteOnly));
    tns.write(tnsnames);
    tns.close();
    // The client looks for tnsnames.ora in the folder named here. The old value is kept, because
    // the environment belongs to the whole test process.
    const QByteArray saved = qgetenv("TNS_ADMIN");
    qputenv("TNS_ADMIN", QFile::encodeName(folder));

    QStringList offered;
    // Queued behind what r already holds, so a test that expects a message before the dialog has
    // to add its answer before calling this function.
    r.AnswerWith([&](QDialog& dialog) {
        TfrmLogon& d = static_cast<TfrmLogon&>(dialog);
        for (int i = 0; i < d.cmbDatabase->count(); ++i)
            offered << d.cmbDatabase->itemText(i);
        d.reject();
    });
    // Returns after the dialog has closed, so offered is complete and the environment can be put
    // back.
    main.actDBLogon->trigger();
    // A null value means the variable was not set before, so it is removed instead of being left
    // behind as an empty one.
    if (saved.isNull())
        qunsetenv("TNS_ADMIN");
    else
        qputenv("TNS_ADMIN", saved);
    return offered;
}

TEST_F(LogonDialog, OffersTheNetServiceNamesOfTheClientsTnsnames)
{
    DialogResponder r;
    // Just the names at the outermost level count: the comment, the nested words such as HOST, and
    // IFILE with its path are not offered. A name with a domain stays whole.
    EXPECT_EQ(OfferedNames(*main,
                           "# our databases\n"
                           "ORCL =\n  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
                           "    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n"
                           "PROD.WORLD = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db2)(PORT = 1521)))\n"
                           "IFILE = /etc/other/tnsnames.ora\n",
                           r),
              QStringList({"ORCL", "PROD.WORLD"}));
}

TEST_F(LogonDialog, ABracketTooManyInTnsnamesStillOpensTheDialogWithTheNamesBeforeIt)
{
    DialogResponder r;
    // The complaint about the file comes before the dialog, so its answer must be first in the
    // queue.
    r.Answer(IDOK);
    // The entry of TEST opens three brackets and closes four. It is complete by then and still
    // offered, while PROD behind the extra bracket is not.
    EXPECT_EQ(OfferedNames(*main,
                           "ORCL = (DESCRIPTION = (ADDRESS = (HOST = db1)))\n"
                           "TEST = (DESCRIPTION = (ADDRESS = (HOST = db2))))\n"
                           "PROD = (DESCRIPTION = (ADDRESS = (HOST = db3)))\n",
                           r),
              QStringList({"ORCL", "TEST"}));
    ASSERT_GE(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains(zqtest::TestDir() + "/tns/tnsnames.ora")) << r.Asked(0).text.toStdString();
    // The message gives the line of the extra bracket, which is the second of the three written
    // here.
    EXPECT_TRUE(r.Asked(0).text.contains("第 2 行"));
}

} // namespace
