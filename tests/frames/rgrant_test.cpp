/*
 * Tests grants at two levels: free functions that turn marks and box states into text are called
 * directly, and the frame itself runs in a host editor over a scripted server. A cell's mark is
 * empty for no privilege, * for a plain grant and G for one with grant option; these marks link
 * the loaded rows, the grantee list, the check boxes and the generated statements. The fixture
 * seeds the dictionary before a host is made, because making the host loads the frame at once.
 * Frame tests then select grantees, click boxes with mouse events and compare the statements from
 * GetSource.
 */
#include "frames/rgrant.h"
#include "frames/zqgrantsql.h"

#include "framefixture.h"

#include "app/zqforms.h"
#include "controls/zqchklst.h"
#include "controls/zqlistview.h"
#include "app/zqdialogs.h"
#include "support/dialogresponder.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {

using GrantHost = FrameHost<TfraGrant>;

class GrantFrame : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // app holds nothing in the rows below, so it is a user that the default view leaves out.
        server.Dictionary().User("HR").User("SCOTT").User("app").Table("EMP", "EMPNO NUMBER");
        // Four of the six rows belong to SCOTT.EMP, and a table test ends up with two grantees:
        // EXECUTE finds no column for kind 45 and GHOST is not among the users. The READ row
        // serves the directory test.
        server.Dictionary().Define("ALL_TAB_PRIVS",
                                   "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                                   "TABLE_SCHEMA VARCHAR2(30), TABLE_NAME VARCHAR2(30)",
                                   {{"HR", "SELECT", "YES", "SCOTT", "EMP"},
                                    {"PUBLIC", "SELECT", "NO", "SCOTT", "EMP"},
                                    {"PUBLIC", "EXECUTE", "NO", "SCOTT", "EMP"},   // no such column
                                    {"GHOST", "SELECT", "NO", "SCOTT", "EMP"},     // not a listed user
                                    {"HR", "INSERT", "NO", "SCOTT", "DEPT"},       // another object
                                    {"HR", "READ", "NO", "SYS", "DATA_DIR"}});
    }
    // Returns a host that has been loaded once through Reload, so a later mode switch counts as
    // the second reload.
    GrantHost* Host(int objType, const QString& schema, const QString& name)
    {
        auto* host = new GrantHost(Logon(), objType);
        // Schema and name are captured by value because the frame's mode switch runs this again
        // after Host has returned.
        host->OnReload = [host, schema, name] { host->frame->ShowData(schema, name); };
        host->Reload();
        return host;
    }
    // Caption and shown marks of every row, as "HR SELECT=G".
    static QStringList Rows(const TfraGrant& f)
    {
        QStringList rows;
        for (int r = 0; r < f.lstGrant->Count(); ++r) {
            QString text = f.lstGrant->Item(r).Caption;
            // Column 0 is the caption, so column c reads sub-item c - 1; value() gives an empty
            // string where a row has fewer sub-items.
            for (int c = 1; c < f.lstGrant->ColumnCount(); ++c)
                if (const QString mark = f.lstGrant->Item(r).SubItems.value(c - 1); !mark.isEmpty())
                    text += " " + f.lstGrant->Column(c).Caption + "=" + mark;
            rows << text;
        }
        return rows;
    }
    static int RowOf(const TfraGrant& f, const QString& caption)
    {
        for (int r = 0; r < f.lstGrant->Count(); ++r)
            if (f.lstGrant->Item(r).Caption == caption)
                return r;
        // Select passes this result on unchecked, so its callers name grantees that are listed.
        return -1;
    }
    static void Select(TfraGrant& f, const QStringList& captions)
    {
        // SetSelected adds to the selection, so the old one is cleared first to leave exactly the
        // given captions.
        f.lstGrant->selectionModel()->clear();
        for (const QString& c : captions)
            f.lstGrant->SetSelected(RowOf(f, c), true);
    }
    // A click on the left (0) or right (1) box of a privilege's line.
    static void ClickBox(TfraGrant& f, int item, int box)
    {
        TzqCheckListBox* list = f.chkGrant;
        const QRect r = list->visualItemRect(list->item(item));
        // Aims at the middle of the box: with a check width of 20, box 0 is hit 10 pixels from the
        // row's left edge and box 1 at 30.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + list->CheckWidth() * box + list->CheckWidth() / 2, r.center().y()));
    }
    static QStringList Source(const TfraGrant& f)
    {
        QStringList s;
        f.GetSource(s);
        return s;
    }
};

