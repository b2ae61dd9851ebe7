// The table editor's data page on the test server: the SELECT built from the conditions, bounds,
// free condition and sort; the row-limit warnings; the bind grid's two phases; the history; the
// clipboard copy without ROWID; clearing the conditions; the column choice; a cell typed and not
// posted asked about before the rows are read again.

#include "frames/editorfixture.h"
#include "tables/ftable.h"

#include "app/zqstsbar.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqrunner.h"
#include "frames/ffldlist.h"
#include "frames/rdatapage.h"
#include "platform/zqdb.h"
#include "frames/zqdatasql.h"
#include "support/gridkeys.h"
#include "support/gridpaint.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Records every SELECT the data page sends for table T, so a test tells from queries.size()
// whether an action read the rows, and from the last entry which conditions it carried. Opening
// the window already accounts for one entry, which is why a count of 1 later on means that nothing
// further ran.
class TableData : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary().User("SCOTT").Table("T", "ID NUMBER NOT NULL, NAME VARCHAR2(10), TS TIMESTAMP(6)");
        // The closing quote after T in the pattern keeps T2 from matching. Tables with their own
        // scripted reply, such as EMPLOYEES and T2, therefore leave queries and binds untouched.
        server.OnMatch("FROM \"SCOTT\"\\.\"T\"").Answers([this](const zqtest::Call& call) {
            queries << call.sql;
            binds << call.binds;
            zqtest::Reply reply;
            // The same two rows come back whatever the SELECT asks for, so conditions, sorts and
            // column choices can be judged only by the SQL text, not by the rows shown. ROWID
            // stands last, as in the page's own SELECT.
            reply.result = zqtest::ResultSet("ID NUMBER, NAME VARCHAR2(10), TS VARCHAR2(40), ROWID VARCHAR2(18)",
                                             {{1, "A", "2001-01-01", "AAA1"}, {2, "B", QVariant(), "AAA2"}});
            return reply;
        });
        EditorTest::SetUp();
    }
    // Sets page as a side effect and leaves it alone when the open fails, so callers check the
    // returned window before touching page. The pointer comes from that window: once the window
    // has closed, call this again before using page.
    TfrmTable* OpenData()
    {
        TfrmTable* t = Open<TfrmTable>(45, "SCOTT", "T", omData);
        if (t)
            page = t->fraDataPage;
        return t;
    }
    void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // Text typed into the first row's NAME, not posted.
    void TypeName(const QString& text)
    {
        TzqDBGridV* grid = page->fraData->grdData1;
        // Index 1 is NAME in the scripted reply, after ID at 0. The cell editor exists only once
        // editor mode is on, and the tests calling this turn on zqOption.UpdateMode before they
        // open the window.
        grid->SetSelectedIndex(1);
        grid->SetEditorMode(true);
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        QTest::keyClicks(grid->InplaceEditor(), text);
        // A failing ASSERT here returns from this helper only; the calling test goes on with its
        // next statement.
        ASSERT_TRUE(page->fraData->PendingEdit());
    }
    QStringList queries;
    // Filled in step with queries, so the same index in both lists belongs to the same statement.
    QList<QVariantMap> binds;
    TfraDataPage* page = nullptr;
};

// The SELECT without any condition. Tests append the expected WHERE text to it and mostly compare
// the whole string, so blanks and the quoting of names count.
const QString kAll = "SELECT \"ID\", \"NAME\", TO_CHAR(\"TS\") \"TS\", ROWID FROM \"SCOTT\".\"T\"";

