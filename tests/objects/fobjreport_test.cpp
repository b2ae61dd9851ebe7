// The Excel list report of the selected objects, run from the report menus as a user runs it:
// definitions and templates written into the data folder, the dictionary answered by the test
// server, the workbook read back.

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/testserver.h"
#include "support/workbookcheck.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <xlsxwriter.h>

namespace {

void WriteFile(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString XlsDef()
{
    return DataFolder + "xlsdef/";
}

// A template of a title row, a header row and a body row with a mark in column F: the sheets
// "说明" and the active "一览".
void MakeListTemplate(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* notes = workbook_add_worksheet(wb, "说明");
    worksheet_write_string(notes, 0, 0, "notes", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "一览");
    worksheet_write_string(ws, 0, 0, "类型", nullptr);
    worksheet_write_string(ws, 0, 2, "所有者", nullptr);
    worksheet_write_string(ws, 2, 5, "体", nullptr);
    worksheet_activate(ws);
    workbook_close(wb);
}

// Two rows per entry: number, name, dates in the first, the comment below the name.
const char* const kListDef =
    "<?xml version=\"1.0\"?><ZQDOC ZQDOC-VERSION=\"2\">"
    "<XLSDEF TYPE=\"OBJECT\" XLSFILE=\"list.xls\" BODYTOP=\"9\" BODYCOUNT=\"9\"/>"
    "<XLSDEF TYPE=\"OBJECT\" XLSFILE=\"list.xls\" BODYTOP=\"3\" BODYCOUNT=\"1\">"
    "<HEADER NAME=\"OBJECTTYPE\" ROW=\"1\" COL=\"2\"/><HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"4\"/>"
    "<HEADER NAME=\"SEQ\" ROW=\"1\" COL=\"5\"/>"
    "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"OBJECTNAME\" ROW=\"1\" COL=\"2\"/>"
    "<BODY NAME=\"CDATE\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"UDATE\" ROW=\"1\" COL=\"4\"/>"
    "<BODY NAME=\"COMMENT\" ROW=\"2\" COL=\"2\"/><BODY NAME=\"NOPE\" ROW=\"1\" COL=\"7\"/>"
    "</XLSDEF></ZQDOC>";

class ListReport : public zqtest::ObjectWindowTest {
protected:
    void SetUp() override
    {
        // The main window lists the definitions as it starts.
        WriteFile(XlsDef() + "LIST.def", kListDef);
        WriteFile(XlsDef() + "表定义.def", "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"0\"/></ZQDOC>");
        WriteFile(XlsDef() + "表定义2.def", "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\"/></ZQDOC>");
        MakeListTemplate(XlsDef() + "list.xlsx");
        ObjectWindowTest::SetUp();
        AddRow("V1", "A", "VIEW", 47);
        AddRow("T2", "B", "TABLE", 45);
        AddRow("t1", "A", "TABLE", 45);
        AddRow("P", "A", "PROCEDURE", 52);
        AddRow("T0", "A", "TABLE", 45);
        AddRow("T0.P1", "A", "TABLE PARTITION", 73);
        AddRow("X", "A", "SEQUENCE", 58);
        for (int row = 0; row < 6; ++row)
            w->lstObject->SetSelected(row, true);
        server.On(kReportDatesSQL).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            const QString name = call.binds.value("NAME").toString();
            reply.result = zqtest::ResultSet("C VARCHAR2(10), U VARCHAR2(10)",
                                             {{"2020-01-01", name == "T0" ? "2020-01-01" : "2021-02-03"}});
            return reply;
        });
        server.On(kReportCommentSQL).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("COMMENTS VARCHAR2(4000)", {{"注释" + call.binds.value("NAME").toString()}});
            return reply;
        });
    }
    QAction* Item(const QString& caption)
    {
        for (QAction* a : w->Action("mnuReport")->menu()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Runs report caption from the connection window's menu into file; the save dialog's proposal
    // goes to proposed. Every further question is answered with OK.
    void Run(DialogResponder& r, const QString& caption, const QString& file, QString* proposed = nullptr)
    {
        zqtest::AnswerSaveDialog(r, file, proposed);
        r.Answer(IDOK);
        QAction* item = Item(caption);
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
};

TEST_F(ListReport, OneSheetPerTypeAndOwnerOnTheTemplateWithTheBodyRepeated)
{
    WriteFile(dir.path() + "/LIST.xlsx", "taken"); // the proposal is numbered past it
    DialogResponder r;
    QString proposed;
    const QString out = dir.path() + "/out/list.xlsx";
    Run(r, "LIST", out, &proposed);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(QFileInfo(proposed).fileName(), "LIST01.xlsx");
    EXPECT_EQ(r.Asked(1).text, "LIST 已经输出。");
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/out/");
    EXPECT_EQ(w->lstObject->SelCount(), 0); // the partition too
    EXPECT_TRUE(w->lstObject->IsSelected(6) == false);

    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet t = zq::ReadWorkbookSheet(out, "TABLE.A");
    // The first group takes the template sheet, which stays last; copies come before it.
    EXPECT_EQ(t.sheetNames, QStringList({"说明", "TABLE.A", "TABLE.B", "VIEW.A", "PROCEDURE.A"}));
    EXPECT_EQ(t.Cell(0, 0), "类型");
    EXPECT_EQ(t.Cell(0, 1), "TABLE");
    EXPECT_EQ(t.Cell(0, 3), "A");
    EXPECT_EQ(t.Cell(0, 4), ""); // SEQ means nothing in the header
    // Sorted without regard to case: T0, t1; two rows per entry, the block copied for the second.
    EXPECT_EQ(t.Cell(2, 0), "1");
    EXPECT_EQ(t.Cell(2, 1), "T0");
    EXPECT_EQ(t.Cell(2, 2), "2020-01-01");
    EXPECT_EQ(t.Cell(2, 3), ""); // changed on the day it was made
    EXPECT_EQ(t.Cell(3, 1), "注释T0");
    EXPECT_EQ(t.Cell(4, 0), "2");
    EXPECT_EQ(t.Cell(4, 1), "t1");
    EXPECT_EQ(t.Cell(4, 3), "2021-02-03");
    EXPECT_EQ(t.Cell(5, 1), "注释t1");
    EXPECT_EQ(t.Cell(2, 5), "体");
    EXPECT_EQ(t.Cell(4, 5), "体");
    EXPECT_EQ(t.Cell(6, 5), "");
    EXPECT_EQ(t.Cell(2, 6), ""); // the unknown item
    const zq::TWorkbookSheet v = zq::ReadWorkbookSheet(out, "VIEW.A");
    EXPECT_EQ(v.Cell(2, 1), "V1");
    EXPECT_EQ(v.Cell(3, 1), "注释V1");
    EXPECT_EQ(v.Cell(4, 5), "");
    const zq::TWorkbookSheet p = zq::ReadWorkbookSheet(out, "PROCEDURE.A");
    EXPECT_EQ(p.Cell(0, 1), "PROCEDURE");
    EXPECT_EQ(p.Cell(2, 1), "P");
    EXPECT_EQ(p.Cell(3, 1), "");
    EXPECT_EQ(zq::ReadWorkbookSheet(out, "说明").Cell(0, 0), "notes");
    // The comment is asked for tables and views only.
    EXPECT_FALSE(server.Journal().join('\n').contains(QRegularExpression("TABLE_NAME = :NAME[^\n]*\\bP\\b")));
    int comments = 0;
    for (const QString& s : server.Journal())
        comments += s.contains("ALL_TAB_COMMENTS") ? 1 : 0;
    EXPECT_EQ(comments, 4);
}

TEST_F(ListReport, WithoutATemplateANewWorkbookGetsASheetPerGroup)
{
    WriteFile(XlsDef() + "LIST.def", QByteArray(kListDef).replace("list.xls", "none.xlsx"));
    DialogResponder r;
    const QString out = dir.path() + "/new.xlsx";
    Run(r, "LIST", out);
    EXPECT_EQ(r.Asked(1).text, "LIST 已经输出。");
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet t = zq::ReadWorkbookSheet(out, "TABLE.A");
    EXPECT_EQ(t.sheetNames, QStringList({"PROCEDURE.A", "TABLE.A", "TABLE.B", "VIEW.A"}));
    EXPECT_EQ(t.Cell(0, 1), "TABLE");
    EXPECT_EQ(t.Cell(4, 1), "t1");
    EXPECT_EQ(t.cells.size(), 2 + 5 + 4); // the header, two entries of five items, one update date empty
}

TEST_F(ListReport, RefusedDefinitionsTouchNoFile)
{
    const struct {
        QByteArray def;
        QString message;
    } cases[] = {
        {"not xml <", "不能识别指定文件的格式。"},
        {"<ZQDOC ZQDOC-VERSION=\"3\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\"/></ZQDOC>", "与该版本的文件不对应。"},
        {"<ZQDOC><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\"/></ZQDOC>", "与该版本的文件不对应。"},
        {"<OTHER ZQDOC-VERSION=\"2\"/>", "与该版本的文件不对应。"},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF BODYCOUNT=\"1\"/></ZQDOC>", "BODYTOP"},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"x\"/></ZQDOC>", "BODYCOUNT"},
    };
    for (const auto& c : cases) {
        WriteFile(XlsDef() + "LIST.def", c.def);
        for (int row = 0; row < 3; ++row)
            w->lstObject->SetSelected(row, true);
        DialogResponder r;
        const QString out = dir.path() + "/refused.xlsx";
        Run(r, "LIST", out);
        ASSERT_EQ(r.Count(), 2) << c.def.toStdString();
        EXPECT_TRUE(r.Asked(1).text.contains(c.message)) << r.Asked(1).text.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ListReport, ADictionaryFailureKeepsWhatWasWrittenAndNamesTheObject)
{
    server.On(kReportDatesSQL).Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        if (call.binds.value("NAME").toString() == "V1") {
            reply.errorCode = 942;
            reply.errorText = "table or view does not exist";
            return reply;
        }
        reply.result = zqtest::ResultSet("C VARCHAR2(10), U VARCHAR2(10)", {{"2020-01-01", "2020-01-02"}});
        return reply;
    });
    DialogResponder r;
    const QString out = dir.path() + "/part.xlsx";
    Run(r, "LIST", out);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(r.Asked(1).text.contains("VIEW A.V1")) << r.Asked(1).text.toStdString();
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-00942"));
    EXPECT_FALSE(r.Asked(1).text.contains("已经输出"));
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    EXPECT_EQ(zq::ReadWorkbookSheet(out, "TABLE.B").Cell(2, 1), "T2");
    EXPECT_EQ(zq::ReadWorkbookSheet(out, "VIEW.A").Cell(2, 1), "");
}

