// The role and profile editors on the test server.

#include "adminfixture.h"

#include "admin/fprofile.h"
#include "admin/frole.h"
#include "admin/rprivlist.h"
#include "controls/zqchklst.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"

#include <QGroupBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Opens role editors on the scripted server. The statements an editor sends are compared as a
// whole list through Ran(), so one statement too many fails a test as surely as a missing one.
// ClearJournal() starts a fresh list between steps.
class RoleEditor : public AdminEditorTest {
protected:
    TfrmRole* Role(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmRole>(68, "", name, mode); }
    // Exact match on the item's text. When nothing matches, value(0) gives a null item instead of
    // reading past the end of the result.
    static int Line(const QListWidget* list, const QString& text)
    {
        return list->row(list->findItems(text, Qt::MatchExactly).value(0));
    }
};

using ProfileEditor = AdminEditorTest;

TEST_F(RoleEditor, PasswordRoleNeedsItsPasswordTypedAgain)
{
    TfrmRole* s = Role("SECURE");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "ROLE - SECURE @ ORCL");
    EXPECT_TRUE(s->rdoPassYes->isChecked());
    EXPECT_EQ(s->txtPassword1->text(), kPasswordBlank);
    EXPECT_TRUE(s->chkRole->CheckedL(Line(s->chkRole, "CONNECT")));
    // A role cannot hold SYSDBA or SYSOPER: its list has the other privileges only.
    QStringList privileges;
    for (int i = 0; i < s->chkSys->count(); ++i)
        privileges << s->chkSys->item(i)->text();
    // Sorted, so the check is about which privileges are offered and not about their order in the
    // list.
    privileges.sort();
    EXPECT_EQ(privileges, QStringList({"CREATE SESSION", "CREATE TABLE", "UNLIMITED TABLESPACE"}));

    // Space toggles the check of the current row, so the row has to be made current first. This is
    // the one change behind the GRANT expected below.
    s->chkSys->setCurrentRow(Line(s->chkSys, "CREATE SESSION"));
    QTest::keyClick(s->chkSys, Qt::Key_Space);
    DialogResponder r;
    // Answers are queued before the dialogs appear. Asked(n) counts from 0 over the life of the
    // responder, so the later steps of this test go on with 1 and 2.
    r.Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(s->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入密码。");
    // Typed as they stand: passwords are case-sensitive, so other case is another password.
    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    // The two entries differ in case alone, which must be enough to refuse them.
    type(s->txtPassword1, "Pw 1@'x");
    type(s->txtPassword2, "PW 1@'X");
    EXPECT_THROW(s->Compile(), EAbort);
    EXPECT_EQ(r.Asked(1).text, "密码不一致。");
    type(s->txtPassword2, "Pw 1@'x");
    s->Compile();
    // Compile ran three times, yet there are just two statements: the two refused runs sent
    // nothing.
    EXPECT_EQ(Ran(), QStringList({"ALTER ROLE SECURE\nIDENTIFIED BY \"Pw 1@'x\"", "GRANT CREATE SESSION TO SECURE"}));

    // No password any more.
    server.ClearJournal();
    s->rdoPassNo->click();
    s->Compile();
    // The privilege granted by the previous Compile is not granted a second time.
    EXPECT_EQ(Ran(), QStringList({"ALTER ROLE SECURE\nNOT IDENTIFIED"}));

    // A directory privilege is revoked ON DIRECTORY, after a question that defaults to No.
    server.ClearJournal();
    QListWidget* list = s->fraPriv->lstObj;
    ASSERT_EQ(list->count(), 1);
    // The row shows the owner SYS, while the REVOKE below names the directory without it.
    EXPECT_EQ(list->item(0)->text(), "WRITE      ON SYS.DATA_PUMP_DIR");
    list->item(0)->setSelected(true);
    r.Answer(IDYES).Answer(IDOK);
    objPrivs.clear();
    s->fraPriv->popRevoke->trigger();
    EXPECT_EQ(r.Asked(2).text, "取消对象权限吗？");
    EXPECT_EQ(r.Asked(2).defaultButton, IDNO);
    EXPECT_EQ(Ran(), QStringList({"REVOKE WRITE ON DIRECTORY DATA_PUMP_DIR FROM SECURE"}));
    EXPECT_EQ(list->count(), 0);
}

