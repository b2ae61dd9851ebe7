// The workbook writer: sheets of a template copied, renamed and deleted, blocks copied, cells merged
// into a template's rows as it is streamed, and what it refuses. Templates are made with
// libxlsxwriter; results are read back and checked as a spreadsheet program would on opening.

#include "platform/workbook.h"
#include "support/workbookcheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

using zq::CreateWorkbookWriter;
using zq::EWorkbookError;
using zq::ReadWorkbookSheet;

// A template of two sheets: "封面" and the active "模板" with a title, a body row (bold "a", a
// formula, a row 30 high), a cell below it and a print area.
QString MakeTemplate(const QString& file)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* cover = workbook_add_worksheet(wb, "封面");
    worksheet_write_string(cover, 0, 0, "cover", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "模板");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    worksheet_write_string(ws, 0, 0, "标题", nullptr);
    worksheet_set_row(ws, 2, 30, nullptr);
    worksheet_write_string(ws, 2, 0, "a", bold);
    worksheet_write_formula_num(ws, 2, 1, "=1+1", nullptr, 2);
    worksheet_write_string(ws, 4, 2, "old", nullptr);
    worksheet_merge_range(ws, 2, 3, 2, 4, "merged", nullptr); // D3:E3 in the body row
    worksheet_merge_range(ws, 6, 3, 6, 4, "gone", nullptr);   // D7:E7, where a block lands
    worksheet_set_column(ws, 1, 3, 20, nullptr);
    worksheet_print_area(ws, 0, 0, 9, 4);
    worksheet_activate(ws);
    workbook_close(wb);
    return file;
}

// The XML of a row of a sheet part, found by its number.
QString RowXml(const QString& file, const QString& part, int row)
{
    const QString xml = QString::fromUtf8(WorkbookPart(file, part));
    const QRegularExpression re(QStringLiteral("<row r=\"%1\"[^>]*(/>|>.*?</row>)").arg(row + 1));
    return re.match(xml).captured(0);
}

// Flips bytes in the middle of a part's deflated data, found after its local header.
QString DamagePart(const QString& file, const QByteArray& part)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return file;
    QByteArray bytes = f.readAll();
    const qsizetype name = bytes.indexOf(part); // the local header comes before the directory
    if (name < 30)
        return file;
    const qsizetype header = name - 30;
    const int extra = uchar(bytes[header + 28]) | uchar(bytes[header + 29]) << 8;
    const qsizetype data = name + part.size() + extra;
    for (int i = 4; i < 12; ++i)
        bytes[data + i] = char(~bytes[data + i]);
    f.seek(0);
    f.write(bytes);
    return file;
}

TEST(WorkbookTemplate, SheetsAreCopiedBeforeRenamedAndDeletedWithTheirPrintAreas)
{
    QTemporaryDir dir;
    const QString form = MakeTemplate(dir.path() + "/t.xlsx");
    const QString out = dir.path() + "/out.xlsx";
    auto book = CreateWorkbookWriter();
    book->Begin(out, form, QString(), false);
    EXPECT_EQ(book->SheetNames(), QStringList({"封面", "模板"}));
    EXPECT_EQ(book->SelectedSheet(), "模板");
    book->RenameSheet("模板", "TABLE.A");
    book->CopySheet("TABLE.A", "TABLE.A", "TABLE.B");
    book->CopySheet("TABLE.A", QString(), "VIEW.A");
    book->DeleteSheet("封面");
    EXPECT_EQ(book->SheetNames(), QStringList({"TABLE.B", "TABLE.A", "VIEW.A"}));
    // Names are refused when invalid or taken, whatever their case; the last sheet stays.
    EXPECT_THROW(book->CopySheet("TABLE.A", QString(), "table.a"), EWorkbookError);
    EXPECT_THROW(book->RenameSheet("VIEW.A", "a/b"), EWorkbookError);
    EXPECT_THROW(book->SelectSheet("NONE"), EWorkbookError);
    book->SelectSheet("TABLE.B");
    book->WriteText(2, 0, "b");
    book->SelectSheet("TABLE.A");
    book->WriteText(2, 0, "a2");
    book->Save();

    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet b = ReadWorkbookSheet(out, "TABLE.B");
    EXPECT_EQ(b.sheetNames, QStringList({"TABLE.B", "TABLE.A", "VIEW.A"}));
    EXPECT_EQ(b.Cell(0, 0), "标题");
    EXPECT_EQ(b.Cell(2, 0), "b");
    EXPECT_EQ(ReadWorkbookSheet(out, "TABLE.A").Cell(2, 0), "a2");
    const zq::TWorkbookSheet v = ReadWorkbookSheet(out, "VIEW.A");
    EXPECT_EQ(v.Cell(2, 0), "a");
    EXPECT_EQ(v.Cell(4, 2), "old");
    // Each sheet has its own print area, naming it; the deleted sheet's is gone.
    const QString workbook = QString::fromUtf8(WorkbookPart(out, "xl/workbook.xml"));
    EXPECT_EQ(workbook.count("_xlnm.Print_Area"), 3);
    for (const QString& s : {QStringLiteral("0\">'TABLE.B'!"), QStringLiteral("1\">'TABLE.A'!"),
                             QStringLiteral("2\">'VIEW.A'!")})
        EXPECT_TRUE(workbook.contains(s)) << workbook.toStdString();
    // The sheet written last is the one shown, and the only one selected.
    EXPECT_TRUE(workbook.contains("activeTab=\"1\""));
    int selected = 0;
    for (int i = 1; i <= 4; ++i)
        selected += QString::fromUtf8(WorkbookPart(out, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i)))
                        .count("tabSelected=\"1\"");
    EXPECT_EQ(selected, 1);
    // The template is untouched.
    EXPECT_EQ(ReadWorkbookSheet(form).sheetNames, QStringList({"封面", "模板"}));
}

