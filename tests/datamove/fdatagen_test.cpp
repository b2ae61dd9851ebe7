// The generator window on the test server: opened from the table and view editors' "生成(&W)",
// the columns with their default rules, master mode from the first foreign key, the rule editor
// for several kinds and the rules found again the next time the window opens.

#include "app/zqopeners.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "datamove/fdatagen.h"
#include "frames/editorfixture.h"
#include "frames/rdata.h"
#include "support/zqtest.h"
#include "objects/fobject.h"
#include "support/watchdog.h"
#include "tables/ftable.h"

#include <QDateTimeEdit>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <sys/stat.h>

namespace {

// Opens the data generator dialog against the scripted test server and checks its default rules,
// its rule editor, its input checks and its Execute and Test runs. SetUp scripts two tables joined
// by a foreign key, and Generate shows the dialog, runs the test's callback while it is open and
// then rejects it. The other helpers turn the column list and the kind box into strings, so that
// expected values can be compared as text. Rules outlive a window in DATAGEN/ORDERS.prm, so a test
// that opens ORDERS again with that file present must first queue an answer to the question about
// the last settings. DataGenRunWindow below builds on this fixture for the checks and the runs.
class DataGenWindow : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
        // The ORDERS columns are picked so that the default rules differ: a key, a foreign key, a
        // required date, an optional text, a column with a dictionary default and an optional
        // number. kDefaults lists the rule expected for each, in this order.
        server.Dictionary()
            .User("SCOTT")
            .Table("CUSTOMERS", "CUST_ID NUMBER(6) NOT NULL, NAME VARCHAR2(30)")
            .PrimaryKey("PK_CUST", "CUSTOMERS", {"CUST_ID"})
            .Table("ORDERS", "ORDER_ID NUMBER(8) NOT NULL, CUST_ID NUMBER(6) NOT NULL, ORDERED DATE NOT NULL, "
                             "NOTE VARCHAR2(20), STATUS CHAR(1) NOT NULL, AMOUNT NUMBER(10,2)")
            .ColumnAttr("ORDERS", "STATUS", "DATA_DEFAULT", "'N'")
            .PrimaryKey("PK_ORDERS", "ORDERS", {"ORDER_ID"})
            .ForeignKey("FK_CUST", "ORDERS", {"CUST_ID"}, "SCOTT", "PK_CUST");
        // Only the column shape is given, so the LOB storage query succeeds and finds no rows.
        server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Returns(
            "COLUMN_NAME VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), TABLESPACE_NAME VARCHAR2(30), IN_ROW VARCHAR2(3), "
            "CHUNK NUMBER, PCTVERSION NUMBER, CACHE VARCHAR2(10), LOGGING VARCHAR2(7), INITIAL_KB NUMBER, "
            "NEXT_KB NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
            "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), INDEX_NAME VARCHAR2(30)");
        server.OnMatch("^select \\* from nls_database_parameters")
            .Returns("PARAMETER VARCHAR2(30), VALUE VARCHAR2(64)", {{"NLS_CHARACTERSET", "AL32UTF8"}});
        // The scripted answers are registered before the base SetUp, so whatever it queries
        // already finds them.
        EditorTest::SetUp();
    }

    // Opens the generator for SCOTT.table and runs act in it while it is shown.
    void Generate(const QString& table, DialogResponder& r, std::function<void(TfrmDataGenerate&)> act)
    {
        // The callback is copied into the handler because r belongs to the caller and outlives
        // this call. A question answered earlier in the queue, such as the one about the last
        // settings, comes before this handler.
        r.AnswerWith([act](QDialog& d) {
            auto* g = dynamic_cast<TfrmDataGenerate*>(&d);
            ASSERT_NE(g, nullptr);
            act(*g);
            // Rejecting ends the dialog so that ShowWindow can return. It does not discard edits:
            // RulesAreEditedAndFoundAgain finds the rules file after leaving this way.
            d.reject();
        });
        TfrmDataGenerate::ShowWindow(Logon()->Session(), "SCOTT", table);
    }

    // One string per column: name, type, NOT NULL mark, kind and rule text joined by "|", with "
    // @key" added for image 46. The first default row reads "ORDER_ID|NUMBER(8,0)|Y|连号|1～(1)
    // @key".
    static QStringList Rows(const TfrmDataGenerate& g)
    {
        QStringList rows;
        for (int i = 0; i < g.lstColumn->Count(); ++i) {
            const TzqListItem& item = g.lstColumn->Item(i);
            rows << (QStringList{item.Caption} + item.SubItems).join("|") + (item.ImageIndex == 46 ? " @key" : "");
        }
        return rows;
    }
    // Gives the row of a column by its exact name, or -1 when the list lacks it. Callers that pass
    // the result to Item need a column that exists.
    static int RowOf(const TfrmDataGenerate& g, const QString& column)
    {
        for (int i = 0; i < g.lstColumn->Count(); ++i)
            if (g.lstColumn->Item(i).Caption == column)
                return i;
        return -1;
    }
    static void Select(TfrmDataGenerate& g, const QString& column) { g.lstColumn->SetItemIndex(RowOf(g, column)); }
    // Picks a kind the way a user would. Qt emits activated only for a user's choice, not for
    // setCurrentIndex, so the signal is sent by hand to make the window react.
    static void ChooseKind(TfrmDataGenerate& g, const QString& caption)
    {
        const int index = g.cmbSetType->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        g.cmbSetType->setCurrentIndex(index);
        emit g.cmbSetType->activated(index);
    }
    // Keeps the order of the box, so the tests that compare the whole list also fix the order in
    // which kinds are offered.
    static QStringList Kinds(const TfrmDataGenerate& g)
    {
        QStringList kinds;
        for (int i = 0; i < g.cmbSetType->count(); ++i)
            kinds << g.cmbSetType->itemText(i);
        return kinds;
    }
};