TEST_F(RoleEditor, NewRoleAndRolesWithoutPassword)
{
    // An empty name opens the editor for a new role.
    auto* n = Open<TfrmRole>(68, "", "");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->rdoPassNo->isChecked());
    EXPECT_FALSE(n->txtPassword1->isEnabled());
    n->txtName->setText("READER");
    n->chkRole->setCurrentRow(Line(n->chkRole, "CONNECT"));
    QTest::keyClick(n->chkRole, Qt::Key_Space);
    // The row is added before Compile, so that reading the new role back after the CREATE finds
    // it.
    server.Dictionary().AddRows("DBA_ROLES", {{"READER", "NO"}});
    n->Compile();
    // CONNECT is a reserved word in Oracle and needs double quotes as a name; READER does not.
    EXPECT_EQ(Ran(), QStringList({"CREATE ROLE READER\nNOT IDENTIFIED", "GRANT \"CONNECT\" TO READER"}));
    EXPECT_EQ(n->windowTitle(), "ROLE - READER @ ORCL");

    // A password role: the password reaches CREATE ROLE as typed.
    server.ClearJournal();
    auto* p = Open<TfrmRole>(68, "", "");
    ASSERT_NE(p, nullptr);
    p->txtName->setText("GUARDED");
    p->rdoPassYes->click();
    // The space and the apostrophe are deliberate: inside double quotes the apostrophe must not be
    // doubled, as it would be in a string literal.
    QTest::keyClicks(p->txtPassword1, "Mixed p@ss'wd");
    QTest::keyClicks(p->txtPassword2, "Mixed p@ss'wd");
    server.Dictionary().AddRows("DBA_ROLES", {{"GUARDED", "YES"}});
    p->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE ROLE GUARDED\nIDENTIFIED BY \"Mixed p@ss'wd\""}));
    server.ClearJournal();

    TfrmRole* c = Role("CONNECT");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->rdoPassNo->isChecked()) << "PASSWORD_REQUIRED NO";
    DialogResponder r;
    r.Answer(IDOK);
    // With nothing changed the role editor shows a message and returns normally; the profile
    // editor below throws EAbort in the same case.
    c->Compile();
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");

    // The failed load asks for an answer while the window is being opened, so the answer must be
    // queued first.
    r.Answer(IDOK);
    EXPECT_EQ(Role("NONE"), nullptr);
    EXPECT_EQ(r.Asked(1).text, "无法读取定义信息。。");

    // The source page re-creates the role after saying what is lost.
    TfrmRole* src = c;
    // Compile follows the page in front. The same window that had nothing to change a moment ago
    // now runs its source text.
    src->pagObject->setCurrentWidget(src->tabSource);
    EXPECT_EQ(src->txtSource->text(), "CREATE ROLE \"CONNECT\"\nNOT IDENTIFIED\n/");
    r.Answer(IDYES);
    src->Compile();
    EXPECT_TRUE(r.Asked(2).text.contains("被授予该角色的用户和角色将失去它"));
    // The closing slash of the source text separates statements and is not sent.
    EXPECT_EQ(Ran(), QStringList({"DROP ROLE \"CONNECT\"", "CREATE ROLE \"CONNECT\"\nNOT IDENTIFIED"}));

    // The script carries a placeholder in place of the password, with a note ahead of it that says
    // so.
    EXPECT_EQ(Script(68, "", "SECURE"), kPasswordPlaceholderNote +
                                            "\r\nCREATE ROLE SECURE\r\nIDENTIFIED BY \"<password>\"\r\n/\r\nGRANT "
                                            "\"CONNECT\" TO SECURE\r\n/\r\n");
}

