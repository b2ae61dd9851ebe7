// The view editor on the test server, opened through the dispatch table as the object list and the
// new-view button open it: the definition page, the source script in a window and in script
// output (a copy too), comment changes with the triggers re-created, a trigger that cannot be
// scripted, a new view from its skeleton, the data and explain pages sharing their conditions, a
// view dropped by someone else and the delete.

#include "frames/editorfixture.h"
#include "schema/fview.h"

#include "controls/fprint.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/fmemo.h"
#include "frames/rdatapage.h"
#include "frames/rexplan.h"
#include "platform/zqdb.h"
#include "support/pagetext.h"
#include "support/zqtest.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QBuffer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Used both to define V_EMP and to build the expected scripts. Its bare line feed shows the
// difference between the source page, which keeps it, and script output, which turns it into CR
// LF.
const QString kQuery = "SELECT EMPNO, ENAME, HIREDATE\nFROM EMP";

// Gives each test two views, V_EMP with comments and V_PLAIN without, and records the row queries
// sent for V_EMP. Tests can thus compare the SQL and count how often the rows were read.
class ViewEditor : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), HIREDATE DATE")
            .View("V_EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), HIREDATE DATE", kQuery)
            .Comment("V_EMP", {}, "员工视图")
            .Comment("V_EMP", "ENAME", "姓名")
            .View("V_PLAIN", "ID NUMBER", "SELECT 1 ID FROM DUAL");
        // Only the quoted form of the name matches, so scripts and comments that write SCOTT.V_EMP
        // are not recorded. The same single row comes back whatever the conditions are, so tests
        // check the SQL text and not the rows.
        server.OnMatch("FROM \"SCOTT\"\\.\"V_EMP\"").Answers([this](const zqtest::Call& call) {
            queries << call.sql;
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("EMPNO NUMBER, ENAME VARCHAR2(10), HIREDATE DATE", {{7369, "SMITH", QVariant()}});
            return reply;
        });
        EditorTest::SetUp();
    }
    TfrmView* View(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmView>(47, "SCOTT", name, mode); }
    // Pages are hidden and shown, not removed and added, so being in the tab widget is not enough
    // to tell whether the user sees one.
    static bool Shown(TfrmView* v, QWidget* tab) { return v->pagObject->isTabVisible(v->pagObject->indexOf(tab)); }
    QStringList queries;
};

TEST_F(ViewEditor, OpensOnItsDefinition)
{
    TfrmView* v = View("V_EMP");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "VIEW - SCOTT.V_EMP @ ORCL");
    EXPECT_EQ(v->txtComment->text(), "员工视图");
    // Three columns and the heading row make four, so the first view column is row 1.
    EXPECT_EQ(v->grdColumn->RowCount(), 4);
    // NUMBER(4) shows as precision and scale, "4,0". The fourth cell is "1" for a NOT NULL column
    // and a single blank for a nullable one, and the last cell holds the column comment.
    EXPECT_EQ(v->grdColumn->Rows(1), QStringList({"EMPNO", "NUMBER", "4,0", "1", "", ""}));
    EXPECT_EQ(v->grdColumn->Rows(2), QStringList({"ENAME", "VARCHAR2", "10", " ", "", "姓名"}));
    // The condition grid lists the same columns under its own heading, which mid(1) cuts off.
    EXPECT_EQ(v->fraDataPage->grdWhere->Cols(0).mid(1), QStringList({"EMPNO", "ENAME", "HIREDATE"}));
    QStringList pages;
    for (int i = 0; i < v->pagObject->count(); ++i)
        pages << v->pagObject->tabText(i);
    EXPECT_EQ(pages, QStringList({"定义信息", "源代码", "数据", "执行计划", "权限", "相关"}));
    EXPECT_FALSE(v->Modified());
    EXPECT_TRUE(v->actOutput->isEnabled());
    EXPECT_TRUE(v->actPrint->isEnabled());
    EXPECT_TRUE(v->actDataGenerate->isEnabled()) << "the test-data generator for the view";
    EXPECT_TRUE(v->txtSource->text().isEmpty()) << "the source is made on its page only";
}