// What a first opening of ORDERS must show. CUST_ID takes its values from the master table through
// the foreign key, STATUS repeats its dictionary default as a fixed value, and AMOUNT stays
// without a rule.
const QStringList kDefaults = {
    "ORDER_ID|NUMBER(8,0)|Y|连号|1～(1) @key",
    "CUST_ID|NUMBER(6,0)|Y|主表值|CUST_ID",
    "ORDERED|DATE|Y|随机数值(日期)|时间 ( 时刻设为随即 )",
    "NOTE|VARCHAR2(20)||随机数值(字符)|只有英文字母",
    "STATUS|CHAR(1)|Y|固定值|'N'",
    "AMOUNT|NUMBER(10,2)||未指定|",
};

// Goes through the table editor's action instead of calling ShowWindow, so it also covers the way
// the editor hands over schema and table.
TEST_F(DataGenWindow, OpensFromTheTableEditorWithTheDefaultRules)
{
    TfrmTable* t = Open<TfrmTable>(45, "SCOTT", "ORDERS");
    ASSERT_NE(t, nullptr);
    // Lets the editor handle its pending events before the state of its action is read.
    QApplication::processEvents();
    ASSERT_TRUE(t->actDataGenerate->isEnabled());
    DialogResponder r;
    // The expectations sit in the callback, so without this flag the test would also pass if no
    // window opened.
    bool shown = false;
    r.AnswerWith([&](QDialog& d) {
        // The reference cast throws if another kind of dialog comes up, so the checks below cannot
        // run on the wrong window.
        auto& g = dynamic_cast<TfrmDataGenerate&>(d);
        shown = true;
        EXPECT_EQ(g.windowTitle(), "数据生成工具");
        EXPECT_EQ(g.cmbSchema->currentText(), "SCOTT");
        EXPECT_EQ(g.txtName->text(), "ORDERS");
        EXPECT_EQ(Rows(g), kDefaults);
        EXPECT_TRUE(g.rdoMaster->isChecked()) << "the first foreign key selects master mode";
        EXPECT_EQ(g.cmbMasterSchema->currentText(), "SCOTT");
        EXPECT_EQ(g.cmbMasterTable->currentText(), "CUSTOMERS");
        // The two columns of CUSTOMERS, CUST_ID and NAME.
        EXPECT_EQ(g.cmbColumn->count(), 2);
        EXPECT_TRUE(g.cmbMasterTable->isEnabled());
        // The row count belongs to normal mode; NormalModeDropsMasterValues checks that it is
        // enabled there.
        EXPECT_FALSE(g.txtCount->isEnabled());
        EXPECT_EQ(g.lstColumn->ItemIndex(), 0);
        EXPECT_EQ(Kinds(g), QStringList({"连号", "固定值", "连接表值", "主表值"})) << "a key column's kinds";
        EXPECT_EQ(g.pagSetType->currentWidget(), g.tabNumber);
        EXPECT_EQ(g.txtMarume->text(), "1");
        // The first row, ORDER_ID, is selected and is NOT NULL, so a share of nulls cannot be set.
        // The nullable NOTE enables this edit in the next editing test.
        EXPECT_FALSE(g.txtNull->isEnabled());
        d.reject();
    });
    t->actDataGenerate->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(DataFolder + "DATAGEN/ORDERS.prm")) << "nothing edited, nothing kept";
}

