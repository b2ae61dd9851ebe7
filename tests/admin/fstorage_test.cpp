// The storage overview on the test server: each tab's values in two units, the column menu, the
// actions on selected rows with their statements and closing messages, and the scripts.

#include "admin/fstorage.h"
#include "admin/ftbs.h"
#include "controls/zqgrid.h"
#include "listfixture.h"
#include "tbsdictionary.h"
#include "support/zqtest.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>

namespace {

// Describes the result in the order in which Tablespace() fills a row: 18 columns, 18 values. A
// change to one needs the same change to the other.
const char* const kTBSColumns =
    "TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, FREE NUMBER, STATUS VARCHAR2(9), CONTENTS VARCHAR2(9), "
    "BLOCK_SIZE NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, "
    "PCT_INCREASE NUMBER, MIN_EXTLEN NUMBER, LOGGING VARCHAR2(9), EXTENT_MANAGEMENT VARCHAR2(10), "
    "ALLOCATION_TYPE VARCHAR2(9), PLUGGED_IN VARCHAR2(3), SEGMENT_SPACE_MANAGEMENT VARCHAR2(6)";
const char* const kFileColumns = "FILE_NAME VARCHAR2(513), TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, MAXBYTES NUMBER, "
                                 "FREE NUMBER, STATUS VARCHAR2(9), KIND VARCHAR2(8)";
// A double, so that fractions such as 2.5 * MB can be written; that one is 2,621,440 bytes.
constexpr double MB = 1048576;

// One row of the tablespace query. Sizes are in bytes; what the tests do not vary is fixed here,
// with nulls for the next extent and the percent increase.
QVariantList Tablespace(const char* name, double size, double max, double free, const char* status)
{
    return {name, size, max, free, status, "PERMANENT", 8192, 65536, QVariant(), 1, 2147483645, QVariant(), 65536,
            "LOGGING", "LOCAL", "SYSTEM", "NO", "AUTO"};
}

// Scripts the three list queries once for all tests. A test that needs another answer scripts the
// same pattern again, and the later one takes effect. The tabs share lstObject, so after a change
// of tab the same list holds other rows and columns.
class Storage : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // Each row covers a case: USERS has ordinary numbers, EMPTY has a size of zero to divide
        // by, and ODD has more free space than size and no maximum.
        server.OnMatch("^SELECT D.TABLESPACE_NAME").Returns(kTBSColumns, {
            Tablespace("USERS", 10 * MB, 20 * MB, 2.5 * MB, "ONLINE"),
            Tablespace("EMPTY", 0, 0, 0, "ONLINE"),
            Tablespace("ODD", 100, 0, 300, "OFFLINE"),
        });
        // \s and not a blank: this statement has a tab after SELECT, as the search in
        // FileActionsNameTheKindOfFile also shows.
        server.OnMatch("^SELECT\\sD.FILE_NAME").Returns(kFileColumns, {
            {"/u01/users01.dbf", "USERS", 10 * MB, 0, 2.5 * MB, "ONLINE", "DATAFILE"},
            {"/u01/temp01.dbf", "TEMP", 4 * MB, 8 * MB, 4 * MB, "ONLINE", "TEMPFILE"},
        });
        // The high-water mark of R1 lies above its present size and that of R2 below, so the usage
        // column is tested on both sides.
        server.OnMatch("^SELECT A.SEGMENT_NAME").Returns(
            "SEGMENT_NAME VARCHAR2(30), OWNER VARCHAR2(6), TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, HWM NUMBER, "
            "GETS NUMBER, WAITS NUMBER, STATUS VARCHAR2(16), I NUMBER, N NUMBER, MI NUMBER, MA NUMBER, P NUMBER",
            {{"R1", "SYS", "UNDO", 1 * MB, 4 * MB, 100, 3, "ONLINE", 1, 1, 2, 10, 0},
             {"R2", "PUBLIC", "UNDO", 4 * MB, 1 * MB, 50, 0, "ONLINE", 1, 1, 2, 10, 0}});
        // Lets ALTER and DROP statements succeed unless a test scripts a failure for one of them.
        server.OnMatch("^(ALTER|DROP) ").Affects(0);
    }
    TfrmStorage* Open()
    {
        Connect();
        // Cleared after connecting, so that Sent() finds only what the overview itself asks.
        server.ClearJournal();
        A("actAdminStorage")->trigger();
        return Active<TfrmStorage>();
    }
    // The texts of a column found by its caption.
    static QStringList ByCaption(const TzqListView* list, const QString& caption)
    {
        // Captions are searched because positions shift when a column is hidden. Column() numbers
        // the name column -1 and the next one 0, hence c - 1: a caption at position 1 is read as
        // column 0. A missing caption gives a marker text, which cannot be mistaken for an empty
        // list.
        for (int c = 0; c < list->ColumnCount(); ++c)
            if (list->Column(c).Caption == caption)
                return Column(list, c - 1);
        return {"<no column>"};
    }
};

