// A hurried user at random over every window: the windows the main window's menus and tool bars
// open and an editor of each kind of object, on the test server with a small HR schema, each given
// clicks, double clicks, typing, keys, drags and pop-up menus, with every pop-up menu, message box
// and dialog answered at random and some file dialogs answered with the fixture files.
// A window the user closed before its events were spent opens again the way it opened. Half of
// each seed's windows run beside a second logon of the same user to the same database, the windows
// tiled. After each window its windows close as a user closes them, answering their questions; one
// that still refuses fails the run. A crash, a sanitizer's report or a hang prints the seed, the
// window, what was done to it (events, teardown, logon) and its numbered steps; the same seed
// replays them: the events and the answers are drawn from generators of the seed and the stretch
// of the run alone (a window's events, a teardown), each answer from one of its own as its dialog
// shows, never from a timer, and no event goes before what a file view of the window lists has
// come. A kind of object whose editor does not open on its object fails the run (the run lists
// the kinds it reached).
//
// The run keeps to the test program's own folder (its HOME): the user does not take a file view
// above it, and a view that still gets there fails the run. The fixture files are there, where the
// script window's file view opens, and each road starts with them as they first were, with the
// settings, the options and the main window's layout as the run started with them.
//
//   ZQ_RANDOM_SEED    the seeds: one ("7") or a list ("3,14,15,19"); default 3, 14, 15, 19
//   ZQ_RANDOM_SEEDS   how many seeds from a single ZQ_RANDOM_SEED on (default 1)
//   ZQ_RANDOM_EVENTS  events per window (default 100)
//   ZQ_RANDOM_WINDOW  only the windows whose road (action, object) holds this text
//   ZQ_RANDOM_RECORD  a file that receives every step of a run of one seed; of several seeds,
//                     one such file each, its name followed by "." and the seed
//   ZQ_RANDOM_PLANT   the windows whose name holds this text fault (SIGSEGV) when they close in
//                     teardown, or after "overflow:" run out of stack: the trail's own test
//   ZQ_RANDOM_STALL   the run as on a machine busy with other work: so many in ten thousand of
//                     the program's events are handled late, and as many in a thousand of the
//                     server's answers come late (default 0: none); the replay's own test
//
// Several seeds run each in a process of its own, as the replay of one seed runs. The run is on
// by default in the sanitizer build, where a freed widget is caught at its first touch; in another
// build only when ZQ_RANDOM_EVENTS is set.

#include "frames/framefixture.h"
#include "admin/tbsdictionary.h"
#include "support/editoranswers.h"

#include "admin/zqtbssql.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqforms.h"
#include "core/zqoption.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "main/fmain.h"
#include "platform/registrystore.h"
#include "frames/fddlexec.h"
#include "monitor/fdbtest.h"
#include "monitor/zqdbtestrun.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <execinfo.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_RANDOM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_RANDOM_SANITIZED 1
#endif
#if defined(ZQ_RANDOM_SANITIZED) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ZQ_RANDOM_DEATH_CALLBACK 1
#endif

namespace {

constexpr int kDefaultSeeds[] = {3, 14, 15, 19};
constexpr int kDefaultEvents = 100;

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The seeds of the run; empty when ZQ_RANDOM_SEED is no list of numbers.
QList<int> Seeds()
{
    const QString given = qEnvironmentVariable("ZQ_RANDOM_SEED");
    if (given.isEmpty())
        return QList<int>(std::begin(kDefaultSeeds), std::end(kDefaultSeeds));
    QList<int> seeds;
    for (const QString& part : given.split(u',')) {
        bool ok = false;
        seeds << part.trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (seeds.size() == 1)
        for (int i = 1; i < EnvInt("ZQ_RANDOM_SEEDS", 1); ++i)
            seeds << seeds[0] + i;
    return seeds;
}

// FNV-1a over bytes: stable from run to run, unlike qHash.
quint32 Fnv(const QByteArray& bytes, quint32 h = 2166136261u)
{
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

quint32 Hash(const QString& text)
{
    return Fnv(text.toUtf8());
}

// The seed of a generator of its own, drawn from a seed and a number.
quint32 Mix(quint32 seed, quint32 n)
{
    return Fnv(QByteArray::number(n), Fnv(QByteArray::number(seed)));
}

// A text as the trail shows it: the test's own folder and the program's, others in each run, have
// one name each.
QString Shown(QString text)
{
    return text.replace(zqtest::TestDir(), QStringLiteral("<test>")).replace(zqtest::ProgramDir(), QStringLiteral("<home>"));
}

// What was done so far in the stretch of the run under way (a window's events, its teardown, a
// logon), kept ready to print when the process dies; every step of the run goes into the
// sequence's hash and, when asked, into a record file.
class TTrail {
public:
    void RecordTo(const QString& file)
    {
        record_.setFileName(file);
        (void)record_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    // key: what the stretch's answers are drawn from when the header holds more than the seed
    // and the stretch (a window's title names its connection by a number the run before gave).
    void Start(const QString& header, const QString& key = {})
    {
        const std::string line = Shown(header).toStdString();
        std::lock_guard lock(mutex_);
        text_ = line + "\n";
        step_ = 0;
        stretch_ = key.isEmpty() ? Fnv(QByteArray::fromStdString(line)) : Hash(key);
        answers_ = 0;
        // A title can hold what was pasted into the window, such as part of the run's folder, whose
        // name changes from run to run: the sequence takes the key in its place.
        Note(line, key.isEmpty() ? line : key.toStdString());
    }
    // The seed of the next answer's generator: the stretch under way and the answer's number in
    // it, so that what one window met moves no answer of another.
    quint32 NextAnswer() { return Mix(stretch_, ++answers_); }
    void Add(const QString& what)
    {
        std::lock_guard lock(mutex_);
        const std::string line = "  " + std::to_string(++step_) + ". " + Shown(what).toStdString();
        text_ += line + "\n";
        Note(line, line);
    }
    std::string Text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    long Steps() const { return steps_; }
    quint32 Sequence() const { return sequence_; }
    // Written straight to the error output: the process may be dying.
    void Print() const
    {
        const std::string text = "=== random input: what led here ===\n" + text_;
        (void)!write(STDERR_FILENO, text.data(), text.size());
    }

private:
    void Note(const std::string& line, const std::string& hashed)
    {
        ++steps_;
        sequence_ = Fnv(QByteArray::fromStdString(hashed + "\n"), sequence_);
        if (record_.isOpen()) {
            record_.write(line.data(), qint64(line.size()));
            record_.write("\n");
            record_.flush();
        }
    }

    mutable std::mutex mutex_;
    std::string text_;
    long step_ = 0;
    quint32 stretch_ = 0;
    quint32 answers_ = 0;
    std::atomic<long> steps_{0};
    quint32 sequence_ = 2166136261u;
    QFile record_;
};

TTrail g_trail;

// A fault's signal: the trail, then the handler that was there before, which ends the process.
struct sigaction g_before[NSIG];

void PrintTrailAndDie(int signal)
{
    g_trail.Print();
    sigaction(signal, &g_before[signal], nullptr);
    std::raise(signal);
}

// The sanitizers report a fault with its stack and then call back: the trail follows their report,
// which stays whole. An abort is none of theirs.
#ifdef ZQ_RANDOM_DEATH_CALLBACK
constexpr int kFaultSignals[] = {SIGABRT};
#else
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
#endif

void CatchFaults(bool on)
{
#ifdef ZQ_RANDOM_DEATH_CALLBACK
    __sanitizer_set_death_callback(on ? [] { g_trail.Print(); } : nullptr);
#else
    // A stack overflow faults with no stack left to run the handler on: it has one of its own.
    static std::vector<char> faultStack(size_t(std::max<long>(SIGSTKSZ, 0) + 256 * 1024));
    static stack_t before = {};
    if (on) {
        stack_t own = {};
        own.ss_sp = faultStack.data();
        own.ss_size = faultStack.size();
        sigaltstack(&own, &before);
    } else {
        sigaltstack(&before, nullptr);
    }
#endif
    for (const int s : kFaultSignals) {
        if (on) {
            struct sigaction action = {};
            action.sa_handler = PrintTrailAndDie;
            action.sa_flags = SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(s, &action, &g_before[s]);
        } else {
            sigaction(s, &g_before[s], nullptr);
        }
    }
}

// A hang's report: the stack of the thread that hangs, printed by that thread when the watch asks.
std::atomic<bool> g_stackShown{false};

void PrintStack(int)
{
#ifdef ZQ_RANDOM_DEATH_CALLBACK
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, int(std::size(frames))), STDERR_FILENO);
#endif
    g_stackShown = true;
}

// A widget's name in the trail: its object name, else its class; a tool bar's buttons share one
// class, so a button adds its action's object name or text.
QString Name(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    if (const auto* button = qobject_cast<const QToolButton*>(w); button && button->defaultAction()) {
        const QAction* action = button->defaultAction();
        return kind + QLatin1Char('(') + (action->objectName().isEmpty() ? action->text() : action->objectName()) + QLatin1Char(')');
    }
    return kind;
}

// Names a widget by its names up to its window, for the trail.
QString Path(const QWidget* w)
{
    QStringList names;
    for (; w; w = w->parentWidget()) {
        names.prepend(Name(w));
        if (w->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

// The test program's own folder: its HOME, where the script window's file view opens. The user
// goes no higher: above it are the folders of other runs, the user's and the machine's.
bool InsideOwnFolder(const QString& path)
{
    const QString own = QDir::cleanPath(zqtest::ProgramDir());
    const QString clean = QDir::cleanPath(QDir(own).absoluteFilePath(path));
    return clean == own || clean.startsWith(own + QLatin1Char('/'));
}

QFileSystemModel* FileModel(const QAbstractItemView* view)
{
    return qobject_cast<QFileSystemModel*>(view->model());
}

// The folder a file view shows; empty for any other view.
QString ShownFolder(const QAbstractItemView* view)
{
    const QFileSystemModel* model = FileModel(view);
    return model ? model->filePath(view->rootIndex()) : QString();
}

// The file views shown, in every window.
QList<QAbstractItemView*> FileViews()
{
    QList<QAbstractItemView*> views;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>())
                if (view->isVisible() && !ShownFolder(view).isEmpty())
                    views << view;
    return views;
}

// Whether a key would take a file view above the program's folder: Backspace in a view of that
// folder, or a move in a box that lists the folders above the one shown (the script window's).
bool LeavesOwnFolder(const QWidget* focus, Qt::Key key)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(focus); view && key == Qt::Key_Backspace) {
        const QString folder = ShownFolder(view);
        return !folder.isEmpty() && !InsideOwnFolder(folder + QStringLiteral("/.."));
    }
    static const Qt::Key moves[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    if (std::find(std::begin(moves), std::end(moves), key) == std::end(moves))
        return false;
    for (const QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const auto* box = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < box->count(); ++i)
                if (QDir::isAbsolutePath(box->itemText(i)) && !InsideOwnFolder(box->itemText(i)))
                    return true;
            return false;
        }
    return false;
}

// A file view above the program's folder, made read-only so that nothing there changes; empty
// when there is none.
QString ViewAboveOwnFolder()
{
    for (QAbstractItemView* view : FileViews())
        if (const QString folder = ShownFolder(view); !InsideOwnFolder(folder)) {
            FileModel(view)->setReadOnly(true);
            return Path(view) + QStringLiteral(" on ") + folder;
        }
    return {};
}

// The renames and folder changes of the file views shown go into the trail, as what the events did
// to the files.
void WatchFileViews()
{
    for (QAbstractItemView* view : FileViews()) {
        QFileSystemModel* model = FileModel(view);
        if (model->property("zqWatched").toBool())
            continue;
        model->setProperty("zqWatched", true);
        QObject::connect(model, &QFileSystemModel::rootPathChanged, model,
                         [](const QString& folder) { g_trail.Add(QStringLiteral("folder %1 shown").arg(folder)); });
        QObject::connect(model, &QFileSystemModel::fileRenamed, model,
                         [](const QString& folder, const QString& from, const QString& to) {
                             g_trail.Add(QStringLiteral("\"%1\" renamed \"%2\" in %3").arg(from, to, folder));
                         });
    }
}

// Whether every file view shown lists its folder: the entries come from the file-system thread.
bool FileViewsLoaded()
{
    for (const QAbstractItemView* view : FileViews()) {
        const QFileSystemModel* model = FileModel(view);
        QDir folder(ShownFolder(view));
        folder.setFilter(model->filter() | QDir::NoDotAndDotDot);
        if (!model->nameFilterDisables())
            folder.setNameFilters(model->nameFilters());
        if (model->rowCount(view->rootIndex()) < int(folder.count()))
            return false;
    }
    return true;
}

// The double-click interval the run gives Qt: what Qt times by it after an event (a click on a
// selected entry starts its edit, the wait for a third click of a double click ends) is over
// before the next event or answer, which waits for it to pass.
constexpr int kDoubleClickMs = 1;

QElapsedTimer& SinceInput()
{
    static QElapsedTimer since;
    return since;
}

bool IntervalPassed()
{
    return !SinceInput().isValid() || SinceInput().nsecsElapsed() > (kDoubleClickMs + 1) * 1000000;
}

bool Usable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && w->width() > 2 && w->height() > 2;
}

class TRandomUser {
public:
    explicit TRandomUser(quint32 seed) : random_(seed) {}

