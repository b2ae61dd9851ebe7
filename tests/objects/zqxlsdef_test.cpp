// The definition report of a table or view without a window: the records and pages as laid out,
// the values of each item, the definition's refusals, the template chosen, and workbooks read
// back with their copied formats.

#include "objects/zqxlsdef.h"

#include "app/zqdoc.h"
#include "core/zqsub.h"
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Records the page copies and the cells written, by (row, col) from 0.
class TRecordingBook : public zq::TWorkbookWriter {
public:
    QStringList copies;
    QMap<QPair<int, int>, QString> cells;
    void Begin(const QString&, const QString&, const QString&, bool) override {}
    QStringList SheetNames() const override { return {"T"}; }
    QString SelectedSheet() const override { return "T"; }
    void SelectSheet(const QString&) override {}
    void AddSheet(const QString&) override {}
    void SetColumnWidth(int, double) override {}
    void SetColumnText(int) override {}
    void SetRowText(int) override {}
    void WriteText(int row, int col, const QString& text) override { cells[{row, col}] = text; }
    void WriteNumber(int, int, double) override { ADD_FAILURE() << "values are written as text"; }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        copies << QStringLiteral("%1,%2 %3x%4 to %5,%6").arg(row).arg(col).arg(rows).arg(cols).arg(toRow).arg(toCol);
    }
    void Save() override {}
};

TObjectDefinition Table(int columns, const QList<int>& keyKinds)
{
    TObjectDefinition d;
    d.Header = {{rtSchema, "SCOTT"}, {rtTableName, "EMP"}, {rtComment, "职员"}};
    for (int i = 0; i < columns; ++i)
        d.Columns.append({QStringLiteral("C%1").arg(i + 1), "NUMBER", "10,2", "0", "", i == 0, i == 0 ? 1 : 0});
    for (int i = 0; i < keyKinds.size(); ++i)
        d.Keys.append({keyKinds[i], QStringLiteral("K%1").arg(i + 1), QStringLiteral("(C%1)").arg(i + 1), {}});
    return d;
}