TEST_F(TableData, ConditionsBoundsFreeConditionAndSort)
{
    // With quoting off, the cell texts go into the SQL exactly as typed, so the string values
    // below carry their own quotes.
    zqOption.WhereAutoQuote = false;
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabData);
    ASSERT_EQ(queries, QStringList({kAll})) << "opening on the data page shows the rows";
    EXPECT_TRUE(page->fraData->qryData->Active());
    // Row 0 holds the headings, hence mid(1); ID, NAME and TS are rows 1 to 3.
    EXPECT_EQ(page->grdWhere->Cols(0).mid(1), QStringList({"ID", "NAME", "TS"}));
    EXPECT_EQ(page->grdWhere->Header(), QStringList({"项目名", "＝(一致)", "＜＞(不一致)", "≦(下限值)", "≧(上限值)",
                                                     "LIKE(部分一致)", "排列顺序"}));
    EXPECT_EQ(page->lblRecord->text(), "表示件数");
    EXPECT_FALSE(page->fraData->qryData->Fields(3)->Visible()) << "the ROWID column is hidden";

    // SetCells takes the column first, then the row: (3, 2) is the lower bound of NAME. NAME gets
    // both bounds and becomes BETWEEN 'A' AND 'M', while TS has only the upper one and becomes TS
    // <= SYSDATE.
    page->grdWhere->SetCells(1, 1, "10");
    page->grdWhere->SetCells(2, 1, "20");
    page->grdWhere->SetCells(3, 2, "'A'");
    page->grdWhere->SetCells(4, 2, "'M'");
    page->grdWhere->SetCells(5, 2, "'B%'");
    page->grdWhere->SetCells(4, 3, "SYSDATE");
    // The sort cells hold a rank and an optional direction. NAME with rank 1 comes before ID with
    // rank 2, although ID is the earlier row, and the x for TS is no rank and is dropped.
    page->grdWhere->SetCells(6, 1, "2");
    page->grdWhere->SetCells(6, 2, "1 desc");
    page->grdWhere->SetCells(6, 3, "x");
    page->cmbWhere->setEditText("NAME IS NOT NULL");
    Enter(page->cmbWhere->lineEdit());
    ASSERT_EQ(queries.size(), 2);
    // The block of grid conditions ends in a blank of its own, which gives the two blanks before
    // the AND of the free condition. With no free condition that blank ends the statement, as in
    // the clipboard test.
    EXPECT_EQ(queries.last(), kAll + " WHERE ID = 10 AND ID <> 20 AND NAME LIKE 'B%' AND NAME BETWEEN 'A' AND 'M' AND "
                                     "TS <= SYSDATE  AND NAME IS NOT NULL ORDER BY NAME DESC,ID");
    EXPECT_EQ(page->grdWhere->Cols(6).mid(1), QStringList({"2", "1 DESC", ""})) << "renumbered";
    EXPECT_EQ(page->grdWhere->Row(), 1);
    EXPECT_EQ(page->grdWhere->Col(), 1);

    // With WhereAutoQuote the string and date values are quoted before the query.
    zqOption.WhereAutoQuote = true;
    page->grdWhere->SetCells(1, 2, "B");
    page->btnExec->trigger();
    // The LIKE cell still holds 'B%' with its typed quotes and must not be quoted a second time,
    // while the bare B gains them.
    EXPECT_TRUE(queries.last().contains("NAME = 'B' AND NAME LIKE 'B%'")) << queries.last().toStdString();
    // SYSDATE in a date cell now becomes a string literal instead of the function it was in the
    // first query.
    EXPECT_TRUE(queries.last().contains("TS <= 'SYSDATE'")) << queries.last().toStdString();
    EXPECT_EQ(page->grdWhere->Cells(1, 1), "10");

    // The free condition heads the history, in the box and in the object's file.
    page->cmbWhere->setEditText("ID > 0");
    Enter(page->cmbWhere->lineEdit());
    page->cmbWhere->setEditText("name is not null");
    Enter(page->cmbWhere->lineEdit());
    QStringList items;
    for (int i = 0; i < page->cmbWhere->count(); ++i)
        items << page->cmbWhere->itemText(i);
    // NAME IS NOT NULL was run earlier, yet there are two entries and not three: texts differing
    // only in case count as the same, and the latest spelling moves to the top.
    EXPECT_EQ(items, QStringList({"name is not null", "ID > 0"}));
    QStringList stored;
    LoadWhereHistory("SCOTT", "T", stored);
    EXPECT_EQ(stored, items);
    // A new window reads it.
    t->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Sending
    // the deferred deletes destroys the old window before the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(OpenData(), nullptr);
    EXPECT_EQ(page->cmbWhere->count(), 2);
}