// GONE is not in the scripted dictionary. A count of exactly one shows that the message came and
// no window followed it.
TEST_F(DataGenWindow, ATableWithoutColumnsOpensNoWindow)
{
    DialogResponder r;
    r.Answer(IDOK);
    TfrmDataGenerate::ShowWindow(Logon()->Session(), "SCOTT", "GONE");
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "表“SCOTT.GONE”没有可以生成数据的列，或者该表已不存在。");
}

// Opens the same table three times: to edit the rules, to load them again with Yes, and to turn
// them down with No. The same responder serves all three, so its indexes run on across the
// openings.
TEST_F(DataGenWindow, RulesAreEditedAndFoundAgain)
{
    DialogResponder r;
    Generate("ORDERS", r, [](TfrmDataGenerate& g) {
        Select(g, "NOTE");
        // A nullable text column may stay unset and may use a template, but it is offered no date
        // or number range kinds.
        EXPECT_EQ(Kinds(g), QStringList({"未指定", "连号", "固定值", "随机数值(字符)", "选择值", "模板", "连接表值", "主表值"}));
        EXPECT_TRUE(g.txtNull->isEnabled());
        ChooseKind(g, "选择值");
        EXPECT_EQ(g.pagSetType->currentWidget(), g.tabIn);
        g.grdIn->SetEditText(0, 0, "A");
        // The comma and space inside the second entry must not split it. The list joins the two
        // entries with a comma, which gives "A,B, C".
        g.grdIn->SetEditText(0, 1, "B, C");
        EXPECT_EQ(g.grdIn->RowCount(), 3) << "an empty row to type into";
        // 150 is beyond the range of a percentage, and the rule text below shows it held at 100.
        g.txtNull->setValue(150);
        // mid(2) skips the type and the NOT NULL mark, which leaves the kind and the rule text.
        EXPECT_EQ(g.lstColumn->Item(RowOf(g, "NOTE")).SubItems.mid(2), QStringList({"选择值", "A,B, C NULL100%"}));

        Select(g, "AMOUNT");
        ChooseKind(g, "随机数(数值)");
        // The three edits become "from～to(step)", so 10, 20 and 0.5 read "10～20(0.5)".
        g.txtNumFrom->setText("10");
        g.txtNumTo->setText("20");
        g.txtMarume->setText("0.5");
        EXPECT_EQ(g.lstColumn->Item(RowOf(g, "AMOUNT")).SubItems.mid(2), QStringList({"随机数(数值)", "10～20(0.5)"}));

        Select(g, "STATUS");
        EXPECT_EQ(g.txtVariable->text(), "'N'");
        // A fixed value goes into the statement as an expression, so the line break becomes a
        // space and the trailing comma is dropped: the list shows "SYSDATE + 1".
        g.txtVariable->setText("SYSDATE\n+ 1,");
        EXPECT_EQ(g.lstColumn->Item(RowOf(g, "STATUS")).SubItems.mid(2), QStringList({"固定值", "SYSDATE + 1"}));

        Select(g, "ORDERED");
        // A date sequence has a start and a step but no end, so the end edit is hidden.
        ChooseKind(g, "连号(日期)");
        EXPECT_FALSE(g.dtpDateTo->isVisible());
        g.dtpDateFrom->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));

        // Selecting NOTE again loads its rule back into the editors after three other columns used
        // them.
        Select(g, "NOTE");
        EXPECT_EQ(g.grdIn->Cells(0, 1), "B, C") << "another column's selection left the rule alone";
        // The edit keeps digits only, so the minus sign is lost and 30 remains. This count is
        // stored too and is checked after the reload.
        g.txtCount->setText("-30");
        EXPECT_EQ(g.txtCount->text(), "30");
    });
    EXPECT_TRUE(QFile::exists(DataFolder + "DATAGEN/ORDERS.prm"));

    // Queued before Generate adds its handler, because the question about the last settings is
    // asked before the window appears.
    r.Answer(IDYES);
    Generate("ORDERS", r, [](TfrmDataGenerate& g) {
        // The date rule's text does not show its start date, so the reload of that date is checked
        // through the editor further down.
        EXPECT_EQ(Rows(g), QStringList({"ORDER_ID|NUMBER(8,0)|Y|连号|1～(1) @key", "CUST_ID|NUMBER(6,0)|Y|主表值|CUST_ID",
                                        "ORDERED|DATE|Y|连号(日期)|只有日期 ( 时刻固定为 0点 )",
                                        "NOTE|VARCHAR2(20)||选择值|A,B, C NULL100%", "STATUS|CHAR(1)|Y|固定值|SYSDATE + 1",
                                        "AMOUNT|NUMBER(10,2)||随机数(数值)|10～20(0.5)"}));
        EXPECT_EQ(g.txtCount->text(), "30");
        EXPECT_TRUE(g.rdoMaster->isChecked());
        Select(g, "ORDERED");
        EXPECT_EQ(g.dtpDateFrom->date(), QDate(2024, 3, 1));
    });
    // The first window, the question and the second window. The question is therefore number 1,
    // counted from zero.
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(1).text, "读取上一次的设置值吗？");

    r.Answer(IDNO);
    Generate("ORDERS", r, [](TfrmDataGenerate& g) { EXPECT_EQ(Rows(g), kDefaults) << "No gives the defaults"; });
}

