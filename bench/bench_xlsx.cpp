// Workbooks at size. A list report of 100,000 objects in 100 groups (a sheet each, copied from the
// template's sheet, the body block copied down for every 10 entries) written on a template; and a
// 2,000 x 2,000 dependency matrix built from sorted results (every object referring to every
// column object), written into a new workbook and into a template in page blocks. The template's
// sheets are rewritten as streams, so memory grows with the cells written, not with a document of
// them. Prints each time and the process's peak memory after it.
// Usage: bench_xlsx [objects] [matrix size] [matrix size on the template]

#include "core/zqsub.h"
#include "objects/zqmatrix.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "benchtime.h"

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int objects = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int n = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;
    const int nt = argc > 3 ? std::max(1, atoi(argv[3])) : 2000;
    QTemporaryDir dir;

    // The list report.
    {
        auto form = zq::CreateWorkbookWriter();
        form->Begin(dir.path() + "/list.xlsx", QString(), "一览", true);
        form->WriteText(0, 0, QStringLiteral("类型"));
        form->WriteText(0, 2, QStringLiteral("所有者"));
        for (int c = 0; c < 5; ++c)
            form->WriteText(1, c, QStringLiteral("列%1").arg(c));
        form->WriteText(2, 6, QStringLiteral("体"));
        form->Save();
    }
    TListReportDef def;
    def.BodyTop = 3;
    def.BodyCount = 10;
    def.Header = {{rtObjectType, 1, 2}, {rtSchema, 1, 4}};
    def.Body = {{rtSeq, 1, 1}, {rtObjectName, 1, 2}, {rtCreateDate, 1, 3}, {rtUpdateDate, 1, 4}, {rtComment, 1, 5}};
    QList<TReportEntry> entries;
    const int groups = 100;
    for (int i = 0; i < objects; ++i)
        entries.append({QStringLiteral("TABLE"), QStringLiteral("U%1").arg(i % groups, 3, 10, QLatin1Char('0')),
                        QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')), 45});
    SortReportEntries(entries);
    const auto facts = [](const TReportEntry& e, bool, bool) {
        return TReportFacts{QStringLiteral("2020-01-01"), QStringLiteral("2021-02-03"), QStringLiteral("注释 ") + e.Name};
    };
    const double list = bench::timed([&] {
        auto book = zq::CreateWorkbookWriter();
        WriteListReport(*book, dir.path() + "/report.xlsx", dir.path() + "/list.xlsx", def, entries, facts);
        book->Save();
    });
    const double listPeak = bench::peakMemoryMB();
    std::printf("list report of %d objects in %d sheets on a template: %.0f ms (peak %.0f MB, %.1f MB file)\n", objects,
                groups, list, listPeak, QFile(dir.path() + "/report.xlsx").size() / 1048576.0);

    auto make = [](int size, TMatrixTable& table) {
        QStringList found;
        for (int i = 0; i < size; ++i)
            found << QStringLiteral("SCOTT") << QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'))
                  << QStringLiteral("TABLE");
        for (int r = 0; r < size; ++r)
            table.AddObjectRow(QStringLiteral("SCOTT"), QStringLiteral("V%1").arg(r), 43, found);
        table.Finish();
    };
    const double before = bench::allocatedBytes();
    TMatrixTable table;
    const double build = bench::timed([&] { make(n, table); });
    const double held = bench::allocatedBytes() - before;
    const double plain = bench::timed([&] {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(dir.path() + "/plain.xlsx", QString(), QString(), true);
        WriteMatrixWorkbook(*book, table, QStringLiteral("OBJECT＼参照"), 0, 0);
        book->Save();
    });
    std::printf("matrix %d x %d: build %.0f ms (%.1f MB held), new workbook %.0f ms (peak %.0f MB)\n", table.RowCount(),
                table.ColCount(), build, held / 1048576.0, plain, bench::peakMemoryMB());
    {
        auto form = zq::CreateWorkbookWriter();
        form->Begin(dir.path() + "/form.xlsx", QString(), QString(), true);
        form->WriteText(2, 0, QStringLiteral("块"));
        form->Save();
    }
    TMatrixTable small;
    if (nt != n)
        make(nt, small);
    const TMatrixTable& onForm = nt == n ? table : small;
    double recorded = 0;
    const double templated = bench::timed([&] {
        const double start = bench::allocatedBytes();
        auto book = zq::CreateWorkbookWriter();
        book->Begin(dir.path() + "/blocks.xlsx", dir.path() + "/form.xlsx", QString(), true);
        WriteMatrixWorkbook(*book, onForm, QStringLiteral("OBJECT＼参照"), 60, 30);
        recorded = bench::allocatedBytes() - start;
        book->Save();
    });
    const double cells = double(onForm.RowCount()) * onForm.ColCount();
    std::printf("matrix %d x %d on a template in page blocks: %.0f ms (%.0f bytes a cell recorded, peak %.0f MB)\n",
                onForm.RowCount(), onForm.ColCount(), templated, recorded / cells, bench::peakMemoryMB());
    return 0;
}