// Long column names and tiny numbers on the data page, at the data options' default font: every
// title whole with its underscores, and a number cut for its column carries the mark.
TEST_F(TableData, TitlesStandWholeAndACutNumberIsMarked)
{
    server.Dictionary().User("SCOTT").Table("EMPLOYEES", "EMPLOYEE_ID NUMBER(6), COMMISSION_PCT NUMBER(2,2), RATE NUMBER");
    server.OnMatch("FROM \"SCOTT\"\\.\"EMPLOYEES\"")
        .Returns("EMPLOYEE_ID NUMBER(6), COMMISSION_PCT NUMBER(2,2), RATE NUMBER, ROWID VARCHAR2(18)",
                 {{100, ".4", ".00000000000001", "AAA1"}});
    TfrmTable* t = Open<TfrmTable>(45, "SCOTT", "EMPLOYEES", omData);
    ASSERT_NE(t, nullptr);
    TfraData* frame = t->fraDataPage->fraData;
    ASSERT_TRUE(frame->qryData->Active());
    TzqDBGridV* grid = frame->grdData1;
    // Lets pending layout and paint work finish before titles and cells are measured.
    QApplication::processEvents();
    EXPECT_EQ(zqtest::TitlesNotWhole(grid), QStringList());

    const QString number = CellPaintOf(frame->qryData->Fields(2), 0, false, false).text;
    // The server sends the number without a leading zero; the painted text has one.
    EXPECT_EQ(number, "0.00000000000001");
    const QFontMetrics fm = grid->viewport()->fontMetrics();
    // Both widths are too small for the 16 characters: half of their width, and room for about
    // four digits.
    for (int width : {fm.horizontalAdvance(number) / 2, fm.horizontalAdvance("0000")}) {
        grid->Columns()[2]->SetWidth(width);
        QApplication::processEvents();
        EXPECT_TRUE(zqtest::ShowsWholeOrMarked(grid, 0, 2, number)) << width;
    }
}

TEST_F(TableData, RowLimitWarningsAndLimit)
{
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    // The box takes digits only as typed; set texts are checked all the same.
    for (const char* bad : {"0", "1.5"}) {
        page->txtRecord->setText(bad);
        DialogResponder r;
        // The answer is queued before the trigger because the dialog opens and closes inside that
        // call.
        r.Answer(IDOK);
        page->btnExec->trigger();
        ASSERT_EQ(r.Count(), 1) << bad;
        EXPECT_EQ(r.Asked(0).text, "请输入1以上的整数设为表示件数。");
        // Masked, since the flags may hold other bits besides the icon.
        EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
    }
    EXPECT_EQ(queries.size(), 1) << "nothing ran";
    page->txtRecord->setText("5");
    Enter(page->txtRecord);
    ASSERT_EQ(queries.size(), 2);
    // Checks only that the plain SELECT is contained, because the row limit adds SQL around or
    // after it.
    EXPECT_TRUE(queries.last().contains(kAll)) << queries.last().toStdString();
    EXPECT_TRUE(queries.last().contains("ROWNUM <= 5")) << queries.last().toStdString();
}

TEST_F(TableData, ClipboardCopyHasNoRowIdAndResetsOnEveryPath)
{
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    page->grdWhere->SetCells(1, 1, "1");
    {
        DialogResponder r;
        r.Answer(IDOK);
        page->btnExecSQL->trigger();
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, "指定了条件的SELECT语句\n输出到剪贴板吗？");
    }
    EXPECT_EQ(QApplication::clipboard()->text(),
              "SELECT \"ID\", \"NAME\", TO_CHAR(\"TS\") \"TS\" FROM \"SCOTT\".\"T\" WHERE ID = 1 ");
    EXPECT_EQ(queries.size(), 1) << "the copy runs nothing";
    // The flag decides whether ROWID is left out. If it stayed up after a copy, the next real
    // query would come without its ROWID.
    EXPECT_FALSE(page->WhereCopy);

    // Stopped by the row-limit check: the flag is down again, the next query has its ROWID.
    page->txtRecord->setText("0");
    {
        DialogResponder r;
        r.Answer(IDOK);
        page->btnExecSQL->trigger();
        // One dialog only: the row-limit warning ends the copy before the clipboard question is
        // asked.
        EXPECT_EQ(r.Count(), 1);
    }
    EXPECT_FALSE(page->WhereCopy);
    // Emptying the box lifts the limit, so the next statement can be compared whole, without a
    // ROWNUM part.
    page->txtRecord->clear();
    page->btnExec->trigger();
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries.last(), kAll + " WHERE ID = 1 ");
}