TEST(GrantStatements, PrivilegesByObjectKindAndTheDictionaryQuery)
{
    // Keeps the order of GrantPrivileges, so the comparisons fix order as well as content. The
    // frame depends on it: SELECT has index 5 for kind 45, which is check box 5 and, after the
    // grantee column, list column 6.
    auto names = [](int code) {
        QStringList n;
        for (const TGrantPrivilege& p : GrantPrivileges(code))
            n << p.Name;
        return n;
    };
    EXPECT_EQ(names(45), QStringList({"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"}));
    EXPECT_EQ(names(47), QStringList({"DELETE", "INSERT", "SELECT", "UPDATE"}));
    EXPECT_EQ(names(61), names(47));
    for (int code : {48, 49, 50, 51, 52, 53, 54, 55, 56, 65})
        EXPECT_EQ(names(code), QStringList({"EXECUTE"})) << code;
    EXPECT_EQ(names(58), QStringList({"ALTER", "SELECT"}));
    EXPECT_EQ(names(72), QStringList({"READ"}));
    // A code without grantable privileges gives an empty list, not an error; the frame then has no
    // boxes at all.
    for (int code : {0, 46, 57, 59, 60, 62, 64, 66, 73})
        EXPECT_TRUE(names(code).isEmpty()) << code;
    EXPECT_EQ(GrantPrivileges(45)[4].Item, "REFERENCES(制约作成权限)");
    EXPECT_EQ(GrantPrivileges(51)[0].Item, "EXECUTE(程序执行权限)");

    // The two views name the owner column differently, but the bind names stay :OWNER and :NAME,
    // so the caller binds the same way for both.
    EXPECT_EQ(GrantFrameSQL(true),
              "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    EXPECT_EQ(GrantFrameSQL(false), "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER "
                                    "AND TABLE_NAME = :NAME");
}

TEST(GrantStatements, TurnEveryChangedMarkIntoStatements)
{
    const QStringList privileges{"SELECT", "UPDATE"};
    // G to * takes two statements because in Oracle a plain GRANT does not remove an existing
    // grant option: the privilege is revoked, then granted again. * to G needs one GRANT, which
    // adds the option.
    struct Case {
        QString loaded, shown;
        QStringList statements;
    } cases[] = {
        {"", "", {}},
        {"*", "*", {}},
        {"*", "", {"REVOKE SELECT ON SCOTT.EMP FROM \"app\"", "/"}},
        {"G", "", {"REVOKE SELECT ON SCOTT.EMP FROM \"app\"", "/"}},
        {"", "*", {"GRANT SELECT ON SCOTT.EMP TO \"app\"", "/"}},
        {"", "G", {"GRANT SELECT ON SCOTT.EMP TO \"app\" WITH GRANT OPTION", "/"}},
        {"*", "G", {"GRANT SELECT ON SCOTT.EMP TO \"app\" WITH GRANT OPTION", "/"}},
        {"G", "*", {"REVOKE SELECT ON SCOTT.EMP FROM \"app\"", "/", "GRANT SELECT ON SCOTT.EMP TO \"app\"", "/"}},
    };
    for (const Case& c : cases) {
        // The list already holds two lines, as it would after other statements; mid(2) below then
        // leaves what the call appended.
        QStringList s{"ALTER TABLE SCOTT.EMP ADD (X NUMBER)", "/"};
        // A grantee's entry has the shown marks before the loaded ones, the reverse of Case, with
        // one mark per privilege. UPDATE is empty in both and so yields nothing. The lower-case
        // app needs quotes, since Oracle folds unquoted names to upper case.
        AppendGrantStatements(GrantObjectText(false, "SCOTT", "EMP"), privileges,
                              {{"app", {c.shown, ""}, {c.loaded, ""}}}, s);
        EXPECT_EQ(s.mid(2), c.statements) << c.loaded.toStdString() << " -> " << c.shown.toStdString();
    }
    // Grantee by grantee, privilege by privilege; a directory has no schema.
    QStringList s;
    AppendGrantStatements(GrantObjectText(true, "SYS", "Data dir"), {"READ"},
                          {{"HR", {"*"}, {""}}, {"PUBLIC", {""}, {"*"}}}, s);
    EXPECT_EQ(s, QStringList({"GRANT READ ON DIRECTORY \"Data dir\" TO HR", "/",
                              "REVOKE READ ON DIRECTORY \"Data dir\" FROM PUBLIC", "/"}));
}

