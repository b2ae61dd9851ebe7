#pragma once
// Every test runs with its own settings file, machine settings file, data and documents folders
// and an in-memory secret store; the listener in testmain sets them up before each test.

#include <QEvent>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    QString shown = s;
    shown.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    *os << '"' << shown.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(", ").toStdString() << '}'; }

class QWidget;
class TfrmMain;

namespace zqtest {

// How long a test waits for an event it expects (QTest::qWaitFor): far above what the slowest run
// on a busy machine takes, so that only a fault runs out.
inline constexpr int kWaitMs = 60000;

// Counts the paints of the object it is installed on as an event filter.
struct PaintCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// The folder of the running test's files.
QString TestDir();
// The test program's own folder: its HOME, its working folder, and its XDG folders and TMPDIR as
// hidden folders; the folder of every test's files is inside it.
QString ProgramDir();
// The text of the current user's settings file as it is on disk.
QString RegistryFileText();
// Writes the machine settings file (HKEY_LOCAL_MACHINE) in the settings file format.
void WriteMachineRegistry(const QString& text);
// Throws away the loaded settings so that the next use reads the files again, as a new process would.
void ReloadRegistry();
// The environment of a program of ours started by a test: the settings files and folders under
// dir (the settings file is dir + "/user.reg"), the offscreen platform.
QProcessEnvironment ProgramEnvironment(const QString& dir);
// Waits until a connection window's tree has passed its selection on to the list (50 ms after a
// move, once the window shows): a fixed wait can end first on a loaded machine.
void WaitForTree(QObject* objectWindow);
// Makes window the active one, as a desktop does after a dialog or a menu closes: the platform's
// events still pending about the windows shown and hidden before come first. False if it never
// becomes active.
bool ActivateWindow(QWidget* window);
// Shows the main window and waits until its start (queued behind its first exposure) has run: the
// start sets the forced server version from the command line, over any a test set before it.
void ShowMainWindow(TfrmMain& main);
// The column of widget in the grid layout of its parent that holds it; -1 when none does.
int GridColumn(const QWidget* widget);

} // namespace zqtest