TEST_F(Storage, TablespacesInTwoUnits)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "表空间信息 - SCOTT @ ORCL");
    TzqListView* list = f->lstObject;
    // Sorted by name: EMPTY, ODD, USERS.
    EXPECT_EQ(Column(list, -1), QStringList({"EMPTY", "ODD", "USERS"}));
    // In KB: 100 bytes are 0.098, shown as 0.1, and 10 MB are 10,240.0.
    EXPECT_EQ(ByCaption(list, "大小"), QStringList({"0.0", "0.1", "10,240.0"}));
    // ODD has a maximum of 0, and its size is shown in that place.
    EXPECT_EQ(ByCaption(list, "最大值"), QStringList({"0.0", "0.1", "20,480.0"}));
    // Used is size less free: 10 MB less 2.5 MB is 7,680 KB. For ODD, 100 less 300 would be
    // negative, so the cell reads N/A.
    EXPECT_EQ(ByCaption(list, "已经使用"), QStringList({"0.0", "N/A", "7,680.0"}));
    // The share is taken of the present size, 7.5 of 10 MB, and not of the maximum of 20 MB. EMPTY
    // shows 0 although there is nothing to divide by.
    EXPECT_EQ(ByCaption(list, "使用率"), QStringList({"0", "0", "0.75"}));
    EXPECT_EQ(ByCaption(list, "状态"), QStringList({"ONLINE", "OFFLINE", "ONLINE"}));

    f->cmbSize->setCurrentText("MB");
    EXPECT_EQ(ByCaption(list, "大小"), QStringList({"0.0", "0.0", "10.0"}));
    EXPECT_EQ(ByCaption(list, "未使用"), QStringList({"0.0", "0.0", "2.5"}));
    f->cmbSize->setCurrentText("B");
    EXPECT_EQ(ByCaption(list, "大小"), QStringList({"0", "100", "10,485,760"}));
    // Once in KB on opening, then once each for MB and B.
    EXPECT_EQ(Sent("SELECT D.TABLESPACE_NAME").size(), 3) << "each unit reads the list again";

    // Sorting by usage orders the rows by the number.
    list->SetSortID(-5);
    list->CustomSort();
    EXPECT_EQ(Column(list, -1).first(), "USERS");
}

TEST_F(Storage, AnExistingTablespaceOpensByDoubleClickAndByEnterWithItsFiles)
{
    // What the tablespace editor reads: its settings and its files.
    server.Dictionary().Define(
        "DBA_TABLESPACES", kDbaTablespacesColumns,
        {{"USERS", "PERMANENT", "ONLINE", "LOGGING", 65536, QVariant(), 1, 2147483645, QVariant(), 65536, 8192, "LOCAL",
          "SYSTEM", "AUTO"}});
    // The editor's file query gives sizes in KB, so 10240 here is the 10 in the size cell checked
    // below.
    server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)")
        .Returns(kTBSFileColumns, {{"/u01/users01.dbf", 2560, 10240, "AVAILABLE", 0, 0, 0, "NO", 0}});
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    TzqListView* list = f->lstObject;
    // The clicks and keys below go to row 2 by number, so the test stops here if USERS is not in
    // it.
    ASSERT_EQ(list->Item(2).Caption, "USERS");
    // Collects the open tablespace editors afresh on each call, so the waits below can poll it
    // while windows come and go.
    const auto editors = [this] {
        QList<TfrmTBS*> found;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            if (auto* t = qobject_cast<TfrmTBS*>(sub->widget()))
                found << t;
        return found;
    };
    // Checks the editor and closes it again, so that the next way of opening starts with none. A
    // failed ASSERT inside a lambda leaves only the lambda; the text in how tells which way
    // failed.
    const auto opened = [&](const char* how) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return editors().size() == 1; }, zqtest::kWaitMs)) << how;
        TfrmTBS* t = editors().first();
        EXPECT_EQ(t->windowTitle(), "TABLESPACE - USERS @ ORCL") << how;
        EXPECT_EQ(t->grdFile->Cells(0, 1), "/u01/users01.dbf") << how;
        EXPECT_EQ(t->grdFile->Cells(1, 1), "10") << how;
        t->parentWidget()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editors().isEmpty(); }, zqtest::kWaitMs)) << how;
    };

    const QRect cell = list->visualRect(list->model()->index(2, 0));
    // The clicks go to the viewport, because visualRect() gives viewport coordinates and item
    // views take their mouse input there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    opened("double-click");

    list->setFocus();
    list->SetSelected(2, true);
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    opened("Enter");

    // A file list the user may not read: the editor says so instead of vanishing.
    server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)").Fails(942, "table or view does not exist");
    DialogResponder r;
    r.Answer(IDOK);
    list->SetSelected(2, true);
    f->actOpen->trigger();
    // Exactly one message: the error must not be reported a second time on its way out.
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    EXPECT_TRUE(editors().isEmpty());
}

