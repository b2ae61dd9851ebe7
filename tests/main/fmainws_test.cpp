// The workspace pane: objects dropped from an object list, kept in the settings, shown for the
// open connections, opened, renamed, removed and placed.

#include "main/fmain.h"

#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture that puts a real main window against a test server and swaps the editors of codes 45, 47
// and 51 for recorders. Opening an entry then leaves a line in "opened" instead of a window, so a
// test can compare what was opened, how and on which connection.
class WorkSpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object list a logon fills after a moment, whenever the test is at that point.
        zqtest::AnswerEmptyObjectLists(server);
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // RegisterEditor hands back the class registered before. It is kept with its code because
        // the registration outlives the fixture, and the lambda holds a "this" that must not be
        // called after the test.
        for (int code : {45, 47, 51})
            saved.emplace_back(code, RegisterEditor(code, {[this](TzqSession* owner, int c, const QString& s, const QString& n,
                                                                 TOpenMode m, bool, int top) -> QWidget* {
                                                               // One line per opening: code, owner.name, open mode,
                                                               // record limit, connection. Table A opened for data
                                                               // with a limit of 200 gives "45 SCOTT.A 2 200 @SCOTT
                                                               // @ ORCL".
                                                               opened << QString("%1 %2.%3 %4 %5 @%6")
                                                                             .arg(c)
                                                                             .arg(s, n)
                                                                             .arg(int(m))
                                                                             .arg(top)
                                                                             .arg(owner->ConnectionText());
                                                               return nullptr;
                                                           },
                                                           {}}));
    }
    void TearDown() override
    {
        // Restored backwards, so that if a code were ever registered twice the class from before
        // the first replacement would be the one left in place.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            RegisterEditor(it->first, it->second);
        // The options are global. Tests change OpenMode and DefTopRecord, and the next one must
        // start from the defaults.
        zqOption = TzqOption();
    }
    // The pointer is not freed here. A test ends the connection by closing the form's
    // parentWidget() and then running the deferred deletes, after which the pointer must not be
    // used.
    TfrmObject* Logon(const QString& user = "scott") { return new TfrmObject("ORCL", user, "pw", 0); }
    // Drops objects (code, owner, name) from a window's object list.
    bool Drop(TfrmObject* w, const QList<std::tuple<int, QString, QString>>& objects)
    {
        QList<TzqListItem> items;
        for (const auto& [code, owner, name] : objects) {
            TzqListItem item;
            item.Caption = name;
            item.SubItems = QStringList{owner, "TABLE"};
            item.ImageIndex = code;
            items << item;
        }
        std::unique_ptr<QMimeData> data(ObjectsMimeData(w->Session()->ConnectionText(), items));
        return main->WorkSpaceDrop(data.get(), w->lstObject);
    }
    // One string per row, in displayed order: title|object|owner|connection.
    QStringList Shown() const
    {
        QStringList s;
        for (int i = 0; i < main->lstWorkSpace->Count(); ++i) {
            const TzqListItem& item = main->lstWorkSpace->Item(i);
            s << item.Caption + "|" + item.SubItems.join("|");
        }
        return s;
    }
    // Needs at least one row, since the first is read unconditionally. It becomes the current row;
    // the selection is then cleared, which leaves the current row alone, and rebuilt so that
    // exactly the given rows are selected.
    void Select(std::initializer_list<int> rows)
    {
        main->lstWorkSpace->SetItemIndex(*rows.begin());
        main->lstWorkSpace->clearSelection();
        for (int r : rows)
            main->lstWorkSpace->SetSelected(r, true);
    }
    // Finds a menu action by its object name. An unknown name gives null, which the callers
    // dereference without a check.
    QAction* Pop(const char* name)
    {
        return main->popWorkSpace->findChild<QAction*>(name);
    }
    // Writes the entries to the settings through the global list. Call it before Logon, which is
    // what brings the entries of that connection into the pane.
    static void Store(const QList<TzqWorkSpace>& entries)
    {
        WorkSpaceList = entries;
        SaveWorkSpace();
    }

    // Declared before the window and so destroyed after it: the server is still there while the
    // window goes down.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    QStringList opened;
    std::vector<std::pair<int, TzqEditorClass>> saved;
};

