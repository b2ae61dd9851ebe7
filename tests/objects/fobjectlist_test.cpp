// The connection window's object tree and list as a user drives them: the tree's tool bar, node
// selection, the list's layouts, find box, sort, rename, open and the enabling of the menus.

#include "objects/fobject.h"

#include "main/fmain.h"
#include "objects/fproject.h"
#include "core/zqclient.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "app/zqstsbar.h"
#include "controls/zqchklst.h"
#include "controls/zqlistview.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/waitkeys.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Whether the underlined letters of a menu's shown entries are each the key of one entry only.
::testing::AssertionResult UniqueAccelerators(const QMenu* menu)
{
    // QKeySequence::mnemonic turns "E&xit" into Alt+X and gives an empty sequence for a text
    // without an underlined letter. Hidden entries are left out because two entries may share a
    // letter as long as they are not shown together.
    QStringList keys;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            if (const QKeySequence key = QKeySequence::mnemonic(a->text()); !key.isEmpty())
                keys << key.toString();
    // The first key found twice fails the check. The message carries the whole key list, so that
    // the clashing entries can be found without a debugger.
    for (const QString& key : keys)
        if (keys.count(key) > 1)
            return ::testing::AssertionFailure() << key.toStdString() << " in " << keys.join(' ').toStdString();
    return ::testing::AssertionSuccess();
}

// Fixture with a scripted server, a real main window and the connection window w that Logon opens
// in it. A test sets version, options and answers first, logs on, drives the widgets with mouse
// and keyboard events, then checks the list, the status bar and the statements the server
// received. Options, client version and editor registrations are global, so SetUp and TearDown put
// them into a known state around each test.
class ObjectList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process-wide value. TearDown sets it back to 0, so it holds only while a test of this
        // fixture runs.
        OciClientVersion = 1902000000;
        // These two users become the user nodes of the tree. SCOTT is also the login user, whose
        // node is the current one after a logon.
        server.Dictionary().User("HR").User("SCOTT");
        main = std::make_unique<TfrmMain>();
        main->show();
        // Clicks and pixel checks need a window that is really on the screen. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // After the main window loaded the stored options.
        const QString tempDir = zqOption.TempDir;
        // Starts from the default options, so that what an earlier run stored can't change a
        // result. Only TempDir is carried over from the loaded ones.
        zqOption = TzqOption();
        zqOption.TempDir = tempDir;
        // The kinds that the expected trees name are switched on here. A test that adds a kind to
        // its expected tree needs that kind's option as well.
        zqOption.ShowTable = zqOption.ShowIndex = zqOption.ShowProc = zqOption.ShowType = zqOption.ShowJavaS =
            zqOption.ShowSynonym = zqOption.ShowDBLink = true;
    }
    void TearDown() override
    {
        // Backwards, so that a code registered twice ends with its first owner: the list then
        // holds the original and after it the first fake, and the original is put back last. The
        // fakes capture this fixture, so they must be gone before it is destroyed.
        for (auto it = savedEditors.rbegin(); it != savedEditors.rend(); ++it)
            RegisterEditor(it->first, it->second);
        OciClientVersion = 0;
        zqOption = TzqOption();
    }

    // Opens a new connection window and makes it the one the helpers work on. The window may list
    // its selected node during the logon already, so options, server version and answers have to
    // be set before this call.
    TfrmObject* Logon() { return w = new TfrmObject("ORCL", "scott", "tiger", 0); }

    // The tree as lines: indentation by level, the text, "*" for the current node.
    QStringList Tree() const
    {
        // Walks the tree depth first, parents before children, in the order shown. A current kind
        // node below a user, at level 2, gives four spaces, its text and a star, as in "
        // TABLE*". A std::function is used because the lambda calls itself.
        QStringList lines;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
            lines << QString(level * 2, ' ') + item->text(0) + (item == w->lstTree->currentItem() ? "*" : "");
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), level + 1);
        };
        for (int i = 0; i < w->lstTree->topLevelItemCount(); ++i)
            walk(w->lstTree->topLevelItem(i), 0);
        return lines;
    }

    // Selects a node by its path ("SCOTT/TABLE") as a click does and waits for the list.
    void SelectNode(const QString& path)
    {
        // The path starts below the root, and empty parts are skipped, so "" selects the database
        // node itself. The ASSERT macros return from this helper only and need it to be void; the
        // calling test goes on after a failure.
        QTreeWidgetItem* item = w->lstTree->topLevelItem(0);
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == part)
                    next = item->child(i);
            ASSERT_NE(next, nullptr) << path.toStdString();
            item = next;
        }
        // The click goes to a point of the viewport, so the node has to be scrolled into view
        // before its rectangle is taken.
        w->lstTree->scrollToItem(item);
        QTest::mouseClick(w->lstTree->viewport(), Qt::LeftButton, {}, w->lstTree->visualItemRect(item).center());
        ASSERT_EQ(w->lstTree->currentItem(), item);
        zqtest::WaitForTree(w);
    }

    QStringList Captions() const
    {
        // The captions come in the order of the rows, so comparing them with a list checks the
        // sorting too.
        QStringList c;
        for (int i = 0; i < w->lstObject->Count(); ++i)
            c << w->lstObject->Item(i).Caption;
        return c;
    }
    QStringList Headers() const
    {
        QStringList h;
        for (int i = 0; i < w->lstObject->ColumnCount(); ++i)
            h << w->lstObject->Column(i).Caption;
        return h;
    }
    void SelectRow(int row)
    {
        // Clicks the cell in column 1, so the layout must have at least two columns. Without a
        // modifier key the click replaces the former selection by this row.
        w->lstObject->setFocus();
        QTest::mouseClick(w->lstObject->viewport(), Qt::LeftButton, {},
                          w->lstObject->visualRect(w->lstObject->model()->index(row, 1)).center());
    }
    QAction* A(const char* name) const { return w->Action(name); }

    // A fake editor for a type code that records what it was asked to open.
    struct Opened {
        // What the fake editor was called with: the type code, the owner and name of the object,
        // and the open mode. An empty name is the request for a new object.
        int code;
        QString schema, name;
        TOpenMode mode;
    };
    void FakeEditor(int code)
    {
        // RegisterEditor hands back the class it replaces, which is kept for TearDown. The lambda
        // reads w when it is called and not when it is registered, so a fake may be set up before
        // Logon and serves later windows too. It returns no widget, so nothing opens on the
        // screen.
        savedEditors.emplace_back(code, RegisterEditor(code, {[this](TzqSession* owner, int c, const QString& s,
                                                                     const QString& n, TOpenMode m, bool, int) -> QWidget* {
                                                              EXPECT_EQ(owner, w->Session());
                                                              opened.push_back({c, s, n, m});
                                                              return nullptr;
                                                          },
                                                          {}}));
    }

    // Declared before the main window and therefore destroyed after it: the connection windows can
    // still talk to the server while they go down.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    // Null until Logon, and replaced by each further Logon. The fixture does not delete it; the
    // window sits in a sub-window of the main window's MDI area.
    TfrmObject* w = nullptr;
    std::vector<Opened> opened;
    std::vector<std::pair<int, TzqEditorClass>> savedEditors;
};