TEST(WorkbookTemplate, ABlockReplacesItsDestinationWithFormatsHeightsAndValues)
{
    QTemporaryDir dir;
    const QString form = MakeTemplate(dir.path() + "/t.xlsx");
    const QString out = dir.path() + "/out.xlsx";
    auto book = CreateWorkbookWriter();
    book->Begin(out, form, "模板", false);
    book->CopyRange(2, 0, 1, 5, 4, 0);
    book->CopyRange(4, 0, 1, 3, 6, 1); // from the copy just made
    book->WriteText(4, 0, "x");
    book->Save();
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet s = ReadWorkbookSheet(out, "模板");
    EXPECT_EQ(s.Cell(4, 0), "x");
    EXPECT_EQ(s.Cell(4, 1), "2");  // the formula's value without the formula
    EXPECT_EQ(s.Cell(4, 2), "");   // the source had nothing there
    EXPECT_EQ(s.Cell(6, 1), "a");
    EXPECT_EQ(s.Cell(6, 2), "2");
    EXPECT_EQ(s.Cell(2, 1), "2");  // the source keeps its formula
    EXPECT_EQ(s.Cell(4, 3), "merged");
    // Merged ranges go with their block; the one a block landed on is gone.
    const QString merges = QRegularExpression("<mergeCells[^>]*>.*</mergeCells>")
                               .match(QString::fromUtf8(WorkbookPart(out, "xl/worksheets/sheet2.xml")))
                               .captured(0);
    EXPECT_EQ(merges, "<mergeCells count=\"2\"><mergeCell ref=\"D3:E3\"/><mergeCell ref=\"D5:E5\"/></mergeCells>");
    const QString part = "xl/worksheets/sheet2.xml";
    EXPECT_TRUE(RowXml(out, part, 2).contains("<f>"));
    const QString row5 = RowXml(out, part, 4);
    EXPECT_FALSE(row5.contains("<f>")) << row5.toStdString();
    EXPECT_TRUE(row5.contains("ht=\"30\"")) << row5.toStdString();
    // The value written over the copied bold cell keeps its format.
    const QString boldStyle = QRegularExpression("<c r=\"A3\" s=\"(\\d+)\"").match(RowXml(out, part, 2)).captured(1);
    ASSERT_FALSE(boldStyle.isEmpty());
    EXPECT_TRUE(row5.contains(QStringLiteral("<c r=\"A5\" s=\"%1\" t=\"inlineStr\">").arg(boldStyle))) << row5.toStdString();
}