TEST_F(ViewEditor, SourcePageInAWindowAndScriptOutput)
{
    // Switched on to show that the window ignores it: the text below has no FORCE, while script
    // output further down has one.
    ScriptOption.ViewForce = true;
    zqOption.ShowColumnSource = false;
    TfrmView* v = View("V_EMP", omSource);
    ASSERT_NE(v, nullptr);
    // The view's own comment is written with COMMENT ON TABLE. ENAME is the only column with a
    // comment, so just one column statement follows.
    EXPECT_EQ(v->txtSource->text(), "CREATE OR REPLACE VIEW SCOTT.V_EMP AS\n" + kQuery +
                                         "\n/\nCOMMENT ON TABLE SCOTT.V_EMP IS '员工视图'\n/\n"
                                         "COMMENT ON COLUMN SCOTT.V_EMP.ENAME IS '姓名'\n/")
        << "a window never writes FORCE";
    // The option is read when the source is made, so changing it takes effect with the next
    // Reload.
    zqOption.ShowColumnSource = true;
    v->Reload();
    EXPECT_TRUE(v->txtSource->text().startsWith("CREATE OR REPLACE VIEW SCOTT.V_EMP\n    (EMPNO,ENAME,HIREDATE)\nAS\n"));
    // Reloading a changed view asks first, and Return keeps the changes.
    v->SetModified(true);
    {
        DialogResponder r;
        r.Answer(IDNO);
        v->Reload();
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, "取消所有的变更吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
        EXPECT_TRUE(v->Modified());
    }
    v->SetModified(false);

    // Script output follows the script options; a copy is named in every statement.
    ScriptOption.ViewCol = false;
    // With the same options and view, script output differs from the window in three ways: FORCE
    // is written, lines end in CR LF, and the last slash has a line end after it.
    EXPECT_EQ(Script(47, "SCOTT", "V_EMP"), "CREATE OR REPLACE FORCE VIEW SCOTT.V_EMP AS\r\n" + QString(kQuery).replace("\n", "\r\n") +
                                                 "\r\n/\r\nCOMMENT ON TABLE SCOTT.V_EMP IS '员工视图'\r\n/\r\n"
                                                 "COMMENT ON COLUMN SCOTT.V_EMP.ENAME IS '姓名'\r\n/\r\n");
    ScriptOption.ViewForce = false;
    ScriptOption.ViewCol = true;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The last two arguments replace owner and name, so V_EMP of SCOTT comes out as HR.V_COPY.
    OutputScript(Logon()->Session(), 47, "SCOTT", "V_EMP", &buffer, "HR", "V_COPY");
    // The output is UTF-16, two bytes to a code unit, so the length passed is half the byte count.
    const QString copy = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data().constData()), buffer.size() / 2);
    EXPECT_TRUE(copy.startsWith("CREATE OR REPLACE VIEW HR.V_COPY\r\n    (EMPNO,ENAME,HIREDATE)\r\nAS\r\nSELECT EMPNO"))
        << copy.toStdString();
    EXPECT_TRUE(copy.contains("COMMENT ON TABLE HR.V_COPY IS"));
    EXPECT_TRUE(copy.contains("COMMENT ON COLUMN HR.V_COPY.ENAME IS"));
    // The query reads FROM EMP and does not contain V_EMP, so any hit here would be an old name
    // left in a statement.
    EXPECT_FALSE(copy.contains("V_EMP"));
    // A view that is not there gives no script.
    EXPECT_EQ(Script(47, "SCOTT", "GONE"), "");
}

TEST_F(ViewEditor, CommentChangeRecreatesTheTriggers)
{
    server.Dictionary().User("SCOTT").Trigger("V_EMP_IO", "V_EMP");
    // Both tables are defined without rows: scripting and compiling the trigger can query them and
    // simply find nothing.
    server.Dictionary().Define("ALL_TRIGGER_COLS",
                               "TRIGGER_OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                               "TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), COLUMN_LIST VARCHAR2(3), "
                               "COLUMN_USAGE VARCHAR2(17)");
    server.Dictionary().Define("ALL_ERRORS", "OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(12), SEQUENCE NUMBER, "
                                             "LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)");
    ScriptOption.Owner = 3; // the carried-over triggers name their schema all the same
    TfrmView* v = View("V_EMP");
    ASSERT_NE(v, nullptr);
    // Column 5 is the comment and row 1 is EMPNO, which had no comment before. Only this one may
    // be written; the unchanged comments on the view and on ENAME must not be sent again.
    v->grdColumn->SetEditText(5, 1, "编号");
    EXPECT_TRUE(v->Modified());
    server.ClearJournal();
    v->actCompile->trigger();
    // The journal also holds dictionary queries, so only statements that change something are
    // kept. The comment must come first and the trigger after it.
    const QStringList ran = server.Statements().filter(QRegularExpression("^(COMMENT|CREATE|DROP)"));
    ASSERT_EQ(ran.size(), 2) << ran.join("\n").toStdString();
    EXPECT_EQ(ran[0].trimmed(), "COMMENT ON COLUMN SCOTT.V_EMP.EMPNO IS '编号'");
    EXPECT_TRUE(ran[1].startsWith("CREATE OR REPLACE TRIGGER SCOTT.V_EMP_IO")) << ran[1].toStdString();
    EXPECT_FALSE(v->Modified());
}