TEST_F(TableData, BindGridInTwoPhases)
{
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    // A name not yet in the bind grid fills the grid and stops the run; the next Return finds the
    // name there and sends the query with the value from column 1.
    page->cmbWhere->setEditText("ID = :X");
    Enter(page->cmbWhere->lineEdit());
    EXPECT_EQ(queries.size(), 1) << "a new parameter stops the query";
    EXPECT_FALSE(page->grdParam->isHidden());
    EXPECT_EQ(page->grdParam->Cols(0), QStringList({"绑定参数名", "X"}));
    EXPECT_EQ(main->stsMain->PanelText(2), "请输入绑定参数值。");

    page->grdParam->SetCells(1, 1, "7");
    Enter(page->cmbWhere->lineEdit());
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries.last(), kAll + " WHERE ID = :X");
    EXPECT_EQ(binds.last().value("X").toString(), "7");
    // The same name keeps its value.
    Enter(page->cmbWhere->lineEdit());
    EXPECT_EQ(queries.size(), 3);

    page->cmbWhere->setEditText("ID = :Y");
    Enter(page->cmbWhere->lineEdit());
    EXPECT_EQ(queries.size(), 3) << "another name stops again";
    EXPECT_EQ(page->grdParam->Cells(0, 1), "Y");
    // The 7 entered for X must not pass to Y: a changed name starts with an empty value.
    EXPECT_EQ(page->grdParam->Cells(1, 1), "");

    // Without parameters the grid goes.
    page->cmbWhere->setEditText("");
    Enter(page->cmbWhere->lineEdit());
    EXPECT_EQ(queries.size(), 4);
    EXPECT_TRUE(page->grdParam->isHidden());
}

TEST_F(TableData, ClearConditionsAndColumnChoice)
{
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    page->grdWhere->SetCells(1, 1, "1");
    // Column 6 is the sort order, so the clearing is checked on a condition and on a sort rank.
    page->grdWhere->SetCells(6, 3, "1");
    {
        DialogResponder r;
        r.Answer(IDNO);
        page->btnGrdWhereClear->trigger();
        EXPECT_EQ(r.Asked(0).text, "清除抽出条件和排列顺序吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO) << "Return keeps the conditions";
    }
    EXPECT_EQ(page->grdWhere->Cells(1, 1), "1");
    {
        DialogResponder r;
        r.Answer(IDYES);
        page->btnGrdWhereClear->trigger();
    }
    EXPECT_EQ(page->grdWhere->Cells(1, 1), "");
    EXPECT_EQ(page->grdWhere->Cells(6, 3), "");
    EXPECT_EQ(page->grdWhere->Cells(0, 3), "TS") << "the names stay";
    EXPECT_EQ(queries.size(), 1) << "clearing does not query";

    // The column picker ends in a reload with the chosen columns.
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            // The cast is unchecked and relies on the field list being the first dialog the button
            // opens. Filling lstSelect directly stands in for moving names between the lists by
            // hand.
            auto& f = static_cast<TfrmFieldList&>(d);
            f.lstSelect->clear();
            f.lstSelect->addItems({"NAME", "TS"});
            f.btnSelect->click();
        });
        page->btnField->trigger();
    }
    EXPECT_EQ(page->FShowFld, QStringList({"NAME", "TS"}));
    EXPECT_EQ(queries.last(), "SELECT \"NAME\", TO_CHAR(\"TS\") \"TS\", ROWID FROM \"SCOTT\".\"T\"");

    // Sets the choice directly, as if a column had disappeared since it was made; GONE must drop
    // out of the SELECT rather than reach the server.
    page->FShowFld = {"NAME", "GONE"};
    page->btnExec->trigger();
    EXPECT_EQ(queries.last(), "SELECT \"NAME\", ROWID FROM \"SCOTT\".\"T\"") << "a name that is no longer a column goes";
    page->ClearColumnChoice();
    page->btnExec->trigger();
    EXPECT_EQ(queries.last(), kAll);

    // A compile, even one that finds nothing to change, forgets the choice.
    page->FShowFld = {"NAME"};
    t->pagObject->setCurrentWidget(t->tabDefine);
    // Marks the window as modified although its definition is unchanged, which leads the compile
    // to its nothing-changed message.
    t->SetModified(true);
    {
        DialogResponder r;
        r.Answer(IDOK);
        t->actCompile->trigger();
        EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    }
    // A forgotten choice is the full column list, not an empty one.
    EXPECT_EQ(page->FShowFld, QStringList({"ID", "NAME", "TS"}));
}

