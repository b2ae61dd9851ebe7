// The matrix window's table and workbook at size: a 2,000 x 2,000 dependency matrix built from
// sorted results (every object referring to every column object), then written into a new
// workbook; and a smaller one written into a template laid out in page blocks (the template's sheet
// is rebuilt as a document in memory, about 5 KB per cell: 1,000 x 1,000 takes 6 GB). Prints the
// build and write times and the memory held by the table.
// Usage: bench_xlsx [size] [template size]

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
    const int nt = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    QTemporaryDir dir;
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
    {
        auto form = zq::CreateWorkbookWriter();
        form->Begin(dir.path() + "/form.xlsx", QString(), QString(), true);
        form->WriteText(2, 0, QStringLiteral("块"));
        form->Save();
    }
    TMatrixTable small;
    make(nt, small);
    const double templated = bench::timed([&] {
        auto book = zq::CreateWorkbookWriter();
        book->Begin(dir.path() + "/blocks.xlsx", dir.path() + "/form.xlsx", QString(), true);
        WriteMatrixWorkbook(*book, small, QStringLiteral("OBJECT＼参照"), 60, 30);
        book->Save();
    });
    std::printf("matrix %d x %d: build %.0f ms (%.1f MB held), new workbook %.0f ms\n", table.RowCount(),
                table.ColCount(), build, held / 1048576.0, plain);
    std::printf("matrix %d x %d on a template in page blocks: %.0f ms\n", small.RowCount(), small.ColCount(), templated);
    return 0;
}
