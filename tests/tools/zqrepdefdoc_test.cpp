// The report definition files without a window: the bytes written, what the editor and the
// report writers read back, the kinds and items offered, the name proposal and the check.

#include "tools/zqrepdefdoc.h"

#include "core/zqsub.h"
#include "objects/zqxlsreport.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Puts raw bytes at the path ReportDefinitionFile gives for the name, so a test can feed the
// reader text that ReportDefinitionDocument would not write. The folder is made first because
// opening a QFile for writing does not create it. The local QFile flushes and closes on return,
// before the caller reads the path.
QString WriteDef(const QString& name, const QByteArray& bytes)
{
    const QString path = ReportDefinitionFile(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The sample the layout, round-trip and check tests share. They rely on its row positions: header
// row 1 has no item, and CheckOrder edits rows by index, so reordering rows here breaks them.
TReportDefinition TableDefinition()
{
    TReportDefinition def;
    def.XlsFile = QStringLiteral("/home/u/表 \"a&b\"<1>\n.xls");
    def.BodyTop = 5;
    def.BodyCount = 30;
    def.OutputType = 1;
    def.Kind = 1;
    // Each row is row, column, item caption, the first two as text: {"1", "2", "表的名称"} becomes
    // NAME="TABLENAME" ROW="1" COL="2".
    def.Rows[rgHeader] = {{"1", "2", QStringLiteral("表的名称")}, {"9", "9", QString()}, {"2", "2", QStringLiteral("SCHEMA")}};
    def.Rows[rgBody1] = {{"1", "1", QStringLiteral("column名")}, {"1", "3", QStringLiteral("数据型")}};
    def.Rows[rgBody2] = {{"2", "4", QStringLiteral("制约索引名")}};
    return def;
}

TEST(ReportDefinitionDoc, ByteLayout)
{
    // The whole text is compared, so attribute order, indentation and the missing final line end
    // all count. The line feed in the path has to be written as &#10;, because an XML parser turns
    // a raw one inside an attribute into a space and the path would not survive reading.
    EXPECT_EQ(QString::fromUtf8(ReportDefinitionDocument(TableDefinition()).ToXml()),
              QStringLiteral("<ZQDOC ZQDOC-VERSION=\"2\">\n"
                             "  <XLSDEF XLSFILE=\"/home/u/表 &quot;a&amp;b&quot;&lt;1&gt;&#10;.xls\" BODYTOP=\"5\" "
                             "BODYCOUNT=\"30\" OUTPUTTYPE=\"1\" TYPE=\"TABLE\">\n"
                             "    <HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/>\n"
                             "    <HEADER NAME=\"SCHEMA\" ROW=\"2\" COL=\"2\"/>\n"
                             "    <BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/>\n"
                             "    <BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/>\n"
                             "    <BODY2 NAME=\"CONSTNAME\" ROW=\"2\" COL=\"4\"/>\n"
                             "  </XLSDEF>\n"
                             "</ZQDOC>"));
}

// One saved file goes through three readers: ReadReportDefinition for the editor,
// ReadListReportDef for the report writers and ReadReportList for the menu. A change to the
// written form must suit all of them.
TEST(ReportDefinitionDoc, RoundTripThroughTheEditorAndTheReportWriters)
{
    const TReportDefinition def = TableDefinition();
    const QString path = ReportDefinitionFile(QStringLiteral("表的定义"));
    QDir().mkpath(QFileInfo(path).path());
    ReportDefinitionDocument(def).Save(path);

    TReportDefinition read;
    ReadReportDefinition(path, read);
    TReportDefinition filled = def;
    filled.Rows[rgHeader].removeAt(1); // the row without an item is not written
    EXPECT_EQ(read.XlsFile, def.XlsFile);
    EXPECT_EQ(read.BodyTop, 5);
    EXPECT_EQ(read.BodyCount, 30);
    EXPECT_EQ(read.OutputType, 1);
    EXPECT_EQ(read.Kind, 1);
    // Rows are compared whole, so the names in the file must turn back into the captions, as
    // COLUMNNAME into column名.
    for (int grid = 0; grid < 3; ++grid)
        EXPECT_EQ(read.Rows[grid], filled.Rows[grid]) << grid;

    // This reader gives the type as the file's word, positions as numbers and items as rt
    // constants, not captions. Header[1] is the SCHEMA row at row 2, as the skipped row leaves no
    // gap.
    const TListReportDef runs = ReadListReportDef(path);
    EXPECT_EQ(runs.XlsFile, def.XlsFile);
    EXPECT_EQ(runs.Type, QStringLiteral("TABLE"));
    EXPECT_EQ(runs.BodyTop, 5);
    EXPECT_EQ(runs.BodyCount, 30);
    ASSERT_EQ(runs.Header.size(), 2);
    EXPECT_EQ(runs.Header[0].Item, rtTableName);
    EXPECT_EQ(runs.Header[1].Row, 2);
    ASSERT_EQ(runs.Body.size(), 2);
    EXPECT_EQ(runs.Body[1].Item, rtDataType);
    EXPECT_EQ(runs.Body[1].Col, 3);
    ASSERT_EQ(runs.Body2.size(), 1);
    EXPECT_EQ(runs.Body2[0].Item, rtConstName);

    // Exactly one entry is expected, so the folder may hold no other definition when this runs.
    const QList<TReportItem> menu = ReadReportList(QFileInfo(path).path() + QLatin1Char('/'));
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0].Name, QStringLiteral("表的定义"));
    EXPECT_EQ(menu[0].Tag, 2); // a sheet per object
}

