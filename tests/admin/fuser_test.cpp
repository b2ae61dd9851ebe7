// The user editor on the test server: new users with each authentication, the ALTER of changes,
// grants and the admin option, the source page, object privileges, masking and the script output.

#include "adminfixture.h"

#include "admin/fuser.h"
#include "admin/fusrlist.h"
#include "admin/rprivlist.h"
#include "controls/zqchklst.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "frames/fddlpreview.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that open an editor, change its controls as a user would, run Compile and
// compare the statements the server received, read through Ran(). Answers to dialogs are queued
// before the action that asks, and ClearJournal separates one run's statements from the next.
class UserEditor : public AdminEditorTest {
protected:
    // Returns null when no new editor results: the user is already open, or its definition can't
    // be read. Tests that reopen a user must close the earlier window first.
    TfrmUser* User(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmUser>(3, "", name, mode); }
    // Matches the whole item text. A missing text gives -1, because value(0) of an empty result is
    // a null item.
    static int Line(const QListWidget* list, const QString& text)
    {
        return list->row(list->findItems(text, Qt::MatchExactly).value(0));
    }
    // A click on a line's box as the user makes it (Space toggles the left one).
    static void Toggle(TzqCheckListBox* list, const QString& text)
    {
        // The key acts on the current row, so the row has to be made current first.
        list->setCurrentRow(Line(list, text));
        QTest::keyClick(list, Qt::Key_Space);
    }
    // Types key by key rather than with setText, so the edit handles the input as it does a
    // user's, textEdited signals included. The old text is cleared first, or the keys would add to
    // it.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Adds a row to the test dictionary. Tests call it before compiling a new user, so the
    // dictionary already holds the name when the CREATE has run. The password value also carries
    // the authentication, as with EXTERNAL and GLOBAL.
    void AddUser(const QString& name, const QString& password)
    {
        server.Dictionary().AddRows("DBA_USERS", {{name, 60, "USERS", "TEMP", "DEFAULT", password, QVariant(), "OPEN"}});
    }
};

// Users opened one by one from the user list close back to the list, not to the connection
// window, and a maximized list stays maximized.
TEST_F(UserEditor, UsersOpenedFromTheUserListCloseBackToIt)
{
    server.OnMatch("^SELECT USERNAME, DEFAULT_TABLESPACE")
        .Returns("USERNAME VARCHAR2(30), DEFAULT_TABLESPACE VARCHAR2(30), TEMPORARY_TABLESPACE VARCHAR2(30), "
                 "PROFILE VARCHAR2(30), CREATED VARCHAR2(20), ACCOUNT_STATUS VARCHAR2(32)",
                 {{"APP", "USERS", "TEMP", "DEFAULT", "2026-01-02", "OPEN"},
                  {"BIG", "USERS", "TEMP", "DEFAULT", "2026-01-03", "EXPIRED & LOCKED"}});
    Logon();
    main->Action("actAdminUser")->trigger();
    // Looks up the active subwindow at each call, so the same lambda yields the list, then the
    // opened editor, then the list again.
    const auto active = [this] { return main->mdiArea->activeSubWindow()->widget(); };
    auto* users = qobject_cast<TfrmUserList*>(active());
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->lstObject->Count(), 2);
    // The normal state comes first because the list is never restored once it has been maximized.
    for (bool maximized : {false, true}) {
        if (maximized)
            users->parentWidget()->showMaximized();
        for (int row = 0; row < users->lstObject->Count(); ++row) {
            const QString name = users->lstObject->Item(row).Caption;
            // Leaves exactly one row selected, clearing the selection of the previous pass, so
            // that the open action gets one user.
            for (int i = 0; i < users->lstObject->Count(); ++i)
                users->lstObject->SetSelected(i, i == row);
            users->actOpen->trigger();
            auto* user = qobject_cast<TfrmUser*>(active());
            ASSERT_NE(user, nullptr) << name.toStdString();
            EXPECT_EQ(user->windowTitle(), "USER - " + name + " @ ORCL");
            EXPECT_EQ(user->parentWidget()->isMaximized(), maximized) << name.toStdString();
            user->actExit->trigger();
            // Deletions posted by deleteLater wait for the event loop. Sending them here finishes
            // the close before the active window is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(active(), users) << name.toStdString() << (maximized ? " maximized" : "");
            EXPECT_EQ(users->parentWidget()->isMaximized(), maximized) << name.toStdString();
        }
    }
}