TEST_F(ViewEditor, UnscriptableTriggerStopsTheCompile)
{
    // The list of triggers names LOST_TRG, but the dictionary has no such trigger, so its script
    // cannot be made. The compile has to find this out before it sends anything, or the view could
    // be replaced and the trigger lost.
    server.On("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME")
        .Returns("OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30)", {{"SCOTT", "LOST_TRG"}});
    TfrmView* v = View("V_EMP", omSource);
    ASSERT_NE(v, nullptr);
    // Clears what opening the view sent, so that the check at the end covers the compile alone.
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    v->actCompile->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("SCOTT.LOST_TRG")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(Ran(), QStringList()) << "nothing was sent";
}

TEST_F(ViewEditor, NewViewFromItsSkeleton)
{
    // Without the column list, the source read back after the compile goes straight from the name
    // to AS.
    zqOption.ShowColumnSource = false;
    TfrmView* v = View("");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "VIEW - 新建");
    EXPECT_EQ(v->pagObject->currentWidget(), v->tabSource);
    // A view that does not exist yet has nothing to show on these pages; the definition page comes
    // back after the compile.
    for (QWidget* tab : {v->tabDefine, v->tabData, v->tabExplan, v->tabGrant, v->tabCross})
        EXPECT_FALSE(Shown(v, tab));
    // A widget gets the keyboard focus only in an active window, and the steps below are driven by
    // focus changes.
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
    // Entering the editor without a name goes back to the name.
    v->txtSource->setFocus();
    // The focus may come back only once events are processed, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->txtName->hasFocus(); }, zqtest::kWaitMs));
    // Typed in lower case, the name appears as V1 in the skeleton, which is made when the focus
    // moves into the editor.
    QTest::keyClicks(v->txtName, "v1");
    v->txtSource->setFocus();
    EXPECT_EQ(v->txtSource->text(), "CREATE VIEW SCOTT.V1 AS\nSELECT");
    v->txtName->setFocus();
    v->txtName->selectAll();
    QTest::keyClicks(v->txtName, "V_NEW");
    v->txtSource->setFocus();
    // Going back to change the name makes the skeleton anew, so V_NEW replaces V1.
    EXPECT_EQ(v->txtSource->text(), "CREATE VIEW SCOTT.V_NEW AS\nSELECT");
    v->txtSource->setText("CREATE VIEW SCOTT.V_NEW AS\nSELECT EMPNO FROM EMP");
    // Compiled, it becomes the editor of the view the dictionary now has.
    server.OnMatch("^CREATE VIEW").Answers([this](const zqtest::Call&) {
        server.Dictionary().User("SCOTT").View("V_NEW", "EMPNO NUMBER(4)", "SELECT EMPNO FROM EMP");
        return zqtest::Reply{};
    });
    server.ClearJournal();
    v->actCompile->trigger();
    EXPECT_EQ(Ran(), QStringList({"CREATE VIEW SCOTT.V_NEW AS\nSELECT EMPNO FROM EMP"})) << "no trigger lines for a new view";
    EXPECT_FALSE(v->IsNew());
    EXPECT_FALSE(v->Modified());
    EXPECT_EQ(v->windowTitle(), "VIEW - SCOTT.V_NEW @ ORCL");
    EXPECT_TRUE(Shown(v, v->tabDefine));
    // This text is read back from the dictionary and is not what was typed: CREATE has become
    // CREATE OR REPLACE and a slash closes it.
    EXPECT_EQ(v->txtSource->text(), "CREATE OR REPLACE VIEW SCOTT.V_NEW AS\nSELECT EMPNO FROM EMP\n/");
    // Nothing changed: the warning, then the reload.
    DialogResponder r;
    r.Answer(IDOK);
    v->pagObject->setCurrentWidget(v->tabDefine);
    // Triggering a disabled action does nothing, so compile is enabled by hand to reach the check
    // for an unchanged view.
    v->actCompile->setEnabled(true);
    v->actCompile->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(ViewEditor, DataAndExplainPagesShareTheConditions)
{
    zqOption.PlanTable = "PLAN_TABLE";
    zqOption.PlanTableID = "OZQ";
    zqOption.WhereAutoQuote = true;
    TfrmView* v = View("V_EMP", omData);
    ASSERT_NE(v, nullptr);
    TfraDataPage* page = v->fraDataPage;
    // Opening on the data page reads the rows once by itself; later counts start from this one
    // query.
    ASSERT_EQ(queries, QStringList({"SELECT \"EMPNO\", \"ENAME\", \"HIREDATE\" FROM \"SCOTT\".\"V_EMP\""}));
    EXPECT_EQ(page->lblRecord->text(), "显示件数");
    EXPECT_FALSE(v->actDelete->isEnabled()) << "no delete on the data page";
    // Row 2 is ENAME and gets the value SMITH without quotes; column 6 of row 1 puts EMPNO first
    // in the sort order. Together they give WHERE ENAME = 'SMITH' and ORDER BY EMPNO.
    page->grdWhere->SetCells(1, 2, "SMITH");
    page->grdWhere->SetCells(6, 1, "1");
    page->btnExec->trigger();
    const QString select = "SELECT \"EMPNO\", \"ENAME\", \"HIREDATE\" FROM \"SCOTT\".\"V_EMP\" WHERE ENAME = 'SMITH'  ORDER BY EMPNO";
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries.last(), select) << "the view's type list quotes the VARCHAR2 value";

    // The plan row must be ready before the page is switched, since the switch itself explains the
    // statement and reads the plan.
    server.OnMatch("FROM PLAN_TABLE").Returns("LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), "
                                               "OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), COST NUMBER, "
                                               "BYTES NUMBER, OPTIMIZER VARCHAR2(30)",
                                               {{0, "SELECT STATEMENT", "", "", "", 3, 40, "ALL_ROWS"}});
    server.ClearJournal();
    v->pagObject->setCurrentWidget(v->tabExplan);
    // The explain page takes the very statement the data page last ran, conditions and order
    // included.
    EXPECT_EQ(v->fraExplan->SQL(), select);
    EXPECT_EQ(page->pnlWhere->parentWidget(), v->splExplan) << "the condition area moved onto the explain page";
    EXPECT_FALSE(server.Statements().filter("EXPLAIN PLAN").isEmpty());
    v->pagObject->setCurrentWidget(v->tabData);
    // There is one condition area, moved between the two pages, so an entry made on either page
    // holds for both.
    EXPECT_EQ(page->pnlWhere->parentWidget(), page->splWhere);

    // Another row limit warning than the table's.
    page->txtRecord->setText("0");
    DialogResponder r;
    r.Answer(IDOK);
    page->btnExec->trigger();
    EXPECT_EQ(r.Asked(0).text, "表示件数请输入1以上的整数。");
}

