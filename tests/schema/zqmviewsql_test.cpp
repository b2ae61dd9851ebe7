// The statements of the materialized view, materialized view log and refresh group editors without
// a window: queries by server version, load mappings, the re-create decisions and the CREATE,
// ALTER, DROP and package calls, in a window and in script text under the script option Owner.

#include "schema/zqmviewlogsql.h"
#include "schema/zqmviewsql.h"
#include "schema/zqrefreshsql.h"

#include "core/zqdatetime.h"

#include <gtest/gtest.h>

namespace {

// Builds the rule that makes the statement writers produce script text. The owner value picks how
// the owner prefix is treated, and LoginUser is what a view's schema is compared with. For SCOTT's
// own view, 0 keeps the prefix and 1 to 3 drop it.
TPrefixRule ScriptRule(int owner)
{
    TPrefixRule rule;
    rule.Script = true;
    rule.Owner = owner;
    rule.LoginUser = "SCOTT";
    return rule;
}

// The common starting point that the tests vary one field at a time: method 1, which CREATE writes
// as FAST, on demand, with no schedule and no storage lines. The query holds a line break on
// purpose, because the writers must put each of its lines into the list as an entry of its own.
TMViewSpec DemandView()
{
    TMViewSpec s;
    s.Schema = "SCOTT";
    s.Name = "MV";
    s.Method = 1;
    s.OnDemand = true;
    s.Query = "SELECT *\nFROM EMP";
    return s;
}

// The process's display formats for one test: two-digit years, as the options offer them.
struct TwoDigitYears {
    // FormatSettings belongs to the whole process, so a changed value would leak into later tests.
    // The member initializer copies the old formats before the constructor body overwrites them,
    // and the destructor puts them back on any way out of the scope, an exception included.
    TwoDigitYears() : saved(FormatSettings) { FormatSettings = {"yy/MM/dd", "yy/MM/dd", "HH:mm:ss", "HH:mm:ss"}; }
    ~TwoDigitYears() { FormatSettings = saved; }
    TFormatSettings saved;
};

TEST(MViewSQL, QueriesByServerVersion)
{
    const QString v10 = MViewQuerySQL(100200, 10020004);
    EXPECT_TRUE(v10.startsWith("SELECT A.REFRESH_METHOD, A.REFRESH_MODE, A.UPDATABLE, A.REFRESH_METHOD, A.QUERY, B.CLUSTER_NAME, "));
    EXPECT_TRUE(v10.contains("B.LOGGING, B.CACHE , B.COMPRESSION FROM ALL_MVIEWS A, ALL_TABLES B WHERE A.OWNER = :OWNER"));
    // Compression from 9.2.0.3 on: 9.2.0.2 reads an empty text in its place.
    EXPECT_TRUE(MViewQuerySQL(90200, 9020002).contains("B.LOGGING, B.CACHE , '' FROM"));
    EXPECT_TRUE(MViewQuerySQL(90200, 9020003).contains(", B.COMPRESSION FROM"));
    // On 7.3 a blank literal stands in for a column the server lacks, so the select list keeps its
    // positions and the same loading order works for old and new servers.
    const QString v7 = MViewQuerySQL(70300, 7030400);
    EXPECT_TRUE(v7.contains("A.UPDATABLE, ' ' REFRESH_METHOD, A.QUERY"));
    EXPECT_TRUE(v7.contains("' ' LOGGING, ' ' CACHE , '' FROM"));
    EXPECT_FALSE(MViewHasCompress(9020002));
    EXPECT_TRUE(MViewHasCompress(9020003));

    // The index is the value that TMViewSpec::Method carries: 0 is written as COMPLETE and 1 as
    // FAST. NEVER has no entry and gives -1, which MViewCreateSQL writes as no method word at all.
    EXPECT_EQ(MViewMethodIndex("COMPLETE"), 0);
    EXPECT_EQ(MViewMethodIndex("FAST"), 1);
    EXPECT_EQ(MViewMethodIndex("FORCE"), 2);
    EXPECT_EQ(MViewMethodIndex("NEVER"), -1);
}

// Dates typed in the display format are read by the program and written in the fixed mask: 81
// stays 1981 where the server would read YY as 2081.
TEST(MViewSQL, ScheduleDates)
{
    // Must exist before the first call below, because the typed text is read with the process's
    // current formats.
    const TwoDigitYears formats;
    const struct {
        QString text, expected;
    } cases[] = {
        {"81/05/01", "TO_DATE('1981-05-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')"},
        {" 81/5/1 14:07:09 ", "TO_DATE('1981-05-01 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')"},
        {" sysdate + 1 ", " sysdate + 1 "}, // as typed, blanks and all
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleDateSQL(c.text, kMViewStartField), c.expected) << c.text.toStdString();
    // Anything else is refused before it reaches the server, naming the field.
    for (const QString text : {"O'Brien", "81/02/30", "TO_DATE('1981-05-01', 'YYYY-MM-DD')"}) {
        // The call has to throw an EzqError. Reaching the line after it is the failure, and an
        // exception of another type would pass the handler and fail the test as well. 81/02/30
        // fits the format but is no day of the calendar, so matching the pattern is not enough.
        try {
            ScheduleDateSQL(text, kMViewStartField);
            ADD_FAILURE() << text.toStdString();
        } catch (const EzqError& e) {
            // The expected text comes from NotADateMessage too, so this checks that the typed text
            // and the field's label arrive in the message, not how the message is worded.
            EXPECT_EQ(QString::fromUtf8(e.what()), NotADateMessage(text, "开始时刻"));
        }
    }
}

// The refresh group's next date is an expression; only a date in the display format is rewritten.
TEST(RefreshSQL, NextDates)
{
    const TwoDigitYears formats;
    EXPECT_EQ(RefreshNextDateSQL("81/05/01 14:07:09"), "TO_DATE('1981-05-01 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')");
    // A TO_DATE call passes unchanged here, while ScheduleDateSQL refuses one. The two functions
    // must not be swapped for each other.
    for (const QString text : {"SYSDATE + 1", "TO_DATE('1981-05-01 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')"})
        EXPECT_EQ(RefreshNextDateSQL(text), text);
}

TEST(MViewSQL, NeedsRecreateForEachReason)
{
    // With equal queries and the flags at their defaults nothing asks for a new view, so an ALTER
    // is enough. Each case below starts from a copy of this one.
    TMViewChange none;
    none.Query = none.QuerySaved = "SELECT 1 FROM DUAL";
    EXPECT_FALSE(MViewNeedsRecreate(none));
    // Pointers to members let one loop set each flag alone, so a reason that is ignored cannot
    // hide behind another. A flag added to TMViewChange has to be added here by hand.
    bool TMViewChange::*flags[] = {&TMViewChange::IsNew,           &TMViewChange::TextMode,     &TMViewChange::SourcePage,
                                   &TMViewChange::StorageIsCreate, &TMViewChange::MethodChanged, &TMViewChange::UpdateChanged};
    for (auto flag : flags) {
        TMViewChange c = none;
        c.*flag = true;
        EXPECT_TRUE(MViewNeedsRecreate(c));
    }
    TMViewChange query = none;
    // One trailing blank is enough to count as a changed query: the texts are compared without
    // trimming.
    query.Query += " ";
    EXPECT_TRUE(MViewNeedsRecreate(query)) << "an exact comparison";
}

TEST(MViewSQL, CreateWithMethodModeAndSchedule)
{
    const TwoDigitYears formats;
    TMViewSpec s = DemandView();
    s.StartDate = "81/01/31";
    // The blanks around this expression do not reach the statement, which reads NEXT SYSDATE + 1
    // with single blanks, although ScheduleDateSQL returns such a text as typed.
    s.NextDate = " SYSDATE + 1 ";
    s.ForUpdate = true;
    // Storage clauses arrive as finished lines and are placed between the CREATE line and the
    // REFRESH line.
    s.StorageCreate = {"TABLESPACE USERS"};
    QStringList out;
    MViewCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE MATERIALIZED VIEW SCOTT.MV", "TABLESPACE USERS", "REFRESH FAST ON DEMAND",
                                "START WITH TO_DATE('1981-01-31 00:00:00', 'SYYYY-MM-DD HH24:MI:SS') NEXT SYSDATE + 1",
                                "FOR UPDATE", "AS",
                                "SELECT *", "FROM EMP", "/"}));

    // On commit the schedule is never written; no method selected leaves the word out.
    s.OnDemand = false;
    // Both schedule dates are still set from the first part, and that is what shows that ON COMMIT
    // suppresses them. With method -1 the empty word leaves its blank behind, hence the two blanks
    // in the REFRESH line.
    s.OnCommit = true;
    s.Method = -1;
    s.ForUpdate = false;
    s.StorageCreate.clear();
    out.clear();
    MViewCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE MATERIALIZED VIEW SCOTT.MV", "REFRESH  ON COMMIT", "AS", "SELECT *", "FROM EMP", "/"}));

    // Neither mode: a refresh line without a mode and no schedule; a lone NEXT part on demand.
    s.OnCommit = false;
    s.Method = 0;
    out.clear();
    MViewCreateSQL(s, out);
    EXPECT_EQ(out.at(1), "REFRESH COMPLETE");
    s.OnDemand = true;
    // NextDate is still set, so the schedule line now begins with NEXT. It is entry 2, after the
    // CREATE line and the REFRESH line, since the storage lines were cleared above.
    s.StartDate.clear();
    out.clear();
    MViewCreateSQL(s, out);
    EXPECT_EQ(out.at(2), "NEXT SYSDATE + 1");
}

