/*
 * Opens small child windows inside a real main window and checks how the two stay in step: task
 * button, owner session, active window, close question, keys and menus. The fixture builds the
 * main window, a test creates forms from a session, and then acts through the frame, the task
 * button or simulated keys. A form sits inside an MDI frame, its parentWidget, so closing or
 * deleting usually goes through that frame. Closing only schedules the deletion, so tests that
 * look at what is left first run FreeClosed. Options such as zqOption and ScriptOption are shared
 * globals, set before the form or call that depends on them.
 */
#include "app/zqforms.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QKeyEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A child window with a name field and, when asked, a page control; Compile does what the test
// tells it.
class TestForm : public TzqForm {
public:
    // Loaded comes last, when the controls, the query, the optional task button and the title are
    // in place. With pages at 0 no page control is built and tabs stays null; with taskButton
    // false the form has no button, which the caption test relies on.
    explicit TestForm(TzqSession* owner, int pages = 0, bool taskButton = true) : TzqForm(owner)
    {
        auto* layout = new QVBoxLayout(this);
        txtName = new TzqStrEdit(this);
        // The field asks for upper case whatever the options say. The test with UseLowerName shows
        // that option overriding this request.
        txtName->SetCharCase(ecUpperCase);
        layout->addWidget(txtName);
        if (pages > 0) {
            tabs = new QTabWidget(this);
            for (int i = 0; i < pages; ++i)
                tabs->addTab(new QWidget, QString::number(i));
            layout->addWidget(tabs);
        }
        query = CreateQuery();
        if (taskButton)
            CreateTaskButton();
        setWindowTitle("表 - SCOTT.EMP @ ORCL");
        Loaded();
    }
    // The call is counted before anything can fail, so a throwing compile counts too. An exception
    // leaves the modified flag as it was, because SetModified is not reached.
    void Compile() override
    {
        ++compiled;
        if (compileThrows)
            throw EzqError("ORA-00942: table or view does not exist");
        // The flag carries the result: success clears it and a quiet failure sets it. After the
        // answer IDYES, a flag that is still set is what goes with a window that stays open.
        SetModified(!compileSucceeds);
    }
    void Reload() override { ++reloaded; }
    void SaveFormSettings() override { ++saved; }

    // These pointers don't own anything; the form, as Qt parent, deletes the field and the page
    // control.
    TzqStrEdit* txtName = nullptr;
    QTabWidget* tabs = nullptr;
    TADQuery* query = nullptr;
    bool compileSucceeds = true;
    bool compileThrows = false;
    int compiled = 0, reloaded = 0, saved = 0;
};

// Gives each test a fresh, visible main window. A fatal failure in SetUp makes the test framework
// skip the test body, so the tests can use main without checking it.
class ChildWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // Closed windows are freed through deferred deletion, which waits for an event loop. Sending
    // those events by hand, with null for every receiver, frees them at this point, so QPointers
    // and window lists can be checked on the next line.
    static void FreeClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before main, so it is destroyed after it: the server outlives the main window and
    // the windows in it.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};

// Twelve characters are the limit for the text on the button: "1234567890123" has thirteen, so its
// last one gives way to an ellipsis, while "123456789012" stays whole.
TEST_F(ChildWindow, TheTaskCaptionShowsTwelveCharactersAndTheHintFollowsTheCaption)
{
    TestForm form(main->CurrentSession());
    const struct {
        QString caption, shown;
    } cases[] = {{"123456789012", "123456789012"}, {"1234567890123", "123456789012…"}, {"表 - EMP", "表 - EMP"}};
    for (const auto& c : cases) {
        form.SetTaskCaption(c.caption);
        EXPECT_EQ(form.TaskCaption(), c.shown);
    }
    // The title changes after the last case has set the text to "表 - EMP", so the two can be told
    // apart: the hint takes the new title and the text keeps the old value.
    form.setWindowTitle("表 - SCOTT.DEPT @ ORCL");
    EXPECT_EQ(form.TaskButton()->toolTip(), "表 - SCOTT.DEPT @ ORCL");
    EXPECT_EQ(form.TaskCaption(), "表 - EMP") << "the caption changes the hint, not the text";

    // Without a task button, setting the caption must do no harm, and reading it gives an empty
    // text.
    TestForm without(main->CurrentSession(), 0, false);
    without.SetTaskCaption("SQL");
    EXPECT_EQ(without.TaskCaption(), "");
}

