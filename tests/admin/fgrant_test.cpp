// The grant window on the test server over a connection window's selection: privileges enabled by
// the objects' types, marks from the grantee's grants, the statements of a change in order, the
// grant option taken back, and revokes from the granted list.

#include "admin/fgrant.h"
#include "listfixture.h"

#include "controls/zqchklst.h"
#include "controls/zqtoolbar.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// Row numbers of the privilege check list, in the order of GrantKeyword. They are plain numbers,
// so a privilege inserted before one of them means changing it here.
constexpr int kAlter = 0, kExecute = 2, kRead = 5, kSelect = 7;

// Answers the window's two grant queries from the one list, grants, so that the granted list and
// the marks agree. GRANT and REVOKE statements are accepted without changing that list, so a query
// sent after a run still returns the starting grants.
class Grants : public ListWindowTest {
protected:
    void SetUp() override
    {
        // The connection is made only in Open, so the DBA state and the answers set here are in
        // place before it, and a test can still register another answer before calling Open.
        ListWindowTest::SetUp();
        server.SetDba(true);
        server.On("SELECT USERNAME FROM ALL_USERS ORDER BY 1").Returns("USERNAME VARCHAR2(30)", {{"APP"}, {"SCOTT"}});
        server.On("SELECT ROLE FROM DBA_ROLES ORDER BY 1").Returns("ROLE VARCHAR2(30)", {{"RO_ROLE"}});
        // Grants: grantee, owner, object, privilege, grantable.
        server.OnMatch("^SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS").Answers([this](const zqtest::Call& c) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            for (const QVariantList& g : grants)
                if (g[1] == c.binds.value("OWNER") && g[2] == c.binds.value("NAME"))
                    rows.push_back({g[0], g[3], g[4]});
            reply.result = zqtest::ResultSet("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)", rows);
            return reply;
        });
        server.OnMatch("^SELECT SUM\\(DECODE").Answers([this](const zqtest::Call& c) {
            // Columns 0 to 8 count the selected grantee's grants by privilege, columns 9 to 17
            // those of them with the grant option. For APP on SCOTT.EMP the SELECT grant with
            // "YES" sets column 7 and column 16 to 1; on SCOTT.DEPT only column 7 is set.
            QVariantList counts(18, 0);
            for (const QVariantList& g : grants)
                if (g[0] == c.binds.value("GRANTNAME") && g[1] == c.binds.value("OWNER") && g[2] == c.binds.value("TABNAME"))
                    for (int k = 0; k < kGrantPrivileges; ++k)
                        if (g[3] == GrantKeyword(k)) {
                            counts[k] = counts[k].toInt() + 1;
                            if (g[4] == "YES")
                                counts[k + 9] = counts[k + 9].toInt() + 1;
                        }
            QString columns;
            // Builds "C0 NUMBER, C1 NUMBER" and so on up to C17; the comma is left out for the
            // first.
            for (int i = 0; i < 18; ++i)
                columns += QString(i ? ", C%1 NUMBER" : "C%1 NUMBER").arg(i);
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(columns, {counts});
            return reply;
        });
        // The general answer for changes. A test that needs a failure registers the exact
        // statement with On, which then answers in place of this one.
        server.OnMatch("^(GRANT|REVOKE) ").Affects(0);
    }
    // Opens the grant window on the given objects, each given as name, owner, type and the number
    // AddItem takes last. The rows are added selected because the window works on the selection.
    // The journal is cleared after connecting and before the window opens, so it holds the
    // window's own loading queries but not those of the connection.
    TfrmGrant* Open(const QList<QStringList>& objects)
    {
        Connect();
        TzqListView* list = connection->lstObject;
        list->Clear();
        list->ClearColumns();
        for (const char* c : {"名称", "所有者", "类型"})
            list->AddColumn(c);
        for (const QStringList& o : objects) {
            list->AddItem(o[0], {o[1], o[2]}, o[3].toInt());
            list->SetSelected(list->Count() - 1, true);
        }
        server.ClearJournal();
        Grant();
        return Active<TfrmGrant>();
    }
    // The object list's "权限(&G)", enabled by the list's selection as when its menu opens.
    void Grant()
    {
        connection->mnuObjectClick();
        QAction* a = connection->Action("actGrant");
        // A disabled QAction ignores trigger(), so no window would open; this check reports that
        // cause first.
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    // Choosing a grantee loads its marks, so a test must set its own marks after this call.
    void ChooseGrantee(TfrmGrant* f, const QString& name)
    {
        f->lstUser->SetItemIndex(RowOf(f->lstUser, name));
    }
    // Keeps only the changes, in the order sent. The journal grows until ClearJournal, so the
    // result covers every run since then.
    QStringList Changes() const { return server.Statements().filter(QRegularExpression("^(GRANT|REVOKE) ")); }

    std::vector<QVariantList> grants = {
        {"APP", "SCOTT", "EMP", "SELECT", "YES"},
        {"APP", "SCOTT", "DEPT", "SELECT", "NO"},
        {"PUBLIC", "SCOTT", "MV1", "ON COMMIT REFRESH", "NO"},
    };
};