// Names and types of the result columns, in the order in which the rows give their values. The
// list shows ten columns for these eleven, as OBJECT_TYPE in front gets no column of its own.
const char* const kTableColumns = "OBJECT_TYPE VARCHAR2(30), TABLE_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                                  "TABLESPACE_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, NUM_ROWS NUMBER, "
                                  "AVG_ROW_LEN NUMBER, BACKED_UP VARCHAR2(1), COMMENTS VARCHAR2(100)";

void AnswerTables(zqtest::TestServer& server)
{
    // The rows are neither in name order nor in row count order, so that a list left unsorted is
    // noticed. The counts 14, 4 and 1000 also tell sorting by value from sorting by text, which
    // would put 1000 before 14 and 4.
    server.OnMatch("FROM ALL_TABLES B, ALL_TAB_COMMENTS C")
        .Returns(kTableColumns, {{"TABLE", "EMP", "SCOTT", "TABLE", "USERS", 10, 40, 14, 38, "N", "员工"},
                                 {"TABLE", "DEPT", "SCOTT", "TABLE", "USERS", 10, 40, 4, 20, "N", QVariant()},
                                 {"TABLE", "BONUS", "SCOTT", "TABLE", "USERS", 10, 40, 1000, 12, "N", QVariant()}});
}

TEST_F(ObjectList, TreeByOwnerAndByKindFollowsTheServerVersion)
{
    // The two versions differ in JAVA SOURCE, which the tree of 8.0 lacks and that of 10.2 shows
    // between INDEX and PROCEDURE.
    struct Case {
        const char* version;
        QStringList scottKinds;
    } cases[] = {
        {"8.0.5.0.0", {"TABLE", "INDEX", "PROCEDURE", "TYPE", "SYNONYM", "DATABASE LINK"}},
        {"10.2.0.4.0", {"TABLE", "INDEX", "JAVA SOURCE", "PROCEDURE", "TYPE", "SYNONYM", "DATABASE LINK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Has to come before Logon, since the tree is built for the version of the server it
        // connects to.
        server.SetVersion(c.version);
        Logon();
        w->btnTree1->trigger();
        QStringList expected = {"ORCL(orcl)", "  HR"};
        for (const QString& kind : c.scottKinds)
            expected << "    " + kind;
        expected << "  SCOTT*";
        for (const QString& kind : c.scottKinds)
            expected << "    " + kind;
        // PUBLIC has the same two kinds in both versions, while HR and SCOTT have the full set.
        expected << "  PUBLIC" << "    SYNONYM" << "    DATABASE LINK";
        EXPECT_EQ(Tree(), expected);
        EXPECT_EQ(w->lstTree->currentItem()->data(0, Qt::UserRole).toInt(), 3) << "the login user's image";

        // Kinds first: the users under each kind, PUBLIC only for a chosen set naming it.
        w->btnTree2->trigger();
        EXPECT_EQ(zqOption.TreeSort, 1);
        EXPECT_EQ(w->btnLevel1->toolTip(), "在选择对象类型时，显示对象一览表。");
        const QStringList tree = Tree();
        EXPECT_EQ(tree.first(), "ORCL(orcl)*");
        EXPECT_EQ(tree.mid(1, 3), QStringList({"  TABLE", "    HR", "    SCOTT"}));
        // The count compares whole lines, so it finds the login user once below each kind: six
        // times for 8.0 and seven times for 10.2.
        EXPECT_EQ(tree.count("    SCOTT"), c.scottKinds.size());
        EXPECT_FALSE(tree.contains("    PUBLIC"));
        EXPECT_EQ(w->lstObject->Count(), 0) << "the root lists nothing with ShowLevel0 off";
        w->btnTree1->trigger();
        EXPECT_EQ(w->btnLevel1->toolTip(), "在选择用户时，显示对象一览表");
        w->parentWidget()->close();
        // A deletion that Qt defers is not carried out by plain event processing here, so it is
        // asked for by its type. The old window is then gone before the next round logs on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

const char* const kGeneralColumns = "OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), "
                                    "T VARCHAR2(30), STATUS VARCHAR2(1), CREATED DATE, UPDATED DATE";

// The objects of every kind of one owner, as a user node lists them.
void AnswerOwnerObjects(zqtest::TestServer& server, const QString& owner, const QStringList& names)
{
    // The creation date is fixed and the update date is null, so the rows also cover an empty date
    // cell.
    std::vector<QVariantList> rows;
    for (const QString& name : names)
        rows.push_back({"TABLE", name, owner, "TABLE", " ", QDateTime(QDate(2020, 1, 2), QTime()), QDateTime()});
    // The pattern wants the name condition right after the owner. The query of a kind node has its
    // OBJECT_TYPE condition at that place and is not caught by this answer. The owner becomes part
    // of a regular expression, so it must not hold special characters.
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE '" + owner + "' AND OBJECT_NAME LIKE").Returns(kGeneralColumns, rows);
}

TEST_F(ObjectList, LogonListsTheObjectsOfTheSelectedNodeAtOnce)
{
    // Set before Logon, because the list is filled during the logon, without any click on the
    // node.
    zqOption.ShowLevel1 = true;
    AnswerOwnerObjects(server, "SCOTT", {"EMP", "DEPT"});
    Logon();
    ASSERT_EQ(w->lstTree->currentItem()->text(0), "SCOTT");
    EXPECT_EQ(Captions(), QStringList({"DEPT", "EMP"}));
    EXPECT_EQ(main->stsMain->PanelText(2), "2个对象存在。");
}

TEST_F(ObjectList, SwitchingTheTreeModeOrTheFilterListsTheNewlySelectedNode)
{
    // The tests that answer the ALL_TABLES query turn this option on first.
    zqOption.TreeData = true;
    AnswerTables(server);
    AnswerOwnerObjects(server, "SCOTT", {"EMP"});
    Logon();
    SelectNode("SCOTT/TABLE");
    ASSERT_EQ(Captions().size(), 3);

    // Kinds first: the root is selected, and lists nothing with ShowLevel0 off.
    w->btnTree2->trigger();
    // Changing the tree mode rebuilds the tree, and the selection moves from SCOTT/TABLE to the
    // root. The three tables must leave the list together with their column headers.
    EXPECT_EQ(w->lstTree->currentItem(), w->lstTree->topLevelItem(0));
    EXPECT_EQ(w->lstObject->Count(), 0);
    EXPECT_EQ(w->lstObject->ColumnCount(), 0);
    EXPECT_EQ(main->stsMain->PanelText(2), "0个对象存在。");

    // Users first again, with the login user's list on: the login user's objects.
    zqOption.ShowLevel1 = true;
    w->btnTree1->trigger();
    EXPECT_EQ(Captions(), QStringList({"EMP"}));
    SelectNode("SCOTT/TABLE");
    ASSERT_EQ(Captions().size(), 3);
    // Setting the index from code doesn't emit activated, which Qt sends only for a choice by the
    // user. The test therefore emits it itself, here and in the other tests of this box.
    w->cmbTree->setCurrentIndex(1);
    emit w->cmbTree->activated(1);
    EXPECT_EQ(w->lstTree->currentItem()->text(0), "SCOTT");
    EXPECT_EQ(Captions(), QStringList({"EMP"}));
    EXPECT_EQ(main->stsMain->PanelText(2), "1个对象存在。");
}

// At the size of the first start nothing of the connection window is cut off, and the tree's
// bar draws its pictures as large as its buttons show them.
TEST_F(ObjectList, TheConnectionWindowFitsTheFirstStartSizeAndItsBarIsReadable)
{
    main->resize(1000, 700);
    QApplication::processEvents();
    Logon();
    QTest::qWait(20);
    // The connection window's parent is the MDI sub-window. Its geometry, frame included, is what
    // has to fit into the area.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(main->mdiArea->contentsRect().contains(sub->geometry()))
        << sub->height() << " in " << main->mdiArea->contentsRect().height();

    // The glyph is white on its badge: its height in rows.
    QWidget* button = w->pnlTool->widgetForAction(w->btnTree1);
    ASSERT_TRUE(button);
    const QImage image = button->grab().toImage();
    // Counts the image rows that hold at least one purely white pixel. The break leaves the row at
    // its first hit, so a row counts once however wide the glyph is there.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white)) {
                ++rows;
                break;
            }
    EXPECT_GE(rows, 14);
}

TEST_F(ObjectList, UserFilterOfTheTreeWithTheOwnerChoice)
{
    Logon();
    // The focus starts in the box, so that the later check shows that choosing a filter moves it
    // to the tree.
    w->cmbTree->setFocus();
    // "登录用户": the login user alone and no PUBLIC.
    w->cmbTree->setCurrentIndex(1);
    emit w->cmbTree->activated(1);
    EXPECT_EQ(w->Disp, 1);
    // The expression keeps lines indented by exactly two spaces, which are the user nodes. The
    // root has no indentation and the kinds below a user have four spaces.
    EXPECT_EQ(Tree().filter(QRegularExpression("^  \\S")), QStringList({"  SCOTT*"}));
    EXPECT_TRUE(w->lstTree->hasFocus());

    {
        // "设定" cancelled: the filter and the box stay.
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { d.reject(); });
        w->cmbTree->setCurrentIndex(2);
        emit w->cmbTree->activated(2);
        EXPECT_EQ(w->Disp, 1);
        // The box was set to 2 by the test, so reading 1 shows that the window put it back to the
        // filter in force.
        EXPECT_EQ(w->cmbTree->currentIndex(), 1);
    }
    {
        // "设定" with HR and PUBLIC chosen.
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            auto& dialog = static_cast<TfrmProject&>(d);
            for (int i = 0; i < dialog.chkUserList->count(); ++i)
                if (QStringList({"HR", "PUBLIC"}).contains(dialog.chkUserList->item(i)->text()))
                    dialog.chkUserList->item(i)->setCheckState(Qt::Checked);
            dialog.btnOk->click();
        });
        w->cmbTree->setCurrentIndex(2);
        emit w->cmbTree->activated(2);
    }
    EXPECT_EQ(w->Disp, 2);
    // Neither line ends with a star: the login user SCOTT is not among the chosen users, so the
    // rebuilt tree has no current node.
    EXPECT_EQ(Tree().filter(QRegularExpression("^  \\S")), QStringList({"  HR", "  PUBLIC"}));

    // The filter is kept per database when the window closes.
    w->parentWidget()->close();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\OBJECTTREE\\ORCL", false));
    // The default of -1 tells a value that was not written from the stored 2.
    EXPECT_EQ(reg.GetInteger("Disp", -1), 2);
}