TEST_F(ViewEditor, RefreshAsksAboutACellTypedIntoTheDataPage)
{
    // Lets cells be edited in place; the test needs a typed value that has not been posted.
    zqOption.UpdateMode = true;
    TfrmView* v = View("V_EMP", omData);
    ASSERT_NE(v, nullptr);
    TzqDBGridV* grid = v->fraDataPage->fraData->grdData1;
    grid->SetSelectedIndex(1);
    grid->SetEditorMode(true);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    QTest::keyClicks(grid->InplaceEditor(), "X");
    // Makes sure the typing really left a pending edit; otherwise the refresh would ask nothing
    // and the queued answers would go unused.
    ASSERT_TRUE(v->fraDataPage->fraData->PendingEdit());
    // Cancel keeps the typed value and reads nothing; No drops it and reads the rows again.
    DialogResponder r;
    // The answers are used in order, one for each refresh. The count of queries shows the effect:
    // still 1 after Cancel, 2 after No.
    r.Answer(IDCANCEL).Answer(IDNO);
    v->actRefresh->trigger();
    EXPECT_EQ(queries.size(), 1);
    EXPECT_TRUE(v->fraDataPage->fraData->PendingEdit());
    v->actRefresh->trigger();
    EXPECT_EQ(queries.size(), 2);
    EXPECT_FALSE(v->fraDataPage->fraData->PendingEdit());
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "编辑中的数据还没有更新到数据库。\r\n更新吗？");
    // Neither answer may write the typed value to the database.
    EXPECT_TRUE(server.Statements().filter(QRegularExpression("^UPDATE")).isEmpty());
}

TEST_F(ViewEditor, ViewDroppedBySomeoneElse)
{
    // The name is not in the dictionary, yet a window opens, since the definition page accepts an
    // empty result. The error comes only when the source page needs the view's text.
    TfrmView* v = View("V_GONE");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->grdColumn->Cells(0, 1), "") << "the definition page shows it empty";
    DialogResponder r;
    r.Answer(IDOK);
    v->pagObject->setCurrentWidget(v->tabSource);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
}