// Odd attribute values are read as substitutes without an error, while a broken document or an
// absent file throws.
TEST(ReportDefinitionDoc, ForeignValues)
{
    // Each case gives the XLSDEF attributes, then what reading and rewriting must yield. Output
    // type 5 comes back as 1, -3 as -1, and text or a missing attribute as 0. INDEX reads as kind
    // -1, but an unknown or missing type reads as 0.
    const struct {
        const char* xml;
        int kind;
        int outputType;
        const char* outputWritten;
    } cases[] = {
        {"TYPE=\"INDEX\" OUTPUTTYPE=\"5\"", -1, 1, "OUTPUTTYPE=\"1\""},
        {"TYPE=\"NOSUCH\" OUTPUTTYPE=\"-3\"", 0, -1, "OUTPUTTYPE=\"-1\""},
        {"TYPE=\"VIEW\" OUTPUTTYPE=\"x\"", 2, 0, "OUTPUTTYPE=\"0\""},
        {"", 0, 0, "OUTPUTTYPE=\"0\""},
    };
    for (const auto& c : cases) {
        // The header has a ROW that is no number and no COL, and both must read as "0". The OTHER
        // element must not add a header row.
        const QString path = WriteDef(QStringLiteral("F"), QByteArray("<ZQDOC ZQDOC-VERSION=\"2\">\n  <XLSDEF ") + c.xml +
                                                                "><HEADER NAME=\"WHAT\" ROW=\"a\"/><OTHER/></XLSDEF></ZQDOC>");
        TReportDefinition read;
        ReadReportDefinition(path, read);
        EXPECT_EQ(read.Kind, c.kind) << c.xml;
        EXPECT_EQ(read.OutputType, c.outputType) << c.xml;
        EXPECT_EQ(read.BodyTop, 0);
        ASSERT_EQ(read.Rows[rgHeader].size(), 1);
        // An unknown item shows as the object list and is written back as "OBJECT".
        EXPECT_EQ(read.Rows[rgHeader][0], (TReportDefRow{"0", "0", QStringLiteral("对象一览")}));
        // Writing uses the values as read, so a file that held OUTPUTTYPE="5" is saved with "1":
        // loading and saving does not preserve foreign values.
        const QByteArray written = ReportDefinitionDocument(read).ToXml();
        EXPECT_TRUE(written.contains(c.outputWritten)) << c.xml;
        EXPECT_TRUE(written.contains("<HEADER NAME=\"OBJECT\" ROW=\"0\" COL=\"0\"/>")) << c.xml;
    }

    // A later XLSDEF overwrites the values and appends its rows.
    TReportDefinition two;
    ReadReportDefinition(WriteDef(QStringLiteral("T"), "<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"1\"><BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/></XLSDEF>"
                                                       "<XLSDEF BODYTOP=\"7\"><BODY NAME=\"PK\" ROW=\"1\" COL=\"2\"/></XLSDEF></ZQDOC>"),
                         two);
    EXPECT_EQ(two.BodyTop, 7);
    ASSERT_EQ(two.Rows[rgBody1].size(), 2);
    EXPECT_EQ(two.Rows[rgBody1][1].Item, QStringLiteral("主键"));

    // The three failures are text that is not XML, a ZQDOC root without its version attribute, and
    // a file that does not exist. The first must raise the more specific EZQDocFormat. What is
    // left in bad afterwards is not checked.
    TReportDefinition bad;
    EXPECT_THROW(ReadReportDefinition(WriteDef(QStringLiteral("N"), "no xml"), bad), EZQDocFormat);
    EXPECT_THROW(ReadReportDefinition(WriteDef(QStringLiteral("R"), "<ZQDOC><XLSDEF/></ZQDOC>"), bad), EzqError);
    EXPECT_THROW(ReadReportDefinition(ReportDefinitionFile(QStringLiteral("gone")), bad), EzqError);
}