TEST_F(ListReport, BothMenusListTheReportsAndTheEditorsEnableTheDefinitionReports)
{
    QMenu* menu = w->Action("mnuReport")->menu();
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << QStringLiteral("%1:%2:%3").arg(a->text()).arg(a->data().toInt()).arg(a->isEnabled());
    // The table and view editors provide the definition reports' output.
    EXPECT_EQ(captions, QStringList({"LIST:0:1", "表定义:1:1", "表定义2:2:1"}));
    // A new definition reaches the connection window's copy when the main window rebuilds.
    WriteFile(XlsDef() + "A.def", kListDef);
    main->SetReportList();
    EXPECT_EQ(menu->actions().value(0)->text(), "A");
    EXPECT_EQ(menu->actions().size(), 4);

    // The main window's items follow the selection of the current connection.
    auto mainItem = [&](const QString& caption) -> QAction* {
        for (QAction* a : main->mnuReportMenu->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    };
    main->UpdateActions();
    EXPECT_TRUE(mainItem("LIST")->isEnabled());
    EXPECT_TRUE(mainItem("表定义")->isEnabled());
    DialogResponder r;
    zqtest::AnswerSaveDialog(r, dir.path() + "/main.xlsx");
    r.Answer(IDOK);
    mainItem("LIST")->trigger();
    EXPECT_EQ(r.Asked(1).text, "LIST 已经输出。");
    EXPECT_EQ(zq::ReadWorkbookSheet(dir.path() + "/main.xlsx", "VIEW.A").Cell(2, 1), "V1");
    main->UpdateActions();
    EXPECT_FALSE(mainItem("LIST")->isEnabled()); // nothing selected any more
}


// The table and view editors' Excel output stands in: a workbook per object with the report and
// object in A1, or the object's name in the sheet given; table T2 cannot be written.
class DefinitionReport : public ListReport {
protected:
    void SetUp() override
    {
        for (int code : {45, 47})
            saved[code] = *DefinitionReportWriter(code);
        TDefinitionReportWriter writer;
        writer.File = [](TzqSession*, const QString& report, const QString& owner, const QString& name, const QString& folder) {
            if (name == "T2")
                throw EzqError("无法读取表的定义。");
            auto book = zq::CreateWorkbookWriter();
            book->Begin(folder + owner + "_" + name + ".xlsx", QString(), QString(), true);
            book->WriteText(0, 0, report + ":" + name);
            book->Save();
        };
        writer.Sheet = [](TzqSession*, const QString&, const QString& owner, const QString& name, zq::TWorkbookWriter& book) {
            if (name == "T2")
                throw EzqError("无法读取表的定义。");
            book.WriteText(1, 0, owner + "." + name);
        };
        RegisterDefinitionReportWriter(45, writer);
        RegisterDefinitionReportWriter(47, writer);
        ListReport::SetUp();
    }
    void TearDown() override
    {
        // The editors' own writers come back for the tests after this one.
        for (const auto& [code, writer] : saved)
            RegisterDefinitionReportWriter(code, writer);
        ListReport::TearDown();
    }
    std::map<int, TDefinitionReportWriter> saved;
};

TEST_F(DefinitionReport, AWorkbookPerTableOrViewInTheChosenFolderAndTheFailuresNamed)
{
    EXPECT_TRUE(Item("表定义")->isEnabled());
    const QString folder = dir.path() + "/defs";
    QDir().mkpath(folder);
    DialogResponder r;
    QString caption;
    r.AnswerWith([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        caption = f.windowTitle();
        f.setDirectory(folder);
        f.selectFile(folder);
        d.accept();
    });
    r.Answer(IDOK);
    Item("表定义")->trigger();
    EXPECT_EQ(caption, "请选择输出目录。");
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "以下对象没有输出：\nB.T2：无法读取表的定义。");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"A_T0.xlsx", "A_V1.xlsx", "A_t1.xlsx"}));
    EXPECT_EQ(zq::ReadWorkbookSheet(folder + "/A_V1.xlsx").Cell(0, 0), "表定义:V1");
    EXPECT_EQ(w->lstObject->SelCount(), 0);
    EXPECT_EQ(zqOption.ExcelDir, folder + "/");
}