TEST_F(Grants, TypesEnableTheirPrivileges)
{
    TfrmGrant* f = Open({{"EMP", "SCOTT", "TABLE", "45"}, {"RUN", "SCOTT", "PROCEDURE", "51"}});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "授权 - SCOTT @ ORCL");
    EXPECT_EQ(f->actExec->toolTip() + "|" + f->actExec->statusTip(), "执行|进行权限授予。");
    QStringList enabled;
    for (int k = 0; k < kGrantPrivileges; ++k)
        if (f->chkGrant->ItemEnabledL(k))
            enabled << GrantKeyword(k);
    // The union of what the selected types allow: EXECUTE comes from the procedure, the other
    // seven from the table. READ is missing because no directory is selected.
    EXPECT_EQ(enabled.join(' '), "ALTER DELETE EXECUTE INDEX INSERT REFERENCES SELECT UPDATE");
    // Users come first in query order, then PUBLIC, which neither query returns, then the roles.
    // The row numbers below rely on this order.
    EXPECT_EQ(Column(f->lstUser, -1), QStringList({"APP", "SCOTT", "PUBLIC", "RO_ROLE"}));
    EXPECT_EQ(f->lstUser->Item(0).ImageIndex, 2);
    EXPECT_EQ(f->lstUser->Item(1).ImageIndex, 3) << "the logged-on user";
    EXPECT_EQ(f->lstUser->Item(3).ImageIndex, 68);
    // Only grants on selected objects are listed, so those on DEPT and MV1 do not appear.
    EXPECT_EQ(Column(f->lstGrant, -1), QStringList({"APP"}));
    // The bar's button has a hint of its own, kept when a grantee enables the action.
    ChooseGrantee(f, "APP");
    ASSERT_TRUE(f->actExec->isEnabled());
    QToolButton* exec = ToolButtonOf(f->tolCmd, f->actExec);
    ASSERT_NE(exec, nullptr);
    EXPECT_EQ(exec->toolTip() + "|" + exec->statusTip(), "进行权限的授予。|进行权限的授予。");

    // SELECT to the table only, EXECUTE to the procedure only.
    ChooseGrantee(f, "RO_ROLE");
    f->chkGrant->SetStateL(kSelect, Qt::Checked);
    f->chkGrant->SetStateL(kExecute, Qt::Checked);
    DialogResponder r;
    // Answers are used up in the order the dialogs appear, first the question and then the report,
    // and must be queued before the trigger.
    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    f->actExec->trigger();
    EXPECT_EQ(Changes(), QStringList({"GRANT SELECT ON SCOTT.EMP TO RO_ROLE", "GRANT EXECUTE ON SCOTT.RUN TO RO_ROLE"}));
    EXPECT_EQ(r.Asked(0).defaultButton, IDYES) << "grants only";
    EXPECT_EQ(r.Asked(1).text, "权限已经被授予。");
}

TEST_F(Grants, ALoadErrorIsShownOnceAndTheWindowStaysUsable)
{
    // Registered before Open, because the window sends this query while it opens.
    server.OnMatch("^SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS").Fails(942, "table or view does not exist");
    DialogResponder r;
    // The first answer closes the load error during Open; the other two are for the question and
    // the report of the later run.
    r.Answer(IDOK).Answer(IDYES).Answer(IDOK);
    TfrmGrant* f = Open({{"EMP", "SCOTT", "TABLE", "45"}});
    ASSERT_NE(f, nullptr) << "the window is in front";
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    ASSERT_NE(f->TaskButton(), nullptr);
    EXPECT_TRUE(main->tolTask->actions().contains(f->TaskButton()));
    // The grantees are all there although the query for the granted list failed: APP, SCOTT,
    // PUBLIC and RO_ROLE.
    EXPECT_EQ(f->lstUser->Count(), 4);
    // The privileges of the selection still apply.
    ChooseGrantee(f, "APP");
    f->chkGrant->SetStateL(kAlter, Qt::Checked);
    f->actExec->trigger();
    EXPECT_EQ(Changes(), QStringList({"GRANT ALTER ON SCOTT.EMP TO APP"}));
}

