// The main of every test program: an offscreen application in a folder of its own, and a fresh
// set of settings, folders and secret store for each test.

#include "support/zqtest.h"

#include "support/dialogresponder.h"

#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/sharedlock.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// The programs of a whole folder link every window and register them as the program does; the
// programs of window-free units link no window.
#ifdef ZQ_TEST_WINDOWS
#include "main/fmain.h"
#include "main/zqregister.h"
#endif

namespace {

// The program's own folder: its home, XDG folders, temporary folder and working folder, so that
// nothing a test drives (a file view that goes up, a dialog's first folder, a cache) reaches the
// files of the user or of the machine.
std::unique_ptr<QTemporaryDir> g_home;
std::unique_ptr<QTemporaryDir> g_dir;

// The folders are hidden ones, as a user's are: a file view on the home shows none of them.
void KeepToOwnFolder()
{
    const QString home = g_home->path();
    const std::pair<const char*, const char*> places[] = {{"XDG_CONFIG_HOME", "/.config"},
                                                          {"XDG_DATA_HOME", "/.local/share"},
                                                          {"XDG_STATE_HOME", "/.local/state"},
                                                          {"XDG_CACHE_HOME", "/.cache"},
                                                          {"XDG_RUNTIME_DIR", "/.runtime"},
                                                          {"TMPDIR", "/.tmp"}};
    qputenv("HOME", QFile::encodeName(home));
    for (const auto& [variable, sub] : places) {
        QDir().mkpath(home + QLatin1String(sub));
        qputenv(variable, QFile::encodeName(home + QLatin1String(sub)));
    }
    QFile::setPermissions(home + QStringLiteral("/.runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
    QDir::setCurrent(home);
}

// Where the settings and folders of a set of settings under dir are.
std::vector<std::pair<const char*, QString>> SettingsPlaces(const QString& dir)
{
    return {{"ZQ_REGISTRY_FILE", dir + "/user.reg"},
            {"ZQ_MACHINE_REGISTRY_FILE", dir + "/machine.reg"},
            {"ZQ_DATA_DIR", dir + "/data"},
            {"ZQ_DOCUMENTS_DIR", dir + "/documents"}};
}

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Again for each test: one may have changed them.
        KeepToOwnFolder();
        g_dir = std::make_unique<QTemporaryDir>();
        for (const auto& [variable, path] : SettingsPlaces(g_dir->path()))
            qputenv(variable, QFile::encodeName(path));
        zq::RegistryStore::resetAll();
        // An earlier test's main window closed, which ends the program's waits for locks.
        zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
        zq::SecretStore::setInstance(std::make_unique<zq::MemorySecretStore>());
        InitSharedServices();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        FinalizeSharedServices();
        zq::RegistryStore::resetAll();
        g_dir.reset();
    }
};

} // namespace

namespace zqtest {

QString TestDir()
{
    return g_dir->path();
}

QString ProgramDir()
{
    return g_home->path();
}

QProcessEnvironment ProgramEnvironment(const QString& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, path] : SettingsPlaces(dir))
        env.insert(QString::fromLatin1(variable), path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

#ifdef ZQ_TEST_WINDOWS
void ShowMainWindow(TfrmMain& main)
{
    bool started = false;
    FirstLogon = [&](const TCommandLine&) { started = true; };
    main.show();
    const bool exposed = QTest::qWaitForWindowExposed(&main);
    const bool ran = QTest::qWaitFor([&] { return started; }, zqtest::kWaitMs);
    FirstLogon = nullptr;
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(ran);
}
#endif

int GridColumn(const QWidget* widget)
{
    for (const QGridLayout* grid : widget->parentWidget()->findChildren<QGridLayout*>())
        if (const int index = grid->indexOf(widget); index >= 0) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            return column;
        }
    return -1;
}

void WaitForTree(QObject* objectWindow)
{
    QTest::qWait(80); // the window starts the timer once it shows
    const auto* timer = objectWindow->findChild<QTimer*>(QStringLiteral("tmrTreeChange"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, zqtest::kWaitMs));
}

bool ActivateWindow(QWidget* window)
{
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() == window)
        return true;
    window->activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, zqtest::kWaitMs);
}

QString RegistryFileText()
{
    zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).flush();
    QFile f(TestDir() + "/user.reg");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteMachineRegistry(const QString& text)
{
    QFile f(TestDir() + "/machine.reg");
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    f.close();
    zq::RegistryStore::resetAll();
}

void ReloadRegistry()
{
    zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).flush();
    zq::RegistryStore::resetAll();
}

} // namespace zqtest

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zqtest-XXXXXX"));
    if (!g_home->isValid()) {
        std::fprintf(stderr, "no folder of its own: %s\n", qPrintable(g_home->errorString()));
        return 1;
    }
    KeepToOwnFolder();
    ::testing::InitGoogleTest(&argc, argv);
    TzqApplication app(argc, argv);
    InstallDialogGuard();
#ifdef ZQ_TEST_WINDOWS
    RegisterWindows();
#endif
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    const int result = RUN_ALL_TESTS();
    QDir::setCurrent(QDir::rootPath());
    g_home.reset();
    return result;
}
