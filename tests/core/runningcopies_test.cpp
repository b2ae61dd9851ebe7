// Two running copies of the program on one settings file and work folder, each a process of its
// own (support/settingscopy): whichever closes first, each keeps its own changes.

#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "platform/registrystore.h"
#include "platform/textencoding.h"
#include "support/zqtest.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using zq::RegistryStore;
using zq::RegValue;

class Copy {
public:
    Copy(const QString& name, const QString& dir)
    {
        process_.setProcessEnvironment(zqtest::ProgramEnvironment(dir));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(ZQ_SETTINGSCOPY, {name});
    }
    ~Copy()
    {
        process_.kill();
        process_.waitForFinished();
    }
    // Tells the copy command (none: only waits) and waits for its answer; the copy's work may
    // take long on a busy machine, patience is for a copy that hangs.
    bool Step(const char* command, const char* answer)
    {
        if (command)
            Tell(command);
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(600000))
                return false;
        const QByteArray line = process_.readLine().trimmed();
        EXPECT_EQ(line, answer);
        return line == answer;
    }
    void Tell(const char* command) { process_.write(QByteArray(command) + '\n'); }

private:
    QProcess process_;
};

QStringList WorkSpaceNames(RegistryStore& store)
{
    QStringList names;
    for (const QString& key : store.keyNames(kRegRoot + "\\WORKSPACE"))
        names << store.value(kRegRoot + "\\WORKSPACE\\" + key, "ObjectName").value_or(RegValue()).text;
    names.sort();
    return names;
}

// The statements of the history, as its index lists them.
QStringList HistoryTexts(const QString& folder)
{
    const auto& utf8 = zq::TextEncoding::of(zq::TextEncoding::Utf8);
    QStringList texts;
    for (const QString& name : ReadTextLines(folder + "SQLLOG.IDX", utf8))
        texts << ReadTextLines(folder + name, utf8).join('\n');
    texts.sort();
    return texts;
}

TEST(RunningCopies, EachKeepsItsOwnChangesWhicheverClosesFirst)
{
    for (bool firstClosesFirst : {true, false}) {
        const QString dir = zqtest::TestDir() + (firstClosesFirst ? "/a" : "/b");
        ASSERT_TRUE(QDir().mkpath(dir));
        {
            RegistryStore setup(dir + "/user.reg", false);
            const QString entries[] = {"DROP_first", "DROP_second", "KEEP"};
            for (int i = 0; i < 3; ++i)
                setup.setValue(kRegRoot + "\\WORKSPACE\\" + QString::number(i), "ObjectName", RegValue::fromString(entries[i]));
            setup.setValue(kRegRoot + "\\RESERVE", "OLDWORD", RegValue::fromString(""));
        }
        auto first = std::make_unique<Copy>("first", dir);
        auto second = std::make_unique<Copy>("second", dir);
        // Both have read the settings before either changes anything.
        ASSERT_TRUE(first->Step(nullptr, "loaded"));
        ASSERT_TRUE(second->Step(nullptr, "loaded"));
        ASSERT_TRUE(first->Step("change", "changed"));
        ASSERT_TRUE(second->Step("change", "changed"));
        Copy& closesFirst = firstClosesFirst ? *first : *second;
        Copy& closesLast = firstClosesFirst ? *second : *first;
        ASSERT_TRUE(closesFirst.Step("close", "closed"));
        ASSERT_TRUE(closesLast.Step("close", "closed"));

        const char* order = firstClosesFirst ? "first closes first" : "second closes first";
        RegistryStore after(dir + "/user.reg", true);
        EXPECT_EQ(after.value(kRegRoot, "DefTopRecord"), RegValue::fromInteger(111)) << order;
        EXPECT_EQ(after.value(kRegRoot + "\\FORMAT", "Indent"), RegValue::fromInteger(7)) << order;
        // Options neither changed are written with their defaults.
        EXPECT_EQ(after.value(kRegRoot, "SQLBuf"), RegValue::fromInteger(32)) << order;
        QStringList words = after.valueNames(kRegRoot + "\\RESERVE");
        words.sort();
        EXPECT_EQ(words, QStringList({"OLDWORD", "WORD_FIRST", "WORD_SECOND"})) << order;
        EXPECT_EQ(WorkSpaceNames(after), QStringList({"ADD_first", "ADD_second", "KEEP"})) << order;
        EXPECT_EQ(HistoryTexts(dir + "/data/temp/"),
                  QStringList({"SELECT 'first' FROM DUAL", "SELECT 'second' FROM DUAL"})) << order;
    }
}

} // namespace

// Two copies saving to the history as fast as they can: each waits for the other's short writes,
// and no save fails.
TEST(RunningCopies, RacingOnTheHistoryNoSaveFails)
{
    const QString dir = zqtest::TestDir();
    Copy first("first", dir), second("second", dir);
    ASSERT_TRUE(first.Step(nullptr, "loaded"));
    ASSERT_TRUE(second.Step(nullptr, "loaded"));
    first.Tell("race 300");
    second.Tell("race 300");
    EXPECT_TRUE(first.Step(nullptr, "raced 0"));
    EXPECT_TRUE(second.Step(nullptr, "raced 0"));
    const QStringList texts = HistoryTexts(dir + "/data/temp/");
    EXPECT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_TRUE(QRegularExpression("^SELECT [0-9]+ FROM (first|second)$").match(text).hasMatch()) << text.toStdString();
}