TEST_F(ObjectList, TheTreeGainingTheFocusWithNoSelectedNodeListsNothing)
{
    // With this switch on, choosing the root does list objects. Only then does an unchanged
    // statement count prove that gaining the focus alone lists nothing.
    zqOption.ShowLevel0 = true;
    Logon();
    {
        // HR alone: the login user's node is not in the tree, so no node is selected.
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            auto& dialog = static_cast<TfrmProject&>(d);
            for (int i = 0; i < dialog.chkUserList->count(); ++i)
                if (dialog.chkUserList->item(i)->text() == "HR")
                    dialog.chkUserList->item(i)->setCheckState(Qt::Checked);
            dialog.btnOk->click();
        });
        w->cmbTree->setCurrentIndex(2);
        emit w->cmbTree->activated(2);
    }
    ASSERT_EQ(w->lstTree->currentItem(), nullptr);
    // Focus events reach a widget only while its window is active, so this has to succeed before
    // the focus is moved about.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const qsizetype sent = server.Statements().size();
    // The focus first goes to the list, so that the next line is a real change of focus for the
    // tree.
    w->lstObject->setFocus();
    w->lstTree->setFocus(Qt::TabFocusReason);
    ASSERT_NE(w->lstTree->currentItem(), nullptr) << "Qt makes the first node current";
    zqtest::WaitForTree(w);
    EXPECT_EQ(server.Statements().size(), sent) << "the root was listed without being chosen";

    // Choosing the node lists it.
    server.OnMatch(R"(FROM ALL_OBJECTS WHERE OWNER IN \('HR'\))")
        .Returns(kGeneralColumns, {{"TABLE", "JOBS", "HR", "TABLE", " ", QDateTime(QDate(2020, 1, 2), QTime()), QDateTime()}});
    // Space selects the node that is current already, which is the user's choice that the focus
    // did not make.
    QTest::keyClick(w->lstTree, Qt::Key_Space);
    zqtest::WaitForTree(w);
    EXPECT_EQ(Captions(), QStringList({"JOBS"}));
}