TEST_F(TableData, ACellTypedAndNotPostedIsAskedForOnRefreshAndClose)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = true;
    server.OnMatch("^UPDATE \"SCOTT\"\\.\"T\" SET").Affects(1);
    // A QPointer turns null when the window is destroyed, which lets the end of the test tell a
    // refused close from a completed one.
    QPointer<TfrmTable> t = OpenData();
    ASSERT_NE(t, nullptr);
    // Counted in the server's journal, because queries holds only the SELECTs.
    const auto updates = [&] { return server.Statements().filter(QRegularExpression("^UPDATE")).size(); };
    const QString question = "编辑中的数据还没有更新到数据库。\r\n更新吗？";
    QAction* f5 = main->findChild<QAction*>("mnuReload");
    ASSERT_NE(f5, nullptr);
    // One responder serves the whole test, so Count() adds up: three questions by the end of the
    // refreshes, five after the failed close.
    DialogResponder r;

    // 返回 and F5: Cancel keeps the typed value and reads nothing, No drops it and reads the rows
    // again, Yes posts it first.
    TypeName("X");
    r.Answer(IDCANCEL);
    t->actRefresh->trigger();
    EXPECT_EQ(queries.size(), 1);
    EXPECT_TRUE(page->fraData->PendingEdit());
    r.Answer(IDNO);
    f5->trigger();
    EXPECT_EQ(queries.size(), 2);
    EXPECT_FALSE(page->fraData->PendingEdit());
    EXPECT_EQ(updates(), 0);
    TypeName("Y");
    r.Answer(IDYES);
    t->actRefresh->trigger();
    // Yes sends the UPDATE and then reads the rows, so both counts rise by one.
    EXPECT_EQ(updates(), 1);
    EXPECT_EQ(queries.size(), 3);
    ASSERT_EQ(r.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Asked(i).text, question);

    // Closing: a post the server refuses is told and keeps the window; No closes it.
    server.OnMatch("^UPDATE \"SCOTT\"\\.\"T\" SET").Fails(1407, "cannot update to NULL");
    TypeName("Z");
    // Two answers, used in order: Yes to the question, then OK to the error message that follows.
    r.Answer(IDYES).Answer(IDOK);
    t->close();
    ASSERT_EQ(r.Count(), 5);
    EXPECT_TRUE(r.Asked(4).text.contains("ORA-01407")) << r.Asked(4).text.toStdString();
    ASSERT_FALSE(t.isNull());
    EXPECT_TRUE(page->fraData->PendingEdit());
    r.Answer(IDNO);
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull());
    // One accepted and one refused UPDATE; closing with No sent none.
    EXPECT_EQ(updates(), 2);
}

// Letters, digits and Enter typed into the RAW, CLOB and LONG cells of the editable data page
// are refused: the cells stay as they were and the server hears nothing.
TEST_F(TableData, KeysTypedIntoReadOnlyCellsAreRefused)
{
    zqOption.UpdateMode = true;
    server.Dictionary().User("SCOTT").Table("T2", "ID NUMBER, CODE RAW(2), NOTE CLOB, TEXT LONG");
    server.OnMatch("FROM \"SCOTT\"\\.\"T2\"")
        .Returns("ID NUMBER, CODE RAW(2), NOTE CLOB, TEXT LONG, ROWID VARCHAR2(18)",
                 {{1, QByteArray("\x0a\xff", 2), "note", "long text", "AAA1"}});
    TfrmTable* t = Open<TfrmTable>(45, "SCOTT", "T2", omData);
    ASSERT_NE(t, nullptr);
    TfraData* frame = t->fraDataPage->fraData;
    ASSERT_TRUE(frame->qryData->Active());
    TzqDBGridV* grid = frame->grdData1;
    // Without this check the refusals below would prove nothing, since a grid that cannot be
    // edited takes no keys at all.
    ASSERT_TRUE(grid->Options() & dgEditing) << "the page is editable";
    const auto cells = [&] {
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << frame->qryData->Fields(i)->AsString();
        return out;
    };
    const QStringList before = cells();
    for (int field : {1, 2, 3}) {
        // Emptied for each field, so a statement found afterwards belongs to the cell just typed
        // into.
        server.ClearJournal();
        // The text is valid hex too, so the RAW cell cannot owe its refusal to a bad digit.
        zqtest::TypeIntoCell(grid, field, "a1");
        EXPECT_EQ(cells(), before) << field;
        EXPECT_FALSE(frame->PendingEdit()) << field;
        EXPECT_TRUE(server.Statements().filter(QRegularExpression("^(UPDATE|INSERT|DELETE)")).isEmpty()) << field;
    }
}