TEST_F(UserEditor, LoadsAUserWithQuotasGrantsAndNoPassword)
{
    TfrmUser* u = User("APP");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->windowTitle(), "USER - APP @ ORCL");
    EXPECT_EQ(u->TaskCaption(), "APP");
    EXPECT_FALSE(u->pnlName->isEnabled());
    EXPECT_EQ(u->txtPassword1->text(), kPasswordBlank) << "a stored password is never shown";
    EXPECT_TRUE(u->rdoPassYes->isChecked());
    EXPECT_EQ(u->cmbDefault->currentText(), "USERS");
    EXPECT_FALSE(u->chkLock->isChecked());
    // Row 0 is the header and the tablespaces follow by name: DATA 1, SYSTEM 2, USERS 3. The quota
    // in column 1 is in kilobytes, so 2048 here is written as 2048K in a statement.
    EXPECT_EQ(u->grdTBS->Rows(3), QStringList({"USERS", "2048", "512"}));
    EXPECT_EQ(u->grdTBS->Rows(2), QStringList({"SYSTEM", "UNLIMITED", ""}));
    EXPECT_TRUE(u->FQuota);
    // The left box means granted, the right box granted with the admin option.
    EXPECT_TRUE(u->chkRole->CheckedL(Line(u->chkRole, "CONNECT")));
    EXPECT_TRUE(u->chkRole->CheckedR(Line(u->chkRole, "DBA")));
    EXPECT_FALSE(u->chkRole->CheckedL(Line(u->chkRole, "RESOURCE")));
    // The privilege is padded to 11 characters before ON, so SELECT is followed by five spaces and
    // READ by seven.
    EXPECT_EQ(u->fraPriv->lstObj->item(0)->text(), "SELECT     ON SCOTT.EMP");
    EXPECT_EQ(u->fraPriv->lstObj->item(0)->foreground().color(), QColor(Qt::red)) << "with the grant option";
    EXPECT_FALSE(u->Modified());

    // The second open brings the first window forward.
    const int windows = Windows();
    EXPECT_EQ(User("APP"), nullptr);
    EXPECT_EQ(Windows(), windows);

    // UNLIMITED TABLESPACE makes every quota unlimited and not editable; SYSDBA from the password file.
    TfrmUser* big = User("BIG");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->rdoExternally->isChecked());
    EXPECT_TRUE(big->chkLock->isChecked());
    EXPECT_TRUE(big->chkPass->isChecked());
    EXPECT_FALSE(big->chkPass->isEnabled());
    EXPECT_FALSE(big->FQuota);
    EXPECT_EQ(big->grdTBS->Cols(1).mid(1), QStringList({"UNLIMITED", "UNLIMITED", "UNLIMITED"}));
    EXPECT_TRUE(big->chkSys->CheckedR(Line(big->chkSys, "SYSDBA")));

    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(User("NOBODY"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
}

TEST_F(UserEditor, NewUsersWithEachAuthentication)
{
    // Password: the statement carries the password quoted, every text shown masks it.
    auto* u = Open<TfrmUser>(3, "", "");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->windowTitle(), "USER - 新建");
    EXPECT_EQ(u->pagObject->isTabVisible(u->pagObject->indexOf(u->tabSource)), false);
    EXPECT_EQ(u->grdTBS->Cols(0).mid(1), QStringList({"DATA", "SYSTEM", "USERS"}));
    EXPECT_TRUE(u->grdTBS->Cols(1).mid(1).join("").isEmpty()) << "a new user has no quota";
    Type(u->txtName, "app2");
    EXPECT_EQ(u->txtName->text(), "APP2");
    DialogResponder r;
    // One answer for each refused Compile: both password fields empty, the confirmation empty,
    // then a confirmation in other case. Each refusal shows its message and throws EAbort before a
    // statement is sent.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(u->Compile(), EAbort);
    // Passwords are case-sensitive: typed as they stand, a confirmation in other case differs.
    Type(u->txtPassword1, "p@ss'W0rd x");
    EXPECT_THROW(u->Compile(), EAbort);
    Type(u->txtPassword2, "P@SS'W0RD X");
    EXPECT_THROW(u->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入密码。");
    EXPECT_EQ(r.Asked(1).text, "请输入密码。");
    EXPECT_EQ(r.Asked(2).text, "密码不一致。");
    Type(u->txtPassword2, "p@ss'W0rd x");
    u->cmbDefault->setEditText("USERS");
    // The arguments are column, row, text. A bare number gets a K in the statement, 2048 becoming
    // 2048K, while 10M keeps its own unit. SYSTEM stays empty and so gets no QUOTA clause.
    u->grdTBS->SetEditText(1, 3, "2048");
    u->grdTBS->SetEditText(1, 1, "10M");
    Toggle(u->chkRole, "CONNECT");
    Toggle(u->chkSys, "CREATE TABLE");

    // With ShowDDL on, the preview dialog comes before the run, so its handler has to be queued
    // ahead of the answer that ends the stopped run.
    zqOption.ShowDDL = true;
    zqOption.CloseDDL = false;
    QString preview, log;
    r.AnswerWith([&](QDialog& d) {
        auto* p = qobject_cast<TfrmDDLPreview*>(&d);
        ASSERT_NE(p, nullptr);
        preview = p->txtLog->text();
        p->btnOK->click();
    });
    r.Answer(IDYES); // ends the stopped run
    // Fails the last statement, so the run stops with its log still readable. The refused GRANT
    // still counts in Ran(), as the server did receive it.
    server.OnMatch("^GRANT CREATE TABLE").Fails(1031, "insufficient privileges");
    WhenStopped([&](TfrmDDLExec* w) {
        log = w->txtLog->text();
        w->close();
    });
    AddUser("APP2", "X");
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE USER APP2\nIDENTIFIED BY \"p@ss'W0rd x\"\nDEFAULT TABLESPACE USERS\n"
                                  "QUOTA 10M ON DATA\nQUOTA 2048K ON USERS",
                                  "GRANT \"CONNECT\" TO APP2", "GRANT CREATE TABLE TO APP2"}));
    EXPECT_TRUE(preview.contains("IDENTIFIED BY \"********\"")) << preview.toStdString();
    EXPECT_FALSE(preview.contains("W0rd"));
    EXPECT_TRUE(log.contains("IDENTIFIED BY \"********\"")) << log.toStdString();
    EXPECT_FALSE(log.contains("W0rd"));
    EXPECT_TRUE(u->Modified()) << "the run stopped at an error";
    // The following parts queue no answer for a preview, so the options are set back before them.
    zqOption.ShowDDL = false;
    zqOption.CloseDDL = true;

    // OS authentication: the prefix comes before the name; a name without it is asked about.
    server.ClearJournal();
    auto* os = Open<TfrmUser>(3, "", "");
    Type(os->txtName, "JOE");
    os->rdoExternally->click();
    EXPECT_EQ(os->txtName->text(), "ops$JOE");
    // Typing the name again after the click removes the prefix, which brings up the question at
    // Compile.
    Type(os->txtName, "JOE");
    DialogResponder r2;
    // No throws EAbort and sends nothing; Yes on the second try creates JOE without the prefix.
    r2.Answer(IDNO).Answer(IDYES);
    EXPECT_THROW(os->Compile(), EAbort);
    EXPECT_EQ(r2.Asked(0).text, "名字的前面没有\"ops$\"保持创建吗？");
    EXPECT_EQ(r2.Asked(0).defaultButton, IDNO);
    EXPECT_TRUE(Ran().isEmpty());
    AddUser("JOE", "EXTERNAL");
    os->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE USER JOE\nIDENTIFIED EXTERNALLY"}));
    // After a successful run the window is no longer a new user's but the editor of JOE.
    EXPECT_EQ(os->windowTitle(), "USER - JOE @ ORCL");

    // Global authentication needs the external name.
    server.ClearJournal();
    auto* global = Open<TfrmUser>(3, "", "");
    Type(global->txtName, "CARL");
    global->rdoGlobally->click();
    EXPECT_FALSE(global->txtPassword1->isVisible());
    EXPECT_TRUE(global->txtExternalName->isVisible());
    DialogResponder r3;
    r3.Answer(IDOK);
    EXPECT_THROW(global->Compile(), EAbort);
    EXPECT_EQ(r3.Asked(0).text, "请输入外部名称。");
    // The external name goes into a single-quoted literal, so its apostrophe is doubled: O'NEIL
    // becomes O''NEIL.
    global->txtExternalName->setText("CN=CARL,O=O'NEIL");
    AddUser("CARL", "GLOBAL");
    global->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE USER CARL\nIDENTIFIED GLOBALLY AS 'CN=CARL,O=O''NEIL'"}));
}