    int Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }

    // One event inside window: the widget it goes to is one of the window's shown ones.
    void Act(QWidget* window)
    {
        QList<QWidget*> widgets{window};
        for (QWidget* w : window->findChildren<QWidget*>())
            if (Usable(w) && w->window() == window->window())
                widgets << w;
        QWidget* target = widgets[Below(int(widgets.size()))];
        const auto [at, where] = Spot(target);
        const int kind = Below(100);
        if (kind < 30) {
            const Qt::MouseButton button = Chance(85) ? Qt::LeftButton : Qt::MiddleButton;
            g_trail.Add(QStringLiteral("click %1 at %2").arg(Path(target), where));
            Click(target, button, Chance(10) ? Qt::ShiftModifier : Qt::NoModifier, at);
        } else if (kind < 40) {
            g_trail.Add(QStringLiteral("double click %1 at %2").arg(Path(target), where));
            const QPointer<QWidget> alive(target);
            Click(target, Qt::LeftButton, {}, at);
            if (alive)
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        } else if (kind < 48) {
            g_trail.Add(QStringLiteral("pop-up menu %1 at %2").arg(Path(target), where));
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &e);
        } else if (kind < 53) {
            Drag(target, at, where, widgets[Below(int(widgets.size()))]);
        } else if (kind < 75) {
            QWidget* focus = Focus(window);
            const QString text = Text();
            g_trail.Add(QStringLiteral("type \"%1\" into %2").arg(text, Path(focus)));
            StartTyping();
            for (const QChar c : text) {
                // A letter may close the widget (a box comes up, the cell editor goes).
                const QPointer<QWidget> alive(focus);
                QTest::keyPress(focus, c.toLatin1());
                GoOnTyping();
                if (!alive)
                    break;
                QTest::keyRelease(focus, c.toLatin1());
                if (!alive)
                    break;
            }
        } else {
            QWidget* focus = Focus(window);
            const auto [key, modifiers, name] = Key();
            if (LeavesOwnFolder(focus, key)) {
                g_trail.Add(QStringLiteral("no key %1 into %2: it leaves the program's folder").arg(QLatin1String(name), Path(focus)));
                return;
            }
            g_trail.Add(QStringLiteral("key %1 into %2").arg(QLatin1String(name), Path(focus)));
            const QPointer<QWidget> alive(focus);
            StartTyping();
            QTest::keyPress(focus, key, modifiers);
            GoOnTyping();
            if (alive)
                QTest::keyRelease(focus, key, modifiers);
        }
    }

    // A press and, when the widget is still there, its release.
    static void Click(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
    {
        const QPointer<QWidget> alive(target);
        QTest::mousePress(target, button, modifiers, at);
        if (alive)
            QTest::mouseRelease(target, button, modifiers, at);
    }

private:
    // An item view, or a combo box's list, finds an entry by the letters typed: one search while
    // each comes within the keyboard interval of the one before. A text typed is one search and the
    // next text or key starts one of its own, however long the machine took between them.
    static QElapsedTimer& LastKey()
    {
        static QElapsedTimer last;
        return last;
    }
    static void StartTyping()
    {
        QApplication::setKeyboardInputInterval(0);
        // A view times a search in whole milliseconds: it starts anew once two have passed.
        while (LastKey().isValid() && LastKey().nsecsElapsed() < 2000000)
            std::this_thread::yield();
    }
    static void GoOnTyping()
    {
        QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
        LastKey().start();
    }

    // A point inside a widget, drawn in thousandths of its size: the later draws and the trail do
    // not hang on its size in pixels, which a text naming the run's own folder (a name drawn anew
    // in each run) moves.
    std::pair<QPoint, QString> Spot(const QWidget* w)
    {
        const int x = Below(1000), y = Below(1000);
        return {QPoint(w->width() * x / 1000, w->height() * y / 1000), QStringLiteral("%1‰,%2‰").arg(x).arg(y)};
    }

    QWidget* Focus(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == window || window->isAncestorOf(focus)) ? focus : window;
    }

    // A press, two moves and a release, the later ones from the event loop in turn: a drag that
    // starts runs an event loop of its own until the release. The moves and the release go where the
    // mouse's grab takes them, to the widget pressed at the place over the target (a drag that
    // started takes them from there by that place), else to the target: a widget pressed never
    // misses its release, which would leave it scrolling its text by the clock.
    void Drag(QWidget* from, QPoint at, const QString& where, QWidget* to)
    {
        const std::pair<QPoint, QString> spot = Spot(to);
        const QPoint end = spot.first;
        g_trail.Add(QStringLiteral("drag %1 at %2 to %3 at %4").arg(Path(from), where, Path(to), spot.second));
        QPointer<QWidget> source(from), target(to);
        QTest::mousePress(from, Qt::LeftButton, {}, at);
        bool released = false;
        QTimer::singleShot(0, qApp, [source, at] {
            if (source)
                QTest::mouseMove(source, at + QPoint(12, 12));
        });
        const auto over = [source, target, end]() -> std::pair<QWidget*, QPoint> {
            if (source && target)
                return {source, source->mapFromGlobal(target->mapToGlobal(end))};
            if (target)
                return {target, end};
            return {source, {}};
        };
        QTimer::singleShot(0, qApp, [over] {
            if (const auto [w, place] = over(); w)
                QTest::mouseMove(w, place);
        });
        QTimer::singleShot(0, qApp, [over, &released] {
            if (const auto [w, place] = over(); w)
                QTest::mouseRelease(w, Qt::LeftButton, {}, place);
            released = true;
        });
        while (!released)
            QCoreApplication::processEvents();
    }

    QString Text()
    {
        static const char* const texts[] = {"id", "NUMBER", "B", "Q", "HR", "EMPLOYEES", "10", "0", "-1", "'x'",
                                            "SELECT * FROM EMPLOYEES", "abc", " ", "%", "VARCHAR2", "DEPARTMENTS",
                                            "2026-12-16", "\""};
        return QString::fromUtf8(texts[Below(std::size(texts))]);
    }

    struct TKey {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    TKey Key()
    {
        static const TKey keys[] = {
            {Qt::Key_Tab, {}, "Tab"}, {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"}, {Qt::Key_Return, {}, "Enter"},
            {Qt::Key_Escape, {}, "Esc"}, {Qt::Key_Up, {}, "Up"}, {Qt::Key_Down, {}, "Down"}, {Qt::Key_Left, {}, "Left"},
            {Qt::Key_Right, {}, "Right"}, {Qt::Key_PageUp, {}, "PageUp"}, {Qt::Key_PageDown, {}, "PageDown"},
            {Qt::Key_Home, {}, "Home"}, {Qt::Key_End, {}, "End"}, {Qt::Key_Delete, {}, "Delete"},
            {Qt::Key_Backspace, {}, "Backspace"}, {Qt::Key_Space, {}, "Space"}, {Qt::Key_F2, {}, "F2"},
            {Qt::Key_Down, Qt::AltModifier, "Alt+Down"}, {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"}, {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"}, {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PageDown"}};
        return keys[Below(std::size(keys))];
    }

    std::mt19937 random_;
};

// The fixture files, in the program's home beside its hidden folders: what the script window's file
// view lists, and the file dialogs' answers. Scripts in the encodings users have, documents of the
// program's own and of another kind, a text, an empty file, one of bytes, and a folder with a script.
const char* const kFiles[] = {"script.sql", "gbk.sql", "utf16.sql", "rules.xml", "other.xml", "notes.txt",
                              "empty.txt",  "data.dmp", "ora_1.trc", "table.csv"};
// The names a save is answered with: new ones, and one of the fixture's (its overwrite is asked).
const char* const kSavedFiles[] = {"saved.sql", "saved.xml", "saved.txt", "script.sql"};

// Removes the entries of folder that a file view lists: the fixture files and what a window renamed,
// saved or moved there. Its hidden entries (the program's settings and temporary folders) stay.
void RemoveFiles(const QString& folder)
{
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        ASSERT_TRUE(entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                        : QFile::remove(entry.filePath()))
            << qPrintable(entry.filePath());
}

// Puts the fixture files in folder as they first were, and nothing else a file view lists.
void RestoreFiles(const QString& folder)
{
    ASSERT_NO_FATAL_FAILURE(RemoveFiles(folder));
    const QByteArray statements = "SELECT * FROM EMPLOYEES\n/\nSELECT 1 FROM DUAL\n";
    const QString script = QStringLiteral("-- 员工\n") + QString::fromLatin1(statements);
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    const std::pair<const char*, QByteArray> files[] = {
        {"script.sql", script.toUtf8()},
        {"gbk.sql", "-- \xD4\xB1\xB9\xA4\n" + statements}, // the comment "员工" in GBK
        {"utf16.sql", QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(script)},
        {"rules.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZQDOC ZQDOC-VERSION=\"2\"/>\n"},
        {"other.xml", "<?xml version=\"1.0\"?>\n<ROOT/>\n"},
        {"empty.txt", {}},
        {"data.dmp", bytes},
        {"ora_1.trc", "PARSING IN CURSOR #1 len=22 dep=0 uid=5 oct=3\nSELECT * FROM EMPLOYEES\nEND OF STMT\n"},
        {"table.csv", "EMPLOYEE_ID,LAST_NAME\n100,King\n"},
        {"notes.txt", "员工名单在 EMPLOYEES 表中。\n"},
        {"脚本/部门.sql", "SELECT * FROM DEPARTMENTS\n"}};
    QDir().mkpath(folder + QStringLiteral("/脚本"));
    // Times of their own, a minute apart: a list sorted by date has one order in every run.
    QDateTime time(QDate(2026, 12, 1), QTime(9, 0));
    for (const auto& [name, data] : files) {
        QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        f.write(data);
        time = time.addSecs(60);
        f.setFileTime(time, QFileDevice::FileModificationTime);
    }
}

// The settings the run started with: the settings files and the data folder (the SQL history,
// user commands, report definitions, backups) as they were, put back before each road with the
// options and lists the program reads from them. The sizes, options and folders an earlier window
// saved move nothing in the next, which starts as it starts alone (ZQ_RANDOM_WINDOW).
class TStartSettings {
public:
    void Take()
    {
        zq::RegistryStore::flushAll();
        files_ = Read();
    }

    // The entries put back: the names of those that had changed, for the trail.
    QStringList PutBack()
    {
        // The stores write what they hold and forget it: the files put back are read anew.
        zq::RegistryStore::resetAll();
        const std::map<QString, TEntry> now = Read();
        QStringList changed;
        for (const auto& [path, bytes] : now)
            if (!files_.contains(path)) {
                const QFileInfo entry(path);
                if (entry.isDir() && !entry.isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
                changed << path;
            }
        for (const auto& [path, bytes] : files_) {
            const auto found = now.find(path);
            if (found != now.end() && found->second == bytes)
                continue;
            changed << path;
            if (!bytes) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(*bytes);
        }
        if (changed.isEmpty())
            return changed;
        zq::RegistryStore::resetAll();
        LoadOption();
        LoadEditorOptions();
        LoadSQLLogIndex();
        if (frmMain && Under(changed, DataFolder + QStringLiteral("USERCMD")))
            frmMain->SetCommandList();
        if (frmMain && Under(changed, DataFolder + QStringLiteral("xlsdef")))
            frmMain->SetReportList();
        std::sort(changed.begin(), changed.end());
        for (QString& path : changed)
            path = QDir(zqtest::TestDir()).relativeFilePath(path);
        return changed;
    }

private:
    // A file's bytes; none for a folder.
    using TEntry = std::optional<QByteArray>;

    static bool Under(const QStringList& paths, const QString& folder)
    {
        const QString clean = QDir::cleanPath(folder);
        return std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return QDir::cleanPath(p).startsWith(clean); });
    }

    static std::map<QString, TEntry> Read()
    {
        std::map<QString, TEntry> files;
        QDirIterator it(zqtest::TestDir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            files[path] = it.fileInfo().isDir() ? TEntry() : f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        return files;
    }

    std::map<QString, TEntry> files_;
};

// Answers every pop-up menu and modal window as it shows, from inside the loop that runs while it
// is up, and again while it stays. Each answer is drawn from a generator of its own (the stretch
// of the run and the answer's number in it), so the answers follow the events however fast the
// program runs.
class TAnswerer : public QObject {
public:
    explicit TAnswerer(QString files) : files_(std::move(files)) { qApp->installEventFilter(this); }
    ~TAnswerer() override { qApp->removeEventFilter(this); }

    // Teardown: the answers of a user who wants the windows gone.
    void SetClosing(bool closing) { closing_ = closing; }
    // Whether every answer that came due has run.
    bool Idle() const { return due_ == 0; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->windowType() == Qt::Popup || (w->isWindow() && w->isModal())) {
                // The DDL run window starts its run as it shows: in the trail, so that a replay
                // shows which event started one.
                if (qobject_cast<TfrmDDLExec*>(w))
                    g_trail.Add(QStringLiteral("the DDL run window runs its statements"));
                ticks_[w] = 0;
                unfocused_[w] = 0;
                Due(w);
            }
        }
        return false;
    }

private:
    // Answered this often, a window goes as by Esc, or by force; answered so often that it still
    // stands, it is left to the run's checks.
    static constexpr int kPatience = 12;
    static constexpr int kGiveUp = 20;

    void Due(QWidget* w)
    {
        ++due_;
        Later(w);
    }

    // While a statement runs, the program holds the user's input: the answer waits for its end,
    // which the statement's speed does not move. (The wait's loop runs no timers.) The DDL run
    // window runs its statements between events, its input not held: it is answered once its run
    // has ended, not at whichever statement the clock has reached. A modal window on top is
    // answered once it is active, as a user answers what has come up: when its activation comes
    // hangs on what ran before.
    void Later(const QPointer<QWidget>& w)
    {
        QTimer::singleShot(Busy() || Covered(w) || Inactive(w) || Unfocused(w) || !IntervalPassed() ? 1 : 0, this, [this, w] {
            if (Busy() || Covered(w) || Inactive(w) || Unfocused(w) || !IntervalPassed()) {
                Later(w);
                return;
            }
            --due_;
            if (w && w->isVisible())
                Answer(w);
        });
    }

    static bool Busy()
    {
        const TfrmDDLExec* run = TfrmDDLExec::Instance();
        return InputHeld() || (run && run->Running());
    }

    // A window under another modal window or a pop-up menu: a user answers the one on top first,
    // whichever of their answers came due first.
    static bool Covered(const QWidget* w)
    {
        if (!w || !w->isVisible())
            return false;
        const QWidget* popup = QApplication::activePopupWidget();
        const QWidget* modal = QApplication::activeModalWidget();
        return (popup && popup != w) || (w->isModal() && modal && modal != w);
    }

    // A modal window on top that is not yet the active one; asked to become it.
    static bool Inactive(QWidget* w)
    {
        if (!w || !w->isVisible() || !w->isModal() || w->isActiveWindow() || QApplication::activeModalWidget() != w)
            return false;
        w->activateWindow();
        return true;
    }

    // A pop-up whose window the platform has not yet made the focus window. It does that by an
    // event of its own as the pop-up shows: answered before that event, the pop-up would be gone
    // when it came, and the window under it would lose the focus or not as the machine's speed
    // had it. A pop-up that does not take the focus at all (a tool bar's) is answered once it has
    // been looked at this way kFocusLooks times (twice in each round of the answer's wait): the
    // event was in the queue when the first round ran.
    bool Unfocused(QWidget* w)
    {
        if (!w || !w->isVisible() || w->windowType() != Qt::Popup || !w->windowHandle() ||
            QGuiApplication::focusWindow() == w->windowHandle())
            return false;
        return ++unfocused_[w] <= kFocusLooks;
    }

    void Answer(QWidget* w)
    {
        const int tick = ++ticks_[w];
        TRandomUser user(g_trail.NextAnswer());
        const QPointer<QWidget> alive(w);
        if (closing_ || tick > kPatience)
            Dismiss(w);
        else if (w->windowType() == Qt::Popup)
            AnswerPopup(w, user);
        else if (auto* files = qobject_cast<QFileDialog*>(w))
            AnswerFiles(files, user);
        else
            AnswerModal(w, user);
        SinceInput().start();
        if (alive && alive->isVisible() && tick < kGiveUp)
            Due(alive);
    }

    void AnswerPopup(QWidget* popup, TRandomUser& user)
    {
        auto* menu = qobject_cast<QMenu*>(popup);
        QList<QAction*> items;
        if (menu)
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu())
                    items << a;
        if (items.isEmpty() || user.Chance(25)) {
            Dismiss(popup);
            return;
        }
        QAction* item = items[user.Below(int(items.size()))];
        g_trail.Add(QStringLiteral("pop-up item \"%1\"").arg(item->text()));
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    void AnswerModal(QWidget* modal, TRandomUser& user)
    {
        if (user.Chance(40)) {
            user.Act(modal);
            return;
        }
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (Usable(b) && qobject_cast<QPushButton*>(b))
                buttons << b;
        if (buttons.isEmpty() || user.Chance(20)) {
            g_trail.Add(QStringLiteral("Esc on dialog %1").arg(Path(modal)));
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        Press(buttons[user.Below(int(buttons.size()))], modal);
    }

    // A file of the fixture folder, that folder itself, or a name in it to save to; or the cancel.
    void AnswerFiles(QFileDialog* dialog, TRandomUser& user)
    {
        if (user.Chance(30)) {
            Dismiss(dialog);
            return;
        }
        QString name;
        if (dialog->fileMode() != QFileDialog::Directory)
            name = QLatin1String(dialog->acceptMode() == QFileDialog::AcceptSave
                                     ? kSavedFiles[user.Below(std::size(kSavedFiles))]
                                     : kFiles[user.Below(std::size(kFiles))]);
        g_trail.Add(QStringLiteral("choose \"%1\" in %2").arg(name.isEmpty() ? QStringLiteral(".") : name, Path(dialog)));
        dialog->selectFile(name.isEmpty() ? files_ : files_ + QLatin1Char('/') + name);
        static_cast<QDialog*>(dialog)->accept();
    }

    // The way out: Esc on a pop-up; in teardown, on a message box the button that lets the window
    // go (No beside Cancel: the changes are not kept; else Yes, OK); any other window as by Esc,
    // or by force.
    void Dismiss(QWidget* w)
    {
        if (w->windowType() == Qt::Popup) {
            g_trail.Add(QStringLiteral("Esc on pop-up %1").arg(Path(w)));
            QTest::keyClick(w, Qt::Key_Escape);
            if (w->isVisible())
                w->close();
            return;
        }
        if (auto* box = qobject_cast<TzqMessageDialog*>(w); box && closing_) {
            const QList<int> ids = box->Buttons();
            for (const int id : {ids.contains(IDCANCEL) ? IDNO : IDYES, IDYES, IDOK, IDNO})
                if (ids.contains(id)) {
                    Press(box->Button(id), box);
                    return;
                }
        }
        g_trail.Add(QStringLiteral("close dialog %1").arg(Path(w)));
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            if (dialog->isVisible())
                dialog->done(0);
        } else {
            w->close();
        }
    }

    static void Press(QAbstractButton* button, QWidget* in)
    {
        g_trail.Add(QStringLiteral("answer \"%1\" in %2").arg(button->text(), Path(in)));
        TRandomUser::Click(button, Qt::LeftButton, {}, button->rect().center());
    }

    QString files_;
    int due_ = 0;
    bool closing_ = false;
    std::map<QWidget*, int> ticks_;
    std::map<QWidget*, int> unfocused_;
    static constexpr int kFocusLooks = 10;
};

// Calls itself until the stack runs out, as a runaway recursion of a window does.
volatile bool g_deeper = true;

[[gnu::noinline]] int Overflow(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return g_deeper ? Overflow(depth + 1) + frame[0] : frame[0];
}

// A window that faults as it closes (ZQ_RANDOM_PLANT): a SIGSEGV, or a stack overflow.
class TPlantedFault : public QObject {
public:
    void SetOverflow(bool overflow) { overflow_ = overflow; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            if (overflow_)
                Overflow(0);
            std::raise(SIGSEGV);
        }
        return false;
    }

private:
    bool overflow_ = false;
};

