/*
 * Exercises the data-bound grids, the normal one and the transposed one, from end to end: keys and
 * clicks go to a shown window, pass through the grid or its cell editor to a query, and end as
 * statements in the journal of a test server. GridWindow sets up that chain and offers helpers to
 * send input and to read back the record, the column, the selection and the SQL. The first tests
 * look at the column model, the field map and the bookmarks alone; later ones cover keys,
 * gestures, copy, delete, auto-commit, layout, fetching, paste, the editor and the transposed
 * grid.
 */
#include "controls/zqdbgrid.h"

#include "support/dialogresponder.h"
#include "support/pagetext.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include "app/zqdialogs.h"
#include "core/zqoption.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QString kEmp = QStringLiteral("EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), NOTE VARCHAR2(20), HIREDATE DATE");

// Record i holds EMPNO i + 1 and ENAME "E" with the same number, so record 4 is 5 and "E5". NOTE
// is NULL throughout. The day wraps after 28, which keeps the date valid for large n: record 28 is
// on January 1 again.
std::vector<QVariantList> empRows(int n)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({i + 1, QStringLiteral("E%1").arg(i + 1), QVariant(),
                        QDateTime(QDate(2020, 1, 1 + i % 28), QTime(8, 30))});
    return rows;
}

// A grid in a shown, active window over "SELECT * FROM EMP" of the test server, beside an edit
// that takes the focus when it leaves the grid. The connection starts with auto-commit off.
struct GridWindow {
    // Members are destroyed in reverse order, so the form and its child grid go first, while the
    // query, connection and server they show still exist. The form must also stand before the grid
    // and the edit, whose initialisers take it as their parent.
    zqtest::TestServer server;
    TADConnection db;
    TADQuery q{&db};
    QWidget form;
    const bool transposed;
    TzqCustomDBGrid* grid;
    QLineEdit* after = new QLineEdit(&form);

    explicit GridWindow(const QString& columns = kEmp, std::vector<QVariantList> rows = empRows(10),
                        bool transposed = false,
                        TDBGridOptions options = DBGridDefaultOptions | dgAlwaysShowEditor | dgMultiSelect)
        : transposed(transposed),
          grid(transposed ? static_cast<TzqCustomDBGrid*>(new TzqDBGridH(&form)) : new TzqDBGridV(&form))
    {
        // These switches are static members and a global options object, so a value left by an
        // earlier test would carry over. Because the constructor sets them, a test that wants
        // another value has to assign it after the window is built, and building a second window
        // resets it again.
        TzqDBGridV::CopyWholeRows = false;
        TzqDBGridH::CopyWholeCols = false;
        zqOption.UpdateToCommit = false;
        zqOption.DateFormat = QStringLiteral("yyyy/MM/dd");
        zqOption.TimeDelphi = QStringLiteral("hh:nn:ss");
        server.On("SELECT * FROM EMP").Returns(columns, std::move(rows));
        // Updates and deletes report one row affected unless a test adds a rule of its own for the
        // same statement.
        server.OnMatch("^(UPDATE|DELETE FROM) EMP").Affects(1);
        db.Params().Add("User_Name=SCOTT");
        db.Params().Add("Database=ORCL");
        db.Open();
        db.SetAutoCommit(false);
        q.SetSQL("SELECT * FROM EMP");
        q.Open();
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->SetOptions(options);
        grid->SetDataSet(&q);
        form.resize(600, 320);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        QApplication::processEvents();
        // Drops what opening the connection and the query wrote, so that a test sees the
        // statements of its own actions.
        server.ClearJournal();
    }

    QWidget* focus()
    {
        // Keys must go to the widget that has the focus, which is the cell editor while one is
        // open, or the editor's own key handling would be passed by. If the application has no
        // focus widget, the window is activated again; the grid is the last resort, so the result
        // is not null.
        if (!QApplication::focusWidget()) { // a dialog took the activation away
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            grid->setFocus();
        }
        return QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
        // The events the key posted are handled here, so a test can read the outcome right after
        // the call.
        QApplication::processEvents();
    }
    void type(const QString& text)
    {
        QTest::keyClicks(focus(), text);
        QApplication::processEvents();
    }
    // A press and release on a data cell (data column or row, record) or on the indicator
    // (column -1).
    void click(int dataCol, int row, Qt::KeyboardModifiers modifiers = {})
    {
        if (dataCol < 0) {
            // The indicator runs along the records: down the vertical header in the normal grid,
            // across the horizontal one in the transposed grid. Below, the same swap applies to
            // the model index: click(1, 7) is row 7, column 1 in the normal grid and row 1, column
            // 7 in the transposed one.
            QHeaderView* h = transposed ? grid->horizontalHeader() : grid->verticalHeader();
            const int along = h->sectionViewportPosition(row) + h->sectionSize(row) / 2;
            const QPoint p = transposed ? QPoint(along, h->height() / 2) : QPoint(h->width() / 2, along);
            QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers, p);
        } else {
            const QRect r = grid->visualRect(transposed ? grid->model()->index(dataCol, row)
                                                        : grid->model()->index(row, dataCol));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
        }
        QApplication::processEvents();
    }
    // RecNo counts from 1, the tests count records from 0.
    int rec() const { return q.RecNo() - 1; }
    int dataCol() const { return grid->SelectedIndex(); }
    QList<int> selected() const
    {
        // Translates each selected bookmark into a record index by comparing it with the bookmarks
        // of the data set. The result keeps the order of the selection list, so a comparison
        // checks that order as well.
        QList<int> rows;
        for (int i = 0; i < grid->SelectedRows().Count(); ++i) {
            for (int r = 0; r < q.RecordCount(); ++r)
                if (q.BookmarkAt(r) == grid->SelectedRows().Items(i))
                    rows << r;
        }
        return rows;
    }
    // An empty result stands both for no editor and for an editor without text.
    QString editorText() const { return grid->InplaceEditor() ? grid->InplaceEditor()->text() : QString(); }
    QStringList statements() const
    {
        QStringList out;
        // The grid switches auto-commit around its actions, and those entries would clutter the
        // comparison. COMMIT entries stay.
        for (const QString& s : server.Journal())
            if (!s.startsWith("AUTOCOMMIT"))
                out << s;
        return out;
    }
};

// ------------------------------------------------------------------------------ column model --

TEST(DBGridColumns, ColumnWithoutGridShowsItsFixedDefaults)
{
    TDBGridColumns columns;
    TColumn* c = columns.Add();
    EXPECT_EQ(c->Width(), 64);
    EXPECT_EQ(c->Color(), clWindow);
    EXPECT_EQ(c->Title()->Color(), clBtnFace);
    EXPECT_EQ(c->Alignment(), taLeftJustify);
    EXPECT_FALSE(c->ReadOnly());
    // With no caption assigned, the title falls back to the field name.
    c->SetFieldName("ENAME");
    EXPECT_EQ(c->Title()->Caption(), "ENAME");

    // A default width on an unassigned width stores nothing, -1 never stores.
    c->SetWidth(64);
    EXPECT_FALSE(c->AssignedValues() & ColumnValue(cvWidth));
    c->SetWidth(-1);
    EXPECT_FALSE(c->AssignedValues() & ColumnValue(cvWidth));
    c->SetWidth(100);
    EXPECT_EQ(c->Width(), 100);
    c->SetWidth(64); // once assigned, the default is kept as a value of its own
    EXPECT_TRUE(c->AssignedValues() & ColumnValue(cvWidth));
}

TEST(DBGridColumns, AssignCopiesOnlyTheAssignedValues)
{
    TDBGridColumns columns;
    TColumn* source = columns.Add();
    TColumn* target = columns.Add();
    source->SetFieldName("ENAME");
    source->SetColor(0x00FF00);
    source->Title()->SetCaption("姓名");
    target->SetWidth(200);
    target->SetReadOnly(true);
    target->Title()->SetColor(0x0000FF);

    // The width, read-only flag and title colour set on the target are not assigned in the source,
    // so they are cleared and not kept: the width falls from 200 back to 64. The mask ends with
    // two bits, colour and caption; the field name is copied but has no bit in it.
    target->Assign(*source);
    EXPECT_EQ(target->FieldName(), "ENAME");
    EXPECT_EQ(target->Color(), 0x00FF00);
    EXPECT_EQ(target->Title()->Caption(), "姓名");
    EXPECT_EQ(target->Width(), 64);
    EXPECT_FALSE(target->ReadOnly());
    EXPECT_EQ(target->Title()->Color(), clBtnFace);
    EXPECT_EQ(target->AssignedValues(),
              ColumnValue(cvColor) | ColumnValue(cvTitleCaption));
}