// Tablespaces opened one by one from the overview: each closes back to the overview, not to the
// connection window, and a maximized overview stays maximized.
TEST_F(Storage, AClosedTablespaceGivesTheFrontBackToTheOverview)
{
    server.Dictionary().Define(
        "DBA_TABLESPACES", kDbaTablespacesColumns,
        {{"USERS", "PERMANENT", "ONLINE", "LOGGING", 65536, QVariant(), 1, 2147483645, QVariant(), 65536, 8192, "LOCAL",
          "SYSTEM", "AUTO"},
         {"EMPTY", "PERMANENT", "ONLINE", "LOGGING", 65536, QVariant(), 1, 2147483645, QVariant(), 65536, 8192, "LOCAL",
          "SYSTEM", "AUTO"}});
    // No files are needed here, since only the windows and their order matter.
    server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)").Returns(kTBSFileColumns, {});
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    // The frame in the MDI area, which is what can be maximized; the form is the widget inside it.
    QWidget* overview = f->parentWidget();
    TzqListView* list = f->lstObject;
    // The normal state comes first, because nothing in the loop restores a maximized window.
    for (bool maximized : {false, true}) {
        if (maximized)
            overview->showMaximized();
        for (const QString name : {"USERS", "EMPTY"}) {
            // Looked up by name: the list is sorted, so USERS is not in the first row although it
            // is opened first.
            const int row = RowOf(list, name);
            ASSERT_GE(row, 0) << name.toStdString();
            const QRect cell = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return Active<TfrmTBS>() != nullptr; }, zqtest::kWaitMs)) << name.toStdString();
            auto* editor = Active<TfrmTBS>();
            EXPECT_EQ(editor->windowTitle(), "TABLESPACE - " + name + " @ ORCL");
            // The editor must take over the state of the overview in both rounds: maximized over a
            // maximized one, normal over a normal one.
            EXPECT_EQ(editor->parentWidget()->isMaximized(), maximized) << name.toStdString();
            editor->actExit->trigger();
            // Carries out pending deleteLater() calls now, so the checks below see which window is
            // in front once the editor is really gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(Active<TfrmStorage>(), f) << name.toStdString() << (maximized ? " maximized" : "");
            EXPECT_EQ(overview->isMaximized(), maximized) << name.toStdString();
        }
    }
}

TEST_F(Storage, RollbackSegmentsAndFiles)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagStorage->setCurrentIndex(stRBS);
    TzqListView* list = f->lstObject;
    EXPECT_EQ(Column(list, -1), QStringList({"R1", "R2"}));
    EXPECT_EQ(ByCaption(list, "已经使用"), QStringList({"4,096.0", "1,024.0"})) << "the high-water mark";
    // R1 has a mark of 4 MB over a size of 1 MB and still shows 1, not 4. R2 has 1 of 4 MB, which
    // is 0.25.
    EXPECT_EQ(ByCaption(list, "使用率"), QStringList({"1", "0.25"}));
    EXPECT_EQ(ByCaption(list, "等待回数"), QStringList({"3", "0"}));
    EXPECT_FALSE(f->actShrink->isEnabled()) << "nothing selected";

    f->pagStorage->setCurrentIndex(stFile);
    EXPECT_EQ(Column(list, -1), QStringList({"/u01/temp01.dbf", "/u01/users01.dbf"}));
    EXPECT_EQ(ByCaption(list, "表空间名"), QStringList({"TEMP", "USERS"}));
    // The temporary file is wholly free, 4 of 4 MB, so nothing of it is used.
    EXPECT_EQ(ByCaption(list, "已经使用"), QStringList({"0.0", "7,680.0"}));
    // The data file has a maximum of 0 and shows its size of 10 MB, by the same rule as for
    // tablespaces.
    EXPECT_EQ(ByCaption(list, "最大值"), QStringList({"8,192.0", "10,240.0"}));
}

