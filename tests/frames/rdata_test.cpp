/*
 * Drives a TfraData result frame inside a small owner window against a scripted server, and checks
 * both the SQL that arrives there and what the frame shows. The fixtures register replies and
 * reset shared options in SetUp, then a test sets a statement, prepares and opens it, and acts
 * through the frame's own handlers. Modal dialogs would block the test, so their answers are
 * queued in a DialogResponder before the action that opens them. Server journals and call lists
 * prove order, bind values and commits, so tests clear them just before the step they measure.
 * Later fixtures build on the first one for workbook export and for the window that edits LOB
 * values.
 */
#include "frames/rdata.h"
#include "frames/flob.h"
#include "frames/fmemo.h"
#include "frames/zqdatasql.h"

#include "framefixture.h"

#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "platform/workbook.h"
#include "platform/zqdb.h"
#include "frames/fxlssql.h"
#include "support/dialogresponder.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// An owner of each kind, with the row-limit box and the column grid of the object editors.
class DataHost : public TzqForm, public TDataFrameOwner {
public:
    // The frame takes this window both as its first argument and as its data owner, but no parent
    // widget; adding it to the layout gives it one. The column grid stays out of the layout
    // because the frame only reads its cells.
    DataHost(TfrmObject* owner, TDataOwnerKind kind) : TzqForm(owner->Session()), kind(kind)
    {
        txtRecord = new TzqNumEdit(this);
        grdColumn = new TzqStringGrid(this);
        // Column 0 holds a column's name and column 5 its comment, so six columns are needed. The
        // single row is the heading; data starts at row 1.
        grdColumn->SetColCount(6);
        grdColumn->SetRowCount(1);
        frame = new TfraData(this, nullptr, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(txtRecord);
        layout->addWidget(frame);
        CreateTaskButton();
        setWindowTitle("DATA");
        Loaded();
        resize(800, 500);
    }
    TDataOwnerKind DataOwnerKind() const override { return kind; }
    TzqNumEdit* RecordLimitBox() const override { return txtRecord; }
    TzqStringGrid* ColumnGrid() const override { return grdColumn; }

    TDataOwnerKind kind;
    TzqNumEdit* txtRecord;
    TzqStringGrid* grdColumn;
    TfraData* frame;
};

// Base fixture with one known employee table. Options are global and tests change them freely, so
// SetUp puts back the ones these tests depend on before each test.
class DataFrame : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zqOption.UpdateMode = true;
        zqOption.UpdateToCommit = true;
        // Widest column at opening, counted in characters; the column width test measures 30
        // letters to get the same cap.
        zqOption.DataColWidthV = 30;
        zqOption.AddStripe = true;
        zqOption.ShowNull = true;
        zqOption.DataShowMode = 0;
        zqOption.PasteDialog = false;
        zqOption.PasteTitle = tmColumnName;
        zqOption.PasteColumn = 0;
        // Tests address these columns by position: EMPNO is 0, ENAME 1, SAL 2, CODE 3, NOTE 4,
        // HIREDATE 5 and ROWID 6. Moving one changes the expected ORDER BY numbers and cell
        // indexes.
        const QString columns = "EMPNO NUMBER(4), ENAME VARCHAR2(10), SAL NUMBER(7,2), CODE RAW(2), NOTE CLOB, "
                                "HIREDATE DATE, ROWID VARCHAR2(18)";
        // The pattern is searched for inside the statement, so sorted, wrapped and limited forms
        // of the query get the same rows. The first record is full, the second is mostly NULL and
        // the third has a negative number, which together cover the painting cases.
        server.OnMatch("FROM SCOTT\\.EMP").Returns(columns, {{7369, "SMITH", ".5", QByteArray("\x0a\xff", 2), "long text",
                                                              QDateTime(QDate(1980, 12, 17), QTime()), "AAAR1"},
                                                             {7499, QVariant(), 1600, QVariant(), QVariant(),
                                                              QVariant(), "AAAR2"},
                                                             {7521, "WARD", -1.5, QVariant(), QVariant(), QVariant(),
                                                              "AAAR3"}});
        server.OnMatch("^(UPDATE|DELETE FROM) SCOTT\\.EMP").Affects(1);
    }
    // Sets the table name before any statement is opened, because a table's saved column widths
    // are looked up by it.
    DataHost* Host(TDataOwnerKind kind)
    {
        auto* host = new DataHost(Logon(), kind);
        host->frame->SetTableName("SCOTT.EMP");
        return host;
    }
    // Keeps the order the frame needs: new text, then Prepare, then Open. Tests with bind
    // variables make the calls themselves, since values are set between Prepare and Open.
    static void Show(TfraData* f, const QString& sql)
    {
        f->SetSQL(sql);
        f->Prepare();
        f->Open();
    }
};

TEST_F(DataFrame, SortClicksRequeryWithTheBoundValuesAndWritingSQLDropsTheSort)
{
    DataHost* host = Host(dokSQL);
    TfraData* f = host->frame;
    f->SetSQL("SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D");
    f->Prepare();
    // The parameter exists only once the statement is prepared, and its value must survive each
    // later requery by a title click.
    f->qryData->ParamByName("D")->SetAsInteger(20);
    f->Open();
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D");
    // Titles count from 0 and ORDER BY positions from 1, so a click on title 1 sorts by 2. A
    // second click on the same title turns the direction round.
    f->TitleClick(1);
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D\n ORDER BY 2");
    EXPECT_EQ(server.LastCall().binds.value("D").toInt(), 20);
    EXPECT_EQ(f->grdData1->SortMarkItem(), 1);
    EXPECT_FALSE(f->grdData1->SortMarkDescending());
    f->TitleClick(1);
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D\n ORDER BY 2 DESC");
    EXPECT_EQ(server.LastCall().binds.value("D").toInt(), 20);
    // SQL() gives back the text as it was set, without the sort clause that was sent to the
    // server.
    EXPECT_EQ(f->SQL(), "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D");
    EXPECT_EQ(f->grdData1->SortMarkItem(), 1);
    EXPECT_TRUE(f->grdData1->SortMarkDescending()) << "the title shows the direction";
    // The field-per-row grid sorts by its rows the same way.
    f->btnGridTypeClick();
    EXPECT_FALSE(f->GridType());
    // Another column starts ascending again, although the last sort was descending. In this grid
    // the index is a row, and row 0 is the first field.
    f->TitleClick(0);
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D\n ORDER BY 1");
    // Closing and reopening keeps the sort; a new text drops it.
    f->qryData->Close();
    f->Prepare();
    f->Open();
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP WHERE DEPTNO = :D\n ORDER BY 1");
    Show(f, "SELECT * FROM SCOTT.EMP order by 2");
    EXPECT_TRUE(f->Sort().isEmpty());
    EXPECT_EQ(f->grdData1->SortMarkItem(), -1) << "no mark without a sort of ours";
    // A text with its own ORDER BY cannot take a second one, so it becomes a subquery and the sort
    // goes outside. The line break before the closing bracket also keeps a trailing line comment
    // from swallowing it.
    f->TitleClick(2);
    EXPECT_EQ(server.LastCall().sql, "SELECT * FROM (\nSELECT * FROM SCOTT.EMP order by 2\n) ORDER BY 3");
}

