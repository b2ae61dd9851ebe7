// A hurried user at random over every window: the windows the main window's menus and tool bars
// open and an editor of each kind of object, on the test server with a small HR schema, each given
// clicks, double clicks, typing, keys, drags and pop-up menus, with every pop-up menu, message box
// and dialog answered at random. A crash, a sanitizer's report or a hang prints the seed, the
// window and the events that led to it; the same seed replays them.
//
//   ZQ_RANDOM_SEED    the first seed (default 1)       ZQ_RANDOM_SEEDS   how many seeds (default 1)
//   ZQ_RANDOM_EVENTS  events per window (default 300)  ZQ_RANDOM_WINDOW  only the windows whose
//                                                                        name holds this text
//
// It runs by default in the sanitizer build, where a freed widget is caught at its first touch;
// in another build only when ZQ_RANDOM_EVENTS is set.

#include "frames/framefixture.h"

#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqforms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>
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

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// What was done so far in the window under way, kept ready to print when the process dies.
class TTrail {
public:
    void Start(const QString& header)
    {
        std::lock_guard lock(mutex_);
        text_ = header.toStdString() + "\n";
        ++steps_;
    }
    void Add(const QString& line)
    {
        std::lock_guard lock(mutex_);
        text_ += "  " + line.toStdString() + "\n";
        ++steps_;
    }
    std::string Text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    long Steps() const { return steps_; }
    // Written straight to the error output: the process may be dying.
    void Print() const
    {
        const std::string text = "=== random input: what led here ===\n" + text_;
        (void)!write(STDERR_FILENO, text.data(), text.size());
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::atomic<long> steps_{0};
};

TTrail g_trail;

void PrintTrailAndDie(int signal)
{
    g_trail.Print();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Names a widget by its object names up to its window, for the trail.
QString Path(const QWidget* w)
{
    QStringList names;
    for (; w; w = w->parentWidget()) {
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (w->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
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
        const QPoint at(Below(target->width()), Below(target->height()));
        const int kind = Below(100);
        if (kind < 30) {
            const Qt::MouseButton button = Chance(85) ? Qt::LeftButton : Qt::MiddleButton;
            g_trail.Add(QStringLiteral("click %1 at %2,%3").arg(Path(target)).arg(at.x()).arg(at.y()));
            Click(target, button, Chance(10) ? Qt::ShiftModifier : Qt::NoModifier, at);
        } else if (kind < 40) {
            g_trail.Add(QStringLiteral("double click %1 at %2,%3").arg(Path(target)).arg(at.x()).arg(at.y()));
            const QPointer<QWidget> alive(target);
            Click(target, Qt::LeftButton, {}, at);
            if (alive)
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        } else if (kind < 48) {
            g_trail.Add(QStringLiteral("pop-up menu %1 at %2,%3").arg(Path(target)).arg(at.x()).arg(at.y()));
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &e);
        } else if (kind < 53) {
            Drag(target, at, widgets[Below(int(widgets.size()))]);
        } else if (kind < 75) {
            QWidget* focus = Focus(window);
            const QString text = Text();
            g_trail.Add(QStringLiteral("type \"%1\" into %2").arg(text, Path(focus)));
            for (const QChar c : text) {
                // A letter may close the widget (a box comes up, the cell editor goes).
                const QPointer<QWidget> alive(focus);
                QTest::keyPress(focus, c.toLatin1());
                if (!alive)
                    break;
                QTest::keyRelease(focus, c.toLatin1());
                if (!alive)
                    break;
            }
        } else {
            QWidget* focus = Focus(window);
            const auto [key, modifiers, name] = Key();
            g_trail.Add(QStringLiteral("key %1 into %2").arg(QLatin1String(name), Path(focus)));
            const QPointer<QWidget> alive(focus);
            QTest::keyPress(focus, key, modifiers);
            if (alive)
                QTest::keyRelease(focus, key, modifiers);
        }
    }

    // A pop-up menu or a modal window that is up: act on it or answer it, a little later (from
    // a timer of its own, so that what it opens is answered in turn).
    void Answer()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (popup != lastAnswered_ || Chance(50))
                Later(popup, [this](QWidget* p) { AnswerPopup(p); });
            lastAnswered_ = popup;
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        int& ticks = modalTicks_[modal];
        ++ticks;
        Later(modal, [this, ticks](QWidget* m) { AnswerModal(m, ticks); });
    }

private:
    void Later(QWidget* w, std::function<void(QWidget*)> act)
    {
        QTimer::singleShot(0, w, [w = QPointer<QWidget>(w), act = std::move(act)] {
            if (w && w->isVisible())
                act(w);
        });
    }

    void AnswerPopup(QWidget* popup)
    {
        auto* menu = qobject_cast<QMenu*>(popup);
        QList<QAction*> items;
        if (menu)
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu())
                    items << a;
        if (!menu || items.isEmpty() || Chance(25)) {
            g_trail.Add(QStringLiteral("Esc on pop-up %1").arg(Path(popup)));
            QTest::keyClick(popup, Qt::Key_Escape);
            if (popup->isVisible())
                popup->close();
            return;
        }
        QAction* item = items[Below(int(items.size()))];
        g_trail.Add(QStringLiteral("pop-up item \"%1\"").arg(item->text()));
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    void AnswerModal(QWidget* modal, int ticks)
    {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (ticks > 12 || qobject_cast<QFileDialog*>(modal)) {
            // Long enough: it goes as by Esc, or by force.
            g_trail.Add(QStringLiteral("close dialog %1").arg(Path(modal)));
            if (dialog) {
                dialog->reject();
                if (dialog->isVisible())
                    dialog->done(0);
            } else {
                modal->close();
            }
            return;
        }
        if (Chance(40)) {
            Act(modal);
            return;
        }
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (Usable(b) && qobject_cast<QPushButton*>(b))
                buttons << b;
        if (buttons.isEmpty() || Chance(20)) {
            g_trail.Add(QStringLiteral("Esc on dialog %1").arg(Path(modal)));
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        QAbstractButton* button = buttons[Below(int(buttons.size()))];
        g_trail.Add(QStringLiteral("answer \"%1\" in %2").arg(button->text(), Path(modal)));
        Click(button, Qt::LeftButton, {}, button->rect().center());
    }

    // A press and, when the widget is still there, its release.
    static void Click(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
    {
        const QPointer<QWidget> alive(target);
        QTest::mousePress(target, button, modifiers, at);
        if (alive)
            QTest::mouseRelease(target, button, modifiers, at);
    }

    QWidget* Focus(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == window || window->isAncestorOf(focus)) ? focus : window;
    }

    // A press, two moves and a release, the later ones from timers: a drag that starts runs an
    // event loop of its own until the release.
    void Drag(QWidget* from, QPoint at, QWidget* to)
    {
        const QPoint end(Below(to->width()), Below(to->height()));
        g_trail.Add(QStringLiteral("drag %1 at %2,%3 to %4 at %5,%6")
                        .arg(Path(from)).arg(at.x()).arg(at.y()).arg(Path(to)).arg(end.x()).arg(end.y()));
        QPointer<QWidget> source(from), target(to);
        QTest::mousePress(from, Qt::LeftButton, {}, at);
        QTimer::singleShot(5, from, [source, at] {
            if (source)
                QTest::mouseMove(source, at + QPoint(12, 12));
        });
        QTimer::singleShot(10, from, [source, target, end] {
            if (target)
                QTest::mouseMove(target, end);
            else if (source)
                QTest::mouseMove(source, {});
        });
        QTimer::singleShot(20, from, [source, target, end] {
            if (target)
                QTest::mouseRelease(target, Qt::LeftButton, {}, end);
            else if (source)
                QTest::mouseRelease(source, Qt::LeftButton, {}, {});
        });
        QTest::qWait(30);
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
    QPointer<QWidget> lastAnswered_;
    std::map<QWidget*, int> modalTicks_;
};

// A stable hash of a window's name: a window's events replay alone (ZQ_RANDOM_WINDOW).
quint32 Hash(const QString& text)
{
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

class RandomInput : public FrameTest {
protected:
    void SetUp() override
    {
        // A small HR schema: tables with keys, indexes and a trigger, a view, code of each kind,
        // a sequence and a synonym.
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
            .Object("PROCEDURE", "ADD_JOB_HISTORY")
            .Object("FUNCTION", "GET_SALARY")
            .Object("PACKAGE", "EMP_PKG")
            .Object("PACKAGE BODY", "EMP_PKG")
            .Object("TYPE", "ADDRESS_T")
            .Object("SEQUENCE", "EMPLOYEES_SEQ")
            .Object("SYNONYM", "EMP");
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}, {"SYSTEM"}});
        // The code's text.
        std::vector<QVariantList> source;
        for (const auto& [type, name, text] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"PROCEDURE", "ADD_JOB_HISTORY", "PROCEDURE add_job_history(p_id NUMBER) IS\nBEGIN\n  NULL;\nEND;"},
                 {"FUNCTION", "GET_SALARY", "FUNCTION get_salary(p_id NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN 0;\nEND;"},
                 {"PACKAGE", "EMP_PKG", "PACKAGE emp_pkg IS\n  PROCEDURE hire(p_name VARCHAR2);\nEND emp_pkg;"},
                 {"PACKAGE BODY", "EMP_PKG", "PACKAGE BODY emp_pkg IS\n  PROCEDURE hire(p_name VARCHAR2) IS BEGIN NULL; END;\nEND emp_pkg;"},
                 {"TYPE", "ADDRESS_T", "TYPE address_t AS OBJECT (street VARCHAR2(40), city VARCHAR2(30));"}}) {
            const QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                source.push_back({"HR", name, type, i + 1, lines[i] + (i + 1 < lines.size() ? "\n" : "")});
        }
        server.Dictionary().Define("ALL_SOURCE", "OWNER VARCHAR2(30), NAME VARCHAR2(128), TYPE VARCHAR2(12), "
                                                 "LINE NUMBER, TEXT VARCHAR2(4000)", source);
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
        SetDialogRunner(previousRunner_);
        FrameTest::TearDown();
    }

    // Every window open now: the main window's children and the windows of their own.
    QList<QPointer<QWidget>> Windows() const
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : main->ChildWindows())
            windows << w;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) &&
                !main->ChildWindows().contains(w))
                windows << w;
        return windows;
    }

    // Runs events random events in each window opened since before; closes them all then.
    void Exercise(const QString& road, const QList<QPointer<QWidget>>& before, quint32 seed, int events)
    {
        QList<QPointer<QWidget>> opened;
        for (const QPointer<QWidget>& w : Windows())
            if (!before.contains(w))
                opened << w;
        for (const QPointer<QWidget>& window : opened) {
            if (!window)
                continue;
            const QString name = road + QStringLiteral(" → ") + window->windowTitle();
            std::printf("window %s\n", qPrintable(name));
            TRandomUser user(seed ^ Hash(name));
            g_trail.Start(QStringLiteral("seed %1, window \"%2\" (replay: ZQ_RANDOM_SEED=%1 ZQ_RANDOM_SEEDS=1)")
                              .arg(seed).arg(name));
            for (int i = 0; i < events && window && window->isVisible(); ++i, ++eventsRun) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                    main->mdiArea->setActiveSubWindow(sub);
                window->activateWindow();
                user.Act(window);
                Settle();
            }
            ++windowsRun;
        }
        CloseAllBut(before);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << g_trail.Text();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << g_trail.Text();
    }

    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void CloseAllBut(const QList<QPointer<QWidget>>& keep)
    {
        for (int round = 0; round < 3; ++round) {
            for (const QPointer<QWidget>& w : Windows()) {
                if (!w || keep.contains(w))
                    continue;
                if (auto* form = dynamic_cast<TzqForm*>(w.data()); form && round > 0)
                    form->SetModified(false);
                if (round < 2)
                    w->close();
                else
                    w->deleteLater();
                Settle();
            }
        }
    }

    TDialogRunner previousRunner_;
    int windowsRun = 0;
    long eventsRun = 0;
};