// The owner is the session handed to the constructor, and CreateQuery ties the form's query to
// that session's dbsMain. Changing the owner later must move the existing query along with it.
TEST_F(ChildWindow, TheOwnerComesFromTheCreatorAndCarriesTheQueries)
{
    TestForm lonely(main->CurrentSession());
    EXPECT_EQ(lonely.OwnerForm(), nullptr) << "no connection window is current";
    EXPECT_EQ(lonely.query->Connection(), nullptr);

    auto* first = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* second = new TfrmObject("TEST", "hr", "hr", 0);
    // The connection window created last is the current one, so CurrentSession gives the session
    // of second here.
    TestForm fromMain(main->CurrentSession());
    EXPECT_EQ(fromMain.OwnerForm(), second->Session());
    TestForm fromConnection(first->Session());
    EXPECT_EQ(fromConnection.OwnerForm(), first->Session());
    EXPECT_EQ(fromConnection.query->Connection(), &first->Session()->dbsMain);
    TestForm fromForm(fromConnection.OwnerForm());
    EXPECT_EQ(fromForm.OwnerForm(), first->Session());

    // The query is open when the owner changes. It must come out closed and on the new connection,
    // since an open result would still belong to the old one.
    fromConnection.query->SetSQL("SELECT USERNAME FROM USER_USERS");
    fromConnection.query->Open();
    fromConnection.SetOwnerForm(second->Session());
    EXPECT_EQ(fromConnection.query->Connection(), &second->Session()->dbsMain);
    EXPECT_FALSE(fromConnection.query->Active());
    fromConnection.query->Open();
    // The same SQL now answers with the other logon's user, which proves that it runs on the
    // second connection and does not just point to it.
    EXPECT_EQ(fromConnection.query->Fields(0)->AsString(), "HR");
}

// The form belongs to first, but second is current at the start. Triggering the form's button must
// make first the current connection while the form itself, not first's own window, becomes the
// active one.
TEST_F(ChildWindow, ActivatingAWindowSelectsItsConnectionWithoutSwitchingWindows)
{
    auto* first = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* form = new TestForm(first->Session());
    auto* second = new TfrmObject("TEST", "hr", "hr", 0);
    ASSERT_EQ(main->CurrentForm(), second);

    form->TaskButton()->trigger();
    EXPECT_EQ(main->mdiArea->activeSubWindow(), form->parentWidget());
    EXPECT_EQ(main->CurrentForm(), first);
    EXPECT_TRUE(form->TaskButton()->isChecked());
    EXPECT_FALSE(second->TaskButton()->isChecked());

    // An owner whose entry is gone leaves the list without a selection.
    main->RemoveConnection(first->Session());
    // Activating second in between makes the next trigger a real change of window; the form was
    // already active, and activating it again might change nothing.
    second->TaskButton()->trigger();
    form->TaskButton()->trigger();
    EXPECT_EQ(main->cmbDBName->currentIndex(), -1);
}

