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
    // Runs a report entry with target chosen in the file dialog (replacing a file there without
    // a question); what the messages after the dialog said.
    static QStringList RunReport(QAction* entry, const QString& target)
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(target);
            d.QDialog::accept();
        });
        r.Answer(IDOK);
        entry->trigger();
        QStringList said;
        for (int i = 1; i < r.Count(); ++i)
            said << r.Asked(i).text;
        return said;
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

// The workbook writer that fails at its cells'th cell, as a full disk makes it; the cells before
// go to the real writer.
class THalfWayBook : public zq::TWorkbookWriter {
public:
    THalfWayBook(std::unique_ptr<zq::TWorkbookWriter> real, int cells) : real_(std::move(real)), left_(cells) {}
    void Begin(const QString& target, const QString& form, const QString& sheet, bool inOrder) override
    {
        real_->Begin(target, form, sheet, inOrder);
    }
    QStringList SheetNames() const override { return real_->SheetNames(); }
    QString SelectedSheet() const override { return real_->SelectedSheet(); }
    void SelectSheet(const QString& name) override { real_->SelectSheet(name); }
    void AddSheet(const QString& name) override { real_->AddSheet(name); }
    void SetColumnWidth(int col, double width) override { real_->SetColumnWidth(col, width); }
    void SetColumnText(int col) override { real_->SetColumnText(col); }
    void SetRowText(int row) override { real_->SetRowText(row); }
    void WriteText(int row, int col, const QString& text) override
    {
        if (--left_ < 0)
            throw zq::EWorkbookError("磁盘空间不足。");
        real_->WriteText(row, col, text);
    }
    void WriteNumber(int row, int col, double value) override { real_->WriteNumber(row, col, value); }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        real_->CopyRange(row, col, rows, cols, toRow, toCol);
    }
    void Save() override { real_->Save(); }

private:
    std::unique_ptr<zq::TWorkbookWriter> real_;
    int left_;
};

TEST_F(DefinitionReports, EachReportIsInTheMenuAndTheOutputDropDown)
{
    auto* table = Open<TfrmTable>(45, "SCOTT", "EMP");
    auto* view = Open<TfrmView>(47, "SCOTT", "V_EMP");
    ASSERT_TRUE(table && view);
    // After print and save, the reports of the editor's kind alone, in both menus.
    auto captions = [](const QMenu* menu) {
        QStringList c;
        for (QAction* a : menu->actions())
            c << (a->isSeparator() ? QString("-") : a->text());
        return c;
    };
    EXPECT_EQ(captions(table->popOutput), QStringList({"打印(&P)", "保存文件(&S)", "表定义"}));
    EXPECT_EQ(captions(view->popOutput), QStringList({"打印(&P)", "保存文件(&S)", "视图定义"}));
    EXPECT_EQ(captions(table->mnuObject).mid(captions(table->mnuObject).indexOf("-")),
              QStringList({"-", "打印(&P)", "表定义"}));
    EXPECT_EQ(captions(view->mnuObject).mid(captions(view->mnuObject).indexOf("-")),
              QStringList({"-", "打印(&P)", "保存文件(&S)", "视图定义"}));

    // The drop-down's entry writes the view's workbook as the menu's does.
    const QString target = dir.path() + "/v.xlsx";
    EXPECT_EQ(RunReport(Entry(view->popOutput, "视图定义"), target), QStringList({"文件已经被输出。"}));
    EXPECT_EQ(zq::ReadWorkbookSheet(target).Cell(0, 0), "V_EMP");

    // A new table's entries cannot run.
    auto* fresh = Open<TfrmTable>(45, "SCOTT", "");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(Entry(fresh->mnuObject, "表定义")->isEnabled());
    EXPECT_FALSE(fresh->actOutput->isEnabled());
}

TEST_F(DefinitionReports, AReportFailingHalfWayLeavesNoFile)
{
    auto* editor = Open<TfrmTable>(45, "SCOTT", "EMP");
    ASSERT_NE(editor, nullptr);
    const QString fresh = dir.path() + "/fresh.xlsx";
    const QString existing = dir.path() + "/existing.xlsx";
    WriteFile(existing, "the earlier report");
    for (const QString& target : {fresh, existing}) {
        // The writer fails after the header and the first cells of the body.
        auto real = std::make_shared<std::unique_ptr<zq::TWorkbookWriter>>(zq::CreateWorkbookWriter());
        const zq::TWorkbookWriterFactory saved =
            zq::SetWorkbookWriterFactory([real] { return std::make_unique<THalfWayBook>(std::move(*real), 5); });
        const QStringList said = RunReport(Entry(editor->popOutput, "表定义"), target);
        zq::SetWorkbookWriterFactory(saved);
        ASSERT_EQ(said.size(), 1) << target.toStdString();
        EXPECT_TRUE(said[0].contains("磁盘空间不足。")) << said[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(fresh));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the earlier report");
    // Nothing half-written is left beside them either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"existing.xlsx"}));
}

TEST_F(DefinitionReports, TheTableEditorsEntryWritesItsTableAcrossPages)
{
    auto* editor = Open<TfrmTable>(45, "SCOTT", "EMP");
    ASSERT_NE(editor, nullptr);
    // Only the table report is an entry of the table's menu.
    ASSERT_NE(Entry(editor->mnuObject, "表定义"), nullptr);
    EXPECT_EQ(Entry(editor->mnuObject, "视图定义"), nullptr);
    const QString target = dir.path() + "/emp.xlsx";
    EXPECT_EQ(RunReport(Entry(editor->mnuObject, "表定义"), target), QStringList({"文件已经被输出。"}));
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

} // namespace