// Yes is answered, but the handwritten file is refused as a whole: NOTE keeps its default although
// the file names it, and the status bar names the file.
TEST_F(DataGenWindow, AFileThatCannotBeReadLeavesTheDefaults)
{
    QDir().mkpath(DataFolder + "DATAGEN");
    QFile f(DataFolder + "DATAGEN/ORDERS.prm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ZQDOC ZQDOC-VERSION=\"3\"><DATAGEN><COL0 NAME=\"NOTE\" SETTYPE=\"7\"/></DATAGEN></ZQDOC>");
    // Closing flushes the text to disk before the window reads it.
    f.close();
    DialogResponder r;
    r.Answer(IDYES);
    Generate("ORDERS", r, [](TfrmDataGenerate& g) {
        EXPECT_EQ(Rows(g), kDefaults);
        EXPECT_TRUE(g.stsDatagen->currentMessage().contains("ORDERS.prm")) << g.stsDatagen->currentMessage().toStdString();
    });
}

// Without a master table CUST_ID has no source of values, so its kind and rule text become empty
// and the master kind is no longer offered for it.
TEST_F(DataGenWindow, NormalModeDropsMasterValues)
{
    DialogResponder r;
    Generate("ORDERS", r, [](TfrmDataGenerate& g) {
        // click() sends the clicked signal as a user's press does, which setChecked would not.
        g.rdoNormal->click();
        EXPECT_EQ(g.lstColumn->Item(RowOf(g, "CUST_ID")).SubItems.mid(2), QStringList({"", ""}));
        EXPECT_TRUE(g.txtCount->isEnabled());
        EXPECT_FALSE(g.cmbMasterTable->isEnabled());
        Select(g, "CUST_ID");
        EXPECT_FALSE(Kinds(g).contains("主表值"));
    });
}