TEST(MViewSQL, CreateInEveryOwnerMode)
{
    // Indexed by the option's value. The login user owns the view here, so just the value 0 writes
    // the prefix.
    const QString expected[] = {"CREATE MATERIALIZED VIEW SCOTT.MV", "CREATE MATERIALIZED VIEW MV",
                                "CREATE MATERIALIZED VIEW MV", "CREATE MATERIALIZED VIEW MV"};
    for (int owner = 0; owner < 4; ++owner) {
        TMViewSpec s = DemandView();
        s.Prefix = ScriptRule(owner);
        QStringList out;
        MViewCreateSQL(s, out);
        EXPECT_EQ(out.first(), expected[owner]) << owner;
    }
    // Another owner's view keeps its prefix where the option says so.
    TMViewSpec s = DemandView();
    // Under the same option 1 that drops SCOTT from SCOTT's view, HR stays, because it differs
    // from the login user. Without it the script would create the view in the wrong schema.
    s.Schema = "HR";
    s.Prefix = ScriptRule(1);
    QStringList out;
    MViewCreateSQL(s, out);
    EXPECT_EQ(out.first(), "CREATE MATERIALIZED VIEW HR.MV");
}

TEST(MViewSQL, AlterWritesWhatChanged)
{
    // Schedule only: the mode's refresh line with two blanks, the schedule, NEXT NULL when cleared.
    TMViewSpec s = DemandView();
    // A start date without a next date gives NEXT NULL, while two empty dates write no schedule
    // line, as the compression case below shows. The method is not written although the spec holds
    // FAST: a changed method is a reason to re-create the view, so ALTER names the mode alone.
    s.StartDate = "SYSDATE";
    QStringList out;
    MViewAlterSQL(s, out);
    EXPECT_EQ(out, QStringList({"ALTER MATERIALIZED VIEW SCOTT.MV", "REFRESH  ON DEMAND", "START WITH SYSDATE NEXT NULL", "/"}));

    // Neither mode and no storage change: nothing at all.
    s.OnDemand = false;
    out.clear();
    MViewAlterSQL(s, out);
    EXPECT_TRUE(out.isEmpty());

    // Compression on a 9.2.0.3 server: MOVE NOCOMPRESS before, MOVE COMPRESS after the main ALTER.
    s = DemandView();
    // Compression takes an ALTER of its own, each closed by its own "/". All three fields count:
    // HasCompress for the server, CompressChanged for the edit, and Compress for the direction,
    // which also decides the side of the main ALTER it lands on.
    s.StorageAlter = {"PCTFREE 20"};
    s.HasCompress = true;
    s.CompressChanged = true;
    s.Compress = false;
    out.clear();
    MViewAlterSQL(s, out);
    EXPECT_EQ(out, QStringList({"ALTER MATERIALIZED VIEW SCOTT.MV", "MOVE NOCOMPRESS", "/", "ALTER MATERIALIZED VIEW SCOTT.MV",
                                "PCTFREE 20", "REFRESH  ON DEMAND", "/"}));
    s.Compress = true;
    out.clear();
    MViewAlterSQL(s, out);
    // The main ALTER fills entries 0 to 3 (its first line, PCTFREE 20, the REFRESH line and "/"),
    // so the MOVE statement starts at entry 4.
    EXPECT_EQ(out.mid(4), QStringList({"ALTER MATERIALIZED VIEW SCOTT.MV", "MOVE COMPRESS", "/"}));
    // CompressChanged and Compress stay true, so the missing server support alone must hold back
    // the MOVE.
    s.HasCompress = false;
    out.clear();
    MViewAlterSQL(s, out);
    EXPECT_FALSE(out.join("\n").contains("MOVE")) << "below 9.2.0.3";

    // Partition statements come last, always.
    s.StoragePartitions = {"ALTER MATERIALIZED VIEW SCOTT.MV ADD PARTITION P2", "/"};
    out.clear();
    MViewAlterSQL(s, out);
    EXPECT_EQ(out.mid(out.size() - 2), s.StoragePartitions);
}

