// The application object: the settings one user action changes are written to the file once,
// when the action's event has been handled; tasks run aside while the windows paint.

#include "app/zqapplication.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "platform/registrystore.h"
#include "support/zqtest.h"

#include <QFile>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QByteArray SettingsFile()
{
    QFile f(zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves two settings in two closes of a key on a click, noting the file as it stood between them.
class SavingWidget : public QWidget {
public:
    QByteArray between;
    bool noted = false;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        for (const char* name : {"First", "Second"}) {
            TzqRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\ActionTest", true));
            reg.WriteString(name, "甲");
            reg.CloseKey();
            if (!noted)
                between = SettingsFile();
            noted = true;
        }
    }
};

TEST(UserAction, WritesTheSettingsItChangesOnce)
{
    SavingWidget widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_FALSE(widget.between.contains("First")) << "written before the action ended";
    const QByteArray after = SettingsFile();
    EXPECT_TRUE(after.contains("First") && after.contains("Second")) << after.toStdString();
}

TEST(RunAside, EveryTaskRunsOffThisThreadAndAnErrorComesBackAfterAll)
{
    std::atomic<bool> stop = false;
    std::vector<int> done(8);
    std::atomic<int> here = 0;
    const Qt::HANDLE self = QThread::currentThreadId();
    std::vector<std::function<void()>> tasks;
    for (size_t i = 0; i < done.size(); ++i)
        tasks.push_back([&, i] {
            here += QThread::currentThreadId() == self;
            done[i] = int(i) + 1;
        });
    EXPECT_TRUE(RunAside(tasks, stop));
    EXPECT_EQ(done, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(here, 0);

    std::atomic<int> ended = 0;
    tasks = {[&] { throw EzqError("broken"); }, [&] { ++ended; }, [&] { ++ended; }};
    EXPECT_THROW(RunAside(tasks, stop), EzqError);
    EXPECT_EQ(ended, 2) << "the others end before the error is thrown";
    EXPECT_FALSE(stop);
}

} // namespace