TEST(DBGridColumns, DefaultsComeFromTheFieldAndTheGrid)
{
    GridWindow w;
    TDBGridColumns& cols = w.grid->Columns();
    ASSERT_EQ(cols.Count(), 4);
    EXPECT_EQ(cols.State(), csDefault);
    TColumn* empno = cols[0];
    TColumn* ename = cols[1];
    EXPECT_EQ(empno->Field(), w.q.FieldByName("EMPNO"));
    EXPECT_EQ(empno->Alignment(), taRightJustify);
    EXPECT_EQ(ename->Alignment(), taLeftJustify);
    EXPECT_TRUE(empno->Title()->Font() == w.grid->TitleFont());

    // Width: the display width in "0"s plus 4, at least what the title row needs to show the
    // caption whole within the style's margins.
    const QFontMetrics fm(w.grid->font());
    const int margin = w.grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w.grid->horizontalHeader());
    // ENAME is ten characters wide, so a digit 7 pixels wide gives 10 * 7 + 4 = 74.
    EXPECT_EQ(ename->DefaultWidth(), 10 * fm.horizontalAdvance('0') + 4);
    w.q.FieldByName("ENAME")->SetDisplayLabel("一个非常非常非常非常非常长的标题文字");
    const int title = QFontMetrics(w.grid->TitleFont()).horizontalAdvance("一个非常非常非常非常非常长的标题文字");
    EXPECT_GE(cols[1]->DefaultWidth() - 2 * margin, title);
    EXPECT_LE(cols[1]->DefaultWidth(), title + 2 * margin + 8) << "no wider than the caption needs";
    EXPECT_EQ(w.grid->horizontalHeader()->sectionSize(1), cols[1]->Width());

    // On a column of the default layout the caption and read-only flag are the field's.
    cols[2]->Title()->SetCaption("备注");
    EXPECT_EQ(w.q.FieldByName("NOTE")->DisplayLabel(), "备注");
    EXPECT_FALSE(cols[2]->AssignedValues() & ColumnValue(cvTitleCaption));
    cols[2]->SetReadOnly(true);
    EXPECT_TRUE(w.q.FieldByName("NOTE")->ReadOnly());

    // Sizing a built column sets the field's display width in characters.
    const int avg = QFontMetrics(cols[0]->Font()).averageCharWidth();
    // The width is turned into characters with half a character added and 3 pixels taken off. With
    // an average of 7 pixels, 140 + 3 - 3 = 140 gives 20 characters; with 5 pixels, 100 + 2 - 3 =
    // 99 gives 19, so the number set need not come back exactly.
    w.grid->horizontalHeader()->resizeSection(0, 20 * avg);
    EXPECT_EQ(w.q.FieldByName("EMPNO")->DisplayWidth(), (20 * avg + avg / 2 - 3) / avg);

    // A grid-wide read-only makes every column read-only.
    w.grid->SetReadOnly(true);
    EXPECT_TRUE(cols[1]->ReadOnly());
}

TEST(DBGridColumns, CustomisedColumnsSurviveAndRebuild)
{
    GridWindow w;
    TDBGridColumns& cols = w.grid->Columns();
    // Turns the columns built from the fields into columns of the grid's own. From here on their
    // captions and flags belong to the column and are no longer passed on to the field.
    cols.RebuildColumns();
    EXPECT_EQ(cols.State(), csCustomized);
    ASSERT_EQ(cols.Count(), 4);
    cols.Delete(3);
    cols[0]->SetVisible(false);
    cols[1]->Title()->SetCaption("姓名");
    TColumn* missing = cols.Add();
    missing->SetFieldName("NO_SUCH");
    // Four columns less the deleted HIREDATE, plus the new one, less the hidden EMPNO make three.
    // The model counts visible columns, so its column 0 is ENAME, while Columns() and the field
    // map below still count the hidden one: the unknown name is at 3 there.
    EXPECT_EQ(w.grid->VisibleColumns().size(), 3u);
    EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), "姓名");
    // The map holds -1 for the missing name: no field, not the data set's default fields.
    EXPECT_EQ(w.grid->DataLink().FieldIndex(3), -1);
    EXPECT_EQ(w.grid->Fields(3), nullptr);
    EXPECT_FALSE(w.grid->DataLink().DefaultFields());

    // Reopening keeps the customised columns and binds them to the new fields.
    w.q.Close();
    w.q.Open();
    EXPECT_EQ(cols.Count(), 4);
    EXPECT_EQ(cols[1]->Field(), w.q.FieldByName("ENAME"));

    // Drops the assigned caption, so the title shows the field name again.
    cols.RestoreDefaults();
    EXPECT_EQ(cols[1]->Title()->Caption(), "ENAME");
    cols.SetState(csDefault);
    EXPECT_EQ(cols.State(), csDefault);
    EXPECT_EQ(cols.Count(), 4); // the grid lays itself out from the fields again
}

TEST(DBGridColumns, StreamHoldsOnlyTheStoredValuesAndReadsBack)
{
    GridWindow w;
    TDBGridColumns& cols = w.grid->Columns();
    cols.RebuildColumns();
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    cols.SaveToStream(plain);
    const QJsonArray items = QJsonDocument::fromJson(plain.data()).object().value("Columns").toArray();
    ASSERT_EQ(items.size(), 4);
    // A column with nothing assigned is stored as its field name alone. Defaults written out here
    // would come back as assigned values and stop following the field and the grid.
    EXPECT_EQ(items[1].toObject(), QJsonObject({{"FieldName", "ENAME"}}));

    cols[1]->SetWidth(123);
    cols[1]->SetColor(0x00FFFF);
    cols[1]->SetAlignment(taCenter);
    cols[1]->SetReadOnly(true);
    cols[1]->Title()->SetCaption("姓名");
    cols[1]->SetVisible(false);
    QFont bold = w.grid->font();
    bold.setBold(true);
    cols[2]->Title()->SetFont(bold);
    const QString file = zqtest::TestDir() + "/columns.json";
    cols.SaveToFile(file);

    // Declared after the window and therefore destroyed before it, so this second grid is gone
    // before the query it shows.
    TzqDBGridV other;
    other.SetDataSet(&w.q);
    other.Columns().LoadFromFile(file);
    TDBGridColumns& read = other.Columns();
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read.State(), csCustomized);
    EXPECT_EQ(read[1]->FieldName(), "ENAME");
    EXPECT_EQ(read[1]->Field(), w.q.FieldByName("ENAME"));
    EXPECT_FALSE(read[1]->Visible());
    read[1]->SetVisible(true);
    EXPECT_EQ(read[1]->Width(), 123);
    EXPECT_EQ(read[1]->Color(), 0x00FFFF);
    EXPECT_EQ(read[1]->Alignment(), taCenter);
    EXPECT_TRUE(read[1]->ReadOnly());
    EXPECT_EQ(read[1]->Title()->Caption(), "姓名");
    EXPECT_TRUE(read[2]->Title()->Font().bold());
    // Nothing was assigned to EMPNO, and reading must not turn defaults into assigned values: the
    // mask stays 0.
    EXPECT_EQ(read[0]->AssignedValues(), 0u);

    QBuffer bad;
    bad.setData("{not json");
    bad.open(QIODevice::ReadOnly);
    // The text has to be parsed before the present columns are given up, since a failed load must
    // leave the four columns in place.
    EXPECT_THROW(read.LoadFromStream(bad), EInvalidGridOperation);
    EXPECT_EQ(read.Count(), 4);
}

// ------------------------------------------------------------------ field map and selection --

TEST(DBGridDataLink, FieldMapGrowsAndStopsAtItsLimit)
{
    GridWindow w;
    TGridDataLink& link = w.grid->DataLink();
    link.ClearMapping();
    link.SetSparseMap(true);
    // Odd places get a real field and even ones an unknown name, which the sparse map keeps as an
    // entry without a field. Nine entries are one more than the first capacity of 8, and index 9
    // is the first one past the end.
    for (int i = 0; i < 9; ++i)
        link.AddMapping(i % 2 ? "ENAME" : "NONE");
    EXPECT_EQ(link.FieldCount(), 9);
    EXPECT_EQ(link.MapCapacity(), 16); // 8, then twice that
    EXPECT_EQ(link.Fields(1), w.q.FieldByName("ENAME"));
    EXPECT_EQ(link.Fields(0), nullptr);
    EXPECT_EQ(link.Fields(9), nullptr);
    EXPECT_EQ(link.FieldIndex(-1), -1);

    // Without a sparse map a missing name is the data layer's error.
    link.SetSparseMap(false);
    EXPECT_THROW(link.AddMapping("NONE"), EDatabaseError);

    const int saved = TGridDataLink::MaxMapping;
    // The limit is a static member, lowered here so that the test need not add hundreds of
    // entries. The map holds nine after the refused name above, so the next entry is the tenth and
    // fits, and the one after it throws. The message names 256 whatever the limit is set to. The
    // old value must be put back, or later tests would run with 10.
    TGridDataLink::MaxMapping = 10;
    link.AddMapping("ENAME");
    try {
        link.AddMapping("ENAME");
        ADD_FAILURE() << "no limit";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.message(), "Grid requested to display more than 256 columns");
    }
    TGridDataLink::MaxMapping = saved;
    EXPECT_EQ(link.FieldCount(), 10);
}