TEST_F(Grants, MarksFromTheGranteesGrants)
{
    TfrmGrant* f = Open({{"EMP", "SCOTT", "TABLE", "45"}, {"DEPT", "SCOTT", "TABLE", "45"}, {"BONUS", "SCOTT", "TABLE", "45"}});
    ASSERT_NE(f, nullptr);
    ChooseGrantee(f, "APP");
    // The left mark is the privilege, the right one its grant option. APP has SELECT on two of the
    // three tables and the option on one of them, so both marks are partial; ALTER is granted on
    // none and stays unchecked.
    EXPECT_EQ(f->chkGrant->StateL(kSelect), Qt::PartiallyChecked);
    EXPECT_EQ(f->chkGrant->StateR(kSelect), Qt::PartiallyChecked);
    EXPECT_EQ(f->chkGrant->StateL(kAlter), Qt::Unchecked);
    EXPECT_FALSE(f->chkGrant->ItemEnabledL(kRead));
    // Untouched grayed marks send nothing; the run is still asked for and reported.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(r.Asked(0).text, "要授权吗？");
    EXPECT_EQ(r.Asked(1).text, "权限已经被授予。");
    EXPECT_TRUE(Changes().isEmpty());

    // Clearing SELECT revokes it from all three; ORA-01927 where it was not granted is passed over.
    server.On("REVOKE SELECT ON SCOTT.BONUS FROM APP").Fails(1927, "cannot REVOKE privileges you did not grant");
    f->chkGrant->SetStateL(kSelect, Qt::Unchecked);
    f->chkGrant->SetStateR(kSelect, Qt::Unchecked);
    r.Answer(IDYES).Answer(IDOK);
    f->actExec->trigger();
    // The failing statement is in the journal as well: it was sent, and its error did not keep the
    // success message from appearing.
    EXPECT_EQ(Changes(), QStringList({"REVOKE SELECT ON SCOTT.EMP FROM APP", "REVOKE SELECT ON SCOTT.DEPT FROM APP",
                                      "REVOKE SELECT ON SCOTT.BONUS FROM APP"}));
    // The responder keeps counting across runs: dialogs 0 and 1 belonged to the first run, so 2
    // and 3 are the question and report of this one.
    EXPECT_EQ(r.Asked(2).defaultButton, IDNO) << "a cleared mark revokes: Return must not do it";
    EXPECT_EQ(r.Asked(3).text, "权限已经被授予。");
}

TEST_F(Grants, GrantOptionRemovedAndErrorsStop)
{
    TfrmGrant* f = Open({{"EMP", "SCOTT", "TABLE", "45"}});
    ASSERT_NE(f, nullptr);
    ChooseGrantee(f, "APP");
    // With EMP as the only object, the grant option is held on all of the selection, so the mark
    // is full and not partial.
    ASSERT_EQ(f->chkGrant->StateR(kSelect), Qt::Checked);
    f->chkGrant->SetStateR(kSelect, Qt::Unchecked);
    {
        // The block ends this responder before the test creates its next one.
        DialogResponder r;
        // Taking back the grant option asks one question more than a plain grant, hence two times
        // Yes before the report.
        r.Answer(IDYES).Answer(IDYES).Answer(IDOK);
        f->actExec->trigger();
        EXPECT_TRUE(r.Asked(1).text.contains("WITH GRANT OPTION"));
    }
    // Oracle cannot revoke the grant option alone, so the privilege is revoked whole and granted
    // again without it. The order matters: the other way round APP would end up without SELECT.
    EXPECT_EQ(Changes(), QStringList({"REVOKE SELECT ON SCOTT.EMP FROM APP", "GRANT SELECT ON SCOTT.EMP TO APP"}));

    // A grantee gone meanwhile: the server's error, the marks stay as they were set.
    server.ClearJournal();
    ChooseGrantee(f, "SCOTT");
    server.On("GRANT ALTER ON SCOTT.EMP TO SCOTT").Fails(1917, "user or role 'SCOTT' does not exist");
    f->chkGrant->SetStateL(kAlter, Qt::Checked);
    DialogResponder r;
    r.Answer(IDYES);
    // Compile is called directly so that the server's error reaches the test as an exception. One
    // answer is enough, because no report follows a failure.
    EXPECT_THROW(f->Compile(), std::exception);
    EXPECT_EQ(f->chkGrant->StateL(kAlter), Qt::Checked);
}

