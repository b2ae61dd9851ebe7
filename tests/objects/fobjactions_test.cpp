// The actions on the objects selected in a connection window's list, as a user runs them: what
// the server receives, what the list shows afterwards and what the user is told.

#include "objects/fobject.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqdbgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fanalyze.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QInputDevice>
#include <gtest/gtest.h>

namespace {

// A list row as the tests write it. The caption fills the first column and subItems the ones after
// it, so subItems[2] is the fourth column; code is the object type that decides which statement an
// action builds.
struct Row {
    QString caption;
    int code;
    QStringList subItems;
};

// Drives the object window against a scripted server. A test fills the list, queues the answers to
// the coming dialogs, triggers an action and then compares the server's journal, the list and the
// messages. The answers must be queued first, because the action does not return while a dialog is
// open.
class SelectedObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A global, set before the window connects and put back to 0 in TearDown.
        OciClientVersion = 1902000000;
        // A server rule may post a key from the database worker thread: the keyboard device the
        // key event names is made here, on the user-interface thread, not there.
        QInputDevice::primaryKeyboard();
        server.Dictionary().User("HR").User("SCOTT");
        // A fatal failure inside the helper would end just the helper; the macro ends SetUp too,
        // before a window is built without its main window.
        ASSERT_NO_FATAL_FAILURE(zqtest::StartMainWindow(main));
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        // Drops the statements of the start, so that the journal holds what the test itself
        // causes.
        server.ClearJournal();
    }
    void TearDown() override
    {
        OciClientVersion = 0;
        // Several tests change options, and some dialogs write them back; fresh defaults keep that
        // from the next test.
        zqOption = TzqOption();
    }

    // Puts rows into the list and selects those given.
    void Fill(const QStringList& columns, const std::vector<Row>& rows, QList<int> selected)
    {
        TzqListView* list = w->lstObject;
        // Rows and columns both go, because a test may fill the list again with another layout.
        list->Clear();
        list->ClearColumns();
        for (const QString& c : columns)
            list->AddColumn(c);
        for (const Row& r : rows)
            list->AddItem(r.caption, r.subItems, r.code);
        // Selection is by row number and so has to wait until the rows exist.
        for (int row : selected)
            list->SetSelected(row, true);
    }
    QStringList Captions(bool selectedOnly = false) const
    {
        QStringList c;
        // Goes through the list from the top, so the captions come in list order whatever the
        // order of selection.
        for (int i = 0; i < w->lstObject->Count(); ++i)
            if (!selectedOnly || w->lstObject->IsSelected(i))
                c << w->lstObject->Item(i).Caption;
        return c;
    }
    // The statements received that start with one of the words.
    QStringList Sent(const QStringList& starts) const
    {
        QStringList out;
        // Keeps the order of arrival, which many tests compare as well as the text.
        for (const QString& s : server.Statements())
            for (const QString& start : starts)
                if (s.startsWith(start)) {
                    out << s;
                    // A statement that fits two of the words is still listed once.
                    break;
                }
        return out;
    }
    // Runs an action as its menu item does (errors go to the exception box).
    void Trigger(const char* name)
    {
        QAction* a = w->Action(name);
        // Triggering a disabled action does nothing, so the state the menu would have set is
        // overridden here.
        a->setEnabled(true);
        a->trigger();
    }
    // The key a user presses in the main window (which the closed confirmation gave back the
    // focus to; the offscreen platform does not do that by itself).
    void PressEsc()
    {
        QApplication::setActiveWindow(main.get());
        // Posted rather than sent: the caller may be on the worker thread, and the key is handled
        // when the user-interface thread next takes its events. The queue owns the event and
        // deletes it.
        QCoreApplication::postEvent(w->lstObject, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }
    // Answers the status query of the objects by name, in turn.
    void Statuses(const QString& sql, std::map<QString, QStringList> answers, const QString& bind = "NAME")
    {
        // The map is shared through a pointer because the answers are used up from call to call;
        // copies of the handler must see the same state.
        server.On(sql).Answers([answers = std::make_shared<std::map<QString, QStringList>>(std::move(answers)),
                                bind](const zqtest::Call& call) {
            zqtest::Reply reply;
            // A name not in the map gets an empty queue here, and with it a result without rows.
            QStringList& queue = (*answers)[call.binds.value(bind).toString()];
            std::vector<QVariantList> rows;
            if (!queue.isEmpty()) {
                // The last value is kept and repeated: {"INVALID", "VALID"} answers INVALID once
                // and VALID from then on.
                const QString value = queue.size() > 1 ? queue.takeFirst() : queue.first();
                // A null string stands for no row; an empty but non-null one would be sent as a
                // value.
                if (!value.isNull())
                    rows.push_back({value});
            }
            reply.result = zqtest::ResultSet("STATUS VARCHAR2(10)", rows);
            return reply;
        });
    }

    // Answers the closing message with OK, noting what the list holds then (the reload after it
    // reads the list afresh).
    void AnswerNoting(DialogResponder& r, QStringList& marks, QStringList& selected)
    {
        // marks and selected are held by reference and must live until the action has finished.
        r.AnswerWith([&](QDialog& d) {
            // Cleared first, since a test may use the same lists for several runs.
            marks.clear();
            for (int i = 0; i < w->lstObject->Count(); ++i)
                marks << w->lstObject->Item(i).SubItems.value(2);
            selected = Captions(true);
            // Closes the message last, because the reload that follows would replace the rows
            // being noted.
            d.done(IDOK);
        });
    }

    // Declared before main and therefore destroyed after it, so the server is still there while
    // the windows close.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
};

