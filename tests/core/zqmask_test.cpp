/*
 * Compares the output of MaskPasswords with the exact text expected, for single statements and for
 * lists of lines. A password becomes eight asterisks whatever its length, while its quotes, the
 * spacing and the rest of the statement stay as they were. Rows whose two texts are equal guard
 * against masking too much, for example in CONNECT BY or GRANT CONNECT.
 */
#include "core/zqmask.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

TEST(MaskPasswords, HidesEveryPasswordOfAStatement)
{
    // A quoted password runs to its closing quote, so "p w;d" is one password despite the blank
    // and the semicolon, and the doubled quote in "a""b" does not end it. After REPLACE the old
    // password is masked as well.
    struct Case {
        QString text, masked;
    } cases[] = {
        {"CREATE USER SCOTT IDENTIFIED BY tiger", "CREATE USER SCOTT IDENTIFIED BY ********"},
        {"alter user scott identified   by\ttiger account unlock",
         "alter user scott identified   by\t******** account unlock"},
        {"CREATE USER \"x\" IDENTIFIED BY \"p w;d\" DEFAULT TABLESPACE USERS",
         "CREATE USER \"x\" IDENTIFIED BY \"********\" DEFAULT TABLESPACE USERS"},
        {"ALTER USER A IDENTIFIED BY \"a\"\"b\";", "ALTER USER A IDENTIFIED BY \"********\";"},
        {"ALTER USER A IDENTIFIED BY new1 REPLACE old1", "ALTER USER A IDENTIFIED BY ******** REPLACE ********"},
        {"ALTER USER A IDENTIFIED BY VALUES 'S:12AB;H:99'", "ALTER USER A IDENTIFIED BY VALUES '********'"},
        {"CREATE DATABASE LINK L CONNECT TO U IDENTIFIED BY pw USING 'ORCL'",
         "CREATE DATABASE LINK L CONNECT TO U IDENTIFIED BY ******** USING 'ORCL'"},
        {"EXECUTE IMMEDIATE 'ALTER USER A IDENTIFIED BY pw';",
         "EXECUTE IMMEDIATE 'ALTER USER A IDENTIFIED BY ********';"},
        {"CREATE ROLE R IDENTIFIED BY r1; CREATE ROLE S IDENTIFIED BY s1",
         "CREATE ROLE R IDENTIFIED BY ********; CREATE ROLE S IDENTIFIED BY ********"},
        // Comments between the keywords hide nothing.
        {"ALTER USER A IDENTIFIED /*x*/ BY secret", "ALTER USER A IDENTIFIED /*x*/ BY ********"},
        {"ALTER USER A IDENTIFIED--c\nBY secret", "ALTER USER A IDENTIFIED--c\nBY ********"},
        {"ALTER USER A IDENTIFIED BY /* new */ secret", "ALTER USER A IDENTIFIED BY /* new */ ********"},
        // The password of a CONNECT line.
        {"CONNECT scott/secret@orcl", "CONNECT scott/********@orcl"},
        {"conn scott/secret", "conn scott/********"},
        {"CONNECT \"Scott\"/\"p@ss w\"@orcl AS SYSDBA", "CONNECT \"Scott\"/\"********\"@orcl AS SYSDBA"},
        {"REM x\nconnect sys/pw as sysdba;\nSELECT 1 FROM DUAL", "REM x\nconnect sys/******** as sysdba;\nSELECT 1 FROM DUAL"},
        {"CONNECT / AS SYSDBA", "CONNECT / AS SYSDBA"},
        {"CONNECT scott@orcl", "CONNECT scott@orcl"},
        {"SELECT * FROM T START WITH A = 1 CONNECT BY PRIOR A = B / 2", "SELECT * FROM T START WITH A = 1 CONNECT BY PRIOR A = B / 2"},
        {"GRANT CONNECT TO U", "GRANT CONNECT TO U"},
        // Nothing else is touched.
        {"CREATE USER A IDENTIFIED EXTERNALLY", "CREATE USER A IDENTIFIED EXTERNALLY"},
        {"SELECT IDENTIFIED_BY FROM T", "SELECT IDENTIFIED_BY FROM T"},
        {"SELECT X_IDENTIFIED BY_Y FROM T", "SELECT X_IDENTIFIED BY_Y FROM T"},
        {"ALTER USER A IDENTIFIED BY", "ALTER USER A IDENTIFIED BY"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text.toStdString();
}

TEST(MaskPasswords, FindsAPasswordOnTheLineAfterItsKeywords)
{
    // The keywords end one line and the password starts the next, so masking line by line without
    // carrying state over would miss tiger.
    const QStringList lines{"CREATE USER SCOTT", "  IDENTIFIED BY", "  tiger", "  DEFAULT TABLESPACE USERS", "/",
                            "GRANT CONNECT TO SCOTT"};
    const QStringList masked = MaskPasswords(lines);
    // The result must keep one entry per input line; the checks below index into it, so a wrong
    // size stops the test.
    ASSERT_EQ(masked.size(), lines.size());
    EXPECT_EQ(masked[2], "  ********");
    EXPECT_EQ(masked[5], lines[5]);
    EXPECT_EQ(MaskPasswords(QStringList{"SELECT 1 FROM DUAL;", "CONNECT u/p@db"}),
              QStringList({"SELECT 1 FROM DUAL;", "CONNECT u/********@db"}));
    // An unclosed quote ends with its line: the line count stays.
    const QStringList open{"ALTER USER A IDENTIFIED BY \"abc", "next line"};
    // The masked line gains the closing quote that its input lacks, and the open quote does not
    // swallow the next line.
    EXPECT_EQ(MaskPasswords(open), QStringList({"ALTER USER A IDENTIFIED BY \"********\"", "next line"}));
}