// The rows give answer, compile result, whether the window closes, and the compile count. IDYES
// compiles and closes only when that succeeds, IDNO closes without compiling, and IDCANCEL keeps
// the window and compiles nothing.
TEST_F(ChildWindow, TheCloseQuestionAppliesCompilesOrKeepsTheChanges)
{
    const struct {
        int answer;
        bool compileSucceeds;
        bool closes;
        int compiled;
    } cases[] = {
        {IDYES, true, true, 1},
        {IDYES, false, false, 1},
        {IDNO, true, true, 0},
        {IDCANCEL, true, false, 0},
    };
    for (const auto& c : cases) {
        auto* form = new TestForm(main->CurrentSession());
        // The QPointer turns null by itself when the frame is deleted, so it can be tested after
        // the window has gone.
        QPointer<QWidget> sub = form->parentWidget();
        form->SetModified(true);
        form->compileSucceeds = c.compileSucceeds;
        int compiled = 0, saved = 0;
        {
            DialogResponder r;
            r.Answer(c.answer);
            EXPECT_EQ(sub->close(), c.closes) << c.answer;
            EXPECT_EQ(r.Asked(0).buttons, QList<int>({IDYES, IDNO, IDCANCEL}));
            // The mask keeps only the icon bits of the message box flags, so button or default
            // settings cannot disturb the comparison.
            EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONQUESTION);
            if (!c.closes) {
                compiled = form->compiled;
                saved = form->saved;
            }
        }
        if (c.closes) {
            FreeClosed();
            EXPECT_TRUE(sub.isNull()) << c.answer;
        } else {
            EXPECT_EQ(compiled, c.compiled) << c.answer;
            EXPECT_EQ(saved, 0) << "a window that stays stores nothing";
            // A window that stayed open is still modified. Deleting its frame directly removes it
            // without another question, so the next row starts clean.
            delete sub;
        }
    }
}

TEST_F(ChildWindow, TheCloseQuestionTakesTheLettersOfItsButtonsAndNoOtherKey)
{
    // Typed from the name field, where the user was typing when the question came up.
    const struct {
        Qt::Key answer;
        bool closes;
        int compiled;
    } cases[] = {{Qt::Key_Y, true, 1}, {Qt::Key_N, true, 0}, {Qt::Key_Escape, false, 0}};
    for (const auto& c : cases) {
        auto* form = new TestForm(main->CurrentSession());
        QPointer<QWidget> sub = form->parentWidget();
        form->SetModified(true);
        form->txtName->setFocus();
        QTest::keyClicks(form->txtName, "EMP");
        // Starts as false, so the later check also fails when the callback never ran because no
        // question came up.
        bool stayedUp = false;
        {
            DialogResponder r;
            r.Modal().AnswerWith([&](QDialog& d) {
                // The keys go to the dialog's native window and not to a chosen widget, so Qt
                // routes them as it would real typing, to whatever takes keys there. X, Q and 1
                // belong to no button; only then comes the key that answers.
                for (Qt::Key key : {Qt::Key_X, Qt::Key_Q, Qt::Key_1})
                    QTest::keyClick(d.windowHandle(), key);
                stayedUp = d.isVisible();
                QTest::keyClick(d.windowHandle(), c.answer);
            });
            EXPECT_EQ(sub->close(), c.closes) << c.answer;
        }
        EXPECT_TRUE(stayedUp) << "keys no button takes leave the question up";
        // Even a closed form can still be read here, because its deletion waits for FreeClosed
        // below.
        EXPECT_EQ(form->compiled, c.compiled) << c.answer;
        EXPECT_EQ(form->txtName->text(), "EMP") << "no key went into the window";
        if (c.closes) {
            FreeClosed();
            EXPECT_TRUE(sub.isNull()) << c.answer;
        } else {
            delete sub;
        }
    }
}

// CloseQuery alone already stores the settings once, before any window closes. The form is then
// closed through its own close, not its frame's, and both the frame and the task button must go as
// well.
TEST_F(ChildWindow, AnUnchangedWindowClosesWithoutAQuestionAndStoresItsSettings)
{
    auto* form = new TestForm(main->CurrentSession());
    form->SetObjType(45);
    EXPECT_EQ(form->ObjType(), 45);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(form->saved, 1);
    EXPECT_TRUE(form->close()) << "closing the window itself also frees its frame";
    FreeClosed();
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    EXPECT_TRUE(main->tolTask->actions().isEmpty());
}