const QStringList kSourceColumns = {"名称", "所有者", "类型", "状态"};

// Recompiling asks for the status of an object before its statement and again after it. The first
// answer decides whether ALTER is sent, the later one whether the "*" goes.
TEST_F(SelectedObjects, RecompileRunsTheStatementsOfInvalidObjectsAndClearsTheirMarks)
{
    Fill(kSourceColumns,
         {{"EMP", 45, {"SCOTT", "TABLE", " "}},
          {"P1", 51, {"SCOTT", "PROCEDURE", "*"}},
          {"P2", 51, {"SCOTT", "PROCEDURE", "*"}},
          {"TR1", 57, {"SCOTT", "TRIGGER", "*"}},
          {"PK", 54, {"SCOTT", "PACKAGE BODY", "*"}}},
         {0, 1, 2, 3, 4});
    // P1 is compiled and becomes valid; P2 is valid already and loses its mark without a
    // statement; TR1 stays invalid after its ALTER and keeps the mark.
    Statuses(kObjectStatusSQL, {{"EMP", {"VALID"}},
                                {"P1", {"INVALID", "VALID"}},
                                {"P2", {"VALID"}},
                                {"TR1", {"INVALID", "INVALID"}},
                                {"PK", {QString()}}}); // no row: counts as invalid
    DialogResponder r;
    QStringList marks, selected;
    r.Answer(IDYES);
    AnswerNoting(r, marks, selected);
    Trigger("actCompile");
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "再编译被选中的对象吗？");
    EXPECT_EQ(r.Asked(1).text, "对象编译结束。");
    // EMP and P2 are missing here, and the package body is compiled through its package with
    // COMPILE BODY.
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER PROCEDURE SCOTT.P1 COMPILE", "ALTER TRIGGER SCOTT.TR1 COMPILE",
                                            "ALTER PACKAGE SCOTT.PK COMPILE BODY"}));
    // In list order: EMP, P1, P2 without a mark, TR1 and PK still marked.
    EXPECT_EQ(marks, QStringList({"", "", "", "*", "*"}));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(server.Statements().contains(QString("SELECT USERNAME FROM ALL_USERS ORDER BY 1")) ||
                !server.Statements().filter("ALL_").isEmpty())
        << "the active window reads its data again";

    // A layout without the status column: statements run, no cell is touched.
    Fill({"名称", "所有者", "类型", "创建日"}, {{"P1", 51, {"SCOTT", "PROCEDURE", "2020"}}}, {0});
    // Set again because the first run left P1's queue at VALID, which would send no ALTER.
    Statuses(kObjectStatusSQL, {{"P1", {"INVALID", "VALID"}}});
    server.ClearJournal();
    r.Answer(IDYES);
    AnswerNoting(r, marks, selected);
    Trigger("actCompile");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER PROCEDURE SCOTT.P1 COMPILE"}));
    // Sub item 2 is the creation date in this layout and must survive, although P1 was compiled
    // and is valid.
    EXPECT_EQ(marks, QStringList({"2020"}));

    // No: nothing runs.
    Fill(kSourceColumns, {{"P1", 51, {"SCOTT", "PROCEDURE", "*"}}}, {0});
    server.ClearJournal();
    r.Answer(IDNO);
    Trigger("actCompile");
    // Not even a status query is sent before the question is answered.
    EXPECT_TRUE(server.Statements().isEmpty());
    EXPECT_EQ(w->lstObject->SelCount(), 1);
}

