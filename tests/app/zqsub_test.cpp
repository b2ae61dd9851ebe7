/*
 * Checks that empty lines leave a script only while ScriptOption.NullLine is on and that lines of
 * blanks stay, then switches the shared flag off for later tests.
 */
#include "app/zqoption.h"
#include "app/zqsub.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoveEmptyLines, DropsOnlyExactlyEmptyLinesWhenTheScriptOptionAsks)
{
    const QStringList script{"", "CREATE TABLE T (", "", "  ", "  A NUMBER)", "/", "", ""};
    for (bool nullLine : {false, true}) {
        ScriptOption.NullLine = nullLine;
        QStringList lines = script;
        RemoveEmptyLines(lines);
        EXPECT_EQ(lines, nullLine ? QStringList({"CREATE TABLE T (", "  ", "  A NUMBER)", "/"}) : script);
    }
    ScriptOption.NullLine = false;
}

} // namespace