// What a run of the test program in a process of its own did.
struct TChildRun {
    bool passed = false;
    QString output;
};

// Starts this test program's random-input run in a process of its own with the environment
// variables given (the other ZQ_RANDOM_ ones left out). Its output goes to a file of its own, not a
// pipe: a pipe nobody reads while another run is waited for fills, and the run stops at its next
// line until the watch takes it for a hang.
std::unique_ptr<QProcess> StartChild(const std::map<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("ZQ_RANDOM_")))
            environment.remove(name);
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    static QTemporaryDir outputs;
    static int started = 0;
    const QString output = outputs.filePath(QStringLiteral("run-%1.txt").arg(++started));
    child->setStandardOutputFile(output);
    child->setProperty("output", output);
    // A run that dies leaves its trail, not a core file; a runaway recursion ends within 8 MiB
    // of stack, not at the end of the memory.
    child->setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        const rlim_t most = 8 << 20;
        if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > most) {
            stack.rlim_cur = most;
            setrlimit(RLIMIT_STACK, &stack);
        }
    });
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RandomInput.EveryWindowSurvivesAHurriedUser")});
    return child;
}

// Waits for a run started by StartChild to end.
TChildRun FinishChild(QProcess& child)
{
    TChildRun run;
    if (!child.waitForStarted())
        return run;
    (void)child.waitForFinished(-1);
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QFile output(child.property("output").toString());
    if (output.open(QIODevice::ReadOnly))
        run.output = QString::fromUtf8(output.readAll());
    output.remove();
    return run;
}