// A run takes the selected objects one by one and deselects those it has finished, so whatever
// ends it, the selection shows what is left to do.
TEST_F(SelectedObjects, EscStopsTheRunAndAnErrorEndsItWithTheRestSelected)
{
    Fill(kSourceColumns,
         {{"P1", 51, {"SCOTT", "PROCEDURE", "*"}},
          {"P2", 51, {"SCOTT", "PROCEDURE", "*"}},
          {"P3", 51, {"SCOTT", "PROCEDURE", "*"}}},
         {0, 1, 2});
    Statuses(kObjectStatusSQL, {{"P1", {"INVALID", "VALID"}}, {"P2", {"INVALID", "VALID"}}, {"P3", {"INVALID"}}});
    // Esc comes while the first object compiles.
    server.On("ALTER PROCEDURE SCOTT.P1 COMPILE").Answers([this](const zqtest::Call&) {
        PressEsc();
        return zqtest::Reply();
    });
    DialogResponder r;
    QStringList marks, selected;
    r.Answer(IDYES);
    AnswerNoting(r, marks, selected);
    Trigger("actCompile");
    ASSERT_EQ(r.Count(), 2);
    // A run stopped by Esc still ends with the normal closing message, unlike one ended by an
    // error.
    EXPECT_EQ(r.Asked(1).text, "对象编译结束。");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER PROCEDURE SCOTT.P1 COMPILE"}));
    // P1 was finished before the key took effect; P2 and P3 were not started and stay selected.
    EXPECT_EQ(selected, QStringList({"P2", "P3"}));

    // Running again continues; a server error ends it in the error box without the closing message.
    Fill(kSourceColumns,
         {{"P1", 51, {"SCOTT", "PROCEDURE", ""}},
          {"P2", 51, {"SCOTT", "PROCEDURE", "*"}},
          {"P3", 51, {"SCOTT", "PROCEDURE", "*"}}},
         {1, 2});
    // P2 goes through first, then P3 fails, so the error comes in the middle of a run.
    server.On("ALTER PROCEDURE SCOTT.P3 COMPILE").Fails(4045, "errors during recompilation");
    server.ClearJournal();
    r.Answer(IDYES).Answer(IDOK);
    Trigger("actCompile");
    // The responder counts on over both runs: two dialogs before, now the question and the error
    // box as number 3.
    ASSERT_EQ(r.Count(), 4);
    EXPECT_TRUE(r.Asked(3).text.contains("ORA-04045")) << r.Asked(3).text.toStdString();
    EXPECT_EQ(r.Asked(3).flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_EQ(Captions(true), QStringList({"P3"}));
    // The way out through an error must leave the list usable, or the rest could not be tried
    // again.
    EXPECT_TRUE(w->lstObject->isEnabled());
}

// Loads the list through the tree and uses the real key. Objects that could not be dropped are
// tried again in a further pass, as long as the pass before dropped something.
TEST_F(SelectedObjects, DeleteKeyDropsInPassesUntilTheDependenciesAllow)
{
    zqOption.TreeData = true;
    zqOption.ShowTable = true;
    server.OnMatch("FROM ALL_TABLES B, ALL_TAB_COMMENTS C")
        .Returns("OBJECT_TYPE VARCHAR2(30), TABLE_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "TABLESPACE_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, NUM_ROWS NUMBER, "
                 "AVG_ROW_LEN NUMBER, BACKED_UP VARCHAR2(1), COMMENTS VARCHAR2(100)",
                 {{"TABLE", "T1", "SCOTT", "TABLE", "USERS", 10, 40, 14, 38, "N", ""},
                  {"TABLE", "T2", "SCOTT", "TABLE", "USERS", 10, 40, 4, 20, "N", ""},
                  {"TABLE", "T3", "SCOTT", "TABLE", "USERS", 10, 40, 1, 12, "N", ""}});
    // The tree is walked from the root to SCOTT and its TABLE node, since choosing that node is
    // what fills the list.
    w->ShowTree();
    QTreeWidgetItem* scott = nullptr;
    for (int i = 0; i < w->lstTree->topLevelItem(0)->childCount(); ++i)
        if (w->lstTree->topLevelItem(0)->child(i)->text(0) == "SCOTT")
            scott = w->lstTree->topLevelItem(0)->child(i);
    ASSERT_NE(scott, nullptr);
    scott->setExpanded(true);
    for (int i = 0; i < scott->childCount(); ++i)
        if (scott->child(i)->text(0) == "TABLE")
            w->lstTree->setCurrentItem(scott->child(i));
    // The list must be filled before its captions are compared and its rows selected.
    zqtest::WaitForTree(w);
    ASSERT_EQ(Captions(), QStringList({"T1", "T2", "T3"}));
    w->lstObject->setFocus();
    w->lstObject->selectAll();
    // The key is used here instead of Trigger, so the action has to be enabled by the window's own
    // menu code.
    w->mnuObjectClick();
    ASSERT_TRUE(w->Action("actDelete")->isEnabled());

    // T2 holds a foreign key to T1.
    server.On("DROP TABLE SCOTT.T1").Times(1).Fails(2449, "unique/primary keys in table referenced by foreign keys");
    zqOption.DelErr = false;
    DialogResponder r;
    // The flags follow the order of the boxes: ignore errors on, CASCADE CONSTRAINTS and PURGE
    // off.
    r.Answer(IDYES, {true, false, false}).Answer(IDOK);
    QTest::keyClick(w->lstObject, Qt::Key_Delete);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略删除时发生的错误。", "CASCADE CONSTRAINTS 选项", "PURGE 选项"}));
    // No is the default, so Enter pressed in haste drops nothing.
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    EXPECT_TRUE(zqOption.DelErr) << "the box is bound to the option";
    // The first pass sends T1, T2 and T3, the second T1 alone.
    EXPECT_EQ(Sent({"DROP"}), QStringList({"DROP TABLE SCOTT.T1", "DROP TABLE SCOTT.T2", "DROP TABLE SCOTT.T3",
                                           "DROP TABLE SCOTT.T1"}));
    EXPECT_EQ(w->lstObject->Count(), 0);

    // Two that keep failing: one pass, both stay. Then the one object left: its error is shown
    // whatever the option says, with no closing message.
    Fill({"名称", "所有者", "类型"}, {{"T8", 45, {"SCOTT", "TABLE"}}, {"T9", 45, {"SCOTT", "TABLE"}}}, {0, 1});
    // Both fail every time. The first pass drops nothing, so there is no second one and just two
    // statements are sent.
    server.OnMatch("^DROP TABLE SCOTT.T[89]").Fails(54, "resource busy");
    server.ClearJournal();
    r.Answer(IDYES).Answer(IDOK);
    Trigger("actDelete");
    EXPECT_EQ(r.Asked(3).text, "对象已经被删除。");
    EXPECT_EQ(Sent({"DROP"}), QStringList({"DROP TABLE SCOTT.T8", "DROP TABLE SCOTT.T9"}));
    EXPECT_EQ(Captions(true), QStringList({"T8", "T9"}));
    // Leaves T9 alone, which changes the dialog: with one object the box for ignoring errors is
    // not offered.
    w->lstObject->SetSelected(0, false);
    r.Answer(IDYES).Answer(IDOK);
    Trigger("actDelete");
    ASSERT_EQ(r.Count(), 6);
    EXPECT_EQ(r.Asked(4).checks, QStringList({"CASCADE CONSTRAINTS 选项", "PURGE 选项"}));
    // DelErr is still true from the first run, yet the error of a single object is shown.
    EXPECT_TRUE(r.Asked(5).text.contains("ORA-00054"));
    EXPECT_EQ(Captions(true), QStringList({"T9"}));
}

// The drop options go only to the types that take them: CASCADE CONSTRAINTS to the table, FORCE to
// the type. The dialog offers the boxes that suit the selected types.
TEST_F(SelectedObjects, DropOptionsPackagesBeforeBodiesAndThePrivateLinkStop)
{
    Fill(kSourceColumns,
         {{"K", 53, {"SCOTT", "PACKAGE"}},
          {"K", 54, {"SCOTT", "PACKAGE BODY"}},
          {"T", 55, {"SCOTT", "TYPE"}},
          {"EMP PURGE", 45, {"SCOTT", "TABLE"}},
          {"G1", 63, {"SCOTT", "REFRESH GROUP"}}},
         {0, 1, 2, 3, 4});
    // Dropping the package has already removed its body, so ORA-04043 here means the body is gone,
    // and its row leaves the list too.
    server.On("DROP PACKAGE BODY SCOTT.K").Fails(4043, "object SCOTT.K does not exist");
    DialogResponder r;
    // Ignore errors, CASCADE and FORCE are ticked, PURGE is not. The table named "EMP PURGE" shows
    // that a blank in a name leads to quotes and is not taken for the option.
    r.Answer(IDYES, {true, true, true, false}).Answer(IDOK);
    Trigger("actDelete");
    EXPECT_EQ(r.Asked(0).checks,
              QStringList({"忽略删除时发生的错误。", "CASCADE CONSTRAINTS 选项", "FORCE 选项", "PURGE 选项"}));
    EXPECT_EQ(Sent({"DROP", "BEGIN"}),
              QStringList({"DROP PACKAGE SCOTT.K", "DROP PACKAGE BODY SCOTT.K", "DROP TYPE SCOTT.T FORCE",
                           "DROP TABLE SCOTT.\"EMP PURGE\" CASCADE CONSTRAINTS",
                           "BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME);COMMIT;END;"}));
    // The group's name travels as a bind value, owner included, and not in the text of the block.
    EXPECT_EQ(server.LastCall().binds.value("NAME").toString(), "SCOTT.G1");
    EXPECT_EQ(w->lstObject->Count(), 0);

    // A private link of another user stops the run; the closing message follows.
    Fill({"名称", "所有者", "类型"},
         {{"L1", 64, {"SCOTT", "DATABASE LINK"}}, {"L2", 64, {"HR", "DATABASE LINK"}}, {"L3", 64, {"SCOTT", "DATABASE LINK"}}},
         {0, 1, 2});
    server.ClearJournal();
    // Three answers: the question, the warning about HR's link and the closing message.
    r.Answer(IDYES).Answer(IDOK).Answer(IDOK);
    Trigger("actDelete");
    ASSERT_EQ(r.Count(), 5);
    EXPECT_EQ(r.Asked(3).text, "不能变更属于其他用户的数据库链接。");
    EXPECT_EQ(r.Asked(3).flags & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(r.Asked(4).text, "对象已经被删除。");
    // A private link is dropped by its bare name, since Oracle does not accept an owner in front
    // of it.
    EXPECT_EQ(Sent({"DROP"}), QStringList({"DROP DATABASE LINK L1"}));
    // L3 belongs to the connected user but comes after the link that stopped the run, so it stays
    // as well.
    EXPECT_EQ(Captions(), QStringList({"L2", "L3"}));
    EXPECT_EQ(Captions(true), QStringList({"L2", "L3"}));
}

// Starting and stopping both ask for the present state of an index and send ALTER just where it
// would change something.
TEST_F(SelectedObjects, IndexMonitoringSkipsIndexesAlreadySwitchedAndOtherOwners)
{
    const QStringList columns = {"名称", "所有者", "表", "类型"};
    // Two rows named IX2 with different owners: SCOTT's is switched, HR's is passed over.
    Fill(columns,
         {{"IX1", 46, {"SCOTT", "EMP"}}, {"IX2", 46, {"SCOTT", "EMP"}}, {"IX2", 46, {"HR", "EMP"}}},
         {0, 1, 2});
    server.On(kIndexMonitoringSQL).Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        std::vector<QVariantList> rows;
        if (call.binds.value("INDEXNAME") == "IX1")
            rows.push_back({"yes "});
        reply.result = zqtest::ResultSet("MONITORING VARCHAR2(3)", rows);
        return reply;
    });
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    Trigger("actIndexMonitoring");
    ASSERT_GE(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "开始索引监视吗？\r\n(ALTER INDEX ～ MONITORING USAGE)");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略错误"}));
    EXPECT_EQ(r.Asked(1).text, "开始索引监视。");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER INDEX IX2 MONITORING USAGE"}));

    // Stopping: only the monitored one; a first row of another owner is refused at once.
    server.ClearJournal();
    // The same states the other way round: IX1 is monitored and gets its ALTER, IX2 is skipped.
    Fill(columns, {{"IX1", 46, {"SCOTT", "EMP"}}, {"IX2", 46, {"SCOTT", "EMP"}}}, {0, 1});
    r.Answer(IDYES).Answer(IDOK);
    Trigger("actIndexNoMonitoring");
    EXPECT_EQ(r.Asked(3).text, "索引监视已经停止。");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER INDEX IX1 NOMONITORING USAGE"}));
    Fill(columns, {{"IX9", 46, {"HR", "EMP"}}}, {0});
    // One answer is enough, because the refusal comes in place of the question.
    r.Answer(IDOK);
    Trigger("actIndexMonitoring");
    EXPECT_EQ(r.Asked(4).text, "对于连接中的SCHEMA以外的索引\r\n无法进行此操作。");
}

