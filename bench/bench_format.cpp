// Speed of the SQL formatter on a generated script of SQL and PL/SQL, once and as ten copies of
// itself, and on a few degenerate texts at two sizes ten times apart. Aim: linear, i.e. the same
// rate for ten copies as for one, and for each degenerate text at both sizes.
// Run: build/bench/bench_format [megabytes]   (default 10: the ten copies and the larger texts)

#include "core/zqoption.h"
#include "sqltext/zqformat.h"

#include "benchtime.h"
#include "sqlscript.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

double formatRate(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    const QString formatted = FormatSQL(text);
    return bench::rate(text.size(), timer.nsecsElapsed());
}

} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
    std::printf("machine load %.1f\n", bench::loadAverage());
    std::printf("Mixed script (MB of text per second; 1 MB = 1e6 characters)\n%10s %10s %12s %12s\n", "copies",
                "size MB", "defaults", "other layout");
    const QString one = bench::generateStatements(qsizetype(megabytes / 10 * 1e6)).join(QStringLiteral("\r\n"))
        + QStringLiteral("\r\n");
    for (int copies : {1, 10}) {
        const QString text = one.repeated(copies);
        FormatOption = TFormatOption();
        const double defaults = formatRate(text);
        FormatOption = TFormatOption{2, 0, 1, 1, 1, 1, 2};
        std::printf("%10d %10.1f %12.1f %12.1f\n", copies, text.size() / 1e6, defaults, formatRate(text));
    }

    // Degenerate texts: every one must stay linear.
    FormatOption = TFormatOption();
    struct Degenerate {
        const char* name;
        QString (*text)(qsizetype n);
    } degenerate[] = {
        {"deep block nesting", [](qsizetype n) { return QString(QStringLiteral("BEGIN ")).repeated(n / 12) + QString(QStringLiteral("END; ")).repeated(n / 10); }},
        {"blank run before a clause", [](qsizetype n) { return QStringLiteral("SELECT A") + QString(n, u' ') + QStringLiteral("FROM T"); }},
        {"line breaks in a select list", [](qsizetype n) { return QStringLiteral("SELECT A") + QString(QStringLiteral("\r\n")).repeated(n / 2) + QStringLiteral("FROM T"); }},
        {"line breaks in a condition", [](qsizetype n) { return QStringLiteral("SELECT A FROM T WHERE B = 1") + QString(QStringLiteral("\r\n")).repeated(n / 2) + QStringLiteral("AND C = 2"); }},
        {"hyphens and slashes", [](qsizetype n) { return QStringLiteral("SELECT ") + QString(QStringLiteral("-/")).repeated(n / 2); }},
        {"many comments after commas", [](qsizetype n) { return QStringLiteral("SELECT A") + QString(QStringLiteral(", /* c */ B")).repeated(n / 11); }},
        {"one long word", [](qsizetype n) { return QStringLiteral("SELECT ") + QString(n, u'X'); }},
        {"unclosed literal", [](qsizetype n) { return QStringLiteral("SELECT 'A") + QString(QStringLiteral("B\r\n")).repeated(n / 3); }},
    };
    const qsizetype small = qsizetype(megabytes / 10 * 1e6), large = qsizetype(megabytes * 1e6);
    std::printf("\nDegenerate texts (MB/s)%17s %7.1f MB %7.1f MB\n", "", small / 1e6, large / 1e6);
    for (const Degenerate& d : degenerate)
        std::printf("%-34s %12.1f %10.1f\n", d.name, formatRate(d.text(small)), formatRate(d.text(large)));
    return 0;
}