TEST_F(ObjectList, TablesWithTheirColumnsSortedAndCounted)
{
    zqOption.TreeData = true;
    server.SetVersion("10.2.0.4.0");
    AnswerTables(server);
    Logon();
    SelectNode("SCOTT/TABLE");

    EXPECT_EQ(Headers(), QStringList({"对象名", "所有者", "类型", "表空间名称", "空闲空间", "使用空间", "行数",
                                      "REC长度", "副本", "注释"}));
    EXPECT_EQ(w->FViewType, "TABLE");
    EXPECT_EQ(Captions(), QStringList({"BONUS", "DEPT", "EMP"})) << "sorted by name";
    // The sub-items start at the second column, as the name is the caption: the row count in
    // column 6 is SubItems[5], "14" for EMP.
    EXPECT_EQ(w->lstObject->Item(2).SubItems, QStringList({"SCOTT", "TABLE", "USERS", "10", "40", "14", "38", "N", "员工"}));
    EXPECT_EQ(w->lstObject->Item(2).ImageIndex, 45);
    const zqtest::Call call = server.LastCall();
    EXPECT_TRUE(call.sql.contains("B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE :NAME")) << call.sql.toStdString();
    EXPECT_TRUE(call.sql.contains("AND B.DROPPED <> 'YES'"));
    EXPECT_EQ(call.binds.value("NAME").toString(), "%");
    EXPECT_EQ(main->stsMain->PanelText(2), "3个对象存在。");

    // The row count is a number column: a header click sorts by value, a second one reverses.
    const int rows = 6;
    QTest::mouseClick(w->lstObject->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w->lstObject->header()->sectionViewportPosition(rows) + 5, 5));
    // By value the order is 4, 14, 1000. Sorted as text it would begin with BONUS, whose count is
    // 1000.
    EXPECT_EQ(Captions(), QStringList({"DEPT", "EMP", "BONUS"}));
    QTest::mouseClick(w->lstObject->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w->lstObject->header()->sectionViewportPosition(rows) + 5, 5));
    EXPECT_EQ(Captions(), QStringList({"BONUS", "EMP", "DEPT"}));

    SelectRow(1);
    EXPECT_EQ(main->stsMain->PanelText(2), "正在从3个里选择 1个对象。");

    // Widths are kept per layout, read again at the next rebuild.
    w->lstObject->header()->resizeSection(0, 321);
    QEvent reload(WM_RELOAD);
    QApplication::sendEvent(w, &reload);
    EXPECT_EQ(w->lstObject->Column(0).Width, 321);
    EXPECT_EQ(Captions().size(), 3) << "WM_RELOAD reads the list again";
}

TEST_F(ObjectList, TheHeaderShowsTheOrderAndAnotherKindStartsFromItsOwn)
{
    zqOption.TreeData = true;
    AnswerTables(server);
    // P2 is sent before P1, so the order expected at the end can only come from the list's own
    // sorting.
    server.OnMatch("OBJECT_TYPE LIKE 'PROCEDURE'")
        .Returns(kGeneralColumns, {{"PROCEDURE", "P2", "SCOTT", "PROCEDURE", " ", QDateTime(), QDateTime()},
                                   {"PROCEDURE", "P1", "SCOTT", "PROCEDURE", " ", QDateTime(), QDateTime()}});
    Logon();
    SelectNode("SCOTT/TABLE");
    QHeaderView* header = w->lstObject->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    const int rows = 6;
    // The first click on a new column sorts upwards and the second turns the order round. The list
    // is left sorted downwards by column 6, which the next kind must not take over.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(rows) + 5, 5));
        EXPECT_EQ(header->sortIndicatorSection(), rows);
        EXPECT_EQ(header->sortIndicatorOrder(), order);
    }

    // Another kind starts from its own order, by name, whatever column it has at that place.
    SelectNode("SCOTT/PROCEDURE");
    // SortID is 1 where the header's section is 0, so the two must not be compared directly.
    EXPECT_EQ(w->lstObject->SortID(), 1);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(Captions(), QStringList({"P1", "P2"}));
}