// The hidden grid of the other direction holds no section per fetched record; shown, it has them.
TEST_F(DataFrame, TheHiddenGridTakesTheFetchedRecordsWhenShown)
{
    // Row numbers start at 0 and values at 1, so the last of the 250 records holds 250.
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated(
        "N NUMBER(9)", 250, [](qint64 r, zq::RowBuilder& o) { o.setInt(0, r + 1); }));
    TfraData* f = Host(dokSQL)->frame;
    Show(f, "SELECT N FROM T");
    // Going to the last record fetches the whole result, which makes the record count final for
    // the comparisons below.
    f->btnLastClick();
    ASSERT_EQ(f->qryData->RecordCount(), 250);
    EXPECT_EQ(f->grdData1->model()->rowCount(), 250);
    // Only the visible grid has grown to the full count. The hidden one catches up when the toggle
    // shows it.
    EXPECT_LT(f->grdData2->model()->columnCount(), 250);
    f->btnGridTypeClick();
    EXPECT_EQ(f->grdData2->model()->columnCount(), 250);
    // Records are columns in this grid, so the last record is at row 0, column 249.
    EXPECT_EQ(f->grdData2->model()->index(0, 249).data().toString(), "250");
}

TEST_F(DataFrame, ALongFetchToTheLastRecordIsFollowedByTheGridAFewTimesASecond)
{
    // Round trips of a few milliseconds each: the fetch lasts well past its first moments.
    server.On("SELECT N FROM T").Returns(zqtest::ResultSet::Generated("N NUMBER(9)", 6000, [](qint64 r, zq::RowBuilder& o) {
        // One pause of 10 ms per 100 rows gives 60 pauses, about 600 ms for the whole fetch. That
        // leaves room for updates after the first 300 ms.
        if (r % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        o.setInt(0, r + 1);
    }));
    TfraData* f = Host(dokSQL)->frame;
    Show(f, "SELECT N FROM T");
    // Small rowsets split the fetch into hundreds of round trips, so the grid has many chances to
    // update and the test can see that it skips most of them.
    f->qryData->FetchOptions.RowsetSize = 10;
    QElapsedTimer clock;
    std::vector<qint64> steps; // when the grid took new records before the fetch ended
    QObject::connect(f->grdData1->model(), &QAbstractItemModel::rowsInserted, f, [&] {
        // The insertion that completes the 6000 records is left out, because it comes at the end
        // of the fetch whether or not the grid followed it.
        if (f->qryData->RecordCount() < 6000)
            steps.push_back(clock.elapsed());
    });
    clock.start();
    f->btnLastClick();
    ASSERT_FALSE(steps.empty()) << "the grid did not follow the fetch";
    // The grid waits at least 300 ms before its first update and then at least 100 ms between
    // updates, so short fetches cause no extra repainting.
    EXPECT_GE(steps.front(), 300) << "a brief fetch shows its records at its end";
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i] - steps[i - 1], 100) << "the grid took new records at every turn";
    EXPECT_EQ(f->grdData1->model()->rowCount(), 6000);
    // RecNo counts from 1, so the cursor stands on the last record.
    EXPECT_EQ(f->qryData->RecNo(), 6000);
}

TEST_F(DataFrame, ObjectEditorsApplyTheirOwnRowLimit)
{
    for (TDataOwnerKind kind : {dokTable, dokView, dokMView, dokSQL, dokOther}) {
        SCOPED_TRACE(int(kind));
        DataHost* host = Host(kind);
        // The limit box may hold a fraction; 100.4 reaches the statement as 100.
        host->txtRecord->setText("100.4");
        Show(host->frame, "SELECT * FROM SCOTT.EMP");
        host->frame->TitleClick(0);
        // Only the editors of stored objects limit their rows; for the other kinds the number in
        // the box has no effect.
        const bool limited = kind == dokTable || kind == dokView || kind == dokMView;
        // The sort must sit inside the limit. Oracle numbers rows before it sorts them, so ROWNUM
        // next to ORDER BY would pick any 100 rows and sort those, not return the first 100 of the
        // sorted result.
        EXPECT_EQ(server.LastCall().sql, limited ? "SELECT * FROM (SELECT * FROM SCOTT.EMP\n ORDER BY 1\n) WHERE ROWNUM <= 100"
                                                 : "SELECT * FROM SCOTT.EMP\n ORDER BY 1");
        // An empty box means no limit. Show also sets the text anew, which drops the sort, so the
        // statement arrives bare.
        host->txtRecord->setText("");
        Show(host->frame, "SELECT * FROM SCOTT.EMP");
        EXPECT_EQ(server.LastCall().sql, "SELECT * FROM SCOTT.EMP");
        host->close();
    }
}

