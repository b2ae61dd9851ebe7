#include "core/zqrepdata.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RepData, FindsCaptionsAndKeysExactly)
{
    struct Case {
        const char* title;
        int column;
        TzqRepData expected;
    };
    const Case cases[] = {
        {"TABLE", 1, rtTable},
        {"table", 1, rtObject},       // case-sensitive
        {" TABLE", 1, rtObject},      // no trimming
        {"TABLE", 0, rtObject},       // a key is no caption
        {"表的定义", 0, rtTable},
        {"OBJECTTYPE", 1, rtObjectType}, // keys joined from two texts
        {"INDEXUSED", 1, rtIndexUsed},   // the last row
        {"有无索引的使用", 0, rtIndexUsed},
        {"STORAGE", 1, rtTableSpace},
        {"STORAGETYPE", 1, rtStorageType},
        {"SCHEMA", 0, rtSchema},
        {"SCHEMA", 1, rtSchema},
        {"column名", 0, rtColumnName},
        {"", 0, rtObject},
        {"", 1, rtObject},
        {"NOSUCHKEY", 1, rtObject},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRepData(QString::fromUtf8(c.title), c.column), c.expected) << c.title << " " << c.column;
}

TEST(RepData, EveryCaptionAndKeyLeadsBackToItsOwnRow)
{
    // A repeated text would make the later row unreachable from the definition files.
    for (int column : {0, 1}) {
        std::set<QString> seen;
        for (int i = 0; i < kRepDataCount; ++i) {
            const QString& title = RepDataTitles[i][column];
            EXPECT_FALSE(title.isEmpty()) << i;
            EXPECT_TRUE(seen.insert(title).second) << qPrintable(title);
            EXPECT_EQ(FindRepData(title, column), TzqRepData(i)) << qPrintable(title);
        }
    }
}

} // namespace
