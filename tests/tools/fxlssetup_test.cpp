// The report definition editor as a user meets it from the Tools menu: creating a definition and
// running its report, the name proposal and the kind change, renaming and deleting, the checks,
// the questions on switching and closing, and files that cannot be read.

#include "tools/fxlssetup.h"

#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "controls/zqtabstrip.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/zqtest.h"
#include "tools/menudialog.h"
#include "tools/foption.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {

// Drives the report definition editor inside its modal window and checks what the user sees
// against what ends up on disk. Definitions reach the disk either through WriteDef, before Open
// brings up the window that lists them, or through the editor's own save; FileOf, Tabs and Menu
// read the results back. Open runs the test body while the window is shown and returns after it
// has closed. The responder r is shared by all of this, so a test queues its answers before the
// action that asks, in the order the dialogs appear.
class ReportDefinitionEditor : public zqtest::ObjectWindowTest {
protected:
    // Opens the editor from the Tools menu and lets act work on it; closing it afterwards may ask
    // questions, answered by closeAnswers.
    void Open(const std::function<void(TfrmXLSSetup&)>& act, const QList<int>& closeAnswers = {})
    {
        // OpenFromMenu queues closeAnswers after act has returned, so a question raised inside act
        // cannot use up an answer meant for the closing.
        zqtest::OpenFromMenu<TfrmXLSSetup>(r, *main, "actToolReportSetup", act, closeAnswers);
    }
    static void Kind(TfrmXLSSetup& w, int kind)
    {
        // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is
        // emitted by hand, even when the index stays the same.
        w.cmbDataType->setCurrentIndex(kind);
        emit w.cmbDataType->activated(kind);
    }
    // Enters rows (row, column, item) into a grid as a user does, each into the entry row.
    static void Enter(TfrmXLSSetup& w, TReportGrid g, const QList<QStringList>& rows)
    {
        TzqStringGrid* grid = w.grids[g];
        for (const QStringList& row : rows) {
            // The last row is looked up afresh for each entry because filling the entry row
            // appends another. In an empty grid of 2 rows (captions and entry row) the first entry
            // goes to row 1, the next to row 2.
            const int at = grid->RowCount() - 1;
            for (int col = 2; col >= 0; --col)
                grid->SetEditText(col, at, row[col]);
        }
    }
    static QStringList Tabs(const TfrmXLSSetup& w)
    {
        QStringList tabs;
        for (int i = 0; i < w.tabReport->count(); ++i)
            tabs << w.tabReport->tabText(i);
        return tabs;
    }
    QStringList Menu() const
    {
        QStringList names;
        for (QAction* a : main->mnuReportMenu->actions())
            if (a->property("zqReportName").isValid())
                names << a->property("zqReportName").toString();
        return names;
    }
    static void WriteDef(const QString& name, const QByteArray& bytes)
    {
        const QString path = ReportDefinitionFile(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray FileOf(const QString& name)
    {
        QFile f(ReportDefinitionFile(name));
        // A missing file and an empty one both give an empty array, so the tests that expect a
        // deletion ask QFile::exists instead.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString LastAsked() const { return r.Asked(r.Count() - 1).text; }

    DialogResponder r;
};

TEST_F(ReportDefinitionEditor, ANewDefinitionRunsFromTheReportMenu)
{
    AddRow("EMP", "SCOTT", "TABLE", 45);
    AddRow("DEPT", "SCOTT", "TABLE", 45);
    w->lstObject->SetSelected(0, true);
    w->lstObject->SetSelected(1, true);
    server.On(kReportDatesSQL).Returns("C VARCHAR2(10), U VARCHAR2(10)", {{"2020-01-01", "2020-01-02"}});
    server.On(kReportCommentSQL).Returns("COMMENTS VARCHAR2(4000)", {{"c"}});
    // Inside the lambda w is the editor and hides the fixture's w, the connection window, which is
    // used again after Open.
    Open([&](TfrmXLSSetup& w) {
        EXPECT_EQ(w.windowTitle(), "报表定义");
        EXPECT_EQ(w.tabReport->count(), 0);
        EXPECT_EQ(w.cmbDataType->count(), 3);
        EXPECT_FALSE(w.rdoOutputType->isEnabled());
        Kind(w, 0);
        EXPECT_EQ(w.txtName->text(), "对象一览") << "the kind's caption is proposed";
        EXPECT_TRUE(w.Changed());
        w.txtName->setText("LIST");
        w.txtBodyTop->setText("2");
        w.txtBodyCount->setText("5");
        Enter(w, rgHeader, {{"1", "1", "对象类型"}});
        Enter(w, rgBody1, {{"1", "1", "连号"}, {"1", "2", "对象名"}, {"", "", ""}});
        // Row 0 holds the captions, rows 1 and 2 the items and row 3 the entry row: the third
        // entry, all empty, did not add an item.
        EXPECT_EQ(w.grids[rgBody1]->RowCount(), 4) << "an entry row remains below the items";
        // The body 1 items of the object list, in table order.
        QStringList items;
        emit w.grids[rgBody1]->OnGetPickListitems(2, 1, items);
        EXPECT_EQ(items, QStringList({"连号", "对象名", "SCHEMA", "创建日期", "更新日期", "注释"}));
        w.actOk->trigger();
        EXPECT_FALSE(w.Changed());
        EXPECT_EQ(Tabs(w), QStringList({"LIST"}));
        EXPECT_EQ(Menu(), QStringList({"LIST"})) << "the menus follow the save at once";
        EXPECT_EQ(w.grids[rgBody1]->Cells(2, 2), "对象名") << "the saved definition is shown";
    });
    // The one dialog counted is the editor itself, so neither the save nor the closing asked
    // anything.
    EXPECT_EQ(r.Count(), 1);
    // The grid's captions are stored as fixed names, 连号 as SEQ and 对象名 as OBJECTNAME. The
    // definition's own name is not in the document; the file name alone carries it.
    EXPECT_EQ(FileOf("LIST"),
              "<ZQDOC ZQDOC-VERSION=\"2\">\n"
              "  <XLSDEF XLSFILE=\"\" BODYTOP=\"2\" BODYCOUNT=\"5\" OUTPUTTYPE=\"0\" TYPE=\"OBJECT\">\n"
              "    <HEADER NAME=\"OBJECTTYPE\" ROW=\"1\" COL=\"1\"/>\n"
              "    <BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/>\n"
              "    <BODY NAME=\"OBJECTNAME\" ROW=\"1\" COL=\"2\"/>\n"
              "  </XLSDEF>\n"
              "</ZQDOC>");

    // 报表输出 → LIST on the connection window's selection.
    QAction* item = nullptr;
    for (QAction* a : w->Action("mnuReport")->menu()->actions())
        if (a->text() == "LIST")
            item = a;
    ASSERT_NE(item, nullptr);
    const QString out = dir.path() + "/list.xlsx";
    zqtest::AnswerSaveDialog(r, out);
    r.Answer(IDOK);
    item->trigger();
    EXPECT_EQ(LastAsked(), "LIST 已经输出。");
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(out, "TABLE.SCOTT");
    EXPECT_EQ(sheet.Cell(0, 0), "TABLE");
    EXPECT_EQ(sheet.Cell(1, 0), "1");
    EXPECT_EQ(sheet.Cell(1, 1), "DEPT");
    EXPECT_EQ(sheet.Cell(2, 1), "EMP");
}

TEST_F(ReportDefinitionEditor, NamesKindsRenameAndDelete)
{
    WriteDef("表的定义", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="TABLE" BODYTOP="1" BODYCOUNT="1" OUTPUTTYPE="5"><HEADER NAME="NOPE" ROW="1" COL="1"/><BODY2 NAME="CONSTNAME" ROW="2" COL="3"/></XLSDEF></ZQDOC>)");
    WriteDef("B", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="VIEW" BODYTOP="4" BODYCOUNT="2" OUTPUTTYPE="-3"/></ZQDOC>)");
    Open([&](TfrmXLSSetup& w) {
        EXPECT_EQ(Tabs(w), QStringList({"B", "表的定义"}));
        EXPECT_EQ(w.cmbDataType->currentText(), "视图定义");
        // Values out of range are pulled to the nearest end: -3 becomes -1, no button chosen, and
        // the 5 of the other file becomes 1.
        EXPECT_EQ(w.rdoOutputType->ItemIndex(), -1);
        EXPECT_TRUE(w.rdoOutputType->isEnabled());
        // The correction made on reading does not count as a user's change; otherwise the tab
        // switch below would ask a question.
        EXPECT_FALSE(w.Changed());

        w.tabReport->setCurrentIndex(1);
        EXPECT_EQ(w.txtName->text(), "表的定义");
        EXPECT_EQ(w.rdoOutputType->ItemIndex(), 1);
        EXPECT_EQ(w.grids[rgHeader]->Cells(2, 1), "对象一览") << "an unknown item";
        EXPECT_EQ(w.grids[rgBody2]->Cells(2, 1), "制约索引名");
        EXPECT_EQ(w.grids[rgBody2]->Cells(0, 1), "2");
        EXPECT_EQ(w.grids[rgBody2]->RowCount(), 3);

        // Row actions: the entry row and the first row cannot move up, the row above the entry row not down.
        TzqStringGrid* body2 = w.grids[rgBody2];
        // With a single item, row 1 is both the first row and the one above the entry row, so up
        // and down are both disabled.
        body2->SetRow(1);
        EXPECT_FALSE(w.rowActions[rgBody2][TfrmXLSSetup::raUp]->isEnabled());
        EXPECT_FALSE(w.rowActions[rgBody2][TfrmXLSSetup::raDown]->isEnabled());
        EXPECT_TRUE(w.rowActions[rgBody2][TfrmXLSSetup::raAdd]->isEnabled());
        w.rowActions[rgBody2][TfrmXLSSetup::raAdd]->trigger();
        EXPECT_EQ(body2->RowCount(), 4);
        EXPECT_EQ(body2->Cells(2, 2), "制约索引名");
        EXPECT_TRUE(w.Changed());
        // Adding a definition is barred while the shown one has unsaved changes; after the saves
        // further down the same action opens a third tab.
        EXPECT_FALSE(w.actAdd->isEnabled());

        // The kind change empties the grids.
        Kind(w, 2);
        EXPECT_EQ(body2->RowCount(), 2);
        EXPECT_EQ(w.grids[rgHeader]->Cells(2, 1), "");

        // Rename: only the new file is left; the list shows the first definition again.
        w.txtName->setText("C");
        w.actOk->trigger();
        EXPECT_EQ(Tabs(w), QStringList({"B", "C"}));
        EXPECT_EQ(w.txtName->text(), "B");
        EXPECT_FALSE(QFile::exists(ReportDefinitionFile("表的定义")));
        EXPECT_TRUE(FileOf("C").contains("TYPE=\"VIEW\""));
        EXPECT_EQ(Menu(), QStringList({"B", "C"}));

        // A name that differs only in blanks at its end names the same file, which stays.
        w.txtName->setText("B  ");
        w.actOk->trigger();
        EXPECT_TRUE(FileOf("B").contains("OUTPUTTYPE=\"-1\"")) << "written back as read";

        // A new tab with the proposal past the taken names.
        w.actAdd->trigger();
        EXPECT_EQ(w.tabReport->count(), 3);
        Kind(w, 2);
        EXPECT_EQ(w.txtName->text(), "视图定义");
        // The tab is relabelled without touching a file, which is enough to make the name taken:
        // the proposal goes by the tab texts and adds 1 when the plain caption is in use.
        w.tabReport->setTabText(0, "视图定义");
        Kind(w, 1);
        EXPECT_EQ(w.txtName->text(), "视图定义") << "a name is proposed only for an empty field";
        w.txtName->clear();
        Kind(w, 2);
        EXPECT_EQ(w.txtName->text(), "视图定义1");
        w.tabReport->setTabText(0, "B");
        // Dropped by the question of refresh.
        r.Answer(IDYES);
        w.actRefresh->trigger();
        EXPECT_EQ(LastAsked(), "取消所有的变更吗？");
        EXPECT_EQ(Tabs(w), QStringList({"B", "C"}));

        // Delete.
        w.tabReport->setCurrentIndex(1);
        r.Answer(IDYES);
        w.actDelete->trigger();
        EXPECT_EQ(r.Asked(r.Count() - 1).text, "删除此Excel定义吗？");
        EXPECT_EQ(r.Asked(r.Count() - 1).defaultButton, IDNO);
        EXPECT_EQ(Tabs(w), QStringList({"B"}));
        EXPECT_FALSE(QFile::exists(ReportDefinitionFile("C")));
        EXPECT_EQ(Menu(), QStringList({"B"}));
    });
}

TEST_F(ReportDefinitionEditor, ChecksOnEverySavePath)
{
    WriteDef("A", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="TABLE" BODYTOP="1" BODYCOUNT="1"/></ZQDOC>)");
    WriteDef("B", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="INDEX" BODYTOP="1" BODYCOUNT="1"/></ZQDOC>)");
    const QByteArray a = FileOf("A");
    const QByteArray b = FileOf("B");
    Open(
        [&](TfrmXLSSetup& w) {
            w.tabReport->setCurrentIndex(1);
            EXPECT_EQ(w.cmbDataType->currentIndex(), -1) << "a kind the editor does not offer";
            w.txtXlsFile->setText("t.xls");
            const auto refused = [&](const char* message) {
                r.Answer(IDOK);
                w.actOk->trigger();
                EXPECT_EQ(LastAsked(), message);
                EXPECT_TRUE(w.Changed());
            };
            refused("请输入定义类型。");
            Kind(w, 1);
            w.txtName->setText(" ");
            refused("请输入Excel定义名。");
            // This name already collides with A, since letter case is ignored, but the collision
            // is reported only once the body lines and the grid positions are right: the duplicate
            // check comes after those.
            w.txtName->setText("a");
            w.txtBodyTop->setText("0");
            refused("指定行无效。");
            w.txtBodyTop->setText("1");
            w.txtBodyCount->setText("");
            refused("指定行无效。");
            w.txtBodyCount->setText("3");
            // The second entry has the letter x as its column, and the refusal puts the cursor on
            // that very cell.
            Enter(w, rgBody2, {{"9", "9", ""}, {"1", "x", "连号"}});
            refused("所指定的位无效。");
            EXPECT_EQ(w.grids[rgBody2]->Row(), 2);
            EXPECT_EQ(w.grids[rgBody2]->Col(), 1);
            w.grids[rgBody2]->SetEditText(1, 2, "2");
            Enter(w, rgHeader, {{"0", "1", "SCHEMA"}});
            refused("指定行无效。");
            w.grids[rgHeader]->SetEditText(0, 1, "1");
            refused("相同的Excel定义名已经存在。");
            for (const char* bad : {"x/y", "..", ".a", "a:b"}) {
                w.txtName->setText(bad);
                refused("请输入不含 / \\ : * ? \" < > | 且不以 . 开头的Excel定义名。");
            }
            // The switching question saves under the same checks and keeps the form.
            w.txtName->setText("A");
            r.Answer(IDYES).Answer(IDOK);
            w.tabReport->setCurrentIndex(0);
            EXPECT_EQ(LastAsked(), "相同的Excel定义名已经存在。");
            // The failed save takes the tab bar back to B, so the form and the selected tab still
            // belong together.
            EXPECT_EQ(w.tabReport->currentIndex(), 1);
            EXPECT_EQ(w.txtName->text(), "A");
            r.Answer(IDCANCEL);
            w.tabReport->setCurrentIndex(0);
            EXPECT_EQ(w.tabReport->currentIndex(), 1);
            // The closing question too, and the window stays open.
            r.Answer(IDYES).Answer(IDOK);
            w.reject();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(LastAsked(), "相同的Excel定义名已经存在。");
        },
        {IDNO});
    // The form was still changed when the window was closed, and the No passed to Open dropped the
    // changes, so both files keep their bytes.
    EXPECT_EQ(FileOf("A"), a);
    EXPECT_EQ(FileOf("B"), b);
}

TEST_F(ReportDefinitionEditor, UnreadableFilesAndTheLayout)
{
    WriteDef("A", "not xml");
    WriteDef("B", R"(<ZQDOC ZQDOC-VERSION="3"><XLSDEF TYPE="TABLE"/></ZQDOC>)");
    WriteDef("C", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="TABLE" BODYTOP="7"/></ZQDOC>)");
    r.Answer(IDOK); // the first file's error, shown before the window; it opens all the same
    Open([&](TfrmXLSSetup& w) {
        EXPECT_EQ(r.Asked(0).text, "不能识别指定文件的格式。");
        EXPECT_EQ(Tabs(w), QStringList({"A", "B", "C"}));
        r.Answer(IDOK);
        w.tabReport->setCurrentIndex(1);
        EXPECT_EQ(LastAsked(), "与该版本的文件不对应。");
        // No answer is queued for this switch: an unreadable definition does not count as changed.
        w.tabReport->setCurrentIndex(2);
        EXPECT_EQ(w.txtBodyTop->text(), "7");
        w.grids[rgHeader]->SetColWidths(2, 201);
    });
    TzqRegistry reg;
    // The layout is written on closing, so it can be checked only after Open has returned. The
    // value name joins the grid's name and the column number, HEADER and 2.
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\XLSSETUP", false));
    EXPECT_EQ(reg.ReadInteger("HEADER2"), 201);
    EXPECT_TRUE(reg.ValueExists("Width"));
    reg.CloseKey();
    // File A is still unreadable, so its error comes up again and needs its own answer.
    r.Answer(IDOK);
    Open([&](TfrmXLSSetup& w) { EXPECT_EQ(w.grids[rgHeader]->ColWidths(2), 201); });
}

} // namespace