TEST_F(DataFrame, ASortedAndLimitedTableResultStaysEditable)
{
    DataHost* host = Host(dokTable);
    host->txtRecord->setText("10");
    Show(host->frame, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    // The click wraps the statement in the limit, so the query has to find the table to update
    // through a subquery.
    host->frame->TitleClick(1);
    TADQuery* q = host->frame->qryData;
    ASSERT_TRUE(q->CanModify());
    EXPECT_TRUE(host->frame->btnIns->isEnabled());
    q->Edit();
    q->FieldByName("ENAME")->SetAsString("KING");
    q->Post();
    // Accepts the update with or without the alias T after the table name. Exactly one statement
    // shows that the edit reached the table itself and was sent once.
    const QStringList updates = server.Journal().filter(QRegularExpression("^UPDATE SCOTT.EMP T? ?SET"));
    EXPECT_EQ(updates.size(), 1) << server.Journal().join("\n").toStdString();
}

TEST_F(DataFrame, EnabledStatesHiddenRowIdAndProtectedColumns)
{
    DataHost* view = Host(dokView);
    TfraData* f = view->frame;
    // Before a result is open there is nothing to copy, insert into or sort, so the controls start
    // disabled.
    EXPECT_FALSE(f->btnCopy->isEnabled());
    EXPECT_FALSE(f->btnIns->isEnabled());
    EXPECT_FALSE(f->mnuSort->isEnabled());
    Show(f, "SELECT * FROM SCOTT.EMP");
    EXPECT_TRUE(f->btnCopy->isEnabled());
    EXPECT_TRUE(f->btnIns->isEnabled());
    EXPECT_TRUE(f->mnuPaste->isEnabled());
    // For a view, ROWID is an ordinary column of the result and stays visible. The table editor
    // further down adds it to the statement itself and hides it.
    EXPECT_TRUE(f->qryData->FieldByName("ROWID")->Visible());
    // A LOB can be edited only in the table editor, while RAW is read-only for both kinds of
    // owner.
    EXPECT_TRUE(f->qryData->FieldByName("NOTE")->ReadOnly());
    EXPECT_TRUE(f->qryData->FieldByName("CODE")->ReadOnly());
    EXPECT_FALSE(f->qryData->FieldByName("ENAME")->ReadOnly());
    // Ellipsis buttons by type: text, LOB and date columns.
    EXPECT_EQ(f->grdData1->Columns()[1]->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(f->grdData1->Columns()[4]->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(f->grdData1->Columns()[5]->ButtonStyle(), cbsEllipsis);
    EXPECT_NE(f->grdData1->Columns()[0]->ButtonStyle(), cbsEllipsis);
    // Read-only results: no insert or delete.
    f->btnUpdate->setChecked(false);
    // setChecked changes the button's state without a click signal, so the handler is called by
    // hand after it.
    f->btnUpdateClick();
    EXPECT_TRUE(f->btnCopy->isEnabled());
    EXPECT_FALSE(f->btnIns->isEnabled());
    EXPECT_FALSE(f->btnDel->isEnabled());
    EXPECT_FALSE(f->mnuDel->isEnabled());

    DataHost* table = Host(dokTable);
    Show(table->frame, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    EXPECT_FALSE(table->frame->qryData->FieldByName("ROWID")->Visible());
    EXPECT_FALSE(table->frame->qryData->FieldByName("NOTE")->ReadOnly());
    EXPECT_TRUE(table->frame->qryData->FieldByName("CODE")->ReadOnly());
}

TEST_F(DataFrame, TheEditToggleWarnsWhenTheResultCannotBeUpdated)
{
    // A join of two tables has no single table to write to, which is the case the toggle has to
    // refuse.
    server.OnMatch("FROM SCOTT\\.EMP E, SCOTT\\.DEPT").Returns("ENAME VARCHAR2(10), DNAME VARCHAR2(14)", {{"KING", "X"}});
    DataHost* host = Host(dokSQL);
    TfraData* f = host->frame;
    f->btnUpdate->setChecked(false);
    Show(f, "SELECT E.ENAME, D.DNAME FROM SCOTT.EMP E, SCOTT.DEPT D");
    DialogResponder r;
    // The answer must be queued before the click, because the warning is modal and the handler
    // returns only after it closes.
    r.Answer(IDOK);
    f->btnUpdate->setChecked(true);
    f->btnUpdateClick();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "在结果集合中无法更新。");
    // The refused toggle springs back, so the button keeps telling the true state.
    EXPECT_FALSE(f->btnUpdate->isChecked());
}

TEST_F(DataFrame, ColumnWidthsOfATableComeBackAndTheWhereHistoryStays)
{
    // The history belongs to the same table as the widths, so saving the widths later must leave
    // it in place.
    SaveWhereHistory("SCOTT", "EMP", {"DEPTNO = 10"});
    DataHost* host = Host(dokTable);
    TfraData* f = host->frame;
    Show(f, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    // Width of 30 letters in the grid's own font, matching DataColWidthV from the fixture.
    const int cap = QFontMetrics(f->grdData1->font()).horizontalAdvance(QString(30, 'A'));
    for (int i = 0; i < f->grdData1->Columns().Count(); ++i)
        EXPECT_LE(f->grdData1->Columns()[i]->Width(), cap);
    f->grdData1->Columns()[1]->SetWidth(250);
    f->grdData2->SetDefaultColWidth(77);
    // Closing the query is what writes the widths, so they must be changed before this line.
    f->qryData->Close();
    QFile file(f->ColumnWidthFile());
    ASSERT_TRUE(file.exists());

    DataHost* other = Host(dokTable);
    // A value different from 77 proves that the width found below came from the file and is not a
    // default.
    other->frame->grdData2->SetDefaultColWidth(10);
    Show(other->frame, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    EXPECT_EQ(other->frame->grdData1->Columns()[1]->Width(), 250);
    EXPECT_EQ(other->frame->grdData2->DefaultColWidth(), 77);
    QStringList history;
    LoadWhereHistory("SCOTT", "EMP", history);
    EXPECT_EQ(history, QStringList({"DEPTNO = 10"}));

    // Other owners neither read nor write the file.
    QFile::remove(f->ColumnWidthFile());
    DataHost* view = Host(dokView);
    Show(view->frame, "SELECT * FROM SCOTT.EMP");
    // Closing is when a table editor would save, so this is where a file would reappear if a view
    // saved widths too.
    view->frame->qryData->Close();
    EXPECT_FALSE(QFile::exists(f->ColumnWidthFile()));
}

TEST_F(DataFrame, CellPaintingOfBothGrids)
{
    DataHost* host = Host(dokSQL);
    TfraData* f = host->frame;
    Show(f, "SELECT * FROM SCOTT.EMP");
    auto field = [&](const char* name) { return f->qryData->FieldByName(name); };
    // Packs a result into one string: whether the cell is painted specially, its text, R or L for
    // the side, and whether it is the NULL text. A leading 0 with no text leaves the drawing to
    // the grid.
    auto paint = [&](const char* name, int row, bool transposed) {
        // The second argument is the record counted from 0, in both grids; the last one tells
        // whether the cell is selected.
        const TCellPaint p = CellPaintOf(field(name), row, transposed, false);
        return QString("%1|%2|%3|%4").arg(p.paint).arg(p.text).arg(p.right ? "R" : "L").arg(p.nullText);
    };
    // Record per row: numbers right with a leading zero, NULL, RAW in hex, LOB placeholder.
    EXPECT_EQ(paint("SAL", 0, false), "1|0.5|R|0");
    EXPECT_EQ(paint("SAL", 2, false), "1|-1.5|R|0");
    EXPECT_EQ(paint("ENAME", 1, false), "1|(NULL)|L|1");
    EXPECT_EQ(paint("ENAME", 0, false), "0||L|0");
    // The two bytes 0A and FF are shown as hex digits without a space between them.
    EXPECT_EQ(paint("CODE", 0, false), "1|0AFF|L|0");
    EXPECT_EQ(paint("NOTE", 0, false), "1|(CLOB)|L|0");
    // The value is NULL in this record, yet a LOB column shows its placeholder and not the NULL
    // text.
    EXPECT_EQ(paint("NOTE", 1, false), "1|(CLOB)|L|0");
    zqOption.ShowNull = false;
    // With the option off a NULL needs no text of its own and goes back to the grid's normal
    // drawing.
    EXPECT_EQ(paint("ENAME", 1, false), "0||L|0");
    zqOption.ShowNull = true;
    // Field per row, by the show mode.
    EXPECT_EQ(paint("NOTE", 0, true), "1|(CLOB)|L|0");
    EXPECT_EQ(paint("ENAME", 0, true), "0||L|0");
    zqOption.DataShowMode = 1;
    EXPECT_EQ(paint("SAL", 0, true), "1|.5|L|0"); // the value as it is
    EXPECT_EQ(paint("ENAME", 0, true), "1|SMITH|L|0");
    zqOption.DataShowMode = 2;
    EXPECT_EQ(paint("ENAME", 0, true), "1|SMITH|R|0");
    // RAW stays on the left in mode 2, where text, the NULL text and the LOB placeholder move to
    // the right.
    EXPECT_EQ(paint("CODE", 0, true), "1|0AFF|L|0");
    EXPECT_EQ(paint("ENAME", 1, true), "1|(NULL)|R|1");
    EXPECT_EQ(paint("NOTE", 0, true), "1|(CLOB)|R|0");
    // Stripes on records 1, 3, ... unless selected or switched off.
    EXPECT_TRUE(CellPaintOf(field("ENAME"), 0, false, false).stripe);
    EXPECT_FALSE(CellPaintOf(field("ENAME"), 1, false, false).stripe);
    // Stripes follow the record and not the grid row, so in the transposed grid the third record
    // is a striped column.
    EXPECT_TRUE(CellPaintOf(field("ENAME"), 2, true, false).stripe);
    EXPECT_FALSE(CellPaintOf(field("ENAME"), 0, false, true).stripe);
    zqOption.AddStripe = false;
    EXPECT_FALSE(CellPaintOf(field("ENAME"), 0, false, false).stripe);
    // The grids paint through it without faults.
    host->show();
    // Grabbing renders the widget into a pixmap, which forces a real paint of the cells.
    f->grdData1->grab();
}

TEST_F(DataFrame, PopupMenuByMouseRegion)
{
    DataHost* host = Host(dokSQL);
    TfraData* f = host->frame;
    Show(f, "SELECT * FROM SCOTT.EMP");
    host->show();
    // Lets the window lay itself out first; the points below only hit their regions in a grid that
    // has its final geometry.
    QApplication::processEvents();
    auto menu = [&](TzqCustomDBGrid* g, QPoint p) {
        // Moving the mouse selects the menu for the region under it and stores it in a property of
        // the grid. No menu there reads back as a null pointer.
        f->GridMouseMove(g, p);
        return qvariant_cast<QMenu*>(g->property("zqPopup"));
    };
    // Near the left edge is the record strip, near the top are the titles, and (60, 40) is a data
    // cell, which has no menu from here.
    EXPECT_EQ(menu(f->grdData1, QPoint(3, 40)), f->popRecord);
    EXPECT_EQ(menu(f->grdData1, QPoint(60, 3)), f->popColumn);
    EXPECT_EQ(menu(f->grdData1, QPoint(60, 40)), nullptr);
    f->btnGridTypeClick();
    QApplication::processEvents();
    // The grid is transposed, so the top edge now stands for records and the left edge for
    // columns, and the two menus change places.
    EXPECT_EQ(menu(f->grdData2, QPoint(60, 3)), f->popRecord);
    EXPECT_EQ(menu(f->grdData2, QPoint(3, 40)), f->popColumn);
    // A menu opened on no column falls back to the first.
    f->grdData2->SetSelectedCell(QPoint(0, 999));
    // Row 999 lies far beyond the seven fields, so the handler finds no column there and has to
    // choose one.
    f->popColumnPopup();
    ASSERT_NE(f->SelectedRow, nullptr);
    EXPECT_EQ(f->SelectedRow->Index(), 0);
}

TEST_F(DataFrame, DeletesRunUnderUpdateToCommitAndSwitchItOffAgain)
{
    DataHost* host = Host(dokTable);
    TfraData* f = host->frame;
    Show(f, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    // Autocommit starts off so that the journal shows it being switched on for the delete and back
    // afterwards.
    f->qryData->Connection()->SetAutoCommit(false);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDCANCEL);
        f->btnDelClick();
        EXPECT_EQ(r.Asked(0).text, "删除这条记录吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDCANCEL) << "Return keeps the record";
    }
    EXPECT_TRUE(server.Journal().filter("DELETE").isEmpty());
    {
        DialogResponder r;
        r.Answer(IDOK);
        f->btnDelClick();
    }
    QStringList j = server.Journal();
    // The connection window fills its object list when its tree timer fires, maybe meanwhile.
    j.removeIf([](const QString& s) { return s.startsWith("SELECT OBJECT_TYPE, OBJECT_NAME"); });
    // Four entries are the least: autocommit on, delete, commit, autocommit off. Others may come
    // between the commit and the end, so only the first three and the last are pinned.
    ASSERT_GE(j.size(), 4) << j.join("\n").toStdString();
    EXPECT_EQ(j[0], "AUTOCOMMIT ON");
    EXPECT_TRUE(j[1].startsWith("DELETE FROM SCOTT.EMP")) << j[1].toStdString();
    EXPECT_EQ(j[2], "COMMIT");
    EXPECT_EQ(j.last(), "AUTOCOMMIT OFF");
    EXPECT_FALSE(f->qryData->Connection()->AutoCommit());

    // Several selected records, from the last selected to the first, then the result re-read.
    zqOption.UpdateToCommit = false;
    Show(f, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    // Both ends are included, so all three records are selected.
    f->grdData1->SelectedRows().SelectRange(0, 2);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDOK);
        f->btnDelClick();
        EXPECT_EQ(r.Asked(0).text, "删除所有选中的记录吗？");
    }
    j = server.Journal();
    const QStringList deletes = j.filter(QRegularExpression("^DELETE"));
    ASSERT_EQ(deletes.size(), 3);
    const auto calls = server.Calls();
    QList<int> empnos;
    // The call list was emptied with the journal, so the delete of the first half does not appear
    // here. Bind names are ignored: employee numbers are the only values above 7000, as the
    // largest salary is 1600.
    for (const zqtest::Call& c : calls)
        if (c.sql.startsWith("DELETE"))
            for (auto it = c.binds.begin(); it != c.binds.end(); ++it)
                if (it.value().toInt() > 7000)
                    empnos << it.value().toInt();
    // Working from the end keeps the positions of the records still to be deleted unchanged.
    EXPECT_EQ(empnos, QList<int>({7521, 7499, 7369}));
    // With UpdateToCommit off the deletes stay in the open transaction, and autocommit is not
    // touched.
    EXPECT_TRUE(j.filter("COMMIT").isEmpty());
    EXPECT_EQ(j.last().left(6), "SELECT");
    EXPECT_FALSE(f->qryData->Connection()->AutoCommit());
}

TEST_F(DataFrame, ClipboardTextWithTitlesCommentsAndQuotes)
{
    server.On("SELECT * FROM SCOTT.Q").Returns("A VARCHAR2(20), B NUMBER, C BLOB",
                                              {{"x,y", 1, QByteArray("zz")}, {"say \"hi\"", QVariant(), QVariant()}});
    DataHost* host = Host(dokView);
    TfraData* f = host->frame;
    Show(f, "SELECT * FROM SCOTT.Q");
    // The first flag asks for titles, the second for commas in place of tabs. A value with quotes
    // is wrapped in quotes and its own are doubled; NULL and BLOB values leave the field empty.
    EXPECT_EQ(f->ResultText(true, false), "A\tB\tC\r\nx,y\t1\t\r\n\"say \"\"hi\"\"\"\t\t\r\n");
    EXPECT_EQ(f->ResultText(false, true), "x,y,1,\r\n\"say \"\"hi\"\"\",,\r\n");
    // Comment titles by column name, whatever the order of the column grid.
    host->grdColumn->SetRowCount(3);
    // Cells are addressed by column, then row. B is listed before A on purpose, to show that
    // titles are matched by name and not by position.
    host->grdColumn->SetCells(0, 1, "B");
    host->grdColumn->SetCells(5, 1, "金额");
    host->grdColumn->SetCells(0, 2, "A");
    host->grdColumn->SetCells(5, 2, "名称");
    zqOption.PasteTitle = tmComment;
    // Column C has no entry in the column grid, so its own name serves as the title.
    EXPECT_TRUE(f->ResultText(true, true).startsWith("名称,金额,C\r\n"));

    zqOption.PasteTitle = tmNone;
    zqOption.PasteDialog = true;
    DialogResponder r;
    // The two flags ask for titles and for commas, and the first dialog is confirmed with Yes. The
    // second answer closes the message that the copy is done.
    r.Answer(IDYES, {true, true});
    r.Answer(IDOK);
    f->btnCopyClick();
    EXPECT_EQ(r.Asked(1).text, "已经输出到剪贴板。");
    EXPECT_EQ(QApplication::clipboard()->text(), "A,B,C\r\nx,y,1,\r\n\"say \"\"hi\"\"\",,\r\n");
    // The separator chosen in the dialog is remembered for next time, while the choice of titles
    // holds for this copy only and leaves PasteTitle as it was.
    EXPECT_EQ(zqOption.PasteColumn, 1);
    EXPECT_EQ(zqOption.PasteTitle, tmNone);
}

TEST_F(DataFrame, ColumnAggregates)
{
    // Replies are keyed by the exact statement: the aggregate runs over the frame's SQL as a
    // subquery, with a line break before the bracket.
    server.On("SELECT SUM(SAL) FROM (SELECT * FROM SCOTT.EMP\n)").Returns("S NUMBER", {{2100.5}});
    server.On("SELECT MAX(ENAME) FROM (SELECT * FROM SCOTT.EMP\n)").Returns("M VARCHAR2(10)", {{QVariant()}});
    server.On("SELECT SUM(ENAME) FROM (SELECT * FROM SCOTT.EMP\n)").Fails(1722, "invalid number");
    DataHost* host = Host(dokSQL);
    TfraData* f = host->frame;
    Show(f, "SELECT * FROM SCOTT.EMP");
    // Cell positions include the record strip at 0, so SAL, the column with index 2, is at 3 and
    // ENAME is at 2.
    f->grdData1->SetSelectedCell(QPoint(3, 0));
    // Opening the menu is what stores the column in SelectedRow, so it has to come before
    // Aggregate each time.
    f->popColumnPopup();
    DialogResponder r;
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    f->Aggregate("SUM");
    EXPECT_EQ(r.Asked(0).text, "\"SAL\"列的合计 = 2100.5");
    f->grdData1->SetSelectedCell(QPoint(2, 0));
    f->popColumnPopup();
    // A NULL aggregate means there were no values; the user is told so and the action is aborted
    // by an exception.
    EXPECT_THROW(f->Aggregate("MAX"), EAbort);
    EXPECT_EQ(r.Asked(1).text, "记录不存在");
    // Here the server rejects the statement. The error turns into a message and does not leave the
    // call.
    f->Aggregate("SUM");
    EXPECT_EQ(r.Asked(2).text, "不能求取合计信息。");
}

TEST_F(DataFrame, LongTextDialogWritesBackOnlyAChangedText)
{
    DataHost* host = Host(dokTable);
    TfraData* f = host->frame;
    Show(f, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    host->show();
    // This index counts data columns only, without the record strip, so 1 is ENAME.
    f->grdData1->SetSelectedIndex(1);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            auto& m = static_cast<TfrmMemo&>(d);
            EXPECT_EQ(m.windowTitle(), "字符串的编辑");
            EXPECT_EQ(m.txtComment->text(), "SMITH");
            d.done(1);
        });
        f->grdDataEditButtonClick();
    }
    // Confirming the same text must not start an edit, or the record would look changed and could
    // be posted for nothing.
    EXPECT_EQ(f->qryData->State(), dsBrowse);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            static_cast<TfrmMemo&>(d).txtComment->setText("SMITH\nJR");
            d.done(1);
        });
        f->grdDataEditButtonClick();
    }
    // A changed text goes into the field and the record stays in edit state; posting is left to
    // the user.
    EXPECT_EQ(f->qryData->State(), dsEdit);
    EXPECT_EQ(f->qryData->FieldByName("ENAME")->AsString(), "SMITH\nJR");
    // Returns to browse state and the old value, so that the last case starts clean.
    f->qryData->Cancel();
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            static_cast<TfrmMemo&>(d).txtComment->setText("X");
            // Any result but 1 counts as leaving the dialog, here with a changed text that must be
            // thrown away.
            d.done(2);
        });
        f->grdDataEditButtonClick();
    }
    EXPECT_EQ(f->qryData->State(), dsBrowse);
}