// Two message boxes follow each other, so two answers are queued in order: IDYES for the close
// question, IDOK for the error. Asked(1) is therefore the error box. The window stays and is still
// modified, since Compile threw before it touched the flag.
TEST_F(ChildWindow, AFailingCompileKeepsTheWindowOpenAndShowsTheError)
{
    auto* form = new TestForm(main->CurrentSession());
    form->SetModified(true);
    form->compileThrows = true;
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    EXPECT_FALSE(form->parentWidget()->close());
    EXPECT_EQ(r.Asked(1).text, "ORA-00942: table or view does not exist");
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(main->ChildWindows().size(), 1);
}

// Starting on page 0 of three, the first Ctrl+PageDown comes from the name field and leads to page
// 1. Two more from the page control reach page 2 and stop there, and Ctrl+PageUp goes back to 1.
TEST_F(ChildWindow, CtrlPageKeysSwitchPagesAndNeverReachTheControls)
{
    auto* form = new TestForm(main->CurrentSession(), 3);
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    form->txtName->setFocus();
    QTest::keyClick(form->txtName, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->tabs->currentIndex(), 1);
    QTest::keyClick(form->tabs, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(form->tabs, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->tabs->currentIndex(), 2) << "no wrap past the last page";
    QTest::keyClick(form->tabs, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->tabs->currentIndex(), 1);

    // Without pages to switch the key goes nowhere.
    for (int pages : {0, 1}) {
        auto* plain = new TestForm(main->CurrentSession(), pages);
        main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(plain->parentWidget()));
        plain->txtName->setFocus();
        int seen = 0;
        // Counts the PageDown presses that arrive at the watched control. It returns false, so it
        // only observes and lets the event go on. A local struct cannot capture seen, hence the
        // pointer.
        struct Counter : QObject {
            int* seen;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_PageDown)
                    ++*seen;
                return false;
            }
        } counter;
        counter.seen = &seen;
        // Qt asks the filter installed last first, so this one would see the key before any filter
        // put on the field earlier. A count of 0 therefore means the key was taken before it was
        // delivered to the field.
        plain->txtName->installEventFilter(&counter);
        QTest::keyClick(plain->txtName, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(seen, 0) << pages;
        plain->txtName->removeEventFilter(&counter);
    }
}

TEST_F(ChildWindow, WithLowerCaseNamesTheNameFieldsTakeWhatIsTyped)
{
    for (const bool lower : {false, true}) {
        // Set before the form is built, so that the form and its field are created under the
        // option. Typing "emp" gives "EMP" with false and stays "emp" with true.
        zqOption.UseLowerName = lower;
        TestForm form(main->CurrentSession());
        EXPECT_EQ(form.UseLowerName(), lower);
        QTest::keyClicks(form.txtName, "emp");
        EXPECT_EQ(form.txtName->text(), lower ? "emp" : "EMP");
    }
}

TEST_F(ChildWindow, ApplicationMessagesReachTheHooks)
{
    TestForm form(main->CurrentSession());
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the counter can be checked straight away.
    QEvent reload(WM_RELOAD);
    QCoreApplication::sendEvent(&form, &reload);
    EXPECT_EQ(form.reloaded, 1);
    // The numbers are pinned because these messages travel as Qt event types: 0x8002 and 0x8001
    // are 32770 and 32769, inside the range of 1000 to 65535 that Qt leaves to applications.
    EXPECT_EQ(int(WM_RELOAD), 0x8002);
    EXPECT_EQ(int(WM_DBCHANGE), 0x8001);
}