// One editor serves several runs. After a successful run its state is the new base for comparison,
// so the next Compile sends only later changes.
TEST_F(UserEditor, AltersOnlyWhatChanged)
{
    TfrmUser* u = User("APP");
    ASSERT_NE(u, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    u->Compile();
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    EXPECT_TRUE(Ran().isEmpty());

    // The lock and the quota share one ALTER USER, while each role or system privilege gets a
    // GRANT of its own.
    u->chkLock->click();
    u->grdTBS->SetEditText(1, 3, "10M");
    Toggle(u->chkRole, "RESOURCE");
    Toggle(u->chkSys, "CREATE TABLE");
    EXPECT_TRUE(u->Modified());
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"ALTER USER APP\nACCOUNT LOCK\nQUOTA 10M ON USERS", "GRANT \"RESOURCE\" TO APP",
                                  "GRANT CREATE TABLE TO APP"}))
        << "no IDENTIFIED BY: the password was not touched";

    // Only the admin option taken away: revoked, then granted again without it.
    server.ClearJournal();
    const int dba = Line(u->chkRole, "DBA");
    u->chkRole->setCurrentRow(dba);
    u->chkRole->SetCheckedR(dba, false);
    // Setting the box from code is not a click, so the signal a click would send is emitted by
    // hand.
    emit u->chkRole->OnClickCheckR(dba);
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"REVOKE DBA FROM APP", "GRANT DBA TO APP"}));

    // A new password goes in exactly as typed.
    server.ClearJournal();
    // The password stands in double quotes, so its apostrophe is not doubled, unlike the one in a
    // global external name.
    Type(u->txtPassword1, "New Pw@'1");
    Type(u->txtPassword2, "New Pw@'1");
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"ALTER USER APP\nIDENTIFIED BY \"New Pw@'1\""}));

    // A quota that is not a number goes to the server as typed; the refusal leaves the window modified.
    server.ClearJournal();
    // Refuses the ALTER, so the run stops and its window must be closed. The text lots gets no K,
    // since only a plain number does.
    server.OnMatch("^ALTER USER APP").Fails(2187, "invalid quota specification");
    u->grdTBS->SetEditText(1, 1, "lots");
    zqOption.CloseDDL = false;
    WhenStopped([](TfrmDDLExec* w) { w->close(); });
    r.Answer(IDYES);
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"ALTER USER APP\nQUOTA lots ON DATA"}));
    EXPECT_TRUE(u->Modified());
    u->SetModified(false);
}