TEST_F(DataFrame, DatePickerOverTheCell)
{
    zqOption.DateFormat = "yyyy/MM/dd";
    zqOption.TimeDelphi = "hh:nn:ss";
    DataHost* host = Host(dokTable);
    TfraData* f = host->frame;
    Show(f, "SELECT T.*, ROWID FROM SCOTT.EMP T");
    host->show();
    f->grdData1->SetSelectedIndex(5);
    f->grdDataEditButtonClick();
    ASSERT_TRUE(f->dtpInputDate->isVisible());
    EXPECT_EQ(f->dtpInputDate->date(), QDate(1980, 12, 17));
    EXPECT_EQ(f->dtpInputDate->displayFormat(), "yyyy/MM/dd");
    // Opening the picker only fills it from the field; the record enters edit state when a date is
    // picked.
    EXPECT_EQ(f->qryData->State(), dsBrowse);
    f->dtpInputDate->setDate(QDate(1981, 1, 2));
    EXPECT_EQ(f->qryData->State(), dsEdit);
    EXPECT_EQ(f->qryData->FieldByName("HIREDATE")->AsDateTime().date(), QDate(1981, 1, 2));
    f->qryData->Cancel();
    // An empty cell opens on today at midnight, showing no date until one is picked.
    f->qryData->Next();
    // HIREDATE is NULL in the second record.
    f->grdDataEditButtonClick();
    EXPECT_EQ(f->dtpInputDate->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The picker has been given today's date, and that must not count as a pick and write it to
    // the field.
    EXPECT_EQ(f->qryData->State(), dsBrowse);
    f->dtpInputDate->setDate(QDate(2000, 5, 6));
    EXPECT_EQ(f->dtpInputDate->displayFormat(), "yyyy/MM/dd");
    EXPECT_EQ(f->qryData->FieldByName("HIREDATE")->AsDateTime().date(), QDate(2000, 5, 6));
    f->qryData->Cancel();
}

// Adds a private directory and known export options, so that workbooks do not meet files or
// settings from elsewhere. The directory is removed together with the fixture.
class DataExcel : public DataFrame {
protected:
    void SetUp() override
    {
        DataFrame::SetUp();
        ASSERT_TRUE(dir.isValid());
        zqOption.ExcelDir = dir.path() + "/";
        zqOption.ExcelExt = ".XLSX";
        // False selects the options dialog of the export; true asks for just a file name.
        zqOption.ExcelDialog = false;
        zqOption.ExcelTitle = tmColumnName;
        // Mode 0 writes a record per row, mode 1 a record per column.
        zqOption.ExcelMode = 0;
        zqOption.ExcelRefresh = false;
        zqOption.ExcelSheet.clear();
        zqOption.ExcelForm.clear();
        // The stored position counts from 0, while the row typed in the dialog counts from 1.
        zqOption.ExcelTop = 0;
        zqOption.ExcelLeft = 0;
        // Holds the values that are easy to lose in a workbook: text with leading zeros, a number
        // of 17 digits and NULLs in each column.
        server.On("SELECT * FROM SCOTT.Q").Returns("A VARCHAR2(20), B NUMBER, C DATE",
                                                  {{"x", 1.5, QDateTime(QDate(2001, 2, 3), QTime())},
                                                   {"0012", QVariant(), QVariant()},
                                                   {QVariant(), "12345678901234567", QVariant()}});
    }
    // Runs the Excel button through the options dialog, setting its controls first.
    void Export(TfraData* f, std::function<void(TfrmXlsSQL&)> set, DialogResponder& r)
    {
        // The function is copied into the answer, which runs only when the click below opens the
        // dialog.
        r.AnswerWith([set](QDialog& d) {
            auto& x = static_cast<TfrmXlsSQL&>(d);
            set(x);
            x.btnOkClick();
        });
        // Answers the message that follows the export, so in the responder's list the options
        // dialog is 0 and the message is 1.
        r.Answer(IDOK);
        f->btnExcelClick();
    }
    QTemporaryDir dir;
};

TEST_F(DataExcel, RecordsPerRowWithTitlesFromTheChosenCell)
{
    DataHost* host = Host(dokSQL);
    host->frame->SetTableName("SQL");
    Show(host->frame, "SELECT * FROM SCOTT.Q");
    DialogResponder r;
    QString target;
    Export(host->frame, [&](TfrmXlsSQL& d) {
        target = d.txtSaveFile->text();
        // Index 1 is the second column and the text 3 the third row, so the output starts at row
        // 2, column 1 when counted from 0.
        d.cmbColumn->setCurrentIndex(1);
        d.txtRow->setText("3");
        d.txtSheet->setText("结果");
    }, r);
    // The proposed name is made of the directory, the table name and the option's extension in
    // lower case.
    EXPECT_EQ(target, dir.path() + "/SQL.xlsx");
    EXPECT_EQ(r.Asked(1).text, "已经输出到文件。");
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(s.name, "结果");
    // Cells are read by row, then column. Titles fill the first row of the output and the records
    // follow from row 3.
    EXPECT_EQ(s.Cell(2, 1), "A");
    EXPECT_EQ(s.Cell(2, 3), "C");
    EXPECT_EQ(s.Cell(3, 1), "x");
    EXPECT_EQ(s.Cell(3, 2), "1.5");
    EXPECT_EQ(s.Cell(3, 3), "2001/02/03");
    EXPECT_EQ(s.Cell(4, 1), "0012"); // text stays text
    EXPECT_EQ(s.Cell(5, 2), "12345678901234567"); // too many digits for a number: its text
    // The text format on the whole column keeps a spreadsheet from turning 0012 into 12 when the
    // cell is edited; the number column gets no format.
    EXPECT_EQ(s.columnFormats.value(1), "@");
    EXPECT_TRUE(s.columnFormats.value(2).isEmpty());
    // OK stores the chosen cell counted from 0, which is the start of the next export.
    EXPECT_EQ(zqOption.ExcelLeft, 1);
    EXPECT_EQ(zqOption.ExcelTop, 2);
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/");
    // The next proposal does not overwrite the first workbook.
    TfrmXlsSQL next(host->frame);
    // A new dialog starts from what the last OK stored, here the sheet name.
    EXPECT_EQ(next.txtSheet->text(), "结果");
}

TEST_F(DataExcel, RecordsPerColumnWithoutTitlesIntoACopyOfATemplate)
{
    // A template made by the writer itself, with a cell of its own that must survive.
    const QString form = dir.path() + "/form.xlsx";
    {
        auto w = zq::CreateWorkbookWriter();
        w->Begin(form, QString(), "表1", true);
        w->WriteText(0, 0, "报表");
        w->Save();
    }
    zqOption.ExcelMode = 1;
    zqOption.ExcelTitle = tmNone;
    // The export can ask for the size of the result before it writes; the reply agrees with the
    // three records of the fixture.
    server.On("SELECT COUNT(*) FROM (SELECT * FROM SCOTT.Q\n)").Returns("N NUMBER", {{3}});
    DataHost* host = Host(dokSQL);
    host->frame->SetTableName("Q");
    Show(host->frame, "SELECT * FROM SCOTT.Q");
    DialogResponder r;
    Export(host->frame, [&](TfrmXlsSQL& d) {
        d.txtFormFile->setText(form);
        d.txtSheet->setText("表1");
        d.txtRow->setText("2");
    }, r);
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(dir.path() + "/Q.xlsx", "表1");
    EXPECT_EQ(s.Cell(0, 0), "报表");
    // A record is a column here: x and 0012 are field A of the first two records, and fields B and
    // C of the first record follow below. Row 0 keeps the template's own cell.
    EXPECT_EQ(s.Cell(1, 0), "x");
    EXPECT_EQ(s.Cell(1, 1), "0012");
    EXPECT_EQ(s.Cell(2, 0), "1.5");
    EXPECT_EQ(s.Cell(3, 0), "2001/02/03");
    // The template itself is untouched; a sheet it lacks is added.
    EXPECT_EQ(zq::ReadWorkbookSheet(form).cells.size(), 1);
    DialogResponder r2;
    Export(host->frame, [&](TfrmXlsSQL& d) {
        // A new name avoids the question about overwriting the workbook of the first export, for
        // which no answer is queued.
        d.txtSaveFile->setText(dir.path() + "/Q2.xlsx");
        d.txtFormFile->setText(form);
        d.txtSheet->setText("新表");
    }, r2);
    const zq::TWorkbookSheet added = zq::ReadWorkbookSheet(dir.path() + "/Q2.xlsx", "新表");
    EXPECT_EQ(added.sheetNames, QStringList({"表1", "新表"}));
    EXPECT_EQ(added.Cell(1, 0), "x"); // the row the last OK stored
}

TEST_F(DataExcel, APlainSaveDialogWhenAskedAndFreshDataFromTheOwner)
{
    zqOption.ExcelDialog = true;
    zqOption.ExcelTitle = tmNone;
    DataHost* host = Host(dokTable);
    host->frame->SetTableName("SCOTT/Q");
    // A closed result is read again by the owner before it is written.
    int reloads = 0;
    // Only the text is set, with no Prepare or Open, so the result is closed when the export
    // starts.
    host->frame->SetSQL("SELECT * FROM SCOTT.Q");
    DialogResponder r;
    QString proposed;
    r.AnswerWith([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        proposed = f.selectedFiles().value(0);
        f.selectFile(dir.path() + "/out.xlsx");
        d.accept();
    });
    r.Answer(IDOK);
    // Plays the part of an owner that reacts to the reload event. It returns false so that the
    // event still goes on to the window.
    struct Reloader : QObject {
        std::function<void()> f;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == WM_RELOAD)
                f();
            return false;
        }
    } reloader;
    reloader.f = [&] {
        ++reloads;
        host->frame->Prepare();
        host->frame->Open();
    };
    // Must be in place before the click, because the export depends on the owner reopening the
    // result while the click is handled.
    host->installEventFilter(&reloader);
    host->frame->btnExcelClick();
    // A slash in the table name would be read as a directory, so it is percent-encoded in the
    // proposed file name.
    EXPECT_EQ(QFileInfo(proposed).fileName(), "SCOTT%2FQ.xlsx");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(r.Asked(1).text, "已经输出到文件。");
    // Without titles and with position 0, 0 the first value lands in the first cell.
    EXPECT_EQ(zq::ReadWorkbookSheet(dir.path() + "/out.xlsx").Cell(0, 0), "x");
}