// In smText the rows show four settings of Owner: 0 gives a prefix, 3 gives none, 1 leaves it out
// for SCOTT, the logon user, and 2 leaves it out when the schema equals the second argument. That
// comparison ignores surrounding blanks, so "HR" and " HR " match. In smShow the prefix appears
// even with Owner 3, a blank schema gives none, and a mixed-case name is quoted.
TEST_F(ChildWindow, TheSchemaPrefixFollowsTheScriptOptionInScripts)
{
    auto* connection = new TfrmObject("ORCL", "scott", "tiger", 0);
    TestForm form(connection->Session());
    const struct {
        TSourceMode mode;
        int owner;
        QString schema, other, prefix;
    } cases[] = {
        {smShow, 3, "SCOTT", "SCOTT", "SCOTT."},
        {smShow, 0, "  ", "", ""},
        {smText, 0, "SCOTT", "SCOTT", "SCOTT."},
        {smText, 1, "SCOTT", "HR", ""},
        {smText, 1, "HR", "HR", "HR."},
        {smText, 2, "HR", " HR ", ""},
        {smText, 2, "HR", "SCOTT", "HR."},
        {smText, 3, "HR", "SCOTT", ""},
        {smShow, 0, "Mixed", "", "\"Mixed\"."},
    };
    for (const auto& c : cases) {
        form.SourceMode = c.mode;
        ScriptOption.Owner = c.owner;
        EXPECT_EQ(form.SchemaPrefixEx(c.schema, c.other), c.prefix)
            << c.mode << " " << c.owner << " " << c.schema.toStdString();
    }
    // The form without a second argument follows the same rule for setting 1: the connection is
    // logged on as scott, so SCOTT needs no prefix and HR does.
    ScriptOption.Owner = 1;
    form.SourceMode = smText;
    EXPECT_EQ(form.SchemaPrefix("SCOTT"), "");
    EXPECT_EQ(form.SchemaPrefix("HR"), "HR.");
}

TEST_F(ChildWindow, ANewWindowComesInFrontAndOneWhoseLoadFailsLeavesNothingBehind)
{
    auto* first = new TestForm(main->CurrentSession());
    first->setWindowTitle("first");
    auto* second = new TestForm(main->CurrentSession());
    ASSERT_EQ(main->mdiArea->activeSubWindow(), second->parentWidget());
    // First is brought back to the front on purpose: after the failed load the front must return
    // to it, and not to second, which was created later.
    first->TaskButton()->trigger();
    ASSERT_EQ(main->mdiArea->activeSubWindow(), first->parentWidget());

    // Loaded, then the load fails: the error goes to the caller, the page and its button go.
    struct Failing : TzqForm {
        // When a constructor throws, C++ runs the destructors of the finished base classes only.
        // What was added to the main window must therefore be removed by TzqForm's own
        // destruction, as no destructor of Failing runs.
        explicit Failing(TzqSession* owner) : TzqForm(owner)
        {
            CreateTaskButton();
            SetTaskCaption("failing");
            Loaded();
            throw EzqError("ORA-00942: table or view does not exist");
        }
    };
    const qsizetype pages = main->mdiArea->subWindowList().size();
    const qsizetype buttons = main->tolTask->actions().size();
    EXPECT_THROW(new Failing(main->CurrentSession()), EzqError);
    // Compared before FreeClosed runs: the page and the button must be gone as soon as the
    // exception arrives, not at some later deferred deletion.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), pages);
    EXPECT_EQ(main->tolTask->actions().size(), buttons);
    FreeClosed();
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({first, second}));
    EXPECT_EQ(main->mdiArea->activeSubWindow(), first->parentWidget());

    // A window freed while its frame is closing leaves nothing to remove twice.
    second->parentWidget()->close();
    FreeClosed();
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({first}));
}

