// The definition reports of the table and view editors on the test server: the report entries of
// an editor's menu writing the workbook asked for, and the writers the connection window runs,
// a sheet per object on the report's template, read back.

#include "frames/editorfixture.h"
#include "schema/fview.h"
#include "tables/ftable.h"

#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/zqxlsdef.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

void WriteFile(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class DefinitionReports : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2)")
            .Comment("EMP", {}, "员工")
            .Comment("EMP", "ENAME", "=姓名")
            .PrimaryKey("PK_EMP", "EMP", {"EMPNO"})
            .Index("PK_EMP", "EMP", {"EMPNO"}, true)
            .Index("EMP_IX", "EMP", {"ENAME"})
            .View("V_EMP", "EMPNO NUMBER(4), ENAME VARCHAR2(10)", "SELECT EMPNO, ENAME FROM EMP");
        // The hidden editor reads the key index's storage as the script output does.
        server.OnMatch("^SELECT PCT_FREE, INI_TRANS").Answers([](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kKeyIndexColumns);
            return reply;
        });
        server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Answers([](const zqtest::Call&) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30), SEGMENT_NAME VARCHAR2(30)");
            return reply;
        });
        const QString xlsdef = DataFolder + "xlsdef/";
        QDir().mkpath(xlsdef);
        // A template whose body row 3 is bold.
        lxw_workbook* wb = workbook_new(QFile::encodeName(xlsdef + "def.xlsx").constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "定义");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        worksheet_write_string(ws, 2, 6, "体", bold);
        workbook_close(wb);
        WriteFile(xlsdef + "表定义.def",
                  "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\" XLSFILE=\"def.xlsx\" BODYTOP=\"3\" "
                  "BODYCOUNT=\"2\"><HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"1\"/><HEADER NAME=\"COMMENT\" ROW=\"1\" COL=\"2\"/>"
                  "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"2\"/>"
                  "<BODY NAME=\"PK\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"4\"/>"
                  "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"1\"/><BODY2 NAME=\"CONSTVALUE\" ROW=\"1\" COL=\"2\"/>"
                  "</XLSDEF></ZQDOC>");
        WriteFile(xlsdef + "视图定义.def",
                  "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" OUTPUTTYPE=\"0\" XLSFILE=\"def.xlsx\" BODYTOP=\"3\" "
                  "BODYCOUNT=\"10\"><HEADER NAME=\"VIEWNAME\" ROW=\"1\" COL=\"1\"/><HEADER NAME=\"DDL\" ROW=\"2\" COL=\"1\"/>"
                  "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/>"
                  "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"3\"/></XLSDEF></ZQDOC>");
        EditorTest::SetUp();
        main->SetReportList();
        zqOption.ExcelDir = dir.path();
    }
    static QAction* Entry(QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(DefinitionReports, TheTableEditorsEntryWritesItsTableAcrossPages)
{
    auto* editor = Open<TfrmTable>(45, "SCOTT", "EMP");
    ASSERT_NE(editor, nullptr);
    // Only the table report is an entry of the table's menu.
    ASSERT_NE(Entry(editor->mnuObject, "表定义"), nullptr);
    EXPECT_EQ(Entry(editor->mnuObject, "视图定义"), nullptr);
    const QString target = dir.path() + "/emp.xlsx";
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(target);
        d.accept();
    });
    r.Answer(IDOK);
    Entry(editor->mnuObject, "表定义")->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "文件已经被输出。");
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(sheet.Cell(0, 0), "EMP");
    EXPECT_EQ(sheet.Cell(0, 1), "员工");
    EXPECT_EQ(sheet.Cell(2, 0), "EMPNO");
    EXPECT_EQ(sheet.Cell(2, 2), "1"); // the key's first column
    EXPECT_EQ(sheet.Cell(3, 3), "=姓名");
    EXPECT_EQ(sheet.Cell(4, 0), "SAL");
    // After the columns, one empty record, the key, an empty record, the index.
    EXPECT_EQ(sheet.Cell(6, 0), "PK_EMP");
    EXPECT_EQ(sheet.Cell(8, 0), "EMP_IX");
    // The template's body block on every page: four pages of two records.
    for (int row : {2, 4, 6, 8})
        EXPECT_EQ(sheet.Cell(row, 6), "体") << row;
    EXPECT_FALSE(zq::ReadWorkbookPart(target, "xl/worksheets/sheet1.xml").contains("<f>"));
}

TEST_F(DefinitionReports, TheConnectionWindowsWritersFillASheetPerObjectAndAWorkbookPerView)
{
    const TDefinitionReportWriter* table = DefinitionReportWriter(45);
    const TDefinitionReportWriter* view = DefinitionReportWriter(47);
    ASSERT_TRUE(table && table->Sheet && view && view->File);
    const QString target = dir.path() + "/all.xlsx";
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    book->Begin(target, DataFolder + "xlsdef/def.xlsx", QString(), false);
    book->CopySheet("定义", "定义", "SCOTT.EMP");
    table->Sheet(Logon()->Session(), "表定义", "SCOTT", "EMP", *book);
    book->DeleteSheet("定义");
    book->Save();
    EXPECT_EQ(zq::ReadWorkbookSheet(target, "SCOTT.EMP").Cell(2, 0), "EMPNO");

    // A view's workbook in the chosen folder, named after the view; the second body is a table's.
    view->File(Logon()->Session(), "视图定义", "SCOTT", "V_EMP", dir.path() + "/");
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(dir.path() + "/V_EMP.xlsx");
    EXPECT_EQ(sheet.Cell(0, 0), "V_EMP");
    EXPECT_TRUE(sheet.Cell(1, 0).contains("SELECT EMPNO, ENAME FROM EMP")) << sheet.Cell(1, 0).toStdString();
    EXPECT_EQ(sheet.Cell(2, 0), "1");
    EXPECT_EQ(sheet.Cell(3, 1), "ENAME");
    EXPECT_EQ(sheet.Cell(4, 1), "");
    // A template that is gone is named and nothing is written.
    QFile::remove(DataFolder + "xlsdef/def.xlsx");
    try {
        view->File(Logon()->Session(), "视图定义", "SCOTT", "V_EMP", dir.path() + "/gone/");
        ADD_FAILURE();
    } catch (const EzqError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("def.xlsx")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/gone/V_EMP.xlsx"));
}