// Templates another program made: openpyxl declares the relationships prefix on each sheet of the
// workbook part, not on its root. Written on such a template, with sheets copied, added and renamed
// and blocks copied down, the workbook opens in openpyxl and every sheet reads the same there as
// through ReadWorkbookSheet.
TEST(WorkbookTemplate, ATemplateOfAnotherWriterComesBackCellForCell)
{
    QTemporaryDir dir;
    const QString form = dir.path() + "/openpyxl.xlsx";
    const QByteArray made = RunOpenpyxl(QStringLiteral(R"(import sys, openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
cover = wb.active
cover.title = '封面'
cover['A1'] = 'cover'
ws = wb.create_sheet('模板')
ws['A1'] = '标题'
ws.merge_cells('A1:D1')
ws['A1'].font = Font(bold=True, size=14)
ws['A3'] = 'a'
ws['A3'].fill = PatternFill('solid', fgColor='FFFF00')
ws['B3'] = 1.5
ws['C3'] = '=B3*2'
ws['A5'] = 'below'
ws.row_dimensions[3].height = 30
wb.defined_names.append(DefinedName('区域', attr_text="'模板'!$A$3:$C$3"))
wb.active = 1
wb.save(sys.argv[1])
)"), {form});
    ASSERT_FALSE(made.startsWith("failed: ")) << made.toStdString();
    ASSERT_TRUE(WorkbookPart(form, "xl/workbook.xml").contains("<sheet xmlns:r=")) << "openpyxl declares r elsewhere now";

    const QString out = dir.path() + "/out.xlsx";
    auto book = CreateWorkbookWriter();
    book->Begin(out, form, "模板", false);
    book->CopyRange(2, 0, 1, 3, 3, 0);
    book->CopyRange(2, 0, 1, 3, 5, 0);
    book->WriteText(3, 0, "x");
    book->WriteNumber(5, 1, 42);
    book->CopySheet("模板", "", "副本");
    book->WriteText(0, 0, "副本的标题");
    book->AddSheet("新");
    book->WriteText(1, 1, "new");
    book->RenameSheet("封面", "首页");
    book->Save();
    EXPECT_EQ(WorkbookProblems(out), QStringList());

    const auto normalised = [](const QString& text) {
        bool number = false;
        const double v = text.toDouble(&number);
        return number ? QString::asprintf("%.15g", v) : text;
    };
    const zq::TWorkbookSheet first = ReadWorkbookSheet(out);
    EXPECT_EQ(first.sheetNames, QStringList({"首页", "模板", "副本", "新"}));
    for (const QString& name : first.sheetNames) {
        QMap<QPair<int, int>, QString> ours;
        const zq::TWorkbookSheet sheet = ReadWorkbookSheet(out, name);
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            if (!it.value().isEmpty())
                ours.insert(it.key(), normalised(it.value()));
        EXPECT_EQ(OpenpyxlCells(out, name), ours) << name.toStdString();
    }
    const zq::TWorkbookSheet body = ReadWorkbookSheet(out, "模板");
    EXPECT_EQ(body.Cell(3, 0), "x");
    EXPECT_EQ(body.Cell(5, 0), "a");
    EXPECT_EQ(body.Cell(5, 1), "42");
    EXPECT_EQ(ReadWorkbookSheet(out, "副本").Cell(0, 0), "副本的标题");
}

TEST(WorkbookTemplate, CellsAndColumnsMergeIntoALargeTemplateSheet)
{
    QTemporaryDir dir;
    const QString form = dir.path() + "/big.xlsx";
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(form).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "S");
        worksheet_set_column(ws, 1, 3, 20, nullptr);
        for (int r = 0; r < 3000; ++r)
            for (int c = 0; c < 5; c += 2)
                worksheet_write_string(ws, r, c, QStringLiteral("%1:%2").arg(r).arg(c).toUtf8().constData(), nullptr);
        workbook_close(wb);
    }
    const QString out = dir.path() + "/out.xlsx";
    auto book = CreateWorkbookWriter();
    book->Begin(out, form, QString(), true);
    book->SetColumnWidth(2, 30);
    book->SetColumnText(7);
    for (int r = 0; r < 3000; r += 2) {
        book->WriteText(r, 1, QStringLiteral("w%1").arg(r)); // between the template's cells
        book->WriteNumber(r, 2, r);                           // over one
    }
    book->WriteText(5000, 0, "end");
    EXPECT_THROW(book->WriteText(0, 16384, "beyond"), EWorkbookError);
    EXPECT_THROW(book->WriteText(1048576, 0, "beyond"), EWorkbookError);
    book->Save();
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    const zq::TWorkbookSheet s = ReadWorkbookSheet(out);
    EXPECT_EQ(s.cells.size(), 3000 * 3 + 1500 + 1);
    EXPECT_EQ(s.Cell(0, 0), "0:0");
    EXPECT_EQ(s.Cell(2998, 1), "w2998");
    EXPECT_EQ(s.Cell(2998, 2), "2998");
    EXPECT_EQ(s.Cell(2999, 2), "2999:2");
    EXPECT_EQ(s.Cell(2999, 4), "2999:4");
    EXPECT_EQ(s.Cell(5000, 0), "end");
    EXPECT_EQ(s.columnFormats.value(7), "@");
    // The template's column range is split around the column set.
    const QString xml = QString::fromUtf8(WorkbookPart(out, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"20")));
    EXPECT_TRUE(xml.contains(QRegularExpression("<col min=\"3\" max=\"3\" width=\"30\"[^>]*customWidth=\"1\"")));
    EXPECT_TRUE(xml.contains(QRegularExpression("<col min=\"4\" max=\"4\" width=\"20")));
    EXPECT_FALSE(xml.contains("<dimension"));
}