// Enables and disables constraints and then shows the status the server reports, not the one that
// was asked for. The table named in the statement is taken from the row.
TEST_F(SelectedObjects, ConstraintStatesAreSetAndReadBack)
{
    const QStringList columns = {"名称", "所有者", "类型", "制约类型", "表", "状态"};
    // Sub item 3 is the table and sub item 4 the status. The EMP row is no constraint and gets no
    // statement.
    Fill(columns,
         {{"CK1", 66, {"SCOTT", "CONSTRAINT", "C", "EMP", "DISABLED"}},
          {"ck2", 66, {"SCOTT", "CONSTRAINT", "C", "EMP", "DISABLED"}},
          {"EMP", 45, {"SCOTT", "TABLE"}}},
         {0, 1, 2});
    // A lower-case name needs quotes, because Oracle would fold an unquoted ck2 to CK2.
    server.On("ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT \"ck2\"").Fails(2293, "check constraint violated");
    // This query binds the name as CNAME, hence the third argument.
    Statuses(kConstraintStatusSQL, {{"CK1", {"ENABLED"}}}, "CNAME");
    DialogResponder r;
    r.Answer(IDYES, {true, true}).Answer(IDOK);
    Trigger("actConstEnable");
    EXPECT_EQ(r.Asked(0).text, "将制约设置成有效吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略错误", "NOVALIDATE 选项"}));
    EXPECT_EQ(r.Asked(1).text, "制约设置成了有效。");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT CK1",
                                            "ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT \"ck2\""}));
    EXPECT_EQ(w->lstObject->Item(0).SubItems.value(4), "ENABLED");
    // The failed ALTER was ignored and the old status stays.
    EXPECT_EQ(w->lstObject->Item(1).SubItems.value(4), "DISABLED");
    // With errors ignored the failed constraint is deselected too, and so is the table.
    EXPECT_EQ(w->lstObject->SelCount(), 0);

    // One constraint: no ignore box, the error is shown and ends the run.
    w->lstObject->SetSelected(1, true);
    server.ClearJournal();
    // With one constraint the box for ignoring errors is missing, so the single flag now belongs
    // to NOVALIDATE.
    r.Answer(IDYES, {true}).Answer(IDOK);
    Trigger("actConstEnable");
    EXPECT_EQ(r.Asked(2).checks, QStringList({"NOVALIDATE 选项"}));
    EXPECT_TRUE(r.Asked(3).text.contains("ORA-02293"));
    EXPECT_EQ(Captions(true), QStringList({"ck2"}));

    // Disabling with CASCADE.
    w->lstObject->SetSelected(1, false);
    w->lstObject->SetSelected(0, true);
    server.ClearJournal();
    // The single flag here is CASCADE, which goes to the end of the statement.
    r.Answer(IDYES, {true}).Answer(IDOK);
    Trigger("actConstDisable");
    EXPECT_EQ(r.Asked(4).text, "将制约设置成无效吗？");
    EXPECT_EQ(r.Asked(5).text, "将制约设置成了无效。");
    EXPECT_EQ(Sent({"ALTER"}), QStringList({"ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT CK1 CASCADE"}));
}