TEST_F(WorkSpace, DroppedObjectsAreAddedOncePerConnectionAndKept)
{
    TfrmObject* scott = Logon();
    EXPECT_TRUE(Drop(scott, {{45, "SCOTT", "EMP"}, {47, "SCOTT", "V_EMP"}}));
    EXPECT_TRUE(Drop(scott, {{45, "SCOTT", "EMP"}}));
    TfrmObject* hr = Logon("hr");
    EXPECT_TRUE(Drop(hr, {{45, "SCOTT", "EMP"}}));
    // Four objects were dropped, three rows remain: the second EMP from scott is a duplicate,
    // while the one from hr differs by its connection. Rows are sorted by caption, not by order of
    // dropping, so V_EMP comes last.
    EXPECT_EQ(Shown(), QStringList({"EMP (SCOTT)|EMP|SCOTT|SCOTT @ ORCL", "EMP (SCOTT)|EMP|SCOTT|HR @ ORCL",
                                    "V_EMP (SCOTT)|V_EMP|SCOTT|SCOTT @ ORCL"}));

    // From anywhere else: refused, also by the pane's drag events.
    QList<TzqListItem> none;
    std::unique_ptr<QMimeData> data(ObjectsMimeData(scott->Session()->ConnectionText(), none));
    EXPECT_FALSE(main->WorkSpaceDrop(data.get(), nullptr));
    EXPECT_FALSE(main->WorkSpaceDrop(data.get(), scott->lstTree));
    QMimeData text;
    text.setText("EMP");
    // The right source is not enough: plain text from the object list is refused too.
    EXPECT_FALSE(main->WorkSpaceDrop(&text, scott->lstObject));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(main->lstWorkSpace->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "a drag from another program";

    // Closing a connection hides its entries; they come back with the next logon.
    hr->parentWidget()->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so it is
    // forced before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->lstWorkSpace->Count(), 2);
    scott->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->lstWorkSpace->Count(), 0);
    // Reading the settings again shows that the entries come back from the store. Only hr logs on,
    // so the two rows of scott stay hidden.
    zqtest::ReloadRegistry();
    Logon("hr");
    EXPECT_EQ(Shown(), QStringList({"EMP (SCOTT)|EMP|SCOTT|HR @ ORCL"}));
}

TEST_F(WorkSpace, AConnectionTextOfAnotherCaseIsShownAndOpenedOnThatConnection)
{
    // The first entry matches the logon "SCOTT @ ORCL" except for case; the second belongs to a
    // connection that is not open and must not show.
    Store({{45, "员工", "SCOTT", "EMP", "scott @ orcl", {}}, {47, "Other", "X", "V", "SYS @ ORCL", {}}});
    Logon();
    EXPECT_EQ(Shown(), QStringList({"员工|EMP|SCOTT|scott @ orcl"}));
    Select({0});
    QTest::keyClick(main->lstWorkSpace, Qt::Key_Return);
    Pop("mnuWorkSpaceOpenSource")->trigger();
    // Return opened with mode 0 under the default options and the menu item forced mode 1. With
    // omData set, the double click must give mode 2.
    zqOption.OpenMode = omData;
    emit main->lstWorkSpace->doubleClicked(main->lstWorkSpace->model()->index(0, 0));
    EXPECT_EQ(opened, QStringList({"45 SCOTT.EMP 0 0 @SCOTT @ ORCL", "45 SCOTT.EMP 1 0 @SCOTT @ ORCL",
                                   "45 SCOTT.EMP 2 0 @SCOTT @ ORCL"}));
}

TEST_F(WorkSpace, OpeningDataWithALimitAsksPerObjectAndCancelEndsAll)
{
    Store({{45, "A", "SCOTT", "A", "SCOTT @ ORCL", {}},
           {45, "B", "SCOTT", "B", "SCOTT @ ORCL", {}},
           {45, "C", "SCOTT", "C", "SCOTT @ ORCL", {}}});
    zqOption.DefTopRecord = 50;
    Logon();
    Select({0, 1, 2});
    DialogResponder r;
    // The answers are queued before the trigger because the questions come up while it runs. A
    // gets 200 with the box ticked, B is cancelled, and C is neither asked about nor opened.
    r.AnswerText("200", {true}).Answer(IDCANCEL);
    Pop("mnuWorkSpaceOpenDataTop")->trigger();
    EXPECT_EQ(opened, QStringList({"45 SCOTT.A 2 200 @SCOTT @ ORCL"}));
    EXPECT_EQ(r.Asked(0).caption, kAppTitle);
    EXPECT_EQ(r.Asked(0).text, "记录件数");
    EXPECT_EQ(r.Asked(0).value, "50");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"设为确定值"}));
    // The ticked box makes the entered 200 the new default in place of 50.
    EXPECT_EQ(zqOption.DefTopRecord, 200);
}