TEST_F(ViewEditor, NewViewButtonCommentDialogAndSave)
{
    Logon();
    // The new buttons carry the editor's number as their data, so the view's button is found by 47
    // and not by its position or caption.
    const auto button = std::find_if(main->btnNew.begin(), main->btnNew.end(), [](QAction* b) { return b->data().toInt() == 47; });
    ASSERT_NE(button, main->btnNew.end());
    const int before = Windows();
    (*button)->trigger();
    ASSERT_EQ(Windows(), before + 1);

    // A comment changed in the long-text dialog counts as a change; the same text does not.
    TfrmView* v = View("V_EMP");
    ASSERT_NE(v, nullptr);
    // Column 5 of row 2 is the comment of ENAME. The first dialog is closed with its text
    // untouched, the second with a new one, and both are accepted with the same result code, so
    // only the text decides.
    v->grdColumn->FocusCell(5, 2);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { d.done(1); });
        emit v->grdColumn->OnEditButtonClick();
    }
    EXPECT_FALSE(v->Modified());
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            static_cast<TfrmMemo&>(d).txtComment->setText("全名");
            d.done(1);
        });
        emit v->grdColumn->OnEditButtonClick();
    }
    EXPECT_EQ(v->grdColumn->Cells(5, 2), "全名");
    EXPECT_TRUE(v->Modified());
    EXPECT_FALSE(v->actSave->isEnabled()) << "output waits for the change";
    // Save is disabled while the view is modified, and triggering it then would do nothing, so the
    // change is laid aside before the output is tried.
    v->SetModified(false);
    v->grdColumn->Save();
    v->txtComment->Save();

    // Save: the text-mode script, under a safe default name; the folder is remembered.
    ScriptOption.ViewForce = true;
    ScriptOption.ViewCol = false;
    const QString path = zqtest::TestDir() + "/view.sql";
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
             auto* fd = qobject_cast<QFileDialog*>(&d);
             ASSERT_NE(fd, nullptr);
             // The suggested name joins schema and view with a dot; only the part after the last
             // slash is compared, as the folder may differ.
             EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1), "SCOTT.V_EMP.sql");
             fd->selectFile(path);
             // QFileDialog makes done() protected while QDialog has it public, so the call goes
             // through the base class.
             static_cast<QDialog*>(fd)->done(QDialog::Accepted);
         }).Answer(IDOK);
        v->actSave->trigger();
        EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(GetTextEncoding().decodeFile(file.readAll()).startsWith("CREATE OR REPLACE FORCE VIEW SCOTT.V_EMP AS\r\nSELECT"));
    // The remembered folder ends in a slash.
    EXPECT_EQ(zqOption.FileDir, zqtest::TestDir() + "/");
    // Writing the script must put the source mode back, or the source page would go on making its
    // text in the output form, with FORCE.
    EXPECT_EQ(v->SourceMode, smShow);
}

TEST_F(ViewEditor, PrintsTheTextModeScript)
{
    ScriptOption.ViewForce = true;
    ScriptOption.ViewCol = false;
    TfrmView* v = View("V_PLAIN");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->actPrint->isEnabled());
    QList<QStringList> pages;
    DialogResponder r;
    // The preview opens from inside the print dialog, so its answer has to be queued before this
    // click. The pages are read while the preview is open.
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnPreview->click(); });
    r.AnswerWith([&](QDialog& d) {
        for (int i = 0; i < prtData().PageCount(); ++i)
            pages << zqtest::TextCatcher::Lines(prtData().GetPage(i));
        d.reject();
    });
    v->actPrint->trigger();
    // V_PLAIN has no comments, so the script is one statement and fits on one page, with the
    // view's name on top. FORCE shows that printing uses the output form and not the window's.
    EXPECT_EQ(pages, QList<QStringList>({{"SCOTT.V_PLAIN", "CREATE OR REPLACE FORCE VIEW SCOTT.V_PLAIN AS",
                                          "SELECT 1 ID FROM DUAL", "/", "1"}}));
    EXPECT_EQ(v->SourceMode, smShow);
    // Typing in the comment box is enough to mark the view as modified, which disables printing.
    v->txtComment->setText("x");
    EXPECT_FALSE(v->actPrint->isEnabled()) << "not while modified";
}

TEST_F(ViewEditor, Delete)
{
    TfrmView* v = View("V_PLAIN");
    ASSERT_NE(v, nullptr);
    server.ClearJournal();
    DialogResponder r;
    // Yes answers the question and OK the notice that the view is gone. V_PLAIN has no triggers
    // here, and a single DROP is all that is sent.
    r.Answer(IDYES).Answer(IDOK);
    v->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    EXPECT_EQ(Ran(), QStringList({"DROP VIEW SCOTT.V_PLAIN"}));
}

} // namespace