TChildRun RunChild(const std::map<QString, QString>& variables)
{
    return FinishChild(*StartChild(variables));
}

class RandomInput : public FrameTest {
protected:
    void SetUp() override
    {
        // A small HR schema with an object of every kind the connection window opens: tables with
        // keys, indexes and a trigger, a view, code of each kind, a sequence, a synonym, a cluster,
        // a materialized view with its log and refresh group, a link, a library, a directory, a job,
        // and the administrator's users, roles, profiles, tablespaces and rollback segments.
        server.Dictionary()
            .User("HR")
            .Table("DEPARTMENTS", "DEPARTMENT_ID NUMBER(4) NOT NULL, DEPARTMENT_NAME VARCHAR2(30) NOT NULL, "
                                  "MANAGER_ID NUMBER(6), LOCATION_ID NUMBER(4)")
            .PrimaryKey("DEPT_ID_PK", "DEPARTMENTS", {"DEPARTMENT_ID"})
            .Index("DEPT_ID_PK", "DEPARTMENTS", {"DEPARTMENT_ID"}, true)
            .Table("EMPLOYEES", "EMPLOYEE_ID NUMBER(6) NOT NULL, FIRST_NAME VARCHAR2(20), LAST_NAME VARCHAR2(25) NOT NULL, "
                                "HIRE_DATE DATE, SALARY NUMBER(8,2), COMMISSION_PCT NUMBER(2,2), DEPARTMENT_ID NUMBER(4)")
            .Comment("EMPLOYEES", {}, "员工")
            .PrimaryKey("EMP_EMP_ID_PK", "EMPLOYEES", {"EMPLOYEE_ID"})
            .Index("EMP_EMP_ID_PK", "EMPLOYEES", {"EMPLOYEE_ID"}, true)
            .Index("EMP_NAME_IX", "EMPLOYEES", {"LAST_NAME", "FIRST_NAME"})
            .ForeignKey("EMP_DEPT_FK", "EMPLOYEES", {"DEPARTMENT_ID"}, "HR", "DEPT_ID_PK")
            .Check("EMP_SALARY_MIN", "EMPLOYEES", "SALARY > 0")
            .Trigger("UPDATE_JOB_HISTORY", "EMPLOYEES")
            .View("EMP_DETAILS_VIEW", "EMPLOYEE_ID NUMBER(6), LAST_NAME VARCHAR2(25), DEPARTMENT_NAME VARCHAR2(30)",
                  "SELECT e.employee_id, e.last_name, d.department_name FROM employees e, departments d "
                  "WHERE e.department_id = d.department_id")
            .Source("PROCEDURE", "ADD_JOB_HISTORY", "PROCEDURE add_job_history(p_id NUMBER) IS\nBEGIN\n  NULL;\nEND;")
            .Source("FUNCTION", "GET_SALARY", "FUNCTION get_salary(p_id NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN 0;\nEND;")
            .Source("PACKAGE", "EMP_PKG", "PACKAGE emp_pkg IS\n  PROCEDURE hire(p_name VARCHAR2);\nEND emp_pkg;")
            .Source("PACKAGE BODY", "EMP_PKG",
                    "PACKAGE BODY emp_pkg IS\n  PROCEDURE hire(p_name VARCHAR2) IS BEGIN NULL; END;\nEND emp_pkg;")
            .Source("TYPE", "ADDRESS_T", "TYPE address_t AS OBJECT (street VARCHAR2(40), city VARCHAR2(30),\n"
                                         "  MEMBER FUNCTION label RETURN VARCHAR2);")
            .Source("TYPE BODY", "ADDRESS_T",
                    "TYPE BODY address_t AS\n  MEMBER FUNCTION label RETURN VARCHAR2 IS BEGIN RETURN city; END;\nEND;")
            .Source("JAVA SOURCE", "Hello", "public class Hello {\n}")
            .Object("JAVA CLASS", "Hello")
            .Object("JAVA RESOURCE", "hello.properties")
            .Object("SEQUENCE", "EMPLOYEES_SEQ")
            .Synonym("EMP", "HR", "EMPLOYEES")
            .Cluster("EMP_CLUSTER", "DEPARTMENT_ID NUMBER(4)")
            .Table("EMP_MV", "EMPLOYEE_ID NUMBER(6), LAST_NAME VARCHAR2(25)")
            .Define("ALL_TRIGGER_COLS", "TRIGGER_OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                                        "TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), COLUMN_LIST VARCHAR2(3), "
                                        "COLUMN_USAGE VARCHAR2(17)")
            .Define("ALL_CLUSTER_HASH_EXPRESSIONS",
                    "OWNER VARCHAR2(30), CLUSTER_NAME VARCHAR2(30), HASH_EXPRESSION VARCHAR2(200)")
            .Define("USER_CLU_COLUMNS", "CLUSTER_NAME VARCHAR2(30), TABLE_NAME VARCHAR2(30), TAB_COLUMN_NAME VARCHAR2(30), "
                                        "CLU_COLUMN_NAME VARCHAR2(30)")
            .Define("ALL_DB_LINKS", "OWNER VARCHAR2(30), DB_LINK VARCHAR2(128), USERNAME VARCHAR2(30), HOST VARCHAR2(200)",
                    {{"HR", "REMOTE.EXAMPLE", "HR", "orcl2"}})
            .Define("ALL_LIBRARIES", "OWNER VARCHAR2(30), LIBRARY_NAME VARCHAR2(30), FILE_SPEC VARCHAR2(2000)",
                    {{"HR", "EXT_LIB", "/u01/lib/ext.so"}})
            .Define("ALL_DIRECTORIES", "OWNER VARCHAR2(30), DIRECTORY_NAME VARCHAR2(30), DIRECTORY_PATH VARCHAR2(4000)",
                    {{"SYS", "DATA_DIR", "/u01/data"}})
            .Define("ALL_SNAPSHOTS", "OWNER VARCHAR2(30), NAME VARCHAR2(30)", {{"HR", "EMP_MV"}})
            .Define("ALL_REFRESH_CHILDREN", "OWNER VARCHAR2(30), NAME VARCHAR2(30), ROWNER VARCHAR2(30), RNAME VARCHAR2(30), "
                                            "NEXT_DATE DATE, INTERVAL VARCHAR2(200)",
                    {{"HR", "EMP_MV", "HR", "EMP_GROUP", QDateTime(QDate(2026, 12, 17), QTime(2, 0)), "SYSDATE + 1"}})
            // The administrator's views: users, roles, privileges, profiles, tablespaces, rollback segments.
            .Define("DBA_USERS", "USERNAME VARCHAR2(30), USER_ID NUMBER, DEFAULT_TABLESPACE VARCHAR2(30), "
                                 "TEMPORARY_TABLESPACE VARCHAR2(30), PROFILE VARCHAR2(30), PASSWORD VARCHAR2(30), "
                                 "EXTERNAL_NAME VARCHAR2(4000), ACCOUNT_STATUS VARCHAR2(32)",
                    {{"HR", 1, "USERS", "TEMP", "DEFAULT", "F894844C34402B67", QVariant(), "OPEN"}})
            .Define("DBA_ROLES", "ROLE VARCHAR2(30), PASSWORD_REQUIRED VARCHAR2(8)",
                    {{"CONNECT", "NO"}, {"RESOURCE", "NO"}, {"APP_ROLE", "NO"}})
            .Define("SYSTEM_PRIVILEGE_MAP", "PRIVILEGE NUMBER, NAME VARCHAR2(40)",
                    {{-40, "CREATE TABLE"}, {-5, "CREATE SESSION"}, {-15, "UNLIMITED TABLESPACE"}})
            .Define("DBA_ROLE_PRIVS", "GRANTEE VARCHAR2(30), GRANTED_ROLE VARCHAR2(30), ADMIN_OPTION VARCHAR2(3)",
                    {{"HR", "CONNECT", "NO"}, {"APP_ROLE", "RESOURCE", "NO"}})
            .Define("DBA_SYS_PRIVS", "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), ADMIN_OPTION VARCHAR2(3)",
                    {{"HR", "CREATE SESSION", "NO"}, {"APP_ROLE", "CREATE TABLE", "NO"}})
            .Define("V$PWFILE_USERS", "USERNAME VARCHAR2(30), SYSDBA VARCHAR2(5), SYSOPER VARCHAR2(5)")
            .Define("V$PARAMETER", "NAME VARCHAR2(80), VALUE VARCHAR2(512)", {{"os_authent_prefix", "ops$"}})
            .Define("DBA_PROFILES", "PROFILE VARCHAR2(30), RESOURCE_NAME VARCHAR2(32), LIMIT VARCHAR2(40)",
                    {{"APP_PROF", "CONNECT_TIME", "60"}, {"APP_PROF", "SESSIONS_PER_USER", "UNLIMITED"}})
            .Define("DBA_TABLESPACES", kDbaTablespacesColumns,
                    {{"USERS", "PERMANENT", "ONLINE", "LOGGING", 1048576, 1048576, 1, 2147483645, 0, 1048576, 8192,
                      "LOCAL", "UNIFORM", "AUTO"}})
            .Define("DBA_ROLLBACK_SEGS", "SEGMENT_NAME VARCHAR2(30), OWNER VARCHAR2(6), TABLESPACE_NAME VARCHAR2(30), "
                                         "SEGMENT_ID NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
                                         "PCT_INCREASE NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, STATUS VARCHAR2(16)",
                    {{"RBS1", "SYS", "USERS", 1, 65536, 65536, 0, 2, 2147483645, "ONLINE"}});
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}, {"SYSTEM"}});
        // What the dictionary views alone do not answer: expressions and joins, one object each.
        zqtest::AnswerIndexQuery(server, "HR", "EMPLOYEES");
        server.OnMatch("FROM ALL_SEQUENCES WHERE")
            .Returns("A VARCHAR2(40), B VARCHAR2(40), C VARCHAR2(40), D VARCHAR2(40), E VARCHAR2(1), F VARCHAR2(1), "
                     "G VARCHAR2(40)",
                     {{"207", "1", "9999999999999999999999999999", "1", "N", "N", "20"}});
        server.OnMatch("\\.CURRVAL FROM DUAL$").Returns("CURRVAL NUMBER", {{207}});
        zqtest::AnswerClusterQuery(server);
        server.OnMatch("FROM ALL_MVIEWS A, ALL_TABLES B")
            .Returns("REFRESH_METHOD VARCHAR2(8), REFRESH_MODE VARCHAR2(6), UPDATABLE VARCHAR2(1), M2 VARCHAR2(8), "
                     "QUERY LONG, CLUSTER_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, "
                     "MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
                     "MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, LOGGING VARCHAR2(3), "
                     "CACHE VARCHAR2(5), COMPRESSION VARCHAR2(8)",
                     {{"COMPLETE", "DEMAND", "N", "COMPLETE", "SELECT employee_id, last_name FROM employees", QVariant(),
                       10, 40, 1, 255, "USERS", 65536, 1048576, 1, 2147483645, 0, "YES", "N", "DISABLED"}});
        server.OnMatch("FROM USER_MVIEW_LOGS A, ALL_TABLES B")
            .Returns("LOG_TABLE VARCHAR2(30), ROWIDS VARCHAR2(3), PRIMARY_KEY VARCHAR2(3), FILTER_COLUMNS VARCHAR2(3), "
                     "PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
                     "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
                     "PCT_INCREASE NUMBER, LOGGING VARCHAR2(3), CACHE VARCHAR2(5)",
                     {{"MLOG$_EMPLOYEES", "NO", "YES", "NO", 10, 40, 1, 255, "USERS", 65536, 65536, 1, 2147483645, 0,
                       "YES", "N"}});
        server.OnMatch("FROM ALL_REFRESH WHERE")
            .Returns("NEXT_DATE DATE, INTERVAL VARCHAR2(200), ROLLBACK_SEG VARCHAR2(30), PUSH_DEFERRED_RPC VARCHAR2(1), "
                     "REFRESH_AFTER_ERRORS VARCHAR2(1)",
                     {{QDateTime(QDate(2026, 12, 17), QTime(2, 0)), "SYSDATE + 1", QVariant(), "Y", "N"}});
        server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| NAME FROM ALL_SNAPSHOTS")
            .Returns("N VARCHAR2(61)", {{"HR.EMP_MV"}});
        server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| NAME FROM ALL_REFRESH_CHILDREN")
            .Returns("N VARCHAR2(61)", {{"HR.EMP_MV"}});
        server.OnMatch("FROM SYS\\.TS\\$ TS, SYS\\.TSQ\\$ Q")
            .Returns("NAME VARCHAR2(30), MAXKB NUMBER, USEDKB NUMBER", {{"USERS", 2048, 512}, {"SYSTEM", QVariant(), 0}});
        server.OnMatch(" FROM DBA_TAB_PRIVS ")
            .Returns("OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                     "DIRECTORY_NAME VARCHAR2(30)",
                     {{"HR", "EMPLOYEES", "SELECT    ", "NO", QVariant()}});
        server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)")
            .Returns(kTBSFileColumns, {{"/u01/users01.dbf", 1024, 10240, "AVAILABLE", 1024, 32768, 32768, "YES", 4194302}});
        server.On(kRBSQuerySQL)
            .Returns("OWNER VARCHAR2(6), TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
                     "PCT_INCREASE NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, STATUS VARCHAR2(16), OPTSIZE NUMBER",
                     {{"SYS", "USERS", 65536, 65536, 0, 2, 2147483645, "ONLINE", 0}});
        server.On("SELECT NEXT_DATE, INTERVAL, BROKEN, WHAT FROM DBA_JOBS WHERE JOB = :JOB")
            .Returns("NEXT_DATE VARCHAR2(20), INTERVAL VARCHAR2(200), BROKEN VARCHAR2(1), WHAT VARCHAR2(4000)",
                     {{"2026/12/17 02:00:00", "SYSDATE + 1", "N", "HR.EMP_PKG.HIRE('X');"}});
        // The connection window's object list.
        const QDateTime day(QDate(2026, 12, 1), QTime(9, 0));
        std::vector<QVariantList> objects;
        for (const auto& [type, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"TABLE", "DEPARTMENTS"}, {"TABLE", "EMPLOYEES"}, {"VIEW", "EMP_DETAILS_VIEW"},
                 {"PROCEDURE", "ADD_JOB_HISTORY"}, {"SEQUENCE", "EMPLOYEES_SEQ"}})
            objects.push_back({type, name, "HR", type, "V", day, day});
        server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME \\|\\|")
            .Returns("OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                     "OBJECT_TYPE VARCHAR2(19), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE",
                     objects);
        FrameTest::SetUp();
        previousRunner_ = SetDialogRunner([](QDialog* dialog) { return dialog->exec(); });
    }
    void TearDown() override
    {
        RemoveFiles(zqtest::ProgramDir());
        answerer_.reset();
        QApplication::setDoubleClickInterval(doubleClick_);
        QApplication::setStartDragTime(dragTime_);
        QApplication::setKeyboardInputInterval(keyboardInterval_);
        SetDialogRunner(previousRunner_);
        FrameTest::TearDown();
    }

    // A way to a window: what opens it (again), and whether it is the connection window itself.
    struct TRoad {
        QString name;
        std::function<QWidget*()> open;
        bool connection = false;
        bool editor = false;
    };

    // The run of one seed, in this process.
    void RunSeed(int seed, int events, const QString& only)
    {
        answerer_ = std::make_unique<TAnswerer>(zqtest::ProgramDir());
        // What Qt times by the clock between two events is over before the next (the settle and
        // the answers let the double-click interval pass), and a press held in a selected text
        // starts no drag by itself.
        QApplication::setDoubleClickInterval(kDoubleClickMs);
        QApplication::setStartDragTime(std::numeric_limits<int>::max());
        main->resize(1200, 800);
        seed_ = seed;

        std::vector<TRoad> roads;
        roads.push_back({QStringLiteral("connection window"), [this] { return static_cast<QWidget*>(Front()); }, true});
        // The windows of the menus and tool bars.
        QList<QAction*> actions;
        const auto add = [&](QWidget* place, auto&& self) -> void {
            for (QAction* a : place->actions()) {
                if (a->menu())
                    self(a->menu(), self);
                else if (!a->isSeparator() && !actions.contains(a))
                    actions << a;
            }
        };
        add(main->menuBar(), add);
        for (QToolBar* bar : main->ToolBars())
            add(bar, add);
        // Ending the program or the connection ends the run, not a window.
        static const QStringList kLeftOut{"actFileExit", "actDBLogoff", "actExit"};
        for (QAction* a : actions)
            if (!kLeftOut.contains(a->objectName()))
                roads.push_back({QStringLiteral("action %1 \"%2\"").arg(a->objectName(), a->text()),
                                 [a = QPointer<QAction>(a)]() -> QWidget* {
                                     if (a && a->isEnabled())
                                         a->trigger();
                                     return nullptr;
                                 }});
        // An editor of each kind of object, opened as the connection window opens it: the schema and
        // name of an object of each kind (a partition: its table's or index's).
        static const std::map<int, std::pair<const char*, const char*>> kObjects{
            {2, {"", "HR"}},
            {3, {"", "HR"}},
            {45, {"HR", "EMPLOYEES"}},
            {46, {"HR", "EMP_NAME_IX"}},
            {47, {"HR", "EMP_DETAILS_VIEW"}},
            {48, {"HR", "Hello"}},
            {49, {"HR", "Hello"}},
            {50, {"HR", "hello.properties"}},
            {51, {"HR", "ADD_JOB_HISTORY"}},
            {52, {"HR", "GET_SALARY"}},
            {53, {"HR", "EMP_PKG"}},
            {54, {"HR", "EMP_PKG"}},
            {55, {"HR", "ADDRESS_T"}},
            {56, {"HR", "ADDRESS_T"}},
            {57, {"HR", "UPDATE_JOB_HISTORY"}},
            {58, {"HR", "EMPLOYEES_SEQ"}},
            {59, {"HR", "EMP_CLUSTER"}},
            {60, {"HR", "EMP"}},
            {61, {"HR", "EMP_MV"}},
            {62, {"HR", "EMPLOYEES"}},
            {63, {"HR", "EMP_GROUP"}},
            {64, {"HR", "REMOTE.EXAMPLE"}},
            {65, {"HR", "EXT_LIB"}},
            {66, {"HR", "EMP_DEPT_FK"}},
            {67, {"", "APP_PROF"}},
            {68, {"", "APP_ROLE"}},
            {69, {"", "USERS"}},
            {70, {"", "RBS1"}},
            {72, {"", "DATA_DIR"}},
            {73, {"HR", "DEPARTMENTS.P1"}},
            {74, {"HR", "EMP_NAME_IX.P1"}},
            {97, {"", "12"}}};
        for (int code = 1; code < 200; ++code) {
            if (!EditorRegistered(code))
                continue;
            const auto known = kObjects.find(code);
            // Every kind the connection window opens is reached with an object of its own.
            EXPECT_TRUE(known != kObjects.end()) << "no object of kind " << code;
            if (known == kObjects.end())
                continue;
            const QString schema = QString::fromLatin1(known->second.first);
            const QString name = QString::fromLatin1(known->second.second);
            roads.push_back({QStringLiteral("object %1 %2").arg(code).arg(name),
                             [this, code, schema, name] {
                                 return OpenObject(Front()->Session(), code, schema, name, omDefine, false, 0);
                             },
                             false, true});
        }

        // The settings as the first logon leaves them: each road starts with them.
        Front();
        Settle();
        startSettings_.Take();
        startLayout_ = TakeLayout();
        QStringList reached;
        const int count = int(roads.size());
        for (int i = 0; i < count; ++i) {
            const TRoad& road = roads[size_t(i)];
            if (!only.isEmpty() && !road.name.contains(only))
                continue;
            // Half of the roads, from a place that moves with the seed, run beside a second logon
            // of the same user to the same database, each other road in it, the windows tiled.
            const bool two = (i + qint64(seed) * 7) % count < count / 2;
            // A second logon opens where it opens beside the first as the run started.
            PutBackLayout();
            UseSecondLogon(two);
            second_ = two && i % 2;
            TfrmObject* front = Front();
            if (two)
                main->ShowChildWindow(front);
            QList<QPointer<QWidget>> before = Windows();
            if (road.connection)
                before.removeAll(QPointer<QWidget>(front));
            ASSERT_NO_FATAL_FAILURE(StartAfresh());
            g_trail.Start(QStringLiteral("seed %1: open %2").arg(seed).arg(road.name));
            const QPointer<QWidget> opened = road.open();
            if (road.editor) {
                EXPECT_TRUE(opened) << qPrintable(road.name) << ": no editor opened";
                if (opened)
                    reached << road.name.section(u' ', 1, 1);
            }
            Settle();
            if (two) {
                const char* tile = i % 4 < 2 ? "actWindowTileH" : "actWindowTileV";
                g_trail.Add(QLatin1String(tile));
                main->Action(QLatin1String(tile))->trigger();
                Settle();
            }
            Exercise(road, before, events);
        }
        UseSecondLogon(false);
        std::printf("random input, seed %d: the editors of kinds %s opened\n", seed, qPrintable(reached.join(u' ')));

        CloseMainWindow();
        std::printf("random input, seed %d: %d windows, %ld events, sequence %08x\n", seed, windowsRun_, eventsRun_,
                    g_trail.Sequence());
        if (only.isEmpty()) {
            EXPECT_GT(windowsRun_, 20) << "the menus, bars and kinds open windows";
        }
    }

    // The connection window the road under way works in: the first logon, or the second one in
    // every other road of the part run with two. A window may end a connection (its window closes,
    // a log-off): it logs on again.
    TfrmObject* Front()
    {
        if (second_ && second_logon_)
            return second_logon_;
        if (!first_logon_)
            first_logon_ = NewLogon(QStringLiteral("logon"));
        return first_logon_;
    }

    // What an earlier road left behind moves nothing in the next: each starts with the fixture
    // files as they first were, an empty clipboard, and the main window active with no widget
    // focused (a window that opens takes the focus only in the active window), as it does alone
    // (ZQ_RANDOM_WINDOW).
    void StartAfresh()
    {
        ASSERT_NO_FATAL_FAILURE(RestoreFiles(zqtest::ProgramDir()));
        startSettings_.PutBack();
        PutBackLayout();
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        if (clipboard->supportsSelection())
            clipboard->clear(QClipboard::Selection);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), zqtest::kWaitMs));
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        Settle();
    }

    // The main window's layout and the connection windows' places as the run started with them:
    // a road that hid a bar, tiled or minimized the windows leaves the next road less room.
    struct TLayout {
        QByteArray state;
        QRect geometry;
        bool task = true, status = true, workSpace = true;
        std::map<const QWidget*, QRect> places;
    };

    TLayout TakeLayout() const
    {
        TLayout layout{main->saveState(), main->geometry(), main->tolTask->isVisible(), main->stsMain->isVisible(),
                       main->dockWorkSpace->isVisible(), {}};
        for (const TfrmObject* logon : {first_logon_.data(), second_logon_.data()})
            if (logon && logon->parentWidget())
                layout.places[logon] = logon->parentWidget()->geometry();
        return layout;
    }

    void PutBackLayout()
    {
        main->restoreState(startLayout_.state);
        main->tolTask->setVisible(startLayout_.task);
        main->stsMain->setVisible(startLayout_.status);
        main->dockWorkSpace->setVisible(startLayout_.workSpace);
        main->setGeometry(startLayout_.geometry);
        for (TfrmObject* logon : {first_logon_.data(), second_logon_.data()})
            if (logon && logon->parentWidget()) {
                QWidget* frame = logon->parentWidget();
                frame->showNormal();
                const auto place = startLayout_.places.find(logon);
                if (place != startLayout_.places.end())
                    frame->setGeometry(place->second);
            }
    }

    TfrmObject* NewLogon(const QString& which)
    {
        g_trail.Start(QStringLiteral("seed %1: %2").arg(seed_).arg(which));
        g_trail.Add(QStringLiteral("hr @ ORCL"));
        auto* logon = new TfrmObject("ORCL", "hr", "hr", 0);
        Settle();
        // Where it first showed is where each road finds it.
        if (logon->parentWidget())
            startLayout_.places[logon] = logon->parentWidget()->geometry();
        return logon;
    }

    void UseSecondLogon(bool two)
    {
        if (two && !second_logon_) {
            second_logon_ = NewLogon(QStringLiteral("second logon"));
        } else if (!two && second_logon_) {
            QList<QPointer<QWidget>> keep = Windows();
            keep.removeAll(QPointer<QWidget>(second_logon_.data()));
            CloseAllBut(keep, QStringLiteral("the second logon"));
        }
    }

    // Every window open now: the main window's children and the windows of their own.
    QList<QPointer<QWidget>> Windows() const
    {
        QList<QPointer<QWidget>> windows;
        const QList<QWidget*> children = main->ChildWindows();
        for (QWidget* w : children)
            windows << w;
        // The top-level windows come from a set: they take an order of their own, as the events do.
        QList<QWidget*> others;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) &&
                !children.contains(w))
                others << w;
        std::stable_sort(others.begin(), others.end(), [](const QWidget* a, const QWidget* b) {
            return std::tuple(QString::fromLatin1(a->metaObject()->className()), Shown(a->windowTitle())) <
                   std::tuple(QString::fromLatin1(b->metaObject()->className()), Shown(b->windowTitle()));
        });
        for (QWidget* w : others)
            windows << w;
        return windows;
    }

    QList<QPointer<QWidget>> WindowsBut(const QList<QPointer<QWidget>>& before) const
    {
        QList<QPointer<QWidget>> windows;
        for (const QPointer<QWidget>& w : Windows())
            if (!before.contains(w))
                windows << w;
        return windows;
    }

    // Gives each window the road opened its events. A window the user closed before they were
    // spent opens again the way it opened, for the rest. Then every window the road left closes.
    void Exercise(const TRoad& road, const QList<QPointer<QWidget>>& before, int events)
    {
        int nth = 0;
        for (QPointer<QWidget> window : WindowsBut(before)) {
            if (!window)
                continue;
            const QString name = road.name + QStringLiteral(" → ") + Shown(window->windowTitle());
            const QByteArray kind = window->metaObject()->className();
            // Drawn from the road and the window's place in it, not its title: the title names the
            // connection by a number that the windows run before gave it.
            const QString key = QStringLiteral("%1 → %2 %3").arg(road.name, QLatin1String(kind)).arg(++nth);
            TRandomUser user(Mix(quint32(seed_), Hash(key)));
            g_trail.Start(QStringLiteral("seed %1, window \"%2\" (replay: ZQ_RANDOM_SEED=%1)").arg(seed_).arg(name),
                          QString::number(seed_) + key);
            int given = 0, opens = 1;
            while (given < events) {
                if (window && !window->isVisible() && main->ChildWindows().contains(window))
                    main->ShowChildWindow(window);
                if (!window || !window->isVisible()) {
                    g_trail.Add(QStringLiteral("open again"));
                    const QList<QPointer<QWidget>> present = Windows();
                    road.open();
                    Settle();
                    window = nullptr;
                    for (const QPointer<QWidget>& w : WindowsBut(present))
                        if (w && kind == w->metaObject()->className()) {
                            window = w;
                            break;
                        }
                    if (!window)
                        break;
                    ++opens;
                }
                if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                    main->mdiArea->setActiveSubWindow(sub);
                // The platform makes the window active by an event of its own: the user's event
                // meets it active, however soon the machine would have come to that event.
                window->activateWindow();
                RunPending();
                WatchFileViews();
                user.Act(window);
                Settle();
                ++given;
                if (const QString above = ViewAboveOwnFolder(); !above.isEmpty()) {
                    ADD_FAILURE() << "a file view left the program's folder: " << qPrintable(above) << "\n"
                                  << g_trail.Text();
                    break;
                }
            }
            std::printf("window %s: %d events, opened %d times\n", qPrintable(name), given, opens);
            eventsRun_ += given;
            ++windowsRun_;
        }
        CloseAllBut(before, road.name);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << g_trail.Text();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << g_trail.Text();
    }

    // Until the answers that came due have run, each in the loop it came due in, the file views
    // list their folders, and the program's own short timers have fired (the list follows the tree
    // 50 ms after a move): what the next event meets does not hang on how fast the program ran. A
    // timer that keeps starting itself is waited for a hundred rounds of the event loop at most; a
    // folder whose entries keep changing, half a minute.
    void Settle()
    {
        // It follows an event, an opening or a close: the double-click interval runs from here.
        SinceInput().start();
        SettleOnce();
        if (DriveLoadTests())
            SettleOnce();
    }

    // A load test's run is timed by the run, not the clock on the wall: each settle is one tick of
    // its session timer (the spacing the user set passes, and the sessions then due start) and of
    // its statistics, and the sessions started end before the next event. Else what the window
    // shows next (its log, its chart, whether the run has ended) would hang on the machine's speed.
    bool DriveLoadTests()
    {
        QList<QPointer<TfrmDBTest>> windows;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TfrmDBTest* f : top->findChildren<TfrmDBTest*>())
                windows << f;
        bool drove = false;
        for (const QPointer<TfrmDBTest>& f : windows) {
            if (!f)
                continue;
            const QPointer<TLoadTestRun> run = f->Run();
            run->SetClock([this] { return loadClock_; }, true);
            if (!run->Running()) {
                loadStarts_.erase(run.data());
                continue;
            }
            drove = true;
            // The clock stands still between settles: the run started at the clock's reading now.
            const qint64 start = loadStarts_.try_emplace(run.data(), loadClock_).first->second;
            const qint64 interval = f->spnTime->value() > 0 ? f->spnTime->value() * 1000 : 1;
            loadClock_ += interval;
            const qint64 due = (loadClock_ - start) / interval + 1;
            while (run && run->SessionTimerOn() && run->Started() < due)
                run->SessionTick();
            // A session blocked in the server is left to its end, as the user would leave it.
            (void)QTest::qWaitFor([&] { return !run || !run->WorkersAlive(); }, 30000);
            if (run)
                run->StatTick();
        }
        return drove;
    }

    // Rounds of the event loop until one handles nothing: what the events posted and the timers
    // due at once started (a list's layout, then its scroll bars) have all run, however many rounds
    // that takes. A round that met a slow statement has run part of them inside it: the next event
    // finds the same windows either way. Windows that keep working with no event (two rules that
    // resize a grid's columns in turn) keep the processor busy for ever: that fails the run.
    static void RunPending()
    {
        constexpr int kMostRounds = 5000;
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        int round = 0;
        while (round < kMostRounds && loop->processEvents(QEventLoop::AllEvents))
            ++round;
        if (round == kMostRounds)
            ADD_FAILURE() << "the windows keep working with no event\n" << g_trail.Text();
    }

    void SettleOnce()
    {
        QElapsedTimer waited;
        waited.start();
        bool listing = false;
        int timerRounds = 0;
        constexpr int kMostTimerRounds = 100;
        for (;;) {
            RunPending();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (answerer_ && !answerer_->Idle())
                continue;
            if (!FileViewsLoaded() && waited.elapsed() < 30000) {
                listing = true;
                // The entries come from another thread; a wake-up in case the last came meanwhile.
                QEventLoop loop;
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
                loop.exec();
                continue;
            }
            // Once more: the model sorts the entries that came.
            if (std::exchange(listing, false))
                continue;
            // The double-click interval's timers (Qt's own, which no list shows) are due once it
            // has passed: one more round fires them.
            if (!IntervalPassed()) {
                while (!IntervalPassed())
                    std::this_thread::yield();
                continue;
            }
            if (!ShortTimerRunning())
                return;
            // One that keeps starting itself is waited for so many rounds, not so long: how far
            // it got would hang on the machine's speed.
            if (++timerRounds > kMostTimerRounds)
                return;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    static bool ShortTimerRunning()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (const QTimer* timer : top->findChildren<QTimer*>())
                if (timer->isActive() && timer->isSingleShot() && timer->interval() <= 100)
                    return true;
        return false;
    }

    // Whether a user sees the window: it shows, or its frame does (a minimized child window).
    static bool Open(const QWidget* w)
    {
        return w->isVisible() || (qobject_cast<QMdiSubWindow*>(w->parentWidget()) && w->parentWidget()->isVisible());
    }

    // A user's close of a window in teardown.
    void Close(QWidget* w, const QString& road, int round, int nth)
    {
        const QString name = Shown(w->windowTitle());
        g_trail.Start(QStringLiteral("seed %1, %2, window \"%3\": teardown, round %4").arg(seed_).arg(road, name).arg(round + 1),
                      QStringLiteral("%1 %2 %3 %4 %5").arg(seed_).arg(road, QLatin1String(w->metaObject()->className())).arg(round).arg(nth));
        if (const QString planted = plantOverflow_ ? plant_.mid(9) : plant_; !planted.isEmpty() && (road + name).contains(planted)) {
            fault_.SetOverflow(plantOverflow_);
            w->installEventFilter(&fault_);
        }
        g_trail.Add(QStringLiteral("close"));
        const QPointer<QWidget> closing(w);
        w->close();
        Settle();
        // A window that shows the wait cursor is ending its work and closes at its end (a load
        // test waits for its sessions); a user waits for that, however long the machine takes.
        if (closing && Open(closing) && closing->testAttribute(Qt::WA_SetCursor) && closing->cursor().shape() == Qt::WaitCursor) {
            // One that never ends is reported with the windows left after the rounds.
            (void)QTest::qWaitFor([&] { return !closing || !Open(closing); }, zqtest::kWaitMs);
            Settle();
        }
    }

    // Closes every window but keep as a user does: its close, its questions answered at random
    // at first, after two rounds as by one who wants it gone; the windows the closes opened (a
    // compile's) close too. A window that still refuses fails the run and stays: no user can free it.
    void CloseAllBut(const QList<QPointer<QWidget>>& keep, const QString& road)
    {
        const auto left = [&] {
            QList<QPointer<QWidget>> windows;
            for (const QPointer<QWidget>& w : WindowsBut(keep))
                if (w && Open(w))
                    windows << w;
            return windows;
        };
        for (int round = 0; round < kCloseRounds && !left().isEmpty(); ++round) {
            answerer_->SetClosing(round >= 2);
            int nth = 0;
            for (const QPointer<QWidget>& w : left())
                if (w)
                    Close(w, road, round, ++nth);
        }
        answerer_->SetClosing(false);
        for (const QPointer<QWidget>& w : left())
            ADD_FAILURE() << "seed " << seed_ << ", " << qPrintable(road) << ": the window \""
                          << qPrintable(w->windowTitle()) << "\" does not close";
    }

    // The program ends as a user ends it: the main window closes, its questions answered.
    void CloseMainWindow()
    {
        for (int round = 0; round < kCloseRounds && main->isVisible(); ++round) {
            answerer_->SetClosing(round >= 2);
            Close(main.get(), QStringLiteral("the main window"), round, 1);
        }
        answerer_->SetClosing(false);
        EXPECT_FALSE(main->isVisible()) << "seed " << seed_ << ": the main window does not close";
    }

    static constexpr int kCloseRounds = 5;
    const int doubleClick_ = QApplication::doubleClickInterval();
    const int dragTime_ = QApplication::startDragTime();
    const int keyboardInterval_ = QApplication::keyboardInputInterval();
    TStartSettings startSettings_;
    TLayout startLayout_;
    TDialogRunner previousRunner_;
    qint64 loadClock_ = 0;
    std::map<const TLoadTestRun*, qint64> loadStarts_;
    std::unique_ptr<TAnswerer> answerer_;
    TPlantedFault fault_;
    QString plant_ = qEnvironmentVariable("ZQ_RANDOM_PLANT");
    bool plantOverflow_ = plant_.startsWith(QLatin1String("overflow:"));
    int seed_ = 0;
    bool second_ = false;
    QPointer<TfrmObject> first_logon_, second_logon_;
    int windowsRun_ = 0;
    long eventsRun_ = 0;
};