TEST(DBGridBookmarks, KeptInDataSetOrderAndFoundWithTheirPlace)
{
    GridWindow w;
    TBookmarkList& sel = w.grid->SelectedRows();
    // Selected in the order 5, 2, 9, yet the list keeps them in data-set order. The binary
    // question "where does this one belong", answered by Find below, relies on that order.
    for (int r : {5, 2, 9}) {
        w.q.SetRecNo(r + 1);
        sel.SetCurrentRowSelected(true);
    }
    sel.SetCurrentRowSelected(true); // twice: still one entry
    EXPECT_EQ(w.selected(), QList<int>({2, 5, 9}));

    int index = -1;
    EXPECT_TRUE(sel.Find(w.q.BookmarkAt(5), index));
    EXPECT_EQ(index, 1);
    // Find also sets the index when it fails: record 7 belongs between 5 at index 1 and 9 at index
    // 2, so the answer is 2.
    EXPECT_FALSE(sel.Find(w.q.BookmarkAt(7), index));
    EXPECT_EQ(index, 2); // where it would go
    EXPECT_FALSE(sel.Find(w.q.BookmarkAt(0), index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(sel.IndexOf(w.q.BookmarkAt(9)), 2);

    w.q.SetRecNo(4);
    sel.SetCurrentRowSelected(false); // not selected: nothing changes
    EXPECT_EQ(sel.Count(), 3);
    w.q.SetRecNo(6);
    EXPECT_TRUE(sel.CurrentRowSelected());
    sel.SetCurrentRowSelected(false);
    EXPECT_EQ(w.selected(), QList<int>({2, 9}));

    // Refresh drops the records that are gone.
    w.q.SetRecNo(10);
    w.q.Delete();
    // Record 9 was selected and has just been deleted, so one of the two entries goes and the
    // result is true. The second call finds nothing to drop and returns false.
    EXPECT_TRUE(sel.Refresh());
    EXPECT_EQ(sel.Count(), 1);
    EXPECT_FALSE(sel.Refresh());

    // On a closed data set the question about the current row throws, while the count can still be
    // read and is 0.
    w.q.Close();
    try {
        (void)sel.CurrentRowSelected();
        ADD_FAILURE() << "no error on a closed data set";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.message(), "Cannot perform this operation on a closed dataset");
    }
    EXPECT_EQ(sel.Count(), 0);
}

// ------------------------------------------------------------------------------------- keys --

TEST(DBGridKeys, KeysMoveAsTheirTableSays)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int rec, col;
    };
    const Qt::KeyboardModifiers none;
    // Each case starts in a new window at record 0, column 0, and names the record and data column
    // it must end on. Tab and Shift+Tab wrap between records: from column 3 Tab goes to column 0
    // of the next one, and from record 1, column 0, Shift+Tab goes back to record 0, column 3.
    const std::vector<Case> cases = {
        {"Down", {{Qt::Key_Down, none}}, 1, 0},
        {"Down Down Up", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Up, none}}, 1, 0},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, 9, 0},
        {"Ctrl+End Ctrl+Home", {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, Qt::ControlModifier}}, 0, 0},
        {"End", {{Qt::Key_End, none}}, 0, 3},
        {"End Home", {{Qt::Key_End, none}, {Qt::Key_Home, none}}, 0, 0},
        {"Right Right Left", {{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Left, none}}, 0, 1},
        {"Ctrl+Right", {{Qt::Key_Right, Qt::ControlModifier}}, 0, 3},
        {"Enter", {{Qt::Key_Return, none}}, 0, 1},
        {"Tab past the last column", {{Qt::Key_End, none}, {Qt::Key_Tab, none}}, 1, 0},
        {"Shift+Tab before the first", {{Qt::Key_Down, none}, {Qt::Key_Tab, Qt::ShiftModifier}}, 0, 3},
        {"PgDn PgUp", {{Qt::Key_PageDown, none}, {Qt::Key_PageUp, none}}, 0, 0},
        {"Up on the first", {{Qt::Key_Up, none}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWindow w;
        for (const auto& [key, mods] : c.keys)
            w.key(key, mods);
        EXPECT_EQ(w.rec(), c.rec);
        EXPECT_EQ(w.dataCol(), c.col);
        // Moving about changes no data, so no statement may reach the server.
        EXPECT_TRUE(w.statements().isEmpty()) << w.statements().join("\n").toStdString();
    }

    GridWindow w;
    w.key(Qt::Key_PageDown);
    // A page is as many records as there are visible rows, stopped at the last record, index 9.
    EXPECT_EQ(w.rec(), std::min(9, w.grid->VisibleRowCount()));
    // Ctrl+Up and Ctrl+Down stay on the records on screen.
    w.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.rec(), w.grid->rowAt(0));
}

TEST(DBGridKeys, CtrlEndShowsTheFetchedRowsOnceAtTheEnd)
{
    // While a brief fetch to the last record waits (here: a turn of the event loop after it), the
    // grid lays out no rows and paints none (the rows shown stay the same); they come in one
    // change, with the last record current. Brief however long the machine takes for it: one
    // that goes on is followed.
    const qint64 brief = TzqCustomDBGrid::SetHeldBriefMs(24 * 3600 * 1000);
    const auto restoreBrief = qScopeGuard([brief] { TzqCustomDBGrid::SetHeldBriefMs(brief); });
    GridWindow w(kEmp, empRows(2000));
    // The smaller rowset applies from the next open, hence the close and reopen. With 50 rows at a
    // time, most of the 2000 are still to be fetched when Ctrl+End is pressed.
    w.q.FetchOptions.RowsetSize = 50;
    w.q.Close();
    w.q.Open();
    QCoreApplication::processEvents();
    const int before = w.grid->model()->rowCount();
    zqtest::PaintCount painted;
    w.grid->viewport()->installEventFilter(&painted);
    int duringWait = -1, paintsDuringWait = -1;
    // The runner is called in place of a direct fetch and must call fetch itself. It handles
    // pending events first, so that paints the key caused are not counted, then fetches and lets
    // the event loop turn once more: a grid that laid out the new rows at that point would show a
    // higher row count or another paint.
    TzqCustomDBGrid::SetFetchRunner([&](TDataSet*, const std::function<void()>& fetch) {
        QCoreApplication::processEvents(); // what the key itself asked for
        const int paintsBefore = painted.count;
        fetch();
        QCoreApplication::processEvents();
        duringWait = w.grid->model()->rowCount();
        paintsDuringWait = painted.count - paintsBefore;
    });
    // The runner is static and holds references to locals of this test, so it must be removed
    // before they go out of scope.
    const auto restore = qScopeGuard([] { TzqCustomDBGrid::SetFetchRunner(nullptr); });
    w.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(duringWait, before);
    EXPECT_EQ(paintsDuringWait, 0);
    EXPECT_EQ(w.grid->model()->rowCount(), 2000);
    EXPECT_EQ(w.rec(), 1999);
}

TEST(DBGridKeys, EnterInTheLastColumnKeepsTheCellAndSelectsTheRecord)
{
    GridWindow w;
    w.key(Qt::Key_End);
    w.key(Qt::Key_Down);
    // Elsewhere Enter goes one column to the right. In the last column there is none, so the cell
    // stays and the record becomes selected.
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.rec(), 1);
    EXPECT_EQ(w.dataCol(), 3);
    EXPECT_EQ(w.selected(), QList<int>({1}));
    EXPECT_EQ(w.grid->ColStart(), 3);
    EXPECT_EQ(w.grid->ColEnd(), 3);
}

TEST(DBGridKeys, DownAndTheWheelAppendOnTheLastRecord)
{
    GridWindow w(kEmp, empRows(3));
    w.key(Qt::Key_End, Qt::ControlModifier);
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.q.State(), dsInsert);
    EXPECT_EQ(w.q.RecordCount(), 4);
    EXPECT_EQ(w.rec(), 3);
    // A record without typed values is not posted, so Down cannot go past it to a second new one.
    w.key(Qt::Key_Down); // an untouched new record at the end: nothing more
    EXPECT_EQ(w.q.RecordCount(), 4);
    w.key(Qt::Key_Up); // and leaving it upwards gives it up
    EXPECT_EQ(w.q.State(), dsBrowse);
    EXPECT_EQ(w.q.RecordCount(), 3);

    // The wheel steps as Down: typed values are posted and a record appended after them.
    QWheelEvent down(QPointF(20, 20), w.grid->mapToGlobal(QPointF(20, 20)), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // One wheel step down, sent straight to the viewport. On the last of three records it appends,
    // as Down does.
    QApplication::sendEvent(w.grid->viewport(), &down);
    EXPECT_EQ(w.q.State(), dsInsert);
    w.type("44");
    w.key(Qt::Key_Tab);
    w.type("NEW");
    // This step leaves a record with typed values, so it is posted first and a new one follows:
    // three records, the posted one and the empty one make five. The statement names the two
    // columns that were filled and leaves NOTE and HIREDATE out.
    QApplication::sendEvent(w.grid->viewport(), &down);
    EXPECT_EQ(w.statements().join("\n"), "INSERT INTO EMP (\"EMPNO\", \"ENAME\") VALUES (:N1, :N2)");
    EXPECT_EQ(w.server.LastCall().binds.value("N2").toString(), "NEW");
    EXPECT_EQ(w.q.State(), dsInsert);
    EXPECT_EQ(w.q.RecordCount(), 5);

    // A read-only grid appends nothing.
    w.key(Qt::Key_Escape);
    w.grid->SetReadOnly(true);
    w.key(Qt::Key_End, Qt::ControlModifier);
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.q.State(), dsBrowse);
}

TEST(DBGridKeys, InsertAndEscape)
{
    GridWindow w;
    w.key(Qt::Key_Down);
    // Insert puts the new record at the current place, so the record index stays 1 while the count
    // goes from 10 to 11. Down at the end appends instead.
    w.key(Qt::Key_Insert);
    EXPECT_EQ(w.q.State(), dsInsert);
    EXPECT_EQ(w.rec(), 1);
    EXPECT_EQ(w.q.RecordCount(), 11);
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.q.State(), dsBrowse);
    EXPECT_EQ(w.q.RecordCount(), 10);

    // Esc first forgets the typed text, then cancels the edit.
    w.key(Qt::Key_Right);
    w.type("X");
    EXPECT_EQ(w.editorText(), "X");
    EXPECT_EQ(w.q.State(), dsEdit);
    w.key(Qt::Key_Escape);
    // The text returns to that of record 1, but the data set is still in edit state until the
    // second Esc.
    EXPECT_EQ(w.editorText(), "E2");
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.q.State(), dsBrowse);
    EXPECT_TRUE(w.statements().isEmpty());

    // Leaving the grid gives up an untouched new record and posts a typed value.
    w.key(Qt::Key_Insert);
    w.after->setFocus();
    EXPECT_EQ(w.q.State(), dsBrowse);
    EXPECT_EQ(w.q.RecordCount(), 10);
    w.grid->setFocus();
    w.type("Y");
    w.after->setFocus();
    EXPECT_EQ(w.q.FieldByName("ENAME")->AsString(), "Y");
    EXPECT_EQ(w.q.State(), dsEdit); // written to the field; posted when the record is left
}

// ---------------------------------------------------------------------------------- gestures --