TEST(Workbook, TextStaysTextWhateverItHolds)
{
    QTemporaryDir dir;
    const QStringList texts = {"=SUM(A1:A2)", " blanks ", "a\x01" "b", "x&<>\"'", "行1\n行2", "_x0041_", QString(40000, 'z')};
    for (const bool onTemplate : {false, true}) {
        const QString out = dir.path() + (onTemplate ? "/t.xlsx" : "/n.xlsx");
        auto book = CreateWorkbookWriter();
        book->Begin(out, onTemplate ? MakeTemplate(dir.path() + "/form.xlsx") : QString(), QString(), true);
        for (int i = 0; i < texts.size(); ++i)
            book->WriteText(10 + i, 0, texts[i]);
        book->Save();
        EXPECT_EQ(WorkbookProblems(out), QStringList());
        const zq::TWorkbookSheet s = ReadWorkbookSheet(out, onTemplate ? "模板" : QString());
        for (int i = 0; i < texts.size() - 1; ++i)
            EXPECT_EQ(s.Cell(10 + i, 0), texts[i]) << onTemplate << i;
        EXPECT_EQ(s.Cell(16, 0).size(), 32767); // what a cell holds
        EXPECT_FALSE(QString::fromUtf8(WorkbookPart(out, onTemplate ? "xl/worksheets/sheet2.xml" : "xl/worksheets/sheet1.xml"))
                         .contains("<f>SUM"));
    }
}

TEST(Workbook, ANewWorkbookAddsSheetsButCopiesNone)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/n.xlsx";
    auto book = CreateWorkbookWriter();
    book->Begin(out, QString(), "A", false);
    book->AddSheet("B");
    EXPECT_EQ(book->SelectedSheet(), "B");
    book->WriteText(0, 0, "b");
    book->SelectSheet("A");
    book->WriteText(0, 0, "a");
    EXPECT_THROW(book->AddSheet("b"), EWorkbookError);
    EXPECT_THROW(book->AddSheet("x?"), EWorkbookError);
    EXPECT_THROW(book->CopySheet("A", QString(), "C"), EWorkbookError);
    EXPECT_THROW(book->RenameSheet("A", "C"), EWorkbookError);
    EXPECT_THROW(book->DeleteSheet("A"), EWorkbookError);
    book->Save();
    EXPECT_EQ(WorkbookProblems(out), QStringList());
    EXPECT_EQ(ReadWorkbookSheet(out).sheetNames, QStringList({"A", "B"}));
    EXPECT_EQ(ReadWorkbookSheet(out, "A").Cell(0, 0), "a");
    EXPECT_EQ(ReadWorkbookSheet(out, "B").Cell(0, 0), "b");
}