TEST(MViewSQL, DropAndRefreshNameTheOwner)
{
    EXPECT_EQ(MViewDropStatement("SCOTT", "mv"), "DROP MATERIALIZED VIEW SCOTT.\"mv\"");
    EXPECT_EQ(MViewRefreshSQL("HR", "MV"), "BEGIN DBMS_MVIEW.REFRESH('HR.MV'); END;");
    // Two levels of quoting, in this order: the name is not a plain identifier, so it gets double
    // quotes, and then its apostrophe is doubled because the whole name sits in a string literal.
    // it's becomes "it's" and then "it''s".
    EXPECT_EQ(MViewRefreshSQL("HR", "it's"), "BEGIN DBMS_MVIEW.REFRESH('HR.\"it''s\"'); END;");
}

TEST(MViewLogSQL, QueriesAndKeys)
{
    // The second argument chooses the dictionary view: false reads USER_MVIEW_LOGS, true
    // DBA_MVIEW_LOGS.
    const QString user = MViewLogQuerySQL(100200, false);
    EXPECT_TRUE(user.startsWith("SELECT A.LOG_TABLE, A.ROWIDS, A.PRIMARY_KEY, A.FILTER_COLUMNS, B.PCT_FREE"));
    EXPECT_TRUE(user.contains("B.LOGGING, B.CACHE FROM USER_MVIEW_LOGS A, ALL_TABLES B WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME"));
    EXPECT_TRUE(MViewLogQuerySQL(100200, true).contains("FROM DBA_MVIEW_LOGS A, ALL_TABLES B"));
    // The second literal stands where newer servers return PRIMARY_KEY but is named
    // REFRESH_METHOD, so the versions agree in the column's position and not in its name.
    const QString v7 = MViewLogQuerySQL(70300, false);
    EXPECT_TRUE(v7.contains("' ' ROWIDS, ' ' REFRESH_METHOD, ' ' FILTER_COLUMNS, "));
    EXPECT_TRUE(v7.contains("' ' LOGGING, B.CACHE"));

    // Index 2 means both kinds, which MViewLogCreateSQL writes as WITH PRIMARY KEY, ROWID. Neither
    // kind gives -1.
    EXPECT_EQ(MViewLogKeyIndex("NO", "YES"), 0);
    EXPECT_EQ(MViewLogKeyIndex("YES", "NO"), 1);
    EXPECT_EQ(MViewLogKeyIndex("YES", "YES"), 2);
    EXPECT_EQ(MViewLogKeyIndex("NO", "NO"), -1);
}