TEST(DBGridGestures, ClicksAndShiftKeysSetTheBlockAndTheSelectedRecords)
{
    GridWindow w;
    w.click(1, 2); // a data cell: no record, the block is that column
    EXPECT_EQ(w.rec(), 2);
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_EQ(w.grid->ColStart(), 1);
    EXPECT_EQ(w.grid->ColEnd(), 1);
    // The flag tells the copy whether to take whole records or the block of columns. A click on a
    // cell clears it, one on the indicator sets it.
    EXPECT_FALSE(TzqDBGridV::CopyWholeRows);

    w.click(-1, 3); // the indicator: the whole record
    EXPECT_EQ(w.rec(), 3);
    EXPECT_EQ(w.selected(), QList<int>({3}));
    EXPECT_TRUE(TzqDBGridV::CopyWholeRows);

    w.click(-1, 5, Qt::ShiftModifier); // the rows between
    EXPECT_EQ(w.selected(), QList<int>({3, 4, 5}));
    EXPECT_EQ(w.rec(), 5);
    w.click(-1, 2, Qt::ShiftModifier); // upwards: from the current one
    EXPECT_EQ(w.selected(), QList<int>({2, 3, 4, 5}));
    EXPECT_EQ(w.rec(), 2);
    // A Shift click takes the records from the current one to the clicked one and replaces the
    // earlier range; no fixed starting record is kept. Here 2 to 5 gives four records, and the
    // next click, from 5 to 4, leaves two.
    w.click(-1, 5, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QList<int>({2, 3, 4, 5}));
    w.click(-1, 4, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QList<int>({4, 5}));
    // Starts again with records 3 to 5, so that taking 4 out leaves a gap in the selection.
    w.click(-1, 3);
    w.click(-1, 5, Qt::ShiftModifier);

    w.click(-1, 4, Qt::ControlModifier); // Ctrl on the indicator toggles
    EXPECT_EQ(w.selected(), QList<int>({3, 5}));

    w.click(2, 8, Qt::ControlModifier); // Ctrl on a cell adds the record as a whole record
    EXPECT_EQ(w.selected(), QList<int>({3, 5, 8}));
    EXPECT_TRUE(TzqDBGridV::CopyWholeRows);

    // A right-button press on the indicator keeps the selection.
    QHeaderView* h = w.grid->verticalHeader();
    QTest::mouseClick(h->viewport(), Qt::RightButton, {}, QPoint(3, h->sectionViewportPosition(1) + 3));
    EXPECT_EQ(w.selected(), QList<int>({3, 5, 8}));

    w.click(0, 1); // a plain click clears
    // The plain click made record 1, column 0 the start, so this one spans records 1 to 3 and
    // columns 0 to 2. It is a block of cells, hence no whole-row copy.
    w.click(2, 3, Qt::ShiftModifier); // Shift+click spans rows and the block
    EXPECT_EQ(w.selected(), QList<int>({1, 2, 3}));
    EXPECT_EQ(w.grid->ColStart(), 0);
    EXPECT_EQ(w.grid->ColEnd(), 2);
    EXPECT_FALSE(TzqDBGridV::CopyWholeRows);

    // Keys: Right selects the current record and moves the block, Shift+Right stretches it,
    // Shift+Down and Shift+Up extend and shrink the records, a plain Down clears them.
    w.click(0, 0);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.selected(), QList<int>({0}));
    EXPECT_EQ(w.grid->ColStart(), 1);
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.grid->ColStart(), 1);
    EXPECT_EQ(w.grid->ColEnd(), 2);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QList<int>({0, 1, 2}));
    // Record 2 was the last one added; stepping back from it with Shift takes it out again and
    // makes 1 current.
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QList<int>({0, 1}));
    EXPECT_EQ(w.rec(), 1);
    w.key(Qt::Key_Down);
    EXPECT_TRUE(w.selected().isEmpty());

    // Select-all: every record, the block over every column.
    w.grid->selectAll();
    EXPECT_EQ(w.grid->SelectedRows().Count(), 10);
    // Which end of the block comes first is left open, so the test compares the smaller and the
    // larger end.
    EXPECT_EQ(std::min(w.grid->ColStart(), w.grid->ColEnd()), 0);
    EXPECT_EQ(std::max(w.grid->ColStart(), w.grid->ColEnd()), 3);

    // Leaving multi-select clears the selection.
    w.grid->SetOptions(w.grid->Options() & ~dgMultiSelect);
    EXPECT_EQ(w.grid->SelectedRows().Count(), 0);
}

TEST(DBGridGestures, TitleClickCellClickAndColumnDrag)
{
    GridWindow w;
    QStringList events;
    w.grid->OnTitleClick = [&](TColumn* c) { events << "title " + c->FieldName(); };
    w.grid->OnCellClick = [&](TColumn* c) { events << "cell " + c->FieldName(); };
    w.grid->OnColumnMoved = [&](int from, int to) { events << QString("moved %1 %2").arg(from).arg(to); };
    QHeaderView* h = w.grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    w.click(1, 0);
    h->moveSection(0, 2); // as a drag of the first title onto the third does
    // The title event comes from the header, the cell event from the viewport. Moving section 0 to
    // place 2 is reported once, with the old and the new place.
    EXPECT_EQ(events, QStringList({"title NOTE", "cell ENAME", "moved 0 2"}));
    ASSERT_EQ(w.grid->Columns().Count(), 4);
    EXPECT_EQ(w.grid->Columns()[2]->FieldName(), "EMPNO");
    EXPECT_EQ(w.grid->Columns()[0]->FieldName(), "ENAME");
    // The move reorders the column collection to ENAME, NOTE, EMPNO, HIREDATE, and the header's
    // own order is back to the natural one. If the header kept its moved order as well, the shift
    // would be applied twice.
    EXPECT_EQ(h->visualIndex(0), 0); // the header shows the columns in their new order
    EXPECT_EQ(w.grid->model()->headerData(2, Qt::Horizontal).toString(), "EMPNO");

    // SelectedField moves to the field's column; a right click shows the column's menu.
    w.grid->SetSelectedField(w.q.FieldByName("HIREDATE"));
    EXPECT_EQ(w.grid->SelectedIndex(), 3);
    QMenu menu;
    menu.addAction("x");
    // Done before the menu is attached, so that the menu is set on a column of the customised
    // layout.
    w.grid->Columns().RebuildColumns();
    w.grid->Columns()[1]->SetPopupMenu(&menu);
    const QRect r = w.grid->visualRect(w.grid->model()->index(2, 1));
    QTest::mouseClick(w.grid->viewport(), Qt::RightButton, {}, r.center());
    // The click has returned while the menu is open, so the grid must show it without waiting for
    // a choice.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// -------------------------------------------------------------------------------------- copy --

TEST(DBGridCopy, TextsFollowTheClipboardFormat)
{
    const QString columns = "EMPNO NUMBER(4), ENAME VARCHAR2(10), NOTE VARCHAR2(20), DOC CLOB";
    const std::vector<QVariantList> rows = {
        {1, "A", "x", "clob text"},
        {2, "B\tC", "say \"hi\"", QVariant()},
        {3, "a\r\nb", QVariant(), "y"},
        {4, "c\rd", "e\nf", QVariant()},
    };
    struct Case {
        const char* name;
        std::function<void(GridWindow&)> select;
        QString text;
    };
    // Values are parted by TABs. One with a TAB, a quote or a line break is quoted, its inner
    // quotes are doubled and its CR LF or lone CR becomes LF: say "hi" turns into "say ""hi""" and
    // c, CR, d into a quoted c, LF, d. Several records end with CR LF each, a single one has no
    // line end. A CLOB column stays empty among records, while with no record selected the cell's
    // value is copied raw, CLOB text included.
    const std::vector<Case> cases = {
        {"one whole record, no line end", [](GridWindow& w) { w.click(-1, 0); }, "1\tA\tx\t"},
        {"records in data-set order",
         [](GridWindow& w) {
             w.click(-1, 2);
             w.click(-1, 0, Qt::ControlModifier);
             w.click(-1, 1, Qt::ControlModifier);
         },
         "1\tA\tx\t\r\n2\t\"B\tC\"\t\"say \"\"hi\"\"\"\t\r\n3\t\"a\nb\"\t\t\r\n"},
        {"the block of two columns",
         [](GridWindow& w) {
             w.click(2, 2);
             w.click(1, 3, Qt::ShiftModifier);
         },
         "\"a\nb\"\t\r\n\"c\nd\"\t\"e\nf\"\r\n"},
        {"no record: the cell's raw value", [](GridWindow& w) { w.click(1, 1); }, "B\tC"},
        {"no record: NULL is empty", [](GridWindow& w) { w.click(2, 2); }, ""},
        {"no record: a CLOB's text", [](GridWindow& w) { w.click(3, 0); }, "clob text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWindow w(columns, rows);
        c.select(w);
        const int rec = w.rec();
        QGuiApplication::clipboard()->setText("before");
        w.grid->CopyToClipboard(); // the Edit menu's Copy
        // The menu's copy writes an empty text for an empty cell, whereas Ctrl+C in the editor,
        // checked below, finds no selected text there and leaves "before" in place.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.text.toStdString());
        QGuiApplication::clipboard()->setText("before");
        w.key(Qt::Key_C, Qt::ControlModifier); // in the cell editor: the block, or its own selection
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  (c.text.isEmpty() ? QString("before") : c.text).toStdString());
        EXPECT_EQ(w.rec(), rec); // the position is restored
    }
}

TEST(DBGridCopy, TheEditorForwardsCopyWhenRecordsAreSelected)
{
    GridWindow w;
    w.click(-1, 1);
    w.click(-1, 2, Qt::ShiftModifier);
    // The key goes to the editor, whose own copy would take the text of one cell. With records
    // selected it must pass the key on to the grid.
    ASSERT_EQ(w.focus(), w.grid->InplaceEditor());
    w.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("2\tE2\t\t2020/01/02 08:30:00\r\n3\tE3"));
    EXPECT_EQ(w.rec(), 2);
}

TEST(DBGridCopy, AFailedPostLeavesPositionAndControlsAsTheyWere)
{
    GridWindow w;
    // The window already has a rule that lets UPDATE EMP succeed, and the test relies on this
    // later one being taken instead.
    w.server.OnMatch("^UPDATE EMP").Fails(1, "unique constraint (SCOTT.PK_EMP) violated");
    w.click(-1, 3);
    w.click(1, 0, Qt::ControlModifier); // record 0 joins the selection and is current
    w.type("Z");
    ASSERT_EQ(w.q.State(), dsEdit);
    QGuiApplication::clipboard()->setText("before");
    // Copying records first posts the pending edit, so the refused UPDATE comes out as an
    // exception before the clipboard is written. On that path the controls must be enabled again
    // and the record must still be current and in edit, with the typed "Z" kept.
    EXPECT_THROW(w.grid->CopyToClipboard(), EOCINativeException);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_FALSE(w.q.ControlsDisabled());
    EXPECT_EQ(w.rec(), 0);
    EXPECT_EQ(w.q.State(), dsEdit);
    EXPECT_EQ(w.q.FieldByName("ENAME")->AsString(), "Z");
}