// A machine busy with other work (ZQ_RANDOM_STALL): now and then one of the program's events is
// handled up to 5 ms late, and a server's answer comes up to 120 ms late, past the program's wait
// for a quick call. At random, not by the run's seed: what the run does next must not hang on it.
class TStalls : public QObject {
public:
    TStalls(int perTenThousand, zqtest::TestServer& server) : often_(perTenThousand)
    {
        server.SetJitter(std::min(perTenThousand / 10, 100), 120);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (std::uniform_int_distribution<int>(0, 9999)(random_) < often_)
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100, 5000)(random_)));
        return false;
    }

private:
    const int often_;
    std::mt19937 random_{std::random_device{}()};
};

TEST_F(RandomInput, EveryWindowSurvivesAHurriedUser)
{
#ifndef ZQ_RANDOM_SANITIZED
    if (qEnvironmentVariableIsEmpty("ZQ_RANDOM_EVENTS"))
        GTEST_SKIP() << "runs in the sanitizer build, or with ZQ_RANDOM_EVENTS set";
#endif
    const QList<int> seeds = Seeds();
    ASSERT_FALSE(seeds.isEmpty()) << "ZQ_RANDOM_SEED holds no seed: a number, or numbers separated by commas";
    const int events = EnvInt("ZQ_RANDOM_EVENTS", kDefaultEvents);
    const QString only = qEnvironmentVariable("ZQ_RANDOM_WINDOW");
    if (seeds.size() > 1) {
        // Each seed in a process of its own, one after another: a seed's run starts from where its
        // replay starts. Its output is shown whole when it ends.
        for (const int seed : seeds) {
            std::map<QString, QString> variables{{"ZQ_RANDOM_SEED", QString::number(seed)},
                                                 {"ZQ_RANDOM_EVENTS", QString::number(events)}};
            for (const char* kept : {"ZQ_RANDOM_WINDOW", "ZQ_RANDOM_PLANT", "ZQ_RANDOM_STALL"})
                if (qEnvironmentVariableIsSet(kept))
                    variables[QLatin1String(kept)] = qEnvironmentVariable(kept);
            if (qEnvironmentVariableIsSet("ZQ_RANDOM_RECORD"))
                variables["ZQ_RANDOM_RECORD"] = qEnvironmentVariable("ZQ_RANDOM_RECORD") + QLatin1Char('.') + QString::number(seed);
            const TChildRun run = RunChild(variables);
            std::fputs(qPrintable(run.output), stdout);
            std::fflush(stdout);
            EXPECT_TRUE(run.passed) << "seed " << seed << " failed (its output is above)";
        }
        return;
    }

    if (qEnvironmentVariableIsSet("ZQ_RANDOM_RECORD"))
        g_trail.RecordTo(qEnvironmentVariable("ZQ_RANDOM_RECORD"));
    std::optional<TStalls> stalls;
    if (const int stall = EnvInt("ZQ_RANDOM_STALL", 0); stall > 0)
        stalls.emplace(stall, server);
    CatchFaults(true);
    // A hang: no step for a minute. The run's thread shows where it stands, then the trail.
    struct sigaction show = {};
    show.sa_handler = PrintStack;
    sigemptyset(&show.sa_mask);
    sigaction(SIGUSR2, &show, nullptr);
    const pthread_t runner = pthread_self();
    std::atomic<bool> done{false};
    std::thread watch([&done, runner] {
        long seen = -1;
        auto last = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (g_trail.Steps() != seen) {
                seen = g_trail.Steps();
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last > std::chrono::seconds(60)) {
                static const char hang[] = "=== random input: no step for a minute (a hang) ===\n";
                (void)!write(STDERR_FILENO, hang, sizeof hang - 1);
                pthread_kill(runner, SIGUSR2);
                // A thread stuck with the signal held shows nothing: the trail comes all the same.
                for (int i = 0; i < 100 && !g_stackShown; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::abort();
            }
        }
    });
    RunSeed(seeds[0], events, only);
    g_trail.Start(QStringLiteral("seed %1: the closed main window is freed").arg(seeds[0]));
    g_trail.Add(QStringLiteral("free"));
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    done = true;
    watch.join();
    CatchFaults(false);
}