TEST(GrantStatements, BoxesGiveTheMarksOfTheSelectedGrantees)
{
    const Qt::CheckState U = Qt::Unchecked, C = Qt::Checked, P = Qt::PartiallyChecked;
    // Left is the privilege, right its grant option, and a grayed box leaves that half of the mark
    // as it was. So G with left grayed and right unchecked becomes *: the privilege stays, the
    // option goes.
    struct Case {
        QString mark;
        Qt::CheckState left, right;
        QString result;
    } cases[] = {
        {"G", U, U, ""},  {"*", U, U, ""},  {"", C, U, "*"},  {"G", C, U, "*"}, {"", C, C, "G"},
        {"*", C, C, "G"}, {"", C, P, "*"},  {"G", C, P, "G"}, {"*", C, P, "*"}, // grayed right: each keeps its own
        {"", P, P, ""},   {"*", P, P, "*"}, {"G", P, P, "G"}, {"G", P, U, "*"}, {"*", P, C, "G"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyGrantBoxes(c.mark, c.left, c.right), c.result)
            << c.mark.toStdString() << " " << c.left << " " << c.right;
    // The arguments are how many of the selected grantees hold the mark and how many are selected;
    // 1 of 2 gives the grayed state.
    EXPECT_EQ(GrantBoxState(0, 2), Qt::Unchecked);
    EXPECT_EQ(GrantBoxState(1, 2), Qt::PartiallyChecked);
    EXPECT_EQ(GrantBoxState(2, 2), Qt::Checked);
}

TEST_F(GrantFrame, ATableShowsItsGranteesAndTurnsClicksIntoStatements)
{
    GrantHost* host = Host(45, "SCOTT", "EMP");
    TfraGrant& f = *host->frame;
    // One grantee column plus the seven privileges of kind 45.
    ASSERT_EQ(f.lstGrant->ColumnCount(), 8);
    EXPECT_EQ(f.lstGrant->Column(0).Caption, "用户名");
    EXPECT_EQ(f.lstGrant->Column(6).Caption, "SELECT");
    EXPECT_EQ(f.chkGrant->count(), 7);
    EXPECT_EQ(f.chkGrant->item(5)->text(), "SELECT(数据查询权限)");
    // Only the grantees that hold something, users before PUBLIC.
    EXPECT_EQ(Rows(f), QStringList({"HR SELECT=G", "PUBLIC SELECT=*"}));
    EXPECT_FALSE(f.chkGrant->isEnabled());
    EXPECT_TRUE(Source(f).isEmpty());

    Select(f, {"HR", "PUBLIC"});
    EXPECT_TRUE(f.chkGrant->isEnabled());
    // Both grantees hold SELECT, 2 of 2, so the left box is checked; only HR has the option, 1 of
    // 2, so the right one is grayed.
    EXPECT_EQ(f.chkGrant->StateL(5), Qt::Checked);
    EXPECT_EQ(f.chkGrant->StateR(5), Qt::PartiallyChecked);
    EXPECT_EQ(f.chkGrant->StateL(6), Qt::Unchecked);

    // The right box of UPDATE gives both the grant with its option; SELECT keeps each own mark.
    ClickBox(f, 6, 1);
    // The click went to the right box alone, yet the left follows, because a grant option cannot
    // exist without its privilege.
    EXPECT_EQ(f.chkGrant->StateL(6), Qt::Checked);
    EXPECT_EQ(Rows(f), QStringList({"HR SELECT=G UPDATE=G", "PUBLIC SELECT=* UPDATE=G"}));
    EXPECT_TRUE(host->Modified());
    // Unticking SELECT for PUBLIC alone.
    Select(f, {"PUBLIC"});
    ClickBox(f, 5, 0);
    // Marks are compared with the loaded ones, not with the last click, so HR's UPDATE from the
    // earlier double selection is still written although PUBLIC alone is selected now.
    EXPECT_EQ(Source(f), QStringList({"GRANT UPDATE ON SCOTT.EMP TO HR WITH GRANT OPTION", "/",
                                      "REVOKE SELECT ON SCOTT.EMP FROM PUBLIC", "/",
                                      "GRANT UPDATE ON SCOTT.EMP TO PUBLIC WITH GRANT OPTION", "/"}));
    // Ticking back to the loaded state writes nothing for that cell; a second call gives the same.
    ClickBox(f, 5, 0);
    // Unticking the left box takes UPDATE from G to empty, its loaded state, so PUBLIC drops out
    // of the statements.
    ClickBox(f, 6, 0);
    EXPECT_EQ(Source(f), QStringList({"GRANT UPDATE ON SCOTT.EMP TO HR WITH GRANT OPTION", "/"}));
    EXPECT_EQ(Source(f), QStringList({"GRANT UPDATE ON SCOTT.EMP TO HR WITH GRANT OPTION", "/"}));
    host->SetModified(false);
}

TEST_F(GrantFrame, ShowAllListsEveryUserThenPublicWithTheirImages)
{
    server.SetDba(true);
    server.Dictionary().Define("DBA_ROLES", "ROLE VARCHAR2(30)", {{"APP_ROLE"}, {"CONNECT"}});
    // As a DBA the frame reads this view instead of ALL_TAB_PRIVS, so the fixture's grants do not
    // count here and HR holds nothing.
    server.Dictionary().Define("DBA_TAB_PRIVS",
                               "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                               "OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30)",
                               {{"APP_ROLE", "SELECT", "NO", "SCOTT", "EMP"}});
    GrantHost* host = Host(45, "SCOTT", "EMP");
    TfraGrant& f = *host->frame;
    EXPECT_EQ(Rows(f), QStringList({"APP_ROLE SELECT=*"}));
    // The mode switch reloads the editor.
    f.rdoShowAll->click();
    EXPECT_EQ(host->reloads, 2);
    const QStringList rows = Rows(f);
    const int hr = RowOf(f, "HR"), scott = RowOf(f, "SCOTT"), pub = RowOf(f, "PUBLIC"), role = RowOf(f, "APP_ROLE");
    // Stops the test on a missing row, since the checks below would otherwise ask for item -1.
    ASSERT_TRUE(hr >= 0 && scott >= 0 && pub >= 0 && role >= 0) << rows.join(",").toStdString();
    EXPECT_LT(hr, pub);
    EXPECT_LT(pub, role);
    EXPECT_EQ(f.lstGrant->Item(scott).ImageIndex, 3);
    EXPECT_EQ(f.lstGrant->Item(hr).ImageIndex, 2);
    EXPECT_EQ(f.lstGrant->Item(pub).ImageIndex, 2);
    EXPECT_EQ(f.lstGrant->Item(role).ImageIndex, 68);
    // contains() compares whole entries, so a bare HR proves that the row has no mark.
    EXPECT_TRUE(rows.contains("HR"));
    // Nothing selected held: all boxes unchecked.
    Select(f, {"HR"});
    for (int i = 0; i < f.chkGrant->count(); ++i)
        EXPECT_EQ(f.chkGrant->StateL(i), Qt::Unchecked);
}