// The status bar counts what the list shows, and the Esc hint goes when the wait ends, also
// while a message box is open during it.
TEST_F(ObjectList, StatusCountAndTheEscHint)
{
    zqOption.TreeData = true;
    zqOption.Find = true;
    AnswerTables(server);
    // An answer given later is tried before the earlier ones, and Times(1) uses it up after one
    // query. The first listing thus shows one table, and the find below falls back to the three of
    // AnswerTables.
    server.OnMatch("B.TABLE_NAME LIKE :NAME").Times(1).Returns(
        kTableColumns, {{"TABLE", "EMP", "SCOTT", "TABLE", "USERS", 10, 40, 14, 38, "N", ""}});
    Logon();
    SelectNode("SCOTT/TABLE");
    ASSERT_EQ(Captions(), QStringList({"EMP"}));
    EXPECT_EQ(main->stsMain->PanelText(2), "1个对象存在。");
    // The server does not filter by the bound name, so three rows come back although the text is
    // only "D". What is checked is that the count in the status bar follows the list.
    w->cmbFind->setEditText("D");
    w->btnWhere->click();
    EXPECT_EQ(w->lstObject->Count(), 3);
    EXPECT_EQ(main->stsMain->PanelText(2), "3个对象存在。");

    // Opening a kind without an editor: the message box comes during the wait.
    SelectRow(0);
    QString during;
    DialogResponder r;
    // The panel is read from inside the open message box, because by the time the key press
    // returns the wait is over and the hint would be gone anyway.
    r.AnswerWith([&](QDialog& d) {
        during = main->stsMain->PanelText(2);
        d.done(IDOK);
    });
    QTest::keyClick(w->lstObject, Qt::Key_Return);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_FALSE(during.contains("ESC")) << during.toStdString();
    EXPECT_FALSE(main->stsMain->PanelText(2).contains("ESC"));
}

TEST_F(ObjectList, SourceObjectsInTheGeneralLayoutAndNodesThatListNothing)
{
    server.SetVersion("9.2.0.1.0");
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_TYPE LIKE 'PROCEDURE'")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, UPDATED DATE",
                 {{"PROCEDURE", "RAISE_SAL", "SCOTT", "PROCEDURE", "*", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                   QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5))}});
    Logon();
    SelectNode("SCOTT/PROCEDURE");
    EXPECT_EQ(Headers(), QStringList({"对象名", "所有者", "类型", "状态", "创建时间", "更新时间", "注释"}));
    EXPECT_EQ(w->FViewType, "SOURCE");
    ASSERT_EQ(Captions(), QStringList({"RAISE_SAL"}));
    // The image index is the same number as the code under which the kind's editor is registered:
    // 51 for a procedure, 45 for a table.
    EXPECT_EQ(w->lstObject->Item(0).ImageIndex, 51);
    EXPECT_EQ(w->lstObject->Item(0).SubItems.mid(0, 3), QStringList({"SCOTT", "PROCEDURE", "*"}));

    // A user node with ShowLevel1 off, and the root with ShowLevel0 off, empty the list unasked.
    const int calls = int(server.Calls().size());
    SelectNode("SCOTT");
    EXPECT_EQ(w->lstObject->Count(), 0);
    EXPECT_EQ(w->lstObject->ColumnCount(), 0);
    SelectNode("");
    EXPECT_EQ(int(server.Calls().size()), calls);
    EXPECT_TRUE(server.Unanswered().isEmpty()) << server.Unanswered().join("\n").toStdString();

    // The level switches are options, read at the next selection.
    w->btnLevel0->trigger();
    EXPECT_TRUE(zqOption.ShowLevel0);
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE '%' AND OBJECT_NAME LIKE").Returns(
        "OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30)",
        {{"TABLE", "JOBS", "HR", "TABLE"}});
    // The root is already the current node, and the switch is read only when a selection changes.
    // HR is selected in between, which lists nothing itself, so that going back to the root counts
    // as a new selection.
    SelectNode("HR");
    SelectNode("");
    EXPECT_EQ(Captions(), QStringList({"JOBS"}));
}