// ------------------------------------------------------------------------------ delete prompt --

TEST(DBGridDelete, CtrlDeleteAsksAndDeletesTheCurrentOrTheSelectedRecords)
{
    {
        GridWindow w;
        w.click(1, 4);
        DialogResponder r;
        // The answer is set before the key, because the question is asked and answered while the
        // key is being handled.
        r.Answer(IDCANCEL);
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(r.Asked(0).text, "Delete record?");
        EXPECT_EQ(r.Asked(0).defaultButton, IDCANCEL) << "Return keeps the record";
        EXPECT_EQ(w.q.RecordCount(), 10);
        r.Answer(IDOK);
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(w.q.RecordCount(), 9);
        // The record is found by its old values. NOTE is NULL and is tested with IS NULL, so there
        // is no :O3 and the numbering goes from O2 to O4. ROWNUM = 1 keeps the statement to one
        // row if others hold the same values.
        EXPECT_EQ(w.statements().join("\n").toStdString(),
                  "DELETE FROM EMP WHERE \"EMPNO\" = :O1 AND \"ENAME\" = :O2 AND \"NOTE\" IS NULL "
                  "AND \"HIREDATE\" = :O4 AND ROWNUM = 1");
        EXPECT_EQ(w.server.LastCall().binds.value("O1").toInt(), 5);
    }
    GridWindow w;
    w.click(-1, 2, Qt::ControlModifier);
    w.click(-1, 7, Qt::ControlModifier);
    // Ctrl on a cell makes record 4 current and selects it; Ctrl on its indicator then takes it
    // out of the selection again. The current record is now one that the delete must spare.
    w.click(1, 4, Qt::ControlModifier); // the current record elsewhere, itself unselected
    w.click(-1, 4, Qt::ControlModifier);
    ASSERT_EQ(w.selected(), QList<int>({2, 7}));
    DialogResponder r;
    r.Answer(IDOK);
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(r.Asked(0).text, "Delete all selected records?");
    EXPECT_EQ(w.q.RecordCount(), 8);
    EXPECT_EQ(w.statements().size(), 2);
    // The records go from the last to the first: EMPNO 8 at index 7 before EMPNO 3 at index 2.
    EXPECT_EQ(w.server.Calls()[w.server.Calls().size() - 2].binds.value("O1").toInt(), 8);
    EXPECT_EQ(w.server.LastCall().binds.value("O1").toInt(), 3);
    EXPECT_EQ(w.grid->SelectedRows().Count(), 0);

    // Without the confirmation option nothing is asked.
    w.grid->SetOptions(w.grid->Options() & ~dgConfirmDelete);
    // The selection is empty by now, so the current record alone is deleted and eight become
    // seven.
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.q.RecordCount(), 7);
}

// ------------------------------------------------------------------------------- auto-commit --

TEST(DBGridAutoCommit, FollowsUpdateToCommitAroundEachActionAndIsRestored)
{
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "UpdateToCommit on" : "UpdateToCommit off");
        GridWindow w;
        // Set after the window is built, since its constructor switches the option off.
        zqOption.UpdateToCommit = commit;
        w.key(Qt::Key_Right);
        w.type("KING");
        // Leaving the record posts the typed value. With the option on, the very next journal
        // entry must be COMMIT; with it off, it must be something else. In both cases auto-commit
        // is off afterwards, as the window had set it.
        w.key(Qt::Key_Down);
        const QStringList journal = w.server.Journal();
        const int update = int(journal.indexOf(QRegularExpression("^UPDATE EMP SET \"ENAME\" = :N2 WHERE .*")));
        ASSERT_GE(update, 0) << journal.join("\n").toStdString();
        EXPECT_EQ(journal.value(update + 1) == "COMMIT", commit) << journal.join("\n").toStdString();
        EXPECT_FALSE(w.db.AutoCommit());
        EXPECT_EQ(w.q.State(), dsBrowse);
        EXPECT_EQ(w.q.Fields(1)->TextAt(0), "KING");
    }
}

TEST(DBGridAutoCommit, ARefusedPostShowsTheErrorAndKeepsTheTypedValue)
{
    GridWindow w;
    zqOption.UpdateToCommit = true;
    w.server.OnMatch("^UPDATE EMP").Fails(12899, "value too large for column \"SCOTT\".\"EMP\".\"ENAME\"");
    w.key(Qt::Key_Right);
    w.type("TOOLONG");
    // Stands ready for the error box the next key brings up. The move must then be given up:
    // record 0 stays current, in edit state, with the refused text both in the field and in the
    // editor.
    DialogResponder r;
    r.Answer(IDOK);
    w.key(Qt::Key_Down);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-12899")) << r.Asked(0).text.toStdString();
    EXPECT_FALSE(w.db.AutoCommit());
    EXPECT_EQ(w.q.State(), dsEdit);
    EXPECT_EQ(w.rec(), 0);
    EXPECT_EQ(w.q.FieldByName("ENAME")->AsString(), "TOOLONG");
    EXPECT_EQ(w.editorText(), "TOOLONG");

    // A text the field cannot take stays in the editor.
    w.key(Qt::Key_Escape);
    // Two Esc keys leave the edit, the first for the typed text and the second for the changed
    // record. Left then reaches EMPNO, a number field that cannot take "12x", so this time the
    // refusal comes before a statement is sent.
    w.key(Qt::Key_Escape);
    w.key(Qt::Key_Left);
    w.type("12x");
    r.Answer(IDOK);
    w.key(Qt::Key_Down);
    EXPECT_TRUE(r.Asked(1).text.contains("12x"));
    EXPECT_EQ(w.editorText(), "12x");
    EXPECT_EQ(w.rec(), 0);
    EXPECT_FALSE(w.db.AutoCommit());
}

// ----------------------------------------------------------------------- edit texts and layout --

TEST(DBGridEditText, BlobMemoAndDateTimeCells)
{
    QByteArray picture;
    // 150 bytes, more than the 100 characters the cell shows, running through A to Z again and
    // again.
    for (int i = 0; i < 150; ++i)
        picture += char('A' + i % 26);
    GridWindow w("ID NUMBER(4), PIC LONG RAW, BODY LONG, NAME VARCHAR2(5), DOC CLOB",
                 {{1, picture, QString(5000, 'm'), "abc", "text"}, {2, QByteArray("AB"), "short", "x", QVariant()}});
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.editorText().size(), 400); // the first 100 characters, four digits each
    // Each character is written as four hex digits with the low byte first, so A, code 41, becomes
    // 4100. The two bytes "AB" of the next record give 41004200 in the same way.
    EXPECT_TRUE(w.editorText().startsWith("410042004300"));
    EXPECT_TRUE(w.grid->InplaceEditor()->isReadOnly());
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.editorText(), "41004200");
    w.key(Qt::Key_Up);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.editorText(), QString(5000, 'm')); // a memo shows its whole text, read-only
    EXPECT_TRUE(w.grid->InplaceEditor()->isReadOnly());
    w.key(Qt::Key_Right);
    EXPECT_FALSE(w.grid->InplaceEditor()->isReadOnly());
    EXPECT_EQ(w.grid->InplaceEditor()->maxLength(), 5); // the field's size
    w.key(Qt::Key_Right);
    EXPECT_TRUE(w.grid->InplaceEditor()->isReadOnly()); // CLOB
    // Walking through the cells with the editor open must not put the data set into edit state.
    EXPECT_EQ(w.q.State(), dsBrowse);
}

TEST(DBGridLayout, DateTimeWidthIndicatorAndEmptyDataSet)
{
    GridWindow w;
    EXPECT_EQ(w.grid->verticalHeader()->width(), 11);
    EXPECT_EQ(w.grid->IndicatorOffset(), 1);
    // Four data columns plus the indicator, which counts as a column here.
    EXPECT_EQ(w.grid->ColCount(), 5);
    const int rowHeight = w.grid->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(rowHeight, QFontMetrics(w.grid->font()).boundingRect("Wg").height() + 3 + 1);
    QFont big = w.grid->font();
    big.setPointSize(big.pointSize() * 2);
    w.grid->setFont(big);
    EXPECT_GT(w.grid->verticalHeader()->defaultSectionSize(), rowHeight);
    // The width asked for gives way to what the date and time formats need: 10 + 1 + 8 = 19
    // characters here, and 10 + 1 + 5 = 16 once the time has no seconds. The same 18 is asked for
    // both times.
    w.q.FieldByName("HIREDATE")->SetDisplayWidth(18);
    EXPECT_EQ(w.q.FieldByName("HIREDATE")->DisplayWidth(), 19); // "yyyy/MM/dd" " " "hh:nn:ss"
    zqOption.TimeDelphi = "hh:nn";
    w.q.FieldByName("HIREDATE")->SetDisplayWidth(18);
    EXPECT_EQ(w.q.FieldByName("HIREDATE")->DisplayWidth(), 16);

    w.grid->SetOptions(w.grid->Options() & ~(dgIndicator | dgTitles));
    EXPECT_EQ(w.grid->IndicatorOffset(), 0);
    EXPECT_EQ(w.grid->TitleOffset(), 0);
    EXPECT_FALSE(w.grid->verticalHeader()->isVisible());
    // Selecting whole rows excludes editing, so both editing options are taken out although one of
    // them was just asked for.
    w.grid->SetOptions(w.grid->Options() | dgRowSelect | dgEditing);
    EXPECT_FALSE(w.grid->Options() & (dgEditing | dgAlwaysShowEditor));

    GridWindow empty(kEmp, {});
    // An empty data set still shows one blank row to type into; RowCount adds the title row and
    // gives 2.
    EXPECT_EQ(empty.grid->model()->rowCount(), 1);
    EXPECT_EQ(empty.grid->RowCount(), 2);
    EXPECT_EQ(empty.grid->model()->data(empty.grid->model()->index(0, 1)).toString(), "");
    // Typing into it starts the first record.
    empty.type("71");
    EXPECT_EQ(empty.editorText(), "71");
    EXPECT_EQ(empty.q.State(), dsInsert);
    empty.key(Qt::Key_Tab);
    empty.type("NEW");
    // Down posts the first record, and the statement holds the two columns that were typed.
    empty.key(Qt::Key_Down);
    EXPECT_EQ(empty.statements().join("\n").toStdString(), "INSERT INTO EMP (\"EMPNO\", \"ENAME\") VALUES (:N1, :N2)");
    EXPECT_EQ(empty.q.Fields(0)->TextAt(0), "71");
}

