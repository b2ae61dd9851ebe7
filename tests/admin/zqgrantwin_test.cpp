// What the grant window reads and sends, without a window.

#include "admin/zqgrantwin.h"

#include <gtest/gtest.h>

namespace {

// Puts the target's index in front of each statement, so one list comparison checks the text, the
// order and which object a step belongs to.
QStringList SQL(const QList<TGrantStep>& steps)
{
    QStringList out;
    for (const TGrantStep& s : steps)
        out << QString::number(s.Target) + ": " + s.SQL;
    return out;
}

// A changed or unchanged line of the window: the left mark is the privilege and the right one its
// grant option, first as they are now and then as they were loaded. The final true enables the
// line.
TGrantMarks Line(Qt::CheckState left, Qt::CheckState right, Qt::CheckState savedLeft, Qt::CheckState savedRight)
{
    return {left, right, savedLeft, savedRight, true};
}

// Positions in the alphabetical keyword list, where ALTER is 0 and READ is 5. The same number
// indexes the lines and gives the bit in a privilege mask.
constexpr int kSelectPrivilege = 7;
constexpr int kExecutePrivilege = 2;

TEST(GrantWindow, PrivilegesByType)
{
    EXPECT_EQ(GrantKeyword(0), "ALTER");
    EXPECT_EQ(GrantKeyword(6), "REFERENCES");
    // Spells out a mask in keyword order, bit 0 first, so a failure shows names and not a number.
    const auto names = [](int bits) {
        QStringList out;
        for (int k = 0; k < kGrantPrivileges; ++k)
            if (bits & (1 << k))
                out << GrantKeyword(k);
        return out.join(' ');
    };
    EXPECT_EQ(names(GrantPrivilegesOf(45)), "ALTER DELETE INDEX INSERT REFERENCES SELECT UPDATE");
    EXPECT_EQ(names(GrantPrivilegesOf(47)), "DELETE INSERT SELECT UPDATE");
    EXPECT_EQ(names(GrantPrivilegesOf(54)), "EXECUTE");
    EXPECT_EQ(names(GrantPrivilegesOf(58)), "ALTER SELECT");
    EXPECT_EQ(names(GrantPrivilegesOf(60)), "ALTER DELETE EXECUTE INDEX INSERT REFERENCES SELECT UPDATE");
    EXPECT_EQ(names(GrantPrivilegesOf(61)), "SELECT");
    EXPECT_EQ(names(GrantPrivilegesOf(72)), "READ");
    EXPECT_EQ(GrantPrivilegesOf(46), 0) << "an index takes none";
    // A table and a procedure together: everything but READ.
    EXPECT_EQ(names(GrantPrivilegesOf(45) | GrantPrivilegesOf(51)),
              "ALTER DELETE EXECUTE INDEX INSERT REFERENCES SELECT UPDATE");
}

TEST(GrantWindow, ReadsAndMarks)
{
    // The two views name the owner column differently: DBA_TAB_PRIVS has OWNER, ALL_TAB_PRIVS has
    // TABLE_SCHEMA. The binds are the same for both, so the caller need not care which one is
    // read.
    const QString dba = GrantCountSQL(true);
    EXPECT_TRUE(dba.startsWith("SELECT SUM(DECODE(PRIVILEGE, 'ALTER', 1, 0)) ALT, "));
    EXPECT_TRUE(dba.contains("SUM(DECODE(GRANTABLE, 'YES', DECODE(PRIVILEGE, 'UPDATE', 1, 0), 0)) UPDG FROM DBA_TAB_PRIVS "
                             "WHERE GRANTEE = :GRANTNAME AND OWNER = :OWNER AND TABLE_NAME = :TABNAME"));
    EXPECT_TRUE(GrantCountSQL(false).endsWith("FROM ALL_TAB_PRIVS WHERE GRANTEE = :GRANTNAME AND TABLE_SCHEMA = :OWNER "
                                              "AND TABLE_NAME = :TABNAME"));
    EXPECT_EQ(GrantCountSQL(true).count(" FROM "), 1);
    EXPECT_TRUE(GrantListSQL(false).contains("FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME"));
    // List entries are exactly ten characters wide: longer text is cut, and READ is filled up with
    // six blanks.
    EXPECT_EQ(GrantListText("ON COMMIT REFRESH"), "ON COMMIT ");
    EXPECT_EQ(GrantListText("READ"), "READ      ");

    // Compares how many of the selected objects hold the privilege with how many are selected: 3
    // of 3 is checked, 2 of 3 is grayed.
    EXPECT_EQ(GrantMark(3, 3), Qt::Checked);
    EXPECT_EQ(GrantMark(2, 3), Qt::PartiallyChecked);
    EXPECT_EQ(GrantMark(0, 3), Qt::Unchecked);
    EXPECT_EQ(GrantMark(0, 0), Qt::Unchecked) << "nothing selected: clear";
}

TEST(GrantWindow, StepsForChangedApplicableLines)
{
    QList<TGrantMarks> lines(kGrantPrivileges);
    for (TGrantMarks& l : lines)
        l.Enabled = true;
    // SELECT is switched on without its option, EXECUTE below with it. Each goes only to targets
    // whose type takes the privilege, so SELECT reaches EMP and EXECUTE reaches the procedure.
    lines[kSelectPrivilege] = Line(Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked);
    lines[kExecutePrivilege] = Line(Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Unchecked);
    lines[0] = Line(Qt::PartiallyChecked, Qt::Unchecked, Qt::PartiallyChecked, Qt::Unchecked); // untouched
    // A grayed mark that was cleared counts as a change and becomes a REVOKE.
    lines[1] = Line(Qt::Unchecked, Qt::Unchecked, Qt::PartiallyChecked, Qt::Unchecked);
    const QList<TGrantTarget> targets = {{"SCOTT", "EMP", 45}, {"SCOTT", "p", 51}, {"SYS", "DATA_DIR", 72}};
    // Starts as true so that the check after the call shows GrantSteps resets it.
    bool optionRemoved = true;
    // Steps run target by target, and in keyword order within a target: DELETE is 1 and SELECT is
    // 7, so the REVOKE comes first. The directory gets nothing because neither privilege applies
    // to it.
    EXPECT_EQ(SQL(GrantSteps(targets, lines, "ro_role", &optionRemoved)),
              QStringList({"0: REVOKE DELETE ON SCOTT.EMP FROM \"ro_role\"", "0: GRANT SELECT ON SCOTT.EMP TO \"ro_role\"",
                           "1: GRANT EXECUTE ON SCOTT.\"p\" TO \"ro_role\" WITH GRANT OPTION"}));
    EXPECT_FALSE(optionRemoved);

    // A disabled line sends nothing; READ goes to the directory without its owner.
    lines = QList<TGrantMarks>(kGrantPrivileges);
    lines[5] = Line(Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked);
    lines[5].Enabled = false;
    EXPECT_TRUE(GrantSteps(targets, lines, "APP", &optionRemoved).isEmpty());
    lines[5].Enabled = true;
    EXPECT_EQ(SQL(GrantSteps(targets, lines, "APP", &optionRemoved)), QStringList({"2: GRANT READ ON DIRECTORY DATA_DIR TO APP"}));
}

TEST(GrantWindow, RemovingOnlyTheGrantOption)
{
    QList<TGrantMarks> lines(kGrantPrivileges);
    // The privilege stays checked while its option goes from grayed to clear. The two masks in
    // each target below tell which privileges it holds and which of them carry the option.
    lines[kSelectPrivilege] = Line(Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked);
    // EMP holds SELECT with the option, DEPT without it: only EMP changes.
    QList<TGrantTarget> targets = {{"S", "EMP", 45, 1 << kSelectPrivilege, 1 << kSelectPrivilege}, {"S", "DEPT", 45, 1 << kSelectPrivilege, 0}};
    bool optionRemoved = false;
    // Oracle can't take away the grant option alone, so the privilege is revoked and then granted
    // again without it. In the reverse order the object would end up without the privilege.
    EXPECT_EQ(SQL(GrantSteps(targets, lines, "APP", &optionRemoved)),
              QStringList({"0: REVOKE SELECT ON S.EMP FROM APP", "0: GRANT SELECT ON S.EMP TO APP"}));
    // Tells the caller that an option was removed.
    EXPECT_TRUE(optionRemoved);

    // A grayed privilege keeps its place; only the option goes where it was.
    lines[kSelectPrivilege] = Line(Qt::PartiallyChecked, Qt::Unchecked, Qt::PartiallyChecked, Qt::PartiallyChecked);
    // DEPT holds nothing here. A grant based on the grayed mark alone would give it a privilege it
    // did not have.
    targets = {{"S", "EMP", 45, 1 << kSelectPrivilege, 1 << kSelectPrivilege}, {"S", "DEPT", 45, 0, 0}};
    EXPECT_EQ(SQL(GrantSteps(targets, lines, "APP", &optionRemoved)),
              QStringList({"0: REVOKE SELECT ON S.EMP FROM APP", "0: GRANT SELECT ON S.EMP TO APP"}));
}

TEST(GrantWindow, RevokeFromTheGrantedList)
{
    EXPECT_EQ(GrantRevokeSQL("ON COMMIT REFRESH", {"S", "MV1", 61}, "APP", false, false), "REVOKE ON COMMIT REFRESH ON S.MV1 FROM APP");
    // The trailing blank comes from the padded list text and must not reach the statement. CASCADE
    // CONSTRAINTS goes before FORCE.
    EXPECT_EQ(GrantRevokeSQL("REFERENCES ", {"S", "EMP", 45}, "PUBLIC", true, true),
              "REVOKE REFERENCES ON S.EMP FROM PUBLIC CASCADE CONSTRAINTS FORCE");
    EXPECT_EQ(GrantRevokeSQL("READ", {"SYS", "D1", 72}, "x y", false, false), "REVOKE READ ON DIRECTORY D1 FROM \"x y\"");
    // Owner and name are quoted separately; with the dot left bare, a would be taken for the
    // owner.
    EXPECT_EQ(GrantObjectName({"a.b", "c", 45}), "\"a.b\".\"c\"") << "an owner holding a dot stays whole";
}

} // namespace