// Replaces the editor for tables with a recorder, so the test sees the page and the row limit an
// object is opened with while no editor is built.
TEST_F(SelectedObjects, OpenOnAPageAndTheDataWithARowLimit)
{
    struct Opened {
        QString name;
        TOpenMode mode;
        int top;
    };
    std::vector<Opened> opened;
    // The registry is global: the former entry is kept here and put back at the end, as the
    // recorder refers to a local list.
    const TzqEditorClass saved = RegisterEditor(45, {[&](TzqSession*, int, const QString&, const QString& n,
                                                         TOpenMode m, bool, int top) -> QWidget* {
                                                         opened.push_back({n, m, top});
                                                         // No window is returned; the call itself is what
                                                         // counts.
                                                         return nullptr;
                                                     },
                                                     {}});
    Fill({"名称", "所有者", "类型"}, {{"A", 45, {"SCOTT", "TABLE"}}, {"B", 45, {"SCOTT", "TABLE"}}}, {0, 1});
    Trigger("actOpenSource");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].mode, omSource);

    zqOption.DefTopRecord = 100;
    DialogResponder r;
    // Cancel opens nothing.
    w->lstObject->selectAll();
    r.Answer(IDCANCEL);
    Trigger("actOpenDataTop");
    // Still the two calls of the first action, so Cancel added none.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(r.Asked(0).caption, "打开数据(指定件数)");
    EXPECT_EQ(r.Asked(0).text, "记录件数");
    EXPECT_EQ(r.Asked(0).value, "100");
    // 500 without the box: every object with 500, the default stays.
    r.AnswerText("500x", {false});
    Trigger("actOpenDataTop");
    // Two more calls, one for each object selected; the cancelled dialog had left the selection in
    // place.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[3].top, 500);
    EXPECT_EQ(opened[3].mode, omData);
    EXPECT_EQ(zqOption.DefTopRecord, 100);
    // With the box: the default changes.
    w->lstObject->SetSelected(0, true);
    r.AnswerText("30", {true});
    Trigger("actOpenDataTop");
    EXPECT_EQ(opened.back().top, 30);
    // The ticked box writes the number to the option, in contrast to the 500 before.
    EXPECT_EQ(zqOption.DefTopRecord, 30);
    RegisterEditor(45, saved);
}

