// The list report without a window: the definition as read, the order of the entries, and where
// the body blocks and values land, recorded by a stand-in workbook.

#include "objects/zqxlsreport.h"

#include "app/zqdoc.h"
#include "core/zqsub.h"
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what a report asks of a workbook on a template of one sheet "T".
class TReportRecordingBook : public zq::TWorkbookWriter {
public:
    QStringList calls;
    QStringList sheets{"T"};
    QString selected = "T";
    void Begin(const QString&, const QString& form, const QString& sheet, bool) override
    {
        calls << QStringLiteral("Begin %1 %2").arg(form.isEmpty() ? "new" : "template", sheet);
        if (form.isEmpty())
            sheets = QStringList{sheet}, selected = sheet;
    }
    QStringList SheetNames() const override { return sheets; }
    QString SelectedSheet() const override { return selected; }
    void SelectSheet(const QString& name) override { selected = name; }
    void AddSheet(const QString& name) override { sheets << name; }
    void CopySheet(const QString& source, const QString& before, const QString& name) override
    {
        sheets.insert(sheets.indexOf(before), name);
        calls << QStringLiteral("Copy %1 %2 %3").arg(source, before, name);
    }
    void RenameSheet(const QString& name, const QString& newName) override { sheets[sheets.indexOf(name)] = newName; }
    void SetColumnWidth(int, double) override {}
    void SetColumnText(int) override {}
    void SetRowText(int) override {}
    void WriteText(int row, int col, const QString& text) override
    {
        // In one pass: a sheet name may hold "%3".
        calls << QStringLiteral("%1 %2,%3 %4").arg(selected, QString::number(row), QString::number(col), text);
    }
    void WriteNumber(int, int, double) override { calls << "number"; }
    void CopyRange(int row, int col, int rows, int cols, int toRow, int toCol) override
    {
        calls << QStringLiteral("%1 block %2,%3 %4x%5 to %6,%7").arg(selected).arg(row).arg(col).arg(rows).arg(cols).arg(toRow).arg(toCol);
    }
    void Save() override {}
};

QList<TReportEntry> Entries(int n, const QString& owner = "A")
{
    QList<TReportEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.append({"TABLE", owner, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), 45});
    return entries;
}

TReportFacts NoFacts(const TReportEntry&, bool, bool)
{
    return {};
}

TEST(ListReportLayout, TheBodyBlockIsRepeatedForEveryBodyCountEntries)
{
    TListReportDef def;
    def.BodyTop = 4;
    def.BodyCount = 10;
    def.Body = {{rtObjectName, 1, 2}};
    for (const auto& [n, copies] : std::vector<std::pair<int, int>>{{25, 2}, {10, 0}, {11, 1}, {1, 0}}) {
        TReportRecordingBook book;
        WriteListReport(book, "out.xlsx", "form.xlsx", def, Entries(n), NoFacts);
        QStringList blocks = book.calls.filter(" block ");
        EXPECT_EQ(blocks.size(), copies) << n;
        if (copies == 2) {
            EXPECT_EQ(blocks, QStringList({"TABLE.A block 3,0 10x255 to 13,0", "TABLE.A block 3,0 10x255 to 23,0"}));
        }
        // Every block is copied before the first value.
        EXPECT_LT(book.calls.lastIndexOf(QRegularExpression(".* block .*")), book.calls.indexOf(QRegularExpression(".* 3,1 T00")));
    }
}

TEST(ListReportLayout, EntriesOfSeveralRowsAndWideBodiesLandAtTheirOwnRows)
{
    TListReportDef def;
    def.BodyTop = 2;
    def.BodyCount = 1;
    def.Header = {{rtSchema, 1, 9}, {rtObjectType, 0, 1}};
    def.Body = {{rtSeq, 1, 1}, {rtObjectName, 3, 8}, {rtSchema, 2, 7}, {rtObject, 1, 3}, {rtCreateDate, 0, 2}};
    TReportRecordingBook book;
    WriteListReport(book, "out.xlsx", QString(), def, Entries(2, "B"), NoFacts);
    EXPECT_EQ(book.calls, QStringList({"Begin new TABLE.B", "TABLE.B 1,0 1", "TABLE.B 3,7 T00", "TABLE.B 2,6 B",
                                       "TABLE.B 4,0 2", "TABLE.B 6,7 T01", "TABLE.B 5,6 B", "TABLE.B 0,8 B"}));
}

TEST(ListReportLayout, GroupsAreSheetsCopiedBeforeTheTemplateSheetWithUniqueNames)
{
    TListReportDef def;
    def.Body = {{rtObjectName, 1, 1}};
    QList<TReportEntry> entries = {{"VIEW", "a", "V", 47}, {"TABLE", "B", "T", 45}, {"TABLE", "a", "t2", 45},
                                   {"TABLE", "A", "T1", 45}, {"TABLE", "A:", "X", 45}};
    SortReportEntries(entries);
    QStringList order;
    for (const TReportEntry& e : entries)
        order << e.Owner + "." + e.Name;
    // Without regard to case: "A" and "a" are the same owner to the sort, but not to the key.
    EXPECT_EQ(order, QStringList({"A.T1", "a.t2", "A:.X", "B.T", "a.V"}));
    TReportRecordingBook book;
    book.sheets = QStringList{"TABLE.a", "T"};
    WriteListReport(book, "out.xlsx", "form.xlsx", def, entries, NoFacts);
    // "A:" keeps its colon, escaped by SafeFileName, and is a group of its own; "TABLE.a" is taken
    // by the template's other sheet, whatever the case.
    EXPECT_EQ(book.sheets, QStringList({"TABLE.a", "TABLE.a(3)", "TABLE.A%3A", "TABLE.B", "VIEW.a", "TABLE.A(2)"}));
    EXPECT_TRUE(book.calls.contains("TABLE.A%3A 0,0 X")); // the first of its group
}