TEST(ReportDefinitionDoc, KindsItemsAndNames)
{
    // The kind is an index into this list, so the order of the captions matters: kind 1 is the one
    // written as TYPE="TABLE".
    EXPECT_EQ(ReportKindCaptions(), QStringList({"对象一览", "表的定义", "视图定义"}));
    EXPECT_EQ(ReportItemCaptions(0, rgHeader), QStringList({"对象类型", "SCHEMA"}));
    EXPECT_EQ(ReportItemCaptions(1, rgHeader).size(), 23);
    EXPECT_EQ(ReportItemCaptions(2, rgHeader).last(), QStringLiteral("DDL语句"));
    EXPECT_EQ(ReportItemCaptions(2, rgBody1), ReportItemCaptions(1, rgBody1));
    EXPECT_EQ(ReportItemCaptions(1, rgBody2).first(), QStringLiteral("连号"));
    // Just kind 1 has items for the second body. Kind -1, which reading TYPE="INDEX" yields, must
    // give an empty list and not index out of range.
    EXPECT_TRUE(ReportItemCaptions(0, rgBody2).isEmpty());
    EXPECT_TRUE(ReportItemCaptions(2, rgBody2).isEmpty());
    EXPECT_TRUE(ReportItemCaptions(-1, rgBody1).isEmpty());

    // A free name comes back unchanged; a taken one gets the first free number from 1, whatever
    // the order of the list. With both 表的定义 and 表的定义1 taken the answer is 表的定义2. Case is ignored,
    // so "schema" blocks "SCHEMA".
    EXPECT_EQ(ProposeReportName(QStringLiteral("表的定义"), {}), QStringLiteral("表的定义"));
    EXPECT_EQ(ProposeReportName(QStringLiteral("表的定义"), {"视图定义", "表的定义"}), QStringLiteral("表的定义1"));
    EXPECT_EQ(ProposeReportName(QStringLiteral("表的定义"), {"表的定义1", "表的定义"}), QStringLiteral("表的定义2"));
    EXPECT_EQ(ProposeReportName(QStringLiteral("SCHEMA"), {"schema"}), QStringLiteral("SCHEMA1"));
}

// Faults are added one by one and earlier ones stay in place, so each new result proves that its
// check runs before those already failing. The order shown is kind, name, body top, body count,
// then the first body before the second.
TEST(ReportDefinitionDoc, CheckOrder)
{
    using P = TReportDefProblem;
    // Flattens the problem into a tuple so that one comparison covers place, grid and row index.
    // With no problem the grid is 0 and the index -1.
    const auto where = [](const TReportDefinition& d, const QString& name) {
        const P p = CheckReportDefinition(d, name);
        return std::tuple(p.Where, int(p.Grid), p.Index);
    };
    TReportDefinition d = TableDefinition();
    EXPECT_EQ(where(d, QStringLiteral("A")), std::tuple(P::None, 0, -1));
    d.Rows[rgBody2][0].Col = QStringLiteral("x");
    EXPECT_EQ(where(d, QStringLiteral("A")), std::tuple(P::GridCol, int(rgBody2), 0));
    // "0" is refused, so positions count from 1. This fault in the first body now hides the one in
    // the second.
    d.Rows[rgBody1][1].Row = QStringLiteral("0");
    EXPECT_EQ(where(d, QStringLiteral("A")), std::tuple(P::GridRow, int(rgBody1), 1));
    d.Rows[rgHeader][1].Row = QString(); // no item: not checked
    EXPECT_EQ(where(d, QStringLiteral("A")), std::tuple(P::GridRow, int(rgBody1), 1));
    // From here the fault lies outside the grids, so just the Where part is compared.
    d.BodyCount = 0;
    EXPECT_EQ(std::get<0>(where(d, QStringLiteral("A"))), P::BodyCount);
    d.BodyTop = -1;
    EXPECT_EQ(std::get<0>(where(d, QStringLiteral("A"))), P::BodyTop);
    // A name made of blanks counts as missing, and is reported ahead of the bad body top.
    EXPECT_EQ(std::get<0>(where(d, QStringLiteral("  "))), P::Name);
    d.Kind = -1;
    EXPECT_EQ(std::get<0>(where(d, QStringLiteral("  "))), P::Kind);
}

} // namespace