TEST_F(RandomInput, EveryWindowSurvivesAHurriedUser)
{
#ifndef ZQ_RANDOM_SANITIZED
    if (qEnvironmentVariableIsEmpty("ZQ_RANDOM_EVENTS"))
        GTEST_SKIP() << "runs in the sanitizer build, or with ZQ_RANDOM_EVENTS set";
#endif
    const int firstSeed = EnvInt("ZQ_RANDOM_SEED", 1);
    const int seeds = EnvInt("ZQ_RANDOM_SEEDS", 1);
    const int events = EnvInt("ZQ_RANDOM_EVENTS", 300);
    const QString only = qEnvironmentVariable("ZQ_RANDOM_WINDOW");

#ifdef ZQ_RANDOM_DEATH_CALLBACK
    __sanitizer_set_death_callback([] { g_trail.Print(); });
#endif
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE})
        std::signal(s, PrintTrailAndDie);
    // A hang: no event for a minute.
    std::atomic<bool> done{false};
    std::thread watch([&done] {
        long seen = -1;
        auto last = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (g_trail.Steps() != seen) {
                seen = g_trail.Steps();
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last > std::chrono::seconds(60)) {
                static const char hang[] = "=== random input: no event for a minute (a hang) ===\n";
                (void)!write(STDERR_FILENO, hang, sizeof hang - 1);
                g_trail.Print();
                std::abort();
            }
        }
    });

    // A window may end the connection (its window closes, a log-off): the next one logs on again.
    QPointer<TfrmObject> conn;
    const auto session = [&] {
        if (!conn) {
            conn = new TfrmObject("ORCL", "hr", "hr", 0);
            Settle();
        }
        return conn->Session();
    };
    main->resize(1200, 800);
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        TRandomUser answerer{quint32(seed)};
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&answerer] { answerer.Answer(); });
        answering.start(15);

        // The connection window itself.
        session();
        if (only.isEmpty() || QStringLiteral("connection window").contains(only)) {
            QList<QPointer<QWidget>> before = Windows();
            before.removeAll(QPointer<QWidget>(conn.data()));
            Exercise(QStringLiteral("connection window"), before, quint32(seed), events);
        }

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
        for (QAction* a : actions) {
            const QString road = QStringLiteral("action %1 \"%2\"").arg(a->objectName(), a->text());
            if (kLeftOut.contains(a->objectName()) || (!only.isEmpty() && !road.contains(only)))
                continue;
            session();
            const QList<QPointer<QWidget>> before = Windows();
            g_trail.Start(QStringLiteral("seed %1: %2").arg(seed).arg(road));
            if (a->isEnabled())
                a->trigger();
            Settle();
            Exercise(road, before, quint32(seed), events);
        }

        // An editor of each kind of object, opened as the connection window opens it.
        static const std::map<int, const char*> kNames{
            {45, "EMPLOYEES"},   {46, "EMP_NAME_IX"}, {47, "EMP_DETAILS_VIEW"},     {51, "ADD_JOB_HISTORY"},
            {52, "GET_SALARY"},  {53, "EMP_PKG"},     {54, "EMP_PKG"},              {55, "ADDRESS_T"},
            {57, "UPDATE_JOB_HISTORY"}, {58, "EMPLOYEES_SEQ"}, {60, "EMP"},         {66, "EMP_DEPT_FK"}};
        for (int code = 1; code < 200; ++code) {
            if (!EditorRegistered(code))
                continue;
            const auto known = kNames.find(code);
            const QString name = known == kNames.end() ? QStringLiteral("HR") : QString::fromLatin1(known->second);
            const QString road = QStringLiteral("object %1 %2").arg(code).arg(name);
            if (!only.isEmpty() && !road.contains(only))
                continue;
            TzqSession* owner = session();
            const QList<QPointer<QWidget>> before = Windows();
            g_trail.Start(QStringLiteral("seed %1: %2").arg(seed).arg(road));
            OpenObject(owner, code, known == kNames.end() ? QString() : QStringLiteral("HR"), name, omDefine, false, 0);
            Settle();
            Exercise(road, before, quint32(seed), events);
        }
        answering.stop();
    }
    done = true;
    watch.join();
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE})
        std::signal(s, SIG_DFL);
    std::printf("random input: %d windows, %ld events\n", windowsRun, eventsRun);
    if (only.isEmpty()) {
        EXPECT_GT(windowsRun, 20) << "the menus, bars and kinds open windows";
    }
}

} // namespace