TEST(ListReportDefinition, TheLastXlsdefCountsAndMissingCellsAreZero)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/r.def";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ZQDOC ZQDOC-VERSION=\"1.5\">"
            "<XLSDEF XLSFILE=\"a.xlsx\" BODYTOP=\"9\" BODYCOUNT=\"9\"><BODY NAME=\"SEQ\" ROW=\"5\" COL=\"5\"/></XLSDEF>"
            "<XLSDEF XLSFILE=\"b.xlsx\" BODYTOP=\" 3\" BODYCOUNT=\"2\">"
            "<HEADER NAME=\"SCHEMA\"/><BODY NAME=\"OBJECTNAME\" ROW=\"2\" COL=\"x\"/><BODY NAME=\"对象名\" ROW=\"1\" COL=\"1\"/>"
            "<OTHER NAME=\"SEQ\" ROW=\"7\" COL=\"7\"/></XLSDEF></ZQDOC>");
    f.close();
    const TListReportDef def = ReadListReportDef(file);
    EXPECT_EQ(def.XlsFile, "b.xlsx");
    EXPECT_EQ(def.BodyTop, 3);
    EXPECT_EQ(def.BodyCount, 2);
    ASSERT_EQ(def.Header.size(), 1);
    EXPECT_EQ(def.Header[0].Item, rtSchema);
    EXPECT_EQ(def.Header[0].Row, 0);
    ASSERT_EQ(def.Body.size(), 2);
    EXPECT_EQ(def.Body[0].Item, rtObjectName);
    EXPECT_EQ(def.Body[0].Col, 0);
    EXPECT_EQ(def.Body[1].Item, rtObject); // a caption is no key
    EXPECT_EQ(def.RowsPerEntry(), 2);
    // A name without a folder is looked for among the definitions.
    EXPECT_EQ(ReportTemplateFile("b.xlsx"), DataFolder + "xlsdef/b.xlsx");
    EXPECT_EQ(ReportTemplateFile("C:\\forms\\b.xlsx"), "C:/forms/b.xlsx");
}

// Numbers that no sheet holds are refused when the definition is read, naming the file and the
// attribute; the largest that fit are taken.
TEST(ListReportDefinition, RowsAndColumnsBeyondASheetAreRefused)
{
    QTemporaryDir dir;
    const struct {
        const char* xlsdef;
        const char* attribute; // nullptr: read
    } cases[] = {
        {"BODYTOP=\"1\" BODYCOUNT=\"1\"><BODY NAME=\"SEQ\" ROW=\"2147483647\" COL=\"1\"/>", "ROW"},
        {"BODYTOP=\"1\" BODYCOUNT=\"1\"><BODY NAME=\"SEQ\" ROW=\"99999999999999999999\" COL=\"1\"/>", nullptr},
        {"BODYTOP=\"1\" BODYCOUNT=\"1\"><HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"16385\"/>", "COL"},
        {"BODYTOP=\"1048577\" BODYCOUNT=\"1\">", "BODYTOP"},
        {"BODYTOP=\"1\" BODYCOUNT=\"4294967297\">", "BODYCOUNT"},
        {"BODYTOP=\"2\" BODYCOUNT=\"1048576\">", "BODYCOUNT"},
        {"BODYTOP=\"1\" BODYCOUNT=\"2\"><BODY NAME=\"SEQ\" ROW=\"600000\" COL=\"1\"/>", "BODYCOUNT"},
        {"BODYTOP=\"1\" BODYCOUNT=\"1048576\"><BODY NAME=\"SEQ\" ROW=\"1\" COL=\"16384\"/>", nullptr},
        {"BODYTOP=\"1048576\" BODYCOUNT=\"1\"><HEADER NAME=\"SCHEMA\" ROW=\"1048576\" COL=\"1\"/>", nullptr},
    };
    for (const auto& c : cases) {
        const QString file = dir.path() + "/r.def";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<ZQDOC ZQDOC-VERSION=\"1.5\"><XLSDEF XLSFILE=\"b.xlsx\" ") + c.xlsdef + "</XLSDEF></ZQDOC>");
        f.close();
        if (!c.attribute) {
            EXPECT_NO_THROW(ReadListReportDef(file)) << c.xlsdef;
            continue;
        }
        try {
            ReadListReportDef(file);
            ADD_FAILURE() << c.xlsdef;
        } catch (const EzqError& e) {
            EXPECT_TRUE(e.message().contains(file) && e.message().contains(QString("“%1”").arg(c.attribute)))
                << e.message().toStdString();
        }
    }
}

} // namespace