// The texts the grid's cells show, as painted.
static QStringList PaintedTexts(QWidget* viewport)
{
    QStringList texts;
    for (const zqtest::DrawnText& t : zqtest::PaintedTexts(viewport))
        texts << t.text;
    return texts;
}

// Captions stand whole in the title row, underscores included, whatever the title font; a number
// wider than its cell never shows as part of itself without a mark.
TEST(DBGridLayout, TitlesStandWholeAndACutNumberIsMarked)
{
    GridWindow w("EMPLOYEE_ID NUMBER(6), DEPARTMENT_ID NUMBER(4), AMOUNT NUMBER",
                 {{100, 90, QVariant(qlonglong(12345678901234567))}});
    QHeaderView* titles = w.grid->horizontalHeader();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    for (int pointSize : {9, 14}) {
        QFont font = w.grid->font();
        font.setPointSize(pointSize);
        w.grid->SetFont(font);
        // The list is taken before the loop, as setting a title font rebuilds the layout while the
        // loop runs.
        const std::vector<TColumn*> columns = w.grid->VisibleColumns(); // a title font lays them out anew
        for (TColumn* c : columns)
            c->Title()->SetFont(font);
        const QFontMetrics fm(font);
        EXPECT_GE(titles->height() - 2 * margin, fm.height()) << pointSize << " pt: the line's descent stays in the row";
        EXPECT_GE(titles->height() - 2 * margin, fm.ascent() + fm.underlinePos() + fm.lineWidth()) << pointSize << " pt";
        // The room in each title is its section less the style's margin on both sides, and that
        // must hold the caption's full advance.
        for (int i = 0; i < 3; ++i) {
            const QString caption = w.grid->VisibleColumns()[size_t(i)]->Title()->Caption();
            EXPECT_GE(titles->sectionSize(i) - 2 * margin, fm.horizontalAdvance(caption))
                << pointSize << " pt: " << caption.toStdString();
        }
    }

    const QString number = "12345678901234567";
    const QFontMetrics fm(w.grid->font());
    w.grid->Columns()[2]->SetWidth(fm.horizontalAdvance(number) + 30);
    EXPECT_TRUE(PaintedTexts(w.grid->viewport()).contains(number)) << "whole where it fits";
    // Half the number, two digits, and 6 pixels, which is less room than a digit and the mark need
    // together in common fonts.
    for (int width : {fm.horizontalAdvance(number) / 2, fm.horizontalAdvance("0") * 2, 6}) {
        w.grid->Columns()[2]->SetWidth(width);
        QApplication::processEvents();
        const QStringList texts = PaintedTexts(w.grid->viewport());
        const auto shown = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith(QChar(0x2026)); });
        ASSERT_NE(shown, texts.end()) << width << ": " << texts.join(" | ").toStdString();
        // Without the ellipsis, what is left must be a beginning of the number, such as 123456. If
        // there is room for the mark alone, the rest is empty and passes as well.
        EXPECT_TRUE(number.startsWith(shown->chopped(1))) << shown->toStdString() << ": its start, cut at its end";
        // Rejects a painted tail such as 34567, which a right-aligned number would leave if it
        // were merely clipped on the left, and which would look like a whole value.
        for (const QString& t : texts)
            EXPECT_FALSE(t != number && number.endsWith(t) && t.size() > 1) << t.toStdString() << " reads as another number";
    }
}

TEST(DBGridLayout, DrawHooksSeeEveryShownCell)
{
    GridWindow w(kEmp, empRows(3));
    QSet<QString> seen;
    // Records which columns the hook is called for. A set is used because the hook runs once per
    // painted cell, so each column comes up for several records.
    w.grid->OnDrawColumnCell = [&](QPainter*, const QRect&, int col, TColumn* c, TGridDrawState) {
        seen << QString("%1:%2").arg(col).arg(c->FieldName());
    };
    int dataCells = 0;
    w.grid->OnDrawDataCell = [&](QPainter*, const QRect&, TField*, TGridDrawState) { ++dataCells; };
    w.grid->viewport()->repaint();
    EXPECT_EQ(seen, QSet<QString>({"0:EMPNO", "1:ENAME", "2:NOTE", "3:HIREDATE"}));
    // Three records of four columns make 12 cells. More calls are allowed, as a cell may be
    // painted again.
    EXPECT_GE(dataCells, 12);
    // Selected records paint highlighted inside the block, or whole with CopyWholeRows.
    QStringList highlighted;
    w.grid->OnDrawColumnCell = [&](QPainter*, const QRect& r, int col, TColumn*, TGridDrawState state) {
        if (state & gdSelected)
            highlighted << QString("%1,%2").arg(w.grid->rowAt(r.center().y())).arg(col);
    };
    w.click(1, 1);
    w.click(2, 2, Qt::ShiftModifier);
    // The clicks caused paints of their own with the block still growing, so those are dropped
    // before the paint that counts.
    highlighted.clear();
    w.grid->viewport()->repaint();
    highlighted.removeDuplicates();
    highlighted.sort();
    // Records 1 and 2 crossed with columns 1 and 2. With whole rows switched on below, the same
    // two records light up in all four columns, which makes 8.
    EXPECT_EQ(highlighted, QStringList({"1,1", "1,2", "2,1", "2,2"}));
    highlighted.clear();
    TzqDBGridV::CopyWholeRows = true;
    w.grid->viewport()->repaint();
    highlighted.removeDuplicates();
    EXPECT_EQ(highlighted.size(), 8);

    w.grid->Columns().RebuildColumns(); // customised: only the column hook
    dataCells = 0;
    w.grid->viewport()->repaint();
    EXPECT_EQ(dataCells, 0);
}

TEST(DBGridFetch, AFailedFetchIsShown)
{
    GridWindow w;
    // The rows are made as they are asked for, and the read breaks off after 150 of the 1000. The
    // first fetch of 100 succeeds, and the failure falls into the second one.
    w.server.On("SELECT * FROM BIG").Returns(zqtest::ResultSet::Generated(
                                                 "ID NUMBER(9)", 1000,
                                                 [](qint64 r, zq::RowBuilder& out) { out.setInt(0, r); }))
        .FailsAfterRows(150, 1089, "immediate shutdown in progress");
    TADQuery big(&w.db);
    big.SetSQL("SELECT * FROM BIG");
    big.Open();
    w.grid->SetDataSet(&big);
    ASSERT_EQ(w.grid->model()->rowCount(), 100);
    DialogResponder r;
    r.Answer(IDOK);
    // Reaching the last row asks for more rows. The event loop then turns twice, which would give
    // another attempt the chance to run and bring up a second error box; one is expected.
    w.grid->scrollToBottom();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-01089"));
    // The rows read before the failure stay, and no further fetch is tried.
    EXPECT_TRUE(big.Active());
    EXPECT_TRUE(big.Incomplete());
    EXPECT_EQ(w.grid->model()->rowCount(), 150);

    // Ctrl+End fetches the rest at once; a failure there keeps the rows read as well.
    big.Close();
    big.Open();
    ASSERT_EQ(w.grid->model()->rowCount(), 100);
    r.Answer(IDOK);
    w.grid->setFocus();
    w.key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-01089"));
    EXPECT_TRUE(big.Active());
    EXPECT_EQ(w.grid->model()->rowCount(), 150);
    EXPECT_NE(w.grid->SelectedField(), nullptr);
    // The query is a local declared after the window and is destroyed before it, so the grid has
    // to let go of it here.
    w.grid->SetDataSet(nullptr);
}

// ------------------------------------------------------------------------------------- paste --