TEST_F(Grants, RevokeFromTheGrantedList)
{
    TfrmGrant* f = Open({{"MV1", "SCOTT", "MATERIALIZED VIEW", "61"}, {"EMP", "SCOTT", "TABLE", "45"}});
    ASSERT_NE(f, nullptr);
    // One row per grant: ON COMMIT REFRESH to PUBLIC on MV1 and SELECT to APP on EMP.
    ASSERT_EQ(f->lstGrant->Count(), 2);
    SelectAll(f->lstGrant);
    DialogResponder r;
    // The list in braces sets the dialog's check boxes in order: CASCADE CONSTRAINTS off, FORCE
    // on. That is why both statements below end in FORCE alone.
    r.Answer(IDYES, {false, true}).Answer(IDOK);
    f->popRevoke->trigger();
    EXPECT_EQ(r.Asked(0).checks, QStringList({"CASCADE CONSTRAINTS 选项", "FORCE 选项"}));
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    QStringList sent = Changes();
    // Sorted so that the check does not depend on the order in which the rows were revoked.
    sent.sort();
    EXPECT_EQ(sent, QStringList({"REVOKE ON COMMIT REFRESH ON SCOTT.MV1 FROM PUBLIC FORCE",
                                 "REVOKE SELECT ON SCOTT.EMP FROM APP FORCE"}));
    EXPECT_EQ(r.Asked(1).text, "权限已经被取消。");
    // The server's list of grants has not changed, so the empty list shows that the window removed
    // the revoked rows itself.
    EXPECT_EQ(f->lstGrant->Count(), 0);
}

TEST_F(Grants, ReactivationTakesTheNewSelection)
{
    TfrmGrant* f = Open({{"EMP", "SCOTT", "TABLE", "45"}});
    ASSERT_NE(f, nullptr);
    TzqListView* list = connection->lstObject;
    list->AddItem("DATA_DIR", {"SYS", "DIRECTORY"}, 72);
    // Row 1 is the directory just added; selecting it alone also drops EMP from the selection.
    for (int i = 0; i < list->Count(); ++i)
        list->SetSelected(i, i == 1);
    // The pointer f is not fetched again: the window already open is expected to take over the new
    // selection.
    Grant();
    ASSERT_EQ(f->Items().size(), 1);
    EXPECT_EQ(f->Items()[0].Name, "DATA_DIR");
    EXPECT_TRUE(f->chkGrant->ItemEnabledL(kRead));
    EXPECT_FALSE(f->chkGrant->ItemEnabledL(kSelect));
    ChooseGrantee(f, "PUBLIC");
    f->chkGrant->SetStateL(kRead, Qt::Checked);
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    f->actExec->trigger();
    // A directory is named after the keyword DIRECTORY and without its owner, although the list
    // gives SYS.
    EXPECT_EQ(Changes(), QStringList({"GRANT READ ON DIRECTORY DATA_DIR TO PUBLIC"}));
}

TEST_F(Grants, ReadOnlyRoleByKeyboard)
{
    QList<QStringList> tables;
    // Names run from T0 to T9, so the last statement checked below is the one for T9.
    for (int i = 0; i < 10; ++i)
        tables << QStringList({QString("T%1").arg(i), "SCOTT", "TABLE", "45"});
    TfrmGrant* f = Open(tables);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Items().size(), 10);
    f->lstUser->setFocus();
    QTest::keyClick(f->lstUser, Qt::Key_End); // RO_ROLE, the last grantee
    ASSERT_EQ(f->lstUser->Item(f->lstUser->ItemIndex()).Caption, "RO_ROLE");
    QTest::keyClick(f->lstUser, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->chkGrant->hasFocus(); }, zqtest::kWaitMs));
    QTest::keyClick(f->chkGrant, Qt::Key_Home);
    // Home goes to row 0 and seven steps down lead to row 7, SELECT. Rows disabled for tables,
    // such as EXECUTE and READ, count as steps too; if they were skipped, Space would hit another
    // row.
    for (int k = 0; k < kSelect; ++k)
        QTest::keyClick(f->chkGrant, Qt::Key_Down);
    QTest::keyClick(f->chkGrant, Qt::Key_Space);
    EXPECT_EQ(f->chkGrant->StateL(kSelect), Qt::Checked);
    EXPECT_TRUE(f->Modified());
    DialogResponder r;
    // Queued before the keys are sent, because the dialogs open while the last key click is still
    // being handled.
    r.Answer(IDYES).Answer(IDOK);
    server.ClearJournal();
    // The window's menu in the main menu bar: Alt+O, then E.
    QTest::keyClick(f->chkGrant, Qt::Key_O, Qt::AltModifier);
    // Assigned inside the wait condition, which stays false while no popup is open or the popup is
    // not a QMenu; after the wait it is the open menu.
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, zqtest::kWaitMs));
    EXPECT_EQ(menu->title(), "授权(&O)");
    QTest::keyClick(menu, Qt::Key_E);
    // ASSERT stops the test here if statements are missing, so that index 9 below is in range.
    ASSERT_EQ(Changes().size(), 10);
    EXPECT_EQ(Changes()[9], "GRANT SELECT ON SCOTT.T9 TO RO_ROLE");
    EXPECT_EQ(r.Asked(1).text, "权限已经被授予。");
}

} // namespace