TEST_F(ObjectList, IndexFragmentationColumnAndItsBar)
{
    zqOption.TreeData = true;
    // The rebuild mark in percent. The test's ratio of 25 stays below it, which decides the colour
    // checked further down.
    zqOption.IdxRebuild = 30;
    server.SetVersion("9.2.0.1.0");
    server.OnMatch("FROM ALL_INDEXES A LEFT OUTER JOIN V\\$OBJECT_USAGE")
        .Returns("T VARCHAR2(9), INDEX_NAME VARCHAR2(30), OWNER VARCHAR2(30), T2 VARCHAR2(9), TABLE_NAME VARCHAR2(30), "
                 "P VARCHAR2(1), TABLE_OWNER VARCHAR2(30), TABLE_TYPE VARCHAR2(9), TABLESPACE_NAME VARCHAR2(30), "
                 "M VARCHAR2(9), S VARCHAR2(20), E VARCHAR2(20), U VARCHAR2(9), STATUS VARCHAR2(8)",
                 {{"INDEX", "PK_EMP", "SCOTT", "INDEX", "EMP", "0", "SCOTT", "TABLE", "USERS", "NO", "(NULL)", "(NULL)",
                   "(NULL)", "VALID"}});
    server.OnMatch("^ANALYZE INDEX").Affects(0);
    // Deleted leaf rows and leaf rows: 25 of 100 give the ratio 0.25 that the column shows.
    server.OnMatch("FROM INDEX_STATS").Returns("DEL_LF_ROWS NUMBER, LF_ROWS NUMBER", {{25, 100}});
    Logon();
    SelectNode("SCOTT/INDEX");
    EXPECT_EQ(Headers().size(), 12) << "the switch is up: no ratio";
    EXPECT_TRUE(A("actShowFragment")->isEnabled());
    // The index is analysed only on demand; listing the indexes alone must not send the statement.
    EXPECT_FALSE(server.Statements().filter("ANALYZE").size());

    w->btnShowFragment->click();
    ASSERT_EQ(Headers().size(), 13);
    // The ratio comes in as column 4, which is SubItems[3] because column 0 is the caption.
    EXPECT_EQ(Headers()[4], "碎片率");
    EXPECT_EQ(w->lstObject->Item(0).SubItems[3], "0.25");
    EXPECT_TRUE(server.Statements().contains("ANALYZE INDEX SCOTT.PK_EMP VALIDATE STRUCTURE"));

    // The cell shows a quarter of its width in blue (25% is below the rebuild mark of 30).
    w->lstObject->header()->resizeSection(4, 100);
    // The cell has to lie inside the visible part of the list, or its pixels would not be in the
    // grabbed image.
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    const QRect cell = w->lstObject->visualRect(w->lstObject->model()->index(0, 4));
    const QImage image = w->lstObject->viewport()->grab().toImage();
    const int y = cell.center().y();
    EXPECT_EQ(image.pixelColor(cell.left() + cell.width() / 8, y), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(cell.left() + cell.width() * 7 / 8, y), QColor(Qt::blue));

    // A ratio that is not a number draws no bar: the user is told once, the switch goes up and
    // the window is read again without the column.
    {
        TzqListItem item = w->lstObject->Item(0);
        item.SubItems[3] = "";
        w->lstObject->SetItem(0, item);
        // Prepared before the repaint, since it is the painting of the bad cell that leads to the
        // message. The box need not come within the repaint call itself, hence the wait for it.
        DialogResponder r;
        r.Answer(IDOK);
        w->lstObject->viewport()->repaint();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() == 1; }, zqtest::kWaitMs));
        EXPECT_EQ(r.Asked(0).text, "由于包含有使用中的索引，无法显示图表。");
        EXPECT_FALSE(w->btnShowFragment->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Headers().size() == 12; }, zqtest::kWaitMs));
    }

    // Another kind: the switch has nothing to show.
    AnswerTables(server);
    SelectNode("SCOTT/TABLE");
    EXPECT_FALSE(A("actShowFragment")->isEnabled());
}

TEST_F(ObjectList, FindBoxFiltersUpperCasesAndKeepsItsHistory)
{
    zqOption.Find = zqOption.FindAuto = true;
    zqOption.TreeData = true;
    // Stored before Logon, so that the box finds the entry when the window opens.
    SaveWhereHistory("%", "%", {"DEPT%"});
    AnswerTables(server);
    Logon();
    ASSERT_TRUE(w->pnlFind->isVisible());
    EXPECT_EQ(w->cmbFind->itemText(0), "DEPT%");
    SelectNode("SCOTT/TABLE");

    QTest::mouseClick(w->cmbFind->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(w->cmbFind->lineEdit(), "emp");
    EXPECT_EQ(w->cmbFind->currentText(), "EMP");
    // The shortcuts of the list's actions are taken off while the box has the focus, and come back
    // when the list gets it, as the end of the test checks.
    EXPECT_TRUE(A("actCopy")->shortcut().isEmpty()) << "Ctrl+C copies the box's text";
    QTest::keyClick(w->cmbFind->lineEdit(), Qt::Key_Return);
    // A text without a wildcard is searched for anywhere in the name: EMP is bound as %EMP%. The
    // history keeps it as typed, without the added signs.
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "%EMP%");
    QStringList history;
    LoadWhereHistory("%", "%", history);
    EXPECT_EQ(history, QStringList({"EMP", "DEPT%"}));
    EXPECT_EQ(w->cmbFind->currentIndex(), 0);

    // A pattern of the user's own stays as typed; the button runs the same search.
    w->cmbFind->setEditText("DEPT%");
    w->btnWhere->click();
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "DEPT%");
    LoadWhereHistory("%", "%", history);
    // A pattern used again moves to the front and is not entered twice: EMP, DEPT% becomes DEPT%,
    // EMP.
    EXPECT_EQ(history, QStringList({"DEPT%", "EMP"}));

    // The text search lists every name whatever the box holds, history untouched.
    w->ShowObject(true);
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "%");

    w->lstObject->setFocus();
    EXPECT_EQ(A("actCopy")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(A("actPaste")->shortcut(), QKeySequence(QKeySequence::Paste));
}

TEST_F(ObjectList, RenameOwnTableInPlace)
{
    zqOption.TreeData = true;
    AnswerTables(server);
    // Used for the first listing only. It adds a table of HR to the login user's own, so that both
    // cases of F2 can be tried in one list.
    server.OnMatch("FROM ALL_TABLES B").Times(1).Returns(
        kTableColumns, {{"TABLE", "EMP", "SCOTT", "TABLE", "USERS", 10, 40, 14, 38, "N", ""},
                        {"TABLE", "JOBS", "HR", "TABLE", "USERS", 10, 40, 14, 38, "N", ""}});
    Logon();
    SelectNode("SCOTT/TABLE");
    ASSERT_EQ(Captions(), QStringList({"EMP", "JOBS"}));

    // Another schema's table: F2 starts no edit.
    SelectRow(1);
    QTest::keyClick(w->lstObject, Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), w->lstObject);

    // Records any open request, so that the Enter key which ends the edit can be shown not to
    // reach the list as an open command.
    FakeEditor(45);
    SelectRow(0);
    QTest::keyClick(w->lstObject, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "emp_old");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the edit ends once control returns to the event loop
    // The name was typed in small letters and goes to the server and into the list in capitals.
    EXPECT_EQ(server.Statements().last(), "RENAME EMP TO EMP_OLD");
    EXPECT_EQ(w->lstObject->Item(0).Caption, "EMP_OLD");
    EXPECT_TRUE(opened.empty()) << "Enter ends the edit and opens nothing";

    // A refused rename keeps the old name and shows the error.
    server.OnMatch("^RENAME").Fails(955, "name is already used by an existing object");
    QTest::keyClick(w->lstObject, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "DEPT");
    DialogResponder r;
    r.Answer(IDOK);
    QTest::keyClick(editor, Qt::Key_Return);
    // The edit ends, the rename runs, then the error shows: a loaded machine takes longer than a
    // fixed pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.Count() > 0; }, zqtest::kWaitMs));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00955")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(w->lstObject->Item(0).Caption, "EMP_OLD");
}