// The generator's checks, Execute and Test.
class DataGenRunWindow : public DataGenWindow {
protected:
    void SetUp() override
    {
        DataGenWindow::SetUp();
        // Answers each single-value SELECT from DUAL with one row, so a fixed value such as the
        // default of STATUS passes the check.
        server.OnMatch("^SELECT .* FROM DUAL$").Returns("X VARCHAR2(10)", {{"X"}});
        // zqOption is shared by the tests of this program, so the commit setting is fixed here
        // instead of being taken from whatever ran before.
        zqOption.DataGenCommit = 0;
    }
    // In normal mode with a count, the defaults of ORDERS pass the check.
    static void Normal(TfrmDataGenerate& g, const QString& count)
    {
        // The mode comes first because it enables the count edit and clears the rule of CUST_ID,
        // which depends on the master table.
        g.rdoNormal->click();
        g.txtCount->setText(count);
    }
};

// Each case breaks one thing in rules that otherwise pass, then expects one warning, the options
// page in front and the focus on the control to correct.
TEST_F(DataGenRunWindow, InputCheckMessagesAndFocus)
{
    // ColParams follows the table's column order, so 0 is ORDER_ID, 2 ORDERED, 3 NOTE, 4 STATUS
    // and 5 AMOUNT. The limits come from the types: NUMBER(10,2) has eight digits before the
    // point, so 1e8 is already too large for AMOUNT, and a length of 21 exceeds the 20 of NOTE.
    const struct {
        const char* what;
        std::function<void(TfrmDataGenerate&)> set;
        const char* message;
        // A function and not a pointer, because the controls exist only once the window of that
        // case is open.
        std::function<QWidget*(TfrmDataGenerate&)> focus; // the control a failed check focuses
    } cases[] = {
        {"count", [](TfrmDataGenerate& g) { Normal(g, ""); }, "请输入创建件数。", [](TfrmDataGenerate& g) -> QWidget* { return g.txtCount; }},
        {"master table", [](TfrmDataGenerate& g) { g.cmbMasterTable->setEditText(""); }, "请指定主表。", [](TfrmDataGenerate& g) -> QWidget* { return g.cmbMasterTable; }},
        {"children", [](TfrmDataGenerate& g) { g.txtCountTo->setText("3"); }, "请输入创建件数。", [](TfrmDataGenerate& g) -> QWidget* { return g.txtCountFrom; }},
        {"start", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[5].SetType = stRandNum; g.ColParams[5].NumFrom = 1e8; },
         "开始值过大。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"end", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[5].SetType = stRandNum; g.ColParams[5].NumTo = 1e9; },
         "结束值过大。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"reversed", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[5].SetType = stRandNum; g.ColParams[5].NumFrom = 5; g.ColParams[5].NumTo = 3; },
         "开始值必须小于结束值。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"step", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[0].Marume = 0; }, "未指定增量值。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"prefix", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[0].FlgPrefix = true; }, "未指定接头句。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"length", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[3].StrDigit = "21"; }, "指定长度超出了列长。", [](TfrmDataGenerate& g) -> QWidget* { return g.txtStrDigit; }},
        {"dates", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[2].DateFrom = g.ColParams[2].DateTo.addDays(1); },
         "From ＞ To ，不可指定。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"choices", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[3].SetType = stIn; }, "未指定选择值。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"fixed", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[4].Variable = {"NOTHING_HERE"}; },
         "作为固定值设置的值无效。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"template", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[3].SetType = stTemplate; }, "未指定模板文件。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"link", [](TfrmDataGenerate& g) { Normal(g, "5"); g.ColParams[3].SetType = stLink; }, "未指定连接表。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
        {"nothing", [](TfrmDataGenerate& g) { Normal(g, "5"); for (TColParams& c : g.ColParams) c.SetType = stNone; },
         "指定任意项目的设置值。", [](TfrmDataGenerate& g) -> QWidget* { return g.lstColumn; }},
    };
    // The general DUAL answer from SetUp matches this statement as well. The "fixed" case needs
    // this failure to win over it.
    server.OnMatch("^SELECT NOTHING_HERE FROM DUAL").Fails(904, "\"NOTHING_HERE\": invalid identifier");
    for (const auto& c : cases) {
        // A refused check keeps the rules for the next opening: each case starts from the defaults.
        QFile::remove(DataFolder + "DATAGEN/ORDERS.prm");
        // A new responder for each case, so the window is box 0 and the warning box 1 each time.
        DialogResponder r;
        Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
            // No column selected: Execute stores no rule from the editor over what the case set.
            g.lstColumn->SetItemIndex(-1);
            c.set(g);
            // Queued from inside the open window, because the warning appears on top of it while
            // this callback is still running.
            r.Answer(IDOK);
            // Qt reports a focus widget only for the active window, so the window is activated
            // before the check moves the focus.
            g.activateWindow();
            g.btnExec->trigger();
            ASSERT_EQ(r.Count(), 2) << c.what;
            EXPECT_EQ(r.Asked(1).text, c.message) << c.what;
            EXPECT_EQ(r.Asked(1).flags & MB_ICONWARNING, MB_ICONWARNING);
            EXPECT_EQ(g.pagGenerate->currentWidget(), g.tabOption);
            QWidget* focus = c.focus(g);
            // Focus changes arrive through events, so the test waits for them instead of comparing
            // at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }, zqtest::kWaitMs))
                << c.what << ": " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        });
    }
    // The check works between a savepoint and a rollback to it, which leaves the user's own
    // transaction as it was.
    EXPECT_TRUE(server.Statements(1).contains("SAVEPOINT SV1"));
    EXPECT_TRUE(server.Statements(1).contains("ROLLBACK WORK TO SV1"));
    EXPECT_TRUE(server.Statements(1).filter("INSERT").isEmpty()) << "nothing ran";
}