void WriteDefinitionFile(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(DefinitionLayout, ColumnsThenKeyRecordsInGroupsOpenedByAnEmptyRecord)
{
    TListReportDef def;
    def.Body = {{rtColumnName, 1, 1}};
    def.Body2 = {{rtConstName, 1, 2}};
    // Two constraints and two indexes after three columns: empty, C, C, empty, I, I.
    TDefLayout layout = DefinitionLayout(def, Table(3, {66, 66, 46, 46}));
    EXPECT_EQ(layout.KeyRecord, QList<int>({4, 5, 7, 8}));
    EXPECT_EQ(layout.Records, 9);
    // Without body items the columns take no record; without second-body items no key does.
    def.Body.clear();
    EXPECT_EQ(DefinitionLayout(def, Table(3, {66, 46, 115})).KeyRecord, QList<int>({1, 3, 5}));
    def.Body = {{rtColumnName, 1, 1}};
    def.Body2.clear();
    EXPECT_EQ(DefinitionLayout(def, Table(3, {66})).Records, 3);
}

TEST(DefinitionSheet, PagesCopyTheTemplateBlockAndRecordsFillTheirRows)
{
    // A view of 25 columns, BODYTOP 5, BODYCOUNT 10, items on rows 1 and 2 of a record.
    TListReportDef def;
    def.BodyTop = 5;
    def.BodyCount = 10;
    def.Header = {{rtViewName, 1, 2}, {rtTableName, 1, 3}};
    def.Body = {{rtColumnName, 1, 1}, {rtComment, 2, 2}};
    TObjectDefinition view = Table(25, {});
    view.View = true;
    view.Header[rtViewName] = "V";
    view.Columns[24].Comment = "=1+1";
    TRecordingBook book;
    WriteDefinitionSheet(book, true, def, view);
    EXPECT_EQ(book.copies, QStringList({"4,0 20x255 to 24,0", "4,0 20x255 to 44,0"}));
    EXPECT_EQ(book.cells.value({0, 1}), "V");
    EXPECT_EQ(book.cells.value({0, 2}), "EMP"); // the header value given is written
    EXPECT_EQ(book.cells.value({4, 0}), "C1");
    EXPECT_EQ(book.cells.value({52, 0}), "C25");
    EXPECT_EQ(book.cells.value({53, 1}), "=1+1");
    // Each record writes every item place, empty where it has nothing; other cells stay.
    EXPECT_TRUE(book.cells.contains({51, 1}));
    EXPECT_EQ(book.cells.value({51, 1}), "");
    EXPECT_FALSE(book.cells.contains({53, 0}));
    EXPECT_FALSE(book.cells.contains({54, 0}));
    // A new workbook has no block to copy.
    TRecordingBook fresh;
    WriteDefinitionSheet(fresh, false, def, view);
    EXPECT_TRUE(fresh.copies.isEmpty());
}

TEST(DefinitionSheet, ItemValuesOfColumnsAndKeys)
{
    TListReportDef def;
    def.BodyTop = 2;
    def.BodyCount = 50;
    def.Body = {{rtSeq, 1, 1},        {rtColumnName, 1, 2}, {rtDataType, 1, 3}, {rtDataLength, 1, 4},
                {rtDataScale, 1, 5},  {rtNotNull, 1, 6},    {rtDefaultValue, 1, 7}, {rtIsPrimaryKey, 1, 8}};
    def.Body2 = {{rtSeq, 1, 1}, {rtConstName, 1, 2}, {rtConstValue, 1, 3}, {rtIndexUsed, 1, 4}};
    TObjectDefinition t = Table(2, {66, 46});
    t.Columns[1].Size = "20 CHAR";
    t.Keys[1].Usage = {"YES", "s", "e", "NO"};
    TRecordingBook book;
    WriteDefinitionSheet(book, false, def, t);
    auto row = [&](int r) {
        QStringList v;
        for (int c = 0; c < 8; ++c)
            v << book.cells.value({r, c});
        return v.join('|');
    };
    EXPECT_EQ(row(1), "1|C1|NUMBER|10|2|Y|0|1");
    EXPECT_EQ(row(2), "2|C2|NUMBER|20 CHAR|||0|");
    EXPECT_EQ(row(3), "|||||||");
    EXPECT_EQ(row(4), "1|K1|(C1)|||||");
    EXPECT_EQ(row(5), "|||||||");
    EXPECT_EQ(row(6), "2|K2|(C2)|NO||||");
    // A view has no key column.
    t.View = true;
    TRecordingBook viewBook;
    WriteDefinitionSheet(viewBook, false, def, t);
    EXPECT_EQ(viewBook.cells.value({1, 7}), "");
}

class DefinitionWorkbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolder = dir.path() + "/data/";
        QDir().mkpath(DataFolder + "xlsdef");
    }
    void TearDown() override { DataFolder = saved; }
    // A template: a title row, then body rows 3 and 4 in bold with a mark in column F.
    void MakeTemplate(const QString& file)
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "定义");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        worksheet_write_string(ws, 0, 0, "表名", nullptr);
        for (int r = 2; r < 4; ++r)
            worksheet_write_string(ws, r, 5, "体", bold);
        workbook_close(wb);
    }
    QString Def(const QString& xlsFile, const QString& extra = {})
    {
        return QStringLiteral("<?xml version=\"1.0\"?><ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" XLSFILE=\"%1\" "
                              "BODYTOP=\"3\" BODYCOUNT=\"2\" %2><HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/>"
                              "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"2\"/>"
                              "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"3\"/><OTHER NAME=\"SEQ\"/></XLSDEF></ZQDOC>")
            .arg(xlsFile, extra);
    }
    QString saved = DataFolder;
    QTemporaryDir dir;
};