TEST_F(DataExcel, TheDialogChecksRowTemplateAndOverwrite)
{
    TfrmXlsSQL d(nullptr);
    d.txtSaveFile->setText(dir.path() + "/a.xlsx");
    DialogResponder r;
    // Two answers are for the rejected rows and one is for the missing template.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    // The values just outside the allowed range. Each must leave the dialog open, which shows as a
    // result of 0.
    for (const char* row : {"0", "65537"}) {
        d.txtRow->setText(row);
        d.btnOkClick();
        EXPECT_EQ(d.result(), 0);
    }
    EXPECT_EQ(r.Asked(0).text, "请将行指定在1-65536范围内。");
    // The largest legal row passes, so the next check, for the template, is the one that stops the
    // dialog.
    d.txtRow->setText("65536");
    d.txtFormFile->setText(dir.path() + "/none.xlsx");
    d.btnOkClick();
    EXPECT_EQ(r.Asked(2).text, dir.path() + "/none.xlsx 不存在。");
    d.txtFormFile->clear();
    // An existing target, even an empty one, brings up the question about overwriting.
    QFile f(dir.path() + "/a.xlsx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    zqOption.ExcelSheet = "old";
    d.txtSheet->setText("new");
    DialogResponder r2;
    r2.Answer(IDNO);
    d.btnOkClick();
    // No is the default button, so pressing Return does not overwrite the file.
    EXPECT_EQ(r2.Asked(0).flags & MB_DEFBUTTON2, MB_DEFBUTTON2);
    // Options are stored only after the last check, so a refusal leaves the old sheet name.
    EXPECT_EQ(zqOption.ExcelSheet, "old");
    // An .xls template is refused plainly, and nothing is left behind.
    auto w = zq::CreateWorkbookWriter();
    EXPECT_THROW(w->Begin(dir.path() + "/b.xlsx", dir.path() + "/t.xls", "", true), zq::EWorkbookError);
    EXPECT_FALSE(QFile::exists(dir.path() + "/b.xlsx"));
}

TEST_F(DataExcel, TheBrowsedNameGetsTheExtensionOfTheOptionsUnlessItHasAnExcelOne)
{
    zqOption.ExcelExt = ".XLSX";
    // An Excel extension is recognised in any case and kept as typed. A different one is not
    // replaced: out.txt becomes out.txt.XLSX.
    const struct {
        const char* chosen;
        const char* kept;
    } cases[] = {
        {"out", "out.XLSX"},       {"out.xlsx", "out.xlsx"}, {"out.Xls", "out.Xls"},
        {"out.txt", "out.txt.XLSX"},
    };
    for (const auto& c : cases) {
        TfrmXlsSQL d(nullptr);
        DialogResponder r;
        r.AnswerWith([&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(dir.path() + "/" + c.chosen);
            dialog.accept();
        });
        d.btnSaveFileClick();
        EXPECT_EQ(d.txtSaveFile->text(), dir.path() + "/" + c.kept) << c.chosen;
    }
}

TEST(LobWindowText, HexDumpEndsWithTheFirstShortLine)
{
    EXPECT_EQ(LobHexDump(QByteArray()), "");
    // A line holds 16 bytes, so 20 bytes make one full line and one of four.
    EXPECT_EQ(LobHexDump(QByteArray(20, '\x0a')),
              "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A\n0A 0A 0A 0A");
    // Exactly 16 bytes fill a line, which still gets its line break although nothing follows.
    EXPECT_EQ(LobHexDump(QByteArray(16, '\xff')).count('\n'), 1);
    EXPECT_TRUE(LobHexDump(QByteArray(16, '\xff')).endsWith('\n'));
    // The flag selects the byte order of the UTF-16 text: true puts the high byte first, so A is
    // 00 41, and false gives 41 00. Text must come back unchanged, line breaks included.
    EXPECT_EQ(LobText(LobBytes("a\r\n\xe4\xb8\xad", true), true), "a\r\n\xe4\xb8\xad");
    // The length is given because the value contains a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(LobBytes("A", false), QByteArray("A\0", 2));
    EXPECT_EQ(LobBytes("A", true), QByteArray("\0A", 2));
}

// Fixture for the window that edits one LOB value. It counts the reloads the frame asks of its
// owner, which tell whether a value was written.
class DataLob : public DataFrame {
protected:
    void SetUp() override
    {
        DataFrame::SetUp();
        // The column type is looked up by name at run time, so the reply depends on the bind
        // value: BLOB for PIC and CLOB for any other column.
        server.OnMatch("^SELECT DATA_TYPE FROM ALL_TAB_COLS").Answers([](const zqtest::Call& c) {
            zqtest::Reply r;
            r.result = zqtest::ResultSet("DATA_TYPE VARCHAR2(30)",
                                         {{c.binds.value("COLUMN_NAME").toString() == "PIC" ? "BLOB" : "CLOB"}});
            return r;
        });
        server.On("SELECT T.*, ROWID FROM SCOTT.EMP2 T")
            .Returns("EMPNO NUMBER(4), NOTE CLOB, PIC BLOB, ROWID VARCHAR2(18)",
                     {{7369, "abc", QByteArray("BM\x01\x02", 4), "AAAR1"}});
        host = new Host2(Logon(), dokTable);
        host->frame->SetTableName("SCOTT.EMP2");
        host->OnReload = [this] { ++reloads; };
        Show(host->frame, "SELECT T.*, ROWID FROM SCOTT.EMP2 T");
        host->show();
    }
    // Opens the value window on column index and acts in it.
    void Edit(int index, std::function<void(TfrmLob&)> act)
    {
        // The journal is cleared after the cell is selected and before the click, so it holds only
        // what the value window itself causes.
        host->frame->grdData1->SetSelectedIndex(index);
        server.ClearJournal();
        r.AnswerWith([act](QDialog& d) { act(static_cast<TfrmLob&>(d)); });
        host->frame->grdDataEditButtonClick();
    }
    // Replaces the owner's Reload with a counter hook. The check matters because calling an empty
    // std::function throws.
    struct Host2 : DataHost {
        using DataHost::DataHost;
        void Reload() override { if (OnReload) OnReload(); }
        std::function<void()> OnReload;
    };
    Host2* host = nullptr;
    // Shared by the whole fixture, so a test can queue answers for further dialogs while the value
    // window is still open.
    DialogResponder r;
    int reloads = 0;
};

TEST_F(DataLob, ClobTextWrittenInBlocksBehindASavepointThenCommitted)
{
    zqOption.UpdateToCommit = true;
    // The emoji takes two UTF-16 units, at 5119 and 5120, so a cut after 5120 units would fall
    // inside it. The text has 5126 units in all and needs two blocks.
    const QString text = QString(5119, 'x') + QString::fromUtf8("😀") + "\r\nend";
    Edit(1, [&](TfrmLob& w) {
        EXPECT_EQ(w.pagData->currentWidget(), w.tabText);
        EXPECT_EQ(w.txtData->text(), "abc");
        w.txtData->setText(text);
        // The edit survives a look at the hex page.
        w.pagData->setCurrentWidget(w.tabBinary);
        // Each letter x is 78 00, the low byte first.
        EXPECT_TRUE(w.txtBinary->text().startsWith("78 00 78 00"));
        w.pagData->setCurrentWidget(w.tabText);
        EXPECT_EQ(w.txtData->text(), text);
        w.btnOk->click();
    });
    QStringList j = server.Journal();
    j = j.mid(j.indexOf("SAVEPOINT ZQLOB"));
    ASSERT_GE(j.size(), 5) << server.Journal().join("\n").toStdString();
    // The value is emptied first because the blocks that follow only append. The savepoint before
    // it allows the old value to be restored.
    EXPECT_EQ(j[1], "UPDATE SCOTT.EMP2 SET NOTE = EMPTY_CLOB() WHERE ROWID = :c");
    const QStringList blocks = j.filter("DBMS_LOB.WRITEAPPEND");
    ASSERT_EQ(blocks.size(), 2);
    // Each block locks the row again and appends. NOWAIT makes a row locked by another session
    // fail at once and not hang the window.
    EXPECT_EQ(blocks[0], "DECLARE LEN INTEGER := :a; BUFFER CLOB := :b; CLOB_COL CLOB;BEGIN SELECT NOTE INTO CLOB_COL "
                         "FROM SCOTT.EMP2 WHERE ROWID = :c FOR UPDATE NOWAIT; DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;");
    QStringList parts;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.contains("WRITEAPPEND")) {
            EXPECT_EQ(c.binds.value("c").toString(), "AAAR1");
            parts << c.binds.value("b").toString();
            // The length sent must match its block in UTF-16 units, which is what QString counts.
            EXPECT_EQ(c.binds.value("a").toInt(), parts.last().size());
        }
    // The pair of the emoji is not cut between blocks, and the text arrives exactly as edited.
    EXPECT_EQ(parts.value(0).size(), 5119);
    EXPECT_EQ(parts.join(""), text);
    EXPECT_TRUE(j.contains("COMMIT"));
    EXPECT_EQ(reloads, 1);
}

