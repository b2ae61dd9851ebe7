// The definition report: the workbook of one wide table (columns and indexes) on a template of
// formatted body rows, and a workbook of a sheet per table, then one of a sheet per view, each
// definition read from the test server as the connection window writes it. Prints the sizes, the
// machine load, the times (wall and processor) and the peak memory.
// Aims: the wide table under 1 s; 1,000 tables a sheet each under 30 s; memory following the
// cells of one sheet rather than the workbook.
// Usage: bench_xlsdef [columns] [indexes] [tables] [views]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "objects/zqxlsdef.h"
#include "platform/workbook.h"
#include "support/objectlists.h"
#include "support/testserver.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <xlsxwriter.h>

namespace {

// A template of 30 formatted body rows from row 5.
void MakeTemplate(const QString& file)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "定义");
    lxw_format* cell = workbook_add_format(wb);
    format_set_border(cell, LXW_BORDER_THIN);
    worksheet_write_string(ws, 0, 0, "表名", nullptr);
    for (int r = 4; r < 34; ++r)
        for (int c = 0; c < 8; ++c)
            worksheet_write_blank(ws, r, c, cell);
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int columns = argc > 1 ? atoi(argv[1]) : 1000;
    const int indexes = argc > 2 ? atoi(argv[2]) : 200;
    const int tables = argc > 3 ? atoi(argv[3]) : 1000;
    const int views = argc > 4 ? atoi(argv[4]) : tables;
    OciClientVersion = 1902000000;

    QTemporaryDir dir;
    DataFolder = dir.path() + "/";
    QDir().mkpath(DataFolder + "xlsdef");
    MakeTemplate(DataFolder + "xlsdef/def.xlsx");
    QFile def(DataFolder + "xlsdef/表定义.def");
    if (!def.open(QIODevice::WriteOnly))
        return 1;
    def.write("<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" XLSFILE=\"def.xlsx\" BODYTOP=\"5\" BODYCOUNT=\"30\">"
              "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/><BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/>"
              "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/><BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/>"
              "<BODY NAME=\"LENGTH\" ROW=\"1\" COL=\"4\"/><BODY NAME=\"SCALE\" ROW=\"1\" COL=\"5\"/>"
              "<BODY NAME=\"NOTNULL\" ROW=\"1\" COL=\"6\"/><BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"8\"/>"
              "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"2\"/><BODY2 NAME=\"CONSTVALUE\" ROW=\"1\" COL=\"3\"/>"
              "</XLSDEF></ZQDOC>");
    def.close();
    QFile viewDef(DataFolder + "xlsdef/视图定义.def");
    if (!viewDef.open(QIODevice::WriteOnly))
        return 1;
    viewDef.write("<ZQDOC ZQDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" XLSFILE=\"def.xlsx\" BODYTOP=\"5\" BODYCOUNT=\"30\">"
                  "<HEADER NAME=\"VIEWNAME\" ROW=\"1\" COL=\"2\"/><HEADER NAME=\"DDL\" ROW=\"2\" COL=\"2\"/>"
                  "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/>"
                  "<BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"8\"/>"
                  "</XLSDEF></ZQDOC>");
    viewDef.close();
    const TListReportDef report = ReadDefinitionReport("表定义");

    // One wide table.
    TObjectDefinition wide;
    wide.Header = {{rtTableName, "WIDE"}};
    for (int i = 0; i < columns; ++i)
        wide.Columns.append({QStringLiteral("COLUMN_%1").arg(i), "NUMBER", "10,2", {}, QStringLiteral("说明 %1").arg(i), i % 3 == 0,
                             i == 0 ? 1 : 0});
    for (int i = 0; i < indexes; ++i)
        wide.Keys.append({i < 2 ? 66 : 46, QStringLiteral("IX_%1").arg(i), QStringLiteral("(COLUMN_%1)").arg(i), {}});
    const double wideMs = bench::timed([&] { WriteDefinitionWorkbook(report, dir.path() + "/wide.xlsx", wide); });
    const double wideMB = bench::peakMemoryMB();

    // Tables and views on the test server, each read as the connection window reads it.
    zqtest::TestServer server;
    zqtest::TestDictionary& dict = server.Dictionary().User("SCOTT");
    for (int t = 0; t < tables; ++t)
        dict.Table(QStringLiteral("T%1").arg(t), "ID NUMBER NOT NULL, NAME VARCHAR2(30), CREATED DATE")
            .PrimaryKey(QStringLiteral("PK_T%1").arg(t), QStringLiteral("T%1").arg(t), {"ID"})
            .Index(QStringLiteral("PK_T%1").arg(t), QStringLiteral("T%1").arg(t), {"ID"}, true);
    for (int v = 0; v < views; ++v)
        dict.View(QStringLiteral("V%1").arg(v), "ID NUMBER, NAME VARCHAR2(30)", QStringLiteral("SELECT ID, NAME FROM T%1").arg(v));
    zqtest::AnswerEmptyObjectLists(server);
    server.OnMatch("^SELECT PCT_FREE, INI_TRANS").Returns("PCT_FREE NUMBER");
    server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Returns("COLUMN_NAME VARCHAR2(30)");
    TfrmMain main;
    main.show();
    QApplication::processEvents();
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QApplication::processEvents();
    for (int code : {45, 47})
        if (!DefinitionReportWriter(code) || !DefinitionReportWriter(code)->Sheet)
            return 1;
    // A workbook of a sheet per object of type code, each written by the connection window's writer.
    auto sheetsOf = [&](int code, const QString& report, const QString& prefix, int count, const QString& file) {
        const TDefinitionReportWriter* writer = DefinitionReportWriter(code);
        std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
        book->Begin(file, DataFolder + "xlsdef/def.xlsx", QString(), false);
        for (int i = 0; i < count; ++i) {
            const QString name = prefix + QString::number(i);
            book->CopySheet("定义", "定义", "SCOTT." + name);
            writer->Sheet(w->Session(), report, "SCOTT", name, *book);
        }
        book->DeleteSheet("定义");
        book->Save();
    };
    double cpu = bench::processCpuMs();
    const double sheetsMs = bench::timed([&] { sheetsOf(45, "表定义", "T", tables, dir.path() + "/all.xlsx"); });
    const double sheetsCpu = bench::processCpuMs() - cpu;
    cpu = bench::processCpuMs();
    const double viewsMs = bench::timed([&] { sheetsOf(47, "视图定义", "V", views, dir.path() + "/views.xlsx"); });
    const double viewsCpu = bench::processCpuMs() - cpu;
    const QStringList sheets = zq::ReadWorkbookSheet(dir.path() + "/all.xlsx").sheetNames;
    const QStringList viewSheets = zq::ReadWorkbookSheet(dir.path() + "/views.xlsx").sheetNames;
    double load[3] = {};
    getloadavg(load, 3);
    printf("definition report (load %.2f %.2f %.2f):\n", load[0], load[1], load[2]);
    printf("  one table, %d columns, %d indexes   %8.1f ms (peak %.1f MB)\n", columns, indexes, wideMs, wideMB);
    printf("  %d tables, a sheet each (%lld sheets)   %8.1f ms, processor %8.1f ms, %.2f ms a table\n", tables,
           qlonglong(sheets.size()), sheetsMs, sheetsCpu, tables ? sheetsMs / tables : 0.0);
    printf("  %d views, a sheet each (%lld sheets)    %8.1f ms, processor %8.1f ms, %.2f ms a view\n", views,
           qlonglong(viewSheets.size()), viewsMs, viewsCpu, views ? viewsMs / views : 0.0);
    printf("  peak %.1f MB\n", bench::peakMemoryMB());
    w->parentWidget()->close();
    return sheets.size() == tables && viewSheets.size() == views ? 0 : 1;
}