TEST(MViewLogSQL, CreateAlterDropAndRecreate)
{
    TMViewLogSpec s;
    s.Owner = "SCOTT";
    s.Table = "EMP";
    s.Key = 2;
    s.DBVer = 100200;
    s.StorageCreate = {"TABLESPACE USERS"};
    QStringList out;
    MViewLogCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP", "TABLESPACE USERS", "WITH PRIMARY KEY, ROWID", "/"}));
    // Key keeps its value 2, so it is the server version that removes the WITH line.
    s.DBVer = 70300;
    s.Prefix = ScriptRule(1);
    out.clear();
    MViewLogCreateSQL(s, out);
    EXPECT_EQ(out, QStringList({"CREATE MATERIALIZED VIEW LOG ON EMP", "TABLESPACE USERS", "/"})) << "no key before 8.0";

    // Without storage changes the list stays empty, so a caller can tell that there is nothing to
    // run.
    out.clear();
    MViewLogAlterSQL(s, out);
    EXPECT_TRUE(out.isEmpty());
    // The script rule set above is still in force and dropped the owner from the CREATE, yet the
    // ALTER names SCOTT.EMP: it keeps the owner whatever the option says.
    s.StorageAlter = {"PCTFREE 5"};
    MViewLogAlterSQL(s, out);
    EXPECT_EQ(out, QStringList({"ALTER MATERIALIZED VIEW LOG ON SCOTT.EMP", "PCTFREE 5", "/"}));
    EXPECT_EQ(MViewLogDropStatement("Scott", "EMP"), "DROP MATERIALIZED VIEW LOG ON \"Scott\".EMP");

    TMViewLogChange none;
    EXPECT_FALSE(MViewLogNeedsRecreate(none));
    for (bool TMViewLogChange::*flag : {&TMViewLogChange::IsNew, &TMViewLogChange::TextMode, &TMViewLogChange::SourcePage,
                                        &TMViewLogChange::StorageIsCreate, &TMViewLogChange::MasterChanged,
                                        &TMViewLogChange::KeyChanged}) {
        TMViewLogChange c;
        c.*flag = true;
        EXPECT_TRUE(MViewLogNeedsRecreate(c));
    }
}