TEST_F(DataLob, AFailedBlockRollsBackToTheSavepointAndAnUnchangedValueIsNotWritten)
{
    // Only the append to a BLOB fails; the savepoint and the emptying of the value succeed, so
    // there is something to undo.
    server.OnMatch("DBMS_LOB.WRITEAPPEND\\(BLOB_COL").Fails(1691, "cannot extend lob segment");
    // The server's error passes through the window and out of the frame's button handler, after
    // the rollback has been sent.
    EXPECT_THROW(Edit(2, [&](TfrmLob& w) {
                     // The bytes begin with BM, and the window opens on its bitmap page.
                     EXPECT_EQ(w.pagData->currentWidget(), w.tabBMPImage);
                     EXPECT_GE(w.pagData->indexOf(w.tabOther), 0);
                     w.pagData->setCurrentWidget(w.tabBinary);
                     EXPECT_EQ(w.txtBinary->text(), "42 4D 01 02");
                     // A pasted picture becomes the value.
                     QImage image(2, 2, QImage::Format_RGB32);
                     image.fill(Qt::red);
                     QApplication::clipboard()->setImage(image);
                     w.btnEditPasteClick();
                     w.btnOk->click();
                 }),
                 EOCINativeException);
    QStringList j = server.Journal();
    EXPECT_EQ(j.filter("SAVEPOINT ZQLOB").value(0), "SAVEPOINT ZQLOB");
    EXPECT_EQ(j.filter("ROLLBACK TO SAVEPOINT ZQLOB").size(), 1) << j.join("\n").toStdString();
    EXPECT_FALSE(j.contains("COMMIT"));
    // The record on screen still matches the table after the rollback, so no reload is asked for.
    EXPECT_EQ(reloads, 0);

    // OK without a change sends no statement that writes, and so no reload either.
    Edit(1, [](TfrmLob& w) { w.btnOk->click(); });
    EXPECT_TRUE(server.Journal().filter(QRegularExpression("UPDATE|SAVEPOINT|COMMIT")).isEmpty());
    EXPECT_EQ(reloads, 0);
}