TEST_F(DefinitionReport, ASheetPerTableOrViewCopiedFromTheTemplateInSelectionOrder)
{
    DialogResponder r;
    const QString plain = dir.path() + "/plain.xlsx";
    Run(r, "表定义2", plain);
    EXPECT_EQ(r.Asked(1).text, "以下对象没有输出：\nB.T2：无法读取表的定义。");
    EXPECT_EQ(WorkbookProblems(plain), QStringList());
    EXPECT_EQ(zq::ReadWorkbookSheet(plain).sheetNames, QStringList({"A.V1", "B.T2", "A.t1", "A.T0"}));
    EXPECT_EQ(zq::ReadWorkbookSheet(plain, "A.t1").Cell(1, 0), "A.t1");

    WriteFile(XlsDef() + "表定义2.def",
              "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\" XLSFILE=\"list.xlsx\"/></ZQDOC>");
    w->lstObject->SetSelected(0, true);
    w->lstObject->SetSelected(2, true);
    DialogResponder r2;
    const QString out = dir.path() + "/sheets.xlsx";
    Run(r2, "表定义2", out);
    EXPECT_EQ(r2.Asked(1).text, "表定义2 已经输出。");
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(out, "A.V1");
    EXPECT_EQ(s.sheetNames, QStringList({"说明", "A.V1", "A.t1"})); // the template's sheet is gone
    EXPECT_EQ(s.Cell(0, 0), "类型");
    EXPECT_EQ(s.Cell(1, 0), "A.V1");
}

} // namespace