// Answers a query with rows chosen by the bound index name.
void ByIndex(zqtest::TestServer& server, const QString& sql, const QString& columns,
             std::map<QString, std::vector<QVariantList>> rows)
{
    // Captured by value, because the rule is used long after this function has returned.
    server.On(sql).Answers([columns, rows](const zqtest::Call& call) {
        zqtest::Reply reply;
        const auto it = rows.find(call.binds.value("NAME").toString());
        // An index without an entry still gets the columns but no rows, which is how IX1 comes to
        // be unpartitioned.
        reply.result = zqtest::ResultSet(columns, it == rows.end() ? std::vector<QVariantList>() : it->second);
        return reply;
    });
}

// Rebuilds go by the smallest unit an index has: subpartition, partition or the whole index. The
// direct path and the one through the preview window have to send the same statements.
TEST_F(SelectedObjects, IndexRebuildPerPartitionOnBothPaths)
{
    zqOption.CloseDDL = true;
    const int dbVer = w->Session()->DBVer;
    // IX_RL is split on two levels, IX_H on one, since NONE means no subpartitions.
    ByIndex(server, IndexPartitioningSQL(dbVer), "PARTITIONING_TYPE VARCHAR2(9), SUBPARTITIONING_TYPE VARCHAR2(9)",
            {{"IX_RL", {{"RANGE", "LIST"}}}, {"IX_H", {{"HASH", "NONE"}}}});
    // IX_RL has partitions as well, but P1 and P2 must not appear in a statement, because its
    // subpartitions are rebuilt instead.
    ByIndex(server, kIndexPartitionsSQL, "PARTITION_NAME VARCHAR2(30)",
            {{"IX_RL", {{"P1"}, {"P2"}}}, {"IX_H", {{"H1"}, {"H2"}}}});
    ByIndex(server, kIndexSubpartitionsSQL, "PARTITION_NAME VARCHAR2(30), SUBPARTITION_NAME VARCHAR2(30)",
            {{"IX_RL", {{"P1", "S11"}, {"P1", "S12"}, {"P2", "S21"}}}});
    const QStringList columns = {"名称", "所有者", "表", "类型", "表所有者"};
    const std::vector<Row> rows = {{"IX_RL", 46, {"SCOTT", "EMP", "NORMAL", "SCOTT"}},
                                   {"IX_H", 46, {"SCOTT", "DEPT", "NORMAL", "SCOTT"}},
                                   {"IX1", 46, {"SCOTT", "EMP", "NORMAL", "SCOTT"}}};
    // Three subpartitions, two partitions and one whole index make six statements, in the order of
    // the list.
    const QStringList expected = {"ALTER INDEX SCOTT.IX_RL REBUILD SUBPARTITION S11 ONLINE",
                                  "ALTER INDEX SCOTT.IX_RL REBUILD SUBPARTITION S12 ONLINE",
                                  "ALTER INDEX SCOTT.IX_RL REBUILD SUBPARTITION S21 ONLINE",
                                  "ALTER INDEX SCOTT.IX_H REBUILD PARTITION H1 ONLINE",
                                  "ALTER INDEX SCOTT.IX_H REBUILD PARTITION H2 ONLINE",
                                  "ALTER INDEX SCOTT.IX1 REBUILD  ONLINE"};

    // Straight to the server.
    zqOption.ShowDDL = false;
    Fill(columns, rows, {0, 1, 2});
    DialogResponder r;
    // The flags are ignore errors off and ONLINE on.
    r.Answer(IDYES, {false, true}).Answer(IDOK);
    Trigger("actIndexFragment");
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "重新创建索引吗？");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略错误", "ONLINE选项"}));
    EXPECT_EQ(r.Asked(1).text, "重新创建完成。");
    EXPECT_EQ(Sent({"ALTER INDEX"}), expected);

    // Through the preview and the run window: no ignore box; Cancel in the preview runs nothing
    // and says nothing.
    zqOption.ShowDDL = true;
    // Filled again before each run, since the run before may have changed the list or its
    // selection.
    Fill(columns, rows, {0, 1, 2});
    server.ClearJournal();
    QString title;
    // The second dialog is the preview; its title is noted and it is closed with Cancel.
    r.Answer(IDYES, {true}).AnswerWith([&](QDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    Trigger("actIndexFragment");
    // Two dialogs from the first run and two here, so no closing message came after Cancel.
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(2).checks, QStringList({"ONLINE选项"}));
    EXPECT_EQ(title, "消除索引的碎片执行");
    EXPECT_TRUE(Sent({"ALTER INDEX"}).isEmpty());
    Fill(columns, rows, {0, 1, 2});
    // Three dialogs this time: the question, the accepted preview and the closing message, number
    // 6.
    r.Answer(IDYES, {true}).AnswerWith([](QDialog& d) { d.accept(); }).Answer(IDOK);
    Trigger("actIndexFragment");
    ASSERT_EQ(r.Count(), 7);
    EXPECT_EQ(r.Asked(6).text, "重新创建完成。");
    QStringList ran;
    for (const QString& statement : Sent({"ALTER INDEX"}))
        ran << statement.trimmed(); // the run window sends each statement as a line
    EXPECT_EQ(ran, expected);

    // Ignoring errors: every statement is tried and the failures are counted.
    zqOption.ShowDDL = false;
    Fill(columns, rows, {0, 1, 2});
    server.ClearJournal();
    server.On("ALTER INDEX SCOTT.IX_RL REBUILD SUBPARTITION S12").Fails(1418, "specified index does not exist");
    // Errors ignored and ONLINE off.
    r.Answer(IDYES, {true, false}).Answer(IDOK);
    Trigger("actIndexFragment");
    ASSERT_EQ(r.Count(), 9);
    EXPECT_EQ(r.Asked(8).text, "重新创建完成。有 1 个语句执行失败。");
    // All six were sent although the second failed, and the closing message reports that one
    // failure.
    EXPECT_EQ(Sent({"ALTER INDEX"}).size(), 6);
}