TEST_F(ObjectList, EnterOpensTheSelectedObjectsThroughTheirEditors)
{
    zqOption.TreeData = true;
    zqOption.OpenMode = omData;
    AnswerTables(server);
    FakeEditor(45);
    Logon();
    SelectNode("SCOTT/TABLE");
    SelectRow(0);
    // Ctrl adds row 2 to the selected row 0. The list is sorted by name, so these are BONUS and
    // EMP, with DEPT between them left out.
    QTest::mouseClick(w->lstObject->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w->lstObject->visualRect(w->lstObject->model()->index(2, 1)).center());
    ASSERT_EQ(w->lstObject->SelCount(), 2);
    QTest::keyClick(w->lstObject, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].code, 45);
    EXPECT_EQ(opened[0].schema, "SCOTT");
    EXPECT_EQ(opened[0].name, "BONUS");
    // The mode comes from the OpenMode option set at the start and is passed on to the editor.
    EXPECT_EQ(opened[0].mode, omData);
    EXPECT_EQ(opened[1].name, "EMP");
    EXPECT_EQ(w->lstObject->SelCount(), 0) << "each opened row is deselected";

    // Double-click opens as well.
    const QPoint at = w->lstObject->visualRect(w->lstObject->model()->index(1, 1)).center();
    QTest::mouseClick(w->lstObject->viewport(), Qt::LeftButton, {}, at);
    // The double-click event is built by hand and sent straight to the viewport, after a single
    // click that selects the row as a real double-click would.
    QMouseEvent dblClick(QEvent::MouseButtonDblClick, at, w->lstObject->viewport()->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, {});
    QApplication::sendEvent(w->lstObject->viewport(), &dblClick);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].name, "DEPT");

    // A kind whose editor does not exist yet says so.
    savedEditors.emplace_back(51, RegisterEditor(51, {}));
    server.OnMatch("OBJECT_TYPE LIKE 'PROCEDURE'").Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                                                          "OWNER VARCHAR2(30), T VARCHAR2(30)",
                                                          {{"PROCEDURE", "P1", "SCOTT", "PROCEDURE"}});
    SelectNode("SCOTT/PROCEDURE");
    SelectRow(0);
    DialogResponder r;
    r.Answer(IDOK);
    QTest::keyClick(w->lstObject, Qt::Key_Return);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "尚不能打开这种对象。");
}

TEST_F(ObjectList, MenusFollowTheNodeAndTheSelection)
{
    savedEditors.emplace_back(59, RegisterEditor(59, {})); // a kind without an editor
    zqOption.TreeData = true;
    server.SetVersion("8.0.5.0.0");
    AnswerTables(server);
    FakeEditor(45);
    Logon();

    // The window's menu stands in the main menu bar while the window is active.
    EXPECT_TRUE(main->menuBar()->actions().contains(w->mnuObject->menuAction()));
    const QList<QAction*> menus = main->menuBar()->actions();
    // The position is checked as well as the presence: the window's menu is inserted directly in
    // front of the Window menu and not appended after it.
    EXPECT_EQ(menus.indexOf(w->mnuObject->menuAction()) + 1, menus.indexOf(main->mnuWindow->menuAction()))
        << "just before the Window menu";

    // A user node: the submenu of every kind; the kinds of 8.0 without Java.
    SelectNode("SCOTT");
    EXPECT_TRUE(A("mnuNew1")->isVisible());
    EXPECT_FALSE(A("actNew")->isVisible());
    // Checked for the user node and again below for a kind node, since each shows a different set
    // of entries and a clash may exist in only one of them.
    EXPECT_TRUE(UniqueAccelerators(w->mnuObject));
    EXPECT_TRUE(A("actNewTable")->isEnabled()) << "its editor is registered";
    EXPECT_FALSE(A("actNewJavaS")->isEnabled());
    EXPECT_FALSE(A("actNewCluster")->isEnabled()) << "no editor";

    // A kind node: "新建" of that kind, which opens an empty editor.
    SelectNode("SCOTT/TABLE");
    EXPECT_FALSE(A("mnuNew1")->isVisible());
    EXPECT_TRUE(A("actNew")->isVisible());
    // The action carries the type code of the selected kind, 45 for tables, which is the code the
    // fake editor is registered under.
    EXPECT_EQ(A("actNew")->data().toInt(), 45);
    EXPECT_FALSE(A("actOpen")->isEnabled()) << "no row selected";
    A("actNew")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].schema, "SCOTT");
    EXPECT_EQ(opened[0].name, "");

    SelectRow(0);
    EXPECT_TRUE(UniqueAccelerators(w->mnuObject));
    EXPECT_TRUE(A("actOpen")->isEnabled());
    EXPECT_TRUE(A("actScript")->isEnabled());
    EXPECT_FALSE(A("actPaste")->isEnabled()) << "nothing copied";
    EXPECT_FALSE(A("mnuReport")->isEnabled());

    // The tree's pop-up on the database node.
    w->lstTree->setCurrentItem(w->lstTree->topLevelItem(0));
    // The signal is emitted directly in place of a right click. The handler comes back with the
    // pop-up still open, so its entries can be checked before it is closed.
    emit w->lstTree->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(A("actUser")->isVisible());
    EXPECT_TRUE(A("actDatabase")->isEnabled()) << "the database information window";
    EXPECT_TRUE(A("actJob")->isEnabled()) << "the job list";
    EXPECT_FALSE(A("actLogon")->isVisible());
    EXPECT_FALSE(A("actNew")->isVisible());
    w->popTree->close();

    // Another window takes the menu away; closing takes it too.
    auto* other = main->mdiArea->addSubWindow(new QWidget);
    other->show();
    main->mdiArea->setActiveSubWindow(other);
    EXPECT_FALSE(main->menuBar()->actions().contains(w->mnuObject->menuAction()));
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    EXPECT_TRUE(main->menuBar()->actions().contains(w->mnuObject->menuAction()));

    // The window menu lists the child windows, the active one checked.
    emit main->mnuWindow->aboutToShow();
    QStringList entries;
    for (QAction* a : main->mnuWindow->actions())
        if (a->isCheckable())
            entries << a->text() + (a->isChecked() ? "*" : "");
    // The second window was created without a title, so its entry is the number alone. The star
    // marks the active window.
    EXPECT_EQ(entries, QStringList({"&1 对象列表 - scott @ ORCL*", "&2 "}));

    w->parentWidget()->close();
    EXPECT_FALSE(main->menuBar()->actions().contains(w->mnuObject->menuAction()));
}