TEST_F(WorkSpace, PopUpEnablingFollowsTheFirstSelectedKind)
{
    Store({{45, "T", "SCOTT", "T", "SCOTT @ ORCL", {}}, {51, "P", "SCOTT", "P", "SCOTT @ ORCL", {}}});
    Logon();
    ASSERT_EQ(main->lstWorkSpace->Item(1).Caption, "T") << "sorted by caption";
    Select({1});
    // Emitting the signal runs the pane's own menu preparation, which sets the enabled states; the
    // menu is then hidden and its actions read.
    QMetaObject::invokeMethod(main->lstWorkSpace, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    main->popWorkSpace->hide();
    EXPECT_TRUE(Pop("mnuWorkSpaceOpenData")->isEnabled());
    EXPECT_FALSE(Pop("mnuWorkSpaceExec")->isEnabled()) << "nothing to run in a table";
    EXPECT_TRUE(Pop("mnuWorkSpaceRename")->isEnabled());
    EXPECT_TRUE(Pop("mnuWorkSpaceBottom")->isChecked());
    Select({0});
    QMetaObject::invokeMethod(main->lstWorkSpace, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    main->popWorkSpace->hide();
    EXPECT_FALSE(Pop("mnuWorkSpaceOpenData")->isEnabled());
    main->lstWorkSpace->clearSelection();
    QMetaObject::invokeMethod(main->lstWorkSpace, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    main->popWorkSpace->hide();
    EXPECT_FALSE(Pop("mnuWorkSpaceOpenDefine")->isEnabled());
    EXPECT_FALSE(Pop("mnuWorkSpaceDelete")->isEnabled());
}

TEST_F(WorkSpace, RenamingWritesOnlyAChangedTitleAndRemovingDeletesTheEntry)
{
    // Stored order and row order differ here: EMP is entry 0 but row 1, as DEPT sorts first. Rows
    // are used for the pane, stored positions for WorkSpaceList.
    Store({{45, "EMP (SCOTT)", "SCOTT", "EMP", "SCOTT @ ORCL", {}}, {45, "DEPT (SCOTT)", "SCOTT", "DEPT", "SCOTT @ ORCL", {}}});
    Logon();
    ASSERT_EQ(main->lstWorkSpace->Item(1).Caption, "EMP (SCOTT)");
    QString text = "EMP (SCOTT)";
    const QString before = zqtest::RegistryFileText();
    emit main->lstWorkSpace->OnEdited(1, text);
    EXPECT_EQ(zqtest::RegistryFileText(), before) << "the same text writes nothing";
    // "更改名称(&R)" edits the caption in place.
    main->activateWindow();
    // The in-place editor is found through the focus widget, which is only set while the window is
    // active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, zqtest::kWaitMs));
    Select({1});
    Pop("mnuWorkSpaceRename")->trigger();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert("员工");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Loaded afresh, so the check sees what was written and not what was left in memory.
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaceList.at(0).Title, "员工");

    main->ShowWorkSpace(nullptr);
    Select({0}); // DEPT
    main->lstWorkSpace->setFocus();
    QTest::keyClick(main->lstWorkSpace, Qt::Key_Delete);
    EXPECT_EQ(Shown(), QStringList({"员工|EMP|SCOTT|SCOTT @ ORCL"}));
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 1);
    EXPECT_EQ(WorkSpaceList.at(0).ObjectName, "EMP");
    Select({0});
    Pop("mnuWorkSpaceDelete")->trigger();
    EXPECT_EQ(main->lstWorkSpace->Count(), 0);
}

TEST_F(WorkSpace, PlacementAndViewStyleAreKeptAfterARestart)
{
    Pop("mnuWorkSpaceLeft")->trigger();
    Pop("mnuWorkSpaceIcon")->trigger();
    EXPECT_EQ(main->dockWidgetArea(main->dockWorkSpace), Qt::LeftDockWidgetArea);
    ASSERT_TRUE(main->close());
    main.reset();
    // With the old window gone and the settings read again, the new window can take its placement
    // and view style only from the store.
    zqtest::ReloadRegistry();
    main = std::make_unique<TfrmMain>();
    EXPECT_EQ(main->dockWidgetArea(main->dockWorkSpace), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main->lstWorkSpace->ViewStyle(), vsIcon);
    EXPECT_EQ(main->lstWorkSpace->ColumnCount(), 4);
    EXPECT_EQ(main->lstWorkSpace->Column(3).Caption, "数据库");

    // A hidden pane is not moved.
    main->dockWorkSpace->hide();
    main->PlaceWorkSpace(4);
    EXPECT_EQ(main->dockWidgetArea(main->dockWorkSpace), Qt::LeftDockWidgetArea);
}

TEST(WorkSpaceStore, SavingReplacesTheStoredEntriesInOneWrite)
{
    WorkSpaceList.clear();
    // Twelve entries give two-digit numbers, where sorting as text would put "10" before "2".
    for (int i = 0; i < 12; ++i)
        WorkSpaceList << TzqWorkSpace{45, QString("T%1").arg(i), "S", QString("N%1").arg(i), "C", {}};
    SaveWorkSpace();
    // In the order stored: "10" after "9".
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(WorkSpaceList.at(i).Title, QString("T%1").arg(i));
    // One entry after twelve: the eleven surplus ones must vanish from the settings, hence the
    // look for "N11" below.
    WorkSpaceList = {TzqWorkSpace{47, "V", "S", "V", "C", {}}};
    SaveWorkSpace();
    zqtest::ReloadRegistry();
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 1);
    EXPECT_EQ(WorkSpaceList.at(0).ObjectType, 47);
    EXPECT_FALSE(zqtest::RegistryFileText().contains("N11"));

    // Missing values take their defaults.
    TzqRegistry reg;
    // Adds an entry by hand with only an object name. Its number leaves a gap after the saved
    // entry, yet it is loaded as the second one, with type 45 and an empty connection.
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\WORKSPACE\\7", true));
    reg.WriteString("ObjectName", "X");
    reg.CloseKey();
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 2);
    EXPECT_EQ(WorkSpaceList.at(1).ObjectType, 45);
    EXPECT_EQ(WorkSpaceList.at(1).ObjectName, "X");
    EXPECT_EQ(WorkSpaceList.at(1).Connect, "");
}

} // namespace
