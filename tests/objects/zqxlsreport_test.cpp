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
class TRecordingBook : public zq::TWorkbookWriter {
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
        calls << QStringLiteral("%1 %2,%3 %4").arg(selected).arg(row).arg(col).arg(text);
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

} // namespace

TEST(ListReportLayout, TheBodyBlockIsRepeatedForEveryBodyCountEntries)
{
    TListReportDef def;
    def.BodyTop = 4;
    def.BodyCount = 10;
    def.Body = {{rtObjectName, 1, 2}};
    for (const auto& [n, copies] : std::vector<std::pair<int, int>>{{25, 2}, {10, 0}, {11, 1}, {1, 0}}) {
        TRecordingBook book;
        WriteListReport(book, "out.xlsx", "form.xlsx", def, Entries(n), NoFacts);
        QStringList blocks = book.calls.filter(" block ");
        EXPECT_EQ(blocks.size(), copies) << n;
        if (copies == 2)
            EXPECT_EQ(blocks, QStringList({"TABLE.A block 3,0 10x255 to 13,0", "TABLE.A block 3,0 10x255 to 23,0"}));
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
    TRecordingBook book;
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
    TRecordingBook book;
    book.sheets = QStringList{"TABLE.a", "T"};
    WriteListReport(book, "out.xlsx", "form.xlsx", def, entries, NoFacts);
    // "A:" loses its colon to SafeFileName and joins "A"; "TABLE.a" is taken by the template's
    // other sheet, whatever the case.
    EXPECT_EQ(book.sheets, QStringList({"TABLE.a", "TABLE.a(3)", "TABLE.B", "VIEW.a", "TABLE.A(2)"}));
    EXPECT_TRUE(book.calls.contains("TABLE.A(2) 1,0 X")); // the second of its group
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
