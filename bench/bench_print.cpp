// Speed of the printing of texts: the pagination of a large script onto recorded pages at two
// sizes (the rate shows whether the work grows linearly), a script of long lines that wrap over
// pages, and the drawing of the first preview page.
// Run: build/bench/bench_print [lines [preview.png]]   (default 20000 lines, about 1 MB; the
// first preview page is saved to the picture file when one is named)

#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "core/zqoption.h"

#include "benchenv.h"
#include "benchtime.h"
#include "sqlscript.h"

#include <cstdio>

namespace {

// A script of n lines of SQL and PL/SQL, Latin and Chinese.
QStringList Script(int n)
{
    QStringList lines;
    const QStringList statements = bench::generateStatements(qsizetype(n) * 100);
    for (const QString& s : statements)
        for (QString line : s.split(QLatin1Char('\n'))) {
            // Lines of about 50 characters, as in a commented package.
            if (line.size() < 40)
                line += QStringLiteral(" -- 说明：数据库对象的定义");
            lines << line;
        }
    while (lines.size() < n)
        lines << QStringLiteral("-- 注释：数据库的表和索引 %1").arg(lines.size());
    return lines.mid(0, n);
}

double Paginate(const QStringList& lines, int& pages)
{
    const double ms = bench::timed([&] {
        TfrmPrint::Record([&] { TfrmPrint::PrintSource(QStringLiteral("SCOTT.PKG"), lines, true); });
    });
    pages = prtData().PageCount();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 20000;
    zqPrintOption = TzqPrintOption();
    zqPrintOption.FontName = QStringLiteral("ＭＳ Gothic");
    zqPrintOption.FontSize = 10;
    zqPrintOption.MMLeftMargin = zqPrintOption.MMTopMargin = zqPrintOption.MMRightMargin =
        zqPrintOption.MMBottomMargin = 20;

    std::printf("Pagination with PrintSource (font %s)\n%10s %10s %8s %10s %14s\n",
                qPrintable(PrintFontFamily(zqPrintOption.FontName)), "lines", "MB", "pages", "ms", "MB per second");
    for (int lines : {n / 4, n}) {
        const QStringList script = Script(lines);
        qsizetype chars = 0;
        for (const QString& l : script)
            chars += l.size() + 2;
        int pages = 0;
        const double ms = Paginate(script, pages);
        std::printf("%10d %10.2f %8d %10.0f %14.2f\n", lines, chars / 1e6, pages, ms, chars / 1e6 / (ms / 1000));
    }

    // Lines several pages long, which wrap and carry over page after page.
    QString longLine;
    while (longLine.size() < 200000)
        longLine += QStringLiteral("COLUMN_NAME VARCHAR2(30) 数据库 ");
    int pages = 0;
    const double wrapMs = Paginate({longLine, longLine}, pages);
    std::printf("%10s %10.2f %8d %10.0f %14.2f   (two lines of 200,000 characters)\n", "long", 0.4, pages, wrapMs,
                0.4 / (wrapMs / 1000));

    // The preview's first page of the large script.
    int unused = 0;
    Paginate(Script(n), unused);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(bench::timed([] { TfrmPreview::PageImage(1, 1.0); }));
    std::printf("\nFirst preview page: %.1f ms (median of 5)\n", bench::median(times));
    if (argc > 2)
        TfrmPreview::PageImage(1, 1.0).save(QString::fromLocal8Bit(argv[2]));
    return 0;
}