TEST_F(ChildWindow, AWindowsMenuAndActivationListenersFollowTheActiveWindowUntilItGoes)
{
    // A window with its own menu that hears every activation; destroyed says its own part is gone.
    struct Listening : TestForm {
        Listening(TzqSession* owner, QList<QWidget*>* heard, bool* destroyed, bool* late)
            : TestForm(owner), destroyed(destroyed)
        {
            menu = new QMenu("测试(&T)", this);
            SetFormMenu(menu);
            // The listener is registered with the form as its first argument, which ties it to the
            // form's life. It writes through pointers to the test's locals, so it can still report
            // a call that comes after the form's own part is destroyed.
            frmMain->OnChildWindowActivated(this, [heard, destroyed, late](QWidget* window) {
                if (*destroyed)
                    *late = true;
                *heard << window;
            });
        }
        // The destructor of the derived class runs before those of its bases. Any activation set
        // off while the bases are taken down thus finds the flag set and is recorded as late.
        ~Listening() override { *destroyed = true; }
        QMenu* menu = nullptr;
        bool* destroyed;
    };
    QList<QWidget*> heard;
    bool destroyed = false, late = false;
    auto* other = new TestForm(main->CurrentSession());
    auto* listening = new Listening(main->CurrentSession(), &heard, &destroyed, &late);
    const auto menus = [this] { return main->menuBar()->actions(); };
    const auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };

    main->ShowChildWindow(listening);
    ASSERT_EQ(main->ActiveChildWindow(), listening);
    EXPECT_EQ(menus().indexOf(listening->menu->menuAction()) + 1, menus().indexOf(main->mnuWindow->menuAction()))
        << "the window's menu stands just before the window menu";

    // Showing the window above has already been heard, so the list is emptied to leave only the
    // next activation in it.
    heard.clear();
    main->ShowChildWindow(other);
    EXPECT_EQ(heard, QList<QWidget*>({other})) << "the window itself, not its frame";
    EXPECT_FALSE(menus().contains(listening->menu->menuAction())) << "another window takes the menu away";
    EXPECT_EQ(main->ActiveChildWindow(), other);
    main->mdiArea->setActiveSubWindow(sub(listening));
    EXPECT_EQ(menus().indexOf(listening->menu->menuAction()) + 1, menus().indexOf(main->mnuWindow->menuAction()));

    // Its going makes the other window active; the half-destroyed window hears nothing of that.
    delete listening;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(late);
    EXPECT_EQ(main->ActiveChildWindow(), other);
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({other}));
}

TEST_F(ChildWindow, TheTaskBarPopUpClosesTheWindowOfTheButtonUnderTheMouse)
{
    auto* first = new TestForm(main->CurrentSession());
    first->setWindowTitle("first");
    auto* second = new TestForm(main->CurrentSession());
    second->setWindowTitle("second");
    ASSERT_EQ(main->mdiArea->activeSubWindow(), second->parentWidget());

    QCoreApplication::processEvents(); // the task bar lays out its buttons
    QWidget* button = main->tolTask->widgetForAction(first->TaskButton());
    // The toolbar gives null for an action it does not hold. Both assertions stop the test before
    // the button's geometry is used, and a button without a layout would give no useful point.
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // The point is in the task bar's coordinates, as the geometry of a button is relative to its
    // parent. Opening the pop-up there activates first although second was in front, and the close
    // item then acts on that window.
    main->popTaskPopup(button->geometry().center());
    EXPECT_EQ(main->mdiArea->activeSubWindow(), first->parentWidget());
    main->mnuCloseWindow->trigger();
    FreeClosed();
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({second}));
    EXPECT_EQ(main->mnuCloseWindow->text(), "关闭");
}

TEST_F(ChildWindow, CodeEditorsAnywhereInTheWindowGetTheSharedSetUp)
{
    // Changed before the form exists. Finding 15 in the editor afterwards shows that its
    // properties came from the main window's shared set.
    main->prpEditor.FontSize = 15;
    class SourceForm : public TzqForm {
    public:
        explicit SourceForm(TzqSession* owner) : TzqForm(owner)
        {
            auto* layout = new QVBoxLayout(this);
            auto* tabs = new QTabWidget(this);
            // Created without a parent; addTab takes it over. It ends up nested inside the page
            // control, so a search through the form's direct children alone would miss it.
            txtSource = new TzqMemo;
            tabs->addTab(txtSource, "源代码");
            layout->addWidget(tabs);
            Loaded();
        }
        TzqMemo* txtSource;
    };
    auto* form = new SourceForm(main->CurrentSession());
    EXPECT_EQ(form->txtSource->Prop().FontSize, 15) << "an editor on a page";
    // The addresses are compared, so the editor must use the one shared list and not a copy with
    // the same content.
    EXPECT_EQ(form->txtSource->MacroList(), &SharedMacroList());
    EXPECT_TRUE(form->txtSource->OnCodeAssist) << "completion answers the editor's request";
    form->close();
    FreeClosed();
}

} // namespace