// LOGS has no primary key to find its rows by. The refusal is the second box, so it comes before
// any question about changing data.
TEST_F(DataGenRunWindow, UpdateWithoutAKeyIsRefused)
{
    server.Dictionary().Table("LOGS", "MSG VARCHAR2(10)");
    DialogResponder r;
    Generate("LOGS", r, [&](TfrmDataGenerate& g) {
        g.rdoUpdate->click();
        r.Answer(IDOK);
        g.btnExec->trigger();
        ASSERT_EQ(r.Count(), 2);
        EXPECT_EQ(r.Asked(1).text, "没有主KEY的表不能更新。。");
    });
}

TEST_F(DataGenRunWindow, ExecuteWritesTheRowsAndItsLog)
{
    DialogResponder r;
    Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
        Normal(g, "3");
        EXPECT_FALSE(g.lblEsc->isVisibleTo(&g)) << "the Esc hint belongs to the results page";
        r.Answer(IDYES);
        // The run ends before trigger returns, so the page, the log and the statements can be
        // checked straight after it.
        g.btnExec->trigger();
        EXPECT_EQ(r.Asked(1).text, "要更新数据,确定吗？");
        EXPECT_EQ(r.Asked(1).defaultButton, IDNO) << "Return writes nothing into the table";
        EXPECT_EQ(g.pagGenerate->currentWidget(), g.tabLog);
        EXPECT_TRUE(g.lblEsc->isVisibleTo(&g));
        EXPECT_EQ(g.lblEsc->text(), "按下[ESC]键中断处理。");
        EXPECT_TRUE(g.stsDatagen->isAncestorOf(g.lblEsc));
        EXPECT_TRUE(g.txtLog->isVisibleTo(&g));
        EXPECT_FALSE(g.fraData->isVisibleTo(&g));
        EXPECT_TRUE(g.txtLog->text().contains("3 件的数据确定")) << g.txtLog->text().toStdString();
    });
    const QStringList inserts = server.Statements(1).filter("INSERT");
    ASSERT_EQ(inserts.size(), 3);
    // CUST_ID and AMOUNT have no rule and are left out. The fixed value stands in the text as a
    // literal, and the others are bound by their place in the table, hence :COL0, :COL2 and :COL3
    // without :COL1.
    EXPECT_EQ(inserts[0], "INSERT INTO \"SCOTT\".\"ORDERS\"(\"ORDER_ID\", \"ORDERED\", \"NOTE\", \"STATUS\") VALUES "
                          "(:COL0, :COL2, :COL3, 'N')");
    EXPECT_TRUE(server.Journal(1).contains("COMMIT"));
    EXPECT_TRUE(QFile::exists(DataFolder + "DATAGEN/ORDERS.prm")) << "the rules are kept before a run";
}