TEST_F(Storage, HiddenColumnsKeepTheirContent)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    TzqListView* list = f->lstObject;
    const int shown = list->ColumnCount();
    QList<QAction*> items = f->mnuColumns->actions();
    // Checked before entries are picked by number, as a shorter menu would be read past its end.
    ASSERT_EQ(items.size(), 20);
    EXPECT_FALSE(items[0]->isEnabled()) << "the name column cannot be hidden";
    items[1]->trigger(); // hide "大小"
    EXPECT_EQ(list->ColumnCount(), shown - 1);
    EXPECT_EQ(ByCaption(list, "大小"), QStringList({"<no column>"}));
    // The columns after the hidden one must keep their own values and not move up by one.
    EXPECT_EQ(ByCaption(list, "已经使用"), QStringList({"0.0", "N/A", "7,680.0"}));
    // The actions are fetched anew from here on, so the test does not rely on the menu keeping the
    // same objects after a change.
    f->mnuColumns->actions()[7]->trigger(); // show "CONTENTS"
    EXPECT_EQ(ByCaption(list, "CONTENTS"), QStringList({"PERMANENT", "PERMANENT", "PERMANENT"}));
    f->mnuColumns->actions()[1]->trigger();
    EXPECT_EQ(list->Column(1).Caption, "大小") << "restored in its place";
    EXPECT_EQ(ByCaption(list, "大小"), QStringList({"0.0", "0.1", "10,240.0"}));
    // Menu entry and column description share their index: entry 7 of the menu was the one
    // switched on.
    EXPECT_TRUE(f->Columns(stTBS)[7].Visible);
}

TEST_F(Storage, FileActionsNameTheKindOfFile)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagStorage->setCurrentIndex(stFile);
    SelectAll(f->lstObject);
    server.ClearJournal();
    f->actOffline->trigger();
    // The KIND column of each row decides between TEMPFILE and DATAFILE.
    EXPECT_EQ(Sent("ALTER DATABASE"), QStringList({"ALTER DATABASE TEMPFILE '/u01/temp01.dbf' OFFLINE",
                                                   "ALTER DATABASE DATAFILE '/u01/users01.dbf' OFFLINE"}));
    EXPECT_EQ(Sent("SELECT\tD.FILE_NAME").size(), 1) << "read again after the walk";

    // The list was read again after the last action, so the rows are selected once more.
    SelectAll(f->lstObject);
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actDelete->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(r.Asked(0).text.startsWith("删除对象吗？\r\n"));
    EXPECT_EQ(r.Asked(0).checks, QStringList({"忽略删除是发生的错误"}));
    // The tablespace in the statement comes from the row of the file, not from the tablespace tab.
    EXPECT_EQ(Sent("ALTER TABLESPACE"), QStringList({"ALTER TABLESPACE TEMP DROP TEMPFILE '/u01/temp01.dbf'",
                                                     "ALTER TABLESPACE USERS DROP DATAFILE '/u01/users01.dbf'"}));
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    // The server would still return both files, so an empty list means that the rows were taken
    // out and not read again.
    EXPECT_EQ(f->lstObject->Count(), 0);
}