// The lines of a record file.
QList<QByteArray> Record(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
}

// The steps of a record's stretches whose header names text, the headers with them. A header
// names its window by its title, whose connection number (" (2)") the logons before gave.
QList<QByteArray> StretchesOf(const QList<QByteArray>& record, const QByteArray& text)
{
    static const QRegularExpression number(QStringLiteral(" \\(\\d+\\)\""));
    QList<QByteArray> steps;
    bool in = false;
    for (const QByteArray& line : record) {
        if (line.startsWith(' ')) {
            if (in)
                steps << line;
            continue;
        }
        in = line.contains(text);
        if (in)
            steps << QString::fromUtf8(line).replace(number, QStringLiteral("\"")).toUtf8();
    }
    return steps;
}

// Where two lists of steps part, for a failure's message; empty when they do not.
std::string Parting(const QList<QByteArray>& a, const QList<QByteArray>& b)
{
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (x == a.end() && y == b.end())
        return {};
    return "they part at step " + std::to_string(x - a.begin()) + ":\n  " + (x == a.end() ? "" : x->data()) + "\n  " +
           (y == b.end() ? "" : y->data());
}

// A seed run three times at once, which keeps the machine busy, gives one sequence, also where two
// of the runs meet stalls of their events and late answers of the server as on a machine busy with
// other work; then windows alone have the steps they had in the whole seed, whatever the windows
// before them left behind (each run at once and with stalls, the machine busy again): the script
// window, whose file view fills from another thread, the SQL window, which takes the focus as it
// opens, a question the main window asks, the SQL capture window, whose trace folder an earlier
// window saves, a source editor, whose size the editors before it saved, and the import window,
// whose file dialog asks a question over itself.
TEST(RandomInputReplay, OneSeedGivesTheSameStepsEveryTime)
{
    QTemporaryDir dir;
    const std::pair<const char*, const char*> runs[] = {
        {"first", ""},           {"second", ""},
        {"third", ""},           {"script", "actViewScript "},
        {"sql", "actViewSQL "},  {"question", "mnuTool6 "},
        {"capture", "actViewSQLCatch "}, {"source", "object 54 "},
        {"import", "actAdminImport "}};
    constexpr size_t kWhole = 3;
    QList<QByteArray> steps[std::size(runs)];
    for (const auto& [from, to] : {std::pair<size_t, size_t>{0, kWhole}, {kWhole, std::size(runs)}}) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (size_t i = from; i < to; ++i) {
            std::map<QString, QString> variables{{"ZQ_RANDOM_SEED", "5"},
                                                 {"ZQ_RANDOM_EVENTS", "4"},
                                                 {"ZQ_RANDOM_RECORD", dir.filePath(QLatin1String(runs[i].first))}};
            if (*runs[i].second)
                variables["ZQ_RANDOM_WINDOW"] = QLatin1String(runs[i].second);
            if (i > 0)
                variables["ZQ_RANDOM_STALL"] = QStringLiteral("300");
            children.push_back(StartChild(variables));
        }
        for (size_t i = from; i < to; ++i) {
            const TChildRun child = FinishChild(*children[i - from]);
            ASSERT_TRUE(child.passed) << runs[i].first << "\n" << qPrintable(child.output);
            steps[i] = Record(dir.filePath(QLatin1String(runs[i].first)));
        }
    }
    EXPECT_GT(steps[0].size(), 500) << "every window had its events";
    for (size_t i = 1; i < kWhole; ++i)
        EXPECT_EQ(Parting(steps[0], steps[i]), "") << runs[i].first;
    for (size_t i = kWhole; i < std::size(runs); ++i) {
        SCOPED_TRACE(runs[i].second);
        const QList<QByteArray> alone = StretchesOf(steps[i], runs[i].second);
        EXPECT_GT(alone.size(), 2) << "the window was opened and given its events";
        EXPECT_EQ(Parting(StretchesOf(steps[0], runs[i].second), alone), "");
    }
}