// A template list that is a named pipe nobody writes to, or a link to a device that never ends, is
// named in the log at once and the run goes on without it.
TEST_F(DataGenRunWindow, ATemplateListThatIsNoRegularFileIsNamedAndTheRunGoesOn)
{
    QDir().mkpath(DataFolder + "DATAGEN");
    // The list a link to the user's own pipe: listed, and the user's, as a list of theirs is.
    ASSERT_EQ(::mkfifo(QFile::encodeName(DataFolder + "pipe").constData(), 0600), 0);
    // The window looks for a template by name in DATAGEN with the ending .txt, so the link makes
    // the pipe known as PIPE.
    ASSERT_TRUE(QFile::link(DataFolder + "pipe", DataFolder + "DATAGEN/PIPE.txt"));
    ASSERT_TRUE(QFile::link("/dev/zero", DataFolder + "DATAGEN/ZERO.txt"));
    DialogResponder r;
    Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
        const struct {
            QString name;
            QString logged;
        } cases[] = {
            {"PIPE", "不能读取模板“PIPE”：文件“" + DataFolder + "DATAGEN/PIPE.txt”不是普通文件（命名管道），无法读取。"},
            {"ZERO", "不能读取模板“ZERO”"}, // open to every user's writes, it is read by nobody
        };
        for (const auto& c : cases) {
            Normal(g, "3");
            // The first column is still selected, so storing the editor's rule when the run starts
            // does not touch NOTE.
            g.ColParams[3].SetType = stTemplate;
            g.ColParams[3].TemplateName1 = c.name;
            r.Answer(IDYES);
            {
                // Opening a pipe without a writer would block, and reading the device would never
                // end. The watchdog bounds the run, and its block ends before the log is checked.
                const zqtest::Watchdog watchdog("a run with the template list " + c.name.toStdString(), std::chrono::seconds(60));
                g.btnExec->trigger();
            }
            const QString log = g.txtLog->text();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
            EXPECT_TRUE(log.contains("3 件的数据确定")) << log.toStdString();
        }
    });
    // Two runs of three rows each; neither list stopped its run.
    EXPECT_EQ(server.Statements(1).filter("INSERT").size(), 6);
}

TEST_F(DataGenRunWindow, TestOnAGlobalTemporaryTableOfTheSecondSession)
{
    // The test table is named after the real one plus ten digits. One scripted row is returned
    // whatever was inserted, which is why the grid shows one record.
    server.OnMatch("^SELECT \\* FROM \"ORDERS[0-9]{10}\"$")
        .Returns("ORDER_ID NUMBER(8), ORDERED DATE, NOTE VARCHAR2(20), STATUS CHAR(1)", {{1, QVariant(), "AB", "N"}});
    DialogResponder r;
    Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
        // 500 is above the limit for a test, so the 100 inserts counted below come from the cap
        // and not from this edit.
        Normal(g, "500");
        r.Answer(IDYES);
        g.btnTest->trigger();
        EXPECT_EQ(r.Asked(1).text, "进行数据生成测试、显示被生成的数据。\r\n(实际应用表里不生成数据。)确定吗？");
        EXPECT_EQ(g.pagGenerate->currentWidget(), g.tabLog);
        EXPECT_TRUE(g.fraData->isVisibleTo(&g));
        EXPECT_EQ(g.fraData->qryData->RecordCount(), 1);
        EXPECT_FALSE(g.fraData->grdData1->Options() & dgEditing) << "the rows are only shown";
    });
    const QStringList test = server.Statements(2);
    ASSERT_FALSE(test.isEmpty()) << "the test runs on the second session";
    EXPECT_TRUE(QRegularExpression("^CREATE GLOBAL TEMPORARY TABLE \"ORDERS[0-9]{10}\" ON COMMIT DELETE ROWS AS "
                                   "SELECT \\* FROM \"SCOTT\".\"ORDERS\"$")
                    .match(test.first())
                    .hasMatch())
        << test.first().toStdString();
    EXPECT_EQ(test.filter("INSERT").size(), 100) << "at most 100 rows";
    EXPECT_TRUE(test.last().startsWith("DROP TABLE \"ORDERS"));
    EXPECT_TRUE(server.Statements(1).filter("ORDERS0").isEmpty()) << "nothing of the test on the main session";
    // The table is created with ON COMMIT DELETE ROWS, so a commit would empty it before its rows
    // could be shown.
    EXPECT_FALSE(server.Journal(2).contains("COMMIT")) << server.Journal(2).join("\n").toStdString();
}

