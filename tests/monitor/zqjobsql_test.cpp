// The job editor's and job list's blocks, without a window.

#include "monitor/zqjobsql.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

TEST(JobSql, CodeLiteral)
{
    // White space at the end is cut, a semicolon is added unless one is there, and each quote is
    // doubled, so the pair in it''s becomes four. Line breaks inside the code stay. Blank code
    // gives an empty literal without a semicolon.
    const struct {
        const char* code;
        const char* literal;
    } cases[] = {
        {"MY_PROC", "'MY_PROC;'"},
        {"MY_PROC;", "'MY_PROC;'"},
        {"MY_PROC;  \r\n\r\n  ", "'MY_PROC;'"},
        {"A;\nB  \n\n", "'A;\nB;'"},
        {"LOG('it''s')", "'LOG(''it''''s'');'"},
        {"X('a')", "'X(''a'');'"},
        {"", "''"},
        {" \n", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JobCodeLiteral(QString::fromUtf8(c.code)), QString::fromUtf8(c.literal)) << c.code;
}

TEST(JobSql, NewJobSubmitsWithTheOutBind)
{
    TJobValues job;
    job.Code = "STATS_PROC('x')\n";
    QStringList lines;
    MakeJobSQL(job, lines);
    // With no job number the block submits a new job and :JOB receives its number. An empty date
    // and interval become NULL, and the last argument is the reverse of ParseNow, hence TRUE.
    EXPECT_EQ(lines, QStringList({"BEGIN", "  DBMS_JOB.SUBMIT(:JOB,", "    'STATS_PROC(''x'');',", "    NULL,",
                                  "    NULL,", "    TRUE);", "END;", "/"}));
    job.NextDate = "TO_DATE('2026/12/16 02:00:00', 'yyyy/MM/dd hh24:mi:ss')";
    job.Interval = "SYSDATE + 1 /* 翌日 */";
    job.ParseNow = true;
    lines.clear();
    MakeJobSQL(job, lines);
    // The date goes in as an expression to be evaluated, the interval as a quoted literal that
    // keeps its comment. ParseNow is set now, so the last argument turns to FALSE.
    EXPECT_EQ(lines.mid(3, 3), QStringList({"    TO_DATE('2026/12/16 02:00:00', 'yyyy/MM/dd hh24:mi:ss'),", "    'SYSDATE + 1 /* 翌日 */',",
                                            "    FALSE);"}));
}

TEST(JobSql, ExistingJobOneBlockPerChangedItem)
{
    TJobValues job;
    // Padded as the job list shows it. A number here selects the path for an existing job, and the
    // blocks carry it without the blanks.
    job.Job = "       5";
    job.Broken = true;
    job.NextDate = "TO_DATE('2026/12/16 00:00:00', 'yyyy/MM/dd hh24:mi:ss')";
    job.Interval = "SYSDATE + 7";
    job.Code = "P";
    QStringList lines;
    MakeJobSQL(job, lines);
    EXPECT_TRUE(lines.isEmpty()); // nothing changed: an empty script

    // The Changed flags decide what is written, not the values: date, interval and code are filled
    // in already but give no block yet.
    job.BrokenChanged = true;
    MakeJobSQL(job, lines);
    EXPECT_EQ(lines, QStringList({"BEGIN", "  DBMS_JOB.BROKEN(5, TRUE);", "END;", "/"}));

    lines.clear();
    job.Broken = false;
    // BrokenChanged is still set from above, so all four blocks come, in a fixed order and each
    // closed by its own slash.
    job.NextDateChanged = job.IntervalChanged = job.CodeChanged = true;
    MakeJobSQL(job, lines);
    EXPECT_EQ(lines, QStringList({"BEGIN", "  DBMS_JOB.BROKEN(5, FALSE);", "END;", "/",
                                  "BEGIN", "  DBMS_JOB.NEXT_DATE(5, TO_DATE('2026/12/16 00:00:00', 'yyyy/MM/dd hh24:mi:ss'));", "END;", "/",
                                  "BEGIN", "  DBMS_JOB.INTERVAL(5, 'SYSDATE + 7');", "END;", "/",
                                  "BEGIN", "  DBMS_JOB.WHAT(5, 'P;');", "END;", "/"}));
}

TEST(JobSql, NumbersAndListBlocks)
{
    // As "%8lld".
    for (const auto& [job, text] : std::vector<std::pair<qint64, QString>>{
             {5, "       5"}, {0, "       0"}, {-42, "     -42"}, {123456789, "123456789"},
             {std::numeric_limits<qint64>::min(), "-9223372036854775808"}})
        EXPECT_EQ(JobListNumber(job), text) << job;
    EXPECT_EQ(PlainJobNumber("       5"), "5");
    // The number is put into the statement's text and not bound, so a caption that isn't wholly a
    // number gives an empty string rather than its leading 5.
    EXPECT_EQ(PlainJobNumber("5); DROP"), "");
    EXPECT_EQ(JobRunSQL("      12"), "BEGIN DBMS_JOB.RUN(12); END;");
    EXPECT_EQ(JobBrokenSQL("12", true), "BEGIN DBMS_JOB.BROKEN(12, TRUE); END;");
    EXPECT_EQ(JobBrokenSQL("12", false), "BEGIN DBMS_JOB.BROKEN(12, FALSE); END;");
    EXPECT_EQ(JobRemoveSQL(" 12"), "BEGIN DBMS_JOB.REMOVE(12); END;");
}