TEST(MViewLogSQL, LogPageQuotesEveryName)
{
    // The outer join keeps log rows whose master row no longer exists, such as those of a delete;
    // the master's columns are then null. Mixed case forces the quotes, while $ and _ are allowed
    // in a plain name, as the next check shows.
    EXPECT_EQ(MViewLogRowsSQL("Scott", "Emp", "MLOG$_Emp"),
              "SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM \"Scott\".\"MLOG$_Emp\" A, \"Scott\".\"Emp\" B "
              "WHERE A.M_ROW$$ = B.ROWID(+)");
    EXPECT_EQ(MViewLogTableSQL("SCOTT", "MLOG$_A_VERY_LONG_MASTER_NAM"), "SELECT * FROM SCOTT.MLOG$_A_VERY_LONG_MASTER_NAM");
}

TEST(RefreshSQL, Queries)
{
    // The last three columns are read from 7.2 on. Below that, literals hold their places: a blank
    // for the text column and 0 for the two flags.
    EXPECT_EQ(RefreshQuerySQL(70200), "SELECT NEXT_DATE, INTERVAL, ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS "
                                      "FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
    EXPECT_EQ(RefreshQuerySQL(70100), "SELECT NEXT_DATE, INTERVAL, ' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS "
                                      "FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
}

TEST(RefreshSQL, MakeInTheParameterOrder)
{
    // MAKE is called by position, so the order of the lines carries the meaning. The next date is
    // written as a bare expression, the interval as a string literal, because the server keeps the
    // interval as text and evaluates it again later.
    TRefreshSpec s;
    s.Schema = "SCOTT";
    s.Name = "G";
    s.Members = {"SCOTT.MV1", "SCOTT.MV2"};
    s.NextDate = "TO_DATE('2024/01/31', 'YYYY/MM/DD')";
    s.Interval = "SYSDATE + 1/24";
    s.RollbackSegment = "RBS1";
    QStringList out;
    RefreshMakeSQL(s, out);
    EXPECT_EQ(out, QStringList({"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'SCOTT.G',", "    'SCOTT.MV1, SCOTT.MV2',",
                                "    TO_DATE('2024/01/31', 'YYYY/MM/DD'),", "    'SYSDATE + 1/24',", "    FALSE,", "    TRUE,",
                                "    0,", "    'RBS1',", "    TRUE,", "    FALSE", "  );", "END;", "/"}));

    // Empty next date, rollback segment and interval; no members; the flags; script prefixes.
    s.NextDate.clear();
    s.Interval.clear();
    s.RollbackSegment.clear();
    s.Members.clear();
    s.PushDeferred = false;
    s.AfterErrors = true;
    s.Prefix = ScriptRule(1);
    out.clear();
    RefreshMakeSQL(s, out);
    // Entries 2 to 11 are the ten arguments. An empty next date or rollback segment becomes NULL,
    // an empty interval or member list an empty literal. The last two follow PushDeferred and
    // AfterErrors, while the FALSE and TRUE after the interval stay the same as above.
    EXPECT_EQ(out.mid(2, 10), QStringList({"    'G',", "    '',", "    NULL,", "    '',", "    FALSE,", "    TRUE,", "    0,",
                                           "    NULL,", "    FALSE,", "    TRUE"}));
}

TEST(RefreshSQL, MembersAreNamesInsideTheListsLiteral)
{
    // Owner and name quoted each when not plain; a quote in a name doubled inside the literal.
    const std::vector<std::pair<QString, QString>> cases = {
        {"SCOTT.MV1", "SCOTT.MV1"},
        {"SCOTT.Mixed", "SCOTT.\"Mixed\""},
        {"dev.MV", "\"dev\".MV"},
        {"SCOTT.it's", "SCOTT.\"it''s\""},
        {"SCOTT.A\"B", "SCOTT.\"A\"\"B\""},
        {"SCOTT.MV.X", "SCOTT.\"MV.X\""}, // the owner ends at the first "."
    };
    for (const auto& [member, written] : cases) {
        TRefreshSpec s;
        s.Schema = "SCOTT";
        s.Name = "G";
        s.Members = {member};
        QStringList out;
        RefreshMakeSQL(s, out);
        // Entry 3 is the member list, after BEGIN, the MAKE line and the group's name. value()
        // returns an empty string when the entry is missing, so a short result fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(out.value(3), "    '" + written + "',") << member.toStdString();
    }
    TRefreshSpec s;
    s.Members = {"SCOTT.Mv1", "HR.MV2"};
    QStringList out;
    RefreshMakeSQL(s, out);
    EXPECT_EQ(out.value(3), "    'SCOTT.\"Mv1\", HR.MV2',");
}

TEST(RefreshSQL, DestroyDeleteAndRefreshNameTheGroupQuoted)
{
    QStringList out;
    // The form for a list of lines ends with "/" and has no COMMIT. The two single statements
    // below commit inside their block and carry no "/".
    RefreshDestroySQL("SCOTT", "g", out);
    EXPECT_EQ(out, QStringList({"BEGIN SYS.DBMS_REFRESH.DESTROY('SCOTT.\"g\"');END;", "/"}));
    EXPECT_EQ(RefreshDeleteStatement("SCOTT", "G"), "BEGIN SYS.DBMS_REFRESH.DESTROY('SCOTT.G');COMMIT;END;");
    EXPECT_EQ(RefreshRefreshStatement("SCOTT", "G"), "BEGIN SYS.DBMS_REFRESH.REFRESH('SCOTT.G');COMMIT;END;");
}

} // namespace