// The writer's temporary file is one of its own: a file of the user's beside the workbook, named
// as a temporary file of another program might be, stays whole.
TEST(Workbook, FilesBesideTheWorkbookStay)
{
    QTemporaryDir dir;
    const QString form = MakeTemplate(dir.path() + "/form.xlsx");
    for (const QString& templateFile : {QString(), form}) {
        const QString out = dir.path() + "/out.xlsx";
        const QString mine = dir.path() + "/.~out.xlsx.tmp";
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        auto book = CreateWorkbookWriter();
        book->Begin(out, templateFile, QString(), false);
        book->WriteText(0, 0, "x");
        book->Save();
        EXPECT_EQ(WorkbookProblems(out), QStringList());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "mine") << templateFile.toStdString();
        f.close();
        EXPECT_EQ(QDir(dir.path()).entryList({"*out*"}, QDir::Files | QDir::Hidden),
                  QStringList({".~out.xlsx.tmp", "out.xlsx"}));
    }
}

TEST(Workbook, SheetNamesAreMadeValidAndUnique)
{
    const struct {
        QString name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"TABLE.SCOTT", {}, "TABLE.SCOTT"},
        {"A:B/C[1]*?", {}, "A_B_C_1___"},
        {"'quoted'", {}, "quoted"},
        {QString(40, 'x'), {}, QString(31, 'x')},
        {"VIEW.A", {"view.a"}, "VIEW.A(2)"},
        {"VIEW.A", {"VIEW.A", "VIEW.A(2)"}, "VIEW.A(3)"},
        {QString(31, 'y'), {QString(31, 'Y')}, QString(28, 'y') + "(2)"},
        {"", {}, "Sheet"},
    };
    for (const auto& c : cases) {
        const QString made = zq::MakeSheetName(c.name, c.taken);
        EXPECT_EQ(made, c.expected) << c.name.toStdString();
        EXPECT_TRUE(zq::ValidSheetName(made));
    }
}

TEST(Workbook, BadTemplatesAndTargetsAreRefusedAndLeaveNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.xlsx";
    auto refused = [&](const QString& form, const QString& target, const QString& expected) {
        try {
            auto book = CreateWorkbookWriter();
            book->Begin(target, form, QString(), false);
            book->WriteText(0, 0, "x");
            book->Save();
            ADD_FAILURE() << "not refused: " << form.toStdString();
        } catch (const EWorkbookError& e) {
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList({"*out*"}, QDir::Files | QDir::Hidden), QStringList());
    };
    QFile junk(dir.path() + "/junk.xlsx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    refused(junk.fileName(), out, "junk.xlsx");
    // A zip without the workbook's parts.
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(dir.path() + "/empty.xlsx").constData(), ZIP_CREATE, &error);
        static const char text[] = "hello";
        zip_file_add(z, "readme.txt", zip_source_buffer(z, text, sizeof text - 1, 0), 0);
        zip_close(z);
    }
    refused(dir.path() + "/empty.xlsx", out, "xl/workbook.xml");
    // A part whose deflated bytes are damaged is named as damaged, never taken for an empty part
    // (which lost the template's sheets from what was written).
    const QString damaged = DamagePart(MakeTemplate(dir.path() + "/damaged.xlsx"), "xl/styles.xml");
    refused(damaged, out, "xl/styles.xml 部分已损坏");
    try {
        ReadWorkbookSheet(damaged);
        ADD_FAILURE() << "a damaged workbook was read";
    } catch (const EWorkbookError& e) {
        EXPECT_TRUE(e.message().contains("xl/styles.xml 部分已损坏")) << e.message().toStdString();
    }
    refused(dir.path() + "/old.xls", out, "old.xls");
    refused(dir.path() + "/missing.xlsx", out, "missing.xlsx");
    // A folder that cannot be written: a file stands where it would be, or it is read-only.
    const QString form = MakeTemplate(dir.path() + "/t.xlsx");
    refused(form, junk.fileName() + "/out.xlsx", "out.xlsx");
    try {
        auto book = CreateWorkbookWriter();
        book->Begin(junk.fileName() + "/out.xlsx", QString(), QString(), false);
        book->Save();
        ADD_FAILURE();
    } catch (const EWorkbookError&) {
    }
    QDir(dir.path()).mkdir("ro");
    QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(dir.path() + "/ro").isWritable()) { // not when the tests run as root
        refused(form, dir.path() + "/ro/out.xlsx", "out.xlsx");
        try {
            auto book = CreateWorkbookWriter();
            book->Begin(dir.path() + "/ro/out.xlsx", QString(), QString(), false);
            book->Save();
            ADD_FAILURE();
        } catch (const EWorkbookError&) {
        }
    }
    QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(dir.path() + "/ro").isEmpty());
}

} // namespace
