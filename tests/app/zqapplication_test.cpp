// The application object: the settings one user action changes are written to the file once,
// when the action's event has been handled.

#include "core/zqreg.h"
#include "platform/registrystore.h"
#include "support/zqtest.h"

#include <QFile>
#include <QTest>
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

} // namespace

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
