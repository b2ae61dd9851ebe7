// The session and lock monitors' statements and texts, without a window.

#include "monitor/zqsessionsql.h"

#include "controls/zqlistrows.h"

#include <gtest/gtest.h>

TEST(SessionCommandName, CodesWithTheirGapsAndBlanks)
{
    // The codes sit on both sides of each gap. A code without a name gives its number, 0 gives an
    // empty text, 68 and 69 share one name, and the blank at the end of 74 is expected.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, ""},
        {1, "CREATE TABLE"},
        {3, "SELECT"},
        {47, "PL/SQL EXECUTE"},
        {68, "DROP PROCEDURE"},
        {69, "DROP PROCEDURE"},
        {74, "CREATE MATERIALIZED VIEW "},
        {76, "DROP MATERIALIZED VIEW"},
        {77, "77"},
        {78, "78"},
        {79, "ALTER ROLE"},
        {80, "80"},
        {84, "84"},
        {85, "TRUNCATE TABLE"},
        {86, "TRUNCATE CLUSTER"},
        {87, "87"},
        {88, "ALTER VIEW"},
        {89, "89"},
        {90, "90"},
        {91, "CREATE FUNCTION"},
        {99, "DROP PACKAGE BODY"},
        {100, "100"},
        {189, "189"},
        {-1, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionCommandName(c.code), QString::fromLatin1(c.name)) << c.code;
    // Of the codes 1 to 99, 89 have a name and ten fall back to their number. The count catches a
    // lost or added name that the table above doesn't list.
    int named = 0;
    for (int code = 1; code < 100; ++code)
        named += SessionCommandName(code) != QString::number(code);
    EXPECT_EQ(named, 89);
}

TEST(SessionSQL, TheStatementsFollowTheFiltersAndTheVersion)
{
    // The flags ask for user and background sessions. With both set no condition is needed, so the
    // WHERE disappears altogether.
    EXPECT_TRUE(SessionListSQL(true, false).endsWith(" FROM V$SESSION WHERE TYPE = 'USER'"));
    EXPECT_TRUE(SessionListSQL(false, true).endsWith(" FROM V$SESSION WHERE TYPE = 'BACKGROUND'"));
    EXPECT_TRUE(SessionListSQL(true, true).endsWith(" FROM V$SESSION"));
    EXPECT_TRUE(LockListSQL(true, false).endsWith("AND A.SID = C.SID AND C.TYPE = 'USER'"));
    EXPECT_TRUE(LockListSQL(true, true).endsWith("AND A.SID = C.SID"));

    // The version rule isn't a simple threshold: 100200 reads the numbers alone, while both the
    // older 81700 and the newer 110200 bring in V$STATNAME.
    EXPECT_EQ(SessionStatisticsSQL(100200), "SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID");
    EXPECT_TRUE(SessionStatisticsSQL(110200).contains("V$STATNAME B"));
    EXPECT_TRUE(SessionStatisticsSQL(81700).contains("V$STATNAME B"));
    EXPECT_TRUE(SessionCursorSQL(90000).startsWith("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR"));
    EXPECT_TRUE(SessionCursorSQL(110000).contains("B.SQL_TEXT"));

    // The first flag lets objects of SYS in and the second those of PUBLIC; each one left off adds
    // its own exclusion.
    EXPECT_EQ(SessionAccessSQL(100200, false, false),
              "SELECT OBJECT, OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :SID AND OWNER <> 'PUBLIC' AND OWNER <> 'SYS'");
    EXPECT_EQ(SessionAccessSQL(100200, true, true), "SELECT OBJECT, OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :SID");
    EXPECT_TRUE(SessionAccessSQL(80100, true, false).endsWith("A.TYPE = B.OBJECT_TYPE AND A.SID = :SID AND A.OWNER <> 'PUBLIC'"));
    EXPECT_TRUE(SessionAccessSQL(70100, false, true).contains("B.OBJECT_TYPE, B.OBJECT_ID"));
    EXPECT_TRUE(SessionAccessSQL(70100, false, true).endsWith("A.SID = :SID AND A.OWNER <> 'SYS'"));

    // IMMEDIATE is added at 80100 but not yet at 80000. SID and serial number are written into the
    // text here, while the trace block binds them.
    EXPECT_EQ(KillSessionSQL(80000, 17, 4711), "ALTER SYSTEM KILL SESSION '17,4711'");
    EXPECT_EQ(KillSessionSQL(80100, 17, 4711), "ALTER SYSTEM KILL SESSION '17,4711' IMMEDIATE");
    EXPECT_EQ(SessionTraceSQL(true), "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;");
    EXPECT_EQ(SessionTraceSQL(false), "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, FALSE); END;");

    // The name starts after the last backslash or, as in D:sqlplus.exe, after the drive's colon. A
    // text with neither comes back whole.
    EXPECT_EQ(ProgramName("C:\\Oracle\\bin\\sqlplus.exe"), "sqlplus.exe");
    EXPECT_EQ(ProgramName("D:sqlplus.exe"), "sqlplus.exe");
    EXPECT_EQ(ProgramName("oracle@db1 (PMON)"), "oracle@db1 (PMON)");
}

TEST(SessionSQL, TheColoursMarkTheOwnSessionAndTheBlockingAndWaitingLocks)
{
    // Only what the colour rule reads is filled in: the caption with the padded session number and
    // the status as first sub-item.
    const auto session = [](const char* sid, const char* status) {
        TzqListItem item;
        item.Caption = sid;
        item.SubItems = {status};
        return item;
    };
    const TzqListItem own = session("     101", "ACTIVE");
    const TzqListItem active = session("      17", "ACTIVE");
    const TzqListItem idle = session("      18", "INACTIVE");
    // The own session is ACTIVE too, so blue takes precedence over the red of an active session.
    EXPECT_EQ(SessionCellColor(own, 1, 101), QColor(Qt::blue));
    EXPECT_EQ(SessionCellColor(active, 1, 101), QColor(Qt::red));
    EXPECT_FALSE(SessionCellColor(active, 0, 101).isValid());
    EXPECT_FALSE(SessionCellColor(idle, 1, 101).isValid());

    // Sub-items of a lock row: ... 8 type, 9 held, 10 requested, 11 time, 12 BLOCK.
    const auto lock = [](const char* sid, const char* requested, const char* block) {
        TzqListItem item;
        item.Caption = sid;
        // All 13 sub-items must exist before 10 and 12 are set by index.
        for (int i = 0; i < 13; ++i)
            item.SubItems << QString();
        item.SubItems[10] = requested;
        item.SubItems[12] = block;
        return item;
    };
    // Column 0 is the caption, so column 9 shows sub-item 8, the type. BLOCK of 1 colours that
    // cell and leaves column 10 alone as long as nothing is requested.
    EXPECT_EQ(LockCellColor(lock("17", "", "1"), 9, 101), QColor(Qt::red)) << "a blocker's type";
    EXPECT_FALSE(LockCellColor(lock("17", "", "1"), 10, 101).isValid());
    EXPECT_EQ(LockCellColor(lock("18", "排他", "0"), 10, 101), QColor(Qt::red)) << "a waiter's held mode";
    EXPECT_EQ(LockCellColor(lock("101", "排他", "1"), 10, 101), QColor(Qt::red)) << "red wins over blue";
    // Red covers only the cells that tell of blocking or waiting; another cell of the own
    // session's row stays blue.
    EXPECT_EQ(LockCellColor(lock("101", "排他", "1"), 3, 101), QColor(Qt::blue));
    EXPECT_FALSE(LockCellColor(lock("18", "", "0"), 9, 101).isValid());
}