TEST(DBGridPaste, ParserReadsLinesValuesAndQuotes)
{
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> lines;
        bool ended;
    };
    // A quote counts as an opening one just at the start of a value; inside a quoted value a
    // doubled quote stands for one, and TABs and line ends are plain text. Text between the
    // closing quote and the next TAB is dropped. CR LF and LF end a line, a lone CR does not. A
    // line end at the close of the text adds no line, but an empty line in between gives a line
    // with one empty value. A quote left open takes the rest of the text, and ended is false.
    const std::vector<Case> cases = {
        {"two lines", "1\tA\r\n2\tB", {{"1", "A"}, {"2", "B"}}, true},
        {"LF line ends", "1\tA\n2\tB\n", {{"1", "A"}, {"2", "B"}}, true},
        {"one word", "x", {{"x"}}, true},
        {"quoted TAB", "\"x\ty\"\tz", {{"x\ty", "z"}}, true},
        {"quote inside an unquoted value", "a\"b\tc", {{"a\"b", "c"}}, true},
        {"doubled quote before a TAB", "\"a\"\"b\tc\"\r\n", {{"a\"b\tc"}}, true},
        {"quoted line end", "\"a\nb\"\tc\r\nd", {{"a\nb", "c"}, {"d"}}, true},
        {"text after the closing quote", "\"q\"junk\tz", {{"q", "z"}}, true},
        {"open quote", "1\t\"open\tvalue\r\nmore", {{"1", "open\tvalue\r\nmore"}}, false},
        {"ragged lines", "1\t2\t3\n4\n", {{"1", "2", "3"}, {"4"}}, true},
        {"empty line", "a\n\nb", {{"a"}, {""}, {"b"}}, true},
        {"lone CR", "a\rb\tc", {{"a\rb", "c"}}, true},
        {"NUL", QString("a") + QChar(0) + "b\tc", {{QString("a") + QChar(0) + "b", "c"}}, true},
        {"empty last value", "a\tb\t\r\n", {{"a", "b", ""}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a parser that does not set it fails the
        // test.
        bool ended = !c.ended;
        EXPECT_EQ(ParseGridPaste(c.text, &ended), c.lines);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(DBGridPaste, CopiedRecordsPasteBackUnchanged)
{
    const QString columns = "ID NUMBER(4), T1 VARCHAR2(20), T2 VARCHAR2(20), D DATE";
    const std::vector<QVariantList> rows = {
        {1, "tab\there", "crlf\r\nline", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))},
        {2, "lf\nline", "say \"hi\"", QVariant()},
        {3, "  blanks  ", "", QDateTime(QDate(2022, 1, 1), QTime(0, 0))},
        {4, QVariant(), "a\"b\tc", QVariant()},
        {5, "\"quoted\"", "x", QVariant()},
    };
    GridWindow from(columns, rows);
    from.grid->selectAll();
    // The clipboard carries the records from here on, so the second window can be built with its
    // own server and still receive them.
    from.grid->CopyToClipboard();

    GridWindow to(columns, {});
    to.server.On("SELECT * FROM T2").Returns(columns);
    TADQuery target(&to.db);
    target.SetSQL("SELECT * FROM T2");
    target.Open();
    to.grid->SetDataSet(&target);
    to.grid->setFocus();
    to.key(Qt::Key_V, Qt::ControlModifier);
    // Five pasted records and the new empty one that follows them, which is still in insert state
    // and has sent no statement.
    ASSERT_EQ(target.RecordCount(), 6) << QGuiApplication::clipboard()->text().toStdString() << "\n"
                                        << to.statements().join("\n").toStdString();
    EXPECT_EQ(target.State(), dsInsert);
    EXPECT_EQ(to.statements().filter(QRegularExpression("^INSERT INTO T2")).size(), 5);
    for (int r = 0; r < 5; ++r)
        for (int f = 0; f < 4; ++f) {
            QString expected = from.q.Fields(f)->TextAt(r);
            // A CR LF inside a value is copied as LF, so that is the one difference a copy and
            // paste may leave.
            expected.replace("\r\n", "\n");
            EXPECT_EQ(target.Fields(f)->TextAt(r).toStdString(), expected.toStdString()) << r << "," << f;
        }
    // The target query goes out of scope before the window whose grid shows it, so it is taken off
    // the grid first.
    to.grid->SetDataSet(nullptr);
}

TEST(DBGridPaste, RecordsAreInsertedAndCommittedByUpdateToCommit)
{
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "UpdateToCommit on" : "UpdateToCommit off");
        GridWindow w(kEmp, empRows(2));
        zqOption.UpdateToCommit = commit;
        w.key(Qt::Key_End, Qt::ControlModifier);
        // The lines have three, four and five values for a grid of four columns. Missing values
        // leave their fields empty, the fifth one has no column to go to, and the quoted value
        // carries a line break that must not start a new record.
        QGuiApplication::clipboard()->setText("31\tX\tfirst\r\n32\tY\t\"two\nlines\"\t2024/05/06\r\n33\tZ\tthird\t\textra");
        w.key(Qt::Key_V, Qt::ControlModifier);
        QStringList inserts;
        for (const QString& s : w.server.Journal())
            if (s.startsWith("INSERT") || s == "COMMIT")
                inserts << (s == "COMMIT" ? s : "INSERT");
        // With the option on, each record is committed by itself right after its insert, not all
        // three together at the end.
        EXPECT_EQ(inserts, commit ? QStringList({"INSERT", "COMMIT", "INSERT", "COMMIT", "INSERT", "COMMIT"})
                                  : QStringList({"INSERT", "INSERT", "INSERT"}));
        EXPECT_FALSE(w.db.AutoCommit());
        EXPECT_FALSE(w.q.ControlsDisabled());
        // In the order of the lines, from where the current record was.
        ASSERT_EQ(w.q.RecordCount(), 6);
        EXPECT_EQ(w.q.Fields(0)->TextAt(1), "31");
        EXPECT_EQ(w.q.Fields(2)->TextAt(2), "two\nlines");
        EXPECT_EQ(w.q.Fields(3)->TextAt(2), "2024/05/06");
        EXPECT_EQ(w.q.Fields(1)->TextAt(3), "Z");
        EXPECT_EQ(w.q.Fields(1)->TextAt(5), "E2");
        EXPECT_EQ(w.q.State(), dsInsert);
        EXPECT_EQ(w.rec(), 4);
        w.key(Qt::Key_Up); // the untouched last record is given up
        EXPECT_EQ(w.q.RecordCount(), 5);
    }
}

TEST(DBGridPaste, ARefusedValueStopsThePasteAndKeepsWhatCameBefore)
{
    GridWindow w(kEmp, empRows(2));
    zqOption.UpdateToCommit = true;
    w.key(Qt::Key_End, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("41\tA\r\n4x\tB\r\n43\tC\r\n");
    DialogResponder r;
    r.Answer(IDOK);
    w.key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("4x"));
    // The first line is posted, the second fails on "4x", and the third is not tried: one INSERT,
    // one error box. The refused record stays open in insert state, which makes four with the two
    // that were there.
    EXPECT_EQ(w.statements().filter(QRegularExpression("^INSERT")).size(), 1);
    EXPECT_EQ(w.q.State(), dsInsert);
    EXPECT_EQ(w.q.RecordCount(), 4);
    EXPECT_FALSE(w.q.ControlsDisabled());
    EXPECT_FALSE(w.db.AutoCommit());
}

TEST(DBGridPaste, AWordGoesIntoTheEditorAndAReadOnlyGridTakesNothing)
{
    GridWindow w;
    w.key(Qt::Key_Right);
    // A text with neither a TAB nor a line end is no record, so it is typed into the cell. Down
    // then posts it like typed text, and no record is added.
    QGuiApplication::clipboard()->setText("WORD");
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.editorText(), "WORD");
    EXPECT_EQ(w.q.RecordCount(), 10);
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.q.Fields(1)->TextAt(0), "WORD");

    w.grid->SetReadOnly(true);
    // This text ends a line and would be pasted as a record, so an unchanged count shows that the
    // read-only state stopped it.
    QGuiApplication::clipboard()->setText("1\tA\r\n");
    w.grid->PasteFromClipboard();
    EXPECT_EQ(w.q.RecordCount(), 10);
    EXPECT_EQ(w.q.State(), dsBrowse);
}

TEST(DBGridPaste, ClearDeletesTheSelectedRecordsWithoutAQuestion)
{
    GridWindow w;
    w.click(-1, 1);
    w.click(-1, 3, Qt::ControlModifier);
    w.grid->ClearSelected(); // the Edit menu's Delete
    EXPECT_EQ(w.q.RecordCount(), 8);
    EXPECT_EQ(w.statements().size(), 2);
    EXPECT_EQ(w.grid->SelectedRows().Count(), 0);
    EXPECT_FALSE(w.db.AutoCommit());

    // Without selected records it deletes the editor's selection.
    w.click(1, 0);
    w.grid->ClearSelected();
    EXPECT_EQ(w.editorText(), "");
    EXPECT_EQ(w.q.RecordCount(), 8);
}

TEST(DBGridEditor, ArrowsLeaveTheEditorOnlyAtItsEdges)
{
    GridWindow w;
    w.key(Qt::Key_Right); // whole text selected: the next column
    EXPECT_EQ(w.dataCol(), 1);
    w.key(Qt::Key_F2);
    w.grid->InplaceEditor()->setCursorPosition(1); // "E|1": the caret moves
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.dataCol(), 1);
    EXPECT_EQ(w.grid->InplaceEditor()->cursorPosition(), 2);
    w.key(Qt::Key_Right); // at the end: the next column
    EXPECT_EQ(w.dataCol(), 2);
    w.key(Qt::Key_Left); // whole (empty) text: back
    EXPECT_EQ(w.dataCol(), 1);
    w.grid->InplaceEditor()->setSelection(0, 1); // half selected: the caret moves
    w.key(Qt::Key_Left);
    EXPECT_EQ(w.dataCol(), 1);
    w.key(Qt::Key_Left); // caret at the start
    EXPECT_EQ(w.dataCol(), 0);
    w.key(Qt::Key_Return); // Enter: the typed text goes with it
    EXPECT_EQ(w.dataCol(), 1);
    // One key event carries three characters and no key code, so the editor has to go by the
    // event's text.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, "汉字名");
    QApplication::sendEvent(w.focus(), &chinese);
    // Two of the three characters are selected, so Right stays in the cell. Enter below leaves it
    // from the same place and takes the text into the field.
    w.grid->InplaceEditor()->setSelection(0, 2);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.dataCol(), 1);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.dataCol(), 2);
    EXPECT_EQ(w.q.FieldByName("ENAME")->AsString(), "汉字名");
}

// A key typed into a cell that cannot be changed (a read-only column, a read-only field, in both
// grids, with the editor shown or not) is refused once: the read-only editor ignores it, and the
// grid it goes back to hands it on no more. The cell stays as it was.
TEST(DBGridEditor, AKeyACellCannotTakeIsRefusedOnce)
{
    for (const bool transposed : {false, true}) {
        // The flag is set on the grid's column in one round and on the data set's field in the
        // other; either alone must refuse the key.
        for (const bool column : {true, false}) {
            GridWindow w(kEmp, empRows(3), transposed);
            if (column)
                w.grid->Columns()[1]->SetReadOnly(true);
            else
                w.q.Fields(1)->SetReadOnly(true);
            w.grid->SetSelectedIndex(1);
            const char* what = column ? "column" : "field";
            // The first round types at the cell as it stands, the second after F2 has opened the
            // editor.
            for (const bool f2 : {false, true}) {
                if (f2)
                    w.key(Qt::Key_F2);
                w.type("x7");
                EXPECT_EQ(w.q.Fields(1)->AsString(), "E1") << what << transposed;
                EXPECT_EQ(w.dataCol(), 1) << what << transposed;
                EXPECT_EQ(w.q.State(), dsBrowse) << what << transposed;
            }
            // The next cell takes keys as before.
            w.grid->SetSelectedIndex(2);
            w.type("ok");
            EXPECT_EQ(w.editorText(), "ok") << what << transposed;
        }
    }
}