TEST_F(DefinitionWorkbook, ATableAcrossPagesOnTheTemplateReadBack)
{
    MakeTemplate(DataFolder + "xlsdef/def.xlsx");
    // The definition names an .xls template: its .xlsx twin is taken.
    WriteDefinitionFile(DataFolder + "xlsdef/表.def", Def("def.xls").toUtf8());
    const TListReportDef def = ReadDefinitionReport("表");
    EXPECT_EQ(def.Type, "TABLE");
    EXPECT_EQ(def.Body2.size(), 1);
    EXPECT_TRUE(DefinitionOnTemplate(def));
    TObjectDefinition t = Table(3, {66, 46});
    t.Columns[0].Comment = "=SUM(A1:A2)";
    const QString target = DefinitionTargetFile(dir.path(), "EMP");
    EXPECT_EQ(target, dir.path() + "/EMP.xlsx");
    WriteDefinitionWorkbook(def, target, t);
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(sheet.Cell(0, 1), "EMP");
    // Records: C1 C2 | C3 empty | K1 empty | K2 on the fourth page (two records a page).
    EXPECT_EQ(sheet.Cell(2, 0), "C1");
    EXPECT_EQ(sheet.Cell(2, 1), "=SUM(A1:A2)");
    EXPECT_EQ(sheet.Cell(4, 0), "C3");
    EXPECT_EQ(sheet.Cell(6, 2), "K1");
    EXPECT_EQ(sheet.Cell(8, 2), "K2");
    // The template's body block is on every page, with its format.
    for (int r : {2, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(sheet.Cell(r, 5), "体") << r;
    const QByteArray xml = zq::ReadWorkbookPart(target, "xl/worksheets/sheet1.xml");
    const QRegularExpression styled("<c r=\"F9\" s=\"([1-9][0-9]*)\"");
    EXPECT_TRUE(styled.match(QString::fromUtf8(xml)).hasMatch()) << xml.left(2000).toStdString();
    // The comment is text, never a formula.
    EXPECT_FALSE(xml.contains("<f>"));
}

TEST_F(DefinitionWorkbook, RefusalsNameTheirCauseAndWriteNothing)
{
    struct Case {
        QByteArray text;
        QString message; // empty: the file is no XML
    };
    const std::vector<Case> cases = {
        {"no xml <", {}},
        {"<ZQDOC ZQDOC-VERSION=\"3\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\"/></ZQDOC>", "与该版本的文件不对应。"},
        {"<OTHER ZQDOC-VERSION=\"2\"/>", "与该版本的文件不对应。"},
        {"<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF BODYCOUNT=\"1\"/></ZQDOC>", "BODYTOP"},
    };
    for (const Case& c : cases) {
        WriteDefinitionFile(DataFolder + "xlsdef/bad.def", c.text);
        try {
            ReadDefinitionReport("bad");
            ADD_FAILURE() << c.text.toStdString();
        } catch (const EZQDocFormat&) {
            EXPECT_TRUE(c.message.isEmpty()) << c.text.toStdString();
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.message)) << e.what();
        }
    }
    // A template named but missing, and an .xls one without a twin, are named; no file appears.
    const QString target = dir.path() + "/out.xlsx";
    for (const auto& [name, fragment] : std::vector<std::pair<QString, QString>>{{"missing.xlsx", "missing.xlsx"},
                                                                                  {"old.xls", "只能使用 .xlsx"}}) {
        if (name == "old.xls")
            WriteDefinitionFile(DataFolder + "xlsdef/old.xls", "binary");
        WriteDefinitionFile(DataFolder + "xlsdef/t.def", Def(name).toUtf8());
        try {
            WriteDefinitionWorkbook(ReadDefinitionReport("t"), target, Table(1, {}));
            ADD_FAILURE() << name.toStdString();
        } catch (const EzqError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(fragment)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(target));
    }
    // Names of files stay inside the folder; a taken name gets a number.
    for (const char* name : {"../x", "..", "a/b"})
        EXPECT_EQ(QFileInfo(DefinitionTargetFile(dir.path(), name)).absolutePath(), dir.path()) << name;
    WriteDefinitionFile(dir.path() + "/T.xlsx", "old");
    EXPECT_NE(DefinitionTargetFile(dir.path(), "T"), dir.path() + "/T.xlsx");
}

} // namespace