TEST_F(UserEditor, SourcePageAsksBeforeTheDropAndWantsAPassword)
{
    TfrmUser* u = User("APP", omSource);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->pagObject->currentWidget(), u->tabSource);
    const QString source = u->txtSource->text();
    EXPECT_TRUE(source.startsWith(kPasswordPlaceholderNote + "\nCREATE USER APP\nIDENTIFIED BY \"<password>\"\n"))
        << source.toStdString();
    EXPECT_TRUE(source.contains("GRANT DBA TO APP WITH ADMIN OPTION"));

    DialogResponder r;
    // A single answer is enough: the placeholder password is refused before the question about the
    // drop is reached.
    r.Answer(IDOK);
    u->txtSource->setText(source);
    EXPECT_THROW(u->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入密码（IDENTIFIED BY语句）。");
    EXPECT_EQ(u->txtSource->text(), source) << "reloaded";
    EXPECT_TRUE(Ran().isEmpty());

    // The slash line only ends the statement and is not sent to the server.
    u->txtSource->setText("CREATE USER APP IDENTIFIED BY \"NEWPW\"\n/");
    r.Answer(IDNO);
    EXPECT_THROW(u->Compile(), EAbort);
    EXPECT_TRUE(r.Asked(1).text.contains("对象权限将会丢失")) << r.Asked(1).text.toStdString();
    EXPECT_TRUE(Ran().isEmpty());
    r.Answer(IDYES);
    u->Compile();
    EXPECT_EQ(Ran(), QStringList({"DROP USER APP", "CREATE USER APP IDENTIFIED BY \"NEWPW\""}));
}

