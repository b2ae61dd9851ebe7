// A hurried user at random over every window: the windows the main window's menus and tool bars
// open and an editor of each kind of object, on the test server with a small HR schema, each given
// clicks, double clicks, typing, keys, drags and pop-up menus, with every pop-up menu, message box
// and dialog answered at random. A crash, a sanitizer's report or a hang prints the seed, the
// window and the events that led to it; the same seed replays them. A kind of object whose editor
// does not open on its object fails the run (the run lists the kinds it reached).
//
//   ZQ_RANDOM_SEED    the first seed (default 1)       ZQ_RANDOM_SEEDS   how many seeds (default 1)
//   ZQ_RANDOM_EVENTS  events per window (default 300)  ZQ_RANDOM_WINDOW  only the windows whose
//                                                                        name holds this text
//
// It runs by default in the sanitizer build, where a freed widget is caught at its first touch;
// in another build only when ZQ_RANDOM_EVENTS is set.

#include "frames/framefixture.h"
#include "admin/tbsdictionary.h"
#include "support/editoranswers.h"

#include "admin/zqtbssql.h"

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
        // schema and name of an object of each kind (a partition: its table's or index's).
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
        QStringList reached;
        for (int code = 1; code < 200; ++code) {
            if (!EditorRegistered(code))
                continue;
            const auto known = kObjects.find(code);
            const QString schema = known == kObjects.end() ? QString() : QString::fromLatin1(known->second.first);
            const QString name = known == kObjects.end() ? QString() : QString::fromLatin1(known->second.second);
            const QString road = QStringLiteral("object %1 %2").arg(code).arg(name);
            if (!only.isEmpty() && !road.contains(only))
                continue;
            TzqSession* owner = session();
            const QList<QPointer<QWidget>> before = Windows();
            g_trail.Start(QStringLiteral("seed %1: %2").arg(seed).arg(road));
            const QPointer<QWidget> opened = OpenObject(owner, code, schema, name, omDefine, false, 0);
            // Every kind the connection window opens is reached with an object of its own.
            EXPECT_TRUE(known != kObjects.end() && opened) << qPrintable(road) << ": no editor opened";
            if (known != kObjects.end() && opened)
                reached << QString::number(code);
            Settle();
            Exercise(road, before, quint32(seed), events);
        }
        answering.stop();
        std::printf("random input, seed %d: the editors of kinds %s opened\n", seed, qPrintable(reached.join(u' ')));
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