TEST_F(DataLob, ReadOnlyOutsideTheTableEditorAndLoadFromAFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/v.bin";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Z");
    }
    Edit(2, [&](TfrmLob& w) {
        // Queued from inside the open window: the file dialog comes first and the dialog after it
        // gets OK. Loading writes the value by itself, as the window's own OK is not clicked.
        r.AnswerWith([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            d.accept();
        });
        r.Answer(IDOK);
        w.btnLoadFromFile->click();
    });
    QStringList parts;
    for (const zqtest::Call& c : server.Calls())
        if (c.sql.contains("WRITEAPPEND"))
            parts << c.binds.value("b").toByteArray();
    EXPECT_EQ(parts, QStringList({"Z"}));

    // The same value opened from a view can be looked at but not changed, by typing or from a
    // file.
    DataHost* view = Host(dokView);
    view->frame->SetTableName("SCOTT.EMP2");
    Show(view->frame, "SELECT T.*, ROWID FROM SCOTT.EMP2 T");
    view->show();
    view->frame->grdData1->SetSelectedIndex(1);
    r.AnswerWith([](QDialog& d) {
        auto& w = static_cast<TfrmLob&>(d);
        EXPECT_FALSE(w.btnOk->isEnabled());
        EXPECT_FALSE(w.btnLoadFromFile->isEnabled());
        EXPECT_TRUE(w.txtData->isReadOnly());
        d.reject();
    });
    view->frame->grdDataEditButtonClick();
}

// A frame made before it stands in its window queries that window's connection all the same.
TEST_F(DataFrame, AFrameMadeBeforeItIsPlacedQueriesItsWindowsConnection)
{
    DataHost* host = Host(dokSQL);
    // A parent outside the host window, so the connection cannot be found by walking up the widget
    // tree; it has to come from the owner.
    auto* loose = new QWidget;
    auto* f = new TfraData(host, loose, host);
    EXPECT_EQ(f->qryData->Connection(), &Logon()->Session()->dbsMain);
    Show(f, "SELECT * FROM SCOTT.EMP");
    EXPECT_EQ(f->qryData->RecordCount(), 3);
    // The frame must move out before the old parent is deleted, because a QWidget deletes its
    // children.
    f->setParent(host);
    delete loose;
}

} // namespace