// Works through the modal statistics dialog with several runs inside one opening. A successful run
// deselects its objects, so each later step selects its own row again.
TEST_F(SelectedObjects, StatisticsDialogRunsAnalyzeAndListsChainedRows)
{
    Fill({"名称", "所有者", "类型"},
         {{"EMP", 45, {"SCOTT", "TABLE"}},
          {"PK_EMP", 46, {"SCOTT", "INDEX"}},
          {"V1", 47, {"SCOTT", "VIEW"}},
          {"EMP.P1", 73, {"SCOTT", "TABLE PARTITION"}}},
         {0, 1, 2, 3});
    server.On("SELECT * FROM CHAINED_ROWS")
        .Returns("OWNER_NAME VARCHAR2(30), TABLE_NAME VARCHAR2(30), HEAD_ROWID VARCHAR2(18)",
                 {{"SCOTT", "EMP", "AAAR3sAAEAAAACXAAA"}, {"SCOTT", "EMP", "AAAR3sAAEAAAACXAAB"}});
    // Meant for the run on chained rows, where the index statement has no clause. The earlier
    // COMPUTE STATISTICS on the same index goes through.
    server.On("ANALYZE INDEX SCOTT.PK_EMP").Fails(1492, "LIST option not valid");
    DialogResponder r;
    // Stays at -1 if the query was not open, which cannot be mistaken for an empty result.
    int chained = -1;
    // All steps have to run in this handler, because the dialog blocks the test until it is
    // closed. The message boxes opened from here take the answers queued after it.
    r.AnswerWith([&](QDialog& d) {
        auto* a = qobject_cast<TfrmAnalyze*>(&d);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->windowTitle(), "统计信息");
        EXPECT_FALSE(a->txtSample->isEnabled());
        EXPECT_FALSE(a->chkCascade->isEnabled());
        // The default: exact statistics of every kind that has them; the view is only passed.
        QTest::mouseClick(a->btnOk, Qt::LeftButton);
        // "EMP.P1" is split at the dot into the table and its PARTITION clause. V1 sends nothing.
        EXPECT_EQ(Sent({"ANALYZE"}), QStringList({"ANALYZE TABLE SCOTT.EMP COMPUTE STATISTICS ",
                                                  "ANALYZE INDEX SCOTT.PK_EMP COMPUTE STATISTICS ",
                                                  "ANALYZE TABLE SCOTT.EMP PARTITION (P1) COMPUTE STATISTICS "}));
        // The view is deselected with the others, although nothing was run for it.
        EXPECT_EQ(w->lstObject->SelCount(), 0);

        // The sample controls follow the estimate; "％" caps the number once.
        a->rdoEst->click();
        EXPECT_TRUE(a->txtSample->isEnabled());
        a->rdoPer->click();
        // Switching to percent brings the number to 100; going back to rows below does not restore
        // the old one.
        EXPECT_EQ(a->txtSample->text(), "100");
        a->rdoRows->click();
        EXPECT_EQ(a->txtSample->text(), "100");
        a->rdoCheck->click();
        EXPECT_FALSE(a->txtSample->isEnabled());
        EXPECT_TRUE(a->chkCascade->isEnabled());

        // Chained rows of a table, then shown in the grid.
        a->rdoChain->click();
        server.ClearJournal();
        // The run before cleared the selection, so the table has to be chosen again.
        w->lstObject->SetSelected(0, true);
        QTest::mouseClick(a->btnOk, Qt::LeftButton);
        EXPECT_EQ(Sent({"ANALYZE"}), QStringList({"ANALYZE TABLE SCOTT.EMP LIST CHAINED ROWS "}));
        // Counted while the dialog is open, as its query and grid belong to it.
        chained = a->qryChain.Active() ? a->grdChain->model()->rowCount() : -1;

        // An index refuses the clause-less statement: the error, no completion, still selected.
        w->lstObject->SetSelected(1, true);
        QTest::mouseClick(a->btnOk, Qt::LeftButton);
        // EMP was finished by the run before; the index failed and stays selected.
        EXPECT_EQ(Captions(true), QStringList({"PK_EMP"}));
        // The failed run leaves the query closed, so the rows of EMP are not shown as if they
        // belonged to the index.
        EXPECT_FALSE(a->qryChain.Active());
        QTest::mouseClick(a->btnCancel, Qt::LeftButton);
    });
    // For the message after the statistics, the one after the chained rows and the error box, in
    // that order.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    Trigger("actAnalyze");
    // The dialog itself and three message boxes.
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(1).text, "统计信息收集完毕。");
    EXPECT_EQ(r.Asked(2).text, "完成连锁行检查");
    EXPECT_TRUE(r.Asked(3).text.contains("ORA-01492"));
    EXPECT_EQ(chained, 2);
}

} // namespace