// A quoted name may hold line breaks, and "/" lines among them: such a role's grant stays one
// statement, whether the source page runs the script it generated or the user's edited text.
TEST_F(UserEditor, ARoleNameHoldingSlashLinesIsGrantedByOneStatement)
{
    // Split at its slash lines, this name would yield GRANT DBA TO EVIL as a statement of its own.
    // Inside the quotes it is only part of the name.
    const QString role = "R\n/\nGRANT DBA TO EVIL\n/\n--";
    server.Dictionary().AddRows("DBA_ROLES", {{role, "NO"}});
    server.Dictionary().AddRows("DBA_ROLE_PRIVS", {{"BIG", role, "NO"}});
    const QString grant = "GRANT \"" + role + "\" TO BIG";
    for (const bool edited : {false, true}) {
        server.ClearJournal();
        TfrmUser* u = User("BIG", omSource);
        ASSERT_NE(u, nullptr);
        const QString source = u->txtSource->text();
        ASSERT_TRUE(source.contains(grant)) << source.toStdString();
        if (edited)
            u->txtSource->setText("\n" + source);
        DialogResponder r;
        r.Answer(IDYES); // the re-creation drops the user first
        u->Compile();
        const QStringList ran = Ran();
        EXPECT_TRUE(ran.contains(grant)) << ran.join(" | ").toStdString();
        // The grant itself contains EVIL once as part of the role name, so a second match would
        // mean that the name had been split.
        EXPECT_EQ(ran.filter("EVIL").size(), 1) << (edited ? "edited" : "as generated");
        EXPECT_TRUE(ran.first().startsWith("DROP USER BIG")) << ran.join(" | ").toStdString();
        u->close();
        // The window must be gone before the next pass, or opening BIG again would only bring it
        // forward and return null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UserEditor, RevokesObjectPrivilegesFromTheRowsFields)
{
    TfrmUser* u = User("APP");
    ASSERT_NE(u, nullptr);
    QListWidget* list = u->fraPriv->lstObj;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "UPDATE     ON SCOTT.odd name");
    EXPECT_EQ(list->item(2)->text(), "READ       ON SYS.Dump Dir");
    DialogResponder r;
    u->fraPriv->popRevoke->trigger(); // nothing selected: nothing asked
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    // Leaves CASCADE CONSTRAINTS off and ticks FORCE, so both REVOKE statements end in FORCE.
    r.Answer(IDYES, {false, true}).Answer(IDOK);
    // Takes rows 1 and 2 out of the test data, the end of the range being exclusive. This comes
    // before the key press because the list is read again after the revoke and should then show
    // one row.
    objPrivs.erase(objPrivs.begin() + 1, objPrivs.begin() + 3);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(r.Asked(0).text, "取消对象的权限吗？");
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(0).checks, QStringList({"CASCADE CONSTRAINTS 选项", "FORCE 选项"}));
    EXPECT_EQ(r.Asked(1).text, "权限已经被取消。");
    // A directory is named after ON DIRECTORY, without its owner.
    EXPECT_EQ(Ran(), QStringList({"REVOKE UPDATE ON SCOTT.\"odd name\" FROM APP FORCE",
                                  "REVOKE READ ON DIRECTORY \"Dump Dir\" FROM APP FORCE"}));
    EXPECT_EQ(list->count(), 1) << "read again";
}

TEST_F(UserEditor, DeleteAndScriptOutput)
{
    // Lines end in CR LF here, and each statement is followed by a slash line. Object privileges
    // such as SELECT on SCOTT.EMP are not in the script.
    EXPECT_EQ(Script(3, "", "APP"),
              kPasswordPlaceholderNote + "\r\nCREATE USER APP\r\nIDENTIFIED BY \"<password>\"\r\nDEFAULT TABLESPACE "
                                         "USERS\r\nTEMPORARY TABLESPACE TEMP\r\nPROFILE \"DEFAULT\"\r\nQUOTA UNLIMITED ON "
                                         "SYSTEM\r\nQUOTA 2048K ON USERS\r\n/\r\nGRANT \"CONNECT\" TO APP\r\n/\r\nGRANT "
                                         "DBA TO APP WITH ADMIN OPTION\r\n/\r\nGRANT CREATE SESSION TO APP\r\n/\r\n");
    EXPECT_EQ(Script(3, "", "NOBODY"), "");

    TfrmUser* u = User("APP");
    ASSERT_NE(u, nullptr);
    DialogResponder r;
    // The ticked box adds CASCADE to the DROP; the second answer closes the notice that follows.
    r.Answer(IDYES, {true}).Answer(IDOK);
    u->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"CASCADE 选项"}));
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    EXPECT_EQ(Ran(), QStringList({"DROP USER APP CASCADE"}));
}

} // namespace