TEST_F(ProfileEditor, LoadsAndAltersLimits)
{
    server.SetVersion("9.2.0.1.0");
    auto* p = Open<TfrmProfile>(67, "", "APP_PROF");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "PROFILE - APP_PROF @ ORCL");
    // The box holds the limit in KB; the script further down writes the same value as 64K.
    EXPECT_EQ(p->cmbPrivateSGA->currentText(), "64");
    EXPECT_EQ(p->cmbPasswordVerifyFunction->currentText(), "NULL");
    EXPECT_EQ(p->cmbLimit[2]->currentText(), "60");
    EXPECT_EQ(p->cmbLimit[0]->currentText(), "DEFAULT") << "a limit without a row keeps its text";
    EXPECT_FALSE(p->Modified());

    // Nothing changed: the window keeps its state and reads nothing again.
    const int reads = int(server.Statements().filter("DBA_PROFILES").size());
    DialogResponder r;
    r.Answer(IDOK);
    // Clearing a limit marks the window as modified but gives no value to send, so Compile finds
    // no change and the window stays modified.
    p->cmbLimit[3]->setEditText("");
    EXPECT_THROW(p->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    EXPECT_EQ(int(server.Statements().filter("DBA_PROFILES").size()), reads);
    EXPECT_TRUE(p->Modified());

    p->cmbLimit[2]->setEditText("30");
    p->Compile();
    // Limit 2 goes from 60 to 30 and is the only one sent; the emptied limit 3 is left out.
    EXPECT_EQ(Ran(), QStringList({"ALTER PROFILE APP_PROF LIMIT\nCONNECT_TIME 30"}));

    // A PRIVATE_SGA that is not whole KB stays in bytes, and is written back so.
    auto* odd = Open<TfrmProfile>(67, "", "ODD_PROF", omSource);
    ASSERT_NE(odd, nullptr);
    // 15872 bytes are 15.5 KB, so writing the value with a K would change it.
    EXPECT_TRUE(odd->txtSource->text().contains("\nPRIVATE_SGA 15872\n")) << odd->txtSource->text().toStdString();
    // Counting the line ends pins the length of the script: a limit left out or written twice
    // would show.
    EXPECT_EQ(Script(67, "", "APP_PROF").count("\r\n"), 18);
    EXPECT_TRUE(Script(67, "", "APP_PROF").contains("PRIVATE_SGA 64K\r\n"));
    EXPECT_TRUE(Script(67, "", "APP_PROF").contains("PASSWORD_VERIFY_FUNCTION NULL\r\n"));

    r.Answer(IDYES, {false}).Answer(IDOK);
    p->actDelete->trigger();
    // Dialog 0 was the refused Compile and 1 the question before the drop, so the closing message
    // is number 2.
    EXPECT_EQ(r.Asked(2).text, "对象已经删除。");
    EXPECT_TRUE(Ran().contains("DROP PROFILE APP_PROF"));
}

TEST_F(ProfileEditor, NewProfileBelowEight)
{
    server.SetVersion("7.3.4.0.0");
    auto* p = Open<TfrmProfile>(67, "", "");
    ASSERT_NE(p, nullptr);
    // isHidden() asks whether the group itself was hidden. isVisible() would also be false
    // whenever a parent is not on screen.
    EXPECT_TRUE(p->grpPassword->isHidden());
    p->txtName->setText("OLD");
    DialogResponder r;
    server.Dictionary().AddRows("DBA_PROFILES", {{"OLD", "CONNECT_TIME", "DEFAULT"}});
    p->Compile();
    const QStringList ran = Ran();
    ASSERT_EQ(ran.size(), 1);
    // The first line has no line break before it and each limit has one, so nine breaks mean nine
    // limits.
    EXPECT_EQ(ran[0].count('\n'), 9) << "nine limits below 8.0";
    EXPECT_TRUE(ran[0].startsWith("CREATE PROFILE OLD LIMIT\nSESSIONS_PER_USER DEFAULT"));
}

} // namespace