TEST(DBGridEditor, PickListAndEditButton)
{
    GridWindow w;
    TDBGridColumns& cols = w.grid->Columns();
    cols.RebuildColumns();
    // The last entry equals the text of the current cell, so the opened list starts on index 2,
    // and one Up reaches MANAGER.
    cols[1]->SetPickList({"CLERK", "MANAGER", "E1"});
    cols[1]->SetDropDownRows(2);
    cols[2]->SetButtonStyle(cbsEllipsis);
    int clicks = 0;
    w.grid->OnEditButtonClick = [&] { ++clicks; };

    w.key(Qt::Key_Right);
    TDBGridInplaceEdit* editor = w.grid->InplaceEditor();
    ASSERT_EQ(editor->EditStyle(), TDBGridInplaceEdit::esPickList);
    w.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->List() && editor->List()->isVisible());
    EXPECT_EQ(editor->List()->currentRow(), 2); // the entry the cell shows
    // Two rows are asked for and the list holds three entries, so its height is two rows plus the
    // frame on both sides.
    EXPECT_EQ(editor->List()->height(),
              2 * std::max(editor->List()->sizeHintForRow(0), editor->fontMetrics().height()) +
                  2 * editor->List()->frameWidth());
    QTest::keyClick(editor->List(), Qt::Key_Up);
    QTest::keyClick(editor->List(), Qt::Key_Return);
    EXPECT_FALSE(editor->List()->isVisible());
    // Choosing an entry writes it to the field at once and puts the record into edit state; it is
    // not posted yet.
    EXPECT_EQ(w.q.State(), dsEdit);
    EXPECT_EQ(w.q.FieldByName("ENAME")->AsString(), "MANAGER");
    EXPECT_EQ(w.editorText(), "MANAGER");

    w.key(Qt::Key_Right);
    ASSERT_EQ(editor->EditStyle(), TDBGridInplaceEdit::esEllipsis);
    // The button is an action of the line edit, so triggering the first action stands for a click
    // on it. The next column has no button style, and the editor, which is the same object, must
    // have dropped the action.
    editor->actions().first()->trigger();
    EXPECT_EQ(clicks, 1);
    w.key(Qt::Key_Right);
    EXPECT_EQ(editor->EditStyle(), TDBGridInplaceEdit::esSimple);
    EXPECT_TRUE(editor->actions().isEmpty());
}

// ---------------------------------------------------------------------------- transposed grid --

TEST(DBGridH, KeysStepRecordsLeftAndRightAndFieldsUpAndDown)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int rec, item;
    };
    const Qt::KeyboardModifiers none;
    // Records run across and fields down, so the second number of a result is the field row. Left
    // and Right change the record, Up, Down and End change the field, and Ctrl+End still goes to
    // the last record, 9. Tab wraps as in the normal grid, from the last field to the first one of
    // the next record.
    const std::vector<Case> cases = {
        {"Right", {{Qt::Key_Right, none}}, 1, 0},
        {"Right Right Left", {{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Left, none}}, 1, 0},
        {"Down", {{Qt::Key_Down, none}}, 0, 1},
        {"Down Down Up", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Up, none}}, 0, 1},
        {"Ctrl+Down", {{Qt::Key_Down, Qt::ControlModifier}}, 0, 3},
        {"Ctrl+Down Ctrl+Up", {{Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_Up, Qt::ControlModifier}}, 0, 0},
        {"Enter", {{Qt::Key_Return, none}}, 0, 1},
        {"End", {{Qt::Key_End, none}}, 0, 3},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, 9, 0},
        {"Tab past the last field", {{Qt::Key_End, none}, {Qt::Key_Tab, none}}, 1, 0},
        {"Ctrl+PgDn", {{Qt::Key_PageDown, Qt::ControlModifier}}, 0, 0},
        {"Up on the first field", {{Qt::Key_Up, none}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWindow w(kEmp, empRows(10), true);
        for (const auto& [key, mods] : c.keys)
            w.key(key, mods);
        EXPECT_EQ(w.rec(), c.rec);
        EXPECT_EQ(w.dataCol(), c.item);
    }

    GridWindow w(kEmp, empRows(10), true);
    w.key(Qt::Key_PageDown);
    EXPECT_EQ(w.rec(), std::min(9, w.grid->VisibleRowCount()));
    w.click(-1, 3);
    w.key(Qt::Key_PageDown, Qt::ControlModifier); // only clears the selection
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_EQ(w.rec(), 3);
    // Down with the whole text selected in the editor moves to the next field, Right to the next
    // record; the wheel scrolls without moving the record.
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.dataCol(), 1);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.rec(), 4);
    QWheelEvent down(QPointF(20, 20), w.grid->mapToGlobal(QPointF(20, 20)), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // The same wheel step moves to the next record or appends one in the normal grid; here the
    // current record must stay 4.
    QApplication::sendEvent(w.grid->viewport(), &down);
    EXPECT_EQ(w.rec(), 4);
}

TEST(DBGridH, TitleColumnAndOneWidthForEveryRecordColumn)
{
    GridWindow w(kEmp, empRows(10), true);
    auto* grid = static_cast<TzqDBGridH*>(w.grid);
    const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
    // Column 0 of the grid is the title column. It is at least 64 wide and otherwise as wide as
    // the longest caption needs, here HIREDATE, with the header margin on both sides and at most 8
    // pixels more.
    EXPECT_GE(grid->GetColWidth(0), 64);
    EXPECT_LE(grid->GetColWidth(0), std::max(64, QFontMetrics(grid->TitleFont()).horizontalAdvance("HIREDATE") + 2 * margin + 8));
    EXPECT_EQ(grid->verticalHeader()->model()->headerData(1, Qt::Vertical).toString(), "ENAME");
    w.q.FieldByName("NOTE")->SetDisplayLabel("一个相当长的备注字段的标题");
    EXPECT_GE(grid->GetColWidth(0) - 2 * margin, QFontMetrics(grid->TitleFont()).horizontalAdvance("一个相当长的备注字段的标题"))
        << "the caption whole";
    EXPECT_EQ(w.q.FieldByName("HIREDATE")->DisplayWidth(), 19); // field widths are not touched

    // Sizing one record column sets the width for the others too. GetColWidth counts the title
    // column as 0, so the first record column is 1 there and 0 in the header.
    grid->horizontalHeader()->resizeSection(2, 120);
    EXPECT_EQ(grid->DefaultColWidth(), 120);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(grid->GetColWidth(c), 120) << c;
    EXPECT_EQ(grid->InplaceEditor()->width(), grid->visualRect(grid->currentIndex()).width() - 2);
    EXPECT_GT(grid->InplaceEditor()->width(), 110); // the editor follows the new width

    // Dragging a field row moves the row item.
    QStringList moved;
    grid->OnRowMoved = [&](int from, int to) { moved << QString("%1 %2").arg(from).arg(to); };
    EXPECT_TRUE(grid->verticalHeader()->sectionsMovable());
    // EMPNO goes from place 0 to place 2 and ENAME moves up to the top. The row items themselves
    // are reordered, so the model's headings follow.
    grid->verticalHeader()->moveSection(0, 2);
    EXPECT_EQ(moved, QStringList({"0 2"}));
    EXPECT_EQ(grid->Rows()[2]->FieldName(), "EMPNO");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "ENAME");
}

TEST(DBGridH, NullEditTextAndCopyTexts)
{
    GridWindow blob("ID NUMBER(4), PIC LONG RAW", {{1, QVariant()}, {2, QByteArray("AB")}}, true);
    blob.key(Qt::Key_Down);
    // A NULL picture gives an empty text, not digits; the next record shows the hex form used in
    // the normal grid.
    EXPECT_EQ(blob.editorText(), "");
    blob.key(Qt::Key_Right);
    EXPECT_EQ(blob.editorText(), "41004200");

    GridWindow w(kEmp, empRows(10), true);
    auto* grid = static_cast<TzqDBGridH*>(w.grid);
    w.click(-1, 2);
    // Each grid class has a switch of its own, so a click in the transposed grid leaves that of
    // the normal one alone.
    EXPECT_TRUE(TzqDBGridH::CopyWholeCols);
    EXPECT_FALSE(TzqDBGridV::CopyWholeRows);
    w.click(-1, 4, Qt::ControlModifier);
    ASSERT_EQ(w.selected(), QList<int>({2, 4}));
    // The block is given with its ends the wrong way round, and the copy must take fields 1 to 2
    // all the same. With the whole-record switch off, each record is one line of those two fields:
    // "E3", a TAB and the empty NOTE.
    grid->SetRowStart(2);
    grid->SetRowEnd(1);
    TzqDBGridH::CopyWholeCols = false;
    grid->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "E3\t\r\nE5\t\r\n");

    // Shift+click on the indicator row takes the records between as whole records.
    w.click(-1, 6, Qt::ShiftModifier);
    // Record 4 is current after the Ctrl click, so the range runs from 4 to 6, and record 2,
    // selected before, drops out.
    EXPECT_EQ(w.selected(), QList<int>({4, 5, 6}));
    EXPECT_TRUE(TzqDBGridH::CopyWholeCols);
    grid->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "5\tE5\t\t2020/01/05 08:30:00\r\n6\tE6\t\t2020/01/06 08:30:00\r\n7\tE7\t\t2020/01/07 08:30:00\r\n");

    // A click on a data cell makes the block that field; Ctrl+click leaves its record unselected.
    w.click(1, 7);
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_EQ(grid->RowStart(), 1);
    // In the normal grid a Ctrl click on a cell adds its record to the selection. Here it leaves
    // the selection empty but still switches to copying whole records.
    w.click(2, 8, Qt::ControlModifier);
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_TRUE(TzqDBGridH::CopyWholeCols);
}

} // namespace