// What a folder holds, but the folders of the test programs run in it: each entry's name and, for
// a file, its content.
QStringList Tree(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name.startsWith(QLatin1String("zqtest-")))
            continue;
        QFile f(path);
        entries << name + QLatin1Char(' ') +
                       (it.fileInfo().isDir() ? QStringLiteral("/") : f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("?"));
    }
    entries.sort();
    return entries;
}

// The run changes nothing above its own folder: the folder that holds it (one of this test's,
// with a tree of files beside it) is as it was after users who, in the script window's file view
// of the fixture files, rename one, go into their folder and try to go above the run's own.
TEST(RandomInputReplay, TheRunChangesNothingAboveItsFolder)
{
    QTemporaryDir above, records;
    for (const auto& [name, text] : {std::pair{"canary.sql", "SELECT 1 FROM DUAL"}, std::pair{"folder/inner.txt", "员工"},
                                     std::pair{"folder/sub/deep.sql", "-- deep"}}) {
        const QString path = above.filePath(QLatin1String(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QStringList before = Tree(above.path());
    // Seed 5 goes into the folder and tries to go above the run's own; seed 18 renames a file.
    QByteArray steps;
    for (const char* seed : {"5", "18"}) {
        const QString record = records.filePath(QStringLiteral("steps-") + QLatin1String(seed));
        const TChildRun child = RunChild({{"ZQ_RANDOM_SEED", seed},
                                          {"ZQ_RANDOM_EVENTS", "60"},
                                          {"ZQ_RANDOM_WINDOW", "actViewScript "},
                                          {"ZQ_RANDOM_RECORD", record},
                                          {"TMPDIR", above.path()}});
        ASSERT_TRUE(child.passed) << seed << qPrintable(child.output);
        EXPECT_EQ(Tree(above.path()), before) << seed;
        steps += Record(record).join('\n') + '\n';
    }
    EXPECT_TRUE(steps.contains(". no key Backspace into ")) << "the user tried to go up";
    EXPECT_TRUE(steps.contains("\" renamed \"")) << "the user renamed a file";
    EXPECT_TRUE(steps.contains(". folder <home>/脚本 shown")) << "the user went into the folder";
}

// A fault while a window closes in teardown, a SIGSEGV or a stack overflow, names the seed, the
// window and the step; under the sanitizers their own report with its stack comes first, whole.
TEST(RandomInputReplay, AFaultInTeardownNamesTheWindowAndTheStep)
{
    const struct {
        const char* plant;
        const char* report;
    } faults[] = {{"EMPLOYEES_SEQ", "ERROR: AddressSanitizer: SEGV"},
                  {"overflow:EMPLOYEES_SEQ", "ERROR: AddressSanitizer: stack-overflow"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.plant);
        const TChildRun child = RunChild({{"ZQ_RANDOM_SEED", "2"},
                                          {"ZQ_RANDOM_EVENTS", "3"},
                                          {"ZQ_RANDOM_WINDOW", "object 58 "},
                                          {"ZQ_RANDOM_PLANT", fault.plant}});
        EXPECT_FALSE(child.passed);
        const QString out = child.output;
        const qsizetype trail = out.indexOf(QLatin1String("=== random input: what led here ===\n"
                                                          "seed 2, object 58 EMPLOYEES_SEQ, window \"SEQUENCE - HR.EMPLOYEES_SEQ @ "
                                                          "ORCL\": teardown, round 1\n  1. close\n"));
        EXPECT_GE(trail, 0) << qPrintable(out);
#ifdef ZQ_RANDOM_DEATH_CALLBACK
        const qsizetype report = out.indexOf(QLatin1String(fault.report));
        EXPECT_TRUE(report >= 0 && report < trail) << qPrintable(out);
        EXPECT_TRUE(out.indexOf(QLatin1String("    #1 "), report) > report) << "the report has its stack";
#endif
    }
}

} // namespace