// Oracle 8.0 has no global temporary tables, so a plain table takes their place. It must be
// dropped even when the inserts fail.
TEST_F(DataGenRunWindow, TestOnAnOldServerDropsItsTableAfterAFailingInsert)
{
    server.SetVersion("8.0.5.0.0");
    server.OnMatch("^INSERT INTO \"ORDERS").Fails(1438, "value larger than specified precision");
    server.OnMatch("^SELECT \\* FROM \"ORDERS[0-9]{10}\"$").Returns("ORDER_ID NUMBER(8)");
    DialogResponder r;
    Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
        Normal(g, "5");
        // Yes to the confirmation, OK to the error message.
        r.Answer(IDYES).Answer(IDOK);
        g.btnTest->trigger();
        ASSERT_EQ(r.Count(), 3);
        EXPECT_EQ(r.Asked(2).text, "ORA-01438: value larger than specified precision");
    });
    const QStringList test = server.Statements(2);
    // Create, truncate, insert and drop; checked before the list is indexed.
    ASSERT_GE(test.size(), 4);
    EXPECT_TRUE(QRegularExpression("^CREATE TABLE \"ORDERS[0-9]{10}\"AS SELECT \\* FROM \"SCOTT\".\"ORDERS\"$")
                    .match(test[0])
                    .hasMatch())
        << test[0].toStdString();
    // CREATE TABLE AS SELECT copies the real rows as well, so the copy is emptied before generated
    // rows go in.
    EXPECT_TRUE(test[1].startsWith("TRUNCATE TABLE \"ORDERS"));
    EXPECT_EQ(test.filter("INSERT").size(), 1) << "the first failing row ends the test";
    EXPECT_TRUE(test.last().startsWith("DROP TABLE \"ORDERS"));
}

TEST_F(DataGenRunWindow, TestRefusedWithAPendingTransactionWhenNoSecondSessionOpens)
{
    // The main session must be open before logons are made to fail, so that only the second one is
    // refused.
    Logon();
    server.FailLogon(1017, "invalid username/password; logon denied");
    // Oracle gives a transaction id only while a transaction is open, so this answer stands for
    // uncommitted changes.
    server.On("SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL").Returns("ID VARCHAR2(30)", {{"3.12.4711"}});
    DialogResponder r;
    Generate("ORDERS", r, [&](TfrmDataGenerate& g) {
        Normal(g, "5");
        r.Answer(IDYES).Answer(IDOK);
        g.btnTest->trigger();
        ASSERT_EQ(r.Count(), 3);
        EXPECT_TRUE(r.Asked(2).text.startsWith("连接中有尚未提交的数据更改")) << r.Asked(2).text.toStdString();
    });
    // In Oracle, DDL commits the open transaction, so creating the test table on the main session
    // would commit the user's pending changes.
    EXPECT_TRUE(server.Statements().filter(QRegularExpression("^CREATE")).isEmpty());
}

} // namespace
