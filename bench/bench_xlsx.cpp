// The matrix window's table and workbook at size: a 2,000 x 2,000 dependency matrix built from
// sorted results (every object referring to every column object), then written into a new
// workbook and into a template laid out in page blocks. Prints the build and both write times and
// the memory held by the table.
// Usage: bench_xlsx [size]

#include "core/zqsub.h"
#include "objects/zqmatrix.h"
#include "platform/workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "benchtime.h"

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    QTemporaryDir dir;
    QStringList found;
    for (int i = 0; i < n; ++i)
        found << QStringLiteral("SCOTT") << QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')) << QStringLiteral("TABLE");
    const double before = bench::allocatedBytes();
    TMatrixTable table;
    const double build = bench::timed([&] {
        for (int r = 0; r < n; ++r)
            table.AddObjectRow(QStringLiteral("SCOTT"), QStringLiteral("V%1").arg(r), 43, found);
        table.Finish();
    });
    const double held = bench::allocatedBytes() - before;
    const double plain = bench::timed([&] {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(dir.path() + "/plain.xlsx", QString(), QString(), true);
        WriteMatrixWorkbook(*book, table, QStringLiteral("OBJECT＼参照"), 0, 0);
        book->Save();
    });
    {
        auto form = zq::CreateWorkbookWriter();
        form->Begin(dir.path() + "/form.xlsx", QString(), QString(), true);
        form->WriteText(2, 0, QStringLiteral("块"));
        form->Save();
    }
    const double templated = bench::timed([&] {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(dir.path() + "/blocks.xlsx", dir.path() + "/form.xlsx", QString(), true);
        WriteMatrixWorkbook(*book, table, QStringLiteral("OBJECT＼参照"), 60, 30);
        book->Save();
    });
    std::printf("matrix %d x %d: build %.0f ms (%.1f MB held), new workbook %.0f ms, template in page blocks %.0f ms\n",
                table.RowCount(), table.ColCount(), build, held / 1048576.0, plain, templated);
    return 0;
}
