/*
 * Checks the reserved word list in two ways: as a block of 961 words appended to a caller's list,
 * and as a lookup that ignores case.
 */
#include "sqltext/zqreserved.h"
#include "support/zqtest.h"

#include <gtest/gtest.h>

TEST(ReservedWords, AppendsTheFixedListBehindWhatTheListHeld)
{
    QStringList empty;
    AddReservedWords(empty);
    ASSERT_EQ(empty.size(), 961);
    EXPECT_EQ(empty.first(), "ABS");
    EXPECT_EQ(empty.last(), "ZONE");
    // The order is the list's own, not a sort: URL stands before UPPER, "_" before letters.
    EXPECT_EQ(empty.indexOf("URL") + 1, empty.indexOf("UPPER"));
    EXPECT_LT(empty.indexOf("ADD_MONTHS"), empty.indexOf("ADMIN"));
    // removeDuplicates returns how many entries it removed, so 0 proves that no word is listed
    // twice.
    EXPECT_EQ(empty.removeDuplicates(), 0);

    QStringList user{"MYWORD", "SELECT"};
    AddReservedWords(user);
    ASSERT_EQ(user.size(), 963);
    EXPECT_EQ(user[0], "MYWORD");
    EXPECT_EQ(user[1], "SELECT");
    EXPECT_EQ(user[2], "ABS");
    // The caller's own SELECT is kept beside the appended one: 2 + 961 = 963, with no merging.
    EXPECT_EQ(user.count("SELECT"), 2);
}

TEST(ReservedWords, TestsMembershipWithoutRegardToCase)
{
    for (const char* word : {"select", "Select", "ZONE", "sys_op_ntcimg$", "ATAN2", "abs"})
        EXPECT_TRUE(IsReservedWord(QString::fromLatin1(word))) << word;
    for (const char* word : {"", "SELECTX", "COL1", "S01.COL01", "ÄBS", "ＳＥＬＥＣＴ"})
        EXPECT_FALSE(IsReservedWord(QString::fromUtf8(word))) << word;
}