TEST_F(Storage, DropWalkRetriesAndReports)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    // Both failures are tied to the exact text without CASCADE CONSTRAINTS, which is what the
    // ticks below produce. EMPTY has no such entry and is dropped.
    for (const char* name : {"ODD", "USERS"})
        server.On(QString("DROP TABLESPACE %1 INCLUDING CONTENTS").arg(name)).Fails(29857, "domain indexes exist");
    SelectAll(f->lstObject);
    zqOption.DelErr = false;
    {
        // Has a block of its own, so that the responder further down starts counting its dialogs
        // from 0.
        DialogResponder r;
        // The ticks follow the order of the boxes: ignore errors, INCLUDING CONTENTS, and no
        // CASCADE CONSTRAINTS.
        r.Answer(IDYES, {true, true, false}).Answer(IDOK);
        f->actDelete->trigger();
        EXPECT_EQ(r.Asked(0).checks,
                  QStringList({"忽略删除是发生的错误", "INCLUDING CONTENTS 选项", "CASCADE CONSTRAINTS 选项"}));
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
        EXPECT_EQ(r.Asked(1).text, "对象已经被删除。\r\n完成 1 个，未完成 2 个。");
    }
    EXPECT_TRUE(zqOption.DelErr) << "the choice lasts";
    // The second pass dropped nothing more, and the walk ended there instead of trying for ever.
    EXPECT_EQ(Sent("DROP TABLESPACE ODD").size(), 2) << "tried again in a second pass";
    EXPECT_EQ(Column(f->lstObject, -1), QStringList({"ODD", "USERS"}));
    // What could not be dropped stays selected, ready for another attempt.
    EXPECT_TRUE(f->lstObject->IsSelected(0) && f->lstObject->IsSelected(1));

    // With one row selected the error is shown and ends the walk.
    f->lstObject->SetSelected(1, false);
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES, {true, true, false});
    // Called directly and not through the action, because Qt does not support exceptions that pass
    // through a signal. The error comes out although the box to ignore errors is ticked.
    EXPECT_THROW(f->actDeleteExecute(), std::exception);
    EXPECT_EQ(Sent("DROP TABLESPACE").size(), 1);

    // No leaves everything as it was.
    r.Answer(IDNO);
    server.ClearJournal();
    f->actDeleteExecute();
    EXPECT_TRUE(Sent("DROP").isEmpty());
}

TEST_F(Storage, ScriptsByOption)
{
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    // One file for each object, in a folder named after its kind.
    ScriptOption.OneScript = false;
    ScriptOption.Dir = true;
    Select(f->lstObject, {"USERS", "ODD"});
    {
        DialogResponder r;
        r.Answer(IDOK);
        f->actScript->trigger();
        EXPECT_EQ(r.Asked(0).text, "脚本已输出。");
    }
    // The text is a stub: 69 is the kind number of a tablespace, so it shows which kind and name
    // were asked for.
    EXPECT_EQ(Read("TABLESPACE/USERS.SQL"), "CREATE 69 USERS;\r\n");
    EXPECT_EQ(Read("TABLESPACE/ODD.SQL"), "CREATE 69 ODD;\r\n");

    // A file's script is its tablespace's, in the folder itself; one file collects them all.
    f->pagStorage->setCurrentIndex(stFile);
    Select(f->lstObject, {"/u01/users01.dbf"});
    DialogResponder r;
    r.Answer(IDOK);
    f->actScript->trigger();
    // No TABLESPACE folder this time, although ScriptOption.Dir is still set.
    EXPECT_EQ(Read("USERS.SQL"), "CREATE 69 USERS;\r\n");
    ScriptOption.OneScript = true;
    SelectAll(f->lstObject);
    r.Answer(IDOK);
    f->actScript->trigger();
    // TEMP comes before USERS because the scripts follow the list, which is sorted by file name.
    EXPECT_EQ(Read("ALL.SQL").toStdString(), "CREATE 69 TEMP;\r\nCREATE 69 USERS;\r\n");
}

TEST_F(Storage, OldServerHidesDirectoriesAndMax)
{
    // Set before the window opens, since both its tabs and its SQL depend on the version.
    server.SetVersion("7.3.4.0.0");
    TfrmStorage* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->pagStorage->isTabVisible(stDir));
    EXPECT_EQ(ByCaption(f->lstObject, "最大值"), QStringList({"<no column>"}));
    // A constant 0 stands where the maximum would be, so the columns after it keep their positions
    // in the result.
    EXPECT_TRUE(Sent("SELECT D.TABLESPACE_NAME")[0].contains("NVL(A.BYTES, 0), 0, NVL(F.BYTES, 0)"));
}

TEST_F(Storage, RefusedDictionaryIsAWarning)
{
    server.OnMatch("^SELECT D.TABLESPACE_NAME").Fails(942, "table or view does not exist");
    // The warning comes up while the window opens, so its answer has to be waiting by then.
    DialogResponder r;
    r.Answer(IDOK);
    TfrmStorage* f = Open();
    // The window opens all the same, with an empty list.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，无法显示信息。");
    EXPECT_EQ(f->lstObject->Count(), 0);
}

} // namespace