TEST_F(GrantFrame, ADirectoryGrantsReadOnItsNameAlone)
{
    GrantHost* host = Host(72, "SYS", "DATA_DIR");
    TfraGrant& f = *host->frame;
    EXPECT_EQ(f.chkGrant->count(), 1);
    EXPECT_EQ(f.chkGrant->item(0)->text(), "READ(目录参照权限)");
    EXPECT_EQ(Rows(f), QStringList({"HR READ=*"}));
    Select(f, {"HR"});
    // The right box turns * into G, which comes out as a single GRANT without a REVOKE.
    ClickBox(f, 0, 1);
    EXPECT_EQ(Source(f), QStringList({"GRANT READ ON DIRECTORY DATA_DIR TO HR WITH GRANT OPTION", "/"}));
    host->SetModified(false);
}

TEST_F(GrantFrame, AKindWithoutPrivilegesShowsOnlyTheGranteeColumn)
{
    GrantHost* host = Host(46, "SCOTT", "EMP_IX");
    TfraGrant& f = *host->frame;
    EXPECT_EQ(f.lstGrant->ColumnCount(), 1);
    EXPECT_EQ(f.chkGrant->count(), 0);
    EXPECT_EQ(f.lstGrant->Count(), 0);
    EXPECT_TRUE(Source(f).isEmpty());
}

TEST_F(GrantFrame, ADictionaryErrorReachesTheEditorAndLeavesTheFrameUsable)
{
    GrantHost* host = Host(45, "SCOTT", "EMP");
    TfraGrant& f = *host->frame;
    // Set after Host has loaded the frame, so the first read succeeds and the next one fails.
    server.OnMatch("FROM ALL_TAB_PRIVS").Fails(942, "table or view does not exist");
    {
        // The reload of the mode switch fails in the editor: the application shows the error.
        DialogResponder r;
        r.Answer(IDOK);
        f.rdoShowAll->setChecked(true);
        EXPECT_EQ(r.Asked(0).text, "ORA-00942: table or view does not exist");
    }
    // Called directly, without the editor's reload around it, the same failure comes out as an
    // exception instead of a dialog.
    EXPECT_THROW(f.ShowData("SCOTT", "EMP"), std::exception);
    // Every grantee read before the error is listed, with nothing marked.
    EXPECT_GE(RowOf(f, "PUBLIC"), 0);
    EXPECT_EQ(Rows(f).filter("=").size(), 0);
    // HR can be selected although it shows no mark, because the frame is in show-all mode now.
    Select(f, {"HR"});
    EXPECT_TRUE(f.chkGrant->isEnabled());
}

} // namespace