// The ways the data page reads its rows again besides F5: each asks about a typed cell first.
struct ReReadRoad {
    const char* name;
    // Must lead to exactly one question per call while a cell is being edited, because the test
    // counts the dialogs.
    std::function<void(TfrmTable*, TfraDataPage*)> run;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReReadRoad. It makes a failure show the road's name instead of raw bytes.
void PrintTo(const ReReadRoad& r, std::ostream* os)
{
    *os << r.name;
}

class TableDataReRead : public TableData, public ::testing::WithParamInterface<ReReadRoad> {};

TEST_P(TableDataReRead, AsksAboutACellTypedAndNotPosted)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = true;
    server.OnMatch("^UPDATE \"SCOTT\"\\.\"T\" SET").Fails(1407, "cannot update to NULL");
    TfrmTable* t = OpenData();
    ASSERT_NE(t, nullptr);
    TfraData* data = page->fraData;
    TypeName("X");
    // Taken before the first attempt: a road must not change the SQL, the editable button or the
    // sort before the question is settled.
    const QString sql = data->qryData->SQL();
    const bool editable = data->btnUpdate->isChecked();
    const QString question = "编辑中的数据还没有更新到数据库。\r\n更新吗？";
    DialogResponder r;

    // Cancel, and Yes with a post the server refuses: the typed value and the rows shown stay.
    r.Answer(IDCANCEL).Answer(IDYES).Answer(IDOK);
    GetParam().run(t, page);
    GetParam().run(t, page);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(0).text, question);
    EXPECT_EQ(r.Asked(1).text, question);
    EXPECT_TRUE(r.Asked(2).text.contains("ORA-01407")) << r.Asked(2).text.toStdString();
    EXPECT_EQ(queries.size(), 1);
    EXPECT_TRUE(data->PendingEdit());
    EXPECT_EQ(data->qryData->SQL(), sql);
    EXPECT_EQ(data->btnUpdate->isChecked(), editable);
    EXPECT_EQ(data->Sort(), "");

    // No drops it and reads the rows.
    r.Answer(IDNO);
    GetParam().run(t, page);
    EXPECT_EQ(r.Count(), 4);
    EXPECT_EQ(queries.size(), 2);
    EXPECT_FALSE(data->PendingEdit());
    // The single UPDATE is the refused one from the second run; No sends nothing.
    EXPECT_EQ(server.Statements().filter(QRegularExpression("^UPDATE")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    TableData, TableDataReRead,
    ::testing::Values(
        ReReadRoad{"a click on a title",
                   [](TfrmTable*, TfraDataPage* p) {
                       // The click goes to the header's viewport, which receives its mouse events,
                       // five pixels into the first section and halfway down.
                       QHeaderView* h = p->fraData->grdData1->horizontalHeader();
                       QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                         QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
                   }},
        ReReadRoad{"the editable button", [](TfrmTable*, TfraDataPage* p) { p->fraData->btnUpdate->trigger(); }},
        ReReadRoad{"another page and back",
                   [](TfrmTable* t, TfraDataPage*) {
                       // Leaving the tab and returning are one road: together they may ask only
                       // once.
                       t->pagObject->setCurrentWidget(t->tabDefine);
                       t->pagObject->setCurrentWidget(t->tabData);
                   }}));

} // namespace