// Finds a tool bar button by its exact object name and gives null if there is none. The calls
// below use the result directly, so a name has to exist.
QAction* NewButton(TfrmMain& main, const char* name)
{
    for (QAction* b : main.btnNew)
        if (b->objectName() == QLatin1String(name))
            return b;
    return nullptr;
}

TEST_F(ObjectList, NewObjectButtonsFollowTheConnectionAndItsVersionAndOpenTheEmptyEditor)
{
    savedEditors.emplace_back(59, RegisterEditor(59, {})); // a kind without an editor
    ASSERT_EQ(main->btnNew.size(), 22);
    for (QAction* b : main->btnNew)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString() << " without a connection";

    // Java kinds are offered for 8.1.7 only among these three, and types and libraries for the two
    // versions from 8.0 on. Version 7.3.4 offers neither.
    struct Case {
        const char* version;
        bool java, type;
    } cases[] = {{"8.0.5.0.0", false, true}, {"8.1.7.0.0", true, true}, {"7.3.4.0.0", false, false}};
    // Only kinds with a registered editor.
    Logon();
    // A button's data is the type code of its kind, so its state can be compared with the
    // registration of that code.
    for (QAction* b : main->btnNew)
        EXPECT_EQ(b->isEnabled(), EditorRegistered(b->data().toInt())) << b->objectName().toStdString();
    EXPECT_TRUE(NewButton(*main, "btnNewIndex")->isEnabled());
    EXPECT_TRUE(NewButton(*main, "btnNewSynonym")->isEnabled());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Registers editors for the kinds checked below, so that in the loop the server version alone
    // decides whether their buttons are enabled.
    for (int code : {45, 48, 49, 50, 55, 56, 65})
        FakeEditor(code);
    for (const Case& c : cases) {
        server.SetVersion(c.version);
        Logon();
        EXPECT_TRUE(NewButton(*main, "btnNewTable")->isEnabled()) << c.version;
        EXPECT_FALSE(NewButton(*main, "btnNewCluster")->isEnabled()) << c.version << ": no editor";
        EXPECT_EQ(NewButton(*main, "btnNewJavaS")->isEnabled(), c.java) << c.version;
        EXPECT_EQ(NewButton(*main, "btnNewJavaR")->isEnabled(), c.java) << c.version;
        EXPECT_EQ(NewButton(*main, "btnNewType")->isEnabled(), c.type) << c.version;
        EXPECT_EQ(NewButton(*main, "btnNewLibrary")->isEnabled(), c.type) << c.version;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (QAction* b : main->btnNew)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString() << " after the last logoff";

    // The server still reports 7.3.4 from the last round, a version that does offer tables.
    Logon();
    NewButton(*main, "btnNewTable")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].code, 45);
    EXPECT_EQ(opened[0].schema, "SCOTT");
    EXPECT_EQ(opened[0].name, "");
}

TEST_F(ObjectList, EscWhileTheListFillsKeepsTheObjectsListedSoFar)
{
    zqOption.TreeData = true;
    server.SetVersion("10.2.0.4.0");
    // Of the 1000 rows the server hands out 150 and then hangs. With a rowset of 100 the first
    // fetch is complete and the second stops halfway, so exactly 100 rows are expected in the
    // list.
    server.OnMatch("FROM ALL_TABLES B, ALL_TAB_COMMENTS C")
        .Returns(zqtest::ResultSet::Generated(kTableColumns, 1000,
                                              [](qint64 r, zq::RowBuilder& o) {
                                                  o.setText(0, u"TABLE");
                                                  // The number is padded to four digits, so that the
                                                  // order by name is the order of the rows: T0002
                                                  // comes before T0010, while T2 would come after T10.
                                                  o.setText(1, QString("T%1").arg(r, 4, 10, QChar('0')));
                                                  o.setText(2, u"SCOTT");
                                                  o.setText(3, u"TABLE");
                                              }))
        .BlocksAfterRows(150);
    Logon();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // The thread has to be started first, because SelectNode does not come back until the listing
    // ends. It presses Esc once the server reports the waiting call, and is joined before the
    // results are read.
    std::thread esc = zqtest::PressWhileCallWaits(server, main.get(), {Qt::Key_Escape});
    SelectNode("SCOTT/TABLE");
    esc.join();
    EXPECT_TRUE(server.Journal(1).contains("BREAK"));
    // The first rowset was listed; the fetch of the second hung and was broken.
    ASSERT_EQ(Captions().size(), 100);
    EXPECT_EQ(Captions().first(), "T0000");
    EXPECT_EQ(Captions().last(), "T0099");
    EXPECT_EQ(main->stsMain->PanelText(2), "100个对象存在。");
    // The break ends only the running fetch; the session stays usable afterwards.
    EXPECT_TRUE(w->Session()->dbsMain.Connected());
}

} // namespace
